// Posts the money-taking postings of one workstation as fast as it can, on
// the database its data-link file names, until it is killed:
//   crashdriver <data-link file> <seed> [postings]
// It tells "ready" once set up and one line per committed posting; a posting
// that does not commit ends it with the message on standard error.
#include "app/bootstrap.h"
#include "cashregister/cashday.h"
#include "cashregister/cashmovement.h"
#include "cashregister/receiptnumbers.h"
#include "cashregister/settlement.h"
#include "core/clock.h"
#include "core/globals.h"
#include "crashstream.h"
#include "driverstart.h"
#include "platform/db/schema.h"
#include "receipts/itemlists.h"
#include "receipts/posting.h"
#include "receipts/receiptdeskseam.h"
#include "receipts/receiptmember.h"
#include "settingsdata/parameterrow.h"
#include "shell/application.h"

#include <QRandomGenerator>
#include <cstdio>

using namespace qv;
using namespace qv::crash;
using cashregister::CashRow;
using cashregister::Means;

namespace {

// Keeps nothing of the posting sequence in memory: next() reads the register back from the
// database each time, so a new process carries on from whatever the killed one had committed. Only
// the random stream starts afresh, from the seed. The rows each posting writes must stay in step
// with Invariants::expected() in the kill test, which works them out again from the ledger.
class Driver {
public:
    // clock_ has a default initializer, so the clock already stands on kFirstDay when this body
    // runs.
    Driver(db::Connection& c, quint32 seed)
        : c_(c)
        , rng_(seed)
        , sacvar_(c, settingsdata::ParameterTable::Sacvar)
        , sacvar2_(c, settingsdata::ParameterTable::Sacvar2)
    {
        LoginGlobals& g = globals();
        g.NUMERO_PDR = 1;
        g.USUARIO_ATUAL = "99";
        g.NOME_USUARIO_ATUAL = QStringLiteral("JOÃO");
        g.FILIAL_ATUAL = QStringLiteral("01");
        g.CONTROLE_TIPO_IMPRESSORA = 0;
        g.CONTROLE_NUMEROVIAS = 0;
        g.ENDERECO_PORTA_IMPRESSORA = QStringLiteral("0000");
        // The settlement printer is replaced by one that reports success at once, so a settlement
        // neither waits for a device nor fails for want of one.
        cashregister::settlementPrinter() = [](const printing::SettlementReceipt&) { return true; };
        for (auto kind : { receipts::ScratchList::Kind::OtherItems, receipts::ScratchList::Kind::Lockers })
            db::createScratchTable(c, receipts::ScratchList::definition(kind));
        sacvar_.open();
        sacvar2_.open();
    }

    // One posting, as the desk's state calls for; its name, or empty when it did not commit.
    const char* next()
    {
        // Register states run in a circle: operator 01 opens, sells and closes, operator 02 does
        // the same on the same day, then the cash closing ends the day and the next opening falls
        // one day later. Without any register the first opening is on kFirstDay.
        const std::optional<CashRow> reg = cashregister::currentRegister(c_, 1);
        if (!reg || reg->termino) {
            const QDate day = reg ? reg->dataAbertura.addDays(1) : kFirstDay;
            return opening(day, QStringLiteral("01 - ANA"));
        }
        // A restarted process has its clock on kFirstDay again, so the clock and the operator are
        // taken from the stored register before anything is posted.
        clock_.set(QDateTime(reg->dataAbertura, QTime(10, 0)));
        globals().OPERADOR_ATUAL = reg->operador;
        // An inactive register without termino lies between an operator closing and what follows
        // it: after 01 comes the opening by 02, after any other operator the cash closing.
        if (!reg->ativo) {
            if (reg->operador == QLatin1String("01"))
                return opening(reg->dataAbertura, QStringLiteral("02 - BETO"));
            return done("cash closing", cashregister::postCashClosing(c_));
        }
        // The bands fall through when their condition fails. A pick of 12 with too little cash
        // goes on to the settlement test, and with no debtor either it ends as an operator
        // closing, because 12 is also below 30. Picks from 30 to 99 are receipts.
        const quint32 pick = rng_.bounded(100);
        if (pick < 8)
            return done("supply", supply(*reg));
        if (pick < 16 && reg->dinheiro >= kWithdrawal)
            return done("withdrawal", withdrawal(*reg));
        if (pick < 26) {
            const QList<cashregister::Debtor> owing = cashregister::debtors(c_, false);
            if (!owing.isEmpty())
                return done("settlement", settlement(owing[int(rng_.bounded(owing.size()))], reg->dataAbertura));
        }
        if (pick < 30)
            return done("operator closing", cashregister::postOperatorClosing(c_, cashregister::wholeHandOver(*reg, Money())));
        return done("receipt", receipt(reg->dataAbertura));
    }

private:
    const char* opening(const QDate& day, const QString& operatorText)
    {
        clock_.set(QDateTime(day, QTime(10, 0)));
        // The opening balance is the one the program itself proposes for that day, not a fixed
        // amount.
        const Money balance = cashregister::proposeOpening(c_, 1, day).balance;
        return done("opening", cashregister::postOpening(c_, { day, operatorText, balance }));
    }
    // The names are string literals, so the pointer stays valid after the call; nullptr is what
    // makes main() stop with exit code 3.
    static const char* done(const char* what, db::PostingResult r) { return r == db::PostingResult::Committed ? what : nullptr; }

    db::PostingResult supply(const CashRow& reg)
    {
        return cashregister::postSupply(c_, movement(reg, QStringLiteral("TROCO")), kSupply, nullptr);
    }
    db::PostingResult withdrawal(const CashRow& reg)
    {
        cashregister::WithdrawalSplit w;
        // The whole amount is taken in cash, which next() has made sure the register holds. The
        // kill test expects exactly kWithdrawal under DINHEIRO.
        w.start(kWithdrawal, reg.dinheiro, reg.cheque, reg.cartao);
        w.tick(Means::Cash);
        w.confirm(kWithdrawal.toEditText());
        return cashregister::postWithdrawal(c_, movement(reg, QStringLiteral("DEPOSITO")), w);
    }
    static cashregister::CashMovement movement(const CashRow& reg, const QString& description)
    {
        cashregister::CashMovement m;
        m.description = description;
        m.operatorText = reg.operador + QStringLiteral(" - ");
        return m;
    }
    db::PostingResult settlement(const cashregister::Debtor& d, const QDate& day)
    {
        cashregister::SettlementSplit s;
        s.start(d.pendencia, day);
        // A debt smaller than kSettlement is paid off whole, a larger one only in part, so a
        // settlement never exceeds what the member owes.
        s.tick(Means::Cash, std::min(d.pendencia, kSettlement).toEditText());
        s.confirmCash(s.total().toEditText());
        const db::Posted posted = cashregister::postSettlement(c_, { d, false, {}, {} }, s);
        // The message is passed on before the result is looked at, so it also comes out when the
        // posting did not commit.
        db::tell(posted.told);
        return posted.result;
    }
    db::PostingResult receipt(const QDate& day)
    {
        // The receipt's means and amounts follow from the number it is about to get. That is how
        // the kill test can work out the expected rows from the number alone, without a record
        // from the killed process. The number foreseen here must therefore be the one the posting
        // takes.
        const QVariant counter
            = c_.scalar(QStringLiteral("SELECT MAX(NumeroSequencial) FROM %1").arg(cashregister::sequencialTable(1)));
        const ReceiptShape shape = receiptShape(numberAfter(counter.toLongLong()));
        receipts::ReceiptDesk d(c_, sacvar_, sacvar2_);
        d.setBusinessDay(day);
        // The result is dereferenced unchecked, so both kMembers must exist before the driver
        // starts.
        d.setMember(*receipts::findDeskMember(c_, kMembers[rng_.bounded(2)]));
        receipts::ReceiptInProgress& r = receipts::ReceiptDeskSeam::receipt(d);
        // The three totals must agree with each other and with the sum of the means filled in
        // below.
        r.VALOR_MATRICULA = r.VALOR_TOTAL_RECEBER = r.VALOR_RECEBIDO = shape.total;
        const auto tick = [&r](Means m) { r.meansTicked[std::size_t(m)] = true; };
        if (shape.cash > Money()) {
            r.VALOR_DINHEIRO = shape.cash;
            tick(Means::Cash);
        }
        if (shape.card > Money()) {
            r.VALOR_CARTAO_CREDITO = shape.card;
            r.CODIGO_CARTAO_CREDITO = kCard;
            r.PARCELAS_CARTAO_CREDITO = shape.cardInstalments;
            tick(Means::Card);
        }
        // A cheque payment is two cheques: cheque1 alone decides whether there are any, and the
        // amount is the sum of both.
        if (shape.cheque1 > Money()) {
            r.VALOR_CHEQUE = shape.cheque1 + shape.cheque2;
            r.CHEQUES[0]
                = { day.addDays(30), QStringLiteral("341"), QStringLiteral("0123"), QStringLiteral("000777"), shape.cheque1 };
            r.CHEQUES[1]
                = { day.addDays(60), QStringLiteral("341"), QStringLiteral("0123"), QStringLiteral("000778"), shape.cheque2 };
            r.QUANTIDADE_CHEQUES = 2;
            tick(Means::Cheque);
        }
        if (shape.pending > Money()) {
            r.VALOR_PENDENCIA = shape.pending;
            r.DESCRICAO_PENDENCIA = QStringLiteral("FALTOU TROCO");
            tick(Means::Pending);
        }
        const db::Posted posted = receipts::ReceiptPosting(d).post();
        db::tell(posted.told);
        return posted.result;
    }

    // The connection is borrowed and must outlive the driver.
    db::Connection& c_;
    QRandomGenerator rng_;
    settingsdata::ParameterRow sacvar_, sacvar2_;
    ClockOverride clock_ { QDateTime(kFirstDay, QTime(10, 0)) };
};

} // namespace

int main(int argc, char** argv)
{
    // Qt settles its platform when the application object is built, so this has to come first.
    offscreenUnlessTold();
    shell::QuorvaleApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (!enoughArguments(args, "crashdriver <data-link file> <seed> [postings]"))
        return 2;
    try {
        auto c = openLinked(args[1], QStringLiteral("crash"));
        if (!c)
            return 2;
        Driver driver(*c, args[2].toUInt());
        // A missing count becomes -1, which the loop takes as no limit; a count of 0, or text that
        // is not a number, posts nothing and ends with 0.
        const qint64 postings = args.size() > 3 ? args[3].toLongLong() : -1;
        std::printf("ready\n");
        // Output to a pipe is held in a buffer, so without the flush the waiting test would not
        // see the line.
        std::fflush(stdout);
        for (qint64 i = 0; postings < 0 || i < postings; ++i) {
            const char* posted = driver.next();
            if (!posted) {
                std::fprintf(stderr, "FAILED: a posting did not commit\n");
                return 3;
            }
            std::printf("%s\n", posted);
            // Flushed after each commit so that a kill loses at most the line of the posting just
            // committed. The printed lines may thus be one short of the database.
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "FAILED: %s\n", e.what());
        return 3;
    }
    return 0;
}
