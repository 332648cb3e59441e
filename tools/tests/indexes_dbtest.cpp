#include "cashregister/settlement.h"
#include "classes/groupattendance.h"
#include "finance/monthclosing.h"
#include "finance/receiptreports.h"
#include "memberstatus/defaulters.h"
#include "platform/db/alongside.h"
#include "platform/db/rows.h"
#include "platform/db/schema.h"
#include "platform/db/statementobserver.h"
#include "reports/processes.h"
#include "support/dbfixture.h"

#include <QDate>

// Its own namespace: the folder's test files are compiled together.
namespace indexes_dbtest {

using namespace qv;

namespace {

class Indexes : public test::DbTest {
protected:
    QStringList plan(const QString& sql) { return test::queryPlan(db(), sql); }
    static bool readsWholeTable(const QStringList& plan)
    {
        for (const QString& line : plan)
            if (line.contains(QLatin1String("Seq Scan"))
                || (line.startsWith(QLatin1String("SCAN ")) && !line.contains(QLatin1String("INDEX"))))
                return true;
        return false;
    }
};

// Each look-up of a member, of his paid months, of a register, of a day's
// receipts or of the debtors reads a few rows through an index, never a whole
// large table.
TEST_F(Indexes, TheLookUpsOfALargeAcademyAreServedByIndexes)
{
    const char* const statements[] = {
        // member windows and the receipts window
        "SELECT * FROM AlunosAtivos WHERE MATRICULA = '0000000141'",
        "SELECT * FROM RECEBE WHERE MATRICULA = '0000000141' AND ANO = '2026' ORDER BY ID LIMIT 1",
        "SELECT COUNT(*) FROM RECEB WHERE PLANO IS NOT NULL AND PLANO <> '' AND MATRICULA = '0000000141'",
        "SELECT A.ATIVIDADE, T.DESCRICAO FROM AlunosAtividades A LEFT JOIN Atividades T ON T.CODIGO = A.ATIVIDADE "
        "WHERE A.MATRICULA = '0000000141' ORDER BY A.ATIVIDADE",
        "SELECT DATAABERTURA, OPERADOR FROM Caixa WHERE PDR = 1 ORDER BY ID DESC LIMIT 1",
        // the closings: a day's payment forms of a workstation, and each receipt's line of the itemised report
        "SELECT RECEPCIONISTA, TIPO_RECEBIMENTO, SUM(VALOR) FROM Formarecebe WHERE DATA_PAGTO = '2026-12-10' AND PDR = 1 "
        "AND OPERACAO <> 'SANGRIA' GROUP BY RECEPCIONISTA, TIPO_RECEBIMENTO",
        "SELECT TIPO_RECEBIMENTO, CARTAO FROM Formarecebe WHERE OPERADOR = '01' AND DATA_PAGTO = '2026-12-10' "
        "AND MATRICULA = '0000000141' AND NumeroSequencial = 5 GROUP BY TIPO_RECEBIMENTO, CARTAO",
        "SELECT SUM(VALOR) FROM LancamentoDiario WHERE DATA_PAGTO = '2026-12-10' AND PDR = 1",
        "SELECT TipoRecebimento, SUM(Valor) FROM RecebimentoDiario WHERE DATA_PAGTO = '2026-12-10' AND PDR = 1 GROUP BY "
        "TipoRecebimento",
        // the itemised closing's sections: an operator's rows of a cash day
        "SELECT NUMEROSEQUENCIAL, MATRICULA, MES, ANO, VALOR FROM RECEB WHERE OPERADOR = '01' AND DATA = '2026-12-10' AND VALOR "
        ">= 0",
        "SELECT NUMEROSEQUENCIAL, VALOR_MATRICULA FROM Matricula WHERE OPERADOR = '01' AND DATA_PAGTO = '2026-12-10'",
        "SELECT NUMEROSEQUENCIAL, VALOR_PAGO FROM RecebArmario WHERE OPERADOR = '01' AND DATA = '2026-12-10'",
        "SELECT NUMEROSEQUENCIAL, VALOR FROM Estorno WHERE OPERADOR = '01' AND DATA = '2026-12-10'",
        "SELECT MATRICULA, MODALIDADE_ANT, MODALIDADE_ATU FROM Mudanca WHERE DATA = '2026-12-10'",
        // a card row's record read, replaced and checked by its row, and a charge's row by the charge
        "SELECT IdGalax, ParcelaGalax, ValorGalax, Transacao, EscolhidoPor FROM CobrancaGalax WHERE IdFormarecebe = 5",
        "DELETE FROM CobrancaGalax WHERE IdFormarecebe = 5",
        "SELECT COUNT(*) FROM CobrancaGalax WHERE IdGalax = '1202611020800' AND Transacao = '124' AND Transacao <> '' "
        "AND IdFormarecebe <> 5",
        "SELECT IdFormarecebe, Transacao FROM CobrancaGalax WHERE IdGalax = '1202611020800' ORDER BY ID",
        // the month closing's count of the members who came back in the month
        "SELECT COUNT(MATRICULA) FROM ALUNOS WHERE DATA_INCLUSAO <> DATA_CADASTRADO "
        "AND DATA_CADASTRADO BETWEEN '2026-11-01' AND '2026-11-30'",
    };
    QStringList all;
    for (const char* statement : statements)
        all << QString::fromLatin1(statement);
    // The receipts window's member grid in name order, and its look-up of a typed name.
    const db::Dialect& d = db().dialect();
    const QString key = d.codeOrder(QStringLiteral("NOME_BUSCA"));
    all << QStringLiteral(
        "SELECT MATRICULA, NOME FROM AlunosAtivos WHERE SAIDA IS NULL AND %1 >= '%2' ORDER BY %1, MATRICULA LIMIT 50")
               .arg(key, db::plainKey(QStringLiteral("JOSÉ")))
        << QStringLiteral("SELECT NOME FROM AlunosAtivos WHERE SAIDA IS NULL AND %1 ORDER BY %2, MATRICULA LIMIT 1")
               .arg(d.keyBegins(QStringLiteral("NOME_BUSCA"), QStringLiteral("'%1'").arg(db::plainKey(QStringLiteral("jose s")))),
                   key);
    // The debtors: the settlement window's list in either order, and its search by number.
    all << cashregister::debtorsSql(d, false) << cashregister::debtorsSql(d, true)
        << QStringLiteral("SELECT a.MATRICULA FROM ALUNOS a WHERE a.MATRICULA = '0000000141' AND (%1)")
               .arg(cashregister::debtorCondition());
    // The back office's reversal: a member's receipts before the register's day.
    all << QStringLiteral("SELECT NUMEROSEQUENCIAL, %1 AS DIA, SUM(VALOR_RPS) FROM Formarecebe WHERE MATRICULA = '0000000141' "
                          "AND OPERACAO <> 'SHOP' AND %1 < '2026-12-10' GROUP BY NUMEROSEQUENCIAL, %1")
               .arg(d.dateOf(QStringLiteral("DATA_PAGTO")));
    for (const QString& statement : all) {
        const QStringList p = plan(statement);
        EXPECT_FALSE(readsWholeTable(p)) << statement.toStdString() << "\n  " << p.join(QStringLiteral("\n  ")).toStdString();
    }
}

// Three windows list what they read from an index alone, never reading the
// rows of a large table: the class calendar the active members' groups, the
// other receipts' report the items received, the settlement those who owe
// in the all-members table.
TEST_F(Indexes, TheCalendarTheItemsReceivedAndTheDebtorsAreReadFromTheirIndexes)
{
    const struct {
        QString sql;
        const char* index;
    } cases[] = {
        { classes::calendarSql(QDate(2026, 12, 15)), "IX_ALUNOS_SAIDA_TURMAS" },
        { finance::otherReceiptItemsSql(), "IX_OutrosReceb_OUTRO" },
        { cashregister::debtorsSql(db().dialect(), false), "IX_ALUNOS_DEVEDORES" },
    };
    for (const auto& c : cases) {
        const QStringList p = plan(c.sql);
        const QString shown = p.join(QStringLiteral("\n  "));
        EXPECT_FALSE(readsWholeTable(p)) << c.sql.toStdString() << "\n  " << shown.toStdString();
        EXPECT_EQ(p.filter(QString::fromLatin1(c.index), Qt::CaseInsensitive).size(), 1) << shown.toStdString();
        if (db().engine() == db::Engine::SQLite) {
            EXPECT_EQ(p.filter(QStringLiteral("COVERING INDEX ") + QString::fromLatin1(c.index), Qt::CaseInsensitive).size(), 1)
                << shown.toStdString();
        }
    }
}

// Whether the workstation's register is open is asked as a member window
// opens and after each of its actions: of a workstation's years of registers
// only the open ones are read.
TEST_F(Indexes, TheOpenRegisterIsFoundAmongTheOpenOnesAlone)
{
    QStringList closed;
    for (int day = 1; day <= 300; ++day)
        closed << QStringLiteral("(1, 0, '%1')").arg(QDate(2025, 1, 1).addDays(day).toString(Qt::ISODate));
    db().exec(QStringLiteral("INSERT INTO Caixa (PDR, ATIVO, DATAABERTURA) VALUES ") + closed.join(QStringLiteral(", ")));
    db().exec(QStringLiteral("INSERT INTO Caixa (PDR, ATIVO, DATAABERTURA) VALUES (1, 1, '2025-12-01')"));
    db().exec(QStringLiteral("ANALYZE Caixa"));
    const QStringList p = plan(QStringLiteral("SELECT ATIVO FROM Caixa WHERE ATIVO = 1 AND PDR = 1") + db().dialect().limit(1));
    EXPECT_EQ(p.filter(QStringLiteral("IX_CAIXA_ABERTO"), Qt::CaseInsensitive).size(), 1) << p.join(u'\n').toStdString();
}

// The defaulters' rule starts from the open periods and the month's payers:
// both come from an index alone, never from the period and receipt rows
// spread over their whole tables (the follow-up list's first opening read
// every page of both).
TEST_F(Indexes, TheDefaultersRuleReadsThePeriodsAndPayersFromIndexesAlone)
{
    QStringList members, periods, paid;
    for (int n = 1; n <= 300; ++n) {
        const QString member = QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
        // The members too: with none the planner starts from the empty member table.
        members << QStringLiteral("('%1', 'MEMBER %1', %2, 0, '001')").arg(member).arg(1 + n % 28);
        periods << QStringLiteral("('%1', '2020-01-01', %2, 'N', '202001')")
                       .arg(member, n % 10 == 0 ? QStringLiteral("NULL") : QStringLiteral("'2021-01-01'"));
        paid << QStringLiteral("('%1', '%2', '12')").arg(member).arg(2000 + n % 30);
    }
    db().exec(QStringLiteral("INSERT INTO Alunos (MATRICULA, NOME, DIA_VENCIMENTO, BOLSISTA, MODALIDADE) VALUES ")
        + members.join(QStringLiteral(", ")));
    db().exec(QStringLiteral("INSERT INTO EntradaSaida (MATRICULA, INICIAL, FINAL, BOLSISTA, ANOMESI) VALUES ")
        + periods.join(QStringLiteral(", ")));
    db().exec(QStringLiteral("INSERT INTO RECEB (MATRICULA, ANO, MES) VALUES ") + paid.join(QStringLiteral(", ")));
    // PostgreSQL answers from an index alone only for pages it knows all visible.
    db().exec(engine() == db::Engine::SQLite ? QStringLiteral("ANALYZE")
                                             : QStringLiteral("VACUUM ANALYZE Alunos, EntradaSaida, RECEB"));
    memberstatus::DefaulterChoice choice;
    choice.month = 12;
    choice.year = 2026;
    choice.lockDay = QDate(2026, 12, 15);
    choice.begunBy = QDate(2026, 12, 1);
    choice.days = memberstatus::DueDays::Periodo;
    choice.firstDay = 1;
    choice.lastDay = 15;
    // The lists' rule, and the follow-up list's names and codes alone.
    for (const bool keysOnly : { false, true }) {
        choice.keysOnly = keysOnly;
        const db::BuiltQuery rule = memberstatus::defaulterQuery(db(), choice);
        const QStringList p = test::queryPlan(db(), rule.sql, rule.params);
        const QString all = p.join(u'\n');
        // PostgreSQL chooses between reading the index alone, through it or a
        // bitmap of it by the table's size: on a few hundred rows any may come;
        // each starts from the index and none reads the whole table. The
        // members' due days come from theirs, before any member's row.
        for (const char* index : { "IX_ENTRADASAIDA_FINAL_BOLSISTA", "IX_RECEB_ANO_MES", "IX_ALUNOS_COBRANCA" }) {
            const QString name = QString::fromLatin1(index);
            const bool read = engine() == db::Engine::SQLite
                ? all.contains(QStringLiteral("USING COVERING INDEX ") + name, Qt::CaseInsensitive)
                    || all.contains(
                        QStringLiteral("USING INDEX %1 (MATRICULA=? AND DIA_VENCIMENTO").arg(name), Qt::CaseInsensitive)
                : all.contains(QStringLiteral("Scan using ") + name, Qt::CaseInsensitive)
                    || all.contains(QStringLiteral("Index Scan on ") + name, Qt::CaseInsensitive);
            EXPECT_TRUE(read) << index << " " << keysOnly << "\n" << all.toStdString();
        }
        EXPECT_FALSE(readsWholeTable(p)) << all.toStdString();
    }
}

// The processes report counts the members who joined in each month and the
// enrolments paid on a member's joining day from indexes alone: each
// member's row lies a page apart across the member table, and reading them
// was most of a first run from the disk.
TEST_F(Indexes, TheProcessesReportCountsJoiningsAndEnrolmentsFromIndexesAlone)
{
    if (engine() != db::Engine::SQLite)
        GTEST_SKIP() << "PostgreSQL chooses between the table and its index by the table's size";
    QStringList members, enrolments;
    for (int n = 1; n <= 300; ++n) {
        const QString member = QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
        const QString joined = QDate(2020, 1, 1).addDays(n).toString(Qt::ISODate);
        members << QStringLiteral("('%1', 'MEMBER %1', '%2', 0)").arg(member, joined);
        enrolments << QStringLiteral("('%1', '%2', 80)").arg(member, n % 3 ? joined : QStringLiteral("2021-06-01"));
    }
    db().exec(QStringLiteral("INSERT INTO Alunos (MATRICULA, NOME, DATA_INCLUSAO, BOLSISTA) VALUES ")
        + members.join(QStringLiteral(", ")));
    db().exec(QStringLiteral("INSERT INTO Matricula (MATRICULA, DATA_PAGTO, VALOR_MATRICULA) VALUES ")
        + enrolments.join(QStringLiteral(", ")));
    db().exec(QStringLiteral("ANALYZE"));
    QList<QPair<QString, db::Params>> ran;
    db::setStatementObserver(db(), [&ran](const QString& sql, const db::Params& params) { ran << qMakePair(sql, params); });
    {
        // Every count on this connection, where they are seen.
        const db::Alongside::OnTheCaller here;
        db::createScratchTable(db(), reports::processesTable());
        reports::ProcessTotals totals {};
        EXPECT_EQ(reports::RELATORIO_PROCESSOS(db(), QDate(1900, 1, 1), QDate(2099, 12, 1), QStringLiteral("01/1900"), totals),
            reports::ProcessesFailure::None);
        EXPECT_EQ(totals[size_t(reports::Process::Cadastro)], 300);
        EXPECT_EQ(totals[size_t(reports::Process::Matricula)], 200);
    }
    db::setStatementObserver(db(), nullptr);
    int counts = 0;
    for (const auto& [sql, params] : ran) {
        if (!sql.contains(QLatin1String("DATA_INCLUSAO")))
            continue;
        ++counts;
        const QStringList p = test::queryPlan(db(), sql, params);
        // Each table from an index alone; the only scan is of the days counted first.
        for (const QString& line : p)
            EXPECT_TRUE(line.startsWith(QLatin1String("SEARCH ")) ? line.contains(QLatin1String("USING COVERING INDEX"))
                                                                  : !line.startsWith(QLatin1String("SCAN ")) || line == u"SCAN D")
                << p.join(u'\n').toStdString();
    }
    EXPECT_EQ(counts, 2);
}

// The month closing counts a fee's locks by its receipt: each of the month's
// rows looks its receipt's locks up, never each receipt's locks the month's
// rows (on a large academy SQLite took that way, seconds a month).
TEST_F(Indexes, TheMonthClosingReadsTheMonthsRowsAndLooksEachOnesLocksUp)
{
    if (engine() != db::Engine::SQLite)
        GTEST_SKIP() << "PostgreSQL chooses between the table and its index by the table's size";
    QList<db::Values> fees, locks;
    for (int n = 1; n <= 4000; ++n) {
        fees.append({ { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("D") },
            { QStringLiteral("OPERACAO"), QStringLiteral("MENSAL") }, { QStringLiteral("VALOR"), 20 },
            { QStringLiteral("DATA_VENCIMENTO"), QDate(2026, 1 + n % 12, 1 + n % 28) },
            { QStringLiteral("NumeroSequencial"), n } });
        if (n % 400 == 16)
            for (int value : { 11, 5 })
                locks.append({ { QStringLiteral("NumeroSequencial"), n }, { QStringLiteral("VALOR_TRANCAMENTO"), value } });
    }
    db::insertRows(db(), QStringLiteral("Formarecebe"), fees);
    db::insertRows(db(), QStringLiteral("Trancamento"), locks);
    db().exec(QStringLiteral("ANALYZE"));
    QList<QPair<QString, db::Params>> ran;
    db::setStatementObserver(db(), [&ran](const QString& sql, const db::Params& params) { ran << qMakePair(sql, params); });
    const finance::MonthFigures f = finance::RELATORIO_MENSAL(db(), 2026, 5);
    db::setStatementObserver(db(), nullptr);
    // Ten receipts of thousands locked, as in a large academy; four of them are May's fees, each at the greater lock.
    EXPECT_EQ(f.TRANCAMENTO, Money::fromReais(4 * 11));
    int withLocks = 0;
    for (const auto& [sql, params] : ran) {
        if (!sql.contains(QLatin1String("TRANCAMENTO"), Qt::CaseInsensitive) || !sql.contains(QLatin1String("Formarecebe")))
            continue;
        ++withLocks;
        const QStringList p = test::queryPlan(db(), sql, params);
        EXPECT_FALSE(readsWholeTable(p)) << sql.toStdString() << "\n  " << p.join(QStringLiteral("\n  ")).toStdString();
    }
    EXPECT_EQ(withLocks, 2);
}

} // namespace

} // namespace indexes_dbtest
