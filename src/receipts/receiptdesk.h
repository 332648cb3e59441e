#pragma once
#include "receipts/feerules.h"
#include "receipts/receiptinprogress.h"
#include "receipts/receiptmember.h"

#include <QPair>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>

namespace qv::settingsdata {
class ParameterRow;
}

namespace qv::receipts {

class PaymentForms;

// The rules of the receipt that need the database but no widget: the member
// served, the choice of plan or monthly fee and the month grid. The receipts
// window shows what this holds; tests drive it directly.
class ReceiptDesk {
public:
    ReceiptDesk(db::Connection& db, const settingsdata::ParameterRow& sacvar, const settingsdata::ParameterRow& sacvar2);

    db::Connection& db() { return db_; }
    const settingsdata::ParameterRow& sacvar() const { return sacvar_; }
    const settingsdata::ParameterRow& sacvar2() const { return sacvar2_; }

    // What the window shows of the receipt and of the member served.
    const ReceiptInProgress& receipt() const { return r; }
    const std::optional<DeskMember>& member() const { return member_; }
    const QDate& businessDay() const { return businessDay_; }
    // The plan or fee the receipt charges: chosen from the catalogue lists,
    // or the member's own once its box is ticked.
    const QString& chosenPlan() const { return MPLANO_RECEBIMENTO; }
    const QString& chosenFee() const { return MMODALIDADE_RECEBIMENTO; }
    // The base of the last fee month valued.
    const Money& monthlyBase() const { return GCurValorMensalidade; }

    enum class Mode { None, Plan, Fee };
    Mode mode() const { return mode_; }

    // The cash register's opening date rules the year tabs and every value.
    void setBusinessDay(const QDate& day);
    // The member accepted by the lookup.
    void setMember(const DeskMember& m);
    // The member's own plan or fee as the opening read it: ticking it reads it no more.
    void keepMemberLine(const std::optional<CatalogueRow>& line) { memberLine_ = line; }
    // A fresh receipt (the window's Cancela): no member, no plan or fee.
    void clear(const QDate& computerToday);
    // The receipt's values afresh, the member search as it stands.
    void resetReceipt(const QDate& computerToday);
    // The window opened: no receptionist yet, nothing of a plan received, the
    // receipt's title.
    void open(const QString& receiptTitle);
    // The receptionist accepted (or none, both empty).
    void setReceptionist(const QString& code, const QString& name);

    // The member search: the text typed forgets the plan or fee line; the
    // member the search stands on; a new look-up counts his paid plan months
    // again (countPaidPlanMonths, once he is shown with a plan).
    void forgetLineDescription();
    void pointAt(const QString& matricula);
    void newLookUp();
    void countPaidPlanMonths();
    // The member refused after the look-up (locked, inactive).
    void forgetMember();
    // The member's note as saved.
    void keepMemberNote(const QString& note);

    // A plan (or fee) chosen from its catalogue list: the other kind's choice
    // goes. The list of a kind opened: the other kind's choice goes.
    void choose(bool plan, const QString& code);
    void forgetChoiceOtherThan(bool plan);

    // A manual discount or surcharge of the plan or of the fee month last
    // ticked: begun, then typed (as text and amount). None when no month
    // ticked now is there to take it.
    void startAdjustment();
    std::optional<Adjusted> adjust(Adjustment kind, const QString& text, Money typed, bool percent);

    // The enrolment ticked at its price; an item unticked.
    void chargeEnrolment(Money price);
    void unchargeItem(int item);
    // An evaluation box: its booking check begun (a scheduled kind books
    // afresh from the business day), unticked (with or without giving the
    // option back), asked whether a booking ahead is looked up (once a
    // receipt), a booking ahead kept, charged at its price, booked by its
    // calendar (which writes into the receipt) and counted in the total.
    void startEvaluation(int item, bool scheduledKind);
    void untickEvaluation(int item, bool countOption);
    bool lookForBooking(int item, const QString& kind);
    void keepBooking(int item, const QString& matricula, const QDate& day);
    void chargeEvaluation(int item, Money price);
    void bookEvaluation(const std::function<void(ReceiptInProgress&)>& calendar);
    void countEvaluation(int item);
    // An item's discount: its typing begun; the text and amount typed, kept
    // for every item; applied to one item (an amount too large forgets it).
    void startItemDiscount(int item);
    void noteComma();
    void typeItemDiscount(const QString& text, Money typed);
    Adjusted discountItem(int item, Money typed, bool percent);
    // The month ticked locked for its fee.
    void chargeLock(bool feeMode, Money fee);

    // The other items (or locker months) list: ticked, its total as the list
    // sums it, confirmed into the receipt's total, unticked (its total given
    // back).
    void tickList(bool otherItems);
    void setListTotal(bool otherItems, Money total);
    void confirmList(bool otherItems);
    void untickList(bool otherItems);

    // The agenda panel: opened (no booking check), on a day.
    void agendaOpened();
    void setAgendaDay(const QDate& day);

    // Confirma: what a former confirmation left goes; the dependants charged
    // with the holder, or not; the card instalments reset; all paid in cash;
    // the split of the payment-forms dialog.
    void startConfirmation();
    void setWithDependants(bool with);
    void resetInstalments();
    void payAllInCash();
    void takePayment(const PaymentForms& payment);

    // The settings the value rules read, as the window opened them.
    FeeSettings feeSettings() const;
    // The member's activities with his fee type's discount.
    Money CALCULA_ATIVIDADES();
    // A fee month's value as the rules make it (the month in MMESANO_MENSAL);
    // tells when the member's discount could not be applied.
    MonthCharge DESCONTO_INI();

    // The member's age band (lookup and fee or plan choice).
    void ageDiscountTest();
    void TESTA_DESCONTO_IDADE();

    // The checks of a fee or plan tick and of a month tick.
    bool RECEBE_DEPENDENTE();
    bool MENSAL_PLANO_DEPENDENTE();
    bool TESTA_PLANO_DIFERENTE_TITULAR();
    bool TESTA_MENSAL_DIFERENTE_TITULAR();
    bool VERIFICA_MES_PAGO();
    bool VerificaRecebimentoDataCadastro();

    // The member looked up is a holder: the cashier is asked whether his
    // dependants are charged with him.
    void PROCURATITULAR();
    // The dependants' panel, one line a dependant (the window shows 13); none
    // after a refusal, which clears the receipt.
    std::optional<QStringList> MOSTRA_TITULAR_DEPENDENTE();
    // The dependants added to the receipt (true) or taken out again (false).
    // False after a refusal, which clears the receipt.
    bool CalculaTotalDepentes(bool add);
    // Why a dependant cannot be charged with this receipt now: text and
    // detail of the refusal, or none.
    std::optional<QPair<QString, QString>> dependantRefusal(const HolderDependant& d) const;
    // The holder's dependants as his receipt lists them.
    QStringList IMPRIMEDEPENDENTE();
    // A dependants' check wanted the receipt cleared (the window's Cancela);
    // asking takes the wish.
    bool takeClear() { return std::exchange(clearWanted_, false); }

    // The plan or fee box ticked; false when it must stay unticked.
    bool tickPlan();
    void untickPlan();
    bool tickFee();
    void untickFee();
    // A month box; false when the box keeps its former state.
    bool tickMonth(int position);
    bool untickMonth(int position);
    // "Confirma" of the grid; false (after telling why) keeps the grid open.
    bool confirmGrid();
    // "Cancela" of the grid: the plan or fee taken back out.
    void cancelGrid();

    // The paid months of a year tab (0 to 3), shown by date or by value.
    void loadPaidMonths(int tab, bool showValue);

private:
    // The posting writes the receipt's numbers and printed lines.
    friend class ReceiptPosting;
    // Tests set a receipt's state directly, as the window's steps leave it.
    friend struct ReceiptDeskSeam;

    ReceiptInProgress r;
    std::optional<DeskMember> member_;
    std::optional<CatalogueRow> memberLine_;
    // The plan (or fee) of the code: the member's own as kept, any other read.
    std::optional<CatalogueRow> lineOf(bool plan, const QString& code);
    QDate businessDay_;
    QString MMESANO_INI;
    QString MMESANO_MENSAL;
    QString MPLANO_RECEBIMENTO;
    QString MMODALIDADE_RECEBIMENTO;
    bool PBOO_ALUNO_CONVENIO = false;
    bool PBOO_TITULAR = false;
    double MTESTA_DESCONTO_IDADE = 0;
    int MIDADE = 0;
    // The base of the last month ticked, and the fee type's discount on the
    // activities as a percentage (the holder's is kept for the activity rows).
    Money GCurValorMensalidade;
    double GDouPercentual = 0;
    double GDouTitularPercentual = 0;

    // The plan or fee line opened and its amounts computed; false when refused.
    bool openLine(Mode mode);
    // The line of that mode taken back out; nothing when another is open.
    void closeLine(Mode mode);
    bool classMissing(const DeskMember& m) const;
    bool refuseDependants();
    db::Connection& db_;
    const settingsdata::ParameterRow& sacvar_;
    const settingsdata::ParameterRow& sacvar2_;
    Mode mode_ = Mode::None;
    bool clearWanted_ = false;
};

} // namespace qv::receipts
