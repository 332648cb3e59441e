/*
 * Deletes old rows from the movement tables, one table at a time, by a date range on the column
 * the lists pair with each table. purgeMovementYear walks the shorter list and hands each entry to
 * purgeMovementRows, which builds a single DELETE and passes over tables the database lacks.
 * Nothing here opens or commits a transaction, so a caller that purges several tables must hold
 * one around the whole run.
 */
#include "shell/movementpurge.h"

#include "platform/db/connection.h"

namespace qv::shell {

const QList<MovementTable>& movementTables()
{
    static const QList<MovementTable> list = {
        { "Acesso", "DATA" },
        { "AcessoFuncionarios", "DATA" },
        { "AcessoVisitantes", "DATA" },
        { "AgendadoFuncional", "DATA" },
        { "AgendadoMedica", "DATA" },
        { "AgendadoNutricionista", "DATA" },
        { "Apagar", "DATA" },
        { "Areceber", "DATA" },
        { "BaixaPendencia", "DATA" },
        { "Balanco", "DATA" },
        { "Caixa", "DATAABERTURA" },
        { "CaixaControle", "DATA" },
        { "ControleEmail", "DATA" },
        { "ControlePersonal", "DATA" },
        { "Deposito", "DATA" },
        { "EntradaSaida", "INICIAL" },
        { "Estorno", "DATA" },
        { "Formarecebe", "DATA_PAGTO" },
        { "Funcional", "DATA_PAGTO" },
        { "HistoricoTrancamento", "LIBERADO" },
        { "LancamentoBalanco", "DATA" },
        { "LancamentoDiario", "DATA_PAGTO" },
        { "Matricula", "DATA_PAGTO" },
        { "Medica", "DATA_PAGTO" },
        { "Movimentacao", "DATA_MOV" },
        { "Mudanca", "DATA" },
        { "Nutricionista", "DATA_PAGTO" },
        { "OutrosReceb", "DATA" },
        { "PagFuncionario", "DATA" },
        { "PagFuncionarioCD", "DATA" },
        { "Pendencia", "DATA" },
        { "PlanoMensalidade", "DATA" },
        { "ReavaliacaoFuncional", "DATA_PAGTO" },
        { "Receb", "DATA" },
        { "RecebArmario", "DATA" },
        { "RecebAtividade", "DATA" },
        { "RecebimentoDiario", "DATA_PAGTO" },
        { "Sangria", "DATASANGRIA" },
        { "Suprimento", "DATASUPRIMENTO" },
        { "Trancamento", "DATA_PAGTO" },
        { "Vendas", "DATA_VENDA" },
    };
    return list;
}

const QList<MovementTable>& yearlyPurgeTables()
{
    // Built from movementTables(), so a table added there is purged here too, ahead of the eight
    // log tables.
    static const QList<MovementTable> list = movementTables()
        + QList<MovementTable> {
              { "FrequenciaTurma", "DATA" },
              { "AlunosExcluidos", "DATA" },
              { "FrequenciaAula", "DATA" },
              { "TeleAusentes", "DATA" },
              { "TeleNovos", "DATA" },
              { "TeleRetornos", "DATA" },
              { "TeleInadimplentes", "DATA" },
              { "TransfCC", "DATA" },
          };
    return list;
}

void purgeMovementRows(db::Connection& c, const MovementTable& m, const QDate& from, const QDate& before)
{
    const db::Dialect& d = c.dialect();
    const QString table = QString::fromLatin1(m.table);
    // Without this test the DELETE on an absent table would throw and end the purge there.
    if (!d.tableExists(c, table))
        return;
    const QString column = d.ident(QString::fromLatin1(m.dateColumn));
    // A range on the column rather than its year part, so that an index on it serves.
    db::Params range { { QStringLiteral(":FIM"), before } };
    QString sql = QStringLiteral("DELETE FROM %1 WHERE ").arg(table);
    // With no valid start, everything before the end date goes. :INICIO is bound only in the
    // branch whose SQL names it, while :FIM stands in both.
    if (from.isValid()) {
        sql += d.dayRange(column, QStringLiteral(":INICIO"), QStringLiteral(":FIM"));
        range << db::Param(QStringLiteral(":INICIO"), from);
    } else {
        sql += QStringLiteral("(%1 < :FIM)").arg(column);
    }
    // An open membership period is the member's present, whatever its start.
    if (table == QLatin1String("EntradaSaida"))
        sql += QStringLiteral(" AND (FINAL IS NOT NULL)");
    c.exec(sql, range);
}

void purgeMovementYear(db::Connection& c, int year)
{
    // The end day is excluded: for 2023 a row of 31/12/2023 at 23:59 goes and one of 01/01/2024 at
    // 00:00 stays.
    for (const MovementTable& m : movementTables())
        purgeMovementRows(c, m, QDate(year, 1, 1), QDate(year + 1, 1, 1));
}

int oldestOpeningYear(db::Connection& c)
{
    // MIN over an empty Caixa gives NULL, which makes no valid date and so ends as 0.
    const QDate first = db::dateFromDatabase(c.scalar(QStringLiteral("SELECT MIN(DATAABERTURA) FROM Caixa")));
    return first.isValid() ? first.year() : 0;
}

} // namespace qv::shell
