// The absent-members window: list, labels and e-mail agree on the day limit.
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
#include <QLineEdit>
#include <gtest/gtest.h>

namespace qv {
// Its own namespace: the folder's test files are compiled together.
namespace absentwindow_dbtest {
namespace {

using test::messages;

// Nine members stand at known distances from a fixed today, so the list for any day limit can be
// worked out by hand.
class AbsentWindow : public test::ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        struct Member {
            int n;
            const char* name;
            QDate last; // invalid: never came
            // A member with one of the first three flags set stays off the lists here, however
            // long the absence. paid matters only when the window is set to paying members.
            bool locked, scholarship, left, paid;
        };
        // Days away on 20 May: ANA 1, BRUNO 0, CARLA 10, DAVI 19, ELISA 48. FABIO, GABI and HUGO
        // are at 49, each kept out by a single flag. IARA has no visit to count from and is not
        // listed either.
        const Member members[] = {
            { 1, "ANA", QDate(2024, 5, 19), false, false, false, true },
            { 2, "BRUNO", QDate(2024, 5, 20), false, false, false, true },
            { 3, "CARLA", QDate(2024, 5, 10), false, false, false, true },
            { 4, "DAVI", QDate(2024, 5, 1), false, false, false, true },
            { 5, "ELISA", QDate(2024, 4, 2), false, false, false, false },
            { 6, "FABIO", QDate(2024, 4, 1), true, false, false, true },
            { 7, "GABI", QDate(2024, 4, 1), false, true, false, true },
            { 8, "HUGO", QDate(2024, 4, 1), false, false, true, true },
            { 9, "IARA", QDate(), false, false, false, true },
        };
        for (const Member& m : members) {
            // The address carries the member's number, which tells the label check whose label it
            // is reading.
            db::insertRow(db(), QStringLiteral("AlunosAtivos"),
                { { "MATRICULA", test::n(m.n) }, { "NOME", m.name },
                    { "DATA_TRANCAMENTO", m.locked ? QVariant(QDate(2024, 4, 10)) : QVariant() },
                    { "BOLSISTA", m.scholarship ? 1 : 0 }, { "SAIDA", m.left ? QVariant(QDate(2024, 4, 15)) : QVariant() },
                    { "EMAIL", QStringLiteral("%1@mail.com").arg(QString::fromLatin1(m.name).toLower()) },
                    { "RECEBER_EMAIL", "Sim" }, { "ENDERECO", QStringLiteral("RUA %1").arg(m.n) } });
            if (m.last.isValid()) {
                // An older visit too: the latest one counts.
                access(m.n, m.last.addDays(-3));
                // BRUNO shows the difference: his visits are on 17 and 20 May. Counting the older
                // one would make him three days away and put him on the list for a limit of 1.
                access(m.n, m.last);
            }
            // May 2024 is the month of the fixed clock, so a member without this row has not paid
            // the current month.
            if (m.paid)
                db::insertRow(
                    db(), QStringLiteral("RECEB"), { { "MATRICULA", test::n(m.n) }, { "MES", "05" }, { "ANO", "2024" } });
        }
    }
    void access(int n, const QDate& day)
    {
        db::insertRow(db(), QStringLiteral("Acesso"),
            { { "MATRICULA", test::n(n) }, { "DATA", day }, { "HORA", QDateTime(day, QTime(9, 0)) } });
    }
    // Picks the names out of the mixed texts of the detail band: longer than one character,
    // starting with a letter, all in capitals. Dates and numbers fail on their first character. A
    // report must already have been sent, and it must be the list, because a label text such as
    // "RUA 3" would pass for a name.
    QStringList names()
    {
        QStringList out;
        const QStringList texts = test::bandTexts(output->last(), "detail");
        for (const QString& t : texts)
            if (t.size() > 1 && t.at(0).isLetter() && t.toUpper() == t && !t.contains(u'@'))
                out << t;
        return out;
    }

    // Both overrides are made with the fixture object, before SetUp runs, and last until the test
    // is over.
    ClockOverride clock { QDate(2024, 5, 20) };
    report::OutputOverride output;
};

TEST_F(AbsentWindow, TheDayLimitHoldsForListLabelsAndEmail)
{
    followup::TFRMRECONTROLEAUSENTE w(db());
    test::activate(w);
    EXPECT_EQ(test::focused(), "EDTDIAS");
    group(w, "RGPAGANTES")->setIndex(1);
    // The box drops the letter, so "x1" followed by "0" leaves 10.
    test::keys(QStringLiteral("x1"));
    test::keys(QStringLiteral("0"));
    EXPECT_EQ(edit(w, "EDTDIAS")->text(), "10");
    test::press(Qt::Key_Return);
    EXPECT_EQ(test::focused(), "BBNVIDEO");
    test::screenshot(w, "ausentes.png");
    test::press(Qt::Key_Return);
    ASSERT_EQ(output->jobs.size(), 1u);
    const report::Document& d = output->last();
    test::keepPdf(d, QStringLiteral("ausentes.pdf"));
    EXPECT_EQ(d.title(), "Relatório de Controle de Alunos Ausentes (Todos)");
    EXPECT_TRUE(test::bandTexts(d, "pageHeader").contains("Nº mínimo de Dias : 10"));
    // CARLA was here ten days ago, the others longer.
    EXPECT_EQ(test::bandTexts(d, "detail").mid(0, 4), QStringList({ test::n(3), "CARLA", "10/05/2024", "10" }));
    // The limit is inclusive: CARLA, away exactly ten days, is listed, while ANA with 1 and BRUNO
    // with 0 are not.
    EXPECT_EQ(names(), QStringList({ "CARLA", "DAVI", "ELISA" }));
    EXPECT_EQ(test::bandTexts(d, "summary"), QStringList({ "Total de Aluno(s) no Período : ", "3" }));
    EXPECT_EQ(test::focused(), "EDTDIAS");

    w.labelsBox()->setChecked(true);
    test::click(w, "BBNIMPRIME");
    ASSERT_EQ(output->jobs.size(), 2u);
    EXPECT_EQ(output->last().title(), "Etiqueta de Controle de Alunos Ausentes");
    EXPECT_EQ(
        test::bandTexts(output->last(), "detail").filter(QStringLiteral("RUA")), QStringList({ "RUA 3", "RUA 4", "RUA 5" }));

    // The answer has to be waiting before the click, since the question comes up while the click
    // is being handled.
    messages().answer(IDNO);
    test::click(w, "BBNEMAIL");
    // The same three members in the order of the list, each address ended by a semicolon and a
    // line break.
    EXPECT_EQ(handOver(), QByteArray("carla@mail.com;\r\ndavi@mail.com;\r\nelisa@mail.com;\r\n"));

    // Paying members only: ELISA has not paid May.
    w.labelsBox()->setChecked(false);
    group(w, "RGPAGANTES")->setIndex(0);
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 3u);
    EXPECT_EQ(output->last().title(), "Relatório de Controle de Alunos Ausentes (Pagantes)");
    EXPECT_EQ(names(), QStringList({ "CARLA", "DAVI" }));
}

TEST_F(AbsentWindow, DaysRunAsOneAtLeastAndNobodyIsTold)
{
    followup::TFRMRECONTROLEAUSENTE w(db());
    test::activate(w);
    group(w, "RGPAGANTES")->setIndex(1);
    group(w, "RGORDENADO")->setIndex(2); // latest access first
    // An empty box, 0 and 00 all run as 1, and the box shows that 1 afterwards. The text is set
    // again in each round because the round before left 1 in it.
    for (const char* typed : { "", "0", "00" }) {
        edit(w, "EDTDIAS")->setText(QString::fromLatin1(typed));
        const size_t before = output->jobs.size();
        test::click(w, "BBNVIDEO");
        EXPECT_EQ(edit(w, "EDTDIAS")->text(), "1") << typed;
        ASSERT_EQ(output->jobs.size(), before + 1) << typed;
        // Yesterday is one day; today is none.
        EXPECT_EQ(names(), QStringList({ "ANA", "CARLA", "DAVI", "ELISA" })) << typed;
    }

    // Nobody away so long: told, no list and no file.
    edit(w, "EDTDIAS")->setText(QStringLiteral("99"));
    // ELISA's 48 days are the longest absence that can be listed, so 99 finds nobody. Clearing
    // first leaves exactly one message for each of the two clicks below.
    messages().clear();
    const size_t jobs = output->jobs.size();
    test::click(w, "BBNVIDEO");
    test::click(w, "BBNEMAIL");
    EXPECT_EQ(output->jobs.size(), jobs);
    ASSERT_EQ(messages().shown().size(), 2);
    EXPECT_EQ(messages().shown().front().text, "Nenhum resultado encontrado !");
    EXPECT_EQ(messages().shown().back().text, "Nenhum resultado encontrado !");
    EXPECT_FALSE(QFile::exists(shell::handOverPath()));
}

} // namespace
} // namespace absentwindow_dbtest
} // namespace qv
