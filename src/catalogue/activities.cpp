/*
 * Builds two descriptions of the activities table: one for the window that edits it and one for
 * the query window that lists and prints a range of codes. The functions fill configuration
 * objects, and the behaviour sits in lambdas that the window code calls later. These capture
 * nothing, so the pricing setting is read at the time of the call, not when the object is built.
 * That setting decides whether VALOR is shown, whether zero is refused and whether the price is
 * printed.
 */
#include "catalogue/registers.h"

#include "core/globals.h"
#include "core/messages.h"

#include <QLineEdit>

namespace qv::catalogue {
ui::RegisterConfig activitiesRegister()
{
    ui::RegisterConfig c;
    c.windowClass = QStringLiteral("TFRMATIVIDADES");
    c.entity = QStringLiteral("ATIVIDADES");
    c.table = QStringLiteral("Atividades"); // the register's table, TBLATIVIDADES
    c.title = QStringLiteral("Atividades");
    c.captionInsert = QStringLiteral("INCLUSÃO DE ATIVIDADE");
    c.captionEdit = QStringLiteral("ALTERAÇÃO DE ATIVIDADE");
    c.captionDelete = QStringLiteral("EXCLUSÃO DE ATIVIDADE");
    c.captionQuery = QStringLiteral("CONSULTA DE ATIVIDADES");
    c.refreshAfterPost = false;

    auto descricao = ui::RegisterField::make(ui::RegisterField::Kind::Text, QStringLiteral("DESCRICAO"),
        QStringLiteral("DBEDTDESCRICAO"), QStringLiteral("Descrição"), QStringLiteral("Descrição"), 20);
    // Names the control that follows the description. Without dynamic pricing onOpen hides VALOR,
    // so the confirm button comes next; both places must keep testing dynamicPricing().
    descricao.next
        = [](ui::RegisterWindow&) { return dynamicPricing() ? QStringLiteral("VALOR") : QStringLiteral("BBNCONFIRMA"); };
    auto valor = ui::RegisterField::make(ui::RegisterField::Kind::Money, QStringLiteral("VALOR"), QStringLiteral("DBEDTVALOR"),
        QStringLiteral("Valor "), QStringLiteral("Valor"));
    c.fields = { descricao, valor };
    c.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO"), QString(), Qt::AlignCenter },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") },
        { QStringLiteral("Valor"), QStringLiteral("VALOR"), QStringLiteral("#,##0.00"), Qt::AlignRight } };

    // Activities carry their own price only with dynamic pricing.
    c.onOpen = [](ui::RegisterWindow& w) {
        // Field and grid column are switched separately, and the name must match the one given in
        // fields and grid above.
        w.setFieldVisible(QStringLiteral("VALOR"), dynamicPricing());
        w.setGridColumnVisible(QStringLiteral("VALOR"), dynamicPricing());
    };
    c.onNewRow = [](ui::RegisterWindow& w) {
        if (globals().CONTROLE_MODALIDADE_DINAMICA == "Não")
            w.setFieldText(QStringLiteral("VALOR"), QStringLiteral("0"));
    };
    c.checks = [](ui::RegisterWindow& w) {
        // The order matters: an empty price becomes 0 before 0 is tested. With dynamic pricing an
        // empty field is therefore refused, and without it the price is 0. Text that numberOf
        // cannot read also counts as 0, through value_or.
        if (w.fieldText(QStringLiteral("VALOR")).trimmed().isEmpty())
            w.setFieldText(QStringLiteral("VALOR"), QStringLiteral("0"));
        if (dynamicPricing() && ui::RegisterWindow::numberOf(w.fieldText(QStringLiteral("VALOR"))).value_or(0) == 0) {
            MENSAGEM(QStringLiteral("!"), MENSAGENS(12), QStringLiteral("Valor"));
            w.focusField(QStringLiteral("VALOR"));
            return false;
        }
        return true;
    };
    c.helpWindow = [](ui::RegisterWindow& w) {
        QStringList lines = { QStringLiteral("Neste formulário são cadastradas todas as ATIVIDADES de sua academia:"),
            QStringLiteral("Código  - Determina um código para cada ATIVIDADE.   Ex.:  1 .. 99"),
            QStringLiteral("Descrição  - Determina um nome para cada ATIVIDADE.   Ex.: NATAÇÃO, MUSCULAÇÃO, DANÇA") };
        // The value is told of only where the window has it.
        if (dynamicPricing())
            lines << QStringLiteral("Valor  - Determina o valor cobrar por cada ATIVIDADE (DINAMICA).");
        return new ui::HelpWindow(QStringLiteral("TFRMAJUDAATIV"), QStringLiteral("Ajuda - ATIVIDADES"),
            QStringLiteral("Ajuda de Atividades"), lines, &w);
    };
    return c;
}

ui::QueryConfig activitiesQuery()
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMCONSULTAATIVIDADES");
    q.caption = QStringLiteral("Consulta de Atividades");
    q.entity = QStringLiteral("ATIVIDADES");
    q.table = QStringLiteral("Atividades");
    q.detail = QStringLiteral("Atividades");
    q.groupTitle = QStringLiteral(" Intervalo de Atividades ");
    q.nameColumn = QStringLiteral("DESCRICAO");
    q.digitsOnly = false;
    q.emptyTableMessage = false;
    q.emptyRange = ui::QueryConfig::EmptyRange::None;
    q.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO") },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") } };
    // VALOR is selected for the report, though the grid leaves it out. Both ends of the range are
    // included. CODIGO is a text column, so 09 sorts before 10, but 10 before 9.
    q.sql = QStringLiteral("SELECT CODIGO, DESCRICAO, VALOR FROM ATIVIDADES WHERE (CODIGO >= :MINICIAL) AND (CODIGO <= :MFINAL) "
                           "ORDER BY CODIGO");
    q.reportTitle = QStringLiteral("Consulta de Atividades");
    q.printColumns = [] {
        QList<report::Column> columns { { QStringLiteral("Código"), QStringLiteral("CODIGO"), 20 },
            { QStringLiteral("Atividade"), QStringLiteral("DESCRICAO"), 80 } };
        // A setting other than "Não" adds the price, and the column widths then sum to 130 instead
        // of 100.
        if (globals().CONTROLE_MODALIDADE_DINAMICA != "Não")
            columns.append({ QStringLiteral("Valor"), QStringLiteral("VALOR"), 30, Qt::AlignRight, QStringLiteral("#,##0.00") });
        return columns;
    };
    q.browseCaption = QStringLiteral("Atividades");
    return q;
}

} // namespace qv::catalogue
