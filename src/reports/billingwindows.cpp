/*
 * Provides two report windows, one for the billing statement and one for the processes report. The
 * billing window turns its filter, month fields and date fields into a BillingChoice, then reads
 * and lays out the figures inside the report run. The processes window first needs ABRE_TABELAS to
 * create its scratch table, then fills its totals in a separate work step before printing, and
 * drops the table on closing. Both start from VIDEO_IMPRESSORA, which validates the input before
 * anything is read.
 */
#include "reports/billingwindows.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/db/schema.h"
#include "platform/progress/progress.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "reports/billing.h"
#include "reports/reportwindowkit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::reports {

// ---------------------------------------------------------------- billing

TFRMREFATURAMENTO::TFRMREFATURAMENTO(db::Connection& c, QWidget* parent)
    : QWidget(parent, reportwindow::kChildFlags)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMREFATURAMENTO"));
    setWindowTitle(QStringLiteral("Relatório de Faturamento"));
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    // The order of the options matters: choice() reads index 1 as Recebido, and setByPeriod sets
    // the index by number.
    filtro_ = new ui::RadioGroup(this, QStringLiteral("RGFILTRO"), QStringLiteral(" Tipo de Faturamento "),
        { QStringLiteral("Mensal Competência"), QStringLiteral("Mensal Recebido") }, 0, 2);
    left->addWidget(filtro_);

    months_ = new QGroupBox(QStringLiteral(" Período Mensal "), this);
    auto* grid = new QGridLayout(months_);
    QLineEdit* first = ui::monthEdit(months_, QStringLiteral("EDTMESINICIAL"));
    QLineEdit* last = ui::monthEdit(months_, QStringLiteral("EDTMESFINAL"));
    QLineEdit* year = ui::yearEdit(months_, QStringLiteral("EDTANO"));
    grid->addWidget(new QLabel(QStringLiteral("Mês Inicial"), months_), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Mês Final"), months_), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Ano"), months_), 0, 2);
    grid->addWidget(first, 1, 0);
    grid->addWidget(last, 1, 1);
    grid->addWidget(year, 1, 2);
    monthEdits_ = new ui::MonthYearEdits(first, year, QStringLiteral("Mês"), this);
    monthEdits_->setLastMonth(last, QStringLiteral("Mês Iinicial"), QStringLiteral("Mês Final"));
    monthEdits_->setDefaults();

    ui::PeriodRules rules = ui::PeriodRules::titledAndCleared();
    rules.orderAtEnter = true;
    rules.keptAtEnter = true;
    dates_ = ui::periodGroup(this, period_, rules);
    // The dates lie over the months.
    auto* stack = new QGridLayout;
    // Both groups share one grid cell, so whichever is visible takes the same place. The dates
    // start hidden to match the unticked box, since no toggled signal comes before the first
    // change.
    stack->addWidget(months_, 0, 0);
    stack->addWidget(dates_, 0, 0);
    dates_->hide();
    left->addLayout(stack);
    periodo_ = new QCheckBox(QStringLiteral("Período  "), this);
    periodo_->setObjectName(QStringLiteral("CBPERIODO"));
    left->addWidget(periodo_);
    left->addStretch();
    main->addLayout(left, 1);
    // The buttons are created after the fields, so the two next callbacks below read buttons_ at
    // the time of the call.
    buttons_ = reportwindow::reportButtons(this);
    main->addLayout(buttons_.column());
    monthEdits_->next = [this] { return buttons_.video; };
    period_->next = [this] { return buttons_.video; };
    connect(periodo_, &QCheckBox::toggled, this, &TFRMREFATURAMENTO::setByPeriod);
    // Competência has no period of days, so choosing it unticks the box, and the box's toggled
    // signal then brings the months back. The exchange ends there, because setChecked on an
    // unchanged box emits nothing. Choosing Recebido leaves the box alone, so months can be used
    // with it too.
    connect(filtro_, &ui::RadioGroup::chosen, this, [this](int index) {
        if (index == 0)
            periodo_->setChecked(false);
    });
    buttons_.connectRun(this, [this](const QString& k) { VIDEO_IMPRESSORA(k); });
}

void TFRMREFATURAMENTO::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    firstShow_([this] {
        // The month fields got their defaults in the constructor; the dates get theirs here.
        period_->setDefaults();
        // The search goes by object name, so this text has to stay equal to the one given to the
        // first month field, or findChild returns null.
        findChild<QLineEdit*>(QStringLiteral("EDTMESINICIAL"))->setFocus();
    });
}

// Keeps filter and visible fields in step with the box. Ticking it forces Recebido, which a period
// of days requires; unticking goes back to Competência, even if Recebido had been chosen before
// the tick.
void TFRMREFATURAMENTO::setByPeriod(bool on)
{
    filtro_->setIndex(on ? 1 : 0);
    dates_->setVisible(on);
    months_->setVisible(!on);
}

// Reads the fields as they stand without checking them, so VIDEO_IMPRESSORA validates first.
BillingChoice TFRMREFATURAMENTO::choice() const
{
    BillingChoice c;
    c.kind = filtro_->index() == 1 ? BillingKind::Recebido : BillingKind::Competencia;
    c.byPeriod = periodo_->isChecked();
    c.firstMonth = monthEdits_->monthText();
    c.lastMonth = monthEdits_->lastMonthText();
    c.year = monthEdits_->yearText();
    if (c.byPeriod) {
        c.first = period_->first();
        // These labels replace the texts of the hidden month fields and decide singleMonth():
        // 10/03 to 20/03 gives "03" twice and prints the head counts, while 05/03 to 20/04 gives
        // "03" and "04" and hides them. The year is that of the last date.
        c.last = period_->last();
        // A period of days is one statement with the month labels of its ends.
        c.firstMonth = c.first.toString(QStringLiteral("MM"));
        c.lastMonth = c.last.toString(QStringLiteral("MM"));
        c.year = c.last.toString(QStringLiteral("yyyy"));
    }
    return c;
}

void TFRMREFATURAMENTO::VIDEO_IMPRESSORA(const QString& kind)
{
    // Checks just the group in use, so a bad value in the hidden fields cannot block the report.
    if (periodo_->isChecked() ? !period_->check() : !monthEdits_->check())
        return;
    // Taken once, so that the figures and the layout work from the same choice. The lambda holds
    // it by reference and may therefore run only while this function has not returned.
    const BillingChoice c = choice();
    reportwindow::runReport(this, kind, { buttons_.runButtons(), windowTitle() },
        [&] { return std::optional(TFRMREIMPMENSAL(c, RELATORIO_MENSAL(db_, c))); });
}

// ---------------------------------------------------------------- processes

TFRMREPROCESSOS::TFRMREPROCESSOS(db::Connection& c, QWidget* parent)
    : QWidget(parent, reportwindow::kChildFlags)
    , db_(c)
    , scratch_(c, kProcessesTable)
{
    setObjectName(QStringLiteral("TFRMREPROCESSOS"));
    setWindowTitle(QStringLiteral("Relatório de Processos por Período"));
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    // The period is picked in whole months here, unlike the billing window's dates, and a refused
    // entry is cleared.
    ui::PeriodRules rules;
    rules.unit = ui::PeriodUnit::Month;
    rules.firstDetail = QStringLiteral("Inicial");
    rules.lastDetail = QStringLiteral("Final");
    rules.orderText = MENSAGENS(17);
    rules.orderDetail = QStringLiteral("Final menor que Inicial");
    rules.clearRefused = true;
    left->addWidget(
        ui::periodGroup(this, period_, rules, QStringLiteral("Período"), QStringLiteral("Inicial"), QStringLiteral("Final")));
    // Hidden until a run starts; VIDEO_IMPRESSORA shows it for the length of the work.
    label1_ = new QLabel(QStringLiteral("Pode levar alguns minutos"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->hide();
    left->addWidget(label1_);
    left->addStretch();
    main->addLayout(left, 1);
    buttons_ = reportwindow::reportButtons(this, QStringLiteral("Imprime"));
    main->addLayout(buttons_.column());
    period_->next = [this] { return buttons_.video; };
    buttons_.connectRun(this, [this](const QString& k) { VIDEO_IMPRESSORA(k); });
}

TFRMREPROCESSOS::~TFRMREPROCESSOS() = default;

// Prepares the window for use: zeroes the totals, creates the scratch table and proposes the
// period from January of this year to the current month. If the table cannot be created it answers
// false and leaves dates and focus untouched.
bool TFRMREPROCESSOS::ABRE_TABELAS()
{
    totals_.fill(0);
    if (!scratch_.create(processesTable()))
        return false;
    const QDate today = Clock::today();
    // On 17/05/2024 this proposes 01/01/2024 to 01/05/2024; both ends are first days because the
    // period counts in months.
    period_->setDates(QDate(today.year(), 1, 1), QDate(today.year(), today.month(), 1));
    period_->firstEdit()->setFocus();
    return true;
}

void TFRMREPROCESSOS::closeEvent(QCloseEvent* event)
{
    // Dropped before the base class handles the event, so the table does not outlast the closed
    // window.
    scratch_.drop();
    QWidget::closeEvent(event);
}

// Runs in two stages: RELATORIO_PROCESSOS computes into totals_, then the report is laid out from
// them. A stopped or failed first stage returns early, so incomplete totals are not printed.
void TFRMREPROCESSOS::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!period_->check())
        return;
    const QDate first = period_->first();
    // Brings the last date to the first of its month, so 31/05 is passed on as 01/05.
    const QDate last = QDate(period_->last().year(), period_->last().month(), 1);
    const QString firstText = period_->firstText();
    const QString lastText = period_->lastText();
    // The window may be destroyed while the work or a message box is running. The pointer then
    // turns null, and it is tested before members are touched again.
    const QPointer<TFRMREPROCESSOS> self(this);
    for (QWidget* b : buttons_.runButtons())
        b->setEnabled(false);
    label1_->show();
    // Paints the label at once; show() alone would leave it to the event loop, which the work may
    // hold up.
    label1_->repaint();
    ProcessesFailure failure = ProcessesFailure::None;
    // An empty result means the work ran to its end, and failure then tells how it went. The two
    // are separate: a stopped run leaves failure at None, so stopped has to be tested first.
    const std::optional<reportwindow::RunOutcome> stopped
        = reportwindow::runWork(this, [&] { failure = RELATORIO_PROCESSOS(db_, first, last, firstText, totals_); });
    if (!self)
        return;
    label1_->hide();
    if (stopped) {
        // Stopped in its box, or another desk's lock waited for past its
        // limit (told): the counts were rolled back, the window stays.
        for (QWidget* b : buttons_.runButtons())
            b->setEnabled(true);
        buttons_.video->setFocus();
        return;
    }
    if (failure != ProcessesFailure::None) {
        MENSAGEM(kInfo, MENSAGENS(65), QStringLiteral("Relatório de Precessos"));
        // The message box may outlive the window, hence the second test. Closing is put off
        // through later() instead of being done inside this handler, and the buttons stay disabled
        // until then.
        if (self)
            progress::later(this, [this] { close(); });
        return;
    }
    // Prints with the period texts read before the work, so the heading matches the totals even if
    // the fields have changed since.
    reportwindow::runReport(this, kind, { buttons_.runButtons(), windowTitle() },
        [&] { return std::optional(TFRMREIMPPROCESSOS(db_, totals_, firstText, lastText)); });
    if (self)
        buttons_.video->setFocus();
}

// Each name is the key its window is registered under. The billing window needs just its
// constructor, while the processes window goes through reportwindow::opened.
void registerBillingWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMREFATURAMENTO"), [](ui::WindowContext& c) { return new TFRMREFATURAMENTO(c.db); });
    windows.add(QStringLiteral("TFRMREPROCESSOS"), reportwindow::opened<TFRMREPROCESSOS>());
}

} // namespace qv::reports
