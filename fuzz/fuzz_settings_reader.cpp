// The settings reader against QSettings on INI text made from the input: for
// every key QSettings lists, both must give the same value. The input steers
// a small generator of INI text (sections, keys and values with "%" escapes,
// quotes, every backslash escape, lists, "@" forms, comments, byte-order
// marks, CR/LF/CRLF, control characters, NUL and long lines), so that most
// inputs are files QSettings reads in some interesting way. Text that could
// hold a serialised value is kept from QSettings, which may crash on one.

#include "settingsfile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> directory;
qint64 seconds = 1000000000;

class Generator
{
public:
    Generator(const uint8_t *data, size_t size) : at(data), end(data + size) {}

    QByteArray text()
    {
        QByteArray out;
        while (at < end && out.size() < 64 * 1024)
            line(out);
        return out;
    }

private:
    bool more() const { return at < end; }
    unsigned next() { return more() ? *at++ : 0; }

    template<size_t N>
    const char *pick(const char *const (&choices)[N])
    {
        return choices[next() % N];
    }

    void lineBreak(QByteArray &out)
    {
        static const char *const breaks[] = {"\n", "\n", "\n", "\r\n", "\r", "\n\r"};
        out += pick(breaks);
    }

    void name(QByteArray &out)
    {
        static const char *const pieces[] = {
            "Qt", "qt", "QT", "General", "general", "%General", "tablet", "a", "b", "c", "Z", "_", "!", "/", "/",
            "\\", "%41", "%U0042", "%-1", "%+4", "% 4", "%zz", "%", "%U00", "%2F", "%5c", " ", "\t", "\f", "\v",
            "\xef\xbb\xbf", "\xc3\xa9", "\xc3", "\xa0", "\"", ";", "]", "[", "=", "\\\n", "%U0x41", "%UD83D%UDE00",
            "x", "y", "P", "style", "font", "\xf0\x9f\x98\x80", "\xef\xbc\xa1", "\x01", "\0",
        };
        for (unsigned count = next() % 6 + 1; count > 0 && more(); --count) {
            const char *piece = pick(pieces);
            out += *piece ? QByteArray(piece) : QByteArray(1, '\0');
        }
    }

    void value(QByteArray &out)
    {
        static const char *const pieces[] = {
            "\"", "\"", ",", ",", " ", " ", "\t", "\\", "\\x41", "\\x", "\\x10041", "\\101", "\\0", "\\7", "\\n",
            "\\t", "\\r", "\\a", "\\b", "\\f", "\\v", "\\?", "\\'", "\\\"", "\\\\", "\\q", "\\;", "\\,", "\\ ",
            "\\\n", "\\\r\n", "\\\n\r", "@", "@@", "@ByteArray(", "@String(", "@Rect(", "@Size(", "@Point(",
            "@Invalid()", "@Invalid(", ")", "(", "1 2", "3 4", "1", "-2", "1.5", "+3", "0x4", "99999999999", "x",
            "y", "Fusion", "true", "false", "=", ";", "\xc3\xa9", "\xc3", "\xa9", "\xef\xbb\xbf", "\xff\xfe",
            "\xe2\x82", "\xac", "\xf0\x9f\x98\x80", "\xed\xa0\x80", "\f", "\v", "\x7f", "\x01", "\0", "#", "[",
            "]", "%41",
        };
        for (unsigned count = next() % 8 + 1; count > 0 && more(); --count) {
            const char *piece = pick(pieces);
            out += *piece ? QByteArray(piece) : QByteArray(1, '\0');
        }
    }

    void line(QByteArray &out)
    {
        switch (next() % 12) {
        case 0:
        case 1:
            if (next() % 4 == 0)
                out += ' ';
            out += '[';
            name(out);
            if (next() % 8)
                out += ']';
            break;
        case 2:
            out += ';';
            value(out);
            break;
        case 3:
            out += "\xef\xbb\xbf";
            break;
        case 4: {
            static const char *const runs[] = {"a", " ", "\\x41", "%41", "\"", ",", "\xc3\xa9"};
            const QByteArray run(pick(runs));
            out += "k=";
            for (unsigned count = next() * 8 + 1; count > 0; --count)
                out += run;
            break;
        }
        default:
            name(out);
            out += '=';
            value(out);
            break;
        }
        lineBreak(out);
    }

    const uint8_t *at;
    const uint8_t *const end;
};

// QSettings keeps what it parsed of a file by path, for ever, while the
// file's size and time stay the same: each file gets a time of its own, and
// the same two paths serve every input, so that the cache does not grow.
QString write(const QString &name, const QByteArray &text)
{
    const QString path = directory->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush()
        || !file.setFileTime(QDateTime::fromSecsSinceEpoch(++seconds), QFileDevice::FileModificationTime))
        abort();
    return path;
}

QByteArray describe(const QVariant &value)
{
    QByteArray types = value.typeName() ? value.typeName() : "invalid";
    if (value.userType() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        for (const QVariant &item : list)
            types += QByteArray(" ") + (item.typeName() ? item.typeName() : "invalid");
    }
    return types + " [" + value.toString().toUtf8().toHex() + "] ("
        + value.toStringList().join(QLatin1Char('|')).toUtf8().toHex() + ")";
}

bool same(const QVariant &a, const QVariant &b)
{
    return describe(a) == describe(b) && a == b && a.toInt() == b.toInt() && a.toBool() == b.toBool()
        && a.toByteArray() == b.toByteArray();
}

// QSettings warns of every empty key it is asked; a difference is fatal.
void messages(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtFatalMsg) {
        fprintf(stderr, "%s\n", qPrintable(message));
        abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***argv)
{
    qInstallMessageHandler(messages);
    directory = std::make_unique<QTemporaryDir>();
    static int applicationArgc = 1;
    static char *applicationArgv[] = {(*argv)[0], nullptr};
    new QCoreApplication(applicationArgc, applicationArgv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool backwards = data[0] & 1;
    const QByteArray text = Generator(data + 1, size - 1).text();
    if (text.contains("Variant") || text.contains("DateTime"))
        return 0;
    // ZEL_FUZZ_SHOW=1 with an input file shows the text made of it.
    if (qEnvironmentVariableIsSet("ZEL_FUZZ_SHOW"))
        fprintf(stderr, "%s\n", text.toHex().constData());

    // The listing and the look-ups each read a file of their own, so that the
    // look-ups start from nothing parsed.
    const QString listed = write(QStringLiteral("listed.ini"), text);
    const QString asked = write(QStringLiteral("asked.ini"), text);
    QStringList keys = QSettings(listed, QSettings::IniFormat).allKeys();
    if (backwards)
        std::reverse(keys.begin(), keys.end());

    {
        const QSettings settings(asked, QSettings::IniFormat);
        const SettingsFile reader(asked);
        for (const QString &key : qAsConst(keys)) {
            const QVariant expected = settings.value(key);
            const QVariant actual = reader.value(key);
            if (!same(expected, actual)) {
                qFatal("key %s (%s): QSettings %s, reader %s", key.toUtf8().toHex().constData(),
                       qPrintable(key), describe(expected).constData(), describe(actual).constData());
            }
        }
    }
    return 0;
}
