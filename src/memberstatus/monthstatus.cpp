/*
 * Decides how each month of a member's year is shown, and answers whether a month's card
 * instalment at the gateway is still open. The month rule does no database work: it takes the
 * member's data, the paid months and a callback that it asks about paid months only. The gateway
 * tests first find a receipt with a charge id in RECEB, then look in FORMARECEBE for the
 * instalment captured in the wanted month. They differ in how they find the receipt and in what
 * they answer when there is no instalment.
 */
#include "memberstatus/monthstatus.h"

#include "members/alunoscopy.h"

namespace qv::memberstatus {
namespace {

int yearMonth(int year, int month)
{
    // March 2024 becomes 202403, so plain integer comparison follows the calendar. The values are
    // for comparing only: 202412 + 1 is not a month.
    return year * 100 + month;
}
int yearMonth(const QDate& d)
{
    return yearMonth(d.year(), d.month());
}

// A stored date that stands for no date (NULL, or the zero date of older rows).
QDate storedDate(const QVariant& v)
{
    const QDate d = db::dateFromDatabase(v);
    return members::isEmptyDate(d) ? QDate() : d;
}

} // namespace

RuleMember RuleMember::of(const members::MemberRow& row)
{
    RuleMember m;
    m.DATA_CADASTRADO = storedDate(row.value(QStringLiteral("DATA_CADASTRADO")));
    m.inactive = !row.value(QStringLiteral("SAIDA")).isNull();
    m.BOLSISTA = row.value(QStringLiteral("BOLSISTA")).toInt() != 0;
    m.VALIDADE_BOLSA = storedDate(row.value(QStringLiteral("VALIDADE_BOLSA")));
    return m;
}

YearPanels SITUACAOONLINE(const RuleMember& m, const members::YearRow& year, int selectedYear, const QDate& today, bool byDate,
    const std::function<bool(int month)>& gatewaySettled)
{
    YearPanels panels;
    // An empty registration date reads as the zero date, December 1899.
    const int REG = m.DATA_CADASTRADO.isValid() ? yearMonth(m.DATA_CADASTRADO) : yearMonth(1899, 12);
    const int CUR = today.year();
    const int SEL = selectedYear;
    // The year is judged as of one reference month: December for a past year, otherwise today's
    // month. In May 2024, REF is 202405 for 2024 and 202312 for 2023.
    const int RM = SEL < CUR ? 12 : today.month();
    const int REF = yearMonth(SEL, RM);
    int VALYM = 0;
    if (m.BOLSISTA && !m.VALIDADE_BOLSA.isValid())
        VALYM = yearMonth(SEL, 12);
    else if (m.VALIDADE_BOLSA.isValid())
        VALYM = yearMonth(m.VALIDADE_BOLSA);
    // One answer serves the whole year. With REF 202405, a scholarship valid to April 2024
    // (202404) is over, and unpaid January to April no longer show as scholarship either. An
    // open-ended one has VALYM in December, which is never below REF.
    const bool scholarshipNow = m.BOLSISTA && VALYM >= REF;

    for (int month = 1; month <= 12; ++month) {
        MonthPanel& p = panels[month - 1];
        const members::PaidMonth& paid = year.month(month);
        const int here = yearMonth(SEL, month);
        // Payment comes first, whatever the registration date or scholarship; only paid months get
        // a caption.
        if (paid.isPaid()) {
            p.colour = gatewaySettled(month) ? MonthColour::Paid : MonthColour::Overdue;
            p.caption = byDate ? paid.label : paid.value.format(QStringLiteral("R$ ###,###,##0.00"));
        } else if (SEL == CUR && REG < REF) {
            // Registered in March and seen in May: March to May are coloured, while the months
            // before and after stay neutral.
            if (month <= RM && yearMonth(CUR, month) >= REG)
                p.colour = scholarshipNow ? MonthColour::Scholarship : MonthColour::Unpaid;
        } else if (SEL == CUR) {
            // Registered in the current month or later: no month turns red yet, but a valid
            // scholarship colours every unpaid month from registration to December.
            if (scholarshipNow && here >= REG)
                p.colour = MonthColour::Scholarship;
        } else if (SEL < CUR) {
            if (here >= REG) {
                // Past years look at BOLSISTA alone, not at its validity, and this is the only
                // branch where inactive matters. A future year matches no branch, so its unpaid
                // months stay neutral.
                if (m.BOLSISTA)
                    p.colour = MonthColour::Scholarship;
                else if (!m.inactive)
                    p.colour = MonthColour::Unpaid;
            }
        }
    }
    // Replaces December's colour even when the month is paid; the caption remains.
    if (!m.DATA_CADASTRADO.isValid())
        panels[11].colour = MonthColour::Neutral;
    return panels;
}

std::optional<GatewayCharge> yearCharge(db::Connection& c, const QString& matricula, const QString& ano)
{
    db::Query q(c,
        QStringLiteral("SELECT MATRICULA, PDR, NumeroSequencial, IdGalax FROM RECEB "
                       "WHERE IdGalax IS NOT NULL AND IdGalax <> '' AND MATRICULA = :M AND ANO = :A ORDER BY ID")
            + c.dialect().limit(1));
    q.bind(QStringLiteral(":M"), matricula).bind(QStringLiteral(":A"), ano);
    if (!q.first())
        return std::nullopt;
    return GatewayCharge { { q.text(QStringLiteral("MATRICULA")), q.integer(QStringLiteral("PDR")),
                               q.integer(QStringLiteral("NumeroSequencial")) },
        q.text(QStringLiteral("IdGalax")) };
}

namespace {

// The instalment of the receipt under charge idGalax captured in the month
// "yyyymm": its settled flag and capture time.
struct Instalment {
    bool BaixaCartao = false;
    QDateTime DataCapturaGalax;
};

// Takes the first row by ID whose capture time falls in the month; rows without a valid time are
// passed over. The comparison is on text, so callers need a two-digit month: "2024" + "03"
// matches, "2024" + "3" never does.
std::optional<Instalment> monthInstalment(
    db::Connection& c, const GatewayReceipt& r, const QString& idGalax, const QString& yyyymm)
{
    db::Query q(c,
        QStringLiteral("SELECT DataCapturaGalax, BaixaCartao FROM FORMARECEBE WHERE MATRICULA = :M AND PDR = :P "
                       "AND IdGalax = :G AND NumeroSequencial = :N AND NumParcelasGalax IS NOT NULL ORDER BY ID"));
    q.bind(QStringLiteral(":M"), r.MATRICULA)
        .bind(QStringLiteral(":P"), r.PDR)
        .bind(QStringLiteral(":G"), idGalax)
        .bind(QStringLiteral(":N"), r.NumeroSequencial)
        .exec();
    while (q.next()) {
        const QDateTime captured = db::dateTimeFromDatabase(q.value(QStringLiteral("DataCapturaGalax")));
        if (captured.isValid() && captured.toString(QStringLiteral("yyyyMM")) == yyyymm)
            return Instalment { q.integer(QStringLiteral("BaixaCartao")) != 0, captured };
    }
    return std::nullopt;
}

} // namespace

bool Situacao_Mes_GalaxPay(db::Connection& c, const QString& matricula, const QString& ano, const QString& mes,
    const QString& idGalax, const QDateTime& now)
{
    const std::optional<GatewayCharge> charge = yearCharge(c, matricula, ano);
    if (!charge)
        return true;
    // The charge id is the window's, not the one of the row just read.
    const std::optional<Instalment> i = monthInstalment(c, charge->receb, idGalax, ano + mes);
    if (!i || i->BaixaCartao)
        return true;
    // An unsettled instalment captured at 10:00 is still in order at 10:00 exactly and overdue
    // from then on.
    return now <= i->DataCapturaGalax;
}

// Starts from the receipt of the month, not of the year, and uses that receipt's own charge id.
// The capture time plays no part in the answer, and a missing instalment gives false. found is
// filled whenever the receipt exists, even if the result is false.
bool GalaxPay(
    db::Connection& c, const QString& matricula, const QString& ano, const QString& mes, std::optional<GatewayCharge>* found)
{
    if (found)
        found->reset();
    db::Query q(c,
        QStringLiteral("SELECT MATRICULA, PDR, NumeroSequencial, IdGalax FROM RECEB WHERE IdGalax IS NOT NULL "
                       "AND IdGalax <> '' AND MATRICULA = :M AND MES = :MES AND ANO = :A ORDER BY ID")
            + c.dialect().limit(1));
    q.bind(QStringLiteral(":M"), matricula).bind(QStringLiteral(":MES"), mes).bind(QStringLiteral(":A"), ano);
    if (!q.first())
        return false;
    const GatewayCharge charge { { q.text(QStringLiteral("MATRICULA")), q.integer(QStringLiteral("PDR")),
                                     q.integer(QStringLiteral("NumeroSequencial")) },
        q.text(QStringLiteral("IdGalax")) };
    if (found)
        *found = charge;
    const std::optional<Instalment> i = monthInstalment(c, charge.receb, charge.IdGalax, ano + mes);
    return i && !i->BaixaCartao;
}

} // namespace qv::memberstatus
