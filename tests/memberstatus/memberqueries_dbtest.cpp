/*
 * Exercises the member queries at two levels: statement builders and report layouts run directly
 * on inserted rows, and the windows worked by typing, clicks and keys. MemberQueries supplies the
 * login globals, a fixed clock, captured output and helpers that insert members; CriterionQueries
 * and PlanQueries add a fixed set of members on which their expected counts rest, so a change to
 * one member can shift several counts. Reports asked for in a window land in output_->jobs, where
 * a test reads them band by band. Tests that need the main window or its context call openMain
 * first.
 */
#include "memberstatus/activityqueries.h"
#include "memberstatus/criterionwindows.h"
#include "memberstatus/memberqueries.h"
#include "memberstatus/memberquerywindows.h"
#include "memberstatus/querydispatcher.h"
#include "memberstatus/statuswindow.h"

#include "core/clock.h"
#include "core/globals.h"
#include "frame/mainwindow.h"
#include "members/memberwindow.h"
#include "memberstatus/windowtest.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/querywindow.h"
#include "platform/ui/radiogroup.h"
#include "reports/documenttexts.h"
#include "shell/mailing.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace memberqueries_dbtest {

using namespace memberstatus;

namespace {

class MemberQueries : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Written afresh before each test, as the globals are shared by the whole process.
        LoginGlobals& g = globals();
        g.USUARIO_ATUAL = QStringLiteral("99");
        g.NUMERO_PDR = 1;
        g.NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
    }
    void TearDown() override
    {
        // The window registry is global too, so what one test registers would still be there in
        // the next. The windows then go in reverse order of making: member_ was built on context_,
        // which refers to main_, and all of them must be gone before the base class ends the
        // database's test.
        for (const QString& w : TFRMCONSULTAALUNOS::entryWindows())
            ui::FunctionWindows::global().remove(w);
        ui::FunctionWindows::global().remove(QStringLiteral("TFRMCONSULTAALUNOS"));
        member_.reset();
        context_.reset();
        main_.reset();
        DbTest::TearDown();
    }
    void insert(const char* table, const db::Values& values) { db::insertRow(db(), QString::fromLatin1(table), values); }
    // A member in ALUNOS and, active, in ALUNOSATIVOS.
    void member(const QString& n, const QString& name, const db::Values& more = {})
    {
        // Defaults that the counts rely on: a paying man due on the 10th. A test names just what
        // differs.
        db::Values v { { "MATRICULA", n }, { "NOME", name }, { "BOLSISTA", 0 }, { "DIA_VENCIMENTO", 10 }, { "SEXO", "M" } };
        for (const auto& m : more) {
            // The default of the same name has to go first, or the insert would name the column
            // twice. Names are compared exactly, so "Sexo" would not replace "SEXO".
            v.removeIf([&](const auto& p) { return p.first == m.first; });
            v.append(m);
        }
        insert("ALUNOS", v);
        // Any exit date that is not null makes the member inactive, whatever the day; a null SAIDA
        // still counts as active.
        bool inactive = false;
        for (const auto& m : more)
            inactive |= m.first == QLatin1String("SAIDA") && !m.second.isNull();
        if (!inactive)
            insert("AlunosAtivos", v);
    }
    // The rows a statement gives.
    int count(const db::BuiltQuery& q)
    {
        // Steps through the result instead of wrapping it in COUNT, so the statement runs just as
        // built, sort included. Repeated rows count each time: a member listed under three
        // activities counts three.
        db::Query r = q.query(db());
        r.exec();
        int n = 0;
        while (r.next())
            ++n;
        return n;
    }
    void paid(const QString& n, const char* month, const char* year)
    {
        insert("RECEB", { { "MATRICULA", n }, { "MES", month }, { "ANO", year } });
    }
    void openMain()
    {
        main_ = std::make_unique<frame::TFRMSAPRINCIPAL>();
        main_->show();
        // The context is made after FormShow has accepted the database; if this assertion fails,
        // context_ stays null.
        ASSERT_TRUE(main_->FormShow(&db()));
        context_ = std::make_unique<ui::WindowContext>(ui::WindowContext { *main_, db() });
    }

    ClockOverride clock_ { QDateTime(QDate(2021, 1, 15), QTime(10, 0)) };
    report::OutputOverride output_;
    // Members are destroyed in reverse order of declaration, so this order keeps main_ alive
    // longer than the context and the member window that depend on it.
    std::unique_ptr<frame::TFRMSAPRINCIPAL> main_;
    std::unique_ptr<ui::WindowContext> context_;
    std::unique_ptr<members::TFRMALUNOS> member_;
};

TEST_F(MemberQueries, DispatcherEnablesTheOptionsEachEntryUses)
{
    openMain();
    TFRMCONSULTAALUNOS d(*context_);
    auto* filtro = child<ui::RadioGroup>(d, "RGFILTRO");
    auto* situacao = child<ui::RadioGroup>(d, "RGSITUACAO");
    auto* vencimento = child<ui::RadioGroup>(d, "RGVENCIMENTO");
    auto* cadastro = child<ui::RadioGroup>(d, "RGDATACADASTRO");
    auto* tipo = child<ui::RadioGroup>(d, "RGTIPOALUNOS");
    // Thirteen entries, so the indexes used below run from 0 to 12.
    EXPECT_EQ(filtro->items().size(), 13);
    struct Case {
        int entry, situation;
        bool situacaoOn, vencimentoOn, cadastroOn;
    };
    // Entry 2 comes with all three situations because its registration group depends on them: on
    // for 2 and 0, off for 1. Of the entries tried, 3 is the one that uses the due day, and 12 the
    // one that turns the situation itself off.
    const Case cases[] = {
        { 0, 2, true, false, false },
        { 2, 2, true, false, true },
        { 2, 0, true, false, true },
        { 2, 1, true, false, false },
        { 3, 2, true, true, false },
        { 12, 2, false, false, false },
        { 11, 1, true, false, false },
    };
    // One dialog goes through all the cases, so each also proves that the state left by the one
    // before is undone: the due-day group turned on by entry 3 must be off again at entry 12.
    for (const Case& c : cases) {
        filtro->setIndex(c.entry);
        situacao->setIndex(c.situation);
        EXPECT_EQ(situacao->isEnabled(), c.situacaoOn) << c.entry << "/" << c.situation;
        EXPECT_EQ(vencimento->isEnabled(), c.vencimentoOn) << c.entry << "/" << c.situation;
        EXPECT_EQ(cadastro->isEnabled(), c.cadastroOn) << c.entry << "/" << c.situation;
    }
    // "Sim" lets the kind of member be chosen; "Não" takes it back to "Todos".
    filtro->setIndex(2);
    // The loop ended on entry 11 with situation 1, which keeps the registration group off, so both
    // are set back first.
    situacao->setIndex(2);
    EXPECT_FALSE(tipo->isEnabled());
    cadastro->setIndex(0);
    EXPECT_TRUE(tipo->isEnabled());
    tipo->setIndex(1);
    cadastro->setIndex(1);
    EXPECT_FALSE(tipo->isEnabled());
    EXPECT_EQ(tipo->index(), 2);
    EXPECT_EQ(d.options().order, MemberQueryOptions::ByNome);
}

// On the cash date 15/01/2021 the month before is December 2020.
TEST_F(MemberQueries, GoodStandingOnTheCashDate)
{
    // On the 15th, December paid is enough as long as January is not yet due: due day 10 has
    // passed and drops this member, due day 20 keeps the next one. The scholarship holders show
    // that exemption needs at least one receipt, and the last member that an exit outweighs a paid
    // January. That leaves three.
    member("0000000001", "ATRASADO"); // paid December only, due on the 10th
    paid("0000000001", "12", "2020");
    member("0000000002", "EM DIA", { { "DIA_VENCIMENTO", 20 } }); // the same, due on the 20th
    paid("0000000002", "12", "2020");
    member("0000000003", "BOLSISTA", { { "BOLSISTA", 1 } }); // exempt, any month paid
    paid("0000000003", "05", "2019");
    member("0000000004", "SEM RECEBIMENTO", { { "BOLSISTA", 1 } }); // no RECEB row at all
    member("0000000005", "PAGOU JANEIRO", { { "SEXO", "F" } });
    paid("0000000005", "12", "2020");
    paid("0000000005", "01", "2021");
    member("0000000006", "INATIVO", { { "SAIDA", QDate(2020, 12, 20) } });
    paid("0000000006", "01", "2021");

    MemberQueryOptions o;
    o.order = MemberQueryOptions::ByMatricula;
    auto d = goodStandingDocument(db(), o, QDate(2021, 1, 15));
    ASSERT_TRUE(d);
    EXPECT_EQ(test::bandTexts(*d, "detail"),
        QStringList({ "0000000002", "EM DIA", "0000000003", "BOLSISTA", "0000000005", "PAGOU JANEIRO" }));
    EXPECT_EQ(test::bandTexts(*d, "summary"), QStringList({ "Total de Alunos : ", "3" }));
    // 1 keeps women, here just PAGOU JANEIRO. Text 0 of the band is the label and text 1 the
    // total; value() gives an empty string, not a crash, if the band is short.
    o.sex = 1;
    d = goodStandingDocument(db(), o, QDate(2021, 1, 15));
    ASSERT_TRUE(d);
    EXPECT_EQ(test::bandTexts(*d, "summary").value(1), "1");
    // December: the month after is January of the next year.
    member("0000000007", "ADIANTADO");
    // Paid for 01/2022 and nothing else. Seen from 15/12/2021 this is the following month, so the
    // year has to move on with it; a month 13 of 2021 would match no receipt.
    paid("0000000007", "01", "2022");
    // Back to both sexes: the new member has the default "M" and would be missing under 1.
    o.sex = 2;
    d = goodStandingDocument(db(), o, QDate(2021, 12, 15));
    ASSERT_TRUE(d);
    EXPECT_TRUE(test::bandTexts(*d, "detail").contains("ADIANTADO"));
    // Accepts either outcome, no document at all or one without EM DIA, whose last paid month is
    // far behind by June 2030. has_value() comes first so that an empty result is not
    // dereferenced.
    EXPECT_FALSE(goodStandingDocument(db(), o, QDate(2030, 6, 15)).has_value()
        && test::bandTexts(*goodStandingDocument(db(), o, QDate(2030, 6, 15)), "detail").contains("EM DIA"));
}

TEST_F(MemberQueries, HoldersWithTheirDependantsAndExitDates)
{
    member("0000000010", "TITULAR ATIVO");
    // The exit is at 17:00 on the last day of the range asked for below. An upper bound read as
    // midnight of the 31st would lose this holder, and one that reached a day too far would let in
    // the next, who left on 1 April.
    member("0000000020", "TITULAR SAIU EM MARCO", { { "SAIDA", QDateTime(QDate(2020, 3, 31), QTime(17, 0)) } });
    member("0000000030", "TITULAR SAIU EM ABRIL", { { "SAIDA", QDate(2020, 4, 1) } });
    member("0000000040", "SEM DEPENDENTE");
    // The dependants are active members themselves, also those of holders who left. The situation
    // must therefore be tested on the holder, or 21 and 31 would turn up among the active.
    for (const char* dep : { "0000000011", "0000000012", "0000000013", "0000000021", "0000000031" })
        member(dep, QStringLiteral("DEPENDENTE ") + dep);
    for (const auto& [holder, dep] : { std::pair { "0000000010", "0000000011" }, { "0000000010", "0000000012" },
             { "0000000010", "0000000013" }, { "0000000020", "0000000021" }, { "0000000030", "0000000031" } })
        insert("AlunosDependentes", { { "MATRICULA", holder }, { "DEPENDENTE", dep } });

    MemberQueryOptions o;
    o.situation = MemberQueryOptions::Ativos;
    auto layout = TFRMCONSULTAPORDEPENDENTE("0000000001", "0000000099");
    db::Query q = holderQuery(db().dialect(), o, "0000000001", "0000000099").query(db());
    const report::Document d = *reportwindow::layoutRows(*layout, q);
    test::keepPdf(d, "holders.pdf");
    EXPECT_EQ(test::bandTexts(d, "groupHeader"), QStringList({ "0000000010", "TITULAR ATIVO" }));
    EXPECT_EQ(test::bandTexts(d, "groupFooter"), QStringList({ "Total de Dependente(s) :", "3" }));
    // Three dependants with two texts each.
    EXPECT_EQ(test::bandTexts(d, "detail").size(), 6);

    o.situation = MemberQueryOptions::Inativos;
    db::Query march
        = holderQuery(db().dialect(), o, "0000000001", "0000000099", QDate(2020, 3, 1), QDate(2020, 3, 31)).query(db());
    QStringList holders;
    march.exec();
    while (march.next())
        holders << march.text("MATRICULA") + ">" + march.text("DEPENDENTE");
    EXPECT_EQ(holders, QStringList({ "0000000020>0000000021" }));
}

// The holders' grid, read a page at a time, lists what one DISTINCT over the
// members joined to their dependants listed: each holder once, in number
// order, none whose member row is missing, none without a dependant.
TEST_F(MemberQueries, TheHoldersGridListsEachHolderOnceInNumberOrder)
{
    QList<db::Values> members, dependants;
    // Names count down while numbers count up, so a list sorted by name could not pass for one
    // sorted by number.
    for (int i = 1; i <= 150; ++i) {
        const QString n = QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'));
        members << db::Values { { "MATRICULA", n }, { "NOME", QStringLiteral("ALUNO %1").arg(150 - i) }, { "BOLSISTA", 0 } };
        // Every second a holder, every fourth with two dependants, read in no order.
        if (i % 2 == 0)
            for (int d = 0; d <= (i % 4 == 0 ? 1 : 0); ++d)
                dependants.prepend(
                    { { "MATRICULA", n }, { "DEPENDENTE", QStringLiteral("9%1%2").arg(d).arg(i, 8, 10, QLatin1Char('0')) } });
    }
    db::insertRows(db(), QStringLiteral("ALUNOS"), members);
    db::insertRows(db(), QStringLiteral("AlunosDependentes"), dependants);
    // A holder whose member row is gone lists nobody.
    insert("AlunosDependentes", { { "MATRICULA", "0000000999" }, { "DEPENDENTE", "0000000001" } });

    QStringList expected;
    db::Query old(db(),
        QStringLiteral("SELECT DISTINCT A.MATRICULA, A.NOME FROM ALUNOS A JOIN AlunosDependentes B ON B.MATRICULA = A.MATRICULA "
                       "ORDER BY A.MATRICULA"));
    old.exec();
    while (old.next())
        expected << old.text("MATRICULA") + u' ' + old.text("NOME");
    // Fixes the size first, so that two empty lists cannot agree with each other.
    ASSERT_EQ(expected.size(), 75);

    std::unique_ptr<ui::QueryWindow> w(TFRMCONSULTAPORTITULAR(db(), MemberQueryOptions {}));
    w->show();
    test::settle();
    QAbstractItemModel* rows = child<QTableView>(*w, "DBGCONSULTAALUNOS")->model();
    EXPECT_EQ(rows->rowCount(), 60); // a page first
    // rowCount() covers just the rows fetched so far. Without this loop the comparison would stop
    // at 60 of the 75.
    while (rows->canFetchMore({}))
        rows->fetchMore({});
    QStringList listed;
    for (int r = 0; r < rows->rowCount(); ++r)
        listed << rows->index(r, 0).data().toString() + u' ' + rows->index(r, 1).data().toString();
    EXPECT_EQ(listed, expected);
}

TEST_F(MemberQueries, AgreementListsAndTheirEmailHandOver)
{
    insert("Convenio", { { "CODIGO", "01" }, { "DESCRICAO", "EMPRESA ALFA" }, { "DESCONTO", 10 } });
    insert("Convenio", { { "CODIGO", "02" }, { "DESCRICAO", "EMPRESA BETA" }, { "DESCONTO", 15 } });
    // Five of agreement 01 share one address; one does not accept e-mail.
    for (int i = 1; i <= 5; ++i)
        member(QStringLiteral("00000001%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("ALFA %1").arg(i),
            { { "CONVENIO", "01" }, { "EMAIL", "rh@alfa.com.br" }, { "RECEBER_EMAIL", "Sim" } });
    // Belongs to the agreement and is counted in print, but must stay out of the e-mail list.
    member("0000000120", "ALFA SEM EMAIL", { { "CONVENIO", "01" }, { "EMAIL", "nao@alfa.com.br" }, { "RECEBER_EMAIL", "Não" } });
    // Sixty members push agreement 02 over a page end, which the "cont." heading needs. The phone
    // number is stored so that its absence from the print means something.
    for (int i = 1; i <= 60; ++i)
        member(QStringLiteral("00000002%1").arg(i, 2, 10, QLatin1Char('0')),
            QStringLiteral("BETA %1").arg(i, 2, 10, QLatin1Char('0')),
            { { "CONVENIO", "02" }, { "EMAIL", QStringLiteral("b%1@beta.com.br").arg(i) }, { "RECEBER_EMAIL", "Sim" },
                { "TELEFONE", "2122223333" } });

    openMain();
    MemberQueryOptions o;
    o.order = MemberQueryOptions::ByMatricula;
    std::unique_ptr<ui::QueryWindow> w(TFRMCONSULTAPORCONVENIO(db(), o));
    test::activate(*w);
    // A code that is no number is not registered.
    test::type(*w, "EDTCODIGOINICIAL", "X");
    EXPECT_EQ(messages().texts(), QStringList({ "Código não cadastrado !" }));
    messages().clear();
    // A short code is padded to the width of the register, "1" to "01".
    test::type(*w, "EDTCODIGOINICIAL", "1");
    EXPECT_EQ(child<QLineEdit>(*w, "EDTCODIGOINICIAL")->text(), "01");
    test::type(*w, "EDTCODIGOFINAL", "");
    EXPECT_EQ(child<QLineEdit>(*w, "EDTCODIGOFINAL")->text(), "99"); // the last code of the register
    EXPECT_TRUE(child<QToolButton>(*w, "BBNVIDEO")->isEnabled());
    EXPECT_FALSE(child<QWidget>(*w, "EDTDATAINICIAL")->isVisible());
    screenshot(*w, "agreements.png");
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(output_->jobs.size(), 1u);
    const report::Document& d = output_->last();
    test::keepPdf(d, "agreements.pdf");
    ASSERT_GE(d.pages().size(), 2u);
    EXPECT_TRUE(test::bandTexts(d, "continuation").contains("EMPRESA BETA    cont."));
    // Five ALFA members and the one without e-mail make 6; with the 60 of BETA the general total
    // is 66.
    EXPECT_TRUE(test::bandTexts(d, "groupFooter").contains("6"));
    EXPECT_TRUE(test::bandTexts(d, "groupFooter").contains("60"));
    EXPECT_EQ(test::bandTexts(d, "summary"), QStringList({ "Total de Aluno(s) Geral : ", "66" }));
    EXPECT_FALSE(test::bandTexts(d, "detail").contains("2122223333"));
    // After the run the range is asked for again.
    EXPECT_TRUE(child<QLineEdit>(*w, "EDTCODIGOINICIAL")->text().isEmpty());

    // The e-mail list: each address once, "address;" CR LF, then the composer on Yes.
    test::type(*w, "EDTCODIGOINICIAL", "1");
    test::type(*w, "EDTCODIGOFINAL", "1");
    messages().clear();
    // The answer is queued before the click, because the question is asked while the click is
    // still running.
    messages().answer(IDNO);
    test::click(*w, "BBNEMAIL");
    EXPECT_EQ(messages().texts(), QStringList({ "Deseja Enviar e-mail(s) ?" }));
    // The hand-over file is written although the answer was No; the answer decides about the
    // composer alone. Five members with one address give one line, and no report is added to the
    // jobs.
    QFile file(shell::handOverPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("rh@alfa.com.br;\r\n"));
    EXPECT_EQ(output_->jobs.size(), 1u);
    EXPECT_TRUE(child<QWidget>(*w, "BBNEMAIL")->isEnabled());

    test::type(*w, "EDTCODIGOINICIAL", "1");
    test::type(*w, "EDTCODIGOFINAL", "2");
    messages().clear();
    messages().answer(IDYES);
    bool composer = false;
    // A modal dialog keeps the click from returning, so the second function looks at it from
    // inside. The flag stays false if no dialog opens or a different one does.
    test::onModal([&] { test::click(*w, "BBNEMAIL"); },
        [&](QDialog& dialog) { composer = dialog.objectName() == QLatin1String("TFRMONLINE"); });
    EXPECT_TRUE(composer);
}

// From the member window: Consultar, "Titular e Dependente", 15, Enter, Enter, Vídeo, Retorna.
TEST_F(MemberQueries, KeyboardRunFromTheMemberWindow)
{
    member("0000000015", "TITULAR QUINZE");
    member("0000000016", "DEPENDENTE");
    insert("AlunosDependentes", { { "MATRICULA", "0000000015" }, { "DEPENDENTE", "0000000016" } });
    // Fills the global registry that TearDown empties again.
    registerWindows(ui::FunctionWindows::global());
    openMain();
    member_ = std::make_unique<members::TFRMALUNOS>(*context_);
    member_->show();
    test::settle();
    ASSERT_TRUE(child<QToolButton>(*member_, "SBCONSULTAR")->isEnabled());
    QString captionWhileOpen;
    // Two modal dialogs nest here: the dispatcher inside the click on SBCONSULTAR, the query
    // inside the click on BBNCONFIRMA. Each callback has to end by closing its own dialog,
    // BBNRETORNA for the query and BBNCANCELA for the dispatcher, or the click around it would not
    // return.
    test::onModal([&] { test::click(*member_, "SBCONSULTAR"); },
        [&](QDialog& dispatcher) {
            // Kept for later, since the member window bears this caption just while the dispatcher
            // is open; once closed it must read "Alunos" again.
            captionWhileOpen = member_->windowTitle();
            test::activate(dispatcher);
            child<ui::RadioGroup>(dispatcher, "RGFILTRO")->setIndex(10);
            test::onModal([&] { test::click(dispatcher, "BBNCONFIRMA"); },
                [&](QDialog& query) {
                    EXPECT_EQ(query.objectName(), "TFRMCONSULTAPORTITULAR");
                    test::activate(query);
                    test::enter("15");
                    EXPECT_EQ(child<QLineEdit>(query, "EDTCODIGOINICIAL")->text(), "0000000015");
                    EXPECT_EQ(child<QLabel>(query, "LBLDESCRICAOINICIAL")->text(), "TITULAR QUINZE");
                    // An empty last number is accepted and takes the focus on to the Vídeo button,
                    // where Return starts the report.
                    test::enter("");
                    EXPECT_EQ(test::focused(), "BBNVIDEO");
                    screenshot(query, "holder-query.png");
                    test::press(Qt::Key_Return);
                    test::click(query, "BBNRETORNA");
                });
            test::click(dispatcher, "BBNCANCELA");
        });
    EXPECT_EQ(captionWhileOpen, "CONSULTA DE ALUNOS");
    EXPECT_EQ(member_->windowTitle(), "Alunos");
    ASSERT_EQ(output_->jobs.size(), 1u);
    // Vídeo marks the job as previewed; the Imprime button gives a job that is not.
    EXPECT_TRUE(output_->jobs.back().previewed);
    EXPECT_EQ(test::bandTexts(output_->last(), "groupHeader"), QStringList({ "0000000015", "TITULAR QUINZE" }));
}

// ---------------------------------------------------------------- activities, member data, due day, publicity

class CriterionQueries : public MemberQueries {
protected:
    void SetUp() override
    {
        // The base class goes first: insert() needs the database that its SetUp prepares.
        MemberQueries::SetUp();
        // One fee and one plan are registered. A member with another code, such as FABIO's 999,
        // has no row to join and falls out of the fee lists.
        insert("Mensalidades", { { "CODIGO", "001" }, { "DESCRICAO", "MENSAL" } });
        insert("Planos", { { "CODIGO", "010" }, { "DESCRICAO", "ANUAL" } });
        for (const char* a : { "01", "02", "03", "05" })
            insert("Atividades", { { "CODIGO", a }, { "DESCRICAO", QStringLiteral("ATIVIDADE %1").arg(QLatin1String(a)) } });
        // A dozen members: fees, plans, both; publicity and profession; an exit.
        member("0000000001", "ANA",
            { { "SEXO", "F" }, { "MODALIDADE", "001" }, { "DIA_VENCIMENTO", 5 }, { "PUBLICIDADE", "RADIO" },
                { "PROFISSAO", "MEDICA" }, { "EMAIL", "ana@x.com" }, { "RECEBER_EMAIL", "Sim" } });
        // Has both a fee and a plan and so counts under plans, not under fees.
        member("0000000002", "BRUNO",
            { { "MODALIDADE", "001" }, { "PLANOS", "010" }, { "DIA_VENCIMENTO", 5 }, { "PUBLICIDADE", "RADIO" } });
        member("0000000003", "CARLA",
            { { "SEXO", "F" }, { "PLANOS", "010" }, { "DIA_VENCIMENTO", 10 }, { "PUBLICIDADE", "" }, { "PROFISSAO", "MEDICA" } });
        // The plan is an empty string, not NULL, and must count as no plan: the fees of every day
        // are ANA, DAVI and EVA, three in all.
        member("0000000004", "DAVI",
            { { "MODALIDADE", "001" }, { "PLANOS", "" }, { "DIA_VENCIMENTO", 10 }, { "PUBLICIDADE", "JORNAL" } });
        member("0000000005", "EVA",
            { { "SEXO", "F" }, { "MODALIDADE", "001" }, { "SAIDA", QDate(2020, 6, 1) }, { "PUBLICIDADE", "RADIO" } });
        member("0000000006", "FABIO", { { "MODALIDADE", "999" }, { "DIA_VENCIMENTO", 20 } });
        member("0000000007", "GIL", { { "BOLSISTA", 1 }, { "VALIDADE_BOLSA", QDate(2021, 12, 31) } });
        // HELO and IVO were locked on the same day and differ in their exit, so just the date
        // range can separate them. Neither has a publicity at all, whereas CARLA and LIA hold an
        // empty one; both forms have to count as blank.
        member("0000000008", "HELO",
            { { "SEXO", "F" }, { "DATA_TRANCAMENTO", QDate(2020, 11, 3) }, { "DIAS_PRAZO_TRANCAMENTO", 90 },
                { "SAIDA", QDate(2020, 12, 1) } });
        member("0000000009", "IVO", { { "DATA_TRANCAMENTO", QDate(2020, 11, 3) }, { "SAIDA", QDate(2019, 1, 1) } });
        // A transfer who also holds a scholarship, hence two scholarship holders with GIL but one
        // transfer.
        member("0000000010", "JU", { { "SEXO", "F" }, { "REPASSE", QDate(2021, 3, 1) }, { "BOLSISTA", 1 } });
        // Lower case on purpose of the counts: "radio" is not RADIO, which finds three members,
        // yet it is a filled publicity and so not blank either.
        member("0000000011", "KAUE", { { "GYMPASS", 1 }, { "PUBLICIDADE", "radio" } });
        member("0000000012", "LIA", { { "SEXO", "F" }, { "SAIDA", QDate(2020, 12, 20) }, { "PUBLICIDADE", "" } });
        // ANA has three activities, DAVI and EVA one each: five rows for three members.
        for (const char* a : { "01", "02", "03" })
            insert("AlunosAtividades", { { "MATRICULA", "0000000001" }, { "ATIVIDADE", a } });
        insert("AlunosAtividades", { { "MATRICULA", "0000000004" }, { "ATIVIDADE", "02" } });
        insert("AlunosAtividades", { { "MATRICULA", "0000000005" }, { "ATIVIDADE", "05" } });
    }
    // The defaults filter nothing: any situation, both sexes (2) and every kind of payer (2). Sex
    // 0 is men and 1 women; due kind 0 is fees and 1 plans.
    static MemberQueryOptions opts(int situation = MemberQueryOptions::Todos, int sex = 2, int dueKind = 2)
    {
        MemberQueryOptions o;
        o.situation = situation;
        o.sex = sex;
        o.dueKind = dueKind;
        return o;
    }
};

TEST_F(CriterionQueries, BuildersOnADozenMembers)
{
    const db::Dialect& d = db().dialect();
    const int kIn = MemberQueryOptions::Inativos, kAct = MemberQueryOptions::Ativos, kAll = MemberQueryOptions::Todos;
    // Expected rows follow from the members in SetUp. Day 10 gives 9: twelve less ANA and BRUNO on
    // the 5th and FABIO on the 20th, for the default due day applies to the rest, inactive ones
    // included. RADIO or blank gives 10: twelve less DAVI with JORNAL and KAUE with "radio". The
    // e-mail list of activities gives 3, all ANA, since the statement does not fold repeated
    // addresses.
    const struct {
        const char* what;
        db::BuiltQuery query;
        int rows;
    } cases[] = {
        { "activities 01 to 05, everybody", activityQuery(d, opts(), "01", "05", false), 5 },
        { "activities, women", activityQuery(d, opts(kAll, 1), "01", "05", false), 4 },
        { "activities, active", activityQuery(d, opts(kAct), "01", "05", false), 4 },
        { "activities, e-mail list", activityQuery(d, opts(), "01", "05", true), 3 },
        { "activities, left in 2020", activityQuery(d, opts(kIn), "01", "05", false, { 2020, 1, 1 }, { 2020, 12, 31 }), 1 },
        { "member activities 1 to 4", memberDataQuery(d, opts(), MemberList::Atividades, "0000000001", "0000000004", false), 4 },
        { "scholarship holders", memberDataQuery(d, opts(), MemberList::Bolsistas, "0000000001", "0000000012", false), 2 },
        { "locked, left within December",
            memberDataQuery(
                d, opts(kIn), MemberList::Trancados, "0000000001", "0000000012", false, { 2020, 12, 1 }, { 2020, 12, 31 }),
            1 },
        { "transfers", memberDataQuery(d, opts(), MemberList::Repasses, "0000000001", "0000000012", false), 1 },
        { "gympass", memberDataQuery(d, opts(), MemberList::Gympass, "0000000001", "0000000012", false), 1 },
        { "due day 5, fees: not the member with a plan", dueDayQuery(opts(kAll, 2, 0), "05", false), 1 },
        { "every day, fees of a registered fee without plan", dueDayQuery(opts(kAll, 2, 0), "99", false), 3 },
        { "every day, plans", dueDayQuery(opts(kAll, 2, 1), "99", false), 2 },
        { "every day, all, inactive", dueDayQuery(opts(kIn), "99", false), 4 },
        { "day 10, all", dueDayQuery(opts(), "10", false), 9 },
        { "publicity RADIO", publicityQuery(opts(), true, "RADIO", false, false), 3 },
        { "publicity RADIO or blank", publicityQuery(opts(), true, "RADIO", true, false), 10 },
        { "publicity RADIO or blank, inactive", publicityQuery(opts(kIn), true, "RADIO", true, false), 4 },
        { "publicity RADIO or blank, men", publicityQuery(opts(kAll, 0), true, "RADIO", true, false), 4 },
        { "every filled publicity", publicityQuery(opts(), true, "", false, false), 5 },
        { "everybody", publicityQuery(opts(), true, "", true, false), 12 },
        { "profession MEDICA", publicityQuery(opts(), false, "MEDICA", false, false), 2 },
    };
    // A failure prints the case's name and its SQL, as the row count alone would not tell which
    // condition went astray.
    for (const auto& c : cases)
        EXPECT_EQ(count(c.query), c.rows) << c.what << "\n" << c.query.sql.toStdString();

    // The value or a blank is one bracketed condition, the situation after it.
    const QString sql = publicityQuery(opts(kIn), true, "RADIO", true, false).sql;
    // AND binds tighter than OR. Without the brackets the situation would apply to one side of the
    // OR alone, and active members would slip into the inactive list.
    EXPECT_EQ(sql.count(QStringLiteral("WHERE")), 1);
    EXPECT_TRUE(sql.contains(QStringLiteral(") AND (A.SAIDA IS NOT NULL)"))) << sql.toStdString();
}

TEST_F(CriterionQueries, ActivitiesWindow)
{
    openMain();
    MemberQueryOptions o;
    o.order = MemberQueryOptions::ByMatricula;
    std::unique_ptr<ui::QueryWindow> w(TFRMCONSULTAPORATIVIDADES(db(), o));
    test::activate(*w);
    test::type(*w, "EDTCODIGOINICIAL", "5");
    EXPECT_EQ(child<QLineEdit>(*w, "EDTCODIGOINICIAL")->text(), "05");
    messages().clear();
    // 3 lies before the 05 already entered, so the range is refused.
    test::type(*w, "EDTCODIGOFINAL", "3");
    EXPECT_EQ(messages().texts(), QStringList({ "Intervalo Inválido !" }));
    test::click(*w, "BBNRETORNA");
    // The new window is built before reset() deletes the old one, so for a moment both exist.
    w.reset(TFRMCONSULTAPORATIVIDADES(db(), o));
    test::activate(*w);
    // Enter twice: every activity.
    test::type(*w, "EDTCODIGOINICIAL", "");
    test::type(*w, "EDTCODIGOFINAL", "");
    EXPECT_EQ(child<QLineEdit>(*w, "EDTCODIGOINICIAL")->text(), "01");
    EXPECT_EQ(child<QLineEdit>(*w, "EDTCODIGOFINAL")->text(), "05");
    child<QCheckBox>(*w, "CBTELEFONE")->setChecked(true);
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(output_->jobs.size(), 1u);
    QStringList detail = test::bandTexts(output_->last(), "detail");
    EXPECT_EQ(detail.count("0000000001"), 3) << "once under each of his activities";
    // The general total counts listings, not people: three for ANA, one for DAVI and one for EVA.
    EXPECT_EQ(test::bandTexts(output_->last(), "summary"), QStringList({ "Total de Aluno(s) Geral : ", "5" }));

    test::type(*w, "EDTCODIGOINICIAL", "1");
    test::type(*w, "EDTCODIGOFINAL", "3");
    messages().clear();
    messages().answer(IDNO);
    test::click(*w, "BBNEMAIL");
    QFile file(shell::handOverPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // ANA stands under activities 01, 02 and 03 but her address is written once. DAVI, in 02, has
    // no e-mail.
    EXPECT_EQ(file.readAll(), QByteArray("ana@x.com;\r\n"));
}

// Sixty members of one activity run onto a second page, which repeats the activity.
TEST_F(CriterionQueries, ActivityListingOverTwoPages)
{
    // Sixty members join ANA in activity 03, so its footer says 61, and the general total rises
    // from 5 to 65.
    for (int i = 1; i <= 60; ++i) {
        const QString m = QStringLiteral("00000002%1").arg(i, 2, 10, QLatin1Char('0'));
        member(m, QStringLiteral("MEMBRO %1").arg(i, 2, 10, QLatin1Char('0')), { { "TELEFONE_CELULAR", "011987654321" } });
        insert("AlunosAtividades", { { "MATRICULA", m }, { "ATIVIDADE", "03" } });
    }
    // Laying out reads the query to its end, so the second layout below gets a query of its own.
    db::Query q = activityQuery(db().dialect(), opts(), "01", "05", false).query(db());
    // The third argument asks for phones: 011987654321 prints as (011)98765-4321.
    const auto d = reportwindow::layoutRows(*TFRMIMPPORATIV("01", "05", true), q);
    ASSERT_TRUE(d);
    test::keepPdf(*d, "57-activities.pdf");
    ASSERT_GE(d->pages().size(), 2u);
    EXPECT_TRUE(test::bandTexts(*d, "continuation").contains("03 ATIVIDADE 03    cont."));
    EXPECT_TRUE(test::bandTexts(*d, "detail").contains("(011)98765-4321"));
    const QStringList footers = test::bandTexts(*d, "groupFooter");
    EXPECT_TRUE(footers.contains("Total de Aluno(s) : "));
    EXPECT_TRUE(footers.contains("61"));
    EXPECT_EQ(test::bandTexts(*d, "summary"), QStringList({ "Total de Aluno(s) Geral : ", "65" }));
    // Without "Marketing" no phone prints.
    db::Query again = activityQuery(db().dialect(), opts(), "01", "05", false).query(db());
    EXPECT_FALSE(test::bandTexts(*reportwindow::layoutRows(*TFRMIMPPORATIV("01", "05", false), again), "detail")
                     .contains("(011)98765-4321"));
}

TEST_F(CriterionQueries, MemberDataWindow)
{
    openMain();
    // Inactive members are asked for so that the exit dates entered below have a meaning.
    MemberQueryOptions o = opts(MemberQueryOptions::Inativos);
    o.order = MemberQueryOptions::ByMatricula;
    std::unique_ptr<ui::QueryWindow> w(TFRMCONSULTAPORALUNOS(db(), o));
    test::activate(*w);
    test::type(*w, "EDTCODIGOINICIAL", "1");
    EXPECT_EQ(child<QLineEdit>(*w, "EDTCODIGOINICIAL")->text(), "0000000001");
    test::type(*w, "EDTCODIGOFINAL", "12");
    child<QCheckBox>(*w, "CBBOLSISTAS")->setChecked(true);
    // The boxes exclude one another: ticking one clears the one before, first CBBOLSISTAS and then
    // CBREPASSES. The last one ticked decides which list is printed.
    child<QCheckBox>(*w, "CBREPASSES")->setChecked(true);
    EXPECT_FALSE(child<QCheckBox>(*w, "CBBOLSISTAS")->isChecked());
    child<QCheckBox>(*w, "CBTRANCADOS")->setChecked(true);
    EXPECT_FALSE(child<QCheckBox>(*w, "CBREPASSES")->isChecked());
    child<QLineEdit>(*w, "EDTDATAINICIAL")->setText("01/12/2020");
    child<QLineEdit>(*w, "EDTDATAFINAL")->setText("31/12/2020");
    screenshot(*w, "57-member-data.png");
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(output_->jobs.size(), 1u);
    // The first item of the first page is the title, which names the list that was run.
    EXPECT_EQ(output_->last().pages().front().items.front().text, "Consulta de Trancados");
    EXPECT_TRUE(test::bandTexts(output_->last(), "detail").contains("0000000008"));
    EXPECT_FALSE(test::bandTexts(output_->last(), "detail").contains("0000000009")) << "left before the dates";
    // The buttons wait for a new range.
    EXPECT_FALSE(child<QToolButton>(*w, "BBNVIDEO")->isEnabled());

    child<QCheckBox>(*w, "CBGYMPASS")->setChecked(true);
    w.reset(TFRMCONSULTAPORALUNOS(db(), opts()));
    test::activate(*w);
    child<QCheckBox>(*w, "CBGYMPASS")->setChecked(true);
    test::type(*w, "EDTCODIGOINICIAL", "123");
    // Looks at the last message because the earlier ones were not cleared.
    EXPECT_EQ(messages().texts().last(), "Matrícula não Cadastrada");
    test::type(*w, "EDTCODIGOINICIAL", "1");
    test::type(*w, "EDTCODIGOFINAL", "");
    test::click(*w, "BBNIMPRIME");
    ASSERT_EQ(output_->jobs.size(), 2u);
    // Imprime goes straight to the printer, without the preview that Vídeo gives.
    EXPECT_FALSE(output_->jobs.back().previewed);
    EXPECT_EQ(output_->last().pages().front().items.front().text, "Consulta de Gympass");
}

TEST_F(CriterionQueries, DueDayAndPublicityByKeyboard)
{
    openMain();
    // Due kind 1 limits the list to plans and shows in the window's title.
    TFRMCONSULTAPORDIA day(db(), opts(MemberQueryOptions::Todos, 2, 1));
    test::activate(day);
    EXPECT_EQ(day.windowTitle(), "Consulta por Dia(s) do Vencimento(s) Planos");
    EXPECT_EQ(test::focused(), "COBDIA");
    EXPECT_EQ(child<QComboBox>(day, "COBDIA")->currentText(), "99");
    test::press(Qt::Key_Return);
    EXPECT_EQ(test::focused(), "BBNVIDEO");
    screenshot(day, "57-due-day.png");
    test::press(Qt::Key_Return);
    ASSERT_EQ(output_->jobs.size(), 1u);
    QStringList detail = test::bandTexts(output_->last(), "detail");
    EXPECT_TRUE(detail.contains("0000000002"));
    EXPECT_TRUE(detail.contains("0000000003"));
    EXPECT_FALSE(detail.contains("0000000001")) << "no plan";
    EXPECT_TRUE(test::bandTexts(output_->last(), "pageHeader").contains("Dia : Todos"));
    // The focus is back on the day, ready for another run.
    EXPECT_EQ(test::focused(), "COBDIA");

    TFRMCONSULTAPORPUBL publicity(db(), opts(MemberQueryOptions::Ativos));
    test::activate(publicity);
    EXPECT_EQ(test::focused(), "EDTPUBLICIDADE");
    // Typed in lower case but searched and printed as RADIO, so the window raises the case. KAUE's
    // stored "radio" is still not found.
    test::keys("radio");
    test::press(Qt::Key_Return);
    EXPECT_EQ(test::focused(), "BBNVIDEO");
    screenshot(publicity, "57-publicity.png");
    test::press(Qt::Key_Return);
    ASSERT_EQ(output_->jobs.size(), 2u);
    detail = test::bandTexts(output_->last(), "detail");
    // Empty columns arrive as empty texts; with those gone, a number and a name are left for each
    // member. EVA also has RADIO but has left.
    detail.removeAll(QString());
    EXPECT_EQ(detail, QStringList({ "0000000001", "ANA", "0000000002", "BRUNO" })) << "active only";
    EXPECT_TRUE(test::bandTexts(output_->last(), "pageHeader").contains("Publicidade : RADIO"));
    EXPECT_TRUE(child<QLineEdit>(publicity, "EDTPUBLICIDADE")->text().isEmpty());
    // Neither box: by profession, the header still "Publicidade :".
    child<QCheckBox>(publicity, "CBPUBLICIDADE")->setChecked(false);
    EXPECT_FALSE(publicity.byPublicity());
    child<QCheckBox>(publicity, "CBPROFISSAO")->setChecked(true);
    EXPECT_EQ(child<QGroupBox>(publicity, "GBTIPO")->title(), " Profissão ");
    test::click(publicity, "BBNVIDEO");
    EXPECT_EQ(output_->last().pages().front().items.front().text, "Consulta por Profissão");
    // The field was emptied by the run before, so this run has no single profession to look for,
    // and MEDICA appears as one of the groups.
    EXPECT_TRUE(test::bandTexts(output_->last(), "groupHeader").contains("MEDICA"));
}

class PlanQueries : public MemberQueries {
protected:
    void SetUp() override
    {
        MemberQueries::SetUp();
        // The same codes are registered as fees and as plans under different names, so a
        // description on the screen tells which of the two registers was read.
        for (const char* code : { "001", "003", "012" }) {
            insert("Mensalidades", { { "CODIGO", code }, { "DESCRICAO", QStringLiteral("MENSAL %1").arg(QLatin1String(code)) } });
            insert("Planos", { { "CODIGO", code }, { "DESCRICAO", QStringLiteral("PLANO %1").arg(QLatin1String(code)) } });
        }
        // User 05 exists and 07, whom BRUNO refers to, does not.
        insert("Usuarios", { { "CODIGO", "05" }, { "NOME", "BEATRIZ" } });
        // The two dates tell new from returning members: ANA has the January date in both columns,
        // BRUNO was registered again in January but included in 2018.
        const QDate jan(2021, 1, 10), old(2018, 5, 5);
        member("0000000001", "ANA",
            { { "SEXO", "F" }, { "MODALIDADE", "001" }, { "USUARIO", "05" }, { "DATA_CADASTRADO", jan }, { "DATA_INCLUSAO", jan },
                { "EMAIL", "ana@x.com" }, { "RECEBER_EMAIL", "Sim" } });
        member("0000000002", "BRUNO",
            { { "MODALIDADE", "001" }, { "PLANOS", "012" }, { "USUARIO", "07" }, { "DATA_CADASTRADO", jan },
                { "DATA_INCLUSAO", old } });
        member("0000000003", "CARLA",
            { { "SEXO", "F" }, { "MODALIDADE", "003" }, { "PLANOS", "" }, { "USUARIO", "05" }, { "DATA_CADASTRADO", old },
                { "DATA_INCLUSAO", old } });
        // Left on 5 January 2021, inside the range the inactive query uses and outside the
        // February one that must find nobody.
        member("0000000004", "DAVI",
            { { "MODALIDADE", "012" }, { "SAIDA", QDate(2021, 1, 5) }, { "DATA_CADASTRADO", jan }, { "DATA_INCLUSAO", jan } });
    }
};

TEST_F(PlanQueries, PlanAndNewMemberStatements)
{
    const db::Dialect& d = db().dialect();
    MemberQueryOptions all;
    MemberQueryOptions inactive;
    inactive.situation = MemberQueryOptions::Inativos;
    MemberQueryOptions news;
    // Registration 0, the "Sim" of the dispatcher, is what turns a plan query into the listing of
    // new members; the situation alone does not.
    news.registered = 0;
    // Men only, yet the January listing below still finds ANA, which proves that the sex is
    // ignored there.
    news.sex = 0; // not used by the new-member listing
    // The code range is held at 001 to 012, every registered code, so the counts vary with the
    // register, the options and the dates alone.
    const auto choice = [](bool plans, QDate from = {}, QDate to = {}) {
        PlanChoice c;
        c.plans = plans;
        c.first = "001";
        c.last = "012";
        c.from = from;
        c.to = to;
        return c;
    };
    const QDate jan1(2021, 1, 1), jan31(2021, 1, 31);
    EXPECT_FALSE(newMembersListing(all));
    EXPECT_FALSE(newMembersListing(inactive));
    EXPECT_TRUE(newMembersListing(news));
    // ANA, CARLA and DAVI: CARLA's empty plan counts as none, and the default situation takes in
    // DAVI although he left.
    EXPECT_EQ(count(planQuery(d, all, choice(false), false)), 3) << "fees: not Bruno, who has a plan";
    EXPECT_EQ(count(planQuery(d, all, choice(true), false)), 1);
    EXPECT_EQ(count(planQuery(d, inactive, choice(false, jan1, jan31), false)), 1);
    EXPECT_EQ(count(planQuery(d, inactive, choice(false, { 2021, 2, 1 }, { 2021, 2, 28 }), false)), 0);
    EXPECT_EQ(count(planQuery(d, all, choice(false), true)), 1) << "e-mail list";
    // January: Ana new; Bruno is on a plan; Davi left.
    EXPECT_EQ(count(CONSULTA_NOVOS(d, news, choice(false, jan1, jan31), false)), 1);
    // ANA's two dates are equal, so the fee list is empty, while BRUNO's differ and he is found
    // among the plans. With kind 0, new members, he drops out again.
    news.memberKind = 1; // returning: registered in the period on another day than included
    EXPECT_EQ(count(CONSULTA_NOVOS(d, news, choice(false, jan1, jan31), false)), 0);
    EXPECT_EQ(count(CONSULTA_NOVOS(d, news, choice(true, jan1, jan31), false)), 1);
    news.memberKind = 0;
    EXPECT_EQ(count(CONSULTA_NOVOS(d, news, choice(true, jan1, jan31), false)), 0) << "Bruno was included in 2018";

    // Grouped by user: a user since deleted is "Excluído".
    PlanChoice byUser = choice(false);
    // Grouping by user adds a subtotal per receptionist, and the layout receives the database
    // along with the choice.
    byUser.byPerson = true;
    db::Query q = planQuery(d, all, byUser, false).query(db());
    const auto doc = reportwindow::layoutRows(*TFRMIMPPORPLAN(db(), all, byUser), q);
    ASSERT_TRUE(doc);
    const QStringList heads = test::bandTexts(*doc, "groupHeader");
    EXPECT_TRUE(heads.contains("BEATRIZ"));
    EXPECT_TRUE(test::bandTexts(*doc, "groupFooter").contains("Total de Aluno(s) por Recepcionista:"));
    // The counterpart: the same members without grouping must not print that subtotal. The query
    // is run anew because the first was read to its end.
    byUser.byPerson = false;
    db::Query plain = planQuery(d, all, byUser, false).query(db());
    EXPECT_FALSE(test::bandTexts(*reportwindow::layoutRows(*TFRMIMPPORPLAN(db(), all, byUser), plain), "groupFooter")
                     .contains("Total de Aluno(s) por Recepcionista:"));
}

TEST_F(PlanQueries, PlanWindow)
{
    openMain();
    MemberQueryOptions o;
    o.order = MemberQueryOptions::ByMatricula;
    std::unique_ptr<ui::QueryWindow> w(TFRMCONSULTAPORPLANOS(db(), o));
    test::activate(*w);
    // The exit dates are not offered under the default situation.
    EXPECT_FALSE(child<QWidget>(*w, "EDTDATAINICIAL")->isVisible());
    EXPECT_EQ(child<QCheckBox>(*w, "CBUSUARIO")->text(), "Por Usuário");
    test::type(*w, "EDTCODIGOINICIAL", "12");
    EXPECT_EQ(child<QLineEdit>(*w, "EDTCODIGOINICIAL")->text(), "012");
    // Once the first code is in, the choice between fees and plans is locked, since the same code
    // means something else in the other register. The run frees it again.
    EXPECT_FALSE(child<QCheckBox>(*w, "CBPLANOS")->isEnabled());
    messages().clear();
    test::type(*w, "EDTCODIGOFINAL", "3");
    EXPECT_EQ(messages().texts(), QStringList({ "Intervalo Inválido !" }));
    // The range 012 to 012 finds DAVI by his fee; BRUNO has 012 as a plan and is not part of this
    // list.
    test::type(*w, "EDTCODIGOFINAL", "12");
    test::click(*w, "BBNVIDEO");
    ASSERT_EQ(output_->jobs.size(), 1u);
    EXPECT_EQ(output_->last().pages().front().items.front().text, "Consulta de Mensalidades por Alunos");
    EXPECT_TRUE(child<QCheckBox>(*w, "CBPLANOS")->isEnabled());

    // Plans: nobody on plan 001 to 003.
    child<QCheckBox>(*w, "CBPLANOS")->setChecked(true);
    // The plans are now the register, so code 1 shows "PLANO 001". The one member on a plan has
    // 012, outside 001 to 003.
    test::type(*w, "EDTCODIGOINICIAL", "1");
    EXPECT_EQ(child<QLabel>(*w, "LBLDESCRICAOINICIAL")->text(), "PLANO 001");
    test::type(*w, "EDTCODIGOFINAL", "3");
    messages().clear();
    test::click(*w, "BBNVIDEO");
    EXPECT_EQ(messages().texts(), QStringList({ "Nenhum resultado encontrado !" }));
    // An empty result gives the message and no job, but the range is cleared just as after a
    // successful run.
    EXPECT_EQ(output_->jobs.size(), 1u);
    EXPECT_TRUE(child<QLineEdit>(*w, "EDTCODIGOINICIAL")->text().isEmpty());
    screenshot(*w, "57-plans.png");
}

} // namespace

} // namespace memberqueries_dbtest

} // namespace qv::test
