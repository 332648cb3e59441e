#pragma once
#include "members/reactivation.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <memory>

namespace qv::members {

class MemberListGrid;
class MemberSearchPanel;

// "Ativar alunos": inactive members collected from their list and brought
// back together by Confirma.
class TFRMALUNOLIBERA final : public QDialog {
    Q_OBJECT
public:
    TFRMALUNOLIBERA(db::Connection& c, db::Connection* portal, const QString& receptionist, QWidget* parent = nullptr);
    ~TFRMALUNOLIBERA() override;

    // Settings; false (told) when the window must close.
    bool ABRE_TABELAS();
    // The inactive member joins the list of those to come back.
    void collect(const QString& matricula);
    void BBNCONFIRMAClick();
    const Reactivation& reactivation() const { return *reactivation_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void MOSTRA_FOTO();
    void showCollected();

    db::Connection& db_;
    db::Connection* portal_;
    QString receptionist_;
    std::unique_ptr<Reactivation> reactivation_;
    bool numberFirst_ = true;
    MemberSearchPanel* search_ = nullptr;
    MemberListGrid* grid_ = nullptr;
    QLabel* image_ = nullptr;
    QTableView* collected_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QToolButton* confirma_ = nullptr;
    QToolButton* cancela_ = nullptr;
};

void registerReactivationWindow(ui::FunctionWindows& windows);

} // namespace qv::members
