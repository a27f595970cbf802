#ifndef WHYVIEW_H
#define WHYVIEW_H

#include "gallerypanel.h"

#include <QStringList>

class QLabel;
class QProcess;

// Why a setting does not reach the application as the desktop wrote it, as
// zel-theme-report finds it: how many reasons there are, and each of them,
// with its setting's value, origin and answer, in the tooltip. The gallery
// sees the theme only as any application does; the report looks behind it.
class WhyView : public GalleryPanel
{
    Q_OBJECT

public:
    explicit WhyView(QWidget *parent = nullptr);

    void refresh() override;

private:
    void showReport();
    void addReason(const QString &text, const QString &detail = QString());

    QLabel *m_summary;
    QStringList m_reasons;
    QProcess *m_report;
    bool m_again = false;
};

#endif
