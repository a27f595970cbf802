#ifndef BARETHEMEPLUGIN_H
#define BARETHEMEPLUGIN_H

#include <qpa/qplatformthemeplugin.h>

// The floor for a platform theme on the probe: Qt's generic theme with nothing
// added but the one answer that saves the probe its button-box icons. The
// start-up benchmark runs it beside the real theme.
class BareThemePlugin : public QPlatformThemePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QPlatformThemeFactoryInterface_iid FILE "bare.json")

public:
    QPlatformTheme *create(const QString &key, const QStringList &params) override;
};

#endif
