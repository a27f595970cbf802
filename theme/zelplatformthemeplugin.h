/*
 * Lets Qt load the theme as a plugin; each create() call returns a new theme, which the caller
 * then owns.
 */
#ifndef ZELPLATFORMTHEMEPLUGIN_H
#define ZELPLATFORMTHEMEPLUGIN_H

#include <qpa/qplatformthemeplugin.h>

class ZelPlatformThemePlugin : public QPlatformThemePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QPlatformThemeFactoryInterface_iid FILE "zel.json")

public:
    explicit ZelPlatformThemePlugin(QObject *parent = nullptr);

    QPlatformTheme *create(const QString &key, const QStringList &params) override;
};

#endif
