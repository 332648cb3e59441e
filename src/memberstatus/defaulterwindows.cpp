/*
 * Builds the two windows where a desk picks a month, due days, an order and a fee, plan, locker or
 * activity, and turns them into a DefaulterChoice for the defaulter report. The base class does
 * nearly all the work, and its activities flag sets the grid's table, the labels and which check
 * boxes exist. The first show checks that the settings can be read, fills the grid and sets the
 * default month. A run button then leads through checkRun, choice and run, and nothing is reported
 * unless the checks pass. The grid row reaches the choice only through the code edit, and the due
 * day through either firstDay_ or the two range edits, depending on the due day group.
 */
#include "memberstatus/defaulterwindows.h"

#include "core/clock.h"
#include "core/messages.h"
#include "members/paidmonths.h"
#include "memberstatus/defaulterreport.h"
#include "platform/db/connection.h"
#include "platform/progress/progress.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::memberstatus {

namespace {

// Index i holds day i + 1, so the 15th sits at index 14. The chosen handler of days_ and
// dueDaysChosen both convert by this offset.
QStringList dayItems()
{
    QStringList out;
    for (int d = 1; d <= 31; ++d)
        out << QString::number(d);
    return out;
}

} // namespace

// The activity window gets neither check box, and without lockers the fee window has no armario_.
// Those pointers then stay null, which is why the shared methods test them before use.
DefaulterWindow::DefaulterWindow(db::Connection& c, bool activities, QWidget* parent, bool lockers)
    : QWidget(parent, Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
    , activities_(activities)
{
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left_ = left;

    auto* pick = new QHBoxLayout;
    label1_ = new QLabel(activities ? QStringLiteral("Atividades") : QStringLiteral("Mensalidade"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    code_ = new QLineEdit(activities ? QStringLiteral("99") : QStringLiteral("999"), this);
    code_->setObjectName(activities ? QStringLiteral("EDTATIVIDADE") : QStringLiteral("EDTMODALIDADE"));
    // The edit takes no typing, so its text is either the code for all or a code copied from the
    // grid by pick().
    code_->setEnabled(false);
    code_->setMaximumWidth(60);
    label5_ = new QLabel(activities ? QStringLiteral("( 99 ) = Todas") : QStringLiteral("( 999 ) = Todas"), this);
    label5_->setObjectName(QStringLiteral("Label5"));
    pick->addWidget(label1_);
    pick->addWidget(code_);
    pick->addWidget(label5_, 1);
    if (!activities) {
        planos_ = new QCheckBox(QStringLiteral("Planos"), this);
        planos_->setObjectName(QStringLiteral("CBPLANOS"));
        pick->addWidget(planos_);
        connect(planos_, &QCheckBox::toggled, this, &DefaulterWindow::setPlans);
        if (lockers) {
            armario_ = new QCheckBox(QStringLiteral("Armário"), this);
            armario_->setObjectName(QStringLiteral("CBARMARIO"));
            pick->addWidget(armario_);
        }
    }
    left->addLayout(pick);

    grid_ = ui::readOnlyGrid(this, activities ? QStringLiteral("DBGATIVIDADES") : QStringLiteral("DBGMODALIDADES"),
        { { QStringLiteral("Código"), QStringLiteral("CODIGO") },
            { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), QString(), {}, 260 } },
        model_);
    grid_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    // The explicit this-> is needed because the local layout named pick hides the method of the
    // same name.
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { this->pick(index.row()); });
    grid_->installEventFilter(this);
    left->addWidget(grid_, 1);

    auto* row = new QHBoxLayout;
    auto* monthBox = new QGroupBox(QStringLiteral(" Mês / Ano  "), this);
    monthBox->setObjectName(QStringLiteral("GroupBox1"));
    auto* monthRow = new QHBoxLayout(monthBox);
    month_ = ui::monthEdit(monthBox);
    year_ = ui::yearEdit(monthBox);
    monthRow->addWidget(new QLabel(QStringLiteral("Mês"), monthBox));
    monthRow->addWidget(month_);
    monthRow->addWidget(new QLabel(QStringLiteral("Ano"), monthBox));
    monthRow->addWidget(year_);
    monthYear_ = new ui::MonthYearEdits(month_, year_, QStringLiteral("Nº de Meses"), this);
    row->addWidget(monthBox);
    ordenado_ = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral(" Ordenado por "),
        { QStringLiteral("Matrícula"), QStringLiteral("Nome") }, 0);
    row->addWidget(ordenado_);
    left->addLayout(row);

    auto* dueRow = new QHBoxLayout;
    vencimento_ = new ui::RadioGroup(this, QStringLiteral("RGVENCIMENTO"), QStringLiteral(" Dia de Vencimento "),
        { QStringLiteral("Parcial"), QStringLiteral("Todos"), QStringLiteral("Período") }, 1, 3);
    dueRow->addWidget(vencimento_);
    days_ = new ui::RadioGroup(this, QStringLiteral("RGDIAVENCIMENTO"), QStringLiteral(" Dia de Vencimento "), dayItems(), 0, 4);
    days_->hide();
    dueRow->addWidget(days_);
    dayRange_ = new QWidget(this);
    auto* rangeRow = new QHBoxLayout(dayRange_);
    first_ = new QLineEdit(dayRange_);
    first_->setObjectName(QStringLiteral("EDTINICIAL"));
    last_ = new QLineEdit(dayRange_);
    last_->setObjectName(QStringLiteral("EDTFINAL"));
    auto* a = new QLineEdit(QStringLiteral("a"), dayRange_);
    ui::shownOnly(a);
    a->setMaximumWidth(20);
    for (QLineEdit* e : { first_, last_ }) {
        e->setMaxLength(2);
        e->setMaximumWidth(40);
        e->installEventFilter(this);
        // Typing 45 is told and cleared at once. The clear raises textChanged again, and the test
        // for empty text ends it there. Text that is no number converts to 0 and passes here;
        // validDay refuses it later.
        connect(e, &QLineEdit::textChanged, this, [this, e](const QString& text) {
            if (!text.isEmpty() && text.toInt() > 31)
                refuseDay(e, QStringLiteral("Entre 1 a 31"), true);
        });
    }
    rangeRow->addWidget(first_);
    rangeRow->addWidget(a);
    rangeRow->addWidget(last_);
    dayRange_->hide();
    dueRow->addWidget(dayRange_);
    auto* back = ui::glyphButton(this, QStringLiteral("BBTRETORNA"), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
    retorna_ = back;
    back->hide();
    dueRow->addWidget(back);
    dueRow->addStretch();
    left->addLayout(dueRow);
    main->addLayout(left, 1);

    buttons_ = reportwindow::reportButtons(this, QStringLiteral("Imprime"), QStringLiteral("Sair"));
    buttons_.close->setObjectName(QStringLiteral("BBNSAIR"));
    main->addLayout(buttons_.column());
    monthYear_->next = [this] { return buttons_.video; };

    connect(vencimento_, &ui::RadioGroup::chosen, this, &DefaulterWindow::dueDaysChosen);
    // Keeps the day picked in the list, since choice() reads firstDay_ and not the list's index.
    connect(days_, &ui::RadioGroup::chosen, this, [this](int index) { firstDay_ = index + 1; });
    connect(back, &QToolButton::clicked, this, &DefaulterWindow::returnFromDays);
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
}

void DefaulterWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The steps run in order and stop at the first failure: when the settings cannot be read the
    // grid is not tried, so only one message appears. The close goes through progress::later
    // because the window is still inside its own show event here.
    firstShow_([this] {
        // The settings row must be readable before anything is reported.
        bool ok = true;
        try {
            settingsdata::ParameterRow(db_, settingsdata::ParameterTable::Sacvar).open();
        } catch (const db::DbError&) {
            MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("Controle"));
            ok = false;
        }
        if (ok)
            ok = activities_ ? fillGrid(QStringLiteral("ATIVIDADES"), QStringLiteral("Atividades"))
                             : fillGrid(QStringLiteral("MENSALIDADES"), QStringLiteral("Mensalidades"));
        if (!ok) {
            progress::later(this, [this] { close(); });
            return;
        }
        monthYear_->setDefaults();
        // choice() passes firstDay_ on only for Parcial, and choosing Parcial first replaces this
        // 99 with today's day.
        firstDay_ = 99;
        month_->setFocus();
    });
}

// The table name is put into the statement as text, since SQL cannot bind a table name, so callers
// must pass fixed names only. Old rows go first, so a failed read does not leave the previous
// table's codes to be picked. An empty table still counts as success.
bool DefaulterWindow::fillGrid(const QString& table, const QString& screenName)
{
    model_->removeRows(0, model_->rowCount());
    try {
        db::Query q(db_, QStringLiteral("SELECT CODIGO, DESCRICAO FROM %1 ORDER BY CODIGO").arg(table));
        q.exec();
        while (q.next()) {
            QList<QStandardItem*> items { new QStandardItem(q.text(QStringLiteral("CODIGO"))),
                new QStandardItem(q.text(QStringLiteral("DESCRICAO"))) };
            model_->appendRow(items);
        }
    } catch (const db::DbError&) {
        MENSAGEM(kInfo, MENSAGENS(64), screenName);
        return false;
    }
    // Makes the first row current so that Enter has a row to pick. The code edit is not touched,
    // so the choice stays on all codes until a row is really picked.
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
    return true;
}

void DefaulterWindow::pick(int row)
{
    // An empty grid has no current index, and its row is then -1; that ends here without changing
    // the code.
    if (row < 0 || row >= model_->rowCount())
        return;
    code_->setText(model_->item(row, 0)->text());
    label5_->setText(model_->item(row, 1)->text());
}

// Resets the code alone. The text beside it is left to the caller, as setPlans does.
void DefaulterWindow::setAll()
{
    code_->setText(activities_ ? QStringLiteral("99") : QStringLiteral("999"));
}

void DefaulterWindow::dueDaysChosen(int index)
{
    const bool parcial = index == 0;
    first_->clear();
    last_->clear();
    dayRange_->setVisible(index == 2);
    if (parcial) {
        const int today = Clock::today().day();
        {
            // Blocked so that moving the list to today does not also run its chosen handler;
            // firstDay_ is set directly below. On the 15th the index becomes 14 and firstDay_ 15.
            const QSignalBlocker quiet(days_);
            days_->setIndex(today - 1);
        }
        firstDay_ = today;
        vencimento_->hide();
        days_->show();
        retorna_->show();
        // The fee window waits for the day to be confirmed with Retorna.
        if (!activities_)
            for (QWidget* b : buttons_.runButtons())
                b->setEnabled(false);
        return;
    }
    for (QWidget* b : buttons_.runButtons())
        b->setEnabled(true);
    if (index == 1) {
        firstDay_ = 99;
        return;
    }
    first_->setText(QStringLiteral("01"));
    // The range ends yesterday: on the 15th it is 01 to 14. On the 1st it takes the last day of
    // the month before, so 1 May gives 01 to 30.
    last_->setText(Clock::today().addDays(-1).toString(QStringLiteral("dd")));
    // After the arrow key that chose "Período" has moved the focus among the choices.
    progress::later(last_, [w = last_] { w->setFocus(); });
}

// Confirms the day picked in the list: firstDay_ keeps it, the due day group comes back on Parcial
// and the run buttons work again.
void DefaulterWindow::returnFromDays()
{
    days_->hide();
    retorna_->hide();
    {
        // Without the block, a chosen signal from setIndex would run dueDaysChosen again, which
        // would put firstDay_ back to today and hide the group once more.
        const QSignalBlocker quiet(vencimento_);
        vencimento_->setIndex(0);
    }
    vencimento_->show();
    for (QWidget* b : buttons_.runButtons())
        b->setEnabled(true);
}

// The result is false in every case, so a check can tell the user, move the focus and fail in one
// return statement.
bool DefaulterWindow::refuseDay(QLineEdit* edit, const QString& detail, bool clear)
{
    MENSAGEM(kInfo, MENSAGENS(12), detail);
    if (clear)
        edit->clear();
    edit->setFocus();
    return false;
}

// The day is judged within the month and year now in the edits: 30 fails for February, and 29
// passes there only in a leap year. Empty text or letters fail the conversion.
bool DefaulterWindow::validDay(const QString& text) const
{
    bool ok = false;
    const int day = text.trimmed().toInt(&ok);
    return ok && QDate(monthYear_->year(), monthYear_->month(), day).isValid();
}

// Enter moves from the first day to the last and then to the preview button, but only past a day
// that exists in the month. An empty edit is cleared of blanks; a wrong day is left in place to be
// corrected.
bool DefaulterWindow::dayEnter(QLineEdit* edit)
{
    if (edit->text().trimmed().isEmpty())
        return refuseDay(edit, QStringLiteral("Dia"), true);
    if (!validDay(edit->text()))
        return refuseDay(edit, edit == first_ ? QStringLiteral("Dia inicial") : QStringLiteral("Dia Final"), false);
    edit->setText(members::monthText(edit->text().trimmed().toInt()));
    if (edit == first_) {
        last_->setFocus();
        return true;
    }
    // Only the last day's edit gets this far. The comparison is by number and allows equal days,
    // so 10 to 10 is a range of one day, while 10 to 5 sends the focus back to the first day.
    if (last_->text().toInt() < first_->text().toInt())
        return refuseDay(first_, QStringLiteral("Dia final menor que inicial"), false);
    buttons_.video->setFocus();
    return true;
}

DefaulterChoice DefaulterWindow::choice() const
{
    DefaulterChoice c;
    // Lockers are tested before plans, and both before the fee or activity default. The null tests
    // cover the windows built without these boxes.
    if (armario_ && armario_->isChecked())
        c.kind = DefaulterKind::Locker;
    else if (planos_ && planos_->isChecked())
        c.kind = DefaulterKind::Plan;
    else
        c.kind = activities_ ? DefaulterKind::Activity : DefaulterKind::Fee;
    c.month = monthYear_->month();
    c.year = monthYear_->year();
    c.code = code_->text();
    c.byName = ordenado_->index() == 1;
    switch (vencimento_->index()) {
    case 0:
        c.days = DueDays::Parcial;
        c.firstDay = firstDay_;
        break;
    case 2:
        c.days = DueDays::Periodo;
        // Text that is no number would become 0 here; checkRun refuses it before a run.
        c.firstDay = first_->text().toInt();
        c.lastDay = last_->text().toInt();
        break;
    default:
        c.days = DueDays::Todos;
        break;
    }
    return c;
}

// The range edits are checked only for Período, as they are not used otherwise. Enter may never
// have been pressed in them, or the month may have changed since, so the days are tested again: 01
// to 30 passes for April but is refused at the last day for February.
bool DefaulterWindow::checkRun()
{
    if (!monthYear_->check())
        return false;
    if (vencimento_->index() == 2) {
        if (first_->text().trimmed().isEmpty() || last_->text().trimmed().isEmpty())
            return refuseDay(first_, QStringLiteral("Dia inicial ou final"), false);
        if (last_->text().toInt() < first_->text().toInt())
            return refuseDay(first_, dayOrderDetail_, false);
        if (!validDay(first_->text()))
            return refuseDay(first_, QStringLiteral("Dia inicial"), false);
        if (!validDay(last_->text()))
            return refuseDay(last_, QStringLiteral("Dia final"), false);
    }
    return true;
}

// The choice is read only after the checks have passed, so run() can take its values as they are.
void DefaulterWindow::VIDEO_IMPRESSORA(const QString& kind)
{
    if (checkRun())
        run(kind, choice());
}

void DefaulterWindow::run(const QString& kind, const DefaulterChoice& c)
{
    // The callback holds kind and c by reference, so it is valid only while this call lasts. It
    // reads MODALIDADE_DINAMICA at each run, so a changed setting counts from the next report
    // without reopening the window.
    reportwindow::runReport(this, kind, { buttons_.runButtons(), windowTitle() }, [&] {
        const bool dynamic
            = settingsdata::setting(db_, settingsdata::ParameterTable::Sacvar, QStringLiteral("MODALIDADE_DINAMICA")).isOn();
        return std::optional(defaulterDocument(db_, c, dynamic));
    });
}

bool DefaulterWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == first_ || watched == last_) {
            // The cast holds because watched is one of the two line edits here. The result of
            // dayEnter is dropped, since a refusal has already been told and the focus moved.
            if (ui::codeEditKey(*key, [&] { dayEnter(static_cast<QLineEdit*>(watched)); }))
                return true;
        } else if (watched == grid_) {
            // The grid only picks.
            if (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete)
                return true;
            // Enter does the same as a double click and is swallowed, so the grid does not act on
            // it as well.
            if (ui::isEnter(*key)) {
                pick(grid_->currentIndex().row());
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- by fee, plan or locker

TFRMREINADIMPLENTES::TFRMREINADIMPLENTES(db::Connection& c, QWidget* parent)
    : DefaulterWindow(c, false, parent)
{
    setObjectName(QStringLiteral("TFRMREINADIMPLENTES"));
    setWindowTitle(QStringLiteral("Inadimplentes por Mensalidade(s) / Plano(s) / Armário(s)"));
    // The connection is made here because setLockers belongs to this class. armario_ exists, as
    // the base constructor's lockers argument defaults to true.
    connect(armario_, &QCheckBox::toggled, this, &TFRMREINADIMPLENTES::setLockers);
}

// Works both from code and from the check box. When called with a state the box does not show, it
// only sets the box; the toggled signal then calls back with matching states and the rest runs
// once. In the activity window there is no box and nothing happens.
void DefaulterWindow::setPlans(bool on)
{
    if (!planos_)
        return;
    if (planos_->isChecked() != on) {
        planos_->setChecked(on);
        return;
    }
    // Plans and lockers exclude each other: each box disables the other while it is on, so the two
    // cannot both be ticked by hand.
    if (armario_)
        armario_->setEnabled(!on);
    label1_->setText(on ? QStringLiteral("Plano") : QStringLiteral("Mensalidade"));
    label5_->setText(on ? QStringLiteral("Todos") : QStringLiteral("Todas"));
    // A fee code does not choose a plan: the list switches back to all of them.
    setAll();
    // By now the labels and code already stand for the new table, so a failed read closes the
    // window rather than leave it with a grid that does not match them.
    if (!fillGrid(on ? QStringLiteral("PLANOS") : QStringLiteral("MENSALIDADES"),
            on ? QStringLiteral("Planos") : QStringLiteral("Mensalidades")))
        progress::later(this, [this] { close(); });
}

// Uses the same two-step call as setPlans. The grid is switched off because a locker list takes no
// code; the code edit keeps its text, which the defaulter rule does not use for lockers.
void TFRMREINADIMPLENTES::setLockers(bool on)
{
    if (armario_->isChecked() != on) {
        armario_->setChecked(on);
        return;
    }
    grid_->setEnabled(!on);
    planos_->setEnabled(!on);
}

// ---------------------------------------------------------------- by activity

TFRMREINADIMPLENTESATIVIDADES::TFRMREINADIMPLENTESATIVIDADES(db::Connection& c, QWidget* parent)
    : DefaulterWindow(c, true, parent)
{
    // The true passed to the base is what makes this the activity window: it lists ATIVIDADES,
    // uses 99 for all and has no check boxes.
    setObjectName(QStringLiteral("TFRMREINADIMPLENTESATIVIDADES"));
    setWindowTitle(QStringLiteral("Relatório de Inadimplentes por Atividade(s)"));
}

// Ties each window's name to a function that builds it. A new window is made at each call, on the
// context's connection and without a parent, so the database connection must outlive the window.
void registerDefaulterWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMREINADIMPLENTES"), [](ui::WindowContext& c) { return new TFRMREINADIMPLENTES(c.db); });
    windows.add(QStringLiteral("TFRMREINADIMPLENTESATIVIDADES"),
        [](ui::WindowContext& c) { return new TFRMREINADIMPLENTESATIVIDADES(c.db); });
}

} // namespace qv::memberstatus
