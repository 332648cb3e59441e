/*
 * Checks when a posting asks whether to go on with a receipt printer that is not ready, and that a
 * No stops it. reset() builds a state in which both desks ask; each table row then changes one
 * condition before receiptPrinterGoesOn() is called. The port is a fake, and answers are queued
 * before the call that may ask.
 */
#include "cashfixture.h"

#include "cashregister/cashdesk.h"
#include "platform/printer/parallelport.h"

// Its own namespace: the folder's test files are compiled together.
namespace printerquestion_dbtest {

using namespace qv;
using cashregister::PrinterQuestion;
using qv::printer::FakeParallelPort;

namespace {

// "A impressora não esta pronta ! Deseja continuar ?" before a posting: a
// receipt printer on LPT1 that is busy, with the question switched on; each
// row changes one thing.
class PrinterQuestionTest : public qv::test::CashDayTest {
protected:
    void SetUp() override
    {
        CashDayTest::SetUp();
        reset();
    }
    void reset()
    {
        // exec() returns the number of rows changed, so 0 means Sacvar is empty and the setting
        // has to be inserted.
        if (db().exec(QStringLiteral("UPDATE Sacvar SET STATUS_IMPRESSORA = 'Sim'")) == 0)
            db().exec(QStringLiteral("INSERT INTO Sacvar (STATUS_IMPRESSORA) VALUES ('Sim')"));
        LoginGlobals& g = globals();
        g.CONTROLE_NUMEROVIAS = 1;
        g.PORTA_IMPRESSORA = QStringLiteral("LPT1");
        g.ENDERECO_PORTA_IMPRESSORA = QStringLiteral("0378");
        g.CONTROLE_TIPO_IMPRESSORA = 0;
        ready(false);
    }
    void TearDown() override
    {
        // The factory outlives the fixture, so it is taken out here, or later tests could open the
        // fake port.
        printer::setParallelPortFactory({});
        CashDayTest::TearDown();
    }
    void ready(bool yes)
    {
        FakeParallelPort::Lines lines;
        lines.busy = !yes;
        // The lines are captured by copy because the factory runs after ready() has returned.
        printer::setParallelPortFactory(
            [lines] { return std::make_unique<FakeParallelPort>(std::make_shared<FakeParallelPort::Log>(), lines); });
    }
};

TEST_F(PrinterQuestionTest, AskedAsEachDeskSaysAndGoesOnOnlyOnYes)
{
    // The desks differ in two rows: without a port address only the cash windows ask, with a
    // fiscal printer only the receipts.
    const struct {
        const char* row;
        std::function<void()> change;
        bool askedAtReceipts, askedAtCashWindows;
    } cases[] = {
        { "as set up", [] {}, true, true },
        { "no copies", [] { globals().CONTROLE_NUMEROVIAS = 0; }, false, false },
        { "port address 0000", [] { globals().ENDERECO_PORTA_IMPRESSORA = QStringLiteral("0000"); }, false, false },
        { "printer ready", [this] { ready(true); }, false, false },
        { "no port address", [] { globals().ENDERECO_PORTA_IMPRESSORA.clear(); }, false, true },
        { "question off", [this] { db().exec(QStringLiteral("UPDATE Sacvar SET STATUS_IMPRESSORA = 'Não'")); }, false, false },
        { "fiscal printer", [] { globals().CONTROLE_TIPO_IMPRESSORA = 1; }, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        for (const PrinterQuestion which : { PrinterQuestion::Receipts, PrinterQuestion::CashWindows }) {
            // A row's change stays in the globals or the database, so each desk starts from a
            // fresh reset.
            reset();
            c.change();
            const bool asked = which == PrinterQuestion::Receipts ? c.askedAtReceipts : c.askedAtCashWindows;
            for (const int answer : { IDYES, IDNO }) {
                qv::test::messages().clear();
                if (asked)
                    qv::test::messages().answer(answer);
                const bool goesOn = cashregister::receiptPrinterGoesOn(db(), which);
                EXPECT_EQ(qv::test::messages().count(MENSAGENS(29)), asked ? 1 : 0) << int(which);
                // Without a question the posting goes on even in the No round; with one, only Yes
                // lets it.
                EXPECT_EQ(goesOn, !asked || answer == IDYES) << int(which);
            }
        }
    }
}

} // namespace

} // namespace printerquestion_dbtest
