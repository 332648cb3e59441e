/*
 * Runs small postings against the database and checks how they end: the result, the rows left
 * behind and the message the user gets. A posting's body receives a db::Posting, writes through
 * its connection or its own insert, update and step calls, and ends by returning true, refusing or
 * throwing. post() then commits or rolls back and shows the message, while postUntold() hands the
 * message back for tell() to show. The cases of a test share one connection and its tables, so
 * each case first clears its rows and the recorded messages.
 */
#include "platform/db/dberror.h"
#include "platform/db/outside.h"
#include "platform/db/posting.h"
#include "platform/db/transaction.h"
#include "support/dbfixture.h"
#include "support/messages.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace posting_dbtest {

using namespace qv;
using qv::test::messages;

namespace {

// Gives each test the table qv_undo, which has no key or constraint, so a plain insert into it has
// nothing to collide with. The recorded messages are cleared last, so that a test starts with
// none.
class PostingUndo : public qv::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        DbTest::schemaChanged();
        db().exec(QStringLiteral("CREATE TABLE qv_undo (v INTEGER)"));
        messages().clear();
    }
    // Reads on the posting's own connection, so a row still uncommitted would be counted: a 0 read
    // while a posting is ending means its rollback has already run.
    int rows() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM qv_undo")).toInt(); }
};

// What a posting did outside the database is undone once its rows are rolled
// back and before the user hears why; the undo may change what he hears.
TEST_F(PostingUndo, WorkOutsideTheDatabaseIsUndoneAfterTheRollbackAndBeforeTheUserIsTold)
{
    test::LoggedErrors log;
    const struct {
        const char* what;
        std::function<bool(db::Posting&)> end;
        db::PostingResult result;
        const char *text, *detail;
    } cases[] = {
        { "refused", [](db::Posting& p) { return p.refuse(QStringLiteral("Rider Urar"), QStringLiteral("Falha na Conexão!")); },
            db::PostingResult::Refused, "Rider Urar", "Falha na Conexão!" },
        { "a step failed",
            [](db::Posting& p) {
                // The step's name becomes the detail the user reads and the text is the general
                // one; the error's own words, "recusado", appear in neither.
                p.step(QStringLiteral("Caixa"), [] { throw db::DbError(QStringLiteral("recusado")); });
                return true;
            },
            db::PostingResult::Failed, "Gravando na tabela !", "Caixa" },
        { "committed", [](db::Posting&) { return true; }, db::PostingResult::Committed, nullptr, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Leaves the table empty, so that a count of 1 afterwards can come from this case's insert
        // alone.
        db().exec(QStringLiteral("DELETE FROM qv_undo"));
        messages().clear();
        QStringList seen;
        const db::PostingResult result = db::post(db(), [&](db::Posting& p) {
            p.db().exec(QStringLiteral("INSERT INTO qv_undo (v) VALUES (1)"));
            // Registered before c.end() runs, so it is in place when that call refuses or throws.
            // Text and detail come by reference: what is changed here is what the user will read.
            p.onRollback([&](QString& text, QString& detail) {
                // Notes the depth, the rows, the messages shown so far and the text about to be
                // shown. For the refused case this gives "0 0 0 Rider Urar/Falha na Conexão!": no
                // transaction open, the row gone, nobody told yet. The note is taken before the
                // detail is added to, so it holds the original one.
                seen << QStringLiteral("%1 %2 %3 %4")
                            .arg(db().transactionDepth())
                            .arg(rows())
                            .arg(messages().shown().size())
                            .arg(text + u'/' + detail);
                detail += QStringLiteral(" (desfeito)");
            });
            return c.end(p);
        });
        EXPECT_EQ(result, c.result);
        // A null text marks the committed case: the undo must not have run, and the row stays.
        if (!c.text) {
            EXPECT_TRUE(seen.isEmpty());
            EXPECT_EQ(rows(), 1);
            EXPECT_TRUE(messages().shown().isEmpty());
            continue;
        }
        // Rolled back, nothing shown yet, what would be shown.
        EXPECT_EQ(
            seen, QStringList { QStringLiteral("0 0 0 %1/%2").arg(QString::fromUtf8(c.text), QString::fromUtf8(c.detail)) });
        // An assertion that ends the test, as the lines after it index the first message.
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(messages().shown()[0].detail, QString::fromUtf8(c.detail) + QStringLiteral(" (desfeito)"));
    }
}

// A posting run untold ends as post() would, rolled back, with nothing shown;
// telling that end afterwards shows what post() shows.
TEST_F(PostingUndo, AnUntoldPostingReturnsWhatPostWouldShow)
{
    test::LoggedErrors log;
    // The silent refusal is the case that parts the two questions: it is Refused like the first
    // one, yet has nothing to tell, so the result alone does not say whether a message is due.
    const struct {
        const char* what;
        std::function<bool(db::Posting&)> end;
        db::PostingResult result;
        const char *text, *detail; // null: nothing to tell
    } cases[] = {
        { "refused", [](db::Posting& p) { return p.refuse(QStringLiteral("Dado INCORRETO !"), QStringLiteral("Nome")); },
            db::PostingResult::Refused, "Dado INCORRETO !", "Nome" },
        { "refused silently", [](db::Posting& p) { return p.refuse(); }, db::PostingResult::Refused, nullptr, nullptr },
        { "a step failed",
            [](db::Posting& p) {
                p.step(QStringLiteral("Armario"), [] { throw db::DbError(QStringLiteral("recusado")); });
                return true;
            },
            db::PostingResult::Failed, "Gravando na tabela !", "Armario" },
        { "committed", [](db::Posting&) { return true; }, db::PostingResult::Committed, nullptr, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().exec(QStringLiteral("DELETE FROM qv_undo"));
        messages().clear();
        const db::PostingEnd end = db::postUntold(db(), [&](db::Posting& p) {
            p.db().exec(QStringLiteral("INSERT INTO qv_undo (v) VALUES (1)"));
            return c.end(p);
        });
        EXPECT_EQ(end.result, c.result);
        // Checked before tell(), so the rollback is seen to belong to postUntold() and not to the
        // telling.
        EXPECT_EQ(rows(), c.result == db::PostingResult::Committed ? 1 : 0);
        EXPECT_TRUE(messages().shown().isEmpty());
        // The flag follows the text and not the result: false for the commit and for the silent
        // refusal alike.
        EXPECT_EQ(end.message, c.text != nullptr);
        // Called for every case, also where there is no message: it must then show nothing.
        db::tell(end);
        if (!c.text) {
            EXPECT_TRUE(messages().shown().isEmpty());
            continue;
        }
        EXPECT_EQ(end.text, QString::fromUtf8(c.text));
        EXPECT_EQ(end.detail, QString::fromUtf8(c.detail));
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QString::fromUtf8(c.text));
        EXPECT_EQ(messages().shown()[0].detail, QString::fromUtf8(c.detail));
    }
}

// A posting's writes may reach a server across a network together, after
// the step that wrote them: whatever goes wrong is still told as the step of
// the write, and nothing is kept. The same on the embedded file, where each
// write runs at once.
TEST_F(PostingUndo, AWriteThatFailsIsToldAsItsOwnStepWhenEverItReachesTheServer)
{
    test::LoggedErrors log;
    // Created and filled outside any posting, so the row with key 1 outlives the rollbacks of the
    // cases. Writing key 1 again collides with it; keys 2 and 3 are free.
    db().exec(QStringLiteral("CREATE TABLE qv_keyed (k INTEGER PRIMARY KEY, v INTEGER)"));
    db().exec(QStringLiteral("INSERT INTO qv_keyed (k, v) VALUES (1, 1)"));
    const auto write = [](db::Posting& p, int k) {
        p.insert(QStringLiteral("qv_keyed"), { { QStringLiteral("k"), k }, { QStringLiteral("v"), 0 } });
    };
    // The read is sound in itself. It stands for a later step during which an earlier write's
    // failure may come to light: the message must still name the write's table, never "Caixa".
    const auto readOther = [](db::Posting& p) {
        p.step(QStringLiteral("Caixa"), [&] { p.db().scalar(QStringLiteral("SELECT COUNT(*) FROM qv_undo")); });
    };
    // The writes in a savepoint of their own, whose release may fail: let pass.
    const auto releasedLettingPass = [](db::Posting& p, const std::function<void()>& writes) {
        // Opened while the posting's transaction is open, so it nests as a savepoint. The try
        // covers the release alone: an exception thrown by writes() itself goes on out of the
        // body.
        db::Transaction savepoint(p.db());
        writes();
        try {
            savepoint.commit();
        } catch (const std::exception&) {
        }
    };
    // Every body ends by returning true, so a Failed result comes from a write and not from a
    // refusal. The detail expected is the name of the table whose write went wrong.
    const struct {
        const char* what;
        std::function<bool(db::Posting&)> body;
        bool rehearsed;
        const char* detail; // null: kept
    } cases[] = {
        { "a key taken, then nothing more", [&](db::Posting& p) { return write(p, 1), true; }, false, "qv_keyed" },
        { "a key taken, then another step reads",
            [&](db::Posting& p) {
                write(p, 1);
                readOther(p);
                return true;
            },
            false, "qv_keyed" },
        { "a change that reaches no row",
            [&](db::Posting& p) {
                // Key 2 is free and this write is good, but it must go too when the update after
                // it fails: the count afterwards is 1, not 2.
                write(p, 2);
                // qv_undo is empty throughout this test, so v = 99 matches no row. An update that
                // changes nothing counts as a failure of its step, though the database itself
                // reports no error for it.
                p.update(QStringLiteral("qv_undo"), { { QStringLiteral("v"), 5 } }, QStringLiteral("v = 99"));
                return true;
            },
            false, "qv_undo" },
        { "a change that reaches no row, then another step reads",
            [&](db::Posting& p) {
                write(p, 2);
                p.update(QStringLiteral("qv_undo"), { { QStringLiteral("v"), 5 } }, QStringLiteral("v = 99"));
                readOther(p);
                return true;
            },
            false, "qv_undo" },
        { "a failure the body let pass",
            [&](db::Posting& p) {
                write(p, 1);
                // The body swallows whatever surfaces here and reports success. The posting has to
                // remember the failure by itself, or it would commit as though the key had been
                // written.
                try {
                    readOther(p);
                } catch (...) {
                }
                return true;
            },
            false, "qv_keyed" },
        // A savepoint's rollback undoes its own work only: the failure before
        // it still stops the commit.
        { "a failure the body let pass, then a savepoint rolled back",
            [&](db::Posting& p) {
                write(p, 2);
                p.update(QStringLiteral("qv_undo"), { { QStringLiteral("v"), 5 } }, QStringLiteral("v = 99"));
                try {
                    readOther(p);
                } catch (...) {
                }
                // This error belongs to the attempt and is undone with it. It must neither clear
                // the earlier failure nor take its place: the detail stays qv_undo.
                db::attempt(p.db(), [] { throw db::DbError(QStringLiteral("recusado")); });
                return true;
            },
            false, "qv_undo" },
        // A savepoint's writes reach the server with its release: one that
        // fails there is still the posting's, though the body let it pass.
        { "a change that reaches no row in a savepoint, its failure let pass at the release, then another step reads",
            [&](db::Posting& p) {
                write(p, 2);
                // The update fails inside the savepoint while key 2 was written before it, so
                // undoing the savepoint alone would leave key 2 behind; the whole posting has to
                // fail.
                releasedLettingPass(p, [&] {
                    p.update(QStringLiteral("qv_undo"), { { QStringLiteral("v"), 5 } }, QStringLiteral("v = 99"));
                });
                readOther(p);
                return true;
            },
            false, "qv_undo" },
        { "a key taken in a savepoint, its failure let pass at the release",
            [&](db::Posting& p) {
                // As above with a refused key: key 2 is good and outside the savepoint, key 1
                // collides inside it, and neither may stay.
                write(p, 2);
                releasedLettingPass(p, [&] { write(p, 1); });
                return true;
            },
            false, "qv_keyed" },
        { "rehearsed", [&](db::Posting& p) { return write(p, 1), true; }, true, "qv_keyed" },
        { "kept", [&](db::Posting& p) { return write(p, 2), write(p, 3), true; }, false, nullptr },
        { "kept with a change that reaches its row",
            [&](db::Posting& p) {
                write(p, 2);
                write(p, 3);
                // Matches the row made at the start, so one row changes and the step holds. The
                // count ends at 3: keys 1, 2 and 3.
                p.update(QStringLiteral("qv_keyed"), { { QStringLiteral("v"), 7 } }, QStringLiteral("k = 1"));
                return true;
            },
            false, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings the table back to key 1 alone, so each case starts from one row: 3 afterwards
        // means both inserts were kept, 1 that nothing was.
        db().exec(QStringLiteral("DELETE FROM qv_keyed WHERE k > 1"));
        messages().clear();
        // A rehearsal whose write fails is held to the same end as a posting: Failed, rolled back
        // and told under the write's table.
        const db::PostingResult r = c.rehearsed ? db::rehearse(db(), c.body) : db::post(db(), c.body);
        // Whether it committed or failed, no transaction may stay open, or the next case would run
        // nested in it.
        EXPECT_EQ(db().transactionDepth(), 0);
        const int rows = db().scalar(QStringLiteral("SELECT COUNT(*) FROM qv_keyed")).toInt();
        if (!c.detail) {
            EXPECT_EQ(r, db::PostingResult::Committed);
            EXPECT_EQ(rows, 3);
            EXPECT_TRUE(messages().shown().isEmpty());
            continue;
        }
        EXPECT_EQ(r, db::PostingResult::Failed);
        EXPECT_EQ(rows, 1);
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Gravando na tabela !"));
        EXPECT_EQ(messages().shown()[0].detail, QString::fromUtf8(c.detail));
    }
}

// A printer, the payment service or a mail acts only once the writes before
// it are at the server and were taken: a refused one stops the posting
// before anything outside has acted, and nothing is kept.
TEST_F(PostingUndo, NothingActsOutsideTheDatabaseBeforeTheWritesBeforeItAreIn)
{
    test::LoggedErrors log;
    db().exec(QStringLiteral("CREATE TABLE qv_keyed (k INTEGER PRIMARY KEY, v INTEGER)"));
    db().exec(QStringLiteral("INSERT INTO qv_keyed (k, v) VALUES (1, 1)"));
    // Without a detail the case expects a commit and the outside act; with one, neither.
    const struct {
        const char* what;
        std::function<void(db::Posting&)> writes;
        const char* detail; // null: acted and kept
    } cases[] = {
        { "a key taken",
            [](db::Posting& p) {
                p.insert(QStringLiteral("qv_keyed"), { { QStringLiteral("k"), 1 }, { QStringLiteral("v"), 0 } });
            },
            "qv_keyed" },
        { "a change that reaches no row",
            [](db::Posting& p) {
                p.update(QStringLiteral("qv_undo"), { { QStringLiteral("v"), 5 } }, QStringLiteral("v = 99"));
            },
            "qv_undo" },
        { "writes the server takes",
            [](db::Posting& p) {
                p.insert(QStringLiteral("qv_keyed"), { { QStringLiteral("k"), 2 }, { QStringLiteral("v"), 0 } });
                p.update(QStringLiteral("qv_keyed"), { { QStringLiteral("v"), 7 } }, QStringLiteral("k = 1"));
            },
            nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().exec(QStringLiteral("DELETE FROM qv_keyed WHERE k > 1"));
        messages().clear();
        // Set after beforeActingOutside() has returned, so it stays false if a refused write
        // throws there, or already in c.writes() where writes run at once.
        bool acted = false;
        const db::PostingResult r = db::post(db(), [&](db::Posting& p) {
            c.writes(p);
            db::beforeActingOutside(); // as a printer does first
            acted = true;
            return true;
        });
        EXPECT_EQ(db().transactionDepth(), 0);
        if (!c.detail) {
            EXPECT_EQ(r, db::PostingResult::Committed);
            EXPECT_TRUE(acted);
            continue;
        }
        // The body itself would have returned true, so the failure has to come from the write,
        // raised before the act and not at the commit.
        EXPECT_EQ(r, db::PostingResult::Failed);
        EXPECT_FALSE(acted) << "acted outside before a refused write";
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM qv_keyed")).toInt(), 1);
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].detail, QString::fromUtf8(c.detail));
    }
    // Outside a posting there is nothing to send.
    db::beforeActingOutside();
}

} // namespace

} // namespace posting_dbtest
