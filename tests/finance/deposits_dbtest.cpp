/*
 * Checks the bank deposit and transfer registers, the queries over them and the deposit report
 * against a test database, along with the refusals of the payable and receivable registers. The
 * first fixture adds two accounts and opens a register window, which the tests fill by keys, by
 * picking from lists or by setting fields, and then confirm. Results are read from the tables and
 * from the shared message log. The second fixture skips the windows when it saves deposits, and
 * compares the report's totals with sums worked out by hand.
 */
#include "finance/depositreportwindow.h"
#include "finance/depositwindows.h"
#include "finance/entrywindows.h"

#include "../members/refusewrites.h"
#include "core/dates.h"
#include "finance/numberedrows.h"
#include "financefixture.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "support/widgets.h"

#include "platform/ui/periodedits.h"
#include <QComboBox>
#include <QLineEdit>
#include <QSqlRecord>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace deposits_dbtest {
namespace {

// Gives the tests two accounts with different banks and agencies, so that a field filled from the
// wrong account shows at once.
class DepositsTest : public FinanceTest {
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        // Bank and agency are kept as text: 001 and 0555 would lose their zeros as numbers.
        for (const auto& [number, bank, agency] :
            { std::tuple { "11111-1", "001", "1234" }, std::tuple { "22222-2", "237", "0555" } })
            db::insertRow(db(), QStringLiteral("Conta"),
                { { QStringLiteral("CONTACORRENTE"), QString::fromLatin1(number) },
                    { QStringLiteral("NUMEROBANCO"), QString::fromLatin1(bank) },
                    { QStringLiteral("AGENCIA"), QString::fromLatin1(agency) }, { QStringLiteral("TIPO_CONTA"), 0 } });
    }
    // The caller owns the window, which goes away at the end of the test's scope. It is activated
    // here because many tests check where the focus stands.
    std::unique_ptr<ui::RegisterWindow> open(ui::RegisterConfig config)
    {
        auto w = std::make_unique<ui::RegisterWindow>(db(), std::move(config));
        activate(*w);
        return w;
    }
    // Chooses an account as a keyboard user does. Setting the index from code does not make the
    // combo box emit activated, so it is the Return that makes the register take the account.
    static void pick(ui::RegisterWindow& w, const QString& column, const QString& account)
    {
        QComboBox* list = w.list(column);
        list->setFocus();
        list->setCurrentIndex(list->findText(account));
        press(Qt::Key_Return);
    }
    // The detail names the field refused or the table that failed. With no message it is an empty
    // string, so a test can print it without first checking that there was one.
    static QString lastDetail() { return messages().shown().isEmpty() ? QString() : messages().shown().last().detail; }
};

// The number after 00012 is 00013, and 99999 is followed by 00001, as the number has five digits
// and zero is not used.
TEST_F(DepositsTest, DepositNumbersFollowTheLastAndComeRound)
{
    for (const auto& [last, next] : { std::pair { "00012", "00013" }, std::pair { "99999", "00001" } }) {
        // Leaves the row inserted next as the single one, so the new number can follow from
        // nothing else.
        db().exec(QStringLiteral("DELETE FROM Deposito"));
        db::insertRow(db(), QStringLiteral("Deposito"), { { QStringLiteral("LANCAMENTO"), QString::fromLatin1(last) } });
        // The row goes in without an ID or a number; the save puts the number it took into
        // row.number.
        finance::NumberedRow row { QStringLiteral("Deposito"), QStringLiteral("Deposito"), QVariant(), QString() };
        ASSERT_EQ(finance::saveNumberedRow(db(), row, { { QStringLiteral("HISTORICO"), QStringLiteral("X") } }),
            db::PostingResult::Committed);
        EXPECT_EQ(row.number, QString::fromLatin1(next));
    }
}

// The receptionist's way: Incluir, the date, the history, the account, the
// values, Confirma, with keys alone.
TEST_F(DepositsTest, ADepositEnteredWithKeysAlone)
{
    auto w = open(finance::depositsRegister());
    click(*w, "SBINCLUIR");
    // With no deposit in the table, the number shown on Incluir is 00001.
    EXPECT_EQ(w->codeEdit()->text(), QStringLiteral("00001"));
    EXPECT_EQ(w->fieldText(QStringLiteral("DATA")), QStringLiteral("15/06/2025"));
    ASSERT_EQ(focused(), QStringLiteral("DBEDTDATADEPOSITO"));
    // Eight digits without slashes are enough; the date is stored as 3 June 2025.
    keys(QStringLiteral("03062025"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("DBEDTHISTORICO"));
    // Typed in small letters and stored in capitals, as the row read back below shows.
    keys(QStringLiteral("faturamento manha"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("DBCBCONTA"));
    pick(*w, QStringLiteral("NCONTA"), QStringLiteral("22222-2"));
    EXPECT_EQ(w->fieldText(QStringLiteral("BANCO")), QStringLiteral("237"));
    EXPECT_EQ(w->fieldText(QStringLiteral("AGENCIA")), QStringLiteral("0555"));
    ASSERT_EQ(focused(), QStringLiteral("DBEDTVALOR_D"));
    // Leaves the first value empty. It is accepted because the other value is filled, and it is
    // stored as zero.
    press(Qt::Key_Tab);
    ASSERT_EQ(focused(), QStringLiteral("DBEDTVALOR_C"));
    // The point counts as a decimal mark here: 50.5 is stored as 50,50. Another test types 10.000
    // and gets ten thousand, so the digits after the point make the difference.
    keys(QStringLiteral("50.5"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("BBNCONFIRMA"));
    screenshot(*w, "86-deposito.png");
    press(Qt::Key_Return);
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'/').toStdString();
    // Nobody typed USUARIO, FILIAL, BANCO or AGENCIA: the register fills the first two, and the
    // other two come with the account.
    EXPECT_EQ(rows(QStringLiteral("SELECT LANCAMENTO, HISTORICO, NCONTA, BANCO, AGENCIA, USUARIO, FILIAL FROM Deposito")),
        QStringList { QStringLiteral("00001|FATURAMENTO MANHA|22222-2|237|0555|07|01") });
    EXPECT_TRUE(Money::fromVariant(value(QStringLiteral("SELECT VALOR_D FROM Deposito"))).isZero());
    EXPECT_EQ(Money::fromVariant(value(QStringLiteral("SELECT VALOR_C FROM Deposito"))), *Money::parse(QStringLiteral("50,5")));
    EXPECT_EQ(db::dateFromDatabase(value(QStringLiteral("SELECT DATA FROM Deposito"))), QDate(2025, 6, 3));

    // Changing the account refreshes the bank and agency.
    click(*w, "SBALTERAR");
    // Editing must replace the bank and agency as well; otherwise the row would pair account
    // 11111-1 with bank 237.
    pick(*w, QStringLiteral("NCONTA"), QStringLiteral("11111-1"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(rows(QStringLiteral("SELECT LANCAMENTO, NCONTA, BANCO, AGENCIA FROM Deposito")),
        QStringList { QStringLiteral("00001|11111-1|001|1234") });
}

// Goes through the limits of each check on one window: refused values leave it open, and the same
// entry is corrected until it is saved.
TEST_F(DepositsTest, DepositChecks)
{
    auto w = open(finance::depositsRegister());
    click(*w, "SBINCLUIR");
    w->setFieldText(QStringLiteral("DATA"), QStringLiteral("31/12/1899"));
    w->setFieldText(QStringLiteral("HISTORICO"), QStringLiteral("X"));
    w->setFieldText(QStringLiteral("NCONTA"), QStringLiteral("11111-1"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(lastDetail(), QStringLiteral("Data Deposito"));
    // The first day accepted. That the refusal moves on to the value shows the date has passed,
    // one day after the refused 31/12/1899.
    w->setFieldText(QStringLiteral("DATA"), QStringLiteral("01/01/1900"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(lastDetail(), QStringLiteral("Valor"));
    // This account is well formed but not in Conta, and is refused under the same name as a
    // missing one.
    w->setFieldText(QStringLiteral("NCONTA"), QStringLiteral("33333-3"));
    // A zero that was typed counts as a value. Once the account is right again the deposit is
    // saved with it, whereas with both values empty it was refused.
    w->setFieldText(QStringLiteral("VALOR_D"), QStringLiteral("0"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(lastDetail(), QStringLiteral("Nº de Conta"));
    EXPECT_EQ(count(QStringLiteral("Deposito")), 0);
    w->setFieldText(QStringLiteral("NCONTA"), QStringLiteral("11111-1"));
    // Clears the earlier refusals, so the empty log below speaks for the last click alone.
    messages().clear();
    click(*w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(count(QStringLiteral("Deposito")), 1);
}

// An account picked with the arrows or the mouse is taken as Enter takes it:
// its bank and agency shown, and the focus on to where the next field is typed.
TEST_F(DepositsTest, AnAccountPickedIsTakenAsByEnter)
{
    for (const char* how : { "arrows", "mouse" }) {
        SCOPED_TRACE(how);
        // Both tables are emptied because the second round reads them back expecting one row, as
        // the first does.
        db().exec(QStringLiteral("DELETE FROM Deposito"));
        db().exec(QStringLiteral("DELETE FROM TransfCC"));
        // Does the same choice in two ways without pressing Return, so a register that took the
        // account on Return alone would fail here.
        const auto choose = [how](QComboBox* list, const QString& account) {
            list->setFocus();
            if (QLatin1String(how) == QLatin1String("arrows")) {
                // Standing on the item before it, one arrow down picks it.
                list->setCurrentIndex(list->findText(account) - 1);
                press(Qt::Key_Down);
            } else {
                // What the list's popup does when an item is clicked.
                const int i = list->findText(account);
                list->setCurrentIndex(i);
                // Setting the index from code emits currentIndexChanged but not activated, so the
                // signal a click would cause is sent by hand.
                emit list->activated(i);
            }
        };
        auto deposit = open(finance::depositsRegister());
        click(*deposit, "SBINCLUIR");
        deposit->setFieldText(QStringLiteral("HISTORICO"), QStringLiteral("DEP"));
        choose(deposit->list(QStringLiteral("NCONTA")), QStringLiteral("22222-2"));
        EXPECT_EQ(deposit->fieldText(QStringLiteral("BANCO")), QStringLiteral("237"));
        EXPECT_EQ(deposit->fieldText(QStringLiteral("AGENCIA")), QStringLiteral("0555"));
        // No key was pressed to move on; taking the account carries the focus to the value.
        ASSERT_EQ(focused(), QStringLiteral("DBEDTVALOR_D"));
        keys(QStringLiteral("1.234,56"));
        press(Qt::Key_Return);
        // The point groups thousands in this case, and the stored value is 10000, not 10.
        keys(QStringLiteral("10.000"));
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), QStringLiteral("BBNCONFIRMA"));
        if (QLatin1String(how) == QLatin1String("mouse"))
            screenshot(*deposit, "129-deposito.png");
        press(Qt::Key_Return);
        EXPECT_TRUE(messages().shown().isEmpty()) << lastDetail().toStdString();
        EXPECT_EQ(rows(QStringLiteral("SELECT NCONTA, BANCO, AGENCIA FROM Deposito")),
            QStringList { QStringLiteral("22222-2|237|0555") });
        EXPECT_EQ(
            Money::fromVariant(value(QStringLiteral("SELECT VALOR_D FROM Deposito"))), *Money::parse(QStringLiteral("1234,56")));
        EXPECT_EQ(Money::fromVariant(value(QStringLiteral("SELECT VALOR_C FROM Deposito"))), Money::fromReais(10000));

        auto transfer = open(finance::transfersRegister());
        click(*transfer, "SBINCLUIR");
        transfer->setFieldText(QStringLiteral("HISTORICO"), QStringLiteral("TRANSF"));
        // Each account must fill its own side: the origin gives bank 001 and the destination
        // agency 0555, and the focus goes from origin to destination to value.
        choose(transfer->list(QStringLiteral("Conta_Origem")), QStringLiteral("11111-1"));
        EXPECT_EQ(transfer->fieldText(QStringLiteral("Banco_Origem")), QStringLiteral("001"));
        ASSERT_EQ(focused(), QStringLiteral("DBCBCONTADESTINO"));
        choose(transfer->list(QStringLiteral("Conta_Destino")), QStringLiteral("22222-2"));
        EXPECT_EQ(transfer->fieldText(QStringLiteral("Agencia_Destino")), QStringLiteral("0555"));
        ASSERT_EQ(focused(), QStringLiteral("DBEDTVALOR"));
        keys(QStringLiteral("1.234,56"));
        press(Qt::Key_Return);
        // The first Return leaves the value field and this one presses Confirma.
        press(Qt::Key_Return);
        EXPECT_TRUE(messages().shown().isEmpty()) << lastDetail().toStdString();
        EXPECT_EQ(
            Money::fromVariant(value(QStringLiteral("SELECT Valor FROM TransfCC"))), *Money::parse(QStringLiteral("1234,56")));
    }
}

// Confirma's refusals come in the order the registers check them: the date
// with its year first, the value last.
TEST_F(DepositsTest, RefusalsInTheirOrder)
{
    // Type 05 must exist for both payables and receivables. Without it the cases that fill TIPO
    // would stop at the type and not get as far as the history or the value.
    addType(QStringLiteral("TipoApagar"), QStringLiteral("05"), QStringLiteral("ALUGUEL"));
    addType(QStringLiteral("TipoAreceber"), QStringLiteral("05"), QStringLiteral("ESTORNO"));
    using Fields = QList<std::pair<const char*, const char*>>;
    // Each register's cases fill one field more than the one before, so the refusal moves to the
    // next check. For deposits the details run from the date to the history, the account and the
    // value. The register is kept as a function, so every case opens a window from a fresh
    // configuration.
    const struct {
        const char* what;
        ui::RegisterConfig (*config)();
        Fields fields;
        const char* detail;
    } cases[] = {
        { "payable, date of 1899", finance::payablesRegister, { { "DATA", "01/01/1899" } }, "Data a Pagar" },
        { "payable, no type", finance::payablesRegister, { { "DATA", "01/06/2025" } }, "Plano de Contas a Pagar" },
        { "payable, no history", finance::payablesRegister, { { "DATA", "01/06/2025" }, { "TIPO", "05" } }, "Histórico" },
        { "payable, no value", finance::payablesRegister, { { "DATA", "01/06/2025" }, { "TIPO", "05" }, { "HISTORICO", "LUZ" } },
            "Valor" },
        { "receivable, date of 1899", finance::receivablesRegister, { { "DATA", "31/12/1899" } }, "Data a Receber" },
        { "receivable, no type", finance::receivablesRegister, { { "DATA", "01/06/2025" } }, "Plano de Contas a Receber" },
        { "receivable, no value", finance::receivablesRegister,
            { { "DATA", "01/06/2025" }, { "TIPO", "05" }, { "HISTORICO", "X" } }, "Valor" },
        { "deposit, date of 1899", finance::depositsRegister, { { "DATA", "31/12/1899" } }, "Data Deposito" },
        { "deposit, no history", finance::depositsRegister, { { "DATA", "01/06/2025" } }, "Histórico" },
        { "deposit, no account", finance::depositsRegister, { { "DATA", "01/06/2025" }, { "HISTORICO", "X" } }, "Nº de Conta" },
        { "deposit, no value", finance::depositsRegister,
            { { "DATA", "01/06/2025" }, { "HISTORICO", "X" }, { "NCONTA", "11111-1" } }, "Valor" },
        { "transfer, date of 1899", finance::transfersRegister, { { "DATA", "31/12/1899" } }, "Data Transferência" },
        { "transfer, no history", finance::transfersRegister, { { "DATA", "01/06/2025" } }, "Histórico" },
        { "transfer, no origin", finance::transfersRegister, { { "DATA", "01/06/2025" }, { "HISTORICO", "X" } },
            "Nº de Conta Origem" },
        { "transfer, no destination", finance::transfersRegister,
            { { "DATA", "01/06/2025" }, { "HISTORICO", "X" }, { "Conta_Origem", "11111-1" } }, "Nº de Conta Destinado" },
        { "transfer, one account twice", finance::transfersRegister,
            { { "DATA", "01/06/2025" }, { "HISTORICO", "X" }, { "Conta_Origem", "11111-1" }, { "Conta_Destino", "11111-1" } },
            "Conta Destino igual Origem" },
        { "transfer, no value", finance::transfersRegister,
            { { "DATA", "01/06/2025" }, { "HISTORICO", "X" }, { "Conta_Origem", "11111-1" }, { "Conta_Destino", "22222-2" } },
            "Valor" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto w = open(c.config());
        click(*w, "SBINCLUIR");
        // Everything the case does not fill is left empty.
        for (const char* column :
            { "DATA", "TIPO", "HISTORICO", "NCONTA", "Conta_Origem", "Conta_Destino", "VALOR", "VALOR_D", "VALOR_C", "Valor" })
            w->setFieldText(QString::fromLatin1(column), QString());
        for (const auto& [column, text] : c.fields)
            w->setFieldText(QString::fromLatin1(column), QString::fromLatin1(text));
        messages().clear();
        click(*w, "BBNCONFIRMA");
        // Exactly one message, even when several fields are missing: the checks stop at the first
        // failure.
        EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Dado INCORRETO !") });
        // The details hold accented letters in UTF-8, unlike the column names above, for which
        // Latin-1 is enough.
        EXPECT_EQ(lastDetail(), QString::fromUtf8(c.detail));
    }
    // The refused entries of the whole table of cases must have left no row behind in any of the
    // four tables.
    for (const char* table : { "Apagar", "Areceber", "Deposito", "TransfCC" })
        EXPECT_EQ(count(QString::fromLatin1(table)), 0) << table;
}

TEST_F(DepositsTest, AFailedWriteKeepsNothingAndClosesTheWindow)
{
    auto w = open(finance::depositsRegister());
    click(*w, "SBINCLUIR");
    // A complete entry, so that Confirma passes its own checks and reaches the insert.
    w->setFieldText(QStringLiteral("HISTORICO"), QStringLiteral("X"));
    w->setFieldText(QStringLiteral("NCONTA"), QStringLiteral("11111-1"));
    w->setFieldText(QStringLiteral("VALOR_D"), QStringLiteral("10"));
    {
        LoggedErrors errors;
        // Declared after the error log and so ended before it; both are gone when the table is
        // counted below.
        RefuseWrites refuse(db(), QStringLiteral("Deposito"), QStringLiteral("INSERT"));
        click(*w, "BBNCONFIRMA");
    }
    schemaChanged();
    EXPECT_EQ(messages().texts().last(), QStringLiteral("Gravando na tabela !"));
    // For a failed write the detail is the table's name, where a refused entry gives the name of a
    // field.
    EXPECT_EQ(lastDetail(), QStringLiteral("Deposito"));
    EXPECT_EQ(count(QStringLiteral("Deposito")), 0);
}

TEST_F(DepositsTest, TransfersBetweenTwoAccounts)
{
    auto w = open(finance::transfersRegister());
    click(*w, "SBINCLUIR");
    ASSERT_EQ(focused(), QStringLiteral("DBEDTDATATRANSF"));
    keys(QStringLiteral("18062025"));
    press(Qt::Key_Return);
    keys(QStringLiteral("transf"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("DBCBCONTAORIGEM"));
    pick(*w, QStringLiteral("Conta_Origem"), QStringLiteral("11111-1"));
    ASSERT_EQ(focused(), QStringLiteral("DBCBCONTADESTINO"));
    // Picking the origin again is allowed at this point, and the focus moves on. The two accounts
    // are compared at Confirma.
    pick(*w, QStringLiteral("Conta_Destino"), QStringLiteral("11111-1"));
    ASSERT_EQ(focused(), QStringLiteral("DBEDTVALOR"));
    // A transfer of zero is valid once it is typed, and is the value stored at the end of the
    // test.
    keys(QStringLiteral("0"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_EQ(lastDetail(), QStringLiteral("Conta Destino igual Origem"));
    // The refusal puts the user back on the value field, though it was the destination that was
    // refused.
    EXPECT_EQ(focused(), QStringLiteral("DBEDTVALOR"));
    // A destination gone from the register is named so at Confirma.
    w->setFieldText(QStringLiteral("Conta_Destino"), QStringLiteral("99999-9"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(lastDetail(), QStringLiteral("Nº de Conta Destinado"));
    // Picking the account again also replaces the destination's bank and agency, which the row
    // below shows as 237 and 0555.
    pick(*w, QStringLiteral("Conta_Destino"), QStringLiteral("22222-2"));
    messages().clear();
    screenshot(*w, "86-transferencia.png");
    click(*w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'/').toStdString();
    // Origin and destination each carry the bank and agency of their own account, and the first
    // transfer gets number 00001.
    EXPECT_EQ(rows(QStringLiteral("SELECT LANCAMENTO, HISTORICO, Conta_Origem, Banco_Origem, Agencia_Origem, Conta_Destino, "
                                  "Banco_Destino, Agencia_Destino, Usuario, Filial FROM TransfCC")),
        QStringList { QStringLiteral("00001|TRANSF|11111-1|001|1234|22222-2|237|0555|07|01") });
    EXPECT_TRUE(Money::fromVariant(value(QStringLiteral("SELECT Valor FROM TransfCC"))).isZero());

    // The printed line shows each side's own agency.
    report::OutputOverride out;
    ui::QueryWindow q(db(), finance::transfersQuery());
    activate(q);
    type(q, "EDTCODIGOINICIAL", QStringLiteral("1"));
    // An empty last number leaves the range open at its end.
    type(q, "EDTCODIGOFINAL", QString());
    click(q, "BBNVIDEO");
    ASSERT_EQ(out->jobs.size(), 1u);
    const QStringList texts = out->last().texts();
    // Both agencies have to be on the page: if one were printed for both sides, either 1234 or
    // 0555 would be missing.
    for (const char* t : { "Origem", "Destino", "1234", "0555", "11111-1", "22222-2", "TRANSF" })
        EXPECT_TRUE(texts.contains(QString::fromLatin1(t))) << t;
    EXPECT_EQ(out->last().orientation(), QPageLayout::Landscape);
    // The PDF is written just when QV_SCREENS names a folder, and the result of writing it does
    // not affect the test.
    if (!qEnvironmentVariableIsEmpty("QV_SCREENS"))
        (void)report::writePdf(out->last(), qEnvironmentVariable("QV_SCREENS") + QStringLiteral("/86-transfcc.pdf"));
}

// The numbers are text of five digits, so the typed one has to be padded before comparing. As
// text, 7 sorts after 00008 and would find nothing, while 00007 finds deposits 7 and 8.
TEST_F(DepositsTest, TheDepositQueryPadsATypedNumber)
{
    for (int i = 0; i < 8; ++i) {
        finance::NumberedRow row { QStringLiteral("Deposito"), QStringLiteral("Deposito"), QVariant(), QString() };
        // Numbering starts at 00001, so the history DEP 7 belongs to number 00007.
        finance::saveNumberedRow(db(), row, { { QStringLiteral("HISTORICO"), QStringLiteral("DEP %1").arg(i + 1) } });
    }
    report::OutputOverride out;
    ui::QueryWindow q(db(), finance::depositsQuery());
    activate(q);
    type(q, "EDTCODIGOINICIAL", QStringLiteral("7"));
    EXPECT_EQ(q.firstEdit()->text(), QStringLiteral("00007"));
    type(q, "EDTCODIGOFINAL", QString());
    click(q, "BBNVIDEO");
    ASSERT_EQ(out->jobs.size(), 1u);
    const QStringList texts = out->last().texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("DEP 7")));
    EXPECT_TRUE(texts.contains(QStringLiteral("DEP 8")));
    EXPECT_FALSE(texts.contains(QStringLiteral("DEP 6")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Consulta de Depósito Bancário")));
    if (!qEnvironmentVariableIsEmpty("QV_SCREENS"))
        (void)report::writePdf(out->last(), qEnvironmentVariable("QV_SCREENS") + QStringLiteral("/86-deposito.pdf"));
}

} // namespace
} // namespace deposits_dbtest
} // namespace qv::test

namespace qv::test {
namespace deposits_dbtest {
namespace {

// Adds deposits straight through saveNumberedRow and lays out the deposit report without its
// window, so that totals can be checked apart from the user interface.
class DepositReportTest : public DepositsTest {
protected:
    // Saves one deposit of whole reais, the cash in VALOR_D and the cheques in VALOR_C. The time
    // is midnight, so a deposit on the last day of a period still falls inside it.
    void deposit(const QDate& day, const char* account, int cash, int cheque)
    {
        finance::NumberedRow row { QStringLiteral("Deposito"), QStringLiteral("Deposito"), QVariant(), QString() };
        finance::saveNumberedRow(db(), row,
            { { QStringLiteral("DATA"), QDateTime(day, QTime(0, 0)) },
                { QStringLiteral("HISTORICO"), QStringLiteral("DEPOSITO") },
                { QStringLiteral("NCONTA"), QString::fromLatin1(account) },
                { QStringLiteral("VALOR_D"), Money::fromReais(cash).toVariant() },
                { QStringLiteral("VALOR_C"), Money::fromReais(cheque).toVariant() },
                { QStringLiteral("USUARIO"), QStringLiteral("07") } });
    }
    report::Document run(bool byAccount, const QDate& first, const QDate& last)
    {
        db::Query q = finance::RELATORIO_DEPOSITO(db(), byAccount, first, last);
        report::Report r(QStringLiteral("Relatório de Depósitos Bancários"));
        finance::TFRMREIMPDEPOSITOBANCARIO(r, byAccount, formatDate(first), formatDate(last));
        std::optional<report::Document> d = reportwindow::layoutRows(r, q, true);
        // An ASSERT cannot be used here, since it returns without a value and this function
        // returns a document. A failed layout is recorded and an empty document handed back, so
        // the caller's checks fail too instead of reading an empty optional.
        EXPECT_TRUE(d.has_value());
        return d ? *d : report::Document();
    }
};

// Checks one set of deposits grouped in two ways. By date, 3 June has 100 + 200 = 300 in cash and
// 50 in cheques, and 10 June has 0 and 30. By account, 11111-1 has 100 and 50 + 30 = 80, and
// 22222-2 has 200 and 0. Both groupings must end in 300 and 80.
TEST_F(DepositReportTest, GroupsByDateAndByAccountWithTheirTotals)
{
    deposit(QDate(2025, 6, 3), "11111-1", 100, 50);
    deposit(QDate(2025, 6, 3), "22222-2", 200, 0);
    deposit(QDate(2025, 6, 10), "11111-1", 0, 30);
    deposit(QDate(2025, 6, 11), "11111-1", 999, 0); // after the period
    // The period ends on the day of the third deposit, which must be counted, while the 999 of the
    // next day must not.
    const report::Document byDate = run(false, QDate(2025, 6, 1), QDate(2025, 6, 10));
    EXPECT_EQ(lineOf(byDate, QStringLiteral("Total da Data :")),
        (QStringList { QStringLiteral("2 R$300,00 R$50,00"), QStringLiteral("1 R$0,00 R$30,00") }));
    EXPECT_EQ(lineOf(byDate, QStringLiteral("Total do Período :")), QStringList { QStringLiteral("3 R$300,00 R$80,00") });
    // Cash and cheques together: 300 + 80.
    EXPECT_EQ(lineOf(byDate, QStringLiteral("Total de Dinheiro + Cheque :")), QStringList { QStringLiteral("R$380,00") });
    const report::Document byAccount = run(true, QDate(2025, 6, 1), QDate(2025, 6, 10));
    EXPECT_EQ(lineOf(byAccount, QStringLiteral("Total por conta :")),
        (QStringList { QStringLiteral("2 R$100,00 R$80,00"), QStringLiteral("1 R$200,00 R$0,00") }));
    EXPECT_EQ(
        lineOf(byAccount, QStringLiteral("Total geral do período :")), QStringList { QStringLiteral("3 R$300,00 R$80,00") });
    if (!qEnvironmentVariableIsEmpty("QV_SCREENS")) {
        (void)report::writePdf(byDate, qEnvironmentVariable("QV_SCREENS") + QStringLiteral("/86-relatorio-data.pdf"));
        (void)report::writePdf(byAccount, qEnvironmentVariable("QV_SCREENS") + QStringLiteral("/86-relatorio-conta.pdf"));
    }
}

TEST_F(DepositReportTest, AnEmptyPeriodPrintsZeroAndHeadingsStandOnTheFirstPageOnly)
{
    const report::Document empty = run(false, QDate(2025, 6, 1), QDate(2025, 6, 10));
    EXPECT_EQ(lineOf(empty, QStringLiteral("Total do Período :")), QStringList { QStringLiteral("0 R$0,00 R$0,00") });
    // The days go round from 1 to 10 June, so each gets 15 deposits. With 1 real of each kind per
    // deposit, the count and both totals come to 150.
    for (int i = 0; i < 150; ++i)
        deposit(QDate(2025, 6, 1 + i % 10), i % 2 ? "11111-1" : "22222-2", 1, 1);
    const report::Document many = run(false, QDate(2025, 6, 1), QDate(2025, 6, 10));
    // Must hold before the pages are read below, which takes in the second and third.
    ASSERT_GE(many.pageCount(), 3);
    EXPECT_TRUE(many.texts(0).contains(QStringLiteral("Dinheiro")));
    EXPECT_FALSE(many.texts(1).contains(QStringLiteral("Dinheiro")));
    EXPECT_FALSE(many.texts(2).contains(QStringLiteral("Dinheiro")));
    EXPECT_EQ(lineOf(many, QStringLiteral("Total do Período :")), QStringList { QStringLiteral("150 R$150,00 R$150,00") });
}

TEST_F(DepositReportTest, TheWindowRunsThePreview)
{
    deposit(QDate(2025, 6, 10), "11111-1", 10, 0);
    report::OutputOverride out;
    finance::TFRMRESUBDEPOSITOBANCARIO w(db());
    activate(w);
    // Sets a period that ends on the deposit's own day, so the result does not depend on the dates
    // the window opens with.
    w.period()->setDates(QDate(2025, 6, 1), QDate(2025, 6, 10));
    click(w, "BBNVIDEO");
    ASSERT_EQ(out->jobs.size(), 1u);
    EXPECT_TRUE(out->last().texts().contains(QStringLiteral("Relatório de Depósitos Bancários")));
    // The window must give the same total line as the layout used directly above, here for one
    // deposit of 10 in cash.
    EXPECT_EQ(lineOf(out->last(), QStringLiteral("Total do Período :")), QStringList { QStringLiteral("1 R$10,00 R$0,00") });
}

} // namespace
} // namespace deposits_dbtest
} // namespace qv::test
