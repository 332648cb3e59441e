/*
 * Loads one day's cash registers from the database and lays them out for printing in one of two
 * forms. conferenceData() runs first and gathers everything into a ConferenceData; the layout
 * functions do no queries and only read that structure. Their bands hold callbacks that look
 * values up in it while the report is laid out, so the data has to stay alive and unchanged until
 * then. The register form prints the same block of amounts for a single register and for the day,
 * through amounts(). The receptionist form groups receipts and subtracts withdrawals kept in a
 * hash beside them.
 */
#include "cashregister/conference.h"

#include "platform/report/listing.h"
#include "platform/report/report.h"

namespace qv::cashregister {
namespace {

using report::Band;
using report::Context;

constexpr double kConferenceLine = 5;
const QString kTight = QStringLiteral("R$###,###,##0.00");

// The day's sums; the opening balance is the first register's.
CashRow dayTotals(const QList<ConferenceRegister>& registers)
{
    // first() needs a non-empty list, which conferenceData() ensures by returning nothing when
    // there are no registers. Two registers opening with 100 and 150 and supplied with 20 and 30
    // give an opening balance of 100 and a supply of 50. Members that are not summed, such as
    // termino or operador, keep their defaults, so the result is good for amounts only.
    CashRow t;
    t.saldoInicial = registers.first().row.saldoInicial;
    for (const ConferenceRegister& r : registers) {
        const CashRow& c = r.row;
        // Walks pointers to members so that one statement adds them all. An amount added to
        // CashRow and printed by amounts() has to be listed here too, or the day's block would
        // show its default value.
        for (auto m :
            { &CashRow::suprimento, &CashRow::sangria, &CashRow::sangriaFechamento, &CashRow::matricula, &CashRow::medica,
                &CashRow::funcional, &CashRow::reavaliacao, &CashRow::nutricionista, &CashRow::mensal, &CashRow::plano,
                &CashRow::shop, &CashRow::armario, &CashRow::outros, &CashRow::baixaPendencia, &CashRow::estorno,
                &CashRow::dinheiroOp, &CashRow::chequeOp, &CashRow::cartaoOp, &CashRow::recorrenteOp, &CashRow::pendenciaOp })
            t.*m += c.*m;
    }
    return t;
}

// A register's amounts (or the day's): the categories at the left, what
// was handed over at the right.
void amounts(Band& band, double top, const std::function<const CashRow&(const Context&)>& row)
{
    // One printed line: the value is worked out from whichever row the band is showing, so plain
    // columns and computed balances go through the same path.
    struct Line {
        const char* caption;
        std::function<Money(const CashRow&)> value;
        QString mask;
    };
    // Turns a pointer to member into a reader function, so that simple columns can share a list
    // with the lambdas that compute a total.
    const auto column = [](Money CashRow::*m) { return [m](const CashRow& r) { return r.*m; }; };
    const QList<Line> left {
        { "Saldo Inicial", column(&CashRow::saldoInicial), kTight },
        { "Suprimento", column(&CashRow::suprimento), kTight },
        { "Sangria", column(&CashRow::sangria), kTight },
        { "Matrícula", column(&CashRow::matricula), kTight },
        { "Avaliação Médica", column(&CashRow::medica), kTight },
        { "Avaliação Funcional", column(&CashRow::funcional), kTight },
        { "Reavaliação Funcional", column(&CashRow::reavaliacao), kTight },
        { "Nutricionista", column(&CashRow::nutricionista), kTight },
        { "Mensal", column(&CashRow::mensal), kTight },
        { "Plano", column(&CashRow::plano), kTight },
        { "Shop ", column(&CashRow::shop), kTight },
        { "Armário", column(&CashRow::armario), kTight },
        { "Outros Recebimentos", column(&CashRow::outros), kTight },
        { "Baixa de Pendência", column(&CashRow::baixaPendencia), kTight },
        { "Total do Caixa", [](const CashRow& r) { return r.registerBalance(); }, kMoneyMask },
    };
    // The drawer line is the register's balance less the closing withdrawal: a balance of 500 with
    // 450 withdrawn at closing prints 50.
    const QList<Line> right {
        { "Dinheiro", column(&CashRow::dinheiroOp), kMoneyMask },
        { "Cheque", column(&CashRow::chequeOp), kMoneyMask },
        { "Cartão ", column(&CashRow::cartaoOp), kMoneyMask },
        { "Recorrente", column(&CashRow::recorrenteOp), kMoneyMask },
        { "Pendência", column(&CashRow::pendenciaOp), kMoneyMask },
        { "Total", [](const CashRow& r) { return r.handedOver(); }, kMoneyMask },
        { "Sangria de Fechamento", column(&CashRow::sangriaFechamento), kTight },
        { "Gaveta", [](const CashRow& r) { return r.registerBalance() - r.sangriaFechamento; }, kMoneyMask },
        { "Estorno", column(&CashRow::estorno), kTight },
    };
    const auto place = [&band, &row](const QList<Line>& lines, double x, double y) {
        for (const Line& l : lines) {
            // Bold is decided by the caption's first word, so rewording a line that begins with
            // "Total" also changes its weight.
            const bool total = QByteArray(l.caption).startsWith("Total");
            band.label(x, y, 50, kConferenceLine, QString::fromUtf8(l.caption)).bold(total);
            // The callback outlives this function, while the line lists are local and row refers
            // to the caller's argument. That is why row, value and mask are captured by copy;
            // capturing l or row by reference would leave them dangling at layout time.
            band.expr(x + 50, y, 40, kConferenceLine,
                    [row, value = l.value, mask = l.mask](const Context& c) { return value(row(c)).format(mask); })
                .right()
                .bold(total);
            y += kConferenceLine;
        }
    };
    place(left, 0, top);
    band.label(100, top, 90, kConferenceLine, QStringLiteral("Movimentação do Caixa")).bold();
    // Starts one line lower to leave room for the heading. The left column has 15 lines and the
    // right one its heading plus 9, so the left column sets the height the band needs.
    place(right, 100, top + kConferenceLine);
}

} // namespace

// Builds the data in up to three steps: names and closing times keyed by register ID, the
// registers themselves from registersOfDay(), and, only if asked, the receipts and withdrawals per
// receptionist.
std::optional<ConferenceData> conferenceData(db::Connection& c, const QDate& day, int pdr, bool perReceptionist)
{
    ConferenceData data;
    // The operator's name and the closing time beside each register.
    db::Query extra(c,
        QStringLiteral("SELECT A.ID, A.HORAFINAL, B.NOME FROM CAIXA A LEFT JOIN OPERADORES B ON A.OPERADOR = B.CODIGO "
                       "WHERE A.DATAABERTURA = :MDATA AND A.PDR = :MPDR"));
    extra.bind(QStringLiteral(":MDATA"), day).bind(QStringLiteral(":MPDR"), pdr).exec();
    QHash<qint64, std::pair<QString, QTime>> byId;
    while (extra.next())
        byId.insert(extra.value(QStringLiteral("ID")).toLongLong(),
            { extra.text(QStringLiteral("NOME")), extra.dateTime(QStringLiteral("HORAFINAL")).time() });
    // The order given by registersOfDay() is kept and matters later: the first register supplies
    // the day's opening balance and the last one decides whether the day's totals are printed. An
    // ID not found in the hash yields an empty name and a null time.
    for (const CashRow& row : registersOfDay(c, pdr, day))
        data.registers << ConferenceRegister { row, byId.value(row.id).first, byId.value(row.id).second };
    // Comes before the receptionist part, so a workstation with no register that day yields
    // nothing even for the layout that covers every workstation.
    if (data.registers.isEmpty())
        return std::nullopt;
    if (!perReceptionist)
        return data;
    const db::Params day_ { { QStringLiteral(":JDATA_CAIXA"), QVariant(day) } };
    // There is no filter on PDR here. Sorting by receptionist first keeps each one's rows together
    // for the report group; within it the kinds run in descending order, for instance P, D, C.
    db::Query receipts(c,
        QStringLiteral("SELECT A.RECEPCIONISTA, B.NOME, A.TIPO_RECEBIMENTO, SUM(A.VALOR) AS VALOR "
                       "FROM FORMARECEBE A, OPERADORES B "
                       "WHERE A.DATA_PAGTO = :JDATA_CAIXA AND A.RECEPCIONISTA = B.CODIGO "
                       "GROUP BY A.RECEPCIONISTA, A.TIPO_RECEBIMENTO, B.NOME "
                       "ORDER BY A.RECEPCIONISTA, A.TIPO_RECEBIMENTO DESC"));
    receipts.bind(day_).exec();
    while (receipts.next())
        data.receipts << ReceptionistMeans { receipts.text(QStringLiteral("RECEPCIONISTA")),
            receipts.text(QStringLiteral("NOME")), receipts.text(QStringLiteral("TIPO_RECEBIMENTO")),
            receipts.money(QStringLiteral("VALOR")) };
    // COALESCE keeps withdrawals without a description: in SQL, NULL <> 'text' is not true, so
    // those rows would otherwise drop out.
    db::Query taken(c,
        QStringLiteral("SELECT RECEPCIONISTA, SUM(VALOR) AS VALOR FROM SANGRIA "
                       "WHERE DATASANGRIA = :JDATA_CAIXA AND COALESCE(DESCRICAO, '') <> 'FECHAMENTO DE OPERADOR' "
                       "GROUP BY RECEPCIONISTA ORDER BY RECEPCIONISTA"));
    taken.bind(day_).exec();
    while (taken.next())
        data.withdrawals.insert(taken.text(QStringLiteral("RECEPCIONISTA")), taken.money(QStringLiteral("VALOR")));
    return data;
}

report::Document TFRMREIMPCONFERENCIA::registerLayout(const ConferenceData& data, const QString& dayText, int pdr)
{
    report::Report r(QStringLiteral("Relatório de Conferência Movimento de Caixa"));
    report::listingPage(r, QString());
    Band& head = r.columnHeader(8);
    head.label(0, 1, 100, kConferenceLine, QStringLiteral("Caixa do Dia : ") + dayText).bold();
    head.label(110, 1, 40, kConferenceLine, QStringLiteral("PDR : ") + QString::number(pdr)).bold();
    head.line(0, 7, r.width(), 7);

    // The report's rows carry just an index, I, into data.registers. The explicit reference return
    // type matters, since a lambda returning a copy would leave the std::function handing out a
    // reference to a temporary.
    const auto registerOf
        = [&data](const Context& c) -> const CashRow& { return data.registers[c.row().integer(QStringLiteral("I"))].row; };
    // The amounts start at 6 and their 15 lines of 5 end at 81; the closing rule is at 83 and the
    // band is 84 high. Another line in the left column needs all three places adjusted.
    Band& detail = r.detail(16 * kConferenceLine + 4);
    detail.label(0, 0, 22, kConferenceLine, QStringLiteral("Operador :")).bold();
    detail.expr(22, 0, 80, kConferenceLine, [&data](const Context& c) {
        const ConferenceRegister& g = data.registers[c.row().integer(QStringLiteral("I"))];
        return g.row.operador + u' ' + g.operatorName;
    });
    detail.label(100, 0, 50, kConferenceLine, QStringLiteral("Data e Hora do Fechamento :")).bold();
    detail.expr(150, 0, 40, kConferenceLine, [&data](const Context& c) {
        const ConferenceRegister& g = data.registers[c.row().integer(QStringLiteral("I"))];
        // A register without a closing date prints an empty field, not a stray space or a lone
        // time.
        return g.row.dataFechamento.isValid()
            ? g.row.dataFechamento.toString(QStringLiteral("dd/MM/yyyy")) + u' ' + g.closedAt.toString(QStringLiteral("hh:mm"))
            : QString();
    });
    amounts(detail, kConferenceLine + 1, registerOf);
    detail.line(0, 16 * kConferenceLine + 3, r.width(), 16 * kConferenceLine + 3);

    // The day's totals only once its last register is closed.
    const CashRow day = dayTotals(data.registers);
    if (data.registers.last().row.termino) {
        Band& summary = r.summary(16 * kConferenceLine + 2);
        summary.label(0, 0, 100, kConferenceLine, QStringLiteral("TOTAL DO CAIXA")).bold().size(10);
        // The lambda owns a copy of the totals and returns a reference to that copy, which stays
        // valid as long as the stored callback does.
        amounts(summary, kConferenceLine + 1, [day](const Context&) -> const CashRow& { return day; });
    }
    QList<QVariantList> rows;
    for (qsizetype i = 0; i < data.registers.size(); ++i)
        rows << QVariantList { int(i) };
    report::ListRows source({ QStringLiteral("I") }, rows);
    return r.layout(source);
}

report::Document TFRMREIMPCONFERENCIA::receptionistLayout(const ConferenceData& data, const QString& dayText)
{
    report::Report r(QStringLiteral("Relatório de Conferência Movimento de Caixa"));
    report::listingPage(r, QString());
    Band& head = r.columnHeader(8);
    head.label(0, 1, 100, kConferenceLine, QStringLiteral("Controle de Recebimento por Recepcionista")).bold();
    head.label(110, 1, 80, kConferenceLine, QStringLiteral("Caixa do Dia : ") + dayText).right().bold();
    head.line(0, 7, r.width(), 7);

    // Rows have to arrive sorted by this field, as the receipts query delivers them.
    report::Group& g = r.group(QStringLiteral("RECEPCIONISTA"));
    Band& gh = g.header(7);
    gh.label(0, 1, 30, kConferenceLine, QStringLiteral("Recepcionista :")).bold();
    gh.field(30, 1, 10, kConferenceLine, QStringLiteral("RECEPCIONISTA")).bold();
    gh.field(42, 1, 80, kConferenceLine, QStringLiteral("NOME")).bold();
    Band& detail = r.detail(kConferenceLine);
    detail.expr(10, 0, 40, kConferenceLine, [](const Context& c) {
        const QString kind = c.text(QStringLiteral("TIPO_RECEBIMENTO"));
        if (kind == QLatin1String("D"))
            return QStringLiteral("Dinheiro");
        if (kind == QLatin1String("C"))
            return QStringLiteral("Cheque");
        if (kind == QLatin1String("P"))
            return QStringLiteral("Pendência");
        // Any kind other than D, C or P, an empty one included, is printed as a card.
        return QStringLiteral("Cartao");
    });
    detail.field(50, 0, 40, kConferenceLine, QStringLiteral("VALOR")).mask(kTight).right();

    // A receptionist without withdrawals gets a default Money from the hash, so no lookup has to
    // be checked.
    const auto takenBy = [&data](const QString& receptionist) { return data.withdrawals.value(receptionist); };
    Money takenTotal;
    QSet<QString> seen;
    // A receptionist has one row per kind of receipt, so the set makes the withdrawals count once:
    // rows for D and C with 30 withdrawn add 30, not 60. Withdrawals by someone without receipts
    // are not added, which keeps this total equal to the sum of the group footers.
    for (const ReceptionistMeans& m : data.receipts)
        if (!seen.contains(m.receptionist)) {
            seen.insert(m.receptionist);
            takenTotal += takenBy(m.receptionist);
        }
    Band& gf = g.footer(3 * kConferenceLine + 3);
    gf.line(0, 0.5, 90, 0.5);
    gf.label(10, 1, 40, kConferenceLine, QStringLiteral("Total por Recepcionista")).bold();
    gf.sum(50, 1, 40, kConferenceLine, QStringLiteral("VALOR")).mask(kTight).right().bold();
    gf.label(10, 1 + kConferenceLine, 40, kConferenceLine, QStringLiteral("Sangria"));
    gf.expr(50, 1 + kConferenceLine, 40, kConferenceLine, [takenBy](const Context& c) {
          return takenBy(c.text(QStringLiteral("RECEPCIONISTA"))).format(kTight);
      }).right();
    gf.label(10, 1 + 2 * kConferenceLine, 40, kConferenceLine, QStringLiteral("Total Líquido")).bold();
    // The sum comes back as a decimal and is turned into Money before subtracting: receipts of 200
    // and 150 less 30 withdrawn print 320.
    gf.expr(50, 1 + 2 * kConferenceLine, 40, kConferenceLine,
          [takenBy](const Context& c) {
              return (Money::fromDecimal(c.sum(QStringLiteral("VALOR"))) - takenBy(c.text(QStringLiteral("RECEPCIONISTA"))))
                  .format(kTight);
          })
        .right()
        .bold();

    Band& summary = r.summary(3 * kConferenceLine + 3);
    summary.line(0, 0.5, 90, 0.5);
    summary.label(10, 1, 40, kConferenceLine, QStringLiteral("Total do dia")).bold();
    summary.sum(50, 1, 40, kConferenceLine, QStringLiteral("VALOR")).mask(kTight).right().bold();
    summary.label(10, 1 + kConferenceLine, 40, kConferenceLine, QStringLiteral("Sangria"));
    // A plain label is enough, because the total is already known before layout begins.
    summary.label(50, 1 + kConferenceLine, 40, kConferenceLine, takenTotal.format(kTight)).right();
    summary.label(10, 1 + 2 * kConferenceLine, 40, kConferenceLine, QStringLiteral("Total Líquido")).bold();
    summary
        .expr(50, 1 + 2 * kConferenceLine, 40, kConferenceLine,
            [takenTotal](
                const Context& c) { return (Money::fromDecimal(c.sum(QStringLiteral("VALOR"))) - takenTotal).format(kTight); })
        .right()
        .bold();

    QList<QVariantList> rows;
    for (const ReceptionistMeans& m : data.receipts)
        rows << QVariantList { m.receptionist, m.name, m.kind, m.value.toVariant() };
    // The names are matched to the values by position, so they follow the order in which each row
    // was filled above.
    report::ListRows source(
        { QStringLiteral("RECEPCIONISTA"), QStringLiteral("NOME"), QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("VALOR") },
        rows);
    return r.layout(source);
}

} // namespace qv::cashregister
