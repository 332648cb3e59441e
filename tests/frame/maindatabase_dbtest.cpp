#include "core/globals.h"
#include "core/messages.h"
#include "frame/maindatabase.h"
#include "frame/mainwindow.h"
#include "pgproxy.h"
#include "platform/db/filecheck.h"
#include "platform/db/posting.h"
#include "platform/db/transaction.h"
#include "shell/application.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/safolder.h"

#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <thread>

// Its own namespace: the folder's test files are compiled together.
namespace maindatabase_dbtest {

using namespace qv;
using namespace qv::frame;
using namespace qv::shell;
using qv::test::messages;

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList logLines()
{
    return QString::fromLocal8Bit(readFile(exceptionlog::path())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// The main window's start on the data link of the SA folder, as the program
// starts: false, with the support message shown, when it cannot work.
class MainDatabase : public test::DbTest {
protected:
    void TearDown() override
    {
        awaitFileCheck();
        db::forgetDamage();
        forgetProgramEnding();
        DbTest::TearDown();
    }
    QString udl() const { return QDir(saDir()).filePath(QStringLiteral("Quorvale.udl")); }

    GlobalsOverride globals_;
};

TEST_F(MainDatabase, EverySetUpFailureIsToldAlikeAndItsCauseLogged)
{
    tools::PgProxy refusing(link(), tools::PgProxy::Mode::RefuseLogin);
    const QString missingFile = QDir(saDir()).filePath(QStringLiteral("compartilhado/Quorvale.db"));
    struct Case {
        const char* name;
        QByteArray udl;
        QStringList logged; // parts of the log line
        QString notLogged; // never in the log
    };
    QList<Case> cases = {
        { "wrong password",
            QStringLiteral("Provider=PostgreSQL;Data Source=127.0.0.1;Port=%1;Initial Catalog=quorvale;User ID=recepcao;"
                           "Password=errada")
                .arg(refusing.port())
                .toUtf8(),
            { QStringLiteral("password authentication failed"), QStringLiteral("recepcao"), QStringLiteral("127.0.0.1") },
            QStringLiteral("errada") },
        { "unknown provider", "[oledb]\r\nProvider=SQLOLEDB.1;Data Source=SERVIDOR;Password=segredo\r\n",
            { udl(), QStringLiteral("sqloledb.1"), QStringLiteral("Data Source=SERVIDOR") }, QStringLiteral("segredo") },
        { "missing embedded database", "Provider=SQLite;Data Source=compartilhado/Quorvale.db\r\n", { missingFile }, QString() },
        { "garbage data-link file", QByteArray("\x01\x02MZ\x90\x00\x03\xC3\x28\x7F lixo", 15),
            { udl(), QStringLiteral("(linha: ") }, QString() },
    };
    if (engine() == db::Engine::PostgreSQL) {
        db::DataLink missing = link();
        missing.database = QStringLiteral("qvt_inexistente");
        cases.append(
            { "missing server database", missing.connectionLine().toUtf8(), { QStringLiteral("qvt_inexistente") }, QString() });
    }
    EXPECT_TRUE(exceptionlog::path().startsWith(saDir())) << "the log is kept in the SA folder";

    // The program makes its connection on a thread of its own while the
    // splash shows, and tells after it; a desk that opens again does it at once.
    for (const bool onThread : { true, false })
        for (const Case& c : cases) {
            messages().clear();
            forgetProgramEnding();
            ASSERT_TRUE(writeFile(udl(), c.udl)) << c.name;
            const int before = int(logLines().size());
            {
                test::LoggedErrors logged;
                TFRMSAPRINCIPAL frame;
                if (onThread) {
                    MainDatabaseOpening opening;
                    EXPECT_FALSE(frame.FormShow(opening)) << c.name;
                } else {
                    EXPECT_FALSE(frame.FormShow()) << c.name;
                }
            }
            ASSERT_EQ(messages().texts(), QStringList { MENSAGENS(6) }) << c.name;
            EXPECT_EQ(messages().shown()[0].detail, TFRMSAPRINCIPAL::databaseHint()) << c.name;
            EXPECT_EQ(programEnding(), std::optional<int>(1)) << c.name;
            const QStringList lines = logLines().mid(before);
            ASSERT_EQ(lines.size(), 1) << c.name << ": one line for one error";
            for (const QString& part : c.logged)
                EXPECT_TRUE(lines[0].contains(part))
                    << c.name << ": " << lines[0].toStdString() << " lacks " << part.toStdString();
            if (!c.notLogged.isEmpty()) {
                EXPECT_FALSE(lines[0].contains(c.notLogged)) << c.name << ": the password is not written down";
            }
        }
    EXPECT_FALSE(QFile::exists(missingFile)) << "a link naming a missing file creates nothing";
    EXPECT_FALSE(QDir(QFileInfo(missingFile).absolutePath()).exists());
}

// The checks the start makes on a thread of its own while the splash shows
// give the desk a connection of the interface thread, made there, whether
// it is made while the splash shows or after it: it reads, posts and
// answers the heartbeat.
TEST_F(MainDatabase, TheConnectionMadeWhileTheSplashShowsWorksForTheDesk)
{
    schemaChanged();
    ASSERT_TRUE(link().write(udl()));
    int code = 90;
    for (const char* start : { "the first start", "the next start", "a start that connects while the splash shows" }) {
        const QString event = QString::number(++code);
        MainDatabaseOpening opening;
        if (code == 93) {
            // Until the checks have ended it does nothing; either way the same comes of it.
            for (int i = 0; i < 50; ++i) {
                opening.connectIfChecked();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        QString error;
        const std::unique_ptr<db::Connection> c = opening.finish(&error);
        ASSERT_TRUE(c) << start << ": " << error.toStdString();
        EXPECT_EQ(c->database().driver()->thread(), QThread::currentThread()) << start;
        EXPECT_TRUE(takeStartConfirmation(c.get())) << start << ": the schema is confirmed for the login";
        EXPECT_FALSE(takeStartConfirmation(c.get())) << start;
        EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM Sacvar2")).toInt(), 1) << start;
        EXPECT_EQ(db::post(*c,
                      [&event](db::Posting& p) {
                          p.insert(QStringLiteral("Eventos"), { { QStringLiteral("CODIGO"), event } });
                          return true;
                      }),
            db::PostingResult::Committed)
            << start;
        EXPECT_TRUE(c->ping(30000)) << start;
        EXPECT_TRUE(messages().shown().isEmpty()) << start;
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Eventos WHERE CODIGO IN ('91', '92', '93')")).toInt(), 3);
}

// On a server the proxy sees what a start asks: the second start of a
// database at its version asks one statement about its schema, where every
// start asked hundreds before.
TEST_F(MainDatabase, TheNextStartAsksOneStatementAboutTheSchema)
{
    if (engine() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "the exchanges with a server";
    schemaChanged();
    tools::PgProxy proxy(link());
    ASSERT_TRUE(proxy.listening());
    ASSERT_TRUE(proxy.link().write(udl()));
    const auto schemaStatements = [&proxy] {
        int n = 0;
        for (const QByteArray& sent : proxy.exchanges())
            for (const char* about : { "VersaoEsquema", "information_schema", "relnamespace = current_schema()", "pg_indexes",
                     "pg_trigger", "CREATE ", "ALTER " })
                if (sent.contains(about)) {
                    ++n;
                    break;
                }
        return n;
    };
    ASSERT_TRUE(openMainDatabase());
    EXPECT_GT(schemaStatements(), 100) << "no version kept yet: every check";
    proxy.forget();
    MainDatabaseOpening opening;
    ASSERT_TRUE(opening.finish());
    EXPECT_EQ(schemaStatements(), 1);
}

// A copy of the test's embedded database in an SA folder of its own, that no
// other connection holds, with a table Ensaio that fills a few pages.
class EmbeddedCopy : public MainDatabase {
protected:
    void SetUp() override
    {
        MainDatabase::SetUp();
        if (engine() != db::Engine::SQLite)
            GTEST_SKIP() << "a server keeps its own files";
        makeCopy();
    }
    void makeCopy()
    {
        file_ = QDir(sa_.path()).filePath(QStringLiteral("Quorvale.db"));
        db().exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        ASSERT_TRUE(QFile::copy(link().file, file_));
        ASSERT_TRUE(
            db::DataLink::sqlite(QStringLiteral("Quorvale.db")).write(QDir(sa_.path()).filePath(QStringLiteral("Quorvale.udl"))));
        addRows(QStringLiteral("CREATE TABLE Ensaio (ID INTEGER PRIMARY KEY, TEXTO VARCHAR(200))"));
    }
    // Runs the statement, then writes 500 rows more to Ensaio.
    void addRows(const QString& first = QString())
    {
        auto c = db::Connection::open(db::DataLink::sqlite(file_), QStringLiteral("copy"));
        if (!first.isEmpty())
            c->exec(first);
        const int from = c->scalar(QStringLiteral("SELECT COUNT(*) FROM Ensaio")).toInt();
        db::Transaction tx(*c);
        for (int i = from + 1; i <= from + 500; ++i)
            c->exec(QStringLiteral("INSERT INTO Ensaio (ID, TEXTO) VALUES (:I, :T)"),
                { { QStringLiteral(":I"), i }, { QStringLiteral(":T"), QString(150, u'x') } });
        tx.commit();
    }
    // The start's database step on the copy: true when it is fit for work.
    // The whole-file check it leaves running ends before the connection
    // closes (found_: what it found).
    bool start()
    {
        const test::SaPointedAt pointed(sa_.path());
        const std::unique_ptr<db::Connection> c = openMainDatabase();
        found_ = awaitFileCheck();
        return c != nullptr;
    }

    QTemporaryDir sa_;
    QString file_;
    QString found_;
};

TEST_F(EmbeddedCopy, ADamagedEmbeddedDatabaseIsToldAndNotWrittenTo)
{
    const QString file = file_;
    // A table the start would create.
    db::Connection::open(db::DataLink::sqlite(file), QStringLiteral("copy"))->exec(QStringLiteral("DROP TABLE Eventos"));
    test::damageTable(file, QStringLiteral("Ensaio"));
    ASSERT_FALSE(HasFatalFailure());
    const QByteArray bytes = readFile(file);

    test::LoggedErrors logged;
    {
        const test::SaPointedAt pointed(sa_.path());
        TFRMSAPRINCIPAL frame;
        EXPECT_FALSE(frame.FormShow());
    }
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(6) });
    EXPECT_EQ(messages().shown().value(0).detail, TFRMSAPRINCIPAL::databaseHint());
    ASSERT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(logged.lines()[0].contains(file)) << logged.lines()[0].toStdString();
    EXPECT_TRUE(readFile(file) == bytes) << "the damaged file was written to";
}

// The whole file is checked after every start but one that follows an orderly
// end of the last run and finds the file as that end left it. The check runs
// while the desk works: the start does not wait for it.
TEST_F(EmbeddedCopy, TheFileIsCheckedUnlessTheLastRunEndedInOrderAndLeftItAsItWas)
{
    test::LoggedErrors logged;
    namespace fs = std::filesystem;
    const fs::path path(QFile::encodeName(file_).toStdString());
    // A bad sector that leaves the file's size and time as they were.
    const auto damageUnseen = [&] {
        const fs::file_time_type time = fs::last_write_time(path);
        test::damageTable(file_, QStringLiteral("Ensaio"));
        fs::last_write_time(path, time);
    };
    // A run that ends, then the next program's start.
    const auto nextRun = [] { db::forgetDamage(); };

    ASSERT_TRUE(start());
    EXPECT_EQ(found_, QString());
    markCleanEnd();
    damageUnseen();
    ASSERT_FALSE(HasFatalFailure());
    nextRun();
    EXPECT_TRUE(start());
    EXPECT_EQ(found_, QString()) << "after an orderly end the whole file is not read again";
    EXPECT_TRUE(logged.lines().isEmpty());
    // That run ends without its orderly end (a crash, a power cut).
    nextRun();
    EXPECT_TRUE(start()) << "the start does not wait for the whole file";
    EXPECT_FALSE(found_.isEmpty()) << "after a run that did not end in order the damage is found";
    ASSERT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(logged.lines()[0].contains(QStringLiteral("danificado"))) << logged.lines()[0].toStdString();
    markCleanEnd();
    nextRun();
    start();
    EXPECT_FALSE(found_.isEmpty()) << "a run that found the file damaged does not vouch for it";

    // An orderly end, then another desk writes and a bad sector hits.
    nextRun();
    ASSERT_TRUE(QFile::remove(file_));
    makeCopy();
    ASSERT_TRUE(start());
    EXPECT_EQ(found_, QString());
    markCleanEnd();
    addRows();
    damageUnseen();
    nextRun();
    start();
    EXPECT_FALSE(found_.isEmpty()) << "a file changed since the orderly end is checked";
}

// The clean-end note's name holding something else (a pipe, a link to a
// note of another file): the start waits on nothing, says so in the log, and
// checks the whole file as after a run that did not end in order.
TEST_F(EmbeddedCopy, ACleanEndNoteThatIsNoNoteIsToldAndTheWholeFileChecked)
{
    namespace fs = std::filesystem;
    const fs::path path(QFile::encodeName(file_).toStdString());
    const QString note = file_ + QStringLiteral("-clean");
    for (const bool pipe : { true, false }) {
        SCOPED_TRACE(pipe ? "a pipe" : "a link");
        test::LoggedErrors logged;
        ASSERT_TRUE(start());
        markCleanEnd();
        ASSERT_TRUE(QFile::exists(note));
        const QString kept = file_ + QStringLiteral("-nota");
        ASSERT_TRUE(QFile::rename(note, kept));
        if (pipe)
            ASSERT_EQ(::mkfifo(QFile::encodeName(note).constData(), 0600), 0);
        else
            ASSERT_TRUE(QFile::link(kept, note));
        const fs::file_time_type time = fs::last_write_time(path);
        test::damageTable(file_, QStringLiteral("Ensaio"));
        fs::last_write_time(path, time);
        ASSERT_FALSE(HasFatalFailure());
        db::forgetDamage();
        EXPECT_TRUE(start());
        EXPECT_FALSE(found_.isEmpty()) << "the whole file was not read";
        EXPECT_FALSE(logged.lines().filter(note).isEmpty()) << logged.lines().join(u'\n').toStdString();
        QFile::remove(note);
        QFile::remove(kept);
        db::forgetDamage();
        ASSERT_TRUE(QFile::remove(file_));
        makeCopy();
    }
}

// Damage the start does not read at once is found by the whole-file check
// while the desk works: it is logged, and from then on nothing is written to
// the file, by a posting or otherwise, while the desk can still read.
TEST_F(EmbeddedCopy, DamageFoundWhileTheDeskWorksRefusesEveryWrite)
{
    test::damageTable(file_, QStringLiteral("Ensaio"));
    ASSERT_FALSE(HasFatalFailure());
    test::LoggedErrors logged;
    const test::SaPointedAt pointed(sa_.path());
    const std::unique_ptr<db::Connection> c = openMainDatabase();
    ASSERT_TRUE(c) << "the start does not wait for the whole file";
    const QString found = awaitFileCheck();
    EXPECT_FALSE(found.isEmpty());
    ASSERT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(logged.lines()[0].contains(file_)) << logged.lines()[0].toStdString();
    EXPECT_TRUE(logged.lines()[0].contains(QStringLiteral("danificado")));

    const int events = c->scalar(QStringLiteral("SELECT COUNT(*) FROM Eventos")).toInt();
    messages().clear();
    EXPECT_EQ(db::post(*c,
                  [](db::Posting& p) {
                      p.insert(QStringLiteral("Eventos"), { { QStringLiteral("CODIGO"), QStringLiteral("99") } });
                      return true;
                  }),
        db::PostingResult::Failed);
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(65) });
    EXPECT_THROW(c->exec(QStringLiteral("INSERT INTO Eventos (CODIGO) VALUES ('98')")), db::DbError);
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM Eventos")).toInt(), events) << "the desk still reads";
    EXPECT_EQ(db::Connection::open(db::DataLink::sqlite(file_), QStringLiteral("other"))
                  ->scalar(QStringLiteral("SELECT COUNT(*) FROM Eventos"))
                  .toInt(),
        events);
    markCleanEnd();
    EXPECT_FALSE(QFile::exists(file_ + QStringLiteral("-clean")));
}

// What no start can do without is checked before anything else: a file whose
// header is damaged, or a table every start reads, is refused at once.
TEST_F(EmbeddedCopy, DamageTheStartCannotDoWithoutIsRefusedAtOnce)
{
    const struct {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        { "header",
            [&] {
                QFile f(file_);
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                f.write(QByteArray(16, 'x'));
            } },
        { "a table the start reads",
            [&] {
                auto c = db::Connection::open(db::DataLink::sqlite(file_), QStringLiteral("copy"));
                db::Transaction tx(*c);
                for (int i = 0; i < 1000; ++i)
                    c->exec(QStringLiteral("INSERT INTO Caixa (OPERADOR, PDR, FILIAL) VALUES ('01', 1, :F)"),
                        { { QStringLiteral(":F"), QString(2, QChar(u'0' + i % 10)) } });
                tx.commit();
                c.reset();
                test::damageTable(file_, QStringLiteral("Caixa"));
            } },
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(QFile::remove(file_));
        makeCopy();
        k.damage();
        ASSERT_FALSE(HasFatalFailure());
        test::LoggedErrors logged;
        EXPECT_FALSE(start());
        EXPECT_EQ(awaitFileCheck(), QString()) << "refused before any check in the background";
        ASSERT_EQ(logged.lines().size(), 1);
        EXPECT_TRUE(logged.lines()[0].contains(QStringLiteral("danificado"))) << logged.lines()[0].toStdString();
    }
}

} // namespace

} // namespace maindatabase_dbtest
