/*
 * Adds up what a member paid in a month, and lists the receipts of a period as fixed-width text.
 * The totals come from two separate readings: one SUM per kind of receipt, built from a table of
 * SQL fragments, and one grouped query over the means of payment. The listing walks the ledger in
 * receipt order, closes a block when day, number or workstation changes, then looks up that
 * receipt's payments. Both take inclusive dates and share the period parameters.
 */
#include "memberstatus/monthhistory.h"

#include "core/routines.h"

namespace qv::memberstatus {
namespace {

struct KindSource {
    KindLabel label;
    const char* table;
    // An SQL expression, not always a column: for Shop, 2 units at 50.00 with a discount of 10.00
    // add 90.00.
    const char* value;
    const char* date;
    const char* extra; // a further condition, or none
};

// Indexed by MonthKind, so the rows must keep the order of that enum; a misplaced row would put
// its sum and label under another kind. Mensal and Plano both read RECEB and differ only in their
// extra condition.
const KindSource kKinds[KindCount] = {
    { { "Matrícula", "LBLMATRICULA" }, "MATRICULA", "VALOR_MATRICULA", "DATA_PAGTO", nullptr },
    { { "Avaliação Médica", "LBLMEDICA" }, "MEDICA", "VALOR_MEDICA", "DATA_PAGTO", nullptr },
    { { "Avaliação Funcional", "LBLFUNCIONAL" }, "FUNCIONAL", "VALOR_FUNCIONAL", "DATA_PAGTO", nullptr },
    { { "Reavaliação Funcional", "LBLREAVALIACAO" }, "ReavaliacaoFuncional", "VALOR_Reavaliacao", "DATA_PAGTO", nullptr },
    { { "Avaliação Nutricional", "LBLNUTRICIONAL" }, "NUTRICIONISTA", "VALOR_NUTRICIONISTA", "DATA_PAGTO", nullptr },
    { { "Mensal", "LBLMENSAL" }, "RECEB", "VALOR", "DATA", "MODALIDADE <> ''" },
    { { "Plano", "LBLPLANO" }, "RECEB", "VALOR", "DATA", "PLANO <> ''" },
    { { "Shop", "LBLSHOP" }, "VENDAS", "(QUANTIDADE*VALOR_UNITARIO)-DESCONTO", "DATA_VENDA", nullptr },
    { { "Armário", "LBLARMARIO" }, "RECEBARMARIO", "VALOR_PAGO", "DATA", nullptr },
    { { "Outros Recebimentos", "LBLOUTROS" }, "OUTROSRECEB", "VALOR_PAGO", "DATA", nullptr },
    { { "Baixa de Pendência", "LBLBAIXAPENDENCIA" }, "BAIXAPENDENCIA", "VALOR", "DATA", nullptr },
};

const QString kLineAmount = QStringLiteral("R$ ###,##,##0.00");
const QString kTotalAmount = QStringLiteral("R$ #,###,##,##0.00");
constexpr int kLineWidth = 51;

// The end bound is the day after last, because stored dates may carry a time: for March 2024
// :MFINAL is 1 April, so a payment of 31 March at 18:00 still counts.
db::Params periodParams(const QString& matricula, const QDate& first, const QDate& last)
{
    return { { QStringLiteral(":MINICIAL"), first }, { QStringLiteral(":MFINAL"), last.addDays(1) },
        { QStringLiteral(":MMATRICULA"), matricula } };
}

QString padded(QString text, int width, const char* side)
{
    ALINHA_TEXTO(text, width, QString::fromLatin1(side));
    return text;
}

// With the parts padded to 19 and 20 characters, detailLine puts 51 - 19 - 20 = 12 blanks between
// them.
QString amountLine(const QString& text, const Money& value)
{
    return detailLine(padded(text.trimmed(), 19, "D"), padded(value.format(kLineAmount), 20, "E"));
}

QString totalLine(const Money& sum)
{
    return detailLine(QStringLiteral("Total"), sum.format(kTotalAmount));
}

} // namespace

// The index is not checked: kind must lie between 0 and KindCount - 1.
const KindLabel& kindLabel(int kind)
{
    return kKinds[kind].label;
}

std::pair<QDate, QDate> monthPeriod(int year, int month)
{
    return { QDate(year, month, 1), QDate(year, month, DIAS_DO_MES(year, month)) };
}

MonthTotals monthTotals(db::Connection& c, const QString& matricula, int year, int month)
{
    MonthTotals t;
    std::tie(t.first, t.last) = monthPeriod(year, month);
    const db::Params params = periodParams(matricula, t.first, t.last);
    // Each kind has its own table and columns, hence a query for each. The total of these sums and
    // the received amount further down are computed independently, and nothing here makes them
    // agree.
    for (int k = 0; k < KindCount; ++k) {
        const KindSource& s = kKinds[k];
        QString sql
            = QStringLiteral("SELECT SUM(%1) AS VALOR FROM %2 WHERE %3 AND MATRICULA = :MMATRICULA")
                  .arg(QLatin1String(s.value), QLatin1String(s.table),
                      c.dialect().dayRange(QLatin1String(s.date), QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL")));
        if (s.extra)
            sql += QStringLiteral(" AND ") + QLatin1String(s.extra);
        db::Query q(c, sql);
        q.bind(params);
        if (q.first())
            t.kinds[k] = q.money(QStringLiteral("VALOR"));
        t.total += t.kinds[k];
    }

    db::Query means(c,
        QStringLiteral("SELECT TIPO_RECEBIMENTO AS TIPO, SUM(VALOR) AS VALOR, SUM(VALOR_CARTAO) AS VALOR_CARTAO "
                       "FROM FORMARECEBE WHERE %1 AND MATRICULA = :MMATRICULA GROUP BY TIPO_RECEBIMENTO")
            .arg(c.dialect().dayRange(QStringLiteral("DATA_PAGTO"), QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL"))));
    means.bind(params).exec();
    while (means.next()) {
        const QString kind = means.text(QStringLiteral("TIPO"));
        // Stays null for a type other than the four letters; such a row is skipped and so is
        // missing from received too. Only cards read the VALOR_CARTAO sum.
        Money* into = nullptr;
        QString column = QStringLiteral("VALOR");
        if (kind == QLatin1String("D"))
            into = &t.dinheiro;
        else if (kind == QLatin1String("C"))
            into = &t.cheque;
        else if (kind == QLatin1String("P"))
            into = &t.pendencia;
        else if (kind == QLatin1String("A")) {
            into = &t.cartao;
            column = QStringLiteral("VALOR_CARTAO");
        }
        if (!into)
            continue;
        *into = means.money(column);
        t.received += *into;
    }
    return t;
}

QString detailLine(const QString& text, const QString& amount)
{
    // Long parts are not cut: 40 and 15 characters give 51 - 55 = -4, which qMax turns into no
    // blanks and a line of 55.
    return text + QString(qMax(0, kLineWidth - int(text.size()) - int(amount.size())), u' ') + amount;
}

std::optional<QStringList> receiptDetail(db::Connection& c, const QString& matricula, const QDate& first, const QDate& last)
{
    // Outer joins: a receipt of a user or operator since deleted still lists.
    db::Query ledger(c,
        QStringLiteral("SELECT A.DATA_PAGTO, A.HORA, A.OPERADOR, A.USUARIO, A.OPERACAO, A.NumeroSequencial, A.PDR, A.VALOR, "
                       "C.NOME AS NOME_USUARIO, O.NOME AS NOME_OPERADOR "
                       "FROM LANCAMENTODIARIO A LEFT JOIN USUARIOS C ON C.CODIGO = A.USUARIO "
                       "LEFT JOIN OPERADORES O ON O.CODIGO = A.OPERADOR "
                       "WHERE %1 AND A.MATRICULA = :MMATRICULA "
                       "ORDER BY A.DATA_PAGTO, A.NumeroSequencial, A.PDR, A.OPERACAO, A.ID")
            .arg(c.dialect().dayRange(QStringLiteral("A.DATA_PAGTO"), QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL"))));
    ledger.bind(periodParams(matricula, first, last));
    if (!ledger.first())
        return std::nullopt;

    QStringList lines;
    bool more = true;
    // Each pass prints one receipt and starts with the cursor already on its first row, because
    // the inner loop stops only after stepping onto the next receipt or past the end. This relies
    // on the ORDER BY: without it, a receipt's rows could be scattered over several blocks.
    while (more) {
        const int number = ledger.integer(QStringLiteral("NumeroSequencial"));
        const int pdr = ledger.integer(QStringLiteral("PDR"));
        // Numbers wrap after 1,000,000: a receipt is its number and workstation on its day.
        const QDate day = ledger.date(QStringLiteral("DATA_PAGTO"));
        lines << QString(52, u'-');
        // The heading matches the 52 dashes: 10 for the date, 37 blanks, 5 for the time. Its
        // fields must be read before the inner loop moves the cursor on.
        lines << day.toString(QStringLiteral("dd/MM/yyyy")) + QString(37, u' ')
                + ledger.dateTime(QStringLiteral("HORA")).time().toString(QStringLiteral("HH:mm"));
        lines << QStringLiteral("Nº Seq.: ") + QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0')) + QString(30, u' ')
                + QStringLiteral("PDR: ") + QStringLiteral("%1").arg(pdr, 2, 10, QLatin1Char('0'));
        const QString operador = ledger.text(QStringLiteral("OPERADOR"));
        QString operatorName;
        // Tested before the join result, so "RE" gets its fixed name even when OPERADORES has no
        // such code.
        if (operador == QLatin1String("RE"))
            operatorName = QStringLiteral(" - RETAGUARDA");
        else if (ledger.isNull(QStringLiteral("NOME_OPERADOR")))
            operatorName = QStringLiteral(" -  Excluido");
        else
            operatorName = QStringLiteral(" - ") + ledger.text(QStringLiteral("NOME_OPERADOR"));
        lines << QStringLiteral("Operador: ") + operador + operatorName;
        lines << QStringLiteral("Usuário:  ") + ledger.text(QStringLiteral("USUARIO"))
                + (ledger.isNull(QStringLiteral("NOME_USUARIO"))
                        ? QStringLiteral(" -  Excluido")
                        : QStringLiteral(" - ") + ledger.text(QStringLiteral("NOME_USUARIO")));
        lines << QString();

        Money sum;
        do {
            const Money value = ledger.money(QStringLiteral("VALOR"));
            lines << amountLine(ledger.text(QStringLiteral("OPERACAO")), value);
            sum += value;
            more = ledger.next();
        } while (more && ledger.integer(QStringLiteral("NumeroSequencial")) == number
            && ledger.integer(QStringLiteral("PDR")) == pdr && ledger.date(QStringLiteral("DATA_PAGTO")) == day);
        lines << totalLine(sum) << QString();

        // Matched by number, workstation and day but not by member, so every payment line of the
        // receipt appears. The range up to the next day lets DATA_PAGTO carry a time.
        db::Query paid(c,
            QStringLiteral("SELECT TIPORECEBIMENTO, VALOR FROM RECEBIMENTODIARIO "
                           "WHERE NUMEROSEQUENCIAL = :MNumeroSequencial AND PDR = :MPDR AND %1 ORDER BY TIPORECEBIMENTO, ID")
                .arg(c.dialect().dayRange(
                    QStringLiteral("DATA_PAGTO"), QStringLiteral(":MDIA"), QStringLiteral(":MDIASEGUINTE"))));
        paid.bind({ { QStringLiteral(":MNumeroSequencial"), number }, { QStringLiteral(":MPDR"), pdr },
            { QStringLiteral(":MDIA"), day }, { QStringLiteral(":MDIASEGUINTE"), day.addDays(1) } });
        paid.exec();
        Money received;
        while (paid.next()) {
            const Money value = paid.money(QStringLiteral("VALOR"));
            lines << amountLine(paid.text(QStringLiteral("TIPORECEBIMENTO")), value);
            received += value;
        }
        // Without payment rows, or when they add up to zero or less, there is no second total and
        // no closing blank line.
        if (received > Money())
            lines << totalLine(received) << QString();
    }
    return lines;
}

} // namespace qv::memberstatus
