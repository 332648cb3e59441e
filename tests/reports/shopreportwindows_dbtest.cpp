/*
 * Drives the shop report windows as a user would, with clicks, typed codes and Enter, and checks
 * what gets printed, what the user is told and where the focus lands. The fixture seeds one group,
 * one product, two members and a single sale tied to no member; stock events are added only by the
 * tests that need them. Output goes to an override that collects each print as a job, so a job
 * count that does not grow proves that a request printed nothing. Messages are collected too and
 * are read back by text and detail.
 */
#include "reports/shopreportwindows.h"

#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "reports/documenttexts.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace shopreportwindows_dbtest {

using namespace qv;
using namespace qv::reports;
using qv::test::messages;

namespace {

// Falls inside the month of the overridden clock, so the period the windows propose by default
// finds the rows dated with it.
const QDate kDay(2024, 3, 4);

// Shares the seeded rows, the overrides and the small helpers that find fields and click grids.
class ShopReportWindows : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
        db::insertRow(db(), QStringLiteral("Grupo"),
            { { QStringLiteral("GRUPO"), QStringLiteral("01") }, { QStringLiteral("DESCRICAO"), QStringLiteral("BEBIDAS") } });
        // Cost 12,00 and selling price 10,00 differ on purpose in the data: a total of 20,00 for 2
        // units can only come from the price.
        db::insertRow(db(), QStringLiteral("Produtos"),
            { { QStringLiteral("CODIGO"), QStringLiteral("0000000000001") },
                { QStringLiteral("DESCRICAO"), QStringLiteral("ISOTONICO") }, { QStringLiteral("GRUPO"), QStringLiteral("01") },
                { QStringLiteral("ULTIMO_CUSTO"), 12.0 }, { QStringLiteral("SALDO"), 10.0 },
                { QStringLiteral("PRECO_VENDA"), 10.0 } });
        // By code MARIA comes first and JOSE last, which decides what an empty final code is
        // filled with.
        for (const auto& [m, n] : { std::pair { "0000000015", "MARIA" }, std::pair { "0000000020", "JOSE" } })
            db::insertRow(db(), QStringLiteral("Alunos"),
                { { QStringLiteral("MATRICULA"), QString::fromLatin1(m) }, { QStringLiteral("NOME"), QString::fromLatin1(n) } });
        // A sale tied to no member.
        db::insertRow(db(), QStringLiteral("Vendas"),
            { { QStringLiteral("NUMEROSEQUENCIAL"), 7 }, { QStringLiteral("ITEM"), 1 },
                { QStringLiteral("PRODUTO"), QStringLiteral("0000000000001") },
                { QStringLiteral("DATA_VENDA"), QDateTime(kDay, QTime(0, 0)) }, { QStringLiteral("QUANTIDADE"), 2.0 },
                { QStringLiteral("VALOR_UNITARIO"), 10.0 }, { QStringLiteral("DESCONTO"), 1.0 }, { QStringLiteral("PDR"), 1 } });
    }
    // Builds and activates the window but does not call ABRE_TABELAS. Tests of windows that load
    // tables call it themselves, to check its result.
    template <class W> std::unique_ptr<W> open()
    {
        auto w = std::make_unique<W>(db());
        test::activate(*w);
        return w;
    }
    // Writes a picture only when QV_SCREENS names a folder, so an ordinary run leaves no files.
    // Pending window work is settled first, for the grab to show the final state.
    static void keep(QWidget& w, const QString& name)
    {
        const QByteArray folder = qgetenv("QV_SCREENS");
        if (folder.isEmpty())
            return;
        test::settle();
        w.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name + QStringLiteral(".png")));
    }
    // Finds a field by its object name. The result is null when no such field exists, and callers
    // use it directly, so the name must match exactly.
    static QLineEdit* edit(QWidget& w, const char* name) { return w.findChild<QLineEdit*>(QString::fromLatin1(name)); }
    void setPeriod(QWidget& w, const char* first, const char* last)
    {
        edit(w, "EDTDATAINICIAL")->setText(QString::fromLatin1(first));
        edit(w, "EDTDATAFINAL")->setText(QString::fromLatin1(last));
    }
    // The rectangle is in viewport coordinates, so the clicks go to the viewport and not to the
    // grid itself. The window has to be shown already, with the row in view, or there is no cell
    // to hit. A plain click precedes the double click, making the cell current first.
    void dblClick(QTableView* grid, int row)
    {
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Three events (99, the sales to employees, last), a supplier and an employee.
    void addStockEvents()
    {
        // The windows list these as code and description joined by a dash, so index 0 is "01 -
        // COMPRA #C", 1 is the breakage and 2 is event 99.
        for (const auto& [c, d] :
            { std::pair { "01", "COMPRA #C" }, std::pair { "03", "QUEBRA" }, std::pair { "99", "VENDA FUNCIONARIO" } })
            db::insertRow(db(), QStringLiteral("Eventos"),
                { { QStringLiteral("CODIGO"), QString::fromLatin1(c) },
                    { QStringLiteral("DESCRICAO"), QString::fromLatin1(d) } });
        db::insertRow(db(), QStringLiteral("Fornecedor"),
            { { QStringLiteral("CODIGO"), QStringLiteral("0001") },
                { QStringLiteral("FANTASIA"), QStringLiteral("DISTRIBUIDORA") } });
        db::insertRow(db(), QStringLiteral("Funcionarios"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("0001") }, { QStringLiteral("NOME"), QStringLiteral("ANA") } });
    }
    // The windows take their default period from the clock: 10 March 2024 here. The output
    // override lasts for the whole test, so its job count runs on across several windows.
    GlobalsOverride state;
    ClockOverride clock { QDate(2024, 3, 10) };
    report::OutputOverride output;
};

// Two windows in turn, each in its own block so that the first is destroyed before the second
// opens. Jobs and messages carry over from one to the other.
TEST_F(ShopReportWindows, ProductsSoldPerGroupAndPerMember)
{
    {
        auto w = open<TFRMPRODUTOSVENDIDOS>();
        ASSERT_TRUE(w->ABRE_TABELAS());
        EXPECT_EQ(edit(*w, "EDTGRUPO")->text(), "99");
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("Label3"))->text(), " ( 99 ) = Todos ");
        // The first day of the clock's month, which leaves the sale of 4 March inside the period.
        EXPECT_EQ(edit(*w, "EDTDATAINICIAL")->text(), "01/03/2024");
        w->findChild<QCheckBox*>(QStringLiteral("CBDETALHE"))->setChecked(true);
        test::click(*w, "BBNVIDEO");
        ASSERT_EQ(output->jobs.size(), 1u);
        EXPECT_EQ(output->last().title(), "Relatório de Produtos Vendidos por Grupo (Detalhado)");
        keep(*w, QStringLiteral("productssold-window"));
        // February holds no sale, so the print button has to end in a message and not in a job.
        // The detail names the report in its detailed form because the box is still ticked.
        setPeriod(*w, "01/02/2024", "29/02/2024");
        test::click(*w, "BBNIMPRIME");
        EXPECT_EQ(messages().shown().back().text, "Nenhum resultado encontrado !");
        EXPECT_EQ(messages().shown().back().detail, "Produtos Vendidos por Grupo (Detalhado)");
    }
    {
        // Only a sale tied to no member: nothing per member.
        auto w = open<TFRMPRODUTOSVENDIDOSALUNO>();
        ASSERT_TRUE(w->ABRE_TABELAS());
        EXPECT_EQ(test::focused(), "EDTCODIGOINICIAL");
        // A short code is enough: Enter fills it with zeros to ten digits and looks up the name.
        test::keys(QStringLiteral("15"));
        test::press(Qt::Key_Return);
        EXPECT_EQ(edit(*w, "EDTCODIGOINICIAL")->text(), "0000000015");
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("LBLDESCRICAOINICIAL"))->text(), "MARIA");
        // Enter on the empty final code takes the highest member code. With both ends settled the
        // member list is disabled and the focus goes to the button.
        test::press(Qt::Key_Return);
        EXPECT_EQ(edit(*w, "EDTCODIGOFINAL")->text(), "0000000020");
        EXPECT_FALSE(w->findChild<QWidget*>(QStringLiteral("DBGCONSULTAAALUNOS"))->isEnabled());
        ASSERT_EQ(test::focused(), "BBNVIDEO");
        // Space presses the focused button, so this also proves that the whole window can be
        // worked from the keyboard.
        test::press(Qt::Key_Space);
        EXPECT_EQ(messages().shown().back().text, "Nenhum resultado encontrado !");
        EXPECT_EQ(messages().shown().back().detail, "Produtos Vendidos por Aluno");
        // Cleared and open for the next range, the list too.
        EXPECT_EQ(edit(*w, "EDTCODIGOINICIAL")->text(), "");
        EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("LBLDESCRICAOINICIAL"))->text(), "");
        EXPECT_TRUE(edit(*w, "EDTCODIGOFINAL")->isEnabled());
        EXPECT_TRUE(w->findChild<QWidget*>(QStringLiteral("DBGCONSULTAAALUNOS"))->isEnabled());
        EXPECT_EQ(test::focused(), "EDTCODIGOINICIAL");

        // Ties the one sale to JOSE, so the same window that found nothing now has something to
        // print.
        db().exec(QStringLiteral("UPDATE Vendas SET MATRICULA = '0000000020'"));
        test::click(*w, "BBNVIDEO"); // empty ends: every member
        // One job from the group window and one from here; the two requests without a result added
        // none.
        ASSERT_EQ(output->jobs.size(), 2u);
        EXPECT_TRUE(output->last().texts().contains(QStringLiteral("0000000020  JOSE")));
    }
}

// ABRE_TABELAS reports failure by its return value, and the user is told which table could not be
// opened.
TEST_F(ShopReportWindows, GroupListThatCannotBeReadClosesTheWindow)
{
    // Dropping the table makes the read of the groups fail, which is a different case from a table
    // that is merely empty.
    db().exec(QStringLiteral("DROP TABLE Grupo"));
    test::LoggedErrors logged;
    TFRMPRODUTOSVENDIDOS w(db());
    EXPECT_FALSE(w.ABRE_TABELAS());
    // Two messages appear in this order, and the first carries the table's name as its detail.
    EXPECT_EQ(messages().texts(), QStringList({ "Abertura de tabela !", "Registro já alocado" }));
    EXPECT_EQ(messages().shown().front().detail, "Grupo");
}

// Unlike the products-sold windows, this one treats an empty result as a valid report: a second
// job is added and no message is shown.
TEST_F(ShopReportWindows, StockPositionPrintsEvenWithoutProducts)
{
    auto w = open<TFRMRESUBPOSICAOESTOQUE>();
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_EQ(output->last().title(), "Relatório de Posição de Estoque Físico-Financeiro");
    db().exec(QStringLiteral("DELETE FROM Produtos"));
    test::click(*w, "BBNIMPRIME");
    ASSERT_EQ(output->jobs.size(), 2u);
    EXPECT_TRUE(messages().shown().isEmpty());
    keep(*w, QStringLiteral("stockposition-window"));
}

// Follows one window through its two modes. Event 99 is reserved for employee mode, so choosing it
// among the ordinary movements is refused both at the choice and at printing.
TEST_F(ShopReportWindows, StockMovementEventChoiceAndEmployeeMode)
{
    addStockEvents();
    // The history of an employee sale holds the employee's name, and that is what the report
    // groups by.
    db::insertRow(db(), QStringLiteral("Movimentacao"),
        { { QStringLiteral("DATA_MOV"), QDateTime(kDay, QTime(0, 0)) }, { QStringLiteral("EVENTO"), QStringLiteral("99") },
            { QStringLiteral("PRODUTO"), QStringLiteral("0000000000001") }, { QStringLiteral("QUANTIDADE"), 2.0 },
            { QStringLiteral("VALOR_UNITARIO"), 12.0 }, { QStringLiteral("HISTORICO"), QStringLiteral("ANA") } });

    // The tables are loaded before the window is activated, so the focus check below sees the
    // state a user would first meet.
    auto w = std::make_unique<TFRMRESUBMOVESTOQUE>(db());
    ASSERT_TRUE(w->ABRE_TABELAS());
    test::activate(*w);
    auto* events = w->findChild<QComboBox*>(QStringLiteral("CBEVENTOS"));
    EXPECT_EQ(events->currentText(), "01 - COMPRA #C");
    EXPECT_EQ(test::focused(), "CBEVENTOS");

    // A supplier picked, then another event: the supplier is gone.
    dblClick(w->findChild<QTableView*>(QStringLiteral("DBGFORNECEDOR")), 0);
    EXPECT_EQ(edit(*w, "EDTFORNECEDOR")->text(), "DISTRIBUIDORA");
    EXPECT_EQ(test::focused(), "BBNVIDEO");
    // Index 2 is event 99. Setting the index in code does not emit activated, the signal of a
    // user's own choice, so the handler is called directly.
    events->setCurrentIndex(2);
    w->CBEVENTOSChange();
    EXPECT_EQ(messages().shown().back().detail, "Evento não pode ser selecionado");
    EXPECT_EQ(edit(*w, "EDTFORNECEDOR")->text(), "");
    test::click(*w, "BBNVIDEO");
    // The refused event is still selected, so the button has to check again; the wording differs
    // slightly from the message given at the choice.
    EXPECT_EQ(messages().shown().back().detail, "Eventos não pode ser selecionado");
    EXPECT_TRUE(output->jobs.empty());

    // Employee mode: event 99, the employee's name as the history.
    w->findChild<QRadioButton*>(QStringLiteral("CBFUNCIONARIOS"))->click();
    // The mode selects event 99 by itself and locks the list, so no other event can be combined
    // with employees.
    EXPECT_FALSE(events->isEnabled());
    EXPECT_EQ(events->currentText(), "99 - VENDA FUNCIONARIO");
    EXPECT_EQ(test::focused(), "EDTHISTORICO");
    dblClick(w->findChild<QTableView*>(QStringLiteral("DBGFUNCIONARIO")), 0);
    EXPECT_EQ(edit(*w, "EDTHISTORICO")->text(), "ANA");
    keep(*w, QStringLiteral("stockmovement-window"));
    ASSERT_EQ(test::focused(), "BBNVIDEO");
    test::press(Qt::Key_Space);
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_EQ(output->last().title(), "Relatório de Movimentação de Estoque (Funcionário)");
    // 2 units at the product's selling price of 10,00. The movement's own value of 12,00 would
    // have given 24,00.
    EXPECT_TRUE(test::bandTexts(output->last(), QStringLiteral("groupFooter:HISTORICO")).contains(QStringLiteral("R$20,00")));
    // After printing the name is cleared and the focus returns to it, ready for the next employee.
    EXPECT_EQ(edit(*w, "EDTHISTORICO")->text(), "");
    EXPECT_EQ(test::focused(), "EDTHISTORICO");

    // Back to the movements: the first event again.
    w->findChild<QRadioButton*>(QStringLiteral("RBLANCAMENTO"))->click();
    EXPECT_TRUE(events->isEnabled());
    EXPECT_EQ(events->currentText(), "01 - COMPRA #C");
}

// An empty event table is told but does not stop the window from opening. Employee mode needs
// event 99, so without it the event list stays enabled.
TEST_F(ShopReportWindows, StockMovementWithoutEvents)
{
    auto w = std::make_unique<TFRMRESUBMOVESTOQUE>(db());
    ASSERT_TRUE(w->ABRE_TABELAS());
    test::activate(*w);
    EXPECT_EQ(messages().shown().back().detail, "Nenhum evento cadastrado");
    w->findChild<QRadioButton*>(QStringLiteral("CBFUNCIONARIOS"))->click();
    EXPECT_EQ(messages().shown().back().detail, "Evento 99 - Venda Funcionário não cadastrado");
    EXPECT_TRUE(w->findChild<QComboBox*>(QStringLiteral("CBEVENTOS"))->isEnabled());
}

// The movement filters by Enter: event, history, supplier, then Vídeo; with
// no event chosen Enter tells and stays; in employee mode the history goes
// straight to Vídeo.
TEST_F(ShopReportWindows, EnterWalksTheStockMovementFilters)
{
    // Supplies the events, and the supplier and employee whose names are typed in part or in lower
    // case below.
    addStockEvents();
    auto w = std::make_unique<TFRMRESUBMOVESTOQUE>(db());
    ASSERT_TRUE(w->ABRE_TABELAS());
    test::activate(*w);
    auto* events = w->findChild<QComboBox*>(QStringLiteral("CBEVENTOS"));
    ASSERT_EQ(test::focused(), "CBEVENTOS");
    // Index -1 leaves the list with no choice, the case in which Enter must not move on.
    events->setCurrentIndex(-1);
    // Each step gives the text typed, the field that has the focus after Enter and, where one is
    // expected, the message.
    test::walkByEnter({ { "", "CBEVENTOS", "Evento" } });
    events->setCurrentIndex(1);
    // Index 1 is the breakage event, which lets the walk pass through the supplier. "dist" is only
    // the start of DISTRIBUIDORA, and "troca" ends up in capitals.
    test::walkByEnter({ { "", "EDTHISTORICO" }, { "troca", "EDTFORNECEDOR" }, { "dist", "BBNVIDEO" } });
    EXPECT_EQ(edit(*w, "EDTHISTORICO")->text(), "TROCA");
    w->findChild<QRadioButton*>(QStringLiteral("CBFUNCIONARIOS"))->click();
    ASSERT_EQ(test::focused(), "EDTHISTORICO");
    test::walkByEnter({ { "ana", "BBNVIDEO" } });
    // Enter only brings the focus to the button; reaching it prints nothing.
    EXPECT_TRUE(output->jobs.empty());
}

} // namespace

} // namespace shopreportwindows_dbtest
