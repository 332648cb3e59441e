/*
 * Lays out the window shared by the member reports and carries out a run: the typed number is
 * padded, the period checked, and the document of the derived report's build handed to runReport.
 * Enter in the member edit pads the number and moves on to the video button.
 */
#include "finance/memberreportwindow.h"

#include "members/membernumbers.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::finance {

// The pattern also accepts an empty text and blanks, so whoever reads the edit must trim it before
// padding the number.
QLineEdit* memberNumberEdit(QWidget* parent)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("Edtmatricula"));
    e->setMaxLength(10);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), e));
    return e;
}

MemberPeriodReport::MemberPeriodReport(db::Connection& c, const QString& name, const QString& caption, const QStringList& filters,
    const QString& orderTitle, const QStringList& orders, QWidget* parent)
    : QWidget(parent, Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
{
    setObjectName(name);
    setWindowTitle(caption);
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* member = new QVBoxLayout;
    member->addWidget(new QLabel(QStringLiteral("Procura Matrícula"), this));
    matricula_ = memberNumberEdit(this);
    member->addWidget(matricula_);
    member->addStretch();
    top->addLayout(member);
    // Creates period_, which the lines below use; the group must therefore be made before the
    // defaults are set.
    top->addWidget(ui::periodGroup(this, period_, ui::PeriodRules::titledAndCleared()));
    main->addLayout(top);
    choices_ = new QHBoxLayout;
    filtro_ = new ui::RadioGroup(this, QStringLiteral("RGFILTRO"), QStringLiteral(" Filtro por "), filters);
    ordenado_ = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), orderTitle, orders);
    choices_->addWidget(filtro_);
    choices_->addWidget(ordenado_);
    main->addLayout(choices_);
    buttons_ = reportwindow::reportButtons(this);
    main->addLayout(buttons_.row());
    period_->setDefaults();
    period_->next = [this]() -> QWidget* { return buttons_.video; };
    connect(matricula_, &QLineEdit::returnPressed, this, [this] {
        if (!matricula_->text().trimmed().isEmpty())
            matricula_->setText(members::padMemberNumber(matricula_->text().trimmed()));
        buttons_.video->setFocus();
    });
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
    matricula_->setFocus();
}

void MemberPeriodReport::VIDEO_IMPRESSORA(const QString& kind)
{
    const QString typed = matricula_->text().trimmed();
    // Padded here too, since a click on a button does not pass through returnPressed. An empty
    // text stays empty, which build takes as every member.
    const QString number = typed.isEmpty() ? QString() : members::padMemberNumber(typed);
    // A refused period ends the run with the member number still in the edit.
    if (!period_->check())
        return;
    // The window may be destroyed while the report is up; the pointer is then null and the members
    // must not be touched.
    const QPointer<MemberPeriodReport> self(this);
    reportwindow::runReport(this, kind, { buttons_.runButtons(), QStringLiteral("Formarecebe") },
        [&]() -> std::optional<report::Document> { return build(number); });
    if (!self)
        return;
    matricula_->clear();
    matricula_->setFocus();
}

} // namespace qv::finance
