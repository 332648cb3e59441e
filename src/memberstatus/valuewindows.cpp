#include "memberstatus/valuewindows.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/ui/entry.h"
#include "platform/ui/querywindow.h"
#include "platform/ui/widgets.h"
#include "shell/composer.h"
#include "shell/functionwindows.h"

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

struct ValueWindowText {
    const char *windowClass, *caption, *box, *edit, *blank, *all;
};

ValueWindowText textOf(MemberValue value)
{
    switch (value) {
    case MemberValue::Message:
        return {"TFRMCONSULTAPORMENSAGEM", "Consulta por Mensagem(ns)", " Mensagem ", "EDTMENSAGEM", "inclui mensagem em branco",
                "Em branco para Todas"};
    case MemberValue::Note:
    case MemberValue::Discount:
        return {"TFRMCONSULTAPOROBS", "Consulta por Observação(ões) / Desconto(s)", " Observação ", "EDTOBS", "inclui observação em branco",
                "Em branco para Todas"};
    case MemberValue::Email:
        break;
    }
    return {"TFRMCONSULTAPOREMAIL", "Consulta por Email", " Email ", "EDTEMAIL", "inclui email em  branco", "Em branco para Todos"};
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
    : CriterionQueryWindow(c, options, QString::fromLatin1(textOf(value).windowClass), parent), value_(value)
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
    auto* email = findChild<QPushButton*>(QStringLiteral("BBNEMAIL"));
    if (value == MemberValue::Message)
        email->hide();
    if (value == MemberValue::Email) {
        // The e-mail window's list is its own, plain one.
        email->disconnect(this);
        connect(email, &QPushButton::clicked, this, &ValueQueryWindow::plainEmailList);
    }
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
        connect(byDiscount_, &QCheckBox::toggled, this, [this, email](bool on) {
            value_ = on ? MemberValue::Discount : MemberValue::Note;
            box_->setVisible(!on);
            discountBox_->setVisible(on);
            email->setVisible(on);
            criterion()->setFocus();
        });
    }
}

MemberValue ValueQueryWindow::value() const { return value_; }

QLineEdit* ValueQueryWindow::criterion() const { return value_ == MemberValue::Discount ? discount_ : text_; }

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

db::BuiltQuery ValueQueryWindow::query(bool emailList) const
{
    const auto built = valueQuery(value_, options_, criterion()->text(), blanks_->isChecked(), emailList);
    return std::holds_alternative<db::BuiltQuery>(built) ? std::get<db::BuiltQuery>(built) : db::BuiltQuery{};
}

std::unique_ptr<report::Report> ValueQueryWindow::layout() const { return valueLayout(value_, criterion()->text()); }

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
    try {
        ui::WaitCursor wait;
        db::Query q = query(false).query(db_);
        q.exec();
        addresses = ui::plainAddresses(q);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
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

bool ValueQueryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == text_ || watched == discount_) && event->type() == QEvent::KeyPress
        && ui::isEnter(*static_cast<QKeyEvent*>(event))) {
        video_->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void registerValueWindows(shell::FunctionWindows& windows)
{
    const struct {
        const char* name;
        MemberValue value;
    } windowsOf[] = {{"TFRMCONSULTAPORMENSAGEM", MemberValue::Message},
                     {"TFRMCONSULTAPOROBS", MemberValue::Note},
                     {"TFRMCONSULTAPOREMAIL", MemberValue::Email}};
    for (const auto& w : windowsOf) {
        const MemberValue value = w.value;
        windows.add(QString::fromLatin1(w.name),
                    [value](shell::WindowContext& c) { return new ValueQueryWindow(c.db, memberQueryOptions(), value); });
    }
}

} // namespace qv::memberstatus
