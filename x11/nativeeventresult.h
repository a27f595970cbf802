#ifndef NATIVEEVENTRESULT_H
#define NATIVEEVENTRESULT_H

#include <QtGlobal>

// The type of the result a native event filter may write: Qt 6 widened it to
// a pointer-sized integer.
#if QT_VERSION_MAJOR < 6
using NativeEventResult = long;
#else
using NativeEventResult = qintptr;
#endif

#endif
