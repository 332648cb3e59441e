/*
 * Drives the member window and the look-ups under it against a test database, the way a
 * receptionist would with keys and clicks. The fixture seeds members, a plan and an operator; a
 * test then adds the settings, users, registers and payments it needs, opens the window and acts
 * on controls found by object name. Results are read from three places: the controls and the
 * focus, the recorded messages, and the rows stored. What the window should take into account at
 * opening has to be in place before open(), and a test that needs a fresh reading drops window_
 * and opens again.
 */
#include "cashregister/cashdesk.h"
#include "cashregister/operatorclosingwindow.h"
#include "core/clock.h"
#include "frame/mainwindow.h"
#include "memberfixture.h"
#include "members/memberlookups.h"
#include "members/membersearchpanel.h"
#include "members/memberwindow.h"
#include "members/postalcodepicker.h"
#include "platform/db/rows.h"
#include "platform/db/statementobserver.h"
#include "platform/db/timelimits.h"
#include "platform/ui/functionwindows.h"
#include "receipts/receiptmember.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/stalls.h"
#include "support/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace memberwindow_dbtest {

using namespace qv;
using namespace qv::members;
using qv::test::messages;

namespace {

// The seed is part of what the tests assert. Six members make an unfiltered homonym search return
// 6, and 0000000123 as the highest number makes 0000000124 the next one offered. Another member
// added here changes such expectations throughout.
class MemberWindow : public MemberWindowFixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the log-in and the inserts after it work on what it
        // prepares.
        MemberWindowFixture::SetUp();
        logInAsMaster();
        weightsAndMonthlyFee();
        // Plan 002 at 250 is the row PlanOrFeeLabel expects to read as TRIMESTRAL and 250,00.
        insert("Planos", { { "CODIGO", "002" }, { "DESCRICAO", "TRIMESTRAL" }, { "VALOR", 250 } });
        // Code 07 is the receptionist that OnlySairBeforeAReceptionistCode reaches by typing a
        // bare 7.
        insert("Operadores", { { "CODIGO", "07" }, { "NOME", "CARLA" } });
        for (const auto& [number, name] : kMembers)
            member(QString::fromUtf8(number), QString::fromUtf8(name));
    }
    void TearDown() override
    {
        // Windows go before the base tears down, so that none is left alive over what the base
        // takes away.
        closeWindows();
        MemberWindowFixture::TearDown();
    }

    // Writes two rows for one person: the full row in the given table and a bare one, number and
    // name alone, in ALUNOS. The full row has a due day of 10 and an address without street or
    // district, and it has no sex or birth date, so Confirma's checks do not pass until
    // completeRecord has filled those in.
    void member(const QString& number, const QString& name, const char* table = "AlunosAtivos")
    {
        insert(table,
            { { "MATRICULA", number }, { "NOME", name }, { "CONVENIO", "99" }, { "DIA_VENCIMENTO", 10 }, { "ESTADO", "RJ" },
                { "CIDADE", "RIO DE JANEIRO" }, { "CEP", "20040-002" } });
        insert("ALUNOS", { { "MATRICULA", number }, { "NOME", name } });
    }

    // Shows the main window and then the member window over it. The reference returned is good
    // until window_.reset(); tests that reopen take a new one or go through window_. EXPECT_TRUE
    // is used because the ASSERT macros cannot stand in a function that returns a value.
    TFRMALUNOS& open()
    {
        EXPECT_TRUE(showMain());
        return showMemberWindow();
    }
    // Looks the control up in whatever window_ holds at the time of the call, so the same name
    // finds the new window's control after a reopening. An unknown name gives null, and most
    // callers use the result at once, so a renamed control shows up as a crash rather than as a
    // failed expectation.
    QToolButton* button(const char* name) { return window_->findChild<QToolButton*>(QString::fromLatin1(name)); }
    QLineEdit* edit(const char* name) { return window_->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    QString currentNumber() { return window_->current().value(QStringLiteral("MATRICULA")).toString(); }
    void screenshot(const char* name)
    {
        // Pictures are written when QV_SCREENS names a folder; without it an ordinary run leaves
        // no files behind.
        if (const QByteArray folder = qgetenv("QV_SCREENS"); !folder.isEmpty())
            window_->grab().save(QString::fromLocal8Bit(folder) + u'/' + QString::fromLatin1(name));
    }
    // A member whose record passes Confirma's checks.
    void completeRecord(const char* number)
    {
        // Fills the columns member() leaves empty: sex, street, district and birth date. City,
        // state and postal code are there from the seed. The date goes in as a bound value, so no
        // date format is written into the SQL. Only AlunosAtivos changes, and the window must read
        // the row after this to see it.
        db().exec(QStringLiteral("UPDATE AlunosAtivos SET SEXO = 'M', ENDERECO = 'RUA A, 1', BAIRRO = 'CENTRO', "
                                 "DATA_NASCIMENTO = :D WHERE MATRICULA = :M"),
            { { ":D", QDate(1990, 3, 4) }, { ":M", QString::fromLatin1(number) } });
    }

    // A new member whose record passes Confirma's checks, as typed after Incluir.
    void typeNewMember(TFRMALUNOS& w)
    {
        // setText puts the values in without key presses, so the key filters and the checks made
        // on Enter are passed by; what remains to be tested is Confirma's own checking. The name
        // is also what later counts search for.
        edit("DBEDTNOME")->setText(QStringLiteral("CARLOS MENDES"));
        edit("DBEDTSEXO")->setText(QStringLiteral("M"));
        edit("DBEDTDATA_NASCIMENTO")->setText(QStringLiteral("04/03/1990"));
        // The check digits hold. The first nine digits weighted 10 down to 2 sum to 295, which
        // leaves 9 modulo 11, and 11 - 9 gives 2. With that 2 added and weights 11 down to 2 the
        // sum is 347, which leaves 6, and 11 - 6 gives 5: hence 25.
        edit("DBEDTCPF")->setText(QStringLiteral("529.982.247-25"));
        // The fee is set straight in the edit state instead of being chosen in the window.
        // ConfirmaSavesANewMember finds this 001 again in the MODALIDADE column.
        w.memberEdit().MENSALIDADE_ALUNO = QStringLiteral("001");
        // Confirma clears this flag once the member is saved, so it has to be set anew for each
        // insertion.
        w.memberEdit().secondPageVisited = true;
    }

    // The window active on member 1, whose record passes Confirma, with a register open.
    TFRMALUNOS& openOnACompleteRecord()
    {
        // The register's opening date becomes the cash date, so the suspension dates in the tests
        // built on this helper are counted from 15/03/2024 and not from the day the test runs.
        // Register and record are written before the window opens, and the window is activated
        // before standOn so that focus and keys reach it.
        insert("Caixa", { { "OPERADOR", "05" }, { "DATAABERTURA", QDate(2024, 3, 15) }, { "ATIVO", 1 }, { "PDR", 1 } });
        completeRecord("0000000001");
        TFRMALUNOS& w = open();
        test::activate(w);
        w.standOn(QStringLiteral("0000000001"));
        return w;
    }

    // The names are chosen to sit close together: two begin with JO, two with AL once the accent
    // is dropped, and ZÉLIA carries an accent inside. Number order and name order differ, so a
    // test can tell which of the two a list follows: number 1 is BRUNO, while ALBERTO comes first
    // by name.
    static constexpr std::pair<const char*, const char*> kMembers[] = {
        { "0000000001", "BRUNO COSTA" },
        { "0000000002", "ALBERTO LIMA" },
        { "0000000123", "JOÃO DA SILVA" },
        { "0000000004", "ÁLVARO NUNES" },
        { "0000000005", "ZÉLIA MOURA" },
        { "0000000006", "JOANA PRADO" },
    };
};

// ---------------------------------------------------------------- look-ups

// Names are found and put in order as a Brazilian reader expects: case and
// accents aside, ÁLVARO beside ALBERTO and not after ZÉLIA.
TEST_F(MemberWindow, NamesAreFoundAndOrderedWithoutRegardToAccentsOrCase)
{
    // Works on the look-up class directly, with no window open.
    MemberList list(db());
    list.setOrder(MemberOrder::Name);
    // JOA finds JOANA PRADO and not JOÃO, since both begin with JOA and the N of JOANA sorts
    // before the O of JOAO. The xavier case guards against taking the nearest name: ZÉLIA would
    // come next in the order, but nothing begins with xavier, so the answer is empty.
    const struct {
        const char* typed;
        const char* found;
    } cases[] = { { "joão", "0000000123" }, { "joao da", "0000000123" }, { "JOA", "0000000006" }, { "alv", "0000000004" },
        { "zelia", "0000000005" }, { "xavier", nullptr } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto found = list.byNamePrefix(QString::fromUtf8(c.typed));
        // A null in the table means that no member may be found. Otherwise value_or turns a miss
        // into an empty string, so the comparison fails with readable text instead of reading an
        // empty optional.
        if (c.found)
            EXPECT_EQ(found.value_or(QString()), QString::fromLatin1(c.found));
        else
            EXPECT_FALSE(found);
    }
    QStringList names;
    // The last argument makes the page include the member it starts from, which is why ALBERTO
    // LIMA is in the result. The limit of 10 is above the six seeded members, so the whole list
    // comes back.
    for (const MemberRow& r : list.after(*list.first(), 10, true))
        names << r.value(QStringLiteral("NOME")).toString();
    EXPECT_EQ(
        names, (QStringList { "ALBERTO LIMA", "ÁLVARO NUNES", "BRUNO COSTA", "JOANA PRADO", "JOÃO DA SILVA", "ZÉLIA MOURA" }));
    // The grid's page before a member, nearest first.
    QStringList before;
    // Going back from JOANA PRADO the order is BRUNO, ÁLVARO, ALBERTO; the limit of 2 cuts ALBERTO
    // off. The result runs against the list's own order, so a caller filling a page from it has to
    // turn it round.
    for (const MemberRow& r : list.before(QStringLiteral("0000000006"), 2))
        before << r.value(QStringLiteral("NOME")).toString();
    EXPECT_EQ(before, (QStringList { "BRUNO COSTA", "ÁLVARO NUNES" }));
}

// A number is taken only on an exact match: 123 is 0000000123, and a number
// nobody has is no member at all.
TEST_F(MemberWindow, NumbersMatchExactly)
{
    MemberList list(db());
    // The typed number is compared after being filled up with zeros to ten digits, so 123 meets
    // 0000000123. The 12 below is no match although 0000000123 contains it.
    EXPECT_EQ(list.byNumber(QStringLiteral("123")).value_or(QString()), QStringLiteral("0000000123"));
    EXPECT_FALSE(list.byNumber(QStringLiteral("12")));
    EXPECT_FALSE(list.byNumber(QStringLiteral("0")));
    // The same list object now looks in another table. Member 123 was seeded among the active
    // members, so the number found a moment ago is unknown here.
    list.setTable(kInactiveMembers);
    EXPECT_FALSE(list.byNumber(QStringLiteral("123")));
}

// The cash date is the newest register of any workstation, today without one.
TEST_F(MemberWindow, CashDateIsTheNewestRegisterOrToday)
{
    // Today is pinned for as long as this object lives, so the answer given without any register
    // can be compared with a fixed date.
    ClockOverride clock(QDate(2024, 5, 20));
    EXPECT_EQ(cashregister::memberCashDate(db()), QDate(2024, 5, 20));
    insert("Caixa", { { "PDR", 2 }, { "DATAABERTURA", QDate(2024, 5, 18) }, { "ATIVO", 1 } });
    // This row wins although its date is a day earlier than the other's and its ATIVO is 0: the
    // cash date depends neither on the latest DATAABERTURA nor on the register being open. The two
    // checks at the end show the other question kept apart: workstation 1 sets the date and yet
    // has no open register.
    insert("Caixa", { { "PDR", 1 }, { "DATAABERTURA", QDate(2024, 5, 17) }, { "ATIVO", 0 } });
    EXPECT_EQ(cashregister::memberCashDate(db()), QDate(2024, 5, 17));
    EXPECT_FALSE(cashregister::registerOpen(db(), 1));
    EXPECT_TRUE(cashregister::registerOpen(db(), 2));
}

// The opening checks its tables in one look and reads none of them to do so;
// it still stands on the first member, and a table dropped since is still
// told by name and closes the window.
TEST_F(MemberWindow, TheOpeningLooksForItsTablesAtOnce)
{
    // Matches a statement that fetches one row of a table with nothing else in it. The anchors at
    // both ends keep it from matching the reads with a condition or an order.
    static const QRegularExpression probe(QStringLiteral("^SELECT \\* FROM \\w+ LIMIT 1$"));
    // The main window is shown before the log starts, so its own statements are not counted
    // against the member window.
    ASSERT_TRUE(showMain());
    {
        // The inner block ends the log with the opening, and the DROP TABLE and the second opening
        // below stay out of it.
        test::StatementLog log(db());
        showMemberWindow();
        // On a failure every statement logged is printed, so the probe that came back can be seen
        // at once.
        EXPECT_EQ(log.statements.filter(probe), QStringList()) << log.statements.join(u'\n').toStdString();
    }
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Alunos"));
    EXPECT_EQ(currentNumber(), QStringLiteral("0000000001"));
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'|').toStdString();
    // The first window goes before the table is dropped, so that the second opening has to check
    // its tables afresh.
    window_.reset();

    db().exec(QStringLiteral("DROP TABLE AlunosExcluidos"));
    test::LoggedErrors logged;
    showMemberWindow();
    EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(64) });
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("AlunosExcluidos"));
    // window_ still holds the object after the failed opening; it is hidden, not destroyed, which
    // is what makes this call possible.
    EXPECT_FALSE(window_->isVisible());
}

// A single word becomes a plain prefix, so JOAO% would also take a longer first word. With more
// words only the first counts, closed by a blank: JOAO % asks for that whole word and ignores
// PEDRO.
TEST_F(MemberWindow, HomonymsBeginWithTheNameOrItsFirstWord)
{
    EXPECT_EQ(homonymPattern(QStringLiteral("JOÃO")), QStringLiteral("JOAO%"));
    EXPECT_EQ(homonymPattern(QStringLiteral("JOÃO PEDRO")), QStringLiteral("JOAO %"));
    // The typed percent sign is escaped so that it stands for itself; the second one is the
    // wildcard. In the C++ literal the doubled backslash is one character, so the pattern reads
    // 50, backslash, percent, percent.
    EXPECT_EQ(homonymPattern(QStringLiteral("50%")), QStringLiteral("50\\%%"));
    // One hit, JOÃO DA SILVA: his first word is the same, while JOANA fails at the blank the
    // pattern asks for. An empty name leaves the bare wildcard, and all six seeded members match.
    EXPECT_EQ(homonyms(db(), QStringLiteral("joao pedro")).size(), 1);
    EXPECT_EQ(homonyms(db(), QString()).size(), 6);
}

// The order of choice: a plan code decides even when a fee code is given as well, the fee is used
// when there is no plan, and with neither there is no label at all. A plan code without a row,
// here 009, still gives a label saying that the plan is gone.
TEST_F(MemberWindow, PlanOrFeeLabel)
{
    EXPECT_EQ(planOrFeeLabel(db(), QStringLiteral("002"), QStringLiteral("001")).value_or(QString()),
        QStringLiteral("Plano : TRIMESTRAL  R$ 250,00"));
    EXPECT_EQ(planOrFeeLabel(db(), QString(), QStringLiteral("001")).value_or(QString()),
        QStringLiteral("Mensalidade : MENSAL  R$ 95,50"));
    EXPECT_EQ(planOrFeeLabel(db(), QStringLiteral("009"), QString()).value_or(QString()), QStringLiteral("Plano : Excluído"));
    EXPECT_FALSE(planOrFeeLabel(db(), QString(), QString()));
    const QStringList items = agreementItems(db());
    // The agreement is found by its code and shown as the whole item, code and name. A code no
    // item has gives no value, so a caller must be ready for an empty answer.
    EXPECT_EQ(agreementShown(items, QStringLiteral("99")).value_or(QString()), QStringLiteral("99-SEM CONVÊNIO"));
    EXPECT_FALSE(agreementShown(items, QStringLiteral("12")));
}

// The situation as of the cash date, for a member due on the 10th.
TEST_F(MemberWindow, SituationByPaidMonthsAndDueDay)
{
    // Stores a payment the way the table keeps it, the month as two characters and the year as
    // text: paid(4, 2024) writes 04 and 2024.
    auto paid = [this](int month, int year) {
        insert("RECEB",
            { { "MATRICULA", "0000000001" }, { "MES", QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')) },
                { "ANO", QString::number(year) } });
    };
    // The member is read once, before any payment exists. That copy stays good through the test
    // because the payments are rows of RECEB, which memberSituation is given the connection to
    // look up on each call.
    MemberRow m = *MemberList(db()).read(QStringLiteral("0000000001"));
    // Nothing paid around the cash date.
    EXPECT_EQ(memberSituation(db(), m, QDate(2024, 5, 5)), MemberSituation::Inadimplente);
    // Only last month paid: up to and including the due day, then defaulting.
    paid(4, 2024);
    // The due day itself still counts: on 10/05 April's payment is enough, and on 11/05 it is not.
    EXPECT_EQ(memberSituation(db(), m, QDate(2024, 5, 10)), MemberSituation::Adimplente);
    EXPECT_EQ(memberSituation(db(), m, QDate(2024, 5, 11)), MemberSituation::Inadimplente);
    // Next month paid, across the year.
    paid(1, 2025);
    // In December the next month is January of the following year. The 20th is past the due day
    // and December itself has no payment, so this result rests on the 01/2025 row alone.
    EXPECT_EQ(memberSituation(db(), m, QDate(2024, 12, 20)), MemberSituation::Adimplente);
    // Scholarship, suspension, a repasse still running and the partner network.
    const struct {
        // All these cases are asked as of 20/06/2024, when the payments on file, April 2024 and
        // January 2025, are too far off to help. The row with REPASSE at 19/06 shows it: the date
        // has run out by one day and the member is defaulting again, while 20/06 still covers that
        // day.
        const char* column;
        QVariant value;
        MemberSituation expected;
    } cases[] = { { "BOLSISTA", 1, MemberSituation::Adimplente },
        { "DATA_TRANCAMENTO", QDate(2024, 1, 1), MemberSituation::Adimplente },
        { "REPASSE", QDate(2024, 6, 20), MemberSituation::Adimplente },
        { "REPASSE", QDate(2024, 6, 19), MemberSituation::Inadimplente }, { "GYMPASS", 1, MemberSituation::Gympass } };
    for (const auto& c : cases) {
        // Each case changes its own copy of the row, so a scholarship set in one does not carry
        // over into the next, and the database is not touched.
        MemberRow row = m;
        row.insert(QString::fromLatin1(c.column), c.value);
        EXPECT_EQ(memberSituation(db(), row, QDate(2024, 6, 20)), c.expected) << c.column;
    }
}

// ---------------------------------------------------------------- the window

TEST_F(MemberWindow, OnlySairBeforeAReceptionistCode)
{
    // The setting is written before the window opens, since the locked toolbar is checked in the
    // state the window opens in.
    setting("Sacvar2", "CONTROLEPORRECEPCIONISTA", "Sim");
    TFRMALUNOS& w = open();
    QStringList enabled;
    // Counts the buttons lying directly on the toolbar panel. Buttons elsewhere, such as Confirma
    // and Cancela, are left out and would need a check of their own.
    for (QToolButton* b : w.findChildren<QToolButton*>())
        if (b->isEnabled() && b->isVisible() && b->parentWidget()->objectName() == QLatin1String("PNLALUNOS"))
            enabled << b->objectName();
    EXPECT_EQ(enabled, QStringList { QStringLiteral("SBSAIR") });
    // No operator has the code 9, so the toolbar stays locked. The 7 below is taken as 07, the
    // code seeded in SetUp, and the window keeps the full two-character form.
    test::type(w, "EDTRECEPCIONISTA", QStringLiteral("9"));
    EXPECT_TRUE(messages().sawText(QStringLiteral("Código não cadastrado !")));
    EXPECT_FALSE(button("SBINCLUIR")->isEnabled());
    test::type(w, "EDTRECEPCIONISTA", QStringLiteral("7"));
    EXPECT_EQ(w.receptionistCode(), QStringLiteral("07"));
    EXPECT_TRUE(button("SBINCLUIR")->isEnabled());
    EXPECT_TRUE(button("SBPROCURA")->isEnabled());
    // A window button follows its window's registration; the receipts window stays off.
    EXPECT_EQ(
        button("SBETIQUETA")->isEnabled(), ui::FunctionWindows::global().find(QStringLiteral("TFRMALUNOETIQUETAS")) != nullptr);
    EXPECT_FALSE(button("SBRECEBIMENTO")->isEnabled());
}

// The search panel: a number typed is a member only when it is one exactly;
// an accented lower-case name finds the upper-case one.
TEST_F(MemberWindow, SearchPanelByNumberAndByName)
{
    TFRMALUNOS& w = open();
    w.SBPROCURAClick();
    // The pointer stays in use after the panel has been hidden and opened again, so the window
    // must keep the one panel instead of building a new one at each search.
    MemberSearchPanel* panel = w.searchPanel();
    ASSERT_TRUE(panel->isVisible());
    ASSERT_TRUE(panel->numberMode());
    // A number nobody has is told and the panel stays open for another try; the hit below closes
    // it. Both outcomes are checked through isVisible because the panel object itself remains.
    test::type(w, "EDTPROCURA", QStringLiteral("999"));
    EXPECT_TRUE(messages().sawText(QStringLiteral("Matrícula não Cadastrada")));
    EXPECT_TRUE(panel->isVisible());
    panel->edit()->clear();
    test::type(w, "EDTPROCURA", QStringLiteral("123"));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(currentNumber(), QStringLiteral("0000000123"));
    // The public member follows the current row; both have to name the member just found.
    EXPECT_EQ(w.MATRICULA_ALUNO, QStringLiteral("0000000123"));
    EXPECT_TRUE(button("SBALTERAR")->isEnabled());

    w.SBPROCURAClick();
    panel->setNumberMode(false);
    // Only letters are taken in name mode.
    QTest::keyClicks(panel->edit(), QStringLiteral("a1"));
    EXPECT_EQ(panel->edit()->text(), QStringLiteral("a"));
    // The window has already moved to ALBERTO LIMA while the name is being typed, with no Enter
    // yet. The digit was dropped, so the search was for a, and ALBERTO comes before ÁLVARO.
    EXPECT_EQ(currentNumber(), QStringLiteral("0000000002"));
    panel->edit()->setText(QStringLiteral("zélia"));
    QTest::keyClick(panel->edit(), Qt::Key_Return);
    EXPECT_EQ(currentNumber(), QStringLiteral("0000000005"));
    messages().clear();
    w.SBPROCURAClick();
    // Enter with nothing typed, on a panel opened again after a search by name, is answered with
    // the message about the number.
    QTest::keyClick(w.searchPanel()->edit(), Qt::Key_Return);
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Matrícula INCORRETA !") });
}

// An unknown postal code empties the address; a known one fills it.
TEST_F(MemberWindow, PostalCodeEnter)
{
    // The postal table keeps the code as eight bare digits, while the field is given 20040-002;
    // the look-up has to meet across the hyphen. The street is stored in mixed case, which the
    // last checks rely on.
    insert("Rj",
        { { "CEP_LOG", "20040002" }, { "NOME_LOG", "Avenida Presidente Vargas" }, { "BAIRRO", "Centro" },
            { "CIDADE", "Rio de Janeiro" }, { "ESTADO", "RJ" } });
    TFRMALUNOS& w = open();
    w.SBALTERARClick();
    // Asserted, not just expected: outside a change the fields would not take the steps that
    // follow.
    ASSERT_EQ(w.windowTitle(), QStringLiteral("ALTERAÇÃO DE ALUNOS"));
    edit("DBEDTCEP")->setText(QStringLiteral("99999-999"));
    edit("DBEDTCEP")->setFocus();
    QTest::keyClick(edit("DBEDTCEP"), Qt::Key_Return);
    // The seeded member has a city, so an empty city here shows that the old address was cleared
    // and not merely left alone. The focus goes to the district, where typing by hand begins.
    EXPECT_EQ(edit("DBEDTENDERECO")->text(), QString());
    EXPECT_EQ(edit("DBEDTBAIRRO")->text(), QString());
    EXPECT_EQ(edit("DBEDTCIDADE")->text(), QString());
    EXPECT_EQ(test::focused(), QStringLiteral("DBEDTBAIRRO"));

    // The blank in place of the hyphen makes no difference: it is the code already stored for this
    // member.
    edit("DBEDTCEP")->setText(QStringLiteral("20040 002"));
    edit("DBEDTCEP")->setFocus();
    QTest::keyClick(edit("DBEDTCEP"), Qt::Key_Return);
    EXPECT_EQ(test::focused(), QStringLiteral("DBEDTBAIRRO")); // the member's own code: nothing to fill
    w.BBNCANCELAClick();
    w.standOn(QStringLiteral("0000000002"));
    // Every member's postal code is emptied, so that the code typed next differs from the stored
    // one and the address is looked up. The second standOn is there to read the row again after
    // the update made behind the window's back.
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET CEP = NULL"));
    w.standOn(QStringLiteral("0000000002"));
    w.SBALTERARClick();
    edit("DBEDTCEP")->setText(QStringLiteral("20040-002"));
    edit("DBEDTCEP")->setFocus();
    QTest::keyClick(edit("DBEDTCEP"), Qt::Key_Return);
    // The street arrives in capitals and ends in a comma and a blank, the place where a house
    // number is typed, as in RUA A, 1 elsewhere in these tests.
    EXPECT_EQ(edit("DBEDTENDERECO")->text(), QStringLiteral("AVENIDA PRESIDENTE VARGAS, "));
    EXPECT_EQ(edit("DBEDTBAIRRO")->text(), QStringLiteral("CENTRO"));
    EXPECT_EQ(w.findChild<QComboBox*>(QStringLiteral("DBCBESTADO"))->currentText(), QStringLiteral("RJ"));
}

// The situation label, with the setting on, as of the cash date.
TEST_F(MemberWindow, SituationLabelTurnsAfterTheDueDay)
{
    setting("Sacvar2", "STATUS_CADASTRO", "Sim");
    // April is the only month paid, and the member is due on the 10th: 10/05 is the last day he is
    // in order. No register is inserted, so the cash date is the pinned clock's date.
    insert("RECEB", { { "MATRICULA", "0000000002" }, { "MES", "04" }, { "ANO", "2024" } });
    ClockOverride clock(QDate(2024, 5, 10));
    TFRMALUNOS& w = open();
    auto* label = w.findChild<QLabel*>(QStringLiteral("LBLSTATUS"));
    w.standOn(QStringLiteral("0000000002"));
    EXPECT_EQ(label->text(), QStringLiteral("Adimplente"));
    // The label is checked in a new window on the second day. The pointers w and label belong to
    // the destroyed window from here on, which is why the last check looks the label up again.
    window_.reset();
    clock.set(QDateTime(QDate(2024, 5, 11), QTime(9, 0)));
    open().standOn(QStringLiteral("0000000002"));
    EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("LBLSTATUS"))->text(), QStringLiteral("Inadimplente"));
}

// A number typed for a new member that another member has is replaced.
TEST_F(MemberWindow, TypedNumberAlreadyTaken)
{
    // With this setting at Não the number is typed by hand. The tests that set it to Sim find the
    // number already filled in after Incluir.
    setting("Sacvar", "CODIGOSEQ", "Não");
    TFRMALUNOS& w = open();
    w.SBINCLUIRClick();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("INCLUSÃO DE ALUNOS"));
    EXPECT_TRUE(w.findChild<QToolButton*>(QStringLiteral("BBNCONFIRMA"))->isEnabled());
    test::type(w, "DBEDTMATRICULA", QStringLiteral("123"));
    EXPECT_TRUE(messages().sawText(QStringLiteral("Matrícula já Cadastrada !")));
    // The taken 123 is replaced by one above the highest number in use, 0000000124, not merely
    // refused. The free 777 below is kept and filled up to ten digits, and the focus may then go
    // on to the name.
    EXPECT_EQ(edit("DBEDTMATRICULA")->text(), QStringLiteral("0000000124"));
    edit("DBEDTMATRICULA")->clear();
    test::type(w, "DBEDTMATRICULA", QStringLiteral("777"));
    EXPECT_EQ(edit("DBEDTMATRICULA")->text(), QStringLiteral("0000000777"));
    EXPECT_EQ(test::focused(), QStringLiteral("DBEDTNOME"));
    w.BBNCANCELAClick();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Alunos"));
}

// While a new member is typed in, the list of members of the same name lies
// over no field: the name, the sex and the postal code are typed where the
// receptionist sees them.
TEST_F(MemberWindow, TheHomonymListCoversNoFieldBeingTypedIn)
{
    setting("Sacvar", "CODIGOSEQ", "Sim");
    TFRMALUNOS& w = open();
    test::activate(w);
    test::click(w, "SBINCLUIR");
    auto* list = w.findChild<QTableView*>(QStringLiteral("DBGHOMONIMOS"));
    // Gives the names of the fields that lie under the list at this moment; an empty answer is the
    // wanted one. It is called again after each step because the list and the fields in use change
    // as the receptionist types.
    auto covered = [&] {
        QStringList fields;
        for (QWidget* f : w.findChildren<QWidget*>()) {
            // Left out are controls that are neither a line edit nor a combo box, hidden or
            // disabled ones, those inside the list itself, and those that belong to another
            // top-level window, whose positions could not be compared with this one's.
            if (!(qobject_cast<QLineEdit*>(f) || qobject_cast<QComboBox*>(f)) || !f->isVisible() || !f->isEnabled()
                || f->parentWidget() == list || f->window() != &w)
                continue;
            // Both rectangles must be in the window's coordinates. The field's is mapped there,
            // while geometry() is relative to the list's parent, so the comparison holds as long
            // as the list is a direct child of the window.
            if (list->isVisible() && list->geometry().intersects(QRect(f->mapTo(&w, QPoint(0, 0)), f->size())))
                fields << f->objectName();
        }
        return fields;
    };
    // The list must really be showing, or covered() would be empty for the wrong reason.
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(covered(), QStringList());
    ASSERT_EQ(test::focused(), QStringLiteral("DBEDTNOME"));
    test::enter(QStringLiteral("JO"));
    EXPECT_EQ(list->model()->rowCount(), 2); // JOANA PRADO and JOÃO DA SILVA
    EXPECT_EQ(covered(), QStringList());
    ASSERT_EQ(test::focused(), QStringLiteral("DBEDTSEXO"));
    test::enter(QStringLiteral("M"));
    EXPECT_EQ(test::focused(), QStringLiteral("DBEDTCEP"));
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(covered(), QStringList());
    screenshot("132-homonimos.png");
    w.BBNCANCELAClick();
}

// A user without the right is authorised by another; the logged-in user is
// back afterwards and the authoriser is known to the deletion.
TEST_F(MemberWindow, DeleteAuthorisedByAnotherUser)
{
    // Two users with the same password who differ in the right to delete: 01 is the one logged in,
    // 02 is the one who authorises.
    for (const auto& [code, right] : { std::pair { "01", "Não" }, std::pair { "02", "Sim" } })
        insert("Usuarios",
            { { "CODIGO", code }, { "NOME", QStringLiteral("USUARIO %1").arg(code) }, { "SENHA", "123" },
                { "TIPO_USUARIO", "RECEPCIONISTA" }, { "C_EXCLUI_ALUNOS", QString::fromUtf8(right) } });
    globals().USUARIO_ATUAL = QStringLiteral("01");
    globals().NOME_USUARIO_ATUAL = QStringLiteral("USUARIO 01");
    TFRMALUNOS& w = open();
    // Set to a known value so that the check after the dialog can tell whether the authorisation
    // left the count of open windows as it was.
    globals().JANELAS_ABERTAS = 1;
    // The timer is queued before the click because SBEXCLUIRClick does not return while the dialog
    // is open; the lambda runs inside the dialog's own event loop. An ASSERT in it leaves the
    // lambda only, so the test itself goes on.
    QTimer::singleShot(0, [] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        auto* code = d->findChild<QLineEdit*>(QStringLiteral("EDTCODIGOUSUARIO"));
        QTest::keyClicks(code, QStringLiteral("02"));
        QTest::keyClick(code, Qt::Key_Return);
        auto* password = d->findChild<QLineEdit*>(QStringLiteral("EDTSENHA"));
        QTest::keyClicks(password, QStringLiteral("123"));
        QTest::keyClick(password, Qt::Key_Return);
    });
    w.SBEXCLUIRClick();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("EXCLUSÃO DE ALUNOS"));
    // The switch to the authorising user must be undone by the time the call returns. His code
    // lives on in deletionAuthorisedBy(), the one place where 02 may still be seen.
    EXPECT_EQ(globals().USUARIO_ATUAL.str(), QStringLiteral("01"));
    EXPECT_EQ(w.deletionAuthorisedBy(), QStringLiteral("02"));
    EXPECT_EQ(globals().JANELAS_ABERTAS, 1);
    // The user table opened for the authorisation is closed again.
    EXPECT_FALSE(main_->TBLUSUARIOS().isOpen());
    w.BBNCANCELAClick();

    // Refused: nobody authorises.
    QTimer::singleShot(0, [] {
        QWidget* d = QApplication::activeModalWidget();
        ASSERT_NE(d, nullptr);
        auto* code = d->findChild<QLineEdit*>(QStringLiteral("EDTCODIGOUSUARIO"));
        // Three unknown codes end the dialog, and the click can return. With fewer attempts the
        // dialog would still be waiting and the test would hang in it.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClicks(code, QStringLiteral("55"));
            QTest::keyClick(code, Qt::Key_Return);
        }
    });
    // Cleared so that the refusal checked next can only come from this second attempt.
    messages().clear();
    w.SBEXCLUIRClick();
    EXPECT_TRUE(messages().sawText(QStringLiteral("Usuário sem acesso !")));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Alunos"));
    EXPECT_EQ(globals().USUARIO_ATUAL.str(), QStringLiteral("01"));
}

// The receipts button waits for a receipts window and an open register.
TEST_F(MemberWindow, ReceiptsHandOverOnceTheReceiptsWindowExists)
{
    // The register is open, so the button being off at first has one cause left: no receipts
    // window is registered.
    insert("Caixa", { { "PDR", 1 }, { "DATAABERTURA", QDate(2024, 5, 17) }, { "ATIVO", 1 } });
    open();
    EXPECT_FALSE(button("SBRECEBIMENTO")->isEnabled());
    window_.reset();
    // The main window is taken down as well, after the member window, so that both are built again
    // once the receipts window has been registered.
    main_.reset();
    // A stand-in for the receipts window that notes the members it is given.
    struct ReceiptsStandIn : QWidget, ui::MemberDesk {
        explicit ReceiptsStandIn(QStringList& log)
            : log(log)
        {
        }
        // Puts the receptionist before the number when there is one. The plain 123 expected below
        // therefore also shows that no receptionist was handed over.
        void takeMember(const QString& number, const std::optional<QString>& receptionist) override
        {
            log << (receptionist ? *receptionist + u' ' : QString()) + number;
        }
        QStringList& log;
    };
    QStringList log;
    ui::FunctionWindows::global().add(
        QStringLiteral("TFRMRECEBIMENTOS"), [&log](ui::WindowContext&) { return new ReceiptsStandIn(log); });
    TFRMALUNOS& w = open();
    ASSERT_TRUE(button("SBRECEBIMENTO")->isEnabled());
    w.standOn(QStringLiteral("0000000123"));
    button("SBRECEBIMENTO")->click();
    // The number is handed over without its leading zeros: 0000000123 goes out as 123.
    EXPECT_EQ(log, (QStringList { "123" }));
    EXPECT_NE(main_->openWindow(QStringLiteral("TFRMRECEBIMENTOS")), nullptr);
    // Again with the window open: it is brought forward and given the member.
    log.clear();
    // With the receipts window already open the member still has to arrive there, so the hand-over
    // cannot depend on the window being constructed.
    w.standOn(QStringLiteral("0000000002"));
    button("SBRECEBIMENTO")->click();
    EXPECT_EQ(log, (QStringList { "2" }));
}

// ---------------------------------------------------------------- the picker

TEST_F(MemberWindow, PostalCodePickerFindsStreetsWhateverTheAccents)
{
    // Three streets: two that differ in the accent of Pres and Prés, and one that must not match.
    // The second name is long on purpose, for the shortening checked further down.
    insert("Rj",
        { { "CEP_LOG", "20040002" }, { "NOME_LOG", "Avenida Pres Vargas" }, { "BAIRRO", "Centro" },
            { "CIDADE", "Rio de Janeiro" }, { "ESTADO", "RJ" } });
    insert("Rj",
        { { "CEP_LOG", "22290030" }, { "NOME_LOG", "Rua Prés Vargas da Conceição Ribeiro e Albuquerque Neto" },
            { "BAIRRO", "Botafogo" }, { "CIDADE", "Rio de Janeiro" }, { "ESTADO", "RJ" } });
    insert("Rj",
        { { "CEP_LOG", "20010000" }, { "NOME_LOG", "Praça Quinze" }, { "BAIRRO", "Centro" }, { "CIDADE", "Rio" },
            { "ESTADO", "RJ" } });
    QList<PostalAddress> written;
    // The picker is run once for each value of the origin. It closes on Yes both times, but the
    // list holds a single address at the end, so one of the two origins does not go through this
    // callback.
    for (const char* origin : { "1", "0" }) {
        SCOPED_TRACE(origin);
        globals().ORIGEM_CEP = QString::fromLatin1(origin);
        TFRMALUNOSCEP picker(db(), [&written](const PostalAddress& a) { written << a; });
        picker.show();
        // Typed in capitals and without accents, it finds both streets and leaves out Praça
        // Quinze.
        test::type(picker, "EdtCep", QStringLiteral("PRES VARGAS"));
        ASSERT_EQ(picker.grid()->model()->rowCount(), 2);
        const qsizetype before = written.size();
        // The answer is laid ready before the double click, because the question is asked and
        // answered within that call. After No the picker stays open and nothing is written; after
        // Yes it closes.
        messages().answer(IDNO);
        picker.DbgCepDblClick(1);
        EXPECT_TRUE(picker.isVisible());
        EXPECT_EQ(written.size(), before);
        messages().answer(IDYES);
        picker.DbgCepDblClick(1);
        EXPECT_FALSE(picker.isVisible());
    }
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written[0].cep, QStringLiteral("22290-030"));
    // The address is limited to 45 characters together with its ending: the first 43 of the street
    // name, up to ALBU, and then the comma and blank. It is also put in capitals, accents kept.
    EXPECT_EQ(written[0].endereco, QStringLiteral("RUA PRÉS VARGAS DA CONCEIÇÃO RIBEIRO E ALBU, "));
    EXPECT_EQ(written[0].bairro, QStringLiteral("BOTAFOGO"));
    EXPECT_EQ(written[0].estado, QStringLiteral("RJ"));
    // The question still shows the name whole and as stored; shortening and capitals belong to
    // what is written. The code has gained its hyphen, 22290030 becoming 22290-030.
    EXPECT_EQ(messages().shown().last().text,
        QStringLiteral("Confirma CEP escolhido?\n\r\n\rRua Prés Vargas da "
                       "Conceição Ribeiro e Albuquerque Neto\n\r22290-030"));

    messages().clear();
    // No callback is given. Neither search in this part ends in a chosen row, so none is needed.
    TFRMALUNOSCEP picker(db(), {});
    picker.show();
    test::type(picker, "EdtCep", QStringLiteral("inexistente"));
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Dado INCORRETO !") });
    // Emptied first, so that the next Enter asks about an empty field: that is told with the
    // detail Rua!, unlike a text that finds nothing.
    picker.findChild<QLineEdit*>(QStringLiteral("EdtCep"))->clear();
    test::type(picker, "EdtCep", QString());
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Rua!"));
}

// Confirma saves a new member and returns the window to idle on him.
TEST_F(MemberWindow, ConfirmaSavesANewMember)
{
    setting("Sacvar", "CODIGOSEQ", "Sim");
    TFRMALUNOS& w = open();
    messages().clear();
    test::click(w, "SBINCLUIR");
    EXPECT_TRUE(button("BBNCONFIRMA")->isVisible());
    EXPECT_TRUE(button("BBNCONFIRMA")->isEnabled());
    // The number offered is one above the highest seeded, 0000000123.
    EXPECT_EQ(edit("DBEDTMATRICULA")->text(), QStringLiteral("0000000124"));
    // Must come after Incluir, since it fills the edit state of the insertion just begun.
    typeNewMember(w);
    if (const QByteArray folder = qgetenv("QV_SCREENS"); !folder.isEmpty())
        w.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/19-memberwindow-insert.png"));
    test::click(w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().texts().isEmpty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Alunos"));
    EXPECT_FALSE(button("BBNCONFIRMA")->isEnabled());
    EXPECT_EQ(currentNumber(), QStringLiteral("0000000124"));
    // The save writes the member to both ALUNOS and AlunosAtivos, so each is asked once. The fee
    // code set in the edit state comes back as MODALIDADE.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NOME FROM ALUNOS WHERE MATRICULA = '0000000124'")).toString(),
        QStringLiteral("CARLOS MENDES"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MODALIDADE FROM AlunosAtivos WHERE MATRICULA = '0000000124'")).toString(),
        QStringLiteral("001"));
    // Cleared by the save, so a second insertion has to visit that page itself.
    EXPECT_FALSE(w.memberEdit().secondPageVisited);
}

// A new member confirmed while the desk's server process stops as the save
// sends its COMMIT: the desk cuts the connection at its limit and tells a
// failed write, the member as typed for Confirma. The process runs again
// and keeps the save: Confirma again finds the member kept, says so and
// saves nothing. Or it runs again only once Confirma again has ended it and
// waits, in its box, for it to have gone: the member is saved, once.
class MemberAnswerLost : public MemberWindow {
protected:
    // Runs one save whose COMMIT gets no answer in time, and then a second Confirma. With
    // keptMeanwhile the server process is let go before the second Confirma, so the first save is
    // completed; without it the process is let go only when the desk shows its waiting box. In
    // both cases there must be one member at the end.
    void saveWithItsAnswerLost(bool keptMeanwhile)
    {
        // GTEST_SKIP leaves this helper only; the calling tests do nothing afterwards, so that is
        // enough. The rest asks for a server process that can be stopped, which SQLite, running
        // inside the program, does not have.
        if (engine() != db::Engine::PostgreSQL)
            GTEST_SKIP() << "SQLite's commit always answers";
        setting("Sacvar", "CODIGOSEQ", "Sim");
        // The desk gets a connection of its own. The fixture's connection then stays free to count
        // rows while the desk's server process is standing still.
        auto desk = openConnection(QStringLiteral("main"));
        // The process number means something only on the server's own machine, so the test needs
        // the database server to run locally.
        const auto backend = pid_t(desk->scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt());
        ASSERT_TRUE(showMain());
        TFRMALUNOS& w = showMemberWindow(QSize(), desk.get());
        test::click(w, "SBINCLUIR");
        ASSERT_EQ(edit("DBEDTMATRICULA")->text(), QStringLiteral("0000000124"));
        typeNewMember(w);
        // Asked through the fixture and not through desk: on the desk's connection the count would
        // itself wait for the stopped process.
        const auto saved = [this] { return count("AlunosAtivos", QStringLiteral("NOME = 'CARLOS MENDES'")); };

        test::LoggedErrors logged;
        // The order of these two matters: the unstick lambda refers to stopped, and locals are
        // destroyed in reverse, so the one that uses it goes first.
        test::StoppedProcess stopped;
        // A way out in case the desk waits on the stopped process without limit: it is resumed and
        // the test can end. The check on done() below turns that rescue into a failure.
        test::Unstick unstick([&] { stopped.resume(); });
        {
            // Empty until the COMMIT comes, so the statements before it run under the usual limit.
            // It is destroyed with this block, and the second Confirma is back to the normal
            // limit.
            std::optional<db::ShorterLimit> soon;
            db::setStatementObserver(*desk, [&](const QString& sql, const db::Params&) {
                // Acts on the first COMMIT alone: once the process has been stopped, wasStopped()
                // keeps later ones from stopping it again.
                if (sql == QLatin1String("COMMIT") && !stopped.wasStopped()) {
                    stopped.stop(backend);
                    soon.emplace(*desk, 500);
                }
            });
            messages().clear();
            test::click(w, "BBNCONFIRMA");
            // The observer holds references to soon and stopped, so it is taken off before the
            // block ends and soon is gone.
            db::setStatementObserver(*desk, {});
        }
        // Without this check a save that sent no COMMIT would pass through the rest as if nothing
        // had been tested.
        ASSERT_TRUE(stopped.wasStopped()) << "no COMMIT sent";
        EXPECT_FALSE(unstick.done()) << "the desk waited for its stopped server process";
        EXPECT_EQ(messages().texts(), QStringList { MENSAGENS(65) });
        EXPECT_TRUE(button("BBNCONFIRMA")->isEnabled()) << "the member as typed, for Confirma";
        // The process has not carried out the COMMIT, so another connection sees no row yet.
        EXPECT_EQ(saved(), 0);
        if (keptMeanwhile) {
            stopped.resume();
            // Letting the process run is not enough, as the row appears a little later. The second
            // Confirma has to wait until it can be seen, or this case would turn into the other
            // one.
            ASSERT_TRUE(QTest::qWaitFor([&] { return saved() == 1; }, test::kHangMs)) << "the server never kept what it had";
        }

        messages().clear();
        // The waiting box is the signal to let the process go on. That happens while Confirma is
        // still running, the one moment that shows the desk really waits for the old session to be
        // gone. In the kept case the process is running already.
        qv::test::ProgressBoxWatch box([&](const QString&) {
            stopped.resume();
            return false;
        });
        test::click(w, "BBNCONFIRMA");
        EXPECT_EQ(saved(), 1);
        // ALUNOS is counted as well, since a second save could double the member there while
        // AlunosAtivos looked right.
        EXPECT_EQ(count("ALUNOS", QStringLiteral("NOME = 'CARLOS MENDES'")), 1);
        if (keptMeanwhile) {
            // When the first save was kept, the second Confirma answers with one message that
            // names the member's number. When it was not, the save goes through silently and the
            // window stands on the new member.
            ASSERT_EQ(messages().shown().size(), 1);
            EXPECT_EQ(messages().shown()[0].text, MENSAGENS(14));
            EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("0000000124"));
        } else {
            EXPECT_EQ(messages().texts(), QStringList());
            EXPECT_FALSE(box.seen.isEmpty()) << "no box while the session given up was still at the server";
            EXPECT_EQ(currentNumber(), QStringLiteral("0000000124"));
        }
    }
};

// Covers the more harmful of the two outcomes: the desk was told of a failure while the server had
// the member all along, so a blind repeat would store him twice.
TEST_F(MemberAnswerLost, ASaveKeptWhileItsAnswerWasLostIsNotSavedAgain)
{
    saveWithItsAnswerLost(true);
}

TEST_F(MemberAnswerLost, ASaveNotKeptWhileItsAnswerWasLostIsSavedOnceAtTheNextConfirma)
{
    saveWithItsAnswerLost(false);
}

// The suspension group: its rights, the start rule as the start date is left,
// the term typed after it, the lift, and what Confirma keeps of each.
TEST_F(MemberWindow, SuspensionIsStartedAndLiftedInTheGroup)
{
    // The cash date is 15/03/2024 and March is paid. The dates and day counts below follow from
    // these two rows and the due day of 10.
    insert("Caixa", { { "OPERADOR", "05" }, { "DATAABERTURA", QDate(2024, 3, 15) }, { "ATIVO", 1 }, { "PDR", 1 } });
    insert("RECEB", { { "MATRICULA", "0000000001" }, { "MES", "03" }, { "ANO", "2024" } });
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET SEXO = 'M', ENDERECO = 'RUA A, 1', BAIRRO = 'CENTRO', DATA_NASCIMENTO = :D "
                             "WHERE MATRICULA = '0000000001'"),
        { { ":D", QDate(1990, 3, 4) } });
    TFRMALUNOS& w = open();
    test::activate(w);
    w.standOn(QStringLiteral("0000000001"));
    messages().clear();
    for (const char* name : { "DBEDTDATA_TRANCAMENTO", "DBEDTDIASPRAZO", "DBEDTREPASSE" })
        EXPECT_FALSE(edit(name)->isEnabled()) << name;
    test::click(w, "SBALTERAR");
    EXPECT_TRUE(edit("DBEDTDATA_TRANCAMENTO")->isEnabled());
    // The end of the suspension is worked out by the window, so the field is read only even where
    // the start date may be typed.
    EXPECT_TRUE(edit("DBEDTPRAZO_TRANCAMENTO")->isReadOnly());
    // Before the cash date: refused, the focus stays.
    test::type(w, "DBEDTDATA_TRANCAMENTO", QStringLiteral("14032024"));
    // 14/03 is one day before the cash date. The refusal must also leave the end date empty, so
    // nothing of a refused start is carried on.
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Data de Trancamento menor da Data do caixa"));
    EXPECT_EQ(QApplication::focusWidget(), edit("DBEDTDATA_TRANCAMENTO"));
    EXPECT_EQ(edit("DBEDTPRAZO_TRANCAMENTO")->text(), QString());
    messages().clear();
    edit("DBEDTDATA_TRANCAMENTO")->clear();
    // The mask set while the refused date was typed is taken off, so that the new digits go into a
    // plain empty field, as at the first entry.
    edit("DBEDTDATA_TRANCAMENTO")->setInputMask(QString());
    test::type(w, "DBEDTDATA_TRANCAMENTO", QStringLiteral("20032024"));
    EXPECT_TRUE(messages().shown().isEmpty());
    // March is paid, so the suspension runs to the next due date, 10/04. From 20/03 that is 11
    // days to the end of March and 10 in April: 21.
    EXPECT_EQ(edit("DBEDTPRAZO_TRANCAMENTO")->text(), QStringLiteral("10/04/2024"));
    EXPECT_EQ(edit("DBEDTDIAS_TRANCAMENTO")->text(), QStringLiteral("21"));
    EXPECT_EQ(QApplication::focusWidget(), edit("DBEDTDIASPRAZO"));
    // The field is emptied before typing, so that the 60 is not added to what is already there.
    edit("DBEDTDIASPRAZO")->clear();
    test::type(w, "DBEDTDIASPRAZO", QStringLiteral("60"));
    EXPECT_EQ(QApplication::focusWidget(), edit("DBEDTREPASSE"));
    if (const QByteArray folder = qgetenv("QV_SCREENS"); !folder.isEmpty())
        w.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/20-memberwindow-suspension.png"));
    test::click(w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().texts().isEmpty());
    // Reads one column of member 1 afresh at each call. The column name is put into the text
    // because a name, unlike a value, cannot be bound.
    const auto stored = [this](const char* column) {
        return db().scalar(
            QStringLiteral("SELECT %1 FROM AlunosAtivos WHERE MATRICULA = '0000000001'").arg(QLatin1String(column)));
    };
    EXPECT_EQ(db::dateFromDatabase(stored("DATA_TRANCAMENTO")), QDate(2024, 3, 20));
    EXPECT_EQ(db::dateFromDatabase(stored("PRAZO_TRANCAMENTO")), QDate(2024, 4, 10));
    EXPECT_EQ(stored("DIAS_TRANCAMENTO").toInt(), 21);
    EXPECT_EQ(stored("DIAS_PRAZO_TRANCAMENTO").toInt(), 60);
    // The history row is written by the same Confirma. No condition is needed, as the table holds
    // just this suspension.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT DIAS_PRAZO_TRANCAMENTO FROM HistoricoTrancamento")).toInt(), 60);

    // A suspended member's start date is not typed again; Destrancamento lifts it.
    test::click(w, "SBALTERAR");
    // Once a suspension is kept its start can no longer be typed, though the term days still show
    // the 60 stored. Lifting it is the way to clear the start.
    EXPECT_FALSE(edit("DBEDTDATA_TRANCAMENTO")->isEnabled());
    EXPECT_EQ(edit("DBEDTDIASPRAZO")->text(), QStringLiteral("60"));
    test::click(w, "SBATIVATRANCAMENTO");
    EXPECT_EQ(edit("DBEDTDATA_TRANCAMENTO")->text(), QString());
    // The 21 days of the suspension are counted on from the cash date: 15/03 plus 21 is
    // 05/04/2024.
    EXPECT_EQ(edit("DBEDTREPASSE")->text(), QStringLiteral("05/04/2024"));
    if (const QByteArray folder = qgetenv("QV_SCREENS"); !folder.isEmpty())
        w.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/20-memberwindow-lifted.png"));
    test::click(w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().texts().isEmpty());
    EXPECT_TRUE(stored("DATA_TRANCAMENTO").isNull());
    // The two released columns hold different dates. The member's LIBERADO_TRANCAMENTO keeps the
    // start of the suspension that was lifted, 20/03, while LIBERADO in the history is the cash
    // date of the lifting, 15/03.
    EXPECT_EQ(db::dateFromDatabase(stored("LIBERADO_TRANCAMENTO")), QDate(2024, 3, 20));
    EXPECT_EQ(db::dateFromDatabase(stored("REPASSE")), QDate(2024, 4, 5));
    EXPECT_EQ(db::dateFromDatabase(db().scalar(QStringLiteral("SELECT LIBERADO FROM HistoricoTrancamento"))), QDate(2024, 3, 15));
    w.close();
    window_.reset();

    // The rights: the whole group, or only the term and the repasse date.
    const struct {
        // Without C_TRANCAMENTO the start, the lift button, the term and the repasse date are all
        // off. Without C_REPASSE the start and the lift stay usable and only the other two are
        // off.
        const char* user;
        const char* column;
        bool start, term;
    } rights[] = { { "01", "C_TRANCAMENTO", false, false }, { "02", "C_REPASSE", true, false } };
    for (const auto& r : rights) {
        SCOPED_TRACE(r.column);
        insert("Usuarios",
            { { "CODIGO", r.user }, { "NOME", "RECEPÇÃO" }, { "SENHA", "123" }, { r.column, QStringLiteral("Não") } });
        // Set before open(), so that the window is built and used under this user's rights.
        globals().USUARIO_ATUAL = QString::fromLatin1(r.user);
        TFRMALUNOS& again = open();
        // Member 2 has no suspension, so a disabled start date can only be due to the missing
        // right and not to a suspension already kept.
        again.standOn(QStringLiteral("0000000002"));
        test::click(again, "SBALTERAR");
        EXPECT_EQ(edit("DBEDTDATA_TRANCAMENTO")->isEnabled(), r.start);
        EXPECT_EQ(button("SBATIVATRANCAMENTO")->isEnabled(), r.start);
        EXPECT_EQ(edit("DBEDTDIASPRAZO")->isEnabled(), r.term);
        EXPECT_EQ(edit("DBEDTREPASSE")->isEnabled(), r.term);
        again.close();
        window_.reset();
    }
}

// A suspension typed by Enter while a new member is inserted is kept whole,
// the member's columns with its history row, or refused at Confirma before
// anything is written; the receipts desk refuses him exactly when he is kept
// suspended.
TEST_F(MemberWindow, ASuspensionTypedAtInsertionIsKeptWholeOrRefused)
{
    setting("Sacvar", "CODIGOSEQ", "Sim");
    insert("Caixa", { { "OPERADOR", "05" }, { "DATAABERTURA", QDate(2026, 12, 14) }, { "ATIVO", 1 }, { "PDR", 1 } });
    // Two cases with the same start, 15/12/2026, one day after the cash date. With no payment and
    // no repasse date there is nothing to carry the suspension, and it is refused. With a repasse
    // date of 15/01/2027 the term ends there: 16 days left in December and 15 in January make 31,
    // beside the 30 term days typed.
    const struct {
        const char* name;
        const char* repasse; // typed before the start; null: none
        const char* refused; // the detail told at Confirma; null: saved
        const char* member; // DATA_TRANCAMENTO PRAZO_TRANCAMENTO DIAS_TRANCAMENTO DIAS_PRAZO_TRANCAMENTO
        const char* history; // TRANCAMENTO PRAZO DIAS DIAS_PRAZO_TRANCAMENTO LIBERADO
    } cases[] = {
        { "no paid month and no repasse date", nullptr, "Nenhum pagamento superior ao Trancamento", nullptr, nullptr },
        { "kept until the repasse date", "15012027", nullptr, "15/12/2026 15/01/2027 31 30", "15/12/2026 15/01/2027 31 30 -" },
    };
    // The same number serves both cases: the first one saves nobody, so 0000000124 is free again
    // for the second.
    const QString number = QStringLiteral("0000000124");
    // Turns an empty date into a dash. The dash at the end of the expected history is the empty
    // LIBERADO, which marks a suspension still running.
    const auto date = [](const QVariant& v) {
        const QDate d = db::dateFromDatabase(v);
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-");
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFRMALUNOS& w = open();
        test::activate(w);
        test::click(w, "SBINCLUIR");
        edit("DBEDTNOME")->setText(QStringLiteral("CARLOS MENDES"));
        edit("DBEDTSEXO")->setText(QStringLiteral("M"));
        edit("DBEDTDATA_NASCIMENTO")->setText(QStringLiteral("04/03/1990"));
        w.memberEdit().MENSALIDADE_ALUNO = QStringLiteral("001");
        w.memberEdit().secondPageVisited = true;
        if (c.repasse) {
            // The repasse date has to be there before the start date is typed, because leaving the
            // start date already applies the rule that looks for it.
            edit("DBEDTREPASSE")->setFocus();
            test::keys(QString::fromLatin1(c.repasse));
        }
        // From the agreement Enter walks into the suspension.
        w.findChild<QComboBox*>(QStringLiteral("DBCBCONVENIO"))->setFocus();
        // The first Enter leaves the agreement for the scholarship's validity and the second
        // leaves that, empty, for the suspension's start. The way is this long because the user
        // here may edit the scholarship.
        test::press(Qt::Key_Return);
        test::press(Qt::Key_Return);
        ASSERT_EQ(test::focused(), QStringLiteral("DBEDTDATA_TRANCAMENTO"));
        test::keys(QStringLiteral("15122026"));
        test::press(Qt::Key_Return);
        // In the refused case the focus has not moved on, so the term days are typed in the
        // accepted case alone.
        if (!c.refused) {
            ASSERT_EQ(test::focused(), QStringLiteral("DBEDTDIASPRAZO"));
            // Selecting everything makes the typed 30 replace what the field holds.
            edit("DBEDTDIASPRAZO")->selectAll();
            test::keys(QStringLiteral("30"));
        }
        // Confirma, whatever the start rule said as the start date was left.
        messages().clear();
        test::click(w, "BBNCONFIRMA");
        // Told apart later by isValid(): with no row at all the value is invalid, whereas a stored
        // but empty date would come back as a null of its type.
        const QVariant stored
            = db().scalar(QStringLiteral("SELECT DATA_TRANCAMENTO FROM ALUNOS WHERE MATRICULA = :M"), { { ":M", number } });
        if (c.refused) {
            ASSERT_EQ(messages().shown().size(), 1);
            EXPECT_EQ(messages().shown().value(0).detail, QString::fromUtf8(c.refused));
            // After the refusal the insertion is still open and the focus is back on the start
            // date, so the entry can be corrected.
            EXPECT_EQ(w.windowTitle(), QStringLiteral("INCLUSÃO DE ALUNOS"));
            EXPECT_EQ(test::focused(), QStringLiteral("DBEDTDATA_TRANCAMENTO"));
            EXPECT_FALSE(stored.isValid()) << "no member saved";
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM HistoricoTrancamento")).toInt(), 0);
        } else {
            EXPECT_EQ(messages().texts(), QStringList());
            // Both member tables must carry the same four values; one written without the other
            // would leave a suspension half kept.
            for (const char* table : { "AlunosAtivos", "ALUNOS" }) {
                db::Query q(db(),
                    QStringLiteral("SELECT DATA_TRANCAMENTO, PRAZO_TRANCAMENTO, DIAS_TRANCAMENTO, DIAS_PRAZO_TRANCAMENTO "
                                   "FROM %1 WHERE MATRICULA = :M")
                        .arg(QLatin1String(table)));
                q.bind(QStringLiteral(":M"), number);
                ASSERT_TRUE(q.first()) << table;
                EXPECT_EQ(QStringList({ date(q.value(QStringLiteral("DATA_TRANCAMENTO"))),
                                          date(q.value(QStringLiteral("PRAZO_TRANCAMENTO"))),
                                          QString::number(q.integer(QStringLiteral("DIAS_TRANCAMENTO"))),
                                          QString::number(q.integer(QStringLiteral("DIAS_PRAZO_TRANCAMENTO"))) })
                              .join(u' '),
                    QString::fromLatin1(c.member))
                    << table;
            }
            db::Query h(db(),
                QStringLiteral("SELECT TRANCAMENTO, PRAZO, DIAS, DIAS_PRAZO_TRANCAMENTO, LIBERADO FROM HistoricoTrancamento"));
            ASSERT_TRUE(h.first());
            EXPECT_EQ(QStringList({ date(h.value(QStringLiteral("TRANCAMENTO"))), date(h.value(QStringLiteral("PRAZO"))),
                                      QString::number(h.integer(QStringLiteral("DIAS"))),
                                      QString::number(h.integer(QStringLiteral("DIAS_PRAZO_TRANCAMENTO"))),
                                      date(h.value(QStringLiteral("LIBERADO"))) })
                          .join(u' '),
                QString::fromLatin1(c.history));
        }
        // The receipts desk refuses a member it finds suspended.
        EXPECT_EQ(receipts::memberLocked(db(), number), c.refused == nullptr);
        w.close();
        // The next case needs a new window, as this one may still be in the middle of the refused
        // insertion.
        window_.reset();
    }
}

// A member whose suspension history row was kept open without his own
// suspension columns shows that suspension, and Destrancamento lifts it:
// the receipts desk serves him again.
TEST_F(MemberWindow, AnOpenHistoryRowWithoutTheMembersSuspensionCanBeLifted)
{
    // LIBERADO is left out, which makes this an open row, while the member's own columns stay
    // empty. It is inserted before the window opens.
    insert("HistoricoTrancamento",
        { { "MATRICULA", "0000000001" }, { "TRANCAMENTO", QDate(2024, 3, 10) }, { "DIAS", 0 }, { "DIAS_PRAZO_TRANCAMENTO", 0 },
            { "USUARIO_TRANCADO", "99" } });
    // The history row alone is enough for the receipts desk to refuse him, before any window has
    // touched his record.
    ASSERT_TRUE(receipts::memberLocked(db(), QStringLiteral("0000000001")));
    TFRMALUNOS& w = openOnACompleteRecord();
    // The date comes from the history row, the one place that has it, and it is what makes the
    // lift button usable in the change.
    EXPECT_EQ(edit("DBEDTDATA_TRANCAMENTO")->text(), QStringLiteral("10/03/2024"));
    test::click(w, "SBALTERAR");
    messages().clear();
    ASSERT_TRUE(button("SBATIVATRANCAMENTO")->isEnabled());
    test::click(w, "SBATIVATRANCAMENTO");
    EXPECT_EQ(edit("DBEDTDATA_TRANCAMENTO")->text(), QString());
    test::click(w, "BBNCONFIRMA");
    EXPECT_EQ(messages().texts(), QStringList());
    // Lifted on the cash date, 15/03/2024, which openOnACompleteRecord has set. The member's own
    // column then takes the start, 10/03, although his record had no suspension before.
    EXPECT_EQ(db::dateFromDatabase(db().scalar(QStringLiteral("SELECT LIBERADO FROM HistoricoTrancamento"))), QDate(2024, 3, 15));
    EXPECT_EQ(db::dateFromDatabase(
                  db().scalar(QStringLiteral("SELECT LIBERADO_TRANCAMENTO FROM AlunosAtivos WHERE MATRICULA = '0000000001'"))),
        QDate(2024, 3, 10));
    EXPECT_TRUE(db().scalar(QStringLiteral("SELECT DATA_TRANCAMENTO FROM ALUNOS WHERE MATRICULA = '0000000001'")).isNull());
    // The closing check of the circle begun at the top of the test: the same question now gives
    // the opposite answer.
    EXPECT_FALSE(receipts::memberLocked(db(), QStringLiteral("0000000001")));
}

// Esc closes the parents' panel and the history panel, whether they were
// opened at rest or in a change.
TEST_F(MemberWindow, EscClosesThePanelsOverTheFields)
{
    TFRMALUNOS& w = openOnACompleteRecord();
    QWidget* parents = w.findChild<QWidget*>(QStringLiteral("PNLFILIACAO"));
    QWidget* history = w.findChild<QWidget*>(QStringLiteral("PNLHISTORICO"));
    // The panel is opened from the keyboard, so the focus is where a user would have it when Esc
    // is pressed.
    button("SBFILIACAO")->setFocus();
    test::press(Qt::Key_Return);
    ASSERT_TRUE(parents->isVisible());
    test::press(Qt::Key_Escape);
    EXPECT_FALSE(parents->isVisible()) << "at rest";

    test::click(w, "SBALTERAR");
    button("SBFILIACAO")->setFocus();
    test::press(Qt::Key_Return);
    // In a change the panel takes the focus into its first field, so Esc arrives from inside the
    // panel and the focus has to be given back to a field outside it, the identity.
    ASSERT_EQ(test::focused(), QStringLiteral("DBEDTPAI"));
    test::press(Qt::Key_Escape);
    EXPECT_FALSE(parents->isVisible()) << "in a change";
    EXPECT_EQ(test::focused(), QStringLiteral("DBEDTIDENTIDADE"));

    button("SBHISTORICO")->setFocus();
    test::press(Qt::Key_Return);
    ASSERT_EQ(test::focused(), QStringLiteral("DBMEMOHISTORICO"));
    test::press(Qt::Key_Escape);
    EXPECT_FALSE(history->isVisible());
    EXPECT_EQ(test::focused(), QStringLiteral("DBEDTIDENTIDADE"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ALTERAÇÃO DE ALUNOS")) << "Esc changes no mode";
    w.BBNCANCELAClick();
}

// A deletion answered No leaves the member and the window idle on him; a Yes
// takes him away and the window stands on another member.
TEST_F(MemberWindow, DeletionAnsweredNoOrYes)
{
    // As the login leaves it: the user a switch would return to is himself.
    globals().USUARIO_ANTERIOR = QStringLiteral("99");
    TFRMALUNOS& w = open();
    // No comes first, so that the member is still there for the Yes. One window serves both
    // rounds, which also shows that a refused deletion leaves it ready for another.
    for (const int answer : { IDNO, IDYES }) {
        SCOPED_TRACE(answer);
        w.standOn(QStringLiteral("0000000006"));
        test::click(w, "SBEXCLUIR");
        EXPECT_EQ(w.windowTitle(), QStringLiteral("EXCLUSÃO DE ALUNOS"));
        messages().clear();
        // Set before the click, since the question is asked and answered inside it.
        messages().answer(answer);
        test::click(w, "BBNCONFIRMA");
        EXPECT_EQ(messages().texts(), QStringList({ "Realmente deseja Excluir ?" }));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Alunos"));
        EXPECT_FALSE(button("BBNCONFIRMA")->isEnabled());
        const bool kept = answer == IDNO;
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM AlunosAtivos WHERE MATRICULA = '0000000006'")).toInt(),
            kept ? 1 : 0);
        // A deleted member is moved and not lost: the row leaves AlunosActivos's counterpart and
        // one appears in AlunosExcluidos.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM AlunosExcluidos")).toInt(), kept ? 0 : 1);
        EXPECT_EQ(currentNumber() == QStringLiteral("0000000006"), kept);
        // After the deletion the window may not stand on nobody; which member it moves to is left
        // open.
        EXPECT_FALSE(currentNumber().isEmpty());
    }
}

// The telephones take the whole number as the masks show it, the area code
// in parentheses and a hyphen: the row keeps the digits and shows them again.
TEST_F(MemberWindow, TelephonesKeepTheWholeNumber)
{
    setting("Sacvar", "CODIGOSEQ", "Sim");
    TFRMALUNOS& w = open();
    messages().clear();
    test::click(w, "SBINCLUIR");
    // The masks come with the area code 021 filled in. The mobile's first group has five places
    // where the other has four.
    EXPECT_EQ(edit("DBEDTTELEFONE")->displayText(), QStringLiteral("(021)____-____"));
    EXPECT_EQ(edit("DBEDTCELULAR")->displayText(), QStringLiteral("(021)_____-____"));
    edit("DBEDTNOME")->setText(QStringLiteral("CARLOS MENDES"));
    edit("DBEDTSEXO")->setText(QStringLiteral("M"));
    edit("DBEDTDATA_NASCIMENTO")->setText(QStringLiteral("04/03/1990"));
    for (const auto& [name, typed] :
        { std::pair { "DBEDTTELEFONE", "(021)2233-4455" }, std::pair { "DBEDTCELULAR", "(021)99876-5432" } }) {
        QLineEdit* phone = edit(name);
        phone->setFocus();
        // Typing starts at the very front, over the area code already shown. The parentheses and
        // the hyphen are typed too, and the mask must take them as its own separators without
        // shifting the digits.
        phone->setCursorPosition(0);
        QTest::keyClicks(phone, QString::fromLatin1(typed));
        EXPECT_EQ(phone->text(), QString::fromLatin1(typed));
    }
    w.memberEdit().MENSALIDADE_ALUNO = QStringLiteral("001");
    w.memberEdit().secondPageVisited = true;
    test::click(w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().texts().isEmpty()) << messages().texts().join(u'|').toStdString();
    // Only digits are stored: (021)2233-4455 becomes 11 of them and the mobile 12.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TELEFONE FROM AlunosAtivos WHERE MATRICULA = '0000000124'")).toString(),
        QStringLiteral("02122334455"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT TELEFONE_CELULAR FROM AlunosAtivos WHERE MATRICULA = '0000000124'")).toString(),
        QStringLiteral("021998765432"));
    // Going to another member and back makes the fields fill from the stored row, so the last two
    // checks do not simply see the text typed above.
    w.standOn(QStringLiteral("0000000001"));
    w.standOn(QStringLiteral("0000000124"));
    EXPECT_EQ(edit("DBEDTTELEFONE")->text(), QStringLiteral("(021)2233-4455"));
    EXPECT_EQ(edit("DBEDTCELULAR")->text(), QStringLiteral("(021)99876-5432"));
}

} // namespace

namespace {

// ---------------------------------------------------------------- help, panels, scholarship

TEST_F(MemberWindow, AjudaOpensTheHelpAndEscClosesIt)
{
    TFRMALUNOS& w = open();
    test::activate(w);
    QToolButton* ajuda = button("SBAJUDAALUNOS");
    ASSERT_TRUE(ajuda->isEnabled());
    QString title;
    int lines = 0;
    // Queued before the key press, which does not return until the help is closed. If no help
    // opened, title would stay empty and the check after the press would fail.
    QTimer::singleShot(0, [&] {
        QWidget* help = QApplication::activeModalWidget();
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(help->objectName(), QStringLiteral("TFRMAJUDAALUNOS"));
        title = help->windowTitle();
        lines = int(help->findChildren<QLabel*>().size());
        if (const QByteArray folder = qgetenv("QV_SCREENS"); !folder.isEmpty())
            help->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/52-member-help.png"));
        // Esc is what ends the modal help and lets the press below return.
        QTest::keyClick(help, Qt::Key_Escape);
    });
    ajuda->setFocus();
    test::press(Qt::Key_Return);
    EXPECT_EQ(title, QStringLiteral("Ajuda - ALUNOS"));
    EXPECT_GE(lines, 10);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(w.isVisible());
}

// Histórico and Filiação show and hide their panels; what is typed in a
// change is written by Confirma and read again by a new window.
TEST_F(MemberWindow, HistoryAndParentsTypedInAChangeAreKept)
{
    TFRMALUNOS& w = openOnACompleteRecord();
    QWidget* history = w.findChild<QWidget*>(QStringLiteral("PNLHISTORICO"));
    QWidget* parents = w.findChild<QWidget*>(QStringLiteral("PNLFILIACAO"));
    // At rest the history button is off while the parents' panel may be opened for reading; the
    // history becomes available in a change.
    EXPECT_FALSE(button("SBHISTORICO")->isEnabled());
    EXPECT_TRUE(button("SBFILIACAO")->isEnabled());

    test::click(w, "SBALTERAR");
    ASSERT_TRUE(button("SBHISTORICO")->isEnabled());
    button("SBHISTORICO")->setFocus();
    test::press(Qt::Key_Return);
    ASSERT_TRUE(history->isVisible());
    EXPECT_EQ(test::focused(), QStringLiteral("DBMEMOHISTORICO"));
    test::keys(QStringLiteral("LESAO NO JOELHO"));
    screenshot("52-member-history.png");
    // Moving the focus to the button, without pressing it, is enough to hide the panel.
    button("SBHISTORICO")->setFocus();
    EXPECT_FALSE(history->isVisible()) << "leaving the memo hides it";

    button("SBFILIACAO")->setFocus();
    test::press(Qt::Key_Return);
    ASSERT_TRUE(parents->isVisible());
    EXPECT_EQ(test::focused(), QStringLiteral("DBEDTPAI"));
    test::keys(QStringLiteral("JOSE MENDES"));
    test::press(Qt::Key_Return);
    EXPECT_EQ(test::focused(), QStringLiteral("DBEDTPAI_NASCIMENTO"));
    // Typed as bare digits; the field supplies the slashes, and 10051960 is stored as 10 May 1960.
    test::keys(QStringLiteral("10051960"));
    test::press(Qt::Key_Return);
    // Two Enters: one takes the date and goes to the father's e-mail, the next passes the empty
    // e-mail on to the mother.
    test::press(Qt::Key_Return);
    EXPECT_EQ(test::focused(), QStringLiteral("DBEDTMAE"));
    test::keys(QStringLiteral("ANA MENDES"));
    screenshot("52-member-parents.png");
    test::press(Qt::Key_Return);
    test::press(Qt::Key_Return);
    // The third Enter leaves the mother's e-mail, the last field, which closes the panel and
    // returns to the identity. The first two passed her name and her empty birth date.
    test::press(Qt::Key_Return);
    EXPECT_FALSE(parents->isVisible());
    EXPECT_EQ(test::focused(), QStringLiteral("DBEDTIDENTIDADE"));

    messages().clear();
    test::click(w, "BBNCONFIRMA");
    EXPECT_TRUE(messages().texts().isEmpty()) << messages().texts().join(u'|').toStdString();
    for (const char* table : { "AlunosAtivos", "ALUNOS" }) {
        // The shared end of the four queries. The table name is inserted as text because it cannot
        // be bound.
        const QString where = QStringLiteral(" FROM %1 WHERE MATRICULA = '0000000001'").arg(QLatin1String(table));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT PAI") + where).toString(), QStringLiteral("JOSE MENDES")) << table;
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAE") + where).toString(), QStringLiteral("ANA MENDES")) << table;
        EXPECT_EQ(db::dateFromDatabase(db().scalar(QStringLiteral("SELECT PAI_NASCIMENTO") + where)), QDate(1960, 5, 10));
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT HISTORICO") + where).toString(), QStringLiteral("LESAO NO JOELHO"));
    }

    // Another day, another window: the parents are there.
    w.close();
    // A new window has nothing left from the typing, so what it shows has come from the database.
    window_.reset();
    TFRMALUNOS& again = open();
    again.standOn(QStringLiteral("0000000001"));
    test::click(again, "SBFILIACAO");
    EXPECT_EQ(edit("DBEDTPAI")->text(), QStringLiteral("JOSE MENDES"));
    EXPECT_EQ(edit("DBEDTPAI_NASCIMENTO")->text(), QStringLiteral("10/05/1960"));
    EXPECT_FALSE(edit("DBEDTPAI")->isEnabled()) << "read only while idle";
    // The same button hides the panel when it is showing.
    test::click(again, "SBFILIACAO");
    EXPECT_FALSE(again.findChild<QWidget*>(QStringLiteral("PNLFILIACAO"))->isVisible());
    EXPECT_EQ(
        again.findChild<QPlainTextEdit*>(QStringLiteral("DBMEMOHISTORICO"))->toPlainText(), QStringLiteral("LESAO NO JOELHO"));

    // Cancela drops what was typed and hides the panels.
    test::click(again, "SBALTERAR");
    test::click(again, "SBFILIACAO");
    edit("DBEDTPAI")->setText(QStringLiteral("OUTRO"));
    // Cancela has to put the stored name back as well as hide the panel, or OUTRO would still be
    // there when the panel is next opened.
    test::click(again, "BBNCANCELA");
    EXPECT_FALSE(again.findChild<QWidget*>(QStringLiteral("PNLFILIACAO"))->isVisible());
    EXPECT_EQ(edit("DBEDTPAI")->text(), QStringLiteral("JOSE MENDES"));
}

TEST_F(MemberWindow, ScholarshipFollowsTheRightAndCancelaRestoresIt)
{
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET BOLSISTA = 1, VALIDADE_BOLSA = :D WHERE MATRICULA = '0000000002'"),
        { { ":D", QDate(2026, 12, 31) } });
    insert(
        "Usuarios", { { "CODIGO", "03" }, { "NOME", "RECEPÇÃO" }, { "SENHA", "123" }, { "C_BOLSISTA", QStringLiteral("Não") } });
    insert(
        "Usuarios", { { "CODIGO", "04" }, { "NOME", "GERÊNCIA" }, { "SENHA", "123" }, { "C_BOLSISTA", QStringLiteral("Sim") } });
    // Looks the box up at each call, since the window is replaced halfway through the test.
    auto box = [this] { return window_->findChild<QCheckBox*>(QStringLiteral("DBCBBOLSISTA")); };

    globals().USUARIO_ATUAL = QStringLiteral("03");
    TFRMALUNOS& w = open();
    w.standOn(QStringLiteral("0000000002"));
    test::click(w, "SBALTERAR");
    // A denied scholarship right closes the box and its validity and nothing else: the street may
    // still be edited in the same change.
    EXPECT_FALSE(box()->isEnabled());
    EXPECT_FALSE(edit("DBEVALIDADE")->isEnabled());
    EXPECT_TRUE(edit("DBEDTENDERECO")->isEnabled());
    test::click(w, "BBNCANCELA");
    w.close();
    window_.reset();

    globals().USUARIO_ATUAL = QStringLiteral("04");
    TFRMALUNOS& again = open();
    test::activate(again);
    again.standOn(QStringLiteral("0000000002"));
    test::click(again, "SBALTERAR");
    ASSERT_TRUE(box()->isEnabled());
    EXPECT_EQ(edit("DBEVALIDADE")->text(), QStringLiteral("31/12/2026"));
    box()->click(); // off: the validity goes with it
    EXPECT_FALSE(box()->isChecked());
    EXPECT_EQ(edit("DBEVALIDADE")->text(), QString());
    EXPECT_FALSE(edit("DBEVALIDADE")->isEnabled());
    // Unticking has emptied the validity in the form only. Cancela brings back the tick and the
    // date together, and the stored row was not touched.
    test::click(again, "BBNCANCELA");
    EXPECT_TRUE(box()->isChecked());
    EXPECT_EQ(edit("DBEVALIDADE")->text(), QStringLiteral("31/12/2026"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT BOLSISTA FROM AlunosAtivos WHERE MATRICULA = '0000000002'")).toInt(), 1);
}

// The receipts button is read again before the windows that refresh it: an
// operator closing confirmed meanwhile turns it off.
TEST_F(MemberWindow, ReceiptsButtonOffOnceTheOperatorClosingIsConfirmed)
{
    insert("Caixa", { { "PDR", 1 }, { "DATAABERTURA", QDate(2024, 5, 17) }, { "ATIVO", 1 } });
    // A plain widget is enough here, since the button is looked at but not pressed. It needs both
    // this registration and the open register.
    ui::FunctionWindows::global().add(QStringLiteral("TFRMRECEBIMENTOS"), [](ui::WindowContext&) { return new QWidget; });
    // The function returns a reference to a shared flag, so it is put into a known state before
    // the window reads it.
    cashregister::operatorClosingConfirmed() = false;
    TFRMALUNOS& w = open();
    ASSERT_TRUE(button("SBRECEBIMENTO")->isEnabled());
    cashregister::operatorClosingConfirmed() = true;
    // The dialog's content does not matter, so the second function does nothing. The button
    // changes because Carteira has it read again on the way.
    test::onModal([&] { test::click(w, "SBCARTEIRA"); }, [](QDialog&) {});
    EXPECT_FALSE(button("SBRECEBIMENTO")->isEnabled());
    cashregister::operatorClosingConfirmed() = false;
    // Contrato does not read it again.
    test::onModal([&] { test::click(w, "SBCONTRATO"); }, [](QDialog&) {});
    // The flag has been false again since before Contrato, yet the button is still off. It comes
    // back only after Libera, which does read the flag.
    EXPECT_FALSE(button("SBRECEBIMENTO")->isEnabled());
    test::onModal([&] { test::click(w, "SBLIBERA"); }, [](QDialog&) {});
    EXPECT_TRUE(button("SBRECEBIMENTO")->isEnabled());
}

// ---------------------------------------------------------------- Enter through the fields

// Enter walks a new member's fields in the desk's order: each field's check
// refuses with its detail and keeps the focus, and a value it takes moves
// the focus on.
TEST_F(MemberWindow, EnterWalksEveryFieldInOrderWithItsCheck)
{
    setting("Sacvar", "CODIGOSEQ", "Não");
    TFRMALUNOS& w = open();
    test::activate(w);
    messages().clear();
    test::click(w, "SBINCLUIR");
    // The walk goes from the agreement to the scholarship's validity, a step that exists only for
    // a user who may edit it.
    ASSERT_TRUE(w.findChild<QCheckBox*>(QStringLiteral("DBCBBOLSISTA"))->isEnabled());
    // The rows form a chain: the next of each one must be the field of the row after it, so a
    // refused row repeats its own field. In refused an empty text is not the same as null: it
    // expects a message without a detail, as for the number 0.
    const struct {
        const char* field;
        const char* text; // put in the field before Enter; null: as it stands
        const char* next; // the focus after Enter
        const char* refused; // the detail told; null: nothing told
    } steps[] = {
        { "DBEDTMATRICULA", "0", "DBEDTMATRICULA", "" },
        { "DBEDTMATRICULA", "777", "DBEDTNOME", nullptr },
        { "DBEDTNOME", "", "DBEDTNOME", "Nome" },
        { "DBEDTNOME", "CARLOS MENDES", "DBEDTSEXO", nullptr },
        { "DBEDTSEXO", "", "DBEDTSEXO", "Sexo" },
        { "DBEDTSEXO", "M", "DBEDTCEP", nullptr },
        { "DBEDTCEP", "123", "DBEDTCEP", "CEP" },
        { "DBEDTCEP", "99999-999", "DBEDTBAIRRO", nullptr },
        { "DBEDTBAIRRO", "", "DBEDTBAIRRO", "Bairro" },
        { "DBEDTBAIRRO", "CENTRO", "DBEDTCIDADE", nullptr },
        { "DBEDTCIDADE", "", "DBEDTCIDADE", "Cidade" },
        { "DBEDTCIDADE", "RIO DE JANEIRO", "DBCBESTADO", nullptr },
        { "DBCBESTADO", "", "DBCBESTADO", "Estado" },
        { "DBCBESTADO", "RJ", "DBEDTENDERECO", nullptr },
        { "DBEDTENDERECO", "", "DBEDTENDERECO", "Endereço" },
        { "DBEDTENDERECO", "RUA A, 1", "DBEDTDATA_NASCIMENTO", nullptr },
        { "DBEDTDATA_NASCIMENTO", "31/02/1990", "DBEDTDATA_NASCIMENTO", "Data" },
        { "DBEDTDATA_NASCIMENTO", "04/03/1990", "DBEDTIDENTIDADE", nullptr },
        { "DBEDTIDENTIDADE", "12 34", "DBEDTIDENTIDADE", "Identidade" },
        { "DBEDTIDENTIDADE", "123456", "DBEDTCPF", nullptr },
        { "DBEDTCPF", "111.111.111-12", "DBEDTCPF", "CPF" },
        { "DBEDTCPF", "52998224725", "DBEDTTELEFONE", nullptr },
        { "DBEDTTELEFONE", nullptr, "DBEDTCELULAR", nullptr },
        { "DBEDTCELULAR", nullptr, "DBEDTRADIO", nullptr },
        { "DBEDTRADIO", "12", "DBEDTRESPONSAVEL", nullptr },
        { "DBEDTRESPONSAVEL", "", "DBCBCONVENIO", nullptr },
        { "DBCBCONVENIO", nullptr, "DBEVALIDADE", nullptr },
        { "DBEVALIDADE", "31/13/2026", "DBEVALIDADE", "Data" },
        { "DBEVALIDADE", "", "DBEDTDATA_TRANCAMENTO", nullptr },
        { "DBEDTDATA_TRANCAMENTO", "", "DBEDTDIASPRAZO", nullptr },
        { "DBEDTDIASPRAZO", "", "DBEDTREPASSE", nullptr },
        { "DBEDTREPASSE", "", "BBNPROXIMO", nullptr },
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.field) + " " + (s.text ? s.text : "-"));
        ASSERT_EQ(test::focused(), QString::fromLatin1(s.field));
        if (s.text) {
            // The state and the agreement are combo boxes, which are set by item. A text no item
            // has gives index -1, which leaves the box without a choice.
            if (auto* box = w.findChild<QComboBox*>(QString::fromLatin1(s.field)))
                box->setCurrentIndex(box->findText(QString::fromUtf8(s.text)));
            else
                edit(s.field)->setText(QString::fromUtf8(s.text));
        }
        // Cleared before each Enter, so the count of one message belongs to this step.
        messages().clear();
        test::press(Qt::Key_Return);
        EXPECT_EQ(test::focused(), QString::fromLatin1(s.next));
        if (s.refused) {
            ASSERT_EQ(messages().shown().size(), 1);
            EXPECT_EQ(messages().shown().value(0).detail, QString::fromUtf8(s.refused));
        } else {
            EXPECT_EQ(messages().texts(), QStringList());
        }
    }
    EXPECT_EQ(edit("DBEDTMATRICULA")->text(), QStringLiteral("0000000777"));
    // Typed as 52998224725 and accepted, the CPF is shown with its points and hyphen.
    EXPECT_EQ(edit("DBEDTCPF")->text(), QStringLiteral("529.982.247-25"));

    // The telephones are entered with the caret after the area code.
    edit("DBEDTCPF")->setFocus();
    test::press(Qt::Key_Return);
    // The area code with its parentheses, (021), takes positions 0 to 4, so 5 is the first place
    // after it.
    EXPECT_EQ(edit("DBEDTTELEFONE")->cursorPosition(), 5);
    test::press(Qt::Key_Return);
    EXPECT_EQ(edit("DBEDTCELULAR")->cursorPosition(), 5);

    // The scholarship box: on, to its validity; off, the validity goes and Enter goes on.
    auto* box = w.findChild<QCheckBox*>(QStringLiteral("DBCBBOLSISTA"));
    box->setChecked(true);
    box->setFocus();
    test::press(Qt::Key_Return);
    EXPECT_EQ(test::focused(), QStringLiteral("DBEVALIDADE"));
    edit("DBEVALIDADE")->setText(QStringLiteral("31/12/2026"));
    // Unticking empties and closes the validity filled in just before, and Enter then skips it and
    // goes straight to the suspension.
    box->setChecked(false);
    box->setFocus();
    test::press(Qt::Key_Return);
    EXPECT_EQ(test::focused(), QStringLiteral("DBEDTDATA_TRANCAMENTO"));
    EXPECT_EQ(edit("DBEVALIDADE")->text(), QString());
    EXPECT_FALSE(edit("DBEVALIDADE")->isEnabled());

    // The parents' panel, its dates checked, then back to the identity.
    test::click(w, "SBFILIACAO");
    // Chained like the steps above. The impossible date 99/99/1960 keeps the focus, while an empty
    // date is allowed. The last row leads out of the panel, to the identity.
    const struct {
        const char* field;
        const char* text;
        const char* next;
        bool refused;
    } parents[] = {
        { "DBEDTPAI", "JOSE", "DBEDTPAI_NASCIMENTO", false },
        { "DBEDTPAI_NASCIMENTO", "99/99/1960", "DBEDTPAI_NASCIMENTO", true },
        { "DBEDTPAI_NASCIMENTO", "", "DBEDTPAI_EMAIL", false },
        { "DBEDTPAI_EMAIL", "", "DBEDTMAE", false },
        { "DBEDTMAE", "ANA", "DBEDTMAE_NASCIMENTO", false },
        { "DBEDTMAE_NASCIMENTO", "10/05/1962", "DBEDTMAE_EMAIL", false },
        { "DBEDTMAE_EMAIL", "", "DBEDTIDENTIDADE", false },
    };
    for (const auto& s : parents) {
        SCOPED_TRACE(std::string(s.field) + " " + s.text);
        ASSERT_EQ(test::focused(), QString::fromLatin1(s.field));
        edit(s.field)->setText(QString::fromLatin1(s.text));
        messages().clear();
        test::press(Qt::Key_Return);
        EXPECT_EQ(test::focused(), QString::fromLatin1(s.next));
        EXPECT_EQ(messages().texts().size(), s.refused ? 1 : 0);
    }
    EXPECT_FALSE(w.findChild<QWidget*>(QStringLiteral("PNLFILIACAO"))->isVisible());
    w.BBNCANCELAClick();
}

// An Enter typed again while the member is saved reaches no control of the
// window back at rest: nothing opens over the fields.
TEST_F(MemberWindow, AnEnterTypedWhileSavingReachesNothing)
{
    // The record must pass Confirma's checks, since the first Enter is meant to save it.
    TFRMALUNOS& w = openOnACompleteRecord();
    test::click(w, "SBALTERAR");
    // A visible change, so that the stored RESPONSAVEL proves the first Enter did its work while
    // the second did nothing.
    edit("DBEDTRESPONSAVEL")->setText(QStringLiteral("MARIA COSTA"));
    button("BBNCONFIRMA")->setFocus();
    messages().clear();
    // Confirma's Enter pressed twice, as a person types.
    test::typedAhead(w, QStringLiteral("\r\r"));
    // Lets what is still queued be handled before looking; a second Enter arriving late would
    // otherwise go unnoticed.
    test::settle();
    EXPECT_EQ(messages().texts(), QStringList());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Alunos"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT RESPONSAVEL FROM AlunosAtivos WHERE MATRICULA = '0000000001'")).toString(),
        QStringLiteral("MARIA COSTA"));
    EXPECT_FALSE(w.findChild<QWidget*>(QStringLiteral("PNLFILIACAO"))->isVisible());
    EXPECT_FALSE(w.findChild<QWidget*>(QStringLiteral("PNLHISTORICO"))->isVisible());
}

// Enter on the agreement, the scholarship box or its validity goes on to
// the first suspension edit the user may type in (start date, term days,
// repasse), and only then to Próximo.
TEST_F(MemberWindow, EnterAfterTheAgreementGoesOnToTheSuspension)
{
    // A member in a kept suspension: its start date is no longer typed.
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET DATA_TRANCAMENTO = :S, PRAZO_TRANCAMENTO = :P, "
                             "DIAS_PRAZO_TRANCAMENTO = 10 WHERE MATRICULA = '0000000004'"),
        { { ":S", QDate(2024, 5, 1) }, { ":P", QDate(2024, 6, 1) } });
    // Where Enter lands depends on which edits are open. With all rights it is the start date; for
    // member 4, whose start is kept, the term days; without C_TRANCAMENTO the whole group is
    // closed and Enter goes to Próximo. With the scholarship right the validity comes first. Each
    // case has its own user code because each inserts a user.
    const struct {
        const char* user;
        const char* member;
        bool scholarship; // the user's scholarship right
        const char* deniedRight; // C_TRANCAMENTO, C_REPASSE or none
        const char* fromAgreement; // the focus after Enter on the agreement
        const char* fromValidity; // after Enter on the scholarship's validity (with the right)
    } cases[] = {
        { "11", "0000000001", false, nullptr, "DBEDTDATA_TRANCAMENTO", nullptr },
        { "12", "0000000001", false, "C_REPASSE", "DBEDTDATA_TRANCAMENTO", nullptr },
        { "13", "0000000001", false, "C_TRANCAMENTO", "BBNPROXIMO", nullptr },
        { "14", "0000000004", false, nullptr, "DBEDTDIASPRAZO", nullptr },
        { "15", "0000000001", true, nullptr, "DBEVALIDADE", "DBEDTDATA_TRANCAMENTO" },
        { "16", "0000000004", true, nullptr, "DBEVALIDADE", "DBEDTDIASPRAZO" },
        { "17", "0000000001", true, "C_TRANCAMENTO", "DBEVALIDADE", "BBNPROXIMO" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + (c.scholarship ? "scholarship " : "") + (c.deniedRight ? c.deniedRight : ""));
        QList<QPair<const char*, QVariant>> user { { "CODIGO", c.user }, { "NOME", "RECEPÇÃO" }, { "SENHA", "123" },
            { "C_BOLSISTA", c.scholarship ? QStringLiteral("Sim") : QStringLiteral("Não") } };
        // A right is written only when the case denies it; otherwise the column is left out of the
        // row and the field is expected to be open.
        if (c.deniedRight)
            user.append({ c.deniedRight, QStringLiteral("Não") });
        insert("Usuarios", user);
        globals().USUARIO_ATUAL = QString::fromLatin1(c.user);
        TFRMALUNOS& w = open();
        test::activate(w);
        w.standOn(QString::fromLatin1(c.member));
        test::click(w, "SBALTERAR");
        auto* convenio = w.findChild<QComboBox*>(QStringLiteral("DBCBCONVENIO"));
        // The agreement must hold a choice, so that Enter on it is taken and not stopped by the
        // field's own check.
        ASSERT_FALSE(convenio->currentText().isEmpty());
        convenio->setFocus();
        messages().clear();
        test::press(Qt::Key_Return);
        EXPECT_EQ(test::focused(), QString::fromLatin1(c.fromAgreement));
        if (c.fromValidity) {
            edit("DBEVALIDADE")->setFocus();
            test::press(Qt::Key_Return);
            EXPECT_EQ(test::focused(), QString::fromLatin1(c.fromValidity));
            // The box left unticked goes the same way.
            auto* box = w.findChild<QCheckBox*>(QStringLiteral("DBCBBOLSISTA"));
            // With the box off the validity is skipped, so Enter lands where it would after the
            // validity.
            box->setChecked(false);
            box->setFocus();
            test::press(Qt::Key_Return);
            EXPECT_EQ(test::focused(), QString::fromLatin1(c.fromValidity));
        }
        EXPECT_EQ(messages().texts(), QStringList());
        test::click(w, "BBNCANCELA");
        w.close();
        window_.reset();
    }
}

// Each mode is told by the caption and leaves its own buttons usable: the
// toolbar while idle, only the search while the inactive members are looked
// through; Cancela brings the idle toolbar back as it was.
TEST_F(MemberWindow, EachModeHasItsCaptionAndButtons)
{
    // The same preparation as in DeletionAnsweredNoOrYes, needed here because one of the modes is
    // the deletion.
    globals().USUARIO_ANTERIOR = QStringLiteral("99");
    TFRMALUNOS& w = open();
    w.standOn(QStringLiteral("0000000002"));
    // The toolbar's buttons, or Confirma, Cancela and Próximo.
    const auto usable = [&w](bool toolbar) {
        static const QStringList actions = { "BBNCONFIRMA", "BBNCANCELA", "BBNPROXIMO" };
        QStringList names;
        for (QToolButton* b : w.findChildren<QToolButton*>())
            if (b->isEnabled()
                && (toolbar ? b->parentWidget()->objectName() == QLatin1String("PNLALUNOS") : actions.contains(b->objectName())))
                names << b->objectName();
        // findChildren gives the buttons in the order of the widget tree; sorting makes the result
        // comparable with the alphabetical lists below.
        names.sort();
        return names;
    };
    // Taken once at rest and compared after each Cancela, so a button that stays off after some
    // mode is caught without listing the whole toolbar.
    const QStringList idle = usable(true);
    EXPECT_TRUE(idle.contains(QStringLiteral("SBINCLUIR")));
    EXPECT_TRUE(idle.contains(QStringLiteral("SBPROCURA")));
    EXPECT_EQ(usable(false), QStringList());
    // Deletion has no Próximo, and looking through the inactive members has no Confirma, since
    // nothing is written there. An open search inside that mode changes neither caption nor
    // buttons, and a single Cancela leaves both.
    const struct {
        const char* mode;
        std::function<void()> enter;
        const char* caption;
        QStringList toolbar;
        QStringList actions;
    } modes[] = {
        { "insert", [&w] { w.SBINCLUIRClick(); }, "INCLUSÃO DE ALUNOS", {}, { "BBNCANCELA", "BBNCONFIRMA", "BBNPROXIMO" } },
        { "change", [&w] { w.SBALTERARClick(); }, "ALTERAÇÃO DE ALUNOS", {}, { "BBNCANCELA", "BBNCONFIRMA", "BBNPROXIMO" } },
        { "delete", [&w] { w.SBEXCLUIRClick(); }, "EXCLUSÃO DE ALUNOS", {}, { "BBNCANCELA", "BBNCONFIRMA" } },
        { "inactive", [&w] { w.SBCONSULTAALUNOINATIVOClick(); }, "ALUNOS INATIVOS", { "SBPROCURA" },
            { "BBNCANCELA", "BBNPROXIMO" } },
        { "inactive search",
            [&w] {
                w.SBCONSULTAALUNOINATIVOClick();
                w.SBPROCURAClick();
            },
            "ALUNOS INATIVOS", { "SBPROCURA" }, { "BBNCANCELA", "BBNPROXIMO" } },
    };
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        m.enter();
        EXPECT_EQ(w.windowTitle(), QString::fromUtf8(m.caption));
        EXPECT_EQ(usable(true), m.toolbar);
        EXPECT_EQ(usable(false), m.actions);
        w.BBNCANCELAClick();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Alunos"));
        EXPECT_EQ(usable(true), idle);
        EXPECT_EQ(usable(false), QStringList());
    }
    // Confirma does nothing outside the modes that write.
    w.SBCONSULTAALUNOINATIVOClick();
    messages().clear();
    // The handler is called directly because the button is disabled in this mode; a click would
    // not reach it.
    w.BBNCONFIRMAClick();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ALUNOS INATIVOS"));
    EXPECT_EQ(messages().texts(), QStringList());
    w.BBNCANCELAClick();
}

// Each field takes only its own keys; Backspace empties the CPF; a date
// takes its mask at the first digit.
TEST_F(MemberWindow, EachFieldTakesItsOwnKeys)
{
    TFRMALUNOS& w = open();
    test::activate(w);
    test::click(w, "SBALTERAR");
    // Unwanted keys are dropped and the rest kept: 2a0-0 1 loses its letter but keeps the hyphen
    // and the blank, and xf leaves F, in capitals. For the two dates the slashes come from the
    // mask set at the first digit, so 1a2 reads as 12 followed by both separators.
    const struct {
        const char* field;
        const char* typed;
        const char* text;
    } cases[] = {
        { "DBEDTMATRICULA", "12a3", "123" },
        { "DBEDTSEXO", "xf", "F" },
        { "DBEDTCEP", "2a0-0 1", "20-0 1" },
        { "DBEDTCPF", "1a2.3-4", "12.3-4" },
        { "DBEDTTELEFONE", "12a", "12" },
        { "DBEDTRADIO", "1a* 2", "1* 2" },
        { "DBEVALIDADE", "1a2", "12//" },
        { "DBEDTPAI_NASCIMENTO", "1a0", "10//" },
        { "DBEDTNOME", "ana 1", "ANA 1" },
        { "DBEDTIDENTIDADE", "ab-1", "ab-1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        QLineEdit* e = edit(c.field);
        // Some of these fields are closed in a change or have a mask from the loaded row. Opening
        // the field and taking the mask off leaves the key filter alone to decide what is
        // accepted.
        e->setEnabled(true);
        e->setInputMask(QString());
        e->clear();
        e->setFocus();
        QTest::keyClicks(e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e->text(), QString::fromLatin1(c.text));
    }
    QLineEdit* cpf = edit("DBEDTCPF");
    cpf->setText(QStringLiteral("529.982.247-25"));
    cpf->setFocus();
    // One Backspace clears the whole number, not just its last digit.
    QTest::keyClick(cpf, Qt::Key_Backspace);
    EXPECT_EQ(cpf->text(), QString());
    QLineEdit* birth = edit("DBEDTDATA_NASCIMENTO");
    birth->clear();
    birth->setInputMask(QString());
    birth->setFocus();
    // Eight digits without separators are enough: the mask set at the first one puts the slashes
    // in, giving 04/03/1990.
    QTest::keyClicks(birth, QStringLiteral("04031990"));
    EXPECT_EQ(birth->text(), QStringLiteral("04/03/1990"));
    w.BBNCANCELAClick();
}

} // namespace

} // namespace memberwindow_dbtest
