// Qt 5: Latin-1 names; values Latin-1 unless the file starts with a UTF-8
// byte-order mark, then UTF-8 one run at a time.

#include "settingsdialect.h"

#include "textdecoder.h"
#include "valuedecoder.h"

#include <algorithm>

namespace {

class Qt5Text : public TextDecoder
{
public:
    explicit Qt5Text(bool fromUtf8) : utf8(fromUtf8) {}

    void append(QString &text, const char *begin, const char *end) override
    {
        const int size = int(end - begin);
        // Each run is decoded alone, so a UTF-8 sequence split between two runs is not joined: its
        // pieces become replacement characters.
        if (utf8) {
            text += QString::fromUtf8(begin, size);
        } else if (text.isEmpty()) {
            text = QString::fromLatin1(begin, size);
        } else {
            text.append(QLatin1String(begin, size));
        }
    }


private:
    const bool utf8;
};

template<typename Blank>
QString trimmedLatin1(const char *begin, const char *end, Blank blank)
{
    // The second loop stops at the new begin, so text of blanks alone gives an empty string and
    // neither pointer leaves the range.
    while (begin < end && blank(*begin))
        ++begin;
    while (end > begin && blank(end[-1]))
        --end;
    return QString::fromLatin1(begin, int(end - begin));
}

} // namespace

namespace SettingsDialect {

bool utf8Values(const QVector<QByteArray> &files)
{
    return std::any_of(files.cbegin(), files.cend(), [](const QByteArray &file) { return file.startsWith("\xef\xbb\xbf"); });
}

QString keyText(const char *begin, const char *end)
{
    return trimmedLatin1(begin, end, [](char c) { return c == ' ' || c == '\t'; });
}

QString sectionText(const char *begin, const char *end)
{
    return trimmedLatin1(begin, end, [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); });
}

bool hexCodeUnit(const QString &digits, char16_t *unit)
{
    bool ok = false;
    // toInt() accepts a sign: "-1" gives -1, which the cast to 16 bits turns into 0xffff. Text
    // that is no number gives 0 and false.
    const int number = digits.toLatin1().toInt(&ok, 16);
    *unit = char16_t(number);
    return ok;
}

QVariant value(const char *begin, const char *end, bool utf8, bool *serialised)
{
    // utf8 is to be the answer of utf8Values() for the whole set of files, not for this value's
    // file alone.
    Qt5Text text(utf8);
    return ValueDecoder::decode(begin, end, text, serialised);
}

} // namespace SettingsDialect
