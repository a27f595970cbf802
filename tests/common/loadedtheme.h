#ifndef LOADEDTHEME_H
#define LOADEDTHEME_H

#include "zelplatformtheme.h"

#include <QtGui/private/qguiapplication_p.h>

#include <cstring>

// The theme that Qt's own plugin loading created for this application, or null
// when it is not ours. Works without linking the theme library: the layout
// comes from the header, the type check from the object's own meta-object.
inline ZelPlatformTheme *loadedTheme()
{
    QPlatformTheme *theme = QGuiApplicationPrivate::platformTheme();
    auto *object = dynamic_cast<QObject *>(theme);
    if (!object || std::strcmp(object->metaObject()->className(), "ZelPlatformTheme") != 0)
        return nullptr;
    return static_cast<ZelPlatformTheme *>(theme);
}

#endif
