#pragma once
#include "platform/db/connection.h"
#include "platform/ui/forward.h"
#include "reports/charts.h"
#include "reports/reportwindowkit.h"

#include <QWidget>
#include <functional>

namespace qv::charts {
class ChartPanel;
}

namespace qv::reports {

// What every chart window has: its inputs at the left, "Gerar Gráfico",
// "Impressora" (off until a chart stands) and "Sair", and the chart.
class ChartWindow : public QWidget {
    Q_OBJECT
public:
    // "Gerar Gráfico".
    virtual void GERAR_GRAFICO() = 0;
    // "Impressora": the chart shown, landscape, on the printer the user picks.
    void IMPRIME();
    charts::ChartPanel* chart() const { return shown_; }

protected:
    ChartWindow(db::Connection& c, const QString& name, const QString& caption, QWidget* parent);
    // A chart of the window; the first one made is shown.
    charts::ChartPanel* addChart(const QString& name, const QString& initialTitle);
    void showChart(charts::ChartPanel* panel, const charts::ChartSpec& definition);
    void switchTo(charts::ChartPanel* panel);
    // "Gravando na tabela !" "Banco de Dados", then the window closes.
    void databaseFailed(const QString& error);
    // The chart's reading, under the window's progress box (a statement over
    // years of rows): false when "Cancela" stopped it, the chart as it was.
    bool read(const std::function<void()>& work);

    db::Connection& db_;
    QHBoxLayout* inputs_;
    QVBoxLayout* charts_;
    QToolButton* gerar_;
    QToolButton* imprime_;
    QToolButton* retorna_;
    charts::ChartPanel* shown_ = nullptr;
};

// "Gráfico de Faturamento Mensal".
class TFRMREGMENSAL : public ChartWindow {
    Q_OBJECT
public:
    explicit TFRMREGMENSAL(db::Connection& c, QWidget* parent = nullptr);
    void GERAR_GRAFICO() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    ui::MonthYearEdits* edits_;
    QLineEdit* month_;
    QLineEdit* year_;
};

// "Gráfico de Faturamento Anual".
class TFRMREGANUAL : public ChartWindow {
    Q_OBJECT
public:
    explicit TFRMREGANUAL(db::Connection& c, QWidget* parent = nullptr);
    void GERAR_GRAFICO() override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* year_;
};

// "Total Alunos por Mensalidade / Planos".
class TFRMREGMENSALPLANO : public ChartWindow {
    Q_OBJECT
public:
    explicit TFRMREGMENSALPLANO(db::Connection& c, QWidget* parent = nullptr);
    void GERAR_GRAFICO() override;

private:
    ui::PeriodEdits* period_;
};

// "Frequência (Quantidade X Hora - Período)", and with weekday the window of
// one weekday in the period (TFRMGFREQUENCIADIASEMANA). Its scratch table
// lives as long as it.
class TFRMREGFREQUENCIA : public ChartWindow {
    Q_OBJECT
public:
    TFRMREGFREQUENCIA(db::Connection& c, bool weekday, QWidget* parent = nullptr);
    ~TFRMREGFREQUENCIA() override;
    // Creates the scratch table; false (told) when it cannot.
    bool ABRE_TABELAS();
    void GERAR_GRAFICO() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showOrder();

    bool weekday_;
    WindowScratchTable scratch_;
    ui::PeriodEdits* period_;
    ui::RadioGroup* order_;
    ui::RadioGroup* days_ = nullptr;
    std::array<charts::ChartPanel*, 3> panels_ {};
};

void registerChartWindows(ui::FunctionWindows& windows);

} // namespace qv::reports
