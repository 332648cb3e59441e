/*
 * Supplies the shared parts of windows that pick members: the photo box, the link between search
 * panel and grid, saving one control value, and the choice of a first and last member.
 * MemberRangePick runs that choice in steps, and the enabled state of the fields is its only
 * record of the step reached. Typing goes through firstEnter and lastEnter, a choice from the list
 * through pick, and both ways end in chosen, which locks the range and opens preview and print.
 * startOver unlocks the fields again.
 */
#include "members/memberpick.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "members/memberlistgrid.h"
#include "members/membernumbers.h"
#include "members/membersearchpanel.h"
#include "members/photostore.h"
#include "platform/db/posting.h"
#include "platform/db/transaction.h"
#include "platform/ui/entry.h"
#include "platform/ui/messagebox.h"
#include "settingsdata/parameterrow.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::members {
namespace {

// A list that cannot be read is logged; the window goes on.
template <typename F> void logged(F&& move)
{
    // Only db::DbError is caught, and the action stops at the point where it threw; other
    // exceptions pass through to the caller.
    try {
        move();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
}

} // namespace

void showMemberPhoto(db::Connection& c, QLabel* image, const QString& matricula)
{
    QByteArray bytes;
    // A failed read leaves bytes empty, so the member is shown as one without a photo.
    logged([&] { bytes = memberPhoto(c, matricula); });
    // Cleared first so that the previous member's picture cannot remain when the new bytes are not
    // a readable image; the label is then visible but blank.
    image->clear();
    image->setVisible(!bytes.isEmpty());
    const QImage picture = QImage::fromData(bytes);
    if (!picture.isNull())
        image->setPixmap(QPixmap::fromImage(picture));
}

// The label is handed back through image and belongs to the box, so it is deleted with it. Its
// size is fixed and the picture is stretched to fill it, whatever its proportions.
QGroupBox* memberPhotoBox(QWidget* parent, QSize size, QLabel*& image)
{
    auto* box = new QGroupBox(QStringLiteral("Foto"), parent);
    auto* layout = new QVBoxLayout(box);
    image = new QLabel(box);
    image->setObjectName(QStringLiteral("Image1"));
    image->setFixedSize(size);
    image->setScaledContents(true);
    // A member without a photo leaves the frame as it stands.
    QSizePolicy keep = image->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    image->setSizePolicy(keep);
    layout->addWidget(image);
    layout->addStretch(1);
    return box;
}

// The connections end when context is destroyed. The grid is captured as a bare pointer, so it
// must live as long as context and search can still deliver signals. Errors from choose are not
// caught here, unlike those of the grid moves.
void followSearch(
    MemberSearchPanel* search, MemberListGrid* grid, QObject* context, const std::function<void(const QString&)>& choose)
{
    QObject::connect(search, &MemberSearchPanel::orderChanged, context, [grid](MemberOrder order) {
        // The order is set before moving, because the first member depends on it.
        grid->list().setOrder(order);
        logged([grid] { grid->toFirst(); });
    });
    QObject::connect(
        search, &MemberSearchPanel::positioned, context, [grid](const QString& m) { logged([grid, &m] { grid->standOn(m); }); });
    QObject::connect(search, &MemberSearchPanel::selected, context, choose);
    QObject::connect(grid, &MemberListGrid::chosen, context, choose);
}

// True only after the commit. A database error at any step, opening the row included, is passed to
// writeFailed and gives false, so the caller can tell that the value was not saved.
bool saveControlText(db::Connection& c, const QString& column, const QString& text)
{
    try {
        settingsdata::ParameterRow row(c, settingsdata::ParameterTable::Sacvar);
        row.open();
        row.setValue(column, text);
        db::Transaction t(c);
        row.post();
        t.commit();
    } catch (const db::DbError& e) {
        db::writeFailed(e, QStringLiteral("Controle"));
        return false;
    }
    return true;
}

QLineEdit* memberNumberEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // The length limit keeps a typed number within the width that padding brings it to.
    e->setMaxLength(kMemberNumberWidth);
    e->setFixedWidth(100);
    return e;
}

QLabel* memberNameLabel(QWidget* parent, const QString& name, int minimumWidth)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(minimumWidth);
    l->setStyleSheet(QStringLiteral("color: #000080; font-weight: bold;"));
    return l;
}

MemberRangeFields addMemberRange(QWidget* parent, QGridLayout* grid, int nameWidth, QObject* owner)
{
    const MemberRangeFields f { memberNumberEdit(parent, QStringLiteral("EDTCODIGOINICIAL")),
        memberNumberEdit(parent, QStringLiteral("EDTCODIGOFINAL")),
        memberNameLabel(parent, QStringLiteral("LBLDESCRICAOINICIAL"), nameWidth),
        memberNameLabel(parent, QStringLiteral("LBLDESCRICAOFINAL"), nameWidth) };
    grid->addWidget(new QLabel(QStringLiteral("Matrícula Inicial "), parent), 0, 0);
    grid->addWidget(f.first, 0, 1);
    grid->addWidget(f.firstName, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Matrícula Final "), parent), 1, 0);
    grid->addWidget(f.last, 1, 1);
    grid->addWidget(f.lastName, 1, 2);
    // Both edits send their events to owner first, so its eventFilter must handle them; owner must
    // be in the same thread as the edits.
    f.first->installEventFilter(owner);
    f.last->installEventFilter(owner);
    return f;
}

MemberRangePick::MemberRangePick(
    db::Connection& c, const MemberRangeFields& fields, MemberListGrid* grid, NameOf nameOf, QWidget* preview, QWidget* print)
    : c_(c)
    , f_(fields)
    , grid_(grid)
    , nameOf_(std::move(nameOf))
    , preview_(preview)
    , print_(print)
{
}

std::optional<QString> MemberRangePick::lastNumber() const
{
    // The highest number, whatever order the grid is showing.
    return grid_->list().last();
}

// Accepts the range's first member. Empty text takes the first of the list; a typed number is
// padded, so "25" is looked up as 0000000025. Any failure leaves the field enabled, and the range
// stays at this step.
void MemberRangePick::firstEnter()
{
    try {
        const QString typed = f_.first->text().trimmed();
        const QString number
            = typed.isEmpty() ? grid_->list().first().value_or(QString()) : ui::padLeft(typed, kMemberNumberWidth);
        // An empty list gives an empty number, which is treated like an unknown member without
        // calling nameOf_.
        const std::optional<QString> name = number.isEmpty() ? std::nullopt : nameOf_(number);
        if (!name) {
            MENSAGEM(kInfo, MENSAGENS(15));
            f_.first->clear();
            return;
        }
        f_.first->setText(number);
        f_.firstName->setText(*name);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return;
    }
    // Disabling the first field marks this step as done: pick reads that state to know which end
    // comes next. The last field must be enabled before it can take the focus.
    f_.first->setEnabled(false);
    f_.last->setEnabled(true);
    f_.last->setFocus();
}

// Accepts the range's last member and finishes the choice through chosen. Each early return after
// a refusal or an error skips that call, so preview and print are not enabled.
void MemberRangePick::lastEnter()
{
    try {
        const QString typed = f_.last->text().trimmed();
        if (typed.isEmpty()) {
            const auto number = lastNumber();
            if (!number)
                return;
            f_.last->setText(*number);
            // A missing name does not stop the highest number; the label just stays blank, whereas
            // a typed number without a name is refused below.
            f_.lastName->setText(nameOf_(*number).value_or(QString()));
            chosen();
            return;
        }
        const QString number = ui::padLeft(typed, kMemberNumberWidth);
        // Compared as numbers. With first 0000000030, a typed 25 is refused, while 30 passes and
        // gives a range of one member.
        if (number.toLongLong() < f_.first->text().toLongLong()) {
            MENSAGEM(kInfo, MENSAGENS(17));
            f_.last->clear();
            return;
        }
        const std::optional<QString> name = nameOf_(number);
        if (!name) {
            MENSAGEM(kInfo, MENSAGENS(15));
            f_.last->clear();
            f_.last->setFocus();
            return;
        }
        f_.last->setText(number);
        f_.lastName->setText(*name);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return;
    }
    chosen();
}

// A member chosen from the list becomes the first end while the first field is enabled, and the
// last end after that. The name comes from the caller, so nothing is looked up here.
void MemberRangePick::pick(const QString& matricula, const QString& name)
{
    if (f_.first->isEnabled()) {
        f_.first->setText(matricula);
        f_.firstName->setText(name);
        f_.first->setEnabled(false);
        f_.last->setEnabled(true);
        f_.last->setFocus();
        return;
    }
    // As in lastEnter, the last may equal the first but not come before it; a refusal leaves the
    // first end in place for another choice.
    if (matricula.toLongLong() < f_.first->text().toLongLong()) {
        MENSAGEM(kInfo, MENSAGENS(17));
        f_.last->clear();
        f_.lastName->clear();
        f_.last->setFocus();
        return;
    }
    f_.last->setText(matricula);
    f_.lastName->setText(name);
    chosen();
}

// Completes both ends without the Enter steps and without locking any field. An empty end is taken
// from the list, with its name; a typed one is only padded, and its name label stays as it was.
// With an empty list the ends stay empty and the result is still true.
bool MemberRangePick::fillEnds()
{
    try {
        const QString first = f_.first->text().trimmed();
        if (first.isEmpty()) {
            const auto lowest = grid_->list().first();
            f_.first->setText(lowest.value_or(QString()));
            f_.firstName->setText(lowest ? nameOf_(*lowest).value_or(QString()) : QString());
        } else {
            f_.first->setText(ui::padLeft(first, kMemberNumberWidth));
        }
        const QString last = f_.last->text().trimmed();
        if (last.isEmpty()) {
            const auto highest = lastNumber();
            f_.last->setText(highest.value_or(QString()));
            f_.lastName->setText(highest ? nameOf_(*highest).value_or(QString()) : QString());
        } else {
            f_.last->setText(ui::padLeft(last, kMemberNumberWidth));
        }
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        // An error on the last end leaves the first one already filled in.
        return false;
    }
    return true;
}

// With the first field enabled again, the next pick sets the first end. Preview and print keep
// their current state.
void MemberRangePick::startOver()
{
    for (QLineEdit* e : { f_.first, f_.last }) {
        e->clear();
        e->setEnabled(true);
    }
    f_.firstName->clear();
    f_.lastName->clear();
    grid_->setEnabled(true);
    // The fields and the grid are already reset by now, so a failed read is only logged.
    try {
        grid_->toFirst();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
}

// Freezes the last field and the grid so the range cannot change under the preview. The button is
// enabled before setFocus, since a disabled widget does not take the focus.
void MemberRangePick::chosen()
{
    f_.last->setEnabled(false);
    grid_->setEnabled(false);
    preview_->setEnabled(true);
    print_->setEnabled(true);
    preview_->setFocus();
}

} // namespace qv::members
