/*
 * Builds the gallery window: sample widgets and the panels in three scrolling columns, with a
 * button box below. Every panel goes through addPanel(), which puts it on the list that refresh()
 * walks. Theme-related events and each showing of the window do not refresh directly but start one
 * zero-length timer, so the panels are read again once control is back in the event loop.
 */
#include "gallerywindow.h"

#include "desktopview.h"
#include "dialogsview.h"
#include "effectsview.h"
#include "fontview.h"
#include "iconview.h"
#include "keysview.h"
#include "paletteview.h"
#include "styleview.h"
#include "timingsview.h"
#include "whyview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

GalleryWindow::GalleryWindow(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(tr("Zel theme gallery"));
    m_refresh.setSingleShot(true);
    connect(&m_refresh, &QTimer::timeout, this, &GalleryWindow::refresh);
    auto *layout = new QGridLayout(this);

    // These samples are not a GalleryPanel and need no refresh: Qt restyles them itself when
    // style, palette or font changes.
    auto *widgets = new QGroupBox(tr("Widgets"));
    auto *widgetLayout = new QGridLayout(widgets);
    widgetLayout->addWidget(new QLineEdit(tr("Some text")), 0, 0);
    auto *combo = new QComboBox;
    combo->addItems({tr("First"), tr("Second"), tr("Third")});
    widgetLayout->addWidget(combo, 0, 1);
    auto *spin = new QSpinBox;
    spin->setValue(42);
    widgetLayout->addWidget(spin, 1, 0);
    widgetLayout->addWidget(new QCheckBox(tr("A check box")), 1, 1);
    auto *one = new QRadioButton(tr("One choice"));
    one->setChecked(true);
    widgetLayout->addWidget(one, 2, 0);
    widgetLayout->addWidget(new QRadioButton(tr("Another")), 2, 1);
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setValue(40);
    widgetLayout->addWidget(slider, 3, 0);
    auto *progress = new QProgressBar;
    progress->setValue(60);
    widgetLayout->addWidget(progress, 3, 1);
    widgetLayout->addWidget(new QPushButton(tr("A push button")), 4, 0);
    auto *disabled = new QPushButton(tr("A disabled button"));
    disabled->setEnabled(false);
    widgetLayout->addWidget(disabled, 4, 1);

    auto *left = new QVBoxLayout;
    // addPanel() returns the panel it is given, so registering it and placing it take one
    // expression. A panel added to a column without it would keep its first values for good.
    left->addWidget(addPanel(new PaletteView));
    left->addWidget(widgets);
    left->addWidget(addPanel(new DesktopView));
    left->addWidget(addPanel(new WhyView));
    left->addStretch();
    auto *middle = new QVBoxLayout;
    middle->addWidget(addPanel(new StyleView));
    middle->addWidget(addPanel(new FontView));
    middle->addWidget(addPanel(new IconView));
    middle->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(addPanel(new TimingsView));
    right->addWidget(addPanel(new EffectsView));
    right->addWidget(addPanel(new KeysView));
    right->addWidget(addPanel(new DialogsView));
    right->addStretch();
    auto *content = new QWidget;
    // Putting the three columns into this layout makes their widgets children of the content
    // widget, which the scroll area then owns.
    auto *columns = new QHBoxLayout(content);
    columns->setContentsMargins(QMargins());
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);
    m_scroll = new QScrollArea;
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content grow with the viewport; otherwise it would stay at its own size hint
    // however large the window is.
    m_scroll->setWidgetResizable(true);
    m_scroll->setWidget(content);
    layout->addWidget(m_scroll, 0, 0, 1, 2);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    // The gallery has nothing to apply or discard, so OK and Cancel both simply quit.
    connect(buttons, &QDialogButtonBox::accepted, qApp, &QCoreApplication::quit);
    connect(buttons, &QDialogButtonBox::rejected, qApp, &QCoreApplication::quit);
    // The desktop help has a page for every application, named after it.
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [] { QDesktopServices::openUrl(QUrl(QStringLiteral("help://zel-gallery"))); });
    layout->addWidget(buttons, 3, 0, 1, 2);
}

// Adds to the plain hint what the scroll area holds back, with negative differences counted as 0.
// If the contents want 1500×900, the scroll area asks for 500×400 and the plain hint is 520×460,
// the result is 1520×960. On a screen with 1366×768 available that is cut to 1358×728. It reads
// m_scroll and its widget, so both must be set before anyone asks for the hint.
QSize GalleryWindow::sizeHint() const
{
    // Everything at once where the screen has room for it: the scroll area's
    // own hint is far smaller than its contents. Where the screen is too small,
    // the scroll bars take over.
    QSize wanted = QWidget::sizeHint() + (m_scroll->widget()->sizeHint() - m_scroll->sizeHint()).expandedTo(QSize(0, 0));
    if (const QScreen *where = screen()) {
        // Room for the window manager's frame and title bar.
        const QSize frame(8, 40);
        wanted = wanted.boundedTo(where->availableGeometry().size() - frame);
    }
    return wanted;
}

GalleryPanel *GalleryWindow::addPanel(GalleryPanel *panel)
{
    // The list only points at the panels; their parent widget owns them once they are laid out.
    m_panels.append(panel);
    return panel;
}

void GalleryWindow::refresh()
{
    for (GalleryPanel *panel : qAsConst(m_panels))
        panel->refresh();
}

bool GalleryWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::ApplicationFontChange:
    case QEvent::ThemeChange:
        // Starting a timer that is already running restarts it, so several changes in a row end in
        // a single timeout. The delay also lets Qt finish handing out the change before the panels
        // read it.
        m_refresh.start(0);
        break;
    default:
        break;
    }
    // The event is only observed here and must still reach QWidget, which does the actual work for
    // it, including the call to showEvent().
    return QWidget::event(event);
}

void GalleryWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window's X11 tag can only be read back once the window exists.
    m_refresh.start(0);
}
