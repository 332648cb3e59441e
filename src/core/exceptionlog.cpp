#include "core/exceptionlog.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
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
        QString text = message;
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" | ")).replace(u'\n', QStringLiteral(" | ")).replace(u'\r', u' ');
        const QString line = formatDateTime(Clock::now()) + u':' + text;
        QFile f(path());
        QDir().mkpath(QFileInfo(f).absolutePath()); // an error before the first start wrote the SA folder
        const QByteArray bytes = (line + QStringLiteral("\r\n")).toLocal8Bit();
        if (f.open(QIODevice::WriteOnly | QIODevice::Append) && f.write(bytes) == bytes.size() && f.flush())
            return;
        // A folder that cannot be written (read-only, full) must not swallow the cause.
        const QByteArray err
            = (line + QStringLiteral(" [") + f.fileName() + QStringLiteral(": ") + f.errorString() + QStringLiteral("]\n"))
                  .toLocal8Bit();
        fwrite(err.constData(), 1, size_t(err.size()), stderr);
        fflush(stderr);
    } catch (...) {
    }
}

std::function<void(const QString&)> setObserver(std::function<void(const QString&)> o)
{
    return std::exchange(observer(), std::move(o));
}

} // namespace exceptionlog

} // namespace qv
