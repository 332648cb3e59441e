/*
 * Drives the account register and the card register through their edits and buttons, then compares
 * messages, focus, mode and table contents with the expected ones. Starting rows go straight into
 * the tables through the fixture, the window is opened, and a test acts on it and reads the result
 * back from the window or from the database. Messages pile up in the fixture's recorder, so tests
 * clear it before a step whose messages they judge. CARTAO_SEM_CONTA outlives a single window, so
 * the test that reads it sets it first.
 */
#include "registerfixture.h"

#include "platform/db/dberror.h"

#include <QCheckBox>
#include <QTableView>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace accounts_dbtest {

namespace {

// Current accounts and the card operators that deposit into them.
class Accounts : public RegisterTest {
protected:
    // Writes past the window and its checks, which lets a test prepare rows or meet the database's
    // own refusal of a duplicate number.
    void addAccount(const char* number, const char* bank, bool flagged = false)
    {
        insert(QStringLiteral("Conta"),
            { { QStringLiteral("CONTACORRENTE"), QString::fromLatin1(number) },
                { QStringLiteral("NUMEROBANCO"), QStringLiteral("001") },
                { QStringLiteral("NOMEBANCO"), QString::fromLatin1(bank) }, { QStringLiteral("AGENCIA"), QStringLiteral("1234") },
                { QStringLiteral("TIPO_CONTA"), flagged ? 1 : 0 } });
    }
    // Expects an entry already begun with Incluir and stops short of Confirma, so the caller can
    // still blank or replace a field.
    void typeAccount(ui::RegisterWindow& w, const char* number, const char* bank)
    {
        type(w, "DBEDTCONTACORRENTE", QString::fromLatin1(number));
        type(w, "DBEDTNOMEBANCO", QString::fromLatin1(bank));
        type(w, "DBEDTNUMEROBANCO", QStringLiteral("341"));
        type(w, "DBEDTAGENCIA", QStringLiteral("0650"));
    }
    // Reads the table, not the window. A NULL would come back as 0 too.
    int flag(const char* number)
    {
        return value(QStringLiteral("SELECT TIPO_CONTA FROM Conta WHERE CONTACORRENTE = :C"),
            { { QStringLiteral(":C"), QString::fromLatin1(number) } })
            .toInt();
    }
    // The order is that of text, not of numbers: 100200 comes before 77 because 1 sorts before 7.
    // The expected lists rely on it.
    QStringList accounts()
    {
        QStringList list;
        db::Query q(db(), QStringLiteral("SELECT CONTACORRENTE FROM Conta ORDER BY CONTACORRENTE"));
        q.exec();
        while (q.next())
            list << q.text(QStringLiteral("CONTACORRENTE"));
        return list;
    }
};

TEST_F(Accounts, AccountEnteredInOnePassAndADuplicateNumberRefused)
{
    addAccount("100200", "ITAU");
    auto w = open(catalogue::accountsRegister());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Contas Corrente"));
    click(*w, "SBINCLUIR");
    // Every field at once; the number is neither completed nor looked up.
    EXPECT_TRUE(w->edit(QStringLiteral("NOMEBANCO"))->isEnabled());
    // The bank goes in lower case on purpose; the stored name is compared in capitals further
    // down.
    typeAccount(*w, "100200", "bradesco");
    EXPECT_EQ(w->codeEdit()->text(), QStringLiteral("100200"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(messages().texts(), (QStringList { MENSAGENS(13) }));
    EXPECT_EQ(accounts(), (QStringList { QStringLiteral("100200") }));
    // The refusal leaves the entry open, so the next step replaces the number alone and confirms
    // again with the other fields as typed.
    EXPECT_EQ(w->mode(), ui::RegisterWindow::Mode::Insert);

    w->codeEdit()->setText(QStringLiteral("77"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(accounts(), (QStringList { QStringLiteral("100200"), QStringLiteral("77") }));
    EXPECT_EQ(
        value(QStringLiteral("SELECT NOMEBANCO FROM Conta WHERE CONTACORRENTE = '77'")).toString(), QStringLiteral("BRADESCO"));
    // No edit filled here carries FILIAL, so its 01 is supplied while the row is written.
    EXPECT_EQ(value(QStringLiteral("SELECT FILIAL FROM Conta WHERE CONTACORRENTE = '77'")).toString(), QStringLiteral("01"));
    EXPECT_EQ(flag("77"), 0);
    EXPECT_EQ(w->currentRow(), 0); // the grid stands on the first account
    // The title changes from the plural at opening to the singular once the register has been
    // used.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Conta Corrente"));

    // The number can be changed, but not into one another account has.
    w->setCurrentRow(1);
    click(*w, "SBALTERAR");
    EXPECT_TRUE(w->codeEdit()->isEnabled());
    w->codeEdit()->setText(QStringLiteral("100200"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(lastText(), MENSAGENS(13));
    // The refused alteration is still open as well, so no second Alterar is needed. The list below
    // shows 77 replaced by 300400, not a third row added.
    w->codeEdit()->setText(QStringLiteral("300400"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(accounts(), (QStringList { QStringLiteral("100200"), QStringLiteral("300400") }));

    // Two stations passing the check at the same moment still cannot store the same number.
    EXPECT_THROW(addAccount("300400", "OUTRA ESTACAO"), db::DbError);
}

TEST_F(Accounts, EveryAccountFieldIsRequired)
{
    // An edit to leave blank and the field name the refusal must give as its detail.
    struct Case {
        const char* edit;
        const char* detail;
    };
    const Case cases[] = { { "DBEDTCONTACORRENTE", "Nº Conta Corrente" }, { "DBEDTNOMEBANCO", "Nome do Banco" },
        { "DBEDTNUMEROBANCO", "Nº do Banco" }, { "DBEDTAGENCIA", "Nº da Agência" } };
    auto w = open(catalogue::accountsRegister());
    for (const Case& c : cases) {
        // Without this, a pass that showed no message could be judged by the detail of the pass
        // before.
        messages().clear();
        click(*w, "SBINCLUIR");
        typeAccount(*w, "555", "CAIXA");
        // The form is complete until this line, so the one blank field is the sole cause of the
        // refusal.
        put(*w, c.edit, QString());
        click(*w, "BBNCONFIRMA");
        // The details hold letters outside ASCII and are read as UTF-8; fromLatin1 would garble
        // them.
        EXPECT_EQ(lastDetail(), QString::fromUtf8(c.detail)) << c.edit;
        EXPECT_EQ(w->focusWidget(), lineEdit(*w, c.edit));
        // Ends the refused entry so that the next pass can begin with Incluir again.
        click(*w, "BBNCANCELA");
    }
    EXPECT_EQ(count(QStringLiteral("Conta")), 0);
    EXPECT_EQ(lineEdit(*w, "DBEDTAGENCIA")->maxLength(), 4);
    // Enter on an empty number names the field its own way; letters cannot be typed.
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTCONTACORRENTE", QStringLiteral("ab"));
    // Confirma said "Nº Conta Corrente" for the same field; the text given on Enter has an extra
    // "de".
    EXPECT_EQ(lastDetail(), QStringLiteral("Nº de Conta Corrente"));
}

TEST_F(Accounts, TheFlaggedAccountKeepsItsFlag)
{
    addAccount("111", "BANCO A", true);
    addAccount("222", "BANCO B");
    auto w = open(catalogue::accountsRegister());
    w->setCurrentRow(0);
    click(*w, "SBALTERAR");
    put(*w, "DBEDTNOMEBANCO", QStringLiteral("BANCO A S.A."));
    click(*w, "BBNCONFIRMA");
    // Silence matters here: the rule of one flagged account must not count the account being
    // altered as its own rival.
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(flag("111"), 1);

    // A second account with the flag is refused; it is written without it.
    w->setCurrentRow(1);
    click(*w, "SBALTERAR");
    w->check(QStringLiteral("TIPO_CONTA"))->setChecked(true);
    click(*w, "BBNCONFIRMA");
    // Compared character for character, including the spelling and the space at the end.
    EXPECT_EQ(lastDetail(), QStringLiteral("Somente um Tipo Conta Correte pode existir ! "));
    EXPECT_EQ(flag("222"), 0);
    EXPECT_EQ(flag("111"), 1);
    // Unlike a duplicate number, this refusal does not keep the alteration open: the message is
    // shown, the row is written with 0 and the window is back to browsing.
    EXPECT_EQ(w->mode(), ui::RegisterWindow::Mode::Browse);
}

TEST_F(Accounts, CardWindowClosesWithoutAnAccount)
{
    // Starts from the opposite of what is expected, so the true found below must come from opening
    // the window.
    catalogue::CARTAO_SEM_CONTA = false;
    auto w = open(catalogue::cardsRegister());
    EXPECT_EQ(messages().texts(), (QStringList { MENSAGENS(70) }));
    qv::test::settle();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(catalogue::CARTAO_SEM_CONTA);

    addAccount("100", "ITAU");
    // Drops the message of the first opening, so the empty list speaks for the second one alone.
    messages().clear();
    auto again = open(catalogue::cardsRegister());
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_FALSE(catalogue::CARTAO_SEM_CONTA);
    // The operator of recurring charges is there from the start and cannot be deleted.
    ASSERT_EQ(again->rowCount(), 1);
    EXPECT_EQ(again->rowValue(QStringLiteral("DESCRICAO")).toString(), QStringLiteral("RECORRENTE"));
    click(*again, "SBEXCLUIR");
    EXPECT_EQ(lastText(), MENSAGENS(63));
    // The refusal comes at Excluir itself; the window never enters its delete mode, so there is
    // nothing to cancel.
    EXPECT_EQ(again->mode(), ui::RegisterWindow::Mode::Browse);
    EXPECT_EQ(count(QStringLiteral("Cartao")), 1);
}

TEST_F(Accounts, CardRateTermLetterAndAccount)
{
    // One text typed into one edit, the message it must raise and what the edit must hold
    // afterwards.
    struct Case {
        const char* edit;
        const char* typed;
        int message; // 0: accepted
        const char* shownAs; // the edit after Enter
    };
    // Refused text may stay or go: 100 stays in the rate, while x is wiped from the letter.
    // Accepted text may be changed: 7 becomes 07, d becomes D, and 1,,5 loses its second comma and
    // reads 1,5. The rows share one open entry, so what the last row of each edit leaves behind is
    // still there after the loop.
    const Case cases[] = {
        { "DBEDTTAXAADM", "99,99", 0, "99,99" },
        { "DBEDTTAXAADM", "99.99", 0, "99.99" },
        { "DBEDTTAXAADM", "100", 16, "100" },
        { "DBEDTTAXAADM", ",", 16, "," },
        { "DBEDTTAXAADM", "1,,5", 0, "1,5" },
        { "DBEDTPRAZO", "7", 0, "07" },
        { "DBEDTPRAZO", "00", 61, "00" },
        { "DBEDTPRAZO", "", 61, "" },
        { "DBEDTCD", "x", 12, "" },
        { "DBEDTCD", "d", 0, "D" },
    };
    // The card window closes at once when there is no account.
    addAccount("100", "ITAU");
    auto w = open(catalogue::cardsRegister());
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTCODIGO", QStringLiteral("1"));
    for (const Case& c : cases) {
        messages().clear();
        // Empties the edit so that shownAs does not depend on what the case before left in it.
        put(*w, c.edit, QString());
        type(*w, c.edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(lineEdit(*w, c.edit)->text(), QString::fromLatin1(c.shownAs)) << c.edit << " " << c.typed;
        if (c.message)
            EXPECT_EQ(lastText(), MENSAGENS(c.message)) << c.edit << " " << c.typed;
        else
            EXPECT_TRUE(messages().shown().isEmpty()) << c.edit << " " << c.typed;
    }

    // Confirma: the account must be one of the list; nothing can be typed into it.
    put(*w, "DBEDTDESCRICAO", QStringLiteral("VISA"));
    // The letter is not filled in here: the D stored below is left from the last row of the table,
    // so a row added after it could change that result.
    put(*w, "DBEDTTAXAADM", QStringLiteral("3,25"));
    put(*w, "DBEDTPRAZO", QStringLiteral("7"));
    auto* box = w->findChild<QComboBox*>(QStringLiteral("DBCBCONTA"));
    box->setFocus();
    // 100 is an account that exists, so the box stays empty because typing is ignored, not because
    // the number is unknown.
    QTest::keyClicks(box, QStringLiteral("100"));
    EXPECT_TRUE(box->currentText().isEmpty());
    messages().clear();
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(lastDetail(), QStringLiteral("Nº de Conta"));
    choose(*w, "DBCBCONTA", QStringLiteral("100"));
    click(*w, "BBNCONFIRMA");
    db::Query q(db(), QStringLiteral("SELECT * FROM Cartao WHERE CODIGO = '01'"));
    ASSERT_TRUE(q.first());
    // The term was put as 7, without its leading zero, and the rate with a comma; both must arrive
    // as plain numbers, 7 and 3.25.
    EXPECT_EQ(q.value(QStringLiteral("DIAS_PRAZO")).toInt(), 7);
    EXPECT_DOUBLE_EQ(q.value(QStringLiteral("TAXA_ADM")).toDouble(), 3.25);
    EXPECT_EQ(q.text(QStringLiteral("CREDITO_DEBITO")), QStringLiteral("D"));
    EXPECT_EQ(q.text(QStringLiteral("CONTA_CORRENTE")), QStringLiteral("100"));
    EXPECT_EQ(q.text(QStringLiteral("FILIAL")), QStringLiteral("01"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Cartões de Crédito"));
}

TEST_F(Accounts, CardRowsAreCheckedBeforeADeleteToo)
{
    addAccount("100", "ITAU");
    // The window would refuse the letter X, so the row is inserted directly.
    insert(QStringLiteral("Cartao"),
        { { QStringLiteral("CODIGO"), QStringLiteral("05") }, { QStringLiteral("DESCRICAO"), QStringLiteral("ANTIGO") },
            { QStringLiteral("DIAS_PRAZO"), 30 }, { QStringLiteral("TAXA_ADM"), 2 },
            { QStringLiteral("CONTA_CORRENTE"), QStringLiteral("100") },
            { QStringLiteral("CREDITO_DEBITO"), QStringLiteral("X") } });
    auto w = open(catalogue::cardsRegister());
    w->setCurrentRow(0);
    ASSERT_EQ(w->rowValue(QStringLiteral("CODIGO")).toString(), QStringLiteral("05"));
    EXPECT_EQ(w->fieldText(QStringLiteral("CONTA_CORRENTE")), QStringLiteral("100"));
    click(*w, "SBEXCLUIR");
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(lastDetail(), QStringLiteral("C para Crédito ou D para Débito"));
    // The row with code 05 and the operator present from the start are both still there.
    EXPECT_EQ(count(QStringLiteral("Cartao")), 2);
    // Leaves the delete, after which the same row is repaired through Alterar, changing the letter
    // alone.
    click(*w, "BBNCANCELA");
    click(*w, "SBALTERAR");
    put(*w, "DBEDTCD", QStringLiteral("C"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(value(QStringLiteral("SELECT CREDITO_DEBITO FROM Cartao WHERE CODIGO = '05'")).toString(), QStringLiteral("C"));
}

} // namespace

} // namespace accounts_dbtest

} // namespace qv::test
