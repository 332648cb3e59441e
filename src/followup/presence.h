#pragma once
#include "platform/db/builtquery.h"
#include "platform/db/dialect.h"
#include "platform/report/rows.h"

#include <QDate>
#include <QString>
#include <memory>

// Who comes to the academy: the active members absent for some days, and
// the month's presence of each member day by day.
namespace qv::followup {

// ---------------------------------------------------------------- absent members

enum class AbsentOrder { Number, Name, DaysAscending, DaysDescending };

struct AbsentChoice {
    int days = 1; // absent for at least so many days (1 to 99)
    AbsentOrder order = AbsentOrder::Number;
    bool payersOnly = true; // "Pagantes": the current month paid
    bool email = false; // the e-mail run: members who accept e-mail only
    QDate today;
};

// (The day count typed is read by absentDays of telecall.h.)
// The active members, neither locked nor scholarship holders, whose latest
// access lies the choice's days or more before today. Columns: MATRICULA,
// NOME, DATA (the latest access), TELEFONE, EMAIL, TELEFONECOM,
// TELEFONE_CELULAR, RADIO, ENDERECO, BAIRRO, ESTADO, CEP, OBSERVACAO.
db::BuiltQuery ALUNOS_AUSENTES(const db::Dialect& d, const AbsentChoice& c);
// TOTALDIAS: whole days from the latest access to today.
int daysAbsent(const QDate& latest, const QDate& today);

// ---------------------------------------------------------------- presence

// "Detalhado" by activity, monthly fee or plan; None the plain grid.
enum class PresenceBy { None, Activity, Fee, Plan };

struct PresenceChoice {
    int month = 1;
    int year = 2000;
    bool payersOnly = true; // "Pagantes": the month paid
    bool scholarship = false; // "Bolsistas": scholarship holders only
    bool byName = false;
    PresenceBy by = PresenceBy::None;
    QString code; // the activity, fee or plan; "99" or "999" every one
    bool email = false;
};

// The code that stands for every activity ("99"), fee or plan ("999").
QString allCode(PresenceBy by);
// One row per member (and code) and day present in the month: DATA,
// MATRICULA, NOME, TELEFONE, EMAIL, ENDERECO, BAIRRO, ESTADO, CEP (and
// CODIGO, DESCRICAO), ordered by (code,) member and day.
db::BuiltQuery PRESENCA_ALUNOS(const db::Dialect& d, const PresenceChoice& c);

// The presence rows folded into one line per member (and code): the
// member's columns and D01 to D31, "P" on the days present. Reads its
// source once, one member ahead.
class PresenceLines final : public report::RowSource {
public:
    PresenceLines(report::RowSource& days, bool byCode);
    bool next(report::Row& row) override;

    // The day cell's column: "D01" to "D31".
    static QString dayColumn(int day);

private:
    report::RowSource& days_;
    bool byCode_;
    report::Row ahead_;
    bool haveAhead_ = false;
    bool started_ = false;
    std::shared_ptr<const report::Row::Columns> columns_;
};

} // namespace qv::followup
