#pragma once
#include "cashregister/cashdesk.h"
#include "platform/db/posting.h"
#include "printing/receiptdocuments.h"
#include "receipts/receiptdesk.h"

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

class ReceiptPosting {
public:
    explicit ReceiptPosting(ReceiptDesk& desk);

    PlanChange change = PlanChange::None;

    // Writers that other parts of the receipt plug in, inside the transaction:
    // the paid months (given the fee line's value) and the dependants'
    // months. False after a reported failure. Unset: nothing to write.
    std::function<bool(db::Posting&, Money& feeLineValue)> PAGAMENTOS_MENSALIDADE;
    std::function<bool(db::Posting&)> GRAVA_PAGAMENTOS_MENSALIDADE_DEPENDETES;
    // The receipt's print; IMPRIME_RECIBO of receiptDocument() unless replaced.
    std::function<bool(const printing::FeeReceipt&)> print;

    // The transaction. Unless it committed, the receipt in progress is left
    // as it was before, so that a second confirmation posts the same.
    db::PostingResult post();
    // After the commit, a non-fiscal printer prints the receipt. False after
    // "Impressora com problema !"; the posting stays.
    bool printAfterCommit();

    // What the receipt prints.
    printing::FeeReceipt receiptDocument() const;

private:
    bool posting(db::Posting& p);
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

    ReceiptDesk& desk_;
    ReceiptInProgress& r_;
    cashregister::CashRow reg_;
    cashregister::Stamp stamp_;
    QDate today_;
    int number_ = 0; // 0 when the receipt draws none
};

} // namespace qv::receipts
