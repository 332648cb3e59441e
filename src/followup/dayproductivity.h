#pragma once
#include "platform/db/connection.h"
#include "platform/report/document.h"

#include <QDate>
#include <QList>
#include <QStringList>
#include <array>
#include <optional>

// The calls due today on each follow-up list: who is still to be called and
// how many were called today, for everybody or for one member of staff.

namespace qv::followup {

struct CallLog;

// The seven lists, in the order of the counters and of the call window's pages.
enum DayList { Absent, Dropouts, New, Returning, Visitors, DefaultersFee, DefaultersPlan, kDayLists };

// The delays of ProdutividadeRec, in days per list (the two defaulter lists
// share one); 0 or less, or none stored: the list is off.
using Delays = std::array<int, 6>;
// The row as stored: none where a delay is empty (or there is no row).
// Throws db::DbError.
using StoredDelays = std::array<std::optional<int>, 6>;
StoredDelays readStoredDelays(db::Connection& c);
// The delays the lists run by, an empty one being 0. Throws db::DbError.
Delays readDelays(db::Connection& c);
int delayOf(const Delays& d, DayList list);

// "XX": everybody.
inline const QString kEverybody = QStringLiteral("XX");

struct PendingRow {
    QString matricula, nome, usuario, recepcionista;
};

// The lists of one "Gerar dados"; the call window and the report read them
// and never run them again.
struct DayLists {
    QString code = kEverybody; // CODIGO_USUARIO_RECEPCIONISTA
    bool receptionists = false;
    QDate base;
    std::array<QList<PendingRow>, kDayLists> pending;
    std::array<int, kDayLists> done {};
    std::array<bool, kDayLists> run {};
    // PENDENCIAS_DO_DIA.
    int pendingCount(DayList l) const { return int(pending[l].size()); }
    bool anyPending() const;
};

// The log a list's calls are written to.
const CallLog& dayListLog(DayList list);
// The list's name in the report and in "Abertura de tabela !".
QString dayListTitle(DayList list);
QString dayListFailure(DayList list);

// Why a generation stopped: the text and detail to tell.
struct DayListsFailure {
    QString text;
    QString detail;
};

// Gera_Dados: each list whose delay is on, due base minus its delay; it only
// reads. Returns the failure to tell, if any; lists computed before it stay
// in `lists`.
std::optional<DayListsFailure> Gera_Dados(db::Connection& c, DayLists& lists, const QDate& base);

// TFRMIMPPRODUTIVIDADEUSUREC: one report per ticked list with pending rows;
// none when no part is left.
std::optional<report::Document> dayListsDocument(const DayLists& lists, const std::array<bool, kDayLists>& ticked);

} // namespace qv::followup
