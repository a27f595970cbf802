// Our stand-in of the desktop's dialog library, driven directly in an
// application under the theme: every operation has its effect on the widget
// dialog it shows, the signals say what the interface says, and it never asks
// the theme for a native dialog.

#include "person.h"
#include "testenvironment.h"
#include "zeldirdialog.h"
#include "zelfiledialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformtheme.h>

#include <memory>

namespace {

// Gives the widget dialog behind a library dialog, or null once that widget has been deleted. The
// library dialog keeps ownership, so the pointer must not be used after it is destroyed.
QFileDialog *widgetOf(ZelFileDialog &dialog)
{
    return qobject_cast<QFileDialog *>(dialog.extraObject());
}

// Finds the dialog by what is on screen, for typesBox(), where it may belong to either library
// class. Null while nothing is shown, which lets the caller poll it.
QFileDialog *shownFileDialog()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget *widget : widgets) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The rows of the selected places.
QList<int> selectedPlaces(QFileDialog *dialog)
{
    // Rows follow the order of the sidebar URLs. A dialog with no sidebar gives an empty list, so
    // a comparison with an expected row fails instead of crashing.
    QList<int> rows;
    if (auto *places = dialog->findChild<QListView *>(QStringLiteral("sidebar"))) {
        const QModelIndexList selected = places->selectionModel()->selectedRows();
        for (const QModelIndex &index : selected)
            rows.append(index.row());
    }
    return rows;
}

// Stands in for the application's platform theme while it is installed and
// counts how often Qt asks it for a native dialog.
class CountingTheme : public QPlatformTheme
{
public:
    // The previous theme is saved before the global pointer is replaced. The object must live in a
    // scope of its own, since the global points at it until the destructor runs.
    CountingTheme()
        : m_previous(QGuiApplicationPrivate::platform_theme)
    {
        QGuiApplicationPrivate::platform_theme = this;
    }
    // Being a destructor, this also puts the old theme back when a failed QVERIFY leaves the scope
    // early.
    ~CountingTheme() override { QGuiApplicationPrivate::platform_theme = m_previous; }

    // Claims native support for every dialog type, so a dialog that may go native would go on to
    // ask for a helper and be counted.
    bool usePlatformNativeDialog(DialogType) const override { return true; }
    QPlatformDialogHelper *createPlatformDialogHelper(DialogType) const override
    {
        // The null helper leaves Qt to use its widget dialog, so an unwanted request shows up as a
        // count and starts no further library dialog.
        ++asked;
        return nullptr;
    }

    // Mutable because the function that counts is const in QPlatformTheme.
    mutable int asked = 0;

private:
    QPlatformTheme *m_previous;
};

} // namespace

// The tests call the library classes as a theme's helper would, then read the effect from the
// QFileDialog behind them. Where a modal run needs an answer, a Person is created before exec(),
// which does not return until the dialog is closed.
class tst_StandIn : public QObject
{
    Q_OBJECT

public:
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void initTestCase();
    void inProcessWidgetDialogs();
    void operations();
    void places();
    void windowParameters();
    void execEmitsBeforeReturning_data();
    void execEmitsBeforeReturning();
    void aboutToAcceptAppliesToThatAcceptance();
    void replyMayLiftOverwriteQuestion();
    void directories();
    void typesBox_data();
    void typesBox();
    void extraObjectLivesWithItsDialog();
    void deletedDuringExec();

private:
    QString path(const QString &name) const { return QDir(m_files.path()).filePath(name); }

    // Shared by all tests. They only choose names in it, so alpha.txt and beta are there for each
    // of them.
    QTemporaryDir m_files;
};

void tst_StandIn::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_files.isValid());
    QFile alpha(path(QStringLiteral("alpha.txt")));
    QVERIFY(alpha.open(QIODevice::WriteOnly));
    alpha.close();
    QVERIFY(QDir(m_files.path()).mkdir(QStringLiteral("beta")));
}

void tst_StandIn::inProcessWidgetDialogs()
{
    QVERIFY(!ZelFileDialog::isExternal());

    // A QFileDialog that asked our theme would get the theme's helper, which
    // would make a library dialog of its own, and so on.
    {
        // Installed before the dialogs are made, so a request during construction, setOptions(),
        // setVisible() or exec() is counted. The closing brace restores the real theme for the
        // rest of the test.
        CountingTheme theme;
        ZelFileDialog files(nullptr, QStringLiteral("Files"), m_files.path(), QString());
        ZelDirDialog directories(nullptr, QStringLiteral("Directories"), m_files.path());
        // The empty option set does not contain DontUseNativeDialog. The library has to keep that
        // flag by itself, or showing the dialog would ask the theme.
        files.setOptions(QFileDialogOptions::FileDialogOptions());
        directories.setOptions(QFileDialogOptions::FileDialogOptions());
        files.setVisible(true);
        directories.setVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(widgetOf(files)));
        files.setVisible(false);
        directories.setVisible(false);
        // Escape ends the modal run, so no name is needed. That a dialog was seen matters too: a
        // count of zero proves nothing if exec() never showed one.
        Person person(QString(), Person::Escape);
        files.exec();
        QVERIFY(person.seen);
        QCOMPARE(theme.asked, 0);
    }

    ZelFileDialog files(nullptr, QStringLiteral("Files"), m_files.path(), QStringLiteral("Text (*.txt)"));
    QFileDialog *widget = widgetOf(files);
    QVERIFY(widget);
    QVERIFY(widget->testOption(QFileDialog::DontUseNativeDialog));
    QVERIFY(widget->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")));
    QCOMPARE(widget->windowTitle(), QStringLiteral("Files"));
    QCOMPARE(widget->directory().absolutePath(), m_files.path());
    QCOMPARE(widget->nameFilters(), QStringList{QStringLiteral("Text (*.txt)")});

    // The same rule seen on the widget itself: options that leave out DontUseNativeDialog must not
    // clear it.
    files.setOptions(QFileDialogOptions::FileDialogOptions());
    QVERIFY(widget->testOption(QFileDialog::DontUseNativeDialog));
    files.setVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    QVERIFY(onScreen(widget));
    files.setVisible(false);
    QTRY_VERIFY(!widget->isVisible());
}

// The dialog is never shown here. Each setter must reach the widget at once, so the widget can be
// read straight after the call.
void tst_StandIn::operations()
{
    ZelFileDialog dialog(nullptr, QString(), m_files.path(), QString());
    QFileDialog *widget = widgetOf(dialog);

    dialog.setDirectory(path(QStringLiteral("beta")));
    QCOMPARE(widget->directory().absolutePath(), path(QStringLiteral("beta")));
    // An empty directory is ignored, so the dialog stays in beta instead of moving to some
    // default.
    dialog.setDirectory(QString());
    QCOMPARE(widget->directory().absolutePath(), path(QStringLiteral("beta")));
    dialog.setDirectory(m_files.path());

    dialog.setNameFilters({QStringLiteral("Text (*.txt)"), QStringLiteral("All (*)")});
    QCOMPARE(widget->nameFilters(), (QStringList{QStringLiteral("Text (*.txt)"), QStringLiteral("All (*)")}));
    dialog.selectNameFilter(QStringLiteral("All (*)"));
    QCOMPARE(dialog.selectedNameFilter(), QStringLiteral("All (*)"));

    dialog.setFileMode(QFileDialogOptions::ExistingFiles);
    QCOMPARE(widget->fileMode(), QFileDialog::ExistingFiles);
    // 99 is not a file mode and must change nothing. ExistingFiles was set first because it
    // differs from QFileDialog's initial AnyFile, so a fall back to the default would be noticed.
    dialog.setFileMode(99);
    QCOMPARE(widget->fileMode(), QFileDialog::ExistingFiles);
    dialog.setFileMode(QFileDialogOptions::AnyFile);
    dialog.setAcceptMode(QFileDialogOptions::AcceptSave);
    QCOMPARE(widget->acceptMode(), QFileDialog::AcceptSave);
    // Likewise for the accept mode: -1 must leave AcceptSave, which is not the initial value, in
    // place.
    dialog.setAcceptMode(-1);
    QCOMPARE(widget->acceptMode(), QFileDialog::AcceptSave);

    // The library's setting is the inverse of Qt's option: confirming off sets
    // DontConfirmOverwrite, confirming on clears it.
    dialog.setConfirmOverwrite(false);
    QVERIFY(widget->testOption(QFileDialog::DontConfirmOverwrite));
    dialog.setConfirmOverwrite(true);
    QVERIFY(!widget->testOption(QFileDialog::DontConfirmOverwrite));
    dialog.setDefaultSuffix(QStringLiteral("md"));
    QCOMPARE(widget->defaultSuffix(), QStringLiteral("md"));

    // Two flags go in and three are expected on the widget: ReadOnly, DontConfirmOverwrite and the
    // DontUseNativeDialog that the library adds.
    dialog.setOptions(QFileDialogOptions::FileDialogOptions(QFileDialogOptions::ReadOnly)
                      | QFileDialogOptions::DontConfirmOverwrite);
    QCOMPARE(widget->options(),
             QFileDialog::ReadOnly | QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);

    dialog.setWindowTitle(QStringLiteral("Renamed"));
    QCOMPARE(widget->windowTitle(), QStringLiteral("Renamed"));

    dialog.selectFile(path(QStringLiteral("alpha.txt")));
    QCOMPARE(dialog.selectedFiles(), QStringList{path(QStringLiteral("alpha.txt"))});
}

void tst_StandIn::places()
{
    ZelFileDialog dialog(nullptr, QString(), m_files.path(), QString());
    QFileDialog *widget = widgetOf(dialog);
    // Taken before any change, so the last check can tell that the same places came back.
    const QList<QUrl> defaults = widget->sidebarUrls();
    QVERIFY(!defaults.isEmpty());

    // beta is row 0 and the dialog's own directory is row 1. The dialog starts in m_files, so row
    // 1 is selected first, and moving to beta selects row 0.
    const QList<QUrl> chosen{QUrl::fromLocalFile(path(QStringLiteral("beta"))), QUrl::fromLocalFile(m_files.path())};
    dialog.setSidebarUrls(chosen);
    QCOMPARE(widget->sidebarUrls(), chosen);
    // The place of the folder shown is selected, as in Qt's own dialog.
    QCOMPARE(selectedPlaces(widget), QList<int>{1});
    dialog.setDirectory(path(QStringLiteral("beta")));
    QCOMPARE(selectedPlaces(widget), QList<int>{0});
    dialog.setDirectory(m_files.path());
    // An application that names no places gets the usual ones back.
    dialog.setSidebarUrls({});
    QCOMPARE(widget->sidebarUrls(), defaults);
}

void tst_StandIn::windowParameters()
{
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    // The parent as the helper may pass it: a foreign window of the same id.
    std::unique_ptr<QWindow> foreign(QWindow::fromWinId(owner.winId()));
    // The wrapper is declared before the dialog, so it is destroyed after it, and the dialog's
    // transient parent stays valid for as long as the dialog exists.
    QVERIFY(foreign);

    ZelFileDialog dialog(nullptr, QString(), m_files.path(), QString());
    QFileDialog *widget = widgetOf(dialog);
    // The widget has not been shown yet, but its windowHandle() is used just below.
    // setWindowParameters() must therefore have created the native window already.
    dialog.setWindowParameters(Qt::Dialog | Qt::WindowStaysOnTopHint, Qt::WindowModal, foreign.get());
    QVERIFY(widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QCOMPARE(widget->windowModality(), Qt::WindowModal);
    QCOMPARE(widget->windowHandle()->transientParent(), foreign.get());

    dialog.setVisible(true);
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    // Asks the X server and not Qt. The owner's id is the right one to expect because the foreign
    // window wraps that same id.
    QCOMPARE(transientForOnServer(widget), xcb_window_t(owner.winId()));
    dialog.setVisible(false);

    // A child window stands for its top-level window; no parent, for none.
    QWindow child(owner.windowHandle());
    dialog.setWindowParameters(Qt::Dialog, Qt::NonModal, &child);
    QCOMPARE(widget->windowHandle()->transientParent(), owner.windowHandle());
    // The new flags replace the earlier ones. The stay-on-top hint of the first call must not
    // survive a call that leaves it out.
    QVERIFY(!widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // A null parent must clear the transient parent set before, not keep it.
    dialog.setWindowParameters(Qt::Dialog, Qt::NonModal, nullptr);
    QCOMPARE(widget->windowHandle()->transientParent(), nullptr);
}

void tst_StandIn::execEmitsBeforeReturning_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
}

void tst_StandIn::execEmitsBeforeReturning()
{
    QFETCH(bool, accept);
    ZelFileDialog dialog(nullptr, QString(), m_files.path(), QString());
    dialog.setFileMode(QFileDialogOptions::ExistingFile);
    bool running = false;
    int duringExec = 0;
    // Adding the bool counts 1 for a signal that arrives while exec() runs and 0 for one that
    // arrives outside it. Both signals feed the same counter, so a total of 1 means one signal, in
    // time: a late one would give 0, and both together 2.
    connect(&dialog, &ZelFileDialog::accepted, this, [&] { duringExec += running; });
    connect(&dialog, &ZelFileDialog::rejected, this, [&] { duringExec += running; });
    QSignalSpy accepted(&dialog, &ZelFileDialog::accepted);
    QSignalSpy rejected(&dialog, &ZelFileDialog::rejected);
    QSignalSpy chosen(&dialog, &ZelFileDialog::urlsSelected);

    Person person(QStringLiteral("alpha.txt"), accept ? Person::TypeAndReturn : Person::Escape);
    running = true;
    const int result = dialog.exec();
    running = false;

    QVERIFY(!person.gaveUp);
    // The dialog the person answered is the very object lent out as the extra object.
    QCOMPARE(person.seen, dialog.extraObject());
    QCOMPARE(result, accept ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(accepted.count(), accept ? 1 : 0);
    QCOMPARE(rejected.count(), accept ? 0 : 1);
    QCOMPARE(duringExec, 1);
    if (accept) {
        QCOMPARE(dialog.selectedFiles(), QStringList{path(QStringLiteral("alpha.txt"))});
        // The list signal comes once per acceptance and carries the chosen file as a local file
        // URL, matching selectedFiles().
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).value<QList<QUrl>>(),
                 QList<QUrl>{QUrl::fromLocalFile(path(QStringLiteral("alpha.txt")))});
    }
}

void tst_StandIn::aboutToAcceptAppliesToThatAcceptance()
{
    ZelFileDialog dialog(nullptr, QString(), m_files.path(), QString());
    dialog.setAcceptMode(QFileDialogOptions::AcceptSave);
    dialog.setFileMode(QFileDialogOptions::AnyFile);
    QStringList seenAtAcceptance;
    // The handler runs inside the signal, before the choice is final. The suffix it sets must
    // still count, so "notes" becomes notes.md; a library that had fixed the name before emitting
    // would give plain notes.
    connect(&dialog, &ZelFileDialog::aboutToAccept, this, [&dialog] { dialog.setDefaultSuffix(QStringLiteral("md")); });
    // Copies the selection at the moment of accepted(), to show that the suffix is applied by then
    // and not only once exec() has returned.
    connect(&dialog, &ZelFileDialog::accepted, this, [&] { seenAtAcceptance = dialog.selectedFiles(); });
    QSignalSpy selected(&dialog, &ZelFileDialog::urlSelected);

    Person person(QStringLiteral("notes"));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(seenAtAcceptance, QStringList{path(QStringLiteral("notes.md"))});
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.at(0).at(0).toUrl(), QUrl::fromLocalFile(path(QStringLiteral("notes.md"))));
}

void tst_StandIn::replyMayLiftOverwriteQuestion()
{
    ZelFileDialog dialog(nullptr, QString(), m_files.path(), QString());
    dialog.setAcceptMode(QFileDialogOptions::AcceptSave);
    dialog.setConfirmOverwrite(true);
    // alpha.txt exists and confirming is on, so the question would normally be asked. Lifting it
    // from aboutToAccept() works only if the library decides about the question after emitting
    // that signal.
    connect(&dialog, &ZelFileDialog::aboutToAccept, this, [&dialog] { dialog.setConfirmOverwrite(false); });

    Person person(QStringLiteral("alpha.txt"));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QVERIFY(!person.answeredQuestion);
    QCOMPARE(dialog.selectedFiles(), QStringList{path(QStringLiteral("alpha.txt"))});
}

void tst_StandIn::directories()
{
    ZelDirDialog dialog(nullptr, QStringLiteral("Pick"), m_files.path());
    dialog.setOptions(QFileDialogOptions::FileDialogOptions());
    QSignalSpy accepted(&dialog, &ZelDirDialog::accepted);
    QSignalSpy chosen(&dialog, &ZelDirDialog::urlsSelected);

    Person person(QStringLiteral("beta"));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    // Stops the test here if the person met no dialog, as the next lines dereference the pointer.
    QVERIFY(person.dialog);
    QCOMPARE(person.dialog->fileMode(), QFileDialog::Directory);
    // The options passed in were empty, so the directory dialog must have added ShowDirsOnly
    // itself, as it must have chosen the Directory mode.
    QVERIFY(person.dialog->testOption(QFileDialog::ShowDirsOnly));
    QCOMPARE(accepted.count(), 1);
    QCOMPARE(dialog.selectedFiles(), QStringList{path(QStringLiteral("beta"))});
    QCOMPARE(chosen.at(0).at(0).value<QList<QUrl>>(), QList<QUrl>{QUrl::fromLocalFile(path(QStringLiteral("beta")))});
}

void tst_StandIn::typesBox_data()
{
    QTest::addColumn<bool>("directories");
    QTest::addColumn<QString>("types"); // what the box shows
    QTest::addColumn<bool>("usable");   // enabled, and reached with Tab
    // A directory dialog has no file types to choose from, so its box shows a fixed text, is
    // disabled, and is skipped by Tab.
    QTest::newRow("directory dialog") << true << QStringLiteral("Directories") << false;
    QTest::newRow("file dialog") << false << QStringLiteral("Text (*.txt)") << true;
}

void tst_StandIn::typesBox()
{
    QFETCH(bool, directories);
    QFETCH(QString, types);
    QFETCH(bool, usable);

    // Each row fills just one of the two. They are declared outside the branches so that the
    // dialog lives until the test ends.
    std::unique_ptr<ZelDirDialog> dirDialog;
    std::unique_ptr<ZelFileDialog> fileDialog;
    if (directories) {
        dirDialog = std::make_unique<ZelDirDialog>(nullptr, QStringLiteral("Types"), m_files.path());
        dirDialog->setOptions(QFileDialogOptions::FileDialogOptions());
        dirDialog->setVisible(true);
    } else {
        fileDialog = std::make_unique<ZelFileDialog>(nullptr, QStringLiteral("Types"), m_files.path(),
                                                     QStringLiteral("Text (*.txt)"));
        fileDialog->setOptions(QFileDialogOptions::FileDialogOptions());
        fileDialog->setVisible(true);
    }
    QTRY_VERIFY(shownFileDialog());
    QFileDialog *widget = shownFileDialog();
    auto *box = widget->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    QVERIFY(box);
    QCOMPARE(box->currentText(), types);
    QCOMPARE(box->isEnabled(), usable);

    // Round the whole focus chain from the file-name field, as a person does
    // with Tab.
    widget->activateWindow();
    // Qt reports a focus widget only while one of the application's windows is active, so the walk
    // with Tab cannot start earlier.
    QVERIFY(QTest::qWaitForWindowActive(widget));
    auto *field = widget->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    field->setFocus();
    QTRY_VERIFY(field->hasFocus());
    bool reached = false;
    // The walk ends when focus is back at the field. The limit of 50 steps keeps a chain that
    // never returns from looping forever; the check after the loop then fails.
    for (int step = 0; step < 50; ++step) {
        // The key goes to whichever widget has focus now, so each step starts where the last one
        // ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = reached || QApplication::focusWidget() == box;
        if (QApplication::focusWidget() == field)
            break;
    }
    QCOMPARE(QApplication::focusWidget(), field);
    QCOMPARE(reached, usable);
}

void tst_StandIn::extraObjectLivesWithItsDialog()
{
    auto dialog = std::make_unique<ZelFileDialog>(nullptr, QString(), m_files.path(), QString());
    // A QPointer turns null when its object is destroyed, so the check after reset() shows that
    // the widget went together with the library dialog.
    QPointer<QObject> extra = dialog->extraObject();
    QVERIFY(extra);
    dialog.reset();
    QVERIFY(!extra);

    // An application that deletes what it was lent leaves a dialog that does
    // nothing, and a modal run that ends at once.
    ZelFileDialog orphan(nullptr, QString(), m_files.path(), QString());
    // From here the library object is alive without its widget. The calls that follow must cope
    // with that: extraObject() is null, and setDirectory() and setVisible() have nothing to act
    // on.
    delete orphan.extraObject();
    QCOMPARE(orphan.extraObject(), nullptr);
    orphan.setDirectory(m_files.path());
    orphan.setVisible(true);
    QVERIFY(orphan.selectedFiles().isEmpty());
    QSignalSpy rejected(&orphan, &ZelFileDialog::rejected);
    // No Person is needed, as there is no dialog to answer. exec() must return by itself, and
    // still emit rejected() once so that a listener learns the run is over.
    QCOMPARE(orphan.exec(), int(QDialog::Rejected));
    QCOMPARE(rejected.count(), 1);
}

void tst_StandIn::deletedDuringExec()
{
    // On the heap, because the timer's function deletes it while exec() is still on the stack. The
    // QPointer to the widget is a separate local and can be read afterwards.
    auto *dialog = new ZelFileDialog(nullptr, QString(), m_files.path(), QString());
    QPointer<QObject> widget = dialog->extraObject();
    // The zero timer fires only once an event loop runs, which here is the one inside exec(). The
    // function then waits until the widget is on screen before it deletes the dialog.
    QTimer::singleShot(0, dialog, [dialog, widget] {
        QTRY_VERIFY(widget && onScreen(static_cast<QWidget *>(widget.data())));
        delete dialog;
    });
    // exec() must come back although its object is gone. The result is not looked at, and dialog
    // is not used again after this line.
    dialog->exec();
    QVERIFY(!widget);
}

QTEST_MAIN(tst_StandIn)
#include "tst_standin.moc"
