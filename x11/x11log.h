#ifndef X11LOG_H
#define X11LOG_H

#include <QLoggingCategory>

// "zel.theme.x11": what the theme asks of and tells the X server. Debug only,
// off by default (QT_LOGGING_RULES turns it on).
Q_DECLARE_LOGGING_CATEGORY(zelX11Log)

#endif
