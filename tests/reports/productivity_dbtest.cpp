/*
 * Checks the staff productivity documents straight from their builders, with no window in between:
 * commissions on receipts through receiptProductivityDocument(), and registrations, imports and
 * locks through recordDocument(). Each test inserts rows with the fixture's helpers, sets a
 * choice, and compares the texts of the report bands, where group headers show who is credited and
 * footers and summary show the sums. The builders differ on an empty result: the receipt one
 * returns an empty optional, the record one a document with a total of 0. Tests often change one
 * field of the choice and build again, so earlier settings stay in force.
 */
#include "reports/productivity.h"

#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "reports/documenttexts.h"
#include "support/dbfixture.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace productivity_dbtest {

using namespace qv;
using namespace qv::reports;

namespace {

// The period runs from the start of the first day to the end of the last one. A row at 20:00 on 31
// March is in, one at 0:00 on 1 April is out.
const QDate kFirst(2024, 3, 1);
const QDate kLast(2024, 3, 31);

// Looks a kind up by the name of its check box, so the tests do not depend on the order of
// receiptKinds(). The result is -1 for a name that is not in the list.
int kindIndex(const char* box)
{
    for (int i = 0; i < receiptKinds().size(); ++i)
        if (receiptKinds().at(i).box == QLatin1String(box))
            return i;
    return -1;
}

class Productivity : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
        for (const auto& [code, name] : { std::pair { "01", "ANA RECEPÇÃO" }, std::pair { "02", "BRUNO" } })
            db::insertRow(db(), QStringLiteral("Usuarios"),
                { { QStringLiteral("CODIGO"), QString::fromLatin1(code) }, { QStringLiteral("NOME"), QString::fromUtf8(name) } });
        // Code 07 exists here and not among the users, so JOANA in a header shows that the name
        // was looked up among the operators.
        db::insertRow(db(), QStringLiteral("Operadores"),
            { { QStringLiteral("CODIGO"), QStringLiteral("07") }, { QStringLiteral("NOME"), QStringLiteral("JOANA") } });
    }
    // Without an inclusion date the member gets the registration day for both, which makes a new
    // member; an earlier inclusion date makes a returning one. The registration carries a time of
    // day, so grouping by day has to ignore the hour. Each member gets receptionist 07.
    void member(const char* matricula, const char* name, const char* user, const QDate& registered, const QDate& included = {},
        const char* imported = "")
    {
        db::insertRow(db(), QStringLiteral("ALUNOS"),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(matricula) },
                { QStringLiteral("NOME"), QString::fromUtf8(name) }, { QStringLiteral("USUARIO"), QString::fromLatin1(user) },
                { QStringLiteral("RECEPCIONISTA"), QStringLiteral("07") },
                { QStringLiteral("DATA_CADASTRADO"), QDateTime(registered, QTime(9, 30)) },
                { QStringLiteral("DATA_INCLUSAO"), QDateTime(included.isValid() ? included : registered, QTime(0, 0)) },
                { QStringLiteral("USUARIO_IMPORTA"), QString::fromLatin1(imported) } });
    }
    // Every receipt is paid on 5 March, whichever month it is for, and carries both commissions.
    // The kind under which it is reported decides the amount: 5.00 as a fee or plan, 3.00 as a
    // renewal.
    void receb(const char* matricula, const char* user, const char* fee, const char* plan, const char* month, int number)
    {
        db::insertRow(db(), QStringLiteral("RECEB"),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(matricula) },
                { QStringLiteral("MES"), QString::fromLatin1(month) }, { QStringLiteral("ANO"), QStringLiteral("2024") },
                { QStringLiteral("DATA"), QDateTime(QDate(2024, 3, 5), QTime(15, 10)) },
                { QStringLiteral("USUARIO"), QString::fromLatin1(user) },
                { QStringLiteral("MODALIDADE"), QString::fromLatin1(fee) },
                { QStringLiteral("PLANO"), QString::fromLatin1(plan) }, { QStringLiteral("NumeroSequencial"), number },
                { QStringLiteral("COMISSAO_MENSAL_PLANO"), 5.0 }, { QStringLiteral("COMISSAO_RENOVACAO_PLANO"), 3.0 } });
    }
    // Takes the choice by value, so setting the period here leaves the caller's copy alone and it
    // can be changed and used again. The dates filter the rows; the two strings are the period as
    // text. The PDF is kept only when there is a document.
    std::optional<report::Document> receipts(ReceiptProductivityChoice c, const char* pdf = nullptr)
    {
        c.first = kFirst;
        c.last = kLast;
        auto d = receiptProductivityDocument(db(), c, QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
        if (d && pdf)
            test::keepPdf(*d, QString::fromLatin1(pdf));
        return d;
    }
    GlobalsOverride state;
    // Today lies after the period, so rows of March are found through the chosen dates and not
    // through the current day.
    ClockOverride clock { QDate(2024, 4, 2) };
};

TEST_F(Productivity, PlanReceiptUnderPlanAndRenewalCreditedToTakerOrRegistrar)
{
    // Registrar and taker differ on purpose: 01 registered CARLA, 02 took her plan receipt.
    // Whoever appears in the header shows which of them was credited.
    member("0000000001", "CARLA", "01", QDate(2024, 1, 10));
    receb("0000000001", "02", "", "TRI", "03", 10);
    ReceiptProductivityChoice c;
    c.kinds = { kindIndex("CBPLANO"), kindIndex("CBRENOVACAOPLANO"), kindIndex("CBMENSALIDADE") };
    c.staff = kAllStaff;
    auto d = receipts(c, "productivity-receipts.pdf");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->title(), "Relatório de Produtividade de Recebimento");
    // Once per kind, none under "Mensalidade" for the empty fee code.
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("groupHeader")), QStringList({ "Funcionário:", "02", "BRUNO" }));
    // The single receipt gives two lines, 5.00 as plan and 3.00 as renewal. The footer therefore
    // counts lines and not members: 2, with a sum of 8.00.
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("detail")),
        QStringList({ "05/03/2024", "0000000001", "CARLA", "R$ 5,00", "05/03/2024", "0000000001", "CARLA", "R$ 3,00" }));
    EXPECT_EQ(
        test::bandTexts(*d, QStringLiteral("groupFooter")), QStringList({ "Total de Alunos por Funcionário:", "2", "R$ 8,00" }));
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("summary")), QStringList({ "Total do Período :", "2", "R$ 8,00" }));

    // The same two lines move from 02 to 01, and count and sum stay as they were.
    c.byRegistrar = true;
    d = receipts(c);
    ASSERT_TRUE(d);
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("groupHeader")), QStringList({ "Funcionário:", "01", "ANA RECEPÇÃO" }));
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("summary")), QStringList({ "Total do Período :", "2", "R$ 8,00" }));
    // Filtered by the registrar's code, not the taker's.
    c.staff = QStringLiteral("02 - BRUNO");
    // BRUNO took the receipt but registered nobody, so nothing is left and the optional is empty.
    EXPECT_FALSE(receipts(c));
}

TEST_F(Productivity, FeeMonthsStaffFilterAndMasterUser)
{
    member("0000000001", "CARLA", "01", QDate(2024, 1, 10));
    member("0000000002", "DIEGO", "01", QDate(2024, 1, 10));
    // The three months share the number 11 but count one by one: 3 lines of 5.00 make 15.00.
    for (const char* m : { "03", "04", "05" })
        receb("0000000001", "01", "MUS", "", m, 11);
    // Code 99 has no row among the users either, yet it is kept and named MASTER, unlike 55 below.
    receb("0000000002", "99", "MUS", "", "03", 12);
    receb("0000000002", "55", "MUS", "", "04", 13); // nobody's code
    receb("0000000077", "01", "MUS", "", "03", 14); // no member row
    ReceiptProductivityChoice c;
    c.kinds = { kindIndex("CBMENSALIDADE"), kindIndex("CBPLANO") };
    c.staff = kAllStaff;
    auto d = receipts(c);
    ASSERT_TRUE(d);
    // Four of the six receipts remain, three for 01 and one for 99. The unknown user and the
    // missing member drop theirs without an error, and the plan kind adds nothing because every
    // plan code is empty.
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("groupHeader")),
        QStringList({ "Funcionário:", "01", "ANA RECEPÇÃO", "Funcionário:", "99", "MASTER" }));
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("groupFooter")),
        QStringList({ "Total de Alunos por Funcionário:", "3", "R$ 15,00", "Total de Alunos por Funcionário:", "1", "R$ 5,00" }));

    c.staff = QStringLiteral("01 - ANA RECEPÇÃO");
    // The filter accepts the code with the name, as here, and also the bare code, as in the test
    // of every kind below. The line of MASTER is gone from the total.
    EXPECT_EQ(test::bandTexts(*receipts(c), QStringLiteral("summary")), QStringList({ "Total do Período :", "3", "R$ 15,00" }));
    // An unknown code gives no document; it does not fall back to all staff.
    c.staff = QStringLiteral("XX");
    EXPECT_FALSE(receipts(c));

    // Receptionists: the receipt rows carry no receptionist, the member rows do.
    c.staff = kAllStaff;
    c.receptionists = true;
    EXPECT_FALSE(receipts(c));
    c.byRegistrar = true;
    d = receipts(c);
    ASSERT_TRUE(d);
    // member() gave both members the same receptionist, so one group is left.
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("groupHeader")), QStringList({ "Funcionário:", "07", "JOANA" }));
}

TEST_F(Productivity, EveryKindRunsOnEveryTableAndOrdersAreValid)
{
    member("0000000001", "CARLA", "01", QDate(2024, 1, 10));
    // Paid late on the last day, with a commission unlike that of the sale below. If the end of
    // the period were off by a day, the summary would show 0 lines, or 2 with R$ 3,50.
    db::insertRow(db(), QStringLiteral("Matricula"),
        { { QStringLiteral("MATRICULA"), QStringLiteral("0000000001") },
            { QStringLiteral("DATA_PAGTO"), QDateTime(QDate(2024, 3, 31), QTime(20, 0)) },
            { QStringLiteral("USUARIO"), QStringLiteral("02") }, { QStringLiteral("COMISSAO_MATRICULA"), 2.5 },
            { QStringLiteral("NumeroSequencial"), 3 } });
    // Midnight of 1 April is the first moment outside the period.
    db::insertRow(db(), QStringLiteral("Vendas"),
        { { QStringLiteral("MATRICULA"), QStringLiteral("0000000001") },
            { QStringLiteral("DATA_VENDA"), QDateTime(QDate(2024, 4, 1), QTime(0, 0)) },
            { QStringLiteral("USUARIO"), QStringLiteral("02") }, { QStringLiteral("COMISSAO_SHOP"), 1.0 },
            { QStringLiteral("NUMEROSEQUENCIAL"), 4 } });
    ReceiptProductivityChoice c;
    // Takes every kind in the list, so a kind added to receiptKinds() is run here without a change
    // to the test.
    for (int i = 0; i < receiptKinds().size(); ++i)
        c.kinds << i;
    c.staff = QStringLiteral("02");
    // With a single line left, the order cannot change the result. What is checked is that the
    // query runs with each of the three orders.
    for (int order : { 0, 1, 2 }) {
        c.order = order;
        const auto d = receipts(c);
        ASSERT_TRUE(d) << order;
        // The last day counts whole; the sale of the next day does not.
        EXPECT_EQ(test::bandTexts(*d, QStringLiteral("summary")), QStringList({ "Total do Período :", "1", "R$ 2,50" })) << order;
    }
}

TEST_F(Productivity, RegistrationsGroupedPerPersonAndDay)
{
    member("0000000003", "ELISA", "01", QDate(2024, 3, 4));
    member("0000000004", "FABIO", "02", QDate(2024, 3, 4));
    member("0000000005", "GABRIELA", "01", QDate(2024, 3, 5));
    // Registered in March like the others, but first included in June 2023. This keeps her out of
    // the new members, so the total below is 3 and not 4.
    member("0000000006", "HELENA", "01", QDate(2024, 3, 6), QDate(2023, 6, 1)); // returning
    RecordChoice c { kFirst, kLast, RecordVariant::NewMembers };
    const auto d = recordDocument(db(), c, QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    test::keepPdf(d, QStringLiteral("productivity-registrations.pdf"));
    EXPECT_EQ(d.title(), "Relatório de Produtividade - Cadastro de Alunos");
    // Two levels of groups: the person's header comes once and is followed by one header per day,
    // so 01 has two days under one name.
    EXPECT_EQ(test::bandTexts(d, QStringLiteral("groupHeader")),
        QStringList(
            { "Funcionário:", "01", "ANA RECEPÇÃO", "04/03/2024", "05/03/2024", "Funcionário:", "02", "BRUNO", "04/03/2024" }));
    // The footers close from the inside out. For 01 come two day totals of 1 and then the person's
    // 2; for 02 one day total of 1 and then 1.
    EXPECT_EQ(test::bandTexts(d, QStringLiteral("groupFooter")),
        QStringList({ "Total de Alunos por Data:", "1", "Total de Alunos por Data:", "1", "Total de Alunos por Funcionário:", "2",
            "Total de Alunos por Data:", "1", "Total de Alunos por Funcionário:", "1" }));
    EXPECT_EQ(test::bandTexts(d, QStringLiteral("summary")), QStringList({ "Total do Período :", "3" }));

    c.variant = RecordVariant::ReturningMembers;
    // The period texts are left out, as only the detail band is read.
    EXPECT_EQ(
        test::bandTexts(recordDocument(db(), c, {}, {}), QStringLiteral("detail")), QStringList({ "0000000006", "HELENA" }));
    c.variant = RecordVariant::NewMembers;
    c.staff = QStringLiteral("02 - BRUNO");
    EXPECT_EQ(test::bandTexts(recordDocument(db(), c, {}, {}), QStringLiteral("detail")), QStringList({ "0000000004", "FABIO" }));

    // Visitors, by receptionist.
    db::insertRow(db(), QStringLiteral("Visitantes"),
        { { QStringLiteral("MATRICULA"), QStringLiteral("0000000100") }, { QStringLiteral("NOME"), QStringLiteral("IVO") },
            { QStringLiteral("DATA_CADASTRADO"), QDateTime(QDate(2024, 3, 31), QTime(18, 0)) },
            { QStringLiteral("RECEPCIONISTA"), QStringLiteral("07") } });
    // The fourth value groups by receptionist instead of user. The visitor came at 18:00 on the
    // last day and still counts.
    c = RecordChoice { kFirst, kLast, RecordVariant::Visitors, true };
    EXPECT_EQ(test::bandTexts(recordDocument(db(), c, {}, {}), QStringLiteral("groupHeader")),
        QStringList({ "Funcionário:", "07", "JOANA", "31/03/2024" }));
}

TEST_F(Productivity, ImportsLocksAndTheEmptyPeriod)
{
    // Registered in February but included on 4 March, so the import reports find them by the
    // inclusion date. The two members differ only in who imported them, which is why FABIO is left
    // out.
    member("0000000003", "ELISA", "01", QDate(2024, 2, 1), QDate(2024, 3, 4), "02");
    member("0000000004", "FABIO", "01", QDate(2024, 2, 1), QDate(2024, 3, 4), "");
    RecordChoice c { kFirst, kLast, RecordVariant::Imported };
    EXPECT_EQ(test::bandTexts(recordDocument(db(), c, {}, {}), QStringLiteral("detail")), QStringList({ "0000000003", "ELISA" }));
    c.variant = RecordVariant::ImportRegistered;
    const auto imported = recordDocument(db(), c, {}, {});
    EXPECT_EQ(imported.title(), "Relatório de Produtividade - Importação de Visitantes - Cadastro");
    // The credit goes to 02, who imported ELISA, and not to 01, who registered her. mid() keeps
    // the first three texts, the person's header, and leaves out the day.
    EXPECT_EQ(test::bandTexts(imported, QStringLiteral("groupHeader")).mid(0, 3), QStringList({ "Funcionário:", "02", "BRUNO" }));

    // Each lock is released five days later and by another user, so the lock and unlock reports
    // must show different people and days.
    for (const QDate& day : { QDate(2024, 3, 2), QDate(2024, 3, 20) })
        db::insertRow(db(), QStringLiteral("HistoricoTrancamento"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("0000000003") },
                { QStringLiteral("TRANCAMENTO"), QDateTime(day, QTime(0, 0)) },
                { QStringLiteral("LIBERADO"), QDateTime(day.addDays(5), QTime(0, 0)) },
                { QStringLiteral("USUARIO_TRANCADO"), QStringLiteral("01") },
                { QStringLiteral("USUARIO_LIBERADO"), QStringLiteral("99") } });
    c.variant = RecordVariant::Locks;
    const auto locks = recordDocument(db(), c, QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    test::keepPdf(locks, QStringLiteral("productivity-locks.pdf"));
    EXPECT_EQ(locks.title(), "Relatório de Produtividade - Trancamento");
    // One line per lock, so a member locked twice in the period is listed twice.
    EXPECT_EQ(test::bandTexts(locks, QStringLiteral("detail")), QStringList({ "0000000003", "ELISA", "0000000003", "ELISA" }));
    c.variant = RecordVariant::Unlocks;
    // The days are those of the release: 2 + 5 gives 7 March and 20 + 5 gives 25 March.
    EXPECT_EQ(test::bandTexts(recordDocument(db(), c, {}, {}), QStringLiteral("groupHeader")),
        QStringList({ "Funcionário:", "99", "MASTER", "07/03/2024", "25/03/2024" }));

    // A period of one day, with the same date at both ends. The variant is still Unlocks, and none
    // falls in May.
    c.first = c.last = QDate(2024, 5, 1);
    const auto empty = recordDocument(db(), c, QStringLiteral("01/05/2024"), QStringLiteral("01/05/2024"));
    EXPECT_EQ(test::bandTexts(empty, QStringLiteral("summary")), QStringList({ "Total do Período :", "0" }));
    // The header shows the period even when the report has no lines.
    EXPECT_TRUE(test::bandTexts(empty, QStringLiteral("pageHeader")).contains(QStringLiteral("01/05/2024")));
}

TEST_F(Productivity, FailureDetailsPerVariant)
{
    // These texts depend on the variant alone and need no rows. The imports window shows the first
    // one when its query fails.
    EXPECT_EQ(recordFailureDetail(RecordVariant::Imported), "Importação de Visitantes");
    EXPECT_EQ(recordFailureDetail(RecordVariant::Locks), "Usuários/Operadores");
    EXPECT_EQ(recordTitle(RecordVariant::Visitors), "Relatório de Produtividade - Cadastro de Visitantes");
}

} // namespace

} // namespace productivity_dbtest
