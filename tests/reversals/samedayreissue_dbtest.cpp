/*
 * Re-issues the documents of a same-day receipt and checks their numbers, ledger rows and
 * contents. The fixture's helper repeats the window's steps: search the receipt, check the
 * dependants, add their amounts to the total, then run the re-issue with printing callbacks that
 * record instead of print. Numbers and ledger rows are written for the whole set before the first
 * document prints. A refused write therefore keeps nothing, while a printer failure leaves the
 * numbers in place.
 */
#include "reversalfixture.h"
#include "reversals/samedayreissue.h"
#include "support/told.h"

// Its own namespace: the folder's test files are compiled together.
namespace samedayreissue_dbtest {

using namespace qv;
using namespace qv::reversals;
using qv::test::messages;

namespace {

const QDate kDay = qv::test::kReversalDay;
const QString kMember = qv::test::kReversalMember;
Money reais(double v)
{
    return Money::fromDouble(v);
}

// The receipt of the fixture re-issued; every document recorded.
class SameDayReissueTest : public qv::test::SameDayReceiptTest {
protected:
    // Updates the column with no condition on the row and inserts a row only if the table had
    // none, so a test can set several columns of one settings row in turn. Table and column names
    // cannot be bound as parameters, so they are put into the text; the value is bound.
    void setting(const char* table, const char* column, const QVariant& value)
    {
        const QString set = QStringLiteral("UPDATE %1 SET %2 = :V").arg(QLatin1String(table), QLatin1String(column));
        if (db().exec(set, { { QStringLiteral(":V"), value } }) == 0) {
            db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (:V)").arg(QLatin1String(table), QLatin1String(column)),
                { { QStringLiteral(":V"), value } });
        }
    }
    // Adds a dependant with a December payment on the member's receipt. The name ends in the
    // number's last digit, so 0000000002 becomes DEPENDENTE 2. The surcharge of 5 is the amount
    // that the dependant's ledger row is expected to show, not the month's 70 or 60.
    void dependant(const char* number, double value)
    {
        add("AlunosAtivos",
            { { "MATRICULA", number }, { "NOME", QStringLiteral("DEPENDENTE %1").arg(QLatin1String(number).right(1)) },
                { "MODALIDADE", "001" } });
        add("AlunosDependentes", { { "MATRICULA", kMember }, { "DEPENDENTE", number }, { "DESCONTO", 10.0 } });
        month(QString::fromLatin1(number), 12, value);
        db().exec(QStringLiteral("UPDATE RECEB SET ACRESCIMO = 5 WHERE MATRICULA = :M"),
            { { QStringLiteral(":M"), QString::fromLatin1(number) } });
    }

    // The window's search and dependant check, then the re-issue.
    ReissueEnd reissue()
    {
        SameDayReversal found;
        found.MATRICULA_ESTORNO = kMember;
        found.DATA_CAIXA = kDay;
        found.OPERADOR_ATUAL = QStringLiteral("01");
        EXPECT_TRUE(PROCURA_RECEBIMENTOS(db(), found));
        // Needs the number and the monthly value that the search above has just filled in, so the
        // two calls cannot change places.
        EXPECT_TRUE(VERIFICA_DEPENDENTES(db(), found.key(), found.SEQUENCIAL_ESTORNADO, found.VALOR_MENSAL, d));
        found.VALOR_TOTAL += d.PCurTotalMensal + d.PCurTotalPlanos;
        // Drops whatever the search and the check may have shown, so that the tests see the
        // re-issue's messages alone.
        messages().clear();
        SameDayReissue x(db(), found, d, {}, IMPRIMEDEPENDENTE(db(), d));
        // Records the document before it decides on the result, so one that is set to fail still
        // appears in printedKinds.
        const auto record = [this](const char* kind, const QString& sequence, bool ok) {
            printedKinds << QString::fromLatin1(kind) + u' ' + sequence;
            return ok && QLatin1String(kind) != failing;
        };
        x.printReceipt = [=, this](const printing::FeeReceipt& v) {
            receipts << v;
            return record("recibo", v.sequence, true);
        };
        x.printDependant = [=](const printing::DependantReceipt& v) { return record("dependente", v.sequence, true); };
        x.printLetter = [=, this](const printing::FreeTextTicket& v) {
            letters << v.lines;
            return record("carta", v.sequence, true);
        };
        x.printCertificate = [=](const printing::MedicalCertificate& v) { return record("atestado", v.sequence, true); };
        x.printNotice = [=](const printing::EvaluationNotice& v) { return record("comunicado", v.sequence, true); };
        return test::told(x.run()).end;
    }
    QStringList ledger()
    {
        // The pattern takes in the receipt's REEMISSAO and the longer names of the other
        // documents. Sorting by number gives the order in which the numbers were taken.
        return rows(QStringLiteral("SELECT NumeroSequencial, OPERACAO, MATRICULA, VALOR FROM LancamentoDiario "
                                   "WHERE OPERACAO LIKE 'REEMISSAO%' ORDER BY NumeroSequencial"));
    }

    QStringList printedKinds;
    QList<printing::FeeReceipt> receipts;
    QList<QStringList> letters;
    QLatin1String failing { "" };
};

// Enrolment, a medical evaluation and two dependants with every document on.
TEST_F(SameDayReissueTest, EveryDocumentTakesItsNumberAndLedgerRowInOrder)
{
    add("Medica",
        { { "MATRICULA", kMember }, { "DATA_PAGTO", kDay }, { "OPERADOR", "01" }, { "VALOR_MEDICA", 40.0 },
            { "DATA_MEDICA", kDay.addDays(3) }, { "NumeroSequencial", 7 } });
    dependant("0000000002", 70);
    dependant("0000000003", 60);
    setting("Sacvar", "CUPOM_POR_DEPENDENTE", QStringLiteral("Sim"));
    setting("Sacvar", "IMPRIMEDEPENDENTE", QStringLiteral("Sim"));
    setting("Sacvar", "C_APRESENTACAO", QStringLiteral("Sim"));
    setting("Sacvar", "C_ATESTADOMED", QStringLiteral("Sim"));
    // Two lines, with the name's placeholder twice in the first. The letter checked below has JOSE
    // in the first place and the placeholder still standing in the second, so one occurrence is
    // filled in per text.
    setting("Sacvar", "C_MEMOAPRESENTA", QStringLiteral("Bem-vindo #NOME_ALUNO# e #NOME_ALUNO#\r\nMatricula #MAT_ALUNO#"));
    setting("Sacvar2", "IMP_COMUNICADO_AVALIACAO", QStringLiteral("Sim"));

    // The receipt's ledger row shows 410: 80 + 60 + 100 + 40 for the member, then 70 + 60 for the
    // dependants.
    ASSERT_EQ(reissue(), ReissueEnd::Printed);
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u';').toStdString();
    // The opening took number 1.
    EXPECT_EQ(ledger(),
        (QStringList { QStringLiteral("2|REEMISSAO|0000000001|410"),
            QStringLiteral("3|REEMISSAO DEPENDENTE - MENSAL|0000000002|5"),
            QStringLiteral("4|REEMISSAO DEPENDENTE - MENSAL|0000000003|5"),
            QStringLiteral("5|REEMISSAO APRESENTACAO ALUNO|0000000001|0"),
            QStringLiteral("6|REEMISSAO ATESTADO MEDICO|0000000001|0"),
            QStringLiteral("7|REEMISSAO COMUNICADO AVALIACAO|0000000001|0") }));
    // The numbers printed must be those of the ledger, 2 to 7, document by document.
    EXPECT_EQ(printedKinds,
        (QStringList { QStringLiteral("recibo 000002"), QStringLiteral("dependente 000003"), QStringLiteral("dependente 000004"),
            QStringLiteral("carta 000005"), QStringLiteral("atestado 000006"), QStringLiteral("comunicado 000007") }));
    ASSERT_EQ(receipts.size(), 1);
    EXPECT_EQ(receipts[0].title, QStringLiteral("REEMISSAO"));
    EXPECT_EQ(receipts[0].dependants,
        (QStringList { QStringLiteral("0000000002 DEPENDENTE 2"), QStringLiteral("0000000003 DEPENDENTE 3") }));
    // Three days after the receipt's day, 11/12/2026.
    EXPECT_EQ(receipts[0].medical.dateLine, QStringLiteral("Avaliacao Medica     : 14/12/2026"));
    ASSERT_EQ(letters.size(), 1);
    EXPECT_EQ(
        letters[0], (QStringList { QStringLiteral("Bem-vindo JOSE e #NOME_ALUNO#"), QStringLiteral("Matricula 0000000001") }));
    // Nothing of the receipt changed.
    EXPECT_EQ(count("Formarecebe"), 2);
    // A re-issue is not a reversal: both payment rows stay and no reversal is recorded.
    EXPECT_EQ(count("Estorno"), 0);
}

TEST_F(SameDayReissueTest, TwoReissuesPrintTheSamePaymentsUnderNewNumbersWithIssAndTheLastBooking)
{
    setting("Sacvar", "ISS", QStringLiteral("Sim"));
    setting("Sacvar", "VALOR_ISS", 5.0);
    setting("Sacvar", "QUAL_AVALIACAO", QStringLiteral("Todas"));
    setting("Sacvar", "C_MEMOAPRESENTA", QStringLiteral("Uma linha"));
    setting("Sacvar", "C_APRESENTACAO", QStringLiteral("Sim"));
    add("AgendaFuncional", { { "HORA", "08:00" } });
    add("Funcionarios", { { "MATRICULA", "0000000050" }, { "NOME", "AVALIADORA" } });
    // The booking has number 99 and not the receipt's 7, yet it is the one the receipt must print,
    // as 20/12/2026 09:30, nine days after the receipt's day.
    add("AgendadoFuncional",
        { { "MATRICULA", kMember }, { "DATA", kDay.addDays(9) }, { "HORA", "09:30:00" }, { "AVALIADOR", "0000000050" },
            { "NumeroSequencial", 99 } });
    ASSERT_EQ(reissue(), ReissueEnd::Printed);
    ASSERT_EQ(reissue(), ReissueEnd::Printed);
    ASSERT_EQ(receipts.size(), 2);
    EXPECT_EQ(receipts[0].sequence, QStringLiteral("000002"));
    // Each re-issue takes two numbers, one for the receipt and one for the letter: 2 and 3, then 4
    // and 5.
    EXPECT_EQ(receipts[1].sequence, QStringLiteral("000004"));
    for (const printing::FeeReceipt& r : receipts) {
        EXPECT_EQ(r.cash, reais(150));
        EXPECT_EQ(r.pending, reais(90));
        EXPECT_EQ(r.issAmount, reais(5));
        // The 5 of ISS and these 95 make up 100, the month's amount, and not the receipt's 240.
        EXPECT_EQ(r.totalReceived, reais(95));
        EXPECT_EQ(r.functional.dateLine, QStringLiteral("Avaliacao Funcional  : 20/12/2026 09:30"));
        EXPECT_EQ(r.functional.evaluator, QStringLiteral("AVALIADORA"));
    }
    ASSERT_EQ(letters.size(), 2);
    EXPECT_EQ(letters[0], QStringList { QStringLiteral("Uma linha") });
}

// Two receipts of the member, day and operator, each with an item of its own.
TEST_F(SameDayReissueTest, AReissuePrintsOnlyItsOwnOtherItems)
{
    add("Outros", { { "CODIGO", "001" }, { "DESCRICAO", "GARRAFA TÉRMICA DA ACADEMIA" }, { "VALOR", 30.0 } });
    add("OutrosReceb",
        { { "MATRICULA", kMember }, { "DATA", kDay }, { "OPERADOR", "01" }, { "OUTRO", "001" }, { "VALOR", 30.0 },
            { "DESCONTO", 5.0 }, { "VALOR_PAGO", 25.0 }, { "NumeroSequencial", 7 } });
    // This item belongs to receipt 6 and its code 009 has no row in Outros, so it also serves to
    // check the text used for an unknown item.
    add("OutrosReceb",
        { { "MATRICULA", kMember }, { "DATA", kDay }, { "OPERADOR", "01" }, { "OUTRO", "009" }, { "VALOR", 12.0 },
            { "DESCONTO", 0.0 }, { "VALOR_PAGO", 12.0 }, { "NumeroSequencial", 6 } });
    EXPECT_EQ(
        IMPRIMEOUTROS(db(), { kMember, kDay, QStringLiteral("01") }, 6).value(0).name, QStringLiteral("Desc. Rec. Inexisten"));
    ASSERT_EQ(reissue(), ReissueEnd::Printed);
    ASSERT_EQ(receipts.size(), 1);
    // One item and not two: the row of receipt 6 has the same member, day and operator and must
    // stay out.
    ASSERT_EQ(receipts[0].otherItems.size(), 1);
    const printing::OtherReceiptItem& item = receipts[0].otherItems[0];
    // The name loses its accent and is cut to 20 characters, the length of the unknown item's text
    // above as well.
    EXPECT_EQ(item.name, QStringLiteral("GARRAFA TERMICA DA A"));
    EXPECT_EQ(item.amount, reais(30));
    EXPECT_EQ(item.discount, reais(5));
    EXPECT_EQ(item.total, reais(25));
}

TEST_F(SameDayReissueTest, ADocumentThatDoesNotPrintKeepsTheNumbersAndStopsThePrinting)
{
    add("Medica",
        { { "MATRICULA", kMember }, { "DATA_PAGTO", kDay }, { "OPERADOR", "01" }, { "VALOR_MEDICA", 40.0 },
            { "NumeroSequencial", 7 } });
    setting("Sacvar", "C_APRESENTACAO", QStringLiteral("Sim"));
    setting("Sacvar", "C_ATESTADOMED", QStringLiteral("Sim"));
    setting("Sacvar2", "IMP_COMUNICADO_AVALIACAO", QStringLiteral("Sim"));
    // The letter is the second document, so the receipt before it prints and the certificate and
    // the notice after it are still to come.
    failing = QLatin1String("carta");
    EXPECT_EQ(reissue(), ReissueEnd::NotPrinted);
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Impressora com problema !") });
    // Four rows, for the receipt, the letter, the certificate and the notice. The last two keep
    // their numbers although they were never sent to the printer.
    EXPECT_EQ(ledger().size(), 4);
    EXPECT_EQ(printedKinds, (QStringList { QStringLiteral("recibo 000002"), QStringLiteral("carta 000003") }));
}

// A failed write keeps no number and no ledger row.
TEST_F(SameDayReissueTest, AFailedLedgerRowKeepsNothing)
{
    qv::test::LoggedErrors logged;
    DbTest::schemaChanged();
    setting("Sacvar", "C_APRESENTACAO", QStringLiteral("Sim"));
    const QStringList before = everything();
    // The first condition refuses the receipt's row, the second the letter's. In the second case
    // the receipt's row and number are already written and have to be rolled back.
    for (const char* when : { "NEW.OPERACAO = 'REEMISSAO'", "NEW.OPERACAO = 'REEMISSAO APRESENTACAO ALUNO'" }) {
        SCOPED_TRACE(when);
        {
            // The inner block ends the refusal before the tables are compared.
            qv::test::RefusedWrites refused(
                db(), QStringLiteral("LancamentoDiario"), QStringLiteral("INSERT"), QString::fromLatin1(when));
            EXPECT_EQ(reissue(), ReissueEnd::Failed);
        }
        EXPECT_EQ(everything(), before);
        ASSERT_FALSE(messages().shown().isEmpty());
        EXPECT_EQ(messages().shown().last().detail, QStringLiteral("LancamentoDiario"));
        // The list is not cleared between the cases, so an empty one shows that neither attempt
        // printed anything.
        EXPECT_TRUE(printedKinds.isEmpty());
    }
}

} // namespace

} // namespace samedayreissue_dbtest
