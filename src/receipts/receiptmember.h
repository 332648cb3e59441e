#pragma once
#include "core/money.h"
#include "platform/db/connection.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace qv::settingsdata {
class ParameterRow;
}

namespace qv::receipts {

// The active member served at the desk, as the receipt reads him.
struct DeskMember {
    QString matricula;
    QString nome;
    QString planos;
    QString modalidade;
    QString convenio;
    QString armario;
    bool hasArmario = false;
    bool bolsista = false;
    Money pendencia;
    QString mensagem;
    double desconto = 0;
    QDate nascimento;
    QDate cadastrado;
    QDate dataMedica;
    QDate dataFuncional;
    bool saida = false;
    int diaVencimento = 0;
    QDate liberadoTrancamento; // the last lock's release; invalid = never
    bool trancado = false; // a lock date is set
    std::array<QString, 6> turmas;
    bool hasClass() const;
};

// Only members without an exit date are seen at the desk. Throws db::DbError.
std::optional<DeskMember> findDeskMember(db::Connection& c, const QString& matricula);

// A row of the member grid.
struct MemberRow {
    QString matricula;
    QString nome;
};
// The grid from a key on, in number or name order, at most limit rows: the
// first row is where the cursor stands (the key itself, or the next one).
// Names are ordered and compared as the member window orders them, case and
// accents aside.
QList<MemberRow> memberRowsFrom(db::Connection& c, bool byName, const QString& key, int limit);
// The name of the first member, in the grid's name order, whose name begins
// with the typed text; none when nobody's does.
std::optional<QString> firstNameFrom(db::Connection& c, const QString& typed);

struct CatalogueRow;
// The member's activities all exist and their number is the one of his plan
// (or, without a plan, of his fee type). The plan (or fee) row it reads goes
// to `line` when asked.
bool VERIFICA_ATIVIDADES_CADASTRO(db::Connection& c, const QString& matricula, const QString& plano, const QString& mensalidade,
    std::optional<CatalogueRow>* line = nullptr);

// A lock of membership still in force.
bool memberLocked(db::Connection& c, const QString& matricula);

// The notices of expired evaluations ("Avaliação Vencida !" / "Médica", ...),
// as text and detail, in the order they are shown.
QList<QPair<QString, QString>> expiredEvaluations(
    const settingsdata::ParameterRow& sacvar, const DeskMember& m, const QDate& businessDay);

// "Valor pendente R$ 12,30", and the description of his latest pending debt
// when there is one; hasRow tells which.
QString pendingDebtDetail(db::Connection& c, const DeskMember& m, bool* hasRow = nullptr);

// The member is a holder: he has rows in AlunosDependentes.
bool hasDependants(db::Connection& c, const QString& matricula);
// A holder's dependants in number order, each with his active row (exit
// date included); none when he is not among the active members.
struct HolderDependant {
    QString matricula;
    std::optional<DeskMember> member;
};
QList<HolderDependant> holderDependants(db::Connection& c, const QString& holder);
// The member is somebody's dependant.
bool isDependant(db::Connection& c, const QString& matricula);

// RECEB rows of the member with a plan filled in (NULL and '' are no plan).
int paidPlanMonths(db::Connection& c, const QString& matricula);

// The lines of the activities list: plan or fee, activities, classes.
QStringList ATIVIDADES(db::Connection& c, const DeskMember& m);

// The member's photo: none without a FotosAlunos row; an empty array for a
// row without a picture.
std::optional<QByteArray> memberPhoto(db::Connection& c, const QString& matricula);

// The workstation's last cash register: its opening date is the business
// date of every receipt. None when the workstation never opened one.
// (Belongs with the cash helpers; kept here until they have it.)

// The fee types and plans, in code order, for the change lists.
struct CatalogueRow {
    QString codigo;
    QString descricao;
    Money valor;
    int meses = 0;
    int numero = 0;
    Money valorPilates;
    double desconto = 0; // a fee type's discount on the activities
};
QList<CatalogueRow> planRows(db::Connection& c);
QList<CatalogueRow> feeRows(db::Connection& c);
std::optional<CatalogueRow> findPlan(db::Connection& c, const QString& codigo);
std::optional<CatalogueRow> findFee(db::Connection& c, const QString& codigo);
// The agreement's discount percentage; none when the code is not registered.
std::optional<double> agreementPercent(db::Connection& c, const QString& codigo);
// The fee type's discount on the activities; none when the type is not registered.
std::optional<double> feeTypeDiscount(db::Connection& c, const QString& codigo);
// What the member's activities cost together (an activity not registered costs nothing).
Money activitiesTotal(db::Connection& c, const QString& matricula);

// The member's note written to his AlunosAtivos and Alunos rows together;
// the table whose write failed (then neither is written), or empty.
QString saveMemberNote(db::Connection& c, const QString& matricula, const QString& note);

// A receptionist's name by code; none when not registered.
std::optional<QString> receptionistName(db::Connection& c, const QString& codigo);

} // namespace qv::receipts
