#pragma once
#include "core/money.h"
#include "members/memberlookups.h"

#include <QDate>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

namespace qv::members {

// What the two pages of a member edit and their pickers share until the
// member window saves or cancels.
struct MemberEdit {
    QString PLANO_ALUNO; // chosen plan; empty: none
    QString MENSALIDADE_ALUNO; // chosen fee type; empty (or "0"): none
    QString PLANO_ANTERIOR, MENSALIDADE_ANTERIOR;
    std::array<QString, 6> TURMAS_ANTERIORES;
    std::array<QString, 6> TURMAS_ESCOLHIDAS;
    bool ATUALIZA_TURMAS = false;
    Money VALOR_DINAMICO;
    bool ATIVIDADES_EXIBIDAS = false;
    bool ATIVIDADES_CONFIRMADAS = false;
    // The chosen activities as "code - description", kept sorted.
    QStringList LBCONFIRMADO;
    QStringList LBAUX_CONFIRMADO;
    int ATIVIDADES_PERMITIDAS = 0;
    int ATIVIDADES_ESCOLHIDAS = 0;
    // The second page was opened during this edit.
    bool secondPageVisited = false;

    bool hasFee() const { return !MENSALIDADE_ALUNO.isEmpty() && MENSALIDADE_ALUNO != u"0"; }
    // What the window's Confirma and Cancela leave behind them.
    void finish();
};

// The member columns of the six classes, A to F.
inline const std::array<QString, 6> kClassColumns = { QStringLiteral("TURMA_A"), QStringLiteral("TURMA_B"),
    QStringLiteral("TURMA_C"), QStringLiteral("TURMA_D"), QStringLiteral("TURMA_E"), QStringLiteral("TURMA_F") };

// ---------------------------------------------------------------- catalogue

// A plan or a monthly-fee type as the pickers show it.
struct PlanOrFee {
    QString code;
    QString descricao;
    int numero = 0; // activities it takes
    int meses = 0; // plans only
    Money valor;
    double desconto = 0; // fee types only
};
QList<PlanOrFee> plans(db::Connection& c);
QList<PlanOrFee> feeTypes(db::Connection& c);
std::optional<PlanOrFee> findCode(const QList<PlanOrFee>& items, const QString& code);

struct Activity {
    QString code;
    QString descricao;
    Money valor;
};
// Every registered activity in code order.
QList<Activity> registeredActivities(db::Connection& c);

// "01 - MUSCULAÇÃO"; and the code back from such an entry.
QString activityEntry(const QString& code, const QString& descricao);
QString activityCode(const QString& entry);
// Adds keeping the list in order.
void addSorted(QStringList& list, const QString& entry);
// The member's stored activities as entries; a code no longer registered
// shows as "Excluída".
QStringList storedActivities(db::Connection& c, const QString& matricula, const QList<Activity>& registered);
// The registered activities not among the chosen entries.
QStringList activityOptions(const QList<Activity>& registered, const QStringList& chosen);
// The values of the entries' activities, summed; unregistered codes add nothing.
Money activitiesSum(const QList<Activity>& registered, const QStringList& entries);

// ---------------------------------------------------------------- locker

enum class LockerState { None, Nonexistent, Occupied, Free };
struct LockerCheck {
    LockerState state;
    QString number; // three digits when it is a locker
};
// A typed locker: empty is none; 1 to 600 is a locker, written with three
// digits, free unless another member holds it.
LockerCheck checkLocker(db::Connection& c, const QString& typed, const QString& matricula);

// ---------------------------------------------------------------- classes

struct ClassRow {
    QString code;
    QString descricao;
    int maximo = 0;
    int ativos = 0;
    bool full() const { return ativos >= maximo; }
};
std::optional<ClassRow> findClass(db::Connection& c, const QString& code);
bool hasClasses(db::Connection& c);

// The classes panel's return: the first class (0 to 5) that is unknown, or
// full when it is not the member's own one, or chosen twice; -1 when all pass.
struct ClassesCheck {
    int index = -1;
    QString detail;
};
ClassesCheck checkChosenClasses(const std::array<QString, 6>& chosen, const std::array<QString, 6>& previous,
    const std::function<std::optional<ClassRow>(const QString&)>& find);

// ---------------------------------------------------------------- fields

// A due day of 1 to 31 with two digits; none for anything else.
std::optional<QString> dueDayText(const QString& typed);
// The re-evaluation after a functional evaluation: months later, the day
// kept or cut to the month's last.
QDate reevaluationDate(const QDate& funcional, int months);

} // namespace qv::members
