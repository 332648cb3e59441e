#pragma once
#include "platform/db/schema.h"

namespace qv::members {

// The member tables (active, inactive and the copy of all), the number
// sequence, the member-side tables (activities, pending plan changes, photos,
// suspensions, membership periods, plan changes, the e-mail queue, deleted
// members) and the paid-month tables RECEBE and RECEB.
void registerSchema(db::SchemaRegistry& registry);

// The layout AlunosAtivos, AlunosInativos and ALUNOS share, in record order.
const QList<db::Column>& memberColumns();

// The stored plain key of NOME in those three tables, which name searches and
// name order go through (db::TableDef::plainKey).
inline const QString kNameKeyColumn = QStringLiteral("NOME_BUSCA");

} // namespace qv::members
