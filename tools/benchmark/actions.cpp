#include "actions.h"

#include "cashregister/cashday.h"
#include "cashregister/cashdesk.h"
#include "cashregister/closingreport.h"
#include "cashregister/pendingreport.h"
#include "cashregister/settlement.h"
#include "core/globals.h"
#include "members/memberlookups.h"
#include "platform/db/dialect.h"
#include "platform/db/posting.h"
#include "platform/db/transaction.h"
#include "platform/net/chargerecords.h"
#include "platform/report/rows.h"
#include "receipts/posting.h"
#include "receipts/receiptdeskseam.h"
#include "receipts/receiptswindow.h"
#include "settingsdata/parameterrow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMetaObject>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace qv::tools {
namespace {

using members::MemberList;
using members::MemberOrder;

// The member window's grid around the member it stands on: half a page
// before, a page from him on.
constexpr int kBefore = 20;
constexpr int kAfter = 40;

db::Params one(const char* name, const QVariant& value)
{
    return { { QString::fromLatin1(name), value } };
}

// What the cashier types for a name: the first word and two letters more.
QString typedName(const QString& nome)
{
    return nome.left(nome.indexOf(u' ') + 3);
}

// ------------------------------------------------------------ member window

void memberWindowLookup(db::Connection& c, const SampleMember& m, bool byName, const QString& table = members::kActiveMembers)
{
    // As the window reads them: number and name for the grid, the member it stands on whole.
    MemberList list(c, table);
    list.setColumns({ QStringLiteral("MATRICULA"), QStringLiteral("NOME") });
    list.setOrder(byName ? MemberOrder::Name : MemberOrder::Number);
    const std::optional<QString> found = byName ? list.byNamePrefix(typedName(m.nome)) : list.byNumber(m.matricula);
    if (!found)
        throw std::runtime_error("member window: no member found for " + m.matricula.toStdString());
    list.before(*found, kBefore);
    list.after(*found, kAfter, true);
    list.read(*found);
}

// ------------------------------------------------------------ receipts window

void call(QObject* w, const char* slot)
{
    QMetaObject::invokeMethod(w, slot);
}

// As typed into the member edit: its change handler runs on the text's change.
void typeMember(receipts::TFRMRECEBIMENTOS* w, const QString& text)
{
    w->findChild<QLineEdit*>(QStringLiteral("EDTMATRICULA"))->setText(text);
}

QString withoutZeros(const QString& matricula)
{
    return QString::number(matricula.toLongLong());
}

void openMember(receipts::TFRMRECEBIMENTOS* w, const SampleMember& m)
{
    call(w, "BBNCANCELAClick");
    typeMember(w, withoutZeros(m.matricula));
    bool taken = false;
    QMetaObject::invokeMethod(w, "EDTMATRICULAKeyPress", Q_RETURN_ARG(bool, taken), Q_ARG(int, 13));
    if (w->receipt().MATRICULA_ATUAL != m.matricula || !w->desk().member())
        throw std::runtime_error("receipts window: member " + m.matricula.toStdString() + " was not taken");
    // The month grid of the plan or the fee.
    auto* box = w->findChild<QCheckBox*>(m.plan ? QStringLiteral("CBPLANO") : QStringLiteral("CBMENSAL"));
    box->setChecked(true);
    call(w, "BBNCANCELAClick");
}

// ------------------------------------------------------------ receipt posting

// The receipts window as it stands at Confirma: its settings read at its
// opening, the member opened, nine other items ticked into its list (each
// written as its tick is, a step at the desk of its own).
struct ReceiptAtConfirma {
    explicit ReceiptAtConfirma(db::Connection& c)
        : sacvar(c, settingsdata::ParameterTable::Sacvar)
        , sacvar2(c, settingsdata::ParameterTable::Sacvar2)
    {
    }
    settingsdata::ParameterRow sacvar, sacvar2;
    std::optional<receipts::ReceiptDesk> desk;
    QString matricula;
};

// A receipt of twelve items paid in cash: the enrolment, a medical and a
// nutritional evaluation and nine other items, made ready at the desk.
std::unique_ptr<ReceiptAtConfirma> twelveItemsAtConfirma(db::Connection& c, const SampleMember& m)
{
    auto at = std::make_unique<ReceiptAtConfirma>(c);
    at->sacvar.open();
    at->sacvar2.open();
    at->matricula = m.matricula;
    receipts::ReceiptDesk& desk = at->desk.emplace(c, at->sacvar, at->sacvar2);
    const std::optional<cashregister::CashRow> reg = cashregister::currentRegister(c, globals().NUMERO_PDR);
    const std::optional<receipts::DeskMember> member = receipts::findDeskMember(c, m.matricula);
    if (!reg || !member)
        throw std::runtime_error("receipt posting: no register or no member " + m.matricula.toStdString());
    desk.setBusinessDay(reg->dataAbertura);
    desk.setMember(*member);
    const QString scratch = receipts::ScratchList::tableOf(receipts::ScratchList::Kind::OtherItems);
    c.exec(QStringLiteral("DELETE FROM %1").arg(scratch));
    for (int i = 1; i <= 9; ++i)
        c.exec(QStringLiteral("INSERT INTO %1 (STATUS, CODIGO, DESCRICAO, VALOR, VALOR_PAGO, VALORDESCONTO, Parc_Meses) "
                              "VALUES ('X', :C, :D, 10, 10, 0, 1)")
                   .arg(scratch),
            { { QStringLiteral(":C"), QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')) },
                { QStringLiteral(":D"), QStringLiteral("ITEM %1").arg(i) } });
    receipts::ReceiptInProgress& r = receipts::ReceiptDeskSeam::receipt(desk);
    r.VALOR_MATRICULA = Money::fromReais(80);
    r.VALOR_MEDICA = Money::fromReais(30);
    r.DATA_AVALIACAO_MEDICA = reg->dataAbertura.toString(QStringLiteral("dd/MM/yyyy"));
    r.VALOR_NUTRICIONISTA = Money::fromReais(40);
    r.DATA_AVALIACAO_NUTRICIONISTA = r.DATA_AVALIACAO_MEDICA;
    r.TOTAL_OUTROS = Money::fromReais(90);
    r.VALOR_TOTAL_RECEBER = r.VALOR_RECEBIDO = r.VALOR_DINHEIRO = Money::fromReais(240);
    r.meansTicked[std::size_t(cashregister::Means::Cash)] = true;
    return at;
}

// Posted and committed at its Confirma, as the desk posts it (the benchmark
// works on a copy of the academy).
void postAtConfirma(ReceiptAtConfirma& at)
{
    if (receipts::ReceiptPosting(*at.desk).post().result != db::PostingResult::Committed)
        throw std::runtime_error("receipt posting: not committed for " + at.matricula.toStdString());
}

// ------------------------------------------------------------ card instalments

// The charge records a desk of some years keeps: one per recurring card row.
// The instalments go to a number no member has, so that the day's receipts
// the reversals take back stay the other actions' own.
const QString kCardHolder = QStringLiteral("0999999999");
constexpr int kChargeRecords = 40000;

// Records of rows of other bills, up to that many, added once to the copy.
void fillChargeRecords(db::Connection& c)
{
    const int have = c.scalar(QStringLiteral("SELECT COUNT(*) FROM CobrancaGalax")).toInt();
    // Rows gone (purged, reversed) keep their records: numbers no row of the copy has.
    const qint64 base = c.scalar(QStringLiteral("SELECT COALESCE(MIN(IdFormarecebe), 0) FROM CobrancaGalax")).toLongLong();
    db::Transaction tx(c);
    for (int i = have; i < kChargeRecords; i += 100) {
        QStringList values;
        for (int k = i; k < std::min(i + 100, kChargeRecords); ++k)
            values << QStringLiteral("(%1, 'H%2', %3, 89.9, '%4', 0)")
                          .arg(std::min<qint64>(base, 0) - k - 1)
                          .arg(k / 12, 12, 10, QLatin1Char('0'))
                          .arg(k % 12 + 1)
                          .arg(900000000 + k);
        c.exec(QStringLiteral("INSERT INTO CobrancaGalax (IdFormarecebe, IdGalax, ParcelaGalax, ValorGalax, Transacao, "
                              "NumeroSequencial) VALUES ")
            + values.join(u','));
    }
    tx.commit();
}

// A recurring card receipt's twelve instalments of a 12-month plan, each card
// row written with its record beside the records already kept, posted and
// committed as the desk's receipt writes them (its call to the service and
// its other rows aside: those are the receipt posting's own).
void postTwelveCardInstalments(db::Connection& c, int receipt, const QDate& day)
{
    using Value = std::pair<QString, QVariant>;
    const QString bill = QStringLiteral("Q%1").arg(receipt, 14, 10, QLatin1Char('0'));
    const cashregister::Stamp stamp { globals().OPERADOR_ATUAL.str(), globals().OPERADOR_ATUAL.str(),
        globals().USUARIO_ATUAL.str() };
    const db::PostingResult result = db::post(c, [&](db::Posting& p) {
        for (int k = 1; k <= 12; ++k) {
            db::Values v = cashregister::paymentFormRow(day, stamp, "A", QStringLiteral("PLANO"), Money::fromReais(87));
            v << Value { QStringLiteral("MATRICULA"), kCardHolder } << Value { QStringLiteral("IdGalax"), bill }
              << Value { QStringLiteral("NumParcelasGalax"), k } << Value { QStringLiteral("BaixaCartao"), k == 1 }
              << Value { QStringLiteral("DataCapturaGalax"), day.addMonths(k - 1) }
              << Value { QStringLiteral("DATA_VENCIMENTO"), day.addMonths(k - 1).addDays(30) }
              << Value { QStringLiteral("VALOR_CARTAO"), Money::fromReais(89).toVariant() }
              << Value { QStringLiteral("CARTAO"), QStringLiteral("99") }
              << Value { QStringLiteral("TransacaoGalax"), QStringLiteral("Parcelada") }
              << Value { QStringLiteral("Total_Parc"), 12 };
            net::galaxpay::insertCardRow(p, v,
                net::galaxpay::ChargeRecord {
                    0, bill, k, Money::fromReais(89), k == 1 ? QStringLiteral("%1").arg(800000000 + receipt) : QString() });
        }
        return true;
    });
    if (result != db::PostingResult::Committed)
        throw std::runtime_error("card instalments: not committed for " + bill.toStdString());
}

// ------------------------------------------------------------ operator closing

// The busiest register of the academy's history: the one that took the most
// in fees and plans on one day. Found once, before the first run.
struct BusyDay {
    std::optional<cashregister::CashRow> row;
    cashregister::ItemisedSelection selection;

    const cashregister::CashRow& of(db::Connection& c)
    {
        if (row)
            return *row;
        db::Query q(c,
            QStringLiteral("SELECT PDR, DATAABERTURA FROM Caixa WHERE DATAFECHAMENTO IS NOT NULL "
                           "ORDER BY COALESCE(MENSAL, 0) + COALESCE(PLANO, 0) DESC, ID")
                + c.dialect().limit(1));
        q.exec();
        if (!q.next())
            throw std::runtime_error("operator closing: no register was ever closed");
        const QList<cashregister::CashRow> day
            = cashregister::registersOfDay(c, q.integer(QStringLiteral("PDR")), q.date(QStringLiteral("DATAABERTURA")));
        if (day.isEmpty())
            throw std::runtime_error("operator closing: the busy day's register was not found");
        row = day.first();
        selection = cashregister::closingReportFor(c, *row, false).first;
        return *row;
    }
};

// The itemised report as the closing previews it: its selection, every
// query, and the laid-out pages.
void closingReport(db::Connection& c, BusyDay& busy)
{
    const auto [selection, how] = cashregister::closingReportFor(c, busy.of(c), false);
    const cashregister::ItemisedData data = cashregister::RELATORIO_DESCRIMINADO(c, selection);
    if (!data.hasRows(cashregister::ItemisedQuery::Mensal))
        throw std::runtime_error("operator closing: the busy day has no fee rows");
    const report::Document pages = cashregister::itemisedDocument(data, selection, how);
    (void)pages;
}

void closingReportRaw(RawSql& raw, BusyDay& busy)
{
    db::Connection& c = raw.connection();
    const cashregister::CashRow& row = busy.of(c);
    const cashregister::ItemisedSelection& s = busy.selection;
    raw.rows(QStringLiteral("SELECT Agrupar_Plano FROM Sacvar2"));
    raw.rows(QStringLiteral("SELECT NOME FROM Operadores WHERE CODIGO = :MCODIGO"), one(":MCODIGO", row.operador));
    raw.rows(QStringLiteral("SELECT Tipo_Recebimento FROM Sacvar2"));
    for (const cashregister::ItemisedQuery query : cashregister::itemisedQueries(s)) {
        const cashregister::Statement st = cashregister::itemisedStatement(query, s);
        raw.rows(st.sql, st.params);
    }
    // The means each fee line was received in.
    raw.rows(QStringLiteral("SELECT A.MATRICULA, A.NUMEROSEQUENCIAL, A.TIPO_RECEBIMENTO, B.CODIGO AS ACHADO, B.CREDITO_DEBITO, "
                            "MIN(A.ID) AS PRIMEIRO FROM FORMARECEBE A LEFT JOIN CARTAO B ON A.CARTAO = B.CODIGO "
                            "WHERE A.OPERADOR = :JOPERADOR AND A.DATA_PAGTO = :JDATA "
                            "GROUP BY A.MATRICULA, A.NUMEROSEQUENCIAL, A.TIPO_RECEBIMENTO, A.CARTAO, B.CODIGO, B.CREDITO_DEBITO "
                            "ORDER BY A.MATRICULA, A.NUMEROSEQUENCIAL, PRIMEIRO"),
        { { QStringLiteral(":JOPERADOR"), s.operador }, { QStringLiteral(":JDATA"), s.day } });
}

// ------------------------------------------------------------ pending debts

// The settlement window's list: the debtors by number.
void debtorList(db::Connection& c)
{
    (void)cashregister::debtors(c, false);
}

void debtorListRaw(RawSql& raw)
{
    raw.rows(cashregister::debtorsSql(raw.connection().dialect(), false));
}

// "Relatório de Pendência de Recebimentos" for every member, by number: the query and its pages.
void pendingDebtReport(db::Connection& c)
{
    db::Query q(c, cashregister::pendingReportSql(c.dialect(), {}));
    report::QueryRows rows(q);
    const report::Document pages = cashregister::TFRMREIMPPENDENCIARECEBIMENTOS()->layout(rows);
    (void)pages;
}

// The benchmark's own tests make a run fail on purpose (QV_BENCHMARK_FAULT=
// HOW@N): the action "injected fault" comes first and, at its Nth run
// (warming and traced runs counted), throws, aborts as a failed assertion
// does, interrupts the benchmark as Ctrl-C does, or hangs until the
// benchmark is stopped; its other runs ask the database for 1.
DeskAction injectedFault(db::Connection& c, const QByteArray& fault)
{
    const QList<QByteArray> parts = fault.split('@');
    const QByteArray how = parts.value(0);
    const int at = parts.value(1).toInt();
    auto runs = std::make_shared<int>(0);
    return { QStringLiteral("injected fault"), 20,
        [&c, how, at, runs](int) {
            if (++*runs != at) {
                c.scalar(QStringLiteral("SELECT 1"));
                return;
            }
            if (how == "abort")
                std::abort();
            // As Ctrl-C at a terminal: to the group the benchmark was started in.
            if (how == "interrupt")
                ::kill(-::getpgid(::getppid()), SIGINT);
            if (how == "interrupt" || how == "hang")
                for (;;)
                    ::pause();
            throw std::runtime_error("a fault injected at run " + std::to_string(at));
        },
        nullptr, QString() };
}

} // namespace

QList<SampleMember> sampleMembers(db::Connection& c, int count, const QString& table)
{
    QList<SampleMember> all;
    db::Query q(c,
        QStringLiteral("SELECT MATRICULA, NOME, PLANOS FROM %1 WHERE %2 ORDER BY MATRICULA")
            .arg(table, table == members::kActiveMembers ? QStringLiteral("SAIDA IS NULL") : QStringLiteral("1 = 1")));
    q.exec();
    while (q.next())
        all.append(
            { q.text(QStringLiteral("MATRICULA")), q.text(QStringLiteral("NOME")), !q.text(QStringLiteral("PLANOS")).isEmpty() });
    QList<SampleMember> picked;
    const int step = qMax(1, int(all.size()) / qMax(1, count));
    for (int i = step / 2; i < all.size() && picked.size() < count; i += step)
        picked.append(all.at(i));
    return picked;
}

DeskAction posting(const QString& name, std::function<void(int)> post, std::function<void(int)> prepare)
{
    DeskAction a { name, kPostingMs, std::move(post), nullptr, QString() };
    a.posting = true;
    a.proxyTargetMs = kProxiedPostingMs;
    a.roundTripLimit = kPostingRoundTrips;
    a.prepare = std::move(prepare);
    return a;
}

DeskAction replayed(BenchContext& x, const QString& name, double targetMs, std::function<void(int)> project, bool report)
{
    auto replay = std::make_shared<Replay>(x.raw, project);
    DeskAction a { name, targetMs, std::move(project), [replay](int i) { replay->run(i); }, QString(), !report };
    a.replay = replay;
    return a;
}

QList<DeskAction> deskActions(BenchContext& x)
{
    QList<DeskAction> actions;
    if (const QByteArray fault = qgetenv("QV_BENCHMARK_FAULT"); !fault.isEmpty())
        actions.append(injectedFault(x.c, fault));
    actions.append(replayed(
        x, QStringLiteral("member window: lookup by number"), 20, [&x](int i) { memberWindowLookup(x.c, x.member(i), false); }));
    actions.append(replayed(x, QStringLiteral("member window: lookup by name prefix"), 20,
        [&x](int i) { memberWindowLookup(x.c, x.member(i), true); }));
    // Browsing the inactive members: the same look-ups over the larger table.
    actions.append(replayed(x, QStringLiteral("member window, inactive: lookup by name prefix"), 20,
        [&x](int i) { memberWindowLookup(x.c, x.formerMember(i), true, members::kInactiveMembers); }));
    actions.append(replayed(x, QStringLiteral("receipts window: member by number"), 20, [&x](int i) {
        call(x.receiptsWindow, "PNLMATRICULAClick");
        typeMember(x.receiptsWindow, withoutZeros(x.member(i).matricula));
    }));
    actions.append(replayed(x, QStringLiteral("receipts window: member by name prefix"), 20, [&x](int i) {
        call(x.receiptsWindow, "PNLNOMEClick");
        typeMember(x.receiptsWindow, typedName(x.member(i).nome));
    }));
    DeskAction opening = replayed(x, QStringLiteral("receipts window: open member (lookup, panel, month grid)"), 20, [&x](int i) {
        call(x.receiptsWindow, "PNLMATRICULAClick");
        openMember(x.receiptsWindow, x.member(i));
    });
    // Its target is its time: the raw replay has none of what the window
    // shows and hides for each member, nor its two resets' fresh lists.
    opening.withinRawRatio = false;
    actions.append(opening);
    // Each run posts another receipt: the reversals take them back afterwards.
    auto atConfirma = std::make_shared<std::unique_ptr<ReceiptAtConfirma>>();
    actions.append(posting(
        QStringLiteral("receipt posting, 12 items (committed)"),
        [&x, atConfirma](int) {
            if (!*atConfirma)
                throw std::runtime_error("receipt posting: no receipt made ready");
            postAtConfirma(**atConfirma);
            x.posted.append(x.member(int(x.posted.size())));
            atConfirma->reset();
        },
        [&x, atConfirma](int) { *atConfirma = twelveItemsAtConfirma(x.c, x.member(int(x.posted.size()))); }));
    // Each run posts another bill's instalments, the records filled before the first.
    auto cardReceipts = std::make_shared<int>(-1);
    auto cardDay = std::make_shared<QDate>();
    actions.append(posting(
        QStringLiteral("recurring card receipt, 12 instalments, 40,000 records (committed)"),
        [&x, cardReceipts, cardDay](int) { postTwelveCardInstalments(x.c, ++*cardReceipts, *cardDay); },
        [&x, cardReceipts, cardDay](int) {
            if (*cardReceipts < 0) {
                fillChargeRecords(x.c);
                // Bills of their own at every start, the proxy's runs too.
                *cardReceipts = x.c.scalar(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM Formarecebe")).toInt();
            }
            // The register the desk works on, as it opened the member.
            const std::optional<cashregister::CashRow> reg = cashregister::currentRegister(x.c, globals().NUMERO_PDR);
            if (!reg)
                throw std::runtime_error("card instalments: no register");
            *cardDay = reg->dataAbertura;
        }));
    auto busy = std::make_shared<BusyDay>();
    actions.append({ QStringLiteral("operator-closing report of a busy day (queries, pages)"), 500,
        [&x, busy](int) { closingReport(x.c, *busy); }, [&x, busy](int) { closingReportRaw(x.raw, *busy); }, QString(), false });
    actions.append({ QStringLiteral("pending-debt list (settlement window)"), 20, [&x](int) { debtorList(x.c); },
        [&x](int) { debtorListRaw(x.raw); }, QString() });
    actions.append(
        { QStringLiteral("pending-debt report, every member (query, pages)"), 500, [&x](int) { pendingDebtReport(x.c); },
            [&x](int) { x.raw.rows(cashregister::pendingReportSql(x.c.dialect(), {})); }, QString(), false });
    addSubsystemActions(actions, x);
    return actions;
}

} // namespace qv::tools
