/*
 * Turns each error message into one dated line and hands it to the installed writer; without a
 * writer, or when the writer gives a reason, the line goes to the standard error with that reason.
 * Observer and writer are function-local statics, so they exist by the time of their first use,
 * even during static initialisation.
 */
#include "core/exceptionlog.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/paths.h"

#include <QCoreApplication>
#include <QDir>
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
Writer& writer()
{
    static Writer w;
    return w;
}
} // namespace

QString path()
{
    return saPath(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName() + QStringLiteral(".log"));
}

void append(const QString& message)
{
    try {
        // The observer gets the message as it came, line breaks included.
        if (observer())
            observer()(message);
        QString text = message;
        // "\r\n" goes first, so that it becomes a single " | " with no extra blank.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" | ")).replace(u'\n', QStringLiteral(" | ")).replace(u'\r', u' ');
        const QString line = formatDateTime(Clock::now()) + u':' + text;
        const QString file = path();
        QString why = QStringLiteral("sem gravador do log");
        if (const Writer& w = writer()) {
            QDir().mkpath(QFileInfo(file).absolutePath()); // an error before the first start wrote the SA folder
            why = w(file, (line + QStringLiteral("\r\n")).toLocal8Bit());
            if (why.isEmpty())
                return;
        }
        // A line not written safely is not written elsewhere; its cause is not swallowed.
        const QByteArray err
            = (line + QStringLiteral(" [") + file + QStringLiteral(": ") + why + QStringLiteral("]\n")).toLocal8Bit();
        fwrite(err.constData(), 1, size_t(err.size()), stderr);
        fflush(stderr);
    } catch (...) {
    }
}

void setWriter(Writer w)
{
    writer() = std::move(w);
}

std::function<void(const QString&)> setObserver(std::function<void(const QString&)> o)
{
    return std::exchange(observer(), std::move(o));
}

} // namespace exceptionlog

} // namespace qv
