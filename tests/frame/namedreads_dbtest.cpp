// Every file the program reads from a place a person or a setting names.
#include "core/paths.h"
#include "followup/labelwindows.h"
#include "members/photostore.h"
#include "platform/db/backup.h"
#include "platform/db/datalink.h"
#include "platform/printer/printerport.h"
#include "platform/printer/virtualfiscalprinter.h"
#include "shell/mailing.h"
#include "shell/workstation.h"
#include "support/dbfixture.h"
#include "support/filelocks.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

// Its own namespace: the folder's test files are compiled together.
namespace namedreads_dbtest {

using namespace qv;

namespace {

class NamedReads : public test::DbTest {
protected:
    struct Reader {
        const char* what;
        QString name; // in the SA folder
        // Reads it as the program does: true when what was there was refused
        // (told, logged or thrown), false when it was taken.
        std::function<bool()> refused;
    };
    QList<Reader> readers()
    {
        const QString sa = saDir();
        const auto thrown = [](const std::function<void()>& read) {
            try {
                read();
            } catch (const std::exception&) {
                return true;
            }
            return false;
        };
        return {
            { "the workstation's number", QStringLiteral("PDR.txt"),
                [this, sa, thrown] { return thrown([&] { shell::workstationNumber(db(), sa); }); } },
            { "the receipt printer", QStringLiteral("config.txt"),
                [sa, thrown] { return thrown([&] { shell::readPrinterConfig(sa); }); } },
            { "the printer ports", QStringLiteral("portas.txt"),
                [] {
                    test::LoggedErrors logged;
                    return printer::portDevicePath(QStringLiteral("LPT1")) == QLatin1String("/dev/lp0")
                        && logged.lines().filter(QStringLiteral("portas.txt")).size() == 1;
                } },
            { "a data-link file", QStringLiteral("Mirrowick.udl"),
                [sa] {
                    QString why;
                    return !db::DataLink::read(QDir(sa).filePath(QStringLiteral("Mirrowick.udl")), &why) && !why.isEmpty();
                } },
            { "the academy's label", QStringLiteral("Etiquetas.txt"),
                [] {
                    files::Written refused;
                    return !followup::readAcademyLabel(&refused) && !refused;
                } },
            { "the mailing hand-over", QStringLiteral("email.doc"), [] { return !shell::readHandOver(); } },
            { "a picture", QStringLiteral("0000000001.jpg"),
                [sa] {
                    files::Written refused;
                    return !members::photoFromFile(QDir(sa).filePath(QStringLiteral("0000000001.jpg")), &refused) && !refused;
                } },
            { "a restore's source", QStringLiteral("Quorvale20240101000000.bak"),
                [this, sa] {
                    try {
                        db::RestoreSource source(engine(), QDir(sa).filePath(QStringLiteral("Quorvale20240101000000.bak")));
                    } catch (const db::BackupError& e) {
                        return e.refusal() != files::Refusal::None;
                    }
                    return false;
                } },
            { "the fiscal printer's journal", QStringLiteral("ImpressoraFiscal.txt"),
                [sa] {
                    printer::VirtualFiscalPrinter journal(QDir(sa).filePath(QStringLiteral("ImpressoraFiscal.txt")));
                    return journal.state().reductions == 0; // as a journal that is not there
                } },
        };
    }
};

// A pipe at every name read: nothing waits for its other end; each is
// refused as no file of its own, and the desk goes on.
TEST_F(NamedReads, APipeAtEveryNameReadIsRefusedAtOnce)
{
    for (const Reader& r : readers()) {
        SCOPED_TRACE(r.what);
        const QString at = QDir(saDir()).filePath(r.name);
        ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
        EXPECT_TRUE(r.refused());
        QFile::remove(at);
    }
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Sacvar")).toInt(), 1);
}

// Every name read a link to the desk's own database, its log or their shared
// memory: refused before anything of them is opened, every lock of the desk
// kept, the database whole.
TEST_F(NamedReads, NoNameReadOpensTheDesksDatabase)
{
    if (engine() != db::Engine::SQLite)
        GTEST_SKIP() << "a server's database has no file here";
    db().exec(QStringLiteral("SELECT COUNT(*) FROM Sacvar"));
    const QString own = link().file;
    const QSet<QString> ofIt { QFileInfo(own).fileName(), QFileInfo(own).fileName() + QStringLiteral("-wal"),
        QFileInfo(own).fileName() + QStringLiteral("-shm") };
    const int locks = test::locksHeldOn(own + QStringLiteral("-shm"), ::getpid(), test::kShmHeldByte);
    ASSERT_GT(locks, 0);
    for (const char* companion : { "", "-wal", "-shm" }) {
        for (const Reader& r : readers()) {
            SCOPED_TRACE(std::string(r.what) + " a link to the database" + companion);
            const QString at = QDir(saDir()).filePath(r.name);
            ASSERT_TRUE(QFile::link(own + QLatin1String(companion), at));
            test::FileOpens opens(saDir());
            EXPECT_TRUE(r.refused());
            EXPECT_EQ(opens.files() & ofIt, QSet<QString>()) << "a file of the database was opened";
            EXPECT_GE(test::locksHeldOn(own + QStringLiteral("-shm"), ::getpid(), test::kShmHeldByte), locks)
                << "a lock of the desk given up";
            QFile::remove(at);
        }
    }
    EXPECT_EQ(db().scalar(QStringLiteral("PRAGMA quick_check")).toString(), QStringLiteral("ok"));
}

} // namespace

} // namespace namedreads_dbtest
