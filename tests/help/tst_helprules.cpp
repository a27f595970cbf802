// The rules of the help handler and viewer, free of side effects: the page
// address and collection file for a "help" URL, the viewer's command line,
// the environment under sudo, and what may reach the viewer's remote control.

#include "helplocation.h"
#include "helpviewer.h"
#include "testenvironment.h"
#include "texts.h"

#include <QtTest>

class tst_HelpRules : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void location_data();
    void location();
    void command_data();
    void command();
    void sudoEnvironment();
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
    QTest::newRow("document and anchor") << u("help://editor#saving") << u("ru_RU") << u("any")
                                         << u("qthelp://zelhelp.ru/doc/editor/editor.html#saving") << ru;
    QTest::newRow("no host: application name") << u("help:") << u("en_US") << u("notes")
                                                << u("qthelp://zelhelp.en/doc/notes/notes.html") << en;
    QTest::newRow("locale without territory") << u("help://Editor/index.html?page=2") << u("C") << u("any")
                                              << u("qthelp://zelhelp.C/doc/editor/editor.html")
                                              << u("/usr/share/doc/zel/qthelp/C/zelhelp.qhc");
    QTest::newRow("application name keeps its case") << u("help:#intro") << u("en_US") << u("Notes")
                                                     << u("qthelp://zelhelp.en/doc/Notes/Notes.html#intro") << en;
    QTest::newRow("empty fragment") << u("help://editor#") << u("en_US") << u("any")
                                    << u("qthelp://zelhelp.en/doc/editor/editor.html") << en;
    QTest::newRow("user, port, path and query unused") << u("help://me@editor:8080/other.html?x=1") << u("en_US") << u("any")
                                                       << u("qthelp://zelhelp.en/doc/editor/editor.html") << en;
    QTest::newRow("name as path is not a host") << u("help:editor") << u("en_US") << u("notes")
                                                << u("qthelp://zelhelp.en/doc/notes/notes.html") << en;
    QTest::newRow("no host, no application name") << u("help:") << u("en_US") << u("")
                                                  << u("qthelp://zelhelp.en/doc//.html") << en;
    QTest::newRow("only the first underscore") << u("help://editor") << u("sr_RS_Latin") << u("any")
                                               << u("qthelp://zelhelp.sr/doc/editor/editor.html")
                                               << u("/usr/share/doc/zel/qthelp/sr/zelhelp.qhc");
    QTest::newRow("fragment pretty-decoded") << u("help://editor#a%20b") << u("en_US") << u("any")
                                             << u("qthelp://zelhelp.en/doc/editor/editor.html#a b") << en;

    // What reaches the handler is whatever an application opened.
    QTest::newRow("empty URL") << QString() << u("en_US") << u("notes")
                               << u("qthelp://zelhelp.en/doc/notes/notes.html") << en;
    QTest::newRow("another scheme reaching the handler") << u("https://editor/page#saving") << u("en_US") << u("any")
                                                         << u("qthelp://zelhelp.en/doc/editor/editor.html#saving") << en;
    const QString label(63, QLatin1Char('a'));
    QStringList labels;
    for (int i = 0; i < 64; ++i)
        labels.append(label);
    const QString longHost = labels.join(QLatin1Char('.'));
    QTest::newRow("host of 4 KB") << u("help://") + longHost.toUpper() << u("en_US") << u("any")
                                  << u("qthelp://zelhelp.en/doc/") + longHost + u("/") + longHost + u(".html") << en;
    const QString longFragment(1 << 20, QLatin1Char('x'));
    QTest::newRow("fragment of a megabyte") << u("help://editor#") + longFragment << u("en_US") << u("any")
                                            << u("qthelp://zelhelp.en/doc/editor/editor.html#") + longFragment << en;
    QTest::newRow("host label too long for a name") << u("help://") + QString(64, QLatin1Char('b')) << u("en_US") << u("notes")
                                                    << u("qthelp://zelhelp.en/doc/notes/notes.html") << en;
}

void tst_HelpRules::location()
{
    QFETCH(QString, url);
    QFETCH(QString, locale);
    QFETCH(QString, application);
    const HelpLocation result = helpLocation(QUrl(url), locale, application);
    QTEST(result.viewerUrl, "viewerUrl");
    QTEST(result.collectionFile, "collection");
}

void tst_HelpRules::command_data()
{
    QTest::addColumn<QString>("collection");
    QTest::addColumn<QByteArray>("sudoUser");
    QTest::addColumn<uint>("uid");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("asInvokingUser");

    const QString viewer = QStringLiteral("/qt/bin/assistant");
    const QString url = QStringLiteral("qthelp://zelhelp.en/doc/a/a.html");
    const QString qhc = QStringLiteral("/x/zelhelp.qhc");
    const QStringList plain = list({"-enableRemoteControl", "-showUrl"}) << url;
    const QStringList withCollection = list({"-enableRemoteControl", "-collectionFile"}) << qhc << u("-showUrl") << url;

    QTest::newRow("ordinary") << QString() << QByteArray() << 1000u << viewer << plain << false;
    QTest::newRow("ordinary with collection") << qhc << QByteArray() << 1000u << viewer << withCollection << false;
    QTest::newRow("root without sudo") << qhc << QByteArray() << 0u << viewer << withCollection << false;
    QTest::newRow("root, SUDO_USER empty") << qhc << QByteArray("") << 0u << viewer << withCollection << false;
    QTest::newRow("SUDO_USER but not root") << qhc << QByteArray("alice") << 1000u << viewer << withCollection << false;
    QTest::newRow("sudo") << qhc << QByteArray("alice") << 0u << u("runuser")
                          << (list({"-u", "alice", "--"}) << viewer) + withCollection << true;
    QTest::newRow("sudo without collection") << QString() << QByteArray("alice") << 0u << u("runuser")
                                             << (list({"-u", "alice", "--"}) << viewer) + plain << true;
}

void tst_HelpRules::command()
{
    QFETCH(QString, collection);
    QFETCH(QByteArray, sudoUser);
    QFETCH(uint, uid);
    const HelpViewer::Command result = HelpViewer::command(QStringLiteral("/qt/bin/assistant"),
                                                           QStringLiteral("qthelp://zelhelp.en/doc/a/a.html"),
                                                           collection, sudoUser, uid_t(uid));
    QTEST(result.program, "program");
    QTEST(result.arguments, "arguments");
    QTEST(result.asInvokingUser, "asInvokingUser");
}

void tst_HelpRules::sudoEnvironment()
{
    QProcessEnvironment environment;
    const QStringList removed = list({"SUDO_USER", "SUDO_UID", "SUDO_COMMAND", "SUDO_", "DBUS_SESSION_BUS_ADDRESS",
                                      "DBUS_STARTER_BUS_TYPE", "DBUS_"});
    const QStringList kept = list({"HOME", "MY_SUDO_USER", "XDBUS_SESSION", "sudo_user", "Sudo_User", "dbus_session",
                                   "SUDO", "DBUS", "SUDOKU", "DISPLAY"});
    for (const QString &name : removed + kept)
        environment.insert(name, QLatin1String("value of ") + name);

    const QProcessEnvironment result = HelpViewer::withoutSudoVariables(environment);
    QStringList expected = kept;
    expected.sort();
    QStringList names = result.keys();
    names.sort();
    QCOMPARE(names, expected);
    for (const QString &name : kept)
        QCOMPARE(result.value(name), QLatin1String("value of ") + name);
}

void tst_HelpRules::remoteControlSafe_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("safe");

    const QString page = QStringLiteral("qthelp://zelhelp.en/doc/a/a.html");
    QTest::newRow("ordinary") << page + u("#saving") << page + u("#saving");
    QTest::newRow("spaces and non-ASCII stay") << page + QString::fromUtf8("#a b \xc3\xa9") << page + QString::fromUtf8("#a b \xc3\xa9");
    QTest::newRow("percent stays") << page + u("#a%0Ab") << page + u("#a%0Ab");
    QTest::newRow("line feed") << page + u("#x\nsyncContents") << page + u("#x%0AsyncContents");
    QTest::newRow("carriage return") << page + u("#x\rhide contents") << page + u("#x%0Dhide contents");
    QTest::newRow("second command on the line") << page + u("#x;register /tmp/x.qch") << page + u("#x%3Bregister /tmp/x.qch");
    QTest::newRow("tab, escape, delete") << page + u("#\t\x1b\x7f") << page + u("#%09%1B%7F");
    QTest::newRow("nul") << page + QString(QChar(0)) << page + u("%00");
    QTest::newRow("next line (C1)") << page + QString(QChar(0x85)) << page + u("%C2%85");
    QTest::newRow("line and paragraph separators") << page + QString(QChar(0x2028)) + QString(QChar(0x2029))
                                                   << page + u("%E2%80%A8%E2%80%A9");
}

void tst_HelpRules::remoteControlSafe()
{
    QFETCH(QString, url);
    QTEST(HelpViewer::remoteControlSafe(url), "safe");
}

QTEST_GUILESS_MAIN(tst_HelpRules)
#include "tst_helprules.moc"
