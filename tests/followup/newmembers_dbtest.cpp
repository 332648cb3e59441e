// The list of new and returning members: selections, layouts and the window.
#include "core/clock.h"
#include "core/globals.h"
#include "followup/memberflowwindows.h"
#include "followup/newmembers.h"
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
#include <QLineEdit>
#include <gtest/gtest.h>

namespace qv {
// Its own namespace: the folder's test files are compiled together.
namespace newmembers_dbtest {
namespace {

using followup::Grouping;
using followup::NewMembersChoice;
using test::messages;

// Seeds members placed at the edges of 1 to 20 May 2024. The first test reads the query rows
// directly, the second runs the lists through the marketing runner, and the last drives the
// window.
class NewMembers : public test::ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        test::catalogue(db());
        struct Member {
            int n;
            const char* name;
            // These two dates decide the kind of member: the inclusion date counts for new
            // members, the registration date for returning ones, who need the two to differ.
            // CARLA, included on the 3rd and registered on the 15th, is both.
            QDate included;
            QDate registered;
            bool locked;
            bool left;
            const char* plan;
            const char* email;
        };
        const Member members[] = {
            { 1, "ANA", QDate(2024, 5, 1), QDate(2024, 5, 1), false, false, "010", "ana@mail.com" }, // new, first day
            { 2, "BRUNO", QDate(2024, 5, 21), QDate(2024, 5, 21), false, false, "", "bruno@mail.com" }, // after the period
            { 3, "CARLA", QDate(2024, 5, 3), QDate(2024, 5, 15), false, false, "", "carla@mail.com" }, // new and returning
            { 4, "DAVI", QDate(2023, 2, 1), QDate(2024, 5, 20), false, false, "", "davi@mail.com" }, // returning, last day
            { 5, "ELISA", QDate(2024, 5, 3), QDate(2024, 5, 3), true, false, "", "elisa@mail.com" }, // locked
            { 6, "FABIO", QDate(2024, 5, 3), QDate(2024, 5, 3), false, true, "", "fabio@mail.com" }, // gone
            { 7, "GABI", QDate(2024, 5, 3), QDate(2024, 5, 3), false, false, "", "" }, // new, no address
            { 8, "HUGO", QDate(2023, 1, 1), QDate(2024, 5, 10), true, false, "", "hugo@mail.com" }, // locked, returning
        };
        for (const Member& m : members) {
            // Lock and exit dates are null unless the flag is set, and both fall inside the
            // period. ANA alone has a plan, and GABI has no e-mail address.
            db::insertRow(db(), QStringLiteral("AlunosAtivos"),
                { { "MATRICULA", test::n(m.n) }, { "NOME", m.name }, { "DATA_INCLUSAO", m.included },
                    { "DATA_CADASTRADO", m.registered },
                    { "DATA_TRANCAMENTO", m.locked ? QVariant(QDate(2024, 5, 18)) : QVariant() },
                    { "SAIDA", m.left ? QVariant(QDate(2024, 5, 19)) : QVariant() }, { "MODALIDADE", "001" },
                    { "PLANOS", m.plan }, { "EMAIL", m.email }, { "RECEBER_EMAIL", "Sim" }, { "TELEFONE", "02122223333" },
                    { "ENDERECO", QStringLiteral("RUA %1").arg(m.n) } });
            db::insertRow(db(), QStringLiteral("AlunosAtividades"), { { "MATRICULA", test::n(m.n) }, { "ATIVIDADE", "03" } });
        }
        // A second activity makes CARLA appear twice when the rows are grouped by activity.
        db::insertRow(db(), QStringLiteral("AlunosAtividades"), { { "MATRICULA", test::n(3) }, { "ATIVIDADE", "04" } });
    }
    // Runs the selection for the fixed period and shortens each row to the last digit of the
    // number plus the group code, as in 3 04. The plain list has no code, so the column is not
    // read for it. One digit is enough while member numbers stay below ten.
    QStringList rows(bool returning, Grouping g, bool email = false)
    {
        NewMembersChoice c;
        c.returning = returning;
        c.first = QDate(2024, 5, 1);
        c.last = QDate(2024, 5, 20);
        c.grouping = g;
        QStringList out;
        db::Query q = followup::RELATORIO_ALUNOSNOVOS(c, email, db().dialect()).query(db());
        q.exec();
        while (q.next())
            out << q.text(QStringLiteral("MATRICULA")).right(1)
                    + (g == Grouping::List ? QString() : u' ' + q.text(QStringLiteral("CODIGO")));
        return out;
    }

    // Stops the clock at 20 May 2024. As a member it is in place before SetUp runs, and the window
    // takes its first dates from it.
    ClockOverride clock { QDate(2024, 5, 20) };
    report::OutputOverride output;
};

TEST_F(NewMembers, NewAndReturningInThePeriod)
{
    // By inclusion date, code, number; CARLA under both her activities.
    EXPECT_EQ(rows(false, Grouping::Activity), QStringList({ "1 03", "3 03", "7 03", "3 04" }));
    // Under a fee ELISA, who is locked, and FABIO, who left, are missing although both were
    // included on the 3rd.
    EXPECT_EQ(rows(false, Grouping::Fee), QStringList({ "1 001", "3 001", "7 001" }));
    // Members without a plan drop out, which leaves ANA.
    EXPECT_EQ(rows(false, Grouping::Plan), QStringList({ "1 010" }));
    // The plain list of new members alone shows the locked.
    EXPECT_EQ(rows(false, Grouping::List), QStringList({ "1", "3", "5", "7" }));
    // Returning: the two dates differ and the registration lies in the period.
    EXPECT_EQ(rows(true, Grouping::Activity), QStringList({ "3 03", "3 04", "4 03" }));
    // HUGO registered again on the 10th but is locked, so he is absent even from the plain list of
    // returning members.
    EXPECT_EQ(rows(true, Grouping::List), QStringList({ "3", "4" }));
    // The e-mail form of the query gives the same rows, including GABI, who has no address.
    EXPECT_EQ(rows(false, Grouping::List, true), QStringList({ "1", "3", "5", "7" }));
}

TEST_F(NewMembers, ListsGroupedByDate)
{
    NewMembersChoice c;
    c.first = QDate(2024, 5, 1);
    c.last = QDate(2024, 5, 20);
    c.grouping = Grouping::Fee;
    // Both functions hold c by reference, so the same run object serves three lists: changing c
    // between the calls changes the query and the layout together.
    followup::MarketingRun run;
    run.query = [&](bool email) { return followup::RELATORIO_ALUNOSNOVOS(c, email, db().dialect()); };
    run.list = [&] { return followup::newMembersListLayout(c, QStringLiteral("01/05/2024"), QStringLiteral("20/05/2024")); };
    followup::runMarketingList(db(), nullptr, run, followup::ListOutput::List, QStringLiteral("V"), {});
    ASSERT_EQ(output->jobs.size(), 1u);
    const report::Document& fees = output->last();
    test::keepPdf(fees, QStringLiteral("alunos-novos-mensalidades.pdf"));
    EXPECT_EQ(fees.title(), "Relatório de Alunos Novos por Mensalidades");
    const QStringList head = test::bandTexts(fees, "pageHeader");
    // The period is four texts in a row in the page header, counted from De:.
    EXPECT_EQ(head.mid(head.indexOf("De:"), 4), QStringList({ "De:", "01/05/2024", "a", "20/05/2024" }));
    // CARLA and GABI were included on the 3rd; CARLA registered again on the
    // 15th and still counts with the day she was included.
    EXPECT_EQ(test::bandTexts(fees, "groupHeader:DATA_INCLUSAO"), QStringList({ "01/05/2024", "03/05/2024" }));
    // One new member on the 1st and two on the 3rd, which add up to the three of the summary.
    EXPECT_EQ(test::bandTexts(fees, "groupFooter:DATA_INCLUSAO"),
        QStringList({ "Total de Aluno(s) : ", "1", "Total de Aluno(s) : ", "2" }));
    EXPECT_EQ(test::bandTexts(fees, "summary"), QStringList({ "Total Geral de Aluno(s) : ", "3" }));
    // The first row gives the number, the name and the telephone, stored as 02122223333 and
    // printed as (021)2222-3333.
    EXPECT_EQ(test::bandTexts(fees, "detail").mid(0, 3), QStringList({ test::n(1), "ANA", "(021)2222-3333" }));

    // By activity: per code only, no date or grand total.
    c.grouping = Grouping::Activity;
    // For returning members the date groups follow the registration date instead of the inclusion
    // date.
    c.returning = true;
    followup::runMarketingList(db(), nullptr, run, followup::ListOutput::List, QStringLiteral("V"), {});
    ASSERT_EQ(output->jobs.size(), 2u);
    const report::Document& activities = output->last();
    test::keepPdf(activities, QStringLiteral("alunos-retorno-atividades.pdf"));
    EXPECT_EQ(activities.title(), "Relatório de Retorno de Alunos por Atividades");
    EXPECT_EQ(test::bandTexts(activities, "groupHeader:DATA_CADASTRADO"), QStringList({ "15/05/2024", "20/05/2024" }));
    const QString byCode = QStringLiteral("Total de Aluno(s) por Atividades :");
    // The three footers are CARLA in 03, CARLA in 04 and DAVI in 03. Their sum would be three for
    // two people.
    EXPECT_EQ(test::bandTexts(activities, "groupFooter"), QStringList({ byCode, "1", byCode, "1", byCode, "1" }));
    EXPECT_TRUE(test::bandTexts(activities, "summary").isEmpty());

    c.grouping = Grouping::List;
    c.returning = false;
    followup::runMarketingList(db(), nullptr, run, followup::ListOutput::List, QStringLiteral("V"), {});
    ASSERT_EQ(output->jobs.size(), 3u);
    EXPECT_EQ(output->last().title(), "Relatório de Alunos Novos (Listagem)");
    // Four, because the plain list of new members also counts ELISA, who is locked.
    EXPECT_EQ(test::bandTexts(output->last(), "summary"), QStringList({ "Total Geral de Aluno(s) : ", "4" }));
}

TEST_F(NewMembers, Window)
{
    followup::TFRMREALUNOSNOVOS w(db());
    test::activate(w);
    // The window proposes the first of the month up to today, which the stopped clock makes 20
    // May.
    EXPECT_EQ(edit(w, "EDTDATAINICIAL")->text(), "01/05/2024");
    EXPECT_EQ(edit(w, "EDTDATAFINAL")->text(), "20/05/2024");
    EXPECT_EQ(test::focused(), "EDTDATAINICIAL");
    ui::RadioGroup* kind = group(w, "RGTIPO");
    // Labels and groupings exclude each other: checking the box sets the kind to Listagem, and
    // choosing a grouping further down unchecks the box.
    w.labelsBox()->setChecked(true);
    EXPECT_EQ(kind->text(), "Listagem");
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_EQ(output->last().title(), "Etiqueta de Alunos Novos / Retornos");
    EXPECT_EQ(test::bandTexts(output->last(), "detail").mid(0, 2), QStringList({ "ANA", "RUA 1" }));
    kind->setIndex(int(Grouping::Plan));
    EXPECT_FALSE(w.labelsBox()->isChecked());

    // Returning members by e-mail: the plain list whatever the grouping.
    group(w, "RGTIPOALUNOS")->setIndex(1);
    // The answer is set before the click because the question comes up during the e-mail run.
    messages().answer(IDNO);
    test::click(w, "BBNEMAIL");
    EXPECT_EQ(kind->text(), "Listagem");
    // The file holds one address to a line, closed by a semicolon and CR LF. HUGO is locked and so
    // left out, and no report job is added.
    EXPECT_EQ(handOver(), QByteArray("carla@mail.com;\r\ndavi@mail.com;\r\n"));
    EXPECT_EQ(output->jobs.size(), 1u);

    // The final date before the initial one stops the run.
    messages().clear();
    // 30 April lies before the initial 1 May. The run stops with one message, makes no job and
    // puts the focus on the date to correct.
    edit(w, "EDTDATAFINAL")->setText(QStringLiteral("30/04/2024"));
    test::click(w, "BBNVIDEO");
    EXPECT_EQ(output->jobs.size(), 1u);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().back().detail, "Data final Menor que Data inicial");
    EXPECT_EQ(test::focused(), "EDTDATAFINAL");
    test::screenshot(w, "alunos-novos.png");

    // Nobody returning on a day with none: told, no file.
    edit(w, "EDTDATAINICIAL")->setText(QStringLiteral("02/05/2024"));
    edit(w, "EDTDATAFINAL")->setText(QStringLiteral("02/05/2024"));
    // The earlier e-mail run left its file behind; without removing it the last check could not
    // tell whether this run wrote one.
    QFile::remove(shell::handOverPath());
    messages().clear();
    test::click(w, "BBNEMAIL");
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().back().text, "Nenhum resultado encontrado !");
    EXPECT_FALSE(QFile::exists(shell::handOverPath()));
}

} // namespace
} // namespace newmembers_dbtest
} // namespace qv
