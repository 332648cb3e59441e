#include "core/globals.h"
#include "frame/login.h"
#include "frame/maindatabase.h"
#include "frame/maintenance.h"
#include "frame/mainwindow.h"
#include "frame/upgrade.h"
#include "platform/db/posting.h"
#include "platform/db/rows.h"
#include "platform/db/schema.h"
#include "platform/db/statementobserver.h"
#include "platform/db/transaction.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <latch>
#include <thread>

// Its own namespace: the folder's test files are compiled together.
namespace upgrade_dbtest {

using namespace qv;
using namespace qv::frame;
using qv::test::messages;

namespace {

using Layout = QMap<QString, QMap<QString, QString>>; // table -> column -> type

// The tables and columns as the engine reports them. SQLite keeps no text
// widths, so there a type is compared without its width.
Layout layoutOf(db::Connection& c)
{
    Layout out;
    for (const QString& table : c.dialect().tables(c)) {
        QMap<QString, QString>& cols = out[table.toLower()];
        if (c.engine() == db::Engine::SQLite) {
            db::Query q(c, QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(table));
            q.exec();
            while (q.next())
                cols[q.value(0).toString().toLower()] = q.value(1).toString().section(u'(', 0, 0).toUpper();
        } else {
            db::Query q(c,
                QStringLiteral("SELECT column_name, data_type, character_maximum_length, numeric_precision, "
                               "numeric_scale FROM information_schema.columns WHERE table_schema = current_schema() "
                               "AND table_name = :T"));
            q.bind(QStringLiteral(":T"), table).exec();
            while (q.next())
                cols[q.value(0).toString().toLower()]
                    = QStringLiteral("%1(%2,%3,%4)")
                          .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString());
        }
    }
    return out;
}

void expectSameLayout(const Layout& upgraded, const Layout& fresh)
{
    EXPECT_EQ(upgraded.keys(), fresh.keys());
    for (auto t = fresh.cbegin(); t != fresh.cend(); ++t) {
        const QMap<QString, QString> got = upgraded.value(t.key());
        for (auto col = t.value().cbegin(); col != t.value().cend(); ++col) {
            const std::string where = (t.key() + u'.' + col.key()).toStdString();
            EXPECT_EQ(got.value(col.key()).toStdString(), col.value().toStdString()) << where;
        }
        for (auto col = got.cbegin(); col != got.cend(); ++col)
            EXPECT_TRUE(t.value().contains(col.key())) << "extra column " << (t.key() + u'.' + col.key()).toStdString();
    }
}

class Upgrade : public test::DbTest {
protected:
    void TearDown() override
    {
        dialog_.reset();
        main_.reset();
        DbTest::TearDown();
    }

    // A database without a single table, as a new installation's server has.
    void dropAllTables()
    {
        schemaChanged();
        db::Transaction tx(db());
        for (const QString& t : db().dialect().tables(db()))
            db().exec(QStringLiteral("DROP TABLE %1").arg(t));
        tx.commit();
    }
    // The database as it was just before the given step, empty but for the
    // settings row every installation has.
    void rebuildAt(int step)
    {
        dropAllTables();
        db::ensureSchema(db(), upgrade::layoutBefore(step));
        if (db().scalar(QStringLiteral("SELECT COUNT(*) FROM Sacvar")).toInt() == 0)
            insert("Sacvar", { { "ACADEMIA", "ACADEMIA" } });
    }
    void insert(const char* table, const db::Values& values) { db::insertRow(db(), QString::fromLatin1(table), values); }
    // The statements the connection ran while work ran.
    QStringList statementsOf(const std::function<void()>& work)
    {
        QStringList seen;
        db::setStatementObserver(db(), [&seen](const QString& sql, const db::Params&) { seen << sql.simplified(); });
        work();
        db::setStatementObserver(db(), {});
        return seen;
    }
    // The start's schema step: the statements it ran.
    QStringList start()
    {
        return statementsOf([this] {
            const upgrade::Result r = prepareSchema(db());
            EXPECT_TRUE(r.ok) << r.failedStep << ": " << r.error.toStdString();
        });
    }
    // An index, table or trigger of that name is in the database.
    bool inCatalogue(const QString& name)
    {
        return value(engine() == db::Engine::SQLite
                ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE lower(name) = lower('%1')").arg(name)
                : QStringLiteral("SELECT 1 FROM pg_class WHERE relname = lower('%1') UNION ALL "
                                 "SELECT 1 FROM pg_trigger WHERE lower(tgname) = lower('%1')")
                      .arg(name))
            .isValid();
    }
    QVariant value(const QString& sql) { return db().scalar(sql); }
    QString text(const QString& sql) { return db().scalar(sql).toString(); }

    TPDLGACESSO& dialog()
    {
        main_ = std::make_unique<TFRMSAPRINCIPAL>();
        main_->FormShow(&db());
        dialog_ = std::make_unique<TPDLGACESSO>(*main_);
        return *dialog_;
    }

    // The texts the main window's progress label was shown with.
    void watchProgress() { qv::test::watchShownTexts(main_->LBLATUALIZACAO(), &progress_); }

    GlobalsOverride globals_;
    std::unique_ptr<TFRMSAPRINCIPAL> main_;
    std::unique_ptr<TPDLGACESSO> dialog_;
    QStringList progress_;
};

const db::Values kMemberCodes[] = {
    { { "MATRICULA", "0000000001" }, { "PLANOS", "7" }, { "MODALIDADE", "" }, { "TELEFONE", "(21) 2222-3333" },
        { "TELEFONECOM", "   " } },
    { { "MATRICULA", "0000000002" }, { "PLANOS", "12" }, { "MODALIDADE", "3" }, { "TELEFONE_CELULAR", "21 99999-8888" } },
    { { "MATRICULA", "0000000003" }, { "PLANOS", "5" }, { "MODALIDADE", QVariant(QMetaType::fromType<QString>()) } },
};

TEST_F(Upgrade, OldDatabaseComesOutAsAFreshOneWithItsDataConverted)
{
    rebuildAt(1);
    insert("Sacvar2", { { "FILIAL", "01" } });
    insert("Usuarios", { { "CODIGO", "99" }, { "NOME", "MASTER" }, { "TIPO_USUARIO", "ADMINISTRADOR" } });
    insert("Usuarios", { { "CODIGO", "01" }, { "NOME", "ANA" }, { "TIPO_USUARIO", "RECEPCIONISTA" } });
    insert("Usuarios", { { "CODIGO", "02" }, { "NOME", "SEM TIPO" } });
    for (const char* t : { "AlunosAtivos", "ALUNOS" })
        for (const db::Values& v : kMemberCodes)
            insert(t, v);
    insert("AlunosInativos", { { "MATRICULA", "0000000004" }, { "PLANOS", QVariant(QMetaType::fromType<QString>()) } });
    insert("Planos", { { "CODIGO", "7" }, { "DESCRICAO", "TRIMESTRAL" } });
    insert("Planos", { { "CODIGO", "12" }, { "DESCRICAO", "ANUAL" } });
    insert("Mensalidades", { { "CODIGO", "3" }, { "DESCRICAO", "MUSCULACAO" } });
    insert("PlanoMensalidade", { { "MATRICULA", "0000000001" }, { "PLANO", "7" }, { "MODALIDADE", "" } });
    insert("RECEB", { { "MATRICULA", "0000000001" }, { "PLANO", "7" }, { "MODALIDADE", "" }, { "DESCRICAO", "TRIMESTRAL" } });
    insert("Cartao", { { "CODIGO", "01" }, { "DESCRICAO", "VISA" }, { "DIAS_PRAZO", 30 } });
    insert("Funcionarios", { { "MATRICULA", "0000000001" }, { "TELEFONE", "2222-3333" }, { "TELEFONE_CELULAR", "" } });
    // Fits its column as stored; with "021" in front it does not.
    insert("Visitantes", { { "MATRICULA", "0000000001" }, { "TELEFONE", " 552198888777 " } });
    insert("ControleEmail", { { "DATA", QDate(2020, 5, 4) } });
    insert("Filial", { { "FILIAL", "01" }, { "CLIENTE", 7 } });
    insert("OutrosReceb", { { "MATRICULA", "0000000001" }, { "DATA", QDate(2020, 5, 4) }, { "OUTRO", "001" } });
    insert("Outros", { { "CODIGO", "001" }, { "DESCRICAO", "TOALHA" } });
    insert("Formarecebe", { { "MATRICULA", "0000000001" }, { "DATA_PAGTO", QDate(2020, 5, 4) }, { "TIPO_RECEBIMENTO", "D" } });
    insert("Caixa", { { "PDR", 1 }, { "DATAABERTURA", QDate(2020, 5, 4) } });

    TPDLGACESSO& login = dialog();
    watchProgress();
    ATUALIZA_VERSAO(login);
    EXPECT_EQ(progress_, QStringList { QStringLiteral("Aguarde...Atualizando a Versão") });
    EXPECT_FALSE(main_->LBLATUALIZACAO()->isVisibleTo(main_.get()));
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_TRUE(upgrade::isCurrent(db()));

    // A database of its own, made by the program from nothing: the final layout.
    test::SideDatabase fresh(engine(), saDir(), QStringLiteral("fresh"));
    expectSameLayout(layoutOf(db()), layoutOf(fresh.db()));

    // Codes of three characters; empty and missing codes stay as they were.
    EXPECT_EQ(text("SELECT PLANOS FROM AlunosAtivos WHERE MATRICULA = '0000000001'"), "007");
    EXPECT_EQ(text("SELECT PLANOS FROM ALUNOS WHERE MATRICULA = '0000000002'"), "012");
    EXPECT_EQ(text("SELECT PLANOS FROM ALUNOS WHERE MATRICULA = '0000000003'"), "005");
    EXPECT_TRUE(value("SELECT MODALIDADE FROM ALUNOS WHERE MATRICULA = '0000000003'").isNull());
    EXPECT_EQ(text("SELECT MODALIDADE FROM ALUNOS WHERE MATRICULA = '0000000001'"), "");
    EXPECT_EQ(text("SELECT MODALIDADE FROM AlunosAtivos WHERE MATRICULA = '0000000002'"), "003");
    EXPECT_TRUE(value("SELECT PLANOS FROM AlunosInativos").isNull());
    EXPECT_EQ(text("SELECT MIN(CODIGO) || MAX(CODIGO) FROM Planos"), "007012");
    EXPECT_EQ(text("SELECT CODIGO FROM Mensalidades"), "003");
    EXPECT_EQ(text("SELECT PLANO || '/' || MODALIDADE FROM PlanoMensalidade"), "007/");
    EXPECT_EQ(text("SELECT PLANO FROM RECEB"), "007");

    // Telephones as "021" and the digits they held; blank ones stay blank.
    EXPECT_EQ(text("SELECT TELEFONE FROM AlunosAtivos WHERE MATRICULA = '0000000001'"), "0212122223333");
    EXPECT_EQ(text("SELECT TELEFONECOM FROM AlunosAtivos WHERE MATRICULA = '0000000001'"), "   ");
    EXPECT_EQ(text("SELECT TELEFONE_CELULAR FROM ALUNOS WHERE MATRICULA = '0000000002'"), "02121999998888");
    EXPECT_EQ(text("SELECT TELEFONE FROM Funcionarios"), "02122223333");
    EXPECT_EQ(text("SELECT TELEFONE_CELULAR FROM Funcionarios"), "");
    EXPECT_EQ(text("SELECT TELEFONE FROM Visitantes"), "02155219888877");

    // Rights: 'Sim' for administrators, 'Não' for everybody else.
    for (const char* right : { "Tele_Ausentes", "Tele_Novos_Retornos", "Gestor_Marketing", "Tele_Evasao", "Tele_Visitantes",
             "Historico_trancamento", "Tele_inadimplentes", "G_MesalPlano", "F_TransfContaCorrente" }) {
        const QString r = QString::fromLatin1(right);
        EXPECT_EQ(text("SELECT " + r + " FROM Usuarios WHERE CODIGO = '99'"), "Sim") << right;
        EXPECT_EQ(text("SELECT " + r + " FROM Usuarios WHERE CODIGO = '01'"), "Não") << right;
        EXPECT_EQ(text("SELECT " + r + " FROM Usuarios WHERE CODIGO = '02'"), "Não") << right;
    }

    // Reserved rows and the values older rows get.
    const QString card99 = QStringLiteral("SELECT DESCRICAO || FILIAL || DIAS_PRAZO || '/' || TAXA_ADM || CONTA_CORRENTE "
                                          "|| CREDITO_DEBITO FROM Cartao WHERE CODIGO = '99'");
    EXPECT_EQ(text(card99), fresh.db().scalar(card99).toString());
    EXPECT_EQ(text("SELECT DESCRICAO FROM Cartao WHERE CODIGO = '99'"), "RECORRENTE");
    EXPECT_EQ(text("SELECT CREDITO_DEBITO FROM Cartao WHERE CODIGO = '01'"), "X");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ProdutividadeRec WHERE Ausentes = 0 AND Evasao = 0 AND Novos = 0 AND Retornos = 0 "
                    "AND Visitantes = 0 AND Inadimplentes = 0")
                  .toInt(),
        1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ProdutividadeRec").toInt(), 1);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Filial").toInt(), 0);
    EXPECT_EQ(text("SELECT ENDERECO_LPT || ZERA_REPASSE || COMUNICADO_HORAS || MARKETING_AUSENTES || Tipo_Leitor FROM Sacvar2"),
        "0378Não24Não1");
    EXPECT_EQ(Money::fromVariant(value("SELECT LIMITE_PENDENCIA FROM Sacvar2")), Money::fromReais(10));
    EXPECT_TRUE(value("SELECT Atividade_Agendamento_Dia FROM Sacvar2").isNull());
    EXPECT_EQ(text("SELECT RECEBER_EMAIL FROM AlunosAtivos WHERE MATRICULA = '0000000001'"), "Sim");
    EXPECT_EQ(text("SELECT RECEBER_EMAIL FROM Visitantes"), "Sim");
    EXPECT_EQ(value("SELECT AUSENTES + TRANCAMENTO + INADIMPLENTES + FIDELIDADE FROM ControleEmail").toInt(), 4);
    EXPECT_EQ(value("SELECT Parc_Meses FROM Outros").toInt(), 1);
    EXPECT_EQ(db::dateFromDatabase(value("SELECT DataVencimento FROM OutrosReceb")), QDate(2020, 5, 4));
    EXPECT_EQ(value("SELECT BaixaCartao FROM Formarecebe").toInt(), 1);
    EXPECT_TRUE(value("SELECT Total_Parc FROM Formarecebe").isNull()) << "no gateway id, no instalments";
    EXPECT_EQ(value("SELECT Recorrente FROM Caixa").toInt(), 0);

    // A current database: nothing more to do, and nothing converted twice.
    ATUALIZA_VERSAO(login);
    EXPECT_EQ(progress_.size(), 1);
    EXPECT_TRUE(upgrade::run(db()).ran.isEmpty());
    EXPECT_EQ(text("SELECT TELEFONE FROM AlunosAtivos WHERE MATRICULA = '0000000001'"), "0212122223333");
}

TEST_F(Upgrade, AFreshDatabaseIsAlreadyCurrent)
{
    EXPECT_TRUE(upgrade::isCurrent(db()));
    TPDLGACESSO& login = dialog();
    watchProgress();
    ATUALIZA_VERSAO(login);
    EXPECT_TRUE(progress_.isEmpty());
    EXPECT_TRUE(upgrade::run(db()).ran.isEmpty());
    // What the steps would add is there from the start.
    EXPECT_EQ(text("SELECT DESCRICAO FROM Cartao WHERE CODIGO = '99'"), "RECORRENTE");
    EXPECT_EQ(text("SELECT DESCRICAO FROM Convenio WHERE CODIGO = '99'"), "SEM CONVÊNIO");
}

// The program creates every missing table at its final layout before the
// login upgrades; the steps then meet those tables and still convert the data.
TEST_F(Upgrade, TablesTheStartUpCreatedDoNotStopTheConversions)
{
    rebuildAt(1);
    insert("Sacvar2", { { "FILIAL", "01" } });
    insert("AlunosAtivos", { { "MATRICULA", "0000000001" }, { "PLANOS", "7" } });
    const QStringList created = db::ensureSchema(db());
    EXPECT_TRUE(created.contains(QStringLiteral("ProdutividadeRec")));
    EXPECT_TRUE(created.contains(QStringLiteral("TeleAusentes")));

    const upgrade::Result r = upgrade::run(db());
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error.toStdString();
    EXPECT_EQ(text("SELECT PLANOS FROM AlunosAtivos"), "007");
    EXPECT_EQ(value("SELECT COUNT(*) FROM ProdutividadeRec").toInt(), 1);
    // A database of its own, made by the program from nothing: the final layout.
    test::SideDatabase fresh(engine(), saDir(), QStringLiteral("fresh"));
    expectSameLayout(layoutOf(db()), layoutOf(fresh.db()));
}

TEST_F(Upgrade, ADatabaseWithTheFirstTwentyStepsRunsTheRest)
{
    rebuildAt(21);
    insert("Sacvar2", { { "FILIAL", "01" }, { "ENDERECO_LPT", "0999" } });
    insert("AlunosAtivos", { { "MATRICULA", "0000000001" }, { "TELEFONE", "(21) 2222-3333" }, { "PLANOS", "123" } });
    const upgrade::Result r = upgrade::run(db());
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error.toStdString();
    // The step whose marker is the table it creates cannot tell an older
    // database by it, and runs again; its changes leave their results alone.
    QList<int> expected { 19 };
    for (int n = 21; n <= 44; ++n)
        expected << n;
    // Where text widths are kept, the reader settings are widened too.
    if (engine() == db::Engine::PostgreSQL)
        expected << 45;
    // The kept balances', kept processes' and card records' tables are not there yet.
    expected << 47 << 48 << 49;
    // Nor the card row of each take-back call in the journal, nor the postings' keys.
    expected << 51 << 52;
    EXPECT_EQ(r.ran, expected);
    EXPECT_EQ(text("SELECT ENDERECO_LPT FROM Sacvar2"), "0999");
    EXPECT_EQ(text("SELECT TELEFONE FROM AlunosAtivos"), "0212122223333");
    EXPECT_EQ(text("SELECT PLANOS FROM AlunosAtivos"), "123");
    // With the table come its hooks: a deposit before a kept start drops it.
    db().exec(QStringLiteral("INSERT INTO SaldoContaMes (CONTACORRENTE, INICIO) VALUES ('1', '2025-05-01')"));
    db().exec(QStringLiteral("INSERT INTO Deposito (DATA, NCONTA) VALUES ('2025-04-02', '1')"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM SaldoContaMes").toInt(), 0);
    // And a receipt paid in a kept month drops that month.
    db().exec(QStringLiteral("INSERT INTO ProcessosMes (INICIO, FIM, Desistencia, Renovacao, Adimplencia)"
                             " VALUES ('2025-04-01', '2025-05-01', 0, 0, 0)"));
    db().exec(QStringLiteral("INSERT INTO RECEB (MATRICULA, ANO, MES, DATA) VALUES ('1', '2025', '04', '2025-04-30')"));
    EXPECT_EQ(value("SELECT COUNT(*) FROM ProcessosMes").toInt(), 0);
}

// The reader's port and type were kept in columns too narrow for "Nenhum"
// and "Mini Scan": widened, their cut values made whole, the others kept.
TEST_F(Upgrade, TheReaderSettingsAreWidenedWithTheirValues)
{
    const struct {
        const char* pinpad;
        const char* tipo;
        const char* pinpadAfter;
        const char* tipoAfter;
    } cases[] = { { "Nenh", "Tec", "Nenhum", "Tec12" }, { "COM2", "Min", "COM2", "Mini Scan" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pinpad);
        rebuildAt(45);
        db().exec(QStringLiteral("UPDATE Sacvar SET PINPAD = :P, PADRAOTEC12 = :T"),
            { { QStringLiteral(":P"), QString::fromLatin1(c.pinpad) }, { QStringLiteral(":T"), QString::fromLatin1(c.tipo) } });
        EXPECT_FALSE(upgrade::isCurrent(db()));
        const upgrade::Result r = upgrade::run(db());
        ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error.toStdString();
        EXPECT_TRUE(r.ran.contains(45));
        EXPECT_EQ(text("SELECT PINPAD FROM Sacvar"), QString::fromLatin1(c.pinpadAfter));
        EXPECT_EQ(text("SELECT PADRAOTEC12 FROM Sacvar"), QString::fromLatin1(c.tipoAfter));
        EXPECT_TRUE(upgrade::isCurrent(db()));
        // Whole values fit the columns now, written past the program's own cut.
        db().exec(QStringLiteral("UPDATE Sacvar SET PINPAD = 'Nenhum', PADRAOTEC12 = 'Mini Scan'"));
        EXPECT_EQ(text("SELECT PINPAD || '/' || PADRAOTEC12 FROM Sacvar"), QStringLiteral("Nenhum/Mini Scan"));
    }
}

TEST_F(Upgrade, AStepThatFailsIsRolledBackAndTheNextLoginStartsThere)
{
    rebuildAt(1);
    insert("Sacvar2", { { "FILIAL", "01" } });
    insert("Cartao", { { "CODIGO", "01" }, { "DESCRICAO", "VISA" } });
    // Step 3 changes Cartao and Sacvar2 before it reaches ControleEmail.
    const db::TableDef controleEmail = *upgrade::layoutBefore(1).find(QStringLiteral("ControleEmail"));
    db().exec(QStringLiteral("DROP TABLE ControleEmail"));

    TPDLGACESSO& login = dialog();
    login.LBLATUALIZACAO()->setVisible(true);
    test::LoggedErrors logged;
    ATUALIZA_VERSAO(login);
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Gravando na tabela !") });
    ASSERT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(logged.lines()[0].contains(QStringLiteral("(passo 3)"))) << logged.lines()[0].toStdString();
    EXPECT_TRUE(logged.lines()[0].contains(QStringLiteral("ControleEmail"), Qt::CaseInsensitive))
        << logged.lines()[0].toStdString();
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Banco de Dados"));
    EXPECT_FALSE(login.LBLATUALIZACAO()->isVisibleTo(&login));
    EXPECT_FALSE(main_->LBLATUALIZACAO()->isVisibleTo(main_.get()));

    EXPECT_TRUE(upgrade::markerPresent(db(), upgrade::steps()[1]));
    EXPECT_FALSE(db().dialect().columnExists(db(), QStringLiteral("Cartao"), QStringLiteral("CREDITO_DEBITO")));
    EXPECT_FALSE(db().dialect().columnExists(db(), QStringLiteral("Sacvar2"), QStringLiteral("LIMITE_PENDENCIA")));
    db().exec(QStringLiteral("UPDATE Sacvar2 SET ENDERECO_LPT = '0999'"));

    for (const QString& sql : controleEmail.createStatements(db().dialect()))
        db().exec(sql);
    const upgrade::Result r = upgrade::run(db());
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error.toStdString();
    EXPECT_EQ(r.ran.value(0), 3);
    EXPECT_EQ(text("SELECT ENDERECO_LPT FROM Sacvar2"), "0999") << "step 1 is not run again";
    EXPECT_EQ(text("SELECT CREDITO_DEBITO FROM Cartao WHERE CODIGO = '01'"), "X");
}

// A database made whole at this build's version is confirmed at the next
// start by one statement, and the login right after the start asks nothing;
// what that statement cannot vouch for gets every check, as before.
TEST_F(Upgrade, ASchemaAtItsVersionIsConfirmedByOneStatement)
{
    schemaChanged();
    EXPECT_GT(start().size(), 10) << "no version kept yet: every check";
    const QStringList second = start();
    EXPECT_EQ(second.size(), 1) << second.join(u'\n').toStdString();

    TPDLGACESSO& login = dialog();
    watchProgress();
    EXPECT_EQ(statementsOf([&] { ATUALIZA_VERSAO(login); }), QStringList()) << "the login right after the start";
    EXPECT_EQ(statementsOf([&] { ATUALIZA_VERSAO(login); }).size(), 1) << "a later login";
    EXPECT_TRUE(progress_.isEmpty());
    EXPECT_TRUE(messages().shown().isEmpty());

    // An index this build declares anew.
    const db::TableDef eventos = *db::SchemaRegistry::global().find(QStringLiteral("Eventos"));
    struct Restore {
        db::TableDef t;
        ~Restore() { db::SchemaRegistry::global().add(t); }
    } restore { eventos };
    db::TableDef declared = eventos;
    declared.index(QStringLiteral("IX_EVENTOS_ENSAIO"), { QStringLiteral("DESCRICAO") });
    const QString hookTrigger
        = engine() == db::Engine::SQLite ? QStringLiteral("HK_SALDOCONTA_TRANSFCC_U") : QStringLiteral("HK_SALDOCONTA_TRANSFCC");
    const struct {
        const char* what;
        std::function<void()> change;
        QString made; // what the checks make again
    } cases[] = {
        { "an index dropped by hand", [this] { db().exec(QStringLiteral("DROP INDEX IX_CONTROLEPDR_PDR")); },
            QStringLiteral("IX_CONTROLEPDR_PDR") },
        { "a row hook dropped by hand",
            [&] {
                db().exec(QStringLiteral("DROP TRIGGER %1%2")
                              .arg(hookTrigger, engine() == db::Engine::SQLite ? QString() : QStringLiteral(" ON TransfCC")));
            },
            hookTrigger },
        { "a version kept by another build", [this] { db().exec(QStringLiteral("UPDATE VersaoEsquema SET VERSAO = 'outra'")); },
            QString() },
        { "an index declared anew", [&] { db::SchemaRegistry::global().add(declared); }, QStringLiteral("IX_EVENTOS_ENSAIO") },
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_GT(start().size(), 10) << c.what;
        if (!c.made.isEmpty()) {
            EXPECT_TRUE(inCatalogue(c.made)) << c.what;
        }
        EXPECT_EQ(start().size(), 1) << c.what;
    }
}

TEST_F(Upgrade, AnOlderDatabaseIsUpgradedAsBeforeThenConfirmedByOneStatement)
{
    rebuildAt(44);
    insert("Sacvar2", { { "FILIAL", "01" } });
    EXPECT_FALSE(upgrade::isCurrent(db()));
    const upgrade::Result r = prepareSchema(db());
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error.toStdString();
    EXPECT_TRUE(r.ran.contains(44));
    EXPECT_TRUE(upgrade::isCurrent(db()));
    EXPECT_EQ(start().size(), 1);
}

// An index the rows cannot take is left out and named in the log; the
// version is not kept, so that every start tries it again.
TEST_F(Upgrade, AnIndexTheRowsCannotTakeIsTriedAgainAtEveryStart)
{
    schemaChanged();
    db().exec(QStringLiteral("DROP INDEX IX_CONTROLEPDR_PDR"));
    insert("ControlePDR", { { "PDR", 4 } });
    insert("ControlePDR", { { "PDR", 4 } });
    test::LoggedErrors logged;
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_GT(start().size(), 10) << pass;
        EXPECT_FALSE(inCatalogue(QStringLiteral("IX_CONTROLEPDR_PDR"))) << pass;
        EXPECT_EQ(logged.lines().size(), pass + 1);
    }
    db().exec(QStringLiteral("DELETE FROM ControlePDR WHERE PDR = 4"));
    start();
    EXPECT_TRUE(inCatalogue(QStringLiteral("IX_CONTROLEPDR_PDR")));
    EXPECT_EQ(start().size(), 1);
}

TEST_F(Upgrade, TwoWorkstationsStartingTogetherBothStart)
{
    const struct {
        const char* name;
        int step; // 0: no table at all
    } cases[] = { { "an empty database", 0 }, { "an older database", 1 } };
    for (const auto& c : cases) {
        if (c.step == 0) {
            dropAllTables();
        } else {
            rebuildAt(c.step);
            insert("Sacvar2", { { "FILIAL", "01" } });
        }
        std::latch ready(2);
        upgrade::Result results[2];
        QString errors[2];
        auto start = [&](int desk) {
            try {
                auto own = db::Connection::open(link(), QStringLiteral("desk"));
                ready.arrive_and_wait();
                results[desk] = prepareSchema(*own);
            } catch (const db::DbError& e) {
                errors[desk] = e.message();
            }
        };
        std::thread a(start, 0), b(start, 1);
        a.join();
        b.join();
        for (int desk : { 0, 1 }) {
            EXPECT_EQ(errors[desk], QString()) << c.name << ", desk " << desk;
            EXPECT_TRUE(results[desk].ok) << c.name << ", desk " << desk << ": step " << results[desk].failedStep << ": "
                                          << results[desk].error.toStdString();
        }
        EXPECT_TRUE(upgrade::isCurrent(db())) << c.name;
        EXPECT_TRUE(db::schemaAtVersion(db(), schemaVersion(db().dialect()))) << c.name;
        EXPECT_EQ(value("SELECT COUNT(*) FROM VersaoEsquema").toInt(), 1) << c.name;
        EXPECT_EQ(value("SELECT COUNT(*) FROM Sacvar2").toInt(), 1) << c.name;
        EXPECT_EQ(value("SELECT COUNT(*) FROM Usuarios WHERE CODIGO = '99'").toInt(), c.step == 0 ? 1 : 0) << c.name;
    }
}

TEST_F(Upgrade, TheLoginWaitsForAnotherWorkstationThatIsUpgrading)
{
    rebuildAt(1);
    insert("Sacvar2", { { "FILIAL", "01" } });
    TPDLGACESSO& login = dialog();
    std::latch locked(1);
    upgrade::Result other;
    QString error;
    std::thread desk([&] {
        std::unique_ptr<db::Connection> own;
        std::unique_ptr<db::SchemaLock> lock;
        try {
            own = db::Connection::open(link(), QStringLiteral("other"));
            lock = std::make_unique<db::SchemaLock>(*own);
        } catch (const db::DbError& e) {
            error = e.message();
        }
        locked.count_down();
        if (!lock)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the login comes to its upgrade meanwhile
        other = upgrade::run(*own);
    });
    locked.wait();
    ATUALIZA_VERSAO(login);
    desk.join();
    EXPECT_EQ(error, QString());
    EXPECT_TRUE(other.ok) << "step " << other.failedStep << ": " << other.error.toStdString();
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'/').toStdString();
    EXPECT_TRUE(upgrade::isCurrent(db()));
}

TEST_F(Upgrade, ReceptionistOfOlderFollowUpRows)
{
    rebuildAt(5);
    insert("Sacvar2", { { "FILIAL", "01" } });
    for (const char* t : { "TeleAusentes", "TeleNovos", "TeleRetornos" })
        insert(t, { { "MATRICULA", "0000000001" } });
    ASSERT_TRUE(upgrade::run(db()).ok);
    for (const char* t : { "TeleAusentes", "TeleNovos", "TeleRetornos" })
        EXPECT_EQ(text(QStringLiteral("SELECT RECEPCIONISTA FROM %1").arg(QString::fromLatin1(t))), "01") << t;
}

// A bill id of workstation 12 has 16 characters: every table that links a
// row to its bill keeps it whole, on a new database and on one whose links
// were made 15 wide.
TEST_F(Upgrade, GatewayLinksTakeTheWholeBillIdOfAWorkstationPastNine)
{
    const char* const tables[] = { "FORMARECEBE", "RECEB", "RecebAtividade", "RecorrenteDependentes" };
    const QString id = QStringLiteral("1220240305140709");
    auto width = [this](const char* table) {
        return value(QStringLiteral("SELECT character_maximum_length FROM information_schema.columns WHERE table_schema = "
                                    "current_schema() AND lower(table_name) = lower('%1') AND lower(column_name) = 'idgalax'")
                         .arg(QString::fromLatin1(table)))
            .toInt();
    };
    auto keptWhole = [&] {
        for (const char* t : tables) {
            db().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t)));
            insert(t, { { "IdGalax", id }, { "MATRICULA", "0000000001" } });
            EXPECT_EQ(text(QStringLiteral("SELECT IdGalax FROM %1").arg(QString::fromLatin1(t))), id) << t;
            if (engine() == db::Engine::PostgreSQL) {
                EXPECT_EQ(width(t), 20) << t;
            }
        }
    };
    keptWhole();

    rebuildAt(44);
    insert("Sacvar2", { { "FILIAL", "01" } });
    if (engine() == db::Engine::PostgreSQL) {
        for (const char* t : tables)
            EXPECT_EQ(width(t), 15) << t;
    }
    const upgrade::Result r = upgrade::run(db());
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error.toStdString();
    EXPECT_TRUE(r.ran.contains(44));
    EXPECT_TRUE(db().dialect().columnExists(db(), QStringLiteral("Sacvar2"), QStringLiteral("galaxUrl")));
    keptWhole();
}

// Releases that two desks wrote twice for a member and day before the day
// was a key: the first of the day stays, the others go, and the key is made.
TEST_F(Upgrade, ReleasesRepeatedOnADayKeepTheFirstAndTheDayBecomesAKey)
{
    schemaChanged();
    db().exec(QStringLiteral("DROP INDEX UX_LiberaGympass_Dia"));
    const struct {
        const char* matricula;
        QDateTime data;
        const char* operador;
    } rows[] = {
        { "0000000001", QDate(2024, 3, 13).startOfDay(), "01" },
        { "0000000001", QDate(2024, 3, 13).startOfDay(), "02" },
        { "0000000001", QDateTime(QDate(2024, 3, 13), QTime(15, 30)), "03" },
        { "0000000001", QDate(2024, 3, 14).startOfDay(), "04" },
        { "0000000002", QDate(2024, 3, 13).startOfDay(), "05" },
        { nullptr, QDate(2024, 3, 13).startOfDay(), "06" },
        { nullptr, QDate(2024, 3, 13).startOfDay(), "07" },
    };
    for (const auto& r : rows)
        insert("LiberaGympass",
            { { "Matricula",
                  r.matricula ? QVariant(QString::fromLatin1(r.matricula)) : QVariant(QMetaType::fromType<QString>()) },
                { "Data", r.data }, { "Operador", r.operador } });
    EXPECT_FALSE(upgrade::isCurrent(db()));
    const upgrade::Result r = prepareSchema(db());
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error.toStdString();
    EXPECT_TRUE(r.ran.contains(46));
    EXPECT_TRUE(upgrade::isCurrent(db()));
    EXPECT_EQ(test::queryRows(db(), QStringLiteral("SELECT Operador FROM LiberaGympass ORDER BY Operador")),
        (QStringList { "01", "04", "05", "06", "07" }));
    EXPECT_THROW(
        insert("LiberaGympass", { { "Matricula", "0000000002" }, { "Data", QDateTime(QDate(2024, 3, 13), QTime(9, 0)) } }),
        db::DbError);
}

// Records an earlier settling wrote before a row's record and a charge's row
// were keys: a charge written for several rows, or a row's record written
// twice, is cleared and named in the log, those rows then told as older
// data are; a person's pick stays, the first of a charge picked twice; the
// keys are made.
TEST_F(Upgrade, RepeatedChargeRecordsAreReportedAndClearedAndBecomeKeys)
{
    schemaChanged();
    db().exec(QStringLiteral("DROP INDEX UX_CobrancaGalax_IdFormarecebe"));
    db().exec(QStringLiteral("DROP INDEX UX_CobrancaGalax_Transacao"));
    const struct {
        int row;
        const char* transaction;
        const char* pickedBy;
    } records[] = {
        { 1, "101", nullptr }, { 2, "101", nullptr }, { 3, "101", nullptr }, // one charge settled for three rows
        { 4, "", nullptr }, { 4, "150", "03" }, // a row's record beside a pick
        { 5, "160", nullptr }, // a record of its own
        { 6, "170", "03" }, { 7, "170", "04" }, // one charge picked twice
        { 8, "180", nullptr }, { 8, "181", nullptr }, // a row written twice
        { 9, "", nullptr }, { 10, "", nullptr }, // records naming no charge
    };
    for (const auto& r : records)
        insert("CobrancaGalax",
            { { "IdFormarecebe", r.row }, { "IdGalax", "1202412021000" }, { "ParcelaGalax", 1 },
                { "Transacao", QString::fromLatin1(r.transaction) },
                { "EscolhidoPor", r.pickedBy ? QVariant(QString::fromLatin1(r.pickedBy)) : QVariant() },
                { "NumeroSequencial", 0 } });
    EXPECT_FALSE(upgrade::isCurrent(db()));
    test::LoggedErrors logged;
    const upgrade::Result r = prepareSchema(db());
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error.toStdString();
    EXPECT_TRUE(r.ran.contains(50));
    EXPECT_TRUE(upgrade::isCurrent(db()));
    QStringList reported;
    for (const QString& line : logged.lines())
        if (line.startsWith(QStringLiteral("registro de cobrança repetido")))
            reported << line.section(QStringLiteral(": "), 1);
    EXPECT_EQ(reported,
        (QStringList { QStringLiteral("1, 1202412021000, 1, 101, "), QStringLiteral("2, 1202412021000, 1, 101, "),
            QStringLiteral("3, 1202412021000, 1, 101, "), QStringLiteral("4, 1202412021000, 1, , "),
            QStringLiteral("4, 1202412021000, 1, 150, 03"), QStringLiteral("6, 1202412021000, 1, 170, 03"),
            QStringLiteral("7, 1202412021000, 1, 170, 04"), QStringLiteral("8, 1202412021000, 1, 180, "),
            QStringLiteral("8, 1202412021000, 1, 181, ") }));
    EXPECT_EQ(logged.lines().size(), reported.size()) << logged.lines().join(u'\n').toStdString();
    EXPECT_EQ(test::queryRows(db(),
                  QStringLiteral("SELECT IdFormarecebe, Transacao, COALESCE(EscolhidoPor, '') FROM CobrancaGalax ORDER BY ID")),
        (QStringList { QStringLiteral("4|150|03"), QStringLiteral("5|160|"), QStringLiteral("6|170|03"), QStringLiteral("9||"),
            QStringLiteral("10||") }));
    EXPECT_THROW(insert("CobrancaGalax", { { "IdFormarecebe", 11 }, { "IdGalax", "1202412021000" }, { "Transacao", "160" } }),
        db::DbError);
    EXPECT_THROW(
        insert("CobrancaGalax", { { "IdFormarecebe", 5 }, { "IdGalax", "1202412021000" }, { "Transacao", "190" } }), db::DbError);
}

// A database from before the postings' keys: its postings are kept as
// before, with no key; the upgrade makes the table, and from then on every
// posting on a server writes its key with its commit.
TEST_F(Upgrade, ADatabaseBeforeThePostingsKeysGetsTheirTable)
{
    rebuildAt(52);
    const auto post = [this](const char* code) {
        return db::post(db(), [&](db::Posting& p) {
            p.insert(QStringLiteral("Eventos"), { { QStringLiteral("CODIGO"), QString::fromLatin1(code) } });
            return true;
        });
    };
    ASSERT_FALSE(inCatalogue(QStringLiteral("ChavesPostagem")));
    EXPECT_EQ(post("91"), db::PostingResult::Committed);
    const upgrade::Result r = upgrade::run(db());
    ASSERT_TRUE(r.ok) << r.failedStep << ": " << r.error.toStdString();
    EXPECT_TRUE(r.ran.contains(52));
    EXPECT_TRUE(inCatalogue(QStringLiteral("IX_CHAVESPOSTAGEM_MOMENTO")));
    test::SideDatabase fresh(engine(), saDir(), QStringLiteral("fresh"));
    expectSameLayout(layoutOf(db()), layoutOf(fresh.db()));
    EXPECT_EQ(post("92"), db::PostingResult::Committed);
    EXPECT_EQ(value("SELECT COUNT(*) FROM Eventos WHERE CODIGO IN ('91', '92')").toInt(), 2);
    EXPECT_EQ(value("SELECT COUNT(*) FROM ChavesPostagem").toInt(), engine() == db::Engine::PostgreSQL ? 1 : 0);
    EXPECT_TRUE(upgrade::run(db()).ran.isEmpty());
}

TEST(UpgradeSteps, DigitsOfATelephone)
{
    EXPECT_EQ(upgrade::PegarNumeros(QStringLiteral("(21) 2222-3333")), QStringLiteral("2122223333"));
    EXPECT_EQ(upgrade::PegarNumeros(QStringLiteral("sem número")), QString());
}

} // namespace

} // namespace upgrade_dbtest
