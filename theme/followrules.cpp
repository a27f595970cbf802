/*
 * Compares two loads of the settings and decides, from plain values alone, what a running
 * application takes up. ApplicationFollow::handOver asks changes() first and stops when nothing
 * differs. The style in use is then judged with the key from startupStyleKey(), and
 * classFontsToSet() comes last, once style and general font are in place.
 */
#include "followrules.h"

#include <algorithm>

namespace FollowRules {

Changes changes(const Settings &before, const Settings &after)
{
    Changes result;
    if (before.styleName != after.styleName || before.toolBarIconSize != after.toolBarIconSize)
        result |= StyleChange;
    // The small font is made from the general one.
    if (before.systemFont != after.systemFont || before.smallFont != after.smallFont)
        result |= GeneralFontChange;
    if (before.uiEffects != after.uiEffects)
        result |= EffectsChange;
    if (before.iconTheme != after.iconTheme)
        result |= IconThemeChange;
    // A field added to Settings must be compared in this function: handOver returns early on an
    // empty result, so the application would not hear of it.
    if (before.palette != after.palette || before.fixedFont != after.fixedFont
        || before.globalStrut != after.globalStrut || before.doubleClickInterval != after.doubleClickInterval
        || before.cursorFlashTime != after.cursorFlashTime || before.wheelScrollLines != after.wheelScrollLines
        || before.tabletStartDragTime != after.tabletStartDragTime
        || before.tabletStartDragDistance != after.tabletStartDragDistance
        || before.tabletMouseDoubleClickDistance != after.tabletMouseDoubleClickDistance
        || before.useNativeFileDialog != after.useNativeFileDialog)
        result |= ThemeAnswerChange;
    return result;
}

QString startupStyleKey(const QString &startupStyleName, const QStringList &availableKeys)
{
    // With "Foo" as the name and only "Windows" and "Fusion" available, the result is "fusion".
    for (const QString &candidate : {startupStyleName, QStringLiteral("Plastique"), QStringLiteral("Fusion")}) {
        if (!candidate.isEmpty() && availableKeys.contains(candidate, Qt::CaseInsensitive))
            return candidate.toLower();
    }
    return QString();
}

bool isGivenStyle(const StyleFacts &style)
{
    if (!style.exists)
        return true;
    // After a handover the object decides, not its name: another style object of the same name is
    // not the theme's.
    if (style.handedOver)
        return style.isHandedOverStyle;
    // Tested before the key, which would match too when the override names the theme's own style.
    if (!style.styleOverride.isEmpty() && style.objectName.compare(style.styleOverride, Qt::CaseInsensitive) == 0)
        return false;
    return !style.startupStyleKey.isEmpty() && style.objectName == style.startupStyleKey;
}

ClassFonts classFontsToSet(const ClassFonts &before, const ClassFonts &now, const QFont &previousSmallFont,
                           const QFont &smallFont)
{
    ClassFonts result;
    for (const auto &entry : before) {
        const bool small = entry.first == "QSmallFont" || entry.first == "QMiniFont";
        const QFont wanted = small ? followed(entry.second, previousSmallFont, smallFont) : entry.second;
        const auto held = std::find_if(now.cbegin(), now.cend(), [&entry](const QPair<QByteArray, QFont> &other) {
            return other.first == entry.first;
        });
        // A class missing from `now` counts as different; one found only in `now` is left alone.
        if (held == now.cend() || held->second != wanted)
            result.append({entry.first, wanted});
    }
    return result;
}

} // namespace FollowRules
