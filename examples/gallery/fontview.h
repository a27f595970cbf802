#ifndef FONTVIEW_H
#define FONTVIEW_H

#include "gallerypanel.h"

class QLabel;

// The theme's four fonts, each written in itself, with the family that the
// font database actually draws it with.
class FontView : public GalleryPanel
{
    Q_OBJECT

public:
    explicit FontView(QWidget *parent = nullptr);

    void refresh() override;

private:
    QLabel *m_general;
    QLabel *m_fixed;
    QLabel *m_small;
    QLabel *m_mini;
};

#endif
