#include "iniscanner.h"

#include <cstring>

namespace {

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

struct SpecialBytes
{
    constexpr SpecialBytes() : table()
    {
        for (const char c : {'\\', '"', ';', '=', '\n', '\r'})
            table[uchar(c)] = true;
    }
    constexpr bool operator[](uchar c) const { return table[c]; }
    bool table[256];
};
constexpr SpecialBytes special;

} // namespace

IniScanner::IniScanner(const QByteArray &data)
{
    const char *const bytes = data.constData();
    const quint32 size = quint32(data.size());
    // A byte-order mark in front of the first line does not keep it from
    // being a section header; a key keeps it as part of its name.
    const quint32 mark = data.startsWith("\xef\xbb\xbf") ? 3 : 0;
    quint32 at = 0;
    sectionList.append(Section{0, 0, 0});
    // Most files are a few lines, which a list sized once holds; a larger one
    // grows its list as it goes, with no more room than the keys it has.
    int lines = 0;
    for (const char *c = bytes; lines < 256 && (c = static_cast<const char *>(std::memchr(c, '\n', size_t(bytes + size - c)))); ++c)
        ++lines;
    entryList.reserve(lines + 1);

    while (at < size) {
        const quint32 lineStart = at;
        quint32 first = at == 0 ? mark : at;
        while (first < size && isBlank(bytes[first]))
            ++first;
        const bool header = first < size && bytes[first] == '[';

        quint32 separator = 0;
        bool hasSeparator = false;
        quint32 contentEnd = 0;
        bool inComment = false;
        bool quoted = false;
        quint32 i = at;
        while (i < size) {
            // Most bytes are none of the few that matter here.
            while (i < size && !special[uchar(bytes[i])])
                ++i;
            if (i >= size)
                break;
            const char c = bytes[i];
            if (inComment) {
                if (isLineBreak(c))
                    break;
                ++i;
                continue;
            }
            if (c == '\\') {
                // The escaped character is the value's, line breaks too:
                // CR LF and LF CR count as one.
                ++i;
                if (i < size && isLineBreak(bytes[i])) {
                    if (i + 1 < size && isLineBreak(bytes[i + 1]) && bytes[i + 1] != bytes[i])
                        ++i;
                }
                ++i;
                continue;
            }
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted) {
                if (isLineBreak(c))
                    break;
                if (c == ';') {
                    inComment = true;
                    contentEnd = i;
                } else if (c == '=' && !hasSeparator) {
                    hasSeparator = true;
                    separator = i;
                }
            }
            ++i;
        }
        if (i > size)
            i = size;
        if (!inComment)
            contentEnd = i;
        at = i + 1;

        if (header) {
            quint32 nameEnd = first + 1;
            while (nameEnd < contentEnd && bytes[nameEnd] != ']')
                ++nameEnd;
            sectionList.append(Section{first + 1, nameEnd, quint32(entryList.size())});
        } else if (hasSeparator) {
            entryList.append(Entry{lineStart, separator, contentEnd, quint32(sectionList.size() - 1)});
        }
    }
}

int IniScanner::lineOf(const QByteArray &data, quint32 offset)
{
    int line = 1;
    const char *bytes = data.constData();
    for (quint32 i = 0; i < offset && i < quint32(data.size()); ++i) {
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 >= quint32(data.size()) || bytes[i + 1] != '\n')))
            ++line;
    }
    return line;
}
