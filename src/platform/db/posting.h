#pragma once
#include "platform/db/connection.h"
#include "platform/db/rows.h"

#include <QList>

#include <functional>
#include <optional>
#include <vector>

namespace qv::db {

class SchemaRegistry;

enum class PostingResult {
    Committed,
    Refused, // nothing kept; the user was told why, or chose so
    Failed, // a write or the commit failed; nothing kept, the user was told
};

class Posting;
// Runs the body in one transaction and commits when it returns true.
PostingResult post(Connection& c, const std::function<bool(Posting&)>& body);
// The same for a posting whose first write goes to table: a transaction that
// cannot begin (another desk's lock waited for in vain, a file that refuses
// writes) is told as a failed write of that table, not of "Banco de Dados".
PostingResult post(Connection& c, const QString& table, const std::function<bool(Posting&)>& body);
// Runs the body as post() would and rolls it back all the same: every check
// and write of a posting tried, nothing kept. Committed: it would have been.
// A refusal or failure is told as post() tells it.
PostingResult rehearse(Connection& c, const std::function<bool(Posting&)>& body);

// How a posting ended and what the user is to hear of it, after the rollback.
struct PostingEnd {
    PostingResult result = PostingResult::Committed;
    bool beep = false;
    bool message = false; // a message box is due
    QString text, detail;
    // Ended by "Cancela" in the box of a wait for another desk: nothing was
    // kept, and what was typed stays for Confirma.
    bool waitGivenUp = false;
    // Ended so (or failed) with its session given up while its COMMIT was
    // on its way, or with its COMMIT's answer lost (the connection cut at
    // its limit, or broken): told as not kept, it may be kept all the same.
    // The connection keeps its key (where the posting wrote one), looked up
    // before its next posting (settleEarlierPosting).
    bool outcomeUnknown = false;
    // Refused, nothing written, because the connection's earlier posting
    // told as not known to be kept was found kept after all: told so, for
    // the person to see what was kept before confirming again.
    bool keptBefore = false;
    // The posting's key, on an end not known to be kept; on keptBefore, the
    // key of the earlier posting found kept.
    qint64 key = 0;
};
// Runs the body as post() does and tells nothing: for a caller that tells
// the end itself, with tell().
PostingEnd postUntold(Connection& c, const std::function<bool(Posting&)>& body);
// The same for a posting whose first write goes to table, as post() names it.
PostingEnd postUntold(Connection& c, const QString& table, const std::function<bool(Posting&)>& body);
// Runs the body as rehearse() does and tells nothing.
PostingEnd rehearseUntold(Connection& c, const std::function<bool(Posting&)>& body);
// The same for a posting whose first write goes to table, as post() names it.
PostingEnd rehearseUntold(Connection& c, const QString& table, const std::function<bool(Posting&)>& body);
// The connection's posting told as not known to be kept (outcomeUnknown),
// looked up by its key once its session has gone at the server, before
// anything else is posted: every posting, and every rehearsal, begins with
// it, and a window whose posting acts outside the database first (a bill at
// the payment service) calls it itself before it acts. The end to tell when
// it was kept (keptBefore: refused, nothing written, in the words the
// posting left with whenFoundKept, else "Já gravado na tabela !" and the
// table its failure named), or a stop in the wait for that session
// (Cancela, the lock limit) or a failed look-up, the key kept for the next
// try; none when nothing was pending or it was not kept. On SQLite nothing
// is ever pending: its COMMIT answers, or the process ends with it.
std::optional<PostingEnd> settleEarlierPosting(Connection& c);
// The database layer's own tables (the postings' keys), for the schema.
void registerSchema(SchemaRegistry& registry);

// What post() shows of an end: the beep, then the message.
void tell(const PostingEnd& end);
// What a posting and the work after it (a print, the service's word) leave
// for their window to tell, in the order it is told, once the window has
// done what must come first.
using Told = QList<PostingEnd>;
// Each end in turn, as tell() shows one; an end with neither beep nor message shows nothing.
void tell(const Told& told);
// A posting that goes on after its commit (a print): how it ended, and all there is to tell.
struct Posted {
    PostingResult result = PostingResult::Committed;
    Told told;
};
// A message with no posting behind it, told as an end is.
PostingEnd notice(const QString& text, const QString& detail = QString(), bool beep = false);
// A document that did not reach its printer: the beep and "Impressora com problema !".
PostingEnd printerProblem();
// A write that failed outside a posting: logged, and "Gravando na tabela !" with the table.
void writeFailed(const DbError& e, const QString& table);
// The same logged, its message left for a window to tell.
PostingEnd writeFailure(const DbError& e, const QString& table);

// A money-taking posting: one transaction on the main connection, each table
// step under its own guard ("Gravando na tabela !" with the table), the rest
// of the posting, printing and commit included, under an outer one (the
// detail "Banco de Dados"). Everything is rolled back before the user is
// told, so no message box waits with the tables locked.
class Posting {
public:
    explicit Posting(Connection& c)
        : c_(c)
    {
    }
    Connection& db() { return c_; }

    // One table step. A refused statement ends the posting with the table's
    // name ("Gravando na tabela !" unless the step says another text).
    void step(const QString& table, const std::function<void()>& work, const QString& text = QString());
    // Steps of one statement. A change that reaches no row has failed too.
    QVariant insert(const QString& table, const Values& values, const QString& identityColumn = QString());
    void update(const QString& table, const Values& values, const QString& where, const Params& params = {});
    // An update under a step of its own name (the guard its failure is told
    // as, not the table's); with mustChange one that reaches no row has failed.
    void update(const QString& step, const QString& table, const Values& values, const QString& where, const Params& params,
        bool mustChange);
    // A step of one statement that writes; with mustChange one that reaches no
    // row has failed. A step that reads first writes with it, under its name.
    void write(const QString& table, const QString& sql, const Params& params = {}, bool mustChange = false);
    // Rows of one table with the same columns, written together; none is no step.
    void insertAll(const QString& table, const QList<Values>& rows);

    // Ends the posting without keeping anything; the message (if any) is
    // shown after the rollback. Returns false for the body to return.
    bool refuse(const QString& text = QString(), const QString& detail = QString(), bool beep = false);
    // The document printed inside the transaction: not printed ends the
    // posting with a beep and "Impressora com problema !"; so does a
    // qv::PrinterFailure thrown by the printing.
    bool printed(bool ok);
    // What a failed write or an error of this posting shows in place of
    // "Gravando na tabela !" and the table, for a caller that tells its users
    // one text for whatever broke. The writes held so far are sent first, so
    // that a failure among them is told as it was when they were written.
    void onFailure(const QString& text, const QString& detail);
    // Work this posting did outside the database (a bill created at the
    // payment service) undone when the posting is not kept: after the
    // rollback, before the user is told; it may change what he is told.
    // Not when its end is not known (outcomeUnknown): it may be kept, and
    // that work is settled as its own (the journal's row left open).
    void onRollback(std::function<void(QString& text, QString& detail)> undo);
    // What the connection's next posting tells in place of "Já gravado na
    // tabela !" and the table, should this one end not known to be kept and
    // be found kept (settleEarlierPosting).
    void whenFoundKept(const QString& text, const QString& detail);

private:
    void undo(QString& text, QString& detail);
    friend PostingEnd runPosting(Connection&, const std::function<bool(Posting&)>&, bool keep, const QString& table);
    Connection& c_;
    QString text_, detail_;
    QString failureText_, failureDetail_;
    QString keptText_, keptDetail_;
    bool beep_ = false;
    std::vector<std::function<void(QString&, QString&)>> undo_;
};

} // namespace qv::db
