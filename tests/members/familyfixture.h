#pragma once
#include "core/clock.h"
#include "memberfixture.h"
#include "refusewrites.h"
#include "support/dbfixture.h"
#include "support/messages.h"

#include <QDir>
#include <QWidget>
#include <functional>
#include <initializer_list>

// What the dependants and reactivation tests share: every row of the tables
// a posting touches, so that a refused write can be shown to leave all of
// them as they were.
class FamilyFixture : public MemberFixture {
protected:
    void SetUp() override
    {
        MemberFixture::SetUp();
        logInAtBranch();
        qv::test::messages().clear();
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

    QStringList snapshot(std::initializer_list<const char*> tables) { return rowsOf(tables); }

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
