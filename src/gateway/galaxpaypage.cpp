/*
 * Describes the settings page for the payment gateway account and its contract text, and plugs the
 * gateway's windows into the rest of the program. galaxPayPage fills a PageConfig with fields and
 * callbacks for SettingsPage to work from. The control names tie it together: they build the
 * fields, read the edits and name the next control to focus. registerWindows has to run before the
 * hub looks up the page or receipts asks for the recurring card dialog.
 */
#include "gateway/billhistorywindow.h"
#include "gateway/gatewaywindows.h"
#include "gateway/paymentchangewindow.h"

#include "gateway/recurringdialog.h"
#include "receipts/recurringcard.h"

#include "core/messages.h"
#include "platform/db/connection.h"
#include "platform/net/galaxpay.h"
#include "platform/net/http.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/widgets.h"
#include "settings/settingshub.h"
#include "settings/settingspage.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace qv::gateway {
namespace {

using namespace settings;
using namespace settingsdata;

constexpr ParameterTable S2 = ParameterTable::Sacvar2;
using Kind = PageField::Kind;
namespace gp = net::galaxpay;

// These must match the name literals given to the field builders below, or the reads and focus
// jumps miss their control.
const QString kId = QStringLiteral("DBEDTGALAXID");
const QString kHash = QStringLiteral("DBEDTGALAXHASH");
const QString kAddress = QStringLiteral("DBEDTGALAXURL");
const QString kAuto = QStringLiteral("DBCBGALAXINTAUT");
const QString kContract = QStringLiteral("DBCBENVIOCONTRATO");
const QString kText = QStringLiteral("DBMEMOTEXTOCONTRATO");

// An edit that may not be left empty by Enter: "Dado INCORRETO !" with its
// caption, cleared, the focus kept.
PageField required(const char* column, const char* name, const char* label, int maxLength, QString next)
{
    PageField f = pageField(Kind::Text, S2, column, name, label, "GBCHAVE", maxLength);
    // Copied into QStrings because the callback runs long after this call has returned.
    const QString control = QString::fromLatin1(name), caption = QString::fromLatin1(label);
    f.onEnter = [control, caption](SettingsPage& p) {
        if (!p.text(control).isEmpty())
            return true;
        MENSAGEM(QStringLiteral("!"), MENSAGENS(12), caption);
        p.setText(control, QString());
        return false;
    };
    f.next = [next](SettingsPage&) { return next; };
    return f;
}

// Works on its own copy of the field, so a builder's result can be wrapped in place inside the
// field list.
PageField goesTo(PageField f, const QString& next)
{
    f.next = [next](SettingsPage&) { return next; };
    return f;
}

// Calls the service with what the edits hold now, saved or not.
void BBNTESTECONEXAOClick(SettingsPage& p)
{
    // The order is address, id, hash; all three are strings, so a swap would still compile.
    const gp::Account typed { p.text(kAddress), p.text(kId), p.text(kHash) };
    gp::Outcome o;
    {
        // Confined to this block so that the wait cursor is gone before a message appears.
        ui::WaitCursor wait;
        o = gp::Client(typed).call(gp::Operation::getAllStatusTransaction);
    }
    // The page may be destroyed while the message is open; the pointer then turns null and the
    // page is not touched.
    QPointer<SettingsPage> page(&p);
    if (o.accepted())
        MENSAGEM(QStringLiteral("!"), QStringLiteral("Rider Urar"), QStringLiteral("Conexão Ok!"));
    else
        gp::tell(o);
    // Only a transport failure closes the page. After a refusal by the service it stays open, so
    // the typed values can be corrected.
    if (o.transportFailed() && page)
        page->reject();
}

} // namespace

settings::PageConfig galaxPayPage()
{
    PageConfig c;
    c.windowClass = QStringLiteral("TFRMCONFIGGALAXPAY");
    c.caption = QStringLiteral("GalaxPay");
    // Both rows, so that a failed save names them as every page does.
    c.posted = { ParameterTable::Sacvar, S2 };
    c.boxes = { { QStringLiteral("GBCHAVE"), QStringLiteral(" Chave "), 0, false },
        { QStringLiteral("GBCONTRATO"), QStringLiteral(" Contrato "), 0, false } };
    PageField address = pageField(Kind::Text, S2, "galaxUrl", "DBEDTGALAXURL", "Endereço", "GBCHAVE", 255);
    address.onEnter = [](SettingsPage& p) {
        // An empty address passes, anything else must satisfy addressAllowed. The trimming serves
        // this check alone and the edit keeps its text.
        const QString typed = p.text(kAddress).trimmed();
        if (typed.isEmpty() || net::addressAllowed(typed))
            return true;
        MENSAGEM(QStringLiteral("!"), MENSAGENS(12), QStringLiteral("Endereço"));
        return false;
    };
    // Enter leads from id to hash, address and contract text; the two yes/no fields lead on to the
    // contract choice and back to the id.
    c.fields = {
        required("galaxId", "DBEDTGALAXID", "GalaxId", 30, kHash),
        required("galaxHash", "DBEDTGALAXHASH", "GalaxHash", 255, kAddress),
        goesTo(address, kText),
        goesTo(yesNoField(S2, "GalaxIntAuto", "DBCBGALAXINTAUT", "Intregração Automática", "GBCHAVE"), kContract),
        goesTo(yesNoField(S2, "EnvioContrato", "DBCBENVIOCONTRATO", "Envio de Contrato", "GBCHAVE"), kId),
        pageField(Kind::Memo, S2, "TEXTO_CONTRATO", "DBMEMOTEXTOCONTRATO", "", "GBCONTRATO"),
    };
    c.firstFocus = kId;
    c.build = [](SettingsPage& p) {
        QGridLayout* grid = p.boxGrid(QStringLiteral("GBCHAVE"));
        QToolButton* test = ui::glyphButton(
            grid->parentWidget(), QStringLiteral("BBNTESTECONEXAO"), QStringLiteral("Teste de conexão"), QStyle::SP_DriveNetIcon);
        test->setText(QStringLiteral("Teste de conexão"));
        test->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        test->setFocusPolicy(Qt::StrongFocus);
        // With the page as context the connection ends with it, so the captured reference cannot
        // outlive the page.
        QObject::connect(test, &QToolButton::clicked, &p, [&p] { BBNTESTECONEXAOClick(p); });
        // rowCount is one past the last row index, which puts the button below the rows already
        // there.
        grid->addWidget(test, grid->rowCount(), 1);
    };
    // The shortcut follows the galaxId stored, as the login sets it.
    c.afterSave = [](SettingsPage& p) {
        ui::FrameServices* main = p.mainWindow();
        if (!main)
            return;
        // The id is read back from the database, not from the edit. If that read fails the
        // shortcut is disabled and the error stays inside this callback.
        try {
            main->setItemEnabled(
                QStringLiteral("SBGALAXPAY"), !setting(p.hub().db(), S2, QStringLiteral("galaxId")).text().isEmpty());
        } catch (const db::DbError&) {
            main->setItemEnabled(QStringLiteral("SBGALAXPAY"), false);
        }
    };
    return c;
}

void registerWindows(ui::FunctionWindows& windows)
{
    registerSyncWindow(windows);
    registerChangeWindow(windows);
    registerHistoryWindow(windows);
    // The factory builds a new configuration and a new page each time it is called.
    settings::hubPages().insert(QStringLiteral("RBGALAXPAY"),
        [](settings::TFRMREPARAMETRIZACAODOSISTEMA& hub) { return new settings::SettingsPage(hub, galaxPayPage()); });
    receipts::setRecurringDialog(&TFRMRECORRENTE::run);
}

} // namespace qv::gateway
