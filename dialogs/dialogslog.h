#ifndef DIALOGSLOG_H
#define DIALOGSLOG_H

#include <QLoggingCategory>

// "zel.theme.dialogs": the desktop's file-dialog library and the helper that
// shows its dialogs. Warnings on, debug off (QT_LOGGING_RULES turns it on).
Q_DECLARE_LOGGING_CATEGORY(zelDialogsLog)

#endif
