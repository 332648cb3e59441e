#pragma once
#include "followup/marketinglistwindow.h"
#include "followup/retentionlists.h"
#include "platform/ui/forward.h"

namespace qv::followup {

// "Marketing - Avaliações Vencidas": members whose medical or functional
// evaluation ran out, counted from the newest cash day.
class TFRMREAVALIACAOVENCIDA : public MarketingListWindow {
    Q_OBJECT
public:
    explicit TFRMREAVALIACAOVENCIDA(db::Connection& c, QWidget* parent = nullptr);
    // The reference date; false when it cannot be read (told).
    bool ABRE_TABELAS();
    // The choices, the validity read from the settings now.
    EvaluationChoice choice() const;

protected:
    MarketingRun marketingRun() override;

private:
    QDate reference_;
    ui::RadioGroup* kind_;
    ui::RadioGroup* payers_;
    ui::RadioGroup* order_;
};

// "Marketing - Planos à vencer": members who paid a month of their plan and
// not the next one.
class TFRMREMARKETINGPLANOSAVENCER : public MarketingListWindow {
    Q_OBJECT
public:
    explicit TFRMREMARKETINGPLANOSAVENCER(db::Connection& c, QWidget* parent = nullptr);
    // The plans into the grid; false when they cannot be read (told).
    bool ABRE_TABELAS();
    void DBGPLANOSDblClick(int row);
    ExpiringChoice choice() const;

protected:
    bool checkInputs() override;
    MarketingRun marketingRun() override;
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* plan_;
    QLabel* label5_;
    QTableView* grid_;
    QStandardItemModel* model_ = nullptr;
    ui::MonthYearEdits* monthYear_;
    ui::RadioGroup* order_;
};

// "Marketing - Fidelidade": members who paid each of the last months.
class TFRMREMARKETINGFEDELIDADE : public MarketingListWindow {
    Q_OBJECT
public:
    explicit TFRMREMARKETINGFEDELIDADE(db::Connection& c, QWidget* parent = nullptr);
    bool ABRE_TABELAS();
    // Enter on the number of months: true when it stands (padded) and the focus moved on.
    bool EDTMESEnter();
    LoyaltyChoice choice() const;

protected:
    bool checkInputs() override;
    MarketingRun marketingRun() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool refuse(const QString& detail);

    QDate reference_;
    bool shown_ = false;
    QLineEdit* months_;
    QCheckBox* plans_;
    ui::RadioGroup* order_;
};

void registerRetentionLists(ui::FunctionWindows& windows);

} // namespace qv::followup
