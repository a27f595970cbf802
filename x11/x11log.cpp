/*
 * Defines the category that x11/ logs to, enabled from warnings upward.
 */
#include "x11log.h"

Q_LOGGING_CATEGORY(zelX11Log, "zel.theme.x11", QtWarningMsg)
