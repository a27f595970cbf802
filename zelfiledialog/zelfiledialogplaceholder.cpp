// TEMPORARY, packaging branch only: replaced by the real stand-in.
#include <QtGlobal>

#include <cstring>

extern "C" __attribute__((visibility("default"))) size_t zelFileDialogPlaceholderQtVersionLength()
{
    return std::strlen(qVersion());
}
