#include "settingsfile.h"

#include <QFile>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStandardPaths>
#if QT_VERSION_MAJOR < 6
#include <QTextCodec>
#else
#include <QStringDecoder>
#endif

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <optional>

// The grammar below is QSettings' own (qsettings.cpp of Qt 5.15), function
// for function, so that a file reads here exactly as it reads there; its
// quirks are kept on purpose. A differential test holds the two together.

namespace {

enum { Space = 0x1, Special = 0x2 };

// Inline tests of single characters: the theme reads its files while the
// application starts, where each further library function called costs a
// symbol look-up.
inline bool startsWithChar(const QString &s, char c)
{
    return !s.isEmpty() && s.at(0) == QLatin1Char(c);
}

inline bool endsWithChar(const QString &s, char c)
{
    return !s.isEmpty() && s.at(s.size() - 1) == QLatin1Char(c);
}

inline bool containsChar(const QString &s, char c)
{
    for (const QChar ch : s) {
        if (ch == QLatin1Char(c))
            return true;
    }
    return false;
}

// Space: '\t', '\n', '\r', ' '. Special: '\n', '\r', '"', ';', '=', '\\'.
// A table, as every byte of a file goes through it twice.
struct CharTraits
{
    unsigned char traits[256] = {};
    constexpr CharTraits()
    {
        traits[uchar('\t')] = Space;
        traits[uchar(' ')] = Space;
        traits[uchar('\n')] = Space | Special;
        traits[uchar('\r')] = Space | Special;
        traits[uchar('"')] = Special;
        traits[uchar(';')] = Special;
        traits[uchar('=')] = Special;
        traits[uchar('\\')] = Special;
    }
};
constexpr CharTraits charTraitTable;

inline int charTraits(char c)
{
    return charTraitTable.traits[uchar(c)];
}

// The text of the runs of bytes between escapes, quotes and commas of one
// value. Qt 5 takes INI files as Latin-1 unless one of the files of the
// settings object starts with a UTF-8 byte-order mark, and decodes each run by
// itself; Qt 6 takes them as UTF-8 always, with one decoder for all runs of a
// value, so a sequence cut by an escape or a comma goes on in the next run and
// only a byte-order mark at the value's start is dropped.
class RunDecoder
{
public:
    explicit RunDecoder(bool fileIsUtf8)
#if QT_VERSION_MAJOR < 6
        : utf8(fileIsUtf8)
#endif
    {
        Q_UNUSED(fileIsUtf8)
    }

    QString operator()(const char *bytes, int size)
    {
#if QT_VERSION_MAJOR < 6
        if (utf8 && !isAscii(bytes, size)) {
            // The codec, not QString::fromUtf8: it drops a byte-order mark at
            // the start of every run, as QSettings' conversion does.
            static QTextCodec *const codec = QTextCodec::codecForName("UTF-8");
            return codec->toUnicode(bytes, size);
        }
        return QString::fromLatin1(bytes, size);
#else
        // ASCII reads the same in both; the decoder takes over at the first
        // other byte and keeps its state from there. A byte-order mark is
        // dropped only at the start of the value, as a decoder that has seen
        // text before no longer drops it.
        if (!decoder && isAscii(bytes, size)) {
            decodedBefore = true;
            return QString::fromLatin1(bytes, size);
        }
        if (!decoder)
            decoder.emplace(QStringDecoder::Utf8, decodedBefore ? QStringConverter::Flag::ConvertInitialBom
                                                                : QStringConverter::Flag::Default);
        return (*decoder)(QByteArrayView(bytes, size));
#endif
    }

private:
    static bool isAscii(const char *bytes, int size)
    {
        uchar bits = 0;
        for (int i = 0; i < size; ++i)
            bits |= uchar(bytes[i]);
        return bits < 0x80;
    }

#if QT_VERSION_MAJOR < 6
    bool utf8;
#else
    std::optional<QStringDecoder> decoder;
    bool decodedBefore = false;
#endif
};

bool readIniLine(const QByteArray &data, int &dataPos, int &lineStart, int &lineLen, int &equalsPos)
{
    const int dataLen = data.length();
    bool inQuotes = false;

    equalsPos = -1;

    lineStart = dataPos;
    while (lineStart < dataLen && (charTraits(data.at(lineStart)) & Space))
        ++lineStart;

    int i = lineStart;
    while (i < dataLen) {
        char ch = data.at(i);
        while (!(charTraits(ch) & Special)) {
            if (++i == dataLen)
                goto lineEnd;
            ch = data.at(i);
        }

        ++i;
        if (ch == '=') {
            if (!inQuotes && equalsPos == -1)
                equalsPos = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                goto lineEnd;
            }
        } else if (ch == '\\') {
            if (i < dataLen) {
                const char escaped = data.at(i++);
                if (i < dataLen) {
                    const char next = data.at(i);
                    // \n, \r, \r\n and \n\r all end a line in an INI file.
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            if (i == lineStart + 1) {
                while (i < dataLen && (((ch = data.at(i)) != '\n') && ch != '\r'))
                    ++i;
                while (i < dataLen && (charTraits(data.at(i)) & Space))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                --i;
                goto lineEnd;
            }
        }
    }

lineEnd:
    dataPos = i;
    lineLen = i - lineStart;
    return lineLen > 0;
}

// Appends the key in bytes [from, to) to result: a backslash separates
// groups, %XX and %UXXXX are characters.
void unescapedKey(const QByteArray &key, int from, int to, QString &result)
{
    result.reserve(result.size() + to - from);
    int i = from;
    while (i < to) {
        // Most keys are plain words: taken a run at a time.
        int plain = i;
        while (plain < to && key.at(plain) != '\\' && key.at(plain) != '%')
            ++plain;
        if (plain > i) {
            result += QLatin1String(key.constData() + i, plain - i);
            i = plain;
            continue;
        }

        int ch = uchar(key.at(i));

        if (ch == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }

        if (ch != '%' || i == to - 1) {
            result += QLatin1Char(char(ch));
            ++i;
            continue;
        }

        int numDigits = 2;
        int firstDigitPos = i + 1;

        ch = key.at(i + 1);
        if (ch == 'U') {
            ++firstDigitPos;
            numDigits = 4;
        }

        if (firstDigitPos + numDigits > to) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }

        bool ok;
        ch = key.mid(firstDigitPos, numDigits).toInt(&ok, 16);
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }

        result += QChar(ch);
        i = firstDigitPos + numDigits;
    }
}

void chopTrailingSpaces(QString &str, int limit)
{
    int n = str.size() - 1;
    QChar ch;
    while (n >= limit && ((ch = str.at(n)) == QLatin1Char(' ') || ch == QLatin1Char('\t')))
        str.resize(n--);
}

// The value in bytes [from, to): a string, or a list when an unquoted comma
// separates it (then the result is true and the entries are in
// stringListResult).
bool unescapedStringList(const QByteArray &str, int from, int to, bool utf8, QString &stringResult,
                         QStringList &stringListResult)
{
    static const char escapeCodes[][2] = {
        {'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'},
        {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'},
    };
    static const char hexDigits[] = "0123456789ABCDEF";
    RunDecoder decodedRun(utf8);

    bool isStringList = false;
    bool inQuotedString = false;
    bool currentValueIsQuoted = false;
    // Only the low 16 bits become the character; unsigned, so that a long
    // escape wraps instead of overflowing.
    uint escapeVal = 0;
    int i = from;
    int chopLimit;
    char ch;

skipSpaces:
    while (i < to && ((ch = str.at(i)) == ' ' || ch == '\t'))
        ++i;

normal:
    chopLimit = stringResult.length();
    while (i < to) {
        switch (str.at(i)) {
        case '\\':
            ++i;
            if (i >= to)
                goto end;

            ch = str.at(i++);
            for (const auto &code : escapeCodes) {
                if (ch == code[0]) {
                    stringResult += QLatin1Char(code[1]);
                    goto normal;
                }
            }

            if (ch == 'x') {
                escapeVal = 0;

                if (i >= to)
                    goto end;

                ch = str.at(i);
                if ((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'))
                    goto hexEscape;
            } else if (ch >= '0' && ch <= '7') {
                escapeVal = uint(ch - '0');
                goto octEscape;
            } else if (ch == '\n' || ch == '\r') {
                if (i < to) {
                    const char next = str.at(i);
                    if ((next == '\n' || next == '\r') && next != ch)
                        ++i;
                }
            }
            // Any other escaped character is dropped.
            chopLimit = stringResult.length();
            break;
        case '"':
            ++i;
            currentValueIsQuoted = true;
            inQuotedString = !inQuotedString;
            if (!inQuotedString)
                goto skipSpaces;
            break;
        case ',':
            if (!inQuotedString) {
                if (!currentValueIsQuoted)
                    chopTrailingSpaces(stringResult, chopLimit);
                if (!isStringList) {
                    isStringList = true;
                    stringListResult.clear();
                    stringResult.squeeze();
                }
                stringListResult.append(stringResult);
                stringResult.clear();
                currentValueIsQuoted = false;
                ++i;
                goto skipSpaces;
            }
            Q_FALLTHROUGH();
        default: {
            int j = i + 1;
            while (j < to) {
                ch = str.at(j);
                if (ch == '\\' || ch == '"' || ch == ',')
                    break;
                ++j;
            }
            stringResult += decodedRun(str.constData() + i, j - i);
            i = j;
        }
        }
    }
    if (!currentValueIsQuoted)
        chopTrailingSpaces(stringResult, chopLimit);
    goto end;

hexEscape:
    if (i >= to) {
        stringResult += QChar(ushort(escapeVal & 0xffff));
        goto end;
    }

    ch = str.at(i);
    if (ch >= 'a')
        ch -= 'a' - 'A';
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'F')) {
        escapeVal <<= 4;
        escapeVal += uint(std::strchr(hexDigits, ch) - hexDigits);
        ++i;
        goto hexEscape;
    } else {
        stringResult += QChar(ushort(escapeVal & 0xffff));
        goto normal;
    }

octEscape:
    if (i >= to) {
        stringResult += QChar(ushort(escapeVal & 0xffff));
        goto end;
    }

    ch = str.at(i);
    if (ch >= '0' && ch <= '7') {
        escapeVal <<= 3;
        escapeVal += uint(ch - '0');
        ++i;
        goto octEscape;
    } else {
        stringResult += QChar(ushort(escapeVal & 0xffff));
        goto normal;
    }

end:
    if (isStringList)
        stringListResult.append(stringResult);
    return isStringList;
}

QStringList splitArgs(const QString &s, int idx)
{
    const int l = s.length();
    QStringList result;
    QString item;

    for (++idx; idx < l; ++idx) {
        const QChar c = s.at(idx);
        if (c == QLatin1Char(')')) {
            result.append(item);
        } else if (c == QLatin1Char(' ')) {
            result.append(item);
            item.clear();
        } else {
            item.append(c);
        }
    }
    return result;
}

// What QSettings makes of one value string. Returns false for the values it
// would deserialise with QDataStream ("@Variant(...)", "@DateTime(...)"):
// such a value cannot be read safely and counts as absent.
bool stringToVariant(const QString &s, QVariant *result)
{
    if (startsWithChar(s, '@')) {
        if (endsWithChar(s, ')')) {
            if (s.startsWith(QLatin1String("@ByteArray("))) {
                *result = QVariant(s.mid(11, s.size() - 12).toLatin1());
                return true;
            } else if (s.startsWith(QLatin1String("@String("))) {
                *result = QVariant(s.mid(8, s.size() - 9));
                return true;
            } else if (s.startsWith(QLatin1String("@Variant(")) || s.startsWith(QLatin1String("@DateTime("))) {
                return false;
            } else if (s.startsWith(QLatin1String("@Rect("))) {
                const QStringList args = splitArgs(s, 5);
                if (args.size() == 4) {
                    *result = QVariant(QRect(args[0].toInt(), args[1].toInt(), args[2].toInt(), args[3].toInt()));
                    return true;
                }
            } else if (s.startsWith(QLatin1String("@Size("))) {
                const QStringList args = splitArgs(s, 5);
                if (args.size() == 2) {
                    *result = QVariant(QSize(args[0].toInt(), args[1].toInt()));
                    return true;
                }
            } else if (s.startsWith(QLatin1String("@Point("))) {
                const QStringList args = splitArgs(s, 6);
                if (args.size() == 2) {
                    *result = QVariant(QPoint(args[0].toInt(), args[1].toInt()));
                    return true;
                }
            } else if (s == QLatin1String("@Invalid()")) {
                *result = QVariant();
                return true;
            }
        }
        if (s.startsWith(QLatin1String("@@"))) {
            *result = QVariant(s.mid(1));
            return true;
        }
    }
    *result = QVariant(s);
    return true;
}

bool stringListToVariant(const QStringList &list, QVariant *result)
{
    QStringList strings = list;
    for (int i = 0; i < strings.count(); ++i) {
        const QString &entry = strings.at(i);
        if (!startsWithChar(entry, '@'))
            continue;
        if (entry.length() >= 2 && entry.at(1) == QLatin1Char('@')) {
            strings[i].remove(0, 1);
            continue;
        }
        // One typed entry makes the whole value a list of variants.
        QVariantList variants;
        variants.reserve(list.count());
        for (const QString &original : list) {
            QVariant variant;
            if (!stringToVariant(original, &variant))
                return false;
            variants.append(variant);
        }
        *result = variants;
        return true;
    }
    *result = strings;
    return true;
}

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Splits a file into its sections, keyed by the section name followed by a
// slash ("" for the keys before the first section and for [General]). A
// section that occurs twice gets both parts. Returns whether the data started
// with a UTF-8 byte-order mark.
bool readIniFile(const QByteArray &data, QMap<QString, QByteArray> &sections)
{
    QString currentSection;
    int currentSectionStart = 0;
    int dataPos = 0;
    int lineStart;
    int lineLen;
    int equalsPos;
    bool utf8 = false;

    // A section refers to the bytes of the file, which its source keeps; only
    // one that occurs twice gets bytes of its own.
    const auto flush = [&] {
        const int length = lineStart - currentSectionStart;
        const auto existing = sections.find(currentSection);
        if (existing == sections.end()) {
            sections.insert(currentSection, QByteArray::fromRawData(data.constData() + currentSectionStart, length));
            return;
        }
        existing->append('\n');
        existing->append(data.constData() + currentSectionStart, length);
    };

    if (data.size() >= 3 && data.at(0) == '\xef' && data.at(1) == '\xbb' && data.at(2) == '\xbf') {
        utf8 = true;
        dataPos = 3;
    }

    while (readIniLine(data, dataPos, lineStart, lineLen, equalsPos)) {
        if (data.at(lineStart) != '[')
            continue;
        flush();

        // The name runs to the first ']' of the line, or to its end, without
        // the white space (QByteArray::trimmed's) around it.
        const char *const bytes = data.constData();
        const int lineEnd = lineStart + lineLen;
        int nameEnd = lineStart + 1;
        while (nameEnd < lineEnd && bytes[nameEnd] != ']')
            ++nameEnd;
        int nameStart = lineStart + 1;
        while (nameStart < nameEnd && isAsciiSpace(bytes[nameStart]))
            ++nameStart;
        while (nameEnd > nameStart && isAsciiSpace(bytes[nameEnd - 1]))
            --nameEnd;

        if (qstrnicmp(bytes + nameStart, nameEnd - nameStart, "general") == 0) {
            currentSection.clear();
        } else {
            if (qstrnicmp(bytes + nameStart, nameEnd - nameStart, "%general") == 0) {
                currentSection = QLatin1String(bytes + nameStart + 1, nameEnd - nameStart - 1);
            } else {
                currentSection.clear();
                unescapedKey(data, nameStart, nameEnd, currentSection);
            }
            currentSection += QLatin1Char('/');
        }
        currentSectionStart = dataPos;
    }
    flush();
    return utf8;
}

void readIniSection(const QString &section, const QByteArray &data, bool utf8, QMap<QString, QVariant> &values)
{
    QStringList strListValue;
    int equalsPos;
    int dataPos = 0;
    int lineStart;
    int lineLen;

    while (readIniLine(data, dataPos, lineStart, lineLen, equalsPos)) {
        if (equalsPos == -1)
            continue;

        int keyEnd = equalsPos;
        char ch;
        while (keyEnd > lineStart && ((ch = data.at(keyEnd - 1)) == ' ' || ch == '\t'))
            --keyEnd;
        const int valueStart = equalsPos + 1;

        QString key = section;
        unescapedKey(data, lineStart, keyEnd, key);

        // Unreserved: a value of one run then shares the run's decoded text.
        QString strValue;
        const bool isStringList = unescapedStringList(data, valueStart, lineStart + lineLen, utf8, strValue, strListValue);
        QVariant variant;
        const bool readable = isStringList ? stringListToVariant(strListValue, &variant)
                                           : stringToVariant(strValue, &variant);
        // The last occurrence of a key is the one QSettings keeps, so one that
        // cannot be read hides the earlier ones too.
        if (readable)
            values.insert(key, variant);
        else
            values.remove(key);
    }
}

// Leading and trailing slashes removed, runs of slashes made one.
QString normalizedKey(const QString &key)
{
    const QChar slash(QLatin1Char('/'));
    bool normal = !startsWithChar(key, '/') && !endsWithChar(key, '/');
    for (int i = 1; normal && i < key.size(); ++i)
        normal = !(key.at(i) == slash && key.at(i - 1) == slash);
    if (normal)
        return key;

    QString result;
    result.reserve(key.size());
    for (const QChar c : key) {
        if (c == QLatin1Char('/') && (result.isEmpty() || endsWithChar(result, '/')))
            continue;
        result += c;
    }
    if (endsWithChar(result, '/'))
        result.chop(1);
    return result;
}

} // namespace

SettingsFile::SettingsFile(const QString &path)
{
    load(QStringList{path});
}

SettingsFile::SettingsFile(const QStringList &paths)
{
    load(paths);
}

void SettingsFile::load(const QStringList &paths)
{
    sources.reserve(paths.size());
    for (const QString &path : paths) {
        Source source;
        source.data = readRegularFile(path);
        if (!source.data.isEmpty() && readIniFile(source.data, source.unparsedSections))
            utf8 = true;
        sources.append(source);
    }
}

QStringList SettingsFile::userScopePaths(const QString &organization)
{
    const QString fileName = QLatin1Char('/') + organization + QLatin1String(".conf");
    // The first of the standard locations is the writable one, the user's;
    // the others are each directory of XDG_CONFIG_DIRS, empty entries included.
    QStringList paths = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    for (QString &path : paths)
        path += fileName;
    return paths;
}

void SettingsFile::beginGroup(const QString &prefix)
{
    groups.append(normalizedKey(prefix));
    updateGroupPrefix();
}

void SettingsFile::endGroup()
{
    if (!groups.isEmpty())
        groups.removeLast();
    updateGroupPrefix();
}

void SettingsFile::updateGroupPrefix()
{
    groupPrefix.clear();
    for (const QString &group : groups) {
        if (!group.isEmpty()) {
            groupPrefix += group;
            groupPrefix += QLatin1Char('/');
        }
    }
}

QVariant SettingsFile::value(const QString &key, const QVariant &defaultValue) const
{
    const QString fullKey = normalizedKey(groupPrefix + key);

    for (Source &source : sources) {
        parseSectionFor(source, fullKey);
        const auto found = source.values.constFind(fullKey);
        if (found != source.values.constEnd())
            return *found;
    }
    return defaultValue;
}

// QSettings parses a section only when a key is looked up, and then only the
// one whose name is the longest that sorts before the key; its values stay
// for the later look-ups. So a key that two sections give, or one that a
// section [a/b] lists as b\c while [a/b/a] also exists, reads as it does there.
void SettingsFile::parseSectionFor(Source &source, const QString &key) const
{
    if (source.unparsedSections.isEmpty())
        return;

    QMap<QString, QByteArray>::iterator section;
    if (containsChar(key, '/')) {
        section = source.unparsedSections.upperBound(key);
        if (section == source.unparsedSections.begin())
            return;
        --section;
        if (section.key().isEmpty() || !key.startsWith(section.key()))
            return;
    } else {
        section = source.unparsedSections.begin();
        if (!section.key().isEmpty())
            return;
    }

    readIniSection(section.key(), section.value(), utf8, source.values);
    source.unparsedSections.erase(section);
}

QByteArray SettingsFile::readRegularFile(const QString &path)
{
    // Looked at before it is opened: opening a FIFO waits for a writer, and
    // opening a device can do anything.
    const QByteArray name = QFile::encodeName(path);
    struct stat status;
    if (name.isEmpty() || ::stat(name.constData(), &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_size > maximumFileSize)
        return QByteArray();
    // The path can name something else by now: opened without blocking, and
    // looked at again through the descriptor.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return QByteArray();
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > maximumFileSize) {
        ::close(fd);
        return QByteArray();
    }
    // QSettings reads nothing from a file that reports no size; one that grew
    // past the limit since fstat counts as too large.
    QByteArray data;
    if (status.st_size > 0) {
        data.resize(int(status.st_size) + 1);
        int filled = 0;
        while (filled < data.size()) {
            const ssize_t got = ::read(fd, data.data() + filled, size_t(data.size() - filled));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            filled += int(got);
            if (filled == data.size() && filled <= maximumFileSize)
                data.resize(qMin<int>(2 * filled, int(maximumFileSize) + 1));
        }
        data.resize(filled);
        if (filled > maximumFileSize)
            data = QByteArray();
    }
    ::close(fd);
    return data;
}
