/*
 * Checks the employee register below its windows: numbering, saving and deleting, the checks made
 * on typed fields, and the queries and report layout built on the stored rows. An employee spans
 * two tables, Funcionarios and FotosFuncionarios, and saveEmployee and deleteEmployee have to
 * change both or neither. The tests therefore compare snapshots of both tables around a refused
 * write. EmployeeQueries extends the Employees fixture with five people whose jobs, dates and
 * states are picked so that each filter gives a different, predictable list. Saved rows carry the
 * branch and client number from the globals, which the fixture sets before a test writes anything.
 */
#include "../members/refusewrites.h"
#include "support/dbfixture.h"
#include "support/messages.h"

#include "core/clock.h"
#include "core/globals.h"
#include "core/messages.h"
#include "members/fingerprintenrol.h"
#include "platform/report/output.h"
#include "platform/report/rows.h"
#include "staff/employeequeries.h"
#include "staff/employees.h"

#include <stdexcept>

// Its own namespace: the folder's test files are compiled together.
namespace employees_dbtest {

using namespace qv;
using namespace qv::staff;
using qv::test::messages;

namespace {

class Employees : public test::DbTest {
protected:
    // The two globals end up in the saved rows: 01 is stored as FILIAL, and 7 becomes the 007
    // inside the card number 9007000001. Messages are cleared because several tests look at the
    // last one shown.
    void SetUp() override
    {
        DbTest::SetUp();
        globals().FILIAL_ATUAL = QStringLiteral("01");
        globals().NUMERO_CLIENTE = 7;
        messages().clear();
    }

    // An employee as the register writes one.
    static EmployeeSave employee(const char* number, const char* name = "ANA LIMA", const char* job = "PROFESSOR")
    {
        // The insert flag and the photo keep their defaults: the save adds a new employee and
        // brings no picture. A test that changes an existing employee has to set insert to false.
        EmployeeSave s;
        s.employee = { { "MATRICULA", number }, { "NOME", name }, { "ENDERECO", "RUA A, 1" }, { "BAIRRO", "CENTRO" },
            { "CIDADE", "RIO" }, { "ESTADO", "RJ" }, { "CEP", "20040-002" }, { "SEXO", "F" }, { "CARGO", job },
            { "SALARIO", 1500.0 }, { "TIPO", "M" }, { "MENSALIDADE", 0.0 }, { "REPASSE", 0.0 }, { "TERCERIZADO", 0 },
            { "ESCOLARIDADE", "04" }, { "DATA_NASCIMENTO", QDate(1990, 3, 15) }, { "DATA_ADMISSAO", QDate(2020, 1, 2) },
            { "EMAIL", "ana@exemplo.com.br" } };
        return s;
    }

    // Flattens both tables into text lines in a fixed order, so that comparing two lists reveals
    // an added, lost or altered row. It covers the number, name, branch, card number and photo; a
    // change to another column would not show.
    QStringList snapshot()
    {
        QStringList rows;
        db::Query q(
            db(), QStringLiteral("SELECT MATRICULA, NOME, FILIAL, MATRICULACLIENTE FROM Funcionarios ORDER BY MATRICULA"));
        q.exec();
        while (q.next())
            rows << q.text(QStringLiteral("MATRICULA")) + u'|' + q.text(QStringLiteral("NOME")) + u'|'
                    + q.text(QStringLiteral("FILIAL")) + u'|' + q.text(QStringLiteral("MATRICULACLIENTE"));
        db::Query f(db(), QStringLiteral("SELECT MATRICULA, FOTO1 FROM FotosFuncionarios ORDER BY MATRICULA"));
        f.exec();
        while (f.next())
            rows << QStringLiteral("foto ") + f.text(QStringLiteral("MATRICULA")) + u'|'
                    + QString::fromLatin1(f.blob(QStringLiteral("FOTO1")));
        return rows;
    }

    // Counting tells a missing row, 0, from a row with an empty picture, 1, which reading the
    // photo alone could not.
    int photoRows(const char* number)
    {
        return db()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM FotosFuncionarios WHERE MATRICULA = :M"),
                { { QStringLiteral(":M"), number } })
            .toInt();
    }
};

// ---------------------------------------------------------------- numbers

TEST_F(Employees, NumbersFollowTheGreatestStoredOne)
{
    // An empty table starts the numbering at 1.
    EXPECT_EQ(nextEmployeeNumber(db()), QStringLiteral("0000000001"));
    // The greater number is saved first, so the 124 expected below shows that the greatest number
    // counts and not the latest one saved.
    ASSERT_EQ(saveEmployee(db(), employee("0000000123")), db::PostingResult::Committed);
    ASSERT_EQ(saveEmployee(db(), employee("0000000009")), db::PostingResult::Committed);
    EXPECT_EQ(nextEmployeeNumber(db()), QStringLiteral("0000000124"));
    EXPECT_TRUE(employeeNumberTaken(db(), QStringLiteral("0000000009")));
    EXPECT_FALSE(employeeNumberTaken(db(), QStringLiteral("0000000010")));
    EXPECT_EQ(paddedNumber(QStringLiteral("45")), QStringLiteral("0000000045"));

    // A stored number that is not numeric makes the numbering throw instead of quietly starting
    // again at a number that may be in use. Plain SQL puts it there, without going through
    // saveEmployee.
    db().exec(QStringLiteral("INSERT INTO Funcionarios (MATRICULA, NOME) VALUES ('ABC', 'X')"));
    EXPECT_THROW(nextEmployeeNumber(db()), std::invalid_argument);
}

TEST_F(Employees, IdentityCodes)
{
    // Card number: "9", the client as 000, characters 5 to 10 of the number.
    EXPECT_EQ(clientCardNumber(QStringLiteral("0000000123"), 7), QStringLiteral("9007000123"));
    // Employee 123 enrols his finger under "91" and characters 4 to 10.
    EXPECT_EQ(members::employeeFingerprintCode(QStringLiteral("0000000123")), QStringLiteral("910000123"));
    // The same rule spelled out: mid(3) counts from zero and drops the first three characters,
    // leaving 0000123, so the code is nine characters long while the number has ten.
    EXPECT_EQ(QStringLiteral("91") + QStringLiteral("0000000123").mid(3), QStringLiteral("910000123"));
    EXPECT_EQ(fingerprintPrefix(QStringLiteral("0000000123")), QStringLiteral("00"));
    EXPECT_EQ(schoolingCode(QStringLiteral("2º grau completo")), QStringLiteral("04"));
    EXPECT_EQ(schoolingText(QStringLiteral("06")), QStringLiteral("3º grau completo"));
    // A code without a schooling text gives an empty string, not an error.
    EXPECT_EQ(schoolingText(QStringLiteral("07")), QString());
}

// ---------------------------------------------------------------- save and delete

TEST_F(Employees, EveryEmployeeKeepsExactlyOnePhotoRow)
{
    EmployeeSave s = employee("0000000001");
    // The photo has three states on a save: unset leaves the stored picture alone, an empty array
    // clears it, and bytes replace it.
    s.photo = QByteArray("JPEG1");
    ASSERT_EQ(saveEmployee(db(), s), db::PostingResult::Committed);
    EXPECT_EQ(photoRows("0000000001"), 1);
    EXPECT_EQ(employeePhoto(db(), QStringLiteral("0000000001")), QByteArray("JPEG1"));
    const auto stored = readEmployee(db(), QStringLiteral("0000000001"));
    ASSERT_TRUE(stored);
    // Branch and card number are not among the fields the test filled in; the save added them from
    // the globals.
    EXPECT_EQ(stored->value(QStringLiteral("FILIAL")).toString(), QStringLiteral("01"));
    EXPECT_EQ(stored->value(QStringLiteral("MATRICULACLIENTE")).toString(), QStringLiteral("9007000001"));

    // A change that leaves the photo alone keeps it; one that clears it keeps the row.
    s.insert = false;
    s.photo.reset();
    s.employee.insert(QStringLiteral("NOME"), QStringLiteral("ANA LIMA SOUZA"));
    ASSERT_EQ(saveEmployee(db(), s), db::PostingResult::Committed);
    EXPECT_EQ(employeePhoto(db(), QStringLiteral("0000000001")), QByteArray("JPEG1"));
    // An empty array is still a value, unlike the reset above, so the picture is cleared while its
    // row stays.
    s.photo = QByteArray();
    ASSERT_EQ(saveEmployee(db(), s), db::PostingResult::Committed);
    EXPECT_EQ(photoRows("0000000001"), 1);
    EXPECT_TRUE(employeePhoto(db(), QStringLiteral("0000000001")).isEmpty());

    // An employee of an older copy without a photo row gets one at his next change.
    db().exec(QStringLiteral("DELETE FROM FotosFuncionarios"));
    ASSERT_EQ(saveEmployee(db(), s), db::PostingResult::Committed);
    EXPECT_EQ(photoRows("0000000001"), 1);

    // Deleting takes the photo row along with the employee, so no picture is left behind for a
    // later employee with the same number.
    ASSERT_EQ(deleteEmployee(db(), QStringLiteral("0000000001")), db::PostingResult::Committed);
    EXPECT_EQ(photoRows("0000000001"), 0);
    EXPECT_FALSE(readEmployee(db(), QStringLiteral("0000000001")));
}

// A number another desk took meanwhile is refused before anything is
// written; the unique index stops a duplicate that slips past the check.
TEST_F(Employees, TwoStationsCannotTakeTheSameNumber)
{
    // A second connection to the same database plays the other desk.
    auto second = openConnection();
    ASSERT_EQ(saveEmployee(*second, employee("0000000001", "BRUNO")), db::PostingResult::Committed);
    const QStringList before = snapshot();
    // Refused differs from Failed: the number was found taken beforehand, so the user is told so
    // instead of being shown a write error.
    EXPECT_EQ(saveEmployee(db(), employee("0000000001", "CARLA")), db::PostingResult::Refused);
    EXPECT_EQ(snapshot(), before);
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().shown().back().text, QStringLiteral("Matrícula já Cadastrada !"));

    test::LoggedErrors logged;
    // This insert goes past saveEmployee's own check, so the database alone can stop it.
    EXPECT_THROW(
        second->exec(QStringLiteral("INSERT INTO Funcionarios (MATRICULA, NOME) VALUES ('0000000001', 'DUPLO')")), db::DbError);
    EXPECT_EQ(snapshot(), before);
}

// A write refused at any step leaves both tables as they were, and names the table.
TEST_F(Employees, AFaultAtAnyWriteStepChangesNothing)
{
    // Employee 2 is the target of the change and delete cases and has to exist before writes are
    // refused. The insert cases use number 3, which stays free as long as each failed insert
    // leaves nothing behind.
    EmployeeSave stored = employee("0000000002");
    stored.photo = QByteArray("OLD");
    ASSERT_EQ(saveEmployee(db(), stored), db::PostingResult::Committed);
    EmployeeSave change = stored;
    change.insert = false;
    change.photo = QByteArray("NEW");
    change.employee.insert(QStringLiteral("NOME"), QStringLiteral("OUTRO NOME"));

    struct Case {
        const char* table;
        const char* write;
        const char* operation; // insert, change, delete
    };
    // Each operation is broken once at each of its two tables. The first case also shows that
    // adding an employee without a picture writes a photo row, since refusing that row makes the
    // save fail.
    const Case cases[] = {
        { "FotosFuncionarios", "INSERT", "insert" },
        { "Funcionarios", "INSERT", "insert" },
        { "FotosFuncionarios", "UPDATE", "change" },
        { "Funcionarios", "UPDATE", "change" },
        { "FotosFuncionarios", "DELETE", "delete" },
        { "Funcionarios", "DELETE", "delete" },
    };
    test::LoggedErrors logged;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.write);
        const QStringList before = snapshot();
        messages().clear();
        // Called on each pass, before the refusal is put on the table and the next operation runs.
        schemaChanged();
        db::PostingResult r;
        {
            // The refusal is confined to this block; the snapshot and the next case run without
            // it.
            RefuseWrites refuse(db(), QString::fromLatin1(c.table), QString::fromLatin1(c.write));
            // Held as a std::string so that the comparisons below look at the text; comparing two
            // char pointers would compare addresses.
            const std::string op = c.operation;
            r = op == "insert"   ? saveEmployee(db(), employee("0000000003"))
                : op == "change" ? saveEmployee(db(), change)
                                 : deleteEmployee(db(), QStringLiteral("0000000002"));
        }
        EXPECT_EQ(r, db::PostingResult::Failed);
        // The failed operation must have ended its transaction, otherwise later writes on this
        // connection would join it.
        EXPECT_EQ(db().transactionDepth(), 0);
        EXPECT_EQ(snapshot(), before);
        ASSERT_FALSE(messages().shown().isEmpty());
        EXPECT_EQ(messages().shown().back().text, QStringLiteral("Gravando na tabela !"));
        EXPECT_EQ(messages().shown().back().detail, QString::fromLatin1(c.table));
    }
    // A change or a delete of an employee another desk removed has failed too.
    messages().clear();
    // With the rows gone, a change or delete that finds no employee to work on must not report
    // success. The photo row is still there, so its presence is not enough.
    db().exec(QStringLiteral("DELETE FROM Funcionarios"));
    EXPECT_EQ(saveEmployee(db(), change), db::PostingResult::Failed);
    EXPECT_EQ(deleteEmployee(db(), QStringLiteral("0000000002")), db::PostingResult::Failed);
}

// ---------------------------------------------------------------- Confirma's checks

TEST_F(Employees, ConfirmChecksInTheirOrder)
{
    // A full set of boxes that passes, from which each case spoils one. The blank masks matter: an
    // empty dismissal date and an empty CPF are allowed, although they arrive as separators and
    // spaces and not as empty text.
    const QHash<QString, QString> good { { "MATRICULA", "0000000001" }, { "NOME", "ANA" }, { "ENDERECO", "RUA A" },
        { "BAIRRO", "CENTRO" }, { "CIDADE", "RIO" }, { "ESTADO", "RJ" }, { "SEXO", "F" }, { "CEP", "20040-002" },
        { "DATA_NASCIMENTO", "15/03/1990" }, { "DATA_ADMISSAO", "02/01/2020" }, { "DATA_DEMISSAO", "  /  /    " },
        { "SALARIO", "1.500,00" }, { "TIPO", "M" }, { "CARGO", "PROFESSOR" }, { "MENSALIDADE", "0,00" }, { "REPASSE", "0,00" },
        { "ESCOLARIDADE", "2º grau completo" }, { "CPF", "   .   .   -  " }, { "SEMANA", "" } };
    struct Case {
        const char* column;
        const char* typed;
        // Null is the value that marks a case as passing. An empty text is still a refusal, one
        // that has no detail and carries the message about the number instead.
        const char* detail; // "" passes
    };
    // A CPF of equal digits satisfies the check-digit arithmetic: the weights 10 to 2 add up to
    // 54, and 540 mod 11 is 1. It therefore has to be refused by a rule of its own. For dates, a
    // blank required one and an impossible one such as 31/02 share a message, while a real date in
    // 1899 is refused for its year.
    const Case cases[] = {
        { "CPF", "111.111.111-11", "CPF" },
        { "MATRICULA", "", "" },
        { "NOME", "", "Nome!" },
        { "ESTADO", "", "Estado!" },
        { "CEP", "2004 -002", "CEP!" },
        { "DATA_NASCIMENTO", "  /  /    ", "Data de Nascimento !" },
        { "DATA_NASCIMENTO", "31/02/1990", "Data de Nascimento !" },
        { "DATA_NASCIMENTO", "31/12/1899", "Data de Nascimento - Ano !" },
        { "DATA_ADMISSAO", "", "Data de Admissão !" },
        { "DATA_DEMISSAO", "01/01/1899", "Data de Demissão - Ano !" },
        { "SALARIO", "", "Salário!" },
        { "TIPO", "", "Tipo!" },
        { "CARGO", "", "Cargo" },
        { "REPASSE", "", "Repasse!" },
        { "ESCOLARIDADE", "", "Escolaridade" },
        { "DATA_DEMISSAO", "10/10/2024", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " '" + c.typed + "'");
        // Each case works on a copy because confirmChecks writes normalised values back into the
        // boxes it is given.
        QHash<QString, QString> boxes = good;
        boxes.insert(QString::fromLatin1(c.column), QString::fromUtf8(c.typed));
        const auto refusal = confirmChecks(boxes);
        if (!c.detail) {
            EXPECT_FALSE(refusal);
            continue;
        }
        // Stops here when nothing was refused, since the lines below read the refusal. Its column
        // names the box at fault.
        ASSERT_TRUE(refusal);
        EXPECT_EQ(refusal->detail, QString::fromUtf8(c.detail));
        // The expected column is the one the case spoiled, which shows that the refusal came from
        // that box and not from another.
        EXPECT_EQ(refusal->column, QString::fromLatin1(c.column));
        EXPECT_EQ(refusal->text, QString::fromUtf8(*c.detail ? "Dado INCORRETO !" : "Matrícula INCORRETA !"));
    }
    // A valid CPF comes back formatted, an empty week count as 0.
    QHash<QString, QString> boxes = good;
    // Typed as eleven bare digits whose check digits are right.
    boxes.insert(QStringLiteral("CPF"), QStringLiteral("52998224725"));
    EXPECT_FALSE(confirmChecks(boxes));
    EXPECT_EQ(boxes.value(QStringLiteral("CPF")), QStringLiteral("529.982.247-25"));
    EXPECT_EQ(boxes.value(QStringLiteral("SEMANA")), QStringLiteral("0"));

    // Only an hourly employee without any fixed hour is asked for them.
    boxes.insert(QStringLiteral("TIPO"), QStringLiteral("H"));
    // TIPO is H and no box with weekly hours is filled in, so the hours are asked for. One filled
    // day, Tuesday's 04:30 below, is enough to stop the question.
    EXPECT_TRUE(asksForHours(boxes));
    boxes.insert(QStringLiteral("TERCA_HORA"), QStringLiteral("04:30"));
    EXPECT_FALSE(asksForHours(boxes));
    // The hours are removed again so that the last answer depends on TIPO alone: with M the
    // question is not asked even without hours.
    boxes.insert(QStringLiteral("TIPO"), QStringLiteral("M"));
    boxes.remove(QStringLiteral("TERCA_HORA"));
    EXPECT_FALSE(asksForHours(boxes));
}

// ---------------------------------------------------------------- queries

class EmployeeQueries : public Employees {
protected:
    // The base SetUp has to run first, as the saves below take the branch and client number from
    // the globals it sets.
    void SetUp() override
    {
        Employees::SetUp();
        struct Staff {
            const char* number;
            const char* name;
            const char* job;
            const char* sex;
            QDate birth;
            bool outsourced;
            bool dismissed;
            const char* email;
        };
        // Number 7 is dismissed, 12 is outsourced and 5 has no e-mail. Numbers 5 and 15 share the
        // tenth of May, so the name has to settle their order, and 3 is born on the third, just
        // before the day range used below.
        const Staff staff[] = {
            { "0000000003", "CARLOS", "RECEPCAO", "M", QDate(1980, 5, 3), false, false, "carlos@x.com" },
            { "0000000005", "BEATRIZ", "PROFESSOR", "F", QDate(1985, 5, 10), false, false, "" },
            { "0000000007", "ANDRE", "PROFESSOR", "M", QDate(1990, 5, 20), false, true, "andre@x.com" },
            { "0000000012", "DANIELA", "LIMPEZA", "F", QDate(1992, 6, 10), true, false, "dani@x.com" },
            { "0000000015", "EDUARDO", "PROFESSOR", "M", QDate(1970, 5, 10), false, false, "edu@x.com" },
        };
        for (const Staff& s : staff) {
            EmployeeSave e = employee(s.number, s.name, s.job);
            e.employee.insert(QStringLiteral("SEXO"), QString::fromLatin1(s.sex));
            e.employee.insert(QStringLiteral("DATA_NASCIMENTO"), s.birth);
            e.employee.insert(QStringLiteral("TERCERIZADO"), s.outsourced ? 1 : 0);
            // An employee still at work gets a null date, which the Active and Inactive filters
            // tell apart from a stored one.
            e.employee.insert(QStringLiteral("DATA_DEMISSAO"), s.dismissed ? QVariant(QDate(2024, 1, 1)) : QVariant());
            e.employee.insert(QStringLiteral("EMAIL"), QString::fromLatin1(s.email));
            ASSERT_EQ(saveEmployee(db(), e), db::PostingResult::Committed);
        }
    }

    // Runs the query and keeps the last two digits of each number in row order, so a comparison
    // checks the sorting as well as the selection.
    static QStringList numbers(db::Query q)
    {
        q.exec();
        QStringList found;
        while (q.next())
            found << q.text(QStringLiteral("MATRICULA")).right(2);
        return found;
    }
};

TEST_F(EmployeeQueries, TheListTakesTheRangeAndTheFilters)
{
    // Both ends of the range belong to it. The filters keep their defaults here, which leave out
    // the outsourced 12 but keep the dismissed 7; both people left are teachers, so ANDRE comes
    // before BEATRIZ.
    EmployeeQuery q;
    q.first = QStringLiteral("0000000005");
    q.last = QStringLiteral("0000000012");
    // By job, then by name.
    EXPECT_EQ(numbers(employeeListQuery(db(), q)), (QStringList { "07", "05" }));
    // The flag switches between the two groups and does not add one to the other: set, it lists 12
    // and drops the company's own staff.
    q.outsourced = true;
    EXPECT_EQ(numbers(employeeListQuery(db(), q)), (QStringList { "12" }));
    q.outsourced = false;
    q.first = QStringLiteral("0000000001");
    q.last = QStringLiteral("0000000099");
    q.situation = EmployeeQuery::Situation::Active;
    // byNumber replaces the name as the second sort key, while the job stays first. That is why
    // 03, from RECEPCAO, follows both teachers.
    q.byNumber = true;
    EXPECT_EQ(numbers(employeeListQuery(db(), q)), (QStringList { "05", "15", "03" }));
    q.situation = EmployeeQuery::Situation::Inactive;
    EXPECT_EQ(numbers(employeeListQuery(db(), q)), (QStringList { "07" }));
    q.situation = EmployeeQuery::Situation::All;
    // Two women are stored, but 12 is outsourced and that flag is off again, so 05 remains.
    q.sex = u'F';
    EXPECT_EQ(numbers(employeeListQuery(db(), q)), (QStringList { "05" }));
}

TEST_F(EmployeeQueries, BirthdaysOfADayRangeOfAMonth)
{
    // No number range is set. Day 3 falls before the range and number 12 is born in June; the
    // dismissed 7 is listed because the situation is not restricted yet.
    EmployeeQuery q;
    q.month = 5;
    q.firstDay = 5;
    q.lastDay = 20;
    // By day, then by name; the range and the outsourcing do not apply.
    EXPECT_EQ(numbers(birthdayQuery(db(), q)), (QStringList { "05", "15", "07" }));
    // Of the two men in the day range, 7 is dismissed, which leaves 15.
    q.situation = EmployeeQuery::Situation::Active;
    q.sex = u'M';
    EXPECT_EQ(numbers(birthdayQuery(db(), q)), (QStringList { "15" }));

    // Run by hand because the test reads the DIA column, the day of birth taken from the date,
    // which numbers does not return.
    db::Query all = birthdayQuery(db(), q);
    all.exec();
    ASSERT_TRUE(all.next());
    EXPECT_EQ(all.integer(QStringLiteral("DIA")), 10);

    // The days are real days of the current year.
    {
        // The clock is fixed because the answer depends on the year: 29 February does not exist in
        // 2025. The block ends this override before the next one begins.
        ClockOverride clock(QDate(2025, 7, 1));
        EXPECT_FALSE(birthdayBound(QStringLiteral("29"), 2));
        EXPECT_FALSE(birthdayBound(QStringLiteral("31"), 4));
        EXPECT_FALSE(birthdayBound(QStringLiteral(""), 4));
        EXPECT_EQ(birthdayBound(QStringLiteral("5"), 4), QDate(2025, 4, 5));
    }
    // In 2024, a leap year, the same input is a real day.
    ClockOverride leap(QDate(2024, 7, 1));
    EXPECT_EQ(birthdayBound(QStringLiteral("29"), 2), QDate(2024, 2, 29));
}

TEST_F(EmployeeQueries, TheMailingSkipsEmployeesWithoutAnAddress)
{
    // Of the four who are not outsourced, 5 has an empty address and is left out. The rest keep
    // the order of the list, teachers 7 and 15 and then 3.
    EmployeeQuery q;
    q.first = QStringLiteral("0000000001");
    q.last = QStringLiteral("0000000099");
    q.byNumber = true;
    db::Query rows = employeeListQuery(db(), q);
    // The query is executed before mailingAddresses receives it, whereas the report's QueryRows
    // further down is given one that has not been run.
    rows.exec();
    EXPECT_EQ(mailingAddresses(rows), (QStringList { "andre@x.com", "edu@x.com", "carlos@x.com" }));
}

// A job group that runs over a page goes on under "cont."; totals per job and overall.
TEST_F(EmployeeQueries, TheListLayoutGroupsByJob)
{
    // These 70 join the three teachers already stored, which makes a group of 73, long enough to
    // run over a page. The pointer from qPrintable belongs to a temporary that lives until the end
    // of the full expression, so it must stay inside the call and not be kept in a variable.
    for (int i = 20; i < 90; ++i)
        ASSERT_EQ(saveEmployee(db(), employee(qPrintable(QString::number(i).rightJustified(10, u'0')), "PROF", "PROFESSOR")),
            db::PostingResult::Committed);
    EmployeeQuery q;
    q.first = QStringLiteral("0000000001");
    q.last = QStringLiteral("0000000099");
    report::Report r(QStringLiteral("Consulta de Funcionários"));
    // Layout and query are given the same EmployeeQuery, so the report describes the selection it
    // prints.
    employeeListLayout(r, q);
    db::Query rows = employeeListQuery(db(), q);
    report::QueryRows source(rows);
    const report::Document doc = r.layout(source);
    // Without a second page there would be no continued group heading to look for.
    ASSERT_GE(doc.pageCount(), 2);
    const QStringList texts = doc.texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("PROFESSOR    cont.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Total Geral de Funcionário(s) :")));
    // The 70 added here and numbers 3, 5, 7 and 15 make 74; the dismissed 7 counts because the
    // situation is not restricted.
    EXPECT_TRUE(texts.contains(QStringLiteral("74"))); // every employee but the outsourced one
    EXPECT_TRUE(texts.contains(QStringLiteral("R$ 111.000,00"))); // 74 salaries of 1.500,00
}

} // namespace

} // namespace employees_dbtest
