/*
 * Drives the windows for products, groups and stock events, and the product listing, against a
 * test database through the object names of their controls. Rows are either inserted straight into
 * the tables or entered through a window, and the checks then look at the messages raised, the
 * state of the window and what the tables hold. Messages pile up in one shared recorder, so it is
 * cleared before a step whose count of messages or last text matters. The listing is captured by
 * an output override and read back as texts, page by page.
 */
#include "registerfixture.h"

#include "platform/report/output.h"

#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace products_dbtest {

namespace {

// The shop's registers: products, their groups and the stock events.
class Stock : public RegisterTest {
protected:
    // Writes the row directly, so the code must come already filled to two digits: the window's
    // own filling, "5" to "05", does not run here. Both texts are read as Latin-1, so keep them to
    // plain ASCII.
    void addGroup(const char* code, const char* name)
    {
        insert(QStringLiteral("Grupo"),
            { { QStringLiteral("GRUPO"), QString::fromLatin1(code) },
                { QStringLiteral("DESCRICAO"), QString::fromLatin1(name) } });
    }
    // Goes round the window: nothing fills the code to thirteen digits or checks that the group
    // exists, which lets a test seed a product whose group is later deleted. The code and name are
    // QString because some callers pass accents or built texts.
    void addProduct(const QString& code, const QString& name, const char* group, double price = 5)
    {
        insert(QStringLiteral("Produtos"),
            { { QStringLiteral("CODIGO"), code }, { QStringLiteral("DESCRICAO"), name },
                { QStringLiteral("GRUPO"), QString::fromLatin1(group) }, { QStringLiteral("PRECO_VENDA"), price },
                { QStringLiteral("ULTIMO_CUSTO"), 2.5 }, { QStringLiteral("SALDO"), 10 } });
    }
    // Enters and confirms one product as a user would, and leaves it to the caller to look at the
    // messages. The window must be browsing, and the group must already be in the table. Each
    // typed text ends with Enter, so an edit's own filling and checks run before the next edit is
    // reached.
    void newProduct(ui::RegisterWindow& w, const QString& code, const char* group)
    {
        click(w, "SBINCLUIR");
        type(w, "DBEDTCODIGO", code);
        type(w, "DBEDTDESCRICAO", QStringLiteral("AGUA MINERAL"));
        type(w, "EDTGRUPO", QString::fromLatin1(group));
        type(w, "DBEDTPRECO_VENDA", QStringLiteral("3,50"));
        click(w, "BBNCONFIRMA");
    }
    // The label's text shows which group a typed or picked code was resolved to.
    QString groupName(ui::RegisterWindow& w) { return w.findChild<QLabel*>(QStringLiteral("LBLDESCRICAOGRUPO"))->text(); }
};

// Codes are filled with zeros on the left: "123" is stored as 0000000000123, while a code that
// already has thirteen digits stays as typed. The filled form is also what is compared when
// looking for a duplicate.
TEST_F(Stock, ProductCodesAreFilledToThirteen)
{
    auto w = open(catalogue::productsRegister());
    // The table of groups is still empty, so the insert is refused before a new row is begun; the
    // mode check shows that nothing is left half open.
    click(*w, "SBINCLUIR");
    EXPECT_EQ(messages().shown().size(), 1); // a product needs a group
    EXPECT_EQ(lastText(), MENSAGENS(10));
    EXPECT_EQ(lastDetail(), QStringLiteral("Grupo"));
    EXPECT_EQ(w->mode(), ui::RegisterWindow::Mode::Browse);

    addGroup("05", "BEBIDAS");
    // The refusal above is still recorded, and the check for no messages below would fail on it.
    messages().clear();
    // The group goes in once short and once full; the short "5" must reach the row as 05.
    newProduct(*w, QStringLiteral("123"), "5");
    newProduct(*w, QStringLiteral("7891234567890"), "05");
    EXPECT_TRUE(messages().shown().isEmpty());
    // Codes are sorted as text, which agrees with their order as numbers because they have equal
    // length: 0000000000123 comes before 7891234567890.
    db::Query q(db(), QStringLiteral("SELECT * FROM Produtos ORDER BY CODIGO"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(QStringLiteral("CODIGO")), QStringLiteral("0000000000123"));
    EXPECT_EQ(q.text(QStringLiteral("GRUPO")), QStringLiteral("05"));
    EXPECT_EQ(q.value(QStringLiteral("ULTIMO_CUSTO")).toDouble(), 0.0);
    EXPECT_EQ(q.value(QStringLiteral("SALDO")).toDouble(), 0.0);
    // The typed "3,50" is compared as 350 whole cents, so no rounding tolerance is needed.
    EXPECT_EQ(Money::fromVariant(q.value(QStringLiteral("PRECO_VENDA"))), Money::fromCents(350));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.text(QStringLiteral("CODIGO")), QStringLiteral("7891234567890"));

    // The same code again, and the code of zeros.
    click(*w, "SBINCLUIR");
    // "0123" fills to the same 0000000000123 as the first product, and the duplicate is told on
    // Enter, without waiting for Confirma.
    type(*w, "DBEDTCODIGO", QStringLiteral("0123"));
    EXPECT_EQ(lastText(), MENSAGENS(13));
    type(*w, "DBEDTCODIGO", QStringLiteral("0"));
    type(*w, "DBEDTDESCRICAO", QStringLiteral("X"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(lastText(), MENSAGENS(11));
    // Still the two products from above: neither the duplicate nor the code of zeros was written.
    EXPECT_EQ(count(QStringLiteral("Produtos")), 2);
}

// Typing a code and picking a row must end alike: the two-digit code in the edit and the group's
// name in the label.
TEST_F(Stock, ProductGroupIsTypedOrPicked)
{
    addGroup("01", "CANTINA");
    addGroup("05", "BEBIDAS");
    auto w = open(catalogue::productsRegister());
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTCODIGO", QStringLiteral("1"));
    type(*w, "DBEDTDESCRICAO", QStringLiteral("SUCO"));
    // focusWidget() tells which child of this window would hold the focus, so the check does not
    // need the window to be the active one on the desktop.
    EXPECT_EQ(w->focusWidget(), lineEdit(*w, "EDTGRUPO"));
    // There is no group 07. The edit is emptied, so the unknown code does not stay behind to be
    // confirmed.
    type(*w, "EDTGRUPO", QStringLiteral("7"));
    EXPECT_EQ(lastText(), MENSAGENS(11));
    EXPECT_TRUE(lineEdit(*w, "EDTGRUPO")->text().isEmpty());
    type(*w, "EDTGRUPO", QStringLiteral("5"));
    EXPECT_EQ(lineEdit(*w, "EDTGRUPO")->text(), QStringLiteral("05"));
    EXPECT_EQ(groupName(*w), QStringLiteral("BEBIDAS"));
    EXPECT_EQ(w->focusWidget(), lineEdit(*w, "DBEDTPRECO_VENDA"));

    // The edit holds 05 at this point. Row 0 of the picker is 01, so the pick has to replace both
    // the code and the name already shown.
    click(*w, "SBGRUPO");
    QTableView* picker = w->lookupGrid(QStringLiteral("GRUPO"));
    ASSERT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->objectName(), QStringLiteral("DBGGRUPO"));
    w->pickLookup(QStringLiteral("GRUPO"), 0);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(lineEdit(*w, "EDTGRUPO")->text(), QStringLiteral("01"));
    EXPECT_EQ(groupName(*w), QStringLiteral("CANTINA"));

    // Confirma asks for the group before the description, then for the price.
    put(*w, "EDTGRUPO", QString());
    // put() sends no Enter, so emptying the edits sets off none of the Enter checks and the
    // refusals below come from Confirma.
    put(*w, "DBEDTDESCRICAO", QString());
    messages().clear();
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(lastDetail(), QStringLiteral("Grupo"));
    put(*w, "EDTGRUPO", QStringLiteral("01"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(lastDetail(), QStringLiteral("Descrição"));
    put(*w, "DBEDTDESCRICAO", QStringLiteral("SUCO"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(lastDetail(), QStringLiteral("Valor"));
    EXPECT_EQ(count(QStringLiteral("Produtos")), 0);
}

TEST_F(Stock, ProductSearchBox)
{
    addGroup("01", "CANTINA");
    // The names are chosen to be close: AGUA and ÁGUA MINERAL begin alike once accents are set
    // aside, so "agua m" must pass over the first and stop at the second.
    addProduct(QStringLiteral("0000000000002"), QStringLiteral("BARRA DE CEREAL"), "01");
    addProduct(QStringLiteral("7891234567890"), QStringLiteral("AGUA"), "01");
    addProduct(QStringLiteral("0000000000010"), QStringLiteral("SUCO"), "01");
    addProduct(QStringLiteral("0000000000011"), QStringLiteral("AÇAÍ"), "01");
    addProduct(QStringLiteral("0000000000012"), QStringLiteral("ÁGUA MINERAL"), "01");
    auto w = open(catalogue::productsRegister());
    click(*w, "SBPROCURA");
    ASSERT_TRUE(w->searchBox()->isVisible());
    EXPECT_FALSE(w->searchCodeMode()); // the name first
    QLineEdit* search = lineEdit(*w, "EDTCODIGO");
    // Keys are sent one by one, since setText() would go round the input rules: "su1" must lose
    // its digit and turn to capitals.
    QTest::keyClicks(search, QStringLiteral("su1"));
    EXPECT_EQ(search->text(), QStringLiteral("SU")); // no digits by name
    EXPECT_EQ(w->rowValue(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("SUCO"));
    // Enter on a hit writes code and name into the box and keeps it open, unlike the suppliers'
    // box, which closes.
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(search->text(), QStringLiteral("0000000000010 - SUCO"));
    EXPECT_TRUE(w->searchBox()->isVisible());
    // Case and accents aside.
    for (const auto& [typed, found] : { std::pair { "acai", "AÇAÍ" }, std::pair { "agua m", "ÁGUA MINERAL" } }) {
        // The box still holds the text of the last hit, and new keys would be added to it.
        search->clear();
        QTest::keyClicks(search, QString::fromLatin1(typed));
        EXPECT_EQ(w->rowValue(QStringLiteral("DESCRICAO")).toString(), QString::fromUtf8(found)) << typed;
    }

    // True chooses the search by code. The last name typed is not cleared here, so the change of
    // mode has to make room for the thirteen digits.
    w->selectSearchMode(true);
    QTest::keyClicks(search, QStringLiteral("7891234567890"));
    EXPECT_EQ(w->rowValue(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("AGUA"));
    search->clear();
    // No product has the code 99. After Enter the miss is told, the box is emptied and the cursor
    // stands on the first row.
    QTest::keyClicks(search, QStringLiteral("99"));
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(lastText(), MENSAGENS(12));
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(w->currentRow(), 0);
    click(*w, "BBNCANCELAP");
    EXPECT_FALSE(w->searchBox()->isVisible());
    EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("SBINCLUIR"))->isEnabled());
}

TEST_F(Stock, ProductListingBreaksByGroup)
{
    // Three products go into group 01 and sixty into 02, enough to carry the second group over to
    // another page, which the continuation heading needs.
    addGroup("01", "CANTINA");
    addGroup("02", "BEBIDAS");
    for (int i = 1; i <= 3; ++i)
        addProduct(QStringLiteral("%1").arg(i, 13, 10, QLatin1Char('0')), QStringLiteral("LANCHE %1").arg(i), "01");
    for (int i = 4; i <= 63; ++i)
        addProduct(QStringLiteral("%1").arg(i, 13, 10, QLatin1Char('0')), QStringLiteral("BEBIDA %1").arg(i), "02");
    report::OutputOverride output;
    ui::QueryWindow q(db(), catalogue::productsQuery());
    q.show();
    // The empty final code leaves the range open at the end, so the listing runs through product
    // 63.
    type(q, "EDTCODIGOINICIAL", QStringLiteral("1"));
    EXPECT_EQ(q.firstEdit()->text(), QStringLiteral("0000000000001"));
    type(q, "EDTCODIGOFINAL", QString());
    q.VIDEO_IMPRESSORA(QStringLiteral("V"));
    ASSERT_EQ(output->jobs.size(), 1u);
    const report::Document& doc = output->last();
    ASSERT_GE(doc.pages().size(), 2u);
    const QStringList first = doc.texts(0);
    const QStringList second = doc.texts(1);
    EXPECT_TRUE(first.contains(QStringLiteral("Grupo : 01 CANTINA")));
    EXPECT_TRUE(first.contains(QStringLiteral("Grupo : 02 BEBIDAS")));
    // Both groups begin on the first page, so neither is a continuation there. The texts are
    // joined because contains() on a list compares whole items and would miss "cont." inside a
    // heading.
    EXPECT_FALSE(first.join(u'|').contains(QStringLiteral("cont.")));
    EXPECT_TRUE(second.contains(QStringLiteral("Grupo : 02 BEBIDAS    cont.")));
    // With the multiline option ^ and $ match at each line of the dump, so the whole pattern must
    // fit one line. That ties the heading to the continuation of GRUPO, which the plain list of
    // texts cannot show.
    const QRegularExpression continuation(
        QStringLiteral("^2 continuation:GRUPO text .*\"Grupo : 02 BEBIDAS    cont[.]\"$"), QRegularExpression::MultilineOption);
    EXPECT_TRUE(doc.dump().contains(continuation)) << doc.dump().toStdString();
    // A count under each group.
    const QStringList all = doc.texts();
    // The figure is the text right after its label, hence the index plus one: 3 for the first
    // group and 60 for the last.
    EXPECT_EQ(all.count(QStringLiteral("Total de Produtos : ")), 2);
    const int firstTotal = int(all.indexOf(QStringLiteral("Total de Produtos : ")));
    EXPECT_EQ(all.at(firstTotal + 1), QStringLiteral("3"));
    EXPECT_EQ(all.at(all.lastIndexOf(QStringLiteral("Total de Produtos : ")) + 1), QStringLiteral("60"));
    for (const char* head : { "Útimo Custo", "Preço de Venda", "Saldo" })
        EXPECT_TRUE(all.contains(QString::fromUtf8(head))) << head;

    // "Sem" leaves the three columns out; code and name stay, grouped and counted.
    for (const char* option : { "RGCUSTO", "RGSALDO", "RGPRECO" })
        q.setOption(QString::fromLatin1(option), 1);
    // The range is now open at the start and ends at 3, which leaves the three products of group
    // 01: one group, so one total.
    type(q, "EDTCODIGOINICIAL", QString());
    type(q, "EDTCODIGOFINAL", QStringLiteral("3"));
    q.VIDEO_IMPRESSORA(QStringLiteral("V"));
    const QStringList narrow = output->last().texts();
    for (const char* head : { "Útimo Custo", "Preço de Venda", "Saldo" })
        EXPECT_FALSE(narrow.contains(QString::fromUtf8(head))) << head;
    // LANCHE 3 is the last code within the range and BEBIDA 4 the first beyond it: the final code
    // itself is included.
    EXPECT_TRUE(narrow.contains(QStringLiteral("LANCHE 3")));
    EXPECT_FALSE(narrow.contains(QStringLiteral("BEBIDA 4")));
    EXPECT_EQ(narrow.count(QStringLiteral("Total de Produtos : ")), 1);
}

// Deleting a group does not look at the products that name it: they keep the code, and the
// products window tells of the missing group afterwards.
TEST_F(Stock, GroupsHoldCodeAndNameAndGoEvenWhileNamed)
{
    auto w = open(catalogue::groupsRegister());
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTCODIGO", QStringLiteral("7"));
    EXPECT_EQ(w->codeEdit()->text(), QStringLiteral("07"));
    type(*w, "DBEDTDESCRICAO", QStringLiteral("cantina"));
    EXPECT_EQ(w->focusWidget(), w->confirmButton());
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(value(QStringLiteral("SELECT DESCRICAO FROM Grupo WHERE GRUPO = '07'")).toString(), QStringLiteral("CANTINA"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Grupos"));
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTCODIGO", QStringLiteral("07"));
    EXPECT_EQ(lastText(), MENSAGENS(13));
    // The refused insert is still open; cancelling it returns to browsing, from where the delete
    // below starts.
    click(*w, "BBNCANCELA");

    addProduct(QStringLiteral("0000000000001"), QStringLiteral("PASTEL"), "07");
    click(*w, "SBEXCLUIR");
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(count(QStringLiteral("Grupo")), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT GRUPO FROM Produtos")).toString(), QStringLiteral("07"));

    // The product now names a group that is gone: told when it is shown, and it cannot be altered.
    messages().clear();
    // Another group keeps the table from being empty, so the message on opening concerns the
    // missing 07 and not a lack of groups.
    addGroup("01", "OUTRO");
    auto products = open(catalogue::productsRegister());
    EXPECT_EQ(lastText(), MENSAGENS(11));
    click(*products, "SBALTERAR");
    EXPECT_EQ(products->mode(), ui::RegisterWindow::Mode::Browse);
}

// The two seeded events can be neither altered nor deleted, but a new one can be added once its
// type is chosen.
TEST_F(Stock, StockEvents)
{
    insert(QStringLiteral("Eventos"),
        { { QStringLiteral("CODIGO"), QStringLiteral("01") }, { QStringLiteral("DESCRICAO"), QStringLiteral("COMPRA") },
            { QStringLiteral("TIPO"), QStringLiteral("C") } });
    insert(QStringLiteral("Eventos"),
        { { QStringLiteral("CODIGO"), QStringLiteral("99") }, { QStringLiteral("DESCRICAO"), QStringLiteral("ESTORNO") },
            { QStringLiteral("TIPO"), QStringLiteral("D") } });
    auto w = open(catalogue::eventsRegister());
    for (int row : { 0, 1 }) {
        w->setCurrentRow(row);
        messages().clear();
        // The second click works because the first is refused without leaving Browse. Each click
        // adds one message, so they are read by position: altering first, deleting second.
        click(*w, "SBALTERAR");
        click(*w, "SBEXCLUIR");
        ASSERT_EQ(messages().shown().size(), 2);
        EXPECT_EQ(messages().shown()[0].text, MENSAGENS(26));
        EXPECT_EQ(messages().shown()[1].text, MENSAGENS(63));
        EXPECT_EQ(messages().shown()[1].detail, QStringLiteral("Eventos"));
        EXPECT_EQ(w->mode(), ui::RegisterWindow::Mode::Browse);
    }
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTCODIGO", QStringLiteral("2"));
    type(*w, "DBEDTDESCRICAO", QStringLiteral("DEVOLUCAO"));
    // No type has been chosen yet, so Confirma names that field and the table keeps its two rows.
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(lastDetail(), QStringLiteral("Tipo (Crédito ou Débito)"));
    EXPECT_EQ(count(QStringLiteral("Eventos")), 2);
    // The buttons are reached through their group, by position: the second one is stored as "D".
    w->findChild<QWidget*>(QStringLiteral("DBRGTIPO"))->findChildren<QRadioButton*>().at(1)->click();
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(value(QStringLiteral("SELECT TIPO FROM Eventos WHERE CODIGO = '02'")).toString(), QStringLiteral("D"));
    EXPECT_EQ(w->rowValue(QStringLiteral("CODIGO")).toString(), QStringLiteral("99")); // the last row after a write
}

} // namespace

} // namespace products_dbtest

} // namespace qv::test
