// The entry point of the file-dialog module.

#include "filedialogmodule.h"
#include "zelplatformfiledialoghelper.h"

extern "C" Q_DECL_EXPORT QPlatformDialogHelper *zel_create_file_dialog_helper()
{
    return new ZelPlatformFileDialogHelper;
}
