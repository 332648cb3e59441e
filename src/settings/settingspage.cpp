/*
 * Builds one settings dialog from a PageConfig and moves values between its controls and the hub's
 * two parameter rows. The constructor makes boxes, fields, buttons and the Enter chain, then runs
 * the config's build hook, then sets the tab order; the values are loaded when the page is shown.
 * Each field remembers the text it showed after loading, and saving writes only fields whose text
 * differs from it. Confirma runs beforeSave, keepable and store in that order, then posts the
 * tables in one transaction and runs afterSave. While loading_ is set, the onChange hooks stay
 * silent.
 */
#include "settings/settingspage.h"

#include "core/messages.h"
#include "core/numbers.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "platform/files/filedialogs.h"
#include "platform/progress/progress.h"
#include "platform/ui/entry.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/widgets.h"
#include "settings/settingshub.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <tuple>

namespace qv::settings {

using Kind = PageField::Kind;

// One configured field with the control made for it. Of radios, memo, combo and lineEdit just one
// is set, except for a FreeList, which has both its combo and that combo's edit.
struct SettingsPage::Bound {
    PageField field;
    QWidget* control = nullptr;
    QComboBox* combo = nullptr;
    QLineEdit* lineEdit = nullptr; // the edit typed into, an editable list's too
    QButtonGroup* radios = nullptr;
    QPlainTextEdit* memo = nullptr;
    QString loaded; // the text shown for the row as read
    // Stays Text, with width 0, when the schema does not know the column; the field is then
    // handled as plain text of no fixed length.
    db::ColumnType type = db::ColumnType::Text;
    int width = 0;

    bool numeric() const { return type != db::ColumnType::Text && type != db::ColumnType::LongText; }
    // A field without a column lives only on the page: loadField and store both pass it by.
    bool stored() const { return !field.column.isEmpty(); }
    // The control itself, its edit or one of its radio buttons.
    bool owns(QObject* watched) const;
    // The edit comes last because it is the one left when the others are null. A fixed list with
    // nothing picked and a radio group with nothing checked both give an empty text.
    QString text() const
    {
        if (radios)
            return radios->checkedButton() ? radios->checkedButton()->text() : QString();
        if (memo)
            return memo->toPlainText();
        if (combo)
            return combo->isEditable() ? combo->currentText() : (combo->currentIndex() < 0 ? QString() : combo->currentText());
        return lineEdit->text();
    }
};

namespace {

// The kinds whose text goes through parseTypedAmount when saving. Digits is not among them: it is
// stored as a whole number.
bool isTyped(Kind k)
{
    return k == Kind::Amount || k == Kind::Number;
}

// Keys that move the focus or close the page pass every filter.
bool passesEveryFilter(const QKeyEvent& k)
{
    return k.key() == Qt::Key_Tab || k.key() == Qt::Key_Backtab || k.key() == Qt::Key_Escape;
}

// A list takes no typing, nor Insert and Delete, so that its value can only be picked.
bool dropInList(const QKeyEvent& k)
{
    if (passesEveryFilter(k))
        return false;
    if (k.key() == Qt::Key_Insert || k.key() == Qt::Key_Delete || k.key() == Qt::Key_Backspace)
        return true;
    // Keys that carry no text, such as the arrows, still reach the list and move its choice.
    return !k.text().isEmpty();
}

// Compares with the characters 0 to 9 themselves, so digits of other scripts are refused too.
bool dropInDigits(const QKeyEvent& k)
{
    if (passesEveryFilter(k) || k.key() == Qt::Key_Backspace)
        return false;
    const QString t = k.text();
    return !t.isEmpty() && !(t.size() == 1 && t[0] >= u'0' && t[0] <= u'9');
}

// The item that shows a stored value: by number for a numeric column ("05"
// for 5), else by the text the column keeps of it ("Nutricional" kept as "Nutricion").
int itemOf(const QStringList& items, const settingsdata::Setting& stored, bool numeric, int width)
{
    if (stored.isNull())
        return -1;
    // The first match wins: of two items that are equal within the column's width, the earlier one
    // is shown.
    for (int i = 0; i < items.size(); ++i) {
        if (numeric) {
            bool ok = false;
            // toInt gives 0 for an item that is no number; without ok such an item would match a
            // stored 0.
            if (items[i].toInt(&ok) == stored.integer() && ok)
                return i;
        } else if ((width > 0 ? items[i].left(width) : items[i]).trimmed() == stored.text().trimmed()) {
            return i;
        }
    }
    return -1;
}

// Null is shown as an empty text, not as 0, and store turns an emptied numeric field back into
// null, so the two stay distinct.
QString shownNumber(const settingsdata::Setting& s, Kind kind)
{
    if (s.isNull())
        return QString();
    if (kind == Kind::Amount)
        return s.money().toEditText();
    // The mask leaves out trailing zeros and stops at four decimals. A longer stored value keeps
    // its full precision as long as the shown text is not changed, since store skips the field.
    if (kind == Kind::Number)
        return formatFloat(QStringLiteral("0.####"), s.number());
    return QString::number(s.integer());
}

} // namespace

// The label is read as UTF-8 because it may hold accents; the names are plain identifiers. An
// empty column gives a field that is shown but not stored.
PageField pageField(Kind kind, settingsdata::ParameterTable table, const char* column, const char* name, const char* label,
    const char* box, int maxLength)
{
    PageField f;
    f.kind = kind;
    f.table = table;
    f.column = QString::fromLatin1(column);
    f.name = QString::fromLatin1(name);
    f.label = QString::fromUtf8(label);
    f.box = QString::fromLatin1(box);
    f.maxLength = maxLength;
    return f;
}

// Carries no items: buildPage and loadField both supply "Sim" and "Não" for this kind.
PageField yesNoField(settingsdata::ParameterTable table, const char* column, const char* name, const char* label, const char* box)
{
    return pageField(Kind::YesNo, table, column, name, label, box);
}

PageField listField(settingsdata::ParameterTable table, const char* column, const char* name, const char* label, const char* box,
    const QStringList& items)
{
    PageField f = pageField(Kind::List, table, column, name, label, box);
    f.items = items;
    return f;
}

PageField radioField(settingsdata::ParameterTable table, const char* column, const char* name, const char* label, const char* box,
    const QStringList& items)
{
    PageField f = pageField(Kind::Radio, table, column, name, label, box);
    f.items = items;
    return f;
}

// Only sets the flag; buildPage attaches the upper-casing once the line edit exists.
PageField upperField(
    settingsdata::ParameterTable table, const char* column, const char* name, const char* label, const char* box, int maxLength)
{
    PageField f = pageField(Kind::Text, table, column, name, label, box, maxLength);
    f.upperCase = true;
    return f;
}

// Returns a reference to the one chooser of the process, so assigning to it replaces the dialog
// for every page from then on.
PictureChooser& pictureChooser()
{
    static PictureChooser choose = [](QWidget* parent, const QString& title, const QString& filter) {
        // "name|patterns|name|patterns" as the dialogs of the system were given it.
        const QStringList parts = filter.split(u'|');
        // "Images (*.bmp;*.jpg)|*.bmp;*.jpg" becomes "Images (*.bmp *.jpg)": the name is cut at
        // its first bracket and the patterns, now parted by blanks, are put back behind it. A last
        // name without patterns is dropped.
        QStringList filters;
        for (int i = 0; i + 1 < parts.size(); i += 2)
            filters << parts[i].section(u'(', 0, 0).trimmed() + QStringLiteral(" (") + QString(parts[i + 1]).replace(u';', u' ')
                    + u')';
        return files::openFileName(parent, title, QString(), filters.join(QStringLiteral(";;")));
    };
    return choose;
}

// The window hints leave a title bar without a close button, so the page is left by its own
// buttons or Escape. The hub is held by reference and must outlive the page.
SettingsPage::SettingsPage(TFRMREPARAMETRIZACAODOSISTEMA& hub, PageConfig config, QWidget* parent)
    : QDialog(parent ? parent : &hub, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , hub_(hub)
    , config_(std::move(config))
{
    setObjectName(config_.windowClass);
    setWindowTitle(config_.caption);
    buildPage();
    // Runs after buildPage so that the hook finds the boxes and controls, and before orderTabs so
    // that widgets it adds to a box's grid get their place in the tab order.
    if (config_.build)
        config_.build(*this);
    orderTabs();
}

// Tab goes through the boxes in the order of the config, inside a box by row and then column, and
// ends on the buttons. The order comes from the grid positions, not from the order in which
// widgets were made.
void SettingsPage::orderTabs()
{
    QList<QWidget*> chain;
    for (const PageBox& box : config_.boxes) {
        QGridLayout* grid = grids_.value(box.name);
        if (!grid)
            continue;
        struct Placed {
            int row, column, index;
            QWidget* widget;
        };
        QList<Placed> placed;
        for (int i = 0; i < grid->count(); ++i) {
            QWidget* w = grid->itemAt(i)->widget();
            // Skips labels and other widgets Tab cannot reach, as well as grid items that hold no
            // widget.
            if (!w || !(w->focusPolicy() & Qt::TabFocus))
                continue;
            int row = 0, column = 0, rows = 0, columns = 0;
            grid->getItemPosition(i, &row, &column, &rows, &columns);
            placed.append({ row, column, i, w });
        }
        // Fields laid over each other share a cell; the index then keeps them in the order they
        // were added.
        std::sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
            return std::tie(a.row, a.column, a.index) < std::tie(b.row, b.column, b.index);
        });
        for (const Placed& p : placed)
            chain << p.widget;
    }
    for (QToolButton* b : { confirma_, retorna_ })
        if (b)
            chain << b;
    for (int i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

SettingsPage::~SettingsPage()
{
    // Bound is no QObject, so Qt's parent ownership frees the controls but not these.
    qDeleteAll(bound_);
}

// The rows belong to the hub and are shared by its pages, so a value set here is seen by any other
// page working on the same row.
settingsdata::ParameterRow& SettingsPage::row(settingsdata::ParameterTable table) const
{
    return table == settingsdata::ParameterTable::Sacvar ? hub_.TBLCONTROLE() : hub_.TBLCONTROLE2();
}

ui::FrameServices* SettingsPage::mainWindow() const
{
    return hub_.mainWindow();
}

// Makes all boxes first, because the fields look theirs up by name, then the fields, the buttons
// and last the Enter chain, which needs both of them.
void SettingsPage::buildPage()
{
    auto* outer = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    outer->addLayout(columns);
    int lastColumn = 0;
    for (const PageBox& b : config_.boxes)
        lastColumn = qMax(lastColumn, b.column);
    for (int c = 0; c <= lastColumn; ++c) {
        auto* stack = new QVBoxLayout;
        for (const PageBox& b : config_.boxes) {
            if (b.column != c)
                continue;
            auto* box = new QGroupBox(b.title, this);
            box->setObjectName(b.name);
            auto* grid = new QGridLayout(box);
            // Column 4 takes the spare width, which keeps labels and controls together on the
            // left.
            grid->setColumnStretch(4, 1);
            grids_.insert(b.name, grid);
            // A panel gets no place in the layout: it floats over the page, and showPanel gives it
            // its size. A box that is merely hidden does join the layout, so it can appear in its
            // place later.
            if (b.panel) {
                box->setAutoFillBackground(true);
                box->hide();
                continue;
            }
            stack->addWidget(box);
            if (b.hidden)
                box->hide();
        }
        stack->addStretch();
        columns->addLayout(stack);
    }

    // The next free row of each box; a box not met yet starts at 0.
    QHash<QString, int> nextRow;
    const db::SchemaRegistry& schema = db::SchemaRegistry::global();
    for (const PageField& f : config_.fields) {
        // Made on the heap because the handlers below and the Enter chain keep this pointer while
        // bound_ still grows.
        auto* b = new Bound;
        b->field = f;
        if (const db::TableDef* t = schema.find(settingsdata::tableName(f.table)))
            if (const db::Column* c = t->column(f.column)) {
                b->type = c->type;
                b->width = c->width;
            }
        QGroupBox* box = findChild<QGroupBox*>(f.box);
        QGridLayout* grid = grids_.value(f.box);
        // A field must name one of the config's boxes; both pointers are used below without
        // another check.
        Q_ASSERT(box && grid);
        if (f.kind == Kind::Radio) {
            b->control = new QWidget(box);
            auto* row = new QHBoxLayout(b->control);
            row->setContentsMargins(0, 0, 0, 0);
            b->radios = new QButtonGroup(b->control);
            for (const QString& item : f.items) {
                auto* r = new QRadioButton(item, b->control);
                b->radios->addButton(r);
                row->addWidget(r);
                // Keys and focus go to the single buttons, not to the widget around them, so each
                // button needs the filter.
                r->installEventFilter(this);
            }
            // Lets the focus be set on the group as a whole; it lands on the first button.
            if (!b->radios->buttons().isEmpty())
                b->control->setFocusProxy(b->radios->buttons().first());
            // A change of choice toggles two buttons, one off and one on; testing on makes
            // onChange run once for it.
            connect(b->radios, &QButtonGroup::buttonToggled, this, [this, b](QAbstractButton*, bool on) {
                if (on && !loading_ && b->field.onChange)
                    b->field.onChange(*this);
            });
        } else if (f.kind == Kind::Memo) {
            b->memo = new QPlainTextEdit(box);
            b->memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            b->memo->setMinimumSize(300, 200);
            b->control = b->memo;
            connect(b->memo, &QPlainTextEdit::textChanged, this, [this, b] {
                if (!loading_ && b->field.onChange)
                    b->field.onChange(*this);
            });
        } else if (f.kind == Kind::YesNo || f.kind == Kind::List || f.kind == Kind::FreeList) {
            b->combo = new QComboBox(box);
            b->combo->addItems(f.kind == Kind::YesNo ? QStringList { QStringLiteral("Sim"), QStringLiteral("Não") } : f.items);
            b->combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            if (f.kind == Kind::FreeList) {
                b->combo->setEditable(true);
                // Without this, Enter would add the typed text to the list's items.
                b->combo->setInsertPolicy(QComboBox::NoInsert);
                // The combo has an edit only once it is editable, so this must follow setEditable.
                b->lineEdit = b->combo->lineEdit();
                b->combo->setMinimumWidth(200);
            }
            b->control = b->combo;
            connect(b->combo, &QComboBox::currentTextChanged, this, [this, b] {
                if (!loading_ && b->field.onChange)
                    b->field.onChange(*this);
            });
        } else {
            b->lineEdit = new QLineEdit(box);
            b->control = b->lineEdit;
            if (isTyped(f.kind))
                b->lineEdit->setAlignment(Qt::AlignRight);
            // About 10 pixels a character plus 16: an Amount gets 9 * 10 + 16 = 106, a
            // two-character field 36, raised to 50. Text longer than 4 characters, or without a
            // limit, gets 200.
            const int chars = f.kind == Kind::Amount ? 9 : (f.maxLength > 0 ? f.maxLength : 12);
            const bool shortText = f.kind == Kind::Text && f.maxLength > 0 && f.maxLength <= 4;
            b->lineEdit->setFixedWidth(f.kind == Kind::Text && !shortText ? 200 : qMax(50, chars * 10 + 16));
            connect(b->lineEdit, &QLineEdit::textChanged, this, [this, b] {
                if (!loading_ && b->field.onChange)
                    b->field.onChange(*this);
            });
        }
        if (b->lineEdit && f.maxLength > 0)
            b->lineEdit->setMaxLength(f.maxLength);
        if (b->lineEdit && f.upperCase)
            ui::upperCaseAsTyped(b->lineEdit);
        b->control->setObjectName(f.name);
        b->control->installEventFilter(this);
        // In an editable list the typing goes to the inner edit, so it is watched along with the
        // combo.
        if (b->lineEdit && b->lineEdit != b->control)
            b->lineEdit->installEventFilter(this);

        // Column 0 is for the label, so controls start at 1. If a field sits at (0, 1), one placed
        // Beside it gets (0, 2), one placed Over it (0, 1) again, and the next ordinary field (1,
        // 1). Only ordinary fields take a new row and draw their label.
        QPair<int, int> cell(nextRow.value(f.box), 1);
        const QPair<int, int> previous = bound_.isEmpty() ? cell : cells_.value(bound_.last()->field.name);
        if (f.place == PageField::Place::Over) {
            cell = previous;
        } else if (f.place == PageField::Place::Beside) {
            cell = QPair<int, int>(previous.first, previous.second + 1);
        } else {
            nextRow.insert(f.box, cell.first + 1);
            if (!f.label.isEmpty()) {
                auto* label = new QLabel(f.label, box);
                // A caption of a whole sentence wraps rather than widen the page.
                if (f.label.size() > 40) {
                    label->setWordWrap(true);
                    label->setFixedWidth(230);
                    // Reserves the height the wrapped text needs at that same width of 230, so
                    // that no line is cut off.
                    label->setMinimumHeight(label->heightForWidth(230));
                }
                grid->addWidget(label, cell.first, 0);
            }
        }
        grid->addWidget(b->control, cell.first, cell.second, Qt::AlignLeft);
        cells_.insert(f.name, cell);
        // Appended only now, because the cell above is worked out from bound_.last() as the field
        // before this one.
        bound_.append(b);
    }

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    confirma_ = ui::glyphButton(this, QStringLiteral("BBNCONFIRMA"), QStringLiteral("Confirma"), QStyle::SP_DialogApplyButton);
    // A sub page has Confirma only, so retorna_ may be null wherever the two buttons are handled.
    if (!config_.subPage)
        retorna_ = ui::glyphButton(this, QStringLiteral("BBNRETORNA"), QStringLiteral("Retorna"), QStyle::SP_DialogCancelButton);
    for (QToolButton* b : { confirma_, retorna_ }) {
        if (!b)
            continue;
        // Clicking a button must take the focus as well, so that the field being edited is left
        // and its onLeave check runs.
        b->setFocusPolicy(Qt::StrongFocus);
        b->installEventFilter(this);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(confirma_, &QToolButton::clicked, this, &SettingsPage::BBNCONFIRMAClick);
    if (retorna_)
        connect(retorna_, &QToolButton::clicked, this, &SettingsPage::BBNRETORNAClick);
    chainFields();
}

// Configured fields come first, then any child widget with that object name, such as one the build
// hook added. Null when there is none.
QWidget* SettingsPage::control(const QString& name) const
{
    for (const Bound* b : bound_)
        if (b->field.name == name)
            return b->control;
    return findChild<QWidget*>(name);
}

// Null for a field that has no edit: a fixed list, a radio group or a memo.
QLineEdit* SettingsPage::edit(const QString& name) const
{
    for (const Bound* b : bound_)
        if (b->field.name == name)
            return b->lineEdit;
    return findChild<QLineEdit*>(name);
}

QComboBox* SettingsPage::list(const QString& name) const
{
    return qobject_cast<QComboBox*>(control(name));
}

QString SettingsPage::text(const QString& name) const
{
    for (const Bound* b : bound_)
        if (b->field.name == name)
            return b->text();
    const QLineEdit* e = findChild<QLineEdit*>(name);
    return e ? e->text() : QString();
}

// Shows the text as if the user had entered it: onChange runs unless loading_ is set. A text that
// a fixed list or radio group does not offer leaves nothing chosen.
void SettingsPage::setText(const QString& name, const QString& text)
{
    for (Bound* b : bound_) {
        if (b->field.name != name)
            continue;
        if (b->radios) {
            QAbstractButton* pick = nullptr;
            for (QAbstractButton* r : b->radios->buttons())
                if (r->text() == text)
                    pick = r;
            // No item: none chosen.
            b->radios->setExclusive(false);
            // An exclusive group refuses to uncheck its checked button, so it is made
            // non-exclusive around this loop.
            for (QAbstractButton* r : b->radios->buttons())
                r->setChecked(r == pick);
            b->radios->setExclusive(true);
        } else if (b->memo)
            b->memo->setPlainText(text);
        else if (b->combo && !b->combo->isEditable())
            b->combo->setCurrentIndex(b->combo->findText(text));
        else if (b->combo)
            b->combo->setEditText(text);
        else
            b->lineEdit->setText(text);
        return;
    }
    if (QLineEdit* e = findChild<QLineEdit*>(name))
        e->setText(text);
}

// A column shown on the page gives its text as it stands, saved or not; any other gives the text
// of the row.
QString SettingsPage::current(settingsdata::ParameterTable table, const QString& column) const
{
    for (const Bound* b : bound_)
        if (b->field.table == table && b->field.column.compare(column, Qt::CaseInsensitive) == 0)
            return b->text();
    return row(table).text(column);
}

// Reads the field from the row again after changing the items, so a choice not yet stored is lost.
void SettingsPage::setItems(const QString& name, const QStringList& items)
{
    for (Bound* b : bound_) {
        if (b->field.name != name)
            continue;
        b->field.items = items;
        // Clearing and refilling the combo changes its text; the flag keeps onChange from running
        // on these steps.
        loading_ = true;
        if (b->combo) {
            b->combo->clear();
            b->combo->addItems(items);
        }
        loadField(*b);
        loading_ = false;
    }
}

QGroupBox* SettingsPage::box(const QString& name) const
{
    return findChild<QGroupBox*>(name);
}

// The box must exist. Its height is limited to that of the page, and raise puts it above the
// fields it covers.
void SettingsPage::showPanel(const QString& name, bool shown)
{
    QGroupBox* panel = box(name);
    if (!shown) {
        panel->hide();
        return;
    }
    // As wide as the page, over its top.
    panel->setGeometry(0, 0, width(), qMin(panel->sizeHint().height(), height()));
    panel->raise();
    panel->show();
}

void SettingsPage::focus(const QString& name)
{
    QWidget* w = name == QLatin1String("BBNCONFIRMA") ? confirma_ : control(name);
    if (!w)
        return;
    // Goes to the chosen radio button instead of the first one, which the group's focus proxy
    // would give.
    if (const Bound* b = boundOf(w); b && b->radios && b->radios->checkedButton())
        w = b->radios->checkedButton();
    w->setFocus(Qt::OtherFocusReason);
    // Selects the old value so that typing replaces it.
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
}

QGridLayout* SettingsPage::boxGrid(const QString& box) const
{
    return grids_.value(box);
}

int SettingsPage::gridRow(const QString& field) const
{
    return cells_.value(field, QPair<int, int>(-1, -1)).first;
}

// The page becomes the parent and so the owner. The overlay starts hidden, and resizeEvent keeps
// it as large as the page.
void SettingsPage::addOverlay(QWidget* overlay)
{
    overlay->setParent(this);
    overlay->setGeometry(rect());
    overlay->hide();
    overlays_.append(overlay);
}

// Gives the field a 0 to store where an empty numeric field would be stored as null.
void SettingsPage::zeroWhenEmpty(const QString& name)
{
    if (text(name).isEmpty())
        setText(name, QStringLiteral("0"));
}

void SettingsPage::showBackOfficeItem(bool visible)
{
    // There is no main window when the hub is tried on its own; the call then does nothing.
    if (ui::FrameServices* m = mainWindow())
        if (QAction* a = m->menuItem(QStringLiteral("MnRetaguardaP")))
            a->setVisible(visible);
}

void SettingsPage::setProductivityCaption(bool perReceptionist)
{
    if (ui::FrameServices* m = mainWindow())
        m->setProductivityCaption(perReceptionist);
}

void SettingsPage::loadField(Bound& b)
{
    if (!b.stored())
        return;
    const settingsdata::Setting s = row(b.field.table).setting(b.field.column);
    const QStringList items
        = b.field.kind == Kind::YesNo ? QStringList { QStringLiteral("Sim"), QStringLiteral("Não") } : b.field.items;
    if (b.radios) {
        const int i = itemOf(items, s, b.numeric(), b.width);
        setText(b.field.name, i < 0 ? QString() : items[i]);
    } else if (b.memo) {
        // The memo works with plain line feeds; store puts the carriage returns back.
        b.memo->setPlainText(QString(s.text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    } else if (b.combo) {
        const int i = itemOf(items, s, b.numeric(), b.width);
        b.combo->setCurrentIndex(i);
        // An editable list may hold a value outside its items, so that value is shown as typed
        // text. A fixed list stays blank instead.
        if (b.combo->isEditable() && i < 0)
            b.combo->setEditText(s.text());
    } else {
        b.lineEdit->setText(b.numeric() ? shownNumber(s, b.field.kind) : s.text());
    }
    // Read back from the control, not taken from the row. If a fixed list has no item for a stored
    // "X", the text is empty and so is loaded; store then sees no change and leaves "X" in the
    // row.
    b.loaded = b.text();
}

void SettingsPage::load()
{
    // Keeps the onChange hooks from running while some fields still show nothing or old values.
    loading_ = true;
    for (Bound* b : bound_)
        loadField(*b);
    loading_ = false;
}

void SettingsPage::showEvent(QShowEvent* event)
{
    firstShow_([this] {
        // The values come first so that onShow can read them. The size is adjusted after onShow,
        // which may show or hide boxes, and the page is centred last, with its final size.
        load();
        focus(config_.firstFocus.isEmpty() && !bound_.isEmpty() ? bound_.first()->field.name : config_.firstFocus);
        if (config_.onShow)
            config_.onShow(*this);
        adjustSize();
        // Uses the hub's screen. On a free area of 1920 x 1040 a page of 800 x 600 goes to (959 -
        // 399, 519 - 299) = (560, 220).
        if (const QScreen* screen = hub_.screen())
            move(screen->availableGeometry().center() - rect().center());
    });
    QDialog::showEvent(event);
}

void SettingsPage::resizeEvent(QResizeEvent* event)
{
    for (QWidget* o : overlays_)
        o->setGeometry(rect());
    QDialog::resizeEvent(event);
}

bool SettingsPage::Bound::owns(QObject* watched) const
{
    return watched == control || (lineEdit && watched == lineEdit)
        || (radios && radios->buttons().contains(qobject_cast<QAbstractButton*>(watched)));
}

// Null for a widget that belongs to no configured field, such as the two buttons.
const SettingsPage::Bound* SettingsPage::boundOf(QObject* watched) const
{
    for (const Bound* b : bound_)
        if (b->owns(watched))
            return b;
    return nullptr;
}

// Decides what a key does in this field. The order matters: the field's own onKey comes first and
// can take any key, even Enter; the filter of its kind comes last.
ui::FieldChain::Key SettingsPage::keyOf(const Bound& b, QObject* watched, QEvent* event)
{
    using Key = ui::FieldChain::Key;
    if (!b.owns(watched))
        return Key::NotMine;
    if (event->type() != QEvent::KeyPress)
        return Key::Pass;
    auto& k = *static_cast<QKeyEvent*>(event);
    if (b.field.onKey && b.field.onKey(*this, k))
        return Key::Drop;
    // Tested before Enter, so that Enter starts a new line in a memo instead of leaving it.
    if (b.memo)
        return Key::Pass;
    if (ui::isEnter(k))
        return Key::Entered;
    bool drop = false;
    switch (b.field.kind) {
    case Kind::YesNo:
    case Kind::List:
        drop = dropInList(k);
        break;
    case Kind::Digits:
        drop = dropInDigits(k);
        break;
    case Kind::Amount:
    case Kind::Number:
        // Tab, Backtab and Escape are let through before moneyKey is asked; it gets the edit as
        // well as the key.
        drop = !passesEveryFilter(k) && ui::moneyKey(*b.lineEdit, k);
        break;
    case Kind::FreeList:
    case Kind::Text:
    case Kind::Radio:
    case Kind::Memo:
        break;
    }
    return drop ? Key::Drop : Key::Pass;
}

// Enter on Confirma or Retorna presses it; on a field it runs the field's
// check and goes to the field's own next, else to the next field shown and
// enabled, else to Confirma.
void SettingsPage::chainFields()
{
    for (QToolButton* button : { confirma_, retorna_ })
        if (button)
            chain_.add(
                button,
                [button] {
                    button->click();
                    return true;
                },
                [] { return nullptr; });
    chain_.setEnd(confirma_);
    for (const Bound* b : std::as_const(bound_)) {
        ui::FieldChain::Link link;
        link.field = b->control;
        if (b->field.onEnter)
            link.onEnter = [this, b] { return b->field.onEnter(*this); };
        // focus() makes the move itself, which also selects the text, so no widget is handed back
        // to the chain.
        if (b->field.next)
            link.next = [this, b]() -> QWidget* {
                focus(b->field.next(*this));
                return nullptr;
            };
        link.keys = [this, b](QObject* watched, QEvent* event) { return keyOf(*b, watched, event); };
        link.focus = [this, b] { focus(b->field.name); };
        chain_.add(std::move(link));
    }
}

bool SettingsPage::eventFilter(QObject* watched, QEvent* event)
{
    // When the chain has no answer for the key, it goes on to the widget as usual.
    if (event->type() == QEvent::KeyPress)
        return chain_.filter(watched, event).value_or(false);
    if (event->type() == QEvent::FocusOut) {
        const Bound* b = boundOf(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Only a move to another control of the page leaves the field, not a
        // message box or a popup taking the focus for a while.
        if (b && b->field.onLeave && isVisible() && reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && !b->field.onLeave(*this)) {
            // onLeave has refused the value. The focus is still on its way to the other control,
            // so it is fetched back later, and only if the field still exists by then.
            QPointer<QWidget> back(b->control);
            progress::later(this, [this, back] {
                if (back)
                    focus(back->objectName());
            });
        }
    }
    return false;
}

// Checks the Amount and Number fields that were changed; an empty one is accepted and stored as
// null. It must run before store, which uses the parsed values without checking them again.
bool SettingsPage::keepable()
{
    for (const Bound* b : bound_) {
        const QString t = b->text().trimmed();
        if (!isTyped(b->field.kind) || t.isEmpty() || t == b->loaded)
            continue;
        const std::optional<Decimal> typed = parseTypedAmount(t);
        // An Amount may not have more decimals than Money keeps; a Number has no such limit here.
        const bool ok = typed && (b->field.kind != Kind::Amount || typed->scale <= Money::kDecimals);
        if (!ok) {
            MENSAGEM(QStringLiteral("!"), MENSAGENS(12), b->field.label);
            focus(b->field.name);
            return false;
        }
    }
    return true;
}

// Puts the changed fields into the rows only; nothing is posted to the database here.
void SettingsPage::store()
{
    for (const Bound* b : bound_) {
        const QString t = b->text();
        if (!b->stored() || t == b->loaded)
            continue;
        // Lines kept as they have always been, ended by CR LF.
        QVariant v = b->memo ? QString(t).replace(u'\n', QStringLiteral("\r\n")) : t;
        if (b->numeric()) {
            // An empty text becomes null. A list or digits field is stored as a whole number, so
            // "05" is kept as 5, which itemOf matches to the item "05" again.
            const QString n = t.trimmed();
            if (n.isEmpty())
                v = QVariant();
            else if (b->field.kind == Kind::Amount)
                v = Money::fromDecimal(*parseTypedAmount(n)).toVariant();
            else if (b->field.kind == Kind::Number)
                v = parseTypedAmount(n)->toDouble();
            else
                v = n.toLongLong();
        }
        row(b->field.table).setValue(b->field.column, v);
    }
}

void SettingsPage::BBNCONFIRMAClick()
{
    // Runs before the checks, so values the hook fills in are checked and stored too. Returning
    // false keeps the page open.
    if (config_.beforeSave && !config_.beforeSave(*this))
        return;
    if (!keepable())
        return;
    store();
    // A sub page stops once its values are in the shared rows: it posts nothing and does not run
    // afterSave.
    if (config_.subPage) {
        done(QDialog::Accepted);
        return;
    }
    // Gathered before the try block so that the error message can name the tables.
    QStringList names;
    for (settingsdata::ParameterTable t : config_.posted)
        names << settingsdata::screenName(t);
    try {
        // All posted tables share one transaction, and commit follows the last post, so a post
        // that throws never reaches it.
        db::Transaction tx(hub_.db());
        for (settingsdata::ParameterTable t : config_.posted)
            row(t).post();
        tx.commit();
    } catch (const db::DbError&) {
        MENSAGEM(QStringLiteral("!"), MENSAGENS(65), names.join(u'/'));
        done(QDialog::Rejected);
        return;
    }
    // Reached only after the commit, while the controls still hold the saved values.
    if (config_.afterSave)
        config_.afterSave(*this);
    done(QDialog::Accepted);
}

void SettingsPage::BBNRETORNAClick()
{
    reject();
}

// Retorna and Escape both end here. A sub page leaves the rows alone, since cancelling would also
// drop changes that others have pending in them; its own fields reach the rows only through
// Confirma.
void SettingsPage::reject()
{
    if (!config_.subPage) {
        row(settingsdata::ParameterTable::Sacvar).cancel();
        row(settingsdata::ParameterTable::Sacvar2).cancel();
    }
    QDialog::reject();
}

} // namespace qv::settings
