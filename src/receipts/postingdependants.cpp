/*
 * Carries the dependants' share of a holder's receipt from check to printed coupon.
 * dependantsRefused looks for a reason to stop and writes nothing itself; dependantMonths posts
 * month rows, or hands over to dependantPlans when the receipt charges no monthly fee.
 * dependantCoupons then draws coupon numbers and leaves them in DEPENDENTES_MESES, where
 * IMPRIMEDEPENDENTEPORCUPOM reads them, so numbering has to come before printing. The methods
 * share the receipt in r_ and change it as they go: its totals grow by the dependants' amounts,
 * and a plan receipt has its month lines rebuilt.
 */
#include "receipts/posting.h"

#include "cashregister/cashday.h"
#include "cashregister/receiptnumbers.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/routines.h"
#include "members/paidmonths.h"
#include "platform/db/dberror.h"
#include "platform/db/rows.h"
#include "receipts/deskwidgets.h"
#include "settingsdata/parameterrow.h"

#include <QHash>

// What a holder's receipt posts for his dependants, and their coupons.

namespace qv::receipts {
namespace {

using Column = QPair<QString, QVariant>;

// Links without a member are left out. dependantMonths treats a number absent here as an error,
// while coupon printing falls back to a default member. The key is the matricula, so of two links
// with the same number the later one stays.
QHash<QString, DeskMember> dependantsOf(db::Connection& c, const QString& holder)
{
    QHash<QString, DeskMember> found;
    for (const HolderDependant& d : holderDependants(c, holder))
        if (d.member)
            found.insert(d.matricula, *d.member);
    return found;
}

// Numbering and printing both ask this one question, so a coupon is not printed on a setting under
// which no number was drawn.
bool couponPerDependant(const ReceiptDesk& desk, const ReceiptInProgress& r)
{
    return r.INCLUI_DEPENDENTES && desk.sacvar().isOn(QStringLiteral("CUPOM_POR_DEPENDENTE"));
}

} // namespace

// Returns the first refusal as a notice, or nothing when no dependant is refused. Index 0 of
// PAGANTES is the holder's place, so fewer than two entries leaves nobody to check.
std::optional<db::PostingEnd> ReceiptPosting::dependantsRefused()
{
    const ReceiptInProgress& r = r_;
    if (!r.INCLUI_DEPENDENTES || r.PAGANTES.size() < 2)
        return std::nullopt;
    const QList<HolderDependant> now = holderDependants(desk_.db(), r.MATRICULA_ATUAL);
    for (qsizetype n = 1; n < r.PAGANTES.size(); ++n) {
        // A payer who is not among the current links keeps this empty member and still goes to
        // dependantRefusal, which decides about him like the others.
        HolderDependant d { r.PAGANTES[n], std::nullopt };
        for (const HolderDependant& linked : now)
            if (linked.matricula == d.matricula)
                d = linked;
        if (const auto refusal = desk_.dependantRefusal(d))
            return db::notice(refusal->first, refusal->second);
    }
    return std::nullopt;
}

// Works through DEPENDENTES_MESES, one month of one dependant per line: RECEB row, year row, then
// activity rows. Returns false when a line names someone who is not a current dependant.
bool ReceiptPosting::dependantMonths(db::Posting& p)
{
    ReceiptInProgress& r = r_;
    // A zero or negative monthly fee means the receipt is not for months, and the dependants are
    // posted through their plans instead.
    if (!(r.VALOR_MENSALIDADE > Money()))
        return dependantPlans(p);
    const LoginGlobals& g = globals();
    db::Connection& c = p.db();
    const FeeSettings s = desk_.feeSettings();
    const bool recurring = r.recurringBooked();
    const bool pilatesPaid = desk_.sacvar2().isOn(QStringLiteral("VALOR_PILATES"));
    // Filled once before the loop and keyed by matricula, so a dependant with several months does
    // not repeat the member, fee and activity queries.
    QHash<QString, DeskMember> dependants;
    QHash<QString, std::optional<CatalogueRow>> fees;
    QHash<QString, QList<PostedActivity>> activities;
    p.step(QStringLiteral("Receb"), [&] {
        dependants = dependantsOf(c, r.MATRICULA_ATUAL);
        for (const DeskMember& m : std::as_const(dependants)) {
            fees.insert(m.matricula, findFee(c, m.modalidade));
            activities.insert(m.matricula, postedActivities(c, m.matricula));
        }
    });
    const QList<DependantMonth> lines = r.DEPENDENTES_MESES;
    for (const DependantMonth& line : lines) {
        if (line.matricula.isEmpty())
            continue;
        const auto found = dependants.constFind(line.matricula);
        if (found == dependants.constEnd()) {
            // Thrown inside a step so that the missing dependant is met by the posting as a
            // database error of that step would be.
            p.step(QStringLiteral("Receb"), [] { throw db::DbError(QStringLiteral("AlunosAtivos: dependente não encontrado")); });
            return false;
        }
        const DeskMember& m = *found;
        const std::optional<CatalogueRow>& fee = fees[m.matricula];
        // The key is two digits of month followed by four of year: "032024" gives month 3 and year
        // 2024.
        const int month = line.monthKey.left(2).toInt();
        const int year = line.monthKey.mid(2, 4).toInt();
        db::Values receb = recebRow(m.matricula, year, month, QStringList(m.turmas.begin(), m.turmas.end()));
        // A dependant whose modalidade is not found in the catalogue is still posted; only the
        // description changes, to the fixed text.
        receb << Column { QStringLiteral("VALOR"), line.value.toVariant() }
              << Column { QStringLiteral("ACRESCIMO"), line.surcharge.toVariant() }
              << Column { QStringLiteral("DESCONTO"), line.discount.toVariant() }
              << Column { QStringLiteral("VALOR_CADASTRO"), line.listValue.toVariant() }
              << Column { QStringLiteral("MODALIDADE"), m.modalidade }
              << Column { QStringLiteral("COMISSAO_MENSAL_PLANO"),
                     commission(r.VALOR_MENSALIDADE, "COMISSAO_MENSAL").toVariant() }
              << Column { QStringLiteral("DESCRICAO"), fee ? fee->descricao : QStringLiteral("MENSALIDADE EXCLUIDA") };
        p.step(QStringLiteral("Receb"), [&] {
            // A month row of his for that month (one reversed, say) is written over.
            const db::Params key { { QStringLiteral(":M"), m.matricula }, { QStringLiteral(":MES"), members::monthText(month) },
                { QStringLiteral(":ANO"), members::yearText(year) } };
            // The update reports how many rows it touched, and only zero leads to an insert.
            // Inserting without trying the update would leave two rows for the same member, month
            // and year.
            if (db::updateRows(
                    c, QStringLiteral("RECEB"), receb, QStringLiteral("MATRICULA = :M AND MES = :MES AND ANO = :ANO"), key)
                == 0)
                db::insertRow(c, QStringLiteral("RECEB"), receb);
            if (recurring)
                db::insertRow(c, QStringLiteral("RecorrenteDependentes"),
                    { { QStringLiteral("IdGalax"), r.ID_GALAX }, { QStringLiteral("MATRICULA"), m.matricula } });
        });
        p.step(QStringLiteral("Receb"), [&] {
            // The year row has to be there before the month is written into it and the row is
            // stamped.
            members::ensureYearRow(c, m.matricula, year, g.FILIAL_ATUAL);
            members::writeMonth(c, m.matricula, year, month,
                { shortDate(today_), line.value, number_, stamp_.recepcionista, g.OPERADOR_ATUAL.str(), stamp_.usuario });
            members::stampYearRow(c, m.matricula, year, g.FILIAL_ATUAL, g.NUMERO_PDR);
        });
        // Every activity carries his whole month; his own on-time discount or
        // fine, once, and his own registration and due day for the pro-rata.
        for (const PostedActivity& a : activities[m.matricula]) {
            // The Pilates price replaces the listed month value only when the setting is on, the
            // activity is Pilates and the catalogue row was found; otherwise the listed value is
            // the base.
            const Money base = pilatesPaid && a.pilates() && fee ? fee->valorPilates : line.listValue;
            // Year and month are joined into one number that sorts by date: March 2024 becomes
            // 2024 * 100 + 3 = 202403.
            const ActivityShare sh = DESCONTO_ACRESIMO_POR_ATIVIDADE_EXTRA(
                s, base, line.automatic, MonthAdjustment {}, today_, m.cadastrado, m.diaVencimento, year * 100 + month);
            p.insert(QStringLiteral("RecebAtividade"), activityRow(receb, a, sh.value, line.value, sh.discount, sh.surcharge));
        }
        // From here on the receipt's monthly total includes this dependant: 100.00 for the holder
        // and a line of 80.00 make 180.00.
        r.VALOR_MENSALIDADE += line.value;
    }
    return true;
}

// Reuses the holder's plan posting by putting each dependant in turn in the holder's place in r_.
// Four fields are borrowed for this and put back after the loop, also when a plan fails and ends
// it early.
bool ReceiptPosting::dependantPlans(db::Posting& p)
{
    ReceiptInProgress& r = r_;
    // The holder's own discount and surcharge are not spread over their plans.
    const Money discount = r.DESCONTO_MENSALIDADE, surcharge = r.ACRESCIMO_MENSALIDADE;
    const QString holder = r.MATRICULA_ATUAL;
    const int plansPaid = r.QUANTIDADE_PLANOS_PAGOS;
    r.DESCONTO_MENSALIDADE = r.ACRESCIMO_MENSALIDADE = Money();
    bool ok = true;
    for (qsizetype n = 1; ok && n < r.PAGANTES.size(); ++n) {
        r.MATRICULA_ATUAL = r.PAGANTES[n];
        // The count of paid plan months belongs to the member being posted, so it is read again
        // for each dependant before his plan is posted.
        p.step(QStringLiteral("Receb"), [&] { r.QUANTIDADE_PLANOS_PAGOS = paidPlanMonths(p.db(), r.MATRICULA_ATUAL); });
        Money v = r.VALOR_PLANO_PAGANTE.value(n);
        // An unset PAGAMENTOS_MENSALIDADE counts as success, and the amount is still added. With
        // 300.00 in VALOR_PLANO and dependants at 200.00 and 150.00, the total ends at 650.00.
        ok = !PAGAMENTOS_MENSALIDADE || PAGAMENTOS_MENSALIDADE(p, v);
        if (ok)
            r.VALOR_PLANO += v;
    }
    r.DESCONTO_MENSALIDADE = discount;
    r.ACRESCIMO_MENSALIDADE = surcharge;
    r.MATRICULA_ATUAL = holder;
    r.QUANTIDADE_PLANOS_PAGOS = plansPaid;
    return ok;
}

// Returns true without drawing anything when coupons are off, and false as soon as a number cannot
// be drawn.
bool ReceiptPosting::dependantCoupons(db::Posting& p)
{
    ReceiptInProgress& r = r_;
    if (!couponPerDependant(desk_, r))
        return true;
    // Draws a number and enters it in the ledger with a zero amount under the dependant's
    // matricula.
    const auto issue = [&](const QString& matricula, const char* operacao) -> std::optional<QString> {
        const std::optional<QString> number = cashregister::drawNumber(p);
        if (number)
            cashregister::ledger(
                p, today_, stamp_.operador, QString::fromLatin1(operacao), Money(), QString(), matricula, number->toInt());
        return number;
    };
    if (!r.VALOR_PLANO.isZero()) {
        // Plan receipts get exactly one line per dependant here, replacing whatever lines were
        // held, so that printing finds number and value in the same list as for months.
        r.DEPENDENTES_MESES.clear();
        for (qsizetype n = 1; n < r.PAGANTES.size(); ++n) {
            const std::optional<QString> number = issue(r.PAGANTES[n], "DEPENDENTE - PLANO");
            if (!number)
                return false;
            DependantMonth line;
            line.matricula = r.PAGANTES[n];
            line.value = r.VALOR_PLANO_PAGANTE.value(n);
            line.receipt = *number;
            r.DEPENDENTES_MESES << line;
        }
        return true;
    }
    QList<DependantMonth>& lines = r.DEPENDENTES_MESES;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Neighbouring lines of one dependant share a coupon: lines A, A, B get numbers 501, 501,
        // 502. This relies on a dependant's lines standing together; if they were split, he would
        // get a second number.
        if (i > 0 && lines[i].matricula == lines[i - 1].matricula) {
            lines[i].receipt = lines[i - 1].receipt;
            continue;
        }
        const std::optional<QString> number = issue(lines[i].matricula, "DEPENDENTE - MENSAL");
        if (!number)
            return false;
        lines[i].receipt = *number;
    }
    return true;
}

// Only fills the coupon; the name is added by the caller, which has the dependants at hand. An
// empty TITULO_RECIBO falls back to RECIBO.
printing::DependantReceipt ReceiptPosting::dependantCoupon(const QString& matricula, const QString& number, int months,
    const Money& charged, const Money& discount, const Money& surcharge, const Money& listed) const
{
    printing::DependantReceipt d;
    d.head() = cashregister::loginVoucherHead(receptionistLine());
    d.sequence = cashregister::formatReceiptNumber(number.toInt());
    d.title = r_.TITULO_RECIBO.isEmpty() ? QStringLiteral("RECIBO") : r_.TITULO_RECIBO;
    d.dependantNumber = matricula;
    d.value = listed;
    d.discount = discount;
    d.surcharge = surcharge;
    d.total = charged;
    d.referenceMonth = r_.MES_ANO_PAGO;
    d.months = months;
    return d;
}

// One coupon per dependant after the receipt; the first that fails ends them.
bool ReceiptPosting::IMPRIMEDEPENDENTEPORCUPOM()
{
    const ReceiptInProgress& r = r_;
    if (!couponPerDependant(desk_, r))
        return true;
    const QHash<QString, DeskMember> dependants = dependantsOf(desk_.db(), r.MATRICULA_ATUAL);
    const auto print = [&](printing::DependantReceipt d) {
        d.dependantName = RETIRA_ACENTOS(dependants.value(d.dependantNumber).nome).left(32);
        return printDependant(d);
    };
    const QList<DependantMonth>& lines = r.DEPENDENTES_MESES;
    const bool plan = !r.VALOR_PLANO.isZero();
    Money charged, discount, surcharge;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const DependantMonth& l = lines[i];
        if (plan) {
            // A plan coupon shows just the plan value; months, discount, surcharge and total go in
            // as zero.
            if (!print(dependantCoupon(l.matricula, l.receipt, 0, Money(), Money(), Money(), l.value)))
                return false;
            continue;
        }
        charged += l.value;
        discount += l.discount;
        surcharge += l.surcharge;
        // Amounts pile up until the last line of this dependant, the same grouping by neighbours
        // that gave the lines their shared number.
        if (i + 1 < lines.size() && lines[i + 1].matricula == l.matricula)
            continue;
        // The listed value is worked back from what was charged: 95.00 charged with 10.00 discount
        // and 5.00 surcharge gives 95 + 10 - 5 = 100.00.
        if (!print(dependantCoupon(
                l.matricula, l.receipt, r.MESES_MARCADOS, charged, discount, surcharge, charged + discount - surcharge)))
            return false;
        // Cleared so that the next dependant's coupon does not start from this one's sums.
        charged = discount = surcharge = Money();
    }
    return true;
}

} // namespace qv::receipts
