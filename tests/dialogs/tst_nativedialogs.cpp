// An application under the theme asks QFileDialog for files and directories,
// and a person picks them with the keyboard in whatever dialog appears. Built
// twice: with the toolkit's native-dialog switch on (the default), the dialog
// is the desktop library's, shown by the theme; with it off, Qt's own.

#include "testenvironment.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QX11Info>
#include <QtTest>

#include <xcb/xcb.h>

#ifndef ZEL_NATIVE_DIALOGS
#error "ZEL_NATIVE_DIALOGS must be 1 or 0"
#endif

namespace {

const char extraProperty[] = "zelFileDialogExtra";

bool onScreen(QWidget *widget)
{
    return widget->isVisible() && !widget->testAttribute(Qt::WA_DontShowOnScreen) && widget->windowHandle()
        && widget->windowHandle()->isExposed();
}

xcb_window_t transientFor(QWidget *widget)
{
    xcb_connection_t *connection = QX11Info::connection();
    const auto cookie = xcb_get_property(connection, false, xcb_window_t(widget->winId()), XCB_ATOM_WM_TRANSIENT_FOR,
                                         XCB_ATOM_WINDOW, 0, 1);
    QScopedPointer<xcb_get_property_reply_t, QScopedPointerPodDeleter> reply(
        xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || xcb_get_property_value_length(reply.data()) < int(sizeof(xcb_window_t)))
        return XCB_WINDOW_NONE;
    return *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.data()));
}

// The person at the screen. Once a file dialog is on screen, they type a name
// into its file-name field and press Return; if a question follows, they
// answer Yes. What they saw is kept for the test to check.
class Person : public QObject
{
public:
    explicit Person(const QString &text)
        : m_text(text)
    {
        connect(&m_eyes, &QTimer::timeout, this, &Person::look);
        m_eyes.start(20);
        m_patience.start();
    }

    // What they saw of the dialog they typed into; it may be gone by the time
    // the application has its answer.
    QPointer<QFileDialog> dialog;
    const QObject *seen = nullptr;
    QByteArray className;
    QString title;
    int hiddenFileDialogs = -1;        // file dialogs the application held off screen then
    const QObject *extraObject = nullptr; // the application's "zelFileDialogExtra" then
    xcb_window_t transientFor = XCB_WINDOW_NONE;
    bool answeredQuestion = false;
    bool gaveUp = false;

private:
    void look()
    {
        if (m_patience.hasExpired(20000)) {
            // Nothing to act on: close whatever is open so the test fails instead of hanging.
            gaveUp = true;
            m_eyes.stop();
            const QWidgetList widgets = QApplication::topLevelWidgets();
            for (QWidget *widget : widgets) {
                if (auto *open = qobject_cast<QDialog *>(widget))
                    open->reject();
            }
            return;
        }
        const QWidgetList widgets = QApplication::topLevelWidgets();
        if (!seen) {
            for (QWidget *widget : widgets) {
                auto *candidate = qobject_cast<QFileDialog *>(widget);
                if (candidate && onScreen(candidate)) {
                    typeInto(candidate);
                    return;
                }
            }
            return;
        }
        for (QWidget *widget : widgets) {
            auto *question = qobject_cast<QMessageBox *>(widget);
            if (question && onScreen(question) && question->button(QMessageBox::Yes)) {
                answeredQuestion = true;
                m_eyes.stop();
                QPushButton *yes = qobject_cast<QPushButton *>(question->button(QMessageBox::Yes));
                QMetaObject::invokeMethod(
                    yes, [yes] { QTest::mouseClick(yes, Qt::LeftButton); }, Qt::QueuedConnection);
                return;
            }
        }
    }

    void typeInto(QFileDialog *target)
    {
        dialog = target;
        seen = target;
        className = target->metaObject()->className();
        title = target->windowTitle();
        hiddenFileDialogs = 0;
        const QWidgetList widgets = QApplication::topLevelWidgets();
        for (QWidget *widget : widgets) {
            if (qobject_cast<QFileDialog *>(widget) && widget->testAttribute(Qt::WA_DontShowOnScreen))
                ++hiddenFileDialogs;
        }
        extraObject = qApp->property(extraProperty).value<QObject *>();
        transientFor = ::transientFor(target);

        auto *field = target->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        QVERIFY(field);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, m_text);
        // From the event loop, so that a question the dialog asks in reply
        // runs its own loop while this person keeps looking.
        QMetaObject::invokeMethod(
            field, [field] { QTest::keyClick(field, Qt::Key_Return); }, Qt::QueuedConnection);
    }

    QString m_text;
    QTimer m_eyes;
    QElapsedTimer m_patience;
};

} // namespace

class tst_NativeDialogs : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        TestEnvironment::isolate();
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

    QTemporaryDir m_files;
};

void tst_NativeDialogs::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_files.isValid());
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

void tst_NativeDialogs::checkWhoseDialog(const Person &person, bool fileDialog)
{
    QVERIFY(!person.gaveUp);
    QVERIFY(person.seen);
    if (ZEL_NATIVE_DIALOGS) {
        QCOMPARE(person.hiddenFileDialogs, 1);
        QVERIFY(person.className != "QFileDialog");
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
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(person.title, QStringLiteral("Open a file"));
    QCOMPARE(chosen, path(QStringLiteral("alpha.txt")));
}

void tst_NativeDialogs::existingDirectory()
{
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
    const QString expected = path(QStringLiteral("report.txt"));
    QCOMPARE(dialog.selectedFiles(), QStringList{expected});
    // Each choice reaches the application once, as from Qt's own dialog.
    QCOMPARE(fileSelected.count(), 1);
    QCOMPARE(fileSelected.at(0).at(0).toString(), expected);
    QCOMPARE(filesSelected.count(), 1);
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
    QCOMPARE(person.transientFor, xcb_window_t(window.winId()));
    QCOMPARE(chosen, path(QStringLiteral("alpha.txt")));
}

void tst_NativeDialogs::deletedWhileShown()
{
    auto *dialog = new QFileDialog(nullptr, QStringLiteral("Going away"), m_files.path());
    dialog->open();
    auto visibleFileDialog = [] {
        const QWidgetList widgets = QApplication::topLevelWidgets();
        return std::any_of(widgets.cbegin(), widgets.cend(),
                           [](QWidget *widget) { return qobject_cast<QFileDialog *>(widget) && onScreen(widget); });
    };
    QTRY_VERIFY(visibleFileDialog());
    QCOMPARE(qApp->property(extraProperty).isValid(), bool(ZEL_NATIVE_DIALOGS));

    delete dialog;
    const QWidgetList widgets = QApplication::topLevelWidgets();
    QVERIFY(std::none_of(widgets.cbegin(), widgets.cend(),
                         [](QWidget *widget) { return qobject_cast<QFileDialog *>(widget) != nullptr; }));
    QVERIFY(!qApp->property(extraProperty).isValid());
}

QTEST_MAIN(tst_NativeDialogs)
#include "tst_nativedialogs.moc"
