/*
 * Four shop report windows that collect the user's choices and pass them to the functions that
 * build the documents. Each constructor lays out the controls, ABRE_TABELAS loads the lists where
 * a window has them, and the run buttons lead to VIDEO_IMPRESSORA, which checks the input where
 * there is some to check, builds the document through runReport and then sets the focus for the
 * next run. The stock movement window holds the most state: its mode shows in whether the event
 * box is enabled, and its tables must be loaded before it is first shown, because that first show
 * selects an event.
 */
#include "reports/shopreportwindows.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "members/memberlistgrid.h"
#include "members/memberpick.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"
#include "reports/productssold.h"
#include "reports/reportwindowkit.h"
#include "reports/stockreports.h"
#include "shop/grouppicker.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::reports {
namespace {

// Old rows go before the query runs, so a failing query leaves the grid empty rather than showing
// stale rows.
void fillGrid(QStandardItemModel* model, const QList<ui::GridColumn>& columns, db::Query& q)
{
    model->removeRows(0, model->rowCount());
    q.exec();
    while (q.next())
        model->appendRow(ui::gridRow(columns, [&q](const QString& column) { return q.value(column); }));
}

// The order of these columns matters: the double click handlers take the code from column 0 and
// the name from column 1.
const QList<ui::GridColumn> kSupplierColumns { { QStringLiteral("Código"), QStringLiteral("CODIGO") },
    { QStringLiteral("Fantasia"), QStringLiteral("FANTASIA"), QString(), {}, 220 } };
const QList<ui::GridColumn> kEmployeeColumns { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA") },
    { QStringLiteral("Nome"), QStringLiteral("NOME"), QString(), {}, 220 } };

} // namespace

// ---------------------------------------------------------------- per group

TFRMPRODUTOSVENDIDOS::TFRMPRODUTOSVENDIDOS(db::Connection& c, QWidget* parent)
    : QWidget(parent, reportwindow::kChildFlags)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMPRODUTOSVENDIDOS"));
    setWindowTitle(QStringLiteral("Relatório de Produtos Vendidos por Grupo"));
    auto* main = new QHBoxLayout(this);
    auto* left = new QGridLayout;
    // The choice brings its own edit, label and grid, which are placed one by one below.
    group_ = shop::groupChoice(this, QStringLiteral("Label3"));
    left->addWidget(new QLabel(QStringLiteral("Grupo"), this), 0, 0);
    left->addWidget(group_->edit(), 0, 1);
    left->addWidget(group_->label(), 0, 2);
    left->addWidget(group_->grid(), 1, 0, 1, 3);
    detalhe_ = new QCheckBox(QStringLiteral("Detalhamento das vendas"), this);
    detalhe_->setObjectName(QStringLiteral("CBDETALHE"));
    left->addWidget(detalhe_, 2, 0, 1, 3);
    left->addWidget(ui::periodGroup(this, period_, ui::PeriodRules::titledAndCleared()), 3, 0, 1, 3);
    left->setColumnStretch(2, 1);
    main->addLayout(left, 1);
    buttons_ = reportwindow::reportButtons(this, QStringLiteral("Imprime"));
    main->addLayout(buttons_.column());
    // The button is looked up when the focus moves on, not when the lambda is made.
    period_->next = [this] { return buttons_.video; };
    buttons_.connectRun(this, [this](const QString& k) { VIDEO_IMPRESSORA(k); });
    period_->setDefaults();
    resize(480, 380);
}

bool TFRMPRODUTOSVENDIDOS::ABRE_TABELAS()
{
    // The load runs inside openTables, which turns a failure to read the groups into a false
    // result under the name "Grupo".
    return ui::openTables({ { QStringLiteral("Grupo"), [this] { shop::loadGroups(*group_, db_); } } }, true);
}

// A refused period ends the run before anything is queried. The choices are read once at the
// start, so the title and the query agree on the same state of the check box.
void TFRMPRODUTOSVENDIDOS::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!period_->check())
        return;
    const bool detailed = detalhe_->isChecked();
    const QString group = group_->code();
    // The window may be destroyed while the report is being run or shown; the pointer then turns
    // null and the focus step is skipped.
    const QPointer<TFRMPRODUTOSVENDIDOS> self(this);
    reportwindow::runReport(this, kind,
        { buttons_.runButtons(),
            detailed ? QStringLiteral("Produtos Vendidos por Grupo (Detalhado)")
                     : QStringLiteral("Produtos Vendidos por Grupo") },
        [&] {
            return productsSoldDocument(
                db_, period_->first(), period_->last(), group, detailed, period_->firstText(), period_->lastText());
        });
    if (self)
        buttons_.video->setFocus();
}

// ---------------------------------------------------------------- per member

TFRMPRODUTOSVENDIDOSALUNO::TFRMPRODUTOSVENDIDOSALUNO(db::Connection& c, QWidget* parent)
    : QWidget(parent, reportwindow::kChildFlags)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMPRODUTOSVENDIDOSALUNO"));
    setWindowTitle(QStringLiteral("Relatório de Produtos Vendidos por Aluno"));
    auto* main = new QVBoxLayout(this);
    auto* rangeGrid = new QGridLayout;
    // The buttons come first because MemberRangeGrid copies their pointers in its constructor.
    buttons_ = reportwindow::reportButtons(this, QStringLiteral("Imprime"));
    members_ = new MemberRangeGrid(
        this, db_, this, rangeGrid, 260, QStringLiteral("DBGCONSULTAAALUNOS"), QStringLiteral("Nome"), buttons_);
    // Shortcuts to objects held through members_, which is itself a child of this window. They are
    // borrowed and must not be deleted here.
    range_ = members_->range();
    grid_ = members_->grid();
    pick_ = members_->pick();
    rangeGrid->setColumnStretch(2, 1);
    main->addLayout(rangeGrid);
    main->addWidget(ui::periodGroup(this, period_, ui::PeriodRules::titledAndCleared()));
    auto* bottom = new QHBoxLayout;
    // MemberRangeGrid creates the list but leaves placing it to the window.
    bottom->addWidget(grid_, 1);
    bottom->addLayout(buttons_.column());
    main->addLayout(bottom, 1);
    period_->next = [this] { return buttons_.video; };
    buttons_.connectRun(this, [this](const QString& k) { VIDEO_IMPRESSORA(k); });
    period_->setDefaults();
    resize(560, 440);
}

TFRMPRODUTOSVENDIDOSALUNO::~TFRMPRODUTOSVENDIDOSALUNO() = default;

bool TFRMPRODUTOSVENDIDOSALUNO::ABRE_TABELAS()
{
    // Moving to the first row is what reads the members here; the focus goes to the range only if
    // that succeeds.
    if (!ui::openTables({ { QStringLiteral("Alunos"), [this] { grid_->toFirst(); } } }, true))
        return false;
    range_->first->setFocus();
    return true;
}

// The edits are enabled before the focus is set, as a disabled widget cannot take it.
void TFRMPRODUTOSVENDIDOSALUNO::resetRange()
{
    members_->reopen(true);
    range_->first->setFocus();
}

void TFRMPRODUTOSVENDIDOSALUNO::VIDEO_IMPRESSORA(const QString& kind)
{
    // The range is settled first, and when it is refused the period is not checked. The ends are
    // read only after fillEnds has accepted them, since the query takes the texts as they then
    // stand.
    if (!pick_->fillEnds() || !period_->check())
        return;
    const QString firstMember = range_->first->text();
    const QString lastMember = range_->last->text();
    const QPointer<TFRMPRODUTOSVENDIDOSALUNO> self(this);
    reportwindow::runReport(this, kind, { buttons_.runButtons(), QStringLiteral("Produtos Vendidos por Aluno") }, [&] {
        return productsSoldPerMemberDocument(
            db_, period_->first(), period_->last(), firstMember, lastMember, period_->firstText(), period_->lastText());
    });
    // Each run ends with an empty range, unlike the per-group window, which keeps its choices.
    if (self)
        resetRange();
}

// ---------------------------------------------------------------- stock position

TFRMRESUBPOSICAOESTOQUE::TFRMRESUBPOSICAOESTOQUE(db::Connection& c, QWidget* parent)
    : QWidget(parent, reportwindow::kChildFlags)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMRESUBPOSICAOESTOQUE"));
    setWindowTitle(QStringLiteral("Relatório de Posição de Estoque"));
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    // The order of the items is part of the logic: VIDEO_IMPRESSORA tests for index 1 in both
    // groups.
    ordenado_ = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral(" Ordenado por "),
        { QStringLiteral("Código"), QStringLiteral("Descrição") }, 0, 2);
    posicao_ = new ui::RadioGroup(this, QStringLiteral("RDGPOSICAO"), QStringLiteral(" Posição de Estoque "),
        { QStringLiteral("Físico-Financeiro"), QStringLiteral("Físico") }, 0, 2);
    left->addWidget(ordenado_);
    left->addWidget(posicao_);
    main->addLayout(left, 1);
    buttons_ = reportwindow::reportButtons(this, QStringLiteral("Imprime"));
    main->addLayout(buttons_.column());
    buttons_.connectRun(this, [this](const QString& k) { VIDEO_IMPRESSORA(k); });
}

void TFRMRESUBPOSICAOESTOQUE::VIDEO_IMPRESSORA(const QString& kind)
{
    // Anything but index 1 falls back to the first item: order by code, and the physical and
    // financial position.
    const bool byDescription = ordenado_->index() == 1;
    const PositionKind position = posicao_->index() == 1 ? PositionKind::Fisico : PositionKind::FisicoFinanceiro;
    const QPointer<TFRMRESUBPOSICAOESTOQUE> self(this);
    // Wrapping the result in std::optional gives the lambda the same kind of return type as the
    // other reports' functions.
    reportwindow::runReport(this, kind, { buttons_.runButtons(), QString() },
        [&] { return std::optional(stockPositionDocument(db_, byDescription, position)); });
    if (self)
        buttons_.video->setFocus();
}

// ---------------------------------------------------------------- stock movement

TFRMRESUBMOVESTOQUE::TFRMRESUBMOVESTOQUE(db::Connection& c, QWidget* parent)
    : QWidget(parent, reportwindow::kChildFlags)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMRESUBMOVESTOQUE"));
    setWindowTitle(QStringLiteral("Relatório de Movimentação de Estoque"));
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    top->addWidget(ui::periodGroup(this, period_, {}, QStringLiteral(" Período  ")));
    auto* filter = new QGroupBox(QStringLiteral(" Filtro por "), this);
    auto* filterRow = new QHBoxLayout(filter);
    lancamento_ = new QRadioButton(QStringLiteral("Lançamento"), filter);
    lancamento_->setObjectName(QStringLiteral("RBLANCAMENTO"));
    funcionarios_ = new QRadioButton(QStringLiteral("Funcionário"), filter);
    funcionarios_->setObjectName(QStringLiteral("CBFUNCIONARIOS"));
    filterRow->addWidget(lancamento_);
    filterRow->addWidget(funcionarios_);
    top->addWidget(filter);
    left->addLayout(top);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Evento"), this), 0, 0);
    events_ = new QComboBox(this);
    events_->setObjectName(QStringLiteral("CBEVENTOS"));
    ui::pickOnly(events_);
    // The filter lets chain_ handle the keys that move from field to field.
    events_->installEventFilter(this);
    fields->addWidget(events_, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Histórico"), this), 1, 0);
    historico_ = new QLineEdit(this);
    historico_->setObjectName(QStringLiteral("EDTHISTORICO"));
    // The same limit of 30 is applied to an employee's name copied into this field.
    historico_->setMaxLength(30);
    ui::upperCaseAsTyped(historico_);
    historico_->installEventFilter(this);
    fields->addWidget(historico_, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Fornecedor"), this), 2, 0);
    fornecedor_ = new QLineEdit(this);
    fornecedor_->setObjectName(QStringLiteral("EDTFORNECEDOR"));
    ui::upperCaseAsTyped(fornecedor_);
    fornecedor_->installEventFilter(this);
    fields->addWidget(fornecedor_, 2, 1);
    left->addLayout(fields);

    // The two grids share one area of the window: the suppliers show in the normal mode, the
    // employees in the employee sale mode.
    suppliers_ = ui::readOnlyGrid(this, QStringLiteral("DBGFORNECEDOR"), kSupplierColumns, supplierModel_);
    suppliers_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    employees_ = ui::readOnlyGrid(this, QStringLiteral("DBGFUNCIONARIO"), kEmployeeColumns, employeeModel_);
    employees_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    employees_->hide();
    // The filter on the grids swallows Insert and Delete.
    for (QTableView* g : { suppliers_, employees_ }) {
        g->installEventFilter(this);
        left->addWidget(g, 1);
    }
    main->addLayout(left, 1);
    buttons_ = reportwindow::reportButtons(this, QStringLiteral("Imprime"));
    main->addLayout(buttons_.column());

    period_->next = [this] { return events_; };
    connect(lancamento_, &QRadioButton::clicked, this, &TFRMRESUBMOVESTOQUE::RBLANCAMENTOClick);
    connect(funcionarios_, &QRadioButton::clicked, this, &TFRMRESUBMOVESTOQUE::CBFUNCIONARIOSClick);
    connect(events_, &QComboBox::activated, this, &TFRMRESUBMOVESTOQUE::CBEVENTOSChange);
    // The edit shows only the supplier's name; the code is kept beside it, as the report selects
    // by code.
    connect(suppliers_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        supplierCode_ = supplierModel_->item(i.row(), 0)->text();
        fornecedor_->setText(supplierModel_->item(i.row(), 1)->text());
        buttons_.video->setFocus();
    });
    // In this mode the employee is passed to the report as the history text, so a double click
    // fills that field and goes straight on to the run.
    connect(employees_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        historico_->setText(employeeModel_->item(i.row(), 1)->text().left(30));
        for (QWidget* b : { buttons_.video, buttons_.print, buttons_.close })
            b->setEnabled(true);
        buttons_.video->setFocus();
    });
    buttons_.connectRun(this, [this](const QString& k) { VIDEO_IMPRESSORA(k); });
    // Sales to employees go from the history straight to Vídeo.
    chain_.setEnd(buttons_.video);
    // The event must be chosen before moving on, except in the employee mode, where the box is
    // disabled and its event already set. Otherwise the message appears and the focus stays.
    chain_.add(
        events_,
        [this] {
            if (!events_->isEnabled() || !chosenEvent().isEmpty())
                return true;
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Evento"));
            return false;
        },
        [this] { return historico_; });
    chain_.add(historico_, {}, [this] { return events_->isEnabled() ? static_cast<QWidget*>(fornecedor_) : buttons_.video; });
    // With no successor of its own, this field is followed by the chain's end.
    chain_.add(fornecedor_);
    resize(620, 440);
}

// The code list and the box are filled in the same loop, so an index in one is valid in the other.
// Rows are appended without clearing, so this is meant to run once per window.
bool TFRMRESUBMOVESTOQUE::ABRE_TABELAS()
{
    if (!ui::openTables({ { QStringLiteral("Eventos"),
                              [this] {
                                  // The order matters later: event 99 is looked for at the end of
                                  // the list. Each item starts with its code, which chosenEvent
                                  // cuts out again.
                                  db::Query q(db_, QStringLiteral("SELECT CODIGO, DESCRICAO FROM Eventos ORDER BY CODIGO"));
                                  q.exec();
                                  while (q.next()) {
                                      eventCodes_ << q.text(QStringLiteral("CODIGO"));
                                      events_->addItem(q.text(QStringLiteral("CODIGO")) + QStringLiteral(" - ")
                                          + q.text(QStringLiteral("DESCRICAO")));
                                  }
                              } },
                            { QStringLiteral("Fornecedor"),
                                [this] {
                                    db::Query s(db_, QStringLiteral("SELECT CODIGO, FANTASIA FROM Fornecedor ORDER BY CODIGO"));
                                    fillGrid(supplierModel_, kSupplierColumns, s);
                                } },
                            { QStringLiteral("Funcionarios"),
                                [this] {
                                    db::Query e(
                                        db_, QStringLiteral("SELECT MATRICULA, NOME FROM Funcionarios ORDER BY MATRICULA"));
                                    fillGrid(employeeModel_, kEmployeeColumns, e);
                                } } },
            true))
        return false;
    // Columns are fitted after the rows are in, so that the contents can count.
    ui::fitColumns(suppliers_, kSupplierColumns);
    ui::fitColumns(employees_, kEmployeeColumns);
    // A combo box selects its first item by itself when filled, so the selection is taken back
    // here.
    events_->setCurrentIndex(-1);
    return true;
}

// Only the first show sets the defaults; hiding and showing the window again keeps what the user
// has entered. The click handler is called by hand because setChecked does not emit clicked.
void TFRMRESUBMOVESTOQUE::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    period_->setDefaults();
    lancamento_->setChecked(true);
    RBLANCAMENTOClick();
}

// The hidden code is cleared together with the visible name, or a supplier no longer shown could
// still narrow the report.
void TFRMRESUBMOVESTOQUE::clearFilters()
{
    historico_->clear();
    fornecedor_->clear();
    supplierCode_.clear();
}

// Takes the first two characters, so "05 - COMPRA" gives "05"; this holds for codes of two
// characters. No selection gives an empty string, which callers read as no event.
QString TFRMRESUBMOVESTOQUE::chosenEvent() const
{
    return events_->currentIndex() < 0 ? QString() : events_->currentText().left(2);
}

// Returns to the normal mode: suppliers visible and the event box enabled, which the other methods
// take as the sign of this mode.
void TFRMRESUBMOVESTOQUE::RBLANCAMENTOClick()
{
    for (QWidget* b : { buttons_.video, buttons_.print, buttons_.close })
        b->setEnabled(true);
    employees_->hide();
    suppliers_->show();
    events_->setEnabled(true);
    clearFilters();
    if (eventCodes_.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Nenhum evento cadastrado"));
        return;
    }
    // The codes are sorted, so 99 in first place means there is no ordinary event to preselect.
    // Codes 01, 05, 99 select index 0; 99 alone selects nothing.
    events_->setCurrentIndex(eventCodes_.first() == QLatin1String("99") ? -1 : 0);
    events_->setFocus();
}

// Switches to sales to employees, which need event 99. When it is not registered the method stops
// before touching the grids or the event box, so the window stays in the mode it had, with the
// filters emptied.
void TFRMRESUBMOVESTOQUE::CBFUNCIONARIOSClick()
{
    clearFilters();
    if (!eventCodes_.contains(QStringLiteral("99"))) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Evento 99 - Venda Funcionário não cadastrado"));
        return;
    }
    suppliers_->hide();
    employees_->show();
    events_->setEnabled(false);
    // Relies on 99 being last in the sorted list: with 01, 05, 99 this selects index 2. The box is
    // disabled, so the user cannot move away from it.
    events_->setCurrentIndex(int(eventCodes_.size()) - 1);
    historico_->setFocus();
}

// Connected to activated, which only the user's own choice emits; the selections made in code do
// not come through here. Filters belong to the event they were entered for, so a new event drops
// them.
void TFRMRESUBMOVESTOQUE::CBEVENTOSChange()
{
    clearFilters();
    if (events_->isEnabled() && chosenEvent() == QLatin1String("99")) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Evento não pode ser selecionado"));
        events_->setFocus();
    }
}

// Event 99 is tested again because CBEVENTOSChange only warns and leaves it selected. In the
// employee mode the box is disabled and 99 is the expected value, so the test does not apply.
void TFRMRESUBMOVESTOQUE::VIDEO_IMPRESSORA(const QString& kind)
{
    const QString event = chosenEvent();
    if (events_->isEnabled() && event == QLatin1String("99")) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Eventos não pode ser selecionado"));
        events_->setFocus();
        return;
    }
    if (event.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Evento"));
        events_->setFocus();
        return;
    }
    if (!period_->check())
        return;
    StockMovementChoice c;
    c.first = period_->first();
    c.last = period_->last();
    c.evento = event;
    c.eventText = events_->currentText();
    c.historico = historico_->text();
    // Erasing the supplier's name drops the filter, even though the code of the last double click
    // is still remembered.
    c.fornecedor = fornecedor_->text().trimmed().isEmpty() ? QString() : supplierCode_;
    // The radio button alone is not enough: it stays checked when CBFUNCIONARIOSClick refuses for
    // want of event 99, and the event box is then still enabled.
    c.employees = funcionarios_->isChecked() && !events_->isEnabled();
    const QPointer<TFRMRESUBMOVESTOQUE> self(this);
    reportwindow::runReport(this, kind, { buttons_.runButtons(), QString() },
        [&] { return std::optional(stockMovementDocument(db_, c, period_->firstText(), period_->lastText())); });
    // If the window went away during the run, none of its members may be touched any more.
    if (!self)
        return;
    // The event and the period are kept for another run. The focus goes to the history in the
    // employee mode, where the event box is disabled.
    clearFilters();
    (events_->isEnabled() ? static_cast<QWidget*>(events_) : historico_)->setFocus();
}

// Only key presses are of interest. Insert and Delete are stopped in both grids, then the chain
// gets its turn; an empty or false answer from it hands the key to the default handling.
bool TFRMRESUBMOVESTOQUE::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if ((watched == suppliers_ || watched == employees_) && (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete))
        return true;
    if (chain_.filter(watched, event).value_or(false))
        return true;
    return QWidget::eventFilter(watched, event);
}

void registerShopReportWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMPRODUTOSVENDIDOS"), reportwindow::opened<TFRMPRODUTOSVENDIDOS>());
    windows.add(QStringLiteral("TFRMPRODUTOSVENDIDOSALUNO"), reportwindow::opened<TFRMPRODUTOSVENDIDOSALUNO>());
    windows.add(QStringLiteral("TFRMRESUBMOVESTOQUE"), reportwindow::opened<TFRMRESUBMOVESTOQUE>());
    // This window has no ABRE_TABELAS to run, so it is created directly instead of through opened.
    windows.add(
        QStringLiteral("TFRMRESUBPOSICAOESTOQUE"), [](ui::WindowContext& c) { return new TFRMRESUBPOSICAOESTOQUE(c.db); });
}

} // namespace qv::reports
