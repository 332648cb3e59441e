/*
 * Declares three receipt report windows. Two of them hook into MemberPeriodReport by overriding
 * build, which gets a matricula and may return no document; the third is a plain QWidget that owns
 * its period, code range and order controls and prints through VIDEO_IMPRESSORA.
 */
#pragma once
#include "finance/coderange.h"
#include "finance/memberreportwindow.h"
#include "finance/receiptreports.h"
#include "platform/ui/forward.h"

#include <QWidget>

namespace qv::finance {

// "Relatório de Cheques Recebidos": the cheques still held.
class TFRMRESUBCHEQUESRECEBIDOS : public MemberPeriodReport {
    Q_OBJECT
public:
    TFRMRESUBCHEQUESRECEBIDOS(db::Connection& c, QWidget* parent = nullptr);

protected:
    std::optional<report::Document> build(const QString& matricula) override;
};

// "Relatório de Cartões Recebidos": card instalments by operator and date.
class TFRMRESUBCARTAODECREDITO : public MemberPeriodReport {
    Q_OBJECT
public:
    TFRMRESUBCARTAODECREDITO(db::Connection& c, QWidget* parent = nullptr);
    // The accessors here hand out the window's own controls; a caller must not delete them or keep
    // them longer than the window.
    QComboBox* cartao() const { return cartao_; }
    ui::RadioGroup* transacao() const { return transacao_; }

protected:
    std::optional<report::Document> build(const QString& matricula) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* cartao_;
    ui::RadioGroup* transacao_;
};

// "Relatório de Outros Recebimentos": a range of item codes over a period.
class TFRMREOUTROSRECEBIMENTOS : public QWidget {
    Q_OBJECT
public:
    TFRMREOUTROSRECEBIMENTOS(db::Connection& c, QWidget* parent = nullptr);
    void VIDEO_IMPRESSORA(const QString& kind);
    ui::PeriodEdits* period() const { return period_; }
    QCheckBox* byDue() const { return byDue_; }
    CodeRange* range() const { return range_; }

private:
    void ABRE_TABELAS();

    // Held by reference, so the connection must outlive the window.
    db::Connection& db_;
    CodeRange* range_ = nullptr;
    QLineEdit* from_;
    ui::PeriodEdits* period_ = nullptr;
    QCheckBox* byDue_;
    ui::RadioGroup* ordem_;
    reportwindow::ReportButtons buttons_;
};

// The caller owns the table of windows, which is only added to.
void registerReceiptReportWindows(ui::FunctionWindows& windows);

} // namespace qv::finance
