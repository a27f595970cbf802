#ifndef FOLLOWRULES_H
#define FOLLOWRULES_H

#include <QByteArray>
#include <QFlags>
#include <QFont>
#include <QList>
#include <QPair>
#include <QPalette>
#include <QSize>
#include <QString>
#include <QStringList>

// What a running application takes up when the desktop's settings change, and
// whether a value the application holds is still the one this theme gave it.
// Pure: the handover (ApplicationFollow) reads the application's state and
// applies the results.
namespace FollowRules {

// Everything one load of the settings gives that the application can see,
// directly or through the theme's answers.
struct Settings
{
    QPalette palette;
    QFont systemFont;
    QFont fixedFont;
    QFont smallFont;
    QString styleName;
    int toolBarIconSize = 0;
    int uiEffects = 0;
    // The name the theme answers for the icon theme, after the fallback rule.
    QString iconTheme;
    // Read by Qt whenever it needs them: they only need the theme change.
    QSize globalStrut;
    int doubleClickInterval = 0;
    int cursorFlashTime = 0;
    int wheelScrollLines = 0;
    int tabletStartDragTime = 0;
    int tabletStartDragDistance = 0;
    int tabletMouseDoubleClickDistance = 0;
    bool useNativeFileDialog = false;
};

enum Change {
    NoChange = 0,
    // A new style object: another name, or a tool-bar icon size that tool
    // bars take up only with a style.
    StyleChange = 0x01,
    GeneralFontChange = 0x02,
    // Palette, fixed font and every hint: Qt asks the theme again.
    ThemeAnswerChange = 0x04,
    EffectsChange = 0x08,
    IconThemeChange = 0x10,
};
Q_DECLARE_FLAGS(Changes, Change)

// What differs between two loads. Every change also needs a theme change.
Changes changes(const Settings &before, const Settings &after);

// `current` when the application set it itself, `given` was what the theme
// gave, and `wanted` is what it gives now: the application keeps its own
// choice, and takes up the theme's new value where it still has the old one.
template <typename T>
T followed(const T &current, const T &given, const T &wanted)
{
    return current == given ? wanted : current;
}

// The style key Qt made the application's first style by, in lower case:
// the first of the theme's style names that a style exists for (the named
// style, then Plastique, then Fusion); empty when none exists.
QString startupStyleKey(const QString &startupStyleName, const QStringList &availableKeys);

// What is known of the style the application uses.
struct StyleFacts
{
    bool exists = false;
    // The theme has handed a style over at a reload, and whether it is that one.
    bool handedOver = false;
    bool isHandedOverStyle = false;
    // The style's object name (a style key in lower case for Qt's styles).
    QString objectName;
    // The style the person named (QT_STYLE_OVERRIDE, -style).
    QString styleOverride;
    // startupStyleKey() of the theme's first style name.
    QString startupStyleKey;
};

// Whether the application's style is still the theme's: none yet, the one
// handed over at the last reload, or, before the first, the one Qt made from
// the theme's names. A style the person named or the application set (a
// proxy or a class of its own carries no style key) is theirs.
bool isGivenStyle(const StyleFacts &style);

using ClassFonts = QList<QPair<QByteArray, QFont>>;

// The class fonts to set, in order, after the style and the general font were
// handed over. `before` are those the application had until then, `now` those
// it has after (Qt drops them all with a new general font, and a new style
// takes some from the theme again). Small and mini text follow while they are
// still the theme's small font; fonts the application set for a class stay.
// Only fonts that differ from what the application has now are set.
ClassFonts classFontsToSet(const ClassFonts &before, const ClassFonts &now, const QFont &previousSmallFont,
                           const QFont &smallFont);

} // namespace FollowRules

Q_DECLARE_OPERATORS_FOR_FLAGS(FollowRules::Changes)

#endif
