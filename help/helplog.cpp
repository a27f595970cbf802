/*
 * Defines the one logging category that the help viewer's messages use.
 */
#include "helplog.h"

Q_LOGGING_CATEGORY(zelHelpLog, "zel.theme.help", QtWarningMsg)
