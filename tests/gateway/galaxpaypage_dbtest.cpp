#include "settings/pagefixture.h"

#include "frame/mainwindow.h"
#include "platform/ui/functionwindows.h"
#include "settingsdata/gatewayaccount.h"
#include "support/fakegateway.h"

#include <QAction>
#include <QDir>
#include <QPlainTextEdit>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace galaxpaypage_dbtest {

using namespace qv;
using namespace qv::settings;
using namespace qv::settingsdata;
using qv::test::messages;
using Reply = net::FakeGateway::Reply;

namespace {

class GalaxPayPage : public test::SettingsTest {
protected:
    // Runs for the tests that never called main() too: both resets and the removal then have
    // nothing of main()'s to undo.
    void TearDown() override
    {
        // The hub was given a pointer to the main window, so it goes first; the other order would
        // leave it pointing at a destroyed window.
        hub_.reset();
        main_.reset();
        // The table of windows is global to the process, so an entry left here would reach the
        // tests that run after this one.
        ui::FunctionWindows::global().remove(QStringLiteral("TFRMINTREGRACAOGALAXPAY"));
        test::SettingsTest::TearDown();
    }
    // The main window with a stand-in for the synchronisation its shortcut opens.
    frame::TFRMSAPRINCIPAL& main()
    {
        ui::FunctionWindows::global().add(
            QStringLiteral("TFRMINTREGRACAOGALAXPAY"), [](ui::WindowContext&) { return new QDialog; });
        main_ = std::make_unique<frame::TFRMSAPRINCIPAL>();
        // EXPECT and not ASSERT, since ASSERT returns without a value and this method returns a
        // reference.
        EXPECT_TRUE(main_->FormShow(&db()));
        hub(main_.get());
        return *main_;
    }
    // Needs main() called before it, as main_ is null until then. A button that isn't found counts
    // as disabled, so only a true answer shows that it exists.
    bool shortcutEnabled() const
    {
        QToolButton* b = main_->findChild<QToolButton*>(QStringLiteral("SBGALAXPAY"));
        return b && b->isEnabled();
    }
    // Gives the field the focus before typing, for tests that jump straight to a field instead of
    // reaching it with Enter.
    static void typeInto(SettingsPage& p, const char* edit, const QString& text)
    {
        p.focus(QString::fromLatin1(edit));
        typeOver(p, edit, text);
    }
    // Saves a picture only when QV_SCREENS names a directory: "galaxpay" becomes 53-galaxpay.png
    // there. A failed save doesn't fail the test.
    static void shot(QWidget& w, const char* name)
    {
        const QByteArray dir = qgetenv("QV_SCREENS");
        if (!dir.isEmpty())
            w.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("53-%1.png").arg(QLatin1String(name))));
    }

    net::FakeGateway fake_;
    std::unique_ptr<frame::TFRMSAPRINCIPAL> main_;
};

TEST_F(GalaxPayPage, EnterOnAnEmptyKeyIsRefusedAndFilledOnesMoveOn)
{
    run("RBGALAXPAY", [](SettingsPage& p) {
        EXPECT_EQ(p.objectName(), QStringLiteral("TFRMCONFIGGALAXPAY"));
        EXPECT_EQ(p.windowTitle(), QStringLiteral("GalaxPay"));
        for (const char* name : { "DBEDTGALAXID", "DBEDTGALAXHASH", "DBEDTGALAXURL", "DBCBGALAXINTAUT", "DBCBENVIOCONTRATO",
                 "DBMEMOTEXTOCONTRATO", "BBNCONFIRMA", "BBNRETORNA", "BBNTESTECONEXAO" })
            EXPECT_NE(p.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
        EXPECT_EQ(focused(p), QStringLiteral("DBEDTGALAXID"));
        enter(p, "DBEDTGALAXID");
        EXPECT_EQ(lastText(), QStringLiteral("Dado INCORRETO !"));
        EXPECT_EQ(lastDetail(), QStringLiteral("GalaxId"));
        EXPECT_EQ(focused(p), QStringLiteral("DBEDTGALAXID"));

        QTest::keyClicks(p.edit(QStringLiteral("DBEDTGALAXID")), QStringLiteral("4321"));
        enter(p, "DBEDTGALAXID");
        EXPECT_EQ(focused(p), QStringLiteral("DBEDTGALAXHASH"));
        // Cleared so that the next check can't be met by the message of the earlier refusal.
        messages().clear();
        enter(p, "DBEDTGALAXHASH");
        EXPECT_EQ(lastDetail(), QStringLiteral("GalaxHash"));
        QTest::keyClicks(p.edit(QStringLiteral("DBEDTGALAXHASH")), QStringLiteral("hash"));
        enter(p, "DBEDTGALAXHASH");
        EXPECT_EQ(focused(p), QStringLiteral("DBEDTGALAXURL"));
        // Nothing but https away from this machine.
        QTest::keyClicks(p.edit(QStringLiteral("DBEDTGALAXURL")), QStringLiteral("http://gateway.example.com"));
        messages().clear();
        enter(p, "DBEDTGALAXURL");
        EXPECT_EQ(lastDetail(), QStringLiteral("Endereço"));
        EXPECT_EQ(focused(p), QStringLiteral("DBEDTGALAXURL"));
        // The refused address is still in the field, so it is typed over; plain key clicks would
        // add to it.
        typeOver(p, "DBEDTGALAXURL", QStringLiteral("https://gateway.example.com"));
        enter(p, "DBEDTGALAXURL");
        EXPECT_EQ(focused(p), QStringLiteral("DBMEMOTEXTOCONTRATO"));
        // The memo has the focus but is not sent Enter; the walk resumes at the first combo, and
        // the second one leads back to the first field.
        enter(p, "DBCBGALAXINTAUT");
        EXPECT_EQ(focused(p), QStringLiteral("DBCBENVIOCONTRATO"));
        enter(p, "DBCBENVIOCONTRATO");
        EXPECT_EQ(focused(p), QStringLiteral("DBEDTGALAXID"));
    });
}

// The test calls the service with the credentials typed, before any save.
TEST_F(GalaxPayPage, TheConnectionTestUsesWhatIsTyped)
{
    run("RBGALAXPAY", [this](SettingsPage& p) {
        typeInto(p, "DBEDTGALAXID", QStringLiteral("4321"));
        // The blanks around the key are deliberate: the request below must carry it as "chave".
        typeInto(p, "DBEDTGALAXHASH", QStringLiteral(" chave "));
        typeInto(p, "DBEDTGALAXURL", fake_.address());
        shot(p, "galaxpay");
        test::click(p, "BBNTESTECONEXAO");
        EXPECT_EQ(lastText(), QStringLiteral("Rider Urar"));
        EXPECT_EQ(lastDetail(), QStringLiteral("Conexão Ok!"));
        // ASSERT, because the next lines index the first request. It leaves only the lambda, so
        // the check after run still takes place.
        ASSERT_EQ(fake_.requests().size(), 1);
        EXPECT_EQ(fake_.requests()[0].path, "/webservice/getAllStatusTransaction");
        EXPECT_EQ(
            QString::fromUtf8(fake_.requests()[0].body), QStringLiteral(R"({"Auth":{"galaxId":"4321","galaxHash":"chave"}})"));

        // A refusal by the service shows the service's own text and leaves the page open, unlike a
        // failed connection, which closes it.
        fake_.reply(QStringLiteral("getAllStatusTransaction"), Reply::typed("False", "Credenciais inválidas"));
        test::click(p, "BBNTESTECONEXAO");
        EXPECT_EQ(lastDetail(), QStringLiteral("Credenciais inválidas"));
        EXPECT_TRUE(p.isVisible());
    });
    EXPECT_TRUE(stored(S2, "galaxId").text().isEmpty());
}

TEST_F(GalaxPayPage, AConnectionThatFailsClosesThePageWithoutSaving)
{
    test::LoggedErrors log;
    run("RBGALAXPAY", [this](SettingsPage& p) {
        typeInto(p, "DBEDTGALAXID", QStringLiteral("4321"));
        typeInto(p, "DBEDTGALAXURL", fake_.address());
        // Stopped only after its address was typed, so the page calls an address where nothing
        // answers any more.
        fake_.stop();
        test::click(p, "BBNTESTECONEXAO");
        EXPECT_EQ(lastText(), QStringLiteral("Rider Urar"));
        EXPECT_EQ(lastDetail(), QStringLiteral("Falha na Conexão!"));
        EXPECT_FALSE(p.isVisible());
    });
    EXPECT_TRUE(stored(S2, "galaxId").text().isEmpty());
    EXPECT_TRUE(stored(S2, "galaxUrl").text().isEmpty());
}

TEST_F(GalaxPayPage, ConfirmaStoresTheSettingsAndSetsTheShortcut)
{
    main();
    EXPECT_FALSE(shortcutEnabled());
    run("RBGALAXPAY", [this](SettingsPage& p) {
        typeInto(p, "DBEDTGALAXID", QStringLiteral("4321"));
        typeInto(p, "DBEDTGALAXHASH", QStringLiteral("hash"));
        typeInto(p, "DBEDTGALAXURL", fake_.address());
        pick(p, "DBCBGALAXINTAUT", QStringLiteral("Sim"));
        pick(p, "DBCBENVIOCONTRATO", QStringLiteral("Sim"));
        p.findChild<QPlainTextEdit*>(QStringLiteral("DBMEMOTEXTOCONTRATO"))
            ->setPlainText(QStringLiteral("Cláusula 1\nCláusula 2"));
        test::click(p, "BBNCONFIRMA");
    });
    // The same main window is still open: the shortcut follows the save without a new FormShow.
    EXPECT_TRUE(shortcutEnabled());
    EXPECT_EQ(stored(S2, "GalaxIntAuto").text(), QStringLiteral("Sim"));
    EXPECT_EQ(stored(S2, "EnvioContrato").text(), QStringLiteral("Sim"));
    // A memo keeps its lines as the desks always stored them, CR LF.
    EXPECT_EQ(stored(S2, "TEXTO_CONTRATO").text(), QStringLiteral("Cláusula 1\r\nCláusula 2"));
    // Read back through gatewayAccount as well, so that the three typed values are checked
    // together as an account.
    const net::galaxpay::Account a = gatewayAccount(db());
    EXPECT_EQ(a.galaxId, QStringLiteral("4321"));
    EXPECT_EQ(a.galaxHash, QStringLiteral("hash"));
    EXPECT_EQ(a.address, fake_.address());

    // Retorna keeps what is stored.
    run("RBGALAXPAY", [](SettingsPage& p) {
        typeOver(p, "DBEDTGALAXID", QStringLiteral("9999"));
        test::click(p, "BBNRETORNA");
    });
    EXPECT_EQ(stored(S2, "galaxId").text(), QStringLiteral("4321"));

    // An empty key switches the shortcut off.
    run("RBGALAXPAY", [](SettingsPage& p) {
        // Enter refuses an empty key, but Confirma stores it, and that is how the integration's
        // shortcut is turned off.
        typeOver(p, "DBEDTGALAXID", QString());
        test::click(p, "BBNCONFIRMA");
    });
    EXPECT_TRUE(stored(S2, "galaxId").text().isEmpty());
    EXPECT_FALSE(shortcutEnabled());
}

} // namespace

} // namespace galaxpaypage_dbtest
