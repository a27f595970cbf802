#ifndef THEMERULES_H
#define THEMERULES_H

#include <QByteArray>
#include <QFont>
#include <QLatin1String>
#include <QPalette>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

// The rules by which the loaders and the answers turn what they read into the
// theme's values. Pure: the callers read the settings, the environment, the
// screen and the file system, and apply the results.
namespace ThemeRules {

// Sizes past these make Qt's backing stores, icon pixmaps and glyph caches
// grow into gigabytes; no desktop uses anything near them.
constexpr int maximumIconSize = 1024;
constexpr int maximumStrut = 1024;
constexpr qreal maximumFontPointSize = 256;
constexpr int maximumFontPixelSize = 384;

// The suffix that selects the session's own theme file ("." and the session
// name, lower-cased) for a "DESKTOP_SESSION" of "zel-..." in any case; empty
// for every other session, and for one whose name would leave the directory.
QString sessionSuffix(const QByteArray &desktopSession);

// Whether "DESKTOP_SESSION" names the mobile session, in any case.
bool isMobileSession(const QByteArray &desktopSession);

// The desktop-file name without a trailing ".desktop" (compared case-sensitively).
QString withoutDesktopSuffix(const QString &desktopFileName);

// The QPlatformTheme::UiEffect bits of the words in "GUIEffects".
int uiEffects(const QStringList &words);

// A palette derived from the button colour #dddfe4, with the colours of the
// three lists (one per role, in role order) over it and every role marked as
// set. Where the lists give every role of all three groups, it is painted over
// `reusable` instead: nothing derived would show, and deriving a palette is
// most of the cost. The result is the same whatever `reusable` holds.
QPalette palette(const QStringList &active, const QStringList &inactive, const QStringList &disabled,
                 QPalette reusable);

// A value read as text. Unquoted, a description with commas reads as a list;
// its commas are part of it.
QString textWithCommas(const QVariant &value);

// `font` with its point and pixel sizes limited to the maxima above.
QFont boundedFont(QFont font);

// The tool-bar icon size, limited to maximumIconSize.
int boundedIconSize(int size);

// `font` with the description parsed into it, so that what the description
// leaves out stays; `fallbackFamily` at 10 pt when the description is empty.
QFont parsedFont(QFont font, const QString &description, const QString &fallbackFamily);

// The font for small and mini text: `systemFont` at 8 pt at most.
QFont smallFont(const QFont &systemFont);

// The global strut, 0 x 0 when either dimension is negative, each dimension
// at most maximumStrut.
QSize globalStrut(int width, int height);

// `distance` in pixels at 96 dpi, scaled to a screen of `dpi` physical dots
// per inch; unchanged for a resolution that is not positive and finite.
int scaledToDpi(int distance, qreal dpi);

// Whether the style override or the style name asks for the tablet style.
bool isTabletStyle(const QString &styleOverride, const QString &styleName);

// The application's own directory under /usr/share for `word` ("/icons/" or
// "/pics/"); the caller looks whether it exists.
QString applicationDirectory(const QString &applicationName, QLatin1String word);

// The files by which Qt's icon loader knows that the icon theme `name` is
// installed: "index.theme" in the theme's folder under each search path, in
// the order of the paths. The caller looks which of them exist.
QStringList iconThemeIndexFiles(const QString &name, const QStringList &searchPaths);

// The icon theme to name to Qt: `name` where one of its index files exists,
// otherwise the fallback theme. Qt puts its fallback in place of a theme that
// is installed nowhere and then searches the fallback a second time as that
// theme's parent; named directly, the fallback is searched once, with the
// same result. An empty name or fallback is left as it is.
QString iconThemeAnswer(const QString &name, const QStringList &existingIndexFiles, const QString &fallback);

} // namespace ThemeRules

#endif
