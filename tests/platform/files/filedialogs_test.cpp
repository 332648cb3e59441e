#include "platform/files/filedialogs.h"

#include "core/messages.h"
#include "platform/files/databasefiles.h"
#include "support/filelocks.h"
#include "support/hang.h"
#include "support/messages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QModelIndex>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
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
    {
        Opens opens(dir.path());
        ASSERT_TRUE(opens.watching());
        QFileDialog stock(nullptr, QStringLiteral("Qt"), dir.path());
        stock.setOption(QFileDialog::DontUseNativeDialog);
        whenListed(dir.path(), [](QFileDialog&) {});
        stock.exec();
        EXPECT_FALSE(opens.files().isEmpty()) << "Qt's own dialog read no file: the watch sees nothing";
    }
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
        whenListed(dir.path(), [](QFileDialog& shown) { EXPECT_TRUE(shown.testOption(QFileDialog::DontUseNativeDialog)); });
        d.open();
        EXPECT_EQ(opens.files(), QSet<QString>());
    }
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
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const struct {
        QString path;
        bool database;
    } cases[] = {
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

} // namespace

} // namespace filedialogs_test
