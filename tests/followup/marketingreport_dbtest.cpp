/*
 * Checks the marketing manager's report and its window against telephone calls written straight
 * into the test database. The report tests seed rows, build a document for May 2024 through run()
 * and compare the texts of its bands in order, so grouping, captions and totals are checked
 * together. A choice that matches nothing gives no document at all, not an empty one. The window
 * test takes the user's way instead, from the date field and the button to a message or an output
 * job. Users, an operator and members are seeded before each test, because the report joins their
 * names to the codes in the calls.
 */
#include "../reports/documenttexts.h"
#include "followup/marketingreport.h"
#include "followup/marketingwindow.h"
#include "platform/report/output.h"
#include "support/widgets.h"
#include "telefixture.h"

#include <QComboBox>
#include <QLineEdit>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace marketingreport_dbtest {

namespace {

// run() builds its document directly and leaves output alone; output is for the window test, where
// the preview ends up as a job.
class MarketingReport : public TeleTest {
protected:
    void SetUp() override
    {
        TeleTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
        // Calls refer to these users by code. The names return in the group headers and in the
        // staff choice, written as code and name: 02 - BRUNO.
        for (const auto& [code, name] : { std::pair { "01", "ANA" }, std::pair { "02", "BRUNO" } })
            insert("Usuarios",
                { { QStringLiteral("CODIGO"), QString::fromLatin1(code) },
                    { QStringLiteral("NOME"), QString::fromLatin1(name) } });
        // The code 01 is ANA among the users and JOANA among the operators. A call keeps the two
        // apart in USUARIO and RECEPCIONISTA.
        insert("Operadores",
            { { QStringLiteral("CODIGO"), QStringLiteral("01") }, { QStringLiteral("NOME"), QStringLiteral("JOANA") } });
        for (int i = 1; i <= 4; ++i)
            member(
                n(i), QStringLiteral("MEMBRO %1").arg(i), { { QStringLiteral("OBSERVACAO"), QStringLiteral("NOTA %1").arg(i) } });
    }
    // Writes one member's row into the given call table. status is the latest outcome, status1 the
    // one before and status2 the one before that. Without a receptionist the column gets a null,
    // not an empty text, and such a row is left out of the report per receptionist.
    void call(const char* table, const QString& number, const QDate& day, const char* user, const char* status,
        const char* status1 = "", const char* status2 = "",
        const QVariant& receptionist = QVariant(QMetaType(QMetaType::QString)))
    {
        insert(table,
            { { QStringLiteral("MATRICULA"), number }, { QStringLiteral("Data"), day },
                { QStringLiteral("USUARIO"), QString::fromLatin1(user) }, { QStringLiteral("RECEPCIONISTA"), receptionist },
                { QStringLiteral("STATUS"), QString::fromUtf8(status) },
                { QStringLiteral("STATUS1"), QString::fromUtf8(status1) },
                { QStringLiteral("STATUS2"), QString::fromUtf8(status2) } });
    }
    // The choice is taken by value, so setting the period here does not change the caller's.
    // Whatever period the caller put in is replaced by May 2024. The result is empty when no call
    // matches, and callers that dereference it at once rely on a match.
    std::optional<report::Document> run(MarketingChoice c, const char* pdf = nullptr)
    {
        c.first = QDate(2024, 5, 1);
        c.last = QDate(2024, 5, 31);
        auto d = marketingDocument(db(), c, QStringLiteral("01/05/2024"), QStringLiteral("31/05/2024"));
        if (d && pdf)
            test::keepPdf(*d, QString::fromLatin1(pdf));
        return d;
    }
    report::OutputOverride output;
};

TEST_F(MarketingReport, PerPersonAndDayWithTheLastThreeOutcomes)
{
    // One row per member: the latest call, its outcome and the two before.
    call("TeleAusentes", n(1), QDate(2024, 5, 14), "01", "Contato realizado", "Deixei recado", "Já tentei hoje");
    call("TeleAusentes", n(2), QDate(2024, 5, 14), "01", "Deixei recado");
    call("TeleAusentes", n(3), QDate(2024, 5, 3), "02", "Deixei recado");
    call("TeleAusentes", n(4), QDate(2024, 4, 30), "01", "Deixei recado"); // before the period
    // The default choice means the absent members, with any outcome and any user.
    const auto d = run({}, "marketing-absent.pdf");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->title(), "Relatório de Gestor de Marketing - Alunos Ausentes");
    // Grouped by user and then by day: members 1 and 2 share ANA's 14/05, member 3 stands under
    // BRUNO's 03/05.
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("groupHeader")),
        QStringList(
            { "Funcionário:", "01", "ANA", "Data:", "14/05/2024", "Funcionário:", "02", "BRUNO", "Data:", "03/05/2024" }));
    const QStringList detail = test::bandTexts(*d, QStringLiteral("detail"));
    EXPECT_EQ(detail.mid(0, 2), QStringList({ "Matrícula:", "0000000001 - MEMBRO 1" }));
    EXPECT_TRUE(detail.contains(QStringLiteral("NOTA 1")));
    const int last = int(detail.indexOf(QStringLiteral("Situação:  Última:")));
    // The first match belongs to member 1, whose detail comes first, and the six texts pair each
    // caption with its outcome from latest to oldest.
    EXPECT_EQ(detail.mid(last, 6),
        QStringList(
            { "Situação:  Última:", "Contato realizado", "Penultima:", "Deixei recado", "Antepenúltima:", "Já tentei hoje" }));
    // The day's footer closes before the user's: 2 and 2 for ANA, 1 and 1 for BRUNO. They add up
    // to the 3 of the summary, without member 4's call of 30/04.
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("groupFooter")),
        QStringList({ "Total de Alunos por Data:", "2", "Total de Alunos por Funcionário:", "2", "Total de Alunos por Data:", "1",
            "Total de Alunos por Funcionário:", "1" }));
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("summary")), QStringList({ "Total do Período :", "3" }));
    EXPECT_TRUE(test::bandTexts(*d, QStringLiteral("pageHeader")).contains(QStringLiteral("Situação: Todas")));

    MarketingChoice c;
    c.situation = QStringLiteral("Deixei recado");
    // The outcome is matched against the latest call alone. Members 2 and 3 count; member 1 has
    // the same text as an earlier outcome and does not.
    EXPECT_EQ(test::bandTexts(*run(c), QStringLiteral("summary")), QStringList({ "Total do Período :", "2" }));
    c.staff = QStringLiteral("02 - BRUNO");
    // Both conditions hold together: of members 2 and 3, only 3 was called by user 02.
    EXPECT_EQ(test::bandTexts(*run(c), QStringLiteral("summary")), QStringList({ "Total do Período :", "1" }));
    c.situation = QStringLiteral("Já tentei hoje");
    // This text occurs just as member 1's oldest outcome, and that call is ANA's, so nothing
    // matches and no document is made.
    EXPECT_FALSE(run(c));
}

TEST_F(MarketingReport, ReceptionistsNewMembersVisitorsAndTheOtherLists)
{
    call("TeleNovos", n(1), QDate(2024, 5, 10), "01", "Deixei recado", "", "", QStringLiteral("01"));
    call("TeleNovos", n(2), QDate(2024, 5, 10), "01", "Deixei recado"); // no receptionist: left out per receptionist
    // A visitor has no row in a call table: day, user and outcome of the call are columns of the
    // visitor's own row, so call() cannot be used.
    insert("Visitantes",
        { { QStringLiteral("MATRICULA"), n(50) }, { QStringLiteral("NOME"), QStringLiteral("VISITA") },
            { QStringLiteral("DATA_TELE"), QDate(2024, 5, 11) }, { QStringLiteral("USUARIO_TELE"), QStringLiteral("02") },
            { QStringLiteral("AREA"), QStringLiteral("NATAÇÃO") },
            { QStringLiteral("STATUS"), QStringLiteral("Deixei recado") } });
    MarketingChoice c;
    c.list = MarketingList::New;
    c.receptionists = true;
    auto d = run(c, "marketing-new.pdf");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->title(), "Relatório de Gestor de Marketing - Novos Alunos");
    // One of the two calls remains, the one that names a receptionist.
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("summary")), QStringList({ "Total do Período :", "1" }));
    EXPECT_TRUE(test::bandTexts(*d, QStringLiteral("detail")).contains(QStringLiteral("Que professor montou sua série?")));

    // Starts from a fresh choice, otherwise the grouping per receptionist would carry over to the
    // visitors.
    c = MarketingChoice();
    c.list = MarketingList::Visitors;
    d = run(c, "marketing-visitors.pdf");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->title(), "Relatório de Gestor de Marketing - Visitantes");
    EXPECT_TRUE(test::bandTexts(*d, QStringLiteral("detail")).contains(QStringLiteral("NATAÇÃO")));
    // The header's user comes from USUARIO_TELE, looked up among the same users as for the
    // members' calls.
    EXPECT_EQ(test::bandTexts(*d, QStringLiteral("groupHeader")).mid(0, 3), QStringList({ "Funcionário:", "02", "BRUNO" }));

    // The dropout and defaulter lists ask the absent members' questions.
    for (const auto& [list, table, caption] :
        { std::tuple { MarketingList::Dropouts, "TeleEvasao", "Relatório de Gestor de Marketing - Evasão de Alunos" },
            std::tuple {
                MarketingList::Defaulters, "TeleInadimplentes", "Relatório de Gestor de Marketing - Alunos Inadimplentes" },
            std::tuple { MarketingList::Returning, "TeleRetornos", "Relatório de Gestor de Marketing - Retornos Alunos" } }) {
        // The same member, day and outcome go into each table, so a document appears only if the
        // list reads the table just filled.
        call(table, n(3), QDate(2024, 5, 20), "02", "Deixei recado");
        c = MarketingChoice();
        c.list = list;
        d = run(c);
        ASSERT_TRUE(d) << table;
        EXPECT_EQ(d->title(), QString::fromUtf8(caption));
        // The question is also expected for the returning members, the third list of this loop.
        EXPECT_TRUE(test::bandTexts(*d, QStringLiteral("detail")).contains(QStringLiteral("Qual o motivo da ausência?")))
            << table;
    }
}

TEST_F(MarketingReport, TheWindowRefusesAnInvertedPeriodAndPreviews)
{
    // Gives the preview at the end a call to show; without a match there would be no document.
    call("TeleAusentes", n(1), QDate(2024, 5, 14), "01", "Deixei recado");
    auto w = std::make_unique<TFRMREGESTORMARKETING>(db());
    ASSERT_TRUE(w->ABRE_TABELAS());
    test::activate(*w);
    EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("CBUSUARIOS"))->itemText(0), "TODOS");
    EXPECT_EQ(w->findChild<QComboBox*>(QStringLiteral("CBSITUACAO"))->count(), 6);
    auto* last = w->findChild<QLineEdit*>(QStringLiteral("EDTDATAFINAL"));
    // The start date stays as the window set it. The test relies on it being later than
    // 01/04/2024, so that this end is refused, and not later than the call of 14/05/2024.
    last->setText(QStringLiteral("01/04/2024"));
    test::click(*w, "BBNVIDEO");
    EXPECT_EQ(messages().shown().back().text, "Intervalo Inválido !");
    EXPECT_EQ(messages().shown().back().detail, "Data final Menor que Data inicial");
    // The refused date is taken out of the field. Slashes may remain in the emptied text, so they
    // are removed before comparing.
    EXPECT_EQ(last->text().remove(u'/').trimmed(), "");
    last->setText(QStringLiteral("20/05/2024"));
    test::screenshot(*w, "marketing-window.png");
    test::click(*w, "BBNVIDEO");
    // One job from two clicks: the refused period printed nothing.
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_EQ(output->last().title(), "Relatório de Gestor de Marketing - Alunos Ausentes");
}

} // namespace

} // namespace marketingreport_dbtest

} // namespace qv::test
