#include "members/memberlookups.h"
#include "members/membersschema.h"
#include "members/paidmonths.h"
#include "platform/db/rows.h"
#include "platform/db/schema.h"
#include "support/dbfixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

// Its own namespace: the folder's test files are compiled together.
namespace schema_dbtest {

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
        db::Query q(db(),
            engine() == db::Engine::SQLite
                ? QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL "
                                 "AND lower(tbl_name) = lower(:T)")
                : QStringLiteral("SELECT indexdef FROM pg_indexes WHERE schemaname = current_schema() "
                                 "AND tablename = lower(:T) AND indexname NOT LIKE '%_pkey'"));
        q.bind(QStringLiteral(":T"), table).exec();
        QStringList out;
        while (q.next()) {
            const QString sql = q.value(0).toString();
            const qsizetype open = sql.indexOf(u'(', sql.indexOf(QLatin1String(" ON "), 0, Qt::CaseInsensitive));
            // The key list ends at its own parenthesis: a partial index's condition follows it.
            qsizetype close = open;
            for (int depth = 0; close < sql.size(); ++close) {
                depth += sql[close] == u'(' ? 1 : sql[close] == u')' ? -1 : 0;
                if (depth == 0)
                    break;
            }
            out << keysOf(sql.mid(open + 1, close - open - 1)).join(u',');
        }
        out.sort();
        return out;
    }
    // The keys of an index's list; "~NOME" for a key an expression makes of NOME.
    static QStringList keysOf(const QString& list)
    {
        QStringList keys { QString() };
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
            k = m.hasMatch() ? u'~' + m.captured(1).toUpper() : k.remove(u'"').section(u' ', 0, 0).toUpper();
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
    { "AlunosAtivos", 75, { "CPF", "MATRICULA", "NOME", "NOME_BUSCA,MATRICULA", "PENDENCIA" } },
    { "AlunosInativos", 75, { "CPF", "MATRICULA", "NOME", "NOME_BUSCA,MATRICULA" } },
    { "ALUNOS", 75,
        { "CPF", "DATA_CADASTRADO", "DATA_INCLUSAO,MATRICULA", "MATRICULA", "MATRICULA,DATA_INCLUSAO",
            "MATRICULA,DIA_VENCIMENTO,MODALIDADE,PLANOS,NOME,DATA_TRANCAMENTO,REPASSE,BOLSISTA",
            "MATRICULA,NOME,PENDENCIA,DATA_PENDENCIA", "NOME", "NOME_BUSCA,MATRICULA", "PENDENCIA", "SAIDA",
            "SAIDA,DATA_INCLUSAO", "SAIDA,TURMA_A,TURMA_B,TURMA_C,TURMA_D,TURMA_E,TURMA_F,MATRICULA,NOME" } },
    { "MatriculaSequencial", 1, {} },
    { "AlunosAtividades", 3, { "MATRICULA" } },
    { "PlanoMensalidade", 4, { "MATRICULA" } },
    { "FotosAlunos", 4, { "MATRICULA" } },
    { "HistoricoTrancamento", 11, { "MATRICULA,TRANCAMENTO" } },
    { "EntradaSaida", 8, { "ANOMESF", "FINAL,BOLSISTA,ANOMESI,MATRICULA,INICIAL", "MATRICULA,INICIAL" } },
    { "Mudanca", 10, { "DATA", "MATRICULA" } },
    { "MarkintingOnLine", 5, {} },
    { "AlunosExcluidos", 6, { "MATRICULA" } },
    { "RECEBE", 77, { "MATRICULA,ANO" } },
    { "RECEB", 27,
        { "ANO,MES,MATRICULA", "DATA,MATRICULA,ANO,MES,MODALIDADE,PLANO", "DATA,MATRICULA,ANO,MES,PLANO", "DATA,OPERADOR",
            "MATRICULA,ANO,MES", "MATRICULA,ANO,MES,PLANO", "MATRICULA,DATA,ANO,MES,MODALIDADE", "MODALIDADE,DESCRICAO",
            "NUMEROSEQUENCIAL,OPERADOR", "PLANO,DESCRICAO" } },
    { "Rj", 7, { "CEP_LOG" } },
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
    for (const char* c : { "SEP", "VALOR_SET", "SET_NUMEROSEQUENCIAL", "SET_RECEPC", "SET_OPE", "SET_USU" })
        EXPECT_TRUE(cols.contains(QString::fromLatin1(c))) << c;
    EXPECT_FALSE(cols.contains(QStringLiteral("SET")));
    EXPECT_EQ(cols.mid(51, 6), (QStringList { "SEP", "VALOR_SET", "SET_NUMEROSEQUENCIAL", "SET_RECEPC", "SET_OPE", "SET_USU" }));
    EXPECT_EQ(cols.mid(75), (QStringList { "FILIAL", "PDR" }));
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
        { "AlunosAtivos", { { "MATRICULA", "0000000001" } } },
        { "ALUNOS", { { "MATRICULA", "0000000001" } } },
        { "RECEBE", { { "MATRICULA", "0000000001" }, { "ANO", "2024" } } },
    };
    for (const Case& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        insert(table, c.row);
        EXPECT_THROW(insert(table, c.row), db::DbError) << c.table;
    }
    // An inactive member may have left twice; another year is another row.
    insert(QStringLiteral("AlunosInativos"), { { "MATRICULA", "0000000001" } });
    insert(QStringLiteral("AlunosInativos"), { { "MATRICULA", "0000000001" } });
    insert(QStringLiteral("RECEBE"), { { "MATRICULA", "0000000001" }, { "ANO", "2025" } });
}

// The plain name is a stored column the program writes with every name: no
// index needs a function of the program, so the standard sqlite3 tool checks
// and reads a copy of the database.
class PlainNames : public MemberSchema {
protected:
    // What the standard tool answers to PRAGMA integrity_check on a copy.
    QString standardCheck()
    {
        if (engine() != db::Engine::SQLite)
            return QStringLiteral("ok");
        const QString copy = QDir(saDir()).filePath(QStringLiteral("copia.db"));
        QFile::remove(copy);
        db().exec(QStringLiteral("VACUUM INTO '%1'").arg(copy));
        QProcess tool;
        tool.start(QStringLiteral("sqlite3"), { copy, QStringLiteral("PRAGMA integrity_check;") });
        if (!tool.waitForFinished(30000))
            return QStringLiteral("the sqlite3 tool did not run: ") + tool.errorString();
        return QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError()).trimmed();
    }
    QString stored(const QString& table, const QString& matricula)
    {
        return db()
            .scalar(QStringLiteral("SELECT NOME_BUSCA FROM %1 WHERE MATRICULA = :M").arg(table),
                { { QStringLiteral(":M"), matricula } })
            .toString();
    }
};

TEST_F(PlainNames, TheKeyFollowsTheNameAndTheStandardToolChecksTheFile)
{
    for (const char* table : { "AlunosAtivos", "AlunosInativos", "ALUNOS" }) {
        const QString t = QString::fromLatin1(table);
        insert(t, { { "MATRICULA", "0000000001" }, { "NOME", QStringLiteral("JOÃO DA CONCEIÇÃO") } });
        EXPECT_EQ(stored(t, QStringLiteral("0000000001")), QStringLiteral("JOAO DA CONCEICAO")) << table;
        db::updateRows(db(), t, { { "NOME", QStringLiteral("Álvaro Nunes") } }, QStringLiteral("MATRICULA = '0000000001'"));
        EXPECT_EQ(stored(t, QStringLiteral("0000000001")), QStringLiteral("ALVARO NUNES")) << table;
    }
    members::MemberList list(db());
    list.setOrder(members::MemberOrder::Name);
    EXPECT_EQ(list.byNamePrefix(QStringLiteral("alvaro n")), std::optional<QString>(QStringLiteral("0000000001")));
    EXPECT_EQ(list.byNamePrefix(QStringLiteral("ÁLVARO")), std::optional<QString>(QStringLiteral("0000000001")));
    EXPECT_EQ(list.byNamePrefix(QStringLiteral("alvaro x")), std::nullopt);
    EXPECT_EQ(standardCheck(), QStringLiteral("ok"));
}

// A database of the earlier layout, with its index of QV_PLAIN and no key
// column, is turned into the current one at start-up, names filled in.
TEST_F(PlainNames, AnEarlierDatabaseIsConverted)
{
    for (const char* table : { "AlunosAtivos", "AlunosInativos", "ALUNOS" }) {
        const QString t = QString::fromLatin1(table);
        db().exec(QStringLiteral("DROP INDEX IX_%1_NOME_BUSCA").arg(t.toUpper()));
        db().exec(QStringLiteral("ALTER TABLE %1 DROP COLUMN NOME_BUSCA").arg(t));
        db().exec(QStringLiteral("CREATE INDEX IX_%1_NOMEKEY ON %2 (%3, MATRICULA)")
                      .arg(t.toUpper(), t, db().dialect().nameKey(QStringLiteral("NOME"))));
        db().exec(QStringLiteral("INSERT INTO %1 (MATRICULA, NOME) VALUES ('0000000007', 'ZÉLIA MOURA')").arg(t));
    }
    if (engine() == db::Engine::SQLite) {
        EXPECT_NE(standardCheck(), QStringLiteral("ok")) << "the earlier layout needs a function of the program";
    }
    QStringList left;
    db::ensureSchema(db(), db::SchemaRegistry::global(), &left);
    EXPECT_TRUE(left.isEmpty()) << left.join(u'|').toStdString();
    for (const char* table : { "AlunosAtivos", "AlunosInativos", "ALUNOS" }) {
        SCOPED_TRACE(table);
        const QString t = QString::fromLatin1(table);
        EXPECT_EQ(stored(t, QStringLiteral("0000000007")), QStringLiteral("ZELIA MOURA"));
        EXPECT_FALSE(lookupsOf(t).contains(QStringLiteral("~NOME,MATRICULA")));
        EXPECT_TRUE(lookupsOf(t).contains(QStringLiteral("NOME_BUSCA,MATRICULA")));
    }
    members::MemberList list(db());
    list.setOrder(members::MemberOrder::Name);
    EXPECT_EQ(list.byNamePrefix(QStringLiteral("zelia")), std::optional<QString>(QStringLiteral("0000000007")));
    EXPECT_EQ(standardCheck(), QStringLiteral("ok"));
}

} // namespace

} // namespace schema_dbtest
