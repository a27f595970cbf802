#ifndef REPORTTEXT_H
#define REPORTTEXT_H

#include <QJsonObject>
#include <QString>

// The report as a person reads it: one section per subject, a line per file
// and setting, the reasons indented below what they explain.
namespace ReportText {

QString render(const QJsonObject &report);

} // namespace ReportText

#endif
