/*
 * Fills Grupo with names in mixed case and accents, then looks each typed text up with the
 * condition the connection's dialect writes for a name match. The condition and the value bound to
 * it come from two places, nameMatches() and namePattern(), so a case passes when the two agree.
 */
#include "platform/db/dialect.h"
#include "platform/db/rows.h"
#include "support/dbfixture.h"

// Its own namespace: the folder's test files are compiled together.
namespace namesearch_dbtest {

using namespace qv;

namespace {

class NameSearch : public qv::test::DbTest { };

// A name is found by what is typed whatever its case and accents, on either engine.
TEST_F(NameSearch, CaseAndAccentsAside)
{
    const char* const names[]
        = { "ÁGUA MINERAL", "João Pessoa", "AÇAÍ NA TIGELA", "CAFÉ 100%", "LIMÃO", "LIMAO_X", "PÃO DE QUEIJO" };
    // Codes run from 01 to 07 in the order of the names, padded to two digits so that they sort as
    // text in that same order.
    int code = 0;
    for (const char* name : names)
        db::insertRow(db(), QStringLiteral("Grupo"),
            { { QStringLiteral("GRUPO"), QStringLiteral("%1").arg(++code, 2, 10, QLatin1Char('0')) },
                { QStringLiteral("DESCRICAO"), QString::fromUtf8(name) } });
    struct Case {
        const char* typed;
        // False asks for a match at the start of the name: "queijo" then finds nothing, and with
        // true it finds PÃO DE QUEIJO.
        bool anywhere;
        QStringList found;
    };
    const Case cases[] = {
        { "agu", false, { "ÁGUA MINERAL" } },
        { "ÁGUA m", false, { "ÁGUA MINERAL" } },
        { "JOAO", false, { "João Pessoa" } },
        { "açai", false, { "AÇAÍ NA TIGELA" } },
        { "acai na", false, { "AÇAÍ NA TIGELA" } },
        { "cafe 100%", false, { "CAFÉ 100%" } },
        { "cafe 1000", false, {} },
        // What is typed is no wildcard.
        { "%", false, {} },
        { "lim_o", false, {} },
        { "limao", false, { "LIMAO_X", "LIMÃO" } },
        { "queijo", false, {} },
        { "queijo", true, { "PÃO DE QUEIJO" } },
        { "TIGELA", true, { "AÇAÍ NA TIGELA" } },
    };
    // The descending code fixes the order of the rows, as found is compared as a list: LIMAO_X
    // (06) comes before LIMÃO (05).
    const QString sql = QStringLiteral("SELECT DESCRICAO FROM Grupo WHERE ")
        + db().dialect().nameMatches(QStringLiteral("DESCRICAO"), QStringLiteral(":N")) + QStringLiteral(" ORDER BY GRUPO DESC");
    for (const Case& c : cases) {
        db::Query q(db(), sql);
        q.bind(QStringLiteral(":N"), db::namePattern(QString::fromUtf8(c.typed), c.anywhere));
        q.exec();
        QStringList found;
        while (q.next())
            found << q.value(0).toString();
        EXPECT_EQ(found, c.found) << c.typed;
    }
}

} // namespace

} // namespace namesearch_dbtest
