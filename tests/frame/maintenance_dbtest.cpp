/*
 * Runs the two maintenance steps that work through the login dialog, BACKUP_SISTEMA and
 * Verifica_Tamanho_Banco, against a test database. The fixture opens the main frame on the
 * connection, builds the dialog on that frame and freezes the clock, so backup names and ages can
 * be foretold. A test then plants settings, register openings, movement rows or files, calls a
 * step and reads back the messages, progress texts, files and row counts. The database size is
 * injected with setDatabaseSizeSource, which outlives the fixture unless TearDown clears it.
 */
#include "core/clock.h"
#include "core/globals.h"
#include "core/messages.h"
#include "frame/login.h"
#include "frame/maintenance.h"
#include "frame/mainwindow.h"
#include "platform/db/backup.h"
#include "platform/db/rows.h"
#include "shell/backupfiles.h"
#include "shell/movementpurge.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLabel>

// Its own namespace: the folder's test files are compiled together.
namespace maintenance_dbtest {

using namespace qv;
using namespace qv::frame;
using namespace qv::shell;
using qv::test::messages;

namespace {

// The time of day differs from the 080000 that inFolder puts in its names, so a planted file
// cannot take the name of the backup made now.
const QDateTime kNow(QDate(2024, 3, 15), QTime(10, 20, 30));

void touch(const QString& path)
{
    // QFile creates the file but no folder, so callers make the folder first. A failed ASSERT
    // leaves just this helper; the test itself runs on.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

class Maintenance : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        main_ = std::make_unique<TFRMSAPRINCIPAL>();
        ASSERT_TRUE(main_->FormShow(&db()));
        dialog_ = std::make_unique<TPDLGACESSO>(*main_);
        globals().NUMERO_PDR = 1;
    }
    void TearDown() override
    {
        // An empty source hands the question back to the engine. The source of the limits test
        // refers to its own loop variable, so it must not outlive that test.
        setDatabaseSizeSource({});
        dialog_.reset();
        main_.reset();
        DbTest::TearDown();
    }
    void setting(const char* column, const QString& value)
    {
        // A column name cannot be bound as a parameter, so it is spliced into the text and must
        // come from a literal; the value is bound. Without a WHERE the statement changes whatever
        // rows Sacvar2 holds.
        db().exec(
            QStringLiteral("UPDATE Sacvar2 SET %1 = :V").arg(QString::fromLatin1(column)), { { QStringLiteral(":V"), value } });
    }
    void opening(int pdr, const QDate& day)
    {
        db::insertRow(db(), QStringLiteral("Caixa"), { { QStringLiteral("PDR"), pdr }, { QStringLiteral("DATAABERTURA"), day } });
    }
    QString backupOfNow() const { return QDir(backupFolder()).filePath(backupFileName(kNow)); }
    QString inFolder(const QString& folder, const QDate& day, const char* suffix = ".bak")
    {
        // For 15 days before the frozen 15 March 2024 this gives Quorvale20240229080000.bak, as
        // 2024 is a leap year; 14 days before gives 20240301.
        const QString name = QStringLiteral("Quorvale") + day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("080000");
        return QDir(folder).filePath(name + QString::fromLatin1(suffix));
    }
    // The texts the dialog's progress label was shown with.
    void watchProgress() { qv::test::watchShownTexts(dialog_->LBLATUALIZACAO(), &progress_); }

    GlobalsOverride globals_;
    ClockOverride clock_ { kNow };
    std::unique_ptr<TFRMSAPRINCIPAL> main_;
    std::unique_ptr<TPDLGACESSO> dialog_;
    // The watcher writes here through a pointer. This member would be destroyed before dialog_, so
    // TearDown must drop the dialog first.
    QStringList progress_;
};

TEST_F(Maintenance, DailyBackupOnWorkstationOneAtTheFirstLoginOfTheDay)
{
    const struct {
        const char* name;
        int pdr;
        bool doneThisRun;
        int openedDaysAgo; // on this workstation; -1: never
        const char* setting;
        bool backedUp;
    } cases[] = {
        { "first login of workstation 1", 1, false, -1, "Sim", true },
        { "register opened yesterday", 1, false, 1, "Sim", true },
        { "register opened today", 1, false, 0, "Sim", false },
        { "second time in the run", 1, true, -1, "Sim", false },
        { "workstation 2", 2, false, -1, "Sim", false },
        { "setting not exactly Sim", 1, false, -1, "SIM", false },
    };
    for (const auto& c : cases) {
        // The clock stands still, so each case looks for the same file name: a backup left by the
        // first case would make the later ones seem backed up.
        QDir(backupFolder()).removeRecursively();
        db().exec(QStringLiteral("DELETE FROM Caixa"));
        messages().clear();
        globals().NUMERO_PDR = c.pdr;
        globals().BACKUP_REALIZADO = c.doneThisRun;
        setting("BACKUP_SISTEMA", QString::fromLatin1(c.setting));
        opening(2, Clock::today()); // another workstation's register does not count
        if (c.openedDaysAgo >= 0)
            opening(c.pdr, Clock::today().addDays(-c.openedDaysAgo));

        BACKUP_SISTEMA(*dialog_);
        EXPECT_EQ(QFile::exists(backupOfNow()), c.backedUp) << c.name;
        if (c.backedUp) {
            EXPECT_TRUE(db::backupIsSound(engine(), backupOfNow())) << c.name;
        }
        EXPECT_EQ(messages().texts(), c.backedUp ? QStringList { MENSAGENS(71) } : QStringList()) << c.name;
        EXPECT_EQ(globals().BACKUP_REALIZADO, c.backedUp || c.doneThisRun) << c.name;
    }
}

TEST_F(Maintenance, CopyOnTheChosenDriveAndFifteenDaysOfBackups)
{
    setting("BACKUP_UNIDADE", QStringLiteral("E"));
    const QString drive = driveFolder(u'E');
    ASSERT_TRUE(QDir().mkpath(drive));
    ASSERT_TRUE(QDir().mkpath(backupFolder()));
    const QDate today = Clock::today();
    // These files are created now, so their age of 20, 400, 15 and 14 days shows in the name and
    // not in the file's time. The limit lies between the last two: 15 days old goes, 14 stays. The
    // one ending in -2022.bak is older still but has another name pattern, and is kept.
    touch(inFolder(drive, today.addDays(-20)));
    touch(inFolder(drive, today.addDays(-400), "-2022.bak"));
    touch(inFolder(backupFolder(), today.addDays(-15)));
    touch(inFolder(backupFolder(), today.addDays(-14)));
    // A real table whose name starts like a scratch table's.
    db().exec(QStringLiteral("CREATE TABLE Temporada (ID INTEGER)"));

    watchProgress();
    BACKUP_SISTEMA(*dialog_);
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(71) });
    EXPECT_EQ(progress_, QStringList { QStringLiteral("Aguarde...Backup sendo processado") });
    EXPECT_FALSE(dialog_->LBLATUALIZACAO()->isVisibleTo(dialog_.get()));

    const QString name = backupFileName(kNow);
    EXPECT_TRUE(QFile::exists(QDir(drive).filePath(name)));
    EXPECT_TRUE(db::backupIsSound(engine(), QDir(drive).filePath(name)));
    EXPECT_FALSE(QFile::exists(inFolder(drive, today.addDays(-20))));
    EXPECT_TRUE(QFile::exists(inFolder(drive, today.addDays(-400), "-2022.bak")));
    EXPECT_TRUE(QFile::exists(backupOfNow()));
    EXPECT_FALSE(QFile::exists(inFolder(backupFolder(), today.addDays(-15))));
    EXPECT_TRUE(QFile::exists(inFolder(backupFolder(), today.addDays(-14))));
    EXPECT_TRUE(db().dialect().tableExists(db(), QStringLiteral("Temporada")));
    schemaChanged();
}

TEST_F(Maintenance, ADriveThatIsNotThereIsToldAndNothingIsWritten)
{
    const struct {
        const char* unit;
    } cases[] = { { "F" }, { "1" }, { "" } };
    for (const auto& c : cases) {
        messages().clear();
        setting("BACKUP_UNIDADE", QString::fromLatin1(c.unit));
        BACKUP_SISTEMA(*dialog_);
        ASSERT_EQ(messages().texts(), QStringList { MENSAGENS(73) }) << c.unit;
        EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("\rUnidade inválida -> ") + QString::fromLatin1(c.unit)) << c.unit;
        EXPECT_FALSE(QFile::exists(backupOfNow())) << c.unit;
        // Were the flag set by a refused backup, the next case would be skipped as done in this
        // run and tell nothing.
        EXPECT_FALSE(globals().BACKUP_REALIZADO) << c.unit;
    }
}

TEST_F(Maintenance, ABackupThatFailsIsToldAndItsCauseLogged)
{
    setting("BACKUP_SISTEMA", QStringLiteral("Sim"));
    // This value is not refused as a drive: the detail below stays empty where an unknown drive
    // would be named in it.
    setting("BACKUP_UNIDADE", QStringLiteral("!"));
    ASSERT_TRUE(QDir().mkpath(backupFolder()));
    touch(backupOfNow()); // never written over
    test::LoggedErrors logged;
    BACKUP_SISTEMA(*dialog_);
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(73) });
    EXPECT_EQ(messages().shown().value(0).detail, QString());
    ASSERT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(logged.lines()[0].contains(backupOfNow())) << logged.lines()[0].toStdString();
    EXPECT_FALSE(globals().BACKUP_REALIZADO);
}

TEST_F(Maintenance, SizeOfTheDatabaseAgainstItsLimits)
{
    opening(1, QDate(2019, 3, 1));
    opening(1, QDate(2020, 5, 5));
    // Silent up to 14999 MB, a warning from 15000 to 18000, and no opening deleted in that range
    // although two past years stand ready; the next test purges at 18001.
    const struct {
        qint64 mb;
        QStringList texts;
    } cases[] = {
        { 5000, {} },
        { 14999, {} },
        { 15000, { MENSAGENS(81) } },
        { 16000, { MENSAGENS(81) } },
        { 18000, { MENSAGENS(81) } },
    };
    for (const auto& c : cases) {
        messages().clear();
        setDatabaseSizeSource([&c](db::Connection&) { return c.mb; });
        Verifica_Tamanho_Banco(*dialog_);
        EXPECT_EQ(messages().texts(), c.texts) << c.mb;
        if (!c.texts.isEmpty()) {
            EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Tamanho: %1 MB").arg(c.mb));
        }
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Caixa")).toInt(), 2) << c.mb;
    }
}

TEST_F(Maintenance, PastTheLimitTheOldestYearOfMovementGoes)
{
    opening(1, QDate(2019, 3, 1));
    opening(1, QDate(2020, 5, 5));
    auto row = [this](const char* table, const db::Values& v) { db::insertRow(db(), QString::fromLatin1(table), v); };
    row("RECEB", { { "MATRICULA", "0000000001" }, { "DATA", QDate(2019, 6, 1) } });
    // The last day of 2019 goes and the first of 2020 stays, which leaves one RECEB row.
    row("RECEB", { { "MATRICULA", "0000000001" }, { "DATA", QDate(2019, 12, 31) } });
    row("RECEB", { { "MATRICULA", "0000000001" }, { "DATA", QDate(2020, 1, 1) } });
    row("Acesso", { { "MATRICULA", "0000000001" }, { "DATA", QDate(2019, 6, 1) } });
    row("Formarecebe", { { "MATRICULA", "0000000001" }, { "DATA_PAGTO", QDateTime(QDate(2019, 6, 1), QTime(9, 30)) } });
    row("EntradaSaida", { { "MATRICULA", "0000000001" }, { "INICIAL", QDate(2019, 2, 1) }, { "FINAL", QDate(2019, 5, 1) } });
    // No FINAL: the period began in the purged year but has not ended, so it must survive.
    row("EntradaSaida", { { "MATRICULA", "0000000002" }, { "INICIAL", QDate(2019, 3, 1) } });
    row("AlunosAtivos", { { "MATRICULA", "0000000002" }, { "DATA_CADASTRADO", QDate(2019, 3, 1) } });
    row("Cartao", { { "CODIGO", "01" }, { "DESCRICAO", "VISA" } });
    auto count = [this](const char* sql) { return db().scalar(QString::fromLatin1(sql)).toInt(); };

    setDatabaseSizeSource([](db::Connection&) { return qint64(18001); });
    watchProgress();
    Verifica_Tamanho_Banco(*dialog_);
    // The second message tells the outcome: 27 after a purge that went through, 65 in the next
    // test where it is undone.
    EXPECT_EQ(messages().texts(), (QStringList { MENSAGENS(82), MENSAGENS(27) }));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Tamanho: 18001 MB"));
    EXPECT_EQ(progress_, QStringList { QStringLiteral("Aguarde... Excluíndo dados antigos") });
    EXPECT_FALSE(dialog_->LBLATUALIZACAO()->isVisibleTo(dialog_.get()));

    EXPECT_EQ(count("SELECT COUNT(*) FROM Caixa"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RECEB"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Acesso"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Formarecebe"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM EntradaSaida"), 1) << "an open period stays";
    EXPECT_EQ(count("SELECT COUNT(*) FROM EntradaSaida WHERE FINAL IS NULL"), 1);
    // Nothing else.
    EXPECT_EQ(count("SELECT COUNT(*) FROM AlunosAtivos"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Cartao"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Usuarios"), 1);

    // The next activation takes the next year.
    messages().clear();
    // The size source still answers 18001, so a second call takes 2020, with the RECEB row of 1
    // January.
    Verifica_Tamanho_Banco(*dialog_);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Caixa"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM RECEB"), 0);
}

TEST_F(Maintenance, APurgeThatFailsIsUndoneWhole)
{
    opening(1, QDate(2019, 3, 1));
    db::insertRow(db(), QStringLiteral("RECEB"), { { QStringLiteral("DATA"), QDate(2019, 6, 1) } });
    // A movement table of another layout than the purge expects: its DELETE fails.
    schemaChanged();
    db().exec(QStringLiteral("DROP TABLE Vendas"));
    // Without a DATA_VENDA column the purge's statement for this table fails, and the log line
    // names that column. Rows already deleted from other tables must then come back, so both
    // counts below stay at 1.
    db().exec(QStringLiteral("CREATE TABLE Vendas (CODIGO INTEGER)"));
    setDatabaseSizeSource([](db::Connection&) { return qint64(20000); });
    test::LoggedErrors logged;
    Verifica_Tamanho_Banco(*dialog_);
    EXPECT_EQ(messages().texts(), (QStringList { MENSAGENS(82), MENSAGENS(65) }));
    ASSERT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(logged.lines()[0].contains(QStringLiteral("DATA_VENDA"), Qt::CaseInsensitive)) << logged.lines()[0].toStdString();
    EXPECT_EQ(messages().shown().value(1).detail, QStringLiteral("Banco de Dados"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Caixa")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM RECEB")).toInt(), 1);
    EXPECT_FALSE(dialog_->LBLATUALIZACAO()->isVisibleTo(dialog_.get()));
}

TEST_F(Maintenance, TheYearInCourseIsNeverPurged)
{
    // 14 February 2024, the year of the frozen clock. At 25000 MB the limit message comes, but no
    // 27 or 65 follows, since there is no finished year to delete.
    opening(1, Clock::today().addDays(-30));
    setDatabaseSizeSource([](db::Connection&) { return qint64(25000); });
    Verifica_Tamanho_Banco(*dialog_);
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(82) });
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Caixa")).toInt(), 1);
}

TEST_F(Maintenance, TheEngineTellsTheSizeOfASmallDatabase)
{
    // No source is set, so the figure comes from the engine's own answer; it must lie below the
    // 15000 MB where messages begin.
    Verifica_Tamanho_Banco(*dialog_);
    EXPECT_TRUE(messages().shown().isEmpty());
}

} // namespace

} // namespace maintenance_dbtest
