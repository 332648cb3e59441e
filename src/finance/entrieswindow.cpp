/*
 * Asks for a side, a period, a state and a grouping, and runs the report on them. The constructor
 * builds the controls and reads both charts; after that a change of side only swaps the list that
 * range_ offers, with no new read. VIDEO_IMPRESSORA checks the period, completes the code range,
 * and then makes query and layout from the same choices. Opening the tables and running the report
 * may end with the window gone, so both look at a QPointer before touching it again.
 */
#include "finance/entrieswindow.h"

#include "core/messages.h"
#include "finance/memberreportwindow.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::finance {

namespace {

// table is put into the SQL as text, so it must be a fixed chart name and not something typed.
QList<QPair<QString, QString>> chartOf(db::Connection& c, const QString& table)
{
    QList<QPair<QString, QString>> out;
    // In code order: an empty type edit stands for the lowest or the highest code.
    db::Query q(c, QStringLiteral("SELECT TIPO, DESCRICAO FROM %1 ORDER BY TIPO").arg(table));
    q.exec();
    while (q.next())
        out.append({ q.text(QStringLiteral("TIPO")), q.text(QStringLiteral("DESCRICAO")) });
    return out;
}

} // namespace

TFRMRESUBCONTAS::TFRMRESUBCONTAS(db::Connection& c, QWidget* parent)
    : QWidget(parent, Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMRESUBCONTAS"));
    setWindowTitle(QStringLiteral("Relatório de Contas a Pagar e Receber"));
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    // Index 0 is the payables: side() and showChart() rely on this order.
    filtro_ = new ui::RadioGroup(
        this, QStringLiteral("RGFILTRO"), QStringLiteral(" Contas a "), { QStringLiteral("Pagar "), QStringLiteral("Receber") });
    top->addWidget(filtro_);
    top->addWidget(ui::periodGroup(this, period_, ui::PeriodRules::titledAndCleared()));
    tipo_ = new ui::RadioGroup(this, QStringLiteral("RGTIPO"), QStringLiteral(" Filtro por "),
        { QStringLiteral("Plano de Contas"), QStringLiteral("Data") });
    top->addWidget(tipo_);
    // The order is that of EntryState, because the index is cast straight to it: 0 is Settled, 1
    // Open, 2 All. Change the two together.
    quitadas_ = new ui::RadioGroup(this, QStringLiteral("RGQUITADAS"), QString(),
        { QStringLiteral("Quitadas"), QStringLiteral("Abertas"), QStringLiteral("Todas") });
    top->addWidget(quitadas_);
    main->addLayout(top);

    // The type edits, the grid and the sort order share this panel, so that one setVisible hides
    // them all when the report is by date.
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("PNLTIPO"));
    auto* p = new QGridLayout(panel_);
    const ui::RangeEdits edits = ui::rangeEdits(panel_, p,
        { QStringLiteral("EDTPLANOINICIAL"), QStringLiteral("EDTPLANOFINAL"), QStringLiteral("LBLINICIAL"),
            QStringLiteral("LBLFINAL"), QStringLiteral("Plano Inicial"), QStringLiteral("Plano Final") });
    QStandardItemModel* model = nullptr;
    QTableView* grid = ui::readOnlyGrid(panel_, QStringLiteral("DBGAPAGARRECEBER"),
        { ui::GridColumn(QStringLiteral("Plano"), QStringLiteral("TIPO")),
            ui::GridColumn(QStringLiteral("Descrição"), QStringLiteral("DESCRICAO")) },
        model);
    grid->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    grid->setMinimumHeight(140);
    // Room for a description of 20 characters beside its code.
    grid->setMinimumWidth(grid->fontMetrics().horizontalAdvance(QStringLiteral("00 MANUTENCAO DE APARELHOS")) + 60);
    p->addWidget(grid, 0, 2, 5, 1);
    ordem_ = new ui::RadioGroup(panel_, QStringLiteral("RGORDEM"), QStringLiteral("Ordenado por "),
        { QStringLiteral("Código"), QStringLiteral("Descrição") });
    p->addWidget(ordem_, 4, 0, 1, 2);
    main->addWidget(panel_);
    buttons_ = reportwindow::reportButtons(this);
    main->addLayout(buttons_.row());

    CodeRangeRules rules;
    // The width of the chart's codes, which the report compares as texts.
    rules.width = 2;
    rules.typedOrderChecked = false;
    rules.emptyListRefused = true;
    rules.notFound = rules.reversed = QStringLiteral("Dado INCORRETO !");
    range_ = new CodeRange(edits, grid, model, rules, this);
    // The last code and the last date both lead to the same button, so either way of filling the
    // window ends at the report.
    range_->finalTaken = [this] { buttons_.video->setFocus(); };
    period_->setDefaults();
    for (QLineEdit* e : { period_->firstEdit(), period_->lastEdit() })
        ui::showChars(e, 10);
    period_->next = [this]() -> QWidget* { return buttons_.video; };
    connect(filtro_, &ui::RadioGroup::chosen, this, [this] { showChart(); });
    for (ui::RadioGroup* g : { tipo_, quitadas_ })
        connect(g, &ui::RadioGroup::chosen, this, [this] {
            // Codes chosen before are dropped on a change of grouping or state, so none is left
            // behind in a hidden panel.
            range_->reset();
            panel_->setVisible(tipo_->index() == 0);
        });
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
    // Must come last: showChart works on range_ and the radio groups made above.
    ABRE_TABELAS();
}

void TFRMRESUBCONTAS::ABRE_TABELAS()
{
    const QPointer<TFRMRESUBCONTAS> self(this);
    const auto chart = [this](int side, const QString& table) {
        // side is the place in charts_, 0 for payables and 1 for receivables, whatever the order
        // in which the steps open.
        return ui::OpenStep { table, [this, side, table] { charts_[side] = chartOf(db_, table); } };
    };
    // When a table does not open, the window goes by deleteLater and not at once, because this
    // runs inside the constructor and the caller is still to receive the pointer.
    if (!ui::openTables({ chart(1, QStringLiteral("TipoAreceber")), chart(0, QStringLiteral("TipoApagar")) }, true)) {
        if (self)
            deleteLater();
        return;
    }
    showChart();
}

const EntrySide& TFRMRESUBCONTAS::side() const
{
    return filtro_->index() == 0 ? payables() : receivables();
}

QString TFRMRESUBCONTAS::chartName() const
{
    return &side() == &payables() ? QStringLiteral("Plano de Contas a Pagar") : QStringLiteral("Plano de Contas a Receber");
}

void TFRMRESUBCONTAS::showChart()
{
    // The new list goes in before the reset, so the edits never keep a code of the other side's
    // chart.
    range_->setItems(charts_[filtro_->index() == 0 ? 0 : 1]);
    range_->setDetails(chartName());
    range_->reset();
    // While the constructor runs the window is not visible yet, so the focus moves only when the
    // user changes the side later.
    if (tipo_->index() == 0 && isVisible())
        findChild<QLineEdit*>(QStringLiteral("EDTPLANOINICIAL"))->setFocus();
}

void TFRMRESUBCONTAS::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!period_->check())
        return;
    // Must run before from() and to() are read, as it is what turns an empty edit into the lowest
    // or highest code. It also runs by date, where the query takes no codes.
    if (!range_->complete(true, QStringLiteral("Tabela vazia !"), chartName()))
        return;
    const EntrySide& s = side();
    const bool byType = tipo_->index() == 0;
    const auto state = EntryState(quitadas_->index());
    const QPointer<TFRMRESUBCONTAS> self(this);
    // The lambda holds s, byType and state by reference, so it may be called only while runReport
    // is running.
    reportwindow::runReport(this, kind, { buttons_.runButtons(), chartName() }, [&]() -> std::optional<report::Document> {
        const bool isPayable = &s == &payables();
        // The two functions of each pair have the same signature, so the side picks the function
        // and the arguments are written once.
        db::Query q = byType ? (isPayable ? RELATORIO_TIPOAPAGAR : RELATORIO_TIPOARECEBER)(
                          db_, state, period_->first(), period_->last(), range_->from(), range_->to(), ordem_->index() == 1)
                             : (isPayable ? RELATORIO_PAGAR : RELATORIO_RECEBER)(db_, state, period_->first(), period_->last());
        report::Report r(entriesTitle(s, state));
        entriesReport(r, s, byType, state, period_->firstText(), period_->lastText());
        return reportwindow::layoutRows(r, q, true);
    });
    // No member may be used before this test: the window can have been closed while the report was
    // shown.
    if (!self)
        return;
    range_->reset();
    buttons_.close->setFocus();
}

void registerEntriesReportWindow(ui::FunctionWindows& windows)
{
    // Each call makes a new window without a parent, so its owner is whoever asked for it.
    windows.add(QStringLiteral("TFRMRESUBCONTAS"), [](ui::WindowContext& c) { return new TFRMRESUBCONTAS(c.db); });
}

} // namespace qv::finance
