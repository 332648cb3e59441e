/*
 * Tests bringing inactive members back: a Reactivation collects members from the inactive list,
 * then confirm writes them all in one go. The fixture seeds two members who left, one with a full
 * set of rows and one without an ALUNOS row, and the tests follow what confirm does to the tables
 * around them. Its outcome is all or nothing in the main database, and the portal is written after
 * that commit. The last test drives the same path through the window, by typing numbers and
 * pressing the confirm button.
 */
#include "familyfixture.h"
#include "members/portal.h"
#include "members/reactivation.h"
#include "members/reactivationwindow.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace reactivation_dbtest {

using namespace qv;
using namespace qv::members;
using qv::test::messages;

namespace {

// The clock is fixed to this day and the open cash desk carries it too, so the expected dates of
// return do not depend on when the tests run. Its day of the month, 14, is also the due day
// expected where none is fixed.
const QDate kCashDay(2024, 6, 14);
const QString kAna = QStringLiteral("0000000012");
const QString kBia = QStringLiteral("0000000013");

// Every table a reactivation writes.
#define REACTIVATION_TABLES                                                                                                      \
    {                                                                                                                            \
        "AlunosAtivos", "AlunosInativos", "ALUNOS", "EntradaSaida", "MarkintingOnLine", "HistoricoTrancamento", "TeleEvasao"     \
    }

// Ana and Bia are the two sides of one rule: a member comes back to AlunosAtivos by way of the
// ALUNOS row. Change the seeded rows with care, as several tests count whole tables.
class Reactivating : public FamilyFixture {
protected:
    void SetUp() override
    {
        FamilyFixture::SetUp();
        insert("Caixa", { { "OPERADOR", "05" }, { "DATAABERTURA", kCashDay }, { "ATIVO", 1 } });
        setting("Sacvar2", "MARKETING_RETORNO", "Sim");
        setting("Sacvar2", "ASSUNTO_RETORNO", "Bem-vindo de volta");
        // Ana left in March with a suspension still open; Bia has no ALUNOS row.
        const Row ana = { { "MATRICULA", kAna }, { "NOME", "ANA SOUZA" }, { "SAIDA", QDate(2024, 3, 1) }, { "DESCONTO", 10 },
            { "CONVENIO", "03" }, { "DIA_VENCIMENTO", 25 }, { "CPF", "529.982.247-25" }, { "EMAIL", "ana@exemplo.com.br" },
            { "RECEBER_EMAIL", "Sim" }, { "DATA_CADASTRADO", QDate(2023, 1, 9) }, { "DATA_TRANCAMENTO", QDate(2024, 2, 1) },
            { "REPASSE", QDate(2024, 4, 2) }, { "DIAS_TRANCAMENTO", 12 }, { "BOLSISTA", 0 }, { "TURMA_A", "T1" } };
        // The same values go into both tables. They are chosen to differ from what a return
        // writes, such as due day 25 and discount 10, so a column that was not reset shows up.
        insert("AlunosInativos", ana);
        insert("ALUNOS", ana);
        insert("AlunosInativos",
            { { "MATRICULA", kBia }, { "NOME", "BIA LIMA" }, { "SAIDA", QDate(2024, 2, 1) }, { "BOLSISTA", 0 } });
        insert("EntradaSaida",
            { { "MATRICULA", kAna }, { "INICIAL", QDate(2023, 1, 9) }, { "FINAL", QDate(2024, 3, 1) }, { "BOLSISTA", "N" } });
        insert("HistoricoTrancamento", { { "MATRICULA", kAna }, { "TRANCAMENTO", QDate(2024, 2, 1) } });
        insert("TeleEvasao", { { "MATRICULA", kAna } });
        insert("TeleEvasao", { { "MATRICULA", kBia } });
    }

    Reactivation reactivation(const QString& receptionist = QString())
    {
        return Reactivation(db(), ReactivationSettings::read(db(), receptionist));
    }
    // The result of read is dereferenced without a check, so the member must still be in the
    // inactive list. After a successful confirm, Ana no longer is.
    MemberRow inactive(const QString& matricula) { return *MemberList(db(), kInactiveMembers).read(matricula); }
    QVariant active(const QString& matricula, const char* column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM AlunosAtivos WHERE MATRICULA = '%2'").arg(QLatin1String(column), matricula));
    }
    // Gives one "start/end" text for a period, oldest first. A period still open has a null FINAL,
    // which formats as nothing, so it ends with the slash: "2024-06-14/".
    QStringList periods(const QString& matricula)
    {
        QStringList out;
        db::Query q(db(), QStringLiteral("SELECT INICIAL, FINAL FROM EntradaSaida WHERE MATRICULA = :M ORDER BY INICIAL"));
        q.bind(QStringLiteral(":M"), matricula).exec();
        while (q.next())
            out << q.date("INICIAL").toString(Qt::ISODate) + u'/' + q.date("FINAL").toString(Qt::ISODate);
        return out;
    }
    ClockOverride clock_ { kCashDay };
};

TEST_F(Reactivating, ConfirmaBringsTheMemberBackAsOfTheCashDay)
{
    // Zero means no fixed due day, so Ana's old day 25 gives way to 14, the day she returns.
    setting("Sacvar", "VENCIMENTOFIXO", 0);
    setting("Sacvar", "VINCULAMATRICULA", "Sim");
    setting("Sacvar2", "CONTROLEPORRECEPCIONISTA", "Sim");
    Reactivation r = reactivation(QStringLiteral("07"));
    ASSERT_TRUE(r.collect(inactive(kAna)));
    // The collected entry still shows the old REPASSE, while the active row written by confirm has
    // it empty.
    EXPECT_EQ(r.collected()[0].REPASSE, QDate(2024, 4, 2));
    EXPECT_EQ(r.confirm(nullptr), db::PostingResult::Committed);

    // The closed period stays as it was and a new one is opened. History is added to, not
    // overwritten.
    EXPECT_EQ(periods(kAna), (QStringList { QStringLiteral("2023-01-09/2024-03-01"), QStringLiteral("2024-06-14/") }));
    EXPECT_EQ(count("AlunosInativos", QStringLiteral("MATRICULA = '%1'").arg(kAna)), 0);
    EXPECT_EQ(active(kAna, "NOME").toString(), QStringLiteral("ANA SOUZA"));
    EXPECT_EQ(active(kAna, "DATA_CADASTRADO").toDate(), kCashDay);
    EXPECT_EQ(active(kAna, "DIA_VENCIMENTO").toInt(), 14);
    // Discount and agreement do not survive the absence: 10 becomes 0 and "03" becomes "99". The
    // class in TURMA_A is kept.
    EXPECT_EQ(active(kAna, "DESCONTO").toDouble(), 0);
    EXPECT_EQ(active(kAna, "CONVENIO").toString(), QStringLiteral("99"));
    EXPECT_EQ(active(kAna, "RECEPCIONISTA").toString(), QStringLiteral("07"));
    EXPECT_EQ(active(kAna, "PAGMATRICULA").toInt(), 0);
    EXPECT_EQ(active(kAna, "TURMA_A").toString(), QStringLiteral("T1"));
    for (const char* empty : { "SAIDA", "DATA_TRANCAMENTO", "REPASSE", "PRAZO_TRANCAMENTO" })
        EXPECT_TRUE(active(kAna, empty).isNull()) << empty;
    // These queries need no condition, because Ana's is the one row in ALUNOS and in
    // HistoricoTrancamento.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT SAIDA FROM ALUNOS")).isNull());
    EXPECT_EQ(scalar(QStringLiteral("SELECT Email FROM MarkintingOnLine")).toString(), QStringLiteral("ana@exemplo.com.br"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT Assunto FROM MarkintingOnLine")).toString(), QStringLiteral("Bem-vindo de volta"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIBERADO FROM HistoricoTrancamento")).toDate(), kCashDay);
    EXPECT_EQ(scalar(QStringLiteral("SELECT RECEPCIONISTA_LIBERADO FROM HistoricoTrancamento")).toString(), QStringLiteral("07"));
    // The row left is Bia's; Ana's went with her return.
    EXPECT_EQ(count("TeleEvasao"), 1);
    EXPECT_TRUE(messages().shown().isEmpty());
}

TEST_F(Reactivating, TheDueDayIsTheFixedOneOrTheDayOfReturn)
{
    // A fixed day wins over the date: 10 gives 10. With 0 the day of 14 June is used, giving 14.
    const struct {
        int fixed;
        int due;
    } cases[] = { { 10, 10 }, { 0, 14 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixed);
        // MATRICULA is unique in AlunosAtivos, so the first case's row has to go before Ana can be
        // inserted again.
        db().exec(QStringLiteral("DELETE FROM AlunosAtivos"));
        setting("Sacvar", "VENCIMENTOFIXO", c.fixed);
        Reactivation r = reactivation();
        ASSERT_TRUE(r.collect(inactive(kAna)));
        db().exec(QStringLiteral("UPDATE ALUNOS SET SAIDA = NULL")); // back again for the next case
        ASSERT_EQ(r.confirm(nullptr), db::PostingResult::Committed);
        EXPECT_EQ(active(kAna, "DIA_VENCIMENTO").toInt(), c.due);
        EXPECT_EQ(active(kAna, "USUARIO").toString(), QStringLiteral("99"));
        // The value is 1 here and 0 in the first test, which turns on VINCULAMATRICULA and the
        // control by receptionist.
        EXPECT_EQ(active(kAna, "PAGMATRICULA").toInt(), 1);
        // Confirm deleted Ana's inactive row, and the next pass reads her from that table again.
        insert("AlunosInativos",
            { { "MATRICULA", kAna }, { "NOME", "ANA SOUZA" }, { "SAIDA", QDate(2024, 3, 1) }, { "BOLSISTA", 0 } });
    }
}

// Registered, gone and back on one cash day: that day's period is reopened.
TEST_F(Reactivating, APeriodStartingOnTheDayOfReturnIsReopened)
{
    // Adds a second period that starts and ends on the cash day. Afterwards there are still two
    // periods and not three, the second with its end removed.
    insert("EntradaSaida",
        { { "MATRICULA", kAna }, { "INICIAL", kCashDay }, { "FINAL", kCashDay }, { "ANOMESF", "202406" }, { "BOLSISTA", "N" } });
    Reactivation r = reactivation();
    ASSERT_TRUE(r.collect(inactive(kAna)));
    ASSERT_EQ(r.confirm(nullptr), db::PostingResult::Committed);
    EXPECT_EQ(periods(kAna), (QStringList { QStringLiteral("2023-01-09/2024-03-01"), QStringLiteral("2024-06-14/") }));
    // The reopened period's end month goes with its end.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM EntradaSaida WHERE INICIAL = :D AND ANOMESF IS NULL"),
                      { { QStringLiteral(":D"), kCashDay } })
                  .toInt(),
        1);
}

// Bia gets a new period and leaves TeleEvasao, and the call reports Committed, yet she is not
// moved to AlunosAtivos. Callers cannot read that result as proof that a collected member is
// active.
TEST_F(Reactivating, AMemberWithoutHisAlunosRowStaysInactive)
{
    Reactivation r = reactivation();
    ASSERT_TRUE(r.collect(inactive(kBia)));
    ASSERT_EQ(r.confirm(nullptr), db::PostingResult::Committed);
    EXPECT_EQ(periods(kBia), QStringList { QStringLiteral("2024-06-14/") });
    EXPECT_EQ(count("AlunosInativos", QStringLiteral("MATRICULA = '%1'").arg(kBia)), 1);
    EXPECT_EQ(count("AlunosAtivos"), 0);
    EXPECT_EQ(count("TeleEvasao", QStringLiteral("MATRICULA = '%1'").arg(kBia)), 0);
    EXPECT_EQ(count("MarkintingOnLine"), 0);
}

TEST_F(Reactivating, AMemberIsCollectedOnceWithHisCpfAndEmail)
{
    Reactivation r = reactivation();
    EXPECT_TRUE(r.collect(inactive(kAna)));
    // The second collect of the same member returns false and leaves the list as it was, so
    // confirm cannot insert her twice.
    EXPECT_FALSE(r.collect(inactive(kAna)));
    EXPECT_TRUE(r.collect(inactive(kBia)));
    ASSERT_EQ(r.collected().size(), 2);
    EXPECT_EQ(r.collected()[0].cpf, QStringLiteral("529.982.247-25"));
    EXPECT_EQ(r.collected()[0].email, QStringLiteral("ana@exemplo.com.br"));
    // The registration date is already the day of return at this point, not the 9 January 2023
    // stored in her row.
    EXPECT_EQ(r.collected()[0].DATA_CADASTRADO, kCashDay);
    EXPECT_FALSE(r.collected()[1].REPASSE.isValid());
}

TEST_F(Reactivating, AnEmptyListCommitsNothing)
{
    const QStringList before = snapshot(REACTIVATION_TABLES);
    // Nothing to do counts as success, so Committed does not tell whether anything was written.
    EXPECT_EQ(reactivation().confirm(nullptr), db::PostingResult::Committed);
    EXPECT_EQ(snapshot(REACTIVATION_TABLES), before);
}

TEST_F(Reactivating, AFailureAtAnyStepBringsNobodyBack)
{
    // Pairs a table with the kind of write that confirm makes there. A new write in confirm needs
    // its entry here, and its table in REACTIVATION_TABLES, or a partial save at that step would
    // go unnoticed.
    const Fault faults[] = {
        { "EntradaSaida", "INSERT", "EntradaSaida" },
        { "ALUNOS", "UPDATE", "ALUNOS" },
        { "AlunosAtivos", "INSERT", "AlunosAtivos" },
        { "MarkintingOnLine", "INSERT", "MarkintingOnLine" },
        { "AlunosInativos", "DELETE", "AlunosInativos" },
        { "HistoricoTrancamento", "UPDATE", "HistoricoTrancamento" },
        { "TeleEvasao", "DELETE", "TeleEvasao" },
    };
    expectEveryFaultChangesNothing(faults, REACTIVATION_TABLES, [&] {
        Reactivation r = reactivation();
        r.collect(inactive(kBia));
        // Ana is needed as well as Bia: without an ALUNOS row, Bia never gets as far as the
        // AlunosAtivos insert or the AlunosInativos delete, and those faults would not strike.
        r.collect(inactive(kAna));
        return r.confirm(nullptr) == db::PostingResult::Committed;
    });
}

// The portal hears of the member only once the main database has him back.
TEST_F(Reactivating, ThePortalIsWrittenAfterTheCommit)
{
    globals().CONTROLE2_AGENDAMENTOAULAPORTAL = QStringLiteral("Sim");
    test::SideDatabase portal(engine(), saDir(), QStringLiteral("Mirrowick"), portalSchema());
    {
        schemaChanged();
        // Refuses the removal from TeleEvasao, which makes confirm fail with a working portal at
        // hand. The inner block ends the refusal, so the second attempt below can go through.
        RefuseWrites refuse(db(), QStringLiteral("TeleEvasao"), QStringLiteral("DELETE"));
        test::LoggedErrors logged;
        Reactivation r = reactivation();
        r.collect(inactive(kAna));
        EXPECT_EQ(r.confirm(&portal.db()), db::PostingResult::Failed);
    }
    EXPECT_EQ(portal.db().scalar(QStringLiteral("SELECT COUNT(*) FROM alunos")).toInt(), 0);
    // Ana can be collected afresh because the failed attempt left her in the inactive list.
    Reactivation r = reactivation();
    r.collect(inactive(kAna));
    EXPECT_EQ(r.confirm(&portal.db()), db::PostingResult::Committed);
    // Her CPF is stored with punctuation in the member tables and found here by its digits.
    EXPECT_EQ(portal.db().scalar(QStringLiteral("SELECT Email FROM alunos WHERE CPF = '52998224725'")).toString(),
        QStringLiteral("ana@exemplo.com.br"));
}

// ---------------------------------------------------------------- window

TEST_F(Reactivating, TheWindowCollectsByNumberAndConfirms)
{
    setting("Sacvar", "PROCURAMATRICULANOME", "Sim");
    TFRMALUNOLIBERA window(db(), nullptr, QString());
    window.show();
    test::settle();
    auto* edit = window.findChild<QLineEdit*>(QStringLiteral("EDTMATRICULA"));
    ASSERT_TRUE(edit);
    // Types into the number field and presses Return, as at the desk. The focus is set again on
    // each call, since a message or the list may have taken it.
    const auto type = [&](const char* text) {
        edit->setFocus();
        QTest::keyClicks(edit, QString::fromLatin1(text));
        QTest::keyClick(edit, Qt::Key_Return);
        test::settle();
    };
    // No member has this number. The window says so and empties the field, ready for the next one.
    type("99");
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Dado INCORRETO !") });
    EXPECT_TRUE(edit->text().isEmpty());
    messages().clear();
    // Short numbers stand for the full ones: "12" finds 0000000012. The repeated "12" brings a
    // message and adds no row, so the list ends with two.
    type("12");
    type("13");
    type("12");
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Matrícula já Cadastrada !") });
    auto* list = window.findChild<QTableView*>(QStringLiteral("DBLIBERA"));
    ASSERT_EQ(list->model()->rowCount(), 2);
    // Row 0 is Ana, the first one typed. Column 2 shows the day of return and column 3 her old
    // REPASSE, both as day/month/year.
    EXPECT_EQ(list->model()->index(0, 2).data().toString(), QStringLiteral("14/06/2024"));
    EXPECT_EQ(list->model()->index(0, 3).data().toString(), QStringLiteral("02/04/2024"));
    screenshot(window, "21-reactivation.png");

    QTest::mouseClick(window.findChild<QToolButton*>(QStringLiteral("BBNCONFIRMA")), Qt::LeftButton);
    test::settle();
    EXPECT_FALSE(window.isVisible());
    // Two were listed but one is active: Bia has no ALUNOS row to come back from. The window
    // closes all the same.
    EXPECT_EQ(count("AlunosAtivos"), 1);
}

} // namespace

} // namespace reactivation_dbtest
