#include "timing.h"

#include <QElapsedTimer>
#include <algorithm>

namespace qv::tools {

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double allowedOverRaw(double rawMs)
{
    return std::max(0.5 * rawMs, 1.0);
}

bool withinRaw(double oursMs, double rawMs)
{
    return oursMs <= rawMs + allowedOverRaw(rawMs);
}

Timings timeInterleaved(const std::function<void(int)>& ours, const std::function<void(int)>& raw, int iterations, bool warm)
{
    // Warmed as a desk that has been open a while.
    for (int i = 0; warm && i < 2; ++i) {
        ours(i);
        if (raw)
            raw(i);
    }
    Timings t;
    QElapsedTimer clock;
    const auto timed = [&clock](const std::function<void(int)>& f, int i, std::vector<double>& into) {
        clock.start();
        f(i);
        into.push_back(clock.nsecsElapsed() / 1e6);
    };
    for (int i = 0; i < iterations; ++i) {
        if (raw && i % 2)
            timed(raw, i, t.raw);
        timed(ours, i, t.ours);
        if (raw && i % 2 == 0)
            timed(raw, i, t.raw);
    }
    return t;
}

} // namespace qv::tools
