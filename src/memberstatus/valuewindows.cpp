/*
 * Holds the windows that list members by one stored value or by an age range, and registers them
 * under their window names. One class, set up from a small table of texts, serves the message,
 * note, discount and e-mail queries, while a second serves ages. In both, accepted() checks what
 * was typed, query() and layout() supply the statement and the report, and afterRun() readies the
 * edits for another run. The age window keeps its rows in a scratch table: ABRE_TABELAS() makes
 * it, prepare() refills it from the range that accepted() stored, and done() drops it.
 */
#include "memberstatus/valuewindows.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/db/posting.h"
#include "platform/progress/progress.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/querywindow.h"
#include "platform/ui/widgets.h"
#include "shell/composer.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::memberstatus {
namespace {

// windowClass and edit become object names through fromLatin1, so they must stay plain ASCII; the
// other texts go through fromUtf8 and may carry accents. The pointers refer to string literals, so
// copies of the struct stay valid.
struct ValueWindowText {
    const char *windowClass, *caption, *box, *edit, *blank, *all;
};

ValueWindowText textOf(MemberValue value)
{
    switch (value) {
    case MemberValue::Message:
        return { "TFRMCONSULTAPORMENSAGEM", "Consulta por Mensagem(ns)", " Mensagem ", "EDTMENSAGEM", "inclui mensagem em branco",
            "Em branco para Todas" };
    case MemberValue::Note:
    case MemberValue::Discount:
        return { "TFRMCONSULTAPOROBS", "Consulta por Observação(ões) / Desconto(s)", " Observação ", "EDTOBS",
            "inclui observação em branco", "Em branco para Todas" };
    case MemberValue::Email:
        break;
    }
    // Email is answered after the switch so that every path returns; a new enumerator without a
    // case of its own would also get these texts.
    return { "TFRMCONSULTAPOREMAIL", "Consulta por Email", " Email ", "EDTEMAIL", "inclui email em  branco",
        "Em branco para Todos" };
}

// A box with a 40-character edit and the note beside it.
QLineEdit* criterionBox(QGroupBox* box, const char* name, const char* note, bool upper)
{
    auto* row = new QHBoxLayout(box);
    auto* edit = new QLineEdit(box);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaxLength(40);
    if (upper)
        ui::upperCaseAsTyped(edit);
    row->addWidget(edit, 1);
    row->addWidget(new QLabel(QString::fromUtf8(note), box));
    return edit;
}

} // namespace

ValueQueryWindow::ValueQueryWindow(db::Connection& c, const MemberQueryOptions& options, MemberValue value, QWidget* parent)
    : CriterionQueryWindow(c, options, QString::fromLatin1(textOf(value).windowClass), parent)
    , value_(value)
{
    const ValueWindowText t = textOf(value);
    setWindowTitle(QString::fromUtf8(t.caption));
    auto* layout = new QVBoxLayout(criterionArea());
    layout->setContentsMargins(0, 0, 0, 0);
    box_ = new QGroupBox(QString::fromUtf8(t.box), criterionArea());
    text_ = criterionBox(box_, t.edit, t.all, value != MemberValue::Email);
    text_->installEventFilter(this);
    layout->addWidget(box_);
    blanks_ = new QCheckBox(QString::fromUtf8(t.blank), criterionArea());
    blanks_->setObjectName(QStringLiteral("CBBRANCO"));
    layout->addWidget(blanks_);
    // The button belongs to the base window and is found by its object name, so renaming it there
    // would leave a null pointer here.
    auto* email = findChild<QPushButton*>(QStringLiteral("BBNEMAIL"));
    if (value == MemberValue::Message)
        email->hide();
    if (value == MemberValue::Email) {
        // The e-mail window's list is its own, plain one.
        email->disconnect(this);
        // The connection has to come after the disconnect, which removes every link from the
        // button to this window and would take this one too. Without the disconnect, a click would
        // also run whatever the base window had connected.
        connect(email, &QPushButton::clicked, this, &ValueQueryWindow::plainEmailList);
    }
    // A window asked for with Discount still starts as Note, in step with the unticked box and the
    // hidden discount edit.
    if (value_ == MemberValue::Note || value_ == MemberValue::Discount) {
        value_ = MemberValue::Note;
        discountBox_ = new QGroupBox(QStringLiteral(" Desconto(s) "), criterionArea());
        discount_ = criterionBox(discountBox_, "EDTDESCONTO", "Em branco para Todos", true);
        discount_->installEventFilter(this);
        layout->addWidget(discountBox_);
        discountBox_->hide();
        byDiscount_ = new QCheckBox(QStringLiteral("Desconto(s)"), criterionArea());
        byDiscount_->setObjectName(QStringLiteral("CBDESCONTO"));
        layout->addWidget(byDiscount_);
        // Only the discount mode offers the e-mail list.
        email->setVisible(false);
        // value_ is changed first because criterion() picks the edit from it, and the groups are
        // switched before the focus is set so that it lands on a visible edit.
        connect(byDiscount_, &QCheckBox::toggled, this, [this, email](bool on) {
            value_ = on ? MemberValue::Discount : MemberValue::Note;
            box_->setVisible(!on);
            discountBox_->setVisible(on);
            email->setVisible(on);
            criterion()->setFocus();
        });
    }
}

MemberValue ValueQueryWindow::value() const
{
    return value_;
}

// discount_ is never null when chosen here: value_ becomes Discount only through the check box,
// which exists only where that edit was made.
QLineEdit* ValueQueryWindow::criterion() const
{
    return value_ == MemberValue::Discount ? discount_ : text_;
}

// The statement is built only to learn whether the criterion is refused, then thrown away; query()
// builds it again from the same fields.
bool ValueQueryWindow::accepted()
{
    const auto built = valueQuery(value_, options_, criterion()->text(), blanks_->isChecked());
    if (const auto* bad = std::get_if<BadCriterion>(&built)) {
        MENSAGEM(kInfo, MENSAGENS(12), bad->detail);
        criterion()->setFocus();
        return false;
    }
    return true;
}

// A refused criterion gives an empty statement without a message, so accepted() has to come first
// for the user to be told.
db::BuiltQuery ValueQueryWindow::query(bool emailList) const
{
    const auto built = valueQuery(value_, options_, criterion()->text(), blanks_->isChecked(), emailList);
    return std::holds_alternative<db::BuiltQuery>(built) ? std::get<db::BuiltQuery>(built) : db::BuiltQuery {};
}

std::unique_ptr<report::Report> ValueQueryWindow::layout() const
{
    return valueLayout(value_, criterion()->text());
}

void ValueQueryWindow::afterRun()
{
    // The notes window keeps a note criterion; only the discount is cleared.
    if (discount_)
        discount_->clear();
    else
        text_->clear();
    criterion()->setFocus();
}

void ValueQueryWindow::plainEmailList()
{
    QStringList addresses;
    // A database error is only logged: addresses stays empty and the mailing is still offered. The
    // wait cursor lives inside the try block, so it is gone before that step.
    try {
        ui::WaitCursor wait;
        db::Query q = query(false).query(db_);
        q.exec();
        addresses = ui::plainAddresses(q);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    // The window may be destroyed while the mailing is offered; the guarded pointer then turns
    // null and the edits are left alone.
    const QPointer<ValueQueryWindow> self(this);
    shell::offerMailing(db_, addresses, this);
    if (!self)
        return;
    text_->clear();
    text_->setFocus();
}

void ValueQueryWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    criterion()->setFocus();
}

// Enter moves on to the video button, and returning true consumes the key, which could otherwise
// reach the dialog and press its default button.
bool ValueQueryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == text_ || watched == discount_) && event->type() == QEvent::KeyPress
        && ui::isEnter(*static_cast<QKeyEvent*>(event))) {
        video_->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- by age

TFRMCONSULTAPORIDADE::TFRMCONSULTAPORIDADE(db::Connection& c, const MemberQueryOptions& options, QWidget* parent)
    : CriterionQueryWindow(c, options, QStringLiteral("TFRMCONSULTAPORIDADE"), parent)
    , scratch_(std::make_unique<ui::WindowScratchTable>(c, ageScratchTable().name()))
{
    setWindowTitle(QStringLiteral("Consulta por Idade"));
    auto* layout = new QVBoxLayout(criterionArea());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(QStringLiteral(" Intervalo de Idade "), criterionArea());
    auto* row = new QHBoxLayout(box);
    const auto edit = [&](const char* name, const char* caption) {
        auto* e = new QLineEdit(box);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(3);
        ui::upperCaseAsTyped(e);
        e->installEventFilter(this);
        row->addWidget(new QLabel(QString::fromUtf8(caption), box));
        row->addWidget(e);
        return e;
    };
    first_ = edit("EDTIDADEINICIAL", "Idade Inicial ");
    last_ = edit("EDTIDADEFINAL", "Idade Final ");
    row->addStretch();
    layout->addWidget(box);
    marketing_ = new QCheckBox(QStringLiteral("Marketing"), criterionArea());
    marketing_->setObjectName(QStringLiteral("CBTELEFONE"));
    layout->addWidget(marketing_);
}

TFRMCONSULTAPORIDADE::~TFRMCONSULTAPORIDADE() = default;

bool TFRMCONSULTAPORIDADE::ABRE_TABELAS()
{
    return scratch_->create(ageScratchTable());
}

// Either refusal puts the focus on the first edit, even when the last age is the wrong one.
std::optional<AgeRange> TFRMCONSULTAPORIDADE::range()
{
    const auto typed = ageRange(first_->text(), last_->text());
    if (const auto* bad = std::get_if<BadCriterion>(&typed)) {
        MENSAGEM(kInfo, MENSAGENS(12), bad->detail);
        first_->setFocus();
        return std::nullopt;
    }
    return std::get<AgeRange>(typed);
}

bool TFRMCONSULTAPORIDADE::accepted()
{
    // range_ changes only on a valid entry. Typing 18 and 25 stores first = 18, last = 25, which
    // prepare(), layout() and emailAddresses() use even after the edits are cleared.
    const std::optional<AgeRange> r = range();
    if (r)
        range_ = *r;
    return r.has_value();
}

bool TFRMCONSULTAPORIDADE::prepare()
{
    try {
        ui::WaitCursor wait;
        refillAges(db_, options_, range_);
        return true;
    } catch (const db::DbError& e) {
        db::writeFailed(e, QStringLiteral("TempIdadeAlunos"));
        // reject() leads to done(), which drops the scratch table, so it is handed to
        // progress::later instead of being called in the middle of prepare().
        progress::later(this, [this] { reject(); });
        return false;
    }
}

// The flag is ignored because the addresses come from emailAddresses(); this statement reads the
// rows prepare() has put in the scratch table.
db::BuiltQuery TFRMCONSULTAPORIDADE::query(bool) const
{
    return ageListing(options_);
}

std::unique_ptr<report::Report> TFRMCONSULTAPORIDADE::layout() const
{
    return ageLayout(range_, marketing_->isChecked());
}

void TFRMCONSULTAPORIDADE::afterRun()
{
    first_->clear();
    last_->clear();
    first_->setFocus();
}

QStringList TFRMCONSULTAPORIDADE::emailAddresses()
{
    return ageAddresses(db_, options_, range_);
}

void TFRMCONSULTAPORIDADE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    first_->setFocus();
}

// Enter fills an empty first age with 0 and an empty last age with 100, so pressing it twice gives
// 0 to 100. The comparison here is only an early check: 120 followed by an empty last age becomes
// 120 to 100 and passes, and text that is no number counts as 0. The full check is ageRange(),
// called from accepted().
bool TFRMCONSULTAPORIDADE::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == first_ || watched == last_) && event->type() == QEvent::KeyPress
        && ui::isEnter(*static_cast<QKeyEvent*>(event))) {
        if (watched == first_) {
            if (first_->text().trimmed().isEmpty())
                first_->setText(QStringLiteral("0"));
            last_->setFocus();
            return true;
        }
        if (last_->text().trimmed().isEmpty())
            last_->setText(QStringLiteral("100"));
        else if (last_->text().trimmed().toInt() < first_->text().trimmed().toInt()) {
            // The focus stays on the last age, so it can be corrected at once.
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Idade Inicial maior que Final"));
            return true;
        }
        // The button is enabled before it gets the focus, as Qt gives none to a disabled widget.
        video_->setEnabled(true);
        print_->setEnabled(true);
        video_->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// QDialog's accept() and reject() both end here, so either way of closing drops the table. It goes
// before the base call, which emits finished().
void TFRMCONSULTAPORIDADE::done(int result)
{
    scratch_->drop();
    QDialog::done(result);
}

void registerValueWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMCONSULTAPORIDADE"), openedQueryWindow<TFRMCONSULTAPORIDADE>());
    // Discount has no entry of its own, being reached through the check box of the notes window.
    const struct {
        const char* name;
        MemberValue value;
    } windowsOf[] = { { "TFRMCONSULTAPORMENSAGEM", MemberValue::Message }, { "TFRMCONSULTAPOROBS", MemberValue::Note },
        { "TFRMCONSULTAPOREMAIL", MemberValue::Email } };
    for (const auto& w : windowsOf) {
        // The lambda outlives this function and its local array, so it captures a copy of the
        // value and not the loop reference. memberQueryOptions() is called inside it, so the
        // options are fetched at each opening and not at registration.
        const MemberValue value = w.value;
        windows.add(QString::fromLatin1(w.name),
            [value](ui::WindowContext& c) { return new ValueQueryWindow(c.db, memberQueryOptions(), value); });
    }
}

} // namespace qv::memberstatus
