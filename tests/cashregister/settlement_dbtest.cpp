/*
 * Settles members' debts against a real test database and compares the rows left behind with the
 * expected ones, then does the same for the report of pending debts. The fixture seeds one debtor,
 * Ana, and holds the settlement under test. A test fills a SettlementSplit by starting it with the
 * debt, ticking a means and confirming amounts until the total is covered, and then hands it to
 * postSettlement. That call returns its result together with what there is to say, and test::told
 * passes the messages on to the recorder that messages() reads. The report tests build on the same
 * fixture and add rows to the Pendencia table.
 */
#include "cashfixture.h"

#include "cashregister/pendingreport.h"
#include "cashregister/settlement.h"
#include "platform/db/transaction.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "support/told.h"

#include <QRegularExpression>

// Its own namespace: the folder's test files are compiled together.
namespace settlement_dbtest {

using namespace qv::test::cashdesk;

namespace {

// Serves both as the day of the members' debts and as the default day of debtRow, so a report row
// made without a day matches its member's debt.
const QDate kDebtDay(2026, 12, 5);
const QString kAna = QStringLiteral("0000000011");
const QString kBia = QStringLiteral("0000000012");

// Opens the desk through its base class and gives Ana the same debt of 150 in the three member
// tables. The tests change `settlement` in place, and inCash reads the debt from it, so a test
// that settles another member or another amount must set `settlement.member` before it builds the
// split.
class Settlements : public qv::test::OpenDeskTest {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base returns from the base's own SetUp and no further. The
        // wrapper makes this SetUp return as well, so no member is inserted into a desk that did
        // not open.
        ASSERT_NO_FATAL_FAILURE(OpenDeskTest::SetUp());
        member(kAna, "ANA JÚLIA", 150,
            { QStringLiteral("ALUNOS"), QStringLiteral("AlunosAtivos"), QStringLiteral("AlunosInativos") });
        settlement.member = { kAna, QStringLiteral("ANA JÚLIA"), reais(150), kDebtDay };
        // settlementPrinter() gives access to one shared function that several tests replace with
        // a lambda. It is kept here so that TearDown can put it back.
        printer_ = settlementPrinter();
    }
    void TearDown() override
    {
        // Without this a later test would print through a lambda whose captured locals, such as
        // `printedUser`, ended with the test that installed it.
        settlementPrinter() = printer_;
        OpenDeskTest::TearDown();
    }
    // Inserts the same row into each table named, so a member can be given to ALUNOS alone or to
    // the three tables alike. Without a valid `saida` the column is stored as NULL. The debt's day
    // is kDebtDay even when the debt is 0.
    void member(const QString& matricula, const char* nome, double debt, const QStringList& tables, const char* sexo = "F",
        const QDate& saida = QDate())
    {
        for (const QString& t : tables)
            db::insertRow(db(), t,
                { { QStringLiteral("MATRICULA"), matricula }, { QStringLiteral("NOME"), QString::fromUtf8(nome) },
                    { QStringLiteral("PENDENCIA"), reais(debt).toVariant() }, { QStringLiteral("DATA_PENDENCIA"), kDebtDay },
                    { QStringLiteral("SEXO"), QString::fromLatin1(sexo) },
                    { QStringLiteral("SAIDA"), saida.isValid() ? QVariant(saida) : QVariant() } });
    }
    // Reads the balance from one table at a time, because a settlement has to lower three copies
    // of it and a test must be able to tell which one is wrong.
    Money debt(const QString& table, const QString& matricula = kAna)
    {
        return money(QStringLiteral("SELECT PENDENCIA FROM %1 WHERE MATRICULA = '%2'").arg(table, matricula));
    }
    // The member hands over `received` and it all goes in cash.
    SettlementSplit inCash(double received)
    {
        SettlementSplit s;
        s.start(settlement.member.pendencia, kThursday);
        // The checks here are EXPECT and not ASSERT because a fatal assertion returns without a
        // value, which a function returning a split cannot do.
        EXPECT_EQ(s.tick(Means::Cash, QString::number(received)), std::nullopt);
        // Confirms the total, not the amount received. With 80 handed over for a debt of 50 the
        // total is 50 and the other 30 is change, so confirming 80 would be more than there is to
        // settle.
        EXPECT_EQ(s.confirmCash(s.total().toEditText()), std::nullopt);
        EXPECT_TRUE(s.complete());
        return s;
    }
    // The state that a refused or failed settlement must leave as it was. It covers the member
    // tables and BaixaPendencia; the register and the daily ledgers are not in it and need checks
    // of their own.
    QStringList everything()
    {
        return snapshot({ QStringLiteral("ALUNOS"), QStringLiteral("AlunosAtivos"), QStringLiteral("AlunosInativos"),
            QStringLiteral("BaixaPendencia") });
    }
    // The argument follows FROM directly, so it begins with the table's name and may go on with a
    // WHERE clause.
    int count(const QString& where) { return value(QStringLiteral("SELECT COUNT(*) FROM ") + where).toInt(); }

    Settlement settlement;
    std::function<bool(const printing::SettlementReceipt&)> printer_;
};

// What the window showed and settled when its opening copied every active
// member's debt into ALUNOS: the list read ALUNOS after the copy, and a
// settlement lowered the three tables from there.
const QString kOpeningCopy
    = QStringLiteral("UPDATE ALUNOS SET "
                     "PENDENCIA = (SELECT B.PENDENCIA FROM ALUNOSATIVOS B WHERE B.MATRICULA = ALUNOS.MATRICULA), "
                     "DATA_PENDENCIA = (SELECT B.DATA_PENDENCIA FROM ALUNOSATIVOS B WHERE B.MATRICULA = ALUNOS.MATRICULA) "
                     "WHERE MATRICULA IN (SELECT B.MATRICULA FROM ALUNOSATIVOS B WHERE B.PENDENCIA > 0)");

// Four decimals let a difference smaller than a centavo show up in the comparison. A debt without
// a day ends in an empty field, since an invalid QDate formats as an empty string.
QString shown(const Debtor& d)
{
    return QStringList { d.matricula, d.nome, d.pendencia.format(QStringLiteral("0.0000")), d.data.toString(Qt::ISODate) }.join(
        u'|');
}

QStringList shown(const QList<Debtor>& list)
{
    QStringList out;
    for (const Debtor& d : list)
        out << shown(d);
    return out;
}

// Compares the present code with the former one in two stages, first the list and then one
// settlement per debtor. The former behaviour is replayed with SQL inside a transaction that is
// rolled back, so the present code starts from the same untouched tables.
TEST_F(Settlements, TheListAndItsSettlementsAreWhatTheOpeningsCopyMadeThemWithoutWriting)
{
    // A debt of one member table: "-" no row, "" NULL; the day 0 is no date.
    struct Owed {
        const char* debt;
        // A day of December 2026, except that 30 means 30 November. An active debt of another day
        // therefore shows whether the date was taken over along with the amount.
        int day;
    };
    // The copy touches ALUNOS just where the active debt is above zero. Bruno's 0 becomes 80 and
    // Gil's NULL becomes 60, while Dora keeps her 40, Fábio his 25 and João his 20, because 0,
    // NULL and -5 are not above zero. Luís keeps 45 but loses his date, as the copy takes the
    // active row's NULL day too.
    const struct {
        const char* matricula;
        const char* nome;
        Owed all, active, inactive;
    } cases[] = {
        { "0000000021", "ÉRICA", { "150", 5 }, { "150", 5 }, { "-", 0 } }, // kept alike
        { "0000000022", "BRUNO", { "0", 5 }, { "80", 30 }, { "-", 0 } }, // the active debt never reached ALUNOS
        { "0000000023", "ÁLVARO", { "30", 5 }, { "80", 30 }, { "80", 30 } }, // ALUNOS holds another
        { "0000000024", "CAIO", { "35", 5 }, { "-", 0 }, { "35", 5 } }, // an inactive member
        { "0000000025", "DORA", { "40", 5 }, { "0", 5 }, { "-", 0 } }, // paid as active, owing in ALUNOS
        { "0000000026", "FÁBIO", { "25", 5 }, { "", 0 }, { "-", 0 } },
        { "0000000027", "GIL", { "", 0 }, { "60", 30 }, { "-", 0 } },
        { "0000000028", "HELENA", { "0", 5 }, { "0", 5 }, { "-", 0 } }, // owes nothing
        { "0000000029", "IARA", { "-", 0 }, { "70", 30 }, { "-", 0 } }, // no row in ALUNOS
        { "0000000030", "JOÃO", { "20", 5 }, { "-5", 5 }, { "-", 0 } },
        { "0000000031", "KÁTIA", { "-3", 5 }, { "0", 5 }, { "-", 0 } },
        { "0000000032", "LUÍS", { "45", 5 }, { "45", 0 }, { "-", 0 } }, // an active debt without its day
        { "0000000033", "MARIA", { "12.34", 5 }, { "99.99", 30 }, { "7", 5 } },
    };
    for (const auto& c : cases) {
        const std::pair<const char*, Owed> rows[]
            = { { "ALUNOS", c.all }, { "AlunosAtivos", c.active }, { "AlunosInativos", c.inactive } };
        for (const auto& [table, owed] : rows) {
            if (QLatin1String(owed.debt) == QLatin1String("-"))
                continue;
            const QString debt = QString::fromLatin1(owed.debt);
            db::insertRow(db(), QString::fromLatin1(table),
                { { QStringLiteral("MATRICULA"), QString::fromLatin1(c.matricula) },
                    { QStringLiteral("NOME"), QString::fromUtf8(c.nome) },
                    { QStringLiteral("PENDENCIA"), debt.isEmpty() ? QVariant() : Money::fromDouble(debt.toDouble()).toVariant() },
                    { QStringLiteral("DATA_PENDENCIA"),
                        owed.day ? QVariant(QDate(2026, owed.day == 30 ? 11 : 12, owed.day)) : QVariant() } });
        }
    }
    // Replays the former list: a plain read of ALUNOS, which gives the right answer when the copy
    // has been made first. By name it uses the dialect's name order, with MATRICULA settling equal
    // names so that the sequence is fixed.
    const auto oldList = [this](bool byName) {
        const db::Dialect& d = db().dialect();
        db::Query q(db(),
            QStringLiteral("SELECT MATRICULA, NOME, PENDENCIA, DATA_PENDENCIA FROM ALUNOS WHERE PENDENCIA > 0 ORDER BY %1")
                .arg(byName ? d.nameOrder(QStringLiteral("NOME")) + QStringLiteral(", MATRICULA") : QStringLiteral("MATRICULA")));
        q.exec();
        QList<Debtor> list;
        while (q.next())
            list.append({ q.text(QStringLiteral("MATRICULA")), q.text(QStringLiteral("NOME")),
                q.money(QStringLiteral("PENDENCIA")), q.date(QStringLiteral("DATA_PENDENCIA")) });
        return shown(list);
    };
    // The table's name starts each entry, so a member without a row in one table still gives an
    // entry there and the difference can be located. The name is put into the text because a bound
    // parameter cannot stand for a table.
    const auto memberRows = [this](const QString& matricula) {
        QStringList out;
        for (const char* table : { "ALUNOS", "AlunosAtivos", "AlunosInativos" })
            out << QString::fromLatin1(table) + u' '
                    + test::queryRows(db(),
                        QStringLiteral("SELECT PENDENCIA, DATA_PENDENCIA FROM %1 WHERE MATRICULA = :M").arg(QLatin1String(table)),
                        { { QStringLiteral(":M"), matricula } })
                          .join(u',');
        return out;
    };

    const QStringList before = everything();
    QStringList byNumber, byName;
    {
        // There is no commit, so leaving the block rolls the copy back. Both lists must be read
        // inside the block, while the copy is still visible.
        db::Transaction copied(db());
        db().exec(kOpeningCopy);
        byNumber = oldList(false);
        byName = oldList(true);
    }
    // Makes sure the rollback really restored the tables. If the copy had stayed, the present code
    // would read the copied debts and the comparison would prove nothing.
    ASSERT_EQ(everything(), before);
    // Three of the thirteen cases must be missing: Helena owes 0, Kátia stands at -3 and Iara has
    // no row in ALUNOS for the copy to update.
    ASSERT_EQ(byNumber.size(), 11) << byNumber.join(u'\n').toStdString(); // Ana and ten of the cases

    QList<Debtor> listed;
    {
        // Records the statements run while it is in scope, so both orders of the list are read
        // inside this block and then searched for writes.
        const test::StatementLog log(db());
        listed = debtors(db(), false);
        EXPECT_EQ(shown(listed), byNumber);
        EXPECT_EQ(shown(debtors(db(), true)), byName);
        // The pattern is tied to the start of the statement, after optional blanks. BEGIN is among
        // the words, so the list may not even open a transaction.
        for (const QString& sql : log.statements)
            EXPECT_FALSE(
                QRegularExpression(QStringLiteral("^\\s*(INSERT|UPDATE|DELETE|BEGIN)"), QRegularExpression::CaseInsensitiveOption)
                    .match(sql)
                    .hasMatch())
                << sql.toStdString();
    }
    EXPECT_EQ(everything(), before);

    // Each settled in part, or in whole: the three tables end as they ended
    // when the opening had copied the debts first.
    int i = 0;
    // Goes through the members one after another without resetting the tables. That is sound
    // because a settlement changes one member's rows and the comparison reads just that member's
    // rows.
    for (const Debtor& d : listed) {
        SCOPED_TRACE(shown(d).toStdString());
        // The third, sixth and ninth debtors, Bruno, Dora and João, settle their whole debt and
        // the others settle 10. The smallest debt listed is 20, so 10 stays below what is owed.
        const Money part = ++i % 3 ? Money::fromDouble(10) : d.pendencia;
        QStringList expected;
        {
            // Rolled back again at the end of the block, after the expected rows have been read,
            // so postSettlement has to reach the same end without the copy.
            db::Transaction copied(db());
            db().exec(kOpeningCopy);
            const db::Params params { { QStringLiteral(":V"), part.toVariant() }, { QStringLiteral(":M"), d.matricula } };
            // The condition on PENDENCIA refuses to settle more than is owed, and the count of 1
            // proves that the replay itself hit the member's row.
            ASSERT_EQ(db().exec(QStringLiteral("UPDATE ALUNOS SET PENDENCIA = COALESCE(PENDENCIA, 0) - :V "
                                               "WHERE MATRICULA = :M AND PENDENCIA >= :V"),
                          params),
                1);
            // These two updates carry no such condition and may match no row, as for Caio, who has
            // no active one. They can go below zero: Dora's active 0 ends at -40, and Fábio's
            // active NULL counts as 0 and ends at -10. The settlement must leave the same figures.
            for (const char* table : { "AlunosAtivos", "AlunosInativos" })
                db().exec(QStringLiteral("UPDATE %1 SET PENDENCIA = COALESCE(PENDENCIA, 0) - :V WHERE MATRICULA = :M")
                              .arg(QLatin1String(table)),
                    params);
            expected = memberRows(d.matricula);
        }
        settlement.member = d;
        SettlementSplit split;
        split.start(d.pendencia, kThursday);
        ASSERT_EQ(split.tick(Means::Cash, part.toEditText()), std::nullopt);
        ASSERT_EQ(split.confirmCash(split.total().toEditText()), std::nullopt);
        ASSERT_EQ(test::told(postSettlement(db(), settlement, split)), db::PostingResult::Committed);
        EXPECT_EQ(memberRows(d.matricula), expected);
    }
}

// Among many members the list in either order and the report find the few who owe through the debt's index, without stepping
// through every member (SQLite plans without statistics; PostgreSQL's index
// is checked with the other look-ups of a large academy).
TEST_F(Settlements, TheDebtorsAreFoundWithoutReadingEveryMember)
{
    // The limit checked below relies on SQLite's own count of full-scan steps, so on another
    // engine the test is skipped here before it inserts anything.
    if (engine() != db::Engine::SQLite)
        GTEST_SKIP() << "the server's planner keeps statistics";
    {
        // One transaction holds the 4,000 inserts. It needs the explicit commit, because leaving
        // the block without it would undo them.
        db::Transaction tx(db());
        // The numbers run from 0000000100 to 0000002099 and so do not collide with Ana's
        // 0000000011. Those divisible by 400 owe 40, which gives five debtors: 400, 800, 1200,
        // 1600 and 2000.
        for (int i = 100; i < 2100; ++i)
            member(QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')), i % 7 ? "MARIA" : "JOSÉ", i % 400 ? 0 : 40,
                { QStringLiteral("ALUNOS"), QStringLiteral("AlunosAtivos") });
        tx.commit();
    }
    int listed = 0, reported = 0;
    // Steps are counted for what runs inside the lambda, so the lists and the report are read to
    // their last row there. The sizes are checked afterwards, since few steps would mean nothing
    // if the queries had found nobody.
    const int steps = test::sqliteFullScanSteps(db(), [&] {
        listed = int(debtors(db(), false).size());
        EXPECT_EQ(int(debtors(db(), true).size()), listed);
        db::Query q(db(), pendingReportSql(db().dialect(), {}));
        q.exec();
        while (q.next())
            ++reported;
    });
    EXPECT_EQ(listed, 6); // Ana and five of the 2,000
    EXPECT_EQ(reported, 6);
    // One full pass over ALUNOS would take about 2,000 steps, so the limit of 100 for the three
    // queries together fails as soon as one of them reads the whole table.
    EXPECT_LT(steps, 100) << "rows stepped through in whole among 2,000 members";
}

TEST_F(Settlements, APartialSettlementLeavesTheRestInTheThreeMemberTables)
{
    // 100 received for a debt of 150 makes the total 100, so 50 must remain in each of the three
    // tables.
    const SettlementSplit split = inCash(100);
    ASSERT_EQ(test::told(postSettlement(db(), settlement, split)), db::PostingResult::Committed);
    for (const char* table : { "ALUNOS", "AlunosAtivos", "AlunosInativos" })
        EXPECT_EQ(debt(QString::fromLatin1(table)), reais(50)) << table;
    // Read after the posting, because the settlement takes a new number. The BaixaPendencia row
    // must carry that same number.
    const int number = globals().NUMERO_CUPOM_ATUAL.toInt();
    {
        db::Query row(db(), QStringLiteral("SELECT * FROM BaixaPendencia"));
        ASSERT_TRUE(row.first());
        EXPECT_EQ(row.text(QStringLiteral("MATRICULA")), kAna);
        EXPECT_EQ(row.money(QStringLiteral("VALOR")), reais(100));
        EXPECT_EQ(row.date(QStringLiteral("DATA")), kThursday);
        EXPECT_EQ(row.integer(QStringLiteral("NumeroSequencial")), number);
    }
    const CashRow reg = *currentRegister(db(), 1);
    EXPECT_EQ(reg.baixaPendencia, reais(100));
    EXPECT_EQ(reg.dinheiro, reais(200)); // the opening's 100 and the settlement
    EXPECT_EQ(reg.dinheiroOp, reais(200));
    db::Query form(db(), QStringLiteral("SELECT * FROM Formarecebe"));
    ASSERT_TRUE(form.first());
    EXPECT_EQ(form.text(QStringLiteral("OPERACAO")), QStringLiteral("BAIXA PENDENC"));
    EXPECT_EQ(form.text(QStringLiteral("TIPO_RECEBIMENTO")), QStringLiteral("D"));
    EXPECT_EQ(form.text(QStringLiteral("MATRICULA")), kAna);
    EXPECT_EQ(form.money(QStringLiteral("VALOR")), reais(100));
    // Cash leaves this column NULL, whereas a cheque fills it with its value, as the cheque test
    // shows.
    EXPECT_TRUE(form.value(QStringLiteral("VALOR_RPS")).isNull());
    // One means in one part gives exactly one row here.
    EXPECT_FALSE(form.next());
    EXPECT_EQ(count(QStringLiteral("RecebimentoDiario WHERE TipoRecebimento = 'DINHEIRO' AND Valor = 100 AND MATRICULA = '%1'")
                        .arg(kAna)),
        1);
    EXPECT_EQ(
        count(
            QStringLiteral("LancamentoDiario WHERE OPERACAO = 'BAIXA PENDENCIA' AND VALOR = 100 AND MATRICULA = '%1'").arg(kAna)),
        1);

    // The rest settled, with change: nothing is owed any more.
    settlement.member.pendencia = reais(50);
    const SettlementSplit rest = inCash(80);
    // The total is limited to the debt of 50, and 80 - 50 = 30 goes back to the member. The change
    // is not booked: the register's sum grows from 100 to 150, not to 180.
    EXPECT_EQ(rest.change(), reais(30));
    ASSERT_EQ(test::told(postSettlement(db(), settlement, rest)), db::PostingResult::Committed);
    EXPECT_EQ(debt(QStringLiteral("ALUNOS")), Money());
    EXPECT_TRUE(debtors(db(), false).isEmpty());
    EXPECT_EQ(currentRegister(db(), 1)->baixaPendencia, reais(150));
}

TEST_F(Settlements, ChequesAreWrittenOneSecondApartAndCardsOneRowPerInstalment)
{
    SettlementSplit split;
    split.start(reais(150), kThursday);
    ASSERT_EQ(split.tick(Means::Cheque, QStringLiteral("150")), std::nullopt);
    // Three cheques of 50 reach the total of 150. The due day and the cheque number both follow
    // `i`, from 11 December and 000771 to 13 December and 000773, so that a row written out of
    // order is noticed.
    for (int i = 1; i <= 3; ++i)
        ASSERT_EQ(split.addCheque({ QStringLiteral("%1/12/2026").arg(10 + i), QStringLiteral("341"), QStringLiteral("0123"),
                      QStringLiteral("00077%1").arg(i), QStringLiteral("50") }),
            std::nullopt);
    ASSERT_EQ(test::told(postSettlement(db(), settlement, split)), db::PostingResult::Committed);
    // Sorting by ID reads the rows in the order of their numbering, which is then compared with
    // the order in which the cheques were entered.
    db::Query forms(db(), QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID"));
    forms.exec();
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(forms.next());
        EXPECT_EQ(forms.text(QStringLiteral("TIPO_RECEBIMENTO")), QStringLiteral("C"));
        // The times run from 10:00:01 to 10:00:03, so cheques of one settlement differ in HORA.
        EXPECT_EQ(forms.text(QStringLiteral("HORA")), QStringLiteral("10:00:0%1").arg(i));
        EXPECT_EQ(forms.date(QStringLiteral("DATA_VENCIMENTO")), QDate(2026, 12, 10 + i));
        EXPECT_EQ(forms.date(QStringLiteral("DATA_RPS")), QDate(2026, 12, 10 + i));
        EXPECT_EQ(forms.text(QStringLiteral("NCHEQUE")), QStringLiteral("00077%1").arg(i));
        EXPECT_EQ(forms.money(QStringLiteral("VALOR_RPS")), reais(50));
    }
    EXPECT_FALSE(forms.next());
    // The daily table receives the sum of the means in one row, while Formarecebe has one row per
    // cheque.
    EXPECT_EQ(count(QStringLiteral("RecebimentoDiario WHERE TipoRecebimento = 'CHEQUE' AND Valor = 150")), 1);
    EXPECT_EQ(currentRegister(db(), 1)->cheque, reais(150));
    EXPECT_EQ(currentRegister(db(), 1)->chequeOp, reais(150));

    // A card part in three instalments.
    member(kBia, "BIA", 90, { QStringLiteral("ALUNOS") });
    settlement.member = { kBia, QStringLiteral("BIA"), reais(90), kDebtDay };
    SettlementSplit card;
    card.start(reais(90), kThursday);
    ASSERT_EQ(card.tick(Means::Card, QStringLiteral("90")), std::nullopt);
    ASSERT_EQ(card.confirmCard({ QStringLiteral("07"), QStringLiteral("4111"), QStringLiteral("90"), QStringLiteral("3") }),
        std::nullopt);
    ASSERT_EQ(test::told(postSettlement(db(), settlement, card)), db::PostingResult::Committed);
    // Bia's settlement has its own number, and the conditions below use it to keep to her card
    // rows and leave the cheque rows out.
    const int number = globals().NUMERO_CUPOM_ATUAL.toInt();
    // 90 in three instalments gives three rows of 30, whereas the daily table has the 90 in one
    // row.
    EXPECT_EQ(count(QStringLiteral("Formarecebe WHERE TIPO_RECEBIMENTO = 'A' AND NumeroSequencial = %1 AND CARTAO = '07' "
                                   "AND VALOR_CARTAO = 30 AND BaixaCartao = 1 AND MATRICULA = '%2'")
                        .arg(number)
                        .arg(kBia)),
        3);
    EXPECT_EQ(count(QStringLiteral("RecebimentoDiario WHERE TipoRecebimento = 'CARTAO' AND Valor = 90 AND NumeroSequencial = %1")
                        .arg(number)),
        1);
}

TEST_F(Settlements, PerReceptionistTheReceptionistIsTheUserOfTheDailyRowsAndTheLedger)
{
    // With this set, the receptionist 03 replaces the user 99 in the daily tables, in the ledger
    // and on the receipt. Formarecebe and BaixaPendencia keep 99 as USUARIO and name 03 in
    // RECEPCIONISTA.
    settlement.perReceptionist = true;
    settlement.receptionist = QStringLiteral("03");
    settlement.receptionistName = QStringLiteral("CÉLIA");
    QString printedUser;
    // Stands in for the printer and keeps what it was given. Returning true reports a successful
    // print, so no printer message is added.
    settlementPrinter() = [&](const printing::SettlementReceipt& r) {
        printedUser = r.user;
        // The stored name is ANA JÚLIA, and the receipt carries it without the accent.
        EXPECT_EQ(r.member, kAna + QStringLiteral("-ANA JULIA"));
        EXPECT_EQ(r.operatorText, QStringLiteral("01 - ANA"));
        EXPECT_EQ(r.total, reais(150));
        return true;
    };
    ASSERT_EQ(test::told(postSettlement(db(), settlement, inCash(150))), db::PostingResult::Committed);
    // The variable starts empty and is filled by the printer function, so this also fails when no
    // receipt was printed at all, in which case the checks inside the lambda would not have run.
    EXPECT_EQ(printedUser, QStringLiteral("03 - CÉLIA"));
    const auto row = [this](const char* sql) { return value(QString::fromLatin1(sql)).toString(); };
    EXPECT_EQ(row("SELECT USUARIO FROM Formarecebe"), QStringLiteral("99"));
    EXPECT_EQ(row("SELECT RECEPCIONISTA FROM Formarecebe"), QStringLiteral("03"));
    EXPECT_EQ(row("SELECT OPERADOR FROM Formarecebe"), QStringLiteral("01"));
    // Asking for a MATRICULA keeps to cash rows that belong to a member and passes over those that
    // have none.
    EXPECT_EQ(row("SELECT USUARIO FROM RecebimentoDiario WHERE TipoRecebimento = 'DINHEIRO' AND MATRICULA IS NOT NULL"),
        QStringLiteral("03"));
    EXPECT_EQ(row("SELECT OPERADOR FROM RecebimentoDiario WHERE TipoRecebimento = 'DINHEIRO' AND MATRICULA IS NOT NULL"),
        QStringLiteral("01"));
    EXPECT_EQ(row("SELECT USUARIO FROM LancamentoDiario WHERE OPERACAO = 'BAIXA PENDENCIA'"), QStringLiteral("03"));
    EXPECT_EQ(row("SELECT USUARIO FROM BaixaPendencia"), QStringLiteral("99"));
    EXPECT_EQ(row("SELECT RECEPCIONISTA FROM BaixaPendencia"), QStringLiteral("03"));
}

TEST_F(Settlements, AFailedWriteAtAnyStepLeavesTheDatabaseAsItWas)
{
    // Uses the three means at once, cash 10, two cheques of 40 and card 60, which make 150. One
    // posting thus writes to the tables of the list below, and a refusal at any of them comes
    // after or before real writes of the others.
    SettlementSplit split;
    split.start(reais(150), kThursday);
    ASSERT_EQ(split.tick(Means::Cash, QStringLiteral("150")), std::nullopt);
    ASSERT_EQ(split.confirmCash(QStringLiteral("10")), std::nullopt);
    ASSERT_EQ(split.tick(Means::Cheque, QStringLiteral("150")), std::nullopt);
    ASSERT_EQ(split.addCheque({ QStringLiteral("11/12/2026"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"),
                  QStringLiteral("40") }),
        std::nullopt);
    ASSERT_EQ(split.addCheque({ QStringLiteral("12/12/2026"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2"),
                  QStringLiteral("40") }),
        std::nullopt);
    ASSERT_EQ(split.tick(Means::Card, QStringLiteral("150")), std::nullopt);
    ASSERT_EQ(split.confirmCard({ QStringLiteral("07"), QStringLiteral("4111"), QStringLiteral("60"), QStringLiteral("2") }),
        std::nullopt);
    ASSERT_TRUE(split.complete());
    // Names the table and the kind of write to be refused, and the detail that the error must
    // show. The detail follows the spelling the settlement uses, so a refusal on ALUNOS is
    // reported as Alunos.
    const struct {
        const char* table;
        const char* event;
        const char* detail;
    } cases[] = {
        { "Sequencial1", "UPDATE", "Sequencial1" },
        { "ALUNOS", "UPDATE", "Alunos" },
        { "AlunosAtivos", "UPDATE", "AlunosAtivos" },
        { "AlunosInativos", "UPDATE", "AlunosInativos" },
        { "BaixaPendencia", "INSERT", "BaixaPendencia" },
        { "Caixa", "UPDATE", "Caixa" },
        { "Formarecebe", "INSERT", "Formarecebe" },
        { "RecebimentoDiario", "INSERT", "RecebimentoDiario" },
        { "LancamentoDiario", "INSERT", "LancamentoDiario" },
    };
    qv::test::LoggedErrors logged;
    DbTest::schemaChanged();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const QStringList before = everything();
        messages().clear();
        db::PostingResult result;
        {
            // The refusal lasts as long as this object, so the block ends before the tables are
            // compared. `result` is declared outside for that reason.
            RefusedWrites refused(db(), QString::fromLatin1(c.table), QString::fromLatin1(c.event));
            result = test::told(postSettlement(db(), settlement, split));
        }
        // Stops the loop at the first case that went wrong, because the next ones would start from
        // tables already changed.
        ASSERT_NO_FATAL_FAILURE(expectRefusedWrite(result, everything(), before, c.detail));
    }
    // Another desk settled part of the debt meanwhile: more than is owed is not settled.
    for (const char* table : { "ALUNOS", "AlunosAtivos", "AlunosInativos" })
        db().exec(QStringLiteral("UPDATE %1 SET PENDENCIA = 100").arg(QLatin1String(table)));
    // Taken again after the debts were set to 100, since that is now the state to be kept. The
    // split still settles 150, which is more than the 100 owed, and the failure is reported at
    // Alunos. The result is Failed and not Refused, because it shows up while posting.
    const QStringList before = everything();
    messages().clear();
    EXPECT_EQ(test::told(postSettlement(db(), settlement, split)), db::PostingResult::Failed);
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Alunos"));
}

TEST_F(Settlements, AReceiptThatDoesNotPrintLeavesTheSettlementStanding)
{
    // Returning false is how the printer function reports that nothing came out.
    settlementPrinter() = [](const printing::SettlementReceipt&) { return false; };
    messages().clear();
    ASSERT_EQ(test::told(postSettlement(db(), settlement, inCash(150))), db::PostingResult::Committed);
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Impressora com problema !") });
    // The debt, the BaixaPendencia row and the new number all stand, so settling again because of
    // the missing paper would be a second settlement.
    EXPECT_EQ(debt(QStringLiteral("ALUNOS")), Money());
    EXPECT_EQ(count(QStringLiteral("BaixaPendencia")), 1);
    // The number in memory and the one in Sequencial1 must move together. If they parted, the next
    // document would not follow on from this one.
    EXPECT_EQ(globals().NUMERO_CUPOM_ATUAL, QStringLiteral("000002"));
    EXPECT_EQ(value(QStringLiteral("SELECT NumeroSequencial FROM Sequencial1")).toInt(), 2);
}

// The settlement shows nothing itself: its end and then the printer's
// problem come back, in that order, for its window to tell.
TEST_F(Settlements, WhatIsToBeToldComesBackInOrderAndNothingIsShownMeanwhile)
{
    settlementPrinter() = [](const printing::SettlementReceipt&) { return false; };
    messages().clear();
    // The result is kept as it is and not passed through test::told, because that would show the
    // messages and hide whether postSettlement had shown any itself.
    const db::Posted posted = postSettlement(db(), settlement, inCash(150));
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    ASSERT_EQ(posted.result, db::PostingResult::Committed);
    ASSERT_EQ(posted.told.size(), 2);
    // The commit contributes an entry with nothing to show, which is why the printer's message is
    // the second of two.
    EXPECT_FALSE(posted.told[0].message || posted.told[0].beep); // committed: nothing to say
    EXPECT_TRUE(posted.told[1].beep);
    EXPECT_EQ(posted.told[1].text, QStringLiteral("Impressora com problema !"));

    // A refusal comes back alone, nothing written, nothing printed.
    bool printed = false;
    // The assignment is also the return value, so a call would count as a successful print and set
    // the flag.
    settlementPrinter() = [&](const printing::SettlementReceipt&) { return printed = true; };
    SettlementSplit none;
    // A split started with no debt has nothing to allocate, and postSettlement refuses it before
    // it writes.
    none.start(Money(), kThursday);
    const db::Posted refused = postSettlement(db(), settlement, none);
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(refused.result, db::PostingResult::Refused);
    ASSERT_EQ(refused.told.size(), 1);
    EXPECT_EQ(refused.told[0].text, MENSAGENS(12));
    EXPECT_FALSE(printed);
}

TEST_F(Settlements, NothingToSettleWritesNothing)
{
    const QStringList before = everything();
    SettlementSplit cancelled;
    cancelled.start(reais(150), kThursday);
    cancelled.abandon();
    SettlementSplit none;
    none.start(Money(), kThursday);
    // Two ways of having nothing to settle, a split given up after its start and one without a
    // debt, must end in the same refusal with the same detail.
    for (const SettlementSplit* s : { &cancelled, &none }) {
        messages().clear();
        EXPECT_EQ(test::told(postSettlement(db(), settlement, *s)), db::PostingResult::Refused);
        EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Nenhum Aluno selecionado"));
    }
    EXPECT_EQ(everything(), before);
}

// ---------------------------------------------------------------- report

class PendingReport : public Settlements {
protected:
    // Adds a row to the table Pendencia, which describes a debt. The amount owed is not in it but
    // in the member's PENDENCIA column, so a row here does not make anybody a debtor.
    void debtRow(const QString& matricula, const char* descricao, const char* recepcionista, const QDate& day = kDebtDay)
    {
        db::insertRow(db(), QStringLiteral("Pendencia"),
            { { QStringLiteral("MATRICULA"), matricula }, { QStringLiteral("DATA"), day },
                { QStringLiteral("DESCRICAO"), QString::fromUtf8(descricao) },
                { QStringLiteral("RECEPCIONISTA"), QString::fromLatin1(recepcionista) },
                { QStringLiteral("USUARIO"), QStringLiteral("99") } });
    }
    // Gives one string per row of the report's query. A debtor without a matching debt row has
    // empty description and receptionist, as in `0000000012||`.
    QStringList lines(const PendingFilter& f)
    {
        db::Query q(db(), pendingReportSql(db().dialect(), f));
        q.exec();
        QStringList out;
        while (q.next())
            out << q.text(QStringLiteral("MATRICULA")) + u'|' + q.text(QStringLiteral("DESCRICAO")) + u'|'
                    + q.text(QStringLiteral("RECEPCIONISTA"));
        return out;
    }
    // Lays out the same query as `lines`, so the printed totals can be checked against the rows.
    // The query outlives the layout because the document is complete before the function returns.
    report::Document laidOut(const PendingFilter& f)
    {
        db::Query q(db(), pendingReportSql(db().dialect(), f));
        report::QueryRows rows(q);
        return TFRMREIMPPENDENCIARECEBIMENTOS()->layout(rows);
    }
};

TEST_F(PendingReport, OneLinePerDebtorWithOrWithoutADebtRowOfThatDate)
{
    // Ana: two rows of her debt's date by different receptionists, one older.
    debtRow(kAna, "MENSALIDADE", "01");
    debtRow(kAna, "PLANO", "02");
    debtRow(kAna, "ANTIGA", "03", QDate(2026, 10, 1));
    // Bia: an inactive man, no row of his date. Caio: a settled debt.
    member(kBia, "BIA", 80, { QStringLiteral("ALUNOS") }, "M", QDate(2026, 1, 1));
    debtRow(kBia, "OUTRA DATA", "01", QDate(2026, 11, 1));
    // Caio has a debt row of the right day but a balance of 0, so he must be missing from the
    // report: the balance decides who is listed.
    member(QStringLiteral("0000000013"), "CAIO", 0, { QStringLiteral("ALUNOS") }, "M");
    debtRow(QStringLiteral("0000000013"), "PAGA", "01");

    using S = PendingFilter::Sex;
    using St = PendingFilter::Status;
    // The conditions of a filter apply together. Bia is the one man and is inactive, so asking for
    // active men leaves no line although each condition alone finds somebody.
    const struct {
        PendingFilter filter;
        QStringList expected;
    } cases[] = {
        { {}, { kAna + QStringLiteral("|PLANO|02"), kBia + QStringLiteral("||") } },
        { { S::Male, St::All, false }, { kBia + QStringLiteral("||") } },
        { { S::Female, St::All, false }, { kAna + QStringLiteral("|PLANO|02") } },
        { { S::All, St::Active, false }, { kAna + QStringLiteral("|PLANO|02") } },
        { { S::All, St::Inactive, false }, { kBia + QStringLiteral("||") } },
        { { S::All, St::All, true }, { kAna + QStringLiteral("|PLANO|02"), kBia + QStringLiteral("||") } },
        { { S::Male, St::Active, false }, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.join(u',').toStdString());
        EXPECT_EQ(lines(c.filter), c.expected);
    }
    // The summary counts each debtor once and adds each debt once.
    const report::Document d = laidOut({});
    const QStringList texts = d.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Total de Pendência : "))) << d.dump().toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("2"))) << d.dump().toStdString();
    // 150 + 80 = 230 for two debtors. Had Ana's two rows both been counted, the summary would show
    // 3 debtors and R$ 380,00.
    EXPECT_TRUE(texts.contains(QStringLiteral("R$ 230,00"))) << d.dump().toStdString();
    // Written without the blank, this is the amount on Ana's own line, which must be printed once.
    EXPECT_EQ(texts.count(QStringLiteral("R$150,00")), 1) << d.dump().toStdString();
}

TEST_F(PendingReport, AnEmptySelectionStillPrintsItsTotals)
{
    // The fixture's one member is a woman, so the filter for men selects nobody.
    const report::Document d = laidOut({ PendingFilter::Sex::Male, PendingFilter::Status::All, false });
    ASSERT_EQ(d.pageCount(), 1);
    const QStringList texts = d.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("Relatório de Pendência de Recebimentos"))) << d.dump().toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Total de Pendência : "))) << d.dump().toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("0"))) << d.dump().toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("R$ 0,00"))) << d.dump().toStdString();
    // Writes a sample page when QV_SCREENS names a folder, and for one engine only. The rows it
    // adds come after the checks above, which need the empty selection.
    if (!qEnvironmentVariable("QV_SCREENS").isEmpty() && engine() == db::Engine::SQLite) {
        debtRow(kAna, "MENSALIDADE DEZEMBRO", "01");
        member(kBia, "BEATRIZ SOUZA LIMA", 80, { QStringLiteral("ALUNOS") }, "F");
        (void)report::writePdf(laidOut({}), qEnvironmentVariable("QV_SCREENS") + QStringLiteral("/30-relatorio.pdf"));
    }
}

} // namespace

} // namespace settlement_dbtest
