// A live change looks exactly like a fresh start: one of every widget class
// that shows a font or a palette, drawn after the desktop changed its
// settings and announced it, against the same widgets drawn by a second
// process started under the new settings. Where they differ, the widgets
// that differ are named.

#include "livedesktop.h"
#include "testqt.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QColumnView>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QKeySequenceEdit>
#include <QDial>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStringListModel>
#include <QTabBar>
#include <QUndoStack>
#include <QUndoView>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolBox>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Two desktops: colours of every role in role order, the same in the three groups.
QByteArray settings(const char *style, const char *font, const QStringList &roles)
{
    // One comma-separated list serves all three colour groups. Colours are plain ASCII, so Latin-1
    // loses nothing.
    const QByteArray list = roles.join(QStringLiteral(", ")).toLatin1();
    // The font is quoted because an unquoted comma would make an INI reader split it into a list.
    // The doubled backslash writes a single one, the separator for subkeys in this format. A flash
    // time of 0 stops the text cursor from blinking, which could otherwise be caught on in one
    // drawing and off in the other.
    return QByteArray("[Qt]\nstyle=") + style + "\nfont=\"" + font + "\"\ncursorFlashTime=0\nGUIEffects=none\n"
        + "Palette\\active=" + list + "\nPalette\\inactive=" + list + "\nPalette\\disabled=" + list + "\n";
}

QStringList darkRoles()
{
    // The position decides the role, following QPalette::ColorRole, so all 21 entries are needed.
    // The eighteenth, a black, sits where the enumeration has NoRole; without it the tool-tip and
    // placeholder colours after it would move up by one.
    return {QStringLiteral("#e6e6e6"), QStringLiteral("#3a3a40"), QStringLiteral("#55555c"), QStringLiteral("#48484e"),
            QStringLiteral("#1c1c20"), QStringLiteral("#2c2c30"), QStringLiteral("#f0f0f0"), QStringLiteral("#ffffff"),
            QStringLiteral("#e6e6e6"), QStringLiteral("#242428"), QStringLiteral("#303036"), QStringLiteral("#000000"),
            QStringLiteral("#3d6fb4"), QStringLiteral("#ffffff"), QStringLiteral("#7fb0ff"), QStringLiteral("#b07fff"),
            QStringLiteral("#2a2a2e"), QStringLiteral("#000000"), QStringLiteral("#404046"), QStringLiteral("#f0f0f0"),
            QStringLiteral("#8a8a90")};
}

QStringList lightRoles()
{
    // Position for position the counterpart of darkRoles(): the window colour, for instance, is
    // the eleventh entry in both, #e8e9ec here and #303036 there. Entries have to be added or
    // removed in both lists alike.
    return {QStringLiteral("#101010"), QStringLiteral("#dddfe4"), QStringLiteral("#ffffff"), QStringLiteral("#eceef2"),
            QStringLiteral("#8e9095"), QStringLiteral("#b5b7bc"), QStringLiteral("#000000"), QStringLiteral("#ffffff"),
            QStringLiteral("#101010"), QStringLiteral("#ffffff"), QStringLiteral("#e8e9ec"), QStringLiteral("#404040"),
            QStringLiteral("#2a62c9"), QStringLiteral("#ffffff"), QStringLiteral("#0000ee"), QStringLiteral("#551a8b"),
            QStringLiteral("#f4f4f6"), QStringLiteral("#000000"), QStringLiteral("#ffffdc"), QStringLiteral("#000000"),
            QStringLiteral("#707070")};
}

// One of every class with a visible font or palette, each named.
class Gallery : public QMainWindow
{
public:
    // The live process and the fresh one both run this constructor, so its content has to come out
    // the same each time: fixed dates, texts and values, nothing taken from the clock. The object
    // names are what differences() reports and what a test row uses to leave a widget out.
    Gallery()
    {
        setObjectName(QStringLiteral("QMainWindow"));
        QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
        // The entries between them bring a shortcut, a check mark, a separator and a submenu
        // arrow, the parts whose room in the menu depends on the font and the style.
        file->addAction(QStringLiteral("Open"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
        file->addAction(QStringLiteral("A longer entry"))->setCheckable(true);
        file->addSeparator();
        file->addMenu(QStringLiteral("Recent"))->addAction(QStringLiteral("One"));
        file->addAction(QStringLiteral("Quit"))->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
        // Remembered for the menu test, which opens this one.
        popup = file;
        menuBar()->addMenu(QStringLiteral("&Edit"));
        menuBar()->setObjectName(QStringLiteral("QMenuBar"));
        QToolBar *tools = addToolBar(QStringLiteral("Tools"));
        tools->setObjectName(QStringLiteral("QToolBar"));
        // Text only, so that the font shows in the tool bar.
        tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
        tools->addAction(QStringLiteral("Tool"));
        statusBar()->setObjectName(QStringLiteral("QStatusBar"));
        statusBar()->showMessage(QStringLiteral("Status text"));

        auto *dock = new QDockWidget(QStringLiteral("Dock title"), this);
        dock->setObjectName(QStringLiteral("QDockWidget"));
        auto *list = new QListWidget;
        list->setObjectName(QStringLiteral("QListWidget"));
        list->addItems({QStringLiteral("List one"), QStringLiteral("List two")});
        dock->setWidget(list);
        addDockWidget(Qt::LeftDockWidgetArea, dock);

        auto *central = new QWidget;
        auto *grid = new QGridLayout(central);
        int row = 0;
        int column = 0;
        // Names a widget and puts it in the next cell, four to a row: the fifth goes to row 1,
        // column 0. The grid belongs to the central widget, which becomes the parent of what is
        // added and deletes it.
        const auto add = [&](QWidget *widget, const char *name) {
            widget->setObjectName(QLatin1String(name));
            grid->addWidget(widget, row, column);
            if (++column == 4) {
                column = 0;
                ++row;
            }
        };

        auto *mdi = new QMdiArea;
        auto *sub = mdi->addSubWindow(new QLabel(QStringLiteral("MDI child")));
        sub->setWindowTitle(QStringLiteral("Sub window"));
        sub->resize(150, 80);
        add(mdi, "QMdiArea");
        auto *tabs = new QTabWidget;
        tabs->addTab(new QLabel(QStringLiteral("Tab page")), QStringLiteral("First tab"));
        tabs->addTab(new QWidget, QStringLiteral("Second"));
        add(tabs, "QTabWidget");
        auto *toolBox = new QToolBox;
        toolBox->addItem(new QLabel(QStringLiteral("Box page")), QStringLiteral("Tool box item"));
        toolBox->addItem(new QWidget, QStringLiteral("Another item"));
        add(toolBox, "QToolBox");
        auto *table = new QTableWidget(2, 2);
        table->setHorizontalHeaderLabels({QStringLiteral("Header"), QStringLiteral("Second")});
        table->setItem(0, 0, new QTableWidgetItem(QStringLiteral("Cell")));
        add(table, "QTableWidget");

        auto *calendar = new QCalendarWidget;
        // A calendar starts on today's date, which could differ between the two processes around
        // midnight.
        calendar->setSelectedDate(QDate(2024, 3, 14));
        calendar->setCurrentPage(2024, 3);
        add(calendar, "QCalendarWidget");
        auto *text = new QTextEdit(QStringLiteral("Rich <b>text</b> edit"));
        add(text, "QTextEdit");
        auto *plain = new QPlainTextEdit(QStringLiteral("Plain text edit"));
        add(plain, "QPlainTextEdit");
        // A view does not take ownership of its scene, so the window is made its parent.
        auto *scene = new QGraphicsScene(this);
        scene->addText(QStringLiteral("Graphics text"));
        add(new QGraphicsView(scene), "QGraphicsView");

        auto *tree = new QTreeWidget;
        tree->setHeaderLabels({QStringLiteral("Tree header")});
        // Constructing the item with the tree as its parent inserts it and gives the tree
        // ownership.
        new QTreeWidgetItem(tree, {QStringLiteral("Tree item")});
        add(tree, "QTreeWidget");
        auto *browser = new QTextBrowser;
        // The anchor brings the palette's link colour into the drawing.
        browser->setHtml(QStringLiteral("<a href='x'>A link</a> and text"));
        add(browser, "QTextBrowser");
        auto *group = new QGroupBox(QStringLiteral("Group box"));
        auto *groupLayout = new QVBoxLayout(group);
        auto *check = new QCheckBox(QStringLiteral("Check box"));
        // The check box and the radio button sit in the group's layout, so add() does not name
        // them. A difference in one of them is reported twice, once for itself and once for the
        // group box whose area contains it.
        check->setObjectName(QStringLiteral("QCheckBox"));
        groupLayout->addWidget(check);
        auto *radio = new QRadioButton(QStringLiteral("Radio button"));
        radio->setObjectName(QStringLiteral("QRadioButton"));
        groupLayout->addWidget(radio);
        add(group, "QGroupBox");
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        add(buttons, "QDialogButtonBox");

        add(new QPushButton(QStringLiteral("Push button")), "QPushButton");
        auto *toolButton = new QToolButton;
        toolButton->setText(QStringLiteral("Tool button"));
        add(toolButton, "QToolButton");
        add(new QCommandLinkButton(QStringLiteral("Command link")), "QCommandLinkButton");
        add(new QLineEdit(QStringLiteral("Line edit")), "QLineEdit");
        auto *combo = new QComboBox;
        combo->addItem(QStringLiteral("Combo box"));
        add(combo, "QComboBox");
        auto *spin = new QSpinBox;
        spin->setValue(42);
        add(spin, "QSpinBox");
        add(new QDateTimeEdit(QDateTime(QDate(2024, 3, 14), QTime(12, 30))), "QDateTimeEdit");
        auto *progress = new QProgressBar;
        progress->setValue(40);
        add(progress, "QProgressBar");
        auto *slider = new QSlider(Qt::Horizontal);
        slider->setValue(30);
        add(slider, "QSlider");
        auto *scroll = new QScrollBar(Qt::Horizontal);
        add(scroll, "QScrollBar");
        auto *lcd = new QLCDNumber(4);
        lcd->display(1234);
        add(lcd, "QLCDNumber");
        add(new QDial, "QDial");
        add(new QLabel(QStringLiteral("Label text")), "QLabel");
        // Named differently from the plain label above, so that a report tells the two apart; the
        // icon list and the framed label below have names of their own for the same reason.
        add(new QLabel(QStringLiteral("<h3>Rich</h3> label <i>text</i>")), "RichLabel");
        auto *fontCombo = new QFontComboBox;
        // The chosen family is content, not appearance, so it is fixed here and does not depend on
        // the application font.
        fontCombo->setCurrentFont(QFont(QStringLiteral("DejaVu Sans")));
        add(fontCombo, "QFontComboBox");
        add(new QKeySequenceEdit(QKeySequence(QStringLiteral("Ctrl+K"))), "QKeySequenceEdit");
        auto *dateEdit = new QDateEdit(QDate(2024, 3, 14));
        // With a calendar popup the field has a drop-down arrow in place of the up and down
        // buttons of the date and time edit above.
        dateEdit->setCalendarPopup(true);
        add(dateEdit, "QDateEdit");
        auto *doubleSpin = new QDoubleSpinBox;
        doubleSpin->setValue(2.5);
        add(doubleSpin, "QDoubleSpinBox");
        auto *model = new QStringListModel({QStringLiteral("Column one"), QStringLiteral("Column two")}, this);
        auto *columns = new QColumnView;
        columns->setModel(model);
        add(columns, "QColumnView");
        auto *icons = new QListWidget;
        icons->setViewMode(QListView::IconMode);
        icons->addItems({QStringLiteral("Icon one"), QStringLiteral("Icon two")});
        add(icons, "IconList");
        auto *tabBar = new QTabBar;
        // Closable tabs carry close buttons that Qt creates and sizes by the style.
        tabBar->setTabsClosable(true);
        tabBar->addTab(QStringLiteral("Closable tab"));
        tabBar->addTab(QStringLiteral("Other"));
        add(tabBar, "QTabBar");
        // The stack is empty, so the view shows its empty label as the only entry.
        auto *undo = new QUndoView(new QUndoStack(this));
        undo->setEmptyLabel(QStringLiteral("Nothing done"));
        add(undo, "QUndoView");
        auto *splitter = new QSplitter;
        splitter->addWidget(new QLabel(QStringLiteral("Split one")));
        splitter->addWidget(new QLabel(QStringLiteral("Split two")));
        add(splitter, "QSplitter");
        auto *frame = new QLabel(QStringLiteral("Framed"));
        frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
        add(frame, "QFrame");

        setCentralWidget(central);
        // A fixed size keeps the two windows equal although fonts and styles change the size
        // hints; drawings of unequal size could not be compared widget by widget.
        setFixedSize(1400, 900);
    }

    // Belongs to the menu bar; it is valid for as long as the window is.
    QMenu *popup = nullptr;

    // The parts of two drawings that differ, by widget, leaving out the
    // widgets named in `left` and everything inside them.
    static QStringList differences(const QImage &one, const QImage &other, const QWidget *window,
                                   const QStringList &left)
    {
        // Without a common size the areas below would not correspond, so this is reported in place
        // of a widget's name.
        if (one.size() != other.size())
            return {QStringLiteral("the window's size")};
        QStringList names;
        // The search is recursive and also finds Qt's inner widgets. Those with names, such as the
        // viewport of a scroll area, are compared as well.
        const QList<QWidget *> widgets = window->findChildren<QWidget *>();
        for (const QWidget *widget : widgets) {
            // Widgets without a name could not be reported, and hidden ones, such as the page of
            // an unselected tab, are not in the drawing.
            if (widget->objectName().isEmpty() || !widget->isVisible())
                continue;
            bool inside = false;
            // The walk starts at the widget itself and goes up to the window, so a name in the
            // list covers that widget and all its descendants, for instance both labels in the
            // splitter.
            for (const QWidget *up = widget; up && up != window; up = up->parentWidget())
                inside = inside || left.contains(up->objectName());
            if (inside)
                continue;
            // Widget positions are in logical units and the image is in device pixels. At a ratio
            // of 2, a 100 by 30 widget at (10, 20) covers 200 by 60 pixels from (20, 40).
            const QRect area(widget->mapTo(window, QPoint(0, 0)) * one.devicePixelRatio(),
                             widget->size() * one.devicePixelRatio());
            if (one.copy(area) != other.copy(area))
                names.append(widget->objectName());
        }
        // Sorting keeps the report independent of the order of the children. A name may occur more
        // than once.
        names.sort();
        return names;
    }
};

// A popup menu as the person sees it when it opens; empty when it did not open.
QImage drawnOpen(QMenu *menu)
{
    // popup() returns at once, unlike exec(), which would block until the menu is closed.
    menu->popup(QPoint(40, 40));
    if (!QTest::qWaitForWindowExposed(menu))
        return QImage();
    deliverPosted();
    const QImage image = drawn(menu);
    // Closed again, so that the next call is a new opening.
    menu->hide();
    return image;
}

// The fresh start: draws the gallery, or its open menu, under the settings in
// the files and saves it.
int runFreshChild(int argc, char *argv[])
{
    // The variable holds the path of the picture to write. The exit code tells the parent the
    // outcome: 0 for a saved picture, 2 when the window or menu did not appear, 3 when there was
    // nothing to save or saving failed.
    const QString output = qEnvironmentVariable("ZEL_LIVECHANGE_CHILD");
    QApplication app(argc, argv);
    Gallery window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 2;
    deliverPosted();
    if (qEnvironmentVariableIsSet("ZEL_LIVECHANGE_MENU")) {
        // Opened once before, as in the live application.
        if (drawnOpen(window.popup).isNull())
            return 2;
        // Only this second opening is saved; the live test likewise compares a menu that has been
        // open once before.
        const QImage menu = drawnOpen(window.popup);
        return !menu.isNull() && menu.save(output) ? 0 : 3;
    }
    return drawn(&window).save(output) ? 0 : 3;
}

// The fresh start's drawing, by a child process; null if it failed.
QImage drawnByFreshStart(bool menu)
{
    // The directory and the picture in it are deleted on return, so the image has to be loaded
    // into memory before then.
    QTemporaryDir pictures;
    if (!pictures.isValid())
        return QImage();
    const QString freshPath = pictures.filePath(QStringLiteral("fresh.png"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The presence of this variable makes main() of the same executable act as the fresh start and
    // not as the test.
    environment.insert(QStringLiteral("ZEL_LIVECHANGE_CHILD"), freshPath);
    if (menu)
        environment.insert(QStringLiteral("ZEL_LIVECHANGE_MENU"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    // Covers a child that could not be started, ran for more than a minute, crashed or returned an
    // error code. A child still running is killed when the QProcess is destroyed.
    if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        qWarning("the fresh start failed: %s", child.readAllStandardError().constData());
        return QImage();
    }
    // QImage counts images of different formats as unequal, so the format is set here and not left
    // to the PNG reader. A picture that did not load stays null through the conversion, which the
    // callers check.
    return QImage(freshPath).convertToFormat(QImage::Format_RGB32);
}

// Keeps two drawings that differ for a look, named after the test row.
void keep(const QImage &live, const QImage &fresh, const char *what)
{
    // For the row "Fusion to Windows" and "window" the names start with
    // zel-livechange-Fusion-to-Windows-window in the temporary directory. A later run of the same
    // row overwrites them.
    const QString kept = QDir::tempPath() + QLatin1String("/zel-livechange-")
        + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'))
        + QLatin1Char('-') + QLatin1String(what);
    live.save(kept + QLatin1String("-live.png"));
    fresh.save(kept + QLatin1String("-fresh.png"));
    qInfo("drawings kept in %s-{live,fresh}.png", qPrintable(kept));
}

} // namespace

// Each test first brings its desktop to one set of settings, then builds and shows its widgets,
// and only then changes to the second set, so the widgets themselves live through the change. The
// two drawing tests use the result of a child process as their reference; the last test checks
// sizes directly.
class tst_LiveChange : public QObject
{
    Q_OBJECT

public:
    // Called by main() itself, since this test does not use QTEST_MAIN.
    static void initMain() { TestEnvironment::isolate(); }

private Q_SLOTS:
    void liveChangeEqualsFreshStart_data();
    void liveChangeEqualsFreshStart();
    // Runs the same rows; the list of widgets to leave out has no use for a menu and is not
    // fetched there.
    void openMenuEqualsFreshStart_data() { liveChangeEqualsFreshStart_data(); }
    void openMenuEqualsFreshStart();
    void sizesOfTheApplicationStay();
};

void tst_LiveChange::liveChangeEqualsFreshStart_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // Rich text keeps the link colour of the palette it was parsed under, a
    // scene's text item the font it was made with, and a splitter the sizes
    // of its parts, which are the person's: see the README.
    QTest::addColumn<QStringList>("left");
    const QStringList documents{QStringLiteral("QTextBrowser"), QStringLiteral("QGraphicsView"),
                                QStringLiteral("QSplitter")};
    QTest::newRow("dark sans to light serif")
        << settings("Fusion", "DejaVu Sans,10,-1,5,50,0,0,0,0,0", darkRoles())
        << settings("Fusion", "DejaVu Serif,12,-1,5,50,0,0,0,0,0", lightRoles()) << documents;
    QTest::newRow("light sans to dark serif")
        << settings("Fusion", "DejaVu Sans,9,-1,5,50,0,0,0,0,0", lightRoles())
        << settings("Fusion", "DejaVu Serif,11,-1,5,50,0,0,0,0,0", darkRoles()) << documents;
    // The font goes from 12 to 9 points here, so a size that only ever grows would show.
    QTest::newRow("light serif to dark sans, smaller")
        << settings("Fusion", "DejaVu Serif,12,-1,5,50,0,0,0,0,0", lightRoles())
        << settings("Fusion", "DejaVu Sans,9,-1,5,50,0,0,0,0,0", darkRoles()) << documents;
    // Colours and font stay the same, so a difference in this row comes from the style alone.
    QTest::newRow("Fusion to Windows")
        << settings("Fusion", "DejaVu Sans,10,-1,5,50,0,0,0,0,0", lightRoles())
        << settings("Windows", "DejaVu Sans,10,-1,5,50,0,0,0,0,0", lightRoles()) << documents;
    // An MDI subwindow's title bar in Qt 6 keeps the look of the old style's
    // font when the style and the font change together: see the README.
    QStringList styleAndFont = documents;
    if (!TestQt::mdiTitleFollowsStyleAndFont())
        styleAndFont.append(QStringLiteral("QMdiArea"));
    // Style, font and colours all change in one step, the only row to do so.
    QTest::newRow("Windows to Fusion, smaller")
        << settings("Windows", "DejaVu Serif,12,-1,5,50,0,0,0,0,0", darkRoles())
        << settings("Fusion", "DejaVu Sans,9,-1,5,50,0,0,0,0,0", lightRoles()) << styleAndFont;
}

void tst_LiveChange::liveChangeEqualsFreshStart()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, left);
    LiveDesktop desktop;
    QVERIFY(desktop.isReady());

    // The application's state as a start under `before` leaves it.
    QVERIFY(desktop.changeTo(before));
    {
        Gallery window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The window is already on the screen, so the change has to reach existing widgets.
        QVERIFY(desktop.changeTo(after));
        deliverPosted();
        const QImage live = drawn(&window);
        // The child reads the settings as they are when it starts, so it may run only after the
        // change to the new ones.
        const QImage fresh = drawnByFreshStart(false);
        // Checked first, so that a failed child is not reported as a difference in size.
        QVERIFY(!fresh.isNull());

        const QStringList differing = Gallery::differences(live, fresh, &window, left);
        // The pictures are kept before the comparison below, because a failing QCOMPARE leaves the
        // function at once.
        if (!differing.isEmpty()) {
            qInfo("differing: %s", qPrintable(differing.join(QStringLiteral(", "))));
            keep(live, fresh, "window");
        }
        QCOMPARE(differing, QStringList());
    }
}

// A menu measures its entries when it first opens: opened before the change
// and again after it, it looks as in a fresh start.
void tst_LiveChange::openMenuEqualsFreshStart()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    LiveDesktop desktop;
    QVERIFY(desktop.isReady());
    // The application's state as a start under `before` leaves it.
    QVERIFY(desktop.changeTo(before));
    Gallery window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // This opening makes the menu measure its entries under the old settings, so that the change
    // finds old measurements to replace.
    QVERIFY(!drawnOpen(window.popup).isNull());
    QVERIFY(desktop.changeTo(after));
    deliverPosted();
    const QImage live = drawnOpen(window.popup);
    QVERIFY(!live.isNull());
    const QImage fresh = drawnByFreshStart(true);
    QVERIFY(!fresh.isNull());
    if (live != fresh)
        keep(live, fresh, "menu");
    // Compared before the pixels, so that a menu measured wrongly fails with both sizes in the
    // message.
    QCOMPARE(live.size(), fresh.size());
    // The whole menu has to match; no part of it is left out.
    QVERIFY(live == fresh);
}

// What the live change measures again is only what Qt measured: a tab button
// the application sized keeps its size through a new style and font.
void tst_LiveChange::sizesOfTheApplicationStay()
{
    LiveDesktop desktop;
    QVERIFY(desktop.isReady());
    QVERIFY(desktop.changeTo(settings("Windows", "DejaVu Serif,12,-1,5,50,0,0,0,0,0", darkRoles())));

    QTabBar bar;
    bar.setTabsClosable(true);
    bar.addTab(QStringLiteral("Own button"));
    bar.addTab(QStringLiteral("Qt's button"));
    auto *own = new QPushButton(QStringLiteral("x"));
    // The bar becomes the button's parent and deletes it. Tab 1 gets no button from the test and
    // keeps the close button Qt made.
    bar.setTabButton(0, QTabBar::RightSide, own);
    // Resized after the bar has taken the button, so 37 by 11 is the size the application chose
    // last.
    own->resize(37, 11);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QWidget *given = bar.tabButton(1, QTabBar::RightSide);
    QVERIFY(given);
    // A starting condition: the button Qt made is exactly as large as its hint, which shows that
    // its size was measured and not chosen.
    QCOMPARE(given->size(), given->sizeHint());
    const QSize givenBefore = given->size();

    QVERIFY(desktop.changeTo(settings("Fusion", "DejaVu Sans,9,-1,5,50,0,0,0,0,0", lightRoles())));
    deliverPosted();
    QCOMPARE(own->size(), QSize(37, 11));
    // The one Qt made takes the new style's size.
    QCOMPARE(given->size(), given->sizeHint());
    // Without this the check above could pass with nothing measured again, if both styles happened
    // to ask for the same size.
    QVERIFY(given->size() != givenBefore);
}

// The executable has two roles, which is why it has a main() of its own. The child's branch comes
// first because runFreshChild() creates its own QApplication and a process may have only one at a
// time.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet("ZEL_LIVECHANGE_CHILD"))
        return runFreshChild(argc, argv);
    // Has to come before the QApplication below, as QTEST_MAIN would arrange it.
    tst_LiveChange::initMain();
    QApplication app(argc, argv);
    tst_LiveChange test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_livechange.moc"
