/*
 * Builds the two configurations for products: the register window, where they are entered, altered
 * and deleted, and the query window, which lists and prints a range of them. Neither function
 * opens a window; each fills a value and returns it, with lambdas that are handed the window or
 * report they work on. Codes go through the same completion in both. A product hangs on a group:
 * the register refuses work without one, and the query joins the group, sorts by it first and
 * prints one block for each.
 */
#include "catalogue/registers.h"
#include "platform/ui/entry.h"

#include "core/messages.h"

#include <QLineEdit>

namespace qv::catalogue {
namespace {

// Trims before padding, so that typed blanks do not use up any of the 13 places. The code is never
// turned into a number, so letters in it survive.
QString thirteen(const QString& code)
{
    return ui::padLeft(code.trimmed(), 13);
}

// A product is altered or deleted only while its group is registered.
bool groupRegistered(ui::RegisterWindow& w)
{
    // The group code comes from the current row, not from the edit field. The test is whether the
    // lookup gave a value at all, whatever that value is.
    const bool found = w.db()
                           .scalar(QStringLiteral("SELECT GRUPO FROM Grupo WHERE GRUPO = :G"),
                               { { QStringLiteral(":G"), w.rowValue(QStringLiteral("GRUPO")).toString() } })
                           .isValid();
    // The message is given here because the caller gets no more than true or false and could not
    // tell the reason.
    if (!found)
        MENSAGEM(kInfo, MENSAGENS(11));
    return found;
}

} // namespace

// The lambdas capture nothing and take the window as an argument, so the returned value stays
// usable after this function has ended.
ui::RegisterConfig productsRegister()
{
    using Kind = ui::RegisterField::Kind;
    ui::RegisterConfig c;
    c.windowClass = QStringLiteral("TFRMREPRODUTOS");
    c.entity = QStringLiteral("PRODUTOS");
    c.table = QStringLiteral("Produtos");
    c.title = QStringLiteral("Produtos");
    c.captionInsert = QStringLiteral("INCLUSÃO DE PRODUTOS");
    c.captionEdit = QStringLiteral("ALTERAÇÃO DE PRODUTOS");
    c.captionDelete = QStringLiteral("EXCLUSÃO DE PRODUTOS");
    c.captionQuery = QStringLiteral("CONSULTA DE PRODUTOS");
    // Any characters: a bar code fits.
    c.codeWidth = 13;
    c.digitsOnlyCode = false;
    // Must agree with codeWidth above and with rangeWidth in productsQuery: all three work with 13
    // places.
    c.completeCode = thirteen;
    c.hasBranch = false;
    c.refreshAfterPost = false;
    // The price is not in this list; the checks lambda below tests it.
    c.checkOrder = { QStringLiteral("GRUPO"), QStringLiteral("DESCRICAO") };

    auto descricao = ui::RegisterField::make(Kind::Text, QStringLiteral("DESCRICAO"), QStringLiteral("DBEDTDESCRICAO"),
        QStringLiteral("Descrição"), QStringLiteral("Descrição"), 30);
    auto grupo = ui::RegisterField::make(
        Kind::Lookup, QStringLiteral("GRUPO"), QStringLiteral("EDTGRUPO"), QStringLiteral("Grupo"), QStringLiteral("Grupo"));
    // The names below are columns of Grupo, not of Produtos: GRUPO is the key a product stores,
    // DESCRICAO the text belonging to it.
    grupo.lookup.table = QStringLiteral("Grupo");
    grupo.lookup.key = QStringLiteral("GRUPO");
    grupo.lookup.name = QStringLiteral("DESCRICAO");
    grupo.lookup.nameLabel = QStringLiteral("LBLDESCRICAOGRUPO");
    grupo.lookup.button = QStringLiteral("SBGRUPO");
    grupo.lookup.buttonHint = QStringLiteral("Grupo");
    grupo.lookup.grid = QStringLiteral("DBGGRUPO");
    grupo.lookup.gridCaptions = { QStringLiteral("Grupo"), QStringLiteral("Descrição") };
    grupo.lookup.width = 2;
    auto preco = ui::RegisterField::make(Kind::Money, QStringLiteral("PRECO_VENDA"), QStringLiteral("DBEDTPRECO_VENDA"),
        QStringLiteral("Preço de Venda"), QStringLiteral("Valor"));
    // The list takes copies of the three descriptions, so each lookup setting of grupo has to be
    // made before this line; a later change to the local variable would not reach the window.
    c.fields = { descricao, grupo, preco };
    c.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO") },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") } };

    c.search.enabled = true;
    c.search.box = QStringLiteral("PNLPROCURA");
    c.search.edit = QStringLiteral("EDTCODIGO");
    c.search.returnButton = QStringLiteral("BBNCANCELAP");
    c.search.hint = QStringLiteral("Procura Produtos");
    c.search.nameColumn = QStringLiteral("DESCRICAO");
    c.search.nameLabel = QStringLiteral("Descrição");
    c.search.nameWidth = 35;
    c.search.emptyTableMessage = false;
    c.search.startInNameMode = true;
    c.search.filterKeys = true;
    c.search.staysOpen = true;

    // A count that cannot be read as a number comes out as 0, so it refuses the insertion just as
    // an empty Grupo table does.
    c.canInsert = [](ui::RegisterWindow& w) {
        // A product needs a group.
        if (w.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Grupo")).toInt() == 0) {
            MENSAGEM(kInfo, MENSAGENS(10), QStringLiteral("Grupo"));
            return false;
        }
        return true;
    };
    // Both callbacks share one test, so altering and deleting are refused under the same condition
    // and with the same message.
    c.canAlter = groupRegistered;
    c.canDelete = groupRegistered;
    // Looks at the typed text, not at the amount: a blank price is refused, while a typed 0
    // passes.
    c.checks = [](ui::RegisterWindow& w) {
        if (w.fieldText(QStringLiteral("PRECO_VENDA")).trimmed().isEmpty())
            return w.refuseField(QStringLiteral("PRECO_VENDA"), QStringLiteral("Valor"));
        return true;
    };
    // A new product starts with last cost and balance at 0. They are added on insertion only:
    // adding them on an alteration would set the figures of an existing product back to 0.
    c.beforeWrite = [](ui::RegisterWindow& w, db::Values& values) {
        if (w.mode() == ui::RegisterWindow::Mode::Insert) {
            values.append({ QStringLiteral("ULTIMO_CUSTO"), 0 });
            values.append({ QStringLiteral("SALDO"), 0 });
        }
    };
    c.helpWindow = [](ui::RegisterWindow& w) {
        return new ui::HelpWindow(QStringLiteral("TFRMAJUDAPRODUTOS"), QStringLiteral("Ajuda - PRODUTOS"),
            QStringLiteral("Ajuda de Produtos"),
            { QStringLiteral("Neste formulário são cadastrados todos os PRODUTOS de sua academia:"),
                QStringLiteral("Código  - Determina um código para cada PRODUTO (pode ser o código de barras)."),
                QStringLiteral("Descrição  - Determina um nome para cada PRODUTO.   Ex.: ÁGUA MINERAL, SUNGA"),
                QStringLiteral("Grupo  - O GRUPO a que o PRODUTO pertence.   Ex.: 01"),
                QStringLiteral("Preço de Venda  - O valor de venda do PRODUTO.") },
            &w);
    };
    return c;
}

// The choices made in the window take effect in two places: sqlFor reads the order, columnsFor
// reads which figures to print. The statement selects the same columns whatever is chosen, so
// leaving one out is a matter of the printed list alone.
ui::QueryConfig productsQuery()
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMCONSULTAPRODUTOS");
    q.caption = QStringLiteral("Consulta de Produtos");
    q.entity = QStringLiteral("PRODUTOS");
    q.table = QStringLiteral("Produtos");
    q.detail = QStringLiteral("Produtos");
    q.groupTitle = QStringLiteral(" Intervalo de Produtos ");
    q.nameColumn = QStringLiteral("DESCRICAO");
    q.rangeWidth = 13;
    q.completeCode = thirteen;
    q.digitsOnly = false;
    q.emptyTableMessage = false;
    q.order = ui::QueryConfig::Order::Text;
    q.emptyRange = ui::QueryConfig::EmptyRange::None;
    q.ownHandlers = true;
    q.grid
        = { { QStringLiteral("Código"), QStringLiteral("CODIGO") }, { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") },
              { QStringLiteral("Preço de Venda"), QStringLiteral("PRECO_VENDA"), QStringLiteral("###,###,##0.00") } };
    // The code below reads a choice by its position, counted from 0: "Com" is 0 and "Sem" is 1,
    // and in RGORDEM "Código" is 0 and "Descrição" is 1. Changing the order of these lists changes
    // what sqlFor and columnsFor do.
    q.options = { { QStringLiteral("RGORDEM"), QStringLiteral(" Ordenado por "),
                      { QStringLiteral("Código"), QStringLiteral("Descrição") } },
        { QStringLiteral("RGCUSTO"), QStringLiteral(" Último Custo "), { QStringLiteral("Com"), QStringLiteral("Sem") } },
        { QStringLiteral("RGSALDO"), QStringLiteral(" Saldo "), { QStringLiteral("Com"), QStringLiteral("Sem") } },
        { QStringLiteral("RGPRECO"), QStringLiteral("Preço de Venda"), { QStringLiteral("Com"), QStringLiteral("Sem") } } };
    // Both orders begin with B.GRUPO, because the report groups on that column and needs the rows
    // of a group together. The join drops a product whose group is not in GRUPO. Both tables have
    // a DESCRICAO, so the group's is renamed to GRUPODESCRICAO for the report heading.
    q.sqlFor = [](const ui::QueryWindow& w) {
        return QStringLiteral("SELECT A.CODIGO, A.DESCRICAO, A.ULTIMO_CUSTO, A.PRECO_VENDA, A.SALDO, B.GRUPO, "
                              "B.DESCRICAO AS GRUPODESCRICAO FROM PRODUTOS A, GRUPO B "
                              "WHERE (A.CODIGO >= :MINICIAL) AND (A.CODIGO <= :MFINAL) AND A.GRUPO = B.GRUPO ")
            + (w.option(QStringLiteral("RGORDEM")) == 1 ? QStringLiteral("ORDER BY B.GRUPO, A.DESCRICAO")
                                                        : QStringLiteral("ORDER BY B.GRUPO, A.CODIGO"));
    };
    // "Sem" leaves a column out.
    q.columnsFor = [](const ui::QueryWindow& w) {
        // Code and name are always printed. With all three figures the widths are 30 + 66 + 28 +
        // 28 + 30 = 182; a new column has to find room beside them.
        QList<report::Column> columns { { QStringLiteral("Código"), QStringLiteral("CODIGO"), 30 },
            { QStringLiteral("Produto"), QStringLiteral("DESCRICAO"), 66 } };
        if (w.option(QStringLiteral("RGCUSTO")) == 0)
            columns.append({ QStringLiteral("Útimo Custo"), QStringLiteral("ULTIMO_CUSTO"), 28, Qt::AlignRight,
                QStringLiteral("#,##0.00") });
        if (w.option(QStringLiteral("RGPRECO")) == 0)
            columns.append({ QStringLiteral("Preço de Venda"), QStringLiteral("PRECO_VENDA"), 28, Qt::AlignRight,
                QStringLiteral("#,##0.00") });
        if (w.option(QStringLiteral("RGSALDO")) == 0)
            columns.append({ QStringLiteral("Saldo"), QStringLiteral("SALDO"), 30, Qt::AlignRight, QStringLiteral("#,##0.##") });
        return columns;
    };
    // One group after the other, its count under it; a group that runs onto
    // the next page is named again there with "cont.".
    q.extendReport = [](report::Report& r) {
        // Used by the header and, copied into the second lambda, by the continuation heading. The
        // copy matters: a reference to this local would dangle once extendReport has returned.
        const auto group = [](const report::Context& c) {
            return QStringLiteral("Grupo : ") + c.text(QStringLiteral("GRUPO")) + u' ' + c.text(QStringLiteral("GRUPODESCRICAO"));
        };
        report::Group& g = r.group(QStringLiteral("GRUPO"));
        g.header(6).expr(0, 0, r.width(), 5, group).bold();
        g.continuation(6).expr(
            0, 0, r.width(), 5, [group](const report::Context& c) { return group(c) + QStringLiteral("    cont."); });
        // The label covers 100 to 150 and the count starts at 150, both set to the right, so the
        // number follows its text.
        report::Band& foot = g.footer(7);
        foot.label(100, 1, 50, 5, QStringLiteral("Total de Produtos : ")).right();
        foot.count(150, 1, 20, 5).mask(QStringLiteral("###0")).right();
    };
    q.reportTitle = QStringLiteral("Consulta de Produtos");
    q.browseCaption = QStringLiteral("Produtos");
    return q;
}

} // namespace qv::catalogue
