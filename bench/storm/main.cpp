// A client that sets the settings property 200 times a second for 9 s, and
// what it costs the application: the CPU time of the application process
// over the storm, and its longest stall (a 10 ms timer that fires late).
// Run under whichever theme QT_QPA_PLATFORMTHEME names (zel, generic), on the
// xcb platform; the storm comes from a second process, the desktop's client.
// ZEL_BENCH_STORM_LARGE=keys|sections grows the toolkit settings file to
// just under the reader's size limit with filler of that shape.
// Prints one line: "storm <theme> cpu_ms=<n> worst_stall_ms=<n>
// announcements=<n> reloads=<n> toolkit_bytes=<n>", reloads being the theme's
// ("none" where Qt loaded another theme).

#include "benchhome.h"
#include "loadedtheme.h"
#include "probewindow.h"
#include "settingsfile.h"
#include "testenvironment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include <xcb/xcb.h>

#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int stormMilliseconds = 9000;
constexpr int periodMicroseconds = 5000;

qint64 cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// The desktop's client: a connection of its own, one property change every 5 ms.
int announce()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const QByteArray name = QByteArrayLiteral("_QT_SETTINGS_TIMESTAMP_") + qgetenv("DISPLAY");
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, uint16_t(name.size()), name.constData()), nullptr);
    if (!reply)
        return 1;
    const xcb_atom_t atom = reply->atom;
    std::free(reply);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    uint32_t stamp = 0;
    for (int i = 0; i < stormMilliseconds * 1000 / periodMicroseconds; ++i) {
        ++stamp;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom, XCB_ATOM_CARDINAL, 32, 1, &stamp);
        xcb_flush(connection);
        next.tv_nsec += periodMicroseconds * 1000;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            ++next.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
    }
    std::printf("%u\n", stamp);
    xcb_disconnect(connection);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("ZEL_BENCH_STORM_CLIENT"))
        return announce();
    BenchHome::prepare();
    if (!BenchHome::isReady())
        return 1;
    const QByteArray large = qgetenv("ZEL_BENCH_STORM_LARGE");
    if (!large.isEmpty()) {
        if (large != "keys" && large != "sections")
            return 1;
        const auto filler = large == "keys" ? BenchHome::Filler::Keys : BenchHome::Filler::Sections;
        if (!BenchHome::growToolkitSettings(SettingsFile::maximumFileSize - 1, filler))
            return 1;
    }
    QApplication app(argc, argv);
    ProbeWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    // The theme's deferred set-up (its monitor) runs in the first turns.
    QTest::qWait(200);

    QElapsedTimer clock;
    qint64 worstStall = 0;
    qint64 lastTick = -1;
    QTimer heartbeat;
    heartbeat.setTimerType(Qt::PreciseTimer);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        if (lastTick >= 0)
            worstStall = qMax(worstStall, now - lastTick - 10);
        lastTick = now;
    });

    QProcess client;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ZEL_BENCH_STORM_CLIENT"), QStringLiteral("1"));
    client.setProcessEnvironment(environment);
    QObject::connect(&client, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), &app,
                     [] { QTimer::singleShot(300, QCoreApplication::instance(), &QCoreApplication::quit); });
    ZelPlatformTheme *theme = loadedTheme();
    const int reloadsBefore = theme ? theme->reloadsRun : 0;
    const qint64 cpuBefore = cpuMilliseconds();
    clock.start();
    heartbeat.start(10);
    client.start(QCoreApplication::applicationFilePath(), QStringList());
    app.exec();
    const qint64 cpu = cpuMilliseconds() - cpuBefore;
    const QByteArray reloads = theme ? QByteArray::number(theme->reloadsRun - reloadsBefore) : QByteArray("none");
    const qint64 toolkitBytes =
        QFileInfo(TestEnvironment::home() + QLatin1Char('/') + TestEnvironment::toolkitSettingsPath()).size();
    std::printf("storm %s cpu_ms=%lld worst_stall_ms=%lld announcements=%s reloads=%s toolkit_bytes=%lld\n",
                qgetenv("QT_QPA_PLATFORMTHEME").constData(), cpu, worstStall,
                client.readAllStandardOutput().trimmed().constData(), reloads.constData(), toolkitBytes);
    return client.exitCode();
}
