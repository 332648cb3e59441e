#include "academy.h"

#include "core/clock.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "reports/billing.h"
#include "reports/processes.h"
#include "support/dbfixture.h"

#include <QRegularExpression>

// Its own namespace: the folder's test files are compiled together.
namespace longreports_dbtest {

using namespace qv;
using namespace qv::reports;

namespace {

// The management reports over a generated academy: what they count over a
// long range, or a year, in a few statements is what each month, or each
// of the old statements, counts alone.
class LongReports : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        schemaChanged(); // the workstations' receipt-number tables
        tools::AcademySize size;
        size.members = 200;
        size.active = 60;
        size.years = 2;
        size.workstations = 1;
        size.end = kEnd;
        tools::AcademyGenerator(db(), size).run();
        db::createScratchTable(db(), processesTable());
    }

    // The statements `run` makes on the desk's connection.
    QStringList statementsOf(const std::function<void()>& run)
    {
        test::StatementLog log(db());
        run();
        return log.statements;
    }

    // The scratch table's counts by month ("mm/yyyy" -> the eleven counts).
    QMap<QString, QList<int>> processRows()
    {
        QMap<QString, QList<int>> rows;
        db::Query q(db(), QStringLiteral("SELECT * FROM ") + kProcessesTable);
        q.exec();
        while (q.next()) {
            QList<int>& counts = rows[q.text(QStringLiteral("Periodo"))];
            for (int k = 0; k < kProcessCount; ++k)
                counts << q.integer(processColumn(Process(k)));
        }
        return rows;
    }

    static inline const QDate kEnd { 2025, 6, 10 };
    const ClockOverride clock_ { kEnd };
};

TEST_F(LongReports, AnyRangeOfProcessesCountsAsItsMonthsAlone)
{
    ProcessTotals totals {};
    const QStringList statements = statementsOf([&] {
        ASSERT_EQ(RELATORIO_PROCESSOS(db(), QDate(1900, 1, 1), QDate(2099, 12, 1), QStringLiteral("01/1900"), totals),
            ProcessesFailure::None);
    });
    // One statement per count over the whole range, not a loop per month;
    // the months before the first receipt are not kept.
    EXPECT_LT(statements.size(), 150) << statements.size();
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ProcessosMes WHERE INICIO < :D"),
                      { { QStringLiteral(":D"), QDate(2023, 6, 1) } })
                  .toInt(),
        0);
    const QMap<QString, QList<int>> range = processRows();
    ASSERT_EQ(range.size(), 200 * 12);

    QList<int> sums(kProcessCount, 0);
    for (const QList<int>& counts : range)
        for (int k = 0; k < kProcessCount; ++k)
            sums[k] += counts[k];
    for (int k = 0; k < kProcessCount; ++k)
        EXPECT_EQ(totals[size_t(k)], sums[k]) << processColumn(Process(k)).toStdString();
    EXPECT_GT(totals[size_t(Process::Adimplencia)], 0);
    EXPECT_GT(totals[size_t(Process::Inadimplencia)], 0);
    EXPECT_GT(totals[size_t(Process::Cadastro)], 0);

    // Each month of the academy's years, a year either side, and the range's
    // ends, counted alone.
    QList<QDate> months { QDate(1900, 1, 1), QDate(2099, 12, 1) };
    for (QDate d(2022, 6, 1); d <= QDate(2026, 12, 1); d = d.addMonths(1))
        months << d;
    for (const QDate& month : months) {
        const QString text = month.toString(QStringLiteral("MM/yyyy"));
        ProcessTotals alone {};
        ASSERT_EQ(RELATORIO_PROCESSOS(db(), month, month, text, alone), ProcessesFailure::None);
        const QMap<QString, QList<int>> one = processRows();
        ASSERT_EQ(one.size(), 1);
        EXPECT_EQ(range.value(text), one.first()) << text.toStdString();
    }
}

// The figures of the old statements, one per figure, as the statement was
// first written: what one pass over the paid months must give.
struct OldFigures {
    Money mensal, plano;
    int pagantesMensal = 0, pagantesPlano = 0;
    QStringList fees, plans;
};

OldFigures oldFigures(db::Connection& c, const BillingChoice& choice)
{
    QString ref;
    db::Params params;
    if (choice.kind == BillingKind::Recebido) {
        ref = QStringLiteral("(A.DATA >= :I AND A.DATA < :F)");
        params = { { QStringLiteral(":I"), choice.periodFirst() }, { QStringLiteral(":F"), choice.periodLast().addDays(1) } };
    } else {
        ref = QStringLiteral("(A.MES >= :MI AND A.MES <= :MF AND A.ANO = :A)");
        params = { { QStringLiteral(":MI"), choice.firstMonth }, { QStringLiteral(":MF"), choice.lastMonth },
            { QStringLiteral(":A"), choice.year } };
    }
    OldFigures f;
    const auto sums = [&](const QString& code, const QString& counted, Money& sum, int& payers) {
        db::Query q(c,
            QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) AS VALOR, %1 AS PAGANTES FROM RECEB A WHERE %2 <> '' AND %3")
                .arg(counted, code, ref));
        ASSERT_TRUE(q.bind(params).first());
        sum = q.money(QStringLiteral("VALOR"));
        payers = q.integer(QStringLiteral("PAGANTES"));
    };
    sums(QStringLiteral("MODALIDADE"), QStringLiteral("COUNT(MATRICULA)"), f.mensal, f.pagantesMensal);
    sums(QStringLiteral("PLANO"), QStringLiteral("COUNT(DISTINCT MATRICULA)"), f.plano, f.pagantesPlano);
    const auto list = [&](const QString& code, const QString& counted) {
        db::Query q(c,
            QStringLiteral("SELECT A.%1 AS CODIGO, A.DESCRICAO, %2 AS N FROM RECEB A WHERE A.%1 <> '' AND %3"
                           " GROUP BY A.%1, A.DESCRICAO ORDER BY A.%1, A.DESCRICAO")
                .arg(code, counted, ref));
        q.bind(params).exec();
        QStringList lines;
        while (q.next())
            lines << QStringLiteral("%1 %2 %3")
                         .arg(q.text(QStringLiteral("CODIGO")), q.text(QStringLiteral("DESCRICAO")),
                             QString::number(q.integer(QStringLiteral("N"))));
        return lines;
    };
    f.fees = list(QStringLiteral("MODALIDADE"), QStringLiteral("COUNT(A.MATRICULA)"));
    f.plans = list(QStringLiteral("PLANO"), QStringLiteral("COUNT(DISTINCT A.MATRICULA)"));
    return f;
}

QStringList lines(const QList<PayerCount>& list)
{
    QStringList out;
    for (const PayerCount& p : list)
        out << QStringLiteral("%1 %2 %3").arg(p.code, p.description, QString::number(p.quantity));
    return out;
}

TEST_F(LongReports, ABillingStatementReadsThePaidMonthsOnceWithTheSameFigures)
{
    // A plan paid under two descriptions.
    db().exec(QStringLiteral("UPDATE RECEB SET DESCRICAO = 'PLANO ANTIGO' WHERE PLANO <> '' AND MES = '03'"));
    struct Case {
        BillingKind kind;
        const char* first;
        const char* last;
    } cases[] = { { BillingKind::Competencia, "01", "12" }, { BillingKind::Recebido, "01", "12" },
        { BillingKind::Competencia, "03", "03" }, { BillingKind::Recebido, "07", "09" } };
    for (const Case& k : cases) {
        BillingChoice choice;
        choice.kind = k.kind;
        choice.firstMonth = QString::fromLatin1(k.first);
        choice.lastMonth = QString::fromLatin1(k.last);
        choice.year = QStringLiteral("2024");
        const OldFigures old = oldFigures(db(), choice);
        std::optional<BillingFigures> f;
        const QStringList statements = statementsOf([&] { f = RELATORIO_MENSAL(db(), choice); });
        ASSERT_TRUE(f);
        const std::string what = std::string(k.first) + "-" + k.last + (k.kind == BillingKind::Recebido ? " recebido" : "");
        EXPECT_GT(old.pagantesMensal + old.pagantesPlano, 0) << what;
        EXPECT_EQ(f->mensal, old.mensal) << what;
        EXPECT_EQ(f->plano, old.plano) << what;
        EXPECT_EQ(f->pagantesMensal, old.pagantesMensal) << what;
        EXPECT_EQ(f->pagantesPlano, old.pagantesPlano) << what;
        EXPECT_EQ(lines(f->fees), old.fees) << what;
        EXPECT_EQ(lines(f->plans), old.plans) << what;
        // The paid months are read once (a single month's defaulters look
        // at them once more, and at their last year).
        const QRegularExpression paidMonths(QStringLiteral("\\bRECEB\\b"));
        const int reads = int(statements.filter(paidMonths).size());
        EXPECT_EQ(reads, choice.singleMonth() && k.kind == BillingKind::Competencia ? 3 : 1) << what;
    }
}

} // namespace

} // namespace longreports_dbtest
