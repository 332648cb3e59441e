#pragma once
#include "platform/db/builtquery.h"

#include <QDate>
#include <QString>
#include <memory>

namespace qv::report {
class Report;
}

// The marketing lists of every member or visitor registered (or, for
// members, gone) in a period, and of the locks begun or released in a month.

namespace qv::followup {

// ---------------------------------------------------------------- members and visitors

enum class People { Members, Visitors };
// RGTIPOALUNOS, in its order.
enum class Situation { Ativos, Inativos, Todos };

struct PeopleChoice {
    People people = People::Members;
    QDate first, last;
    QString filter; // EDTPUBLICIDADE; empty: no filter
    bool secondFilter = false; // RGTIPOFILTRO's second item: EMPRESA, or AREA for visitors
    Situation situation = Situation::Ativos;
    bool byExit = false; // CBSAIDA: the period on the leaving date
    bool byBirth = false; // visitors, RGPERIODO "Nascimento"
    enum class Order { Matricula, Nome, Data } order = Order::Matricula;
};

// QRYALUNOS (RELATORIO_ALUNOS) or QRYVISITANTES (RELATORIO_VISITANTES); with
// email only those with an address who take e-mail.
db::BuiltQuery RELATORIO_ALUNOS(const PeopleChoice& c, bool email, const db::Dialect& d);
db::BuiltQuery RELATORIO_VISITANTES(const PeopleChoice& c, bool email, const db::Dialect& d);
db::BuiltQuery peopleQuery(const PeopleChoice& c, bool email, const db::Dialect& d);

// The list of TFRMREIMPALUNOSTODOS or TFRMREIMPVISITANTESTODOS: grouped by the
// date of the period, a count per date and in all.
std::unique_ptr<report::Report> peopleListLayout(const PeopleChoice& c, const QString& firstText, const QString& lastText);
// Their label sheet, with its fixed top band.
std::unique_ptr<report::Report> peopleLabelsLayout(People people);

// ---------------------------------------------------------------- locks

struct LockChoice {
    int month = 1;
    int year = 2000;
    bool releases = false; // RGTRANCAMENTO "Destrancamento"
    bool byName = false; // RGORDENADO "Nome"
};

// QRYTRANCAMENTO (CONSULTA_TRANCAMENTO): the locks begun, or released, in the
// month; a member locked twice is there twice.
db::BuiltQuery CONSULTA_TRANCAMENTO(const LockChoice& c, bool email, const db::Dialect& d);
// The list of TFRMIMPRETRANCAMENTO, with the month and year as typed.
std::unique_ptr<report::Report> lockListLayout(const LockChoice& c, const QString& monthText, const QString& yearText);
// Its label sheet, under a band of headerMm.
std::unique_ptr<report::Report> lockLabelsLayout(double headerMm);

} // namespace qv::followup
