#include "followup/callwindow.h"
#include "followup/productivitywindows.h"
#include "platform/report/output.h"
#include "support/widgets.h"
#include "telefixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

// Its own namespace: the folder's test files are compiled together.
namespace productivitywindows_dbtest {

using namespace qv;
using namespace qv::followup;
using qv::test::kToday;
using qv::test::messages;
using qv::test::n;

namespace {

class ProductivityWindows : public test::TeleTest {
protected:
    void SetUp() override
    {
        TeleTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
        insert("Operadores", {{QStringLiteral("CODIGO"), QStringLiteral("05")}, {QStringLiteral("NOME"), QStringLiteral("JOANA")}});
        insert("Usuarios", {{QStringLiteral("CODIGO"), QStringLiteral("07")}, {QStringLiteral("NOME"), QStringLiteral("PAULO")}});
        db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Não'"));
        db().exec(QStringLiteral("DELETE FROM ProdutividadeRec"));
        insert("ProdutividadeRec", {{QStringLiteral("Ausentes"), 5}});
        member(n(1), QStringLiteral("ANA"), {{QStringLiteral("USUARIO"), QStringLiteral("01")}});
        access(n(1), kToday.addDays(-5));
    }
    template <class T = QWidget>
    static T* child(QWidget& w, const char* name)
    {
        return w.findChild<T*>(QString::fromLatin1(name));
    }
    static QString text(QWidget& w, const char* label) { return child<QLabel>(w, label)->text(); }
    report::OutputOverride output;
};

TEST_F(ProductivityWindows, CountsPerStaffTheReportAndACallWithTheChosenCode)
{
    TFRMPRODUTIVIDADEREC w(db());
    w.show();
    test::settle();
    EXPECT_EQ(text(w, "LBLUSUARIO_RECEPCIONISTA"), "Usuário");
    auto* staff = child<QComboBox>(w, "CBUSUARIOS_OPERADORES");
    EXPECT_EQ(staff->itemText(0), "XX - Todos");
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
    child<QPushButton>(w, "BBNSELECIONAR")->click();
    EXPECT_EQ(text(w, "LBLAUSENTES_P"), "0");
    child<QPushButton>(w, "BBNIMPRIME")->click();
    EXPECT_EQ(messages().shown().back().text, "Nenhum resultado encontrado !");
    EXPECT_EQ(messages().shown().back().detail, "Total de Pendência no dia zerados!");

    staff->setCurrentIndex(0);
    child<QPushButton>(w, "BBNSELECIONAR")->click();
    EXPECT_EQ(text(w, "LBLAUSENTES_P"), "1");
    DayLists lists = w.lists();
    lists.code = QStringLiteral("07"); // as if 07 had generated these lists

    // Gate off: the pages at once, the chosen code on a new log row.
    TFRMTELEPRODUTIVIDADE calls(db(), lists, &w);
    calls.show();
    test::settle();
    EXPECT_TRUE(calls.pages()->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(calls, "EDTRECEPCIONISTA")->isVisible());
    calls.MOSTRA_DADOS_EVASAO(); // an empty page opens nothing
    EXPECT_EQ(calls.openPanel(), nullptr);
    calls.grid(Absent)->setCurrentIndex(calls.grid(Absent)->model()->index(0, 0));
    calls.MOSTRA_DADOS_AUSENTES();
    ASSERT_NE(calls.openPanel(), nullptr);
    EXPECT_EQ(text(calls, "PNLMATRICULA_OKAUSENTE"), n(1));
    EXPECT_EQ(child<QLineEdit>(calls, "DBEDTDATAAUSENTE")->text(), "20/05/2024");
    EXPECT_EQ(test::focused(), "DBEDTOBSAUSENTE");
    test::screenshot(calls, "day-productivity-call.png");
    child<QComboBox>(calls, "DBCBRETORNOAUSENTE")->setCurrentIndex(0);
    child<QComboBox>(calls, "DBCBSTATUSAUSENTE")->setCurrentIndex(1);
    child<QLineEdit>(calls, "DBEDTDATAAUSENTE")->setText(QStringLiteral("31/12/1899"));
    QTest::mouseClick(child<QPushButton>(calls, "BBNCONFIRMAAUSENTE"), Qt::LeftButton);
    EXPECT_EQ(messages().shown().back().detail, "Data!");
    child<QLineEdit>(calls, "DBEDTDATAAUSENTE")->setText(QStringLiteral("20/05/2024"));
    QTest::mouseClick(child<QPushButton>(calls, "BBNCONFIRMAAUSENTE"), Qt::LeftButton);
    EXPECT_EQ(calls.openPanel(), nullptr);
    EXPECT_TRUE(calls.pages()->isVisible());
    EXPECT_EQ(value(QStringLiteral("SELECT RECEPCIONISTA FROM TeleAusentes WHERE MATRICULA = :M"), {{QStringLiteral(":M"), n(1)}}).toString(), "07");
    EXPECT_EQ(value(QStringLiteral("SELECT STATUS FROM TeleAusentes")).toString(), "Deixei recado");
    EXPECT_EQ(value(QStringLiteral("SELECT STATUS1 FROM TeleAusentes")).toString(), "");
    // The list stays as generated.
    EXPECT_EQ(calls.grid(Absent)->model()->rowCount(), 1);
}

TEST_F(ProductivityWindows, TheGateWaitsForARegisteredReceptionist)
{
    db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Sim'"));
    DayLists lists;
    lists.receptionists = true;
    TFRMTELEPRODUTIVIDADE calls(db(), lists);
    test::activate(calls);
    EXPECT_FALSE(calls.pages()->isEnabled());
    EXPECT_EQ(test::focused(), "EDTRECEPCIONISTA");
    test::enter(QStringLiteral("9"));
    EXPECT_EQ(messages().shown().back().text, "Código não cadastrado !");
    EXPECT_FALSE(calls.pages()->isEnabled());
    test::enter(QStringLiteral("5"));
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
