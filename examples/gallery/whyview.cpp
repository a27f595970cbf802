/*
 * Runs the report program with JSON output and condenses its answer into a one-line summary, with
 * the reasons in the tooltip. refresh() starts the process and returns at once; when it finishes,
 * showReport() parses the output and collects reasons through addReason(). One QProcess serves
 * every run, so a refresh() during a run only sets m_again, and showReport() starts the next run
 * when it is done.
 */
#include "whyview.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// The report of the same build when the gallery runs from the build tree,
// otherwise the installed one.
QString reportProgram()
{
    // This path is fixed at build time; a file that is missing or not executable falls through to
    // the search.
    const QString built = QStringLiteral(ZEL_REPORT_BUILD_PATH);
    if (QFileInfo(built).isExecutable())
        return built;
    // Searches PATH and gives an empty string when nothing is found, which refresh() reports as
    // not installed.
    return QStandardPaths::findExecutable(QStringLiteral(ZEL_REPORT_NAME));
}

// Accepts both forms of a "why" value: "a" gives one entry, ["a", "b"] gives two, and a missing
// value or an empty string gives none.
QStringList reasons(const QJsonValue &value)
{
    QStringList list;
    if (value.isArray()) {
        for (const QJsonValue &item : value.toArray())
            list.append(item.toString());
    } else if (!value.toString().isEmpty()) {
        list.append(value.toString());
    }
    return list;
}

} // namespace

WhyView::WhyView(QWidget *parent)
    : GalleryPanel(tr("Why a setting does not apply"), parent)
    , m_report(new QProcess(this))
{
    auto *layout = new QVBoxLayout(this);
    m_summary = new QLabel;
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);
    // Connected once, before the first start, because the same process object is reused for each
    // run.
    connect(m_report, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this, &WhyView::showReport);
    refresh();
}

void WhyView::refresh()
{
    // Each settings change asks again, once the report running now is done.
    if (m_report->state() != QProcess::NotRunning) {
        // A flag and not a count: five changes during one run lead to a single further run, which
        // sees them all.
        m_again = true;
        return;
    }
    const QString program = reportProgram();
    if (program.isEmpty()) {
        m_summary->setText(tr("%1 is not installed.").arg(QStringLiteral(ZEL_REPORT_NAME)));
        return;
    }
    m_summary->setText(tr("Asking %1 ...").arg(QStringLiteral(ZEL_REPORT_NAME)));
    m_report->start(program, {QStringLiteral("--json")});
}

void WhyView::addReason(const QString &text, const QString &detail)
{
    // The small and the mini font share their family with the general one.
    const QString entry = detail.isEmpty() ? text : text + QLatin1String(" (") + detail + QLatin1Char(')');
    // Compares the whole entry, detail included, so one text with two different origins stays as
    // two entries. The list keeps the order of first appearance.
    if (!m_reasons.contains(entry))
        m_reasons.append(entry);
}

void WhyView::showReport()
{
    // The list is a member and still holds the reasons of the previous run.
    m_reasons.clear();
    // The process has finished, so the output is complete. Text that is not valid JSON, or not an
    // object at the top, ends up as an empty object and takes the "no report" branch.
    const QJsonObject report = QJsonDocument::fromJson(m_report->readAllStandardOutput()).object();
    if (report.isEmpty()) {
        m_summary->setText(tr("%1 gave no report.").arg(QStringLiteral(ZEL_REPORT_NAME)));
        m_summary->setToolTip(QString());
    } else {
        for (const QString &reason : reasons(report.value(QLatin1String("session")).toObject().value(QLatin1String("why"))))
            addReason(reason);
        for (const QJsonValue &value : report.value(QLatin1String("files")).toArray()) {
            const QJsonObject file = value.toObject();
            for (const QString &reason : reasons(file.value(QLatin1String("why"))))
                addReason(file.value(QLatin1String("path")).toString() + QLatin1String(": ") + reason);
        }
        for (const QJsonValue &value : report.value(QLatin1String("settings")).toArray()) {
            const QJsonObject setting = value.toObject();
            // Built once per setting and added to each of its reasons, giving entries like "key:
            // reason (value, from origin)".
            const QString detail = tr("%1, from %2").arg(setting.value(QLatin1String("value")).toString(),
                                                         setting.value(QLatin1String("origin")).toString());
            for (const QString &reason : reasons(setting.value(QLatin1String("why"))))
                addReason(setting.value(QLatin1String("key")).toString() + QLatin1String(": ") + reason, detail);
        }
        const QJsonObject icon = report.value(QLatin1String("iconTheme")).toObject();
        if (!icon.value(QLatin1String("installed")).toBool())
            addReason(icon.value(QLatin1String("why")).toString(),
                      tr("from %1").arg(icon.value(QLatin1String("origin")).toString()));
        for (const QJsonValue &value : report.value(QLatin1String("fonts")).toArray()) {
            for (const QString &reason : reasons(value.toObject().value(QLatin1String("why"))))
                addReason(reason);
        }
        for (const QString &reason : reasons(report.value(QLatin1String("style")).toObject().value(QLatin1String("why"))))
            addReason(reason);
        m_summary->setText(m_reasons.isEmpty()
                               ? tr("Every setting applies as the desktop wrote it.")
                               : m_reasons.size() == 1 ? tr("One reason, in the tooltip.")
                                                       : tr("%1 reasons, in the tooltip.").arg(m_reasons.size()));
        m_summary->setToolTip(m_reasons.join(QLatin1Char('\n')) + QLatin1String("\n\n")
                              + tr("%1 tells the whole story.").arg(QStringLiteral(ZEL_REPORT_NAME)));
    }
    if (m_again) {
        // Cleared before the call, or every finished report would start another without end.
        // QProcess is already in the NotRunning state when it emits finished(), so refresh() can
        // start it again from here.
        m_again = false;
        refresh();
    }
}
