/*
 * Drives the day's productivity window and the call window fed by it through their widgets, then
 * checks labels, print jobs and stored rows. The first window counts who is due from the delays in
 * ProdutividadeRec, and its `lists()` is passed to the second, which has a page for each kind of
 * call. A row must be made current before the matching MOSTRA_DADOS method opens its panel, and
 * confirming the panel writes to that page's log table. Tests set the clock, the delays and the
 * members before they build a window.
 */
#include "followup/callwindow.h"
#include "followup/productivitywindows.h"
#include "platform/report/output.h"
#include "support/progressbox.h"
#include "support/widgets.h"
#include "telefixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace productivitywindows_dbtest {

namespace {

// Staff come in two kinds, operators and users, and the fixture gives each a different code. A
// test can then tell whether a code was taken as a receptionist or as a user.
class ProductivityWindows : public TeleTest {
protected:
    void SetUp() override
    {
        TeleTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
        insert("Operadores",
            { { QStringLiteral("CODIGO"), QStringLiteral("05") }, { QStringLiteral("NOME"), QStringLiteral("JOANA") } });
        insert("Usuarios",
            { { QStringLiteral("CODIGO"), QStringLiteral("07") }, { QStringLiteral("NOME"), QStringLiteral("PAULO") } });
        // With this setting at 'Não' the window works by user and the call window opens without
        // asking for a receptionist. The gate test turns it back to 'Sim'.
        db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Não'"));
        // The existing row is removed first, so that one row of delays remains, with a delay for
        // absence and no other.
        db().exec(QStringLiteral("DELETE FROM ProdutividadeRec"));
        insert("ProdutividadeRec", { { QStringLiteral("Ausentes"), 5 } });
        member(n(1), QStringLiteral("ANA"), { { QStringLiteral("USUARIO"), QStringLiteral("01") } });
        // Five days ago matches the delay of 5 exactly, which makes ANA due today.
        access(n(1), kToday.addDays(-5));
    }
    // findChild returns null when the name or the type does not match, and the callers use the
    // result directly. A renamed widget therefore crashes the test instead of failing a check.
    template <class T = QWidget> static T* child(QWidget& w, const char* name)
    {
        return w.findChild<T*>(QString::fromLatin1(name));
    }
    static QString text(QWidget& w, const char* label) { return child<QLabel>(w, label)->text(); }
    report::OutputOverride output;
};

TEST_F(ProductivityWindows, CountsPerStaffTheReportAndACallWithoutTheGate)
{
    TFRMPRODUTIVIDADEREC w(db());
    w.show();
    test::settle();
    EXPECT_EQ(text(w, "LBLUSUARIO_RECEPCIONISTA"), "Usuário");
    auto* staff = child<QComboBox>(w, "CBUSUARIOS_OPERADORES");
    // The first entry stands for the whole staff, which is why index 0 is used further down to
    // bring everyone back.
    EXPECT_EQ(staff->itemText(0), "XX - Todos");
    // ANA is the one absence counted under _P, and nothing has been logged yet for _R. Dropouts
    // have no delay set and stay at 0.
    EXPECT_EQ(text(w, "LBLAUSENTES_P"), "1");
    EXPECT_EQ(text(w, "LBLAUSENTES_R"), "0");
    EXPECT_EQ(text(w, "LBLEVASAO_P"), "0");
    test::screenshot(w, "day-productivity-window.png");

    child<QPushButton>(w, "BBNVIDEO")->click();
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_TRUE(output->jobs.back().previewed);
    EXPECT_EQ(output->last().title(), "Relatório Descriminado");

    // User 07 registered nobody due.
    staff->setCurrentIndex(staff->findText(QStringLiteral("07 - PAULO")));
    // The counts are read after this button is pressed, once a staff member has been chosen in the
    // box.
    child<QPushButton>(w, "BBNSELECIONAR")->click();
    EXPECT_EQ(text(w, "LBLAUSENTES_P"), "0");
    // With nothing due, printing gives a message with a detail text instead of a report.
    child<QPushButton>(w, "BBNIMPRIME")->click();
    EXPECT_EQ(messages().shown().back().text, "Nenhum resultado encontrado !");
    EXPECT_EQ(messages().shown().back().detail, "Total de Pendência no dia zerados!");

    staff->setCurrentIndex(0);
    child<QPushButton>(w, "BBNSELECIONAR")->click();
    EXPECT_EQ(text(w, "LBLAUSENTES_P"), "1");
    // This is a copy, so the code can be changed without touching the window. It is taken after
    // everyone was selected again, so that ANA is on the list.
    DayLists lists = w.lists();
    lists.code = QStringLiteral("07"); // as if 07 had generated these lists

    // Gate off: the pages at once; the code chosen is a user's, no
    // receptionist, so a new log row names none.
    TFRMTELEPRODUTIVIDADE calls(db(), lists, &w);
    calls.show();
    test::settle();
    EXPECT_TRUE(calls.pages()->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(calls, "EDTRECEPCIONISTA")->isVisible());
    calls.MOSTRA_DADOS_EVASAO(); // an empty page opens nothing
    EXPECT_EQ(calls.openPanel(), nullptr);
    // The panel opens for the current row, so a row has to be chosen first. The dropouts page
    // above had none and opened no panel.
    calls.grid(Absent)->setCurrentIndex(calls.grid(Absent)->model()->index(0, 0));
    calls.MOSTRA_DADOS_AUSENTES();
    ASSERT_NE(calls.openPanel(), nullptr);
    EXPECT_EQ(text(calls, "PNLMATRICULA_OKAUSENTE"), n(1));
    EXPECT_EQ(child<QLineEdit>(calls, "DBEDTDATAAUSENTE")->text(), "20/05/2024");
    EXPECT_EQ(test::focused(), "DBEDTOBSAUSENTE");
    test::screenshot(calls, "day-productivity-call.png");
    child<QComboBox>(calls, "DBCBRETORNOAUSENTE")->setCurrentIndex(0);
    child<QComboBox>(calls, "DBCBSTATUSAUSENTE")->setCurrentIndex(1);
    // The other fields are already filled in, so the refusal can only concern the date. The panel
    // keeps them, and correcting the date is enough for the next click to save.
    child<QLineEdit>(calls, "DBEDTDATAAUSENTE")->setText(QStringLiteral("31/12/1899"));
    QTest::mouseClick(child<QPushButton>(calls, "BBNCONFIRMAAUSENTE"), Qt::LeftButton);
    EXPECT_EQ(messages().shown().back().detail, "Data!");
    child<QLineEdit>(calls, "DBEDTDATAAUSENTE")->setText(QStringLiteral("20/05/2024"));
    QTest::mouseClick(child<QPushButton>(calls, "BBNCONFIRMAAUSENTE"), Qt::LeftButton);
    EXPECT_EQ(calls.openPanel(), nullptr);
    EXPECT_TRUE(calls.pages()->isVisible());
    EXPECT_TRUE(
        value(QStringLiteral("SELECT RECEPCIONISTA FROM TeleAusentes WHERE MATRICULA = :M"), { { QStringLiteral(":M"), n(1) } })
            .isNull());
    // The log names the user at work, not the 07 carried in the lists, and the receptionist stays
    // NULL because 07 is no operator.
    EXPECT_EQ(value(QStringLiteral("SELECT Usuario FROM TeleAusentes")).toString(), globals().USUARIO_ATUAL.str());
    // Index 1 of the status box is stored as its text, not as a number.
    EXPECT_EQ(value(QStringLiteral("SELECT STATUS FROM TeleAusentes")).toString(), "Deixei recado");
    EXPECT_EQ(value(QStringLiteral("SELECT STATUS1 FROM TeleAusentes")).toString(), "");
    // The list stays as generated.
    EXPECT_EQ(calls.grid(Absent)->model()->rowCount(), 1);
}

// The day's lists are laid out under the progress box: Cancela shows
// nothing and says nothing; with every box cleared nothing is printed or said.
TEST_F(ProductivityWindows, TheReportRunsUnderTheProgressBoxAndStopsAtCancela)
{
    TFRMPRODUTIVIDADEREC w(db());
    w.show();
    test::settle();
    messages().clear();
    {
        // Returning true presses Cancela as soon as the box shows. The watch lives in its own
        // block, so it is gone before the checks that follow.
        test::ProgressBoxWatch box([](const QString&) { return true; });
        child<QPushButton>(w, "BBNVIDEO")->click();
        ASSERT_FALSE(box.seen.isEmpty());
        // The box text starts with the title of the window that began the work, followed by a
        // separator.
        EXPECT_TRUE(box.seen.front().startsWith(w.windowTitle() + QStringLiteral(" | "))) << box.seen.front().toStdString();
    }
    EXPECT_TRUE(output->jobs.empty());
    EXPECT_TRUE(messages().shown().isEmpty());
    // A cancelled run must leave the window usable: both buttons are enabled again and no progress
    // is left running.
    for (const char* button : { "BBNVIDEO", "BBNIMPRIME" })
        EXPECT_TRUE(child<QPushButton>(w, button)->isEnabled()) << button;
    EXPECT_FALSE(progress::underWay());

    // With no list ticked there is nothing to lay out, and this ends in silence, unlike ticked
    // lists that turn out empty, which give a message.
    for (QCheckBox* box : w.findChildren<QCheckBox*>())
        box->setChecked(false);
    child<QPushButton>(w, "BBNIMPRIME")->click();
    EXPECT_TRUE(output->jobs.empty());
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_TRUE(child<QPushButton>(w, "BBNIMPRIME")->isEnabled());
}

TEST_F(ProductivityWindows, ADefaulterLockedLaterInTheMonthIsDueAndCallsNeedNoCopyRow)
{
    // On 10 March a delay of five days points at 5 March, the day one member's fee fell due and
    // the other member left. The clock is set before the window counts.
    clock_.set(QDateTime(QDate(2024, 3, 10), QTime(10, 0)));
    db().exec(QStringLiteral("DELETE FROM ProdutividadeRec"));
    // Only dropouts and defaulters get a delay here, so ANA from the fixture does not appear on
    // these pages.
    insert("ProdutividadeRec", { { QStringLiteral("Evasao"), 5 }, { QStringLiteral("Inadimplentes"), 5 } });
    insert("Mensalidades",
        { { QStringLiteral("CODIGO"), QStringLiteral("001") }, { QStringLiteral("DESCRICAO"), QStringLiteral("MENSAL") },
            { QStringLiteral("ACESSOLIVRE"), 0 } });
    // Due on 05/03, locked only from the 20th, and without an AlunosAtivos row.
    insert("ALUNOS",
        { { QStringLiteral("MATRICULA"), n(2) }, { QStringLiteral("NOME"), QStringLiteral("DEVEDOR") },
            { QStringLiteral("BOLSISTA"), 0 }, { QStringLiteral("DIA_VENCIMENTO"), 5 },
            { QStringLiteral("MODALIDADE"), QStringLiteral("001") } });
    // The period runs from 202401 to 209912, so the member counts as enrolled in March 2024.
    insert("EntradaSaida",
        { { QStringLiteral("MATRICULA"), n(2) }, { QStringLiteral("INICIAL"), QDate(2024, 1, 1) },
            { QStringLiteral("BOLSISTA"), QStringLiteral("N") }, { QStringLiteral("ANOMESI"), QStringLiteral("202401") },
            { QStringLiteral("ANOMESF"), QStringLiteral("209912") } });
    // The lock begins ten days after today. A check of the month alone would take the member as
    // locked and miss the debt.
    insert("HistoricoTrancamento",
        { { QStringLiteral("MATRICULA"), n(2) }, { QStringLiteral("TRANCAMENTO"), QDate(2024, 3, 20) },
            { QStringLiteral("PRAZO"), QDate(2024, 3, 31) } });
    // Left on 05/03, without an AlunosInativos row.
    insert("ALUNOS",
        { { QStringLiteral("MATRICULA"), n(3) }, { QStringLiteral("NOME"), QStringLiteral("SAIU") },
            { QStringLiteral("SAIDA"), QDate(2024, 3, 5) } });

    TFRMPRODUTIVIDADEREC w(db());
    w.show();
    test::settle();
    EXPECT_EQ(text(w, "LBLINADIMPLENTES_P"), "1");
    EXPECT_EQ(text(w, "LBLEVASAO_P"), "1");
    TFRMTELEPRODUTIVIDADE calls(db(), w.lists(), &w);
    calls.show();
    test::settle();
    // The table pairs a page with its log, the ending of its button names and the member expected
    // there. The defaulters' page has no ending, so its button is plain BBNCONFIRMA.
    const struct {
        DayList page;
        const char* suffix;
        const char* log;
        QString called;
    } pages[] = { { Dropouts, "EVASAO", "TeleEvasao", n(3) }, { DefaultersFee, "", "TeleInadimplentes", n(2) } };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.log);
        calls.pages()->setCurrentIndex(p.page);
        ASSERT_EQ(calls.grid(p.page)->model()->rowCount(), 1);
        EXPECT_EQ(calls.grid(p.page)->model()->index(0, 0).data().toString(), p.called);
        calls.grid(p.page)->setCurrentIndex(calls.grid(p.page)->model()->index(0, 0));
        // The method called has to match the page made current above, since a panel opens for its
        // own list.
        p.page == Dropouts ? calls.MOSTRA_DADOS_EVASAO() : calls.MOSTRA_DADOS_INADIMPLENTES();
        CallPanel* panel = calls.openPanel();
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->confirm()->objectName(), QStringLiteral("BBNCONFIRMA") + QString::fromLatin1(p.suffix));
        // The casts are unchecked and rely on the telephone being a line edit and the other two
        // fields combo boxes.
        static_cast<QLineEdit*>(panel->field(QStringLiteral("TELEFONE_CELULAR")))->setText(QStringLiteral("021987654321"));
        static_cast<QComboBox*>(panel->field(QStringLiteral("RETORNO")))->setCurrentIndex(0);
        static_cast<QComboBox*>(panel->field(QStringLiteral("STATUS")))->setCurrentIndex(0);
        QTest::mouseClick(panel->confirm(), Qt::LeftButton);
        test::settle();
        // The texts of any messages are added to the failure, because a refused save would
        // otherwise show up only as a panel still open.
        EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
        EXPECT_TRUE(calls.isVisible());
        EXPECT_EQ(calls.openPanel(), nullptr);
        EXPECT_EQ(value(QStringLiteral("SELECT STATUS FROM %1 WHERE MATRICULA = :M").arg(QString::fromLatin1(p.log)),
                      { { QStringLiteral(":M"), p.called } })
                      .toString(),
            kContactMade);
        // Confirming writes twice: the status goes to the log, and the telephone typed in the
        // panel goes back to the member's own record.
        EXPECT_EQ(value(QStringLiteral("SELECT TELEFONE_CELULAR FROM ALUNOS WHERE MATRICULA = :M"),
                      { { QStringLiteral(":M"), p.called } })
                      .toString(),
            "021987654321");
        // On its page until the next generation.
        EXPECT_EQ(calls.grid(p.page)->model()->rowCount(), 1);
    }
}

TEST_F(ProductivityWindows, TheGateWaitsForARegisteredReceptionist)
{
    db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Sim'"));
    DayLists lists;
    // The setting in the database and this flag are both on, and no code is given, so the pages
    // stay locked until a receptionist is entered.
    lists.receptionists = true;
    TFRMTELEPRODUTIVIDADE calls(db(), lists);
    test::activate(calls);
    EXPECT_FALSE(calls.pages()->isEnabled());
    EXPECT_EQ(test::focused(), "EDTRECEPCIONISTA");
    // An unknown code gives a message and leaves the pages locked, and the next entry can be typed
    // straight away.
    test::enter(QStringLiteral("9"));
    EXPECT_EQ(messages().shown().back().text, "Código não cadastrado !");
    EXPECT_FALSE(calls.pages()->isEnabled());
    test::enter(QStringLiteral("5"));
    // The single digit is padded to two before the lookup, so "5" finds operator 05.
    EXPECT_EQ(child<QLineEdit>(calls, "EDTRECEPCIONISTA")->text(), "05");
    EXPECT_EQ(text(calls, "LBLNOME"), "JOANA");
    EXPECT_TRUE(calls.pages()->isEnabled());
    EXPECT_EQ(calls.receptionist(), "05");
    test::screenshot(calls, "day-productivity-gate.png");

    // A code carried from the productivity window is taken as typed.
    lists.code = QStringLiteral("05");
    TFRMTELEPRODUTIVIDADE carried(db(), lists);
    carried.show();
    test::settle();
    EXPECT_TRUE(carried.pages()->isEnabled());
    EXPECT_EQ(carried.receptionist(), "05");
}

} // namespace

} // namespace productivitywindows_dbtest

} // namespace qv::test
