/*
 * Works out the balance and the statement of a current account and lays both out as printed
 * documents. A table of six movement sources drives it: the same entries give the SQL for the sums
 * before a day and for the lines within a period. Balances start from sums kept at a month's start
 * when there are any, adding only the movements since. A statement opens with the balance before
 * its first day, and the printed version carries that figure forward line by line. The documents
 * are built from values already read and do no queries of their own.
 */
#include "finance/statement.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "finance/keptbalances.h"
#include "finance/receiptreports.h"
#include "platform/report/rows.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace qv::finance {

namespace {

// One kind of movement: its rows of the account, their date, description and amount.
struct Source {
    // 'C' or 'D', passed on to the statement line, where it picks the column and the direction of
    // the running balance. It must agree with `sign`, which does the same for the sums.
    QChar tipo;
    int sign;
    // Must end inside a WHERE clause, since both the sums and the lines append " AND ..." to it.
    const char* from; // FROM ... WHERE, the account bound to :CONTA
    const char* date; // the date column
    const char* amount; // the amount expression
    // Goes with `describe`, which reads these columns by name or alias: a change in one needs the
    // same change in the other.
    const char* text; // the columns the description is made of
    QString (*describe)(const db::Query& q);
    // Takes :CONTA like the others and must hold the exact text " < :ANTES" after the column named
    // in `date`, because the lower bound is put in by replacing that text.
    const char* total = nullptr; // the sum before :ANTES, where it must be asked otherwise
};

// The position in this table is the position in KeptSums, and balanceOf also names positions, 1
// being the outgoing transfers. Moving an entry would pair sums already kept with the wrong
// source. A row whose date column is null, such as a payable without DATA_PAGO, fails the date
// comparison and counts in neither sums nor lines.
const Source kSources[] = {
    { u'C', 1, "TransfCC WHERE Conta_Destino = :CONTA", "Data", "Valor", "Conta_Origem AS OUTRA",
        [](const db::Query& q) { return QStringLiteral("Transf. C/C ") + q.text(QStringLiteral("OUTRA")); } },
    { u'D', -1, "TransfCC WHERE Conta_Origem = :CONTA", "Data", "Valor", "Conta_Destino AS OUTRA",
        [](const db::Query& q) { return QStringLiteral("Transf. C/C ") + q.text(QStringLiteral("OUTRA")); } },
    { u'C', 1, "Deposito WHERE NCONTA = :CONTA", "DATA", "COALESCE(VALOR_D, 0) + COALESCE(VALOR_C, 0)", "HISTORICO",
        [](const db::Query& q) { return q.text(QStringLiteral("HISTORICO")); } },
    // What was paid leaves the account, not the entry's value.
    { u'D', -1, "Apagar WHERE NCONTA = :CONTA", "DATA_PAGO", "VALOR_PAGO", "HISTORICO",
        [](const db::Query& q) { return q.text(QStringLiteral("HISTORICO")); } },
    { u'D', -1, "Formarecebe WHERE BAIXACHEQUE = 'X' AND CONTA_CORRENTE = :CONTA", "DATA_VENCIMENTO", "VALOR", "NCHEQUE",
        [](const db::Query& q) { return QStringLiteral("DEVOLUCAO CHEQUE ") + q.text(QStringLiteral("NCHEQUE")); } },
    { u'C', 1,
        // Asked as a list of the account's cards, so that the planner walks the
        // card index rather than every payment before the day.
        "Formarecebe A WHERE A.CARTAO IN (SELECT B.CODIGO FROM Cartao B WHERE B.CONTA_CORRENTE = :CONTA)", "A.DATA_VENCIMENTO",
        "A.VALOR", "A.NCHEQUE",
        [](const db::Query& q) {
            return QStringLiteral("CREDITO CARTAO ") + printedCardNumber(q.text(QStringLiteral("NCHEQUE")));
        },
        // Summed card by card: over the whole account PostgreSQL would read
        // every payment in the table rather than the card index.
        "SELECT COALESCE(SUM((SELECT SUM(A.VALOR) FROM Formarecebe A WHERE A.CARTAO = B.CODIGO AND A.DATA_VENCIMENTO < :ANTES)), "
        "0) "
        "FROM Cartao B WHERE B.CONTA_CORRENTE = :CONTA" },
};

// The six sums of an account's movements dated from `since` (invalid: from
// the first) up to `before`, not included, in the order of kSources.
KeptSums sumsBetween(db::Connection& c, const QString& account, const QDate& since, const QDate& before)
{
    KeptSums sums;
    db::Params params { { QStringLiteral(":CONTA"), account }, { QStringLiteral(":ANTES"), midnight(before) } };
    // :DESDE is bound only when the loop below also writes it into the SQL; the two tests must
    // stay the same.
    if (since.isValid())
        params.append({ QStringLiteral(":DESDE"), midnight(since) });
    // The six in one exchange with the server.
    std::vector<std::unique_ptr<db::Query>> queries;
    // Bare pointers into `queries`, which owns the objects and must outlive the reading of the
    // results. Each query sits on the heap, so its address holds while the vector grows.
    QList<db::Query*> together;
    for (int i = 0; i < 6; ++i) {
        const Source& s = kSources[i];
        QString sql = s.total ? QString::fromLatin1(s.total)
                              : QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM %2 AND %3 < :ANTES")
                                    .arg(QString::fromLatin1(s.amount), QString::fromLatin1(s.from), QString::fromLatin1(s.date));
        // The range takes in the day `since` and leaves out `before`. For the payables the
        // condition becomes "DATA_PAGO < :ANTES AND DATA_PAGO >= :DESDE"; in the card query it
        // lands inside the inner SELECT, where the alias A is known.
        if (since.isValid())
            sql.replace(
                QStringLiteral(" < :ANTES"), QStringLiteral(" < :ANTES AND %1 >= :DESDE").arg(QString::fromLatin1(s.date)));
        queries.push_back(std::make_unique<db::Query>(c, sql));
        queries.back()->bind(params);
        together << queries.back().get();
    }
    db::execTogether(together);
    // Each query is an aggregate giving one row, and COALESCE makes it 0 when nothing matched.
    for (size_t i = 0; i < queries.size(); ++i)
        while (queries[i]->next())
            sums[i] = Money::fromVariant(queries[i]->value(0));
    return sums;
}

// The balance of the sums, added in the order the statement always added
// them: amounts as stored, as the lines take them; only what went out by
// transfer is taken out whatever its sign.
Money balanceOf(const KeptSums& sums)
{
    Money total;
    for (int i : { 2, 3, 4, 5, 0, 1 }) {
        const Source& s = kSources[i];
        const Money& m = sums[size_t(i)];
        // The sign is dropped from the whole sum of outgoing transfers, not row by row: a sum of
        // -50 takes 50 out, while a payables sum of -50 puts 50 back.
        total += s.sign > 0 ? m : i == 1 ? -m.abs() : -m;
    }
    return total;
}

// Sums of two periods are joined source by source before balanceOf, not as two balances. With
// outgoing transfers of -50 kept and 20 since, the joined sum is -30 and takes out 30; two
// separate balances would take out 70.
KeptSums plus(KeptSums a, const KeptSums& b)
{
    for (size_t i = 0; i < a.size(); ++i)
        a[i] += b[i];
    return a;
}

// The balance before a day: the sums kept at the start of its month, or at
// the start of an earlier month with the movements since, and those of the
// month up to the day.
Money sumBefore(db::Connection& c, const QString& account, const QDate& before)
{
    // For 15 March the kept sums are asked at 1 March; if those are found, only 1 to 14 March are
    // read from the movements.
    const QDate month(before.year(), before.month(), 1);
    const std::optional<KeptStart> kept = keptSumsAt(c, account, month);
    // With nothing kept, the invalid date makes the sums run from the first movement.
    if (!kept)
        return balanceOf(sumsBetween(c, account, QDate(), before));
    // The kept sums already end where the balance is wanted, as can happen when `before` is the
    // first of a month, so no movement is read.
    if (kept->start == before)
        return balanceOf(kept->sums);
    return balanceOf(plus(kept->sums, sumsBetween(c, account, kept->start, before)));
}

} // namespace

// Ranges that meet at a day can be added without counting it twice, as that day belongs only to
// the later one.
KeptSums accountSumsBetween(db::Connection& c, const QString& account, const QDate& since, const QDate& before)
{
    return sumsBetween(c, account, since, before);
}

Money accountBalanceBefore(db::Connection& c, const QString& account, const QDate& before)
{
    return sumBefore(c, account, before);
}

// Goes past the kept sums and adds up every movement before the day, so its result doesn't depend
// on what was kept.
Money accountBalanceFromMovements(db::Connection& c, const QString& account, const QDate& before)
{
    return balanceOf(sumsBetween(c, account, QDate(), before));
}

// Asks for the balance before tomorrow, so today's movements count and later-dated ones don't.
Money accountBalance(db::Connection& c, const QString& account)
{
    return sumBefore(c, account, Clock::today().addDays(1));
}

Statement RELATORIO_CONTA_CORRENTE(db::Connection& c, const QString& account, const QDate& first, const QDate& last)
{
    Statement st;
    // Stops short of `first`, whose own movements come as lines below; together they count each
    // day once.
    st.opening = sumBefore(c, account, first);
    QList<std::pair<int, StatementLine>> lines; // source, line
    for (int i = 0; i < 6; ++i) {
        const Source& s = kSources[i];
        db::Query q(c,
            QStringLiteral("SELECT %1 AS DIA, %2, %3 AS QUANTIA FROM %4 AND %1 >= :MINICIAL AND %1 <= :MFINAL ORDER BY %1")
                .arg(QString::fromLatin1(s.date), QString::fromLatin1(s.text), QString::fromLatin1(s.amount),
                    QString::fromLatin1(s.from)));
        q.bind(QStringLiteral(":CONTA"), account);
        q.bind(QStringLiteral(":MINICIAL"), midnight(first));
        q.bind(QStringLiteral(":MFINAL"), midnight(last));
        q.exec();
        while (q.next())
            lines.append({ i,
                StatementLine {
                    q.date(QStringLiteral("DIA")), s.describe(q).left(40), s.tipo, q.money(QStringLiteral("QUANTIA")) } });
    }
    // The lines arrive grouped by source, so they are put in date order here. On the same day the
    // table's order decides: an incoming transfer (0) comes before a deposit (2). Being stable,
    // the sort leaves lines of one source and day as the query gave them.
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
        return a.second.data != b.second.data ? a.second.data < b.second.data : a.first < b.first;
    });
    for (const auto& [source, line] : lines)
        st.lines.append(line);
    // The placeholder is a credit of zero, so in print its amount columns stay blank and its
    // balance equals the opening one.
    if (st.lines.isEmpty())
        st.lines.append({ Clock::today(), QStringLiteral("Período sem movimento"), u'C', Money() });
    return st;
}

// An account not found still gets a heading: its number as given, with bank and agency left empty.
AccountHeading accountHeading(db::Connection& c, const QString& account)
{
    AccountHeading h;
    h.conta = account;
    db::Query q(c, QStringLiteral("SELECT NUMEROBANCO, NOMEBANCO, AGENCIA FROM Conta WHERE CONTACORRENTE = :CONTA"));
    q.bind(QStringLiteral(":CONTA"), account);
    if (q.first()) {
        h.banco = q.text(QStringLiteral("NUMEROBANCO")) + QStringLiteral(" - ") + q.text(QStringLiteral("NOMEBANCO"));
        h.agencia = q.text(QStringLiteral("AGENCIA"));
    }
    return h;
}

namespace {

QString statementMoney(const Money& m)
{
    // The mask is given the absolute value and the minus is put in front by hand.
    return (m.isNegative() ? QStringLiteral("-") : QString()) + m.abs().format(kMoneyMask);
}

// Sets up the header and footer common to both documents. The header band is returned so that the
// caller can add to it; the left side from 14 down is free, the right 60 being taken by date and
// time.
report::Band& accountPage(report::Report& r, const QString& academyLabel)
{
    const double w = r.width();
    report::Band& head = r.pageHeader(24);
    head.label(0, 0, w, 7, r.name()).center().size(14).bold();
    head.expr(0, 8, w, 5, [](const report::Context&) { return globals().NOME_ACADEMIA.str(); })
        .name(academyLabel)
        .center()
        .bold();
    head.expr(w - 60, 14, 60, 5, [](const report::Context&) { return QStringLiteral("Data : ") + formatDate(Clock::today()); })
        .right();
    head.expr(w - 60, 19, 60, 5,
            [](const report::Context&) {
                return QStringLiteral("Hora : ") + Clock::now().time().toString(QStringLiteral("hh:mm:ss"));
            })
        .right();
    report::Band& foot = r.pageFooter(7);
    foot.line(0, 0.5, w, 0.5);
    foot.pageNumber(w - 60, 1.5, 60, 5, QStringLiteral("Página: %1")).right();
    return head;
}

// `suffix` keeps the label names of the two documents apart: "SALDO" turns QRLBLBANCO into
// QRLBLBANCOSALDO.
void accountBlock(report::Band& b, const AccountHeading& h, double y, const char* suffix)
{
    const QString s = QString::fromLatin1(suffix);
    b.label(0, y, 14, 5, QStringLiteral("Banco")).bold();
    b.label(15, y, 60, 5, h.banco).name(QStringLiteral("QRLBLBANCO") + s);
    b.label(78, y, 16, 5, QStringLiteral("Agência:")).bold();
    b.label(95, y, 16, 5, h.agencia).name(QStringLiteral("QRLBLAGENCIA") + s);
    b.label(114, y, 28, 5, QStringLiteral("Conta Corrente")).bold();
    b.label(143, y, 40, 5, h.conta).name(QStringLiteral("QRLBLCONTACORRETE") + s);
}

} // namespace

report::Document TFRMREIMPSALDOEXTRATOCONTACORRENTE::statementDocument(
    const Statement& s, const AccountHeading& h, const QString& first, const QString& last)
{
    report::Report r(QStringLiteral("Extrato Conta Corrente"));
    report::Band& head = accountPage(r, QStringLiteral("QRLBLACADEMIA"));
    head.label(0, 14, 22, 5, first).name(QStringLiteral("QRLBLINICIAL"));
    head.label(22, 14, 5, 5, QStringLiteral("à")).center();
    head.label(27, 14, 30, 5, last).name(QStringLiteral("QRLBLFINAL"));
    const double w = r.width();
    report::Band& cols = r.columnHeader(20);
    cols.line(0, 0.5, w, 0.5);
    accountBlock(cols, h, 2, "");
    cols.label(0, 8, 30, 5, QStringLiteral("Saldo Anterior")).bold();
    cols.label(31, 8, 40, 5, statementMoney(s.opening)).name(QStringLiteral("QRLBLSALDOANTRIOR"));
    // Left edges shared by the headings and the detail fields, so that a column moves as a whole.
    const double credit = 110, debit = 138, balance = 166;
    cols.label(0, 14, 20, 5, QStringLiteral("Data")).bold();
    cols.label(22, 14, 80, 5, QStringLiteral("Descrição")).bold();
    cols.label(credit, 14, 26, 5, QStringLiteral("Crédito")).right().bold();
    cols.label(debit, 14, 26, 5, QStringLiteral("Débito")).right().bold();
    cols.label(balance, 14, 24, 5, QStringLiteral("Saldo")).right().bold();
    cols.line(0, 19.5, w, 19.5);
    report::Band& d = r.detail(5);
    d.field(0, 0, 20, 5, QStringLiteral("DATA")).date();
    d.field(22, 0, 86, 5, QStringLiteral("DESCRICAO"));
    d.field(credit, 0, 26, 5, QStringLiteral("CREDITO")).name(QStringLiteral("QRLBLCREDITO")).right();
    d.field(debit, 0, 26, 5, QStringLiteral("DEBITO")).name(QStringLiteral("QRLBLDEBITO")).right();
    d.field(balance, 0, 24, 5, QStringLiteral("SALDO")).name(QStringLiteral("QRLBLSALDO")).right();
    // The running balance, each amount in its column only when above zero.
    QList<QVariantList> rows;
    Money running = s.opening;
    for (const StatementLine& l : s.lines) {
        const bool isCredit = l.tipo == u'C';
        // From an opening 100.00, a credit of 50.00 gives 150.00 and a debit of 30.00 then gives
        // 120.00. A negative amount still moves the balance though both its columns stay blank.
        running += isCredit ? l.valor : -l.valor;
        const QString amount = l.valor > Money() ? statementMoney(l.valor) : QString();
        rows.append({ QDateTime(l.data, QTime(0, 0)), l.descricao, isCredit ? amount : QString(), isCredit ? QString() : amount,
            statementMoney(running) });
    }
    // The names follow the order of the values appended to each row above, and the detail fields
    // look them up by these names.
    report::ListRows source({ QStringLiteral("DATA"), QStringLiteral("DESCRICAO"), QStringLiteral("CREDITO"),
                                QStringLiteral("DEBITO"), QStringLiteral("SALDO") },
        rows);
    return r.layout(source);
}

report::Document TFRMREIMPSALDOEXTRATOCONTACORRENTE::balanceDocument(const Money& balance, const AccountHeading& h)
{
    report::Report r(QStringLiteral("Saldo Conta Corrente"));
    accountPage(r, QStringLiteral("QRLBLACADEMIASALDO"));
    const double w = r.width();
    report::Band& b = r.title(22);
    b.line(0, 1, w, 1);
    accountBlock(b, h, 4, "SALDO");
    b.label(0, 12, 30, 6, QStringLiteral("Saldo")).bold();
    b.label(31, 12, 50, 6, statementMoney(balance)).name(QStringLiteral("QRLBLSADO")).bold();
    b.line(0, 20, w, 20);
    // The whole content sits in the title band, so the layout is run over a source with no columns
    // and no rows.
    report::ListRows none({}, {});
    return r.layout(none);
}

} // namespace qv::finance
