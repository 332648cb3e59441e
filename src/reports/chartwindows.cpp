/*
 * Builds the chart windows on a shared base that lays out inputs, chart area and buttons, while
 * each derived window adds its own inputs and its own GERAR_GRAFICO. That method takes the edits,
 * runs the query inside read(), turns the result into a ChartSpec and passes it to showChart,
 * which also enables printing. The attendance windows keep three panels, one per hour order,
 * filled from one reading and switched without a new query. They also need ABRE_TABELAS to succeed
 * before use, which the factory in registerChartWindows sees to.
 */
#include "reports/chartwindows.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/charts/charts.h"
#include "platform/db/schema.h"
#include "platform/progress/progress.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"
#include "reports/reportwindowkit.h"

#include <QApplication>
#include <QCloseEvent>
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

// ---------------------------------------------------------------- the chart window

ChartWindow::ChartWindow(db::Connection& c, const QString& name, const QString& caption, QWidget* parent)
    : QWidget(parent, reportwindow::kChildFlags)
    , db_(c)
{
    setObjectName(name);
    setWindowTitle(caption);
    // The inputs over the chart, which takes the window's whole width; the
    // buttons under it. The window fits a frame of 1024 x 768 with room to spare.
    auto* main = new QVBoxLayout(this);
    inputs_ = new QHBoxLayout;
    auto* top = new QHBoxLayout;
    top->addLayout(inputs_);
    top->addStretch(1);
    main->addLayout(top);
    charts_ = new QVBoxLayout;
    main->addLayout(charts_, 1);
    gerar_
        = ui::glyphButton(this, QStringLiteral("BBNGRAFICO"), QStringLiteral("Gerar Gráfico"), QStyle::SP_FileDialogContentsView);
    imprime_ = ui::glyphButton(this, QStringLiteral("BBNIMPRIME"), QStringLiteral("Impressora"), QStyle::SP_DialogSaveButton);
    retorna_ = ui::glyphButton(this, QStringLiteral("BBNRETORNA"), QStringLiteral("Sair"), QStyle::SP_DialogCloseButton);
    imprime_->setEnabled(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QToolButton* b : { gerar_, imprime_, retorna_ })
        buttons->addWidget(b);
    main->addLayout(buttons);
    // The call is virtual and happens at click time, so the derived window's version runs although
    // the connection is made in the base constructor.
    connect(gerar_, &QToolButton::clicked, this, [this] { GERAR_GRAFICO(); });
    connect(imprime_, &QToolButton::clicked, this, &ChartWindow::IMPRIME);
    connect(retorna_, &QToolButton::clicked, this, &QWidget::close);
    resize(860, 540);
}

charts::ChartPanel* ChartWindow::addChart(const QString& name, const QString& initialTitle)
{
    auto* panel = new charts::ChartPanel(this, name, initialTitle);
    charts_->addWidget(panel);
    // Later panels share the layout but start hidden, until switchTo picks one of them.
    if (!shown_)
        shown_ = panel;
    else
        panel->hide();
    return panel;
}

// Fills a panel whether or not it is the one in shown_. A window that loads several has to call
// switchTo afterwards to settle which is visible.
void ChartWindow::showChart(charts::ChartPanel* panel, const charts::ChartSpec& definition)
{
    panel->show(definition);
    imprime_->setEnabled(true);
}

void ChartWindow::switchTo(charts::ChartPanel* panel)
{
    for (int i = 0; i < charts_->count(); ++i)
        if (QWidget* w = charts_->itemAt(i)->widget())
            w->setVisible(w == panel);
    shown_ = panel;
}

void ChartWindow::IMPRIME()
{
    // Prints the definition held by the panel in shown_, so the paper follows the last switchTo.
    if (shown_ && shown_->hasChart())
        charts::printChart(shown_->definition(), windowTitle(), this);
}

void ChartWindow::databaseFailed(const QString& error)
{
    exceptionlog::append(error);
    // The window may be gone by the time the message returns. The guarded pointer is null then,
    // and the deferred close is skipped instead of using a dead object.
    const QPointer<ChartWindow> self(this);
    MENSAGEM(kInfo, MENSAGENS(65), QStringLiteral("Banco de Dados"));
    // Not closed directly, as GERAR_GRAFICO of this same window is still on the call stack.
    if (self)
        progress::later(this, [this] { close(); });
}

bool ChartWindow::read(const std::function<void()>& work)
{
    // Callers wrap this in a try for db::DbError and use what work has filled in only when the
    // result is true.
    return progress::run(windowTitle(), QString(), work);
}

// ---------------------------------------------------------------- monthly revenue

TFRMREGMENSAL::TFRMREGMENSAL(db::Connection& c, QWidget* parent)
    : ChartWindow(c, QStringLiteral("TFRMREGMENSAL"), QStringLiteral("Gráfico de Faturamento Mensal"), parent)
{
    auto* grid = new QGridLayout;
    month_ = ui::monthEdit(this);
    year_ = ui::yearEdit(this);
    grid->addWidget(new QLabel(QStringLiteral("Mês"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Ano"), this), 0, 1);
    grid->addWidget(month_, 1, 0);
    grid->addWidget(year_, 1, 1);
    inputs_->addLayout(grid);
    edits_ = new ui::MonthYearEdits(month_, year_, QStringLiteral("Mês"), this);
    edits_->next = [this] { return gerar_; };
    addChart(QStringLiteral("DBChart1"), QStringLiteral("Faturamento Mensal"));
}

void TFRMREGMENSAL::showEvent(QShowEvent* event)
{
    ChartWindow::showEvent(event);
    // A show event also comes when the window is restored, so the defaults go in only while there
    // is neither a chart nor a typed month.
    if (!chart()->hasChart() && month_->text().isEmpty()) {
        edits_->setDefaults();
        month_->setFocus();
    }
}

void TFRMREGMENSAL::GERAR_GRAFICO()
{
    // The edits as they stand, Enter or not.
    const QString month = month_->text();
    // Both go on as text without a check here; a month such as "13" finds nothing in
    // monthlyRevenue.
    const QString year = year_->text();
    try {
        QList<RevenueKind> kinds;
        if (read([&] { kinds = monthlyRevenue(db_, month, year); }))
            showChart(chart(), monthlyRevenueChart(kinds, month, year));
    } catch (const db::DbError& e) {
        databaseFailed(e.message());
    }
}

// ---------------------------------------------------------------- yearly revenue

TFRMREGANUAL::TFRMREGANUAL(db::Connection& c, QWidget* parent)
    : ChartWindow(c, QStringLiteral("TFRMREGANUAL"), QStringLiteral("Gráfico de Faturamento Anual"), parent)
{
    auto* row = new QHBoxLayout;
    year_ = ui::yearEdit(this);
    row->addWidget(new QLabel(QStringLiteral("Ano"), this));
    row->addWidget(year_);
    inputs_->addLayout(row);
    // An event filter gets the key presses before the edit does, which is what lets eventFilter
    // swallow them.
    year_->installEventFilter(this);
    addChart(QStringLiteral("DBChart1"), QStringLiteral("Faturamento Anual"));
}

void TFRMREGANUAL::showEvent(QShowEvent* event)
{
    ChartWindow::showEvent(event);
    if (!chart()->hasChart() && year_->text().isEmpty()) {
        year_->setText(Clock::today().toString(QStringLiteral("yyyy")));
        year_->setFocus();
    }
}

// Returning true keeps a key from the edit. Enter is handled here entirely: an empty year gives a
// message and keeps the focus, a filled one moves on to the button. Of the keys that typesText
// reports, only a single digit gets through; the others go on to the base class.
bool TFRMREGANUAL::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == year_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (ui::isEnter(*key)) {
            if (year_->text().isEmpty()) {
                MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Ano"));
                year_->clear();
                year_->setFocus();
            } else {
                // Zeros are added on the left up to four characters, so "20" becomes "0020"; a
                // longer text is not cut.
                year_->setText(year_->text().rightJustified(4, u'0'));
                gerar_->setFocus();
            }
            return true;
        }
        if (ui::typesText(*key) && !(key->text().size() == 1 && key->text()[0].isDigit()))
            return true;
    }
    return ChartWindow::eventFilter(watched, event);
}

void TFRMREGANUAL::GERAR_GRAFICO()
{
    bool ok = false;
    // Enter may not have been pressed, so the text is converted as it stands. Empty or non-numeric
    // text leaves ok false: the log gets a line and the chart stays.
    const int year = year_->text().trimmed().toInt(&ok);
    if (!ok) {
        exceptionlog::append(QStringLiteral("'%1' is not a valid integer value").arg(year_->text()));
        return;
    }
    try {
        std::array<Money, 12> before, chosen;
        // Both years are read under one progress box, so a cancel in either leaves the chart
        // alone. For 2020, before holds 2019 and chosen 2020.
        if (read([&] {
                before = yearlyRevenue(db_, year - 1);
                chosen = yearlyRevenue(db_, year);
            }))
            showChart(chart(), yearlyRevenueChart(before, chosen, year));
    } catch (const db::DbError& e) {
        databaseFailed(e.message());
    }
}

// ---------------------------------------------------------------- members per fee and plan

TFRMREGMENSALPLANO::TFRMREGMENSALPLANO(db::Connection& c, QWidget* parent)
    : ChartWindow(c, QStringLiteral("TFRMREGMENSALPLANO"), QStringLiteral("Total Alunos por Mensalidade / Planos"), parent)
{
    ui::PeriodRules rules;
    // Months are enough, since membersPerFeeAndPlan goes by the months of first and last.
    rules.unit = ui::PeriodUnit::Month;
    rules.firstDetail = QStringLiteral("Inicial");
    rules.lastDetail = QStringLiteral("Final");
    rules.orderDetail = QStringLiteral("Final menor que inicial");
    rules.orderAtEnter = true;
    inputs_->addWidget(
        ui::periodGroup(this, period_, rules, QStringLiteral("Período"), QStringLiteral("Inicial"), QStringLiteral("Final")));
    period_->next = [this] { return gerar_; };
    period_->setDefaults();
    addChart(QStringLiteral("DBCMENSALPLNANO"), QStringLiteral("Total Alunos por Mensalidade / Planos"));
}

void TFRMREGMENSALPLANO::GERAR_GRAFICO()
{
    if (!period_->check())
        return;
    try {
        QList<MonthsSlice> members;
        if (read([&] { members = membersPerFeeAndPlan(db_, period_->first(), period_->last()); }))
            showChart(chart(), membersPerFeeAndPlanChart(members, period_->firstText(), period_->lastText()));
    } catch (const db::DbError& e) {
        // The error is only logged; unlike with databaseFailed, the window stays open with the
        // chart it had.
        exceptionlog::append(e.message());
    }
}

// ---------------------------------------------------------------- attendance per hour

namespace {

// The weekday window's items, Monday first, with the names its titles give them.
const QStringList kDays { QStringLiteral("Segunda"), QStringLiteral("Terça"), QStringLiteral("Quarta"), QStringLiteral("Quinta"),
    QStringLiteral("Sexta"), QStringLiteral("Sábado"), QStringLiteral("Domingo") };
// Must keep the order and length of kDays, because GERAR_GRAFICO indexes it with the choice made
// in the kDays group.
const QStringList kDayTitles { QStringLiteral("Segunda"), QStringLiteral("Terça"), QStringLiteral("Quata"),
    QStringLiteral("Quinta"), QStringLiteral("Sexta"), QStringLiteral("Sábado"), QStringLiteral("Domingo") };

} // namespace

// One class serves both windows. days_ is created only with weekday set and stays null otherwise,
// so each use of it has to depend on weekday_.
TFRMREGFREQUENCIA::TFRMREGFREQUENCIA(db::Connection& c, bool weekday, QWidget* parent)
    : ChartWindow(c, weekday ? QStringLiteral("TFRMGFREQUENCIADIASEMANA") : QStringLiteral("TFRMREGFREQUENCIA"),
        weekday ? QStringLiteral("Frequência (Quantidade X Hora - Dia da Semana no Período)")
                : QStringLiteral("Frequência (Quantidade X Hora - Período)"),
        parent)
    , weekday_(weekday)
    , scratch_(c, kFrequencyTable)
{
    inputs_->addWidget(ui::periodGroup(this, period_, {}, QStringLiteral("Período")));
    period_->next = [this] { return gerar_; };
    order_ = new ui::RadioGroup(this, QStringLiteral("RGORDER"), QStringLiteral("Ordenado por"),
        { QStringLiteral("Default"), QStringLiteral("Crescente"), QStringLiteral("Decrescente") }, 0, 1);
    inputs_->addWidget(order_);
    if (weekday_) {
        days_ = new ui::RadioGroup(this, QStringLiteral("RGDIASEMANA"), QStringLiteral("Dias da Semana"), kDays, 0, 4);
        inputs_->addWidget(days_);
        // Choosing another day runs no query. The first panel's definition is copied, given the
        // general title and shown again with its data unchanged; the new day counts from the next
        // GERAR_GRAFICO.
        connect(days_, &ui::RadioGroup::chosen, this, [this] {
            if (!panels_[0]->hasChart())
                return;
            charts::ChartSpec s = panels_[0]->definition();
            s.title = { QStringLiteral("Frequência (Quantidade X Hora)") };
            panels_[0]->show(s);
        });
    }
    const QString initial = QStringLiteral("Frequência (Quantidade x Hora)");
    // The array order must match HourOrder and the radio items: 0 Default, 1 Crescente, 2
    // Decrescente. A braced list is evaluated left to right, so the default panel is made first
    // and is the visible one.
    panels_ = { addChart(QStringLiteral("DBCFREQUENCIADEFAULT"), initial),
        addChart(QStringLiteral("DBCFREQUENCIACRESCENTE"), initial),
        addChart(QStringLiteral("DBCFREQUENCIADECRESCENTE"), initial) };
    connect(order_, &ui::RadioGroup::chosen, this, &TFRMREGFREQUENCIA::showOrder);
}

TFRMREGFREQUENCIA::~TFRMREGFREQUENCIA() = default;

bool TFRMREGFREQUENCIA::ABRE_TABELAS()
{
    // Without the table the window is not set up further, and the factory deletes it on false.
    if (!scratch_.create(frequencyTable()))
        return false;
    period_->setDefaults();
    period_->firstEdit()->setFocus();
    return true;
}

void TFRMREGFREQUENCIA::closeEvent(QCloseEvent* event)
{
    // The table goes when the window closes, without waiting for the object to be destroyed.
    scratch_.drop();
    ChartWindow::closeEvent(event);
}

void TFRMREGFREQUENCIA::showOrder()
{
    // An index outside 0 to 2 is clamped, so -1 shows the default panel.
    switchTo(panels_[size_t(qBound(0, order_->index(), 2))]);
}

void TFRMREGFREQUENCIA::GERAR_GRAFICO()
{
    if (!period_->check())
        return;
    const QDate first = period_->first();
    const QDate last = period_->last();
    // Counts 0 to 6 from Monday, with -1 for the period window. attendance() wants 1 to 7, or 0
    // for every day, so day + 1 serves both: Wednesday is 2 here and 3 there, and -1 becomes 0.
    const int day = weekday_ ? qBound(0, days_->index(), 6) : -1;
    Attendance a;
    try {
        if (!read([&] { a = attendance(db_, first, last, day + 1); }))
            return;
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return;
    }
    // any looks at the period before the weekday is applied. A period with accesses but none on
    // the chosen day therefore goes on to the charts with a total of 0.
    if (!a.any) {
        MENSAGEM(kInfo, MENSAGENS(25));
        return;
    }
    // The table is filled before any panel changes, so a failure here leaves the charts as they
    // were.
    try {
        fillFrequencyTable(db_, a);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        // Same guard as in databaseFailed: the window may not outlive the message.
        const QPointer<TFRMREGFREQUENCIA> self(this);
        MENSAGEM(kInfo, MENSAGENS(64), kFrequencyTable);
        if (self)
            progress::later(this, [this] { close(); });
        return;
    }
    // day is -1 in the period window and must not reach at() there.
    const QString dayTitle = weekday_ ? kDayTitles.at(day) : QString();
    // Every order is drawn from the same reading, so showOrder can switch later without the
    // database. The cast relies on the enum running from 0 to 2.
    for (int i = 0; i < 3; ++i)
        showChart(panels_[size_t(i)], attendanceChart(a, HourOrder(i), first, last, dayTitle));
    showOrder();
}

void registerChartWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMREGMENSAL"), [](ui::WindowContext& c) { return new TFRMREGMENSAL(c.db); });
    windows.add(QStringLiteral("TFRMREGANUAL"), [](ui::WindowContext& c) { return new TFRMREGANUAL(c.db); });
    windows.add(QStringLiteral("TFRMREGMENSALPLANO"), [](ui::WindowContext& c) { return new TFRMREGMENSALPLANO(c.db); });
    // The factory runs long after this loop, so weekday is captured by value.
    for (const bool weekday : { false, true })
        windows.add(weekday ? QStringLiteral("TFRMGFREQUENCIADIASEMANA") : QStringLiteral("TFRMREGFREQUENCIA"),
            [weekday](ui::WindowContext& c) -> QWidget* {
                auto* w = new TFRMREGFREQUENCIA(c.db, weekday);
                // The window has no parent yet, so it is deleted here on failure, and null tells
                // the caller that there is none.
                if (!w->ABRE_TABELAS()) {
                    delete w;
                    return nullptr;
                }
                return w;
            });
}

} // namespace qv::reports
