/*
 * Drives the settings hub against a test database: which page buttons it offers, what it does when
 * a table is missing or a page throws, and how it opens and closes from the main window. Pages are
 * reached by their radio button name, through openPage() or the fixture's run(). The page
 * factories and the function windows are shared registries, so the tests that change them put back
 * or remove the entry at their end.
 */
#include "pagefixture.h"

#include "frame/mainwindow.h"
#include "platform/ui/functionwindows.h"

#include <QAction>
#include <QRadioButton>
#include <stdexcept>

// Its own namespace: the folder's test files are compiled together.
namespace hub_dbtest {

using namespace qv;
using namespace qv::settings;
using namespace qv::settingsdata;
using qv::test::messages;

namespace {

class Hub : public test::SettingsTest { };

TEST_F(Hub, OffersThePagesThatAreBuilt)
{
    // The gateway's page is the gateway's, added when it registers.
    const QList<QRadioButton*> buttons = hub().findChildren<QRadioButton*>();
    EXPECT_EQ(buttons.size(), 12);
    for (QRadioButton* b : buttons)
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(Hub, ATableThatCannotBeOpenedIsToldAndTheWindowCloses)
{
    schemaChanged();
    // Pairs each table with the detail the message must give. A missing Sacvar2 is told as
    // Controle2, while Filial and Grupo go by their own names.
    const std::pair<const char*, const char*> cases[]
        = { { "Sacvar", "Controle" }, { "Sacvar2", "Controle2" }, { "Filial", "Filial" }, { "Grupo", "Grupo" } };
    for (const auto& [table, detail] : cases) {
        SCOPED_TRACE(table);
        messages().clear();
        db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO Fora").arg(QString::fromLatin1(table)));
        hub().show();
        hub().openPage(QStringLiteral("RGCONTROLE"));
        EXPECT_EQ(
            messages().texts(), (QStringList { QStringLiteral("Abertura de tabela !"), QStringLiteral("Registro já alocado") }));
        EXPECT_EQ(messages().shown().first().detail, QString::fromLatin1(detail));
        EXPECT_EQ(hub().page(), nullptr);
        EXPECT_FALSE(hub().isVisible());
        // The table gets its name back within the round, so just one is missing at a time and the
        // name Fora is free for the next rename.
        db().exec(QStringLiteral("ALTER TABLE Fora RENAME TO %1").arg(QString::fromLatin1(table)));
        hub_.reset();
    }
}

TEST_F(Hub, EveryPageStartsFromTheRowsAsStored)
{
    run("RGCONTROLE", [this](SettingsPage& p) {
        EXPECT_TRUE(hub().tablesOpen());
        EXPECT_EQ(p.text(QStringLiteral("DBEDTFILIAL")), QStringLiteral("01"));
        typeOver(p, "DBEDTFILIAL", QStringLiteral("03"));
        test::click(p, "BBNRETORNA");
    });
    EXPECT_FALSE(hub().tablesOpen());
    EXPECT_FALSE(hub().findChild<QRadioButton*>(QStringLiteral("RGCONTROLE"))->isChecked());

    // The row is changed over another connection to a value that is neither the first 01 nor the
    // abandoned 03. Seeing 04 therefore proves that the page read the row again.
    openConnection()->exec(QStringLiteral("UPDATE Sacvar2 SET FILIAL = '04'"));
    run("RGCONTROLE", [](SettingsPage& p) { EXPECT_EQ(p.text(QStringLiteral("DBEDTFILIAL")), QStringLiteral("04")); });
}

// A page that fails while shown.
class FailingPage : public QDialog {
public:
    // The flag belongs to the caller and must outlive the page, because the destructor writes to
    // it.
    explicit FailingPage(QWidget* parent, bool* freed)
        : QDialog(parent)
        , freed_(freed)
    {
    }
    ~FailingPage() override { *freed_ = true; }
    int exec() override { throw std::runtime_error("falha"); }

private:
    bool* freed_;
};

TEST_F(Hub, APageThatFailsIsFreedAndTheNextStartsAfresh)
{
    bool freed = false;
    // The factory registered below refers to a local flag, so the built one is kept here and put
    // back before the test ends.
    const HubPageFactory built = hubPages().value(QStringLiteral("RGCONTROLE"));
    hubPages().insert(
        QStringLiteral("RGCONTROLE"), [&freed](TFRMREPARAMETRIZACAODOSISTEMA& h) { return new FailingPage(&h, &freed); });
    EXPECT_THROW(hub().openPage(QStringLiteral("RGCONTROLE")), std::runtime_error);
    hubPages().insert(QStringLiteral("RGCONTROLE"), built);
    EXPECT_TRUE(freed);
    EXPECT_FALSE(hub().tablesOpen());
}

TEST_F(Hub, OpensFromItsMenuEntryAndGivesItBackOnClosing)
{
    globals().NOME_USUARIO_ATUAL = QStringLiteral("MASTER");
    registerWindows(ui::FunctionWindows::global());
    {
        // The inner block destroys the main window before its function window is taken out of the
        // registry.
        frame::TFRMSAPRINCIPAL main;
        main.show();
        ASSERT_TRUE(main.FormShow(&db()));
        main.RetaguardaClick();
        const QString entry = QStringLiteral("MNREPARAMETRIZACAODOSISTEMA");
        main.openEntry(entry);
        QWidget* window = main.openWindow(QStringLiteral("TFRMREPARAMETRIZACAODOSISTEMA"));
        ASSERT_NE(window, nullptr) << messages().texts().join(u',').toStdString();
        EXPECT_FALSE(main.menuItem(entry)->isEnabled());
        EXPECT_EQ(globals().JANELAS_ABERTAS, 1);

        test::click(*window, "BBNSAIR");
        test::settle();
        EXPECT_EQ(main.openWindow(QStringLiteral("TFRMREPARAMETRIZACAODOSISTEMA")), nullptr);
        EXPECT_EQ(main.windowTitle(), QStringLiteral("Sistema de Academia - Retaguarda"));
        EXPECT_TRUE(main.menuItem(entry)->isEnabled());
        EXPECT_EQ(globals().JANELAS_ABERTAS, 0);
    }
    ui::FunctionWindows::global().remove(QStringLiteral("TFRMREPARAMETRIZACAODOSISTEMA"));
}

} // namespace

} // namespace hub_dbtest
