#pragma once
#include "memberstatus/memberqueries.h"
#include "platform/ui/forward.h"

// The member query windows the dispatcher opens, each a configuration of the
// query-window pattern, created with the dispatcher's options.

namespace qv::memberstatus {

// "Consulta de Convênio ": the members of a range of agreements.
ui::QueryWindow* TFRMCONSULTAPORCONVENIO(db::Connection& c, const MemberQueryOptions& options, QWidget* parent = nullptr);
// "Consulta de Titular / Dependente(s)": holders of a number range with their dependants.
ui::QueryWindow* TFRMCONSULTAPORTITULAR(db::Connection& c, const MemberQueryOptions& options, QWidget* parent = nullptr);

// "Consulta de Atividades por Alunos": members per activity of a code range.
ui::QueryWindow* TFRMCONSULTAPORATIVIDADES(db::Connection& c, const MemberQueryOptions& options, QWidget* parent = nullptr);
// The activities of each member of a number range, or its scholarship
// holders, locked members, transfers or Gympass members.
ui::QueryWindow* TFRMCONSULTAPORALUNOS(db::Connection& c, const MemberQueryOptions& options, QWidget* parent = nullptr);
// "Consulta de Mensalidades/Planos por Alunos": members of a range of fees
// or plans, or the new and returning ones of a period.
ui::QueryWindow* TFRMCONSULTAPORPLANOS(db::Connection& c, const MemberQueryOptions& options, QWidget* parent = nullptr);

void registerMemberQueryWindows(ui::FunctionWindows& windows);

} // namespace qv::memberstatus
