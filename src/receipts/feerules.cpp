/*
 * Turns a fee's price, the settings and the dates passed in into what is charged, keeping no state
 * between calls. A fee month goes through DESCONTO_INI: the member's discount first, then the
 * agreement's, then the on-time discount or late fine that punctuality selects, and last the
 * pro-rata share. The activity functions apply percentages to one activity at a time. Most steps
 * round to cents before the next one starts, so changing their order can change the result by a
 * cent.
 */
#include "receipts/feerules.h"

#include "cashregister/cashdesk.h"
#include "core/routines.h"

#include <cmath>

namespace qv::receipts {
namespace {

// Unit rounding of value less (or plus) p percent of it.
Money lessPercent(Money value, double p)
{
    // Kept at four places because callers pass the result to centRounding, which makes the cents.
    return value.percent(100 - p, 4, Rounding::HalfEven);
}
Money plusPercent(Money value, double p)
{
    return value.percent(100 + p, 4, Rounding::HalfEven);
}

// part x 100 / whole to four places; none when there is nothing to divide by.
std::optional<double> fractionOf(Money part, Money whole)
{
    if (whole <= Money())
        return std::nullopt;
    return Money::fromDouble(part.toDouble() * 100 / whole.toDouble(), Rounding::HalfEven).toDouble();
}

bool restDay(const FeeSettings& s, int day, const QDate& inMonth)
{
    // Only the year and month of inMonth count here; its own day is ignored.
    return DOMINGO_SABADO(day, inMonth, s.saturdayIsRestDay) || Acha_Feriado(day, inMonth.month(), s.holidays);
}

} // namespace

int yyyymm(const QDate& d)
{
    // March 2024 becomes 202403, so plain integer comparison puts months in calendar order.
    return d.year() * 100 + d.month();
}

int monthNumber(const QString& mmyyyy)
{
    // "032024" becomes 202403, the same form yyyymm gives.
    return mmyyyy.mid(2, 4).toInt() * 100 + mmyyyy.left(2).toInt();
}

bool DOMINGO_SABADO(int day, const QDate& inMonth, bool saturdayIsRestDay)
{
    const int last = DIAS_DO_MES(inMonth.year(), inMonth.month());
    // A due day of 31 is tested as the 30th in April; a day below 1 makes an invalid date and
    // counts as no rest day.
    const QDate d(inMonth.year(), inMonth.month(), std::min(day, last));
    if (!d.isValid())
        return false;
    return d.dayOfWeek() == Qt::Sunday || (saturdayIsRestDay && d.dayOfWeek() == Qt::Saturday);
}

bool Acha_Feriado(int day, int month, const QString& holidays)
{
    const QString key = DOIS_DIGITOS(day) + QLatin1Char('/') + DOIS_DIGITOS(month);
    // Steps by whole entries of five characters, so a match cannot straddle two neighbours, and a
    // shorter tail is ignored.
    for (qsizetype i = 0; i + 5 <= holidays.size(); i += 5)
        if (QStringView(holidays).mid(i, 5) == key)
            return true;
    return false;
}

Punctuality punctuality(const FeeSettings& s, const QDate& today, int dueDay, int monthValued)
{
    const int current = yyyymm(today);
    const int t = today.day();
    // A month still to come is on time whatever its due day.
    if (monthValued > current)
        return Punctuality::OnTime;
    if (monthValued == current) {
        if (dueDay >= t)
            return Punctuality::OnTime;
        // Paid on the first working day after a due day that fell on rest days.
        bool graced = true;
        // Walks back from yesterday to the due day, and one working day among them ends the grace.
        // Due on Saturday the 6th and paid on Monday the 8th is on time if Saturdays are rest
        // days; otherwise the 6th breaks the run.
        for (int d = t - 1; d >= dueDay && graced; --d)
            graced = restDay(s, d, today);
        if (graced)
            return Punctuality::OnTime;
    }
    // Last month's due day on a weekend or holiday just before a Monday the 1st or 2nd.
    const QDate previous = today.addMonths(-1);
    // The first of the previous month is passed so that the due day is looked up in that month,
    // not in today's. Due on Sunday 30 June and paid on Monday 1 July gives LateWaived.
    if (t <= 2 && dueDay >= 28 && monthValued == yyyymm(previous) && today.dayOfWeek() == Qt::Monday
        && restDay(s, dueDay, QDate(previous.year(), previous.month(), 1)))
        return Punctuality::LateWaived;
    return Punctuality::Late;
}

Money CALCULA_MENSALIDADE(Money value, const QDate& today, const QDate& registered, int dueDay)
{
    // Only a member registered today whose due day has already gone by this month pays a part;
    // otherwise the value comes back untouched.
    if (today != registered || dueDay >= today.day())
        return value;
    const int days = DIAS_DO_MES(today.year(), today.month());
    const Money perDay = value.dividedBy(days, 4, Rounding::HalfEven);
    // Counts the days to next month's due day. Registered on the 20th of a 30-day month with due
    // day 10: 10 + 30 - 20 = 20 days, so 300.00 at 10.00 a day becomes 200.00.
    return centRounding(perDay * (dueDay + days - today.day()));
}

PunctualMonth DescontoAcrescimoPromocionalConvenio(
    const FeeSettings& s, Money value, std::optional<double> agreementPercent, const QDate& today, int dueDay, int month)
{
    PunctualMonth r;
    Money v = value;
    if (agreementPercent) {
        r.agreementDiscount = v.percent(*agreementPercent, 2, Rounding::HalfEven);
        v = v.percent(100 - *agreementPercent, 2, Rounding::HalfEven);
    }
    r.listValue = v;
    MonthAdjustment& a = r.automatic;
    switch (punctuality(s, today, dueDay, month)) {
    case Punctuality::OnTime:
        v = centRounding(lessPercent(v, s.onTimePercent));
        a.discountAmount = (r.listValue - v).toDouble();
        a.discountPercent = s.onTimePercent;
        break;
    case Punctuality::Late:
        // Falls through so that both late cases record the percentage. When the fine is waived
        // this line is skipped, v still equals listValue and the recorded amount is zero.
        v = centRounding(plusPercent(v, s.finePercent));
        [[fallthrough]];
    case Punctuality::LateWaived:
        // A waived fine still records its percentage: the activity rows carry it.
        a.surchargeAmount = (v - r.listValue).toDouble();
        a.surchargePercent = s.finePercent;
        break;
    }
    a.month = month;
    r.value = v;
    return r;
}

FeeMonthValue DESCONTO_INI(const FeeSettings& s, const FeeMonthInput& in)
{
    FeeMonthValue r;
    MonthCharge& c = r.charge;
    c.base = in.base;
    Money v = in.base;
    // An amount must be strictly below the base to be applied; otherwise the flag is set and the
    // month goes on at its full base.
    if (s.memberDiscountIsPercent) {
        c.memberDiscount = in.base.percent(in.memberDiscount, 2, Rounding::HalfEven);
        v = centRounding(lessPercent(in.base, in.memberDiscount));
    } else if (const Money d = Money::fromDouble(in.memberDiscount); in.base > d) {
        c.memberDiscount = d;
        v = in.base - d;
    } else {
        r.memberDiscountTooLarge = true;
    }
    const PunctualMonth m = DescontoAcrescimoPromocionalConvenio(s, v, in.agreementPercent, in.today, in.dueDay, in.month);
    // The charge has one field for both, so the agreement's discount is added to the member's own.
    c.memberDiscount += m.agreementDiscount;
    c.automatic = m.automatic;
    v = m.value;
    // Comes last, so it scales the value already discounted or fined, while the discount and
    // surcharge amounts recorded above stay those of a whole month.
    if (s.proRata && in.month == yyyymm(in.today))
        v = CALCULA_MENSALIDADE(v, in.today, in.registered, in.dueDay);
    c.value = v;
    return r;
}

Money DESCONTO_DEPENDENTE(const FeeSettings& s, Money value, double discount)
{
    // Nothing to take a share of.
    if (value <= Money())
        return value;
    if (s.memberDiscountIsPercent)
        return centRounding(lessPercent(value, discount));
    // The amount is applied as the percentage of the value it stands for; an
    // amount of the whole value or more leaves nothing to pay.
    const Money rest = value - Money::fromDouble(discount, Rounding::HalfEven);
    if (rest <= Money())
        return Money();
    // Works in ten-thousandths of a percent, where 1000000 is the whole. For 20 off 80.00, rest is
    // 60.00, kept is 750000 and percent is 25, which leaves 60.00.
    const double kept = std::nearbyint(rest.toDouble() * 100 / value.toDouble() * 10000);
    const double percent = (1000000 - kept) / 10000;
    return centRounding(lessPercent(value, percent));
}

ActivitiesValue CALCULA_ATIVIDADES(const FeeSettings& s, Money activitiesTotal, std::optional<double> feeTypeDiscount)
{
    ActivitiesValue r { activitiesTotal, 0 };
    if (!feeTypeDiscount)
        return r;
    // A percentage is applied directly and r.percent stays zero; an amount is first turned into
    // its percentage, so 20 on a total of 80.00 gives 25.
    if (s.activityDiscountIsPercent) {
        r.value = lessPercent(r.value, *feeTypeDiscount);
    } else if (activitiesTotal > Money()) {
        // Nothing to discount from a zero total.
        r.percent = 100 * *feeTypeDiscount / activitiesTotal.toDouble();
        r.value = lessPercent(r.value, r.percent);
    }
    r.value = centRounding(r.value);
    return r;
}

ActivityShare DESCONTO_ACRESIMO_POR_ATIVIDADE_EXTRA(const FeeSettings& s, Money PCUR_ATIVIDADE, const MonthAdjustment& automatic,
    const MonthAdjustment& manual, const QDate& today, const QDate& registered, int dueDay, int monthValued)
{
    ActivityShare r { PCUR_ATIVIDADE, Money(), Money() };
    // Each step starts from the cents left by the one before. 100.00 less 10 percent is 90.00,
    // then plus 2 percent is 91.80, with 10.00 summed as discount and 1.80 as surcharge.
    const auto step = [&r](double p, bool discount) {
        if (p <= 0)
            return;
        const Money before = r.value;
        r.value = centRounding(discount ? lessPercent(r.value, p) : plusPercent(r.value, p));
        if (discount)
            r.discount += before - r.value;
        else
            r.surcharge += r.value - before;
    };
    step(automatic.discountPercent, true);
    step(automatic.surchargePercent, false);
    step(manual.discountPercent, true);
    step(manual.surchargePercent, false);
    if (s.proRata && monthValued == yyyymm(today))
        r.value = CALCULA_MENSALIDADE(r.value, today, registered, dueDay);
    return r;
}

Money CALCULA_DESCONTO_ATIVIDADE(const FeeSettings& s, const ActivityDiscountInput& in)
{
    Money v = in.value;
    const bool plan = in.planValue > Money();
    // The activity's part of what is left of a whole (R percent of it).
    const auto keep = [&v](std::optional<double> r) {
        // Without a percentage the value is kept whole and only rounded to cents.
        if (r)
            v = v.percent(*r, 4, Rounding::HalfEven);
        v = centRounding(v);
    };
    const Money memberDiscount = Money::fromDouble(in.memberDiscount);
    if (s.dynamicFees) {
        if (plan) {
            // While a plan is charged, discount holds its months, so a is what the activities cost
            // over the plan. p is what was received with the manual adjustments undone. With a at
            // 300 and p at 240 the activity keeps 80 percent; with p at 400, back is 75 and the
            // activity is raised to 125 percent.
            const Money a = in.activitiesValue.times(in.discount, 4, Rounding::HalfEven);
            const Money p = in.planReceived + in.manualDiscount - in.manualSurcharge;
            std::optional<double> r;
            if (p < a)
                r = fractionOf(p, a);
            else if (const std::optional<double> back = fractionOf(a, p))
                r = 200 - *back; // raised by what the plan costs above the activities
            keep(r);
        } else {
            v = centRounding(lessPercent(v, in.discount));
        }
    } else if (plan) {
        keep(fractionOf(in.activitiesValue - memberDiscount, in.activitiesValue));
    }
    if (!plan) {
        if (s.memberDiscountIsPercent) {
            v = centRounding(lessPercent(v, in.memberDiscount));
        } else {
            // A fixed discount is spread over the activities by its share of their total. At a
            // price of 50.00 with two activities and 10.00 off, 90 of 100 is kept and this one
            // becomes 45.00.
            const Money a = s.dynamicFees ? in.activitiesValue : v * in.feeTypeActivities;
            keep(fractionOf(a - memberDiscount, a));
        }
        if (in.agreementPercent)
            v = centRounding(lessPercent(v, *in.agreementPercent));
    }
    return v;
}

// The operator closing values the ISS the same way: one routine serves both.
Money DESCONTO_ISS(const FeeSettings& s, Money value, int kind)
{
    return cashregister::DESCONTO_ISS(kind, value, s.issPercent);
}

Money Comissao(const FeeSettings& s, Money value, double setting)
{
    // A percentage scales with the value, whereas an amount is returned as set, whatever the
    // value.
    if (s.commissionIsPercent)
        return value.percent(setting, 4, Rounding::HalfEven);
    return Money::fromDouble(setting);
}

} // namespace qv::receipts
