#ifndef HELPLOG_H
#define HELPLOG_H

#include <QLoggingCategory>

// "zel.theme.help": the help viewer and the collections it is given. Warnings
// on, debug off (QT_LOGGING_RULES turns it on).
Q_DECLARE_LOGGING_CATEGORY(zelHelpLog)

#endif
