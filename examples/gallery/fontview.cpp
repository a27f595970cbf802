#include "fontview.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFormLayout>
#include <QLabel>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformtheme.h>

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

QFont themeFont(QPlatformTheme::Font type, const QFont &fallback)
{
    const QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme();
    const QFont *font = theme ? theme->font(type) : nullptr;
    return font ? *font : fallback;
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
    showFont(m_general, themeFont(QPlatformTheme::SystemFont, QApplication::font()));
    showFont(m_fixed, themeFont(QPlatformTheme::FixedFont, QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    // Asked of the theme itself: QApplication files these two under "QSmallFont"
    // and "QMiniFont" when it starts, but forgets them whenever the application
    // font is set, as a settings reload does.
    showFont(m_small, themeFont(QPlatformTheme::SmallFont, QApplication::font("QSmallFont")));
    showFont(m_mini, themeFont(QPlatformTheme::MiniFont, QApplication::font("QMiniFont")));
}
