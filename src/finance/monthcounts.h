#pragma once
// The month's member counts and investment total, over a first and a last
// day (both taken at midnight, so a time of day on the last day falls
// outside). The month closing and the management reports share them.
#include "core/money.h"
#include "platform/db/connection.h"

#include <QDate>

namespace qv::finance {

// Members locked in the period: distinct members with a lock history row.
int TOTAL_TRANCAMENTO(db::Connection& c, const QDate& first, const QDate& last);
// Members enrolled in the period who have not left (no exit date).
int TOTAL_ALUNOS_NOVOS(db::Connection& c, const QDate& first, const QDate& last);
// Members who came back in the period: registered again on another day than
// their first enrolment.
int TOTAL_RETORNOS_ALUNOS(db::Connection& c, const QDate& first, const QDate& last);
// Members whose non-scholarship period ended in the month of `first` (by its
// month stamp) and who have no open non-scholarship period.
int TOTAL_EVASAO_ALUNOS(db::Connection& c, const QDate& first, const QDate& last);
// Amount paid in the period on payables of an investment type.
Money TOTAL_INVESTIMENTO(db::Connection& c, const QDate& first, const QDate& last);

} // namespace qv::finance
