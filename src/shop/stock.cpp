#include "shop/stock.h"

#include "core/dates.h"
#include "core/globals.h"
#include "platform/db/dberror.h"

namespace qv::shop {
db::PostingResult postMovement(db::Connection& c, const StockMovement& m)
{
    const QString table = QStringLiteral("Movimentacao");
    return db::post(c, [&](db::Posting& p) {
        p.step(table, [&] {
            QString sets;
            if (m.credit) {
                const QString figure
                    = m.evento == QLatin1String(kPurchaseEvent) ? QStringLiteral("COMPRAS") : QStringLiteral("ENTRADAS");
                sets = QStringLiteral("SALDO = COALESCE(SALDO, 0) + :MQ, %1 = COALESCE(%1, 0) + :MQ, PRECO_VENDA = :MPRECO")
                           .arg(figure);
            } else {
                sets = QStringLiteral("SALDO = COALESCE(SALDO, 0) - :MQ, SAIDAS = COALESCE(SAIDAS, 0) + :MQ");
            }
            db::Params params { { QStringLiteral(":MQ"), double(m.quantity) }, { QStringLiteral(":MCUSTO"), m.cost },
                { QStringLiteral(":MCODIGO"), m.produto } };
            if (m.credit)
                params.append({ QStringLiteral(":MPRECO"), m.price.toVariant() });
            if (c.exec(QStringLiteral("UPDATE Produtos SET %1, ULTIMO_CUSTO = :MCUSTO WHERE CODIGO = :MCODIGO").arg(sets), params)
                == 0)
                throw db::DbError(QStringLiteral("Produtos: produto não encontrado"));
            db::insertRow(c, table,
                { { QStringLiteral("DATA_MOV"), m.date }, { QStringLiteral("HISTORICO"), m.historico },
                    { QStringLiteral("EVENTO"), m.evento }, { QStringLiteral("PRODUTO"), m.produto },
                    { QStringLiteral("QUANTIDADE"), double(m.quantity) }, { QStringLiteral("VALOR_UNITARIO"), m.cost },
                    { QStringLiteral("USUARIO"), globals().USUARIO_ATUAL.str() },
                    { QStringLiteral("FORNECEDOR"), m.credit ? m.fornecedor : QString() } });
        });
        return true;
    });
}

std::optional<StockCount> lastCount(db::Connection& c)
{
    db::Query q(
        c, QStringLiteral("SELECT ID, DATA, BALANCO_ABERTO, HISTORICO FROM Balanco ORDER BY ID DESC") + c.dialect().limit(1));
    if (!q.first())
        return std::nullopt;
    StockCount b;
    b.id = q.value(QStringLiteral("ID")).toLongLong();
    b.date = q.date(QStringLiteral("DATA"));
    b.open = q.integer(QStringLiteral("BALANCO_ABERTO")) == 1;
    b.historico = q.text(QStringLiteral("HISTORICO"));
    return b;
}

std::optional<CountRefusal> openingRefusal(const std::optional<StockCount>& last, const QDate& date, const QString& historico)
{
    if (historico.trimmed().isEmpty())
        return CountRefusal { QStringLiteral("Historico"), false };
    if (!last)
        return std::nullopt;
    const QString day = last->date.toString(kDateFormat);
    if (last->open)
        return CountRefusal { QStringLiteral("Balanço do dia ") + day + QStringLiteral(" não foi fechado"), true };
    if (last->date > date)
        return CountRefusal { QStringLiteral("Data não pode ser retroativa a do último balanço"), false };
    if (last->date == date)
        return CountRefusal { QStringLiteral("Balanço do dia ") + day + QStringLiteral(" já fechado"), false };
    return std::nullopt;
}

db::PostingResult openCount(db::Connection& c, const QDate& date, const QString& historico)
{
    return db::post(c, [&](db::Posting& p) {
        p.insert(QStringLiteral("Balanco"),
            { { QStringLiteral("DATA"), date }, { QStringLiteral("BALANCO_ABERTO"), 1 },
                { QStringLiteral("HISTORICO"), historico } });
        return true;
    });
}

db::PostingResult recordCount(
    db::Connection& c, const QString& codigo, const QString& descricao, const QDate& date, double quantity)
{
    const QString table = QStringLiteral("LancamentoBalanco");
    return db::post(c, [&](db::Posting& p) {
        p.step(table, [&] {
            const db::Params key { { QStringLiteral(":MCODIGO"), codigo }, { QStringLiteral(":MDATA"), date } };
            const QVariant id
                = c.scalar(QStringLiteral("SELECT ID FROM LancamentoBalanco WHERE CODIGO = :MCODIGO AND DATA = :MDATA"), key);
            const db::Values values { { QStringLiteral("CODIGO"), codigo }, { QStringLiteral("DESCRICAO"), descricao },
                { QStringLiteral("CONTAGEM"), quantity }, { QStringLiteral("DATA"), date } };
            if (id.isNull()) {
                db::insertRow(c, table, values);
            } else if (db::updateRows(c, table, values, QStringLiteral("ID = :MID"), { { QStringLiteral(":MID"), id } }) == 0) {
                throw db::DbError(QStringLiteral("LancamentoBalanco: contagem não encontrada"));
            }
        });
        return true;
    });
}

db::PostingResult calculateCount(db::Connection& c, const QDate& date)
{
    const QString table = QStringLiteral("LancamentoBalanco");
    return db::post(c, [&](db::Posting& p) {
        p.step(table, [&] {
            // A counted code no longer in the products is calculated as all zero.
            QStringList sets;
            for (const char* column : { "SALDO_INICIAL", "COMPRAS", "VENDAS", "ENTRADAS", "SAIDAS" })
                sets << QStringLiteral(
                    "%1 = COALESCE((SELECT P.%1 FROM Produtos P WHERE P.CODIGO = LancamentoBalanco.CODIGO), 0)")
                            .arg(QString::fromLatin1(column));
            const db::Params day { { QStringLiteral(":MDATA"), date } };
            c.exec(
                QStringLiteral("UPDATE LancamentoBalanco SET %1 WHERE DATA = :MDATA").arg(sets.join(QStringLiteral(", "))), day);
            c.exec(QStringLiteral(
                       "UPDATE LancamentoBalanco SET SALDO_ATUAL = SALDO_INICIAL + COMPRAS + ENTRADAS - (SAIDAS + VENDAS) "
                       "WHERE DATA = :MDATA"),
                day);
            // The difference is taken from the book balance's absolute value.
            c.exec(QStringLiteral("UPDATE LancamentoBalanco SET DIFERENCA_SALDO = COALESCE(CONTAGEM, 0) - ABS(SALDO_ATUAL) WHERE "
                                  "DATA = :MDATA"),
                day);
        });
        return true;
    });
}

db::PostingResult closeCount(db::Connection& c, const StockCount& count)
{
    return db::post(c, [&](db::Posting& p) {
        const db::Params day { { QStringLiteral(":MDATA"), count.date } };
        // Every counted product at once: SALDO (JSALDO) and SALDO_INICIAL
        // (JSALDO_INICIAL) both take the count, the movements start again.
        p.step(QStringLiteral("Produtos"), [&] {
            const QString counted = QStringLiteral(
                "(SELECT L.CONTAGEM FROM LancamentoBalanco L WHERE L.CODIGO = Produtos.CODIGO AND L.DATA = :MDATA)");
            c.exec(QStringLiteral(
                       "UPDATE Produtos SET SALDO = %1, SALDO_INICIAL = %1, COMPRAS = 0, VENDAS = 0, ENTRADAS = 0, SAIDAS = 0 "
                       "WHERE CODIGO IN (SELECT CODIGO FROM LancamentoBalanco WHERE DATA = :MDATA)")
                       .arg(counted),
                day);
        });
        p.update(QStringLiteral("Balanco"), { { QStringLiteral("BALANCO_ABERTO"), 0 } }, QStringLiteral("ID = :MID"),
            { { QStringLiteral(":MID"), count.id } });
        return true;
    });
}

} // namespace qv::shop
