#pragma once
#include "memberstatus/memberqueries.h"

class QWidget;

namespace qv::shell {
class FunctionWindows;
}
namespace qv::ui {
class QueryWindow;
}

// The member query windows the dispatcher opens, each a configuration of the
// query-window pattern, created with the dispatcher's options.

namespace qv::memberstatus {

// "Consulta de Convênio ": the members of a range of agreements.
ui::QueryWindow* TFRMCONSULTAPORCONVENIO(db::Connection& c, const MemberQueryOptions& options, QWidget* parent = nullptr);
// "Consulta de Titular / Dependente(s)": holders of a number range with their dependants.
ui::QueryWindow* TFRMCONSULTAPORTITULAR(db::Connection& c, const MemberQueryOptions& options, QWidget* parent = nullptr);

void registerMemberQueryWindows(shell::FunctionWindows& windows);

} // namespace qv::memberstatus
