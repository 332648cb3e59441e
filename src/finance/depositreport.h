#pragma once
#include "platform/db/connection.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"

#include <QDate>
#include <QWidget>

namespace qv::finance {

// The deposits of a period (both days included), by date or by account.
db::Query RELATORIO_DEPOSITO(db::Connection& c, bool byAccount, const QDate& first, const QDate& last);
// "Relatório de Depósitos Bancários": a group per date or per account with
// its count and sums, the headings on the first page, the period's totals.
void TFRMREIMPDEPOSITOBANCARIO(report::Report& r, bool byAccount, const QString& first, const QString& last);

// The deposit report's window: the grouping, the period, Vídeo, Impressora, Sair.
class TFRMRESUBDEPOSITOBANCARIO : public QWidget {
    Q_OBJECT
public:
    TFRMRESUBDEPOSITOBANCARIO(db::Connection& c, QWidget* parent = nullptr);
    void VIDEO_IMPRESSORA(const QString& kind);
    ui::PeriodEdits* period() const { return period_; }
    ui::RadioGroup* filtro() const { return filtro_; }

private:
    db::Connection& db_;
    ui::RadioGroup* filtro_;
    ui::PeriodEdits* period_;
    reportwindow::ReportButtons buttons_;
};

} // namespace qv::finance
