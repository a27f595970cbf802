// The help mapping and the viewer's command and environment rules. The input
// is lines: the URL, the locale name, the application name, the collection
// file, SUDO_USER, the real user id, then NAME=VALUE lines of the
// application's environment.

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
    const QString runuser = QStringLiteral("/usr/sbin/runuser");
    const HelpViewer::Command plain = HelpViewer::command(viewer, safe, field(3), QByteArray(), 1000, runuser);
    const HelpViewer::Command command = HelpViewer::command(viewer, safe, field(3), sudoUser, user, runuser);
    const HelpViewer::Command stranded = HelpViewer::command(viewer, safe, field(3), sudoUser, user, QString());
    require(plain.program == viewer && !plain.asInvokingUser);
    require(plain.arguments.size() == (field(3).isEmpty() ? 3 : 5) && plain.arguments.constLast() == safe);
    if (command.asInvokingUser) {
        require(command.program == runuser);
        const int end = command.arguments.indexOf(QStringLiteral("--"));
        require(end >= 0 && command.arguments.mid(end + 1) == QStringList{viewer} + plain.arguments);
        // Without the system's runuser nothing may run as root in the person's place.
        require(stranded.program.isEmpty());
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
    // The person's environment holds only what the allowlist names, whatever
    // the application's holds.
    HelpViewer::Person person;
    person.name = QString::fromUtf8(sudoUser);
    person.uid = 1000;
    person.home = QStringLiteral("/home/") + person.name;
    person.hasRuntimeDir = field(5) == QLatin1String("0");
    const QProcessEnvironment made = HelpViewer::personEnvironment(environment, person);
    static const QStringList allowed = {
        QStringLiteral("DISPLAY"), QStringLiteral("LANG"), QStringLiteral("LANGUAGE"), QStringLiteral("HOME"),
        QStringLiteral("USER"), QStringLiteral("LOGNAME"), QStringLiteral("PATH"), QStringLiteral("XDG_RUNTIME_DIR"),
        QStringLiteral("XAUTHORITY")};
    const QStringList names = made.keys();
    for (const QString &name : names)
        require(allowed.contains(name) || name.startsWith(QLatin1String("LC_")));
    // Neither the application's X authority nor one of the person's: none.
    require(!made.contains(QStringLiteral("XAUTHORITY")));
    require(person.name.isEmpty() ? !made.contains(QStringLiteral("HOME"))
                                  : made.value(QStringLiteral("HOME")) == person.home);
    return 0;
}
