/*
 * Lists a member's receipts of earlier cash days and then reads what the chosen one holds. Payment
 * rows of Formarecebe are grouped into list entries; one entry goes to the second function, which
 * fills an EarlierDayReversal from scratch with an amount per kind. Both tell the user when
 * nothing can be reversed and signal it by an empty list or false. The second also sets
 * OPERADOR_ATUAL in the login globals, so it must run before look-ups that depend on the receipt's
 * operator.
 */
#include "reversals/earlierday.h"

#include "core/globals.h"
#include "core/messages.h"

#include "platform/db/dberror.h"
#include "reversals/receiptrows.h"
#include <algorithm>

namespace qv::reversals {

QList<EarlierReceipt> FILTRA_RECEBIMENTOS(db::Connection& c, const QString& matricula, const cashregister::CashRow& newest)
{
    // Days, not date-times: a receipt paid late on the register's day is of that day.
    const QString day = c.dialect().dateOf(QStringLiteral("DATA_PAGTO"));
    // Payment rows of one receipt are summed into one entry: rows of 30 and 20 give a TOTAL of 50,
    // but a different PDR or operator makes an entry of its own.
    db::Query q(c,
        QStringLiteral("SELECT NUMEROSEQUENCIAL, MATRICULA, %1 AS DIA, OPERADOR, SUM(VALOR_RPS) AS TOTAL, PDR FROM Formarecebe "
                       "WHERE MATRICULA = :PMATRICULA AND OPERACAO <> 'SHOP' AND OPERACAO <> 'BAIXA PENDENC' "
                       "AND %1 %2 :PDATA AND NUMEROSEQUENCIAL IS NOT NULL AND VALOR_RPS IS NOT NULL "
                       "GROUP BY NUMEROSEQUENCIAL, MATRICULA, %1, OPERADOR, PDR "
                       "ORDER BY DIA, NUMEROSEQUENCIAL, MATRICULA, OPERADOR, PDR")
            .arg(day, newest.termino ? QStringLiteral("<=") : QStringLiteral("<")));
    q.bind(QStringLiteral(":PMATRICULA"), matricula);
    q.bind(QStringLiteral(":PDATA"), newest.dataAbertura);
    q.exec();
    QList<EarlierReceipt> list;
    while (q.next())
        list << EarlierReceipt { q.integer(QStringLiteral("NUMEROSEQUENCIAL")), q.text(QStringLiteral("MATRICULA")),
            db::dateFromDatabase(q.value(QStringLiteral("DIA"))), q.text(QStringLiteral("OPERADOR")),
            q.money(QStringLiteral("TOTAL")), q.integer(QStringLiteral("PDR")) };
    if (list.isEmpty()) {
        MENSAGEM(kInfo, QStringLiteral("Nenhum valor a ser ESTORNADO !"));
        return {};
    }
    // Only the open register's own day is left: not before tomorrow.
    if (list.last().day == newest.dataAbertura && !newest.termino) {
        MENSAGEM(kInfo, QStringLiteral("Recebido no caixa de hoje, estorno somente amanhã !"));
        return {};
    }
    return list;
}

} // namespace qv::reversals

namespace qv::reversals {

bool PROCURA_RECEBIMENTOS(db::Connection& c, const EarlierReceipt& chosen, EarlierDayReversal& r)
{
    LoginGlobals& g = globals();
    // Started afresh so that no amount of a receipt chosen before survives; the identifying fields
    // are set before r.key() is taken from them.
    r = EarlierDayReversal();
    r.MATRICULA_ESTORNO = chosen.matricula;
    r.DATA_CAIXA = chosen.day;
    r.OPERADOR_ATUAL = chosen.operador;
    r.SEQUENCIAL_ESTORNADO = chosen.number;
    // The later look-ups and rows are the receipt's operator's.
    g.OPERADOR_ATUAL = chosen.operador;
    {
        // The amounts, the first row's bill and the last row's plan (any
        // member's on the receipt): one exchange.
        const ReceiptKey key = r.key();
        const ReceiptRows rows { key, r.SEQUENCIAL_ESTORNADO, c };
        ReceiptAmountReads amounts(c, key, r.SEQUENCIAL_ESTORNADO);
        const auto rowOf = [&](const QString& column, const QString& order) {
            return QStringLiteral("SELECT %1 FROM RECEB").arg(column) + rows.where(QStringLiteral("DATA"), false)
                + QStringLiteral(" ORDER BY ID") + order + c.dialect().limit(1);
        };
        db::Query first(c, rowOf(QStringLiteral("IdGalax"), QString()));
        first.bind(rows.params(false));
        db::Query last(c, rowOf(QStringLiteral("PLANO"), QStringLiteral(" DESC")));
        last.bind(rows.params(false));
        db::execTogether(amounts.queries() + QList<db::Query*> { &first, &last });
        amounts.read(r);
        if (first.next())
            r.IDGALAX_ESTORNO = first.text(QStringLiteral("IdGalax"));
        // A receipt without a month row, or whose last one has a NULL plan, is treated as a fee.
        r.planReceipt = last.next() && !last.value(QStringLiteral("PLANO")).isNull();
    }
    const Money kinds[] = { r.VALOR_MATRICULA, r.VALOR_REAVALIACAO, r.VALOR_FUNCIONAL, r.VALOR_MEDICA, r.VALOR_NUTRICIONISTA,
        r.VALOR_MENSAL, r.VALOR_OUTROS, r.VALOR_ARMARIO };
    // Tested while VALOR_MENSAL still holds a plan's money too; after the move further down a plan
    // receipt would look empty here.
    if (std::all_of(std::begin(kinds), std::end(kinds), [](const Money& m) { return m.isZero(); })) {
        MENSAGEM(
            kInfo, QStringLiteral("Nenhum valor a ser ESTORNADO !"), QStringLiteral("Resido diferença Plano X Mensalidade "));
        const EarlierDayReversal cleared;
        r = cleared;
        return false;
    }
    // Rounded before the sum so that the total agrees with the amount shown: 33.335 counts as
    // 33.34 in both.
    r.VALOR_MENSAL = r.VALOR_MENSAL.rounded(2, Rounding::HalfAwayFromZero);
    r.VALOR_TOTAL = r.VALOR_MATRICULA + r.VALOR_MEDICA + r.VALOR_REAVALIACAO + r.VALOR_FUNCIONAL + r.VALOR_NUTRICIONISTA
        + r.VALOR_MENSAL + r.VALOR_OUTROS + r.VALOR_ARMARIO;
    r.plan = r.planReceipt;
    // The total is already summed, so moving the amount changes only where it stands: with a month
    // amount of 300 and an enrolment of 50, VALOR_TOTAL stays 350, VALOR_PLANO becomes 300 and
    // VALOR_MENSAL 0. VALOR_PLANO_INICIAL keeps the 300 while the months are marked and unmarked.
    if (r.planReceipt) {
        r.VALOR_PLANO = r.VALOR_PLANO_INICIAL = r.VALOR_MENSAL;
        r.VALOR_MENSAL = Money();
    }
    r.hasMatricula = !r.VALOR_MATRICULA.isZero();
    r.hasMedica = !r.VALOR_MEDICA.isZero();
    r.hasFuncional = !r.VALOR_FUNCIONAL.isZero();
    r.hasReavaliacao = !r.VALOR_REAVALIACAO.isZero();
    r.hasNutricionista = !r.VALOR_NUTRICIONISTA.isZero();
    r.hasMensalPlano = !r.VALOR_MENSAL.isZero() || !r.VALOR_PLANO.isZero();
    r.hasOutros = !r.VALOR_OUTROS.isZero();
    r.hasArmario = !r.VALOR_ARMARIO.isZero();
    return true;
}

} // namespace qv::reversals
