// One desk's posting that waits on the payment service, to be killed while
// it waits:
//   paymentdriver <data-link file> receipt|reversal|earlier <transaction>
// "receipt" confirms a receipt of member 0000000123 paid by recurring card
// under bill 120200310100000; "reversal" reverses that member's receipt of
// the day; "earlier" reverses receipt 4 of member 0000000001 in the back
// office on 11/12/2026, the transaction picked by operator 03 if a pick is
// asked. It tells "ready" before it posts, each message of its end
// ("told: " and the detail), and its result after.
#include "app/bootstrap.h"
#include "cashregister/cashdesk.h"
#include "core/clock.h"
#include "core/globals.h"
#include "driverstart.h"
#include "gateway/chargereversal.h"
#include "receipts/itemlists.h"
#include "receipts/posting.h"
#include "receipts/receiptdeskseam.h"
#include "receipts/receiptmember.h"
#include "reversals/earlierday.h"
#include "reversals/earlierdaymodel.h"
#include "reversals/earlierdayposting.h"
#include "reversals/sameday.h"
#include "reversals/samedayposting.h"
#include "settingsdata/parameterrow.h"
#include "shell/application.h"

#include <cstdio>

using namespace qv;
using namespace qv::crash;

namespace {

// The business day of the receipt and of its same-day reversal. The crash test keeps its own
// receipt under 10/03/2020 as well, so that "reversal" finds it.
const QDate kDay(2020, 3, 10);
const QString kMember = QStringLiteral("0000000123");
// Ten minutes, far above the 60 s the tests give a driver's step, so that a posting does not give
// up on the service by itself before the test kills it or lets the answer go.
constexpr int kWaitMs = 600'000;

int receipt(db::Connection& c)
{
    // The posting's scratch lists are made on this connection before the desk that uses it; the
    // crash test does the same on its own connection.
    for (auto kind : { receipts::ScratchList::Kind::OtherItems, receipts::ScratchList::Kind::Lockers })
        db::createScratchTable(c, receipts::ScratchList::definition(kind));
    settingsdata::ParameterRow sacvar(c, settingsdata::ParameterTable::Sacvar), sacvar2(c, settingsdata::ParameterTable::Sacvar2);
    sacvar.open();
    sacvar2.open();
    receipts::ReceiptDesk d(c, sacvar, sacvar2);
    d.setBusinessDay(kDay);
    d.setMember(*receipts::findDeskMember(c, kMember));
    receipts::ReceiptInProgress& r = receipts::ReceiptDeskSeam::receipt(d);
    // The whole 90,00 is the recurring card's: the amount due, received and charged are equal, so
    // no other form of payment takes part.
    r.VALOR_MATRICULA = r.VALOR_TOTAL_RECEBER = r.VALOR_RECEBIDO = r.VALOR_RECORRENTE = Money::fromReais(90);
    // This number and the request's integrationId must be the same, and equal to the test's kBill,
    // by which the test asks the service for the bill.
    r.ID_GALAX = QStringLiteral("120200310100000");
    r.REQUISICAO_RECORRENTE = R"({"Auth":{},"Request":{"integrationId":"120200310100000"}})";
    r.CODIGO_CARTAO_RECORRENTE = QStringLiteral("99");
    r.PARCELAS_RECORRENTE = 1;
    r.VENCIMENTO_CARTAO_RECORRENTE = QStringLiteral("10/03/2020");
    receipts::ReceiptPosting p(d);
    p.gatewayTimeoutMs = kWaitMs;
    p.print = [](const printing::FeeReceipt&) { return true; };
    // Flushed at once, as output to a pipe is buffered: startDriver would otherwise not see the
    // word while the posting waits, and would give up after 90 s.
    std::printf("ready\n");
    std::fflush(stdout);
    const db::Posted posted = p.post();
    db::tell(posted.told);
    return int(posted.result);
}

int reversal(db::Connection& c)
{
    reversals::SameDayReversal r;
    reversals::ReceiptDependants dependants;
    r.MATRICULA_ESTORNO = kMember;
    r.DATA_CAIXA = kDay;
    r.OPERADOR_ATUAL = QStringLiteral("01");
    // Leaving with 9 before "ready" is written makes startDriver fail as soon as the process ends,
    // not at its limit.
    if (!reversals::PROCURA_RECEBIMENTOS(c, r))
        return 9;
    reversals::SameDayReversalPosting p(c, r, dependants, {});
    p.print = [](const printing::FeeReceipt&) { return true; };
    p.gatewayTimeoutMs = kWaitMs;
    std::printf("ready\n");
    std::fflush(stdout);
    const reversals::ReversalOutcome out = p.LIBERADO_ESTORNO();
    db::tell(out.told);
    return out.kept() ? 0 : 1;
}

// What the desk would show, for the test to read.
void printTold(const db::Told& told)
{
    // Ends without a message are skipped, and the text stands in where the detail is empty, so
    // each line printed says something.
    for (const db::PostingEnd& e : told)
        if (e.message)
            std::printf("told: %s\n", qPrintable(e.detail.isEmpty() ? e.text : e.detail));
    std::fflush(stdout);
}

// Gives 9 where the receipt cannot be prepared, 0 where the reversal was kept and 1 where it was
// not.
int earlier(db::Connection& c, const QString& pick)
{
    // Set before the posting, which may ask for a pick. The transaction is captured by value,
    // since the picker stays set after this function returns.
    gateway::setChargePicker([pick](const gateway::PickRequest&) {
        return gateway::PickAnswer { true, gateway::Pick { pick, QStringLiteral("03") } };
    });
    const QDate day(2026, 12, 11);
    reversals::EarlierDayModel m(c);
    m.INICIALIZAR(day);
    m.tickAll();
    const std::optional<cashregister::CashRow> newest = cashregister::newestRegister(c);
    if (!newest)
        return 9;
    std::optional<reversals::EarlierReceipt> chosen;
    for (const reversals::EarlierReceipt& e : reversals::FILTRA_RECEBIMENTOS(c, QStringLiteral("0000000001"), *newest))
        if (e.number == 4)
            chosen = e;
    // The order counts: a receipt must be found before it is chosen, and chosen before its
    // dependants are verified; the first step that fails ends the run.
    if (!chosen || !m.choose(*chosen) || !m.verifyDependants())
        return 9;
    // The dependants' totals join the receipt's only once they are verified, as the redo in the
    // pick test does it.
    m.r.VALOR_TOTAL += m.dependants.PCurTotalPlanos + m.dependants.PCurTotalMensal;
    reversals::EarlierDayReversalPosting p(c, m, {});
    p.print = [](const printing::ReversalReceipt&) { return true; };
    p.gatewayTimeoutMs = kWaitMs;
    std::printf("ready\n");
    std::fflush(stdout);
    const reversals::ReversalOutcome out = p.LIBERADO_ESTORNO();
    // Written to standard output for the test, which looks there for "Refazer o estorno" after it
    // has cut the sessions.
    printTold(out.told);
    db::tell(out.told);
    return out.kept() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    offscreenUnlessTold();
    shell::QuorvaleApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (!enoughArguments(args, "paymentdriver <data-link file> receipt|reversal|earlier <transaction>"))
        return 2;
    // No login runs here, so the desk's identity is filled in by hand before anything is posted.
    LoginGlobals& g = globals();
    g.NUMERO_PDR = 1;
    g.FILIAL_ATUAL = QStringLiteral("01");
    g.USUARIO_ATUAL = QStringLiteral("99");
    g.OPERADOR_ATUAL = QStringLiteral("01");
    const bool backOffice = args[2] == QLatin1String("earlier");
    // Fixed at 10:00 of the day the chosen posting works on. The pick test relies on it: it
    // expects the bill's claim to read "desde 11/12/2026 10:00".
    const ClockOverride clock(QDateTime(backOffice ? QDate(2026, 12, 11) : kDay, QTime(10, 0)));
    try {
        auto c = openLinked(args[1], QStringLiteral("payment"));
        if (!c)
            return 2;
        // A word other than "earlier" and "receipt" runs the reversal. A missing transaction
        // becomes an empty string, so the other two need no fourth argument.
        const int result = backOffice             ? earlier(*c, args.value(3))
            : args[2] == QLatin1String("receipt") ? receipt(*c)
                                                  : reversal(*c);
        // The posting's result travels in this line alone: the exit code is 0 even for a reversal
        // not kept. Code 2 means bad arguments or no connection, 3 an exception.
        std::printf("done %d\n", result);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FAILED: %s\n", e.what());
        return 3;
    }
    return 0;
}
