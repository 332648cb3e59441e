/*
 * Drives the staff productivity windows through their widgets and checks their defaults, their
 * refusals and the jobs they send to the report output. The fixture seeds one user, one member and
 * one fee receipt, all in March 2024, so each expected total can be traced to a single row. The
 * windows treat an empty result differently: the receipt window refuses it with a message, the
 * lock window still shows a report with 0. A query that fails closes the window. Jobs add up
 * within a test, so each count includes those of earlier steps.
 */
#include "reports/productivitywindows.h"

#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "reports/documenttexts.h"
#include "reports/reportwindowtest.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace productivitywindows_dbtest {

using namespace qv;
using namespace qv::reports;
using qv::test::messages;

namespace {

class ProductivityWindows : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
        db::insertRow(db(), QStringLiteral("Usuarios"),
            { { QStringLiteral("CODIGO"), QStringLiteral("01") }, { QStringLiteral("NOME"), QStringLiteral("ANA") } });
        db::insertRow(db(), QStringLiteral("ALUNOS"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("0000000001") }, { QStringLiteral("NOME"), QStringLiteral("CARLA") },
                { QStringLiteral("USUARIO"), QStringLiteral("01") },
                { QStringLiteral("DATA_CADASTRADO"), QDateTime(QDate(2024, 3, 4), QTime(9, 0)) },
                { QStringLiteral("DATA_INCLUSAO"), QDateTime(QDate(2024, 3, 4), QTime(0, 0)) } });
        // The only receipt, so its commission of 4.5 is the whole summary, R$ 4,50.
        db::insertRow(db(), QStringLiteral("RECEB"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("0000000001") }, { QStringLiteral("MES"), QStringLiteral("03") },
                { QStringLiteral("ANO"), QStringLiteral("2024") },
                { QStringLiteral("DATA"), QDateTime(QDate(2024, 3, 5), QTime(15, 0)) },
                { QStringLiteral("USUARIO"), QStringLiteral("01") }, { QStringLiteral("MODALIDADE"), QStringLiteral("MUS") },
                { QStringLiteral("NumeroSequencial"), 7 }, { QStringLiteral("COMISSAO_MENSAL_PLANO"), 4.5 } });
    }
    template <class W> std::unique_ptr<W> open() { return test::openReportWindow<W>(db()); }
    static QLineEdit* edit(QWidget& w, const char* name) { return test::lineEdit(w, name); }
    static QComboBox* staff(QWidget& w) { return w.findChild<QComboBox*>(QStringLiteral("CBUSUOPE")); }
    GlobalsOverride state;
    // On this day the receipt window opens with 01/03/2024 as its initial date, so the seeded rows
    // of 4 and 5 March are found without typing a period.
    ClockOverride clock { QDate(2024, 3, 31) };
    report::OutputOverride output;
};

TEST_F(ProductivityWindows, ReceiptsByKeyboardAndTheirRefusals)
{
    auto w = open<TFRMRESUBPRODUTIVIDADE_USU_RECEP>();
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("LBLUSUOPE"))->text(), "Usuários");
    // The master user is not offered here.
    EXPECT_EQ(staff(*w)->count(), 2);
    // ANA is the only user seeded, so the other of the two entries, at index 0, belongs to no
    // user.
    EXPECT_EQ(staff(*w)->itemText(1), "01 - ANA");
    auto* todos = w->findChild<QCheckBox*>(QStringLiteral("CBTODOS"));
    auto* fee = w->findChild<QCheckBox*>(QStringLiteral("CBMENSALIDADE"));
    EXPECT_TRUE(todos->isChecked());
    EXPECT_TRUE(fee->isChecked());
    // While "all" is ticked the single kinds are ticked and locked, so the two can never disagree.
    EXPECT_FALSE(fee->isEnabled());
    EXPECT_EQ(edit(*w, "EDTDATAINICIAL")->text(), "01/03/2024");

    // By keyboard: Enter on both dates lands on Vídeo, which previews.
    edit(*w, "EDTDATAINICIAL")->setFocus();
    test::press(Qt::Key_Return);
    test::press(Qt::Key_Return);
    // Stops the test if the focus is elsewhere, because the Space below presses whatever button
    // has it.
    ASSERT_EQ(test::focused(), "BBNVIDEO");
    test::screenshot(*w, "productivity-receipts-window.png");
    test::press(Qt::Key_Space);
    ASSERT_EQ(output->jobs.size(), 1u);
    // Tells a preview from a print, as both end up in the same job list.
    EXPECT_TRUE(output->jobs.back().previewed);
    EXPECT_EQ(output->last().title(), "Relatório de Produtividade de Recebimento");
    EXPECT_EQ(test::bandTexts(output->last(), QStringLiteral("summary")), QStringList({ "Total do Período :", "1", "R$ 4,50" }));

    // A typed code that is nobody's.
    staff(*w)->setEditText(QStringLiteral("XX"));
    // The box can be edited in this window, so a code outside its list reaches the query and finds
    // nothing.
    test::click(*w, "BBNVIDEO");
    EXPECT_EQ(messages().shown().back().text, "Nenhum resultado encontrado !");
    EXPECT_EQ(messages().shown().back().detail, "Produtividade de Recebimento");

    // Leaving "all" clears the kinds as well as freeing them, so nothing is chosen at this point.
    todos->click();
    EXPECT_FALSE(fee->isChecked());
    EXPECT_TRUE(fee->isEnabled());
    // The box still holds XX, but the message is about the kinds: that check comes before the
    // query that would find nothing.
    test::click(*w, "BBNVIDEO");
    EXPECT_EQ(messages().shown().back().text, "Dado INCORRETO !");
    EXPECT_EQ(messages().shown().back().detail, "Nenhum Tipo de Recebimento Selecionado !");

    // A kind must be ticked again for the click to get as far as the period check, where 1
    // February lies before 1 March.
    fee->click();
    edit(*w, "EDTDATAFINAL")->setText(QStringLiteral("01/02/2024"));
    test::click(*w, "BBNVIDEO");
    EXPECT_EQ(messages().shown().back().text, "Intervalo Inválido !");
    EXPECT_EQ(messages().shown().back().detail, "Data final Menor que Data inicial");
    // Still the job of the first preview, so none of the refused clicks reached the output.
    EXPECT_EQ(output->jobs.size(), 1u);
}

TEST_F(ProductivityWindows, RecordWindowsPickOnlyEmptyPrintAndAFailedQueryCloses)
{
    auto w = open<TFRMREPRODUTIVIDADECADASTRO>();
    EXPECT_EQ(w->windowTitle(), "Produtividade - Cadastro de Visitantes / Alunos");
    EXPECT_FALSE(staff(*w)->isEditable());
    // The record windows offer the master user, unlike the receipt window, and their box only
    // takes entries from its list.
    EXPECT_TRUE(staff(*w)->findText(QStringLiteral("99 - MASTER")) >= 0);
    // The buttons are told apart by position. The second one selects the registrations of members,
    // as the title below shows.
    w->findChild<QWidget*>(QStringLiteral("RGTIPOCADASTRO"))->findChildren<QAbstractButton*>().at(1)->click();
    test::click(*w, "BBNIMPRIME");
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_FALSE(output->jobs.back().previewed);
    EXPECT_EQ(output->last().title(), "Relatório de Produtividade - Cadastro de Alunos");
    EXPECT_EQ(test::bandTexts(output->last(), QStringLiteral("detail")), QStringList({ "0000000001", "CARLA" }));
    test::screenshot(*w, "productivity-registrations-window.png");

    // An empty period prints all the same.
    auto locks = open<TFRMREPRODTRACDESC>();
    // No lock is seeded, yet the click adds a job instead of a message.
    test::click(*locks, "BBNVIDEO");
    ASSERT_EQ(output->jobs.size(), 2u);
    EXPECT_EQ(output->last().title(), "Relatório de Produtividade - Trancamento");
    EXPECT_EQ(test::bandTexts(output->last(), QStringLiteral("summary")), QStringList({ "Total do Período :", "0" }));

    auto imports = open<TFRMREPRODIMPORTACAO>();
    // release() gives up ownership, and QPointer does not delete what it points to but turns null
    // when the object is destroyed. The test can thus tell a closed window from a deleted one, and
    // has to delete it itself at the end.
    QPointer<QWidget> alive(imports.release());
    alive->show();
    test::LoggedErrors logged;
    // The table is dropped after the window has opened, so it is the query of the click that fails
    // and not the opening.
    db().exec(QStringLiteral("DROP TABLE ALUNOS"));
    schemaChanged();
    test::click(*alive, "BBNVIDEO");
    EXPECT_EQ(messages().shown().back().text, "Gravando na tabela !");
    EXPECT_EQ(messages().shown().back().detail, "Importação de Visitantes");
    test::settle();
    // The window must be closed but not destroyed. A null pointer here would make the next check
    // impossible, hence ASSERT.
    ASSERT_TRUE(alive);
    EXPECT_FALSE(alive->isVisible());
    delete alive.data();
}

} // namespace

} // namespace productivitywindows_dbtest
