/*
 * Declares the dialog that picks period, class and order for the booking report; it stays bound to
 * the class connection it was opened with, which must outlive it.
 */
#pragma once
#include "classes/booking.h"
#include "classes/bookingsreport.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"

#include <QDialog>

namespace qv::classes {

// "Relatório de Agenda de Aula Coletiva", opened from the booking window.
class TFRMRELATORIOFREQUENCIAAULASCOLETIVAS : public QDialog {
    Q_OBJECT
public:
    TFRMRELATORIOFREQUENCIAAULASCOLETIVAS(db::Connection& classes, const QList<CollectiveClass>& classList, const QDate& cashDate,
        bool perReceptionist, QWidget* parent = nullptr);
    void VIDEO_IMPRESSORA(const QString& kind);

private:
    db::Connection& classes_;
    // Fixed at construction; chooses the receptionist or the user column in the layout.
    bool perReceptionist_;
    ui::PeriodEdits* period_ = nullptr;
    QComboBox* classBox_ = nullptr;
    ui::RadioGroup* order_ = nullptr;
    reportwindow::ReportButtons buttons_;
};

} // namespace qv::classes
