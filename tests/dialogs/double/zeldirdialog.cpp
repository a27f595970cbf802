// The recording double of the dialog library's directory dialog.

#include "zeldirdialog.h"

#include "dialogrecorder.h"

#include <QWidget>
#include <QWindow>

// Stands in for the directory dialog by logging each call with DialogRecorder and returning the
// answers a test has stored there. No directory is read and nothing is shown; the private class is
// empty because the state lives in the recorder, keyed by the dialog's address.
class ZelDirDialogPrivate
{
};

// The parent is recorded but does not become the QObject parent, so whoever creates the dialog
// must delete it.
ZelDirDialog::ZelDirDialog(QWidget *parent, const QString &title, const QString &directory)
    : QObject(nullptr)
    , d(new ZelDirDialogPrivate)
{
    // Registering comes first, so that "new" is logged under this dialog's own number.
    DialogRecorder::addDirDialog(this);
    DialogRecorder::record(this, "new", {QVariant::fromValue(static_cast<QObject *>(parent)), title, directory});
}

ZelDirDialog::~ZelDirDialog()
{
    DialogRecorder::record(this, "delete");
    DialogRecorder::remove(this);
    delete d;
}

void ZelDirDialog::setDirectory(const QString &directory)
{
    DialogRecorder::record(this, "setDirectory", {directory});
}

QStringList ZelDirDialog::selectedFiles()
{
    DialogRecorder::record(this, "selectedFiles");
    return DialogRecorder::answers(this).selectedFiles;
}

void ZelDirDialog::setSidebarUrls(const QList<QUrl> &urls)
{
    DialogRecorder::record(this, "setSidebarUrls", {QVariant::fromValue(urls)});
}

void ZelDirDialog::setVisible(bool visible)
{
    DialogRecorder::record(this, "setVisible", {visible});
}

void ZelDirDialog::setWindowParameters(Qt::WindowFlags flags, Qt::WindowModality modality, QWindow *parent)
{
    DialogRecorder::answers(this).lastParent = parent;
    // The cast to QObject gives the variant the type that describeValue() prints as window or
    // null.
    DialogRecorder::record(this, "setWindowParameters",
                           {int(flags), int(modality), QVariant::fromValue(static_cast<QObject *>(parent))});
}

void ZelDirDialog::setOptions(QFileDialogOptions::FileDialogOptions options)
{
    DialogRecorder::record(this, "setOptions", {int(options)});
}

void ZelDirDialog::setWindowTitle(const QString &title)
{
    DialogRecorder::record(this, "setWindowTitle", {title});
}

int ZelDirDialog::exec()
{
    DialogRecorder::record(this, "exec");
    if (DialogRecorder::modal())
        runModalLoop(this);
    // The dialog may have been deleted during the loop, so only a constant is returned.
    return 0;
}
