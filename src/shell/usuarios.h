#pragma once
#include "platform/db/schema.h"

#include <QList>
#include <QString>

namespace qv::shell {

enum UserType : unsigned { ADMINISTRADOR = 1, GERENTE = 2, RECEPCIONISTA = 4 };

// One right of the users table: a 'Sim'/'Não' column guarding one function,
// with where the rights editor shows it and who gets it on creation.
struct RightDef {
    const char* column;
    const char* caption;
    const char* menu; // "Principal" (front desk) or "Retaguarda" (back office)
    const char* page;
    const char* subpage; // "" when the page has none
    const char* group; // group box inside the page, "" for none
    const char* guards; // the function it guards
    unsigned grantedTo; // UserType bits that start with "Sim"
    bool unicode;
    bool addedByUpgrade;
};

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
