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
    struct Section
    {
        quint32 header;    // the "[" of the header; 0 for the keys before any header
        quint32 nameBegin;
        quint32 nameEnd;
        quint32 firstEntry;
        quint32 endEntry;
        bool implicit;     // the keys before the first header
    };

    explicit IniScanner(const QByteArray &data);

    const QVector<Entry> &entries() const { return entryList; }
    const QVector<Section> &sections() const { return sectionList; }

    // The 1-based line of a byte offset; counts line breaks up to it.
    static int lineOf(const QByteArray &data, quint32 offset);

private:
    QVector<Entry> entryList;
    QVector<Section> sectionList;
};

#endif
