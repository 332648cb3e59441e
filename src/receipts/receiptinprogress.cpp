/*
 * Keeps the plan, fee and item amounts of one receipt in step with its running total,
 * VALOR_TOTAL_RECEBER. A plan is charged whole by chargePlan and its months are then merely
 * counted, while chargeFee starts from zero and tickFeeMonth adds the value of the month ticked.
 * Discounts and surcharges change a value and the total together; for a fee month, charged also
 * keeps what they changed, so that DESCONTO_FIM can give it back. A refused adjustment or tick
 * returns before anything is written. checkPlanGrid and checkFeeGrid judge the ticks at the end,
 * and INICIALIZAR begins the next receipt.
 */
#include "receipts/receiptinprogress.h"

#include "core/routines.h"

#include <stdexcept>

namespace qv::receipts {

// Months count from 1, so 1 gives "JAN" and 12 gives "DEZ"; 0 or 13 throws instead of reading
// outside the table.
QString monthCode(int month)
{
    static const char* const codes[] = { "JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ" };
    if (month < 1 || month > 12)
        throw std::out_of_range("month");
    return QString::fromLatin1(codes[month - 1]);
}

// Tabs count from 0, unlike months and grid positions. The table needs one code for each of the
// kGridTabs tabs, because that constant is the bound checked.
QString tabCode(int tab)
{
    static const char* const codes[] = { "ANTE", "ATUA", "POST", "PROX" };
    if (tab < 0 || tab >= kGridTabs)
        throw std::out_of_range("tab");
    return QString::fromLatin1(codes[tab]);
}

// The year is padded with zeros to four places, so that the year part keeps its width: 987 becomes
// "0987".
QString monthYear(int month, int year)
{
    return DOIS_DIGITOS(month) + QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
}

QString monthKey(int month, int year, int position)
{
    return monthYear(month, year) + DOIS_DIGITOS(position);
}

// A half cent goes to the even cent: 0.125 gives 0.12 and 0.135 gives 0.14. The plan's price rules
// round this way, whereas cents() below would make 0.13 of the first, so the two are not
// interchangeable.
Money centRounding(Money value)
{
    return value.rounded(2, Rounding::HalfEven);
}

QString monthPanelText(Money value)
{
    return value.format(QStringLiteral("R$###,##0.00"));
}

// A half cent goes away from zero here, so 0.125 gives 0.13, as in cents().
Money monthPanelValue(Money value)
{
    return value.rounded(2, Rounding::HalfAwayFromZero);
}

namespace {

// The panels round what they take or add to cents, a half cent away from zero.
Money cents(Money value)
{
    return value.rounded(2, Rounding::HalfAwayFromZero);
}
Money percentOf(Money value, Money typed)
{
    return value.percent(typed.toDouble(), 4, Rounding::HalfAwayFromZero);
}
// What part of whole an amount is, in percent; nothing of a zero whole.
double partOf(Money amount, Money whole)
{
    return whole.isZero() ? 0 : amount.toDouble() * 100 / whole.toDouble();
}

} // namespace

// The percentage is taken of the value as it stands, after any earlier discount. At 10 percent, a
// value of 50.00 in a total of 120.00 becomes 45.00 in 115.00, and discountSoFar grows by 5.00. On
// a refusal all three amounts stay as they were.
Adjusted discountItem(Money& value, Money& discountSoFar, Money& total, Money typed, bool percent)
{
    const Money d = percent ? percentOf(value, typed) : typed;
    if (d > value)
        return Adjusted::TooLarge;
    // The test is made on the rounded remainder, so a discount that leaves less than half a cent
    // is refused just like one equal to the whole value.
    const Money left = cents(value - d);
    if (left <= Money())
        return Adjusted::WouldBeZero;
    discountSoFar += d;
    value = left;
    total = cents(total - d);
    return Adjusted::Applied;
}

void ReceiptInProgress::GRAVA_DESCONTO_ACRESCIMO(int position, const MonthAdjustment& manual)
{
    DESCONTO_ACRESCIMO_MES.at(position - 1) = manual;
}

// Adjustments build on each other, because a percentage is taken of the current VALOR_PLANO: 10
// percent off 100.00 gives 90.00, and another 10 percent gives 81.00. A surcharge has no upper
// limit, while a discount must leave at least one cent.
Adjusted ReceiptInProgress::adjustPlan(Adjustment kind, Money typed, bool percent)
{
    const Money amount = percent ? percentOf(VALOR_PLANO, typed) : typed;
    if (kind == Adjustment::Surcharge) {
        ACRESCIMO_MENSALIDADE += amount;
        VALOR_PLANO = cents(VALOR_PLANO + amount);
        VALOR_TOTAL_RECEBER = cents(VALOR_TOTAL_RECEBER + amount);
        return Adjusted::Applied;
    }
    if (amount > VALOR_PLANO)
        return Adjusted::TooLarge;
    const Money left = cents(VALOR_PLANO - amount);
    if (left <= Money())
        return Adjusted::WouldBeZero;
    DESCONTO_MENSALIDADE += amount;
    VALOR_PLANO = left;
    VALOR_TOTAL_RECEBER = cents(VALOR_TOTAL_RECEBER - amount);
    return Adjusted::Applied;
}

// The amount is worked out from this month's own charge, but it is applied to VALOR_MENSALIDADE,
// the sum of the ticked months. c.value itself stays unadjusted, since DESCONTO_FIM takes it back
// separately from the manual part.
Adjusted ReceiptInProgress::adjustMonth(int position, Adjustment kind, Money typed, bool percent)
{
    GridMonth& g = grid.at(position - 1);
    MonthCharge& c = charged.at(position - 1);
    const Money m = c.value;
    const Money amount = percent ? percentOf(m, typed) : typed;
    const double p = percent ? typed.toDouble() : partOf(amount, m);
    const bool discount = kind == Adjustment::Discount;
    if (discount && amount > m)
        return Adjusted::TooLarge;
    const Money signedAmount = discount ? -amount : amount;
    const Money fee = cents(VALOR_MENSALIDADE + signedAmount);
    // The sum of the months must stay above zero, not the single month: with two months of 80.00
    // ticked, a discount of 80.00 on one of them passes and leaves 80.00.
    if (discount && fee <= Money())
        return Adjusted::WouldBeZero;
    const Money total = cents(VALOR_TOTAL_RECEBER + signedAmount);
    // The change is measured after rounding instead of copied from amount. A discount of 3.3333 on
    // 160.00 gives 156.67, so 3.33 is kept, and adding it back restores 160.00 exactly. A discount
    // is stored as positive, a surcharge as negative.
    c.manualFee += VALOR_MENSALIDADE - fee;
    c.manualTotal += VALOR_TOTAL_RECEBER - total;
    VALOR_MENSALIDADE = fee;
    VALOR_TOTAL_RECEBER = total;
    (discount ? DESCONTO_MENSALIDADE : ACRESCIMO_MENSALIDADE) += amount;
    g.panel = monthPanelText(m + signedAmount);
    MonthAdjustment manual;
    (discount ? manual.discountPercent : manual.surchargePercent) = p;
    (discount ? manual.discountAmount : manual.surchargeAmount) = amount.toDouble();
    GRAVA_DESCONTO_ACRESCIMO(position, manual);
    return Adjusted::Applied;
}

// The registration discount comes first and the agreement's percentage is taken of what remains:
// 100.00 less an amount of 20.00 is 80.00, then 10 percent takes 8.00, giving a value of 72.00 and
// a discountAdded of 28.00.
PlanValue planValue(Money price, double registrationDiscount, bool discountIsPercent, std::optional<double> agreementPercent)
{
    PlanValue r { price, Money(), false };
    if (discountIsPercent) {
        r.value = centRounding(r.value - r.value.percent(registrationDiscount, 4, Rounding::HalfEven));
    } else {
        const Money d = Money::fromDouble(registrationDiscount);
        // The discount must be smaller than the price. An equal or larger one leaves the price
        // whole and sets discountTooLarge for the caller; the agreement's percentage is still
        // applied after that.
        if (r.value > d) {
            r.value -= d;
            r.discountAdded += d;
        } else {
            r.discountTooLarge = true;
        }
    }
    if (agreementPercent) {
        const Money off = r.value.percent(*agreementPercent, 4, Rounding::HalfEven);
        r.discountAdded += centRounding(off);
        r.value = centRounding(r.value - off);
    }
    return r;
}

// Whatever is not copied into fresh falls back to its default, among it the total, the grid and
// the charged months. A field added to the receipt is therefore reset here unless it is also
// listed below.
void ReceiptInProgress::INICIALIZAR(const QDate& computerToday)
{
    // Kept across receipts: the receptionist, the title, the plan count and
    // the tables the fee box clears.
    ReceiptInProgress fresh;
    fresh.CODIGO_RECEPCIONISTA = CODIGO_RECEPCIONISTA;
    fresh.NOME_RECEPCIONISTA = NOME_RECEPCIONISTA;
    fresh.TITULO_RECIBO = TITULO_RECIBO;
    fresh.QUANTIDADE_PLANOS_PAGOS = QUANTIDADE_PLANOS_PAGOS;
    fresh.INCLUI_DEPENDENTES = INCLUI_DEPENDENTES;
    fresh.DESCRICAO_PLANO_MENSALIDADE = DESCRICAO_PLANO_MENSALIDADE;
    fresh.TEXTO_PLANO_MENSALIDADE = TEXTO_PLANO_MENSALIDADE;
    fresh.DESCONTO_CADASTRO_ALUNO = DESCONTO_CADASTRO_ALUNO;
    fresh.VALOR_DESCONTO_ALUNO = VALOR_DESCONTO_ALUNO;
    fresh.MES_ANO_POSICAO = MES_ANO_POSICAO;
    fresh.DESCONTO_PROMOCIONAL_MES = DESCONTO_PROMOCIONAL_MES;
    fresh.DESCONTO_ACRESCIMO_MES = DESCONTO_ACRESCIMO_MES;
    fresh.VALOR_PLANO_RECEBIDO = VALOR_PLANO_RECEBIDO;
    fresh.VALOR_MENSALIDADE_PLANO = VALOR_MENSALIDADE_PLANO;
    fresh.SALDO_RECEBIDOS = SALDO_RECEBIDOS;
    fresh.CHEQUES = CHEQUES;
    fresh.QUANTIDADE_CHEQUES = QUANTIDADE_CHEQUES;
    fresh.VALOR_ULTIMO_CHEQUE = VALOR_ULTIMO_CHEQUE;
    fresh.CODIGO_CARTAO_CREDITO = CODIGO_CARTAO_CREDITO;
    fresh.CODIGO_CARTAO_DEBITO = CODIGO_CARTAO_DEBITO;
    fresh.CODIGO_CARTAO_RECORRENTE = CODIGO_CARTAO_RECORRENTE;
    fresh.PARCELAS_CARTAO_CREDITO = PARCELAS_CARTAO_CREDITO;
    fresh.PARCELAS_CARTAO_DEBITO = PARCELAS_CARTAO_DEBITO;
    fresh.PARCELAS_RECORRENTE = PARCELAS_RECORRENTE;
    fresh.HORA_CHEQUE = HORA_CHEQUE;
    fresh.VIRGULA_DIGITADA = VIRGULA_DIGITADA;
    fresh.REQUISICAO_RECORRENTE = REQUISICAO_RECORRENTE;
    fresh.unansweredBill = unansweredBill;
    fresh.unansweredRequest = unansweredRequest;
    fresh.DESCONTO_ACRESCIMO_DIGITADO = DESCONTO_ACRESCIMO_DIGITADO;
    fresh.TEXTO_DESCONTO_MATRICULA = TEXTO_DESCONTO_MATRICULA;
    fresh.TEXTO_DESCONTO_MEDICA = TEXTO_DESCONTO_MEDICA;
    fresh.TEXTO_DESCONTO_REAVALIACAO = TEXTO_DESCONTO_REAVALIACAO;
    fresh.TEXTO_DESCONTO_FUNCIONAL = TEXTO_DESCONTO_FUNCIONAL;
    fresh.TEXTO_DESCONTO_NUTRICIONISTA = TEXTO_DESCONTO_NUTRICIONISTA;
    fresh.TEXTO_DESCONTO_ACRESCIMO = TEXTO_DESCONTO_ACRESCIMO;
    fresh.DESCRICAO_OUTROS = DESCRICAO_OUTROS;
    fresh.VALOR_OUTROS = VALOR_OUTROS;
    fresh.DESCONTO_OUTROS = DESCONTO_OUTROS;
    fresh.VALOR_PAGO_OUTROS = VALOR_PAGO_OUTROS;
    fresh.LINHAS_APRESENTACAO = LINHAS_APRESENTACAO;
    // These are set anew for every receipt: the booking check is on again and the three booking
    // dates start at the computer's date passed in.
    fresh.VERIFICA_AGENDADO = true;
    fresh.DATA_AGENDADO_FUNCIONAL = computerToday;
    fresh.DATA_AGENDADO_MEDICA = computerToday;
    fresh.DATA_AGENDADO_NUTRICIONISTA = computerToday;
    *this = std::move(fresh);
}

// Returns the member itself, so an assignment to the result changes the receipt. The item must lie
// from 0 to kReceiptItems - 1, and this list must keep the same order as the one in itemDiscount.
Money& ReceiptInProgress::itemValue(int item)
{
    Money* values[kReceiptItems]
        = { &VALOR_MATRICULA, &VALOR_MEDICA, &VALOR_REAVALIACAO, &VALOR_FUNCIONAL, &VALOR_NUTRICIONISTA };
    return *values[item];
}

Money& ReceiptInProgress::itemDiscount(int item)
{
    Money* discounts[kReceiptItems]
        = { &DESCONTO_MATRICULA, &DESCONTO_MEDICA, &DESCONTO_REAVALIACAO, &DESCONTO_FUNCIONAL, &DESCONTO_NUTRICIONISTA };
    return *discounts[item];
}

EvaluationState ReceiptInProgress::evaluation(int item)
{
    switch (item) {
    case ItemMedica:
        return { VALOR_MEDICA, DESCONTO_MEDICA, MATRICULA_AGENDADO_MEDICA, DATA_AGENDADO_MEDICA, HORA_MEDICA, AGENDA_MEDICA,
            TAG_MEDICA, DATA_AVALIACAO_MEDICA, AVALIADOR_MEDICA, OBS_MEDICA };
    // This item and ItemFuncional use the same booked member, day, hour and agenda fields, so a
    // booking set for one is seen by the other. Value, discount, tag, date, evaluator and note are
    // separate.
    case ItemReavaliacao:
        return { VALOR_REAVALIACAO, DESCONTO_REAVALIACAO, MATRICULA_AGENDADO_FUNCIONAL, DATA_AGENDADO_FUNCIONAL, HORA_FUNCIONAL,
            AGENDA_FUNCIONAL, TAG_REAVALIACAO, DATA_REAVALIACAO, AVALIADOR_REAVALIACAO, OBS_REAVALIACAO };
    case ItemFuncional:
        return { VALOR_FUNCIONAL, DESCONTO_FUNCIONAL, MATRICULA_AGENDADO_FUNCIONAL, DATA_AGENDADO_FUNCIONAL, HORA_FUNCIONAL,
            AGENDA_FUNCIONAL, TAG_FUNCIONAL, DATA_AVALIACAO_FUNCIONAL, AVALIADOR_FUNCIONAL, OBS_FUNCIONAL };
    case ItemNutricionista:
        return { VALOR_NUTRICIONISTA, DESCONTO_NUTRICIONISTA, MATRICULA_AGENDADO_NUTRICIONISTA, DATA_AGENDADO_NUTRICIONISTA,
            HORA_NUTRICIONISTA, AGENDA_NUTRICIONISTA, TAG_NUTRICIONISTA, DATA_AVALIACAO_NUTRICIONISTA, AVALIADOR_NUTRICIONISTA,
            OBS_NUTRICIONISTA };
    default:
        throw std::out_of_range("evaluation item");
    }
}

// The price is not added to VALOR_TOTAL_RECEBER here, yet unchargeItem subtracts it, so the caller
// must add it to the total in between.
void ReceiptInProgress::chargeItem(int item, Money price)
{
    itemValue(item) = price;
    itemDiscount(item) = Money();
    addOption();
}

void ReceiptInProgress::unchargeItem(int item)
{
    removeOption();
    // What the item adds now, its discount already taken off both.
    VALOR_TOTAL_RECEBER -= itemValue(item);
    itemValue(item) = Money();
}

// The fee replaces the value charged and the difference is recorded as discount: 80.00 locked for
// 20.00 gives a DESCONTO_MENSALIDADE of 60.00 and lowers a total of 200.00 to 140.00. The old
// value has to be read before it is overwritten. For a plan, MESES_PLANO becomes 1, so
// checkPlanGrid then wants exactly one ticked month.
void ReceiptInProgress::chargeLock(bool feeMode, Money fee)
{
    Money& value = feeMode ? VALOR_MENSALIDADE : VALOR_PLANO;
    DESCONTO_MENSALIDADE = value;
    VALOR_TOTAL_RECEBER -= value;
    value = fee;
    DESCONTO_MENSALIDADE -= fee;
    VALOR_TOTAL_RECEBER += fee;
    if (!feeMode)
        MESES_PLANO = 1;
    TAG_TRANCAMENTO = 1;
}

// A percentage gives whole cents, a half cent going to the even one: 33 percent of 12.50 is 4.125,
// so 4.12. The fixed fee is returned as it is, whatever the value.
Money lockFee(Money value, bool percent, double percentage, Money fixed)
{
    return percent ? value.percent(percentage, 2, Rounding::HalfEven) : fixed;
}

// VALOR_TOTAL_RECEBER is not touched, so amounts already counted in it must be subtracted before
// this call, as unchargeLine does. Afterwards the charges of the months are gone and can no longer
// be given back one by one.
void ReceiptInProgress::LIMPA_ANOS()
{
    VALOR_PLANO = Money();
    VALOR_MENSALIDADE = Money();
    MESES_MARCADOS = 0;
    MESES_PLANO = 0;
    grid = {};
    charged = {};
}

void ReceiptInProgress::clearMonthTables()
{
    DESCONTO_PROMOCIONAL_MES = {};
    DESCONTO_ACRESCIMO_MES = {};
    DEPENDENTES_MESES.clear();
}

// A paid month is ticked but disabled, so the tick and untick methods refuse it, and it is not
// counted in MESES_MARCADOS.
void ReceiptInProgress::markPaid(int position, const QString& panel)
{
    GridMonth& m = grid.at(position - 1);
    m.enabled = false;
    m.ticked = true;
    m.panel = panel;
}

// No amount changes, because chargePlan has already put the whole plan into the total. False means
// the month was disabled or already ticked, which keeps it from being counted twice.
bool ReceiptInProgress::tickPlanMonth(int position)
{
    GridMonth& m = grid.at(position - 1);
    if (!m.enabled || m.ticked)
        return false;
    m.ticked = true;
    ++MESES_MARCADOS;
    return true;
}

bool ReceiptInProgress::untickPlanMonth(int position)
{
    GridMonth& m = grid.at(position - 1);
    if (!m.enabled || !m.ticked)
        return false;
    m.ticked = false;
    --MESES_MARCADOS;
    return true;
}

bool ReceiptInProgress::tickFeeMonth(int position, const MonthCharge& charge, const QString& panel)
{
    GridMonth& m = grid.at(position - 1);
    if (!m.enabled || m.ticked)
        return false;
    m.ticked = true;
    m.panel = panel;
    // The charge is kept as it was valued at the tick, so that unticking takes off that same
    // value.
    charged.at(position - 1) = charge;
    DESCONTO_PROMOCIONAL_MES.at(position - 1) = charge.automatic;
    VALOR_DESCONTO_ALUNO += charge.memberDiscount;
    VALOR_MENSALIDADE += charge.value;
    VALOR_TOTAL_RECEBER += charge.value;
    ++MESES_MARCADOS;
    return true;
}

// Undoes tickFeeMonth and the adjustments made since. With two months of 80.00 and 10.00 off this
// one, the fee stands at 150.00: the manual 10.00 goes back first, giving 160.00, then the month's
// 80.00 comes off, leaving the other month's 80.00.
bool ReceiptInProgress::DESCONTO_FIM(int position)
{
    GridMonth& m = grid.at(position - 1);
    if (!m.enabled || !m.ticked)
        return false;
    MonthCharge& c = charged.at(position - 1);
    // The month's manual discount and surcharge go back first, exactly as
    // they changed the totals.
    MonthAdjustment& manual = DESCONTO_ACRESCIMO_MES.at(position - 1);
    VALOR_TOTAL_RECEBER += c.manualTotal;
    VALOR_MENSALIDADE += c.manualFee;
    DESCONTO_MENSALIDADE -= Money::fromDouble(manual.discountAmount);
    ACRESCIMO_MENSALIDADE -= Money::fromDouble(manual.surchargeAmount);
    manual = MonthAdjustment();

    // The fee can be smaller than the month's charge, as when chargeLock has cut 80.00 to 20.00.
    // Then just 20.00 is taken off both sums, and the fee ends at zero instead of below it.
    const Money back = std::min(c.value, VALOR_MENSALIDADE);
    VALOR_MENSALIDADE -= back;
    VALOR_TOTAL_RECEBER -= back;
    VALOR_DESCONTO_ALUNO -= c.memberDiscount;
    DESCONTO_PROMOCIONAL_MES.at(position - 1) = MonthAdjustment();
    c = MonthCharge();
    m.ticked = false;
    m.panel.clear();
    --MESES_MARCADOS;
    return true;
}

// months is the number of grid months that checkPlanGrid will require to be ticked.
void ReceiptInProgress::chargePlan(Money value, int months)
{
    VALOR_PLANO = value;
    MESES_PLANO = months;
    VALOR_TOTAL_RECEBER += VALOR_PLANO;
    addOption();
}

void ReceiptInProgress::unchargeLine(Money& value)
{
    removeOption();
    // This must come before LIMPA_ANOS, which zeroes both line values. The value holds any
    // discount or surcharge already, so the total loses what the line adds to it now.
    VALOR_TOTAL_RECEBER -= value;
    value = Money();
    DESCRICAO_PLANO_MENSALIDADE.clear();
    LIMPA_ANOS();
}

void ReceiptInProgress::unchargePlan()
{
    unchargeLine(VALOR_PLANO);
}

// The total stays as it is, since no month is ticked yet.
void ReceiptInProgress::chargeFee()
{
    VALOR_MENSALIDADE = Money();
    MESES_MARCADOS = 0;
    addOption();
}

void ReceiptInProgress::unchargeFee()
{
    unchargeLine(VALOR_MENSALIDADE);
}

// The count must match exactly: a plan of 3 months is refused with 2 ticked and with 4.
ReceiptInProgress::GridCheck ReceiptInProgress::checkPlanGrid() const
{
    return MESES_MARCADOS == MESES_PLANO ? GridCheck::Ok : GridCheck::WrongMonthCount;
}

ReceiptInProgress::GridCheck ReceiptInProgress::checkFeeGrid() const
{
    return MESES_MARCADOS == 0 ? GridCheck::NoMonth : GridCheck::Ok;
}

} // namespace qv::receipts
