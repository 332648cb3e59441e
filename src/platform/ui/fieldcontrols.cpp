#include "platform/ui/fieldcontrols.h"

#include "core/dates.h"
#include "core/messages.h"
#include "core/money.h"
#include "core/numbers.h"
#include "platform/db/connection.h"
#include "platform/ui/entry.h"
#include "platform/ui/registerwindow.h"
#include "platform/ui/widgets.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace qv::ui {
namespace {

bool insertOrDelete(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Insert || key.key() == Qt::Key_Delete;
}

bool entered(const QEvent* event)
{
    return event->type() == QEvent::KeyPress && isEnter(*static_cast<const QKeyEvent*>(event));
}

// -1 for the arrows up and left, 1 for down and right, 0 for any other key.
int arrowStep(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Left:
        return -1;
    case Qt::Key_Down:
    case Qt::Key_Right:
        return 1;
    default:
        return 0;
    }
}

// One of the characters the register allows in this field.
bool oneOf(const QString& keys, const QKeyEvent& key)
{
    const QString t = key.text();
    return t.size() == 1 && keys.contains(t[0]);
}

// Digits and blank, as a code takes them, unless the register names the characters.
bool digitsOrKeys(const RegisterField& field, const QKeyEvent& key)
{
    return field.keys.isEmpty() ? codeKeyAllowed(key) : oneOf(field.keys, key);
}

// ---------------------------------------------------------------- edits

// A field typed into an edit.
class LineControl : public FieldControl {
public:
    LineControl(RegisterWindow& window, const RegisterField& field)
        : FieldControl(window, field)
        , edit_(new QLineEdit(&window))
    {
        if (field.maxLength > 0)
            edit_->setMaxLength(field.maxLength);
        edit_->installEventFilter(&window);
    }
    QWidget* control() const override { return edit_; }
    QLineEdit* lineEdit() const override { return edit_; }
    void load(const QVariant& stored, bool) override { edit_->setText(stored.toString()); }

protected:
    QLineEdit* edit_;
};

// Upper-case text; only the register's characters when it names them.
class TextControl : public LineControl {
public:
    TextControl(RegisterWindow& window, const RegisterField& field)
        : LineControl(window, field)
    {
        // Typed in upper case, as the register keeps it.
        upperCaseAsTyped(edit_);
    }
    QVariant stored() const override { return edit_->text().toUpper(); }

protected:
    bool typed(QKeyEvent& key) override { return field_.keys.isEmpty() || oneOf(field_.keys, key); }
    bool acceptConfirm() override { return textGiven(); }
};

// A whole number: digits and blank, or the register's characters.
class NumberControl : public LineControl {
public:
    using LineControl::LineControl;
    QVariant stored() const override
    {
        const QString t = edit_->text().trimmed();
        return t.isEmpty() ? QVariant() : QVariant(t.toInt());
    }

protected:
    bool typed(QKeyEvent& key) override { return digitsOrKeys(field_, key); }
};

// A number with decimals, typed as money is.
class DecimalControl : public LineControl {
public:
    using LineControl::LineControl;
    void load(const QVariant& v, bool) override
    {
        edit_->setText(
            v.isNull() ? QString() : formatFloat(field_.mask.isEmpty() ? QStringLiteral("##0.###") : field_.mask, v.toDouble()));
    }
    QVariant stored() const override { return numberOf(edit_->text()).value_or(0); }

protected:
    bool typed(QKeyEvent& key) override { return !moneyKey(*edit_, key); }
    // A text that is no number, or an amount past what the column keeps, is
    // refused rather than stored as something else.
    virtual bool readable() const { return numberOf(edit_->text()).has_value(); }

public:
    bool keepable() override
    {
        if (!edit_->isVisibleTo(&window_) || readable())
            return true;
        MENSAGEM(kInfo, MENSAGENS(12), field_.detail);
        edit_->setFocus();
        return false;
    }
};

// Money: a comma alone is no amount.
class MoneyControl : public DecimalControl {
public:
    using DecimalControl::DecimalControl;
    void load(const QVariant& v, bool) override
    {
        edit_->setText(v.isNull()
                ? QString()
                : Money::fromVariant(v).format(field_.mask.isEmpty() ? QStringLiteral("#,##0.00") : field_.mask));
    }
    QVariant stored() const override { return Money::fromDouble(numberOf(edit_->text()).value_or(0)).toVariant(); }

protected:
    bool typed(QKeyEvent& key) override
    {
        if (!field_.keys.isEmpty())
            return oneOf(field_.keys, key);
        return DecimalControl::typed(key);
    }
    bool readable() const override
    {
        const std::optional<double> n = numberOf(edit_->text());
        return n && Money::fromDoubleChecked(*n);
    }
    bool acceptEnter() override { return moneyEnter(*edit_, field_.detail); }
};

// A day, dd/mm/yyyy, in a masked edit.
class DateControl : public LineControl {
public:
    DateControl(RegisterWindow& window, const RegisterField& field)
        : LineControl(window, field)
    {
        edit_->setInputMask(QStringLiteral("99/99/9999;_"));
    }
    void load(const QVariant& v, bool) override { edit_->setText(formatDate(db::dateFromDatabase(v))); }
    QVariant stored() const override
    {
        const QDate d = parseDate(edit_->text());
        return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
    }
    bool keepable() override
    {
        if (!edit_->isVisibleTo(&window_) || !field_.required || parseDate(edit_->text()).isValid())
            return true;
        return refuse();
    }

protected:
    bool typed(QKeyEvent& key) override
    {
        const QString t = key.text();
        return t.size() == 1 && (t[0].isDigit() || t[0] == u'/' || t[0] == u' ');
    }
    bool acceptEnter() override
    {
        const QDate d = parseDate(edit_->text());
        if (!d.isValid())
            return refuse();
        edit_->setText(formatDate(d));
        return true;
    }
    bool acceptConfirm() override { return parseDate(edit_->text()).isValid() || refuse(); }

private:
    bool refuse()
    {
        MENSAGEM(kInfo, MENSAGENS(12), field_.detail);
        edit_->setFocus();
        return false;
    }
};

// A time of day, hh:mm; "." is typed as ":".
class TimeControl : public LineControl {
public:
    TimeControl(RegisterWindow& window, const RegisterField& field)
        : LineControl(window, field)
    {
        if (field.maxLength <= 0)
            edit_->setMaxLength(5);
    }
    void load(const QVariant& v, bool) override
    {
        edit_->setText(db::dateTimeFromDatabase(v).time().toString(QStringLiteral("hh:mm")));
    }
    QVariant stored() const override
    {
        const std::optional<QTime> t = timeOf(edit_->text());
        return t ? QVariant(QDateTime(QDate(1899, 12, 30), *t)) : QVariant();
    }

protected:
    bool typed(QKeyEvent& key) override
    {
        const QString t = key.text();
        if (t == QLatin1String(".")) {
            edit_->insert(QStringLiteral(":"));
            return false;
        }
        return t.size() == 1 && (t[0].isDigit() || t[0] == u':');
    }
    // Empty is let through; a text that is no time is refused.
    bool acceptEnter() override
    {
        if (edit_->text().trimmed().isEmpty())
            return true;
        const std::optional<QTime> t = timeOf(edit_->text());
        if (!t) {
            MENSAGEM(kInfo, MENSAGENS(17));
            edit_->clear();
            edit_->setFocus();
            return false;
        }
        edit_->setText(t->toString(QStringLiteral("hh:mm")));
        return true;
    }
};

// ---------------------------------------------------------------- boxes

class CheckControl : public FieldControl {
public:
    CheckControl(RegisterWindow& window, const RegisterField& field)
        : FieldControl(window, field)
        , box_(new QCheckBox(field.label, &window))
    {
        box_->installEventFilter(&window);
    }
    QWidget* control() const override { return box_; }
    bool labelled() const override { return false; }
    // Space ticks the box; Enter goes on to the next field.
    Outcome handle(QObject* watched, QEvent* event) override
    {
        if (watched != box_)
            return Outcome::NotMine;
        return entered(event) ? Outcome::Entered : Outcome::Pass;
    }
    void clear() override { box_->setChecked(false); }
    void load(const QVariant& v, bool) override { box_->setChecked(v.toInt() == 1 || v.toBool()); }
    QVariant stored() const override { return box_->isChecked() ? 1 : 0; }

private:
    QCheckBox* box_;
};

// Radio buttons, each storing its own text ("Crédito=C").
class ChoiceControl : public FieldControl {
public:
    ChoiceControl(RegisterWindow& window, const RegisterField& field)
        : FieldControl(window, field)
        , box_(new QGroupBox(field.label, &window))
    {
        auto* layout = new QHBoxLayout(box_);
        group_ = new QButtonGroup(box_);
        for (const QString& item : field.choices) {
            auto* rb = new QRadioButton(item.section(u'=', 0, 0), box_);
            rb->setProperty("stored", item.section(u'=', 1));
            rb->installEventFilter(&window);
            group_->addButton(rb);
            layout->addWidget(rb);
            buttons_ << rb;
        }
    }
    // The arrows move to the next or previous item and choose it; Enter
    // chooses the item that has the focus and goes on to the next field.
    Outcome handle(QObject* watched, QEvent* event) override
    {
        auto* rb = qobject_cast<QRadioButton*>(watched);
        if (!rb || !buttons_.contains(rb))
            return Outcome::NotMine;
        if (entered(event)) {
            rb->setChecked(true);
            return Outcome::Entered;
        }
        if (event->type() != QEvent::KeyPress)
            return Outcome::Pass;
        const int step = arrowStep(*static_cast<QKeyEvent*>(event));
        if (step == 0)
            return Outcome::Pass;
        const int at = (int(buttons_.indexOf(rb)) + step + int(buttons_.size())) % int(buttons_.size());
        buttons_[at]->setChecked(true);
        buttons_[at]->setFocus(Qt::TabFocusReason);
        return Outcome::Drop;
    }
    QWidget* control() const override { return box_; }
    bool labelled() const override { return false; }
    // On the item chosen, or on the first when none is.
    void focus() override
    {
        QAbstractButton* at = group_->checkedButton();
        if (!at && !buttons_.isEmpty())
            at = buttons_.first();
        if (at)
            at->setFocus();
    }
    void clear() override { choose(QVariant()); }
    void load(const QVariant& v, bool) override { choose(v); }
    QVariant stored() const override
    {
        QVariant v;
        for (QRadioButton* rb : buttons_)
            if (rb->isChecked())
                v = rb->property("stored");
        return v;
    }

protected:
    bool acceptConfirm() override
    {
        for (QRadioButton* rb : buttons_)
            if (rb->isChecked())
                return true;
        MENSAGEM(kInfo, MENSAGENS(12), field_.detail);
        focus();
        return false;
    }

private:
    // Checks the button that stores the value; none for a value no button stores.
    void choose(const QVariant& stored)
    {
        // An exclusive group never lets its last button go.
        group_->setExclusive(false);
        for (QRadioButton* rb : buttons_)
            rb->setChecked(!stored.isNull() && rb->property("stored").toString() == stored.toString());
        group_->setExclusive(true);
    }

    QGroupBox* box_;
    QButtonGroup* group_;
    QList<QRadioButton*> buttons_;
};

// A drop-down list the value is chosen from; nothing is typed into it.
class ListControl : public FieldControl {
public:
    ListControl(RegisterWindow& window, const RegisterField& field)
        : FieldControl(window, field)
        , box_(new QComboBox(&window))
    {
        // Editable only so that a stored value outside the list can be shown.
        box_->setEditable(true);
        box_->lineEdit()->setReadOnly(true);
        box_->setInsertPolicy(QComboBox::NoInsert);
        box_->installEventFilter(&window);
        box_->lineEdit()->installEventFilter(&window);
        if (field.pickIsEnter) {
            const QString column = field.column;
            QObject::connect(box_, &QComboBox::activated, &window, [&window, column] { window.pickListed(column); });
        }
    }
    QWidget* control() const override { return box_; }
    QLineEdit* lineEdit() const override { return box_->lineEdit(); }
    void load(const QVariant& v, bool) override { show(field_.shown ? field_.shown(window_, v) : v.toString()); }
    void setText(const QString& text) override { show(text); }
    void clear() override { show(QString()); }
    QVariant stored() const override { return field_.stored ? field_.stored(window_, text()) : text(); }
    void refresh() override
    {
        if (!field_.items)
            return;
        const QString kept = box_->currentText();
        box_->clear();
        box_->addItems(field_.items(window_));
        show(kept);
    }
    Outcome handle(QObject* watched, QEvent* event) override
    {
        if (watched != box_ && watched != box_->lineEdit())
            return Outcome::NotMine;
        if (entered(event))
            return Outcome::Entered;
        if (event->type() != QEvent::KeyPress)
            return Outcome::Pass;
        auto* key = static_cast<QKeyEvent*>(event);
        // Chosen from the list only (the arrows, or the list opened): nothing
        // is typed, nothing removed.
        return insertOrDelete(*key) || typesText(*key) ? Outcome::Drop : Outcome::Pass;
    }

protected:
    bool acceptConfirm() override { return textGiven(); }

private:
    // The text shown, and the list standing on its item, so that the arrows
    // go on from there (from before the first item when it is none of them).
    void show(const QString& text)
    {
        box_->setCurrentIndex(box_->findText(text));
        box_->setEditText(text);
    }

    QComboBox* box_;
};

} // namespace

// ---------------------------------------------------------------- the code of another table

LookupControl::LookupControl(RegisterWindow& window, const RegisterField& field)
    : FieldControl(window, field)
    , holder_(new QWidget(&window))
{
    auto* layout = new QHBoxLayout(holder_);
    layout->setContentsMargins(0, 0, 0, 0);
    edit_ = new QLineEdit(holder_);
    edit_->setMaxLength(field.lookup.width);
    edit_->installEventFilter(&window);
    layout->addWidget(edit_);
    name_ = new QLabel(holder_);
    name_->setObjectName(field.lookup.nameLabel);
    layout->addWidget(name_, 1);
    if (field.lookup.button.isEmpty())
        return;
    button_ = glyphButton(holder_, field.lookup.button, field.lookup.buttonHint, QStyle::SP_ArrowDown);
    button_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(button_);
    const RegisterField::Lookup& l = field.lookup;
    QStandardItemModel* model = nullptr;
    picker_ = readOnlyGrid(&window, l.grid, pickerColumns(), model);
    picker_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    picker_->installEventFilter(&window);
    picker_->hide();
    const QString column = field.column;
    QObject::connect(picker_, &QTableView::doubleClicked, &window,
        [&window, column](const QModelIndex& i) { window.pickLookup(column, i.row()); });
    QObject::connect(button_, &QToolButton::clicked, &window, [this] { showPicker(); });
}

QList<GridColumn> LookupControl::pickerColumns() const
{
    const RegisterField::Lookup& l = field_.lookup;
    return { { l.gridCaptions.value(0), l.key }, { l.gridCaptions.value(1), l.name } };
}

void LookupControl::showPicker()
{
    const RegisterField::Lookup& l = field_.lookup;
    auto* model = static_cast<QStandardItemModel*>(picker_->model());
    model->removeRows(0, model->rowCount());
    const QList<GridColumn> columns = pickerColumns();
    db::Query q(window_.db(), QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(l.key, l.name, l.table));
    q.exec();
    while (q.next())
        model->appendRow(gridRow(columns, [&q](const QString& column) { return q.value(column); }));
    fitColumns(picker_, columns);
    // Over the window, under the code it fills, or over it where the window ends too soon.
    const int rows = qBound(1, model->rowCount(), 8);
    const int height = qMin(window_.height(),
        picker_->horizontalHeader()->sizeHint().height() + rows * picker_->verticalHeader()->defaultSectionSize()
            + 2 * picker_->frameWidth());
    const QPoint at = holder_->mapTo(&window_, QPoint(0, 0));
    int y = at.y() + holder_->height();
    if (y + height > window_.height())
        y = qMax(0, at.y() - height);
    picker_->setGeometry(at.x(), y, holder_->width(), height);
    picker_->raise();
    picker_->show();
    picker_->setFocus();
    picker_->setCurrentIndex(model->index(0, 0));
}

QWidget* LookupControl::control() const
{
    return edit_;
}

QWidget* LookupControl::placed() const
{
    return holder_;
}

QLineEdit* LookupControl::lineEdit() const
{
    return edit_;
}

void LookupControl::clear()
{
    edit_->clear();
    name_->clear();
}

void LookupControl::load(const QVariant& v, bool tell)
{
    edit_->setText(v.toString().trimmed());
    show(tell);
}

QVariant LookupControl::stored() const
{
    return edit_->text().trimmed();
}

void LookupControl::setEnabled(bool enabled)
{
    edit_->setEnabled(enabled);
    if (button_)
        button_->setEnabled(enabled);
    if (!enabled && picker_)
        picker_->hide();
}

bool LookupControl::show(bool tell)
{
    const RegisterField::Lookup& l = field_.lookup;
    const QVariant found = window_.db().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :K").arg(l.name, l.table, l.key),
        { { QStringLiteral(":K"), edit_->text() } });
    if (found.isValid()) {
        name_->setText(found.toString());
        return true;
    }
    name_->clear();
    edit_->clear();
    if (tell && l.missingMessage >= 0) {
        MENSAGEM(kInfo, MENSAGENS(l.missingMessage));
        if (edit_->isEnabled())
            edit_->setFocus();
    }
    return false;
}

bool LookupControl::pick(int row)
{
    if (!picker_ || row < 0 || row >= picker_->model()->rowCount())
        return false;
    edit_->setText(picker_->model()->index(row, 0).data().toString());
    name_->setText(picker_->model()->index(row, 1).data().toString());
    picker_->hide();
    return true;
}

FieldControl::Outcome LookupControl::handle(QObject* watched, QEvent* event)
{
    if (picker_ && watched == picker_) {
        if (event->type() != QEvent::KeyPress)
            return Outcome::Pass;
        auto* key = static_cast<QKeyEvent*>(event);
        // The picking grid can neither add nor remove a row.
        if (insertOrDelete(*key))
            return Outcome::Drop;
        // Enter picks the row, as a double click does; Esc leaves it for the code.
        if (isEnter(*key)) {
            window_.pickLookup(field_.column, picker_->currentIndex().row());
            return Outcome::Drop;
        }
        if (key->key() == Qt::Key_Escape) {
            edit_->setFocus();
            picker_->hide();
            return Outcome::Drop;
        }
        // Tab goes on from the grid, which closes behind it.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            picker_->hide();
            if (key->key() == Qt::Key_Backtab)
                button_->setFocus(Qt::BacktabFocusReason);
            return Outcome::Drop;
        }
        return Outcome::Pass;
    }
    if (watched == edit_ && event->type() == QEvent::FocusOut) {
        // Leaving the field with a code looks it up as it stands.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (window_.mode() != RegisterWindow::Mode::Browse && reason != Qt::ActiveWindowFocusReason
            && reason != Qt::PopupFocusReason && !edit_->text().trimmed().isEmpty() && edit_->isEnabled() && !show(false))
            MENSAGEM(kInfo, MENSAGENS(11));
        return Outcome::Pass;
    }
    return FieldControl::handle(watched, event);
}

bool LookupControl::typed(QKeyEvent& key)
{
    return digitsOrKeys(field_, key);
}

bool LookupControl::acceptEnter()
{
    if (edit_->text().trimmed().isEmpty())
        return false;
    edit_->setText(padLeft(edit_->text().trimmed(), field_.lookup.width));
    if (!show(false)) {
        MENSAGEM(kInfo, MENSAGENS(11));
        edit_->setFocus();
        return false;
    }
    return true;
}

bool LookupControl::acceptConfirm()
{
    return textGiven();
}

// ---------------------------------------------------------------- every kind

FieldControl::FieldControl(RegisterWindow& window, const RegisterField& field)
    : window_(window)
    , field_(field)
{
}

QString FieldControl::text() const
{
    return lineEdit() ? lineEdit()->text() : QString();
}

void FieldControl::setText(const QString& text)
{
    if (QLineEdit* e = lineEdit())
        e->setText(text);
}

void FieldControl::clear()
{
    if (QLineEdit* e = lineEdit())
        e->clear();
}

void FieldControl::setEnabled(bool enabled)
{
    control()->setEnabled(enabled);
}

void FieldControl::focus()
{
    control()->setFocus();
}

FieldControl::Outcome FieldControl::handle(QObject* watched, QEvent* event)
{
    QLineEdit* e = lineEdit();
    if (!e || watched != e)
        return Outcome::NotMine;
    selectOnEntry(*e, *event);
    if (event->type() != QEvent::KeyPress)
        return Outcome::Pass;
    auto* key = static_cast<QKeyEvent*>(event);
    if (typesText(*key) && !typed(*key))
        return Outcome::Drop;
    return isEnter(*key) ? Outcome::Entered : Outcome::Pass;
}

bool FieldControl::typed(QKeyEvent&)
{
    return true;
}

bool FieldControl::enter()
{
    QLineEdit* e = lineEdit();
    if (!e)
        return true;
    if (field_.onEnter ? field_.onEnter(window_, *e) : acceptEnter())
        return true;
    // What the refusal left in the edit is typed over.
    if (e->hasFocus())
        e->selectAll();
    return false;
}

bool FieldControl::acceptEnter()
{
    QLineEdit* e = lineEdit();
    if (field_.required && e->text().trimmed().isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(12), field_.detail);
        e->clear();
        return false;
    }
    return true;
}

bool FieldControl::confirmable()
{
    if (!field_.required || !control()->isVisibleTo(&window_))
        return true;
    return acceptConfirm();
}

bool FieldControl::textGiven()
{
    if (!text().trimmed().isEmpty())
        return true;
    MENSAGEM(kInfo, MENSAGENS(12), field_.detail);
    setText(QString());
    focus();
    return false;
}

std::unique_ptr<FieldControl> makeFieldControl(RegisterWindow& window, const RegisterField& field)
{
    std::unique_ptr<FieldControl> c;
    switch (field.kind) {
    case RegisterField::Kind::Text:
        c = std::make_unique<TextControl>(window, field);
        break;
    case RegisterField::Kind::Money:
        c = std::make_unique<MoneyControl>(window, field);
        break;
    case RegisterField::Kind::Number:
        c = std::make_unique<NumberControl>(window, field);
        break;
    case RegisterField::Kind::Decimal:
        c = std::make_unique<DecimalControl>(window, field);
        break;
    case RegisterField::Kind::Time:
        c = std::make_unique<TimeControl>(window, field);
        break;
    case RegisterField::Kind::Check:
        c = std::make_unique<CheckControl>(window, field);
        break;
    case RegisterField::Kind::Choice:
        c = std::make_unique<ChoiceControl>(window, field);
        break;
    case RegisterField::Kind::Lookup:
        c = std::make_unique<LookupControl>(window, field);
        break;
    case RegisterField::Kind::List:
        c = std::make_unique<ListControl>(window, field);
        break;
    case RegisterField::Kind::Date:
        c = std::make_unique<DateControl>(window, field);
        break;
    }
    c->control()->setObjectName(field.name);
    return c;
}

} // namespace qv::ui
