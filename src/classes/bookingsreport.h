#pragma once
#include "classes/booking.h"
#include "platform/report/report.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <memory>

namespace qv::classes {

// The bookings of a period, per class and member: the class "99" is every class.
db::Query CONSULTAFREQUENCIA(
    db::Connection& classes, const QString& classCode, const QDate& first, const QDate& last, bool byName);
// The member lines of an attendance listing under its group's heading (the
// group header's second line): number, name, user or receptionist, count,
// and the group's count in its footer.
void attendanceLines(
    report::Report& r, report::Group& group, report::Band& head, bool perReceptionist, const QString& totalLabel);
// Its layout; the user column is the receptionist's when the desk works per receptionist.
std::unique_ptr<report::Report> TFRMIMPFREQUENCIAAULAS(bool perReceptionist, const QString& first, const QString& last);

// "Relatório de Agenda de Aula Coletiva", opened from the booking window.
class TFRMRELATORIOFREQUENCIAAULASCOLETIVAS : public QDialog {
    Q_OBJECT
public:
    TFRMRELATORIOFREQUENCIAAULASCOLETIVAS(db::Connection& classes, const QList<CollectiveClass>& classList, const QDate& cashDate,
        bool perReceptionist, QWidget* parent = nullptr);
    void VIDEO_IMPRESSORA(const QString& kind);

private:
    db::Connection& classes_;
    bool perReceptionist_;
    ui::PeriodEdits* period_ = nullptr;
    QComboBox* classBox_ = nullptr;
    ui::RadioGroup* order_ = nullptr;
    reportwindow::ReportButtons buttons_;
};

} // namespace qv::classes
