#pragma once
#include "followup/marketinglistwindow.h"
#include "followup/presence.h"
#include "platform/ui/forward.h"

namespace qv::followup {

// "Marketing - Controle de Ausente": the active members not seen for some days.
class TFRMRECONTROLEAUSENTE : public MarketingListWindow {
    Q_OBJECT
public:
    explicit TFRMRECONTROLEAUSENTE(db::Connection& c, QWidget* parent = nullptr);
    // Enter on the days: the number rewritten, the focus on Vídeo.
    bool EDTDIASEnter();
    AbsentChoice choice() const;

protected:
    bool checkInputs() override;
    MarketingRun marketingRun() override;
    void afterRun() override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* EDTDIAS;
    ui::RadioGroup* RGORDENADO;
    ui::RadioGroup* RGPAGANTES;
};

// "Marketing - Presença de Aluno": the month's presence, day by day.
class TFRMREREPRESENCAALUNO : public MarketingListWindow {
    Q_OBJECT
public:
    explicit TFRMREREPRESENCAALUNO(db::Connection& c, QWidget* parent = nullptr);
    // The fees, activities and plans into their grids; false when one cannot be read (told).
    bool ABRE_TABELAS();
    // A double click on a row of the grid shown: its code and description chosen.
    void gridDblClick(int row);
    PresenceChoice choice() const;

protected:
    bool checkInputs() override;
    MarketingRun marketingRun() override;
    void afterRun() override;
    void showEvent(QShowEvent* event) override;

private:
    void RGTIPOClick();
    PresenceBy by() const;

    ui::MonthYearEdits* monthYear_;
    ui::RadioGroup* RGPAGANTES;
    QCheckBox* CBBolsistas;
    ui::RadioGroup* RGORDENADO;
    QCheckBox* CBDETALHADO;
    ui::RadioGroup* RGTIPO;
    QLabel* Label2;
    QLabel* Label5;
    QLineEdit* EDTMODALIDADE;
    QTableView* grids_[3];
    QStandardItemModel* models_[3] = {};
    bool shown_ = false;
};

void registerPresenceLists(ui::FunctionWindows& windows);

} // namespace qv::followup
