#pragma once
#include "cashregister/paymentsplit.h"
#include "core/money.h"
#include "platform/db/posting.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace qv::finance {

// ---------------------------------------------------------------- payables

// What the payable settlement's edits hold at Confirma.
struct PayableSettlement {
    QVariant id; // the entry
    QString paidOn; // as typed, dd/mm/yyyy
    QString account; // empty: paid without an account
    QString cheque;
    QString paid; // as typed
};

// A field refused at Confirma: "Dado INCORRETO !" with its detail.
struct SettlementRefusal {
    enum class Field { Date, Account, Cheque, Value };
    QString detail;
    Field field;
};

// Confirma's checks of a settlement, in their order: none when they pass.
// A cancel needs none of them.
std::optional<SettlementRefusal> checkPayableSettlement(db::Connection& c, const PayableSettlement& s);
// The entry's payment columns and its 'APAGAR' row of the amount paid, in one
// posting; an entry settled meanwhile is refused.
db::PostingResult settlePayable(db::Connection& c, const PayableSettlement& s);
// The payment columns emptied and the entry's 'APAGAR' rows deleted; an entry
// no longer settled is refused.
db::PostingResult cancelPayable(db::Connection& c, const QVariant& id);

// An account of `Conta`: its bank and agency, and whether it is a current account.
struct Account {
    QString number, bank, agency;
    bool current = false;
};
std::optional<Account> findAccount(db::Connection& c, const QString& number);

// ---------------------------------------------------------------- receivables

// The entry received: the date, the amount the split adds up to, its cash
// and its cheques (those of 0 write no row).
struct ReceivableSettlement {
    QVariant id;
    QDate receivedOn;
    Money amount;
    Money cash;
    QList<cashregister::ListedCheque> cheques;
};
db::PostingResult settleReceivable(db::Connection& c, const ReceivableSettlement& s);
db::PostingResult cancelReceivable(db::Connection& c, const QVariant& id);

// ---------------------------------------------------------------- reminder

// The last due day the reminder lists: ten days after the newest cash
// opening; none without one (nothing is listed then).
std::optional<QDate> reminderLimit(db::Connection& c);
// The reminder's statement, with :JDATA.
QString reminderSql();

} // namespace qv::finance
