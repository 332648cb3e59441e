#pragma once
#include "members/paidmonths.h"

#include <QDate>
#include <array>
#include <optional>

namespace qv::members {

// An active member as the courtesy window shows him, with his RECEBE row of
// the year shown.
struct MemberYear {
    QString matricula;
    QString nome;
    QDate dataCadastrado;
    QDate dataInclusao;
    QDate validadeBolsa;
    bool bolsista = false;
    YearRow row;
};

// The month-situation query: none when the member has no RECEBE row for the
// year or is not active. Throws db::DbError.
std::optional<MemberYear> ALUNOSONLINE(db::Connection& c, const QString& matricula, int year);

enum class MonthColour {
    ButtonFace, // reset; every panel of a year without a row
    Green, // paid, or a courtesy month
    Red, // due and unpaid
    Blue, // due and covered by the scholarship
    Silver, // not counted
};
enum class MonthDisplay { Valor, Data };

struct MonthPanel {
    MonthColour colour = MonthColour::ButtonFace;
    QString caption; // a paid month's value or paid date; empty otherwise
};
// January to December; as built, the picture of a year without a row.
using MonthPanels = std::array<MonthPanel, 12>;

// The twelve months of the year shown, classified from the member and his
// row as of today. A paid month shows its value ("R$ 85,50") or its paid date
// by the display choice. The courtesy window greys December of a member
// without a registration date; the printed status list does not.
MonthPanels SITUACAOONLINE(
    const MemberYear& member, int shownYear, const QDate& today, MonthDisplay display, bool decemberReset = true);

} // namespace qv::members
