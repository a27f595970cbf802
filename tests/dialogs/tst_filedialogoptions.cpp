// The file-dialog helper against the recording double of the dialog library,
// with options no dialog should take on trust: URLs that are not local files,
// filter lists and titles of a megabyte, default suffixes that name other
// directories or hold control characters. And the helper deleted while the
// library runs modally or is in the middle of an acceptance. The helper hands
// everything on as Qt converted it; nothing may crash, hang or be used after
// it has gone.

#include "helperfixture.h"
#include "testenvironment.h"
#include "themecontract.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

QString megabyte(QChar c)
{
    return QString(1 << 20, c);
}

// The arguments of the only call of that name on the dialog.
QVariantList onlyCall(const QObject *dialog, const QByteArray &function)
{
    const QVector<DialogCall> calls = DialogRecorder::callsOf(dialog, function);
    return calls.size() == 1 ? calls.constFirst().arguments : QVariantList{QStringLiteral("%1 calls").arg(calls.size())};
}

// Where the helper is deleted, with the library dialog in a modal run.
enum Deletion {
    FromTimer,              // a timer of the application
    InAboutToAccept,        // a receiver of the library dialog's aboutToAccept()
    InLibraryAccepted,      // a receiver of the library dialog's accepted()
    InHelperAccept,         // a receiver of the helper's accept(), as Qt's dialog is
    InHelperReject,         // a receiver of the helper's reject()
};

} // namespace

Q_DECLARE_METATYPE(Deletion)

class tst_FileDialogOptions : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void init();
    void cleanup();
    void urls_data();
    void urls();
    void placesPassUnchanged();
    void nameFilters_data();
    void nameFilters();
    void windowTitles_data();
    void windowTitles();
    void defaultSuffixes_data();
    void defaultSuffixes();
    void deletedDuringExec_data();
    void deletedDuringExec();
};

void tst_FileDialogOptions::init()
{
    DialogRecorder::setExternal(false);
    DialogRecorder::setModal(false);
    DialogRecorder::clear();
    qApp->setProperty(fileDialogExtraProperty, QVariant());
}

void tst_FileDialogOptions::cleanup()
{
    DialogRecorder::setModal(false);
    QVERIFY(DialogRecorder::fileDialogs().isEmpty());
    QVERIFY(DialogRecorder::dirDialogs().isEmpty());
    QVERIFY(!qApp->property(fileDialogExtraProperty).isValid());
}

void tst_FileDialogOptions::urls_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("path"); // what reaches the library: Qt's QUrl::toLocalFile()

    QTest::newRow("web server") << QUrl(QStringLiteral("http://example.org/files/")) << QString();
    QTest::newRow("secure web server with user and port")
        << QUrl(QStringLiteral("https://user:secret@example.org:8443/a/b")) << QString();
    QTest::newRow("empty") << QUrl() << QString();
    QTest::newRow("scheme alone") << QUrl(QStringLiteral("http:")) << QString();
    QTest::newRow("file scheme alone") << QUrl(QStringLiteral("file:")) << QString();
    QTest::newRow("invalid") << QUrl(QStringLiteral("http://[::1")) << QString();
    QTest::newRow("unknown scheme") << QUrl(QStringLiteral("zz+x-1.0:whatever/else")) << QString();
    QTest::newRow("script") << QUrl(QStringLiteral("javascript:alert(1)")) << QString();
    QTest::newRow("data") << QUrl(QStringLiteral("data:text/plain;base64,QUJD")) << QString();
    QTest::newRow("resource") << QUrl(QStringLiteral("qrc:/icons/a.png")) << QString();
    QTest::newRow("network share") << QUrl(QStringLiteral("smb://host/share/a")) << QString();
    // Local files, as Qt reads them.
    QTest::newRow("file with a host") << QUrl(QStringLiteral("file://server/share/a"))
                                      << QStringLiteral("//server/share/a");
    QTest::newRow("file on localhost") << QUrl(QStringLiteral("file://localhost/srv/a"))
                                       << QStringLiteral("//localhost/srv/a");
    QTest::newRow("relative file") << QUrl(QStringLiteral("file:relative/a")) << QStringLiteral("relative/a");
    QTest::newRow("scheme in capitals") << QUrl(QStringLiteral("FILE:///srv/a")) << QStringLiteral("/srv/a");
    QTest::newRow("query and fragment") << QUrl(QStringLiteral("file:///srv/a?x=1#top")) << QStringLiteral("/srv/a");
    QTest::newRow("percent-encoded separator") << QUrl(QStringLiteral("file:///srv/a%2Fb"))
                                               << QStringLiteral("/srv/a/b");
    QTest::newRow("percent-encoded control characters")
        << QUrl(QStringLiteral("file:///srv/a%00b%0Ac%1B"))
        << QStringLiteral("/srv/a") + QChar(0) + QStringLiteral("b\nc\x1b");
    QTest::newRow("non-UTF-8 percent-encoding") << QUrl(QStringLiteral("file:///srv/%FF%FE"))
                                                << QStringLiteral("/srv/") + QString(2, QChar::ReplacementCharacter);
    const QString longPath = QLatin1Char('/') + megabyte(QLatin1Char('a'));
    QTest::newRow("path of a megabyte") << QUrl::fromLocalFile(longPath) << longPath;
}

void tst_FileDialogOptions::urls()
{
    QFETCH(QUrl, url);
    QFETCH(QString, path);

    for (const bool directories : {false, true}) {
        HelperFixture f;
        f.options->setOption(QFileDialogOptions::ShowDirsOnly, directories);
        f.options->setInitialDirectory(url);
        f.options->setInitiallySelectedFiles({url, QUrl::fromLocalFile(QStringLiteral("/srv/second"))});
        QVERIFY(f.show());
        const QObject *dialog = directories ? static_cast<QObject *>(onlyDirDialog()) : onlyFileDialog();
        QVERIFY(dialog);
        QCOMPARE(onlyCall(dialog, "new").value(2).toString(), path);
        QCOMPARE(onlyCall(dialog, "setDirectory"), QVariantList{path});
        if (!directories)
            QCOMPARE(onlyCall(dialog, "selectFile"), QVariantList{path});

        DialogRecorder::clear();
        f.helper->setDirectory(url);
        f.helper->selectFile(url);
        QCOMPARE(onlyCall(dialog, "setDirectory"), QVariantList{path});
        if (directories)
            QVERIFY(DialogRecorder::callsOf(dialog, "selectFile").isEmpty());
        else
            QCOMPARE(onlyCall(dialog, "selectFile"), QVariantList{path});
        // With nowhere reported by the library, the directory is the
        // application's own URL, unchanged.
        QCOMPARE(f.helper->directory(), url);
    }
}

void tst_FileDialogOptions::placesPassUnchanged()
{
    const QList<QUrl> places{
        QUrl(QStringLiteral("http://example.org/")), QUrl(), QUrl(QStringLiteral("http:")),
        QUrl(QStringLiteral("http://[::1")), QUrl(QStringLiteral("file://server/share")),
        QUrl(QStringLiteral("file:relative")), QUrl(QStringLiteral("javascript:alert(1)")),
        QUrl(QStringLiteral("zz+x-1.0:whatever")), QUrl(QStringLiteral("file:///srv/a%00b%0A")),
        QUrl::fromLocalFile(QLatin1Char('/') + megabyte(QLatin1Char('p'))),
        QUrl::fromLocalFile(QStringLiteral("/srv")),
    };
    for (const bool directories : {false, true}) {
        HelperFixture f;
        f.options->setOption(QFileDialogOptions::ShowDirsOnly, directories);
        f.options->setSidebarUrls(places);
        QVERIFY(f.show());
        const QObject *dialog = directories ? static_cast<QObject *>(onlyDirDialog()) : onlyFileDialog();
        // The library decides what it can show; it gets the URLs as they are.
        QCOMPARE(onlyCall(dialog, "setSidebarUrls").value(0).value<QList<QUrl>>(), places);
    }
}

void tst_FileDialogOptions::nameFilters_data()
{
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QString>("selected");

    QTest::newRow("none") << QStringList() << QString();
    QTest::newRow("one empty filter") << QStringList{QString()} << QString();
    QStringList many;
    many.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        many.append(QStringLiteral("Kind %1 (*.k%1)").arg(i));
    QTest::newRow("100000 filters, the last selected") << many << many.constLast();
    const QString huge = QStringLiteral("Huge (*.") + megabyte(QLatin1Char('x')) + QLatin1Char(')');
    QTest::newRow("filter of a megabyte, selected") << QStringList{huge} << huge;
    QTest::newRow("selection of a megabyte not in the list")
        << QStringList{QStringLiteral("All (*)")} << megabyte(QLatin1Char('s'));
    QTest::newRow("separators, control characters and a lone surrogate")
        << QStringList{QStringLiteral("A (*.a);;B (*.b)"), QStringLiteral("C\n(*.c)\x01"),
                       QStringLiteral("(") + QChar(0xdc00) + QChar(0) + QStringLiteral(")")}
        << QStringLiteral("nothing of the list");
}

void tst_FileDialogOptions::nameFilters()
{
    QFETCH(QStringList, filters);
    QFETCH(QString, selected);

    HelperFixture f;
    f.options->setNameFilters(filters);
    f.options->setInitiallySelectedNameFilter(selected);
    QVERIFY(f.show());
    ZelFileDialog *dialog = onlyFileDialog();
    // Handed over as they are, in one call each; an empty list or an empty
    // selection is not handed over at all.
    if (filters.isEmpty())
        QVERIFY(DialogRecorder::callsOf(dialog, "setNameFilters").isEmpty());
    else
        QCOMPARE(onlyCall(dialog, "setNameFilters").value(0).toStringList(), filters);
    if (selected.isEmpty())
        QVERIFY(DialogRecorder::callsOf(dialog, "selectNameFilter").isEmpty());
    else
        QCOMPARE(onlyCall(dialog, "selectNameFilter"), QVariantList{selected});

    // A second showing without filters leaves the library's alone.
    DialogRecorder::clear();
    f.options->setNameFilters({});
    f.options->setInitiallySelectedNameFilter(QString());
    QVERIFY(f.show());
    QVERIFY(DialogRecorder::callsOf(dialog, "setNameFilters").isEmpty());
    QVERIFY(DialogRecorder::callsOf(dialog, "selectNameFilter").isEmpty());
}

void tst_FileDialogOptions::windowTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("empty") << QString();
    QTest::newRow("a megabyte") << megabyte(QLatin1Char('T'));
    QTest::newRow("control characters, a NUL and a lone surrogate")
        << QStringLiteral("a\nb\tc\x1b[2J") + QChar(0) + QChar(0xd800) + QStringLiteral("end");
}

void tst_FileDialogOptions::windowTitles()
{
    QFETCH(QString, title);
    for (const bool directories : {false, true}) {
        HelperFixture f;
        f.options->setOption(QFileDialogOptions::ShowDirsOnly, directories);
        f.options->setWindowTitle(title);
        QVERIFY(f.show());
        const QObject *dialog = directories ? static_cast<QObject *>(onlyDirDialog()) : onlyFileDialog();
        QCOMPARE(onlyCall(dialog, "new").value(1).toString(), title);

        // The reused dialog gets it again, unchanged.
        DialogRecorder::clear();
        QVERIFY(f.show());
        QCOMPARE(onlyCall(dialog, "setWindowTitle"), QVariantList{title});
    }
}

void tst_FileDialogOptions::defaultSuffixes_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected"); // after Qt's QFileDialogOptions, which drops one leading dot

    QTest::newRow("subdirectory") << QStringLiteral("sub/dir") << QStringLiteral("sub/dir");
    QTest::newRow("climbing out") << QStringLiteral("/../../etc/passwd") << QStringLiteral("/../../etc/passwd");
    QTest::newRow("absolute path after the dot") << QStringLiteral("./etc") << QStringLiteral("/etc");
    QTest::newRow("leading dot") << QStringLiteral(".txt") << QStringLiteral("txt");
    QTest::newRow("two leading dots") << QStringLiteral("..txt") << QStringLiteral(".txt");
    QTest::newRow("a dot alone") << QStringLiteral(".") << QStringLiteral(".");
    QTest::newRow("line break") << QStringLiteral("t\nx") << QStringLiteral("t\nx");
    QTest::newRow("NUL") << QStringLiteral("t") + QChar(0) + QStringLiteral("x") << QStringLiteral("t") + QChar(0) + QStringLiteral("x");
    QTest::newRow("terminal escape") << QStringLiteral("\x1b[2J") << QStringLiteral("\x1b[2J");
    QTest::newRow("a megabyte") << megabyte(QLatin1Char('s')) << megabyte(QLatin1Char('s'));
}

void tst_FileDialogOptions::defaultSuffixes()
{
    QFETCH(QString, suffix);
    QFETCH(QString, expected);

    HelperFixture f;
    f.options->setAcceptMode(QFileDialogOptions::AcceptSave);
    f.options->setDefaultSuffix(suffix);
    QVERIFY(f.show());
    ZelFileDialog *dialog = onlyFileDialog();
    QVERIFY(DialogRecorder::callsOf(dialog, "setDefaultSuffix").isEmpty());
    Q_EMIT dialog->aboutToAccept();
    QCOMPARE(onlyCall(dialog, "setDefaultSuffix"), QVariantList{expected});

    // A directory dialog, at the next showing, never sees it.
    f.helper->hide();
    f.options->setOption(QFileDialogOptions::ShowDirsOnly, true);
    QVERIFY(f.show());
    ZelDirDialog *dirDialog = onlyDirDialog();
    QVERIFY(dirDialog);
    Q_EMIT dirDialog->accepted();
    QVERIFY(DialogRecorder::callsOf(dirDialog, "setDefaultSuffix").isEmpty());
}

void tst_FileDialogOptions::deletedDuringExec_data()
{
    QTest::addColumn<bool>("directories");
    QTest::addColumn<Deletion>("deletion");

    const struct {
        const char *name;
        Deletion deletion;
        bool fileDialogOnly;
    } cases[] = {
        {"from a timer", FromTimer, false},
        {"in aboutToAccept()", InAboutToAccept, true},
        {"in the library's accepted()", InLibraryAccepted, false},
        {"in the helper's accept()", InHelperAccept, false},
        {"in the helper's reject()", InHelperReject, false},
    };
    for (const auto &c : cases) {
        QTest::addRow("file dialog, %s", c.name) << false << c.deletion;
        if (!c.fileDialogOnly)
            QTest::addRow("directory dialog, %s", c.name) << true << c.deletion;
    }
}

void tst_FileDialogOptions::deletedDuringExec()
{
    QFETCH(bool, directories);
    QFETCH(Deletion, deletion);

    DialogRecorder::setModal(true);
    auto f = std::make_unique<HelperFixture>();
    f->options->setOption(QFileDialogOptions::ShowDirsOnly, directories);
    f->options->setDefaultSuffix(QStringLiteral("txt"));
    QVERIFY(f->show());
    QObject *dialog = directories ? static_cast<QObject *>(onlyDirDialog()) : onlyFileDialog();
    QVERIFY(dialog);
    const QPointer<QObject> extra = directories ? nullptr : DialogRecorder::answers(dialog).extraObject.data();
    QPointer<ZelPlatformFileDialogHelper> helper = f->helper.get();
    const auto deleteHelper = [&f] { f.reset(); };

    switch (deletion) {
    case FromTimer:
        QTimer::singleShot(0, this, deleteHelper);
        break;
    case InAboutToAccept:
        connect(onlyFileDialog(), &ZelFileDialog::aboutToAccept, this, deleteHelper);
        break;
    case InLibraryAccepted:
        if (directories)
            connect(onlyDirDialog(), &ZelDirDialog::accepted, this, deleteHelper);
        else
            connect(onlyFileDialog(), &ZelFileDialog::accepted, this, deleteHelper);
        break;
    case InHelperAccept:
        connect(helper.data(), &QPlatformDialogHelper::accept, this, deleteHelper);
        break;
    case InHelperReject:
        connect(helper.data(), &QPlatformDialogHelper::reject, this, deleteHelper);
        break;
    }

    // The person answers from inside the modal run, as the library reports it.
    const QPointer<QObject> answering = dialog;
    if (deletion != FromTimer) {
        QTimer::singleShot(0, this, [answering, deletion] {
            if (auto *files = qobject_cast<ZelFileDialog *>(answering.data())) {
                QPointer<ZelFileDialog> guard(files);
                Q_EMIT files->aboutToAccept();
                if (!guard)
                    return;
                if (deletion == InHelperReject)
                    Q_EMIT files->rejected();
                else
                    Q_EMIT files->accepted();
            } else if (auto *dirs = qobject_cast<ZelDirDialog *>(answering.data())) {
                if (deletion == InHelperReject)
                    Q_EMIT dirs->rejected();
                else
                    Q_EMIT dirs->accepted();
            }
        });
    }
    DialogRecorder::clear();
    helper->exec();

    // The run has ended, with helper and library dialog both gone.
    QVERIFY(!f);
    QVERIFY(!helper);
    QVERIFY(!answering);
    QVERIFY(!extra);
    QCOMPARE(DialogRecorder::functions(dialog).constLast(), QByteArray("delete"));
    QVERIFY(!qApp->property(fileDialogExtraProperty).isValid());
    if (deletion == InAboutToAccept) {
        // The acceptance options were applied before the receiver that ended it all.
        QCOMPARE(DialogRecorder::functions(dialog),
                 (QByteArrayList{"exec", "setConfirmOverwrite", "setDefaultSuffix", "delete"}));
    } else {
        QCOMPARE(DialogRecorder::functions(dialog).constFirst(), QByteArray("exec"));
    }
}

QTEST_MAIN(tst_FileDialogOptions)
#include "tst_filedialogoptions.moc"
