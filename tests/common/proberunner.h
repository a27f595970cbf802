#ifndef PROBERUNNER_H
#define PROBERUNNER_H

#include <QJsonObject>
#include <QProcessEnvironment>
#include <QStringList>

// Starts the probe application under the theme with the given home directory
// (its XDG directories below it) and extra environment, and returns what it
// printed. An empty object means the probe failed; failure() says why.
class ProbeRunner
{
public:
    static QJsonObject run(const QString &home, const QProcessEnvironment &extra = QProcessEnvironment(),
                           const QStringList &arguments = QStringList());
    static QString failure();
    // What the last probe wrote to its standard error.
    static QByteArray standardError();
    static QString probePath();
    // The environment of a program under the theme in that home: this
    // process's, with the home and XDG directories below it and the theme of
    // the build tree.
    static QProcessEnvironment environment(const QString &home);
};

#endif
