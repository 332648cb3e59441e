/*
 * Runs postPaidTransaction() against a real database and reads back what it wrote. A test lays
 * down card rows, months and dependants of one charge, posts an instalment with pay() or a
 * transaction of its own, and compares the tables as rows of text. The cases cover renewing an
 * open-ended block, adding a monthly fee's next month, recording what the service charged, and
 * leaving things alone when the paid row cannot be told. The last two check that a failed write
 * leaves nothing behind and that two desks post one payment once. The order matters: the
 * register's day and the stamp must be set before posting.
 */
#include "../cashregister/cashfixture.h"

#include "gateway/paidinstalments.h"
#include "members/paidmonths.h"

#include <atomic>
#include <thread>

// Its own namespace: the folder's test files are compiled together.
namespace paidinstalments_dbtest {

using namespace qv;
using namespace qv::gateway;
using qv::test::messages;

namespace {

// Kept as text: the leading zeros are part of the key by which the queries find the member.
const QString kHolder = QStringLiteral("0000000123");
// Shared by the card rows, the months and the dependants' links; it is what ties them to one
// charge.
const QString kBill = QStringLiteral("120240101100000");
// In ascending order, which the expected ledger and month rows rely on.
const QStringList kDependants { QStringLiteral("0000000201"), QStringLiteral("0000000202") };

// A workstation whose register is open on the business day, the recurring
// card operator "99" paying 30 days on, and a member's charge at the gateway.
class PaidInstalments : public qv::test::CashDayTest {
protected:
    // Each test starts on Wednesday 31/01/2024, a month's last day, which makes the renewed months
    // show how shorter months are handled.
    void SetUp() override
    {
        // The base sets up first, since the lines after it already use db() and globals().
        CashDayTest::SetUp();
        globals().OPERADOR_ATUAL = "01";
        // The due dates expected below come from these 30 days: a capture on 31/01/2024 gives
        // 01/03/2024, as that February has 29 days.
        db().exec(QStringLiteral("UPDATE Cartao SET DIAS_PRAZO = 30 WHERE CODIGO = '99'"));
        setDay(QDate(2024, 1, 31));
    }
    // Moves the register and the stamp together, so that a posting finds an open register of the
    // day it is stamped with. Tests call it again to change the day.
    void setDay(const QDate& day)
    {
        // Removes the earlier day's register, so that a query on Caixa without a condition gives
        // one row.
        db().exec(QStringLiteral("DELETE FROM Caixa"));
        addRegister(1, day, { { QStringLiteral("ATIVO"), 1 } });
        // The stamp is filled by position. "05" is the receptionist, expected later as
        // RECEPCIONISTA on card rows and OPERADOR in the ledger, and "99" is the card operator.
        // Calling setDay() also undoes a change a posting made to the stamp.
        stamp_ = { day, QStringLiteral("01"), QStringLiteral("99"), QStringLiteral("01"), 1, QStringLiteral("05") };
    }
    // The charge's card rows 1..count, those up to `settled` settled.
    void cardRows(int count, int settled, const QString& kind, const QString& member = kHolder)
    {
        // Receipt number 50 marks these rows as older data. Postings in most tests number from 1,
        // so the queries tell new rows from old by the number. Total_Parc is the size of the
        // block, which a renewal repeats: 12 rows bring 12 more.
        for (int i = 1; i <= count; ++i)
            db::insertRow(db(), QStringLiteral("Formarecebe"),
                { { QStringLiteral("MATRICULA"), member }, { QStringLiteral("IdGalax"), kBill },
                    { QStringLiteral("NumParcelasGalax"), i }, { QStringLiteral("BaixaCartao"), i <= settled ? 1 : 0 },
                    { QStringLiteral("Total_Parc"), count }, { QStringLiteral("TransacaoGalax"), kind },
                    { QStringLiteral("VALOR"), 89.9 }, { QStringLiteral("VALOR_CARTAO"), 89.9 },
                    { QStringLiteral("CARTAO"), QStringLiteral("99") },
                    { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("A") },
                    { QStringLiteral("OPERACAO"), QStringLiteral("MENSAL") },
                    { QStringLiteral("NCHEQUE"), QStringLiteral("************1111") }, { QStringLiteral("NumeroSequencial"), 50 },
                    { QStringLiteral("DATA_PAGTO"), QDate(2023, 1, 31) } });
    }
    // The member's month of the charge, with one activity.
    void month(const QString& member, int mm, int yyyy, const QVariant& modality = QStringLiteral("001"))
    {
        // RECEB keeps month and year as text, so April 2024 is stored as "04" and "2024"; the
        // queries join and sort them in that form.
        const QString mes = members::monthText(mm), ano = members::yearText(yyyy);
        // This row is the model for the months a posting adds. Its MODALIDADE also tells the kinds
        // apart: one case passes a null there for a plan charge.
        db::insertRow(db(), QStringLiteral("RECEB"),
            { { QStringLiteral("MATRICULA"), member }, { QStringLiteral("MES"), mes }, { QStringLiteral("ANO"), ano },
                { QStringLiteral("VALOR"), 89.9 }, { QStringLiteral("MODALIDADE"), modality },
                { QStringLiteral("NumeroSequencial"), 50 }, { QStringLiteral("IdGalax"), kBill } });
        // The activity repeats the member, month, year, number and bill of the month it belongs
        // to, so the two rows must be written with the same values.
        db::insertRow(db(), QStringLiteral("RecebAtividade"),
            { { QStringLiteral("MATRICULA"), member }, { QStringLiteral("MES"), mes }, { QStringLiteral("ANO"), ano },
                { QStringLiteral("ATIVIDADE"), QStringLiteral("01") }, { QStringLiteral("NumeroSequencial"), 50 },
                { QStringLiteral("IdGalax"), kBill } });
    }
    void dependants()
    {
        // A dependant needs both parts: the link to the bill and a month of his own for the
        // renewal to continue from.
        for (const QString& m : kDependants) {
            // Links the dependant's own member number to the holder's bill, as the card rows carry
            // only the holder's.
            db::insertRow(db(), QStringLiteral("RecorrenteDependentes"),
                { { QStringLiteral("IdGalax"), kBill }, { QStringLiteral("MATRICULA"), m } });
            // January 2024, so the one month a renewal adds for him is February.
            month(m, 1, 2024);
        }
    }
    // Posts an instalment at 89.90, the value of the card rows, without a transaction id. Tests
    // that need another value or an id build the transaction themselves.
    db::PostingResult pay(int instalment, const char* updated = "2024-01-31 08:00:00", db::Connection* on = nullptr)
    {
        // The fields go by position: bill, member, instalment as text, value as text, and the time
        // the service last updated it.
        return postPaidTransaction(on ? *on : db(), stamp_,
            { kBill, kHolder, QString::number(instalment), QStringLiteral("89.90"), QString::fromLatin1(updated) });
    }
    // Gives one text for each row with its columns joined by "|", so a whole result can be
    // compared as a list.
    QStringList rows(const QString& sql) { return qv::test::queryRows(db(), sql); }
    // Takes in the month tables: the months, their activities and the year rows. Card rows, ledger
    // and register are not part of it and are queried on their own where a test needs them.
    QStringList everything()
    {
        return snapshot({ QStringLiteral("RECEB"), QStringLiteral("RecebAtividade"), QStringLiteral("RECEBE") });
    }

    // Passed on by reference and changed by a posting: an empty receptionist is filled with the
    // operator. Code that shares it must take a copy.
    SyncStamp stamp_;
};

// Paying the last row of an open-ended block settles it and writes the next block, the holder's
// twelve months, one month for each dependant, the ledger and the register. Hearing the same
// payment again must not renew the block a second time.
TEST_F(PaidInstalments, TheLastInstalmentOfAnOpenEndedBlockRenewsItForTwelveMonths)
{
    // Only instalment 12 is unsettled, and it is the bill's last, which is what calls for a
    // renewal.
    cardRows(12, 11, kOpenEnded);
    // January 2024 is the latest month of the charge, so the renewal runs from 02/2024 to 01/2025.
    month(kHolder, 1, 2024);
    dependants();
    // An assertion that stops the test, since the checks after it all read what this posting
    // wrote.
    ASSERT_EQ(pay(12), db::PostingResult::Committed);

    // Instalment 12 settled: due 30 days after its capture, on a working day.
    EXPECT_EQ(rows(QStringLiteral("SELECT BaixaCartao, DataCapturaGalax, DATA_VENCIMENTO, DATA_TROCA FROM Formarecebe "
                                  "WHERE NumParcelasGalax = 12")),
        QStringList { QStringLiteral("1|2024-01-31|2024-03-01|2024-03-01") });
    // Ordered by ID, so the list index is the instalment less 13. The query takes in only what the
    // renewal added.
    const QStringList block
        = rows(QStringLiteral("SELECT NumParcelasGalax, DataCapturaGalax, DATA_VENCIMENTO, DATA_RPS, BaixaCartao, "
                              "NumeroSequencial, TransacaoGalax, Total_Parc, NCHEQUE, RECEPCIONISTA, OPERADOR "
                              "FROM Formarecebe WHERE NumParcelasGalax > 12 ORDER BY ID"));
    // Must hold before block[0] to block[11] are read.
    ASSERT_EQ(block.size(), 12);
    // The first row of the new block is already settled, with the same capture day as instalment
    // 12. The rows after it are not settled.
    EXPECT_EQ(block[0], QStringLiteral("13|2024-01-31|2024-03-01|2024-01-31|1|1|Indeterminada|12|************1111|05|01"));
    // 29/02 + 30 is Saturday 30/03.
    EXPECT_EQ(block[1], QStringLiteral("14|2024-02-29|2024-04-01|2024-03-02|0|1|Indeterminada|12|************1111|05|01"));
    // Back on the 31st after February's 29th: each day is counted from the block's first date, not
    // from the shortened month before it. 31/03 + 30 is Tuesday 30/04, a working day, so the
    // invoice date is the capture day itself.
    EXPECT_EQ(block[2], QStringLiteral("15|2024-03-31|2024-04-30|2024-03-31|0|1|Indeterminada|12|************1111|05|01"));
    // April has no 31st, so the 30th is used, and 30 days on is Thursday 30/05.
    EXPECT_EQ(block[3], QStringLiteral("16|2024-04-30|2024-05-30|2024-04-30|0|1|Indeterminada|12|************1111|05|01"));
    // 31/05 + 30 is Sunday 30/06: due on Monday, its invoice date 30 days before.
    EXPECT_EQ(block[4], QStringLiteral("17|2024-05-31|2024-07-01|2024-06-01|0|1|Indeterminada|12|************1111|05|01"));
    // Eleven months after instalment 13: the block ends with number 24, on the last day of
    // December.
    EXPECT_TRUE(block[11].startsWith(QStringLiteral("24|2024-12-31|")));

    // Twelve months after the model month for the holder, one per dependant,
    // each dependant's under the number of his own ledger row.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*), MIN(ANO || MES), MAX(ANO || MES) FROM RECEB WHERE MATRICULA = '0000000123' "
                                  "AND NumeroSequencial = 1")),
        QStringList { QStringLiteral("12|202402|202501") });
    // The join goes by member and receipt number, so it finds a row only if the month and the
    // ledger agree on the number. The condition below 50 leaves out the January months laid down
    // by the test.
    EXPECT_EQ(rows(QStringLiteral("SELECT R.MATRICULA, R.MES, L.OPERACAO, L.VALOR FROM RECEB R JOIN LancamentoDiario L "
                                  "ON L.MATRICULA = R.MATRICULA AND L.NumeroSequencial = R.NumeroSequencial "
                                  "WHERE R.MATRICULA <> '0000000123' AND R.NumeroSequencial < 50 ORDER BY R.MATRICULA")),
        (QStringList { QStringLiteral("0000000201|02|DEP - Plano - Integração|0"),
            QStringLiteral("0000000202|02|DEP - Plano - Integração|0") }));
    // The holder took number 1, so the dependants get 2 and 3: each ledger row uses up a number of
    // its own, even at a value of 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT MATRICULA, NumeroSequencial FROM LancamentoDiario WHERE VALOR = 0 ORDER BY ID")),
        (QStringList { QStringLiteral("0000000201|2"), QStringLiteral("0000000202|3") }));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT OPERACAO, VALOR, OPERADOR, USUARIO, NumeroSequencial FROM LancamentoDiario WHERE VALOR > 0")),
        QStringList { QStringLiteral("PLANO + DEP - Integração|1078.80|05|99|1") });
    // The day's receipts hold one entry for the whole block, under the holder and his receipt
    // number.
    EXPECT_EQ(rows(QStringLiteral("SELECT TipoRecebimento, Valor, MATRICULA, NumeroSequencial FROM RecebimentoDiario")),
        QStringList { QStringLiteral("CARTAO R|1078.80|0000000123|1") });
    // 12 x 89.90 = 1078.80. A renewal counts as a plan in the register, so MENSAL stays at zero;
    // the next test has it the other way round.
    EXPECT_EQ(rows(QStringLiteral("SELECT PLANO, Recorrente, Recorrente_OP, COALESCE(MENSAL, 0) FROM Caixa")),
        QStringList { QStringLiteral("1078.80|1078.80|1078.80|0") });
    // The year rows must follow the months: the block crosses into 2025, so both years are read.
    // The receipt is the holder's number 1.
    EXPECT_EQ(members::readYearRow(db(), kHolder, 2024)->month(12).receipt, 1);
    // The label of a month paid ahead is the day it was posted, not a day of that month.
    EXPECT_EQ(members::readYearRow(db(), kHolder, 2025)->month(1).label, QStringLiteral("31/01/2024"));

    // The same transaction again, captured later: only the capture date moves.
    const QStringList before = everything();
    // Instalment 12 is settled and no longer the bill's last, as 13 to 24 now follow it, so there
    // is nothing left to renew. The timestamp has a "T" between date and time here, a form that
    // must be read as well.
    ASSERT_EQ(pay(12, "2024-02-02T10:00:00"), db::PostingResult::Committed);
    EXPECT_EQ(rows(QStringLiteral("SELECT DataCapturaGalax FROM Formarecebe WHERE NumParcelasGalax = 12")),
        QStringList { QStringLiteral("2024-02-02") });
    db().exec(QStringLiteral("UPDATE Formarecebe SET DataCapturaGalax = :D WHERE NumParcelasGalax = 12"),
        { { QStringLiteral(":D"), QDate(2024, 1, 31) } });
    // A second renewal would show here as further months, activities or changed year rows.
    EXPECT_EQ(everything(), before);
}

// Where the paid instalment has no card row yet, a new one is written and one month follows the
// latest paid one. This kind of charge has no block to renew.
TEST_F(PaidInstalments, AMonthlyFeeChargePostsTheNewlyPaidMonthOnly)
{
    // All three rows are settled, so instalment 4 has to come as a new row copied from the ones
    // here.
    cardRows(3, 3, QStringLiteral("Parcelada"));
    month(kHolder, 3, 2024);
    // A day after the payment, so the expected row shows which dates come from the capture and
    // which from the business day: captured on 04/04, invoice date 05/04.
    setDay(QDate(2024, 4, 5));
    // Paid on Thursday 04/04: 30 days on is Saturday 04/05, settled on Monday.
    ASSERT_EQ(pay(4, "2024-04-04"), db::PostingResult::Committed);
    // COALESCE makes the nulls visible: -1 and "-" say that the new row has no block size and no
    // kind, unlike the rows of a renewed block.
    EXPECT_EQ(rows(QStringLiteral(
                  "SELECT NumParcelasGalax, BaixaCartao, DataCapturaGalax, DATA_VENCIMENTO, DATA_TROCA, DATA_RPS, "
                  "COALESCE(Total_Parc, -1), COALESCE(TransacaoGalax, '-'), VALOR_CARTAO, NumeroSequencial FROM Formarecebe "
                  "WHERE NumParcelasGalax = 4")),
        QStringList { QStringLiteral("4|1|2024-04-04|2024-05-06|2024-05-06|2024-04-05|-1|-|89.90|1") });
    // The text ends in a space when nothing follows it; the comparison is exact, so the space must
    // stay.
    EXPECT_EQ(rows(QStringLiteral("SELECT OPERACAO, VALOR FROM LancamentoDiario")),
        QStringList { QStringLiteral("MENSAL - Integração |89.90") });
    // The month after March 2024, the latest one of the charge, under the new receipt number 1.
    EXPECT_EQ(rows(QStringLiteral("SELECT MES, ANO, NumeroSequencial FROM RECEB WHERE NumeroSequencial = 1")),
        QStringList { QStringLiteral("04|2024|1") });
    // A monthly fee goes to MENSAL and leaves PLANO empty. The recurring totals are raised in both
    // kinds.
    EXPECT_EQ(rows(QStringLiteral("SELECT MENSAL, Recorrente, Recorrente_OP, COALESCE(PLANO, 0) FROM Caixa")),
        QStringList { QStringLiteral("89.90|89.90|89.90|0") });

    // 6 then 5 in one answer: 6 is posted, 5 then finds a higher settled row.
    ASSERT_EQ(pay(6, "2024-04-04"), db::PostingResult::Committed);
    // Refused, not Failed: nothing went wrong, the payment is simply not to be posted once a
    // higher instalment is settled.
    EXPECT_EQ(pay(5, "2024-04-04"), db::PostingResult::Refused);
    // Instalment 6 brought May, not June: the new month follows the latest one held, whatever
    // number was paid.
    EXPECT_EQ(rows(QStringLiteral("SELECT MES FROM RECEB WHERE NumeroSequencial < 50 ORDER BY ID")),
        (QStringList { QStringLiteral("04"), QStringLiteral("05") }));
    EXPECT_EQ(
        rows(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE NumParcelasGalax = 5")), QStringList { QStringLiteral("0") });
}

// The price went up at the service: the month's row copies the value before,
// as the rows always did, and its record keeps what the service charged and
// the transaction it charged it by; a row settled keeps the same; the months
// of a renewed block, charged later, their instalment as the service numbers it.
TEST_F(PaidInstalments, EachRowWrittenKeepsWhatTheAnswerSaid)
{
    // Unlike pay(), it takes the value and the transaction id, the two things that the record
    // keeps beyond the card row.
    const auto paid = [&](int instalment, const char* value, const char* id) {
        return postPaidTransaction(db(), stamp_,
            { kBill, kHolder, QString::number(instalment), QString::fromLatin1(value), QStringLiteral("2024-04-04"),
                QString::fromLatin1(id) });
    };
    // Joins each record to its card row, so the row's own value stands beside the one the service
    // charged. A missing charge value shows as -1, which no real amount gives.
    const QString records
        = QStringLiteral("SELECT f.NumParcelasGalax, f.VALOR_CARTAO, c.ParcelaGalax, COALESCE(c.ValorGalax, -1), c.Transacao "
                         "FROM CobrancaGalax c JOIN Formarecebe f ON f.ID = c.IdFormarecebe ORDER BY f.ID");
    // Row 3 is unsettled and row 4 does not exist, so one posting settles a row and the other adds
    // one; both must leave a record.
    cardRows(3, 2, QStringLiteral("Parcelada"));
    month(kHolder, 3, 2024);
    setDay(QDate(2024, 4, 5));
    ASSERT_EQ(paid(3, "89.90", "703"), db::PostingResult::Committed);
    ASSERT_EQ(paid(4, "95.00", "704"), db::PostingResult::Committed);
    // Row 4 reads 89.90 in the card row, copied from before, and 95 in its record, as charged.
    EXPECT_EQ(rows(records), (QStringList { QStringLiteral("3|89.90|3|89.90|703"), QStringLiteral("4|89.90|4|95|704") }));
    // Heard again, the same answer writes nothing new.
    const QStringList before = rows(QStringLiteral("SELECT * FROM CobrancaGalax ORDER BY ID"));
    // A repeated answer must find the record it left the first time. The comparison takes all
    // columns, so an update in place would show as well.
    ASSERT_EQ(paid(3, "89.90", "703"), db::PostingResult::Committed);
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM CobrancaGalax ORDER BY ID")), before);

    // Clears the records and the cards of the first half, so that the query below shows only the
    // renewed block.
    db().exec(QStringLiteral("DELETE FROM CobrancaGalax"));
    db().exec(QStringLiteral("DELETE FROM Formarecebe"));
    // Both rows are settled, but 2 is still the last of an open-ended bill with nothing after it,
    // so hearing it renews the block by two rows.
    cardRows(2, 2, kOpenEnded);
    ASSERT_EQ(paid(2, "89.90", "702"), db::PostingResult::Committed);
    const QStringList all = rows(records);
    // The row heard and the two added, each with one record; checked before the entries are read
    // by index.
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0], QStringLiteral("2|89.90|2|89.90|702"));
    // The new rows are recorded by instalment only, with no value and an empty transaction, since
    // the service has not yet told of their charges.
    EXPECT_EQ(all[1], QStringLiteral("3|89.90|3|-1|"));
    EXPECT_EQ(all[2], QStringLiteral("4|89.90|4|-1|"));
}

// The settling acts only on the card row it can tell the charge paid: the
// row its record names, or an older row that alone names its instalment
// above the first. Where rows share the number, or only older rows name the
// first (the upgrade wrote it on all of them), nothing is written (no row,
// day, record, month or renewal) and the charge is listed for a person.
TEST_F(PaidInstalments, OnlyTheRowTheChargeCanBeToldToHavePaidIsSettled)
{
    // Collects the error lines logged during the test, so that a listed charge can be checked to
    // leave one line and a settled one none.
    qv::test::LoggedErrors logged;
    // A card row of the open-ended bill, settled and captured on its day,
    // with the record the service's answer gave it, if any.
    struct Row {
        // What the card row itself says. In older data several rows may all say 1, so the number
        // alone does not name the row.
        int instalment;
        // Differs from the day heard, 02/01/2025, in each row, so the row that gets settled can be
        // seen by its capture day.
        QDate capture;
        int recorded = 0; // the record's instalment; 0: a row of older data
        // Empty in a record that knows the instalment but no charge yet; such a record is
        // completed when the charge is heard.
        const char* transaction = "";
    };
    // One capture a month, leading up to the heard payment of January 2025.
    const QDate oct(2024, 10, 2), nov(2024, 11, 2), dec(2024, 12, 2);
    // Two things decide a case: whether a single row can be told, and whether that row is the
    // bill's last. In the case with rows 3 and 4, hearing 3 settles the first but renews nothing,
    // as 4 comes after it.
    const struct Case {
        const char* what;
        QList<Row> rows;
        int heard; // the instalment heard paid, transaction 101, captured 02/01/2025
        int settled = -1; // the row settled, by its index; -1: none (the charge listed)
        bool renewed = false; // the block renewed after it
    } cases[] = {
        { .what = "three older rows all naming 1, the first heard",
            .rows
            = { { .instalment = 1, .capture = oct }, { .instalment = 1, .capture = nov }, { .instalment = 1, .capture = dec } },
            .heard = 1 },
        { .what = "one older row naming 1, the first heard", .rows = { { .instalment = 1, .capture = dec } }, .heard = 1 },
        { .what = "two older rows naming the instalment heard",
            .rows = { { .instalment = 4, .capture = nov }, { .instalment = 4, .capture = dec } },
            .heard = 4 },
        { .what = "three older rows all naming 1, a later instalment heard",
            .rows
            = { { .instalment = 1, .capture = oct }, { .instalment = 1, .capture = nov }, { .instalment = 1, .capture = dec } },
            .heard = 4 },
        { .what = "a record naming the charge heard under another instalment",
            .rows
            = { { .instalment = 3, .capture = nov }, { .instalment = 4, .capture = dec, .recorded = 3, .transaction = "101" } },
            .heard = 4 },
        { .what = "one numbered row, the bill's last, naming the instalment heard",
            .rows
            = { { .instalment = 1, .capture = oct }, { .instalment = 1, .capture = nov }, { .instalment = 4, .capture = dec } },
            .heard = 4,
            .settled = 2,
            .renewed = true },
        { .what = "a numbered row before the bill's last naming the instalment heard",
            .rows = { { .instalment = 3, .capture = nov }, { .instalment = 4, .capture = dec } },
            .heard = 3,
            .settled = 0 },
        { .what = "the row whose record names the charge, among older rows naming 1",
            .rows = { { .instalment = 1, .capture = oct }, { .instalment = 1, .capture = nov },
                { .instalment = 1, .capture = dec, .recorded = 1, .transaction = "101" } },
            .heard = 1,
            .settled = 2,
            .renewed = true },
        { .what = "the row recorded as the instalment heard, not charged before",
            .rows = { { .instalment = 1, .capture = nov }, { .instalment = 1, .capture = dec, .recorded = 1 } },
            .heard = 1,
            .settled = 1,
            .renewed = true },
    };
    // Includes the table of receipt numbers: a refused charge must not even use one up.
    const QStringList others { QStringLiteral("RECEB"), QStringLiteral("RecebAtividade"), QStringLiteral("RECEBE"),
        QStringLiteral("LancamentoDiario"), QStringLiteral("RecebimentoDiario"), QStringLiteral("Caixa"),
        QStringLiteral("Sequencial1") };
    // Each pass sets up its own bill from nothing, so the cases may stand in any order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sequencial1 is not cleared, so receipt numbers run on from case to case; that is why the
        // checks below do not name one.
        for (const char* table :
            { "CobrancaGalax", "Formarecebe", "RECEB", "RecebAtividade", "RECEBE", "LancamentoDiario", "RecebimentoDiario" })
            db().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        // Puts in a fresh open register, clearing what a renewal in the case before added to its
        // totals.
        setDay(QDate(2025, 1, 6));
        // Gives the holder a month to continue from, so that a missing renewal is due to the rows
        // and not to the lack of a model.
        month(kHolder, 12, 2024);
        // The database gives the IDs, and settled is an index into this list.
        QList<qint64> ids;
        for (const Row& r : c.rows) {
            // Each row has a Total_Parc of 1, so a renewal adds exactly one row. Asking for the ID
            // column back makes insertRow() return the new key.
            ids << db::insertRow(db(), QStringLiteral("Formarecebe"),
                { { QStringLiteral("MATRICULA"), kHolder }, { QStringLiteral("IdGalax"), kBill },
                    { QStringLiteral("NumParcelasGalax"), r.instalment }, { QStringLiteral("BaixaCartao"), 1 },
                    { QStringLiteral("DataCapturaGalax"), r.capture }, { QStringLiteral("Total_Parc"), 1 },
                    { QStringLiteral("TransacaoGalax"), kOpenEnded }, { QStringLiteral("VALOR"), 85 },
                    { QStringLiteral("VALOR_CARTAO"), 85 }, { QStringLiteral("CARTAO"), QStringLiteral("99") },
                    { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("A") }, { QStringLiteral("NumeroSequencial"), 50 } },
                QStringLiteral("ID"))
                       .toLongLong();
            // A row of older data has no record at all, which is not the same as a record with an
            // empty transaction.
            if (r.recorded)
                db::insertRow(db(), QStringLiteral("CobrancaGalax"),
                    { { QStringLiteral("IdFormarecebe"), ids.last() }, { QStringLiteral("IdGalax"), kBill },
                        { QStringLiteral("ParcelaGalax"), r.recorded },
                        { QStringLiteral("Transacao"), QString::fromLatin1(r.transaction) },
                        { QStringLiteral("NumeroSequencial"), 0 } });
        }
        // Limited to the rows laid down here, so that a row added by a renewal does not disturb
        // the comparison by index.
        const QString cardRows = QStringLiteral("SELECT * FROM Formarecebe WHERE ID <= %1 ORDER BY ID").arg(ids.last());
        const QStringList cardsBefore = rows(cardRows);
        const QStringList recordsBefore = rows(QStringLiteral("SELECT * FROM CobrancaGalax ORDER BY ID"));
        // Taken before posting, as are the cards and the records; a refusal must leave all three
        // as they were.
        const QStringList othersBefore = snapshot(others);
        logged.clear();
        QList<UntoldTransaction> untold;
        // Transaction 101 at 85.00, the rows' own value, so that the amount gives no reason to
        // prefer or reject a row.
        const PaidTransaction paid { kBill, kHolder, QString::number(c.heard), QStringLiteral("85.00"),
            QStringLiteral("2025-01-02"), QStringLiteral("101") };
        // The last argument collects the charges that could not be matched, for the caller to show
        // to a person.
        const db::PostingResult result = postPaidTransaction(db(), stamp_, paid, &untold);
        if (c.settled < 0) {
            // Refused rather than Failed, as the database worked and the rows simply leave the
            // question open.
            EXPECT_EQ(result, db::PostingResult::Refused);
            // Read without the limit on the IDs, so an added row would show up too.
            EXPECT_EQ(rows(QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID")), cardsBefore) << "no row or day written";
            EXPECT_EQ(rows(QStringLiteral("SELECT * FROM CobrancaGalax ORDER BY ID")), recordsBefore);
            EXPECT_EQ(snapshot(others), othersBefore) << "no month, ledger or register written";
            // Must hold before untold[0] is read.
            ASSERT_EQ(untold.size(), 1);
            // The person gets the bill and the instalment, enough to look the payment up at the
            // service.
            EXPECT_EQ(untoldText(untold[0]),
                QStringLiteral("Parcela paga no GalaxPay sem linha identificada no recebimento: fatura %1, parcela %2. Nada "
                               "foi lançado.")
                    .arg(kBill)
                    .arg(c.heard));
            ASSERT_EQ(logged.lines().size(), 1);
            // The checks below use c.settled as an index, and -1 must not reach them.
            continue;
        }
        EXPECT_EQ(result, db::PostingResult::Committed);
        EXPECT_TRUE(untold.isEmpty());
        // A charge that was matched must not be reported as well, neither in the list nor in the
        // log.
        EXPECT_TRUE(logged.lines().isEmpty()) << logged.lines().join(u'|').toStdString();
        // The row told takes the capture day and the charge as its record; every other row stays as it was.
        QStringList expected = cardsBefore;
        const QStringList now = rows(cardRows);
        // Keeps the loop below from reading past the end if a row had disappeared.
        ASSERT_EQ(now.size(), expected.size());
        for (qsizetype k = 0; k < now.size(); ++k)
            if (k != c.settled) {
                // Whole rows are compared, so a change in any column of a row not told is caught.
                EXPECT_EQ(now[k], expected[k]) << "row " << k;
            }
        EXPECT_EQ(rows(QStringLiteral("SELECT DataCapturaGalax FROM Formarecebe WHERE ID = %1").arg(ids[c.settled])),
            QStringList { QStringLiteral("2025-01-02") });
        // One line is expected, also for the row whose record had an instalment but no
        // transaction: its record takes the 101 and no second one is added.
        EXPECT_EQ(
            rows(QStringLiteral("SELECT IdFormarecebe, ParcelaGalax, Transacao FROM CobrancaGalax WHERE Transacao = '101'")),
            QStringList { QStringLiteral("%1|%2|101").arg(ids[c.settled]).arg(c.heard) });
        // Rows beyond the last one laid down can only come from the renewal.
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE ID > %1").arg(ids.last())),
            QStringList { c.renewed ? QStringLiteral("1") : QStringLiteral("0") });
        // These rows were settled beforehand, so settling alone brings no ledger entry; money is
        // entered only for the block that a renewal adds.
        EXPECT_EQ(rows(QStringLiteral("SELECT OPERACAO FROM LancamentoDiario")),
            c.renewed ? QStringList { QStringLiteral("PLANO - Integração ") } : QStringList());
    }
}

// A row has one record and a charge is one row's record: the database
// refuses a second of either, whoever writes it.
TEST_F(PaidInstalments, TheDatabaseRefusesASecondRecordOfARowOrOfACharge)
{
    // Four rows give enough targets for one record each, including two that name no charge.
    cardRows(4, 1, QStringLiteral("Parcelada"));
    month(kHolder, 3, 2024);
    // Read back in order of ID, so ids[0] is the card row of instalment 1.
    const QStringList ids = rows(QStringLiteral("SELECT ID FROM Formarecebe ORDER BY ID"));
    // Takes the row by its index from 0, so the instalment recorded is one higher. It writes
    // straight to the table, past the posting code, to reach the database's own rules.
    const auto record = [&](int row, const QString& bill, const char* transaction) {
        db::insertRow(db(), QStringLiteral("CobrancaGalax"),
            { { QStringLiteral("IdFormarecebe"), ids[row].toLongLong() }, { QStringLiteral("IdGalax"), bill },
                { QStringLiteral("ParcelaGalax"), row + 1 }, { QStringLiteral("Transacao"), QString::fromLatin1(transaction) },
                { QStringLiteral("NumeroSequencial"), 0 } });
    };
    record(0, kBill, "701");
    // Another transaction, 709, so that only the repeated row can be the reason for the refusal.
    EXPECT_THROW(record(0, kBill, "709"), db::DbError); // the row's second
    // A row still without a record, so here only the repeated charge can be the reason.
    EXPECT_THROW(record(1, kBill, "701"), db::DbError); // the charge's second row
    // Records naming no charge, and another bill's charge of that id, are no repeat.
    record(1, kBill, "");
    // The second record with an empty transaction on the same bill: the rule on charges must leave
    // empty ones out.
    record(2, kBill, "");
    // The same id 701 under another bill is accepted, so bill and transaction together make the
    // charge.
    record(3, QStringLiteral("120240101100099"), "701");
    // One record for each of the four rows; the two attempts that were refused left nothing.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM CobrancaGalax")), QStringList { QStringLiteral("4") });

    // Leaves only the record that ties 701 to instalment 1, the one the posting below contradicts.
    db().exec(QStringLiteral("DELETE FROM CobrancaGalax WHERE IdFormarecebe <> :R"), { { QStringLiteral(":R"), ids[0] } });
    // The service now says that charge is another instalment: which row it
    // paid, nothing here tells, and nothing is settled.
    const QStringList cards = rows(QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID"));
    // Set up just before the posting, as the test expects exactly one line from it.
    qv::test::LoggedErrors logged;
    QList<UntoldTransaction> untold;
    // Row 2 is unsettled and the only one naming instalment 2, so by its number it would be
    // settled. The record of 701 under instalment 1 speaks against it, and that is enough to
    // refuse.
    ASSERT_EQ(
        postPaidTransaction(db(), stamp_,
            { kBill, kHolder, QStringLiteral("2"), QStringLiteral("89.90"), QStringLiteral("2024-03-04"), QStringLiteral("701") },
            &untold),
        db::PostingResult::Refused);
    // The old record is neither moved to the other row nor renumbered.
    EXPECT_EQ(rows(QStringLiteral("SELECT IdFormarecebe, Transacao FROM CobrancaGalax")),
        QStringList { ids[0] + QStringLiteral("|701") });
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM Formarecebe ORDER BY ID")), cards);
    EXPECT_EQ(untold.size(), 1);
    // Checked before first() is called, which needs an entry.
    ASSERT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(logged.lines().first().contains(QStringLiteral("parcela 2"))) << logged.lines().first().toStdString();
}

// Some payments are simply passed over: the answer is Refused, the month tables stay the same and
// no message is shown.
TEST_F(PaidInstalments, WhatIsNotToBePostedWritesNothing)
{
    // Each case pays instalment 4 on a bill of three rows, and differs in the one condition that
    // is not met.
    struct Case {
        const char* name;
        int rows, settled;
        // A null stands for a plan charge, whose instalments end with its rows; "001" makes it a
        // monthly fee, which could go on with a new row.
        QVariant modality;
        // Without a month of the charge there is nothing to copy the next one from.
        bool months;
        int paid;
    } cases[] = {
        { "a plan charge past its rows", 3, 3, QVariant(), true, 4 },
        { "a monthly fee without a settled row", 3, 0, QStringLiteral("001"), true, 4 },
        { "a monthly fee without months", 3, 3, QStringLiteral("001"), false, 4 },
    };
    // Goes through the cases on one database, so each pass has to remove what the one before it
    // laid down.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the card rows and the months need clearing between cases, as a refused posting adds
        // nothing else.
        db().exec(QStringLiteral("DELETE FROM Formarecebe"));
        db().exec(QStringLiteral("DELETE FROM RECEB"));
        cardRows(c.rows, c.settled, QStringLiteral("Parcelada"));
        if (c.months)
            month(kHolder, 3, 2024, c.modality);
        const QStringList before = everything();
        // Empties the list, so that a message found afterwards can only come from this posting.
        messages().clear();
        EXPECT_EQ(pay(c.paid), db::PostingResult::Refused);
        EXPECT_EQ(everything(), before);
        // Passing over a payment is ordinary and must not interrupt the user, unlike a failure,
        // which does show a message.
        EXPECT_TRUE(messages().shown().isEmpty());
    }
}

// Missing months do not stop a renewal, though they do stop a monthly fee: the card rows, ledger
// and day's receipts are written, and no month or year row.
TEST_F(PaidInstalments, AHolderWithoutMonthsOfTheChargeGetsTheMoneyRowsOnly)
{
    // Two rows make a block of two, so paying the second adds instalments 3 and 4 for 2 x 89.90 =
    // 179.80.
    cardRows(2, 1, kOpenEnded);
    ASSERT_EQ(pay(2), db::PostingResult::Committed);
    EXPECT_EQ(
        rows(QStringLiteral("SELECT COUNT(*) FROM Formarecebe WHERE NumeroSequencial = 1")), QStringList { QStringLiteral("2") });
    EXPECT_EQ(rows(QStringLiteral("SELECT OPERACAO, VALOR FROM LancamentoDiario")),
        QStringList { QStringLiteral("PLANO - Integração |179.80") });
    EXPECT_EQ(rows(QStringLiteral("SELECT Valor FROM RecebimentoDiario")), QStringList { QStringLiteral("179.80") });
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM RECEB")), QStringList { QStringLiteral("0") });
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM RECEBE")), QStringList { QStringLiteral("0") });
}

// Three postings in a row show the receipt number passing its highest value, the operator standing
// in for the receptionist, and a register that is no longer active still being raised.
TEST_F(PaidInstalments, NumbersWrapAndAClosedRegisterStillTakesTheMoney)
{
    cardRows(1, 1, QStringLiteral("Parcelada"));
    month(kHolder, 3, 2024);
    // Replaces the counter's row instead of updating it, so the test does not depend on whether
    // one exists yet.
    db().exec(QStringLiteral("DELETE FROM Sequencial1"));
    db().exec(QStringLiteral("INSERT INTO Sequencial1 (NumeroSequencial) VALUES (999998)"));
    // Done after setDay(), which puts the register in as open.
    db().exec(QStringLiteral("UPDATE Caixa SET ATIVO = 0"));
    stamp_.receptionist.clear(); // no receptionist typed: the operator stamps
    // Each pass pays the next instalment, adding a card row and a month, so each finds the one
    // before it settled.
    for (int i = 2; i <= 4; ++i)
        ASSERT_EQ(pay(i), db::PostingResult::Committed);
    // Starting from 999998 the numbers are 999999 and 1000000, then 1 again: one million is still
    // used, and the count restarts after it.
    EXPECT_EQ(rows(QStringLiteral("SELECT NumeroSequencial, OPERADOR FROM LancamentoDiario ORDER BY ID")),
        (QStringList { QStringLiteral("999999|01"), QStringLiteral("1000000|01"), QStringLiteral("1|01") }));
    // The posting wrote the operator into the caller's stamp, so later postings with the same
    // stamp carry it too.
    EXPECT_EQ(stamp_.receptionist, QStringLiteral("01"));
    // 3 x 89.90 = 269.70, all of it in the one register although its ATIVO is 0.
    EXPECT_EQ(rows(QStringLiteral("SELECT MENSAL, Recorrente FROM Caixa")), QStringList { QStringLiteral("269.70|269.70") });
}

// A posting is kept whole or not at all. Each pass makes one kind of write fail, and the posting
// must end as Failed with the month tables as they were.
TEST_F(PaidInstalments, AFaultAtEachWriteKeepsNothing)
{
    // An open-ended renewal with dependants is used because one such posting reaches every write
    // in the list.
    cardRows(2, 1, kOpenEnded);
    month(kHolder, 1, 2024);
    dependants();
    qv::test::LoggedErrors log;
    DbTest::schemaChanged();
    // Formarecebe and RECEBE are there twice, as a posting both changes a row and adds new ones;
    // each kind of write must be able to fail on its own.
    const std::pair<const char*, const char*> faults[]
        = { { "Sequencial1", "UPDATE" }, { "Formarecebe", "UPDATE" }, { "LancamentoDiario", "INSERT" },
              { "Formarecebe", "INSERT" }, { "RECEB", "INSERT" }, { "RecebAtividade", "INSERT" }, { "RECEBE", "INSERT" },
              { "RECEBE", "UPDATE" }, { "RecebimentoDiario", "INSERT" }, { "Caixa", "UPDATE" }, { "CobrancaGalax", "INSERT" } };
    // Since a failed posting leaves instalment 2 unsettled, each pass starts from the same state
    // and gets as far as the write it refuses.
    for (const auto& [table, event] : faults) {
        SCOPED_TRACE(std::string(table) + " " + event);
        const QStringList before = everything();
        messages().clear();
        {
            // Lives only inside these braces, so writes are allowed again before the tables are
            // read and the next refusal is set up.
            qv::test::RefusedWrites refused(db(), QString::fromLatin1(table), QString::fromLatin1(event));
            // Failed, as opposed to Refused, says that something went wrong, and it comes with a
            // message to the user.
            EXPECT_EQ(pay(2), db::PostingResult::Failed);
        }
        EXPECT_EQ(everything(), before);
        // The caller's stamp must not be left changed by a posting that was not kept.
        EXPECT_EQ(stamp_.receptionist, QStringLiteral("05"));
        // Must hold before last() is used on the list.
        ASSERT_FALSE(messages().shown().isEmpty());
        // The text and the detail are the same whichever write failed; they are compared exactly
        // as shown to the user.
        EXPECT_EQ(messages().shown().last().text, QStringLiteral("Rider Urar"));
        EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Falha na Conexão!"));
    }
    // An instalment number that is not one is an error too.
    const QStringList before = everything();
    // "2a" must not be read as 2: instalment 2 exists and is still unsettled, so a lenient reading
    // would settle it and renew the block.
    EXPECT_EQ(postPaidTransaction(
                  db(), stamp_, { kBill, kHolder, QStringLiteral("2a"), QStringLiteral("89.90"), QStringLiteral("2024-01-31") }),
        db::PostingResult::Failed);
    EXPECT_EQ(everything(), before);
}

// Two threads, each with its own connection, post instalment 4 at the same time. One month, one
// ledger row and one amount in the register must result, whichever comes first.
TEST_F(PaidInstalments, TwoDesksPostingOnePaidInstalmentPostItOnce)
{
    if (db().engine() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "SQLite's write transaction already keeps the second desk out";
    cardRows(3, 3, QStringLiteral("Parcelada"));
    month(kHolder, 3, 2024);
    const db::DataLink link = this->link();
    // Counts the desks that are ready to post; atomic, because both threads change it and read it.
    std::atomic<int> ready { 0 };
    // Captures by reference, so link, ready and the fixture must outlive the threads; the joins
    // below see to that.
    auto desk = [&](int n) {
        // Declared before the globals are set, so that the values of this desk last only as long
        // as the thread's work.
        GlobalsOverride state;
        globals().NUMERO_PDR = 1;
        globals().FILIAL_ATUAL = QStringLiteral("01");
        // Each desk opens a connection under its own name, as a shared one would not let the two
        // postings compete in the database.
        auto c = db::Connection::open(link, QStringLiteral("desk%1").arg(n));
        // A copy for each desk, since a posting may write to its stamp and both threads would
        // otherwise share stamp_.
        SyncStamp stamp = stamp_;
        ++ready;
        // Holds both desks until the other has its connection open, so that a slow connection does
        // not turn the race into two postings one after the other.
        while (ready < 2)
            std::this_thread::yield();
        // The result is left aside: either desk may be the one that posts, and the tables below
        // tell whether it happened once.
        postPaidTransaction(
            *c, stamp, { kBill, kHolder, QStringLiteral("4"), QStringLiteral("89.90"), QStringLiteral("2024-01-31") });
    };
    std::thread a(desk, 1);
    std::thread b(desk, 2);
    // Both threads must have ended before the tables are read, and before link and ready go out of
    // scope.
    a.join();
    b.join();
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM RECEB WHERE MES = '04'")), QStringList { QStringLiteral("1") });
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM LancamentoDiario")), QStringList { QStringLiteral("1") });
    // A payment counted twice would read 179.80 here, even if the month had been written only
    // once.
    EXPECT_EQ(rows(QStringLiteral("SELECT MENSAL FROM Caixa")), QStringList { QStringLiteral("89.90") });
}

} // namespace

} // namespace paidinstalments_dbtest
