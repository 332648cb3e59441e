#pragma once
#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "refusewrites.h"
#include "support/dbfixture.h"
#include "support/messages.h"

#include <QDir>
#include <QWidget>
#include <functional>
#include <initializer_list>

// What the dependants and reactivation tests share: rows written by column
// name, a settings switch, and every row of the tables a posting touches, so
// that a refused write can be shown to leave all of them as they were.
class FamilyFixture : public qv::test::DbTest {
protected:
    using Row = QList<QPair<const char*, QVariant>>;

    void SetUp() override
    {
        DbTest::SetUp();
        qv::LoginGlobals& g = qv::globals();
        g.USUARIO_ATUAL = QStringLiteral("99");
        g.FILIAL_ATUAL = QStringLiteral("01");
        g.NUMERO_CLIENTE = 7;
        g.CONTROLE2_AGENDAMENTOAULAPORTAL = QStringLiteral("Não");
        qv::test::messages().clear();
    }

    void insert(const char* table, const Row& values)
    {
        qv::db::Values v;
        for (const auto& [c, value] : values)
            v.append({ QString::fromLatin1(c), value });
        qv::db::insertRow(db(), QString::fromLatin1(table), v);
    }
    void setting(const char* table, const char* column, const QVariant& value)
    {
        db().exec(QStringLiteral("UPDATE %1 SET %2 = :V").arg(QLatin1String(table), QLatin1String(column)), { { ":V", value } });
    }
    QVariant scalar(const QString& sql) { return db().scalar(sql); }
    int count(const char* table, const QString& where = QString())
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM %1%2")
                          .arg(QLatin1String(table), where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where))
            .toInt();
    }

    // With QV_SCREENS set, the window as the desk sees it, saved there.
    static void screenshot(QWidget& w, const char* name)
    {
        const QByteArray folder = qgetenv("QV_SCREENS");
        if (folder.isEmpty())
            return;
        qv::test::settle();
        w.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
    }

    QStringList snapshot(std::initializer_list<const char*> tables)
    {
        QStringList names;
        for (const char* table : tables)
            names << QString::fromLatin1(table);
        return qv::test::tableRows(db(), names);
    }

    // Each write refused in turn: the posting fails, names the table, and
    // the tables are as they were.
    struct Fault {
        const char* table;
        const char* write;
        const char* detail;
    };
    template <size_t N>
    void expectEveryFaultChangesNothing(
        const Fault (&faults)[N], std::initializer_list<const char*> tables, const std::function<bool()>& post)
    {
        qv::test::LoggedErrors logged;
        for (const Fault& f : faults) {
            SCOPED_TRACE(std::string(f.table) + " " + f.write);
            const QStringList before = snapshot(tables);
            qv::test::messages().clear();
            schemaChanged();
            {
                RefuseWrites refuse(db(), QString::fromLatin1(f.table), QString::fromLatin1(f.write));
                EXPECT_FALSE(post());
            }
            EXPECT_EQ(db().transactionDepth(), 0);
            EXPECT_EQ(snapshot(tables), before);
            ASSERT_FALSE(qv::test::messages().shown().isEmpty());
            EXPECT_EQ(qv::test::messages().shown().back().text, QStringLiteral("Gravando na tabela !"));
            EXPECT_EQ(qv::test::messages().shown().back().detail, QString::fromLatin1(f.detail));
        }
    }
};
