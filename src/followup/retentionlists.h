#pragma once
#include "platform/db/builtquery.h"

#include <QDate>
#include <QString>
#include <memory>

namespace qv::report {
class Report;
}

// The marketing lists that keep members: overdue evaluations, plans about to
// expire and loyal members.

namespace qv::followup {

// A month of a year.
struct YearMonth {
    int year = 2000;
    int month = 1;
    static YearMonth of(const QDate& date) { return { date.year(), date.month() }; }
    YearMonth plus(int months) const;
    QString monthText() const; // "03"
    QString yearText() const; // "2024"
    QString key() const; // "202403", as RECEB's ANO and MES read together
};

// ---------------------------------------------------------------- overdue evaluations

enum class Evaluation { Medica, Funcional };
// RGINADIMPLENTE, in its order: paid the reference month or the one before, paid neither, all.
enum class Payers { Sim, Nao, Todos };

struct EvaluationChoice {
    Evaluation kind = Evaluation::Medica;
    Payers payers = Payers::Todos;
    bool byName = false;
    QDate reference; // the newest cash day when the window opened
    int validityMonths = 0; // PRAZOAVALMED or PRAZOAVALFUN
};

// The day before which an evaluation has run out: the reference date moved
// back the months of validity, its day kept where the month has it.
QDate evaluationLimit(const EvaluationChoice& c);
// RELATORIO_AVALIACAOMEDICA or RELATORIO_AVALIACAOFUNCIONAL: active members
// not locked whose evaluation is older than the limit or missing.
db::BuiltQuery RELATORIO_AVALIACAO(const EvaluationChoice& c, bool email, const db::Dialect& d);
// TFRMREIMPMEDICAVENCIDA or TFRMREIMPFISICAVENCIDA: two lines per member.
std::unique_ptr<report::Report> evaluationListLayout(Evaluation kind);
std::unique_ptr<report::Report> evaluationLabelsLayout(Evaluation kind, double headerMm);

// ---------------------------------------------------------------- plans about to expire

struct ExpiringChoice {
    YearMonth paid; // EDTMES, EDTANO
    QString plan = QStringLiteral("999"); // EDTPLANO; "999" all plans
    bool byName = false;
};

// PLANOS_A_VENCER: members with a plan who paid the month and not the next,
// once per payment row of the month.
db::BuiltQuery PLANOS_A_VENCER(const ExpiringChoice& c, bool email, const db::Dialect& d);
// TFRMREMARKETINGIMPPLANOSAVENCER: grouped by plan.
std::unique_ptr<report::Report> expiringListLayout(const ExpiringChoice& c);
std::unique_ptr<report::Report> expiringLabelsLayout(double headerMm);

// ---------------------------------------------------------------- loyalty

struct LoyaltyChoice {
    QDate reference; // the newest cash day when the window opened
    int months = 2; // N, 2 to 36
    bool withPlans = false; // CBINCLUSAOPLANOS
    bool byName = false;
};

// The first and the last of the N months before the reference month.
YearMonth firstLoyaltyMonth(const LoyaltyChoice& c);
YearMonth lastLoyaltyMonth(const LoyaltyChoice& c);
// FEDELIDADE: active paying members (scholarship holders left out) with a
// paid month for each of the N months.
db::BuiltQuery FEDELIDADE(const LoyaltyChoice& c, bool email, const db::Dialect& d);
// TFRMREMARKETINGIMPFEDELIDADE, with the number of months as typed.
std::unique_ptr<report::Report> loyaltyListLayout(const LoyaltyChoice& c, const QString& monthsText);
std::unique_ptr<report::Report> loyaltyLabelsLayout(double headerMm);

} // namespace qv::followup
