#pragma once
#include "platform/ui/forward.h"
#include "receipts/daygrid.h"
#include "receipts/evaluationagenda.h"
#include "receipts/receiptinprogress.h"

#include <QDialog>

namespace qv::receipts {

EvaluationKind kindOfItem(int item);

// The evaluation calendar of one ticked evaluation: its day and, when the
// academy books that kind on its timetable, its hour and evaluator. It hands
// its result back in the receipt in progress; "Retorna" is the only way out.
// The object name is the dialog's class: TFRMCALENDARIO_AVALIA_MEDICA,
// TFRMCALENDARIO_AVALIA (functional and re-evaluation) or TFRMCALENDARIO_AVALIA_NUTRI.
class EvaluationCalendar : public QDialog {
    Q_OBJECT
public:
    EvaluationCalendar(db::Connection& db, ReceiptInProgress& r, int item, const QString& qualAvaliacao, const QDate& businessDay,
        QWidget* parent = nullptr);

    bool agendaMode() const { return agendaMode_; }
    const DayGrid& grid() const { return grid_; }

public slots:
    void MonthCalendar1Click(const QDate& day);
    void SGAGENDAClick(int row, int column);
    void BBNFECHAClick();

protected:
    void reject() override { }

private:
    void FormShow();
    void VERIFICA_DIA();
    void showDayInWords(const QDate& day);

    db::Connection& db_;
    ReceiptInProgress& r_;
    int item_;
    EvaluationKind kind_;
    QDate businessDay_;
    bool agendaMode_ = false;
    QList<TimetableRow> timetable_;
    DayGrid grid_;
    int mlinha_ant = 0;

    QTableWidget* SGAGENDA = nullptr;
    QWidget* PnlAgenda = nullptr;
    QCalendarWidget* MonthCalendar1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* CBFUNCIONARIOS = nullptr;
    QLineEdit* EDTOBS = nullptr;
    QLabel* PNLDATA1 = nullptr;
    QLabel* PNLDATA = nullptr;
    QPushButton* BBNFECHA = nullptr;
};

} // namespace qv::receipts
