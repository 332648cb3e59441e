/*
 * Checks the reports of who paid activities, fees and plans, and the lists of codes and
 * descriptions that have been paid. Payers seeds two members and three activity receipts; tests
 * add rows with activity() and fee() and start from the choice that march() returns. That choice
 * goes either to payersDocument, whose texts are read band by band, or to rows(), which counts
 * what the query finds without printing. PayersList adds more receipts and compares payersList
 * with a plain DISTINCT over the same tables. Totals are worked out from the seeded amounts, so
 * the helpers' values and the expected texts have to change together.
 */
#include "reports/payers.h"

#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/report/render.h"
#include "platform/report/report.h"
#include "reports/documenttexts.h"
#include "support/dbfixture.h"

#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace payers_dbtest {

using namespace qv;
using namespace qv::reports;

namespace {

// Lies in March, so the receipts for January and February also count as March when a report goes
// by payment date.
const QDate kPaid(2024, 3, 4);

class Payers : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
        // MARIA was included in 2023 and registered again in March 2024, which makes her a
        // returning member; ANA has both dates on 2 March and counts as new.
        member("0000000015", "MARIA", QDate(2023, 1, 10), QDate(2024, 3, 5));
        member("0000000016", "ANA", QDate(2024, 3, 2), QDate(2024, 3, 2));
        // Pilates for January to March, paid on 04/03.
        for (const char* m : { "01", "02", "03" })
            activity("0000000015", "05", "PILATES", m, kPaid);
    }
    void member(const char* matricula, const char* name, const QDate& inclusao, const QDate& cadastrado)
    {
        db::insertRow(db(), QStringLiteral("Alunos"),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(matricula) },
                { QStringLiteral("NOME"), QString::fromLatin1(name) }, { QStringLiteral("DATA_INCLUSAO"), inclusao },
                { QStringLiteral("DATA_CADASTRADO"), cadastrado } });
    }
    // Amounts are the same on every row: 60 for the activity, less 6 of discount, plus 0 of
    // surcharge, gives the 54 paid. Totals are therefore multiples, such as 3 x 54 = 162.
    void activity(const char* matricula, const char* code, const char* description, const char* month, const QDate& paid,
        const QString& turmaD = QString())
    {
        db::insertRow(db(), QStringLiteral("RecebAtividade"),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(matricula) },
                { QStringLiteral("DATA"), QDateTime(paid, QTime(0, 0)) },
                { QStringLiteral("ATIVIDADE"), QString::fromLatin1(code) },
                { QStringLiteral("DESCRICAO"), QString::fromLatin1(description) },
                { QStringLiteral("MES"), QString::fromLatin1(month) }, { QStringLiteral("ANO"), QStringLiteral("2024") },
                { QStringLiteral("VALOR"), 54.0 }, { QStringLiteral("VALOR_ATIVIDADE"), 60.0 },
                { QStringLiteral("DESCONTO"), 6.0 }, { QStringLiteral("ACRESCIMO"), 0.0 },
                { QStringLiteral("TURMA_D"), turmaD } });
    }
    // A fee has a code in modalidade and an empty plano, a plan the reverse. With neither discount
    // nor surcharge, the amount paid equals the registered one.
    void fee(const char* matricula, const char* modalidade, const char* plano, const char* description, const char* month,
        const QDate& paid, double value)
    {
        db::insertRow(db(), QStringLiteral("RECEB"),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(matricula) },
                { QStringLiteral("DATA"), QDateTime(paid, QTime(0, 0)) },
                { QStringLiteral("MODALIDADE"), QString::fromLatin1(modalidade) },
                { QStringLiteral("PLANO"), QString::fromLatin1(plano) },
                { QStringLiteral("DESCRICAO"), QString::fromLatin1(description) },
                { QStringLiteral("MES"), QString::fromLatin1(month) }, { QStringLiteral("ANO"), QStringLiteral("2024") },
                { QStringLiteral("VALOR"), value }, { QStringLiteral("VALOR_CADASTRO"), value },
                { QStringLiteral("DESCONTO"), 0.0 }, { QStringLiteral("ACRESCIMO"), 0.0 } });
    }
    // Leaves competencia at its default, which is to go by the month paid for: an untouched choice
    // gets the title with Competência. Tests that want the payment date turn it off themselves.
    static PayersChoice march(PayersKind kind = PayersKind::Activities)
    {
        PayersChoice c;
        c.kind = kind;
        c.month = 3;
        c.year = 2024;
        return c;
    }
    // Builds the query for the dialect of the connected engine and counts by stepping through the
    // result, so filters can be checked without laying out a document.
    int rows(const PayersChoice& c)
    {
        db::Query q = payersQuery(c, db().dialect()).query(db());
        q.exec();
        int n = 0;
        while (q.next())
            ++n;
        return n;
    }
    // Counts rectangles on all pages. The band is matched by the start of its name, so bands whose
    // names merely begin with the given text are counted too.
    static int boxCount(const report::Document& d, const QString& band)
    {
        int n = 0;
        for (const report::Page& p : d.pages())
            for (const report::Item& i : p.items)
                n += i.kind == report::Item::Kind::Rect && i.band.startsWith(band);
        return n;
    }
    GlobalsOverride state;
    ClockOverride clock { QDate(2024, 3, 10) };
};

TEST_F(Payers, ActivitiesByPaymentDateAndByReferenceMonth)
{
    PayersChoice byDate = march();
    // By payment date all three of MARIA's receipts count, since January, February and March were
    // all paid on 4 March.
    byDate.competencia = false;
    const auto d = payersDocument(db(), byDate);
    ASSERT_TRUE(d);
    test::keepPdf(*d, QStringLiteral("payers-activities-date.pdf"));
    EXPECT_EQ(d->title(), "Relatório de Total por Atividade");
    // A printed line yields eight texts, so the first eight are the line for month 01. The
    // comparison is exact, down to the last amount having no space after R$.
    const QStringList detail = test::bandTexts(*d, QStringLiteral("detail"));
    EXPECT_EQ(
        detail.mid(0, 8), QStringList({ "0000000015", "MARIA", "01", "2024", "R$ 60,00", "R$ 0,00", "R$ 6,00", "R$54,00" }));
    EXPECT_EQ(detail.count(QStringLiteral("MARIA")), 3);
    // The count is of lines: MARIA's three months give 3, with 3 x 60 = 180, 3 x 6 = 18 and 3 x 54
    // = 162.
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("groupFooter")),
        QStringList({ "Total de Aluno(s) ", "3", "R$ 180,00", "R$ 0,00", "R$ 18,00", "R$162,00" }));
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("summary")),
        QStringList({ "Total Recebido ", "R$ 180,00", "R$ 0,00", "R$ 18,00", "R$162,00" }));
    const QStringList head = test::bandTexts(*d, QStringLiteral("pageHeader"));
    for (const char* t : { "Atividade:", "Todas", "Mês:", "03", "Ano:", "2024", "Turma:", "Nenhuma", "Dia:", "Todos" })
        EXPECT_TRUE(head.contains(QString::fromUtf8(t))) << t;

    const auto reference = payersDocument(db(), march());
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->title(), "Relatório de Total por Atividade - Competência");
    // By the month paid for, just the receipt for 03 remains, and the month column disappears from
    // the headings.
    EXPECT_EQ(test::bandTexts(*reference, QStringLiteral("detail")).count(QStringLiteral("MARIA")), 1);
    EXPECT_FALSE(test::bandTexts(*reference, QStringLiteral("columnHeader")).contains(QStringLiteral("Mês")));
    PayersChoice april = march();
    april.month = 4;
    // Nothing was paid for April, so no document comes back; the caller gets the words for its
    // message from payersEmptyDetail.
    EXPECT_FALSE(payersDocument(db(), april));
    EXPECT_EQ(payersEmptyDetail(april), "Total por Atividade - Competência");
}

TEST_F(Payers, FiltersOfActivityClassAndPaymentDay)
{
    // A second March receipt under the same code 05, but with another description, a class, and
    // payment on day 20 instead of day 4. Each filter below can then tell the two rows apart.
    activity("0000000016", "05", "PILATES SOLO", "03", QDate(2024, 3, 20), QStringLiteral("T3"));
    struct Case {
        const char* what;
        QString code, description, turma;
        // Both at 0 means any day, and a first day alone means that day only. With both set the
        // range is taken: 5 to 20 finds ANA's day 20 and leaves out MARIA's day 4.
        int firstDay, lastDay;
        int rows;
    };
    // The description is compared whole: PILATES finds one row and does not take PILATES SOLO
    // along with it.
    const Case cases[] = {
        { "every activity", {}, {}, {}, 0, 0, 2 },
        { "code and description", QStringLiteral("05"), QStringLiteral("PILATES"), {}, 0, 0, 1 },
        { "the other description", QStringLiteral("05"), QStringLiteral("PILATES SOLO"), {}, 0, 0, 1 },
        { "class in TURMA_D", {}, {}, QStringLiteral("T3"), 0, 0, 1 },
        { "another class", {}, {}, QStringLiteral("T4"), 0, 0, 0 },
        { "day 4", {}, {}, {}, 4, 0, 1 },
        { "days 1 to 15", {}, {}, {}, 1, 15, 1 },
        { "days 5 to 20", {}, {}, {}, 5, 20, 1 },
        { "day 31", {}, {}, {}, 31, 0, 0 },
    };
    for (const Case& k : cases) {
        PayersChoice c = march();
        c.code = k.code;
        c.description = k.description;
        c.turma = k.turma;
        c.firstDay = k.firstDay;
        c.lastDay = k.lastDay;
        EXPECT_EQ(rows(c), k.rows) << k.what;
    }
    EXPECT_EQ(paymentDayText(4, 0), "4");
    EXPECT_EQ(paymentDayText(1, 15), "1 á 15");
    EXPECT_EQ(paymentDayText(0, 0), "Todos");
    PayersChoice c = march();
    c.firstDay = 4;
    const auto d = payersDocument(db(), c);
    ASSERT_TRUE(d);
    const QStringList head = test::bandTexts(*d, QStringLiteral("pageHeader"));
    // A filter's value is the text right after its label. Were the label absent, indexOf would
    // give -1 and the first text of the header would be compared instead.
    EXPECT_EQ(head.value(head.indexOf(QStringLiteral("Dia:")) + 1), "4");
}

TEST_F(Payers, ActivityGridHasSixteenBoxesPerLineAndNoAmounts)
{
    PayersChoice c = march();
    c.grid = true;
    c.competencia = false; // the grid always runs by the month paid for
    const auto d = payersDocument(db(), c);
    ASSERT_TRUE(d);
    test::keepPdf(*d, QStringLiteral("payers-activities-grid.pdf"));
    // Competência stays in the title although the choice turned it off. The text ends in a space,
    // which the exact comparison needs.
    EXPECT_EQ(d->title(), "Relatório de Total por Atividade - Competência (Grade) ");
    // One line is printed, for March alone, so the sixteen boxes of a line are also the total for
    // the band.
    EXPECT_EQ(boxCount(*d, QStringLiteral("detail")), 16);
    EXPECT_EQ(boxCount(*d, QStringLiteral("groupHeader")), 16);
    for (const QString& t : d->texts())
        EXPECT_FALSE(t.startsWith(QLatin1String("R$"))) << t.toStdString();
    // The footer is down to the label and the count, without the four amounts that the ordinary
    // report adds.
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("groupFooter")), QStringList({ "Total de Aluno(s) ", "1" }));
}

TEST_F(Payers, FeesAndPlansNewAndReturningMembers)
{
    // These four rows separate the kinds: two are fees, one is a plan, and the one with both codes
    // must appear in neither report.
    fee("0000000015", "MUS", "", "MUSCULACAO", "03", kPaid, 100);
    fee("0000000016", "MUS", "", "MUSCULAÇÃO", "03", kPaid, 90); // another description under the code
    fee("0000000016", "", "T3", "TRIMESTRAL", "03", kPaid, 250);
    fee("0000000015", "MUS", "T3", "AMBOS", "03", kPaid, 70); // both codes: neither a fee nor a plan month

    PayersChoice fees = march(PayersKind::Fees);
    const auto d = payersDocument(db(), fees);
    ASSERT_TRUE(d);
    test::keepPdf(*d, QStringLiteral("payers-fees.pdf"));
    EXPECT_EQ(d->title(), "Relatório de Total por Mensalidade - Competência");
    EXPECT_FALSE(d->texts().contains(QStringLiteral("AMBOS")));
    // A footer has six texts: the label, the count and four amounts. Two groups make 2 x 6 = 12.
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("groupFooter")).size(), 12); // two descriptions, two groups
    // 100 + 90 = 190 from two receipts. The plan's 250 and the 70 of the row with both codes stay
    // out.
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("summary")),
        QStringList({ "Total Recebido ", "2", "R$ 190,00", "R$ 0,00", "R$ 0,00", "R$ 190,00" }));
    PayersChoice plans = march(PayersKind::Plans);
    EXPECT_EQ(rows(plans), 1);
    plans.competencia = false;
    // The title can be read from the layout alone, without running the query.
    EXPECT_EQ(payersLayout(plans)->name(), "Relatório de Total por Plano");

    // The grid groups by code alone.
    fees.grid = true;
    const auto grid = payersDocument(db(), fees);
    test::keepPdf(*grid, QStringLiteral("payers-fees-grid.pdf"));
    EXPECT_EQ(grid->title(), "Relatório de Total por Mensalidade (Grade)");
    // One footer counting 2 members, where the ordinary report had two groups: the differing
    // descriptions under MUS no longer split it.
    EXPECT_EQ(test::bandTexts(*grid, QStringLiteral("groupFooter")), QStringList({ "Total de Aluno(s) ", "2" }));
    EXPECT_TRUE(test::bandTexts(*grid, QStringLiteral("pageHeader")).contains(QStringLiteral("Mensalidades:")));

    // Returning: registered again in March, included earlier.
    for (bool competencia : { true, false }) {
        // MARIA is the one match, with her MUS fee; her row with both codes is no fee and adds
        // nothing.
        PayersChoice r = march(PayersKind::Fees);
        r.competencia = competencia;
        r.members = NewOrReturning::Returning;
        EXPECT_EQ(rows(r), 1) << competencia;
        // Neither a payment in February nor a fee for February exists, so the result is empty
        // whichever way the month is taken.
        r.month = 2;
        EXPECT_EQ(rows(r), 0) << competencia;
        PayersChoice n = march(PayersKind::Fees);
        n.competencia = competencia;
        n.members = NewOrReturning::New;
        db::Query q = payersQuery(n, db().dialect()).query(db());
        // Reading one row and then finding no other proves that ANA's fee is the whole result; her
        // plan receipt does not belong to this kind.
        ASSERT_TRUE(q.first());
        EXPECT_EQ(q.text(QStringLiteral("MATRICULA")), "0000000016");
        EXPECT_FALSE(q.next());
    }
}

// The pairs ever paid, as a DISTINCT over every receipt finds them.
QStringList everyPair(db::Connection& c, const QString& column, const QString& table)
{
    // Column and table names cannot be bound as values, so they are put into the text. NULLIF
    // turns an empty code into null, and one condition then drops both empty and null codes.
    db::Query q(c,
        QStringLiteral("SELECT DISTINCT %1 AS CODIGO, DESCRICAO FROM %2 WHERE NULLIF(%1, '') IS NOT NULL"
                       " ORDER BY CODIGO, DESCRICAO")
            .arg(column, table));
    q.exec();
    // Each pair becomes code|description. A null description is written as <null>, so that it
    // cannot pass for an empty one.
    QStringList pairs;
    while (q.next())
        pairs << q.text(QStringLiteral("CODIGO")) + u'|'
                + (q.value(QStringLiteral("DESCRICAO")).isNull() ? QStringLiteral("<null>")
                                                                 : q.text(QStringLiteral("DESCRICAO")));
    return pairs;
}

// Writes the pairs in the same form as everyPair, so the two lists can be compared directly, order
// included.
QStringList listed(db::Connection& c, PayersKind kind)
{
    db::Query q = payersList(kind).query(c);
    q.exec();
    QStringList pairs;
    while (q.next())
        pairs << q.text(QStringLiteral("CODIGO")) + u'|'
                + (q.value(QStringLiteral("DESCRICAO")).isNull() ? QStringLiteral("<null>")
                                                                 : q.text(QStringLiteral("DESCRICAO")));
    return pairs;
}

class PayersList : public Payers {
protected:
    void SetUp() override
    {
        // Runs first and already stores PILATES three times under code 05, which the list has to
        // show once.
        Payers::SetUp();
        // A code paid under two descriptions, one paid with none, rows of no
        // code, a row with both codes; a code of the catalogue never paid.
        fee("0000000015", "MUS", "", "MUSCULACAO", "01", kPaid, 90);
        fee("0000000015", "MUS", "", "MUSCULACAO", "02", kPaid, 90);
        fee("0000000016", "MUS", "", "MUSCULACAO LIVRE", "03", kPaid, 90);
        fee("0000000016", "", "T3", "TRIMESTRAL", "03", kPaid, 250);
        fee("0000000016", "", "T3", "TRIMESTRAL 2024", "03", kPaid, 250);
        // With both codes this row is listed twice over, as GIN among the fees and as S1 among the
        // plans, although the payers reports count it as neither.
        fee("0000000015", "GIN", "S1", "GINASTICA SEMESTRAL", "03", kPaid, 70);
        // Inserted directly because fee() takes its description as text and has no way to store a
        // null.
        db::insertRow(db(), QStringLiteral("RECEB"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("0000000016") },
                { QStringLiteral("MODALIDADE"), QStringLiteral("ZUM") }, { QStringLiteral("DESCRICAO"), QVariant() },
                { QStringLiteral("MES"), QStringLiteral("04") }, { QStringLiteral("ANO"), QStringLiteral("2024") } });
        activity("0000000016", "05", "PILATES SOLO", "03", kPaid);
        activity("0000000016", "07", "YOGA", "03", kPaid);
        // A receipt with an empty code must not appear in the list of activities.
        activity("0000000016", "", "SEM CODIGO", "03", kPaid);
        // AAA stands in the catalogue without a receipt. Were the list taken from Mensalidades
        // rather than from what was paid, it would show up here.
        db::insertRow(db(), QStringLiteral("Mensalidades"),
            { { QStringLiteral("CODIGO"), QStringLiteral("AAA") },
                { QStringLiteral("DESCRICAO"), QStringLiteral("NUNCA PAGA") } });
    }
};

TEST_F(PayersList, EveryPairEverPaidOnceInCodeAndDescriptionOrder)
{
    const struct {
        PayersKind kind;
        QString column, table;
        QStringList shown; // the pairs with a description
    } cases[] = {
        { PayersKind::Fees, QStringLiteral("MODALIDADE"), QStringLiteral("RECEB"),
            { "GIN|GINASTICA SEMESTRAL", "MUS|MUSCULACAO", "MUS|MUSCULACAO LIVRE" } },
        { PayersKind::Plans, QStringLiteral("PLANO"), QStringLiteral("RECEB"),
            { "S1|GINASTICA SEMESTRAL", "T3|TRIMESTRAL", "T3|TRIMESTRAL 2024" } },
        { PayersKind::Activities, QStringLiteral("ATIVIDADE"), QStringLiteral("RecebAtividade"),
            { "05|PILATES", "05|PILATES SOLO", "07|YOGA" } },
    };
    for (const auto& c : cases) {
        const QStringList pairs = listed(db(), c.kind);
        // Compares content and order with the plain query; the literal list below then guards
        // against both being wrong in the same way.
        EXPECT_EQ(pairs, everyPair(db(), c.column, c.table)) << c.column.toStdString();
        QStringList described = pairs;
        // Only the fees hold this pair. For plans and activities nothing is removed, and the whole
        // list is compared.
        described.removeAll(QStringLiteral("ZUM|<null>"));
        EXPECT_EQ(described, c.shown) << c.column.toStdString();
    }
    EXPECT_TRUE(listed(db(), PayersKind::Fees).contains(QStringLiteral("ZUM|<null>")));
}

TEST_F(PayersList, ReadThroughTheIndexNotEveryReceipt)
{
    // The steps measured below come from SQLite, so the test is skipped on another engine.
    if (engine() != db::Engine::SQLite)
        GTEST_SKIP() << "SQLite tells its plan";
    // Adds 300 receipts of one pair that is already listed, spread over the twenty days from 4 to
    // 23 March. The table grows while the list stays the same.
    for (int i = 0; i < 300; ++i)
        fee("0000000015", "MUS", "", "MUSCULACAO", "05", kPaid.addDays(i % 20), 90);
    for (const PayersKind kind : { PayersKind::Fees, PayersKind::Plans, PayersKind::Activities }) {
        // Reading RECEB row by row would take more than 300 steps. A limit of 50 leaves room for
        // small scans but not for that one; the listed pairs themselves are not needed here.
        const int steps = test::sqliteFullScanSteps(db(), [&] { listed(db(), kind); });
        EXPECT_LT(steps, 50) << int(kind);
    }
}

} // namespace

} // namespace payers_dbtest
