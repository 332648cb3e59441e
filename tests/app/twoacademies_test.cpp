#include "program.h"
#include "support/hang.h"

#include "platform/db/sqlitefile.h"
#include "platform/files/databasefiles.h"
#include "support/filelocks.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QThread>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// Its own namespace: the folder's test files are compiled together.
namespace twoacademies_test {

namespace {

using qv::test::Desk;

const QString kRefused = QStringLiteral("box: ") + qv::files::databaseFileText();

// What another workstation reads of a database: its check and its groups.
QString seenIn(const QString& db)
{
    qv::db::SqliteFile other(db, SQLITE_OPEN_READONLY);
    sqlite3_stmt* st = nullptr;
    QString seen;
    if (sqlite3_prepare_v2(other.get(),
            "SELECT (SELECT quick_check FROM pragma_quick_check) || ':' || "
            "COALESCE((SELECT GROUP_CONCAT(GRUPO, ' ') FROM (SELECT GRUPO FROM Grupo ORDER BY GRUPO)), '')",
            -1, &st, nullptr)
            == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW)
        seen = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return seen;
}

QByteArray headerOf(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.read(100) : QByteArray();
}

// The backups' names the program gives from now on, for as long as a hang
// takes.
QStringList backupNamesToCome()
{
    QStringList names;
    const QDateTime now = QDateTime::currentDateTime();
    for (int s = -2; s <= 4 * qv::test::kHangMs / 1000; ++s)
        names << QStringLiteral("Quorvale") + now.addSecs(s).toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".bak");
    return names;
}

// Two academies on one machine: A's desk and B's, each in its SA folder
// with its database, both working. A's desk is started in a folder of
// reports beside its SA folder, with a mount of its SA folder by another
// name (another spelling the system resolves to the same folder) when this
// machine lets a process have mounts of its own.
class TwoAcademies : public qv::test::Program {
protected:
    void SetUp() override
    {
        Program::SetUp();
        saB = dir.filePath(QStringLiteral("AcademiaB/SA"));
        ASSERT_TRUE(QDir().mkpath(saB));
        {
            const qv::test::SaPointedAt atB(saB);
            prepare();
        }
        dbA = QDir(sa).filePath(QStringLiteral("Quorvale.db"));
        dbB = QDir(saB).filePath(QStringLiteral("Quorvale.db"));
        reports = dir.filePath(QStringLiteral("Relatorios"));
        exported = dir.filePath(QStringLiteral("Exportados"));
        ASSERT_TRUE(QDir().mkpath(reports) && QDir().mkpath(exported) && QDir().mkpath(QDir(sa).filePath("Backup")));
        // A link in the reports' folder into A's SA folder: "Backups/.." is
        // the SA folder to the system, the reports' folder by its letters.
        ASSERT_EQ(::symlink(QFile::encodeName(QDir(sa).filePath(QStringLiteral("Backup"))).constData(),
                      QFile::encodeName(QDir(reports).filePath(QStringLiteral("Backups"))).constData()),
            0);
        // The receipt printer on LPT1, which portas.txt maps to a file.
        QFile config(QDir(sa).filePath(QStringLiteral("config.txt")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("Epson*LPT1|01/0000\r\n");
        config.close();
        workingFolder = reports;
        spelt = dir.filePath(QStringLiteral("SA-outra"));
        ASSERT_TRUE(QDir().mkpath(spelt));
        mounted = QProcess::execute(QStringLiteral("unshare"), { QStringLiteral("-rm"), QStringLiteral("true") }) == 0;
        if (mounted) {
            wrapper = { QStringLiteral("unshare"), QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"),
                QStringLiteral("mount --bind \"$1\" \"$2\" && exec \"$3\""), QStringLiteral("sh"), sa, spelt };
        } else {
            // No mounts of its own here: a link is the other spelling.
            QDir().rmdir(spelt);
            ASSERT_TRUE(QFile::link(sa, spelt));
        }
    }

    // A desk started and logged in on the SA folder given.
    QProcess* startDesk(std::optional<Desk>& desk, const QString& folder)
    {
        QProcess* p = launch(QStringLiteral("99\nQUORVA\n"),
            { { QStringLiteral("QUORVALE_TEST_CONSOLE"), QStringLiteral("1") }, { QStringLiteral("QUORVALE_SA"), folder } });
        if (!p)
            return nullptr;
        desk.emplace(*p);
        if (!desk->waitForLogin(QStringLiteral("99"), qv::test::kProgramStartMs)) {
            ADD_FAILURE() << desk->seen().join(u'\n').toStdString();
            return nullptr;
        }
        return p;
    }
    // A group posted at the desk, seen by another workstation at once.
    void post(Desk& desk, const QString& db, const QString& group, const QString& expected)
    {
        for (const QString& step : { QStringLiteral("menu MNSUBREGRUPOS"), QStringLiteral("click SBINCLUIR"),
                 QStringLiteral("type ") + group, QStringLiteral("enter"), QStringLiteral("type TESTE"), QStringLiteral("enter"),
                 QStringLiteral("click BBNCONFIRMA") })
            desk.send(step);
        QElapsedTimer waited;
        waited.start();
        while (seenIn(db) != expected && waited.elapsed() < qv::test::kHangMs)
            QThread::msleep(100);
        EXPECT_EQ(seenIn(db), expected) << desk.seen().join(u'\n').toStdString();
        desk.send(QStringLiteral("click SBSAIR"));
        EXPECT_TRUE(desk.waitUntil(QStringLiteral("front"), QStringLiteral("FRMSAPRINCIPAL"), qv::test::kHangMs))
            << desk.seen().join(u'\n').toStdString();
    }
    void steps(Desk& desk, const QStringList& list)
    {
        for (const QString& step : list) {
            if (step.startsWith(QLatin1String("wait ")))
                EXPECT_TRUE(desk.waitUntil(QStringLiteral("front"), step.mid(5), qv::test::kHangMs))
                    << step.toStdString() << "\n"
                    << desk.seen().join(u'\n').toStdString();
            else
                desk.send(step);
        }
    }
    // The box that answered, once it came: its line.
    QString told(Desk& desk)
    {
        const QString line = desk.waitFor(QStringLiteral("box: "), qv::test::kHangMs);
        if (line.isEmpty())
            ADD_FAILURE() << "no box came; the desk wrote:\n"
                          << desk.seen().mid(desk.seen().size() - 30).join(u'\n').toStdString();
        desk.send(QStringLiteral("enter"));
        return line;
    }

    // Until the backup window's run is over: its label hidden, its buttons
    // taking clicks again.
    void backupOver(Desk& desk)
    {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            desk.send(QStringLiteral("text LBLBACKUPRESTORE"));
            if (desk.waitFor(QStringLiteral("text:"), qv::test::kHangMs) == QLatin1String("text:"))
                return;
            ASSERT_LT(waited.elapsed(), qv::test::kHangMs) << "the backup never ended";
            QThread::msleep(100);
        }
    }

    QString saB, dbA, dbB, reports, exported, spelt;
    bool mounted = false;
};

// Every file a person names at A's desk that is a live database, A's own or
// B's, by any spelling the system resolves to it (a ".." after a folder
// link, a mount of the folder by another name, another letter case),
// refused with the word naming it before anything of it is opened: the PDF
// export, the receipt printer's port, the backup's target and its copy, the
// restore's source. Both desks go on posting, each database whole; an
// earlier backup is still replaced, and the export writes the file it asked
// about and no other.
TEST_F(TwoAcademies, NoNameTakesALiveDatabase)
{
    std::optional<Desk> deskB;
    QProcess* pB = startDesk(deskB, saB);
    ASSERT_NE(pB, nullptr);
    post(*deskB, dbB, QStringLiteral("88"), QStringLiteral("ok:88"));
    ASSERT_TRUE(QFileInfo::exists(dbB + QStringLiteral("-wal"))) << "B's desk works on its log";
    std::optional<Desk> deskA;
    QProcess* pA = startDesk(deskA, sa);
    ASSERT_NE(pA, nullptr);
    Desk& a = *deskA;
    post(a, dbA, QStringLiteral("77"), QStringLiteral("ok:77"));
    const QByteArray headerA = headerOf(dbA), headerB = headerOf(dbB);
    const QSet<QString> ofA { QStringLiteral("Quorvale.db"), QStringLiteral("Quorvale.db-wal"), QStringLiteral("Quorvale.db-shm"),
        QStringLiteral("Quorvale.db-journal"), QStringLiteral("QUORVALE.DB") };

    // Each name, as a person types it, and the file the word names.
    const struct {
        const char* what;
        QString typed;
        QString named; // the file's name at the end of the word
        bool exists; // Qt asks before replacing it
    } names[] = {
        { "B's database", dbB, QStringLiteral("AcademiaB/SA/Quorvale.db"), true },
        { "a '..' after a folder link into A's SA folder", QStringLiteral("Backups/../Quorvale.db"),
            QStringLiteral("SA/Quorvale.db"), true },
        { "A's journal to come, through another spelling of its folder",
            QDir(spelt).filePath(QStringLiteral("Quorvale.db-journal")), QStringLiteral("/Quorvale.db-journal"), false },
        { "A's database in other letters", QDir(sa).filePath(QStringLiteral("QUORVALE.DB")), QStringLiteral("SA/QUORVALE.DB"),
            false },
        { "A's database from the folder beside", QStringLiteral("../SA/Quorvale.db"), QStringLiteral("SA/Quorvale.db"), true },
    };
    const auto refused = [&](const QString& line, const QString& named) {
        EXPECT_TRUE(line.startsWith(kRefused) && line.endsWith(named)) << line.toStdString();
    };

    // The PDF export.
    steps(a,
        { QStringLiteral("menu MNRG_PROCESSOS_PERIODO"), QStringLiteral("click BBNVIDEO"),
            QStringLiteral("wait PreviewDialog") });
    for (const auto& n : names) {
        SCOPED_TRACE(std::string("export: ") + n.what);
        a.send(QStringLiteral("click pdfButton"));
        ASSERT_TRUE(a.waitUntil(QStringLiteral("front"), QStringLiteral("QFileDialog"), qv::test::kHangMs));
        qv::test::FileOpens opensA(sa), opensB(saB);
        a.send(QStringLiteral("type ") + n.typed);
        a.send(QStringLiteral("enter"));
        if (n.exists) {
            ASSERT_TRUE(a.waitUntil(QStringLiteral("front"), QStringLiteral("QMessageBox"), qv::test::kHangMs))
                << "Qt did not ask to replace the file";
            a.send(QStringLiteral("click Sim"));
        }
        refused(told(a), n.named);
        EXPECT_EQ(opensA.files() & ofA, QSet<QString>()) << "a file of A's database was opened";
        EXPECT_EQ(opensB.files() & ofA, QSet<QString>()) << "a file of B's database was opened";
        EXPECT_TRUE(a.waitUntil(QStringLiteral("front"), QStringLiteral("PreviewDialog"), qv::test::kHangMs));
    }
    // A file of another kind: refused naming it, as it was.
    {
        QFile notes(QDir(exported).filePath(QStringLiteral("notas.txt")));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("notas da recepção\n");
    }
    a.send(QStringLiteral("click pdfButton"));
    ASSERT_TRUE(a.waitUntil(QStringLiteral("front"), QStringLiteral("QFileDialog"), qv::test::kHangMs));
    a.send(QStringLiteral("type ../Exportados/notas.txt"));
    a.send(QStringLiteral("enter"));
    ASSERT_TRUE(a.waitUntil(QStringLiteral("front"), QStringLiteral("QMessageBox"), qv::test::kHangMs));
    a.send(QStringLiteral("click Sim"));
    {
        const QString line = told(a);
        EXPECT_TRUE(line.startsWith(QStringLiteral("box: Não foi possível gravar o arquivo PDF !"))
            && line.endsWith(QStringLiteral("Exportados/notas.txt")))
            << line.toStdString();
    }
    // A name from the folder beside, typed with Enter at once: the file asked
    // about is the one written, and nothing else.
    EXPECT_TRUE(a.waitUntil(QStringLiteral("front"), QStringLiteral("PreviewDialog"), qv::test::kHangMs));
    const QStringList besideBefore = QDir(dir.path()).entryList(QDir::Files);
    a.send(QStringLiteral("click pdfButton"));
    ASSERT_TRUE(a.waitUntil(QStringLiteral("front"), QStringLiteral("QFileDialog"), qv::test::kHangMs));
    a.send(QStringLiteral("type ../Exportados/processos"));
    a.send(QStringLiteral("enter"));
    EXPECT_TRUE(a.waitUntil(QStringLiteral("front"), QStringLiteral("PreviewDialog"), qv::test::kHangMs))
        << a.seen().join(u'\n').toStdString();
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(QDir(exported).filePath(QStringLiteral("processos.pdf"))) && waited.elapsed() < qv::test::kHangMs)
        QThread::msleep(100);
    EXPECT_TRUE(headerOf(QDir(exported).filePath(QStringLiteral("processos.pdf"))).startsWith("%PDF-"));
    EXPECT_EQ(
        QDir(exported).entryList(QDir::Files), (QStringList { QStringLiteral("notas.txt"), QStringLiteral("processos.pdf") }));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), besideBefore) << "a file written beside what was asked";
    EXPECT_EQ(QDir(reports).entryList(QDir::Files), QStringList());
    steps(a,
        { QStringLiteral("click closeButton"), QStringLiteral("wait TFRMREPROCESSOS"), QStringLiteral("click BBNRETORNA"),
            QStringLiteral("wait FRMSAPRINCIPAL") });

    // The receipt printer's port, named in portas.txt: the test print.
    steps(a, { QStringLiteral("menu MNREPARAMETRIZACAODOSISTEMA"), QStringLiteral("click RGIMPRESSAO") });
    for (const auto& n : names) {
        SCOPED_TRACE(std::string("port: ") + n.what);
        QFile ports(QDir(sa).filePath(QStringLiteral("portas.txt")));
        ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
        const QString path = QDir::isAbsolutePath(n.typed) ? n.typed : QDir(reports).filePath(n.typed);
        ports.write("LPT1=" + path.toUtf8() + "\n");
        ports.close();
        qv::test::FileOpens opensA(sa), opensB(saB);
        steps(a, { QStringLiteral("click SBAPRESENTACAO"), QStringLiteral("click BBNTESTE") });
        const QString asked = a.waitFor(QStringLiteral("box: "), qv::test::kHangMs);
        EXPECT_EQ(asked, QStringLiteral("box: Deseja imprimir teste?"));
        a.send(QStringLiteral("click Sim"));
        refused(told(a), n.named);
        // Then the test print's own word: nothing was printed.
        EXPECT_EQ(told(a), QStringLiteral("box: Impressora com problema !"));
        EXPECT_EQ(opensA.files() & ofA, QSet<QString>()) << "a file of A's database was opened";
        EXPECT_EQ(opensB.files() & ofA, QSet<QString>()) << "a file of B's database was opened";
        a.send(QStringLiteral("click BbnRetorna1"));
    }
    steps(a,
        { QStringLiteral("key Escape"), QStringLiteral("wait TFRMREPARAMETRIZACAODOSISTEMA"), QStringLiteral("click BBNSAIR"),
            QStringLiteral("wait FRMSAPRINCIPAL") });

    // The backup: its file in A's backup folder a link to B's database, then
    // its copy on drive E (a folder of A's SA folder) the same; then earlier
    // backups where the copy goes, which the new one replaces.
    const QDir backups(QDir(sa).filePath(QStringLiteral("Backup")));
    const QDir driveE(QDir(sa).filePath(QStringLiteral("Unidades/E")));
    ASSERT_TRUE(driveE.mkpath(QStringLiteral(".")));
    const auto linkAll = [&](const QDir& folder) {
        for (const QString& name : backupNamesToCome())
            ASSERT_TRUE(QFile::link(dbB, folder.filePath(name)));
    };
    const auto clear = [](const QDir& folder) {
        for (const QString& name : folder.entryList({ QStringLiteral("Quorvale*.bak") }, QDir::Files | QDir::System))
            QFile::remove(folder.filePath(name));
    };
    // Every name to come in the folder a link to B's database: refused, naming the file.
    const auto refusedInto = [&](const QDir& folder, const char* what, const QString& named) {
        SCOPED_TRACE(what);
        linkAll(folder);
        a.send(QStringLiteral("click BBNCONFIRMA"));
        const QString line = told(a);
        EXPECT_TRUE(line.startsWith(QStringLiteral("box: Erro ao fazer o Backup !"))
            && line.contains(qv::files::databaseFileText()) && line.contains(named))
            << line.toStdString();
        clear(folder);
        backupOver(a);
    };
    steps(a,
        { QStringLiteral("menu MNBACKUP"), QStringLiteral("wait TFRMBACKUP"), QStringLiteral("key Down"),
            QStringLiteral("key Down") }); // drive C: no copy
    refusedInto(backups, "backup", QStringLiteral("/SA/Backup/Quorvale"));
    steps(a, { QStringLiteral("key Down"), QStringLiteral("key Down") }); // drive E
    refusedInto(driveE, "backup's copy", QStringLiteral("/SA/Unidades/E/Quorvale"));
    // Earlier backups, each a small database of its own, under every name to come.
    {
        const QString earlier = dir.filePath(QStringLiteral("anterior.bak"));
        {
            qv::db::SqliteFile f(earlier, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            sqlite3_exec(
                f.get(), "CREATE TABLE Grupo (GRUPO TEXT); INSERT INTO Grupo VALUES ('antigo')", nullptr, nullptr, nullptr);
        }
        for (const QString& name : backupNamesToCome())
            ASSERT_TRUE(QFile::copy(earlier, driveE.filePath(name)));
    }
    {
        SCOPED_TRACE("backup over an earlier one");
        a.send(QStringLiteral("click BBNCONFIRMA"));
        EXPECT_EQ(told(a), QStringLiteral("box: Backup realizado com sucesso !"));
        QStringList replaced;
        for (const QString& name : driveE.entryList({ QStringLiteral("Quorvale*.bak") }, QDir::Files))
            if (seenIn(driveE.filePath(name)) != QLatin1String("ok:antigo"))
                replaced << name;
        ASSERT_EQ(replaced.size(), 1) << replaced.join(u' ').toStdString();
        EXPECT_EQ(seenIn(driveE.filePath(replaced.first())), QStringLiteral("ok:77"));
        EXPECT_EQ(seenIn(backups.filePath(replaced.first())), QStringLiteral("ok:77"));
    }
    clear(driveE);
    backupOver(a);
    steps(a, { QStringLiteral("click BBNRETORNA"), QStringLiteral("wait FRMSAPRINCIPAL") });

    // The restore: B's database through a link named as a backup, and A's own.
    {
        const QString linked = dir.filePath(QStringLiteral("Quorvale20240101000000.bak"));
        ASSERT_TRUE(QFile::link(dbB, linked));
        const struct {
            const char* what;
            QString typed;
            QString named;
        } sources[] = {
            { "B's database named as a backup", linked, QStringLiteral("/Quorvale20240101000000.bak") },
            { "A's database after a folder link", QDir(reports).filePath(QStringLiteral("Backups/../Quorvale.db")),
                QStringLiteral("SA/Quorvale.db") },
            { "A's log through another spelling of its folder", QDir(spelt).filePath(QStringLiteral("Quorvale.db-wal")),
                QStringLiteral("/Quorvale.db-wal") },
        };
        steps(a, { QStringLiteral("menu MNRESTAURACAODOBACKUP"), QStringLiteral("wait TFRMRESTAURACAODOBACKUP") });
        for (const auto& s : sources) {
            SCOPED_TRACE(std::string("restore: ") + s.what);
            a.send(QStringLiteral("click BBNCONFIRMA"));
            ASSERT_TRUE(a.waitUntil(QStringLiteral("front"), QStringLiteral("OpenDialog1"), qv::test::kHangMs));
            qv::test::FileOpens opensA(sa), opensB(saB);
            a.send(QStringLiteral("type ") + s.typed);
            a.send(QStringLiteral("enter"));
            refused(told(a), s.named);
            EXPECT_EQ(opensA.files() & ofA, QSet<QString>()) << "a file of A's database was opened";
            EXPECT_EQ(opensB.files() & ofA, QSet<QString>()) << "a file of B's database was opened";
            EXPECT_TRUE(a.waitUntil(QStringLiteral("front"), QStringLiteral("TFRMRESTAURACAODOBACKUP"), qv::test::kHangMs));
        }
        steps(a, { QStringLiteral("click BBNRETORNA"), QStringLiteral("wait FRMSAPRINCIPAL") });
    }

    // Both desks work on, each database whole.
    EXPECT_FALSE(QFileInfo::exists(dbA + QStringLiteral("-journal")));
    EXPECT_FALSE(QFileInfo::exists(QDir(sa).filePath(QStringLiteral("QUORVALE.DB"))));
    post(a, dbA, QStringLiteral("78"), QStringLiteral("ok:77 78"));
    post(*deskB, dbB, QStringLiteral("89"), QStringLiteral("ok:88 89"));
    for (auto [desk, p] : { std::pair { &a, pA }, std::pair { &*deskB, pB } }) {
        desk->send(QStringLiteral("quit"));
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0);
    }
    EXPECT_EQ(headerOf(dbA).left(16), headerA.left(16));
    EXPECT_EQ(headerOf(dbB).left(16), headerB.left(16));
    EXPECT_EQ(seenIn(dbA), QStringLiteral("ok:77 78"));
    EXPECT_EQ(seenIn(dbB), QStringLiteral("ok:88 89"));
    if (!mounted)
        std::cerr << "no mount of its own here: the other spelling of A's SA folder was a link" << std::endl;
}

// Academy B's database and each of its companions given to A's backup's
// copy on drive E and to A's restore, by a symbolic link and a second name
// (a hard link) under a backup's name, and for the restore by its own path:
// each refused, B's files as they were, nothing made beside the names, and
// both desks go on posting, each database whole.
TEST_F(TwoAcademies, NoneOfAnotherAcademysFilesIsTakenByTheBackupOrTheRestore)
{
    std::optional<Desk> deskB;
    QProcess* pB = startDesk(deskB, saB);
    ASSERT_NE(pB, nullptr);
    post(*deskB, dbB, QStringLiteral("88"), QStringLiteral("ok:88"));
    ASSERT_TRUE(QFileInfo::exists(dbB + QStringLiteral("-wal")) && QFileInfo::exists(dbB + QStringLiteral("-shm")))
        << "B's desk works on its log";
    std::optional<Desk> deskA;
    QProcess* pA = startDesk(deskA, sa);
    ASSERT_NE(pA, nullptr);
    Desk& a = *deskA;
    post(a, dbA, QStringLiteral("77"), QStringLiteral("ok:77"));
    const QByteArray headerA = headerOf(dbA), headerB = headerOf(dbB);
    // B keeps no rollback journal while its log is on: its name is given all the same.
    const QStringList ofB { dbB, dbB + QStringLiteral("-wal"), dbB + QStringLiteral("-shm"), dbB + QStringLiteral("-journal") };
    QMap<QString, QByteArray> before;
    for (const QString& f : ofB)
        before[f] = headerOf(f);
    const auto unchanged = [&] {
        for (const QString& f : ofB)
            EXPECT_EQ(headerOf(f), before[f]) << f.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dbB + QStringLiteral("-journal")));
    };
    enum class By { Path, Link, SecondName };
    const auto madeAs = [](By by, const QString& file, const QString& name) {
        if (by == By::Link)
            return QFile::link(file, name);
        return ::link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()) == 0;
    };

    // The copy on drive E: every name to come there is B's file.
    const QDir driveE(QDir(sa).filePath(QStringLiteral("Unidades/E")));
    ASSERT_TRUE(driveE.mkpath(QStringLiteral(".")));
    steps(a,
        { QStringLiteral("menu MNBACKUP"), QStringLiteral("wait TFRMBACKUP"), QStringLiteral("key Down"),
            QStringLiteral("key Down"), QStringLiteral("key Down"), QStringLiteral("key Down") }); // drive E
    for (const QString& file : ofB) {
        for (const By by : { By::Link, By::SecondName }) {
            if (by == By::SecondName && !QFileInfo::exists(file))
                continue; // no second name of a file that is not there
            SCOPED_TRACE("copy onto " + file.toStdString() + (by == By::Link ? " by a link" : " by a second name"));
            for (const QString& name : backupNamesToCome())
                ASSERT_TRUE(madeAs(by, file, driveE.filePath(name)));
            a.send(QStringLiteral("click BBNCONFIRMA"));
            const QString line = told(a);
            EXPECT_TRUE(line.startsWith(QStringLiteral("box: Erro ao fazer o Backup !"))
                && line.contains(qv::files::databaseFileText()) && line.contains(QStringLiteral("/SA/Unidades/E/Quorvale")))
                << line.toStdString();
            backupOver(a);
            EXPECT_EQ(driveE.entryList({ QStringLiteral("*.bak.*") }, QDir::Files | QDir::System), QStringList())
                << "a scratch left";
            for (const QString& name : driveE.entryList(QDir::Files | QDir::System))
                QFile::remove(driveE.filePath(name));
            unchanged();
        }
    }
    steps(a, { QStringLiteral("click BBNRETORNA"), QStringLiteral("wait FRMSAPRINCIPAL") });

    // The restore: by its path (no backup's name), and under a backup's name.
    steps(a, { QStringLiteral("menu MNRESTAURACAODOBACKUP"), QStringLiteral("wait TFRMRESTAURACAODOBACKUP") });
    const QDir picked(dir.filePath(QStringLiteral("Escolhidos")));
    ASSERT_TRUE(picked.mkpath(QStringLiteral(".")));
    int n = 0;
    for (const QString& file : ofB) {
        // The file dialog takes only a file that is there.
        if (!QFileInfo::exists(file))
            continue;
        for (const By by : { By::Path, By::Link, By::SecondName }) {
            SCOPED_TRACE("restore from " + file.toStdString()
                + (by == By::Path        ? ""
                        : by == By::Link ? " by a link"
                                         : " by a second name"));
            const QString name = picked.filePath(QStringLiteral("Quorvale202401010000%1.bak").arg(++n, 2, 10, QLatin1Char('0')));
            if (by != By::Path) {
                ASSERT_TRUE(madeAs(by, file, name));
            }
            a.send(QStringLiteral("click BBNCONFIRMA"));
            ASSERT_TRUE(a.waitUntil(QStringLiteral("front"), QStringLiteral("OpenDialog1"), qv::test::kHangMs));
            a.send(QStringLiteral("type ") + (by == By::Path ? file : name));
            a.send(QStringLiteral("enter"));
            const QString line = told(a);
            if (by == By::Path)
                EXPECT_EQ(line, QStringLiteral("box: Dado INCORRETO ! |  Extensão Inaválida")) << line.toStdString();
            else
                EXPECT_TRUE(line.startsWith(kRefused) && line.endsWith(QFileInfo(name).fileName())) << line.toStdString();
            EXPECT_TRUE(a.waitUntil(QStringLiteral("front"), QStringLiteral("TFRMRESTAURACAODOBACKUP"), qv::test::kHangMs));
            for (const char* companion : { "-wal", "-shm", "-journal" })
                EXPECT_FALSE(QFileInfo::exists(name + QLatin1String(companion))) << "made beside the name: " << companion;
            unchanged();
        }
    }
    steps(a, { QStringLiteral("click BBNRETORNA"), QStringLiteral("wait FRMSAPRINCIPAL") });

    // Both desks work on, each database whole.
    post(a, dbA, QStringLiteral("78"), QStringLiteral("ok:77 78"));
    post(*deskB, dbB, QStringLiteral("89"), QStringLiteral("ok:88 89"));
    for (auto [desk, p] : { std::pair { &a, pA }, std::pair { &*deskB, pB } }) {
        desk->send(QStringLiteral("quit"));
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0);
    }
    EXPECT_EQ(headerOf(dbA).left(16), headerA.left(16));
    EXPECT_EQ(headerOf(dbB).left(16), headerB.left(16));
    EXPECT_EQ(seenIn(dbA), QStringLiteral("ok:77 78"));
    EXPECT_EQ(seenIn(dbB), QStringLiteral("ok:88 89"));
}

// Academy B's database and each of its companions given to A's writers
// that are not the backup's: the PDF export by the name typed, and the
// fixed names of the labels file and config.txt, each by a symbolic link
// and a second name (a hard link) put there after the window has read or
// asked about the file. Each refused with the database's word, nothing told
// as done, B's files as they were, and both desks go on posting.
TEST_F(TwoAcademies, NoWriterTakesAnotherAcademysFiles)
{
    // The member register, where the labels are, opens only over a catalogue with an activity and a fee.
    change(QStringLiteral("INSERT INTO Atividades (CODIGO, DESCRICAO) VALUES ('01', 'MUSCULACAO')"));
    change(QStringLiteral("INSERT INTO Mensalidades (CODIGO, DESCRICAO) VALUES ('01', 'MENSAL')"));
    // An employee with an address for the mailing; a member's receipt of today for the RPS batch.
    change(QStringLiteral("INSERT INTO Funcionarios (MATRICULA, NOME, EMAIL) VALUES ('000001', 'ANA', 'ana@academia.com.br')"));
    change(QStringLiteral("INSERT INTO ALUNOS (MATRICULA, NOME, NFC) VALUES ('0000000001', 'BRUNO', 0)"));
    change(
        QStringLiteral("INSERT INTO FORMARECEBE (MATRICULA, OPERACAO, DATA_RPS, VALOR_RPS) VALUES ('0000000001', 'RECEBIMENTO', "
                       "'%1', 100)")
            .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
    change(QStringLiteral("UPDATE Sacvar SET CNPJCPF = '12345678000195'"));
    change(QStringLiteral("UPDATE Sacvar2 SET INSC_MUNICIPAL = '123', TIPO_TRIBUTACAO = '1', REGIME_TRIBUTACAO = '1', "
                          "OPCAO_SIMPLES = '2', INCENTIVO_CULTURAL = '2', CODIGO_FEDERAL = '1', CODIGO_MUNICIPAL = '1', "
                          "ALIQUOTA = '2'"));
    std::optional<Desk> deskB;
    QProcess* pB = startDesk(deskB, saB);
    ASSERT_NE(pB, nullptr);
    post(*deskB, dbB, QStringLiteral("88"), QStringLiteral("ok:88"));
    ASSERT_TRUE(QFileInfo::exists(dbB + QStringLiteral("-wal")) && QFileInfo::exists(dbB + QStringLiteral("-shm")))
        << "B's desk works on its log";
    std::optional<Desk> deskA;
    QProcess* pA = startDesk(deskA, sa);
    ASSERT_NE(pA, nullptr);
    Desk& a = *deskA;
    post(a, dbA, QStringLiteral("77"), QStringLiteral("ok:77"));
    const QByteArray headerA = headerOf(dbA), headerB = headerOf(dbB);
    // B keeps no rollback journal while its log is on: its name is given all the same.
    const QStringList ofB { dbB, dbB + QStringLiteral("-wal"), dbB + QStringLiteral("-shm"), dbB + QStringLiteral("-journal") };
    QMap<QString, QByteArray> before;
    for (const QString& f : ofB)
        before[f] = headerOf(f);
    const auto unchanged = [&] {
        for (const QString& f : ofB)
            EXPECT_EQ(headerOf(f), before[f]) << f.toStdString();
        EXPECT_FALSE(QFileInfo::exists(dbB + QStringLiteral("-journal")));
    };
    enum class By { Path, Link, SecondName };
    // The name made B's file: nothing to do for its path, else whatever was
    // at the name replaced by a link or a second name.
    const auto madeAs = [](By by, const QString& file, const QString& name) {
        if (by == By::Path)
            return true;
        QFile::remove(name);
        if (by == By::Link)
            return QFile::link(file, name);
        return ::link(QFile::encodeName(file).constData(), QFile::encodeName(name).constData()) == 0;
    };
    struct Case {
        QString file;
        By by;
        std::string what;
    };
    QList<Case> cases;
    for (const QString& file : ofB)
        for (const By by : { By::Path, By::Link, By::SecondName })
            if (by != By::SecondName || QFileInfo::exists(file)) // no second name of a file that is not there
                cases.append({ file, by,
                    QFileInfo(file).fileName().toStdString()
                        + (by == By::Path        ? " by its path"
                                : by == By::Link ? " by a link"
                                                 : " by a second name") });
    // Refused naming the file as the system resolves the name: B's file
    // through a link, the name itself for a second name.
    const auto refused = [&](Desk& desk, const Case& c, const QString& name) {
        const QString line = told(desk);
        EXPECT_EQ(line, kRefused + QStringLiteral(" |  ") + (c.by == By::SecondName ? name : c.file));
    };
    // Nothing else told: the next box asked for is not there.
    const auto nothingMore = [&](Desk& desk, const QString& front) {
        EXPECT_TRUE(desk.waitUntil(QStringLiteral("front"), front, qv::test::kHangMs)) << desk.seen().join(u'\n').toStdString();
        for (const QString& line : desk.seen())
            EXPECT_FALSE(line.contains(QStringLiteral("sucesso"))) << line.toStdString();
    };

    // The PDF export: the name typed B's file, or a name in A's folder of
    // exports that was an earlier export when Qt asked to replace it and is
    // B's file by the time the answer comes.
    const QString earlier = QDir(exported).filePath(QStringLiteral("anterior.pdf"));
    steps(a,
        { QStringLiteral("menu MNRG_PROCESSOS_PERIODO"), QStringLiteral("click BBNVIDEO"),
            QStringLiteral("wait PreviewDialog") });
    for (const Case& c : cases) {
        SCOPED_TRACE("export onto " + c.what);
        {
            // Not through what the last case left at the name.
            QFile::remove(earlier);
            QFile pdf(earlier);
            ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
            pdf.write("%PDF-1.4\n%%EOF\n");
        }
        a.send(QStringLiteral("click pdfButton"));
        ASSERT_TRUE(a.waitUntil(QStringLiteral("front"), QStringLiteral("QFileDialog"), qv::test::kHangMs));
        a.send(QStringLiteral("type ") + (c.by == By::Path ? c.file : earlier));
        a.send(QStringLiteral("enter"));
        if (c.by != By::Path || QFileInfo::exists(c.file)) {
            ASSERT_TRUE(a.waitUntil(QStringLiteral("front"), QStringLiteral("QMessageBox"), qv::test::kHangMs))
                << "Qt did not ask to replace the file";
            ASSERT_TRUE(madeAs(c.by, c.file, earlier));
            a.send(QStringLiteral("click Sim"));
        }
        refused(a, c, earlier);
        nothingMore(a, QStringLiteral("PreviewDialog"));
        unchanged();
    }
    steps(a,
        { QStringLiteral("click closeButton"), QStringLiteral("wait TFRMREPROCESSOS"), QStringLiteral("click BBNRETORNA"),
            QStringLiteral("wait FRMSAPRINCIPAL") });

    // The academy's label, Etiquetas.txt in A's SA folder, made B's file
    // once the window has read it.
    const QString labels = QDir(sa).filePath(QStringLiteral("Etiquetas.txt"));
    steps(a,
        { QStringLiteral("menu MNALUNOS"), QStringLiteral("wait TFRMALUNOS"), QStringLiteral("click SBETIQUETA"),
            QStringLiteral("wait TFRMALUNOETIQUETAS") });
    for (const Case& c : cases) {
        if (c.by == By::Path)
            continue; // its name is not a person's to give
        SCOPED_TRACE("label onto " + c.what);
        a.send(QStringLiteral("click BBNEMAIL"));
        a.send(QStringLiteral("front"));
        ASSERT_EQ(a.waitFor(QStringLiteral("front: "), qv::test::kHangMs), QStringLiteral("front: TFRMALUNOETIQUETAS"));
        ASSERT_TRUE(madeAs(c.by, c.file, labels));
        a.send(QStringLiteral("click BBNGRAVAR"));
        refused(a, c, labels);
        nothingMore(a, QStringLiteral("TFRMALUNOETIQUETAS"));
        a.send(QStringLiteral("click BBNRETORNA"));
        unchanged();
        QFile::remove(labels);
    }
    steps(a,
        { QStringLiteral("click BBNCANCELA"), QStringLiteral("wait TFRMALUNOS"), QStringLiteral("click SBSAIR"),
            QStringLiteral("wait FRMSAPRINCIPAL") });

    // The printer set-up's config.txt in A's SA folder, made B's file once
    // the page has shown what it held.
    const QString config = QDir(sa).filePath(QStringLiteral("config.txt"));
    const QByteArray configBefore = headerOf(config);
    steps(a, { QStringLiteral("menu MNREPARAMETRIZACAODOSISTEMA"), QStringLiteral("wait TFRMREPARAMETRIZACAODOSISTEMA") });
    for (const Case& c : cases) {
        if (c.by == By::Path)
            continue;
        SCOPED_TRACE("config.txt onto " + c.what);
        steps(a, { QStringLiteral("click RGIMPRESSAO"), QStringLiteral("wait TFRMCONFIGURAIMPRESSAO") });
        ASSERT_TRUE(madeAs(c.by, c.file, config));
        a.send(QStringLiteral("click BBNCONFIRMA"));
        refused(a, c, config);
        nothingMore(a, QStringLiteral("TFRMCONFIGURAIMPRESSAO"));
        steps(a, { QStringLiteral("key Escape"), QStringLiteral("wait TFRMREPARAMETRIZACAODOSISTEMA") });
        unchanged();
        ASSERT_TRUE(QFile::remove(config));
        QFile back(config);
        ASSERT_TRUE(back.open(QIODevice::WriteOnly));
        back.write(configBefore);
    }

    // The receipt printer's port chosen in the set-up, LPT2, which portas.txt
    // maps to B's file: the test print.
    steps(a,
        { QStringLiteral("click RGIMPRESSAO"), QStringLiteral("wait TFRMCONFIGURAIMPRESSAO"),
            QStringLiteral("focus DBCPORTARECIBO"), QStringLiteral("key Down"), QStringLiteral("click BBNCONFIRMA"),
            QStringLiteral("wait TFRMREPARAMETRIZACAODOSISTEMA") });
    EXPECT_TRUE(headerOf(config).contains("*LPT2|")) << headerOf(config).toStdString();
    steps(a, { QStringLiteral("click RGIMPRESSAO"), QStringLiteral("wait TFRMCONFIGURAIMPRESSAO") });
    const QString port = dir.filePath(QStringLiteral("porta.prn"));
    for (const Case& c : cases) {
        SCOPED_TRACE("port onto " + c.what);
        ASSERT_TRUE(madeAs(c.by, c.file, port));
        QFile ports(QDir(sa).filePath(QStringLiteral("portas.txt")));
        ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
        ports.write("LPT2=" + (c.by == By::Path ? c.file : port).toUtf8() + "\n");
        ports.close();
        steps(a, { QStringLiteral("click SBAPRESENTACAO"), QStringLiteral("click BBNTESTE") });
        EXPECT_EQ(a.waitFor(QStringLiteral("box: "), qv::test::kHangMs), QStringLiteral("box: Deseja imprimir teste?"));
        a.send(QStringLiteral("click Sim"));
        refused(a, c, port);
        // Then the test print's own word: nothing was printed.
        EXPECT_EQ(told(a), QStringLiteral("box: Impressora com problema !"));
        a.send(QStringLiteral("click BbnRetorna1"));
        unchanged();
        QFile::remove(port);
    }
    steps(a,
        { QStringLiteral("key Escape"), QStringLiteral("wait TFRMREPARAMETRIZACAODOSISTEMA"), QStringLiteral("click BBNSAIR"),
            QStringLiteral("wait FRMSAPRINCIPAL") });

    // The mailing's hand-over, email.doc in A's SA folder, from the
    // employees' query.
    const QString handOver = QDir(sa).filePath(QStringLiteral("email.doc"));
    steps(a,
        { QStringLiteral("menu MNSUBREFUNCIONARIO"), QStringLiteral("wait TFRMREFUNCIONARIO"),
            QStringLiteral("click SBCONSULTAR"), QStringLiteral("wait TFRMCONSULTAFUNCIONARIO") });
    for (const Case& c : cases) {
        if (c.by == By::Path)
            continue;
        SCOPED_TRACE("hand-over onto " + c.what);
        ASSERT_TRUE(madeAs(c.by, c.file, handOver));
        a.send(QStringLiteral("click BBNEMAIL"));
        refused(a, c, handOver);
        nothingMore(a, QStringLiteral("TFRMCONSULTAFUNCIONARIO"));
        unchanged();
        QFile::remove(handOver);
    }
    steps(a,
        { QStringLiteral("click BBNRETORNA"), QStringLiteral("wait TFRMREFUNCIONARIO"), QStringLiteral("click SBSAIR"),
            QStringLiteral("wait FRMSAPRINCIPAL") });

    // The RPS batch, RPS.TXT in A's SA folder, made B's file once the
    // receipts are listed.
    const QString rps = QDir(sa).filePath(QStringLiteral("RPS.TXT"));
    steps(a, { QStringLiteral("menu MNRPS"), QStringLiteral("wait TFRMRPS"), QStringLiteral("click BBNOK") });
    for (const Case& c : cases) {
        if (c.by == By::Path)
            continue;
        SCOPED_TRACE("RPS.TXT onto " + c.what);
        ASSERT_TRUE(madeAs(c.by, c.file, rps));
        a.send(QStringLiteral("click BBNTXT"));
        refused(a, c, rps);
        nothingMore(a, QStringLiteral("TFRMRPS"));
        a.send(QStringLiteral("text LBLARQUIVO"));
        EXPECT_EQ(a.waitFor(QStringLiteral("text:"), qv::test::kHangMs), QStringLiteral("text:"));
        unchanged();
        QFile::remove(rps);
    }
    // With nothing at the name, the batch is written and told.
    a.send(QStringLiteral("click BBNTXT"));
    a.send(QStringLiteral("text LBLARQUIVO"));
    EXPECT_TRUE(
        a.waitFor(QStringLiteral("text:"), qv::test::kHangMs).startsWith(QStringLiteral("text: Arquivo gerado com sucesso")));
    EXPECT_TRUE(headerOf(rps).startsWith("10")) << headerOf(rps).toStdString();
    steps(a, { QStringLiteral("click BBNSAIR"), QStringLiteral("wait FRMSAPRINCIPAL") });

    // Both desks work on, each database whole.
    post(a, dbA, QStringLiteral("78"), QStringLiteral("ok:77 78"));
    post(*deskB, dbB, QStringLiteral("89"), QStringLiteral("ok:88 89"));
    for (auto [desk, p] : { std::pair { &a, pA }, std::pair { &*deskB, pB } }) {
        desk->send(QStringLiteral("quit"));
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0);
    }
    EXPECT_EQ(headerOf(dbA).left(16), headerA.left(16));
    EXPECT_EQ(headerOf(dbB).left(16), headerB.left(16));
    EXPECT_EQ(seenIn(dbA), QStringLiteral("ok:77 78"));
    EXPECT_EQ(seenIn(dbB), QStringLiteral("ok:88 89"));
}

// The receipt printer's port in portas.txt named as one of academy B's
// database files, by its path, a link or a second name: the test print
// refused with the database's words, nothing written there (a second name
// is known only on the descriptor the write would go through).
class TwoAcademiesPorts : public TwoAcademies {
protected:
    void portTakesNone()
    {
        std::optional<Desk> deskB;
        QProcess* pB = startDesk(deskB, saB);
        ASSERT_NE(pB, nullptr);
        post(*deskB, dbB, QStringLiteral("88"), QStringLiteral("ok:88"));
        std::optional<Desk> deskA;
        QProcess* pA = startDesk(deskA, sa);
        ASSERT_NE(pA, nullptr);
        Desk& a = *deskA;
        const QString wal = dbB + QStringLiteral("-wal"), shm = dbB + QStringLiteral("-shm");
        const QStringList ofB { dbB, wal, shm };
        QMap<QString, QByteArray> before;
        for (const QString& f : ofB)
            before[f] = headerOf(f);
        enum class By { Path, Link, SecondName };
        const struct {
            const char* what;
            QString file;
            By by;
        } rows[] = {
            { "B's database by its path", dbB, By::Path },
            { "B's log by its path", wal, By::Path },
            { "B's log's shared memory by its path", shm, By::Path },
            { "B's journal to come by its path", dbB + QStringLiteral("-journal"), By::Path },
            { "B's database by a link", dbB, By::Link },
            { "B's log by a link", wal, By::Link },
            { "B's log's shared memory by a link", shm, By::Link },
            { "B's database by a second name", dbB, By::SecondName },
            { "B's log by a second name", wal, By::SecondName },
            { "B's log's shared memory by a second name", shm, By::SecondName },
        };
        steps(a, { QStringLiteral("menu MNREPARAMETRIZACAODOSISTEMA"), QStringLiteral("click RGIMPRESSAO") });
        int n = 0;
        for (const auto& r : rows) {
            SCOPED_TRACE(std::string("port: ") + r.what);
            QString port = r.file;
            if (r.by != By::Path) {
                port = dir.filePath(QStringLiteral("porta%1.prn").arg(++n));
                ASSERT_TRUE(r.by == By::Link
                        ? QFile::link(r.file, port)
                        : ::link(QFile::encodeName(r.file).constData(), QFile::encodeName(port).constData()) == 0);
            }
            QFile ports(QDir(sa).filePath(QStringLiteral("portas.txt")));
            ASSERT_TRUE(ports.open(QIODevice::WriteOnly));
            ports.write("LPT1=" + port.toUtf8() + "\n");
            ports.close();
            steps(a, { QStringLiteral("click SBAPRESENTACAO"), QStringLiteral("click BBNTESTE") });
            EXPECT_EQ(a.waitFor(QStringLiteral("box: "), qv::test::kHangMs), QStringLiteral("box: Deseja imprimir teste?"));
            a.send(QStringLiteral("click Sim"));
            const QString line = told(a);
            EXPECT_TRUE(line.startsWith(kRefused)) << line.toStdString();
            EXPECT_EQ(told(a), QStringLiteral("box: Impressora com problema !"));
            a.send(QStringLiteral("click BbnRetorna1"));
            for (const QString& f : ofB)
                EXPECT_EQ(headerOf(f), before[f]) << f.toStdString();
        }
        steps(a,
            { QStringLiteral("key Escape"), QStringLiteral("wait TFRMREPARAMETRIZACAODOSISTEMA"), QStringLiteral("click BBNSAIR"),
                QStringLiteral("wait FRMSAPRINCIPAL") });
        post(*deskB, dbB, QStringLiteral("89"), QStringLiteral("ok:88 89"));
        for (auto [desk, p] : { std::pair { &a, pA }, std::pair { &*deskB, pB } }) {
            desk->send(QStringLiteral("quit"));
            ASSERT_TRUE(p->waitForFinished(60000));
            EXPECT_EQ(p->exitCode(), 0);
        }
        EXPECT_EQ(headerOf(dbB).left(16), before[dbB].left(16));
        EXPECT_EQ(seenIn(dbB), QStringLiteral("ok:88 89"));
    }
};

// A's error log a link to A's own database, then to B's, when a failure is
// logged (a backup whose folder is a plain file): the line goes to neither,
// A's desk keeps every lock it holds, and both desks go on posting.
TEST_F(TwoAcademies, TheErrorLogIsNeverADatabase)
{
    std::optional<Desk> deskB;
    QProcess* pB = startDesk(deskB, saB);
    ASSERT_NE(pB, nullptr);
    post(*deskB, dbB, QStringLiteral("88"), QStringLiteral("ok:88"));
    std::optional<Desk> deskA;
    QProcess* pA = startDesk(deskA, sa);
    ASSERT_NE(pA, nullptr);
    Desk& a = *deskA;
    post(a, dbA, QStringLiteral("77"), QStringLiteral("ok:77"));
    // The backup's folder a plain file: every backup fails, and is logged.
    const QString backups = QDir(sa).filePath(QStringLiteral("Backup"));
    ASSERT_TRUE(QDir(backups).removeRecursively());
    {
        QFile plain(backups);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    const QString log = QDir(sa).filePath(QStringLiteral("quorvale.log"));
    const auto locks = [&](const QString& file) { return qv::test::locksHeldOn(file, pA->processId(), qv::test::kShmHeldByte); };
    // A backup on drive C, told as failed.
    const auto failedBackup = [&] {
        steps(a,
            { QStringLiteral("menu MNBACKUP"), QStringLiteral("wait TFRMBACKUP"), QStringLiteral("key Down"),
                QStringLiteral("key Down") });
        a.send(QStringLiteral("click BBNCONFIRMA"));
        EXPECT_EQ(told(a), QStringLiteral("box: Erro ao fazer o Backup !"));
        backupOver(a);
        steps(a, { QStringLiteral("click BBNRETORNA"), QStringLiteral("wait FRMSAPRINCIPAL") });
    };
    const int heldOnLog = locks(dbA + QStringLiteral("-shm"));
    ASSERT_GT(heldOnLog, 0);
    for (const QString& target : { dbA, dbA + QStringLiteral("-wal"), dbB }) {
        SCOPED_TRACE("the log a link to " + target.toStdString());
        QFile::remove(log);
        ASSERT_TRUE(QFile::link(target, log));
        const qint64 size = QFileInfo(target).size();
        const QByteArray header = headerOf(target);
        failedBackup();
        EXPECT_TRUE(QFileInfo(log).isSymLink()) << "the link replaced";
        EXPECT_EQ(headerOf(target), header);
        if (target == dbB) {
            EXPECT_EQ(QFileInfo(target).size(), size) << "a line appended to B's database";
        }
        EXPECT_EQ(locks(dbA + QStringLiteral("-shm")), heldOnLog) << "a lock of A's desk given up";
    }
    // The same failure with no link at the log's name: its line is there.
    QFile::remove(log);
    failedBackup();
    QFile logged(log);
    ASSERT_TRUE(logged.open(QIODevice::ReadOnly));
    EXPECT_TRUE(logged.readAll().contains(":backup: ")) << "the failure never reached the log";
    post(a, dbA, QStringLiteral("78"), QStringLiteral("ok:77 78"));
    post(*deskB, dbB, QStringLiteral("89"), QStringLiteral("ok:88 89"));
    for (auto [desk, p] : { std::pair { &a, pA }, std::pair { &*deskB, pB } }) {
        desk->send(QStringLiteral("quit"));
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0);
    }
    EXPECT_EQ(seenIn(dbA), QStringLiteral("ok:77 78"));
    EXPECT_EQ(seenIn(dbB), QStringLiteral("ok:88 89"));
    QFile::remove(backups);
}

// A pipe where a start reads a file of its own: the clean-end note costs
// the start its whole-file check and nothing more, the desk logs in and
// posts; the workstation's number stops the start with its word, and the
// program ends, never waiting on the pipe.
TEST_F(TwoAcademies, APipeAtANameAStartReadsHoldsNoStart)
{
    const QString note = dbA + QStringLiteral("-clean");
    ASSERT_EQ(::mkfifo(QFile::encodeName(note).constData(), 0600), 0);
    {
        std::optional<Desk> deskA;
        QProcess* pA = startDesk(deskA, sa);
        ASSERT_NE(pA, nullptr);
        post(*deskA, dbA, QStringLiteral("77"), QStringLiteral("ok:77"));
        deskA->send(QStringLiteral("quit"));
        ASSERT_TRUE(pA->waitForFinished(60000));
        EXPECT_EQ(pA->exitCode(), 0);
    }
    QFile::remove(note);
    const QString pdr = QDir(sa).filePath(QStringLiteral("PDR.txt"));
    QFile::remove(pdr);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pdr).constData(), 0600), 0);
    QProcess* p = launch(QStringLiteral("99\nQUORVA\n"), { { QStringLiteral("QUORVALE_TEST_CONSOLE"), QStringLiteral("1") } });
    ASSERT_NE(p, nullptr);
    Desk d(*p);
    const QString line = told(d);
    EXPECT_TRUE(line.contains(QStringLiteral("PDR.txt"))) << line.toStdString();
    ASSERT_TRUE(p->waitForFinished(qv::test::kProgramStartMs)) << "the start waits on the pipe";
    EXPECT_NE(p->exitCode(), 0);
    QFile::remove(pdr);
    EXPECT_EQ(seenIn(dbA), QStringLiteral("ok:77"));
}

TEST_F(TwoAcademiesPorts, ThePortTakesNoneOfAnotherAcademysFiles)
{
    portTakesNone();
}

} // namespace

} // namespace twoacademies_test
