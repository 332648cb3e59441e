#pragma once
#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace qv::printer {

// What the receipt-printer ready test needs of a parallel-port driver: open
// it, register a port base address, and read the five status lines as set or
// not set. A line counts as set when it tells the printer cannot print now:
// acknowledging, busy, error, paper end, or not selected (off line).
// Any failure is thrown as std::runtime_error.
class ParallelPortDriver {
public:
    virtual ~ParallelPortDriver() = default;
    virtual void open() = 0;
    virtual int addLpt(unsigned address) = 0; // returns the port number
    virtual void selectLpt(int number) = 0;
    virtual bool acknowledge() = 0;
    virtual bool busy() = 0;
    virtual bool error() = 0;
    virtual bool paperEnd() = 0;
    virtual bool select() = 0;
    virtual void close() = 0;
};

using ParallelPortFactory = std::function<std::unique_ptr<ParallelPortDriver>()>;

// The driver of this machine (Linux: ppdev on /dev/parportN, the port found by
// its base address in /proc/sys/dev/parport). Tests install their own factory;
// an empty factory restores the real one.
std::unique_ptr<ParallelPortDriver> makeParallelPortDriver();
void setParallelPortFactory(ParallelPortFactory factory);

// A driver whose lines a test sets; it records the calls made to it.
class FakeParallelPort final : public ParallelPortDriver {
public:
    struct Lines {
        bool acknowledge = false, busy = false, error = false, paperEnd = false, select = false;
    };
    struct Log {
        int opens = 0, closes = 0, reads = 0;
        QList<unsigned> addresses;
        int selected = -1;
    };

    FakeParallelPort(std::shared_ptr<Log> log, Lines lines, bool failOpen = false)
        : log_(std::move(log))
        , lines_(lines)
        , failOpen_(failOpen)
    {
    }
    void open() override;
    int addLpt(unsigned address) override;
    void selectLpt(int number) override { log_->selected = number; }
    bool acknowledge() override { return read(lines_.acknowledge); }
    bool busy() override { return read(lines_.busy); }
    bool error() override { return read(lines_.error); }
    bool paperEnd() override { return read(lines_.paperEnd); }
    bool select() override { return read(lines_.select); }
    void close() override { ++log_->closes; }

private:
    bool read(bool line)
    {
        ++log_->reads;
        return line;
    }
    std::shared_ptr<Log> log_;
    Lines lines_;
    bool failOpen_;
};

} // namespace qv::printer

// True when the receipt printer on the given port is ready to print.
bool IMPRESSORA_PRONTA(const QString& address, const QString& port);
