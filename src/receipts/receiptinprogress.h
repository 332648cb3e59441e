#pragma once
#include "cashregister/paymentsplit.h"
#include "core/money.h"

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace qv::receipts {

// The month grid: four year tabs (the cash year - 1 to + 2), twelve months each.
constexpr int kGridTabs = 4;
constexpr int kGridMonths = 48;

// "JAN" ... "DEZ" (September is "SET" in control names), month 1 to 12.
QString monthCode(int month);
// "ANTE", "ATUA", "POST", "PROX" for tab 0 to 3.
QString tabCode(int tab);
// 12 x tab + month: 1 to 48.
constexpr int gridPosition(int tab, int month)
{
    return 12 * tab + month;
}
constexpr int tabOf(int position)
{
    return (position - 1) / 12;
}
constexpr int monthOf(int position)
{
    return (position - 1) % 12 + 1;
}
// The year a tab shows for a cash year.
constexpr int tabYear(int cashYear, int tab)
{
    return cashYear - 1 + tab;
}
// MMYYYY of a month, and the month key MMYYYYNN that the value rules index by.
QString monthYear(int month, int year);
QString monthKey(int month, int year, int position);

// What was applied to one month, automatically or by hand.
struct MonthAdjustment {
    double discountPercent = 0;
    double discountAmount = 0;
    double surchargePercent = 0;
    double surchargeAmount = 0;
    int month = 0; // yyyymm; 0 = none
};

// One box of the grid: disabled and ticked is a month already paid; enabled
// and ticked a month charged now; the panel shows the paid date or value, or
// the value charged.
struct GridMonth {
    bool enabled = true;
    bool ticked = false;
    QString panel;
};

// What a fee month is charged, as the value rules make it: the value, the
// member's and the agreement's discount it adds to VALOR_DESCONTO_ALUNO and
// the month's automatic adjustments.
struct MonthCharge {
    Money value;
    Money base;
    Money memberDiscount;
    MonthAdjustment automatic;
    // What the month's manual discount (or, negative, surcharge) took off the
    // fee and receipt totals once they were rounded to cents.
    Money manualFee, manualTotal;
};

// A discount or surcharge typed by hand: applied, or refused as larger than
// what it lowers, or as leaving nothing to receive (then nothing changed).
enum class Adjusted { Applied, TooLarge, WouldBeZero };
enum class Adjustment { Discount, Surcharge };

// The single items of a receipt, in the order of the receipt panel.
enum ReceiptItem { ItemMatricula = 0, ItemMedica, ItemReavaliacao, ItemFuncional, ItemNutricionista, kReceiptItems };

// The booking state of an evaluation box: ticked, calendar opened on a fresh
// tick, day confirmed.
constexpr int kTagTicked = 1;
constexpr int openedTag(int item)
{
    return item == ItemReavaliacao ? 3 : item == ItemFuncional ? 4 : 2;
}
constexpr int confirmedTag(int item)
{
    return openedTag(item) * 10 + 1;
}

// What one evaluation item keeps in the receipt; the functional evaluation
// and the re-evaluation share the booking check, the hour and the flag.
struct EvaluationState {
    Money& value;
    Money& discount;
    QString& matriculaAgendado;
    QDate& dataAgendado;
    QString& hora;
    QString& agenda;
    int& tag;
    QString& data;
    QString& avaliador;
    QString& obs;
};

using Cheque = cashregister::ListedCheque;

// One month a dependant pays with his holder's receipt.
struct DependantMonth {
    QString matricula;
    Money value; // charged
    Money discount; // on-time discount: listValue - value when lower
    Money surcharge; // fine: value - listValue when higher
    Money listValue; // after his discount and agreement, before the on-time rule
    QString monthKey; // MMYYYYNN
    QString receipt; // his own coupon's number, when he gets one
    MonthAdjustment automatic; // his on-time discount or fine, as percentages
};

// The receipt being put together: the one set of values that the receipts
// window, the payment-forms dialog, the evaluation calendars and the
// recurring-charge dialog read and write. No widget in here.
struct ReceiptInProgress {
    // Member, receptionist and fee line
    QString MATRICULA_ATUAL;
    QString CODIGO_RECEPCIONISTA;
    QString NOME_RECEPCIONISTA;
    bool INCLUI_DEPENDENTES = false;
    int ANO_CAIXA = 0;
    int QUANTIDADE_PLANOS_PAGOS = 0;
    QString DESCRICAO_PLANO_MENSALIDADE;
    QString TEXTO_PLANO_MENSALIDADE;
    QString TITULO_RECIBO;

    // Values and discounts
    Money VALOR_TOTAL_RECEBER;
    Money VALOR_MATRICULA, VALOR_MEDICA, VALOR_REAVALIACAO, VALOR_FUNCIONAL, VALOR_NUTRICIONISTA;
    Money DESCONTO_MATRICULA, DESCONTO_MEDICA, DESCONTO_REAVALIACAO, DESCONTO_FUNCIONAL, DESCONTO_NUTRICIONISTA;
    double DESCONTO_MATRICULA_DIGITADO = 0, DESCONTO_MEDICA_DIGITADO = 0, DESCONTO_REAVALIACAO_DIGITADO = 0,
           DESCONTO_FUNCIONAL_DIGITADO = 0, DESCONTO_NUTRICIONISTA_DIGITADO = 0;
    QString TEXTO_DESCONTO_MATRICULA, TEXTO_DESCONTO_MEDICA, TEXTO_DESCONTO_REAVALIACAO, TEXTO_DESCONTO_FUNCIONAL,
        TEXTO_DESCONTO_NUTRICIONISTA, TEXTO_DESCONTO_ACRESCIMO;
    double DESCONTO_ACRESCIMO_DIGITADO = 0;
    Money VALOR_PLANO;
    Money VALOR_MENSALIDADE;
    Money DESCONTO_MENSALIDADE, ACRESCIMO_MENSALIDADE;
    double DESCONTO_CADASTRO_ALUNO = 0;
    Money VALOR_DESCONTO_ALUNO;
    Money TOTAL_OUTROS, TOTAL_ARMARIO;
    Money VALOR_MENSALIDADE_PLANO;
    Money VALOR_PLANO_RECEBIDO;
    Money TOTAL_DEPENDENTES;

    // Month grid
    int MESES_MARCADOS = 0;
    int MESES_PLANO = 0;
    QString MES_ANO_POSICAO;
    QString MES_ANO_PAGO;
    std::array<MonthAdjustment, kGridMonths> DESCONTO_PROMOCIONAL_MES {};
    std::array<MonthAdjustment, kGridMonths> DESCONTO_ACRESCIMO_MES {};
    int OPCOES_MARCADAS = 0;
    std::array<GridMonth, kGridMonths> grid {};
    // What each fee month ticked now was charged, so that unticking gives
    // exactly that back.
    std::array<MonthCharge, kGridMonths> charged {};

    // Evaluations and bookings
    QString HORA_FUNCIONAL, HORA_MEDICA, HORA_NUTRICIONISTA;
    QString DATA_AVALIACAO_MEDICA, DATA_AVALIACAO_FUNCIONAL, DATA_REAVALIACAO, DATA_AVALIACAO_NUTRICIONISTA;
    QString DATA_AGENDA;
    QString AVALIADOR_MEDICA, AVALIADOR_FUNCIONAL, AVALIADOR_REAVALIACAO, AVALIADOR_NUTRICIONISTA;
    QString OBS_MEDICA, OBS_FUNCIONAL, OBS_REAVALIACAO, OBS_NUTRICIONISTA;
    QString TIPO_AVALIACAO;
    QString AGENDA_FUNCIONAL, AGENDA_MEDICA, AGENDA_NUTRICIONISTA;
    bool VERIFICA_AGENDADO = true;
    QDate DATA_AGENDADO_FUNCIONAL, DATA_AGENDADO_MEDICA, DATA_AGENDADO_NUTRICIONISTA;
    QString MATRICULA_AGENDADO_FUNCIONAL, MATRICULA_AGENDADO_MEDICA, MATRICULA_AGENDADO_NUTRICIONISTA;
    // The booking state of each evaluation box, and 1 while a lock is charged.
    int TAG_MEDICA = 0, TAG_REAVALIACAO = 0, TAG_FUNCIONAL = 0, TAG_NUTRICIONISTA = 0;
    int TAG_TRANCAMENTO = 0;

    // Payment
    Money VALOR_RECEBIDO, SALDO_RECEBIDOS, SALDO_A_RECEBER;
    Money VALOR_DINHEIRO, VALOR_CHEQUE, VALOR_CARTAO_CREDITO, VALOR_CARTAO_DEBITO, VALOR_RECORRENTE, VALOR_PENDENCIA;
    std::array<Cheque, cashregister::kMaxCheques> CHEQUES {};
    int QUANTIDADE_CHEQUES = 0;
    Money VALOR_ULTIMO_CHEQUE;
    QString VENCIMENTO_CHEQUE;
    QString CODIGO_CARTAO_CREDITO, CODIGO_CARTAO_DEBITO, CODIGO_CARTAO_RECORRENTE;
    int PARCELAS_CARTAO_CREDITO = 1, PARCELAS_CARTAO_DEBITO = 1, PARCELAS_RECORRENTE = 1;
    QString VENCIMENTO_CARTAO_CREDITO, VENCIMENTO_CARTAO_DEBITO, VENCIMENTO_CARTAO_RECORRENTE;
    QDateTime HORA_CHEQUE;
    int VIRGULA_DIGITADA = 0;
    QString DESCRICAO_PENDENCIA;
    // The means ticked in the payment-forms dialog (a booked part may be 0)
    // and the card numbers typed there: the posting's payment rows.
    std::array<bool, cashregister::kMeansCount> meansTicked {};
    QString creditCardNumber, debitCardNumber;

    // Recurring card
    QString ID_GALAX;
    QByteArray REQUISICAO_RECORRENTE; // the createPaymentBill body, keys in the order the service reads them
    QString NUMERO_CARTAO_RECORRENTE;
    QString TIPO_COBRANCA_RECORRENTE;
    QString TIPO_PARCELAMENTO_RECORRENTE;
    // A recurring part booked: the posting creates its bill at the service.
    bool recurringBooked() const { return VALOR_RECORRENTE > Money() && !ID_GALAX.isEmpty(); }
    // A bill whose creation was sent and never answered, with the body sent:
    // it may be live at the service. Kept by a fresh receipt, so that the next
    // confirmation on this desk asks for it before a bill is created.
    QString unansweredBill;
    QByteArray unansweredRequest;

    // Dependants charged: payer 0 is the holder, n the n-th dependant, in the
    // order of his dependants; the member of each payer, what each pays and,
    // on a plan receipt, each one's plan. Lines dependant by dependant, each
    // in grid order.
    QStringList PAGANTES;
    QList<Money> VALOR_PAGANTE;
    QList<Money> VALOR_PLANO_PAGANTE;
    QList<DependantMonth> DEPENDENTES_MESES;
    QStringList LINHAS_DEPENDENTES;

    // Printing
    std::array<QString, 21> DESCRICAO_OUTROS {};
    std::array<Money, 21> VALOR_OUTROS {}, DESCONTO_OUTROS {}, VALOR_PAGO_OUTROS {};
    std::array<QString, 101> LINHAS_APRESENTACAO {};
    QString OPERACAO_RECEBIMENTO;

    // A fresh receipt. The booking-check dates take the computer's date.
    void INICIALIZAR(const QDate& computerToday);

    // The grid months all free (LIMPA_ANOS): no value, no count.
    void LIMPA_ANOS();
    // Both month tables, and the dependants' months, emptied: the fee box ticked.
    void clearMonthTables();

    // A month of a year row already paid: disabled, then ticked.
    void markPaid(int position, const QString& panel);

    // Plan mode. False when the box was not free.
    bool tickPlanMonth(int position);
    bool untickPlanMonth(int position);
    // Monthly-fee mode: the month charged as the rules valued it; unticking
    // gives back what it was charged and the month's manual adjustments.
    bool tickFeeMonth(int position, const MonthCharge& charge, const QString& panel);
    bool DESCONTO_FIM(int position);

    // The month's manual entry (GRAVA_DESCONTO_ACRESCIMO); its amounts
    // go back with the month when it is unticked.
    void GRAVA_DESCONTO_ACRESCIMO(int position, const MonthAdjustment& manual);
    // A discount or surcharge of the plan, or of a fee month ticked now; typed
    // is a percentage or an amount in reais.
    Adjusted adjustPlan(Adjustment kind, Money typed, bool percent);
    Adjusted adjustMonth(int position, Adjustment kind, Money typed, bool percent);

    // The plan charged at its value, and taken out again.
    void chargePlan(Money value, int months);
    void unchargePlan();
    // The fee line opened in monthly-fee mode, and taken out again.
    void chargeFee();
    void unchargeFee();

    enum class GridCheck { Ok, WrongMonthCount, NoMonth };
    GridCheck checkPlanGrid() const;
    GridCheck checkFeeGrid() const;

    // An item's value and discount (enrolment, evaluations).
    Money& itemValue(int item);
    Money& itemDiscount(int item);
    EvaluationState evaluation(int item);
    // An item ticked at its price (no discount yet; the caller adds it to the
    // total once an evaluation's calendar has said what it costs), and
    // unticked: the total loses exactly what the item still adds to it.
    void chargeItem(int item, Money price);
    void unchargeItem(int item);

    // The ticked month locked: its value gives way to the lock fee, and the
    // part not charged is kept as its discount.
    void chargeLock(bool feeMode, Money fee);

    // One more or one less ticked option (enrolment, evaluations, fee, plan,
    // other items, lockers).
    void addOption() { ++OPCOES_MARCADAS; }
    void removeOption()
    {
        if (OPCOES_MARCADAS > 0)
            --OPCOES_MARCADAS;
    }
    // The plan or fee line taken out with what it still adds to the total.
    void unchargeLine(Money& value);
};

// The registration discount on a plan's value: a percentage (then rounded to
// cents) or an amount, which must be below the value. The agreement
// percentage follows it. What VALOR_DESCONTO_ALUNO gains is returned too.
struct PlanValue {
    Money value;
    Money discountAdded;
    bool discountTooLarge = false; // the amount discount was refused
};
PlanValue planValue(Money price, double registrationDiscount, bool discountIsPercent, std::optional<double> agreementPercent);

// Cent rounding of the value rules: half to the even cent.
Money centRounding(Money value);

// A discount typed for an item (enrolment, evaluation): lowers its value and
// the receipt total, and adds to the item's discount so far.
Adjusted discountItem(Money& value, Money& discountSoFar, Money& total, Money typed, bool percent);

// The lock fee of a month: a percentage of its value (cent rounding) or a
// fixed amount.
Money lockFee(Money value, bool percent, double percentage, Money fixed);

// How the grid shows a fee month's value: "R$1.234,56".
QString monthPanelText(Money value);
// The amount that text stands for (cents, a half cent away from zero): what a
// fee month is posted at.
Money monthPanelValue(Money value);

} // namespace qv::receipts
