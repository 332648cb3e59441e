/*
 * Checks how a receipt gets its number inside a posting. takeReceiptNumber() counts up in the
 * workstation's own table, or uses the coupon counter when a fiscal printer is set, and leaves the
 * text in NUMERO_CUPOM_ATUAL. The draw belongs to the posting's transaction, so a refused posting
 * restores the stored number, while the global keeps the drawn text.
 */
#include "cashregister/receiptnumbers.h"
#include "core/globals.h"
#include "platform/db/transaction.h"
#include "platform/printer/fiscalprinter.h"
#include "platform/printer/virtualfiscalprinter.h"
#include "support/dbfixture.h"
#include "support/messages.h"

#include <QTemporaryDir>

// Its own namespace: the folder's test files are compiled together.
namespace receiptnumbers_dbtest {

using namespace qv;

namespace {

class ReceiptNumbers : public qv::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().NUMERO_PDR = 4;
        globals().CONTROLE_TIPO_IMPRESSORA = 0;
        // The 4 must match NUMERO_PDR above, which picks the table Sequencial4. The table starts
        // without a row, and the first draw then gives 000001.
        cashregister::ensureSequencialTable(db(), 4);
    }
    QVariant stored() { return db().scalar(QStringLiteral("SELECT NumeroSequencial FROM Sequencial4")); }
    QString take()
    {
        // EXPECT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(draw(), db::PostingResult::Committed);
        return globals().NUMERO_CUPOM_ATUAL;
    }
    // A posting that only draws its number; the message of a failed draw is
    // recorded with the transaction's depth when it was shown.
    db::PostingResult draw(bool keep = true)
    {
        depthAtMessage_ = -1;
        return db::post(db(), [&](db::Posting& p) {
            if (!cashregister::takeReceiptNumber(p))
                return false;
            return keep;
        });
    }
    int depthAtMessage_ = -1;
    GlobalsOverride state_;
};

TEST_F(ReceiptNumbers, CountUpAndTurnAfterAMillion)
{
    EXPECT_EQ(take(), QStringLiteral("000001"));
    EXPECT_EQ(take(), QStringLiteral("000002"));
    db().exec(QStringLiteral("UPDATE Sequencial4 SET NumeroSequencial = 999999"));
    // Six digits are a minimum width, so 1000000 is written in full; the draw after it starts
    // again at 1.
    EXPECT_EQ(take(), QStringLiteral("1000000"));
    EXPECT_EQ(take(), QStringLiteral("000001"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Sequencial4")).toInt(), 1);
}

TEST_F(ReceiptNumbers, RolledBackPostingGivesItsNumberBack)
{
    take();
    EXPECT_EQ(draw(false), db::PostingResult::Refused); // the posting failed after its number
    EXPECT_EQ(globals().NUMERO_CUPOM_ATUAL, QStringLiteral("000002"));
    EXPECT_EQ(stored().toInt(), 1);
    EXPECT_EQ(take(), QStringLiteral("000002"));
    EXPECT_EQ(*cashregister::NUMERO_SEQUENCIAL(db()), QStringLiteral("000003"));
}

TEST_F(ReceiptNumbers, FiscalPrinterNumbersWithItsCouponCounter)
{
    QTemporaryDir dir;
    auto* printer = new printer::VirtualFiscalPrinter(dir.filePath(QStringLiteral("fiscal.txt")));
    // The override owns the printer from here; the raw pointer above stays valid only as long as
    // that owner keeps it.
    printer::FiscalPrinterOverride fiscal { std::unique_ptr<printer::FiscalPrinter>(printer) };
    QString before;
    ASSERT_EQ(printer->NumeroCupom(before), 1);
    globals().CONTROLE_TIPO_IMPRESSORA = 1;
    // The receipt takes the counter's next number, padded to six digits: a counter of 12 would
    // give 000013.
    const QString expected = QStringLiteral("%1").arg(before.toInt() + 1, 6, 10, QLatin1Char('0'));
    EXPECT_EQ(take(), expected);
    EXPECT_FALSE(stored().isValid()); // the workstation's table is not touched

    // The printer call reports success with 1; a 0 must refuse the posting.
    printer->failCall(printer::VirtualFiscalPrinter::Call::NumeroCupom, 0);
    EXPECT_EQ(draw(), db::PostingResult::Refused);
    EXPECT_EQ(qv::test::messages().shown().last().text, QStringLiteral("Impressora com problema !"));
}

TEST_F(ReceiptNumbers, MissingTableIsReported)
{
    globals().NUMERO_PDR = 9; // no Sequencial9
    qv::test::messages().onPresent([this](const qv::MessageRequest&) { depthAtMessage_ = db().transactionDepth(); });
    EXPECT_EQ(draw(), db::PostingResult::Refused);
    ASSERT_EQ(qv::test::messages().shown().size(), 1);
    // A depth above 0 would mean the transaction stays open while the user reads the message; -1
    // would mean the hook never ran.
    EXPECT_EQ(depthAtMessage_, 0) << "the message waits for the rollback";
    EXPECT_EQ(qv::test::messages().shown()[0].text, MENSAGENS(65));
    EXPECT_EQ(qv::test::messages().shown()[0].detail, QStringLiteral("Sequencial9"));
}

} // namespace

} // namespace receiptnumbers_dbtest
