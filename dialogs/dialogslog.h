#ifndef DIALOGSLOG_H
#define DIALOGSLOG_H

#include <QLoggingCategory>

// "zel.theme.dialogs": the file dialogs. Warnings on, debug off by default.
Q_DECLARE_LOGGING_CATEGORY(zelDialogsLog)

#endif
