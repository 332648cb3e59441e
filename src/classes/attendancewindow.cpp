/*
 * Three dialogs work on class groups here: one marks members present on the cash day, one prints a
 * month of those marks, and one lists the groups meeting on a chosen day. In the marking window,
 * ABRE_TABELAS has to run before a member is marked, because it loads the groups and the cash date
 * and creates the object that writes the marks. Mouse and keyboard then lead to the same marking
 * method. The report dialog is opened from there and reuses the groups and cash date already read.
 */
#include "classes/attendancewindow.h"
#include "classes/utf8.h"
#include "platform/progress/progress.h"

#include "cashregister/cashdesk.h"
#include "classes/bookingsreport.h"
#include "classes/deskmembers.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "members/memberlistgrid.h"
#include "members/membersearchpanel.h"
#include "platform/report/listing.h"
#include "platform/ui/entry.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::classes {
// Builds and wires the widgets; groups_, cashDate_ and attendance_ stay unfilled until
// ABRE_TABELAS has run.
TFRMFREQUENCIATURMAS::TFRMFREQUENCIATURMAS(db::Connection& main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , main_(main)
{
    setObjectName(s("TFRMFREQUENCIATURMAS"));
    setWindowTitle(s("Frequência de Turmas"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(receptionist_.build(this));
    groupBox_ = new QComboBox(this);
    groupBox_->setObjectName(s("CBTURMAS"));
    groupBox_->installEventFilter(this);
    layout->addWidget(groupBox_);
    // The callback hands over a member number and ends in the same method as Enter and Space, so
    // the ways of marking cannot drift apart.
    const DeskMembers members = deskMembers(
        main_, this, [this](const QString& m) { DBGALUNOSDblClick(m); }, false);
    panel_ = members.panel;
    grid_ = members.grid;
    grid_->setToolTip(s("Clique duplo, Enter ou Espaço para marcar a Frequência"));
    // Enter and Space on the grid mark the member too, so that the keyboard alone will do.
    grid_->installEventFilter(this);
    layout->addWidget(members.group, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    report_ = ui::glyphButton(this, s("BBNCONSULTA"), s("Relatório"), QStyle::SP_FileDialogContentsView);
    leave_ = ui::glyphButton(this, s("BBNRETORNA"), s("Sair"), QStyle::SP_DialogCloseButton);
    buttons->addWidget(report_);
    buttons->addWidget(leave_);
    layout->addLayout(buttons);
    // The list takes widget pointers, so this call has to stay below the creation of all four
    // controls. The leave button is not among them.
    receptionist_.lock({ groupBox_, members.group, grid_, report_ });
    connect(report_, &QToolButton::clicked, this, &TFRMFREQUENCIATURMAS::BBNCONSULTAClick);
    connect(leave_, &QToolButton::clicked, this, &QDialog::accept);
}

TFRMFREQUENCIATURMAS::~TFRMFREQUENCIATURMAS() = default;

// The steps are listed in order of need: the cash date comes before the two steps that use it, and
// receptionist_.open comes before receptionist_.on is read for GroupAttendance. Moving a step up
// would hand an unset date or switch to the next one.
bool TFRMFREQUENCIATURMAS::ABRE_TABELAS()
{
    if (!ui::openTables({ { s("AlunosAtivos"), [&] { grid_->toFirst(); } },
            { s("Turma"),
                [&] {
                    groups_ = classGroups(main_);
                    for (const ClassGroup& g : groups_)
                        groupBox_->addItem(groupEntry(g));
                    groupBox_->setCurrentIndex(groups_.isEmpty() ? -1 : 0);
                } },
            { s("Caixa"), [&] { cashDate_ = cashregister::memberCashDate(main_); } },
            { s("FrequenciaTruma"), [&] { presentIn(main_, QString(), cashDate_); } },
            { s("Controle2"), [&] {
                 receptionist_.open(main_);
                 attendance_ = std::make_unique<GroupAttendance>(main_, receptionist_.on, cashDate_);
             } } }))
        return false;
    // Where receptionists are in use, the work starts with their code, so that field gets the
    // focus first.
    if (receptionist_.on)
        receptionist_.edit->setFocus();
    else
        report_->setFocus();
    return true;
}

// Finds the group by the text before the first dash, so "12 - Manhã" looks for code "12"; this
// relies on groupEntry writing the code first and on codes without a dash. Gives null when nothing
// is selected or no code matches. The pointer leads into groups_ and lasts only while that list is
// unchanged.
const ClassGroup* TFRMFREQUENCIATURMAS::chosenGroup() const
{
    const QString code = groupBox_->currentText().section(u'-', 0, 0).trimmed();
    for (const ClassGroup& g : groups_)
        if (g.code == code)
            return &g;
    return nullptr;
}

// The focus moves on to the groups only when the entry is accepted; otherwise it is left where it
// is.
void TFRMFREQUENCIATURMAS::EDTRECEPCIONISTAEnter()
{
    if (receptionist_.enter(main_))
        groupBox_->setFocus();
}

// This is a notice and does not undo the choice. With 20 places, 19 present says nothing and 20
// tells the user. A failed count is just logged, since nothing was being written.
void TFRMFREQUENCIATURMAS::CBTURMASExit()
{
    const ClassGroup* g = chosenGroup();
    if (!g)
        return;
    try {
        if (presentIn(main_, g->code, cashDate_) >= g->places)
            MENSAGEM(kInfo, s("Turma sem vaga !"));
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
}

// Common end of double click, Enter and Space. An empty number, a receptionist not found, no
// chosen group or a stopped mark leaves the search text as it was, so the user can correct and try
// again.
void TFRMFREQUENCIATURMAS::DBGALUNOSDblClick(const QString& matricula)
{
    const ui::HeldKeys held(this);
    if (matricula.isEmpty())
        return;
    try {
        // The receptionist is looked up again at each mark, because the code in receptionist_ is
        // passed on to mark() below.
        if (receptionist_.on && !receptionist_.find(main_))
            return;
        const ClassGroup* g = chosenGroup();
        if (!g)
            return;
        // After any answer (the existing mark kept or removed too) the next
        // member is typed into the search, never into the grid on this one.
        if (attendance_->mark(matricula, *g, receptionist_.code) == Attendance::Stopped)
            return;
    } catch (const db::DbError& e) {
        // An error up to and including the mark leaves the outcome in doubt, so the user is told
        // and the window closes.
        exceptionlog::append(e.message());
        failWrite();
        return;
    }
    // Kept in a try block of its own: the mark is already dealt with here, so a failure to
    // reposition the grid is logged without reporting a failed write or closing the window.
    try {
        grid_->toFirst();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    panel_->edit()->clear();
    panel_->edit()->setFocus();
}

// The closing goes through progress::later instead of a direct reject(), because the caller is
// still inside a handler of this window's own widgets.
void TFRMFREQUENCIATURMAS::failWrite()
{
    MENSAGEM(kInfo, MENSAGENS(65), s("FrequenciaTurma"));
    progress::later(this, [this] { reject(); });
}

// Returning true swallows the event. Leaving the group list is only observed, so that event still
// goes on to the combo box.
bool TFRMFREQUENCIATURMAS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == groupBox_ && event->type() == QEvent::FocusOut)
        CBTURMASExit();
    // Space on the grid marks the member as Enter and the double click do.
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeat is excluded so that holding Space down does not mark the same member again
        // and again; Space with a modifier is not taken here either.
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && !key->isAutoRepeat()) {
            DBGALUNOSDblClick(grid_->currentNumber());
            return true;
        }
        // Has to come after the Space test, or a plain Space could be taken as search text before
        // it marks anyone.
        if (typedIntoSearch(panel_, *key))
            return true;
    }
    // Receives what the tests above did not consume, with both actions supplied as callbacks so
    // that it needs no knowledge of this class.
    if (deskKey(
            watched, event, receptionist_, grid_, [this] { EDTRECEPCIONISTAEnter(); },
            [this](const QString& m) { DBGALUNOSDblClick(m); }))
        return true;
    return QDialog::eventFilter(watched, event);
}

void TFRMFREQUENCIATURMAS::BBNCONSULTAClick()
{
    // The report gets the groups read at opening, so its list matches the one in this window.
    TFRMRELATORIOFREQUENCIATURMAS report(main_, groups_, cashDate_, receptionist_.on, this);
    report.exec();
}

// ---------------------------------------------------------------- the month report

std::unique_ptr<report::Report> TFRMIMPFREQUENCIATURMAS(bool perReceptionist, const QString& month)
{
    // Sets up the layout without any rows; VIDEO_IMPRESSORA feeds those in afterwards. The column
    // names used here must therefore exist in the result of attendanceOfMonth.
    auto r = std::make_unique<report::Report>(s("Relatório Frequência de Turma(s)"));
    r->margins(10);
    report::listingPage(*r, s("Competência : ") + month);
    report::Group& g = r->group(s("TURMA"));
    report::Band& head = g.header(16);
    head.label(0, 1, 14, 5, s("Turma")).bold();
    // The four cells of this line span 0 to 14, 14 to 104, 105 to 125 and 125 to 190, so widening
    // one means moving those after it.
    head.expr(14, 1, 90, 5, [](const report::Context& c) {
        return c.row().value(s("TURMA")).toString() + s(" - ") + c.row().value(s("DESCRICAO_TURMA")).toString();
    });
    head.label(105, 1, 20, 5, s("Professor")).bold();
    head.field(125, 1, 65, 5, s("PROFESSOR"));
    attendanceLines(*r, g, head, perReceptionist, s("Total de Aluno(s) por Turma : "));
    return r;
}

// The group list is read only while the combo box is filled and is not kept, so the caller's list
// need not outlive this constructor.
TFRMRELATORIOFREQUENCIATURMAS::TFRMRELATORIOFREQUENCIATURMAS(
    db::Connection& main, const QList<ClassGroup>& groups, const QDate& cashDate, bool perReceptionist, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , main_(main)
    , perReceptionist_(perReceptionist)
{
    setObjectName(s("TFRMRELATORIOFREQUENCIATURMAS"));
    setWindowTitle(s("Relatório Frequência de Turmas"));
    auto* layout = new QVBoxLayout(this);
    month_ = new ui::CompetenceEdit(this, cashDate);
    layout->addLayout(month_->row());
    groupBox_ = new QComboBox(this);
    groupBox_->setObjectName(s("CBTURMAS"));
    // Written in the same "code - text" form as the groups, so VIDEO_IMPRESSORA cuts out 9999999
    // and passes it on like any other code.
    groupBox_->addItem(s("9999999 - TODAS"));
    for (const ClassGroup& g : groups)
        groupBox_->addItem(groupEntry(g));
    groupBox_->setCurrentIndex(groups.isEmpty() ? -1 : 0);
    layout->addWidget(groupBox_);
    buttons_ = reportwindow::reportButtons(this);
    layout->addLayout(buttons_.row());
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
    month_->next = [this] { return buttons_.video; };
}

void TFRMRELATORIOFREQUENCIATURMAS::VIDEO_IMPRESSORA(const QString& kind)
{
    // check() yields the date whose month and year select the rows; an invalid one ends the run
    // before any query.
    const QDate first = month_->check();
    if (!first.isValid())
        return;
    const QString group = groupBox_->currentText().section(u'-', 0, 0).trimmed();
    const QString monthText = month_->edit()->text().trimmed();
    // The callback holds local variables by reference, so it must be run before runReport returns
    // and must not be stored for later.
    reportwindow::runReport(
        this, kind, { buttons_.runButtons(), s("FrequenciaTurma") }, [&]() -> std::optional<report::Document> {
            db::Query q = attendanceOfMonth(main_, group, first.month(), first.year());
            const auto layout = TFRMIMPFREQUENCIATURMAS(perReceptionist_, monthText);
            return reportwindow::layoutRows(*layout, q, true);
        });
}

// ---------------------------------------------------------------- the class calendar

TFRMAGENDATURMAS::TFRMAGENDATURMAS(db::Connection& main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , main_(main)
{
    setObjectName(s("TFRMAGENDATURMAS"));
    setWindowTitle(s("Calendário de Turmas"));
    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(s("MCCALENDARIO"));
    left->addWidget(calendar_);
    const QString panelStyle = s("QLabel { color: white; background-color: rgb(0, 128, 255); padding: 3px; }");
    auto* caption = new QLabel(s("Data da selecionada:"), this);
    caption->setObjectName(s("PNLDATA1"));
    caption->setStyleSheet(panelStyle);
    left->addWidget(caption);
    date_ = new QLabel(this);
    date_->setObjectName(s("PNLDATA"));
    date_->setStyleSheet(panelStyle);
    left->addWidget(date_);
    left->addStretch(1);
    auto* back = ui::glyphButton(this, s("BBNCANCELA"), s("Retorna"), QStyle::SP_ArrowBack);
    left->addWidget(back);
    layout->addLayout(left);
    grid_ = new QTableWidget(this);
    grid_->setObjectName(s("SGAGENDA"));
    grid_->setColumnCount(2);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->setColumnWidth(0, 50); // "hh:mm" whole
    grid_->setColumnWidth(1, 350);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setMinimumWidth(400);
    layout->addWidget(grid_, 1);
    // The clicked signal comes from the user and not from setSelectedDate, so putting the date
    // back in dayClicked does not call it again.
    connect(calendar_, &QCalendarWidget::clicked, this, &TFRMAGENDATURMAS::dayClicked);
    connect(back, &QToolButton::clicked, this, &QDialog::accept);
}

bool TFRMAGENDATURMAS::ABRE_TABELAS()
{
    // "Today" is the business date: the newest register's opening day.
    if (!ui::openTables({ { s("Caixa"), [this] { today_ = cashregister::memberCashDate(main_); } } }))
        return false;
    // The day has to be selected before VERIFICA_DIA, which takes its date from the calendar and
    // not from today_.
    calendar_->setSelectedDate(today_);
    date_->setText(longDate(today_));
    return VERIFICA_DIA();
}

// With the 10th as business date, a click on the 9th is told and turned back to the 10th, while
// the 10th itself is accepted. Either way the grid is refilled for the day that ends up selected.
void TFRMAGENDATURMAS::dayClicked(const QDate& day)
{
    date_->setText(longDate(day));
    if (day < today_) {
        MENSAGEM(kInfo, MENSAGENS(12), s("\rData de agendamento MENOR do que data ATUAL !"));
        calendar_->setSelectedDate(today_);
        date_->setText(longDate(today_)); // the panel follows the calendar
    }
    VERIFICA_DIA();
}

bool TFRMAGENDATURMAS::VERIFICA_DIA()
{
    const QDate day = calendar_->selectedDate();
    QList<CalendarRow> rows;
    // The rows are read before the grid is touched, so a failed read leaves the former day on show
    // until the window closes.
    try {
        rows = calendarRows(main_, day);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        MENSAGEM(kInfo, MENSAGENS(0));
        progress::later(this, [this] { reject(); });
        return false;
    }
    grid_->clearContents();
    // One row more than the data, because the table's own headers are hidden and row 0 serves as
    // heading. Data row i lands in grid row i + 1, and a day without rows shows the heading alone.
    grid_->setRowCount(int(rows.size()) + 1);
    auto cell = [this](int row, int column, const QString& text, const QColor& fore, const QColor& back) {
        // The table takes ownership of the item in setItem, so it is not deleted here.
        auto* item = new QTableWidgetItem(text);
        item->setForeground(fore);
        item->setBackground(back);
        grid_->setItem(row, column, item);
    };
    const QColor blue(0, 0, 255), green(0, 128, 0), silver(192, 192, 192);
    cell(0, 0, s("Hora"), Qt::white, blue);
    cell(0, 1, weekdayName(day), Qt::white, blue);
    for (int i = 0; i < rows.size(); ++i) {
        const CalendarRow& r = rows[i];
        cell(i + 1, 0, r.time, Qt::black, Qt::white);
        // Colour is what tells the kinds of row apart: green for a group, silver for a total,
        // white for the rest.
        if (r.kind == CalendarRow::Kind::Group)
            cell(i + 1, 1, r.text, Qt::white, green);
        else if (r.kind == CalendarRow::Kind::Total)
            cell(i + 1, 1, r.text, Qt::black, silver);
        else
            cell(i + 1, 1, r.text, Qt::black, Qt::white);
    }
    grid_->setCurrentCell(0, 0);
    grid_->setFocus();
    return true;
}

} // namespace qv::classes
