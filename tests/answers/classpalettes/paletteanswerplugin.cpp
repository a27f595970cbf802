// The zel theme with the one answer a test chooses: which palette types it
// answers. ZEL_TEST_PALETTE_ANSWER=every-type gives the desktop's palette for
// every type; anything else gives it for the system and the tool tips only,
// and no class palettes.

#include "zelplatformtheme.h"

#include <qpa/qplatformthemeplugin.h>

namespace {

class PaletteAnswerTheme : public ZelPlatformTheme
{
public:
    const QPalette *palette(Palette type) const override
    {
        if (type == SystemPalette || type == ToolTipPalette || everyType)
            return &systemPalette;
        return nullptr;
    }

private:
    const bool everyType = qgetenv("ZEL_TEST_PALETTE_ANSWER") == "every-type";
};

} // namespace

class PaletteAnswerPlugin : public QPlatformThemePlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QPlatformThemeFactoryInterface_iid FILE "paletteanswer.json")

public:
    QPlatformTheme *create(const QString &, const QStringList &) override { return new PaletteAnswerTheme; }
};

#include "paletteanswerplugin.moc"
