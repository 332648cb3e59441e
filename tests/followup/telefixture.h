/*
 * Builds the state a telephone list's test starts from and reads back what a list or a query
 * gives. SetUp prepares the database, the globals and the recorded messages; a test then adds its
 * rows through the helpers, which end in insert(). Days are reckoned from kToday, the day clock_
 * also holds.
 */
#pragma once
// Members, accesses and follow-up rows for the telephone lists' tests: the
// clock on 20/05/2024, user "01" on branch "01".
#include "core/clock.h"
#include "core/globals.h"
#include "followup/telecall.h"
#include "listfixture.h"
#include "members/memberlookups.h"
#include "platform/db/rows.h"
#include "platform/ui/keyboard.h"
#include "support/dbfixture.h"
#include "support/messages.h"

#include <QWidget>

namespace qv::test {

using namespace qv::followup;

inline const QDate kToday(2024, 5, 20);

class TeleTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().FILIAL_ATUAL = QStringLiteral("01");
        globals().USUARIO_ATUAL = "01";
        ui::installDeskKeys();
        messages().clear();
    }
    void insert(const char* table, const db::Values& values) { db::insertRow(db(), QString::fromLatin1(table), values); }
    // An active member, in the active table and its mirror.
    void member(const QString& number, const QString& name, const db::Values& more = {})
    {
        const db::Values v = withOverrides(
            { { QStringLiteral("MATRICULA"), number }, { QStringLiteral("NOME"), name }, { QStringLiteral("BOLSISTA"), 0 } },
            more);
        // Both tables start with the same row; a test can then change or empty one of them without
        // touching the other.
        for (const char* t : { "AlunosAtivos", "ALUNOS" })
            insert(t, v);
    }
    void access(
        const QString& number, const QDate& day, const QVariant& status = QStringLiteral("L"), const QTime& time = QTime(8, 0))
    {
        // HORA carries the whole date and time, by default 08:00 of the given day, beside the
        // plain day in DATA.
        insert("Acesso",
            { { QStringLiteral("MATRICULA"), number }, { QStringLiteral("DATA"), day },
                { QStringLiteral("HORA"), QDateTime(day, time) }, { QStringLiteral("STATUS"), status } });
    }
    void logRow(const char* table, const QVariant& number, const QString& status, const QDate& day = kToday)
    {
        insert(table,
            { { QStringLiteral("MATRICULA"), number }, { QStringLiteral("STATUS"), status }, { QStringLiteral("Data"), day } });
    }
    // The members that meet the condition, by number.
    QStringList listed(const followup::Candidates& c)
    {
        members::MemberList list(db());
        list.setCondition(c.condition, c.params);
        QStringList out;
        // A condition that no member meets gives no first row; the result is then an empty list
        // and first is not dereferenced.
        const auto first = list.first();
        if (!first)
            return out;
        for (const members::MemberRow& r : list.after(*first, 100, true))
            out << r.value(QStringLiteral("MATRICULA")).toString();
        return out;
    }
    QVariant value(const QString& sql, const db::Params& params = {}) { return db().scalar(sql, params); }

    // Both overrides are built with the fixture object, so they are in place before SetUp writes
    // the globals.
    GlobalsOverride state_;
    ClockOverride clock_ { QDateTime(kToday, QTime(10, 0)) };
};

} // namespace qv::test
