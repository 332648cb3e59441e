/*
 * Runs the second page of the member window, its pickers and its class search against a test
 * database, and checks what ends up in the widgets, the row buffer, the edit state and the
 * recorded messages. The fixture seeds a few activities, plans, fee types, classes and lockers
 * whose figures the expected values are worked out from. A test adjusts settings, row_ and edit_,
 * usually before open() builds the page over them, and then calls the page's handlers directly or
 * sends it key strokes. Where a handler opens a modal window and so blocks the test, a ModalScript
 * declared beforehand plays the user from a timer. The last tests go through the member window
 * itself, which creates the page and takes its results back.
 */
#include "memberfixture.h"
#include "members/memberpage.h"
#include "members/memberwindow.h"
#include "members/pickers.h"
#include "members/secondpage.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace secondpage_dbtest {

using namespace qv;
using namespace qv::members;
using qv::test::messages;

namespace {

// Plays the user at each modal window as it opens, in turn. A window nobody
// planned for fails the test and is closed, so that no test waits on one.
class ModalScript {
public:
    using Step = std::function<void(QDialog&)>;
    // The script has to exist before the click that opens a window: the modal window runs its own
    // event loop inside that call, and only this timer, firing in that loop, gives the test a
    // chance to act.
    ModalScript()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }
    // Steps left over mean that an expected window did not open, which would otherwise pass
    // unnoticed because the step's own checks never ran.
    ~ModalScript() { EXPECT_TRUE(steps_.isEmpty()) << "a planned window never opened: " << steps_.value(0).first.toStdString(); }
    // Adds a step to the end of the queue and returns the script, so that calls can be chained in
    // the order the windows will open. The window is given by its objectName, not by its title.
    ModalScript& then(const char* window, Step step)
    {
        steps_.append({ QString::fromLatin1(window), std::move(step) });
        return *this;
    }

private:
    // Looks at the active modal window and hands it to the next step if its objectName matches. A
    // mismatch leaves the queue as it is, so the missing window is also reported by the
    // destructor.
    void tick()
    {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // The timer keeps firing while a window is open, so a window already dealt with is
        // skipped. As last_ is a QPointer, it turns null when the dialog is destroyed, and a later
        // dialog at the same address still counts as new.
        if (!d || d == last_)
            return;
        // Remembered before the checks, so that an unplanned window is reported once and not at
        // each tick until it has closed.
        last_ = d;
        if (steps_.isEmpty() || steps_.first().first != d->objectName()) {
            ADD_FAILURE() << "unplanned window " << d->objectName().toStdString();
            // Rejecting ends the modal loop, which lets the blocked test go on to its own checks.
            d->reject();
            return;
        }
        // The step leaves the queue before it runs, so the queue already points at the following
        // window if the step's action leads to one.
        steps_.takeFirst().second(*d);
    }
    QTimer timer_;
    QPointer<QDialog> last_;
    QList<std::pair<QString, Step>> steps_;
};

void press(QWidget& w, const char* button)
{
    test::click(w, button);
}

// Holds the row buffer and edit state that the page works on, and keeps both across several open()
// calls in one test. What an earlier page wrote there is therefore still present for the next one,
// and tests reset it where that matters.
class SecondPage : public MemberWindowFixture {
protected:
    void SetUp() override
    {
        // The base class comes first, because the lines after it already use the database.
        MemberWindowFixture::SetUp();
        globals().USUARIO_ATUAL = QStringLiteral("99");
        // Gives the users the rights the page asks about, so that the tests meet the rules under
        // test and not a refusal for lack of permission.
        db().exec(QStringLiteral("UPDATE Usuarios SET ALT_USU_RECEP = 'Sim', R_RECEBE_DESC_MENSALIDADE = 'Sim', "
                                 "C_INATIVAR = 'Sim', C_BLOQUEIAVENCIMENTO = 'Sim'"));
        // Values are picked for easy sums: 01 and 03 together make 150, the base of the dynamic
        // fee tests. Six rows also fix the counts the pickers expect, such as four options left
        // after two are chosen.
        const struct {
            const char* code;
            const char* name;
            double value;
        } activities[] = { { "01", "MUSCULAÇÃO", 100 }, { "02", "NATAÇÃO", 80 }, { "03", "PILATES", 50 }, { "04", "YOGA", 60 },
            { "05", "DANÇA", 40 }, { "06", "LUTAS", 70 } };
        for (const auto& a : activities)
            insert("Atividades", { { "CODIGO", a.code }, { "DESCRICAO", QString::fromUtf8(a.name) }, { "VALOR", a.value } });
        // The only plan seeded here. Its NUMERO of 2 becomes the number of permitted activities,
        // and its VALOR of 1234.56 is the ceiling for a discount in reais.
        insert("Planos",
            { { "CODIGO", "002" }, { "DESCRICAO", "TRIMESTRAL" }, { "MESES", 3 }, { "VALOR", 1234.56 }, { "NUMERO", 2 } });
        // The same DESCONTO column serves as a percentage or as an amount in reais, depending on a
        // setting: 33.333 is used as a percentage of 150, and the 15 of fee 003 as reais.
        insert("Mensalidades",
            { { "CODIGO", "001" }, { "DESCRICAO", "MENSAL" }, { "NUMERO", 2 }, { "VALOR", 95.5 }, { "DESCONTO", 33.333 } });
        insert("Mensalidades",
            { { "CODIGO", "003" }, { "DESCRICAO", "LIVRE" }, { "NUMERO", 2 }, { "VALOR", 60 }, { "DESCONTO", 15 } });
        // SQS8 has room with 2 of 10 places taken, while CHEIA is full with 5 of 5.
        insert("Turma", { { "CODIGO", "SQS8" }, { "DESCRICAO", "SEG QUA SEX 8H" }, { "MAXIMO", 10 }, { "ATIVOS", 2 } });
        insert("Turma", { { "CODIGO", "CHEIA" }, { "DESCRICAO", "TER QUI 19H" }, { "MAXIMO", 5 }, { "ATIVOS", 5 } });
        // One locker for each case: 007 has no holder, 012 belongs to another member and 013 to
        // the member under test.
        insert("Armario", { { "ARMARIO", "007" } });
        insert("Armario", { { "ARMARIO", "012" }, { "MATRICULA", "0000000009" } });
        insert("Armario", { { "ARMARIO", "013" }, { "MATRICULA", "0000000001" } });
        // The member is registered on 10/03/2024, the earliest exit date the page accepts for him.
        // He starts with fee type 001 in the row, while edit_ stays empty until a test fills it.
        row_ = MemberRow { { "MATRICULA", "0000000001" }, { "NOME", "BRUNO COSTA" }, { "DATA_CADASTRADO", QDate(2024, 3, 10) },
            { "DATA_INCLUSAO", QDate(2024, 3, 10) }, { "DIA_VENCIMENTO", 10 }, { "DESCONTO", 0 }, { "MODALIDADE", "001" } };
    }
    void TearDown() override
    {
        // The page goes before the windows, and all of them before the base class tears down,
        // since they work on the database it provides.
        page_.reset();
        window_.reset();
        main_.reset();
        MemberWindowFixture::TearDown();
    }
    // Stores activities for the member under test. A code need not exist in Atividades: "09" is
    // used to stand for one that has been deleted.
    void stored(std::initializer_list<const char*> codes)
    {
        for (const char* code : codes)
            insert("AlunosAtividades", { { "MATRICULA", "0000000001" }, { "ATIVIDADE", code } });
    }
    // The page over the row, as the member window opens it.
    TFRMALUNOSPROXIMO& open(const char* caption = "ALTERAÇÃO DE ALUNOS", bool inactive = false)
    {
        // The page writes straight into row_ and edit_, which is why tests can check them without
        // asking the page. Assigning page_ destroys the page before it, so references and widget
        // pointers from an earlier open() must not be used afterwards.
        page_ = std::make_unique<TFRMALUNOSPROXIMO>(db(), row_, edit_);
        page_->prepare(QString::fromUtf8(caption), inactive);
        // Shown without a modal loop, so the test keeps control and can call the handlers itself.
        page_->show();
        test::settle();
        return *page_;
    }
    QLineEdit* field(const char* name) { return page_->edit(QString::fromLatin1(name)); }
    // The name must belong to a label on the page, as the result is used without a null check.
    QString label(const char* name) { return page_->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    // Empties the edit first, so that the typed text replaces the old content instead of being
    // added to it.
    void typeInto(const char* name, const QString& text)
    {
        field(name)->clear();
        test::type(*page_, name, text);
    }

    // Declared before page_, so that both outlive the page that works on them.
    MemberRow row_;
    MemberEdit edit_;
    std::unique_ptr<TFRMALUNOSPROXIMO> page_;
};

// ---------------------------------------------------------------- rules

TEST_F(SecondPage, LockerIsANumberOneToSixHundredThatNoOtherMemberHolds)
{
    // The expected number shows the padding to three digits: "7" becomes "007". Refused input
    // gives back an empty number, whereas an occupied locker still gives its own.
    const struct {
        const char* typed;
        LockerState state;
        const char* number;
    } cases[] = { { "", LockerState::None, "" }, { "0", LockerState::Nonexistent, "" }, { "601", LockerState::Nonexistent, "" },
        { "7a", LockerState::Nonexistent, "" }, { "7", LockerState::Free, "007" }, { "12", LockerState::Occupied, "012" },
        { "13", LockerState::Free, "013" }, { "600", LockerState::Free, "600" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // The last argument is the member asking. Locker 013 is held by this member and so counts
        // as free, while 012, held by 0000000009, is occupied.
        const LockerCheck check = checkLocker(db(), QString::fromLatin1(c.typed), QStringLiteral("0000000001"));
        EXPECT_EQ(check.state, c.state);
        EXPECT_EQ(check.number, QString::fromLatin1(c.number));
    }
}

TEST_F(SecondPage, ChosenClassesAreKnownHaveRoomAndAreChosenOnce)
{
    // The check gets its lookup as a function, so it needs no database of its own.
    const auto find = [this](const QString& code) { return findClass(db(), code); };
    // The index is the slot to complain about, from 0 for class A to 5 for class F, or -1 if all
    // pass. For a class chosen twice it is the earlier slot: SQS8 in slots 1 and 5 gives 1. Slots
    // left out of a list are empty strings and are ignored.
    const struct {
        std::array<QString, 6> chosen;
        std::array<QString, 6> previous;
        int index;
        const char* detail;
    } cases[] = {
        { { "SQS8", "", "SQS8" }, {}, 0, "Turma já escolhida" },
        { { "", "SQS8", "", "", "", "SQS8" }, {}, 1, "Turma já escolhida" },
        { { "SQS8", "XPTO" }, {}, 1, "Turma B" },
        { { "SQS8", "CHEIA" }, {}, 1, "Turma Completa" },
        // A full class the member already had keeps him.
        { { "SQS8", "CHEIA" }, { "", "CHEIA" }, -1, "" },
        { {}, {}, -1, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.chosen[0] + u',' + c.chosen[1]).toStdString());
        const ClassesCheck check = checkChosenClasses(c.chosen, c.previous, find);
        EXPECT_EQ(check.index, c.index);
        EXPECT_EQ(check.detail, QString::fromUtf8(c.detail));
    }
}

TEST_F(SecondPage, StoredActivitiesAndTheOptionsLeft)
{
    // Stored out of order on purpose: the result comes back ordered by code. No activity 09 is
    // registered, so its description is replaced by "Excluída".
    stored({ "03", "01", "09" });
    const QList<Activity> all = registeredActivities(db());
    const QStringList chosen = storedActivities(db(), QStringLiteral("0000000001"), all);
    EXPECT_EQ(chosen, (QStringList { "01 - MUSCULAÇÃO", "03 - PILATES", "09 - Excluída" }));
    EXPECT_EQ(activityOptions(all, chosen), (QStringList { "02 - NATAÇÃO", "04 - YOGA", "05 - DANÇA", "06 - LUTAS" }));
    // 100 for 01 plus 50 for 03. The deleted 09 has no value and adds nothing.
    EXPECT_EQ(activitiesSum(all, chosen), Money::fromReais(150));
    // The code is the text before the separator, taken as it stands without padding.
    EXPECT_EQ(activityCode(QStringLiteral("7 - X")), QStringLiteral("7"));
    EXPECT_EQ(dueDayText(QStringLiteral("7")).value_or(QString()), QStringLiteral("07"));
    // Only days 1 to 31 give a text; the rest, including empty and non-numeric input, give no
    // value.
    for (const char* bad : { "0", "32", "", "x" })
        EXPECT_FALSE(dueDayText(QString::fromLatin1(bad))) << bad;
    // 31 January plus one month has no 31 February, so the date falls back to the last day, the
    // 29th in a leap year.
    EXPECT_EQ(reevaluationDate(QDate(2024, 1, 31), 1), QDate(2024, 2, 29));
}

// ---------------------------------------------------------------- fields

TEST_F(SecondPage, OpensOverTheRowWithTheCaptionAndTheMembersFee)
{
    // A term of three months: 30/11/2024 leads to a 30 February that does not exist, so the label
    // expected below is 28/02/2025.
    setting("Sacvar", "PRAZOAVALFUN", 3);
    row_.insert(QStringLiteral("DATA_FUNCIONAL"), QDate(2024, 11, 30));
    // Current and previous fee are equal, so the page opens on a member whose fee has not changed.
    edit_.MENSALIDADE_ALUNO = edit_.MENSALIDADE_ANTERIOR = QStringLiteral("001");
    TFRMALUNOSPROXIMO& p = open();
    EXPECT_EQ(p.windowTitle(), QStringLiteral("ALTERAÇÃO DE ALUNOS CONTINUAÇÃO"));
    EXPECT_EQ(field("DBEDTCADASTRO")->text(), QStringLiteral("10/03/2024"));
    EXPECT_FALSE(field("DBEDTCADASTRO")->isEnabled());
    EXPECT_FALSE(field("DBEDTINCLUSAO")->isEnabled());
    EXPECT_EQ(label("LBLRAVALIACAO"), QStringLiteral("28/02/2025"));
    EXPECT_EQ(label("LBLVALORMODALIDADE"), QStringLiteral("R$95,50"));
    // The member has a fee type and no plan, so only the fee panel is on view.
    EXPECT_TRUE(p.panel("PNLPLANOS")->isHidden());
    EXPECT_FALSE(p.panel("PNLMODALIDADES")->isHidden());
    // The row had no value in this column; opening the page fills in "Sim".
    EXPECT_EQ(row_.value(QStringLiteral("RECEBER_EMAIL")).toString(), QStringLiteral("Sim"));
    // Nobody registered him: the name says so.
    EXPECT_EQ(label("LBLNOME"), QStringLiteral("Excluído"));
}

// Locker, due day and dates as they are typed: what the row buffer gets.
TEST_F(SecondPage, FieldsTypedGoIntoTheRow)
{
    open();
    typeInto("DBEDTARMARIO", QStringLiteral("7"));
    EXPECT_EQ(field("DBEDTARMARIO")->text(), QStringLiteral("007"));
    EXPECT_EQ(row_.value(QStringLiteral("ARMARIO")).toString(), QStringLiteral("007"));
    EXPECT_TRUE(messages().shown().isEmpty());

    typeInto("DBEDTARMARIO", QStringLiteral("12"));
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Armário já ocupado !"));
    // After a refusal the focus stays in the edit, so that the user can correct the number.
    EXPECT_EQ(test::focused(), QStringLiteral("DBEDTARMARIO"));
    typeInto("DBEDTARMARIO", QStringLiteral("601"));
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Armário Inexistente !"));
    // A number outside the range is also wiped from the edit.
    EXPECT_EQ(field("DBEDTARMARIO")->text(), QString());
    typeInto("DBEDTARMARIO", QStringLiteral("13")); // his own
    EXPECT_EQ(row_.value(QStringLiteral("ARMARIO")).toString(), QStringLiteral("013"));

    auto* due = page_->findChild<QComboBox*>(QStringLiteral("DBCBVENCIMENTO"));
    due->setEditText(QString());
    due->setFocus();
    // Sent as key strokes to the combo's edit, ending in Return, because that is when the day is
    // checked and padded. The text becomes "07" while the row holds the number 7.
    QTest::keyClicks(due, QStringLiteral("7"));
    QTest::keyClick(due, Qt::Key_Return);
    EXPECT_EQ(due->currentText(), QStringLiteral("07"));
    EXPECT_EQ(row_.value(QStringLiteral("DIA_VENCIMENTO")).toInt(), 7);
    due->setEditText(QString());
    QTest::keyClicks(due, QStringLiteral("32"));
    QTest::keyClick(due, Qt::Key_Return);
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Dia do Vencimento"));
    EXPECT_EQ(due->currentText(), QString());

    // A date typed into an empty edit gets the mask; emptied again it is NULL.
    field("DBEDTMEDICA")->setFocus();
    // Eight digits, day first, are enough: the row receives 5 June 2024 without a Return.
    QTest::keyClicks(field("DBEDTMEDICA"), QStringLiteral("05062024"));
    EXPECT_EQ(row_.value(QStringLiteral("DATA_MEDICA")).toDate(), QDate(2024, 6, 5));
    field("DBEDTMEDICA")->clear();
    QTest::keyClick(field("DBEDTMEDICA"), Qt::Key_Return);
    EXPECT_TRUE(row_.value(QStringLiteral("DATA_MEDICA")).isNull());
    EXPECT_TRUE(field("DBEDTMEDICA")->inputMask().isEmpty());
}

// ---------------------------------------------------------------- Retorna

TEST_F(SecondPage, RetornaChecksTheDatesDiscountAndEmail)
{
    // With "Não" the discount is an amount in reais and is compared with the plan's 1234.56; the
    // second half of the test switches to percentages.
    setting("Sacvar", "DESCONTOCADASTRO", "Não");
    edit_.PLANO_ALUNO = edit_.PLANO_ANTERIOR = QStringLiteral("002");
    // As many activities chosen as permitted, so that Retorna reaches the checks this test is
    // about.
    edit_.ATIVIDADES_ESCOLHIDAS = edit_.ATIVIDADES_PERMITIDAS = 2;
    TFRMALUNOSPROXIMO& p = open();
    auto* desconto = page_->findChild<QComboBox*>(QStringLiteral("DBCBDESCONTO"));
    // The cases share one page, and each leaves its text behind, so their order matters. A refused
    // discount or e-mail is overwritten by the case after it, and the valid exit date of
    // 10/03/2024 stays until the end. 01/01/1899 is also before the registration date, yet the
    // message is about the year, so that check comes first.
    const struct {
        const char* column;
        const char* text;
        const char* detail; // "" passes
    } cases[] = {
        { "DBEDTSAIDA", "09/03/2024", "Data de Saída inferior data de Cadastro" },
        { "DBEDTSAIDA", "01/01/1899", "Data de Saída - Ano !" },
        { "DBEDTSAIDA", "10/03/2024", "" },
        { "DBEDTMEDICA", "31/02/2024", "Data" },
        { "DBEDTMEDICA", "31/12/1899", "Data de Médica - Ano !" },
        { "DBCBDESCONTO", "1234,57", "Valor de desconto maior que a receber" },
        { "DBCBDESCONTO", "1234,56", "" },
        { "DBEDTEMAIL", "fulano@", "Formato de E-mail inválido" },
        { "DBEDTEMAIL", ".", "" },
        { "DBEDTEMAIL", "fulano@academia.com.br", "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        messages().clear();
        // A Retorna that passes closes the dialog and sets its result. Both are put back, so that
        // a result from an earlier case cannot make this one pass.
        p.show();
        p.setResult(0);
        if (QString::fromLatin1(c.column) == u"DBCBDESCONTO")
            desconto->setEditText(QString::fromLatin1(c.text));
        else
            field(c.column)->setText(QString::fromLatin1(c.text));
        p.BBNRETORNAClick();
        if (*c.detail) {
            EXPECT_EQ(messages().shown().value(0).detail, QString::fromUtf8(c.detail));
            EXPECT_TRUE(p.isVisible());
            // A refused date would stop the following cases with the same message, so it is
            // removed.
            if (QString::fromLatin1(c.column) == u"DBEDTSAIDA" || QString::fromLatin1(c.column) == u"DBEDTMEDICA")
                field(c.column)->clear();
        } else {
            EXPECT_TRUE(messages().shown().isEmpty());
            EXPECT_EQ(p.result(), int(TFRMALUNOSPROXIMO::Checked));
        }
    }
    EXPECT_TRUE(edit_.ATUALIZA_TURMAS); // a valid exit date
    EXPECT_DOUBLE_EQ(row_.value(QStringLiteral("DESCONTO")).toDouble(), 1234.56);

    // Percentage mode: 99,99 passes, 100 does not; an e-mail may be required.
    setting("Sacvar", "DESCONTOCADASTRO", "Sim");
    setting("Sacvar2", "EMAIL", "Sim");
    // The first half left an address in the shared row, which would satisfy the requirement being
    // tested.
    row_.remove(QStringLiteral("EMAIL"));
    // This replaces the page, so p and desconto no longer refer to a living object, and the lines
    // below look the widgets up again through page_.
    open();
    page_->findChild<QComboBox*>(QStringLiteral("DBCBDESCONTO"))->setEditText(QStringLiteral("100"));
    page_->BBNRETORNAClick();
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Entre 0 a 99,99%"));
    page_->findChild<QComboBox*>(QStringLiteral("DBCBDESCONTO"))->setEditText(QStringLiteral("99,99"));
    page_->BBNRETORNAClick();
    // The e-mail message appears only because 99,99 passed: the discount is checked first.
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("E-mail Obrigatório"));
    EXPECT_EQ(test::focused(), QStringLiteral("DBEDTEMAIL"));
}

// Neither plan nor fee type: the fee picker, then the activities picker.
TEST_F(SecondPage, RetornaWithoutAFeeSendsToThePickers)
{
    // edit_ has neither plan nor fee, and without this column the row has none either.
    row_.remove(QStringLiteral("MODALIDADE"));
    TFRMALUNOSPROXIMO& p = open("INCLUSÃO DE ALUNOS");
    // Both steps are queued before Retorna, because the two pickers open one after the other
    // inside that single call.
    ModalScript script;
    script
        .then("TFRMSMODALIDADES",
            [](QDialog& d) {
                // A new member may not leave without one.
                press(d, "BBNCANCELA");
                EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Mensalidade não selecionada"));
                // The cast relies on the script having compared the objectName before calling the
                // step.
                auto* picker = static_cast<TFRMSMODALIDADES*>(&d);
                picker->locate(QStringLiteral("003"));
                press(d, "BBNCONFIRMA");
            })
        .then("TFRMSATIVIDADES", [](QDialog& d) {
            auto* picker = static_cast<TFRMSATIVIDADES*>(&d);
            // Row 0 is picked twice, yet two different activities are taken: once 01 has moved to
            // the chosen list, 02 is the first option. Two is also the number fee type 003
            // permits.
            picker->options()->setCurrentRow(0);
            press(d, "BTNUM");
            picker->options()->setCurrentRow(0);
            press(d, "BTNUM");
            press(d, "BBNCONFIRMA");
        });
    p.BBNRETORNAClick();
    EXPECT_EQ(messages().shown().first().detail, QStringLiteral("Falta Atualizar Mensalidades"));
    EXPECT_EQ(edit_.MENSALIDADE_ALUNO, QStringLiteral("003"));
    EXPECT_EQ(edit_.LBCONFIRMADO, (QStringList { "01 - MUSCULAÇÃO", "02 - NATAÇÃO" }));
    EXPECT_EQ(label("LBLMODALIDADE"), QStringLiteral("LIVRE"));
    EXPECT_TRUE(p.isVisible()); // the checks begin again with the next Retorna
}

// A changed plan of an existing member with mandatory classes: the classes
// panel once, then the other checks.
TEST_F(SecondPage, ChangedPlanRemindsOfTheClassesOnce)
{
    setting("Sacvar", "OBRIGATORIO_TURMA", "Sim");
    // The member had fee type 001 and now has plan 002, which counts as a change. PLANO_ANTERIOR
    // stays empty for that reason.
    edit_.PLANO_ALUNO = QStringLiteral("002");
    edit_.MENSALIDADE_ANTERIOR = QStringLiteral("001");
    edit_.ATIVIDADES_ESCOLHIDAS = edit_.ATIVIDADES_PERMITIDAS = 2;
    TFRMALUNOSPROXIMO& p = open();
    p.BBNRETORNAClick();
    // The whole list is compared, so the reminder must be the only message: the first Retorna
    // stops there and opens the panel.
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Mudança de Plno ou Mensalidade") });
    EXPECT_FALSE(p.panel("PNLTURMAS")->isHidden());
    messages().clear();
    p.BBNRETORNAClick();
    // The reminder is not repeated. The second Retorna gets as far as the rule itself, which fails
    // as no class has been entered.
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Obrigatório cadastar Turma"));
    field("DBEDTTURMA_A")->setText(QStringLiteral("SQS8"));
    // Closing the panel is what moves the class from the edit to the row, so it has to come before
    // the final Retorna.
    p.BBNRETORNA_TURClick();
    EXPECT_TRUE(p.panel("PNLTURMAS")->isHidden());
    EXPECT_EQ(row_.value(QStringLiteral("TURMA_A")).toString(), QStringLiteral("SQS8"));
    messages().clear();
    p.BBNRETORNAClick();
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(p.result(), int(TFRMALUNOSPROXIMO::Checked));
    EXPECT_TRUE(edit_.ATUALIZA_TURMAS);
}

// ---------------------------------------------------------------- classes

TEST_F(SecondPage, ClassesPanelRefusesAClassTwiceAndAFullOne)
{
    row_.insert(QStringLiteral("TURMA_B"), QStringLiteral("CHEIA"));
    // Index 1 is class B. It marks the full class as one he already had; without it the panel
    // would refuse CHEIA.
    edit_.TURMAS_ANTERIORES[1] = QStringLiteral("CHEIA");
    TFRMALUNOSPROXIMO& p = open();
    p.SBTURMASClick();
    field("DBEDTTURMA_A")->setText(QStringLiteral("SQS8"));
    field("DBEDTTURMA_C")->setText(QStringLiteral("SQS8"));
    p.BBNRETORNA_TURClick();
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Turma já escolhida"));
    // Classes A and C clash, and the focus goes to the earlier of the two.
    EXPECT_EQ(test::focused(), QStringLiteral("DBEDTTURMA_A"));
    EXPECT_FALSE(p.panel("PNLTURMAS")->isHidden());
    // The member's own full class passes the panel but not Enter in its edit.
    field("DBEDTTURMA_C")->clear();
    messages().clear();
    test::type(p, "DBEDTTURMA_B", QString());
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Turma Completa"));
    p.BBNRETORNA_TURClick();
    EXPECT_TRUE(p.panel("PNLTURMAS")->isHidden());
    EXPECT_EQ(edit_.TURMAS_ESCOLHIDAS[1], QStringLiteral("CHEIA"));

    // A suspended member gets no classes panel.
    row_.insert(QStringLiteral("DATA_TRANCAMENTO"), QDate(2024, 5, 1));
    messages().clear();
    p.SBTURMASClick();
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Aluno Trancado !"));
    EXPECT_TRUE(p.panel("PNLTURMAS")->isHidden());
}

TEST_F(SecondPage, ClassSearchTakesAClassWithRoomOnceConfirmed)
{
    QStringList written;
    // Stands in for the page, which takes the class and tells whether there was a place for it.
    // The first call returns true and the second false, as if all places were then taken.
    TFRMPESQUISATURMAS search(findClasses(db(), QString(), false), [&written](const QString& c) {
        written << c;
        return written.size() < 2;
    });
    search.show();
    ASSERT_EQ(search.grid()->model()->rowCount(), 2); // CHEIA, SQS8
    // Row 0 is the full class. It is refused before any question is asked, and the callback is not
    // called.
    search.DBGTURMASDblClick(0);
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Turma lotada"));
    EXPECT_TRUE(written.isEmpty());
    // The answer is set beforehand, because the question comes up and is answered within the
    // double click. With "no" the class is not written and the window stays open for another
    // choice.
    messages().answer(IDNO);
    search.DBGTURMASDblClick(1);
    EXPECT_TRUE(written.isEmpty());
    EXPECT_TRUE(search.isVisible());
    EXPECT_EQ(messages().shown().last().text, QStringLiteral("Confirma Turma escolhida?\n\r\n\rSQS8-SEG QUA SEX 8H"));
    messages().answer(IDYES);
    search.DBGTURMASDblClick(1);
    EXPECT_EQ(written, QStringList { QStringLiteral("SQS8") });
    EXPECT_FALSE(search.isVisible());
    // All six taken.
    search.show();
    messages().answer(IDYES);
    search.DBGTURMASDblClick(1);
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Nº Máximo de Turmas atingido"));
}

// Through the page: the search writes into the first empty class; the
// print lists the classes found.
TEST_F(SecondPage, ClassSearchAndPrintFromThePanel)
{
    TFRMALUNOSPROXIMO& p = open();
    p.SBTURMASClick();
    // With class A taken, the search has to write to class B, the first empty one.
    field("DBEDTTURMA_A")->setText(QStringLiteral("CHEIA"));
    test::type(p, "EDTTURMAS1", QStringLiteral("S"));
    ModalScript script;
    script.then("TFRMPESQUISATURMAS", [](QDialog& d) {
        messages().answer(IDYES);
        // The "S" typed above leaves CHEIA out of the result, so row 0 is SQS8 here, not row 1 as
        // in an unfiltered search.
        static_cast<TFRMPESQUISATURMAS&>(d).DBGTURMASDblClick(0);
    });
    p.SBPROCURAClick();
    EXPECT_EQ(row_.value(QStringLiteral("TURMA_B")).toString(), QStringLiteral("SQS8"));
    // The filter is emptied once a class has been taken, so the print below lists both classes.
    EXPECT_EQ(p.findChild<QLineEdit*>(QStringLiteral("EDTTURMAS1"))->text(), QString());

    // Must be in place before printing, as it collects the jobs that the checks below read.
    report::OutputOverride out;
    p.BBNREL_TURMAClick();
    ASSERT_EQ(out->jobs.size(), 1u);
    EXPECT_TRUE(out->jobs[0].previewed);
    const QStringList texts = out->last().texts();
    for (const char* t : { "Consulta de Turmas", "SQS8", "CHEIA", "TER QUI 19H", "de alunos", "Página: 1" })
        EXPECT_TRUE(texts.contains(QString::fromUtf8(t))) << t;
    test::type(p, "EDTTURMAS1", QStringLiteral("NADA"));
    p.BBNREL_TURMAClick();
    // Still the one job from before: with nothing found there is a message and no print.
    EXPECT_EQ(out->jobs.size(), 1u);
    EXPECT_EQ(messages().texts().last(), QStringLiteral("Nenhum resultado encontrado !"));
}

// ---------------------------------------------------------------- pickers

TEST_F(SecondPage, ActivitiesPickerTakesThePermittedNumber)
{
    stored({ "01", "03" });
    edit_.PLANO_ALUNO = QStringLiteral("002");
    edit_.ATIVIDADES_PERMITIDAS = 2;
    const QList<Activity> all = registeredActivities(db());
    {
        // The member's own activities are the start.
        TFRMSATIVIDADES picker(edit_, all, storedActivities(db(), QStringLiteral("0000000001"), all), 2, true, false);
        EXPECT_EQ(picker.chosen()->count(), 2);
        EXPECT_EQ(picker.chosen()->item(0)->text(), QStringLiteral("01 - MUSCULAÇÃO"));
        EXPECT_EQ(picker.options()->count(), 4);
        EXPECT_NE(picker.findChild<QLabel*>(QStringLiteral("DBTPERMITIDO")), nullptr);
        // All six activities go back to the options; removing one below leaves five.
        picker.BTNVOLTATODOSClick();
        // Five options and none chosen is more than two.
        delete picker.options()->takeItem(0);
        picker.BTNTODOSClick();
        EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Nº Escolhidas maior do que Permitido"));
        EXPECT_EQ(picker.chosen()->count(), 0);
        // Three attempts with two places: the third is refused. Together with the refused "all"
        // before it, that makes the two messages counted below.
        for (int i = 0; i < 3; ++i) {
            picker.options()->setCurrentRow(0);
            picker.BTNUMClick();
        }
        EXPECT_EQ(picker.chosen()->count(), 2);
        EXPECT_EQ(messages().count(QStringLiteral("Dado INCORRETO !")), 2);
        picker.chosen()->setCurrentRow(0);
        // Leaves one chosen where two are permitted, so the confirmation must be refused.
        picker.BTNVOLTAUMClick();
        picker.show();
        messages().clear();
        picker.BBNCONFIRMAClick();
        EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Nº Escolhido não corresponde ao permitido"));
        EXPECT_TRUE(picker.isVisible());
        // Set even though this confirmation was refused, so the flag does not prove that the
        // number was right.
        EXPECT_TRUE(edit_.ATIVIDADES_CONFIRMADAS);
    }
    // Once shown in this visit the picker starts from the visit's list.
    edit_.LBCONFIRMADO = { QStringLiteral("04 - YOGA") };
    // The list passed in is empty, so the one chosen entry can only come from LBCONFIRMADO. One of
    // two is again too few, and Cancela is refused as well.
    TFRMSATIVIDADES again(edit_, all, {}, 2, true, true);
    EXPECT_EQ(again.chosen()->count(), 1);
    again.show();
    messages().clear();
    again.BBNCANCELAClick();
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Nº de Atividades"));
    EXPECT_TRUE(again.isVisible());
}

TEST_F(SecondPage, PlanAndFeePickers)
{
    // A new member may not leave the plan picker without a plan.
    TFRMSPLANOS plans(edit_, members::plans(db()), true);
    plans.show();
    plans.BBNCANCELAClick();
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Plano não selecionado"));
    EXPECT_TRUE(plans.isVisible());
    plans.BBNSEMPLANOClick();
    // Leaving without a plan has a result of its own, so the caller can tell it from a cancelled
    // choice.
    EXPECT_EQ(plans.result(), int(TFRMSPLANOS::NoPlan));
    // An existing member keeps his plan on Cancela.
    edit_.PLANO_ALUNO = QStringLiteral("002");
    TFRMSPLANOS existing(edit_, members::plans(db()), false);
    existing.show();
    existing.BBNCANCELAClick();
    EXPECT_FALSE(existing.isVisible());
    EXPECT_EQ(edit_.PLANO_ALUNO, QStringLiteral("002"));
    existing.BBNCONFIRMAClick();
    // Taken from the NUMERO of plan 002. Confirming a plan leaves the fee type empty, as a member
    // has one or the other.
    EXPECT_EQ(edit_.ATIVIDADES_PERMITIDAS, 2);
    EXPECT_TRUE(edit_.MENSALIDADE_ALUNO.isEmpty());

    // The fee grid: ordered by description at a title click; no value with dynamic fees.
    for (bool dynamic : { false, true }) {
        TFRMSMODALIDADES fees(edit_, feeTypes(db()), false, dynamic);
        QStringList heads;
        for (int i = 0; i < fees.grid()->model()->columnCount(); ++i)
            heads << fees.grid()->model()->headerData(i, Qt::Horizontal).toString();
        EXPECT_EQ(heads.contains(QStringLiteral("Valor")), !dynamic);
        fees.orderBy(1);
        // LIVRE comes before MENSAL by description, although its code 003 comes after 001, so this
        // proves the new order.
        EXPECT_EQ(fees.grid()->model()->index(0, 1).data().toString(), QStringLiteral("LIVRE"));
        fees.show();
        messages().clear();
        fees.BBNCANCELAClick();
        EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Escolha uma Mensalidade"));
        EXPECT_EQ(fees.currentCode(), QStringLiteral("003")); // the first, by description
    }
}

// ---------------------------------------------------------------- dynamic fee

TEST_F(SecondPage, DynamicFeeOfTheStoredActivitiesOnOpening)
{
    setting("Sacvar", "MODALIDADE_DINAMICA", "Sim");
    stored({ "01", "03" });
    edit_.MENSALIDADE_ALUNO = edit_.MENSALIDADE_ANTERIOR = QStringLiteral("001");
    open();
    // 100 for 01 plus 50 for 03. Taking 33.333 percent off 150 leaves 100.0005, shown as R$100,00,
    // while the discount label is cut to two decimals.
    EXPECT_EQ(label("LBLPRECONORMAL"), QStringLiteral("R$150,00"));
    EXPECT_EQ(label("LBLDESCONTOMODALIDADE"), QStringLiteral("33,33"));
    EXPECT_EQ(label("LBLVALORMODALIDADE"), QStringLiteral("R$100,00"));
    EXPECT_EQ(edit_.VALOR_DINAMICO, Money::fromReais(100));

    // A discount in reais over activities worth nothing: nothing to pay.
    setting("Sacvar2", "Dinamica_Perc_Valor", "Não");
    db().exec(QStringLiteral("UPDATE Atividades SET VALOR = 0"));
    row_.insert(QStringLiteral("MODALIDADE"), QStringLiteral("003"));
    edit_.MENSALIDADE_ALUNO = edit_.MENSALIDADE_ANTERIOR = QStringLiteral("003");
    // edit_ outlives the page, and the 100 from the first opening would otherwise still be there
    // to be checked.
    edit_.VALOR_DINAMICO = Money();
    messages().clear();
    open();
    EXPECT_EQ(label("LBLDESCONTOMODALIDADE_CAPTION"), QStringLiteral("Desconto"));
    EXPECT_EQ(label("LBLVALORMODALIDADE"), QStringLiteral("R$60,00")); // no dynamic value: the fee's own
    EXPECT_TRUE(edit_.VALOR_DINAMICO.isZero());
    EXPECT_TRUE(messages().shown().isEmpty());
}

// Activities chosen now: a fee type's discount in reais is a discount in
// reais here too.
TEST_F(SecondPage, DynamicFeeOfTheChosenActivitiesFollowsTheDiscountKind)
{
    setting("Sacvar", "MODALIDADE_DINAMICA", "Sim");
    setting("Sacvar2", "Dinamica_Perc_Valor", "Não");
    edit_.MENSALIDADE_ALUNO = QStringLiteral("003");
    TFRMALUNOSPROXIMO& p = open("INCLUSÃO DE ALUNOS");
    ModalScript script;
    script.then("TFRMSATIVIDADES", [](QDialog& d) {
        auto& picker = static_cast<TFRMSATIVIDADES&>(d);
        // After 01 has moved over, row 0 is 02 and row 1 is 03, so the rows 0 and 1 take
        // activities 01 and 03.
        for (int row : { 0, 1 }) { // 01 (100,00), then 03 (50,00)
            picker.options()->setCurrentRow(row);
            picker.BTNUMClick();
        }
        picker.BBNCONFIRMAClick();
    });
    p.BTNATIVIDADESClick();
    EXPECT_EQ(edit_.LBCONFIRMADO, (QStringList { "01 - MUSCULAÇÃO", "03 - PILATES" }));
    EXPECT_EQ(label("LBLPRECONORMAL"), QStringLiteral("R$150,00"));
    // 150 minus 15 reais. Read as a percentage, the same 15 would give R$127,50, so the amount
    // tells the two kinds apart.
    EXPECT_EQ(label("LBLVALORMODALIDADE"), QStringLiteral("R$135,00"));
    EXPECT_EQ(edit_.VALOR_DINAMICO, Money::fromReais(135));
}

// ---------------------------------------------------------------- the member window

TEST_F(SecondPage, MemberWindowOpensThePageOverItsRow)
{
    insert("AlunosAtivos",
        { { "MATRICULA", "0000000001" }, { "NOME", "BRUNO COSTA" }, { "CONVENIO", "99" }, { "DIA_VENCIMENTO", 10 },
            { "PLANOS", "002" }, { "DATA_CADASTRADO", QDate(2024, 3, 10) }, { "TURMA_C", "SQS8" } });
    // Two activities, as many as plan 002 permits, so that Retorna finds nothing to object to.
    stored({ "01", "03" });
    ASSERT_TRUE(showMain());
    showMemberWindow();
    window_->SBALTERARClick();
    EXPECT_EQ(window_->memberEdit().PLANO_ALUNO, QStringLiteral("002"));
    // The class stored in TURMA_C arrives at index 2, the slots being counted from A at 0.
    EXPECT_EQ(window_->memberEdit().TURMAS_ANTERIORES[2], QStringLiteral("SQS8"));
    ModalScript script;
    script.then("TFRMALUNOSPROXIMO", [](QDialog& d) {
        auto& p = static_cast<TFRMALUNOSPROXIMO&>(d);
        EXPECT_EQ(p.windowTitle(), QStringLiteral("ALTERAÇÃO DE ALUNOS CONTINUAÇÃO"));
        EXPECT_EQ(p.edit(QStringLiteral("DBEDTTURMA_C"))->text(), QStringLiteral("SQS8"));
        p.edit(QStringLiteral("DBEDTPROFISSAO"))->setText(QStringLiteral("ENGENHEIRO"));
        // Set without Return, so the edit's own handling does not run; it is Retorna that has to
        // pad the number to "007" and store it.
        p.edit(QStringLiteral("DBEDTARMARIO"))->setText(QStringLiteral("7"));
        p.BBNRETORNAClick();
    });
    // Returns only after the script's step has closed the page, so the record read below already
    // holds the changes.
    window_->findChild<QToolButton*>(QStringLiteral("BBNPROXIMO"))->click();
    EXPECT_TRUE(messages().shown().isEmpty());
    const MemberRow r = window_->record();
    EXPECT_EQ(r.value(QStringLiteral("PROFISSAO")).toString(), QStringLiteral("ENGENHEIRO"));
    EXPECT_EQ(r.value(QStringLiteral("ARMARIO")).toString(), QStringLiteral("007"));
    EXPECT_TRUE(window_->memberEdit().secondPageVisited);
    EXPECT_EQ(
        window_->findChild<QLabel*>(QStringLiteral("LBLMENSALPLANO"))->text(), QStringLiteral("Plano : TRIMESTRAL  R$ 1.234,56"));
    window_->BBNCANCELAClick();
    // Cancelling puts the edit state back to its start, so that a visit to the second page does
    // not carry over to the next edit.
    EXPECT_FALSE(window_->memberEdit().secondPageVisited);
    EXPECT_EQ(window_->memberEdit().ATIVIDADES_PERMITIDAS, 0);
}

// The fee or plan shown is the member's on the screen: browsing on from a
// member edited with a plan shows no one's, and a member with no plan nor
// fee shows nothing when edited.
TEST_F(SecondPage, TheFeeShownFollowsTheMemberOnTheScreen)
{
    insert("AlunosAtivos",
        { { "MATRICULA", "0000000001" }, { "NOME", "BRUNO COSTA" }, { "CONVENIO", "99" }, { "DIA_VENCIMENTO", 10 },
            { "PLANOS", "002" }, { "DATA_CADASTRADO", QDate(2024, 3, 10) } });
    // No PLANOS and no fee type, unlike the first member: for him the label must stay empty.
    insert("AlunosAtivos",
        { { "MATRICULA", "0000000002" }, { "NOME", "ALBERTO LIMA" }, { "CONVENIO", "99" }, { "DIA_VENCIMENTO", 10 },
            { "DATA_CADASTRADO", QDate(2024, 3, 10) } });
    ASSERT_TRUE(showMain());
    showMemberWindow();
    auto* fee = window_->findChild<QLabel*>(QStringLiteral("LBLMENSALPLANO"));
    // The member is chosen explicitly, since with two rows the window need not open on this one.
    window_->standOn(QStringLiteral("0000000001"));
    window_->SBALTERARClick();
    EXPECT_EQ(fee->text(), QStringLiteral("Plano : TRIMESTRAL  R$ 1.234,56"));
    window_->BBNCANCELAClick();
    window_->standOn(QStringLiteral("0000000002"));
    // Checked before editing as well as after it, because browsing and starting an edit each have
    // to refresh the label.
    EXPECT_EQ(fee->text(), QString());
    window_->SBALTERARClick();
    EXPECT_EQ(fee->text(), QString());
    window_->BBNCANCELAClick();
}

} // namespace

} // namespace secondpage_dbtest
