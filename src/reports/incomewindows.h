#pragma once
#include "platform/db/connection.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/firstshow.h"
#include "platform/ui/forward.h"

#include <QWidget>

namespace qv::reports {

// "Relatório de Dinheiro Recebido": a period and the order inside a day.
class TFRMRESUBDINHEIRO : public QWidget {
    Q_OBJECT
public:
    explicit TFRMRESUBDINHEIRO(db::Connection& c, QWidget* parent = nullptr);
    // "V" previews, any other letter prints.
    void VIDEO_IMPRESSORA(const QString& kind);

protected:
    void showEvent(QShowEvent* event) override;

private:
    db::Connection& db_;
    ui::FirstShow firstShow_;
    ui::PeriodEdits* period_;
    ui::RadioGroup* ordenado_;
    reportwindow::ReportButtons buttons_;
};

// "Previsão de Faturamento Mensal": a range of due days of the current month.
class TFRMPREVISAOMENSAL : public QWidget {
    Q_OBJECT
public:
    explicit TFRMPREVISAOMENSAL(db::Connection& c, QWidget* parent = nullptr);
    void VIDEO_IMPRESSORA(const QString& kind);
    // Enter on a day edit; false when refused (told).
    bool dayEnter(QLineEdit* edit);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The first day "01", the last today's day, the focus on "Vídeo".
    void resetDays();
    // Empty: "Dia"; not a day of the current month: "Dia inicial" or "Dia final", cleared.
    bool checkDay(QLineEdit* edit);
    bool checkOrder();

    db::Connection& db_;
    QLineEdit* first_;
    QLineEdit* last_;
    ui::RadioGroup* ordenado_;
    reportwindow::ReportButtons buttons_;
};

} // namespace qv::reports
