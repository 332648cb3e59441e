#pragma once
#include "followup/callwindow.h"

#include <QDate>

namespace qv::shell {
class FunctionWindows;
}
namespace qv::ui {
class PeriodEdits;
}

namespace qv::followup {

// "Tele-Marketing - Controle de Alunos Ausentes": members whose latest access
// lies more than a number of days back.
class TFRMRETELECONTROLEAUSENTE : public CallWindow {
    Q_OBJECT
public:
    explicit TFRMRETELECONTROLEAUSENTE(shell::WindowContext& context);

protected:
    std::optional<Candidates> candidates() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ui::RadioGroup* payers_ = nullptr;
    QLineEdit* days_ = nullptr;
    // The month a payer must have paid: the one of the day the window opened.
    QDate opened_;
};

// "Tele-Marketing - Controle de Alunos Novos / Retornos": members enrolled in
// a period, or registered again in it.
class TFRMRETELECONTROLEALUNOSNOVOS : public CallWindow {
    Q_OBJECT
public:
    explicit TFRMRETELECONTROLEALUNOSNOVOS(shell::WindowContext& context);
    bool returning() const;

protected:
    std::optional<Candidates> candidates() override;
    CallPanel* panelFor() override;
    void listed() override;

private:
    ui::RadioGroup* kind_ = nullptr;
    ui::PeriodEdits* period_ = nullptr;
    QPushButton* dateMode_ = nullptr;
    bool listedReturning_ = false;
};

// "Tele-Marketing - Controle de Evasão de Alunos": members whose exit lies in a period.
class TFRMRETELECONTROLEEVASAO : public CallWindow {
    Q_OBJECT
public:
    explicit TFRMRETELECONTROLEEVASAO(shell::WindowContext& context);

protected:
    std::optional<Candidates> candidates() override;

private:
    ui::PeriodEdits* period_ = nullptr;
};

// "Tele-Marketing - Visitantes": visitors registered in a period; the
// visitor's own row keeps the calls.
class TFRMRETELEVISITANTES : public CallWindow {
    Q_OBJECT
public:
    explicit TFRMRETELEVISITANTES(shell::WindowContext& context);

protected:
    std::optional<Candidates> candidates() override;

private:
    ui::PeriodEdits* period_ = nullptr;
};

// "Tele-Marketing - Controle de Alunos Inadimplentes": members whose due day
// lies in a stretch of one month and who have not paid it.
class TFRMRETELECONTROLEINADIMPLENTES : public CallWindow {
    Q_OBJECT
public:
    explicit TFRMRETELECONTROLEINADIMPLENTES(shell::WindowContext& context);
    void RGMENSALPLANOATIVIDADEClick();

protected:
    std::optional<Candidates> candidates() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ui::PeriodEdits* period_ = nullptr;
    ui::RadioGroup* basis_ = nullptr;
    QLabel* basisLabel_ = nullptr;
    QComboBox* code_ = nullptr;
    bool listedOnce_ = false;
};

// Plugs the telephone lists into their menu entries.
void registerCallWindows(shell::FunctionWindows& windows);

} // namespace qv::followup
