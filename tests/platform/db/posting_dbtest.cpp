#include "platform/db/dberror.h"
#include "platform/db/posting.h"
#include "support/dbfixture.h"
#include "support/messages.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace posting_dbtest {

using namespace qv;
using qv::test::messages;

namespace {

class PostingUndo : public qv::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        DbTest::schemaChanged();
        db().exec(QStringLiteral("CREATE TABLE qv_undo (v INTEGER)"));
        messages().clear();
    }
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
                p.step(QStringLiteral("Caixa"), [] { throw db::DbError(QStringLiteral("recusado")); });
                return true;
            },
            db::PostingResult::Failed, "Gravando na tabela !", "Caixa" },
        { "committed", [](db::Posting&) { return true; }, db::PostingResult::Committed, nullptr, nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().exec(QStringLiteral("DELETE FROM qv_undo"));
        messages().clear();
        QStringList seen;
        const db::PostingResult result = db::post(db(), [&](db::Posting& p) {
            p.db().exec(QStringLiteral("INSERT INTO qv_undo (v) VALUES (1)"));
            p.onRollback([&](QString& text, QString& detail) {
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
        if (!c.text) {
            EXPECT_TRUE(seen.isEmpty());
            EXPECT_EQ(rows(), 1);
            EXPECT_TRUE(messages().shown().isEmpty());
            continue;
        }
        // Rolled back, nothing shown yet, what would be shown.
        EXPECT_EQ(
            seen, QStringList { QStringLiteral("0 0 0 %1/%2").arg(QString::fromUtf8(c.text), QString::fromUtf8(c.detail)) });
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
        EXPECT_EQ(rows(), c.result == db::PostingResult::Committed ? 1 : 0);
        EXPECT_TRUE(messages().shown().isEmpty());
        EXPECT_EQ(end.message, c.text != nullptr);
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

} // namespace

} // namespace posting_dbtest
