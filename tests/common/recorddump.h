/*
 * Flattens a theme's settings into plain JSON values. recordToJson() reads the fields straight
 * from the theme object, not through its virtual queries, and leaves the palette to
 * paletteToJson(). The result is a snapshot: later changes to the theme do not reach it.
 */
#ifndef RECORDDUMP_H
#define RECORDDUMP_H

#include "zelplatformtheme.h"

#include <QJsonArray>
#include <QJsonObject>

// Every role of the three colour groups, as #aarrggbb or "invalid".
inline QJsonObject paletteToJson(const QPalette &palette)
{
    // Runs in step with groupNames, so both must change together. QPalette's enum puts Disabled
    // before Inactive, which is why the loop index is not simply cast to a group.
    static const QPalette::ColorGroup groups[] = {QPalette::Active, QPalette::Inactive, QPalette::Disabled};
    const char *const groupNames[] = {"active", "inactive", "disabled"};
    QJsonObject json;
    for (int g = 0; g < 3; ++g) {
        QJsonArray colors;
        // The array position is the role number, so a reader finds a colour by its
        // QPalette::ColorRole value.
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const QBrush &brush = palette.brush(groups[g], QPalette::ColorRole(role));
            // An invalid colour would otherwise print as #ff000000, the same as opaque black. A
            // valid #dddfe4 becomes "#ffdddfe4". The brush's pattern is not recorded.
            colors.append(brush.color().isValid() ? brush.color().name(QColor::HexArgb) : QStringLiteral("invalid"));
        }
        json.insert(QLatin1String(groupNames[g]), colors);
    }
    return json;
}

// The settings record as JSON, so a probe process can hand it to the test that
// started it. Fonts are QFont::toString().
inline QJsonObject recordToJson(const ZelPlatformTheme &theme)
{
    // Apart from the palette and the split strut, the keys are the theme's field names; a test has
    // to look them up by exactly these strings.
    QJsonObject record;
    record.insert(QStringLiteral("palette"), paletteToJson(theme.systemPalette));
    record.insert(QStringLiteral("systemFont"), theme.systemFont.toString());
    record.insert(QStringLiteral("fixedFont"), theme.fixedFont.toString());
    record.insert(QStringLiteral("smallFont"), theme.smallFont.toString());
    record.insert(QStringLiteral("styleName"), theme.styleName);
    record.insert(QStringLiteral("globalStrutWidth"), theme.globalStrut.width());
    record.insert(QStringLiteral("globalStrutHeight"), theme.globalStrut.height());
    record.insert(QStringLiteral("doubleClickInterval"), theme.doubleClickInterval);
    record.insert(QStringLiteral("cursorFlashTime"), theme.cursorFlashTime);
    record.insert(QStringLiteral("wheelScrollLines"), theme.wheelScrollLines);
    record.insert(QStringLiteral("uiEffects"), theme.uiEffects);
    record.insert(QStringLiteral("iconThemeName"), theme.iconThemeName);
    record.insert(QStringLiteral("toolBarIconSize"), theme.toolBarIconSize);
    record.insert(QStringLiteral("tabletStartDragTime"), theme.tabletStartDragTime);
    record.insert(QStringLiteral("tabletStartDragDistance"), theme.tabletStartDragDistance);
    record.insert(QStringLiteral("tabletMouseDoubleClickDistance"), theme.tabletMouseDoubleClickDistance);
    record.insert(QStringLiteral("useNativeFileDialog"), theme.useNativeFileDialog);
    return record;
}

#endif
