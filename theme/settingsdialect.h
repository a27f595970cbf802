#ifndef SETTINGSDIALECT_H
#define SETTINGSDIALECT_H

#include <QString>
#include <QVariant>
#include <QVector>

// Where QSettings of Qt 5 and of Qt 6 read the same INI bytes differently.
// Each major version has a file of its own (settingsdialect_qt5.cpp,
// settingsdialect_qt6.cpp):
// - Qt 5 reads names as Latin-1, and values too unless one of the files of
//   a look-up starts with a UTF-8 byte-order mark; then each run of a value's
//   bytes is UTF-8 on its own. Qt 6 reads UTF-8 throughout, a value's runs through one decoder.
// - Qt 5 trims keys of spaces and tabs, Qt 6 of all ASCII white space, and
//   Qt 6 drops a byte-order mark that starts a name.
// - Qt 5 takes a "%" escape with a minus sign as a negative number; Qt 6
//   keeps such an escape as it stands.
namespace SettingsDialect {

// Whether the values of these files, read together, are UTF-8.
bool utf8Values(const QVector<QByteArray> &files);

// The text of a key or a section name, trimmed as this Qt trims it.
QString keyText(const char *begin, const char *end);
QString sectionText(const char *begin, const char *end);

// The code unit of the hexadecimal digits of a "%XX" or "%UXXXX" escape;
// blanks around the digits count only when they are ASCII.
bool hexCodeUnit(const QString &digits, char16_t *unit);

// One value; *serialised is set when it holds "@Variant(" or "@DateTime(".
QVariant value(const char *begin, const char *end, bool utf8, bool *serialised);

} // namespace SettingsDialect

#endif
