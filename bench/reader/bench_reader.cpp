// The settings reader against QSettings on the same files: the keys the
// theme reads from its toolkit settings, from files of two shapes (many keys
// in one section; many sections of one key), 1 KiB up to the reader's limit.
//   zel-bench-reader generate DIR        writes the files
//   zel-bench-reader reader|qsettings FILE
//       reads the keys once and prints the memory the reading added (the
//       peak resident size after it less the resident size before, in bytes);
//       the harness counts the instructions of readKeys() under callgrind.

#include "settingsfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <cstdio>

namespace {

const char *const keys[] = {
    "Palette/active", "Palette/inactive", "Palette/disabled", "font", "fixedFont", "style", "globalStrut/width",
    "globalStrut/height", "doubleClickInterval", "cursorFlashTime", "wheelScrollLines", "GUIEffects",
    "tablet/startDragTime", "tablet/startDragDistance", "tablet/mouseDoubleClickDistance", "fileDialog/useNative",
    "useHighDpiPixmapsFor",
};

const qint64 sizes[] = {1024, 16 * 1024, 256 * 1024, 1024 * 1024, SettingsFile::maximumFileSize};

// A real Trolltech.conf's [Qt] section, then filler of the shape up to the size.
QByteArray contents(const QByteArray &shape, qint64 size)
{
    QByteArray text = "[Qt]\nstyle=Fusion\nfont=\"DejaVu Sans,10,-1,5,50,0,0,0,0,0\"\nGUIEffects=general, fademenu\n"
                      "doubleClickInterval=400\n";
    for (int i = 0; text.size() < size; ++i) {
        const QByteArray number = QByteArray::number(i);
        QByteArray piece = shape == "keys" ? QByteArray("key" + number + "=value " + number + "\n")
                                           : QByteArray("[s" + number + "]\nk=v\n");
        if (shape == "keys" && i == 0)
            piece.prepend("[Filler]\n");
        text += piece;
    }
    text.truncate(int(size - 1));
    return text + '\n';
}

long kibibytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix(field);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toLong();
    }
    return -1;
}

} // namespace

// Kept out of line: callgrind counts this function and what it calls.
Q_DECL_EXPORT __attribute__((noinline)) int readKeys(bool ours, const QString &path)
{
    int found = 0;
    if (ours) {
        SettingsFile settings(path);
        settings.beginGroup(QStringLiteral("Qt"));
        for (const char *key : keys)
            found += settings.value(QLatin1String(key)).isValid();
    } else {
        QSettings settings(path, QSettings::IniFormat);
        settings.beginGroup(QStringLiteral("Qt"));
        for (const char *key : keys)
            found += settings.value(QLatin1String(key)).isValid();
    }
    return found;
}

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("generate")) {
        const QDir dir(arguments.at(2));
        for (const char *shape : {"keys", "sections"}) {
            for (const qint64 size : sizes) {
                QFile file(dir.filePath(QStringLiteral("%1-%2.conf").arg(QLatin1String(shape)).arg(size)));
                if (!file.open(QIODevice::WriteOnly) || file.write(contents(shape, size)) != size)
                    return 1;
            }
        }
        return 0;
    }
    if (arguments.size() != 3 || (arguments.at(1) != QLatin1String("reader") && arguments.at(1) != QLatin1String("qsettings"))) {
        fprintf(stderr, "usage: zel-bench-reader generate DIR | reader FILE | qsettings FILE\n");
        return 2;
    }
    const long before = kibibytes("VmRSS:");
    const int found = readKeys(arguments.at(1) == QLatin1String("reader"), arguments.at(2));
    const long peak = kibibytes("VmHWM:");
    printf("{\"found\": %d, \"added bytes\": %ld}\n", found, (peak - before) * 1024);
    return found == 4 ? 0 : 1;
}
