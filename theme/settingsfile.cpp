/*
 * Answers settings look-ups from a list of files, where an earlier file takes precedence over a
 * later one. The constructors end in the one that takes contents already read, which builds a
 * source for each file and then gives all of them the same text encoding. A look-up joins the open
 * groups and the key into one full name and asks the sources in turn. A serialised value counts as
 * absent, so the search goes on to the next file and ends at the default.
 */
#include "settingsfile.h"

#include "ininame.h"
#include "regularfile.h"
#include "settingsdialect.h"
#include "settingssource.h"

#include <QStandardPaths>

#include <algorithm>
#include <cstring>

namespace {

// Most files hold no "@" at all, which one memchr over the file tells.
bool holdsSerialisedValue(const QByteArray &data)
{
    const char *at = data.constData();
    const char *const end = at + data.size();
    while ((at = static_cast<const char *>(std::memchr(at, '@', size_t(end - at))))) {
        ++at;
        // The bytes left are counted before each comparison, so an "@" near the end is not
        // compared past the data. At the very end memchr() gets length 0 and finds nothing.
        const size_t left = size_t(end - at);
        if ((left >= 8 && std::memcmp(at, "Variant(", 8) == 0) || (left >= 9 && std::memcmp(at, "DateTime(", 9) == 0))
            return true;
    }
    return false;
}

} // namespace

SettingsFile::SettingsFile(const QString &path) : SettingsFile(QStringList{path})
{
}

SettingsFile::SettingsFile(const QStringList &paths) : SettingsFile(RegularFile::readAll(paths, maximumFileSize))
{
}

SettingsFile::SettingsFile(const QVector<RegularFile> &files)
{
    sources.reserve(size_t(files.size()));
    for (const RegularFile &file : files)
        sources.push_back(std::make_unique<SettingsSource>(file));
    QVector<QByteArray> contents;
    for (const auto &source : sources)
        contents.append(source->contents());
    // The encoding is settled over all contents together, so every source must exist before the
    // first one is told.
    const bool utf8 = SettingsDialect::utf8Values(contents);
    for (const auto &source : sources)
        source->setUtf8(utf8);
}

SettingsFile::~SettingsFile() = default;

QStringList SettingsFile::userScopePaths(const QString &organization)
{
    QStringList paths;
    const QStringList directories = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    for (const QString &directory : directories)
        paths.append(directory + QLatin1Char('/') + organization + QLatin1String(".conf"));
    return paths;
}

void SettingsFile::beginGroup(const QString &prefix)
{
    const QString group = IniName::normalized(prefix);
    // An empty group is recorded too, though it adds nothing to groupPrefix, so that each
    // endGroup() undoes exactly one beginGroup().
    groups.append(group);
    if (!group.isEmpty())
        groupPrefix += group + QLatin1Char('/');
}

void SettingsFile::endGroup()
{
    if (groups.isEmpty())
        return;
    const QString group = groups.takeLast();
    // The extra 1 is the slash: after "Qt" and "tablet" the prefix "Qt/tablet/" loses 7 characters
    // and is "Qt/" again.
    if (!group.isEmpty())
        groupPrefix.chop(group.size() + 1);
}

const QString &SettingsFile::fullKey(const QString &key) const
{
    // One text for every look-up, which keeps its room: it is copied into,
    // never shared.
    const QString name = IniName::normalized(key);
    // The returned reference holds this key only until the next call overwrites it. Const look-ups
    // share this text, so one object must not serve two threads at once.
    lookedUp.resize(0);
    lookedUp.append(groupPrefix.constData(), groupPrefix.size());
    lookedUp.append(name.constData(), name.size());
    return lookedUp;
}

QVariant SettingsFile::value(const QString &key, const QVariant &defaultValue) const
{
    // QSettings answers nothing at all for an empty key.
    if (key.isEmpty())
        return QVariant();
    const QString &full = fullKey(key);
    for (const auto &source : sources) {
        const int entry = source->lookUp(full);
        if (entry < 0)
            continue;
        bool serialised = false;
        QVariant found = source->value(entry, &serialised);
        if (!serialised)
            return found;
    }
    return defaultValue;
}

QVector<SettingsFile::FileStatus> SettingsFile::fileStatuses() const
{
    QVector<FileStatus> statuses;
    statuses.reserve(int(sources.size()));
    for (const auto &source : sources)
        statuses.append(source->status());
    return statuses;
}

bool SettingsFile::mentionsSerialisedValues() const
{
    return std::any_of(sources.cbegin(), sources.cend(),
                       [](const auto &source) { return holdsSerialisedValue(source->contents()); });
}

SettingsFile::KeyOrigin SettingsFile::origin(const QString &key) const
{
    KeyOrigin origin;
    if (key.isEmpty())
        return origin;
    const QString &full = fullKey(key);
    // The same walk as in value(), so that the file named is the one whose value is used; path is
    // left unset where the default applies.
    for (const auto &source : sources) {
        const int entry = source->peek(full);
        if (entry < 0)
            continue;
        bool serialised = false;
        source->value(entry, &serialised);
        if (serialised) {
            origin.passedOver.append(source->status().path);
            continue;
        }
        origin.path = source->status().path;
        origin.line = source->lineOf(entry);
        break;
    }
    return origin;
}
