#pragma once
#include "platform/ui/fieldchain.h"
#include "platform/ui/forward.h"
#include "platform/ui/frameservices.h"
#include "receipts/daygrid.h"
#include "receipts/itemlists.h"
#include "receipts/paymentforms.h"
#include "receipts/posting.h"
#include "receipts/receiptdesk.h"
#include "settingsdata/parameterrow.h"

#include <QWidget>
#include <array>
#include <memory>

namespace qv::receipts {

class MemberRowsModel;

// The cash desk's receipts window: one member's receipt after another, kept
// open between them. The member window hands its member over (takeMember).
class TFRMRECEBIMENTOS : public QWidget, public ui::MemberDesk {
    Q_OBJECT
public:
    explicit TFRMRECEBIMENTOS(db::Connection& db, QWidget* parent = nullptr);
    ~TFRMRECEBIMENTOS() override;

    // Opens the tables and shows the search state; false (after telling the
    // user) when the window cannot work and must close.
    bool FormShow();

    // Cancela, the receptionist when given, the number panel, the number and
    // Enter: what the cashier would do to start on this member.
    void takeMember(const QString& number, const std::optional<QString>& receptionist) override;

    ReceiptDesk& desk() { return *desk_; }
    const ReceiptInProgress& receipt() const { return desk_->receipt(); }
    // The scratch tables of this window's connection.
    static QString otherItemsTable() { return ScratchList::tableOf(ScratchList::Kind::OtherItems); }
    static QString lockersTable() { return ScratchList::tableOf(ScratchList::Kind::Lockers); }
    // The day the agenda panel shows.
    const DayGrid& agendaGrid() const { return agendaGrid_; }
    // How the receipt's total was paid, as the payment-forms dialog left it.
    const PaymentForms& payment() const { return payment_; }

public slots:
    void BBNCANCELAClick();
    void PNLMATRICULAClick();
    void PNLNOMEClick();
    void EDTMATRICULAChange();
    // A key typed into the member edit (13 is Enter); false when discarded.
    bool EDTMATRICULAKeyPress(int key);
    bool EDTRECEPCIONISTAKeyPress(int key);
    void DBGALUNOSDblClick();

    // The manual discount or surcharge of the plan or of the month last ticked.
    void PNLDESCONTOClick();
    void PNLACRESCIMOClick();
    bool EDTDESCACREKeyPress(int key);
    void BBNCONFIRMADESCACREClick();
    void BBNCANCELADESCACREClick();
    // An item's discount (0 enrolment, 1 medical, 2 functional re-evaluation,
    // 3 functional, 4 nutritional evaluation).
    void itemDiscountClick(int item);
    bool EDTEXTRAKeyPress(int key);
    void BBNCONFIRMAEXTRAClick();
    void BBNCANCELAEXTRAClick();
    // The member's note.
    void BBNMENSAGEMClick();
    void BBNLIMPAClick();
    void BBNCONFIRMA1Click();
    void PNLATIVIDADESClick();
    void LBATIVIDADESClick();

    // The single items: the enrolment and the evaluations (item as in
    // ReceiptItem), ticked or unticked by the cashier or by code.
    void CBMATRICULAClick(bool checked);
    void evaluationClick(int item, bool checked);
    // A lock charged instead of the month ticked.
    void PNLTRANCAMENTOClick();
    // The other items and the locker months.
    void CBOUTROSClick(bool checked);
    void CBARMARIOClick(bool checked);
    void DBGTEMPOUTROSDblClick();
    void DBGARMARIODblClick();
    // What was typed in the current row's discount (or surcharge) column
    // applied, as Enter or an arrow key or leaving the grid does.
    void DBGTEMPOUTROSKeyDown();
    void DBGARMARIOKeyDown();
    void BBNCONFIRMAOUTROSClick();
    void BBNCANCELAOUTROSClick();
    void BBNCONFIRMAARMARIOClick();
    void BBNCANCELAARMARIOClick();
    // The read-only agenda panel (kind 0 medical, 1 functional, 2 nutritional).
    void BBNAGENDAClick();
    void BBNRETONAAGENDAClick();
    void agendaDayClick(const QDate& day);
    void RGAGENDAAVALIACAOClick(int kind);
    // The payment-forms dialog over the receipt's total, for the posting:
    // false when it was left with Cancela (nothing handed over), otherwise
    // the split is in the receipt in progress.
    bool paymentForms();
    // Confirma: the checks, the payment split, the posting, the print after
    // the commit and the window cleared for the next member.
    void BBNCONFIRMAClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void chainFields();
    bool ABRE_TABELAS();
    void INICIALIZAR();
    void FormClose();
    bool numberMode() const { return numberMode_; }
    // The panels and the edit of a search mode; setSearchMode reads the member list afresh in its order too.
    void showSearchMode(bool byNumber);
    void setSearchMode(bool byNumber);
    void lookUp();
    void refuse(const QString& text, const QString& detail = QString());
    bool AVALIACAO_E_ATIVO();
    void MOSTRA_FOTO();
    void showMemberRows(const QString& key);
    QString currentGridMember() const;
    void showMemberState();

    // The plan or fee box ticked: the grid opens, or the box is unticked again
    // when the desk refused the line.
    void lineTicked(QCheckBox* box, bool opened);
    void CBPLANOClick(bool checked);
    void CBMENSALClick(bool checked);
    void monthClicked(int position, bool checked);
    void TNANOClick();
    void openGrid();
    void focusGrid();
    void focusOpener();
    void BBNCONFIRMAPMClick();
    void MOSTRA_TITULAR_DEPENDENTE();
    void BBRETORNAClick();
    // A dependants' check refused: the receipt cleared as Cancela does.
    bool clearIfRefused();
    void BBNCANCELAPMClick();
    void RGMUDANCAClick(bool plan);
    void chooseFromList(bool plan);
    void refreshValues();
    void refreshGrid();
    void setChecked(QCheckBox* box, bool on);
    void setAdjustButtons(bool available);
    void openAdjustPanel(Adjustment kind);
    void closeAdjustPanel();
    std::optional<Money> typedAmount(const QString& text) const;
    bool amountKey(QLineEdit* edit, int key, bool dropSecondComma);
    bool percentTyped() const;
    void showItemValues();
    void buildItemPanels();
    void setConfirmByOptions();
    void writeFailed(const QString& table);
    void showList(ScratchList& list, QTableWidget* grid, int row, int column);
    void showListTotals(ScratchList::Kind kind, const ScratchTotals& totals);
    void listKeyDown(ScratchList& list, QTableWidget* grid);
    void listItemChanged(QTableWidgetItem* item);
    void showReceptionistLabels();
    void VERIFICA_AGENDA();
    // The receptionist typed looked up; false after "Código não cadastrado !".
    bool acceptReceptionist();
    bool confirmationChecks(PlanChange& change);

    db::Connection& db_;
    settingsdata::ParameterRow sacvar_;
    settingsdata::ParameterRow sacvar2_;
    std::unique_ptr<ReceiptDesk> desk_;
    ui::FieldChain chain_ { *this };
    bool numberMode_ = true;
    bool scratchCreated_ = false;
    bool closed_ = false;
    bool GBooMostraFoto = false;
    bool PbooDoubleclickAlunos = false;
    QString GSTR_HABILITA_DESCONTOS_RECEB;
    QString gridKey_;
    // The member list's first page by number and by name, as read at the
    // window's opening: what each reset shows again. A key typed reads the
    // list afresh.
    QString photoShown_; // the member whose photo was read last; the reset reads afresh
    std::optional<Adjustment> pendingAdjust_; // the Tag of PNLDESCONTO / PNLACRESCIMO
    std::array<bool, 5> pendingItems_ {}; // the Tags of the item discount buttons
    QPushButton* extraOpener_ = nullptr; // the item discount button that opened PNLEXTRA
    ScratchList otherItems_;
    ScratchList lockers_;
    bool fillingList_ = false;
    bool gBooDescontoErro = false;
    QString RESPOSTA;
    DayGrid agendaGrid_;
    PaymentForms payment_;
    // A receipt not kept stays on the desk with its means and amounts: the
    // member and the total they were taken for, so that Confirma posts them.
    std::optional<std::pair<QString, Money>> paymentKeptFor_;

    QGroupBox* GBPESQUISA = nullptr;
    QPushButton* PNLMATRICULA = nullptr;
    QPushButton* PNLNOME = nullptr;
    QLineEdit* EDTMATRICULA = nullptr;
    QLabel* LBLRECEPCIONISTA = nullptr;
    QLineEdit* EDTRECEPCIONISTA = nullptr;
    QLabel* LBLNOME = nullptr;
    QLabel* Image1 = nullptr;
    QTableView* DBGALUNOS = nullptr;
    MemberRowsModel* members_ = nullptr;
    QGroupBox* GBOPCOES = nullptr;
    QCheckBox* CBMATRICULA = nullptr;
    QCheckBox* CBMEDICA = nullptr;
    QCheckBox* CBREAVALIACAO = nullptr;
    QCheckBox* CBFUNCIONAL = nullptr;
    QCheckBox* CBNUTRICIONISTA = nullptr;
    QCheckBox* CBMENSAL = nullptr;
    QCheckBox* CBPLANO = nullptr;
    QCheckBox* CBOUTROS = nullptr;
    QCheckBox* CBARMARIO = nullptr;
    QGroupBox* RGMUDANCA = nullptr;
    QRadioButton* mudancaPlano_ = nullptr;
    QRadioButton* mudancaMensalidade_ = nullptr;
    QGroupBox* GBRECEBIMENTOS = nullptr;
    QLabel* Panel24 = nullptr;
    QLabel* PNLVALMEN = nullptr;
    QLabel* PNLVALTOTAL = nullptr;
    std::array<QLabel*, 5> itemValues_ {}; // PNLVALMAT ... PNLVALNUT
    std::array<QPushButton*, 5> itemDiscounts_ {}; // PNLDESCMATRICULA ... PNLDESCNUTRICIONISTA
    QLabel* PNLDESCRICAO = nullptr;
    QWidget* gridPanel_ = nullptr;
    QTabWidget* TNANO = nullptr;
    std::array<QCheckBox*, kGridMonths> boxes_ {};
    std::array<QLabel*, kGridMonths> panels_ {};
    QGroupBox* RGMOSTRA = nullptr;
    QRadioButton* mostraData_ = nullptr;
    QRadioButton* mostraValor_ = nullptr;
    QLabel* LBLVALOR = nullptr;
    QLabel* LBLNUMERODEMESES = nullptr;
    QLabel* DBEDTMESES = nullptr;
    QLabel* DBText1 = nullptr;
    QPushButton* BBNCONFIRMAPM = nullptr;
    QPushButton* BBNCANCELAPM = nullptr;
    QPushButton* PNLTRANCAMENTO = nullptr;
    QPushButton* PNLDESCONTO = nullptr;
    QPushButton* PNLACRESCIMO = nullptr;
    QWidget* PNLDESCACRE = nullptr;
    QGroupBox* GBDESCACREVALOR = nullptr;
    QLabel* LBLDESCONTOACRESCIMO = nullptr;
    QLineEdit* EDTDESCACRE = nullptr;
    QLabel* PNLDESCONTOVALOR = nullptr;
    QLabel* PNLACRESCIMOVALOR = nullptr;
    QPushButton* BBNCONFIRMADESCACRE = nullptr;
    QPushButton* BBNCANCELADESCACRE = nullptr;
    QWidget* PNLEXTRA = nullptr;
    QLabel* LBLDESCRICAO = nullptr;
    QGroupBox* GBPERCENTUAL = nullptr;
    QLabel* LBLPERCENTUAL = nullptr;
    QLineEdit* EDTEXTRA = nullptr;
    QPushButton* BBNCONFIRMAEXTRA = nullptr;
    QPushButton* BBNCANCELAEXTRA = nullptr;
    QWidget* PNLMENSAGEM = nullptr;
    QLineEdit* DBEDTMENSAGEM = nullptr;
    QPushButton* BBNCONFIRMA1 = nullptr;
    QPushButton* BBNLIMPA = nullptr;
    QWidget* PNLPLANOMODALIDADE = nullptr;
    QLabel* Label13 = nullptr;
    QTableView* DBGPLANOS = nullptr;
    QTableView* DBGMODALIDADE = nullptr;
    QStandardItemModel* plans_ = nullptr;
    QStandardItemModel* fees_ = nullptr;
    QPushButton* PNLATIVIDADES = nullptr;
    QListWidget* LBATIVIDADES = nullptr;
    // The holder's dependants, shown after the grid's Confirma.
    QGroupBox* GBTITULARDEPENDENTES = nullptr;
    std::array<QLabel*, 13> LBLDEPENDENTES {};
    QPushButton* BBRETORNA = nullptr;
    QPushButton* BBNCONFIRMA = nullptr;
    QPushButton* BBNCANCELA = nullptr;
    QPushButton* BBNMENSAGEM = nullptr;
    QPushButton* BBNAGENDA = nullptr;
    QPushButton* BBNRETORNA = nullptr;
    QPushButton* SBIMPRESSORA = nullptr;
    QLabel* PNLVALOUT = nullptr;
    QLabel* PNLARMARIO = nullptr;
    QWidget* PNLOUTROS = nullptr;
    QTableWidget* DBGTEMPOUTROS = nullptr;
    QLabel* LBLTOTALOUTROS = nullptr;
    QLabel* LBLVALORTOTAL = nullptr;
    QPushButton* BBNCONFIRMAOUTROS = nullptr;
    QPushButton* BBNCANCELAOUTROS = nullptr;
    QWidget* PNLARMARIORECEB = nullptr;
    QTableWidget* DBGARMARIO = nullptr;
    QLabel* LBLTOTALARMARIO = nullptr;
    QPushButton* BBNCONFIRMAARMARIO = nullptr;
    QPushButton* BBNCANCELAARMARIO = nullptr;
    QWidget* PNLAGENDA = nullptr;
    QTableWidget* SGAGENDA1 = nullptr;
    QCalendarWidget* agendaCalendar_ = nullptr; // MonthCalendar1 of the panel
    QGroupBox* RGAGENDAAVALIACAO = nullptr;
    std::array<QRadioButton*, 3> agendaKinds_ {};
    QPushButton* BBNRETONAAGENDA = nullptr;
};

// Plugs the window into its menu entry.
void registerWindows(ui::FunctionWindows& windows);

// The question the receipt's posting puts for each booking it moved: its ticket printed or not.
bool askRescheduleTicket();

} // namespace qv::receipts
