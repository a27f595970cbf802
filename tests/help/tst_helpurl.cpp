// "help" URLs opened through QDesktopServices in an application under the
// theme (zel-help-client), with the recording stand-in as the viewer: the
// handler's page address and collection file, as they reach the viewer's
// command line and remote control, and a viewer that outlives the
// application. As root, a private /usr/share/doc holds collections for "ru"
// and "en" but not for "C", so both sides of the collection rule show.

#include "privatedocs.h"
#include "standinviewer.h"
#include "testenvironment.h"
#include "testqt.h"
#include "texts.h"

#include <QDeadlineTimer>
#include <QLibraryInfo>
#include <QtTest>

#ifndef ZEL_HELP_CLIENT
#error "ZEL_HELP_CLIENT must name the client application"
#endif

namespace {

QString collection(const char *language)
{
    return PrivateDocumentation::collectionRoot() + QLatin1Char('/') + u(language) + u("/zelhelp.qhc");
}

ViewerRecord firstRecord()
{
    const QVector<ViewerRecord> all = StandInViewer::records();
    return all.isEmpty() ? ViewerRecord() : all.first();
}

// The application, steered line by line (see client/main.cpp).
class HelpClient
{
public:
    bool start(const QString &locale, const QStringList &arguments = QStringList(),
               const QByteArray &firstAnswer = "ready")
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), locale);
        process.setProcessEnvironment(environment);
        process.start(StandInViewer::companion(QStringLiteral("zel-help-client")), arguments);
        return process.waitForStarted() && answer() == firstAnswer;
    }

    // Runs one line of a script: "name <text>" or "open <url>".
    bool run(const QString &line)
    {
        const int space = line.indexOf(QLatin1Char(' '));
        const QByteArray command = line.left(space).toUtf8();
        process.write(command + ' ' + line.mid(space + 1).toUtf8().toPercentEncoding() + '\n');
        return command != "open" || answer() == "opened 1";
    }

    // "threads <n> <m> <url>": how many of its opens succeeded, -1 for no answer.
    int openFromThreads(int threads, int requests, const QString &url)
    {
        const QByteArray line = QByteArray::number(threads) + ' ' + QByteArray::number(requests) + ' ' + url.toUtf8();
        process.write("threads " + line.toPercentEncoding() + '\n');
        const QByteArray reply = answer();
        return reply.startsWith("opened ") ? reply.mid(7).toInt() : -1;
    }

    bool quit()
    {
        process.write("quit\n");
        return hasEnded();
    }

    bool hasEnded()
    {
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    // Sends one raw command line and returns the next line of the answer.
    QByteArray send(const QByteArray &line)
    {
        process.write(line + '\n');
        return answer();
    }
    QByteArray nextAnswer() { return answer(); }

    // What the application wrote on its error output.
    QByteArray messages() { return process.readAllStandardError(); }

    ~HelpClient()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }

private:
    QByteArray answer()
    {
        const QDeadlineTimer deadline(30000);
        while (!process.canReadLine()) {
            if (deadline.hasExpired() || !process.waitForReadyRead(int(deadline.remainingTime())))
                return QByteArray();
        }
        return process.readLine().trimmed();
    }

    QProcess process;
};

} // namespace

class tst_HelpUrl : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void openUrl_data();
    void openUrl();
    void viewerOutlivesApplication();
    void applicationsOwnHandlerWins();
    void applicationWithoutEventLoop();
    void openAfterEventLoop_data();
    void openAfterEventLoop();
    void openFromThreads();
};

void tst_HelpUrl::initTestCase()
{
    QCOMPARE(TestQt::libraryPath(QLibraryInfo::BinariesPath), StandInViewer::binariesDir());
    if (!PrivateDocumentation::isActive()) {
        qInfo("no collection files at their fixed path (%s): only their absence is seen",
              qPrintable(PrivateDocumentation::failure()));
        return;
    }
    for (const char *language : {"ru", "en"}) {
        QVERIFY(QDir().mkpath(QFileInfo(collection(language)).path()));
        QFile file(collection(language));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write("collection") > 0);
    }
    QVERIFY(!QFile::exists(collection("C")));
}

void tst_HelpUrl::cleanup()
{
    StandInViewer::stopAll();
}

void tst_HelpUrl::openUrl_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QString>("viewerUrl");
    QTest::addColumn<QString>("collectionFile");
    QTest::addColumn<QStringList>("steeredTo");

    QTest::newRow("document and anchor") << u("ru_RU.UTF-8") << list({"open help://editor#saving"})
                                         << u("qthelp://zelhelp.ru/doc/editor/editor.html#saving") << collection("ru")
                                         << QStringList();
    QTest::newRow("no host: application name") << u("en_US.UTF-8") << list({"name notes", "open help:"})
                                                << u("qthelp://zelhelp.en/doc/notes/notes.html") << collection("en")
                                                << QStringList();
    QTest::newRow("locale C, path and query unused")
        << u("C") << list({"open help://Editor/index.html?page=2"}) << u("qthelp://zelhelp.C/doc/editor/editor.html")
        << collection("C") << QStringList();
    QTest::newRow("application name keeps its case") << u("en_US.UTF-8") << list({"name Notes", "open help:#intro"})
                                                     << u("qthelp://zelhelp.en/doc/Notes/Notes.html#intro")
                                                     << collection("en") << QStringList();
    QTest::newRow("empty fragment") << u("en_US.UTF-8") << list({"open help://editor#"})
                                    << u("qthelp://zelhelp.en/doc/editor/editor.html") << collection("en")
                                    << QStringList();
    QTest::newRow("name as path, user, port")
        << u("en_US.UTF-8") << list({"name notes", "open help:editor", "open help://me@Editor:8080/other.html?x=1"})
        << u("qthelp://zelhelp.en/doc/notes/notes.html") << collection("en")
        << list({"qthelp://zelhelp.en/doc/editor/editor.html"});
    QTest::newRow("application name read afresh")
        << u("en_US.UTF-8") << list({"name first", "open help:", "name second", "open help:#a"})
        << u("qthelp://zelhelp.en/doc/first/first.html") << collection("en")
        << list({"qthelp://zelhelp.en/doc/second/second.html#a"});
    QTest::newRow("encoded line break stays encoded") << u("en_US.UTF-8") << list({"open help://editor#a%0Ab"})
                                                      << u("qthelp://zelhelp.en/doc/editor/editor.html#a%0Ab")
                                                      << collection("en") << QStringList();
    // Neither part of a request may end its remote-control command early.
    QTest::newRow("anchor with a second command")
        << u("en_US.UTF-8") << list({"open help://editor#top;register%20/tmp/x.qch", "open help://editor#top;hide%20contents"})
        << u("qthelp://zelhelp.en/doc/editor/editor.html#top%3Bregister /tmp/x.qch") << collection("en")
        << list({"qthelp://zelhelp.en/doc/editor/editor.html#top%3Bhide contents"});
    QTest::newRow("application name with a line break")
        << u("en_US.UTF-8") << list({"name notes\nsyncContents", "open help:", "open help:"})
        << u("qthelp://zelhelp.en/doc/notes%0AsyncContents/notes%0AsyncContents.html") << collection("en")
        << list({"qthelp://zelhelp.en/doc/notes%0AsyncContents/notes%0AsyncContents.html"});
}

void tst_HelpUrl::openUrl()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, script);
    QFETCH(QString, viewerUrl);
    QFETCH(QString, collectionFile);
    QFETCH(QStringList, steeredTo);

    HelpClient client;
    QVERIFY(client.start(locale));
    for (const QString &line : script)
        QVERIFY2(client.run(line), qPrintable(line));
    const int requests = script.filter(QRegularExpression(QStringLiteral("^open "))).size();
    // Every request's synchronisation arrives after all of its own lines.
    QTRY_COMPARE(firstRecord().syncCount(), requests);

    QCOMPARE(StandInViewer::records().size(), 1);
    const ViewerRecord viewer = firstRecord();
    QStringList arguments{u("-enableRemoteControl")};
    if (QFile::exists(collectionFile))
        arguments << u("-collectionFile") << collectionFile;
    arguments << u("-showUrl") << viewerUrl;
    QCOMPARE(viewer.arguments, arguments);
    QStringList commands;
    for (const QString &url : steeredTo)
        commands << u("setSource ") + url;
    QCOMPARE(viewer.commandsBesideSync(), commands);

    QVERIFY(client.quit());
    QCOMPARE(client.messages(), QByteArray());
}

void tst_HelpUrl::viewerOutlivesApplication()
{
    HelpClient client;
    QVERIFY(client.start(u("en_US.UTF-8")));
    QVERIFY(client.run(u("open help://editor")));
    QTRY_COMPARE(firstRecord().syncCount(), 1);
    const qint64 viewer = firstRecord().pid;

    // Ends without killing the viewer, waiting for it or complaining about it.
    QVERIFY(client.quit());
    QCOMPARE(client.messages(), QByteArray());
    QVERIFY(StandInViewer::isAlive(viewer));
    QTRY_VERIFY(firstRecord().endOfInput);
    QVERIFY(StandInViewer::isAlive(viewer));
    QCOMPARE(firstRecord().texts(), QStringList{u("syncContents")});
}

void tst_HelpUrl::applicationsOwnHandlerWins()
{
    // Registered in main() before the event loop, as without the theme.
    HelpClient client;
    QVERIFY(client.start(u("en_US.UTF-8"), {u("--own-help-handler")}));
    QCOMPARE(client.send("open " + QByteArray("help://editor#saving").toPercentEncoding()),
             QByteArray("own help://editor#saving"));
    QCOMPARE(client.nextAnswer(), QByteArray("opened 1"));
    QVERIFY(client.quit());
    QCOMPARE(client.messages(), QByteArray());
    QCOMPARE(StandInViewer::records().size(), 0);
}

void tst_HelpUrl::applicationWithoutEventLoop()
{
    // The handler is there from the application object on; the viewer starts
    // on the page, though nothing steers it afterwards.
    HelpClient client;
    QVERIFY(client.start(u("en_US.UTF-8"), {u("--open-without-loop"), u("help://editor#saving")}, "opened 1"));
    QVERIFY(client.hasEnded());
    QCOMPARE(client.messages(), QByteArray());
    QTRY_COMPARE(StandInViewer::records().size(), 1);
    QTRY_VERIFY(firstRecord().endOfInput);
    QStringList arguments{u("-enableRemoteControl")};
    if (QFile::exists(collection("en")))
        arguments << u("-collectionFile") << collection("en");
    arguments << u("-showUrl") << u("qthelp://zelhelp.en/doc/editor/editor.html#saving");
    QCOMPARE(firstRecord().arguments, arguments);
}

void tst_HelpUrl::openAfterEventLoop_data()
{
    // Before the loop ends, a viewer is started for #first: not at all, or
    // also waited for until it runs.
    QTest::addColumn<bool>("viewerStarted");
    QTest::addColumn<bool>("viewerRunning");
    // The client's options for its requests after the loop, and their anchors in order.
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QStringList>("anchors");
    const QStringList worker{u("--open-after-loop"), u("help://editor")};
    // The GUI thread's requests come while the viewer the first of them
    // started is still starting, or the running one is being handed to the
    // handler's thread; the application ends right after them.
    const int requests = 20;
    const QStringList here{u("--open-here-after-loop"), u("help://editor"), QString::number(requests)};
    QStringList hereAnchors;
    for (int i = 1; i <= requests; ++i)
        hereAnchors << QStringLiteral("here%1").arg(i);
    QTest::newRow("another thread, no viewer yet") << false << false << worker << list({"worker"});
    QTest::newRow("another thread, a viewer running") << true << true << worker << list({"worker"});
    QTest::newRow("GUI thread, no viewer yet") << false << false << here << hereAnchors;
    QTest::newRow("GUI thread, a viewer starting") << true << false << here << hereAnchors;
    QTest::newRow("GUI thread, a viewer running") << true << true << here << hereAnchors;
}

void tst_HelpUrl::openAfterEventLoop()
{
    // The event loop has ended: requests from any thread still reach the
    // viewer before the application is gone.
    QFETCH(bool, viewerStarted);
    QFETCH(bool, viewerRunning);
    QFETCH(QStringList, options);
    QFETCH(QStringList, anchors);
    HelpClient client;
    QVERIFY(client.start(u("en_US.UTF-8"), options));
    if (viewerStarted)
        QVERIFY(client.run(u("open help://editor#first")));
    if (viewerRunning)
        QTRY_COMPARE(firstRecord().syncCount(), 1);
    // Handed on, and told so.
    QCOMPARE(client.send("quit"), "opened " + QByteArray::number(anchors.size()));
    QVERIFY(client.hasEnded());
    QCOMPARE(client.messages(), QByteArray());
    QTRY_COMPARE(StandInViewer::records().size(), 1);
    QTRY_VERIFY(firstRecord().endOfInput);
    // Every request reached the one viewer, in the order made.
    const QString page = u("qthelp://zelhelp.en/doc/editor/editor.html#");
    const ViewerRecord viewer = firstRecord();
    QStringList shown{viewer.arguments.last()};
    for (const QString &command : viewer.commandsBesideSync())
        shown << command;
    QStringList expected{page + (viewerStarted ? u("first") : anchors.takeFirst())};
    for (const QString &anchor : anchors)
        expected << u("setSource ") + page + anchor;
    QCOMPARE(shown, expected);
}

void tst_HelpUrl::openFromThreads()
{
    // Qt calls the handler in the thread that opens the URL.
    const int threads = 4;
    const int requests = 25;
    HelpClient client;
    QVERIFY(client.start(u("en_US.UTF-8")));
    const int total = threads * requests + requests + 2;
    QCOMPARE(client.openFromThreads(threads, requests, u("help://editor")), total);
    QTRY_COMPARE_WITH_TIMEOUT(firstRecord().syncCount(), total, 60000);

    // One viewer got every request once, each thread's in the order made.
    QCOMPARE(StandInViewer::records().size(), 1);
    const ViewerRecord viewer = firstRecord();
    const QString page = u("qthelp://zelhelp.en/doc/editor/editor.html#");
    QStringList options{u("-enableRemoteControl")};
    if (QFile::exists(collection("en")))
        options << u("-collectionFile") << collection("en");
    options << u("-showUrl");
    QCOMPARE(viewer.arguments.mid(0, viewer.arguments.size() - 1), options);
    QStringList anchors{viewer.arguments.last()};
    for (const QString &command : viewer.commandsBesideSync()) {
        QVERIFY2(command.startsWith(u("setSource ") + page), qPrintable(command));
        anchors << command.mid(10);
    }
    for (QString &anchor : anchors) {
        QVERIFY2(anchor.startsWith(page), qPrintable(anchor));
        anchor.remove(0, page.size());
    }
    QStringList expected;
    for (int j = 0; j < requests; ++j) {
        for (int i = 0; i < threads; ++i)
            expected << QStringLiteral("t%1r%2").arg(i).arg(j);
        expected << QStringLiteral("g%1").arg(j);
    }
    expected << u("wlast") << u("last");
    QStringList sorted = anchors;
    sorted.sort();
    expected.sort();
    QCOMPARE(sorted, expected);
    for (int i = 0; i <= threads; ++i) {
        const QString prefix = i < threads ? QStringLiteral("t%1r").arg(i) : u("g");
        QStringList own;
        for (const QString &anchor : anchors) {
            if (anchor.startsWith(prefix))
                own << anchor;
        }
        QStringList inOrder;
        for (int j = 0; j < requests; ++j)
            inOrder << prefix + QString::number(j);
        QCOMPARE(own, inOrder);
    }
    // Made after the thread's request had returned: shown after it.
    QCOMPARE(anchors.mid(anchors.size() - 2), (list({"wlast", "last"})));

    QVERIFY(client.quit());
    QCOMPARE(client.messages(), QByteArray());
}

int main(int argc, char *argv[])
{
    const int copyStatus = StandInViewer::runInCopy(argv, {QStringLiteral(ZEL_HELP_CLIENT)});
    if (copyStatus >= 0)
        return copyStatus;
    // Before any thread exists; the application started later inherits it.
    PrivateDocumentation::enter();
    tst_HelpUrl::initMain();
    QCoreApplication app(argc, argv);
    tst_HelpUrl test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helpurl.moc"
