// The money-taking postings survive a kill at any moment: the driver posts as
// fast as it can and is killed; after every kill nothing is half-written.
// QV_CRASH_KILLS sets the number of kills (a few thousand by hand),
// QV_CRASH_SEED the first seed.
#include "../receipts/receiptsfixture.h"
#include "crashstream.h"
#include "driverwait.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>
#include <map>

// Its own namespace: the folder's test files are compiled together.
namespace crashloop_dbtest {

using namespace qv;
using namespace qv::crash;

namespace {

// How many rows one kind has under a number, and their amounts added up.
struct Tally {
    int count = 0;
    Money sum;
};
// What one receipt number has in each table, by table and kind of row.
using Rows = std::map<QString, Tally>;

// The keys whose amounts are compared too.
bool summed(const QString& key)
{
    // The dollar after Sangria leaves out "Sangria do operador", whose amount expected() does not
    // know and puts at zero. Ledger, Formarecebe and Caixa rows are read with an amount of 0, so
    // only their count says anything.
    static const QRegularExpression amounts(
        QStringLiteral("^(RecebimentoDiario|Suprimento|Sangria$|BaixaPendencia|Matricula|Pendencia)"));
    return amounts.match(key).hasMatch();
}

// Two sets of rows are compared through this text, which then also serves as the message. The map
// is sorted by key, so equal sets give equal text: an operator's opening reads "Caixa
// NumeroSequencialAbertura=1, LancamentoDiario ABERTURA DE OPERADOR=1".
QString render(const Rows& rows)
{
    QStringList out;
    for (const auto& [key, t] : rows)
        out << key + u'=' + QString::number(t.count) + (summed(key) ? u'/' + t.sum.toEditText() : QString());
    return out.join(QStringLiteral(", "));
}

// Reads the database after a kill and lists every invariant it breaks.
class Invariants {
public:
    // Borrows the connection, which must outlive the object.
    explicit Invariants(db::Connection& c)
        : c_(c)
    {
    }

    // The order matters. A damaged database ends the check at once, since reading it further would
    // give errors or misleading sums. readRows() fills rows_ and ledger_, which numbers(),
    // counter() and registers() then use; debts() and scratchTables() run their own queries. An
    // empty list means that every invariant holds.
    QStringList check()
    {
        problems_.clear();
        integrity();
        if (!problems_.isEmpty())
            return problems_;
        readRows();
        numbers();
        counter();
        registers();
        debts();
        scratchTables();
        return problems_;
    }

private:
    void fail(const QString& text) { problems_ << text; }

    void integrity()
    {
        // SQLite answers with the single word ok, or with a description of the damage, of which
        // the first row is reported.
        if (c_.engine() == db::Engine::SQLite) {
            const QString result = c_.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
            if (result != QLatin1String("ok"))
                fail(QStringLiteral("integrity check: ") + result);
            return;
        }
        // The server's own check of every table and index where it has one.
        if (c_.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_available_extensions WHERE name = 'amcheck'")).toInt() > 0)
            try {
                c_.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS amcheck"));
                const QString publicRelations = QStringLiteral("FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                                                               "WHERE n.nspname = 'public' AND c.relkind = '%1'");
                // verify_heapam returns one row for each corruption it finds, so any count above
                // zero is damage.
                const int damaged = c_.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT (verify_heapam(c.oid)).* %1) v")
                                                  .arg(publicRelations.arg(u'r')))
                                        .toInt();
                if (damaged > 0)
                    fail(QStringLiteral("integrity check: %1 damaged heap tuples").arg(damaged));
                // bt_index_check returns nothing useful but raises an error on a damaged index,
                // which the catch turns into a problem. Its second argument also has it look for
                // table rows missing from the index. It accepts only B-tree indexes, hence the
                // condition on the access method.
                c_.exec(QStringLiteral(
                    "SELECT bt_index_check(c.oid, true) %1 AND c.relam = (SELECT oid FROM pg_am WHERE amname = 'btree')")
                            .arg(publicRelations.arg(u'i')));
            } catch (const db::DbError& e) {
                fail(QStringLiteral("integrity check: ") + QString::fromUtf8(e.what()));
            }
        // Every row of every table reads back.
        for (const QString& t : c_.dialect().tables(c_)) {
            // Caught for each table on its own, so that one unreadable table does not hide the
            // others.
            try {
                c_.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(t));
            } catch (const db::DbError& e) {
                fail(QStringLiteral("table %1 does not read: %2").arg(t, QString::fromUtf8(e.what())));
            }
        }
    }

    // number, kind of row, count, sum
    void tally(const QString& table, const QString& sql)
    {
        // The query must give its columns in the order named above. The key is the table alone
        // when the kind is empty, otherwise both: Formarecebe with kind D is counted under
        // "Formarecebe D". Rows that lead to the same key are added together.
        db::Query q(c_, sql);
        q.exec();
        while (q.next()) {
            const QString kind = q.value(1).toString();
            Tally& t = rows_[q.value(0).toLongLong()][kind.isEmpty() ? table : table + u' ' + kind];
            t.count += q.value(2).toInt();
            t.sum += Money::fromVariant(q.value(3));
        }
    }

    void readRows()
    {
        // Emptied first, so that a second check() does not count on top of the first.
        rows_.clear();
        ledger_.clear();
        // A table's rows by number, and by kind when the kind is given.
        const auto by = [&](const char* table, const char* kind, const char* value) {
            // Without a kind the query selects an empty text and groups by the number only; with
            // one, the kind's expression is repeated in the GROUP BY. Suprimento gives one line
            // per number, Formarecebe one per number and TIPO_RECEBIMENTO. The CASE for Sangria
            // keeps what an operator closing hands over apart from an ordinary withdrawal.
            const QString k = QString::fromLatin1(kind);
            tally(QString::fromLatin1(table),
                QStringLiteral("SELECT NumeroSequencial, %2, COUNT(*), SUM(%3) FROM %1 GROUP BY NumeroSequencial%4")
                    .arg(QString::fromLatin1(table), k.isEmpty() ? QStringLiteral("''") : k, QString::fromLatin1(value),
                        k.isEmpty() ? QString() : QStringLiteral(", ") + k));
        };
        by("LancamentoDiario", "OPERACAO", "0");
        by("Formarecebe", "TIPO_RECEBIMENTO", "0");
        by("RecebimentoDiario", "TipoRecebimento", "Valor");
        by("Suprimento", "", "VALOR");
        by("Sangria", "CASE WHEN DESCRICAO = 'FECHAMENTO DE OPERADOR' THEN 'do operador' ELSE '' END", "VALOR");
        by("BaixaPendencia", "", "VALOR");
        by("Matricula", "", "VALOR_MATRICULA");
        by("Pendencia", "", "VALOR");
        // One Caixa row can carry up to three posting numbers, one from each step of its life.
        // Each column is therefore counted separately, and 0 stands for a step not yet taken.
        for (const char* column : { "NumeroSequencialAbertura", "NumeroSequencialFechamento", "NumeroSequencialFechamentoCaixa" })
            tally(QStringLiteral("Caixa"),
                QStringLiteral("SELECT %1, '%1', COUNT(*), 0 FROM Caixa WHERE %1 <> 0 GROUP BY %1")
                    .arg(QString::fromLatin1(column)));
        // Ordered by ID and not by number, because the numbers start again at 1 after the wrap.
        // Both counter() and registers() rely on the order of writing.
        db::Query q(c_, QStringLiteral("SELECT NumeroSequencial, OPERACAO FROM LancamentoDiario ORDER BY ID"));
        q.exec();
        while (q.next())
            ledger_.append({ q.value(0).toLongLong(), q.value(1).toString() });
    }

    // The rows the posting of that ledger operation writes under the number.
    static Rows expected(qint64 number, const QString& operation, const Rows& actual)
    {
        // Takes the rows by value and returns the extended copy, so calls can be nested and the
        // ledger base stays unchanged for the other cases.
        const auto with = [](Rows r, const QString& key, int count, Money sum = Money()) {
            r[key] = { count, sum };
            return r;
        };
        const Rows ledger { { QStringLiteral("LancamentoDiario ") + operation, { 1, Money() } } };
        // Supply, withdrawal and settlement share one pattern: a row in their own table, one
        // Formarecebe row of kind D, and one RecebimentoDiario row in cash for the same amount.
        const auto cashMove = [&](const char* table, const Money& value) {
            return with(with(with(ledger, QString::fromLatin1(table), 1, value), QStringLiteral("Formarecebe D"), 1),
                QStringLiteral("RecebimentoDiario DINHEIRO"), 1, value);
        };
        if (operation == QLatin1String("ABERTURA DE OPERADOR"))
            return with(ledger, QStringLiteral("Caixa NumeroSequencialAbertura"), 1);
        // The amount handed over is not known from the number, so it is left at zero here and
        // summed() keeps it out of the comparison.
        if (operation == QLatin1String("FECHAMENTO DE OPERADOR"))
            return with(
                with(ledger, QStringLiteral("Caixa NumeroSequencialFechamento"), 1), QStringLiteral("Sangria do operador"), 1);
        if (operation == QLatin1String("FECHAMENTO DE CAIXA"))
            return with(ledger, QStringLiteral("Caixa NumeroSequencialFechamentoCaixa"), 1);
        if (operation == QLatin1String("SUPRIMENTO"))
            return cashMove("Suprimento", kSupply);
        if (operation == QLatin1String("SANGRIA"))
            return cashMove("Sangria", kWithdrawal);
        // The amount depended on the debt at that moment, so it is taken from the settlement row
        // itself. What is tested is that RecebimentoDiario carries the same amount; if the
        // settlement row is missing, its absence shows as the difference.
        if (operation == QLatin1String("BAIXA PENDENCIA")) {
            const auto settled = actual.find(QStringLiteral("BaixaPendencia"));
            return cashMove("BaixaPendencia", settled == actual.end() ? Money() : settled->second.sum);
        }
        // Every other operation is taken for a receipt, whose shape is worked out from its number
        // just as the driver did before posting.
        const ReceiptShape s = receiptShape(number);
        Rows r = with(ledger, QStringLiteral("Matricula"), 1, s.total);
        if (s.cash > Money())
            r = with(with(r, QStringLiteral("Formarecebe D"), 1), QStringLiteral("RecebimentoDiario DINHEIRO"), 1, s.cash);
        // A card payment has one Formarecebe row per instalment but a single RecebimentoDiario row
        // for the whole amount: three instalments are expected as "Formarecebe A=3" beside
        // "RecebimentoDiario CARTAO C=1".
        if (s.card > Money())
            r = with(with(r, QStringLiteral("Formarecebe A"), s.cardInstalments), QStringLiteral("RecebimentoDiario CARTAO C"), 1,
                s.card);
        if (s.cheque1 > Money())
            r = with(with(r, QStringLiteral("Formarecebe C"), 2), QStringLiteral("RecebimentoDiario CHEQUE"), 1,
                s.cheque1 + s.cheque2);
        // The part left owing also makes a Pendencia row, one of the debts that debts() adds up.
        if (s.pending > Money())
            r = with(
                with(with(r, QStringLiteral("Formarecebe P"), 1), QStringLiteral("RecebimentoDiario PENDENCIA"), 1, s.pending),
                QStringLiteral("Pendencia"), 1, s.pending);
        return r;
    }

    // Each number is its posting's whole set of rows, or is nowhere.
    void numbers()
    {
        // emplace keeps the first operation of a number. A second ledger row is not lost by this,
        // since it is also counted in rows_: a supply written twice reads "LancamentoDiario
        // SUPRIMENTO=2" where 1 is expected.
        std::map<qint64, QString> operation;
        for (const auto& [number, op] : ledger_)
            operation.emplace(number, op);
        // Ledger rows are part of rows_ too, so this loop also reaches a number that has its
        // ledger row and nothing else.
        for (const auto& [number, actual] : rows_) {
            const auto op = operation.find(number);
            const QString got = render(actual);
            // Without the ledger row there is no telling which posting it was, so the rows found
            // are reported as they are.
            if (op == operation.end()) {
                fail(QStringLiteral("number %1 has rows but no ledger row: %2").arg(number).arg(got));
                continue;
            }
            const QString want = render(expected(number, op->second, actual));
            if (got != want)
                fail(QStringLiteral("number %1 (%2): %3, expected %4").arg(number).arg(op->second, got, want));
        }
    }

    // The counter is the last posting's number (past 1,000,000 it starts at 1 again).
    void counter()
    {
        db::Query q(c_, QStringLiteral("SELECT NumeroSequencial FROM Sequencial1"));
        q.exec();
        QList<qint64> values;
        while (q.next())
            values << q.value(0).toLongLong();
        // Before the first posting the counter must still be the one SetUp() stored. The last
        // number is the one written last, not the highest, which would be wrong after the wrap.
        const qint64 last = ledger_.isEmpty() ? kFirstCounter : ledger_.last().first;
        // Comparing whole lists also catches an empty number table or one with two rows. A number
        // used up by a posting that was then lost shows here as well, with the counter ahead of
        // the ledger.
        if (values != QList<qint64> { last }) {
            QStringList stored;
            for (qint64 v : values)
                stored << QString::number(v);
            fail(QStringLiteral("number counter %1, last number posted %2").arg(stored.join(u',')).arg(last));
        }
    }

    // Each register's totals are the sums of the postings made under it.
    void registers()
    {
        // What the postings under one opening add up to, field by field as Caixa keeps it.
        struct Sums {
            Money cash, cheque, card, pending, supply, withdrawal, settled, enrolment;
        };
        std::map<qint64, Sums> byOpening; // by the opening's number
        std::map<qint64, bool> seen;
        // Points into byOpening. A std::map does not move its elements when others are added, so
        // the pointer stays good until the next opening replaces it.
        Sums* current = nullptr;
        for (const auto& [number, op] : ledger_) {
            // rows_ already holds everything under a number, so a second ledger row with the same
            // number would add its amounts twice.
            if (seen[number])
                continue;
            seen[number] = true;
            if (op == QLatin1String("ABERTURA DE OPERADOR")) {
                current = &byOpening[number];
                continue;
            }
            // A posting written before any opening belongs to no register.
            if (!current)
                continue;
            const Rows& r = rows_[number];
            const auto sum = [&r](const char* key) {
                const auto i = r.find(QString::fromLatin1(key));
                return i == r.end() ? Money() : i->second.sum;
            };
            // A withdrawal writes its cash amount as a positive one, although the money leaves the
            // drawer, so it is the one operation that is subtracted.
            if (op == QLatin1String("SANGRIA"))
                current->cash -= sum("RecebimentoDiario DINHEIRO");
            else
                current->cash += sum("RecebimentoDiario DINHEIRO");
            current->cheque += sum("RecebimentoDiario CHEQUE");
            current->card += sum("RecebimentoDiario CARTAO C");
            current->pending += sum("RecebimentoDiario PENDENCIA");
            current->supply += sum("Suprimento");
            // Only the plain key counts. What an operator closing hands over stands under "Sangria
            // do operador" and must not show up in the register's SANGRIA column.
            current->withdrawal += sum("Sangria");
            current->settled += sum("BaixaPendencia");
            current->enrolment += sum("Matricula");
        }
        db::Query q(c_,
            QStringLiteral("SELECT NumeroSequencialAbertura, ATIVO, SALDO_INICIAL, DINHEIRO, CHEQUE_OP, CARTAO_OP, PENDENCIA_OP, "
                           "SUPRIMENTO, SANGRIA, BAIXA_PENDENCIA, MATRICULA, SANGRIAFECHAMENTO FROM Caixa ORDER BY ID"));
        q.exec();
        while (q.next()) {
            const qint64 opening = q.value(0).toLongLong();
            // An opening without a ledger row gets empty sums here, so whatever the register has
            // stored in its totals is then reported.
            const Sums s = byOpening[opening];
            const auto m = [&q](int i) { return Money::fromVariant(q.value(i)); };
            // The cash must be the opening balance plus all cash movements: a balance of 100, a
            // supply of 50 and a withdrawal of 30 leave 120. SANGRIAFECHAMENTO stays zero while
            // the register is active; once it is closed it holds the cheques, cards and pending
            // amounts, so 80, 60 and 20 make 160.
            const struct {
                const char* column;
                Money stored, posted;
            } columns[] = {
                { "DINHEIRO", m(3), m(2) + s.cash },
                { "CHEQUE_OP", m(4), s.cheque },
                { "CARTAO_OP", m(5), s.card },
                { "PENDENCIA_OP", m(6), s.pending },
                { "SUPRIMENTO", m(7), s.supply },
                { "SANGRIA", m(8), s.withdrawal },
                { "BAIXA_PENDENCIA", m(9), s.settled },
                { "MATRICULA", m(10), s.enrolment },
                { "SANGRIAFECHAMENTO", m(11), q.value(1).toInt() == 1 ? Money() : s.cheque + s.card + s.pending },
            };
            for (const auto& col : columns)
                if (col.stored != col.posted)
                    fail(QStringLiteral("register opened by %1: %2 is %3, its postings add up to %4")
                             .arg(opening)
                             .arg(QString::fromLatin1(col.column), col.stored.toEditText(), col.posted.toEditText()));
        }
    }

    // A member owes the debts posted less the settlements, on both member rows.
    void debts()
    {
        // Reads a member and an amount from each row into a map, adding up should a member come
        // more than once.
        const auto perMember = [this](const QString& sql) {
            std::map<QString, Money> out;
            db::Query q(c_, sql);
            q.exec();
            while (q.next())
                out[q.value(0).toString()] += Money::fromVariant(q.value(1));
            return out;
        };
        const auto posted = perMember(QStringLiteral("SELECT MATRICULA, SUM(VALOR) FROM Pendencia GROUP BY MATRICULA"));
        const auto settled = perMember(QStringLiteral("SELECT MATRICULA, SUM(VALOR) FROM BaixaPendencia GROUP BY MATRICULA"));
        // The debt is kept on two member rows, and a posting has to change both. With debts of 60
        // and settlements of 25, each table must say 35. A member without debts or settlements
        // counts as zero in the sums.
        for (const char* table : { "AlunosAtivos", "ALUNOS" }) {
            for (const auto& [matricula, owed] :
                perMember(QStringLiteral("SELECT MATRICULA, PENDENCIA FROM %1").arg(QString::fromLatin1(table)))) {
                const Money debts = posted.contains(matricula) ? posted.at(matricula) : Money();
                const Money paid = settled.contains(matricula) ? settled.at(matricula) : Money();
                if (owed != debts - paid)
                    fail(QStringLiteral("%1 %2 owes %3; debts %4 less settlements %5")
                             .arg(QString::fromLatin1(table), matricula, owed.toEditText(), debts.toEditText(),
                                 paid.toEditText()));
            }
        }
    }

    // Only the schema's tables and the workstations' number tables stay in the shared database.
    void scratchTables()
    {
        // Case is ignored because PostgreSQL folds unquoted table names to lower case, so
        // Sequencial1 may be listed as sequencial1.
        static const QRegularExpression numberTable(
            QStringLiteral("^sequencial\\d+$"), QRegularExpression::CaseInsensitiveOption);
        for (const QString& t : c_.dialect().tables(c_))
            if (!db::SchemaRegistry::global().find(t) && !numberTable.match(t).hasMatch())
                fail(QStringLiteral("table left behind: ") + t);
    }

    // rows_ and ledger_ hold the state as readRows() found it; a change to the database after that
    // needs a new check().
    db::Connection& c_;
    QStringList problems_;
    std::map<qint64, Rows> rows_;
    QList<QPair<qint64, QString>> ledger_; // number and operation, in the order written
};

// Two members on a database with no register yet; the number table just
// below its wrap.
class CrashLoop : public qv::test::ReceiptsWindow {
protected:
    // Prepares what the driver takes for granted. With Caixa empty, its first posting is an
    // opening on kFirstDay. Only kMembers[1] is added here, so kMembers[0] has to come from the
    // base fixture.
    void SetUp() override
    {
        ReceiptsWindow::SetUp();
        db().exec(QStringLiteral("DELETE FROM Caixa"));
        addMember(kMembers[1], QStringLiteral("JOSÉ"));
        // debts() compares the debt in both member tables, so each member needs a row in ALUNOS
        // too.
        for (const QString& m : kMembers)
            members::copyToAlunos(db(), m);
        // The codes must match the operator texts the driver opens with, "01 - ANA" and "02 -
        // BETO".
        for (const auto& [code, name] : { std::pair { "01", "ANA" }, std::pair { "02", "BETO" } })
            insert(QStringLiteral("Operadores"), { { "CODIGO", code }, { "NOME", name } });
        insert(QStringLiteral("Cartao"),
            { { "CODIGO", "07" }, { "DESCRICAO", "VISA" }, { "DIAS_PRAZO", 30 }, { "TAXA_ADM", 2.5 },
                { "CREDITO_DEBITO", "C" } });
        // counter() expects this same value as long as nothing has been posted.
        db().exec(QStringLiteral("INSERT INTO Sequencial1 (NumeroSequencial) VALUES (:N)"),
            { { QStringLiteral(":N"), kFirstCounter } });
    }

    QString dataLink() const { return saDir() + QStringLiteral("/Quorvale.udl"); }

    // Runs the driver to its end, or kills it after the delay once it is posting.
    // Its output unless it failed on its own.
    std::optional<QString> drive(quint32 seed, int postings, int killAfterMs = -1)
    {
        QProcess p;
        QStringList args { dataLink(), QString::number(seed) };
        // Without the count argument the driver posts until it is killed.
        if (postings > 0)
            args << QString::number(postings);
        QByteArray out;
        // out already holds what was read while waiting for the driver to be ready; the rest is
        // appended once it has ended.
        if (!startDriver(p, QStringLiteral(QV_CRASHDRIVER), args, out)) {
            ADD_FAILURE() << "the crash driver did not start (seed " << seed << "): " << notReady(p, out);
            return std::nullopt;
        }
        // A negative delay means no kill, while 0 kills at once. The delay starts only after the
        // driver is ready, so its start-up time does not use it up.
        if (killAfterMs >= 0) {
            QThread::msleep(ulong(killAfterMs));
            if (p.state() == QProcess::Running)
                p.kill();
        }
        // A killed driver should be gone within one step, whereas a full run is given the longer
        // limit. One that overruns is killed and waited for, so that no process is left holding
        // the database.
        if (!p.waitForFinished(killAfterMs >= 0 ? kDriverStepMs : kDriverRunMs)) {
            ADD_FAILURE() << "the crash driver did not end (seed " << seed << ")";
            p.kill();
            p.waitForFinished(kDriverStepMs);
            return std::nullopt;
        }
        out += p.readAllStandardOutput();
        const QByteArray err = p.readAllStandardError();
        // The exit code counts only for a normal exit, because a killed process has none that
        // means anything. The text on standard error also reveals a posting that failed just
        // before the kill arrived.
        if (err.contains("FAILED") || (p.exitStatus() == QProcess::NormalExit && p.exitCode() != 0)) {
            ADD_FAILURE() << "the crash driver stopped on its own (seed " << seed << "): " << err.toStdString();
            return std::nullopt;
        }
        // With a kill planned the driver has no end of its own, so a normal exit is a failure even
        // with code 0. The output is still returned.
        if (killAfterMs >= 0 && p.exitStatus() != QProcess::CrashExit)
            ADD_FAILURE() << "the crash driver ended before it was killed (seed " << seed << ")";
        return QString::fromUtf8(out);
    }

    // Kills the driver that many times at random moments; checks after each kill.
    void killLoop(quint32 seed, int kills)
    {
        // The delays come from the seed, so a run can be repeated with the same ones, though the
        // exact moment of a kill still depends on the machine. The database is not reset between
        // kills: each driver goes on from what the last one left.
        QRandomGenerator rng(seed);
        QMap<QString, int> posted;
        for (int k = 0; k < kills; ++k) {
            // Gives every kill its own stream and keeps neighbouring seeds apart: seed 45 and kill
            // 2 give 45 * 100003 + 2 = 4500137. Overflow merely wraps, as the type is unsigned.
            const quint32 driverSeed = seed * 100003u + quint32(k);
            const std::optional<QString> out = drive(driverSeed, -1, int(rng.bounded(150)));
            // drive() has already recorded why it failed; this ends the loop.
            ASSERT_TRUE(out);
            for (const QString& line : out->split(u'\n', Qt::SkipEmptyParts))
                ++posted[line];
            // A database server may still be undoing the killed client's transaction. The check
            // waits for that session to end, so that it reads the settled state.
            waitForOtherSessionsToEnd(db());
            const QStringList problems = Invariants(db()).check();
            ASSERT_TRUE(problems.isEmpty()) << "after kill " << k << " of seed " << seed << " (driver seed " << driverSeed
                                            << "):\n"
                                            << problems.join(u'\n').toStdString();
        }
        // The printed counts show how much of each kind was really exercised; they may fall short
        // of the database by the last posting before a kill.
        for (auto i = posted.cbegin(); i != posted.cend(); ++i)
            std::printf("  %-18s %d\n", qPrintable(i.key()), i.value());
    }
};

// The driver's whole stream on its own: every kind of posting, the number
// counter across its wrap, and the invariants hold with no kill.
TEST_F(CrashLoop, AnUninterruptedStreamPostsEveryKindAndKeepsEveryInvariant)
{
    // The seed and the count belong together: this stream has to be long enough to reach every
    // kind of posting and to cross the wrap.
    const std::optional<QString> out = drive(45, 400);
    ASSERT_TRUE(out);
    // The line end is part of the search, so a name matches only where a line ends with it.
    for (const char* kind : { "opening", "receipt", "supply", "withdrawal", "settlement", "operator closing", "cash closing" })
        EXPECT_TRUE(out->contains(QString::fromLatin1(kind) + u'\n')) << kind;
    const QStringList problems = Invariants(db()).check();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    // The counter starts at kFirstCounter and only rises until the wrap, so a lower value proves
    // that the wrap was crossed.
    EXPECT_LT(db().scalar(QStringLiteral("SELECT NumeroSequencial FROM Sequencial1")).toLongLong(), kFirstCounter);
    // Receipts must exist for all four remainders of the number divided by 4, so that no receipt
    // shape goes untested.
    for (int shape = 0; shape < 4; ++shape)
        EXPECT_GT(
            db().scalar(QStringLiteral("SELECT COUNT(*) FROM Matricula WHERE NumeroSequencial % 4 = %1").arg(shape)).toInt(), 0)
            << shape;
}

// Each invariant tells a database that breaks it.
TEST_F(CrashLoop, EachInvariantCatchesAHalfWrittenDatabase)
{
    // The stream must hold at least one cheque receipt and one supply, or the first two cases
    // would delete nothing and find no problem.
    ASSERT_TRUE(drive(46, 150));
    // Each case breaks one thing and names a piece of the text expected in the first problem.
    // Which problem comes first follows from the order of the steps in check().
    const struct {
        const char* damage;
        const char* problem;
    } cases[] = {
        { "DELETE FROM RecebimentoDiario WHERE ID = (SELECT MAX(ID) FROM RecebimentoDiario WHERE TipoRecebimento = 'CHEQUE')",
            "number " },
        { "DELETE FROM LancamentoDiario WHERE ID = (SELECT MAX(ID) FROM LancamentoDiario WHERE OPERACAO = 'SUPRIMENTO')",
            "no ledger row" },
        { "UPDATE Sequencial1 SET NumeroSequencial = NumeroSequencial + 1", "number counter" },
        { "UPDATE Caixa SET SUPRIMENTO = SUPRIMENTO + 1", "SUPRIMENTO is" },
        { "UPDATE AlunosAtivos SET PENDENCIA = PENDENCIA + 1", "owes" },
        { "CREATE TABLE TempOutrosReceb101112 (ID INT)", "left behind" },
    };
    DbTest::schemaChanged();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        // The transaction is never committed. Each case depends on the damage before it being
        // gone, since only the first problem is compared.
        db::Transaction tx(db());
        db().exec(QString::fromLatin1(c.damage));
        const QStringList problems = Invariants(db()).check();
        ASSERT_FALSE(problems.isEmpty());
        EXPECT_TRUE(problems[0].contains(QString::fromLatin1(c.problem))) << problems[0].toStdString();
    }
    // Comes last because damage to the file itself cannot be rolled back. The check runs on a
    // newly opened connection, so that it reads the damaged file and not pages kept from before.
    if (engine() == db::Engine::SQLite) {
        qv::test::damageTable(link().file, QStringLiteral("Formarecebe"));
        const QStringList problems = Invariants(*openConnection()).check();
        ASSERT_FALSE(problems.isEmpty());
        EXPECT_TRUE(problems[0].startsWith(QStringLiteral("integrity check"))) << problems[0].toStdString();
    }
}

TEST_F(CrashLoop, KilledAtRandomMomentsNothingIsEverHalfWritten)
{
    // Unset variables give 25 kills from seed 45. One that is set but empty or not a number reads
    // as 0, and 0 kills means that the loop does nothing.
    const int kills = qEnvironmentVariableIsSet("QV_CRASH_KILLS") ? qEnvironmentVariableIntValue("QV_CRASH_KILLS") : 25;
    const quint32 seed = qEnvironmentVariableIsSet("QV_CRASH_SEED") ? quint32(qEnvironmentVariableIntValue("QV_CRASH_SEED")) : 45;
    killLoop(seed, kills);
}

} // namespace

} // namespace crashloop_dbtest
