/*
 * Builds the configuration of a page that edits two sets of four group codes in Sacvar, showing
 * one set at a time. A radio field chooses the set and the grid of groups fills it: a double click
 * goes through addGroup into the chosen set and empties the other. The choice has no column of its
 * own, so onShow works it out from the slots that hold something. The helpers keep no state and
 * read the controls each time. Nothing reaches the table before Confirma.
 */
#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/ui/widgets.h"
#include "settings/pages.h"
#include "settings/settingshub.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>

namespace qv::settings {
namespace {

const QString kShopType = QStringLiteral("RGTIPO");
const QString kLocal = QStringLiteral("Local");
const QString kRede = QStringLiteral("Rede");

// Builds the control name that ties a slot to its set: slot(true, 2) gives "DBEDTLOCAL2" and
// slot(false, 2) gives "DBEDTFILTRO2". The loop in shopPage names the fields by it, so both must
// stay in step.
QString slot(bool local, int n)
{
    return (local ? QStringLiteral("DBEDTLOCAL%1") : QStringLiteral("DBEDTFILTRO%1")).arg(n);
}

bool localChosen(SettingsPage& p)
{
    return p.text(kShopType) == kLocal;
}

// Exactly one of the two boxes is visible afterwards, and the focus goes to that set's first slot,
// which is why the visibility is set first.
void showSet(SettingsPage& p, bool local)
{
    p.box(QStringLiteral("GBLOCAL"))->setVisible(local);
    p.box(QStringLiteral("GBREDE"))->setVisible(!local);
    p.focus(slot(local, 1));
}

// Empties all four slots of a set.
bool clearSet(SettingsPage& p, bool local)
{
    // This empties the controls alone; the stored columns keep their values if the user leaves
    // with Retorna.
    for (int n = 1; n <= 4; ++n)
        p.setText(slot(local, n), QString());
    return true;
}

bool LIMPA_FILTRO(SettingsPage& p)
{
    return clearSet(p, false);
}
bool LIMPA_FILTROLOCAL(SettingsPage& p)
{
    return clearSet(p, true);
}

// A double click on a group: into the first empty slot of the chosen set,
// and the other set is emptied; a full set takes nothing.
void addGroup(SettingsPage& p, const QString& group)
{
    const bool local = localChosen(p);
    for (int n = 1; n <= 4; ++n) {
        if (!p.text(slot(local, n)).isEmpty())
            continue;
        p.setText(slot(local, n), group);
        // Choosing "Local" empties the "Rede" set and the other way round. This stands after the
        // search for a free slot, so a full set leaves the other one untouched as well.
        local ? LIMPA_FILTRO(p) : LIMPA_FILTROLOCAL(p);
        return;
    }
}

// A slot is not typed into: a key other than Backspace, blank or Enter
// empties it; Insert and Ctrl+Delete do nothing.
bool slotKey(SettingsPage& p, const QKeyEvent& k, const QString& name)
{
    // Ctrl+Delete has to be caught here, because the next test lets Delete through whatever the
    // modifiers. Returning true drops the key.
    if (k.key() == Qt::Key_Insert || (k.key() == Qt::Key_Delete && (k.modifiers() & Qt::ControlModifier)))
        return true;
    if (k.key() == Qt::Key_Backspace || k.key() == Qt::Key_Delete || k.key() == Qt::Key_Space || k.key() == Qt::Key_Tab
        || k.key() == Qt::Key_Backtab || k.key() == Qt::Key_Escape || k.key() == Qt::Key_Return || k.key() == Qt::Key_Enter)
        return false;
    // Keys that carry no text, such as the arrows or Shift alone, pass on; without this test they
    // would empty the slot.
    if (k.text().isEmpty())
        return false;
    p.setText(name, QString());
    return true;
}

} // namespace

PageConfig shopPage()
{
    PageConfig c;
    c.windowClass = QStringLiteral("TFRMCONFIGURASHOP");
    c.caption = QStringLiteral("Configuração de SHOP");
    c.posted = { settingsdata::S };
    c.boxes = {
        { QStringLiteral("GBTIPO"), QString(), 0, false },
        { QStringLiteral("GBLOCAL"), QStringLiteral(" Grupos não mostrados SHOP "), 0, true },
        { QStringLiteral("GBREDE"), QStringLiteral(" Grupos não mostrados SHOP "), 0, false },
        { QStringLiteral("GBGRUPOS"), QString(), 1, false },
    };
    // The empty column keeps the radio field out of reading and writing; it serves only to switch
    // the sets.
    PageField type = radioField(settingsdata::S, "", "RGTIPO", " Tipo ", "GBTIPO", { kLocal, kRede });
    type.onChange = [](SettingsPage& p) { showSet(p, localChosen(p)); };
    c.fields = { type };
    for (bool local : { true, false })
        for (int n = 1; n <= 4; ++n) {
            // The pass for local = true, n = 3 binds DBEDTLOCAL3 to column FILTROLOCAL3 in
            // GBLOCAL, with "3" as its label and room for two characters.
            const QString name = slot(local, n);
            const QByteArray column = (local ? QStringLiteral("FILTROLOCAL%1") : QStringLiteral("FILTRO%1")).arg(n).toLatin1();
            const QByteArray control = name.toLatin1();
            const QByteArray label = QByteArray::number(n);
            PageField f = pageField(PageField::Kind::Text, settingsdata::S, column.constData(), control.constData(),
                label.constData(), local ? "GBLOCAL" : "GBREDE", 2);
            // The name is captured by value because the hook runs long after this pass of the loop
            // has ended.
            f.onKey = [name](SettingsPage& p, const QKeyEvent& k) { return slotKey(p, k, name); };
            c.fields << f;
        }
    c.build = [](SettingsPage& p) {
        QGridLayout* grid = p.boxGrid(QStringLiteral("GBGRUPOS"));
        QStandardItemModel* model = nullptr;
        const QList<ui::GridColumn> columns { { QStringLiteral("Grupo"), QStringLiteral("GRUPO") },
            { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") } };
        // The call fills in model, which the rows below are added to.
        QTableView* groups = ui::readOnlyGrid(grid->parentWidget(), QStringLiteral("DBGGRUPO"), columns, model);
        grid->addWidget(groups, 0, 0);
        db::Query q(p.hub().db(), QStringLiteral("SELECT GRUPO, DESCRICAO FROM Grupo ORDER BY GRUPO"));
        q.exec();
        while (q.next())
            model->appendRow(ui::gridRow(columns, [&q](const QString& column) { return q.value(column); }));
        ui::fitColumns(groups, columns);
        // The code is taken from column 0 of the row, whichever column was clicked. With the page
        // as context, the connection ends when the page is destroyed.
        QObject::connect(groups, &QTableView::doubleClicked, &p,
            [&p, model](const QModelIndex& i) { addGroup(p, model->item(i.row(), 0)->text()); });
    };
    c.onShow = [](SettingsPage& p) {
        bool anyLocal = false;
        for (int n = 1; n <= 4; ++n)
            anyLocal = anyLocal || !p.text(slot(true, n)).isEmpty();
        // Only the "Rede" set filled: that set; otherwise "Local".
        bool anyRede = false;
        for (int n = 1; n <= 4; ++n)
            anyRede = anyRede || !p.text(slot(false, n)).isEmpty();
        p.setText(kShopType, anyRede && !anyLocal ? kRede : kLocal);
        // Called directly as well, so that the boxes and the focus are right even if setText left
        // the radio field as it was. With both sets filled, "Local" is shown and the hidden "Rede"
        // slots keep their values until a double click fills a local slot.
        showSet(p, !(anyRede && !anyLocal));
    };
    return c;
}

} // namespace qv::settings
