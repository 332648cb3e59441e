/*
 * Turns what is typed in a small bar into a member look-up and passes the result to the owning
 * window as signals. Each mode setter starts from setNumberMode, which resets the mode flags, the
 * edit and the colours, so a special mode must raise its own flag after that call. A key passes
 * eventFilter first; the changed text then moves the owner's list through textChanged, and Enter
 * settles on one member in enter. Both paths share current_, the last member reached.
 */
#include "members/membersearchpanel.h"

#include "core/messages.h"
#include "members/membernumbers.h"
#include "platform/ui/entry.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace qv::members {

// The space is not a letter here; keyAllowed lets it through by itself.
bool nameLetter(QChar c)
{
    static const QString accented = QStringLiteral("ÀÁÂÃÇÉÊÍÓÔÕÚÛÜàáâãçéêíóôõúûü");
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || accented.contains(c);
}

// Border and padding add up to the same in both states, 1 + 8 = 3 + 6 px across and 1 + 3 = 3 + 1
// px down, so change them together or the caption jumps on focus.
void paintModePanel(QPushButton* panel, bool chosen)
{
    // The focus framed in black, the text standing where it stood.
    panel->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: 1px solid #606060; "
                                        "padding: 3px 8px; font-weight: bold; } "
                                        "QPushButton:focus { border: 3px solid black; padding: 1px 6px; }")
                             .arg(chosen ? QStringLiteral("#008000") : QStringLiteral("#c00000")));
}

MemberSearchPanel::MemberSearchPanel(db::Connection& c, QWidget* parent)
    : QFrame(parent)
    , list_(c)
{
    setObjectName(QStringLiteral("PNLPROCURA"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    numberPanel_ = new QPushButton(QStringLiteral("Matrícula"), this);
    numberPanel_->setObjectName(QStringLiteral("PNLMATRICULA"));
    namePanel_ = new QPushButton(QStringLiteral("Nome"), this);
    namePanel_->setObjectName(QStringLiteral("PNLNOME"));
    // Reached by Tab and pressed with Space or Enter; a click leaves the focus in the edit.
    for (QPushButton* p : { numberPanel_, namePanel_ })
        p->setFocusPolicy(Qt::TabFocus);
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("EDTPROCURA"));
    edit_->setMinimumWidth(260);
    edit_->installEventFilter(this);
    return_ = ui::glyphButton(this, QStringLiteral("BBNRETORNA"), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
    row->addWidget(numberPanel_);
    row->addWidget(namePanel_);
    row->addWidget(edit_, 1);
    row->addWidget(return_);
    connect(numberPanel_, &QPushButton::clicked, this, [this] { setNumberMode(true); });
    connect(namePanel_, &QPushButton::clicked, this, [this] { setNumberMode(false); });
    connect(edit_, &QLineEdit::textChanged, this, &MemberSearchPanel::textChanged);
    connect(return_, &QToolButton::clicked, this, [this] {
        hide();
        emit returned();
    });
    // Comes after every widget is made because it paints the panels and empties the edit. Its
    // orderChanged goes out before an owner can have connected, so the owner sets its own first
    // order.
    setNumberMode(true);
    hide();
}

QPushButton* MemberSearchPanel::addDateMode(const QString& column, const QString& caption, const QString& name)
{
    list_.setDateColumn(column);
    datePanel_ = new QPushButton(caption, this);
    datePanel_->setObjectName(name);
    datePanel_->setFocusPolicy(Qt::TabFocus);
    // Index 2 is the place right after "Nome". addCpfMode uses the same index, so of the two the
    // panel added last stands first.
    static_cast<QHBoxLayout*>(layout())->insertWidget(2, datePanel_);
    connect(datePanel_, &QPushButton::clicked, this, &MemberSearchPanel::setDateMode);
    paintModePanel(datePanel_, false);
    return datePanel_;
}

// The owner hears orderChanged twice, first with Name from setNumberMode and then with Date; the
// last one holds.
void MemberSearchPanel::setDateMode()
{
    setNumberMode(false);
    dateMode_ = true;
    paintModePanel(namePanel_, false);
    paintModePanel(datePanel_, true);
    list_.setOrder(MemberOrder::Date);
    emit orderChanged(MemberOrder::Date);
}

void MemberSearchPanel::hideReturn()
{
    return_->hide();
}

void MemberSearchPanel::stayOpen()
{
    show();
    edit_->clear();
    edit_->setFocus();
}

// The member given here is what Enter falls back on when a name finds nobody; leaving it out
// empties current_ and switches that fallback off.
void MemberSearchPanel::open(bool numberMode, const QString& current)
{
    current_ = current;
    setNumberMode(numberMode);
    show();
    raise();
    edit_->setFocus();
}

void MemberSearchPanel::addCpfMode()
{
    if (cpfPanel_)
        return;
    cpfPanel_ = new QPushButton(QStringLiteral("CPF"), this);
    cpfPanel_->setObjectName(QStringLiteral("PNLCPF"));
    cpfPanel_->setFocusPolicy(Qt::TabFocus);
    static_cast<QHBoxLayout*>(layout())->insertWidget(2, cpfPanel_);
    connect(cpfPanel_, &QPushButton::clicked, this, &MemberSearchPanel::setCpfMode);
    paintModePanel(cpfPanel_, false);
}

// Builds on number mode so that keyAllowed takes digits only. numberMode_ therefore stays true,
// and code that tells the two apart must test cpfMode_ first.
void MemberSearchPanel::setCpfMode()
{
    setNumberMode(true);
    cpfMode_ = true;
    paintModePanel(numberPanel_, false);
    paintModePanel(cpfPanel_, true);
    edit_->setMaxLength(11);
    list_.setOrder(MemberOrder::Cpf);
    emit orderChanged(list_.order());
}

void MemberSearchPanel::setNumberMode(bool numberMode)
{
    numberMode_ = numberMode;
    cpfMode_ = false;
    dateMode_ = false;
    if (datePanel_)
        paintModePanel(datePanel_, false);
    paintModePanel(numberPanel_, numberMode);
    paintModePanel(namePanel_, !numberMode);
    if (cpfPanel_)
        paintModePanel(cpfPanel_, false);
    // Emptied with signals off, so nobody listening to the edit takes a mode switch for typing,
    // and before the new limit, so a long name is not cut to a number's width.
    edit_->blockSignals(true);
    edit_->clear();
    edit_->blockSignals(false);
    edit_->setMaxLength(numberMode ? kMemberNumberWidth : 35);
    list_.setOrder(numberMode ? MemberOrder::Number : MemberOrder::Name);
    emit orderChanged(list_.order());
    if (isVisible())
        edit_->setFocus();
}

bool MemberSearchPanel::keyAllowed(const QString& typed) const
{
    if (dateMode_)
        return true;
    for (const QChar c : typed) {
        // isDigit also accepts digits of other scripts; the bound of 128 keeps 0 to 9 alone. One
        // refused character refuses the whole key.
        const bool ok = c == u' ' || (numberMode_ ? c.isDigit() && c.unicode() < 128 : nameLetter(c));
        if (!ok)
            return false;
    }
    return true;
}

bool MemberSearchPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (ui::isEnter(*key)) {
            enter();
            return true;
        }
        // Only keys that type text are tested, so arrows, Backspace and Tab still reach the edit.
        if (ui::typesText(*key) && !keyAllowed(key->text()))
            return true;
    }
    if (watched == edit_)
        ui::selectOnEntry(*edit_, *event);
    return QFrame::eventFilter(watched, event);
}

void MemberSearchPanel::textChanged(const QString& text)
{
    // A CPF is looked up whole, on Enter.
    if (text.trimmed().isEmpty() || cpfMode_ || dateMode_)
        return;
    try {
        const auto found = numberMode_ ? list_.byNumber(text) : list_.byNamePrefix(text);
        if (!found)
            return; // the list stays where it was
        // Stored before the signal, so a slot that reads current() sees the new member.
        current_ = *found;
        emit positioned(current_);
    } catch (const db::DbError&) {
        // A look-up that fails while typing leaves the list where it is; Enter tells.
    }
}

void MemberSearchPanel::enter()
{
    const QString text = edit_->text();
    if (dateMode_)
        return;
    if (text.trimmed().isEmpty()) {
        if (numberMode())
            MENSAGEM(kInfo, MENSAGENS(20));
        else
            MENSAGEM(kInfo, MENSAGENS(12), cpfMode_ ? QStringLiteral("CPF") : QStringLiteral("Nome"));
        edit_->setFocus();
        return;
    }
    std::optional<QString> found;
    try {
        // CPF is asked first because numberMode_ is true in that mode as well.
        found = cpfMode_ ? list_.byCpf(text) : numberMode_ ? list_.byNumber(text) : list_.byNamePrefix(text);
    } catch (const db::DbError& e) {
        ui::tableFailed(e, list_.table());
        return;
    }
    // A name the list has no match for takes the member the typing stood on;
    // a number must be one member's exactly.
    if (!found && !numberMode_ && !current_.isEmpty())
        found = current_;
    // Must come before the general refusal, which would treat a CPF as an unknown number.
    if (!found && cpfMode_) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("CPF não Cadastrado!!!"));
        edit_->clear();
        edit_->setFocus();
        return;
    }
    if (!found) {
        MENSAGEM(kInfo, MENSAGENS(numberMode_ ? unknownNumberMessage_ : 15));
        if (numberMode_ && clearUnknownNumber_)
            edit_->clear();
        edit_->setFocus();
        edit_->selectAll();
        return;
    }
    current_ = *found;
    // Hidden before the signal, so an owner that calls stayOpen() from its slot ends with the
    // panel showing.
    hide();
    emit selected(current_);
}

} // namespace qv::members
