#pragma once
#include <QDate>
#include <QDateTime>

namespace qv {

// The one source of "today" and "now". Tests fix it with ClockOverride so that
// date rules (ages, due days, month turns) are repeatable.
class Clock {
public:
    static QDate today();
    static QDateTime now();
};

// Names the system's zone file in TZ when TZ is unset. Without it the C
// library looks at the file again at every local time it makes, and a day's
// list of date-times is read many times slower. Call before Qt starts.
void pinLocalTimeZone();

class ClockOverride {
public:
    explicit ClockOverride(const QDateTime& fixed);
    explicit ClockOverride(const QDate& day)
        : ClockOverride(QDateTime(day, QTime(12, 0)))
    {
    }
    ~ClockOverride();
    void set(const QDateTime& fixed);
    ClockOverride(const ClockOverride&) = delete;
    ClockOverride& operator=(const ClockOverride&) = delete;

private:
    QDateTime previous_;
};

} // namespace qv
