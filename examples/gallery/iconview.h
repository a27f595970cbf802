#ifndef ICONVIEW_H
#define ICONVIEW_H

#include "gallerypanel.h"

#include <QVector>

class QLabel;
class QToolButton;

// The icon theme Qt was told to use, where it looks for it, and a few
// common icons as the application gets them.
class IconView : public GalleryPanel
{
    Q_OBJECT

public:
    explicit IconView(QWidget *parent = nullptr);

    void refresh() override;

private:
    QLabel *m_themeName;
    QLabel *m_fallbackTheme;
    QLabel *m_searchPaths;
    QLabel *m_fallbackPaths;
    QLabel *m_summary;
    QVector<QToolButton *> m_icons;
};

#endif
