/*
 * Keeps a list of things to be paid, either other items or a member's unpaid locker months, in a
 * scratch table where rows are marked, discounted and surcharged. create() must run before the
 * other operations on the table; a load then fills it, and the marking and pricing methods change
 * it inside a transaction. Those changes mostly end in recompute, which puts unmarked rows back to
 * their price and sums the marked ones. After the commit the rows are copied to written_, from
 * which the table is refilled if the connection gets a new session.
 */
#include "receipts/itemlists.h"

#include "core/exceptionlog.h"
#include "core/routines.h"
#include "platform/db/dberror.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"

#include <algorithm>

namespace qv::receipts {
namespace {

// The SQL in recompute spells this mark out as a literal, so the two must change together.
const QString kMarked = QStringLiteral("X");

Money centsHalfEven(Money m)
{
    return m.rounded(2, Rounding::HalfEven);
}

} // namespace

std::optional<Money> CALCULA_DESCONTO(Money value, double discount, bool percent)
{
    if (discount < 0)
        return std::nullopt;
    if (percent) {
        // Above 100 % the member would be owed money.
        if (discount > 100)
            return std::nullopt;
        return centsHalfEven(value - value.percent(discount, 4, Rounding::HalfEven));
    }
    const Money d = Money::fromDouble(discount);
    // An amount must stay strictly below the value, whereas 100 percent is accepted and leaves
    // zero. On a value of zero even an amount of zero is therefore refused.
    if (d >= value)
        return std::nullopt;
    return value - d;
}

std::optional<Applied> CALCULA_DESCONTO_Armario(Money value, double discount, bool percent)
{
    const std::optional<Money> left = CALCULA_DESCONTO(value, discount, percent);
    if (!left)
        return std::nullopt;
    // The amount is taken as the difference after rounding, so the two parts always add up to the
    // original value.
    return Applied { *left, value - *left };
}

Applied CALCULA_Acrescimo_Armario(Money value, double surcharge, bool percent)
{
    // Unlike a discount, a surcharge is never refused: zero or less simply adds nothing, and there
    // is no upper limit.
    if (surcharge <= 0)
        return { value, Money() };
    const Money raised
        = percent ? centsHalfEven(value + value.percent(surcharge, 4, Rounding::HalfEven)) : value + Money::fromDouble(surcharge);
    return { raised, raised - value };
}

QList<QPair<int, int>> lockerMonths(const QDate& start, const QDate& today)
{
    QList<QPair<int, int>> months;
    if (!start.isValid() || !today.isValid())
        return months;
    // Both dates are moved to the first of their month, so the day of the month does not affect
    // the comparison.
    QDate m(start.year(), start.month(), 1);
    const QDate last(today.year(), today.month(), 1);
    for (; m <= last; m = m.addMonths(1))
        months.append({ m.year(), m.month() });
    // Goes on from where the first loop stopped. A start in November 2024 with today in January
    // 2025 gives three months and then 24 more, up to January 2027. A start after today's month
    // gives just the 24, beginning with the start's own month.
    for (int i = 0; i < 24; ++i, m = m.addMonths(1))
        months.append({ m.year(), m.month() });
    return months;
}

// Only settles the table's name; nothing is created in the database until create() is called.
ScratchList::ScratchList(db::Connection& c, Kind kind)
    : c_(c)
    , kind_(kind)
    , table_(tableOf(kind))
{
}

ScratchList::~ScratchList() = default;

QString ScratchList::tableOf(Kind kind)
{
    return kind == Kind::OtherItems ? QStringLiteral("TempOutrosReceb") : QStringLiteral("TempRecebArmario");
}

db::TableDef ScratchList::definition(Kind kind)
{
    // The column names here must match those in valuesOf, readRows, resetColumns and the UPDATE
    // statements, which differ by kind in the same way.
    db::TableDef t(tableOf(kind));
    t.col(QStringLiteral("STATUS"), QStringLiteral("nvarchar(1)"));
    if (kind == Kind::OtherItems)
        t.col(QStringLiteral("CODIGO"), QStringLiteral("nvarchar(3)"))
            .col(QStringLiteral("DESCRICAO"), QStringLiteral("nvarchar(20)"))
            .col(QStringLiteral("VALOR"), QStringLiteral("money"))
            .col(QStringLiteral("DESCONTO"), QStringLiteral("float"))
            .col(QStringLiteral("VALOR_PAGO"), QStringLiteral("money"))
            .col(QStringLiteral("VALORDESCONTO"), QStringLiteral("money"))
            .col(QStringLiteral("Parc_Meses"), QStringLiteral("int"));
    else
        t.col(QStringLiteral("MES"), QStringLiteral("nvarchar(2)"))
            .col(QStringLiteral("ANO"), QStringLiteral("nvarchar(4)"))
            .col(QStringLiteral("VALOR"), QStringLiteral("money"))
            .col(QStringLiteral("DESCONTO"), QStringLiteral("float"))
            .col(QStringLiteral("ACRESIMO"), QStringLiteral("float"))
            .col(QStringLiteral("VALOR_PAGO"), QStringLiteral("money"))
            .col(QStringLiteral("VALORDESCONTO"), QStringLiteral("money"))
            .col(QStringLiteral("VALORACRESCIMO"), QStringLiteral("money"));
    return t;
}

QString ScratchList::where() const
{
    return kind_ == Kind::OtherItems ? QStringLiteral("CODIGO = :K1") : QStringLiteral("MES = :K1 AND ANO = :K2");
}

db::Params ScratchList::keyParams(const QString& key) const
{
    if (kind_ == Kind::OtherItems)
        return { { QStringLiteral(":K1"), key } };
    // A locker month's key is MES followed by ANO, so "032024" splits into "03" and "2024". This
    // relies on the month having two digits.
    return { { QStringLiteral(":K1"), key.left(2) }, { QStringLiteral(":K2"), key.mid(2) } };
}

QString ScratchList::resetColumns() const
{
    // Also used on a row that is being marked or unmarked, so that it starts again from its full
    // price.
    return kind_ == Kind::OtherItems
        ? QStringLiteral("DESCONTO = 0, VALORDESCONTO = 0, VALOR_PAGO = VALOR")
        : QStringLiteral("DESCONTO = 0, VALORDESCONTO = 0, ACRESIMO = 0, VALORACRESCIMO = 0, VALOR_PAGO = VALOR");
}

void ScratchList::create()
{
    // The earlier registration goes first and the new one is made only once the table exists, so a
    // failure in between leaves none behind.
    kept_.reset();
    db::createScratchTable(c_, definition(kind_));
    written_.clear();
    unsure_ = false;
    // A fresh session of the connection gets the table again, with the rows last written.
    kept_ = std::make_unique<db::KeptInSession>(c_, [this](db::Connection& c) {
        // Uses the connection handed in and reads written_ at the time it runs, not as it was at
        // registration. It holds this object's address, so the registration must not outlive the
        // list.
        db::createScratchTable(c, definition(kind_));
        db::insertRows(c, table_, valuesOf(written_));
    });
}

void ScratchList::drop()
{
    // Released before the drop, so that a new session does not bring back a table that is being
    // removed.
    kept_.reset();
    try {
        db::dropScratchTable(c_, table_);
    } catch (const db::DbError& e) {
        // Gone with the session anyway.
        exceptionlog::append(e.message());
    }
}

QList<db::Values> ScratchList::valuesOf(const QList<ScratchRow>& rows) const
{
    QList<db::Values> out;
    for (const ScratchRow& r : rows) {
        db::Values v { { QStringLiteral("STATUS"), r.status }, { QStringLiteral("VALOR"), r.valor.toVariant() },
            { QStringLiteral("DESCONTO"), r.desconto }, { QStringLiteral("VALOR_PAGO"), r.valorPago.toVariant() },
            { QStringLiteral("VALORDESCONTO"), r.valorDesconto.toVariant() } };
        // Each table has only its own kind's columns, so the rest of the row is added by kind.
        if (kind_ == Kind::OtherItems)
            v << db::Values { { QStringLiteral("CODIGO"), r.codigo }, { QStringLiteral("DESCRICAO"), r.descricao },
                { QStringLiteral("Parc_Meses"), r.parcMeses } };
        else
            v << db::Values { { QStringLiteral("MES"), r.mes }, { QStringLiteral("ANO"), r.ano },
                { QStringLiteral("ACRESIMO"), r.acrescimo }, { QStringLiteral("VALORACRESCIMO"), r.valorAcrescimo.toVariant() } };
        out << v;
    }
    return out;
}

void ScratchList::empty()
{
    c_.exec(QStringLiteral("DELETE FROM %1").arg(table_));
}

void ScratchList::clear()
{
    // Saves a DELETE when the table is known to be empty.
    if (written_.isEmpty() && !unsure_)
        return;
    empty();
    written_.clear();
    // Inside an outer transaction the DELETE may still be rolled back and the rows return,
    // although written_ is already empty. The flag makes the next clear() delete again instead of
    // returning early.
    unsure_ = c_.transactionDepth() > 0;
}

void ScratchList::loadOtherItems()
{
    db::Transaction tx(c_);
    empty();
    db::Query q(c_, QStringLiteral("SELECT CODIGO, DESCRICAO, VALOR, Parc_Meses FROM Outros ORDER BY CODIGO"));
    q.exec();
    while (q.next()) {
        const Money valor = q.money(QStringLiteral("VALOR"));
        // STATUS is not given, so it starts as NULL, which recompute has to allow for. The
        // description is cut to the width of its column.
        db::insertRow(c_, table_,
            { { QStringLiteral("CODIGO"), q.text(QStringLiteral("CODIGO")) },
                { QStringLiteral("DESCRICAO"), q.text(QStringLiteral("DESCRICAO")).left(20) },
                { QStringLiteral("VALOR"), valor.toVariant() }, { QStringLiteral("DESCONTO"), 0.0 },
                { QStringLiteral("VALORDESCONTO"), 0.0 }, { QStringLiteral("VALOR_PAGO"), valor.toVariant() },
                { QStringLiteral("Parc_Meses"), q.integer(QStringLiteral("Parc_Meses")) } });
    }
    const QList<ScratchRow> now = rows();
    tx.commit();
    // Assigned only after the commit, so an error earlier in the load leaves the previous copy in
    // place.
    written_ = now;
    unsure_ = false;
}

void ScratchList::loadLockerMonths(const QString& armario, const QString& matricula, const QDate& today, Money rent)
{
    db::Transaction tx(c_);
    empty();
    // If several rows carry the same locker, the one with the lowest ID supplies the starting
    // date. If there is none, the list is committed empty.
    db::Query locker(c_, QStringLiteral("SELECT DATA FROM Armario WHERE ARMARIO = :A ORDER BY ID") + c_.dialect().limit(1));
    locker.bind(QStringLiteral(":A"), armario);
    if (locker.first()) {
        // Every month the member paid for this locker, read once.
        db::Query paid(c_, QStringLiteral("SELECT MES, ANO FROM RecebArmario WHERE ARMARIO = :A AND MATRICULA = :M"));
        paid.bind(QStringLiteral(":A"), armario);
        paid.bind(QStringLiteral(":M"), matricula);
        paid.exec();
        // Holds MES and ANO joined, the same form as the lookup below, so each month is checked
        // without another query.
        QSet<QString> paidMonths;
        while (paid.next())
            paidMonths.insert(paid.text(QStringLiteral("MES")) + paid.text(QStringLiteral("ANO")));
        for (const auto& [year, month] : lockerMonths(locker.date(QStringLiteral("DATA")), today)) {
            const QString mes = DOIS_DIGITOS(month);
            const QString ano = QString::number(year);
            if (paidMonths.contains(mes + ano))
                continue;
            db::insertRow(c_, table_,
                { { QStringLiteral("STATUS"), QStringLiteral(" ") }, { QStringLiteral("MES"), mes },
                    { QStringLiteral("ANO"), ano }, { QStringLiteral("VALOR"), rent.toVariant() },
                    { QStringLiteral("DESCONTO"), 0.0 }, { QStringLiteral("ACRESIMO"), 0.0 },
                    { QStringLiteral("VALORDESCONTO"), 0.0 }, { QStringLiteral("VALORACRESCIMO"), 0.0 },
                    { QStringLiteral("VALOR_PAGO"), rent.toVariant() } });
        }
    }
    // Read back from the table rather than collected while inserting, so the copy holds the values
    // as the database stored them.
    const QList<ScratchRow> now = rows();
    tx.commit();
    written_ = now;
    unsure_ = false;
}

QList<ScratchRow> ScratchList::rows() const
{
    db::Query q = rowsQuery();
    q.exec();
    return readRows(q);
}

db::Query ScratchList::rowsQuery() const
{
    // These are text columns, yet they sort by date because the year comes first and the month is
    // padded to two digits.
    const QString order = kind_ == Kind::OtherItems ? QStringLiteral("CODIGO") : QStringLiteral("ANO, MES");
    return db::Query(c_, QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table_, order));
}

QList<ScratchRow> ScratchList::readRows(db::Query& q) const
{
    QList<ScratchRow> rows;
    const bool other = kind_ == Kind::OtherItems;
    while (q.next()) {
        ScratchRow r;
        r.status = q.text(QStringLiteral("STATUS"));
        r.valor = q.money(QStringLiteral("VALOR"));
        r.desconto = q.real(QStringLiteral("DESCONTO"));
        r.valorPago = q.money(QStringLiteral("VALOR_PAGO"));
        r.valorDesconto = q.money(QStringLiteral("VALORDESCONTO"));
        if (other) {
            r.codigo = q.text(QStringLiteral("CODIGO"));
            r.descricao = q.text(QStringLiteral("DESCRICAO"));
            r.parcMeses = q.integer(QStringLiteral("Parc_Meses"));
            r.key = r.codigo;
        } else {
            r.mes = q.text(QStringLiteral("MES"));
            r.ano = q.text(QStringLiteral("ANO"));
            r.acrescimo = q.real(QStringLiteral("ACRESIMO"));
            r.valorAcrescimo = q.money(QStringLiteral("VALORACRESCIMO"));
            // Must stay in the form that keyParams takes apart, since callers hand this key back
            // to change the row.
            r.key = r.mes + r.ano;
        }
        rows.append(r);
    }
    return rows;
}

ScratchRow ScratchList::row(const QString& key) const
{
    // Reads the whole list and compares keys in memory; a missing key is an error, not an empty
    // row.
    for (const ScratchRow& r : rows())
        if (r.key == key)
            return r;
    throw db::DbError(QStringLiteral("%1: no row %2").arg(table_, key));
}

void ScratchList::update(const QString& set, const QString& key, const db::Params& params)
{
    // The names :K1 and :K2 belong to the key, so a caller's SET clause must use other
    // placeholders.
    db::Params all = keyParams(key);
    all += params;
    // A write that touches no row has failed.
    if (c_.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(table_, set, where()), all) != 1)
        throw db::DbError(QStringLiteral("%1: row %2 not written").arg(table_, key));
}

ScratchTotals ScratchList::recompute(QList<ScratchRow>& now)
{
    // NULL is tested separately because in SQL a comparison with NULL is not true, and freshly
    // loaded other items would be skipped. A discount or surcharge put on an unmarked row is also
    // wiped here, so only marked rows keep theirs.
    c_.exec(QStringLiteral("UPDATE %1 SET %2 WHERE STATUS IS NULL OR STATUS <> 'X'").arg(table_, resetColumns()));
    now = rows();
    return totalsOf(now);
}

ScratchTotals ScratchList::totalsOf(const QList<ScratchRow>& rows) const
{
    ScratchTotals t;
    for (const ScratchRow& r : rows) {
        if (!r.marked())
            continue;
        ++t.count;
        // Other items have no surcharge, so price less discount is their cost; a locker month's
        // VALOR_PAGO already includes both adjustments.
        t.sum += kind_ == Kind::OtherItems ? r.valor - r.valorDesconto : r.valorPago;
    }
    return t;
}

ScratchTotals ScratchList::totals()
{
    // This is more than a read: recompute writes to the table, so it needs the transaction and a
    // new copy in written_.
    db::Transaction tx(c_);
    QList<ScratchRow> now;
    const ScratchTotals t = recompute(now);
    tx.commit();
    written_ = now;
    return t;
}

std::optional<ScratchTotals> ScratchList::toggle(const QString& key, int maxMarked)
{
    db::Transaction tx(c_);
    const QList<ScratchRow> before = rows();
    const auto it = std::find_if(before.cbegin(), before.cend(), [&](const ScratchRow& r) { return r.key == key; });
    if (it == before.cend())
        throw db::DbError(QStringLiteral("%1: no row %2").arg(table_, key));
    const bool marking = !it->marked();
    // The limit is checked against the marks before this one, so with a maximum of 3 the fourth is
    // refused. Nothing has been written by then, and unmarking is not limited.
    if (marking && totalsOf(before).count >= maxMarked)
        return std::nullopt;
    // Amounts are reset in both directions, so a row marked again does not bring back an old
    // discount.
    update(QStringLiteral("STATUS = :S, ") + resetColumns(), key,
        { { QStringLiteral(":S"), marking ? kMarked : QStringLiteral(" ") } });
    QList<ScratchRow> now;
    const ScratchTotals t = recompute(now);
    tx.commit();
    written_ = now;
    return t;
}

// refused must point to a bool, since it is set whether or not the discount is accepted. The
// totals are returned in both cases.
ScratchTotals ScratchList::discount(const QString& key, double typed, bool percent, bool* refused)
{
    db::Transaction tx(c_);
    const ScratchRow r = row(key);
    // An other item's discount is on its price; a locker month's on what it
    // costs so far, so that it combines with a surcharge.
    const Money base = kind_ == Kind::OtherItems ? r.valor : r.valorPago;
    // A locker month of 100.00 already raised to 110.00 and given 10 percent off costs 99.00, with
    // 11.00 recorded as discount: 100 - 11 + 10 = 99.
    const std::optional<Applied> applied = CALCULA_DESCONTO_Armario(base, typed, percent);
    *refused = !applied;
    if (applied) {
        // The amounts add up, so that the price less the discounts plus the
        // surcharges is always what the row costs.
        const Money total = kind_ == Kind::OtherItems ? applied->amount : r.valorDesconto + applied->amount;
        // On a locker month DESCONTO holds only the last figure typed, while VALORDESCONTO holds
        // the sum of the discounts. On other items a new discount replaces the old one.
        update(QStringLiteral("DESCONTO = :D, VALOR_PAGO = :P, VALORDESCONTO = :A"), key,
            { { QStringLiteral(":D"), typed }, { QStringLiteral(":P"), applied->value }, { QStringLiteral(":A"), total } });
    } else {
        // Back to its price: a surcharge goes with the refused discount.
        update(resetColumns(), key);
    }
    QList<ScratchRow> now;
    const ScratchTotals t = recompute(now);
    tx.commit();
    written_ = now;
    return t;
}

ScratchTotals ScratchList::surcharge(const QString& key, double typed, bool percent)
{
    db::Transaction tx(c_);
    const ScratchRow r = row(key);
    // Only a locker list can use this, as the other items' table has no surcharge columns. It
    // builds on the cost so far: 10 percent twice on 100.00 gives 110.00, then 121.00, with 21.00
    // in VALORACRESCIMO. Typing zero adds nothing and does not take back an earlier surcharge.
    const Applied applied = CALCULA_Acrescimo_Armario(r.valorPago, typed, percent);
    update(QStringLiteral("ACRESIMO = :D, VALOR_PAGO = :P, VALORACRESCIMO = :A"), key,
        { { QStringLiteral(":D"), typed }, { QStringLiteral(":P"), applied.value },
            { QStringLiteral(":A"), r.valorAcrescimo + applied.amount } });
    QList<ScratchRow> now;
    const ScratchTotals t = recompute(now);
    tx.commit();
    written_ = now;
    return t;
}

QList<ScratchRow> ScratchList::unmarkReceivedOn(const QString& matricula, const QDate& day)
{
    QList<ScratchRow> received;
    db::Transaction tx(c_);
    // The range runs from the day up to but not including the next, so receipts stored with a time
    // of day are found too.
    db::Query q(c_, QStringLiteral("SELECT DISTINCT OUTRO FROM OutrosReceb WHERE MATRICULA = :M AND DATA >= :D AND DATA < :N"));
    q.bind(QStringLiteral(":M"), matricula);
    q.bind(QStringLiteral(":D"), day);
    q.bind(QStringLiteral(":N"), day.addDays(1));
    q.exec();
    QSet<QString> codes;
    while (q.next())
        codes.insert(q.value(0).toString());
    QList<ScratchRow> now = rows();
    for (ScratchRow& r : now) {
        if (!r.marked() || !codes.contains(r.codigo))
            continue;
        // Only the mark is removed. The row's amounts stay in the table until the next recompute
        // resets them.
        update(QStringLiteral("STATUS = ''"), r.key);
        // Copied before its status is cleared, so the caller gets the row still marked and with
        // its amounts.
        received.append(r);
        r.status.clear();
    }
    tx.commit();
    written_ = now;
    return received;
}

void ScratchList::unmarkAll()
{
    db::Transaction tx(c_);
    c_.exec(QStringLiteral("UPDATE %1 SET STATUS = ' '").arg(table_));
    QList<ScratchRow> now;
    // With no row marked any more, this puts the whole list back to its prices; the totals are not
    // needed.
    recompute(now);
    tx.commit();
    written_ = now;
}

} // namespace qv::receipts
