/*
 * Runs three dialogs: the log of a trainer's workouts, his month report and the Gympass release of
 * a member. In the log and the release, ABRE_TABELAS comes first, since it reads the business day
 * and opens the lists; a double click or a key on the grid then leads to DBGALUNOSDblClick, which
 * asks for the receptionist again when one is required, does the work and readies the search for
 * the next member. The report opens only after prepareReport has filled the shared PersonalState,
 * from which it takes the trainer, his paid-up month and his fee. Failed reads are told and leave
 * the window open, while a failed write closes it.
 */
#include "classes/personalwindow.h"
#include "classes/utf8.h"
#include "platform/progress/progress.h"

#include "cashregister/cashdesk.h"
#include "classes/deskmembers.h"
#include "classes/gympass.h"
#include "classes/personal.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "members/memberlistgrid.h"
#include "members/membersearchpanel.h"
#include "platform/ui/entry.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/widgets.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::classes {
namespace {

// Builds the bottom row with the leave button at the right, after first when there is one; first
// may be null. The new button is also handed back through leave, and a click on it accepts the
// dialog.
QHBoxLayout* leaveRow(QDialog* window, QToolButton* first, QToolButton** leave)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    if (first)
        buttons->addWidget(first);
    *leave = ui::glyphButton(window, s("BBNRETORNA"), s("Sair"), QStyle::SP_DialogCloseButton);
    buttons->addWidget(*leave);
    QObject::connect(*leave, &QToolButton::clicked, window, &QDialog::accept);
    return buttons;
}

// The window closes after a failed write has been told; never inside the handler.
void closeLater(QDialog* window)
{
    progress::later(window, [w = window] { w->reject(); });
}

} // namespace

// ---------------------------------------------------------------- the workout log

TFRMCONTROLEPERSONAL::TFRMCONTROLEPERSONAL(db::Connection& main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , main_(main)
{
    setObjectName(s("TFRMCONTROLEPERSONAL"));
    setWindowTitle(s("Controle Personal"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(receptionist_.build(this));
    auto* trainerRow = new QHBoxLayout;
    trainerRow->addWidget(new QLabel(s("Professor"), this));
    trainers_ = new QComboBox(this);
    trainers_->setObjectName(s("CBPROFESSOR"));
    trainerRow->addWidget(trainers_, 1);
    layout->addLayout(trainerRow);
    // The last argument and the callback go to the shared member group; a member chosen there ends
    // in the same handler as the keys caught by eventFilter.
    const DeskMembers members = deskMembers(
        main_, this, [this](const QString& m) { DBGALUNOSDblClick(m); }, false);
    panel_ = members.panel;
    grid_ = members.grid;
    grid_->setToolTip(s("Clique duplo para selecionar"));
    // Enter on the grid logs the workout too, so that the keyboard alone will do.
    grid_->installEventFilter(this);
    layout->addWidget(members.group, 1);
    report_ = ui::glyphButton(this, s("BBNCONSULTA"), s("Relatório"), QStyle::SP_FileDialogContentsView);
    QToolButton* leave = nullptr;
    layout->addLayout(leaveRow(this, report_, &leave));
    // Comes after the widgets are made, since it takes their pointers. The leave button is not
    // among them.
    receptionist_.lock({ trainers_, members.group, grid_, report_ });
    connect(report_, &QToolButton::clicked, this, &TFRMCONTROLEPERSONAL::BBNCONSULTAClick);
}

TFRMCONTROLEPERSONAL::~TFRMCONTROLEPERSONAL() = default;

// Opens the tables in three groups joined by ||, so the first group that fails stops the rest and
// the window is not used. Each entry pairs the table's name with a read that needs it; for
// Operadores the name found is dropped, as only the success of the read matters.
bool TFRMCONTROLEPERSONAL::ABRE_TABELAS()
{
    if (!ui::openTables({ { s("AlunosAtivos"), [&] { grid_->toFirst(); } },
            { s("Funcionarios"),
                [&] {
                    trainers_->addItems(personalTrainerItems(main_));
                    // With no trainer the index is -1, which both the workout and the report
                    // handlers check before doing anything.
                    trainers_->setCurrentIndex(trainers_->count() > 0 ? 0 : -1);
                } },
            { s("Caixa"), [&] { cashDate_ = cashregister::memberCashDate(main_); } } })
        || !ui::openTables(main_, { { s("ControlePersonal"), s("ControlePersonal") } })
        || !ui::openTables({ { s("Controle2"), [&] { receptionist_.open(main_); } },
            { s("Operadores"), [&] { cashregister::operatorName(main_, QString()); } } }))
        return false;
    // The shared state outlives the window, so the receptionist of an earlier opening is cleared
    // here.
    PersonalState& st = personalState();
    st.RECEPCIONISTA_PERSONAL.clear();
    st.NOME_RECEPCIONISTA_PERSONAL.clear();
    // The keyboard starts at the first thing to be filled in: the receptionist when the desk asks
    // for one, else the trainer.
    if (receptionist_.on)
        receptionist_.edit->setFocus();
    else
        trainers_->setFocus();
    return true;
}

// Clears the shared receptionist before asking, so that a failed entry leaves nobody there instead
// of the one from the previous action. Code and name are stored only once the entry has succeeded.
bool TFRMCONTROLEPERSONAL::receptionistAgain()
{
    PersonalState& st = personalState();
    st.RECEPCIONISTA_PERSONAL.clear();
    st.NOME_RECEPCIONISTA_PERSONAL.clear();
    // An empty code is read as 0, as the cash operators number them.
    if (!receptionist_.enter(main_, false))
        return false;
    st.RECEPCIONISTA_PERSONAL = receptionist_.code;
    st.NOME_RECEPCIONISTA_PERSONAL = receptionist_.name;
    return true;
}

void TFRMCONTROLEPERSONAL::EDTRECEPCIONISTAEnter()
{
    if (receptionistAgain())
        trainers_->setFocus();
}

// Uses the grid's current row when it is the member asked for, which saves a query, and otherwise
// reads the name from AlunosAtivos. That read can throw, so the caller keeps the call inside its
// try block.
QString TFRMCONTROLEPERSONAL::memberName(const QString& matricula) const
{
    if (grid_->currentNumber() == matricula)
        return grid_->currentName();
    return main_.scalar(s("SELECT NOME FROM AlunosAtivos WHERE MATRICULA = :M"), { { s(":M"), matricula } }).toString();
}

// Readies the window for the next member. A list that fails to reload is only written to the
// exception log, because the workout has already been settled by then, and the focus returns to
// the search either way.
void TFRMCONTROLEPERSONAL::backToFirst()
{
    panel_->edit()->clear();
    try {
        grid_->toFirst();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    panel_->edit()->setFocus();
}

// Logs one workout for the member double-clicked or chosen by key. Nothing happens without a
// member and a trainer; after that the receptionist is asked again, and PersonalDesk::log makes
// the checks, puts the question and writes the row.
void TFRMCONTROLEPERSONAL::DBGALUNOSDblClick(const QString& matricula)
{
    // A named object, so that it lasts until the handler returns, messages and questions included.
    const ui::HeldKeys held(this);
    if (matricula.isEmpty() || trainers_->currentIndex() < 0)
        return;
    if (receptionist_.on && !receptionistAgain())
        return;
    Workout done;
    try {
        PersonalDesk desk(main_, cashDate_, receptionist_.on);
        done = desk.log(trainers_->currentText(), matricula, memberName(matricula), receptionist_.code);
    } catch (const db::DbError& e) {
        ui::tableFailed(e, s("Funcionarios"));
        return;
    }
    if (done == Workout::Failed) {
        closeLater(this);
        return;
    }
    // A refusal clears the search but leaves the list where it stands. Logged and Declined both go
    // on to backToFirst.
    if (done == Workout::Refused) {
        panel_->edit()->clear();
        panel_->edit()->setFocus();
        return;
    }
    backToFirst();
}

void TFRMCONTROLEPERSONAL::BBNCONSULTAClick()
{
    if (trainers_->currentIndex() < 0)
        return;
    if (receptionist_.on && !receptionistAgain())
        return;
    try {
        PersonalDesk desk(main_, cashDate_, receptionist_.on);
        // choose has already told the user why, so there is no second message. A trainer behind
        // with his fee is not stopped here, unlike in log: the report is where the fee due is
        // shown.
        if (!desk.prepareReport(trainers_->currentText()))
            return;
    } catch (const db::DbError& e) {
        ui::tableFailed(e, s("Funcionarios"));
        return;
    }
    // Opened only now because it reads the trainer and the paid-up month from the shared state
    // just filled.
    TFRMRELATORIOCONTROLEPERSONAL report(main_, cashDate_, receptionist_.on, this);
    report.exec();
}

bool TFRMCONTROLEPERSONAL::eventFilter(QObject* watched, QEvent* event)
{
    // True means the key was used up here and goes no further; other events take the dialog's
    // usual way.
    if (deskKey(
            watched, event, receptionist_, grid_, [this] { EDTRECEPCIONISTAEnter(); },
            [this](const QString& m) { DBGALUNOSDblClick(m); }))
        return true;
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the month report

TFRMRELATORIOCONTROLEPERSONAL::TFRMRELATORIOCONTROLEPERSONAL(
    db::Connection& main, const QDate& cashDate, bool perReceptionist, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , main_(main)
    , perReceptionist_(perReceptionist)
{
    setObjectName(s("TFRMRELATORIOCONTROLEPERSONAL"));
    setWindowTitle(s("Relatório Controle Personal"));
    auto* layout = new QVBoxLayout(this);
    month_ = new ui::CompetenceEdit(this, cashDate);
    layout->addLayout(month_->row());
    buttons_ = reportwindow::reportButtons(this, s("Impressora"), s("Retorna"));
    layout->addLayout(buttons_.row());
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
    // Enter takes the month into the fee line before it moves on.
    month_->next = [this]() -> QWidget* { return month().isValid() ? buttons_.video : nullptr; };
}

// Takes the typed month into the shared state and works the fee line out again from paidUp, which
// stays unchanged, so several months can be tried in turn. Paid up to "202403", typing 04/2024
// gives the fee line "04/2024", 03/2024 also gives "04/2024", and 02/2024 leaves it empty. A month
// that does not read leaves the state as it was.
QDate TFRMRELATORIOCONTROLEPERSONAL::month()
{
    const QDate first = month_->check();
    if (!first.isValid())
        return first;
    PersonalState& st = personalState();
    st.COMPETENCIA_ATUAL = competence(first);
    st.COMPETENCIA_LIBERADA = feeMonth(st.COMPETENCIA_ATUAL, st.paidUp);
    return first;
}

void TFRMRELATORIOCONTROLEPERSONAL::VIDEO_IMPRESSORA(const QString& kind)
{
    // Read again even if Enter has already taken it, since a button can be clicked straight after
    // typing; otherwise the fee line could belong to another month than the rows.
    const QDate first = month();
    if (!first.isValid())
        return;
    const QString monthText = month_->edit()->text().trimmed();
    // The function passed captures first and monthText by reference, so it must not be kept beyond
    // this call.
    reportwindow::runReport(
        this, kind, { buttons_.runButtons(), s("ControlePersonal") }, [&]() -> std::optional<report::Document> {
            const PersonalState& st = personalState();
            // choose stores the first ten characters of the list item as they are, so padding is
            // removed before the number is matched.
            db::Query q = CONSULTAPERSONAL(main_, st.PROFESSOR_ATUAL.trimmed(), first);
            const auto layout = TFRMIMPCONTROLEPERSONAL(st, perReceptionist_, monthText);
            return reportwindow::layoutRows(*layout, q, true);
        });
}

// ---------------------------------------------------------------- the partner-network release

TFRMLIBERAGYMPASS::TFRMLIBERAGYMPASS(db::Connection& main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , main_(main)
{
    setObjectName(s("TFRMLIBERAGYMPASS"));
    setWindowTitle(s("Libera Gympass"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(receptionist_.build(this));
    const DeskMembers members = deskMembers(
        main_, this, [this](const QString& m) { DBGALUNOSDblClick(m); }, false);
    members.group->setTitle(s(" Aluno"));
    panel_ = members.panel;
    grid_ = members.grid;
    // The search panel and the list get the same condition, so that both work on the same set of
    // members.
    panel_->setCondition(kGympassMembers);
    grid_->list().setCondition(kGympassMembers);
    grid_->addTextColumn(s("CPF"), s("CPF"), s("999.999.999-99"), true);
    grid_->setToolTip(s("Clique duplo para selecionar"));
    grid_->installEventFilter(this);
    // The modes are CPF, the first, and Nome: no number is typed here.
    panel_->addCpfMode();
    // Relies on the panel using a horizontal layout and on its buttons' object names; a change to
    // PNLCPF, PNLMATRICULA or that layout in the panel has to be followed here. The CPF button
    // moves to the front as the first mode.
    auto* row = static_cast<QHBoxLayout*>(panel_->layout());
    auto* cpf = panel_->findChild<QPushButton*>(s("PNLCPF"));
    row->removeWidget(cpf);
    row->insertWidget(0, cpf);
    // Hidden, not removed: the button stays a child of the panel.
    panel_->findChild<QPushButton*>(s("PNLMATRICULA"))->hide();
    panel_->setCpfMode();
    layout->addWidget(members.group, 1);
    QToolButton* leave = nullptr;
    layout->addLayout(leaveRow(this, nullptr, &leave));
    receptionist_.lock({ members.group, grid_ });
}

TFRMLIBERAGYMPASS::~TFRMLIBERAGYMPASS() = default;

// The order of the entries matters: Caixa sets cashDate_, which the read of LiberaGympass at the
// end uses. The results of the last two reads are dropped, as they only show that the tables
// answer.
bool TFRMLIBERAGYMPASS::ABRE_TABELAS()
{
    if (!ui::openTables({ { s("AlunosAtivos"), [&] { grid_->toFirst(); } },
            { s("Caixa"), [&] { cashDate_ = cashregister::memberCashDate(main_); } },
            { s("Controle2"), [&] { receptionist_.open(main_); } },
            { s("Operadores"), [&] { cashregister::operatorName(main_, QString()); } },
            { s("LiberaGympass"), [&] { releasedOn(main_, QString(), cashDate_); } } }))
        return false;
    if (receptionist_.on)
        receptionist_.edit->setFocus();
    else
        panel_->edit()->setFocus();
    return true;
}

// Goes on to the search only when the receptionist was found. Unlike the workout log, this window
// keeps the receptionist to itself and leaves PersonalState alone.
void TFRMLIBERAGYMPASS::EDTRECEPCIONISTAEnter()
{
    if (receptionist_.enter(main_, false))
        panel_->edit()->setFocus();
}

void TFRMLIBERAGYMPASS::DBGALUNOSDblClick(const QString& matricula)
{
    const ui::HeldKeys held(this);
    if (matricula.isEmpty())
        return;
    if (receptionist_.on && !receptionist_.enter(main_, false))
        return;
    Release done;
    try {
        const QString name = grid_->currentNumber() == matricula
            ? grid_->currentName()
            : main_.scalar(s("SELECT NOME FROM AlunosAtivos WHERE MATRICULA = :M"), { { s(":M"), matricula } }).toString();
        // The operator comes from the receptionist's code or not according to the same flag that
        // decided whether to ask for it.
        const QString operador = cashregister::stampFor(receptionist_.on, receptionist_.code).operador;
        // One call serves both ways, release and taking back, so the outcome has to be looked at
        // before the search is reset.
        done = releaseOrTakeBack(main_, matricula, name, cashDate_, operador);
    } catch (const db::DbError& e) {
        ui::tableFailed(e, s("LiberaGympass"));
        return;
    }
    if (done == Release::Failed) {
        closeLater(this);
        return;
    }
    if (done == Release::Removed || done == Release::Kept)
        return; // the search keeps its text
    // Reached by outcomes other than Failed, Removed and Kept: the search is emptied for the next
    // member.
    panel_->edit()->clear();
    try {
        grid_->toFirst();
    } catch (const db::DbError& e) {
        // Only logged: the release is already done, and a list that did not reload must not look
        // like a failed release.
        exceptionlog::append(e.message());
    }
    panel_->edit()->setFocus();
}

bool TFRMLIBERAGYMPASS::eventFilter(QObject* watched, QEvent* event)
{
    if (deskKey(
            watched, event, receptionist_, grid_, [this] { EDTRECEPCIONISTAEnter(); },
            [this](const QString& m) { DBGALUNOSDblClick(m); }))
        return true;
    return QDialog::eventFilter(watched, event);
}

} // namespace qv::classes
