#pragma once
#include "finance/memberreportwindow.h"
#include "finance/receiptreports.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace qv::shell {
class FunctionWindows;
}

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
    // Enter in a code edit; a double click on the item list.
    void enterCode(bool initial);
    void pickItem(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ABRE_TABELAS();
    // A code typed into an edit, as the item list holds it; -1 when not there.
    int itemOf(const QString& code) const;
    void takeInitial(int item);
    bool takeFinal(int item);
    void reset();

    db::Connection& db_;
    QList<QPair<QString, QString>> items_;
    QLineEdit* from_;
    QLineEdit* to_;
    QLabel* fromText_;
    QLabel* toText_;
    QTableView* grid_;
    QStandardItemModel* model_;
    ui::PeriodEdits* period_ = nullptr;
    QCheckBox* byDue_;
    ui::RadioGroup* ordem_;
    report::ReportButtons buttons_;
};

void registerReceiptReportWindows(shell::FunctionWindows& windows);

} // namespace qv::finance
