/*
 * Shows a small search bar that switches between typing a number and typing a name, and reports
 * the switch and the giving up as signals. It holds no employee list: its owner matches the
 * typing, handles Enter and calls choose() on opening, which brings colours, length limit and mode
 * into line. rowOfNumber is the exact lookup an owner runs on its own rows.
 */
#include "staff/employeesearch.h"

#include "core/messages.h"
#include "platform/ui/widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace qv::staff {

EmployeeSearchPanel::EmployeeSearchPanel(QWidget* parent, const QString& backHint)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("PNLPROCURA"));
    auto* row = new QHBoxLayout(this);
    byNumber_ = new QToolButton(this);
    byNumber_->setObjectName(QStringLiteral("PNLMATRICULA"));
    byNumber_->setText(QStringLiteral("Matrícula"));
    byName_ = new QToolButton(this);
    byName_->setObjectName(QStringLiteral("PNLNOME"));
    byName_->setText(QStringLiteral("Nome"));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QStringLiteral("EDTMATRICULA"));
    ui::upperCaseAsTyped(edit_);
    digits_ = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), edit_);
    letters_
        = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z ÀÁÂÃÇÉÊÍÓÔÕÚÛÜàáâãçéêíóôõúûü]*")), edit_);
    auto* back = ui::glyphButton(this, QStringLiteral("BBNCANCELAP"), backHint, QStyle::SP_ArrowBack);
    row->addWidget(byNumber_);
    row->addWidget(byName_);
    row->addWidget(edit_, 1);
    row->addWidget(back);
    connect(byNumber_, &QToolButton::clicked, this, [this] { choose(true); });
    connect(byName_, &QToolButton::clicked, this, [this] { choose(false); });
    // The panel hides before the signal, so the owner's handler finds it closed.
    connect(back, &QToolButton::clicked, this, [this] {
        hide();
        emit returned();
    });
    hide();
}

void EmployeeSearchPanel::choose(bool numberMode)
{
    numberMode_ = numberMode;
    const QString on = QStringLiteral("background: #00a000; color: white"),
                  off = QStringLiteral("background: #c00000; color: white");
    byNumber_->setStyleSheet(numberMode ? on : off);
    byName_->setStyleSheet(numberMode ? off : on);
    // Emptied first, so that text typed in one mode does not stay under the limits of the other.
    edit_->clear();
    edit_->setMaxLength(numberMode ? 10 : 35);
    if (restrictKeys_)
        edit_->setValidator(numberMode ? digits_ : letters_);
    // Sent last: the owner's handler already sees the new mode and an empty edit.
    emit chosen(numberMode);
}

bool EmployeeSearchPanel::refuseEmpty() const
{
    if (!edit_->text().trimmed().isEmpty())
        return false;
    if (numberMode_)
        MENSAGEM(kInfo, MENSAGENS(15));
    else
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Nome!"));
    return true;
}

void EmployeeSearchPanel::found(const QString& matricula, const QString& name)
{
    // setText does not send textEdited, so this starts no new search in the owner.
    edit_->setText(matricula + QStringLiteral(" - ") + name);
}

int rowOfNumber(const QList<QVariantHash>& rows, const QString& number)
{
    if (number.isEmpty())
        return -1;
    // Texts are compared whole: "45" does not find "0000000045", so pad first.
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).value(QStringLiteral("MATRICULA")).toString() == number)
            return i;
    return -1;
}

} // namespace qv::staff
