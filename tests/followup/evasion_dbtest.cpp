// The evasion list: who left in a month, by activity, fee, plan or plain;
// layouts, labels, the e-mail list and the window.
#include "core/clock.h"
#include "core/globals.h"
#include "followup/evasion.h"
#include "followup/memberflowwindows.h"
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
namespace evasion_dbtest {
namespace {

using followup::EvasionChoice;
using followup::Grouping;
using test::messages;

class Evasion : public test::ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        test::catalogue(db());
        struct Member {
            int n;
            const char* name;
            const char* fee;
            const char* plan; // nullptr: NULL
            const char* email;
            const char* takes;
            std::initializer_list<const char*> activities;
        };
        const Member members[] = {
            { 1, "ANA", "001", "", "ana@mail.com", "Sim", { "03" } },
            { 2, "ZÉLIA", "001", nullptr, "zelia@mail.com", "Sim", { "03", "04" } },
            { 3, "CARLA", "001", "", "carla@mail.com", "Sim", { "03" } },
            { 4, "DAVI", "001", "010", "davi@mail.com", "Não", { "04" } },
            { 5, "ELISA", "002", "", "", "Sim", { "03" } },
            { 6, "ÉRICO", "002", "", "erico@mail.com", "Sim", {} },
            { 7, "GABI", "001", "", "gabi@mail.com", "Sim", { "03" } },
            { 8, "HUGO", "001", "", "hugo@mail.com", "Sim", { "03" } },
        };
        for (const Member& m : members) {
            db::insertRow(db(), QStringLiteral("ALUNOS"),
                { { "MATRICULA", test::n(m.n) }, { "NOME", QString::fromUtf8(m.name) }, { "MODALIDADE", m.fee },
                    { "PLANOS", m.plan ? QVariant(QString::fromLatin1(m.plan)) : QVariant() }, { "EMAIL", m.email },
                    { "RECEBER_EMAIL", QString::fromUtf8(m.takes) }, { "TELEFONE", "02122223333" },
                    { "TELEFONE_CELULAR", "021999998888" }, { "ENDERECO", QStringLiteral("RUA %1").arg(m.n) },
                    { "BAIRRO", "CENTRO" }, { "ESTADO", "RJ" }, { "CEP", "20000-000" },
                    { "OBSERVACAO", QStringLiteral("OBS %1").arg(m.n) } });
            for (const char* a : m.activities)
                db::insertRow(db(), QStringLiteral("AlunosAtividades"), { { "MATRICULA", test::n(m.n) }, { "ATIVIDADE", a } });
        }
        // ANA left on the 10th and came back on the 20th; ZÉLIA left on the
        // 10th and came back in June; CARLA's closed period was a
        // scholarship; DAVI came back on a scholarship; ELISA left twice;
        // ÉRICO on the month's last day; GABI in April and June; HUGO with ZÉLIA.
        period(1, QDate(2024, 1, 2), QDate(2024, 5, 10));
        period(1, QDate(2024, 5, 20), {});
        period(2, QDate(2024, 1, 2), QDate(2024, 5, 10));
        period(2, QDate(2024, 6, 3), {});
        period(3, QDate(2024, 1, 2), QDate(2024, 5, 12), "S");
        period(4, QDate(2024, 1, 2), QDate(2024, 5, 15));
        period(4, QDate(2024, 5, 20), {}, "S");
        period(5, QDate(2024, 1, 2), QDate(2024, 5, 5));
        period(5, QDate(2024, 5, 6), QDate(2024, 5, 25));
        period(6, QDate(2024, 1, 2), QDate(2024, 5, 31));
        period(7, QDate(2024, 1, 2), QDate(2024, 4, 30));
        period(7, QDate(2024, 5, 2), QDate(2024, 6, 1));
        period(8, QDate(2024, 2, 2), QDate(2024, 5, 10));
    }
    void period(int n, const QDate& from, const QDate& to, const char* scholarship = "N")
    {
        db::insertRow(db(), QStringLiteral("EntradaSaida"),
            { { "MATRICULA", test::n(n) }, { "INICIAL", from }, { "FINAL", to.isValid() ? QVariant(to) : QVariant() },
                { "BOLSISTA", scholarship } });
    }
    QStringList rows(Grouping g, bool byName = false, bool email = false)
    {
        EvasionChoice c;
        c.month = 5;
        c.year = 2024;
        c.grouping = g;
        c.byName = byName;
        QStringList out;
        db::Query q = followup::CONSULTA_EVAZAO(c, email, db().dialect()).query(db());
        q.exec();
        while (q.next()) {
            QString row = q.text(QStringLiteral("MATRICULA")).right(1);
            if (g != Grouping::List)
                row += u' ' + q.value(QStringLiteral("FINAL")).toDate().toString(QStringLiteral("dd")) + u' '
                    + q.text(QStringLiteral("CODIGO"));
            out << row;
        }
        return out;
    }

    ClockOverride clock { QDate(2024, 5, 28) };
    report::OutputOverride output;
};

TEST_F(Evasion, WhoLeftInTheMonth)
{
    // Once per end date and code; a return in the month or a scholarship
    // period closed keeps a member off; a scholarship begun is no return.
    EXPECT_EQ(rows(Grouping::Activity), QStringList({ "5 05 03", "2 10 03", "8 10 03", "2 10 04", "4 15 04", "5 25 03" }));
    // Fees only for members without a plan, NULL or empty.
    EXPECT_EQ(rows(Grouping::Fee), QStringList({ "5 05 002", "2 10 001", "8 10 001", "5 25 002", "6 31 002" }));
    EXPECT_EQ(rows(Grouping::Plan), QStringList({ "4 15 010" }));
    EXPECT_EQ(rows(Grouping::List), QStringList({ "2", "4", "5", "6", "8" }));
    // By name, accents aside: DAVI, ELISA, ÉRICO, HUGO, ZÉLIA.
    EXPECT_EQ(rows(Grouping::List, true), QStringList({ "4", "5", "6", "8", "2" }));
    EXPECT_EQ(rows(Grouping::Activity, true), QStringList({ "5 05 03", "8 10 03", "2 10 03", "2 10 04", "4 15 04", "5 25 03" }));
    // The e-mail run: those who take e-mail (ELISA's empty address is left to the file).
    EXPECT_EQ(rows(Grouping::List, false, true), QStringList({ "2", "5", "6", "8" }));
}

TEST_F(Evasion, GroupedListCountsByDateAndCode)
{
    EvasionChoice c;
    c.month = 5;
    c.year = 2024;
    followup::MarketingRun run;
    run.query = [&](bool email) { return followup::CONSULTA_EVAZAO(c, email, db().dialect()); };
    run.list = [] { return followup::evasionListLayout(Grouping::Activity, QStringLiteral("05"), QStringLiteral("2024")); };
    followup::runMarketingList(db(), nullptr, run, followup::ListOutput::List, QStringLiteral("V"), {});
    ASSERT_EQ(output->jobs.size(), 1u);
    const report::Document& d = output->last();
    test::keepPdf(d, QStringLiteral("evasao-atividades.pdf"));
    EXPECT_EQ(d.title(), "Relatório de Evasão por Atividade");
    EXPECT_EQ(d.orientation(), QPageLayout::Landscape);
    const QStringList head = test::bandTexts(d, "pageHeader");
    EXPECT_EQ(head.mid(head.indexOf("Mês :"), 4), QStringList({ "Mês :", "05", "Ano :", "2024" }));
    EXPECT_EQ(test::bandTexts(d, "groupHeader:FINAL"), QStringList({ "05/05/2024", "10/05/2024", "15/05/2024", "25/05/2024" }));
    EXPECT_EQ(test::bandTexts(d, "groupHeader:CODIGO").mid(0, 4), QStringList({ "03", "MUSCULACAO", "03", "MUSCULACAO" }));
    const QString byCode = QStringLiteral("Total de Aluno(s) por Atividades :");
    EXPECT_EQ(test::bandTexts(d, "groupFooter:CODIGO"),
        QStringList({ byCode, "1", byCode, "2", byCode, "1", byCode, "1", byCode, "1" }));
    const QString byDate = QStringLiteral("Total de Aluno(s) : ");
    EXPECT_EQ(test::bandTexts(d, "groupFooter:FINAL"), QStringList({ byDate, "1", byDate, "3", byDate, "1", byDate, "1" }));
    EXPECT_EQ(test::bandTexts(d, "summary"), QStringList({ "Total Geral de Aluno(s) : ", "6" }));
    // Two lines a member: number and name over the telephones, e-mail and observation.
    EXPECT_EQ(test::bandTexts(d, "detail").mid(0, 8),
        QStringList({ test::n(5), "ELISA", "(021)2222-3333", "", "(021)99999-8888", "", "", "OBS 5" }));

    // Nobody left: the headers and zero totals still print.
    c.year = 2023;
    run.list = [] { return followup::evasionListLayout(Grouping::Fee, QStringLiteral("05"), QStringLiteral("2023")); };
    followup::runMarketingList(db(), nullptr, run, followup::ListOutput::List, QStringLiteral("V"), {});
    ASSERT_EQ(output->jobs.size(), 2u);
    EXPECT_EQ(output->last().title(), "Relatório de Evasão por Mensalidade");
    EXPECT_EQ(test::bandTexts(output->last(), "summary"), QStringList({ "Total Geral de Aluno(s) : ", "0" }));
}

TEST_F(Evasion, WindowLabelsAndEmail)
{
    followup::TFRMREEVASAO w(db());
    test::activate(w);
    EXPECT_EQ(test::focused(), "EDTMES");
    EXPECT_EQ(edit(w, "EDTMES")->text(), "05");
    EXPECT_EQ(edit(w, "EDTANO")->text(), "2024");
    ui::RadioGroup* kind = group(w, "RGTIPO");
    EXPECT_EQ(kind->text(), "Atividade");

    // Labels come from the plain list; a grouping chosen afterwards unticks them.
    w.labelsBox()->setChecked(true);
    EXPECT_EQ(kind->text(), "Listagem");
    kind->setIndex(int(Grouping::Plan));
    EXPECT_FALSE(w.labelsBox()->isChecked());
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_EQ(output->last().title(), "Relatório de Evasão por Plano");
    EXPECT_EQ(test::bandTexts(output->last(), "summary"), QStringList({ "Total Geral de Aluno(s) : ", "1" }));

    kind->setIndex(int(Grouping::Activity));
    w.labelsBox()->setChecked(true);
    test::click(w, "BBNIMPRIME");
    ASSERT_EQ(output->jobs.size(), 2u);
    const report::Document& labels = output->last();
    test::keepPdf(labels, QStringLiteral("evasao-etiquetas.pdf"));
    EXPECT_EQ(labels.title(), "Etiqueta de Evasão");
    EXPECT_EQ(labels.orientation(), QPageLayout::Portrait);
    EXPECT_EQ(test::bandTexts(labels, "detail").mid(0, 2), QStringList({ "ZÉLIA", "RUA 2" }));

    // The e-mail run from a grouping: the plain list's addresses, one a line.
    kind->setIndex(int(Grouping::Fee));
    messages().answer(IDNO);
    test::click(w, "BBNEMAIL");
    EXPECT_EQ(kind->text(), "Listagem");
    EXPECT_EQ(handOver(), QByteArray("zelia@mail.com;\r\nerico@mail.com;\r\nhugo@mail.com;\r\n"));
    EXPECT_EQ(output->jobs.size(), 2u);

    // A month nobody left in: the e-mail run is told and writes nothing.
    QFile::remove(shell::handOverPath());
    messages().clear();
    edit(w, "EDTANO")->setText(QStringLiteral("2023"));
    test::click(w, "BBNEMAIL");
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().back().text, "Nenhum resultado encontrado !");
    EXPECT_FALSE(QFile::exists(shell::handOverPath()));
}

TEST_F(Evasion, MonthAndYearByKeyboard)
{
    followup::TFRMREEVASAO w(db());
    test::activate(w);
    edit(w, "EDTMES")->clear();
    // Refused as it is typed; Enter on the emptied edit asks for the month.
    test::keys(QStringLiteral("13"));
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().shown().back().text, "Dado INCORRETO !");
    EXPECT_EQ(messages().shown().back().detail, "Entre 1 a 12 meses");
    EXPECT_TRUE(edit(w, "EDTMES")->text().isEmpty());
    test::press(Qt::Key_Return);
    EXPECT_EQ(messages().shown().back().detail, "Nº de Meses");
    test::enter(QStringLiteral("5"));
    EXPECT_EQ(edit(w, "EDTMES")->text(), "05");
    EXPECT_EQ(test::focused(), "EDTANO");
    edit(w, "EDTANO")->clear();
    test::enter(QStringLiteral("2024"));
    EXPECT_EQ(test::focused(), "BBNVIDEO");
    test::screenshot(w, "evasao.png");
    messages().clear();
    test::press(Qt::Key_Return);
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_EQ(test::bandTexts(output->last(), "summary").last(), "6");

    // A month that cannot form the examined date stops the run before any query.
    edit(w, "EDTMES")->setText(QStringLiteral("00"));
    test::click(w, "BBNVIDEO");
    EXPECT_EQ(output->jobs.size(), 1u);
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().shown().back().detail, "Entre 1 a 12 meses");
    edit(w, "EDTMES")->setText(QStringLiteral("05"));
    edit(w, "EDTANO")->clear();
    test::click(w, "BBNVIDEO");
    EXPECT_EQ(output->jobs.size(), 1u);
    EXPECT_EQ(messages().shown().back().detail, "Ano");
}

} // namespace
} // namespace evasion_dbtest
} // namespace qv
