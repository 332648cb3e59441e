#pragma once
#include "followup/marketinglistwindow.h"
#include "followup/peoplelists.h"
#include "platform/ui/forward.h"

namespace qv::followup {

// "Marketing - Alunos" (TFRMREMARKETINGALUNOS) or "Marketing - Visitantes"
// (TFRMREMARKETINGVISITANTES): the people registered, or gone, in a period.
class PeopleListWindow : public MarketingListWindow {
    Q_OBJECT
public:
    PeopleListWindow(db::Connection& c, People people, QWidget* parent = nullptr);

    // The choices as the window holds them.
    PeopleChoice choice() const;
    void RGTIPOALUNOSClick();
    void CBSAIDAClick();

protected:
    bool checkInputs() override;
    MarketingRun marketingRun() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    People people_;
    bool shown_ = false;
    QLineEdit* publicidade_;
    ui::RadioGroup* filtro_;
    QGroupBox* periodBox_;
    ui::PeriodEdits* period_;
    ui::RadioGroup* situation_ = nullptr; // members
    QCheckBox* exit_ = nullptr; // members
    ui::RadioGroup* periodKind_ = nullptr; // visitors
    ui::RadioGroup* order_;
};

// "Marketing - Trancamento / Destrancamento": the locks begun or released in a month.
class TFRMRETRANCAMENTO : public MarketingListWindow {
    Q_OBJECT
public:
    explicit TFRMRETRANCAMENTO(db::Connection& c, QWidget* parent = nullptr);
    LockChoice choice() const;

protected:
    bool checkInputs() override;
    MarketingRun marketingRun() override;
    void showEvent(QShowEvent* event) override;

private:
    ui::MonthYearEdits* monthYear_;
    ui::RadioGroup* kind_;
    ui::RadioGroup* order_;
};

void registerMarketingLists(ui::FunctionWindows& windows);

} // namespace qv::followup
