#pragma once
#include "followup/callwindow.h"
#include "platform/ui/forward.h"

#include <QDate>

namespace qv::followup {

// "Tele-Marketing - Controle de Alunos Ausentes": members whose latest access
// lies more than a number of days back.
class TFRMRETELECONTROLEAUSENTE : public CallWindow {
    Q_OBJECT
public:
    explicit TFRMRETELECONTROLEAUSENTE(ui::WindowContext& context);

protected:
    std::optional<Candidates> candidates() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ui::RadioGroup* payers_ = nullptr;
    QLineEdit* days_ = nullptr;
    // The month a payer must have paid: the one of the day the window opened.
    QDate opened_;
};

// A telephone list over a period of dates (the first of the month to today,
// Enter on the final date going to "Filtrar"); each list configures it.
struct PeriodCallConfig {
    QString windowClass;
    QString caption;
    QString gridName;
    QString listTable = QStringLiteral("ALUNOS");
    bool feeChoice = true;
    // The list in the order of a date of the person's row, latest first:
    // its column, caption and search button; none when empty.
    QString dateColumn;
    QString dateCaption;
    QString dateButton = QStringLiteral("PNLSAIDA");
    std::function<PanelConfig()> panel;
    // The candidates of the period, for lists that add no filter of their own.
    std::function<Candidates(const db::Dialect&, const QDate& first, const QDate& last, const FeeFilter& fee)> candidates;
};

class PeriodCallWindow : public CallWindow {
    Q_OBJECT
public:
    PeriodCallWindow(ui::WindowContext& context, PeriodCallConfig config);

protected:
    // For a list that adds filters before the period: it builds the window
    // itself, once its own members stand.
    PeriodCallWindow(ui::WindowContext& context, PeriodCallConfig config, bool buildNow);
    void buildPeriod(const std::function<void(QBoxLayout* filterRow)>& before = {});
    std::optional<Candidates> candidates() override;

    ui::PeriodEdits* period_ = nullptr;

private:
    PeriodCallConfig config_;
};

// "Tele-Marketing - Controle de Alunos Novos / Retornos": members enrolled in
// a period, or registered again in it.
class TFRMRETELECONTROLEALUNOSNOVOS : public PeriodCallWindow {
    Q_OBJECT
public:
    explicit TFRMRETELECONTROLEALUNOSNOVOS(ui::WindowContext& context);
    bool returning() const;

protected:
    std::optional<Candidates> candidates() override;
    CallPanel* panelFor() override;
    void listed() override;

private:
    ui::RadioGroup* kind_ = nullptr;
    QPushButton* dateMode_ = nullptr;
    bool listedReturning_ = false;
};

// "Tele-Marketing - Controle de Alunos Inadimplentes": members whose due day
// lies in a stretch of one month and who have not paid it.
class TFRMRETELECONTROLEINADIMPLENTES : public PeriodCallWindow {
    Q_OBJECT
public:
    explicit TFRMRETELECONTROLEINADIMPLENTES(ui::WindowContext& context);
    void RGMENSALPLANOATIVIDADEClick();

protected:
    std::optional<Candidates> candidates() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ui::RadioGroup* basis_ = nullptr;
    QLabel* basisLabel_ = nullptr;
    QComboBox* code_ = nullptr;
};

// Plugs the telephone lists into their menu entries.
void registerCallWindows(ui::FunctionWindows& windows);

} // namespace qv::followup
