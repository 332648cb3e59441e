#pragma once
// A current account's balance and statement, derived from its six kinds of
// movements: transfers in and out, deposits, payables paid from it, returned
// cheques charged to it and card credits paid into it. Nothing is written.
#include "core/money.h"
#include "finance/keptbalances.h"
#include "platform/db/connection.h"
#include "platform/report/report.h"

#include <QDate>
#include <QList>

namespace qv::finance {

struct StatementLine {
    QDate data;
    QString descricao;
    QChar tipo; // 'C' credit, 'D' debit
    Money valor;
};

struct Statement {
    Money opening; // PCurSaldoAntrior: the balance before the first day
    QList<StatementLine> lines;
};

// The balance of every movement dated before `before` (not included): the
// sums kept at the start of its month and the movements since.
Money accountBalanceBefore(db::Connection& c, const QString& account, const QDate& before);
// The same added up from every movement, nothing kept read or written.
Money accountBalanceFromMovements(db::Connection& c, const QString& account, const QDate& before);
// The six sums of the movements dated from `since` (invalid: from the first)
// up to `before`, not included.
KeptSums accountSumsBetween(db::Connection& c, const QString& account, const QDate& since, const QDate& before);
// The balance as of today, today's movements included.
Money accountBalance(db::Connection& c, const QString& account);
// The opening balance and the lines of a period, by date (ties: transfers
// in, transfers out, deposits, payables, returned cheques, cards). A period
// without a movement has one line "Período sem movimento" dated today.
Statement RELATORIO_CONTA_CORRENTE(db::Connection& c, const QString& account, const QDate& first, const QDate& last);

// The bank, agency and number as the layouts print them.
struct AccountHeading {
    QString banco; // NUMEROBANCO - NOMEBANCO
    QString agencia;
    QString conta;
};
AccountHeading accountHeading(db::Connection& c, const QString& account);

namespace TFRMREIMPSALDOEXTRATOCONTACORRENTE {
// "Extrato Conta Corrente": the previous balance, then each line with its
// credit or debit and the running balance.
report::Document statementDocument(const Statement& s, const AccountHeading& h, const QString& first, const QString& last);
// "Saldo Conta Corrente": one block with the balance.
report::Document balanceDocument(const Money& balance, const AccountHeading& h);
} // namespace TFRMREIMPSALDOEXTRATOCONTACORRENTE

} // namespace qv::finance
