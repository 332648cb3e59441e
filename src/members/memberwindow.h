#pragma once
#include "members/addressblock.h"
#include "members/memberlookups.h"
#include "members/memberpage.h"
#include "members/membersave.h"
#include "members/memberservices.h"
#include "members/visitorimport.h"
#include "platform/ui/fieldchain.h"
#include "platform/ui/formmodes.h"
#include "platform/ui/forward.h"
#include "platform/ui/functionwindows.h"
#include "settingsdata/parameterrow.h"

#include <QStyle>
#include <QWidget>

namespace qv::members {

class PhotoArea;
class MemberSearchPanel;
class SuspensionGroup;
class VisitorImportPanel;
class TFRMALUNOSPROXIMO;

// "Alunos": the front-desk register of active members, one member at a time,
// with the modes told by the caption; Confirma saves record() with what the
// pages chose.
class TFRMALUNOS : public QWidget {
    Q_OBJECT
public:
    explicit TFRMALUNOS(ui::WindowContext& context, QWidget* parent = nullptr);
    ~TFRMALUNOS() override;

    // Opening: the tables, the cash date, the rights; false (told) when the
    // window closes.
    bool ABRE_TABELAS();
    void ATIVA_BOTOES();
    void DESATIVA_BOTOES();

    void SBINCLUIRClick();
    void SBALTERARClick();
    void SBEXCLUIRClick();
    void SBPROCURAClick();
    void SBCONSULTAALUNOINATIVOClick();
    void SBRECEBIMENTOClick();
    void BBNCANCELAClick();
    // Carries out the insert, change or deletion the caption names.
    void BBNCONFIRMAClick();
    void PNLCEPClick();
    // Limpa: the photo goes with the save; in a change only with the rights.
    void PNLLIMPAClick();
    // "Importação de Visitantes": a visitor chosen in the panel becomes a new member.
    void SBIMPORTACAO_VISITANTEClick();
    PhotoArea* photoArea() const { return photoArea_; }
    VisitorImportPanel* importPanel() const { return importPanel_; }
    void EDTRECEPCIONISTAKeyPress();
    void Mostra_Plano_Mensalidade();
    // "Próximo": the second page of the member, over the same row.
    void BBNPROXIMOClick();
    TFRMALUNOSPROXIMO* secondPage() const { return secondPage_; }
    // What the pages of this member edit share.
    MemberEdit& memberEdit() { return memberEdit_; }
    // The receipts button as the cash register, the pending confirmation and
    // the operator closing allow.
    void refreshReceiptsButton();
    // "Histórico" and "Filiação": the history memo and the parents' panel, shown or hidden.
    void SBHISTORICOClick();
    void SBFILIACAOClick();

    // The member the window stands on, as read.
    const MemberRow& current() const { return row_; }
    // The member as the edits hold it now: what a save writes.
    MemberRow record() const;
    // Moves to a member of the table shown.
    void standOn(const QString& matricula);
    QDate cashDate() const { return PDatDataCaixa; }
    QString receptionistCode() const { return RECEPCIONISTA_CODIGO; }
    MemberSearchPanel* searchPanel() const { return search_; }
    QTableView* grid() const { return grid_; }
    // The user an authorised deletion was allowed by (empty when the user
    // logged in had the right).
    QString deletionAuthorisedBy() const { return deletionAuthorisedBy_; }

    QString MATRICULA_ALUNO;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    using Mode = ui::FormModes::Mode;
    // A toolbar button: what its click does, or the window of another part
    // of the program it opens (the button stays off until that window is
    // registered).
    struct Tool {
        QToolButton* TFRMALUNOS::*button;
        const char* name;
        const char* hint;
        QStyle::StandardPixmap glyph;
        const char* window;
        void (TFRMALUNOS::*click)();
    };
    // A data edit: its column, its length and the keys it takes besides
    // Backspace and Enter (empty: any); a date, or the mask a telephone shows.
    struct Field {
        QLineEdit* TFRMALUNOS::*edit;
        const char* name;
        const char* column;
        int maxLength;
        const char* keys;
        bool date;
        const char* mask;
    };
    static const Tool kTools[];
    static const Field kFields[];

    void buildWindow();
    void buildToolbar();
    void chainFields();
    void enterMode(Mode mode);
    void setCaption(const QString& caption);
    void setFieldsEnabled(bool enabled);
    void showRow(const MemberRow& row);
    void reloadGrid();
    void fetchMore(bool forward);
    void showAgreement();
    void showSituation();
    void rowChanged();
    // A key typed into a data edit: true when the edit takes no such key.
    bool fieldKey(const Field& field, QKeyEvent& key);
    void focusField(QWidget* field);
    // Enter's check of the number typed; false keeps the focus there.
    bool numberEntered();
    void postalCodeEnter();
    void showHomonyms();
    void hideHomonyms();
    void showHomonymList();
    AddressBlock::Boxes addressBoxes() const;
    AddressBlock address();
    bool dateEnter(QLineEdit* edit);
    // The focus for the end of the first page: Próximo, when it can take it.
    QWidget* nextPage() const;
    // After the agreement and the scholarship: the first suspension edit the
    // user may type in, else Próximo.
    QWidget* afterScholarship() const;
    bool openModal(const QString& windowClass);
    // A toolbar button's window of another part of the program, modal.
    void openFromToolbar(QToolButton* button, const QString& window);
    void closeWindow();
    void returnToIdle(const QString& standOn);
    void rememberPrevious();
    void applyScholarshipRight(bool editing);
    void scholarshipChosen(bool moveFocus);
    void togglePanel(QWidget* panel, QWidget* first);
    void hidePanels();
    void leaveParents();
    void panelFocusChanged(QWidget* old, QWidget* now);
    std::optional<bool> deletionAllowed(QString* authorisedBy);
    // "Pesquisa de Turmas".
    void classSearch();
    void confirmImport(const QString& visitor);
    void fillFromVisitor();

    ui::WindowContext context_;
    db::Connection& db_;
    settingsdata::ParameterRow controle_;
    settingsdata::ParameterRow controle2_;
    MemberList list_;
    MemberRow row_;
    MemberEdit memberEdit_;
    TFRMALUNOSPROXIMO* secondPage_ = nullptr;
    QDate PDatDataCaixa;
    QString RECEPCIONISTA_CODIGO, RECEPCIONISTA_NOME;
    QString pSTR_UTLIMAMATRICULA;
    QString deletionAuthorisedBy_;
    QDate SAIDA_ANTERIOR;
    QString ARMARIO_ANTERIOR;
    bool BOLSISTA_ANTERIOR = false;
    SuspensionEdit suspension_;
    QStringList agreements_;
    QList<MemberRow> gridRows_;
    bool FOTO_AUTOMATICA = false;
    bool CONSULTA_INATIVOS = false;
    bool receptionistControl_ = false;
    bool opened_ = false;
    bool closing_ = false;
    bool loadingGrid_ = false;

    ui::FormModes modes_ { *this };
    ui::FieldChain chain_ { *this };
    QWidget* toolbar_ = nullptr;
    // The controls, by their object names.
    QToolButton* SBINCLUIR = nullptr;
    QToolButton* SBALTERAR = nullptr;
    QToolButton* SBEXCLUIR = nullptr;
    QToolButton* SBCONSULTAR = nullptr;
    QToolButton* SBPROCURA = nullptr;
    QToolButton* SBRECEBIMENTO = nullptr;
    QToolButton* SBDEPENDENTE = nullptr;
    QToolButton* SBCARTEIRA = nullptr;
    QToolButton* SBCONTRATO = nullptr;
    QToolButton* SBETIQUETA = nullptr;
    QToolButton* SBLIBERA = nullptr;
    QToolButton* SBSAIDADEALUNOS = nullptr;
    QToolButton* SBCONSULTAALUNOINATIVO = nullptr;
    QToolButton* SBPRESENCA = nullptr;
    QToolButton* SBPRESENCATURMA = nullptr;
    QToolButton* SBTURMAS = nullptr;
    QToolButton* SBIMPORTACAO_VISITANTE = nullptr;
    QToolButton* SBAJUDAALUNOS = nullptr;
    QToolButton* SBSAIR = nullptr;
    QLabel* LBLRECEPCIONISTA = nullptr;
    QLineEdit* DBEDTMATRICULA = nullptr;
    QLineEdit* DBEDTNOME = nullptr;
    QLineEdit* DBEDTSEXO = nullptr;
    QLineEdit* DBEDTCEP = nullptr;
    QLineEdit* DBEDTENDERECO = nullptr;
    QLineEdit* DBEDTBAIRRO = nullptr;
    QLineEdit* DBEDTCIDADE = nullptr;
    QLineEdit* DBEDTDATA_NASCIMENTO = nullptr;
    QLineEdit* DBEDTIDENTIDADE = nullptr;
    QLineEdit* DBEDTCPF = nullptr;
    QLineEdit* DBEDTTELEFONE = nullptr;
    QLineEdit* DBEDTCELULAR = nullptr;
    QLineEdit* DBEDTRADIO = nullptr;
    QLineEdit* DBEDTRESPONSAVEL = nullptr;
    QLineEdit* DBEVALIDADE = nullptr;
    QLineEdit* DBEDTPAI = nullptr;
    QLineEdit* DBEDTPAI_NASCIMENTO = nullptr;
    QLineEdit* DBEDTPAI_EMAIL = nullptr;
    QLineEdit* DBEDTMAE = nullptr;
    QLineEdit* DBEDTMAE_NASCIMENTO = nullptr;
    QLineEdit* DBEDTMAE_EMAIL = nullptr;
    QLabel* Label15 = nullptr; // Convênio's caption: a click cancels
    QComboBox* estado_ = nullptr;
    QComboBox* convenio_ = nullptr;
    QCheckBox* bolsista_ = nullptr;
    QLineEdit* recepcionista_ = nullptr;
    QLabel* recepcionistaNome_ = nullptr;
    QLabel* status_ = nullptr;
    QLabel* planLabel_ = nullptr;
    QToolButton* confirma_ = nullptr;
    QToolButton* cancela_ = nullptr;
    QToolButton* proximo_ = nullptr;
    QToolButton* cep_ = nullptr;
    QToolButton* historicoButton_ = nullptr;
    QToolButton* filiacaoButton_ = nullptr;
    QWidget* historyPanel_ = nullptr;
    QPlainTextEdit* historico_ = nullptr;
    QWidget* parentsPanel_ = nullptr;
    QTableView* grid_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QTableView* homonymGrid_ = nullptr;
    QStandardItemModel* homonymModel_ = nullptr;
    MemberSearchPanel* search_ = nullptr;
    SuspensionGroup* suspensionGroup_ = nullptr;
    PhotoArea* photoArea_ = nullptr;
    VisitorImportPanel* importPanel_ = nullptr;
    std::optional<ImportedVisitor> visitor_; // the visitor being imported
};

// The member window's Confirma as the user meets it: the save's questions
// asked in message boxes, then its end told.
SaveResult confirmSave(db::Connection& c, const MemberSave& save, db::Connection* portal);

// Plugs the member windows into their menu entries.
void registerWindows(ui::FunctionWindows& windows);

} // namespace qv::members
