/*
 * Decoding runs in two passes: EntrySplitter walks the bytes once, removing quotes, escapes and
 * separating commas, and interpret() then turns finished entries into typed values. The splitter
 * gathers plain bytes as a pending run and hands them to the TextDecoder only when something
 * interrupts the run, so text is decoded in stretches rather than byte by byte. The "@" forms are
 * recognised after unquoting, so a quoted "@Size(1 2)" is still a size. decode() picks the shape
 * of the result: one entry gives a single value, several give a string list, or a variant list
 * once an entry starts with a single "@".
 */
#include "valuedecoder.h"

#include "textdecoder.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cstring>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The bytes that end a run of plain text in a value.
struct SpecialBytes
{
    // The initialiser clears the table, so only the five bytes set here stop a run. Indexing goes
    // through uchar because char may be signed, and a byte such as 0xE9 would otherwise index
    // before the table.
    constexpr SpecialBytes() : table()
    {
        for (const char c : {'\\', '"', ',', ' ', '\t'})
            table[uchar(c)] = true;
    }
    constexpr bool operator[](uchar c) const { return table[c]; }
    bool table[256];
};
constexpr SpecialBytes special;

// Gives -1 for anything but a hex digit, since 0 is itself a digit; escape() ends its loop on
// that.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// 0 means that the letter is no simple escape. No real result is lost by that: "\0" is read by the
// octal branch of escape().
char16_t simpleEscape(char c)
{
    switch (c) {
    case 'a': return u'\a';
    case 'b': return u'\b';
    case 'f': return u'\f';
    case 'n': return u'\n';
    case 'r': return u'\r';
    case 't': return u'\t';
    case 'v': return u'\v';
    case '"': return u'"';
    case '\'': return u'\'';
    case '?': return u'?';
    case '\\': return u'\\';
    default: return 0;
    }
}

// The entries of a value, one text each, before the "@" forms are read.
class EntrySplitter
{
public:
    // Keeps pointers into the caller's bytes and a reference to the decoder, so both must outlive
    // it. split() uses up the position and serves for one call.
    EntrySplitter(const char *begin, const char *stop, TextDecoder &decoder) : at(begin), end(stop), text(decoder) {}

    QStringList split()
    {
        // No more entries than commas and one: the list is sized once.
        int commas = 0;
        for (const char *c = at; (c = static_cast<const char *>(std::memchr(c, ',', size_t(end - c)))); ++c)
            ++commas;
        entries.reserve(commas + 1);
        while (at < end)
            step();
        // The last entry has no comma after it, so it is finished here. Empty input therefore
        // gives one empty entry, and "a," gives "a" and an empty one.
        flush();
        finishEntry();
        return entries;
    }

private:
    void step()
    {
        const char c = *at;
        if (c == '\\') {
            flush();
            escape();
            return;
        }
        if (c == '"') {
            flush();
            ++at;
            quoted = !quoted;
            if (quoted)
                sawQuote = true;
            else
                skipping = true;
            return;
        }
        if (c == ',') {
            // A comma ends a run of bytes even in quotes, where it starts the
            // next one.
            flush();
            if (quoted) {
                // The comma becomes the first byte of a new run, so it reaches the text with what
                // follows it.
                run = at++;
                return;
            }
            ++at;
            finishEntry();
            return;
        }
        // Drops blanks at the start of an entry and after a closing quote, up to the next other
        // byte: `"a" b` reads as "ab".
        if (!quoted && skipping && isBlank(c)) {
            flush();
            ++at;
            return;
        }
        if (!run)
            run = at;
        if (!isBlank(c))
            skipping = false;
        // The rest of a run of plain bytes, at once.
        ++at;
        while (at < end && !special[uchar(*at)])
            ++at;
    }

    void escape()
    {
        ++at;
        // A lone backslash at the end of the value adds nothing.
        if (at == end)
            return;
        const char c = *at++;
        // Blanks before an escape are the value's, and so are those after it,
        // whatever it stands for, an escaped line break too.
        skipping = false;
        kept = current.size();
        if (c == '\n' || c == '\r') {
            // A carriage return and line feed pair, in either order, counts as one line break; of
            // two equal ones only the first is taken.
            if (at < end && (*at == '\n' || *at == '\r') && *at != c)
                ++at;
            return;
        }
        if (const char16_t simple = simpleEscape(c)) {
            append(simple);
        } else if (c == 'x') {
            char16_t unit = 0;
            bool any = false;
            for (int digit; at < end && (digit = hexDigit(*at)) >= 0; ++at) {
                // Takes as many digits as follow and keeps the low 16 bits: "\x41" gives "A",
                // "\x12345" gives 0x2345. Without a digit nothing is added.
                unit = char16_t((unit << 4) | digit);
                any = true;
            }
            if (any)
                append(unit);
        } else if (c >= '0' && c <= '7') {
            char16_t unit = char16_t(c - '0');
            // Octal digits are not limited to three either: "\101" goes 1, 8, 65, which is "A".
            for (; at < end && *at >= '0' && *at <= '7'; ++at)
                unit = char16_t((unit << 3) | (*at - '0'));
            append(unit);
        }
        // Any other escaped character is dropped with its backslash.
    }

    void append(char16_t unit)
    {
        current.append(QChar(unit));
        kept = current.size();
    }

    // Has to run before `at` moves past a byte that is not part of the run, because the run
    // reaches up to `at`.
    void flush()
    {
        if (run) {
            text.append(current, run, at);
            run = nullptr;
        }
    }

    void finishEntry()
    {
        // Unquoted text loses the blanks it ends with; escaped ones stay.
        if (!sawQuote) {
            // Trimming stops at `kept`, so in "a\t  " the escaped tab survives and the two blanks
            // after it go. One quote anywhere in the entry turns trimming off for all of it.
            int size = current.size();
            while (size > kept && (current.at(size - 1) == QLatin1Char(' ') || current.at(size - 1) == QLatin1Char('\t')))
                --size;
            current.truncate(size);
        }
        entries.append(std::move(current));
        current = QString();
        kept = 0;
        quoted = false;
        sawQuote = false;
        skipping = true;
    }

    const char *at;
    const char *const end;
    TextDecoder &text;
    // Start of the plain bytes not yet decoded, null when there are none.
    const char *run = nullptr;
    QStringList entries;
    QString current;
    // Length of `current` up to the last escape; blanks before this point are never trimmed.
    int kept = 0;
    bool quoted = false;
    bool sawQuote = false;
    bool skipping = true;
};

// The text between "@Name(" and a final ")", or null when the entry is not
// of that form.
QStringView argumentsOf(const QString &entry, QLatin1String name)
{
    if (entry.size() < name.size() + 2 || !entry.endsWith(QLatin1Char(')')) || !entry.startsWith(name)
        || entry.at(name.size()) != QLatin1Char('('))
        return QStringView();
    // For "@String()" this is an empty view but not a null one, so callers can tell empty
    // arguments from another form.
    return QStringView(entry).mid(name.size() + 1, entry.size() - name.size() - 2);
}

// The numbers of @Rect, @Size and @Point. QSettings splits the arguments at
// spaces and closing parentheses; a number after a parenthesis keeps the
// digits before it: "1)2" reads as 1 and 12, "1 2" as 1 and 2.
bool numbers(QStringView arguments, int count, int *out)
{
    QString field;
    int n = 0;
    for (int i = 0;; ++i) {
        const bool last = i == int(arguments.size());
        const QChar c = last ? QChar() : arguments.at(i);
        if (last || c == QLatin1Char(' ') || c == QLatin1Char(')')) {
            // Refuses a surplus number before it is written, which keeps `out` within `count`. Two
            // spaces in a row enclose an empty field, read as 0, so "1  2" is three numbers and no
            // size.
            if (n == count)
                return false;
            out[n++] = field.toInt();
            if (last)
                break;
            if (c == QLatin1Char(' '))
                field.clear();
            continue;
        }
        field.append(c);
    }
    return n == count;
}

enum class Form { Text, Typed, Serialised };

QVariant interpret(const QString &entry, Form *form)
{
    *form = Form::Text;
    if (!entry.startsWith(QLatin1Char('@')))
        return entry;
    if (entry.startsWith(QLatin1String("@@")))
        return entry.mid(1);
    *form = Form::Typed;
    if (!argumentsOf(entry, QLatin1String("@Variant")).isNull() || !argumentsOf(entry, QLatin1String("@DateTime")).isNull()) {
        *form = Form::Serialised;
        return QVariant();
    }
    QStringView arguments = argumentsOf(entry, QLatin1String("@ByteArray"));
    // Latin-1 gives one byte for each character up to U+00FF, so "\xff" in the file becomes the
    // byte 0xFF.
    if (!arguments.isNull())
        return arguments.toString().toLatin1();
    arguments = argumentsOf(entry, QLatin1String("@String"));
    if (!arguments.isNull())
        return arguments.toString();
    if (entry == QLatin1String("@Invalid()"))
        return QVariant();
    int n[4];
    arguments = argumentsOf(entry, QLatin1String("@Rect"));
    if (!arguments.isNull() && numbers(arguments, 4, n))
        return QRect(n[0], n[1], n[2], n[3]);
    arguments = argumentsOf(entry, QLatin1String("@Size"));
    if (!arguments.isNull() && numbers(arguments, 2, n))
        return QSize(n[0], n[1]);
    arguments = argumentsOf(entry, QLatin1String("@Point"));
    if (!arguments.isNull() && numbers(arguments, 2, n))
        return QPoint(n[0], n[1]);
    // An unknown name or a wrong count of numbers, as in "@Size(1)", leaves the entry as its own
    // text.
    return entry;
}

} // namespace

QVariant ValueDecoder::decode(const char *begin, const char *end, TextDecoder &text, bool *serialised)
{
    *serialised = false;
    QStringList entries = EntrySplitter(begin, end, text).split();
    Form form;
    if (entries.size() == 1) {
        QVariant value = interpret(entries.first(), &form);
        *serialised = form == Form::Serialised;
        return value;
    }
    // Any single leading "@" counts here, even one that interpret() then returns as text; the
    // result is a variant list all the same.
    const bool typed = std::any_of(entries.cbegin(), entries.cend(), [](const QString &entry) {
        return entry.startsWith(QLatin1Char('@')) && !entry.startsWith(QLatin1String("@@"));
    });
    if (!typed) {
        for (QString &entry : entries) {
            // Only "@@" entries can get here, so removing one character leaves the literal "@".
            if (entry.startsWith(QLatin1Char('@')))
                entry.remove(0, 1);
        }
        return entries;
    }
    QVariantList values;
    values.reserve(entries.size());
    for (const QString &entry : qAsConst(entries)) {
        values.append(interpret(entry, &form));
        // One serialised entry gives up the whole list, including the values already read.
        if (form == Form::Serialised) {
            *serialised = true;
            return QVariant();
        }
    }
    return values;
}
