#pragma once
#include "platform/db/connection.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"

#include <QWidget>
#include <memory>

namespace qv::reports {

// "Avaliação Agendada": the bookings of one kind of evaluation, day by day.
class TFRMREAVALIACAOAGENDADA : public QWidget {
    Q_OBJECT
public:
    explicit TFRMREAVALIACAOAGENDADA(db::Connection& c, QWidget* parent = nullptr);
    void VIDEO_IMPRESSORA(const QString& kind);

private:
    db::Connection& db_;
    ui::RadioGroup* filtro_;
    ui::PeriodEdits* period_;
    reportwindow::ReportButtons buttons_;
};

// "Avaliações Feitas": the evaluations recorded in the evaluation program's
// database, on a connection the window holds while it is open.
class TFRMREAVALIACAOFEITA : public QWidget {
    Q_OBJECT
public:
    explicit TFRMREAVALIACAOFEITA(db::Connection& c, QWidget* parent = nullptr);
    ~TFRMREAVALIACAOFEITA() override;
    // Connects and fills the evaluators; false (told) when that database cannot be used.
    bool ABRE_TABELAS();
    void VIDEO_IMPRESSORA(const QString& kind);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The evaluation database is not there: told.
    static void unreachable(const QString& why);

    db::Connection& db_;
    std::unique_ptr<db::Connection> evaluations_;
    QComboBox* evaluators_;
    ui::PeriodEdits* period_;
    reportwindow::ReportButtons buttons_;
};

void registerEvaluationWindows(ui::FunctionWindows& windows);

} // namespace qv::reports
