/*
 * Turns names written in an INI file, and keys a program asks for, into text with "/" between
 * groups. Both functions look for something to change first and return the input as it is when
 * there is nothing. decode() leaves doubled or outer slashes in place; only normalized() removes
 * them.
 */
#include "ininame.h"

#include "settingsdialect.h"

QString IniName::decode(const QString &text)
{
    int percent = -1;
    bool backslash = false;
    for (int i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c == u'%' && percent < 0)
            percent = i;
        backslash = backslash || c == u'\\';
    }
    if (percent < 0 && !backslash)
        return text;
    QString name = text;
    // One character replaces one, so `percent` still points at the first percent sign. Done before
    // the escapes are decoded, so a backslash written as "%5C" stays a backslash.
    if (backslash)
        name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (percent < 0)
        return name;

    QString decoded;
    decoded.reserve(name.size());
    decoded.append(name.constData(), percent);
    const int size = name.size();
    for (int i = percent; i < size;) {
        const QChar c = name.at(i);
        char16_t unit = 0;
        if (c == QLatin1Char('%')) {
            // A malformed or cut-off escape keeps its percent sign as text. Decoded units are not
            // read again: "%2541" gives "%41".
            if (i + 6 <= size && name.at(i + 1) == QLatin1Char('U') && SettingsDialect::hexCodeUnit(name.mid(i + 2, 4), &unit)) {
                decoded.append(QChar(unit));
                i += 6;
                continue;
            }
            if (i + 3 <= size && SettingsDialect::hexCodeUnit(name.mid(i + 1, 2), &unit)) {
                decoded.append(QChar(unit));
                i += 3;
                continue;
            }
        }
        decoded.append(c);
        ++i;
    }
    return decoded;
}

QString IniName::normalized(const QString &key)
{
    const QChar *const chars = key.constData();
    bool plain = key.isEmpty() || (chars[0] != QLatin1Char('/') && chars[key.size() - 1] != QLatin1Char('/'));
    for (int i = 1; plain && i < key.size(); ++i)
        plain = chars[i] != QLatin1Char('/') || chars[i - 1] != QLatin1Char('/');
    if (plain)
        return key;
    QString result;
    result.reserve(key.size());
    for (const QChar c : key) {
        // "/a//b/" becomes "a/b/" here, so at most one slash is left to chop.
        if (c == QLatin1Char('/') && (result.isEmpty() || result.endsWith(QLatin1Char('/'))))
            continue;
        result.append(c);
    }
    if (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}
