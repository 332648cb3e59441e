/*
 * Keeps the state of one receipt while it is built at the desk: the member, the line being charged
 * (plan or monthly fee), the ticked months, the extra items and the running total. Calls change
 * the receipt in progress, r, which posting later reads. A business day and a member come first,
 * then openLine sets the mode, tickMonth and untickMonth work on the grid, and confirmGrid checks
 * it. Items are charged and counted apart from the grid. Much state passes through shared fields,
 * so several methods rely on what their caller has just set.
 */
#include "receipts/receiptdesk.h"

#include "core/messages.h"
#include "core/routines.h"
#include "members/paidmonths.h"
#include "receipts/deskwidgets.h"
#include "receipts/paymentforms.h"
#include "settingsdata/parameterrow.h"

namespace qv::receipts {
namespace {

// "Sim"-style texts holding whole years; none when empty.
std::optional<int> ageLimit(const settingsdata::ParameterRow& sacvar, const char* column)
{
    const QString t = sacvar.text(QString::fromLatin1(column)).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t.toInt();
}

} // namespace

ReceiptDesk::ReceiptDesk(db::Connection& db, const settingsdata::ParameterRow& sacvar, const settingsdata::ParameterRow& sacvar2)
    : db_(db)
    , sacvar_(sacvar)
    , sacvar2_(sacvar2)
{
}

// Comes before setMember, which copies the year from here into the receipt.
void ReceiptDesk::setBusinessDay(const QDate& day)
{
    businessDay_ = day;
    MMESANO_INI = monthYear(day.month(), day.year());
}

// Drops the cached catalogue line, which belonged to the previous member, and keeps the member's
// discount aside so that the age test can put it back.
void ReceiptDesk::setMember(const DeskMember& m)
{
    member_ = m;
    memberLine_.reset();
    r.MATRICULA_ATUAL = m.matricula;
    r.ANO_CAIXA = businessDay_.year();
    // Code 99 is the one that means no agreement; a different code, even an empty one, counts as
    // having one.
    PBOO_ALUNO_CONVENIO = m.convenio != QLatin1String("99");
    MTESTA_DESCONTO_IDADE = m.desconto;
}

// Empties the desk for the next member. The description and the paid-plan count are reset here by
// hand; the business day stays.
void ReceiptDesk::clear(const QDate& computerToday)
{
    r.INICIALIZAR(computerToday);
    r.DESCRICAO_PLANO_MENSALIDADE.clear();
    r.QUANTIDADE_PLANOS_PAGOS = 0;
    member_.reset();
    memberLine_.reset();
    mode_ = Mode::None;
    MPLANO_RECEBIMENTO.clear();
    MMODALIDADE_RECEBIMENTO.clear();
    PBOO_TITULAR = false;
    PBOO_ALUNO_CONVENIO = false;
    clearWanted_ = false;
    GCurValorMensalidade = Money();
    GDouTitularPercentual = 0;
}

// Starts the receipt over while the member, the mode and the chosen codes stay as they are, unlike
// clear.
void ReceiptDesk::resetReceipt(const QDate& computerToday)
{
    r.INICIALIZAR(computerToday);
}

void ReceiptDesk::open(const QString& receiptTitle)
{
    setReceptionist(QString(), QString());
    r.VALOR_PLANO_RECEBIDO = Money();
    r.TITULO_RECIBO = receiptTitle;
}

void ReceiptDesk::setReceptionist(const QString& code, const QString& name)
{
    r.CODIGO_RECEPCIONISTA = code;
    r.NOME_RECEPCIONISTA = name;
}

void ReceiptDesk::forgetLineDescription()
{
    r.DESCRICAO_PLANO_MENSALIDADE.clear();
}

void ReceiptDesk::pointAt(const QString& matricula)
{
    r.MATRICULA_ATUAL = matricula;
}

void ReceiptDesk::newLookUp()
{
    r.QUANTIDADE_PLANOS_PAGOS = 0;
}

// The count decides between first-sale and renewal commission at posting. Without a member it
// stays as newLookUp or clear left it.
void ReceiptDesk::countPaidPlanMonths()
{
    if (member_)
        r.QUANTIDADE_PLANOS_PAGOS = paidPlanMonths(db_, member_->matricula);
}

void ReceiptDesk::forgetMember()
{
    member_.reset();
    memberLine_.reset();
}

// The cached line serves just when both code and kind match. The kind matters because a plan and a
// fee may carry the same code; a member with a plan text counts as the plan kind.
std::optional<CatalogueRow> ReceiptDesk::lineOf(bool plan, const QString& code)
{
    if (member_ && memberLine_ && memberLine_->codigo == code && plan == !member_->planos.isEmpty())
        return memberLine_;
    return plan ? findPlan(db_, code) : findFee(db_, code);
}

void ReceiptDesk::keepMemberNote(const QString& note)
{
    if (member_)
        member_->mensagem = note;
}

// Sets one code and empties the other. Posting takes a non-empty plan code to mean a plan, so the
// two must not both stay filled.
void ReceiptDesk::choose(bool plan, const QString& code)
{
    MPLANO_RECEBIMENTO = plan ? code : QString();
    MMODALIDADE_RECEBIMENTO = plan ? QString() : code;
}

void ReceiptDesk::forgetChoiceOtherThan(bool plan)
{
    (plan ? MMODALIDADE_RECEBIMENTO : MPLANO_RECEBIMENTO).clear();
}

void ReceiptDesk::startAdjustment()
{
    r.VIRGULA_DIGITADA = 0;
    r.DESCONTO_ACRESCIMO_DIGITADO = 0;
}

// Applies a typed discount or surcharge to the whole plan, or in fee mode to one month. An empty
// result means there was no month to adjust, which differs from an adjustment refused as too
// large.
std::optional<Adjusted> ReceiptDesk::adjust(Adjustment kind, const QString& text, Money typed, bool percent)
{
    r.TEXTO_DESCONTO_ACRESCIMO = text;
    r.DESCONTO_ACRESCIMO_DIGITADO = typed.toDouble();
    Adjusted done = Adjusted::Applied;
    if (mode_ == Mode::Plan) {
        done = r.adjustPlan(kind, typed, percent);
    } else {
        // The month last ticked: unticking one leaves nothing to adjust.
        const int position = r.MES_ANO_POSICAO.mid(6, 2).toInt();
        if (position < 1 || position > kGridMonths || !r.grid.at(position - 1).ticked)
            return std::nullopt;
        done = r.adjustMonth(position, kind, typed, percent);
    }
    // A refused amount is wiped so that typing starts again; a refused percentage stays.
    if (done == Adjusted::TooLarge && !percent)
        r.DESCONTO_ACRESCIMO_DIGITADO = 0;
    return done;
}

// The total rises at once, while an evaluation is added later by countEvaluation.
void ReceiptDesk::chargeEnrolment(Money price)
{
    r.chargeItem(ItemMatricula, price);
    r.VALOR_TOTAL_RECEBER += price;
}

void ReceiptDesk::unchargeItem(int item)
{
    r.unchargeItem(item);
}

// Clears the booking left from an earlier tick and makes today's business day the default. Except
// for the medical item it also lets lookForBooking search once more.
void ReceiptDesk::startEvaluation(int item, bool scheduledKind)
{
    if (scheduledKind) {
        EvaluationState e = r.evaluation(item);
        e.matriculaAgendado.clear();
        e.hora.clear();
        e.dataAgendado = businessDay_;
    }
    if (item != ItemMedica)
        r.VERIFICA_AGENDADO = true;
    r.TIPO_AVALIACAO.clear();
}

void ReceiptDesk::untickEvaluation(int item, bool countOption)
{
    EvaluationState e = r.evaluation(item);
    r.VERIFICA_AGENDADO = true;
    if (countOption)
        r.removeOption();
    e.tag = 0;
    // Subtracted before the value is zeroed; the other order would leave the total too high.
    r.VALOR_TOTAL_RECEBER -= e.value;
    e.value = Money();
    e.data.clear();
    e.avaliador.clear();
    if (item == ItemMedica || item == ItemNutricionista)
        e.obs.clear();
    r.TIPO_AVALIACAO.clear();
}

// Gives true once after the search was allowed, then false until startEvaluation or
// untickEvaluation allows it again, so the same booking is not searched for twice.
bool ReceiptDesk::lookForBooking(int item, const QString& kind)
{
    r.TIPO_AVALIACAO = kind;
    r.evaluation(item).agenda = kind;
    return std::exchange(r.VERIFICA_AGENDADO, false);
}

void ReceiptDesk::keepBooking(int item, const QString& matricula, const QDate& day)
{
    EvaluationState e = r.evaluation(item);
    e.matriculaAgendado = matricula;
    e.dataAgendado = day;
}

// Sets price and tag but leaves the total to countEvaluation.
void ReceiptDesk::chargeEvaluation(int item, Money price)
{
    r.chargeItem(item, price);
    r.evaluation(item).tag = kTagTicked;
}

// Lends the receipt to the calendar's callback, which may change it directly.
void ReceiptDesk::bookEvaluation(const std::function<void(ReceiptInProgress&)>& calendar)
{
    calendar(r);
}

// Adds the item's current value to the total, so it belongs after chargeEvaluation and once per
// tick: untickEvaluation takes the value off a single time.
void ReceiptDesk::countEvaluation(int item)
{
    r.VALOR_TOTAL_RECEBER += r.itemValue(item);
    r.TIPO_AVALIACAO.clear();
}

void ReceiptDesk::startItemDiscount(int item)
{
    // The order of these addresses must follow the item numbers, as the item is used as the index.
    // It has to lie between 0 and kReceiptItems - 1.
    double* typed[kReceiptItems] = { &r.DESCONTO_MATRICULA_DIGITADO, &r.DESCONTO_MEDICA_DIGITADO,
        &r.DESCONTO_REAVALIACAO_DIGITADO, &r.DESCONTO_FUNCIONAL_DIGITADO, &r.DESCONTO_NUTRICIONISTA_DIGITADO };
    *typed[item] = 0;
}

void ReceiptDesk::noteComma()
{
    r.VIRGULA_DIGITADA = 1;
}

// Copies the typed text and number into the fields of the five items alike; which item gets the
// discount is decided in discountItem.
void ReceiptDesk::typeItemDiscount(const QString& text, Money typed)
{
    for (QString* t : { &r.TEXTO_DESCONTO_MATRICULA, &r.TEXTO_DESCONTO_MEDICA, &r.TEXTO_DESCONTO_REAVALIACAO,
             &r.TEXTO_DESCONTO_FUNCIONAL, &r.TEXTO_DESCONTO_NUTRICIONISTA })
        *t = text;
    for (double* t : { &r.DESCONTO_MATRICULA_DIGITADO, &r.DESCONTO_MEDICA_DIGITADO, &r.DESCONTO_REAVALIACAO_DIGITADO,
             &r.DESCONTO_FUNCIONAL_DIGITADO, &r.DESCONTO_NUTRICIONISTA_DIGITADO })
        *t = typed.toDouble();
}

// Passes the item's value and discount together with the receipt's total to the function of the
// same name outside the class. An amount that is too large clears what was typed for that item.
Adjusted ReceiptDesk::discountItem(int item, Money typed, bool percent)
{
    const Adjusted done = receipts::discountItem(r.itemValue(item), r.itemDiscount(item), r.VALOR_TOTAL_RECEBER, typed, percent);
    if (done == Adjusted::TooLarge && !percent)
        startItemDiscount(item);
    return done;
}

void ReceiptDesk::chargeLock(bool feeMode, Money fee)
{
    r.chargeLock(feeMode, fee);
}

// Starts the list at zero. The total of the receipt does not move until confirmList.
void ReceiptDesk::tickList(bool otherItems)
{
    setListTotal(otherItems, Money());
    r.addOption();
}

void ReceiptDesk::setListTotal(bool otherItems, Money total)
{
    (otherItems ? r.TOTAL_OUTROS : r.TOTAL_ARMARIO) = total;
}

void ReceiptDesk::confirmList(bool otherItems)
{
    r.VALOR_TOTAL_RECEBER += otherItems ? r.TOTAL_OUTROS : r.TOTAL_ARMARIO;
}

// Takes off the list total as it stands now, so that total must still be what confirmList added.
// If 50 was confirmed, 50 comes off and the list returns to zero.
void ReceiptDesk::untickList(bool otherItems)
{
    r.removeOption();
    r.VALOR_TOTAL_RECEBER -= otherItems ? r.TOTAL_OUTROS : r.TOTAL_ARMARIO;
    setListTotal(otherItems, Money());
}

void ReceiptDesk::agendaOpened()
{
    r.VERIFICA_AGENDADO = false;
}

void ReceiptDesk::setAgendaDay(const QDate& day)
{
    r.DATA_AGENDA = shortDate(day);
}

// Drops what an earlier confirmation left behind: a recurring request and the dependants' total.
void ReceiptDesk::startConfirmation()
{
    r.REQUISICAO_RECORRENTE.clear();
    r.TOTAL_DEPENDENTES = Money();
}

void ReceiptDesk::setWithDependants(bool with)
{
    r.INCLUI_DEPENDENTES = with;
}

void ReceiptDesk::resetInstalments()
{
    r.PARCELAS_CARTAO_CREDITO = r.PARCELAS_CARTAO_DEBITO = r.PARCELAS_RECORRENTE = 1;
}

void ReceiptDesk::payAllInCash()
{
    r.VALOR_RECEBIDO = r.VALOR_DINHEIRO = r.VALOR_TOTAL_RECEBER;
}

void ReceiptDesk::takePayment(const PaymentForms& payment)
{
    payment.handOver(r);
}

// Gathers the settings from both parameter rows on each call, so a change in those rows is seen by
// the next calculation.
FeeSettings ReceiptDesk::feeSettings() const
{
    FeeSettings s;
    s.dynamicFees = sacvar_.isOn(QStringLiteral("MODALIDADE_DINAMICA"));
    s.memberDiscountIsPercent = sacvar_.isOn(QStringLiteral("DESCONTOCADASTRO"));
    s.onTimePercent = sacvar_.setting(QStringLiteral("PERCENTUAL_DESCONTO")).number();
    s.finePercent = sacvar_.setting(QStringLiteral("PERCENTUAL_MULTA")).number();
    s.holidays = sacvar_.text(QStringLiteral("FERIADOS"));
    s.proRata = sacvar_.isOn(QStringLiteral("MENSALIDADE_PROPORCIONAL"));
    // The setting is about fining on Saturdays, so a "Não" is what makes Saturday a rest day.
    s.saturdayIsRestDay = sacvar2_.setting(QStringLiteral("Multa_Sabado")).isNao();
    s.activityDiscountIsPercent = sacvar2_.isOn(QStringLiteral("Dinamica_Perc_Valor"));
    s.commissionIsPercent = sacvar2_.isOn(QStringLiteral("COMISSAO_PERC_VALOR"));
    s.issPercent = sacvar_.setting(QStringLiteral("VALOR_ISS")).number();
    return s;
}

// Prices the member's activities for dynamic fees, less the discount of the fee type. Without a
// member the value is zero.
Money ReceiptDesk::CALCULA_ATIVIDADES()
{
    if (!member_)
        return Money();
    const ActivitiesValue v = receipts::CALCULA_ATIVIDADES(
        feeSettings(), activitiesTotal(db_, member_->matricula), feeTypeDiscount(db_, member_->modalidade));
    GDouPercentual = v.percent;
    // The first percentage other than zero is kept until clear, so later calculations do not
    // replace it. Posting uses it as the activity discount.
    if (GDouTitularPercentual == 0)
        GDouTitularPercentual = GDouPercentual;
    return v.value;
}

// Works out the charge of one fee month. MMESANO_MENSAL must already hold that month, as it does
// in tickMonth, and the member's discount must already have been through the age test.
MonthCharge ReceiptDesk::DESCONTO_INI()
{
    const FeeSettings s = feeSettings();
    FeeMonthInput in;
    if (s.dynamicFees) {
        in.base = CALCULA_ATIVIDADES();
    } else {
        // With no fee chosen the member's own one is used. A code missing from the catalogue gives
        // a base of zero.
        const QString code = MMODALIDADE_RECEBIMENTO.isEmpty() && member_ ? member_->modalidade : MMODALIDADE_RECEBIMENTO;
        const std::optional<CatalogueRow> fee = findFee(db_, code);
        in.base = fee ? fee->valor : Money();
    }
    GCurValorMensalidade = in.base;
    in.memberDiscount = r.DESCONTO_CADASTRO_ALUNO;
    if (PBOO_ALUNO_CONVENIO && member_)
        in.agreementPercent = agreementPercent(db_, member_->convenio);
    in.today = businessDay_;
    if (member_) {
        in.registered = member_->cadastrado;
        in.dueDay = member_->diaVencimento;
    }
    in.month = monthNumber(MMESANO_MENSAL);
    const FeeMonthValue v = receipts::DESCONTO_INI(s, in);
    // Just a warning: the charge is still returned and used.
    if (v.memberDiscountTooLarge)
        MENSAGEM(kInfo, kIncorreto, QStringLiteral("Valor de desconto no CADASTRO DO ALUNO maior que a receber !"));
    return v.charge;
}

void ReceiptDesk::TESTA_DESCONTO_IDADE()
{
    const std::optional<int> from = ageLimit(sacvar_, "IDADE_INICIAL");
    const std::optional<int> to = ageLimit(sacvar_, "IDADE_FINAL");
    // A limit missing or zero turns the test off and leaves the discount as openLine loaded it.
    if (!from || !to || *from == 0 || *to == 0)
        return;
    // Both ends belong to the band: with 18 to 25, a member of 25 keeps the discount and one of 26
    // gets zero.
    r.DESCONTO_CADASTRO_ALUNO = (*from <= MIDADE && MIDADE <= *to) ? MTESTA_DESCONTO_IDADE : 0;
}

void ReceiptDesk::ageDiscountTest()
{
    const std::optional<int> from = ageLimit(sacvar_, "IDADE_INICIAL");
    const std::optional<int> to = ageLimit(sacvar_, "IDADE_FINAL");
    if (!from || !to || !member_)
        return;
    // Outside the band on either side the member's discount is off.
    MIDADE = CALCULA_IDADE(member_->nascimento);
    TESTA_DESCONTO_IDADE();
}

// True means the payment may be taken. It is false when the setting reserves payment for the
// holder and this member is a dependant.
bool ReceiptDesk::RECEBE_DEPENDENTE()
{
    return !(sacvar_.isOn(QStringLiteral("RECEBIMENTO_TITULAR")) && isDependant(db_, r.MATRICULA_ATUAL));
}

// True means the month is refused, the reverse of RECEBE_DEPENDENTE. Runs only when the setting is
// "Não". A month counts as too early when its number is below that of the registration: 202402 is
// refused for a member registered in 202403, while 202403 itself passes.
bool ReceiptDesk::VerificaRecebimentoDataCadastro()
{
    if (!sacvar_.setting(QStringLiteral("LIBERAPGANTERIORES")).isNao() || !member_)
        return false;
    const int k = monthNumber(MMESANO_MENSAL);
    const QString text = QStringLiteral("Mês inferior a Data de Cadastro do Aluno !");
    if (k < yyyymm(member_->cadastrado)) {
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
    // Stops at the first dependant registered after the month and names that one in the message.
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

// Opens a plan or fee line for the member. Refused when a line is already open, so one must be
// closed before the other starts. The mode is set near the end, so a refusal on the way leaves the
// desk with no line open.
bool ReceiptDesk::openLine(Mode mode)
{
    if (mode_ != Mode::None || !member_)
        return false;
    if (!RECEBE_DEPENDENTE()) {
        MENSAGEM(kInfo, QStringLiteral("Aluno é DEPENDENTE RECEBIMENTO somente pelo TITULAR !"));
        return false;
    }
    const bool plan = mode == Mode::Plan;
    if (!plan)
        r.clearMonthTables();
    r.MES_ANO_POSICAO.clear();
    // Loaded afresh because the age test further down may set it to zero.
    r.DESCONTO_CADASTRO_ALUNO = member_->desconto;
    if (!MENSAL_PLANO_DEPENDENTE())
        return false;
    r.VALOR_DESCONTO_ALUNO = Money();
    r.DESCONTO_MENSALIDADE = Money();
    r.ACRESCIMO_MENSALIDADE = Money();
    // A reference, so a code filled in from the member's record is kept as the choice. The first
    // three characters of that record are the code.
    QString& code = plan ? MPLANO_RECEBIMENTO : MMODALIDADE_RECEBIMENTO;
    if (code.isEmpty())
        code = (plan ? member_->planos : member_->modalidade).left(3);
    // A code not in the catalogue still opens the line, with an empty description, a price of zero
    // and no months.
    const CatalogueRow line = lineOf(plan, code).value_or(CatalogueRow { code, QString(), Money(), 0, 0, Money(), 0 });
    r.DESCRICAO_PLANO_MENSALIDADE = code + QStringLiteral("-") + line.descricao;
    ageDiscountTest();
    if (plan) {
        // A plan is charged whole now; a fee month by month as each is ticked.
        const std::optional<double> agreement = PBOO_ALUNO_CONVENIO ? agreementPercent(db_, member_->convenio) : std::nullopt;
        const PlanValue v
            = planValue(line.valor, r.DESCONTO_CADASTRO_ALUNO, sacvar_.isOn(QStringLiteral("DESCONTOCADASTRO")), agreement);
        if (v.discountTooLarge)
            MENSAGEM(kInfo, kIncorreto, QStringLiteral("Valor de desconto no CADASTRO DO ALUNO maior que a receber !"));
        r.VALOR_DESCONTO_ALUNO += v.discountAdded;
        r.chargePlan(v.value, line.meses);
    } else {
        r.chargeFee();
    }
    mode_ = mode;
    loadPaidMonths(1, false);
    return true;
}

bool ReceiptDesk::tickPlan()
{
    return openLine(Mode::Plan);
}

// Does nothing when a different line, or none, is open; cancelGrid relies on this to call both
// closings.
void ReceiptDesk::closeLine(Mode mode)
{
    if (mode_ != mode)
        return;
    if (mode == Mode::Plan)
        r.unchargePlan();
    else
        r.unchargeFee();
    mode_ = Mode::None;
}

void ReceiptDesk::untickPlan()
{
    closeLine(Mode::Plan);
}

bool ReceiptDesk::tickFee()
{
    return openLine(Mode::Fee);
}

void ReceiptDesk::untickFee()
{
    closeLine(Mode::Fee);
}

// Ticks one month, counted from 1 across the tabs. False leaves the grid unchanged: no line is
// open, the box is disabled or ticked already, or one of the checks refused it.
bool ReceiptDesk::tickMonth(int position)
{
    const GridMonth& m = r.grid.at(position - 1);
    if (mode_ == Mode::None || !m.enabled || m.ticked)
        return false;
    const int month = monthOf(position);
    const int year = tabYear(businessDay_.year(), tabOf(position));
    // Set before the checks and the price calculation, which read the month from this field.
    MMESANO_MENSAL = monthYear(month, year);
    if (VerificaRecebimentoDataCadastro())
        return false;
    if (!VERIFICA_MES_PAGO())
        return false;
    // A plan was priced when its line opened, so its months are just ticked; a fee month is priced
    // now.
    if (mode_ == Mode::Plan)
        return r.tickPlanMonth(position);
    // Remembers this month for adjust, which finds its position in the key.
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
    const int year = tabYear(businessDay_.year(), tabOf(position));
    MMESANO_MENSAL = monthYear(month, year);
    if (mode_ == Mode::Plan)
        return r.untickPlanMonth(position);
    // The key now points at a month no longer ticked, so adjust has nothing to work on until
    // another is ticked.
    r.MES_ANO_POSICAO = monthKey(month, year, position);
    return r.DESCONTO_FIM(position);
}

// A plan must have its number of months ticked and a fee at least one. With no line open the
// result is false without a message.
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

// Marks the months already paid in the year of the given tab. Tabs count from 0. A member without
// a row for that year leaves the grid as it is.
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
