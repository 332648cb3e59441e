#pragma once
#include "receipts/receiptinprogress.h"

#include <QDate>
#include <QString>
#include <optional>

namespace qv::receipts {

// How the academy values a monthly fee: read from the parameter tables by the
// desk, so that the rules below need no database.
struct FeeSettings {
    bool dynamicFees = false; // the base is the member's activities
    bool memberDiscountIsPercent = false; // else an amount in reais
    double onTimePercent = 0;
    double finePercent = 0;
    QString holidays; // "DD/MM" after "DD/MM"
    bool proRata = false;
    bool saturdayIsRestDay = false; // Saturday counts like a Sunday
    bool activityDiscountIsPercent = false;
    bool commissionIsPercent = false;
    double issPercent = 0;
};

// The day-th of the month of inMonth (limited to the month's last day) is a
// Sunday, or a Saturday when Saturdays are rest days.
bool DOMINGO_SABADO(int day, const QDate& inMonth, bool saturdayIsRestDay);
// day/month is one of the yearly holidays.
bool Acha_Feriado(int day, int month, const QString& holidays);

// Today paid, a month is on time (discount) or late (fine, unless waived).
enum class Punctuality { OnTime, Late, LateWaived };
Punctuality punctuality(const FeeSettings& s, const QDate& today, int dueDay, int monthValued /* yyyymm */);

// The first month of a member registered today, charged from today to his
// next due day.
Money CALCULA_MENSALIDADE(Money value, const QDate& today, const QDate& registered, int dueDay);

// A month's value after the agreement's discount, then the on-time discount
// or the late fine of the month valued (yyyymm) against the due day.
struct PunctualMonth {
    Money value;
    Money listValue; // before the on-time discount or the fine
    Money agreementDiscount;
    MonthAdjustment automatic;
};
PunctualMonth DescontoAcrescimoPromocionalConvenio(
    const FeeSettings& s, Money value, std::optional<double> agreementPercent, const QDate& today, int dueDay, int month);

// A dependant's registration discount on a value: a percentage, or an amount
// turned into the percentage it is of the value; cents half to even.
Money DESCONTO_DEPENDENTE(const FeeSettings& s, Money value, double discount);

// What one fee month of one member is charged.
struct FeeMonthInput {
    Money base; // fee type's price, or the activities' value
    double memberDiscount = 0; // DESCONTO_CADASTRO_ALUNO
    std::optional<double> agreementPercent; // the member's agreement, when he has one
    QDate today; // business date
    QDate registered; // DATA_CADASTRADO
    int dueDay = 0; // DIA_VENCIMENTO
    int month = 0; // the month valued, yyyymm
};
struct FeeMonthValue {
    MonthCharge charge;
    bool memberDiscountTooLarge = false; // an amount not below the base: not applied
};
FeeMonthValue DESCONTO_INI(const FeeSettings& s, const FeeMonthInput& in);

// The member's activities with the fee type's discount (an amount or a
// percentage); the percentage it makes is kept for the activity rows.
struct ActivitiesValue {
    Money value;
    double percent = 0; // GDouPercentual
};
ActivitiesValue CALCULA_ATIVIDADES(const FeeSettings& s, Money activitiesTotal, std::optional<double> feeTypeDiscount);

// One activity's share of a paid fee month, after the month's automatic and
// manual percentages and its pro-rata.
struct ActivityShare {
    Money value;
    Money discount;
    Money surcharge;
};
ActivityShare DESCONTO_ACRESIMO_POR_ATIVIDADE_EXTRA(const FeeSettings& s, Money PCUR_ATIVIDADE, const MonthAdjustment& automatic,
    const MonthAdjustment& manual, const QDate& today, const QDate& registered, int dueDay, int monthValued /* yyyymm */);

// One activity's value on an activity row.
struct ActivityDiscountInput {
    Money value; // the activity's price
    double discount = 0; // a percentage, or the plan's months while a plan is charged
    Money planValue; // VALOR_PLANO (above zero while a plan is charged)
    Money planReceived; // VALOR_PLANO_RECEBIDO
    Money manualDiscount; // DESCONTO_MENSALIDADE
    Money manualSurcharge; // ACRESCIMO_MENSALIDADE
    Money activitiesValue; // CALCULA_ATIVIDADES of the member
    double memberDiscount = 0; // DESCONTO_CADASTRO_ALUNO
    int feeTypeActivities = 0; // Mensalidades.NUMERO
    std::optional<double> agreementPercent;
};
Money CALCULA_DESCONTO_ATIVIDADE(const FeeSettings& s, const ActivityDiscountInput& in);

// kind 1: the tax on value; any other kind: the value net of it.
Money DESCONTO_ISS(const FeeSettings& s, Money value, int kind);

// The commission on value for an item's setting (a percentage or an amount).
Money Comissao(const FeeSettings& s, Money value, double setting);

// Fee months are named yyyymm in the rules, MMYYYY on the grid.
int monthNumber(const QString& mmyyyy);
int yyyymm(const QDate& d);

} // namespace qv::receipts
