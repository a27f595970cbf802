// An application under the theme asks QFileDialog for files and directories,
// and a person picks them with the keyboard in whatever dialog appears. Built
// twice: with the toolkit's native-dialog switch on (the default), the dialog
// is the desktop library's, shown by the theme; with it off, Qt's own.

#include "person.h"
#include "testenvironment.h"
#include "themecontract.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#ifndef ZEL_NATIVE_DIALOGS
#error "ZEL_NATIVE_DIALOGS must be 1 or 0"
#endif

// Each test that needs an answer creates its Person before it opens the dialog, because the static
// QFileDialog functions and exec() return only when the dialog has closed. What the person met is
// read from that Person afterwards. The tests share nothing but the temporary directory.
class tst_NativeDialogs : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain() before it constructs the application, so the isolated
    // environment and the settings file are in place before Qt or the theme can read them.
    static void initMain()
    {
        TestEnvironment::isolate();
        // Only the build with the switch off writes the setting; the other leaves it unset and so
        // tests the default. The doubled backslash puts a single one in the file, which QSettings
        // reads as a separator between key groups.
        if (!ZEL_NATIVE_DIALOGS)
            TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nfileDialog\\useNative=false\n");
    }

private Q_SLOTS:
    void initTestCase();
    void init();
    void openFile();
    void existingDirectory();
    void saveWithDefaultSuffix();
    void saveOverExisting_data();
    void saveOverExisting();
    void keptAboveParent();
    void deletedWhileShown();

private:
    // Which dialog the person used: the library's, with the application's own
    // QFileDialog held off screen, or the application's own on screen.
    void checkWhoseDialog(const Person &person, bool fileDialog);
    QString path(const QString &name) const { return QDir(m_files.path()).filePath(name); }

    // One directory serves the whole run and is removed with the test object. The save tests only
    // ask for names and write nothing, so alpha.txt and beta stay as initTestCase() made them.
    QTemporaryDir m_files;
};

void tst_NativeDialogs::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_files.isValid());
    // alpha.txt has to exist on disk: the open tests choose it, and saveOverExisting() needs a
    // file that would be replaced.
    QFile alpha(path(QStringLiteral("alpha.txt")));
    QVERIFY(alpha.open(QIODevice::WriteOnly));
    alpha.write("alpha\n");
    alpha.close();
    QVERIFY(QDir(m_files.path()).mkdir(QStringLiteral("beta")));
}

void tst_NativeDialogs::init()
{
    // Every dialog of the previous test has gone.
    QTRY_VERIFY(std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                             [](QWidget *widget) { return qobject_cast<QDialog *>(widget) != nullptr; }));
}

// A failed check in here returns from this helper only, not from the test that called it, so
// callers look at QTest::currentTestFailed() before they go on. The fileDialog argument matters
// only with the native switch on.
void tst_NativeDialogs::checkWhoseDialog(const Person &person, bool fileDialog)
{
    QVERIFY(!person.gaveUp);
    QVERIFY(person.seen);
    if (ZEL_NATIVE_DIALOGS) {
        QCOMPARE(person.hiddenFileDialogs, 1);
        QVERIFY(person.className != "QFileDialog");
        // Only file dialogs are held to the extra object being the dialog on screen;
        // existingDirectory() passes false and leaves this out.
        if (fileDialog)
            QCOMPARE(person.extraObject, person.seen);
    } else {
        QCOMPARE(person.hiddenFileDialogs, 0);
        QCOMPARE(person.className, QByteArray("QFileDialog"));
        QCOMPARE(person.extraObject, nullptr);
    }
}

void tst_NativeDialogs::openFile()
{
    Person person(QStringLiteral("alpha.txt"));
    const QString chosen = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Open a file"), m_files.path(),
                                                        QStringLiteral("Text (*.txt);;All (*)"));
    checkWhoseDialog(person, true);
    // Without this return, a test whose dialog was the wrong one or was never answered would go on
    // to compare results that mean nothing.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(person.title, QStringLiteral("Open a file"));
    QCOMPARE(chosen, path(QStringLiteral("alpha.txt")));
}

void tst_NativeDialogs::existingDirectory()
{
    // The name is typed relative to the directory the dialog opens in, so "beta" must come back as
    // the full path below m_files.
    Person person(QStringLiteral("beta"));
    const QString chosen = QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Pick a directory"),
                                                             m_files.path());
    checkWhoseDialog(person, false);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(chosen, path(QStringLiteral("beta")));
}

void tst_NativeDialogs::saveWithDefaultSuffix()
{
    // A dialog object is used here instead of getSaveFileName(), so that the spies can be attached
    // before exec() runs.
    QFileDialog dialog(nullptr, QStringLiteral("Save the report"), m_files.path());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    QSignalSpy fileSelected(&dialog, &QFileDialog::fileSelected);
    QSignalSpy filesSelected(&dialog, &QFileDialog::filesSelected);
    QSignalSpy urlSelected(&dialog, &QFileDialog::urlSelected);
    Person person(QStringLiteral("report"));
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    checkWhoseDialog(person, true);
    if (QTest::currentTestFailed())
        return;
    // The typed "report" has no suffix, so the default "txt" is added and the choice becomes
    // report.txt.
    const QString expected = path(QStringLiteral("report.txt"));
    QCOMPARE(dialog.selectedFiles(), QStringList{expected});
    // Each choice reaches the application once, as from Qt's own dialog.
    QCOMPARE(fileSelected.count(), 1);
    QCOMPARE(fileSelected.at(0).at(0).toString(), expected);
    QCOMPARE(filesSelected.count(), 1);
    // The one count that differs between the builds: urlSelected() is expected once when the theme
    // shows the dialog, and not at all from Qt's own.
    QCOMPARE(urlSelected.count(), ZEL_NATIVE_DIALOGS ? 1 : 0);
}

void tst_NativeDialogs::saveOverExisting_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("asks before replacing") << true;
    QTest::newRow("told not to ask") << false;
}

void tst_NativeDialogs::saveOverExisting()
{
    QFETCH(bool, confirm);
    Person person(QStringLiteral("alpha.txt"));
    const QString chosen = QFileDialog::getSaveFileName(
        nullptr, QStringLiteral("Save"), m_files.path(), QString(), nullptr,
        confirm ? QFileDialog::Options() : QFileDialog::DontConfirmOverwrite);
    checkWhoseDialog(person, true);
    if (QTest::currentTestFailed())
        return;
    // alpha.txt exists, so the question must appear exactly when confirm is true. The path
    // returned is the same in both rows.
    QCOMPARE(person.answeredQuestion, confirm);
    QCOMPARE(chosen, path(QStringLiteral("alpha.txt")));
}

void tst_NativeDialogs::keptAboveParent()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Main window"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    Person person(QStringLiteral("alpha.txt"));
    const QString chosen = QFileDialog::getOpenFileName(&window, QStringLiteral("Open"), m_files.path());
    checkWhoseDialog(person, true);
    if (QTest::currentTestFailed())
        return;
    // The parent was exposed before the dialog opened, so its window already exists on the X
    // server and its id can be compared with the one the dialog is transient for.
    QCOMPARE(person.transientFor, xcb_window_t(window.winId()));
    QCOMPARE(chosen, path(QStringLiteral("alpha.txt")));
}

void tst_NativeDialogs::deletedWhileShown()
{
    // Allocated on the heap and shown with open(), which returns at once, so the test itself can
    // delete the dialog while it is on screen.
    auto *dialog = new QFileDialog(nullptr, QStringLiteral("Going away"), m_files.path());
    dialog->open();
    auto visibleFileDialog = [] {
        const QWidgetList widgets = QApplication::topLevelWidgets();
        return std::any_of(widgets.cbegin(), widgets.cend(),
                           [](QWidget *widget) { return qobject_cast<QFileDialog *>(widget) && onScreen(widget); });
    };
    QTRY_VERIFY(visibleFileDialog());
    // The application property is set only while the theme shows a library dialog, so its presence
    // must match the build.
    QCOMPARE(qApp->property(fileDialogExtraProperty).isValid(), bool(ZEL_NATIVE_DIALOGS));

    delete dialog;
    // No events are processed between the delete and these checks: the dialog on screen and the
    // property must be gone by the time the destructor returns, not at some later turn of the
    // event loop.
    const QWidgetList widgets = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(widgets.cbegin(), widgets.cend(),
                         [](QWidget *widget) { return qobject_cast<QFileDialog *>(widget) != nullptr; }));
    QVERIFY(!qApp->property(fileDialogExtraProperty).isValid());
}

QTEST_MAIN(tst_NativeDialogs)
#include "tst_nativedialogs.moc"
