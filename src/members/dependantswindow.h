#pragma once
#include "members/dependants.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <memory>

namespace qv::members {

class MemberListGrid;
class MemberSearchPanel;

// The receptionist the open member window identified; empty without one.
QString deskReceptionist();

// "Dependentes": a holder, then the members whose fees he pays, each with
// his discount; Confirma rewrites the holder's family.
class TFRMALUDEPEND final : public QDialog {
    Q_OBJECT
public:
    TFRMALUDEPEND(db::Connection& c, const QString& receptionist, QWidget* parent = nullptr);
    ~TFRMALUDEPEND() override;

    // Settings and rights; false (told) when the window must close.
    bool ABRE_TABELAS();
    // The member chosen from the list: the holder, or one more dependant.
    void GRAVADEPENDENTE(const QString& matricula);
    void BBNCONFIRMAClick();
    const DependantsEdit& family() const { return *edit_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void MOSTRA_FOTO();
    void showFamily();
    void discountEdited(int row, const QString& typed);

    db::Connection& db_;
    QString receptionist_;
    std::unique_ptr<DependantsEdit> edit_;
    bool numberFirst_ = true;
    bool discountEditable_ = true;
    bool filling_ = false;
    MemberSearchPanel* search_ = nullptr;
    MemberListGrid* grid_ = nullptr;
    QLabel* holder_ = nullptr;
    QLabel* image_ = nullptr;
    QTableView* dependants_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QToolButton* confirma_ = nullptr;
    QToolButton* cancela_ = nullptr;
};

void registerDependantsWindow(ui::FunctionWindows& windows);

} // namespace qv::members
