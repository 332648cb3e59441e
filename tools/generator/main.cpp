// qv-generate: fills an empty database with a large made-up academy.
#include "academy.h"
#include "toolsupport.h"

#include "core/clock.h"
#include "platform/db/backup.h"
#include "platform/db/connection.h"
#include "platform/db/dberror.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <clocale>
#include <cstdio>

namespace {

const char kUsage[] = "usage: qv-generate (--link FILE.udl | --sqlite FILE.db) [--members N] [--active N] [--years N]\n"
                      "                   [--workstations N] [--end YYYY-MM-DD] [--seed N]\n"
                      "  Fills an empty database (a new SQLite file, or an empty PostgreSQL database named by a\n"
                      "  data-link file) with an academy: by default 100000 members of whom 7000 active, 5 years of\n"
                      "  daily receipts up to today, 3 workstations. --active defaults to 7% of --members.\n";

int number(const QStringList& args, const char* option, int fallback, bool* ok)
{
    const QString text = qv::tools::optionValue(args, QString::fromLatin1(option));
    if (text.isEmpty())
        return fallback;
    bool good = false;
    const int n = text.toInt(&good);
    if (!good || n < 1)
        *ok = false;
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    // As the program does: with TZ unset every local time read the zone's
    // file again, a sixth of the generator's processor time.
    qv::pinLocalTimeZone();
    QCoreApplication app(argc, argv);
    // Qt takes the user's locale for the C library too; figures are printed the same under any.
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments();
    if (args.contains(QStringLiteral("--help")) || args.size() < 3) {
        std::fputs(kUsage, args.contains(QStringLiteral("--help")) ? stdout : stderr);
        return args.contains(QStringLiteral("--help")) ? 0 : 2;
    }
    QString error;
    const std::optional<qv::tools::DatabaseChoice> choice = qv::tools::databaseChoice(args, true, &error);
    if (!choice) {
        std::fprintf(stderr, "qv-generate: %s\n", qPrintable(error));
        return 2;
    }
    qv::tools::AcademySize size;
    bool ok = true;
    size.members = number(args, "--members", size.members, &ok);
    size.active = number(args, "--active", std::max(1, size.members * 7 / 100), &ok);
    size.years = number(args, "--years", size.years, &ok);
    size.workstations = number(args, "--workstations", size.workstations, &ok);
    size.seed = quint64(number(args, "--seed", int(size.seed), &ok));
    const QString end = qv::tools::optionValue(args, QStringLiteral("--end"));
    if (!end.isEmpty()) {
        size.end = QDate::fromString(end, Qt::ISODate);
        ok = ok && size.end.isValid();
    }
    if (!ok || size.active > size.members) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    try {
        auto c = qv::tools::openDatabase(*choice);
        std::fprintf(stderr, "Generating %d members (%d active), %d years of receipts, %d workstations into %s\n", size.members,
            size.active, size.years, size.workstations, qPrintable(choice->link.describe()));
        const QMap<QString, qint64> counts = qv::tools::AcademyGenerator(*c, size).run();
        // A server that has run for years has its statistics and visibility
        // map: the planner and index-only scans see the academy as it is.
        if (c->engine() == qv::db::Engine::PostgreSQL)
            c->exec(QStringLiteral("VACUUM ANALYZE"));
        else
            qv::db::refreshStatistics(*c, false);
        qint64 total = 0;
        for (auto it = counts.begin(); it != counts.end(); ++it) {
            std::printf("%-20s %10lld\n", qPrintable(it.key()), it.value());
            total += it.value();
        }
        std::printf("%-20s %10lld rows in %.1f s\n", "total", total, clock.elapsed() / 1000.0);
    } catch (const qv::db::DbError& e) {
        std::fprintf(stderr, "qv-generate: %s\n", qPrintable(e.message()));
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "qv-generate: %s\n", e.what());
        return 1;
    }
    return 0;
}
