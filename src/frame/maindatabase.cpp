#include "frame/maindatabase.h"

#include "core/paths.h"
#include "platform/db/datalink.h"
#include "platform/db/filecheck.h"
#include "platform/db/schema.h"
#include "platform/files/filedoor.h"
#include "platform/progress/progress.h"
#include "shell/application.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

namespace qv::frame {
namespace {

// The clean-end note holds a few numbers.
constexpr qint64 kCleanEndNoteBytes = 4096;

// The embedded file this run opened and found sound; empty otherwise.
QString g_checkedFile;

// The connection whose schema this start confirmed at its version or made
// whole, by its name: no other connection of the run has the same.
QString g_confirmed;

// The small tables a start reads before any desk works: checked at once after
// an unclean end, with the file's header and its schema.
const QStringList kStartTables = { QStringLiteral("Sacvar"), QStringLiteral("Sacvar2"), QStringLiteral("Usuarios"),
    QStringLiteral("ControlePDR"), QStringLiteral("Filial"), QStringLiteral("Caixa"), QStringLiteral("CaixaControle"),
    QStringLiteral("MatriculaSequencial") };

// The whole file read on a thread of its own after an unclean end, while the
// desk works. Damage it finds is noted for the file at once (every write
// refused from then on) and logged by the main thread.
class BackgroundCheck {
public:
    explicit BackgroundCheck(const QString& file)
        : check_(file)
        , file_(file)
    {
    }
    static std::shared_ptr<BackgroundCheck> start(const QString& file)
    {
        auto run = std::make_shared<BackgroundCheck>(file);
        // Detached: a program that ends meanwhile does not wait for it.
        std::thread([run] {
            run->go();
            if (QCoreApplication* app = QCoreApplication::instance())
                progress::later(app, [run] { run->report(); });
        }).detach();
        return run;
    }
    // Waits for the end; stop first ends it early (it then vouches for nothing).
    void finish(bool stop)
    {
        if (stop)
            check_.stop();
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return done_; });
    }
    bool sound()
    {
        std::lock_guard lock(m_);
        return done_ && sound_;
    }
    QString problems()
    {
        std::lock_guard lock(m_);
        return problems_;
    }
    // On the main thread: the damage found goes to the log, once.
    void report()
    {
        QString problems;
        {
            std::lock_guard lock(m_);
            if (!done_ || reported_)
                return;
            reported_ = true;
            problems = problems_;
        }
        if (!problems.isEmpty())
            exceptionlog::append(db::damageText(file_, problems));
    }

private:
    void go()
    {
        QString notRun;
        const QString problems = check_.run(&notRun);
        if (!problems.isEmpty())
            db::noteDamage(file_, problems);
        std::lock_guard lock(m_);
        problems_ = problems;
        sound_ = problems.isEmpty() && notRun.isEmpty();
        done_ = true;
        cv_.notify_all();
    }

    db::WholeFileCheck check_;
    QString file_;
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    bool sound_ = false;
    bool reported_ = false;
    QString problems_;
};

std::shared_ptr<BackgroundCheck> g_background;

void stopBackgroundCheck()
{
    if (const std::shared_ptr<BackgroundCheck> run = std::exchange(g_background, nullptr))
        run->finish(true);
}

QString cleanEndNote(const QString& file)
{
    return file + QStringLiteral("-clean");
}

// Size and modification time of the file and of its write-ahead log.
QByteArray fileState(const QString& file)
{
    QByteArray state;
    for (const QString& f : { file, file + QStringLiteral("-wal") }) {
        const std::filesystem::path path(QFile::encodeName(f).toStdString());
        std::error_code e;
        const auto size = std::filesystem::file_size(path, e);
        const auto time = e ? std::filesystem::file_time_type() : std::filesystem::last_write_time(path, e);
        state += e ? QByteArray("-")
                   : QByteArray::number(qulonglong(size)) + ':' + QByteArray::number(qlonglong(time.time_since_epoch().count()));
        state += '\n';
    }
    return state;
}

// True when the last run ended in order and nothing touched the file since.
// The note goes either way, so that a run that does not end in order leaves none.
bool takeCleanEnd(const QString& file)
{
    const QString note = cleanEndNote(file);
    const files::ReadFile noted = files::readFile(note, kCleanEndNoteBytes);
    if (!noted) {
        // Anything but the note of its own at its name (a pipe, a link) is
        // told and left: the start checks the whole file.
        if (!noted.missing())
            exceptionlog::append(
                noted.file + QStringLiteral(": ") + files::refusalWords(noted, QStringLiteral("não é a nota do fim")));
        return false;
    }
    return QFile::remove(note) && noted.bytes == fileState(file);
}

} // namespace

QString schemaVersion(const db::Dialect& dialect)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(db::declarationText(dialect).toUtf8());
    hash.addData(upgrade::stepsText().toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

upgrade::Result prepareSchema(db::Connection& c, const std::function<void()>& upgrading)
{
    const QString version = schemaVersion(c.dialect());
    upgrade::Result result;
    if (db::schemaAtVersion(c, version)) {
        g_confirmed = c.connectionName();
        return result;
    }
    db::SchemaLock lock(c);
    // Another desk may have made it whole while this one waited for the lock.
    if (db::schemaAtVersion(c, version)) {
        g_confirmed = c.connectionName();
        return result;
    }
    if (c.dialect().tableExists(c, QStringLiteral("Sacvar2")) && !upgrade::isCurrent(c)) {
        if (upgrading)
            upgrading();
        result = upgrade::run(c);
    }
    QStringList indexesLeftOut;
    db::ensureSchema(c, db::SchemaRegistry::global(), &indexesLeftOut);
    for (const QString& index : indexesLeftOut)
        exceptionlog::append(QStringLiteral("índice não criado: ") + index);
    // What is left undone is tried again at the next start.
    if (result.ok && indexesLeftOut.isEmpty()) {
        db::stampSchema(c, version);
        g_confirmed = c.connectionName();
    }
    return result;
}

bool takeStartConfirmation(const db::Connection* c)
{
    const bool confirmed = c && g_confirmed == c->connectionName();
    g_confirmed.clear();
    return confirmed;
}

// The part of the start's database step that tells and writes nothing, and
// so may run on a thread of its own: the data link, the embedded file's
// checks at once and whether the schema is at its version. `why` says what
// failed; `link` is the database found sound.
struct OpenedMainDatabase {
    std::unique_ptr<db::Connection> c;
    std::optional<db::DataLink> link;
    QString why;
    QString file; // the embedded file; empty on a server
    bool untouched = false; // the last run ended in order and left the file as it was
    bool whole = false; // the whole file was read
    bool atVersion = false;
};

namespace {

OpenedMainDatabase openChecked(const QString& purpose)
{
    OpenedMainDatabase o;
    const auto link = db::mainDataLink(&o.why);
    if (!link)
        return o;
    try {
        const bool embedded = link->engine == db::Engine::SQLite;
        if (embedded)
            o.file = link->file;
        // Read before the connection puts its write-ahead log beside the file.
        o.untouched = embedded && takeCleanEnd(link->file);
        // A header SQLite cannot read is damage, not a file of another kind.
        if (const QString header
            = embedded && !o.untouched && QFile::exists(link->file) ? db::headerProblem(link->file) : QString();
            !header.isEmpty())
            throw db::DbError(db::damageText(link->describe(), header));
        o.c = db::Connection::open(*link, purpose, db::createIfMissingFor(*link));
        // A damaged file only gets worse with every write: nothing is
        // written to it. At once only what no start can do without is
        // checked; the rest of the file is read in the background, unless
        // this start is about to change the file (a new table, an upgrade).
        QString problems;
        if (embedded && !o.untouched)
            problems = db::startCheck(*o.c, kStartTables);
        if (problems.isEmpty())
            o.atVersion = db::schemaAtVersion(*o.c, schemaVersion(o.c->dialect()));
        if (embedded && !o.untouched && problems.isEmpty() && !o.atVersion
            && !(upgrade::isCurrent(*o.c) && db::schemaComplete(*o.c))) {
            problems = o.c->quickCheck();
            o.whole = true;
        }
        if (!problems.isEmpty()) {
            o.why = db::damageText(link->describe(), problems);
            o.c.reset();
        } else {
            o.link = link;
        }
    } catch (const db::DbError& e) {
        o.why = e.message();
        o.c.reset();
    }
    return o;
}

// The desk's own connection to the database the checks found sound, made on
// the thread that will use it; a failure is kept in `why`, to be told later.
void connectDesk(OpenedMainDatabase& o)
{
    if (o.c || !o.link)
        return;
    try {
        o.c = db::Connection::open(*o.link, QStringLiteral("main"), db::createIfMissingFor(*o.link));
        // The heartbeat's own connection is made meanwhile, on its own
        // thread, so that its first round trip does not wait for it.
        o.c->ping(0);
    } catch (const db::DbError& e) {
        o.why = e.message();
        o.link.reset();
    }
}

// The rest of the step, on the interface thread: an older database brought
// up to date, the whole-file check begun, and a failure logged.
std::unique_ptr<db::Connection> finishOpening(OpenedMainDatabase o, QString* error, const std::function<void()>& upgrading)
{
    g_checkedFile.clear();
    connectDesk(o);
    if (o.c) {
        try {
            if (!o.file.isEmpty())
                g_checkedFile = o.file;
            if (o.atVersion)
                g_confirmed = o.c->connectionName();
            else
                prepareSchema(*o.c, upgrading);
            // Only now: damage found while the start still writes would
            // fail the start by a race instead of refusing later writes.
            if (!o.file.isEmpty() && !o.untouched && !o.whole)
                g_background = BackgroundCheck::start(o.file);
        } catch (const db::DbError& e) {
            o.why = e.message();
            o.c.reset();
            g_checkedFile.clear();
        }
    }
    if (!o.c) {
        exceptionlog::append(o.why);
        if (error)
            *error = o.why;
    }
    return std::move(o.c);
}

} // namespace

std::unique_ptr<db::Connection> openMainDatabase(QString* error, const std::function<void()>& upgrading)
{
    stopBackgroundCheck();
    return finishOpening(openChecked(QStringLiteral("main")), error, upgrading);
}

struct MainDatabaseOpening::Work {
    OpenedMainDatabase opened;
    std::thread thread;
    std::atomic<bool> checked = false;
};

MainDatabaseOpening::MainDatabaseOpening()
    : work_(std::make_unique<Work>())
{
    stopBackgroundCheck();
    Work* const work = work_.get();
    work->thread = std::thread([work] {
        work->opened = openChecked(QStringLiteral("startcheck"));
        // Qt lets a connection be used only on the thread that made it: the
        // one the checks used ends here, and the desk's own is made on the
        // interface thread.
        work->opened.c.reset();
        work->checked = true;
    });
}

MainDatabaseOpening::~MainDatabaseOpening()
{
    if (work_->thread.joinable())
        work_->thread.join();
}

void MainDatabaseOpening::connectIfChecked()
{
    if (!work_->checked)
        return;
    if (work_->thread.joinable())
        work_->thread.join();
    connectDesk(work_->opened);
}

std::unique_ptr<db::Connection> MainDatabaseOpening::finish(QString* error, const std::function<void()>& upgrading)
{
    if (work_->thread.joinable())
        work_->thread.join();
    return finishOpening(std::move(work_->opened), error, upgrading);
}

QString saFolderProblem()
{
    const QString folder = saFolder();
    QDir().mkpath(folder);
    QTemporaryFile probe(folder + QStringLiteral("gravacao_XXXXXX"));
    // A byte written and flushed: a full disk may still let the file be made.
    if (probe.open() && probe.write("x", 1) == 1 && probe.flush())
        return QString();
    return QStringLiteral("A pasta %1 não aceita gravação: %2").arg(QDir::toNativeSeparators(folder), probe.errorString());
}

QString awaitFileCheck()
{
    if (!g_background)
        return QString();
    g_background->finish(false);
    g_background->report();
    return g_background->problems();
}

void markCleanEnd()
{
    // A whole-file check still running vouches for nothing: the next start checks again.
    const std::shared_ptr<BackgroundCheck> run = std::exchange(g_background, nullptr);
    if (run) {
        run->finish(true);
        run->report();
        if (!run->sound())
            g_checkedFile.clear();
    }
    if (g_checkedFile.isEmpty())
        return;
    // A note not written costs the next start its whole check, nothing more.
    if (const files::Written w = files::writeFile(cleanEndNote(g_checkedFile), fileState(g_checkedFile)); !w)
        exceptionlog::append(w.file + QStringLiteral(": ") + files::refusalWords(w));
    g_checkedFile.clear();
}

} // namespace qv::frame
