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

} // namespace

} // namespace posting_dbtest
