/*
 * Gives two marketing list windows, for members who left in a month and for those new or returning
 * in a period, with a shared choice of grouping and order. Each constructor places its own inputs
 * and calls addGroupingChoices, which has to happen before grouping(), byName() or prepareRun() is
 * used, because it creates the radio groups they read. For a run, marketingRun settles the
 * grouping, takes a copy of the choice and returns three callbacks: the query, the list layout and
 * the label layout.
 */
#include "followup/memberflowwindows.h"

#include "platform/ui/functionwindows.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::followup {

// ---------------------------------------------------------------- grouping

GroupedListWindow::GroupedListWindow(db::Connection& c, const QString& name, const QString& caption, QWidget* parent)
    : MarketingListWindow(c, name, caption, QStringLiteral("Impressora"), parent)
{
    // RGTIPO is still null here: the derived constructor creates it later through
    // addGroupingChoices, hence the test inside the handler. Setting the plain list from here
    // cannot untick the box again, as the handler on RGTIPO leaves Grouping::List alone.
    connect(CBETIQUETA, &QCheckBox::toggled, this, [this](bool on) {
        if (on && RGTIPO)
            RGTIPO->setIndex(int(Grouping::List));
    });
}

void GroupedListWindow::addGroupingChoices(QBoxLayout* row)
{
    RGTIPO = new ui::RadioGroup(this, QStringLiteral("RGTIPO"), QStringLiteral(" Tipo por "), groupingItems());
    RGORDENADO = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral(" Ordenado por "),
        { QStringLiteral("Matrícula"), QStringLiteral("Nome") });
    row->addWidget(RGTIPO);
    row->addWidget(RGORDENADO);
    connect(RGTIPO, &ui::RadioGroup::chosen, this, [this](int index) {
        if (index != int(Grouping::List))
            CBETIQUETA->setChecked(false);
    });
}

Grouping GroupedListWindow::grouping() const
{
    // The index is forced into the range of the enum before the cast: -1, nothing chosen, becomes
    // 0, the first grouping, and a value above Grouping::List becomes Grouping::List.
    return Grouping(qBound(0, RGTIPO->index(), int(Grouping::List)));
}

bool GroupedListWindow::byName() const
{
    return RGORDENADO->index() == 1;
}

void GroupedListWindow::prepareRun()
{
    if (emailTag())
        RGTIPO->setIndex(int(Grouping::List));
}

// ---------------------------------------------------------------- evasion

TFRMREEVASAO::TFRMREEVASAO(db::Connection& c, QWidget* parent)
    : GroupedListWindow(c, QStringLiteral("TFRMREEVASAO"), QStringLiteral("Marketing - Evasão"), parent)
{
    auto* row = new QHBoxLayout;
    monthYear_ = addMonthYear(row);
    addGroupingChoices(row);
    controls()->addLayout(row);
}

void TFRMREEVASAO::showEvent(QShowEvent* event)
{
    GroupedListWindow::showEvent(event);
    // The month field is found by its object name, so the control made by addMonthYear has to keep
    // the name EDTMES.
    findChild<QLineEdit*>(QStringLiteral("EDTMES"))->setFocus();
}

EvasionChoice TFRMREEVASAO::choice() const
{
    EvasionChoice c;
    c.month = monthYear_->month();
    c.year = monthYear_->year();
    c.grouping = grouping();
    c.byName = byName();
    return c;
}

// A month or year that cannot form the examined month stops the run here.
bool TFRMREEVASAO::checkInputs()
{
    return monthYear_->check();
}

MarketingRun TFRMREEVASAO::marketingRun()
{
    // This comes before choice(), because it may switch RGTIPO to the plain list and choice()
    // reads the grouping from there. In the other order an e-mail run would still carry the old
    // grouping.
    prepareRun();
    const EvasionChoice c = choice();
    MarketingRun run;
    // The query and list callbacks hold copies, so later changes in the window do not reach a run
    // already prepared. The label callback below holds the window itself and reads the header when
    // called, so the window has to outlive it.
    run.query = [c, dialect = db_.dialect()](bool email) { return CONSULTA_EVAZAO(c, email, dialect); };
    run.list = [g = c.grouping, month = monthYear_->monthText(), year = monthYear_->yearText()] {
        return evasionListLayout(g, month, year);
    };
    run.labels = [this] { return evasionLabelsLayout(espacoHeader(db_)); };
    return run;
}

// ---------------------------------------------------------------- new and returning members

TFRMREALUNOSNOVOS::TFRMREALUNOSNOVOS(db::Connection& c, QWidget* parent)
    : GroupedListWindow(c, QStringLiteral("TFRMREALUNOSNOVOS"), QStringLiteral("Marketing - Alunos Novos / Retornos"), parent)
{
    auto* row = new QHBoxLayout;
    kind_ = new ui::RadioGroup(
        this, QStringLiteral("RGTIPOALUNOS"), QStringLiteral(" Alunos"), { QStringLiteral("Novos"), QStringLiteral("Retornos") });
    row->addWidget(kind_);
    row->addWidget(ui::periodGroup(this, period_, {}, QStringLiteral(" Período  ")));
    // periodGroup above fills period_, so the follow-on control can only be set after it.
    period_->next = [this]() -> QWidget* { return buttons_.video; };
    controls()->addLayout(row);
    auto* choices = new QHBoxLayout;
    addGroupingChoices(choices);
    controls()->addLayout(choices);
}

void TFRMREALUNOSNOVOS::showEvent(QShowEvent* event)
{
    GroupedListWindow::showEvent(event);
    firstShow_([this] {
        period_->setDefaults();
        period_->firstEdit()->setFocus();
    });
}

NewMembersChoice TFRMREALUNOSNOVOS::choice() const
{
    NewMembersChoice c;
    // Only index 1, "Retornos", selects returning members; any other index, -1 included, means new
    // ones.
    c.returning = kind_->index() == 1;
    c.first = period_->first();
    c.last = period_->last();
    c.grouping = grouping();
    c.byName = byName();
    return c;
}

bool TFRMREALUNOSNOVOS::checkInputs()
{
    return period_->check();
}

MarketingRun TFRMREALUNOSNOVOS::marketingRun()
{
    prepareRun();
    const NewMembersChoice c = choice();
    MarketingRun run;
    run.query = [c, dialect = db_.dialect()](bool email) { return RELATORIO_ALUNOSNOVOS(c, email, dialect); };
    run.list = [c, first = period_->firstText(), last = period_->lastText()] { return newMembersListLayout(c, first, last); };
    run.labels = [this] { return newMembersLabelsLayout(espacoHeader(db_)); };
    return run;
}

// ---------------------------------------------------------------- registration

void registerMemberFlowLists(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMREEVASAO"), [](ui::WindowContext& c) -> QWidget* { return new TFRMREEVASAO(c.db); });
    windows.add(
        QStringLiteral("TFRMREALUNOSNOVOS"), [](ui::WindowContext& c) -> QWidget* { return new TFRMREALUNOSNOVOS(c.db); });
}

} // namespace qv::followup
