#pragma once
#include "platform/db/connection.h"
#include "platform/report/document.h"
#include "reports/builtquery.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <memory>
#include <optional>

namespace qv::report {
class Report;
}

// The evaluations of a period: those booked at the desk, day by day, and those
// done in the evaluation program's own database, per evaluator and exam date.

namespace qv::reports {

// ---- booked at the desk

// RGFILTRO: the booking table of each kind, in the order the radio lists them.
enum class EvaluationKind { Medica, Funcional, Nutricional };

// RELATORIO_AGENDADO: the kind's bookings with the member's name (NOME) and the
// evaluator's (PROFESSOR), by DATA and HORA. A booking whose member or
// evaluator is missing is not listed.
BuiltQuery RELATORIO_AGENDADO(EvaluationKind kind, const QDate& first, const QDate& last, const db::Dialect& d);
QString bookedTitle(EvaluationKind kind);
// TFRMREIMPAVALIACAOAGENDADA.
std::unique_ptr<report::Report> bookedLayout(EvaluationKind kind, const QString& firstText, const QString& lastText);
// Printed also when empty. Throws db::DbError.
report::Document bookedDocument(db::Connection& c, EvaluationKind kind, const QDate& first, const QDate& last,
    const QString& firstText, const QString& lastText);

// ---- done in the evaluation program's database

// Its data-link file in the SA folder. The program never creates that database.
inline const QString kEvaluationLink = QStringLiteral("Brastavel.udl");
inline const QString kAllEvaluators = QStringLiteral("TODOS");

// QRYAVALIADOR: "TODOS", then "code - name" of each user in code order. Throws db::DbError.
QStringList evaluatorItems(db::Connection& evaluations);
// RELATORIO_AVALIACAO: the rows of the period whose evaluator has a user row,
// by evaluator and exam date; evaluator is "TODOS" or an item of the list.
BuiltQuery RELATORIO_AVALIACAO(const QDate& first, const QDate& last, const QString& evaluator, const db::Dialect& d);

// The names of the members the evaluation program numbers, read from the main
// database. That program keeps its own text for the number, so it is never
// put into the statement: a number of digits is padded to 10 and bound, and
// anything else names nobody. Each number is looked up once.
class EvaluatedMemberNames {
public:
    explicit EvaluatedMemberNames(db::Connection& main)
        : c_(main)
    {
    }
    // The member's name; "Excluido" when there is none. Throws db::DbError.
    QString nameOf(const QString& number);
    // The stored number a text from the other program stands for; none when
    // it is not a number of at most 10 digits (leading zeros aside).
    static std::optional<QString> storedNumber(const QString& number);
    // A look-up failed: the main database, not the other one, is at fault.
    bool failed() const { return failed_; }

private:
    db::Connection& c_;
    QHash<QString, QString> known_;
    bool failed_ = false;
};

// TFRMREIMPAVALIACAOFEITA; the member's name comes from names.
std::unique_ptr<report::Report> doneLayout(EvaluatedMemberNames& names, const QString& firstText, const QString& lastText);
// The done evaluations laid out over a query already run on the evaluation
// database (run here); none when it has no row. Throws db::DbError, from a
// name look-up when names.failed() says so.
std::optional<report::Document> doneDocument(
    db::Query& done, EvaluatedMemberNames& names, const QString& firstText, const QString& lastText);

} // namespace qv::reports
