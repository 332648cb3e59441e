#include "receipts/receiptdesk.h"

#include "core/messages.h"
#include "core/routines.h"
#include "members/paidmonths.h"
#include "receipts/deskwidgets.h"
#include "settings/parameterrow.h"

namespace qv::receipts {
namespace {

// "Sim"-style texts holding whole years; none when empty.
std::optional<int> ageLimit(const settings::ParameterRow& sacvar, const char* column)
{
    const QString t = sacvar.text(QString::fromLatin1(column)).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t.toInt();
}

} // namespace

ReceiptDesk::ReceiptDesk(db::Connection& db, const settings::ParameterRow& sacvar, const settings::ParameterRow& sacvar2)
    : db_(db)
    , sacvar_(sacvar)
    , sacvar2_(sacvar2)
{
}

void ReceiptDesk::setBusinessDay(const QDate& day)
{
    businessDay = day;
    MMESANO_INI = monthYear(day.month(), day.year());
}

void ReceiptDesk::setMember(const DeskMember& m)
{
    member = m;
    r.MATRICULA_ATUAL = m.matricula;
    r.ANO_CAIXA = businessDay.year();
    PBOO_ALUNO_CONVENIO = m.convenio != QLatin1String("99");
    MTESTA_DESCONTO_IDADE = m.desconto;
}

void ReceiptDesk::clear(const QDate& computerToday)
{
    r.INICIALIZAR(computerToday);
    r.DESCRICAO_PLANO_MENSALIDADE.clear();
    r.QUANTIDADE_PLANOS_PAGOS = 0;
    member.reset();
    mode_ = Mode::None;
    MPLANO_RECEBIMENTO.clear();
    MMODALIDADE_RECEBIMENTO.clear();
    PBOO_TITULAR = false;
    PBOO_ALUNO_CONVENIO = false;
    clearWanted_ = false;
    GCurValorMensalidade = Money();
    GDouTitularPercentual = 0;
}

FeeSettings ReceiptDesk::feeSettings() const
{
    FeeSettings s;
    s.dynamicFees = sacvar_.isOn(QStringLiteral("MODALIDADE_DINAMICA"));
    s.memberDiscountIsPercent = sacvar_.isOn(QStringLiteral("DESCONTOCADASTRO"));
    s.onTimePercent = sacvar_.setting(QStringLiteral("PERCENTUAL_DESCONTO")).number();
    s.finePercent = sacvar_.setting(QStringLiteral("PERCENTUAL_MULTA")).number();
    s.holidays = sacvar_.text(QStringLiteral("FERIADOS"));
    s.proRata = sacvar_.isOn(QStringLiteral("MENSALIDADE_PROPORCIONAL"));
    s.saturdayIsRestDay = sacvar2_.setting(QStringLiteral("Multa_Sabado")).isNao();
    s.activityDiscountIsPercent = sacvar2_.isOn(QStringLiteral("Dinamica_Perc_Valor"));
    s.commissionIsPercent = sacvar2_.isOn(QStringLiteral("COMISSAO_PERC_VALOR"));
    s.issPercent = sacvar_.setting(QStringLiteral("VALOR_ISS")).number();
    return s;
}

Money ReceiptDesk::CALCULA_ATIVIDADES()
{
    if (!member)
        return Money();
    const ActivitiesValue v = receipts::CALCULA_ATIVIDADES(
        feeSettings(), activitiesTotal(db_, member->matricula), feeTypeDiscount(db_, member->modalidade));
    GDouPercentual = v.percent;
    if (GDouTitularPercentual == 0)
        GDouTitularPercentual = GDouPercentual;
    return v.value;
}

MonthCharge ReceiptDesk::DESCONTO_INI()
{
    const FeeSettings s = feeSettings();
    FeeMonthInput in;
    if (s.dynamicFees) {
        in.base = CALCULA_ATIVIDADES();
    } else {
        const QString code = MMODALIDADE_RECEBIMENTO.isEmpty() && member ? member->modalidade : MMODALIDADE_RECEBIMENTO;
        const std::optional<CatalogueRow> fee = findFee(db_, code);
        in.base = fee ? fee->valor : Money();
    }
    GCurValorMensalidade = in.base;
    in.memberDiscount = r.DESCONTO_CADASTRO_ALUNO;
    if (PBOO_ALUNO_CONVENIO && member)
        in.agreementPercent = agreementPercent(db_, member->convenio);
    in.today = businessDay;
    if (member) {
        in.registered = member->cadastrado;
        in.dueDay = member->diaVencimento;
    }
    in.month = monthNumber(MMESANO_MENSAL);
    const FeeMonthValue v = receipts::DESCONTO_INI(s, in);
    if (v.memberDiscountTooLarge)
        MENSAGEM(kInfo, kIncorreto, QStringLiteral("Valor de desconto no CADASTRO DO ALUNO maior que a receber !"));
    return v.charge;
}

void ReceiptDesk::TESTA_DESCONTO_IDADE()
{
    const std::optional<int> from = ageLimit(sacvar_, "IDADE_INICIAL");
    const std::optional<int> to = ageLimit(sacvar_, "IDADE_FINAL");
    if (!from || !to || *from == 0 || *to == 0)
        return;
    r.DESCONTO_CADASTRO_ALUNO = (*from <= MIDADE && MIDADE <= *to) ? MTESTA_DESCONTO_IDADE : 0;
}

void ReceiptDesk::ageDiscountTest()
{
    const std::optional<int> from = ageLimit(sacvar_, "IDADE_INICIAL");
    const std::optional<int> to = ageLimit(sacvar_, "IDADE_FINAL");
    if (!from || !to || !member)
        return;
    // Outside the band on either side the member's discount is off.
    MIDADE = CALCULA_IDADE(member->nascimento);
    TESTA_DESCONTO_IDADE();
}

bool ReceiptDesk::RECEBE_DEPENDENTE()
{
    return !(sacvar_.isOn(QStringLiteral("RECEBIMENTO_TITULAR")) && isDependant(db_, r.MATRICULA_ATUAL));
}

bool ReceiptDesk::VerificaRecebimentoDataCadastro()
{
    if (!sacvar_.setting(QStringLiteral("LIBERAPGANTERIORES")).isNao() || !member)
        return false;
    const int k = monthNumber(MMESANO_MENSAL);
    const QString text = QStringLiteral("Mês inferior a Data de Cadastro do Aluno !");
    if (k < yyyymm(member->cadastrado)) {
        MENSAGEM(kInfo, text);
        return true;
    }
    if (!r.INCLUI_DEPENDENTES)
        return false;
    db::Query q(db_,
        QStringLiteral("SELECT D.DEPENDENTE, A.NOME, A.DATA_CADASTRADO FROM AlunosDependentes D JOIN AlunosAtivos A ON "
                       "A.MATRICULA = D.DEPENDENTE WHERE D.MATRICULA = :M ORDER BY D.DEPENDENTE"));
    q.bind(QStringLiteral(":M"), r.MATRICULA_ATUAL);
    q.exec();
    while (q.next()) {
        if (k < yyyymm(q.date(QStringLiteral("DATA_CADASTRADO")))) {
            MENSAGEM(kInfo, text,
                QStringLiteral("Dependente: ") + q.text(QStringLiteral("DEPENDENTE")) + QStringLiteral(" - ")
                    + RETIRA_ACENTOS(q.text(QStringLiteral("NOME"))));
            return true;
        }
    }
    return false;
}

void ReceiptDesk::openLine()
{
    r.MES_ANO_POSICAO.clear();
    r.DESCONTO_CADASTRO_ALUNO = member ? member->desconto : 0;
}

bool ReceiptDesk::tickPlan()
{
    if (mode_ != Mode::None || !member)
        return false;
    if (!RECEBE_DEPENDENTE()) {
        MENSAGEM(kInfo, QStringLiteral("Aluno é DEPENDENTE RECEBIMENTO somente pelo TITULAR !"));
        return false;
    }
    openLine();
    if (!MENSAL_PLANO_DEPENDENTE())
        return false;
    r.VALOR_DESCONTO_ALUNO = Money();
    r.DESCONTO_MENSALIDADE = Money();
    r.ACRESCIMO_MENSALIDADE = Money();
    if (MPLANO_RECEBIMENTO.isEmpty())
        MPLANO_RECEBIMENTO = member->planos.left(3);
    const std::optional<CatalogueRow> plan = findPlan(db_, MPLANO_RECEBIMENTO);
    const CatalogueRow p = plan.value_or(CatalogueRow { MPLANO_RECEBIMENTO, QString(), Money(), 0, 0, Money(), 0 });
    r.DESCRICAO_PLANO_MENSALIDADE = MPLANO_RECEBIMENTO + QStringLiteral("-") + p.descricao;
    ageDiscountTest();
    const std::optional<double> agreement = PBOO_ALUNO_CONVENIO ? agreementPercent(db_, member->convenio) : std::nullopt;
    const PlanValue v
        = planValue(p.valor, r.DESCONTO_CADASTRO_ALUNO, sacvar_.isOn(QStringLiteral("DESCONTOCADASTRO")), agreement);
    if (v.discountTooLarge)
        MENSAGEM(kInfo, kIncorreto, QStringLiteral("Valor de desconto no CADASTRO DO ALUNO maior que a receber !"));
    r.VALOR_DESCONTO_ALUNO += v.discountAdded;
    r.chargePlan(v.value, p.meses);
    mode_ = Mode::Plan;
    loadPaidMonths(1, false);
    return true;
}

void ReceiptDesk::untickPlan()
{
    if (mode_ != Mode::Plan)
        return;
    r.unchargePlan();
    mode_ = Mode::None;
}

bool ReceiptDesk::tickFee()
{
    if (mode_ != Mode::None || !member)
        return false;
    if (!RECEBE_DEPENDENTE()) {
        MENSAGEM(kInfo, QStringLiteral("Aluno é DEPENDENTE RECEBIMENTO somente pelo TITULAR !"));
        return false;
    }
    r.clearMonthTables();
    openLine();
    if (!MENSAL_PLANO_DEPENDENTE())
        return false;
    r.VALOR_DESCONTO_ALUNO = Money();
    r.DESCONTO_MENSALIDADE = Money();
    r.ACRESCIMO_MENSALIDADE = Money();
    if (MMODALIDADE_RECEBIMENTO.isEmpty())
        MMODALIDADE_RECEBIMENTO = member->modalidade.left(3);
    const std::optional<CatalogueRow> fee = findFee(db_, MMODALIDADE_RECEBIMENTO);
    r.DESCRICAO_PLANO_MENSALIDADE = MMODALIDADE_RECEBIMENTO + QStringLiteral("-") + (fee ? fee->descricao : QString());
    r.chargeFee();
    mode_ = Mode::Fee;
    ageDiscountTest();
    loadPaidMonths(1, false);
    return true;
}

void ReceiptDesk::untickFee()
{
    if (mode_ != Mode::Fee)
        return;
    r.unchargeFee();
    mode_ = Mode::None;
}

bool ReceiptDesk::tickMonth(int position)
{
    const GridMonth& m = r.grid.at(position - 1);
    if (mode_ == Mode::None || !m.enabled || m.ticked)
        return false;
    const int month = monthOf(position);
    const int year = tabYear(businessDay.year(), tabOf(position));
    MMESANO_MENSAL = monthYear(month, year);
    if (VerificaRecebimentoDataCadastro())
        return false;
    if (!VERIFICA_MES_PAGO())
        return false;
    if (mode_ == Mode::Plan)
        return r.tickPlanMonth(position);
    r.MES_ANO_POSICAO = monthKey(month, year, position);
    const MonthCharge charge = DESCONTO_INI();
    return r.tickFeeMonth(position, charge, monthPanelText(charge.value));
}

bool ReceiptDesk::untickMonth(int position)
{
    const GridMonth& m = r.grid.at(position - 1);
    if (mode_ == Mode::None || !m.enabled || !m.ticked)
        return false;
    const int month = monthOf(position);
    const int year = tabYear(businessDay.year(), tabOf(position));
    MMESANO_MENSAL = monthYear(month, year);
    if (mode_ == Mode::Plan)
        return r.untickPlanMonth(position);
    r.MES_ANO_POSICAO = monthKey(month, year, position);
    return r.DESCONTO_FIM(position);
}

bool ReceiptDesk::confirmGrid()
{
    if (mode_ == Mode::Plan && r.checkPlanGrid() != ReceiptInProgress::GridCheck::Ok) {
        MENSAGEM(kInfo, kIncorreto, QStringLiteral("Número de meses"));
        return false;
    }
    if (mode_ == Mode::Fee && r.checkFeeGrid() != ReceiptInProgress::GridCheck::Ok) {
        MENSAGEM(kInfo, kIncorreto, QStringLiteral("Nenhum mês Marcado"));
        return false;
    }
    return mode_ != Mode::None;
}

void ReceiptDesk::cancelGrid()
{
    untickPlan();
    untickFee();
}

void ReceiptDesk::loadPaidMonths(int tab, bool showValue)
{
    const std::optional<members::YearRow> row = members::readYearRow(db_, r.MATRICULA_ATUAL, tabYear(r.ANO_CAIXA, tab));
    if (!row)
        return;
    for (int month = 1; month <= 12; ++month) {
        const members::PaidMonth& paid = row->month(month);
        const int position = gridPosition(tab, month);
        if (!paid.isPaid())
            continue;
        // A month ticked now is left as it is: it was free when ticked.
        const GridMonth& g = r.grid.at(position - 1);
        if (g.enabled && g.ticked)
            continue;
        r.markPaid(position, showValue ? paid.value.format(QStringLiteral("R$#,##0.00")) : paid.label);
    }
}

} // namespace qv::receipts
