/*
 * Stocks the test database with fees, plans and activities and offers helpers to add members,
 * their membership periods and any other row. A test builds its members first, then picks a
 * DefaulterChoice and reads one column of the resulting list.
 */
#pragma once
#include "memberstatus/defaulters.h"
#include "platform/db/rows.h"
#include "support/dbfixture.h"

#include <gtest/gtest.h>

namespace qv::test {

using namespace qv::memberstatus;

// February 2024: its last day is the 29th.
class Defaulters : public DbTest {
protected:
    // The base class must be set up first, because the inserts go through its database.
    void SetUp() override
    {
        DbTest::SetUp();
        insert("Mensalidades", { { "CODIGO", "001" }, { "DESCRICAO", "MUSCULACAO" }, { "VALOR", 95.5 }, { "ACESSOLIVRE", 0 } });
        insert("Mensalidades", { { "CODIGO", "002" }, { "DESCRICAO", "NATACAO" }, { "VALOR", 120 }, { "ACESSOLIVRE", 0 } });
        insert("Mensalidades", { { "CODIGO", "003" }, { "DESCRICAO", "LIVRE" }, { "VALOR", 10 }, { "ACESSOLIVRE", 1 } });
        insert("Planos", { { "CODIGO", "010" }, { "DESCRICAO", "TRIMESTRAL" }, { "VALOR", 250 } });
        insert("Atividades", { { "CODIGO", "01" }, { "DESCRICAO", "SPINNING" }, { "VALOR", 30 } });
        insert("Atividades", { { "CODIGO", "02" }, { "DESCRICAO", "PILATES" }, { "VALOR", 45 } });
    }
    void insert(const char* table, const db::Values& values) { db::insertRow(db(), QString::fromLatin1(table), values); }

    // A member on fee 001, due on the 10th, whose open period began in January.
    void member(const QString& n, const db::Values& more = {}, const QDate& since = QDate(2024, 1, 2), const char* scholar = "N")
    {
        db::Values v { { "MATRICULA", n }, { "NOME", "ALUNO " + n.right(2) }, { "BOLSISTA", 0 }, { "DIA_VENCIMENTO", 10 },
            { "MODALIDADE", "001" } };
        for (const auto& m : more) {
            // A value given by the caller replaces the default. The default is removed first, or
            // the insert would name the column twice.
            v.removeIf([&](const auto& p) { return p.first == m.first; });
            // A null leaves the column out of the insert; BOLSISTA is the exception and is written
            // as null.
            if (!m.second.isNull() || m.first == QLatin1String("BOLSISTA"))
                v.append(m);
        }
        insert("ALUNOS", v);
        // An invalid date makes a member without any membership period.
        if (since.isValid())
            period(n, since, QDate(), scholar);
    }
    void period(const QString& n, const QDate& from, const QDate& to, const char* scholar = "N")
    {
        // An open period has a null FINAL and the end month 209912; a closed one takes its month
        // from the date, so 29/02/2024 gives 202402.
        insert("EntradaSaida",
            { { "MATRICULA", n }, { "INICIAL", from }, { "FINAL", to.isValid() ? QVariant(to) : QVariant() },
                { "BOLSISTA", scholar }, { "ANOMESI", from.toString("yyyyMM") },
                { "ANOMESF", to.isValid() ? to.toString("yyyyMM") : QStringLiteral("209912") } });
    }
    // The open periods' end months as a desk may find them: none, long
    // past, a month of the periods' years, long after.
    void staleEndMonths()
    {
        // Spreads the four values over the open periods by ID, so at least four consecutive IDs
        // are needed to meet them all.
        db().exec(QStringLiteral("UPDATE EntradaSaida SET ANOMESF = CASE ID % 4 WHEN 0 THEN NULL WHEN 1 THEN '200001'"
                                 " WHEN 2 THEN '202306' ELSE '209912' END WHERE FINAL IS NULL"));
    }
    QStringList list(DefaulterChoice choice, const char* column = "MATRICULA")
    {
        QStringList out;
        // The query arrives ready but not run: the callback has to execute it before reading.
        RELATORIO_INADIMPLENTES(db(), choice, [&](db::Query& q) {
            q.exec();
            while (q.next())
                out << q.text(QString::fromLatin1(column));
        });
        return out;
    }
    static DefaulterChoice february(DefaulterKind kind = DefaulterKind::Fee)
    {
        DefaulterChoice c;
        c.kind = kind;
        c.month = 2;
        c.year = 2024;
        return c;
    }
};

} // namespace qv::test
