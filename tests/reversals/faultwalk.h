#pragma once
// Each write step of a posting refused in turn: the posting fails, names the
// step's table once, and leaves the database and the receipt number as they were.
#include "../cashregister/cashfixture.h"

#include <functional>
#include <initializer_list>

namespace qv::test {

struct WriteFault {
    const char* table;
    const char* event; // INSERT, UPDATE or DELETE
    const char* detail; // what "Gravando na tabela !" names
    const char* when = ""; // only the rows this condition on NEW picks out
};

// fails runs the posting and says whether it ended as a failure should (and
// printed nothing); state reads every table the posting writes.
inline void expectEachFaultKeepsNothing(db::Connection& c, std::initializer_list<WriteFault> faults,
    const std::function<QStringList()>& state, const std::function<bool()>& fails)
{
    const QString numberBefore = globals().NUMERO_CUPOM_ATUAL;
    for (const WriteFault& f : faults) {
        SCOPED_TRACE(std::string(f.table) + " " + f.event + " " + f.when);
        const QStringList before = state();
        bool failed = false;
        {
            RefusedWrites refused(c, QString::fromLatin1(f.table), QString::fromLatin1(f.event), QString::fromLatin1(f.when));
            failed = fails();
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(c.transactionDepth(), 0);
        EXPECT_EQ(state(), before);
        ASSERT_FALSE(messages().shown().isEmpty());
        EXPECT_EQ(messages().shown().last().text, QStringLiteral("Gravando na tabela !"));
        EXPECT_EQ(messages().shown().last().detail, QString::fromUtf8(f.detail));
        EXPECT_EQ(globals().NUMERO_CUPOM_ATUAL, numberBefore);
    }
}

} // namespace qv::test
