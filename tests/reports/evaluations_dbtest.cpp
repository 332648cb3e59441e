/*
 * Checks two evaluation reports that draw on two databases: booked evaluations come from the main
 * one, while evaluations done come from a second one and take their member names from the main
 * one. The fixture fills the main database before each test; the second is built at the first call
 * of evaluations(), which also writes the link by which the window finds it. Both reports are
 * checked as documents built directly and as jobs sent from their windows. The clock stands at 31
 * March 2024, and the expected default period and totals depend on that date and the seeded rows.
 */
#include "reports/evaluations.h"
#include "reports/evaluationwindows.h"

#include "core/clock.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/paths.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "reports/documenttexts.h"
#include "reports/reportwindowtest.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRadioButton>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace evaluations_dbtest {

using namespace qv;
using namespace qv::reports;
using qv::test::messages;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}
// The period takes in all of March, so the evaluation seeded on 1 April falls just outside it.
const QDate kFirst(2024, 3, 1), kLast(2024, 3, 31);

// The evaluation program's database as far as the report reads it.
db::SchemaRegistry evaluationSchema()
{
    // MATRICULA is text here, so this database can hold 15, 0000000016 or even words where the
    // main one has ten digits. The tests use all of these.
    static const db::ColumnSpec avaliacao[] = { { "MATRICULA", "nvarchar(10)", nullptr }, { "DATAEXAME", "datetime", nullptr },
        { "USUARIO", "nvarchar(2)", nullptr } };
    static const db::ColumnSpec usuarios[] = { { "CODIGO", "nvarchar(2)", nullptr }, { "NOME", "nvarchar(26)", nullptr } };
    db::SchemaRegistry r;
    r.add(db::tableFromSpecs(s("AVALIACAO"), avaliacao));
    r.add(db::tableFromSpecs(s("USUARIOS"), usuarios));
    return r;
}

class Evaluations : public test::DbTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to run before the first insert, which needs its db().
        DbTest::SetUp();
        globals().NOME_ACADEMIA = s("ACADEMIA CORPO ATIVO");
        member("0000000001", "ANTONIO");
        member("0000000002", "BRUNA");
        member("0000000015", "CARLOS");
        member("0000000016", "DENISE");
        db::insertRow(db(), s("FUNCIONARIOS"), { { s("MATRICULA"), s("0000000009") }, { s("NOME"), s("PEDRO") } });
        // The 09:00 booking goes in before the 08:30 one, so the time order in the report cannot
        // come from the order of insertion.
        book("AgendadoFuncional", "0000000001", QDate(2024, 3, 4), "09:00", "0000000009");
        book("AgendadoFuncional", "0000000002", QDate(2024, 3, 4), "08:30", "0000000009");
        book("AgendadoFuncional", "0000000001", QDate(2024, 3, 5), "10:00", "0000000009");
        book("AgendadoFuncional", "0000000002", QDate(2024, 3, 6), "07:00", "0000000077"); // no such evaluator
        book("AgendadoFuncional", "0000000099", QDate(2024, 3, 6), "07:30", "0000000009"); // no such member
        // Of five functional bookings three have both member and evaluator; there is one medical
        // booking and no nutritional one. The expected totals 3, 1 and 0 come from this.
        book("AgendadoMedica", "0000000001", QDate(2024, 3, 4), "11:00", "0000000009");
    }
    void member(const char* matricula, const char* nome)
    {
        db::insertRow(db(), s("ALUNOS"), { { s("MATRICULA"), s(matricula) }, { s("NOME"), s(nome) } });
    }
    // The receptionist and the user are the same for all bookings and are printed together, which
    // is the "R1 01" at the end of each detail row.
    void book(const char* table, const char* matricula, const QDate& day, const char* hora, const char* evaluator)
    {
        db::insertRow(db(), s(table),
            { { s("MATRICULA"), s(matricula) }, { s("DATA"), day }, { s("HORA"), s(hora) }, { s("AVALIADOR"), s(evaluator) },
                { s("RECEPCIONISTA"), s("R1") }, { s("USUARIO"), s("01") } });
    }

    // The evaluation database, linked from the SA folder.
    db::Connection& evaluations()
    {
        // The pointer is set before user() and done() run. Both call evaluations() again, and only
        // because the pointer is no longer null does that inner call return at once instead of
        // building without end.
        if (!evaluations_) {
            evaluations_ = std::make_unique<test::SideDatabase>(engine(), saDir(), s("Brastavel"), evaluationSchema());
            // The window reads this link to find the database, so a test that opens it must call
            // evaluations() first.
            EXPECT_TRUE(evaluations_->link().write(saPath(kEvaluationLink)));
            user("01", "ANA");
            user("02", "RUI");
            // The two numbers show both spellings, short and padded; each must lead to a member
            // stored with ten digits. No member has the number 20, which gives the "Excluido" row.
            done("15", "01", QDate(2024, 3, 4));
            done("0000000016", "01", QDate(2024, 3, 5));
            done("20", "02", QDate(2024, 3, 4));
            done("30", "07", QDate(2024, 3, 4)); // nobody's code
            done("15", "01", QDate(2024, 4, 1)); // after the period
        }
        return evaluations_->db();
    }
    void user(const char* code, const char* name)
    {
        db::insertRow(evaluations(), s("USUARIOS"), { { s("CODIGO"), s(code) }, { s("NOME"), s(name) } });
    }
    void done(const char* matricula, const char* usuario, const QDate& day)
    {
        // The examination is stored at 14:30, not at midnight. An evaluation on the last day of a
        // period is therefore counted only if the whole of that day is included.
        db::insertRow(evaluations(), s("AVALIACAO"),
            { { s("MATRICULA"), s(matricula) }, { s("USUARIO"), s(usuario) },
                { s("DATAEXAME"), QDateTime(day, QTime(14, 30)) } });
    }
    // kFirst and kLast select the rows; the two date strings are only passed on to the document.
    // The rows come from the second database and the names from db(). The result is empty when the
    // evaluator has no evaluation in the period.
    std::optional<report::Document> doneReport(const QString& evaluator)
    {
        db::Query q = RELATORIO_AVALIACAO(kFirst, kLast, evaluator, evaluations().dialect()).query(evaluations());
        // A new name lookup for each report, so no name found for an earlier one carries over.
        EvaluatedMemberNames names(db());
        return doneDocument(q, names, s("01/03/2024"), s("31/03/2024"));
    }
    static QComboBox* evaluators(QWidget& w) { return w.findChild<QComboBox*>(s("CBFUNCIONARIOS")); }

    GlobalsOverride state;
    // The booked window opens with 01/03/2024 to 31/03/2024 because of this date.
    ClockOverride clock { QDate(2024, 3, 31) };
    report::OutputOverride output;
    // Null until a test calls evaluations(); a test that never does runs without the second
    // database and its link.
    std::unique_ptr<test::SideDatabase> evaluations_;
};

TEST_F(Evaluations, BookedByDayInTimeOrderWithDayAndPeriodCounts)
{
    const report::Document d = bookedDocument(db(), EvaluationKind::Funcional, kFirst, kLast, s("01/03/2024"), s("31/03/2024"));
    EXPECT_EQ(d.title(), "Relatório de Avaliação Funcional Agendada");
    // Neither the booking without its evaluator nor the one without its member.
    EXPECT_EQ(test::bandTexts(d, s("groupHeader:DATA")), QStringList({ "04/03/2024", "05/03/2024" }));
    // Five texts make a row: time, member number, member, evaluator, and receptionist with user.
    // BRUNA at 08:30 comes before ANTONIO at 09:00.
    EXPECT_EQ(test::bandTexts(d, s("detail")),
        QStringList({ "08:30", "0000000002", "BRUNA", "PEDRO", "R1 01", "09:00", "0000000001", "ANTONIO", "PEDRO", "R1 01",
            "10:00", "0000000001", "ANTONIO", "PEDRO", "R1 01" }));
    // The day counts 2 and 1 add up to the period's 3.
    EXPECT_EQ(test::bandTexts(d, s("groupFooter:DATA")), QStringList({ "Total da Data :", "2", "Total da Data :", "1" }));
    EXPECT_EQ(test::bandTexts(d, s("summary")), QStringList({ "Total do Período :", "3" }));
    test::keepPdf(d, s("evaluations-booked.pdf"));

    // One day alone; the kind picks the table; an empty period prints its zero.
    const report::Document day = bookedDocument(db(), EvaluationKind::Funcional, QDate(2024, 3, 5), QDate(2024, 3, 5), {}, {});
    // The same day as start and end still finds its booking, so both ends belong to the period.
    EXPECT_EQ(test::bandTexts(day, s("summary")), QStringList({ "Total do Período :", "1" }));
    const report::Document medical = bookedDocument(db(), EvaluationKind::Medica, kFirst, kLast, {}, {});
    EXPECT_EQ(medical.title(), "Relatório de Avaliação Médica Agendada");
    EXPECT_EQ(test::bandTexts(medical, s("summary")), QStringList({ "Total do Período :", "1" }));
    const report::Document none = bookedDocument(db(), EvaluationKind::Nutricional, kFirst, kLast, {}, {});
    EXPECT_EQ(none.title(), "Relatório de Avaliação Nutricional Agendada");
    // No booking at all still gives a document with a zero total, unlike the report of evaluations
    // done, which gives no document.
    EXPECT_EQ(test::bandTexts(none, s("summary")), QStringList({ "Total do Período :", "0" }));
}

TEST_F(Evaluations, DonePerEvaluatorAndDayWithNamesFromTheMainDatabase)
{
    // The entry for all comes first, then code and name of each evaluator. Code 07 has an
    // evaluation but no user, so it is not offered.
    EXPECT_EQ(evaluatorItems(evaluations()), QStringList({ "TODOS", "01 - ANA", "02 - RUI" }));

    const auto all = doneReport(kAllEvaluators);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->title(), "Avaliações Feitas");
    // Each header prints code and name. The evaluation under code 07 has no group here and is not
    // in the total of 3 either.
    EXPECT_EQ(test::bandTexts(*all, s("groupHeader:USUARIO")), QStringList({ "01", "ANA", "02", "RUI" }));
    // Leading zeros aside, the number is the member's; one missing is "Excluido".
    EXPECT_EQ(test::bandTexts(*all, s("detail")), QStringList({ "15", "CARLOS", "0000000016", "DENISE", "20", "Excluido" }));
    EXPECT_EQ(test::bandTexts(*all, s("groupFooter:USUARIO")),
        QStringList({ "Total Geral de Alunos :", "2", "Total Geral de Alunos :", "1" }));
    // Three day groups of one member each: evaluator 01 on 4 and 5 March, evaluator 02 on 4 March.
    EXPECT_EQ(test::bandTexts(*all, s("groupFooter:DATAEXAME")),
        QStringList({ "Total de Alunos :", "1", "Total de Alunos :", "1", "Total de Alunos :", "1" }));
    EXPECT_EQ(test::bandTexts(*all, s("summary")), QStringList({ "Total do Período :", "3" }));
    test::keepPdf(*all, s("evaluations-done.pdf"));

    // The whole list entry is handed over as the window shows it, and only that evaluator's rows
    // come back.
    const auto ana = doneReport(s("01 - ANA"));
    ASSERT_TRUE(ana);
    EXPECT_EQ(test::bandTexts(*ana, s("groupHeader:USUARIO")), QStringList({ "01", "ANA" }));
    EXPECT_EQ(test::bandTexts(*ana, s("summary")), QStringList({ "Total do Período :", "2" }));

    // LIA is a known evaluator without any evaluation, so the result is no document rather than an
    // empty one.
    user("03", "LIA");
    EXPECT_FALSE(doneReport(s("03 - LIA")));
}

TEST_F(Evaluations, TheOtherProgramsMemberNumberIsBoundAndLookedUpOncePerMember)
{
    using Names = EvaluatedMemberNames;
    // Pairs of a number as typed and the ten-digit form to look up; nullopt means there is nothing
    // to look up. Blanks and leading zeros do not count, so " 015 " becomes 0000000015 and a 16
    // with more than ten characters still fits. Eleven significant digits do not, and a sign, a
    // quote, a word or an empty text is no number.
    const struct {
        const char* typed;
        std::optional<QString> stored;
    } cases[] = { { "15", s("0000000015") }, { " 015 ", s("0000000015") }, { "0000000016", s("0000000016") },
        { "000000000016", s("0000000016") }, { "0", s("0000000000") }, { "12345678901", std::nullopt },
        { "15 OR 1=1", std::nullopt }, { "1'5", std::nullopt }, { "", std::nullopt }, { "-15", std::nullopt } };
    for (const auto& c : cases)
        EXPECT_EQ(Names::storedNumber(s(c.typed)), c.stored) << c.typed;

    evaluations();
    // With the seeded 20, evaluator 02 now has four evaluations, one of them under a text that is
    // no member number.
    done("15 OR 1=1", "02", QDate(2024, 3, 4));
    done("015", "02", QDate(2024, 3, 5));
    done("0000000016", "02", QDate(2024, 3, 5));
    std::optional<report::Document> d;
    // The document is kept outside the lambda, so the checks at the end see it whichever branch
    // ran it.
    const auto run = [&] { d = doneReport(s("02 - RUI")); };
    if (engine() != db::Engine::SQLite) {
        run();
    } else {
        // Only statements on the main database are recorded. Four rows cause three lookups: 20, 16
        // and 15 are asked for once each, while "15 OR 1=1" has no stored form and asks nothing.
        const QStringList statements = test::sqliteStatements(db(), run);
        // Three numbers, one statement each, whatever the other program wrote.
        ASSERT_EQ(statements.size(), 3) << statements.join(u'\n').toStdString();
        // The text is the same for all three because the number is bound as a parameter and never
        // becomes part of the statement.
        for (const QString& st : statements)
            EXPECT_EQ(st, "SELECT NOME FROM ALUNOS WHERE MATRICULA = :MATRICULA");
    }
    ASSERT_TRUE(d);
    // The rows of 4 March come first, then those of 5 March. Within a day the order agrees with a
    // comparison as text: 0000000016 stands before 015 although it was inserted later.
    EXPECT_EQ(test::bandTexts(*d, s("detail")),
        QStringList({ "15 OR 1=1", "Excluido", "20", "Excluido", "0000000016", "DENISE", "015", "CARLOS" }));
}

TEST_F(Evaluations, BookedWindowByKeyboardAndItsRefusals)
{
    auto w = std::make_unique<TFRMREAVALIACAOAGENDADA>(db());
    test::activate(*w);
    EXPECT_EQ(w->windowTitle(), "Avaliação Agendada");
    EXPECT_EQ(test::lineEdit(*w, "EDTDATAINICIAL")->text(), "01/03/2024");
    EXPECT_EQ(test::lineEdit(*w, "EDTDATAFINAL")->text(), "31/03/2024");
    // The second button picks the functional kind, which the title of the printed report confirms
    // below.
    w->findChild<QWidget*>(s("RGFILTRO"))->findChildren<QRadioButton*>().at(1)->click();
    test::lineEdit(*w, "EDTDATAINICIAL")->setFocus();
    // Return moves from the first date to the last and from there to BBNVIDEO; the focus is
    // asserted before Space so that the key is sure to press that button.
    test::press(Qt::Key_Return);
    test::press(Qt::Key_Return);
    ASSERT_EQ(test::focused(), "BBNVIDEO");
    test::screenshot(*w, "evaluations-booked-window.png");
    test::press(Qt::Key_Space);
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_TRUE(output->jobs.back().previewed);
    EXPECT_EQ(output->last().title(), "Relatório de Avaliação Funcional Agendada");
    EXPECT_EQ(test::bandTexts(output->last(), s("summary")), QStringList({ "Total do Período :", "3" }));

    // An empty period still previews.
    test::lineEdit(*w, "EDTDATAINICIAL")->setText(s("01/01/2024"));
    test::lineEdit(*w, "EDTDATAFINAL")->setText(s("31/01/2024"));
    test::click(*w, "BBNIMPRIME");
    ASSERT_EQ(output->jobs.size(), 2u);
    // BBNIMPRIME prints without a preview, which is the difference from BBNVIDEO.
    EXPECT_FALSE(output->jobs.back().previewed);
    EXPECT_EQ(test::bandTexts(output->last(), s("summary")), QStringList({ "Total do Período :", "0" }));

    // February has no 31st, so the date is refused and the message names the field.
    test::lineEdit(*w, "EDTDATAINICIAL")->setText(s("31/02/2024"));
    test::click(*w, "BBNVIDEO");
    EXPECT_EQ(messages().shown().back().text, "Dado INCORRETO !");
    EXPECT_EQ(messages().shown().back().detail, "Data inicial");
    // The refused date is cleared, but the field's text may still hold the slashes and blanks of
    // its mask, so these are taken out before the comparison.
    EXPECT_EQ(test::lineEdit(*w, "EDTDATAINICIAL")->text().remove(u'/').trimmed(), "");
    // Both dates are valid by themselves; only their order is wrong, 10 March before 9 March. The
    // focus goes to the last date.
    test::lineEdit(*w, "EDTDATAINICIAL")->setText(s("10/03/2024"));
    test::lineEdit(*w, "EDTDATAFINAL")->setText(s("09/03/2024"));
    test::click(*w, "BBNVIDEO");
    EXPECT_EQ(messages().shown().back().text, "Intervalo Inválido !");
    EXPECT_EQ(messages().shown().back().detail, "Data final Menor que Data inicial");
    EXPECT_EQ(test::focused(), "EDTDATAFINAL");
    // Neither refusal added a job to the two printed before.
    EXPECT_EQ(output->jobs.size(), 2u);
}

TEST_F(Evaluations, DoneWindowByKeyboardThenEmptyThenTheDatabaseGone)
{
    // Builds the database and its link before the window opens; without them the window would
    // refuse to open.
    evaluations();
    auto w = test::openReportWindow<TFRMREAVALIACAOFEITA>(db());
    EXPECT_EQ(w->windowTitle(), "Avaliações Feitas");
    QComboBox* list = evaluators(*w);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->currentText(), "TODOS");

    // Only picked: typing changes nothing; the arrow picks, Enter moves on.
    list->setFocus();
    test::keys(s("R"));
    test::press(Qt::Key_Delete);
    EXPECT_EQ(list->currentText(), "TODOS");
    test::press(Qt::Key_Down);
    EXPECT_EQ(list->currentText(), "01 - ANA");
    test::press(Qt::Key_Return);
    ASSERT_EQ(test::focused(), "EDTDATAINICIAL");
    // Only the digits are entered; the next assertion shows that the focus has then moved on to
    // the last date.
    test::enter(s("04032024"));
    ASSERT_EQ(test::focused(), "EDTDATAFINAL");
    test::enter(s("05032024"));
    ASSERT_EQ(test::focused(), "BBNVIDEO");
    test::screenshot(*w, "evaluations-done-window.png");
    test::press(Qt::Key_Space);
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_TRUE(output->jobs.back().previewed);
    EXPECT_EQ(test::bandTexts(output->last(), s("groupHeader:USUARIO")), QStringList({ "01", "ANA" }));
    // The period ends on 5 March, and the evaluation of 14:30 that day is counted: one on the 4th
    // and one on the 5th make 2.
    EXPECT_EQ(test::bandTexts(output->last(), s("summary")), QStringList({ "Total do Período :", "2" }));

    test::lineEdit(*w, "EDTDATAINICIAL")->setText(s("01/01/2024"));
    test::lineEdit(*w, "EDTDATAFINAL")->setText(s("31/01/2024"));
    test::click(*w, "BBNVIDEO");
    EXPECT_EQ(messages().shown().back().text, "Nenhum resultado encontrado !");
    EXPECT_EQ(messages().shown().back().detail, "");
    // An empty period gives a message here and no job, so the count stays at 1.
    EXPECT_EQ(output->jobs.size(), 1u);

    // The other database fails under the window: told, and the window goes.
    test::LoggedErrors logged;
    // Only the table goes, so the connection is still there and the failure comes from the
    // report's own query.
    evaluations().exec(s("DROP TABLE AVALIACAO"));
    // The window is taken out of its unique_ptr because the failure makes it close. The QPointer
    // turns null if closing also deletes it, so the checks below never touch a deleted window.
    QPointer<QWidget> alive(w.release());
    test::click(*alive, "BBNVIDEO");
    EXPECT_EQ(messages().shown().back().text, MENSAGENS(87));
    EXPECT_TRUE(messages().shown().back().text.startsWith(s("Brastavel não está Ativo ou")));
    // Lets pending events run first, so that a delayed close or deletion has happened before the
    // window is looked at. It must then be hidden but still exist, and the test deletes it itself.
    test::settle();
    ASSERT_TRUE(alive);
    EXPECT_FALSE(alive->isVisible());
    delete alive.data();
}

TEST_F(Evaluations, DoneWindowDoesNotOpenWithoutItsDatabase)
{
    test::LoggedErrors logged;
    // evaluations() was not called, so there is no link to read. ABRE_TABELAS reports this by
    // returning false after showing message 87.
    TFRMREAVALIACAOFEITA missing(db());
    EXPECT_FALSE(missing.ABRE_TABELAS());
    EXPECT_EQ(messages().shown().back().text, MENSAGENS(87));

    // A link to a database that is not there: nothing is made in its place.
    db::DataLink gone = link();
    if (gone.engine == db::Engine::SQLite)
        gone.file = QDir(saDir()).filePath(s("nenhum.db"));
    else
        gone.database = s("qv_nenhum_brastavel");
    ASSERT_TRUE(gone.write(saPath(kEvaluationLink)));
    // Both failures show the same message, so the text alone could come from the first one. The
    // count before and after proves that the second attempt showed its own.
    const auto shown = messages().shown().size();
    TFRMREAVALIACAOFEITA wrong(db());
    EXPECT_FALSE(wrong.ABRE_TABELAS());
    ASSERT_EQ(messages().shown().size(), shown + 1);
    EXPECT_EQ(messages().shown().back().text, MENSAGENS(87));
    // SQLite can create a file when it opens one that does not exist, so the test makes sure that
    // none has appeared.
    if (gone.engine == db::Engine::SQLite) {
        EXPECT_FALSE(QFile::exists(gone.file));
    }
}

} // namespace

} // namespace evaluations_dbtest
