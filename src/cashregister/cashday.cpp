/*
 * Carries a workstation's cash day from opening to end. An opening is proposed, checked by the
 * refusal functions and written by postOpening; postOperatorClosing ends one operator's register,
 * and postCashClosing ends the day. Each of these postings first takes a receipt number, then
 * writes its rows, and prints its slip last, so rows and slip share the number held in the login
 * globals. In Caixa, ATIVO tells whether an operator's register is open and TERMINO whether the
 * day is over; CaixaControle counts the workstations still in the day. The row builders near the
 * top serve ledger and receipt entries.
 */
#include "cashregister/cashday.h"

#include "cashregister/receiptnumbers.h"
#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/routines.h"
#include "platform/db/transaction.h"
#include "printing/cashdocuments.h"
#include "settingsdata/parameterrow.h"

namespace qv::cashregister {
namespace {

using settingsdata::ParameterTable;

// Reads the number left in the globals, so a posting must have called takeReceiptNumber before it
// builds a row with it.
int receiptNumber()
{
    return globals().NUMERO_CUPOM_ATUAL.toInt();
}

// The register's amounts as both closing reports print them, with what was
// handed over.
printing::CashAmounts closingAmounts(db::Connection& c, const CashRow& r, const HandOver& handed)
{
    const settingsdata::Setting rate = settingsdata::setting(c, ParameterTable::Sacvar, QStringLiteral("VALOR_ISS"));
    printing::CashAmounts a;
    a.supplies = r.suprimento;
    a.withdrawals = r.sangria;
    a.enrolments = r.matricula;
    a.medical = r.medica;
    a.functional = r.funcional;
    a.reevaluation = r.reavaliacao;
    a.nutritionist = r.nutricionista;
    a.monthlyFees = r.mensal;
    a.iss = settingsdata::setting(c, ParameterTable::Sacvar, QStringLiteral("ISS")).text();
    a.issRate = Money::fromDouble(rate.number());
    // The first argument picks the result: 1 gives the tax on the monthly fees, 2 the fees without
    // it. Both use the rate read above, so the two agree on paper.
    a.issAmount = DESCONTO_ISS(1, r.mensal, rate.number());
    a.netMonthlyFees = DESCONTO_ISS(2, r.mensal, rate.number());
    a.plans = r.plano;
    a.shop = r.shop;
    a.lockers = r.armario;
    a.otherItems = r.outros;
    a.settledPending = r.baixaPendencia;
    a.closingWithdrawal = r.sangriaFechamento;
    a.reversals = r.estorno;
    a.registerTotal = r.registerBalance();
    // What stays in the drawer: with a balance of 500,00 and a closing withdrawal of 450,00 it is
    // 50,00.
    a.drawer = r.registerBalance() - r.sangriaFechamento;
    // Taken from the argument and not from the row, because the operator closing passes a row
    // whose _OP amounts have not been brought up to date.
    a.cash = handed.cash;
    a.cheques = handed.cheque;
    a.card = handed.card;
    a.recurring = handed.recurring;
    a.pending = handed.pending;
    a.total = handed.total();
    return a;
}

} // namespace

QString userLine(const QString& separator)
{
    const LoginGlobals& g = globals();
    return RETIRA_ACENTOS(g.USUARIO_ATUAL.str() + separator + g.NOME_USUARIO_ATUAL);
}

void ledger(db::Posting& p, const QDate& day, const QString& operador, const QString& operacao, const Money& value,
    const QString& usuario, const QString& matricula, std::optional<int> number)
{
    p.insert(QStringLiteral("LancamentoDiario"), ledgerRow(day, operador, operacao, value, usuario, matricula, number));
}

// Builds a LancamentoDiario row without writing it. An empty usuario stands for the user logged
// in, and a missing number for the current receipt number. An empty matricula leaves its column
// out of the insert altogether.
db::Values ledgerRow(const QDate& day, const QString& operador, const QString& operacao, const Money& value,
    const QString& usuario, const QString& matricula, std::optional<int> number)
{
    const LoginGlobals& g = globals();
    db::Values v { { QStringLiteral("USUARIO"), usuario.isEmpty() ? g.USUARIO_ATUAL.str() : usuario },
        { QStringLiteral("OPERADOR"), operador }, { QStringLiteral("DATA_PAGTO"), day },
        { QStringLiteral("HORA"), timeOfDay(Clock::now().time()) }, { QStringLiteral("FILIAL"), g.FILIAL_ATUAL },
        { QStringLiteral("PDR"), g.NUMERO_PDR }, { QStringLiteral("NumeroSequencial"), number.value_or(receiptNumber()) },
        { QStringLiteral("OPERACAO"), operacao }, { QStringLiteral("VALOR"), value.toVariant() } };
    if (!matricula.isEmpty())
        v.append({ QStringLiteral("MATRICULA"), matricula });
    return v;
}

// The operator comes from the login globals here, while receptionist and user come from the stamp.
// There is no way to pass another receipt number, unlike in ledgerRow and dailyReceipt.
db::Values paymentFormRow(const QDate& day, const Stamp& stamp, const char* kind, const QString& operacao, const Money& value)
{
    const LoginGlobals& g = globals();
    return { { QStringLiteral("OPERADOR"), g.OPERADOR_ATUAL.str() }, { QStringLiteral("RECEPCIONISTA"), stamp.recepcionista },
        { QStringLiteral("USUARIO"), stamp.usuario }, { QStringLiteral("DATA_PAGTO"), day },
        { QStringLiteral("OPERACAO"), operacao },
        { QStringLiteral("HORA"), Clock::now().time().toString(QStringLiteral("hh:mm:ss")) },
        { QStringLiteral("FILIAL"), g.FILIAL_ATUAL }, { QStringLiteral("PDR"), g.NUMERO_PDR },
        { QStringLiteral("NumeroSequencial"), receiptNumber() }, { QStringLiteral("CONTA_CORRENTE"), QString() },
        { QStringLiteral("TIPO_RECEBIMENTO"), QString::fromLatin1(kind) }, { QStringLiteral("VALOR"), value.toVariant() } };
}

// Inserts a RecebimentoDiario row at once, as part of the caller's posting. Here the operator is
// the stamp's, not the current one of the globals. Pass a number when the entry belongs to a
// receipt other than the current one.
void dailyReceipt(db::Posting& p, const QDate& day, const Stamp& stamp, const char* kind, const Money& value,
    const QString& matricula, std::optional<int> number)
{
    const LoginGlobals& g = globals();
    db::Values v { { QStringLiteral("OPERADOR"), stamp.operador }, { QStringLiteral("USUARIO"), stamp.usuario },
        { QStringLiteral("DATA_PAGTO"), day }, { QStringLiteral("HORA"), timeOfDay(Clock::now().time()) },
        { QStringLiteral("Valor"), value.toVariant() }, { QStringLiteral("FILIAL"), g.FILIAL_ATUAL },
        { QStringLiteral("PDR"), g.NUMERO_PDR }, { QStringLiteral("NumeroSequencial"), number.value_or(receiptNumber()) },
        { QStringLiteral("TipoRecebimento"), QString::fromLatin1(kind) } };
    if (!matricula.isEmpty())
        v.append({ QStringLiteral("MATRICULA"), matricula });
    p.insert(QStringLiteral("RecebimentoDiario"), v);
}

// Throws when this workstation has no register, so the optional it returns holds a row and the
// postings use it unchecked.
std::optional<CashRow> requireRegister(db::Connection& c)
{
    std::optional<CashRow> row = currentRegister(c, globals().NUMERO_PDR);
    if (!row)
        throw db::DbError(QStringLiteral("Caixa: nenhum caixa desta estação"));
    return row;
}

// ---------------------------------------------------------------- opening

OpeningProposal proposeOpening(db::Connection& c, int pdr, const QDate& today)
{
    // Three sources, later ones overriding earlier: today, the date of the newest control row if
    // that day is still open, and this workstation's last register.
    OpeningProposal p;
    p.date = today;
    db::Query ctl(c, QStringLiteral("SELECT DATA, ABERTO FROM CaixaControle ORDER BY ID DESC") + c.dialect().limit(1));
    if (ctl.first() && ctl.integer(QStringLiteral("ABERTO")) == 1)
        p.date = ctl.date(QStringLiteral("DATA"));
    if (const std::optional<CashRow> last = currentRegister(c, pdr)) {
        // The opening balance is what the last register left behind, whether or not its day has
        // ended.
        p.balance = last->saldoFinal;
        if (!last->termino) {
            // The workstation's day is still running, so another operator joins it and the date
            // may not be changed. If the clock shows the 9th and the register was opened on the
            // 10th, the 10th is proposed.
            p.dateLocked = true;
            if (today < last->dataAbertura)
                p.date = last->dataAbertura;
        }
    }
    return p;
}

// True when the workstation's unfinished day was opened on or before the reduction's date. Opened
// on the 10th, a reduction of the 10th blocks and one of the 9th does not. Without a register or
// with an invalid date nothing is blocked.
bool reductionBlocksOpening(const std::optional<CashRow>& last, const QDate& reduction)
{
    return last && !last->termino && reduction.isValid() && last->dataAbertura <= reduction;
}

// Gives the reason why a day can't be opened, or nothing when it can. An open control row of an
// earlier day refuses; one of the same day lets this workstation join in.
std::optional<QString> dateRefusal(db::Connection& c, int pdr, const QDate& day)
{
    db::Query ctl(c, QStringLiteral("SELECT DATA, ABERTO FROM CaixaControle ORDER BY ID DESC") + c.dialect().limit(1));
    if (ctl.first() && ctl.integer(QStringLiteral("ABERTO")) == 1 && ctl.date(QStringLiteral("DATA")) < day)
        return QStringLiteral("Caixa Aberto em outro PDR");
    const std::optional<CashRow> last = currentRegister(c, pdr);
    // Only a finished day refuses here. With a register of the 10th and TERMINO 1, the 10th and
    // earlier dates are refused and the 11th passes; with TERMINO 0 a further operator may still
    // open on the 10th.
    if (last && last->dataAbertura >= day && last->termino)
        return QStringLiteral("Caixa já foi Fechado nesta Data");
    return std::nullopt;
}

// Gives the reason why an operator can't open on that day, or nothing. This workstation's
// registers are looked at first, then those of all workstations; a register of the operator here
// refuses, open or closed.
std::optional<QString> operatorRefusal(db::Connection& c, int pdr, const QDate& day, const QString& code)
{
    for (const CashRow& r : registersOfDay(c, pdr, day)) {
        if (r.operador == code)
            return QStringLiteral("Operador já foi Fechado nesta Data");
    }
    db::Query q(c, QStringLiteral("SELECT PDR, OPERADOR, ATIVO FROM Caixa WHERE DATAABERTURA = :MDATACAIXA"));
    q.bind(QStringLiteral(":MDATACAIXA"), day).exec();
    bool openElsewhere = false, usedElsewhere = false;
    while (q.next()) {
        const bool mine = q.text(QStringLiteral("OPERADOR")) == code;
        // An active register counts if it is this operator's, on whichever workstation, or if it
        // stands on this workstation, whoever holds it.
        if (q.integer(QStringLiteral("ATIVO")) == 1 && (mine || q.integer(QStringLiteral("PDR")) == pdr))
            openElsewhere = true;
        usedElsewhere = usedElsewhere || mine;
    }
    // Decided after the whole result has been read, so the order of the rows doesn't matter and an
    // open register is reported ahead of a closed one.
    if (openElsewhere)
        return QStringLiteral("Operador aberto em outro PDR");
    if (usedElsewhere)
        return QStringLiteral("Operador já foi Fechado nesta Data em outro PDR");
    return std::nullopt;
}

db::PostingResult postOpening(db::Connection& c, const Opening& o)
{
    return db::post(c, [&](db::Posting& p) {
        if (!takeReceiptNumber(p))
            return false;
        const LoginGlobals& g = globals();
        // The first two characters are the operator's code and go into the rows; the slip prints
        // the whole text.
        const QString code = o.operatorText.left(2);
        // Read once, so that HORAINICIAL and the time on the slip are the same.
        const QDateTime now = Clock::now();
        const Money zero;
        db::Values row { { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() }, { QStringLiteral("OPERADOR"), code },
            { QStringLiteral("ATIVO"), 1 }, { QStringLiteral("TERMINO"), 0 }, { QStringLiteral("DATAABERTURA"), o.day },
            { QStringLiteral("HORAINICIAL"), now } };
        for (const char* column : { "SUPRIMENTO", "SANGRIA", "SANGRIAFECHAMENTO", "MATRICULA", "MEDICA", "REAVALIACAOFUNCIONAL",
                 "FUNCIONAL", "NUTRICIONISTA", "MENSAL", "PLANO", "SHOP", "OUTROS", "CHEQUE", "CARTAO", "Recorrente", "PENDENCIA",
                 "BAIXA_PENDENCIA", "ESTORNO", "ARMARIO", "CHEQUE_OP", "CARTAO_OP", "Recorrente_OP", "PENDENCIA_OP",
                 "SALDO_FINAL" })
            row.append({ QString::fromLatin1(column), zero.toVariant() });
        // The opening balance counts as cash from the start, so the operator closing subtracts the
        // cash handed over from balance and takings together. DINHEIRO_OP is overwritten at that
        // closing.
        for (const char* column : { "DINHEIRO", "SALDO_INICIAL", "DINHEIRO_OP" })
            row.append({ QString::fromLatin1(column), o.balance.toVariant() });
        row.append({ QStringLiteral("FILIAL"), g.FILIAL_ATUAL });
        row.append({ QStringLiteral("PDR"), g.NUMERO_PDR });
        row.append({ QStringLiteral("NumeroSequencialAbertura"), receiptNumber() });
        p.insert(QStringLiteral("Caixa"), row);

        // The workstation's first opening of the day counts it into the day's control.
        int openingsToday = 0;
        // Counted after the insert, so the new row is included and 1 means the first opening. A
        // second operator on the same workstation and day gives 2 and leaves the control alone,
        // since it counts workstations and not operators.
        p.step(QStringLiteral("Caixa"), [&] {
            openingsToday
                = c.scalar(QStringLiteral("SELECT COUNT(*) FROM Caixa WHERE DATAABERTURA = :MDATACAIXA AND PDR = :MPDR"),
                       { { QStringLiteral(":MDATACAIXA"), o.day }, { QStringLiteral(":MPDR"), g.NUMERO_PDR } })
                      .toInt();
        });
        if (openingsToday == 1) {
            p.step(QStringLiteral("CaixaControle"), [&] {
                // Two workstations opening at once must not both append the day's row.
                db::lockTable(c, QStringLiteral("CaixaControle"));
                // Read under the lock, so the row is still the newest when it is changed. If the
                // day is open with one workstation in it, CONTADORPDR goes from 1 to 2; if the
                // last day is closed or there is no row, a new one starts at 1.
                db::Query last(c, QStringLiteral("SELECT ID, ABERTO FROM CaixaControle ORDER BY ID DESC") + c.dialect().limit(1));
                if (last.first() && last.integer(QStringLiteral("ABERTO")) == 1) {
                    if (c.exec(QStringLiteral("UPDATE CaixaControle SET CONTADORPDR = CONTADORPDR + 1 WHERE ID = :MID"),
                            { { QStringLiteral(":MID"), last.value(QStringLiteral("ID")) } })
                        == 0)
                        throw db::DbError(QStringLiteral("CaixaControle: linha não alterada"));
                } else {
                    db::insertRow(c, QStringLiteral("CaixaControle"),
                        { { QStringLiteral("CONTADORPDR"), 1 }, { QStringLiteral("DATA"), o.day },
                            { QStringLiteral("ABERTO"), 1 } });
                }
            });
        }
        ledger(p, o.day, code, QStringLiteral("ABERTURA DE OPERADOR"), o.balance);

        printing::OperatorOpening v;
        v.academy = loginAcademy();
        v.footer = g.CONTROLE_COMPLEMENTO2;
        v.openingDate = o.day.toString(QStringLiteral("dd/MM/yyyy"));
        v.openingTime = now.time().toString(QStringLiteral("hh:mm:ss"));
        v.operatorText = RETIRA_ACENTOS(o.operatorText);
        v.user = userLine(QStringLiteral(" - "));
        v.openingBalance = o.balance;
        v.printer = loginPrinter();
        v.sequence = g.NUMERO_CUPOM_ATUAL;
        // The slip comes after the rows have been written, and what p.printed returns is the
        // result of the posting's function.
        return p.printed(IMPRIME_ABERTURA_OPERADOR(v));
    });
}

// ---------------------------------------------------------------- operator closing

HandOver wholeHandOver(const CashRow& row, const Money& cash)
{
    // Hands over cheques, cards, recurring charges and pending debts in full, so that the closing
    // brings these to zero; the cash is the caller's choice and may leave change in the drawer.
    return { cash, row.cheque, row.cartao, row.recorrente, row.pendencia };
}

// Builds a fixed pattern for each PlanoMensalidade row: the member's number, two characters of
// plan, two of activity, with XX in place of the one that doesn't apply. Member 00123 with plan 05
// gives 0012305XX; without a plan and with activity 07 it gives 00123XX07. A plan takes precedence
// when both are filled.
QStringList pendingActivityUpdates(db::Connection& c)
{
    db::Query q(c, QStringLiteral("SELECT MATRICULA, PLANO, MODALIDADE FROM PlanoMensalidade ORDER BY MATRICULA"));
    q.exec();
    QStringList entries;
    while (q.next()) {
        const QString plan = q.text(QStringLiteral("PLANO"));
        entries << (plan.isEmpty()
                ? q.text(QStringLiteral("MATRICULA")) + QStringLiteral("XX") + q.text(QStringLiteral("MODALIDADE")).left(2)
                : q.text(QStringLiteral("MATRICULA")) + plan.left(2) + QStringLiteral("XX"));
    }
    return entries;
}

// Ends one operator's register and leaves the workstation's day open: it books the amount handed
// over as a withdrawal, takes it off the register, and closes the row. The cash day itself is
// ended by postCashClosing.
db::PostingResult postOperatorClosing(db::Connection& c, const HandOver& h)
{
    return db::post(c, [&](db::Posting& p) {
        if (!takeReceiptNumber(p))
            return false;
        const LoginGlobals& g = globals();
        std::optional<CashRow> row;
        p.step(QStringLiteral("Caixa"), [&] { row = requireRegister(c); });
        const QString operatorName = cashregister::operatorName(c, row->operador).value_or(QString());
        const QDate day = row->dataAbertura;
        // receptionistSummary leaves out withdrawals with exactly this DESCRICAO, so the text must
        // stay the same in both places, or the hand-over would be deducted from a receptionist's
        // receipts.
        p.insert(QStringLiteral("Sangria"),
            { { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() }, { QStringLiteral("OPERADOR"), row->operador },
                { QStringLiteral("DATASANGRIA"), day }, { QStringLiteral("DESCRICAO"), QStringLiteral("FECHAMENTO DE OPERADOR") },
                { QStringLiteral("VALOR"), h.total().toVariant() }, { QStringLiteral("NumeroSequencial"), receiptNumber() },
                { QStringLiteral("FILIAL"), g.FILIAL_ATUAL }, { QStringLiteral("PDR"), g.NUMERO_PDR } });

        // A copy for the amounts after the hand-over. The original row keeps those from before,
        // and the ledger entry below takes its balance from it.
        CashRow closed = *row;
        closed.dinheiro -= h.cash;
        closed.cheque -= h.cheque;
        closed.cartao -= h.card;
        closed.recorrente -= h.recurring;
        closed.pendencia -= h.pending;
        closed.sangriaFechamento = h.total();
        // With 350,00 in cash and 300,00 handed over, 50,00 is left for the next opening. With
        // 400,00 handed over, DINHEIRO becomes -50,00 but the final balance stops at zero, so
        // proposeOpening isn't given a negative one.
        closed.saldoFinal = closed.dinheiro > Money() ? closed.dinheiro : Money();
        // The condition on ATIVO keeps a register that has been closed in the meantime from being
        // written a second time. DATAFECHAMENTO gets the opening day, not the calendar date, and
        // receptionistSummary is later asked for that day.
        p.update(QStringLiteral("Caixa"),
            { { QStringLiteral("DINHEIRO"), closed.dinheiro.toVariant() },
                { QStringLiteral("CHEQUE"), closed.cheque.toVariant() }, { QStringLiteral("CARTAO"), closed.cartao.toVariant() },
                { QStringLiteral("Recorrente"), closed.recorrente.toVariant() },
                { QStringLiteral("PENDENCIA"), closed.pendencia.toVariant() },
                { QStringLiteral("SANGRIAFECHAMENTO"), closed.sangriaFechamento.toVariant() },
                { QStringLiteral("DINHEIRO_OP"), h.cash.toVariant() }, { QStringLiteral("CHEQUE_OP"), h.cheque.toVariant() },
                { QStringLiteral("CARTAO_OP"), h.card.toVariant() }, { QStringLiteral("Recorrente_OP"), h.recurring.toVariant() },
                { QStringLiteral("PENDENCIA_OP"), h.pending.toVariant() }, { QStringLiteral("ATIVO"), 0 },
                { QStringLiteral("DATAFECHAMENTO"), day }, { QStringLiteral("HORAFINAL"), Clock::now() },
                { QStringLiteral("NumeroSequencialFechamento"), receiptNumber() },
                { QStringLiteral("SALDO_FINAL"), closed.saldoFinal.toVariant() }, { QStringLiteral("TERMINO"), 0 } },
            QStringLiteral("ID = :MID AND ATIVO = 1"), { { QStringLiteral(":MID"), row->id } });
        ledger(p, day, row->operador, QStringLiteral("FECHAMENTO DE OPERADOR"), row->registerBalance());

        printing::OperatorClosing r;
        r.academy = loginAcademy();
        r.operatorText = RETIRA_ACENTOS(row->operador + QStringLiteral("-") + operatorName);
        r.user = userLine(QStringLiteral("-"));
        r.openingBalance = closed.saldoInicial;
        // Needs the changed copy, because the drawer amount is worked out from its
        // sangriaFechamento; the original row does not have this closing's value.
        r.amounts = closingAmounts(c, closed, h);
        r.printer = loginPrinter();
        r.sequence = g.NUMERO_CUPOM_ATUAL;
        return p.printed(IMPRIME_FECHAMENTO_OPERADOR(r));
    });
}

// ---------------------------------------------------------------- cash closing

CashRow dayTotals(const QList<CashRow>& rows)
{
    // Sums the movements, but takes the opening balance from the first row and the dates and
    // operator from the last, so the rows must come in order of opening. Registers opened with
    // 100,00 and then 50,00 give a day that began with 100,00. What the registers still hold, such
    // as dinheiro and cheque, and saldoFinal are not summed and must not be read from the result.
    // An empty list gives an empty row.
    CashRow t;
    for (const CashRow& r : rows) {
        t.suprimento += r.suprimento;
        t.sangria += r.sangria;
        t.sangriaFechamento += r.sangriaFechamento;
        t.matricula += r.matricula;
        t.medica += r.medica;
        t.funcional += r.funcional;
        t.reavaliacao += r.reavaliacao;
        t.nutricionista += r.nutricionista;
        t.mensal += r.mensal;
        t.plano += r.plano;
        t.shop += r.shop;
        t.armario += r.armario;
        t.outros += r.outros;
        t.baixaPendencia += r.baixaPendencia;
        t.dinheiroOp += r.dinheiroOp;
        t.chequeOp += r.chequeOp;
        t.cartaoOp += r.cartaoOp;
        t.recorrenteOp += r.recorrenteOp;
        t.pendenciaOp += r.pendenciaOp;
        t.estorno += r.estorno;
    }
    if (!rows.isEmpty()) {
        t.saldoInicial = rows.first().saldoInicial;
        t.dataAbertura = rows.last().dataAbertura;
        t.dataFechamento = rows.last().dataFechamento;
        t.operador = rows.last().operador;
    }
    return t;
}

QStringList receptionistSummary(db::Connection& c, int pdr, const QDate& day)
{
    const db::Params params { { QStringLiteral(":JDATA_CAIXA"), day }, { QStringLiteral(":JPDR"), pdr } };
    // A payment form without an operation is a receipt too.
    db::Query totals(c,
        QStringLiteral("SELECT A.RECEPCIONISTA, B.NOME, A.TIPO_RECEBIMENTO, SUM(A.VALOR) AS VALOR "
                       "FROM FORMARECEBE A, OPERADORES B "
                       "WHERE (A.DATA_PAGTO = :JDATA_CAIXA) AND (A.RECEPCIONISTA = B.CODIGO) AND (A.PDR = :JPDR) AND "
                       "(A.OPERACAO IS NULL OR A.OPERACAO <> 'SANGRIA') "
                       "GROUP BY A.RECEPCIONISTA, A.TIPO_RECEBIMENTO, B.NOME "
                       "ORDER BY A.RECEPCIONISTA, A.TIPO_RECEBIMENTO DESC"));
    totals.bind(params).exec();
    // The hand-overs of operator closings are left out, so that just the withdrawals made during
    // the day reduce a receptionist's total.
    db::Query withdrawals(c,
        QStringLiteral("SELECT RECEPCIONISTA, SUM(VALOR) AS VALOR FROM SANGRIA "
                       "WHERE (DATASANGRIA = :JDATA_CAIXA) AND (DESCRICAO <> 'FECHAMENTO DE OPERADOR') AND (PDR = :JPDR) "
                       "GROUP BY RECEPCIONISTA ORDER BY RECEPCIONISTA"));
    withdrawals.bind(params).exec();
    // Kept in a list because it is searched again for each receptionist, while the query can be
    // walked through just once here.
    QList<QPair<QString, Money>> taken;
    while (withdrawals.next())
        taken.append({ withdrawals.text(QStringLiteral("RECEPCIONISTA")), withdrawals.money(QStringLiteral("VALOR")) });

    auto amount = [](const Money& m) {
        QString a = QStringLiteral("R$ ") + m.format(QStringLiteral("#,###,##0.00"));
        ALINHA_DIREITA(a, 14);
        return a;
    };
    // A kind without an entry gets an empty caption, but its amount is still printed and counts in
    // the total.
    const QHash<QString, QString> labels { { QStringLiteral("D"), QStringLiteral("DINHEIRO              :  ") },
        { QStringLiteral("C"), QStringLiteral("CHEQUE                :  ") },
        { QStringLiteral("A"), QStringLiteral("CARTAO                :  ") },
        { QStringLiteral("P"), QStringLiteral("PENDENCIA             :  ") } };
    QStringList lines;
    // Tells whether the query stands on a row, and is shared by both loops below. With no receipts
    // the result is empty, without even the heading, and withdrawals alone don't bring up the
    // section.
    bool more = totals.next();
    if (!more)
        return lines;
    lines << QString() << QStringLiteral("RECEBIMENTO POR RECEPCIONISTA");
    while (more) {
        const QString who = totals.text(QStringLiteral("RECEPCIONISTA"));
        lines << QString() << who + QStringLiteral(" ") + totals.text(QStringLiteral("NOME"));
        Money total;
        // Runs through one receptionist's kinds of payment and stops on the first row of the next,
        // which the outer loop then takes up. This relies on the query's sorting by RECEPCIONISTA.
        // The flag is tested first, as there is no row to read after the last.
        for (; more && totals.text(QStringLiteral("RECEPCIONISTA")) == who; more = totals.next()) {
            const Money value = totals.money(QStringLiteral("VALOR"));
            lines << labels.value(totals.text(QStringLiteral("TIPO_RECEBIMENTO"))) + amount(value);
            total += value;
        }
        lines << QStringLiteral("TOTAL                 :  ") + amount(total) << QString();
        for (const auto& [receptionist, value] : taken) {
            // Receipts of 500,00 and withdrawals of 120,00 print a net total of 380,00. The
            // grouped query gives at most one sum for a receptionist; with none, the net line is
            // left out.
            if (receptionist == who)
                lines << QStringLiteral("SANGRIA               :  ") + amount(value)
                      << QStringLiteral("TOTAL LIQUIDO         :  ") + amount(total - value);
        }
        lines << QString(40, u'-');
    }
    return lines;
}

// Ends the workstation's cash day: marks its last register as finished, counts the workstation out
// of the day's control, and prints the totals of the day's registers together.
db::PostingResult postCashClosing(db::Connection& c)
{
    return db::post(c, [&](db::Posting& p) {
        if (!takeReceiptNumber(p))
            return false;
        const LoginGlobals& g = globals();
        std::optional<CashRow> last;
        CashRow totals;
        p.step(QStringLiteral("Caixa"), [&] {
            last = requireRegister(c);
            totals = dayTotals(registersOfDay(c, g.NUMERO_PDR, last->dataAbertura));
        });
        // Marks just the workstation's last register, which is the one that the opening checks
        // look at. The condition on TERMINO keeps a day that has already ended from being matched
        // again.
        p.update(QStringLiteral("Caixa"),
            { { QStringLiteral("TERMINO"), 1 }, { QStringLiteral("HORAFINAL"), Clock::now() },
                { QStringLiteral("NumeroSequencialFechamentoCaixa"), receiptNumber() } },
            QStringLiteral("ID = :MID AND TERMINO = 0"), { { QStringLiteral(":MID"), last->id } });
        p.step(QStringLiteral("CaixaControle"), [&] {
            const QVariant id = c.scalar(QStringLiteral("SELECT ID FROM CaixaControle ORDER BY ID DESC") + c.dialect().limit(1));
            // Without a control row there is nothing to count out, and the closing goes on.
            if (!id.isValid())
                return;
            // Each statement counts this workstation out of the row as it stands then.
            const db::Params key { { QStringLiteral(":MID"), id } };
            // With two workstations in the day the count goes from 2 to 1 and the next statement
            // finds nothing to do; with one it goes to 0 and the day is closed. The condition
            // keeps the count from falling below zero.
            c.exec(
                QStringLiteral(
                    "UPDATE CaixaControle SET CONTADORPDR = CONTADORPDR - 1 WHERE ID = :MID AND ABERTO = 1 AND CONTADORPDR > 0"),
                key);
            // Has to follow the subtraction, since it tests the count that leaves behind: the last
            // workstation to finish closes the day for all.
            c.exec(QStringLiteral("UPDATE CaixaControle SET ABERTO = 0 WHERE ID = :MID AND CONTADORPDR = 0"), key);
        });
        ledger(p, last->dataAbertura, g.OPERADOR_ATUAL.str(), QStringLiteral("FECHAMENTO DE CAIXA"), totals.handedOver());

        printing::CashClosing r;
        r.perReceptionist = settingsdata::setting(c, ParameterTable::Sacvar2, QStringLiteral("CONTROLEPORRECEPCIONISTA")).text();
        if (isSim(r.perReceptionist))
            r.receptionistLines = receptionistSummary(c, g.NUMERO_PDR, last->dataFechamento);
        const QVariant userName = c.scalar(QStringLiteral("SELECT NOME FROM Usuarios WHERE CODIGO = :MCODIGO"),
            { { QStringLiteral(":MCODIGO"), g.USUARIO_ATUAL.str() } });
        r.academy = loginAcademy();
        r.user = RETIRA_ACENTOS(g.USUARIO_ATUAL.str() + QStringLiteral("-") + userName.toString());
        // The hand-over is filled by position: cash, cheques, cards, recurring, pending. The five
        // have the same type, so a swap would compile and print amounts under the wrong captions.
        r.amounts = closingAmounts(
            c, totals, { totals.dinheiroOp, totals.chequeOp, totals.cartaoOp, totals.recorrenteOp, totals.pendenciaOp });
        r.printer = loginPrinter();
        r.sequence = g.NUMERO_CUPOM_ATUAL;
        return p.printed(IMPRIME_FECHAMENTO_CAIXA(r));
    });
}

} // namespace qv::cashregister
