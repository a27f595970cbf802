/*
 * Shows which platform theme and widget style the running application has, beside what the theme
 * asked for. The constructor makes the rows and ends with refresh(), which reads every value
 * afresh from Qt and overwrites the texts, so nothing is cached between calls.
 */
#include "styleview.h"

#include "globalstrut.h"

#include <QApplication>
#include <QFormLayout>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformtheme.h>

namespace {

QString themeDescription()
{
    const QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme();
    const QString platform = QGuiApplication::platformName();
    // Checked before the cast, because dynamic_cast turns a null pointer into null as well and the
    // text would then claim the built-in theme.
    if (!theme)
        return QObject::tr("none, on %1").arg(platform);
    // A theme that is also a QObject can tell its class; Qt's built-in ones are not.
    if (const auto *object = dynamic_cast<const QObject *>(theme))
        return QObject::tr("%1, on %2").arg(QLatin1String(object->metaObject()->className()), platform);
    return QObject::tr("Qt's built-in theme, on %1").arg(platform);
}

} // namespace

StyleView::StyleView(QWidget *parent)
    : GalleryPanel(tr("Theme and style"), parent)
{
    auto *form = new QFormLayout(this);
    m_theme = addValueRow(form, tr("Platform theme"));
    m_style = addValueRow(form, tr("Widget style"));
    m_asked = addValueRow(form, tr("Styles asked for"));
    m_installed = addValueRow(form, tr("Styles installed"));
    m_toolBarIconSize = addValueRow(form, tr("Tool-bar icons"));
    m_globalStrut = addValueRow(form, tr("Global strut"));
    m_colorScheme = addValueRow(form, tr("Colour scheme"));
    // Comes last, since refresh() writes to the labels without a null check.
    refresh();
}

void StyleView::refresh()
{
    m_theme->setText(themeDescription());
    QStyle *style = QApplication::style();
    // QStyleFactory names a style by its key in lower case, so this can read "fusion" where the
    // installed list says "Fusion".
    m_style->setText(style->objectName());

    const QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme();
    // The hint is a list in order of preference, so the style in use need not be its first entry.
    const QStringList asked = theme ? theme->themeHint(QPlatformTheme::StyleNames).toStringList() : QStringList();
    m_asked->setText(asked.isEmpty() ? tr("(none)") : asked.join(QLatin1String(", ")));
    m_installed->setText(QStyleFactory::keys().join(QLatin1String(", ")));

    m_toolBarIconSize->setText(tr("%1 px").arg(style->pixelMetric(QStyle::PM_ToolBarIconSize)));
    m_globalStrut->setText(globalStrutDescription());

    // What the theme publishes from the desktop's palette file.
    const QString scheme = qApp->property("KDE_COLOR_SCHEME_PATH").toString();
    // An unset property converts to an empty string and so also reads as "(none)".
    m_colorScheme->setText(scheme.isEmpty() ? tr("(none)") : scheme);
}
