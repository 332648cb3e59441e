#pragma once
#include "members/memberlookups.h"
#include "members/paidmonths.h"
#include "memberstatus/statusvalues.h"

#include <QDate>
#include <QDateTime>
#include <array>
#include <functional>
#include <optional>

// The month rule of the member status window: the colour and caption of each
// month of a member's year, and the gateway tests it and the month click use.
// No widgets; the window paints what these return.

namespace qv::memberstatus {

enum class MonthColour {
    Neutral, // not part of the situation
    Paid, // green
    Overdue, // yellow: paid, but the gateway instalment of the month is overdue
    Unpaid, // red
    Scholarship, // blue
};

struct MonthPanel {
    MonthColour colour = MonthColour::Neutral;
    QString caption;
    bool operator==(const MonthPanel&) const = default;
};
using YearPanels = std::array<MonthPanel, 12>;

// What the rule needs of the member's ALUNOS row.
struct RuleMember {
    QDate DATA_CADASTRADO; // invalid: empty
    bool inactive = false; // SAIDA set
    bool BOLSISTA = false;
    QDate VALIDADE_BOLSA; // invalid: NULL, an open-ended scholarship
    static RuleMember of(const members::MemberRow& row);
};

// SITUACAOONLINE: the twelve panels of the selected year on day today.
// byDate: captions show the paid date text instead of the amount.
// gatewaySettled(month) is Situacao_Mes_GalaxPay of a paid month.
YearPanels SITUACAOONLINE(const RuleMember& member, const members::YearRow& year, int selectedYear, const QDate& today,
    bool byDate, const std::function<bool(int month)>& gatewaySettled);

// The gateway receipt of the member's year (the first with a charge id);
// none when he paid nothing of the year at the gateway. Throws db::DbError.
struct GatewayCharge {
    GatewayReceipt receb;
    QString IdGalax;
};
std::optional<GatewayCharge> yearCharge(db::Connection& c, const QString& matricula, const QString& ano);

// False only when the month's recurring card instalment of the year's
// gateway receipt under charge idGalax is not settled and its capture time
// has passed. Throws db::DbError.
bool Situacao_Mes_GalaxPay(db::Connection& c, const QString& matricula, const QString& ano, const QString& mes,
    const QString& idGalax, const QDateTime& now);

// The month click's test: the month was charged at the gateway and its
// instalment is not settled yet. charge: the month's gateway receipt, when
// there is one. Throws db::DbError.
bool GalaxPay(db::Connection& c, const QString& matricula, const QString& ano, const QString& mes,
    std::optional<GatewayCharge>* charge = nullptr);

} // namespace qv::memberstatus
