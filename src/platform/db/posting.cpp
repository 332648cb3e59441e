#include "platform/db/posting.h"
#include "platform/db/connection_p.h"
#include "platform/db/heldwrites_p.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "core/printerfailure.h"
#include "platform/db/lockwait.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "platform/progress/progress.h"

#include <QRandomGenerator>

namespace qv::db {
namespace {

// A table step that failed; carries the table for the message.
struct StepFailed {
    QString table;
    QString text;
};

// Every posting on a server writes a key of its own, drawn here, with its
// COMMIT: a posting whose answer was lost is then known kept or not by its
// key alone, whatever it wrote. Each posting deletes the connection's key
// before its own, so that the table holds about a key a connection; the
// keys a connection left when it ended go once they are this many days
// old, long after any posting waits to be looked up. Rows another desk is
// deleting are skipped, never waited for.
const QString kKeys = QStringLiteral("ChavesPostagem");
constexpr int kKeysKeptDays = 30;

QString keptText()
{
    return QStringLiteral("Já gravado na tabela !");
}

bool keysTableThere(Connection& c)
{
    const int known = withSession(c, [](Session& s) { return s.keysTable; });
    if (known >= 0)
        return known == 1;
    const bool there = c.scalar(postingKeysProbe()).toBool();
    withSession(c, [there](Session& s) { s.keysTable = there ? 1 : 0; });
    return there;
}

// The posting's key held to go to the server with its COMMIT, in the same
// exchange; none (0) on SQLite, whose COMMIT always answers, for a
// transaction that sent nothing, or where the database has no such table (a
// sibling product's).
qint64 holdKey(Connection& c)
{
    HeldWrites& held = HeldWrites::of(c);
    if (!held.holding() || held.nothingSent() || !keysTableThere(c))
        return 0;
    qint64 key = 0;
    while (key == 0)
        key = qint64(QRandomGenerator::system()->generate64() >> 1);
    const qint64 last = withSession(c, [](Session& s) { return s.lastKey; });
    const QString step = QStringLiteral("Banco de Dados");
    held.add(QStringLiteral("DELETE FROM %1 WHERE CHAVE IN (SELECT CHAVE FROM %1 WHERE CHAVE = %2 OR MOMENTO < LOCALTIMESTAMP - "
                            "INTERVAL '%3 days' FOR UPDATE SKIP LOCKED)")
                 .arg(kKeys)
                 .arg(last)
                 .arg(kKeysKeptDays),
        step, QString(), false);
    held.add(QStringLiteral("INSERT INTO %1 (CHAVE, MOMENTO) VALUES (%2, LOCALTIMESTAMP)").arg(kKeys).arg(key), step, QString(),
        false);
    return key;
}

// The session was given up with a COMMIT of this posting perhaps on its way
// (settleGivenUp ran before it began, so any left is its own).
bool givenUpUnsettled(const Connection& c)
{
    return withSession(c, [](Session& s) { return s.unsettledBackend.pid != 0; });
}

// The table a wait's words name, as a failed write names it.
QString tableNamed(const QString& waitedFor)
{
    const QString table = tableWaitedFor(waitedFor);
    return table.isEmpty() ? QStringLiteral("Banco de Dados") : table;
}

// A posting whose end is not known: its key, and what finding it kept tells.
void keepUnknown(Connection& c, qint64 key, const QString& text, const QString& detail)
{
    withSession(c, [&](Session& s) {
        s.unknownKey = key;
        s.keptText = text;
        s.keptDetail = detail;
    });
}

} // namespace

QString postingKeysProbe()
{
    return QStringLiteral("SELECT to_regclass('%1') IS NOT NULL").arg(kKeys.toLower());
}

bool touchesPostingKeys(const QString& sql)
{
    return sql.contains(kKeys, Qt::CaseInsensitive);
}

void registerSchema(SchemaRegistry& registry)
{
    registry.add(TableDef(kKeys)
                     .col(QStringLiteral("CHAVE"), QStringLiteral("bigint"), true)
                     .col(QStringLiteral("MOMENTO"), QStringLiteral("datetime"))
                     .primaryKey({ QStringLiteral("CHAVE") })
                     .index(QStringLiteral("IX_CHAVESPOSTAGEM_MOMENTO"), { QStringLiteral("MOMENTO") }));
}

std::optional<PostingEnd> settleEarlierPosting(Connection& c)
{
    const qint64 key = withSession(c, [](Session& s) { return s.unknownKey; });
    if (key == 0 || c.transactionDepth() > 0)
        return std::nullopt;
    const auto stop = [](PostingResult result, const QString& table, bool waitGivenUp) {
        return PostingEnd { result, false, true, MENSAGENS(65), table, waitGivenUp };
    };
    bool kept = false;
    try {
        // From now on nothing of that session can still be kept: its key tells for good.
        settleGivenUp(c);
        kept = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE CHAVE = :K").arg(kKeys), { { QStringLiteral(":K"), key } })
                   .toInt()
            > 0;
    } catch (const LockWaitCancelled& e) {
        return stop(PostingResult::Refused, e.table(), true);
    } catch (const LockWaitLimit& e) {
        return stop(PostingResult::Failed, e.table(), false);
    } catch (const DbError& e) {
        exceptionlog::append(e.message());
        return stop(PostingResult::Failed, QStringLiteral("Banco de Dados"), false);
    }
    const auto [text, detail] = withSession(c, [&](Session& s) {
        s.unknownKey = 0;
        // Kept, it is the connection's last key, which its next posting deletes.
        if (kept)
            s.lastKey = key;
        return std::pair(std::exchange(s.keptText, {}), std::exchange(s.keptDetail, {}));
    });
    if (!kept)
        return std::nullopt;
    PostingEnd end = notice(text, detail);
    end.keptBefore = true;
    end.key = key;
    return end;
}

void Posting::step(const QString& table, const std::function<void()>& work, const QString& text)
{
    try {
        work();
    } catch (const LockWaitCancelled&) {
        throw; // not a failed write: the user stopped the wait
    } catch (const HeldWriteFailed& e) {
        throw StepFailed { e.step(), e.stepText() }; // an earlier step's write, sent now
    } catch (const DbError& e) {
        exceptionlog::append(table + QStringLiteral(": ") + e.message());
        throw StepFailed { table, text };
    }
}

QVariant Posting::insert(const QString& table, const Values& values, const QString& identityColumn)
{
    QVariant id;
    step(table, [&] {
        if (identityColumn.isEmpty())
            insertStatement(c_, table, values).runOrHold(table, QString(), false);
        else
            id = insertRow(c_, table, values, identityColumn);
    });
    return id;
}

void Posting::write(const QString& table, const QString& sql, const Params& params, bool mustChange)
{
    step(table, [&] {
        Query q(c_, sql);
        q.bind(params).runOrHold(table, QString(), mustChange);
    });
}

void Posting::insertAll(const QString& table, const QList<Values>& rows)
{
    if (!rows.isEmpty())
        step(table, [&] { insertStatements(c_, table, rows, [&](Query& q) { q.runOrHold(table, QString(), false); }); });
}

void Posting::update(const QString& table, const Values& values, const QString& where, const Params& params)
{
    update(table, table, values, where, params, true);
}

void Posting::update(
    const QString& step, const QString& table, const Values& values, const QString& where, const Params& params, bool mustChange)
{
    this->step(step, [&] { updateStatement(c_, table, values, where, params).runOrHold(step, QString(), mustChange); });
}

bool Posting::refuse(const QString& text, const QString& detail, bool beep)
{
    text_ = text;
    detail_ = detail;
    beep_ = beep;
    return false;
}

void Posting::onFailure(const QString& text, const QString& detail)
{
    HeldWrites::of(c_).send();
    failureText_ = text;
    failureDetail_ = detail;
}

void Posting::onRollback(std::function<void(QString&, QString&)> undo)
{
    undo_.push_back(std::move(undo));
}

void Posting::whenFoundKept(const QString& text, const QString& detail)
{
    keptText_ = text;
    keptDetail_ = detail;
}

void Posting::undo(QString& text, QString& detail)
{
    for (auto& u : std::exchange(undo_, {})) {
        try {
            u(text, detail);
        } catch (const std::exception& e) {
            exceptionlog::append(QString::fromUtf8(e.what()));
        }
    }
}

PostingEnd notice(const QString& text, const QString& detail, bool beep)
{
    return { PostingResult::Refused, beep, true, text, detail };
}

PostingEnd printerProblem()
{
    return notice(QStringLiteral("Impressora com problema !"), QString(), true);
}

bool Posting::printed(bool ok)
{
    const PostingEnd problem = printerProblem();
    return ok || refuse(problem.text, problem.detail, problem.beep);
}

PostingEnd runPosting(Connection& c, const std::function<bool(Posting&)>& body, bool keep, const QString& table)
{
    const bool outermost = c.transactionDepth() == 0;
    if (outermost)
        if (std::optional<PostingEnd> earlier = settleEarlierPosting(c))
            return *earlier;
    Posting p(c);
    QString failedTable, failedText = MENSAGENS(65);
    bool begun = false;
    qint64 key = 0;
    // Its end not known (its session given up with its COMMIT on the way, at
    // a Cancela or with the COMMIT's answer lost), the posting may be kept:
    // it is looked up by its key before the next one, and nothing it did
    // outside is undone meanwhile.
    const auto unknown = [&](const QString& detail) {
        if (!outermost || key == 0 || !givenUpUnsettled(c))
            return false;
        keepUnknown(c, key, p.keptText_.isEmpty() ? keptText() : p.keptText_, p.keptText_.isEmpty() ? detail : p.keptDetail_);
        p.undo_.clear();
        return true;
    };
    try {
        HoldingWrites held(c);
        Transaction tx(c, table);
        begun = true;
        if (!body(p)) {
            tx.rollback();
            p.undo(p.text_, p.detail_);
            return { PostingResult::Refused, p.beep_, !p.text_.isEmpty(), p.text_, p.detail_ };
        }
        if (!keep) {
            HeldWrites::of(c).send(); // tried, as the commit would
            tx.rollback();
            p.undo_.clear();
            return {};
        }
        if (outermost)
            key = holdKey(c);
        tx.commit();
        if (key != 0)
            withSession(c, [key](Session& s) { s.lastKey = key; });
        return {};
    } catch (const PrinterFailure&) {
        // A document printed inside the posting that never reached its printer.
        PostingEnd end = printerProblem();
        p.undo(end.text, end.detail);
        return end;
    } catch (const LockWaitCancelled& e) {
        // "Cancela" in the box of the wait for another desk: nothing was
        // kept, and the user is told so, as at the lock's limit, for the
        // money he may have taken already; or, its COMMIT on its way, it is
        // told so all the same, not known to be kept.
        QString text = MENSAGENS(65), detail = e.table();
        const bool notKnown = e.outcomeUnknown() && unknown(detail);
        p.undo(text, detail);
        return { PostingResult::Refused, false, true, text, detail, true, e.outcomeUnknown(), false, notKnown ? key : 0 };
    } catch (const progress::Cancelled&) {
        // The run the posting belongs to was stopped: its owner unwinds it.
        unknown(tableNamed(withSession(c, [](Session& s) { return s.unsettledWhat; })));
        QString text, detail;
        p.undo(text, detail);
        throw;
    } catch (const StepFailed& f) {
        failedTable = f.table;
        if (!f.text.isEmpty())
            failedText = f.text;
    } catch (const HeldWriteFailed& f) {
        // Sent with the commit, or by a statement outside any step.
        failedTable = f.step();
        if (!f.stepText().isEmpty())
            failedText = f.stepText();
    } catch (const std::exception& e) {
        exceptionlog::append(QString::fromUtf8(e.what()));
        failedTable = begun || table.isEmpty() ? QStringLiteral("Banco de Dados") : table;
    }
    // The transaction is rolled back by now, unless its COMMIT's answer was lost.
    if (!p.failureText_.isEmpty()) {
        failedText = p.failureText_;
        failedTable = p.failureDetail_;
    }
    const bool notKnown = unknown(failedTable);
    p.undo(failedText, failedTable);
    return { PostingResult::Failed, false, true, failedText, failedTable, false, notKnown, false, notKnown ? key : 0 };
}

void tell(const PostingEnd& end)
{
    if (end.beep)
        qv::beep();
    if (end.message)
        MENSAGEM(kInfo, end.text, end.detail);
}

void tell(const Told& told)
{
    for (const PostingEnd& end : told)
        tell(end);
}

PostingEnd writeFailure(const DbError& e, const QString& table)
{
    exceptionlog::append(e.message());
    return { PostingResult::Failed, false, true, MENSAGENS(65), table };
}

void writeFailed(const DbError& e, const QString& table)
{
    tell(writeFailure(e, table));
}

PostingEnd postUntold(Connection& c, const std::function<bool(Posting&)>& body)
{
    return runPosting(c, body, true, QString());
}

PostingEnd postUntold(Connection& c, const QString& table, const std::function<bool(Posting&)>& body)
{
    return runPosting(c, body, true, table);
}

PostingResult post(Connection& c, const QString& table, const std::function<bool(Posting&)>& body)
{
    const PostingEnd end = runPosting(c, body, true, table);
    tell(end);
    return end.result;
}

PostingResult post(Connection& c, const std::function<bool(Posting&)>& body)
{
    return post(c, QString(), body);
}

PostingEnd rehearseUntold(Connection& c, const std::function<bool(Posting&)>& body)
{
    return runPosting(c, body, false, QString());
}

PostingEnd rehearseUntold(Connection& c, const QString& table, const std::function<bool(Posting&)>& body)
{
    return runPosting(c, body, false, table);
}

PostingResult rehearse(Connection& c, const std::function<bool(Posting&)>& body)
{
    const PostingEnd end = rehearseUntold(c, body);
    tell(end);
    return end.result;
}

} // namespace qv::db
