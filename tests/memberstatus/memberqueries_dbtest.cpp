#include "memberstatus/memberqueries.h"
#include "memberstatus/memberquerywindows.h"
#include "memberstatus/querydispatcher.h"
#include "memberstatus/statuswindow.h"

#include "core/clock.h"
#include "core/globals.h"
#include "members/memberwindow.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "platform/report/reportwindow.h"
#include "platform/ui/querywindow.h"
#include "platform/ui/radiogroup.h"
#include "reports/documenttexts.h"
#include "shell/functionwindows.h"
#include "shell/mailing.h"
#include "shell/mainwindow.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"
#include "memberstatus/windowtest.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::memberstatus;
using qv::test::child;
using qv::test::messages;
using qv::test::screenshot;

namespace {

class MemberQueries : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        LoginGlobals& g = globals();
        g.USUARIO_ATUAL = QStringLiteral("99");
        g.NUMERO_PDR = 1;
        g.NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
    }
    void TearDown() override
    {
        for (const QString& w : TFRMCONSULTAALUNOS::entryWindows())
            shell::FunctionWindows::global().remove(w);
        shell::FunctionWindows::global().remove(QStringLiteral("TFRMCONSULTAALUNOS"));
        member_.reset();
        context_.reset();
        main_.reset();
        DbTest::TearDown();
    }
    void insert(const char* table, const db::Values& values) { db::insertRow(db(), QString::fromLatin1(table), values); }
    // A member in ALUNOS and, active, in ALUNOSATIVOS.
    void member(const QString& n, const QString& name, const db::Values& more = {})
    {
        db::Values v{{"MATRICULA", n}, {"NOME", name}, {"BOLSISTA", 0}, {"DIA_VENCIMENTO", 10}, {"SEXO", "M"}};
        for (const auto& m : more) {
            v.removeIf([&](const auto& p) { return p.first == m.first; });
            v.append(m);
        }
        insert("ALUNOS", v);
        bool inactive = false;
        for (const auto& m : more)
            inactive |= m.first == QLatin1String("SAIDA") && !m.second.isNull();
        if (!inactive)
            insert("AlunosAtivos", v);
    }
    void paid(const QString& n, const char* month, const char* year)
    {
        insert("RECEB", {{"MATRICULA", n}, {"MES", month}, {"ANO", year}});
    }
    void openMain()
    {
        main_ = std::make_unique<shell::TFRMSAPRINCIPAL>();
        main_->show();
        ASSERT_TRUE(main_->FormShow(&db()));
        context_ = std::make_unique<shell::WindowContext>(shell::WindowContext{*main_, db()});
    }

    ClockOverride clock_{QDateTime(QDate(2021, 1, 15), QTime(10, 0))};
    report::OutputOverride output_;
    std::unique_ptr<shell::TFRMSAPRINCIPAL> main_;
    std::unique_ptr<shell::WindowContext> context_;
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
    EXPECT_EQ(filtro->items().size(), 13);
    struct Case {
        int entry, situation;
        bool situacaoOn, vencimentoOn, cadastroOn;
    };
    const Case cases[] = {
        {0, 2, true, false, false}, {2, 2, true, false, true}, {2, 0, true, false, true}, {2, 1, true, false, false},
        {3, 2, true, true, false},  {12, 2, false, false, false}, {11, 1, true, false, false},
    };
    for (const Case& c : cases) {
        filtro->setIndex(c.entry);
        situacao->setIndex(c.situation);
        EXPECT_EQ(situacao->isEnabled(), c.situacaoOn) << c.entry << "/" << c.situation;
        EXPECT_EQ(vencimento->isEnabled(), c.vencimentoOn) << c.entry << "/" << c.situation;
        EXPECT_EQ(cadastro->isEnabled(), c.cadastroOn) << c.entry << "/" << c.situation;
    }
    // "Sim" lets the kind of member be chosen; "Não" takes it back to "Todos".
    filtro->setIndex(2);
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
    member("0000000001", "ATRASADO");                                    // paid December only, due on the 10th
    paid("0000000001", "12", "2020");
    member("0000000002", "EM DIA", {{"DIA_VENCIMENTO", 20}});            // the same, due on the 20th
    paid("0000000002", "12", "2020");
    member("0000000003", "BOLSISTA", {{"BOLSISTA", 1}});                 // exempt, any month paid
    paid("0000000003", "05", "2019");
    member("0000000004", "SEM RECEBIMENTO", {{"BOLSISTA", 1}});          // no RECEB row at all
    member("0000000005", "PAGOU JANEIRO", {{"SEXO", "F"}});
    paid("0000000005", "12", "2020");
    paid("0000000005", "01", "2021");
    member("0000000006", "INATIVO", {{"SAIDA", QDate(2020, 12, 20)}});
    paid("0000000006", "01", "2021");

    MemberQueryOptions o;
    o.order = MemberQueryOptions::ByMatricula;
    auto d = goodStandingDocument(db(), o, QDate(2021, 1, 15));
    ASSERT_TRUE(d);
    EXPECT_EQ(test::bandTexts(*d, "detail"),
              QStringList({"0000000002", "EM DIA", "0000000003", "BOLSISTA", "0000000005", "PAGOU JANEIRO"}));
    EXPECT_EQ(test::bandTexts(*d, "summary"), QStringList({"Total de Alunos : ", "3"}));
    o.sex = 1;
    d = goodStandingDocument(db(), o, QDate(2021, 1, 15));
    ASSERT_TRUE(d);
    EXPECT_EQ(test::bandTexts(*d, "summary").value(1), "1");
    // December: the month after is January of the next year.
    member("0000000007", "ADIANTADO");
    paid("0000000007", "01", "2022");
    o.sex = 2;
    d = goodStandingDocument(db(), o, QDate(2021, 12, 15));
    ASSERT_TRUE(d);
    EXPECT_TRUE(test::bandTexts(*d, "detail").contains("ADIANTADO"));
    EXPECT_FALSE(goodStandingDocument(db(), o, QDate(2030, 6, 15)).has_value() &&
                 test::bandTexts(*goodStandingDocument(db(), o, QDate(2030, 6, 15)), "detail").contains("EM DIA"));
}

TEST_F(MemberQueries, HoldersWithTheirDependantsAndExitDates)
{
    member("0000000010", "TITULAR ATIVO");
    member("0000000020", "TITULAR SAIU EM MARCO", {{"SAIDA", QDateTime(QDate(2020, 3, 31), QTime(17, 0))}});
    member("0000000030", "TITULAR SAIU EM ABRIL", {{"SAIDA", QDate(2020, 4, 1)}});
    member("0000000040", "SEM DEPENDENTE");
    for (const char* dep : {"0000000011", "0000000012", "0000000013", "0000000021", "0000000031"})
        member(dep, QStringLiteral("DEPENDENTE ") + dep);
    for (const auto& [holder, dep] : {std::pair{"0000000010", "0000000011"}, {"0000000010", "0000000012"}, {"0000000010", "0000000013"},
                                      {"0000000020", "0000000021"}, {"0000000030", "0000000031"}})
        insert("AlunosDependentes", {{"MATRICULA", holder}, {"DEPENDENTE", dep}});

    MemberQueryOptions o;
    o.situation = MemberQueryOptions::Ativos;
    auto layout = holderLayout("0000000001", "0000000099");
    db::Query q = holderQuery(db().dialect(), o, "0000000001", "0000000099").query(db());
    const report::Document d = *report::layoutRows(*layout, q);
    test::keepPdf(d, "holders.pdf");
    EXPECT_EQ(test::bandTexts(d, "groupHeader"), QStringList({"0000000010", "TITULAR ATIVO"}));
    EXPECT_EQ(test::bandTexts(d, "groupFooter"), QStringList({"Total de Dependente(s) :", "3"}));
    EXPECT_EQ(test::bandTexts(d, "detail").size(), 6);

    o.situation = MemberQueryOptions::Inativos;
    db::Query march = holderQuery(db().dialect(), o, "0000000001", "0000000099", QDate(2020, 3, 1), QDate(2020, 3, 31)).query(db());
    QStringList holders;
    march.exec();
    while (march.next())
        holders << march.text("MATRICULA") + ">" + march.text("DEPENDENTE");
    EXPECT_EQ(holders, QStringList({"0000000020>0000000021"}));
}

TEST_F(MemberQueries, AgreementListsAndTheirEmailHandOver)
{
    insert("Convenio", {{"CODIGO", "01"}, {"DESCRICAO", "EMPRESA ALFA"}, {"DESCONTO", 10}});
    insert("Convenio", {{"CODIGO", "02"}, {"DESCRICAO", "EMPRESA BETA"}, {"DESCONTO", 15}});
    // Five of agreement 01 share one address; one does not accept e-mail.
    for (int i = 1; i <= 5; ++i)
        member(QStringLiteral("00000001%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("ALFA %1").arg(i),
               {{"CONVENIO", "01"}, {"EMAIL", "rh@alfa.com.br"}, {"RECEBER_EMAIL", "Sim"}});
    member("0000000120", "ALFA SEM EMAIL", {{"CONVENIO", "01"}, {"EMAIL", "nao@alfa.com.br"}, {"RECEBER_EMAIL", "Não"}});
    for (int i = 1; i <= 60; ++i)
        member(QStringLiteral("00000002%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("BETA %1").arg(i, 2, 10, QLatin1Char('0')),
               {{"CONVENIO", "02"}, {"EMAIL", QStringLiteral("b%1@beta.com.br").arg(i)}, {"RECEBER_EMAIL", "Sim"},
                {"TELEFONE", "2122223333"}});

    openMain();
    MemberQueryOptions o;
    o.order = MemberQueryOptions::ByMatricula;
    std::unique_ptr<ui::QueryWindow> w(TFRMCONSULTAPORCONVENIO(db(), o));
    test::activate(*w);
    // A code that is no number is not registered.
    test::type(*w, "EDTCODIGOINICIAL", "X");
    EXPECT_EQ(messages().texts(), QStringList({"Código não cadastrado !"}));
    messages().clear();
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
    EXPECT_TRUE(test::bandTexts(d, "groupFooter").contains("6"));
    EXPECT_TRUE(test::bandTexts(d, "groupFooter").contains("60"));
    EXPECT_EQ(test::bandTexts(d, "summary"), QStringList({"Total de Aluno(s) Geral : ", "66"}));
    EXPECT_FALSE(test::bandTexts(d, "detail").contains("2122223333"));
    // After the run the range is asked for again.
    EXPECT_TRUE(child<QLineEdit>(*w, "EDTCODIGOINICIAL")->text().isEmpty());

    // The e-mail list: each address once, "address;" CR LF, then the composer on Yes.
    test::type(*w, "EDTCODIGOINICIAL", "1");
    test::type(*w, "EDTCODIGOFINAL", "1");
    messages().clear();
    messages().answer(IDNO);
    test::click(*w, "BBNEMAIL");
    EXPECT_EQ(messages().texts(), QStringList({"Deseja Enviar e-mail(s) ?"}));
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
    test::onModal([&] { test::click(*w, "BBNEMAIL"); },
                  [&](QDialog& dialog) { composer = dialog.objectName() == QLatin1String("TFRMONLINE"); });
    EXPECT_TRUE(composer);
}

// From the member window: Consultar, "Titular e Dependente", 15, Enter, Enter, Vídeo, Retorna.
TEST_F(MemberQueries, KeyboardRunFromTheMemberWindow)
{
    member("0000000015", "TITULAR QUINZE");
    member("0000000016", "DEPENDENTE");
    insert("AlunosDependentes", {{"MATRICULA", "0000000015"}, {"DEPENDENTE", "0000000016"}});
    registerWindows(shell::FunctionWindows::global());
    openMain();
    member_ = std::make_unique<members::TFRMALUNOS>(*context_);
    member_->show();
    test::settle();
    ASSERT_TRUE(child<QToolButton>(*member_, "SBCONSULTAR")->isEnabled());
    QString captionWhileOpen;
    test::onModal([&] { test::click(*member_, "SBCONSULTAR"); },
                  [&](QDialog& dispatcher) {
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
    EXPECT_TRUE(output_->jobs.back().previewed);
    EXPECT_EQ(test::bandTexts(output_->last(), "groupHeader"), QStringList({"0000000015", "TITULAR QUINZE"}));
}

} // namespace
