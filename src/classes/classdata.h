#pragma once
#include "platform/db/connection.h"

#include <memory>

namespace qv::classes {

// Where the collective classes and their bookings (AulasColetivas,
// FrequenciaAula) are kept: exactly "Sim" in CONTROLE2_AGENDAMENTOAULAPORTAL
// puts them in the portal database, on a connection of the class window's
// own that goes with it; anything else keeps them on the main connection.
class ClassData {
public:
    // Null when the portal is wanted but cannot be opened; *why then says why.
    static std::unique_ptr<ClassData> open(db::Connection& main, QString* why = nullptr);
    // The connection the class tables are read and written on.
    db::Connection& db() { return portal_ ? *portal_ : main_; }
    bool onPortal() const { return portal_ != nullptr; }

private:
    explicit ClassData(db::Connection& main)
        : main_(main)
    {
    }
    db::Connection& main_;
    std::unique_ptr<db::Connection> portal_;
};

// True when the classes are kept in the portal database.
bool classesOnPortal();

} // namespace qv::classes
