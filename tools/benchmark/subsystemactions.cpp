// The desk actions of the reversals, shop, member status and queries,
// classes, follow-up and back-office finance, each beside the replay of its
// own statements.
#include "actions.h"

#include "cashregister/cashdesk.h"
#include "cashregister/settlement.h"
#include "cashregister/settlementsplit.h"
#include "classes/access.h"
#include "classes/booking.h"
#include "classes/lockers.h"
#include "core/globals.h"
#include "core/routines.h"
#include "finance/keptbalances.h"
#include "finance/monthclosing.h"
#include "finance/statement.h"
#include "followup/memberlabelwindows.h"
#include "followup/telecall.h"
#include "frame/mainwindow.h"
#include "gateway/journalsettling.h"
#include "members/memberlookups.h"
#include "members/membersave.h"
#include "members/memberwindow.h"
#include "memberstatus/memberqueries.h"
#include "memberstatus/memberquerywindows.h"
#include "memberstatus/statuswindow.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "platform/media/accesscontrol.h"
#include "platform/net/paymentjournal.h"
#include "platform/progress/progress.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/querywindow.h"
#include "reports/billing.h"
#include "reports/charts.h"
#include "reports/processes.h"
#include "reversals/earlierday.h"
#include "reversals/earlierdaymodel.h"
#include "reversals/earlierdayposting.h"
#include "reversals/sameday.h"
#include "reversals/samedayposting.h"
#include "settingsdata/parameterrow.h"
#include "shop/shopposting.h"
#include "shop/shopsale.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace qv::tools {
namespace {

// A receipt of the open cash day: who paid it, to which operator.
struct DayReceipt {
    QString matricula, operador;
};

// Receipts paid by recurring card are left out: reversing one asks the
// payment service to cancel its charge.
QList<DayReceipt> dayReceipts(db::Connection& c, const QDate& day, int count)
{
    QList<DayReceipt> all;
    db::Query q(c,
        QStringLiteral("SELECT DISTINCT MATRICULA, OPERADOR FROM RECEB WHERE DATA = :D AND IdGalax IS NULL ORDER BY MATRICULA"));
    q.bind(QStringLiteral(":D"), day).exec();
    while (q.next())
        all.append({ q.text(QStringLiteral("MATRICULA")), q.text(QStringLiteral("OPERADOR")) });
    QList<DayReceipt> picked;
    const int step = qMax(1, int(all.size()) / qMax(1, count));
    for (int i = 0; i < all.size() && picked.size() < count; i += step)
        picked.append(all.at(i));
    return picked;
}

// The reversal window's search: the member's last receipt of the day, with
// the dependants it paid for.
struct FoundReversal {
    reversals::SameDayReversal r;
    reversals::ReceiptDependants d;
};

FoundReversal findReversal(db::Connection& c, const DayReceipt& receipt, const QDate& day)
{
    FoundReversal f;
    f.r.MATRICULA_ESTORNO = receipt.matricula;
    f.r.DATA_CAIXA = day;
    f.r.OPERADOR_ATUAL = receipt.operador;
    if (!reversals::PROCURA_RECEBIMENTOS(c, f.r))
        throw std::runtime_error("reversal: no receipt of the day for " + receipt.matricula.toStdString());
    reversals::VERIFICA_DEPENDENTES(c, f.r.key(), f.r.SEQUENCIAL_ESTORNADO, f.r.VALOR_MENSAL, f.d);
    return f;
}

// Reversed as Confirma reverses the receipt found, committed.
void reverse(db::Connection& c, FoundReversal f, const DayReceipt& receipt)
{
    f.r.VALOR_TOTAL += f.d.PCurTotalPlanos + f.d.PCurTotalMensal;
    reversals::SameDayReversalPosting posting(c, f.r, f.d, {});
    posting.print = [](const printing::FeeReceipt&) { return true; };
    if (!posting.LIBERADO_ESTORNO().kept())
        throw std::runtime_error("reversal: not kept for " + receipt.matricula.toStdString());
}

// Members whose receipts of earlier days never went to the payment service:
// reversing one takes nothing back there.
QStringList earlierDayMembers(db::Connection& c, const QDate& day, int count)
{
    QStringList found;
    db::Query q(c,
        QStringLiteral("SELECT MATRICULA FROM RECEB WHERE DATA < :D GROUP BY MATRICULA HAVING COUNT(IdGalax) = 0 "
                       "ORDER BY MATRICULA")
            + c.dialect().limit(count));
    q.bind(QStringLiteral(":D"), day).exec();
    while (q.next())
        found << q.text(QStringLiteral("MATRICULA"));
    return found;
}

// The back office's reversal window on a member's last receipt of an
// earlier day, found, chosen and every kind ticked, as it stands at Confirma.
std::unique_ptr<reversals::EarlierDayModel> earlierDayAtConfirma(db::Connection& c, const QString& matricula)
{
    const std::optional<cashregister::CashRow> newest = cashregister::newestRegister(c);
    if (!newest)
        throw std::runtime_error("earlier-day reversal: no register");
    auto m = std::make_unique<reversals::EarlierDayModel>(c);
    m->INICIALIZAR(newest->dataAbertura);
    m->tickAll();
    const QList<reversals::EarlierReceipt> list = reversals::FILTRA_RECEBIMENTOS(c, matricula, *newest);
    if (list.isEmpty() || !m->choose(list.last()) || !m->verifyDependants())
        throw std::runtime_error("earlier-day reversal: no receipt to reverse for " + matricula.toStdString());
    return m;
}

// Reversed as its Confirma reverses it, committed.
void reverseEarlierDay(db::Connection& c, reversals::EarlierDayModel& m, const QString& matricula)
{
    m.r.VALOR_TOTAL += m.dependants.PCurTotalPlanos + m.dependants.PCurTotalMensal;
    reversals::EarlierDayReversalPosting posting(c, m, {});
    posting.print = [](const printing::ReversalReceipt&) { return true; };
    if (!posting.LIBERADO_ESTORNO().kept())
        throw std::runtime_error("earlier-day reversal: not kept for " + matricula.toStdString());
}

// A member's record as the member window holds it once shown, unchanged.
members::MemberSave memberAtConfirma(db::Connection& c, const SampleMember& sample, const QDate& day)
{
    members::MemberSave s;
    s.mode = members::SaveMode::Change;
    s.cashDate = day;
    s.MATRICULA_ALUNO = sample.matricula;
    db::Query q(c, QStringLiteral("SELECT * FROM AlunosAtivos WHERE MATRICULA = :M"));
    q.bind(QStringLiteral(":M"), sample.matricula);
    if (!q.first())
        throw std::runtime_error("member save: no member " + sample.matricula.toStdString());
    s.member = members::rowOf(q);
    s.cpfText = s.member.value(QStringLiteral("CPF")).toString();
    s.edit.PLANO_ALUNO = s.edit.PLANO_ANTERIOR = s.member.value(QStringLiteral("PLANOS")).toString();
    s.edit.MENSALIDADE_ALUNO = s.edit.MENSALIDADE_ANTERIOR = s.member.value(QStringLiteral("MODALIDADE")).toString();
    const char* const classes[] = { "TURMA_A", "TURMA_B", "TURMA_C", "TURMA_D", "TURMA_E", "TURMA_F" };
    for (std::size_t i = 0; i < 6; ++i)
        s.edit.TURMAS_ANTERIORES[i] = s.edit.TURMAS_ESCOLHIDAS[i] = s.member.value(QString::fromLatin1(classes[i])).toString();
    s.ARMARIO_ANTERIOR = s.member.value(QStringLiteral("ARMARIO")).toString();
    s.SAIDA_ANTERIOR = s.member.value(QStringLiteral("SAIDA")).toDate();
    return s;
}

// Saved as its Confirma saves a change: every write of the member, committed.
void saveMember(db::Connection& c, members::MemberSave& s, const SampleMember& sample)
{
    const members::SaveResult r = members::confirmSave(c, s, nullptr);
    if (r.outcome != members::SaveOutcome::Saved)
        throw std::runtime_error(
            "member save: not saved for " + sample.matricula.toStdString() + " (refused at " + r.focus.toStdString() + ")");
}

// A part of a debtor's pending debt settled in cash at the settlement window, committed.
void settle(db::Connection& c, cashregister::Debtor& d, const QDate& day)
{
    const Money part = std::min(d.pendencia, Money::fromReais(1));
    cashregister::SettlementSplit split;
    split.start(d.pendencia, day);
    split.tick(cashregister::Means::Cash, part.toEditText());
    split.confirmCash(split.total().toEditText());
    if (cashregister::postSettlement(c, { d, false, {}, {} }, split).result != db::PostingResult::Committed)
        throw std::runtime_error("settlement: not committed for " + d.matricula.toStdString());
    d.pendencia -= part;
}

// The next month closed as the month closing closes it: its figures worked
// out and written, then the row closed, committed. The months go in order;
// before the first, the month before it is opened with no cash.
void closeNextMonth(db::Connection& c, QDate& month)
{
    if (finance::saldoMesEmpty(c)) {
        const QDate before = month.addMonths(-1);
        if (finance::writeOpeningRow(c, finance::monthKey(before.year(), before.month()), Money())
            != db::PostingResult::Committed)
            throw std::runtime_error("month closing: the opening row was not written");
    }
    const QString key = finance::monthKey(month.year(), month.month());
    finance::MonthFigures figures = finance::RELATORIO_MENSAL(c, month.year(), month.month());
    if (finance::writeMonthRow(c, key, figures) != db::PostingResult::Committed
        || finance::closeMonthRow(c, key, figures) != db::PostingResult::Committed)
        throw std::runtime_error("month closing: " + key.toStdString() + " was not closed");
    month = month.addMonths(1);
}

// A sale of five products paid in cash as the shop's window holds it at
// Confirma: each product found as it was typed or scanned, the cash taken.
struct SaleAtConfirma {
    shop::ShopSale sale;
    shop::ShopPayment pay;
};

std::unique_ptr<SaleAtConfirma> saleAtConfirma(db::Connection& c, const QStringList& products, int iteration, const QDate& day)
{
    auto at = std::make_unique<SaleAtConfirma>();
    shop::ShopSale& sale = at->sale;
    sale.clear();
    for (int k = 0; k < 5; ++k) {
        const std::optional<shop::Product> p = shop::findProduct(c, products.at((iteration * 5 + k) % products.size()), {});
        if (!p)
            throw std::runtime_error("shop sale: a product was not found");
        sale.addLine(*p, 1);
    }
    Money total;
    for (const shop::SaleLine& l : sale.ITENS_SHOP)
        total += l.gross() - l.discount;
    shop::ShopPayment& pay = at->pay;
    pay.start(total, day, Money::fromReais(1000));
    if (pay.takeReceived(total.toEditText()) || pay.tick(shop::Means::Cash) || pay.confirm(total.toEditText()) || !pay.complete())
        throw std::runtime_error("shop sale: the cash payment was refused");
    return at;
}

// Posted and committed as the shop posts it.
void shopSale(db::Connection& c, SaleAtConfirma& at)
{
    shop::SalePosting posting(c, at.sale, at.pay);
    posting.print = [](const printing::ShopSale&) { return true; };
    if (posting.post().result != db::PostingResult::Committed)
        throw std::runtime_error("shop sale: not committed");
}

QStringList productCodes(db::Connection& c)
{
    QStringList codes;
    db::Query q(c, QStringLiteral("SELECT CODIGO FROM Produtos ORDER BY CODIGO"));
    q.exec();
    while (q.next())
        codes << q.text(QStringLiteral("CODIGO"));
    return codes;
}

// The member's checks and the day's places, as the booking window reads
// them before it asks to book.
void bookingChecks(db::Connection& c, const SampleMember& m, const QDate& day)
{
    const QList<classes::CollectiveClass> places = classes::Vagas(c, day);
    if (places.isEmpty())
        throw std::runtime_error("class booking: no collective class");
    const classes::CollectiveClass& chosen = places.at(m.matricula.toInt() % places.size());
    (void)classes::SITUACAO_ALUNO(c, m.matricula, day);
    (void)classes::ALUNO_JA_AGENDADO_DIA(c, m.matricula, day, chosen.code, chosen.activity);
    (void)classes::bookingsOf(c, chosen.code, day, m.matricula);
    (void)classes::weeklyAllowance(c, m.matricula);
    (void)classes::weekBookings(c, c, m.matricula, classes::weekStart(day), classes::weekEnd(day));
}

// The absent list as the call window opens it: the candidates' first page.
void absentList(db::Connection& c, const QDate& today)
{
    const followup::Candidates k = followup::absentCandidates(today, 30, false, {});
    members::MemberList list(c, members::kActiveMembers);
    list.setCondition(k.condition, k.params);
    list.setColumns({ QStringLiteral("MATRICULA"), QStringLiteral("NOME") });
    if (const std::optional<QString> first = list.first())
        (void)list.after(*first, 40, true);
}

// A query window over the whole member register as the dispatcher opens it:
// shown, its grid laid out and painted.
std::unique_ptr<ui::QueryWindow> shownQueryWindow(ui::QueryWindow* made)
{
    std::unique_ptr<ui::QueryWindow> w(made);
    w->show();
    QApplication::processEvents();
    auto* grid = w->findChild<QTableView*>();
    if (!w->isVisible() || !grid || grid->model()->rowCount() == 0)
        throw std::runtime_error("query window: it did not open on the members");
    return w;
}

// A member number typed into the first edit and taken with Enter, the edit
// made ready for the next one.
void typedNumber(ui::QueryWindow& w, const SampleMember& m)
{
    w.firstEdit()->setEnabled(true);
    w.lastEdit()->setEnabled(false);
    w.firstEdit()->setText(QString::number(m.matricula.toLongLong()));
    w.EDTCODIGOINICIALEnter();
    if (w.firstName() != m.nome)
        throw std::runtime_error("query window: member " + m.matricula.toStdString() + " was not found by his number");
}

QString busiestAccount(db::Connection& c)
{
    return c.scalar(QStringLiteral("SELECT NCONTA FROM Apagar GROUP BY NCONTA ORDER BY COUNT(*) DESC") + c.dialect().limit(1))
        .toString();
}

// A loopback port whose connections the kernel takes and nobody reads or
// answers, open while the benchmark runs; 0 when none could be had.
int silentPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        if (fd >= 0)
            ::close(fd);
        return 0;
    }
    return ntohs(address.sin_port);
}

// ------------------------------------------------------------ what waits on others

// The payment journal's rows an action wrote, gone, and the list emptied.
void deleteJournalRows(db::Connection& c, QList<qint64>& ids)
{
    while (!ids.isEmpty()) {
        const qint64 id = ids.takeLast();
        db::Query q(c, QStringLiteral("DELETE FROM GalaxPayDiario WHERE ID = :id"));
        q.bind(QStringLiteral(":id"), id).exec();
    }
}

// A desk's waits on what is not its own, each timed whole: the payment
// journal's two commits around a call, the box of a wait for another desk's
// table, the access control told with nobody listening, and the login's
// settling beside a payment service that never answers.
void addWaitActions(QList<DeskAction>& actions, BenchContext& x)
{
    namespace gp = net::galaxpay;
    db::Connection& c = x.c;
    auto bills = std::make_shared<int>(0);
    // Each row the action wrote, so that none is left open: a member's
    // receipt would settle it first, and the postings' timing with it.
    auto written = std::make_shared<QList<qint64>>();
    DeskAction journalled { QStringLiteral("payment journal: a call's row and its answer committed"), 20,
        [&x, bills, written](int i) {
            gp::Journal journal(x.c);
            const qint64 id = journal.sending(gp::Operation::createPaymentBill, QStringLiteral("9%1").arg(++*bills),
                x.member(i).matricula, Money::fromDouble(90));
            written->append(id);
            gp::Outcome accepted;
            accepted.kind = gp::Outcome::Kind::Accepted;
            journal.recordOutcome(id, accepted);
        } };
    journalled.putBack = [&x, written] { deleteJournalRows(x.c, *written); };
    actions.append(journalled);

    // Another desk holds the table as its posting would, and lets go once the
    // box has come: the run lasts the box's delay and its coming.
    const QString table = QStringLiteral("Operadores");
    std::shared_ptr<db::Connection> other = db::Connection::open(c.dataLink(), QStringLiteral("the other desk"));
    DeskAction lockBox { QStringLiteral("lock box: another desk's table waited for, to its box"),
        progress::showDelayMs() + kAnswerMs, [&c, other, table](int) {
            auto holding = std::make_shared<db::Transaction>(*other, table);
            db::lockTable(*other, table);
            bool shown = false;
            progress::setBoxWatcher([&shown, holding](QDialog&) {
                shown = true;
                holding->rollback();
            });
            try {
                db::Transaction tx(c, table);
                db::lockTable(c, table);
                tx.rollback();
            } catch (...) {
                progress::setBoxWatcher(nullptr);
                throw;
            }
            progress::setBoxWatcher(nullptr);
            if (!shown)
                throw std::runtime_error("lock box: the wait ended without its box");
        } };
    lockBox.iterations = 5;
    actions.append(lockBox);

    actions.append({ QStringLiteral("access control: told of an access, nobody listening"), 20, [](int) {
                        media::setAccessControlServer(
                            QStringLiteral("qv-benchmark-nobody-%1").arg(QCoreApplication::applicationPid()));
                        const bool told = media::notifyAccessControl(0);
                        media::setAccessControlServer(QString());
                        if (told)
                            throw std::runtime_error("access control: told with nobody listening");
                    } });

    // The login's settling, as settleWorkstation runs it, with the service's
    // address on a loopback port that takes connections and never answers,
    // and the workstation's calls of three bills left unknown.
    const int port = silentPort();
    if (port == 0) {
        actions.append({ QStringLiteral("login beside a silent payment service: its settling"), 0, nullptr, nullptr,
            QStringLiteral("no loopback port to listen on") });
        return;
    }
    auto opened = std::make_shared<QList<qint64>>();
    DeskAction login { QStringLiteral("login beside a silent payment service: its settling"),
        double(gateway::kLoginSettleMs + kAnswerMs), [&x, port, opened](int) {
            gp::Journal journal(x.c);
            if (opened->isEmpty()) {
                for (int i = 1; i <= 3; ++i) {
                    const qint64 id = journal.sending(gp::Operation::createPaymentBill, QStringLiteral("8%1").arg(i),
                        x.member(i).matricula, Money::fromDouble(90));
                    opened->append(id);
                    journal.record(id, gp::JournalState::Unknown);
                }
            }
            const gp::Client client(
                { QStringLiteral("http://127.0.0.1:%1").arg(port), QStringLiteral("5"), QStringLiteral("h") });
            const gp::Settlement left
                = gp::settle(x.c, client, journal.openOfWorkstation(globals().NUMERO_PDR), gateway::kLoginSettleMs);
            if (left.unknown.size() < 3)
                throw std::runtime_error("login: a silent service settled a call");
        } };
    login.iterations = 3;
    login.putBack = [&x, opened] { deleteJournalRows(x.c, *opened); };
    actions.append(login);
}

} // namespace

void scrolledToTheEnd(ui::QueryWindow& w, const QString& lastMember)
{
    auto* grid = w.findChild<QTableView*>();
    QAbstractItemModel* model = grid->model();
    for (int stuck = 0; stuck < 3;) {
        const int before = model->rowCount();
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        QApplication::processEvents();
        stuck = model->rowCount() == before ? stuck + 1 : 0;
    }
    const QString last = model->index(model->rowCount() - 1, 0).data().toString();
    if (last != lastMember)
        throw std::runtime_error(
            "query window: the grid ends on " + last.toStdString() + ", not on the last member " + lastMember.toStdString());
}

void processesFirstRun(db::Connection& c)
{
    reports::ProcessTotals totals {};
    if (reports::RELATORIO_PROCESSOS(c, QDate(1900, 1, 1), QDate(2099, 12, 1), QStringLiteral("01/1900"), totals)
        != reports::ProcessesFailure::None)
        throw std::runtime_error("processes report: the first run failed");
    (void)reports::TFRMREIMPPROCESSOS(c, totals, QStringLiteral("01/1900"), QStringLiteral("12/2099"));
}

void addSubsystemActions(QList<DeskAction>& actions, BenchContext& x)
{
    db::Connection& c = x.c;
    const std::optional<cashregister::CashRow> reg = cashregister::currentRegister(c, globals().NUMERO_PDR);
    const QDate day = reg ? reg->dataAbertura : QDate::currentDate();
    auto receipts = std::make_shared<QList<DayReceipt>>(dayReceipts(c, day, 25));
    if (receipts->isEmpty()) {
        actions.append({ QStringLiteral("reversal: the day's receipt found"), 20, nullptr, nullptr,
            QStringLiteral("no receipt on the open day") });
    } else {
        auto receipt = [receipts](int i) -> const DayReceipt& { return receipts->at(i % receipts->size()); };
        actions.append(replayed(x, QStringLiteral("reversal: the day's receipt found"), 20,
            [&c, receipt, day](int i) { (void)findReversal(c, receipt(i), day); }));
    }
    // The cash receipts the receipt posting committed, taken back one by one
    // (the day's own receipts once those are spent).
    struct Found {
        DayReceipt receipt;
        std::optional<FoundReversal> found;
    };
    auto found = std::make_shared<Found>();
    actions.append(posting(
        QStringLiteral("reversal: found and posted, a cash receipt (committed)"),
        [&c, found](int) {
            if (!found->found)
                throw std::runtime_error("reversal: no receipt found");
            reverse(c, *std::exchange(found->found, std::nullopt), found->receipt);
        },
        [&x, receipts, day, found](int) {
            // The cashier types the member: the day's receipt found and shown.
            const int k = x.reversed++;
            if (k < x.posted.size())
                found->receipt = { x.posted.at(k).matricula, globals().OPERADOR_ATUAL.str() };
            else if (k - x.posted.size() < receipts->size())
                found->receipt = receipts->at(k - x.posted.size());
            else
                throw std::runtime_error("reversal: no receipt left to reverse");
            found->found = findReversal(x.c, found->receipt, day);
        }));
    // Each run takes another member's receipt: a reversed one is not there to
    // reverse again. Enough for both passes (here and through the proxy),
    // their warming runs and a traced one.
    auto earlier = std::make_shared<QStringList>(earlierDayMembers(c, day, 2 * (x.postingRuns + 3)));
    // Shared by every pass over the copy: a member reversed in one is spent for the next.
    static const auto nextEarlier = std::make_shared<int>(0);
    struct Chosen {
        QString matricula;
        std::unique_ptr<reversals::EarlierDayModel> window;
    };
    auto chosen = std::make_shared<Chosen>();
    DeskAction earlierReversal = posting(
        QStringLiteral("earlier-day reversal: a cash receipt found and posted (committed)"),
        [&c, chosen](int) {
            if (!chosen->window)
                throw std::runtime_error("earlier-day reversal: no receipt chosen");
            const std::unique_ptr<reversals::EarlierDayModel> window = std::move(chosen->window);
            reverseEarlierDay(c, *window, chosen->matricula);
        },
        [&c, earlier, chosen](int) {
            if (*nextEarlier >= earlier->size())
                throw std::runtime_error("earlier-day reversal: no member left");
            chosen->matricula = earlier->at((*nextEarlier)++);
            chosen->window = earlierDayAtConfirma(c, chosen->matricula);
        });
    if (earlier->isEmpty())
        earlierReversal.notBuilt = QStringLiteral("no receipt of an earlier day");
    actions.append(earlierReversal);
    auto shown = std::make_shared<std::optional<members::MemberSave>>();
    actions.append(posting(
        QStringLiteral("member save: a member's record confirmed (committed)"),
        [&x, shown](int i) {
            if (!*shown)
                throw std::runtime_error("member save: no member shown");
            saveMember(x.c, **shown, x.member(i));
            shown->reset();
        },
        [&x, shown, day](int i) { *shown = memberAtConfirma(x.c, x.member(i), day); }));
    cashregister::settlementPrinter() = [](const printing::SettlementReceipt&) { return true; };
    // The debtors as the settlement window lists them, read at the first
    // (warming) run: the postings before have paid some debts.
    auto owing = std::make_shared<QList<cashregister::Debtor>>();
    auto nextDebtor = std::make_shared<int>(-1);
    auto debtor = std::make_shared<cashregister::Debtor*>(nullptr);
    actions.append(posting(
        QStringLiteral("settlement: a part of a debt paid in cash (committed)"),
        [&c, debtor, day](int) {
            if (!*debtor)
                throw std::runtime_error("settlement: no debtor chosen");
            settle(c, **debtor, day);
            *debtor = nullptr;
        },
        [&c, owing, nextDebtor, debtor](int) {
            if (*nextDebtor < 0) {
                *owing = cashregister::debtors(c, false);
                *nextDebtor = 0;
            }
            for (int tried = 0; tried < owing->size(); ++tried) {
                cashregister::Debtor& d = (*owing)[(*nextDebtor)++ % owing->size()];
                if (d.pendencia > Money()) {
                    *debtor = &d;
                    return;
                }
            }
            throw std::runtime_error("settlement: no debt left");
        }));
    // The first closing of an academy that never closed a month: six years
    // back, then month after month, every later due row summed again. Shared
    // by every pass over the copy, so that a later pass goes on from its own
    // months and not from the recent ones closed below.
    static const auto closing = std::make_shared<QDate>();
    DeskAction monthClosing { QStringLiteral("month closing: the next month worked out and closed (committed)"), 100,
        [&c, day](int) {
            if (!closing->isValid()) {
                const QString last = c.scalar(QStringLiteral("SELECT MAX(ANOMES) FROM SaldoMes")).toString();
                *closing = last.isEmpty() ? QDate(day.year() - 6, 1, 1)
                                          : QDate(last.left(4).toInt(), last.mid(4, 2).toInt(), 1).addMonths(1);
            }
            closeNextMonth(c, *closing);
        },
        nullptr, QString() };
    monthClosing.posting = true;
    monthClosing.iterations = 10; // the months before today run out
    actions.append(monthClosing);
    // What a desk does each month: the month just over closed, the one before
    // it closed already. The runs close the last twelve months in order (the
    // two warming runs the oldest), ending on last month; the month before
    // the first gets its opening row at the first run. A later pass finds
    // them closed: it works the figures out again and closes the rows again.
    auto recent = std::make_shared<QDate>();
    DeskAction lastMonthClosing { QStringLiteral("month closing: a recent month closed after the one before (committed)"), 100,
        [&c, recent, day](int) {
            if (!recent->isValid()) {
                *recent = QDate(day.year(), day.month(), 1).addMonths(-12);
                const QDate before = recent->addMonths(-1);
                const QString key = finance::monthKey(before.year(), before.month());
                if (!finance::storedMonth(c, key) && finance::writeOpeningRow(c, key, Money()) != db::PostingResult::Committed)
                    throw std::runtime_error("month closing: the opening row was not written");
            }
            if (*recent >= QDate(day.year(), day.month(), 1))
                throw std::runtime_error("month closing: no month over left to close");
            const QString key = finance::monthKey(recent->year(), recent->month());
            finance::MonthFigures figures = finance::RELATORIO_MENSAL(c, recent->year(), recent->month());
            if (finance::writeMonthRow(c, key, figures) != db::PostingResult::Committed
                || finance::closeMonthRow(c, key, figures) != db::PostingResult::Committed)
                throw std::runtime_error("month closing: " + key.toStdString() + " was not closed");
            *recent = recent->addMonths(1);
        },
        nullptr, QString() };
    lastMonthClosing.posting = true;
    lastMonthClosing.iterations = 10; // twelve months with the two warming runs
    actions.append(lastMonthClosing);
    auto products = std::make_shared<QStringList>(productCodes(c));
    if (products->size() < 5)
        actions.append(
            { QStringLiteral("shop sale of 5 items (committed)"), 30, nullptr, nullptr, QStringLiteral("no products") });
    else {
        auto atConfirma = std::make_shared<std::unique_ptr<SaleAtConfirma>>();
        actions.append(posting(
            QStringLiteral("shop sale of 5 items (committed)"),
            [&c, atConfirma](int) {
                if (!*atConfirma)
                    throw std::runtime_error("shop sale: no sale made ready");
                shopSale(c, **atConfirma);
                atConfirma->reset();
            },
            [&c, products, day, atConfirma](int i) { *atConfirma = saleAtConfirma(c, *products, i, day); }));
    }
    if (x.main) {
        // The window stays open between runs, as at a desk; each run chooses another member.
        auto context = std::make_shared<ui::WindowContext>(ui::WindowContext { *x.main, c });
        auto window = std::shared_ptr<memberstatus::TFRMALUNOSONLINE>(new memberstatus::TFRMALUNOSONLINE(*context));
        window->show();
        actions.append(replayed(x, QStringLiteral("member status window: a member's year shown"), 20,
            [&x, window, context](int i) { window->selectMember(x.member(i).matricula); }));
    }
    const memberstatus::MemberQueryOptions all;
    actions.append(replayed(
        x, QStringLiteral("member query: good-standing list (query, pages)"), 1000,
        [&c, all, day](int) { (void)memberstatus::goodStandingDocument(c, all, day); }, true));
    actions.append(replayed(
        x, QStringLiteral("member query: holders and dependants (query, pages)"), 1000,
        [&c, all](int) {
            const db::BuiltQuery b
                = memberstatus::holderQuery(c.dialect(), all, QStringLiteral("0000000001"), QStringLiteral("9999999999"));
            db::Query q = b.query(c);
            q.setStreaming(true);
            q.exec();
            (void)reportwindow::layoutRows(
                *memberstatus::TFRMCONSULTAPORDEPENDENTE(QStringLiteral("0000000001"), QStringLiteral("9999999999")), q);
        },
        true));
    // The query windows read the register on the desk's connection: their
    // raw counterpart is the statement of their grid's first page, or of the
    // member's row, beside a window that opens or takes the number (no ratio).
    const QString firstPage = QStringLiteral("SELECT MATRICULA, NOME FROM Alunos ORDER BY MATRICULA") + c.dialect().limit(60);
    actions.append({ QStringLiteral("member query window: opened (Consulta de Alunos por ...)"), 100,
        [&c](int) { (void)shownQueryWindow(memberstatus::TFRMCONSULTAPORALUNOS(c, memberstatus::memberQueryOptions())); },
        [&x, firstPage](int) { x.raw.rows(firstPage); }, QString(), false });
    actions.append({ QStringLiteral("members' label window: opened"), 100,
        [&c](int) { (void)shownQueryWindow(followup::TFRMETIQUETAPORALUNOS(c)); },
        [&x, firstPage](int) { x.raw.rows(firstPage); }, QString(), false });
    auto queryWindow = std::shared_ptr<ui::QueryWindow>(
        shownQueryWindow(memberstatus::TFRMCONSULTAPORALUNOS(c, memberstatus::memberQueryOptions())).release());
    actions.append({ QStringLiteral("member query window: a typed number found"), 20,
        [&x, queryWindow](int i) { typedNumber(*queryWindow, x.formerMember(i)); },
        [&x](int i) {
            x.raw.rows(QStringLiteral("SELECT MATRICULA, NOME FROM Alunos WHERE MATRICULA = :K"),
                { { QStringLiteral(":K"), x.formerMember(i).matricula } });
        },
        QString(), false });
    const QString lastMember = c.scalar(QStringLiteral("SELECT MAX(MATRICULA) FROM Alunos")).toString();
    DeskAction scrolled { QStringLiteral("member query window: opened and scrolled to the last member"), 1000,
        [&c, lastMember](int) {
            auto w = shownQueryWindow(memberstatus::TFRMCONSULTAPORALUNOS(c, memberstatus::memberQueryOptions()));
            scrolledToTheEnd(*w, lastMember);
        },
        [&x](int) { x.raw.rows(QStringLiteral("SELECT MATRICULA, NOME FROM Alunos ORDER BY MATRICULA")); }, QString(), false };
    scrolled.iterations = 3;
    actions.append(scrolled);
    actions.append(replayed(x, QStringLiteral("class booking: the member's checks and the day's places"), 20,
        [&x, day](int i) { bookingChecks(x.c, x.member(i), day); }));
    actions.append(
        replayed(x, QStringLiteral("follow-up: the absent list's first page"), 20, [&c, day](int) { absentList(c, day); }));
    const QString account = busiestAccount(c);
    // The balances kept at the starts of the months asked, as the month
    // closing or the first statement after a month leaves them.
    for (int back = 0; back <= 2; ++back)
        (void)finance::keptSumsAt(c, account, day.addMonths(-back));
    actions.append(replayed(x, QStringLiteral("finance: an account's statement of a day"), 20, [&c, account, day](int i) {
        const QDate d = day.addDays(-i);
        (void)finance::RELATORIO_CONTA_CORRENTE(c, account, d, d);
    }));
    // Last year's reports; each stamps the open membership periods, so the run is rolled back.
    const int year = day.year() - 1;
    db::createScratchTable(c, reports::processesTable()); // as the processes window makes it on opening
    actions.append(replayed(
        x, QStringLiteral("management report: a year's billing statement (query, pages)"), 1000,
        [&c, year](int) {
            db::Transaction kept(c);
            reports::BillingChoice choice;
            choice.firstMonth = QStringLiteral("01");
            choice.lastMonth = QStringLiteral("12");
            choice.year = QString::number(year);
            const std::optional<reports::BillingFigures> figures = reports::RELATORIO_MENSAL(c, choice);
            if (!figures)
                throw std::runtime_error("billing statement: the month stamp failed");
            (void)reports::TFRMREIMPMENSAL(choice, *figures);
            kept.rollback();
        },
        true));
    // The months over are kept by the first run after each of them ends.
    if (!reports::keepProcessMonths(c, QDate(year, 1, 1), 12))
        throw std::runtime_error("processes report: the months could not be kept");
    actions.append(replayed(
        x, QStringLiteral("management report: a year's processes (query, pages)"), 1000,
        [&c, year](int) {
            db::Transaction kept(c);
            const QString first = QStringLiteral("01/%1").arg(year);
            reports::ProcessTotals totals {};
            if (reports::RELATORIO_PROCESSOS(c, QDate(year, 1, 1), QDate(year, 12, 1), first, totals)
                != reports::ProcessesFailure::None)
                throw std::runtime_error("processes report: the run failed");
            (void)reports::TFRMREIMPPROCESSOS(c, totals, first, QStringLiteral("12/%1").arg(year));
            kept.rollback();
        },
        true));
    // The longest range the edits take, first with no month kept yet (as
    // on an academy's first run of it), after the actions above have warmed
    // every cache: the run keeps them, committed. Its first run on a copy
    // nothing has read yet is timed apart (processesFirstRun).
    DeskAction firstRun { QStringLiteral("management report: the processes of 01/1900 to 12/2099, first run after the others "
                                         "(nothing kept)"),
        kLongRangeMs,
        [&c](int) {
            c.exec(QStringLiteral("DELETE FROM ") + reports::kKeptProcessesTable);
            processesFirstRun(c);
        },
        nullptr, QString(), false };
    firstRun.once = true;
    actions.append(firstRun);
    // And again, its months over kept by the first run.
    if (!reports::keepProcessMonths(c, QDate(1900, 1, 1), CONTA_MESES(QDate(1900, 1, 1), QDate(2099, 12, 1))))
        throw std::runtime_error("processes report: the months could not be kept");
    actions.append(replayed(
        x, QStringLiteral("management report: the processes of 01/1900 to 12/2099 (query, pages)"), kLongRangeMs,
        [&c](int) {
            db::Transaction kept(c);
            reports::ProcessTotals totals {};
            if (reports::RELATORIO_PROCESSOS(c, QDate(1900, 1, 1), QDate(2099, 12, 1), QStringLiteral("01/1900"), totals)
                != reports::ProcessesFailure::None)
                throw std::runtime_error("processes report: the long run failed");
            (void)reports::TFRMREIMPPROCESSOS(c, totals, QStringLiteral("01/1900"), QStringLiteral("12/2099"));
            kept.rollback();
        },
        true));
    actions.append(replayed(x, QStringLiteral("front desk: today's access list"), 20, [&c, day](int) {
        (void)classes::accessesOfDay(c, day);
        (void)classes::accessList(c, day, classes::AccessSearch::Number, true, QString(), true);
    }));
    actions.append(replayed(x, QStringLiteral("front desk: the lockers board"), 20, [&c, day](int) {
        for (const classes::LockerRow& row : classes::lockerRows(c))
            (void)classes::lockerState(row, day);
    }));
    // Each chart over last year, as its window draws it and prints its page.
    const QDate first(year, 1, 1), last(year, 12, 31);
    const QString yearText = QString::number(year);
    actions.append(replayed(
        x, QStringLiteral("chart: a month's revenue per kind (page)"), 1000,
        [&c, yearText](int i) {
            const QString month = QStringLiteral("%1").arg(i % 12 + 1, 2, 10, QLatin1Char('0'));
            (void)charts::chartDocument(
                reports::monthlyRevenueChart(reports::monthlyRevenue(c, month, yearText), month, yearText), QString());
        },
        true));
    actions.append(replayed(
        x, QStringLiteral("chart: a year's revenue beside the year before (page)"), 1000,
        [&c, year](int) {
            (void)charts::chartDocument(
                reports::yearlyRevenueChart(reports::yearlyRevenue(c, year - 1), reports::yearlyRevenue(c, year), year),
                QString());
        },
        true));
    actions.append(replayed(
        x, QStringLiteral("chart: a year's paid months per fee and plan (page)"), 1000,
        [&c, first, last](int) {
            (void)charts::chartDocument(
                reports::membersPerFeeAndPlanChart(reports::membersPerFeeAndPlan(c, first, last),
                    first.toString(QStringLiteral("dd/MM/yyyy")), last.toString(QStringLiteral("dd/MM/yyyy"))),
                QString());
        },
        true));
    actions.append(replayed(
        x, QStringLiteral("chart: a month's accesses per hour (page)"), 1000,
        [&c, year](int i) {
            const QDate from(year, i % 12 + 1, 1);
            const QDate to = from.addMonths(1).addDays(-1);
            (void)charts::chartDocument(
                reports::attendanceChart(reports::attendance(c, from, to), reports::HourOrder::Default, from, to), QString());
        },
        true));
    addWaitActions(actions, x);
}

} // namespace qv::tools
