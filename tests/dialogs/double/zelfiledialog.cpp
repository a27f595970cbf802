// The recording double of the dialog library's file dialog, built from the
// library's own header: every call is recorded with its arguments, and the
// answers come from DialogRecorder::answers().

#include "zelfiledialog.h"

#include "dialogrecorder.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>

// Stands in for the file dialog: each operation is logged, and getters return what the test
// stored. Beyond that it manages an extra object, which is either made per dialog or shared by the
// test. The constructor settles which, publishes the object through the answers, and the
// destructor uses that decision to know whether it may delete it.
class ZelFileDialogPrivate
{
public:
    // On the heap, so that a test can end it before its dialog.
    QPointer<QObject> extra;
    // Fixed at construction, so changing the shared object later does not alter what this dialog
    // deletes.
    bool sharedExtra = false;
};

ZelFileDialog::ZelFileDialog(QWidget *parent, const QString &title, const QString &directory, const QString &filter)
    : QObject(nullptr)
    , d(new ZelFileDialogPrivate)
{
    // Has to precede both the use of answers() and the first record(), which rely on the number
    // given here.
    DialogRecorder::addFileDialog(this);
    d->sharedExtra = DialogRecorder::sharedExtraObject() != nullptr;
    if (d->sharedExtra) {
        d->extra = DialogRecorder::sharedExtraObject();
    } else {
        // Has no QObject parent, so it can outlive the dialog when the test asks for that.
        d->extra = new QObject;
        d->extra->setObjectName(QStringLiteral("extra of ") + title);
    }
    // Both pointers are guarded, so if a test deletes the object early, each turns null.
    DialogRecorder::answers(this).extraObject = d->extra;
    DialogRecorder::record(this, "new", {QVariant::fromValue(static_cast<QObject *>(parent)), title, directory, filter});
}

ZelFileDialog::~ZelFileDialog()
{
    DialogRecorder::record(this, "delete");
    DialogRecorder::remove(this);
    // The switch is read now, not at construction, so a test can set it while the dialog is open.
    // A shared object stays alive either way, and if the object is already gone the delete acts on
    // null and does nothing.
    if (!DialogRecorder::extraOutlivesDialog() && !d->sharedExtra)
        delete d->extra.data();
    delete d;
}

bool ZelFileDialog::isExternal()
{
    // There is no dialog to name in a static call, so it is logged with null and shows up in
    // calls() but in no dialog's own list.
    DialogRecorder::record(nullptr, "isExternal");
    return DialogRecorder::external();
}

void ZelFileDialog::setDirectory(const QString &directory)
{
    DialogRecorder::record(this, "setDirectory", {directory});
}

void ZelFileDialog::selectFile(const QString &filename)
{
    DialogRecorder::record(this, "selectFile", {filename});
}

QStringList ZelFileDialog::selectedFiles()
{
    DialogRecorder::record(this, "selectedFiles");
    return DialogRecorder::answers(this).selectedFiles;
}

void ZelFileDialog::setNameFilters(const QStringList &filters)
{
    DialogRecorder::record(this, "setNameFilters", {filters});
}

void ZelFileDialog::selectNameFilter(const QString &filter)
{
    DialogRecorder::record(this, "selectNameFilter", {filter});
}

QString ZelFileDialog::selectedNameFilter()
{
    DialogRecorder::record(this, "selectedNameFilter");
    return DialogRecorder::answers(this).selectedNameFilter;
}

void ZelFileDialog::setFileMode(int mode)
{
    DialogRecorder::record(this, "setFileMode", {mode});
}

void ZelFileDialog::setAcceptMode(int mode)
{
    DialogRecorder::record(this, "setAcceptMode", {mode});
}

void ZelFileDialog::setConfirmOverwrite(bool confirm)
{
    DialogRecorder::record(this, "setConfirmOverwrite", {confirm});
}

void ZelFileDialog::setDefaultSuffix(const QString &suffix)
{
    DialogRecorder::record(this, "setDefaultSuffix", {suffix});
}

void ZelFileDialog::setSidebarUrls(const QList<QUrl> &urls)
{
    DialogRecorder::record(this, "setSidebarUrls", {QVariant::fromValue(urls)});
}

void ZelFileDialog::setVisible(bool visible)
{
    DialogRecorder::record(this, "setVisible", {visible});
}

void ZelFileDialog::setWindowParameters(Qt::WindowFlags flags, Qt::WindowModality modality, QWindow *parent)
{
    // Each call replaces the parent, null included, and the guarded pointer clears itself if that
    // window is destroyed.
    DialogRecorder::answers(this).lastParent = parent;
    DialogRecorder::record(this, "setWindowParameters",
                           {int(flags), int(modality), QVariant::fromValue(static_cast<QObject *>(parent))});
}

void ZelFileDialog::setOptions(QFileDialogOptions::FileDialogOptions options)
{
    DialogRecorder::record(this, "setOptions", {int(options)});
}

QObject *ZelFileDialog::extraObject()
{
    DialogRecorder::record(this, "extraObject");
    // Read from the answers and not from the private data, so a test can put another object, or
    // null, in its place.
    return DialogRecorder::answers(this).extraObject.data();
}

void ZelFileDialog::setWindowTitle(const QString &title)
{
    DialogRecorder::record(this, "setWindowTitle", {title});
}

int ZelFileDialog::exec()
{
    DialogRecorder::record(this, "exec");
    // Without the modal switch the call returns at once. With it, accepted, rejected or the
    // dialog's destruction ends the loop, and after that no member may be used.
    if (DialogRecorder::modal())
        runModalLoop(this);
    return 0;
}
