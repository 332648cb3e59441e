#pragma once
#include "cashregister/cashwindow.h"
#include "classes/booking.h"
#include "classes/classdata.h"
#include "members/forward.h"
#include "platform/ui/forward.h"

#include <QDate>
#include <QDialog>
#include <memory>

namespace qv::classes {

// "Agendamento de Aula Coletiva": books active members into the day's
// collective classes, or takes a booking back.
class TFRMFREQUENCIAAULAS : public QDialog {
    Q_OBJECT
public:
    TFRMFREQUENCIAAULAS(db::Connection& main, QWidget* parent = nullptr);
    ~TFRMFREQUENCIAAULAS() override;

    // The opening; false after telling the user (the window closes).
    bool ABRE_TABELAS();
    // The class list again, with the places left on the booking day; the
    // entry chosen stays chosen.
    void Vagas();
    // The booking of a member into the chosen class.
    void DBGALUNOSDblClick(const QString& matricula);
    void EDTRECEPCIONISTAEnter();
    void SBAULASCOLETIVASClick();
    void BBNCONSULTAClick();
    // A day picked on the calendar (a double click also hides it).
    void calendarPicked(const QDate& day, bool doubleClick);

    QDate bookingDay() const { return day_; }
    QDate cashDate() const { return cashDate_; }
    const QList<CollectiveClass>& classList() const { return classes_; }
    bool perReceptionist() const { return receptionist_.on; }
    const cashregister::ReceptionistEntry& receptionist() const { return receptionist_; }
    db::Connection& classDb() { return data_->db(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    bool dateEnter();
    void dateLeft();
    // Sets the booking day and lists its places.
    void setDay(const QDate& day, bool keepEntry);
    QString chosenCode() const;
    const CollectiveClass* chosenClass() const;
    void failWrite();
    void refreshAfterBooking();

    db::Connection& main_;
    std::unique_ptr<ClassData> data_;
    QDate cashDate_, day_;
    std::unique_ptr<ClassBooking> booking_;
    QList<CollectiveClass> classes_;
    cashregister::ReceptionistEntry receptionist_;
    QLineEdit* date_ = nullptr;
    QToolButton* calendarButton_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
    QComboBox* classBox_ = nullptr;
    QToolButton* register_ = nullptr;
    QToolButton* report_ = nullptr;
    QToolButton* leave_ = nullptr;
    QGroupBox* search_ = nullptr;
    members::MemberSearchPanel* panel_ = nullptr;
    members::MemberListGrid* grid_ = nullptr;
    bool closing_ = false;
};

} // namespace qv::classes
