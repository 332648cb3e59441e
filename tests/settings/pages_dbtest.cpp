/*
 * Drives the settings pages the way a user does, with keys, clicks and picks, and then checks the
 * stored rows, the globals, the messages and the focus. A test either holds a page itself through
 * open(), or has a hub button show it modally through run(), which returns once the page is
 * closed. Both ways share the fixture's single hub, its database and the recorded messages. A loop
 * that opens a page again therefore closes the hub's two tables after each pass, and clears the
 * messages wherever an earlier pass may have left some. The last two tests use a page made up
 * here, to check Enter and the key filters on each kind of field.
 */
#include "pagefixture.h"

#include "core/numbers.h"
#include "frame/mainwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMenu>

// Its own namespace: the folder's test files are compiled together.
namespace pages_dbtest {

using namespace qv;
using namespace qv::settings;
using namespace qv::settingsdata;
using qv::test::messages;

namespace {

class Pages : public test::SettingsTest { };

// Functions rather than finished configs: open() calls the one it is given, so every page gets a
// PageConfig of its own.
PageConfig (*const kPages[])() = { controlPage, receiptsPage };

TEST_F(Pages, EveryListShowsTheValueOfANewDatabase)
{
    for (auto config : kPages) {
        auto page = open(config);
        for (QComboBox* c : page->findChildren<QComboBox*>()) {
            if (c->isEditable())
                continue; // the SMTP server starts empty
            EXPECT_FALSE(c->currentText().isEmpty()) << c->objectName().toStdString();
        }
        // open() calls ABRE_TABELAS on the same hub in each pass, so the page is dismissed and
        // both tables are closed before the next config has its turn.
        page->reject();
        hub().TBLCONTROLE().close();
        hub().TBLCONTROLE2().close();
    }
}

// A value set on a page: Retorna leaves the row as it was, Confirma stores
// it, and the page shows it again when opened next.
TEST_F(Pages, ConfirmaStoresThePageAndRetornaLeavesTheRowAsStored)
{
    // One control and the column behind it. The value is given three times because its forms
    // differ: "7.5" typed into DBEDARMARIO is stored as the number 7.5 and shown again as "7,50".
    struct Case {
        const char* button;
        const char* control;
        bool typed; // typed into an edit; otherwise picked from the list
        const char* value;
        ParameterTable table;
        const char* column;
        // A literal such as "Não" becomes a QString variant, read as UTF-8, while 6 and 12.5 stay
        // numbers. That type later decides how the stored value is compared, so a numeric column
        // needs a bare number here and not a quoted one.
        QVariant expected; // a number, or the stored text
        const char* shownAgain;
    };
    const Case cases[] = {
        { "RGCONTROLE", "DBCBDESCONTOCADASTRO", false, "Não", S, "DESCONTOCADASTRO", "Não", "Não" },
        { "RGCONTROLE", "DBCBPRAZOAVALMED", false, "06", S, "PRAZOAVALMED", 6, "06" },
        { "RGCONTROLE", "DBCBINATIVAR_GYMPASS", false, "03", S2, "Inativa_Gympass", 3, "03" },
        { "RGCONTROLE", "DBEDTLIBERATURMA", true, "15", S, "SAIDAALUNODIAS", 15, "15" },
        { "RGCONTROLE", "CBSMTP", true, "mail.academia.com.br * 465", S2, "STMP_PROVEDOR", "mail.academia.com.br * 465",
            "mail.academia.com.br * 465" },
        { "RGCONTROLE", "CBUseTLS", false, "utNoTLSSupport", S2, "IdSMTP_UseTLS", "utNoTLSSupport", "utNoTLSSupport" },
        { "RGCONTROLE", "DBCBTIPOCARTEIRA", false, "Paisagem 5.5 x 7.5", S, "CARTEIRATIPO", "Paisagem 5.5 x 7.5",
            "Paisagem 5.5 x 7.5" },
        { "RGRecebimentos", "DBEDTVALORMATRICULA", true, "12,50", S, "VALORMATRICULA", 12.5, "12,50" },
        { "RGRecebimentos", "DBEDARMARIO", true, "7.5", S2, "VALORARMARIO", 7.5, "7,50" },
        { "RGRecebimentos", "DBEDTPERCENTUAL_MULTA", true, "99,99", S, "PERCENTUAL_MULTA", 99.99, "99,99" },
        { "RGRecebimentos", "DBEDTDESCONTODEPENDENTE", true, "12,5", S2, "Desconto_Dependente", 12.5, "12,5" },
        // The column keeps 9 characters of it.
        { "RGRecebimentos", "DBCQUAL_AVALIACAO", false, "Nutricional", S, "QUAL_AVALIACAO", "Nutricion", "Nutricional" },
        { "RGRecebimentos", "DBCBZERA_REPASSE", false, "Sim", S2, "ZERA_REPASSE", "Sim", "Sim" },
    };
    // Each case opens the page three times: to change and abandon, to change and save, and to look
    // again. The cases share one database, so what one saves is still there for those after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // Read anew for each case rather than taken from a list of defaults, so the Retorna check
        // holds whatever earlier cases have saved.
        const QVariant before = stored(c.table, c.column).value();
        auto set = [&c](SettingsPage& p) {
            if (c.typed)
                typeOver(p, c.control, QString::fromUtf8(c.value));
            else
                pick(p, c.control, QString::fromUtf8(c.value));
        };
        // The work runs from a timer inside the page's modal loop, and run() returns only after
        // the page has closed. The row can therefore be read on the very next line.
        run(c.button, [&](SettingsPage& p) {
            set(p);
            test::click(p, "BBNRETORNA");
        });
        EXPECT_EQ(stored(c.table, c.column).value(), before);

        run(c.button, [&](SettingsPage& p) {
            set(p);
            test::click(p, "BBNCONFIRMA");
            // Checked while still inside the work: run() rejects a page left open, so after it
            // returns a Confirma that did not close the page would go unnoticed.
            EXPECT_FALSE(p.isVisible());
        });
        // Messages are not cleared between cases, so this also covers the Retorna pass and the
        // cases before. The first message shown makes every later case fail too; look at the
        // earliest failure.
        EXPECT_TRUE(messages().shown().isEmpty()) << lastText().toStdString() << " " << lastDetail().toStdString();
        const Setting now = stored(c.table, c.column);
        // Text is compared as text, anything else as a double. "06" picked in DBCBPRAZOAVALMED is
        // thus compared as 6, without its leading zero.
        if (c.expected.typeId() == QMetaType::QString)
            EXPECT_EQ(now.text(), c.expected.toString());
        else
            EXPECT_DOUBLE_EQ(now.number(), c.expected.toDouble());

        // Nothing is clicked here, so run() closes the page itself. For DBCQUAL_AVALIACAO the row
        // holds "Nutricion", yet the page must find the full item "Nutricional" again.
        run(c.button,
            [&](SettingsPage& p) { EXPECT_EQ(p.text(QString::fromLatin1(c.control)), QString::fromUtf8(c.shownAgain)); });
    }
}

TEST_F(Pages, TwoDesksSavingDifferentSettingsOfOnePageKeepBoth)
{
    // The second desk has its own connection and its own hub, as another workstation would. The
    // page is declared after the hub and the hub after the connection, so they are destroyed in
    // the reverse order, each before what it was built on.
    auto other = openConnection();
    TFRMREPARAMETRIZACAODOSISTEMA theirHub(*other, nullptr);
    ASSERT_TRUE(theirHub.ABRE_TABELAS());
    SettingsPage theirs(theirHub, controlPage());
    theirs.show();
    auto mine = open(controlPage);

    // Both pages are open before either saves, so theirs still shows the old "Sim" for the
    // discount. If a save wrote every field of the page, their later Confirma would put "Sim" back
    // over "Não"; each desk must write only what it changed.
    pick(*mine, "DBCBDESCONTOCADASTRO", QStringLiteral("Não"));
    typeOver(theirs, "DBEDTFILIAL", QStringLiteral("05"));
    test::click(*mine, "BBNCONFIRMA");
    test::click(theirs, "BBNCONFIRMA");
    EXPECT_EQ(stored(S, "DESCONTOCADASTRO").text(), QStringLiteral("Não"));
    EXPECT_EQ(stored(S2, "FILIAL").text(), QStringLiteral("05"));
}

TEST_F(Pages, AFailedSaveRollsBothTablesBackAndClosesThePage)
{
    auto page = open(controlPage);
    pick(*page, "DBCBDESCONTOCADASTRO", QStringLiteral("Não"));
    typeOver(*page, "DBEDTFILIAL", QStringLiteral("7"));
    // Deleted through another connection after the page has read its rows, so the page learns of
    // it only when it saves. The change to Sacvar then has no matching row in Sacvar2 to go with
    // it, and both must be undone.
    openConnection()->exec(QStringLiteral("DELETE FROM Sacvar2"));
    test::click(*page, "BBNCONFIRMA");

    // The whole list is compared, so a second message would fail the test as well as a missing
    // one.
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Gravando na tabela !") });
    EXPECT_EQ(lastDetail(), QStringLiteral("Controle/Controle2"));
    EXPECT_FALSE(page->isVisible());
    // "Sim" is the value of a new database: the "Não" picked above must not survive in Sacvar,
    // although the missing row is in the other table.
    EXPECT_EQ(stored(S, "DESCONTOCADASTRO").text(), QStringLiteral("Sim"));
    // SetUp put "01" here. A save that succeeds with 7 typed sets the global to "07", so the old
    // value shows that the globals are left alone when the save fails.
    EXPECT_EQ(globals().FILIAL_ATUAL, QStringLiteral("01"));
}

// ---------------------------------------------------------------- control page

TEST_F(Pages, TheBranchIsStoredWithTwoDigitsAndNeverAsZero)
{
    struct Case {
        const char* typed;
        bool refused;
        const char* stored;
    };
    // The refused values come first, while the row still holds "01". After the case of 7 it holds
    // "07", and a refused value placed there would have to expect that instead.
    const Case cases[]
        = { { "", true, "01" }, { "0", true, "01" }, { "00", true, "01" }, { "7", false, "07" }, { "12", false, "12" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The refused cases leave messages behind, and lastDetail() reads the last one shown,
        // whichever case it came from.
        messages().clear();
        auto page = open(controlPage);
        typeOver(*page, "DBEDTFILIAL", QString::fromLatin1(c.typed));
        enter(*page, "DBEDTFILIAL");
        if (c.refused) {
            EXPECT_EQ(lastDetail(), QStringLiteral("Filial!"));
            EXPECT_EQ(focused(*page), QStringLiteral("DBEDTFILIAL"));
            // Cleared so that the text and detail read next come from Confirma and not from the
            // Enter before it.
            messages().clear();
            test::click(*page, "BBNCONFIRMA");
            EXPECT_EQ(lastText(), QStringLiteral("Dado INCORRETO !"));
            EXPECT_EQ(lastDetail(), QStringLiteral("Filial!"));
            EXPECT_TRUE(page->isVisible()) << "nothing saved, the page stays open";
            // A refused Confirma leaves the page open, so it is dismissed here before the tables
            // are closed. The accepted cases have closed theirs by saving.
            page->reject();
        } else {
            EXPECT_EQ(page->text(QStringLiteral("DBEDTFILIAL")), QString::fromLatin1(c.stored));
            EXPECT_EQ(focused(*page), QStringLiteral("DBCBCARTEIRACODIFICADA"));
            test::click(*page, "BBNCONFIRMA");
            EXPECT_EQ(globals().FILIAL_ATUAL, QString::fromLatin1(c.stored));
        }
        EXPECT_EQ(stored(S2, "FILIAL").text(), QString::fromLatin1(c.stored));
        hub().TBLCONTROLE().close();
        hub().TBLCONTROLE2().close();
    }
}

TEST_F(Pages, AFixedDueDayPast28IsToldAndStoredAsZero)
{
    auto page = open(controlPage);
    typeOver(*page, "DBEDTVENCIMENTOFIXO", QStringLiteral("29"));
    // 29 is one past the limit. Unlike a refused branch, which keeps the focus, the field is set
    // to 0 and Enter still moves on to the next one.
    enter(*page, "DBEDTVENCIMENTOFIXO");
    EXPECT_EQ(lastDetail(), QStringLiteral("Valor!"));
    EXPECT_EQ(page->text(QStringLiteral("DBEDTVENCIMENTOFIXO")), QStringLiteral("0"));
    EXPECT_EQ(focused(*page), QStringLiteral("DBEDTFILIAL"));

    // Typed without Enter: told at Confirma, and the save goes on with 0.
    messages().clear();
    typeOver(*page, "DBEDTVENCIMENTOFIXO", QStringLiteral("35"));
    // A second odd value in the same save: the single message expected below belongs to the 35, so
    // the empty term has to pass without one.
    typeOver(*page, "DBEDTINATIVA_POR_DIAS", QString());
    test::click(*page, "BBNCONFIRMA");
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Dado INCORRETO !") });
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(stored(S, "VENCIMENTOFIXO").integer(), 0);
    // The control's name ends in DIAS, the column's in DIA. The null check is what tells a stored
    // 0 from a column left without a value.
    EXPECT_FALSE(stored(S, "INATIVA_POR_DIA").isNull()) << "an empty term is stored as 0";
}

TEST_F(Pages, OnlyTheMasterUserChangesTheIntegrations)
{
    // The order matters: user 99 saves "Sim" in all three settings, so user 05 must go first,
    // while the rows still hold the "Não" expected for that pass.
    for (const char* user : { "05", "99" }) {
        SCOPED_TRACE(user);
        // Set before the page is opened, so that it is built and shown for this user.
        globals().USUARIO_ATUAL = user;
        const bool master = QLatin1String(user) == QLatin1String("99");
        auto page = open(controlPage);
        for (const char* combo : { "DBCBPERSONAL_INTEGRADO", "DBCBTRAINER_INTEGRADO", "DBCBAGENTAMENTOAULAPORTAL" })
            EXPECT_EQ(page->control(QString::fromLatin1(combo))->isEnabled(), master) << combo;
        enter(*page, "DBCBUNIDADEBACKUP");
        // Enter steps over disabled fields. With the three integration lists disabled, the next
        // stop after DBCBUNIDADEBACKUP is Confirma itself.
        EXPECT_EQ(focused(*page), master ? QStringLiteral("DBCBPERSONAL_INTEGRADO") : QStringLiteral("BBNCONFIRMA"));
        if (master) {
            pick(*page, "DBCBPERSONAL_INTEGRADO", QStringLiteral("Sim"));
            pick(*page, "DBCBTRAINER_INTEGRADO", QStringLiteral("Sim"));
            pick(*page, "DBCBAGENTAMENTOAULAPORTAL", QStringLiteral("Sim"));
        }
        test::click(*page, "BBNCONFIRMA");
        const QString expected = master ? QStringLiteral("Sim") : QStringLiteral("Não");
        EXPECT_EQ(globals().CONTROLE_INTEGRACAO_AVALIACAO, expected);
        EXPECT_EQ(globals().CONTROLE2_INTEGRACAO_EXERCICIO, expected);
        EXPECT_EQ(globals().CONTROLE2_AGENDAMENTOAULAPORTAL, expected);
        hub().TBLCONTROLE().close();
        hub().TBLCONTROLE2().close();
    }
}

TEST_F(Pages, DiscountUnitsFollowTheirListsAndListsTakeNoTyping)
{
    auto page = open(controlPage);
    auto* unit = page->findChild<QLabel*>(QStringLiteral("LBLDESCONTOACRESCIMO"));
    ASSERT_NE(unit, nullptr);
    // The list starts on "Sim", meaning a percentage; picking "Não" turns the discount into an
    // amount and its unit into R$.
    EXPECT_EQ(unit->text(), QStringLiteral("(%)"));
    pick(*page, "DBCBDESCONTOACRESCIMO", QStringLiteral("Não"));
    EXPECT_EQ(unit->text(), QStringLiteral("R$"));

    QWidget* list = page->control(QStringLiteral("DBCBDESCONTOCADASTRO"));
    // A plain combo box jumps to the item that starts with a typed letter, so N would pick "Não".
    // Shift+Insert is the paste shortcut. None of the three keys may move the list from "Sim".
    QTest::keyClicks(list, QStringLiteral("N"));
    QTest::keyClick(list, Qt::Key_Delete);
    QTest::keyClick(list, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(page->text(QStringLiteral("DBCBDESCONTOCADASTRO")), QStringLiteral("Sim"));

    typeOver(*page, "DBEDTFILIAL", QStringLiteral("1a-2"));
    EXPECT_EQ(page->text(QStringLiteral("DBEDTFILIAL")), QStringLiteral("12"));
}

TEST_F(Pages, TheSettingsPagesSetTheMainWindowAfterASave)
{
    frame::TFRMSAPRINCIPAL main;
    ASSERT_TRUE(main.FormShow(&db()));
    // This has to be the first call to hub() in the test: once the hub exists, later calls ignore
    // their argument and the main window would never reach it.
    hub(&main);
    QAction* backOffice = main.menuItem(QStringLiteral("MnRetaguardaP"));
    QMenu* productivity = main.submenu(QStringLiteral("MNREProdutividade"));
    ASSERT_TRUE(backOffice && productivity);

    run("RGCONTROLE", [](SettingsPage& p) {
        pick(p, "DBCBMOSTRARETAGUARDA", QStringLiteral("Não"));
        test::click(p, "BBNCONFIRMA");
    });
    EXPECT_FALSE(backOffice->isVisible());

    run("RGRecebimentos", [](SettingsPage& p) {
        pick(p, "DBCCONTROLEPORRECEPCIONISTA", QStringLiteral("Sim"));
        pick(p, "DBCBMODALIDADEDINAMICA", QStringLiteral("Sim"));
        test::click(p, "BBNCONFIRMA");
    });
    EXPECT_EQ(productivity->title(), QStringLiteral("&Produtividade Recepcionista"));
    EXPECT_EQ(globals().CONTROLE_MODALIDADE_DINAMICA, QStringLiteral("Sim"));

    // The caption changes before the save, and stays when the save fails.
    run("RGRecebimentos", [this](SettingsPage& p) {
        pick(p, "DBCCONTROLEPORRECEPCIONISTA", QStringLiteral("Não"));
        // Run while the page is open, for the same reason as in the failed save above: the rows
        // are already read, and the loss shows only at Confirma.
        openConnection()->exec(QStringLiteral("DELETE FROM Sacvar2"));
        test::click(p, "BBNCONFIRMA");
    });
    EXPECT_EQ(lastText(), QStringLiteral("Gravando na tabela !"));
    EXPECT_EQ(productivity->title(), QStringLiteral("&Produtividade Usuário"));
    // The hub was given a pointer to main, a local of this test. It is destroyed here because
    // TearDown would do so only after main is gone.
    hub_.reset();
}

// ---------------------------------------------------------------- receipts page

TEST_F(Pages, FineAndDiscountLieBetweenZeroAnd9999)
{
    const QString fine = QStringLiteral("Multa percentual!\n\rMulta entre 0 a 99,99");
    const QString discount = QStringLiteral("Desconto percentual\n\rDesconto entre 0 a 99,99");
    // refusal is a tag, not the message: "fine" or "discount" picks one of the two texts above,
    // and null means the value is accepted. next is compared only for accepted values, so refused
    // ones leave it null.
    struct Case {
        const char* edit;
        const char* typed;
        const char* shown; // after the check
        const char* refusal;
        const char* next;
    };
    const Case cases[] = {
        { "DBEDTPERCENTUAL_MULTA", "99,99", "99,99", nullptr, "DBEDTPERCENTUAL_DESCONTO" },
        { "DBEDTPERCENTUAL_MULTA", "12.5", "12.5", nullptr,
            "DBEDTPERCENTUAL_DESCONTO" }, // the keypad's decimal key, read as 12,5
        { "DBEDTPERCENTUAL_MULTA", "100", "0", "fine", nullptr },
        { "DBEDTPERCENTUAL_MULTA", "", "0", "fine", nullptr },
        { "DBEDTPERCENTUAL_MULTA", ",", "0", "fine", nullptr },
        { "DBEDTPERCENTUAL_DESCONTO", "0", "0", nullptr, "DBCBC_MULTA_SABADO" },
        { "DBEDTPERCENTUAL_DESCONTO", "100,5", "0", "discount", nullptr },
    };
    auto page = open(receiptsPage);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " " + c.typed);
        // The same check must answer both Enter and the loss of focus, so each value is typed
        // twice, the second time over what the first round left.
        for (bool byEnter : { true, false }) {
            messages().clear();
            typeOver(*page, c.edit, QString::fromLatin1(c.typed));
            // typeOver(), enter() and leave() send their events straight to the control without
            // giving it the focus. It is set here so that the focus checks below start from this
            // field.
            page->focus(QString::fromLatin1(c.edit));
            if (byEnter)
                enter(*page, c.edit);
            else
                leave(*page, c.edit);
            test::settle();
            EXPECT_EQ(page->text(QString::fromLatin1(c.edit)), QString::fromLatin1(c.shown));
            if (c.refusal) {
                EXPECT_EQ(lastDetail(), QLatin1String(c.refusal) == QLatin1String("fine") ? fine : discount);
                EXPECT_EQ(focused(*page), QString::fromLatin1(c.edit));
            } else {
                EXPECT_TRUE(messages().shown().isEmpty());
                // leave() only delivers a focus-out event and does not move the focus to another
                // control, so there is a next field to compare only after Enter.
                if (byEnter) {
                    EXPECT_EQ(focused(*page), QString::fromLatin1(c.next));
                }
            }
        }
    }
}

TEST_F(Pages, ConfirmaRefusesADiscountOutOfRange)
{
    auto page = open(receiptsPage);
    typeOver(*page, "DBEDTPERCENTUAL_DESCONTO", QStringLiteral("150"));
    // No Enter comes first, so Confirma has to make the check itself. A due day out of range is
    // saved as 0; here the field is also set to 0, but the save is refused and the page stays
    // open.
    test::click(*page, "BBNCONFIRMA");
    // Confirma's wording has an exclamation mark after "percentual" that the field's own check
    // does not have, so the text of the previous test cannot be reused here.
    EXPECT_EQ(lastDetail(), QStringLiteral("Desconto percentual!\n\rDesconto entre 0 a 99,99"));
    EXPECT_EQ(page->text(QStringLiteral("DBEDTPERCENTUAL_DESCONTO")), QStringLiteral("0"));
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(stored(S, "PERCENTUAL_DESCONTO").number(), 0.0);
}

TEST_F(Pages, TheDependantDiscountIsAPercentageBelow100WhenTheCashDeskDiscountIsOne)
{
    struct Case {
        const char* cashDeskPercent;
        const char* typed;
        const char* refusal; // null: accepted
    };
    // The cash desk setting decides what 150 means: an amount under "Não", accepted, or a
    // percentage under "Sim", refused. An empty field is refused under both, but with a different
    // detail.
    const Case cases[] = {
        { "Não", "150", nullptr },
        { "Sim", "99,99", nullptr },
        { "Sim", "150", "Entre 0 a 99,99%" },
        { "Sim", "100", "Entre 0 a 99,99%" },
        { "Sim", "", "Entre 0 a 99,99%" },
        { "Não", "", "Valor" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cashDeskPercent) + " " + c.typed);
        // Written straight to the row before the page is opened, so the page reads the setting as
        // if it had been saved earlier.
        db().exec(QStringLiteral("UPDATE Sacvar SET DESCONTOACRESCIMO = :V"),
            { { QStringLiteral(":V"), QString::fromUtf8(c.cashDeskPercent) } });
        messages().clear();
        auto page = open(receiptsPage);
        typeOver(*page, "DBEDTDESCONTODEPENDENTE", QString::fromLatin1(c.typed));
        enter(*page, "DBEDTDESCONTODEPENDENTE");
        EXPECT_EQ(
            focused(*page), c.refusal ? QStringLiteral("DBEDTDESCONTODEPENDENTE") : QStringLiteral("DBCBMODALIDADEDINAMICA"));
        // lastDetail() is empty when nothing was shown, so an accepted value is expected to bring
        // no message at all.
        EXPECT_EQ(lastDetail(), c.refusal ? QString::fromUtf8(c.refusal) : QString());

        messages().clear();
        test::click(*page, "BBNCONFIRMA");
        EXPECT_EQ(page->isVisible(), c.refusal != nullptr);
        EXPECT_EQ(lastDetail(), c.refusal ? QString::fromUtf8(c.refusal) : QString());
        if (!c.refusal) {
            // The parsed result is dereferenced unchecked. That holds because this branch is
            // reached only by accepted cases, and those type "150" and "99,99"; the empty text is
            // always refused.
            EXPECT_DOUBLE_EQ(stored(S2, "Desconto_Dependente").number(), *parseNumber(QString::fromLatin1(c.typed)));
        }
        // Needed for the refused cases, whose page is still open; after an accepted one the page
        // is already closed.
        page->reject();
        hub().TBLCONTROLE().close();
        hub().TBLCONTROLE2().close();
    }
}

TEST_F(Pages, HolidaysRoundTripThroughTheirPanel)
{
    run("RGRecebimentos", [](SettingsPage& p) {
        QWidget* panel = p.findChild<QWidget*>(QStringLiteral("PNLFERIADOS"));
        ASSERT_NE(panel, nullptr);
        EXPECT_FALSE(panel->isVisible());
        test::click(p, "SBFERIADOS");
        EXPECT_TRUE(panel->isVisible());
        EXPECT_FALSE(p.control(QStringLiteral("DBEDTVALORMATRICULA"))->isEnabled()) << "the panel covers the page";
        EXPECT_EQ(focused(p), QStringLiteral("Edit5"));
        QTest::keyClicks(p.edit(QStringLiteral("Edit5")), QStringLiteral("25/12"));
        QTest::keyClick(p.edit(QStringLiteral("Edit5")), Qt::Key_Return);
        EXPECT_EQ(focused(p), QStringLiteral("Edit6"));
        QTest::keyClick(p.edit(QStringLiteral("Edit6")), Qt::Key_Return);
        EXPECT_EQ(focused(p), QStringLiteral("Edit6")) << "an empty holiday keeps the focus";
        QTest::keyClicks(p.edit(QStringLiteral("Edit6")), QStringLiteral("01/01"));
        // This button only closes the panel and gives the page back. The holidays reach the row
        // with the Confirma that follows, as the second run shows by ending in Retorna.
        test::click(p, "BBNFERIADOS");
        EXPECT_FALSE(panel->isVisible());
        EXPECT_EQ(focused(p), QStringLiteral("DBCBVINCULAMATRICULA"));
        test::click(p, "BBNCONFIRMA");
    });
    // Holidays are stored one after another in slots of five characters with no separator: "25/12"
    // and "01/01" give "25/1201/01". The empty boxes after the last holiday add nothing.
    EXPECT_EQ(stored(S, "FERIADOS").text(), QStringLiteral("25/1201/01"));

    run("RGRecebimentos", [](SettingsPage& p) {
        EXPECT_EQ(p.text(QStringLiteral("Edit5")), QStringLiteral("25/12"));
        EXPECT_EQ(p.text(QStringLiteral("Edit6")), QStringLiteral("01/01"));
        EXPECT_EQ(p.text(QStringLiteral("Edit7")), QString());
        test::click(p, "SBFERIADOS");
        p.setText(QStringLiteral("Edit5"), QStringLiteral("07/09"));
        test::click(p, "BBNFERIADOS");
        test::click(p, "BBNRETORNA");
    });
    EXPECT_EQ(stored(S, "FERIADOS").text(), QStringLiteral("25/1201/01")) << "Retorna drops the holidays too";
}

TEST_F(Pages, TheFreezeFeeIsAnAmountOrAPercentage)
{
    auto page = open(receiptsPage);
    QWidget* amount = page->control(QStringLiteral("DBEDTVALORTRANCAMENTO"));
    QWidget* percent = page->control(QStringLiteral("DBEDTPERCENTUALTRANCAMENTO"));
    EXPECT_TRUE(amount->isVisible());
    EXPECT_FALSE(percent->isVisible());
    // Picking an item swaps the two edits and also moves the focus into the one that has just
    // appeared, so the user can type at once.
    pick(*page, "DBCBTIPOTRANCAMENTO", QStringLiteral("Sim"));
    EXPECT_FALSE(amount->isVisible());
    EXPECT_TRUE(percent->isVisible());
    EXPECT_EQ(focused(*page), QStringLiteral("DBEDTPERCENTUALTRANCAMENTO"));
    enter(*page, "DBEDTPERCENTUALTRANCAMENTO");
    EXPECT_EQ(focused(*page), QStringLiteral("DBEDTPERCENTUAL_MULTA"));
    pick(*page, "DBCBTIPOTRANCAMENTO", QStringLiteral("Não"));
    EXPECT_TRUE(amount->isVisible());
    EXPECT_EQ(focused(*page), QStringLiteral("DBEDTVALORTRANCAMENTO"));
}

// A page of every kind of field, none of them stored: how Enter walks it and
// what each kind lets be typed.
PageConfig keyPage()
{
    PageConfig c;
    c.windowClass = QStringLiteral("TFRMTECLAS");
    c.boxes = { { QStringLiteral("GBTECLAS"), QStringLiteral(" Teclas "), 0 } };
    const auto field = [](PageField::Kind kind, const char* name) {
        // Only the digit fields are given 4 as the last argument; every other kind gets 0. The
        // control's name is passed a second time in the next argument.
        return pageField(kind, ParameterTable::Sacvar, "", name, name, "GBTECLAS", kind == PageField::Kind::Digits ? 4 : 0);
    };
    PageField a = field(PageField::Kind::Text, "EA");
    // Returning true swallows the key, so "axbx" typed into EA leaves "ab".
    a.onKey = [](SettingsPage&, const QKeyEvent& k) { return k.text() == u"x"; };
    PageField d = field(PageField::Kind::Radio, "ED");
    d.items = { QStringLiteral("Um"), QStringLiteral("Dois") };
    PageField e = field(PageField::Kind::Text, "EE");
    // Names the field Enter goes to, in place of the next in order: from EE it jumps to EG and
    // passes over EF, although EF is shown and enabled.
    e.next = [](SettingsPage&) { return QStringLiteral("EG"); };
    PageField g = field(PageField::Kind::Amount, "EG");
    // Returning false keeps the focus on the field. A 9 is refused; anything else lets Enter move
    // on to EH.
    g.onEnter = [](SettingsPage& p) { return p.text(QStringLiteral("EG")) != u"9"; };
    c.fields = { a, field(PageField::Kind::Digits, "EB"), field(PageField::Kind::YesNo, "EC"), d, e,
        field(PageField::Kind::Digits, "EF"), g, field(PageField::Kind::Memo, "EH") };
    // EB is hidden and EC disabled, so Enter from EA has two different reasons to skip before it
    // reaches the radio ED.
    c.build = [](SettingsPage& p) {
        p.control(QStringLiteral("EB"))->hide();
        p.control(QStringLiteral("EC"))->setEnabled(false);
    };
    c.onShow = [](SettingsPage& p) { p.setText(QStringLiteral("ED"), QStringLiteral("Dois")); };
    // Leaves a mark in EA that shows Confirma got as far as this step, which the page's closing
    // alone would not tell.
    c.beforeSave = [](SettingsPage& p) {
        p.setText(QStringLiteral("EA"), QStringLiteral("confirmada"));
        return true;
    };
    return c;
}

TEST_F(Pages, EnterWalksTheFieldsShownAndEnabledToConfirma)
{
    auto page = open(keyPage);
    // Radio buttons are named by their caption, because the test must know which of the two holds
    // the focus. The page's own BBN buttons and all other widgets go by object name, and no focus
    // gives an empty text.
    const auto focus = [&] {
        QWidget* w = page->focusWidget();
        if (auto* r = qobject_cast<QAbstractButton*>(w); r && !w->objectName().startsWith(u"BBN"))
            return r->text();
        return w ? w->objectName() : QString();
    };
    const struct {
        const char* typed; // over what the focused field holds; null: nothing typed
        const char* focus; // where Enter leaves the focus
    } steps[] = {
        { nullptr, "Dois" }, // the radio picked, past a hidden and a disabled field
        { nullptr, "EE" }, { nullptr, "EG" }, // the field's own next
        { "9", "EG" }, // refused by its check
        { "1", "EH" }, { nullptr, "EH" }, // Enter in a memo starts a line
    };
    ASSERT_EQ(focus(), QStringLiteral("EA"));
    for (const auto& s : steps) {
        QWidget* w = page->focusWidget();
        ASSERT_NE(w, nullptr) << s.focus;
        // The cast is unchecked, so only steps that start on a line edit may type. Both that do,
        // "9" and "1", start on EG; the radio and the memo take a bare Enter.
        if (s.typed) {
            static_cast<QLineEdit*>(w)->selectAll();
            QTest::keyClicks(w, QString::fromLatin1(s.typed));
        }
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_EQ(focus(), QString::fromLatin1(s.focus)) << s.typed;
    }
    // The last step pressed Enter inside the memo, which keeps the key as a line break instead of
    // moving on.
    EXPECT_EQ(page->text(QStringLiteral("EH")), QStringLiteral("\n"));
    // Enter cannot get past the memo, so the focus is put on Confirma directly.
    page->focus(QStringLiteral("BBNCONFIRMA"));
    QTest::keyClick(page->focusWidget(), Qt::Key_Return);
    EXPECT_EQ(page->text(QStringLiteral("EA")), QStringLiteral("confirmada")) << "Enter on Confirma confirms";
    EXPECT_FALSE(page->isVisible());
}

TEST_F(Pages, EachKindOfFieldDropsTheKeysItCannotHold)
{
    auto page = open(keyPage);
    // Keys are filtered one by one and the rest of the text carries on: in "1,2,3" the second
    // comma is dropped and the 3 after it stays, giving "1,23". Dots between digits are kept in an
    // amount, and EE, a text field without a rule of its own, takes everything.
    const struct {
        const char* field;
        const char* typed;
        const char* kept;
    } cases[] = {
        { "EA", "axbx", "ab" }, // the field's own key rule
        { "EF", "1a-2", "12" },
        { "EG", "1,2,3", "1,23" },
        { "EG", "1.234,5", "1.234,5" },
        { "EG", "12a", "12" },
        { "EE", "a1,x", "a1,x" },
    };
    for (const auto& c : cases) {
        QLineEdit* e = page->edit(QString::fromLatin1(c.field));
        ASSERT_NE(e, nullptr) << c.field;
        // Emptied first because EG is typed into three times, and an amount's old comma would
        // affect which keys it still accepts.
        e->clear();
        QTest::keyClicks(e, QString::fromLatin1(c.typed));
        EXPECT_EQ(e->text(), QString::fromLatin1(c.kept)) << c.field << " " << c.typed;
    }
}

} // namespace

} // namespace pages_dbtest
