// The plugin's binding of the file-dialog module: loaded by path, beside the
// plugin, at the first file dialog an application asks for.

#include "filedialogmodule.h"

#include "dialogslog.h"

#include <QFile>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

namespace {

using Factory = decltype(&zel_create_file_dialog_helper);

// Any address inside the plugin names the plugin's file.
const char anchor = 0;

// The module sits in a directory of its own below the plugin's: Qt reads
// every file of the plugin directory itself at every start of every
// application, and would read the module too.
QString modulePath()
{
    Dl_info info;
    if (!dladdr(&anchor, &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath() + QLatin1String("/" ZEL_DIALOGS_MODULE);
}

Factory loadFactory()
{
    const QString path = modulePath();
    // QLibrary tries other names for a file it cannot load and reports the
    // last: a missing module is told as such.
    if (!QFileInfo::exists(path)) {
        qCWarning(zelDialogsLog).noquote()
            << "The desktop's file dialogs are not available, applications get Qt's own:" << path << "is missing";
        return nullptr;
    }
    QLibrary module(path);
    if (!module.load()) {
        qCWarning(zelDialogsLog).noquote()
            << "The desktop's file dialogs are not available, applications get Qt's own:" << module.errorString();
        return nullptr;
    }
    const auto factory = reinterpret_cast<Factory>(module.resolve(FileDialogModule::factoryName));
    if (!factory) {
        qCWarning(zelDialogsLog).noquote()
            << "The desktop's file dialogs are not available, applications get Qt's own:" << path
            << "has no" << FileDialogModule::factoryName;
        module.unload();
    }
    // A loaded module stays for the life of the process: its helpers are
    // owned and deleted by Qt's dialogs.
    return factory;
}

} // namespace

QPlatformDialogHelper *FileDialogModule::createHelper()
{
    // Tried once per process; a failure is told once and then kept.
    static const Factory factory = loadFactory();
    return factory ? factory() : nullptr;
}
