#include "core/clock.h"
#include "core/globals.h"
#include "memberstatus/statuswindow.h"
#include "platform/db/rows.h"
#include "platform/ui/radiogroup.h"
#include "shell/functionwindows.h"
#include "shell/mainwindow.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace qv;
using namespace qv::memberstatus;
using qv::test::messages;

namespace {

class StatusWindow : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        LoginGlobals& g = globals();
        g.USUARIO_ATUAL = QStringLiteral("99");
        g.NUMERO_PDR = 1;
        insert("Mensalidades", {{"CODIGO", "001"}, {"DESCRICAO", "MENSAL"}, {"VALOR", 95.5}});
        insert("ALUNOS", {{"MATRICULA", "0000001234"}, {"NOME", "ANA PAULA"}, {"DIA_VENCIMENTO", 10}, {"ARMARIO", "12"},
                          {"MODALIDADE", "001"}, {"DATA_CADASTRADO", QDate(2026, 1, 5)}});
        insert("ALUNOS", {{"MATRICULA", "0000000077"}, {"NOME", "BETO SOUZA"}, {"DIA_VENCIMENTO", 5}, {"MODALIDADE", "009"},
                          {"PLANOS", "009"}, {"DATA_CADASTRADO", QDate(2026, 1, 5)}});
        insert("RECEBE", {{"MATRICULA", "0000001234"}, {"ANO", "2026"}, {"MAR", "10/03/2026"}, {"VALOR_MAR", 95.5}});
        insert("ACESSO", {{"MATRICULA", "0000001234"}, {"DATA", QDate(2026, 6, 1)}, {"HORA", QDateTime(QDate(2026, 6, 1), QTime(7, 0))},
                          {"STATUS", "L"}});
        insert("ACESSO", {{"MATRICULA", "0000001234"}, {"DATA", QDate(2026, 6, 14)}, {"HORA", QDateTime(QDate(2026, 6, 14), QTime(23, 0))},
                          {"STATUS", "H"}});
        // March paid at the gateway; its instalment was captured on the 10th and not settled.
        insert("RECEB", {{"MATRICULA", "0000001234"}, {"MES", "03"}, {"ANO", "2026"}, {"PDR", 1}, {"NumeroSequencial", 4},
                         {"IdGalax", "G9"}});
        insert("FORMARECEBE", {{"MATRICULA", "0000001234"}, {"PDR", 1}, {"NumeroSequencial", 4}, {"IdGalax", "G9"},
                               {"NumParcelasGalax", 1}, {"DataCapturaGalax", QDateTime(QDate(2026, 3, 10), QTime(8, 0))},
                               {"BaixaCartao", 0}});
    }
    void TearDown() override
    {
        shell::FunctionWindows::global().remove(QStringLiteral("TFRMTROCAFROMAGALAX"));
        TFRMALUNOSONLINE::hooks() = {};
        main_.reset();
        DbTest::TearDown();
    }
    void insert(const char* table, const db::Values& values) { db::insertRow(db(), QString::fromLatin1(table), values); }

    // The window opened from its shortcut, handed to work.
    void run(const std::function<void(TFRMALUNOSONLINE&)>& work)
    {
        main_ = std::make_unique<shell::TFRMSAPRINCIPAL>();
        main_->show();
        ASSERT_TRUE(main_->FormShow(&db()));
        test::onModal([this] { main_->openEntry(QStringLiteral("SBALUNOSONLINE")); }, [&](QDialog& d) {
            auto* w = qobject_cast<TFRMALUNOSONLINE*>(&d);
            ASSERT_NE(w, nullptr);
            test::activate(*w);
            work(*w);
        });
    }
    static QString text(QWidget& w, const char* label) { return w.findChild<QLabel*>(QString::fromLatin1(label))->text(); }
    static QLabel* panel(QWidget& w, const char* name) { return w.findChild<QLabel*>(QString::fromLatin1(name)); }

    ClockOverride clock_{QDateTime(QDate(2026, 6, 15), QTime(10, 0))};
    std::unique_ptr<shell::TFRMSAPRINCIPAL> main_;
};

TEST_F(StatusWindow, ANumberTypedShowsTheMemberAndHisYear)
{
    db().exec(QStringLiteral("UPDATE Sacvar SET PROCURAMATRICULANOME = 'Sim'"));
    run([](TFRMALUNOSONLINE& w) {
        EXPECT_EQ(test::focused(), QStringLiteral("EDTMATRICULA"));
        EXPECT_FALSE(w.findChild<QToolButton*>(QStringLiteral("BBNPESQUISA"))->isEnabled());
        test::keys(QStringLiteral("1234"));
        test::press(Qt::Key_Return);
        EXPECT_EQ(text(w, "PNLMATRICULA_OK"), QStringLiteral("0000001234"));
        EXPECT_EQ(text(w, "PNLNOME_OK"), QStringLiteral("ANA PAULA"));
        EXPECT_EQ(text(w, "PNLATIVO"), QStringLiteral("Ativo"));
        EXPECT_EQ(text(w, "PNLMENSALPLANO"), QStringLiteral("MENSAL"));
        EXPECT_EQ(text(w, "PNLARMARIO"), QStringLiteral("12"));
        EXPECT_EQ(text(w, "LBLUTLMOACESSO"), QStringLiteral("14/06/2026"));
        EXPECT_EQ(text(w, "LBLSITUACAO"), QStringLiteral("Fora de Hora"));
        EXPECT_EQ(text(w, "PNLANO"), QStringLiteral("2026"));
        EXPECT_EQ(statusValues().MATRICULA_SELECIONADA, QStringLiteral("0000001234"));
        // March is paid at the gateway with its instalment overdue; April to June are owed.
        EXPECT_EQ(w.panels()[2].colour, MonthColour::Overdue);
        EXPECT_EQ(w.panels()[2].caption, QStringLiteral("R$ 95,50"));
        EXPECT_EQ(w.panels()[0].colour, MonthColour::Unpaid);
        EXPECT_EQ(w.panels()[5].colour, MonthColour::Unpaid);
        EXPECT_EQ(w.panels()[6].colour, MonthColour::Neutral);
        EXPECT_FALSE(w.findChild<QGroupBox*>(QStringLiteral("GBPESQUISA"))->isVisible());
        if (const QByteArray folder = qgetenv("QV_SCREENS"); !folder.isEmpty())
            w.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/54-member-status.png"));

        // Next year: no row, twelve empty neutral panels and no caption kind.
        test::click(w, "SBINCLUIR");
        EXPECT_EQ(text(w, "PNLANO"), QStringLiteral("2027"));
        for (const MonthPanel& p : w.panels())
            EXPECT_EQ(p, MonthPanel());
        EXPECT_FALSE(w.findChild<ui::RadioGroup*>(QStringLiteral("RGTIPO"))->isEnabled());
        EXPECT_EQ(text(w, "PNLMATRICULA_OK"), QStringLiteral("0000001234"));

        // A new search: a number nobody has is refused and the search stays.
        test::click(w, "BBNPESQUISA");
        EXPECT_TRUE(w.findChild<QGroupBox*>(QStringLiteral("GBPESQUISA"))->isVisible());
        EXPECT_EQ(text(w, "PNLANO"), QStringLiteral("2026"));
        messages().clear();
        test::keys(QStringLiteral("999"));
        test::press(Qt::Key_Return);
        EXPECT_EQ(messages().texts(), QStringList{QStringLiteral("Matrícula INCORRETA !")});
        EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EDTMATRICULA"))->text(), QString());
        EXPECT_TRUE(w.findChild<QGroupBox*>(QStringLiteral("GBPESQUISA"))->isVisible());

        // Codes of no plan and no fee, and no access at all.
        test::keys(QStringLiteral("77"));
        test::press(Qt::Key_Return);
        EXPECT_EQ(text(w, "PNLMENSALPLANO"), QStringLiteral("Descrição excluída"));
        EXPECT_EQ(text(w, "LBLSITUACAO"), QStringLiteral("Sem Acesso"));
        EXPECT_EQ(text(w, "LBLUTLMOACESSO"), QString());
    });
}

// A gateway month asks whether its payment form is to be changed; Yes hands
// the month to the change window, No shows the month's totals. March takes
// a double click.
TEST_F(StatusWindow, AGatewayMonthOffersTheChangeOfPaymentForm)
{
    struct Seen {
        QString mes, ano, id;
        int opened = 0;
    } seen;
    shell::FunctionWindows::global().add(QStringLiteral("TFRMTROCAFROMAGALAX"), [&seen](shell::WindowContext&) {
        const StatusValues& v = statusValues();
        seen = {v.MES_GALAX, v.ANO_GALAX, v.ID_GALAX, seen.opened + 1};
        auto* d = new QDialog;
        QTimer::singleShot(0, d, &QDialog::accept);
        return d;
    });
    QList<int> totals;
    TFRMALUNOSONLINE::hooks().monthTotals = [&totals](TFRMALUNOSONLINE&, int month) { totals << month; };
    db().exec(QStringLiteral("UPDATE Sacvar SET PROCURAMATRICULANOME = 'Sim'"));
    run([&](TFRMALUNOSONLINE& w) {
        test::keys(QStringLiteral("1234"));
        test::press(Qt::Key_Return);
        QTest::mouseClick(panel(w, "PNLMAR"), Qt::LeftButton);
        EXPECT_TRUE(messages().shown().isEmpty()) << "March takes a double click";
        EXPECT_TRUE(totals.isEmpty());

        messages().answer(IDYES);
        QTest::mouseDClick(panel(w, "PNLMAR"), Qt::LeftButton);
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown().at(0).text, QStringLiteral("Rider Urar"));
        EXPECT_EQ(messages().shown().at(0).detail, QStringLiteral("Deseja Trocar forma de pagamento do Galax Pay ?"));
        EXPECT_EQ(seen.opened, 1);
        EXPECT_EQ(seen.mes, QStringLiteral("03"));
        EXPECT_EQ(seen.ano, QStringLiteral("2026"));
        EXPECT_EQ(seen.id, QStringLiteral("G9"));
        EXPECT_EQ(statusValues().PIntResposta, int(IDYES));
        EXPECT_TRUE(totals.isEmpty());

        messages().answer(IDNO);
        QTest::mouseDClick(panel(w, "PNLMAR"), Qt::LeftButton);
        EXPECT_EQ(seen.opened, 1);
        EXPECT_EQ(totals, QList<int>{3});

        // A month paid or owed without the gateway goes straight to its totals.
        QTest::mouseClick(panel(w, "PNLABR"), Qt::LeftButton);
        EXPECT_EQ(totals, (QList<int>{3, 4}));
        EXPECT_EQ(messages().shown().size(), 2);
    });
}

} // namespace
