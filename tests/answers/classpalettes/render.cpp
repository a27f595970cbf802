// Renders a widget tree of every class that Qt gives a class palette, with
// tool tips, a message box and a menu, under whatever platform theme the
// environment names; then the desktop changes its palette and the same is
// rendered again. Writes every picture as PNG and every widget's palette as
// JSON into the output directory.
//   zel-palette-render CASE OUTPUT_DIRECTORY
// CASE adds what an application may do on top of the theme's palette:
//   plain, parent-palette, application-palette, application-class-palettes,
//   base-class-palettes, widget-class-palette, style-sheet

#include "themecontract.h"
#include "x11client.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>
#include <QtWidgets/private/qapplication_p.h>
#include <qpa/qwindowsysteminterface.h>

#include <cstdio>
#include <memory>

namespace {

// Set once in main(), before the first save().
QString outputDirectory;
// Becomes palettes.json: one object per stage ("before", "after") that maps a widget's name to its
// colours(), and the list "classPalettesAtStart".
QJsonObject palettes;
// Stays true once set; main() turns it into the exit code.
bool failed = false;

// Notes a failure and lets the run go on, so the remaining pictures and the JSON are still
// written.
void fail(const char *why)
{
    std::fprintf(stderr, "zel-palette-render: %s\n", why);
    failed = true;
}

// A palette of its own colour for every group and role, unlike the desktop's.
QPalette distinctPalette(int seed)
{
    // The result depends on the seed alone, so runs can be compared. Seed 1, group 0, role 0 gives
    // n = 97 and the colour (21, 253, 231), each part taken modulo 256. The multipliers 97, 53, 29
    // and 71 are odd, so two seeds below 256 differ in colour at the same group and role.
    QPalette palette;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            // NoRole lies inside the range the loop covers but stands for no colour.
            if (role == QPalette::NoRole)
                continue;
            const int n = seed * 97 + group * 31 + role * 7;
            palette.setColor(QPalette::ColorGroup(group), QPalette::ColorRole(role),
                             QColor((n * 53) % 256, (n * 29) % 256, (n * 71) % 256));
        }
    }
    return palette;
}

// A flat list in which the place carries the meaning: the entry for a group and role is at group *
// NColorRoles + role. Changing either loop changes what an index means to a reader of the JSON.
QJsonArray colours(const QPalette &palette)
{
    QJsonArray out;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const QBrush &brush = palette.brush(QPalette::ColorGroup(group), QPalette::ColorRole(role));
            // The brush style is kept beside the colour because two brushes may share a colour and
            // still paint differently. Opaque red in a solid brush reads "#ffff0000/1".
            out.append(QStringLiteral("%1/%2").arg(brush.color().name(QColor::HexArgb)).arg(int(brush.style())));
        }
    }
    return out;
}

// Active, and so drawn in the active colours: without a window manager the
// server gives the focus to whatever lies under the pointer, at any moment.
void activate(QWidget *window)
{
    // This is just a request to the window system, so the wait must follow before anything is
    // drawn.
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window))
        fail("a window could not be made active");
}

void save(const QString &name, QWidget *widget)
{
    // grab() has the widget paint itself and its children into a pixmap, so windows lying over it
    // on the screen do not show. The output directory has to exist, since saving does not create
    // it.
    if (!widget->grab().toImage().save(outputDirectory + QLatin1Char('/') + name + QLatin1String(".png")))
        fail("a picture could not be saved");
}

// Every named widget's palette, the tool tips' and the application's.
void recordPalettes(const QString &stage, const QWidget *root)
{
    // Starts from an empty object and replaces what the stage held, so renderAll() must call this
    // before it adds the menu, message box and tool tip.
    QJsonObject stagePalettes;
    const QList<QWidget *> widgets = root->findChildren<QWidget *>();
    for (const QWidget *widget : widgets) {
        // The name is the key, so a repeated one keeps the last widget's colours. That is why
        // addWidgets() takes a prefix. findChildren() searches all levels but does not return root
        // itself.
        if (!widget->objectName().isEmpty())
            stagePalettes.insert(widget->objectName(), colours(widget->palette()));
    }
    // The parentheses keep these two entries apart from the object names.
    stagePalettes.insert(QStringLiteral("(application)"), colours(QApplication::palette()));
    stagePalettes.insert(QStringLiteral("(tool tips)"), colours(QToolTip::palette()));
    palettes.insert(stage, stagePalettes);
}

// Returns the pointer with its own type, so a widget can be created, named and then used through
// its class's methods without a cast.
template <typename Widget>
Widget *named(Widget *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// The classes with a class palette, and a few that contain them.
void addWidgets(QWidget *parent, const char *prefix)
{
    // Builds one half of the window. Widgets added to this layout, directly or through the rows,
    // become children of parent, which then owns them.
    auto *layout = new QVBoxLayout(parent);
    // "enabled" and "label" give "enabled-label", so the two halves of the window do not overwrite
    // each other in the recorded palettes.
    const auto name = [prefix](const char *what) {
        return QString(QLatin1String(prefix) + QLatin1Char('-') + QLatin1String(what));
    };

    auto *buttons = new QHBoxLayout;
    auto *toolButton = named(new QToolButton, name("toolbutton"));
    toolButton->setText(QStringLiteral("Tool"));
    buttons->addWidget(toolButton);
    buttons->addWidget(named(new QPushButton(QStringLiteral("Push")), name("pushbutton")));
    auto *check = named(new QCheckBox(QStringLiteral("Check")), name("checkbox"));
    check->setChecked(true);
    buttons->addWidget(check);
    auto *radio = named(new QRadioButton(QStringLiteral("Radio")), name("radiobutton"));
    radio->setChecked(true);
    buttons->addWidget(radio);
    auto *combo = named(new QComboBox, name("combobox"));
    combo->addItems({QStringLiteral("Combo"), QStringLiteral("Other")});
    buttons->addWidget(combo);
    layout->addLayout(buttons);

    auto *texts = new QHBoxLayout;
    // The link brings in the palette's link colour besides the plain text colour.
    auto *label = named(new QLabel(QStringLiteral("Label <a href=\"x\">link</a>")), name("label"));
    label->setFrameShape(QFrame::Box);
    texts->addWidget(label);
    texts->addWidget(named(new QLineEdit(QStringLiteral("Line edit")), name("lineedit")));
    texts->addWidget(named(new QSpinBox, name("spinbox")));
    layout->addLayout(texts);

    auto *group = named(new QGroupBox(QStringLiteral("Group")), name("groupbox"));
    auto *groupLayout = new QHBoxLayout(group);
    auto *edit = named(new QTextEdit, name("textedit"));
    edit->setHtml(QStringLiteral("Text <b>edit</b> <a href=\"x\">link</a>"));
    groupLayout->addWidget(edit);
    auto *list = named(new QListWidget, name("listwidget"));
    list->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
    // Selects a row, so the highlight colours appear in the picture too; the table's current cell
    // does the same.
    list->setCurrentRow(1);
    groupLayout->addWidget(list);
    auto *table = named(new QTableWidget(2, 2), name("tablewidget"));
    table->setHorizontalHeaderLabels({QStringLiteral("A"), QStringLiteral("B")});
    // The table creates its header itself, so it is named here and not through named(). Without a
    // name recordPalettes() would pass over it.
    table->horizontalHeader()->setObjectName(name("header"));
    table->setCurrentCell(0, 1);
    groupLayout->addWidget(table);
    layout->addWidget(group);

    auto *tabs = named(new QTabWidget, name("tabwidget"));
    // The pages stay unnamed and so are drawn but not recorded by recordPalettes().
    tabs->addTab(new QLabel(QStringLiteral("First page")), QStringLiteral("First"));
    tabs->addTab(new QWidget, QStringLiteral("Second"));
    layout->addWidget(tabs);
    layout->addWidget(named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), name("buttonbox")));
}

// The caller owns the returned window, and the window owns everything in it. A case name that is
// not tested for here or in applyCase() behaves like "plain".
QWidget *buildWindow(const QString &theCase)
{
    auto *window = new QWidget;
    window->setObjectName(QStringLiteral("window"));
    auto *layout = new QVBoxLayout(window);
    auto *menuBar = named(new QMenuBar, QStringLiteral("menubar"));
    menuBar->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Open"));
    menuBar->addMenu(QStringLiteral("Edit"));
    layout->setMenuBar(menuBar);

    // The same widgets are built twice, so that one picture shows them both in the active and in
    // the disabled colours.
    auto *enabled = named(new QWidget, QStringLiteral("enabled"));
    addWidgets(enabled, "enabled");
    layout->addWidget(enabled);
    auto *disabled = named(new QWidget, QStringLiteral("disabled"));
    addWidgets(disabled, "disabled");
    // Disabling the container disables its children with it, so they draw from the palette's
    // Disabled group.
    disabled->setEnabled(false);
    layout->addWidget(disabled);

    // Set on the enabled half alone, after its children exist. The disabled half keeps what it
    // gets otherwise, for comparison.
    if (theCase == QLatin1String("parent-palette"))
        enabled->setPalette(distinctPalette(1));
    // This case works on two levels: a sheet on one container here and one on the whole
    // application in applyCase().
    if (theCase == QLatin1String("style-sheet")) {
        enabled->setStyleSheet(QStringLiteral("QLabel { border: 2px solid palette(highlight) }"));
    }
    // No focus anywhere: a blinking cursor would make two pictures differ.
    const QList<QWidget *> widgets = window->findChildren<QWidget *>();
    // Must come after all widgets are built, since it reaches just those that exist, including the
    // inner ones Qt creates, such as the spin box's line edit.
    for (QWidget *widget : widgets)
        widget->setFocusPolicy(Qt::NoFocus);
    // findChildren() does not return the window itself, so it needs its own call.
    window->setFocusPolicy(Qt::NoFocus);
    return window;
}

// Makes the changes that go through QApplication. main() calls it before the window is built, so
// the widgets are created with them already in force.
void applyCase(const QString &theCase)
{
    // Each setPalette() call in the cases has its own seed, 1 to 11 with buildWindow(), so a
    // recorded colour shows which call a widget got it from.
    if (theCase == QLatin1String("application-palette"))
        QApplication::setPalette(distinctPalette(2));
    if (theCase == QLatin1String("application-class-palettes")) {
        // Exact classes that have a class palette of Qt's.
        QApplication::setPalette(distinctPalette(3), "QPushButton");
        QApplication::setPalette(distinctPalette(4), "QLineEdit");
        QApplication::setPalette(distinctPalette(5), "QMenu");
        QApplication::setPalette(distinctPalette(6), "QLabel");
        QApplication::setPalette(distinctPalette(7), "QHeaderView");
    }
    if (theCase == QLatin1String("base-class-palettes")) {
        // Base classes of classes that have a class palette of Qt's.
        QApplication::setPalette(distinctPalette(8), "QAbstractButton");
        QApplication::setPalette(distinctPalette(9), "QFrame");
        QApplication::setPalette(distinctPalette(10), "QAbstractScrollArea");
    }
    // Every widget inherits QWidget, so this name is the broadest a class palette can have.
    if (theCase == QLatin1String("widget-class-palette"))
        QApplication::setPalette(distinctPalette(11), "QWidget");
    if (theCase == QLatin1String("style-sheet")) {
        // The sheet names palette roles and not fixed colours, so what it draws depends on the
        // palette and can differ between the two stages.
        qApp->setStyleSheet(QStringLiteral(
            "QPushButton { color: palette(link); background: palette(alternate-base) }"
            " QLineEdit { border: 1px solid palette(mid); selection-background-color: palette(dark) }"
            " QMenu::item:selected { background: palette(highlight) }"
            " QHeaderView::section { background: palette(button) }"));
    }
}

// What one application shows: the window, a menu, a message box, a tool tip.
void renderAll(const QString &stage, QWidget *window)
{
    // Runs once per stage on the same window. The order matters: recordPalettes() creates the
    // stage's entry, and the later steps extend it.
    activate(window);
    recordPalettes(stage, window);
    save(stage + QLatin1String("-window"), window);

    QMenu menu;
    menu.setObjectName(QStringLiteral("menu"));
    menu.addAction(QStringLiteral("First"));
    menu.addAction(QStringLiteral("Second"))->setEnabled(false);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Third"));
    // Highlights the first entry without a pointer, so the picture shows a selected, a disabled
    // and a normal item.
    menu.setActiveAction(menu.actions().constFirst());
    // popup() returns at once, whereas exec() would block until the menu closes.
    menu.popup(QPoint(0, 0));
    if (!QTest::qWaitForWindowExposed(&menu))
        fail("the menu did not appear");
    save(stage + QLatin1String("-menu"), &menu);
    // value().toObject() returns a copy, so a nested object has to be taken out, extended and put
    // back.
    palettes[stage] = [&] {
        QJsonObject p = palettes.value(stage).toObject();
        p.insert(QStringLiteral("menu"), colours(menu.palette()));
        return p;
    }();
    // An open popup takes the input, so it has to go before the message box can be made active.
    menu.hide();

    QMessageBox box(QMessageBox::Information, QStringLiteral("Message"),
                    QStringLiteral("A message with <a href=\"x\">a link</a>."), QMessageBox::Ok | QMessageBox::Cancel);
    box.setInformativeText(QStringLiteral("More words."));
    // show() and not exec(), which would wait for somebody to press a button.
    box.show();
    if (!QTest::qWaitForWindowExposed(&box))
        fail("the message box did not appear");
    activate(&box);
    save(stage + QLatin1String("-messagebox"), &box);
    // Taken after the menu's colours were stored, and written back at the end of the function.
    // Anything put into palettes[stage] in between would be lost.
    QJsonObject p = palettes.value(stage).toObject();
    const QList<QLabel *> labels = box.findChildren<QLabel *>();
    // The labels are Qt's own, so they are told apart by their place in the search result:
    // messagebox-label-0, messagebox-label-1 and so on.
    for (int i = 0; i < labels.size(); ++i)
        p.insert(QStringLiteral("messagebox-label-%1").arg(i), colours(labels.at(i)->palette()));
    box.hide();

    QToolTip::showText(window->mapToGlobal(QPoint(20, 20)), QStringLiteral("A tool tip"), window);
    QWidget *tip = nullptr;
    (void)QTest::qWaitFor([&] {
        // QTipLabel is private to Qt, so the tip is found by class name among the top-level
        // windows. The wait handles events and repeats the search until a visible one turns up or
        // the time is over; in the latter case tip stays null and the failure is reported below.
        const QList<QWidget *> tops = QApplication::topLevelWidgets();
        for (QWidget *top : tops) {
            if (top->inherits("QTipLabel") && top->isVisible())
                tip = top;
        }
        return tip != nullptr;
    });
    if (!tip) {
        fail("no tool tip appeared");
    } else {
        save(stage + QLatin1String("-tooltip"), tip);
        p.insert(QStringLiteral("tooltip"), colours(tip->palette()));
    }
    QToolTip::hideText();
    // Reached without a tool tip as well, so the message box's colours are kept then too.
    palettes.insert(stage, p);
}

// The desktop writes new colours and announces them; returns once this
// application has reloaded.
bool reload()
{
    // The test leaves the changed settings beside the first ones.
    const QString settings = QDir::homePath() + QLatin1String("/.config/Trolltech.conf");
    // QFile::copy() refuses to overwrite an existing file, so the old settings must be removed
    // first.
    QFile::remove(settings);
    if (!QFile::copy(settings + QLatin1String(".changed"), settings))
        return false;
    // The wait below looks for this scheme name in the application's property. It must differ from
    // the name in force at the start, or the wait would end before the reload.
    QFile colourScheme(QDir::homePath() + QLatin1String("/.zel/paletterc"));
    if (!colourScheme.open(QIODevice::WriteOnly) || colourScheme.write("[Variables]\nColorScheme=after-reload\n") < 0)
        return false;
    // Closing flushes the text to the file. Both files have to be complete before the property is
    // set, because that is the signal to read them again.
    colourScheme.close();
    X11Client desktop;
    if (!desktop.isConnected())
        return false;
    desktop.setProperty(desktop.root(), desktop.atom(settingsPropertyName()), "1");
    desktop.sync();
    (void)QTest::qWaitFor([] { return qApp->property("KDE_COLOR_SCHEME_PATH").toString() == QLatin1String("after-reload"); },
                    10000);
    // The theme change the reload reports reaches the widgets through the
    // window-system queue.
    QWindowSystemInterface::flushWindowSystemEvents();
    // Handling the window-system events can post further events to the widgets; they are delivered
    // here, before the next picture.
    QCoreApplication::sendPostedEvents();
    // The wait's own result is dropped, so the condition is tested once more. It is false if the
    // ten seconds ran out.
    return qApp->property("KDE_COLOR_SCHEME_PATH").toString() == QLatin1String("after-reload");
}

} // namespace

int main(int argc, char *argv[])
{
    // Comes before the argument check because QApplication removes the options it knows, such as
    // -platform, from argc and argv. What is left must be the program name and two arguments.
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fputs("usage: zel-palette-render CASE OUTPUT_DIRECTORY\n", stderr);
        return 2;
    }
    const QString theCase = QString::fromLocal8Bit(argv[1]);
    outputDirectory = QString::fromLocal8Bit(argv[2]);

    // The theme's deferred set-up, which watches the desktop, runs first.
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    // Returns as soon as the timer's quit is handled. Later events are handled inside the QTest
    // waits, so exec() is not called again.
    app.exec();

    // The class palettes Qt keeps from the theme alone.
    QJsonArray classes;
    // Must run before applyCase(), whose class palettes go into the same table and could no longer
    // be told from those set at start-up. The keys are class names.
    for (auto it = QApplicationPrivate::widgetPalettes.cbegin(); it != QApplicationPrivate::widgetPalettes.cend(); ++it)
        classes.append(QString::fromLatin1(it.key()));
    palettes.insert(QStringLiteral("classPalettesAtStart"), classes);

    applyCase(theCase);
    // Declared after app, so it is destroyed first; widgets must not outlive the QApplication.
    std::unique_ptr<QWidget> window(buildWindow(theCase));
    // A fixed size asks for the same layout in each run, so that pictures can be compared.
    window->resize(900, 700);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        fail("the window did not appear");

    renderAll(QStringLiteral("before"), window.get());
    // A failed reload does not stop the run: the "after" pictures are still made, and the exit
    // code reports the failure.
    if (!reload())
        fail("the application did not reload");
    renderAll(QStringLiteral("after"), window.get());

    // Written last, when both stages have been added.
    QFile out(outputDirectory + QLatin1String("/palettes.json"));
    if (!out.open(QIODevice::WriteOnly) || out.write(QJsonDocument(palettes).toJson()) < 0)
        fail("the palettes could not be written");
    // 1 means that some step failed and the output may be incomplete; 2, further up, stands for
    // wrong usage.
    return failed ? 1 : 0;
}
