#include "zelplatformfiledialoghelper.h"

#include "qtdefaultsuffix.h"
#include "windowproperties.h"
#include "x11platform.h"
#include "zeldirdialog.h"
#include "zelfiledialog.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <utility>

namespace {

const char extraObjectProperty[] = "zelFileDialogExtra";

// Compares without dereferencing: the value may be stale.
bool publishedExtraObjectIs(const QObject *object)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    const QVariant value = app->property(extraObjectProperty);
    return value.userType() == QMetaType::QObjectStar
        && *static_cast<QObject *const *>(value.constData()) == object;
}

void withdrawExtraObject(const QObject *object)
{
    if (publishedExtraObjectIs(object))
        QCoreApplication::instance()->setProperty(extraObjectProperty, QVariant());
}

// Only the end of the published extra object matters, so one watch follows
// whichever object was published last. A library may hand every dialog the
// same long-lived object: it is then watched once, not once per dialog.
QMetaObject::Connection extraObjectWatch;
const QObject *watchedExtraObject = nullptr; // only ever compared

void watchExtraObject(QObject *extra, QCoreApplication *app)
{
    // A watch that is no longer connected ended with its object or with the
    // application that was its context.
    if (extra == watchedExtraObject && extraObjectWatch)
        return;
    QObject::disconnect(extraObjectWatch);
    extraObjectWatch = QMetaObject::Connection();
    watchedExtraObject = extra;
    if (extra)
        extraObjectWatch = QObject::connect(extra, &QObject::destroyed, app,
                                            [](QObject *gone) { withdrawExtraObject(gone); });
}

// The library's urlSelected() and urlsSelected() stay unconnected: QFileDialog
// emits fileSelected, filesSelected and their URL forms itself when accept()
// arrives, from selectedFiles(). Forwarding them as well would hand every
// application each choice twice, and a file opened from fileSelected would
// be opened twice.
template <typename Dialog>
void forwardSignals(Dialog *dialog, ZelPlatformFileDialogHelper *helper)
{
    QObject::connect(dialog, &Dialog::accepted, helper, &QPlatformDialogHelper::accept);
    QObject::connect(dialog, &Dialog::rejected, helper, &QPlatformDialogHelper::reject);
    QObject::connect(dialog, &Dialog::currentUrlChanged, helper, &QPlatformFileDialogHelper::currentChanged);
    QObject::connect(dialog, &Dialog::directoryUrlEntered, helper, &QPlatformFileDialogHelper::directoryEntered);
    QObject::connect(dialog, &Dialog::filterSelected, helper, &QPlatformFileDialogHelper::filterSelected);
}

QStringList localPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    paths.reserve(urls.size());
    for (const QUrl &url : urls)
        paths.append(url.toLocalFile());
    return paths;
}

// What a showing tells a file dialog beyond what every dialog is told; a
// directory dialog has none of it.
void applyFileOptions(ZelFileDialog *dialog, const QFileDialogOptions &opts)
{
    dialog->setAcceptMode(opts.acceptMode());
    dialog->setFileMode(opts.fileMode());
    dialog->setConfirmOverwrite(!opts.testOption(QFileDialogOptions::DontConfirmOverwrite));
    const QStringList nameFilters = opts.nameFilters();
    if (!nameFilters.isEmpty())
        dialog->setNameFilters(nameFilters);
    const QString nameFilter = opts.initiallySelectedNameFilter();
    if (!nameFilter.isEmpty())
        dialog->selectNameFilter(nameFilter);
    const QStringList selection = localPaths(opts.initiallySelectedFiles());
    if (!selection.isEmpty())
        dialog->selectFile(selection.constFirst());
}

void applyFileOptions(ZelDirDialog *, const QFileDialogOptions &)
{
}

// Whether QFileDialog adds its default suffix to a native dialog's answer of
// this path: never to a directory's, and to a file's as this Qt decides.
bool qtAddsDefaultSuffix(const QString &path)
{
    return !path.endsWith(QLatin1Char('/')) && !QtDefaultSuffix::pathHasSuffix(path);
}

// The library dialog has added the default suffix already: the overwrite
// question must name the file the application writes. Where Qt would add it
// once more, the path without it is what Qt turns into the answer.
QString pathForQt(const QString &path, const QString &defaultSuffix)
{
    if (defaultSuffix.isEmpty() || !qtAddsDefaultSuffix(path))
        return path;
    const QString suffix = QLatin1Char('.') + defaultSuffix;
    if (!path.endsWith(suffix))
        return path;
    const QString base = path.chopped(suffix.size());
    return qtAddsDefaultSuffix(base) ? base : path;
}

} // namespace

ZelPlatformFileDialogHelper::ZelPlatformFileDialogHelper() = default;

ZelPlatformFileDialogHelper::~ZelPlatformFileDialogHelper()
{
    deleteFileDialog();
    deleteDirDialog();
    // m_clientLeader goes after the dialogs that may still refer to it.
}

QSharedPointer<QFileDialogOptions> ZelPlatformFileDialogHelper::currentOptions() const
{
    // Qt sets the options before anything else; a helper driven without them
    // behaves as with Qt's defaults instead of dereferencing null.
    const QSharedPointer<QFileDialogOptions> &set = options();
    return set ? set : QFileDialogOptions::create();
}

void ZelPlatformFileDialogHelper::deleteFileDialog()
{
    if (!m_fileDialog)
        return;
    withdrawExtraObject(m_extraObject.data());
    m_extraObject.clear();
    // Cleared before the delete: whatever the dialog emits while it goes down
    // may come back into this helper.
    delete std::exchange(m_fileDialog, nullptr);
}

void ZelPlatformFileDialogHelper::deleteDirDialog()
{
    delete std::exchange(m_dirDialog, nullptr);
}

template <typename Use>
bool ZelPlatformFileDialogHelper::withDialog(Use &&use) const
{
    // Nothing of the helper is touched after the call: the helper may be
    // gone by the time a modal run returns.
    if (m_fileDialog) {
        use(m_fileDialog);
        return true;
    }
    if (m_dirDialog) {
        use(m_dirDialog);
        return true;
    }
    return false;
}

template <typename Dialog>
void ZelPlatformFileDialogHelper::followDialog(Dialog *dialog)
{
    // Before the forwarding: an application that asks for the directory when
    // Qt tells it one was entered gets that one.
    connect(dialog, &Dialog::directoryUrlEntered, this, &ZelPlatformFileDialogHelper::rememberDirectory);
    connect(dialog, &Dialog::accepted, this, [this] { m_shown = false; });
    connect(dialog, &Dialog::rejected, this, [this] { m_shown = false; });
    forwardSignals(dialog, this);
}

void ZelPlatformFileDialogHelper::rememberDirectory(const QUrl &directory)
{
    if (!directory.isEmpty())
        m_directory = directory;
}

void ZelPlatformFileDialogHelper::createDialog()
{
    const QSharedPointer<QFileDialogOptions> opts = currentOptions();
    const QString title = opts->windowTitle();
    const auto retitle = [&title](auto *dialog) { dialog->setWindowTitle(title); };

    // A dialog on screen is never replaced: the person is using it, and Qt
    // waits for its answer, the end of exec() or finished() after open(). A
    // new kind comes with the next showing.
    if (m_shown && withDialog(retitle))
        return;

    const bool directories = opts->testOption(QFileDialogOptions::ShowDirsOnly);
    if (directories)
        deleteFileDialog();
    else
        deleteDirDialog();
    // What is left is of the kind asked for.
    if (withDialog(retitle))
        return;

    const QString initialDirectory = opts->initialDirectory().toLocalFile();
    if (directories) {
        m_dirDialog = new ZelDirDialog(nullptr, title, initialDirectory);
        followDialog(m_dirDialog);
        return;
    }
    m_fileDialog = new ZelFileDialog(nullptr, title, initialDirectory, QString());
    connect(m_fileDialog, &ZelFileDialog::aboutToAccept, this, &ZelPlatformFileDialogHelper::applyAcceptOptions);
    followDialog(m_fileDialog);
    publishExtraObject();
}

void ZelPlatformFileDialogHelper::publishExtraObject()
{
    QObject *extra = m_fileDialog->extraObject();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    app->setProperty(extraObjectProperty, QVariant::fromValue(extra));
    m_extraObject = extra;
    // The library may end the extra object before its dialog; the property
    // must not outlive it.
    watchExtraObject(extra, app);
}

// Runs inside aboutToAccept(): the options as they stand now decide.
void ZelPlatformFileDialogHelper::applyAcceptOptions()
{
    if (!m_fileDialog)
        return;
    const QSharedPointer<QFileDialogOptions> opts = currentOptions();
    m_fileDialog->setConfirmOverwrite(!opts->testOption(QFileDialogOptions::DontConfirmOverwrite));
    m_fileDialog->setDefaultSuffix(opts->defaultSuffix());
}

bool ZelPlatformFileDialogHelper::show(Qt::WindowFlags windowFlags, Qt::WindowModality windowModality,
                                       QWindow *parent)
{
    std::unique_ptr<QWindow> clientLeader;
    if (parent) {
        while (QWindow *ancestor = parent->parent())
            parent = ancestor;
    } else if (ZelFileDialog::isExternal() && X11::isPlatformX11()) {
        // A dialog of another process knows nothing of our windows; the client
        // leader at least keeps it above this application's.
        if (QWindow *focus = QGuiApplication::focusWindow()) {
            if (const WId leader = X11::clientLeaderOf(focus->winId())) {
                clientLeader.reset(QWindow::fromWinId(leader));
                parent = clientLeader.get();
            }
        }
    }

    createDialog();

    const QSharedPointer<QFileDialogOptions> opts = currentOptions();
    const QFileDialogOptions::FileDialogOptions bits = opts->options();

    // The dialog goes where it is sent; what the library reports from now on
    // tells where the person took it.
    m_directory.clear();
    return withDialog([&](auto *dialog) {
        dialog->setOptions(bits);
        dialog->setDirectory(opts->initialDirectory().toLocalFile());
        dialog->setSidebarUrls(opts->sidebarUrls());
        applyFileOptions(dialog, *opts);
        dialog->setWindowParameters(windowFlags, windowModality, parent);
        // The library holds the new parent now; the previous one may go.
        m_clientLeader = std::move(clientLeader);
        m_shown = true;
        dialog->setVisible(true);
    });
}

QVariant ZelPlatformFileDialogHelper::styleHint(StyleHint hint) const
{
    // An in-process dialog is a Qt window: the invisible QFileDialog must not
    // block it as a modal window would.
    if (hint == DialogIsQtWindow && !ZelFileDialog::isExternal())
        return true;
    return QPlatformDialogHelper::styleHint(hint);
}

void ZelPlatformFileDialogHelper::exec()
{
    // The helper may be deleted during the modal run: nothing may follow.
    withDialog([](auto *dialog) { dialog->exec(); });
}

void ZelPlatformFileDialogHelper::hide()
{
    m_shown = false;
    withDialog([](auto *dialog) { dialog->setVisible(false); });
}

bool ZelPlatformFileDialogHelper::defaultNameFilterDisables() const
{
    return false;
}

void ZelPlatformFileDialogHelper::setDirectory(const QUrl &directory)
{
    m_directory.clear();
    withDialog([&directory](auto *dialog) { dialog->setDirectory(directory.toLocalFile()); });
}

QUrl ZelPlatformFileDialogHelper::directory() const
{
    // Until the person goes somewhere, the dialog is where Qt sent it.
    return m_directory.isEmpty() ? currentOptions()->initialDirectory() : m_directory;
}

void ZelPlatformFileDialogHelper::selectFile(const QUrl &filename)
{
    if (m_fileDialog)
        m_fileDialog->selectFile(filename.toLocalFile());
}

QList<QUrl> ZelPlatformFileDialogHelper::selectedFiles() const
{
    QStringList paths;
    withDialog([&paths](auto *dialog) { paths = dialog->selectedFiles(); });

    const QString defaultSuffix = currentOptions()->defaultSuffix();
    QList<QUrl> urls;
    urls.reserve(paths.size());
    for (const QString &path : qAsConst(paths))
        urls.append(QUrl::fromLocalFile(pathForQt(path, defaultSuffix)));
    return urls;
}

void ZelPlatformFileDialogHelper::setFilter()
{
    createDialog();
}

void ZelPlatformFileDialogHelper::selectNameFilter(const QString &filter)
{
    if (m_fileDialog)
        m_fileDialog->selectNameFilter(filter);
}

QString ZelPlatformFileDialogHelper::selectedNameFilter() const
{
    return m_fileDialog ? m_fileDialog->selectedNameFilter() : QString();
}
