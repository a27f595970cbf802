#include "ininame.h"

#include "settingsdialect.h"

QString IniName::decode(const QString &text)
{
    const int percent = text.indexOf(QLatin1Char('%'));
    QString name = text;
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
    QString result;
    result.reserve(key.size());
    for (const QChar c : key) {
        if (c == QLatin1Char('/') && (result.isEmpty() || result.endsWith(QLatin1Char('/'))))
            continue;
        result.append(c);
    }
    if (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}
