/*
 * Three windows over the main database connection: a live list of the day's turnstile accesses, a
 * form that runs the access report, and a form that runs the class attendance statistics. In each,
 * ABRE_TABELAS follows construction and supplies the starting data or defaults. The live list then
 * reloads through ACESSOONLINE, whether a key, a click or the one-second timer asks for it. The
 * two report forms check their fields, fix the choices in local values and hand runReport a
 * function that reads the rows and lays out the document. Event filters give the Enter key its
 * meaning in the code, search and class fields.
 */
#include "classes/accesswindows.h"
#include "classes/utf8.h"

#include "classes/groupattendance.h"
#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "members/memberlistgrid.h"
#include "members/membernumbers.h"
#include "members/memberpick.h"
#include "members/membersearchpanel.h"
#include "platform/progress/progress.h"
#include "platform/report/output.h"
#include "platform/ui/entry.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/rowsmodel.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::classes {
namespace {

// The model and the grid are both built from this one list, so headings and cells stay in step.
// The list is made on the first call and kept, which lets callers hold the reference. The second
// text of each entry is the column name that accessCell compares.
const QList<ui::GridColumn>& accessColumns()
{
    static const QList<ui::GridColumn> columns { { s("Matrícula"), s("MATRICULA"), {}, {}, 90 },
        { s("Nome"), s("NOME"), {}, {}, 260 }, { s("Hora"), s("HORA"), s("hh:mm"), Qt::AlignCenter, 50 },
        { s("Situação"), s("STATUS"), {}, Qt::AlignCenter, 60 }, { s("Filial"), s("CODIGO_FILIAL"), s("###0"), {}, 50 } };
    return columns;
}

// Maps a column name to the field of the row. CODIGO_FILIAL has no test of its own: it is what
// remains after the four others. A column added to accessColumns therefore needs its own test
// here, or it would show the branch.
QVariant accessCell(const AccessRow& r, const QString& column)
{
    if (column == QLatin1String("MATRICULA"))
        return r.matricula;
    if (column == QLatin1String("NOME"))
        return r.nome;
    if (column == QLatin1String("HORA"))
        return r.hora;
    if (column == QLatin1String("STATUS"))
        return r.status;
    return r.filial;
}

} // namespace

// ---------------------------------------------------------------- Acesso On Line

TFRMACESSOONLINE::TFRMACESSOONLINE(db::Connection& main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , main_(main)
{
    // The window flags ask for a title bar without the usual buttons, so leaving goes through the
    // Sair button or the dialog's own Escape handling.
    setObjectName(s("TFRMACESSOONLINE"));
    setWindowTitle(s("Acesso On Line"));
    resize(640, 520);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* member = new QGroupBox(s(" Aluno(a) "), this);
    auto* row = new QHBoxLayout(member);
    numberPanel_ = new QPushButton(s("Matrícula"), member);
    numberPanel_->setObjectName(s("PNLMATRICULA"));
    namePanel_ = new QPushButton(s("Nome"), member);
    namePanel_->setObjectName(s("PNLNOME"));
    // The two mode buttons never take the focus, so a click on one does not pull the cursor out of
    // the search edit.
    for (QPushButton* p : { numberPanel_, namePanel_ })
        p->setFocusPolicy(Qt::NoFocus);
    edit_ = new QLineEdit(member);
    edit_->setObjectName(s("EDTMATRICULA"));
    ui::upperCaseAsTyped(edit_);
    // The filter lets editKey see each key press before the edit does, and so refuse characters
    // and still read the text as it was before the key.
    edit_->installEventFilter(this);
    byHour_ = new QCheckBox(s("Ordernar por Hora"), member);
    byHour_->setObjectName(s("CBORDEM_HORA"));
    row->addWidget(numberPanel_);
    row->addWidget(namePanel_);
    row->addWidget(edit_, 1);
    row->addWidget(byHour_);
    top->addWidget(member, 1);
    auto* legend = new QGroupBox(s(" Situação do Aluno"), this);
    auto* legendRows = new QVBoxLayout(legend);
    for (const char* line : { "L = Acesso Livre", "S = Sob Consulta", "H = Fora de Hora" })
        legendRows->addWidget(new QLabel(s(line), legend));
    top->addWidget(legend);
    layout->addLayout(top);
    // The day's list runs to thousands of rows: each is shown as the grid reaches it.
    model_ = new ui::RowsModel<AccessRow>(accessColumns(), &accessCell, this);
    grid_ = ui::readOnlyGrid(this, s("DBGALUNOS"), accessColumns(), model_);
    grid_->setToolTip(s("Clique duplo para atualizar Acesso On Line"));
    layout->addWidget(grid_, 1);
    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    auto* leave = ui::glyphButton(this, s("BBNSAIR"), s("Sair"), QStyle::SP_DialogCloseButton);
    foot->addWidget(leave);
    layout->addLayout(foot);

    connect(numberPanel_, &QPushButton::clicked, this, [this] { setNumberMode(true); });
    connect(namePanel_, &QPushButton::clicked, this, [this] { setNumberMode(false); });
    // The click arrives after the box has changed, so ACESSOONLINE already reads the new order.
    // While the order is by hour the search controls are disabled, but text left in the edit still
    // counts as a search.
    connect(byHour_, &QCheckBox::clicked, this, [this](bool on) {
        ACESSOONLINE();
        for (QWidget* w :
            { static_cast<QWidget*>(numberPanel_), static_cast<QWidget*>(namePanel_), static_cast<QWidget*>(edit_) })
            w->setEnabled(!on);
    });
    // Clearing the edit first is what widens the reload to the whole day, since an empty edit
    // means no search. It works by program even while ordering by hour has the edit disabled.
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        edit_->clear();
        ACESSOONLINE();
    });
    connect(leave, &QToolButton::clicked, this, &QDialog::accept);
    // The timer is only prepared here. ABRE_TABELAS starts it, because a tick needs day_ and
    // counted_ to be set.
    timer_ = new QTimer(this);
    timer_->setInterval(1000);
    connect(timer_, &QTimer::timeout, this, &TFRMACESSOONLINE::Timer1Timer);
}

TFRMACESSOONLINE::~TFRMACESSOONLINE() = default;

// Readies the window and returns false when it should not be shown: a table could not be read, or
// there is no open day. The steps depend on each other: the day is needed for the count, and both
// are needed before the first load and the first tick.
bool TFRMACESSOONLINE::ABRE_TABELAS()
{
    bool numberFirst = false;
    std::optional<QDate> day;
    if (!ui::openTables(
            { { s("Controle"),
                  [&] {
                      numberFirst
                          = settingsdata::setting(main_, settingsdata::ParameterTable::Sacvar, s("PROCURAMATRICULANOME")).isOn();
                  } },
                { s("Caixa"), [&] { day = openAccessDay(main_); } } }))
        return false;
    if (!day) {
        MENSAGEM(kInfo, MENSAGENS(5));
        return false;
    }
    // The day is fixed here for as long as the window is open; every later count and list uses it.
    day_ = *day;
    // The count is taken before the list is loaded. An access written between the two makes the
    // next tick find a higher count and reload; counting afterwards could include a row the list
    // had not read, and it would stay unseen until another came.
    if (!ui::openTables({ { s("Acesso"), [this] { counted_ = accessesOfDay(main_, day_); } } }))
        return false;
    setNumberMode(numberFirst);
    timer_->start();
    return true;
}

// Switches between search by number and search by name, and also makes the first load for
// ABRE_TABELAS. The text is dropped because it was typed under the other mode's rules, and since
// the edit is then empty, the reload shows the whole day.
void TFRMACESSOONLINE::setNumberMode(bool numberMode)
{
    numberMode_ = numberMode;
    members::paintModePanel(numberPanel_, numberMode);
    members::paintModePanel(namePanel_, !numberMode);
    // Ten characters match the width to which editKey pads a number, so padding never has to cope
    // with a longer one.
    edit_->setMaxLength(numberMode ? 10 : 35);
    edit_->clear();
    edit_->setFocus();
    ACESSOONLINE();
}

// The single place that loads the list, from the current mode, edit, confirmed search and order.
// The rows are read before setRows is called, so when the read fails the error is logged and the
// grid keeps the rows it had. No message is shown, which matters because the timer calls this too.
void TFRMACESSOONLINE::ACESSOONLINE()
{
    ui::WaitCursor wait;
    try {
        model_->setRows(accessList(main_, day_, numberMode_ ? AccessSearch::Number : AccessSearch::Name, edit_->text().isEmpty(),
            search_, byHour_->isChecked()));
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
}

const QList<AccessRow>& TFRMACESSOONLINE::rows() const
{
    return model_->rows();
}

// Runs each second and reloads only when the day has gained rows, so an idle second costs one
// count and not a full list. With counted_ at 120, a count of 120 changes nothing, while 121 is
// remembered and the list is read again. A failed count is logged and the next tick tries again.
void TFRMACESSOONLINE::Timer1Timer()
{
    // The main connection may be in the middle of a long run's streaming read.
    if (progress::underWay())
        return;
    try {
        const qint64 n = accessesOfDay(main_, day_);
        if (n <= counted_)
            return;
        counted_ = n;
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return;
    }
    ACESSOONLINE();
}

// Handles one key press of the search edit before the edit receives it. Returns true when the key
// is used up here, false when the edit should go on and process it.
bool TFRMACESSOONLINE::editKey(QKeyEvent& key)
{
    // Any key ends the confirmed search; only Enter on a non-empty text sets it again.
    search_.clear();
    // Read before the key takes effect, so it tells whether the edit was empty when the key was
    // pressed.
    const bool wasEmpty = edit_->text().isEmpty();
    bool taken = false;
    if (ui::isEnter(key)) {
        taken = true;
        const QString text = edit_->text().trimmed();
        if (!text.isEmpty()) {
            // Member numbers are searched zero-padded to ten digits: 4521 becomes 0000004521.
            // Names go as typed, apart from the trimmed ends.
            search_ = numberMode_ ? QStringLiteral("%1").arg(text.toLongLong(), 10, 10, QChar(u'0')) : text;
            ACESSOONLINE();
        } else if (numberMode_) {
            MENSAGEM(kInfo, MENSAGENS(20));
        } else {
            MENSAGEM(kInfo, MENSAGENS(12), s("Nome"));
        }
    } else if (ui::typesText(key)) {
        const QString t = key.text();
        const QChar c = t.isEmpty() ? QChar() : t[0];
        // A typed key must bring exactly one character: a space in either mode, a digit for
        // numbers, or a letter accepted by nameLetter for names. Anything else is taken here and
        // so never reaches the edit. Keys that type no text skip this test.
        const bool allowed = t.size() == 1 && (c == u' ' || (numberMode_ ? c.isDigit() : members::nameLetter(c)));
        taken = !allowed;
    }
    // The edit has not yet received the key, so this load still finds it empty and shows the whole
    // day, even when the key is the first character of a new search.
    if (wasEmpty)
        ACESSOONLINE();
    return taken;
}

// Only key presses of the search edit are diverted; every other event follows the dialog's normal
// path.
bool TFRMACESSOONLINE::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress)
        return editKey(*static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the access report

TFRMRECONTROLEACESSO::TFRMRECONTROLEACESSO(db::Connection& main, QWidget* parent)
    : QWidget(parent, reportwindow::kChildFlags)
    , main_(main)
{
    // The order of the captions in the radio groups is part of the logic: kind() and choices()
    // cast the index of tipo_, order_ and expired_ straight to their enums, and the index of
    // situation_ picks a status letter. Moving or inserting a caption means changing the enum or
    // the letters with it.
    setObjectName(s("TFRMRECONTROLEACESSO"));
    setWindowTitle(s("Relatório de Controle de Acesso"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    tipo_ = new ui::RadioGroup(
        this, s("RGTIPO"), s(" Acesso por: "), { s("Aluno"), s("Funcionário"), s("Visitante"), s("Aluno Filial") }, 0, 2);
    left->addWidget(tipo_);
    auto* rangeGrid = new QGridLayout;
    range_ = std::make_unique<members::MemberRangeFields>(members::addMemberRange(this, rangeGrid, 220, this));
    rangeGrid->setColumnStretch(2, 1);
    left->addLayout(rangeGrid);
    grid_ = new members::MemberListGrid(main_, s("ALUNOS"), s("Nome de Aluno"), this);
    grid_->setObjectName(s("DBGALUNOS"));
    left->addWidget(grid_, 1);
    layout->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    ui::PeriodRules rules;
    rules.firstDetail = s("Data inicial!");
    rules.lastDetail = s("Data final!");
    rules.orderDetail = s("Data final Menor que Data inicial!");
    // periodGroup sets period_, so the lines that reach its edits and its next hook have to come
    // after this call.
    right->addWidget(ui::periodGroup(this, period_, rules));
    for (QLineEdit* e : { period_->firstEdit(), period_->lastEdit() })
        e->setMinimumWidth(90);
    auto* hoursBox = new QGroupBox(this);
    auto* hoursGrid = new QGridLayout(hoursBox);
    QLineEdit* hourFrom = ui::hourEdit(hoursBox, s("EDTHORA_INICIAL"));
    QLineEdit* hourTo = ui::hourEdit(hoursBox, s("EDTHORA_FINAL"));
    hoursGrid->addWidget(new QLabel(s("Hora Inicial"), hoursBox), 0, 0);
    hoursGrid->addWidget(hourFrom, 1, 0);
    hoursGrid->addWidget(new QLabel(s("Hora Final"), hoursBox), 0, 1);
    hoursGrid->addWidget(hourTo, 1, 1);
    hours_ = new ui::HourEdits(hourFrom, hourTo, this);
    right->addWidget(hoursBox);
    period_->next = [hourFrom]() -> QWidget* { return hourFrom; };
    // Two columns each, so that the column of choices fits the smallest desk's screen.
    order_ = new ui::RadioGroup(this, s("RGORDENADO"), s(" Ordenado por: "), { s("Matrícula"), s("Nome"), s("Hora") }, 0, 2);
    situation_ = new ui::RadioGroup(
        this, s("DGSITUACAO"), s(" Tipo de Situção "), { s("Liberado"), s("Sob Consulta"), s("Fora de Hora"), s("Todas") }, 3, 2);
    expired_
        = new ui::RadioGroup(this, s("RGVENCIDA"), s(" Avaliação Vencida "), { s("Médica"), s("Funcional"), s("Nenhuma") }, 2, 2);
    paying_ = new ui::RadioGroup(this, s("RGPAGANTES"), s(" Filtro por: "), { s("Pagantes"), s("Todos") }, 0, 2);
    for (QWidget* w : { static_cast<QWidget*>(order_), static_cast<QWidget*>(situation_), static_cast<QWidget*>(expired_),
             static_cast<QWidget*>(paying_) })
        right->addWidget(w);
    auto* checks = new QHBoxLayout;
    synthetic_ = new QCheckBox(s("Sintético"), this);
    synthetic_->setObjectName(s("CBSINTETICO"));
    gympass_ = new QCheckBox(s("Gympass"), this);
    gympass_->setObjectName(s("CBGYMPASS"));
    checks->addWidget(synthetic_);
    checks->addWidget(gympass_);
    right->addLayout(checks);
    right->addStretch(1);
    buttons_ = reportwindow::reportButtons(this, s("Imprime"), s("Sair"));
    right->addLayout(buttons_.row());
    layout->addLayout(right);
    // The button is looked up when the hook is called, not here, as the lambda holds only the
    // window.
    hours_->next = [this]() -> QWidget* { return buttons_.video; };

    // Comes after the range fields, the grid and the buttons because it receives all of them
    // directly. Names are looked up through nameOf, so the pick follows whichever table the grid's
    // list is set to.
    pick_ = std::make_unique<members::MemberRangePick>(
        main_, *range_, grid_, [this](const QString& m) { return nameOf(m); }, buttons_.video, buttons_.print);
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
    connect(tipo_, &ui::RadioGroup::chosen, this, [this] { RGTIPOClick(); });
    connect(synthetic_, &QCheckBox::clicked, this, [this] { syntheticClick(); });
    connect(gympass_, &QCheckBox::clicked, this, [this] { syntheticClick(); });
    connect(grid_, &members::MemberListGrid::chosen, this, [this](const QString& m) {
        QApplication::beep();
        pick_->pick(m, grid_->currentName());
    });
}

// Defined where the types held by range_ and pick_ are complete, as unique_ptr requires in order
// to delete them.
TFRMRECONTROLEACESSO::~TFRMRECONTROLEACESSO() = default;

bool TFRMRECONTROLEACESSO::ABRE_TABELAS()
{
    // A list that cannot be read is told; the window opens all the same.
    ui::openTables({ { s("Alunos"), [this] { grid_->toFirst(); } } });
    period_->setDefaults();
    hours_->setDefaults();
    return true;
}

// Relies on the captions of tipo_ standing in the order of AccessKind: index 0 is Member and index
// 3 is Branch.
AccessKind TFRMRECONTROLEACESSO::kind() const
{
    return static_cast<AccessKind>(tipo_->index());
}

// Adapts the form to the kind of access chosen. Members get every filter, members of other units
// keep the situation, and employees and visitors have neither situation nor member filters.
void TFRMRECONTROLEACESSO::RGTIPOClick()
{
    const AccessKind k = kind();
    const bool members = k == AccessKind::Member;
    for (QWidget* w : { static_cast<QWidget*>(paying_), static_cast<QWidget*>(expired_) })
        w->setEnabled(members);
    situation_->setEnabled(members || k == AccessKind::Branch);
    synthetic_->setEnabled(members);
    gympass_->setEnabled(members);
    // Unchecking by program does not send clicked, so syntheticClick is called by hand. Without
    // it, a situation forced by the synthetic report would remain selected for the new kind.
    if (!members) {
        synthetic_->setChecked(false);
        gympass_->setChecked(false);
        syntheticClick();
    }
    // Visitors have no table to pick from here, so the grid and the range stay as the previous
    // kind left them.
    if (k == AccessKind::Visitor)
        return;
    const bool employees = k == AccessKind::Employee;
    // Members and branch members share the ALUNOS table; only employees change it. The range
    // starts over because codes picked from one table mean nothing in the other.
    grid_->list().setTable(employees ? s("Funcionarios") : s("ALUNOS"));
    grid_->setNameCaption(employees ? s("Nome do Funcionário") : s("Nome do Aluno"));
    pick_->startOver();
}

// Answers both check boxes and the change of kind, though only the synthetic box decides. When
// checked, the situation is held at index 0, which choices() turns into "L". Otherwise it goes
// back to index 3, every situation, so a click on Gympass also resets a situation chosen before.
void TFRMRECONTROLEACESSO::syntheticClick()
{
    if (synthetic_->isChecked()) {
        situation_->setIndex(0);
        situation_->setEnabled(false);
    } else {
        situation_->setIndex(3);
        situation_->setEnabled(kind() == AccessKind::Member || kind() == AccessKind::Branch);
    }
}

// Looks the code up in the grid's current table, members or employees as RGTIPOClick set it. No
// value means there is no such row, which differs from a row whose name is empty.
std::optional<QString> TFRMRECONTROLEACESSO::nameOf(const QString& code)
{
    const auto row = grid_->list().read(code);
    if (!row)
        return std::nullopt;
    return row->value(s("NOME")).toString();
}

// Tells whether the code range can be used for a run, and prepares the fields for correction when
// it cannot. Visitors and branch members pass unchecked, as the table in the grid is not the place
// to look up their codes.
bool TFRMRECONTROLEACESSO::checkRange()
{
    const AccessKind k = kind();
    if (k == AccessKind::Visitor || k == AccessKind::Branch)
        return true;
    if (!pick_->fillEnds())
        return false;
    try {
        // Both ends must exist in the table. The first one that does not is emptied, enabled
        // again, since a picked end may be disabled, and given the focus.
        for (QLineEdit* end : { range_->first, range_->last })
            if (!nameOf(end->text())) {
                MENSAGEM(kInfo, MENSAGENS(15));
                end->clear();
                end->setEnabled(true);
                end->setFocus();
                return false;
            }
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return false;
    }
    // The ends are compared as numbers, so padding has no influence: 0000000100 to 0000000020 is
    // refused because 20 is less than 100. Equal ends pass and give a range of one code.
    if (range_->last->text().toLongLong() < range_->first->text().toLongLong()) {
        MENSAGEM(kInfo, MENSAGENS(17));
        range_->last->clear();
        return false;
    }
    return true;
}

// Copies the state of the form into plain values, so the query and the layout work from the same
// choices. It does no checking; VIDEO_IMPRESSORA calls it after the period, the hours and the
// range have passed.
AccessChoices TFRMRECONTROLEACESSO::choices() const
{
    AccessChoices c;
    c.kind = kind();
    c.firstCode = range_->first->text().trimmed();
    c.lastCode = range_->last->text().trimmed();
    c.from = period_->first();
    c.to = period_->last();
    c.hourFrom = hours_->first();
    c.hourTo = hours_->last();
    c.order = static_cast<AccessOrder>(order_->index());
    // Indexed by situation_: 0 gives "L", 1 "S", 2 "H", and 3 an empty text, meaning no filter.
    // Employees and visitors get the empty text whatever the group shows.
    static const QStringList letters { s("L"), s("S"), s("H"), QString() };
    c.status = c.kind == AccessKind::Member || c.kind == AccessKind::Branch ? letters.value(situation_->index()) : QString();
    c.expired = static_cast<ExpiredEvaluation>(expired_->index());
    c.synthetic = synthetic_->isChecked();
    c.gympass = gympass_->isChecked();
    c.today = Clock::today();
    return c;
}

// Runs the access report, with kind passed on from the button pressed. The checks stop at the
// first that fails, so the user deals with one problem at a time.
void TFRMRECONTROLEACESSO::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!period_->check() || !hours_->check() || !checkRange())
        return;
    const AccessChoices c = choices();
    // The window may be destroyed while the report runs. The guarded pointer turns null in that
    // case, and the members below must then not be touched.
    const QPointer<TFRMRECONTROLEACESSO> self(this);
    reportwindow::runReport(this, kind, { buttons_.runButtons(), s("Acesso") }, [&]() -> std::optional<report::Document> {
        // The query is handed to the layout still open, so rows are read as they are laid out. It
        // uses the main connection until the document is complete.
        db::Query q = accessReportQuery(main_, c);
        const auto layout = TFRMREIMPCONTROLEACESSO(accessLayoutNumber(c), c, period_->firstText(), period_->lastText(),
            hours_->first().toString(s("hh:mm")), hours_->last().toString(s("hh:mm")));
        return reportwindow::layoutRows(*layout, q, true);
    });
    if (!self)
        return;
    pick_->startOver();
    range_->first->setFocus();
}

// Passes the keys of the two code edits to codeEditKey, with the matching step of the pick as the
// action. When that step leaves both edits disabled the range is settled, and the focus moves on
// to the period.
bool TFRMRECONTROLEACESSO::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == range_->first || watched == range_->last) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        return ui::codeEditKey(*key, [&] {
            watched == range_->first ? pick_->firstEnter() : pick_->lastEnter();
            if (!range_->last->isEnabled() && !range_->first->isEnabled())
                period_->firstEdit()->setFocus();
        });
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- class statistics

TFRMREGESTORESTATISTICAFREQUENCIATURMAS::TFRMREGESTORESTATISTICAFREQUENCIATURMAS(db::Connection& main, QWidget* parent)
    : QWidget(parent, reportwindow::kChildFlags)
    , main_(main)
{
    setObjectName(s("TFRMREGESTORESTATISTICAFREQUENCIATURMAS"));
    setWindowTitle(s("Estatísitica de Frequência de Turmas"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(s("Turma"), this));
    classBox_ = new QComboBox(this);
    classBox_->setObjectName(s("CBTURMA"));
    ui::pickOnly(classBox_);
    classBox_->installEventFilter(this);
    layout->addWidget(classBox_);
    ui::PeriodRules rules;
    rules.orderText = MENSAGENS(17);
    rules.clearRefused = true;
    layout->addWidget(ui::periodGroup(this, period_, rules));
    buttons_ = reportwindow::reportButtons(this, s("Imprime"), s("Sair"));
    layout->addLayout(buttons_.row());
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
    period_->next = [this]() -> QWidget* { return buttons_.video; };
}

// TODAS is added before the classes so that it holds index 0, which VIDEO_IMPRESSORA reads as
// every class. Items are appended, so calling this twice on one window would repeat them.
bool TFRMREGESTORESTATISTICAFREQUENCIATURMAS::ABRE_TABELAS()
{
    classBox_->addItem(s("TODAS"));
    if (!ui::openTables({ { s("Turma"), [this] {
                               for (const ClassGroup& g : classGroups(main_))
                                   classBox_->addItem(groupEntry(g));
                           } } }))
        return false;
    classBox_->setCurrentIndex(0);
    period_->setDefaults();
    return true;
}

void TFRMREGESTORESTATISTICAFREQUENCIATURMAS::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!period_->check())
        return;
    const QDate first = period_->first(), last = period_->last();
    // The period must lie within one calendar month: 1 to 31 March passes, while 28 March to 2
    // April is refused despite being shorter. The year is compared as well, or March of two
    // different years would pass.
    if (first.year() != last.year() || first.month() != last.month()) {
        MENSAGEM(kInfo, MENSAGENS(17), s("Período somente no mesmo mês"));
        period_->lastEdit()->clear();
        period_->lastEdit()->setFocus();
        return;
    }
    // Index 0, or no selection at all, gives an empty code, meaning every class. Otherwise the
    // code is the text before the first hyphen, so "12 - X" gives "12"; the entries made by
    // groupEntry must keep the code first and free of hyphens.
    const QString code = classBox_->currentIndex() <= 0 ? QString() : classBox_->currentText().section(u'-', 0, 0).trimmed();
    const QPointer<TFRMREGESTORESTATISTICAFREQUENCIATURMAS> self(this);
    reportwindow::runReport(
        this, kind, { buttons_.runButtons(), s("TempFrequenciaTurma") }, [&]() -> std::optional<report::Document> {
            // Unlike the access report, the statistics are complete in memory before the layout
            // starts. The column names and the row values are matched by position, so both must
            // keep the same order.
            report::ListRows rows(statisticsColumns(), RELATORIO_TURMAS(main_, code, first, last));
            return TFRMREIMPMESTATISTICA_FREQUENCIA_TRUMAS(period_->firstText(), period_->lastText())->layout(rows);
        });
    // Checked for the same reason as in the access report: the window can be gone once the run
    // returns.
    if (self)
        buttons_.video->setFocus();
}

// Enter in the class box moves on to the first date and is used up here, so the box never acts on
// it.
bool TFRMREGESTORESTATISTICAFREQUENCIATURMAS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == classBox_ && event->type() == QEvent::KeyPress && ui::isEnter(*static_cast<QKeyEvent*>(event))) {
        period_->firstEdit()->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qv::classes
