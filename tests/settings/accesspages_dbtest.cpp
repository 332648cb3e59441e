// The access page and its turnstile sub-pages, and the branch register.
#include "pagefixture.h"

#include "platform/ui/registerwindow.h"

#include <QRadioButton>
#include <QTableView>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace accesspages_dbtest {

using namespace qv;
using namespace qv::settings;
using namespace qv::settingsdata;
using qv::test::messages;

namespace {

// Drives pages two modal levels deep: run opens the access page, and chooseTurnstile opens a
// sub-page on top of it. Confirming the sub-page is not enough to store anything; the access page
// has to be confirmed as well, so the tests that expect stored values click BBNCONFIRMA on both,
// the inner page first.
class AccessPages : public test::SettingsTest {
protected:
    // Clicks a turnstile button of the access page, as the user does, and
    // hands the sub-page it opens to work.
    void chooseTurnstile(SettingsPage& access, const char* button, const std::function<void(SettingsPage&)>& work)
    {
        // The button is looked up by object name and the result is used at once, so the name must
        // be that of a radio button on the access page.
        onModal([&] { access.findChild<QRadioButton*>(QString::fromLatin1(button))->click(); },
            [&](QDialog& d) {
                auto* sub = dynamic_cast<SettingsPage*>(&d);
                // ASSERT_NE returns from this lambda only: with any other kind of dialog work is
                // skipped and the failure recorded, while the calling test carries on after
                // chooseTurnstile.
                ASSERT_NE(sub, nullptr);
                work(*sub);
            });
    }
    // Reads a radio group as the text of its checked button; an empty string means that none is
    // checked.
    static QString checked(SettingsPage& p, const char* radios) { return p.text(QString::fromLatin1(radios)); }
};

// The stored port is shown only if it suits the button clicked. RBDIMEP keeps LPT3 but leaves the
// group unchecked for COM2 or LPTX, whereas RBKELDRA falls back to COM1 when LPT1 is stored.
TEST_F(AccessPages, TheTurnstilePagePreselectsThePortStored)
{
    struct Case {
        const char* tipo;
        const char* roleta;
        const char* button; // clicked on the access page
        const char* shown; // "" none
    };
    // The last row pairs type R with RBKELDRA: a stored COM1 is still shown, although the stored
    // type is not the A that this button saves.
    const Case cases[] = {
        { "R", "LPT3", "RBDIMEP", "LPT3" },
        { "R", "COM2", "RBDIMEP", "" },
        { "R", "LPTX", "RBDIMEP", "" },
        { "A", "LPT1", "RBKELDRA", "COM1" },
        { "A", "COM2", "RBKELDRA", "COM2" },
        { "R", "COM1", "RBKELDRA", "COM1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.roleta) + " " + c.button);
        // There is no WHERE, so the settings table is taken as a single record. The values go
        // between the quotes unescaped, so a row of the table must not contain an apostrophe.
        openConnection()->exec(QStringLiteral("UPDATE Sacvar SET TIPO_ROLETA = '%1', ROLETA = '%2'")
                                   .arg(QString::fromLatin1(c.tipo), QString::fromLatin1(c.roleta)));
        run("RGACESSO", [&](SettingsPage& access) {
            chooseTurnstile(access, c.button, [&](SettingsPage& sub) {
                // Both buttons lead to a page of the same object name, so the difference in the
                // port shown comes from the button clicked and not from a separate page.
                EXPECT_EQ(sub.objectName(), QStringLiteral("TFRMACESSOROLETAELETROMECANICA"));
                EXPECT_EQ(checked(sub, "DBRGCATRACA"), QString::fromLatin1(c.shown));
            });
        });
    }
}

TEST_F(AccessPages, OpeningWithAStoredTurnstileSelectsItWithoutOpeningItsPage)
{
    openConnection()->exec(QStringLiteral("UPDATE Sacvar SET TIPO_ROLETA = 'R', ROLETA = 'LPT2'"));
    run("RGACESSO", [](SettingsPage& p) {
        EXPECT_TRUE(p.findChild<QRadioButton*>(QStringLiteral("RBDIMEP"))->isChecked());
        EXPECT_TRUE(p.control(QStringLiteral("DBCBBLOQUEIA_F2"))->isEnabled());
        // The access page itself must be the topmost modal window. A sub-page opened by the
        // preselection would be in its place here.
        EXPECT_EQ(QApplication::activeModalWidget(), &p);
    });
}

// Starts from the opposite of what is expected, type R with an LPT port and the converter on, so
// the port, type and converter checks at the end cannot pass on values left untouched.
TEST_F(AccessPages, KeldraStoresItsComPortAndNoConverter)
{
    openConnection()->exec(QStringLiteral("UPDATE Sacvar SET TIPO_ROLETA = 'R', ROLETA = 'LPT1'"));
    openConnection()->exec(QStringLiteral("UPDATE Sacvar2 SET USB_LPT = 'Sim'"));
    run("RGACESSO", [this](SettingsPage& access) {
        chooseTurnstile(access, "RBKELDRA", [](SettingsPage& sub) {
            EXPECT_EQ(sub.text(QStringLiteral("DBRGCATRACA")), QStringLiteral("COM1"));
            EXPECT_FALSE(sub.control(QStringLiteral("DBCBUSB_LPT"))->isVisible());
            // The pulse is left empty on purpose: the confirm accepts it and 700 is what ends up
            // stored.
            typeOver(sub, "DBEDTACESSO_PULSO", QString());
            test::click(sub, "BBNCONFIRMA");
            EXPECT_FALSE(sub.isVisible());
        });
        test::click(access, "BBNCONFIRMA");
    });
    EXPECT_EQ(stored(S, "ROLETA").text(), QStringLiteral("COM1"));
    EXPECT_EQ(stored(S, "TIPO_ROLETA").text(), QStringLiteral("A"));
    EXPECT_EQ(stored(S2, "USB_LPT").text(), QStringLiteral("Não"));
    EXPECT_EQ(stored(S, "ACESSO_PULSO").text(), QStringLiteral("700"));
}

// Walks one sub-page through three confirms: no connection and two connections are refused with
// the page still open, and exactly one closes it.
TEST_F(AccessPages, TheTurnstileNeedsExactlyOneConnection)
{
    openConnection()->exec(QStringLiteral("UPDATE Sacvar SET TIPO_ROLETA = 'N', ROLETA = 'NADA'"));
    run("RGACESSO", [this](SettingsPage& access) {
        chooseTurnstile(access, "RBDIMEP", [](SettingsPage& sub) {
            // Converter off and both addresses empty make the case of no connection at all.
            pick(sub, "DBCBUSB_LPT", QStringLiteral("Não"));
            typeOver(sub, "DBEDTENDERECOPORTA", QString());
            typeOver(sub, "DBEDTCATRACAWIRELESS", QString());
            test::click(sub, "BBNCONFIRMA");
            EXPECT_EQ(lastDetail(), QStringLiteral("Falta Tipo de Conexão!"));
            EXPECT_TRUE(sub.isVisible());
            // Two addresses at once, with the converter still off, make the case of too many
            // connections.
            typeOver(sub, "DBEDTENDERECOPORTA", QStringLiteral("0378"));
            typeOver(sub, "DBEDTCATRACAWIRELESS", QStringLiteral("10.0.0.9"));
            test::click(sub, "BBNCONFIRMA");
            // The two refusals have different texts, so the message of the first confirm cannot
            // satisfy this check.
            EXPECT_EQ(lastDetail(), QStringLiteral("Selecionar apenas um Tipo de Conexão!"));
            EXPECT_TRUE(sub.isVisible());
            // The converter takes the port from the list and clears both addresses.
            pick(sub, "DBCBUSB_LPT", QStringLiteral("Sim"));
            EXPECT_TRUE(sub.text(QStringLiteral("DBEDTENDERECOPORTA")).isEmpty());
            // With the converter on, the port chosen here is the one stored: LPT5 is found in
            // ROLETA at the end.
            sub.setText(QStringLiteral("DBRGCATRACA"), QStringLiteral("LPT5"));
            test::click(sub, "BBNCONFIRMA");
            EXPECT_FALSE(sub.isVisible());
        });
        test::click(access, "BBNCONFIRMA");
    });
    EXPECT_EQ(stored(S, "ROLETA").text(), QStringLiteral("LPT5"));
    EXPECT_EQ(stored(S, "TIPO_ROLETA").text(), QStringLiteral("R"));
    EXPECT_EQ(stored(S2, "USB_LPT").text(), QStringLiteral("Sim"));
}

TEST_F(AccessPages, NenhumaStoresNoTurnstileAndRetornaDropsTheSubPagesChanges)
{
    openConnection()->exec(QStringLiteral("UPDATE Sacvar SET TIPO_ROLETA = 'R', ROLETA = 'LPT2'"));
    // Shared by both runs below, so that they differ only in how the access page is left.
    auto chooseNone = [this](SettingsPage& access) {
        chooseTurnstile(access, "RBNENHUMA", [](SettingsPage& sub) {
            EXPECT_EQ(sub.objectName(), QStringLiteral("TFRMACESSOSEMROLETA"));
            // This sub-page has no button to go back, so the choice can only be dropped from the
            // access page.
            EXPECT_EQ(sub.findChild<QToolButton*>(QStringLiteral("BBNRETORNA")), nullptr);
            test::click(sub, "BBNCONFIRMA");
        });
    };
    run("RGACESSO", [&](SettingsPage& access) {
        chooseNone(access);
        // The sub-page was already confirmed, yet leaving the access page this way must keep LPT2
        // and R in the database.
        test::click(access, "BBNRETORNA");
    });
    EXPECT_EQ(stored(S, "ROLETA").text(), QStringLiteral("LPT2"));
    EXPECT_EQ(stored(S, "TIPO_ROLETA").text(), QStringLiteral("R"));
    run("RGACESSO", [&](SettingsPage& access) {
        chooseNone(access);
        test::click(access, "BBNCONFIRMA");
    });
    EXPECT_EQ(stored(S, "ROLETA").text(), QStringLiteral("NADA"));
    EXPECT_EQ(stored(S, "TIPO_ROLETA").text(), QStringLiteral("N"));
}

// Saves a port and a type, checks the columns, then opens the pages again to see both preselected.
// The text is stored as shown, blank included, as in "Mini Scan".
TEST_F(AccessPages, TheReaderPortAndTypeAreStoredWhole)
{
    // The second row changes both values, so its checks cannot pass on what the first row left
    // behind.
    const struct {
        const char* port;
        const char* type;
    } cases[] = { { "Nenhum", "Tec12" }, { "COM3", "Mini Scan" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        run("RGACESSO", [&](SettingsPage& access) {
            chooseTurnstile(access, "RBNENHUMA", [&](SettingsPage& sub) {
                sub.setText(QStringLiteral("DBRGPINPAD"), QString::fromLatin1(c.port));
                sub.setText(QStringLiteral("DBRGTECMINI"), QString::fromLatin1(c.type));
                test::click(sub, "BBNCONFIRMA");
            });
            test::click(access, "BBNCONFIRMA");
        });
        EXPECT_EQ(stored(S, "PINPAD").text(), QString::fromLatin1(c.port));
        EXPECT_EQ(stored(S, "PADRAOTEC12").text(), QString::fromLatin1(c.type));
        run("RGACESSO", [&](SettingsPage& access) {
            chooseTurnstile(access, "RBNENHUMA", [&](SettingsPage& sub) {
                EXPECT_EQ(checked(sub, "DBRGPINPAD"), QString::fromLatin1(c.port));
                EXPECT_EQ(checked(sub, "DBRGTECMINI"), QString::fromLatin1(c.type));
                test::click(sub, "BBNCONFIRMA");
            });
            // The second opening only reads, so the access page is left without saving.
            test::click(access, "BBNRETORNA");
        });
    }
}

// With the due date fixed on day 20, a tolerance of 8 reaches day 28 and is accepted, while 9
// would reach day 29 and is refused.
TEST_F(AccessPages, ToleranceAfterTheDueDateStaysWithinThe28th)
{
    openConnection()->exec(QStringLiteral("UPDATE Sacvar SET VENCIMENTOFIXO = 20"));
    struct Case {
        const char* typed;
        bool refused;
        int stored;
    };
    // The order matters for the last row: the empty entry follows the stored 8, so finding 0 shows
    // that it was really written.
    for (const Case& c : { Case { "9", true, 0 }, Case { "8", false, 8 }, Case { "", false, 0 } }) {
        SCOPED_TRACE(c.typed);
        // Without this the message of the refused row would still be the last one when an accepted
        // row expects none.
        messages().clear();
        run("RGACESSO", [&](SettingsPage& p) {
            typeOver(p, "DBEDTTOLERANCIA_ACESSO", QString::fromLatin1(c.typed));
            enter(p, "DBEDTTOLERANCIA_ACESSO");
            // A refused value keeps the focus in the edit; an accepted one lets Enter move on.
            EXPECT_EQ(focused(p) == QLatin1String("DBEDTTOLERANCIA_ACESSO"), c.refused);
            EXPECT_EQ(lastDetail(), c.refused ? QStringLiteral("Valor!") : QString());
            // Typed again so that the confirm meets the same value, whatever Enter left in the
            // edit.
            typeOver(p, "DBEDTTOLERANCIA_ACESSO", QString::fromLatin1(c.typed));
            test::click(p, "BBNCONFIRMA"); // told again, and saved with 0
            EXPECT_FALSE(p.isVisible());
        });
        EXPECT_EQ(stored(S, "TOLERANCIA_ACESSO").integer(), c.stored);
    }
}

TEST_F(AccessPages, TheDoorsNumbersAreCheckedAtEnter)
{
    auto c = openConnection();
    c->exec(QStringLiteral("INSERT INTO Atividades (CODIGO, DESCRICAO) VALUES ('01', 'MUSCULACAO')"));
    c->exec(QStringLiteral("INSERT INTO Atividades (CODIGO, DESCRICAO) VALUES ('02', 'NATACAO')"));
    // The activity is stored as code and description joined by a hyphen, the same text the combo
    // box offers.
    c->exec(QStringLiteral("UPDATE Sacvar2 SET Atividade_Agendamento_Dia = '02-NATACAO'"));
    run("RGACESSO", [](SettingsPage& p) {
        EXPECT_EQ(p.text(QStringLiteral("DBCBATIVIDADE")), QStringLiteral("02-NATACAO"));
        struct Step {
            const char* edit;
            const char* typed;
            const char* detail; // "" nothing told
            const char* after; // the edit's text after Enter
            bool stays;
        };
        // The edits treat an empty entry differently: ULTIMO_DIA becomes 0 and keeps the focus,
        // TOLERANCIA_AVALIACAO becomes 0 and moves on, TOLERANCIAENTRADA stays empty and keeps the
        // focus. A 19 in ULTIMO_DIA is told and wiped. The 25 must remain the last entry for that
        // edit, as it is the value expected in the database.
        const Step steps[] = {
            { "DBEDTULTIMO_DIA", "", "", "0", true },
            { "DBEDTULTIMO_DIA", "19", "Valor entre 20 a 28 dias!", "", true },
            { "DBEDTULTIMO_DIA", "25", "", "25", false },
            { "DBEDTTOLERANCIA_AVALIACAO", "", "", "0", false },
            { "DBEDTTOLERANCIAENTRADA", "", "", "", true },
            { "DBEDTQDTACESSO", "999", "", "999", false },
        };
        for (const Step& s : steps) {
            SCOPED_TRACE(std::string(s.edit) + "=" + s.typed);
            messages().clear();
            // The step before may have left the focus in another edit, and the check on staying
            // only means something if this one had it.
            p.focus(QString::fromLatin1(s.edit));
            typeOver(p, s.edit, QString::fromLatin1(s.typed));
            enter(p, s.edit);
            EXPECT_EQ(lastDetail(), QString::fromUtf8(s.detail));
            EXPECT_EQ(p.text(QString::fromLatin1(s.edit)), QString::fromLatin1(s.after));
            EXPECT_EQ(focused(p) == QLatin1String(s.edit), s.stays);
        }
        pick(p, "DBCBATIVIDADE", QStringLiteral("01-MUSCULACAO"));
        test::click(p, "BBNCONFIRMA");
    });
    EXPECT_EQ(stored(S2, "Atividade_Agendamento_Dia").text(), QStringLiteral("01-MUSCULACAO"));
    EXPECT_EQ(stored(S, "ULTIMO_DIA").text(), QStringLiteral("25"));
}

// ---------------------------------------------------------------- branches

class Branches : public test::SettingsTest {
protected:
    // Finds the register inside the dialog by its type; the dialog must contain one, as the result
    // is dereferenced directly.
    static ui::RegisterWindow& reg(QDialog& d) { return *d.findChild<ui::RegisterWindow*>(); }
    // Adds one unit through the dialog, code first, because the name can be entered only once the
    // code is accepted. After a refused code it returns with the insertion still open, and the
    // caller has to cancel it.
    static void insert(QDialog& d, const char* code, const char* name, const char* ddns)
    {
        test::click(d, "SBINCLUIR");
        test::type(d, "DBEDTCODIGO", QString::fromLatin1(code));
        if (!reg(d).edit(QStringLiteral("Nome_Unidade"))->isEnabled())
            return; // refused
        test::type(d, "DBEDTNOME", QString::fromLatin1(name));
        test::type(d, "DBEDTCAMINHO", QString::fromLatin1(ddns));
        test::click(d, "BBNCONFIRMA");
    }
};

// Covers the register from empty to two units, with a third attempt under a code already taken.
TEST_F(Branches, UnitsAreKeptByCodeAndADuplicateCodeIsRefused)
{
    runDialog("RBFILIAL", [](QDialog& d) {
        EXPECT_EQ(d.objectName(), QStringLiteral("TFRMFILIAL"));
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Filial"));
        test::click(d, "SBALTERAR");
        EXPECT_EQ(lastText(), QStringLiteral("Tabela vazia !"));
        EXPECT_EQ(lastDetail(), QStringLiteral("FILIAL"));
        insert(d, "12", "unidade centro", "centro.ddns.net");
        insert(d, "3", "unidade sul", "sul.ddns.net");
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Filial"));
        // Drops earlier messages, so the text read below can only come from the duplicate code.
        messages().clear();
        test::click(d, "SBINCLUIR");
        EXPECT_EQ(d.windowTitle(), QStringLiteral("INCLUSÃO DE FILIAL"));
        test::type(d, "DBEDTCODIGO", QStringLiteral("12"));
        EXPECT_EQ(lastText(), QStringLiteral("Código já Cadastrado !"));
        // The duplicate is caught as soon as the code is typed, before any confirm, and the edit
        // is emptied.
        EXPECT_TRUE(reg(d).codeEdit()->text().isEmpty());
        test::click(d, "BBNCANCELA");
        EXPECT_EQ(reg(d).rowCount(), 2);
        // Code 3 was added after 12 but comes first, so rows are ordered by the code as a number;
        // as text "12" would precede "3". The name typed in small letters comes back in capitals.
        EXPECT_EQ(reg(d).rowValue(0, QStringLiteral("Nome_Unidade")).toString(), QStringLiteral("UNIDADE SUL"));
        test::click(d, "SBSAIR");
    });
    auto c = openConnection();
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT COUNT(*) FROM Filial")).toInt(), 2);
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT Caminho_Unidade FROM Filial WHERE CLIENTE = 12")).toString(),
        QStringLiteral("CENTRO.DDNS.NET"));
    // The insertion leaves this column null; the code typed goes to CLIENTE.
    EXPECT_TRUE(c->scalar(QStringLiteral("SELECT FILIAL FROM Filial WHERE CLIENTE = 12")).isNull());
}

TEST_F(Branches, AUnitIsDeletedOnlyWithItsNameAndDdns)
{
    // Written straight to the table to get a unit with an empty address.
    openConnection()->exec(QStringLiteral("INSERT INTO Filial (CLIENTE, Nome_Unidade, Caminho_Unidade) VALUES (5, 'NORTE', '')"));
    runDialog("RBFILIAL", [](QDialog& d) {
        test::click(d, "SBEXCLUIR");
        EXPECT_EQ(d.windowTitle(), QStringLiteral("EXCLUSÃO DE FILIAL"));
        // The confirm is refused because of the empty address, and the detail names the field at
        // fault.
        test::click(d, "BBNCONFIRMA");
        EXPECT_EQ(lastText(), QStringLiteral("Dado INCORRETO !"));
        EXPECT_EQ(lastDetail(), QStringLiteral("DDNS"));
        test::click(d, "BBNCANCELA");
    });
    // The unit must still be there after the refusal and the cancel.
    EXPECT_EQ(openConnection()->scalar(QStringLiteral("SELECT COUNT(*) FROM Filial")).toInt(), 1);
}

} // namespace

} // namespace accesspages_dbtest
