#pragma once
// What the follow-up lists' tests share: ten-digit member numbers, a small
// catalogue, rows built from defaults, and a fixture that starts each test
// with no message, the academy named and no e-mail hand-over file.
#include "core/globals.h"
#include "platform/db/builtquery.h"
#include "platform/db/rows.h"
#include "platform/ui/radiogroup.h"
#include "shell/mailing.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QFile>
#include <QLineEdit>
#include <QStringList>
#include <algorithm>
#include <memory>

namespace qv::test {

// The member number i, ten digits.
inline QString n(int i)
{
    return QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'));
}

// Activities 03 and 04, fees 001 and 002, plan 010.
inline void catalogue(db::Connection& c)
{
    const char* const rows[][3] = { { "Atividades", "03", "MUSCULACAO" }, { "Atividades", "04", "NATACAO" },
        { "Mensalidades", "001", "MENSAL" }, { "Mensalidades", "002", "TRIMESTRAL" }, { "Planos", "010", "ANUAL" } };
    for (const auto& r : rows)
        db::insertRow(c, QString::fromLatin1(r[0]), { { "CODIGO", r[1] }, { "DESCRICAO", r[2] } });
}

// The defaults with more over them: a column named again takes its place.
inline db::Values withOverrides(db::Values defaults, const db::Values& more)
{
    for (const auto& [column, value] : more) {
        const auto same
            = std::find_if(defaults.begin(), defaults.end(), [&column = column](const auto& p) { return p.first == column; });
        if (same != defaults.end())
            same->second = value;
        else
            defaults.append({ column, value });
    }
    return defaults;
}

// Base is the database fixture the list needs beside it.
template <class Base = DbTest> class ListTestOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        messages().clear();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
        QFile::remove(shell::handOverPath());
    }

    // The addresses handed to the mail program.
    static QByteArray handOver()
    {
        QFile f(shell::handOverPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(no file)");
    }
    // The last two digits of each number the statement lists, in its order.
    QStringList numbers(const db::BuiltQuery& q)
    {
        QStringList out;
        db::Query query = q.query(this->db());
        query.exec();
        while (query.next())
            out << query.value(QStringLiteral("MATRICULA")).toString().right(2);
        return out;
    }
    template <class W> std::unique_ptr<W> open()
    {
        auto w = std::make_unique<W>(this->db());
        EXPECT_TRUE(w->ABRE_TABELAS());
        activate(*w);
        return w;
    }
    static ui::RadioGroup* group(QWidget& w, const char* name) { return w.findChild<ui::RadioGroup*>(QString::fromLatin1(name)); }
    static QLineEdit* edit(QWidget& w, const char* name) { return w.findChild<QLineEdit*>(QString::fromLatin1(name)); }

    GlobalsOverride state;
};

class ListTest : public ListTestOn<DbTest> { };

} // namespace qv::test
