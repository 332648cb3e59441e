/*
 * Reads a parallel port's status lines to tell whether the receipt printer can print.
 * IMPRESSORA_PRONTA gets a driver from makeParallelPortDriver and calls open, addLpt, selectLpt,
 * the line queries and close in that order; the queries need a selected port. On Linux the driver
 * works through ppdev, elsewhere one must be installed with setParallelPortFactory. Failures
 * travel as exceptions and end in IMPRESSORA_PRONTA as a message and false.
 */
#include "platform/printer/parallelport.h"

#include "core/messages.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace qv::printer {
namespace {

#ifdef Q_OS_LINUX
class PpdevDriver final : public ParallelPortDriver {
public:
    // IMPRESSORA_PRONTA skips its own close when a query throws, so the destructor gives the port
    // back then.
    ~PpdevDriver() override { close(); }

    void open() override
    {
        if (!QDir(QStringLiteral("/proc/sys/dev/parport")).exists())
            throw std::runtime_error("no parallel-port support on this machine");
    }

    int addLpt(unsigned address) override
    {
        // /proc/sys/dev/parport/parportN/base-addr holds the base address in decimal.
        const QDir dir(QStringLiteral("/proc/sys/dev/parport"));
        for (const QString& entry : dir.entryList({ QStringLiteral("parport*") }, QDir::Dirs)) {
            QFile f(dir.filePath(entry + QStringLiteral("/base-addr")));
            if (!f.open(QIODevice::ReadOnly))
                continue;
            // Takes the first number should the file hold several: "888 1912" gives 888, which
            // matches 0x378.
            const QString first = QString::fromLatin1(f.readAll()).simplified().section(u' ', 0, 0);
            if (first.toUInt() == address)
                return entry.mid(7).toInt();
        }
        throw std::runtime_error("no parallel port at that address");
    }

    void selectLpt(int number) override
    {
        // Frees a port selected earlier; its descriptor would be lost when fd_ is overwritten.
        close();
        const QByteArray dev = "/dev/parport" + QByteArray::number(number);
        fd_ = ::open(dev.constData(), O_RDWR);
        if (fd_ < 0)
            throw std::runtime_error("cannot open " + dev.toStdString());
        if (::ioctl(fd_, PPCLAIM) < 0) {
            ::close(fd_);
            // With -1 here, close neither releases a port that was never claimed nor closes the
            // descriptor twice.
            fd_ = -1;
            throw std::runtime_error("cannot claim " + dev.toStdString());
        }
    }

    // nAck, Busy (inverted by the port), nError and Select are low-active
    // towards "cannot print"; Paper End is high-active.
    bool acknowledge() override { return !(status() & PARPORT_STATUS_ACK); }
    bool busy() override { return !(status() & PARPORT_STATUS_BUSY); }
    bool error() override { return !(status() & PARPORT_STATUS_ERROR); }
    bool paperEnd() override { return status() & PARPORT_STATUS_PAPEROUT; }
    bool select() override { return !(status() & PARPORT_STATUS_SELECT); }

    void close() override
    {
        if (fd_ >= 0) {
            ::ioctl(fd_, PPRELEASE);
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    // Asks the device afresh on each call, so the five queries are separate readings and not one
    // snapshot.
    int status()
    {
        if (fd_ < 0)
            throw std::runtime_error("no port selected");
        unsigned char s = 0;
        if (::ioctl(fd_, PPRSTATUS, &s) < 0)
            throw std::runtime_error("cannot read the port status");
        return s;
    }
    int fd_ = -1;
};
#endif

// Handing out a reference lets setParallelPortFactory replace the one stored factory. It starts
// empty, which selects the platform's driver.
ParallelPortFactory& factory()
{
    static ParallelPortFactory f;
    return f;
}

} // namespace

std::unique_ptr<ParallelPortDriver> makeParallelPortDriver()
{
    if (factory())
        return factory()();
#ifdef Q_OS_LINUX
    return std::make_unique<PpdevDriver>();
#else
    throw std::runtime_error("no parallel-port driver on this platform");
#endif
}

void setParallelPortFactory(ParallelPortFactory f)
{
    factory() = std::move(f);
}

void FakeParallelPort::open()
{
    // Counted before the throw, so a failed open shows in the log too.
    ++log_->opens;
    if (failOpen_)
        throw std::runtime_error("driver cannot be opened");
}

int FakeParallelPort::addLpt(unsigned address)
{
    log_->addresses.append(address);
    return log_->addresses.size();
}

} // namespace qv::printer

bool IMPRESSORA_PRONTA(const QString& address, const QString& port)
{
    // A Windows printer (spooler) has no port lines to read.
    if (port == QLatin1String("USBX"))
        return false;
    bool ok = false;
    unsigned base = address.trimmed().toUInt(&ok, 16);
    // Text that is empty or not hexadecimal falls back to 0x278; "378" is read as 0x378, which is
    // 888.
    if (!ok || address.trimmed().isEmpty())
        base = 0x278;
    try {
        auto driver = qv::printer::makeParallelPortDriver();
        driver->open();
        driver->addLpt(base);
        driver->selectLpt(driver->addLpt(base));
        const bool notReady
            = driver->acknowledge() || driver->busy() || driver->error() || driver->paperEnd() || driver->select();
        driver->close();
        return !notReady;
    } catch (const std::exception&) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(12), QStringLiteral("Endereço de Porta da Impressora Recibo"));
        return false;
    }
}
