#pragma once
#include "members/forward.h"
#include "platform/db/connection.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/fieldchain.h"
#include "platform/ui/firstshow.h"
#include "platform/ui/forward.h"
#include "reports/reportwindowkit.h"

#include <QWidget>
#include <memory>

namespace qv::reports {

// "Relatório de Produtos Vendidos por Grupo".
class TFRMPRODUTOSVENDIDOS : public QWidget {
    Q_OBJECT
public:
    explicit TFRMPRODUTOSVENDIDOS(db::Connection& c, QWidget* parent = nullptr);
    // Reads the groups; false (told) when it cannot.
    bool ABRE_TABELAS();
    void VIDEO_IMPRESSORA(const QString& kind);

private:
    db::Connection& db_;
    ui::CodeChoice* group_;
    QCheckBox* detalhe_;
    ui::PeriodEdits* period_;
    reportwindow::ReportButtons buttons_;
};

// "Relatório de Produtos Vendidos por Aluno".
class TFRMPRODUTOSVENDIDOSALUNO : public QWidget {
    Q_OBJECT
public:
    explicit TFRMPRODUTOSVENDIDOSALUNO(db::Connection& c, QWidget* parent = nullptr);
    ~TFRMPRODUTOSVENDIDOSALUNO() override;
    bool ABRE_TABELAS();
    void VIDEO_IMPRESSORA(const QString& kind);

private:
    // The range cleared and open for the next choice.
    void resetRange();

    db::Connection& db_;
    ui::PeriodEdits* period_;
    MemberRangeGrid* members_;
    members::MemberRangeFields* range_;
    members::MemberListGrid* grid_;
    members::MemberRangePick* pick_;
    reportwindow::ReportButtons buttons_;
};

// "Relatório de Posição de Estoque".
class TFRMRESUBPOSICAOESTOQUE : public QWidget {
    Q_OBJECT
public:
    explicit TFRMRESUBPOSICAOESTOQUE(db::Connection& c, QWidget* parent = nullptr);
    void VIDEO_IMPRESSORA(const QString& kind);

private:
    db::Connection& db_;
    ui::RadioGroup* ordenado_;
    ui::RadioGroup* posicao_;
    reportwindow::ReportButtons buttons_;
};

// "Relatório de Movimentação de Estoque": one event's movements in a period,
// or the sales to employees.
class TFRMRESUBMOVESTOQUE : public QWidget {
    Q_OBJECT
public:
    explicit TFRMRESUBMOVESTOQUE(db::Connection& c, QWidget* parent = nullptr);
    // Reads the events, suppliers and employees; false (told) when it cannot.
    bool ABRE_TABELAS();
    void RBLANCAMENTOClick();
    void CBFUNCIONARIOSClick();
    void CBEVENTOSChange();
    void VIDEO_IMPRESSORA(const QString& kind);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString chosenEvent() const;
    void clearFilters();

    db::Connection& db_;
    ui::FirstShow firstShow_;
    QStringList eventCodes_;
    QString supplierCode_;
    ui::PeriodEdits* period_;
    QRadioButton* lancamento_;
    QRadioButton* funcionarios_;
    QComboBox* events_;
    QLineEdit* historico_;
    QLineEdit* fornecedor_;
    QTableView* suppliers_;
    QStandardItemModel* supplierModel_ = nullptr;
    QTableView* employees_;
    QStandardItemModel* employeeModel_ = nullptr;
    reportwindow::ReportButtons buttons_;
    ui::FieldChain chain_ { *this };
};

void registerShopReportWindows(ui::FunctionWindows& windows);

} // namespace qv::reports
