/*
 * Runs the booking desk: a day and a class are chosen, and a double click on a member books him or
 * offers to take his booking back. ABRE_TABELAS must succeed first, since it opens the class data
 * and creates the ClassBooking that does the checks and the writing. The booking day is kept in
 * day_; the date field and the calendar change it through setDay, which has Vagas read the classes
 * and their places again. DBGALUNOSDblClick passes member, class and day to ClassBooking and
 * refreshes the window by its outcome.
 */
#include "classes/bookingwindow.h"
#include "classes/utf8.h"
#include "platform/progress/progress.h"

#include "cashregister/cashdesk.h"
#include "classes/bookingsreportwindow.h"
#include "classes/classregister.h"
#include "classes/deskmembers.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "members/memberlistgrid.h"
#include "members/membersearchpanel.h"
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
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::classes {
namespace {

const QString kMembers = QStringLiteral("AlunosAtivos");

// Shows the wait cursor for the life of a scope, early returns and exceptions included. Qt stacks
// override cursors, so each one set needs its own restore.
struct Hourglass {
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TFRMFREQUENCIAAULAS::TFRMFREQUENCIAAULAS(db::Connection& main, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , main_(main)
{
    setObjectName(s("TFRMFREQUENCIAAULAS"));
    setWindowTitle(s("Agendamento de Aula Coletiva"));
    buildWindow();
}

TFRMFREQUENCIAAULAS::~TFRMFREQUENCIAAULAS() = default;

void TFRMFREQUENCIAAULAS::buildWindow()
{
    auto* main = new QVBoxLayout(this);
    main->addLayout(receptionist_.build(this));

    auto* dayRow = new QHBoxLayout;
    dayRow->addWidget(new QLabel(s("Data"), this));
    date_ = ui::periodEdit(this, s("EDTDATA"));
    date_->setMinimumWidth(90);
    date_->installEventFilter(this);
    dayRow->addWidget(date_);
    calendarButton_ = ui::glyphButton(this, s("SBCALENDARIOTURMAS"), s("Calendário"), QStyle::SP_FileDialogDetailedView);
    dayRow->addWidget(calendarButton_);
    classBox_ = new QComboBox(this);
    classBox_->setObjectName(s("CBAULAS"));
    classBox_->setMinimumContentsLength(70);
    dayRow->addWidget(classBox_, 1);
    register_ = ui::glyphButton(this, s("SBAULASCOLETIVAS"), s("Cadastro de Aulas Coletivas"), QStyle::SP_FileDialogNewFolder);
    dayRow->addWidget(register_);
    main->addLayout(dayRow);

    calendar_ = new QCalendarWidget(this);
    calendar_->setObjectName(s("MCCALENDARIO"));
    calendar_->hide();
    main->addWidget(calendar_);

    const DeskMembers members = deskMembers(
        main_, this, [this](const QString& m) { DBGALUNOSDblClick(m); }, true);
    search_ = members.group;
    panel_ = members.panel;
    grid_ = members.grid;
    grid_->setToolTip(s("Clique duplo para Agendar"));
    grid_->installEventFilter(this);
    main->addWidget(search_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    report_ = ui::glyphButton(this, s("BBNCONSULTA"), s("Relatório"), QStyle::SP_FileDialogContentsView);
    leave_ = ui::glyphButton(this, s("BBNRETORNA"), s("Sair"), QStyle::SP_DialogCloseButton);
    buttons->addWidget(report_);
    buttons->addWidget(leave_);
    main->addLayout(buttons);

    receptionist_.lock({ register_, classBox_, search_, grid_, report_ });
    connect(calendarButton_, &QToolButton::clicked, this, [this] { calendar_->setVisible(!calendar_->isVisible()); });
    connect(calendar_, &QCalendarWidget::clicked, this, [this](const QDate& d) { calendarPicked(d, false); });
    connect(calendar_, &QCalendarWidget::activated, this, [this](const QDate& d) { calendarPicked(d, true); });
    connect(register_, &QToolButton::clicked, this, &TFRMFREQUENCIAAULAS::SBAULASCOLETIVASClick);
    connect(report_, &QToolButton::clicked, this, &TFRMFREQUENCIAAULAS::BBNCONSULTAClick);
    connect(leave_, &QToolButton::clicked, this, [this] {
        // Set before close(), so that the date field losing the focus does not run dateLeft and
        // its message on the way out.
        closing_ = true;
        close();
    });
}

// The steps build on one another: settings are read before ClassBooking takes them, the class data
// is opened before it is used, and the cash date is known before it becomes the first booking day
// and Vagas lists its places.
bool TFRMFREQUENCIAAULAS::ABRE_TABELAS()
{
    Hourglass wait;
    BookingSettings settings;
    if (!ui::openTables({ { s("Controle2"),
                              [&] {
                                  settings = BookingSettings::read(main_);
                                  receptionist_.open(main_);
                              } },
            { s("AulasColetivas"),
                [&] {
                    QString why;
                    data_ = ClassData::open(main_, &why);
                    // open() reports a failure as null with a text; thrown as DbError, it takes
                    // the same way out as a failed read in the other steps.
                    if (!data_)
                        throw db::DbError(why);
                    // Keeps references to both connections, so data_ must outlive booking_; the
                    // order of the members in the class sees to that.
                    booking_ = std::make_unique<ClassBooking>(main_, data_->db(), std::move(settings));
                } },
            { kMembers, [this] { grid_->toFirst(); } },
            { s("Caixa"),
                [this] {
                    cashDate_ = cashregister::memberCashDate(main_);
                    date_->setText(cashDate_.toString(s("dd/MM/yyyy")));
                    calendar_->setSelectedDate(cashDate_);
                } },
            { s("AulasColetivas"), [this] {
                 day_ = cashDate_;
                 Vagas();
             } } }))
        return false;
    if (receptionist_.on)
        receptionist_.edit->setFocus();
    else
        report_->setFocus();
    return true;
}

// The choice is kept by code, not by text, because the text carries the places: after a booking "
// Vagas : 3" becomes " Vagas : 2". If the class is gone the first entry is chosen, or none when
// the list is empty.
void TFRMFREQUENCIAAULAS::Vagas()
{
    const QString kept = chosenCode();
    // Read before the box is cleared, so a DbError leaves the old list standing.
    classes_ = classes::Vagas(data_->db(), day_);
    classBox_->clear();
    int at = classes_.isEmpty() ? -1 : 0;
    for (int i = 0; i < classes_.size(); ++i) {
        classBox_->addItem(classEntry(classes_[i], true));
        if (classes_[i].code == kept)
            at = i;
    }
    classBox_->setCurrentIndex(at);
}

QString TFRMFREQUENCIAAULAS::chosenCode() const
{
    return entryCode(classBox_->currentText());
}

// The pointer goes into classes_ and is valid until the next Vagas() replaces the list; null when
// no class is chosen.
const CollectiveClass* TFRMFREQUENCIAAULAS::chosenClass() const
{
    const QString code = chosenCode();
    for (const CollectiveClass& c : classes_)
        if (c.code == code)
            return &c;
    return nullptr;
}

void TFRMFREQUENCIAAULAS::EDTRECEPCIONISTAEnter()
{
    if (receptionist_.enter(main_))
        classBox_->setFocus();
}

// Tests only that the text reads as a date. Moving the focus on then sends FocusOut through
// eventFilter to dateLeft, which compares it with the cash date and changes the day.
bool TFRMFREQUENCIAAULAS::dateEnter()
{
    const QDate d = ui::PeriodEdits::dateOf(date_->text(), ui::PeriodUnit::Day);
    if (!d.isValid()) {
        MENSAGEM(kInfo, MENSAGENS(12), s("Data de Agendamento"));
        date_->clear();
        date_->setFocus();
        return false;
    }
    date_->setText(d.toString(s("dd/MM/yyyy")));
    report_->setFocus();
    return true;
}

// An unreadable date is passed over and day_ stays. One before the cash date is replaced in the
// field only: with the cash date on the 10th and day_ on the 12th, typing the 9th puts the 10th
// back, and setDay runs when the field is left again.
void TFRMFREQUENCIAAULAS::dateLeft()
{
    const QDate d = ui::PeriodEdits::dateOf(date_->text(), ui::PeriodUnit::Day);
    if (!d.isValid())
        return;
    if (d < cashDate_) {
        MENSAGEM(kInfo, MENSAGENS(12), s("Data de Agendamento MENOR que Data do Caixa"));
        date_->setText(cashDate_.toString(s("dd/MM/yyyy")));
        date_->setFocus();
        return;
    }
    if (d != day_) {
        setDay(d, true);
        grid_->setFocus();
    }
}

void TFRMFREQUENCIAAULAS::setDay(const QDate& day, bool keepEntry)
{
    day_ = day;
    date_->setText(day.toString(s("dd/MM/yyyy")));
    calendar_->setSelectedDate(day);
    // With no entry chosen, Vagas finds no code to keep and falls back to the first class.
    if (!keepEntry)
        classBox_->setCurrentIndex(-1);
    Hourglass wait;
    try {
        Vagas();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
}

void TFRMFREQUENCIAAULAS::calendarPicked(const QDate& day, bool doubleClick)
{
    if (day < cashDate_) {
        MENSAGEM(kInfo, MENSAGENS(12), s("Data de Agendamento MENOR que Data do Caixa"));
        if (!doubleClick)
            setDay(cashDate_, false);
        else
            calendar_->setSelectedDate(day_);
        return;
    }
    setDay(day, true);
    if (doubleClick)
        calendar_->hide();
}

// Returning true ends the event here. FocusOut is not held back, so the date field still handles
// it after dateLeft.
bool TFRMFREQUENCIAAULAS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_ && event->type() == QEvent::KeyPress && typedIntoSearch(panel_, *static_cast<QKeyEvent*>(event)))
        return true;
    if (watched == receptionist_.edit && event->type() == QEvent::KeyPress)
        return receptionist_.key(*static_cast<QKeyEvent*>(event), [this] { EDTRECEPCIONISTAEnter(); });
    if (watched == date_) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (ui::isEnter(*key)) {
                dateEnter();
                return true;
            }
            if (ui::typesText(*key) && !ui::dateKeyAllowed(*key))
                return true;
        }
        if (event->type() == QEvent::FocusOut && !closing_)
            dateLeft();
    }
    return QDialog::eventFilter(watched, event);
}

// Stopped refreshes the places and leaves the search as it is, Removed and Kept also go back to
// the member list, while Booked and Declined fall through to refreshAfterBooking. Vagas replaces
// the list that chosen points into, so chosen must not be used after it.
void TFRMFREQUENCIAAULAS::DBGALUNOSDblClick(const QString& matricula)
{
    // What is typed while it books waits for the search ready for the next member.
    const ui::HeldKeys held(this);
    if (matricula.isEmpty())
        return;
    try {
        if (receptionist_.on && !receptionist_.find(main_))
            return;
        const CollectiveClass* chosen = chosenClass();
        if (!chosen)
            return;
        Hourglass wait;
        const Booking done = booking_->book(matricula, *chosen, day_, receptionist_.code);
        if (done == Booking::Stopped) {
            // A class found full shows its places as they are now.
            Vagas();
            return;
        }
        if (done == Booking::Removed || done == Booking::Kept) {
            Vagas();
            grid_->setFocus();
            return;
        }
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        failWrite();
        return;
    }
    refreshAfterBooking();
}

// Clearing the search stands outside the try, so the desk is ready for the next member even when
// toFirst() fails; the search field takes the focus last.
void TFRMFREQUENCIAAULAS::refreshAfterBooking()
{
    Vagas();
    if (!classes_.isEmpty())
        grid_->setFocus();
    try {
        grid_->toFirst();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    panel_->edit()->clear();
    panel_->edit()->setFocus();
}

// The window closes after the message. reject() is put off through progress::later so that the
// double-click handler can return first.
void TFRMFREQUENCIAAULAS::failWrite()
{
    MENSAGEM(kInfo, MENSAGENS(65), s("FrequenciaAula"));
    closing_ = true;
    progress::later(this, [this] { reject(); });
}

void TFRMFREQUENCIAAULAS::SBAULASCOLETIVASClick()
{
    ClassRegisterOpener opener { receptionist_.on, receptionist_.code, nullptr };
    QPointer<TFRMFREQUENCIAAULAS> self(this);
    opener.onClose = [self] {
        if (!self)
            return;
        try {
            self->Vagas();
            // Overrides the entry Vagas kept: after the register closes, the first class is
            // chosen.
            self->classBox_->setCurrentIndex(self->classes_.isEmpty() ? -1 : 0);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
    };
    std::unique_ptr<TFRMCADASTROAULAS> w = TFRMCADASTROAULAS::open(main_, opener, this);
    if (w)
        w->exec();
}

void TFRMFREQUENCIAAULAS::BBNCONSULTAClick()
{
    // Opens on the cash date, not on the booking day chosen here.
    TFRMRELATORIOFREQUENCIAAULASCOLETIVAS report(data_->db(), classes_, cashDate_, receptionist_.on, this);
    report.exec();
}

} // namespace qv::classes
