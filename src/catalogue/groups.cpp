/*
 * Configures the register and query windows for product groups, a table with just a code and a
 * description. The code column is called GRUPO, not CODIGO as in the other catalogue tables, and
 * both configs have to be told so. No checks or guards are added here, so the record is described
 * entirely by its settings.
 */
#include "catalogue/registers.h"

namespace qv::catalogue {

ui::RegisterConfig groupsRegister()
{
    ui::RegisterConfig c;
    c.windowClass = QStringLiteral("TFRMREGRUPOS");
    c.entity = QStringLiteral("GRUPOS");
    c.table = QStringLiteral("Grupo");
    c.title = QStringLiteral("Grupos");
    c.captionInsert = QStringLiteral("INCLUSÃO DE GRUPO");
    c.captionEdit = QStringLiteral("ALTERAÇÃO DE GRUPO");
    c.captionDelete = QStringLiteral("EXCLUSÃO DE GRUPO");
    c.captionQuery = QStringLiteral("CONSULTA DE GRUPOS");
    // Replaces the usual code column. The grid below, and rangeColumn, grid, SQL and printColumns
    // in groupsQuery, use the same name; renaming the column means changing all of them together.
    c.codeColumn = QStringLiteral("GRUPO");
    // Groups are shared by every branch.
    c.hasBranch = false;
    auto descricao = ui::RegisterField::make(ui::RegisterField::Kind::Text, QStringLiteral("DESCRICAO"),
        QStringLiteral("DBEDTDESCRICAO"), QStringLiteral("Descrição"), QStringLiteral("Descrição"), 20);
    c.fields = { descricao };
    c.grid = { { QStringLiteral("Grupo"), QStringLiteral("GRUPO"), QString(), Qt::AlignCenter },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") } };
    // Builds a new help window at each call and returns it as a plain pointer; the register window
    // is passed along as the last argument.
    c.helpWindow = [](ui::RegisterWindow& w) {
        return new ui::HelpWindow(QStringLiteral("TFRMAJUDAGRUPOS"), QStringLiteral("Ajuda - GRUPOS"),
            QStringLiteral("Ajuda de Grupos"),
            { QStringLiteral("Neste formulário são cadastrados todos os GRUPOS de produtos:"),
                QStringLiteral("Código  - Determina um código para cada GRUPO.   Ex.: 1 . . . 99"),
                QStringLiteral("Descrição  - Determina um nome para cada GRUPO.   Ex.: Cantina, Botique, Almoxerifado") },
            &w);
    };
    return c;
}

ui::QueryConfig groupsQuery()
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMCONSULTAGRUPOS");
    q.caption = QStringLiteral("Consulta de Grupos");
    q.entity = QStringLiteral("GRUPOS");
    q.table = QStringLiteral("Grupo");
    q.detail = QStringLiteral("Grupos");
    q.groupTitle = QStringLiteral(" Intervalo de Grupos ");
    // Must name the column that the WHERE clause in sql filters on; here it is GRUPO as well.
    q.rangeColumn = QStringLiteral("GRUPO");
    q.nameColumn = QStringLiteral("DESCRICAO");
    q.emptyTableMessage = false;
    q.emptyRange = ui::QueryConfig::EmptyRange::None;
    q.ownHandlers = true;
    q.grid
        = { { QStringLiteral("Código"), QStringLiteral("GRUPO") }, { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") } };
    // GRUPO is both the table and its code column. The two limits are inclusive, so giving the
    // same code twice lists just that group.
    q.sql = QStringLiteral("SELECT GRUPO, DESCRICAO FROM GRUPO WHERE (GRUPO >= :MINICIAL) AND (GRUPO <= :MFINAL) ORDER BY GRUPO");
    q.reportTitle = QStringLiteral("Consulta de Grupos");
    q.printColumns = [] {
        return QList<report::Column> { { QStringLiteral("Código"), QStringLiteral("GRUPO"), 20 },
            { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 80 } };
    };
    q.browseCaption = QStringLiteral("Grupos");
    return q;
}

} // namespace qv::catalogue
