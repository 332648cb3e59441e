/*
 * Drives the register window of collective classes through its buttons, fields and lists, then
 * checks the rows left in AulasColetivas. The fixture sets the client, branch and user that a new
 * row is stamped with, and adds the employees and the activity that fill the two lists. Classes of
 * several clients share one table and may share a code, so rows are counted by code and client
 * together. The portal tests run the same window with its rows in a second database, while the
 * lists still come from the main one.
 */
#include "classes/classregister.h"
#include "classtext.h"
#include "core/globals.h"
#include "core/paths.h"
#include "members/portal.h"
#include "platform/db/rows.h"
#include "platform/ui/keyboard.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace classregister_dbtest {

namespace {

// The register of collective classes, client 123, on either database.
class ClassRegister : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().NUMERO_CLIENTE = 123;
        globals().FILIAL_ATUAL = s("01");
        globals().USUARIO_ATUAL = s("07");
        ui::installDeskKeys();
        db::insertRow(db(), s("Funcionarios"), { { s("MATRICULA"), s("0000000001") }, { s("NOME"), s("ANA PROF") } });
        // The dismissal date is there to show that the list of teachers does not leave such an
        // employee out.
        db::insertRow(db(), s("Funcionarios"),
            { { s("MATRICULA"), s("0000000002") }, { s("NOME"), s("BETO ANTIGO") }, { s("DATA_DEMISSAO"), QDate(2020, 1, 1) } });
        db::insertRow(db(), s("Atividades"), { { s("CODIGO"), s("03") }, { s("DESCRICAO"), s("GINASTICA LOCALIZADA") } });
    }
    // Gives null when the window refuses to open, so a test checks the pointer before it uses it.
    // The opener is moved on to the window, its callback included.
    std::unique_ptr<classes::TFRMCADASTROAULAS> open(classes::ClassRegisterOpener opener = {})
    {
        auto w = classes::TFRMCADASTROAULAS::open(db(), std::move(opener));
        if (w)
            w->show();
        return w;
    }
    // A list that is not found gives no items, so the comparison fails as an ordinary expectation.
    // choose() has no such check and needs the list to exist.
    static QStringList items(QWidget& w, const char* list)
    {
        QStringList out;
        auto* c = w.findChild<QComboBox*>(s(list));
        for (int i = 0; c && i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    }
    static void choose(QWidget& w, const char* list, int index) { w.findChild<QComboBox*>(s(list))->setCurrentIndex(index); }
    // A class typed in whole with the mouse and keys, then Confirma.
    static void newClass(ui::RegisterWindow& w, const char* code, const char* start, const char* end)
    {
        // The window must not be in the middle of an insert: after a refused Confirma the caller
        // clicks BBNCANCELA before coming here again. Index 0 picks ANA PROF and the only
        // activity, so the tests can name both in what they expect.
        qv::test::click(w, "SBINCLUIR");
        qv::test::type(w, "DBEDTCODIGO", s(code));
        w.setFieldText(s("Descricao"), s("JUMP"));
        w.setFieldText(s("Maximo_Alunos"), s("20"));
        w.setFieldText(s("HORA_INICIAL"), s(start));
        w.setFieldText(s("HORA_FINAL"), s(end));
        choose(w, "DBCBPROFESSOR", 0);
        choose(w, "DBCBATIVIDADE", 0);
        qv::test::click(w, "BBNCONFIRMA");
    }
    // A whole class row, as the register writes it.
    static void addClass(db::Connection& c, const char* code, const char* name, double cliente)
    {
        // Times are stored as date-times on 30 December 1899, the zero day of OLE dates, so 07:00
        // is that day at seven. Rows written on another day would not match what the window
        // stores.
        db::insertRow(c, s("AulasColetivas"),
            { { s("Codigo"), s(code) }, { s("Descricao"), s(name) }, { s("Cliente"), cliente }, { s("Maximo_Alunos"), 10 },
                { s("Funcionario"), s("ANA PROF") }, { s("Atividade"), s("03-GINASTICA") }, { s("Codigo_Atividade"), s("03") },
                { s("HORA_INICIAL"), QDateTime(QDate(1899, 12, 30), QTime(7, 0)) },
                { s("HORA_FINAL"), QDateTime(QDate(1899, 12, 30), QTime(8, 0)) } });
    }
    static int classes(db::Connection& c, const char* code, double cliente)
    {
        return c
            .scalar(s("SELECT COUNT(*) FROM AulasColetivas WHERE Codigo = :C AND Cliente = :K"),
                { { s(":C"), s(code) }, { s(":K"), cliente } })
            .toInt();
    }
    // Gives an empty text when nothing was shown, so a missing message fails the comparison
    // instead of reading the end of an empty list.
    static QString lastText() { return messages().shown().isEmpty() ? QString() : messages().shown().last().text; }

    GlobalsOverride state_;
};

TEST_F(ClassRegister, CodesAreOneClientsAndTimesMakeOneWindow)
{
    // Another academy's class "05" in the same table is none of ours.
    addClass(db(), "05", "OUTRA", 456);
    // The "04" given to the opener must come back in the Recepcionista column of the row saved
    // below, beside the user "07" from the globals.
    auto w = open({ true, s("04"), {} });
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), s("Cadastro de Aulas Coletivas"));
    EXPECT_EQ(w->rowCount(), 0);
    // Every employee, a dismissed one too; activities as code-description.
    EXPECT_EQ(items(*w, "DBCBPROFESSOR"), (QStringList { s("ANA PROF"), s("BETO ANTIGO") }));
    EXPECT_EQ(items(*w, "DBCBATIVIDADE"), QStringList { s("03-GINASTICA LOCALIZADA") });

    // Both values are completed on the way in: the code "5" is stored as "05", and "08.3" is read
    // as 08:30, with the full stop taken as the separator and the missing zero added.
    newClass(*w, "5", "07:30", "08.3");
    EXPECT_TRUE(messages().shown().isEmpty()) << lastText().toStdString();
    EXPECT_EQ(classes(db(), "05", 123), 1);
    // The other client's "05" neither blocks the new one nor is overwritten by it.
    EXPECT_EQ(classes(db(), "05", 456), 1);
    db::Query q(db(), s("SELECT * FROM AulasColetivas WHERE Cliente = 123"));
    ASSERT_TRUE(q.first());
    // The list's text has 23 characters and the first 20 are kept. The code is also stored alone
    // in Codigo_Atividade, so it does not depend on the shortened text.
    EXPECT_EQ(q.text(s("Atividade")), s("03-GINASTICA LOCALIZ")); // cut to the column
    EXPECT_EQ(q.text(s("Codigo_Atividade")), s("03"));
    EXPECT_EQ(q.text(s("Funcionario")), s("ANA PROF"));
    EXPECT_EQ(q.text(s("Usuario")), s("07"));
    EXPECT_EQ(q.text(s("Recepcionista")), s("04"));
    EXPECT_EQ(q.text(s("Filial")), s("01"));
    EXPECT_EQ(q.dateTime(s("HORA_INICIAL")), QDateTime(QDate(1899, 12, 30), QTime(7, 30)));
    EXPECT_EQ(q.dateTime(s("HORA_FINAL")), QDateTime(QDate(1899, 12, 30), QTime(8, 30)));
    EXPECT_EQ(w->windowTitle(), s("Cadastro de Aulas Coletivas"));

    // Our own "05" is taken now.
    qv::test::click(*w, "SBINCLUIR");
    // The taken code is refused as soon as it is typed, before Confirma, and the field is emptied.
    // The insert is still open after that, hence the cancel.
    qv::test::type(*w, "DBEDTCODIGO", s("05"));
    EXPECT_EQ(lastText(), s("Código já Cadastrado !"));
    EXPECT_TRUE(w->codeEdit()->text().isEmpty());
    qv::test::click(*w, "BBNCANCELA");

    struct Case {
        const char* start;
        const char* end;
    };
    // The end must be later than the start: equal times, reversed times, a missing start and an
    // hour past 23 all get the same message, and no row is written.
    for (const Case& c :
        { Case { "18:00", "18:00" }, Case { "19:00", "18:00" }, Case { "", "18:00" }, Case { "25:00", "26:00" } }) {
        messages().clear();
        newClass(*w, "6", c.start, c.end);
        EXPECT_EQ(lastText(), s("Intervalo Inválido !")) << c.start << "-" << c.end;
        EXPECT_EQ(classes(db(), "06", 123), 0) << c.start << "-" << c.end;
        // Cancelled so that the next round begins with a new insert and not with the refused one.
        qv::test::click(*w, "BBNCANCELA");
    }
}

TEST_F(ClassRegister, DeletingAClassKeepsItsBookingsAndTheOtherClients)
{
    // Both clients have a class "01", so a delete that went by code alone would take the other
    // client's row too.
    addClass(db(), "01", "NOSSA", 123);
    addClass(db(), "01", "OUTRA", 456);
    db().exec(s("INSERT INTO FrequenciaAula (Codigo_Aula, Matricula, Cliente) VALUES ('01', '0000000009', 123)"));
    int reloaded = 0;
    auto w = open({ false, QString(), [&] { ++reloaded; } });
    ASSERT_TRUE(w);
    // SBEXCLUIR only puts the window into its deleting state, shown by the title. The row goes at
    // Confirma, with no further question.
    qv::test::click(*w, "SBEXCLUIR");
    EXPECT_EQ(w->windowTitle(), s("EXCLUSÃO DE AULA COLETIVA"));
    qv::test::click(*w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(classes(db(), "01", 123), 0);
    EXPECT_EQ(classes(db(), "01", 456), 1);
    EXPECT_EQ(db().scalar(s("SELECT COUNT(*) FROM FrequenciaAula")).toInt(), 1);
    // Delete on an empty list is refused; closing without classes reloads nothing.
    qv::test::click(*w, "SBEXCLUIR");
    EXPECT_EQ(lastText(), s("Tabela vazia !"));
    w->close();
    EXPECT_EQ(reloaded, 0);
}

TEST_F(ClassRegister, ClosingWithClassesReloadsTheBookingWindowsList)
{
    addClass(db(), "01", "NOSSA", 123);
    int reloaded = 0;
    // Nothing is changed in this window, yet the callback runs once. Together with the test above,
    // where a class was deleted and the callback did not run, this shows that the reload depends
    // on classes being listed at the close and not on an edit.
    auto w = open({ false, QString(), [&] { ++reloaded; } });
    ASSERT_TRUE(w);
    w->close();
    EXPECT_EQ(reloaded, 1);
}

TEST_F(ClassRegister, OnlyAnExactSimKeepsTheClassesInThePortal)
{
    qv::test::SideDatabase portal(engine(), saDir(), s("Mirrowick"), members::portalSchema());
    ASSERT_TRUE(portal.link().write(saPath(s("Mirrowick.udl"))));
    // The portal gets classes of two clients, so the single row expected below shows that the
    // client filter holds there as well.
    addClass(portal.db(), "01", "PORTAL", 123);
    addClass(portal.db(), "02", "DE OUTRA", 456);

    globals().CONTROLE2_AGENDAMENTOAULAPORTAL = s("Sim");
    {
        // The block closes this window before the switch changes, so the second window reads the
        // switch afresh and the two never stand side by side.
        auto w = open();
        ASSERT_TRUE(w);
        ASSERT_EQ(w->rowCount(), 1);
        EXPECT_EQ(w->rowValue(s("Descricao")).toString(), s("PORTAL"));
        EXPECT_EQ(items(*w, "DBCBPROFESSOR").size(), 2); // from the main database
        newClass(*w, "3", "10:00", "11:00");
        EXPECT_EQ(classes(portal.db(), "03", 123), 1);
        // Both databases are checked after each save, since a row written to both would pass a
        // check of the right one alone.
        EXPECT_EQ(classes(db(), "03", 123), 0);
    }
    globals().CONTROLE2_AGENDAMENTOAULAPORTAL = s("sim");
    auto w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->rowCount(), 0);
    newClass(*w, "4", "10:00", "11:00");
    EXPECT_EQ(classes(db(), "04", 123), 1);
    EXPECT_EQ(classes(portal.db(), "04", 123), 0);
}

TEST_F(ClassRegister, APortalThatIsNotThereIsToldAndTheWindowDoesNotOpen)
{
    globals().CONTROLE2_AGENDAMENTOAULAPORTAL = s("Sim");
    qv::test::LoggedErrors logged;
    EXPECT_FALSE(open());
    // An assertion, because the next lines index the list. The first message names the table that
    // could not be opened, and the second follows it.
    ASSERT_EQ(messages().shown().size(), 2);
    EXPECT_EQ(messages().shown()[0].text, s("Abertura de tabela !"));
    EXPECT_EQ(messages().shown()[0].detail, s("AulasColetivas"));
    EXPECT_EQ(messages().shown()[1].text, s("Registro já alocado"));
}

TEST_F(ClassRegister, AClassTypedWithTheKeyboardAlone)
{
    auto w = open();
    ASSERT_TRUE(w);
    // The window has to be active before Tab and Enter can move the focus in it.
    qv::test::activate(*w);
    qv::test::tabTo("SBINCLUIR");
    qv::test::press(Qt::Key_Return);
    ASSERT_EQ(qv::test::focused(), s("DBEDTCODIGO"));
    // Enter takes the value and moves on, so each call below fills the field that the one before
    // it led to. The order of the calls is the tab order of the form.
    qv::test::enter(s("7"));
    EXPECT_EQ(qv::test::focused(), s("DBEDTDESCRICAO"));
    qv::test::enter(s("SPINNING"));
    qv::test::enter(s("25"));
    qv::test::enter(s("07:30"));
    qv::test::enter(s("08.30"));
    EXPECT_EQ(w->fieldText(s("HORA_FINAL")), s("08:30"));
    qv::test::enter(s("10"));
    // The fourth figure is not taken, so "1000" leaves "100" in the field.
    qv::test::keys(s("1000")); // three figures at most
    EXPECT_EQ(w->fieldText(s("TOLERANCIA_SAIDA")), s("100"));
    w->edit(s("TOLERANCIA_SAIDA"))->clear();
    // This Enter is spent on the message and the 0, and the focus stays. The next one leaves the
    // field, which is why two are needed to reach the list of teachers.
    qv::test::press(Qt::Key_Return); // empty: told, and 0 put in
    EXPECT_EQ(lastText(), s("Dado INCORRETO !"));
    EXPECT_EQ(w->fieldText(s("TOLERANCIA_SAIDA")), s("0"));
    qv::test::press(Qt::Key_Return);
    ASSERT_EQ(qv::test::focused(), s("DBCBPROFESSOR"));
    // In a new class nothing is chosen yet, so one Down lands on the first item, ANA PROF, as the
    // saved row confirms.
    qv::test::press(Qt::Key_Down);
    qv::test::press(Qt::Key_Return);
    ASSERT_EQ(qv::test::focused(), s("DBCBATIVIDADE"));
    qv::test::press(Qt::Key_Down);
    qv::test::press(Qt::Key_Return);
    ASSERT_EQ(qv::test::focused(), s("BBNCONFIRMA"));
    qv::test::press(Qt::Key_Return);
    EXPECT_EQ(classes(db(), "07", 123), 1);
    db::Query q(db(), s("SELECT * FROM AulasColetivas"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.text(s("Descricao")), s("SPINNING"));
    EXPECT_EQ(q.integer(s("Maximo_Alunos")), 25);
    EXPECT_EQ(q.integer(s("TOLERANCIA_ENTRADA")), 10);
    EXPECT_EQ(q.integer(s("TOLERANCIA_SAIDA")), 0);
    EXPECT_EQ(q.text(s("Funcionario")), s("ANA PROF"));
    EXPECT_EQ(q.text(s("Codigo_Atividade")), s("03"));
    // The picture is saved only when the environment names a folder; an ordinary run skips it.
    const QByteArray folder = qgetenv("QV_SCREENS");
    if (!folder.isEmpty()) {
        qv::test::settle();
        w->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(s("classregister.png")));
    }
}

} // namespace

} // namespace classregister_dbtest

} // namespace qv::test
