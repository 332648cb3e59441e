#include "platform/files/filedialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QModelIndex>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

// Its own namespace: the folder's test files are compiled together.
namespace filedialogs_test {

using namespace qv;

namespace {

// The files of a folder that anyone opened since the watch began, as the
// kernel tells it.
class Opens {
public:
    explicit Opens(const QString& folder)
        : fd_(inotify_init1(IN_NONBLOCK))
    {
        watch_ = inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~Opens() { ::close(fd_); }
    bool watching() const { return fd_ >= 0 && watch_ >= 0; }
    QSet<QString> files()
    {
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                // The folder itself is opened to be listed: only its files count.
                if (e->len > 0)
                    opened_.insert(QFile::decodeName(e->name));
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return opened_;
    }

private:
    int fd_;
    int watch_ = -1;
    QSet<QString> opened_;
};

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
                10000))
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

} // namespace

} // namespace filedialogs_test
