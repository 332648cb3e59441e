#pragma once
// What the back-office tests share: a fresh database, user "07" on the
// branch "01", the clock on a fixed day, charts with a few types.
#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/ui/keyboard.h"
#include "support/dbfixture.h"
#include "support/messages.h"

#include <QDir>
#include <QWidget>

namespace qv::test {

class FinanceTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().FILIAL_ATUAL = QStringLiteral("01");
        globals().USUARIO_ATUAL = "07";
        ui::installDeskKeys();
        messages().clear();
    }
    void addType(const QString& table, const QString& tipo, const QString& descricao)
    {
        db::insertRow(db(), table, {{QStringLiteral("TIPO"), tipo}, {QStringLiteral("DESCRICAO"), descricao}});
    }
    QVariant value(const QString& sql, const db::Params& params = {}) { return db().scalar(sql, params); }
    int count(const QString& table, const QString& where = QStringLiteral("1 = 1"))
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    }
    // Rows as "v1|v2|..." texts.
    QStringList rows(const QString& sql)
    {
        QStringList out;
        db::Query q(db(), sql);
        q.exec();
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.sqlQuery().record().count(); ++i)
                cells << q.value(i).toString();
            out << cells.join(u'|');
        }
        return out;
    }
    static void screenshot(QWidget& w, const char* name)
    {
        const QByteArray folder = qgetenv("QV_SCREENS");
        if (folder.isEmpty())
            return;
        settle();
        w.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
    }

    GlobalsOverride state_;
    ClockOverride clock_{QDateTime(QDate(2025, 6, 15), QTime(10, 0))};
};

} // namespace qv::test
