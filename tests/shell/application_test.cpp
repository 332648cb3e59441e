#include "core/messages.h"
#include "platform/db/transaction.h"
#include "platform/progress/progress.h"
#include "shell/application.h"
#include "support/dbfixture.h"
#include "support/messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <functional>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace application_test {

using namespace qv;
using qv::test::messages;

namespace {

// An object whose handler lets an error out.
class Thrower final : public QObject {
public:
    std::function<void()> error;

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            error();
        return QObject::event(e);
    }
};

// A database error no handler told is told once the handler has ended (and
// the work that holds the desk is over): a wait for another desk's lock, past
// its limit or stopped at Cancela, as every such wait is, naming the table;
// any other with its text, after the exception log has it.
TEST(Application, ADatabaseErrorThatLeavesAnEventHandlerIsTold)
{
    ASSERT_NE(dynamic_cast<shell::QuorvaleApplication*>(QCoreApplication::instance()), nullptr);
    const struct {
        const char* what;
        std::function<void()> error;
        QString text, detail;
        int logged;
    } cases[] = {
        { "the lock limit",
            [] {
                throw db::LockWaitLimit(
                    db::DbError(QStringLiteral("database is locked")), QStringLiteral("a tabela ProcessosMes"));
            },
            MENSAGENS(65), QStringLiteral("ProcessosMes"), 0 },
        { "the lock limit, the database waited for",
            [] {
                throw db::LockWaitLimit(db::DbError(QStringLiteral("database is locked")), QStringLiteral("o banco de dados"));
            },
            MENSAGENS(65), QStringLiteral("Banco de Dados"), 0 },
        { "Cancela in the wait", [] { throw db::LockWaitCancelled(QStringLiteral("a tabela Caixa")); }, MENSAGENS(65),
            QStringLiteral("Caixa"), 0 },
        { "any other", [] { throw db::DbError(QStringLiteral("no such table: Nada")); }, MENSAGENS(6),
            QStringLiteral("no such table: Nada"), 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages().clear();
        test::LoggedErrors log;
        Thrower handler;
        handler.error = c.error;
        {
            // While a run holds the desk, the telling waits for its end.
            progress::Run run(QStringLiteral("Trabalho"));
            QEvent e(QEvent::User);
            QCoreApplication::sendEvent(&handler, &e);
            test::settle();
            EXPECT_TRUE(messages().shown().isEmpty()) << "told while the work held the desk";
        }
        test::settle();
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown().first().text, c.text);
        EXPECT_EQ(messages().shown().first().detail, c.detail);
        EXPECT_EQ(log.lines().size(), c.logged);
    }
}

} // namespace

} // namespace application_test
