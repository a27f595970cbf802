#ifndef STYLEVIEW_H
#define STYLEVIEW_H

#include "gallerypanel.h"

class QLabel;

// Which theme Qt loaded, the widget style it asked for and the one it got.
class StyleView : public GalleryPanel
{
    Q_OBJECT

public:
    explicit StyleView(QWidget *parent = nullptr);

    void refresh() override;

private:
    QLabel *m_theme;
    QLabel *m_style;
    QLabel *m_asked;
    QLabel *m_installed;
    QLabel *m_toolBarIconSize;
    QLabel *m_globalStrut;
    QLabel *m_colorScheme;
};

#endif
