#pragma once
#include "platform/db/connection.h"

#include <QSqlRecord>
#include <functional>

namespace qv::ui {

// The main window's view of Usuarios as the rights checks and the user
// switch share it: opened, positioned on one user, closed. Whether it is open
// afterwards is how the switch dialog tells its caller the outcome.
class UsersTable {
public:
    explicit UsersTable(std::function<db::Connection*()> connection)
        : connection_(std::move(connection))
    {
    }

    // True when the table could be read.
    bool open();
    void close();
    bool isOpen() const { return open_; }

    // Positions on the user with exactly this code; false when there is none.
    bool locate(const QString& code);
    bool isPositioned() const { return open_ && !row_.isEmpty(); }
    // A column of the row it stands on; empty when closed or not positioned.
    QString value(const QString& column) const;
    QString code() const { return value(QStringLiteral("CODIGO")); }
    QString name() const { return value(QStringLiteral("NOME")); }
    QString password() const { return value(QStringLiteral("SENHA")); }

private:
    std::function<db::Connection*()> connection_;
    bool open_ = false;
    QSqlRecord row_;
};

} // namespace qv::ui
