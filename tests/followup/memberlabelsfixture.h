/*
 * Fills a test database with eight members and the fee, plan, activity and street rows that go
 * with their codes, then reads label selections back as lists of names. SetUp lets the base class
 * prepare the database first and then seeds it through the same connection. One names overload
 * builds a query from a choice and executes it, and the other drains the open query. Tests compare
 * exact names in exact order, so a changed row here changes their expected lists.
 */
#pragma once
// Eight members for the mailing labels: exits, sexes, due days, publicity,
// fees, birthdays, activities and postal codes to choose them by.
#include "followup/memberlabels.h"
#include "platform/db/rows.h"
#include "support/dbfixture.h"

#include <QDate>
#include <QStringList>

namespace qv::test {

class MemberLabelsFixture : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        addMembers(db());
    }

    static void addMembers(db::Connection& c)
    {
        struct Member {
            const char* number;
            const char* name;
            const char* sex;
            QDate exit;
            int dueDay;
            const char* publicity;
            const char* fee;
            const char* plan;
            QDate born;
            const char* cep;
        };
        // The exit dates sit on and just beyond the edges of March 2024: BRUNO on the 1st and
        // CARLA on the 31st are inside, DAVI on 29 February and ELISA on 1 April are one day out.
        // PANFLETO 2 stands beside PANFLETO to tell an exact match from a prefix match.
        const Member members[] = {
            { "0000000001", "ANA", "F", QDate(), 5, "PANFLETO", "001", "010", QDate(1990, 5, 10), "20040-002" },
            { "0000000002", "BRUNO", "M", QDate(2024, 3, 1), 10, "PANFLETO 2", "002", "", QDate(1991, 5, 11), "20040-002" },
            { "0000000003", "CARLA", "F", QDate(2024, 3, 31), 5, "", "003", "", QDate(1992, 6, 10), "22790-000" },
            { "0000000004", "DAVI", "M", QDate(2024, 2, 29), 15, "", "", "", QDate(), "22790000" },
            { "0000000005", "ELISA", "F", QDate(2024, 4, 1), 20, "", "", "", QDate(), "" },
            { "0000000006", "FABIO", "M", QDate(), 25, "", "", "010", QDate(), "22790-000" },
            { "0000000007", "GABI", "F", QDate(), 1, "", "", "", QDate(), "" },
            { "0000000008", "HUGO", "M", QDate(), 2, "", "", "", QDate(), "" },
        };
        // A default QDate is invalid and goes in as a null QVariant, so a member who has not left
        // has no exit date at all. GABI alone gets an observation.
        for (const Member& m : members)
            db::insertRow(c, QStringLiteral("ALUNOS"),
                { { "MATRICULA", m.number }, { "NOME", m.name }, { "SEXO", m.sex },
                    { "SAIDA", m.exit.isValid() ? QVariant(m.exit) : QVariant() }, { "DIA_VENCIMENTO", m.dueDay },
                    { "PUBLICIDADE", m.publicity },
                    { "OBSERVACAO", QString::fromLatin1(m.name) == u"GABI" ? QStringLiteral("VIP") : QString() },
                    { "MODALIDADE", m.fee }, { "PLANOS", m.plan },
                    { "DATA_NASCIMENTO", m.born.isValid() ? QVariant(m.born) : QVariant() }, { "ENDERECO", "RUA UM, 1" },
                    { "BAIRRO", "CENTRO" }, { "CIDADE", "RIO DE JANEIRO" }, { "ESTADO", "RJ" }, { "CEP", m.cep } });
        // Both parents share ANA's birthday, 10 May, so a search for that day can yield either the
        // member or her parents. The single :D value fills both date columns.
        c.exec(QStringLiteral("UPDATE ALUNOS SET PAI = 'PEDRO', PAI_NASCIMENTO = :D, MAE = 'MARIA', MAE_NASCIMENTO = :D "
                              "WHERE MATRICULA = '0000000001'"),
            { { QStringLiteral(":D"), QDate(1960, 5, 10) } });
        for (const char* code : { "001", "002", "003" })
            db::insertRow(c, QStringLiteral("Mensalidades"),
                { { "CODIGO", code }, { "DESCRICAO", QStringLiteral("MENSAL %1").arg(code) } });
        db::insertRow(c, QStringLiteral("Planos"), { { "CODIGO", "010" }, { "DESCRICAO", "PLANO ANUAL" } });
        for (const char* code : { "03", "04" })
            db::insertRow(c, QStringLiteral("Atividades"),
                { { "CODIGO", code }, { "DESCRICAO", QStringLiteral("ATIVIDADE %1").arg(code) } });
        // FABIO is enrolled twice in 03 on purpose, which gives him two rows in a join on
        // activity.
        for (const auto& [m, a] : { std::pair { "0000000006", "03" }, std::pair { "0000000006", "03" },
                 std::pair { "0000000001", "03" }, std::pair { "0000000002", "04" } })
            db::insertRow(c, QStringLiteral("AlunosAtividades"), { { "MATRICULA", m }, { "ATIVIDADE", a } });
        // Streets keep the postal code as eight digits, while most members have it with a hyphen.
        // Two streets share the district CENTRO, and no member lives at 20040030.
        const char* const streets[][4] = { { "RUA", "PRIMEIRO DE MARCO", "20040002", "CENTRO" },
            { "AV", "DAS AMERICAS", "22790000", "Recreio dos Bandeirantes" }, { "RUA", "DO OUVIDOR", "20040030", "CENTRO" } };
        for (const auto& s : streets)
            db::insertRow(
                c, QStringLiteral("Rj"), { { "TIPO_LOG", s[0] }, { "NOME_LOG", s[1] }, { "CEP_LOG", s[2] }, { "BAIRRO", s[3] } });
    }

    // The NOME column of every row of the open query, in its order.
    static QStringList names(db::Query& q)
    {
        // The query must already be executed, and it is left at its end.
        QStringList out;
        while (q.next())
            out << q.text(QStringLiteral("NOME"));
        return out;
    }
    QStringList names(const followup::MemberLabelChoice& c)
    {
        db::Query q = followup::memberLabelQuery(db().dialect(), c).query(db());
        q.exec();
        return names(q);
    }
};

} // namespace qv::test
