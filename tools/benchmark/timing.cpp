/*
 * Summarises lists of run times, judges a time against its raw counterpart, and collects such
 * times by running functions in rotation. The statistics take times in any order, since they sort
 * copies of their own, and give zeros for no runs. Times are in milliseconds, in run order.
 */
#include "timing.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>

namespace qv::tools {

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // The tiny subtraction keeps a product rounded just above a whole number from moving up a
    // rank; the clamp below makes p = 0 the smallest run.
    const auto rank = static_cast<std::size_t>(std::ceil(p * double(v.size()) - 1e-9));
    return v[std::clamp<std::size_t>(rank, 1, v.size()) - 1];
}

Spread spread(const std::vector<double>& v)
{
    if (v.empty())
        return {};
    return { median(v), percentile(v, 0.9), *std::max_element(v.begin(), v.end()) };
}

double allowedOverRaw(double rawMs)
{
    // The floor governs below 2 ms: raw 1 allows 1 more, raw 10 allows 5.
    return std::max(0.5 * rawMs, 1.0);
}

bool withinRaw(double oursMs, double rawMs)
{
    return oursMs <= rawMs + allowedOverRaw(rawMs);
}

std::vector<std::vector<double>> timeInTurns(
    const std::vector<std::function<void(int)>>& functions, int iterations, bool warm, const std::function<void(int)>& prepare)
{
    // Indexes are kept so that times stay in the caller's slots.
    std::vector<std::size_t> present;
    for (std::size_t k = 0; k < functions.size(); ++k)
        if (functions[k])
            present.push_back(k);
    // Warmed as a desk that has been open a while.
    for (int i = 0; warm && i < 2; ++i)
        for (const std::size_t k : present) {
            if (k == 0 && prepare)
                prepare(i);
            functions[k](i);
        }
    std::vector<std::vector<double>> times(functions.size());
    QElapsedTimer clock;
    for (int i = 0; i < iterations; ++i)
        for (std::size_t j = 0; j < present.size(); ++j) {
            // With three functions the order is 0 1 2, then 1 2 0.
            const std::size_t k = present[(std::size_t(i) + j) % present.size()];
            // Tied to slot 0, whatever its turn, and run before the clock starts.
            if (k == 0 && prepare)
                prepare(i);
            clock.start();
            functions[k](i);
            times[k].push_back(clock.nsecsElapsed() / 1e6);
        }
    return times;
}

Timings timeInterleaved(const std::function<void(int)>& ours, const std::function<void(int)>& raw, int iterations, bool warm,
    const std::function<void(int)>& batched, const std::function<void(int)>& prepare)
{
    std::vector<std::vector<double>> t = timeInTurns({ ours, raw, batched }, iterations, warm, prepare);
    // An empty batched still has its slot, so t[2] exists.
    return { std::move(t[0]), std::move(t[1]), std::move(t[2]) };
}

} // namespace qv::tools
