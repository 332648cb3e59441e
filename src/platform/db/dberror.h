#pragma once
#include <QString>
#include <stdexcept>

namespace qv::db {

// A statement, connection or transaction that failed. Windows catch it, roll
// back and show "Gravando na tabela !" or "Abertura de tabela !" with the table.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& sql = QString(), const QString& code = QString())
        : std::runtime_error(message.toStdString())
        , message_(message)
        , sql_(sql)
        , code_(code)
    {
    }
    const QString& message() const { return message_; }
    const QString& sql() const { return sql_; }
    // The database's own code of the failure (PostgreSQL's SQLSTATE, SQLite's
    // extended result code); empty when the database gave none.
    const QString& code() const { return code_; }

private:
    QString message_;
    QString sql_;
    QString code_;
};

// A write held for a later exchange with the server (Connection::holdWrites)
// that failed there: it names the step it was written under, so that the
// posting tells that table, whichever statement sent it. Not a DbError: a
// caller that expects its own statement may fail must not take it for that.
class HeldWriteFailed : public std::runtime_error {
public:
    HeldWriteFailed(const QString& message, const QString& step, const QString& stepText)
        : std::runtime_error(message.toStdString())
        , step_(step)
        , stepText_(stepText)
    {
    }
    const QString& step() const { return step_; }
    const QString& stepText() const { return stepText_; }

private:
    QString step_, stepText_;
};

} // namespace qv::db
