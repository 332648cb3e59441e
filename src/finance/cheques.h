#pragma once
// Cheques taken at the desk: the return mark, the back office's changes of
// value, date and observation, and the listings and reports over them.
#include "core/money.h"
#include "platform/db/connection.h"
#include "platform/db/posting.h"
#include "platform/report/report.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <optional>

namespace qv::finance {

// A cheque's payment-form row as the cheque grids show it.
struct ChequeRow {
    qint64 id = 0;
    QString matricula;
    QString ncheque;
    QDate movimento; // DATA_PAGTO
    QDate vencimento; // DATA_TROCA, the due date as posted
    QDate dataTroca; // DATA_VENCIMENTO, the date the back office may change
    Money valor;
    QString baixa; // BAIXACHEQUE
    QString conta; // CONTA_CORRENTE
    QString obs;
    QVariant orderKey; // where the next page starts
};

// Which cheques a grid lists: those of a period on one date column; the
// return grid lists returned and not returned alike, the observation grid
// the not returned only. Cash withdrawals are never listed; a cheque of no
// operation is.
struct ChequeListing {
    QString dateColumn; // DATA_TROCA, DATA_PAGTO or DATA_VENCIMENTO
    bool notReturnedOnly = false;
    bool byMember = false; // ordered by member (else by the date)
    QDate first, last; // both at midnight
};

// The page of at most `limit` rows after `after` (none: from the first).
QList<ChequeRow> chequePage(db::Connection& c, const ChequeListing& listing, const ChequeRow* after, int limit);
// The first listed row of a member, or none.
std::optional<ChequeRow> firstChequeOf(db::Connection& c, const ChequeListing& listing, const QString& matricula);

// One cheque as it stands now; none when it is gone.
std::optional<ChequeRow> chequeRow(db::Connection& c, qint64 id);

// The return mark as it stands in the database: 'X' goes off together with
// the account; anything else becomes 'X', with the account chosen (if any).
// The user who changed it is stamped either way.
db::PostingResult toggleReturnMark(db::Connection& c, qint64 id, const std::optional<QString>& account);
// The account chosen for a cheque, written alone.
db::PostingResult saveChequeAccount(db::Connection& c, qint64 id, const QString& account);

// What the back office changed of a cheque; only these columns are written.
struct ChequeEdit {
    std::optional<Money> valor;
    std::optional<QDate> dataTroca; // DATA_VENCIMENTO
    std::optional<QString> obs;
    bool isEmpty() const { return !valor && !dataTroca && !obs; }
};
// Every edit in one posting ("Gravando na tabela !" / "Formarecebe").
db::PostingResult saveChequeEdits(db::Connection& c, const QHash<qint64, ChequeEdit>& edits);

// The returned cheques of a period, on the movement or the (changed) due
// date, of one member when given, by member number or by name.
db::Query RELATORIO_CHEQUES_DEVOLVIDOS(
    db::Connection& c, bool byDue, const QDate& first, const QDate& last, const QString& matricula, bool byName);
// "Relatório de Cheques Devolvidos por Data do Movimento" / "... do Vencimento".
QString returnedChequesTitle(bool byDue);
void TFRMIMPCHEQUESDEVOLVIDOS(report::Report& r, bool byDue, const QString& first, const QString& last);
// A listing of cheques grouped on one date column, printing the other date
// beside each cheque; the group's and the period's count and sum.
void chequesByDateReport(report::Report& r, const QString& groupColumn, const QString& groupCaption, const QString& dateColumn,
    const QString& dateCaption, const QString& first, const QString& last);

// The cheques not returned of a period, for the observation report; order 0
// by member, 1 by name, 2 by the date alone.
db::Query RELATORIO_CHEQUES_OBS(db::Connection& c, bool byDue, const QDate& first, const QDate& last, int order);
QString observedChequesTitle(bool byDue);
void TFRMREIMPCHEQUESOBS(report::Report& r, bool byDue, const QString& first, const QString& last);

} // namespace qv::finance
