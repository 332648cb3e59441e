/*
 * Reads the lockers with their holders and the daily ledger of a workstation; nothing is written.
 * For the board, lockerRows turns each database row into a LockerRow, lockerState judges that row
 * against the business date without touching the database, and colourOf gives the colour to paint.
 * The holders' report pairs a query with a page layout that finds its values by field name. The
 * report and ledger queries are returned already executed, so the caller only steps through them.
 */
#include "classes/lockers.h"
#include "classes/utf8.h"

#include "platform/report/listing.h"

namespace qv::classes {
QList<LockerRow> lockerRows(db::Connection& c, int count)
{
    // The last month paid is the greatest year and month; one subquery on the
    // member's payments, so that the whole board is one statement.
    db::Query q(c,
        s("SELECT A.ARMARIO, A.MATRICULA, B.MATRICULA AS HOLDER, B.NOME, B.DIA_VENCIMENTO, "
          "(SELECT MAX(R.ANO %1 R.MES) FROM RecebArmario R WHERE R.MATRICULA = A.MATRICULA) AS PAGO "
          "FROM Armario A LEFT JOIN ALUNOS B ON B.MATRICULA = A.MATRICULA ORDER BY A.ID")
                .arg(s("||"))
            + c.dialect().limit(count));
    q.setStreaming(true);
    q.exec();
    QList<LockerRow> rows;
    while (q.next()) {
        LockerRow r;
        r.armario = q.text(s("ARMARIO"));
        r.matricula = q.text(s("MATRICULA")).trimmed();
        // HOLDER is null when the join finds no member, which keeps a locker held under an unknown
        // matricula apart from a free one.
        r.holderFound = !q.isNull(s("HOLDER"));
        r.nome = q.text(s("NOME"));
        if (!q.isNull(s("DIA_VENCIMENTO")))
            r.dueDay = q.integer(s("DIA_VENCIMENTO"));
        // Year and month joined as text: 2025 and 03 give "202503", read as 1 March 2025. A text
        // of another length, or an impossible month, leaves lastPaid unset.
        const QString paid = q.text(s("PAGO"));
        if (paid.size() == 6) {
            const QDate month(paid.left(4).toInt(), paid.mid(4).toInt(), 1);
            if (month.isValid())
                r.lastPaid = month;
        }
        rows << r;
    }
    return rows;
}

LockerState lockerState(const LockerRow& row, const QDate& businessDate)
{
    LockerState state;
    if (row.matricula.isEmpty())
        return state;
    if (row.holderFound)
        state.hint = row.matricula + s(" - ") + row.nome;
    // Red is set before the two returns below, so a holder without a payment or a due day keeps
    // it; only the final comparison can give green.
    state.colour = LockerColour::Red;
    if (!row.lastPaid)
        return state;
    const QDate& month = *row.lastPaid;
    const QString day = row.dueDay ? QStringLiteral("%1/").arg(*row.dueDay, 2, 10, QChar(u'0')) : QString();
    state.hint += s("\n\rÚltimo mês pago : ") + day + month.toString(s("MM/yyyy"));
    if (!row.dueDay)
        return state;
    // The due day, lowered to the month's length, one month on (a day past the
    // next month's end falls to its last day).
    const QDate paidDay(month.year(), month.month(), qBound(1, *row.dueDay, month.daysInMonth()));
    // Due day 31 with January 2025 paid: 31 January plus one month is 28 February, so the locker
    // is green up to and including that day and red from 1 March.
    state.colour = businessDate > paidDay.addMonths(1) ? LockerColour::Red : LockerColour::Green;
    return state;
}

QColor colourOf(LockerColour colour)
{
    switch (colour) {
    case LockerColour::Red:
        return QColor(255, 0, 0);
    case LockerColour::Green:
        return QColor(0, 128, 0);
    default:
        return QColor(0, 0, 0);
    }
}

// Works from the member's own ARMARIO field, not from the Armario table the board reads; null and
// blank both count as no locker. MATRICULA settles the order among equal names or lockers.
db::Query RELATORIO_ALUNOS(db::Connection& c, LockerOrder order, bool emailMode)
{
    QString sql = s("SELECT MATRICULA, NOME, ENDERECO, BAIRRO, ESTADO, CEP, TELEFONE, EMAIL, TELEFONECOM, TELEFONE_CELULAR, "
                    "RADIO, OBSERVACAO, ARMARIO FROM AlunosAtivos WHERE (TRIM(COALESCE(ARMARIO, '')) <> '')");
    if (emailMode)
        sql += s(" AND ((EMAIL IS NOT NULL) AND (TRIM(EMAIL) <> '') AND (RECEBER_EMAIL = 'Sim'))");
    sql += order == LockerOrder::Number ? s(" ORDER BY MATRICULA")
        : order == LockerOrder::Name    ? s(" ORDER BY ") + c.dialect().nameOrder(s("NOME")) + s(", MATRICULA")
                                        : s(" ORDER BY ARMARIO, MATRICULA");
    db::Query q(c, sql);
    q.setStreaming(true);
    q.exec();
    return q;
}

// The field names in the columns must be among those RELATORIO_ALUNOS selects, since its rows fill
// this layout.
std::unique_ptr<report::Report> TFRMIMPRELATORIOALUNOSARMARIO()
{
    auto r = std::make_unique<report::Report>(s("Relatório de Alunos por Armário"));
    r->landscape().margins(10);
    report::listingPage(*r, QString());
    const QList<report::Column> columns { { s("Matrícula "), s("MATRICULA"), 22 }, { s("Nome do Aluno"), s("NOME"), 70 },
        { s("Residencial"), s("TELEFONE"), 28 }, { s("Comercial"), s("TELEFONECOM"), 28 },
        { s("Celular"), s("TELEFONE_CELULAR"), 28 }, { s("Radio"), s("RADIO"), 20 }, { s("E-mail"), s("EMAIL"), 55 },
        { s("Armário"), s("ARMARIO"), 14 } };
    report::listingColumns(*r, columns);
    report::Band& summary = r->summary(9);
    summary.line(0, 1, r->width(), 1);
    summary.label(0, 3, 40, 5, s("Total de Aluno(s) :  ")).bold();
    summary.count(40, 3, 20, 5).mask(s("###0")).bold();
    return r;
}

// ---------------------------------------------------------------- the day's movement

db::Query dayLedger(db::Connection& c, int pdr, const QDate& day)
{
    db::Query q(c,
        s("SELECT NumeroSequencial, OPERACAO, VALOR, HORA, OPERADOR, USUARIO, PDR, MATRICULA FROM LancamentoDiario "
          "WHERE PDR = :MPDR AND ")
            + c.dialect().dayRange(s("DATA_PAGTO"), s(":MDATA"), s(":MDATA1")) + s(" ORDER BY NumeroSequencial, HORA"));
    q.bind(s(":MPDR"), pdr).bind(s(":MDATA"), day).bind(s(":MDATA1"), day.addDays(1));
    q.exec();
    return q;
}

db::Query dayLedgerItemised(db::Connection& c, int pdr, const QDate& day)
{
    const db::Dialect& d = c.dialect();
    const QString empty = s("CAST('' AS VARCHAR(30))");
    // The halves are joined by position, so both must list the same ten columns in the same order,
    // each filling the one it lacks with a typed literal. ORDER BY 1, 10 is the coupon number,
    // then the means of payment.
    db::Query q(c,
        s("SELECT NumeroSequencial, VALOR, HORA, MATRICULA, OPERADOR, USUARIO, PDR, DATA_PAGTO, OPERACAO, %1 AS "
          "TIPORECEBIMENTO FROM LancamentoDiario WHERE (PDR = :MPDRL) AND ")
                .arg(empty)
            + d.dayRange(s("DATA_PAGTO"), s(":MDATAL"), s(":MDATAL1"))
            + s(" UNION SELECT NumeroSequencial, Valor, HORA, MATRICULA, OPERADOR, USUARIO, PDR, DATA_PAGTO, %1 AS "
                "OPERACAO, TipoRecebimento FROM RecebimentoDiario WHERE (PDR = :MPDRR) AND ")
                  .arg(empty)
            + d.dayRange(s("DATA_PAGTO"), s(":MDATAR"), s(":MDATAR1")) + s(" ORDER BY 1, 10"));
    q.bind(s(":MPDRL"), pdr).bind(s(":MPDRR"), pdr);
    q.bind(s(":MDATAL"), day).bind(s(":MDATAL1"), day.addDays(1)).bind(s(":MDATAR"), day).bind(s(":MDATAR1"), day.addDays(1));
    q.exec();
    return q;
}

} // namespace qv::classes
