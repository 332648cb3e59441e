/*
 * Runs the received cheques, card and other receipts reports over hand-made rows and compares
 * mainly the printed total lines. Some checks chain a query, a report and its layout function and
 * read the document returned by layoutRows; others open the report's window, type into it, and
 * read the print job that an output override caught. Both ways start from the two members that
 * SetUp inserts, and the periods centre on June 2025. Order matters inside the tests: rows are
 * often added, changed or deleted between two checks, and a window keeps its state from one run to
 * the next.
 */
#include "finance/receiptreports.h"
#include "finance/receiptreportwindows.h"

#include "core/dates.h"
#include "finance/cheques.h"
#include "financefixture.h"
#include "platform/report/output.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "reports/documenttexts.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace receiptreports_dbtest {
namespace {

using finance::CardDate;
using finance::CardTransactions;

class ReceiptReportsTest : public FinanceTest {
protected:
    // The base SetUp has to be called by hand, since this override replaces it. The two members
    // are the ones the receipts below refer to by number.
    void SetUp() override
    {
        FinanceTest::SetUp();
        for (const auto& [number, name] : { std::pair { "0000000123", "ANA SOUZA" }, std::pair { "0000000200", "BRUNO LIMA" } })
            db::insertRow(db(), QStringLiteral("ALUNOS"),
                { { QStringLiteral("MATRICULA"), QString::fromLatin1(number) },
                    { QStringLiteral("NOME"), QString::fromLatin1(name) } });
    }
    // Inserts a payment from June defaults, with the given columns laid over them, and returns the
    // new ID. A column that has a default is replaced and any other is appended, so no column is
    // listed twice. Passing OPERACAO with a null QVariant, for example, stores a null instead of
    // MENSAL. Names are matched exactly, including case.
    qint64 payment(const db::Values& values)
    {
        db::Values all = { { QStringLiteral("OPERACAO"), QStringLiteral("MENSAL") },
            { QStringLiteral("MATRICULA"), QStringLiteral("0000000123") }, { QStringLiteral("DATA_PAGTO"), QDate(2025, 6, 5) },
            { QStringLiteral("DATA_VENCIMENTO"), QDate(2025, 6, 5) }, { QStringLiteral("DATA_TROCA"), QDate(2025, 6, 5) } };
        for (const auto& v : values) {
            bool replaced = false;
            for (auto& a : all)
                if (a.first == v.first) {
                    a.second = v.second;
                    replaced = true;
                }
            if (!replaced)
                all.append(v);
        }
        return db::insertRow(db(), QStringLiteral("Formarecebe"), all, QStringLiteral("ID")).toLongLong();
    }
    // The result of layoutRows is dereferenced unchecked. That relies on its last argument being
    // true, with which a document comes back even when the query finds no rows, as the check after
    // the DELETE below shows.
    report::Document cheques(bool byDue, const QString& matricula = QString())
    {
        db::Query q = finance::RELATORIO_CHEQUES(db(), byDue, QDate(2025, 6, 1), QDate(2025, 6, 30), matricula, 0);
        report::Report r(finance::receivedChequesTitle(byDue));
        finance::receivedChequesReport(r, byDue, QStringLiteral("01/06/2025"), QStringLiteral("30/06/2025"));
        return *reportwindow::layoutRows(r, q, true);
    }
    // The period appears twice, as dates for the query and as text for the heading. The two have
    // to be changed together, or the page would name a period other than the one selected.
    report::Document cards(CardDate by, CardTransactions which, int order = 0)
    {
        db::Query q
            = finance::RELATORIO_CARTOES(db(), by, which, QDate(2025, 6, 1), QDate(2025, 6, 30), QString(), QString(), order);
        report::Report r(finance::cardsTitle(by));
        finance::cardsReport(r, by, which, QStringLiteral("01/06/2025"), QStringLiteral("30/06/2025"));
        return *reportwindow::layoutRows(r, q, true);
    }
    // Adds two cards but payments for VISA alone, so MASTER stays without any. The three amounts
    // add up to 170.00 charged and 164.90 net, each net being 3% below its charge.
    void visaCards()
    {
        db::insertRow(db(), QStringLiteral("Cartao"),
            { { QStringLiteral("CODIGO"), QStringLiteral("01") }, { QStringLiteral("DESCRICAO"), QStringLiteral("VISA") } });
        db::insertRow(db(), QStringLiteral("Cartao"),
            { { QStringLiteral("CODIGO"), QStringLiteral("02") }, { QStringLiteral("DESCRICAO"), QStringLiteral("MASTER") } });
        // BaixaCartao is true, false and null in turn. The null row shows up neither as
        // compensated nor as pending, only when all transactions are asked for.
        const std::tuple<double, double, QVariant, const char*> rows[] = { { 100, 97, true, "4111111111111111" },
            { 50, 48.5, false, "1234567890123" }, { 20, 19.4, QVariant(), "12345678901234" } };
        for (const auto& [charged, net, compensated, number] : rows)
            payment({ { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("A") },
                { QStringLiteral("CARTAO"), QStringLiteral("01") }, { QStringLiteral("VALOR_CARTAO"), charged },
                { QStringLiteral("VALOR"), net }, { QStringLiteral("TAXA_ADM"), 3.0 },
                { QStringLiteral("BaixaCartao"), compensated }, { QStringLiteral("NCHEQUE"), QString::fromLatin1(number) } });
    }
};

TEST_F(ReceiptReportsTest, ReceivedChequesLeaveTheReturnedOut)
{
    const qint64 a = payment({ { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("C") }, { QStringLiteral("VALOR"), 100.0 } });
    payment({ { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("C") }, { QStringLiteral("VALOR"), 40.0 },
        { QStringLiteral("MATRICULA"), QStringLiteral("0000000200") } });
    payment({ { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("C") }, { QStringLiteral("VALOR"), 7.0 },
        { QStringLiteral("OPERACAO"), QVariant() } });
    payment({ { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("C") }, { QStringLiteral("VALOR"), 8.0 },
        { QStringLiteral("OPERACAO"), QStringLiteral("SANGRIA") } });
    // 100 + 40 = 140 from two cheques. The rows of 7 and 8 stay out because their OPERACAO is null
    // or SANGRIA.
    EXPECT_EQ(lineOf(cheques(false), QStringLiteral("Total do Período :")), QStringList { QStringLiteral("2 R$140,00") });
    // The call flips the mark: the first one takes the cheque of 100 out and leaves 40, the second
    // one below brings it back.
    finance::toggleReturnMark(db(), a, std::nullopt);
    EXPECT_EQ(lineOf(cheques(false), QStringLiteral("Total do Período :")), QStringList { QStringLiteral("1 R$40,00") });
    finance::toggleReturnMark(db(), a, std::nullopt);
    EXPECT_EQ(lineOf(cheques(false), QStringLiteral("Total do Período :")), QStringList { QStringLiteral("2 R$140,00") });
    // The exchange date changed: "Vencimento" still selects the posted due date,
    // while the movement layout prints the changed one.
    finance::ChequeEdit edit;
    edit.dataTroca = QDate(2025, 7, 20);
    finance::saveChequeEdits(db(), { { a, edit } });
    // Both cheques fell due on 5 June by the defaults of payment(). Were the selection made by the
    // exchange date, the one moved to 20 July would drop out and the line would read "1 R$40,00".
    EXPECT_EQ(lineOf(cheques(true), QStringLiteral("Total do Período :")), QStringList { QStringLiteral("2 R$140,00") });
    const report::Document movement = cheques(false);
    EXPECT_TRUE(movement.texts().contains(QStringLiteral("20/07/2025")));
    savePdf(movement, "88-cheques-movimento.pdf");
    // The member also owns the rows of 7 and 8, so the filter by number must work together with
    // the rule on OPERACAO to leave 100 alone.
    EXPECT_EQ(lineOf(cheques(false, QStringLiteral("0000000123")), QStringLiteral("Total do Período :")),
        QStringList { QStringLiteral("1 R$100,00") });
    db().exec(QStringLiteral("DELETE FROM Formarecebe"));
    // With the table empty the summary is still printed, with a count of zero.
    EXPECT_EQ(lineOf(cheques(true), QStringLiteral("Total do Período :")), QStringList { QStringLiteral("0 R$0,00") });
}

TEST_F(ReceiptReportsTest, CardsByCompensation)
{
    visaCards();
    struct Case {
        CardTransactions which;
        const char* total;
    };
    // Compensated and pending give 1 + 1 rows, yet all gives 3: the difference is the row of 20.00
    // whose BaixaCartao is null.
    for (const Case& c : { Case { CardTransactions::Compensated, "1 R$100,00 R$97,00" },
             Case { CardTransactions::Pending, "1 R$50,00 R$48,50" }, Case { CardTransactions::All, "3 R$170,00 R$164,90" } })
        EXPECT_EQ(lineOf(cards(CardDate::Movement, c.which), QStringLiteral("Total Geral de Cartões :")),
            QStringList { QString::fromLatin1(c.total) });
    const report::Document all = cards(CardDate::Movement, CardTransactions::All);
    EXPECT_EQ(lineOf(all, QStringLiteral("Total do VISA")), QStringList { QStringLiteral("3 R$170,00 R$164,90") });
    const QStringList texts = all.texts();
    // The three numbers cover three lengths. With 16 digits the first twelve become asterisks and
    // 1111 remains, with 14 digits only 34 remains after them, and 13 digits are printed as
    // stored.
    EXPECT_TRUE(texts.contains(QStringLiteral("************1111")));
    EXPECT_TRUE(texts.contains(QStringLiteral("1234567890123")));
    EXPECT_TRUE(texts.contains(QStringLiteral("************34")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Tipo Transação: Todas")));
    EXPECT_TRUE(texts.contains(QStringLiteral("3,00")));
    EXPECT_TRUE(
        cards(CardDate::Movement, CardTransactions::Pending).texts().contains(QStringLiteral("Tipo Transação: A compensadar")));
    savePdf(all, "88-cartoes.pdf");
    // Only gateway rows carry a capture date.
    payment({ { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("A") }, { QStringLiteral("CARTAO"), QStringLiteral("01") },
        { QStringLiteral("VALOR_CARTAO"), 30.0 }, { QStringLiteral("VALOR"), 29.1 }, { QStringLiteral("BaixaCartao"), true },
        { QStringLiteral("DataCapturaGalax"), QDateTime(QDate(2025, 6, 9), QTime(13, 5)) } });
    // The rows of visaCards() have no capture date, so the new one is alone here. It is inserted
    // only after the movement totals were checked, because its default DATA_PAGTO lies in June and
    // would have raised them to 4 rows and 200.00.
    EXPECT_EQ(lineOf(cards(CardDate::Capture, CardTransactions::All), QStringLiteral("Total Geral de Cartões :")),
        QStringList { QStringLiteral("1 R$30,00 R$29,10") });
    EXPECT_EQ(finance::printedCardNumber(QStringLiteral("4111111111111111")), QStringLiteral("************1111"));
}

// Captures of one day make one date group, whatever their times of day.
TEST_F(ReceiptReportsTest, CapturesOfOneDayPrintOneDateGroup)
{
    db::insertRow(db(), QStringLiteral("Cartao"),
        { { QStringLiteral("CODIGO"), QStringLiteral("01") }, { QStringLiteral("DESCRICAO"), QStringLiteral("VISA") } });
    for (const QTime& at : { QTime(9, 0), QTime(15, 0) })
        payment({ { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("A") }, { QStringLiteral("CARTAO"), QStringLiteral("01") },
            { QStringLiteral("VALOR_CARTAO"), 30.0 }, { QStringLiteral("VALOR"), 29.1 }, { QStringLiteral("BaixaCartao"), true },
            { QStringLiteral("DataCapturaGalax"), QDateTime(QDate(2025, 6, 9), at) } });
    const report::Document d = cards(CardDate::Capture, CardTransactions::All);
    // Two payments of 30.00, with 29.10 net, add up to 60.00 and 58.20 under a single date.
    // Grouping by the full time stamp would print two groups of one row, and the date twice, which
    // the count below rules out.
    EXPECT_EQ(lineOf(d, QStringLiteral("Total da Data :")), QStringList { QStringLiteral("2 R$60,00 R$58,20") });
    EXPECT_EQ(d.texts().count(QStringLiteral("09/06/2025")), 1);
    savePdf(d, "129-cartoes-captura.pdf");
}

// With the code edits empty every description of every code is reported,
// also when Enter took the empty edits; a code chosen keeps to the
// description shown for it.
TEST_F(ReceiptReportsTest, OneCodeUnderTwoDescriptions)
{
    // Both rows carry code 001, so the code alone can't tell them apart; the amounts 10 and 12
    // show in the total which of them was reported.
    for (const auto& [matricula, text, value] :
        { std::tuple { "0000000123", "TOALHA", 10.0 }, std::tuple { "0000000200", "TOALHA AZUL", 12.0 } })
        db::insertRow(db(), QStringLiteral("OUTROSRECEB"),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(matricula) }, { QStringLiteral("OUTRO"), QStringLiteral("001") },
                { QStringLiteral("DESCRICAO"), QString::fromLatin1(text) }, { QStringLiteral("VALOR"), value },
                { QStringLiteral("DESCONTO"), 0.0 }, { QStringLiteral("VALOR_PAGO"), value },
                { QStringLiteral("DATA"), QDate(2025, 6, 3) }, { QStringLiteral("DATAVENCIMENTO"), QDate(2025, 6, 3) },
                { QStringLiteral("NUMEROSEQUENCIAL"), 7 } });
    finance::TFRMREOUTROSRECEBIMENTOS w(db());
    activate(w);
    w.period()->setDates(QDate(2025, 6, 1), QDate(2025, 6, 30));
    report::OutputOverride out;
    // An empty start reports both rows, 10 + 12 = 22. Typing 1 in both edits ties the report to
    // the description shown for code 001, which leaves the row of 10.
    const struct {
        const char* from; // "": left empty; null: Enter on both empty edits
        const char* total;
    } cases[] = { { "", "2 R$ 22,00 R$ 0,00 R$ 22,00" }, { nullptr, "2 R$ 22,00 R$ 0,00 R$ 22,00" },
        { "1", "1 R$ 10,00 R$ 0,00 R$ 10,00" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from ? c.from : "Enter, Enter");
        // This case depends on the one before it: after a run the edits must be empty again and
        // the focus back on the first one. Enter then fills 001 into both edits, yet the total
        // must stay that of an empty range, unlike a code typed by the user.
        if (!c.from) {
            ASSERT_EQ(focused(), QStringLiteral("EDTCODIGOINICIAL"));
            press(Qt::Key_Return);
            ASSERT_EQ(focused(), QStringLiteral("EDTCODIGOFINAL"));
            press(Qt::Key_Return);
            EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EDTCODIGOINICIAL"))->text(), QStringLiteral("001"));
            EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EDTCODIGOFINAL"))->text(), QStringLiteral("001"));
        } else if (*c.from) {
            type(w, "EDTCODIGOINICIAL", QString::fromLatin1(c.from));
            type(w, "EDTCODIGOFINAL", QString::fromLatin1(c.from));
        }
        click(w, "BBNVIDEO");
        ASSERT_FALSE(out->jobs.empty());
        EXPECT_EQ(
            lineOf(out->last(), QStringLiteral("Total Geral de Outro(s) : ")), QStringList { QString::fromLatin1(c.total) });
        if (c.from && !*c.from)
            savePdf(out->last(), "129-outros-duas-descricoes.pdf");
    }
}

TEST_F(ReceiptReportsTest, OtherReceipts)
{
    const auto other = [&](const char* matricula, const char* code, const char* text, double value, const QDate& day,
                           const QDate& due) {
        db::insertRow(db(), QStringLiteral("OUTROSRECEB"),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(matricula) },
                { QStringLiteral("OUTRO"), QString::fromLatin1(code) },
                { QStringLiteral("DESCRICAO"), QString::fromLatin1(text) }, { QStringLiteral("VALOR"), value },
                { QStringLiteral("DESCONTO"), 0.0 }, { QStringLiteral("VALOR_PAGO"), value }, { QStringLiteral("DATA"), day },
                { QStringLiteral("DATAVENCIMENTO"), due }, { QStringLiteral("NUMEROSEQUENCIAL"), 7 } });
    };
    other("0000000123", "001", "TOALHA", 10, QDate(2025, 6, 3), QDate(2025, 6, 3));
    other("0000000123", "001", "TOALHA", 10, QDate(2025, 6, 3), QDate(2025, 6, 3)); // the same again
    other("0000000200", "001", "TOALHA AZUL", 12, QDate(2025, 6, 4), QDate(2025, 7, 4));
    other("0000000200", "005", "CADEADO", 30, QDate(2025, 6, 4), QDate(2025, 6, 4));
    other("0000000999", "005", "CADEADO", 99, QDate(2025, 6, 4), QDate(2025, 6, 4)); // not a member
    // An empty text means any description. Without the extra true argument used for cheques and
    // cards, layoutRows returns no document when the query finds nothing, so the caller must test
    // the result first.
    const auto run = [&](bool byDue, const char* from, const char* to, const char* text) {
        db::Query q = finance::RELATORIO_OUTROS_RECEBIMENTOS(db(), byDue, QDate(2025, 6, 1), QDate(2025, 6, 30),
            QString::fromLatin1(from), QString::fromLatin1(to), QString::fromLatin1(text), false);
        report::Report r(QStringLiteral("Relatório de Outros Recebimentos"));
        finance::TFRMREIMPOUTROSRECEBIMENTOS(r, byDue, QStringLiteral("01/06/2025"), QStringLiteral("30/06/2025"));
        return reportwindow::layoutRows(r, q);
    };
    // Five rows make three items, as an item is a pair of code and description: 001 TOALHA, 001
    // TOALHA AZUL and 005 CADEADO.
    EXPECT_EQ(finance::otherReceiptItems(db()).size(), 3);
    const auto all = run(false, "001", "005", "");
    ASSERT_TRUE(all);
    // The two equal rows merge into one line of 20, then come 12 and 30: three lines, 62 in total.
    // The 99 is missing because its number belongs to no member.
    EXPECT_EQ(lineOf(*all, QStringLiteral("Total Geral de Outro(s) : ")),
        QStringList { QStringLiteral("3 R$ 62,00 R$ 0,00 R$ 62,00") });
    EXPECT_TRUE(all->texts().contains(QStringLiteral("20,00"))); // the two equal rows as one line
    savePdf(*all, "88-outros.pdf");
    EXPECT_EQ(lineOf(*run(false, "001", "001", "TOALHA"), QStringLiteral("Total Geral de Outro(s) : ")),
        QStringList { QStringLiteral("1 R$ 20,00 R$ 0,00 R$ 20,00") });
    // By due date the same two rows are counted separately, so the count is 2 where the receipt
    // date gave 1, for the same 20.00.
    EXPECT_EQ(lineOf(*run(true, "001", "001", "TOALHA"), QStringLiteral("Total Geral de Outro(s) : ")),
        QStringList { QStringLiteral("2 R$ 20,00 R$ 0,00 R$ 20,00") });
    // No row has a code from 002 to 004, so there is no document at all rather than one with zero
    // totals.
    EXPECT_FALSE(run(false, "002", "004", ""));

    // The window: empty codes cover everything; a code not in the list, a reversed range.
    finance::TFRMREOUTROSRECEBIMENTOS w(db());
    activate(w);
    EXPECT_FALSE(w.byDue()->isVisible());
    report::OutputOverride out;
    ASSERT_EQ(focused(), QStringLiteral("EDTCODIGOINICIAL"));
    // Code 3 is in no item, so the window refuses it and the focus stays. The 5 typed next goes
    // into the same edit and is accepted.
    keys(QStringLiteral("3"));
    press(Qt::Key_Return);
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Código INCORRETO !") });
    keys(QStringLiteral("5"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("EDTCODIGOFINAL"));
    // The first code is 5 by now, so a final code of 1 turns the range round and is refused.
    keys(QStringLiteral("1"));
    press(Qt::Key_Return);
    EXPECT_EQ(messages().texts().last(), QStringLiteral("Intervalo Inválido !"));
    // Run with the final code left empty: it is the list's last, "005" alone.
    messages().clear();
    click(w, "BBNVIDEO");
    ASSERT_EQ(out->jobs.size(), 1u);
    EXPECT_EQ(lineOf(out->last(), QStringLiteral("Total Geral de Outro(s) : ")),
        QStringList { QStringLiteral("1 R$ 30,00 R$ 0,00 R$ 30,00") });
    // Both empty: every code.
    click(w, "BBNVIDEO");
    ASSERT_EQ(out->jobs.size(), 2u);
    EXPECT_EQ(lineOf(out->last(), QStringLiteral("Total Geral de Outro(s) : ")),
        QStringList { QStringLiteral("3 R$ 62,00 R$ 0,00 R$ 62,00") });
    EXPECT_EQ(focused(), QStringLiteral("EDTCODIGOINICIAL"));
    screenshot(w, "88-outros.png");
    // Nothing found.
    w.period()->setDates(QDate(2025, 1, 1), QDate(2025, 1, 31));
    click(w, "BBNVIDEO");
    // Comparing with the full list also shows that the two successful runs above gave no message,
    // since the list was last cleared before them.
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Nenhum resultado encontrado !") });
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Outros Recebimentos"));
}

// Names and item descriptions of 35 characters print whole, by receipt date
// and by due date, and the window shows the item whole.
TEST_F(ReceiptReportsTest, OtherReceiptsPrintLongNamesWhole)
{
    const QString name = QStringLiteral("MARIA APARECIDA DOS SANTOS OLIVEIRA");
    const QString item = QStringLiteral("TOALHA DE BANHO GRANDE COM BORDADOS");
    // Guards the test data: a name shortened by an edit would fit easily and the checks below
    // would prove nothing.
    ASSERT_EQ(name.size(), 35);
    ASSERT_EQ(item.size(), 35);
    db().exec(
        QStringLiteral("UPDATE ALUNOS SET NOME = :NOME WHERE MATRICULA = '0000000123'"), { { QStringLiteral(":NOME"), name } });
    // The amounts are wide as well, so that they fill their columns, and they agree with each
    // other: 99999.99 - 9999.99 = 90000.00.
    db::insertRow(db(), QStringLiteral("OUTROSRECEB"),
        { { QStringLiteral("MATRICULA"), QStringLiteral("0000000123") }, { QStringLiteral("OUTRO"), QStringLiteral("001") },
            { QStringLiteral("DESCRICAO"), item }, { QStringLiteral("VALOR"), 99999.99 }, { QStringLiteral("DESCONTO"), 9999.99 },
            { QStringLiteral("VALOR_PAGO"), 90000.0 }, { QStringLiteral("DATA"), QDate(2025, 6, 3) },
            { QStringLiteral("DATAVENCIMENTO"), QDate(2025, 6, 3) }, { QStringLiteral("NUMEROSEQUENCIAL"), 7 },
            { QStringLiteral("RECEPCIONISTA"), QStringLiteral("03") }, { QStringLiteral("USUARIO"), QStringLiteral("01") } });
    for (const bool byDue : { false, true }) {
        SCOPED_TRACE(byDue ? "by due date" : "by receipt date");
        db::Query q = finance::RELATORIO_OUTROS_RECEBIMENTOS(
            db(), byDue, QDate(2025, 6, 1), QDate(2025, 6, 30), QStringLiteral("001"), QStringLiteral("001"), item, false);
        report::Report r(QStringLiteral("Relatório de Outros Recebimentos"));
        finance::TFRMREIMPOUTROSRECEBIMENTOS(r, byDue, QStringLiteral("01/06/2025"), QStringLiteral("30/06/2025"));
        const std::optional<report::Document> d = reportwindow::layoutRows(r, q);
        ASSERT_TRUE(d);
        EXPECT_TRUE(bandTexts(*d, QStringLiteral("detail")).contains(name));
        // An empty list is the good result, as cutTexts returns the texts that are not printed
        // whole. "03 01" is RECEPCIONISTA and USUARIO printed together.
        EXPECT_EQ(cutTexts(*d, { name, QStringLiteral("03 01"), QStringLiteral("03/06/2025") }), QStringList());
        QStringList printed;
        // Checks the texts of each band against that same band and gathers the failures, so one
        // run reports the cut texts of every band listed here.
        for (const QString& band : { QStringLiteral("detail"), QStringLiteral("groupHeader"), QStringLiteral("groupFooter"),
                 QStringLiteral("summary"), QStringLiteral("columnHeader") })
            printed << cutTexts(*d, bandTexts(*d, band), band);
        EXPECT_EQ(printed, QStringList());
        if (!byDue)
            keepPdf(*d, QStringLiteral("outros-nomes.pdf"));
    }
    finance::TFRMREOUTROSRECEBIMENTOS w(db());
    activate(w);
    // Enter on the empty first code takes an item from the list, and here there is just one, so
    // its description must appear in the label. settle() comes before the measuring, which needs
    // the finished layout.
    press(Qt::Key_Return);
    settle();
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("LBLDESCRICAOINICIAL"))->text(), item);
    EXPECT_EQ(whatIsCut(w), QStringList());
    auto* grid = w.findChild<QTableView*>(QStringLiteral("DBGGRUPO"));
    // The width is measured with the grid's own font, so the check holds whatever font the test
    // machine uses.
    EXPECT_GE(grid->columnWidth(1), grid->fontMetrics().horizontalAdvance(item));
    screenshot(w, "outros-nomes.png");
}

// The card report by keyboard: member, operator, Vídeo.
TEST_F(ReceiptReportsTest, TheCardReportByKeyboard)
{
    // The cards go in before the window is made, because its list is searched for them straight
    // afterwards.
    visaCards();
    finance::TFRMRESUBCARTAODECREDITO w(db());
    activate(w);
    report::OutputOverride out;
    const int visa = w.cartao()->findText(QStringLiteral("01 VISA"));
    ASSERT_GT(visa, 0);
    EXPECT_EQ(w.cartao()->itemText(0), QStringLiteral("TODOS"));
    ASSERT_EQ(focused(), QStringLiteral("Edtmatricula"));
    keys(QStringLiteral("123"));
    // Enter pads 123 to the ten digits of a member number and moves the focus straight to the
    // button.
    press(Qt::Key_Return);
    EXPECT_EQ(w.matricula()->text(), QStringLiteral("0000000123"));
    ASSERT_EQ(focused(), QStringLiteral("BBNVIDEO"));
    // Index 2 asks for all transactions, which is why the total below includes the row with a null
    // BaixaCartao. Setting the two choices in code leaves the focus on the button, so the next
    // Enter runs the report.
    w.transacao()->setIndex(2);
    w.cartao()->setCurrentIndex(visa);
    press(Qt::Key_Return);
    ASSERT_EQ(out->jobs.size(), 1u);
    EXPECT_TRUE(out->last().texts().contains(QStringLiteral("Relatório de Cartões por Data do Movimento")));
    EXPECT_EQ(
        lineOf(out->last(), QStringLiteral("Total Geral de Cartões :")), QStringList { QStringLiteral("3 R$170,00 R$164,90") });
    // After a run the member edit is cleared and focused again, ready for the next one. The card
    // choice is set anew below, while the member filter is empty from here on.
    EXPECT_TRUE(w.matricula()->text().isEmpty());
    EXPECT_EQ(focused(), QStringLiteral("Edtmatricula"));
    screenshot(w, "88-cartoes.png");
    // Another operator: nothing, printed with zero totals.
    w.cartao()->setCurrentIndex(w.cartao()->findText(QStringLiteral("02 MASTER")));
    click(w, "BBNVIDEO");
    // Unlike the window for other receipts, which shows a message when nothing is found, this one
    // still prints a page with zero totals.
    EXPECT_EQ(lineOf(out->last(), QStringLiteral("Total Geral de Cartões :")), QStringList { QStringLiteral("0 R$0,00 R$0,00") });
}

} // namespace
} // namespace receiptreports_dbtest
} // namespace qv::test
