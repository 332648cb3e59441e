/*
 * Reads, replaces and deletes one employee's saved month in PagFuncionario (hours) and
 * PagFuncionarioCD (credits and debits). All three operations share the kMonth condition and its
 * parameters, so they touch the same rows. Saving clears the month first and then writes it anew,
 * adding a marker row to the hours table in some months where no day was entered. Both writers run
 * inside db::post, so a failed step leaves the old month in place.
 */
#include "staff/paymonth.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "members/alunoscopy.h"
#include "members/courtesy.h"
#include "platform/db/rows.h"
#include "staff/payhours.h"

namespace qv::staff {
namespace {

const QString kHours = QStringLiteral("PagFuncionario");
const QString kCreditsDebits = QStringLiteral("PagFuncionarioCD");
const QString kMonth = QStringLiteral("MATRICULA = :M AND ANO = :A AND MES = :S");

// Binds the placeholders of kMonth; the two must change together.
db::Params monthParams(const PayMonthKey& key)
{
    return { { QStringLiteral(":M"), key.matricula }, { QStringLiteral(":A"), key.ano }, { QStringLiteral(":S"), key.mes } };
}

// Times of day are kept on the day the shared database has always used.
QVariant storedTime(const QString& hhmm)
{
    // Text that typedTime cannot read is stored as midnight, which shownTime gives back as 00:00.
    const std::optional<QTime> t = typedTime(hhmm);
    return QDateTime(QDate(1899, 12, 30), t.value_or(QTime(0, 0)));
}

QString shownTime(const db::Query& q, const QString& column)
{
    const QDateTime t = q.dateTime(column);
    return timeText(t.isValid() ? t.time() : QTime(0, 0));
}

void deleteMonth(db::Posting& p, const PayMonthKey& key)
{
    // One step per table, so that a failure is told with the table's name.
    for (const QString& table : { kHours, kCreditsDebits })
        p.step(table, [&] { p.db().exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, kMonth), monthParams(key)); });
}

} // namespace

QDate payDay(db::Connection& c)
{
    const QDate d = members::courtesyDate(c);
    return d == members::kZeroDate ? Clock::today() : d;
}

PayMonth readPayMonth(db::Connection& c, const PayMonthKey& key)
{
    PayMonth month;
    month.total = QStringLiteral("00:00");
    db::Query h(c,
        QStringLiteral("SELECT DIA, HORA_ENTRADA, HORA_SAIDA, HORA_DIA, TOTAL_HORA FROM PagFuncionario WHERE ") + kMonth
            + QStringLiteral(" ORDER BY ID"));
    h.bind(monthParams(key)).exec();
    while (h.next()) {
        month.days << DayLine { h.text(QStringLiteral("DIA")).trimmed(), shownTime(h, QStringLiteral("HORA_ENTRADA")),
            shownTime(h, QStringLiteral("HORA_SAIDA")), shownTime(h, QStringLiteral("HORA_DIA")) };
        // The last row wins, but savePayMonth stamps the same total on each row of a month, so it
        // does not matter which one is read.
        month.total = h.text(QStringLiteral("TOTAL_HORA"));
    }
    db::Query d(c,
        QStringLiteral("SELECT DATA, DESCRICAO, TIPO, VALOR FROM PagFuncionarioCD WHERE ") + kMonth
            + QStringLiteral(" ORDER BY ID"));
    d.bind(monthParams(key)).exec();
    while (d.next())
        month.lines << CreditDebitLine { formatDate(d.date(QStringLiteral("DATA"))), d.text(QStringLiteral("DESCRICAO")),
            d.text(QStringLiteral("TIPO")), valueText(d.money(QStringLiteral("VALOR"))) };
    return month;
}

db::PostingResult savePayMonth(db::Connection& c, const PayMonthKey& key, const PayMonth& month)
{
    return db::post(c, [&](db::Posting& p) {
        // The old rows go first, in the same transaction, so saving twice does not double the
        // month.
        deleteMonth(p, key);
        // The salary and type as they are now: a month saved again takes the new salary.
        db::Query e(c, QStringLiteral("SELECT SALARIO, TIPO FROM Funcionarios WHERE MATRICULA = :M"));
        e.bind(QStringLiteral(":M"), key.matricula);
        // An employee who is not found gets salary 0 and no "32" row, since monthly stays false.
        const bool found = e.first();
        const QVariant salario = found ? e.money(QStringLiteral("SALARIO")).toVariant() : QVariant(0.0);
        const bool monthly = found && e.text(QStringLiteral("TIPO")) == QLatin1String("M");

        const LoginGlobals& g = globals();
        const QDate today = payDay(c);
        // Each hours row, day or marker, repeats the month's total, the salary, the user and the
        // branch, so a reader can take the total from a single row.
        const auto hoursRow = [&](const QString& dia, const QString& entrada, const QString& saida, const QString& horas) {
            return db::Values { { QStringLiteral("MATRICULA"), key.matricula }, { QStringLiteral("ANO"), key.ano },
                { QStringLiteral("MES"), key.mes }, { QStringLiteral("DIA"), dia }, { QStringLiteral("DATA"), today },
                { QStringLiteral("HORA_ENTRADA"), storedTime(entrada) }, { QStringLiteral("HORA_SAIDA"), storedTime(saida) },
                { QStringLiteral("HORA_DIA"), storedTime(horas) }, { QStringLiteral("TOTAL_HORA"), month.total },
                { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() }, { QStringLiteral("SALARIO"), salario },
                { QStringLiteral("FILIAL"), g.FILIAL_ATUAL } };
        };
        bool dayWritten = false;
        for (const DayLine& line : month.days) {
            // Lines without a day are passed over; among them are the empty markers that
            // readPayMonth returns, which are made afresh below if still due.
            if (line.dia.trimmed().isEmpty())
                continue;
            p.insert(kHours, hoursRow(line.dia, line.entrada, line.saida, line.horas));
            dayWritten = true;
        }
        // The marker rows are part of the credits and debits step.
        p.step(kCreditsDebits, [&] {
            // The receipt and the list find an employee only through a row in the hours table, so
            // a month with credits or debits but no day needs one marker row there.
            bool lineWritten = false;
            for (const CreditDebitLine& line : month.lines) {
                if (line.data.trimmed().isEmpty())
                    continue;
                // An unreadable date or a value not above zero fails the step and so the whole
                // save, whereas a line with an empty date is merely skipped.
                const QDate data = parseDate(line.data);
                const std::optional<Money> valor = creditDebitValue(line.valor);
                if (!data.isValid() || !valor)
                    throw db::DbError(QStringLiteral("linha de crédito/débito ilegível: ") + line.data + u' ' + line.valor);
                // An empty day, not NULL, as the marker has always been kept.
                if (!dayWritten && !lineWritten)
                    db::insertRow(c, kHours, hoursRow(QStringLiteral(""), QString(), QString(), QString()));
                db::insertRow(c, kCreditsDebits,
                    { { QStringLiteral("MATRICULA"), key.matricula }, { QStringLiteral("ANO"), key.ano },
                        { QStringLiteral("MES"), key.mes }, { QStringLiteral("DATA"), data },
                        { QStringLiteral("DESCRICAO"), line.descricao }, { QStringLiteral("TIPO"), line.tipo },
                        { QStringLiteral("VALOR"), valor->toVariant() }, { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() },
                        { QStringLiteral("FILIAL"), g.FILIAL_ATUAL } });
                // Keeps the empty marker to one row and rules out the "32" row below.
                lineWritten = true;
            }
            // Nothing was entered for a monthly employee: day "32", past the end of any month,
            // keeps him in the month with his salary. For an hourly one no row is written, and the
            // month reads back with total 00:00.
            if (!dayWritten && !lineWritten && monthly)
                db::insertRow(c, kHours, hoursRow(QStringLiteral("32"), QString(), QString(), QString()));
        });
        return true;
    });
}

db::PostingResult deletePayMonth(db::Connection& c, const PayMonthKey& key)
{
    return db::post(c, [&](db::Posting& p) {
        deleteMonth(p, key);
        return true;
    });
}

} // namespace qv::staff
