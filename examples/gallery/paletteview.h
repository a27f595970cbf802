#ifndef PALETTEVIEW_H
#define PALETTEVIEW_H

#include "gallerypanel.h"

#include <QVector>

class ColorSwatch;

// Every colour role of the application palette in its three colour groups.
class PaletteView : public GalleryPanel
{
    Q_OBJECT

public:
    explicit PaletteView(QWidget *parent = nullptr);

    void refresh() override;

private:
    // Row by row, one per role, Active, Inactive and Disabled side by side.
    QVector<ColorSwatch *> m_swatches;
};

#endif
