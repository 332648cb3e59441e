// The money rules of a posted receipt: card net amounts and card numbers,
// fee months after a typed percentage, the end of a lock, the time columns,
// a failed number draw and the refusals that keep the receipt on the window.
#include "postingfixture.h"

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace moneycore_dbtest {

namespace {

// 104,85 at 2,99 %: 101,714985 stored as 101,7150, whose half cent goes to the even 101,72.
TEST_F(ReceiptPostingTest, ACardPartIsNetOfTheFeeInTwoRoundingsAndItsNumberIsMasked)
{
    insert(QStringLiteral("Cartao"),
        { { "CODIGO", "08" }, { "DESCRICAO", "MASTER" }, { "DIAS_PRAZO", 30 }, { "TAXA_ADM", 2.99 }, { "CREDITO_DEBITO", "C" } });
    insert(QStringLiteral("Cartao"),
        { { "CODIGO", "09" }, { "DESCRICAO", "ELO" }, { "DIAS_PRAZO", 1 }, { "TAXA_ADM", 2.99 }, { "CREDITO_DEBITO", "D" } });
    const struct {
        bool debit;
        int instalments;
        const char* typed;
        QStringList rows; // VALOR, NCHEQUE
    } cases[] = {
        { false, 1, "4111111111111111", { QStringLiteral("101.72|************1111") } },
        { false, 2, "4111111111111111", { QStringLiteral("50.86|************1111"), QStringLiteral("50.86|************1111") } },
        { true, 1, "A1B2C3", { QStringLiteral("101.72|A1B2C3") } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed + std::to_string(c.instalments));
        db().exec(QStringLiteral("DELETE FROM Formarecebe"));
        desk = newDesk(db());
        ReceiptInProgress& x = r();
        x.VALOR_MATRICULA = x.VALOR_TOTAL_RECEBER = x.VALOR_RECEBIDO = reais("104,85");
        if (c.debit) {
            x.VALOR_CARTAO_DEBITO = reais("104,85");
            x.meansTicked[std::size_t(Means::DebitCard)] = true;
            x.CODIGO_CARTAO_DEBITO = QStringLiteral("09");
            x.PARCELAS_CARTAO_DEBITO = c.instalments;
            x.debitCardNumber = QString::fromLatin1(c.typed);
        } else {
            x.VALOR_CARTAO_CREDITO = reais("104,85");
            x.meansTicked[std::size_t(Means::Card)] = true;
            x.CODIGO_CARTAO_CREDITO = QStringLiteral("08");
            x.PARCELAS_CARTAO_CREDITO = c.instalments;
            x.creditCardNumber = QString::fromLatin1(c.typed);
        }
        ASSERT_EQ(post(), db::PostingResult::Committed);
        EXPECT_EQ(
            rows(QStringLiteral("SELECT VALOR, NCHEQUE FROM Formarecebe WHERE TIPO_RECEBIMENTO = 'A' ORDER BY ID")), c.rows);
    }
}

// A month discounted by a typed percentage is posted at what its panel shows:
// 103,33 less 10 % is 92,997, shown and posted as 93,00; each of its
// activity rows takes the percentage off with its own cent rounding.
TEST_F(ReceiptPostingTest, AFeeMonthAfterATypedPercentageIsPostedInCents)
{
    set("Mensalidades", "VALOR", 103.33);
    const struct {
        const char* percent;
        const char* panel;
        const char* month; // RECEBE, RECEB and RecebAtividade
    } cases[] = { { "10", "R$93,00", "93" }, { "7,5", "R$95,58", "95,58" }, { "33", "R$69,23", "69,23" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.percent);
        for (const char* t : { "RECEBE", "RECEB", "RecebAtividade" })
            db().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        desk = newDesk(db());
        desk->desk.choose(false, QStringLiteral("001"));
        ReceiptInProgress& x = r();
        tickFee(x, 1, 3, "103,33");
        ASSERT_EQ(x.adjustMonth(gridPosition(1, 3), Adjustment::Discount, reais(c.percent), true), Adjusted::Applied);
        x.VALOR_RECEBIDO = x.VALOR_DINHEIRO = x.VALOR_TOTAL_RECEBER;
        EXPECT_EQ(x.grid.at(gridPosition(1, 3) - 1).panel, QString::fromLatin1(c.panel));
        ASSERT_EQ(post(), db::PostingResult::Committed);
        const Money month = reais(c.month);
        EXPECT_EQ(money(QStringLiteral("SELECT VALOR_MAR FROM RECEBE")), month);
        EXPECT_EQ(money(QStringLiteral("SELECT VALOR FROM RECEB")), month);
        EXPECT_EQ(money(QStringLiteral("SELECT VALOR FROM RecebAtividade")), month);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM RecebAtividade")).toInt(), 1);
    }
}

// A lock of one month ends on the month's real last day.
TEST_F(ReceiptPostingTest, ALockEndsOneMonthOnTheLastDayOfAShortFebruary)
{
    set("AlunosAtivos", "DIA_VENCIMENTO", 31);
    set("Alunos", "DIA_VENCIMENTO", 31);
    const struct {
        int year;
        const char* end;
        int days;
    } cases[] = { { 2027, "2027-02-28", 28 }, { 2028, "2028-02-29", 29 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        for (const char* t : { "RECEBE", "RECEB", "Trancamento", "HistoricoTrancamento" })
            db().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
        db().exec(QStringLiteral("UPDATE Caixa SET DATAABERTURA = :D"), { { QStringLiteral(":D"), QDate(c.year, 1, 31) } });
        // January paid: the lock keeps that month's period.
        insert(QStringLiteral("RECEB"),
            { { "MATRICULA", kMember }, { "ANO", QString::number(c.year) }, { "MES", "01" }, { "VALOR", 95.0 } });
        desk = newDesk(db());
        desk->desk.choose(false, QStringLiteral("001"));
        ReceiptInProgress& x = r();
        tickFee(x, 1, 2, "95");
        x.chargeLock(true, reais("47,50"));
        x.VALOR_RECEBIDO = x.VALOR_DINHEIRO = x.VALOR_TOTAL_RECEBER;
        ASSERT_EQ(post(), db::PostingResult::Committed);
        const QString end = QString::fromLatin1(c.end);
        const QString days = QString::number(c.days);
        EXPECT_EQ(rows(QStringLiteral("SELECT PRAZO_TRANCAMENTO, DIAS_TRANCAMENTO FROM AlunosAtivos")),
            QStringList { end + u'|' + days });
        EXPECT_EQ(
            rows(QStringLiteral("SELECT PRAZO_TRANCAMENTO, DIAS_TRANCAMENTO FROM Alunos")), QStringList { end + u'|' + days });
        EXPECT_EQ(rows(QStringLiteral("SELECT TRANCAMENTO, PRAZO, DIAS FROM HistoricoTrancamento")),
            QStringList { QStringLiteral("%1-01-31|%2|%3").arg(c.year).arg(end, days) });
        db().exec(QStringLiteral("UPDATE AlunosAtivos SET DATA_TRANCAMENTO = NULL, PRAZO_TRANCAMENTO = NULL"));
    }
}

// The ledger and day rows carry the time of day alone, the payment forms a
// time text, an evaluation row the date and time; cheques stamped just
// before midnight still sort in the order they were entered.
TEST_F(ReceiptPostingTest, TimeColumnsHoldWhatEachTableKeepsAndChequesSortInEntryOrder)
{
    clock_.set(QDateTime(QDate(2020, 3, 10), QTime(23, 59, 58, 500)));
    ReceiptInProgress& x = r();
    x.VALOR_MEDICA = reais("30");
    x.DATA_AVALIACAO_MEDICA = QStringLiteral("20/03/2020");
    x.VALOR_TOTAL_RECEBER = x.VALOR_RECEBIDO = x.VALOR_CHEQUE = reais("30");
    x.meansTicked[std::size_t(Means::Cheque)] = true;
    x.QUANTIDADE_CHEQUES = 3;
    x.CHEQUES[0] = { QDate(2020, 4, 10), QStringLiteral("001"), QStringLiteral("1234"), QStringLiteral("900001"), reais("10") };
    x.CHEQUES[1] = { QDate(2020, 5, 10), QStringLiteral("001"), QStringLiteral("1234"), QStringLiteral("900002"), reais("10") };
    x.CHEQUES[2] = { QDate(2020, 6, 10), QStringLiteral("001"), QStringLiteral("1234"), QStringLiteral("900003"), reais("10") };
    ASSERT_EQ(post(), db::PostingResult::Committed);
    EXPECT_EQ(rows(QStringLiteral("SELECT HORA, NCHEQUE FROM Formarecebe ORDER BY HORA")),
        (QStringList {
            QStringLiteral("23:59:57|900001"), QStringLiteral("23:59:58|900002"), QStringLiteral("23:59:59|900003") }));
    const QDateTime timeOnly(QDate(1899, 12, 30), QTime(23, 59, 58));
    for (const char* table : { "LancamentoDiario", "RecebimentoDiario" }) {
        db::Query q(db(), QStringLiteral("SELECT HORA FROM %1").arg(QString::fromLatin1(table)));
        q.exec();
        ASSERT_TRUE(q.next()) << table;
        EXPECT_EQ(q.dateTime(QStringLiteral("HORA")), timeOnly) << table;
    }
    db::Query q(db(), QStringLiteral("SELECT HORA FROM Medica"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.dateTime(QStringLiteral("HORA")), QDateTime(QDate(2020, 3, 10), QTime(23, 59, 58)));
}

// The number table refuses: the message comes after the rollback, so another
// desk can write while it is open, and nothing of the receipt is kept.
TEST_F(ReceiptPostingTest, AFailedNumberIsToldAfterTheRollback)
{
    r().VALOR_MATRICULA = reais("80");
    cash(reais("80"));
    const QStringList before = snapshot();
    std::unique_ptr<db::Connection> other = openConnection();
    int depth = -1;
    bool otherWrote = false;
    messages().clear();
    messages().onPresent([&](const qv::MessageRequest&) {
        depth = db().transactionDepth();
        otherWrote = db::attempt(
            *other, [&] { other->exec(QStringLiteral("INSERT INTO Operadores (CODIGO, NOME) VALUES ('33', 'OUTRA MESA')")); });
    });
    DbTest::schemaChanged();
    qv::test::LoggedErrors logged;
    {
        RefusedWrites refused(db(), QStringLiteral("Sequencial1"), QStringLiteral("INSERT"));
        EXPECT_NE(post(), db::PostingResult::Committed);
    }
    messages().onPresent(nullptr);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Gravando na tabela !"));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Sequencial1"));
    EXPECT_EQ(depth, 0);
    EXPECT_TRUE(otherWrote);
    db().exec(QStringLiteral("DELETE FROM Operadores WHERE CODIGO = '33'"));
    EXPECT_EQ(snapshot(), before);
}

// A plan that can no longer be divided over its months is refused before
// anything begins: the window stays with the receipt as typed, the focus on
// the plan, and once the plan is mended Confirma posts the same receipt.
TEST_F(ReceiptPostingTest, ARefusalBeforeThePostingKeepsTheReceiptOnTheWindow)
{
    set("Sacvar", "RECEBIMENTO_DINHEIRO", QStringLiteral("Sim"));
    auto w = planWithAMonth();
    tickMonth(*w, "CBMAIATUA");
    tickMonth(*w, "CBJUNATUA");
    button(*w, "BBNCONFIRMAPM")->click();
    ASSERT_TRUE(button(*w, "BBNCONFIRMA")->isEnabled());
    const Money total = w->receipt().VALOR_TOTAL_RECEBER;
    ASSERT_EQ(total, reais("150"));
    set("Planos", "MESES", 0);
    const QStringList before = snapshot();
    messages().clear();
    button(*w, "BBNCONFIRMA")->click();
    qv::test::settle();
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Dado INCORRETO !"));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Plano: meses ou atividades"));
    EXPECT_EQ(snapshot(), before);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(button(*w, "BBNCONFIRMA")->isEnabled());
    EXPECT_EQ(w->receipt().MATRICULA_ATUAL, kMember);
    EXPECT_EQ(w->receipt().VALOR_TOTAL_RECEBER, total);
    EXPECT_TRUE(box(*w, "CBABRATUA")->isChecked());
    EXPECT_EQ(qv::test::focused(), QStringLiteral("CBPLANO"));

    set("Planos", "MESES", 3);
    messages().clear();
    button(*w, "BBNCONFIRMA")->click();
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(
        rows(QStringLiteral("SELECT VALOR_ABR, VALOR_MAI, VALOR_JUN FROM RECEBE")), QStringList { QStringLiteral("50|50|50") });
    EXPECT_EQ(rows(QStringLiteral("SELECT TIPO_RECEBIMENTO, VALOR FROM Formarecebe")), QStringList { QStringLiteral("D|150") });
    EXPECT_EQ(rows(QStringLiteral("SELECT PLANO, DINHEIRO FROM Caixa")), QStringList { QStringLiteral("150|150") });
    expectCleared(*w);
}

} // namespace

} // namespace moneycore_dbtest

} // namespace qv::test
