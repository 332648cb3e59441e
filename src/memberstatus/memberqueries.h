#pragma once
#include "platform/db/builtquery.h"
#include "platform/report/document.h"
#include "platform/report/report.h"

#include <QDate>
#include <QStringList>
#include <memory>
#include <optional>

// The member queries: the options every query shares (chosen in the
// dispatcher and handed to the query window it opens), the conditions they
// add, the good-standing list and the holder and agreement queries.

namespace qv::memberstatus {

struct MemberQueryOptions {
    enum Order { ByMatricula, ByNome };
    enum Situation { Ativos, Inativos, Todos };
    int order = ByNome;
    int situation = Todos;
    int sex = 2; // 0 "Masculino", 1 "Feminino", 2 "Todos"
    int dueKind = 2; // 0 "Mensal", 1 "Plano", 2 "Todos"
    int registered = 1; // "Data de Cadastro": 0 "Sim", 1 "Não"
    int memberKind = 2; // 0 "Novos", 1 "Retornos", 2 "Todos"

    // 'M', 'F' or 'T' (no condition).
    QChar sexLetter() const;
};

// The options of the dispatcher's last Confirma: what the query window it
// opens reads when it is created.
MemberQueryOptions& memberQueryOptions();

// The sex, situation and (for an e-mail list) e-mail lines on the member
// alias ("A"), in that order, with :MSEXO bound.
void addMemberConditions(
    db::Conditions& where, db::Params& params, const MemberQueryOptions& options, const QString& alias, bool emailList = false);
// "ORDER BY" the leading keys, then the member number or name.
QString memberOrder(const MemberQueryOptions& options, const QString& alias, const QStringList& leading = {});

// Members in good standing on the cash date: active, with a month paid
// around it or exempt, less those whose month is overdue.
db::BuiltQuery goodStandingQuery(const MemberQueryOptions& options, const QDate& cashDate);
std::unique_ptr<report::Report> TFRMCONSULTAADIMPLENTES();
// None when nobody is listed. Throws db::DbError.
std::optional<report::Document> goodStandingDocument(db::Connection& c, const MemberQueryOptions& options, const QDate& cashDate);

// The exit-date range of "Inativo(s)" (both days included, whatever the
// time) is given by exitFrom and exitTo; invalid dates: none.

// Holders of the member-number range with their dependants.
db::BuiltQuery holderQuery(const db::Dialect& d, const MemberQueryOptions& options, const QString& first, const QString& last,
    const QDate& exitFrom = {}, const QDate& exitTo = {});
std::unique_ptr<report::Report> TFRMCONSULTAPORDEPENDENTE(const QString& first, const QString& last);

// Members of the agreements of the code range.
db::BuiltQuery CONSULTA_CONV(const db::Dialect& d, const MemberQueryOptions& options, const QString& first, const QString& last,
    bool emailList, const QDate& exitFrom = {}, const QDate& exitTo = {});
std::unique_ptr<report::Report> TFRMIMPPORCONV(const QString& first, const QString& last, bool phones);

} // namespace qv::memberstatus
