/*
 * Defines the category object; info messages stay off by default too.
 */
#include "dialogslog.h"

Q_LOGGING_CATEGORY(zelDialogsLog, "zel.theme.dialogs", QtWarningMsg)
