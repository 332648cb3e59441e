/*
 * Runs the trainer desk, its month report and the partner release window against a test database,
 * with the answers to their questions queued beforehand. A test seeds trainers, members and often
 * an open register, calls the desk class or a window handler, then compares the last message, the
 * rows written and personalState(). That state is shared: the desk leaves the trainer and months
 * in it and the report picks them up, so the desk has to run first. The release tests build on the
 * same fixture and add their own members, register and fixed clock.
 */
#include "../members/refusewrites.h"
#include "askeddesks.h"
#include "classes/gympass.h"
#include "classes/personal.h"
#include "classes/personalwindow.h"
#include "classtext.h"
#include "core/clock.h"
#include "core/globals.h"
#include "members/memberlistgrid.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace personal_dbtest {

namespace {

// Lies inside the paid month 03/2024, so a trainer paid up to that month may log a workout on it.
const QDate kMarch15(2024, 3, 15);
// Ten digits with leading zeros, as stored in MATRICULA. The desk is handed this number followed
// by " - " and the name, and writes just the number to the workout row.
const QString kTrainer = QStringLiteral("0000000100");

// Shares its name with classes::PersonalDesk, so the class under test needs its classes:: prefix
// in here.
class PersonalDesk : public DbTest {
protected:
    // User 07 and operator 03 are the codes later expected in the written rows. Operator 05,
    // RECEPCAO, is the receptionist who is typed in or passed along when the desk works per
    // receptionist.
    void SetUp() override
    {
        DbTest::SetUp();
        globals().USUARIO_ATUAL = s("07");
        globals().OPERADOR_ATUAL = s("03");
        // The state outlives a single desk or window, so a trainer or month from an earlier test
        // would otherwise still be set.
        classes::personalState() = {};
        db::insertRow(db(), s("Operadores"), { { s("CODIGO"), s("05") }, { s("NOME"), s("RECEPCAO") } });
    }
    // The fee is in whole reais and paidUp is month/year text, possibly empty. REPASSE is fixed at
    // 25.0, the amount a logged workout is expected to carry, so the report totals are multiples
    // of 25 plus the fee.
    void addTrainer(const QString& number, const char* name, const char* paidUp, qint64 fee = 150,
        const char* cargo = "PROFESSOR", bool dismissed = false)
    {
        db::Values row { { s("MATRICULA"), number }, { s("NOME"), s(name) }, { s("CARGO"), s(cargo) },
            { s("MENSALIDADE"), Money::fromReais(fee).toVariant() }, { s("REPASSE"), 25.0 }, { s("ACESSOLIBERADO"), s(paidUp) } };
        if (dismissed)
            row.append({ s("DATA_DEMISSAO"), QDate(2024, 1, 2) });
        db::insertRow(db(), s("Funcionarios"), row);
    }
    // A member in both member tables; an inactive one only in ALUNOS.
    void addMember(const char* matricula, const char* nome, const char* cpf = "", int gympass = 0, bool active = true)
    {
        const db::Values row { { s("MATRICULA"), s(matricula) }, { s("NOME"), s(nome) }, { s("CPF"), s(cpf) },
            { s("GYMPASS"), gympass } };
        if (active)
            db::insertRow(db(), s("AlunosAtivos"), row);
        db::insertRow(db(), s("ALUNOS"), row);
    }
    // Writes the row directly, without the paid-month check or the question, so that the report
    // tests can place workouts in months the desk would refuse.
    void addWorkout(const QString& trainer, const char* matricula, const QDate& day)
    {
        db::insertRow(db(), s("ControlePersonal"),
            { { s("Funcionario"), trainer }, { s("Aluno"), s(matricula) }, { s("Data"), day }, { s("Valor"), 25.0 },
                { s("Usuario"), s("07") }, { s("Recepcionista"), s("05") } });
    }
    // The windows take their cash date from this row and not from the clock: with DATAABERTURA on
    // 14 March, cashDate() is 14 March even though the clock says the 15th.
    void openRegister(const QDate& day) { db::insertRow(db(), s("Caixa"), { { s("DATAABERTURA"), day }, { s("PDR"), 1 } }); }
    // Builds a new desk per call, so just the database and personalState() carry over between
    // calls. Queue the answer first, because the question comes up inside log(). Code 05 is passed
    // either way, but it reaches the row only when perReceptionist is true.
    classes::Workout log(const QDate& day, const char* matricula = "0000000001", bool perReceptionist = false)
    {
        classes::PersonalDesk desk(db(), day, perReceptionist);
        return desk.log(kTrainer + s(" - PERSONAL JOAO"), s(matricula), s("ANA"), s("05"));
    }
    int rows(const char* table) { return db().scalar(s("SELECT COUNT(*) FROM %1").arg(s(table))).toInt(); }
    // Returns an empty string when nothing was shown, so a missing message fails the comparison
    // instead of calling last() on an empty list.
    static QString lastText() { return messages().shown().isEmpty() ? QString() : messages().shown().last().text; }
    static QString lastDetail() { return messages().shown().isEmpty() ? QString() : messages().shown().last().detail; }

    GlobalsOverride state_;
};

// Four of the six differ from an accepted trainer in one respect: BETO's role is spelled "Prof",
// CAIO is dismissed, DUDA has a fee of 0 and EDU is a receptionist. "PROF. PERSONAL" is accepted.
TEST_F(PersonalDesk, OnlyFeePayingTeachersAreOffered)
{
    addTrainer(s("0000000001"), "ZECA", "03/2024");
    addTrainer(s("0000000002"), "BETO", "03/2024", 150, "Prof");
    addTrainer(s("0000000003"), "CAIO", "03/2024", 150, "PROF", true);
    addTrainer(s("0000000004"), "DUDA", "03/2024", 0, "PROF");
    addTrainer(s("0000000005"), "EDU", "03/2024", 150, "RECEPCAO");
    addTrainer(s("0000000009"), "ÁLVARO", "03/2024", 80, "PROF. PERSONAL");
    // Sorted by name, not by number: 0000000009 comes before 0000000001 because ÁLVARO precedes
    // ZECA, accent included.
    const QStringList expected { s("0000000009 - ÁLVARO"), s("0000000001 - ZECA") };
    EXPECT_EQ(classes::personalTrainerItems(db()), expected);

    classes::TFRMCONTROLEPERSONAL w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    auto* box = w.findChild<QComboBox*>(s("CBPROFESSOR"));
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentText(), expected.first());
    EXPECT_FALSE(box->isEditable());
    // The window is not shown here, so isVisible() would be false for its children whatever their
    // setting. isVisibleTo() tells whether the field would appear along with the window.
    EXPECT_FALSE(w.findChild<QWidget*>(s("EDTRECEPCIONISTA"))->isVisibleTo(&w));
}

TEST_F(PersonalDesk, AWorkoutIsLoggedWhileThePaidMonthLasts)
{
    addTrainer(kTrainer, "PERSONAL JOAO", "03/2024");
    addMember("0000000001", "ANA");
    // Supplies the Hora of the row. The Data comes from the day given to the desk, which is why it
    // is expected at midnight.
    ClockOverride clock(QDateTime(kMarch15, QTime(10, 30, 15)));
    messages().answer(IDYES);
    EXPECT_EQ(log(kMarch15), classes::Workout::Logged);
    EXPECT_EQ(lastText(), s("Professor Personal - PERSONAL JOAO"));
    EXPECT_EQ(lastDetail(), s("Aluno(a) - ANA"));
    {
        db::Query q(db(), s("SELECT * FROM ControlePersonal"));
        ASSERT_TRUE(q.first());
        EXPECT_EQ(q.text(s("Funcionario")), kTrainer);
        EXPECT_EQ(q.text(s("Aluno")), s("0000000001"));
        EXPECT_EQ(q.dateTime(s("Data")), QDateTime(kMarch15, QTime(0, 0)));
        // A time without a date is stored on 30 December 1899, day zero of OLE dates.
        EXPECT_EQ(q.dateTime(s("Hora")), QDateTime(QDate(1899, 12, 30), QTime(10, 30, 15)));
        // This is the trainer's REPASSE of 25.0, not a share of the 150 fee: 25 percent of that
        // would be 37.50.
        EXPECT_EQ(q.money(s("Valor")), Money::fromReais(25));
        EXPECT_EQ(q.text(s("Usuario")), s("07"));
        EXPECT_TRUE(q.text(s("Recepcionista")).isEmpty());
    }
    // The month is kept with the year first, so comparing the texts gives calendar order: 202412
    // comes before 202501.
    EXPECT_EQ(classes::personalState().COMPETENCIA_ATUAL, s("202403"));
    EXPECT_EQ(classes::personalState().PROFESSOR_ATUAL, kTrainer);

    // Per receptionist the row names her.
    messages().answer(IDYES);
    // The last day of the paid month still counts as paid.
    EXPECT_EQ(log(QDate(2024, 3, 31), "0000000001", true), classes::Workout::Logged);
    // The highest ID is the row just inserted. The limit clause comes from the dialect because
    // database engines spell it differently.
    EXPECT_EQ(db().scalar(s("SELECT Recepcionista FROM ControlePersonal ORDER BY ID DESC") + db().dialect().limit(1)).toString(),
        s("05"));

    // Refusals and No write nothing.
    struct Case {
        const char* paidUp;
        QDate day;
        int answer;
        classes::Workout result;
        const char* detail;
    };
    // 2 April lies after the paid month 202403. An empty month has its own refusal, and "13/2024",
    // which is no month, is treated like an unpaid one. A yes is queued for the refused cases too,
    // so it is not the answer that stops them. In the last case the trainer has paid and the No
    // decides.
    const Case cases[] = {
        { "03/2024", QDate(2024, 4, 2), IDYES, classes::Workout::Refused, "Regularize a sua situação !" },
        { "", kMarch15, IDYES, classes::Workout::Refused, "Inativo !" },
        { "13/2024", kMarch15, IDYES, classes::Workout::Refused, "Regularize a sua situação !" },
        { "03/2024", kMarch15, IDNO, classes::Workout::Declined, "Aluno(a) - ANA" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.paidUp) + " " + c.day.toString().toStdString());
        db().exec(s("UPDATE Funcionarios SET ACESSOLIBERADO = :A"), { { s(":A"), s(c.paidUp) } });
        // Forgets the messages of the previous case, so that lastDetail() can only come from this
        // one.
        messages().clear();
        messages().answer(c.answer);
        EXPECT_EQ(log(c.day), c.result);
        EXPECT_EQ(lastDetail(), s(c.detail));
        // After a No the last message is the question itself, whose text includes the trainer's
        // name. The bare heading belongs to refusals.
        if (c.result == classes::Workout::Refused) {
            EXPECT_EQ(lastText(), s("Professor Personal"));
        }
        // The two rows are the workouts logged before the loop.
        EXPECT_EQ(rows("ControlePersonal"), 2);
    }
}

// The yes is given and then the INSERT fails. The desk must name the table, leave no open
// transaction and no row, and close itself, since rejected() is what the spy counts.
TEST_F(PersonalDesk, AFailedInsertKeepsNothingAndClosesTheDesk)
{
    addTrainer(kTrainer, "PERSONAL JOAO", "03/2024");
    addMember("0000000001", "ANA");
    openRegister(kMarch15);
    test::LoggedErrors logged;
    schemaChanged();
    classes::TFRMCONTROLEPERSONAL w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    w.show();
    // A spy records signals from its construction onwards, so it has to exist before the double
    // click.
    QSignalSpy closed(&w, &QDialog::rejected);
    {
        RefuseWrites refuse(db(), s("ControlePersonal"), s("INSERT"));
        messages().answer(IDYES);
        w.DBGALUNOSDblClick(s("0000000001"));
    }
    EXPECT_EQ(lastText(), s("Gravando na tabela !"));
    EXPECT_EQ(lastDetail(), s("ControlePersonal"));
    EXPECT_EQ(db().transactionDepth(), 0);
    EXPECT_EQ(rows("ControlePersonal"), 0);
    // Gives the event loop a turn before counting, so that a close still waiting in the queue is
    // seen as well.
    QApplication::processEvents();
    EXPECT_EQ(closed.count(), 1);
}

// A No must leave the desk ready for the next search: field empty, grid back on ANA, no row
// written. The search first moves to BIA, otherwise standing on the first member would prove
// nothing.
TEST_F(PersonalDesk, NoClearsTheSearchAndGoesBackToTheFirstMember)
{
    addTrainer(kTrainer, "PERSONAL JOAO", "03/2024");
    addMember("0000000001", "ANA");
    addMember("0000000002", "BIA");
    openRegister(kMarch15);
    classes::TFRMCONTROLEPERSONAL w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    EXPECT_EQ(w.cashDate(), kMarch15);
    auto* edit = w.findChild<QLineEdit*>(s("EDTMATRICULA"));
    auto* grid = w.findChild<members::MemberListGrid*>(s("DBGALUNOS"));
    // A short number is enough: "2" finds 0000000002.
    edit->setText(s("2"));
    ASSERT_EQ(grid->currentNumber(), s("0000000002"));
    messages().answer(IDNO);
    w.DBGALUNOSDblClick(s("0000000002"));
    EXPECT_EQ(lastDetail(), s("Aluno(a) - BIA"));
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_EQ(grid->currentNumber(), s("0000000001"));
    EXPECT_EQ(rows("ControlePersonal"), 0);
}

// The fee due depends on the month reported and the month paid up to. An earlier report month owes
// nothing, the paid month itself shows the following one, and a later month shows itself.
TEST_F(PersonalDesk, TheFeeMonth)
{
    struct Case {
        const char* reported;
        const char* paidUp;
        const char* fee;
    };
    // Reporting 202405 with 202403 paid gives 05/2024, not the first unpaid month 04/2024. After
    // December the year moves on: 202412 gives 01/2025.
    const Case cases[] = { { "202403", "202403", "04/2024" }, { "202402", "202403", "" }, { "202405", "202403", "05/2024" },
        { "202412", "202412", "01/2025" }, { "202501", "202412", "01/2025" } };
    for (const Case& c : cases)
        EXPECT_EQ(classes::feeMonth(s(c.reported), s(c.paidUp)), s(c.fee)) << c.reported << " " << c.paidUp;
    EXPECT_EQ(classes::competenceOf(s("03/2024")), s("202403"));
    EXPECT_TRUE(classes::competenceOf(s("13/2024")).isEmpty());
}

// Checks that the total is the month's workouts at 25 each plus the fee if one is due, for this
// trainer alone.
TEST_F(PersonalDesk, TheMonthReportAddsTheFeeThatIsDue)
{
    addTrainer(kTrainer, "PERSONAL JOAO", "03/2024");
    addTrainer(s("0000000200"), "OUTRO", "03/2024");
    addMember("0000000001", "ANA");
    addMember("0000000002", "BIA");
    // The workouts sit on the edges of the months: 1 and 31 March, 1 and 29 February (2024 is a
    // leap year) and 1 April. A bound that is off by a day changes a count below. OUTRO's workout
    // on 10 March must not be added.
    for (const QDate& d : { QDate(2024, 3, 1), QDate(2024, 3, 15), QDate(2024, 3, 31) })
        addWorkout(kTrainer, "0000000001", d);
    addWorkout(kTrainer, "0000000002", QDate(2024, 2, 1));
    addWorkout(kTrainer, "0000000002", QDate(2024, 2, 29));
    addWorkout(kTrainer, "0000000002", QDate(2024, 4, 1));
    addWorkout(s("0000000200"), "0000000002", QDate(2024, 3, 10));
    classes::PersonalDesk desk(db(), kMarch15, false);
    // Must run before the report window is built. The window gets no trainer in its constructor,
    // so the number and name it prints depend on what this call leaves behind.
    ASSERT_TRUE(desk.prepareReport(kTrainer + s(" - PERSONAL JOAO")));
    EXPECT_EQ(classes::personalState().COMPETENCIA_LIBERADA, s("04/2024"));

    report::OutputOverride output;
    classes::TFRMRELATORIOCONTROLEPERSONAL w(db(), kMarch15, false);
    auto* month = w.findChild<QLineEdit*>(s("EDTCOMPETENCIA"));
    EXPECT_EQ(month->text(), s("03/2024"));
    struct Case {
        const char* month;
        const char* feeLine;
        const char* total;
        int workouts;
    };
    // March has 3 x 25 = 75 plus the fee of 150, so 225. February is already paid, leaving 2 x 25
    // = 50. May has no workouts, just the fee of 150.
    const Case cases[] = { { "03/2024", "Mensalidade  04/2024", "R$ 225,00", 3 },
        { "02/2024", "Mensalidade Recebida", "R$ 50,00", 2 }, { "05/2024", "Mensalidade  05/2024", "R$ 150,00", 0 },
        // The same preview again counts once.
        { "03/2024", "Mensalidade  04/2024", "R$ 225,00", 3 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.month);
        month->setText(s(c.month));
        w.VIDEO_IMPRESSORA(s("V"));
        const QStringList texts = output->last().texts();
        EXPECT_TRUE(texts.contains(s(c.feeLine))) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains(s(c.total)));
        // The fee amount may appear only when a fee is due. In May the same text is also the
        // total.
        EXPECT_EQ(texts.contains(s("R$ 150,00")), s(c.feeLine) != s("Mensalidade Recebida"));
        // A member's name is printed once per workout, so counting the names counts the workout
        // lines.
        EXPECT_EQ(texts.count(s("ANA")) + texts.count(s("BIA")), c.workouts);
        EXPECT_TRUE(texts.contains(s("Professor   : 0000000100 - PERSONAL JOAO")));
        EXPECT_TRUE(texts.contains(s("Usuário")));
        if (s(c.month) == s("03/2024"))
            test::savePdf(output->last(), "controle-personal.pdf");
    }
    EXPECT_EQ(output->jobs.size(), 4u);

    // Enter takes the month typed into the fee line.
    month->setText(s("02/2024"));
    // February lies before the paid month 202403, so the fee month becomes empty while the
    // reported month changes to 202402.
    QTest::keyClick(month, Qt::Key_Return);
    EXPECT_TRUE(classes::personalState().COMPETENCIA_LIBERADA.isEmpty());
    EXPECT_EQ(classes::personalState().COMPETENCIA_ATUAL, s("202402"));

    month->setText(s("13/2024"));
    messages().clear();
    // An impossible month is refused with a message before anything is printed, so the job count
    // stays at 4.
    w.VIDEO_IMPRESSORA(s("V"));
    EXPECT_EQ(lastDetail(), s("Competência - Mês/Ano !"));
    EXPECT_EQ(output->jobs.size(), 4u);

    // Per receptionist the operator's column.
    classes::TFRMRELATORIOCONTROLEPERSONAL perReceptionist(db(), kMarch15, true);
    perReceptionist.VIDEO_IMPRESSORA(s("V"));
    EXPECT_TRUE(output->last().texts().contains(s("Operador")));
    // The code comes from the Recepcionista column that addWorkout() fills with 05.
    EXPECT_TRUE(output->last().texts().contains(s("05")));
}

// Follows the keyboard path through the window: receptionist, trainer, search, grid and back to
// the search. Until a known code is entered, just that field and the way out can be used.
TEST_F(PersonalDesk, TheDeskIsLockedUntilAReceptionistIsTyped)
{
    // Has to be in the database before the window is created and opened, since it decides whether
    // the receptionist field is asked for.
    db().exec(s("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Sim'"));
    addTrainer(kTrainer, "PERSONAL JOAO", "03/2024");
    addMember("0000000001", "ANA");
    addMember("0000000002", "BIA");
    openRegister(kMarch15);
    classes::TFRMCONTROLEPERSONAL w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    qv::test::activate(w);
    EXPECT_EQ(qv::test::focused(), s("EDTRECEPCIONISTA"));
    for (const char* locked : { "CBPROFESSOR", "GBPESQUISA", "DBGALUNOS", "BBNCONSULTA" })
        EXPECT_FALSE(w.findChild<QWidget*>(s(locked))->isEnabled()) << locked;
    EXPECT_TRUE(w.findChild<QWidget*>(s("BBNRETORNA"))->isEnabled());
    qv::test::enter(s("9"));
    EXPECT_EQ(lastText(), s("Código não cadastrado !"));
    EXPECT_EQ(lastDetail(), s("Operador - Recepcionista"));
    qv::test::enter(QString()); // nobody has code 00
    EXPECT_EQ(lastText(), s("Código não cadastrado !"));
    EXPECT_FALSE(w.findChild<QWidget*>(s("DBGALUNOS"))->isEnabled());
    // The code is padded to two digits, so 5 finds operator 05. Her name goes into the shared
    // state and the focus moves on to the trainer box.
    qv::test::enter(s("5"));
    EXPECT_EQ(w.receptionist().code, s("05"));
    EXPECT_EQ(classes::personalState().NOME_RECEPCIONISTA_PERSONAL, s("RECEPCAO"));
    EXPECT_EQ(qv::test::focused(), s("CBPROFESSOR"));
    qv::test::tabTo("EDTMATRICULA");
    qv::test::enter(s("2"));
    qv::test::tabTo("DBGALUNOS");
    messages().clear();
    messages().answer(IDYES);
    // Return on the grid acts like a double click on the current member, here BIA, whom the search
    // for 2 selected.
    qv::test::press(Qt::Key_Return);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(lastDetail(), s("Aluno(a) - BIA"));
    // Receptionist and user are separate columns: 05 is who was typed in, 07 who is logged on.
    EXPECT_EQ(test::queryRows(db(), s("SELECT Aluno, Recepcionista, Usuario FROM ControlePersonal")),
        QStringList { s("0000000002|05|07") });
    EXPECT_EQ(qv::test::focused(), s("EDTMATRICULA"));
    test::screenshot(w, "controle-personal.png");
}

// ---------------------------------------------------------------- the partner-network release

class GympassRelease : public PersonalDesk {
protected:
    // ANA and DORA are active partner members. BIA is active without the partner flag, and CAIO
    // has the flag but is missing from AlunosAtivos, so neither of them may be found.
    void SetUp() override
    {
        PersonalDesk::SetUp();
        addMember("0000000001", "ANA", "529.982.247-25", 1);
        addMember("0000000002", "BIA", "111.444.777-35", 0);
        addMember("0000000003", "CAIO", "123.456.789-09", 1, false);
        addMember("0000000004", "DORA", "987.654.321-00", 1);
        // The register opened yesterday is still open.
        openRegister(QDate(2024, 3, 14));
        // ANA's release of the day before the cash date. It must neither make her count as
        // released on the 14th nor disappear when that day's release is taken back.
        db::insertRow(db(), s("LiberaGympass"),
            { { s("Matricula"), s("0000000001") }, { s("Data"), QDate(2024, 3, 13) }, { s("Operador"), s("03") },
                { s("Usuario"), s("07") } });
    }
    // The fixed order lets whole lists be compared, whatever order the rows were inserted in.
    QStringList releases()
    {
        return test::queryRows(db(), s("SELECT Matricula, Data, Operador, Usuario FROM LiberaGympass ORDER BY Data, Matricula"));
    }
    // A day later than the open register, so a release dated by the clock would show up as
    // 2024-03-15.
    ClockOverride clock_ { QDateTime(kMarch15, QTime(9, 0)) };
};

TEST_F(GympassRelease, TheCpfFindsOnlyActivePartnerMembers)
{
    classes::TFRMLIBERAGYMPASS w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    qv::test::activate(w);
    EXPECT_EQ(qv::test::focused(), s("EDTMATRICULA"));
    EXPECT_FALSE(w.findChild<QWidget*>(s("PNLMATRICULA"))->isVisible());
    auto* grid = w.findChild<members::MemberListGrid*>(s("DBGALUNOS"));
    // Only the partner members, in CPF order.
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(grid->currentNumber(), s("0000000001"));
    // The digits alone find a CPF stored with dots and a dash.
    qv::test::enter(s("98765432100"));
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(grid->currentNumber(), s("0000000004"));
    // The member found, Enter on the grid releases him.
    EXPECT_EQ(qv::test::focused(), s("DBGALUNOS"));
    qv::test::type(w, "EDTMATRICULA", s("52998224725"));
    EXPECT_EQ(grid->currentNumber(), s("0000000001"));
    // These belong to BIA and CAIO. Both exist in ALUNOS, yet they get the same message as an
    // unknown CPF, and the field is emptied.
    for (const char* cpf : { "11144477735", "12345678909" }) {
        messages().clear();
        qv::test::type(w, "EDTMATRICULA", s(cpf));
        EXPECT_EQ(lastText(), s("Dado INCORRETO !")) << cpf;
        EXPECT_EQ(lastDetail(), s("CPF não Cadastrado!!!"));
        EXPECT_TRUE(w.findChild<QLineEdit*>(s("EDTMATRICULA"))->text().isEmpty());
    }
    messages().clear();
    // An empty field has its own message detail, "CPF", not the one for a number that was not
    // found.
    qv::test::type(w, "EDTMATRICULA", QString());
    EXPECT_EQ(lastDetail(), s("CPF"));
    test::screenshot(w, "libera-gympass.png");
}

// The same double click releases a member or, if he already has a row for the cash date, offers to
// delete it. A No to that offer changes nothing.
TEST_F(GympassRelease, ReleasedForTheBusinessDayAndTakenBack)
{
    classes::TFRMLIBERAGYMPASS w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    EXPECT_EQ(w.cashDate(), QDate(2024, 3, 14));
    messages().answer(IDYES);
    w.DBGALUNOSDblClick(s("0000000001"));
    EXPECT_EQ(lastText(), s("Libera Aluno(a) ?"));
    EXPECT_EQ(lastDetail(), s("0000000001 - ANA"));
    EXPECT_EQ(releases(), (QStringList { s("0000000001|2024-03-13|03|07"), s("0000000001|2024-03-14|03|07") }));
    EXPECT_TRUE(classes::releasedOn(db(), s("0000000001"), QDate(2024, 3, 14)));

    auto* edit = w.findChild<QLineEdit*>(s("EDTMATRICULA"));
    edit->setText(s("529"));
    messages().answer(IDNO);
    w.DBGALUNOSDblClick(s("0000000001"));
    EXPECT_EQ(lastText(), s("Aluno já Liberado"));
    EXPECT_EQ(lastDetail(), s("Deseja Excluir Liberação ?"));
    EXPECT_EQ(releases().size(), 2);
    // The yes now answers the removal question. Just the row of 14 March goes; that of the 13th
    // stays.
    messages().answer(IDYES);
    w.DBGALUNOSDblClick(s("0000000001"));
    EXPECT_EQ(releases(), QStringList { s("0000000001|2024-03-13|03|07") });
    EXPECT_EQ(edit->text(), s("529")); // a removal keeps the search

    // Per receptionist she stamps the row.
    db().exec(s("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Sim'"));
    classes::TFRMLIBERAGYMPASS desk(db());
    ASSERT_TRUE(desk.ABRE_TABELAS());
    EXPECT_FALSE(desk.findChild<QWidget*>(s("DBGALUNOS"))->isEnabled());
    desk.findChild<QLineEdit*>(s("EDTRECEPCIONISTA"))->setText(s("5"));
    // Called directly because this window is not shown and no key events are sent to it.
    desk.EDTRECEPCIONISTAEnter();
    EXPECT_TRUE(desk.findChild<QWidget*>(s("DBGALUNOS"))->isEnabled());
    messages().answer(IDYES);
    desk.DBGALUNOSDblClick(s("0000000004"));
    // Operador is now the receptionist's 05, where the releases above had the operator's 03.
    EXPECT_TRUE(releases().contains(s("0000000004|2024-03-14|05|07")));
}

// Two desks release one member on one day, each past its look-up before
// either writes: one release row, the other desk told he is released.
TEST_F(GympassRelease, OneMemberReleasedFromTwoDesksAtOnce)
{
    classes::Release done[2];
    // Desks count from 1, so desk 1 writes to done[0] and uses operator code 01. With a slot
    // apiece, the two do not overwrite each other's result.
    qv::test::twoDesksAsked(link(), s("Libera Aluno(a) ?"), [&](int desk, db::Connection& c) {
        done[desk - 1]
            = classes::releaseOrTakeBack(c, s("0000000004"), s("DORA"), QDate(2024, 3, 14), QStringLiteral("0%1").arg(desk));
    });
    // Which desk gets in first is not fixed, so the results are counted instead of being compared
    // per desk.
    EXPECT_EQ(std::count(std::begin(done), std::end(done), classes::Release::Released), 1);
    EXPECT_EQ(std::count(std::begin(done), std::end(done), classes::Release::AlreadyReleased), 1);
    EXPECT_EQ(messages().count(s("Aluno já Liberado")), 1);
    // The desk that comes second must learn that the member is released, not that writing to the
    // table failed.
    EXPECT_FALSE(messages().sawText(s("Gravando na tabela !")));
    EXPECT_EQ(db().scalar(s("SELECT COUNT(*) FROM LiberaGympass WHERE Matricula = '0000000004'")).toInt(), 1);
}

// One release a member and day is a key: a second row of the day is refused
// by the database itself, at whatever time of the day it is stamped.
TEST_F(GympassRelease, TheDayIsAKeyOfTheReleases)
{
    // SetUp already released ANA on 13 March, with a date and no time. The same day at 15:30 must
    // still collide with it.
    const db::Values row { { s("Matricula"), s("0000000001") }, { s("Data"), QDateTime(QDate(2024, 3, 13), QTime(15, 30)) } };
    EXPECT_THROW(db::insertRow(db(), s("LiberaGympass"), row), db::DbError);
    // Neither half of the key is unique by itself: the same member on another day and another
    // member on the same day are both accepted.
    db::insertRow(db(), s("LiberaGympass"), { { s("Matricula"), s("0000000001") }, { s("Data"), QDate(2024, 3, 12) } });
    db::insertRow(db(), s("LiberaGympass"), { { s("Matricula"), s("0000000004") }, { s("Data"), QDate(2024, 3, 13) } });
    EXPECT_EQ(rows("LiberaGympass"), 3);
}

// Covers both directions of the double click, with the same outcome expected: the table named, no
// open transaction, the rows unchanged and the window closed.
TEST_F(GympassRelease, AFailedWriteKeepsNothingAndClosesTheWindow)
{
    test::LoggedErrors logged;
    db::insertRow(db(), s("LiberaGympass"),
        { { s("Matricula"), s("0000000004") }, { s("Data"), QDate(2024, 3, 14) }, { s("Operador"), s("03") },
            { s("Usuario"), s("07") } });
    const QStringList before = releases();
    for (const char* write : { "INSERT", "DELETE" }) {
        SCOPED_TRACE(write);
        schemaChanged();
        classes::TFRMLIBERAGYMPASS w(db());
        ASSERT_TRUE(w.ABRE_TABELAS());
        w.show();
        QSignalSpy closed(&w, &QDialog::rejected);
        messages().clear();
        {
            RefuseWrites refuse(db(), s("LiberaGympass"), s(write));
            messages().answer(IDYES);
            // ANA has no release on 14 March, so her double click inserts. DORA got one above, so
            // hers deletes.
            w.DBGALUNOSDblClick(s(write) == s("INSERT") ? s("0000000001") : s("0000000004"));
        }
        EXPECT_EQ(lastText(), s("Gravando na tabela !"));
        EXPECT_EQ(lastDetail(), s("LiberaGympass"));
        EXPECT_EQ(db().transactionDepth(), 0);
        EXPECT_EQ(releases(), before);
        QApplication::processEvents();
        EXPECT_EQ(closed.count(), 1);
    }
}

} // namespace

} // namespace personal_dbtest

} // namespace qv::test
