#include "platform/files/filedialogs.h"

#include "core/messages.h"
#include "platform/files/databasefiles.h"
#include "platform/files/filedoor.h"
#include "platform/ui/messagebox.h"
#include "support/filelocks.h"
#include "support/hang.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QModelIndex>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

// Its own namespace: the folder's test files are compiled together.
namespace filedialogs_test {

using namespace qv;

namespace {

using Opens = test::FileOpens;

// An SA folder as the desk leaves it: the database, its log and its shared
// memory (no extension that names their kind), a photo and a note.
void fill(const QString& folder)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        { "Quorvale.db", QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0') },
        { "Quorvale.db-wal", QByteArray::fromHex("377f0682002de218") + QByteArray(4088, '\x11') },
        { "Quorvale.db-shm", QByteArray(32768, '\x01') },
        { "PDR", QByteArray("1\n") },
        { "foto.jpg", QByteArray::fromHex("ffd8ffe0") + QByteArray(64, '\0') },
    };
    for (const auto& f : files) {
        QFile out(QDir(folder).filePath(QString::fromLatin1(f.name)));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(f.bytes);
    }
}

// The dialog in front, once it has learnt every file of the folder as a
// person sees it listed: its icon and its kind.
void whenListed(const QString& folder, const std::function<void(QFileDialog&)>& then)
{
    QTimer::singleShot(0, [folder, then] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr) << "no file dialog";
        auto* model = d->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        for (const QString& name : QDir(folder).entryList(QDir::Files)) {
            const QModelIndex file = model->index(QDir(folder).filePath(name));
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    model->data(file, Qt::DecorationRole);
                    return !model->type(file).isEmpty();
                },
                qv::test::kHangMs))
                << name.toStdString();
        }
        then(*d);
        d->reject();
    });
}

// A folder listed by each dialog of the program: none of its files is
// opened, neither the database's nor any other. Qt's own dialog, listing the
// same folder, opens some to learn what they are.
TEST(FileDialogs, ListAFolderWithoutOpeningAFileOfIt)
{
    QTemporaryDir dir;
    fill(dir.path());
    const struct {
        const char* name;
        std::function<void()> open;
    } dialogs[] = {
        { "open, in the folder",
            [&] { files::openFileName(nullptr, QStringLiteral("Abrir"), dir.path(), QStringLiteral("Todos (*)")); } },
        { "save, a file of the folder suggested",
            [&] {
                files::saveFileName(nullptr, QStringLiteral("Exportar PDF"), dir.filePath(QStringLiteral("Relatorio.pdf")),
                    QStringLiteral("PDF (*.pdf)"));
            } },
        { "open, the folder the current one",
            [&] {
                const QString before = QDir::currentPath();
                QDir::setCurrent(dir.path());
                files::openFileName(nullptr, QStringLiteral("Abrir"), QString(), QString());
                QDir::setCurrent(before);
            } },
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.name);
        Opens opens(dir.path());
        ASSERT_TRUE(opens.watching());
        whenListed(dir.path(), [](QFileDialog& shown) { EXPECT_TRUE(shown.testOption(QFileDialog::DontUseNativeDialog)); });
        d.open();
        EXPECT_EQ(opens.files(), QSet<QString>());
    }
    // Last: Qt's own dialog may still be reading files after it has gone,
    // which a watch begun after it would take for the next dialog's.
    Opens opens(dir.path());
    ASSERT_TRUE(opens.watching());
    QFileDialog stock(nullptr, QStringLiteral("Qt"), dir.path());
    stock.setOption(QFileDialog::DontUseNativeDialog);
    whenListed(dir.path(), [](QFileDialog&) {});
    stock.exec();
    EXPECT_FALSE(opens.files().isEmpty()) << "Qt's own dialog read no file: the watch sees nothing";
}

// The open database and its companions, by whatever name or link they are
// reached, made or not yet: one of them; any other file, or a name in
// another folder, not. Nothing is opened to tell.
TEST(DatabaseFiles, TheDatabaseAndItsCompanionsHoweverTheyAreNamed)
{
    QTemporaryDir dir, elsewhere;
    fill(dir.path());
    const QDir sa(dir.path());
    files::guardDatabaseFile(sa.filePath(QStringLiteral("Quorvale.db")));
    ASSERT_EQ(::symlink(QFile::encodeName(sa.filePath(QStringLiteral("Quorvale.db"))).constData(),
                  QFile::encodeName(QDir(elsewhere.path()).filePath(QStringLiteral("logo.jpg"))).constData()),
        0);
    ASSERT_EQ(::link(QFile::encodeName(sa.filePath(QStringLiteral("Quorvale.db-wal"))).constData(),
                  QFile::encodeName(QDir(elsewhere.path()).filePath(QStringLiteral("anexo.pdf"))).constData()),
        0);
    ASSERT_EQ(::symlink(QFile::encodeName(sa.filePath(QStringLiteral("Quorvale.db-journal"))).constData(),
                  QFile::encodeName(QDir(elsewhere.path()).filePath(QStringLiteral("porta"))).constData()),
        0);
    // A folder link into the SA folder, and one in it out of it: ".." after
    // a link is where the link leads, up one, as the system resolves it.
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Backup")));
    ASSERT_TRUE(QDir(elsewhere.path()).mkpath(QStringLiteral("fora")));
    ASSERT_TRUE(QFile::link(sa.filePath(QStringLiteral("Backup")), QDir(elsewhere.path()).filePath(QStringLiteral("Backups"))));
    ASSERT_TRUE(QFile::link(QDir(elsewhere.path()).filePath(QStringLiteral("fora")), sa.filePath(QStringLiteral("Fora"))));
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const struct {
        QString path;
        bool database;
    } cases[] = {
        { QDir(elsewhere.path()).filePath(QStringLiteral("Backups/../Quorvale.db")), true },
        { QDir(elsewhere.path()).filePath(QStringLiteral("Backups/../Quorvale.db-journal")), true },
        { QDir(elsewhere.path())
                .filePath(QStringLiteral("Backups/../../") + QFileInfo(dir.path()).fileName() + QStringLiteral("/Quorvale.db")),
            true },
        { sa.filePath(QStringLiteral("Fora/../Quorvale.db")), false }, // the folder above the link's end
        { sa.filePath(QStringLiteral("QUORVALE.DB")), true }, // one file where letter case is not told apart
        { sa.filePath(QStringLiteral("quorvale.db-JOURNAL")), true },
        { QStringLiteral("quorvale.DB-wal"), true },
        { sa.filePath(QStringLiteral("Quorvale.db")), true },
        { QStringLiteral("Quorvale.db"), true }, // typed in the SA folder
        { sa.filePath(QStringLiteral("Quorvale.db-wal")), true },
        { sa.filePath(QStringLiteral("Quorvale.db-shm")), true },
        { sa.filePath(QStringLiteral("Quorvale.db-journal")), true }, // not made yet
        { dir.path() + QStringLiteral("/../") + QFileInfo(dir.path()).fileName() + QStringLiteral("/./Quorvale.db"), true },
        { QDir(elsewhere.path()).filePath(QStringLiteral("logo.jpg")), true }, // a link
        { QDir(elsewhere.path()).filePath(QStringLiteral("anexo.pdf")), true }, // another name of the log
        { QDir(elsewhere.path()).filePath(QStringLiteral("porta")), true }, // a link to the journal to come
        { sa.filePath(QStringLiteral("foto.jpg")), false },
        { sa.filePath(QStringLiteral("Quorvale.db.pdf")), false },
        { sa.filePath(QStringLiteral("Quorvale.bak")), false },
        { QDir(elsewhere.path()).filePath(QStringLiteral("Quorvale.db")), false },
        { dir.path(), false },
        { QString(), false },
    };
    {
        Opens opens(dir.path());
        for (const auto& c : cases)
            EXPECT_EQ(files::isDatabaseFile(c.path), c.database) << c.path.toStdString();
        EXPECT_EQ(opens.files(), QSet<QString>());
    }
    QDir::setCurrent(before);
}

// A folder removed while its database was guarded, and one made after it on
// the inode the system freed: a database by the same name there is another.
TEST(DatabaseFiles, AFolderMadeOnARemovedOnesInodeIsAnother)
{
    QTemporaryDir parent;
    struct statx born { };
    if (::statx(AT_FDCWD, QFile::encodeName(parent.path()).constData(), 0, STATX_BTIME, &born) != 0
        || !(born.stx_mask & STATX_BTIME))
        GTEST_SKIP() << "this file system keeps no folder's birth";
    const QString gone = parent.filePath(QStringLiteral("SA"));
    ASSERT_TRUE(QDir().mkpath(gone));
    files::guardDatabaseFile(gone + QStringLiteral("/Quorvale.db"));
    struct stat was { };
    ASSERT_EQ(::stat(QFile::encodeName(gone).constData(), &was), 0);
    ASSERT_TRUE(QDir(gone).removeRecursively());
    QString made;
    for (int i = 0; i < 1000 && made.isEmpty(); ++i) {
        const QString folder = parent.filePath(QStringLiteral("novo%1").arg(i));
        ASSERT_TRUE(QDir().mkpath(folder));
        struct stat s { };
        if (::stat(QFile::encodeName(folder).constData(), &s) == 0 && s.st_dev == was.st_dev && s.st_ino == was.st_ino)
            made = folder;
    }
    if (made.isEmpty())
        GTEST_SKIP() << "no folder was given the removed one's inode";
    const QString db = made + QStringLiteral("/Quorvale.db");
    EXPECT_FALSE(files::isDatabaseFile(db));
    files::FileWriter writer(db, files::WriteWay::Replace, files::pdfKind());
    EXPECT_EQ(writer.open(), files::Refusal::None) << "the folder made is taken for the removed one";
}

// The save dialog given the database's name, "replace it?" answered yes as
// Qt asks it: refused with a word naming the file, nothing chosen, the file
// as it was.
TEST(DatabaseFiles, ASaveDialogRefusesTheDatabaseByName)
{
    QTemporaryDir dir;
    fill(dir.path());
    const QString db = QDir(dir.path()).filePath(QStringLiteral("Quorvale.db"));
    files::guardDatabaseFile(db);
    test::messages().clear();
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->selectFile(QStringLiteral("Quorvale.db"));
        QTimer::singleShot(0, [] {
            auto* replace = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(replace, nullptr) << "Qt did not ask to replace the file";
            replace->button(QMessageBox::Yes)->click();
        });
        static_cast<QDialog*>(d)->accept(); // as its Salvar button does
    });
    const QString chosen
        = files::saveFileName(nullptr, QStringLiteral("Exportar PDF"), dir.path(), QStringLiteral("PDF (*.pdf)"));
    EXPECT_EQ(chosen, QString());
    ASSERT_EQ(test::messages().shown().size(), 1);
    EXPECT_EQ(test::messages().shown().first().text, files::databaseFileText());
    EXPECT_EQ(test::messages().shown().first().detail, db);
    QFile file(db);
    EXPECT_EQ(file.size(), 4096);
}

// What a write meets at a name, as the door opens it: the open database's
// files by names and identities alone (nothing of them opened), another
// academy's database open (its log beside it) or not, a link to one, a
// folder, a file of the writer's kind or another, a device.
TEST(DatabaseFiles, WhatAWriteWouldReplace)
{
    QTemporaryDir dir, other;
    fill(dir.path());
    const QDir sa(dir.path()), b(other.path());
    files::guardDatabaseFile(sa.filePath(QStringLiteral("Quorvale.db")));
    const auto write = [](const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    const QByteArray sqlite = QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0');
    ASSERT_TRUE(b.mkpath(QStringLiteral("aberta")) && b.mkpath(QStringLiteral("fechada")));
    write(b.filePath(QStringLiteral("aberta/Quorvale.db")), sqlite);
    write(b.filePath(QStringLiteral("aberta/Quorvale.db-wal")), QByteArray());
    write(b.filePath(QStringLiteral("fechada/Quorvale.db")), sqlite);
    write(b.filePath(QStringLiteral("relatorio.pdf")), "%PDF-1.4\n");
    write(b.filePath(QStringLiteral("notas.txt")), "notas\n");
    write(b.filePath(QStringLiteral("vazio.pdf")), QByteArray());
    ASSERT_TRUE(QFile::link(b.filePath(QStringLiteral("fechada/Quorvale.db")), b.filePath(QStringLiteral("copia.pdf"))));
    ASSERT_TRUE(QFile::link(b.filePath(QStringLiteral("aberta/Quorvale.db")), b.filePath(QStringLiteral("anexo.pdf"))));
    using files::Refusal;
    const struct {
        const char* what;
        QString path;
        bool port; // else a PDF replaced
        Refusal refusal;
    } cases[] = {
        { "the open database", sa.filePath(QStringLiteral("Quorvale.db")), false, Refusal::Database },
        { "its journal to come", sa.filePath(QStringLiteral("Quorvale.db-journal")), false, Refusal::Database },
        { "its log in other letters", sa.filePath(QStringLiteral("QUORVALE.DB-WAL")), true, Refusal::Database },
        { "a folder", b.filePath(QStringLiteral("fechada")), false, Refusal::Folder },
        { "another academy's open database", b.filePath(QStringLiteral("aberta/Quorvale.db")), false, Refusal::Database },
        { "its log", b.filePath(QStringLiteral("aberta/Quorvale.db-wal")), true, Refusal::Database },
        { "its journal to come", b.filePath(QStringLiteral("aberta/Quorvale.db-journal")), true, Refusal::Database },
        { "a link to it", b.filePath(QStringLiteral("anexo.pdf")), false, Refusal::Database },
        { "a closed database", b.filePath(QStringLiteral("fechada/Quorvale.db")), false, Refusal::Database },
        { "a closed database to a port", b.filePath(QStringLiteral("fechada/Quorvale.db")), true, Refusal::Database },
        { "a link to it", b.filePath(QStringLiteral("copia.pdf")), false, Refusal::Database },
        { "a PDF", b.filePath(QStringLiteral("relatorio.pdf")), false, Refusal::None },
        { "an empty file", b.filePath(QStringLiteral("vazio.pdf")), false, Refusal::None },
        { "a file of another kind", b.filePath(QStringLiteral("notas.txt")), false, Refusal::OtherKind },
        { "any file to a port", b.filePath(QStringLiteral("notas.txt")), true, Refusal::None },
        { "a device to a port", QStringLiteral("/dev/null"), true, Refusal::None },
        { "a device for a PDF", QStringLiteral("/dev/null"), false, Refusal::OtherKind },
        { "nothing yet", b.filePath(QStringLiteral("novo.pdf")), false, Refusal::None },
    };
    Opens opens(dir.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened only: nothing is written, and a scratch goes with its writer.
        files::FileWriter writer(
            c.path, c.port ? files::WriteWay::Port : files::WriteWay::Replace, c.port ? files::textKind() : files::pdfKind());
        EXPECT_EQ(writer.open(), c.refusal) << c.path.toStdString();
    }
    EXPECT_EQ(opens.files(), QSet<QString>()) << "a file of the open database was opened";
    EXPECT_EQ(b.entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".qvtmp-")), QStringList());

    // Told naming the file, as the system reaches it; nothing told where a
    // write may go on.
    test::messages().clear();
    for (const char* name : { "anexo.pdf", "notas.txt", "relatorio.pdf", "copia.pdf", "aberta/Quorvale.db" }) {
        files::FileWriter writer(b.filePath(QString::fromLatin1(name)), files::WriteWay::Replace, files::pdfKind());
        (void)writer.open();
        files::tellRefusal(writer.result(), QStringLiteral("outro"));
    }
    const QString real = QDir(other.path()).canonicalPath();
    const QList<QPair<QString, QString>> told { { files::databaseFileText(), real + QStringLiteral("/aberta/Quorvale.db") },
        { QStringLiteral("outro"), real + QStringLiteral("/notas.txt") },
        { files::databaseFileText(), real + QStringLiteral("/fechada/Quorvale.db") },
        { files::databaseFileText(), real + QStringLiteral("/aberta/Quorvale.db") } };
    ASSERT_EQ(test::messages().shown().size(), told.size());
    for (int i = 0; i < told.size(); ++i) {
        EXPECT_EQ(test::messages().shown().at(i).text, told.at(i).first);
        EXPECT_EQ(test::messages().shown().at(i).detail, told.at(i).second);
    }
    // The refusal as the desk shows it.
    if (!qgetenv("QV_SCREENS").isEmpty()) {
        const auto box = ui::buildMessageBox(composeMessage(QStringLiteral("!"), told.first().first, told.first().second));
        box->show();
        test::screenshot(*box, "refused-as-database.png");
    }
    // The path a write goes to: its folder as the system reaches it.
    ASSERT_TRUE(QFile::link(b.filePath(QStringLiteral("fechada")), sa.filePath(QStringLiteral("Fora"))));
    EXPECT_EQ(files::resolvedPath(sa.filePath(QStringLiteral("Fora/../relatorio.pdf"))), real + QStringLiteral("/relatorio.pdf"));
    EXPECT_EQ(files::resolvedPath(sa.filePath(QStringLiteral("nada/relatorio.pdf"))), QString());
}

// A name typed with its folders and Enter at once: what comes back is the
// file Qt asked about, with the suffix it asked about; a folder typed opens.
TEST(DatabaseFiles, TheFileWrittenIsTheOneAskedAbout)
{
    QTemporaryDir dir;
    const QDir top(dir.path());
    ASSERT_TRUE(top.mkpath(QStringLiteral("SA")) && top.mkpath(QStringLiteral("Relatorios")));
    fill(top.filePath(QStringLiteral("SA")));
    files::guardDatabaseFile(top.filePath(QStringLiteral("SA/Quorvale.db")));
    {
        QFile f(top.filePath(QStringLiteral("SA/antigo.pdf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    const auto typed = [&](const QString& text, bool replace) {
        QTimer::singleShot(0, [text, replace] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(text); // as the console types, no completer in the way
            if (replace)
                QTimer::singleShot(0, [] {
                    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                    ASSERT_NE(box, nullptr) << "Qt did not ask to replace the file";
                    box->button(QMessageBox::Yes)->click();
                });
            QTest::keyClick(edit, Qt::Key_Return);
        });
        return files::saveFileName(nullptr, QStringLiteral("Exportar PDF"), top.filePath(QStringLiteral("Relatorios")),
            QStringLiteral("PDF (*.pdf)"), QStringLiteral("pdf"));
    };
    test::messages().clear();
    EXPECT_EQ(typed(QStringLiteral("../SA/Quorvale.db"), true), QString());
    ASSERT_EQ(test::messages().shown().size(), 1);
    EXPECT_EQ(test::messages().shown().first().text, files::databaseFileText());
    EXPECT_EQ(test::messages().shown().first().detail,
        QDir(top.filePath(QStringLiteral("SA"))).canonicalPath() + QStringLiteral("/Quorvale.db"));
    const QString old = typed(QStringLiteral("../SA/antigo.pdf"), true);
    EXPECT_EQ(QFileInfo(old).canonicalFilePath(), QFileInfo(top.filePath(QStringLiteral("SA/antigo.pdf"))).canonicalFilePath())
        << old.toStdString();
    const QString fresh = typed(QStringLiteral("../SA/novo"), false);
    EXPECT_EQ(files::resolvedPath(fresh), QDir(top.filePath(QStringLiteral("SA"))).canonicalPath() + QStringLiteral("/novo.pdf"))
        << fresh.toStdString();
    EXPECT_EQ(test::messages().shown().size(), 1);
}

} // namespace

} // namespace filedialogs_test
