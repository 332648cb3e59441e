/*
 * Lays the fetched lists of a cash day out as one printable document, for the operator closing and
 * for the back office's reprint alike. itemisedDocument goes through the sections in a fixed
 * order; a section whose deciding query has no rows is left out, and each of the others builds its
 * own report, which the shared Sections object adds to one composite. Sections also remembers
 * whether operator and day have been printed, so the order of calls decides which section carries
 * them. For a closing, selection and layout are worked out from the register row, the queries run,
 * and the result is previewed.
 */
#include "cashregister/closingreport.h"

#include "core/dates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/report/listing.h"
#include "platform/report/output.h"
#include "platform/ui/messagebox.h"
#include "settingsdata/parameterrow.h"

namespace qv::cashregister {
namespace {

using Q = ItemisedQuery;
using report::Band;
using report::Report;

// Height of a printed line and gap between columns. The band heights below are written around
// them, so changing either means going through those numbers too.
constexpr double kLine = 5;
constexpr double kGap = 2;
const QString kNumber = QStringLiteral("000000");
const QString kSummaryMoney = QStringLiteral("R$ #,###,##0.00");

// A column of a section: its caption over its field, and whether the
// section's footer sums it.
struct Col {
    QString caption;
    QString field;
    double width;
    bool right = false;
    // When empty, the field gets no mask.
    QString mask = {};
    bool sum = false;
};

Col number()
{
    return { QStringLiteral("Número"), QStringLiteral("NUMEROSEQUENCIAL"), 14, false, kNumber };
}
Col matricula()
{
    return { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA"), 21 };
}
Col nome(double width, const QString& field = QStringLiteral("NOME"))
{
    return { QStringLiteral("Nome"), field, width };
}
// Columns made here are summed in the footers. A money column that must not be summed is written
// out as a plain Col, like the unit price in Shop.
Col amount(const QString& caption, const QString& field, double width = 24, const QString& mask = kMoneyMask)
{
    return { caption, field, width, true, mask, true };
}
Col user()
{
    return { QStringLiteral("Us"), QStringLiteral("USUARIO"), 7 };
}

// Each column starts where the one before it ends, plus the gap: widths 14, 21 and 39 give 0, 16
// and 39. Captions, fields and totals work from the same list through this, which keeps them in
// line with one another.
QList<double> positions(const QList<Col>& cols)
{
    QList<double> xs;
    double x = 0;
    for (const Col& c : cols) {
        xs << x;
        x += c.width + kGap;
    }
    return xs;
}

Qt::Alignment alignOf(const Col& c)
{
    return (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop;
}

void captions(Band& band, double y, const QList<Col>& cols)
{
    const QList<double> xs = positions(cols);
    for (qsizetype i = 0; i < cols.size(); ++i)
        band.label(xs[i], y, cols[i].width, kLine, cols[i].caption).align(alignOf(cols[i])).bold();
}

void fields(Band& band, double y, const QList<Col>& cols)
{
    const QList<double> xs = positions(cols);
    for (qsizetype i = 0; i < cols.size(); ++i) {
        report::Element& e = band.field(xs[i], y, cols[i].width, kLine, cols[i].field).align(alignOf(cols[i]));
        if (!cols[i].mask.isEmpty())
            e.mask(cols[i].mask);
    }
}

// The footer: its caption, the count of lines under the name column when
// asked, the sums under their columns.
void totals(Band& band, const QString& caption, const QList<Col>& cols, bool count = false)
{
    // The list must not be empty, since the rule is drawn to the end of its last column.
    const QList<double> xs = positions(cols);
    band.line(0, 0.5, xs.last() + cols.last().width, 0.5);
    band.label(0, 1, 80, kLine, caption).bold();
    for (qsizetype i = 0; i < cols.size(); ++i) {
        // The sum's box starts 6 further left than its column but ends at the same right edge,
        // which leaves room for a sum wider than the amounts above it. The count needs a field
        // named exactly NOME; without one none is printed.
        if (cols[i].sum)
            band.sum(xs[i] - 6, 1, cols[i].width + 6, kLine, cols[i].field).mask(cols[i].mask).right().bold();
        else if (count && cols[i].field == QLatin1String("NOME"))
            band.count(xs[i] + cols[i].width - 20, 1, 20, kLine).right().bold();
    }
}

// Holds what the sections of one document share. The data and the layout are kept by reference and
// have to outlive this object. For each section the order is start, then its bands, then add;
// titleLine has to come before the next start, because it goes by the report started last.
class Sections {
public:
    Sections(const ItemisedData& data, const ItemisedLayout& how, const QString& title)
        : data_(data)
        , how_(how)
        , composite_(title)
    {
    }

    report::Document take() { return composite_.take(); }

    // A section's report: the page header, and the operator and cash-day
    // line when it is the first of the sections that may carry it.
    std::unique_ptr<Report> start(const QString& title, bool mayHead)
    {
        auto r = std::make_unique<Report>(title);
        report::listingPage(*r, QString());
        // Only the first report allowed to carry the operator line gets it. Callers check for rows
        // before they call start, so an empty list does not use the line up.
        headedLast_ = mayHead && !headed_;
        if (headedLast_) {
            headed_ = true;
            Band& head = r->title(8);
            head.label(0, 1, 22, kLine, QStringLiteral("Operador :")).bold();
            head.label(22, 1, 100, kLine, how_.operatorText);
            head.label(r->width() - 70, 1, 70, kLine, QStringLiteral("Caixa do Dia : ") + how_.dayText).right().bold();
        }
        return r;
    }

    QString title(bool ownTitle = false) const
    {
        // A simulated closing is marked in each section, whatever ownTitle says. For the reprint
        // the simulated flag has no effect.
        if (how_.kind == ItemisedLayout::Kind::TFRMIMPDESCRIMINDADO && how_.simulated)
            return QStringLiteral("Relatório Fechamento de Operador(SIMULADO)");
        return ownTitle ? QStringLiteral("Relatório de Fechamento de Operador Descriminado")
                        : QStringLiteral("Relatório Fechamento de Operador Descriminado");
    }

    void add(const Report& r, Q query)
    {
        // These rows live only until the call returns, and the report only until its section is
        // done, so the composite has to have taken what it needs by then.
        report::ListRows rows = data_.source(query);
        composite_.add(r, rows);
    }

    // A section of one list: its title and captions over the lines, its
    // totals after them.
    void listing(Q query, const QString& caption, const QList<Col>& cols, const QString& footer, bool formsLine = false)
    {
        if (!data_.hasRows(query))
            return;
        auto r = start(title(), true);
        // The 13 are used up by the section's caption at 0, the column captions at 6 and the rule
        // at 12.
        Band& head = r->columnHeader(13);
        head.label(0, 0, 100, kLine, caption).bold();
        captions(head, 6, cols);
        head.line(0, 12, r->width(), 12);
        Band& detail = r->detail(formsLine ? 2 * kLine : kLine);
        fields(detail, 0, cols);
        // The second line starts under the second column, at 16 in the fee list, so cols needs at
        // least two entries. RECEBIDO_EM exists only in rows fetched with receivedIn, so formsLine
        // may be asked for only then.
        if (formsLine)
            detail.expr(positions(cols)[1], kLine, 160, kLine,
                [](const report::Context& c) { return QStringLiteral("Recebido em: ") + c.text(QStringLiteral("RECEBIDO_EM")); });
        totals(r->summary(7), footer, cols);
        add(*r, query);
    }

    // A section in groups: the title once, each group with its head, lines
    // and totals, the section's totals at the end.
    void grouped(Q query, bool ownTitle, const QString& caption, const QString& key,
        const std::function<void(Band& head)>& groupHead, const QList<Col>& cols, const QString& groupFooter,
        const QString& footer, bool count)
    {
        if (!data_.hasRows(query))
            return;
        auto r = start(title(ownTitle), true);
        titleLine(*r, caption);
        // Rows with the same key have to arrive together. The queries shown this way begin their
        // ORDER BY with the key, CODIGO or OUTRO.
        report::Group& g = r->group(key);
        // groupHead has the space above 6 to itself; the column captions start there.
        Band& head = g.header(13);
        groupHead(head);
        captions(head, 6, cols);
        head.line(0, 12, r->width(), 12);
        fields(r->detail(kLine), 0, cols);
        totals(g.footer(7), groupFooter, cols, count);
        totals(r->summary(8), footer, cols, count);
        add(*r, query);
    }

    // A section's title once, under the operator line when the section has it.
    void titleLine(Report& r, const QString& caption) const
    {
        // With the operator line the band is 16 high and the caption sits at 9; without it they
        // are 8 and 1.
        const double y = headedLast_ ? 8 : 0;
        r.title(y + 8).height(y + 8).label(0, y + 1, 120, kLine, caption).bold().size(10);
    }

    const ItemisedData& data_;
    const ItemisedLayout& how_;
    report::Composite composite_;
    // Not reset once set, so a document prints the operator line at most once.
    bool headed_ = false;
    // Whether the report started last carries the operator line.
    bool headedLast_ = false;
};

// Columns of the five lists that itemOfMember fetches. They differ in the name of the value
// column, so that name is passed in.
QList<Col> itemCols(const QString& value, const QString& discountMask = kMoneyMask)
{
    return { number(), matricula(), nome(80), amount(QStringLiteral("Desconto"), QStringLiteral("DESCONTO"), 26, discountMask),
        amount(QStringLiteral("Valor"), value, 26), user() };
}

// The payment forms against the withdrawals (and, at a closing, the drawer).
void paymentForms(Sections& sections, const ItemisedData& data, const ItemisedLayout& how)
{
    // The Q::Caixa row only decides whether the section appears. The register amounts printed at a
    // closing come from how.row.
    if (!data.hasRows(Q::Caixa))
        return;
    const bool closing = how.kind == ItemisedLayout::Kind::TFRMIMPDESCRIMINDADO;
    // Received and, below, withdrawn amount of one means; both are 0 when the day has no row for
    // it.
    const auto forms = [&data](const char* kind) {
        return data.moneyWhere(
            Q::FormaRecebeDinChe, QStringLiteral("TIPO_RECEBIMENTO"), QString::fromLatin1(kind), QStringLiteral("VALOR"));
    };
    const auto taken = [&data](const char* kind) {
        return data.moneyWhere(
            Q::SangriaFormaRecebe, QStringLiteral("TIPO_RECEBIMENTO"), QString::fromLatin1(kind), QStringLiteral("VALOR"));
    };
    Money cards;
    for (const QVariantList& row : data.rows(Q::FormaRecebe).rows)
        cards += Money::fromVariant(row.value(1));
    Money cardsTaken;
    // The closing counts only withdrawals marked A as cards. The reprint counts whatever is
    // neither cash nor cheque, so a withdrawal marked P goes to the cards there.
    if (closing) {
        cardsTaken = taken("A");
    } else {
        const ItemisedData::Rows& w = data.rows(Q::SangriaFormaRecebe);
        for (const QVariantList& row : w.rows)
            if (row.value(0).toString() != QLatin1String("D") && row.value(0).toString() != QLatin1String("C"))
                cardsTaken += Money::fromVariant(row.value(1));
    }

    QList<std::pair<QString, Money>> lines { { QStringLiteral("Total Cartões Recebidos"), cards },
        { QStringLiteral("Total Sangria de Cartões"), cardsTaken }, { QStringLiteral("Total de Cartões"), cards - cardsTaken } };
    const Money cash = forms("D") - taken("D"), cheque = forms("C") - taken("C"), pending = forms("P");
    if (closing) {
        // With an opening balance of 100, cash 500 less 200 withdrawn, cheques 50, pending 30 and
        // cards 400 less 100, the total of forms is 100 + 300 + 50 + 30 + 400 - 100 = 780. The
        // lines after that total are taken from the register row as stored; only the last one is
        // added up here.
        const CashRow& row = how.row;
        lines << std::pair { QStringLiteral("DINHEIRO"), forms("D") }
              << std::pair { QStringLiteral("Total Sangria de Dinheiro"), taken("D") }
              << std::pair { QStringLiteral("Total de Dinheiro"), cash } << std::pair { QStringLiteral("CHEQUE"), forms("C") }
              << std::pair { QStringLiteral("Total Sangria de Cheque"), taken("C") }
              << std::pair { QStringLiteral("Total de Cheque"), cheque } << std::pair { QStringLiteral("PENDÊNCIA"), pending }
              << std::pair { QStringLiteral("Total de Forma de Recebimentos + Saldo Inicial :"),
                     row.saldoInicial + cash + cheque + pending + cards - cardsTaken }
              << std::pair { QStringLiteral("Sangria de Fechamento"), row.sangriaFechamento }
              << std::pair { QStringLiteral("Gaveta"), row.saldoFinal }
              << std::pair { QStringLiteral("Movimentação do Caixa"), Money() }
              << std::pair { QStringLiteral("DINHEIRO"), row.dinheiroOp } << std::pair { QStringLiteral("CHEQUE"), row.chequeOp }
              << std::pair { QStringLiteral("CARTÃO"), row.cartaoOp }
              << std::pair { QStringLiteral("PENDÊNCIA"), row.pendenciaOp }
              << std::pair { QStringLiteral("Total"), row.dinheiroOp + row.chequeOp + row.cartaoOp + row.pendenciaOp };
    } else {
        // Only the means the day has a row of count; the others show 0.
        QStringList present;
        for (const QVariantList& row : data.rows(Q::FormaRecebeDinChe).rows)
            present << row.value(0).toString();
        // With 200 withdrawn and no D row, cash is -200: the closing prints that, the reprint
        // takes 0. Pending needs no test, because it is already 0 without a row.
        const Money d = present.contains(QStringLiteral("D")) ? cash : Money();
        const Money c = present.contains(QStringLiteral("C")) ? cheque : Money();
        // The opening balance stays out of this total: the amounts that give 780 at a closing with
        // 100 to start from give 680 here.
        lines << std::pair { QStringLiteral("DINHEIRO"), d } << std::pair { QStringLiteral("CHEQUE"), c }
              << std::pair { QStringLiteral("PENDÊNCIA"), pending }
              << std::pair { QStringLiteral("Total de Forma de Recebimentos :"), d + c + pending + cards - cardsTaken };
    }

    // This section does not carry the operator line, so the title band is free for its own labels.
    auto r = sections.start(sections.title(), false);
    const bool byCards = data.hasRows(Q::FormaRecebe);
    // The closing needs 6 more for the opening balance above the caption.
    Band& top = r->title(closing ? 14 : 8);
    double y = 1;
    if (closing) {
        top.label(0, y, 60, kLine, QStringLiteral("Saldo Inicial")).bold();
        top.label(100, y, 40, kLine, how.row.saldoInicial.format(kSummaryMoney)).right();
        y += 6;
    }
    top.label(0, y, 100, kLine, QStringLiteral("Forma de Recebimentos :")).bold().size(10);
    Band& detail = r->detail(kLine);
    detail.field(10, 0, 60, kLine, QStringLiteral("DESCRICAO"));
    detail.field(100, 0, 40, kLine, QStringLiteral("VALOR")).mask(kMoneyMask).right();
    // Five for each line, 2 above and 1 below: the closing's 19 lines give 98, the reprint's 7
    // give 38. A line added to the list makes its own room.
    Band& summary = r->summary(double(lines.size()) * kLine + 3);
    summary.line(0, 1, 140, 1);
    double ly = 2;
    for (const auto& [caption, value] : lines) {
        // The heading is known by its caption alone, so this text and the one in the list have to
        // change together; its zero amount is not printed. Totals turn bold in the same way, by a
        // caption that begins with Total.
        const bool heading = caption == QStringLiteral("Movimentação do Caixa");
        summary.label(10, ly, 90, kLine, caption).bold(heading || caption.startsWith(QLatin1String("Total")));
        if (!heading)
            summary.label(100, ly, 40, kLine, value.format(kSummaryMoney)).right();
        ly += kLine;
    }
    if (byCards) {
        sections.add(*r, Q::FormaRecebe);
    } else {
        // Without card rows the section is still wanted for its summary, so it goes in with an
        // empty list that has the two columns the detail fields name.
        report::ListRows none({ QStringLiteral("DESCRICAO"), QStringLiteral("VALOR") }, {});
        sections.composite_.add(*r, none);
    }
}

// Whatever is not P, D or C is taken as a card and named by the card's description, or CARTÃO when
// the query's join found no card.
QString meansWord(const report::Row& row)
{
    const QString kind = row.text(QStringLiteral("TIPO_RECEBIMENTO"));
    if (kind == QLatin1String("P"))
        return QStringLiteral("PENDÊNCIA");
    if (kind == QLatin1String("D"))
        return QStringLiteral("DINHEIRO");
    if (kind == QLatin1String("C"))
        return QStringLiteral("CHEQUE");
    return row.isNull(QStringLiteral("CARTAO_DESCRICAO")) ? QStringLiteral("CARTÃO")
                                                          : row.text(QStringLiteral("CARTAO_DESCRICAO"));
}

// Only kind A is read from VALOR_CARTAO. Lines and sums both go through here, so they cannot
// choose different columns.
QVariant meansAmount(const report::Row& row)
{
    return row.value(row.text(QStringLiteral("TIPO_RECEBIMENTO")) == QLatin1String("A") ? QStringLiteral("VALOR_CARTAO")
                                                                                        : QStringLiteral("VALOR"));
}

} // namespace

// The order of the calls is the order of the sections; the order in which the queries ran plays no
// part. Column lists name fields by the names in the SQL, so a renamed field has to be changed in
// both places. The data has to come from the same selection: a list that was not fetched counts as
// empty and its section is left out without a message.
report::Document itemisedDocument(const ItemisedData& data, const ItemisedSelection& s, const ItemisedLayout& how)
{
    const bool closing = how.kind == ItemisedLayout::Kind::TFRMIMPDESCRIMINDADO;
    Sections sec(data, how, closing ? QStringLiteral("Relatório de Fechamento") : QStringLiteral("Relatório Descriminado"));
    // Shared by Suprimento and Sangria, whose queries return the same column names.
    const QList<Col> movement { number(), { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 100 },
        amount(QStringLiteral("Valor"), QStringLiteral("VALOR"), 30), user() };
    sec.listing(Q::Suprimento, QStringLiteral("Suprimento :"), movement, QStringLiteral("Total de Suprimento :"));
    sec.listing(Q::Sangria, QStringLiteral("Sangria :"), movement, QStringLiteral("Total de Sangria :"));
    sec.listing(Q::Matricula, QStringLiteral("Matrícula :"),
        itemCols(QStringLiteral("VALOR_MATRICULA"), QStringLiteral("R$ #,##0.00")), QStringLiteral("Total de Matrícula :"));
    sec.listing(Q::Medica, QStringLiteral("Avaliação Médica :"), itemCols(QStringLiteral("VALOR_MEDICA")),
        QStringLiteral("Total de Avaliação Médica :"));
    sec.listing(Q::Funcional, QStringLiteral("Avaliação Funcional :"), itemCols(QStringLiteral("VALOR_FUNCIONAL")),
        QStringLiteral("Total de Avaliação Funcional :"));
    sec.listing(Q::ReavaliacaoFuncional, QStringLiteral("Reavaliação Funcional :"), itemCols(QStringLiteral("VALOR_REAVALIACAO")),
        QStringLiteral("Total de Reavaliação Funcional :"));
    sec.listing(Q::Nutricionista, QStringLiteral("Avaliação Nutricional :"), itemCols(QStringLiteral("VALOR_NUTRICIONISTA")),
        QStringLiteral("Total de Avaliação Nutricional :"));

    // The right-hand part of all three fee tables; each puts its own columns in front.
    const QList<Col> discounts { amount(QStringLiteral("Desconto"), QStringLiteral("DESCONTO"), 22),
        amount(QStringLiteral("Acréscimo"), QStringLiteral("ACRESCIMO"), 22),
        amount(QStringLiteral("Valor"), QStringLiteral("VALOR"), 24), user() };
    const Col due { QStringLiteral("Venc."), QStringLiteral("DIA_VENCIMENTO"), 10, true };
    const Col month { QStringLiteral("Mês"), QStringLiteral("MES"), 7, true };
    const Col year { QStringLiteral("Ano"), QStringLiteral("ANO"), 9, true };
    // Follows the same flag as itemisedQueries, so the sections built here are the ones whose
    // queries ran.
    if (s.feesAndPlansApart) {
        sec.grouped(
            Q::Mensalidade, true, QStringLiteral("Mensalidades :"), QStringLiteral("CODIGO"),
            [](Band& head) {
                head.label(0, 0, 30, kLine, QStringLiteral("Mensalidade : ")).bold();
                head.field(30, 0, 12, kLine, QStringLiteral("CODIGO")).bold();
                head.field(44, 0, 80, kLine, QStringLiteral("DESCRICAO")).bold();
            },
            QList<Col> { matricula(), nome(54), due, month, year } + discounts, QStringLiteral("Total de Mensalidade :"),
            QStringLiteral("Total de Mendalidades :"), true);
        // A plan line stands for several payments, so it shows their number in MESES in place of
        // one month and year.
        sec.grouped(
            Q::Plano, true, QStringLiteral("Planos :"), QStringLiteral("CODIGO"),
            [](Band& head) {
                head.label(0, 0, 30, kLine, QStringLiteral("Plano : ")).bold();
                head.field(30, 0, 12, kLine, QStringLiteral("CODIGO")).bold();
                head.field(44, 0, 80, kLine, QStringLiteral("DESCRICAO")).bold();
            },
            QList<Col> { matricula(), nome(60), due, { QStringLiteral("Meses"), QStringLiteral("MESES"), 12, true } } + discounts,
            QStringLiteral("Total de Plano :"), QStringLiteral("Total de Planos :"), true);
    } else {
        // Ten columns share the line, so the name gets only 39 and the table ends at 193. The
        // means line is for the closing only, and needs receivedIn because the rows have no
        // RECEBIDO_EM otherwise.
        sec.listing(Q::Mensal, QStringLiteral("Mensal/Plano :"),
            QList<Col> { number(), matricula(), nome(39), due, month, year } + discounts,
            QStringLiteral("Total de Mensal/Plano :"), closing && how.feeFormsLine && s.receivedIn);
    }
    sec.listing(Q::Trancamento, QStringLiteral("Trancamento :"),
        { number(), matricula(), nome(100), amount(QStringLiteral("Valor"), QStringLiteral("VALOR_TRANCAMENTO"), 30), user() },
        QStringLiteral("Total de Trancamento:"));
    // The quantity is summed along with the discount and the total. The unit price is not, as a
    // sum of prices of different products would mean nothing.
    sec.listing(Q::Shop, QStringLiteral("Shop :"),
        { number(), { QStringLiteral("Produto"), QStringLiteral("PRODUTO"), 26 },
            { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 46 },
            { QStringLiteral("Qtdade"), QStringLiteral("QUANTIDADE"), 13, true, QStringLiteral("###0"), true },
            { QStringLiteral("Unitário"), QStringLiteral("VALOR_UNITARIO"), 22, true, kMoneyMask },
            amount(QStringLiteral("Desconto"), QStringLiteral("DESCONTO"), 22),
            amount(QStringLiteral("Total"), QStringLiteral("TOTAL"), 24), user() },
        QStringLiteral("Total de Shop :"));
    sec.listing(Q::Armario, QStringLiteral("Armário :"),
        { number(), matricula(), nome(45), month, year,
            amount(QStringLiteral("Desconto"), QStringLiteral("DESCONTO"), 22, QStringLiteral("R$ #,##0.00")),
            amount(QStringLiteral("Acréscimo"), QStringLiteral("ACRESCIMO"), 22, QStringLiteral("R$ #,##0.00")),
            amount(QStringLiteral("Valor"), QStringLiteral("VALOR_PAGO"), 24), user() },
        QStringLiteral("Total de Armário :"));
    // VALOR is shown without a sum; the footers add up the discount and the amount paid.
    sec.grouped(
        Q::OutrosReceb, false, QStringLiteral("Outros Recebimentos :"), QStringLiteral("OUTRO"),
        [](Band& head) {
            head.label(0, 0, 20, kLine, QStringLiteral("Outro :")).bold();
            head.field(20, 0, 12, kLine, QStringLiteral("OUTRO")).bold();
            head.field(34, 0, 90, kLine, QStringLiteral("DESCRICAO")).bold();
        },
        { number(), matricula(), nome(50), { QStringLiteral("Valor"), QStringLiteral("VALOR"), 24, true, kMoneyMask },
            amount(QStringLiteral("Desconto"), QStringLiteral("DESCONTO"), 22),
            amount(QStringLiteral("Valor Pago"), QStringLiteral("VALOR_PAGO"), 24), user() },
        QStringLiteral("Total Outro :"), QStringLiteral("Total Outros Recebimentos :"), true);
    sec.listing(Q::BaixaPendencia, QStringLiteral("Baixa de Pendência :"),
        { number(), matricula(), nome(100), amount(QStringLiteral("Valor"), QStringLiteral("VALOR"), 30), user() },
        QStringLiteral("Total de Baixa de Pendência"));
    // Printed only on the reprint. hasRows has to be tested before first(), which needs a row to
    // be there; value 0 of that row is MATRICULA.
    if (!closing && s.formsByMember && data.hasRows(Q::FormaRecebeDescriminado)
        && !data.rows(Q::FormaRecebeDescriminado).rows.first().value(0).isNull()) {
        auto r = sec.start(sec.title(true), true);
        // RECEBIDO is not a column of the query. It is worked out for each row because the amount
        // lies in one of two columns, and the sums below refer to it by this name.
        r->total(QStringLiteral("RECEBIDO"), [](const report::Row& row) { return meansAmount(row); });
        sec.titleLine(*r, QStringLiteral("Recebimentos :"));
        report::Group& g = r->group(QStringLiteral("MATRICULA"));
        Band& head = g.header(12);
        head.label(0, 0, 28, kLine, QStringLiteral("Matrícula : ")).bold();
        head.field(28, 0, 24, kLine, QStringLiteral("MATRICULA")).bold();
        head.field(54, 0, 90, kLine, QStringLiteral("NOME")).bold();
        head.label(70, 6, 40, kLine, QStringLiteral("Valor")).right().bold();
        head.label(112, 6, 10, kLine, QStringLiteral("Us")).bold();
        head.line(0, 11.5, 122, 11.5);
        Band& detail = r->detail(kLine);
        detail.expr(10, 0, 58, kLine, [](const report::Context& c) { return meansWord(c.row()); });
        detail
            .expr(70, 0, 40, kLine,
                [](const report::Context& c) { return Money::fromVariant(meansAmount(c.row())).format(kSummaryMoney); })
            .right();
        detail.field(112, 0, 10, kLine, QStringLiteral("USUARIO"));
        // Both footers get the same rule, count and sum; the kind of band chooses the caption. The
        // rule ends at 122, where the user column ends (112 + 10).
        for (Band* b : { &g.footer(7), &r->summary(8) }) {
            const bool last = b->kind() == Band::Kind::Summary;
            b->line(0, 0.5, 122, 0.5);
            b->label(0, 1, 50, kLine, last ? QStringLiteral("Total de Recebimentos :") : QStringLiteral("Total de Recebimento :"))
                .bold();
            b->count(50, 1, 15, kLine).right().bold();
            b->sum(70, 1, 40, kLine, QStringLiteral("RECEBIDO")).mask(kSummaryMoney).right().bold();
        }
        sec.add(*r, Q::FormaRecebeDescriminado);
    }
    paymentForms(sec, data, how);
    // The name comes as NOME_ALUNO, so the column is told to read that field. The operator line is
    // printed here when none of the earlier sections that may carry it had rows.
    sec.listing(Q::Estorno, QStringLiteral("Estorno :"),
        { number(), matricula(), nome(62, QStringLiteral("NOME_ALUNO")),
            { QStringLiteral("Nº Sequencial Estornado"), QStringLiteral("SEQUENCIALESTORNADO"), 38, true, kNumber },
            amount(QStringLiteral("Valor"), QStringLiteral("VALOR"), 28), user() },
        QStringLiteral("Total de Estorno"));
    // These changes are not limited to the operator, and the section does not carry the operator
    // line.
    if (data.hasRows(Q::Mudanca)) {
        auto r = sec.start(sec.title(), false);
        sec.titleLine(*r, QStringLiteral("Mudança de Plano / Mensalidade:"));
        // The query fetches a single day, so the group's footer in effect counts the whole
        // section.
        report::Group& g = r->group(
            QStringLiteral("DATA"), [](const report::Row& row) { return formatDate(row.date(QStringLiteral("DATA"))); });
        Band& head = g.header(7);
        head.field(0, 0, 30, kLine, QStringLiteral("DATA")).date().bold();
        head.line(0, 6, r->width(), 6);
        // Three lines and 1 to spare: the member at 0, the former plan or fee at 5, the present
        // one at 10.
        Band& detail = r->detail(3 * kLine + 1);
        detail.field(0, 0, 24, kLine, QStringLiteral("MATRICULA"));
        detail.field(26, 0, 110, kLine, QStringLiteral("NOME"));
        detail.field(140, 0, 10, kLine, QStringLiteral("USUARIO"));
        for (const auto& [y, caption, modality, value] :
            { std::tuple { kLine, "Plano / Mensalidade Anterior :", "MODALIDADE_ANT", "VALOR_ANT" },
                std::tuple { 2 * kLine, "Plano / Mensalidade Atual :", "MODALIDADE_ATU", "VALOR_ATU" } }) {
            detail.label(10, y, 60, kLine, QString::fromUtf8(caption));
            detail.field(70, y, 70, kLine, QString::fromLatin1(modality));
            detail.field(140, y, 30, kLine, QString::fromLatin1(value)).mask(kMoneyMask).right();
        }
        Band& foot = g.footer(7);
        foot.line(0, 0.5, r->width(), 0.5);
        foot.label(0, 1, 70, kLine, QStringLiteral("Total de Aluno(s) na Data : ")).bold();
        foot.count(70, 1, 15, kLine).right().bold();
        sec.add(*r, Q::Mudanca);
    }
    return sec.take();
}

std::optional<std::pair<ItemisedSelection, ItemisedLayout>> closingReportFor(db::Connection& c, int pdr, bool simulated)
{
    // The register is looked up only here; the overload that takes a row can be used for any
    // register already at hand.
    const std::optional<CashRow> row = currentRegister(c, pdr);
    if (!row)
        return std::nullopt;
    return closingReportFor(c, *row, simulated);
}

std::pair<ItemisedSelection, ItemisedLayout> closingReportFor(db::Connection& c, const CashRow& row, bool simulated)
{
    // What is not set below keeps its default: fees and plans in one list, changes included, no
    // payment forms by member.
    ItemisedSelection s;
    s.operador = row.operador;
    s.day = row.dataAbertura;
    s.groupPlans = settingsdata::setting(c, settingsdata::ParameterTable::Sacvar2, QStringLiteral("Agrupar_Plano")).isOn();
    // Fetched whatever Tipo_Recebimento says; that setting only decides whether the line is
    // printed.
    s.receivedIn = true;
    ItemisedLayout how;
    how.kind = ItemisedLayout::Kind::TFRMIMPDESCRIMINDADO;
    how.simulated = simulated;
    how.row = row;
    // An operator without a name shows as the code followed by the dash.
    how.operatorText = row.operador + QStringLiteral(" - ") + operatorName(c, row.operador).value_or(QString());
    // A simulated report is headed with the opening date, a real one with the closing date. The
    // queries go by the opening date in both cases.
    how.dayText = formatDate(simulated ? row.dataAbertura : row.dataFechamento);
    // Any text other than Não leaves the line on.
    how.feeFormsLine = settingsdata::setting(c, settingsdata::ParameterTable::Sacvar2, QStringLiteral("Tipo_Recebimento")).text()
        != QStringLiteral("Não");
    return std::pair { s, how };
}

void showItemisedClosingReport(db::Connection& c, QWidget* owner, bool simulated)
{
    // The closing has been committed when this runs: a query that fails
    // must not keep the window from finishing it.
    try {
        // Finding the register and reading the settings also use the database, so they belong
        // inside the try.
        const auto what = closingReportFor(c, globals().NUMERO_PDR, simulated);
        if (!what)
            return;
        // The same selection goes to the queries and to the document, which keeps the lists
        // fetched and the sections built in step.
        const ItemisedData data = RELATORIO_DESCRIMINADO(c, what->first);
        report::output().preview(itemisedDocument(data, what->first, what->second), owner);
    } catch (const db::DbError& e) {
        // Only database errors end here; any other exception goes on to the caller.
        ui::tableFailed(e, QStringLiteral("Relatório de Fechamento"));
    }
}

} // namespace qv::cashregister
