#pragma once
#include "cashregister/cashwindow.h"
#include "followup/dayproductivity.h"
#include "followup/telecall.h"
#include "platform/ui/firstshow.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <array>

namespace qv::followup {

class CallPanel;

// "Produtividade do dia": the calls due today per list, pending and done,
// for everybody or one member of staff; opens the call window over them.
class TFRMPRODUTIVIDADEREC : public QDialog {
    Q_OBJECT
public:
    explicit TFRMPRODUTIVIDADEREC(ui::WindowContext& context);
    TFRMPRODUTIVIDADEREC(db::Connection& c, QWidget* parent = nullptr);
    bool ABRE_TABELAS();
    // FormShow: the staff list, then the lists at once. False when the window closes.
    bool FormShow();
    void BBNSELECIONARClick();
    bool Gera_Dados();
    void VIDEO_IMPRESSORA(const QString& kind);
    void BBNTLEMARKETINGClick();
    const DayLists& lists() const { return lists_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void closeLater();
    void showCounts();

    db::Connection& db_;
    DayLists lists_;
    std::array<QCheckBox*, 6> boxes_ {};
    std::array<QLabel*, 6> pendingLabels_ {};
    std::array<QLabel*, 6> doneLabels_ {};
    QLabel* staffLabel_ = nullptr;
    QComboBox* staff_ = nullptr;
    QPushButton* select_ = nullptr;
    QPushButton* tele_ = nullptr;
    QPushButton* video_ = nullptr;
    QPushButton* print_ = nullptr;
    ui::FirstShow firstShow_;
};

// "Tele-Marketing": the day's pending lists on seven pages; a double click
// opens the call panel of the person, Confirma writes the call.
class TFRMTELEPRODUTIVIDADE : public QDialog {
    Q_OBJECT
public:
    TFRMTELEPRODUTIVIDADE(db::Connection& c, const DayLists& lists, QWidget* parent = nullptr);
    // FormShow: the tables, then the receptionist gate. False when the window closes.
    bool FormShow();
    // The call of the current row of a page's list; nothing on an empty list.
    void MOSTRA_DADOS(DayList page);
    void MOSTRA_DADOS_AUSENTES() { MOSTRA_DADOS(Absent); }
    void MOSTRA_DADOS_EVASAO() { MOSTRA_DADOS(Dropouts); }
    void MOSTRA_DADOS_NOVOS() { MOSTRA_DADOS(New); }
    void MOSTRA_DADOS_RETORNOS() { MOSTRA_DADOS(Returning); }
    void MOSTRA_DADOS_VISITANTES() { MOSTRA_DADOS(Visitors); }
    // The defaulter page shown gives the row.
    void MOSTRA_DADOS_INADIMPLENTES();
    void confirmClick();
    void cancelClick();
    QTabWidget* pages() const { return pages_; }
    QTableView* grid(DayList page) const { return grids_[page]; }
    CallPanel* openPanel() const { return current_; }
    const Call& call() const { return call_; }
    QString receptionist() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void backToList();
    void closeLater();

    db::Connection& db_;
    const DayLists& lists_;
    QTabWidget* pages_ = nullptr;
    std::array<QTableView*, kDayLists> grids_ {};
    std::array<CallPanel*, kDayLists> panels_ {};
    CallPanel* current_ = nullptr;
    cashregister::ReceptionistEntry gate_;
    Call call_;
    ui::FirstShow firstShow_;
};

void registerProductivityWindows(ui::FunctionWindows& windows);

} // namespace qv::followup
