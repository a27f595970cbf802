#ifndef ZELURLHANDLER_H
#define ZELURLHANDLER_H

#include <QObject>

class QUrl;

// Placeholder until the help viewer lands: accepts "help" URLs and does nothing yet.
class ZelUrlHandler : public QObject
{
    Q_OBJECT

public:
    explicit ZelUrlHandler(QObject *parent = nullptr);

public Q_SLOTS:
    void openHelp(const QUrl &url);
};

#endif
