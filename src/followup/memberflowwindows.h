#pragma once
#include "followup/evasion.h"
#include "followup/marketinglistwindow.h"
#include "followup/newmembers.h"
#include "platform/ui/forward.h"

namespace qv::followup {

// A marketing list grouped by activity, fee or plan, or plain (RGTIPO),
// ordered by number or name (RGORDENADO). Labels and e-mail addresses come
// from the plain list: ticking "Etiquetas" chooses "Listagem", choosing a
// grouping unticks it, and the e-mail run chooses "Listagem" first.
class GroupedListWindow : public MarketingListWindow {
    Q_OBJECT
public:
    GroupedListWindow(db::Connection& c, const QString& name, const QString& caption, QWidget* parent = nullptr);
    Grouping grouping() const;
    bool byName() const;

protected:
    // RGTIPO and RGORDENADO into the row.
    void addGroupingChoices(QBoxLayout* row);
    // Before a run: the plain list for the e-mail addresses.
    void prepareRun();

    ui::RadioGroup* RGTIPO = nullptr;
    ui::RadioGroup* RGORDENADO = nullptr;
};

// "Marketing - Evasão": the members who left in a month.
class TFRMREEVASAO : public GroupedListWindow {
    Q_OBJECT
public:
    explicit TFRMREEVASAO(db::Connection& c, QWidget* parent = nullptr);
    EvasionChoice choice() const;

protected:
    bool checkInputs() override;
    MarketingRun marketingRun() override;
    void showEvent(QShowEvent* event) override;

private:
    ui::MonthYearEdits* monthYear_;
};

// "Marketing - Alunos Novos / Retornos": the members new or returning in a period.
class TFRMREALUNOSNOVOS : public GroupedListWindow {
    Q_OBJECT
public:
    explicit TFRMREALUNOSNOVOS(db::Connection& c, QWidget* parent = nullptr);
    NewMembersChoice choice() const;

protected:
    bool checkInputs() override;
    MarketingRun marketingRun() override;
    void showEvent(QShowEvent* event) override;

private:
    ui::RadioGroup* kind_;
    ui::PeriodEdits* period_ = nullptr;
    bool shown_ = false;
};

void registerMemberFlowLists(ui::FunctionWindows& windows);

} // namespace qv::followup
