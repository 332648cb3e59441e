#pragma once
#include <functional>
#include <vector>

namespace qv::tools {

double median(std::vector<double> v);
// The value at or below which p (0..1) of the runs fall: the run of that
// rank, none made up between two (p90 of ten runs is the ninth).
double percentile(std::vector<double> v, double p);

// What a desk feels of an action: its usual time, its slow tail, its worst.
struct Spread {
    double median = 0, p90 = 0, max = 0;
};
Spread spread(const std::vector<double>& v);

// What our code may cost on top of the raw statements: half their time, and
// never less than a millisecond (a clock's and a scheduler's noise).
double allowedOverRaw(double rawMs);
bool withinRaw(double oursMs, double rawMs);

// Functions timed in turns, one run of each per iteration, which goes first
// moving along by one each iteration, after two warming rounds: a change of
// the machine's load then weighs on all alike. An empty function is left
// out; its times stay empty. `prepare`, when given, runs before each run of
// the first function, warming ones too, outside its time: what the desk did
// before the step timed (the member opened, the items ticked).
std::vector<std::vector<double>> timeInTurns(const std::vector<std::function<void(int)>>& functions, int iterations,
    bool warm = true, const std::function<void(int)>& prepare = nullptr);

// Our code beside its raw counterpart, one by one and as sent together.
struct Timings {
    std::vector<double> ours, raw, batched;
};
Timings timeInterleaved(const std::function<void(int)>& ours, const std::function<void(int)>& raw, int iterations,
    bool warm = true, const std::function<void(int)>& batched = nullptr, const std::function<void(int)>& prepare = nullptr);

} // namespace qv::tools
