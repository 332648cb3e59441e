#pragma once
#include <QString>
#include <stdexcept>

namespace qv::db {

// A statement, connection or transaction that failed. Windows catch it, roll
// back and show "Gravando na tabela !" or "Abertura de tabela !" with the table.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, const QString& sql = QString())
        : std::runtime_error(message.toStdString())
        , message_(message)
        , sql_(sql)
    {
    }
    const QString& message() const { return message_; }
    const QString& sql() const { return sql_; }

private:
    QString message_;
    QString sql_;
};

} // namespace qv::db
