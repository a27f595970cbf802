#ifndef REPORTCOLLECTOR_H
#define REPORTCOLLECTOR_H

#include <QJsonObject>

class ZelPlatformTheme;

// What the theme that Qt loaded into this program read, from where, what it
// refused or changed, and what Qt was answered, as one JSON object. The theme
// is reached as the application's own: the record through the theme's class
// layout, the answers through QPlatformTheme and Qt's public API; the files
// are looked at again with the same reader and rules.
namespace ReportCollector {

// `theme` is null when Qt did not load the theme.
QJsonObject collect(const ZelPlatformTheme *theme);

} // namespace ReportCollector

#endif
