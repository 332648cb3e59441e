/*
 * Drives the cash movement window by field, key and click against three members and 84 paid fees.
 * Each test starts with the window active and the clock held at 10 April 2024, and reads the
 * outcome from the widgets by object name, from the messages shown and from the report jobs caught
 * by the output override. The chosen kind decides which other fields can be used, so a test sets
 * RGFILTRO before it looks at the order, the range or the sex.
 */
#include "reports/cashmovementwindow.h"

#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "platform/ui/radiogroup.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace cashmovementwindow_dbtest {

using namespace qv;
using namespace qv::reports;
using qv::test::messages;

namespace {

class CashMovementWindowTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
        // The pattern holds nine zeros and takes one more digit, so the numbers are ten long,
        // "0000000001" to "0000000003", just as long as i is below 10.
        for (int i = 1; i <= 3; ++i)
            db::insertRow(db(), QStringLiteral("ALUNOS"),
                { { QStringLiteral("MATRICULA"), QStringLiteral("000000000%1").arg(i) },
                    { QStringLiteral("NOME"), QStringLiteral("ALUNO %1").arg(i) },
                    { QStringLiteral("SEXO"), QStringLiteral("F") }, { QStringLiteral("DIA_VENCIMENTO"), 5 } });
        // Many days of fees, so that the listing runs over pages.
        for (int day = 1; day <= 28; ++day)
            for (int i = 1; i <= 3; ++i)
                db::insertRow(db(), QStringLiteral("RECEB"),
                    { { QStringLiteral("MATRICULA"), QStringLiteral("000000000%1").arg(i) },
                        { QStringLiteral("MES"), QStringLiteral("03") }, { QStringLiteral("ANO"), QStringLiteral("2024") },
                        { QStringLiteral("DATA"), QDate(2024, 3, day) }, { QStringLiteral("VALOR"), 95.5 },
                        { QStringLiteral("VALOR_CADASTRO"), 100.0 }, { QStringLiteral("DESCONTO"), 4.5 },
                        { QStringLiteral("ACRESCIMO"), 0.0 }, { QStringLiteral("MODALIDADE"), QStringLiteral("MUS") },
                        { QStringLiteral("DESCRICAO"), QStringLiteral("MUSCULACAO") },
                        { QStringLiteral("OPERADOR"), QStringLiteral("01") }, { QStringLiteral("USUARIO"), QStringLiteral("99") },
                        { QStringLiteral("RECEPCIONISTA"), QStringLiteral("03") }, { QStringLiteral("PDR"), 1 },
                        { QStringLiteral("NumeroSequencial"), day * 10 + i } });
        window = std::make_unique<TFRMREMOVIMENTACAO>(db());
        window->resize(900, 560);
        test::activate(*window);
    }
    void TearDown() override
    {
        // The window was built on db(), so it has to go before the base class takes the database
        // down.
        window.reset();
        DbTest::TearDown();
    }
    // A wrong name or type gives null, and the tests use the result unchecked, so a renamed widget
    // stops the test at once.
    template <class T> T* child(const char* name) const { return window->findChild<T*>(QString::fromLatin1(name)); }
    static void save(QWidget& w, const char* name)
    {
        const QByteArray folder = qgetenv("QV_SCREENS");
        if (folder.isEmpty())
            return;
        test::settle();
        w.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
    }

    // These members exist before SetUp() runs, so the window already sees the held clock when it
    // is built and takes its first dates from it.
    GlobalsOverride state;
    ClockOverride clock { QDate(2024, 4, 10) };
    report::OutputOverride output;
    std::unique_ptr<TFRMREMOVIMENTACAO> window;
};

TEST_F(CashMovementWindowTest, OpensOnSuppliesWithThisMonth)
{
    EXPECT_EQ(child<QLineEdit>("EDTDATAINICIAL")->text(), "01/04/2024");
    EXPECT_EQ(child<QLineEdit>("EDTDATAFINAL")->text(), "10/04/2024");
    auto* filtro = child<ui::RadioGroup>("RGFILTRO");
    EXPECT_EQ(filtro->items().size(), 14);
    EXPECT_EQ(filtro->text(), "Suprimento de Caixa");
    // A supply belongs to no member, so the order, the number range and the member list are all
    // out of use for this kind.
    EXPECT_FALSE(child<QWidget>("RGORDENADO")->isEnabled());
    EXPECT_FALSE(child<QWidget>("EDTCODIGOINICIAL")->isEnabled());
    EXPECT_FALSE(child<QWidget>("DBGCONSULTAAALUNOS")->isEnabled());
    EXPECT_EQ(test::focused(), "EDTDATAINICIAL");

    filtro->setIndex(9); // Estorno
    EXPECT_EQ(child<ui::RadioGroup>("RGORDENADO")->items(), QStringList({ "Matrícula", "Recebimento" }));
    EXPECT_FALSE(child<QWidget>("RGSEXO")->isEnabled());
    EXPECT_TRUE(child<QWidget>("EDTCODIGOINICIAL")->isEnabled());
    // Index 7 is "Mensalidade", the kind the keyboard test reaches with seven steps down from the
    // first. Leaving Estorno has to bring back the third order and the sex filter.
    filtro->setIndex(7);
    EXPECT_EQ(child<ui::RadioGroup>("RGORDENADO")->items().size(), 3);
    EXPECT_TRUE(child<QWidget>("RGSEXO")->isEnabled());
}

TEST_F(CashMovementWindowTest, DynamicActivitiesAddTwoKinds)
{
    db().exec(QStringLiteral("UPDATE Sacvar SET MODALIDADE_DINAMICA = 'Sim'"));
    // The fixture's window was opened before the setting changed, so a new one is needed to see
    // it. It offers 14 + 2 = 16 kinds.
    TFRMREMOVIMENTACAO other(db());
    other.show();
    test::settle();
    const QStringList items = other.findChild<ui::RadioGroup*>(QStringLiteral("RGFILTRO"))->items();
    ASSERT_EQ(items.size(), 16);
    EXPECT_EQ(items.last(), "Atividades Dinamicas Detalhada");
}

TEST_F(CashMovementWindowTest, BadDatesAreRefused)
{
    child<QLineEdit>("EDTDATAINICIAL")->clear();
    test::type(*window, "EDTDATAINICIAL", QStringLiteral("31022024"));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, "Dado INCORRETO !");
    EXPECT_EQ(messages().shown()[0].detail, "Data inicial");

    messages().clear();
    // Both dates are valid by themselves and set without typing, so the single message has to come
    // from the button's comparison of the two: 9 March lies before 10 March.
    child<QLineEdit>("EDTDATAINICIAL")->setText(QStringLiteral("10/03/2024"));
    child<QLineEdit>("EDTDATAFINAL")->setText(QStringLiteral("09/03/2024"));
    test::click(*window, "BBNVIDEO");
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].detail, "Data final Menor que Data inicial");
    EXPECT_TRUE(output->jobs.empty());
}

TEST_F(CashMovementWindowTest, NothingFoundNamesTheKind)
{
    // Index 12 is the kind "Baixa Pendência", for which SetUp() writes no rows.
    child<ui::RadioGroup>("RGFILTRO")->setIndex(12);
    test::click(*window, "BBNVIDEO");
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, "Nenhum resultado encontrado !");
    EXPECT_EQ(messages().shown()[0].detail, "Baixa Pendência");
    // The empty range was filled with the lowest and the highest member.
    EXPECT_EQ(child<QLineEdit>("EDTCODIGOINICIAL")->text(), "0000000001");
    EXPECT_EQ(child<QLineEdit>("EDTCODIGOFINAL")->text(), "0000000003");
    EXPECT_TRUE(child<QWidget>("BBNVIDEO")->isEnabled());
}

TEST_F(CashMovementWindowTest, MonthlyFeesByKeyboard)
{
    // To the kinds and down to "Mensalidade".
    test::press(Qt::Key_Backtab);
    for (int i = 0; i < 7; ++i)
        test::press(Qt::Key_Down);
    ASSERT_EQ(child<ui::RadioGroup>("RGFILTRO")->text(), "Mensalidade");
    test::press(Qt::Key_Tab);
    ASSERT_EQ(test::focused(), "EDTDATAINICIAL");
    test::keys(QStringLiteral("01032024"));
    test::press(Qt::Key_Return);
    test::keys(QStringLiteral("31032024"));
    test::press(Qt::Key_Return);
    // With a fee chosen the number range can be used, so Return on the final date leads there.
    // Each empty field is filled on leaving it, and the labels checked below show the names that
    // belong to the filled numbers.
    ASSERT_EQ(test::focused(), "EDTCODIGOINICIAL");
    test::press(Qt::Key_Return); // empty: the lowest number
    ASSERT_EQ(test::focused(), "EDTCODIGOFINAL");
    test::press(Qt::Key_Return); // empty: the highest number
    ASSERT_EQ(test::focused(), "BBNVIDEO");
    EXPECT_EQ(child<QLabel>("LBLDESCRICAOINICIAL")->text(), "ALUNO 1");
    EXPECT_EQ(child<QLabel>("LBLDESCRICAOFINAL")->text(), "ALUNO 3");
    save(*window, "cashmovement-window.png");
    test::press(Qt::Key_Space);
    EXPECT_TRUE(messages().shown().isEmpty());

    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_TRUE(output->jobs[0].previewed);
    const report::Document& d = output->last();
    EXPECT_GT(d.pageCount(), 1);
    const QStringList first = d.texts(0);
    for (const char* t : { "Relatório de Mensalidade", "ACADEMIA CORPO ATIVO", "01/03/2024", "à", "31/03/2024", "Página: 1" })
        EXPECT_TRUE(first.contains(QString::fromUtf8(t))) << t;
    const QStringList last = d.texts(d.pageCount() - 1);
    const qsizetype at = last.indexOf(QStringLiteral("Total Geral de Mensalidades : "));
    ASSERT_GE(at, 0);
    // The sums come from SetUp(): 28 days x 3 members = 84 fees, 84 x 100 = 8.400 before discount,
    // no surcharge, 84 x 4,50 = 378 discount and 84 x 95,50 = 8.022 received.
    EXPECT_EQ(last.mid(at + 1, 5), QStringList({ "84", "R$ 8.400,00", "R$ 0,00", "R$ 378,00", "R$ 8.022,00" }));
    const QByteArray folder = qgetenv("QV_SCREENS");
    if (!folder.isEmpty())
        (void)report::writePdf(d, QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("cashmovement-fees.pdf")));

    // After the run the order list is the first again and the range stays.
    EXPECT_EQ(child<ui::RadioGroup>("RGORDENADO")->index(), 0);
    EXPECT_EQ(child<QLineEdit>("EDTCODIGOFINAL")->text(), "0000000003");
    EXPECT_TRUE(child<QWidget>("BBNIMPRIME")->isEnabled());
}

} // namespace

} // namespace cashmovementwindow_dbtest
