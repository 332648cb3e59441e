#include "academy.h"

#include "followup/peoplelists.h"
#include "platform/report/reportwindow.h"
#include "reports/documenttexts.h"
#include "reports/forecast.h"
#include "support/dbfixture.h"

#include <QRegularExpression>

// Its own namespace: the folder's test files are compiled together.
namespace generator_dbtest {

using namespace qv;

namespace {

// A small academy made by the generator holds what the program itself would
// have written: telephones as digits, every fee's free-access flag.
class Generator : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        schemaChanged(); // the workstations' receipt-number tables
        tools::AcademySize size;
        size.members = 30;
        size.active = 12;
        size.years = 1;
        size.workstations = 1;
        size.end = QDate(2025, 6, 10);
        tools::AcademyGenerator(db(), size).run();
    }
    QStringList column(const QString& sql) { return test::queryRows(db(), sql); }
};

TEST_F(Generator, StoresWhatTheProgramWrites)
{
    struct Case {
        const char* what;
        const char* sql;
        const char* shape;
    };
    const Case cases[] = {
        {"home telephone", "SELECT TELEFONE FROM ALUNOS", "^021\\d{8}$"},
        {"mobile", "SELECT TELEFONE_CELULAR FROM ALUNOS", "^021\\d{9}$"},
        {"visitor's mobile", "SELECT TELEFONE FROM Visitantes", "^021\\d{9}$"},
        {"free-access flag", "SELECT COALESCE(CAST(ACESSOLIVRE AS VARCHAR(1)), 'NULL') FROM MENSALIDADES", "^0$"},
    };
    for (const Case& c : cases) {
        const QStringList values = column(QString::fromLatin1(c.sql));
        ASSERT_FALSE(values.isEmpty()) << c.what;
        const QRegularExpression shape(QString::fromLatin1(c.shape));
        for (const QString& v : values)
            EXPECT_TRUE(shape.match(v).hasMatch()) << c.what << ": " << v.toStdString();
    }

    // "Marketing - Alunos" prints them through its masks.
    followup::PeopleChoice everyone;
    everyone.situation = followup::Situation::Todos;
    everyone.first = QDate(2000, 1, 1);
    everyone.last = QDate(2025, 6, 10);
    db::Query q = followup::peopleQuery(everyone, false, db().dialect()).query(db());
    const auto layout = followup::peopleListLayout(everyone, QStringLiteral("01/01/2000"), QStringLiteral("10/06/2025"));
    const auto d = report::layoutRows(*layout, q);
    ASSERT_TRUE(d);
    const QString first = column(QStringLiteral("SELECT TELEFONE FROM ALUNOS ORDER BY MATRICULA")).value(0);
    const QString printed = QStringLiteral("(%1)%2-%3").arg(first.left(3), first.mid(3, 4), first.mid(7));
    EXPECT_TRUE(test::bandTexts(*d, QStringLiteral("detail")).contains(printed)) << printed.toStdString();

    // Every active fee payer has a forecast.
    const int payers = db().scalar(QStringLiteral("SELECT COUNT(*) FROM ALUNOS WHERE SAIDA IS NULL AND BOLSISTA = 0 AND "
                                                  "NULLIF(PLANOS, '') IS NULL AND DATA_TRANCAMENTO IS NULL AND MODALIDADE <> ''"))
                           .toInt();
    ASSERT_GT(payers, 0);
    const auto forecast = reports::forecastDocument(db(), 1, 31, false, QStringLiteral("01"), QStringLiteral("31"));
    ASSERT_TRUE(forecast);
    EXPECT_EQ(test::bandTexts(*forecast, QStringLiteral("summary")).value(1), QString::number(payers));
}

} // namespace

} // namespace generator_dbtest
