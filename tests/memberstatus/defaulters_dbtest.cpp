#include "memberstatus/defaulterfixture.h"
#include "memberstatus/defaulters.h"
#include "memberstatus/formerrule.h"

#include "platform/db/timelimits.h"
#include "platform/db/transaction.h"
#include "platform/progress/progress.h"
#include "support/progressbox.h"

#include <QRandomGenerator>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

// Its own namespace: the folder's test files are compiled together.
namespace defaulters_dbtest {

using namespace qv;
using namespace qv::memberstatus;
using test::Defaulters;

namespace {

TEST_F(Defaulters, WhoDefaultsOnFebruary)
{
    member("0000000001"); // listed
    member("0000000002");
    insert("RECEB", { { "MATRICULA", "0000000002" }, { "MES", "02" }, { "ANO", "2024" } }); // paid, whatever the kind
    member("0000000003", { { "BOLSISTA", QVariant() } }); // NULL scholarship flag
    member("0000000004", { { "BOLSISTA", 1 } });
    member("0000000005", {}, QDate(2024, 3, 1)); // began in March
    member("0000000006", {}, QDate());
    period("0000000006", QDate(2023, 5, 1), QDate(2024, 1, 20)); // latest period closed
    member("0000000007", {}, QDate(2024, 1, 2), "S"); // scholarship period
    member("0000000008");
    insert("HistoricoTrancamento",
        { { "MATRICULA", "0000000008" }, { "TRANCAMENTO", QDate(2024, 2, 10) }, { "PRAZO", QDate(2024, 3, 15) } });
    member("0000000009", { { "MODALIDADE", "003" } }); // free access
    member("0000000010", { { "REPASSE", QDate(2024, 1, 5) } });
    member("0000000011", { { "DATA_TRANCAMENTO", QDate(2024, 2, 1) } });
    member("0000000012", { { "MODALIDADE", "099" } }); // fee not in the register
    member("0000000013");
    insert("RECEB", { { "MATRICULA", "0000000013" }, { "MES", "02" }, { "ANO", "2023" } }); // another year's February
    // An older closed period began later than nothing: only the latest (greatest INICIAL) counts.
    member("0000000014", {}, QDate(2022, 1, 1));
    period("0000000014", QDate(2023, 6, 1), QDate(2023, 12, 31));

    EXPECT_EQ(list(february()), QStringList({ "0000000001", "0000000013" }));
    QStringList values;
    RELATORIO_INADIMPLENTES(db(), february(), [&](db::Query& q) {
        q.exec();
        while (q.next())
            values << q.money("VALOR").format("#,##0.00") + " " + q.text("CODIGO") + " " + q.text("DESCRICAO");
    });
    EXPECT_EQ(values, QStringList({ "95,50 001 MUSCULACAO", "95,50 001 MUSCULACAO" }));

    // The freeze released on 05/03 no longer holds him at the 29th.
    db::updateRows(
        db(), "HistoricoTrancamento", { { "LIBERADO", QDate(2024, 3, 5) } }, "MATRICULA = :M", { { ":M", "0000000008" } });
    EXPECT_EQ(list(february()), QStringList({ "0000000001", "0000000008", "0000000013" }));
    // Only the latest freeze (by PRAZO) counts; one released on the last day still holds.
    insert("HistoricoTrancamento",
        { { "MATRICULA", "0000000001" }, { "TRANCAMENTO", QDateTime(QDate(2024, 2, 29), QTime(9, 0)) },
            { "PRAZO", QDate(2024, 4, 1) }, { "LIBERADO", QDateTime(QDate(2024, 2, 29), QTime(18, 0)) } });
    EXPECT_EQ(list(february()), QStringList({ "0000000008", "0000000013" }));
    // A month of the past: the 0000000005 period is open and began in March, so he is no defaulter of January either.
    DefaulterChoice january = february();
    january.month = 1;
    EXPECT_EQ(list(january), QStringList({ "0000000001", "0000000002", "0000000008", "0000000013" }));
}

TEST_F(Defaulters, PlansDueDaysCodesAndOrder)
{
    member("0000000001", { { "PLANOS", "010" }, { "NOME", "ZECA" }, { "DIA_VENCIMENTO", 5 } });
    member("0000000002", { { "PLANOS", "010" }, { "NOME", "BIA" }, { "DIA_VENCIMENTO", 15 } });
    member("0000000003", { { "PLANOS", "010" }, { "NOME", "ANA" }, { "DIA_VENCIMENTO", 5 } });
    member("0000000004", { { "PLANOS", "010" }, { "MODALIDADE", "003" } }); // free-access fee: out of plans too
    member("0000000005", { { "MODALIDADE", "002" }, { "DIA_VENCIMENTO", 20 } }); // no plan

    DefaulterChoice plans = february(DefaulterKind::Plan);
    EXPECT_EQ(list(plans), QStringList({ "0000000001", "0000000003", "0000000002" }));
    plans.byName = true;
    EXPECT_EQ(list(plans), QStringList({ "0000000003", "0000000001", "0000000002" }));

    struct Case {
        DueDays days;
        int first, last;
        const char* code;
        QStringList expected;
    };
    const Case cases[] = {
        { DueDays::Parcial, 5, 0, "", { "0000000001", "0000000003" } },
        { DueDays::Periodo, 1, 15, "", { "0000000001", "0000000002", "0000000003" } },
        { DueDays::Periodo, 11, 20, "", { "0000000002", "0000000005" } },
        { DueDays::Todos, 0, 0, "002", { "0000000005" } },
        { DueDays::Todos, 0, 0, "999", { "0000000001", "0000000002", "0000000003", "0000000005" } },
        { DueDays::Parcial, 20, 0, "001", {} },
    };
    for (const Case& c : cases) {
        DefaulterChoice fees = february();
        fees.days = c.days;
        fees.firstDay = c.first;
        fees.lastDay = c.last;
        fees.code = QString::fromLatin1(c.code);
        QStringList got = list(fees);
        got.sort();
        EXPECT_EQ(got, c.expected) << c.first << "-" << c.last << " " << c.code;
    }
}

TEST_F(Defaulters, OncePerActivityWithItsValue)
{
    member("0000000001");
    insert("AlunosAtividades", { { "MATRICULA", "0000000001" }, { "ATIVIDADE", "01" } });
    insert("AlunosAtividades", { { "MATRICULA", "0000000001" }, { "ATIVIDADE", "02" } });
    insert("AlunosAtividades", { { "MATRICULA", "0000000001" }, { "ATIVIDADE", "02" } }); // a repeated row lists once
    member("0000000002"); // no activity: never listed
    member("0000000003", { { "MODALIDADE", "003" } });
    insert("AlunosAtividades", { { "MATRICULA", "0000000003" }, { "ATIVIDADE", "01" } }); // free access, whatever the activity

    DefaulterChoice activities = february(DefaulterKind::Activity);
    EXPECT_EQ(list(activities, "CODIGO"), QStringList({ "01", "02" }));
    EXPECT_EQ(list(activities, "VALOR").size(), 2);
    activities.code = "02";
    EXPECT_EQ(list(activities, "DESCRICAO"), QStringList({ "PILATES" }));
    activities.code = "99";
    EXPECT_EQ(list(activities).size(), 2);
}

TEST_F(Defaulters, LockersTakenByTheFirstDayWithoutTheMonthsRent)
{
    db::updateRows(db(), "SACVAR2", { { "VALORARMARIO", 35 } }, "1 = 1");
    member("0000000001", { { "ARMARIO", "12" }, { "TELEFONE_CELULAR", "011987654321" } });
    insert("Armario",
        { { "ARMARIO", "12" }, { "MATRICULA", "0000000001" }, { "DATA", QDateTime(QDate(2024, 2, 1), QTime(17, 30)) } });
    member("0000000002", { { "ARMARIO", "13" } });
    insert(
        "Armario", { { "ARMARIO", "13" }, { "MATRICULA", "0000000002" }, { "DATA", QDate(2024, 2, 2) } }); // taken after the 1st
    member("0000000003", { { "ARMARIO", "14" } });
    insert("Armario", { { "ARMARIO", "14" }, { "MATRICULA", "0000000003" }, { "DATA", QDate(2024, 1, 2) } });
    insert("RecebArmario", { { "MATRICULA", "0000000003" }, { "ARMARIO", "14" }, { "MES", "02" }, { "ANO", "2024" } });
    member("0000000004", { { "ARMARIO", "15" }, { "BOLSISTA", QVariant() } }); // no scholarship test on lockers
    insert("Armario", { { "ARMARIO", "15" }, { "MATRICULA", "0000000004" }, { "DATA", QDate(2024, 1, 2) } });
    insert(
        "Armario", { { "ARMARIO", "16" }, { "MATRICULA", "0000000004" }, { "DATA", QDate(2024, 1, 3) } }); // two rows, one line
    member("0000000005", { { "ARMARIO", "" } });
    insert("Armario", { { "ARMARIO", "17" }, { "MATRICULA", "0000000005" }, { "DATA", QDate(2024, 1, 2) } });

    const DefaulterChoice lockers = february(DefaulterKind::Locker);
    EXPECT_EQ(list(lockers), QStringList({ "0000000001", "0000000004" }));
    QStringList values;
    RELATORIO_INADIMPLENTES(db(), lockers, [&](db::Query& q) {
        q.exec();
        while (q.next())
            values << q.money("VALOR").format("#,##0.00") + " " + q.text("TELEFONE_CELULAR");
    });
    EXPECT_EQ(values, QStringList({ "35,00 011987654321", "35,00 " }));
}

// The lists only read: an open period reaches every month whatever its end
// month holds (none, a month before, long after), and nothing is written.
TEST_F(Defaulters, ListsWriteNothingAndInvalidMonthsFail)
{
    member("0000000001");
    member("0000000002");
    member("0000000003");
    member("0000000004", {}, QDate());
    period("0000000004", QDate(2023, 1, 1), QDate(2023, 6, 30));
    db::updateRows(db(), "EntradaSaida", { { "ANOMESF", QVariant() } }, "MATRICULA = :M", { { ":M", "0000000001" } });
    db::updateRows(db(), "EntradaSaida", { { "ANOMESF", "202312" } }, "MATRICULA = :M", { { ":M", "0000000002" } });
    const QStringList before = test::tableRows(db(), { "EntradaSaida" });
    EXPECT_EQ(list(february()), QStringList({ "0000000001", "0000000002", "0000000003" }));
    EXPECT_EQ(countDefaulters(db(), 2, 2024), 3);
    EXPECT_EQ(countDefaulters(db(), QDate(2024, 1, 1), 2).value(202402), 3);
    EXPECT_EQ(test::tableRows(db(), { "EntradaSaida" }), before);

    DefaulterChoice bad = february();
    bad.month = 0;
    bool read = false;
    EXPECT_THROW(RELATORIO_INADIMPLENTES(db(), bad, [&](db::Query&) { read = true; }), db::DbError);
    EXPECT_FALSE(read);
    bad.month = 13;
    EXPECT_THROW(RELATORIO_INADIMPLENTES(db(), bad, [&](db::Query&) { read = true; }), db::DbError);
    EXPECT_FALSE(read);
    EXPECT_EQ(db().transactionDepth(), 0);

    EXPECT_EQ(monthLastDay(2, 2024), QDate(2024, 2, 29));
    EXPECT_EQ(monthLastDay(2, 2023), QDate(2023, 2, 28));
    EXPECT_EQ(monthLastDay(2, 1900), QDate(1900, 2, 28));
    EXPECT_EQ(yearMonthText(3, 2024), "202403");
}

// Another desk holds open periods in a transaction of its own (on SQLite,
// the database's write lock): the lists and the counts are read at once, as
// committed, with no box of a wait.
TEST_F(Defaulters, AnotherDesksPeriodsInTheirWritingHoldNoListUp)
{
    member("0000000001");
    member("0000000002");
    insert("RECEB", { { "MATRICULA", "0000000002" }, { "MES", "02" }, { "ANO", "2024" } });
    db::setTimeLimits(db(), { 60000, 3000 }); // a wait would end the read in a failure
    auto other = openConnection(QStringLiteral("deskB"));
    std::optional<db::Transaction> holding;
    holding.emplace(*other);
    other->exec(QStringLiteral("UPDATE EntradaSaida SET ANOMESF = '202402', BOLSISTA = 'S'"));
    {
        test::ProgressBoxWatch box;
        EXPECT_EQ(list(february()), QStringList({ "0000000001" }));
        EXPECT_EQ(countMonth(db(), 2, 2024).defaulters, 1);
        EXPECT_EQ(countDefaulters(db(), QDate(2024, 1, 1), 3).value(202402), 1);
        EXPECT_TRUE(box.seen.isEmpty()) << box.seen.join('\n').toStdString();
    }
    holding->rollback();
    db::setTimeLimits(db(), db::defaultTimeLimits());
}

// The processes report counts a range's months at once: each month must come
// out as the month's own count does.
TEST_F(Defaulters, ARangeCountsEachMonthAsTheMonthAlone)
{
    member("0000000001", {}, QDate(2023, 10, 1)); // paid November and January
    insert("RECEB", { { "MATRICULA", "0000000001" }, { "MES", "11" }, { "ANO", "2023" } });
    insert("RECEB", { { "MATRICULA", "0000000001" }, { "MES", "01" }, { "ANO", "2024" } });
    member("0000000002", {}, QDate(2024, 1, 15)); // begun within the range
    member("0000000003", {}, QDate(2023, 10, 1)); // frozen over 31/12 only
    insert("HistoricoTrancamento",
        { { "MATRICULA", "0000000003" }, { "TRANCAMENTO", QDate(2023, 12, 10) }, { "PRAZO", QDate(2024, 1, 10) } });
    member("0000000004", {}, QDate(2023, 10, 1)); // paid December; another year's January
    insert("RECEB", { { "MATRICULA", "0000000004" }, { "MES", "12" }, { "ANO", "2023" } });
    insert("RECEB", { { "MATRICULA", "0000000004" }, { "MES", "01" }, { "ANO", "2023" } });
    member("0000000005", { { "MODALIDADE", "003" } }, QDate(2023, 10, 1)); // free access
    member("0000000006", {}, QDate(2023, 10, 1), "S"); // scholarship
    member("0000000007", {}, QDate());
    period("0000000007", QDate(2023, 1, 1), QDate(2023, 10, 31)); // closed
    member("0000000008", {}, QDate(2023, 10, 1)); // only the latest freeze holds
    insert("HistoricoTrancamento",
        { { "MATRICULA", "0000000008" }, { "TRANCAMENTO", QDate(2023, 11, 1) }, { "PRAZO", QDate(2023, 12, 5) },
            { "LIBERADO", QDate(2023, 11, 20) } });
    insert("HistoricoTrancamento",
        { { "MATRICULA", "0000000008" }, { "TRANCAMENTO", QDateTime(QDate(2024, 2, 1), QTime(9, 0)) },
            { "PRAZO", QDate(2024, 3, 31) } });
    member("0000000009", {}, QDate(2024, 3, 1)); // begun after the range

    const QHash<int, int> range = countDefaulters(db(), QDate(2023, 11, 1), 4);
    const QHash<int, int> expected { { 202311, 3 }, { 202312, 2 }, { 202401, 4 }, { 202402, 4 } };
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        EXPECT_EQ(range.value(it.key()), it.value()) << it.key();
        EXPECT_EQ(countDefaulters(db(), it.key() % 100, it.key() / 100), it.value()) << it.key();
    }
    EXPECT_EQ(range.size(), 4);
    // The lists of each month name as many (every member here has fee 001 or the free one).
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        DefaulterChoice month = february();
        month.month = it.key() % 100;
        month.year = it.key() / 100;
        EXPECT_EQ(list(month).size(), it.value()) << it.key();
    }
    EXPECT_TRUE(countDefaulters(db(), QDate(2024, 1, 1), 0).isEmpty());
}

// The same over a generated academy of two and a half years and past its last
// month: periods begun in any month, freezes over part of the range (several,
// released before, within or after their PRAZO, two ending the same day),
// months paid before the period began or twice, scholarships and the free fee.
TEST_F(Defaulters, ARangeOverAGeneratedAcademyCountsEachMonthAsItsList)
{
    QRandomGenerator rng(20240229);
    const auto someDay = [&rng](const QDate& from, int days) { return from.addDays(int(rng.bounded(days))); };
    for (int i = 1; i <= 90; ++i) {
        const QString n = QStringLiteral("00000001%1").arg(i, 2, 10, QLatin1Char('0'));
        const char* fees[] = { "001", "001", "002", "003" };
        db::Values more { { "MODALIDADE", fees[rng.bounded(4)] } };
        if (rng.bounded(12) == 0)
            more.append({ "BOLSISTA", 1 });
        const QDate since = someDay(QDate(2022, 6, 1), 850);
        if (rng.bounded(10) == 0) { // an earlier period closed, the latest open
            member(n, more, QDate());
            period(n, since.addYears(-2), since.addYears(-1));
            period(n, since, QDate(), rng.bounded(8) == 0 ? "S" : "N");
        } else if (rng.bounded(12) == 0) { // the latest closed
            member(n, more, QDate());
            period(n, since, since.addMonths(5));
        } else {
            member(n, more, since, rng.bounded(10) == 0 ? "S" : "N");
        }
        const int freezes = rng.bounded(4) == 0 ? 2 : int(rng.bounded(2));
        for (int f = 0; f < freezes; ++f) {
            const QDate start = someDay(QDate(2023, 1, 1), 700);
            const QDate prazo = start.addDays(10 + int(rng.bounded(110)));
            db::Values freeze { { "MATRICULA", n }, { "TRANCAMENTO", QDateTime(start, QTime(9, 0)) }, { "PRAZO", prazo } };
            if (rng.bounded(2) == 0)
                freeze.append({ "LIBERADO", someDay(start.addDays(-5), 150) });
            insert("HistoricoTrancamento", freeze);
            if (rng.bounded(4) == 0) // another freeze ending the same day
                insert("HistoricoTrancamento",
                    { { "MATRICULA", n }, { "TRANCAMENTO", prazo.addDays(-int(rng.bounded(40))) }, { "PRAZO", prazo } });
        }
        for (QDate month(2022, 1, 1); month <= QDate(2024, 12, 1); month = month.addMonths(1)) {
            if (rng.bounded(5) < 2)
                continue;
            for (int times = rng.bounded(10) == 0 ? 2 : 1; times > 0; --times)
                insert("RECEB",
                    { { "MATRICULA", n }, { "MES", month.toString("MM") }, { "ANO", month.toString("yyyy") },
                        { "MODALIDADE", times == 2 ? "001" : "" }, { "PLANO", times == 2 ? "" : "010" } });
        }
    }

    // Whatever the open periods' end month holds, it is not read.
    staleEndMonths();
    const QStringList periods = test::tableRows(db(), { "EntradaSaida" });

    const QDate first(2023, 1, 1);
    const int months = 30; // to June 2025, months after the last one anything names
    const QHash<int, int> range = countDefaulters(db(), first, months);
    int owed = 0;
    for (QDate month = first; month < first.addMonths(months); month = month.addMonths(1)) {
        const std::string text = month.toString("MM/yyyy").toStdString();
        DefaulterChoice choice = february();
        choice.month = month.month();
        choice.year = month.year();
        const int listed = int(list(choice).size());
        EXPECT_EQ(range.value(month.year() * 100 + month.month()), listed) << text;
        // As the processes report counted them, the periods stamped with the range's first month.
        EXPECT_EQ(int(test::formerRows(db(), choice, first).size()), listed) << text;
        const MonthHeadCounts heads = countMonth(db(), month.month(), month.year());
        EXPECT_EQ(heads.defaulters, listed) << text;
        EXPECT_EQ(heads.freeAccess, test::formerFreeAccess(db(), month.month(), month.year())) << text;
        owed += listed > 0 ? 1 : 0;
    }
    EXPECT_EQ(range.size(), owed); // no month out of the range, none that nobody owes
    EXPECT_EQ(test::tableRows(db(), { "EntradaSaida" }), periods);
}

// The rule starts from the unpaid members' open periods and reads only:
// every kind, code, stretch of due days, order and month must list what the
// look-ups per member did after the open periods were stamped with the month,
// row for row, over the cases where the ways could part.
TEST_F(Defaulters, ListsWhatTheLookUpsPerMemberListed)
{
    insert("Planos", { { "CODIGO", "020" }, { "DESCRICAO", "ANUAL" }, { "VALOR", 900 } });
    db::updateRows(db(), "SACVAR2", { { "VALORARMARIO", 35 } }, "1 = 1");
    const auto locker = [this](const QString& n, const char* number, const QDate& taken) {
        db::updateRows(db(), "ALUNOS", { { "ARMARIO", number } }, "MATRICULA = :M", { { ":M", n } });
        insert("Armario", { { "ARMARIO", number }, { "MATRICULA", n }, { "DATA", taken } });
    };
    const auto activity = [this](const QString& n, const char* code) {
        insert("AlunosAtividades", { { "MATRICULA", n }, { "ATIVIDADE", code } });
    };
    member("0000000001", { { "NOME", "ZULMIRA" }, { "PLANOS", "010" }, { "EMAIL", "z@x.com.br" }, { "RECEBER_EMAIL", "Sim" } });
    activity("0000000001", "01");
    activity("0000000001", "02");
    locker("0000000001", "12", QDate(2024, 1, 2));
    member("0000000002", { { "NOME", "ANA" }, { "DIA_VENCIMENTO", 5 }, { "MODALIDADE", "002" }, { "PLANOS", "020" } });
    activity("0000000002", "02");
    member("0000000003", { { "DIA_VENCIMENTO", 20 }, { "EMAIL", "t@x.com.br" }, { "RECEBER_EMAIL", "Não" } });
    insert("RECEB", { { "MATRICULA", "0000000003" }, { "MES", "02" }, { "ANO", "2024" } }); // paid
    locker("0000000003", "13", QDate(2024, 1, 2)); // the fee paid, not the locker
    member("0000000004", { { "PLANOS", "010" } });
    insert("RECEB", { { "MATRICULA", "0000000004" }, { "MES", "02" }, { "ANO", "2023" } }); // another year's
    insert("RECEB", { { "MATRICULA", "0000000004" }, { "MES", "03" }, { "ANO", "2024" } }); // another month
    insert("RECEB", { { "MES", "02" }, { "ANO", "2024" } }); // a payment of the month with no member
    locker("0000000004", "14", QDate(2024, 1, 2));
    insert("RecebArmario", { { "MATRICULA", "0000000004" }, { "ARMARIO", "14" }, { "MES", "02" }, { "ANO", "2024" } });
    insert("RecebArmario", { { "ARMARIO", "15" }, { "MES", "02" }, { "ANO", "2024" } });
    // A dependant owes his own month, whatever his holder paid.
    member("0000000005", { { "DIA_VENCIMENTO", 5 } });
    insert("AlunosDependentes", { { "MATRICULA", "0000000003" }, { "DEPENDENTE", "0000000005" } });
    activity("0000000005", "01");
    member("0000000006", {}, QDate(2022, 1, 1)); // an older period open, the latest closed
    period("0000000006", QDate(2023, 6, 1), QDate(2023, 12, 31));
    locker("0000000006", "16", QDate(2024, 1, 2));
    member("0000000007", {}, QDate(2023, 6, 1)); // an older period closed, the latest open
    period("0000000007", QDate(2022, 1, 1), QDate(2022, 12, 31));
    activity("0000000007", "02");
    member("0000000008", {}, QDate(2022, 1, 1)); // two open, the latest a scholarship
    period("0000000008", QDate(2023, 6, 1), QDate(), "S");
    member("0000000009", {}, QDate(2022, 1, 1)); // two open, the latest paying
    period("0000000009", QDate(2023, 6, 1), QDate(), "S");
    period("0000000009", QDate(2023, 7, 1), QDate());
    locker("0000000009", "17", QDate(2024, 1, 2));
    member("0000000010", {}, QDate(2024, 3, 1)); // begun after the month
    member("0000000011"); // locked over the month's last day
    insert("HistoricoTrancamento",
        { { "MATRICULA", "0000000011" }, { "TRANCAMENTO", QDate(2024, 2, 10) }, { "PRAZO", QDate(2024, 3, 15) } });
    locker("0000000011", "18", QDate(2024, 1, 2));
    member("0000000012", { { "MODALIDADE", "003" } }); // free access
    member("0000000013", { { "DATA_TRANCAMENTO", QDate(2024, 2, 1) } });
    member("0000000014", { { "REPASSE", QDate(2024, 1, 5) } });
    member("0000000015", { { "BOLSISTA", 1 }, { "PLANOS", "010" } });
    activity("0000000015", "01");
    locker("0000000015", "19", QDate(2024, 1, 2)); // no scholarship test on lockers
    member("0000000016", {}, QDate()); // no period at all

    struct Days {
        DueDays days;
        int first, last;
    };
    const Days stretches[] = { { DueDays::Todos, 0, 0 }, { DueDays::Parcial, 10, 0 }, { DueDays::Periodo, 1, 9 } };
    const QString codes[] = { "", "999", "99", "001", "002", "010", "01", "02" };
    staleEndMonths();
    const QStringList periods = test::tableRows(db(), { "EntradaSaida" });
    int compared = 0;
    // February in full; months before, at and after the periods' starts, fewer choices.
    for (const QDate& month : { QDate(2024, 2, 1), QDate(2022, 1, 1), QDate(2023, 6, 1), QDate(2024, 1, 1), QDate(2024, 3, 1) })
        for (const DefaulterKind kind :
            { DefaulterKind::Fee, DefaulterKind::Plan, DefaulterKind::Activity, DefaulterKind::Locker })
            for (const QString& code : codes)
                for (const Days& stretch : stretches)
                    for (int flags = 0; flags < 8; ++flags) {
                        if (month.month() != 2 && ((flags != 0 && flags != 3 && flags != 7) || code.size() == 3))
                            continue;
                        DefaulterChoice choice = february(kind);
                        choice.month = month.month();
                        choice.year = month.year();
                        choice.code = code;
                        choice.days = stretch.days;
                        choice.firstDay = stretch.first;
                        choice.lastDay = stretch.last;
                        choice.byName = flags & 1;
                        choice.perMember = flags & 2;
                        choice.emailOnly = flags & 4;
                        QDate stamped = month;
                        if (flags == 7) { // the follow-up list's own days; it stamped its first date's month
                            choice.lockDay = month.addDays(11);
                            choice.begunBy = month.addYears(-1);
                            stamped = choice.begunBy;
                        }
                        QStringList now;
                        RELATORIO_INADIMPLENTES(db(), choice, [&](db::Query& q) { now = test::everyRow(q); });
                        const QStringList former = test::formerRows(db(), choice, stamped);
                        EXPECT_EQ(now, former) << month.toString("MM/yyyy").toStdString() << " " << int(kind) << " "
                                               << code.toStdString() << " " << int(stretch.days) << " " << flags;
                        compared += former.isEmpty() ? 0 : 1;
                    }
    EXPECT_EQ(test::tableRows(db(), { "EntradaSaida" }), periods);
    EXPECT_GT(compared, 300); // most choices list somebody
}

} // namespace

} // namespace defaulters_dbtest
