#include "core/clock.h"
#include "core/globals.h"
#include "members/memberwindow.h"
#include "members/paidmonths.h"
#include "platform/db/rows.h"
#include "platform/ui/keyboard.h"
#include "receipts/receiptswindow.h"
#include "shell/functionwindows.h"
#include "shell/mainwindow.h"
#include "shell/workstation.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace qv;
using namespace qv::receipts;
using qv::test::messages;

namespace {

Money reais(const char* text) { return *Money::parse(QString::fromLatin1(text)); }

class ReceiptsWindow : public qv::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        ui::installDeskKeys();
        LoginGlobals& g = globals();
        g.NUMERO_PDR = 1;
        g.FILIAL_ATUAL = QStringLiteral("01");
        g.USUARIO_ATUAL = QStringLiteral("99");
        shell::ensureSequencialTable(db(), 1);
        openRegister(db(), 1, QDate(2020, 3, 10));
        insert(QStringLiteral("Atividades"), {{"CODIGO", "01"}, {"DESCRICAO", "MUSCULACAO"}, {"VALOR", 80.0}});
        insert(QStringLiteral("Mensalidades"), {{"CODIGO", "001"}, {"DESCRICAO", "MENSAL"}, {"NUMERO", 1}, {"VALOR", 95.0}});
        insert(QStringLiteral("Planos"),
               {{"CODIGO", "003"}, {"DESCRICAO", "TRIMESTRAL"}, {"MESES", 3}, {"NUMERO", 1}, {"VALOR", 150.0}});
        insert(QStringLiteral("Convenio"), {{"CODIGO", "05"}, {"DESCRICAO", "EMPRESA"}, {"DESCONTO", 5.0}});
        addMember(QStringLiteral("0000000123"), QStringLiteral("MARIA DA SILVA"));
    }

    static void openRegister(db::Connection& c, int pdr, const QDate& day)
    {
        db::insertRow(c, QStringLiteral("Caixa"),
                      {{QStringLiteral("PDR"), pdr}, {QStringLiteral("OPERADOR"), QStringLiteral("01")},
                       {QStringLiteral("DATAABERTURA"), day}, {QStringLiteral("ATIVO"), 1}});
    }

    void insert(const QString& table, const QList<QPair<const char*, QVariant>>& values)
    {
        db::Values v;
        for (const auto& [column, value] : values)
            v.append({QString::fromLatin1(column), value});
        db::insertRow(db(), table, v);
    }

    // An active member with one activity on the monthly fee 001.
    void addMember(const QString& number, const QString& name, const QList<QPair<const char*, QVariant>>& more = {})
    {
        QList<QPair<const char*, QVariant>> row = {{"MATRICULA", number},     {"NOME", name},
                                                   {"MODALIDADE", "001"},     {"PLANOS", ""},
                                                   {"CONVENIO", "99"},        {"DESCONTO", 0.0},
                                                   {"DIA_VENCIMENTO", 10},    {"DATA_CADASTRADO", QDate(2019, 6, 1)},
                                                   {"DATA_NASCIMENTO", QDate(1990, 1, 1)}};
        row += more;
        insert(QStringLiteral("AlunosAtivos"), row);
        insert(QStringLiteral("AlunosAtividades"), {{"MATRICULA", number}, {"ATIVIDADE", "01"}});
    }

    void set(const char* table, const char* column, const QVariant& value)
    {
        db().exec(QStringLiteral("UPDATE %1 SET %2 = :V").arg(QString::fromLatin1(table), QString::fromLatin1(column)),
                  {{QStringLiteral(":V"), value}});
    }

    std::unique_ptr<TFRMRECEBIMENTOS> open(db::Connection& c)
    {
        auto w = std::make_unique<TFRMRECEBIMENTOS>(c);
        EXPECT_TRUE(w->FormShow());
        w->show();
        return w;
    }
    std::unique_ptr<TFRMRECEBIMENTOS> open() { return open(db()); }

    template <typename T = QWidget>
    static T* child(QWidget& w, const QString& name)
    {
        auto* c = w.findChild<T*>(name);
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    static QCheckBox* box(QWidget& w, const char* name) { return child<QCheckBox>(w, QString::fromLatin1(name)); }
    static QString editText(QWidget& w) { return child<QLineEdit>(w, QStringLiteral("EDTMATRICULA"))->text(); }

    // The cashier back in the search state with nothing on the receipt.
    static void expectCleared(TFRMRECEBIMENTOS& w)
    {
        EXPECT_TRUE(editText(w).isEmpty());
        EXPECT_TRUE(child(w, QStringLiteral("EDTMATRICULA"))->isEnabled());
        EXPECT_FALSE(child(w, QStringLiteral("GBOPCOES"))->isEnabled());
        EXPECT_FALSE(child(w, QStringLiteral("GBRECEBIMENTOS"))->isVisible());
        EXPECT_TRUE(w.receipt().MATRICULA_ATUAL.isEmpty());
        EXPECT_TRUE(w.receipt().VALOR_TOTAL_RECEBER.isZero());
    }

    static void tickMonth(QWidget& w, const char* name) { QTest::mouseClick(box(w, name), Qt::LeftButton, {}, QPoint(6, 6)); }

    GlobalsOverride state_;
};

TEST_F(ReceiptsWindow, TypedNumberIsPaddedAndAccepted)
{
    auto w = open();
    // The search state lists the members from the first one.
    auto* grid = child<QTableView>(*w, QStringLiteral("DBGALUNOS"));
    ASSERT_EQ(grid->model()->rowCount(), 1);
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("MARIA DA SILVA"));
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(editText(*w), QStringLiteral("0000000123 - MARIA DA SILVA"));
    EXPECT_EQ(w->receipt().MATRICULA_ATUAL, QStringLiteral("0000000123"));
    EXPECT_EQ(w->receipt().ANO_CAIXA, 2020);
    EXPECT_TRUE(child(*w, QStringLiteral("GBOPCOES"))->isEnabled());
    EXPECT_FALSE(child(*w, QStringLiteral("GBPESQUISA"))->isEnabled());
    EXPECT_FALSE(child(*w, QStringLiteral("DBGALUNOS"))->isVisible());
    EXPECT_FALSE(box(*w, "CBPLANO")->isEnabled()); // no plan registered: only the fee
    EXPECT_TRUE(box(*w, "CBMENSAL")->isEnabled());
    EXPECT_EQ(globals().OPERADOR_ATUAL.str(), QStringLiteral("01"));

    // Letters do not reach a number search.
    child<QPushButton>(*w, QStringLiteral("BBNCANCELA"))->click();
    QTest::keyClicks(child(*w, QStringLiteral("EDTMATRICULA")), QStringLiteral("1a2"));
    EXPECT_EQ(editText(*w), QStringLiteral("12"));
}

TEST_F(ReceiptsWindow, EachRefusalClearsTheWindowWithItsMessage)
{
    addMember(QStringLiteral("0000000200"), QStringLiteral("SEM ATIVIDADE"));
    db().exec(QStringLiteral("DELETE FROM AlunosAtividades WHERE MATRICULA = '0000000200'"));
    addMember(QStringLiteral("0000000300"), QStringLiteral("TRANCADO"));
    insert(QStringLiteral("HistoricoTrancamento"), {{"MATRICULA", "0000000300"}, {"TRANCAMENTO", QDate(2020, 3, 1)}});
    addMember(QStringLiteral("0000000400"), QStringLiteral("DEVEDOR"), {{"PENDENCIA", 0.01}});
    insert(QStringLiteral("Pendencia"), {{"MATRICULA", "0000000400"}, {"VALOR", 0.01}, {"DESCRICAO", "SALDO DE MARCO"}});
    addMember(QStringLiteral("0000000500"), QStringLiteral("SAIU"), {{"SAIDA", QDate(2020, 1, 1)}});
    set("Sacvar2", "ALUNO_PENDENCIA", QStringLiteral("Sim"));

    struct Case {
        const char* typed;
        const char* text;
        const char* detail;
    } cases[] = {
        {"999", "Matrícula INCORRETA !", "ou Aluno Inativo !"},
        {"500", "Matrícula INCORRETA !", "ou Aluno Inativo !"},
        {"200", "Dado INCORRETO !", "Atualizar Atividade(s) no Cadastro !\rMatrícula : 0000000200"},
        {"300", "Matrícula Trancada !", ""},
        {"400", "Recebimento só poderá ser realizado após Baixa da Pendência !", "Valor pendente R$ 0,01\rSALDO DE MARCO"},
    };
    auto w = open();
    for (const Case& c : cases) {
        messages().clear();
        qv::test::type(*w, "EDTMATRICULA", QString::fromLatin1(c.typed));
        ASSERT_EQ(messages().shown().size(), 1) << c.typed;
        EXPECT_EQ(messages().shown().first().text, QString::fromUtf8(c.text)) << c.typed;
        EXPECT_EQ(messages().shown().first().detail, QString::fromUtf8(c.detail)) << c.typed;
        expectCleared(*w);
    }

    // The debt is only a notice while the setting is off (read as the window opens).
    set("Sacvar2", "ALUNO_PENDENCIA", QStringLiteral("Não"));
    w->close();
    w = open();
    messages().clear();
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("400"));
    EXPECT_TRUE(messages().sawText(QStringLiteral("Recebimento só poderá ser realizado após Baixa da Pendência !")));
    EXPECT_EQ(w->receipt().MATRICULA_ATUAL, QStringLiteral("0000000400"));
}

TEST_F(ReceiptsWindow, TwoWorkstationsOpenInTheSameSecond)
{
    const ClockOverride clock(QDateTime(QDate(2020, 3, 10), QTime(14, 30, 5)));
    auto second = openConnection();
    openRegister(*second, 2, QDate(2020, 3, 10));
    auto a = open(db());
    globals().NUMERO_PDR = 2;
    shell::ensureSequencialTable(*second, 2);
    auto b = open(*second);
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(QLatin1Char('|')).toStdString();

    // Each desk sees its own scratch rows only.
    db().exec(QStringLiteral("INSERT INTO TempOutrosReceb (STATUS, CODIGO) VALUES ('X', '001')"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TempOutrosReceb")).toInt(), 1);
    EXPECT_EQ(second->scalar(QStringLiteral("SELECT COUNT(*) FROM TempOutrosReceb")).toInt(), 0);

    // One closing leaves the other at work.
    a->close();
    EXPECT_EQ(second->scalar(QStringLiteral("SELECT COUNT(*) FROM TempRecebArmario")).toInt(), 0);
    qv::test::type(*b, "EDTMATRICULA", QStringLiteral("123"));
    EXPECT_EQ(b->receipt().MATRICULA_ATUAL, QStringLiteral("0000000123"));
    b->close();
    EXPECT_FALSE(second->dialect().scratchTableExists(*second, QStringLiteral("TempRecebArmario")));
}

TEST_F(ReceiptsWindow, APlanConfirmsWithItsMonthsAfterBothDiscounts)
{
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET PLANOS = '003', DESCONTO = 10, CONVENIO = '05'"));
    auto w = open();
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    ASSERT_TRUE(box(*w, "CBPLANO")->isEnabled());
    EXPECT_FALSE(box(*w, "CBMENSAL")->isEnabled());
    box(*w, "CBPLANO")->setChecked(true);
    const ReceiptInProgress& r = w->receipt();
    EXPECT_EQ(r.VALOR_PLANO, reais("128,25"));
    EXPECT_EQ(r.VALOR_DESCONTO_ALUNO, reais("6,75"));
    EXPECT_EQ(r.VALOR_TOTAL_RECEBER, reais("128,25"));
    EXPECT_EQ(r.DESCRICAO_PLANO_MENSALIDADE, QStringLiteral("003-TRIMESTRAL"));
    EXPECT_TRUE(child(*w, QStringLiteral("TNANO"))->isVisible());
    EXPECT_EQ(child<QTabWidget>(*w, QStringLiteral("TNANO"))->tabText(3), QStringLiteral("2022"));

    tickMonth(*w, "CBJANPOST");
    tickMonth(*w, "CBMARATUA");
    messages().clear();
    child<QPushButton>(*w, QStringLiteral("BBNCONFIRMAPM"))->click();
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().first().detail, QStringLiteral("Número de meses"));
    EXPECT_TRUE(child(*w, QStringLiteral("TNANO"))->isVisible());

    child<QTabWidget>(*w, QStringLiteral("TNANO"))->setCurrentIndex(3);
    tickMonth(*w, "CBDEZPROX");
    EXPECT_EQ(r.MESES_MARCADOS, 3);
    messages().clear();
    child<QPushButton>(*w, QStringLiteral("BBNCONFIRMAPM"))->click();
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_FALSE(child(*w, QStringLiteral("TNANO"))->isVisible());
    EXPECT_EQ(child<QLabel>(*w, QStringLiteral("PNLVALMEN"))->text(), QStringLiteral("128,25  "));
    EXPECT_TRUE(child(*w, QStringLiteral("BBNCONFIRMA"))->isEnabled());

    // Cancela gives everything back.
    child<QPushButton>(*w, QStringLiteral("BBNCANCELA"))->click();
    expectCleared(*w);
    EXPECT_EQ(r.MESES_MARCADOS, 0);
    EXPECT_FALSE(box(*w, "CBDEZPROX")->isChecked());
}

TEST_F(ReceiptsWindow, OnlyMonthsWithAPlanCountAsPlansPaid)
{
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET PLANOS = '003'"));
    for (const QVariant& plan : {QVariant(QStringLiteral("003")), QVariant(QStringLiteral("")), QVariant(QMetaType(QMetaType::QString))})
        insert(QStringLiteral("RECEB"), {{"MATRICULA", "0000000123"}, {"MES", "01"}, {"ANO", "2020"}, {"PLANO", plan}});
    insert(QStringLiteral("RECEB"), {{"MATRICULA", "0000000999"}, {"MES", "01"}, {"ANO", "2020"}, {"PLANO", "003"}});
    auto w = open();
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    EXPECT_EQ(w->receipt().QUANTIDADE_PLANOS_PAGOS, 1);
}

TEST_F(ReceiptsWindow, AMonthBeforeRegistrationIsRefusedOnce)
{
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET DATA_CADASTRADO = :D"), {{QStringLiteral(":D"), QDate(2020, 2, 15)}});
    set("Sacvar", "LIBERAPGANTERIORES", QStringLiteral("Não"));
    auto w = open();
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    box(*w, "CBMENSAL")->setChecked(true);
    messages().clear();
    tickMonth(*w, "CBJANATUA");
    EXPECT_EQ(messages().count(QStringLiteral("Mês inferior a Data de Cadastro do Aluno !")), 1);
    EXPECT_FALSE(box(*w, "CBJANATUA")->isChecked());
    EXPECT_EQ(w->receipt().MESES_MARCADOS, 0);

    // The registration month itself is charged: the fee's 95,00.
    messages().clear();
    tickMonth(*w, "CBFEVATUA");
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(w->receipt().VALOR_MENSALIDADE, reais("95"));
    EXPECT_EQ(child<QLabel>(*w, QStringLiteral("PNLFEVATUA"))->text(), QStringLiteral("R$95,00"));
    tickMonth(*w, "CBFEVATUA");
    EXPECT_TRUE(w->receipt().VALOR_TOTAL_RECEBER.isZero());

    // With earlier months allowed, January can be ticked.
    set("Sacvar", "LIBERAPGANTERIORES", QStringLiteral("Sim"));
    child<QPushButton>(*w, QStringLiteral("BBNCANCELA"))->click();
    auto again = open();
    qv::test::type(*again, "EDTMATRICULA", QStringLiteral("123"));
    box(*again, "CBMENSAL")->setChecked(true);
    tickMonth(*again, "CBJANATUA");
    EXPECT_TRUE(box(*again, "CBJANATUA")->isChecked());
}

TEST_F(ReceiptsWindow, PaidMonthsShowTheirDateOrValueAndCannotBeTicked)
{
    members::ensureYearRow(db(), QStringLiteral("0000000123"), 2020, QStringLiteral("01"));
    members::PaidMonth paid;
    paid.label = QStringLiteral("10/02/2020");
    paid.value = reais("95");
    paid.receipt = 7;
    members::writeMonth(db(), QStringLiteral("0000000123"), 2020, 9, paid);
    auto w = open();
    qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    box(*w, "CBMENSAL")->setChecked(true);
    EXPECT_TRUE(box(*w, "CBSETATUA")->isChecked());
    EXPECT_FALSE(box(*w, "CBSETATUA")->isEnabled());
    EXPECT_EQ(child<QLabel>(*w, QStringLiteral("PNLSETATUA"))->text(), QStringLiteral("10/02/2020"));
    EXPECT_EQ(w->receipt().MESES_MARCADOS, 0);
    QTest::mouseClick(child<QWidget>(*w, QStringLiteral("RGMOSTRA"))->findChildren<QAbstractButton*>().at(1), Qt::LeftButton);
    EXPECT_EQ(child<QLabel>(*w, QStringLiteral("PNLSETATUA"))->text(), QStringLiteral("R$95,00"));
}

TEST_F(ReceiptsWindow, TheMemberWindowsHandOverByName)
{
    set("Sacvar", "PROCURAMATRICULANOME", QStringLiteral("Não")); // opens in name mode
    auto w = open();
    QMetaObject::invokeMethod(w.get(), "BBNCANCELAClick");
    QMetaObject::invokeMethod(w.get(), "PNLMATRICULAClick");
    child<QLineEdit>(*w, QStringLiteral("EDTMATRICULA"))->setText(QStringLiteral("123"));
    QMetaObject::invokeMethod(w.get(), "EDTMATRICULAChange");
    bool passed = false;
    QMetaObject::invokeMethod(w.get(), "EDTMATRICULAKeyPress", Q_RETURN_ARG(bool, passed), Q_ARG(int, 13));
    EXPECT_EQ(w->receipt().MATRICULA_ATUAL, QStringLiteral("0000000123"));
    EXPECT_TRUE(child(*w, QStringLiteral("GBRECEBIMENTOS"))->isVisible());
}

// The member window's receipts button, on the real receipts window.
TEST_F(ReceiptsWindow, TheMemberWindowHandsItsMemberOver)
{
    globals().NOME_USUARIO_ATUAL = QStringLiteral("MASTER");
    shell::TFRMSAPRINCIPAL main;
    main.show();
    ASSERT_TRUE(main.FormShow(&db()));
    main.setItemEnabled(QStringLiteral("MNRECEBIMENTOS"), true);
    shell::WindowContext context{main, db()};
    members::TFRMALUNOS members(context);
    members.show();
    qv::test::settle();
    members.standOn(QStringLiteral("0000000123"));
    auto* handOver = members.findChild<QToolButton*>(QStringLiteral("SBRECEBIMENTO"));
    ASSERT_NE(handOver, nullptr);
    ASSERT_TRUE(handOver->isEnabled());
    handOver->click();
    auto* w = qobject_cast<TFRMRECEBIMENTOS*>(main.openWindow(QStringLiteral("TFRMRECEBIMENTOS")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->receipt().MATRICULA_ATUAL, QStringLiteral("0000000123"));
}

TEST_F(ReceiptsWindow, ANameSearchMovesToTheFirstMatch)
{
    addMember(QStringLiteral("0000000124"), QStringLiteral("MARCOS PAULO"));
    addMember(QStringLiteral("0000000125"), QStringLiteral("ANA LIMA"));
    set("Sacvar", "PROCURAMATRICULANOME", QStringLiteral("Não"));
    auto w = open();
    QTest::keyClicks(child(*w, QStringLiteral("EDTMATRICULA")), QStringLiteral("marc"));
    EXPECT_EQ(editText(*w), QStringLiteral("MARC"));
    EXPECT_EQ(w->receipt().MATRICULA_ATUAL, QStringLiteral("0000000124"));
    QTest::keyClicks(child(*w, QStringLiteral("EDTMATRICULA")), QStringLiteral("7"));
    EXPECT_EQ(editText(*w), QStringLiteral("MARC")); // a digit does not reach a name search
    QTest::keyClick(child(*w, QStringLiteral("EDTMATRICULA")), Qt::Key_Return);
    EXPECT_EQ(editText(*w), QStringLiteral("0000000124 - MARCOS PAULO"));
}

TEST_F(ReceiptsWindow, OpensFromItsMenuEntryAndGivesItBackOnClose)
{
    ASSERT_NE(shell::FunctionWindows::global().find(QStringLiteral("TFRMRECEBIMENTOS")), nullptr);
    globals().NOME_USUARIO_ATUAL = QStringLiteral("MASTER");
    globals().USUARIO_ANTERIOR = QStringLiteral("99");
    shell::TFRMSAPRINCIPAL main;
    main.show();
    ASSERT_TRUE(main.FormShow(&db()));
    // The cash register is open: the login enables the cash desk.
    main.setItemEnabled(QStringLiteral("MNRECEBIMENTOS"), true);
    main.setItemEnabled(QStringLiteral("SBRECEBIMENTO"), true);
    for (const char* entry : {"MNRECEBIMENTOS", "SBRECEBIMENTO"}) {
        const int before = globals().JANELAS_ABERTAS;
        main.openEntry(QString::fromLatin1(entry));
        QWidget* window = main.openWindow(QStringLiteral("TFRMRECEBIMENTOS"));
        ASSERT_NE(window, nullptr) << entry << " " << messages().texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(globals().JANELAS_ABERTAS, before + 1);
        EXPECT_FALSE(main.menuItem(QStringLiteral("MNRECEBIMENTOS"))->isEnabled());
        EXPECT_FALSE(main.button(QStringLiteral("SBRECEBIMENTO"))->isEnabled());
        window->close();
        qv::test::settle();
        EXPECT_EQ(main.openWindow(QStringLiteral("TFRMRECEBIMENTOS")), nullptr);
        EXPECT_EQ(globals().JANELAS_ABERTAS, before);
        EXPECT_TRUE(main.menuItem(QStringLiteral("MNRECEBIMENTOS"))->isEnabled());
        EXPECT_TRUE(main.button(QStringLiteral("SBRECEBIMENTO"))->isEnabled());
    }
}

TEST_F(ReceiptsWindow, AWorkstationWithoutARegisterCannotOpenIt)
{
    globals().NUMERO_PDR = 3;
    shell::ensureSequencialTable(db(), 3);
    TFRMRECEBIMENTOS w(db());
    EXPECT_FALSE(w.FormShow());
    EXPECT_EQ(messages().texts(), (QStringList{QStringLiteral("Abertura de tabela !"), QStringLiteral("Registro já alocado")}));
    EXPECT_EQ(messages().shown().first().detail, QStringLiteral("Caixa"));
}

} // namespace
