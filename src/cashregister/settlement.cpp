#include "cashregister/settlement.h"

#include "cashregister/cashday.h"
#include "cashregister/cashmovement.h"
#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/routines.h"
#include "platform/db/transaction.h"

namespace qv::cashregister {
namespace {

using Column = QPair<QString, QVariant>;

// A member table's debt lowered by what was settled. In ALUNOS the member
// must still owe that much; the other two tables hold the member or not.
int lowerDebt(db::Connection& c, const QString& table, const QString& matricula, const Money& settled, bool mustOwe)
{
    return c.exec(QStringLiteral("UPDATE %1 SET PENDENCIA = COALESCE(PENDENCIA, 0) - :MVALOR WHERE MATRICULA = :MMATRICULA%2")
                      .arg(table, mustOwe ? QStringLiteral(" AND PENDENCIA >= :MVALOR") : QString()),
        { { QStringLiteral(":MVALOR"), settled.toVariant() }, { QStringLiteral(":MMATRICULA"), matricula } });
}

void chequeRows(db::Posting& p, const CashPosting& x, const SettlementSplit& split)
{
    // One time for the list, each cheque a second after the one before.
    const QTime first = secondsApartFrom(Clock::now().time(), int(split.cheques().size()));
    int i = 0;
    const QList<ListedCheque>& CHEQUES_BAIXA = split.cheques(); // the accepted cheques, in the order given
    for (const ListedCheque& ch : CHEQUES_BAIXA) {
        db::Values v = paymentForm(x, "C", kSettlementForms, ch.value);
        v.removeIf([](const Column& c) { return c.first == QLatin1String("HORA"); });
        v << Column { QStringLiteral("HORA"), first.addSecs(++i).toString(QStringLiteral("hh:mm:ss")) }
          << Column { QStringLiteral("VALOR_RPS"), ch.value.toVariant() } << Column { QStringLiteral("DATA_RPS"), ch.dueDate }
          << Column { QStringLiteral("DATA_VENCIMENTO"), ch.dueDate } << Column { QStringLiteral("DATA_TROCA"), ch.dueDate }
          << Column { QStringLiteral("BANCO"), ch.bank } << Column { QStringLiteral("AGENCIA"), ch.agency }
          << Column { QStringLiteral("NCHEQUE"), ch.number };
        p.insert(kFormarecebe, v);
    }
}

printing::SettlementReceipt receiptOf(db::Connection& c, const Settlement& s, const Means3& parts)
{
    const LoginGlobals& g = globals();
    printing::SettlementReceipt r;
    r.academy = loginAcademy();
    r.footer = g.CONTROLE_COMPLEMENTO2;
    const QString op = g.OPERADOR_ATUAL.str();
    QString operatorName;
    try {
        operatorName = cashregister::operatorName(c, op).value_or(QString());
    } catch (const db::DbError&) {
        // The receipt goes out without the name.
    }
    r.operatorText = op + QStringLiteral(" - ") + RETIRA_ACENTOS(operatorName);
    r.user = s.perReceptionist ? s.receptionist + QStringLiteral(" - ") + s.receptionistName
                               : g.USUARIO_ATUAL.str() + QStringLiteral(" - ") + g.NOME_USUARIO_ATUAL;
    r.member = s.member.matricula + QStringLiteral("-") + RETIRA_ACENTOS(s.member.nome);
    r.cash = parts.cash;
    r.cheque = parts.cheque;
    r.card = parts.card;
    r.total = parts.total();
    r.printer = loginPrinter();
    r.cnpj = g.CONTROLE_CNPJCPF;
    r.sequence = g.NUMERO_CUPOM_ATUAL;
    return r;
}

} // namespace

void refreshPendingDebts(db::Connection& c)
{
    db::Transaction tx(c);
    c.exec(QStringLiteral("UPDATE ALUNOS SET "
                          "PENDENCIA = (SELECT B.PENDENCIA FROM ALUNOSATIVOS B WHERE B.MATRICULA = ALUNOS.MATRICULA), "
                          "DATA_PENDENCIA = (SELECT B.DATA_PENDENCIA FROM ALUNOSATIVOS B WHERE B.MATRICULA = ALUNOS.MATRICULA) "
                          "WHERE MATRICULA IN (SELECT B.MATRICULA FROM ALUNOSATIVOS B WHERE B.PENDENCIA > 0)"));
    tx.commit();
}

QList<Debtor> debtors(db::Connection& c, bool byName)
{
    const db::Dialect& d = c.dialect();
    db::Query q(c,
        QStringLiteral("SELECT MATRICULA, NOME, PENDENCIA, DATA_PENDENCIA FROM ALUNOS WHERE %1 ORDER BY %2")
            .arg(d.rare(QStringLiteral("PENDENCIA > 0")),
                byName ? d.nameOrder(QStringLiteral("NOME")) + QStringLiteral(", MATRICULA") : QStringLiteral("MATRICULA")));
    q.exec();
    QList<Debtor> list;
    while (q.next())
        list.append({ q.text(QStringLiteral("MATRICULA")), q.text(QStringLiteral("NOME")), q.money(QStringLiteral("PENDENCIA")),
            q.date(QStringLiteral("DATA_PENDENCIA")) });
    return list;
}

std::function<bool(const printing::SettlementReceipt&)>& settlementPrinter()
{
    static std::function<bool(const printing::SettlementReceipt&)> print
        = [](const printing::SettlementReceipt& r) { return IMPRIME_BAIXA_PENDENCIA(r); };
    return print;
}

db::PostingResult postSettlement(db::Connection& c, const Settlement& s, const SettlementSplit& split)
{
    const Money settled = split.total();
    const Means3 parts { split.part(Means::Cash), split.part(Means::Cheque), split.part(Means::Card) };
    const QString m = s.member.matricula;
    const LoginGlobals& g = globals();
    const db::PostingResult result = db::post(c, [&](db::Posting& p) {
        // Nothing to settle, or a split that does not add up, writes nothing.
        if (settled.isZero() || !split.complete() || parts.total() != settled || m.isEmpty())
            return p.refuse(MENSAGENS(12), QStringLiteral("Nenhum Aluno selecionado"));
        CashPosting x;
        if (!beginPosting(p, s.perReceptionist, s.receptionist, x))
            return false; // told after the rollback
        x.matricula = m;
        // The daily receipts and the ledger carry the register's operator and,
        // per receptionist, the receptionist as their user.
        CashPosting daily = x;
        daily.stamp.operador = g.OPERADOR_ATUAL.str();
        daily.stamp.usuario = s.perReceptionist ? s.receptionist : g.USUARIO_ATUAL.str();
        const QDate d0 = x.reg.dataAbertura;

        p.step(QStringLiteral("Alunos"), [&] {
            if (lowerDebt(c, QStringLiteral("ALUNOS"), m, settled, true) == 0)
                throw db::DbError(QStringLiteral("ALUNOS: o aluno não deve esse valor"));
        });
        p.step(QStringLiteral("AlunosAtivos"), [&] { lowerDebt(c, QStringLiteral("AlunosAtivos"), m, settled, false); });
        p.step(QStringLiteral("AlunosInativos"), [&] { lowerDebt(c, QStringLiteral("AlunosInativos"), m, settled, false); });
        p.insert(QStringLiteral("BaixaPendencia"),
            { { QStringLiteral("MATRICULA"), m }, { QStringLiteral("DATA"), d0 },
                { QStringLiteral("VALOR"), settled.toVariant() }, { QStringLiteral("OPERADOR"), g.OPERADOR_ATUAL.str() },
                { QStringLiteral("RECEPCIONISTA"), x.stamp.recepcionista }, { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() },
                { QStringLiteral("FILIAL"), g.FILIAL_ATUAL }, { QStringLiteral("PDR"), g.NUMERO_PDR },
                { QStringLiteral("NumeroSequencial"), x.number } });
        moveRegister(p, x.reg, "BAIXA_PENDENCIA", settled, parts, 1);
        if (split.ticked(Means::Cash)) {
            db::Values v = paymentForm(x, "D", kSettlementForms, parts.cash);
            v << Column { QStringLiteral("DATA_RPS"), d0 } << Column { QStringLiteral("DATA_VENCIMENTO"), d0 }
              << Column { QStringLiteral("DATA_TROCA"), d0 };
            p.insert(kFormarecebe, v);
            dailyReceipt(p, daily, "DINHEIRO", parts.cash);
        }
        if (split.ticked(Means::Cheque)) {
            chequeRows(p, x, split);
            dailyReceipt(p, daily, "CHEQUE", parts.cheque);
        }
        if (split.ticked(Means::Card)) {
            cardRows(p, x, kSettlementForms, split);
            dailyReceipt(p, daily, "CARTAO", parts.card);
        }
        ledger(p, d0, g.OPERADOR_ATUAL.str(), QStringLiteral("BAIXA PENDENCIA"), settled, daily.stamp.usuario, m);
        return true;
    });
    if (result != db::PostingResult::Committed)
        return result;
    if (!settlementPrinter()(receiptOf(c, s, parts))) {
        qv::beep();
        MENSAGEM(kInfo, QStringLiteral("Impressora com problema !"));
    }
    return result;
}

} // namespace qv::cashregister
