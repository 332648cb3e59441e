#pragma once
#include "core/money.h"
#include "platform/db/connection.h"
#include "platform/report/document.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <vector>

// The billing statement of a month range of one year, or of a free period:
// money taken per kind, supplies and withdrawals, receivables and payables,
// and for a single month the membership's head counts.

namespace qv::reports {

// Competência: fees, plans, activities and lockers by the month they pay;
// Recebido: by the day they were paid.
enum class BillingKind { Competencia, Recebido };

struct BillingChoice {
    BillingKind kind = BillingKind::Competencia;
    // The two dates instead of the months (always Recebido).
    bool byPeriod = false;
    QString firstMonth, lastMonth, year; // "mm", "mm", "yyyy"
    QDate first, last; // byPeriod only

    QDate periodFirst() const;
    // The last day of the final month (29/02 in a leap year), or the last date.
    QDate periodLast() const;
    bool singleMonth() const { return firstMonth == lastMonth; }
};

// One line of a payer list: an activity, fee or plan and how many paid it.
struct PayerCount {
    QString code;
    QString description;
    int quantity = 0;
};

struct BillingFigures {
    Money matricula, medica, funcional, reavaliacao, nutricionista, trancamento, outros, armario, mensal, plano, shop;
    Money suprimento, sangria, areceber, apagar, investimento;
    int pagantesMensal = 0, pagantesPlano = 0;
    // Single month of Competência only; else 0.
    int inadimplentes = 0, acessoLivre = 0, bolsistas = 0;
    int novos = 0, retornos = 0, trancados = 0, evasao = 0;
    QList<PayerCount> activities, fees, plans;

    int payers() const { return pagantesMensal + pagantesPlano; }
    Money receipts() const;
    Money extra() const { return suprimento - sangria; }
    Money received() const { return receipts() + areceber + suprimento; }
    Money paid() const { return sangria + apagar + investimento; }
    Money balance() const { return received() - paid(); }
    // Investment payables are not taken off.
    Money billing() const { return received() - sangria - apagar; }
    Money ticket() const;
    Money breakEven() const;
    int membersInMonth() const { return payers() + inadimplentes + bolsistas + acessoLivre; }
};

// Reads every figure; writes nothing. Failures throw db::DbError.
BillingFigures RELATORIO_MENSAL(db::Connection& c, const BillingChoice& choice);

// Members enrolled in the period, whether they left since or not.
int TOTAL_ALUNOS_NOVOS(db::Connection& c, const QDate& first, const QDate& last);
// Members whose non-scholarship period ended in the month of `day` and who
// did not open a new one in that month.
int TOTAL_EVASAO_ALUNOS(db::Connection& c, const QDate& day);
// The same for each of the months from first's on: year * 100 + month -> the count.
QHash<int, int> evasionByMonth(db::Connection& c, const QDate& first, int months);
// A statement grouped by month, as Y and M: per column asked for,
// year * 100 + month -> its value.
std::vector<QHash<int, int>> byMonth(db::Connection& c, const QString& sql, const db::Params& params, const QStringList& columns);

// "Relatório Descriminado": the statement, then for one month the payers per
// fee and per plan.
report::Document TFRMREIMPMENSAL(const BillingChoice& choice, const BillingFigures& figures);

} // namespace qv::reports
