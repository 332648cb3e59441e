/*
 * Checks the cash-desk conference reports and the itemised operator closing by filling the tables
 * with known amounts and comparing the texts of the laid-out pages. Two tests call conferenceData
 * and hand its result to a layout function; the others press the buttons of real windows and read
 * what reached output_ and messages(). Conference supplies the rows and the reading of a page, and
 * ConferenceWindows adds the main window that the report windows need. Rows must be in the tables
 * before data is read or a report button is clicked, since a report already built does not follow
 * later changes.
 */
#include "cashfixture.h"

#include "cashregister/closingreport.h"
#include "cashregister/conference.h"
#include "cashregister/conferencewindow.h"
#include "cashregister/operatorclosingwindow.h"
#include "frame/login.h"
#include "frame/mainwindow.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "platform/ui/functionwindows.h"
#include "support/progressbox.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace conference_dbtest {

using namespace qv::test::cashdesk;
using qv::test::click;

namespace {

const QDate kDay(2026, 12, 11);

// The amounts written by these helpers are small and regular so that a printed total can be worked
// out by hand; changing one default moves the expected values of several tests at once.
class Conference : public qv::test::CashDayTest {
protected:
    void SetUp() override
    {
        CashDayTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO SÃO");
    }
    // A register of the day: each income 10, the handed-over means 1 to 5.
    void dayRegister(int pdr, const char* op, bool finished, double opening = 0)
    {
        // TERMINO carries the state that the day totals depend on, 1 for a closed register and 0
        // for one still running. The closing date and hour are filled in both cases, so an
        // unfinished register differs from a finished one by this column alone.
        db::Values v { { QStringLiteral("OPERADOR"), QString::fromUtf8(op) }, { QStringLiteral("TERMINO"), finished ? 1 : 0 },
            { QStringLiteral("SALDO_INICIAL"), opening }, { QStringLiteral("DATAFECHAMENTO"), kDay },
            { QStringLiteral("HORAFINAL"), QDateTime(kDay, QTime(18, 30)) } };
        for (const char* c : { "SUPRIMENTO", "MATRICULA", "MEDICA", "FUNCIONAL", "REAVALIACAOFUNCIONAL", "NUTRICIONISTA",
                 "MENSAL", "PLANO", "SHOP", "ARMARIO", "OUTROS", "BAIXA_PENDENCIA", "SANGRIA", "SANGRIAFECHAMENTO", "ESTORNO" })
            v.append({ QString::fromLatin1(c), 10.0 });
        int n = 1;
        // The means get different amounts, cash 1, cheque 2, card 3, recurring 4 and pending 5, so
        // a means left out of the sum can be told from the result: 15 in full, but 11 without the
        // recurring one.
        for (const char* c : { "DINHEIRO_OP", "CHEQUE_OP", "CARTAO_OP", "Recorrente_OP", "PENDENCIA_OP" })
            v.append({ QString::fromLatin1(c), double(n++) });
        addRegister(pdr, kDay, v);
    }
    // Writes one payment of the day. The receptionist also goes into OPERADOR, so a receipt looks
    // the same whichever of the two columns a query groups by; pdr lets a test place receipts on
    // workstations that have no register row.
    void receipt(const char* receptionist, const char* kind, double value, int pdr = 1)
    {
        db::insertRow(db(), QStringLiteral("Formarecebe"),
            { { QStringLiteral("DATA_PAGTO"), kDay }, { QStringLiteral("RECEPCIONISTA"), QString::fromUtf8(receptionist) },
                { QStringLiteral("TIPO_RECEBIMENTO"), QString::fromUtf8(kind) }, { QStringLiteral("VALOR"), value },
                { QStringLiteral("PDR"), pdr }, { QStringLiteral("OPERADOR"), QString::fromUtf8(receptionist) } });
    }
    // No workstation is stored with a withdrawal, only the day and the receptionist. The
    // description matters to the sums: the receptionist report leaves out one that reads
    // FECHAMENTO DE OPERADOR.
    void withdrawal(const char* receptionist, double value, const char* description = "TROCO")
    {
        db::insertRow(db(), QStringLiteral("Sangria"),
            { { QStringLiteral("DATASANGRIA"), kDay }, { QStringLiteral("RECEPCIONISTA"), QString::fromUtf8(receptionist) },
                { QStringLiteral("VALOR"), value }, { QStringLiteral("DESCRICAO"), QString::fromUtf8(description) } });
    }
    // Reads a page as a flat list of texts, where an amount comes straight after its caption. nth
    // counts equal captions from 0, so with two register blocks before the day block, 2 picks the
    // day's amount.
    static QString after(const report::Document& d, const QString& caption, int nth = 0)
    {
        const QStringList t = d.texts();
        int seen = 0;
        // Stopping one short of the end keeps t[i + 1] in range, so a caption that is the last
        // text counts as not found. seen goes up only on a match, because && does not evaluate its
        // right side otherwise.
        for (qsizetype i = 0; i + 1 < t.size(); ++i)
            if (t[i] == caption && seen++ == nth)
                return t[i + 1];
        // A missing caption gives a text that names it, so a failed comparison tells an absent
        // line from a wrong amount.
        return QStringLiteral("<no %1>").arg(caption);
    }
    // The pages as a person sees them, kept when QV_SCREENS names a folder.
    void keep(const report::Document& d, const QString& name)
    {
        const QString folder = qEnvironmentVariable("QV_SCREENS");
        // The result is dropped on purpose: these files are for looking at, and a folder that
        // cannot be written does not fail the test. Limiting it to one engine keeps runs on other
        // engines from writing the same file names.
        if (!folder.isEmpty() && engine() == db::Engine::SQLite)
            (void)report::writePdf(d, QDir(folder).filePath(name + QStringLiteral(".pdf")));
    }
};

// Prints the same day twice, first with one of the workstation's registers still open and then
// with both closed, to show that the TOTAL DO CAIXA block appears only in the second print.
TEST_F(Conference, TheDayTotalsWaitForTheLastRegisterToClose)
{
    dayRegister(1, "01", true, 50);
    // The opening balance of 7 differs from the first register's 50 so that the day block shows
    // which one it takes: adding both would give 57 instead of 50.
    dayRegister(1, "02", false, 7);
    dayRegister(2, "03", true); // another workstation
    auto data = conferenceData(db(), kDay, 1, false);
    ASSERT_TRUE(data);
    // Two of the three registers belong to workstation 1; the one on workstation 2 must stay out,
    // or the day totals below would hold a third set of amounts.
    ASSERT_EQ(data->registers.size(), 2);
    report::Document open = TFRMREIMPCONFERENCIA::registerLayout(*data, QStringLiteral("11/12/2026"), 1);
    EXPECT_FALSE(open.texts().contains(QStringLiteral("TOTAL DO CAIXA")));
    EXPECT_EQ(after(open, QStringLiteral("Operador :")), QStringLiteral("01 ANA"));
    EXPECT_EQ(after(open, QStringLiteral("Data e Hora do Fechamento :")), QStringLiteral("11/12/2026 18:30"));
    // 50 + supply 10 + eleven incomes of 10 less the withdrawal 10.
    EXPECT_EQ(after(open, QStringLiteral("Total do Caixa")), QStringLiteral("R$ 160,00"));
    // The handed-over total counts the recurring means (1+2+3+4+5).
    EXPECT_EQ(after(open, QStringLiteral("Total")), QStringLiteral("R$ 15,00"));
    // The drawer is the 160,00 above less one further 10 among the outgoing columns, hence 150,00.
    EXPECT_EQ(after(open, QStringLiteral("Gaveta")), QStringLiteral("R$ 150,00"));

    // With no WHERE this closes every register, which for workstation 1 means operator 02. The
    // data must then be read again, since the earlier result still holds the open state.
    db().exec(QStringLiteral("UPDATE Caixa SET TERMINO = 1"));
    data = conferenceData(db(), kDay, 1, false);
    const report::Document closed = TFRMREIMPCONFERENCIA::registerLayout(*data, QStringLiteral("11/12/2026"), 1);
    keep(closed, QStringLiteral("29-conferencia"));
    ASSERT_TRUE(closed.texts().contains(QStringLiteral("TOTAL DO CAIXA")));
    // The day: the first opening balance, both registers' sums.
    EXPECT_EQ(after(closed, QStringLiteral("Saldo Inicial"), 2), QStringLiteral("R$50,00"));
    // Each register adds 110 net, 10 supply and 110 income less 10 withdrawn, and the opening
    // balance counts once: 50 + 110 + 110 = 270. The handed-over means double to 30, and the
    // drawer loses 10 for each register, 270 - 20 = 250.
    EXPECT_EQ(after(closed, QStringLiteral("Total do Caixa"), 2), QStringLiteral("R$ 270,00"));
    EXPECT_EQ(after(closed, QStringLiteral("Total"), 2), QStringLiteral("R$ 30,00"));
    EXPECT_EQ(after(closed, QStringLiteral("Gaveta"), 2), QStringLiteral("R$ 250,00"));

    // A workstation without registers and a day without registers both give an empty result, which
    // a caller has to test before using it.
    EXPECT_FALSE(conferenceData(db(), kDay, 3, false));
    EXPECT_FALSE(conferenceData(db(), kDay.addDays(1), 1, false));
}

// Receipts are spread over workstations 1, 2 and 3 while the data is asked for workstation 1, so
// the totals come out right only if the receptionist part ignores the workstation. The last
// argument of conferenceData is true here, unlike in the register test.
TEST_F(Conference, ReceptionistsNetOfTheirWithdrawalsOnEveryWorkstation)
{
    dayRegister(1, "01", true);
    receipt("01", "D", 100);
    receipt("01", "A", 40, 2);
    receipt("01", "P", 30);
    receipt("02", "C", 60, 3);
    withdrawal("01", 25);
    // The 500 taken at an operator's closing is not a withdrawal of the receptionist's day. Were
    // it counted, the Sangria line would read 525 and the net would fall below zero.
    withdrawal("01", 500, "FECHAMENTO DE OPERADOR");
    const auto data = conferenceData(db(), kDay, 1, true);
    ASSERT_TRUE(data);
    const report::Document d = TFRMREIMPCONFERENCIA::receptionistLayout(*data, QStringLiteral("11/12/2026"));
    keep(d, QStringLiteral("29-conferencia-recepcionista"));
    const QStringList t = d.texts();
    EXPECT_TRUE(t.contains(QStringLiteral("Pendência")));
    EXPECT_EQ(after(d, QStringLiteral("Cartao")), QStringLiteral("R$40,00"));
    // Receptionist 01 has 100 cash, 40 by card on workstation 2 and 30 pending, 170 in all; less
    // the 25 withdrawn, the net is 145.
    EXPECT_EQ(after(d, QStringLiteral("Total por Recepcionista"), 0), QStringLiteral("R$170,00"));
    EXPECT_EQ(after(d, QStringLiteral("Sangria"), 0), QStringLiteral("R$25,00"));
    EXPECT_EQ(after(d, QStringLiteral("Total Líquido"), 0), QStringLiteral("R$145,00"));
    // Without withdrawals: nothing taken, the net is the total.
    EXPECT_EQ(after(d, QStringLiteral("Sangria"), 1), QStringLiteral("R$0,00"));
    EXPECT_EQ(after(d, QStringLiteral("Total Líquido"), 1), QStringLiteral("R$60,00"));
    // The day adds both receptionists, 170 + 60 = 230, and their nets, 145 + 60 = 205. The day's
    // net is the third Total Líquido on the page, after one for each receptionist.
    EXPECT_EQ(after(d, QStringLiteral("Total do dia")), QStringLiteral("R$230,00"));
    EXPECT_EQ(after(d, QStringLiteral("Total Líquido"), 2), QStringLiteral("R$205,00"));
}

// The windows, on a main window as the desk has it.
class ConferenceWindows : public Conference {
protected:
    void SetUp() override
    {
        Conference::SetUp();
        // The main window is given the database, so the base SetUp has to come first. The globals
        // are set after FormShow so that the tests' values stand, and the message list is emptied
        // so that a test counts its own messages alone.
        main_ = std::make_unique<frame::TFRMSAPRINCIPAL>();
        ASSERT_TRUE(main_->FormShow(&db()));
        globals().NUMERO_PDR = 1;
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO SÃO");
        messages().clear();
    }
    void TearDown() override
    {
        // The main window goes before the base class takes the fixture down, because it was shown
        // with a pointer to the fixture's database. Report windows are locals of the tests and are
        // gone by then.
        main_.reset();
        Conference::TearDown();
    }
    // The window is shown, not just built, because isVisible is false for the children of a hidden
    // window. The caller owns it and must let it go before TearDown destroys the main window it
    // refers to.
    template <class W> std::unique_ptr<W> window()
    {
        ui::WindowContext context { *main_, db() };
        auto w = std::make_unique<W>(context);
        w->show();
        return w;
    }
    void shoot(QWidget& w, const QString& name)
    {
        const QString folder = qEnvironmentVariable("QV_SCREENS");
        if (!folder.isEmpty() && engine() == db::Engine::SQLite)
            w.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
    std::unique_ptr<frame::TFRMSAPRINCIPAL> main_;
    // Collects the reports that the windows send out, so nothing waits on a preview or a printer.
    // Jobs add up within a test: a second report makes the count 2, and last() gives the newest.
    report::OutputOverride output_;
};

// The day's register is on workstation 2, so the request made before choosing 2 finds nothing, and
// the same date then gives one job. Both ways out are covered: BBNVIDEO for the empty answer and
// BBNIMPRIME for a job that is not marked as previewed.
TEST_F(ConferenceWindows, RegisterConferenceTakesTheWorkstationNumberAndTheDate)
{
    dayRegister(2, "01", true, 5);
    auto w = window<TFRMRECONFERENCIA>();
    shoot(*w, QStringLiteral("29-TFRMRECONFERENCIA"));
    auto* date = w->findChild<QLineEdit*>(QStringLiteral("EDTDATA"));
    EXPECT_FALSE(w->findChild<QCheckBox*>(QStringLiteral("CBCONTROLERECEPCIONISTA"))->isVisible());
    date->setText(QStringLiteral("11/12/2026"));
    click(*w, "BBNVIDEO");
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Nenhum resultado encontrado !") });
    EXPECT_TRUE(output_->jobs.empty());

    messages().clear();
    w->findChild<QComboBox*>(QStringLiteral("DBCBPDR"))->setCurrentText(QStringLiteral("2"));
    click(*w, "BBNIMPRIME");
    EXPECT_TRUE(messages().shown().isEmpty());
    ASSERT_EQ(output_->jobs.size(), 1u);
    EXPECT_FALSE(output_->jobs[0].previewed);
    EXPECT_TRUE(output_->last().texts().contains(QStringLiteral("PDR : 2")));
    // A finished run has to leave the buttons usable, or the window could print once and no more.
    EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("BBNVIDEO"))->isEnabled());

    // A date that is not one is refused on Enter and keeps the focus.
    date->setText(QStringLiteral("31/02/2026"));
    date->setFocus();
    QTest::keyClick(date, Qt::Key_Return);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Dado INCORRETO !"));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Data"));
}

// The day's report is laid out under the progress box: Cancela gives the
// window back with nothing shown and nothing said, and it runs again.
TEST_F(ConferenceWindows, TheLayoutRunsUnderTheProgressBoxAndStopsAtCancela)
{
    dayRegister(2, "01", true, 5);
    auto w = window<TFRMRECONFERENCIA>();
    w->findChild<QLineEdit*>(QStringLiteral("EDTDATA"))->setText(QStringLiteral("11/12/2026"));
    w->findChild<QComboBox*>(QStringLiteral("DBCBPDR"))->setCurrentText(QStringLiteral("2"));
    {
        // The callback answers true to whatever the box shows, which cancels the run. The inner
        // block ends the watch before the second click, which must run to its end undisturbed.
        test::ProgressBoxWatch box([](const QString&) { return true; });
        click(*w, "BBNVIDEO");
        ASSERT_FALSE(box.seen.isEmpty());
        EXPECT_TRUE(box.seen.front().startsWith(QStringLiteral("Conferência de Movimento de Caixa | ")))
            << box.seen.front().toStdString();
    }
    EXPECT_TRUE(output_->jobs.empty());
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("BBNVIDEO"))->isEnabled());
    EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("BBNIMPRIME"))->isEnabled());
    // A cancelled run must also clear the progress state, not just enable the buttons again; the
    // second click then shows that a complete report can still be made.
    EXPECT_FALSE(progress::underWay());
    click(*w, "BBNVIDEO");
    ASSERT_EQ(output_->jobs.size(), 1u);
    EXPECT_TRUE(output_->last().texts().contains(QStringLiteral("PDR : 2")));
}

TEST_F(ConferenceWindows, ItemisedConferenceOfAnyOperator)
{
    auto w = window<TFRMRECONFERENCIADESCRIMINADO>();
    auto* operators = w->findChild<QComboBox*>(QStringLiteral("CBOPERADORES"));
    ASSERT_EQ(operators->count(), 3);
    EXPECT_EQ(operators->itemText(2), QStringLiteral("03 - CÉLIA"));
    w->findChild<QLineEdit*>(QStringLiteral("EDTDATA"))->setText(QStringLiteral("11/12/2026"));
    // Neither receipts nor a register exist for the day yet, so this first request ends in the
    // message. The rows follow afterwards in the same window, which shows that it reads the tables
    // at each click.
    click(*w, "BBNVIDEO");
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Nenhum resultado encontrado !") });

    messages().clear();
    db::insertRow(db(), QStringLiteral("ALUNOS"),
        { { QStringLiteral("MATRICULA"), QStringLiteral("0000000001") },
            { QStringLiteral("NOME"), QStringLiteral("ANA SOUZA") } });
    db::insertRow(db(), QStringLiteral("Cartao"),
        { { QStringLiteral("CODIGO"), QStringLiteral("01") }, { QStringLiteral("DESCRICAO"), QStringLiteral("VISA") } });
    // Both amounts are written as double literals because the list needs two tuples of one type.
    // The rows carry operator 03 but user 99, so finding them under CÉLIA shows that the report
    // goes by OPERADOR.
    for (const auto& [kind, value, card] : { std::tuple { "D", 50.0, 0.0 }, std::tuple { "A", 100.0, 100.0 } })
        db::insertRow(db(), QStringLiteral("Formarecebe"),
            { { QStringLiteral("DATA_PAGTO"), kDay }, { QStringLiteral("MATRICULA"), QStringLiteral("0000000001") },
                { QStringLiteral("TIPO_RECEBIMENTO"), QString::fromLatin1(kind) },
                { QStringLiteral("OPERADOR"), QStringLiteral("03") }, { QStringLiteral("USUARIO"), QStringLiteral("99") },
                { QStringLiteral("VALOR"), value }, { QStringLiteral("VALOR_CARTAO"), card },
                { QStringLiteral("CARTAO"), QStringLiteral("01") }, { QStringLiteral("OPERACAO"), QStringLiteral("MENSAL") } });
    addRegister(1, kDay, { { QStringLiteral("OPERADOR"), QStringLiteral("03") }, { QStringLiteral("DINHEIRO_OP"), 50.0 } });
    operators->setCurrentIndex(2);
    w->findChild<QCheckBox*>(QStringLiteral("CBFORMADERECEIMENTODESCRIMINADO"))->setChecked(true);
    shoot(*w, QStringLiteral("29-TFRMRECONFERENCIADESCRIMINADO"));
    click(*w, "BBNVIDEO");
    EXPECT_TRUE(messages().shown().isEmpty());
    ASSERT_EQ(output_->jobs.size(), 1u);
    const report::Document& d = output_->last();
    keep(d, QStringLiteral("29-conferencia-descriminada"));
    EXPECT_TRUE(d.texts().contains(QStringLiteral("Caixa do Dia : 11/12/2026")));
    EXPECT_EQ(after(d, QStringLiteral("Operador :")), QStringLiteral("03 - CÉLIA"));
    // With the means itemised, the card receipt stands under the name looked up for card 01. The
    // 150,00 below is the 50 in cash plus these 100.
    EXPECT_EQ(after(d, QStringLiteral("VISA")), QStringLiteral("R$ 100,00"));
    EXPECT_TRUE(d.texts().contains(QStringLiteral("R$ 150,00")));
}

TEST_F(ConferenceWindows, TheOperatorClosingShowsTheItemisedReport)
{
    ASSERT_EQ(open("01 - ANA", kDay, 10), db::PostingResult::Committed);
    // The setting and the supply are in place before the window opens. The supply goes straight
    // into its table without being posted on the register, so its 20 appears in the report's
    // supply total.
    db().exec(QStringLiteral("UPDATE Sacvar SET FECHAMENTO_DESC = 'Sim'"));
    db::insertRow(db(), QStringLiteral("Suprimento"),
        { { QStringLiteral("NumeroSequencial"), 7 }, { QStringLiteral("DATASUPRIMENTO"), kDay },
            { QStringLiteral("VALOR"), 20.0 }, { QStringLiteral("DESCRICAO"), QStringLiteral("TROCO") },
            { QStringLiteral("OPERADOR"), QStringLiteral("01") } });
    globals().JANELAS_ABERTAS = 0;
    globals().CONTROLE_NUMEROVIAS = 0;
    globals().ENDERECO_PORTA_IMPRESSORA = QStringLiteral("0000");
    // The login after a closing and the question about the money handed over would each wait for a
    // person. Both are replaced by answers in code; the previous question is copied first, since
    // ask is a reference and assigning to it changes the shared one.
    frame::TFRMSAPRINCIPAL::setLoginRunner([](frame::TFRMSAPRINCIPAL&) {});
    auto& ask = TFRMSUBFECHAMENTODEOPERADOR::askHandOver();
    const auto dialog = ask;
    ask = [](const CashRow& row, QWidget*) { return std::optional<HandOver>(wholeHandOver(row, Money())); };

    auto w = window<TFRMSUBFECHAMENTODEOPERADOR>();
    auto* simulate = w->findChild<QToolButton*>(QStringLiteral("BBSIMULADO"));
    ASSERT_TRUE(simulate->isVisible());
    simulate->click();
    ASSERT_EQ(output_->jobs.size(), 1u);
    EXPECT_TRUE(output_->last().texts().contains(QStringLiteral("Relatório Fechamento de Operador(SIMULADO)")));
    keep(output_->last(), QStringLiteral("29-fechamento-simulado"));

    // The simulation comes first and the real closing follows in the same window, so the simulated
    // report must leave the register in a state that can still be closed. The two are told apart
    // by their titles.
    click(*w, "BBNCONFIRMA");
    ASSERT_EQ(output_->jobs.size(), 2u);
    const report::Document& real = output_->last();
    EXPECT_TRUE(real.texts().contains(QStringLiteral("Relatório Fechamento de Operador Descriminado")));
    EXPECT_EQ(after(real, QStringLiteral("Total de Suprimento :")), QStringLiteral("R$ 20,00"));
    // What the closing left in the drawer, read after its commit.
    EXPECT_EQ(
        after(real, QStringLiteral("Gaveta")), currentRegister(db(), 1)->saldoFinal.format(QStringLiteral("R$ #,###,##0.00")));
    // The comparison above would also pass if both sides were wrong in the same way, so the amount
    // is fixed here too: 10,00, equal to the opening balance.
    EXPECT_EQ(after(real, QStringLiteral("Gaveta")), QStringLiteral("R$ 10,00"));
    EXPECT_TRUE(real.texts().contains(QStringLiteral("Caixa do Dia : 11/12/2026")));

    ask = dialog;
    frame::TFRMSAPRINCIPAL::setLoginRunner(frame::runLoginDialog);
}

} // namespace

} // namespace conference_dbtest
