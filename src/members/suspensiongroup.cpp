/*
 * Shows the suspension columns of the window's row in edits and runs the suspension rules when the
 * user leaves the start date or presses the lift button. Both paths go the same way: writeInto
 * puts the typed edits into the row, the rule works on the row and the state, and showRow brings
 * the result back. The event filter drives the typing: it turns Enter into moves between the
 * edits, drops unwanted keys and takes a lost focus as leaving the start date. showRow has to run
 * before setEditing, which decides from the edits' text whether the start is open.
 */
#include "members/suspensiongroup.h"

#include "core/dates.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "members/alunoscopy.h"
#include "members/memberlookups.h"
#include "platform/db/rows.h"
#include "platform/ui/entry.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace qv::members {
namespace {

// A 0 takes a digit but does not demand one, and the underscore is what an unfilled place shows.
const QString kSuspensionDateMask = QStringLiteral("00/00/0000;_");

QString shownDate(const QVariant& v)
{
    const QDate d = db::dateFromDatabase(v);
    return isEmptyDate(d) ? QString() : formatDate(d);
}

// Text that cannot be read as a date becomes a null value, so the start rule takes it as no
// suspension.
QVariant typedDate(const QLineEdit* e)
{
    const QDate d = parseDate(e->text());
    return d.isValid() ? QVariant(d) : QVariant();
}

// A masked edit with nothing typed still returns its slashes, so testing for an empty text would
// not be enough.
bool blank(const QLineEdit* e)
{
    for (const QChar ch : e->text())
        if (ch != u' ' && ch != u'/' && ch != u'_')
            return false;
    return true;
}

} // namespace

// The row and the state are held by reference and must outlive the group. Both callbacks are
// called without a test, so neither may be empty.
SuspensionGroup::SuspensionGroup(db::Connection& c, MemberRow& row, SuspensionEdit& state, std::function<QDate()> cashDate,
    std::function<void()> focusNext, QWidget* parent)
    : QGroupBox(QStringLiteral("Trancamento"), parent)
    , c_(c)
    , row_(row)
    , s_(state)
    , cashDate_(std::move(cashDate))
    , focusNext_(std::move(focusNext))
{
    setObjectName(QStringLiteral("GBTRANCAMENTO"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    grid->setSpacing(2);
    // edit() fetches the group's layout to place its widgets, so the grid must be installed by
    // now. Captions go in row 0 and the edits below them in row 1.
    start_ = edit(QStringLiteral("DBEDTDATA_TRANCAMENTO"), QStringLiteral("Trancamento"), 10, 0, 0);
    kept_ = edit(QStringLiteral("DBEDTPRAZO_TRANCAMENTO"), QStringLiteral("Liberado"), 10, 0, 1);
    credit_ = edit(QStringLiteral("DBEDTDIAS_TRANCAMENTO"), QStringLiteral("Dias crédito"), 5, 0, 2);
    term_ = edit(QStringLiteral("DBEDTDIASPRAZO"), QStringLiteral("Prazo Retorno"), 3, 0, 3);
    repasse_ = edit(QStringLiteral("DBEDTREPASSE"), QStringLiteral("Repasse"), 10, 0, 4);
    // Being read-only also takes these two out of the event filter's key and focus handling.
    for (QLineEdit* shown : { kept_, credit_ })
        shown->setReadOnly(true);
    lift_ = ui::glyphButton(this, QStringLiteral("SBATIVATRANCAMENTO"), QStringLiteral("Destrancamento"), QStyle::SP_MediaPlay);
    lift_->setText(QStringLiteral("Destrancamento"));
    lift_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    grid->addWidget(lift_, 1, 5);
    connect(lift_, &QToolButton::clicked, this, &SuspensionGroup::SBATIVATRANCAMENTOClick);
    // This comes last because it needs the edits and the button to exist.
    setEditing(false);
}

QLineEdit* SuspensionGroup::edit(const QString& name, const QString& caption, int maxLength, int row, int column)
{
    auto* grid = static_cast<QGridLayout*>(layout());
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    e->installEventFilter(this);
    grid->addWidget(new QLabel(caption, this), row, column);
    grid->addWidget(e, row + 1, column);
    return e;
}

void SuspensionGroup::showRow()
{
    // The masks go first: under one, an empty date would still show its blanks and slashes. The
    // next digit typed into an empty date puts the mask back.
    for (QLineEdit* e : { start_, kept_, repasse_ })
        e->setInputMask(QString());
    start_->setText(shownDate(row_.value(QStringLiteral("DATA_TRANCAMENTO"))));
    kept_->setText(shownDate(row_.value(QStringLiteral("PRAZO_TRANCAMENTO"))));
    repasse_->setText(shownDate(row_.value(QStringLiteral("REPASSE"))));
    // A null column shows as empty and a zero as 0, so a value never set differs from a credit of
    // no days.
    const auto number = [this](const char* column) {
        const QVariant v = row_.value(QString::fromLatin1(column));
        return v.isNull() ? QString() : QString::number(v.toInt());
    };
    credit_->setText(number("DIAS_TRANCAMENTO"));
    term_->setText(number("DIAS_PRAZO_TRANCAMENTO"));
}

// The kept period and the credit are left out because the start rule computes them straight into
// the row. An empty term is written as 0.
void SuspensionGroup::writeInto(MemberRow& r) const
{
    r.insert(QStringLiteral("DATA_TRANCAMENTO"), typedDate(start_));
    r.insert(QStringLiteral("REPASSE"), typedDate(repasse_));
    r.insert(QStringLiteral("DIAS_PRAZO_TRANCAMENTO"), term_->text().trimmed().toInt());
}

void SuspensionGroup::setEditing(bool editing)
{
    QString suspend, repasse;
    if (editing) {
        try {
            const QHash<QString, QString> rights
                = currentUserRights(c_, { QStringLiteral("C_TRANCAMENTO"), QStringLiteral("C_REPASSE") });
            suspend = rights.value(QStringLiteral("C_TRANCAMENTO"));
            repasse = rights.value(QStringLiteral("C_REPASSE"));
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
    }
    const bool group = editing && !isNao(suspend);
    // C_REPASSE counts only on top of C_TRANCAMENTO: without the group's own right, the term and
    // the repasse date stay locked too.
    const bool repasseAllowed = group && !isNao(repasse);
    // A start that already has its kept period is locked and ends through the lift button; one
    // still without a period can be corrected.
    start_->setEnabled(group && (blank(start_) || kept_->text().isEmpty()));
    for (QLineEdit* shown : { kept_, credit_ })
        shown->setEnabled(group);
    term_->setEnabled(repasseAllowed);
    repasse_->setEnabled(repasseAllowed);
    lift_->setEnabled(group);
}

QWidget* SuspensionGroup::firstTyped() const
{
    // isVisibleTo, unlike isVisible, also finds an edit while the window itself is not yet shown.
    for (QLineEdit* e : { start_, term_, repasse_ })
        if (e->isEnabled() && e->isVisibleTo(window()))
            return e;
    return nullptr;
}

void SuspensionGroup::focusAfterStart()
{
    // With the term open, the focus stays where Enter or the user took it.
    if (term_->isEnabled())
        return;
    if (repasse_->isEnabled())
        repasse_->setFocus();
    else
        focusNext_();
}

SuspensionStart SuspensionGroup::DBEDTDATA_TRANCAMENTOExit()
{
    if (blank(start_))
        start_->setInputMask(QString());
    // The rule reads the start from the row and not from the edit, so the edits must be written
    // first.
    writeInto(row_);
    // Refused stands until the rule answers, so a database error also sends the focus back to the
    // start date.
    SuspensionStart outcome = SuspensionStart::Refused;
    {
        ui::WaitCursor hourglass;
        try {
            const int wait
                = settingsdata::setting(c_, settingsdata::ParameterTable::Sacvar2, QStringLiteral("PRAZOTRANCAMENTO")).integer();
            outcome = leaveSuspensionStart(c_, row_, s_, cashDate_(), wait);
        } catch (const db::DbError& e) {
            ui::tableFailed(e, QStringLiteral("Receb"));
        }
    }
    // The edits are not refilled after a refusal, so the typed date stays there to be corrected.
    if (outcome == SuspensionStart::Refused) {
        start_->setFocus();
        return outcome;
    }
    showRow();
    if (outcome == SuspensionStart::Started) {
        term_->setEnabled(true);
        term_->setFocus();
        return outcome;
    }
    focusAfterStart();
    return outcome;
}

bool SuspensionGroup::startUnkept() const
{
    if (!start_->isEnabled())
        return false;
    const QDate typed = parseDate(start_->text());
    // A refusal leaves s_.start as it was: with 10/05 accepted and 12/05 then refused, the two
    // differ and the result is true. An equal date still counts as unkept while PRAZO is null.
    return typed.isValid() && (typed != s_.start || !s_.PRAZO.isValid());
}

void SuspensionGroup::SBATIVATRANCAMENTOClick()
{
    // The rule works on the row, so a term typed a moment ago has to be there: it decides whether
    // the credit still holds.
    writeInto(row_);
    if (!liftSuspension(row_, s_, cashDate_())) {
        start_->setFocus();
        return;
    }
    showRow();
    // The row keeps the lifted suspension's columns empty; the edits say so.
    credit_->clear();
    term_->clear();
    if (repasse_->isEnabled())
        repasse_->setFocus();
    else
        focusNext_();
}

// True means the key is swallowed; keys that type no text pass through.
bool SuspensionGroup::keyDropped(QLineEdit* e, QKeyEvent& key)
{
    if (!ui::typesText(key))
        return false;
    // A typed slash is dropped from a date as well, since the mask supplies its own.
    const QString keys = e == term_ ? QStringLiteral("0123456789 ") : QStringLiteral("0123456789");
    for (const QChar ch : key.text())
        if (!keys.contains(ch))
            return true;
    // The mask comes only with the first digit, so an untouched date looks empty. The key is then
    // let through: a 1 typed into an empty date shows as 1_/__/____.
    if (e != term_ && e->inputMask().isEmpty() && blank(e)) {
        e->setInputMask(kSuspensionDateMask);
        e->setCursorPosition(0);
    }
    return false;
}

void SuspensionGroup::enter(QLineEdit* e)
{
    if (e == start_) {
        if (blank(start_)) {
            start_->setInputMask(QString());
            start_->clear();
            row_.insert(QStringLiteral("DATA_TRANCAMENTO"), QVariant());
            kept_->clear();
        }
        // With the term locked there is no edit to move to, so the rule is run directly and finds
        // the next focus itself.
        if (term_->isEnabled())
            term_->setFocus(); // leaving runs the start rule
        else
            DBEDTDATA_TRANCAMENTOExit();
    } else if (e == term_) {
        if (repasse_->isEnabled())
            repasse_->setFocus();
        else
            focusNext_();
    } else if (e == repasse_) {
        // A blank repasse date is accepted, but one that cannot be read is told and keeps the
        // focus here.
        if (blank(repasse_)) {
            repasse_->setInputMask(QString());
            repasse_->clear();
        } else if (!parseDate(repasse_->text()).isValid()) {
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Data de Repasse"));
            return;
        }
        focusNext_();
    }
}

bool SuspensionGroup::eventFilter(QObject* watched, QEvent* event)
{
    auto* e = qobject_cast<QLineEdit*>(watched);
    if (!e || e->isReadOnly())
        return QGroupBox::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (ui::isEnter(*key)) {
            enter(e);
            return true;
        }
        return keyDropped(e, *key);
    }
    // leaving_ keeps the rule from starting again inside itself, since it moves the focus and can
    // open a message box.
    if (e == start_ && event->type() == QEvent::FocusOut && !leaving_) {
        // A message box taking the focus is no leaving of the field.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(event)->reason();
        // The test for enabled is needed because disabling an edit that has the focus also takes
        // the focus from it.
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason && start_->isEnabled()) {
            leaving_ = true;
            DBEDTDATA_TRANCAMENTOExit();
            leaving_ = false;
        }
    }
    ui::selectOnEntry(*e, *event);
    return QGroupBox::eventFilter(watched, event);
}

} // namespace qv::members
