#pragma once
#include "platform/db/connection.h"

#include <memory>

namespace qv::db {

// A database of a sibling product (the portal, the trainer and evaluation
// programs), reached through its own data-link file in the SA folder
// ("Mirrowick.udl", "Calderin.udl", "Brastavel.udl"). Null when the file is
// missing or cannot be used, or the database cannot be reached: *why then says
// which file and why. The purpose names the connection (and its session on a
// server).
std::unique_ptr<Connection> openSideDatabase(const QString& linkFileName, const QString& purpose, QString* why = nullptr);
// True when the SA folder holds that data-link file.
bool sideDatabaseLinked(const QString& linkFileName);

} // namespace qv::db
