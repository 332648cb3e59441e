#pragma once
#include "members/courtesy.h"
#include "members/monthsituation.h"
#include "platform/ui/forward.h"

#include <QDialog>

namespace qv::members {

class MemberListGrid;
class MemberSearchPanel;

// "Mês de Cortesia": a member's twelve months of a year; a double click on
// an empty month gives it as a courtesy, on a courtesy month takes it back.
class TFRMCORTESIA final : public QDialog {
    Q_OBJECT
public:
    explicit TFRMCORTESIA(db::Connection& c, QWidget* parent = nullptr);

    bool ABRE_TABELAS();
    // Shows the member's months of the year shown; false when the year has no row.
    bool ALUNOSONLINE();
    void SITUACAOONLINE();
    void selectMember(const QString& matricula);
    void SBINCLUIRClick();
    void SBDIMINUIRClick();
    void BBNPESQUISAClick();
    // The double click on the panel of a month, 1 to 12.
    void monthDoubleClick(int month);

    int shownYear() const { return year_; }
    const QString& selected() const { return selected_; }
    const MonthPanels& panels() const { return panels_; }
    QLabel* monthPanel(int month) const { return months_[month - 1]; }
    MemberSearchPanel* search() const { return search_; }
    MemberListGrid* grid() const { return grid_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MOSTRA_FOTO();
    void paint();

    db::Connection& db_;
    bool opened_ = false;
    QString selected_;
    int year_ = 0;
    std::optional<MemberYear> member_;
    MonthPanels panels_;
    QWidget* searchPage_;
    QWidget* monthPage_;
    MemberSearchPanel* search_;
    MemberListGrid* grid_;
    QLabel* matricula_;
    QLabel* nome_;
    QLabel* vencimento_;
    QLabel* months_[12];
    QLabel* ano_;
    QRadioButton* valor_;
    QRadioButton* data_;
    QWidget* tipo_;
    QLabel* foto_;
    QToolButton* pesquisa_;
};

} // namespace qv::members
