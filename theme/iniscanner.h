#ifndef INISCANNER_H
#define INISCANNER_H

#include <QByteArray>
#include <QVector>

// One pass over the bytes of an INI file. It records where each section
// header's name and each key and value lie and decodes nothing: names and
// values are decoded only when a look-up needs them.
//
// A logical line ends at a line break outside double quotes that no
// backslash escapes; a semicolon outside quotes starts a comment that runs to
// the next line break. A line whose first character after blanks is "[" is a
// section header; any other line is a key when an equals sign outside quotes
// comes before its comment.
class IniScanner
{
public:
    struct Entry
    {
        quint32 begin;     // the key, blanks included
        quint32 separator; // the equals sign; the value follows it
        quint32 end;       // where the value ends (comment or line break)
        quint32 section;
    };
    // The first section holds the keys before any header and has no name;
    // a section's keys end where the next section's begin.
    struct Section
    {
        quint32 nameBegin;
        quint32 nameEnd;
        quint32 firstEntry;
    };

    explicit IniScanner(const QByteArray &data);

    const QVector<Entry> &entries() const { return entryList; }
    const QVector<Section> &sections() const { return sectionList; }
    // Where the section's keys end.
    quint32 endEntry(int section) const
    {
        return section + 1 < sectionList.size() ? sectionList.at(section + 1).firstEntry : quint32(entryList.size());
    }

    // The 1-based line of a byte offset; counts line breaks up to it.
    static int lineOf(const QByteArray &data, quint32 offset);

private:
    QVector<Entry> entryList;
    QVector<Section> sectionList;
};

Q_DECLARE_TYPEINFO(IniScanner::Entry, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(IniScanner::Section, Q_PRIMITIVE_TYPE);

#endif
