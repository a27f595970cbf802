/*
 * Wraps an in-process Qt widget dialog as a directory chooser. The constructor creates the widget,
 * limits it to directories and relays its signals as this object's own. Later calls go through a
 * guarded pointer, so once the widget is gone setters do nothing and selectedFiles() is empty.
 */
#include "zeldirdialog.h"

#include "standinfiledialog.h"

#include <QPointer>

class ZelDirDialogPrivate
{
public:
    QPointer<StandInFileDialog> dialog;
};

ZelDirDialog::ZelDirDialog(QWidget *parent, const QString &title, const QString &directory)
    : QObject(parent)
    , d(new ZelDirDialogPrivate)
{
    d->dialog = StandInFileDialog::create(parent, title, directory, QString());
    d->dialog->chooseDirectories();
    forwardDialogSignals(d->dialog.data(), this);
}

ZelDirDialog::~ZelDirDialog()
{
    // A receiver of a relayed signal may delete this object while the widget is still emitting, so
    // dispose() decides when the widget goes; a plain delete could free it under its own running
    // code.
    if (d->dialog)
        d->dialog->dispose();
    delete d;
}

void ZelDirDialog::setDirectory(const QString &directory)
{
    // An empty path is ignored, leaving the current directory as it was.
    if (d->dialog && !directory.isEmpty())
        d->dialog->setDirectory(directory);
}

QStringList ZelDirDialog::selectedFiles()
{
    return d->dialog ? d->dialog->selectedFiles() : QStringList();
}

void ZelDirDialog::setSidebarUrls(const QList<QUrl> &urls)
{
    if (d->dialog)
        d->dialog->setPlaces(urls);
}

void ZelDirDialog::setVisible(bool visible)
{
    if (d->dialog)
        d->dialog->setVisible(visible);
}

void ZelDirDialog::setWindowParameters(Qt::WindowFlags flags, Qt::WindowModality modality, QWindow *parent)
{
    if (d->dialog)
        d->dialog->setWindowParameters(flags, modality, parent);
}

void ZelDirDialog::setOptions(QFileDialogOptions::FileDialogOptions options)
{
    // A directory dialog shows directories whatever the options say.
    if (d->dialog)
        d->dialog->setDialogOptions(QFileDialog::Options(int(options)) | QFileDialog::ShowDirsOnly);
}

void ZelDirDialog::setWindowTitle(const QString &title)
{
    if (d->dialog)
        d->dialog->setWindowTitle(title);
}

int ZelDirDialog::exec()
{
    return runModally(this, d->dialog);
}
