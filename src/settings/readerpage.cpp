/*
 * Describes the settings page for the biometric reader as a PageConfig: its fields, the moves
 * between them, and what happens on show and around a save. Much of the code keeps one list,
 * DBCBSEPRADOS, in step with the reader type and with DBCBMATDIGITAL. The field hooks and a
 * double-click filter do this while the user edits, and beforeSave makes the three consistent once
 * more before they are stored.
 */
#include "core/globals.h"
#include "settings/pages.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace qv::settings {
namespace {

const QString kReader = QStringLiteral("DBCBLEITORBIOMENTRICO");
const QString kReaderType = QStringLiteral("DBCBTIPOLEITOR");
const QString kTogether = QStringLiteral("DBCBMATDIGITAL");
const QString kSeparate = QStringLiteral("DBCBSEPRADOS");
const QString kLevel = QStringLiteral("DBCBNIVELSEGURANCA");

const QString kSim = QStringLiteral("Sim");
const QString kNao = QStringLiteral("Não");

void setSeparate(SettingsPage& p, const QString* value, bool enabled)
{
    // A null value leaves the list's text alone and changes just whether the list can be used.
    if (value)
        p.setText(kSeparate, *value);
    p.control(kSeparate)->setEnabled(enabled);
}

// Reader type 2 keeps fingerprint and number separate whenever both are asked.
bool leaveType(SettingsPage& p)
{
    if (p.text(kReaderType) == QLatin1String("2"))
        setSeparate(p, &kSim, false);
    return true;
}

bool leaveTogether(SettingsPage& p)
{
    // Without "Sim" here, separate is forced to "Não" and locked. With it, the earlier answer
    // stays and can be edited just for reader type 1; for type 2 leaveType fixes the answer.
    if (!isSim(p.text(kTogether)))
        setSeparate(p, &kNao, false);
    else
        setSeparate(p, nullptr, p.text(kReaderType) == QLatin1String("1"));
    return true;
}

// A double click on a list flips it to its other value.
class DoubleClickFlips : public QObject {
public:
    explicit DoubleClickFlips(SettingsPage& page)
        : QObject(&page)
        , page_(page)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        auto* list = qobject_cast<QComboBox*>(watched);
        // A list that the rules above have locked must not be changed by a double click either.
        if (!list || !list->isEnabled())
            return false;
        QApplication::beep();
        const QString name = list->objectName();
        if (name == kReaderType) {
            page_.setText(kReaderType, page_.text(kReaderType) == QLatin1String("1") ? QStringLiteral("2") : QStringLiteral("1"));
            // Returning true ends the double click here, so the list does not handle it as well.
            return true;
        }
        const bool on = !isSim(page_.text(name));
        page_.setText(name, on ? kSim : kNao);
        if (name == kTogether)
            setSeparate(page_, on ? nullptr : &kNao, on);
        return true;
    }

private:
    SettingsPage& page_;
};

} // namespace

PageConfig readerPage()
{
    PageConfig c;
    c.windowClass = QStringLiteral("TFRMCONFIGURALEITOR");
    c.caption = QStringLiteral("Configuração de Controle");
    c.posted = { settingsdata::S, settingsdata::S2 };
    c.boxes = { { QStringLiteral("GBPMOVIMENTACAO"), QString(), 0, false } };
    PageField type = listField(settingsdata::S2, "Tipo_Leitor", "DBCBTIPOLEITOR", "Leitor Hamster -> 1, Persona -> 2",
        "GBPMOVIMENTACAO", { QStringLiteral("1"), QStringLiteral("2") });
    type.onLeave = leaveType;
    PageField together
        = yesNoField(settingsdata::S2, "MATRICULADIGITAL", "DBCBMATDIGITAL", "Digital + Matrícula", "GBPMOVIMENTACAO");
    together.onLeave = leaveTogether;
    together.next = [](SettingsPage& p) {
        const bool on = isSim(p.text(kTogether));
        // Switched before the name is returned: a disabled control takes no focus in Qt, so
        // separate has to be enabled before the page can move there.
        p.control(kSeparate)->setEnabled(on);
        return on ? kSeparate : kLevel;
    };
    QStringList levels;
    for (int n = 1; n <= 9; ++n)
        levels << QString::number(n);
    c.fields = {
        yesNoField(settingsdata::S2, "LEITOR_BIOMETRICO", "DBCBLEITORBIOMENTRICO", "Leitor Biométrico", "GBPMOVIMENTACAO"),
        type,
        together,
        yesNoField(settingsdata::S2, "Tec12ouBiometria", "DBCBSEPRADOS", "Separados   ", "GBPMOVIMENTACAO"),
        listField(settingsdata::S2, "NIVAL_SEGURANCA_BIO", "DBCBNIVELSEGURANCA", "Nível de segurança", "GBPMOVIMENTACAO", levels),
    };
    c.build = [](SettingsPage& p) {
        auto* flips = new DoubleClickFlips(p);
        // The security level is left out: for a name other than the reader type the filter writes
        // "Sim" or "Não", which are not among its values 1 to 9.
        for (const QString& list : { kReader, kReaderType, kTogether, kSeparate })
            p.control(list)->installEventFilter(flips);
    };
    c.onShow = [](SettingsPage& p) {
        // Only the master user switches the reader on or off.
        const bool master = globals().USUARIO_ATUAL == "99";
        p.control(kReader)->setEnabled(master);
        p.focus(master ? kReader : kTogether);
        p.control(kSeparate)->setEnabled(isSim(p.text(kTogether)));
    };
    c.beforeSave = [](SettingsPage& p) {
        // The order matters, as the reader switch comes last and overrides the rest. With type 2
        // and together "Sim" both become "Sim", but if the reader itself is off, both then end as
        // "Não".
        if (p.text(kReaderType) == QLatin1String("2")) {
            const QString both = isSim(p.text(kTogether)) ? kSim : kNao;
            p.setText(kTogether, both);
            p.setText(kSeparate, both);
        }
        if (!isSim(p.text(kTogether)))
            p.setText(kSeparate, kNao);
        if (!isSim(p.text(kReader))) {
            p.setText(kTogether, kNao);
            p.setText(kSeparate, kNao);
        }
        return true;
    };
    c.afterSave = [](SettingsPage& p) {
        globals().FILIAL_ATUAL = p.row(settingsdata::S2).text(QStringLiteral("FILIAL"));
        p.showBackOfficeItem(p.row(settingsdata::S).isOn(QStringLiteral("MOSTRA_RETAGUARDA")));
    };
    return c;
}

} // namespace qv::settings
