/*
 * Offers a button for each file dialog and keeps the last path chosen in a read-only field beside
 * it. Each button runs a modal dialog over the gallery window and hands the result to
 * showChoice(), which alone writes to the fields. refresh() touches only the line at the top that
 * says whose dialogs are in use, so choices survive a theme change.
 */
#include "dialogsview.h"

#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformtheme.h>

namespace {

QLineEdit *choiceField()
{
    auto *field = new QLineEdit;
    field->setReadOnly(true);
    field->setPlaceholderText(QObject::tr("Nothing chosen yet"));
    return field;
}

void showChoice(QLineEdit *field, const QString &path)
{
    // A cancelled dialog comes back as an empty path; returning here keeps the earlier choice on
    // show.
    if (path.isEmpty())
        return;
    field->setText(QDir::toNativeSeparators(path));
    field->setToolTip(field->text());
    // The end of a path names what was chosen.
    field->setCursorPosition(field->text().size());
}

} // namespace

DialogsView::DialogsView(QWidget *parent)
    : GalleryPanel(tr("File dialogs"), parent)
    , m_kind(new QLabel)
    , m_openedFile(choiceField())
    , m_savedFile(choiceField())
    , m_directory(choiceField())
{
    auto *grid = new QGridLayout(this);
    m_kind->setWordWrap(true);
    grid->addWidget(m_kind, 0, 0, 1, 2);

    // Under the theme, the desktop's own dialogs.
    const struct {
        QString text;
        void (DialogsView::*slot)();
        QLineEdit *field;
    } rows[] = {
        {tr("Open a file..."), &DialogsView::openFile, m_openedFile},
        {tr("Save a file..."), &DialogsView::saveFile, m_savedFile},
        {tr("Choose a folder..."), &DialogsView::chooseDirectory, m_directory},
    };
    // Row 0 holds the label about the dialog kind, so the buttons start at row 1, each with its
    // field in the stretching second column.
    int row = 1;
    for (const auto &entry : rows) {
        auto *button = new QPushButton(entry.text);
        connect(button, &QPushButton::clicked, this, entry.slot);
        grid->addWidget(button, row, 0);
        grid->addWidget(entry.field, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    refresh();
}

void DialogsView::refresh()
{
    // The theme pointer may be null, and that counts as leaving the dialogs to Qt.
    const QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme();
    const bool native = theme && theme->usePlatformNativeDialog(QPlatformTheme::FileDialog);
    m_kind->setText(native ? tr("The theme shows the desktop's own file dialogs.")
                           : tr("The theme leaves file dialogs to Qt's own widgets."));
}

void DialogsView::openFile()
{
    showChoice(m_openedFile, QFileDialog::getOpenFileName(window(), tr("Open a file")));
}

void DialogsView::saveFile()
{
    // The static helper takes no default suffix, hence a dialog of our own.
    QFileDialog dialog(window(), tr("Save a file"));
    // Save mode lets the user type a name that does not exist yet. With the default suffix, a bare
    // "notes" is returned as "notes.txt", while a name that already has a suffix keeps its own.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({tr("Text files (*.txt)"), tr("All files (*)")});
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.selectFile(tr("untitled"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        showChoice(m_savedFile, dialog.selectedFiles().constFirst());
}

void DialogsView::chooseDirectory()
{
    showChoice(m_directory, QFileDialog::getExistingDirectory(window(), tr("Choose a folder")));
}
