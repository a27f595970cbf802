#include "zelplatformfiledialoghelper.h"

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

// Whether QFileDialog adds its default suffix to a native dialog's answer of
// this path: Qt 5 when the path has no dot at all, Qt 6 when its last segment
// has none.
bool qtAddsDefaultSuffix(const QString &path)
{
    if (path.endsWith(QLatin1Char('/')))
        return false;
#if QT_VERSION_MAJOR < 6
    return !path.contains(QLatin1Char('.'));
#else
    return !QStringView(path).mid(path.lastIndexOf(QLatin1Char('/')) + 1).contains(QLatin1Char('.'));
#endif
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

template <typename Dialog>
void ZelPlatformFileDialogHelper::followDialog(Dialog *dialog)
{
    // Before the forwarding: an application that asks for the directory when
    // Qt tells it one was entered gets that one.
    connect(dialog, &Dialog::directoryUrlEntered, this, &ZelPlatformFileDialogHelper::rememberDirectory);
    connect(dialog, &Dialog::accepted, this, [this] { m_shown = false; });
    connect(dialog, &Dialog::rejected, this, [this] { m_shown = false; });
}

void ZelPlatformFileDialogHelper::rememberDirectory(const QUrl &directory)
{
    if (!directory.isEmpty())
        m_directory = directory;
}

void ZelPlatformFileDialogHelper::createDialog()
{
    const QSharedPointer<QFileDialogOptions> opts = currentOptions();

    // A dialog on screen is never replaced: the person is using it, and Qt
    // waits for its answer, the end of exec() or finished() after open(). A
    // new kind comes with the next showing.
    if (m_shown && (m_fileDialog || m_dirDialog)) {
        if (m_fileDialog)
            m_fileDialog->setWindowTitle(opts->windowTitle());
        else
            m_dirDialog->setWindowTitle(opts->windowTitle());
        return;
    }

    if (opts->testOption(QFileDialogOptions::ShowDirsOnly)) {
        deleteFileDialog();
        if (m_dirDialog) {
            m_dirDialog->setWindowTitle(opts->windowTitle());
            return;
        }
        m_dirDialog = new ZelDirDialog(nullptr, opts->windowTitle(), opts->initialDirectory().toLocalFile());
        followDialog(m_dirDialog);
        forwardSignals(m_dirDialog, this);
        return;
    }

    deleteDirDialog();
    if (m_fileDialog) {
        m_fileDialog->setWindowTitle(opts->windowTitle());
        return;
    }
    m_fileDialog = new ZelFileDialog(nullptr, opts->windowTitle(), opts->initialDirectory().toLocalFile(), QString());
    connect(m_fileDialog, &ZelFileDialog::aboutToAccept, this, &ZelPlatformFileDialogHelper::applyAcceptOptions);
    followDialog(m_fileDialog);
    forwardSignals(m_fileDialog, this);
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
    if (m_dirDialog) {
        m_dirDialog->setOptions(bits);
        m_dirDialog->setDirectory(opts->initialDirectory().toLocalFile());
        m_dirDialog->setSidebarUrls(opts->sidebarUrls());
        m_dirDialog->setWindowParameters(windowFlags, windowModality, parent);
        // The library holds the new parent now; the previous one may go.
        m_clientLeader = std::move(clientLeader);
        m_shown = true;
        m_dirDialog->setVisible(true);
        return true;
    }

    if (m_fileDialog) {
        m_fileDialog->setOptions(bits);
        m_fileDialog->setDirectory(opts->initialDirectory().toLocalFile());
        m_fileDialog->setSidebarUrls(opts->sidebarUrls());
        m_fileDialog->setAcceptMode(opts->acceptMode());
        m_fileDialog->setFileMode(opts->fileMode());
        m_fileDialog->setConfirmOverwrite(!bits.testFlag(QFileDialogOptions::DontConfirmOverwrite));
        const QStringList nameFilters = opts->nameFilters();
        if (!nameFilters.isEmpty())
            m_fileDialog->setNameFilters(nameFilters);
        const QString nameFilter = opts->initiallySelectedNameFilter();
        if (!nameFilter.isEmpty())
            m_fileDialog->selectNameFilter(nameFilter);
        const QStringList selection = localPaths(opts->initiallySelectedFiles());
        if (!selection.isEmpty())
            m_fileDialog->selectFile(selection.constFirst());
        m_fileDialog->setWindowParameters(windowFlags, windowModality, parent);
        m_clientLeader = std::move(clientLeader);
        m_shown = true;
        m_fileDialog->setVisible(true);
        return true;
    }

    return false;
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
    if (m_fileDialog)
        m_fileDialog->exec();
    else if (m_dirDialog)
        m_dirDialog->exec();
}

void ZelPlatformFileDialogHelper::hide()
{
    m_shown = false;
    if (m_fileDialog)
        m_fileDialog->setVisible(false);
    else if (m_dirDialog)
        m_dirDialog->setVisible(false);
}

bool ZelPlatformFileDialogHelper::defaultNameFilterDisables() const
{
    return false;
}

void ZelPlatformFileDialogHelper::setDirectory(const QUrl &directory)
{
    m_directory.clear();
    if (m_fileDialog)
        m_fileDialog->setDirectory(directory.toLocalFile());
    else if (m_dirDialog)
        m_dirDialog->setDirectory(directory.toLocalFile());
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
    if (m_fileDialog)
        paths = m_fileDialog->selectedFiles();
    else if (m_dirDialog)
        paths = m_dirDialog->selectedFiles();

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
