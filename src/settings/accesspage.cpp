/*
 * Describes the gate access settings: the main access page and its two sub-pages, one for working
 * with a turnstile and one for working without. The page functions return a PageConfig of boxes,
 * fields and callbacks, and a SettingsPage carries it out; a field ties a control to a column of
 * the S or S2 row. On the main page the radio buttons write the choice to the S row and open the
 * matching sub-page on the same hub. Callbacks reach controls by object name, so the name
 * constants have to match the names given to fields, boxes and buttons.
 */
#include "core/globals.h"
#include "core/messages.h"
#include "platform/db/connection.h"
#include "platform/progress/progress.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "settings/pages.h"
#include "settings/settingshub.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace qv::settings {
namespace {

using Kind = PageField::Kind;

// Object names on the access page. The first three are given to the radio buttons in accessPage's
// build; the others repeat names passed to its fields, so a rename has to be made in both places.
const QString kElectro = QStringLiteral("RBDIMEP");
const QString kKeldra = QStringLiteral("RBKELDRA");
const QString kNone = QStringLiteral("RBNENHUMA");
const QString kF2 = QStringLiteral("DBCBBLOQUEIA_F2");
const QString kBirth = QStringLiteral("DBCBMATRICULA_NASC");
const QString kLastDay = QStringLiteral("DBEDTULTIMO_DIA");
const QString kEvalTolerance = QStringLiteral("DBEDTTOLERANCIA_AVALIACAO");
const QString kDueTolerance = QStringLiteral("DBEDTTOLERANCIA_ACESSO");
const QString kActivity = QStringLiteral("DBCBATIVIDADE");

// Object names on the sub-pages. kPort, kTime, kSpeed and kUsbSmak exist on both of them, the
// others on turnstilePage alone. The spelling of kSpeed has to stay as it is in serialFields.
const QString kPort = QStringLiteral("DBRGPINPAD");
const QString kUsbLpt = QStringLiteral("DBCBUSB_LPT");
const QString kAddress = QStringLiteral("DBEDTENDERECOPORTA");
const QString kWireless = QStringLiteral("DBEDTCATRACAWIRELESS");
const QString kTurnstile = QStringLiteral("DBRGCATRACA");
const QString kTime = QStringLiteral("DBEDTACESSO_TEMPO");
const QString kPulse = QStringLiteral("DBEDTACESSO_PULSO");
const QString kSpeed = QStringLiteral("DBCBVELODIDADE");
const QString kUsbSmak = QStringLiteral("DBCBTEC12USB_SMAK");

// Shows message 12 with the given detail. It only informs: clearing the field, moving the focus
// and returning false are left to the caller.
void tell(const QString& detail)
{
    MENSAGEM(QStringLiteral("!"), MENSAGENS(12), detail);
}

// The radio buttons are not in the field list, so they are looked up among the page's children.
// The result is null when build has not created a button of that name.
QRadioButton* radio(SettingsPage& p, const QString& name)
{
    return p.findChild<QRadioButton*>(name);
}

// ---------------------------------------------------------------- sub-pages

// The reader's serial settings matter only when it has a port.
void applyPort(SettingsPage& p)
{
    // "Nenhum" is the last choice of portField; every other text counts as a port.
    const bool port = p.text(kPort) != QLatin1String("Nenhum");
    // One function serves both sub-pages, so a name the page lacks is skipped: noTurnstilePage has
    // a GBUSBSMAK box and no DBRGUSBSMAK, and there only the other two are switched.
    for (const char* w : { "DBRGTECMINI", "DBRGUSBSMAK", "GBCONFIG" })
        if (QWidget* c = p.findChild<QWidget*>(QString::fromLatin1(w)))
            c->setEnabled(port);
}

// The port choice of both sub-pages. onChange follows the user's choice, while the state on
// opening comes from the pages' onShow, which runs applyPort itself.
PageField portField(const char* box)
{
    PageField f = radioField(settingsdata::S, "PINPAD", "DBRGPINPAD", "", box,
        { QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4"),
            QStringLiteral("Nenhum") });
    f.onChange = applyPort;
    return f;
}

// The message time of both sub-pages. Enter on an empty field fills in 1000; the beforeSave
// callbacks repeat that, so the default is also there when the page is confirmed without Enter in
// this field.
PageField timeField(const char* box)
{
    PageField f = pageField(Kind::Digits, settingsdata::S, "ACESSO_TEMPO", "DBEDTACESSO_TEMPO", "Mensagens (= 1000)", box, 5);
    f.onEnter = [](SettingsPage& p) {
        if (p.text(kTime).isEmpty())
            p.setText(kTime, QStringLiteral("1000"));
        return true;
    };
    return f;
}

// The four serial settings, as a List on turnstilePage and a FreeList on noTurnstilePage. The
// order matters: kSpeed, the first, is where the focus enters the group, and turnstilePage hangs
// its way out on the last one, Paridade.
QList<PageField> serialFields(Kind kind)
{
    auto serial = [kind](const char* column, const char* name, const char* label, const QStringList& items) {
        PageField f = pageField(kind, settingsdata::S2, column, name, label, "GBCONFIG");
        f.items = items;
        // Only the FreeList kind gets a key callback; it answers true for Insert and Delete and
        // false for other keys.
        if (kind == Kind::FreeList)
            f.onKey = [](SettingsPage&, const QKeyEvent& k) { return k.key() == Qt::Key_Insert || k.key() == Qt::Key_Delete; };
        return f;
    };
    QStringList speeds;
    for (int s : { 1200, 2400, 3600, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000 })
        speeds << QString::number(s);
    return {
        serial("VELOCIDADE", "DBCBVELODIDADE", "Velocidade", speeds),
        serial("STOPBIT", "DBCBSTOPBIT", "Stop", { QStringLiteral("0"), QStringLiteral("1") }),
        serial("DATABIT", "DBCBDATABIT", "DataBit", { QStringLiteral("7"), QStringLiteral("8") }),
        serial(
            "PARIDADE", "DBCBPARIDADE", "Paridade", { QStringLiteral("PAR"), QStringLiteral("IMPAR"), QStringLiteral("NADA") }),
    };
}

// Reads back what applyPort left: with the port on "Nenhum" the box is disabled, and the focus
// chains then pass over the serial fields. The page must have a GBCONFIG box, as the pointer is
// used untested.
bool serialEnabled(SettingsPage& p)
{
    return p.findChild<QWidget*>(QStringLiteral("GBCONFIG"))->isEnabled();
}

// The turnstile on a USB converter takes its port from the list; otherwise
// it is reached by a port address or wirelessly.
void applyConnection(SettingsPage& p, bool converter)
{
    // Only the enabling changes here. Emptying the address and wireless texts is done in the USB
    // field's onChange, so opening the page with a stored converter does not alter those texts
    // through this function.
    p.control(kTurnstile)->setEnabled(converter);
    p.box(QStringLiteral("DBRGENDLPT"))->setEnabled(!converter);
    p.box(QStringLiteral("DBRGWIRELESS"))->setEnabled(!converter);
}

} // namespace

// The sub-page for both kinds of turnstile: 'A' gives the Keldra form, any other letter the
// electromechanical one. The callbacks take the flag by value because they run after this function
// has returned.
PageConfig turnstilePage(char kind)
{
    const bool keldra = kind == 'A';
    PageConfig c;
    c.windowClass = QStringLiteral("TFRMACESSOROLETAELETROMECANICA");
    c.caption = QStringLiteral("Acesso Catraca Eletro-mecânica");
    c.subPage = true;
    c.boxes = {
        { QStringLiteral("GBCONEXAO"), QStringLiteral(" Tipo de Conexão "), 0, false },
        { QStringLiteral("DBRGENDLPT"), QStringLiteral(" Endereço de LPT "), 0, false },
        { QStringLiteral("DBRGWIRELESS"), QStringLiteral(" Wireless "), 0, false },
        { QStringLiteral("GBTEMPOS"), QStringLiteral(" Tempos (milisegundos) "), 0, false },
        { QStringLiteral("GBLEITOR"), QStringLiteral(" Tipo de Leitor de Barras ou  Tec12"), 1, false },
        { QStringLiteral("GBCONFIG"), QStringLiteral(" Configurações "), 1, false },
        { QStringLiteral("DBRGUSBSMAK"), QStringLiteral(" USB SMAK "), 1, false },
        { QStringLiteral("GBTIPO"), QStringLiteral(" Tipo "), 1, false },
    };
    // Both forms store their port in the same ROLETA column, Keldra as COM1 or COM2, the other as
    // LPT1 to LPT9. That is why onShow has to cope with a value the other form wrote.
    QStringList ports;
    if (keldra)
        ports << QStringLiteral("COM1") << QStringLiteral("COM2");
    else
        for (int n = 1; n <= 9; ++n)
            ports << QStringLiteral("LPT%1").arg(n);
    PageField turnstile = radioField(settingsdata::S, "ROLETA", "DBRGCATRACA", " Conversor USB = LPT ", "GBCONEXAO", ports);
    PageField usb = yesNoField(settingsdata::S2, "USB_LPT", "DBCBUSB_LPT", "", "GBCONEXAO");
    // Choosing the converter empties the address and the wireless text, since their boxes are
    // disabled and the user could no longer clear them. The focus goes to the time field for the
    // same reason; without the converter it goes to the address.
    usb.onChange = [](SettingsPage& p) {
        const bool converter = isSim(p.text(kUsbLpt));
        applyConnection(p, converter);
        if (converter) {
            p.setText(kAddress, QString());
            p.setText(kWireless, QString());
        }
        p.focus(converter ? kTime : kAddress);
    };
    // Mirrors the focus choice of onChange, so that leaving the field unchanged leads to the same
    // place and not into a disabled box.
    usb.next = [](SettingsPage& p) { return isSim(p.text(kUsbLpt)) ? kTime : kAddress; };
    PageField address = pageField(Kind::Text, settingsdata::S2, "ENDERECO_LPT", "DBEDTENDERECOPORTA", "", "DBRGENDLPT", 4);
    address.upperCase = true;
    // A typed address settles the connection and leads on to the times. An empty one leads to the
    // wireless field, whose box must be enabled first because wireless.next may have disabled it
    // on an earlier round.
    address.next = [](SettingsPage& p) {
        if (!p.text(kAddress).isEmpty())
            return kTime;
        p.box(QStringLiteral("DBRGWIRELESS"))->setEnabled(true);
        return kWireless;
    };
    PageField wireless
        = pageField(Kind::Text, settingsdata::S2, "CatracaWireless", "DBEDTCATRACAWIRELESS", "", "DBRGWIRELESS", 15);
    // Left empty, the wireless field closes its box again and leads back to the USB choice. The
    // user thus goes round USB, address and wireless until one of them is given.
    wireless.next = [](SettingsPage& p) {
        if (!p.text(kWireless).isEmpty())
            return kTime;
        p.box(QStringLiteral("DBRGWIRELESS"))->setEnabled(false);
        return kUsbLpt;
    };
    PageField time = timeField("GBTEMPOS");
    PageField pulse
        = pageField(Kind::Digits, settingsdata::S, "ACESSO_PULSO", "DBEDTACESSO_PULSO", "Catraca aberta ( = 700)", "GBTEMPOS", 5);
    // Enter on an empty field fills in 700; beforeSave does the same for a field the user never
    // entered.
    pulse.onEnter = [](SettingsPage& p) {
        if (p.text(kPulse).isEmpty())
            p.setText(kPulse, QStringLiteral("700"));
        return true;
    };
    // With the port on "Nenhum" the speed field is disabled and could not take the focus, so the
    // confirm button comes next.
    pulse.next = [](SettingsPage& p) { return serialEnabled(p) ? kSpeed : QStringLiteral("BBNCONFIRMA"); };
    QList<PageField> serial = serialFields(Kind::List);
    // The parity field closes the round by leading back to the time field.
    serial.last().next = [](SettingsPage&) { return kTime; };
    PageField smak = yesNoField(settingsdata::S2, "Tec12USB", "DBCBTEC12USB_SMAK", "", "DBRGUSBSMAK");
    smak.next = [](SettingsPage&) { return QStringLiteral("BBNCONFIRMA"); };
    c.fields = QList<PageField> { turnstile, usb, address, wireless, time, pulse, portField("GBLEITOR") } + serial
        + QList<PageField> { smak,
              radioField(settingsdata::S, "PADRAOTEC12", "DBRGTECMINI", "", "GBTIPO",
                  { QStringLiteral("Tec12"), QStringLiteral("Mini Scan") }) };
    c.build = [](SettingsPage& p) {
        p.control(kTime)->setToolTip(QStringLiteral("1seg = 1000 miliseg"));
        p.control(kPulse)->setToolTip(QStringLiteral("valores válidos 500..5000"));
        p.findChild<QToolButton*>(QStringLiteral("BBNCONFIRMA"))->setToolTip(QStringLiteral("Retorna"));
    };
    // Brings the controls in line with the stored values: first the reader's boxes, then the
    // turnstile's port, which depends on the form shown.
    c.onShow = [keldra](SettingsPage& p) {
        applyPort(p);
        // The raw column is read instead of the control's text, because the stored port may be one
        // this form does not offer, such as "LPT3" on the Keldra form.
        const QString stored = p.row(settingsdata::S).text(QStringLiteral("ROLETA"));
        if (keldra) {
            // An LPT port left by the other form counts as the first choice: "LPT3" and "COM1"
            // give COM1. Everything else gives COM2, including "COM2", "NADA" and an empty value.
            const bool first = stored.startsWith(u'L') || stored == QLatin1String("COM1");
            p.setText(kTurnstile, first ? QStringLiteral("COM1") : QStringLiteral("COM2"));
            // On the Keldra form the address, wireless and USB controls are hidden, and the port
            // choice is enabled without asking the converter setting.
            p.control(kTurnstile)->setEnabled(true);
            for (const QString& hidden : { kAddress, kWireless, kUsbLpt })
                p.control(hidden)->hide();
        } else {
            // "LPT3" stands on the third port; no digit there, on none.
            if (stored != QLatin1String("NADA") && stored != QLatin1String("COM1") && stored != QLatin1String("COM2")) {
                // Only the fourth character is read, which is enough as the choices end at LPT9.
                // "LPT3" gives 3; "LPT", "LPT0" and "LPTX" give 0, and then no port is selected.
                const int n = stored.size() >= 4 && stored[3].isDigit() ? stored[3].digitValue() : 0;
                p.setText(kTurnstile, n >= 1 ? QStringLiteral("LPT%1").arg(n) : QString());
            }
            // The stored converter answer decides which inputs are open, just as a change by the
            // user does, but without clearing texts or moving the focus.
            applyConnection(p, isSim(p.text(kUsbLpt)));
        }
        p.focus(kTime);
    };
    c.beforeSave = [keldra](SettingsPage& p) {
        // No field of this page carries TIPO_ROLETA, so it is written straight to the row.
        // accessPage's onShow reads these letters to check the matching radio button.
        p.row(settingsdata::S).setValue(QStringLiteral("TIPO_ROLETA"), keldra ? QStringLiteral("A") : QStringLiteral("R"));
        if (keldra)
            p.setText(kUsbLpt, QStringLiteral("Não"));
        if (p.text(kTime).isEmpty())
            p.setText(kTime, QStringLiteral("1000"));
        if (p.text(kPulse).isEmpty())
            p.setText(kPulse, QStringLiteral("700"));
        // Without a port the USB SMAK box is disabled, so an earlier "Sim" could not be taken back
        // by the user; it is reset here.
        if (p.text(kPort) == QLatin1String("Nenhum"))
            p.setText(kUsbSmak, QStringLiteral("Não"));
        // Address, wireless and USB converter are the ways to connect. The first test refuses a
        // page with none of the three, the second one with both an address and a wireless text.
        // Either way the focus returns to the USB choice, where the round through the three
        // begins.
        const bool addressed = !p.text(kAddress).isEmpty();
        const bool wirelessly = !p.text(kWireless).isEmpty();
        if (!addressed && !wirelessly && !isSim(p.text(kUsbLpt))) {
            tell(QStringLiteral("Falta Tipo de Conexão!"));
            p.focus(kUsbLpt);
            return false;
        }
        if (addressed && wirelessly) {
            tell(QStringLiteral("Selecionar apenas um Tipo de Conexão!"));
            p.focus(kUsbLpt);
            return false;
        }
        return true;
    };
    return c;
}

// The sub-page for access without a turnstile. It edits the same columns as turnstilePage for the
// port, the message time, the serial settings and Tec12, so the two pages share those values; the
// pulse and the connection are absent here.
PageConfig noTurnstilePage()
{
    PageConfig c;
    c.windowClass = QStringLiteral("TFRMACESSOSEMROLETA");
    c.caption = QStringLiteral("Acesso sem Roleta");
    c.subPage = true;
    c.boxes = {
        { QStringLiteral("GBLEITOR"), QStringLiteral(" Leitor de Barras ou teclado Serial "), 0, false },
        { QStringLiteral("GBTIPO"), QStringLiteral(" Serial "), 0, false },
        { QStringLiteral("GBTEMPOS"), QStringLiteral(" Tempo (miliseg.) "), 0, false },
        { QStringLiteral("GBCONFIG"), QStringLiteral(" Outra configurações "), 1, false },
        { QStringLiteral("GBUSBSMAK"), QString(), 1, false },
    };
    PageField time = timeField("GBTEMPOS");
    // The same detour as after the pulse field on turnstilePage: the serial fields come next only
    // while their box is enabled.
    time.next = [](SettingsPage& p) { return serialEnabled(p) ? kSpeed : QStringLiteral("BBNCONFIRMA"); };
    c.fields = QList<PageField> { portField("GBLEITOR"),
        radioField(settingsdata::S, "PADRAOTEC12", "DBRGTECMINI", "", "GBTIPO",
            { QStringLiteral("Tec12"), QStringLiteral("Mini Scan") }),
        time }
        + serialFields(Kind::FreeList)
        + QList<PageField> { yesNoField(settingsdata::S2, "Tec12USB", "DBCBTEC12USB_SMAK", "Tec12 USB SMAK", "GBUSBSMAK") };
    c.firstFocus = kTime;
    c.onShow = applyPort;
    c.beforeSave = [](SettingsPage& p) {
        // The two columns are set together: "N" makes the main page check "Nenhuma" again, and
        // "NADA" replaces a port that a turnstile form may have left in ROLETA.
        p.row(settingsdata::S).setValue(QStringLiteral("ROLETA"), QStringLiteral("NADA"));
        p.row(settingsdata::S).setValue(QStringLiteral("TIPO_ROLETA"), QStringLiteral("N"));
        if (p.text(kTime).isEmpty())
            p.setText(kTime, QStringLiteral("1000"));
        return true;
    };
    return c;
}

// ---------------------------------------------------------------- access page

namespace {

// "Configuração": the sub-page of the turnstile chosen.
void BBNCONFIGURACAOClick(SettingsPage& p)
{
    // The letters are those stored in TIPO_ROLETA, but they are taken from the buttons and not
    // from the row, because turnstileChosen does not write the letter for "Nenhuma".
    char kind = 0;
    if (radio(p, kNone)->isChecked())
        kind = 'N';
    else if (radio(p, kElectro)->isChecked())
        kind = 'R';
    else if (radio(p, kKeldra)->isChecked())
        kind = 'A';
    // No button is checked while TIPO_ROLETA holds none of the known letters; there is no sub-page
    // to open then.
    if (!kind)
        return;
    // The sub-page is given the same hub as this page. It is a local object and lives only until
    // exec returns.
    SettingsPage sub(p.hub(), kind == 'N' ? noTurnstilePage() : turnstilePage(kind), &p);
    sub.exec();
}

// Records a choice just clicked and opens the two fields that build had disabled. For "Nenhuma"
// only ROLETA is written here; the letter "N" is set by noTurnstilePage's beforeSave.
void turnstileChosen(SettingsPage& p, const QString& button)
{
    p.control(kF2)->setEnabled(true);
    p.control(kBirth)->setEnabled(true);
    if (button == kElectro)
        p.row(settingsdata::S).setValue(QStringLiteral("TIPO_ROLETA"), QStringLiteral("R"));
    else if (button == kKeldra)
        p.row(settingsdata::S).setValue(QStringLiteral("TIPO_ROLETA"), QStringLiteral("A"));
    else
        p.row(settingsdata::S).setValue(QStringLiteral("ROLETA"), QStringLiteral("NADA"));
}

// Accepts 0 or a day from 20 to 28: 20 and 28 pass, 19 and 29 are refused and cleared. An empty
// field becomes 0 but still answers false, so it takes a second Enter, now on the visible 0, to
// pass.
bool lastDayEnter(SettingsPage& p)
{
    if (p.text(kLastDay).isEmpty()) {
        p.setText(kLastDay, QStringLiteral("0"));
        return false;
    }
    const int day = p.text(kLastDay).toInt();
    if (day == 0 || (day >= 20 && day <= 28))
        return true;
    tell(QStringLiteral("Valor entre 20 a 28 dias!"));
    p.setText(kLastDay, QString());
    return false;
}

// Empty counts as 0. Unlike lastDayEnter, a value above 100 is replaced by 0 after the message and
// the answer is still true.
bool evaluationToleranceEnter(SettingsPage& p)
{
    p.zeroWhenEmpty(kEvalTolerance);
    if (p.text(kEvalTolerance).toInt() > 100) {
        tell(QStringLiteral("Valor!"));
        p.setText(kEvalTolerance, QStringLiteral("0"));
    }
    return true;
}

// The days after the due date, with the fixed due day, stay within the 28th.
bool dueToleranceOk(SettingsPage& p)
{
    // Empty counts as 0. With VENCIMENTOFIXO at 25, a tolerance of 3 makes 28 and passes; 4 makes
    // 29, so the field is put back to 0 and gets the focus.
    p.zeroWhenEmpty(kDueTolerance);
    if (p.row(settingsdata::S).setting(QStringLiteral("VENCIMENTOFIXO")).integer() + p.text(kDueTolerance).toInt() <= 28)
        return true;
    tell(QStringLiteral("Valor!"));
    p.setText(kDueTolerance, QStringLiteral("0"));
    p.focus(kDueTolerance);
    return false;
}

// A three-digit number field of the controls box. Empty answers false with neither a message nor a
// default, so the user has to type a number, 0 included.
PageField upTo999(const char* column, const char* name, const char* label)
{
    PageField f = pageField(Kind::Digits, settingsdata::S2, column, name, label, "GBCONTROLES", 3);
    // The callback keeps its own copy of the name, since it runs after f has gone out of scope
    // here.
    const QString edit = f.name;
    f.onEnter = [edit](SettingsPage& p) {
        if (p.text(edit).isEmpty())
            return false;
        if (p.text(edit).toInt() > 999) {
            tell(QStringLiteral("Valor!"));
            p.setText(edit, QStringLiteral("0"));
        }
        return true;
    };
    return f;
}

} // namespace

// The main access page. The turnstile kind is handled apart from the field list: build creates its
// buttons, turnstileChosen writes the choice and onShow reads it back.
PageConfig accessPage()
{
    PageConfig c;
    c.windowClass = QStringLiteral("TFRMCONFIGURAACESSO");
    c.caption = QStringLiteral("Configuração de Acesso");
    // Both rows are named here, while the sub-pages set subPage and name none, although their
    // fields belong to the same two rows.
    c.posted = { settingsdata::S, settingsdata::S2 };
    c.boxes = {
        { QStringLiteral("GBROLETA"), QStringLiteral(" Roleta "), 0, false },
        { QStringLiteral("GBMENSAGENS"), QStringLiteral(" Mensagens "), 0, false },
        { QStringLiteral("GBCONTROLES"), QStringLiteral(" Controles "), 1, false },
    };
    PageField blocks = pageField(Kind::FreeList, settingsdata::S2, "ACESSO_PENDENCIA_BLOQUEIO", "DBEDTBLOQUEIAPENDENTE",
        "Bloqueia Pendente", "GBMENSAGENS", 3);
    blocks.items = { QStringLiteral("Sim"), QStringLiteral("Não") };
    blocks.onKey = [](SettingsPage&, const QKeyEvent& k) { return k.key() == Qt::Key_Insert || k.key() == Qt::Key_Delete; };
    PageField birth
        = yesNoField(settingsdata::S, "ACESSO_MATRICULA_NASC", "DBCBMATRICULA_NASC", "Matrícula + Dia Nascimento", "GBCONTROLES");
    PageField lastDay = pageField(
        Kind::Digits, settingsdata::S, "ULTIMO_DIA", "DBEDTULTIMO_DIA", "Último dia do recebimento", "GBCONTROLES", 2);
    lastDay.onEnter = lastDayEnter;
    PageField evalTolerance = pageField(Kind::Digits, settingsdata::S, "TOLERANCIA_AVALIACAO", "DBEDTTOLERANCIA_AVALIACAO",
        "Tolerância de dias após Avalição vencida", "GBCONTROLES", 2);
    evalTolerance.onEnter = evaluationToleranceEnter;
    PageField dueTolerance = pageField(Kind::Digits, settingsdata::S, "TOLERANCIA_ACESSO", "DBEDTTOLERANCIA_ACESSO",
        "Tolerância de dias após vencimento", "GBCONTROLES", 2);
    dueTolerance.onEnter = dueToleranceOk;
    PageField pellucor = pageField(
        Kind::Digits, settingsdata::S2, "Tempo_Pellucor", "DBEDTTEMPOPELLUCOR", "Tempo MSG Pellucor", "GBCONTROLES", 5);
    // Refuses an empty time without a message.
    pellucor.onEnter = [](SettingsPage& p) { return !p.text(QStringLiteral("DBEDTTEMPOPELLUCOR")).isEmpty(); };
    // The list starts empty because its entries come from the Atividades table, which onShow
    // reads.
    PageField activity
        = listField(settingsdata::S2, "Atividade_Agendamento_Dia", "DBCBATIVIDADE", "Qual Atividade ?", "GBCONTROLES", {});
    activity.onEnter = [](SettingsPage& p) {
        if (!p.text(kActivity).isEmpty())
            return true;
        tell(QStringLiteral("Atividade"));
        return false;
    };
    c.fields = {
        yesNoField(settingsdata::S, "ACESSO_MEDICA", "DBCBACESSO_MEDICA", "Avaliação  Médica", "GBMENSAGENS"),
        yesNoField(settingsdata::S, "ACESSO_FUNCIONAL", "DBCBACESSO_FUNCIONAL", "Avaliação Funcional", "GBMENSAGENS"),
        yesNoField(settingsdata::S, "ACESSO_FISICA", "DBCBACESSO_FISICA", "Reavaliação Funcional", "GBMENSAGENS"),
        yesNoField(settingsdata::S, "ACESSO_MENSAGEM", "DBCBACESSO_MENSAGEM", "Msg Recebimento", "GBMENSAGENS"),
        yesNoField(settingsdata::S, "ACESSO_ANIVERSARIANTE", "DBCBACESSO_ANIVERSARIANTE", "Aniversariante", "GBMENSAGENS"),
        yesNoField(settingsdata::S, "ACESSO_DATA", "DBCBDATA", "Mostra data", "GBMENSAGENS"),
        yesNoField(settingsdata::S, "ACESSO_HORA", "DBCBHORA", "Mostra hora", "GBMENSAGENS"),
        pageField(Kind::Text, settingsdata::S, "ACESSO_MENSAGEM_GERAL", "DBEDTGERAL", "Acesso", "GBMENSAGENS", 20),
        pageField(Kind::Text, settingsdata::S2, "ACESSO_PENDENCIA", "DBEDTPENDENCIA", "Pendência", "GBMENSAGENS", 20),
        blocks,
        yesNoField(settingsdata::S2, "DIA_DATA_VENCIMENTO", "DBEDTDIA_DATA_VENCIMENTO", "Mostra Dia ou Data de Vencimento",
            "GBMENSAGENS"),
        birth,
        lastDay,
        listField(settingsdata::S, "BLOQUEIA_AVALIACAO_ACESSO", "DBCBBLOQUEIA_AVALIACAO_ACESSO", "Bloqueia Avaliação",
            "GBCONTROLES",
            { QStringLiteral("MÉDICA"), QStringLiteral("FUNCIONAL"), QStringLiteral("TODAS"), QStringLiteral("NENHUMA") }),
        evalTolerance,
        yesNoField(settingsdata::S, "MATRICULA_ACESSO", "DBCBMOSTRAMATRICULA", "Mostra matrícula", "GBCONTROLES"),
        yesNoField(settingsdata::S, "ACESSO_F2_BLOQUEIA", "DBCBBLOQUEIA_F2", "Bloqueia F2", "GBCONTROLES"),
        dueTolerance,
        upTo999("TOLERANCIAENTRADA", "DBEDTTOLERANCIAENTRADA", "Tolerância de segundos após entrada pela 2 vez."),
        upTo999("QTD_ACESSO", "DBEDTQDTACESSO", "Controle de Quantidade de Acesso no mesmo dia"),
        pellucor,
        yesNoField(
            settingsdata::S2, "Acesso_Agendamento", "DBCBAcesso_Agendamento", "Somente Acesso por Agendamento", "GBCONTROLES"),
        yesNoField(settingsdata::S2, "Controle_Agendamento_Turma", "DBCBControleAgendamentoTruma",
            "Controle da Turma no Agendamento", "GBCONTROLES"),
        pageField(Kind::Text, settingsdata::S2, "Exclui_Turma_Agendamento", "DBEDTExclui_Turma_agendamento",
            "Código da Turma de Musculação (Todos os dias)", "GBCONTROLES", 7),
        yesNoField(settingsdata::S2, "Controle_Agendamento_Dia", "DBCBControleAgendamentoDia",
            "Apenas um  Agendamento por Dia na Atividade", "GBCONTROLES"),
        activity,
    };
    c.firstFocus = QStringLiteral("DBCBACESSO_MEDICA");
    c.build = [](SettingsPage& p) {
        QGridLayout* grid = p.boxGrid(QStringLiteral("GBROLETA"));
        QWidget* box = grid->parentWidget();
        int column = 0;
        for (const auto& [name, caption] :
            { std::pair { kElectro, "Eletromecânica" }, std::pair { kKeldra, "Keldra" }, std::pair { kNone, "Nenhuma" } }) {
            auto* r = new QRadioButton(QString::fromUtf8(caption), box);
            // radio() finds the button by this name, and turnstileChosen compares against it.
            r->setObjectName(name);
            grid->addWidget(r, 0, column++);
            // A choice of the user's sets the turnstile up at once.
            QObject::connect(r, &QRadioButton::clicked, &p, [&p, name = name] {
                // clicked is not emitted by setChecked, so onShow can restore the stored choice
                // without opening a sub-page. The choice is recorded first, so the row already
                // holds the new kind when the sub-page reads it. The name is copied because the
                // loop variable is gone by the time of a click.
                turnstileChosen(p, name);
                BBNCONFIGURACAOClick(p);
            });
        }
        QToolButton* setup = ui::glyphButton(
            box, QStringLiteral("BBNCONFIGURACAO"), QStringLiteral("Configuração"), QStyle::SP_FileDialogDetailedView);
        setup->setFocusPolicy(Qt::StrongFocus);
        // Opens the sub-page of the button already checked, without recording the choice anew.
        QObject::connect(setup, &QToolButton::clicked, &p, [&p] { BBNCONFIGURACAOClick(p); });
        grid->addWidget(setup, 0, column);
        // These two stay closed until a turnstile kind is known, either stored, in onShow, or
        // clicked, in turnstileChosen.
        p.control(kF2)->setEnabled(false);
        p.control(kBirth)->setEnabled(false);
    };
    c.onShow = [](SettingsPage& p) {
        if (!ui::openTables(
                { { QStringLiteral("Atividades"),
                    [&p] {
                        QStringList activities;
                        db::Query q(p.hub().db(), QStringLiteral("SELECT CODIGO, DESCRICAO FROM Atividades ORDER BY ID"));
                        q.exec();
                        // An entry joins code and description: code 3 with "Yoga" is listed as
                        // "3-Yoga".
                        while (q.next())
                            activities << q.text(QStringLiteral("CODIGO")) + u'-' + q.text(QStringLiteral("DESCRICAO"));
                        p.setItems(kActivity, activities);
                    } } },
                true)) {
            // The activities could not be loaded, so the page is dismissed. The closing is handed
            // to progress::later and not done inside onShow, and the return skips the rest of the
            // setup.
            progress::later(&p, [w = &p] { w->reject(); });
            return;
        }
        const QString kind = p.row(settingsdata::S).text(QStringLiteral("TIPO_ROLETA"));
        // An unknown or empty letter gives an empty name: no button is checked, and the F2 and
        // birth fields stay disabled.
        const QString button = kind == QLatin1String("A") ? kKeldra
            : kind == QLatin1String("N")                  ? kNone
            : kind == QLatin1String("R")                  ? kElectro
                                                          : QString();
        if (!button.isEmpty()) {
            radio(p, button)->setChecked(true);
            p.control(kF2)->setEnabled(true);
            p.control(kBirth)->setEnabled(true);
        }
    };
    c.beforeSave = [](SettingsPage& p) {
        // The answer is deliberately not needed: a tolerance that is too long has already been set
        // to 0 by the call, and the save goes on with that value.
        dueToleranceOk(p);
        // An empty last day is saved as 0, which lastDayEnter accepts as well.
        p.zeroWhenEmpty(kLastDay);
        return true;
    };
    return c;
}

} // namespace qv::settings
