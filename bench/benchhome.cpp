/*
 * Fills a throwaway home with three settings files and a changed twin of each, then grows or
 * exchanges them on request. prepare() isolates the environment, registers the clean-up for
 * process exit and installs the files, whose encoded paths stay in two arrays shared with the
 * later calls. Both growToolkitSettings() and swapFiles() work from those arrays, so prepare() has
 * to come first.
 */
#include "benchhome.h"

#include "testenvironment.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>

namespace {

// The row order must match the paths array in installFiles(), with the toolkit settings at index
// toolkitSettings.
const struct {
    const char *fixture;
    const char *changedFixture;
} fixtureFiles[] = {
    {"Trolltech.conf", "Trolltech.changed.conf"},
    {"current.themerc", "current.changed.themerc"},
    {"paletterc", "paletterc.changed"},
};
constexpr int fileCount = int(sizeof(fixtureFiles) / sizeof(fixtureFiles[0]));
// The toolkit settings file, first in the table.
constexpr int toolkitSettings = 0;

// Encoded once, so that a swap inside a measured block costs only the renames.
QByteArray installedPaths[fileCount];
QByteArray twinPaths[fileCount];
bool ready = false;

// The isolated home is never deleted by the test support; a benchmark run
// leaves nothing behind.
void removeHome()
{
    const QString home = TestEnvironment::home();
    if (!home.isEmpty())
        QDir(home).removeRecursively();
}

QByteArray fixture(const char *name)
{
    QFile file(QLatin1String(ZEL_BENCH_FIXTURES "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool installFiles()
{
    const QString paths[fileCount] = {TestEnvironment::toolkitSettingsPath(), TestEnvironment::themeFilePath(),
                                      TestEnvironment::paletteFilePath()};
    for (int i = 0; i < fileCount; ++i) {
        const QByteArray current = fixture(fixtureFiles[i].fixture);
        const QByteArray changed = fixture(fixtureFiles[i].changedFixture);
        // QSettings notices a change by size or time stamp; the twins differ in size.
        if (current.isEmpty() || current.size() == changed.size())
            return false;
        const QString twin = paths[i] + QLatin1String(".next");
        if (!TestEnvironment::writeFile(paths[i], current) || !TestEnvironment::writeFile(twin, changed))
            return false;
        installedPaths[i] = QFile::encodeName(TestEnvironment::home() + QLatin1Char('/') + paths[i]);
        twinPaths[i] = QFile::encodeName(TestEnvironment::home() + QLatin1Char('/') + twin);
    }
    return true;
}

} // namespace

void BenchHome::prepare()
{
    TestEnvironment::isolate();
    std::atexit(removeHome);
    ready = installFiles();
}

void BenchHome::prepareForDirectTheme()
{
    prepare();
    // Qt reads this variable while the application object is constructed, so it has to be set
    // before that.
    qputenv("QT_QPA_PLATFORMTHEME", "generic");
}

bool BenchHome::isReady()
{
    return ready;
}

bool BenchHome::growToolkitSettings(qint64 size, Filler filler)
{
    QFile file(QFile::decodeName(installedPaths[toolkitSettings]));
    if (!ready || !file.open(QIODevice::ReadWrite))
        return false;
    QByteArray text = file.readAll();
    if (filler == Filler::Keys)
        text += "\n[Filler]\n";
    for (int i = 0;; ++i) {
        const QByteArray number = QByteArray::number(i);
        const QByteArray piece = filler == Filler::Keys ? QByteArray("key" + number + "=value " + number + "\n")
                                                        : QByteArray("[s" + number + "]\nk=v\n");
        // Only whole pieces go in: with 5 bytes left, even the 13 bytes of "key0=value 0" and its
        // newline do not fit, so the loop ends and five newlines fill the gap.
        if (text.size() + piece.size() > size)
            break;
        text += piece;
    }
    // Blank lines to the exact size: every line stays whole.
    text += QByteArray(int(qMax<qint64>(0, size - text.size())), '\n');
    // readAll() left the position at the end, so the write goes back to 0 and puts the old text
    // and the filler down together.
    return file.seek(0) && file.write(text) == text.size() && file.resize(text.size());
}

bool BenchHome::swapFiles()
{
    for (int i = 0; i < fileCount; ++i) {
        // An exchange needs both names to exist and keeps both, so a second call brings the first
        // contents back.
        if (renameat2(AT_FDCWD, installedPaths[i].constData(), AT_FDCWD, twinPaths[i].constData(), RENAME_EXCHANGE) != 0)
            return false;
    }
    return true;
}
