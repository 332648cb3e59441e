/*
 * Checks two kinds of staff list read from the database: the text items offered for a choice, and
 * the teachers. The fixture adds rows with a code and a name, and the tests compare what
 * staffKind, staffItems and teacherList return. staffKind follows a setting in Sacvar2, while
 * staffItems is told the kind by its caller, so the test changes the setting and passes the
 * matching kind itself.
 */
#include "platform/db/rows.h"
#include "shell/stafflist.h"
#include "support/dbfixture.h"

// Its own namespace: the folder's test files are compiled together.
namespace stafflist_dbtest {

using namespace qv;
using namespace qv::shell;

namespace {

class StaffList : public test::DbTest {
protected:
    void insert(const char* table, const char* code, const char* name)
    {
        // The name is read as UTF-8 because texts such as GERÊNCIA carry accents; the table and
        // the code are plain ASCII.
        db::insertRow(db(), QString::fromLatin1(table),
            { { QStringLiteral("CODIGO"), QString::fromLatin1(code) }, { QStringLiteral("NOME"), QString::fromUtf8(name) } });
    }
};

TEST_F(StaffList, ReceptionistsWhenTheCashIsKeptPerReceptionistElseUsers)
{
    // 07 goes in before 02, so the order 02, 07 expected at the end must come from the list and
    // not from the inserts.
    insert("Operadores", "07", "JOANA");
    insert("Operadores", "02", "PAULO");
    insert("Usuarios", "05", "GERÊNCIA");
    db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Não'"));
    EXPECT_EQ(staffKind(db()), StaffKind::Users);
    const QStringList users = staffItems(db(), StaffKind::Users, QStringLiteral("TODOS"));
    EXPECT_EQ(users.first(), QStringLiteral("TODOS"));
    EXPECT_TRUE(users.contains(QStringLiteral("05 - GERÊNCIA")));
    EXPECT_FALSE(users.contains(QStringLiteral("07 - JOANA")));
    EXPECT_TRUE(staffItems(db(), StaffKind::Users, QStringLiteral("TODOS")).contains(QStringLiteral("99 - MASTER")));
    // The last argument, false, drops 99 - MASTER, which is otherwise listed although this test
    // adds no such user.
    EXPECT_FALSE(staffItems(db(), StaffKind::Users, QStringLiteral("TODOS"), false).contains(QStringLiteral("99 - MASTER")));
    db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Sim'"));
    EXPECT_EQ(staffKind(db()), StaffKind::Receptionists);
    EXPECT_EQ(staffItems(db(), StaffKind::Receptionists, QStringLiteral("XX - Todos")),
        QStringList({ QStringLiteral("XX - Todos"), QStringLiteral("02 - PAULO"), QStringLiteral("07 - JOANA") }));
}

} // namespace

namespace {

TEST_F(StaffList, TeachersAreCurrentEmployeesWithProfInTheirTitleAsStored)
{
    struct Case {
        const char* matricula;
        const char* cargo;
        bool dismissed;
        bool teacher;
    };
    // PROF. NATAÇÃO passes because the title need only contain PROF, while Prof fails because case
    // counts. 0000000004 has the title but also a dismissal date, and nullptr leaves CARGO out of
    // the insert.
    const Case cases[] = { { "0000000003", "PROFESSOR", false, true }, { "0000000001", "PROF. NATAÇÃO", false, true },
        { "0000000002", "Prof", false, false }, { "0000000004", "PROFESSOR", true, false },
        { "0000000005", "RECEPCAO", false, false }, { "0000000006", nullptr, false, false } };
    for (const Case& c : cases) {
        db::Values row { { QStringLiteral("MATRICULA"), QString::fromLatin1(c.matricula) },
            { QStringLiteral("NOME"), QStringLiteral("N") + QString::fromLatin1(c.matricula).right(1) } };
        if (c.cargo)
            row.append({ QStringLiteral("CARGO"), QString::fromUtf8(c.cargo) });
        if (c.dismissed)
            row.append({ QStringLiteral("DATA_DEMISSAO"), QDate(2024, 1, 2) });
        db::insertRow(db(), QStringLiteral("Funcionarios"), row);
    }
    QStringList got;
    for (const StaffMember& m : teacherList(db()))
        got << m.code + u'-' + m.name;
    // 3 was inserted before 1, so the list does its own sorting.
    EXPECT_EQ(got, QStringList({ QStringLiteral("0000000001-N1"), QStringLiteral("0000000003-N3") }));
}

} // namespace

} // namespace stafflist_dbtest
