#include "platform/db/rows.h"
#include "receipts/receiptmember.h"
#include "support/dbfixture.h"

using namespace qv;
using namespace qv::receipts;

namespace {

using ReceiptMembers = test::DbTest;

// The desk's member grid finds and lists names as the member window does:
// case and accents aside, ÁLVARO beside ALBERTO and not after ZÉLIA; members
// who left are not listed.
TEST_F(ReceiptMembers, NamesAreFoundAndListedAsTheMemberWindowListsThem)
{
    const struct {
        const char* matricula;
        const char* nome;
        bool left;
    } members[] = {{"0000000001", "ZÉLIA MOURA", false},   {"0000000002", "ÁLVARO NUNES", false},
                   {"0000000003", "ALBERTO LIMA", false},  {"0000000004", "alvaro costa", false},
                   {"0000000005", "ALVARO ANTUNES", true}, {"0000000006", "ÁLVARO NUNES", false}};
    for (const auto& m : members)
        db::insertRow(db(), QStringLiteral("AlunosAtivos"),
                      {{QStringLiteral("MATRICULA"), QString::fromLatin1(m.matricula)},
                       {QStringLiteral("NOME"), QString::fromUtf8(m.nome)},
                       {QStringLiteral("SAIDA"), m.left ? QVariant(QDate(2024, 1, 10)) : QVariant()}});
    const auto numbers = [this](const QString& from) {
        QStringList out;
        for (const MemberRow& r : memberRowsFrom(db(), true, from, 10))
            out << r.matricula.right(1);
        return out.join(QString());
    };
    EXPECT_EQ(numbers(QString()), QStringLiteral("34261"));

    const struct {
        const char* typed;
        const char* first; // null: nobody
        const char* grid;
    } cases[] = {{"alv", "alvaro costa", "4261"}, {"ÁLVARO N", "ÁLVARO NUNES", "261"}, {"Z", "ZÉLIA MOURA", "1"},
                 {"alvaro a", nullptr, ""},        {"x", nullptr, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<QString> first = firstNameFrom(db(), QString::fromUtf8(c.typed));
        EXPECT_EQ(first.value_or(QString()), c.first ? QString::fromUtf8(c.first) : QString());
        if (first) {
            EXPECT_EQ(numbers(*first), QString::fromLatin1(c.grid));
        }
    }
}

} // namespace
