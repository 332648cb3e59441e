#pragma once
#include "rawsql.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace qv::receipts {
class TFRMRECEBIMENTOS;
}
namespace qv::frame {
class TFRMSAPRINCIPAL;
}
namespace qv::ui {
class QueryWindow;
}

namespace qv::tools {

// Members the actions are timed on, taken from the database: active ones
// paying a fee or a plan, spread over the numbers.
struct SampleMember {
    QString matricula;
    QString nome;
    bool plan = false;
};

struct BenchContext {
    db::Connection& c;
    RawSql raw;
    QList<SampleMember> members;
    QList<SampleMember> formerMembers; // of the inactive table
    receipts::TFRMRECEBIMENTOS* receiptsWindow = nullptr;
    frame::TFRMSAPRINCIPAL* main = nullptr; // the windows opened from it
    int postingRuns = 30; // timed runs of a posting, warming ones aside
    QList<SampleMember> posted; // whose cash receipts the receipt posting committed, in order
    int reversed = 0; // how many of those were taken back
    const SampleMember& member(int iteration) const { return members.at(iteration % members.size()); }
    const SampleMember& formerMember(int iteration) const { return formerMembers.at(iteration % formerMembers.size()); }
};

// One desk action, timed through the program's own code and as the same
// statements in raw SQL on the same connection. Both run with the iteration
// number, which picks the member.
struct DeskAction {
    QString name;
    double targetMs = 20;
    std::function<void(int)> project;
    std::function<void(int)> raw; // none: no raw counterpart to compare with
    QString notBuilt; // set while the code to time does not exist yet
    // Reports lay out their pages as well: raw SQL is shown beside them, only their time is a target.
    bool withinRawRatio = true;
    // Set when raw is the replay of project's own statements: recorded before the timing.
    std::shared_ptr<Replay> replay = nullptr;
    // Runs timed when fewer than the benchmark's (a long action); 0: the benchmark's.
    int iterations = 0;
    // Timed once, unwarmed: a first run.
    bool once = false;
    // A posting: also timed on PostgreSQL through the proxy that delays each
    // round trip, against proxyTargetMs there (0: targetMs), and its round
    // trips judged against roundTripLimit (0: not judged).
    bool posting = false;
    double proxyTargetMs = 0;
    int roundTripLimit = 0;
    // What the desk does before the step timed, in steps of its own that are
    // timed as actions of their own (the member opened, the items ticked,
    // the receipt found): run before each run, outside its time and its
    // round trips. A posting is timed from its Confirma.
    std::function<void(int)> prepare;
    // Takes away what the runs left that the actions after it would meet
    // (open payment calls a receipt settles first); run after each pass.
    std::function<void()> putBack;
};

// An action timed beside the replay of the statements it ran, recorded once
// with their values; a report's pages are timed too, outside the ratio.
DeskAction replayed(BenchContext& x, const QString& name, double targetMs, std::function<void(int)> project, bool report = false);

// Every desk action, in the order they are printed. An action whose code is
// not built yet stands here with notBuilt set; when it is built, its entry
// gets the two functions and nothing else changes.
QList<DeskAction> deskActions(BenchContext& context);
// Those of the reversals, shop, member status and queries, classes, follow-up and finance.
void addSubsystemActions(QList<DeskAction>& actions, BenchContext& context);

// A posting's target at its 90th percentile, from its Confirma to its
// commit and what the window does after it (the voucher), directly and
// through the proxy that holds each round trip; and its round trips there.
constexpr double kPostingMs = 10;
constexpr double kProxiedPostingMs = 20;
constexpr int kPostingRoundTrips = 10;
// A posting timed so, for an action's list.
DeskAction posting(const QString& name, std::function<void(int)> post, std::function<void(int)> prepare = nullptr);

// The processes report's target over any range, its first run too.
constexpr double kLongRangeMs = 1000;
// How long long work may keep the desk from repainting and taking "Cancela".
constexpr double kAnswerMs = 500;
// The processes report over 01/1900 to 12/2099, committed: it keeps the months
// over that it finds not kept.
void processesFirstRun(db::Connection& c);
inline const char* const kFreshFirstRun
    = "management report: the processes of 01/1900 to 12/2099, first run on a fresh copy (nothing kept)";
inline const char* const kFreshFromDisk
    = "management report: the processes of 01/1900 to 12/2099, first run on a fresh copy read from the disk (nothing kept)";

// A query window's grid dragged to its end, again and again, as far as it
// goes: it must end on the register's last member.
void scrolledToTheEnd(ui::QueryWindow& w, const QString& lastMember);

// The actions' members: up to count members of a member table, spread over its numbers.
QList<SampleMember> sampleMembers(db::Connection& c, int count, const QString& table = QStringLiteral("AlunosAtivos"));

} // namespace qv::tools
