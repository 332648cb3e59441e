/*
 * Keeps a database journal of the calls that move money at the payment service, so that a call
 * whose answer was lost can still be judged later. A row is committed before its call leaves, gets
 * the outcome when the answer comes, and is closed when the receipt or reversal it belongs to is
 * kept. A take-back of money first claims its bill, so that two desks do not work on it at once,
 * and sends its calls under that claim. Rows left open are read back and passed to settle, which
 * asks the service what became of them and closes or reports them.
 */
#include "platform/net/paymentjournal.h"

#include "platform/net/chargerecords.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/db/rows.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <unistd.h>

namespace qv::net::galaxpay {
namespace {

const QString kTable = QStringLiteral("GalaxPayDiario");
// These three words share the Operacao column with the names of real operations. entryFrom
// compares the trimmed column with them to set claim, cancelling or pick, and only text that is
// none of the three is looked up as an operation.
const QString kClaim = QStringLiteral("reserva");
const QString kCancelling = QStringLiteral("cancelamento");
const QString kPick = QStringLiteral("escolha");
// Longer than any wait of a desk on the service: a row untouched so long
// belongs to a desk that is gone.
constexpr qint64 kAbandonedMs = qint64(kPostingTimeoutMs) + 600'000;

struct StateName {
    JournalState state;
    const char* text;
};
// Read in both directions, by stateFrom and stateText. The queries below also spell some of these
// texts out as literals, and stored rows hold them, so a text changed here alone would make rows
// drop out of those queries. The Estado column takes 10 characters; the longest text here has 9.
const StateName kStates[] = {
    { JournalState::Sending, "ENVIANDO" },
    { JournalState::Accepted, "ACEITA" },
    { JournalState::Attached, "VINCULADA" },
    { JournalState::CancelPending, "CANCELAR" },
    { JournalState::Cancelled, "CANCELADA" },
    { JournalState::Refused, "RECUSADA" },
    { JournalState::Unknown, "INCERTA" },
};

// A text that matches no entry reads as Unknown, not as a closed state. For a real call that
// counts as open, so such a row is asked about again and not taken for settled.
JournalState stateFrom(const QString& text)
{
    for (const StateName& s : kStates)
        if (text.trimmed() == QLatin1String(s.text))
            return s.state;
    return JournalState::Unknown;
}

// None for a name no journalled call has: a row of it is not guessed at.
std::optional<Operation> operationFrom(const QString& text)
{
    const std::optional<Operation> op = operationNamed(text.trimmed());
    return op && isJournalled(*op) ? op : std::nullopt;
}

// The states a row still waits in. A take-back done waits for its reversal.
bool openState(const JournalEntry& e)
{
    // Read back by its take-back only: nothing of it to settle or list.
    if (e.pick)
        return false;
    // Claims and cancel markers use Sending to mean still in force. They are closed by moving to
    // Attached or Refused, so no other state of theirs leaves anything to do.
    if (e.claim || e.cancelling)
        return e.state == JournalState::Sending;
    switch (e.state) {
    case JournalState::Sending:
    case JournalState::Unknown:
    case JournalState::Accepted:
        return true;
    case JournalState::CancelPending:
        return e.isBill();
    default:
        return false;
    }
}

QString openStates()
{
    // Must name each state that openState can accept, because openWhere filters with this list in
    // SQL first and can only narrow the result afterwards. It is wider than openState on purpose:
    // a pick in ENVIANDO passes here and is dropped there.
    return QStringLiteral("('ENVIANDO', 'INCERTA', 'ACEITA', 'CANCELAR')");
}

// A transaction's statuses that say it was not charged back or cancelled yet.
bool stillToTakeBack(Operation op, const QString& status)
{
    // A charge back has had no effect while its transaction still reads "captured", and a cancel
    // has had none while it reads "notSend". Any other status counts as taken back, so a charge
    // back whose transaction now reads "cancel" is judged done.
    const QString s = status.trimmed();
    return op == Operation::chargeBackTransaction ? s == QLatin1String("captured") : s == QLatin1String("notSend");
}

} // namespace

void registerSchema(db::SchemaRegistry& registry)
{
    // ID doubles as the order of events: callsAfter and cancelEnded take a higher ID to mean a
    // later row, and the lists sort by it. The first index serves the search for a member's open
    // rows, the second the many lookups by bill.
    db::TableDef t(kTable);
    t.col(QStringLiteral("ID"), QStringLiteral("identity"))
        .col(QStringLiteral("Operacao"), QStringLiteral("varchar(30)"))
        .col(QStringLiteral("IdGalax"), QStringLiteral("varchar(20)"))
        .col(QStringLiteral("Transacao"), QStringLiteral("varchar(20)"))
        .col(QStringLiteral("PDR"), QStringLiteral("int"))
        .col(QStringLiteral("MATRICULA"), QStringLiteral("nvarchar(10)"))
        .col(QStringLiteral("VALOR"), QStringLiteral("money"))
        .col(QStringLiteral("Estado"), QStringLiteral("varchar(10)"))
        .col(QStringLiteral("NumeroSequencial"), QStringLiteral("int"))
        .col(QStringLiteral("Detalhe"), QStringLiteral("nvarchar(255)"))
        .col(QStringLiteral("Criado"), QStringLiteral("datetime"))
        .col(QStringLiteral("Atualizado"), QStringLiteral("datetime"))
        // The card row a take-back's call or pick was for; none for a
        // whole bill's, and on rows written before calls named theirs.
        .col(QStringLiteral("IdFormarecebe"), QStringLiteral("int"))
        .index(QStringLiteral("IX_GalaxPayDiario_Estado"), { QStringLiteral("Estado"), QStringLiteral("MATRICULA") })
        .index(QStringLiteral("IX_GalaxPayDiario_IdGalax"), { QStringLiteral("IdGalax") });
    registry.add(t);
    registerChargeRecords(registry);
}

QString stateText(JournalState state)
{
    for (const StateName& s : kStates)
        if (s.state == state)
            return QString::fromLatin1(s.text);
    return QString();
}

bool JournalEntry::open() const
{
    return openState(*this);
}

namespace {

qint64 insertEntry(db::Connection& c, const QString& operation, const QString& billId, const QString& matricula,
    const Money& value, const QString& transaction, qint64 row = 0)
{
    // Each row starts in Sending with receipt number 0 and equal creation and update times. Ids
    // are trimmed here because the lookups bind trimmed ones. A card row of 0 is stored as null
    // and reads back as 0, which means that the row names no card row. No transaction is opened
    // here; the callers commit.
    const QDateTime now = Clock::now();
    return db::insertRow(c, kTable,
        { { QStringLiteral("Operacao"), operation }, { QStringLiteral("IdGalax"), billId.trimmed() },
            { QStringLiteral("Transacao"), transaction.trimmed() }, { QStringLiteral("PDR"), globals().NUMERO_PDR },
            { QStringLiteral("MATRICULA"), matricula.trimmed() }, { QStringLiteral("VALOR"), value.toVariant() },
            { QStringLiteral("Estado"), stateText(JournalState::Sending) }, { QStringLiteral("NumeroSequencial"), 0 },
            { QStringLiteral("Criado"), now }, { QStringLiteral("Atualizado"), now },
            { QStringLiteral("IdFormarecebe"), row > 0 ? QVariant(row) : QVariant() } },
        QStringLiteral("ID"))
        .toLongLong();
}

void outsideTransactions(const db::Connection& c)
{
    // A row written inside an outer transaction would vanish if that one rolled back, although the
    // call it records may already have reached the service. Demanding depth 0 makes the commit in
    // each caller final before anything is sent.
    if (c.transactionDepth() > 0)
        throw db::DbError(QStringLiteral("%1: registro aberto dentro de uma transação").arg(kTable));
}

} // namespace

qint64 Journal::sending(Operation op, const QString& billId, const QString& matricula, const Money& value,
    const QString& transaction, qint64 row, qint64 underClaim)
{
    outsideTransactions(c_);
    // Read back, any other would be a row of an operation not known.
    if (!isJournalled(op))
        throw db::DbError(QStringLiteral("%1: operação %2 não é registrada").arg(kTable, operationName(op)));
    // The row is committed before the id is returned, so whoever sends afterwards has left a trace
    // even if the program ends during the call. If anything here throws, there is no row and the
    // caller must not send.
    db::Transaction tx(c_);
    if (underClaim > 0) {
        // A claim taken over (its session gone) sends nothing more: the
        // desk that took it judges what was sent before as an earlier try's.
        db::lockTable(c_, kTable);
        // The state is read under the table lock that claim also takes, so the claim cannot be
        // taken over between this check and the insert below. If claim 41 was taken by another
        // desk its state is RECUSADA, and the throw stops the next call. A claim that does not
        // exist reads as empty text and is refused the same way.
        const QString claimState = c_.scalar(QStringLiteral("SELECT Estado FROM %1 WHERE ID = :ID").arg(kTable),
                                         { { QStringLiteral(":ID"), underClaim } })
                                       .toString()
                                       .trimmed();
        if (claimState != stateText(JournalState::Sending))
            throw db::DbError(QStringLiteral("%1: reserva %2 não é mais desta estação").arg(kTable).arg(underClaim));
    }
    const qint64 id = insertEntry(c_, operationName(op), billId, matricula, value, transaction, row);
    tx.commit();
    return id;
}

void Journal::record(qint64 id, JournalState state, const QString& detail)
{
    // The new state is written whatever the old one was, so callers decide whether the move is
    // allowed. A null detail keeps the stored text, while an empty but non-null one replaces it.
    // The update time is refreshed as well, which restarts the wait measured against kAbandonedMs.
    db::Transaction tx(c_);
    db::Values values { { QStringLiteral("Estado"), stateText(state) }, { QStringLiteral("Atualizado"), Clock::now() } };
    if (!detail.isNull())
        values.append({ QStringLiteral("Detalhe"), detail });
    if (db::updateRows(c_, kTable, values, QStringLiteral("ID = :ID"), { { QStringLiteral(":ID"), id } }) != 1)
        throw db::DbError(QStringLiteral("%1: registro %2 não encontrado").arg(kTable).arg(id));
    tx.commit();
}

JournalState Journal::stateOf(const Outcome& outcome)
{
    if (outcome.accepted())
        return JournalState::Accepted;
    // Refused covers both a clear no from the service and a request that never got there, since
    // neither changed anything. Only a request that may have arrived without a usable answer
    // becomes Unknown: a time-out after the request was handed over gives INCERTA, a connection
    // that could not be made gives RECUSADA.
    if (outcome.refused() || !outcome.maybeReceived)
        return JournalState::Refused;
    return JournalState::Unknown;
}

void Journal::recordOutcome(qint64 id, const Outcome& outcome)
{
    record(id, stateOf(outcome), outcome.transportFailed() ? outcome.failure : outcome.message);
}

qint64 Journal::cancelling(const QString& billId, const QString& matricula)
{
    // The marker must be written before the cancel's own calls. Their rows then have higher IDs,
    // and that is how cancelEnded finds them.
    outsideTransactions(c_);
    db::Transaction tx(c_);
    const qint64 id = insertEntry(c_, kCancelling, billId, matricula, Money(), QString());
    tx.commit();
    return id;
}

void Journal::cancelEnded(qint64 id)
{
    const std::optional<JournalEntry> e = entry(id);
    // A marker that is missing or already closed is left alone, so a second call for the same id
    // does no harm.
    if (!e || !e->open())
        return;
    // Counts the bill's take-back calls written after the marker that went through or may have.
    // With marker 50 and a charge back 51 in ACEITA the count is 1, and the marker stays open for
    // settle to finish the cancel. With 51 in RECUSADA the count is 0: nothing happened at the
    // service, and the marker is closed.
    const QVariant left = c_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IdGalax = :B AND ID > :ID AND Operacao IN "
                                                   "(:T1, :T2, :T3) AND Estado IN ('ENVIANDO', 'INCERTA', 'ACEITA')")
                                        .arg(kTable),
        { { QStringLiteral(":B"), e->billId }, { QStringLiteral(":ID"), id },
            { QStringLiteral(":T1"), operationName(Operation::chargeBackTransaction) },
            { QStringLiteral(":T2"), operationName(Operation::cancelTransaction) },
            { QStringLiteral(":T3"), operationName(Operation::cancelPaymentBill) } });
    if (left.toInt() == 0)
        record(id, JournalState::Refused);
}

void Journal::attach(const QList<qint64>& ids, int number)
{
    for (const qint64 id : ids) {
        // The state is part of the condition, so one changed row proves both that the entry exists
        // and that it was Accepted. An id listed twice fails on its second turn, being Attached by
        // then. No transaction is opened here, so when a later id throws, the earlier ones are
        // undone only if the caller's transaction rolls back.
        const int changed = db::updateRows(c_, kTable,
            { { QStringLiteral("Estado"), stateText(JournalState::Attached) }, { QStringLiteral("NumeroSequencial"), number },
                { QStringLiteral("Atualizado"), Clock::now() } },
            QStringLiteral("ID = :ID AND Estado = :E"),
            { { QStringLiteral(":ID"), id }, { QStringLiteral(":E"), stateText(JournalState::Accepted) } });
        if (changed != 1)
            throw db::DbError(QStringLiteral("%1: registro %2 não está aceito").arg(kTable).arg(id));
    }
}

void Journal::attachTakeBacks(const QList<qint64>& ids, int number)
{
    for (const qint64 id : ids) {
        // Wider than attach: a take-back whose answer never came, a pick or a cancel marker can be
        // closed too, since these may still be in ENVIANDO or INCERTA when the work they belong to
        // is kept. A row already closed makes it throw.
        const int changed = db::updateRows(c_, kTable,
            { { QStringLiteral("Estado"), stateText(JournalState::Attached) }, { QStringLiteral("NumeroSequencial"), number },
                { QStringLiteral("Atualizado"), Clock::now() } },
            QStringLiteral("ID = :ID AND Estado IN ('ENVIANDO', 'INCERTA', 'ACEITA')"), { { QStringLiteral(":ID"), id } });
        if (changed != 1)
            throw db::DbError(QStringLiteral("%1: registro %2 não está em aberto").arg(kTable).arg(id));
    }
}

namespace {

JournalEntry entryFrom(const db::Query& q)
{
    JournalEntry e;
    e.id = q.value(QStringLiteral("ID")).toLongLong();
    e.operationText = q.text(QStringLiteral("Operacao")).trimmed();
    e.claim = e.operationText == kClaim;
    e.cancelling = e.operationText == kCancelling;
    e.pick = e.operationText == kPick;
    if (e.cancelling) {
        // Listed as what it stands for: the bill's cancel.
        e.operation = Operation::cancelPaymentBill;
    } else if (!e.claim && !e.pick) {
        // When the name is not recognised, known turns false and operation keeps its default,
        // which says nothing about the row. Check known before relying on operation, as settle and
        // finishCancel do.
        const std::optional<Operation> op = operationFrom(e.operationText);
        e.known = op.has_value();
        if (op)
            e.operation = *op;
    }
    e.billId = q.text(QStringLiteral("IdGalax")).trimmed();
    e.transaction = q.text(QStringLiteral("Transacao")).trimmed();
    e.workstation = q.integer(QStringLiteral("PDR"));
    e.matricula = q.text(QStringLiteral("MATRICULA")).trimmed();
    e.value = q.money(QStringLiteral("VALOR"));
    e.state = stateFrom(q.text(QStringLiteral("Estado")));
    e.number = q.integer(QStringLiteral("NumeroSequencial"));
    e.detail = q.text(QStringLiteral("Detalhe"));
    e.created = q.dateTime(QStringLiteral("Criado"));
    e.updated = q.dateTime(QStringLiteral("Atualizado"));
    // A null column becomes 0. finishCancel and settle rely on this to tell the calls of a whole
    // bill's cancel, with row 0, from those of a reversal, which name a card row.
    e.row = q.value(QStringLiteral("IdFormarecebe")).toLongLong();
    return e;
}

// entryFrom reads its columns by name, so a field added there needs its column here as well. The
// list is shared by the queries that build entries.
const QString kColumns = QStringLiteral("ID, Operacao, IdGalax, Transacao, PDR, MATRICULA, VALOR, Estado, NumeroSequencial, "
                                        "Detalhe, Criado, Atualizado, IdFormarecebe");

// The rows a bound query reads, in its order.
QList<JournalEntry> entriesOf(db::Query& q)
{
    q.exec();
    QList<JournalEntry> out;
    while (q.next())
        out << entryFrom(q);
    return out;
}

// The bill's rows of that operation still in state Sending (claims, picks), oldest first.
QList<JournalEntry> sendingOf(db::Connection& c, const QString& billId, const QString& operation)
{
    db::Query q(c,
        QStringLiteral("SELECT %1 FROM %2 WHERE IdGalax = :B AND Operacao = :O AND Estado = :S ORDER BY ID")
            .arg(kColumns, kTable));
    q.bind({ { QStringLiteral(":B"), billId.trimmed() }, { QStringLiteral(":O"), operation },
        { QStringLiteral(":S"), stateText(JournalState::Sending) } });
    return entriesOf(q);
}

} // namespace

namespace {

// The claims this process holds while their take-back runs: a claim naming
// this very process, or this very server session, and not among them was
// left by a take-back that ended without letting go.
QMutex g_heldMutex;
QSet<qint64>& heldHere()
{
    // Handed out by reference without locking, so callers must hold g_heldMutex for as long as
    // they use the set.
    static QSet<qint64> held;
    return held;
}
bool heldByThisProcess(qint64 claim)
{
    const QMutexLocker lock(&g_heldMutex);
    return heldHere().contains(claim);
}

// The start of a process of this machine, in the clock ticks since the
// machine started, as the system keeps it; none when it is gone.
std::optional<QString> startOf(qint64 pid)
{
    // A process number alone is not enough to name a holder, because the system reuses numbers.
    // Number and start time together tell a desk still running from a newer process that happens
    // to have its number.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = stat.readAll();
    // The name in brackets may hold blanks: the fields after it, from its state on.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    // After the cut, fields[0] is the third field of the line, the state, so fields[19] is the
    // 22nd, the start time. From "812 (qv desk) S 1 ..." the split begins at "S". Cutting at the
    // last bracket also copes with a name that holds brackets itself. A zombie (Z) or dead (X)
    // process still has an entry but no longer runs, so it counts as gone.
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return std::nullopt;
    return QString::fromLatin1(fields[19]);
}
QString bootOfThisMachine()
{
    // The kernel makes a new id at each start of the machine. Start times are counted in ticks
    // from that start, so they can be compared only while this id is the same.
    QFile boot(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    return boot.open(QIODevice::ReadOnly) ? QString::fromLatin1(boot.readAll().trimmed()) : QString();
}

// A claim's holder, as its detail names it: on PostgreSQL the server
// session (its process there and its start), which ends with the desk's
// connection; on SQLite the desk's process (its number and start on this
// machine and the machine's boot), which ends with the desk.
const QRegularExpression kSession(QStringLiteral("^sessão (\\d+) de (\\d+)$"));
// The captures are process number, start, machine and boot. The start must be digits: if it could
// not be read when the claim was made, the text does not match, and the claim is judged by its age
// in holderGone.
const QRegularExpression kProcess(QStringLiteral("^processo (\\d+) de (\\d+) em (.*) \\((.*)\\)$"));

struct Session {
    qint64 pid = 0;
    qint64 started = 0; // microseconds since 1970, as the server keeps them
};
// The start time goes with the process number because the server may give the number of an ended
// session to a new one. It is turned into whole microseconds so that it survives being written as
// text and can be compared exactly.
Session sessionOf(db::Connection& c)
{
    db::Query q(c,
        QStringLiteral("SELECT pid, CAST(EXTRACT(EPOCH FROM backend_start) * 1000000 AS BIGINT) AS started "
                       "FROM pg_stat_activity WHERE pid = pg_backend_pid()"));
    if (!q.first())
        throw db::DbError(QStringLiteral("%1: sessão não encontrada").arg(kTable));
    return { q.value(QStringLiteral("pid")).toLongLong(), q.value(QStringLiteral("started")).toLongLong() };
}

QString holderText(db::Connection& c)
{
    // The wording must stay in step with kSession and kProcess, which read it back, for example
    // "sessão 812 de 1700000000000000". Claims already stored keep the old wording, and once it no
    // longer matches only their age can tell whether the holder is gone.
    if (c.engine() == db::Engine::PostgreSQL) {
        const Session s = sessionOf(c);
        return QStringLiteral("sessão %1 de %2").arg(s.pid).arg(s.started);
    }
    const qint64 pid = ::getpid();
    return QStringLiteral("processo %1 de %2 em %3 (%4)")
        .arg(pid)
        .arg(startOf(pid).value_or(QString()), QSysInfo::machineHostName(), bootOfThisMachine());
}

// Whether the holder a claim names is gone; none when nothing here can
// tell (another machine's process, a session whose start the server does
// not show, a claim naming none).
std::optional<bool> holderGoneBy(db::Connection& c, qint64 claim, const QString& detail)
{
    if (const QRegularExpressionMatch m = kSession.match(detail); m.hasMatch() && c.engine() == db::Engine::PostgreSQL) {
        const Session holder { m.captured(1).toLongLong(), m.captured(2).toLongLong() };
        const Session here = sessionOf(c);
        // The claim names the very session asking, which is plainly alive, so the server cannot
        // tell whether the take-back behind it still runs. The set of held claims can: once letGo
        // has removed the claim, it counts as left behind.
        if (holder.pid == here.pid && holder.started == here.started)
            return !heldByThisProcess(claim);
        db::Query q(c,
            QStringLiteral("SELECT CAST(EXTRACT(EPOCH FROM backend_start) * 1000000 AS BIGINT) AS started "
                           "FROM pg_stat_activity WHERE pid = :P"));
        q.bind(QStringLiteral(":P"), holder.pid);
        if (!q.first())
            return true;
        if (q.isNull(QStringLiteral("started")))
            return std::nullopt;
        // The number is in use, but perhaps by a later session. A claim naming session 812 started
        // at 100 is gone when the server now shows 812 started at 250, and still held when it
        // shows 100.
        return q.value(QStringLiteral("started")).toLongLong() != holder.started;
    }
    if (const QRegularExpressionMatch m = kProcess.match(detail); m.hasMatch() && c.engine() == db::Engine::SQLite) {
        // The machine must be compared first, because the boot id and the process list read here
        // speak only for this one. With the machine the same but the boot different, the processes
        // of the earlier boot have all ended.
        if (m.captured(3) != QSysInfo::machineHostName())
            return std::nullopt;
        if (m.captured(4) != bootOfThisMachine())
            return true;
        const qint64 pid = m.captured(1).toLongLong();
        const std::optional<QString> start = startOf(pid);
        if (!start || *start != m.captured(2))
            return true;
        // Number, start and boot all match, so the process is running. If it is another one, the
        // claim is held; if it is this one, the set of held claims decides, as for a shared
        // session.
        return pid == ::getpid() ? !heldByThisProcess(claim) : false;
    }
    return std::nullopt;
}

} // namespace

bool Journal::holderGone(const JournalEntry& claim)
{
    // A definite answer wins over age: a holder known to be running keeps its claim however old it
    // is, and one known to be gone loses it at once.
    if (const std::optional<bool> gone = holderGoneBy(c_, claim.id, claim.detail.trimmed()))
        return *gone;
    // Nothing tells: gone only once untouched longer than any wait lasts.
    return claim.updated.msecsTo(Clock::now()) > kAbandonedMs;
}

std::optional<qint64> Journal::claim(const QString& billId, const QString& matricula, ClaimHolder* heldBy)
{
    outsideTransactions(c_);
    db::Transaction tx(c_);
    // Looking for a live claim and writing a new one must happen under one lock. Otherwise two
    // desks could both find the bill free and both start giving its money back.
    db::lockTable(c_, kTable);
    // Any desk's, this workstation's too: two desks may share a number. A
    // claim whose holder is gone is taken over at once; its open calls stay
    // as they are, for the take-back to judge as an earlier try's.
    const QList<JournalEntry> claims = sendingOf(c_, billId, kClaim);
    const QString holder = holderText(c_);
    QStringList taken;
    for (const JournalEntry& e : claims) {
        // One live claim is enough to give up. The return comes before the commit, so take-overs
        // made earlier in this loop are not committed either. The caller can learn from heldBy
        // which workstation holds the bill and since when.
        if (!holderGone(e)) {
            if (heldBy)
                *heldBy = { e.id, e.workstation, e.created };
            return std::nullopt;
        }
        // Moving the old claim out of Sending is what shuts its former holder out: sending and
        // keepClaim both check that state and throw for it. The old detail is kept and the new
        // holder added, so the row shows who had it and who took it.
        if (db::updateRows(c_, kTable,
                { { QStringLiteral("Estado"), stateText(JournalState::Refused) },
                    { QStringLiteral("Detalhe"), e.detail.trimmed() + QStringLiteral("; tomada por ") + holder },
                    { QStringLiteral("Atualizado"), Clock::now() } },
                QStringLiteral("ID = :ID"), { { QStringLiteral(":ID"), e.id } })
            != 1)
            throw db::DbError(QStringLiteral("%1: registro %2 não encontrado").arg(kTable).arg(e.id));
        taken << QStringLiteral("GalaxPay: reserva %1 da fatura %2 (%3) tomada: quem a tinha não está mais ativo")
                     .arg(e.id)
                     .arg(e.billId, e.detail.trimmed());
    }
    const qint64 id = insertEntry(c_, kClaim, billId, matricula, Money(), QString());
    if (db::updateRows(
            c_, kTable, { { QStringLiteral("Detalhe"), holder } }, QStringLiteral("ID = :ID"), { { QStringLiteral(":ID"), id } })
        != 1)
        throw db::DbError(QStringLiteral("%1: registro %2 não encontrado").arg(kTable).arg(id));
    {
        // The id enters the set before the commit makes the row visible. The other way round,
        // another thread of this process could read the new claim, miss it in the set and take it
        // for one left behind. If the commit fails, the id is removed again.
        const QMutexLocker lock(&g_heldMutex);
        heldHere().insert(id);
    }
    try {
        tx.commit();
    } catch (...) {
        letGo(id);
        throw;
    }
    // Written to the log only after the commit, so that a take-over that was not kept is not
    // reported.
    for (const QString& line : std::as_const(taken))
        exceptionlog::append(line);
    return id;
}

void Journal::letGo(qint64 claim)
{
    // Only the set in memory changes; the row keeps its state. A claim still in Sending counts
    // from then on as left behind, so the next claim on the bill takes it over. Call it when the
    // take-back ends, whether it succeeded or failed, or the claim looks held as long as this
    // session or process lives.
    const QMutexLocker lock(&g_heldMutex);
    heldHere().remove(claim);
}

void Journal::keepClaim(qint64 claim)
{
    // The condition on Sending makes this the last check that the claim was not taken over while
    // the take-back ran. When it was, no row changes and the throw tells the caller not to keep
    // its work. No transaction is opened here, so it can be part of the caller's.
    const int changed = db::updateRows(c_, kTable,
        { { QStringLiteral("Estado"), stateText(JournalState::Attached) }, { QStringLiteral("Atualizado"), Clock::now() } },
        QStringLiteral("ID = :ID AND Estado = :E"),
        { { QStringLiteral(":ID"), claim }, { QStringLiteral(":E"), stateText(JournalState::Sending) } });
    if (changed != 1)
        throw db::DbError(QStringLiteral("%1: reserva %2 não é mais desta estação").arg(kTable).arg(claim));
}

namespace {

// The row and the user of a pick, in its detail.
QString pickDetail(const JournalPick& pick)
{
    // pickFrom reads this text back with a pattern, so the two must change together.
    return QStringLiteral("linha %1, parcela %2, escolhida por %3").arg(pick.row).arg(pick.instalment).arg(pick.user);
}

std::optional<JournalPick> pickFrom(const JournalEntry& e)
{
    static const QRegularExpression detail(QStringLiteral("^linha (\\d+), parcela (\\d+), escolhida por (.*)$"));
    const QRegularExpressionMatch m = detail.match(e.detail.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    // From "linha 12, parcela 3, escolhida por CAIXA" come row 12, instalment 3 and user CAIXA.
    // The card row's own column is preferred, and the number in the text serves entries where that
    // column is empty. A detail that does not match gives none, and picksOf leaves that pick out.
    return JournalPick { e.id, e.row > 0 ? e.row : m.captured(1).toLongLong(), e.billId, e.transaction, e.value,
        m.captured(2).toInt(), m.captured(3), e.created };
}

} // namespace

qint64 Journal::picked(const QString& billId, const QString& matricula, const JournalPick& pick)
{
    outsideTransactions(c_);
    db::Transaction tx(c_);
    // The pick stays in Sending until attachTakeBacks closes it with the reversal.
    // JournalEntry::open is false for it meanwhile, so settle passes it by.
    const qint64 id = insertEntry(c_, kPick, billId, matricula, pick.value, pick.transaction, pick.row);
    if (db::updateRows(c_, kTable, { { QStringLiteral("Detalhe"), pickDetail(pick) } }, QStringLiteral("ID = :ID"),
            { { QStringLiteral(":ID"), id } })
        != 1)
        throw db::DbError(QStringLiteral("%1: registro %2 não encontrado").arg(kTable).arg(id));
    tx.commit();
    return id;
}

QList<JournalPick> Journal::picksOf(const QString& billId)
{
    QList<JournalPick> out;
    for (const JournalEntry& e : sendingOf(c_, billId, kPick))
        if (const std::optional<JournalPick> p = pickFrom(e))
            out << *p;
    return out;
}

QList<JournalEntry> Journal::callsAfter(const QString& billId, qint64 id)
{
    // Unlike openTakeBacksOf this returns the calls in whatever state they are, refused and
    // attached ones included. Claims, picks and cancel markers are left out, as they are not
    // calls.
    db::Query q(c_,
        QStringLiteral("SELECT %1 FROM %2 WHERE IdGalax = :B AND ID > :ID AND Operacao IN (:T1, :T2, :T3) ORDER BY ID")
            .arg(kColumns, kTable));
    q.bind({ { QStringLiteral(":B"), billId.trimmed() }, { QStringLiteral(":ID"), id },
        { QStringLiteral(":T1"), operationName(Operation::chargeBackTransaction) },
        { QStringLiteral(":T2"), operationName(Operation::cancelTransaction) },
        { QStringLiteral(":T3"), operationName(Operation::cancelPaymentBill) } });
    return entriesOf(q);
}

QList<JournalEntry> Journal::openTakeBacksOf(const QString& billId)
{
    // CANCELAR is absent because that state is open only for the making of a bill, not for a
    // take-back. Claims are left out as well, so closing what this returns does not touch them.
    db::Query q(c_,
        QStringLiteral("SELECT %1 FROM %2 WHERE IdGalax = :B AND Estado IN ('ENVIANDO', 'INCERTA', 'ACEITA') "
                       "AND Operacao IN (:T1, :T2, :T3, :K, :P) ORDER BY ID")
            .arg(kColumns, kTable));
    q.bind(
        { { QStringLiteral(":B"), billId.trimmed() }, { QStringLiteral(":T1"), operationName(Operation::chargeBackTransaction) },
            { QStringLiteral(":T2"), operationName(Operation::cancelTransaction) },
            { QStringLiteral(":T3"), operationName(Operation::cancelPaymentBill) }, { QStringLiteral(":K"), kCancelling },
            { QStringLiteral(":P"), kPick } });
    q.exec();
    QList<JournalEntry> out;
    while (q.next()) {
        JournalEntry e = entryFrom(q);
        // A pick without the column gets its card row from the detail. Left at 0 it would pass for
        // part of a whole bill's cancel, and finishCancel would close it along with that cancel.
        if (e.pick && e.row == 0)
            if (const std::optional<JournalPick> p = pickFrom(e))
                e.row = p->row;
        out << e;
    }
    return out;
}

QStringList Journal::givenBackKept(const QString& billId)
{
    // Attached means that the reversal or cancel was kept here too, so calls still waiting for
    // theirs do not appear. The cancel of a whole bill names no transaction and is not asked for.
    // A transaction with two attached rows is listed twice.
    db::Query q(c_,
        QStringLiteral("SELECT Transacao FROM GalaxPayDiario WHERE IdGalax = :B AND Estado = :S AND Operacao IN (:O1, :O2) "
                       "ORDER BY ID"));
    q.bind({ { QStringLiteral(":B"), billId.trimmed() }, { QStringLiteral(":S"), stateText(JournalState::Attached) },
        { QStringLiteral(":O1"), operationName(Operation::chargeBackTransaction) },
        { QStringLiteral(":O2"), operationName(Operation::cancelTransaction) } });
    q.exec();
    QStringList out;
    while (q.next())
        if (const QString t = q.text(QStringLiteral("Transacao")).trimmed(); !t.isEmpty())
            out << t;
    return out;
}

std::optional<JournalEntry> Journal::entry(qint64 id)
{
    db::Query q(c_, QStringLiteral("SELECT %1 FROM %2 WHERE ID = :ID").arg(kColumns, kTable));
    q.bind(QStringLiteral(":ID"), id);
    if (!q.first())
        return std::nullopt;
    return entryFrom(q);
}

QList<JournalEntry> Journal::openWhere(const QString& where, const QString& name, const QVariant& value)
{
    // The condition goes into the SQL as text, so it must be a fixed one like those of the two
    // callers below; the value itself is bound under the given name. The check of open()
    // afterwards drops rows whose state is listed but not open for their kind, such as picks.
    db::Query q(
        c_, QStringLiteral("SELECT %1 FROM %2 WHERE Estado IN %3 AND %4 ORDER BY ID").arg(kColumns, kTable, openStates(), where));
    q.bind(name, value);
    q.exec();
    QList<JournalEntry> out;
    while (q.next()) {
        JournalEntry e = entryFrom(q);
        if (e.open())
            out << e;
    }
    return out;
}

QList<JournalEntry> Journal::openOfMember(const QString& matricula)
{
    return openWhere(QStringLiteral("MATRICULA = :M"), QStringLiteral(":M"), matricula.trimmed());
}

QList<JournalEntry> Journal::openOfWorkstation(int workstation)
{
    return openWhere(QStringLiteral("PDR = :P"), QStringLiteral(":P"), workstation);
}

MoneyCall journalled(Journal& journal, const QString& billId, const QString& matricula, const Money& value, QList<qint64>& rows,
    const std::function<qint64(Operation, const QString&)>& cardRowOf, qint64 underClaim)
{
    // The returned function keeps references to the journal and to rows, so both must outlive it;
    // the other arguments are copied. The id joins rows before the call leaves. If send throws,
    // the caller still has the id, and the row stays in ENVIANDO for a later settle to ask about.
    return [&journal, billId, matricula, value, &rows, cardRowOf, underClaim](
               Operation op, const QString& transaction, const std::function<Outcome()>& send) {
        const qint64 id
            = journal.sending(op, billId, matricula, value, transaction, cardRowOf ? cardRowOf(op, transaction) : 0, underClaim);
        rows << id;
        const Outcome o = send();
        journal.recordOutcome(id, o);
        return o;
    };
}

QString undoneText(const QStringList& bills)
{
    return QStringLiteral("Estornado no GalaxPay sem o estorno do recebimento: fatura %1. Refazer o estorno.")
        .arg(bills.join(QStringLiteral(", ")));
}

QString stoppedText(const QStringList& bills)
{
    return QStringLiteral(
        "Cancelado no GalaxPay, sem valor estornado, sem o estorno do recebimento: fatura %1. Refazer o estorno.")
        .arg(bills.join(QStringLiteral(", ")));
}

bool settleableHere(const JournalEntry& e)
{
    // Another desk's recent row may belong to a call still waiting for its answer, and judging it
    // now would cut across that desk. A row of desk 3 touched a minute ago is therefore left alone
    // at desk 5, but may be settled there once it is older than kAbandonedMs.
    return e.workstation == globals().NUMERO_PDR || e.updated.msecsTo(Clock::now()) > kAbandonedMs;
}

QList<JournalEntry> settleableHere(const QList<JournalEntry>& rows)
{
    QList<JournalEntry> out;
    for (const JournalEntry& e : rows)
        if (settleableHere(e))
            out << e;
    return out;
}

std::optional<int> receiptOfBill(db::Connection& c, const QString& billId)
{
    const QVariant number = c.scalar(QStringLiteral("SELECT MIN(NumeroSequencial) FROM Formarecebe WHERE IdGalax = :B"),
        { { QStringLiteral(":B"), billId.trimmed() } });
    // MIN returns one row even when nothing matches, with a null in it, so null is what says that
    // no receipt names this bill. With several receipts the lowest number is given.
    if (!number.isValid() || number.isNull())
        return std::nullopt;
    return number.toInt();
}

BillLife billLife(const Outcome& info)
{
    if (info.transportFailed())
        return BillLife::Unknown;
    // The service refuses to tell of a bill it does not hold. A refusal for
    // any other cause (the academy's credentials) would have refused its
    // creation too.
    if (info.refused())
        return BillLife::Absent;
    const QString status
        = info.answer.rows(QStringLiteral("paymentBill")).value(0)[QStringLiteral("statusDescription")].trimmed();
    if (!status.isEmpty() && status != QLatin1String("Ativa"))
        return BillLife::Ended;
    const QList<Row> transactions = info.answer.rows(QStringLiteral("paymentBill.transactions"));
    // A bill still called active counts as ended once all its transactions are cancelled. Statuses
    // "cancel" and "cancelByContract" give Ended; "cancel" and "captured" give Live. An empty list
    // proves nothing, so the bill stays Live.
    bool ended = !transactions.isEmpty();
    for (const Row& t : transactions) {
        const QString s = t[QStringLiteral("status")].trimmed();
        if (s != QLatin1String("cancel") && s != QLatin1String("cancelByContract"))
            ended = false;
    }
    return ended ? BillLife::Ended : BillLife::Live;
}

Outcome cancelWholeBill(const Client& client, const QString& billId, int timeoutMs)
{
    // The transactions are dealt with first, and the bill itself is cancelled only when all of
    // that was accepted. A walk that fails part-way returns its own outcome and leaves the bill's
    // cancel unsent, so a later try can go over it again.
    const Outcome walk = chargeBackOrCancel(client, billId.trimmed(), Scope::wholeBill(), timeoutMs);
    if (!walk.accepted())
        return walk;
    return cancelBill(client, billId, timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs);
}

QString Settlement::text() const
{
    QStringList lines;
    if (!unknown.isEmpty())
        lines << QStringLiteral("Falha na Conexão! Faturas sem confirmação do GalaxPay: %1.")
                     .arg(unknown.join(QStringLiteral(", ")));
    if (!cancelPending.isEmpty())
        lines << QStringLiteral("Confirmar no Histórico Recorrente o Cancelamento da fatura %1.")
                     .arg(cancelPending.join(QStringLiteral(", ")));
    if (!undone.isEmpty())
        lines << undoneText(undone);
    if (!stopped.isEmpty())
        lines << stoppedText(stopped);
    for (const Cancel& k : cancels) {
        if (k.finished) {
            lines << QStringLiteral("Cancelamento do Histórico Recorrente concluído agora no GalaxPay: fatura %1.").arg(k.billId);
            continue;
        }
        QString line = k.live
            ? QStringLiteral("Cancelamento do Histórico Recorrente não concluído: fatura %1 ainda ativa no GalaxPay.")
            : QStringLiteral("Cancelamento do Histórico Recorrente sem confirmação do GalaxPay: fatura %1.");
        line = line.arg(k.billId);
        // Money given back outranks charges stopped, so only one of the two is told. That nothing
        // is known is said only when neither was seen and the bill was not found active. A bill
        // still active with money back gets three sentences: not concluded, value returned, cancel
        // again.
        if (k.moneyBack)
            line += QStringLiteral(" Valor já estornado no cartão.");
        else if (k.chargesStopped)
            line += QStringLiteral(" Cobranças futuras já canceladas, sem valor estornado.");
        else if (!k.live)
            line += QStringLiteral(" Não se sabe se houve estorno.");
        if (k.live)
            line += QStringLiteral(" Cancelar de novo no Histórico Recorrente.");
        lines << line;
    }
    return lines.join(QStringLiteral("\n\r"));
}

namespace {

void note(QStringList& list, const QString& billId)
{
    if (!list.contains(billId))
        list << billId;
}

// A bill made for a receipt: attached when its receipt was kept, cancelled
// when it is live without one.
void settleBill(db::Connection& c, Journal& journal, const Client& client, const JournalEntry& e, Settlement& out)
{
    // Looked up first because it needs no call: a receipt in the database settles the matter, and
    // the bill must then not be cancelled.
    if (const std::optional<int> number = receiptOfBill(c, e.billId)) {
        journal.record(e.id, JournalState::Attached);
        return;
    }
    const Outcome info = billInfo(client, e.billId, kDefaultTimeoutMs);
    switch (billLife(info)) {
    case BillLife::Unknown:
        // A bill already marked for cancelling keeps that mark when the service cannot be reached.
        // Writing Unknown over it would lose the fact that its cancel had begun.
        if (e.state != JournalState::CancelPending)
            journal.record(e.id, JournalState::Unknown, info.failure);
        note(e.state == JournalState::CancelPending ? out.cancelPending : out.unknown, e.billId);
        return;
    case BillLife::Absent:
        // The service not holding the bill means different things by state: if a cancel was
        // pending there is nothing left to cancel, otherwise the call that should have made the
        // bill had no effect.
        journal.record(
            e.id, e.state == JournalState::CancelPending ? JournalState::Cancelled : JournalState::Refused, refusalText(info));
        return;
    case BillLife::Ended:
        journal.record(e.id, JournalState::Cancelled);
        return;
    case BillLife::Live:
        break;
    }
    // Written before the cancel's calls leave. Should the program end between them, the row stays
    // open in CANCELAR and the next settle carries on.
    journal.record(e.id, JournalState::CancelPending);
    const Outcome cancelled = cancelWholeBill(client, e.billId, kDefaultTimeoutMs);
    if (cancelled.accepted()) {
        journal.record(e.id, JournalState::Cancelled);
        return;
    }
    journal.record(e.id, JournalState::CancelPending, refusalText(cancelled));
    exceptionlog::append(QStringLiteral("GalaxPay: fatura %1 sem recebimento e não cancelada (%2)")
                             .arg(e.billId, cancelled.transportFailed() ? cancelled.failure : cancelled.message));
    note(out.cancelPending, e.billId);
}

// A take-back whose answer never came: done when its transaction (or its
// bill) no longer stands as it did.
void settleTakeBack(Journal& journal, const Client& client, const JournalEntry& e, Settlement& out)
{
    // A charge back gave money back; a cancel only stopped what was to come.
    QStringList& told = e.operation == Operation::chargeBackTransaction ? out.undone : out.stopped;
    // The service has already done its part and only the reversal here is missing. Nothing is
    // asked or written: the row stays open and is reported at each settle until attachTakeBacks
    // closes it.
    if (e.state == JournalState::Accepted) {
        note(told, e.billId);
        return;
    }
    // Three answers are possible: done, not done, and none while nothing has told. None must not
    // pass for not done, or a take-back that did happen would be closed as refused.
    std::optional<bool> done;
    Outcome asked;
    if (e.operation == Operation::cancelPaymentBill) {
        asked = billInfo(client, e.billId, kDefaultTimeoutMs);
        const BillLife life = billLife(asked);
        if (life != BillLife::Unknown)
            done = life != BillLife::Live;
    } else {
        // Only the transaction's own status tells: one a cut list leaves out
        // is looked for in the bill's read, and left open when that lacks it too.
        const auto judged = [&](const QList<Row>& transactions) {
            for (const Row& t : transactions)
                if (t[QStringLiteral("internalId")].trimmed() == e.transaction)
                    done = !stillToTakeBack(e.operation, t[QStringLiteral("status")]);
        };
        asked = client.call(
            Operation::getTransactionsByPaymentBill, Fields().add(QStringLiteral("integrationId"), e.billId), kDefaultTimeoutMs);
        if (asked.accepted())
            judged(asked.answer.rows(QStringLiteral("transactions")));
        // The second read is made only when the first failed or lacked the transaction. The
        // failure to record is taken from this read when it is not accepted, so the detail shows
        // the latest reason for leaving the row open.
        if (!done) {
            const Outcome read = billInfo(client, e.billId, kDefaultTimeoutMs);
            if (!read.accepted()) {
                asked = read;
            } else {
                judged(read.answer.rows(QStringLiteral("paymentBill.transactions")));
                if (!done)
                    asked.message = QStringLiteral("Transação %1 fora da lista do GalaxPay.").arg(e.transaction);
            }
        }
    }
    if (!done) {
        journal.record(e.id, JournalState::Unknown, asked.transportFailed() ? asked.failure : asked.message);
        note(out.unknown, e.billId);
        return;
    }
    // Refused here means that the transaction or bill stands as before, so the call had no effect
    // and may be tried again. A charge back still reading "captured" becomes RECUSADA; with
    // another status it becomes ACEITA and the bill is reported as undone.
    journal.record(e.id, *done ? JournalState::Accepted : JournalState::Refused);
    if (*done)
        note(told, e.billId);
}

// A bill history's cancel left half-way: what it did is told, and the bill
// is cancelled again, which closes it with its take-backs.
void finishCancel(db::Connection& c, Journal& journal, const Client& client, const JournalEntry& marker,
    const QList<JournalEntry>& rows, Settlement& out)
{
    Settlement::Cancel k;
    k.billId = marker.billId;
    for (const JournalEntry& e : rows) {
        // Collects what earlier tries achieved, so the message can say whether money went back
        // even if this try gets nowhere. Rows that name a card row belong to a reversal and are
        // passed over.
        if (e.billId != marker.billId || e.row != 0 || !e.known || e.claim || e.cancelling || e.isBill()
            || e.state != JournalState::Accepted)
            continue;
        if (e.operation == Operation::chargeBackTransaction)
            k.moneyBack = true;
        else
            k.chargesStopped = true;
    }
    const auto finished = [&] {
        db::Transaction tx(c);
        // As the kept cancel does: the dependants covered by the bill go with it.
        c.exec(QStringLiteral("DELETE FROM RecorrenteDependentes WHERE IdGalax = :B"), { { QStringLiteral(":B"), k.billId } });
        // Only what the cancel wrote, which names no card row: a reversal's
        // try of the same bill stays that try's.
        QList<qint64> own;
        // The list includes the marker itself, which names no card row either, so one commit
        // removes the dependants and closes the marker with its calls. If a row cannot be closed,
        // the throw comes before the commit, and finished stays false.
        for (const JournalEntry& e : journal.openTakeBacksOf(k.billId))
            if (e.row == 0)
                own << e.id;
        journal.attachTakeBacks(own, 0);
        tx.commit();
        k.finished = true;
    };
    if (client.outOfTime()) {
        out.cancels << k;
        return;
    }
    const Outcome info = billInfo(client, k.billId, kDefaultTimeoutMs);
    switch (billLife(info)) {
    case BillLife::Unknown:
        break;
    case BillLife::Absent:
    case BillLife::Ended:
        finished();
        break;
    case BillLife::Live: {
        // Each call written down before it leaves, as the cancel's own were.
        QList<qint64> sent;
        const MoneyCall through = journalled(journal, k.billId, marker.matricula, marker.value, sent);
        Outcome again = chargeBackOrCancel(client, k.billId, Scope::wholeBill(), kDefaultTimeoutMs, through);
        if (again.accepted())
            again = through(
                Operation::cancelPaymentBill, QString(), [&] { return cancelBill(client, k.billId, kDefaultTimeoutMs); });
        // The journal is read, not the last outcome, because a walk that failed may still have
        // given some money back before it stopped. This must come before finished, which moves
        // these rows to Attached, where the test for Accepted would miss them.
        for (const qint64 id : sent)
            if (const std::optional<JournalEntry> e = journal.entry(id); e && e->state == JournalState::Accepted) {
                k.moneyBack = k.moneyBack || e->operation == Operation::chargeBackTransaction;
                k.chargesStopped = k.chargesStopped || e->operation == Operation::cancelTransaction;
            }
        if (again.accepted())
            finished();
        else
            k.live = again.refused();
        if (!again.accepted())
            exceptionlog::append(QStringLiteral("GalaxPay: cancelamento da fatura %1 não concluído (%2)")
                                     .arg(k.billId, again.transportFailed() ? again.failure : again.message));
        break;
    }
    }
    out.cancels << k;
}

} // namespace

Settlement settle(db::Connection& c, const Client& client, const QList<JournalEntry>& rows, int limitMs)
{
    Journal journal(c);
    Settlement out;
    // The bound holds for every call together, however many a row takes.
    const Client bounded = limitMs > 0 ? client.until(QDeadlineTimer(limitMs)) : client;
    // Bills with an open cancel marker are gathered before the main pass, because their take-back
    // rows may come ahead of the marker in the list. Those without a card row are then left to
    // finishCancel and not settled one by one.
    QStringList cancels, finishing;
    for (const JournalEntry& e : rows)
        if (e.cancelling && e.open() && !cancels.contains(e.billId))
            cancels << e.billId;
    for (const JournalEntry& e : rows) {
        // The entries are copies read before the pass began, so this does not see rows that
        // finishCancel closed meanwhile. The order of the branches matters: claims and unknown
        // operations need no answer from the service and are handled even after the time has run
        // out.
        if (!e.open())
            continue;
        if (e.claim) {
            // A claim left by a desk that is gone: nothing of it to ask. A
            // live desk's (two may share a number) stays its own.
            if (journal.holderGone(e))
                journal.record(e.id, JournalState::Refused);
        } else if (!e.known) {
            // Nothing tells what it asked of the service: left as it is, for a person.
            exceptionlog::append(
                QStringLiteral("GalaxPay: registro %1 do diário com operação desconhecida (%2)").arg(e.id).arg(e.operationText));
            note(out.unknown, e.billId);
        } else if (cancels.contains(e.billId) && !e.isBill() && e.row == 0) {
            // One cancel again for the bill, however often it was tried.
            if (e.cancelling && !finishing.contains(e.billId)) {
                // Noted before the work starts, so a second marker of the same bill later in the
                // list does not send the cancel again.
                finishing << e.billId;
                finishCancel(c, journal, bounded, e, rows, out);
            }
        } else if (bounded.outOfTime()) {
            // Out of time: left as it is for the next settle.
            note(e.isBill() && e.state == JournalState::CancelPending ? out.cancelPending : out.unknown, e.billId);
        } else if (e.isBill()) {
            settleBill(c, journal, bounded, e, out);
        } else {
            settleTakeBack(journal, bounded, e, out);
        }
    }
    // A bill whose money went back is told so, not as only cancelled.
    for (const QString& bill : out.undone)
        out.stopped.removeAll(bill);
    return out;
}

} // namespace qv::net::galaxpay
