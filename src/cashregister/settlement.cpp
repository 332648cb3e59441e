/*
 * Settles a member's pending debt at the cash desk and lists the members who owe. The chosen
 * debtor and the split of what was handed over reach postSettlement, which does its writing in one
 * posting. There beginPosting must come first, since it fills the CashPosting whose register,
 * number and stamp the later rows use. The debt in ALUNOS is lowered before the active table's,
 * because its new value is worked out from that one. Only a committed posting is printed, through
 * the replaceable settlementPrinter.
 */
#include "cashregister/settlement.h"

#include "cashregister/cashday.h"
#include "cashregister/cashmovement.h"
#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/routines.h"

namespace qv::cashregister {
namespace {

using Column = QPair<QString, QVariant>;

// The active or inactive member table's debt lowered by what was settled;
// the member has a row there or not.
void lowerDebt(db::Connection& c, const QString& table, const QString& matricula, const Money& settled)
{
    // The table name goes into the text because SQL cannot bind one; the values are bound. An
    // UPDATE that matches no row raises no error, so a member absent from the table is simply
    // passed over. A NULL debt counts as 0.
    c.exec(QStringLiteral("UPDATE %1 SET PENDENCIA = COALESCE(PENDENCIA, 0) - :MVALOR WHERE MATRICULA = :MMATRICULA").arg(table),
        { { QStringLiteral(":MVALOR"), settled.toVariant() }, { QStringLiteral(":MMATRICULA"), matricula } });
}

// ALUNOS takes over the active member's debt, as the list showed it, and
// lowers it by what was settled; the member must still owe that much.
int lowerListedDebt(db::Connection& c, const QString& matricula, const Money& settled)
{
    // The column is still open in this text. It yields the active table's value where that table
    // holds a debt, and NULL where the member has no row there or owes nothing in it; the COALESCE
    // and the CASE below turn on that NULL.
    const QString active
        = QStringLiteral("(SELECT B.%1 FROM ALUNOSATIVOS B WHERE B.MATRICULA = ALUNOS.MATRICULA AND B.PENDENCIA > 0)");
    const QString owed = QStringLiteral("COALESCE(%1, PENDENCIA)").arg(active.arg(QStringLiteral("PENDENCIA")));
    // The debt is tested in the WHERE, so test and write are one statement and 0 rows means the
    // member owes less. With 80,00 in ALUNOSATIVOS and 0 in ALUNOS, settling 30,00 leaves 50,00 in
    // ALUNOS with the active table's date; settling 90,00 changes nothing.
    return c.exec(QStringLiteral("UPDATE ALUNOS SET DATA_PENDENCIA = CASE WHEN %1 IS NULL THEN DATA_PENDENCIA ELSE %2 END, "
                                 "PENDENCIA = %3 - :MVALOR WHERE MATRICULA = :MMATRICULA AND %3 >= :MVALOR")
                      .arg(active.arg(QStringLiteral("PENDENCIA")), active.arg(QStringLiteral("DATA_PENDENCIA")), owed),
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
        // The form's HORA gives way to the cheque's own, so that the column stands once in the
        // INSERT.
        v.removeIf([](const Column& c) { return c.first == QLatin1String("HORA"); });
        // The counter goes up before it is used: the first cheque is stamped first plus 1 second,
        // the third first plus 3.
        v << Column { QStringLiteral("HORA"), first.addSecs(++i).toString(QStringLiteral("hh:mm:ss")) }
          << Column { QStringLiteral("VALOR_RPS"), ch.value.toVariant() } << Column { QStringLiteral("DATA_RPS"), ch.dueDate }
          << Column { QStringLiteral("DATA_VENCIMENTO"), ch.dueDate } << Column { QStringLiteral("DATA_TROCA"), ch.dueDate }
          << Column { QStringLiteral("BANCO"), ch.bank } << Column { QStringLiteral("AGENCIA"), ch.agency }
          << Column { QStringLiteral("NCHEQUE"), ch.number };
        p.insert(kFormarecebe, v);
    }
}

// Runs after the commit, when a failed name lookup has nothing left to undo; it is swallowed and
// the operator's code prints without a name.
printing::SettlementReceipt receiptOf(db::Connection& c, const Settlement& s, const Means3& parts)
{
    const LoginGlobals& g = globals();
    const QString op = g.OPERADOR_ATUAL.str();
    QString operatorName;
    try {
        operatorName = cashregister::operatorName(c, op).value_or(QString());
    } catch (const db::DbError&) {
        // The receipt goes out without the name.
    }
    printing::SettlementReceipt r;
    r.head() = loginVoucherHead(op + QStringLiteral(" - ") + RETIRA_ACENTOS(operatorName));
    r.user = s.perReceptionist ? s.receptionist + QStringLiteral(" - ") + s.receptionistName
                               : g.USUARIO_ATUAL.str() + QStringLiteral(" - ") + g.NOME_USUARIO_ATUAL;
    r.member = s.member.matricula + QStringLiteral("-") + RETIRA_ACENTOS(s.member.nome);
    r.cash = parts.cash;
    r.cheque = parts.cheque;
    r.card = parts.card;
    r.total = parts.total();
    return r;
}

} // namespace

QString debtorsSql(const db::Dialect& d, bool byName)
{
    // The active members who owe there, then the others who owe in ALUNOS:
    // each part walks its table's debt index.
    const QString key = byName ? QStringLiteral(", %1 AS NOMEORDEM").arg(d.nameOrder(QStringLiteral("A.NOME"))) : QString();
    // The NOT EXISTS keeps a member who owes in both tables from being listed twice: the active
    // row stays. The name key is selected in both halves because the ORDER BY of a union sorts on
    // result columns. MATRICULA settles the order of equal names.
    return QStringLiteral("SELECT A.MATRICULA, A.NOME, B.PENDENCIA, B.DATA_PENDENCIA%1 FROM ALUNOSATIVOS B "
                          "JOIN ALUNOS A ON A.MATRICULA = B.MATRICULA WHERE %2 "
                          "UNION ALL "
                          "SELECT A.MATRICULA, A.NOME, A.PENDENCIA, A.DATA_PENDENCIA%1 FROM ALUNOS A WHERE %3 "
                          "AND NOT EXISTS (SELECT 1 FROM ALUNOSATIVOS B WHERE B.MATRICULA = A.MATRICULA AND B.PENDENCIA > 0) "
                          "ORDER BY %4")
        .arg(key, d.rare(QStringLiteral("B.PENDENCIA > 0")), d.rare(QStringLiteral("A.PENDENCIA > 0")),
            byName ? QStringLiteral("NOMEORDEM, MATRICULA") : QStringLiteral("MATRICULA"));
}

// Picks the same members as debtorsSql. The OR stands without parentheses, so a caller that joins
// this to another condition with AND must add them.
QString debtorCondition()
{
    return QStringLiteral("PENDENCIA > 0 OR MATRICULA IN (SELECT B.MATRICULA FROM ALUNOSATIVOS B WHERE B.PENDENCIA > 0)");
}

QList<Debtor> debtors(db::Connection& c, bool byName)
{
    db::Query q(c, debtorsSql(c.dialect(), byName));
    q.exec();
    QList<Debtor> list;
    while (q.next())
        list.append({ q.text(QStringLiteral("MATRICULA")), q.text(QStringLiteral("NOME")), q.money(QStringLiteral("PENDENCIA")),
            q.date(QStringLiteral("DATA_PENDENCIA")) });
    return list;
}

std::function<bool(const printing::SettlementReceipt&)>& settlementPrinter()
{
    // One static object handed out by reference: what a caller assigns to it stays in force for
    // later settlements.
    static std::function<bool(const printing::SettlementReceipt&)> print
        = [](const printing::SettlementReceipt& r) { return IMPRIME_BAIXA_PENDENCIA(r); };
    return print;
}

db::Posted postSettlement(db::Connection& c, const Settlement& s, const SettlementSplit& split)
{
    const Money settled = split.total();
    const Means3 parts { split.part(Means::Cash), split.part(Means::Cheque), split.part(Means::Card) };
    const QString m = s.member.matricula;
    const LoginGlobals& g = globals();
    // The guard also compares the three parts with the split's total, so a split holding some
    // other means is refused rather than posted without it.
    const db::PostingEnd end = db::postUntold(c, [&](db::Posting& p) {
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

        // Must precede the next step, which lowers the debt this one reads. With 80,00 active and
        // 30,00 settled ALUNOS gets 50,00; the other way round it would start from 50,00 and get
        // 20,00. No row changed means a smaller debt, and the throw makes that a failed step.
        p.step(QStringLiteral("Alunos"), [&] {
            if (lowerListedDebt(c, m, settled) == 0)
                throw db::DbError(QStringLiteral("ALUNOS: o aluno não deve esse valor"));
        });
        p.step(QStringLiteral("AlunosAtivos"), [&] { lowerDebt(c, QStringLiteral("AlunosAtivos"), m, settled); });
        p.step(QStringLiteral("AlunosInativos"), [&] { lowerDebt(c, QStringLiteral("AlunosInativos"), m, settled); });
        // DATA is the day the register was opened, not the clock's date: a settlement made after
        // midnight still belongs to the open cash day.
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
            // Each cheque has its own payment-form row, but the daily receipt takes the cheque
            // part as one sum.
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
    db::Posted posted { end.result, { end } };
    // The && keeps the printer from being called unless the posting committed. A printer that
    // returns false adds a message and leaves the result as Committed.
    if (end.result == db::PostingResult::Committed && !settlementPrinter()(receiptOf(c, s, parts)))
        posted.told << db::printerProblem();
    return posted;
}

} // namespace qv::cashregister
