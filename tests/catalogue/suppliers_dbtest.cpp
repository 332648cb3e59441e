/*
 * Enters suppliers and agreements through their windows and checks the messages, the focus and the
 * stored rows; the agreement listing is captured and read back as texts. Suppliers go through a
 * helper that stops short of confirming, so a test can spoil one field first. Agreements also
 * depend on a shared global, CONTROLE_MODALIDADE_DINAMICA, which is set before each window of the
 * discount cases is opened. Row 99 of the agreements is not inserted by these tests, yet they
 * count on finding it.
 */
#include "registerfixture.h"

#include "platform/report/output.h"

#include <QTableView>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace suppliers_dbtest {

namespace {

// Suppliers and agreements: text and percentage registers.
class Partners : public RegisterTest {
protected:
    // Fills a new row but does not confirm it, so the caller can look at the filled code or empty
    // a field first. The window must be browsing, since the first step is SBINCLUIR. The code and
    // the trade name need Enter to be filled and put in capitals; the others are put as they
    // stand, as typed keys could not carry the accent of JOÃO.
    void newSupplier(ui::RegisterWindow& w, const char* code)
    {
        click(w, "SBINCLUIR");
        type(w, "DBEDTCODIGO", QString::fromLatin1(code));
        type(w, "DBEDTFANTASIA", QStringLiteral("dinosan"));
        put(w, "DBEDTRAZAO", QStringLiteral("DISTRIBUIDORA DE BEBIDAS S.A."));
        put(w, "DBEDTENDERECO", QStringLiteral("RUA DAS FLORES, 10"));
        put(w, "DBEDTTELEFONE", QStringLiteral("2122223333"));
        put(w, "DBEDTCONTATO", QStringLiteral("JOÃO"));
    }
};

// A code is filled to four digits, "5" to 0005. Five text fields are then emptied in turn, and
// each must stop the row from being written.
TEST_F(Partners, SupplierCodesHaveFourDigitsAndEveryFieldIsRequired)
{
    auto w = open(catalogue::suppliersRegister());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Fornecedores"));
    newSupplier(*w, "5");
    EXPECT_EQ(w->codeEdit()->text(), QStringLiteral("0005"));
    click(*w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().shown().isEmpty());
    db::Query q(db(), QStringLiteral("SELECT * FROM Fornecedor"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.text(QStringLiteral("CODIGO")), QStringLiteral("0005"));
    EXPECT_EQ(q.text(QStringLiteral("FANTASIA")), QStringLiteral("DINOSAN"));
    EXPECT_EQ(q.text(QStringLiteral("CONTATO")), QStringLiteral("JOÃO"));

    struct Case {
        const char* edit;
        const char* detail;
    };
    // Each pair holds the edit to empty and the name the refusal must give. Some names have
    // accents, so they are read as UTF-8.
    const Case cases[] = { { "DBEDTFANTASIA", "Fantasia" }, { "DBEDTRAZAO", "Razão Social" }, { "DBEDTENDERECO", "Endereço" },
        { "DBEDTTELEFONE", "Telefone" }, { "DBEDTCONTATO", "Contato" } };
    for (const Case& c : cases) {
        messages().clear();
        // The code 12 can serve in each round because no refused row is ever written; the count of
        // one supplier at the end proves it.
        newSupplier(*w, "12");
        EXPECT_EQ(w->codeEdit()->text(), QStringLiteral("0012"));
        // Emptied without Enter, after the helper has filled it, so that Confirma is what finds
        // the gap and moves the focus back to it.
        put(*w, c.edit, QString());
        click(*w, "BBNCONFIRMA");
        EXPECT_EQ(lastDetail(), QString::fromUtf8(c.detail)) << c.edit;
        EXPECT_EQ(w->focusWidget(), lineEdit(*w, c.edit)) << c.edit;
        // The refused row is still open, and the next round has to start from browsing.
        click(*w, "BBNCANCELA");
    }
    click(*w, "SBINCLUIR");
    // Four zeros have the right length but are no valid code, so the row is refused.
    type(*w, "DBEDTCODIGO", QStringLiteral("0000"));
    type(*w, "DBEDTFANTASIA", QStringLiteral("X"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(lastText(), MENSAGENS(11));
    EXPECT_EQ(count(QStringLiteral("Fornecedor")), 1);
}

// This box opens in the search by code, with room for four digits. Choosing the search by name
// widens it to 20, and the next opening is back at 4.
TEST_F(Partners, SupplierSearchPanel)
{
    auto w = open(catalogue::suppliersRegister());
    // With no supplier in the table the search is refused and the box stays shut.
    click(*w, "SBPROCURA");
    EXPECT_EQ(lastText(), MENSAGENS(10));
    EXPECT_EQ(lastDetail(), QStringLiteral("Fornecedor"));
    EXPECT_FALSE(w->searchBox()->isVisible());
    // Code and name share one text split at "|": section 0 is the code and the rest is the name.
    // The direct insert skips the required fields that the window would ask for.
    for (const char* row : { "0001|CASAS FORMAL", "0002|DINOSAN", "0003|DISTRIBUIDORA" })
        insert(QStringLiteral("Fornecedor"),
            { { QStringLiteral("CODIGO"), QString::fromLatin1(row).section(u'|', 0, 0) },
                { QStringLiteral("FANTASIA"), QString::fromLatin1(row).section(u'|', 1) } });
    // Opened after the inserts, so it reads the three suppliers as it opens.
    auto again = open(catalogue::suppliersRegister());
    click(*again, "SBPROCURA");
    again->selectSearchMode(false);
    EXPECT_EQ(again->searchEdit()->maxLength(), 20);
    // DINOSAN also begins with "DI", so it takes the third letter to tell it from DISTRIBUIDORA.
    QTest::keyClicks(again->searchEdit(), QStringLiteral("dis"));
    EXPECT_EQ(again->rowValue(QStringLiteral("CODIGO")).toString(), QStringLiteral("0003"));
    QTest::keyClick(again->searchEdit(), Qt::Key_Return);
    EXPECT_FALSE(again->searchBox()->isVisible());
    click(*again, "SBPROCURA");
    EXPECT_EQ(again->searchEdit()->maxLength(), 4);
    // Enter on an empty box gives a message but leaves the box in use: the next keys still go into
    // it.
    QTest::keyClick(again->searchEdit(), Qt::Key_Return);
    EXPECT_EQ(lastText(), MENSAGENS(11));
    QTest::keyClicks(again->searchEdit(), QStringLiteral("0002"));
    QTest::keyClick(again->searchEdit(), Qt::Key_Return);
    EXPECT_EQ(again->rowValue(QStringLiteral("FANTASIA")).toString(), QStringLiteral("DINOSAN"));
    // Back in code order once a mode is left.
    click(*again, "SBINCLUIR");
    click(*again, "BBNCANCELA");
    EXPECT_EQ(again->rowValue(0, QStringLiteral("CODIGO")).toString(), QStringLiteral("0001"));
}

// A discount may go up to 99,999 but not reach 100. An empty one is stored as 0.
TEST_F(Partners, AgreementDiscountsAndTheRowWithoutAgreement)
{
    struct Case {
        const char* dynamic; // CONTROLE_MODALIDADE_DINAMICA
        const char* discount; // typed; nullptr: left as the new row starts
        double stored; // -1: refused
    };
    const Case cases[] = {
        { "Sim", "99,999", 99.999 },
        { "Sim", "100", -1 },
        { "Sim", "", 0 },
        { "Não", nullptr, 0 },
        { "Sim", "12,5", 12.5 },
    };
    // Numbers the cases, so each has a code of its own: 01 to 05, with 02 left unused by the
    // refused case.
    int n = 0;
    for (const Case& c : cases) {
        // Set before the window is opened and the row begun: with "Não" a new row starts with the
        // discount "0", otherwise with an empty edit.
        globals().CONTROLE_MODALIDADE_DINAMICA = QString::fromUtf8(c.dynamic);
        auto w = open(catalogue::agreementsRegister());
        messages().clear();
        click(*w, "SBINCLUIR");
        type(*w, "DBEDTCODIGO", QString::number(++n));
        type(*w, "DBEDTDESCRICAO", QStringLiteral("CEDAE"));
        EXPECT_EQ(w->fieldText(QStringLiteral("DESCONTO")),
            QString::fromUtf8(c.dynamic) == QStringLiteral("Não") ? QStringLiteral("0") : QString())
            << n;
        // An empty text and nullptr differ: the first is put into the edit, the second leaves what
        // the new row started with. Both cases end up stored as 0.
        if (c.discount)
            put(*w, "DBEDTDESCONTO", QString::fromLatin1(c.discount));
        click(*w, "BBNCONFIRMA");
        // The window stores the filled code, so the query must look for it in that form: 2 becomes
        // "02".
        const QVariant stored = value(QStringLiteral("SELECT DESCONTO FROM Convenio WHERE CODIGO = :C"),
            { { QStringLiteral(":C"), QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')) } });
        if (c.stored < 0) {
            // A refused row is not in the table and gives an invalid value, whereas a stored 0
            // would be a valid one.
            EXPECT_FALSE(stored.isValid()) << c.discount;
            EXPECT_EQ(lastText(), MENSAGENS(16));
        } else {
            EXPECT_NEAR(stored.toDouble(), c.stored, 1e-9) << (c.discount ? c.discount : "-");
        }
    }

    // The row "99" is there from the start; it is neither altered nor deleted.
    auto w = open(catalogue::agreementsRegister());
    EXPECT_EQ(w->grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    for (int i = 0; i < w->rowCount(); ++i)
        if (w->rowValue(i, QStringLiteral("CODIGO")).toString() == QLatin1String("99"))
            w->setCurrentRow(i);
    // Ends the test if the loop did not reach row 99, as the clicks below would then act on
    // another agreement.
    ASSERT_EQ(w->rowValue(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("SEM CONVÊNIO"));
    messages().clear();
    click(*w, "SBALTERAR");
    click(*w, "SBEXCLUIR");
    ASSERT_EQ(messages().shown().size(), 2);
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Código 99 - SEM CONVÊNIO não pode ser alterado!"));
    EXPECT_EQ(messages().shown()[1].detail, QStringLiteral("Código 99 - SEM CONVÊNIO não pode ser excluído!"));
    EXPECT_EQ(w->mode(), ui::RegisterWindow::Mode::Browse);

    // Typed discounts: "." stays as typed, and Enter refuses 100.
    w->setCurrentRow(0);
    // This is agreement 01, still holding the 99,999 of the first case, so its edit is cleared
    // before typing.
    click(*w, "SBALTERAR");
    QLineEdit* desconto = w->edit(QStringLiteral("DESCONTO"));
    desconto->clear();
    type(*w, "DBEDTDESCONTO", QStringLiteral("100"));
    EXPECT_EQ(lastText(), MENSAGENS(16));
    EXPECT_EQ(w->focusWidget(), desconto);
    desconto->clear();
    // A point is accepted as the decimal mark too: "7.5" is stored as 7.5, just as "12,5" was
    // stored as 12.5 above.
    type(*w, "DBEDTDESCONTO", QStringLiteral("7.5"));
    EXPECT_EQ(desconto->text(), QStringLiteral("7.5"));
    EXPECT_EQ(w->focusWidget(), w->confirmButton());
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Convênio"));
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT DESCONTO FROM Convenio WHERE CODIGO = '01'")).toDouble(), 7.5);
}

// Enter on an empty final code fills in 99, so the range from 03 reaches SEM CONVÊNIO as well. The
// discount of 12.5 is printed with three decimals and a comma, "12,500".
TEST_F(Partners, AgreementListing)
{
    insert(QStringLiteral("Convenio"),
        { { QStringLiteral("CODIGO"), QStringLiteral("03") }, { QStringLiteral("DESCRICAO"), QStringLiteral("CCAA") },
            { QStringLiteral("DESCONTO"), 12.5 } });
    report::OutputOverride output;
    ui::QueryWindow q(db(), catalogue::agreementsQuery());
    q.show();
    type(q, "EDTCODIGOINICIAL", QStringLiteral("3"));
    type(q, "EDTCODIGOFINAL", QString());
    EXPECT_EQ(q.lastEdit()->text(), QStringLiteral("99"));
    q.VIDEO_IMPRESSORA(QStringLiteral("V"));
    const QStringList texts = output->last().texts();
    for (const char* text : { "Consulta de Convênio", "Convênio", "Desconto (%)", "CCAA", "12,500", "SEM CONVÊNIO" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(text))) << text;
}

} // namespace

} // namespace suppliers_dbtest

} // namespace qv::test
