#include "core/exceptionlog.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>

namespace qv {

namespace exceptionlog {
namespace {
std::function<void(const QString&)>& observer()
{
    static std::function<void(const QString&)> o;
    return o;
}
} // namespace

QString path()
{
    return saPath(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".log"));
}

void append(const QString& message)
{
    try {
        if (observer())
            observer()(message);
        QFile f(path());
        QDir().mkpath(QFileInfo(f).absolutePath()); // an error before the first start wrote the SA folder
        if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
            return;
        QString text = message;
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" | ")).replace(u'\n', QStringLiteral(" | ")).replace(u'\r', u' ');
        const QString line = formatDateTime(Clock::now()) + u':' + text + QStringLiteral("\r\n");
        f.write(line.toLocal8Bit());
    } catch (...) {
    }
}

std::function<void(const QString&)> setObserver(std::function<void(const QString&)> o)
{
    return std::exchange(observer(), std::move(o));
}

} // namespace exceptionlog

} // namespace qv
