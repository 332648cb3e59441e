// The marketing lists of members, visitors and locks: selections, the three
// outputs of their shared run, and the windows.
#include "core/clock.h"
#include "core/globals.h"
#include "followup/marketinglist.h"
#include "followup/peoplelists.h"
#include "followup/peoplelistwindows.h"
#include "followup/retentionlists.h"
#include "followup/visitors.h"
#include "listfixture.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "platform/ui/radiogroup.h"
#include "reports/documenttexts.h"
#include "shell/mailing.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <gtest/gtest.h>

namespace qv {
// Its own namespace: the folder's test files are compiled together.
namespace peoplelists_dbtest {
namespace {

using followup::LockChoice;
using followup::People;
using followup::PeopleChoice;
using followup::Situation;
using test::messages;

// Time defaults to midnight, so at(2024, 3, 5) is the day's first instant, and at(2024, 3, 5, 10,
// 30) lies inside the same day. The pair lets the tests tell a whole-day period from a comparison
// of bare instants.
QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}
// Shared ground of the tests: helpers that insert members, visitors and locks, a fixed day, and an
// output that keeps the print jobs for reading. The selection tests build a choice and compare the
// numbers a query returns, in order; the window tests drive the real window and read jobs,
// messages and the address file.
class PeopleLists : public test::ListTest {
protected:
    // The base row takes e-mail ("Sim") but has no address, so a member enters an e-mail list only
    // when the test supplies EMAIL. A column given in more replaces the base value, as Carla's
    // "Não" does.
    void member(int n, const QString& name, const QDateTime& registered, const db::Values& more = {})
    {
        db::Values v { { QStringLiteral("MATRICULA"), test::n(n) }, { QStringLiteral("NOME"), name },
            { QStringLiteral("ENDERECO"), QStringLiteral("RUA %1, 10").arg(n) },
            { QStringLiteral("BAIRRO"), QStringLiteral("CENTRO") }, { QStringLiteral("ESTADO"), QStringLiteral("RJ") },
            { QStringLiteral("CEP"), QStringLiteral("20040-002") }, { QStringLiteral("TELEFONE"), QStringLiteral("02122223333") },
            { QStringLiteral("TELEFONE_CELULAR"), QStringLiteral("021999994444") },
            { QStringLiteral("RECEBER_EMAIL"), QStringLiteral("Sim") }, { QStringLiteral("DATA_CADASTRADO"), registered } };
        db::insertRow(db(), QStringLiteral("ALUNOS"), test::withOverrides(v, more));
    }
    // Registered in March 2024 unless said otherwise; today is 20/03/2024.
    void members()
    {
        // Ana and Bruno share 05/03/2024, one at midnight and one at 10:30, so that day must come
        // out as one group of two in the printed list.
        member(1, QStringLiteral("ANA"), at(2024, 3, 5),
            { { QStringLiteral("PUBLICIDADE"), QStringLiteral("PANFLETO") },
                { QStringLiteral("EMAIL"), QStringLiteral("ana@mail.com") } });
        // The publicity begins with Ana's whole text, "PANFLETO". A filter that matched beginnings
        // would return both members; the exact one keeps them apart.
        member(2, QStringLiteral("BRUNO"), at(2024, 3, 5, 10, 30),
            { { QStringLiteral("PUBLICIDADE"), QStringLiteral("PANFLETO 2") } });
        // Has an address but declines e-mail, so the e-mail selection must drop her on
        // RECEBER_EMAIL alone. She is also the one member with a company.
        member(3, QStringLiteral("CARLA"), at(2024, 3, 12),
            { { QStringLiteral("EMAIL"), QStringLiteral("carla@mail.com") },
                { QStringLiteral("RECEBER_EMAIL"), QStringLiteral("Não") },
                { QStringLiteral("EMPRESA"), QStringLiteral("ACME") } });
        // Daniel and Eduardo registered before March but left in it, so a March period finds them
        // only by leaving date. Eduardo left first, on 01/03 against 15/03, which makes the order
        // by date 05, 04, the reverse of the order by number.
        member(4, QStringLiteral("DANIEL"), at(2024, 1, 10), { { QStringLiteral("SAIDA"), at(2024, 3, 15) } });
        member(5, QStringLiteral("EDUARDO"), at(2024, 2, 2), { { QStringLiteral("SAIDA"), at(2024, 3, 1) } });
        // Active, but registered two days before March begins (2024 has a 29 February), so he
        // appears only when the period reaches further back.
        member(6, QStringLiteral("FABIO"), at(2024, 2, 28));
        // Registered in the evening of the period's last day. A query that stopped at 20/03/2024
        // 00:00 would lose him.
        member(7, QStringLiteral("GIL"), at(2024, 3, 20, 18, 45));
    }
    // The base row holds neither an address nor RECEBER_EMAIL, so a visitor stays out of the
    // e-mail lists unless the test adds both.
    void visitor(int n, const QString& name, const QDateTime& registered, const QDateTime& born, const db::Values& more = {})
    {
        db::Values v { { QStringLiteral("MATRICULA"), test::n(n) }, { QStringLiteral("NOME"), name },
            { QStringLiteral("SEXO"), QStringLiteral("F") }, { QStringLiteral("DATA_CADASTRADO"), registered },
            { QStringLiteral("DATA_NASCIMENTO"), born }, { QStringLiteral("TELEFONE"), QStringLiteral("021988887777") } };
        // Here the extra values are appended to the row, not laid over it as in member(), so
        // callers pass only columns the base row does not set.
        v += more;
        db::insertRow(db(), followup::kVisitantes, v);
    }
    // A null released means the lock still runs. The deadline is the start plus the days:
    // 29/02/2024 with 15 days gives 15/03/2024, the date the printed list is checked for.
    void lock(int n, const QDateTime& begun, const QVariant& released, int days = 30)
    {
        db::insertRow(db(), QStringLiteral("HISTORICOTRANCAMENTO"),
            { { QStringLiteral("MATRICULA"), test::n(n) }, { QStringLiteral("TRANCAMENTO"), begun },
                { QStringLiteral("PRAZO"), begun.addDays(days) }, { QStringLiteral("DIAS"), days },
                { QStringLiteral("LIBERADO"), released }, { QStringLiteral("DIAS_PRAZO_TRANCAMENTO"), days } });
    }
    // The fields not set here keep their defaults, which the first case of MemberSelections shows
    // to mean active members by registration date, in order of number.
    PeopleChoice march() const
    {
        PeopleChoice c;
        c.first = QDate(2024, 3, 1);
        c.last = QDate(2024, 3, 20);
        return c;
    }

    // The windows take their first dates from this day: 01/03/2024 to 20/03/2024 for people, month
    // 03 of 2024 for locks. Changing it changes what those tests expect.
    ClockOverride clock { QDate(2024, 3, 20) };
    // Catches what the windows print. Tests count jobs to prove that a run did or did not print,
    // and read the newest one through last().
    report::OutputOverride output;
};

// A table of cases over the same seven members. Each one changes a fresh march() choice through
// set, so no case inherits a filter or an order from the one before.
TEST_F(PeopleLists, MemberSelections)
{
    members();
    struct Case {
        const char* what;
        std::function<void(PeopleChoice&)> set;
        bool email;
        QStringList expected;
    };
    const QList<Case> cases {
        { "active, registered in the period, the last day's evening included", [](PeopleChoice&) {}, false,
            { "01", "02", "03", "07" } },
        { "inactive who left in the period, by leaving date",
            [](PeopleChoice& c) {
                c.situation = Situation::Inativos;
                // Moves the period from the registration date to the leaving date. The next case
                // is the same situation without it and finds nobody, as both inactive members
                // registered before March.
                c.byExit = true;
                c.order = PeopleChoice::Order::Data;
            },
            false, { "05", "04" } },
        { "inactive by registration date", [](PeopleChoice& c) { c.situation = Situation::Inativos; }, false, {} },
        { "all of the year by name",
            [](PeopleChoice& c) {
                c.first = QDate(2024, 1, 1);
                c.situation = Situation::Todos;
                c.order = PeopleChoice::Order::Nome;
            },
            false, { "01", "02", "03", "04", "05", "06", "07" } },
        { "publicity compared exactly", [](PeopleChoice& c) { c.filter = QStringLiteral("PANFLETO"); }, false, { "01" } },
        { "the longer publicity", [](PeopleChoice& c) { c.filter = QStringLiteral("PANFLETO 2"); }, false, { "02" } },
        { "company",
            [](PeopleChoice& c) {
                c.filter = QStringLiteral("ACME");
                // Turns the filter from publicity to company. For visitors the same flag turns it
                // to the area.
                c.secondFilter = true;
            },
            false, { "03" } },
        { "one day, a registration with its time", [](PeopleChoice& c) { c.first = c.last = QDate(2024, 3, 5); }, false,
            { "01", "02" } },
        { "e-mail: an address and taking e-mail", [](PeopleChoice&) {}, true, { "01" } },
    };
    for (const Case& k : cases) {
        PeopleChoice c = march();
        k.set(c);
        // The lists are compared with their order, so a wrong sort fails as a wrong member does.
        // EXPECT lets the remaining cases run, and the text names the one that failed.
        EXPECT_EQ(numbers(followup::RELATORIO_ALUNOS(c, k.email, db().dialect())), k.expected) << k.what;
    }
}

TEST_F(PeopleLists, VisitorSelections)
{
    visitor(1, QStringLiteral("VERA"), at(2024, 3, 2), at(1990, 3, 10),
        { { QStringLiteral("AREA"), QStringLiteral("NATAÇÃO") }, { QStringLiteral("EMAIL"), QStringLiteral("vera@mail.com") },
            { QStringLiteral("RECEBER_EMAIL"), QStringLiteral("Sim") } });
    // Has an address but no RECEBER_EMAIL, and an area that begins with Vera's whole area: one row
    // that tests both the e-mail rule and the exact filter.
    visitor(2, QStringLiteral("ALICE"), at(2024, 3, 9), at(1990, 4, 1),
        { { QStringLiteral("AREA"), QStringLiteral("NATAÇÃO INFANTIL") },
            { QStringLiteral("EMAIL"), QStringLiteral("alice@mail.com") } });
    // Registered in February, so outside the March period; she comes in only when the period is
    // read as birth dates.
    visitor(3, QStringLiteral("BEATRIZ"), at(2024, 2, 9), at(1991, 3, 20));
    PeopleChoice c = march();
    c.people = People::Visitors;
    const db::Dialect& d = db().dialect();
    EXPECT_EQ(numbers(followup::RELATORIO_VISITANTES(c, false, d)), QStringList({ "01", "02" }));
    c.order = PeopleChoice::Order::Nome;
    EXPECT_EQ(numbers(followup::RELATORIO_VISITANTES(c, false, d)), QStringList({ "02", "01" }));
    // Only Vera takes e-mail.
    EXPECT_EQ(numbers(followup::RELATORIO_VISITANTES(c, true, d)), QStringList({ "01" }));
    c.filter = QStringLiteral("NATAÇÃO");
    c.secondFilter = true;
    // "NATAÇÃO INFANTIL" is not matched by "NATAÇÃO": the area is compared whole, like the
    // members' publicity.
    EXPECT_EQ(numbers(followup::RELATORIO_VISITANTES(c, false, d)), QStringList({ "01" }));
    // The birth date itself, year included, lies in the period.
    c = march();
    c.byBirth = true;
    EXPECT_EQ(numbers(followup::RELATORIO_VISITANTES(c, false, d)), QStringList());
    c.first = QDate(1990, 3, 1);
    // The last day is Beatriz's own birth date, so the closing day must count here too. The first
    // day lies before 10/03/1990, which brings in Vera.
    c.last = QDate(1991, 3, 20);
    EXPECT_EQ(numbers(followup::RELATORIO_VISITANTES(c, false, d)), QStringList({ "01", "02", "03" }));
}

// Locks are chosen by month and year, either by the date they began or by the date they were
// released. The rows sit on the edges of February, in a leap year and in a common one.
TEST_F(PeopleLists, LockSelections)
{
    for (int n = 1; n <= 5; ++n)
        member(n, QStringLiteral("MEMBRO %1").arg(n), at(2023, 1, 1));
    lock(1, at(2024, 2, 29, 16, 0), QVariant()); // the month's last day: in
    lock(2, at(2024, 3, 1), QVariant()); // the next month's first: out
    lock(3, at(2023, 6, 1), at(2024, 2, 10)); // released in February, begun long ago
    lock(4, at(2024, 2, 1), at(2024, 2, 5)); // locked twice in February
    lock(4, at(2024, 2, 20), QVariant());
    lock(5, at(2023, 2, 28), at(2023, 3, 1)); // February 2023 has 28 days
    const db::Dialect& d = db().dialect();
    LockChoice c { 2, 2024, false, false };
    // One row for each lock, not for each member: member 4 was locked on 01/02 and again on 20/02,
    // and so comes twice.
    EXPECT_EQ(numbers(followup::CONSULTA_TRANCAMENTO(c, false, d)), QStringList({ "01", "04", "04" }));
    c.releases = true;
    // Now the release date must fall in the month. Member 4's second lock has none and drops out.
    // The order stays by number: 03, released on 10/02, comes before 04, released on 05/02.
    EXPECT_EQ(numbers(followup::CONSULTA_TRANCAMENTO(c, false, d)), QStringList({ "03", "04" }));
    c = { 2, 2023, false, false };
    EXPECT_EQ(numbers(followup::CONSULTA_TRANCAMENTO(c, false, d)), QStringList({ "05" }));
    c.releases = true;
    // Member 5 was released on 01/03/2023, one day after that February ended, so the month has a
    // lock but no release.
    EXPECT_EQ(numbers(followup::CONSULTA_TRANCAMENTO(c, false, d)), QStringList());
    // E-mail: an address and taking e-mail.
    db().exec(QStringLiteral("UPDATE ALUNOS SET EMAIL = 'm4@mail.com' WHERE MATRICULA = '0000000004'"));
    // Member 1 now has an address but declines e-mail; member 4 has an address and keeps the "Sim"
    // from member(). Only member 4 may remain, still with one row for each of the two locks.
    db().exec(QStringLiteral("UPDATE ALUNOS SET EMAIL = 'm1@mail.com', RECEBER_EMAIL = 'Não' WHERE MATRICULA = '0000000001'"));
    EXPECT_EQ(numbers(followup::CONSULTA_TRANCAMENTO({ 2, 2024, false, false }, true, d)), QStringList({ "04", "04" }));
}

// Drives the window as a user would: the choices that depend on one another, the path of the focus
// from field to field, then the dates it refuses.
TEST_F(PeopleLists, MemberWindowChoicesAndDates)
{
    members();
    followup::PeopleListWindow w(db(), People::Members);
    test::activate(w);
    EXPECT_EQ(w.objectName(), "TFRMREMARKETINGALUNOS");
    EXPECT_EQ(w.windowTitle(), "Marketing - Alunos");
    EXPECT_EQ(edit(w, "EDTDATAINICIAL")->text(), "01/03/2024");
    EXPECT_EQ(edit(w, "EDTDATAFINAL")->text(), "20/03/2024");
    EXPECT_EQ(test::focused(), "EDTPUBLICIDADE");

    // "Saida" only with "Inativos"; it renames the period.
    auto* exit = w.findChild<QCheckBox*>(QStringLiteral("CBSAIDA"));
    auto* period = w.findChild<QGroupBox*>(QStringLiteral("GBPERIODO"));
    EXPECT_FALSE(exit->isEnabled());
    group(w, "RGTIPOALUNOS")->setIndex(1);
    // ASSERT, because a disabled box ignores the click and the title check after it would then
    // fail for the wrong reason.
    ASSERT_TRUE(exit->isEnabled());
    exit->click();
    EXPECT_EQ(period->title(), "Período por Data Saída");
    // Going back to active members must undo all that "Saida" did: the tick, the enabled state and
    // the period's title. A tick left behind would go on choosing by leaving date.
    group(w, "RGTIPOALUNOS")->setIndex(0);
    EXPECT_FALSE(exit->isChecked());
    EXPECT_FALSE(exit->isEnabled());
    EXPECT_EQ(period->title(), "Período por Data Cadastro");

    // Keyboard: the filter, then the dates; a final date equal to the initial one stands.
    test::enter(QStringLiteral("PANFLETO"));
    EXPECT_EQ(test::focused(), "EDTDATAINICIAL");
    // The digits are typed without slashes; the field supplies them.
    test::enter(QStringLiteral("05032024"));
    EXPECT_EQ(test::focused(), "EDTDATAFINAL");
    test::enter(QStringLiteral("05032024"));
    EXPECT_EQ(test::focused(), "BBNVIDEO");
    EXPECT_TRUE(messages().shown().isEmpty());
    // The focus has reached the preview button, so Return alone starts the run.
    test::press(Qt::Key_Return);
    ASSERT_EQ(output->jobs.size(), 1u);
    // The first text of a detail row is blank here and the second is the number, so two texts are
    // enough to identify Ana as the first member listed.
    EXPECT_EQ(test::bandTexts(output->last(), "detail").mid(0, 2), QStringList({ "", test::n(1) }));

    // Refused dates: told, cleared, nothing run.
    edit(w, "EDTDATAFINAL")->setText(QStringLiteral("04/03/2024"));
    test::click(w, "BBNVIDEO");
    EXPECT_EQ(messages().shown().back().detail, "Data final Menor que Data inicial");
    // The cleared field still returns its separators, so slashes and blanks are removed before the
    // test for emptiness.
    EXPECT_TRUE(edit(w, "EDTDATAFINAL")->text().remove(QRegularExpression(QStringLiteral("[ /]"))).isEmpty());
    // There is no day 32. The final date is still empty from the refusal before, yet the message
    // names the initial one, so the initial date is checked first.
    edit(w, "EDTDATAINICIAL")->setText(QStringLiteral("32/03/2024"));
    test::click(w, "BBNVIDEO");
    EXPECT_EQ(messages().shown().back().detail, "Data Inicial");
    // Still the single job of the keyboard run: neither refusal printed anything.
    EXPECT_EQ(output->jobs.size(), 1u);
    test::screenshot(w, "marketing-alunos.png");
}

TEST_F(PeopleLists, MemberListGroupsByRegistrationDate)
{
    members();
    followup::PeopleListWindow w(db(), People::Members);
    test::activate(w);
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 1u);
    const report::Document& d = output->last();
    test::keepPdf(d, QStringLiteral("marketing-alunos.pdf"));
    EXPECT_EQ(d.title(), "Relatório de Alunos Ativos");
    EXPECT_EQ(d.orientation(), QPageLayout::Landscape);
    // Groups go by day, not by instant: Bruno's 10:30 falls in with Ana's midnight. Four members
    // make three groups, of 2, 1 and 1.
    EXPECT_EQ(test::bandTexts(d, "groupHeader"), QStringList({ "05/03/2024", "12/03/2024", "20/03/2024" }));
    EXPECT_EQ(test::bandTexts(d, "groupFooter"),
        QStringList({ "Total de Aluno(s) por Cadastro :  ", "2", "Total de Aluno(s) por Cadastro :  ", "1",
            "Total de Aluno(s) por Cadastro :  ", "1" }));
    EXPECT_EQ(test::bandTexts(d, "summary"), QStringList({ "Total de Aluno(s) :  ", "4" }));
    const QStringList header = test::bandTexts(d, "pageHeader");
    EXPECT_TRUE(header.contains("Cadastro:") && header.contains("01/03/2024") && header.contains("20/03/2024"))
        << header.join('|').toStdString();
    const QStringList first = test::bandTexts(d, "detail").mid(0, 8);
    // The blanks after the first telephone and after the mobile are columns member() leaves unset.
    // Numbers are formatted by length: 02122223333 becomes (021)2222-3333, and 021999994444
    // becomes (021)99999-4444.
    EXPECT_EQ(first, QStringList({ "", test::n(1), "ANA", "(021)2222-3333", "", "(021)99999-4444", "", "ana@mail.com" }));

    // The filter line, and the leaving date with "Inativos".
    edit(w, "EDTPUBLICIDADE")->setText(QStringLiteral("PANFLETO"));
    group(w, "RGTIPOALUNOS")->setIndex(1);
    w.findChild<QCheckBox*>(QStringLiteral("CBSAIDA"))->click();
    // Emptied before the run, since neither of the inactive members has a publicity and the filter
    // would leave the list empty.
    edit(w, "EDTPUBLICIDADE")->clear();
    test::click(w, "BBNIMPRIME");
    ASSERT_EQ(output->jobs.size(), 2u);
    // This button prints directly, where BBNVIDEO shows a preview; both go through the same
    // captured output.
    EXPECT_FALSE(output->jobs.back().previewed);
    EXPECT_EQ(output->last().title(), "Relatório de Alunos Inativos");
    EXPECT_TRUE(test::bandTexts(output->last(), "pageHeader").contains("Saída:"));
    // Daniel and Eduardo, who both left in March.
    EXPECT_EQ(test::bandTexts(output->last(), "summary"), QStringList({ "Total de Aluno(s) :  ", "2" }));
}

// Names of 35 characters (as much as the column keeps, wide capitals and
// all), an e-mail address and the telephones print whole in the lists of
// members and of plans about to expire.
TEST_F(PeopleLists, NamesAndAddressesPrintWhole)
{
    const QString email = QStringLiteral("conceicao.12276@exemplo.com.br");
    // The names pair with the values of row by position, eleven of each, so a column added here
    // needs its value at the same place there. One row feeds both layouts without the database.
    const QStringList columns { "MATRICULA", "NOME", "TELEFONE", "TELEFONECOM", "TELEFONE_CELULAR", "RADIO", "EMAIL",
        "OBSERVACAO", "DATA_CADASTRADO", "CODIGO", "DESCRICAO" };
    followup::PeopleChoice members;
    followup::ExpiringChoice expiring;
    expiring.paid = { 2024, 3 };
    const std::pair<const char*, std::unique_ptr<report::Report>> layouts[] = {
        { "Marketing - Alunos", followup::peopleListLayout(members, QStringLiteral("01/03/2024"), QStringLiteral("20/03/2024")) },
        { "Planos à vencer", followup::expiringListLayout(expiring) },
    };
    for (const char* kept :
        { "ANA GABRIELA DE MARTINS GUSMÃO RIBE", "MARIA MADALENA MOREIRA DE MAGALHÃES", "WAGNER MOURA DOS SANTOS MAXIMIANO M" }) {
        const QString name = QString::fromUtf8(kept);
        // Counted in characters after decoding, so "Ã" is one and not two bytes. It guards the
        // premise: a shorter name would pass without testing the full width.
        ASSERT_EQ(name.size(), 35);
        const QVariantList row { test::n(1), name, "02125632679", "02125632679", "021925632679", "12*3456", email, "",
            at(2024, 3, 5), "001", "ANUAL" };
        for (const auto& [what, layout] : layouts) {
            report::ListRows rows(columns, { row });
            const report::Document d = layout->layout(rows);
            test::keepPdf(d, QString::fromUtf8(what) + QStringLiteral(" - nome.pdf"));
            const QStringList detail = test::bandTexts(d, QStringLiteral("detail"));
            for (const QString& t : { name, email, QStringLiteral("(021)2563-2679"), QStringLiteral("(021)92563-2679") })
                EXPECT_TRUE(detail.contains(t)) << what << ": " << t.toStdString();
            // The check above only proves that the text is in the document. This one proves that
            // none of it is cut by the width of its column.
            EXPECT_EQ(test::cutTexts(d, { name, email, QStringLiteral("(021)2563-2679"), QStringLiteral("(021)92563-2679") }),
                QStringList())
                << what;
            // Every column inside the page's margins of 10 mm.
            for (const report::Item& i : d.page(0).items)
                EXPECT_LE(i.rect.right(), d.paperSize().width() - 10 + 0.01) << what << ": " << i.text.toStdString();
        }
    }
}

TEST_F(PeopleLists, LabelsAndTheEmailList)
{
    members();
    followup::PeopleListWindow w(db(), People::Members);
    test::activate(w);
    w.labelsBox()->setChecked(true);
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 1u);
    const report::Document& labels = output->last();
    test::keepPdf(labels, QStringLiteral("marketing-etiquetas.pdf"));
    // Labels change the page to portrait, where the list of the same members is landscape.
    EXPECT_EQ(labels.orientation(), QPageLayout::Portrait);
    const QStringList texts = test::bandTexts(labels, "detail");
    // A label is five texts: name, address, district, state and postal code.
    EXPECT_EQ(texts.mid(0, 5), QStringList({ "ANA", "RUA 1, 10", "CENTRO", "RJ", "20040-002" }));
    // The first label under the fixed band of 1.65 mm.
    const report::Item& name = labels.page(0).items.front();
    EXPECT_NEAR(name.rect.top(), 12.7 + 1.65 + 2.0, 0.01) << name.text.toStdString();

    // The e-mail run: one address, the labels box unticked, no labels made;
    // No keeps the file.
    messages().answer(IDNO);
    test::click(w, "BBNEMAIL");
    EXPECT_EQ(messages().texts(), QStringList({ "Deseja Enviar e-mail(s) ?" }));
    // One address to a line, each closed by a semicolon and CR LF, the last one included. Carla
    // declines e-mail and the other active members have no address.
    EXPECT_EQ(handOver(), QByteArray("ana@mail.com;\r\n"));
    EXPECT_EQ(output->jobs.size(), 1u);
    EXPECT_FALSE(w.labelsBox()->isChecked());
    EXPECT_FALSE(w.emailTag());
    EXPECT_TRUE(w.findChild<QWidget*>(QStringLiteral("BBNEMAIL"))->isEnabled());
    EXPECT_TRUE(w.findChild<QWidget*>(QStringLiteral("BBNVIDEO"))->isEnabled());

    // An empty period: told, no file, nothing printed, in every output.
    QFile::remove(shell::handOverPath());
    // Nobody registered in January 2020. The address file of the run before was removed first, so
    // its absence at the end speaks for this run alone.
    edit(w, "EDTDATAINICIAL")->setText(QStringLiteral("01/01/2020"));
    edit(w, "EDTDATAFINAL")->setText(QStringLiteral("31/01/2020"));
    messages().clear();
    test::click(w, "BBNEMAIL");
    test::click(w, "BBNVIDEO");
    // One message for each of the two buttons, and no question about sending, since there is
    // nothing to send.
    ASSERT_EQ(messages().shown().size(), 2);
    for (const MessageRequest& m : messages().shown()) {
        EXPECT_EQ(m.text, "Nenhum resultado encontrado !");
        EXPECT_EQ(m.detail, "Alunos");
    }
    EXPECT_FALSE(QFile::exists(shell::handOverPath()));
    EXPECT_EQ(output->jobs.size(), 1u);
}

TEST_F(PeopleLists, VisitorWindowByBirthDate)
{
    // By registration the three visitors would fall into groups of 1 and 2, by birth into 2 and 1,
    // so the group checks below show which date was used.
    visitor(1, QStringLiteral("VERA"), at(2024, 3, 2), at(1990, 3, 10));
    visitor(2, QStringLiteral("ALICE"), at(2024, 3, 9), at(1990, 3, 10));
    visitor(3, QStringLiteral("BEATRIZ"), at(2024, 3, 9), at(1990, 3, 25));
    followup::PeopleListWindow w(db(), People::Visitors);
    test::activate(w);
    EXPECT_EQ(w.objectName(), "TFRMREMARKETINGVISITANTES");
    EXPECT_EQ(group(w, "RGORDENADO")->items(), QStringList({ "Matrícula", "Nome" }));
    EXPECT_EQ(edit(w, "EDTPUBLICIDADE")->maxLength(), 40);

    // Nobody takes e-mail.
    test::click(w, "BBNEMAIL");
    // The only message is the one about the empty result: the question about sending is not
    // reached.
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().back().detail, "Visitantes");
    EXPECT_FALSE(QFile::exists(shell::handOverPath()));

    group(w, "RGPERIODO")->setIndex(1);
    edit(w, "EDTDATAINICIAL")->setText(QStringLiteral("01/03/1990"));
    edit(w, "EDTDATAFINAL")->setText(QStringLiteral("31/03/1990"));
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 1u);
    const report::Document& d = output->last();
    test::keepPdf(d, QStringLiteral("marketing-visitantes.pdf"));
    EXPECT_EQ(d.title(), "Relatório de Visitantes");
    EXPECT_TRUE(test::bandTexts(d, "columnHeader").contains("Data de Nascimento"));
    // The groups follow the chosen date: two visitors born on the 10th and one on the 25th.
    EXPECT_EQ(test::bandTexts(d, "groupHeader"), QStringList({ "10/03/1990", "25/03/1990" }));
    EXPECT_EQ(test::bandTexts(d, "groupFooter"),
        QStringList({ "Total de Visitante(s) por Cadastro :", "2", "Total de Visitante(s) por Cadastro :", "1" }));
    EXPECT_EQ(test::bandTexts(d, "summary"), QStringList({ "Total de Visitante(s) :", "3" }));
    EXPECT_TRUE(test::bandTexts(d, "detail").contains("(021)98888-7777"));
}

TEST_F(PeopleLists, LockWindowByKeyboard)
{
    db().exec(QStringLiteral("UPDATE Sacvar SET ESPACO = 10"));
    for (int n = 1; n <= 2; ++n)
        member(n, QStringLiteral("MEMBRO %1").arg(n), at(2023, 1, 1),
            { { QStringLiteral("EMAIL"), QStringLiteral("m%1@mail.com").arg(n) } });
    // Still locked, and due on 15/03/2024. Member 2 was released on 13/02/2024, the very day of
    // the deadline, so February has two locks but one release.
    lock(1, at(2024, 2, 29), QVariant(), 15);
    lock(2, at(2024, 2, 3), at(2024, 2, 13), 10);
    followup::TFRMRETRANCAMENTO w(db());
    test::activate(w);
    EXPECT_EQ(edit(w, "EDTMES")->text(), "03");
    EXPECT_EQ(edit(w, "EDTANO")->text(), "2024");
    EXPECT_EQ(test::focused(), "EDTMES");

    // "13" is refused as it is typed, "0" at Enter; "2" becomes "02".
    edit(w, "EDTMES")->selectAll();
    test::keys(QStringLiteral("13"));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().back().text, "Dado INCORRETO !");
    EXPECT_EQ(messages().shown().back().detail, "Entre 1 a 12 meses");
    EXPECT_TRUE(edit(w, "EDTMES")->text().isEmpty());
    // A lone 0 may still be the start of "02", so it passes while typing and is refused only at
    // Enter. The focus then stays on the month.
    test::enter(QStringLiteral("0"));
    EXPECT_EQ(messages().shown().back().detail, "Entre 1 a 12 meses");
    EXPECT_EQ(test::focused(), "EDTMES");
    test::enter(QStringLiteral("2"));
    EXPECT_EQ(edit(w, "EDTMES")->text(), "02");
    EXPECT_EQ(test::focused(), "EDTANO");
    // A two-digit year as a date typed so reads it.
    edit(w, "EDTANO")->selectAll();
    test::enter(QStringLiteral("24"));
    EXPECT_EQ(edit(w, "EDTANO")->text(), "2024");
    EXPECT_EQ(test::focused(), "BBNVIDEO");
    test::screenshot(w, "marketing-trancamento.png");
    test::press(Qt::Key_Return);
    ASSERT_EQ(output->jobs.size(), 1u);
    const report::Document& d = output->last();
    test::keepPdf(d, QStringLiteral("marketing-trancamento.pdf"));
    EXPECT_EQ(d.title(), "Relatório de Trancamento");
    const QStringList header = test::bandTexts(d, "pageHeader");
    // The slice starts at the label found in the header, so other texts before it do not shift the
    // check.
    EXPECT_EQ(header.mid(header.indexOf("Mês :"), 4), QStringList({ "Mês :", "02", "Ano :", "2024" }));
    // Places 6 to 9 of the first row: start of the lock, deadline and the two counts of days, all
    // from lock(1, 29/02, 15 days).
    EXPECT_EQ(test::bandTexts(d, "detail").mid(6, 4), QStringList({ "29/02/2024", "15/03/2024", "15", "15" }));
    EXPECT_EQ(test::bandTexts(d, "summary"), QStringList({ "Total de Aluno(s) : ", "2" }));

    // Releases: the release date under the type's column.
    group(w, "RGTRANCAMENTO")->setIndex(1);
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 2u);
    EXPECT_EQ(output->last().title(), "Relatório de Destrancamento");
    EXPECT_TRUE(test::bandTexts(output->last(), "columnHeader").contains("Destrancamento"));
    EXPECT_EQ(test::bandTexts(output->last(), "detail").mid(0, 1), QStringList({ test::n(2) }));
    // The same place, 6, that held the start of the lock in the other list now holds the release
    // date.
    EXPECT_EQ(test::bandTexts(output->last(), "detail").mid(6, 1), QStringList({ "13/02/2024" }));

    // Labels under the band ESPACO gives.
    w.labelsBox()->setChecked(true);
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 3u);
    // The top is 18.0 here against 16.35 in the members' window; only the band differs, 3.3 for an
    // ESPACO of 10 in place of the fixed 1.65.
    EXPECT_NEAR(output->last().page(0).items.front().rect.top(), 12.7 + 3.3 + 2.0, 0.01);

    // The e-mail run of an empty month: told without detail, no file.
    group(w, "RGTRANCAMENTO")->setIndex(0);
    // No lock begins in May 2024.
    edit(w, "EDTMES")->setText(QStringLiteral("05"));
    messages().clear();
    test::click(w, "BBNEMAIL");
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().back().text, "Nenhum resultado encontrado !");
    EXPECT_TRUE(messages().shown().back().detail.isEmpty());
    EXPECT_FALSE(QFile::exists(shell::handOverPath()));
    // An empty list still prints.
    w.labelsBox()->setChecked(false);
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 4u);
    // Unlike the members' window, which tells of an empty result and prints nothing, this one
    // prints the list with a total of 0.
    EXPECT_EQ(test::bandTexts(output->last(), "summary"), QStringList({ "Total de Aluno(s) : ", "0" }));
    // February's e-mail list, both accept.
    edit(w, "EDTMES")->setText(QStringLiteral("02"));
    // The answer is queued before the click, because the question comes up while the click is
    // being handled.
    messages().answer(IDNO);
    test::click(w, "BBNEMAIL");
    // Both members have an address and the "Sim" of the base row, and they come in order of
    // number.
    EXPECT_EQ(handOver(), QByteArray("m1@mail.com;\r\nm2@mail.com;\r\n"));
}

} // namespace
} // namespace peoplelists_dbtest
} // namespace qv
