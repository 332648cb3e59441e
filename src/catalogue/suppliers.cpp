/*
 * Builds the configurations of the supplier register and of its query window. The register is
 * described by data alone, apart from the lambda that creates its help window. The query uses one
 * fixed statement for a range of codes, and its printed list takes more columns from that result
 * than the grid shows. Both functions return plain values, so a column renamed in the Fornecedor
 * table has to be changed in the fields, grids, search, statement order and printed columns here.
 */
#include "catalogue/registers.h"

namespace qv::catalogue {
namespace {

// Shortens the field list below. The texts are decoded as UTF-8 because labels such as "Razão
// Social" hold accented letters, and the one label fills both label arguments of make.
ui::RegisterField text(const char* column, const char* name, const char* label, int width)
{
    return ui::RegisterField::make(ui::RegisterField::Kind::Text, QString::fromUtf8(column), QString::fromUtf8(name),
        QString::fromUtf8(label), QString::fromUtf8(label), width);
}

} // namespace

ui::RegisterConfig suppliersRegister()
{
    ui::RegisterConfig c;
    c.windowClass = QStringLiteral("TFRMREFORNECEDOR");
    c.entity = QStringLiteral("FORNECEDOR");
    c.table = QStringLiteral("Fornecedor");
    c.title = QStringLiteral("Fornecedor");
    c.caption = QStringLiteral("Fornecedores");
    c.captionInsert = QStringLiteral("INCLUSÃO DE FORNECEDOR");
    c.captionEdit = QStringLiteral("ALTERAÇÃO DE FORNECEDOR");
    c.captionDelete = QStringLiteral("EXCLUSÃO DE FORNECEDOR");
    c.captionQuery = QStringLiteral("CONSULTA DE FORNECEDORES");
    c.captionAfterConfirm = QStringLiteral("Fornecedores");
    c.captionAfterCancel = QStringLiteral("Fornecedores");
    // Keep equal to rangeWidth in suppliersQuery, so that a range can take any code the register
    // accepts.
    c.codeWidth = 4;
    c.hasBranch = false;
    // The last number is the width of each field; FANTASIA has 20 here and the same 20 in the
    // search below.
    c.fields = { text("FANTASIA", "DBEDTFANTASIA", "Fantasia", 20), text("RAZAO", "DBEDTRAZAO", "Razão Social", 35),
        text("ENDERECO", "DBEDTENDERECO", "Endereço", 35), text("TELEFONE", "DBEDTTELEFONE", "Telefone", 20),
        text("CONTATO", "DBEDTCONTATO", "Contato", 20) };
    // The empty third value stands in the place of the display format, so that the alignment can
    // be given as the fourth.
    c.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO"), QString(), Qt::AlignCenter },
        { QStringLiteral("Fantasia"), QStringLiteral("FANTASIA") }, { QStringLiteral("Razão Social"), QStringLiteral("RAZAO") } };
    c.search.enabled = true;
    c.search.box = QStringLiteral("GBCFORNECEDOR");
    c.search.edit = QStringLiteral("EDTFORNECEDOR");
    c.search.returnButton = QStringLiteral("BBNCANCELAFORNECEDOR");
    c.search.hint = QStringLiteral("Procura de Fornecedor");
    c.search.nameColumn = QStringLiteral("FANTASIA");
    c.search.nameLabel = QStringLiteral("Fantasia");
    c.search.nameWidth = 20;
    c.helpWindow = [](ui::RegisterWindow& w) {
        return new ui::HelpWindow(QStringLiteral("TFRMAJUDAFORNECEDOR"), QStringLiteral("Ajuda - FORNECEDORES"),
            QStringLiteral("Ajuda de Fornecedores"),
            { QStringLiteral("Neste formulário são cadastrados todos os FORNECEDORES:"),
                QStringLiteral("Código  - Determina um código para cada FORNECEDOR.   Ex.: 1 . . . 99"),
                QStringLiteral("Fantasia  - O nome de fantasia do FORNECEDOR.   Ex.: CASAS FORMAL, DINOSAN"),
                QStringLiteral("Razão Social  - A razão social do FORNECEDOR."),
                QStringLiteral("        Ex.: UNIFORMES E COMÉRCIO LTDA, DISTRIBUIDORA DE BEBIDAS S.A."),
                QStringLiteral("Endereço, Telefone, Contato  - Onde e com quem falar.") },
            &w);
    };
    return c;
}

// Nothing in the result depends on a choice in the window, so the statement is a fixed text and
// not a function as in the products query.
ui::QueryConfig suppliersQuery()
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMCONSULTAFORNECEDOR");
    q.caption = QStringLiteral("Consulta de Fornecedores");
    q.entity = QStringLiteral("FORNECEDOR");
    q.table = QStringLiteral("Fornecedor");
    q.detail = QStringLiteral("Fornecedor");
    q.groupTitle = QStringLiteral(" Intervalo de Fornecedores ");
    q.nameColumn = QStringLiteral("FANTASIA");
    q.rangeWidth = 4;
    q.emptyTableMessage = false;
    q.emptyRange = ui::QueryConfig::EmptyRange::None;
    q.ownHandlers = true;
    q.grid
        = { { QStringLiteral("Código"), QStringLiteral("CODIGO") }, { QStringLiteral("Fantasia"), QStringLiteral("FANTASIA") } };
    // Both ends belong to the range: from 2 to 5 includes suppliers 2 and 5. SELECT * also brings
    // CONTATO, TELEFONE and ENDERECO, which the grid does not show but the printed list needs.
    q.sql = QStringLiteral("SELECT * FROM FORNECEDOR WHERE (CODIGO >= :MINICIAL) AND (CODIGO <= :MFINAL) ORDER BY CODIGO");
    q.reportTitle = QStringLiteral("Consulta de Fornecedores");
    // The widths add up to 14 + 38 + 34 + 30 + 66 = 182, the address taking the largest share.
    q.printColumns = [] {
        return QList<report::Column> { { QStringLiteral("Código"), QStringLiteral("CODIGO"), 14 },
            { QStringLiteral("Fantasia"), QStringLiteral("FANTASIA"), 38 },
            { QStringLiteral("Contato"), QStringLiteral("CONTATO"), 34 },
            { QStringLiteral("Telefone"), QStringLiteral("TELEFONE"), 30 },
            { QStringLiteral("Endereço"), QStringLiteral("ENDERECO"), 66 } };
    };
    q.browseCaption = QStringLiteral("Fornecedor");
    return q;
}

} // namespace qv::catalogue
