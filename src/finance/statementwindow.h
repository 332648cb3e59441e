/*
 * Offers the account form as a widget whose accessors expose its controls, so a run can be set up
 * and started from code.
 */
#pragma once
#include "finance/statement.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"

#include <QWidget>

namespace qv::finance {

// "Saldo / Extrato de Conta Corrente".
class TFRMRESALDOEXTRATOCONTACORRENTE : public QWidget {
    Q_OBJECT
public:
    TFRMRESALDOEXTRATOCONTACORRENTE(db::Connection& c, QWidget* parent = nullptr);
    void VIDEO_IMPRESSORA(const QString& kind);
    QComboBox* conta() const { return conta_; }
    ui::RadioGroup* tipo() const { return tipo_; }
    ui::PeriodEdits* period() const { return period_; }
    // The balance of the last run.
    const Money& PCurSaldoAntrior() const { return saldo_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Held by reference: the connection must outlive the window.
    db::Connection& db_;
    QComboBox* conta_;
    ui::RadioGroup* tipo_;
    ui::PeriodEdits* period_ = nullptr;
    reportwindow::ReportButtons buttons_;
    // The opening balance after a statement, today's balance after a balance run; a failed read
    // leaves the earlier value.
    Money saldo_;
};

void registerStatementWindows(ui::FunctionWindows& windows);

} // namespace qv::finance
