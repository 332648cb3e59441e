/*
 * Books a member's training-series set-up through two dialogs. The first opens the trainer
 * database, lists the members and, on a double click, settles what happens to a pending booking;
 * the second takes the day, the hour and the evaluator and passes them to confirmBooking. A
 * NewBooking carries the data from one to the other, filled in step by step. ABRE_TABELAS must
 * succeed before the first dialog is used, and FormShow before the second is executed. The
 * business day and the cash operator are read once at opening and serve each booking made from the
 * window.
 */
#include "classes/seriesagendawindow.h"
#include "classes/utf8.h"

#include "cashregister/cashdesk.h"
#include "cashregister/receiptnumbers.h"
#include "classes/deskmembers.h"
#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "members/memberlistgrid.h"
#include "members/membersearchpanel.h"
#include "platform/db/sidedatabase.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "receipts/deskwidgets.h"
#include "settingsdata/parameterrow.h"
#include "shell/stafflist.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::classes {
namespace {

// Fixed so that month names come out in Portuguese whatever the locale of the machine.
const QLocale kPortuguese(QLocale::Portuguese, QLocale::Brazil);

} // namespace

// ---------------------------------------------------------------- TFRMAGENDARTREINOS

TFRMAGENDARTREINOS::TFRMAGENDARTREINOS(db::Connection& main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , main_(main)
{
    setObjectName(s("TFRMAGENDARTREINOS"));
    setWindowTitle(s("Agendar Motagem de Serie"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(receptionist_.build(this));
    receptionist_.nameLabel->setObjectName(s("LBLNOME"));
    // Key presses in the receptionist field pass through eventFilter, which hands them to
    // receptionist_.key.
    receptionist_.edit->installEventFilter(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* leave = ui::glyphButton(this, s("BBNSAIR"), s("Sair"), QStyle::SP_DialogCloseButton);
    buttons->addWidget(leave);
    connect(leave, &QToolButton::clicked, this, &QDialog::accept);
    layout->addLayout(buttons);
    resize(560, 420);
}

TFRMAGENDARTREINOS::~TFRMAGENDARTREINOS() = default;

bool TFRMAGENDARTREINOS::ABRE_TABELAS()
{
    // The trainer database goes with the window.
    QString why;
    // A null result means no connection, with the reason in why. It goes to the log, while the
    // user sees the general message below.
    trainer_ = db::openSideDatabase(kTrainerLink, s("ADOConnectionCalderin"), &why);
    bool activeOnly = false;
    if (trainer_) {
        try {
            // Trial reads: the rows are thrown away, and what counts is that Agenda and Agendado
            // can be queried. The date is arbitrary. An error here drops the connection, so an
            // unreadable table ends like a database that could not be opened.
            trainerTimetable(*trainer_);
            trainerBookingsOn(*trainer_, QDate(2000, 1, 1));
            activeOnly = activeMembersOnly(*trainer_);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
            trainer_.reset();
        }
    } else {
        exceptionlog::append(why);
    }
    if (!trainer_) {
        MENSAGEM(kInfo, MENSAGENS(88));
        return false;
    }
    // Whichever table is chosen is opened under the label ALUNOS, and its real name goes to
    // deskMembers below.
    const QString table = activeOnly ? s("AlunosAtivos") : s("ALUNOS");
    const int pdr = globals().NUMERO_PDR;
    // Has to run before openTables, which expects to find this register's sequence table.
    cashregister::ensureSequencialTable(main_, pdr);
    if (!ui::openTables(main_,
            { { s("Funcionarios"), s("Funcionario") }, { table, s("ALUNOS") }, { s("Sacvar"), s("Controle") },
                { cashregister::sequencialTable(pdr), s("Sequencial%1").arg(pdr) },
                { s("LancamentoDiario"), s("LancamentoDiario") }, { s("Sacvar2"), s("Controle2") },
                { s("Operadores"), s("Operadores") }, { s("Caixa"), s("Caixa") }, { s("Usuarios"), s("Usuarios") } },
            true))
        return false;
    bool byNumber = false;
    if (!ui::openTables({ { s("Controle"),
                            [&] {
                                // The business date and the cash operator of one register.
                                const std::optional<cashregister::CashRow> newest = cashregister::newestRegister(main_);
                                // Date and operator come from the same register row, so they
                                // cannot belong to two different registers. With no register,
                                // memberCashDate gets a null date and the operator stays empty.
                                businessDay_ = cashregister::memberCashDate(newest ? newest->dataAbertura : QDate());
                                cashOperator_ = newest ? newest->operador : QString();
                                // The login globals are shared by the whole program, so opening
                                // this window also changes the operator other code reads there.
                                globals().OPERADOR_ATUAL = cashOperator_;
                                settingsdata::ParameterRow controle(main_, settingsdata::ParameterTable::Sacvar);
                                controle.open();
                                byNumber = controle.isOn(s("PROCURAMATRICULANOME"));
                                receptionist_.open(main_);
                            } } },
            true))
        return false;
    const DeskMembers members = deskMembers(
        main_, this, [this](const QString& m) { DBGAVALIACOESDblClick(m); }, false, table);
    members_ = members.group;
    grid_ = members.grid;
    grid_->setObjectName(s("DBGAVALIACOES"));
    grid_->setToolTip(s("Clique duplo para Agendar"));
    // Index 1 puts the list between the receptionist line (0) and the button row, both laid out by
    // the constructor.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, members.group, 1);
    members.panel->open(byNumber);
    receptionist_.lock({ members.group, grid_ });
    // A failure to move to the first row is only logged, and the window opens all the same.
    try {
        grid_->toFirst();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    // With receptionist entry switched on, a code is needed before a member can be booked, so the
    // cursor starts there; otherwise it starts in the search field.
    if (receptionist_.on)
        receptionist_.edit->setFocus();
    else
        members.panel->edit()->setFocus();
    return true;
}

void TFRMAGENDARTREINOS::EDTRECEPCIONISTAEnter()
{
    // The cursor moves on to the member grid only when the entry reports success.
    if (receptionist_.enter(main_, false))
        grid_->setFocus();
}

bool TFRMAGENDARTREINOS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == receptionist_.edit && event->type() == QEvent::KeyPress)
        return receptionist_.key(*static_cast<QKeyEvent*>(event), [this] { EDTRECEPCIONISTAEnter(); });
    return QDialog::eventFilter(watched, event);
}

void TFRMAGENDARTREINOS::DBGAVALIACOESDblClick(const QString& matricula)
{
    const ui::HeldKeys held(this);
    if (matricula.isEmpty() || !trainer_)
        return;
    // Where receptionists identify themselves, nothing is booked without a code, since it goes
    // into the ledger row as the operator.
    if (receptionist_.on && receptionist_.code.isEmpty())
        return;
    NewBooking b;
    b.matricula = matricula;
    try {
        // The name comes from ALUNOS even when the list shows AlunosAtivos.
        b.memberName = main_.scalar(s("SELECT NOME FROM ALUNOS WHERE MATRICULA = :M"), { { s(":M"), matricula } }).toString();
        // Bookings dated before the business day are not offered for change, even when they were
        // never done.
        b.replaces = pendingBooking(*trainer_, matricula, businessDay_);
    } catch (const db::DbError& e) {
        ui::tableFailed(e, s("Agendado"));
        return;
    }
    // The message boxes run their own event loop, in which this window may be destroyed. The
    // pointer then turns null, so it is tested after each answer before a member is touched.
    const QPointer<TFRMAGENDARTREINOS> self(this);
    if (b.replaces) {
        const QString when = s("Data : ") + b.replaces->data.toString(s("dd/MM/yyyy")) + s("        Hora : ") + b.replaces->hora;
        // Declining the change leads to the offer to delete, and both answers to that end here.
        // Accepting goes on with b.replaces set: the old booking stays in place until
        // confirmBooking swaps it, so cancelling the calendar leaves it as it was.
        if (MENSAGEM(s("?"), when + u'\r' + s("Deseja alterar DATA ou HORA da Montagem de Serie ?")) != IDYES) {
            if (self && MENSAGEM(s("?"), when + u'\r' + s("Deseja excluir Data da Montagem de Serie ?")) == IDYES && self)
                deleteBooking(*trainer_, *b.replaces);
            return;
        }
        if (!self)
            return;
    }
    const QString operatorCode = receptionist_.on ? receptionist_.code : cashOperator_;
    // FormShow fills the calendar and decides whether it may open, so it comes before exec.
    TFRMCALENDARIOAGENDAR calendar(*trainer_, main_, b, businessDay_, operatorCode, this);
    if (calendar.FormShow())
        calendar.exec();
}

// ---------------------------------------------------------------- TFRMCALENDARIOAGENDAR

TFRMCALENDARIOAGENDAR::TFRMCALENDARIOAGENDAR(db::Connection& trainer, db::Connection& main, const NewBooking& booking,
    const QDate& businessDay, const QString& operatorCode, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , trainer_(trainer)
    , main_(main)
    , booking_(booking)
    , businessDay_(businessDay)
    , operatorCode_(operatorCode)
{
    setObjectName(s("TFRMCALENDARIOAGENDAR"));
    setWindowTitle(s("Calendário"));
    auto* layout = new QHBoxLayout(this);
    // Row 0 is the heading, which leaves the hours to start at row 1. FormShow sets the real row
    // count.
    SGAGENDA = new QTableWidget(1, 2, this);
    SGAGENDA->setObjectName(s("SGAGENDA"));
    SGAGENDA->setFixedWidth(160);
    receipts::dayGridLook(SGAGENDA, 160);
    SGAGENDA->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(SGAGENDA, &QTableWidget::cellClicked, this, &TFRMCALENDARIOAGENDAR::SGAGENDAClick);
    layout->addWidget(SGAGENDA);
    auto* side = new QVBoxLayout;
    const QString white = s("QLabel { background-color: navy; color: white; font-weight: bold; }");
    auto* caption = new QLabel(s("Data da Remontagem:"), this);
    caption->setObjectName(s("PNLDATA1"));
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet(white);
    side->addWidget(caption);
    MonthCalendar1 = new QCalendarWidget(this);
    MonthCalendar1->setObjectName(s("MonthCalendar1"));
    MonthCalendar1->setLocale(kPortuguese);
    MonthCalendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // clicked answers to the mouse alone, so the setSelectedDate calls made in code do not run the
    // handler again.
    connect(MonthCalendar1, &QCalendarWidget::clicked, this, &TFRMCALENDARIOAGENDAR::MonthCalendar1Click);
    side->addWidget(MonthCalendar1);
    PNLDATA = new QLabel(this);
    PNLDATA->setObjectName(s("PNLDATA"));
    PNLDATA->setAlignment(Qt::AlignCenter);
    PNLDATA->setStyleSheet(white);
    side->addWidget(PNLDATA);
    side->addWidget(new QLabel(s("Avaliador :"), this));
    CBFUNCIONARIOS = new QComboBox(this);
    CBFUNCIONARIOS->setObjectName(s("CBFUNCIONARIOS"));
    ui::pickOnly(CBFUNCIONARIOS);
    side->addWidget(CBFUNCIONARIOS);
    auto* buttons = new QHBoxLayout;
    auto* confirm = new QPushButton(s("Confirma"), this);
    confirm->setObjectName(s("BBNCONFIRMA"));
    auto* cancel = new QPushButton(s("Cancela"), this);
    cancel->setObjectName(s("BBNCANCELA"));
    buttons->addWidget(confirm);
    buttons->addWidget(cancel);
    side->addLayout(buttons);
    layout->addLayout(side);
    connect(confirm, &QPushButton::clicked, this, &TFRMCALENDARIOAGENDAR::BBNCONFIRMAClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TFRMCALENDARIOAGENDAR::FormShow()
{
    QStringList evaluators;
    try {
        // The timetable is read first: if the staff list then fails, the calendar still opens,
        // without evaluators. If the timetable itself fails, it stays empty and ends in the
        // message for an empty one.
        timetable_ = trainerTimetable(trainer_);
        // BBNCONFIRMAClick cuts the code back out of this text as its last ten characters, so the
        // code must stay at the end and be ten characters long: "Ana - 0000000012" gives
        // "0000000012".
        for (const shell::StaffMember& m : shell::teacherList(main_))
            evaluators << m.name + s(" - ") + m.code;
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    if (timetable_.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(12), s("Grade de Montagem de Serie vazia !"));
        return false;
    }
    evaluators.sort();
    CBFUNCIONARIOS->addItems(evaluators);
    // One row more than the timetable has hours, for the heading.
    SGAGENDA->setRowCount(int(timetable_.size()) + 1);
    // The calendar shows today; the bookings are those of the business day until another day is chosen.
    MonthCalendar1->setSelectedDate(Clock::today());
    // Must be set before VERIFICA_DIA, which reads the day from booking_. Confirming without
    // clicking a day therefore books on the business day.
    booking_.data = businessDay_;
    PNLDATA->setText(kPortuguese.toString(businessDay_, s("dd 'de' MMMM 'de' yyyy")));
    VERIFICA_DIA();
    return true;
}

void TFRMCALENDARIOAGENDAR::VERIFICA_DIA()
{
    QList<receipts::Booking> bookings;
    try {
        // After a failed read the grid is built with no bookings, so an hour may look free when it
        // is not; confirmBooking counts again before it writes.
        bookings = trainerBookingsOn(trainer_, booking_.data);
    } catch (const db::DbError& e) {
        ui::tableFailed(e, s("Agendado"));
    }
    grid_ = receipts::VERIFICA_DIA(booking_.data, timetable_, bookings, grid_);
    receipts::showDayGrid(SGAGENDA, grid_);
}

void TFRMCALENDARIOAGENDAR::MonthCalendar1Click(const QDate& day)
{
    // The chosen hour belonged to the day shown before, so it is dropped and must be picked again.
    // Row 0 is the heading and stands for no marked row.
    hour_.clear();
    markedRow_ = 0;
    MonthCalendar1->setSelectedDate(day);
    PNLDATA->setText(kPortuguese.toString(day, s("dd 'de' MMMM 'de' yyyy")));
    if (day < Clock::today()) {
        MENSAGEM(kInfo, MENSAGENS(12), s("\rData de agendamento MENOR do que data ATUAL !"));
        MonthCalendar1->setSelectedDate(Clock::today());
    }
    // Taken from the calendar and not from the argument, because a past day has just been replaced
    // there by today.
    booking_.data = MonthCalendar1->selectedDate();
    VERIFICA_DIA();
}

void TFRMCALENDARIOAGENDAR::SGAGENDAClick(int row, int column)
{
    // The first call asks whether the existing mark requires a fresh grid. The second, made on the
    // grid as it then stands and with no marked row, asks whether the clicked cell can be chosen.
    if (receipts::chooseHour(grid_, column, row, markedRow_).rebuild)
        VERIFICA_DIA();
    if (!receipts::chooseHour(grid_, column, row, 0).choose)
        return;
    // Grid row 3 is entry 2 of cells and hours, because of the heading row. The code relies on
    // chooseHour turning down row 0, which would give index -1.
    grid_.cells[row - 1] = receipts::kChosenHour;
    hour_ = grid_.hours.at(row - 1).left(10);
    markedRow_ = row;
    receipts::showDayGrid(SGAGENDA, grid_);
}

void TFRMCALENDARIOAGENDAR::BBNCONFIRMAClick()
{
    const ui::HeldKeys held(this);
    if (hour_.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(12), s("\rAluno não foi agendado!"));
        return;
    }
    // Works on a copy, so booking_ is unchanged if the hour turns out to be taken and another is
    // tried.
    NewBooking b = booking_;
    // HORA holds five characters in Agendado.
    b.hora = hour_.left(5);
    b.evaluator = CBFUNCIONARIOS->currentText().right(10);
    // The name appears only on the slip, so failing to read it is logged and does not stop the
    // booking.
    try {
        b.evaluatorName
            = main_.scalar(s("SELECT NOME FROM Funcionarios WHERE MATRICULA = :M"), { { s(":M"), b.evaluator } }).toString();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    bool taken = false;
    // The empty printer argument selects IMPRIME_MONTAGEM_SERIE. The result is not used:
    // confirmBooking has already told of a failure, and the window stays open only for a taken
    // hour.
    confirmBooking(trainer_, main_, b, businessDay_, operatorCode_, {}, &taken);
    // Booked by another desk meanwhile: another hour can be chosen.
    if (!taken)
        accept();
}

} // namespace qv::classes
