// An application under the theme gives its file dialog options no dialog
// should take on trust (URLs of other schemes, filter lists and titles of a
// megabyte, suffixes that name other directories) and deletes the dialog at
// the points where applications do. A person at the screen answers whatever
// dialog appears. Built twice: with the toolkit's native-dialog switch on, the
// desktop library's dialog is shown by the theme; with it off, Qt's own. What
// an application gets from Qt's own dialog, it gets from ours: the same
// answer, and no crash where Qt's own dialog has none.

#include "person.h"
#include "testenvironment.h"
#include "themecontract.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <memory>

#ifndef ZEL_NATIVE_DIALOGS
#error "ZEL_NATIVE_DIALOGS must be 1 or 0"
#endif

namespace {

enum Option { DirectoryUrl, SelectedUrl, SidebarUrls, NameFilters, NameFilter, Title, DefaultSuffix };

void apply(QFileDialog &dialog, Option option, const QVariant &value)
{
    switch (option) {
    case DirectoryUrl:
        dialog.setDirectoryUrl(value.toUrl());
        break;
    case SelectedUrl:
        dialog.selectUrl(value.toUrl());
        break;
    case SidebarUrls:
        dialog.setSidebarUrls(value.value<QList<QUrl>>());
        break;
    case NameFilters:
        dialog.setNameFilters(value.toStringList());
        break;
    case NameFilter:
        dialog.setNameFilter(value.toString());
        break;
    case Title:
        dialog.setWindowTitle(value.toString());
        break;
    case DefaultSuffix:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(value.toString());
        break;
    }
}

QWidget *visibleFileDialog()
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    const auto found = std::find_if(widgets.cbegin(), widgets.cend(), [](QWidget *widget) {
        return qobject_cast<QFileDialog *>(widget) && onScreen(widget);
    });
    return found == widgets.cend() ? nullptr : *found;
}

bool noFileDialogLeft()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QWidgetList widgets = QApplication::topLevelWidgets();
    return std::none_of(widgets.cbegin(), widgets.cend(),
                        [](QWidget *widget) { return qobject_cast<QFileDialog *>(widget) != nullptr; });
}

// Where the application deletes its dialog, in the middle of exec(). Never
// with a plain delete in the dialog's own accepted(), rejected() or
// finished(): QFileDialog::done() works on itself after emitting them, for Qt's
// own dialog as much as for ours, so applications use deleteLater() there.
enum Deletion {
    FromTimerWhileShown,     // a timer of the application, once the dialog is on screen
    LaterInFinished,         // deleteLater() in QDialog::finished(), the person having chosen
    InLibraryAboutToAccept,  // the library dialog's aboutToAccept(), reached through the extra object
    InLibraryAccepted,       // the library dialog's accepted(), likewise
    InLibraryRejected,       // the library dialog's rejected(), the person having cancelled
};

} // namespace

Q_DECLARE_METATYPE(Option)
Q_DECLARE_METATYPE(Deletion)

class tst_HostileDialogs : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        TestEnvironment::isolate();
        if (!ZEL_NATIVE_DIALOGS)
            TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), "[Qt]\nfileDialog\\useNative=false\n");
    }

public Q_SLOTS:
    // Reached by name from the library dialog's signals.
    void deleteVictim() { delete m_victim.data(); }

private Q_SLOTS:
    void initTestCase();
    void init();
    void hostileOptions_data();
    void hostileOptions();
    void deletedDuringExec_data();
    void deletedDuringExec();
    void deletedWhileOpen();
    void libraryDialogDeletedDuringExec();

private:
    QString path(const QString &name) const { return QDir(m_files.path()).filePath(name); }

    QTemporaryDir m_files;
    QPointer<QFileDialog> m_victim;
};

void tst_HostileDialogs::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_files.isValid());
    QFile alpha(path(QStringLiteral("alpha.txt")));
    QVERIFY(alpha.open(QIODevice::WriteOnly));
    alpha.close();
}

void tst_HostileDialogs::init()
{
    QTRY_VERIFY(noFileDialogLeft());
    QVERIFY(!qApp->property(fileDialogExtraProperty).isValid());
}

void tst_HostileDialogs::hostileOptions_data()
{
    QTest::addColumn<Option>("option");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("typed");    // into the file-name field; relative to the test's directory unless absolute
    QTest::addColumn<QString>("expected"); // the chosen file, relative to the test's directory

    const QString alpha = QStringLiteral("alpha.txt");
    const QString absoluteAlpha = path(alpha);
    // A directory the dialog cannot show leaves it somewhere else, so the
    // person types the whole path.
    QTest::newRow("directory on a web server")
        << DirectoryUrl << QVariant(QUrl(QStringLiteral("http://example.org/files/"))) << absoluteAlpha << alpha;
    QTest::newRow("directory of an unknown scheme")
        << DirectoryUrl << QVariant(QUrl(QStringLiteral("zz+x-1.0:whatever"))) << absoluteAlpha << alpha;
    QTest::newRow("directory as a file URL with a host")
        << DirectoryUrl << QVariant(QUrl(QStringLiteral("file://server/share/"))) << absoluteAlpha << alpha;
    QTest::newRow("directory with percent-encoded control characters")
        << DirectoryUrl << QVariant(QUrl(QStringLiteral("file:///tmp/a%00b%0Ac%1B/"))) << absoluteAlpha << alpha;
    QTest::newRow("selection on a web server")
        << SelectedUrl << QVariant(QUrl(QStringLiteral("https://example.org/alpha.txt"))) << alpha << alpha;
    QTest::newRow("selection of a data URL")
        << SelectedUrl << QVariant(QUrl(QStringLiteral("data:text/plain,alpha"))) << alpha << alpha;
    QTest::newRow("places of every odd kind")
        << SidebarUrls
        << QVariant::fromValue(QList<QUrl>{
               QUrl(QStringLiteral("http://example.org/")), QUrl(), QUrl(QStringLiteral("http:")),
               QUrl(QStringLiteral("file://server/share")), QUrl(QStringLiteral("file:relative")),
               QUrl(QStringLiteral("javascript:alert(1)")), QUrl(QStringLiteral("smb://host/share")),
               QUrl::fromLocalFile(m_files.path())})
        << alpha << alpha;

    QStringList manyFilters;
    manyFilters.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        manyFilters.append(QStringLiteral("Kind %1 (*.k%1)").arg(i));
    manyFilters.append(QStringLiteral("All (*)"));
    QTest::newRow("100001 name filters") << NameFilters << QVariant(manyFilters) << alpha << alpha;
    QTest::newRow("no name filter at all") << NameFilters << QVariant(QStringList()) << alpha << alpha;
    QTest::newRow("name filter of a megabyte")
        << NameFilter << QVariant(QStringLiteral("Huge (*.") + QString(1 << 20, QLatin1Char('x')) + QStringLiteral(")"))
        << alpha << alpha;
    QTest::newRow("name filter of 16384 patterns")
        << NameFilter << QVariant(QStringLiteral("Many (") + QStringLiteral("*.p ").repeated(1 << 14) + QStringLiteral("*)"))
        << alpha << alpha;

    QTest::newRow("title of a megabyte") << Title << QVariant(QString(1 << 20, QLatin1Char('T'))) << alpha << alpha;
    QTest::newRow("title of control characters and a lone surrogate")
        << Title << QVariant(QStringLiteral("a\nb\tc\x1b[31m") + QChar(0xd800) + QChar(0) + QStringLiteral("end"))
        << alpha << alpha;

    QTest::newRow("default suffix naming a subdirectory")
        << DefaultSuffix << QVariant(QStringLiteral("sub/dir")) << QStringLiteral("report")
        << QStringLiteral("report.sub/dir");
    QTest::newRow("default suffix climbing out")
        << DefaultSuffix << QVariant(QStringLiteral("/../../escaped")) << QStringLiteral("report")
        << QStringLiteral("report./../../escaped");
    QTest::newRow("default suffix of control characters")
        << DefaultSuffix << QVariant(QStringLiteral("t\nx\x01")) << QStringLiteral("report")
        << QStringLiteral("report.t\nx\x01");
}

void tst_HostileDialogs::hostileOptions()
{
    QFETCH(Option, option);
    QFETCH(QVariant, value);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    QFileDialog dialog(nullptr, QStringLiteral("Hostile"), m_files.path());
    apply(dialog, option, value);
    Person person(typed);
    const int result = dialog.exec();

    QVERIFY(!person.gaveUp);
    QVERIFY(person.seen);
    QCOMPARE(person.hiddenFileDialogs, ZEL_NATIVE_DIALOGS ? 1 : 0);
    if (option == Title)
        QVERIFY(person.title == value.toString());
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(dialog.selectedFiles(), QStringList{path(expected)});
}

void tst_HostileDialogs::deletedDuringExec_data()
{
    QTest::addColumn<Deletion>("deletion");
    QTest::addColumn<int>("result"); // of exec()
    const int rejected = QDialog::Rejected;
    QTest::newRow("from a timer while shown") << FromTimerWhileShown << rejected;
    QTest::newRow("later, in finished()") << LaterInFinished << int(QDialog::Accepted);
    // The dialog deleted while exec() runs gives Rejected, whatever it was.
    QTest::newRow("in the library dialog's aboutToAccept()") << InLibraryAboutToAccept << rejected;
    QTest::newRow("in the library dialog's accepted()") << InLibraryAccepted << rejected;
    QTest::newRow("in the library dialog's rejected()") << InLibraryRejected << rejected;
}

void tst_HostileDialogs::deletedDuringExec()
{
    QFETCH(Deletion, deletion);
    QFETCH(int, result);
    const bool throughLibrary = deletion >= InLibraryAboutToAccept;
    if (throughLibrary && !ZEL_NATIVE_DIALOGS)
        QSKIP("Qt's own dialog has no library dialog behind it");

    m_victim = new QFileDialog(nullptr, QStringLiteral("Going away"), m_files.path());
    QFileDialog *dialog = m_victim;
    if (deletion == LaterInFinished)
        connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);

    // Acts once the dialog is on screen, from the modal loop. The person
    // comes only then: one who answered before the application listened to
    // the library dialog would leave nothing to test.
    std::unique_ptr<Person> person;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        QWidget *shown = visibleFileDialog();
        if (!shown)
            return;
        watch.stop();
        if (deletion == FromTimerWhileShown) {
            deleteVictim();
            return;
        }
        QObject *extra = qApp->property(fileDialogExtraProperty).value<QObject *>();
        if (throughLibrary) {
            const char *signal = deletion == InLibraryAboutToAccept ? SIGNAL(aboutToAccept())
                : deletion == InLibraryAccepted                     ? SIGNAL(accepted())
                                                                    : SIGNAL(rejected());
            connect(extra, signal, this, SLOT(deleteVictim()));
        }
        person = std::make_unique<Person>(QStringLiteral("alpha.txt"),
                                          deletion == InLibraryRejected ? Person::Escape : Person::TypeAndReturn);
        if (throughLibrary)
            QCOMPARE(extra, shown);
    });
    watch.start(10);

    QCOMPARE(dialog->exec(), result);

    if (person)
        QVERIFY(!person->gaveUp);
    QTRY_VERIFY(!m_victim);
    QTRY_VERIFY(noFileDialogLeft());
    QVERIFY(!qApp->property(fileDialogExtraProperty).isValid());
}

void tst_HostileDialogs::deletedWhileOpen()
{
    // Modeless, as open() shows it: the application lets the dialog go once
    // the person has chosen, and its event loop carries on.
    m_victim = new QFileDialog(nullptr, QStringLiteral("Open"), m_files.path());
    QString chosen;
    connect(m_victim, &QFileDialog::finished, this, [this, &chosen] {
        chosen = m_victim->selectedFiles().value(0);
        m_victim->deleteLater();
    });
    Person person(QStringLiteral("alpha.txt"));
    m_victim->open();
    QTRY_VERIFY(!m_victim);
    QVERIFY(!person.gaveUp);
    QCOMPARE(chosen, path(QStringLiteral("alpha.txt")));
    QVERIFY(noFileDialogLeft());
    QVERIFY(!qApp->property(fileDialogExtraProperty).isValid());
}

void tst_HostileDialogs::libraryDialogDeletedDuringExec()
{
    if (!ZEL_NATIVE_DIALOGS)
        QSKIP("Qt's own dialog has no library dialog behind it");
    // The application deletes what it was lent as the extra object: the
    // library's own dialog, while it runs modally.
    QFileDialog dialog(nullptr, QStringLiteral("Lent"), m_files.path());
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QPointer<QObject> extra;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        QWidget *shown = visibleFileDialog();
        if (!shown)
            return;
        watch.stop();
        extra = qApp->property(fileDialogExtraProperty).value<QObject *>();
        QCOMPARE(extra.data(), shown);
        delete extra.data();
    });
    watch.start(10);
    const int result = dialog.exec();

    QVERIFY(!watch.isActive());
    QVERIFY(!extra);
    QVERIFY(!qApp->property(fileDialogExtraProperty).isValid());
    // The run ended as a cancelled one, and the application's dialog knows it closed.
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(accepted.count(), 0);
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(tst_HostileDialogs)
#include "tst_hostiledialogs.moc"
