// The help mapping and the viewer's command and environment rules. The input
// is lines: the URL, the locale name, the application name, the collection
// file, SUDO_USER, the real user id, then NAME=VALUE lines of the environment.

#include "helplocation.h"
#include "helpviewer.h"

#include <QUrl>

#include <cstdint>
#include <cstdlib>

namespace {

bool breaksCommand(QChar c)
{
    const ushort u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029 || c == QLatin1Char(';');
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> lines = QByteArray(reinterpret_cast<const char *>(data), int(size)).split('\n');
    const auto field = [&](int i) { return i < lines.size() ? QString::fromUtf8(lines.at(i)) : QString(); };

    const HelpLocation location = helpLocation(QUrl(field(0)), field(1), field(2));
    const QString safe = HelpViewer::remoteControlSafe(location.viewerUrl);
    for (const QChar c : safe)
        require(!breaksCommand(c));
    require(HelpViewer::remoteControlSafe(safe) == safe);

    // Whatever the address, it stays one argument of the viewer's command.
    const QString viewer = QStringLiteral("/usr/lib/qt5/bin/assistant");
    const uid_t user = field(5) == QLatin1String("0") ? 0 : 1000;
    const QByteArray sudoUser = lines.size() > 4 ? lines.at(4) : QByteArray();
    const HelpViewer::Command plain = HelpViewer::command(viewer, safe, field(3), QByteArray(), 1000);
    const HelpViewer::Command command = HelpViewer::command(viewer, safe, field(3), sudoUser, user);
    require(plain.program == viewer && !plain.asInvokingUser);
    require(plain.arguments.size() == (field(3).isEmpty() ? 3 : 5) && plain.arguments.constLast() == safe);
    if (command.asInvokingUser) {
        const int end = command.arguments.indexOf(QStringLiteral("--"));
        require(end >= 0 && command.arguments.mid(end + 1) == QStringList{viewer} + plain.arguments);
    } else {
        require(command.program == plain.program && command.arguments == plain.arguments);
    }

    QProcessEnvironment environment;
    for (int i = 6; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines.at(i));
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            environment.insert(line.left(equals), line.mid(equals + 1));
    }
    const QProcessEnvironment cleaned = HelpViewer::withoutSudoVariables(environment);
    const QStringList names = environment.keys();
    for (const QString &name : names) {
        const bool sudoOrBus = name.startsWith(QLatin1String("SUDO_")) || name.startsWith(QLatin1String("DBUS_"));
        require(cleaned.contains(name) != sudoOrBus);
    }
    return 0;
}
