/*
 * Runs the member's month history, receipt text, notes, family lines and status list, and compares
 * the results with exact texts and amounts. The database tests insert their own rows, call the
 * function under test on the same db(), then check what it returns or what the tables hold
 * afterwards. StatusHistory supplies the insert helpers; MemberPanels adds an active and an
 * inactive member to it, and StatusList adds a way to create members with or without a year row.
 * The checks of month periods and of status codes work on plain values and insert nothing.
 */
#include "../cashregister/cashfixture.h"
#include "core/clock.h"
#include "memberstatus/memberpanels.h"
#include "memberstatus/monthhistory.h"
#include "memberstatus/statuslist.h"
#include "platform/db/rows.h"
#include "support/dbfixture.h"
#include "support/messages.h"

// Its own namespace: the folder's test files are compiled together.
namespace statushistory_dbtest {

using namespace qv;
using namespace qv::memberstatus;
using qv::test::messages;

namespace {

const QString kAna = QStringLiteral("0000001234");

// Base fixture of the database tests here. A receipt is built from ledger and payment calls that
// share the same moment, workstation (pdr) and number; if one of the three differs, the rows
// belong to different receipts.
class StatusHistory : public test::DbTest {
protected:
    void insert(const char* table, const db::Values& values) { db::insertRow(db(), QString::fromLatin1(table), values); }
    // The time defaults to 10:00; tests give it where the edge of a day or the printed hour
    // matters.
    static QDateTime at(int y, int m, int d, int h = 10, int mi = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi)); }
    // Adds one operation line to a receipt. Calling it twice with the same moment, pdr and number
    // gives one receipt with two lines, not two receipts. The moment goes to both DATA_PAGTO and
    // HORA, so the day and the printed hour cannot disagree.
    void ledger(const QDateTime& when, int pdr, int number, const char* op, const char* user, const char* operation, double value)
    {
        insert("LancamentoDiario",
            { { "MATRICULA", kAna }, { "DATA_PAGTO", when }, { "HORA", when }, { "OPERADOR", op }, { "USUARIO", user },
                { "OPERACAO", operation }, { "NumeroSequencial", number }, { "VALOR", value }, { "PDR", pdr } });
    }
    // Adds one means of payment to a receipt. A receipt may have none, and then its text ends
    // after the total of the operations.
    void payment(const QDateTime& when, int pdr, int number, const char* kind, double value)
    {
        insert("RecebimentoDiario",
            { { "MATRICULA", kAna }, { "DATA_PAGTO", when }, { "HORA", when }, { "NumeroSequencial", number },
                { "TipoRecebimento", kind }, { "Valor", value }, { "PDR", pdr } });
    }
};

TEST_F(StatusHistory, MonthPeriodFollowsLeapYears)
{
    EXPECT_EQ(monthPeriod(2024, 2), std::make_pair(QDate(2024, 2, 1), QDate(2024, 2, 29)));
    EXPECT_EQ(monthPeriod(2023, 2), std::make_pair(QDate(2023, 2, 1), QDate(2023, 2, 28)));
    // December must end in its own year, without running over into January of the next.
    EXPECT_EQ(monthPeriod(2024, 12), std::make_pair(QDate(2024, 12, 1), QDate(2024, 12, 31)));
}

// February 2024: a plan month paid late on the 29th, a debt settled, a card
// whose charged value differs from the receipt's; a sale of March; rows of
// other months and members stay out.
TEST_F(StatusHistory, MonthTotalsByKindAndByMeans)
{
    // PLANO is filled and MODALIDADE empty, which makes this row count under KindPlano.
    insert("RECEB",
        { { "MATRICULA", kAna }, { "MES", "02" }, { "ANO", "2024" }, { "DATA", at(2024, 2, 29, 22, 45) }, { "PLANO", "001" },
            { "MODALIDADE", "" }, { "VALOR", 300.0 } });
    // The very first instant of March: it must count for March and not for February, whose plan
    // total stays at 300.
    insert("RECEB",
        { { "MATRICULA", kAna }, { "MES", "03" }, { "ANO", "2024" }, { "DATA", at(2024, 3, 1, 0, 0) }, { "PLANO", "001" },
            { "MODALIDADE", "" }, { "VALOR", 300.0 } });
    // The one row with MODALIDADE filled belongs to another member, so KindMensal has to stay zero
    // for kAna.
    insert("RECEB",
        { { "MATRICULA", "0000000077" }, { "MES", "02" }, { "ANO", "2024" }, { "DATA", at(2024, 2, 10) }, { "PLANO", "" },
            { "MODALIDADE", "001" }, { "VALOR", 80.0 } });
    insert("BaixaPendencia", { { "MATRICULA", kAna }, { "DATA", at(2024, 2, 1, 8, 0) }, { "VALOR", 50.0 } });
    // Paid at 22:45 on the last day, so the period has to reach to the end of the 29th and not
    // stop at its midnight. The card total is taken from VALOR_CARTAO, 100, and not from VALOR,
    // 97.50.
    insert("Formarecebe",
        { { "MATRICULA", kAna }, { "DATA_PAGTO", at(2024, 2, 29, 22, 45) }, { "TIPO_RECEBIMENTO", "A" }, { "VALOR", 97.5 },
            { "VALOR_CARTAO", 100.0 } });
    // Type D is cash. This row and the next add up to 50 + 200 = 250 in dinheiro.
    insert("Formarecebe",
        { { "MATRICULA", kAna }, { "DATA_PAGTO", at(2024, 2, 1, 8, 0) }, { "TIPO_RECEBIMENTO", "D" }, { "VALOR", 50.0 } });
    insert("Formarecebe",
        { { "MATRICULA", kAna }, { "DATA_PAGTO", at(2024, 2, 1, 8, 0) }, { "TIPO_RECEBIMENTO", "D" }, { "VALOR", 200.0 } });
    // Type X is none of the known means. Were it counted, received would be 359 instead of 350.
    insert("Formarecebe",
        { { "MATRICULA", kAna }, { "DATA_PAGTO", at(2024, 2, 1, 8, 0) }, { "TIPO_RECEBIMENTO", "X" }, { "VALOR", 9.0 } });
    // The discount is taken once from the whole sale, not from each unit: 3 x 10 - 5 = 25.
    insert("Vendas",
        { { "MATRICULA", kAna }, { "DATA_VENDA", at(2024, 3, 5, 18, 0) }, { "QUANTIDADE", 3 }, { "VALOR_UNITARIO", 10.0 },
            { "DESCONTO", 5.0 } });

    // Two independent sums cover the same month: total adds the kinds, 300 + 50, while received
    // adds the means, 100 + 250. They agree at 350 here only because the rows were chosen so.
    const MonthTotals feb = monthTotals(db(), kAna, 2024, 2);
    EXPECT_EQ(feb.first, QDate(2024, 2, 1));
    EXPECT_EQ(feb.last, QDate(2024, 2, 29));
    EXPECT_EQ(feb.kinds[KindPlano], Money::fromReais(300));
    EXPECT_EQ(feb.kinds[KindMensal], Money());
    EXPECT_EQ(feb.kinds[KindBaixaPendencia], Money::fromReais(50));
    EXPECT_EQ(feb.kinds[KindShop], Money());
    EXPECT_EQ(feb.total, Money::fromReais(350));
    EXPECT_EQ(feb.cartao, Money::fromReais(100));
    EXPECT_EQ(feb.dinheiro, Money::fromReais(250));
    EXPECT_EQ(feb.cheque, Money());
    EXPECT_EQ(feb.received, Money::fromReais(350)) << "an unknown means is left out";

    // The sale and the plan row of 1 March, both kept out of February, appear here: 25 + 300 =
    // 325.
    const MonthTotals mar = monthTotals(db(), kAna, 2024, 3);
    EXPECT_EQ(mar.kinds[KindShop], Money::fromReais(25));
    EXPECT_EQ(mar.kinds[KindPlano], Money::fromReais(300));
    EXPECT_EQ(mar.total, Money::fromReais(325));

    // A month without rows gives zero amounts, not an error.
    const MonthTotals empty = monthTotals(db(), kAna, 2024, 4);
    EXPECT_EQ(empty.total, Money());
    EXPECT_EQ(empty.received, Money());
}

// The detail, line by line: a back-office receipt, a user since deleted, an
// operation name that pushes its amount out, and two workstations' receipts
// of one number kept apart with their own payments.
TEST_F(StatusHistory, ReceiptDetailText)
{
    // Only operator 03 and user 01 get a name. Operator 09 and user 07 have no row and must print
    // as Excluido, while RE prints as RETAGUARDA without needing a row.
    insert("Operadores", { { "CODIGO", "03" }, { "NOME", "CARLA" } });
    insert("Usuarios", { { "CODIGO", "01" }, { "NOME", "MASTER" } });
    // Entered before AVALIACAO but expected after it, so the text does not follow the order of
    // insertion. The two lines make one receipt: 95.50 + 1234.00 = 1329.50, the amount of its
    // single payment.
    ledger(at(2024, 2, 5, 9, 30), 1, 12, "RE", "07", "MENSALIDADE", 95.5);
    ledger(at(2024, 2, 5, 9, 30), 1, 12, "RE", "07", "AVALIACAO FUNCIONAL EX", 1234.0);
    payment(at(2024, 2, 5, 9, 30), 1, 12, "DINHEIRO", 1329.5);
    // Same number and same minute as the receipt of workstation 3 below. It has no payment rows,
    // so its block must end after its own total and not borrow the 300 paid at the other
    // workstation.
    ledger(at(2024, 2, 29, 21, 5), 2, 12, "03", "01", "SHOP", 25.0);
    ledger(at(2024, 2, 29, 21, 5), 3, 12, "09", "01", "PLANO", 300.0);
    payment(at(2024, 2, 29, 21, 5), 3, 12, "CARTAO", 200.0);
    payment(at(2024, 2, 29, 21, 5), 3, 12, "DINHEIRO", 100.0);

    const std::optional<QStringList> lines = receiptDetail(db(), kAna, QDate(2024, 2, 1), QDate(2024, 2, 29));
    ASSERT_TRUE(lines);
    const QString rule(52, u'-');
    // Each block opens with a rule, then come the heading, a blank line, the operations with their
    // total and a blank line. The means with their total and another blank line follow only where
    // payments exist.
    const QStringList expected {
        rule,
        QStringLiteral("05/02/2024                                     09:30"),
        QStringLiteral("Nº Seq.: 000012                              PDR: 01"),
        QStringLiteral("Operador: RE - RETAGUARDA"),
        QStringLiteral("Usuário:  07 -  Excluido"),
        QString(),
        QStringLiteral("AVALIACAO FUNCIONAL EX                  R$ 1.234,00"),
        QStringLiteral("MENSALIDADE                                R$ 95,50"),
        QStringLiteral("Total                                   R$ 1.329,50"),
        QString(),
        QStringLiteral("DINHEIRO                                R$ 1.329,50"),
        QStringLiteral("Total                                   R$ 1.329,50"),
        QString(),
        rule,
        QStringLiteral("29/02/2024                                     21:05"),
        QStringLiteral("Nº Seq.: 000012                              PDR: 02"),
        QStringLiteral("Operador: 03 - CARLA"),
        QStringLiteral("Usuário:  01 - MASTER"),
        QString(),
        QStringLiteral("SHOP                                       R$ 25,00"),
        QStringLiteral("Total                                      R$ 25,00"),
        QString(),
        rule,
        QStringLiteral("29/02/2024                                     21:05"),
        QStringLiteral("Nº Seq.: 000012                              PDR: 03"),
        QStringLiteral("Operador: 09 -  Excluido"),
        QStringLiteral("Usuário:  01 - MASTER"),
        QString(),
        QStringLiteral("PLANO                                     R$ 300,00"),
        QStringLiteral("Total                                     R$ 300,00"),
        QString(),
        QStringLiteral("CARTAO                                    R$ 200,00"),
        QStringLiteral("DINHEIRO                                  R$ 100,00"),
        QStringLiteral("Total                                     R$ 300,00"),
        QString(),
    };
    EXPECT_EQ(*lines, expected);
    // Every amount ends in column 51, that of a 22-character operation too;
    // only a text and an amount wider than 51 together push it further.
    EXPECT_EQ(detailLine(QString(30, u'O'), QString(25, u'9')).size(), 55);
    // The gap is filled to a fixed width: 5 characters of text and 7 of amount leave 39 blanks, 51
    // in all. The oversized line above is neither cut nor given a separating blank: 30 + 25 = 55.
    EXPECT_EQ(detailLine(QStringLiteral("Total"), QStringLiteral("R$ 1,00")).size(), 51);

    // A period without receipts gives no value at all, which callers can tell apart from an empty
    // list.
    EXPECT_FALSE(receiptDetail(db(), kAna, QDate(2024, 3, 1), QDate(2024, 3, 31)));
}

// Once a workstation's numbers have wrapped, receipt 000005 of workstation 01
// comes again: each month's block lists only the payments of its own day.
TEST_F(StatusHistory, AReceiptNumberUsedAgainKeepsItsOwnPayments)
{
    // Workstation, number and member are the same in both years, so only the date can tell which
    // payment belongs to which receipt.
    ledger(at(2024, 1, 2, 9, 0), 1, 5, "RE", "01", "MENSALIDADE", 80.0);
    payment(at(2024, 1, 2, 9, 0), 1, 5, "DINHEIRO", 80.0);
    ledger(at(2025, 3, 10, 11, 0), 1, 5, "RE", "01", "PLANO", 120.0);
    payment(at(2025, 3, 10, 11, 0), 1, 5, "CARTAO", 120.0);
    const struct {
        QDate first, last;
        const char *means, *amount;
    } months[] = { { QDate(2024, 1, 1), QDate(2024, 1, 31), "DINHEIRO", "R$ 80,00" },
        { QDate(2025, 3, 1), QDate(2025, 3, 31), "CARTAO", "R$ 120,00" } };
    for (const auto& m : months) {
        SCOPED_TRACE(m.first.toString(Qt::ISODate).toStdString());
        const std::optional<QStringList> lines = receiptDetail(db(), kAna, m.first, m.last);
        ASSERT_TRUE(lines);
        // The ledger's lines and total, then the block's own payment and its total.
        const QString amount = QString::fromLatin1(m.amount);
        // Index 9 is the first payment line of a block with a single operation: rule, date,
        // number, operator, user, blank, operation, total and blank take 0 to 8. Since the whole
        // rest of the list is compared, a payment of the other year slipping in would fail here.
        EXPECT_EQ(lines->mid(9),
            (QStringList {
                detailLine(QString::fromLatin1(m.means), amount), detailLine(QStringLiteral("Total"), amount), QString() }));
    }
}

// ---------------------------------------------------------------- notes and family

class MemberPanels : public StatusHistory {
protected:
    // Leaves kAna in ALUNOS and AlunosAtivos, and 0000000088 in ALUNOS and AlunosInativos. Each
    // member is thus missing from one of the three tables, which the tests of saveNotes rely on.
    void SetUp() override
    {
        // Must come first, because the inserts below already use db().
        StatusHistory::SetUp();
        for (const char* table : { "ALUNOS", "AlunosAtivos" })
            insert(table, { { "MATRICULA", kAna }, { "NOME", "ANA PAULA" }, { "DESCONTO", 0 } });
        insert("ALUNOS", { { "MATRICULA", "0000000088" }, { "NOME", "CAIO INATIVO" }, { "DESCONTO", 0 } });
        insert("AlunosInativos", { { "MATRICULA", "0000000088" }, { "NOME", "CAIO INATIVO" }, { "DESCONTO", 0 } });
    }
    // Reads the copied columns of one member as text, one string per row with the fields joined by
    // a bar. The table name goes into the SQL text because a name cannot be bound; the member
    // number is bound as a parameter.
    QStringList notesOf(const char* table, const QString& m)
    {
        return test::queryRows(db(),
            QStringLiteral("SELECT OBSERVACAO, TELEFONE, TELEFONE_CELULAR, EMAIL, MENSAGEM FROM %1 WHERE MATRICULA = :M")
                .arg(QLatin1String(table)),
            { { QStringLiteral(":M"), m } });
    }
};

TEST_F(MemberPanels, NotesGoToEveryTableOfTheMemberWithPhonesAsDigits)
{
    const MemberNotes n { QStringLiteral("linha 1\nlinha 2"), QStringLiteral("VIP"), QStringLiteral("(011)3333-4444"),
        QStringLiteral("(011)98765-4321"), QStringLiteral("RADIO"), QStringLiteral("ana@x.com"), QStringLiteral("OBRIGADO") };
    // One call has to update both tables that hold kAna. The phones lose their brackets and dash
    // on the way: (011)3333-4444 is stored as 01133334444.
    ASSERT_TRUE(saveNotes(db(), kAna, n));
    const QStringList want { QStringLiteral("VIP|01133334444|011987654321|ana@x.com|OBRIGADO") };
    EXPECT_EQ(notesOf("ALUNOS", kAna), want);
    EXPECT_EQ(notesOf("AlunosAtivos", kAna), want);
    // HISTORICO is not among the columns of notesOf, so it is read back on its own; its line break
    // has to survive.
    EXPECT_EQ(readNotes(db(), kAna)->HISTORICO, QStringLiteral("linha 1\nlinha 2"));

    // An inactive member: his AlunosInativos row, and nothing of the others.
    ASSERT_TRUE(saveNotes(db(), QStringLiteral("0000000088"), n));
    EXPECT_EQ(notesOf("AlunosInativos", QStringLiteral("0000000088")), want);
    // A successful save stays silent; only a failure shows a message.
    EXPECT_TRUE(messages().shown().isEmpty());
}

// Each of the three writes refused in turn: nothing changes anywhere.
TEST_F(MemberPanels, ARefusedWriteKeepsEveryTableAsItWas)
{
    DbTest::schemaChanged();
    const QStringList tables { QStringLiteral("ALUNOS"), QStringLiteral("AlunosAtivos"), QStringLiteral("AlunosInativos") };
    // The snapshot covers all three tables, so a write that went through before the refused one
    // shows up as a difference.
    const QStringList before = test::tableRows(db(), tables);
    test::LoggedErrors logged;
    for (const QString& table : tables) {
        SCOPED_TRACE(table.toStdString());
        messages().clear();
        {
            // Lives only inside this block, so the refusal is over before the tables are compared
            // and before the next table takes its turn.
            test::RefusedWrites refused(db(), table, QStringLiteral("UPDATE"));
            // The inactive member for his own table.
            const QString m = table == QLatin1String("AlunosInativos") ? QStringLiteral("0000000088") : kAna;
            // kAna has no row in AlunosInativos, so an update refused there would go unnoticed
            // with her; 0000000088 has one.
            EXPECT_FALSE(saveNotes(db(), m, MemberNotes { {}, QStringLiteral("X"), {}, QStringLiteral("11"), {}, {}, {} }));
        }
        // Whatever was written before the refusal has to be undone, not just the refused table
        // left alone.
        EXPECT_EQ(test::tableRows(db(), tables), before);
        // Exactly one message for the whole failed save. The assertion also guards the at(0) calls
        // below, which need an entry.
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown().at(0).text, QStringLiteral("Gravando na tabela !"));
        EXPECT_EQ(messages().shown().at(0).detail, QStringLiteral("Banco de Dados"));
    }
    // A member missing from ALUNOS writes nothing either.
    messages().clear();
    EXPECT_FALSE(saveNotes(db(), QStringLiteral("0000009999"), MemberNotes {}));
    EXPECT_EQ(test::tableRows(db(), tables), before);
}

TEST_F(MemberPanels, HolderAndDependants)
{
    const QString holder = QStringLiteral("0000000500");
    insert("ALUNOS", { { "MATRICULA", holder }, { "NOME", "HELENA TITULAR" }, { "DESCONTO", 10.0 } });
    // Fifteen dependants, two more than the list shows. Their numbers run from 0000000501 to
    // 0000000515, with the counter padded to two digits.
    for (int i = 1; i <= 15; ++i) {
        const QString dep = QStringLiteral("00000005%1").arg(i, 2, 10, QLatin1Char('0'));
        insert("ALUNOS",
            { { "MATRICULA", dep },
                { "NOME", QStringLiteral("DEPENDENTE %1 COM UM NOME BEM COMPRIDO").arg(i, 2, 10, QLatin1Char('0')) },
                { "DESCONTO", 1234.5 } });
        insert("AlunosDependentes", { { "MATRICULA", holder }, { "DEPENDENTE", dep } });
    }
    // A dependant gone from the members is skipped without a number.
    insert("AlunosDependentes", { { "MATRICULA", holder }, { "DEPENDENTE", "0000000500" } });
    // No ALUNOS row has the number 0000000499, so this link leads nowhere. It must not use up a
    // line number: the first line printed still has to be 01 with dependant 0000000501.
    db().exec(QStringLiteral("UPDATE AlunosDependentes SET DEPENDENTE = '0000000499' WHERE DEPENDENTE = '0000000500'"));

    // The title carries the holder's number, name and discount; the amount is printed with a
    // decimal comma and without a currency sign.
    const FamilyLines f = MOSTRA_TITULAR_DEPENDENTE(db(), holder);
    EXPECT_EQ(f.title, QStringLiteral("Titular - 0000000500 HELENA TITULAR 10,00"));
    // The list stops at 13 lines although 15 dependants exist. In the first line two blanks
    // precede the discount: the 30th character of the name, which is a blank, and the separator.
    ASSERT_EQ(f.lines.size(), 13);
    // The name cut to 30 characters, its last a blank here.
    EXPECT_EQ(f.lines.first(), QStringLiteral("01 - 0000000501 DEPENDENTE 01 COM UM NOME BEM  1.234,50"));
    EXPECT_TRUE(f.lines.last().startsWith(QLatin1String("13 - 0000000513 ")));

    // From a dependant: the holder's title and the member among the lines.
    const FamilyLines fromDependant = MOSTRA_TITULAR_DEPENDENTE(db(), QStringLiteral("0000000507"));
    // The lookup goes from the dependant up to the holder and then lists the holder's family, so
    // both starting points must give identical results.
    EXPECT_EQ(fromDependant.title, f.title);
    EXPECT_EQ(fromDependant.lines, f.lines);

    // A member who is neither holder nor dependant gets the general title and no lines, not a
    // title with his own name.
    const FamilyLines alone = MOSTRA_TITULAR_DEPENDENTE(db(), kAna);
    EXPECT_EQ(alone.title, QStringLiteral("Titular / Dependentes"));
    EXPECT_TRUE(alone.lines.isEmpty());
}

// ---------------------------------------------------------------- status list

TEST(StatusCodes, TheListsRuleWithTodayInJune2020)
{
    const QDate today(2020, 6, 15);
    // The values of each case are filled in by position, so this order must match theirs: five
    // member fields, then the twelve months from January.
    const QStringList columns { QStringLiteral("MAT"), QStringLiteral("DATA_CADASTRADO"), QStringLiteral("DATA_INCLUSAO"),
        QStringLiteral("VALIDADE_BOLSA"), QStringLiteral("BOLSISTA"), QStringLiteral("JAN"), QStringLiteral("FEV"),
        QStringLiteral("MAR"), QStringLiteral("ABR"), QStringLiteral("MAI"), QStringLiteral("JUN"), QStringLiteral("JUL"),
        QStringLiteral("AGO"), QStringLiteral("SEP"), QStringLiteral("OUT"), QStringLiteral("NOV"), QStringLiteral("DEZ") };
    // The column names are shared by the rows of all cases; only the values are built anew.
    const auto names = std::make_shared<const report::Row::Columns>(columns);
    // A date left empty stands for a missing one and reaches the row as a null.
    struct Case {
        const char* what;
        QDate registered, included, validity;
        bool scholarship;
        int year;
        int paidMonth; // 0: none
        const char* codes;
    };
    // PG is paid, NP unpaid, BO scholarship and XX a month with nothing to show. Unlike the year
    // panels, a past year is also cut at today's month: in June 2020 the year 2019 shows NP up to
    // June only. The inclusion date moves the start, so April gives three XX and then NP. A holder
    // registered this month has BO from June through December, future months included.
    const Case cases[] = {
        { "registered and included in March 2020, March paid", { 2020, 3, 10 }, { 2020, 3, 10 }, {}, false, 2020, 3,
            "XX XX PG NP NP NP XX XX XX XX XX XX" },
        { "the same in 2019: registered after June 2019", { 2020, 3, 10 }, { 2020, 3, 10 }, {}, false, 2019, 0,
            "XX XX XX XX XX XX XX XX XX XX XX XX" },
        { "registered 2015, 2019 unpaid", { 2015, 1, 5 }, { 2015, 1, 5 }, {}, false, 2019, 0,
            "NP NP NP NP NP NP XX XX XX XX XX XX" },
        { "scholarship without end", { 2015, 1, 5 }, { 2015, 1, 5 }, {}, true, 2020, 0, "BO BO BO BO BO BO XX XX XX XX XX XX" },
        { "scholarship ended", { 2015, 1, 5 }, { 2015, 1, 5 }, { 2019, 12, 31 }, true, 2020, 0,
            "NP NP NP NP NP NP XX XX XX XX XX XX" },
        { "scholarship holder registered this month", { 2020, 6, 1 }, { 2020, 6, 1 }, {}, true, 2020, 0,
            "XX XX XX XX XX BO BO BO BO BO BO BO" },
        { "registered this month without scholarship", { 2020, 6, 1 }, { 2020, 6, 1 }, {}, false, 2020, 0,
            "XX XX XX XX XX XX XX XX XX XX XX XX" },
        { "included in April", { 2015, 1, 5 }, { 2020, 4, 2 }, {}, false, 2020, 0, "XX XX XX NP NP NP XX XX XX XX XX XX" },
        { "no registration date: December not reset", {}, {}, {}, true, 2020, 0, "BO BO BO BO BO BO XX XX XX XX XX XX" },
    };
    for (const Case& c : cases) {
        // An invalid date is turned into an empty QVariant, so the rule sees a missing value and
        // not a date object that happens to be invalid.
        QVector<QVariant> values { QStringLiteral("0000000001"), c.registered.isValid() ? QVariant(c.registered) : QVariant(),
            c.included.isValid() ? QVariant(c.included) : QVariant(), c.validity.isValid() ? QVariant(c.validity) : QVariant(),
            c.scholarship ? 1 : 0 };
        // Months start at 1, so paidMonth 0 matches none and all twelve stay empty.
        for (int m = 1; m <= 12; ++m)
            values << (m == c.paidMonth ? QVariant(QStringLiteral("10/03/2020")) : QVariant());
        const auto codes = statusCodes(report::Row(names, values), c.year, today);
        EXPECT_EQ(QStringList(codes.begin(), codes.end()).join(u' '), QString::fromLatin1(c.codes)) << c.what;
    }
}

// Adds to the base fixture what the list query reads: members with sex and leaving date, and their
// year rows.
class StatusList : public StatusHistory {
protected:
    // A leaving date in SAIDA makes the member inactive; an active one has none. Without withYear
    // the member exists in ALUNOS but has no RECEBE row, and the list leaves him out.
    void member(const char* m, const char* name, const char* sex, bool inactive, bool withYear)
    {
        insert("ALUNOS",
            { { "MATRICULA", m }, { "NOME", name }, { "SEXO", sex },
                { "SAIDA", inactive ? QVariant(QDate(2020, 1, 1)) : QVariant() }, { "DATA_CADASTRADO", QDate(2015, 1, 5) } });
        if (withYear)
            insert("RECEBE", { { "MATRICULA", m }, { "ANO", "2020" }, { "JAN", "05/01/2020" } });
    }
    // Runs the list's query for one choice and returns the member numbers in the order delivered,
    // so a comparison checks the sorting as well as the filter.
    QStringList numbers(const StatusListChoice& c)
    {
        db::Query q = CONSULTAALUNOSONLINE(db().dialect(), c).query(db());
        q.exec();
        QStringList out;
        while (q.next())
            out << q.text(QStringLiteral("MAT"));
        return out;
    }
};

TEST_F(StatusList, RangeSituationSexAndOrder)
{
    // Each member has a purpose: 2 is the inactive one, 3 is a woman within the range, 4 has no
    // year row and 5 lies beyond the last number.
    member("0000000001", "ZECA", "M", false, true);
    member("0000000002", "ÁLVARO", "M", true, true);
    member("0000000003", "BEATRIZ", "F", false, true);
    member("0000000004", "CARLOS", "M", false, false);
    member("0000000005", "DORA", "F", false, true);
    // Situation and sex are left at their defaults, which filter nothing: the first result holds
    // active and inactive members of both sexes.
    StatusListChoice c;
    c.first = QStringLiteral("0000000001");
    c.last = QStringLiteral("0000000004");
    c.year = QStringLiteral("2020");
    // Sorting by bare character codes would put ÁLVARO after ZECA; he must come first. CARLOS is
    // within the range but has no row for 2020.
    EXPECT_EQ(numbers(c), (QStringList { "0000000002", "0000000003", "0000000001" }))
        << "by name, accents aside; no year row, no line";
    // The same choice is changed step by step, so each setting stays in force for the checks that
    // follow.
    c.byName = false;
    EXPECT_EQ(numbers(c), (QStringList { "0000000001", "0000000002", "0000000003" }));
    c.situation = StatusListChoice::Inativos;
    EXPECT_EQ(numbers(c), QStringList { "0000000002" });
    // Both filters apply together: of the active 1 and 3, only 1 is a man.
    c.situation = StatusListChoice::Ativos;
    c.sex = u'M';
    EXPECT_EQ(numbers(c), QStringList { "0000000001" });
    // The year rows are all of 2020, so another year leaves no line even though member 1 still
    // fits the other filters.
    c.year = QStringLiteral("2019");
    EXPECT_TRUE(numbers(c).isEmpty());
}

} // namespace

} // namespace statushistory_dbtest
