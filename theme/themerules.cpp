#include "themerules.h"

#include "qtversion.h"

#include <QBrush>
#include <QColor>
#include <QtNumeric>
#include <qpa/qplatformtheme.h>

#include <limits>
#include <utility>

namespace ThemeRules {

namespace {

// The bytes with A to Z lowered and nothing else: QByteArray::toLower also
// lowers Latin-1 letters, which corrupts UTF-8.
QByteArray asciiLowered(QByteArray bytes)
{
    for (char &c : bytes) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return bytes;
}

} // namespace

QString sessionSuffix(const QByteArray &desktopSession)
{
    // The session names a sibling file; a separator in it would leave the directory.
    const QByteArray session = asciiLowered(desktopSession);
    if (session.startsWith("zel-") && !session.contains('/'))
        return QLatin1Char('.') + QString::fromLocal8Bit(session);
    return QString();
}

bool isMobileSession(const QByteArray &desktopSession)
{
    return asciiLowered(desktopSession) == "zel-mobile";
}

QString withoutDesktopSuffix(const QString &desktopFileName)
{
    QString name = desktopFileName;
    if (name.endsWith(QLatin1String(".desktop")))
        name.chop(8);
    return name;
}

int uiEffects(const QStringList &words)
{
    static const struct {
        const char *word;
        int bit;
    } effects[] = {
        {"general", QPlatformTheme::GeneralUiEffect},
        {"animatemenu", QPlatformTheme::AnimateMenuUiEffect},
        {"fademenu", QPlatformTheme::FadeMenuUiEffect},
        {"animatecombo", QPlatformTheme::AnimateComboUiEffect},
        {"animatetooltip", QPlatformTheme::AnimateTooltipUiEffect},
        {"fadetooltip", QPlatformTheme::FadeTooltipUiEffect},
        {"animatetoolbox", QPlatformTheme::AnimateToolBoxUiEffect},
    };
    int bits = 0;
    for (const auto &effect : effects) {
        if (words.contains(QLatin1String(effect.word)))
            bits |= effect.bit;
    }
    return bits;
}

namespace {

QColor paletteButtonColor()
{
    return QColor(0xdd, 0xdf, 0xe4);
}

QPalette paintedOver(QPalette result, const QStringList &active, const QStringList &inactive,
                     const QStringList &disabled)
{
    const struct {
        QPalette::ColorGroup group;
        const QStringList &colors;
    } groups[] = {
        {QPalette::Active, active},
        {QPalette::Inactive, inactive},
        {QPalette::Disabled, disabled},
    };
    QColor color;
    for (const auto &entry : groups) {
        const int count = qMin(entry.colors.size(), int(QPalette::NColorRoles));
        for (int i = 0; i < count; ++i) {
            color.setNamedColor(entry.colors.at(i));
            result.setBrush(entry.group, QPalette::ColorRole(i), QBrush(color, Qt::SolidPattern));
        }
    }
    // Every role holds a colour now, read or derived. Marked as set, the
    // palette reaches every widget class as it is: Qt fills roles left unset
    // from the style for the application palette only, and from its built-in
    // defaults for the class palettes, so highlights would differ between widgets.
    QtVersion::markEveryBrushSet(result);
    // As a new palette starts; a reused one may have been left on another group.
    result.setCurrentColorGroup(QPalette::Active);
    return result;
}

} // namespace

QPalette palette(const QStringList &active, const QStringList &inactive, const QStringList &disabled,
                 QPalette reusable)
{
    const int roles = int(QPalette::NColorRoles);
    const bool everyRole = active.size() >= roles && inactive.size() >= roles && disabled.size() >= roles;
    // setBrush keeps a brush equal to the new one, so a reused palette whose
    // colours did not change stays the very object Qt already holds.
    return paintedOver(everyRole ? std::move(reusable) : QPalette(paletteButtonColor()), active, inactive, disabled);
}

QString textWithCommas(const QVariant &value)
{
    if (value.userType() == QMetaType::QStringList || value.userType() == QMetaType::QVariantList)
        return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

QFont boundedFont(QFont font)
{
    if (font.pointSizeF() > maximumFontPointSize)
        font.setPointSizeF(maximumFontPointSize);
    if (font.pixelSize() > maximumFontPixelSize)
        font.setPixelSize(maximumFontPixelSize);
    return font;
}

int boundedIconSize(int size)
{
    return qMin(size, maximumIconSize);
}

QFont parsedFont(QFont font, const QString &description, const QString &fallbackFamily)
{
    if (description.isEmpty())
        return QFont(fallbackFamily, 10);
    font.fromString(description);
    return font;
}

QFont smallFont(const QFont &systemFont)
{
    QFont font = systemFont;
    if (font.pointSize() > 8)
        font.setPointSize(8);
    return font;
}

QSize globalStrut(int width, int height)
{
    if (width < 0 || height < 0)
        return QSize(0, 0);
    return QSize(qMin(width, maximumStrut), qMin(height, maximumStrut));
}

int scaledToDpi(int distance, qreal dpi)
{
    // A screen that reports no physical size gives an infinite (or undefined)
    // resolution, which says no more than a zero one.
    if (!(dpi > 0.0) || !qIsFinite(dpi))
        return distance;
    const double scaled = distance * (dpi / 96.0);
    // Converting an out-of-range double to int is undefined; a setting of
    // INT_MAX on a high-dpi screen must not be able to reach that.
    if (!(scaled < double(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    if (!(scaled > double(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    return int(scaled);
}

bool isTabletStyle(const QString &styleOverride, const QString &styleName)
{
    return styleOverride.contains(QLatin1String("Tablet"), Qt::CaseInsensitive)
        || styleName.contains(QLatin1String("Tablet"), Qt::CaseInsensitive);
}

QString applicationDirectory(const QString &applicationName, QLatin1String word)
{
    return QLatin1String("/usr/share/") + applicationName + word;
}

QStringList iconThemeIndexFiles(const QString &name, const QStringList &searchPaths)
{
    // Formed as the icon loader forms them through QDir::path, which drops one
    // closing separator and reads an empty path as ".".
    const QString tail = QLatin1Char('/') + name + QLatin1String("/index.theme");
    QStringList files;
    files.reserve(searchPaths.size());
    for (const QString &path : searchPaths) {
        if (path.isEmpty())
            files.append(QLatin1Char('.') + tail);
        else if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            files.append(QStringView(path).chopped(1) + tail);
        else
            files.append(path + tail);
    }
    return files;
}

QString iconThemeAnswer(const QString &name, const QStringList &existingIndexFiles, const QString &fallback)
{
    if (name.isEmpty() || fallback.isEmpty() || !existingIndexFiles.isEmpty())
        return name;
    return fallback;
}

} // namespace ThemeRules
