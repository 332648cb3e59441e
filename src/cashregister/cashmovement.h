#pragma once
#include "cashregister/cashdesk.h"
#include "cashregister/paymentsplit.h"
#include "platform/db/posting.h"

// Money put into the open register (a supply) or taken out of it (a
// withdrawal): the receipt number, the register's totals, a payment-form and
// a daily-receipt row per means, the supply or withdrawal row and the ledger,
// then the voucher; nothing is kept unless the voucher printed.

namespace qv::cashregister {

// The payments table, as the register's failures name it.
inline const QString kFormarecebe = QStringLiteral("Formarecebe");

struct CashMovement {
    QString description;
    // Per receptionist the receptionist identified at the desk stamps the
    // rows and the voucher; otherwise the register's operator does.
    bool perReceptionist = false;
    QString receptionist, receptionistName;
    QString operatorText; // the operator's code " - " name, as the window shows it
};

// A supply of that total; all in cash when there is no split.
db::PostingResult postSupply(db::Connection& c, const CashMovement& m, const Money& total, const SupplySplit* split);
db::PostingResult postWithdrawal(db::Connection& c, const CashMovement& m, const WithdrawalSplit& split);

// ---- shared by the cash postings that take money by means

// Each means' part of a posting.
struct Means3 {
    Money cash, cheque, card;
    Money total() const { return cash + cheque + card; }
};

// What every row of a cash posting shares: the register, the stamp and the receipt number.
struct CashPosting {
    CashRow reg;
    Stamp stamp;
    int number = 0;
    QString matricula; // the member a posting takes money from; none for the register's own
};

// The receipt number, the register re-read and the stamp: the start of a posting.
bool beginPosting(db::Posting& p, bool perReceptionist, const QString& receptionist, CashPosting& x);
// A payment-form row's common columns.
db::Values paymentForm(const CashPosting& x, const char* kind, const QString& operacao, const Money& value);
// The daily-receipt row of a means.
void dailyReceipt(db::Posting& p, const CashPosting& x, const char* kind, const Money& value);
// What a posting moves in the register's row, as signed increments: the
// totals of kinds (SUPRIMENTO, SHOP, MENSAL, ESTORNO...) and each means of
// payment, which moves its operator's copy (_OP) by the same amount.
struct RegisterMove {
    QList<QPair<QString, Money>> totals;
    Money cash, cheque, card, recurring, pending;
};
// Which register rows a move may reach: the desk moves only an open
// operator's; money the payment gateway took is counted on the workstation's
// last register even after its operator closed.
enum class RegisterState { Open, OpenOrClosed };
// The register's row moved in one UPDATE of increments, so that what another
// posting wrote meanwhile is kept.
void moveRegister(db::Posting& p, const CashRow& reg, const RegisterMove& move, RegisterState state = RegisterState::Open);
// The same for one movement and the three means (a withdrawal gives them negative).
void moveRegister(db::Posting& p, const CashRow& reg, const char* movement, const Money& total, const Means3& parts, int sign);
// The card part's payment forms, one per instalment.
void cardRows(db::Posting& p, const CashPosting& x, const QString& operacao, const SupplySplit& split);
// The same for a card part of that operator, card number and instalments.
void cardRows(db::Posting& p, const CashPosting& x, const QString& operacao, const Money& gross, int instalments,
    const QString& code, const QString& number);

// The operation a withdrawal's payment forms carry: money sent to the office
// is told apart from the other withdrawals.
QString withdrawalOperation(const QString& description);

} // namespace qv::cashregister
