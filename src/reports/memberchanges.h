#pragma once
#include "platform/report/document.h"
#include "reports/builtquery.h"

#include <QDate>
#include <memory>
#include <optional>

namespace qv::report {
class Report;
}

// Members' histories: the changes of fee or plan, the membership locks, and
// the migrations from one fee or plan to another.

namespace qv::reports {

// ---- changes of fee or plan

struct ChangeChoice {
    QDate first, last;
    QString firstMember, lastMember; // padded numbers, compared as text
    bool perMember = false; // RGFILTRO "Matrícula"; else per date
    bool byName = false; // RGORDENADO "Nome"
};
BuiltQuery RELATORIO_MUDANCA(const ChangeChoice& c, const db::Dialect& d);
// TFRMREIMPMUDANCA.
std::unique_ptr<report::Report> changesLayout(bool perMember, const QString& firstText, const QString& lastText);
// None without changes. Throws db::DbError.
std::optional<report::Document> changesDocument(
    db::Connection& c, const ChangeChoice& choice, const QString& firstText, const QString& lastText);

// ---- locks

struct LockChoice {
    QDate first, last;
    QString firstMember, lastMember;
    bool receptionists = false; // CONTROLEPORRECEPCIONISTA "Sim"
};
// The members with locks, as the window's list offers them.
inline const QString kLockedMembers = QStringLiteral("MATRICULA IN (SELECT H.MATRICULA FROM HistoricoTrancamento H)");
BuiltQuery RELATORIO_HISTORICO_TRANC(const LockChoice& c, const db::Dialect& d);
// TFRMREIMPHISTORICOTRANCAMENTO.
std::unique_ptr<report::Report> locksLayout(const LockChoice& c, const QString& firstText, const QString& lastText);
std::optional<report::Document> locksDocument(
    db::Connection& c, const LockChoice& choice, const QString& firstText, const QString& lastText);

// ---- migrations

inline const QString kFeesHeading = QStringLiteral("       Mensal");
inline const QString kPlansHeading = QStringLiteral("     Plano");
// The items of both lists: the fees' heading, the fees, the plans' heading,
// the plans. Throws db::DbError with the table that failed in failedTable.
QStringList migrationItems(db::Connection& c, QString* failedTable = nullptr);

struct MigrationChoice {
    QDate first, last;
    QString from, to; // exactly as listed
    bool byName = false;
};
BuiltQuery RELATORIO_MIGRACAO(const MigrationChoice& c, const db::Dialect& d);
// TFRMIMPMIGRACAO.
std::unique_ptr<report::Report> migrationLayout(const MigrationChoice& c, const QString& firstText, const QString& lastText);
std::optional<report::Document> migrationDocument(
    db::Connection& c, const MigrationChoice& choice, const QString& firstText, const QString& lastText);

} // namespace qv::reports
