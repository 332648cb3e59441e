#include "academy.h"
#include "deskrows.h"

#include "core/clock.h"
#include "finance/statement.h"
#include "followup/peoplelists.h"
#include "platform/reportwindow/reportwindow.h"
#include "reports/documenttexts.h"
#include "reports/forecast.h"
#include "support/dbfixture.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

// Its own namespace: the folder's test files are compiled together.
namespace generator_dbtest {

using namespace qv;

namespace {

// The academy is generated on its last day at half past nine.
const QDate kToday(2025, 6, 10);
const QDateTime kNow(kToday, QTime(9, 30));

// A small academy made by the generator holds what the program itself would
// have written: telephones as digits, every fee's free-access flag.
class Generator : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        schemaChanged(); // the workstations' receipt-number tables
        tools::AcademySize size;
        size.members = 30;
        size.active = 12;
        size.years = 1;
        size.workstations = 1;
        size.end = kToday;
        ClockOverride clock(kNow);
        tools::AcademyGenerator(db(), size).run();
    }

    QStringList column(const QString& sql) { return test::queryRows(db(), sql); }
};

TEST_F(Generator, StoresWhatTheProgramWrites)
{
    struct Case {
        const char* what;
        const char* sql;
        const char* shape;
    };
    const Case cases[] = {
        { "home telephone", "SELECT TELEFONE FROM ALUNOS", "^021\\d{8}$" },
        { "mobile", "SELECT TELEFONE_CELULAR FROM ALUNOS", "^021\\d{9}$" },
        { "visitor's mobile", "SELECT TELEFONE FROM Visitantes", "^021\\d{9}$" },
        { "free-access flag", "SELECT COALESCE(CAST(ACESSOLIVRE AS VARCHAR(1)), 'NULL') FROM MENSALIDADES", "^0$" },
    };
    for (const Case& c : cases) {
        const QStringList values = column(QString::fromLatin1(c.sql));
        ASSERT_FALSE(values.isEmpty()) << c.what;
        const QRegularExpression shape(QString::fromLatin1(c.shape));
        for (const QString& v : values)
            EXPECT_TRUE(shape.match(v).hasMatch()) << c.what << ": " << v.toStdString();
    }

    // "Marketing - Alunos" prints them through its masks.
    followup::PeopleChoice everyone;
    everyone.situation = followup::Situation::Todos;
    everyone.first = QDate(2000, 1, 1);
    everyone.last = QDate(2025, 6, 10);
    db::Query q = followup::peopleQuery(everyone, false, db().dialect()).query(db());
    const auto layout = followup::peopleListLayout(everyone, QStringLiteral("01/01/2000"), QStringLiteral("10/06/2025"));
    const auto d = reportwindow::layoutRows(*layout, q);
    ASSERT_TRUE(d);
    const QString first = column(QStringLiteral("SELECT TELEFONE FROM ALUNOS ORDER BY MATRICULA")).value(0);
    const QString printed = QStringLiteral("(%1)%2-%3").arg(first.left(3), first.mid(3, 4), first.mid(7));
    EXPECT_TRUE(test::bandTexts(*d, QStringLiteral("detail")).contains(printed)) << printed.toStdString();

    // Every active fee payer has a forecast.
    const int payers = db().scalar(QStringLiteral("SELECT COUNT(*) FROM ALUNOS WHERE SAIDA IS NULL AND BOLSISTA = 0 AND "
                                                  "NULLIF(PLANOS, '') IS NULL AND DATA_TRANCAMENTO IS NULL AND MODALIDADE <> ''"))
                           .toInt();
    ASSERT_GT(payers, 0);
    const auto forecast = reports::forecastDocument(db(), 1, 31, false, QStringLiteral("01"), QStringLiteral("31"));
    ASSERT_TRUE(forecast);
    EXPECT_EQ(test::bandTexts(*forecast, QStringLiteral("summary")).value(1), QString::number(payers));
}

// Today's rows of an access table: some, and none later than now, the
// turnstile having let no one through after it.
void expectTodaysAccessesBeforeNow(db::Connection& c, const char* table)
{
    SCOPED_TRACE(table);
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DATA = :D").arg(QString::fromLatin1(table));
    const db::Params today { { QStringLiteral(":D"), kToday } };
    EXPECT_GT(c.scalar(sql, today).toInt(), 0);
    EXPECT_EQ(c.scalar(sql + QStringLiteral(" AND HORA > :N"), { today[0], { QStringLiteral(":N"), kNow } }).toInt(), 0);
}

// A member's recurring bill holds his receipts as the desk and the payment
// service's months write them: the k-th receipt charged is the bill's
// instalment k, captured on its day, of an open-ended charge a month at a
// time; no instalment of a bill is named by two rows.
TEST_F(Generator, RecurringBillsNumberTheirReceiptsInMonthOrder)
{
    const QStringList rows = column(QStringLiteral(
        "SELECT IdGalax, NumParcelasGalax, DataCapturaGalax, DATA_PAGTO, Total_Parc, TransacaoGalax FROM Formarecebe "
        "WHERE IdGalax IS NOT NULL ORDER BY IdGalax, DATA_PAGTO, ID"));
    QHash<QString, int> last;
    for (const QString& row : rows) {
        const QStringList f = row.split(u'|');
        ASSERT_EQ(f.size(), 6) << row.toStdString();
        const int instalment = f[1].toInt();
        EXPECT_EQ(instalment, last.value(f[0]) + 1) << row.toStdString();
        last[f[0]] = instalment;
        EXPECT_EQ(f[2].left(10), f[3].left(10)) << row.toStdString();
        EXPECT_EQ(f[4], QStringLiteral("1")) << row.toStdString();
        EXPECT_EQ(f[5], QStringLiteral("Indeterminada")) << row.toStdString();
    }
    ASSERT_FALSE(last.isEmpty());
    EXPECT_GT(*std::max_element(last.cbegin(), last.cend()), 2);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM (SELECT IdGalax, NumParcelasGalax FROM Formarecebe "
                                    "WHERE IdGalax IS NOT NULL GROUP BY IdGalax, NumParcelasGalax HAVING COUNT(*) > 1) t")),
        QStringList { QStringLiteral("0") });
}

// The day's accesses are those of the day so far.
TEST_F(Generator, TodaysAccessesAreAllBeforeNow)
{
    for (const char* table : { "Acesso", "AcessoDia" })
        expectTodaysAccessesBeforeNow(db(), table);
}

// The day's visitors too, at the desk of an academy of full size, where
// every day has some.
using DeskDay = test::DbTest;
TEST_F(DeskDay, TodaysVisitorsCameBeforeNow)
{
    tools::People people(7);
    const std::vector<tools::Trainee> one { { QStringLiteral("0000000001"), QStringLiteral("ANA"), 0, 6, QString(), 10 } };
    tools::writeDeskRows(db(), one, { kToday.addDays(-6), kToday, kNow, 1, 1.0 }, people);
    expectTodaysAccessesBeforeNow(db(), "AcessoVisitantes");
}

// An account's opening balance, on days all over the academy's year, is the
// sum of every movement before the day whether balances were kept or not,
// also after a card payment of a kept month is taken back.
TEST_F(Generator, AnAccountsOpeningIsTheFullSumWithOrWithoutKeptBalances)
{
    ClockOverride clock(QDate(2025, 6, 10));
    const QStringList accounts
        = column(QStringLiteral("SELECT DISTINCT CONTA_CORRENTE FROM Cartao WHERE CONTA_CORRENTE IS NOT NULL"));
    ASSERT_FALSE(accounts.isEmpty());
    auto compare = [&](const char* when) {
        bool moved = false;
        for (const QString& account : accounts) {
            for (QDate day(2024, 5, 20); day <= QDate(2025, 7, 1); day = day.addDays(23)) {
                const Money full = finance::accountBalanceFromMovements(db(), account, day);
                moved = moved || full != Money();
                EXPECT_EQ(finance::RELATORIO_CONTA_CORRENTE(db(), account, day, day).opening, full)
                    << when << " " << qPrintable(account) << " " << qPrintable(day.toString(Qt::ISODate));
            }
        }
        EXPECT_TRUE(moved) << when;
    };
    compare("first asked");
    EXPECT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM SaldoContaMes")).toInt(), 10);
    compare("read from the kept balances");
    // The card payments of a day of last autumn taken back.
    const QVariant day = db().scalar(QStringLiteral("SELECT MIN(DATA_VENCIMENTO) FROM Formarecebe WHERE CARTAO IS NOT NULL "
                                                    "AND DATA_VENCIMENTO >= '2024-10-01'"));
    ASSERT_TRUE(day.isValid() && !day.isNull());
    EXPECT_GT(db().exec(QStringLiteral("DELETE FROM Formarecebe WHERE CARTAO IS NOT NULL AND DATA_VENCIMENTO = :D"),
                  { { QStringLiteral(":D"), day } }),
        0);
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT COUNT(*) FROM SaldoContaMes WHERE INICIO > :D"), { { QStringLiteral(":D"), day } })
            .toInt(),
        0);
    compare("after a payment of a kept month was taken back");
}

} // namespace

} // namespace generator_dbtest
