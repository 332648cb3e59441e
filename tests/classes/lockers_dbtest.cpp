/*
 * Checks the locker board, the report on locker holders and the day movement window from stored
 * rows through to what the user gets. A test inserts rows with its fixture's builders, then calls
 * a query function or drives a window built on the same db(), finding widgets by object name. It
 * compares the colours, grid texts, messages, report jobs or written files that come out. Rows
 * have to be inserted before the call that reads them, and later steps of a test build on the
 * rows, messages and jobs left by earlier ones.
 */
#include "classes/lockers.h"
#include "classes/lockerwindows.h"
#include "classtext.h"
#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "platform/ui/radiogroup.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace lockers_dbtest {

namespace {

// The matricula text ties a locker to its holder and payments, so a test must pass the same
// zero-padded string to each builder.
class Lockers : public DbTest {
protected:
    // dueDay is a QVariant so that a test can store a null, a holder without a due day.
    void holder(const char* matricula, const char* nome, QVariant dueDay)
    {
        db::insertRow(
            db(), s("ALUNOS"), { { s("MATRICULA"), s(matricula) }, { s("NOME"), s(nome) }, { s("DIA_VENCIMENTO"), dueDay } });
    }
    // A null matricula makes the locker free.
    void locker(const char* armario, QVariant matricula)
    {
        db::insertRow(db(), s("Armario"), { { s("ARMARIO"), s(armario) }, { s("MATRICULA"), matricula } });
    }
    // A payment names just a year and a month, as text with a two-digit month. The day shown on
    // the board comes from the holder's due day: 31 with 2024 and 01 gives 31/01/2024.
    void paid(const char* matricula, const char* year, const char* month)
    {
        db::insertRow(
            db(), s("RecebArmario"), { { s("MATRICULA"), s(matricula) }, { s("ANO"), s(year) }, { s("MES"), s(month) } });
    }
    // Reads the whole board again on each call and searches it by locker number. An unknown number
    // records a failure but does not stop the test, which goes on with a default row.
    classes::LockerRow rowOf(const char* armario)
    {
        for (const auto& r : classes::lockerRows(db()))
            if (r.armario == s(armario))
                return r;
        ADD_FAILURE() << armario;
        return {};
    }
    // The report's rows come from AlunosAtivos, where the locker is a text on the member's own
    // row, so the report tests need neither locker() nor holder(). The address is the same for
    // everybody, and the label test looks for its street line.
    void activeMember(const char* matricula, const char* nome, const char* armario, const char* email, const char* accepts)
    {
        db::insertRow(db(), s("AlunosAtivos"),
            { { s("MATRICULA"), s(matricula) }, { s("NOME"), s(nome) }, { s("ARMARIO"), s(armario) }, { s("EMAIL"), s(email) },
                { s("RECEBER_EMAIL"), s(accepts) }, { s("ENDERECO"), s("RUA A, 10") }, { s("BAIRRO"), s("CENTRO") },
                { s("CEP"), s("20000-000") }, { s("ESTADO"), s("RJ") } });
    }
    GlobalsOverride state_;
};

TEST_F(Lockers, ColoursAndHintsOfTheBoard)
{
    // A locker stays green up to the due day of the month after the last paid one. With due day 10
    // and December 2023 paid, 10 January is green and 11 January red. Due day 31 has no match in
    // February, so with January paid the 29th is still green and 1 March is red.
    holder("0000000031", "ANA", 31);
    holder("0000000010", "BIA", 10);
    holder("0000000005", "CAIO", 5);
    holder("0000000007", "DINO", QVariant());
    locker("001", s("0000000031"));
    locker("002", s("0000000010"));
    locker("003", s("0000000005")); // no payment
    locker("004", QVariant()); // free
    locker("005", s("0000000007")); // paid, no due day
    // Two payments across a year end: the later one must win as a year and month together.
    // Stopping at December 2023 would turn 29 February red, and joining the highest year to the
    // highest month would give December 2024 and keep 1 March green.
    paid("0000000031", "2023", "12");
    paid("0000000031", "2024", "01");
    paid("0000000010", "2023", "12");
    paid("0000000007", "2024", "01");

    struct Case {
        const char* armario;
        QDate business;
        classes::LockerColour colour;
    };
    const Case cases[] = {
        { "001", QDate(2024, 2, 29), classes::LockerColour::Green },
        { "001", QDate(2024, 3, 1), classes::LockerColour::Red },
        { "002", QDate(2024, 1, 10), classes::LockerColour::Green },
        { "002", QDate(2024, 1, 11), classes::LockerColour::Red },
        { "003", QDate(2024, 1, 1), classes::LockerColour::Red },
        { "004", QDate(2024, 1, 1), classes::LockerColour::Black },
        { "005", QDate(2024, 1, 1), classes::LockerColour::Red },
    };
    for (const Case& c : cases)
        EXPECT_EQ(classes::lockerState(rowOf(c.armario), c.business).colour, c.colour)
            << c.armario << " " << c.business.toString().toStdString();
    EXPECT_EQ(classes::lockerState(rowOf("001"), QDate(2024, 2, 1)).hint, s("0000000031 - ANA\n\rÚltimo mês pago : 31/01/2024"));
    EXPECT_TRUE(classes::lockerState(rowOf("004"), QDate(2024, 2, 1)).hint.isEmpty());

    // One statement fills the board, whatever the number of lockers.
    if (engine() == db::Engine::SQLite) {
        // The statement log exists for SQLite, so other engines skip this check. With five lockers
        // stored, a lookup per locker would show up as extra statements.
        const QStringList run = test::sqliteStatements(db(), [&] { classes::lockerRows(db()); });
        EXPECT_EQ(run.size(), 1) << run.join(u'\n').toStdString();
    }
}

TEST_F(Lockers, TheBoardWindowLeavesTheRestEmpty)
{
    holder("0000000031", "ANA", 31);
    locker("001", s("0000000031"));
    locker("002", QVariant());
    // This number has no row in ALUNOS and no payment: the locker counts as taken and shows red,
    // but there is no name to build a hint from.
    locker("003", s("0000000099"));
    paid("0000000031", "2024", "01");
    // 29 February is the last green day for due day 31 with January paid, so the green expected
    // for panel 1 hangs on this date.
    db::insertRow(db(), s("Caixa"), { { s("DATAABERTURA"), QDate(2024, 2, 29) }, { s("PDR"), 1 } });
    classes::TFRMARMARIO w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    EXPECT_EQ(w.panel(1)->text(), s("001"));
    const auto colour = [&w](int n) { return w.panel(n)->palette().color(QPalette::WindowText); };
    EXPECT_EQ(colour(1), QColor(0, 128, 0));
    EXPECT_EQ(colour(2), QColor(0, 0, 0));
    EXPECT_EQ(colour(3), QColor(255, 0, 0));
    EXPECT_TRUE(w.panel(3)->toolTip().isEmpty()); // a holder not in ALUNOS
    for (int n : { 4, 300, 600 })
        EXPECT_TRUE(w.panel(n)->text().isEmpty()) << n;
    // The anchored pattern counts just the labels named Panel plus digits. All 600 exist although
    // three lockers are stored.
    EXPECT_EQ(w.findChildren<QLabel*>(QRegularExpression(s("^Panel\\d+$"))).size(), 600);
    test::screenshot(w, "armarios.png");
}

TEST_F(Lockers, TheHoldersReportListLabelsAndEmails)
{
    classes::TFRMRELATORIOALUNOSARMARIO w(db());
    // Collects the report jobs so that their number and texts can be checked.
    report::OutputOverride out;
    w.VIDEO_IMPRESSORA(s("V"));
    EXPECT_EQ(messages().shown().last().text, s("Nenhum resultado encontrado !"));
    EXPECT_EQ(messages().shown().last().detail, s("Alunos"));

    // Locker order here runs against the order of insertion, of number and of name, so 005, 010,
    // 020 can only come from sorting by locker.
    activeMember("0000000002", "BETO", "010", "beto@x.com", "Sim");
    activeMember("0000000001", "ANA", "020", "ana@x.com", "Não");
    activeMember("0000000003", "CAIO", "005", "", "Sim");
    activeMember("0000000004", "DANI", " ", "dani@x.com", "Sim"); // no locker
    db::Query q = classes::RELATORIO_ALUNOS(db(), classes::LockerOrder::Locker, false);
    QStringList order;
    while (q.next())
        order << q.text(s("ARMARIO"));
    EXPECT_EQ(order, (QStringList { s("005"), s("010"), s("020") }));

    w.VIDEO_IMPRESSORA(s("V"));
    // A count of one also proves that the earlier call on the empty table produced no job.
    ASSERT_EQ(out->jobs.size(), 1u);
    EXPECT_TRUE(out->last().texts().contains(s("Total de Aluno(s) :  ")));
    EXPECT_TRUE(out->last().texts().contains(s("3")));
    test::savePdf(out->last(), "armarios-lista.pdf");
    // A label printer of the sheet kind.
    db().exec(s("UPDATE Sacvar SET IMPRESSORA_ETIQ = 'Deskjet 600'"));
    // The same VIDEO_IMPRESSORA call prints labels instead of the list while this box is checked.
    w.findChild<QCheckBox*>(s("CBETIQUETA"))->setChecked(true);
    w.VIDEO_IMPRESSORA(s("V"));
    ASSERT_EQ(out->jobs.size(), 2u);
    EXPECT_TRUE(out->last().texts().contains(s("CAIO")));
    test::savePdf(out->last(), "armarios-etiquetas.pdf");

    // The answer is set before the click, because the question comes up while the click is being
    // handled.
    messages().answer(IDNO);
    w.BBNEMAILClick();
    EXPECT_FALSE(w.findChild<QCheckBox*>(s("CBETIQUETA"))->isChecked());
    QFile f(saDir() + s("/email.doc"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // One address is left of four members: ANA does not accept e-mail, CAIO has no address and
    // DANI has no locker. Each address ends with a semicolon and a line break.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), s("beto@x.com;\r\n"));
}

TEST_F(Lockers, TheHoldersLabelsOnATextLabelPrinter)
{
    QTemporaryDir dir;
    // A file path stands in for the printer port, so the bytes sent to it can be read back.
    const QString port = dir.filePath(s("lpt.out"));
    globals().PORTA_IMPRESSORA = port;
    globals().ENDERECO_PORTA_IMPRESSORA = s("0000");
    db().exec(s("UPDATE Sacvar SET IMPRESSORA_ETIQ = :P"), { { s(":P"), s("Padrão IBM") } });
    classes::TFRMRELATORIOALUNOSARMARIO w(db());
    report::OutputOverride out;
    w.findChild<QCheckBox*>(s("CBETIQUETA"))->setChecked(true);
    w.VIDEO_IMPRESSORA(s("I"));
    EXPECT_EQ(messages().shown().last().text, s("Nenhum resultado encontrado !"));
    EXPECT_EQ(messages().shown().last().detail, s("Alunos"));
    // With no holders the port is not even opened for writing.
    EXPECT_FALSE(QFile::exists(port));

    activeMember("0000000002", "BETO", "010", "", "Sim");
    activeMember("0000000003", "CAIO", "005", "", "Sim");
    activeMember("0000000004", "DANI", "", "", "Sim"); // no locker
    // The radio group must select locker order: by number or name BETO would come before CAIO.
    w.findChild<ui::RadioGroup*>(s("RGORDENADO"))->setIndex(2);
    // Drops the message of the empty run, so that the next check sees only what this call shows.
    messages().clear();
    w.VIDEO_IMPRESSORA(s("V"));
    EXPECT_TRUE(messages().shown().isEmpty());
    // On this kind of printer the labels go straight to the port even for "V", and no report job
    // is made.
    EXPECT_TRUE(out->jobs.empty());
    QFile f(port);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    // Four empty lines, then a block per holder in locker order, without his number.
    EXPECT_TRUE(text.startsWith("\r\n\r\n\r\n\r\n\r\nCAIO\r\nRUA A, 10\r\n")) << text.toStdString();
    // A missing BETO would give -1 and fail here too, as CAIO is already known to be present.
    EXPECT_LT(text.indexOf("CAIO"), text.indexOf("BETO"));
    EXPECT_FALSE(text.contains("DANI"));
    EXPECT_FALSE(text.contains("0000000003"));
    EXPECT_TRUE(w.findChild<QWidget*>(s("BBNVIDEO"))->isEnabled());
}

// Gives workstation 2 and user 07 to the window, and builds coupons together with their tenders.
class DayMovement : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().NUMERO_PDR = 2;
        globals().USUARIO_ATUAL = s("07");
        // Workstation 2 has 9 and 11 March, workstation 3 has 12 March. The window is expected to
        // open on 11/03/2024, the latest day of its own workstation and not the latest of all.
        db::insertRow(db(), s("Caixa"), { { s("DATAABERTURA"), QDate(2024, 3, 9) }, { s("PDR"), 2 } });
        db::insertRow(db(), s("Caixa"), { { s("DATAABERTURA"), QDate(2024, 3, 11) }, { s("PDR"), 2 } });
        db::insertRow(db(), s("Caixa"), { { s("DATAABERTURA"), QDate(2024, 3, 12) }, { s("PDR"), 3 } });
    }
    // Writes one LancamentoDiario row holding the sum of the tenders and one RecebimentoDiario row
    // per tender, tied by workstation, number and day. Tenders of 50 and 70 give a coupon of 120.
    void coupon(int pdr, int number, const QDate& day, const char* operacao,
        std::initializer_list<std::pair<const char*, double>> tenders)
    {
        double total = 0;
        for (const auto& t : tenders)
            total += t.second;
        // The coupon number doubles as the minute, so coupon 7 is at 10:07. Numbers must stay
        // below 60, or the QTime is invalid.
        const QDateTime hour(QDate(1899, 12, 30), QTime(10, number));
        db::insertRow(db(), s("LancamentoDiario"),
            { { s("PDR"), pdr }, { s("NumeroSequencial"), number }, { s("DATA_PAGTO"), day }, { s("OPERACAO"), s(operacao) },
                { s("VALOR"), total }, { s("HORA"), hour }, { s("MATRICULA"), s("0000000001") }, { s("OPERADOR"), s("01") } });
        for (const auto& t : tenders)
            db::insertRow(db(), s("RecebimentoDiario"),
                { { s("PDR"), pdr }, { s("NumeroSequencial"), number }, { s("DATA_PAGTO"), day },
                    { s("TipoRecebimento"), s(t.first) }, { s("Valor"), t.second }, { s("HORA"), hour },
                    { s("MATRICULA"), s("0000000001") }, { s("OPERADOR"), s("01") } });
    }
    // Takes the display text of one column, row by row. A null cell becomes an empty string.
    static QStringList column(QTableView* grid, int c)
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->model()->index(r, c).data().toString();
        return out;
    }
    GlobalsOverride state_;
};

TEST_F(DayMovement, WorkstationDateRightsAndTheItemisedView)
{
    db().exec(s("UPDATE Usuarios SET LX_ANTERIORES = 'Não' WHERE CODIGO = '07'"));
    // The UPDATE does nothing when user 07 is absent, so the row is then inserted. Either way the
    // user ends up without the right to earlier days.
    if (db().scalar(s("SELECT COUNT(*) FROM Usuarios WHERE CODIGO = '07'")).toInt() == 0)
        db::insertRow(
            db(), s("Usuarios"), { { s("CODIGO"), s("07") }, { s("NOME"), s("CAIXA") }, { s("LX_ANTERIORES"), s("Não") } });
    coupon(2, 1, QDate(2024, 3, 11), "MENSALIDADE", { { "DINHEIRO", 50 }, { "CARTAO C", 70 } });
    coupon(2, 2, QDate(2024, 3, 11), "PRODUTOS", { { "DINHEIRO", 10 } });
    // This coupon belongs to another workstation and the next one to another day, so neither may
    // appear in the first ledger.
    coupon(3, 7, QDate(2024, 3, 11), "MATRICULA", { { "CHEQUE", 30 } });
    coupon(2, 3, QDate(2024, 3, 10), "ONTEM", { { "DINHEIRO", 5 } });

    classes::TFRMMOVIMENTODODIA w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    auto* date = w.findChild<QLineEdit*>(s("EDTDATA"));
    auto* pdr = w.findChild<QComboBox*>(s("DBCBPDR"));
    auto* ledger = w.findChild<QTableView*>(s("DBGLX"));
    EXPECT_EQ(date->text(), s("11/03/2024"));
    EXPECT_EQ(pdr->currentText(), s("2"));
    EXPECT_EQ(column(ledger, 0), (QStringList { s("1"), s("2") }));

    // Selecting the text first makes the typed digits replace the old date. 10 March lies before
    // the cash day, so the entry is refused and the old date comes back.
    date->selectAll();
    test::type(w, "EDTDATA", s("10032024"));
    EXPECT_EQ(messages().shown().last().text, s("Usuário sem acesso !"));
    EXPECT_EQ(messages().shown().last().detail, s("Data anterior ao do Caixa "));
    EXPECT_EQ(date->text(), s("11/03/2024"));

    auto* itemised = w.findChild<QCheckBox*>(s("CBDESCRIMINADO"));
    itemised->setChecked(true);
    auto* detailed = w.findChild<QTableView*>(s("DBGLXDESCRIMINADO"));
    // Each coupon takes a heading row with an empty tender, then a row per tender: 1 + 2 for
    // coupon 1 and 1 + 1 for coupon 2. The tenders come out sorted, CARTAO C before DINHEIRO,
    // though inserted the other way round.
    EXPECT_EQ(column(detailed, 0), (QStringList { s("1"), s("1"), s("1"), s("2"), s("2") }));
    EXPECT_EQ(column(detailed, 2), (QStringList { QString(), s("CARTAO C"), s("DINHEIRO"), QString(), s("DINHEIRO") }));
    EXPECT_EQ(column(detailed, 1).first(), s("MENSALIDADE"));
    test::screenshot(w, "movimento-descriminado.png");

    pdr->setCurrentIndex(2);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test has to
    // send it for the window to reload.
    emit pdr->activated(2);
    EXPECT_FALSE(itemised->isChecked());
    EXPECT_EQ(column(ledger, 0), QStringList { s("7") });

    date->selectAll();
    test::type(w, "EDTDATA", s("12032024"));
    EXPECT_EQ(date->text(), s("12/03/2024"));
    EXPECT_EQ(ledger->model()->rowCount(), 0);
    test::screenshot(w, "movimento.png");
}

TEST_F(DayMovement, TheKeyboardAloneGoesThroughDaysAndWorkstations)
{
    // Each step of day and workstation has exactly one coupon with its own number, so the ledger
    // tells which pair is loaded.
    coupon(2, 1, QDate(2024, 3, 11), "MENSALIDADE", { { "DINHEIRO", 50 } });
    coupon(2, 4, QDate(2024, 3, 12), "PRODUTOS", { { "DINHEIRO", 10 } });
    coupon(3, 7, QDate(2024, 3, 12), "MATRICULA", { { "CHEQUE", 30 } });
    classes::TFRMMOVIMENTODODIA w(db());
    ASSERT_TRUE(w.ABRE_TABELAS());
    // Key presses go to the focused widget, so the window has to be active before the first one.
    test::activate(w);
    auto* ledger = w.findChild<QTableView*>(s("DBGLX"));
    EXPECT_EQ(test::focused(), s("EDTDATA"));
    EXPECT_EQ(column(ledger, 0), QStringList { s("1") });

    test::press(Qt::Key_A, Qt::ControlModifier);
    test::enter(s("12032024"));
    EXPECT_EQ(w.findChild<QLineEdit*>(s("EDTDATA"))->text(), s("12/03/2024"));
    EXPECT_EQ(test::focused(), s("DBCBPDR"));
    EXPECT_EQ(column(ledger, 0), QStringList { s("4") });

    // A real key press lets the combo box report the change itself, so no signal is sent by hand
    // here.
    test::press(Qt::Key_Down); // workstation 3
    EXPECT_EQ(w.findChild<QComboBox*>(s("DBCBPDR"))->currentText(), s("3"));
    EXPECT_EQ(column(ledger, 0), QStringList { s("7") });
    test::press(Qt::Key_Return);
    EXPECT_EQ(test::focused(), s("EDTDATA"));

    test::tabTo("CBDESCRIMINADO");
    test::press(Qt::Key_Space);
    EXPECT_TRUE(w.findChild<QCheckBox*>(s("CBDESCRIMINADO"))->isChecked());
    EXPECT_EQ(column(w.findChild<QTableView*>(s("DBGLXDESCRIMINADO")), 2), (QStringList { QString(), s("CHEQUE") }));
    test::screenshot(w, "movimento-teclado.png");

    test::tabTo("BBNSAIR");
    test::press(Qt::Key_Return);
    EXPECT_FALSE(w.isVisible());
    // The whole walk, including the change of day, must pass without a single message.
    EXPECT_TRUE(messages().shown().isEmpty());
}

} // namespace

} // namespace lockers_dbtest

} // namespace qv::test
