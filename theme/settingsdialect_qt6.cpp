// Qt 6: UTF-8 throughout. A value's runs of bytes go through one stateful
// decoder, so a sequence cut by a quote or an escape continues in the next
// run, and an unfinished one at the end is dropped. Bytes below 0x80 are the
// same characters in UTF-8 and Latin-1 and leave such a decoder as it was,
// and a byte-order mark is made of bytes above them: text without any such
// byte is taken as Latin-1, which costs a copy instead of a decoder.

#include "settingsdialect.h"

#include "textdecoder.h"
#include "valuedecoder.h"

#include <QStringDecoder>

#include <algorithm>

namespace {

class Qt6Text : public TextDecoder
{
public:
    void append(QString &text, const char *begin, const char *end) override
    {
        text += decoder.decode(QByteArrayView(begin, end - begin));
    }


private:
    QStringDecoder decoder{QStringDecoder::Utf8};
};

class AsciiText : public TextDecoder
{
public:
    void append(QString &text, const char *begin, const char *end) override
    {
        const QLatin1String run(begin, int(end - begin));
        if (text.isEmpty())
            text = run;
        else
            text.append(run);
    }
};

bool isAscii(const char *begin, const char *end)
{
    return std::all_of(begin, end, [](char c) { return uchar(c) < 0x80; });
}

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

QString trimmedUtf8(const char *begin, const char *end)
{
    while (begin < end && isAsciiSpace(*begin))
        ++begin;
    while (end > begin && isAsciiSpace(end[-1]))
        --end;
    if (isAscii(begin, end))
        return QString::fromLatin1(begin, end - begin);
    // fromUtf8 drops a byte-order mark at the start, as QSettings does.
    return QString::fromUtf8(begin, end - begin);
}

} // namespace

namespace SettingsDialect {

bool utf8Values(const QVector<QByteArray> &)
{
    return true;
}

QString keyText(const char *begin, const char *end)
{
    return trimmedUtf8(begin, end);
}

QString sectionText(const char *begin, const char *end)
{
    return trimmedUtf8(begin, end);
}

bool hexCodeUnit(const QString &digits, char16_t *unit)
{
    bool ok = false;
    const uint number = digits.toLatin1().toUInt(&ok, 16);
    *unit = char16_t(number);
    return ok && number <= 0xffff;
}

QVariant value(const char *begin, const char *end, bool, bool *serialised)
{
    if (isAscii(begin, end)) {
        AsciiText text;
        return ValueDecoder::decode(begin, end, text, serialised);
    }
    Qt6Text text;
    return ValueDecoder::decode(begin, end, text, serialised);
}

} // namespace SettingsDialect
