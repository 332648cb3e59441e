/*
 * Keeps one observer for the process with the address of the connection it watches, so that other
 * connections are told apart by a pointer comparison, and lists a statement's bound values by
 * scanning its text for placeholders.
 */
#include "platform/db/connection_p.h"

#include <algorithm>

namespace qv::db {
namespace {

const Connection* observedConnection = nullptr;
StatementObserver& statementObserver()
{
    static StatementObserver observer;
    return observer;
}

} // namespace

Params boundParams(const QString& sql, const std::function<QVariant(const QString&)>& valueOf)
{
    Params params;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar ch = sql.at(i);
        // A doubled quote closes the literal and opens it again, so 'a'':B' yields no placeholder.
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            continue;
        }
        if (ch == u'\'' || ch == u'"') {
            quote = ch;
            continue;
        }
        // Both colons of a cast are passed over: :P::int gives :P alone.
        if (ch != u':' || i + 1 >= sql.size() || sql.at(i + 1) == u':' || (i > 0 && sql.at(i - 1) == u':'))
            continue;
        qsizetype end = i + 1;
        while (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == u'_'))
            ++end;
        if (end == i + 1)
            continue;
        const QString name = sql.mid(i, end - i);
        // A name used twice is listed once, at its first place.
        if (std::none_of(params.cbegin(), params.cend(), [&name](const Param& p) { return p.name == name; }))
            params.append({ name, valueOf(name) });
        i = end - 1;
    }
    return params;
}

void setStatementObserver(const Connection& c, StatementObserver observer)
{
    statementObserver() = std::move(observer);
    // Tests the stored observer, as the parameter has been moved from.
    observedConnection = statementObserver() ? &c : nullptr;
}

void observeStatement(const Connection& c, const QString& sql)
{
    if (observedConnection == &c)
        statementObserver()(sql, {});
}

const StatementObserver* observerOf(const Connection& c)
{
    return observedConnection == &c ? &statementObserver() : nullptr;
}

} // namespace qv::db
