#pragma once
#include "platform/db/schema.h"
#include "platform/ui/functionwindows.h"

#include <QList>
#include <QString>

namespace qv::shell {

enum UserType : unsigned { ADMINISTRADOR = 1, GERENTE = 2, RECEPCIONISTA = 4 };

// The rights are declared by the windows' registrations (ui::FunctionWindows).
using RightDef = ui::RightDef;

// All rights, in the order the rights editor shows them.
const QList<RightDef>& rights();
const RightDef* findRight(const QString& column);
// "ADMINISTRADOR", "GERENTE" or "RECEPCIONISTA"; 0 for anything else.
unsigned userTypeFromText(const QString& type);

// The master user that every new database starts with.
inline constexpr const char* MASTER_USER = "99";
inline constexpr const char* MASTER_FIRST_PASSWORD = "QUORVA";

// Usuarios with its master user, and the register of workstation numbers.
void registerSchema(db::SchemaRegistry& registry);

} // namespace qv::shell
