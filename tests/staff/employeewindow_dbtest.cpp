/*
 * Drives the employee form, its query window and its help window over a test database, clicking
 * buttons by object name and then checking titles, recorded messages and stored rows. A test
 * plants its settings and employees first, opens the window, and queues the answer to a question
 * before the click that raises it. The branch, message record, reader factory and file chooser are
 * shared state, so the fixture sets or empties them around each test. The query and help windows
 * live on the test's own stack and bypass open().
 */
#include "../members/fakereaders.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include "core/globals.h"
#include "platform/media/camera.h"
#include "platform/report/output.h"
#include "staff/employeequery.h"
#include "staff/employeewindow.h"

#include "core/clock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace employeewindow_dbtest {

using namespace qv;
using namespace qv::staff;
using qv::test::messages;

namespace {

// One flat colour is enough, because a stored photo is recognised later by its size. JPEG is
// lossy, so comparing pixels would be no sure proof.
QByteArray jpegOf(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return media::encodeJpeg(image);
}

class EmployeeWindow : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().FILIAL_ATUAL = QStringLiteral("01");
        messages().clear();
    }
    // The order matters: the window was built on db(), so it goes before the base takes the
    // fixture down. The reader factory and file chooser are lambdas referring to locals of a test
    // body, which are gone by now, so both are replaced by empty ones before a later test could
    // call them.
    void TearDown() override
    {
        window_.reset();
        media::setIndexReaderFactory({});
        TFRMREFUNCIONARIO::setFileChooser({});
        DbTest::TearDown();
    }

    // Table and column are spliced in because SQL cannot bind identifiers; the value is bound.
    // There is no WHERE, so each row of the table takes the value. The tests call it before
    // open().
    void setting(const char* table, const char* column, const char* value)
    {
        db().exec(QStringLiteral("UPDATE %1 SET %2 = :V").arg(QLatin1String(table), QLatin1String(column)),
            { { ":V", QString::fromUtf8(value) } });
    }

    // The fixture owns the window, so the reference holds until TearDown or a second open(). It is
    // shown at once because Qt reports children of a hidden window as not visible.
    TFRMREFUNCIONARIO& open()
    {
        window_ = std::make_unique<TFRMREFUNCIONARIO>(db());
        window_->show();
        return *window_;
    }

    QLineEdit* edit(const char* column) { return window_->edit(QString::fromLatin1(column)); }

    // Fills what an insert needs, past the number.
    void fill()
    {
        // Dates go in day first and the salary with a decimal comma. Telephone and dismissal date
        // stay untouched, and the first test checks what is stored for them.
        edit("NOME")->setText(QStringLiteral("ANA LIMA"));
        edit("SEXO")->setText(QStringLiteral("F"));
        edit("CEP")->setText(QStringLiteral("20040-002"));
        edit("ENDERECO")->setText(QStringLiteral("RUA A, 10"));
        edit("BAIRRO")->setText(QStringLiteral("CENTRO"));
        edit("DATA_NASCIMENTO")->setText(QStringLiteral("15/03/1990"));
        edit("DATA_ADMISSAO")->setText(QStringLiteral("02/01/2020"));
        edit("CARGO")->setText(QStringLiteral("PROFESSOR"));
        edit("SALARIO")->setText(QStringLiteral("1500,00"));
    }

    QVariant stored(const QString& sql) { return db().scalar(sql); }
    int count(const char* table) { return stored(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(); }

    std::unique_ptr<TFRMREFUNCIONARIO> window_;
};

// With CODIGOSEQ at "Sim" the window gives the number and locks the field: an empty table yields
// 0000000001, and once that row is stored the next insert offers 0000000002. Cancelling the second
// insert must leave one row.
TEST_F(EmployeeWindow, TheFirstEmployeeIsNumberOneWithOnePhotoRow)
{
    setting("Sacvar", "CODIGOSEQ", "Sim");
    TFRMREFUNCIONARIO& w = open();
    test::click(w, "SBINCLUIR");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("INCLUSÃO DE FUNCIONÁRIOS"));
    EXPECT_EQ(edit("MATRICULA")->text(), QStringLiteral("0000000001"));
    EXPECT_FALSE(edit("MATRICULA")->isEnabled());
    EXPECT_EQ(edit("CIDADE")->text(), QStringLiteral("RIO DE JANEIRO"));
    fill();
    test::click(w, "BBNCONFIRMA");
    // The streamed text is evaluated only when the check fails, so back() is not called on the
    // empty list of a passing run.
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().shown().back().text.toStdString();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Funcionários"));
    EXPECT_EQ(count("Funcionarios"), 1);
    EXPECT_EQ(count("FotosFuncionarios"), 1);
    // Empty dates are stored as NULL; the telephone keeps its digits.
    EXPECT_TRUE(stored(QStringLiteral("SELECT DATA_DEMISSAO FROM Funcionarios")).isNull());
    EXPECT_EQ(stored(QStringLiteral("SELECT TELEFONE FROM Funcionarios")).toString().trimmed(), QStringLiteral("021"));
    EXPECT_EQ(stored(QStringLiteral("SELECT ESCOLARIDADE FROM Funcionarios")).toString(), QStringLiteral("01"));

    test::click(w, "SBINCLUIR");
    EXPECT_EQ(edit("MATRICULA")->text(), QStringLiteral("0000000002"));
    test::click(w, "BBNCANCELA");
    EXPECT_EQ(count("Funcionarios"), 1);
}

// With CODIGOSEQ at "Não" the user types the number. 45 is padded to ten digits, matches the
// planted row, and after the message the field holds 0000000046.
TEST_F(EmployeeWindow, ATypedNumberThatExistsIsReplacedByTheNextFreeOne)
{
    setting("Sacvar", "CODIGOSEQ", "Não");
    db().exec(QStringLiteral("INSERT INTO Funcionarios (MATRICULA, NOME) VALUES ('0000000045', 'JOAO')"));
    TFRMREFUNCIONARIO& w = open();
    test::click(w, "SBINCLUIR");
    EXPECT_TRUE(edit("MATRICULA")->isEnabled());
    test::type(w, "DBEDTMATRICULA", QStringLiteral("45"));
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().shown().back().text, QStringLiteral("Matrícula já Cadastrada !"));
    EXPECT_EQ(edit("MATRICULA")->text(), QStringLiteral("0000000046"));
    messages().clear();
    // setText only places the text, so fieldEnter is called by hand to run the check. A free
    // number is accepted and still padded.
    edit("MATRICULA")->setText(QStringLiteral("7"));
    EXPECT_TRUE(w.fieldEnter(QStringLiteral("MATRICULA")));
    EXPECT_EQ(edit("MATRICULA")->text(), QStringLiteral("0000000007"));
}

// Excluir, then No: nothing goes and the next insert is not asked. A stored
// employee whose fields would not pass an insert's checks can still be deleted.
TEST_F(EmployeeWindow, DeletingAsksFirstAndSkipsTheFieldChecks)
{
    db().exec(QStringLiteral("INSERT INTO Funcionarios (MATRICULA, NOME, TIPO) VALUES ('0000000003', 'SEM ENDERECO', 'H')"));
    db().exec(QStringLiteral("INSERT INTO FotosFuncionarios (MATRICULA, FILIAL) VALUES ('0000000003', '01')"));
    TFRMREFUNCIONARIO& w = open();
    test::click(w, "SBEXCLUIR");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("EXCLUSÃO DE FUNCIONÁRIO"));
    messages().answer(IDNO);
    test::click(w, "BBNCONFIRMA");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Funcionários"));
    EXPECT_EQ(count("Funcionarios"), 1);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().back().text, QStringLiteral("Realmente deseja Excluir ?"));
    EXPECT_EQ(messages().shown().back().detail, QStringLiteral("Funcionário"));

    // Emptied so that the count below covers the second attempt alone: one message means the
    // question was asked and no field check spoke up.
    messages().clear();
    test::click(w, "SBEXCLUIR");
    messages().answer(IDYES);
    test::click(w, "BBNCONFIRMA");
    EXPECT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(count("Funcionarios"), 0);
    EXPECT_EQ(count("FotosFuncionarios"), 0);
    EXPECT_EQ(w.mode(), TFRMREFUNCIONARIO::Mode::Browse);
}

TEST_F(EmployeeWindow, AnImportedPhotoIsKeptOnlyByConfirma)
{
    const QByteArray old = jpegOf(60, 80);
    db().exec(QStringLiteral(
        "INSERT INTO Funcionarios (MATRICULA, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, SEXO, CARGO, SALARIO, TIPO, "
        "MENSALIDADE, REPASSE, ESCOLARIDADE, DATA_NASCIMENTO, DATA_ADMISSAO) VALUES ('0000000123', 'JOSE', 'RUA B', "
        "'CENTRO', 'RIO', 'RJ', '20040-002', 'M', 'PROFESSOR', 1000, 'M', 0, 0, '04', '1980-01-01', '2020-01-01')"));
    db().exec(QStringLiteral("INSERT INTO FotosFuncionarios (MATRICULA, FILIAL, FOTO1) VALUES ('0000000123', '01', :F)"),
        { { ":F", QVariant(old) } });
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("nova.jpg"));
    {
        // The block closes the file at its end, which flushes the bytes to disk before the window
        // reads them.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(jpegOf(300, 400));
    }
    TFRMREFUNCIONARIO::setFileChooser([&file](QWidget*) { return file; });
    TFRMREFUNCIONARIO& w = open();
    EXPECT_TRUE(w.photo()->isVisible());
    // Reads the table and not the widget: after an import the screen may show the new picture
    // while the row must keep the old one until Confirma.
    const auto photo = [this] {
        return media::decodeJpeg(db().scalar(QStringLiteral("SELECT FOTO1 FROM FotosFuncionarios")).toByteArray()).size();
    };
    test::click(w, "SBALTERAR");
    test::click(w, "BBNFOTO");
    test::screenshot(w, "employee-photo.png");
    test::click(w, "BBNCANCELA");
    EXPECT_EQ(photo(), QSize(60, 80));
    test::click(w, "SBALTERAR");
    test::click(w, "BBNFOTO");
    test::click(w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(photo(), QSize(300, 400));
    EXPECT_EQ(count("FotosFuncionarios"), 1);
    // Limpa keeps the row without a picture.
    test::click(w, "SBALTERAR");
    test::click(w, "PNLLIMPA");
    test::click(w, "BBNCONFIRMA");
    EXPECT_EQ(count("FotosFuncionarios"), 1);
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT FOTO1 FROM FotosFuncionarios")).isNull());
}

// Employee 0000000123 enrols his finger under "91" and 0000123; the template
// is stored by Confirma.
TEST_F(EmployeeWindow, AnEmployeeEnrolsUnderNinetyOne)
{
    db().exec(QStringLiteral(
        "INSERT INTO Funcionarios (MATRICULA, NOME, ENDERECO, BAIRRO, CIDADE, ESTADO, CEP, SEXO, CARGO, SALARIO, TIPO, "
        "MENSALIDADE, REPASSE, ESCOLARIDADE, DATA_NASCIMENTO, DATA_ADMISSAO) VALUES ('0000000123', 'JOSE', 'RUA B', "
        "'CENTRO', 'RIO', 'RJ', '20040-002', 'M', 'PROFESSOR', 1000, 'M', 0, 0, '04', '1980-01-01', '2020-01-01')"));
    setting("Sacvar2", "LEITOR_BIOMETRICO", "Sim");
    setting("Sacvar2", "Tipo_Leitor", "1");
    FakeIndexReader* reader = nullptr;
    media::setIndexReaderFactory([&reader] {
        auto r = std::make_unique<FakeIndexReader>(ReaderPlan {});
        reader = r.get();
        return r;
    });
    TFRMREFUNCIONARIO& w = open();
    test::click(w, "SBALTERAR");
    test::click(w, "BBNCAPTURADIGITAL");
    // The code is "91" followed by the last seven digits of the number: 0000000123 gives 0000123,
    // hence 910000123.
    EXPECT_EQ(globals().CODIGO_DIGITAL, QStringLiteral("910000123"));
    EXPECT_EQ(PREFIXO_DIGITAL(), QStringLiteral("00"));
    EXPECT_EQ(globals().MODO_CAPTURA_DIGITAL, QStringLiteral("1"));
    test::click(w, "BBNCONFIRMA");
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DIGITAL FROM Funcionarios")).toString(), QStringLiteral("NOVA"));
    // Mode and prefix are shared beyond this window, so Confirma has to reset them; otherwise the
    // next capture would start from this employee's values.
    EXPECT_EQ(globals().MODO_CAPTURA_DIGITAL, QStringLiteral("0"));
    EXPECT_TRUE(PREFIXO_DIGITAL().isEmpty());
}

// Confirma stops an hourly employee who has no hours and offers to enter them. Yes leads to the
// hour fields and stores nothing yet; once a time is typed and BBNRETORNA clicked, a second
// Confirma saves without asking.
TEST_F(EmployeeWindow, AnHourlyEmployeeWithoutHoursIsAskedForThem)
{
    TFRMREFUNCIONARIO& w = open();
    test::click(w, "SBINCLUIR");
    edit("MATRICULA")->setText(QStringLiteral("0000000009"));
    fill();
    // The button is found by its position among the window's radio buttons, so one added ahead of
    // it would shift this to another choice.
    const auto radios = w.findChildren<QRadioButton*>();
    radios.at(1)->setChecked(true); // Horista
    EXPECT_TRUE(w.findChild<QToolButton*>(QStringLiteral("BBNHORAS"))->isEnabled());
    messages().answer(IDYES);
    test::click(w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().texts().contains(QStringLiteral("Nenhuma hora selecionada. Deseja cadastrar agora?")));
    EXPECT_EQ(count("Funcionarios"), 0);
    // A day nobody filled shows 00:00 but is stored as NULL, which the last check asks of
    // SEGUNDA_HORA.
    EXPECT_EQ(edit("DOMINGO_HORA")->text(), QStringLiteral("00:00"));
    edit("TERCA_HORA")->setText(QStringLiteral("04.30"));
    test::click(w, "BBNRETORNA");
    messages().clear();
    test::click(w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TIPO FROM Funcionarios")).toString(), QStringLiteral("H"));
    EXPECT_EQ(db::dateTimeFromDatabase(db().scalar(QStringLiteral("SELECT TERCA_HORA FROM Funcionarios"))).time(), QTime(4, 30));
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT SEGUNDA_HORA FROM Funcionarios")).isNull());
}

// ---------------------------------------------------------------- query window

TEST_F(EmployeeWindow, TheQueryRefusesARangeBackwardsAndAFalseBirthday)
{
    // Numbers are padded to ten digits so that text order and number order agree. Each employee is
    // born on 10 February, which the birthday part below depends on.
    for (int i = 1; i <= 15; ++i)
        db().exec(QStringLiteral("INSERT INTO Funcionarios (MATRICULA, NOME, CARGO, SALARIO, TERCERIZADO, DATA_NASCIMENTO) "
                                 "VALUES (:M, :N, 'PROFESSOR', 100, 0, '1990-02-10')"),
            { { ":M", QString::number(i).rightJustified(10, u'0') }, { ":N", QStringLiteral("NOME %1").arg(i) } });
    report::OutputOverride output;
    TFRMCONSULTAFUNCIONARIO q(db());
    q.show();
    test::type(q, "EDTCODIGOINICIAL", QStringLiteral("12"));
    test::type(q, "EDTCODIGOFINAL", QStringLiteral("5"));
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().shown().back().text, QStringLiteral("Intervalo Inválido !"));
    EXPECT_TRUE(q.findChild<QLineEdit*>(QStringLiteral("EDTCODIGOFINAL"))->text().isEmpty());

    messages().clear();
    q.findChild<QLineEdit*>(QStringLiteral("EDTCODIGOINICIAL"))->setEnabled(true);
    q.findChild<QLineEdit*>(QStringLiteral("EDTCODIGOINICIAL"))->clear();
    test::type(q, "EDTCODIGOINICIAL", QStringLiteral("5"));
    test::type(q, "EDTCODIGOFINAL", QStringLiteral("12"));
    EXPECT_TRUE(messages().shown().isEmpty());
    q.VIDEO_IMPRESSORA(QStringLiteral("V"));
    ASSERT_EQ(output->jobs.size(), 1u);
    const QStringList texts = output->last().texts();
    EXPECT_TRUE(texts.contains(QStringLiteral("0000000005")));
    EXPECT_TRUE(texts.contains(QStringLiteral("0000000012")));
    EXPECT_FALSE(texts.contains(QStringLiteral("0000000013")));
    EXPECT_FALSE(texts.contains(QStringLiteral("0000000004")));

    // 29/02 is no day of a year that is not a leap year.
    ClockOverride clock(QDate(2025, 3, 1));
    // Index 1 is February, as the list counts from 0, and the clock puts the current year at 2025,
    // when that month has 28 days. Day 29 is refused before anything is printed, so the job count
    // stays at 1.
    q.findChild<QComboBox*>(QStringLiteral("COBMES"))->setCurrentIndex(1);
    q.findChild<QLineEdit*>(QStringLiteral("EDTINICIAL"))->setText(QStringLiteral("29"));
    q.findChild<QLineEdit*>(QStringLiteral("EDTFINAL"))->setText(QStringLiteral("29"));
    messages().clear();
    q.VIDEO_IMPRESSORA(QStringLiteral("V"));
    ASSERT_FALSE(messages().shown().isEmpty());
    EXPECT_EQ(messages().shown().back().detail, QStringLiteral("Dia inicial"));
    EXPECT_EQ(output->jobs.size(), 1u);

    // A day range backwards is refused; a good one lists the birthdays.
    q.findChild<QLineEdit*>(QStringLiteral("EDTINICIAL"))->setText(QStringLiteral("10"));
    // Days 10 and 05 both exist in February, so it is their order that is refused. The earlier
    // refusal is still recorded, hence the look at the newest message.
    q.findChild<QLineEdit*>(QStringLiteral("EDTFINAL"))->setText(QStringLiteral("05"));
    q.VIDEO_IMPRESSORA(QStringLiteral("V"));
    EXPECT_EQ(messages().shown().back().detail, QStringLiteral("DIA final Menor que DIA inicial!"));
    q.findChild<QLineEdit*>(QStringLiteral("EDTINICIAL"))->setText(QStringLiteral("01"));
    q.findChild<QLineEdit*>(QStringLiteral("EDTFINAL"))->setText(QStringLiteral("28"));
    q.VIDEO_IMPRESSORA(QStringLiteral("V"));
    ASSERT_EQ(output->jobs.size(), 2u);
    EXPECT_TRUE(output->last().texts().contains(QStringLiteral("Consulta de Aniversariante(s) - Funcionário(s)")));
    EXPECT_TRUE(output->last().texts().contains(QStringLiteral("NOME 15")));
}

// An e-mail list of employees without any address still asks; none listed at all is told.
TEST_F(EmployeeWindow, TheMailingListGoesThroughTheHandOverFile)
{
    db().exec(QStringLiteral("INSERT INTO Funcionarios (MATRICULA, NOME, CARGO, TERCERIZADO, EMAIL) VALUES "
                             "('0000000001', 'A', 'X', 0, 'a@x.com'), ('0000000002', 'B', 'X', 0, NULL)"));
    TFRMCONSULTAFUNCIONARIO q(db());
    q.show();
    // The answer is No, yet the file is expected with its content, so it does not depend on
    // sending. The employee whose address is NULL leaves no empty entry: one address and its
    // semicolon are the whole text.
    messages().answer(IDNO);
    test::click(q, "BBNEMAIL");
    EXPECT_TRUE(messages().texts().contains(QStringLiteral("Deseja Enviar e-mail(s) ?")));
    QFile f(QDir(saDir()).filePath(QStringLiteral("email.doc")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed(), QStringLiteral("a@x.com;"));

    messages().clear();
    // Both employees have TERCERIZADO 0, so the checked box leaves an empty result. Comparing the
    // whole list of messages also proves that the question about sending was not asked.
    q.findChild<QCheckBox*>(QStringLiteral("CBTERCERIZADO"))->setChecked(true);
    test::click(q, "BBNEMAIL");
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Nenhum resultado encontrado !") });
}

// The first page offers just the way forward and the last just the way back, so each click swaps
// which button is visible.
TEST_F(EmployeeWindow, HelpTurnsItsPages)
{
    TFRMREAJUDAFUNC help;
    help.show();
    auto* next = help.findChild<QToolButton*>(QStringLiteral("BBNPROXIMO"));
    auto* previous = help.findChild<QToolButton*>(QStringLiteral("BBNANTERIOR"));
    EXPECT_TRUE(next->isVisible());
    EXPECT_FALSE(previous->isVisible());
    test::click(help, "BBNPROXIMO");
    EXPECT_FALSE(next->isVisible());
    EXPECT_TRUE(previous->isVisible());
    test::click(help, "BBNANTERIOR");
    EXPECT_TRUE(next->isVisible());
}

} // namespace

} // namespace employeewindow_dbtest
