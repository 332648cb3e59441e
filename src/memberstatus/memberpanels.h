#pragma once
#include "platform/db/connection.h"

#include <QStringList>
#include <optional>

// The notes and the holder/dependants panels of the status window, apart
// from their widgets.

namespace qv::memberstatus {

// The seven fields the notes panel edits; phones as digits only.
struct MemberNotes {
    QString HISTORICO, OBSERVACAO, TELEFONE, TELEFONE_CELULAR, PUBLICIDADE, EMAIL, MENSAGEM;
};

// The member's notes from ALUNOS; none when he is not there. Throws db::DbError.
std::optional<MemberNotes> readNotes(db::Connection& c, const QString& matricula);

// Writes the notes into ALUNOS and into the member's row of AlunosAtivos or
// AlunosInativos, all or nothing; a failure is told ("Gravando na tabela !",
// "Banco de Dados") and gives false.
bool saveNotes(db::Connection& c, const QString& matricula, const MemberNotes& notes);

// MOSTRA_TITULAR_DEPENDENTE: the title and the lines "01 - " to "13 - " of
// the member's group (he may be its holder or one of its dependants); only
// "Titular / Dependentes" when he is in none. Throws db::DbError.
struct FamilyLines {
    QString title;
    QStringList lines; // at most 13
};
FamilyLines MOSTRA_TITULAR_DEPENDENTE(db::Connection& c, const QString& matricula);

} // namespace qv::memberstatus
