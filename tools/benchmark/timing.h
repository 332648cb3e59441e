#pragma once
#include <functional>
#include <vector>

namespace qv::tools {

double median(std::vector<double> v);

// What our code may cost on top of the raw statements: half their time, and
// never less than a millisecond (a clock's and a scheduler's noise).
double allowedOverRaw(double rawMs);
bool withinRaw(double oursMs, double rawMs);

// Our code and its raw counterpart timed in turns, one of each per
// iteration (which goes first alternates), after two warming rounds: a change
// of the machine's load then weighs on both alike.
struct Timings {
    std::vector<double> ours, raw;
};
Timings timeInterleaved(
    const std::function<void(int)>& ours, const std::function<void(int)>& raw, int iterations, bool warm = true);

} // namespace qv::tools
