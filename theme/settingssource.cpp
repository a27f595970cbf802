/*
 * Answers key look-ups in the bytes of one INI file, leaving keys and values as bytes until their
 * text is needed. The constructor sorts the scanned sections (spans) into groups by name and
 * chains the spans of each group. A look-up goes from target(), which picks at most one group not
 * read yet, through parse(), which enters that group's keys in a hash index, to a search of that
 * index. The parsed flags carry over to the next look-up, so the order of calls matters.
 */
#include "settingssource.h"

#include "ininame.h"
#include "settingsdialect.h"

#include <algorithm>

namespace {

// Names are hashed code unit by code unit, so that a plain key's hash comes
// from its bytes without building its text (KeyIndex mixes the bits).
constexpr uint hashSeed = 2166136261U;

uint hashUnit(uint hash, char16_t unit)
{
    return (hash ^ unit) * 16777619U;
}

uint hashOf(QStringView text, uint hash = hashSeed)
{
    for (const QChar c : text)
        hash = hashUnit(hash, c.unicode());
    return hash;
}

// The code unit of a byte of a plain key: a backslash is the group separator.
char16_t plainUnit(char c)
{
    return c == '\\' ? u'/' : char16_t(uchar(c));
}

// How name + "/" compares with text, code unit by code unit, as QString does.
int compareSlashed(QStringView name, QStringView text)
{
    const int common = int(qMin(name.size(), text.size()));
    for (int i = 0; i < common; ++i) {
        if (name.at(i) != text.at(i))
            return name.at(i).unicode() < text.at(i).unicode() ? -1 : 1;
    }
    // The text ends where the name does or before, so the name with its slash is the longer one
    // and sorts after it.
    if (name.size() >= text.size())
        return 1;
    const char16_t next = text.at(name.size()).unicode();
    if (next != u'/')
        return u'/' < next ? -1 : 1;
    // Equal up to and including the slash: "a/" sorts before "a/b" (-1) and equals "a/" (0).
    return name.size() + 1 < text.size() ? -1 : 0;
}

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Whether the trimmed bytes are the word, in any case.
bool isNamed(const char *begin, const char *end, const char *word)
{
    while (begin < end && isAsciiSpace(*begin))
        ++begin;
    while (end > begin && isAsciiSpace(end[-1]))
        --end;
    const size_t length = qstrlen(word);
    return size_t(end - begin) == length && qstrnicmp(begin, word, uint(length)) == 0;
}

// How a + "/" compares with b + "/".
int compareBothSlashed(QStringView a, QStringView b)
{
    if (a.size() > b.size())
        return -compareBothSlashed(b, a);
    for (int i = 0; i < int(a.size()); ++i) {
        if (a.at(i) != b.at(i))
            return a.at(i).unicode() < b.at(i).unicode() ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    // The slash after a meets the next unit of b: "x/" sorts before "x/y/", but after "x-y/",
    // since "-" is below "/".
    const char16_t next = b.at(a.size()).unicode();
    return next == u'/' || u'/' < next ? -1 : 1;
}

} // namespace

// Members are initialised in the order of their declaration, so data already holds the bytes when
// scan is built from it. Moving scan ahead of data in the class would break this.
SettingsSource::SettingsSource(RegularFile file)
    : data(std::move(file.data)), fileStatus(std::move(file.status)), scan(data)
{
    const QVector<IniScanner::Section> &sections = scan.sections();
    // A file of many tiny sections must cost a few bytes a section: the
    // lists of groups are sized once, for as many groups as sections.
    nameStart.reserve(sections.size() + 1);
    firstSpan.reserve(sections.size());
    parsed.reserve(sections.size());
    // The name of group g lies between nameStart[g] and nameStart[g + 1], so there is one start
    // more than there are groups. The two zeros give group 0 an empty name.
    nameStart.append(0);
    nameStart.append(0);
    firstSpan.append(-1);
    parsed.append(false);
    spanGroup.resize(sections.size());

    // Span 0 needs no step: resize() filled spanGroup with zeros, which puts it in group 0, where
    // the [General] sections stay too.
    for (int span = 1; span < sections.size(); ++span) {
        const IniScanner::Section &section = sections.at(span);
        const char *const nameBegin = data.constData() + section.nameBegin;
        const char *const nameEnd = data.constData() + section.nameEnd;
        int group = 0;
        // [General] holds the keys outside sections; a group of that name is
        // written [%General]. Both are told by the bytes as they stand, a
        // byte-order mark in front included.
        if (!isNamed(nameBegin, nameEnd, "general")) {
            const QString text = SettingsDialect::sectionText(nameBegin, nameEnd);
            const QString name = isNamed(nameBegin, nameEnd, "%general") ? text.mid(1) : IniName::decode(text);
            group = groupNamed(name);
            if (group < 0) {
                group = parsed.size();
                names += name;
                nameStart.append(names.size());
                firstSpan.append(-1);
                parsed.append(false);
                // Group 0 is not entered here, so groupNamed() cannot find it, even for an empty
                // name. The comparison may answer false because the name was just found to be new.
                groups.insert(hashOf(name), group, [](int) { return false; });
            }
        }
        spanGroup[span] = group;
    }
    // Each group's sections linked in the order of the file, from the last.
    nextSpan.resize(sections.size());
    // Going backwards keeps each chain ascending: if spans 1 and 3 share a group, 3 is linked
    // first, then 1 goes in front with 3 as its next. parse() and peek() need this order, as a
    // later key replaces an earlier one.
    for (int span = sections.size() - 1; span >= 0; --span) {
        const int group = spanGroup.at(span);
        nextSpan[span] = firstSpan.at(group);
        firstSpan[group] = span;
    }
}

QStringView SettingsSource::groupName(int group) const
{
    return QStringView(names).mid(nameStart.at(group), nameStart.at(group + 1) - nameStart.at(group));
}

int SettingsSource::groupNamed(QStringView name) const
{
    return groups.find(hashOf(name), [&](int group) { return groupName(group) == name; });
}

QString SettingsSource::keyName(int entry) const
{
    const IniScanner::Entry &e = scan.entries().at(entry);
    return IniName::decode(SettingsDialect::keyText(data.constData() + e.begin, data.constData() + e.separator));
}

// The key's bytes without surrounding blanks when they are plain ASCII
// that no rule of either Qt changes but a backslash's.
bool SettingsSource::plainKey(int entry, const char **begin, const char **end) const
{
    const IniScanner::Entry &e = scan.entries().at(entry);
    const char *first = data.constData() + e.begin;
    const char *last = data.constData() + e.separator;
    while (first < last && (*first == ' ' || *first == '\t'))
        ++first;
    while (last > first && (last[-1] == ' ' || last[-1] == '\t'))
        --last;
    for (const char *c = first; c < last; ++c) {
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it
        // is unsigned, they fail the second. Either way only ASCII passes.
        if (*c <= ' ' || *c >= 0x7f || *c == '%')
            return false;
    }
    *begin = first;
    *end = last;
    // An empty key does not count as plain, so the callers take the path through keyName() for it.
    return first < last;
}

void SettingsSource::fullKey(int entry, QString *key) const
{
    const int group = spanGroup.at(int(scan.entries().at(entry).section));
    key->resize(0);
    if (group != 0) {
        key->append(groupName(group));
        key->append(QLatin1Char('/'));
    }
    const char *begin;
    const char *end;
    if (!plainKey(entry, &begin, &end)) {
        key->append(keyName(entry));
        return;
    }
    const int start = int(key->size());
    key->append(QLatin1String(begin, int(end - begin)));
    // A plain key has one code unit per byte, so the appended text has its final length and is
    // corrected in place: a\b in group G becomes "G/a/b".
    QChar *const units = key->data() + start;
    for (int i = 0; i < int(end - begin); ++i)
        units[i] = QChar(plainUnit(begin[i]));
}

// Compares the group's name and then the key's own, which builds no string for a plain key.
// Entries of different groups can match the same key: a\b in group G and b in group G/a are both
// "G/a/b".
bool SettingsSource::hasKey(int entry, QStringView key) const
{
    const int group = spanGroup.at(int(scan.entries().at(entry).section));
    if (group != 0) {
        const QStringView name = groupName(group);
        if (key.size() <= name.size() || key.at(name.size()) != QLatin1Char('/') || !key.startsWith(name))
            return false;
        key = key.mid(name.size() + 1);
    }
    const char *begin;
    const char *end;
    if (!plainKey(entry, &begin, &end))
        return keyName(entry) == key;
    if (key.size() != end - begin)
        return false;
    for (const QChar c : key) {
        if (c.unicode() != plainUnit(*begin++))
            return false;
    }
    return true;
}

// Finds, among the groups not parsed yet whose names begin with this group's name and a slash, the
// one that sorts first, or -1.
int SettingsSource::firstDescendant(int group) const
{
    const QStringView name = groupName(group);
    int first = -1;
    for (int other = 1; other < parsed.size(); ++other) {
        if (other == group || parsed.at(other))
            continue;
        const QStringView candidate = groupName(other);
        if (candidate.size() <= name.size() || candidate.at(name.size()) != QLatin1Char('/') || !candidate.startsWith(name))
            continue;
        if (first < 0) {
            first = other;
            continue;
        }
        if (compareBothSlashed(candidate, groupName(first)) < 0)
            first = other;
    }
    return first;
}

// Any name that sorts between "a/" and a key beginning with "a/" must itself begin with "a/", so
// only descendants can come between a group and the key. With groups a and a/b unread, "a/c" is
// blocked because "a/b/" sorts before it, while "a/a" is not. If the first descendant sorts after
// the key, so do the others.
bool SettingsSource::blocked(int group, const QString &key) const
{
    // Groups are not added after construction and a parsed one stays parsed, so a remembered
    // descendant goes stale only when it is parsed itself, and a remembered -1 stays right.
    auto cached = std::find_if(firstDescendants.begin(), firstDescendants.end(),
                               [group](const std::pair<int, int> &known) { return known.first == group; });
    if (cached == firstDescendants.end())
        cached = firstDescendants.insert(cached, {group, firstDescendant(group)});
    else if (cached->second >= 0 && parsed.at(cached->second))
        cached->second = firstDescendant(group);
    return cached->second >= 0 && compareSlashed(groupName(cached->second), key) <= 0;
}

int SettingsSource::target(const QString &key) const
{
    const int last = key.lastIndexOf(QLatin1Char('/'));
    if (last < 0)
        return parsed.at(0) ? -1 : 0;
    // Tries the longest prefix first: "a/b/c" asks for a/b, then a. The test for slash > 0 ends
    // the loop, since lastIndexOf() takes a start of -1 as the last character and would begin
    // again.
    for (int slash = last; slash >= 0; slash = slash > 0 ? key.lastIndexOf(QLatin1Char('/'), slash - 1) : -1) {
        const int group = groupNamed(QStringView(key).left(slash));
        // A blocked group ends the search, because whatever blocks a/b also begins with "a/" and
        // would block a as well.
        if (group > 0 && !parsed.at(group))
            return blocked(group, key) ? -1 : group;
    }
    return -1;
}

void SettingsSource::parse(int group)
{
    parsed[group] = true;
    // The hash of the group's name and slash is worked out once and continued for each plain key.
    // The result must equal hashOf() of the full key, which is what lookUp() searches for.
    uint prefix = hashSeed;
    if (group != 0)
        prefix = hashUnit(hashOf(groupName(group)), u'/');
    QString key;
    const QVector<IniScanner::Section> &sections = scan.sections();
    for (int span = firstSpan.at(group); span >= 0; span = nextSpan.at(span)) {
        const quint32 end = scan.endEntry(span);
        for (quint32 entry = sections.at(span).firstEntry; entry < end; ++entry) {
            // A key's text is built only when another has its hash.
            bool built = false;
            const char *begin;
            const char *stop;
            uint hash = prefix;
            if (plainKey(int(entry), &begin, &stop)) {
                for (; begin < stop; ++begin)
                    hash = hashUnit(hash, plainUnit(*begin));
            } else {
                fullKey(int(entry), &key);
                built = true;
                hash = hashOf(key);
            }
            keys.insert(hash, int(entry), [&](int other) {
                if (!built)
                    fullKey(int(entry), &key);
                built = true;
                return hasKey(other, key);
            });
        }
    }
}

// The group is parsed even if the key is known already, since its keys may replace the known one.
// With groups a/b and a, a first look-up of "a/b/c" reads a/b and a second reads a, whose entry
// b\c then takes over.
int SettingsSource::lookUp(const QString &key)
{
    const int group = target(key);
    if (group >= 0)
        parse(group);
    return keys.find(hashOf(key), [&](int entry) { return hasKey(entry, key); });
}

// Searches the group lookUp() would parse, without marking it as parsed. The last match counts, as
// it would be the one left in the index; only without a match do the groups parsed earlier answer.
int SettingsSource::peek(const QString &key) const
{
    const int group = target(key);
    int found = -1;
    if (group >= 0) {
        const QVector<IniScanner::Section> &sections = scan.sections();
        for (int span = firstSpan.at(group); span >= 0; span = nextSpan.at(span)) {
            const quint32 end = scan.endEntry(span);
            for (quint32 entry = sections.at(span).firstEntry; entry < end; ++entry) {
                if (hasKey(int(entry), key))
                    found = int(entry);
            }
        }
    }
    if (found >= 0)
        return found;
    return keys.find(hashOf(key), [&](int entry) { return hasKey(entry, key); });
}

// The bytes are decoded anew at each call with the current utf8 flag, so setUtf8() affects only
// the values taken after it.
QVariant SettingsSource::value(int entry, bool *serialised) const
{
    const IniScanner::Entry &e = scan.entries().at(entry);
    return SettingsDialect::value(data.constData() + e.separator + 1, data.constData() + e.end, utf8, serialised);
}

int SettingsSource::lineOf(int entry) const
{
    const IniScanner::Entry &e = scan.entries().at(entry);
    quint32 first = e.begin;
    while (first < e.separator && (data.at(int(first)) == ' ' || data.at(int(first)) == '\t'))
        ++first;
    return IniScanner::lineOf(data, first);
}
