// The rules of the help handler and viewer, free of side effects: the page
// address and collection file for a "help" URL, the viewer's command line,
// the environment under sudo, and what may reach the viewer's remote control.

#include "helplocation.h"
#include "helpviewer.h"
#include "testenvironment.h"
#include "texts.h"

#include <QtTest>

#include <pwd.h>
#include <unistd.h>

// Checks helpLocation() and the static functions of HelpViewer purely by their return values; no
// viewer is started. Qt Test pairs each slot with the slot of the same name ending in _data, runs
// it once per row and hands it that row's columns by name, so QFETCH and QTEST must use the column
// names and types declared there. Facts about the machine, such as the user id or which files
// exist, are passed in as arguments, which lets one process try root, sudo and ordinary cases.
// Only person() has no table: it works on real accounts and a temporary directory.
class tst_HelpRules : public QObject
{
    Q_OBJECT

public:
    // Must stay public, static and so named: the test main macro looks it up and calls it before
    // the application object is constructed.
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void location_data();
    void location();
    void command_data();
    void command();
    void runuserPath_data();
    void runuserPath();
    void personEnvironment_data();
    void personEnvironment();
    void person();
    void remoteControlSafe_data();
    void remoteControlSafe();
};

void tst_HelpRules::location_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("viewerUrl");
    QTest::addColumn<QString>("collection");

    const QString ru = QStringLiteral("/usr/share/doc/zel/qthelp/ru/zelhelp.qhc");
    const QString en = QStringLiteral("/usr/share/doc/zel/qthelp/en/zelhelp.qhc");
    // "ru_RU" is cut to "ru" in both results, and the host "editor" serves as directory and as
    // page name.
    QTest::newRow("document and anchor") << u("help://editor#saving") << u("ru_RU") << u("any")
                                         << u("qthelp://zelhelp.ru/doc/editor/editor.html#saving") << ru;
    QTest::newRow("no host: application name") << u("help:") << u("en_US") << u("notes")
                                                << u("qthelp://zelhelp.en/doc/notes/notes.html") << en;
    // QUrl lowercases hosts, so "Editor" becomes "editor"; a locale with no underscore is used
    // whole.
    QTest::newRow("locale without territory") << u("help://Editor/index.html?page=2") << u("C") << u("any")
                                              << u("qthelp://zelhelp.C/doc/editor/editor.html")
                                              << u("/usr/share/doc/zel/qthelp/C/zelhelp.qhc");
    // The application name never passes through a host, so it isn't lowercased as "Editor" was
    // above.
    QTest::newRow("application name keeps its case") << u("help:#intro") << u("en_US") << u("Notes")
                                                     << u("qthelp://zelhelp.en/doc/Notes/Notes.html#intro") << en;
    // A bare "#" must not leave a trailing "#" in the viewer's address.
    QTest::newRow("empty fragment") << u("help://editor#") << u("en_US") << u("any")
                                    << u("qthelp://zelhelp.en/doc/editor/editor.html") << en;
    QTest::newRow("user, port, path and query unused") << u("help://me@editor:8080/other.html?x=1") << u("en_US") << u("any")
                                                       << u("qthelp://zelhelp.en/doc/editor/editor.html") << en;
    // Without "//" QUrl parses "editor" as a path and leaves the host empty, hence the fallback to
    // "notes".
    QTest::newRow("name as path is not a host") << u("help:editor") << u("en_US") << u("notes")
                                                << u("qthelp://zelhelp.en/doc/notes/notes.html") << en;
    // With both names empty the pattern is still filled in, giving "doc//.html" rather than an
    // empty result.
    QTest::newRow("no host, no application name") << u("help:") << u("en_US") << u("")
                                                  << u("qthelp://zelhelp.en/doc//.html") << en;
    QTest::newRow("only the first underscore") << u("help://editor") << u("sr_RS_Latin") << u("any")
                                               << u("qthelp://zelhelp.sr/doc/editor/editor.html")
                                               << u("/usr/share/doc/zel/qthelp/sr/zelhelp.qhc");
    // The fragment's "%20" comes out as a plain space, so text that was encoded in the URL can
    // reach the viewer's address decoded.
    QTest::newRow("fragment pretty-decoded") << u("help://editor#a%20b") << u("en_US") << u("any")
                                             << u("qthelp://zelhelp.en/doc/editor/editor.html#a b") << en;

    // What reaches the handler is whatever an application opened.
    QTest::newRow("empty URL") << QString() << u("en_US") << u("notes")
                               << u("qthelp://zelhelp.en/doc/notes/notes.html") << en;
    // The scheme plays no part in the result; host and fragment are used as for "help".
    QTest::newRow("another scheme reaching the handler") << u("https://editor/page#saving") << u("en_US") << u("any")
                                                         << u("qthelp://zelhelp.en/doc/editor/editor.html#saving") << en;
    // 63 characters is the longest label a host name may have, so these labels are still accepted.
    const QString label(63, QLatin1Char('a'));
    QStringList labels;
    for (int i = 0; i < 64; ++i)
        labels.append(label);
    // 64 labels of 63 characters and 63 dots make 4095 characters. The row passes them in upper
    // case and expects lower case back, twice.
    const QString longHost = labels.join(QLatin1Char('.'));
    QTest::newRow("host of 4 KB") << u("help://") + longHost.toUpper() << u("en_US") << u("any")
                                  << u("qthelp://zelhelp.en/doc/") + longHost + u("/") + longHost + u(".html") << en;
    // 1 << 20 is 1,048,576 characters, expected back in full.
    const QString longFragment(1 << 20, QLatin1Char('x'));
    QTest::newRow("fragment of a megabyte") << u("help://editor#") + longFragment << u("en_US") << u("any")
                                            << u("qthelp://zelhelp.en/doc/editor/editor.html#") + longFragment << en;
    // One character over the label limit makes QUrl reject the host, so the application name steps
    // in, just as for a URL without one.
    QTest::newRow("host label too long for a name") << u("help://") + QString(64, QLatin1Char('b')) << u("en_US") << u("notes")
                                                    << u("qthelp://zelhelp.en/doc/notes/notes.html") << en;
}

void tst_HelpRules::location()
{
    QFETCH(QString, url);
    QFETCH(QString, locale);
    QFETCH(QString, application);
    // Building the QUrl here makes its parsing part of what is tested: several rows depend on how
    // it splits or rejects the text.
    const HelpLocation result = helpLocation(QUrl(url), locale, application);
    QTEST(result.viewerUrl, "viewerUrl");
    QTEST(result.collectionFile, "collection");
}

// Going through runuser takes both user id 0 and a non-empty sudoUser; the rows vary one condition
// at a time.
void tst_HelpRules::command_data()
{
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QByteArray>("sudoUser");
    QTest::addColumn<uint>("uid");
    QTest::addColumn<QString>("runuser");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    // Doesn't depend on a runuser being found: the row without one expects true beside an empty
    // program, with the argument list still built.
    QTest::addColumn<bool>("asInvokingUser");

    const QString viewer = QStringLiteral("/qt/bin/assistant");
    const QString url = QStringLiteral("qthelp://zelhelp.en/doc/a/a.html");
    const QString qhc = QStringLiteral("/x/zelhelp.qhc");
    // An empty collection leaves out "-collectionFile" altogether rather than passing it an empty
    // value.
    const QStringList plain = list({"-enableRemoteControl", "-showUrl"}) << url;
    const QStringList withCollection = list({"-enableRemoteControl", "-collectionFile"}) << qhc << u("-showUrl") << url;

    const QString runuser = QStringLiteral("/usr/sbin/runuser");
    // The u suffix matters: a row's values must have exactly the column's type, and a plain 1000
    // would be an int.
    QTest::newRow("ordinary") << QString() << QByteArray() << 1000u << runuser << viewer << plain << false;
    QTest::newRow("ordinary with collection") << qhc << QByteArray() << 1000u << runuser << viewer << withCollection << false;
    QTest::newRow("root without sudo") << qhc << QByteArray() << 0u << runuser << viewer << withCollection << false;
    // An empty but non-null value must count the same as the null one in the row above.
    QTest::newRow("root, SUDO_USER empty") << qhc << QByteArray("") << 0u << runuser << viewer << withCollection << false;
    QTest::newRow("SUDO_USER but not root") << qhc << QByteArray("alice") << 1000u << runuser << viewer << withCollection
                                            << false;
    // The viewer moves from program to argument: runuser -u alice -- /qt/bin/assistant and so on.
    // "--" ends runuser's own options, so that the viewer's aren't taken for them. The parentheses
    // are needed because + binds tighter than <<.
    QTest::newRow("sudo") << qhc << QByteArray("alice") << 0u << runuser << runuser
                          << (list({"-u", "alice", "--"}) << viewer) + withCollection << true;
    QTest::newRow("sudo without collection") << QString() << QByteArray("alice") << 0u << u("/sbin/runuser")
                                             << u("/sbin/runuser") << (list({"-u", "alice", "--"}) << viewer) + plain
                                             << true;
    // Never the viewer as root, nor a runuser from PATH.
    QTest::newRow("sudo without a runuser") << qhc << QByteArray("alice") << 0u << QString() << QString()
                                            << (list({"-u", "alice", "--"}) << viewer) + withCollection << true;
    // A missing runuser matters only when one is required; here the viewer is started directly.
    QTest::newRow("no runuser needed") << qhc << QByteArray() << 0u << QString() << viewer << withCollection << false;
}

void tst_HelpRules::command()
{
    QFETCH(QString, collection);
    QFETCH(QByteArray, sudoUser);
    QFETCH(uint, uid);
    QFETCH(QString, runuser);
    // The viewer path and page address repeat the literals in command_data(), whose expected lists
    // contain them; change both together.
    const HelpViewer::Command result = HelpViewer::command(QStringLiteral("/qt/bin/assistant"),
                                                           QStringLiteral("qthelp://zelhelp.en/doc/a/a.html"),
                                                           collection, sudoUser, uid_t(uid), runuser);
    QTEST(result.program, "program");
    QTEST(result.arguments, "arguments");
    QTEST(result.asInvokingUser, "asInvokingUser");
}

// The "existing" column is a pretend file system: the paths for which the callback answers yes.
void tst_HelpRules::runuserPath_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("path");

    // With both present /usr/sbin wins, which fixes the order of preference.
    QTest::newRow("both") << list({"/usr/sbin/runuser", "/sbin/runuser"}) << u("/usr/sbin/runuser");
    QTest::newRow("only /usr/sbin") << list({"/usr/sbin/runuser"}) << u("/usr/sbin/runuser");
    QTest::newRow("only /sbin") << list({"/sbin/runuser"}) << u("/sbin/runuser");
    QTest::newRow("neither") << QStringList() << QString();
    QTest::newRow("only on PATH") << list({"/usr/local/bin/runuser", "/home/alice/bin/runuser", "runuser"}) << QString();
}

void tst_HelpRules::runuserPath()
{
    QFETCH(QStringList, existing);
    QStringList asked;
    // The lookup asks through this callback instead of the disk, so the result doesn't depend on
    // the machine, and each path asked for is recorded.
    const QString result = HelpViewer::runuserPath([&](const QString &path) {
        asked << path;
        return existing.contains(path);
    });
    QTEST(result, "path");
    // A relative path would be resolved against the current directory, so even asking for one
    // fails the test, whatever the result.
    for (const QString &path : asked)
        QVERIFY2(path.startsWith(QLatin1Char('/')), qPrintable(path));
}

void tst_HelpRules::personEnvironment_data()
{
    QTest::addColumn<QStringList>("application");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("hasRuntimeDir");
    QTest::addColumn<bool>("ownsXauthority");
    QTest::addColumn<bool>("hasHomeXauthority");
    QTest::addColumn<QStringList>("expected");

    // What the application under sudo may have: root's own and sudo's.
    const QStringList root = list({"HOME=/root", "USER=root", "LOGNAME=root", "MAIL=/var/mail/root", "SHELL=/bin/bash",
                                   "PATH=/root/bin:/usr/sbin:/usr/bin", "XAUTHORITY=/root/.Xauthority",
                                   "XDG_RUNTIME_DIR=/run/user/0", "QT_PLUGIN_PATH=/root/plugins",
                                   "LD_LIBRARY_PATH=/root/lib", "SUDO_USER=alice", "SUDO_UID=1000",
                                   "SUDO_COMMAND=/usr/bin/editor", "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/0/bus",
                                   "MY_SUDO_VAR=x", "XDBUS_VAR=x", "sudo_lower=x", "SUDOKU=x", "WAYLAND_DISPLAY=wayland-0",
                                   "QT_QPA_PLATFORMTHEME=zel", "TERM=xterm", "LC_FAKE=x", "LCALL=x"});
    // These pass through unchanged. The locale names are matched exactly: LC_FAKE and LCALL in the
    // list above resemble them and must be dropped.
    const QStringList shown = list({"DISPLAY=:0", "LANG=de_DE.UTF-8", "LANGUAGE=de:en", "LC_ALL=de_DE.UTF-8",
                                    "LC_ADDRESS=de_DE.UTF-8", "LC_COLLATE=C", "LC_CTYPE=de_DE.UTF-8",
                                    "LC_IDENTIFICATION=de_DE.UTF-8", "LC_MEASUREMENT=de_DE.UTF-8", "LC_MESSAGES=C",
                                    "LC_MONETARY=de_DE.UTF-8", "LC_NAME=de_DE.UTF-8", "LC_NUMERIC=de_DE.UTF-8",
                                    "LC_PAPER=de_DE.UTF-8", "LC_TELEPHONE=de_DE.UTF-8", "LC_TIME=de_DE.UTF-8"});
    // Taken from the person, not the application: PATH is a fixed list, so /root/bin is gone.
    const QStringList alice = list({"HOME=/home/alice", "USER=alice", "LOGNAME=alice", "PATH=/usr/local/bin:/usr/bin:/bin"});

    // With all three flags false, root's XAUTHORITY and XDG_RUNTIME_DIR are dropped and nothing
    // replaces them.
    QTest::newRow("display and locale, the rest the person's") << root + shown << QByteArray("alice") << false << false
                                                              << false << shown + alice;
    // The directory is derived from the person's user id, 1000, not from root's value /run/user/0.
    QTest::newRow("runtime directory where it exists") << root + shown << QByteArray("alice") << true << false << false
                                                       << shown + alice + list({"XDG_RUNTIME_DIR=/run/user/1000"});
    QTest::newRow("their own ~/.Xauthority") << root + shown << QByteArray("alice") << false << false << true
                                             << shown + alice + list({"XAUTHORITY=/home/alice/.Xauthority"});
    QStringList session = list({"HOME=/root", "DISPLAY=:0", "XAUTHORITY=/run/user/1000/gdm/Xauthority"});
    // Both authority flags are true here, which settles precedence: the file already named wins
    // over ~/.Xauthority.
    QTest::newRow("the X authority sudo kept, when theirs")
        << session << QByteArray("alice") << true << true << true
        << alice + list({"DISPLAY=:0", "XDG_RUNTIME_DIR=/run/user/1000", "XAUTHORITY=/run/user/1000/gdm/Xauthority"});
    QTest::newRow("nothing to keep") << QStringList() << QByteArray("alice") << false << false << false << alice;
    // Set but empty differs from unset, so these must not vanish.
    QTest::newRow("empty values kept as they are") << list({"DISPLAY=", "LANG="}) << QByteArray("alice") << false << false
                                                   << false << list({"DISPLAY=", "LANG="}) + alice;
    // An empty name overrides the flags: though all are true, no home, user, runtime directory or
    // X authority is set, only the fixed PATH.
    QTest::newRow("unknown person") << root + shown << QByteArray() << true << true << true
                                    << shown + list({"PATH=/usr/local/bin:/usr/bin:/bin"});
}

void tst_HelpRules::personEnvironment()
{
    QFETCH(QStringList, application);
    QFETCH(QByteArray, name);
    QFETCH(QStringList, expected);

    QProcessEnvironment environment;
    // Splits at the first "=" only. The second section runs to the end, so
    // "unix:path=/run/user/0/bus" keeps its own "=".
    for (const QString &variable : application)
        environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
    HelpViewer::Person person;
    if (!name.isEmpty()) {
        person.name = QString::fromLatin1(name);
        // Has to match the 1000 in the expected /run/user/1000 entries.
        person.uid = 1000;
        person.home = QLatin1String("/home/") + person.name;
    }
    QFETCH(bool, hasRuntimeDir);
    QFETCH(bool, ownsXauthority);
    QFETCH(bool, hasHomeXauthority);
    person.hasRuntimeDir = hasRuntimeDir;
    person.ownsXauthority = ownsXauthority;
    person.hasHomeXauthority = hasHomeXauthority;

    QStringList result = HelpViewer::personEnvironment(environment, person).toStringList();
    // QProcessEnvironment promises no order, so both lists are sorted before comparing.
    result.sort();
    expected.sort();
    QCOMPARE(result, expected);
}

// Compares with what the system reports for the account running the test, so it holds for root and
// ordinary users alike.
void tst_HelpRules::person()
{
    const passwd *me = getpwuid(geteuid());
    QVERIFY(me);
    // Copied, because getpwuid() returns static storage that a later account lookup may overwrite.
    const QByteArray myName = me->pw_name;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Xauthority"));
    // Creating the file makes it a regular one owned by the current user; its content is never
    // needed.
    QFile cookie(file);
    QVERIFY(cookie.open(QIODevice::WriteOnly));
    cookie.close();
    const QString link = dir.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(file, link));

    const HelpViewer::Person mine = HelpViewer::person(myName, file);
    QCOMPARE(mine.name, QString::fromLocal8Bit(myName));
    QCOMPARE(mine.uid, me->pw_uid);
    QCOMPARE(mine.home, QFile::decodeName(me->pw_dir));
    // Whether this directory exists varies by machine, so the expectation is worked out here
    // instead of being fixed.
    QCOMPARE(mine.hasRuntimeDir, QFileInfo(QStringLiteral("/run/user/%1").arg(me->pw_uid)).isDir());
    QCOMPARE(mine.hasHomeXauthority, QFileInfo::exists(mine.home + QLatin1String("/.Xauthority")));
    QVERIFY(mine.ownsXauthority);
    QVERIFY(!HelpViewer::person(myName, dir.path()).ownsXauthority);            // not a regular file
    QVERIFY(!HelpViewer::person(myName, file + QLatin1String("x")).ownsXauthority); // missing
    QVERIFY(!HelpViewer::person(myName, QString()).ownsXauthority);
    // A link to a regular file counts like the file itself, whereas the directory above is
    // refused.
    QVERIFY(HelpViewer::person(myName, link).ownsXauthority); // what the viewer would open

    // Someone else's file is not theirs, whatever its path says.
    const passwd *other = getpwnam(me->pw_uid == 0 ? "nobody" : "root");
    QVERIFY(other);
    QVERIFY(!HelpViewer::person(other->pw_name, file).ownsXauthority);

    // An unknown account yields an empty name, the very mark by which personEnvironment()
    // recognises an unknown person.
    const HelpViewer::Person unknown = HelpViewer::person("no-such-user-zel", file);
    QVERIFY(unknown.name.isEmpty());
    QVERIFY(unknown.home.isEmpty());
    QVERIFY(!unknown.ownsXauthority);
    QVERIFY(HelpViewer::person(QByteArray(), file).name.isEmpty());
}

// Characters that could end a line or a command become the percent-encoded bytes of their UTF-8
// form; the rest stays as it is.
void tst_HelpRules::remoteControlSafe_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("safe");

    const QString page = QStringLiteral("qthelp://zelhelp.en/doc/a/a.html");
    QTest::newRow("ordinary") << page + u("#saving") << page + u("#saving");
    QTest::newRow("spaces and non-ASCII stay") << page + QString::fromUtf8("#a b \xc3\xa9") << page + QString::fromUtf8("#a b \xc3\xa9");
    // An existing escape isn't encoded again: "%0A" must not turn into "%250A".
    QTest::newRow("percent stays") << page + u("#a%0Ab") << page + u("#a%0Ab");
    // Left raw, the line feed would make "syncContents" a line, and so a command, of its own.
    QTest::newRow("line feed") << page + u("#x\nsyncContents") << page + u("#x%0AsyncContents");
    QTest::newRow("carriage return") << page + u("#x\rhide contents") << page + u("#x%0Dhide contents");
    // Only the ";" changes, to %3B; the space after "register" stays.
    QTest::newRow("second command on the line") << page + u("#x;register /tmp/x.qch") << page + u("#x%3Bregister /tmp/x.qch");
    QTest::newRow("tab, escape, delete") << page + u("#\t\x1b\x7f") << page + u("#%09%1B%7F");
    // Built from a QChar because u() reads a C string, which would end at the nul.
    QTest::newRow("nul") << page + QString(QChar(0)) << page + u("%00");
    // U+0085 is two bytes in UTF-8, C2 85, so one character becomes two escapes.
    QTest::newRow("next line (C1)") << page + QString(QChar(0x85)) << page + u("%C2%85");
    QTest::newRow("line and paragraph separators") << page + QString(QChar(0x2028)) + QString(QChar(0x2029))
                                                   << page + u("%E2%80%A8%E2%80%A9");
}

void tst_HelpRules::remoteControlSafe()
{
    QFETCH(QString, url);
    QTEST(HelpViewer::remoteControlSafe(url), "safe");
}

// Creates a QCoreApplication only, so these tests run without a display.
QTEST_GUILESS_MAIN(tst_HelpRules)
#include "tst_helprules.moc"
