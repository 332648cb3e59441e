#pragma once
#include "platform/db/connection.h"
#include "support/dbfixture.h"

// While it lives, the database refuses one kind of write (INSERT, UPDATE or
// DELETE) on one table, as a full disk or a lost lock would at that step.
// When given, only the rows that meet the condition (NEW.MATRICULA = '…')
// are refused. The test tells its fixture that the schema changed (a trigger
// was added).
class RefuseWrites {
public:
    RefuseWrites(qv::db::Connection& db, const QString& table, const QString& write, const QString& when = QString())
        : db_(db)
        , table_(table)
    {
        const QString only = when.isEmpty() ? QString() : QStringLiteral(" WHEN (%1)").arg(when);
        if (db.engine() == qv::db::Engine::SQLite) {
            db.exec(QStringLiteral("CREATE TRIGGER QV_RECUSA BEFORE %1 ON %2%3 BEGIN SELECT RAISE(ABORT, 'recusado'); END")
                        .arg(write, table, only));
        } else {
            db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION qv_recusa() RETURNS trigger AS "
                                   "$$ BEGIN RAISE EXCEPTION 'recusado'; END $$ LANGUAGE plpgsql"));
            db.exec(QStringLiteral("CREATE TRIGGER qv_recusa BEFORE %1 ON %2 FOR EACH ROW%3 EXECUTE FUNCTION qv_recusa()")
                        .arg(write, table, only));
        }
    }
    ~RefuseWrites()
    {
        db_.exec(db_.engine() == qv::db::Engine::SQLite ? QStringLiteral("DROP TRIGGER QV_RECUSA")
                                                        : QStringLiteral("DROP TRIGGER qv_recusa ON %1").arg(table_));
    }
    RefuseWrites(const RefuseWrites&) = delete;
    RefuseWrites& operator=(const RefuseWrites&) = delete;

private:
    qv::db::Connection& db_;
    QString table_;
};
