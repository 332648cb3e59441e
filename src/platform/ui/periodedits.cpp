/*
 * Gives windows their entry fields for a month, a period, a range of hours, and months with a
 * year, and checks what is typed in them. Each class is an event filter on line edits made
 * elsewhere or by itself: it drops keys that do not belong, and on Enter checks the field and
 * moves the focus on, at the last field to the widget that next() names. check() is the full test
 * for the window to call before it uses the values, as Enter may have been skipped. A refusal
 * tells a message, puts the focus on the field at fault and returns false or an invalid date.
 */
#include "platform/ui/periodedits.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/messages.h"
#include "platform/ui/entry.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>

namespace qv::ui {

// Keys that type no text pass, so that moving and editing still work. Of the others only a single
// digit, slash or space passes.
bool dateKeyAllowed(const QKeyEvent& key)
{
    if (!typesText(key))
        return true;
    const QString t = key.text();
    return t.size() == 1 && (t[0].isDigit() || t[0] == u'/' || t[0] == u' ');
}

QLineEdit* periodEdit(QWidget* parent, const QString& name, PeriodUnit unit)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // The underscore stands for a blank, and text() leaves blanks out but keeps the slashes: an
    // untouched day field reads as "//", not as empty, so emptiness shows only as an invalid date.
    e->setInputMask(unit == PeriodUnit::Day ? QStringLiteral("99/99/9999;_") : QStringLiteral("99/9999;_"));
    e->setMaximumWidth(unit == PeriodUnit::Day ? 90 : 70);
    return e;
}

// ---------------------------------------------------------------- competence

CompetenceEdit::CompetenceEdit(QWidget* parent, const QDate& month)
    : QObject(parent)
{
    row_ = new QHBoxLayout;
    row_->addWidget(new QLabel(QStringLiteral("Competência"), parent));
    edit_ = periodEdit(parent, QStringLiteral("EDTCOMPETENCIA"), PeriodUnit::Month);
    edit_->setText(month.toString(QStringLiteral("MM/yyyy")));
    edit_->installEventFilter(this);
    row_->addWidget(edit_);
    row_->addStretch(1);
}

QDate CompetenceEdit::check()
{
    const QString text = edit_->text().trimmed();
    // Seven characters demand a month of two digits: "05/2024" passes, while "5/2024", which
    // dateOf alone would take, is refused here.
    const QDate first = text.size() == 7 ? PeriodEdits::dateOf(text, PeriodUnit::Month) : QDate();
    if (!first.isValid()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Competência - Mês/Ano !"));
        edit_->setFocus();
    }
    return first;
}

bool CompetenceEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(*key)) {
            // On a refusal check() has told the message and put the focus back, so there is
            // nothing more to do. next may be unset or name no widget; the focus then stays.
            if (check().isValid() && next)
                if (QWidget* w = next())
                    w->setFocus();
            // Enter ends here whether the month was good or not, so that it does not go on to the
            // edit.
            return true;
        }
        return typesText(*key) && !dateKeyAllowed(*key);
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- period

PeriodEdits::PeriodEdits(QLineEdit* first, QLineEdit* last, PeriodRules rules, QObject* parent)
    : QObject(parent)
    , first_(first)
    , last_(last)
    , rules_(std::move(rules))
{
    // The edits are watched, not owned: they must live as long as this object is used.
    first_->installEventFilter(this);
    last_->installEventFilter(this);
}

QDate PeriodEdits::dateOf(const QString& text, PeriodUnit unit)
{
    if (unit == PeriodUnit::Day)
        return parseDate(text);
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return QDate();
    // A month is kept as its first day. The pattern lets any two digits through as month, and
    // QDate turns "13/2024" into an invalid date.
    const QDate d(m.captured(2).toInt(), m.captured(1).toInt(), 1);
    return d.isValid() ? d : QDate();
}

QString PeriodEdits::textOf(const QDate& date, PeriodUnit unit)
{
    if (!date.isValid())
        return QString();
    return unit == PeriodUnit::Day ? formatDate(date) : date.toString(QStringLiteral("MM/yyyy"));
}

void PeriodEdits::setDefaults()
{
    const QDate today = Clock::today();
    // On 15/03/2024 a period of days runs from 01/03/2024 to 15/03/2024, and one of months from
    // 03/2024 to 03/2024.
    if (rules_.unit == PeriodUnit::Day)
        setDates(QDate(today.year(), today.month(), 1), today);
    else
        setDates(today, today);
}

void PeriodEdits::setDates(const QDate& first, const QDate& last)
{
    first_->setText(textOf(first, rules_.unit));
    last_->setText(textOf(last, rules_.unit));
}

// Puts a readable date back in its standard form, so that the text shown and the date read from it
// agree. An unreadable one is told with the detail of its own field and cleared only where the
// rules ask for it.
bool PeriodEdits::rewrite(QLineEdit* edit)
{
    const QDate d = dateOf(edit->text(), rules_.unit);
    if (!d.isValid()) {
        MENSAGEM(kInfo, MENSAGENS(12), edit == first_ ? rules_.firstDetail : rules_.lastDetail);
        if (rules_.clearRefused)
            edit->clear();
        edit->setFocus();
        return false;
    }
    edit->setText(textOf(d, rules_.unit));
    return true;
}

bool PeriodEdits::enter(QLineEdit* edit)
{
    if (!rewrite(edit))
        return false;
    // The order is tested only when the first date can be read: a bad first date is not told while
    // the user is at the last one, but left to check().
    if (edit == last_ && rules_.orderAtEnter && first().isValid() && !inOrder(true))
        return false;
    if (edit == first_) {
        last_->setFocus();
    } else if (next) {
        if (QWidget* w = next())
            w->setFocus();
    }
    return true;
}

// The first refusal ends the check, so the user gets one message at a time and the focus rests on
// the field it speaks of.
bool PeriodEdits::check()
{
    if (!rewrite(first_) || !rewrite(last_))
        return false;
    return inOrder();
}

// Only an earlier last date is refused; equal ones pass. Months compare by their first days, so
// 03/2024 to 03/2024 is in order. Both texts must be readable dates already, which the callers see
// to.
bool PeriodEdits::inOrder(bool atEnter)
{
    // Compared as yyyymmdd texts, as the dates are kept.
    if (dateKey(dateOf(last_->text(), rules_.unit)) < dateKey(dateOf(first_->text(), rules_.unit))) {
        // The wording for Enter is used only when there is one; otherwise both occasions share
        // orderText.
        MENSAGEM(
            kInfo, atEnter && !rules_.enterOrderText.isEmpty() ? rules_.enterOrderText : rules_.orderText, rules_.orderDetail);
        // keptAtEnter spares the text at Enter only: the same wrong order found by check() still
        // clears the last date when clearRefused is set.
        if (rules_.clearRefused && !(atEnter && rules_.keptAtEnter))
            last_->clear();
        last_->setFocus();
        return false;
    }
    return true;
}

QDate PeriodEdits::first() const
{
    return dateOf(first_->text(), rules_.unit);
}

QDate PeriodEdits::last() const
{
    const QDate d = dateOf(last_->text(), rules_.unit);
    // A period of months reaches to the last day of its last month: 02/2024 gives 29/02/2024,
    // while first() gives the first day of its own. Callers can then compare whole dates with
    // either unit.
    if (rules_.unit == PeriodUnit::Month && d.isValid())
        return QDate(d.year(), d.month(), d.daysInMonth());
    return d;
}

QString PeriodEdits::firstText() const
{
    return first_->text();
}
QString PeriodEdits::lastText() const
{
    return last_->text();
}

bool PeriodEdits::eventFilter(QObject* watched, QEvent* event)
{
    // Not taken here: the event goes on to the edit, which needs it to show its cursor.
    if ((watched == first_ || watched == last_) && event->type() == QEvent::FocusIn)
        selectOnEntry(*static_cast<QLineEdit*>(watched), *event);
    if ((watched == first_ || watched == last_) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (isEnter(*key)) {
            enter(static_cast<QLineEdit*>(watched));
            // Taken even when the date was refused, so that Enter does nothing further at the
            // edit.
            return true;
        }
        if (!dateKeyAllowed(*key))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

QGroupBox* periodGroup(QWidget* parent, PeriodEdits*& edits, const PeriodRules& rules, const QString& title,
    const QString& firstLabel, const QString& lastLabel)
{
    auto* box = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(box);
    QLineEdit* first = periodEdit(box, QStringLiteral("EDTDATAINICIAL"), rules.unit);
    QLineEdit* last = periodEdit(box, QStringLiteral("EDTDATAFINAL"), rules.unit);
    grid->addWidget(new QLabel(firstLabel, box), 0, 0);
    grid->addWidget(first, 1, 0);
    grid->addWidget(new QLabel(lastLabel, box), 0, 1);
    grid->addWidget(last, 1, 1);
    // The edits belong to the box but their checker to parent, so the box must not be deleted
    // alone while the checker is still used.
    edits = new PeriodEdits(first, last, rules, parent);
    return box;
}

// ---------------------------------------------------------------- hours

QLineEdit* hourEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // Room for hh:mm and no more. There is no mask, so the event filter alone limits what is
    // typed.
    e->setMaxLength(5);
    e->setMaximumWidth(60);
    return e;
}

HourEdits::HourEdits(QLineEdit* first, QLineEdit* last, QObject* parent)
    : QObject(parent)
    , first_(first)
    , last_(last)
{
    first_->installEventFilter(this);
    last_->installEventFilter(this);
}

void HourEdits::setDefaults()
{
    first_->setText(QStringLiteral("00:00"));
    last_->setText(QStringLiteral("23:59"));
}

QTime HourEdits::timeOf(const QString& text)
{
    // The ui:: is needed: without it the name would find this method itself. A text that is no
    // time becomes an invalid QTime, which rewrite tests for.
    return ui::timeOf(text).value_or(QTime());
}

QTime HourEdits::first() const
{
    return timeOf(first_->text());
}
QTime HourEdits::last() const
{
    return timeOf(last_->text());
}

bool HourEdits::rewrite(QLineEdit* edit)
{
    const QTime t = timeOf(edit->text());
    if (!t.isValid()) {
        MENSAGEM(kInfo, MENSAGENS(12), edit == first_ ? QStringLiteral("Hora Inicial!") : QStringLiteral("Hora Final!"));
        edit->setFocus();
        // The refused hour is kept but selected, so that the next key typed replaces it.
        edit->selectAll();
        return false;
    }
    edit->setText(t.toString(QStringLiteral("hh:mm")));
    return true;
}

bool HourEdits::enter(QLineEdit* edit)
{
    if (!rewrite(edit))
        return false;
    if (edit == first_)
        last_->setFocus();
    else if (next)
        if (QWidget* w = next())
            w->setFocus();
    return true;
}

bool HourEdits::check()
{
    if (!rewrite(first_) || !rewrite(last_))
        return false;
    // Hours are compared within one day: 22:00 to 06:00 is refused, and equal hours pass. Both are
    // valid here, as rewrite has taken them.
    if (last() < first()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Hora Final Menor que Hora inicial!"));
        last_->setFocus();
        return false;
    }
    return true;
}

bool HourEdits::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == first_ || watched == last_) && event->type() == QEvent::FocusIn)
        selectOnEntry(*static_cast<QLineEdit*>(watched), *event);
    if ((watched == first_ || watched == last_) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* edit = static_cast<QLineEdit*>(watched);
        if (isEnter(*key)) {
            enter(edit);
            return true;
        }
        if (!typesText(*key))
            return false;
        const QString t = key->text();
        if (t == QStringLiteral(".")) {
            // A point is entered as a colon, so that hours can be typed with the numeric keypad.
            // insert() replaces any selection and keeps to the maximum length, as a typed key
            // would.
            edit->insert(QStringLiteral(":"));
            return true;
        }
        // True drops the key: anything but a single digit or colon never reaches the edit.
        return !(t.size() == 1 && (t[0].isDigit() || t[0] == u':'));
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------- month and year

namespace {
QLineEdit* shortEdit(QWidget* parent, const QString& name, int length)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(length);
    // The width follows the length: 40 pixels at most for a month, 60 for a year.
    e->setMaximumWidth(20 + 10 * length);
    return e;
}
} // namespace

QLineEdit* monthEdit(QWidget* parent, const QString& name)
{
    return shortEdit(parent, name, 2);
}

QLineEdit* yearEdit(QWidget* parent, const QString& name)
{
    return shortEdit(parent, name, 4);
}

MonthYearEdits::MonthYearEdits(QLineEdit* month, QLineEdit* year, const QString& emptyMonthDetail, QObject* parent)
    : QObject(parent)
    , month_(month)
    , year_(year)
    , emptyMonthDetail_(emptyMonthDetail)
{
    month_->installEventFilter(this);
    year_->installEventFilter(this);
    connect(month_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Refused while it is typed: 13 is told at its second digit, without waiting for Enter.
        // refuse() clears the edit, which sends this signal again with an empty text; the first
        // test stops that from telling a second message. A zero passes here and is left to enter()
        // and check().
        if (!text.isEmpty() && text.toInt() > 12)
            refuse(month_, QStringLiteral("Entre 1 a 12 meses"));
    });
}

// Turns the single month into a range: from here on Enter goes from the first month to this one
// before the year, and check() tells the two months with these details. Call it before
// setDefaults, which fills the last month only if it is known, and only once, as each call adds a
// connection.
void MonthYearEdits::setLastMonth(QLineEdit* last, const QString& firstDetail, const QString& lastDetail)
{
    lastMonth_ = last;
    firstDetail_ = firstDetail;
    lastDetail_ = lastDetail;
    last->installEventFilter(this);
    connect(last, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty() && text.toInt() > 12)
            refuse(lastMonth_, QStringLiteral("Entre 1 a 12 meses"));
    });
}

void MonthYearEdits::setDefaults()
{
    const QDate today = Clock::today();
    if (lastMonth_)
        lastMonth_->setText(today.toString(QStringLiteral("MM")));
    month_->setText(today.toString(QStringLiteral("MM")));
    year_->setText(today.toString(QStringLiteral("yyyy")));
}

// Always false, so that a check can tell, clear and fail in one return.
bool MonthYearEdits::refuse(QLineEdit* edit, const QString& detail)
{
    MENSAGEM(kInfo, MENSAGENS(12), detail);
    edit->clear();
    edit->setFocus();
    return false;
}

// Leads from the month to the last month, if there is one, then to the year and on to next(). Each
// field is tested as it is left, so the focus moves only past an accepted value.
bool MonthYearEdits::enter(QLineEdit* edit)
{
    if (edit == month_) {
        if (month_->text().isEmpty())
            return refuse(month_, emptyMonthDetail_);
        // Without refuseZeroMonth a zero goes through at Enter and is refused only by check().
        if (refuseZeroMonth && month_->text().toInt() == 0)
            return refuse(month_, QStringLiteral("Entre 1 a 12 meses"));
        month_->setText(padLeft(month_->text(), 2));
        (lastMonth_ ? lastMonth_ : year_)->setFocus();
        return true;
    }
    if (edit == lastMonth_) {
        if (lastMonth_->text().isEmpty())
            return refuse(lastMonth_, emptyMonthDetail_);
        // Compared as numbers, since the texts may differ in length: "9" comes before "10", which
        // a comparison of texts would deny.
        if (lastMonth_->text().toInt() < month_->text().toInt())
            return refuse(lastMonth_, QStringLiteral("Mês Final é menor do que Mês Inicial"));
        lastMonth_->setText(padLeft(lastMonth_->text(), 2));
        year_->setFocus();
        return true;
    }
    if (!takeYear())
        return false;
    if (next) {
        if (QWidget* w = next())
            w->setFocus();
    }
    return true;
}

bool MonthYearEdits::takeYear()
{
    const QString typed = year_->text().trimmed();
    if (typed.isEmpty())
        return refuse(year_, QStringLiteral("Ano"));
    // Here the year is only padded; whether it is at least 1 is tested by check().
    if (!expandShortYear) {
        year_->setText(padLeft(year_->text(), 4));
        return true;
    }
    int year = typed.toInt();
    if (typed.size() <= 2) {
        // The century that keeps the year within fifty years before today or after it.
        const int base = Clock::today().year() - 50;
        // With today in 2024 the base is 1974 and its century 1900. "80" gives 1980 and stays;
        // "30" gives 1930, before the base, and becomes 2030. The edges are "74" for 1974 and "73"
        // for 2073. Three or four digits are taken as typed.
        year += base / 100 * 100;
        if (year < base)
            year += 100;
    }
    // Catches what is longer than two characters and is zero or no number, which toInt() gives as
    // 0.
    if (year < 1)
        return refuse(year_, QStringLiteral("Ano"));
    year_->setText(padLeft(QString::number(year), 4));
    return true;
}

bool MonthYearEdits::check()
{
    const QString month = month_->text();
    // A typed zero is told by the range of months here; an empty month falls to the next test,
    // which names the missing field instead.
    if (refuseZeroMonth && !month.isEmpty() && month.toInt() < 1)
        return refuse(month_, QStringLiteral("Entre 1 a 12 meses"));
    if (month.isEmpty() || month.toInt() < 1)
        return refuse(month_, lastMonth_ ? firstDetail_ : emptyMonthDetail_);
    month_->setText(padLeft(month, 2));
    if (lastMonth_) {
        if (lastMonth_->text().isEmpty() || lastMonth_->text().toInt() < 1)
            return refuse(lastMonth_, lastDetail_);
        lastMonth_->setText(padLeft(lastMonth_->text(), 2));
        // Tested after both months are known to be at least 1, so that a missing month is told as
        // missing and not as out of order.
        if (lastMonth_->text().toInt() < month_->text().toInt())
            return refuse(lastMonth_, QStringLiteral("Mês Final é menor do que Mês Inicial"));
    }
    // takeYear makes its own tests and writes the full year back, so year() gives four digits'
    // worth after a short entry such as "24".
    if (expandShortYear)
        return takeYear();
    if (year_->text().isEmpty() || year_->text().toInt() < 1)
        return refuse(year_, QStringLiteral("Ano"));
    year_->setText(padLeft(year_->text(), 4));
    return true;
}

int MonthYearEdits::month() const
{
    return month_->text().toInt();
}
int MonthYearEdits::year() const
{
    return year_->text().toInt();
}
QString MonthYearEdits::monthText() const
{
    return month_->text();
}
QString MonthYearEdits::yearText() const
{
    return year_->text();
}
int MonthYearEdits::lastMonth() const
{
    // Without a last month the range is the one month, so callers can use month() to lastMonth()
    // either way.
    return lastMonth_ ? lastMonth_->text().toInt() : month();
}
QString MonthYearEdits::lastMonthText() const
{
    return lastMonth_ ? lastMonth_->text() : monthText();
}

bool MonthYearEdits::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == month_ || watched == year_ || (lastMonth_ && watched == lastMonth_)) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (isEnter(*key)) {
                enter(static_cast<QLineEdit*>(watched));
                // Taken whether or not the field was accepted; enter() has already placed the
                // focus.
                return true;
            }
            if (typesText(*key) && !(key->text().size() == 1 && key->text()[0].isDigit()))
                return true;
        } else if (event->type() == QEvent::FocusOut && watched != year_) {
            // An edit being destroyed loses the focus too, when it is no
            // longer a line edit: nothing to pad then.
            auto* edit = qobject_cast<QLineEdit*>(watched);
            // A month left by Tab or the mouse gets the same two characters as one left by Enter.
            // The event still goes on to the edit afterwards.
            if (edit && edit->text().size() == 1)
                edit->setText(padLeft(edit->text(), 2));
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv::ui
