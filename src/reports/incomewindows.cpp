/*
 * Builds two report windows on a borrowed database connection: the cash received in a period, and
 * the monthly fees forecast for a range of due days. In both, a run button calls VIDEO_IMPRESSORA,
 * which refuses bad input before the report is started, then hands reportwindow::runReport a
 * callback that makes the document, and at the end puts the focus back if the window still exists.
 * The forecast window has its own day checks, shared by two paths: a key in an edit (eventFilter,
 * dayEnter) and the run itself, so a day that was never confirmed is still checked.
 */
#include "reports/incomewindows.h"

#include "core/clock.h"
#include "core/messages.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/entry.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "reports/cashreceived.h"
#include "reports/forecast.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::reports {

// ---------------------------------------------------------------- cash received

TFRMRESUBDINHEIRO::TFRMRESUBDINHEIRO(db::Connection& c, QWidget* parent)
    : QWidget(parent, reportwindow::kChildFlags)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMRESUBDINHEIRO"));
    setWindowTitle(QStringLiteral("Relatório de Dinheiro Recebido"));
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    ui::PeriodRules rules = ui::PeriodRules::titledAndCleared();
    QGroupBox* box = ui::periodGroup(this, period_, rules);
    left->addWidget(box);
    ordenado_ = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral(" Ordenado por  "),
        { QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Recebimento") }, 0, 3);
    left->addWidget(ordenado_);
    main->addLayout(left, 1);
    buttons_ = reportwindow::reportButtons(this);
    main->addLayout(buttons_.column());
    // periodGroup has filled period_ above, so it must run before this. The lambda reads buttons_
    // when it is called, not now.
    period_->next = [this] { return buttons_.video; };
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
}

void TFRMRESUBDINHEIRO::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    firstShow_([this] {
        period_->setDefaults();
        period_->firstEdit()->setFocus();
    });
}

void TFRMRESUBDINHEIRO::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!period_->check())
        return;
    // The cast ties the order of the captions in the constructor to the values of CashOrder, so
    // the two must change together. A negative index counts as 0, the first caption.
    const CashOrder order = CashOrder(qMax(0, ordenado_->index()));
    const QDate first = period_->first();
    const QDate last = period_->last();
    // Turns null if the window is destroyed while runReport is at work; touching buttons_ after
    // that would read freed memory.
    const QPointer<TFRMRESUBDINHEIRO> self(this);
    reportwindow::runReport(this, kind, { buttons_.runButtons(), QStringLiteral("Dinheiro Recebido") },
        [&] { return cashReceivedDocument(db_, first, last, order, period_->firstText(), period_->lastText()); });
    if (self)
        buttons_.close->setFocus();
}

// ---------------------------------------------------------------- forecast

TFRMPREVISAOMENSAL::TFRMPREVISAOMENSAL(db::Connection& c, QWidget* parent)
    : QWidget(parent, reportwindow::kChildFlags)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMPREVISAOMENSAL"));
    setWindowTitle(QStringLiteral("Previsão de Faturamento Mensal"));
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* box = new QGroupBox(QStringLiteral(" Dia do Vencimento "), this);
    auto* row = new QHBoxLayout(box);
    first_ = ui::monthEdit(box, QStringLiteral("EDTINICIAL"));
    last_ = ui::monthEdit(box, QStringLiteral("EDTFINAL"));
    row->addWidget(new QLabel(QStringLiteral("Período"), box));
    row->addWidget(first_);
    row->addWidget(new QLabel(QStringLiteral("a"), box));
    row->addWidget(last_);
    row->addStretch();
    left->addWidget(box);
    ordenado_ = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral(" Ordenado por  "),
        { QStringLiteral("Matrícula"), QStringLiteral("Nome") }, 0, 2);
    left->addWidget(ordenado_);
    main->addLayout(left, 1);
    buttons_ = reportwindow::reportButtons(this, QStringLiteral("Imprime"));
    main->addLayout(buttons_.column());
    for (QLineEdit* e : { first_, last_ }) {
        e->installEventFilter(this);
        // Refuses a number above 31 as it is typed: "32" is cleared at once, while "31" passes
        // even in a shorter month and is left to checkDay. Letters convert to 0 and pass here too.
        // clear() fires this signal again, with an empty text that ends there.
        connect(e, &QLineEdit::textChanged, this, [e](const QString& text) {
            if (!text.isEmpty() && text.toInt() > 31) {
                MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Entre 1 a (28..31)"));
                e->clear();
                e->setFocus();
            }
        });
    }
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
    resetDays();
}

void TFRMPREVISAOMENSAL::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    buttons_.video->setFocus();
}

void TFRMPREVISAOMENSAL::resetDays()
{
    first_->setText(QStringLiteral("01"));
    last_->setText(Clock::today().toString(QStringLiteral("dd")));
    buttons_.video->setFocus();
}

bool TFRMPREVISAOMENSAL::checkDay(QLineEdit* edit)
{
    if (edit->text().trimmed().isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Dia"));
        edit->setFocus();
        return false;
    }
    // The day must be one of the current month.
    const QDate today = Clock::today();
    bool ok = false;
    const int day = edit->text().trimmed().toInt(&ok);
    // QDate knows the month's length: 30 is refused in February and 31 in April, and day 0 in any
    // month.
    if (!ok || !QDate(today.year(), today.month(), day).isValid()) {
        MENSAGEM(kInfo, MENSAGENS(12), edit == first_ ? QStringLiteral("Dia inicial") : QStringLiteral("Dia final"));
        edit->clear();
        edit->setFocus();
        return false;
    }
    return true;
}

// Text that is no number counts as 0 here, so VIDEO_IMPRESSORA runs checkDay on both edits first.
// From 10 to 5 is refused; from 10 to 10 is a range of one day.
bool TFRMPREVISAOMENSAL::checkOrder()
{
    if (last_->text().toInt() < first_->text().toInt()) {
        MENSAGEM(kInfo, MENSAGENS(17), QStringLiteral("Dia final menor que inicial"));
        last_->clear();
        last_->setFocus();
        return false;
    }
    return true;
}

// The order is checked from the last edit alone; the first one just moves on, as the last may
// still be changed.
bool TFRMPREVISAOMENSAL::dayEnter(QLineEdit* edit)
{
    if (!checkDay(edit))
        return false;
    if (edit == first_) {
        last_->setFocus();
        return true;
    }
    if (!checkOrder())
        return false;
    buttons_.video->setFocus();
    return true;
}

void TFRMPREVISAOMENSAL::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!checkDay(first_))
        return;
    last_->setFocus();
    if (!checkDay(last_) || !checkOrder())
        return;
    buttons_.video->setFocus();
    const int firstDay = first_->text().toInt();
    const int lastDay = last_->text().toInt();
    const bool byName = ordenado_->index() == 1;
    const QString firstText = first_->text();
    const QString lastText = last_->text();
    const QPointer<TFRMPREVISAOMENSAL> self(this);
    reportwindow::runReport(this, kind, { buttons_.runButtons(), QStringLiteral("Previsão de Faturamento Mensal") },
        [&] { return forecastDocument(db_, firstDay, lastDay, byName, firstText, lastText); });
    if (self)
        resetDays();
}

bool TFRMPREVISAOMENSAL::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == first_ || watched == last_) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // dayEnter's result is not needed here: it has already told the user and moved the focus.
        // Returning true keeps the key from the edit.
        if (ui::codeEditKey(*key, [&] { dayEnter(static_cast<QLineEdit*>(watched)); }))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qv::reports
