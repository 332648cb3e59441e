#pragma once
#include "members/memberlookups.h"
#include "platform/db/connection.h"

#include <QDate>
#include <QSet>
#include <functional>

// The academy's exit rules for defaulting members, and the pass over every
// active member that applies them: run by itself at the month's first login
// (one transaction over the pass) and from the member window (one transaction
// per member, stoppable between members).

namespace qv::members {

// The settings of the exit rules, in months and days.
struct ExitRules {
    int INATIVA_POR_DIA = 0; // 0: the months rule; above 0: days late that inactivate
    int SAIDAALUNO = 0; // months rule: unpaid months before the current one
    int SAIDAALUNODIAS = 0; // above 0: days late that cost the class places
    int PRAZO_ALUNO_BOLSISTA = 0; // months a scholarship still protects after it ends
    int PRAZO_ALUNO_TRANCADO = 0; // months a suspension still protects after its term
    int Inativa_Gympass = 0; // partner-network members: months without access
    // From Sacvar and Sacvar2; throws db::DbError.
    static ExitRules read(db::Connection& c);
    // The rule in words, as the windows show it.
    QString text() const;
};

// A month as a year and month pair; "the month before" crosses the year.
struct YearMonth {
    int year = 0;
    int month = 0;
    static YearMonth of(const QDate& d) { return { d.year(), d.month() }; }
    YearMonth minus(int months) const;
    int key() const { return year * 100 + month; }
    bool operator==(const YearMonth&) const = default;
};

// Days the member is late in D's month: the due day (0 counts as 1) held to
// 28 when D's month or the one before is February, to 30 when either has 30
// days, and to the last day of D's month; negative while it is still ahead.
int daysLate(int dueDay, const QDate& D);

// What the rules need of one active member.
struct ExitFacts {
    bool BOLSISTA = false;
    QDate VALIDADE_BOLSA, DATA_TRANCAMENTO, PRAZO_TRANCAMENTO, REPASSE, SAIDA, DATA_CADASTRADO;
    bool Gympass = false;
    int DIA_VENCIMENTO = 0;
    static ExitFacts of(const MemberRow& row);
};

enum class ExitChain {
    None,
    Inactivate, // days rule and partner network: the member leaves
    DefaultInactivate, // months rule: the family discounts go first
};
struct ExitDecision {
    bool loseClasses = false; // run before any inactivation
    ExitChain chain = ExitChain::None;
    bool operator==(const ExitDecision&) const = default;
};

// The rules for one member on reference day D. paid(month) tells a month
// paid (a RECEB row); cameIn(since) tells an access on or after the day.
ExitDecision decideExit(const ExitRules& rules, const ExitFacts& member, const QDate& D,
    const std::function<bool(const YearMonth&)>& paid, const std::function<bool(const QDate&)>& cameIn);

// The pass over every active member, in number order.
struct ExitPass {
    enum class Scope {
        WholePass, // one transaction: every member or none
        PerMember, // one transaction per member: a failure keeps those before
    };
    Scope scope = Scope::PerMember;
    QDate D; // the reference day (the member window's cash date)
    ExitRules rules;
    db::Connection* portal = nullptr; // told of the inactivations after each commit
    // Called before each member with those done so far; false stops the pass
    // there (between two members).
    std::function<bool(int done)> progress;
};
struct ExitReport {
    int examined = 0;
    int inactivated = 0;
    int lostClasses = 0;
    bool failed = false; // a write failed: rolled back (that member, or the pass) and told
    bool stopped = false; // progress said stop
};
// The number of active members, for the progress bar. Throws db::DbError.
int activeMembers(db::Connection& c);
ExitReport runExitPass(db::Connection& c, const ExitPass& pass);

} // namespace qv::members
