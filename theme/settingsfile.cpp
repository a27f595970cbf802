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

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

// The grammar below is QSettings' own (qsettings.cpp of Qt 5.15), function
// for function, so that a file reads here exactly as it reads there; its
// quirks are kept on purpose. A differential test holds the two together.

namespace {

enum { Space = 0x1, Special = 0x2 };

// Space: '\t', '\n', '\r', ' '. Special: '\n', '\r', '"', ';', '=', '\\'.
int charTraits(char c)
{
    switch (c) {
    case '\t':
    case ' ':
        return Space;
    case '\n':
    case '\r':
        return Space | Special;
    case '"':
    case ';':
    case '=':
    case '\\':
        return Special;
    default:
        return 0;
    }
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
        if (utf8) {
            // The codec, not QString::fromUtf8: it drops a byte-order mark at
            // the start of every run, as QSettings' conversion does.
            static QTextCodec *const codec = QTextCodec::codecForName("UTF-8");
            return codec->toUnicode(bytes, size);
        }
        return QString::fromLatin1(bytes, size);
#else
        return decoder(QByteArrayView(bytes, size));
#endif
    }

private:
#if QT_VERSION_MAJOR < 6
    bool utf8;
#else
    QStringDecoder decoder{QStringDecoder::Utf8};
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
    int i = from;
    while (i < to) {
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
        str.truncate(n--);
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
    if (s.startsWith(QLatin1Char('@'))) {
        if (s.endsWith(QLatin1Char(')'))) {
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
        if (!entry.startsWith(QLatin1Char('@')))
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

    const auto flush = [&] {
        QByteArray &sectionData = sections[currentSection];
        if (!sectionData.isEmpty())
            sectionData.append('\n');
        sectionData += data.mid(currentSectionStart, lineStart - currentSectionStart);
    };

    if (data.startsWith("\xef\xbb\xbf")) {
        utf8 = true;
        dataPos = 3;
    }

    while (readIniLine(data, dataPos, lineStart, lineLen, equalsPos)) {
        if (data.at(lineStart) != '[')
            continue;
        flush();

        QByteArray iniSection;
        const int idx = data.indexOf(']', lineStart);
        if (idx == -1 || idx >= lineStart + lineLen)
            iniSection = data.mid(lineStart + 1, lineLen - 1);
        else
            iniSection = data.mid(lineStart + 1, idx - lineStart - 1);

        iniSection = iniSection.trimmed();

        if (iniSection.compare("general", Qt::CaseInsensitive) == 0) {
            currentSection.clear();
        } else {
            if (iniSection.compare("%general", Qt::CaseInsensitive) == 0) {
                currentSection = QLatin1String(iniSection.constData() + 1);
            } else {
                currentSection.clear();
                unescapedKey(iniSection, 0, iniSection.size(), currentSection);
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

        QString strValue;
        strValue.reserve(lineLen - (valueStart - lineStart));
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
    QString result;
    result.reserve(key.size());
    for (const QChar c : key) {
        if (c == QLatin1Char('/') && (result.isEmpty() || result.endsWith(QLatin1Char('/'))))
            continue;
        result += c;
    }
    if (result.endsWith(QLatin1Char('/')))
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
        const QByteArray data = readRegularFile(path);
        if (!data.isEmpty() && readIniFile(data, source.unparsedSections))
            utf8 = true;
        sources.append(source);
    }
}

QStringList SettingsFile::userScopePaths(const QString &organization)
{
    const QString fileName = QLatin1Char('/') + organization + QLatin1String(".conf");
    QStringList paths{QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + fileName};
    // The first of the standard locations is the writable one again; the
    // others are each directory of XDG_CONFIG_DIRS, empty entries included.
    const QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    for (int i = 1; i < dirs.size(); ++i)
        paths.append(dirs.at(i) + fileName);
    return paths;
}

void SettingsFile::beginGroup(const QString &prefix)
{
    groups.append(normalizedKey(prefix));
}

void SettingsFile::endGroup()
{
    if (!groups.isEmpty())
        groups.removeLast();
}

QVariant SettingsFile::value(const QString &key, const QVariant &defaultValue) const
{
    QString fullKey;
    for (const QString &group : groups) {
        if (!group.isEmpty())
            fullKey += group + QLatin1Char('/');
    }
    fullKey = normalizedKey(fullKey + key);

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
    if (key.contains(QLatin1Char('/'))) {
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
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QByteArray();
    }
    // QSettings reads nothing from a file that reports no size; one that grew
    // past the limit since fstat counts as too large.
    if (status.st_size == 0)
        return QByteArray();
    QByteArray data = file.read(status.st_size + 1);
    if (data.size() > status.st_size)
        data += file.read(maximumFileSize + 1 - data.size());
    if (data.size() > maximumFileSize)
        return QByteArray();
    return data;
}
