/*
 * Configures the register and query windows for operators, who are described by a code and a name.
 * Both functions only fill in settings and return them by value; no field rules, checks or delete
 * guards are added. The text column is NOME, where the other catalogue tables use DESCRICAO, so
 * the field, the grids, the SELECT and the report all refer to NOME.
 */
#include "catalogue/registers.h"

namespace qv::catalogue {

ui::RegisterConfig operatorsRegister()
{
    ui::RegisterConfig c;
    c.windowClass = QStringLiteral("TFRMOPERADORES");
    c.entity = QStringLiteral("OPERADORES");
    c.table = QStringLiteral("Operadores");
    c.title = QStringLiteral("Operadores");
    c.captionInsert = QStringLiteral("INCLUSÃO DE OPERADOR");
    c.captionEdit = QStringLiteral("ALTERAÇÃO DE OPERADOR");
    c.captionDelete = QStringLiteral("EXCLUSÃO DE OPERADOR");
    c.captionQuery = QStringLiteral("CONSULTA DE OPERADORES");
    // The single field of the record, besides the code. The column name is its key and has to
    // match the one used in the grid below.
    c.fields = { ui::RegisterField::make(ui::RegisterField::Kind::Text, QStringLiteral("NOME"), QStringLiteral("DBEDTNOME"),
        QStringLiteral("Nome do Operador"), QStringLiteral("Nome"), 20) };
    c.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO"), QString(), Qt::AlignCenter },
        { QStringLiteral("Nome do Operador"), QStringLiteral("NOME") } };
    c.helpWindow = [](ui::RegisterWindow& w) {
        return new ui::HelpWindow(QStringLiteral("TFRMAJUDAOPERA"), QStringLiteral("Ajuda - OPERADORES"),
            QStringLiteral("Ajuda de Operadores"),
            { QStringLiteral("Neste formulário são cadastrados todos os  OPERADORES de sua  academia:"),
                QStringLiteral("Código  - Determina um código para cada OPERADOR.   Ex.:  1 .. 99"),
                QStringLiteral("Descrição  - Determina um nome para cada OPERADOR."),
                QStringLiteral("        Ex.: JOSÉ, MARIA, ANA, PAULO"),
                QStringLiteral("* OPERADOR -  Responsável pelos recebimentos de cada turno"),
                QStringLiteral("- Podendo ser aberto e fechado somente um vez por dia.") },
            &w);
    };
    return c;
}

ui::QueryConfig operatorsQuery()
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMCONSULTAOPERADORES");
    q.caption = QStringLiteral("Consulta de Operadores");
    q.entity = QStringLiteral("OPERADORES");
    q.table = QStringLiteral("Operadores");
    q.detail = QStringLiteral("Operadores");
    q.groupTitle = QStringLiteral(" Intervalo de Operadores ");
    q.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO") }, { QStringLiteral("Nome"), QStringLiteral("NOME") } };
    // The named parameters are the inclusive ends of the code range: from 03 to 07 gives five
    // codes if all exist. ORDER BY keeps the list in code order, whatever order the rows were
    // inserted in.
    q.sql = QStringLiteral(
        "SELECT CODIGO, NOME FROM OPERADORES WHERE (CODIGO >= :MINICIAL) AND (CODIGO <= :MFINAL) ORDER BY CODIGO");
    q.reportTitle = QStringLiteral("Consulta de Operadores");
    // Each entry gives caption, source column and width. A column named here must also be in the
    // SELECT above, since that is where the values come from.
    q.printColumns = [] {
        return QList<report::Column> { { QStringLiteral("Código"), QStringLiteral("CODIGO"), 20 },
            { QStringLiteral("Operador"), QStringLiteral("NOME"), 100 } };
    };
    q.browseCaption = QStringLiteral("Operadores");
    return q;
}

} // namespace qv::catalogue
