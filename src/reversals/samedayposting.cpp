#include "reversals/samedayposting.h"

#include "cashregister/cashday.h"
#include "cashregister/cashmovement.h"
#include "cashregister/receiptnumbers.h"
#include "core/globals.h"
#include "core/messages.h"
#include "gateway/chargereversal.h"
#include "platform/db/dberror.h"
#include "reversals/receiptrows.h"
#include "reversals/reversalending.h"
#include "settingsdata/gatewayaccount.h"

#include <iterator>

namespace qv::reversals {

void deleteFirst(db::Posting& p, const QString& step, const QString& table, const QString& where, const db::Params& params)
{
    p.write(step, QStringLiteral("DELETE FROM %1 WHERE ID = (SELECT MIN(ID) FROM %1%2)").arg(table, where), params);
}

void updateMember(db::Posting& p, const QString& list, const QString& matricula, const QString& set, db::Params params)
{
    params.append({ QStringLiteral(":MEMBER"), matricula });
    p.write(QStringLiteral("Alunos Ativos"), QStringLiteral("UPDATE %1 SET %2 WHERE MATRICULA = :MEMBER").arg(list, set), params,
        true);
    p.write(QStringLiteral("Alunos"), QStringLiteral("UPDATE Alunos SET %1 WHERE MATRICULA = :MEMBER").arg(set), params);
}

db::Query receiptLockQuery(db::Connection& c, const ReceiptKey& key, int number)
{
    db::Query q(c,
        QStringLiteral("SELECT ID, OPERADOR FROM Trancamento WHERE MATRICULA = :M AND %1 AND NumeroSequencial = :N ORDER BY ID")
                .arg(c.dialect().dayRange(QStringLiteral("DATA_PAGTO"), QStringLiteral(":D0"), QStringLiteral(":D1")))
            + c.dialect().limit(1));
    q.bind({ { QStringLiteral(":M"), key.matricula }, { QStringLiteral(":D0"), key.day },
        { QStringLiteral(":D1"), key.day.addDays(1) }, { QStringLiteral(":N"), number } });
    return q;
}

void undoReceiptLock(db::Posting& p, const QString& list, const ReceiptKey& key, int number)
{
    db::Query q = receiptLockQuery(p.db(), key, number);
    p.step(QStringLiteral("Trancamento"), [&] { q.exec(); });
    undoReceiptLock(p, list, key, q);
}

void undoReceiptLock(db::Posting& p, const QString& list, const ReceiptKey& key, db::Query& ran)
{
    db::Connection& c = p.db();
    // The lock of the receipt: its row only when this operator took it.
    std::optional<qint64> lock;
    p.step(QStringLiteral("Trancamento"), [&] {
        if (!ran.next())
            return;
        lock = ran.value(QStringLiteral("ID")).toLongLong();
        const bool ours = ran.text(QStringLiteral("OPERADOR")) == key.operador;
        while (ran.next()) { }
        if (ours)
            p.write(QStringLiteral("Trancamento"), QStringLiteral("DELETE FROM Trancamento WHERE ID = :ID"),
                { { QStringLiteral(":ID"), *lock } });
    });
    if (lock) {
        deleteFirst(p, QStringLiteral("HistoricoTrancamento"), QStringLiteral("HistoricoTrancamento"),
            QStringLiteral(" WHERE MATRICULA = :M AND ")
                + c.dialect().dayRange(QStringLiteral("TRANCAMENTO"), QStringLiteral(":D0"), QStringLiteral(":D1")),
            { { QStringLiteral(":M"), key.matricula }, { QStringLiteral(":D0"), key.day },
                { QStringLiteral(":D1"), key.day.addDays(1) } });
        updateMember(p, list, key.matricula,
            QStringLiteral(
                "DATA_TRANCAMENTO = NULL, PRAZO_TRANCAMENTO = NULL, LIBERADO_TRANCAMENTO = NULL, DIAS_TRANCAMENTO = 0"),
            {});
    }
}

bool printersLastCoupon(db::Posting& p, int receipt)
{
    if (!cashregister::fiscalNumbering() || globals().NUMERO_CUPOM_ATUAL.toLongLong() - 1 == receipt)
        return true;
    return p.refuse(QStringLiteral("Cupom não pode ser Estornado"), QStringLiteral("Somente o último cupom"));
}

SameDayReversalPosting::SameDayReversalPosting(
    db::Connection& c, SameDayReversal& r, const ReceiptDependants& d, ReversalDesk desk)
    : print(&IMPRIME_RECIBO)
    , c_(c)
    , r_(r)
    , d_(d)
    , desk_(std::move(desk))
{
}

bool SameDayReversalPosting::sameReceipt(const SameDayReversal& now) const
{
    const SameDayReversal& r = r_;
    return now.VALOR_MATRICULA == r.VALOR_MATRICULA && now.VALOR_MEDICA == r.VALOR_MEDICA
        && now.VALOR_FUNCIONAL == r.VALOR_FUNCIONAL && now.VALOR_REAVALIACAO == r.VALOR_REAVALIACAO
        && now.VALOR_NUTRICIONISTA == r.VALOR_NUTRICIONISTA && now.VALOR_ARMARIO == r.VALOR_ARMARIO
        && now.VALOR_OUTROS == r.VALOR_OUTROS && now.VALOR_MENSAL == r.VALOR_MENSAL && now.VALOR_PLANO == r.VALOR_PLANO
        && now.MESES_ESTORNO == r.MESES_ESTORNO && now.VALOR_DEPENDENTES_RECEB == d_.PCurTotalMensal + d_.PCurTotalPlanos
        && now.IDGALAX_ESTORNO == r.IDGALAX_ESTORNO;
}

ReversalOutcome SameDayReversalPosting::LIBERADO_ESTORNO()
{
    LoginGlobals& g = globals();
    gateway::TakeBack takeBack(c_);
    const gateway::ChargeTakeBackNotice& gatewayNotice = takeBack.notice;
    gone_ = unknownCharges_ = false;
    ReversalEnding ending;
    ending.fiscalCoupon = true;
    ending.takeBack = &takeBack;
    ending.post = [&](db::Posting& p) {
        // The receipt held for this desk and read again: another desk may
        // have reversed it since the search. Nothing is written nor sent to
        // the gateway before.
        std::optional<SameDayReversal> now;
        p.step(QStringLiteral("Formarecebe"), [&] { now = holdReceipt(p.db(), r_); });
        gone_ = !now || !sameReceipt(*now);
        if (gone_)
            return p.refuse(MENSAGENS(32));
        // What comes off the register is what the receipt holds now.
        now->VALOR_TOTAL += d_.PCurTotalMensal + d_.PCurTotalPlanos;
        r_ = *now;
        // The number, the register, and what the reversal reads of the
        // member and the receipt before it writes, in one exchange: none of
        // them is a row the reversal writes before it reads it.
        const ReceiptKey key = r_.key();
        db::Query fee = memberFeeQuery(p.db(), r_);
        db::Query lock = receiptLockQuery(p.db(), key, r_.SEQUENCIAL_ESTORNADO);
        db::Query payments = receiptPaymentsQuery(p.db(), key, r_.SEQUENCIAL_ESTORNADO);
        cashregister::CashRow open;
        if (!cashregister::takeNumberAndRegister(p, open, true, { &fee, &lock, &payments }))
            return false;
        register_ = open;
        if (!printersLastCoupon(p, r_.SEQUENCIAL_ESTORNADO))
            return false;
        if (!ESTORNO_RECEBIMENTOS(p, fee, lock, payments))
            return false;
        // The register as the reversal found it: moving its totals changes neither its day nor its operator.
        const std::optional<cashregister::CashRow>& reg = register_;
        cashregister::ledger(p, reg ? reg->dataAbertura : r_.DATA_CAIXA,
            desk_.perReceptionist ? desk_.receptionist : (reg ? reg->operador : r_.OPERADOR_ATUAL), QStringLiteral("ESTORNO"),
            r_.VALOR_TOTAL, QString(), r_.MATRICULA_ESTORNO);
        if (!r_.IDGALAX_ESTORNO.isEmpty()) {
            // Only the charges this receipt paid go back; the bill's others
            // are other receipts'. The bill itself ends, as none of the
            // receipt's card rows is left.
            gateway::dropBillDependants(p, r_.IDGALAX_ESTORNO);
            QList<gateway::BillRow> paid;
            for (const BillInstalment& row : pay_.recurring)
                if (row.billId == r_.IDGALAX_ESTORNO.trimmed())
                    paid << row.row;
            // A bill none of whose charges the receipt shows: what it paid there cannot be told.
            if (paid.isEmpty()) {
                unknownCharges_ = true;
                return p.refuse(gateway::kRiderUrar, gateway::unknownChargesText(r_.IDGALAX_ESTORNO));
            }
            gateway::ChargeTakeBack t = gateway::ChargeTakeBack::ofRows(p, r_.IDGALAX_ESTORNO, paid);
            t.notCancellableWarns = true;
            t.timeoutMs = gatewayTimeoutMs;
            t.matricula = r_.MATRICULA_ESTORNO;
            t.value = r_.VALOR_TOTAL;
            if (!takeBack.step(p, t, g.NUMERO_CUPOM_ATUAL.toInt()))
                return false;
        }
        return true;
    };
    ending.print = [&] { return print(receiptVoucher(c_, r_, d_, desk_, pay_, QStringLiteral("ESTORNO"))); };
    ending.table = QStringLiteral("Formarecebe");
    const Ended end = endReversal(c_, ending);
    if (end.result != EndingResult::NotPosted)
        return postedOutcome(end, true);
    if (end.waitGivenUp)
        return { ReversalEnd::Stopped, false, end.told };
    if (gatewayNotice.refused)
        // A refused charge-back leaves the window open on the receipt.
        return { ReversalEnd::GatewayRefused, gatewayNotice.billRefused || gatewayNotice.connectionLost, end.told };
    if (unknownCharges_)
        return { ReversalEnd::GatewayRefused, false, end.told };
    if (gone_)
        return { ReversalEnd::Refused, false, end.told };
    return { ReversalEnd::Failed, true, end.told };
}

bool SameDayReversalPosting::ESTORNO_RECEBIMENTOS(db::Posting& p, db::Query& fee, db::Query& lock, db::Query& payments)
{
    db::Connection& c = p.db();
    const LoginGlobals& g = globals();
    SameDayReversal& r = r_;
    const ReceiptKey key = r.key();
    const int number = r.SEQUENCIAL_ESTORNADO;
    const ReceiptRows rows { key, number, c };
    pay_ = ReversalPayments();
    // The voucher names the member's plan or fee as it stands now.
    p.step(QStringLiteral("Alunos Ativos"), [&] { memberFeeDescription(c, fee, r); });

    const struct {
        const char *table, *step;
    } items[] = { { "Matricula", "Matricula" }, { "Medica", "Medica" }, { "Funcional", "Funcional" },
        { "ReavaliacaoFuncional", "ReAvaliacaoFuncional" }, { "Nutricionista", "Nutricionista" } };
    // Only the items the receipt read again inside this posting has a row of:
    // the others' deletes would find none.
    for (int k = 0; k < int(std::size(items)); ++k)
        if (r.itemRows & (1u << k))
            deleteFirst(p, QString::fromLatin1(items[k].step), QString::fromLatin1(items[k].table),
                rows.where(QStringLiteral("DATA_PAGTO")), rows.params());
    // Bookings carry no day: the member's first under the number.
    for (const char* t : { "AgendadoMedica", "AgendadoFuncional", "AgendadoNutricionista" })
        deleteFirst(p, QString::fromLatin1(t), QString::fromLatin1(t),
            QStringLiteral(" WHERE MATRICULA = :M AND NumeroSequencial = :N"),
            { { QStringLiteral(":M"), key.matricula }, { QStringLiteral(":N"), number } });
    // The functional evaluation is due again.
    if (!r.VALOR_FUNCIONAL.isZero() || !r.VALOR_REAVALIACAO.isZero())
        updateMember(p, r.memberList, key.matricula, QStringLiteral("DATA_FUNCIONAL = :F"),
            { { QStringLiteral(":F"), key.day.addDays(-30) } });

    undoReceiptLock(p, r.memberList, key, lock);

    p.write(QStringLiteral("RecebArmario"),
        QStringLiteral("DELETE FROM RecebArmario") + rows.where(QStringLiteral("DATA"), true, QStringLiteral("NUMEROSEQUENCIAL")),
        rows.params());
    p.write(QStringLiteral("OutrosReceb"), QStringLiteral("DELETE FROM OutrosReceb") + rows.where(QStringLiteral("DATA")),
        rows.params());
    // Only the months that the receipt read again inside this posting shows
    // holding it: the others' columns are neither sent nor parsed.
    emptyReceiptMonths(p, key.matricula, key, number, {}, r.monthsOfReceipt);
    // The receipt's activity rows (ESTORNO_RECEBATIVIDADE).
    p.write(QStringLiteral("RecebAtividade"), QStringLiteral("DELETE FROM RecebAtividade") + rows.where(QStringLiteral("DATA")),
        rows.params());
    p.write(QStringLiteral("Receb"), QStringLiteral("DELETE FROM RECEB") + rows.where(QStringLiteral("DATA")), rows.params());
    Exclusao_Pendentes(p, d_, key, number);

    // What the receipt took per means, then its payment rows gone: the rows
    // this posting holds since it read the receipt again, so each is there.
    p.step(QStringLiteral("Formarecebe"), [&] { pay_ = receiptPayments(payments); });
    p.write(QStringLiteral("Formarecebe"), QStringLiteral("DELETE FROM Formarecebe") + rows.where(QStringLiteral("DATA_PAGTO")),
        rows.params(), true);
    deleteFirst(p, QStringLiteral("Pendencia"), QStringLiteral("Pendencia"), rows.where(QStringLiteral("DATA")), rows.params());
    updateMember(p, r.memberList, key.matricula, QStringLiteral("PENDENCIA = COALESCE(PENDENCIA, 0) - :P"),
        { { QStringLiteral(":P"), pay_.TOTAL_PENDENCIA.toVariant() } });

    // The open register, read with the number, loses what the receipt brought.
    const std::optional<cashregister::CashRow>& reg = register_;
    cashregister::RegisterMove move;
    move.totals = { { QStringLiteral("MATRICULA"), -r.VALOR_MATRICULA }, { QStringLiteral("MEDICA"), -r.VALOR_MEDICA },
        { QStringLiteral("REAVALIACAOFUNCIONAL"), -r.VALOR_REAVALIACAO }, { QStringLiteral("FUNCIONAL"), -r.VALOR_FUNCIONAL },
        { QStringLiteral("NUTRICIONISTA"), -r.VALOR_NUTRICIONISTA },
        { QStringLiteral("MENSAL"), -(r.VALOR_MENSAL + d_.PCurTotalMensal) },
        { QStringLiteral("PLANO"), -(r.VALOR_PLANO + d_.PCurTotalPlanos) }, { QStringLiteral("OUTROS"), -r.VALOR_OUTROS },
        { QStringLiteral("ARMARIO"), -r.VALOR_ARMARIO }, { QStringLiteral("ESTORNO"), r.VALOR_TOTAL } };
    move.cash = -pay_.TOTAL_DINHEIRO;
    move.cheque = -pay_.TOTAL_CHEQUE;
    move.card = -pay_.TOTAL_CARTAO;
    move.recurring = -pay_.TOTAL_RECORRENTE;
    move.pending = -pay_.TOTAL_PENDENCIA;
    cashregister::moveRegister(p, *reg, move);

    p.insert(QStringLiteral("Estorno"),
        { { QStringLiteral("MATRICULA"), key.matricula }, { QStringLiteral("DATA"), key.day },
            { QStringLiteral("OPERADOR"), key.operador }, { QStringLiteral("NumeroSequencial"), g.NUMERO_CUPOM_ATUAL.toInt() },
            { QStringLiteral("VALOR"), r.VALOR_TOTAL.toVariant() }, { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() },
            { QStringLiteral("FILIAL"), g.FILIAL_ATUAL }, { QStringLiteral("PDR"), g.NUMERO_PDR },
            { QStringLiteral("RECEPCIONISTA"), desk_.perReceptionist ? desk_.receptionist : key.operador },
            { QStringLiteral("SequencialEstornado"), number } });
    RETORNADEPENDENTES(p, key.matricula);
    return true;
}

} // namespace qv::reversals
