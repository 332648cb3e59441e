// The presence window: the month's grid, plain or by code, its labels and
// the e-mail list, one line per member.
#include "core/clock.h"
#include "core/globals.h"
#include "followup/presencewindows.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

namespace qv {
// Its own namespace: the folder's test files are compiled together.
namespace presencewindow_dbtest {
namespace {

using test::messages;

// The fixture sets up six members, a fixed date and a captured printer, so the tests can work the
// window through its widgets and read back what was printed or written for mailing.
class PresenceWindow : public test::ListTest {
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
            bool scholarship, left, paid;
        };
        // With payers only, the grid keeps ANA, BRUNO and ELISA: CARLA holds a scholarship, DAVI
        // left although he paid, and FABIO has not paid. BRUNO's NULL plan and ELISA's real one
        // matter later, when the list is split by fee.
        const Member members[] = {
            { 1, "ANA", "001", "", false, false, true },
            { 2, "BRUNO", "001", nullptr, false, false, true },
            { 3, "CARLA", "001", "", true, false, false },
            { 4, "DAVI", "001", "", false, true, true },
            { 5, "ELISA", "001", "010", false, false, true },
            { 6, "FABIO", "002", "", false, false, false },
        };
        for (const Member& m : members) {
            // The address carries the member's number, so a printed label can be traced to its
            // member: "RUA 5" is ELISA. The telephone is stored as bare digits and expected in
            // print as (021)2222-3333.
            db::insertRow(db(), QStringLiteral("ALUNOS"),
                { { "MATRICULA", test::n(m.n) }, { "NOME", m.name }, { "MODALIDADE", m.fee },
                    { "PLANOS", m.plan ? QVariant(QString::fromLatin1(m.plan)) : QVariant() },
                    { "BOLSISTA", m.scholarship ? 1 : 0 }, { "SAIDA", m.left ? QVariant(QDate(2024, 5, 25)) : QVariant() },
                    { "EMAIL", QStringLiteral("%1@mail.com").arg(QString::fromLatin1(m.name).toLower()) },
                    { "RECEBER_EMAIL", "Sim" }, { "TELEFONE", "02122223333" },
                    { "ENDERECO", QStringLiteral("RUA %1").arg(m.n) } });
            // Payment is recorded for May alone, so a list of payers for another month would come
            // out empty.
            if (m.paid)
                db::insertRow(
                    db(), QStringLiteral("RECEB"), { { "MATRICULA", test::n(m.n) }, { "MES", "05" }, { "ANO", "2024" } });
        }
        // Activity 03 has two members and 04 has one, with ANA in both, which gives the groups
        // different totals.
        for (const auto& [n, activity] : { std::pair { 1, "03" }, std::pair { 1, "04" }, std::pair { 5, "03" } })
            db::insertRow(db(), QStringLiteral("AlunosAtividades"), { { "MATRICULA", test::n(n) }, { "ATIVIDADE", activity } });
        // ANA three times on the 5th and on the 19th, and in June on the
        // 30th; BRUNO only on the 31st; the others early in May.
        for (int i = 0; i < 3; ++i)
            access(1, QDate(2024, 5, 5), 8 + i);
        access(1, QDate(2024, 5, 19));
        // This is the one visit outside May. It lets the June grid show a single member and proves
        // that months are not mixed.
        access(1, QDate(2024, 6, 30));
        access(2, QDate(2024, 5, 31));
        access(3, QDate(2024, 5, 10));
        access(4, QDate(2024, 5, 2));
        access(5, QDate(2024, 5, 2));
        access(6, QDate(2024, 5, 3));
    }
    // The hour is a parameter so that several visits on one day become separate rows, as ANA's
    // three on the 5th do at 8, 9 and 10.
    void access(int n, const QDate& day, int hour = 9)
    {
        db::insertRow(db(), QStringLiteral("Acesso"),
            { { "MATRICULA", test::n(n) }, { "DATA", day }, { "HORA", QDateTime(day, QTime(hour, 0)) } });
    }
    static QCheckBox* box(QWidget& w, const char* name) { return w.findChild<QCheckBox*>(QString::fromLatin1(name)); }
    // Each printed line: number, name, the days marked ("05 19") and the telephone.
    QStringList gridLines()
    {
        // A printed line takes 34 texts: the number at offset 0, the name at 1, the days at 2 to
        // 32 and the telephone at 33. Day 5, for example, is at offset 6. A new column in the
        // report means changing 34 and these offsets together. A day without a mark must be empty,
        // not merely something other than "P".
        const QStringList texts = test::bandTexts(output->last(), "detail");
        QStringList out;
        for (qsizetype i = 0; i + 34 <= texts.size(); i += 34) {
            QStringList days;
            for (int d = 1; d <= 31; ++d)
                if (texts.at(i + 1 + d) == u"P")
                    days << QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
                else
                    EXPECT_TRUE(texts.at(i + 1 + d).isEmpty());
            out << texts.at(i + 1) + u' ' + days.join(u' ') + u' ' + texts.at(i + 33);
        }
        return out;
    }

    // The fixed date makes the window propose month 05. As a member of the fixture it is in place
    // before SetUp runs and before a window is opened.
    ClockOverride clock { QDate(2024, 5, 31) };
    // Print jobs are collected here, and the tests count them to tell whether a click printed
    // anything.
    report::OutputOverride output;
};

TEST_F(PresenceWindow, TheMonthsGridLabelsAndEmail)
{
    auto w = open<followup::TFRMREREPRESENCAALUNO>();
    EXPECT_EQ(test::focused(), "EDTMES");
    EXPECT_EQ(edit(*w, "EDTMES")->text(), "05");
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 1u);
    const report::Document& d = output->last();
    test::keepPdf(d, QStringLiteral("presenca.pdf"));
    EXPECT_EQ(d.title(), "Relatório de Presença de Alunos");
    EXPECT_TRUE(test::bandTexts(d, "pageHeader").contains("Mês 05 Ano 2024"));
    // Paying members: three visits on the 5th are one mark; BRUNO came on the 31st only.
    EXPECT_EQ(gridLines(), QStringList({ "ANA 05 19 (021)2222-3333", "BRUNO 31 (021)2222-3333", "ELISA 02 (021)2222-3333" }));
    EXPECT_EQ(test::bandTexts(d, "summary"), QStringList({ "Total de Aluno(s) no Período : ", "3" }));
    EXPECT_EQ(test::focused(), "EDTMES");

    // The same choice now comes out as labels. Filtering on the street gives 1, 2 and 5, the same
    // three members as in the grid.
    w->labelsBox()->setChecked(true);
    test::click(*w, "BBNIMPRIME");
    ASSERT_EQ(output->jobs.size(), 2u);
    EXPECT_EQ(output->last().title(), "Etiqueta de Presença de Alunos");
    EXPECT_EQ(
        test::bandTexts(output->last(), "detail").filter(QStringLiteral("RUA")), QStringList({ "RUA 1", "RUA 2", "RUA 5" }));

    // Everyone but the scholarship holder and the one who left; one line a member.
    group(*w, "RGPAGANTES")->setIndex(1);
    // The answer is prepared before the click, because the message has to be answered while the
    // click is still being handled.
    messages().answer(IDNO);
    test::click(*w, "BBNEMAIL");
    // FABIO joins once payment no longer matters. ANA's visits on two days still give one address,
    // and each address ends in a semicolon and a line break.
    EXPECT_EQ(handOver(), QByteArray("ana@mail.com;\r\nbruno@mail.com;\r\nelisa@mail.com;\r\nfabio@mail.com;\r\n"));

    // Scholarship holders only, which forces "Todos".
    w->labelsBox()->setChecked(false);
    group(*w, "RGPAGANTES")->setIndex(0);
    box(*w, "CBBolsistas")->setChecked(true);
    EXPECT_EQ(group(*w, "RGPAGANTES")->text(), "Todos");
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 3u);
    EXPECT_EQ(gridLines(), QStringList({ "CARLA 10 (021)2222-3333" }));
    // The link works the other way too: choosing payers clears the scholarship box.
    group(*w, "RGPAGANTES")->setIndex(0);
    EXPECT_FALSE(box(*w, "CBBolsistas")->isChecked());

    // June has 30 days: the 31st stays blank.
    group(*w, "RGPAGANTES")->setIndex(1);
    edit(*w, "EDTMES")->setText(QStringLiteral("06"));
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 4u);
    EXPECT_EQ(gridLines(), QStringList({ "ANA 30 (021)2222-3333" }));

    // A month nobody came in: told, no grid and no file.
    QFile::remove(shell::handOverPath());
    messages().clear();
    edit(*w, "EDTMES")->setText(QStringLiteral("07"));
    test::click(*w, "BBNVIDEO");
    test::click(*w, "BBNEMAIL");
    EXPECT_EQ(output->jobs.size(), 4u);
    // Two messages, one for the print and one for the e-mail; the job count stays at 4.
    ASSERT_EQ(messages().shown().size(), 2);
    EXPECT_EQ(messages().shown().back().text, "Nenhum resultado encontrado !");
    EXPECT_FALSE(QFile::exists(shell::handOverPath()));
}

TEST_F(PresenceWindow, DetailedByCode)
{
    auto w = open<followup::TFRMREREPRESENCAALUNO>();
    auto* code = edit(*w, "EDTMODALIDADE");
    auto* label5 = w->findChild<QLabel*>(QStringLiteral("Label5"));
    // The window starts on fees, with the code that stands for all of them.
    EXPECT_EQ(group(*w, "RGTIPO")->text(), "Mensalidade");
    EXPECT_EQ(code->text(), "999");
    // Index 2 is the plans and index 0 the activities. Changing the type resets the code to that
    // type's own "all" value and changes the label with it.
    group(*w, "RGTIPO")->setIndex(2);
    EXPECT_EQ(label5->text(), "Todos");
    group(*w, "RGTIPO")->setIndex(0);
    EXPECT_EQ(code->text(), "99");
    EXPECT_EQ(label5->text(), "Todas");
    // Visibility is asked relative to the window, so the result tells whether the grid itself is
    // hidden. One grid is shown for the chosen type.
    EXPECT_TRUE(w->findChild<QTableView*>(QStringLiteral("DBGATIVIDADES"))->isVisibleTo(w.get()));
    EXPECT_FALSE(w->findChild<QTableView*>(QStringLiteral("DBGMODALIDADES"))->isVisibleTo(w.get()));

    // Detailed and labels exclude each other.
    w->labelsBox()->setChecked(true);
    box(*w, "CBDETALHADO")->setChecked(true);
    EXPECT_FALSE(w->labelsBox()->isChecked());
    test::screenshot(*w, "presenca-detalhado.png");

    // By activity: ANA under each of hers, no grand total.
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 1u);
    const report::Document& d = output->last();
    test::keepPdf(d, QStringLiteral("presenca-atividades.pdf"));
    const QStringList head = test::bandTexts(d, "pageHeader");
    EXPECT_EQ(head.mid(head.indexOf("Atividade:"), 2), QStringList({ "Atividade:", "Todas" }));
    // The lines run group by group: ANA and ELISA under 03, then ANA under 04. The footers give 2
    // and 1, a sum of three lines for two members.
    EXPECT_EQ(gridLines(), QStringList({ "ANA 05 19 (021)2222-3333", "ELISA 02 (021)2222-3333", "ANA 05 19 (021)2222-3333" }));
    EXPECT_EQ(test::bandTexts(d, "groupFooter"), QStringList({ "Total de Aluno(s)", "2", "Total de Aluno(s)", "1" }));
    EXPECT_TRUE(test::bandTexts(d, "summary").isEmpty());

    // One activity, by a double click.
    w->gridDblClick(1);
    EXPECT_EQ(code->text(), "04");
    EXPECT_EQ(label5->text(), "NATACAO");
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 2u);
    EXPECT_EQ(gridLines(), QStringList({ "ANA 05 19 (021)2222-3333" }));

    // By fee, everyone: an empty plan code only (BRUNO's is NULL, ELISA has a plan).
    group(*w, "RGTIPO")->setIndex(1);
    // FABIO, the one member with fee 002, has not paid, so he needs everyone to be chosen.
    group(*w, "RGPAGANTES")->setIndex(1);
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 3u);
    EXPECT_EQ(gridLines(), QStringList({ "ANA 05 19 (021)2222-3333", "FABIO 03 (021)2222-3333" }));
    EXPECT_EQ(test::bandTexts(output->last(), "groupHeader").mid(0, 2), QStringList({ "001", "MENSAL" }));
    // By fee a member falls into one group, and a grand total is printed, unlike by activity.
    EXPECT_EQ(test::bandTexts(output->last(), "summary"), QStringList({ "Total Geral de Aluno(s) ", "2" }));
}

} // namespace
} // namespace presencewindow_dbtest
} // namespace qv
