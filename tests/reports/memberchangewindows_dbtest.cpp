/*
 * Works three report windows against a seeded database: changes of fee or plan, lock history and
 * migration. The fixture stores three members, one change and two locks, holds the date at 31
 * March 2024 and collects what is printed instead of the printer. Tests type, press keys or click
 * as a user would, then read the messages shown, the fields left behind and the texts of the
 * printed bands. Expected texts follow from the rows in SetUp, so a change to a seeded number,
 * date or amount reaches several tests.
 */
#include "reports/memberchangewindows.h"

#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "reports/documenttexts.h"
#include "reports/reportwindowtest.h"
#include "settingsdata/parameterrow.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace memberchangewindows_dbtest {

using namespace qv;
using namespace qv::reports;
using qv::test::messages;

namespace {

class MemberChangeWindows : public test::DbTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first because the inserts below go through db().
        DbTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
        // Number order is CARLA, ANA, BRUNO and name order is ANA, BRUNO, CARLA, so a listing
        // shows which of the two it follows.
        for (const auto& [m, n] :
            { std::pair { "0000000003", "CARLA" }, std::pair { "0000000009", "ANA" }, std::pair { "0000000123", "BRUNO" } })
            db::insertRow(db(), QStringLiteral("Alunos"),
                { { QStringLiteral("MATRICULA"), QString::fromLatin1(m) }, { QStringLiteral("NOME"), QString::fromLatin1(n) } });
        // The fee falls from 120,00 to 99,90, a difference of -20,10. Both sides are stored as
        // descriptions, which the migration test later matches with a fee and a plan.
        db::insertRow(db(), QStringLiteral("Mudanca"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("0000000123") },
                { QStringLiteral("DATA"), QDateTime(QDate(2024, 3, 5), QTime(10, 0)) },
                { QStringLiteral("MODALIDADE_ANT"), QStringLiteral("MUSCULAÇÃO") }, { QStringLiteral("VALOR_ANT"), 120.0 },
                { QStringLiteral("MODALIDADE_ATU"), QStringLiteral("TRIMESTRAL") }, { QStringLiteral("VALOR_ATU"), 99.90 } });
        // Member 123 gets no lock on purpose: the lock history test needs a registered member that
        // its window refuses.
        for (const char* m : { "0000000003", "0000000009" })
            db::insertRow(db(), QStringLiteral("HistoricoTrancamento"),
                { { QStringLiteral("MATRICULA"), QString::fromLatin1(m) },
                    { QStringLiteral("TRANCAMENTO"), QDateTime(QDate(2024, 3, 5), QTime(0, 0)) },
                    { QStringLiteral("USUARIO_TRANCADO"), QStringLiteral("U1") },
                    { QStringLiteral("RECEPCIONISTA_TRANCADO"), QStringLiteral("R1") } });
    }
    template <class W> std::unique_ptr<W> open() { return test::openReportWindow<W>(db()); }
    static QLineEdit* edit(QWidget& w, const char* name) { return test::lineEdit(w, name); }
    GlobalsOverride state;
    // The first test prints the change of 5 March without typing a period, so the dates the window
    // proposes under this clock must take that day in.
    ClockOverride clock { QDate(2024, 3, 31) };
    report::OutputOverride output;
};

// Keys go to whichever widget has the focus, so the order of the steps matters: each Return has to
// move on, or stay, as expected for the next keys to land in the right field.
TEST_F(MemberChangeWindows, ChangesByKeyboard)
{
    auto w = open<TFRMREMUDANCA>();
    EXPECT_EQ(test::focused(), "EDTCODIGOINICIAL");
    // 9 then 3: an inverted range.
    test::keys(QStringLiteral("9"));
    test::press(Qt::Key_Return);
    // Leaving the field with Return looks the member up: 9 is found as 0000000009 and its name
    // appears in the label.
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("LBLDESCRICAOINICIAL"))->text(), "ANA");
    test::keys(QStringLiteral("3"));
    test::press(Qt::Key_Return);
    EXPECT_EQ(messages().shown().back().text, "Intervalo Inválido !");
    // The refused end is emptied and keeps the focus, which is why 123 can be typed at once
    // without choosing the field again.
    EXPECT_EQ(edit(*w, "EDTCODIGOFINAL")->text(), "");
    test::keys(QStringLiteral("123"));
    test::press(Qt::Key_Return);
    EXPECT_EQ(edit(*w, "EDTCODIGOFINAL")->text(), "0000000123");
    test::screenshot(*w, "changes-window.png");
    // An ASSERT, since the Space below would press some other widget if the focus were not on this
    // button.
    ASSERT_EQ(test::focused(), "BBNVIDEO");
    test::press(Qt::Key_Space);
    ASSERT_EQ(output->jobs.size(), 1u);
    // The range 9 to 123 takes in the one seeded change: 99,90 - 120,00 = -20,10, with the minus
    // sign before the currency.
    EXPECT_TRUE(test::bandTexts(output->last(), QStringLiteral("detail")).contains(QStringLiteral("-R$ 20,10")));
    EXPECT_TRUE(edit(*w, "EDTCODIGOINICIAL")->isEnabled());
    EXPECT_EQ(test::focused(), "EDTDATAINICIAL");

    // An inverted period.
    edit(*w, "EDTDATAFINAL")->setText(QStringLiteral("01/02/2024"));
    // The start date is still the one the window proposed, which lies after 1 February, so this
    // end comes before it.
    test::click(*w, "BBNVIDEO");
    EXPECT_EQ(messages().shown().back().text, "Intervalo Inválido !");
    EXPECT_EQ(messages().shown().back().detail, "Data final menor que Data inicial");
    // Nothing in February; empty ends take every member.
    edit(*w, "EDTCODIGOINICIAL")->clear();
    edit(*w, "EDTCODIGOFINAL")->clear();
    edit(*w, "EDTDATAINICIAL")->setText(QStringLiteral("01/02/2024"));
    edit(*w, "EDTDATAFINAL")->setText(QStringLiteral("29/02/2024"));
    test::click(*w, "BBNVIDEO");
    EXPECT_EQ(messages().shown().back().detail, "Mudança de Mensalidade / Plano");
    // The empty ends are filled in with the lowest and highest registered numbers, 3 and 123, even
    // though the period has nothing to print.
    EXPECT_EQ(edit(*w, "EDTCODIGOINICIAL")->text(), "0000000003");
    EXPECT_EQ(edit(*w, "EDTCODIGOFINAL")->text(), "0000000123");
}

TEST_F(MemberChangeWindows, LockHistoryOnlyMembersWithLocksAndANewRangeEachTime)
{
    // Has to come before the window opens, because the setting is read at that point. It is what
    // brings the receptionist column and the R1 checked further down.
    db().exec(QStringLiteral("UPDATE %1 SET CONTROLEPORRECEPCIONISTA = 'Sim'")
                  .arg(settingsdata::tableName(settingsdata::ParameterTable::Sacvar2)));
    auto w = open<TFRMHISTORICOTRACAMENTO>();
    // BRUNO exists in Alunos but has no row in HistoricoTrancamento, and the window answers as if
    // the number were unknown.
    test::type(*w, "EDTCODIGOINICIAL", QStringLiteral("123")); // no lock
    EXPECT_EQ(messages().shown().back().text, "Matrícula não Cadastrada");
    edit(*w, "EDTCODIGOINICIAL")->clear();
    test::click(*w, "BBNIMPRIME");
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_TRUE(output->jobs.back().previewed);
    const report::Document& d = output->last();
    // With both ends empty the groups come in number order, 3 before 9, and member 123 has no
    // group at all.
    EXPECT_EQ(test::bandTexts(d, QStringLiteral("groupHeader")), QStringList({ "0000000003  CARLA", "0000000009  ANA" }));
    EXPECT_TRUE(test::bandTexts(d, QStringLiteral("columnHeader")).contains(QStringLiteral("Recepcionista")));
    EXPECT_TRUE(test::bandTexts(d, QStringLiteral("detail")).contains(QStringLiteral("R1")));
    // After printing, both ends are blank and enabled, ready for another range; the streamed name
    // tells which field failed.
    for (const char* e : { "EDTCODIGOINICIAL", "EDTCODIGOFINAL" }) {
        EXPECT_EQ(edit(*w, e)->text(), "") << e;
        EXPECT_TRUE(edit(*w, e)->isEnabled()) << e;
    }
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("LBLNOME_FINAL"))->text(), "");
    test::screenshot(*w, "locks-window.png");
}

// The setting of receptionists is read as the window opens: when Sacvar2
// cannot be read the window says so and does not stay.
TEST_F(MemberChangeWindows, LockHistoryClosesWhenItsSettingsCannotBeRead)
{
    // Announced ahead of the DROP, which takes away a table that the lock history test updates.
    test::DbTest::schemaChanged();
    db().exec(QStringLiteral("DROP TABLE %1").arg(settingsdata::tableName(settingsdata::ParameterTable::Sacvar2)));
    // Has to exist before the tables are opened, so that the error logged by the failed read is
    // caught and counted below.
    test::LoggedErrors logged;
    TFRMHISTORICOTRACAMENTO w(db());
    // Called directly on a window that was never shown, so the false result itself can be checked.
    EXPECT_FALSE(w.ABRE_TABELAS());
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().at(0).text, "Abertura de tabela !");
    EXPECT_EQ(messages().shown().at(0).detail, "Controle2");
    EXPECT_EQ(logged.lines().size(), 1);
}

TEST_F(MemberChangeWindows, MigrationListsAndAHeadingLeftChosen)
{
    // The descriptions equal the two sides of the seeded change. The codes MUS and T3 do not occur
    // in that row, so the descriptions are what ties them together.
    db::insertRow(db(), QStringLiteral("Mensalidades"),
        { { QStringLiteral("CODIGO"), QStringLiteral("MUS") }, { QStringLiteral("DESCRICAO"), QStringLiteral("MUSCULAÇÃO") } });
    db::insertRow(db(), QStringLiteral("Planos"),
        { { QStringLiteral("CODIGO"), QStringLiteral("T3") }, { QStringLiteral("DESCRICAO"), QStringLiteral("TRIMESTRAL") } });
    TFRMMIGRACAO w(db());
    ASSERT_TRUE(w.FormShow());
    test::activate(w);
    auto* from = w.findChild<QComboBox*>(QStringLiteral("CBDE"));
    auto* to = w.findChild<QComboBox*>(QStringLiteral("CBPARA"));
    // The first entry is an indented heading, not a fee. Left chosen, it matches no change, and
    // its text turns up without the indent in the message below.
    EXPECT_EQ(from->currentText(), "       Mensal");
    test::click(w, "BBNVIDEO");
    EXPECT_EQ(messages().shown().back().text, "Nenhum resultado encontrado !");
    EXPECT_EQ(messages().shown().back().detail, "Mensal / Plano / Mensal");
    // Entry 1 here and entry 3 in the other list select MUSCULAÇÃO and TRIMESTRAL, the two sides
    // of BRUNO's change, hence the total of one member.
    from->setCurrentIndex(1);
    to->setCurrentIndex(3);
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_EQ(test::bandTexts(output->last(), QStringLiteral("summary")), QStringList({ "Total de Aluno(s) : ", "1" }));
    test::screenshot(w, "migration-window.png");
}

} // namespace

} // namespace memberchangewindows_dbtest
