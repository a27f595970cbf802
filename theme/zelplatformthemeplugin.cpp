#include "zelplatformthemeplugin.h"

#include "zelplatformtheme.h"

ZelPlatformThemePlugin::ZelPlatformThemePlugin(QObject *parent)
    : QPlatformThemePlugin(nullptr)
{
    // Qt never parents its plugin instances; one given here is ignored on purpose.
    Q_UNUSED(parent)
}

QPlatformTheme *ZelPlatformThemePlugin::create(const QString &key, const QStringList &params)
{
    // Qt asks only for the keys of our metadata, so there is nothing to compare.
    Q_UNUSED(key)
    Q_UNUSED(params)
    return new ZelPlatformTheme;
}
