#ifndef FILEDIALOGMODULE_H
#define FILEDIALOGMODULE_H

class QPlatformDialogHelper;

// The file-dialog helper and the binding of the dialog library live in a
// module of their own, so that an application that never opens a file dialog
// never loads the library. The module's one entry point:
extern "C" QPlatformDialogHelper *zel_create_file_dialog_helper();

namespace FileDialogModule {

// The entry point's name, as the module exports it.
constexpr char factoryName[] = "zel_create_file_dialog_helper";

// A new file-dialog helper, owned by the caller; null when the module cannot
// be had, and Qt then shows its own dialog. The plugin binds the module at
// the first call (filedialogmodule.cpp); programs that link the helper
// themselves bind it at link time (filedialogmodule_linked.cpp).
QPlatformDialogHelper *createHelper();

} // namespace FileDialogModule

#endif
