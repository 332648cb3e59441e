/*
 * Builds the settings for two screens over the EVENTOS table: a register window for inserting,
 * altering and deleting events, and a query window that lists and prints a range of codes. Each
 * function fills a config and returns it by value. The lambdas stored in it capture nothing, so
 * they stay valid after the function returns, and they work on the window passed in at each call.
 * Alter and delete go through one shared test on the current row's code.
 */
#include "catalogue/registers.h"

#include "core/messages.h"

namespace qv::catalogue {
namespace {

// The events "01" and "99" belong to the stock windows: neither altered nor deleted here.
bool reserved(ui::RegisterWindow& w)
{
    // The code is compared as text, so only the two-character forms match: "01" is reserved, while
    // a value that reads "1" or "001" is not.
    const QString code = w.rowValue(QStringLiteral("CODIGO")).toString();
    return code == QLatin1String("01") || code == QLatin1String("99");
}

} // namespace

ui::RegisterConfig eventsRegister()
{
    using Kind = ui::RegisterField::Kind;
    ui::RegisterConfig c;
    c.windowClass = QStringLiteral("TFRMREEVENTOS");
    c.entity = QStringLiteral("EVENTOS");
    c.table = QStringLiteral("Eventos");
    c.title = QStringLiteral("Eventos");
    c.captionInsert = QStringLiteral("INCLUSÃO DE EVENTO");
    c.captionEdit = QStringLiteral("ALTERAÇÃO DE EVENTO");
    c.captionDelete = QStringLiteral("EXCLUSÃO DE EVENTO");
    c.captionQuery = QStringLiteral("CONSULTA DE EVENTOS");
    c.hasBranch = false;

    auto descricao = ui::RegisterField::make(Kind::Text, QStringLiteral("DESCRICAO"), QStringLiteral("DBEDTDESCRICAO"),
        QStringLiteral("Descrição"), QStringLiteral("Descrição"), 30);
    // The type is chosen in its group: Confirma asks for it when it is missing.
    descricao.next = [](ui::RegisterWindow&) { return QStringLiteral("BBNCONFIRMA"); };
    auto tipo = ui::RegisterField::make(Kind::Choice, QStringLiteral("TIPO"), QStringLiteral("DBRGTIPO"),
        QStringLiteral(" Tipo "), QStringLiteral("Tipo (Crédito ou Débito)"));
    // Each entry pairs a caption with a one-letter code, C or D. The same column is shown in the
    // grid and printed in the report.
    tipo.choices = { QStringLiteral("Crédito=C"), QStringLiteral("Débito=D") };
    c.fields = { descricao, tipo };
    c.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO"), QString(), Qt::AlignCenter },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") },
        { QStringLiteral("Tipo"), QStringLiteral("TIPO"), QString(), Qt::AlignCenter } };

    // False turns the alteration down, and the user has already been told why by the message shown
    // here. The row is judged at the moment of the call, so moving to another row needs no reset.
    c.canAlter = [](ui::RegisterWindow& w) {
        if (reserved(w)) {
            MENSAGEM(kInfo, MENSAGENS(26), QStringLiteral("Eventos"));
            return false;
        }
        return true;
    };
    // Same test as canAlter with a message of its own; a new reserved code therefore needs adding
    // only in reserved().
    c.canDelete = [](ui::RegisterWindow& w) {
        if (reserved(w)) {
            MENSAGEM(kInfo, MENSAGENS(63), QStringLiteral("Eventos"));
            return false;
        }
        return true;
    };
    c.helpWindow = [](ui::RegisterWindow& w) {
        return new ui::HelpWindow(QStringLiteral("TFRMAJUDAEVENTOS"), QStringLiteral("Ajuda - EVENTOS"),
            QStringLiteral("Ajuda de Eventos"),
            { QStringLiteral("Neste formulário são cadastrados todos os EVENTOS de estoque:"),
                QStringLiteral("Código  - Determina um código para cada EVENTO.   Ex.:  2 .. 98"),
                QStringLiteral("Descrição  - Determina um nome para cada EVENTO.   Ex.: ENTRADA POR COMPRA, DEVOLUÇÃO"),
                QStringLiteral("Tipo  - Crédito soma ao estoque, Débito retira do estoque."),
                QStringLiteral("* Os EVENTOS 01 e 99 não podem ser alterados nem excluídos.") },
            &w);
    };
    return c;
}

ui::QueryConfig eventsQuery()
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMCONSULTAEVENTOS");
    q.caption = QStringLiteral("Consulta de Eventos");
    q.entity = QStringLiteral("EVENTOS");
    q.table = QStringLiteral("Eventos");
    q.detail = QStringLiteral("Eventos");
    q.groupTitle = QStringLiteral(" Intervalo de Eventos ");
    q.nameColumn = QStringLiteral("DESCRICAO");
    q.emptyTableMessage = false;
    q.emptyRange = ui::QueryConfig::EmptyRange::None;
    q.ownHandlers = true;
    q.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO") },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") } };
    // Both ends are included: with 02 and 05 as limits, events 02 and 05 are listed too. A first
    // code above the last one selects nothing. TIPO is not in the grid, but printColumns needs it,
    // so it must stay in the SELECT.
    q.sql = QStringLiteral(
        "SELECT CODIGO, DESCRICAO, TIPO FROM EVENTOS WHERE (CODIGO >= :MINICIAL) AND (CODIGO <= :MFINAL) ORDER BY CODIGO");
    q.reportTitle = QStringLiteral("Consulta de Eventos");
    q.printColumns = [] {
        return QList<report::Column> { { QStringLiteral("Código"), QStringLiteral("CODIGO"), 20 },
            { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 80 },
            { QStringLiteral("Tipo (Crédito/Débito)"), QStringLiteral("TIPO"), 40, Qt::AlignCenter } };
    };
    q.browseCaption = QStringLiteral("Eventos");
    return q;
}

} // namespace qv::catalogue
