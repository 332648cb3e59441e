#pragma once
#include "cashregister/cashwindow.h"
#include "classes/seriesagenda.h"
#include "members/forward.h"
#include "platform/ui/forward.h"
#include "receipts/daygrid.h"

#include <QDialog>
#include <memory>

namespace qv::classes {

// "Agendar Motagem de Serie": the member whose training series is to be set
// up, booked in the trainer database.
class TFRMAGENDARTREINOS : public QDialog {
    Q_OBJECT
public:
    explicit TFRMAGENDARTREINOS(db::Connection& main, QWidget* parent = nullptr);
    ~TFRMAGENDARTREINOS() override;
    // Connects to the trainer database and reads the desk's tables; false
    // (told) when the window is to close.
    bool ABRE_TABELAS();
    void EDTRECEPCIONISTAEnter();
    // A member chosen on the grid: his pending booking moved or deleted, or a new one.
    void DBGAVALIACOESDblClick(const QString& matricula);

    db::Connection* trainer() const { return trainer_.get(); }
    const cashregister::ReceptionistEntry& receptionist() const { return receptionist_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::Connection& main_;
    std::unique_ptr<db::Connection> trainer_;
    QDate businessDay_;
    QString cashOperator_;
    cashregister::ReceptionistEntry receptionist_;
    QWidget* members_ = nullptr;
    members::MemberListGrid* grid_ = nullptr;
};

// "Calendário": the day and free hour of one booking, and its evaluator.
class TFRMCALENDARIOAGENDAR : public QDialog {
    Q_OBJECT
public:
    TFRMCALENDARIOAGENDAR(db::Connection& trainer, db::Connection& main, const NewBooking& booking, const QDate& businessDay,
        const QString& operatorCode, QWidget* parent = nullptr);
    // False (told) when the trainer timetable is empty: the calendar closes.
    bool FormShow();
    void MonthCalendar1Click(const QDate& day);
    void SGAGENDAClick(int row, int column);
    void BBNCONFIRMAClick();
    const receipts::DayGrid& grid() const { return grid_; }
    const QString& MHORA_AVALIACAO() const { return hour_; }

private:
    void VERIFICA_DIA();

    db::Connection& trainer_;
    db::Connection& main_;
    NewBooking booking_;
    QDate businessDay_;
    QString operatorCode_;
    QList<receipts::TimetableRow> timetable_;
    receipts::DayGrid grid_;
    QString hour_;
    int markedRow_ = 0;
    QTableWidget* SGAGENDA = nullptr;
    QCalendarWidget* MonthCalendar1 = nullptr;
    QLabel* PNLDATA = nullptr;
    QComboBox* CBFUNCIONARIOS = nullptr;
};

} // namespace qv::classes
