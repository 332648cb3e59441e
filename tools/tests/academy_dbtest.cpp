#include "academy.h"

#include "platform/db/schema.h"
#include "support/dbfixture.h"

// Its own namespace: the folder's test files are compiled together.
namespace academy_dbtest {

using namespace qv;

namespace {

class Academy : public test::DbTest { };

// A small academy as the generator makes it: bill ids only where a receipt
// was charged to the recurring card, a control row for every cash day with
// the open one still open, and every index of the schema built.
TEST_F(Academy, HoldsTogetherAsTheDeskLeavesIt)
{
    schemaChanged(); // the generator builds the indexes again after the rows
    tools::AcademySize size;
    size.members = 300;
    size.active = 100;
    size.years = 1;
    size.end = QDate(2026, 6, 10);
    const QMap<QString, qint64> rows = tools::AcademyGenerator(db(), size).run();
    EXPECT_GT(rows.value(QStringLiteral("recurring-card receipts")), 0);

    // Each receipt's rows and its payment rows, by member, day, workstation and number.
    const QString receipt = QStringLiteral("f.MATRICULA = r.MATRICULA AND f.DATA_PAGTO = r.DATA AND f.PDR = r.PDR "
                                           "AND f.NumeroSequencial = r.NumeroSequencial");
    QList<QPair<QString, QString>> none;
    for (const char* table : { "RECEB", "RecebAtividade" })
        none.append({ QStringLiteral("%1 rows with a bill id not charged to the recurring card").arg(QLatin1String(table)),
            QStringLiteral("SELECT COUNT(*) FROM %1 r WHERE r.IdGalax IS NOT NULL AND NOT EXISTS (SELECT 1 FROM Formarecebe f "
                           "WHERE %2 AND f.TIPO_RECEBIMENTO = 'A' AND f.IdGalax = r.IdGalax)")
                .arg(QLatin1String(table), receipt) });
    none.append({ QStringLiteral("receipts paid in cash, by cheque or left owing with a bill id"),
        QStringLiteral("SELECT COUNT(*) FROM RECEB r JOIN Formarecebe f ON %1 WHERE r.IdGalax IS NOT NULL "
                       "AND f.TIPO_RECEBIMENTO <> 'A'")
            .arg(receipt) });
    none.append({ QStringLiteral("recurring charges whose months carry no bill id"),
        QStringLiteral("SELECT COUNT(*) FROM Formarecebe f WHERE f.IdGalax IS NOT NULL AND NOT EXISTS (SELECT 1 FROM RECEB r "
                       "WHERE %1 AND r.IdGalax = f.IdGalax)")
            .arg(receipt) });
    none.append({ QStringLiteral("cash days without their control row"),
        QStringLiteral(
            "SELECT COUNT(*) FROM Caixa c WHERE NOT EXISTS (SELECT 1 FROM CaixaControle k WHERE k.DATA = c.DATAABERTURA)") });
    for (const auto& [what, sql] : none)
        EXPECT_EQ(db().scalar(sql).toInt(), 0) << what.toStdString();

    // The last control row is the open day's, counting the workstations open.
    db::Query last(
        db(), QStringLiteral("SELECT DATA, CONTADORPDR, ABERTO FROM CaixaControle ORDER BY ID DESC") + db().dialect().limit(1));
    ASSERT_TRUE(last.first());
    EXPECT_EQ(last.date(QStringLiteral("DATA")), size.end);
    EXPECT_EQ(last.integer(QStringLiteral("CONTADORPDR")), size.workstations);
    EXPECT_EQ(last.integer(QStringLiteral("ABERTO")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CaixaControle WHERE ABERTO = 1")).toInt(), 1);
    EXPECT_TRUE(db::schemaComplete(db())) << "every index is built again after the rows";
}

} // namespace

} // namespace academy_dbtest
