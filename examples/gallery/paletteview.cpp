/*
 * Draws the application palette as a table, with one row for each colour role and one column for
 * each colour group. The constructor creates the swatches row by row, and refresh() walks roles
 * and groups in the same nesting to give each its colour, so the two loops must keep the same
 * order.
 */
#include "paletteview.h"

#include "colorswatch.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMetaEnum>

namespace {

// Every role but NoRole, the related ones next to each other.
const QPalette::ColorRole roles[] = {
    QPalette::Window,     QPalette::WindowText,   QPalette::Base,        QPalette::AlternateBase,
    QPalette::Text,       QPalette::PlaceholderText, QPalette::ToolTipBase, QPalette::ToolTipText,
    QPalette::Button,     QPalette::ButtonText,   QPalette::BrightText,  QPalette::Light,
    QPalette::Midlight,   QPalette::Mid,          QPalette::Dark,        QPalette::Shadow,
    QPalette::Highlight,  QPalette::HighlightedText, QPalette::Link,     QPalette::LinkVisited,
};

// The order matches the column headings in the constructor; changing one without the other would
// label colours with the wrong group.
const QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};

} // namespace

PaletteView::PaletteView(QWidget *parent)
    : GalleryPanel(tr("Palette"), parent)
{
    auto *grid = new QGridLayout(this);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);
    const QString groupNames[] = {tr("Active"), tr("Inactive"), tr("Disabled")};
    for (int g = 0; g < 3; ++g) {
        auto *header = new QLabel(groupNames[g]);
        header->setAlignment(Qt::AlignCenter);
        grid->addWidget(header, 0, g + 1);
    }

    const QMetaEnum roleEnum = QMetaEnum::fromType<QPalette::ColorRole>();
    int row = 1;
    for (QPalette::ColorRole role : roles) {
        // The label is the enumerator's own name, such as "WindowText", and is therefore not
        // translated.
        grid->addWidget(new QLabel(QLatin1String(roleEnum.valueToKey(role))), row, 0);
        for (int g = 0; g < 3; ++g) {
            auto *swatch = new ColorSwatch;
            m_swatches.append(swatch);
            grid->addWidget(swatch, row, g + 1);
        }
        ++row;
    }
    // An empty last row takes up spare height, so the swatches stay close together.
    grid->setRowStretch(row, 1);
    refresh();
}

void PaletteView::refresh()
{
    const QPalette palette = QApplication::palette();
    // Sixty colour names in the general font would make the table the widest thing in the window.
    const QFont small = QApplication::font("QSmallFont");
    int i = 0;
    for (QPalette::ColorRole role : roles) {
        for (QPalette::ColorGroup group : groups) {
            // Three swatches to a role: WindowText (role 1) in the Disabled group (2) is number 1
            // × 3 + 2 = 5.
            ColorSwatch *swatch = m_swatches.at(i++);
            swatch->setColor(palette.color(group, role));
            swatch->setFont(small);
        }
    }
}
