#pragma once
#include "members/memberlookups.h"
#include "members/portal.h"
#include "platform/db/posting.h"

#include <QDate>
#include <QStringList>
#include <array>

// The routines a member save runs inside its transaction, and that the
// suspension, inactivation and deletion windows run too. Each names the
// table it failed on through the posting, so the caller only sequences them.

namespace qv::members {

// The member's number bound as the statements name it.
inline db::Params byNumber(const QString& matricula, const QString& name = QStringLiteral(":MMATRICULA"))
{
    return { { name, matricula } };
}

using ClassCodes = std::array<QString, 6>;

// One more active member in each class of the codes; codes not registered
// are skipped. Throws db::DbError.
void SOMA_TURMA(db::Connection& c, const ClassCodes& codes);
// One fewer, never below 0.
void BAIXA_TURMA(db::Connection& c, const ClassCodes& codes);

// The member's membership period as the save leaves it: the period opened on
// DATA_CADASTRADO, closed by an exit date, or a new one from the cash date
// when the member comes back (member's DATA_CADASTRADO then moves to it).
// openMissing false (the batch inactivation): a member without his period
// row is left without one. Throws db::DbError.
void ControleEntradaSaida(
    db::Connection& c, MemberRow& member, const QDate& SAIDA_ANTERIOR, const QDate& cashDate, bool openMissing = true);

// The member's activity receipts of the cash day under the newest register's
// operator, rebuilt for the same months from his activities as they are now.
// Nothing when he has none that day. Throws db::DbError.
void ATUALIZA_ATIVIDADES_RECEBIMENTOS(db::Connection& c, const QString& matricula, const QDate& cashDate);

// A member leaving: every discount of his family to 0, his own included.
// asDependant false (the batch inactivation): only the family he holds.
void PROCURADEPENDENTES(db::Connection& c, const QString& matricula, bool asDependant = true);
// The family row of the member (as holder, else as dependant) takes his
// discount, or 0 when he leaves.
void ATUALIZA_DEPENDETE(db::Posting& p, const QString& matricula, double desconto, bool leaving);

// The member out of the three follow-up lists.
void ZERA_TELEMARKETING(db::Posting& p, const QString& matricula);
// The first locker row of the member left without him.
void releaseLocker(db::Connection& c, const QString& matricula);

// How INATIVA_ALUNO moves a member: as the member window's save does by
// default; batch() as the batch inactivation of defaulters does.
struct Inactivation {
    QDate SAIDA; // the exit date written; null: the row's own
    bool zeroEmptyDates = true; // an empty date goes in as the zero date
    QStringList notCopied; // columns the inactive row does not take
    bool exitEmail = true; // the exit e-mail queued here
    bool freeLocker = false; // the locker row released here
    bool deleteActive = true; // the active row deleted here
    static Inactivation batch(const QDate& SAIDA);
};
// The active row copied to AlunosInativos (classes and discount cleared), the
// portal row queued for removal, the exit e-mail, the follow-up lists, and
// the active row deleted.
void INATIVA_ALUNO(db::Posting& p, const QString& matricula, PortalQueue& portal, const Inactivation& how = {});
// The deletion log row.
void Grava_Aluno_Excluido(db::Posting& p, const QString& matricula, const QString& nome, const QString& receptionist);

// The suspension a member edit carries to the save.
struct SuspensionEdit {
    QDate start; // the start date as edited now
    QDate TRANCAMENTO_ANTERIOR; // the start when the change began
    QDate PRAZO; // end of the kept paid period; null: none
    int DIAS_CREDITO = 0;
    int DIAS_PRAZO = 0;
    QDate TRANCAMENTO_LIBERADO; // start of the suspension lifted in this change
    QDate REPASSE_ANTERIOR; // the repasse date when the change began
    bool REPASSE_USADO = false; // the repasse date became the end of the kept period
};
// The history rows of a suspension begun, moved, lifted or dropped, and the
// e-mail of a lifted one.
void HistoricoTrancamento(
    db::Posting& p, const MemberRow& member, const SuspensionEdit& s, const QDate& cashDate, const QString& receptionist);

} // namespace qv::members
