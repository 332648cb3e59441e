/*
 * Lets the user choose a grouping and a period and runs the bank deposit report for them. The
 * constructor builds the controls and routes the run buttons to VIDEO_IMPRESSORA with the kind of
 * output asked for. That method stops at a refused period; otherwise it gives
 * reportwindow::runReport a callback that makes the query and lays out the rows.
 */
#include "finance/depositreportwindow.h"

#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::finance {

TFRMRESUBDEPOSITOBANCARIO::TFRMRESUBDEPOSITOBANCARIO(db::Connection& c, QWidget* parent)
    : QWidget(parent, Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMRESUBDEPOSITOBANCARIO"));
    setWindowTitle(QStringLiteral("Depósitos Bancários"));
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    filtro_ = new ui::RadioGroup(
        this, QStringLiteral("RGFILTRO"), QStringLiteral(" Filtro por "), { QStringLiteral("Data"), QStringLiteral("Conta") });
    top->addWidget(filtro_);
    top->addWidget(ui::periodGroup(this, period_, ui::PeriodRules::titledAndCleared(), QStringLiteral(" Período  ")));
    main->addLayout(top);
    buttons_ = reportwindow::reportButtons(this);
    main->addLayout(buttons_.row());
    period_->next = [this]() -> QWidget* { return buttons_.video; };
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
}

void TFRMRESUBDEPOSITOBANCARIO::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!period_->check())
        return;
    // Index 1 is the second choice, Conta; any other index groups by date.
    const bool byAccount = filtro_->index() == 1;
    // The window may be destroyed while runReport is at work. The guarded pointer is null then,
    // and the focus call after it is skipped.
    const QPointer<TFRMRESUBDEPOSITOBANCARIO> self(this);
    reportwindow::runReport(
        this, kind, { buttons_.runButtons(), QStringLiteral("Deposito") }, [&]() -> std::optional<report::Document> {
            db::Query q = RELATORIO_DEPOSITO(db_, byAccount, period_->first(), period_->last());
            report::Report r(QStringLiteral("Relatório de Depósitos Bancários"));
            TFRMREIMPDEPOSITOBANCARIO(r, byAccount, period_->firstText(), period_->lastText());
            // An empty period prints its zero totals.
            return reportwindow::layoutRows(r, q, true);
        });
    if (self)
        buttons_.video->setFocus();
}

} // namespace qv::finance
