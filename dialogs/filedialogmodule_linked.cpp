// For programs that link the helper and a dialog library (or its recording
// double) themselves: the helper without a module.

#include "filedialogmodule.h"
#include "zelplatformfiledialoghelper.h"

QPlatformDialogHelper *FileDialogModule::createHelper()
{
    return new ZelPlatformFileDialogHelper;
}
