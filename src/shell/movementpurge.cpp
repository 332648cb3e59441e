#include "shell/movementpurge.h"

#include "platform/db/connection.h"

namespace qv::shell {

const QList<MovementTable>& movementTables()
{
    static const QList<MovementTable> list = {
        {"Acesso", "DATA"},
        {"AcessoFuncionarios", "DATA"},
        {"AcessoVisitantes", "DATA"},
        {"AgendadoFuncional", "DATA"},
        {"AgendadoMedica", "DATA"},
        {"AgendadoNutricionista", "DATA"},
        {"Apagar", "DATA"},
        {"Areceber", "DATA"},
        {"BaixaPendencia", "DATA"},
        {"Balanco", "DATA"},
        {"Caixa", "DATAABERTURA"},
        {"CaixaControle", "DATA"},
        {"ControleEmail", "DATA"},
        {"ControlePersonal", "DATA"},
        {"Deposito", "DATA"},
        {"EntradaSaida", "INICIAL"},
        {"Estorno", "DATA"},
        {"Formarecebe", "DATA_PAGTO"},
        {"Funcional", "DATA_PAGTO"},
        {"HistoricoTrancamento", "LIBERADO"},
        {"LancamentoBalanco", "DATA"},
        {"LancamentoDiario", "DATA_PAGTO"},
        {"Matricula", "DATA_PAGTO"},
        {"Medica", "DATA_PAGTO"},
        {"Movimentacao", "DATA_MOV"},
        {"Mudanca", "DATA"},
        {"Nutricionista", "DATA_PAGTO"},
        {"OutrosReceb", "DATA"},
        {"PagFuncionario", "DATA"},
        {"PagFuncionarioCD", "DATA"},
        {"Pendencia", "DATA"},
        {"PlanoMensalidade", "DATA"},
        {"ReavaliacaoFuncional", "DATA_PAGTO"},
        {"Receb", "DATA"},
        {"RecebArmario", "DATA"},
        {"RecebAtividade", "DATA"},
        {"RecebimentoDiario", "DATA_PAGTO"},
        {"Sangria", "DATASANGRIA"},
        {"Suprimento", "DATASUPRIMENTO"},
        {"Trancamento", "DATA_PAGTO"},
        {"Vendas", "DATA_VENDA"},
    };
    return list;
}

void purgeMovementYear(db::Connection& c, int year)
{
    const db::Dialect& d = c.dialect();
    // A range on the column rather than its year part, so that an index on it serves.
    const db::Params range{{QStringLiteral(":INICIO"), QDate(year, 1, 1)}, {QStringLiteral(":FIM"), QDate(year + 1, 1, 1)}};
    for (const MovementTable& m : movementTables()) {
        const QString table = QString::fromLatin1(m.table);
        if (!d.tableExists(c, table))
            continue;
        QString sql = QStringLiteral("DELETE FROM %1 WHERE %2")
                          .arg(table, d.dayRange(d.ident(QString::fromLatin1(m.dateColumn)), QStringLiteral(":INICIO"),
                                                 QStringLiteral(":FIM")));
        // An open membership period is the member's present, whatever its start.
        if (table == QLatin1String("EntradaSaida"))
            sql += QStringLiteral(" AND (FINAL IS NOT NULL)");
        c.exec(sql, range);
    }
}

int oldestOpeningYear(db::Connection& c)
{
    const QDate first = db::dateFromDatabase(c.scalar(QStringLiteral("SELECT MIN(DATAABERTURA) FROM Caixa")));
    return first.isValid() ? first.year() : 0;
}

} // namespace qv::shell
