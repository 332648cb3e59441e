/*
 * Drives the plans and other-receipts windows through their edits and buttons, then reads the
 * tables back to see what was stored. The tests first put the needed activities or the Sacvar2
 * setting into the database, then open the window, and judge an entry by the messages shown and by
 * the row found afterwards. Codes are typed short and looked up in their three-digit form. Several
 * tests loop over a table of cases in one database, so a running counter gives each case a fresh
 * code.
 */
#include "registerfixture.h"

#include "core/money.h"

#include <QTableView>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace plansandothers_dbtest {

namespace {

// Plans and other-receipt items: the two registers that count months.
class MonthRegisters : public RegisterTest {
protected:
    // Gives the plans something to count: a plan's number of activities is checked against the
    // rows here. Codes are padded to two digits, so n = 2 writes 01 and 02.
    void addActivities(int n)
    {
        for (int i = 1; i <= n; ++i)
            insert(QStringLiteral("Atividades"),
                { { QStringLiteral("CODIGO"), QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')) },
                    { QStringLiteral("DESCRICAO"), QStringLiteral("ATIVIDADE") } });
    }
    // A new plan typed in whole; months, number and value as given.
    void newPlan(ui::RegisterWindow& w, const char* code, const char* months, const char* number, const char* valor)
    {
        // The code and description go in through type, the other three through put, so that wrong
        // months or numbers reach the confirm button and are judged there. Nothing is asserted
        // here; the caller looks at the messages and the table.
        click(w, "SBINCLUIR");
        type(w, "DBEDTCODIGO", QString::fromLatin1(code));
        type(w, "DBEDTDESCRICAO", QStringLiteral("SEMESTRAL"));
        put(w, "DBEDTMESES", QString::fromLatin1(months));
        put(w, "DBEDTNUMERO", QString::fromLatin1(number));
        put(w, "DBEDTVALOR", QString::fromLatin1(valor));
        click(w, "BBNCONFIRMA");
    }
    // Must run before the window is opened, because the tests expect the months edit and its grid
    // column to be shown or hidden from the start.
    void setParcOutros(const QString& value)
    {
        db().exec(QStringLiteral("UPDATE Sacvar2 SET Parc_Outros = :P"), { { QStringLiteral(":P"), value } });
    }
};

TEST_F(MonthRegisters, PlanValidations)
{
    struct Case {
        const char* months;
        const char* number;
        const char* valor;
        // Doubles as the expected outcome: any number other than 0 also means that no row may
        // exist afterwards.
        int message; // 0: written
        const char* detail; // of the message
    };
    // The months are tried just outside both ends (1 and 25) and at the upper end (24). The number
    // is tried at 0, at 3 with two activities registered, and at 2, which equals the count and
    // passes.
    const Case cases[] = {
        { "1", "1", "100", 12, "Meses entre 2 a 24" },
        { "25", "1", "100", 12, "Meses entre 2 a 24" },
        { "", "1", "100", 12, "Meses entre 2 a 24" },
        { "12", "0", "100", 11, "" },
        { "12", "3", "100", 12, "Número" }, // more activities than there are
        { "12", "2", "0", 12, "Valor" },
        { "12", "2", "R$ 0,00", 12, "Valor" },
        { "12", "2", "450,00", 0, "" },
        { "24", "1", "900", 0, "" },
    };
    // Two activities make 2 the highest number accepted and 3 the first one refused.
    addActivities(2);
    auto w = open(catalogue::plansRegister());
    int n = 0;
    for (const Case& c : cases) {
        messages().clear();
        // The code advances for refused cases too, so the nine cases use 001 to 009 and a row left
        // by one case cannot satisfy the check of another.
        const QString code = QString::number(++n);
        // The pointer from constData stays valid for the call, since the temporary byte array
        // lives until the end of the full expression.
        newPlan(*w, code.toLatin1().constData(), c.months, c.number, c.valor);
        const bool written = value(QStringLiteral("SELECT COUNT(*) FROM Planos WHERE CODIGO = :C"),
                                 { { QStringLiteral(":C"), catalogue::threeDigits(code) } })
                                 .toInt()
            == 1;
        EXPECT_EQ(written, c.message == 0) << c.months << " " << c.number << " " << c.valor;
        if (c.message) {
            // An assertion that ends the test, because the checks below read the last message and
            // need one to exist.
            ASSERT_FALSE(messages().shown().isEmpty()) << c.months;
            EXPECT_EQ(lastText(), MENSAGENS(c.message)) << c.months << " " << c.number;
            EXPECT_EQ(lastDetail(), QString::fromUtf8(c.detail)) << c.months << " " << c.number;
            // A refused plan is still being entered; cancelling it lets the next case start again
            // with SBINCLUIR.
            click(*w, "BBNCANCELA");
        } else {
            EXPECT_TRUE(messages().shown().isEmpty()) << c.months;
        }
    }
    // Codes follow the position in the table: 009 is the last case with 24 months and 008 the one
    // before it. The branch 01 was never typed, so the register has to add it by itself.
    EXPECT_EQ(value(QStringLiteral("SELECT MESES FROM Planos WHERE CODIGO = '009'")).toInt(), 24);
    EXPECT_EQ(value(QStringLiteral("SELECT FILIAL FROM Planos WHERE CODIGO = '008'")).toString(), QStringLiteral("01"));
}

TEST_F(MonthRegisters, PlanNeedsActivitiesAndRefusesMonthsAsTheyAreEntered)
{
    auto w = open(catalogue::plansRegister());
    // Values that would pass with an activity present: 6 months, number 1, value 300. The refusal
    // therefore comes from the empty Atividades table alone.
    newPlan(*w, "7", "6", "1", "300");
    EXPECT_EQ(w->codeEdit()->text(), QStringLiteral("007"));
    EXPECT_EQ(lastText(), MENSAGENS(8)); // no activity registered at all
    EXPECT_EQ(count(QStringLiteral("Planos")), 0);

    // Enter on the months: outside 2..24 the edit is emptied and keeps the focus.
    messages().clear();
    // The refused plan was not cancelled, so its edits are still open for the entry checks that
    // follow.
    QLineEdit* meses = w->edit(QStringLiteral("MESES"));
    meses->clear();
    type(*w, "DBEDTMESES", QStringLiteral("25"));
    EXPECT_EQ(lastDetail(), QStringLiteral("Meses entre 2 a 24"));
    EXPECT_TRUE(meses->text().isEmpty());
    EXPECT_EQ(w->focusWidget(), meses);
    // More than 99 activities is refused as it is typed.
    QLineEdit* numero = w->edit(QStringLiteral("NUMERO"));
    numero->clear();
    // The keys arrive one by one: 1 and 10 are within range, and the third key makes 100, which
    // brings the message and empties the edit.
    QTest::keyClicks(numero, QStringLiteral("100"));
    EXPECT_EQ(lastDetail(), QStringLiteral("Atividades entre 1 a 99"));
    EXPECT_TRUE(numero->text().isEmpty());
}

TEST_F(MonthRegisters, PlanCancelReadsAgainFromTheFirstRow)
{
    addActivities(1);
    for (const char* code : { "001", "002", "003" })
        insert(QStringLiteral("Planos"),
            { { QStringLiteral("CODIGO"), QString::fromLatin1(code) }, { QStringLiteral("DESCRICAO"), QStringLiteral("P") },
                { QStringLiteral("MESES"), 6 }, { QStringLiteral("NUMERO"), 1 }, { QStringLiteral("VALOR"), 10 } });
    auto w = open(catalogue::plansRegister());
    // Starts from the third row, 003, so that ending on row 0 shows a real move.
    w->setCurrentRow(2);
    click(*w, "SBALTERAR");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("ALTERAÇÃO DE PLANO"));
    // Written straight to the table behind the open window. The window can count four rows after
    // the cancel only if it has read the table again, not just restored the edits.
    insert(QStringLiteral("Planos"),
        { { QStringLiteral("CODIGO"), QStringLiteral("004") },
            { QStringLiteral("DESCRICAO"), QStringLiteral("OUTRA ESTACAO") } });
    click(*w, "BBNCANCELA");
    EXPECT_EQ(w->currentRow(), 0);
    EXPECT_EQ(w->rowCount(), 4);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Planos"));
}

TEST_F(MonthRegisters, OtherItemMonthsFollowTheSetting)
{
    struct Case {
        const char* parcOutros;
        const char* months; // typed into the months edit, shown or not
        // Zero can mark a refusal because the lowest number of months stored is 1.
        int stored; // 0: refused
    };
    // With the setting off, one month is stored whatever the edit holds: 7 and empty both give 1.
    // With it on, 1 and 24 are the accepted ends, while 25, 0 and empty are refused.
    const Case cases[] = {
        { "Não", "7", 1 },
        { "Não", "", 1 },
        { "Sim", "24", 24 },
        { "Sim", "1", 1 },
        { "Sim", "25", 0 },
        { "Sim", "0", 0 },
        { "Sim", "", 0 },
    };
    int n = 0;
    for (const Case& c : cases) {
        setParcOutros(QString::fromUtf8(c.parcOutros));
        // A new window for each case, opened after the setting is written, so that it starts under
        // that setting.
        auto w = open(catalogue::otherItemsRegister());
        const bool asked = QString::fromUtf8(c.parcOutros) == QLatin1String("Sim");
        EXPECT_EQ(w->edit(QStringLiteral("Parc_Meses"))->isVisible(), asked);
        EXPECT_EQ(w->grid()->isColumnHidden(3), !asked);
        messages().clear();
        click(*w, "SBINCLUIR");
        type(*w, "DBEDTCODIGO", QString::number(++n));
        type(*w, "DBEDTDESCRICAO", QStringLiteral("ARMARIO"));
        type(*w, "DBEDTVALOR", QStringLiteral("15"));
        // After the value, the focus goes to the months if they are asked for, otherwise straight
        // to the confirm button. The cast gives both arms of the conditional one pointer type.
        EXPECT_EQ(w->focusWidget(), asked ? static_cast<QWidget*>(w->edit(QStringLiteral("Parc_Meses"))) : w->confirmButton());
        // Filled in even when the edit is hidden, to show that a leftover text there does not
        // reach the table.
        put(*w, "DBEDTMESES", QString::fromLatin1(c.months));
        click(*w, "BBNCONFIRMA");
        const QVariant months = value(QStringLiteral("SELECT Parc_Meses FROM Outros WHERE CODIGO = :C"),
            { { QStringLiteral(":C"), catalogue::threeDigits(QString::number(n)) } });
        if (c.stored) {
            EXPECT_EQ(months.toInt(), c.stored) << c.parcOutros << " " << c.months;
            EXPECT_TRUE(messages().shown().isEmpty()) << c.parcOutros << " " << c.months;
        } else {
            // An invalid variant means the query found no row, which differs from a row holding 0.
            EXPECT_FALSE(months.isValid()) << c.months;
            EXPECT_EQ(lastDetail(), QStringLiteral("Meses entre 1 a 24")) << c.months;
        }
    }
}

TEST_F(MonthRegisters, OtherItemCodeValueAndReadOnlyGrid)
{
    setParcOutros(QStringLiteral("Não"));
    auto w = open(catalogue::otherItemsRegister());
    EXPECT_EQ(w->findChild<QToolButton*>(QStringLiteral("SBAJUDAATIV")), nullptr); // no help
    // A cell of the grid cannot be changed: rows are written through Confirma only.
    EXPECT_EQ(w->grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
    click(*w, "SBINCLUIR");
    type(*w, "DBEDTCODIGO", QStringLiteral("7"));
    EXPECT_EQ(w->codeEdit()->text(), QStringLiteral("007"));
    type(*w, "DBEDTDESCRICAO", QStringLiteral("TOALHA"));
    click(*w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().shown().isEmpty());
    // The value was left untouched, and the item is still accepted; it reads back equal to a
    // default Money.
    EXPECT_EQ(Money::fromVariant(value(QStringLiteral("SELECT VALOR FROM Outros WHERE CODIGO = '007'"))), Money());
    EXPECT_EQ(value(QStringLiteral("SELECT FILIAL FROM Outros WHERE CODIGO = '007'")).toString(), QStringLiteral("01"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Outros Recebimentos"));

    click(*w, "SBINCLUIR");
    type(*w, "DBEDTCODIGO", QStringLiteral("0"));
    type(*w, "DBEDTDESCRICAO", QStringLiteral("X"));
    click(*w, "BBNCONFIRMA");
    EXPECT_EQ(lastText(), MENSAGENS(11));
    // Still the one row from the first entry: code 0 was refused with message 11 and added
    // nothing.
    EXPECT_EQ(count(QStringLiteral("Outros")), 1);
}

} // namespace

} // namespace plansandothers_dbtest

} // namespace qv::test
