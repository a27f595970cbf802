#ifndef SETTINGSREAD_H
#define SETTINGSREAD_H

#include "regularfile.h"

#include <QString>
#include <QVector>

// Everything one load of the settings takes from outside the application: the
// bytes of each settings file, with what was found of the file, and the icon
// theme the environment names. Two reads that compare equal load the same
// record, so a reload that reads what the last load read has nothing to parse.
struct SettingsRead
{
    QVector<RegularFile> toolkitFiles;
    RegularFile themeFile;
    RegularFile paletteFile;
    QString iconThemeFromEnvironment;

    // The files and the environment as they are now.
    static SettingsRead now();

    bool operator==(const SettingsRead &other) const;
    bool operator!=(const SettingsRead &other) const { return !(*this == other); }
};

#endif
