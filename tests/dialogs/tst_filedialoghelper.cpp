// The file-dialog helper against a recording double of the dialog library:
// what it asks of the library, in which order, and what reaches Qt.

#include "helperfixture.h"
#include "testenvironment.h"
#include "themecontract.h"
#include "zelplatformtheme.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>

// Needed for the "bits" column of fileDialogAtShow_data(), since QVariant has to carry the flags.
// The macro specialises a template and so stays outside the unnamed namespace.
Q_DECLARE_METATYPE(QFileDialogOptions::FileDialogOptions)

namespace {

// The first call on any dialog since the record was cleared.
DialogCall firstDialogCall()
{
    // Records without a dialog are skipped. If nothing is left, the result has a null dialog and
    // an empty function name, so a comparison with a real dialog fails cleanly instead of reading
    // from an empty list.
    for (const DialogCall &call : DialogRecorder::calls()) {
        if (call.dialog)
            return call;
    }
    return DialogCall{nullptr, 0, QByteArray(), {}};
}

// Returns null both when the property is unset and when it holds a null pointer. Tests that want
// it withdrawn altogether ask the property for isValid() instead.
QObject *publishedExtra()
{
    return qApp->property(fileDialogExtraProperty).value<QObject *>();
}

// Emits every signal the two dialog kinds share, with arguments no conversion
// could leave unchanged.
template <typename Dialog>
void emitSharedSignals(Dialog *dialog)
{
    // The escaped space and the query would not survive a detour through a local path, and the smb
    // URL has no local path at all. An equal URL at the far end therefore means it was passed on
    // as a URL. urlSelected() and urlsSelected() are emitted too, because the tests check that
    // they are not forwarded.
    Q_EMIT dialog->currentUrlChanged(QUrl(QStringLiteral("https://example.org/a%20b?x=1")));
    Q_EMIT dialog->directoryUrlEntered(QUrl(QStringLiteral("smb://host/share/")));
    Q_EMIT dialog->urlSelected(QUrl(QStringLiteral("file:///srv/one.txt")));
    Q_EMIT dialog->urlsSelected({QUrl(QStringLiteral("sftp://host/two")), QUrl(QStringLiteral("file:///three"))});
    Q_EMIT dialog->filterSelected(QStringLiteral("Images (*.png *.jpg)"));
    Q_EMIT dialog->accepted();
    Q_EMIT dialog->rejected();
}

// An object that tells how many connections watch its end.
class WatchedObject : public QObject
{
public:
    // receivers() is protected in QObject, which is the reason for this subclass. It counts the
    // connections made to the signal, so a difference between two readings shows how many were
    // added or dropped.
    int watchers() const { return receivers(SIGNAL(destroyed(QObject *))); }
};

} // namespace

// Most tests follow one path: set options on a HelperFixture, show it, then read from
// DialogRecorder what the helper asked of the library. The way back is tested by emitting the
// dialog's signals and spying on the helper. The recorder and the application property with the
// extra object are shared by the whole process, so init() resets them and cleanup() insists that
// no dialog outlived its test. Clearing the record in mid-test narrows the next comparison to the
// calls made after it.
class tst_FileDialogHelper : public QObject
{
    Q_OBJECT

public:
    // Static and public because Qt Test calls it on the class, before there is an application or a
    // test object.
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void init();
    void cleanup();

    void emptyAnswersWithoutDialog();
    void fileDialogAtShow_data();
    void fileDialogAtShow();
    void dirDialogAtShow();
    void reuseAndReplacement();
    void kindChangedWhileShown_data();
    void kindChangedWhileShown();
    void titleRefresh();
    void noDoubleConnections();
    void forwardedSignals_data();
    void forwardedSignals();
    void acceptHandlerReadsOptionsThen();
    void fileDialogQueries();
    void dirDialogQueries();
    void directoryFromLibrary_data();
    void directoryFromLibrary();
    void extraObjectNeverDangles();
    void extraObjectFollowsItsDialog();
    void extraObjectOfSeveralHelpers();
    void extraObjectWatchedOnce();
    void deletedWhileShown_data();
    void deletedWhileShown();
    void styleHint_data();
    void styleHint();
    void parentIsTopLevel();
    void noLookupOffX11();
    void metaObject();
    void dialogSelection_data();
    void dialogSelection();
    void reloadClearsNativeSwitch();
};

void tst_FileDialogHelper::init()
{
    DialogRecorder::setExternal(false);
    DialogRecorder::clear();
    // An invalid QVariant removes a dynamic property, so each test starts with nothing published.
    qApp->setProperty(fileDialogExtraProperty, QVariant());
}

// Called after the test function has returned and its local fixtures are destroyed. A dialog still
// listed here has outlived the helper that made it.
void tst_FileDialogHelper::cleanup()
{
    QVERIFY(DialogRecorder::fileDialogs().isEmpty());
    QVERIFY(DialogRecorder::dirDialogs().isEmpty());
}

// Calls that may arrive before the first show() must neither create a dialog nor wait for one. In
// particular exec() has to return at once, as nobody could ever answer it.
void tst_FileDialogHelper::emptyAnswersWithoutDialog()
{
    HelperFixture f;
    f.helper->setDirectory(QUrl::fromLocalFile(QStringLiteral("/srv")));
    f.helper->selectFile(QUrl::fromLocalFile(QStringLiteral("/srv/a")));
    f.helper->selectNameFilter(QStringLiteral("All (*)"));
    f.helper->hide();
    f.helper->exec();
    QVERIFY(f.helper->selectedFiles().isEmpty());
    QCOMPARE(f.helper->selectedNameFilter(), QString());
    // The directory set above is not remembered by the helper: with no dialog and no initial
    // directory in the options, the answer is an empty URL.
    QCOMPARE(f.helper->directory(), QUrl());
    QVERIFY(!f.helper->defaultNameFilterDisables());

    QVERIFY(DialogRecorder::fileDialogs().isEmpty());
    QVERIFY(DialogRecorder::dirDialogs().isEmpty());
    // The helper may still put questions to the library that concern no dialog; those are recorded
    // with a null dialog and are allowed.
    for (const DialogCall &call : DialogRecorder::calls())
        QCOMPARE(call.dialog, nullptr);
}

// Each row ends with the complete transcript expected from the library double, compared as a list.
// A call that is missing, added or out of place fails the row, so a change in the order of calls
// means a change here.
void tst_FileDialogHelper::fileDialogAtShow_data()
{
    QTest::addColumn<QUrl>("directory");
    QTest::addColumn<QList<QUrl>>("sidebar");
    QTest::addColumn<int>("acceptMode");
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<QFileDialogOptions::FileDialogOptions>("bits");
    QTest::addColumn<QStringList>("nameFilters");
    QTest::addColumn<QString>("nameFilter");
    QTest::addColumn<QList<QUrl>>("selection");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("modality");
    QTest::addColumn<QStringList>("expected");

    // The number is written into the transcript through %1, so the expected text follows Qt's own
    // value for the flags.
    const int dialog = int(Qt::Dialog);
    // Options left empty produce no call: setNameFilters, selectNameFilter and selectFile are
    // absent. The sidebar is the exception and is sent even when empty. ApplicationModal shows up
    // as 2.
    QTest::newRow("open, nothing optional")
        << QUrl::fromLocalFile(QStringLiteral("/srv/data")) << QList<QUrl>() << int(QFileDialogOptions::AcceptOpen)
        << int(QFileDialogOptions::ExistingFile) << QFileDialogOptions::FileDialogOptions() << QStringList() << QString()
        << QList<QUrl>() << dialog << int(Qt::ApplicationModal)
        << QStringList{
               QStringLiteral("new(null, 'Title', '/srv/data', '')"),
               QStringLiteral("extraObject()"),
               QStringLiteral("setOptions(0)"),
               QStringLiteral("setDirectory('/srv/data')"),
               QStringLiteral("setSidebarUrls([])"),
               QStringLiteral("setAcceptMode(0)"),
               QStringLiteral("setFileMode(1)"),
               QStringLiteral("setConfirmOverwrite(true)"),
               QStringLiteral("setWindowParameters(%1, 2, null)").arg(dialog),
               QStringLiteral("setVisible(true)"),
           };

    const int onTop = int(Qt::Dialog | Qt::WindowStaysOnTopHint);
    // The option bits go through unchanged as a number: DontConfirmOverwrite is 4 and ReadOnly is
    // 32, together 36. The first of them also turns into setConfirmOverwrite(false). Of the two
    // selected files only the first, a.txt, reaches the library. The filters are set before one of
    // them is selected.
    QTest::newRow("save, everything")
        << QUrl::fromLocalFile(QStringLiteral("/srv/data"))
        << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home")), QUrl(QStringLiteral("smb://host/share"))}
        << int(QFileDialogOptions::AcceptSave) << int(QFileDialogOptions::AnyFile)
        << (QFileDialogOptions::FileDialogOptions(QFileDialogOptions::DontConfirmOverwrite) | QFileDialogOptions::ReadOnly)
        << QStringList{QStringLiteral("Text (*.txt)"), QStringLiteral("All (*)")} << QStringLiteral("All (*)")
        << QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/srv/data/a.txt")),
                       QUrl::fromLocalFile(QStringLiteral("/srv/data/b.txt"))}
        << onTop << int(Qt::WindowModal)
        << QStringList{
               QStringLiteral("new(null, 'Title', '/srv/data', '')"),
               QStringLiteral("extraObject()"),
               QStringLiteral("setOptions(36)"),
               QStringLiteral("setDirectory('/srv/data')"),
               QStringLiteral("setSidebarUrls([file:///home, smb://host/share])"),
               QStringLiteral("setAcceptMode(1)"),
               QStringLiteral("setFileMode(0)"),
               QStringLiteral("setConfirmOverwrite(false)"),
               QStringLiteral("setNameFilters(['Text (*.txt)', 'All (*)'])"),
               QStringLiteral("selectNameFilter('All (*)')"),
               QStringLiteral("selectFile('/srv/data/a.txt')"),
               QStringLiteral("setWindowParameters(%1, 1, null)").arg(onTop),
               QStringLiteral("setVisible(true)"),
           };

    // Directory and file reach the library as local paths, and a URL that is not a local file has
    // an empty one. The first selected URL decides: it gives selectFile(''), and the local /b
    // behind it is not tried in its place.
    QTest::newRow("URLs that are not local files")
        << QUrl(QStringLiteral("https://example.org/share/")) << QList<QUrl>() << int(QFileDialogOptions::AcceptOpen)
        << int(QFileDialogOptions::ExistingFiles) << QFileDialogOptions::FileDialogOptions() << QStringList()
        << QString()
        << QList<QUrl>{QUrl(QStringLiteral("https://example.org/a.txt")), QUrl::fromLocalFile(QStringLiteral("/b"))}
        << dialog << int(Qt::NonModal)
        << QStringList{
               QStringLiteral("new(null, 'Title', '', '')"),
               QStringLiteral("extraObject()"),
               QStringLiteral("setOptions(0)"),
               QStringLiteral("setDirectory('')"),
               QStringLiteral("setSidebarUrls([])"),
               QStringLiteral("setAcceptMode(0)"),
               QStringLiteral("setFileMode(3)"),
               QStringLiteral("setConfirmOverwrite(true)"),
               QStringLiteral("selectFile('')"),
               QStringLiteral("setWindowParameters(%1, 0, null)").arg(dialog),
               QStringLiteral("setVisible(true)"),
           };
}

void tst_FileDialogHelper::fileDialogAtShow()
{
    QFETCH(QUrl, directory);
    QFETCH(QList<QUrl>, sidebar);
    QFETCH(int, acceptMode);
    QFETCH(int, fileMode);
    QFETCH(QFileDialogOptions::FileDialogOptions, bits);
    QFETCH(QStringList, nameFilters);
    QFETCH(QString, nameFilter);
    QFETCH(QList<QUrl>, selection);
    QFETCH(int, flags);
    QFETCH(int, modality);
    QFETCH(QStringList, expected);

    // Everything goes into the options before show(), the point at which the helper hands them to
    // the library.
    HelperFixture f;
    f.options->setWindowTitle(QStringLiteral("Title"));
    f.options->setInitialDirectory(directory);
    f.options->setSidebarUrls(sidebar);
    f.options->setAcceptMode(QFileDialogOptions::AcceptMode(acceptMode));
    f.options->setFileMode(QFileDialogOptions::FileMode(fileMode));
    f.options->setOptions(bits);
    f.options->setNameFilters(nameFilters);
    f.options->setInitiallySelectedNameFilter(nameFilter);
    f.options->setInitiallySelectedFiles(selection);
    // Handed over only at acceptance, never at showing.
    f.options->setDefaultSuffix(QStringLiteral("txt"));

    // Calls the helper directly instead of f.show(), because the flags and the modality differ
    // from row to row.
    QVERIFY(f.helper->show(Qt::WindowFlags(flags), Qt::WindowModality(modality), nullptr));
    ZelFileDialog *dialog = onlyFileDialog();
    QVERIFY(dialog);
    QVERIFY(DialogRecorder::dirDialogs().isEmpty());
    QCOMPARE(DialogRecorder::describe(dialog), expected);
}

// A directory dialog has a shorter transcript than a file dialog: no extra object, accept mode,
// file mode, overwrite question, filters or selected file, although the options below set several
// of these.
void tst_FileDialogHelper::dirDialogAtShow()
{
    // Planted in the property to show that a directory dialog leaves the published object alone.
    // Declared before the fixture, it also outlives the helper.
    QObject sentinel;
    qApp->setProperty(fileDialogExtraProperty, QVariant::fromValue(&sentinel));

    HelperFixture f;
    f.options->setWindowTitle(QStringLiteral("Pick"));
    f.options->setInitialDirectory(QUrl::fromLocalFile(QStringLiteral("/srv")));
    f.options->setSidebarUrls({QUrl::fromLocalFile(QStringLiteral("/home"))});
    // ShowDirsOnly is 1 and DontResolveSymlinks is 2, which gives the setOptions(3) expected
    // below. ShowDirsOnly is also what makes the helper choose a directory dialog.
    f.options->setOptions(QFileDialogOptions::FileDialogOptions(QFileDialogOptions::ShowDirsOnly)
                          | QFileDialogOptions::DontResolveSymlinks);
    // None of these concern a directory dialog.
    f.options->setAcceptMode(QFileDialogOptions::AcceptSave);
    f.options->setFileMode(QFileDialogOptions::Directory);
    f.options->setNameFilters({QStringLiteral("All (*)")});
    f.options->setInitiallySelectedNameFilter(QStringLiteral("All (*)"));
    f.options->setInitiallySelectedFiles({QUrl::fromLocalFile(QStringLiteral("/srv/a"))});
    f.options->setDefaultSuffix(QStringLiteral("txt"));

    QVERIFY(f.helper->show(Qt::Dialog, Qt::WindowModal, nullptr));
    ZelDirDialog *dialog = onlyDirDialog();
    QVERIFY(dialog);
    QVERIFY(DialogRecorder::fileDialogs().isEmpty());
    QCOMPARE(DialogRecorder::describe(dialog),
             (QStringList{
                 QStringLiteral("new(null, 'Pick', '/srv')"),
                 QStringLiteral("setOptions(3)"),
                 QStringLiteral("setDirectory('/srv')"),
                 QStringLiteral("setSidebarUrls([file:///home])"),
                 QStringLiteral("setWindowParameters(%1, 1, null)").arg(int(Qt::Dialog)),
                 QStringLiteral("setVisible(true)"),
             }));
    QCOMPARE(publishedExtra(), &sentinel);

    // Acceptance changes nothing on a directory dialog.
    DialogRecorder::clear();
    Q_EMIT dialog->accepted();
    QVERIFY(DialogRecorder::describe(dialog).isEmpty());
    // The sentinel dies at the end of this function, so the property must not go on pointing at
    // it.
    qApp->setProperty(fileDialogExtraProperty, QVariant());
}

// Walks one helper through file dialog, directory dialog and file dialog again. The spy belongs to
// the helper and not to a dialog, so its count runs on from 1 to 2 and shows that each new dialog
// was connected.
void tst_FileDialogHelper::reuseAndReplacement()
{
    HelperFixture f;
    QSignalSpy accepted(f.helper.get(), &QPlatformDialogHelper::accept);
    QVERIFY(f.show());
    ZelFileDialog *first = onlyFileDialog();
    QVERIFY(first);
    QObject *firstExtra = DialogRecorder::answers(first).extraObject;
    QCOMPARE(publishedExtra(), firstExtra);

    // Same kind: the same dialog, not created, connected or published again.
    DialogRecorder::clear();
    // Neither show() nor setFilter() may build a second dialog while the kind is unchanged. The
    // absence of "new" and "extraObject" from the fresh record proves that the first one was
    // reused.
    QVERIFY(f.show());
    f.helper->setFilter();
    QCOMPARE(onlyFileDialog(), first);
    QVERIFY(!DialogRecorder::functions(first).contains("new"));
    QVERIFY(!DialogRecorder::functions(first).contains("extraObject"));

    // Directories only, through setFilter() once the dialog is down: the
    // file dialog goes first.
    f.helper->hide();
    f.options->setOption(QFileDialogOptions::ShowDirsOnly, true);
    DialogRecorder::clear();
    f.helper->setFilter();
    QVERIFY(DialogRecorder::fileDialogs().isEmpty());
    ZelDirDialog *dir = onlyDirDialog();
    QVERIFY(dir);
    // The first entry after clearing is the old dialog's deletion, so the two kinds never exist
    // side by side. The pointer is only compared as an address here; the dialog behind it is gone.
    QCOMPARE(firstDialogCall().dialog, first);
    QCOMPARE(firstDialogCall().function, QByteArray("delete"));
    // setFilter() creates the dialog but hands over none of the options; that waits for show().
    QCOMPARE(DialogRecorder::functions(dir), QByteArrayList{"new"});
    // The property followed its file dialog instead of pointing at freed memory.
    QVERIFY(!qApp->property(fileDialogExtraProperty).isValid());

    Q_EMIT dir->accepted();
    QCOMPARE(accepted.count(), 1);

    // Files again, at show(): a new file dialog, connected and published anew.
    f.options->setOption(QFileDialogOptions::ShowDirsOnly, false);
    DialogRecorder::clear();
    QVERIFY(f.show());
    QVERIFY(DialogRecorder::dirDialogs().isEmpty());
    ZelFileDialog *second = onlyFileDialog();
    QVERIFY(second);
    QCOMPARE(firstDialogCall().dialog, dir);
    QCOMPARE(firstDialogCall().function, QByteArray("delete"));
    // The extra object is fetched directly after construction, before any option is handed over.
    // Only these two calls matter here, the rest of the transcript being covered by
    // fileDialogAtShow().
    QCOMPARE(DialogRecorder::functions(second).mid(0, 2), (QByteArrayList{"new", "extraObject"}));
    QCOMPARE(publishedExtra(), DialogRecorder::answers(second).extraObject.data());

    Q_EMIT second->accepted();
    QCOMPARE(accepted.count(), 2);
}

void tst_FileDialogHelper::kindChangedWhileShown_data()
{
    QTest::addColumn<bool>("directories"); // the kind on screen
    QTest::addColumn<bool>("modal");       // exec() rather than open()
    QTest::newRow("file dialog, open()") << false << false;
    QTest::newRow("file dialog, exec()") << false << true;
    QTest::newRow("directory dialog, open()") << true << false;
    QTest::newRow("directory dialog, exec()") << true << true;
}

// While a dialog is on screen, a change of kind is put off: the dialog stays, its answer still
// arrives, and the replacement happens at the next show(). Replacing it at once would take the
// dialog away from the person using it and cut an exec() short.
void tst_FileDialogHelper::kindChangedWhileShown()
{
    QFETCH(bool, directories);
    QFETCH(bool, modal);
    HelperFixture f;
    f.options->setOption(QFileDialogOptions::ShowDirsOnly, directories);
    QSignalSpy accepted(f.helper.get(), &QPlatformDialogHelper::accept);
    QVERIFY(f.show());
    // A QPointer, so that the checks below notice if the helper deletes the dialog too early. Both
    // kinds are handled as QObject from here on.
    const QPointer<QObject> shown = directories ? static_cast<QObject *>(onlyDirDialog()) : onlyFileDialog();
    QVERIFY(shown);

    // The application switches directories only on or off while the person
    // uses the dialog, as setOption() and setFileMode() do through setFilter().
    const auto changeKind = [&] {
        f.options->setOption(QFileDialogOptions::ShowDirsOnly, !directories);
        f.helper->setFilter();
    };
    // Called by name, because the pointer's static type has no such signal; moc makes signals
    // invokable. If the dialog has been deleted this does nothing, and the checks afterwards
    // report it.
    const auto answer = [&] {
        if (shown)
            QMetaObject::invokeMethod(shown, "accepted");
    };
    if (modal) {
        DialogRecorder::setModal(true);
        // Restores the setting on every way out of the block, including the early return of a
        // failed QVERIFY.
        const auto notModal = qScopeGuard([] { DialogRecorder::setModal(false); });
        bool answeredDuringExec = false;
        // Owns the timers' callbacks: once it is destroyed at the end of the block, no pending
        // timer can run a lambda whose captured variables are gone.
        QObject context;
        // Both steps have to run inside exec(), so they are queued before it starts. The second
        // timer is set from within the first, which lets the event loop turn once between the
        // change of kind and the answer. An exec() that the change had ended would return in that
        // gap and leave answeredDuringExec false.
        QTimer::singleShot(0, &context, [&] {
            changeKind();
            QTimer::singleShot(0, &context, [&] {
                answeredDuringExec = shown;
                answer();
            });
        });
        f.helper->exec();
        // The run went on until the person answered.
        QVERIFY(answeredDuringExec);
    } else {
        changeKind();
        answer();
    }
    QVERIFY(shown);
    // The dialog survived the answer too: deleting it is left to the next show().
    QVERIFY(!DialogRecorder::functions(shown).contains("delete"));
    QVERIFY(directories ? DialogRecorder::fileDialogs().isEmpty() : DialogRecorder::dirDialogs().isEmpty());
    // One answer, one accept(), whether the dialog was opened with open() or run with exec().
    QCOMPARE(accepted.count(), 1);

    // The answer ended the showing; the next one brings the kind asked for.
    DialogRecorder::clear();
    QVERIFY(f.show());
    QVERIFY(!shown);
    // The opposite of the kind shown first, since changeKind() reversed the option.
    const QObject *next = directories ? static_cast<QObject *>(onlyFileDialog()) : onlyDirDialog();
    QVERIFY(next);
    // With setVisible as its last call, the new dialog was really brought up and not merely
    // created.
    QCOMPARE(DialogRecorder::functions(next).constLast(), QByteArray("setVisible"));
}

// A new dialog gets its title through the constructor, so setWindowTitle() matters only for one
// that is reused. It must follow the options both at show() and at setFilter().
void tst_FileDialogHelper::titleRefresh()
{
    HelperFixture f;
    f.options->setWindowTitle(QStringLiteral("First"));
    QVERIFY(f.show());
    ZelFileDialog *dialog = onlyFileDialog();

    DialogRecorder::clear();
    f.options->setWindowTitle(QStringLiteral("Second"));
    QVERIFY(f.show());
    // The title is refreshed before the other options are sent, and the next check makes sure that
    // it happens once.
    QCOMPARE(DialogRecorder::describe(dialog).constFirst(), QStringLiteral("setWindowTitle('Second')"));
    QCOMPARE(DialogRecorder::callsOf(dialog, "setWindowTitle").size(), 1);

    f.helper->hide();
    f.options->setOption(QFileDialogOptions::ShowDirsOnly, true);
    QVERIFY(f.show());
    ZelDirDialog *dir = onlyDirDialog();
    DialogRecorder::clear();
    f.options->setWindowTitle(QStringLiteral("Third"));
    // On a directory dialog that already exists, setFilter() passes on the title and nothing else,
    // so the transcript has a single line.
    f.helper->setFilter();
    QCOMPARE(DialogRecorder::describe(dir), QStringList{QStringLiteral("setWindowTitle('Third')")});
}

// Showing three times and calling setFilter() in between gives the helper several chances to
// connect again. A second connection would deliver each signal twice, and the counts below would
// be 2.
void tst_FileDialogHelper::noDoubleConnections()
{
    HelperFixture f;
    QVERIFY(f.show());
    f.helper->setFilter();
    QVERIFY(f.show());
    f.helper->hide();
    QVERIFY(f.show());
    ZelFileDialog *dialog = onlyFileDialog();

    QSignalSpy accepted(f.helper.get(), &QPlatformDialogHelper::accept);
    QSignalSpy rejected(f.helper.get(), &QPlatformDialogHelper::reject);
    QSignalSpy current(f.helper.get(), &QPlatformFileDialogHelper::currentChanged);
    QSignalSpy entered(f.helper.get(), &QPlatformFileDialogHelper::directoryEntered);
    QSignalSpy selected(f.helper.get(), &QPlatformFileDialogHelper::fileSelected);
    QSignalSpy allSelected(f.helper.get(), &QPlatformFileDialogHelper::filesSelected);
    QSignalSpy filter(f.helper.get(), &QPlatformFileDialogHelper::filterSelected);
    emitSharedSignals(dialog);
    for (const QSignalSpy *spy : {&accepted, &rejected, &current, &entered, &filter})
        QCOMPARE(spy->count(), 1);
    // Qt's dialog makes these itself at acceptance; see forwardedSignals().
    QCOMPARE(selected.count(), 0);
    QCOMPARE(allSelected.count(), 0);

    DialogRecorder::clear();
    Q_EMIT dialog->aboutToAccept();
    // The handler for acceptance is connected once as well; a duplicate would repeat the pair of
    // calls.
    QCOMPARE(DialogRecorder::functions(dialog), (QByteArrayList{"setConfirmOverwrite", "setDefaultSuffix"}));
}

void tst_FileDialogHelper::forwardedSignals_data()
{
    QTest::addColumn<bool>("directories");
    QTest::newRow("file dialog") << false;
    QTest::newRow("directory dialog") << true;
}

// Runs the same signals through both kinds of dialog. The counts of accept and reject show that
// they arrive, the arguments that they arrive unaltered.
void tst_FileDialogHelper::forwardedSignals()
{
    QFETCH(bool, directories);
    HelperFixture f;
    f.options->setOption(QFileDialogOptions::ShowDirsOnly, directories);
    QVERIFY(f.show());

    QSignalSpy accepted(f.helper.get(), &QPlatformDialogHelper::accept);
    QSignalSpy rejected(f.helper.get(), &QPlatformDialogHelper::reject);
    QSignalSpy current(f.helper.get(), &QPlatformFileDialogHelper::currentChanged);
    QSignalSpy entered(f.helper.get(), &QPlatformFileDialogHelper::directoryEntered);
    QSignalSpy selected(f.helper.get(), &QPlatformFileDialogHelper::fileSelected);
    QSignalSpy allSelected(f.helper.get(), &QPlatformFileDialogHelper::filesSelected);
    QSignalSpy filter(f.helper.get(), &QPlatformFileDialogHelper::filterSelected);
    // Branches on the kind because emitSharedSignals() is a template and needs the concrete dialog
    // type.
    if (directories)
        emitSharedSignals(onlyDirDialog());
    else
        emitSharedSignals(onlyFileDialog());

    QCOMPARE(accepted.count(), 1);
    QCOMPARE(rejected.count(), 1);
    // value() yields a default when the spy recorded nothing, so a signal that never came fails
    // the comparison instead of indexing out of range.
    QCOMPARE(current.value(0).value(0).toUrl(), QUrl(QStringLiteral("https://example.org/a%20b?x=1")));
    QCOMPARE(entered.value(0).value(0).toUrl(), QUrl(QStringLiteral("smb://host/share/")));
    QCOMPARE(filter.value(0).value(0).toString(), QStringLiteral("Images (*.png *.jpg)"));
    // Not passed on: QFileDialog emits the chosen files itself once accept()
    // reaches it, and would otherwise tell the application twice.
    QCOMPARE(selected.count(), 0);
    QCOMPARE(allSelected.count(), 0);
}

// aboutToAccept() makes the helper read the options at that moment. A suffix or overwrite setting
// changed while the dialog is open therefore still counts, whereas values copied at show() would
// be stale.
void tst_FileDialogHelper::acceptHandlerReadsOptionsThen()
{
    HelperFixture f;
    f.options->setAcceptMode(QFileDialogOptions::AcceptSave);
    f.options->setDefaultSuffix(QStringLiteral("txt"));
    QVERIFY(f.show());
    ZelFileDialog *dialog = onlyFileDialog();
    QVERIFY(DialogRecorder::callsOf(dialog, "setDefaultSuffix").isEmpty());

    // Changed after showing, before the person accepts.
    f.options->setDefaultSuffix(QStringLiteral("md"));
    f.options->setOption(QFileDialogOptions::DontConfirmOverwrite, true);
    DialogRecorder::clear();
    Q_EMIT dialog->aboutToAccept();
    // The suffix is 'md', set after showing, and not the 'txt' that was in the options at show().
    // DontConfirmOverwrite is inverted on its way, so true becomes setConfirmOverwrite(false).
    QCOMPARE(DialogRecorder::describe(dialog),
             (QStringList{QStringLiteral("setConfirmOverwrite(false)"), QStringLiteral("setDefaultSuffix('md')")}));

    // An empty suffix is sent like any other. If it were skipped, the 'md' handed over earlier
    // would stay in force in the library.
    f.options->setDefaultSuffix(QString());
    f.options->setOption(QFileDialogOptions::DontConfirmOverwrite, false);
    DialogRecorder::clear();
    Q_EMIT dialog->aboutToAccept();
    QCOMPARE(DialogRecorder::describe(dialog),
             (QStringList{QStringLiteral("setConfirmOverwrite(true)"), QStringLiteral("setDefaultSuffix('')")}));
}

// Covers the calls Qt makes on a file dialog that already exists. Each one goes straight to the
// library, in the order made, with URLs turned into local paths.
void tst_FileDialogHelper::fileDialogQueries()
{
    HelperFixture f;
    QVERIFY(f.show());
    ZelFileDialog *dialog = onlyFileDialog();
    // A reference into the recorder: what is assigned here is what the double answers when the
    // helper asks.
    DialogAnswers &answers = DialogRecorder::answers(dialog);
    answers.selectedFiles = QStringList{QStringLiteral("/srv/b c.txt"), QStringLiteral("/srv/a.txt")};
    answers.selectedNameFilter = QStringLiteral("Text (*.txt)");

    DialogRecorder::clear();
    f.helper->setDirectory(QUrl::fromLocalFile(QStringLiteral("/srv/x y")));
    f.helper->setDirectory(QUrl(QStringLiteral("https://example.org/x")));
    f.helper->selectFile(QUrl::fromLocalFile(QStringLiteral("/srv/x y/z")));
    f.helper->selectFile(QUrl(QStringLiteral("ftp://example.org/z")));
    f.helper->selectNameFilter(QStringLiteral("All (*)"));
    f.helper->hide();
    f.helper->exec();
    // Compared before the queries further down, so their calls to the library are not part of this
    // list.
    QCOMPARE(DialogRecorder::describe(dialog),
             (QStringList{
                 QStringLiteral("setDirectory('/srv/x y')"),
                 QStringLiteral("setDirectory('')"),
                 QStringLiteral("selectFile('/srv/x y/z')"),
                 QStringLiteral("selectFile('')"),
                 QStringLiteral("selectNameFilter('All (*)')"),
                 QStringLiteral("setVisible(false)"),
                 QStringLiteral("exec()"),
             }));
    // setDirectory() alone does not change this answer. It comes from what the library reported or
    // from the initial directory in the options, and here there is neither.
    QCOMPARE(f.helper->directory(), QUrl());
    // The library answers with paths and Qt expects URLs. The order is kept, unsorted, and the
    // space in the name is handled by fromLocalFile().
    QCOMPARE(f.helper->selectedFiles(), (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/srv/b c.txt")),
                                                     QUrl::fromLocalFile(QStringLiteral("/srv/a.txt"))}));
    QCOMPARE(f.helper->selectedNameFilter(), QStringLiteral("Text (*.txt)"));
}

// Selecting a file or a name filter has no meaning for a directory dialog. The helper drops both
// calls and answers with an empty filter, so none of the three appears in the transcript.
void tst_FileDialogHelper::dirDialogQueries()
{
    HelperFixture f;
    f.options->setOption(QFileDialogOptions::ShowDirsOnly, true);
    QVERIFY(f.show());
    ZelDirDialog *dialog = onlyDirDialog();
    DialogRecorder::answers(dialog).selectedFiles = QStringList{QStringLiteral("/srv/dir one")};

    DialogRecorder::clear();
    f.helper->selectFile(QUrl::fromLocalFile(QStringLiteral("/srv/a")));
    f.helper->selectNameFilter(QStringLiteral("All (*)"));
    QCOMPARE(f.helper->selectedNameFilter(), QString());
    f.helper->setDirectory(QUrl::fromLocalFile(QStringLiteral("/srv/dir one")));
    f.helper->hide();
    f.helper->exec();
    QCOMPARE(f.helper->selectedFiles(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/srv/dir one"))});
    // The query for the selected files was made before this comparison, which is why it closes the
    // list.
    QCOMPARE(DialogRecorder::describe(dialog), (QStringList{
                                                   QStringLiteral("setDirectory('/srv/dir one')"),
                                                   QStringLiteral("setVisible(false)"),
                                                   QStringLiteral("exec()"),
                                                   QStringLiteral("selectedFiles()"),
                                               }));
}

// directory() has two sources: the last directory the library reported, and failing that the
// initial directory in the options. The rows show when a report counts and when it is discarded.
void tst_FileDialogHelper::directoryFromLibrary_data()
{
    QTest::addColumn<bool>("directories");
    QTest::addColumn<bool>("reported"); // by the library, through directoryUrlEntered()
    QTest::addColumn<QUrl>("entered");
    QTest::addColumn<QString>("then"); // what happens after that
    QTest::addColumn<QUrl>("expected");

    const QUrl start = QUrl::fromLocalFile(QStringLiteral("/srv/start"));
    const QUrl share(QStringLiteral("smb://host/share/"));
    QTest::newRow("file dialog, nowhere reported") << false << false << QUrl() << QString() << start;
    QTest::newRow("file dialog, entered a share") << false << true << share << QString() << share;
    QTest::newRow("directory dialog, entered a folder")
        << true << true << QUrl::fromLocalFile(QStringLiteral("/srv/start/sub")) << QString()
        << QUrl::fromLocalFile(QStringLiteral("/srv/start/sub"));
    // An empty URL is no place to be in, so the report is ignored and the start directory stands.
    QTest::newRow("file dialog, an empty report") << false << true << QUrl() << QString() << start;
    // The application's own request is newer than the report and replaces the share.
    QTest::newRow("file dialog, then sent elsewhere by the application")
        << false << true << share << QStringLiteral("setDirectory") << QUrl::fromLocalFile(QStringLiteral("/home"));
    // A new showing begins at the initial directory again, so the share from the previous one is
    // forgotten.
    QTest::newRow("directory dialog, then shown again") << true << true << share << QStringLiteral("show") << start;
}

void tst_FileDialogHelper::directoryFromLibrary()
{
    QFETCH(bool, directories);
    QFETCH(bool, reported);
    QFETCH(QUrl, entered);
    QFETCH(QString, then);
    QFETCH(QUrl, expected);

    HelperFixture f;
    f.options->setOption(QFileDialogOptions::ShowDirsOnly, directories);
    f.options->setInitialDirectory(QUrl::fromLocalFile(QStringLiteral("/srv/start")));
    // Holds before any dialog exists: the options alone are enough for an answer.
    QCOMPARE(f.helper->directory(), QUrl::fromLocalFile(QStringLiteral("/srv/start")));
    QVERIFY(f.show());
    QObject *dialog = directories ? static_cast<QObject *>(onlyDirDialog()) : onlyFileDialog();
    QVERIFY(dialog);

    // An application that asks when Qt tells it gets the new directory.
    QUrl whenTold;
    // Asks from within the signal. The helper therefore has to store the new directory before it
    // passes the signal on; the other way round, this slot would still read the old one.
    connect(f.helper.get(), &QPlatformFileDialogHelper::directoryEntered, this,
            [&] { whenTold = f.helper->directory(); });
    if (reported)
        QMetaObject::invokeMethod(dialog, "directoryUrlEntered", Q_ARG(QUrl, entered));
    // Rows without a usable report leave nothing to compare here; the check at the end covers
    // them.
    if (!entered.isEmpty())
        QCOMPARE(whenTold, entered);

    if (then == QLatin1String("setDirectory")) {
        // As QFileDialog::setDirectoryUrl() does.
        f.options->setInitialDirectory(expected);
        f.helper->setDirectory(expected);
    } else if (then == QLatin1String("show")) {
        // Hiding first ends the current showing, so the next show() counts as a new one.
        f.helper->hide();
        QVERIFY(f.show());
    }
    QCOMPARE(f.helper->directory(), expected);
}

void tst_FileDialogHelper::extraObjectNeverDangles()
{
    HelperFixture f;
    QVERIFY(f.show());
    ZelFileDialog *dialog = onlyFileDialog();
    const QVariant published = qApp->property(fileDialogExtraProperty);
    // Readers take the object out with value<QObject *>(), so the stored type has to be exactly
    // that pointer and not one to a subclass.
    QCOMPARE(published.userType(), int(QMetaType::QObjectStar));
    QPointer<QObject> extra = DialogRecorder::answers(dialog).extraObject;
    QVERIFY(extra);
    QCOMPARE(published.value<QObject *>(), extra.data());

    // The library ends the extra object while its dialog lives on.
    delete extra.data();
    // The dialog is still alive, so the withdrawal comes from the end of the object itself.
    QVERIFY(!qApp->property(fileDialogExtraProperty).isValid());
}

// The opposite case of extraObjectNeverDangles(): here the dialog goes and the object stays, so
// watching the object's end is not enough. The helper must also withdraw the property when it
// deletes the dialog.
void tst_FileDialogHelper::extraObjectFollowsItsDialog()
{
    // A library may keep the extra object longer than the dialog; the
    // property names the current file dialog's, so it goes with the dialog.
    DialogRecorder::setExtraOutlivesDialog(true);
    HelperFixture f;
    QVERIFY(f.show());
    // With the setting above, nobody deletes the object along with the dialog, so the test takes
    // it over.
    std::unique_ptr<QObject> extra(DialogRecorder::answers(onlyFileDialog()).extraObject.data());
    QCOMPARE(publishedExtra(), extra.get());

    f.helper->hide();
    f.options->setOption(QFileDialogOptions::ShowDirsOnly, true);
    f.helper->setFilter();
    // Switched back before the checks, because a failing one returns from the function and would
    // leave the setting on for later tests.
    DialogRecorder::setExtraOutlivesDialog(false);
    QVERIFY(DialogRecorder::fileDialogs().isEmpty());
    QVERIFY(!qApp->property(fileDialogExtraProperty).isValid());
}

// The property has room for one object while helpers may be many. A helper that goes may clear it
// only if the object in it is its own; otherwise the end of the first would withdraw the object of
// the second.
void tst_FileDialogHelper::extraObjectOfSeveralHelpers()
{
    auto first = std::make_unique<HelperFixture>();
    QVERIFY(first->show());
    auto second = std::make_unique<HelperFixture>();
    QVERIFY(second->show());
    QCOMPARE(DialogRecorder::fileDialogs().size(), 2);
    QObject *secondExtra = DialogRecorder::answers(DialogRecorder::fileDialogs().at(1)).extraObject;
    QCOMPARE(publishedExtra(), secondExtra);

    // The newest publication stays while an older helper goes.
    first.reset();
    QCOMPARE(publishedExtra(), secondExtra);
    second.reset();
    QVERIFY(!qApp->property(fileDialogExtraProperty).isValid());
}

void tst_FileDialogHelper::extraObjectWatchedOnce()
{
    // A library that lends every dialog the same long-lived object.
    auto shared = std::make_unique<WatchedObject>();
    // Taken as a base line before any helper has seen the object, so the checks further down count
    // only added connections.
    const int unwatched = shared->watchers();
    DialogRecorder::setSharedExtraObject(shared.get());
    const auto notShared = qScopeGuard([] { DialogRecorder::setSharedExtraObject(nullptr); });
    // Each round publishes the same object and then destroys its helper. Connecting anew each time
    // would pile up watchers on an object that lives on: five here and two more in the block
    // below, seven instead of one.
    for (int i = 0; i < 5; ++i) {
        HelperFixture f;
        QVERIFY(f.show());
        QCOMPARE(publishedExtra(), shared.get());
    }
    {
        // Two helpers alive at the same time, which the loop above does not cover.
        HelperFixture first;
        HelperFixture second;
        QVERIFY(first.show());
        QVERIFY(second.show());
    }
    QCOMPARE(shared->watchers(), unwatched + 1);

    // The one watch still withdraws the property when the object ends.
    HelperFixture f;
    // The property needs to be published again, since the helpers before this one are gone. This
    // helper stays alive while the object ends, so the withdrawal can come only from the watch on
    // the object.
    QVERIFY(f.show());
    QCOMPARE(publishedExtra(), shared.get());
    QCOMPARE(shared->watchers(), unwatched + 1);
    shared.reset();
    QVERIFY(!qApp->property(fileDialogExtraProperty).isValid());
}

void tst_FileDialogHelper::deletedWhileShown_data()
{
    QTest::addColumn<bool>("directories");
    QTest::newRow("file dialog") << false;
    QTest::newRow("directory dialog") << true;
}

// An application may destroy its QFileDialog while it is open. The helper then has to delete the
// library's dialog, which in turn must leave neither an extra object nor a published pointer
// behind.
void tst_FileDialogHelper::deletedWhileShown()
{
    QFETCH(bool, directories);
    auto f = std::make_unique<HelperFixture>();
    f->options->setOption(QFileDialogOptions::ShowDirsOnly, directories);
    QVERIFY(f->show());
    const QObject *dialog = directories ? static_cast<QObject *>(onlyDirDialog()) : onlyFileDialog();
    QVERIFY(dialog);
    // Null from the outset for a directory dialog, which publishes no extra object; the check on
    // it below then holds trivially.
    const QPointer<QObject> extra = directories ? nullptr : DialogRecorder::answers(dialog).extraObject.data();

    f.reset();
    // The pointer serves as a key into the record, which keeps the calls of a dialog that no
    // longer exists. Nothing is read through it.
    QCOMPARE(DialogRecorder::functions(dialog).constLast(), QByteArray("delete"));
    QVERIFY(DialogRecorder::fileDialogs().isEmpty());
    QVERIFY(DialogRecorder::dirDialogs().isEmpty());
    QVERIFY(!extra);
    QVERIFY(!qApp->property(fileDialogExtraProperty).isValid());
}

void tst_FileDialogHelper::styleHint_data()
{
    QTest::addColumn<bool>("external");
    QTest::newRow("in-process dialogs") << false;
    QTest::newRow("external dialogs") << true;
}

// Only an in-process dialog is a window of this Qt application. For an external one the helper
// must fall back to Qt's default answer, which the test also requires to be false.
void tst_FileDialogHelper::styleHint()
{
    QFETCH(bool, external);
    DialogRecorder::setExternal(external);
    HelperFixture f;
    const QVariant isQtWindow = f.helper->styleHint(QPlatformDialogHelper::DialogIsQtWindow);
    if (external) {
        QCOMPARE(isQtWindow, QPlatformDialogHelper::defaultStyleHint(QPlatformDialogHelper::DialogIsQtWindow));
        QVERIFY(!isQtWindow.toBool());
    } else {
        QCOMPARE(isQtWindow, QVariant(true));
    }
    // A value past the hint the helper answers itself, to show that whatever it does not know goes
    // to Qt's default.
    const auto unknown = QPlatformDialogHelper::StyleHint(QPlatformDialogHelper::DialogIsQtWindow + 7);
    QCOMPARE(f.helper->styleHint(unknown), QPlatformDialogHelper::defaultStyleHint(unknown));
}

// The window handed in is two levels down, so taking the direct parent would give middle and not
// top. The rule is the same for in-process and external dialogs.
void tst_FileDialogHelper::parentIsTopLevel()
{
    QWindow top;
    QWindow middle(&top);
    QWindow child(&middle);
    for (bool external : {false, true}) {
        DialogRecorder::setExternal(external);
        HelperFixture f;
        QVERIFY(f.show(&child));
        QCOMPARE(DialogRecorder::answers(onlyFileDialog()).lastParent.data(), &top);
    }
}

// A window has the focus here, so the external case has all that a client leader lookup starts
// from, except an X server. The helper must notice the platform and pass a null parent instead of
// asking for an X connection.
void tst_FileDialogHelper::noLookupOffX11()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    QWindow focus;
    focus.show();
    focus.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&focus));
    QCOMPARE(QGuiApplication::focusWindow(), &focus);

    for (bool external : {false, true}) {
        DialogRecorder::setExternal(external);
        HelperFixture f;
        QVERIFY(f.show());
        const QVector<DialogCall> parameters = DialogRecorder::callsOf(onlyFileDialog(), "setWindowParameters");
        QCOMPARE(parameters.size(), 1);
        // The parent is the third argument of setWindowParameters, after the flags and the
        // modality. That the call was made exactly once is checked first, so there is an entry to
        // read.
        QCOMPARE(parameters.constFirst().arguments.at(2).value<QObject *>(), nullptr);
    }
}

// An offset is the number of methods or properties inherited, so a count equal to it means that
// the class adds none of its own. The casts by name must lead to the same object, for the class
// itself and for its Qt base.
void tst_FileDialogHelper::metaObject()
{
    ZelPlatformFileDialogHelper helper;
    const QMetaObject *meta = helper.metaObject();
    QCOMPARE(meta->className(), "ZelPlatformFileDialogHelper");
    QCOMPARE(meta->superClass(), &QPlatformFileDialogHelper::staticMetaObject);
    QCOMPARE(meta->methodCount(), meta->methodOffset());
    QCOMPARE(meta->propertyCount(), meta->propertyOffset());
    QCOMPARE(helper.qt_metacast("ZelPlatformFileDialogHelper"), static_cast<void *>(&helper));
    QCOMPARE(helper.qt_metacast("QPlatformFileDialogHelper"),
             static_cast<void *>(static_cast<QPlatformFileDialogHelper *>(&helper)));
    QVERIFY(!helper.parent());
}

void tst_FileDialogHelper::dialogSelection_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("native");
    QTest::addColumn<bool>("expected");
    const struct {
        const char *name;
        QPlatformTheme::DialogType type;
    } types[] = {
        {"file", QPlatformTheme::FileDialog},
        {"colour", QPlatformTheme::ColorDialog},
        {"font", QPlatformTheme::FontDialog},
        {"message", QPlatformTheme::MessageDialog},
    };
    // Four types times two switch positions make eight rows. Only the file dialog with the switch
    // on is expected to be native; addRow() formats the row names as printf() would.
    for (const auto &t : types) {
        for (bool native : {true, false}) {
            QTest::addRow("%s dialog, native switch %s", t.name, native ? "on" : "off")
                << int(t.type) << native << (native && t.type == QPlatformTheme::FileDialog);
        }
    }
}

// The two functions have to agree: Qt asks the first whether a native dialog exists and the second
// to create it. A yes followed by a null helper, or the reverse, fails here.
void tst_FileDialogHelper::dialogSelection()
{
    QFETCH(int, type);
    QFETCH(bool, native);
    QFETCH(bool, expected);
    ZelPlatformTheme theme;
    theme.useNativeFileDialog = native;
    const auto dialogType = QPlatformTheme::DialogType(type);
    QCOMPARE(theme.usePlatformNativeDialog(dialogType), expected);
    // The helper comes without a parent, so whoever asked for it owns it and has to delete it.
    std::unique_ptr<QPlatformDialogHelper> helper(theme.createPlatformDialogHelper(dialogType));
    QCOMPARE(helper != nullptr, expected);
    if (helper) {
        QCOMPARE(helper->metaObject()->className(), "ZelPlatformFileDialogHelper");
        QVERIFY(!helper->parent());
    }
}

void tst_FileDialogHelper::reloadClearsNativeSwitch()
{
    ZelPlatformTheme theme;
    // With no settings file in the isolated environment, the switch is on by default. Were it off
    // already, the reload below would prove nothing.
    QVERIFY(theme.useNativeFileDialog);
    std::unique_ptr<QPlatformDialogHelper> earlier(theme.createPlatformDialogHelper(QPlatformTheme::FileDialog));
    QVERIFY(earlier);

    QVERIFY(TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nfileDialog\\useNative=false\n"));
    // Reads the file written just before. From here on the theme refuses native file dialogs,
    // though it is the same object that handed out a helper a moment ago.
    theme.loadSettings();
    QVERIFY(!theme.usePlatformNativeDialog(QPlatformTheme::FileDialog));
    QVERIFY(!theme.createPlatformDialogHelper(QPlatformTheme::FileDialog));

    // A helper handed out before the reload keeps working.
    auto *fileHelper = static_cast<QPlatformFileDialogHelper *>(earlier.get());
    // This helper was created directly and not through HelperFixture, so it has no options until
    // it is given some; show() reads them.
    fileHelper->setOptions(QFileDialogOptions::create());
    QVERIFY(fileHelper->show(Qt::Dialog, Qt::ApplicationModal, nullptr));
    QVERIFY(onlyFileDialog());
    // Takes the dialog along, as cleanup() requires. The settings file is removed as well, because
    // other tests construct a theme from the same path and expect the default.
    earlier.reset();
    QVERIFY(TestEnvironment::removeFile(TestEnvironment::toolkitSettingsPath()));
}

QTEST_MAIN(tst_FileDialogHelper)
#include "tst_filedialoghelper.moc"
