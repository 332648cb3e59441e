#pragma once
#include "cashregister/cashdesk.h"
#include "platform/db/posting.h"
#include "platform/net/galaxpay.h"
#include "printing/receiptdocuments.h"
#include "receipts/itemlists.h"
#include "receipts/receiptdesk.h"

#include <array>
#include <functional>
#include <optional>

// The posting of the receipt on the desk: its number, every row it sells, how
// it was paid and the register's totals, in one transaction; the receipt
// printed inside it on a fiscal printer, after the commit otherwise.

namespace qv::receipts {

// A change of plan or fee type made by the receipt; one a day per member.
enum class PlanChange { None, Plan, Modality };

// The member's change of plan or fee type written on that day. Throws db::DbError.
bool changeMadeOn(db::Connection& c, const QString& matricula, const QDate& day);

// A receptionist code as typed: two digits ("7" gives "07") when it is a whole
// number; none otherwise, so that "1 2" or "A" is an unknown code.
std::optional<QString> receptionistCode(const QString& typed);

// A card part booked with no instalment would be divided by zero: the detail
// of "Dado INCORRETO !", or none.
std::optional<QString> instalmentsRefusal(const ReceiptInProgress& r);

// A plan or fee type whose months or activities are 0 would be divided by
// zero when its months are posted: the detail of "Dado INCORRETO !", or none.
std::optional<QString> catalogueRefusal(
    const ReceiptDesk& desk, const std::optional<CatalogueRow>& plan, const std::optional<CatalogueRow>& fee);

// The presentation letter: the template's lines with the first occurrence of
// each placeholder in a line replaced, at most 100 lines.
struct LetterData {
    QString academy, address, complement, date, time, matricula, name, planOrFee;
};
QStringList presentationLetter(const QString& templateText, const LetterData& data);

// One other item as a receipt lists it: its name without accents, padded
// and cut to 20 characters, its price, discount and what was paid.
printing::OtherReceiptItem otherItemLine(const QString& description, const Money& value, const Money& discount, const Money& net);

// A member's activity as a paid month's activity rows name it.
struct PostedActivity {
    QString code, description;
    Money value;
    bool registered = false; // still in the catalogue
    bool pilates() const;
};
QList<PostedActivity> postedActivities(db::Connection& c, const QString& matricula);

// The further documents a receipt issues, each with a number of its own.
enum class ReceiptDocument { Letter, Certificate, Notice, MedicalTicket, FunctionalTicket, NutritionalTicket, kCount };

class ReceiptPosting {
public:
    explicit ReceiptPosting(ReceiptDesk& desk);

    PlanChange change = PlanChange::None;
    // How long the creation and the check of a recurring bill are waited for.
    int gatewayTimeoutMs = net::galaxpay::kPostingTimeoutMs;

    // Writers that other parts of the receipt plug in, inside the transaction:
    // the paid months (given the fee line's value) and the dependants'
    // months. False after a reported failure. Unset: nothing to write.
    std::function<bool(db::Posting&, Money& feeLineValue)> PAGAMENTOS_MENSALIDADE;
    std::function<bool(db::Posting&)> GRAVA_PAGAMENTOS_MENSALIDADE_DEPENDETES;
    // The receipt's print; IMPRIME_RECIBO of receiptDocument() unless replaced.
    std::function<bool(const printing::FeeReceipt&)> print;
    // The further documents' prints, their routines unless replaced.
    std::function<bool(const printing::FreeTextTicket&)> printLetter = IMPRIME_TEXTO_LIVRE;
    std::function<bool(const printing::MedicalCertificate&)> printCertificate = IMPRIME_ATESTADO;
    std::function<bool(const printing::EvaluationNotice&)> printNotice = IMPRIME_COMUNICADO;
    std::function<bool(const printing::AppointmentTicket&)> printTicket = IMPRIME_REMARCACAO_AVALIACAO;
    std::function<bool(const printing::DependantReceipt&)> printDependant = IMPRIME_DEPENDENTES;
    // Whether the cashier wants the ticket of a booking the receipt moved,
    // asked for each one as the posting comes to it. The window gives it;
    // unset, no ticket is issued.
    std::function<bool()> askTicket;

    // The paid months of the member in MATRICULA_ATUAL: his year rows, a
    // RECEB row and its activity rows per month ticked (none for a lock
    // month). The default of PAGAMENTOS_MENSALIDADE. False after a reported failure.
    bool paidMonths(db::Posting& p, const Money& MVRECEBE);
    // The dependants' months: on a monthly-fee receipt one month row, year
    // row entry and activity rows per line (and the recurring charge's row);
    // on a plan receipt each one's plan through PAGAMENTOS_MENSALIDADE. The
    // default of GRAVA_PAGAMENTOS_MENSALIDADE_DEPENDETES.
    bool dependantMonths(db::Posting& p);

    // The transaction. Unless it committed, the receipt in progress is left
    // as it was before, so that a second confirmation posts the same. What
    // is to be told comes back in the order it is told: a stop before the
    // transaction, or the posting's end, then what the service said of an
    // accepted bill and the contract e-mail's failure.
    db::Posted post();
    // What stopped the last post() before its transaction began, when it was
    // refused there: the receipt stays on the window and can be confirmed
    // again once that is mended.
    enum class Check { None, Dependants, PlanOrFee };
    Check refusedBeforeTransaction() const { return refusedBefore_; }
    // The recurring card's bill was refused by the payment service: nothing
    // was kept and the receipt stays on the window to be paid otherwise.
    bool gatewayRefused() const { return gatewayRefused_; }
    // The payment service stopped the receipt before its transaction began
    // (a refusal, no answer, a bill it could not settle): nothing was kept
    // and the receipt stays on the window to be confirmed again.
    bool stoppedByService() const { return stoppedByService_; }
    // A bill may be live at the service though its creation went unanswered:
    // the next confirmation asks for it before it creates one.
    bool billUnanswered() const { return !r_.unansweredBill.isEmpty(); }
    // The last post() found the receipt of the member on the desk kept by an
    // earlier confirmation whose end was not known, and posted nothing: the
    // desk is cleared for the next member.
    bool keptEarlier() const { return keptEarlier_; }
    // The contract e-mail of a recurring bill: the member alone as a blind
    // copy, the academy's lines and the contract text. Its failure, to be told.
    std::optional<db::PostingEnd> EnvioContrato();
    // After the commit, a non-fiscal printer prints the receipt. Not printed:
    // "Impressora com problema !" comes back to be told; the posting stays.
    db::Told printAfterCommit();

    // What the receipt prints.
    printing::FeeReceipt receiptDocument() const;
    // The number a further document drew in the posting; 0 when it drew none.
    int documentNumber(ReceiptDocument d) const { return documentNumbers_[std::size_t(d)]; }

private:
    bool posting(db::Posting& p);
    // The connection's earlier posting not known to be kept, found kept
    // (and nothing is posted), or a stop in the wait for its session.
    db::Posted settledEarlier(const db::PostingEnd& earlier);
    // The member's earlier bills whose fate was left open settled with the
    // service, then the recurring card's bill created and its first charge
    // checked (ContratoVenda_GalaxPay, ValidarContratoVenda_GalaxPay), all
    // before the receipt's transaction: no transaction is open while the
    // service is asked. False after the cashier was told why.
    bool billBeforePosting();
    bool settleMembersBills();
    // The first charge of the bill made: refused or not known, the bill goes.
    bool validateBill(const net::galaxpay::Outcome& info);
    // The bill made for a receipt that was not kept: cancelled through the
    // journal; what the cashier is told names it when it stays live.
    void dropBill(QString& text, QString& detail);
    // A stop of the payment service before the transaction: the first thing told.
    bool stopped(const QString& detail, bool refused = false);
    // What the service said of an accepted bill, and the contract e-mail, once committed.
    void afterRecurringBill(db::Told& told);
    bool CONFIRMA_RECEBE(db::Posting& p);
    bool TIPO_PAGAMENTO(db::Posting& p, int payer);
    void cardRows(db::Posting& p, const char* daily, const Money& total, int instalments, const QString& code,
        const QString& number, bool recurring, bool rpsOnDue, bool debit);
    void evaluationRows(db::Posting& p);
    void bookings(db::Posting& p);
    void lock(db::Posting& p);
    void listRows(db::Posting& p);
    void register_(db::Posting& p, const Money& card, const Money& recurring);

    // The member's columns: his AlunosAtivos row (which must be there) under
    // that guard, then his Alunos row when he has one.
    void member(db::Posting& p, const db::Values& values, const QString& activeGuard = QStringLiteral("Alunos Ativos"),
        const QString& allGuard = QStringLiteral("Alunos"));
    // The columns every item row shares.
    db::Values item(const db::Values& own) const;
    void ledger(db::Posting& p, const QString& operacao, const Money& value);
    Money commission(const Money& value, const char* setting) const;

    // The columns of a month row, and of an activity row of that month.
    db::Values recebRow(const QString& matricula, int year, int month, const QStringList& turmas) const;
    db::Values activityRow(const db::Values& receb, const PostedActivity& a, const Money& value, const Money& listed,
        const Money& discount, const Money& surcharge) const;
    bool dependantPlans(db::Posting& p);
    // A dependant charged with the receipt who can no longer be posted:
    // why it is refused before the transaction, or none.
    std::optional<db::PostingEnd> dependantsRefused();
    // Each dependant's own coupon number and its ledger row; printed after
    // the commit on a receipt printer.
    bool dependantCoupons(db::Posting& p);
    printing::DependantReceipt dependantCoupon(const QString& matricula, const QString& number, int months, const Money& charged,
        const Money& discount, const Money& surcharge, const Money& listed) const;
    bool IMPRIMEDEPENDENTEPORCUPOM();
    // The RECEB row's plan or fee columns and the month's activity rows.
    bool GRAVA_PLANO_MODALIDADE_ATIVIDADE_MES_ANO(db::Posting& p, int position, const Money& planShare, db::Values& receb);
    // The month's value as the grid charged it; in a lock, the lock fee.
    Money monthValue(int position, const Money& MVRECEBE) const;
    // The further documents: numbered and logged inside the transaction,
    // printed there on a fiscal printer.
    bool documents(db::Posting& p);
    bool issue(db::Posting& p, ReceiptDocument d);
    bool printDocument(ReceiptDocument d);
    bool ticketWanted(ReceiptDocument d) const;
    QString evaluationLine(int item) const;
    printing::FreeTextTicket letter() const;
    printing::MedicalCertificate certificate() const;
    printing::EvaluationNotice notice() const;
    printing::AppointmentTicket ticket(ReceiptDocument d) const;
    QString receptionistLine() const;
    QString evaluatorOf(const QString& matricula) const;
    bool printDocumentsAfterCommit();

    ReceiptDesk& desk_;
    ReceiptInProgress& r_;
    // The other items and locker months on the receipt's lists, read as the posting began.
    QList<ScratchRow> items_, lockers_;
    cashregister::CashRow reg_;
    cashregister::Stamp stamp_;
    QDate today_;
    int number_ = 0; // 0 when the receipt draws none
    // Read before the transaction: the plan or fee type charged and the
    // member's activities valued as the fee rules value them.
    std::optional<CatalogueRow> plan_, fee_;
    Money activitiesValue_;
    QList<printing::OtherReceiptItem> otherLines_; // the marked other items, as the receipt lists them
    std::optional<double> agreement_;
    bool lockCharged_ = false; // the receipt prints the lock it charged
    Check refusedBefore_ = Check::None;
    bool gatewayRefused_ = false;
    bool stoppedByService_ = false;
    bool keptEarlier_ = false;
    std::optional<qint64> billEntry_; // the journal's row of this receipt's bill
    net::galaxpay::Answer billRead_; // the bill as the service read it back once made
    bool contractWanted_ = false;
    QStringList toldAfterCommit_;
    std::optional<db::PostingEnd> stop_; // what stopped the bill before the transaction
    std::array<int, std::size_t(ReceiptDocument::kCount)> documentNumbers_ {};
};

} // namespace qv::receipts
