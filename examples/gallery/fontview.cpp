#include "fontview.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFormLayout>
#include <QLabel>

namespace {

QString describe(const QFont &font)
{
    QString text = font.family();
    if (font.pointSizeF() > 0)
        text += QLatin1String(", ") + QObject::tr("%1 pt").arg(font.pointSizeF());
    else
        text += QLatin1String(", ") + QObject::tr("%1 px").arg(font.pixelSize());
    if (font.bold())
        text += QLatin1String(", ") + QObject::tr("bold");
    if (font.italic())
        text += QLatin1String(", ") + QObject::tr("italic");
    // A family that is not installed is drawn with a substitute.
    const QString drawn = QFontInfo(font).family();
    if (drawn.compare(font.family(), Qt::CaseInsensitive) != 0)
        text += QLatin1Char('\n') + QObject::tr("drawn as %1").arg(drawn);
    return text;
}

void showFont(QLabel *label, const QFont &font)
{
    label->setFont(font);
    label->setText(describe(font));
}

} // namespace

FontView::FontView(QWidget *parent)
    : GalleryPanel(tr("Fonts"), parent)
{
    auto *form = new QFormLayout(this);
    m_general = addValueRow(form, tr("General"));
    m_fixed = addValueRow(form, tr("Fixed"));
    m_small = addValueRow(form, tr("Small"));
    m_mini = addValueRow(form, tr("Mini"));
    refresh();
}

void FontView::refresh()
{
    showFont(m_general, QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    showFont(m_fixed, QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // QApplication files the theme's small and mini fonts under these names.
    showFont(m_small, QApplication::font("QSmallFont"));
    showFont(m_mini, QApplication::font("QMiniFont"));
}
