#pragma once
#include "core/money.h"
#include "platform/db/connection.h"
#include "platform/db/posting.h"
#include "printing/saledocuments.h"
#include "reversals/earlierdaymodel.h"
#include "reversals/receiptvoucher.h"
#include "reversals/samedayposting.h"

#include <QDate>
#include <QList>
#include <functional>
#include <optional>

// The back office's reversal of a receipt of an earlier day: the ticked
// kinds and marked plan months taken out of the books, the money taken back
// from the receipt's own payment rows (what they cannot cover stays a debt
// of the member), the reversal record and the ledger row, the gateway's
// charges of the reversed months taken back; no register changes. One
// transaction; the voucher after the commit.

namespace qv::gateway {
class TakeBack;
}

namespace qv::reversals {

struct ReceiptRows;

// One payment row of the receipt, as the take-back reads it.
struct PaymentRow {
    qint64 id = 0;
    QString tipo; // TIPO_RECEBIMENTO
    Money valor, valorCartao;
    QDate vencimento;
    QString idGalax; // empty: not the gateway's
    std::optional<int> parcela; // NumParcelasGalax
    QDate capture; // DataCapturaGalax
};

// What the take-back does to the rows and what it took per means.
struct TakeBack {
    QList<qint64> deleted;
    QList<QPair<qint64, Money>> newValues; // rows kept with a new VALOR
    Money LCur_ValorEstorno; // still to take back; negative: taken back too much
    Money LCur_Pendencia, TOTAL_DINHEIRO, TOTAL_CHEQUE, TOTAL_CARTAO;
};

// The amount taken back from the rows, in this order: cheques due after the
// register's day (latest due first), pending-debt rows, cash, then, while
// anything is left, the gateway card rows of what is reversed (by their id)
// and every card instalment due after the register's day.
TakeBack takeBackPayments(const QList<PaymentRow>& rows, const Money& amount, const QDate& registerDay, const QString& idGalax,
    const QList<qint64>& reversedCards);

class EarlierDayReversalPosting {
public:
    // The window's receipt (VALOR_TOTAL already holding the dependants') and
    // who serves at the desk.
    EarlierDayReversalPosting(db::Connection& c, EarlierDayModel& m, ReversalDesk desk);

    // The voucher's printing; replaced by tests.
    std::function<bool(const printing::ReversalReceipt&)> print;
    int gatewayTimeoutMs = 0;

    // LIBERADO_ESTORNO: the whole reversal; every failure is told.
    ReversalOutcome LIBERADO_ESTORNO();

    // The new pending debt the reversal left the member.
    const Money& LCur_PendenciaAluno() const { return pendenciaAluno_; }
    const TakeBack& takeBack() const { return back_; }

private:
    // Everything of the one transaction: the receipt read again, the number,
    // ESTORNO_RECEBIMENTOS, the ledger row, the gateway's charges.
    bool postReversal(db::Posting& p, gateway::TakeBack& takeBack);
    bool takeBackAtGateway(db::Posting& p, gateway::TakeBack& takeBack);
    void keptKindsPrintAsNothing();
    printing::ReversalReceipt voucher(const printing::FeeReceipt& fee, const Money& monthsOrPlan, const Money& planListValue);

    bool ESTORNO_RECEBIMENTOS(db::Posting& p, const QDate& registerDay);
    void reverseKinds(db::Posting& p, const ReceiptRows& rows);
    void reverseMonths(db::Posting& p, const ReceiptRows& rows);
    void takeBackFromPayments(db::Posting& p, const ReceiptRows& rows, const QDate& registerDay);
    void takeBackPendingDebt(db::Posting& p, const ReceiptRows& rows);
    void leaveExcessAsDebt(db::Posting& p, const ReceiptRows& rows);
    void reversalRecord(db::Posting& p, const ReceiptRows& rows, const QDate& registerDay);
    // The receipt, held for this desk, still holds what is to be reversed.
    bool unchanged(db::Connection& c, const QList<db::Query*>& alongWith = {});
    // The receipt's card rows of the bill for what is reversed: those of a
    // plan's marked months, each its own, or all of them; none when a fee's
    // months have no row.
    std::optional<QList<PaymentRow>> reversedCharges(const QList<PaymentRow>& payments) const;

    db::Connection& c_;
    EarlierDayModel& m_;
    ReversalDesk desk_;
    TakeBack back_;
    Money pendenciaAluno_;
    bool gone_ = false; // reversed elsewhere since the choice: refused
    bool notLastCoupon_ = false; // a fiscal coupon not the printer's last: refused, the window closes
    std::optional<QList<PaymentRow>> reversedCharges_; // read with the payment rows
    bool unknownCharges_ = false; // what the receipt paid at the bill not told apart: refused
};

} // namespace qv::reversals
