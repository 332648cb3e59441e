/*
 * Grants a member a free month or takes it back, keeping two tables in step: RECEB, with one row
 * per posting, and RECEBE, with one row per member and year that holds the months. CORTESIA is the
 * entry point: it opens a transaction, reads the year row again, decides whether the change is
 * still allowed, and then calls include or cancel. Both helpers rely on that transaction and do
 * not commit themselves.
 */
#include "members/courtesy.h"

#include "core/exceptionlog.h"
#include "core/globals.h"
#include "members/alunoscopy.h"
#include "members/paidmonths.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"

namespace qv::members {

QDate courtesyDate(db::Connection& c)
{
    // MAX over an empty table yields null, which becomes an invalid date and so falls back to
    // kZeroDate.
    const QDate d = db::dateFromDatabase(c.scalar(QStringLiteral("SELECT MAX(DATAABERTURA) FROM Caixa")));
    return d.isValid() ? d : kZeroDate;
}

namespace {

void include(db::Connection& c, const QString& matricula, int month, int year, const QDate& date)
{
    const LoginGlobals& g = globals();
    const QString mes = monthText(month);
    const QString ano = yearText(year);
    db::insertRow(c, QStringLiteral("RECEB"),
        { { QStringLiteral("NumeroSequencial"), 0 }, { QStringLiteral("MATRICULA"), matricula }, { QStringLiteral("MES"), mes },
            { QStringLiteral("ANO"), ano }, { QStringLiteral("DATA"), date },
            { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() }, { QStringLiteral("OPERADOR"), QStringLiteral("RE") },
            { QStringLiteral("RECEPCIONISTA"), QStringLiteral("RE") }, { QStringLiteral("FILIAL"), g.FILIAL_ATUAL },
            { QStringLiteral("PDR"), g.NUMERO_PDR }, { QStringLiteral("MODALIDADE"), QStringLiteral("00") },
            { QStringLiteral("DESCRICAO"), QStringLiteral("CORTESIA") }, { QStringLiteral("VALOR"), 0 },
            { QStringLiteral("ACRESCIMO"), 0 }, { QStringLiteral("DESCONTO"), 0 }, { QStringLiteral("VALOR_CADASTRO"), 0 },
            { QStringLiteral("COMISSAO_MENSAL_PLANO"), 0 }, { QStringLiteral("COMISSAO_RENOVACAO_PLANO"), 0 },
            { QStringLiteral("TURMA_A"), QString() }, { QStringLiteral("TURMA_B"), QString() },
            { QStringLiteral("TURMA_C"), QString() }, { QStringLiteral("TURMA_D"), QString() },
            { QStringLiteral("TURMA_E"), QString() }, { QStringLiteral("TURMA_F"), QString() } });
    // The year row must be there before writeMonth fills one of its months, so a member's first
    // posting of a year creates it with just its key.
    if (!readYearRow(c, matricula, year))
        db::insertRow(
            c, QStringLiteral("RECEBE"), { { QStringLiteral("MATRICULA"), matricula }, { QStringLiteral("ANO"), ano } });
    // The value is not set and keeps its default. That is how a courtesy differs later from a
    // month paid with money.
    PaidMonth courtesy;
    courtesy.label = date.toString(QStringLiteral("dd/MM/yyyy"));
    courtesy.receptionist = QStringLiteral("RE");
    courtesy.operatorCode = QStringLiteral("RE");
    courtesy.user = g.USUARIO_ATUAL.str();
    writeMonth(c, matricula, year, month, courtesy);
}

void cancel(db::Connection& c, const QString& matricula, int month, int year, bool hasYearRow)
{
    // MIN(ID) limits the delete to one row, the oldest, if several match. With no match the
    // subquery is null and nothing is deleted.
    c.exec(QStringLiteral(
               "DELETE FROM RECEB WHERE ID = (SELECT MIN(ID) FROM RECEB WHERE MATRICULA = :M AND ANO = :A AND MES = :MES)"),
        { { QStringLiteral(":M"), matricula }, { QStringLiteral(":A"), yearText(year) },
            { QStringLiteral(":MES"), monthText(month) } });
    // Writing a default PaidMonth clears the month; without a year row there is nothing to clear.
    if (hasYearRow)
        writeMonth(c, matricula, year, month, PaidMonth {});
}

} // namespace

CourtesyResult CORTESIA(db::Connection& c, const QString& matricula, const QString& mes, const QString& ano, const QString& tipo)
{
    const int month = mes.toInt();
    const int year = ano.toInt();
    try {
        // Opened before the reads, so that the check and the writes belong together. The early
        // return below leaves without a commit.
        db::Transaction t(c);
        const QDate date = courtesyDate(c);
        const auto row = readYearRow(c, matricula, year);
        // The panels were read a while ago: a month paid since is never overwritten.
        const bool including = tipo == u"I";
        // Including refuses a month paid in any way, while cancelling refuses only one with money
        // in it. A month paid with 80 stops both; a courtesy, with value 0, stops a second include
        // but lets the cancel through. Without a year row neither is refused.
        if (row && (including ? row->month(month).isPaid() : row->month(month).value > Money()))
            return CourtesyResult::MonthPaid;
        if (including)
            include(c, matricula, month, year, date);
        else
            cancel(c, matricula, month, year, row.has_value());
        t.commit();
        return CourtesyResult::Committed;
    } catch (const std::exception& e) {
        // Exceptions derived from std::exception end here, so the caller learns of a database
        // error through Failed and needs no handler of its own.
        exceptionlog::append(QString::fromUtf8(e.what()));
        return CourtesyResult::Failed;
    }
}

} // namespace qv::members
