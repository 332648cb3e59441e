#include "members/membersschema.h"
#include "members/paidmonths.h"
#include "platform/db/rows.h"
#include "platform/db/schema.h"
#include "support/dbfixture.h"

#include <QRegularExpression>

using namespace qv;

namespace {

class MemberSchema : public test::DbTest {
protected:
    QStringList columnsOf(const QString& table)
    {
        QStringList out;
        db::Query q(db(), QStringLiteral("SELECT * FROM %1").arg(table) + db().dialect().limit(0));
        q.exec();
        for (int i = 0; i < q.record().count(); ++i)
            out << q.record().fieldName(i).toUpper();
        return out;
    }
    // The column lists of the table's indexes, as the engine keeps them.
    QStringList lookupsOf(const QString& table)
    {
        db::Query q(db(), engine() == db::Engine::SQLite
                              ? QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                               "AND lower(tbl_name) = lower(:T)")
                              : QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                                               "AND tablename = lower(:T) AND indexname NOT LIKE '%_pkey'"));
        q.bind(QStringLiteral(":T"), table).exec();
        QStringList out;
        while (q.next()) {
            const QString sql = q.value(0).toString();
            const qsizetype open = sql.indexOf(u'(', sql.indexOf(QLatin1String(" ON "), 0, Qt::CaseInsensitive));
            out << keysOf(sql.mid(open + 1, sql.lastIndexOf(u')') - open - 1)).join(u',');
        }
        out.sort();
        return out;
    }
    // The keys of an index's list; "~NOME" for a key an expression makes of NOME.
    static QStringList keysOf(const QString& list)
    {
        QStringList keys{QString()};
        int depth = 0;
        bool quoted = false;
        for (const QChar ch : list) {
            if (ch == u'\'')
                quoted = !quoted;
            else if (!quoted && ch == u'(')
                ++depth;
            else if (!quoted && ch == u')')
                --depth;
            if (!quoted && depth == 0 && ch == u',')
                keys << QString();
            else
                keys.last() += ch;
        }
        static const QRegularExpression innermost(QStringLiteral("\\(\\s*\"?(\\w+)\"?\\s*\\)"));
        for (QString& k : keys) {
            k = k.trimmed();
            const auto m = innermost.match(k);
            k = m.hasMatch() ? u'~' + m.captured(1).toUpper() : k.remove(u'"').toUpper();
        }
        return keys;
    }
    void insert(const QString& table, const db::Values& values) { db::insertRow(db(), table, values); }
};

struct TableCase {
    const char* table;
    int columns;
    QStringList lookups; // the column lists of its indexes
};

const QList<TableCase> kTables = {
    {"AlunosAtivos", 74, {"CPF", "MATRICULA", "NOME", "PENDENCIA", "~NOME,MATRICULA"}},
    {"AlunosInativos", 74, {"CPF", "MATRICULA", "NOME", "~NOME,MATRICULA"}},
    {"ALUNOS", 74, {"CPF", "MATRICULA", "NOME", "PENDENCIA", "~NOME,MATRICULA"}},
    {"MatriculaSequencial", 1, {}},
    {"AlunosAtividades", 3, {"MATRICULA"}},
    {"PlanoMensalidade", 4, {"MATRICULA"}},
    {"FotosAlunos", 4, {"MATRICULA"}},
    {"HistoricoTrancamento", 11, {"MATRICULA,TRANCAMENTO"}},
    {"EntradaSaida", 8, {"MATRICULA,INICIAL"}},
    {"Mudanca", 10, {"DATA", "MATRICULA"}},
    {"MarkintingOnLine", 5, {}},
    {"AlunosExcluidos", 6, {"MATRICULA"}},
    {"RECEBE", 77, {"MATRICULA,ANO"}},
    {"RECEB", 27, {"DATA,OPERADOR", "MATRICULA,ANO,MES", "NUMEROSEQUENCIAL,OPERADOR"}},
    {"Rj", 7, {"CEP_LOG"}},
};

// Every table exists on the engine with the columns of its layout, in their
// order, and with the indexes of the look-ups that run on 100,000 members.
TEST_F(MemberSchema, EveryTableWithItsColumnsAndLookups)
{
    for (const TableCase& t : kTables) {
        const QString name = QString::fromLatin1(t.table);
        SCOPED_TRACE(t.table);
        const db::TableDef* def = db::SchemaRegistry::global().find(name);
        ASSERT_NE(def, nullptr);
        QStringList declared;
        for (const db::Column& c : def->columns())
            declared << c.name.toUpper();
        EXPECT_EQ(columnsOf(name), declared);
        EXPECT_EQ(declared.size(), t.columns);
        EXPECT_EQ(lookupsOf(name), t.lookups);
    }
}

TEST_F(MemberSchema, TheSharedLayoutIsTheSameInTheThreeMemberTables)
{
    EXPECT_EQ(columnsOf(QStringLiteral("AlunosInativos")), columnsOf(QStringLiteral("AlunosAtivos")));
    EXPECT_EQ(columnsOf(QStringLiteral("ALUNOS")), columnsOf(QStringLiteral("AlunosAtivos")));
    QStringList layout;
    for (const db::Column& c : members::memberColumns())
        layout << c.name.toUpper();
    EXPECT_EQ(columnsOf(QStringLiteral("ALUNOS")), layout);
}

// September's paid date is SEP, its other columns use SET; there is no SET.
TEST_F(MemberSchema, SeptemberColumns)
{
    const QStringList cols = columnsOf(QStringLiteral("RECEBE"));
    for (const char* c : {"SEP", "VALOR_SET", "SET_NUMEROSEQUENCIAL", "SET_RECEPC", "SET_OPE", "SET_USU"})
        EXPECT_TRUE(cols.contains(QString::fromLatin1(c))) << c;
    EXPECT_FALSE(cols.contains(QStringLiteral("SET")));
    EXPECT_EQ(cols.mid(51, 6), (QStringList{"SEP", "VALOR_SET", "SET_NUMEROSEQUENCIAL", "SET_RECEPC", "SET_OPE", "SET_USU"}));
    EXPECT_EQ(cols.mid(75), (QStringList{"FILIAL", "PDR"}));
}

// Keys the writers rely on: a member is active once and in ALUNOS once, and
// has one paid-month row a year; a second desk doubling one of them fails.
TEST_F(MemberSchema, RowsThatMustNotBeDoubled)
{
    struct Case {
        const char* table;
        db::Values row;
    };
    const Case cases[] = {
        {"AlunosAtivos", {{"MATRICULA", "0000000001"}}},
        {"ALUNOS", {{"MATRICULA", "0000000001"}}},
        {"RECEBE", {{"MATRICULA", "0000000001"}, {"ANO", "2024"}}},
    };
    for (const Case& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        insert(table, c.row);
        EXPECT_THROW(insert(table, c.row), db::DbError) << c.table;
    }
    // An inactive member may have left twice; another year is another row.
    insert(QStringLiteral("AlunosInativos"), {{"MATRICULA", "0000000001"}});
    insert(QStringLiteral("AlunosInativos"), {{"MATRICULA", "0000000001"}});
    insert(QStringLiteral("RECEBE"), {{"MATRICULA", "0000000001"}, {"ANO", "2025"}});
}

} // namespace
