#pragma once
#include "members/memberpage.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <functional>

namespace qv::members {

// The plan and the fee-type pickers: a grid of the catalogue ordered by code
// or by description (a click on the title), Confirma (or a double click) and
// Cancela. They hand the choice back through the member edit.
class CataloguePicker : public QDialog {
    Q_OBJECT
public:
    void BBNCONFIRMAClick();
    void BBNCANCELAClick();
    // Title click: order by code (0) or description (1).
    void orderBy(int column);
    // Stands on the item with that code, or on the first.
    void locate(const QString& code);
    QString currentCode() const;
    QTableView* grid() const { return grid_; }

protected:
    CataloguePicker(MemberEdit& edit, QList<PlanOrFee> items, bool inserting, QWidget* parent);
    void build(const QString& gridName, const QString& codeCaption, bool showValue);
    const PlanOrFee* current() const;
    virtual void choose(const PlanOrFee& item) = 0;
    virtual bool mayCancel() = 0;
    void fill();

    MemberEdit& edit_;
    QList<PlanOrFee> items_;
    bool inserting_;
    bool plan_ = true;
    bool byDescription_ = false;
    QTableView* grid_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QLabel* code_ = nullptr;
    QLabel* numero_ = nullptr;
    QLabel* valor_ = nullptr;
};

// "Selecionar Plano". Done with 1 for a plan chosen, 2 for "Sem Plano".
class TFRMSPLANOS : public CataloguePicker {
    Q_OBJECT
public:
    enum { NoPlan = 2 };
    TFRMSPLANOS(MemberEdit& edit, QList<PlanOrFee> plans, bool inserting, QWidget* parent = nullptr);
    void BBNSEMPLANOClick();

protected:
    void choose(const PlanOrFee& item) override;
    bool mayCancel() override;
};

// "Selecionar Mensalidades"; with dynamic fees the value comes from the
// activities, so none is shown.
class TFRMSMODALIDADES : public CataloguePicker {
    Q_OBJECT
public:
    TFRMSMODALIDADES(MemberEdit& edit, QList<PlanOrFee> feeTypes, bool inserting, bool dynamic, QWidget* parent = nullptr);

protected:
    void choose(const PlanOrFee& item) override;
    bool mayCancel() override;
};

// "Selecionar Atividades": the registered activities on the left, the
// member's on the right, as many as the plan or fee type takes.
class TFRMSATIVIDADES : public QDialog {
    Q_OBJECT
public:
    // permitted: the NUMERO of the plan (planShown) or of the fee type.
    TFRMSATIVIDADES(MemberEdit& edit, QList<Activity> registered, QStringList stored, int permitted, bool planShown,
        bool inserting, QWidget* parent = nullptr);

    void BTNUMClick();
    void BTNTODOSClick();
    void BTNVOLTAUMClick();
    void BTNVOLTATODOSClick();
    void BBNCONFIRMAClick();
    void BBNCANCELAClick();
    QListWidget* options() const { return opcao_; }
    QListWidget* chosen() const { return escolhido_; }

private:
    QStringList entries(const QListWidget* list) const;
    void move(QListWidget* from, QListWidget* to, int row);

    MemberEdit& edit_;
    int permitted_;
    bool inserting_;
    QListWidget* opcao_;
    QListWidget* escolhido_;
};

// "Consulta por Turma": the classes found; a double click on one that has
// room puts it in the member's first free class, once confirmed.
class TFRMPESQUISATURMAS : public QDialog {
    Q_OBJECT
public:
    // write: puts the code in the first empty class of the member; false when
    // all six are taken.
    using Writer = std::function<bool(const QString& code)>;
    TFRMPESQUISATURMAS(QList<MemberRow> classes, Writer write, QWidget* parent = nullptr);
    void DBGTURMASDblClick(int row);
    QTableView* grid() const { return grid_; }

private:
    QList<MemberRow> classes_;
    Writer write_;
    QTableView* grid_;
    QStandardItemModel* model_ = nullptr;
};

} // namespace qv::members
