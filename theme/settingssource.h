#ifndef SETTINGSSOURCE_H
#define SETTINGSSOURCE_H

#include "iniscanner.h"
#include "keyindex.h"
#include "regularfile.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <utility>
#include <vector>

// One INI file and the look-up QSettings makes in it. QSettings reads a
// section's keys only when a look-up first reaches it, and which section a
// look-up reaches depends on the other sections: so an answer can depend on
// the keys asked before, and this class keeps that state.
//
// A key without "/" reaches the keys outside any section (and those of
// [General]). Any other key reaches the section that sorts last among the
// sections not read yet whose name followed by "/" sorts at or before the key,
// provided that name followed by "/" begins the key; otherwise it reaches
// none. Sections of the same name are one. Reading a section adds its keys,
// each replacing an earlier one of the same name.
class SettingsSource
{
public:
    explicit SettingsSource(RegularFile file);

    const SettingsFile::FileStatus &status() const { return fileStatus; }
    const QByteArray &contents() const { return data; }
    // Whether its values are UTF-8 (see SettingsDialect::utf8Values).
    void setUtf8(bool on) { utf8 = on; }

    // The entry the key has after the look-up, or -1.
    int lookUp(const QString &key);
    // The entry the look-up would give, changing nothing.
    int peek(const QString &key) const;

    QVariant value(int entry, bool *serialised) const;
    int lineOf(int entry) const;

private:
    QStringView groupName(int group) const;
    int groupNamed(QStringView name) const;
    QString keyName(int entry) const;
    bool plainKey(int entry, const char **begin, const char **end) const;
    void fullKey(int entry, QString *key) const;
    bool hasKey(int entry, QStringView key) const;
    int target(const QString &key) const;
    bool blocked(int group, const QString &key) const;
    int firstDescendant(int group) const;
    void parse(int group);

    QByteArray data;
    SettingsFile::FileStatus fileStatus;
    IniScanner scan;
    bool utf8 = false;

    // Group 0 holds the keys outside sections; the others are named.
    QString names;
    QVector<int> nameStart;
    QVector<int> firstSpan;
    QVector<int> nextSpan;
    QVector<int> spanGroup;
    QVector<bool> parsed;
    KeyIndex groups;
    KeyIndex keys;
    // The descendant that sorts first, per group a look-up asked about: a
    // few groups, so a list.
    mutable std::vector<std::pair<int, int>> firstDescendants;
};

#endif
