#include "standinfiledialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QPointer>
#include <QWindow>

namespace {

// The role under which the places of Qt's widget dialog hold their URL
// (QUrlModel::UrlRole, of its private sidebar).
constexpr int placeUrlRole = Qt::UserRole + 1;

} // namespace

StandInFileDialog *StandInFileDialog::create(QWidget *parent, const QString &title, const QString &directory,
                                             const QString &filter)
{
    // QFileDialog's constructor asks the platform theme for a native helper
    // before any option can be set, and a subclass does not help: during the
    // base constructor the dialog is still a plain QFileDialog. The attribute
    // is the one switch it reads there; it is put back at once.
    const bool nativeDialogsWereOff = QCoreApplication::testAttribute(Qt::AA_DontUseNativeDialogs);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    auto *dialog = new StandInFileDialog(parent, title, directory, filter);
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, nativeDialogsWereOff);
    return dialog;
}

StandInFileDialog::StandInFileDialog(QWidget *parent, const QString &title, const QString &directory,
                                     const QString &filter)
    : QFileDialog(parent, title, directory, filter)
{
    setOption(QFileDialog::DontUseNativeDialog, true);
    m_defaultPlaces = sidebarUrls();
}

void StandInFileDialog::chooseDirectories()
{
    setFileMode(QFileDialog::Directory);
    setOption(QFileDialog::ShowDirsOnly, true);
    // setFileMode() greys out the one type, "Directories", only while
    // ShowDirsOnly is set, and clears that option itself; Qt's own directory
    // dialog gets there through an obsolete mode. Enabled, the box takes the
    // focus, and Return there picks the folder shown instead of the one typed.
    if (auto *types = findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        types->setEnabled(false);
}

void StandInFileDialog::setDialogOptions(QFileDialog::Options options)
{
    setOptions(options | QFileDialog::DontUseNativeDialog);
}

void StandInFileDialog::setDialogFileMode(QFileDialogOptions::FileMode mode)
{
    const bool directoryOnly = mode == QFileDialogOptions::DirectoryOnly;
    setFileMode(directoryOnly ? QFileDialog::Directory : QFileDialog::FileMode(mode));
    setOption(QFileDialog::ShowDirsOnly, directoryOnly);
}

void StandInFileDialog::setPlaces(const QList<QUrl> &urls)
{
    setSidebarUrls(urls.isEmpty() ? m_defaultPlaces : urls);
    // New places come unselected; Qt's dialog selects the current folder's
    // place only when it moves to a folder.
    selectCurrentPlace();
}

void StandInFileDialog::selectCurrentPlace()
{
    auto *places = findChild<QListView *>(QStringLiteral("sidebar"));
    if (!places || !places->model() || !places->selectionModel())
        return;
    const QUrl here = QUrl::fromLocalFile(directory().absolutePath());
    QAbstractItemModel *model = places->model();
    // Selected without becoming current, as Qt does it: a new current place
    // would take the dialog there.
    places->selectionModel()->clear();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex place = model->index(row, 0);
        if (place.data(placeUrlRole).toUrl() == here) {
            places->selectionModel()->select(place, QItemSelectionModel::Select);
            return;
        }
    }
}

void StandInFileDialog::setWindowParameters(Qt::WindowFlags flags, Qt::WindowModality modality, QWindow *parent)
{
    // Changing flags or modality re-creates or hides a shown window, which
    // would also end a running exec(); a shown dialog keeps them until it is
    // shown again.
    if (!isVisible()) {
        if (!(flags & Qt::Window))
            flags |= Qt::Dialog;
        if (flags != windowFlags())
            setWindowFlags(flags);
        setWindowModality(modality);
    }

    if (!parent && parentWidget())
        parent = parentWidget()->window()->windowHandle();
    while (parent && parent->parent())
        parent = parent->parent();
    // The transient parent lives on the dialog's own QWindow, which exists only
    // once the native window does. Qt copies it into WM_TRANSIENT_FOR when the
    // window is mapped, for a foreign parent as much as for one of ours.
    winId();
    if (QWindow *window = windowHandle())
        window->setTransientParent(parent);
}

void StandInFileDialog::dispose()
{
    if (!m_telling) {
        delete this;
        return;
    }
    // Hidden now, so that the person sees it go and a running exec() ends;
    // what was still to come of the answer is dropped.
    m_disposed = true;
    hide();
    deleteLater();
}

StandInFileDialog::Telling::Telling(StandInFileDialog *dialog)
    : m_dialog(dialog)
{
    ++m_dialog->m_telling;
}

StandInFileDialog::Telling::~Telling()
{
    if (m_dialog)
        --m_dialog->m_telling;
}

void StandInFileDialog::accept()
{
    // Receivers of aboutToAccept() may set the default suffix and the overwrite
    // confirmation; QFileDialog::accept() reads both, so they apply to this
    // acceptance. A receiver may also delete the dialog.
    QPointer<StandInFileDialog> guard(this);
    const Telling telling(this);
    Q_EMIT aboutToAccept();
    if (guard && !m_disposed)
        QFileDialog::accept();
}

void StandInFileDialog::done(int result)
{
    // Every answer passes here; QFileDialog::done() still works on the dialog
    // after the signals that may end its owner.
    const Telling telling(this);
    QFileDialog::done(result);
}
