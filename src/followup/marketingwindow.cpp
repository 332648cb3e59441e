/*
 * Collects a member of staff, an outcome, one of six member lists and a period, and runs the
 * marketing report for them. The constructor adds its two own controls to those of
 * StaffPeriodReport, and eventFilter leads the Enter key through the fields. VIDEO_IMPRESSORA
 * copies the controls into a MarketingChoice and gives runReport a callback that builds the
 * document with marketingDocument; the outcome decides where the focus goes next.
 */
#include "followup/marketingwindow.h"

#include "followup/telecall.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/entry.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::followup {
TFRMREGESTORMARKETING::TFRMREGESTORMARKETING(db::Connection& c, QWidget* parent)
    : reports::StaffPeriodReport(c, QStringLiteral("TFRMREGESTORMARKETING"), QStringLiteral("Gestor de Marketing - Relatórios"),
        QStringLiteral("Imprime"), reports::intervalRules(), true, parent)
{
    staff_->setObjectName(QStringLiteral("CBUSUARIOS"));
    ui::pickOnly(staff_);
    auto* box = new QVBoxLayout;
    box->addWidget(new QLabel(QStringLiteral("Situação"), this));
    situation_ = new QComboBox(this);
    situation_->setObjectName(QStringLiteral("CBSITUACAO"));
    situation_->addItem(QStringLiteral("Todas"));
    situation_->addItems(outcomes());
    ui::pickOnly(situation_);
    situation_->installEventFilter(this);
    box->addWidget(situation_);
    box->addStretch();
    options_->addLayout(box);
    // The captions stand in the order of MarketingList, since the index is cast straight to it:
    // "Novos" is index 2, MarketingList::New.
    list_ = new ui::RadioGroup(this, QStringLiteral("RGTIPOALUNO"), QStringLiteral(" Alunos / Visitantes"),
        { QStringLiteral("Ausentes"), QStringLiteral("Evasão"), QStringLiteral("Novos"), QStringLiteral("Retornos"),
            QStringLiteral("Visitantes"), QStringLiteral("Inadimplentes") },
        0, 2);
    options_->addWidget(list_);
    resize(720, 260);
}

bool TFRMREGESTORMARKETING::eventFilter(QObject* watched, QEvent* event)
{
    // Persons, then Situação, then the initial date.
    if (event->type() == QEvent::KeyPress && ui::isEnter(*static_cast<QKeyEvent*>(event))) {
        if (watched == staff_) {
            situation_->setFocus();
            return true;
        }
        if (watched == situation_) {
            period_->firstEdit()->setFocus();
            return true;
        }
    }
    // Enter on the other fields, and the other events, stay with the base class.
    return reports::StaffPeriodReport::eventFilter(watched, event);
}

void TFRMREGESTORMARKETING::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!period_->check())
        return;
    // A group with nothing chosen (index -1) counts as 0, the absent members.
    const MarketingChoice c { period_->first(), period_->last(), MarketingList(qMax(0, list_->index())), receptionists_,
        staff_->currentText(), situation_->currentText() };
    // The window may be destroyed while the report runs, so no member is touched afterwards until
    // this pointer has been tested.
    const QPointer<TFRMREGESTORMARKETING> self(this);
    // The callback holds the local choice by reference and is valid only until this method
    // returns.
    const reportwindow::RunOutcome outcome = reportwindow::runReport(this, kind, { buttons_.runButtons(), QString() },
        [&] { return marketingDocument(db_, c, period_->firstText(), period_->lastText()); });
    if (!self)
        return;
    if (outcome == reportwindow::RunOutcome::Empty)
        period_->firstEdit()->setFocus();
    else
        buttons_.video->setFocus();
}

void registerMarketingWindow(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMREGESTORMARKETING"), reportwindow::opened<TFRMREGESTORMARKETING>());
}

} // namespace qv::followup
