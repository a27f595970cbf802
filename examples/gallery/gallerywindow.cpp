#include "gallerywindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleHints>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QWidget *paletteView(const QPalette &palette)
{
    static const QPalette::ColorRole roles[] = {
        QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::AlternateBase,
        QPalette::Text, QPalette::Button, QPalette::ButtonText, QPalette::Highlight,
        QPalette::HighlightedText, QPalette::Link, QPalette::ToolTipBase, QPalette::ToolTipText,
    };
    static const struct {
        QPalette::ColorGroup group;
        const char *name;
    } groups[] = {{QPalette::Active, "Active"}, {QPalette::Inactive, "Inactive"}, {QPalette::Disabled, "Disabled"}};

    auto *box = new QGroupBox(QObject::tr("Palette"));
    auto *grid = new QGridLayout(box);
    const QMetaEnum roleEnum = QMetaEnum::fromType<QPalette::ColorRole>();
    for (int g = 0; g < 3; ++g)
        grid->addWidget(new QLabel(QLatin1String(groups[g].name)), 0, g + 1);
    int row = 1;
    for (QPalette::ColorRole role : roles) {
        grid->addWidget(new QLabel(QLatin1String(roleEnum.valueToKey(role))), row, 0);
        for (int g = 0; g < 3; ++g) {
            const QColor color = palette.color(groups[g].group, role);
            auto *swatch = new QLabel(color.name());
            swatch->setAlignment(Qt::AlignCenter);
            swatch->setAutoFillBackground(true);
            QPalette swatchPalette = swatch->palette();
            swatchPalette.setColor(QPalette::Window, color);
            swatchPalette.setColor(QPalette::WindowText, qGray(color.rgb()) < 128 ? Qt::white : Qt::black);
            swatch->setPalette(swatchPalette);
            grid->addWidget(swatch, row, g + 1);
        }
        ++row;
    }
    return box;
}

QLabel *fontSample(const QFont &font)
{
    auto *label = new QLabel(QStringLiteral("%1, %2 pt").arg(font.family()).arg(font.pointSizeF()));
    label->setFont(font);
    return label;
}

} // namespace

GalleryWindow::GalleryWindow(QWidget *parent)
    : QWidget(parent)
{
    setWindowTitle(tr("Zel theme gallery"));
    auto *layout = new QGridLayout(this);

    layout->addWidget(paletteView(QApplication::palette()), 0, 0, 2, 1);

    auto *fonts = new QGroupBox(tr("Fonts"));
    auto *fontForm = new QFormLayout(fonts);
    fontForm->addRow(tr("General"), fontSample(QApplication::font()));
    fontForm->addRow(tr("Fixed"), fontSample(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    fontForm->addRow(tr("Small"), fontSample(QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont)));
    layout->addWidget(fonts, 0, 1);

    auto *behaviour = new QGroupBox(tr("Style and behaviour"));
    auto *form = new QFormLayout(behaviour);
    const QStyleHints *hints = QGuiApplication::styleHints();
    form->addRow(tr("Style"), new QLabel(QApplication::style()->objectName()));
    form->addRow(tr("Double-click interval"), new QLabel(tr("%1 ms").arg(hints->mouseDoubleClickInterval())));
    form->addRow(tr("Cursor flash time"), new QLabel(tr("%1 ms").arg(hints->cursorFlashTime())));
    form->addRow(tr("Wheel scroll lines"), new QLabel(QString::number(hints->wheelScrollLines())));
    form->addRow(tr("Start drag distance"), new QLabel(tr("%1 px").arg(hints->startDragDistance())));
    layout->addWidget(behaviour, 1, 1);

    auto *widgets = new QGroupBox(tr("Widgets"));
    auto *widgetLayout = new QVBoxLayout(widgets);
    widgetLayout->addWidget(new QLineEdit(tr("Some text")));
    auto *combo = new QComboBox;
    combo->addItems({tr("First"), tr("Second"), tr("Third")});
    widgetLayout->addWidget(combo);
    widgetLayout->addWidget(new QCheckBox(tr("A check box")));
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setValue(40);
    widgetLayout->addWidget(slider);
    widgetLayout->addWidget(new QPushButton(tr("A push button")));
    // Under the theme, the desktop's own file dialog.
    auto *openFile = new QPushButton(tr("Open a file..."));
    auto *chosenFile = new QLabel;
    connect(openFile, &QPushButton::clicked, this, [this, chosenFile] {
        const QString file = QFileDialog::getOpenFileName(this, tr("Open a file"));
        if (!file.isEmpty())
            chosenFile->setText(file);
    });
    widgetLayout->addWidget(openFile);
    widgetLayout->addWidget(chosenFile);
    layout->addWidget(widgets, 2, 0, 1, 2);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    connect(buttons, &QDialogButtonBox::accepted, qApp, &QCoreApplication::quit);
    connect(buttons, &QDialogButtonBox::rejected, qApp, &QCoreApplication::quit);
    // The desktop help has a page for every application, named after it.
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [] { QDesktopServices::openUrl(QUrl(QStringLiteral("help://zel-gallery"))); });
    layout->addWidget(buttons, 3, 0, 1, 2);
}
