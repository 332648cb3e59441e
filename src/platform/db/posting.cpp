#include "platform/db/posting.h"
#include "platform/db/heldwrites_p.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "core/printerfailure.h"
#include "platform/db/transaction.h"
#include "platform/progress/progress.h"

namespace qv::db {
namespace {

// A table step that failed; carries the table for the message.
struct StepFailed {
    QString table;
    QString text;
};

} // namespace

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
    Posting p(c);
    QString failedTable, failedText = MENSAGENS(65);
    bool begun = false;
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
        tx.commit();
        return {};
    } catch (const PrinterFailure&) {
        // A document printed inside the posting that never reached its printer.
        PostingEnd end = printerProblem();
        p.undo(end.text, end.detail);
        return end;
    } catch (const LockWaitCancelled& e) {
        // "Cancela" in the box of the wait for another desk: nothing was
        // kept, and the user is told so, as at the lock's limit, for the
        // money he may have taken already.
        QString text = MENSAGENS(65), detail = e.table();
        p.undo(text, detail);
        return { PostingResult::Refused, false, true, text, detail, true, e.outcomeUnknown() };
    } catch (const progress::Cancelled&) {
        // The run the posting belongs to was stopped: its owner unwinds it.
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
    // The transaction is rolled back by now.
    if (!p.failureText_.isEmpty()) {
        failedText = p.failureText_;
        failedTable = p.failureDetail_;
    }
    p.undo(failedText, failedTable);
    return { PostingResult::Failed, false, true, failedText, failedTable };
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
