#ifndef ZELURLHANDLER_H
#define ZELURLHANDLER_H

#include <QObject>

class QUrl;

// Shows "help" URLs in the desktop's help viewer. The theme registers it with
// QDesktopServices, which calls openHelp by name.
class ZelUrlHandler : public QObject
{
    Q_OBJECT

public:
    explicit ZelUrlHandler(QObject *parent = nullptr);

public Q_SLOTS:
    void openHelp(const QUrl &url);
};

#endif
