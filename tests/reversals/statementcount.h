#pragma once
// The statements one connection runs while this lives, counted by how they
// begin: a posting run twice shows its writes and a rollback twice over.
#include "platform/db/statementobserver.h"

#include <QStringList>

namespace qv::test {

class StatementCount {
public:
    explicit StatementCount(db::Connection& c)
        : c_(c)
    {
        db::setStatementObserver(c_, [this](const QString& sql, const db::Params&) { seen_ << sql.simplified(); });
    }
    ~StatementCount() { db::setStatementObserver(c_, {}); }
    StatementCount(const StatementCount&) = delete;
    StatementCount& operator=(const StatementCount&) = delete;

    int operator()(const QString& start) const
    {
        int n = 0;
        for (const QString& sql : seen_)
            n += sql.startsWith(start, Qt::CaseInsensitive) ? 1 : 0;
        return n;
    }

private:
    db::Connection& c_;
    QStringList seen_;
};

} // namespace qv::test
