/*
 * Keeps one fixed time for the whole process which, while valid, stands in for the system clock;
 * nested overrides each put back the time they found.
 */
#include "core/clock.h"

#include <QtGlobal>

namespace qv {
namespace {
QDateTime g_fixed;
}

QDate Clock::today()
{
    return now().date();
}

QDateTime Clock::now()
{
    return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime();
}

void pinLocalTimeZone()
{
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
}

ClockOverride::ClockOverride(const QDateTime& fixed)
    : previous_(g_fixed)
{
    g_fixed = fixed;
}

ClockOverride::~ClockOverride()
{
    g_fixed = previous_;
}

void ClockOverride::set(const QDateTime& fixed)
{
    // An invalid value brings the system clock back.
    g_fixed = fixed;
}

} // namespace qv
