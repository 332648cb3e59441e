#include "registerfixture.h"

#include "platform/report/output.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace keyboard_dbtest {

namespace {

// A receptionist who never takes her hands off the keyboard: every register
// is driven from its grid to Confirma and Excluir with keys alone.
class Keyboard : public RegisterTest {
protected:
    std::unique_ptr<ui::RegisterWindow> openActive(ui::RegisterConfig config)
    {
        auto w = open(std::move(config));
        qv::test::activate(*w);
        return w;
    }
    static void tabTo(const char* name) { qv::test::tabTo(name); }
    static void enter(const QString& text) { qv::test::enter(text); }
    // Incluir, from wherever the focus stands.
    static void incluir()
    {
        tabTo("SBINCLUIR");
        press(Qt::Key_Return);
    }
    // Excluir the current row: Enter on Excluir, Shift+Tab from Cancela to Confirma, Enter.
    static void excluir()
    {
        tabTo("SBEXCLUIR");
        press(Qt::Key_Return);
        ASSERT_EQ(focused(), QStringLiteral("BBNCANCELA"));
        press(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(focused(), QStringLiteral("BBNCONFIRMA"));
        press(Qt::Key_Return);
    }
    void addAccount(const char* number)
    {
        db().exec(
            QStringLiteral("INSERT INTO Conta (CONTACORRENTE, NOMEBANCO) VALUES ('%1', 'ITAU')").arg(QLatin1String(number)));
    }
};

TEST_F(Keyboard, CardOperatorFromIncluirToExcluir)
{
    addAccount("111");
    addAccount("222");
    auto w = openActive(catalogue::cardsRegister());
    EXPECT_EQ(focused(), QStringLiteral("DBGCARTAO"));

    // Tab leaves the grid for the toolbar; Enter presses the button it stands on.
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("SBINCLUIR"));
    press(Qt::Key_Return);
    EXPECT_EQ(w->mode(), ui::RegisterWindow::Mode::Insert);
    EXPECT_EQ(focused(), QStringLiteral("DBEDTCODIGO"));
    enter(QStringLiteral("5"));
    EXPECT_EQ(focused(), QStringLiteral("DBEDTDESCRICAO"));
    enter(QStringLiteral("visa"));
    enter(QStringLiteral("c"));
    enter(QStringLiteral("7"));
    EXPECT_EQ(w->fieldText(QStringLiteral("DIAS_PRAZO")), QStringLiteral("07"));
    enter(QStringLiteral("2.5"));
    // The account is chosen from its list: Down stands on the first one, Enter takes it.
    EXPECT_EQ(focused(), QStringLiteral("DBCBCONTA"));
    press(Qt::Key_Down);
    EXPECT_EQ(w->fieldText(QStringLiteral("CONTA_CORRENTE")), QStringLiteral("111"));
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("BBNCONFIRMA"));
    press(Qt::Key_Return);
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    {
        db::Query q(db(), QStringLiteral("SELECT * FROM Cartao WHERE CODIGO = '05'"));
        ASSERT_TRUE(q.first());
        EXPECT_EQ(q.text(QStringLiteral("DESCRICAO")), QStringLiteral("VISA"));
        EXPECT_EQ(q.text(QStringLiteral("CREDITO_DEBITO")), QStringLiteral("C"));
        EXPECT_EQ(q.value(QStringLiteral("DIAS_PRAZO")).toInt(), 7);
        EXPECT_EQ(q.value(QStringLiteral("TAXA_ADM")).toDouble(), 2.5);
        EXPECT_EQ(q.text(QStringLiteral("CONTA_CORRENTE")), QStringLiteral("111"));
    }

    // Back on the grid: the arrows choose the row, Tab reaches Excluir, Enter
    // presses it and Shift+Tab goes from Cancela to Confirma.
    EXPECT_EQ(focused(), QStringLiteral("DBGCARTAO"));
    EXPECT_EQ(w->rowValue(QStringLiteral("CODIGO")).toString(), QStringLiteral("99"));
    press(Qt::Key_Up);
    EXPECT_EQ(w->rowValue(QStringLiteral("CODIGO")).toString(), QStringLiteral("05"));
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("SBEXCLUIR"));
    press(Qt::Key_Return);
    EXPECT_EQ(w->mode(), ui::RegisterWindow::Mode::Delete);
    EXPECT_EQ(focused(), QStringLiteral("BBNCANCELA"));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), QStringLiteral("BBNCONFIRMA"));
    press(Qt::Key_Return);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM Cartao WHERE CODIGO = '05'")).toInt(), 0);
    EXPECT_EQ(w->mode(), ui::RegisterWindow::Mode::Browse);
}

TEST_F(Keyboard, EveryFieldIsLeftWithTabAndShiftTab)
{
    // Neither a key filter nor the account list keeps the focus.
    addAccount("111");
    auto w = openActive(catalogue::cardsRegister());
    incluir();
    enter(QStringLiteral("6"));
    const QStringList order { QStringLiteral("DBEDTDESCRICAO"), QStringLiteral("DBEDTCD"), QStringLiteral("DBEDTPRAZO"),
        QStringLiteral("DBEDTTAXAADM"), QStringLiteral("DBCBCONTA"), QStringLiteral("BBNCONFIRMA"),
        QStringLiteral("BBNCANCELA") };
    for (int i = 1; i < order.size(); ++i) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), order[i]);
    }
    for (int i = int(order.size()) - 2; i >= 0; --i) {
        press(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(focused(), order[i]);
    }
    // Cancela by its keys too.
    tabTo("BBNCANCELA");
    press(Qt::Key_Return);
    EXPECT_EQ(w->mode(), ui::RegisterWindow::Mode::Browse);
    EXPECT_EQ(count(QStringLiteral("Cartao")), 1);
}

TEST_F(Keyboard, ProductGroupPickedFromItsGrid)
{
    insert(QStringLiteral("Grupo"),
        { { QStringLiteral("GRUPO"), QStringLiteral("01") }, { QStringLiteral("DESCRICAO"), QStringLiteral("CANTINA") } });
    insert(QStringLiteral("Grupo"),
        { { QStringLiteral("GRUPO"), QStringLiteral("02") }, { QStringLiteral("DESCRICAO"), QStringLiteral("BEBIDAS") } });
    auto w = openActive(catalogue::productsRegister());
    incluir();
    enter(QStringLiteral("7891234567890"));
    enter(QStringLiteral("agua"));
    EXPECT_EQ(focused(), QStringLiteral("EDTGRUPO"));
    QTableView* picker = w->lookupGrid(QStringLiteral("GRUPO"));

    // The group button opens the grid; Esc closes it and gives the code back.
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("SBGRUPO"));
    press(Qt::Key_Return);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(focused(), QStringLiteral("DBGGRUPO"));
    press(Qt::Key_Escape);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(focused(), QStringLiteral("EDTGRUPO"));

    // Tab leaves the grid, which closes behind it.
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    press(Qt::Key_Tab);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(focused(), QStringLiteral("DBEDTPRECO_VENDA"));

    // Down and Enter pick the second group.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), QStringLiteral("SBGRUPO"));
    press(Qt::Key_Return);
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(w->fieldText(QStringLiteral("GRUPO")), QStringLiteral("02"));
    EXPECT_EQ(focused(), QStringLiteral("DBEDTPRECO_VENDA"));
    enter(QStringLiteral("3,50"));
    press(Qt::Key_Return);
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    EXPECT_EQ(
        value(QStringLiteral("SELECT GRUPO FROM Produtos WHERE CODIGO = '7891234567890'")).toString(), QStringLiteral("02"));

    // Excluir the product by its keys.
    excluir();
    EXPECT_EQ(count(QStringLiteral("Produtos")), 0);
}

TEST_F(Keyboard, StockEventTypeChosenWithTheArrows)
{
    auto w = openActive(catalogue::eventsRegister());
    incluir();
    enter(QStringLiteral("2"));
    enter(QStringLiteral("devolucao"));
    // The description leads to Confirma, which asks for the type and puts the
    // focus on it; the arrows choose, Enter takes the choice.
    EXPECT_EQ(focused(), QStringLiteral("BBNCONFIRMA"));
    press(Qt::Key_Return);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Tipo (Crédito ou Débito)"));
    EXPECT_EQ(focused(), QStringLiteral("DBRGTIPO"));
    const QList<QRadioButton*> items = w->findChild<QWidget*>(QStringLiteral("DBRGTIPO"))->findChildren<QRadioButton*>();
    ASSERT_EQ(items.size(), 2);
    press(Qt::Key_Down);
    EXPECT_TRUE(items[1]->isChecked());
    press(Qt::Key_Down);
    EXPECT_TRUE(items[0]->isChecked());
    press(Qt::Key_Up);
    EXPECT_TRUE(items[1]->isChecked());
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("BBNCONFIRMA"));
    press(Qt::Key_Return);
    EXPECT_EQ(value(QStringLiteral("SELECT TIPO FROM Eventos WHERE CODIGO = '02'")).toString(), QStringLiteral("D"));

    // Enter on a type nobody chose takes the one it stands on; Shift+Tab reaches it from Confirma.
    incluir();
    enter(QStringLiteral("3"));
    enter(QStringLiteral("entrada"));
    EXPECT_FALSE(items[0]->isChecked() || items[1]->isChecked());
    press(Qt::Key_Backtab);
    EXPECT_EQ(focused(), QStringLiteral("DBRGTIPO"));
    const QString standsOn = items[0]->hasFocus() ? QStringLiteral("C") : QStringLiteral("D");
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_EQ(value(QStringLiteral("SELECT TIPO FROM Eventos WHERE CODIGO = '03'")).toString(), standsOn);

    excluir();
    EXPECT_EQ(count(QStringLiteral("Eventos")), 1);
}

TEST_F(Keyboard, ClassWithoutTeachersAndItsWeekdays)
{
    auto w = openActive(catalogue::classesRegister());
    incluir();
    enter(QStringLiteral("t1"));
    enter(QStringLiteral("natacao"));
    enter(QStringLiteral("20"));
    enter(QStringLiteral("7.30"));
    EXPECT_EQ(w->fieldText(QStringLiteral("HORA_INICIAL")), QStringLiteral("07:30"));
    enter(QStringLiteral("8.3"));
    // The tolerances start at 0, which what is typed replaces.
    EXPECT_EQ(focused(), QStringLiteral("DBEDTTOLERANCIA_ENTRADA"));
    enter(QStringLiteral("15"));
    EXPECT_EQ(w->fieldText(QStringLiteral("TOLERANCIA_ENTRADA")), QStringLiteral("15"));
    enter(QStringLiteral("10"));
    // Space ticks a weekday, Enter goes on to the next one.
    EXPECT_EQ(focused(), QStringLiteral("DBCBSEG"));
    press(Qt::Key_Space);
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("DBCBTER"));
    press(Qt::Key_Return);
    press(Qt::Key_Space);
    for (int day = 0; day < 5; ++day)
        press(Qt::Key_Return);
    // No teacher to choose: Enter tells so, Tab goes on to Confirma.
    EXPECT_EQ(focused(), QStringLiteral("DBCBPROFESSOR"));
    press(Qt::Key_Return);
    EXPECT_EQ(lastDetail(), QStringLiteral("Professor"));
    EXPECT_EQ(focused(), QStringLiteral("DBCBPROFESSOR"));
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("BBNCONFIRMA"));
    press(Qt::Key_Return);
    db::Query q(db(), QStringLiteral("SELECT * FROM Turma WHERE CODIGO = 'T1'"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.value(QStringLiteral("TOLERANCIA_ENTRADA")).toInt(), 15);
    EXPECT_EQ(q.value(QStringLiteral("TOLERANCIA_SAIDA")).toInt(), 10);
    EXPECT_EQ(q.value(QStringLiteral("SEG")).toInt(), 1);
    EXPECT_EQ(q.value(QStringLiteral("TER")).toInt(), 0);
    EXPECT_EQ(q.value(QStringLiteral("QUA")).toInt(), 1);
}

TEST_F(Keyboard, EnteringAnEditSelectsWhatItHolds)
{
    // The agreement's discount starts at 0: what is typed replaces it.
    globals().CONTROLE_MODALIDADE_DINAMICA = QStringLiteral("Não");
    auto w = openActive(catalogue::agreementsRegister());
    incluir();
    enter(QStringLiteral("7"));
    enter(QStringLiteral("cedae"));
    EXPECT_EQ(focused(), QStringLiteral("DBEDTDESCONTO"));
    keys(QStringLiteral("1,23"));
    EXPECT_EQ(w->fieldText(QStringLiteral("DESCONTO")), QStringLiteral("1,23"));
    // A refused value is typed over as well.
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Backspace);
    keys(QStringLiteral("150"));
    press(Qt::Key_Return);
    EXPECT_EQ(lastText(), MENSAGENS(16));
    keys(QStringLiteral("5"));
    EXPECT_EQ(w->fieldText(QStringLiteral("DESCONTO")), QStringLiteral("5"));
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_EQ(value(QStringLiteral("SELECT DESCONTO FROM Convenio WHERE CODIGO = '07'")).toDouble(), 5.0);

    // An alteration selects the name it opens on; Tab into the discount
    // selects it too, and a comma typed over it is kept.
    press(Qt::Key_Up);
    EXPECT_EQ(w->rowValue(QStringLiteral("CODIGO")).toString(), QStringLiteral("07"));
    tabTo("SBALTERAR");
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("DBEDTDESCRICAO"));
    keys(QStringLiteral("light"));
    EXPECT_EQ(w->fieldText(QStringLiteral("DESCRICAO")), QStringLiteral("LIGHT"));
    press(Qt::Key_Tab);
    keys(QStringLiteral(",5"));
    EXPECT_EQ(w->fieldText(QStringLiteral("DESCONTO")), QStringLiteral(",5"));
}

TEST_F(Keyboard, QueryWindowByItsKeys)
{
    insert(QStringLiteral("Operadores"),
        { { QStringLiteral("CODIGO"), QStringLiteral("01") }, { QStringLiteral("NOME"), QStringLiteral("ANA") } });
    insert(QStringLiteral("Operadores"),
        { { QStringLiteral("CODIGO"), QStringLiteral("02") }, { QStringLiteral("NOME"), QStringLiteral("JOSE") } });
    report::OutputOverride output;
    ui::RegisterConfig config = catalogue::operatorsRegister();
    config.queryWindow = [this](ui::RegisterWindow& w) { return new ui::QueryWindow(db(), catalogue::operatorsQuery(), &w); };
    auto w = openActive(config);
    tabTo("SBCONSULTAR");
    QString caption;
    QTimer::singleShot(0, [&] {
        auto* q = qobject_cast<ui::QueryWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(q, nullptr);
        qv::test::activate(*q);
        caption = w->windowTitle();
        // Should a key go astray, the dialog still closes and the test goes on.
        const auto closeAnyway = qScopeGuard([q] { q->reject(); });
        EXPECT_EQ(focused(), QStringLiteral("EDTCODIGOINICIAL"));
        // Enter on an empty code takes the first row, then the last; Enter on "Vídeo" previews.
        press(Qt::Key_Return);
        press(Qt::Key_Return);
        EXPECT_EQ(focused(), QStringLiteral("BBNVIDEO"));
        // Enter, not only Tab, leaves the focus shown where it went.
        EXPECT_TRUE(q->testAttribute(Qt::WA_KeyboardFocusChange));
        press(Qt::Key_Return);
        // A row of the grid is taken with Enter, as with a double click.
        EXPECT_EQ(focused(), QStringLiteral("EDTCODIGOINICIAL"));
        press(Qt::Key_Tab, Qt::ShiftModifier);
        EXPECT_EQ(focused(), QStringLiteral("DBGCONSULTAOPERADORES"));
        press(Qt::Key_Down);
        press(Qt::Key_Return);
        EXPECT_EQ(q->firstEdit()->text(), QStringLiteral("02"));
        press(Qt::Key_Escape);
    });
    press(Qt::Key_Return);
    EXPECT_EQ(caption, QStringLiteral("CONSULTA DE OPERADORES"));
    ASSERT_EQ(output->jobs.size(), 1u);
    EXPECT_TRUE(output->last().texts().contains(QStringLiteral("JOSE")));
    // Esc left the query as "Retorna" does.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Operadores"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The help window opens with Enter and closes with Esc.
    qv::test::activate(*w); // as the window system does when a dialog closes
    tabTo("SBAJUDAATIV");
    bool helped = false;
    QTimer::singleShot(0, [&] {
        QWidget* help = QApplication::activeModalWidget();
        ASSERT_NE(help, nullptr);
        helped = help->objectName() == QLatin1String("TFRMAJUDAOPERA");
        const auto closeAnyway = qScopeGuard([help] { help->close(); });
        QTest::keyClick(help, Qt::Key_Escape);
        EXPECT_FALSE(help->isVisible());
    });
    press(Qt::Key_Return);
    EXPECT_TRUE(helped);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(Keyboard, SearchBoxByItsKeys)
{
    for (const char* row :
        { "('0001', 'ACME', 'ACME LTDA', 'RUA A', '1', 'ANA')", "('0002', 'BETA', 'BETA SA', 'RUA B', '2', 'BIA')" })
        db().exec(QStringLiteral("INSERT INTO Fornecedor (CODIGO, FANTASIA, RAZAO, ENDERECO, TELEFONE, CONTATO) VALUES ")
            + QLatin1String(row));
    auto w = openActive(catalogue::suppliersRegister());
    tabTo("SBPROCURA");
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("EDTFORNECEDOR"));
    // The mode panels are reached with Shift+Tab and chosen with Enter or Space.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), QStringLiteral("PNLDESCRICAO"));
    press(Qt::Key_Space);
    EXPECT_FALSE(w->searchCodeMode());
    EXPECT_EQ(focused(), QStringLiteral("EDTFORNECEDOR"));
    keys(QStringLiteral("be"));
    EXPECT_EQ(w->rowValue(QStringLiteral("CODIGO")).toString(), QStringLiteral("0002"));
    press(Qt::Key_Tab, Qt::ShiftModifier);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), QStringLiteral("PNLCODIGO"));
    press(Qt::Key_Return);
    EXPECT_TRUE(w->searchCodeMode());
    // Esc leaves the box as "Retorna" does.
    press(Qt::Key_Escape);
    EXPECT_FALSE(w->searchBox()->isVisible());
    EXPECT_TRUE(w->findChild<QToolButton*>(QStringLiteral("SBINCLUIR"))->isEnabled());
    EXPECT_EQ(focused(), QStringLiteral("DBGFORNECEDOR"));
}

} // namespace

} // namespace keyboard_dbtest

} // namespace qv::test
