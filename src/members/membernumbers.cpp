/*
 * Converts member numbers between stored text and value, and works out the next one.
 * proposedMemberNumber reads the highest active number and reserves nothing; allocateMemberNumber,
 * inside the saving transaction, settles the number and records it in MatriculaSequencial. Both
 * read stored texts through numberValue and step on through following, so a malformed text or the
 * end of the ten digits raises db::DbError.
 */
#include "members/membernumbers.h"

#include "core/globals.h"
#include "core/numbers.h"
#include "platform/db/rows.h"

#include <optional>

namespace qv::members {
namespace {

constexpr qint64 kLargest = 9999999999LL;

// The value of a member number, or none for a text that is not one.
std::optional<qint64> numberValue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > kMemberNumberWidth)
        return std::nullopt;
    // Checked by hand because toLongLong would also accept a sign; after this loop the text is one
    // to ten plain digits, which fit a qint64.
    for (const QChar ch : t)
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
    return t.toLongLong();
}

// The number after n; none past the largest number of ten digits.
QString following(qint64 n, const QString& what)
{
    if (n >= kLargest)
        throw db::DbError(QStringLiteral("%1 sem número livre depois de %2").arg(what, formatMemberNumber(n)));
    return formatMemberNumber(n + 1);
}

} // namespace

QString formatMemberNumber(qint64 number)
{
    return QStringLiteral("%1").arg(number, kMemberNumberWidth, 10, QLatin1Char('0'));
}

QString padMemberNumber(const QString& typed)
{
    // A text already longer than ten characters comes back uncut, and letters are padded like
    // digits, so this is no validity check.
    return typed.trimmed().rightJustified(kMemberNumberWidth, u'0');
}

bool isMemberNumberValid(const QString& typed)
{
    const auto n = numberValue(typed);
    return n && *n > 0;
}

bool automaticNumbering(db::Connection& c)
{
    return isSim(c.scalar(QStringLiteral("SELECT CODIGOSEQ FROM Sacvar")).toString());
}

QString proposedMemberNumber(db::Connection& c)
{
    // Numbers of ten digits sort as texts in number order.
    const QVariant last = c.scalar(QStringLiteral("SELECT MATRICULA FROM AlunosAtivos WHERE MATRICULA BETWEEN '0000000000' AND "
                                                  "'9999999999' ORDER BY MATRICULA DESC")
        + c.dialect().limit(1));
    if (!last.isValid())
        return formatMemberNumber(1);
    // The BETWEEN compares texts, so an entry such as "12A" can fall inside the range; it stops
    // the proposal here.
    const auto n = numberValue(last.toString());
    if (!n)
        throw db::DbError(QStringLiteral("AlunosAtivos: matrícula inválida ") + last.toString());
    return following(*n, QStringLiteral("AlunosAtivos"));
}

QString allocateMemberNumber(db::Connection& c, const QString& proposed)
{
    const QString table = QStringLiteral("MatriculaSequencial");
    if (c.transactionDepth() == 0)
        throw db::DbError(table + QStringLiteral(": número alocado fora da transação da gravação"));
    // The proposal must be valid even when the sequence already holds a number and the proposal
    // goes unused.
    const auto wanted = numberValue(proposed);
    if (!wanted || *wanted == 0)
        throw db::DbError(table + QStringLiteral(": matrícula proposta inválida ") + proposed);
    // SQLite's write transaction already keeps the other desks out; a
    // PostgreSQL row lock would not cover the first number of an empty table.
    if (c.engine() == db::Engine::PostgreSQL)
        c.exec(QStringLiteral("LOCK TABLE MatriculaSequencial IN SHARE ROW EXCLUSIVE MODE"));
    // Read only after the lock: two desks reading first would both see the same last number.
    db::Query q(c, QStringLiteral("SELECT MATRICULA FROM MatriculaSequencial"));
    q.exec();
    if (!q.next()) {
        const QString number = formatMemberNumber(*wanted);
        db::insertRow(c, table, { { QStringLiteral("MATRICULA"), number } });
        return number;
    }
    const QString stored = q.text(QStringLiteral("MATRICULA")).trimmed();
    QString number;
    // A row with a blank number takes the proposal, like an empty table, but is updated rather
    // than inserted.
    if (stored.isEmpty()) {
        number = formatMemberNumber(*wanted);
    } else {
        const auto last = numberValue(stored);
        if (!last)
            throw db::DbError(table + QStringLiteral(": número guardado inválido ") + stored);
        // The stored number wins over the proposal: stored 0000000041 with 0000000050 proposed
        // gives 0000000042.
        number = following(*last, table);
    }
    // No row changed means the number was not recorded, and the next save would get it again.
    if (db::updateRows(c, table, { { QStringLiteral("MATRICULA"), number } }, QString()) == 0)
        throw db::DbError(table + QStringLiteral(": nenhuma linha alterada"));
    return number;
}

QString MATRICULACLIENTE(const QString& matricula, long double clientNumber)
{
    // Client 7 and member 0000012345 give "0", "007" and "012345", that is 0007012345; the member
    // number's first four digits are dropped.
    return u'0' + formatFloat(QStringLiteral("000"), double(clientNumber)) + matricula.mid(4, 6);
}

} // namespace qv::members
