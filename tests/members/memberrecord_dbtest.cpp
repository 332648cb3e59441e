/*
 * Checks, against a test database, how an active member's row is copied into ALUNOS and how a
 * member e-mail is put in the MarkintingOnLine queue. The copy tests fill AlunosAtivos or
 * AlunosInativos by hand, call copyToAlunos and read ALUNOS back through small helpers that share
 * one fixed member number. The e-mail test writes its texts into Sacvar2 and reads the queue
 * instead. Later steps of a test build on the rows the earlier ones left, so their order matters.
 */
#include "members/alunoscopy.h"
#include "members/memberemails.h"
#include "platform/db/rows.h"
#include "support/dbfixture.h"

// Its own namespace: the folder's test files are compiled together.
namespace memberrecord_dbtest {

using namespace qv;
using namespace qv::members;

namespace {

// Both setActive and alunos bind the same key, so a condition added to them has to name its
// parameter :M.
class MemberRecord : public test::DbTest {
protected:
    const QString member = QStringLiteral("0000000012");
    const db::Params key = { { QStringLiteral(":M"), member } };
    void insert(const char* table, const db::Values& values) { db::insertRow(db(), QString::fromLatin1(table), values); }
    void setActive(const db::Values& values)
    {
        db::updateRows(db(), QStringLiteral("AlunosAtivos"), values, QStringLiteral("MATRICULA = :M"), key);
    }
    // The column name becomes part of the SQL text and only the number is bound, so pass a
    // literal. The raw value is returned, which lets a test tell NULL from the zero date.
    QVariant alunos(const QString& column)
    {
        return db().scalar(QStringLiteral("SELECT %1 FROM ALUNOS WHERE MATRICULA = :M").arg(column), key);
    }
    QDate alunosDate(const QString& column) { return db::dateFromDatabase(alunos(column)); }
    int rows(const QString& sql, const db::Params& params = {}) { return db().scalar(sql, params).toInt(); }
};

TEST_F(MemberRecord, AlunosCopyRules)
{
    insert("AlunosAtivos",
        { { "MATRICULA", member }, { "NOME", "ANA SOUZA" },
            // Stored with a time by an older copy: ALUNOS keeps the day only.
            { "DATA_CADASTRADO", QDateTime(QDate(2024, 3, 15), QTime(14, 22)) }, { "DATA_NASCIMENTO", QDate(1990, 5, 4) },
            { "DATA_MEDICA", QVariant(QMetaType::fromType<QDate>()) }, { "REPASSE", kZeroDate },
            { "DATA_PENDENCIA", QDate(1800, 1, 1) }, { "DATA_FUNCIONAL", QDate(2024, 4, 2) }, { "DESCONTO", 15.0 },
            { "PENDENCIA", Money::fromRaw(123456).toVariant() }, { "HISTORICO", "entrou pela promoção" }, { "BOLSISTA", true },
            { "NUMEROVIAS", 2.0 } });
    // A member whose number, compared as a number, would be the same.
    insert("AlunosAtivos", { { "MATRICULA", "12" }, { "NOME", "OUTRO" } });
    copyToAlunos(db(), member);

    // A count of 1 shows that the number is matched as text: as integers, 0000000012 and 12 would
    // be equal and OUTRO would be copied too.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ALUNOS")), 1);
    EXPECT_EQ(alunos(QStringLiteral("NOME")).toString(), QStringLiteral("ANA SOUZA"));
    // The day is compared in SQL because alunosDate returns a QDate, which would hide a time of
    // 14:22 left in the column.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ALUNOS WHERE DATA_CADASTRADO = :D"),
                  { { QStringLiteral(":D"), QDate(2024, 3, 15) } }),
        1);
    EXPECT_EQ(alunosDate(QStringLiteral("DATA_NASCIMENTO")), QDate(1990, 5, 4));
    EXPECT_EQ(alunosDate(QStringLiteral("DATA_FUNCIONAL")), QDate(2024, 4, 2));
    // Several kinds of empty end as NULL: an explicit null, the zero date, a day in 1800, and
    // columns the insert above did not set (SAIDA, VALIDADE_BOLSA).
    for (const char* empty : { "DATA_MEDICA", "REPASSE", "DATA_PENDENCIA", "SAIDA", "VALIDADE_BOLSA" })
        EXPECT_TRUE(alunos(QString::fromLatin1(empty)).isNull()) << empty;
    // Copied as a date value: the empty one becomes the zero date.
    EXPECT_EQ(alunosDate(QStringLiteral("LIBERADO_TRANCAMENTO")), kZeroDate);
    EXPECT_DOUBLE_EQ(alunos(QStringLiteral("DESCONTO")).toDouble(), 15.0);
    // Compared as Money and not as a floating number, so that a fraction lost from the raw 123456
    // would show.
    EXPECT_EQ(Money::fromVariant(alunos(QStringLiteral("PENDENCIA"))), Money::fromRaw(123456));
    EXPECT_EQ(alunos(QStringLiteral("HISTORICO")).toString(), QStringLiteral("entrou pela promoção"));
    EXPECT_EQ(alunos(QStringLiteral("BOLSISTA")).toInt(), 1);
    EXPECT_DOUBLE_EQ(alunos(QStringLiteral("NUMEROVIAS")).toDouble(), 2.0);

    // A later save rewrites the same row; with an exit date the discount is 0.
    const QVariant id = alunos(QStringLiteral("ID"));
    // Changes the source row alone; ALUNOS keeps the old name until copyToAlunos runs again.
    setActive({ { QStringLiteral("NOME"), QStringLiteral("ANA SOUZA LIMA") }, { QStringLiteral("SAIDA"), QDate(2024, 6, 30) } });
    copyToAlunos(db(), member);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ALUNOS")), 1);
    // The same ID proves an update in place: deleting and inserting the row again would also leave
    // a count of 1.
    EXPECT_EQ(alunos(QStringLiteral("ID")), id);
    EXPECT_EQ(alunos(QStringLiteral("NOME")).toString(), QStringLiteral("ANA SOUZA LIMA"));
    EXPECT_EQ(alunosDate(QStringLiteral("SAIDA")), QDate(2024, 6, 30));
    EXPECT_DOUBLE_EQ(alunos(QStringLiteral("DESCONTO")).toDouble(), 0.0);
    // The discount is zeroed in the copy, while the source row keeps its 15.
    EXPECT_DOUBLE_EQ(db().scalar(QStringLiteral("SELECT DESCONTO FROM AlunosAtivos WHERE MATRICULA = :M"), key).toDouble(), 15.0);
}

TEST_F(MemberRecord, OnlyAnActiveMemberIsCopied)
{
    // The number exists, but among the inactive members, so the copy finds no source row. It must
    // throw and not leave an empty ALUNOS row behind.
    insert("AlunosInativos", { { "MATRICULA", member } });
    EXPECT_THROW(copyToAlunos(db(), member), db::DbError);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ALUNOS")), 0);
}

// Each kind of e-mail takes its own switch, subject, text and picture, and
// only for a member who accepts e-mail.
TEST_F(MemberRecord, EmailsQueuedForTheMarketingProgram)
{
    const struct {
        MemberEmail kind;
        const char* suffix;
    } kinds[] = { { MemberEmail::Novo, "NOVO" }, { MemberEmail::Retorno, "RETORNO" },
        { MemberEmail::Destrancamento, "DESTRANCAMENTO" }, { MemberEmail::Evasao, "EVASAO" } };
    // The texts of the four kinds are in place before the first e-mail is queued, each carrying
    // its suffix, so a kind that read another's columns would show the wrong word.
    for (const auto& k : kinds) {
        const QString s = QString::fromLatin1(k.suffix);
        db::updateRows(db(), QStringLiteral("Sacvar2"),
            { { QStringLiteral("MARKETING_") + s, QStringLiteral("Sim") },
                { QStringLiteral("ASSUNTO_") + s, QStringLiteral("Assunto ") + s },
                { QStringLiteral("TEXTO_") + s, QStringLiteral("Texto ") + s },
                { QStringLiteral("ICORPO_MARKETING_") + s, QStringLiteral("corpo_") + s + QStringLiteral(".jpg") } },
            QString());
    }
    for (const auto& k : kinds) {
        const QString s = QString::fromLatin1(k.suffix);
        const QString email = s.toLower() + QStringLiteral("@exemplo.com.br");
        EXPECT_TRUE(queueMemberEmail(db(), k.kind, email, QStringLiteral("Sim"))) << k.suffix;
        db::Query q(db(), QStringLiteral("SELECT Assunto, Texto, IMAGEM_CORPO_MARKETING FROM MarkintingOnLine WHERE Email = :E"));
        q.bind(QStringLiteral(":E"), email);
        ASSERT_TRUE(q.first()) << k.suffix;
        EXPECT_EQ(q.text(QStringLiteral("Assunto")), QStringLiteral("Assunto ") + s);
        EXPECT_EQ(q.text(QStringLiteral("Texto")), QStringLiteral("Texto ") + s);
        EXPECT_EQ(q.text(QStringLiteral("IMAGEM_CORPO_MARKETING")), QStringLiteral("corpo_") + s + QStringLiteral(".jpg"));
    }
    // Base for the refusals below, which must leave the count at 4. The consent is matched
    // exactly: lowercase sim is a no, and so is a null value, which toString turns into an empty
    // text.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM MarkintingOnLine")), 4);

    // The member does not accept e-mail, or the switch is off: nothing queued.
    for (const QVariant& receber : { QVariant(QStringLiteral("Não")), QVariant(QStringLiteral("sim")), QVariant() })
        EXPECT_FALSE(queueMemberEmail(db(), MemberEmail::Novo, QStringLiteral("a@b.com"), receber.toString()));
    db().exec(QStringLiteral("UPDATE Sacvar2 SET MARKETING_EVASAO = 'Não'"));
    // The consent is Sim here, so the switch alone decides.
    EXPECT_FALSE(queueMemberEmail(db(), MemberEmail::Evasao, QStringLiteral("a@b.com"), QStringLiteral("Sim")));
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM MarkintingOnLine")), 4);
}

} // namespace

} // namespace memberrecord_dbtest
