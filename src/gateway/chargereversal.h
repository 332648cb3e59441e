#pragma once
#include "core/money.h"
#include "gateway/monthtransaction.h"
#include "platform/db/dberror.h"
#include "platform/db/posting.h"
#include "platform/net/galaxpay.h"
#include "platform/net/paymentjournal.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// A recurring-card charge taken back at the payment gateway for a local
// posting (a reversal, a bill cancelled from the history, a month paid
// another way): the bill cancelled and its card transactions charged back or
// cancelled. No transaction is open while the service is asked: the posting
// is rehearsed and rolled back first (every local check, nothing kept), then
// the charge is taken back with each call written to the payment journal,
// then the posting is made for good and the journal's rows tied to it. A
// posting that finds no charge to take back (a cash receipt) is made once:
// its first try is for good, and becomes the rehearsal only when the body
// reaches a charge.

namespace qv::gateway {

namespace gp = net::galaxpay;

// The title of the gateway's refusals and lost connections.
inline const QString kRiderUrar = QStringLiteral("Rider Urar");

// cancelPaymentBill for the bill: refused only by "False", its text in message.
gp::Outcome CancelaContratoVenda_GalaxPay(const gp::Client& client, const QString& billId, int timeoutMs = 0);
// The bill's transactions as the walk planned them from its list:
// "captured" ones charged back, "notSend" ones cancelled; ends at the first
// refusal.
gp::Outcome EstornoContratoVenda_GalaxPay(
    const gp::Client& client, const gp::Walk& plan, int timeoutMs = 0, const gp::MoneyCall& through = {});

// Why a take-back is refused before any call: the charges at the bill that
// the receipt paid cannot be told apart (naming those it could be), and no
// other may be taken back.
QString unknownChargesText(const QString& billId, const QStringList& candidates = {});
// What holds a bill's take-back another desk holds, told with "Registro já alocado".
QString heldText(const QString& billId, const gp::ClaimHolder& holder);
// Why a walk is refused before its first call: the transaction it had to
// give back is not listed, the read and the list differ on it, or it stands
// as the walk cannot give back (given back already, but not by this).
QString unfitText(const QString& billId, const gp::Outcome::Unfit& unfit);

// The service's answer to a bill it will not cancel any more; the reversal
// goes on and the user confirms the cancellation in the recurring history.
inline const QString kBillNotCancellable = QStringLiteral("Contrato/Venda não pode ser cancelado.");

// What the take-back stands for here: it names what is left to redo when the
// posting is not kept.
enum class TakeBackFor {
    Reversal, // a receipt reversed
    PaymentChange, // a month paid another way
    HistoryCancel, // a bill with no receipt cancelled from the history
};

// What a caller asks of the take-back: one of its kinds, each with its checks.
struct ChargeTakeBack {
    enum class Kind {
        // What card rows of a receipt paid, each found at the service before
        // any call: by its record, or for a row of older data by a sure
        // inference or a person's pick.
        ReceiptRows,
        // A whole bill cancelled from its history: every charge that holds
        // money given back, each listed as the bill's read has it.
        WholeBill,
    };
    // The rows' take-back, the bill's other rows and what the desk knows of
    // its charges read as a step of the posting.
    static ChargeTakeBack ofRows(db::Posting& p, const QString& billId, const QList<BillRow>& rows);
    static ChargeTakeBack wholeBill(const QString& billId);

    QString billId;
    Kind kind = Kind::WholeBill;
    QList<BillRow> rows; // ReceiptRows: the rows taken back
    QList<BillRow> otherRows; // the bill's other card rows here
    BillKnown known; // their records, and what the journal shows given back for others
    bool cancelBill = true; // false: the transactions only (a partial reversal)
    bool transactionsFirst = false; // the transactions, then the bill; else the bill first
    // The refusal kBillNotCancellable only warns; any other refusal ends the posting.
    bool notCancellableWarns = false;
    int timeoutMs = 0; // 0: each operation's own
    // Written to the journal with each call.
    QString matricula;
    Money value;
    TakeBackFor purpose = TakeBackFor::Reversal;
    // The right a person picking a row's charge must hold: the window's own.
    QString pickRight = QStringLiteral("M_ESTORNOS");

    bool sameCalls(const ChargeTakeBack& o) const;

private:
    ChargeTakeBack() = default;
};

// A person's pick of the charge a row of older data paid, where the rows and
// the service's charges cannot tell: the candidates shown, nothing chosen
// beforehand, and only someone holding the reversal's right may pick.
struct PickRequest {
    QString billId;
    BillRow row;
    QList<Candidate> candidates;
    QString right; // the users' right column that lets a person pick
    // What earlier tries of this take-back picked for the row and what the
    // service answered, a line each.
    QStringList earlier;
};
struct Pick {
    QString transaction;
    QString user; // who picked it
};
struct PickAnswer {
    bool asked = false; // someone was there to ask: else refused naming the candidates
    std::optional<Pick> pick; // none: Cancela
};
using ChargePicker = std::function<PickAnswer(const PickRequest&)>;
// The program's picker, installed with the gateway's windows; none: the
// take-back refuses naming the candidates, and nothing is kept. Returns the
// one it replaces.
ChargePicker setChargePicker(ChargePicker picker);

// How the take-back went, and what it left to tell once the posting has
// ended.
struct ChargeTakeBackNotice {
    QString warning; // a bill the service would not cancel: told at once, "Rider Urar" and this detail
    bool refused = false; // the posting was ended
    bool billRefused = false; // by the bill's cancellation
    bool connectionLost = false; // by a lost connection or an unreadable answer
    bool beep = false; // by the service's refusal, which beeps as it is told
    QString detail; // why it was ended
    bool cancelled = false; // by the person's Cancela at the wait box, which needs no word
    // What the service did, or may have done, with the bill while nothing
    // was kept here, a line each, naming the bill: money given back, future
    // charges stopped, or not known.
    QStringList atService;
    // Shown after the posting, whatever it became: told by tell(), or
    // handed to a window as end().
    db::PostingEnd end() const;
    void tell() const;
};

// What the calls of one take-back did at the service, as the journal holds them.
struct TakeBackDone {
    bool moneyBack = false; // a transaction charged back or cancelled
    bool moneyUnknown = false; // one asked, its outcome not known
    bool billEnded = false; // the bill cancelled
    bool billUnknown = false; // its cancellation asked, the outcome not known
    bool any() const { return moneyBack || moneyUnknown || billEnded || billUnknown; }
    // One call's outcome added, as the journal holds it.
    void add(gp::Operation op, gp::JournalState state);
};
// The cashier's lines for it, naming the bill, when the posting was not kept.
QStringList atServiceLines(const QString& billId, const TakeBackDone& done, TakeBackFor purpose);

class TakeBack {
public:
    // The service as the settings name it when the calls are made.
    explicit TakeBack(db::Connection& c)
        : c_(c)
    {
    }
    TakeBack(db::Connection& c, gp::Client client)
        : c_(c)
        , client_(std::move(client))
    {
    }

    // Where the posting's body takes the charge back. While rehearsed it
    // only notes the calls; in the posting those calls must be the ones
    // made (else it refuses: the receipt changed meanwhile), and the
    // journal's rows of the bill are tied to the posting's number.
    bool step(db::Posting& p, const ChargeTakeBack& t, int number);
    // The body is being rehearsed: nothing it does outside the database may
    // happen. Checked after step(), as a try turns into a rehearsal there.
    bool rehearsing() const { return mode_ == Mode::Rehearsing; }

    ChargeTakeBackNotice notice;

private:
    friend db::PostingEnd postTakingBack(db::Connection&, TakeBack&, const std::function<bool(db::Posting&)>&, const QString&);
    // The service as the settings name it, read once.
    const gp::Client& service();
    // How the posting's body runs at step().
    enum class Mode {
        Posting, // for good: the rehearsal's calls were made
        Probing, // for good until a charge is reached: then it turns into the rehearsal
        Rehearsing, // rolled back: the calls only noted
    };
    // What earlier tries of this take-back did, as the journal holds it.
    struct EarlierTries {
        QStringList givenBack; // transactions asked back, answered or not
        QStringList othersGivenBack; // those of them another row's pick led to
        QHash<qint64, QList<gp::JournalPick>> picks; // by row, oldest first
        QHash<QString, gp::JournalState> answered; // each pick's transaction: its call's last state
    };
    // The charges chosen for the planned take-back, into scope_. False:
    // refused or cancelled before any call, the notice says why.
    bool choose();
    // Throws db::DbError.
    EarlierTries earlierTries();
    // The rows' transactions, picks asked where the rows cannot tell; every
    // check of them before any call. Throws db::DbError.
    bool rowsScope(const gp::Answer& billInfo, const EarlierTries& earlier, gp::Scope& scope);
    // The person's pick of the undecided row into known and picks_. False: refused or cancelled.
    bool askPick(const PaidChoice& paid, const EarlierTries& earlier, BillKnown& known);
    // The picks of this try written to the journal before any call they
    // lead to. False: refused, the notice says why.
    bool journalPicks();

    // The steps of postTakingBack. The first try, kept unless the body
    // reaches a charge (takesBack: then it was the first rehearsal).
    db::PostingEnd probe(db::Connection& c, const std::function<bool(db::Posting&)>& body, const QString& table, bool& takesBack);
    // A rehearsal under the claim; none when it planned the calls the first did.
    std::optional<db::PostingEnd> rehearsed(
        db::Connection& c, const std::function<bool(db::Posting&)>& body, const QString& table, const ChargeTakeBack& first);
    // Rehearsed, chosen, picked and written down, then the calls; none when
    // they were made and the posting is to be kept.
    std::optional<db::PostingEnd> untilCalls(
        db::Connection& c, const std::function<bool(db::Posting&)>& body, const QString& table, const ChargeTakeBack& first);
    // The posting for good, the claim tied to it; not kept, what the calls did told with it.
    db::PostingEnd keep(db::Connection& c, const std::function<bool(db::Posting&)>& body, const QString& table, qint64 claim);
    // The calls, each journalled, over scope_. False: stopped, and the notice says why.
    bool atService();
    // The scope of the calls: the planned one, or the transactions its rows
    // paid as the service tells, held to the bill's read and to what the
    // journal shows earlier tries gave back. False: stopped before any call.
    // Throws db::DbError.
    bool chooseTransactions(const gp::Client& client, gp::Scope& scope);
    bool stop(const gp::Outcome& o, const QString& refusal);
    // The journal could not be read or written: logged, and refused with the word.
    void journalFailed(const db::DbError& e);
    // What the calls of this take-back did. Throws db::DbError.
    TakeBackDone done();
    // After a posting not kept: what the calls did at the service, if
    // anything, into notice.atService. True when there is something to tell.
    bool noteUndone();
    // An earlier try sent the bill's cancellation, still open: answered, or
    // not answered. Throws db::DbError.
    bool cancelledBefore();
    // A card row this take-back gives back.
    bool ownRow(qint64 row) const;
    // The journal row is one this take-back wrote, on this try or an
    // earlier one: a call or pick for its rows (for a whole bill, naming
    // none), or a call from before calls named their rows that asked for
    // what it gives back. Another receipt's try stays that try's.
    bool wroteIt(const gp::JournalEntry& e) const;

    db::Connection& c_;
    std::optional<gp::Client> client_;
    Mode mode_ = Mode::Posting;
    std::optional<ChargeTakeBack> planned_;
    gp::Scope scope_;
    QList<qint64> rows_;
    // Rows a person picked the charge of, kept with the posting; those
    // picked on this try are written to the journal before any call.
    QHash<qint64, net::galaxpay::ChargeRecord> picks_;
    QList<qint64> newPicks_;
    // The row each chosen transaction was chosen for.
    QHash<QString, qint64> rowOf_;
    // The claim on the bill this take-back's calls are made under.
    qint64 claim_ = 0;
};

// The posting with its charge taken back in between (see above), its end
// untold. Refused without a word when the service stopped it:
// takeBack.notice says why, to be told after the end.
// table: the posting's first, as db::postUntold names it.
db::PostingEnd postTakingBack(
    db::Connection& c, TakeBack& takeBack, const std::function<bool(db::Posting&)>& body, const QString& table = QString());

// The dependants a recurring bill paid for, dropped as a step of the posting
// that takes the bill back.
void dropBillDependants(db::Posting& p, const QString& billId);

} // namespace qv::gateway
