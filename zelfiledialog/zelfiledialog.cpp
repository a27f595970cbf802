/*
 * Adapts the library's file dialog interface to a Qt widget dialog in the same process. The
 * constructor creates the widget and connects its signals to this object's; each operation then
 * checks the guarded pointer and translates its arguments where the two interfaces differ. Integer
 * modes are checked before they are cast, and values outside the accepted ones leave the dialog
 * unchanged.
 */
#include "zelfiledialog.h"

#include "standinfiledialog.h"

#include <QPointer>

class ZelFileDialogPrivate
{
public:
    // Guarded: applications get the widget through extraObject() and could
    // delete it; every operation then does nothing.
    QPointer<StandInFileDialog> dialog;
};

ZelFileDialog::ZelFileDialog(QWidget *parent, const QString &title, const QString &directory, const QString &filter)
    : QObject(parent)
    , d(new ZelFileDialogPrivate)
{
    d->dialog = StandInFileDialog::create(parent, title, directory, filter);
    forwardDialogSignals(d->dialog.data(), this);
    connect(d->dialog.data(), &StandInFileDialog::aboutToAccept, this, &ZelFileDialog::aboutToAccept);
}

ZelFileDialog::~ZelFileDialog()
{
    // Deletion is left to dispose() because this destructor can run inside a slot called by the
    // widget's own signal. The private object can go at once: the relays capture the widget
    // pointer itself, not d.
    if (d->dialog)
        d->dialog->dispose();
    delete d;
}

bool ZelFileDialog::isExternal()
{
    return false;
}

void ZelFileDialog::setDirectory(const QString &directory)
{
    // An empty path names no directory: the dialog stays where it is.
    if (d->dialog && !directory.isEmpty())
        d->dialog->setDirectory(directory);
}

void ZelFileDialog::selectFile(const QString &filename)
{
    if (d->dialog)
        d->dialog->selectFile(filename);
}

QStringList ZelFileDialog::selectedFiles()
{
    return d->dialog ? d->dialog->selectedFiles() : QStringList();
}

void ZelFileDialog::setNameFilters(const QStringList &filters)
{
    if (d->dialog)
        d->dialog->setNameFilters(filters);
}

void ZelFileDialog::selectNameFilter(const QString &filter)
{
    if (d->dialog)
        d->dialog->selectNameFilter(filter);
}

QString ZelFileDialog::selectedNameFilter()
{
    return d->dialog ? d->dialog->selectedNameFilter() : QString();
}

void ZelFileDialog::setFileMode(int mode)
{
    // The range check relies on AnyFile being the lowest mode and DirectoryOnly the highest: with
    // values 0 to 4, a mode of 4 passes while -1 and 5 are ignored.
    if (d->dialog && mode >= QFileDialogOptions::AnyFile && mode <= QFileDialogOptions::DirectoryOnly)
        d->dialog->setDialogFileMode(QFileDialogOptions::FileMode(mode));
}

void ZelFileDialog::setAcceptMode(int mode)
{
    // The cast keeps the number, so it depends on both enums giving open and save the same values.
    if (d->dialog && (mode == QFileDialogOptions::AcceptOpen || mode == QFileDialogOptions::AcceptSave))
        d->dialog->setAcceptMode(QFileDialog::AcceptMode(mode));
}

void ZelFileDialog::setConfirmOverwrite(bool confirm)
{
    // Qt's option is the negative of this one: confirm = false switches DontConfirmOverwrite on,
    // confirm = true switches it off.
    if (d->dialog)
        d->dialog->setOption(QFileDialog::DontConfirmOverwrite, !confirm);
}

void ZelFileDialog::setDefaultSuffix(const QString &suffix)
{
    if (d->dialog)
        d->dialog->setDefaultSuffix(suffix);
}

void ZelFileDialog::setSidebarUrls(const QList<QUrl> &urls)
{
    if (d->dialog)
        d->dialog->setPlaces(urls);
}

void ZelFileDialog::setVisible(bool visible)
{
    if (d->dialog)
        d->dialog->setVisible(visible);
}

void ZelFileDialog::setWindowParameters(Qt::WindowFlags flags, Qt::WindowModality modality, QWindow *parent)
{
    if (d->dialog)
        d->dialog->setWindowParameters(flags, modality, parent);
}

void ZelFileDialog::setOptions(QFileDialogOptions::FileDialogOptions options)
{
    if (d->dialog)
        d->dialog->setDialogOptions(QFileDialog::Options(int(options)));
}

QObject *ZelFileDialog::extraObject()
{
    // Null once the widget has been deleted. The caller gets no ownership; the destructor still
    // disposes of the widget.
    return d->dialog.data();
}

void ZelFileDialog::setWindowTitle(const QString &title)
{
    if (d->dialog)
        d->dialog->setWindowTitle(title);
}

int ZelFileDialog::exec()
{
    // The guarded pointer is passed by reference, not as a raw pointer, so runModally() can see
    // that the widget was deleted during the run and emit rejected() if no answer came.
    return runModally(this, d->dialog);
}
