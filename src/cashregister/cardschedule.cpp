/*
 * Reads card operators from Cartao and works out how a card part is paid out. Both readers share
 * one column list and one row conversion, so a new column goes into both. cardSchedule takes the
 * fee off the whole part through cardNet, splits gross and net into equal shares, and moves the
 * due dates on with nextWorkingDay.
 */
#include "cashregister/cardschedule.h"

namespace qv::cashregister {
namespace {

CardOperator operatorFrom(const db::Query& q)
{
    CardOperator op;
    op.codigo = q.text(QStringLiteral("CODIGO"));
    op.descricao = q.text(QStringLiteral("DESCRICAO"));
    op.diasPrazo = q.integer(QStringLiteral("DIAS_PRAZO"));
    op.taxaAdm = q.value(QStringLiteral("TAXA_ADM")).toDouble();
    op.creditoDebito = q.text(QStringLiteral("CREDITO_DEBITO"));
    return op;
}

const QString kColumns = QStringLiteral("SELECT CODIGO, DESCRICAO, DIAS_PRAZO, TAXA_ADM, CREDITO_DEBITO FROM Cartao");

} // namespace

QList<CardOperator> cardOperators(db::Connection& c)
{
    db::Query q(c, kColumns + QStringLiteral(" ORDER BY CODIGO"));
    q.exec();
    QList<CardOperator> list;
    while (q.next())
        list << operatorFrom(q);
    return list;
}

std::optional<CardOperator> cardOperator(db::Connection& c, const QString& code)
{
    db::Query q(c, kColumns + QStringLiteral(" WHERE CODIGO = :MCODIGO"));
    q.bind(QStringLiteral(":MCODIGO"), code);
    if (!q.first())
        return std::nullopt;
    return operatorFrom(q);
}

QString cardLine(const CardOperator& op)
{
    return op.codigo + QStringLiteral(" - ") + op.descricao + QStringLiteral(" - ")
        + (op.creditoDebito == QLatin1String("D") ? QStringLiteral("Débito") : QStringLiteral("Crédito"));
}

// Qt numbers Monday 1 to Sunday 7, so a Saturday moves two days and a Sunday one. An invalid date
// has day 0 and comes back unchanged.
QDate nextWorkingDay(const QDate& day)
{
    QDate d = day;
    while (d.dayOfWeek() >= Qt::Saturday)
        d = d.addDays(1);
    return d;
}

Money cardNet(const Money& gross, const std::optional<CardOperator>& op, CardNetRounding how)
{
    if (!op || op->taxaAdm <= 0)
        return gross;
    // G - G x fee / 100 in one exact step.
    if (how == CardNetRounding::Cent)
        return gross.percent(100.0 - op->taxaAdm, 2, Rounding::HalfEven);
    // 104,85 at 2,99 %: 101,714985 is stored as 101,7150, whose half cent goes to 101,72.
    return gross.percent(100.0 - op->taxaAdm, 4, Rounding::HalfEven).rounded(2, Rounding::HalfEven);
}

QList<CardInstalment> cardSchedule(
    const Money& gross, int instalments, const std::optional<CardOperator>& op, const QDate& opening, CardNetRounding how)
{
    QList<CardInstalment> schedule;
    if (instalments < 1)
        return schedule;
    const int term = op ? op->diasPrazo : 0;
    // 100,00 in three instalments gives 33,3333 for each. The net is split after the fee and its
    // rounding, not share by share.
    const Money grossShare = gross.dividedBy(instalments, 4, Rounding::HalfEven);
    const Money netShare = cardNet(gross, op, how).dividedBy(instalments, 4, Rounding::HalfEven);
    QDate due = opening;
    for (int i = 1; i <= instalments; ++i) {
        // Counts from the previous due date as already moved. Opened on a Thursday with a term of
        // 2, the first falls on Saturday and moves to Monday; the second is then Wednesday.
        due = nextWorkingDay(due.addDays(term));
        // Monthly terms invoice each instalment in its own month.
        const QDate invoice = i == 1 || term < 28 ? opening : opening.addMonths(i - 1);
        schedule.append({ grossShare, netShare, due, invoice });
    }
    return schedule;
}

} // namespace qv::cashregister
