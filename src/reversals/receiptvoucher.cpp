/*
 * Adds up how a receipt was paid and fills in the printable voucher for it. The payment rows are
 * chosen by a ReceiptKey and number through ReceiptRows, either run at once or handed out as a
 * query that a caller sends with others. receiptVoucher then takes those totals, the reversal's
 * amounts and the dependants' totals, gathers its first reads in one execTogether, and works out
 * unit prices, discount or surcharge and total from them. Lookups that need a result of that
 * exchange, such as the fee code, follow it one by one.
 */
#include "reversals/receiptvoucher.h"

#include "cashregister/cashday.h"
#include "core/globals.h"
#include "core/routines.h"
#include "receipts/receiptmember.h"
#include "reversals/receiptrows.h"
#include "settingsdata/parameterrow.h"

#include <algorithm>
#include <optional>

namespace qv::reversals {

using settingsdata::ParameterTable;

// The query comes back bound but not run; the caller must execute it before handing it to the
// overload that adds up its rows.
db::Query receiptPaymentsQuery(db::Connection& c, const ReceiptKey& key, int receipt)
{
    const ReceiptRows rows { key, receipt, c };
    db::Query q(c,
        QStringLiteral("SELECT ID, TIPO_RECEBIMENTO, IdGalax, NumParcelasGalax, DataCapturaGalax, VALOR, VALOR_CARTAO "
                       "FROM Formarecebe")
            + rows.where(QStringLiteral("DATA_PAGTO")));
    // The text from where() and these parameters must agree on the member flag, since :M stands in
    // both or in neither. A key day of 5 March binds :D0 to 5 March and :D1 to 6 March.
    q.bind(rows.params());
    return q;
}

ReversalPayments receiptPayments(db::Connection& c, const ReceiptKey& key, int receipt)
{
    db::Query q = receiptPaymentsQuery(c, key, receipt);
    q.exec();
    return receiptPayments(q);
}

// Expects a query already run and reads it to the end, so the rows can be added up only once. Rows
// of a kind other than D, C, P or A count in no total.
ReversalPayments receiptPayments(db::Query& q)
{
    ReversalPayments pay;
    while (q.next()) {
        const QString kind = q.text(QStringLiteral("TIPO_RECEBIMENTO"));
        if (kind == QLatin1String("D")) {
            pay.TOTAL_DINHEIRO += q.money(QStringLiteral("VALOR"));
        } else if (kind == QLatin1String("C")) {
            pay.TOTAL_CHEQUE += q.money(QStringLiteral("VALOR"));
        } else if (kind == QLatin1String("P")) {
            pay.TOTAL_PENDENCIA += q.money(QStringLiteral("VALOR"));
        } else if (kind == QLatin1String("A")) {
            // A card row goes to one of the two totals, never both. Card rows of 100 without
            // IdGalax and 50 with it give TOTAL_CARTAO 100 and TOTAL_RECORRENTE 50, which the
            // voucher joins again as card 150.
            const bool recurring = !q.value(QStringLiteral("IdGalax")).isNull();
            (recurring ? pay.TOTAL_RECORRENTE : pay.TOTAL_CARTAO) += q.money(QStringLiteral("VALOR_CARTAO"));
            if (recurring)
                pay.recurring << BillInstalment { q.text(QStringLiteral("IdGalax")).trimmed(),
                    { q.value(QStringLiteral("ID")).toLongLong(), q.integer(QStringLiteral("NumParcelasGalax")),
                        q.date(QStringLiteral("DataCapturaGalax")), q.money(QStringLiteral("VALOR_CARTAO")) } };
        }
    }
    return pay;
}

printing::FeeReceipt receiptVoucher(db::Connection& c, const SameDayReversal& r, const ReceiptDependants& dep,
    const ReversalDesk& desk, const ReversalPayments& pay, const QString& title, const QList<db::Query*>& alongWith)
{
    LoginGlobals& g = globals();
    // The settings, the member and, in the back office, the receipt's own
    // monthly price: read in one exchange.
    settingsdata::ParameterRow sacvar(c, ParameterTable::Sacvar);
    db::Query settings(c, sacvar.rowSql());
    db::Query cnpj(c, settingsdata::settingSql(c, ParameterTable::Sacvar2, QStringLiteral("IMP_CNPJ")));
    db::Query m(
        c, QStringLiteral("SELECT NOME, DIA_VENCIMENTO, MODALIDADE, PLANOS FROM %1 WHERE MATRICULA = :M").arg(r.memberList));
    m.bind(QStringLiteral(":M"), r.MATRICULA_ESTORNO);
    // The list holds pointers only, so every query in it, the caller's included, must stay alive
    // until it has been read.
    QList<db::Query*> reads = QList<db::Query*> { &settings, &cnpj, &m } + alongWith;
    // The operator the voucher names, at the desk.
    const bool byOperator = !desk.perReceptionist && !desk.backOffice;
    db::Query operatorRow(c, QStringLiteral("SELECT NOME FROM Operadores WHERE CODIGO = :MCODIGO"));
    operatorRow.bind(QStringLiteral(":MCODIGO"), r.OPERADOR_ATUAL);
    if (byOperator)
        reads << &operatorRow;
    // Filled only for the back office with a monthly amount above zero. Its presence later decides
    // where the unit price comes from.
    std::optional<db::Query> registered;
    if (r.VALOR_MENSAL > Money() && desk.backOffice) {
        // ReceiptRows keeps a reference to the key, so the key needs a name that outlives rows.
        const ReceiptKey key = r.key();
        const ReceiptRows rows { key, r.SEQUENCIAL_ESTORNADO, c };
        registered.emplace(c,
            QStringLiteral("SELECT VALOR_CADASTRO FROM RECEB") + rows.where(QStringLiteral("DATA"))
                + QStringLiteral(" ORDER BY ID") + c.dialect().limit(1));
        registered->bind(rows.params());
        reads << &*registered;
    }
    db::execTogether(reads);
    sacvar.open(settings);
    cashregister::dropCnpjUnlessPrinted(settingsdata::settingOf(cnpj));
    printing::FeeReceipt d;
    QString fee, plan;
    if (m.next()) {
        // Without a member row, name and due day stay unset and the empty plan gives a plan unit
        // price of zero.
        d.memberName = RETIRA_ACENTOS(m.text(QStringLiteral("NOME")));
        d.dueDay = QString::number(m.integer(QStringLiteral("DIA_VENCIMENTO")));
        fee = m.text(QStringLiteral("MODALIDADE"));
        plan = m.text(QStringLiteral("PLANOS")).trimmed();
    }
    // The months' unit price: the member's activities, else his fee's price.
    Money unit = sacvar.isOn(QStringLiteral("MODALIDADE_DINAMICA")) ? receipts::activitiesTotal(c, r.MATRICULA_ESTORNO) : Money();
    // A non-zero activities total wins; only a zero one falls back to the registered price or the
    // price of the member's fee.
    if (r.VALOR_MENSAL > Money()) {
        if (unit.isZero() && registered) {
            unit = Money::fromVariant(registered->next() ? registered->value(0) : QVariant());
        } else if (unit.isZero()) {
            unit = Money::fromVariant(
                c.scalar(QStringLiteral("SELECT VALOR FROM Mensalidades WHERE CODIGO = :C"), { { QStringLiteral(":C"), fee } }));
        }
        // With a unit price of 100 and 3 months, 300 is charged: a monthly amount of 270 shows a
        // discount of 30, one of 320 an increase of 20.
        const Money charged = unit * r.MESES_ESTORNO;
        if (r.VALOR_MENSAL < charged)
            d.discount = charged - r.VALOR_MENSAL;
        else if (r.VALOR_MENSAL > charged)
            d.increase = r.VALOR_MENSAL - charged;
    } else {
        d.discount = r.DESCONTO_RECEB;
        d.increase = r.ACRESCIMO_RECEB;
    }
    // Only the first three characters of the trimmed PLANOS serve as the code, so "012015" looks
    // up "012".
    d.planUnitPrice = plan.isEmpty() ? Money()
                                     : Money::fromVariant(c.scalar(QStringLiteral("SELECT VALOR FROM Planos WHERE CODIGO = :C"),
                                         { { QStringLiteral(":C"), plan.left(3) } }));
    const QString who = desk.perReceptionist ? desk.receptionist + QStringLiteral(" - ") + desk.receptionistName
        : desk.backOffice
        ? QStringLiteral("RE")
        : r.OPERADOR_ATUAL + QStringLiteral(" - ") + (operatorRow.next() ? operatorRow.text(QStringLiteral("NOME")) : QString());

    d.head() = cashregister::loginVoucherHead(RETIRA_ACENTOS(who));
    d.title = title;
    d.memberNumber = r.MATRICULA_ESTORNO;
    d.referenceMonth = r.MES_ANO;
    d.months = r.MESES_ESTORNO;
    d.enrolment = r.VALOR_MATRICULA;
    d.enrolmentDiscount = r.DESCONTO_MATRICULA;
    d.medical = { r.VALOR_MEDICA, r.DESCONTO_MEDICA, {}, {}, {} };
    d.reevaluation = { r.VALOR_REAVALIACAO, r.DESCONTO_REAVALIACAO, {}, {}, {} };
    d.functional = { r.VALOR_FUNCIONAL, r.DESCONTO_FUNCIONAL, {}, {}, {} };
    d.nutritional = { r.VALOR_NUTRICIONISTA, r.DESCONTO_NUTRICIONISTA, {}, {}, {} };
    d.monthlyFee = r.VALOR_MENSAL;
    d.plan = r.VALOR_PLANO;
    d.locker = r.VALOR_ARMARIO;
    // The monthly amount takes precedence over the plan's; the two are not added together.
    d.monthsOrPlanTotal = r.VALOR_MENSAL > Money() ? r.VALOR_MENSAL : r.VALOR_PLANO;
    d.dependantsTotal = dep.PCurTotalPlanos + dep.PCurTotalMensal;
    d.monthlyUnitPrice = unit;
    d.issRate = sacvar.setting(QStringLiteral("VALOR_ISS")).number();
    d.cash = pay.TOTAL_DINHEIRO;
    d.cheque = pay.TOTAL_CHEQUE;
    d.card = pay.TOTAL_CARTAO + pay.TOTAL_RECORRENTE;
    d.pending = pay.TOTAL_PENDENCIA;
    // Summed from the amounts per kind, not from the payments, and needs monthsOrPlanTotal and
    // dependantsTotal set beforehand. The discounts are not subtracted here.
    d.total = r.VALOR_MATRICULA + r.VALOR_MEDICA + r.VALOR_REAVALIACAO + r.VALOR_FUNCIONAL + r.VALOR_NUTRICIONISTA
        + d.monthsOrPlanTotal + r.VALOR_OUTROS + d.dependantsTotal + r.VALOR_ARMARIO;
    d.planLine = RETIRA_ACENTOS(r.DESCRICAO_PLANO);
    d.otherItemsTotal = r.VALOR_OUTROS;
    d.municipalRegistration = g.CONTROLE2_INSC_MUNICIPAL;
    return d;
}

} // namespace qv::reversals
