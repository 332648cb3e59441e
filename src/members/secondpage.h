#pragma once
#include "members/memberpage.h"
#include "members/secondpagecheck.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qv::members {

// "… CONTINUAÇÃO": the second page of a member, over the same row buffer as
// the member window. It checks what it holds when the user returns; the
// member window saves.
class TFRMALUNOSPROXIMO : public QDialog {
    Q_OBJECT
public:
    // How the page was left.
    enum Outcome { Checked = QDialog::Accepted + 1, ReadOnly };

    TFRMALUNOSPROXIMO(db::Connection& c, MemberRow& row, MemberEdit& edit, QWidget* parent = nullptr);

    // The member window's caption and whether it shows inactive members; read
    // again at every opening.
    void prepare(const QString& ownerCaption, bool inactive);
    void FormShow();

    void BBNRETORNAClick();
    void BTNPLANOSClick();
    void BTNMODALIDADESClick();
    void BTNATIVIDADESClick();
    void SBTURMASClick();
    void SBPROCURAClick();
    void BBNREL_TURMAClick();
    void BBNRETORNA_TURClick();
    void PNLMATRICULAClick();
    void PNLNOMEClick();
    // The classes the search box finds; none (told) when nothing matches.
    QList<MemberRow> Consulta_Turmas();
    // The dynamic fee from the chosen activities, and from the stored ones.
    Money CALCULA_ATIVIDADES();
    Money CALCULA_ATIVIDADES_ATUAL();

    QLineEdit* edit(const QString& name) const { return edits_.value(name); }
    QWidget* panel(const char* name) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    QLineEdit* addEdit(const QString& name, const QString& column, int maxLength);
    void load();
    void store(const QString& name);
    void fieldEnter(const QString& name);
    bool fieldLeft(const QString& name);
    bool typedKey(QWidget* control, QKeyEvent& key);
    void focusFirst(std::initializer_list<const char*> names, const char* otherwise);
    void focus(const QString& name);
    bool dateEnter(QLineEdit* e);
    bool discountRule();
    bool dueDayRule();
    bool lockerRule();
    bool personRule(bool receptionist, bool leaving);
    void classEnter(int index);
    void showReevaluation();
    void showPlan(const PlanOrFee& plan);
    void showFee(const PlanOrFee& fee);
    void showDynamicCaptions(bool on);
    void showPanel(bool plan);
    void loadCatalogues();
    void runActivitiesPicker();
    void runFeePicker();
    void openClasses();
    void writeClass(int index, const QString& code);
    SecondPageEntries entries() const;
    // Tells the refusal and sends the user where it says; always false.
    bool refuse(const PageRefusal& refusal);
    Money amountToReceive() const;
    std::array<QString, 6> classTexts() const;
    QString setting(bool second, const char* column) const;
    bool on(bool second, const char* column) const { return setting(second, column) == u"Sim"; }

    db::Connection& c_;
    MemberRow& row_;
    MemberEdit& edit_;
    QString ownerCaption_;
    bool inactive_ = false;
    bool inserting_ = false;
    bool loading_ = false;
    bool checking_ = false;
    int turmasTag_ = 0;
    bool byDescription_ = false;
    QHash<QString, QString> rights_;
    QList<PlanOrFee> plans_, feeTypes_;
    QList<Activity> activities_;
    Money planValue_, feeValue_;

    QHash<QString, QLineEdit*> edits_;
    QHash<QString, QString> columns_;
    QComboBox* desconto_ = nullptr;
    QComboBox* vencimento_ = nullptr;
    QComboBox* recebeEmail_ = nullptr;
    QCheckBox* nfc_ = nullptr;
    QCheckBox* gympass_ = nullptr;
    QLabel* descontoCaption_ = nullptr;
    QLabel* usuRecep_ = nullptr;
    QLabel* nome_ = nullptr;
    QLabel* reavaliacao_ = nullptr;
    QGroupBox* planos_ = nullptr;
    QGroupBox* modalidades_ = nullptr;
    QHash<QString, QLabel*> labels_;
    QToolButton* btnPlanos_ = nullptr;
    QToolButton* btnModalidades_ = nullptr;
    QToolButton* btnAtividades_ = nullptr;
    QToolButton* sbTurmas_ = nullptr;
    QToolButton* retorna_ = nullptr;
    QFrame* turmas_ = nullptr;
    QLineEdit* procura_ = nullptr;
    QLabel* pnlMatricula_ = nullptr;
    QLabel* pnlNome_ = nullptr;
    QToolButton* sbProcura_ = nullptr;
};

} // namespace qv::members
