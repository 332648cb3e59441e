#pragma once
#include "members/memberpage.h"
#include "members/secondpagecheck.h"
#include "platform/ui/fieldchain.h"
#include "platform/ui/formmodes.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <array>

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

    // An edit by its object name, for tests.
    QLineEdit* edit(const QString& name) const;
    QWidget* panel(const char* name) const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Shape { Text, Upper, Lower, Date, Phone };
    // An edit bound to its column of the row.
    struct Bound {
        QLineEdit* edit;
        QString column;
        Shape shape;
        QString keys; // besides Backspace and Enter; empty: any
    };
    // The rights of the user at the desk, as Usuarios holds them.
    struct Rights {
        bool found = false;
        QString ALT_USU_RECEP, R_RECEBE_DESC_MENSALIDADE, C_INATIVAR, C_BLOQUEIAVENCIMENTO;
    };

    void build();
    QLineEdit* addEdit(const char* name, const char* column, int maxLength, Shape shape, const char* keys);
    const Bound* boundOf(const QObject* control) const;
    void chainFields();
    void load();
    void storeEdit(const Bound& b);
    void storeChoice(QWidget* choice);
    bool fieldLeft(QWidget* field);
    // A key typed into a field: true when the field takes no such key.
    bool fieldKey(QWidget* field, QKeyEvent& key);
    // The field an event is on (a combo box's edit stands for the box), or none.
    QWidget* fieldOf(QObject* watched) const;
    QWidget* firstShown(std::initializer_list<QWidget*> fields, QWidget* otherwise) const;
    void focus(QWidget* field);
    bool dateEnter(QLineEdit* e);
    bool discountRule();
    bool dueDayRule();
    bool lockerRule();
    bool personRule(bool receptionist, bool leaving);
    bool classEnter(int index);
    void readRights();
    void showPerson();
    void enableByRights();
    void showPlanOrFee();
    void showReevaluation();
    void showPlan(const PlanOrFee& plan);
    void showFee(const PlanOrFee& fee);
    Money showDynamicFee(Money sum, const PlanOrFee& fee, bool percent);
    void showDynamicCaptions(bool on);
    void showPanel(bool plan);
    void loadCatalogues();
    void runActivitiesPicker();
    void runFeePicker();
    void openClasses();
    std::array<QLineEdit*, 6> classEdits() const;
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
    // Browse: an inactive member, read only; Insert or Edit as the member window.
    using Mode = ui::FormModes::Mode;
    ui::FormModes modes_ { *this };
    ui::FieldChain chain_ { *this };
    bool inserting() const { return modes_.mode() == Mode::Insert; }
    QString ownerCaption_;
    bool loading_ = false;
    bool checking_ = false;
    int turmasTag_ = 0;
    bool byDescription_ = false;
    Rights rights_;
    QList<PlanOrFee> plans_, feeTypes_;
    QList<Activity> activities_;
    Money planValue_, feeValue_;
    QList<Bound> bound_; // in the order they are made

    // The controls, by their object names.
    QLineEdit* DBEDTPUBLICIDADE = nullptr;
    QLineEdit* DBEDTINCLUSAO = nullptr;
    QLineEdit* DBEDTCADASTRO = nullptr;
    QLineEdit* DBEDTSAIDA = nullptr;
    QLineEdit* DBEDTOBSERVACAO = nullptr;
    QLineEdit* DBEDTMEDICA = nullptr;
    QLineEdit* DBEDTFUNCIONAL = nullptr;
    QLineEdit* DBEDTNUTRI = nullptr;
    QLineEdit* DBEDTPROFISSAO = nullptr;
    QLineEdit* DBEDTEMPRESA = nullptr;
    QLineEdit* DBEDTTELEFONECOM = nullptr;
    QLineEdit* DBEDTEMAIL = nullptr;
    QLineEdit* DBEDTARMARIO = nullptr;
    QLineEdit* DBEDTUSUARIO = nullptr;
    QLineEdit* DBEDTRECEPCIONITA = nullptr;
    QLineEdit* DBEDTTURMA_A = nullptr;
    QLineEdit* DBEDTTURMA_B = nullptr;
    QLineEdit* DBEDTTURMA_C = nullptr;
    QLineEdit* DBEDTTURMA_D = nullptr;
    QLineEdit* DBEDTTURMA_E = nullptr;
    QLineEdit* DBEDTTURMA_F = nullptr;
    QComboBox* DBCBDESCONTO = nullptr;
    QComboBox* DBCBVENCIMENTO = nullptr;
    QComboBox* DBCBRECEBE_EMAIL = nullptr;
    QCheckBox* DBCBNFC = nullptr;
    QCheckBox* DBCBGynpass = nullptr;
    QLabel* LBLDESCONTO = nullptr;
    QLabel* LBLUSU_RECEP = nullptr;
    QLabel* LBLNOME = nullptr;
    QLabel* LBLRAVALIACAO = nullptr;
    QGroupBox* PNLPLANOS = nullptr;
    QLabel* LBLPLANO = nullptr;
    QLabel* LBLNATIVIDADES = nullptr;
    QLabel* LBLMESES = nullptr;
    QLabel* LBLVALORPLANO = nullptr;
    QGroupBox* PNLMODALIDADES = nullptr;
    QLabel* LBLMODALIDADE = nullptr;
    QLabel* LBLNUMERO = nullptr;
    QLabel* LBLVALORMODALIDADE = nullptr;
    QLabel* LBLPRECONORMAL = nullptr;
    QLabel* LBLPRECONORMAL_CAPTION = nullptr;
    QLabel* LBLDESCONTOMODALIDADE = nullptr;
    QLabel* LBLDESCONTOMODALIDADE_CAPTION = nullptr;
    QToolButton* BTNPLANOS = nullptr;
    QToolButton* BTNMODALIDADES = nullptr;
    QToolButton* BTNATIVIDADES = nullptr;
    QToolButton* SBTURMAS = nullptr;
    QToolButton* BBNRETORNA = nullptr;
    QFrame* PNLTURMAS = nullptr;
    QLineEdit* EDTTURMAS1 = nullptr;
    QLabel* PNLMATRICULA = nullptr;
    QLabel* PNLNOME = nullptr;
    QToolButton* SBPROCURA = nullptr;
    QToolButton* BBNREL_TURMA = nullptr;
    QToolButton* BBNRETORNA_TUR = nullptr;
};

} // namespace qv::members
