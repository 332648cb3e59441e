#pragma once
// What the back-office tests share: a fresh database, user "07" on the
// branch "01", the clock on a fixed day, charts with a few types.
#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/report/document.h"
#include "platform/report/render.h"
#include "platform/ui/keyboard.h"
#include "support/dbfixture.h"
#include "support/messages.h"

#include <QDir>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace qv::test {

// The connection of one of two desks that race, once both have theirs.
inline std::unique_ptr<db::Connection> racingDesk(const db::DataLink& link, int n, std::atomic<int>& ready)
{
    auto c = db::Connection::open(link, QStringLiteral("desk%1").arg(n));
    ++ready;
    while (ready < 2)
        std::this_thread::yield();
    return c;
}

class FinanceTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().FILIAL_ATUAL = QStringLiteral("01");
        globals().USUARIO_ATUAL = "07";
        ui::installDeskKeys();
        messages().clear();
    }
    void addType(const QString& table, const QString& tipo, const QString& descricao)
    {
        db::insertRow(db(), table, { { QStringLiteral("TIPO"), tipo }, { QStringLiteral("DESCRICAO"), descricao } });
    }
    QVariant value(const QString& sql, const db::Params& params = {}) { return db().scalar(sql, params); }
    int count(const QString& table, const QString& where = QStringLiteral("1 = 1"))
    {
        return value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    }
    // Rows as "v1|v2|..." texts.
    QStringList rows(const QString& sql) { return test::driverRows(db(), sql); }
    // The texts of a report's lines that begin with a label, each with what
    // follows it on the line.
    static QStringList lineOf(const report::Document& d, const QString& label)
    {
        QStringList out;
        for (int p = 0; p < d.pageCount(); ++p) {
            const auto& items = d.page(p).items;
            for (const auto& i : items) {
                if (i.text != label)
                    continue;
                QList<std::pair<double, QString>> line;
                for (const auto& j : items)
                    if (qAbs(j.rect.top() - i.rect.top()) < 0.5 && j.rect.left() > i.rect.left() && !j.text.isEmpty())
                        line.append({ j.rect.left(), j.text });
                std::sort(line.begin(), line.end());
                QStringList texts;
                for (const auto& [x, t] : line)
                    texts << t;
                out << texts.join(u' ');
            }
        }
        return out;
    }
    // A report's PDF beside the screenshots, to be looked at.
    static void savePdf(const report::Document& d, const char* name)
    {
        if (!qEnvironmentVariableIsEmpty("QV_SCREENS"))
            (void)report::writePdf(d, qEnvironmentVariable("QV_SCREENS") + u'/' + QString::fromLatin1(name));
    }
    static void screenshot(QWidget& w, const char* name)
    {
        const QByteArray folder = qgetenv("QV_SCREENS");
        if (folder.isEmpty())
            return;
        settle();
        w.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
    }

    GlobalsOverride state_;
    ClockOverride clock_ { QDateTime(QDate(2025, 6, 15), QTime(10, 0)) };
};

} // namespace qv::test
