/*
 * Decides whether a holder's dependants can be paid on his receipt and adds their amounts to it.
 * PROCURATITULAR asks the question and sets r.INCLUI_DEPENDENTES, which MENSAL_PLANO_DEPENDENTE
 * and VERIFICA_MES_PAGO read to choose their checks. Refusals that concern dependants end in
 * refuseDependants, which raises clearWanted_ and returns false. CalculaTotalDepentes fills the
 * payer lists and totals in r, and can be run again because it first takes out what an earlier run
 * added.
 */
#include "core/messages.h"
#include "core/routines.h"
#include "receipts/receiptdesk.h"
#include "settingsdata/parameterrow.h"

// The holder's dependants on his receipt: the checks when the plan or fee
// and the months are ticked, the panel, and their amounts and month lines.

namespace qv::receipts {
namespace {

const QString kSemTurma = QStringLiteral("Aluno sem TURMA !");
const QString kMesmaMensalidade = QStringLiteral("Aluno não faz a mesma MENSALIDADE do TITULAR !");
const QString kMesmoPlano = QStringLiteral("Aluno não faz o PLANO com mesmo número de meses do TITULAR !");
const QString kInativo = QStringLiteral("Aluno Dependente Inativo !");

QString numberDetail(const QString& matricula)
{
    return QStringLiteral("Matrícula : ") + matricula;
}

void tell(const QString& text, const QString& matricula)
{
    MENSAGEM(kInfo, text, numberDetail(matricula));
}

// Gives 0 both for an empty code and for a code findPlan does not find, so callers that must tell
// "no plan" apart test the code themselves, as holderPlan does below.
int planMonths(db::Connection& c, const QString& code)
{
    if (code.isEmpty())
        return 0;
    const std::optional<CatalogueRow> plan = findPlan(c, code);
    return plan ? plan->meses : 0;
}

} // namespace

bool ReceiptDesk::classMissing(const DeskMember& m) const
{
    return sacvar_.isOn(QStringLiteral("OBRIGATORIO_TURMA")) && !m.hasClass();
}

void ReceiptDesk::PROCURATITULAR()
{
    // The answer is reset before the early return, so a holder without dependants never keeps the
    // yes given for an earlier one.
    r.INCLUI_DEPENDENTES = false;
    if (!hasDependants(db_, r.MATRICULA_ATUAL) || !sacvar_.isOn(QStringLiteral("RECEBE_DEPENDENTE")))
        return;
    if (MENSAGEM(QStringLiteral("?"), QStringLiteral("Deseja receber as mensalidades dos DEPENDENTES ?")) == IDYES) {
        r.INCLUI_DEPENDENTES = true;
        PBOO_TITULAR = true;
    }
}

bool ReceiptDesk::MENSAL_PLANO_DEPENDENTE()
{
    if (!member_)
        return false;
    // Without dependants only the holder's own class is checked, and a failure returns false
    // without raising clearWanted_.
    if (!r.INCLUI_DEPENDENTES) {
        if (classMissing(*member_)) {
            tell(kSemTurma, r.MATRICULA_ATUAL);
            return false;
        }
        return true;
    }
    // The plan box is offered only to a member with a plan.
    if (!member_->planos.isEmpty() ? TESTA_PLANO_DIFERENTE_TITULAR() : TESTA_MENSAL_DIFERENTE_TITULAR())
        return true;
    return refuseDependants();
}

bool ReceiptDesk::refuseDependants()
{
    clearWanted_ = true;
    return false;
}

bool ReceiptDesk::TESTA_PLANO_DIFERENTE_TITULAR()
{
    if (classMissing(*member_)) {
        tell(kSemTurma, r.MATRICULA_ATUAL);
        return false;
    }
    // The first three characters of planos are the plan code; the plans are compared by their
    // number of months, not by code.
    const int holderMonths = planMonths(db_, member_->planos.left(3));
    const bool holderPlan = !member_->planos.left(3).isEmpty();
    bool result = true;
    // A missing, inactive or mismatched dependant is reported and the loop goes on, so one pass
    // can show several messages. A missing class ends the check at once.
    for (const HolderDependant& d : holderDependants(db_, r.MATRICULA_ATUAL)) {
        if (!d.member) {
            tell(QStringLiteral("Aluno Dependente Inexistente !"), d.matricula);
            result = false;
            continue;
        }
        if (d.member->saida) {
            tell(kInativo, d.matricula);
            result = false;
            continue;
        }
        if (classMissing(*d.member)) {
            tell(kSemTurma, d.matricula);
            return false;
        }
        // With a holder on a 12-month plan, a dependant on another 12-month plan passes, while one
        // on a 6-month plan or without a plan is reported.
        if (d.member->planos.isEmpty() || !holderPlan || planMonths(db_, d.member->planos.left(3)) != holderMonths) {
            tell(kMesmoPlano, d.matricula);
            result = false;
        }
    }
    return result;
}

bool ReceiptDesk::TESTA_MENSAL_DIFERENTE_TITULAR()
{
    if (classMissing(*member_)) {
        tell(kSemTurma, r.MATRICULA_ATUAL);
        return false;
    }
    bool result = true;
    for (const HolderDependant& d : holderDependants(db_, r.MATRICULA_ATUAL)) {
        if (!d.member) {
            tell(QStringLiteral("Aluno Dependente Inativo ou Excluído !"), d.matricula);
            result = false;
            continue;
        }
        // A dependant with a plan cannot share a monthly-fee receipt, so this ends the check
        // before his leaving date or class is looked at.
        if (!d.member->planos.isEmpty()) {
            tell(kMesmaMensalidade, d.matricula);
            return false;
        }
        if (d.member->saida) {
            tell(kInativo, d.matricula);
            result = false;
        }
        if (classMissing(*d.member)) {
            tell(kSemTurma, d.matricula);
            return false;
        }
    }
    return result;
}

bool ReceiptDesk::VERIFICA_MES_PAGO()
{
    if (!r.INCLUI_DEPENDENTES)
        return true;
    // EXISTS keeps several RECEB rows for the same month from listing a dependant more than once.
    db::Query q(db_,
        QStringLiteral("SELECT D.DEPENDENTE FROM AlunosDependentes D WHERE D.MATRICULA = :M AND EXISTS "
                       "(SELECT 1 FROM RECEB R WHERE R.MATRICULA = D.DEPENDENTE AND R.MES = :MES AND R.ANO = :ANO) "
                       "ORDER BY D.DEPENDENTE"));
    q.bind(QStringLiteral(":M"), r.MATRICULA_ATUAL);
    // MMESANO_MENSAL holds the month in two digits and then the year in four: "032024" binds "03"
    // and "2024".
    q.bind(QStringLiteral(":MES"), MMESANO_MENSAL.left(2));
    q.bind(QStringLiteral(":ANO"), MMESANO_MENSAL.mid(2, 4));
    q.exec();
    bool paid = false;
    while (q.next()) {
        tell(QStringLiteral("Mês já pago pelo Dependente! Não é possivel fazer recebimento automático."), r.MATRICULA_ATUAL);
        paid = true;
    }
    // One paid month among the dependants is enough to refuse them all.
    return !paid || refuseDependants();
}

// An empty list means there is no dependant to show; std::nullopt means that one was refused and
// the panel has no lines to use.
std::optional<QStringList> ReceiptDesk::MOSTRA_TITULAR_DEPENDENTE()
{
    QStringList lines;
    for (const HolderDependant& d : holderDependants(db_, r.MATRICULA_ATUAL)) {
        if (!d.member)
            continue;
        if (!VERIFICA_ATIVIDADES_CADASTRO(db_, d.matricula, d.member->planos, d.member->modalidade)) {
            MENSAGEM(kInfo, QStringLiteral("Dado INCORRETO !"),
                QStringLiteral("Atualizar Atividade(s) no Cadastro !\r") + numberDetail(d.matricula));
            refuseDependants();
            return std::nullopt;
        }
        // The four texts go into one arg() call, which replaces the markers in a single pass, so a
        // percent sign in a name is not read as a marker. Numbering from lines.size() leaves no
        // gap for the dependants skipped above.
        lines << QStringLiteral("%1 - %2 %3 %4")
                     .arg(DOIS_DIGITOS(int(lines.size()) + 1), d.matricula, d.member->nome.left(30),
                         Money::fromDouble(d.member->desconto).format(QStringLiteral("#,##0.00")));
    }
    return lines;
}

// Returns the message and its detail line for the first rule that fails, or std::nullopt when he
// can be added. It shows nothing itself; CalculaTotalDepentes does that.
std::optional<QPair<QString, QString>> ReceiptDesk::dependantRefusal(const HolderDependant& d) const
{
    if (!d.member)
        return QPair<QString, QString> { QStringLiteral("Aluno Dependente Inativo ou Excluído !"), numberDetail(d.matricula) };
    const DeskMember& m = *d.member;
    if (m.saida)
        return QPair<QString, QString> { kInativo, numberDetail(d.matricula) };
    if (m.bolsista)
        return QPair<QString, QString> { QStringLiteral("Dependente não pode ser Bolsista !"), QString() };
    if (m.trancado)
        return QPair<QString, QString> { QStringLiteral("Dependente Trancado !"), QString() };
    // Nothing would be posted for him: a plan is posted only on a plan
    // receipt, and months only on a monthly-fee one.
    if (mode_ == Mode::Plan && m.planos.isEmpty())
        return QPair<QString, QString> { kMesmoPlano, numberDetail(d.matricula) };
    if (mode_ != Mode::Plan && !m.planos.isEmpty())
        return QPair<QString, QString> { kMesmaMensalidade, numberDetail(d.matricula) };
    return std::nullopt;
}

// Works on r.VALOR_TOTAL_RECEBER in place. With add false, or without a member, it only takes the
// dependants out again.
bool ReceiptDesk::CalculaTotalDepentes(bool add)
{
    const auto takeOut = [this] {
        // Entry 0 is the holder's own amount and must stay in the total, so the loop starts at 1.
        // With 100 for the holder and 80 and 50 for two dependants, the total goes from 230 back
        // to 100.
        for (qsizetype n = 1; n < r.VALOR_PAGANTE.size(); ++n)
            r.VALOR_TOTAL_RECEBER -= r.VALOR_PAGANTE[n];
        r.TOTAL_DEPENDENTES = Money();
        r.PAGANTES.clear();
        r.VALOR_PAGANTE.clear();
        r.VALOR_PLANO_PAGANTE.clear();
        r.DEPENDENTES_MESES.clear();
    };
    takeOut();
    if (!add || !member_)
        return true;
    const QList<HolderDependant> dependants = holderDependants(db_, r.MATRICULA_ATUAL);
    if (dependants.isEmpty())
        return true;
    // The three lists run in parallel, one entry per payer with the holder first. His amount is
    // the total as it stands now, so this must come after takeOut and before any dependant is
    // added.
    r.PAGANTES << r.MATRICULA_ATUAL;
    r.VALOR_PAGANTE << r.VALOR_TOTAL_RECEBER;
    r.VALOR_PLANO_PAGANTE << r.VALOR_TOTAL_RECEBER;
    QList<int> months;
    // Outside the fee mode the list stays empty. The grid counts from 0 and k from 1, so ticks in
    // entries 2 and 3 give months 3 and 4.
    if (mode_ == Mode::Fee)
        for (int k = 1; k <= kGridMonths; ++k)
            if (r.grid.at(k - 1).ticked && r.grid.at(k - 1).enabled)
                months << k;
    const FeeSettings s = feeSettings();
    for (const HolderDependant& d : dependants) {
        if (const auto refusal = dependantRefusal(d)) {
            MENSAGEM(kInfo, refusal->first, refusal->second);
            // Dependants handled earlier in the loop are already in the total, so a refusal
            // halfway takes them out too.
            takeOut();
            return refuseDependants();
        }
        const DeskMember& m = *d.member;
        // The code "99" skips the lookup, which leaves the agreement empty and the amounts without
        // its percentage.
        const std::optional<double> agreement
            = m.convenio != QLatin1String("99") ? agreementPercent(db_, m.convenio) : std::nullopt;
        Money paid, plan;
        if (!m.planos.isEmpty()) {
            const std::optional<CatalogueRow> row = findPlan(db_, m.planos.left(3));
            plan = DESCONTO_DEPENDENTE(s, row ? row->valor : Money(), m.desconto);
            // The agreement is taken off what the dependant's own discount left: 200.00 with a 10
            // percent agreement keeps 90 percent, 180.00.
            if (agreement)
                plan = centRounding(plan.percent(100 - *agreement, 4, Rounding::HalfEven));
            paid = plan;
        } else {
            // Stays zero when the fee is not in the catalogue and fees are not dynamic.
            Money base;
            if (s.dynamicFees) {
                base = receipts::CALCULA_ATIVIDADES(s, activitiesTotal(db_, m.matricula), feeTypeDiscount(db_, m.modalidade))
                           .value;
            } else if (const std::optional<CatalogueRow> fee = findFee(db_, m.modalidade)) {
                base = fee->valor;
            }
            const Money value = DESCONTO_DEPENDENTE(s, base, m.desconto);
            for (int k : months) {
                const int year = tabYear(businessDay_.year(), tabOf(k));
                const int month = monthOf(k);
                // Each month is valued as itself against his own due day.
                const PunctualMonth v = DescontoAcrescimoPromocionalConvenio(
                    s, value, agreement, businessDay_, m.diaVencimento, year * 100 + month);
                DependantMonth line;
                line.matricula = m.matricula;
                line.value = v.value;
                line.listValue = v.listValue;
                // At most one of discount and surcharge is above zero. A list value of 100 charged
                // at 90 gives a discount of 10 and no surcharge; charged at 105, a surcharge of 5
                // and no discount.
                line.discount = v.value < v.listValue ? v.listValue - v.value : Money();
                line.surcharge = v.value > v.listValue ? v.value - v.listValue : Money();
                line.monthKey = monthKey(month, year, k);
                line.automatic = v.automatic;
                r.DEPENDENTES_MESES << line;
                paid += v.value;
            }
        }
        r.PAGANTES << m.matricula;
        r.VALOR_PAGANTE << paid;
        // For a dependant on monthly fees the plan entry is zero, but it is still appended to keep
        // the three lists aligned.
        r.VALOR_PLANO_PAGANTE << plan;
        r.VALOR_TOTAL_RECEBER += paid;
        r.TOTAL_DEPENDENTES += paid;
    }
    return true;
}

QStringList ReceiptDesk::IMPRIMEDEPENDENTE()
{
    QStringList lines;
    for (const HolderDependant& d : holderDependants(db_, r.MATRICULA_ATUAL))
        if (d.member)
            lines << d.matricula + u' ' + RETIRA_ACENTOS(d.member->nome);
    return lines;
}

} // namespace qv::receipts
