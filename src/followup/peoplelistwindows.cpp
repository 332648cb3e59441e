/*
 * Gives the marketing lists of members, visitors and locks their windows. Each constructor adds
 * its inputs to the area that MarketingListWindow provides, choice reads those inputs into a plain
 * struct, and marketingRun wraps that struct in functions that build the query, the list and the
 * labels. The base class is handed those functions instead of finished reports. One class serves
 * both members and visitors, so some of its controls exist for just one of the two. The last
 * function registers the windows under the names by which they are opened.
 */
#include "followup/peoplelistwindows.h"

#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::followup {

// ---------------------------------------------------------------- members and visitors

PeopleListWindow::PeopleListWindow(db::Connection& c, People people, QWidget* parent)
    : MarketingListWindow(c,
        people == People::Members ? QStringLiteral("TFRMREMARKETINGALUNOS") : QStringLiteral("TFRMREMARKETINGVISITANTES"),
        people == People::Members ? QStringLiteral("Marketing - Alunos") : QStringLiteral("Marketing - Visitantes"),
        QStringLiteral("Imprime"), parent)
    , people_(people)
{
    // The kind of people is fixed for the life of the window. It decides which controls are made,
    // and choice tests situation_ and periodKind_ before reading them for that reason.
    const bool members = people == People::Members;
    auto* top = new QHBoxLayout;
    filtro_ = new ui::RadioGroup(this, QStringLiteral("RGTIPOFILTRO"), QStringLiteral(" Filto por "),
        { QStringLiteral("Publicidade"), members ? QStringLiteral("Empresa") : QStringLiteral("Área de Interesse") });
    top->addWidget(filtro_);
    auto* filterBox = new QVBoxLayout;
    filterBox->addStretch();
    publicidade_ = new QLineEdit(this);
    publicidade_->setObjectName(QStringLiteral("EDTPUBLICIDADE"));
    publicidade_->setMaxLength(members ? 20 : 40);
    publicidade_->setMinimumWidth(220);
    // Lets eventFilter below catch Enter in this field and move on to the period.
    publicidade_->installEventFilter(this);
    filterBox->addWidget(publicidade_);
    filterBox->addStretch();
    top->addLayout(filterBox, 1);
    controls()->addLayout(top);

    auto* middle = new QHBoxLayout;
    ui::PeriodRules rules = ui::PeriodRules::titledAndCleared();
    rules.orderAtEnter = true;
    periodBox_ = ui::periodGroup(
        this, period_, rules, members ? QStringLiteral(" Período por Data Cadastro") : QStringLiteral(" Período "));
    periodBox_->setObjectName(QStringLiteral("GBPERIODO"));
    // The button is looked up when the function is called, not while the window is being built.
    period_->next = [this]() -> QWidget* { return buttons_.video; };
    middle->addWidget(periodBox_);
    if (members) {
        auto* box = new QVBoxLayout;
        situation_ = new ui::RadioGroup(this, QStringLiteral("RGTIPOALUNOS"), QStringLiteral(" Filtro por "),
            { QStringLiteral("Ativos"), QStringLiteral("Inativos"), QStringLiteral("Todos") });
        box->addWidget(situation_);
        exit_ = new QCheckBox(QStringLiteral("Saida"), this);
        exit_->setObjectName(QStringLiteral("CBSAIDA"));
        // Stays disabled until RGTIPOALUNOSClick sees Inativos chosen, because active members have
        // no exit date to search by.
        exit_->setEnabled(false);
        box->addWidget(exit_);
        middle->addLayout(box);
        connect(situation_, &ui::RadioGroup::chosen, this, [this] { RGTIPOALUNOSClick(); });
        // clicked is sent for the user's clicks and not for setChecked, so code that changes the
        // box must call CBSAIDAClick itself.
        connect(exit_, &QCheckBox::clicked, this, [this] { CBSAIDAClick(); });
    } else {
        periodKind_ = new ui::RadioGroup(this, QStringLiteral("RGPERIODO"), QStringLiteral(" Período por "),
            { QStringLiteral("Cadastro"), QStringLiteral("Nascimento") });
        middle->addWidget(periodKind_);
    }
    // The positions become PeopleChoice::Order values in choice. Data is last, so leaving it out
    // for visitors does not shift the other two.
    QStringList orders { QStringLiteral("Matrícula"), QStringLiteral("Nome") };
    if (members)
        orders << QStringLiteral("Data");
    order_ = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral(" Ordenado por "), orders);
    middle->addWidget(order_);
    controls()->addLayout(middle);
}

void PeopleListWindow::showEvent(QShowEvent* event)
{
    MarketingListWindow::showEvent(event);
    firstShow_([this] {
        period_->setDefaults();
        publicidade_->setFocus();
    });
}

// Keeps the exit box usable for Inativos alone. Going from Inativos to Ativos clears the box,
// disables it and puts the registration title back, so a hidden leaning on the exit date cannot
// stay behind.
void PeopleListWindow::RGTIPOALUNOSClick()
{
    if (situation_->index() == int(Situation::Inativos)) {
        exit_->setEnabled(true);
        return;
    }
    exit_->setChecked(false);
    exit_->setEnabled(false);
    // Needed because clearing the box from code does not send clicked, and the period's title
    // would otherwise still speak of the exit date.
    CBSAIDAClick();
}

// Changes the title only. The query learns of the exit date from the box itself, through choice.
void PeopleListWindow::CBSAIDAClick()
{
    periodBox_->setTitle(
        exit_->isChecked() ? QStringLiteral("Período por Data Saída") : QStringLiteral("Período por Data Cadastro"));
}

// Reads the controls as they stand at the moment of the call, without checking the period; that is
// left to checkInputs.
PeopleChoice PeopleListWindow::choice() const
{
    PeopleChoice c;
    c.people = people_;
    c.first = period_->first();
    c.last = period_->last();
    c.filter = publicidade_->text();
    c.secondFilter = filtro_->index() == 1;
    if (situation_) {
        // The radio items must stay in the order of the Situation enum. An index of -1, meaning
        // nothing chosen, is raised to 0 and so counts as Ativos; the order below is treated alike
        // and falls back to Matricula.
        c.situation = Situation(qMax(0, situation_->index()));
        c.byExit = exit_->isChecked();
    }
    c.byBirth = periodKind_ && periodKind_->index() == 1;
    c.order = PeopleChoice::Order(qMax(0, order_->index()));
    return c;
}

bool PeopleListWindow::checkInputs()
{
    return period_->check();
}

// The functions hold copies of the choice, the dialect and the typed period, so editing the inputs
// afterwards does not alter a run already made. The query gets the parsed dates and the list
// heading gets the texts.
MarketingRun PeopleListWindow::marketingRun()
{
    const PeopleChoice c = choice();
    const db::Dialect dialect = db_.dialect();
    MarketingRun run;
    run.query = [c, dialect](bool email) { return peopleQuery(c, email, dialect); };
    run.list = [c, first = period_->firstText(), last = period_->lastText()] { return peopleListLayout(c, first, last); };
    run.labels = [people = people_] { return peopleLabelsLayout(people); };
    run.emptyNotice = true;
    run.emptyDetail = people_ == People::Members ? QStringLiteral("Alunos") : QStringLiteral("Visitantes");
    return run;
}

// Returning true stops the Enter here, so neither the field nor the base class handles it as well.
// Other keys and other widgets go on to the base class.
bool PeopleListWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == publicidade_ && event->type() == QEvent::KeyPress && ui::isEnter(*static_cast<QKeyEvent*>(event))) {
        period_->firstEdit()->setFocus();
        return true;
    }
    return MarketingListWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- locks

TFRMRETRANCAMENTO::TFRMRETRANCAMENTO(db::Connection& c, QWidget* parent)
    : MarketingListWindow(c, QStringLiteral("TFRMRETRANCAMENTO"), QStringLiteral("Marketing - Trancamento / Destrancamento"),
        QStringLiteral("Impressora"), parent)
{
    auto* row = new QHBoxLayout;
    monthYear_ = addMonthYear(row, QStringLiteral("Ano "));
    kind_ = new ui::RadioGroup(this, QStringLiteral("RGTRANCAMENTO"), QStringLiteral(" Tipo "),
        { QStringLiteral("Trancamento"), QStringLiteral("Destrancamento") });
    row->addWidget(kind_);
    order_ = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral(" Ordenado por "),
        { QStringLiteral("Matrícula"), QStringLiteral("Nome") });
    row->addWidget(order_);
    controls()->addLayout(row);
}

void TFRMRETRANCAMENTO::showEvent(QShowEvent* event)
{
    MarketingListWindow::showEvent(event);
    // The month field is found by its object name, so the inputs made by addMonthYear must include
    // a line edit called EDTMES; findChild gives null when there is none.
    findChild<QLineEdit*>(QStringLiteral("EDTMES"))->setFocus();
}

// Both comparisons are with the second item, so with nothing chosen the result is locks begun,
// ordered by number.
LockChoice TFRMRETRANCAMENTO::choice() const
{
    LockChoice c;
    c.month = monthYear_->month();
    c.year = monthYear_->year();
    c.releases = kind_->index() == 1;
    c.byName = order_->index() == 1;
    return c;
}

bool TFRMRETRANCAMENTO::checkInputs()
{
    return monthYear_->check();
}

MarketingRun TFRMRETRANCAMENTO::marketingRun()
{
    const LockChoice c = choice();
    const db::Dialect dialect = db_.dialect();
    MarketingRun run;
    run.query = [c, dialect](bool email) { return CONSULTA_TRANCAMENTO(c, email, dialect); };
    run.list = [c, month = monthYear_->monthText(), year = monthYear_->yearText()] { return lockListLayout(c, month, year); };
    // Unlike the query and list functions, this one captures the window and reads the band height
    // when the labels are built. The window must therefore still exist when it is called.
    run.labels = [this] { return lockLabelsLayout(espacoHeader(db_)); };
    return run;
}

// ---------------------------------------------------------------- registration

void registerMarketingLists(ui::FunctionWindows& windows)
{
    // Members and visitors are two names for one class, told apart by the People value. The
    // windows are created without a parent, so their lifetime is up to whoever calls these
    // functions.
    windows.add(QStringLiteral("TFRMREMARKETINGALUNOS"),
        [](ui::WindowContext& c) -> QWidget* { return new PeopleListWindow(c.db, People::Members); });
    windows.add(QStringLiteral("TFRMREMARKETINGVISITANTES"),
        [](ui::WindowContext& c) -> QWidget* { return new PeopleListWindow(c.db, People::Visitors); });
    windows.add(
        QStringLiteral("TFRMRETRANCAMENTO"), [](ui::WindowContext& c) -> QWidget* { return new TFRMRETRANCAMENTO(c.db); });
}

} // namespace qv::followup
