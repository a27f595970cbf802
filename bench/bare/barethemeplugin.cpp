/*
 * Hands Qt its generic Unix theme with one hint overridden when the requested key is zelbenchbare
 * in any letter case; any other key gets a null pointer.
 */
#include "barethemeplugin.h"

#include <private/qgenericunixthemes_p.h>

namespace {

class BareTheme : public QGenericUnixTheme
{
public:
    QVariant themeHint(ThemeHint hint) const override
    {
        if (hint == DialogButtonBoxButtonsHaveIcons)
            return false;
        return QGenericUnixTheme::themeHint(hint);
    }
};

} // namespace

QPlatformTheme *BareThemePlugin::create(const QString &key, const QStringList &params)
{
    Q_UNUSED(params)
    if (key.compare(QLatin1String("zelbenchbare"), Qt::CaseInsensitive) != 0)
        return nullptr;
    return new BareTheme;
}
