/*
 * Reads one active member's registration and payment row for a year, then colours the twelve
 * months from them. ALUNOSONLINE does the database work and fills a MemberYear; SITUACAOONLINE
 * takes that struct and today's date as arguments and runs no query, so the same data can be
 * classified again for another display. Dates are compared as whole months, through yyyymm
 * numbers.
 */
#include "members/monthsituation.h"

#include "members/alunoscopy.h"

namespace qv::members {
namespace {

// Year and month as one number, yyyymm; an empty date counts as the zero date.
int yearMonth(const QDate& date)
{
    const QDate d = isEmptyDate(date) ? kZeroDate : date;
    return d.year() * 100 + d.month();
}

} // namespace

std::optional<MemberYear> ALUNOSONLINE(db::Connection& c, const QString& matricula, int year)
{
    db::Query q(c,
        QStringLiteral("SELECT MATRICULA, NOME, DATA_CADASTRADO, DATA_INCLUSAO, VALIDADE_BOLSA, BOLSISTA "
                       "FROM AlunosAtivos WHERE MATRICULA = :M"));
    q.bind(QStringLiteral(":M"), matricula);
    if (!q.first())
        return std::nullopt;
    MemberYear m;
    m.matricula = q.text(QStringLiteral("MATRICULA"));
    m.nome = q.text(QStringLiteral("NOME"));
    m.dataCadastrado = q.date(QStringLiteral("DATA_CADASTRADO"));
    m.dataInclusao = q.date(QStringLiteral("DATA_INCLUSAO"));
    m.validadeBolsa = q.date(QStringLiteral("VALIDADE_BOLSA"));
    m.bolsista = q.integer(QStringLiteral("BOLSISTA")) != 0;
    auto row = readYearRow(c, matricula, year);
    if (!row)
        return std::nullopt;
    m.row = *row;
    return m;
}

MonthPanels SITUACAOONLINE(const MemberYear& member, int shownYear, const QDate& today, MonthDisplay display, bool decemberReset)
{
    const int r = yearMonth(member.dataCadastrado);
    const int i = yearMonth(member.dataInclusao);
    // Joins the year shown to today's month: 2023 shown in June 2024 gives 202306.
    const int s = shownYear * 100 + today.month();
    // A scholarship without an end lasts the whole year shown.
    const int v = isEmptyDate(member.validadeBolsa) && member.bolsista ? shownYear * 100 + 12 : yearMonth(member.validadeBolsa);
    MonthPanels panels;
    for (int month = 1; month <= 12; ++month) {
        MonthPanel& p = panels[month - 1];
        const PaidMonth& paid = member.row.month(month);
        if (paid.isPaid()) {
            p.colour = MonthColour::Green;
            p.caption = display == MonthDisplay::Valor ? paid.value.format(QStringLiteral("R$ ###,###,##0.00")) : paid.label;
            continue;
        }
        // m lies in the year shown, n in today's year: March of 2023 seen in 2024 gives m 202303
        // and n 202403. Only n is held against the inclusion month.
        const int m = shownYear * 100 + month;
        const int n = today.year() * 100 + month;
        if (r >= s) {
            p.colour = member.bolsista && v >= s && m >= r && n >= i ? MonthColour::Blue : MonthColour::Silver;
        } else if (month > today.month()) {
            // Only today's month counts, whatever the year shown.
            p.colour = MonthColour::Silver;
        } else if (n >= i) {
            // With s at 202406, and registration and inclusion in 202301, January to June are Blue
            // for a scholarship until 202412 and Red without one.
            p.colour = member.bolsista && v >= s ? MonthColour::Blue : MonthColour::Red;
        } else {
            p.colour = MonthColour::Silver;
        }
    }
    if (decemberReset && isEmptyDate(member.dataCadastrado))
        panels[11].colour = MonthColour::Silver;
    return panels;
}

} // namespace qv::members
