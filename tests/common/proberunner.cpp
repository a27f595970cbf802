/*
 * Runs the probe executable as a child process and turns the JSON on its standard output into an
 * object. run() takes the variables of environment(), lays the caller's over them, waits for the
 * child and checks in turn that it ended, ended well and printed an object. The outcome lives in
 * two file-level variables that the next run overwrites, so failure() and standardError() have to
 * be read before then.
 */
#include "proberunner.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcess>

#ifndef ZEL_PROBE_PATH
#error "ZEL_PROBE_PATH must name the probe executable"
#endif

namespace {
QString lastFailure;
QByteArray lastStandardError;
}

QString ProbeRunner::probePath()
{
    return QStringLiteral(ZEL_PROBE_PATH);
}

QProcessEnvironment ProbeRunner::environment(const QString &home)
{
    // Starts from this process's variables, so the child inherits what is not replaced below, the
    // display for one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QLatin1String("/.config"));
    env.insert(QStringLiteral("XDG_CONFIG_DIRS"), home + QLatin1String("/xdg"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QLatin1String("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QLatin1String("/.cache"));
    env.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("zel"));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(ZEL_PLUGIN_PATH));
    return env;
}

QJsonObject ProbeRunner::run(const QString &home, const QProcessEnvironment &extra, const QStringList &arguments)
{
    QProcessEnvironment env = environment(home);
    // Applied after environment(), so the caller's value wins for a variable set in both. Extras
    // can add or replace a variable but not unset one.
    const QStringList keys = extra.keys();
    for (const QString &key : keys)
        env.insert(key, extra.value(key));
    QDir().mkpath(home + QLatin1String("/.config"));

    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(probePath(), arguments);
    // Also false when the executable could not be started, so that case ends in the same message
    // as a timeout.
    const bool finished = probe.waitForFinished(60000);
    lastStandardError = probe.readAllStandardError();
    if (!finished) {
        probe.kill();
        probe.waitForFinished();
        lastFailure = QStringLiteral("probe did not finish");
        return QJsonObject();
    }
    // The exit status comes first, because the exit code means nothing after a crash.
    if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0) {
        lastFailure = QStringLiteral("probe failed: ") + QString::fromLocal8Bit(lastStandardError);
        return QJsonObject();
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(probe.readAllStandardOutput(), &error);
    // Rejects valid JSON of another kind too, such as an array; the parser's message then reports
    // no error.
    if (!doc.isObject()) {
        lastFailure = QStringLiteral("probe output unreadable: ") + error.errorString();
        return QJsonObject();
    }
    lastFailure.clear();
    return doc.object();
}

QString ProbeRunner::failure()
{
    return lastFailure;
}

QByteArray ProbeRunner::standardError()
{
    return lastStandardError;
}
