/*
 * Three windows where the user chooses which members to list, and the registration that lets them
 * be opened by name. Each adds its controls to the common marketing window, copies their state
 * into a choice struct and returns a MarketingRun, whose functions make the query, the list layout
 * and the labels layout from that choice. ABRE_TABELAS has to succeed first: in the evaluation and
 * loyalty windows it reads the reference date the choice carries, in the plans window it fills the
 * grid to pick from. The plans and loyalty windows also check their typed input in checkInputs.
 */
#include "followup/retentionlistwindows.h"

#include "cashregister/cashdesk.h"
#include "core/messages.h"
#include "platform/db/dberror.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::followup {

namespace {

// The order matters: each choice() takes index 1 as "by name".
const QStringList kOrders { QStringLiteral("Matrícula"), QStringLiteral("Nome") };

// The newest cash day, today when no register was ever opened; false when
// the cash table cannot be read (told).
bool readReference(db::Connection& c, QDate& reference)
{
    // The lambda writes straight into the caller's date. If memberCashDate throws, the assignment
    // does not happen and the date keeps its earlier value.
    return ui::openTables({ { QStringLiteral("Caixa"), [&] { reference = cashregister::memberCashDate(c); } } }, true);
}

} // namespace

// ---------------------------------------------------------------- overdue evaluations

TFRMREAVALIACAOVENCIDA::TFRMREAVALIACAOVENCIDA(db::Connection& c, QWidget* parent)
    : MarketingListWindow(c, QStringLiteral("TFRMREAVALIACAOVENCIDA"), QStringLiteral("Marketing - Avaliações Vencidas"),
        QStringLiteral("Imprime"), parent)
{
    emailUnticksLabels = false;
    auto* row = new QHBoxLayout;
    // choice() takes index 1 as the functional evaluation, so the two captions must keep this
    // order.
    kind_ = new ui::RadioGroup(this, QStringLiteral("RGFILTRO"), QStringLiteral(" Tipo "),
        { QStringLiteral("Avaliação Médica"), QStringLiteral("Avaliação Funcional") });
    // The captions stand in the order of the Payers enum, because choice() casts the index to it.
    payers_ = new ui::RadioGroup(this, QStringLiteral("RGINADIMPLENTE"), QStringLiteral(" Pagantes "),
        { QStringLiteral("Sim"), QStringLiteral("Não"), QStringLiteral("Todos") }, 2);
    order_ = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral(" Ordenado por  "), kOrders);
    for (QWidget* w : { static_cast<QWidget*>(kind_), static_cast<QWidget*>(payers_), static_cast<QWidget*>(order_) })
        row->addWidget(w);
    controls()->addLayout(row);
}

bool TFRMREAVALIACAOVENCIDA::ABRE_TABELAS()
{
    // The date is kept from this call on, so later choices in the same window count from the same
    // day.
    return readReference(db_, reference_);
}

// validityMonths stays at its default of 0 here; the query function in marketingRun() fills it in
// before the SQL is built.
EvaluationChoice TFRMREAVALIACAOVENCIDA::choice() const
{
    EvaluationChoice c;
    c.kind = kind_->index() == 1 ? Evaluation::Funcional : Evaluation::Medica;
    // The qMax turns an index below 0 into 0, that is Sim, so the cast cannot give a value outside
    // the enum at the lower end.
    c.payers = Payers(qMax(0, payers_->index()));
    c.byName = order_->index() == 1;
    c.reference = reference_;
    return c;
}

MarketingRun TFRMREAVALIACAOVENCIDA::marketingRun()
{
    // Taken once and captured by value, so the query, the list and the labels of one run agree
    // even if the controls change in between.
    const EvaluationChoice c = choice();
    MarketingRun run;
    // The validity is read when the query is built, not when the window opens, so a changed
    // setting counts from the next query on. The captured choice is const inside the lambda, hence
    // the copy. The lambda uses db_ through this and must not outlive the window.
    run.query = [this, c](bool email) {
        EvaluationChoice withValidity = c;
        withValidity.validityMonths = settingsdata::setting(db_, settingsdata::ParameterTable::Sacvar,
            c.kind == Evaluation::Medica ? QStringLiteral("PRAZOAVALMED") : QStringLiteral("PRAZOAVALFUN"))
                                          .integer();
        return RELATORIO_AVALIACAO(withValidity, email, db_.dialect());
    };
    run.list = [kind = c.kind] { return evaluationListLayout(kind); };
    // The header space is also read at the moment the labels are made, which again needs the
    // window alive.
    run.labels = [this, kind = c.kind] { return evaluationLabelsLayout(kind, espacoHeader(db_)); };
    return run;
}

// ---------------------------------------------------------------- plans about to expire

TFRMREMARKETINGPLANOSAVENCER::TFRMREMARKETINGPLANOSAVENCER(db::Connection& c, QWidget* parent)
    : MarketingListWindow(c, QStringLiteral("TFRMREMARKETINGPLANOSAVENCER"), QStringLiteral("Marketing - Planos à vencer"),
        QStringLiteral("Imprime"), parent)
{
    emailUnticksLabels = false;
    auto* pick = new QHBoxLayout;
    pick->addWidget(new QLabel(QStringLiteral("Plano"), this));
    // Starts at the code PLANOS_A_VENCER takes as all plans; DBGPLANOSDblClick replaces it with
    // the code of a plan.
    plan_ = new QLineEdit(QStringLiteral("999"), this);
    plan_->setObjectName(QStringLiteral("EDTPLANO"));
    ui::shownOnly(plan_);
    plan_->setMaximumWidth(50);
    pick->addWidget(plan_);
    // The hint gives way to the description of the plan once one is picked, so the label is kept
    // as a member.
    label5_ = new QLabel(QStringLiteral(" ( 999 ) = Todas"), this);
    label5_->setObjectName(QStringLiteral("Label5"));
    pick->addWidget(label5_, 1);
    controls()->addLayout(pick);

    // model_ is null before this call and is used by ABRE_TABELAS, so the grid must be built
    // first. Column 0 is the code and column 1 the description; the rows added later and the
    // double click rely on that.
    grid_ = ui::readOnlyGrid(this, QStringLiteral("DBGPLANOS"),
        { { QStringLiteral("Código"), QStringLiteral("CODIGO") },
            { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), QString(), {}, 260 } },
        model_);
    grid_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    grid_->setMinimumHeight(140);
    // Just the row is passed on, so a double click on either column picks the plan.
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { DBGPLANOSDblClick(index.row()); });
    controls()->addWidget(grid_, 1);

    auto* row = new QHBoxLayout;
    monthYear_ = addMonthYear(row, QStringLiteral("Ano"));
    order_ = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral(" Ordenado por "), kOrders);
    row->addWidget(order_);
    controls()->addLayout(row);
}

// To be called once per window: the rows are appended without clearing the model, and a second
// call would list the plans again.
bool TFRMREMARKETINGPLANOSAVENCER::ABRE_TABELAS()
{
    if (!ui::openTables({ { QStringLiteral("Planos"),
                            [this] {
                                db::Query q(db_, QStringLiteral("SELECT CODIGO, DESCRICAO FROM PLANOS ORDER BY CODIGO"));
                                q.exec();
                                // The items go in the order of the grid's columns, and the model
                                // takes ownership of them.
                                while (q.next())
                                    model_->appendRow({ new QStandardItem(q.text(QStringLiteral("CODIGO"))),
                                        new QStandardItem(q.text(QStringLiteral("DESCRICAO"))) });
                            } } },
            true))
        return false;
    // This marks the first row without choosing it: plan_ changes on a double click, so all plans
    // stay selected until then.
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
    return true;
}

void TFRMREMARKETINGPLANOSAVENCER::showEvent(QShowEvent* event)
{
    MarketingListWindow::showEvent(event);
    // The month edit is made by addMonthYear, so it is looked up by its object name. The result is
    // used without a null test, so that name must stay EDTMES.
    findChild<QLineEdit*>(QStringLiteral("EDTMES"))->setFocus();
}

void TFRMREMARKETINGPLANOSAVENCER::DBGPLANOSDblClick(int row)
{
    // An invalid index has row -1, and item() would return null for a row outside the model.
    if (row < 0 || row >= model_->rowCount())
        return;
    plan_->setText(model_->item(row, 0)->text());
    label5_->setText(model_->item(row, 1)->text());
}

ExpiringChoice TFRMREMARKETINGPLANOSAVENCER::choice() const
{
    ExpiringChoice c;
    // YearMonth is filled by position, year first and month second.
    c.paid = { monthYear_->year(), monthYear_->month() };
    c.plan = plan_->text();
    c.byName = order_->index() == 1;
    return c;
}

bool TFRMREMARKETINGPLANOSAVENCER::checkInputs()
{
    return monthYear_->check();
}

MarketingRun TFRMREMARKETINGPLANOSAVENCER::marketingRun()
{
    const ExpiringChoice c = choice();
    MarketingRun run;
    // The choice and the dialect are both copied into the lambda, so building this query does not
    // touch the window. The labels below do need it, for db_.
    run.query = [c, dialect = db_.dialect()](bool email) { return PLANOS_A_VENCER(c, email, dialect); };
    run.list = [c] { return expiringListLayout(c); };
    run.labels = [this] { return expiringLabelsLayout(espacoHeader(db_)); };
    return run;
}

// ---------------------------------------------------------------- loyalty

TFRMREMARKETINGFEDELIDADE::TFRMREMARKETINGFEDELIDADE(db::Connection& c, QWidget* parent)
    : MarketingListWindow(c, QStringLiteral("TFRMREMARKETINGFEDELIDADE"), QStringLiteral("Marketing - Fidelidade"),
        QStringLiteral("Imprime"), parent)
{
    emailUnticksLabels = false;
    auto* row = new QHBoxLayout;
    auto* box = new QVBoxLayout;
    box->addWidget(new QLabel(QStringLiteral("Quantos Meses de Fidelidade ?"), this));
    months_ = ui::monthEdit(this);
    // Needed for eventFilter() to see the keys and the loss of focus of this edit.
    months_->installEventFilter(this);
    box->addWidget(months_);
    plans_ = new QCheckBox(QStringLiteral("Inclusão de Planos"), this);
    plans_->setObjectName(QStringLiteral("CBINCLUSAOPLANOS"));
    box->addWidget(plans_);
    row->addLayout(box);
    order_ = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral(" Ordenado por "), kOrders);
    row->addWidget(order_);
    controls()->addLayout(row);
}

bool TFRMREMARKETINGFEDELIDADE::ABRE_TABELAS()
{
    return readReference(db_, reference_);
}

void TFRMREMARKETINGFEDELIDADE::showEvent(QShowEvent* event)
{
    MarketingListWindow::showEvent(event);
    firstShow_([this] {
        // Starting empty means a number has to be typed, since checkInputs() refuses an empty
        // edit.
        months_->clear();
        months_->setFocus();
    });
}

// Returns false so that a check can tell the user and fail in one statement; the focus goes back
// to the edit to be corrected.
bool TFRMREMARKETINGFEDELIDADE::refuse(const QString& detail)
{
    MENSAGEM(kInfo, MENSAGENS(12), detail);
    months_->setFocus();
    return false;
}

// Besides checking, this rewrites the edit: " 5" becomes "05", and the list heading later prints
// that padded text. choice() relies on this check, as it reads the number without testing it.
bool TFRMREMARKETINGFEDELIDADE::checkInputs()
{
    if (months_->text().trimmed().isEmpty())
        return refuse(QStringLiteral("Nº de Meses"));
    months_->setText(ui::padLeft(months_->text().trimmed(), 2));
    // Text that is no number converts to 0 and so falls to the range test below. "01" is refused,
    // "02" and "36" are accepted.
    const int n = months_->text().toInt();
    if (n < 2 || n > 36) {
        months_->clear();
        return refuse(QStringLiteral("Entre 2 a 36 meses"));
    }
    return true;
}

// Applies the same check as a run but starts nothing: a good number just moves the focus to the
// video button, a bad one leaves it on the edit.
bool TFRMREMARKETINGFEDELIDADE::EDTMESEnter()
{
    if (!checkInputs())
        return false;
    buttons_.video->setFocus();
    return true;
}

LoyaltyChoice TFRMREMARKETINGFEDELIDADE::choice() const
{
    LoyaltyChoice c;
    c.reference = reference_;
    c.months = months_->text().toInt();
    c.withPlans = plans_->isChecked();
    c.byName = order_->index() == 1;
    return c;
}

MarketingRun TFRMREMARKETINGFEDELIDADE::marketingRun()
{
    const LoyaltyChoice c = choice();
    MarketingRun run;
    run.query = [c, dialect = db_.dialect()](bool email) { return FEDELIDADE(c, email, dialect); };
    // The text is captured beside the choice because the struct holds the number alone: 3 there,
    // "03" in the heading.
    run.list = [c, text = months_->text()] { return loyaltyListLayout(c, text); };
    run.labels = [this] { return loyaltyLabelsLayout(espacoHeader(db_)); };
    return run;
}

// Handles Enter, limits typing to digits and pads on leaving. Returning true swallows a key;
// whatever is not swallowed goes on to the base class filter.
bool TFRMREMARKETINGFEDELIDADE::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == months_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter is consumed whether or not the number was accepted, so it has no further
            // effect in the edit.
            if (ui::isEnter(*key)) {
                EDTMESEnter();
                return true;
            }
            // Lets through single digits 0 to 9. isDigit() also accepts digits of other scripts,
            // which the test against 128 shuts out. Keys that type no text are not stopped here.
            if (ui::typesText(*key)
                && !(key->text().size() == 1 && key->text().at(0).isDigit() && key->text().at(0).unicode() < 128))
                return true;
        } else if (event->type() == QEvent::FocusOut && months_->text().size() == 1) {
            // Leaving the edit with "5" turns it into "05". The range is not tested here, and the
            // event still goes on, so the edit handles its loss of focus as usual.
            months_->setText(ui::padLeft(months_->text(), 2));
        }
    }
    return MarketingListWindow::eventFilter(watched, event);
}

// ---------------------------------------------------------------- registration

void registerRetentionLists(ui::FunctionWindows& windows)
{
    // The names are the ones the windows pass to their base class constructor; keep the two in
    // step when renaming.
    windows.add(QStringLiteral("TFRMREAVALIACAOVENCIDA"), reportwindow::opened<TFRMREAVALIACAOVENCIDA>());
    windows.add(QStringLiteral("TFRMREMARKETINGPLANOSAVENCER"), reportwindow::opened<TFRMREMARKETINGPLANOSAVENCER>());
    windows.add(QStringLiteral("TFRMREMARKETINGFEDELIDADE"), reportwindow::opened<TFRMREMARKETINGFEDELIDADE>());
}

} // namespace qv::followup
