#pragma once
#include "platform/db/connection.h"

#include <QDate>
#include <QList>
#include <QStringList>

namespace qv::followup {

// One follow-up record whose calls of a month are released: the person
// becomes a candidate of the list again.
struct ReleasedList {
    QString table;
    QString edit; // its months edit
    QString caption;
    QString detail; // of "Fim de Processo !", the month after it
    QString monthFormat; // "MM-yyyy" or "MM/yyyy"
};
// In the order they are released.
const QList<ReleasedList>& releasedLists();

// ProdutividadeRec's columns: the delay in days of each list.
inline const char* const kDelayColumns[] = { "Ausentes", "Evasao", "Novos", "Retornos", "Visitantes", "Inadimplentes" };

// The months typed per list, read before anything is released: blanks
// dropped, an empty edit is 0.
QList<int> releaseMonths(const QStringList& typed);
// The month that lies n months before today (the day clamped to its length).
QDate releasedMonth(const QDate& today, int months);

// Releases each list whose months are not 0, each on its own, telling each
// one released ("Fim de Processo !"); a failure is told with the table and
// stops the run, the lists before it staying released. False on a failure.
bool releaseCalls(db::Connection& c, const QList<int>& months);

} // namespace qv::followup
