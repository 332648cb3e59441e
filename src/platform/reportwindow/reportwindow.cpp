/*
 * Builds the buttons and frame of report windows and carries a run from the button click to the
 * preview or printer. A click passes its kind letter to the window's function, which is expected
 * to call runReport; that switches the buttons off, lets runWork run the builder under the
 * progress box, and sends the finished document to the output. Builders can end in layoutRows,
 * which turns a query into a document or into nothing. Each ending comes back as a RunOutcome.
 */
#include "platform/reportwindow/reportwindow.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/db/connection.h"
#include "platform/db/transaction.h"
#include "platform/progress/progress.h"
#include "platform/report/output.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/widgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

namespace qv::reportwindow {

QList<QWidget*> ReportButtons::runButtons() const
{
    // The close button is left out, so a run given this list does not switch it off.
    return { video, print };
}

QVBoxLayout* ReportButtons::column() const
{
    auto* c = new QVBoxLayout;
    for (QToolButton* b : { video, print, close })
        c->addWidget(b);
    c->addStretch();
    return c;
}

QHBoxLayout* ReportButtons::row() const
{
    auto* r = new QHBoxLayout;
    r->addStretch();
    for (QToolButton* b : { video, print, close })
        r->addWidget(b);
    return r;
}

void ReportButtons::connectRun(QWidget* window, const std::function<void(const QString& kind)>& run) const
{
    // Each connection holds its own copy of run, so the caller's function may go out of scope.
    // With the window as context, the connections end when it is destroyed.
    QObject::connect(video, &QToolButton::clicked, window, [run] { run(QStringLiteral("V")); });
    QObject::connect(print, &QToolButton::clicked, window, [run] { run(QStringLiteral("I")); });
    QObject::connect(close, &QToolButton::clicked, window, &QWidget::close);
}

ReportButtons reportButtons(QWidget* parent, const QString& printHint, const QString& closeHint)
{
    ReportButtons b;
    b.video = ui::glyphButton(parent, QStringLiteral("BBNVIDEO"), QStringLiteral("Vídeo"), QStyle::SP_DesktopIcon);
    b.print = ui::glyphButton(parent, QStringLiteral("BBNIMPRIME"), printHint, QStyle::SP_DialogSaveButton);
    b.close = ui::glyphButton(parent, QStringLiteral("BBNRETORNA"), closeHint, QStyle::SP_DialogCloseButton);
    return b;
}

std::optional<RunOutcome> runWork(QWidget* window, const std::function<void()>& work)
{
    ui::WaitCursor wait;
    try {
        if (!progress::run(window ? window->windowTitle() : QString(), QString(), work)) {
            wait.release();
            return RunOutcome::Cancelled;
        }
    } catch (const RunRefused&) {
        wait.release();
        return RunOutcome::Refused;
    } catch (const db::LockWaitLimit& e) {
        // Another desk held what the run writes past the lock limit: told as
        // every such wait is, once its box is gone; nothing was kept.
        wait.release();
        MENSAGEM(kInfo, MENSAGENS(65), e.table());
        return RunOutcome::Failed;
    } catch (const db::DbError& e) {
        wait.release();
        // No box is shown here; the caller learns of the error only through Failed.
        exceptionlog::append(e.message());
        return RunOutcome::Failed;
    }
    return std::nullopt;
}

RunOutcome runReport(QWidget* window, const QString& kind, const RunSettings& settings, const DocumentBuilder& build)
{
    // Guarded pointers, because events are handled while the run goes on: a button destroyed
    // meanwhile turns null and is skipped when the others are switched on again.
    QList<QPointer<QWidget>> buttons;
    for (QWidget* b : settings.buttons)
        if (b) {
            buttons.append(b);
            b->setEnabled(false);
        }
    const auto buttonsBack = [&buttons] {
        for (const QPointer<QWidget>& b : buttons)
            if (b)
                b->setEnabled(true);
    };
    // If the window is destroyed before the output starts, this turns null and the output gets no
    // owner instead of a dangling pointer.
    QPointer<QWidget> owner(window);
    std::optional<report::Document> document;
    // The document comes out through the captured variable, since runWork returns a value only
    // when the work stopped early.
    if (const std::optional<RunOutcome> stopped = runWork(window, [&] { document = build(); })) {
        buttonsBack();
        return *stopped;
    }
    if (!document) {
        MENSAGEM(kInfo, MENSAGENS(25), settings.emptyDetail);
        buttonsBack();
        return RunOutcome::Empty;
    }
    const bool printed = report::previewOrPrint(*document, kind, owner.data());
    buttonsBack();
    return printed ? RunOutcome::Shown : RunOutcome::Failed;
}

std::optional<report::Document> layoutRows(const report::Report& report, db::Query& query, bool emptyReport)
{
    query.setStreaming(true);
    // This leaves the query active and standing on its first row. QueryRows then neither runs it
    // again nor skips that row, so the test costs the report nothing.
    const bool any = query.first();
    if (!any && !emptyReport)
        return std::nullopt;
    report::QueryRows rows(query);
    return report.layout(rows);
}

ReportFrame reportFrame(QWidget* window, const QString& name, const QString& caption, const QString& printHint,
    const std::function<void(const QString& kind)>& run)
{
    window->setObjectName(name);
    window->setWindowTitle(caption);
    auto* main = new QHBoxLayout(window);
    // The layouts are handed to the window's main layout below; the frame only points to them, so
    // it can be copied and dropped freely.
    ReportFrame f { new QVBoxLayout, reportButtons(window, printHint) };
    main->addLayout(f.choices, 1);
    main->addLayout(f.buttons.column());
    f.buttons.connectRun(window, run);
    return f;
}

void ReportFrame::addPeriod(QWidget* window, ui::PeriodEdits*& period, const ui::PeriodRules& rules)
{
    choices->addWidget(ui::periodGroup(window, period, rules));
    // The stretch takes the space left below, so choices added to the column after this call would
    // land at its foot.
    choices->addStretch();
    // The button pointer is captured by value, because the frame may be gone by the time Enter is
    // pressed in the period.
    period->next = [video = buttons.video] { return video; };
    period->setDefaults();
}

// Call this once the row with BBNVIDEO is part of the window's layout; otherwise no row matches
// and the indicators are left outside every layout.
void addLabelIndicators(QWidget* window, const report::LabelPrinter& printer)
{
    // Both indicators are made and exactly one is shown. Each goes in at position 0, so the second
    // lands left of the first, which does not show as one of them is hidden.
    for (const auto& [name, hint, shown] :
        { std::tuple { QStringLiteral("SB1ETIQUETA"), QStringLiteral("1 Coluna"), printer.oneColumn },
            std::tuple { QStringLiteral("SB2ETIQUETA"), QStringLiteral("2 Colunas"), !printer.oneColumn } }) {
        auto* b = new QToolButton(window);
        b->setObjectName(name);
        b->setToolTip(hint);
        b->setText(hint);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setVisible(shown);
        // Beside the print buttons, at the left of their row.
        for (QBoxLayout* row : window->findChildren<QBoxLayout*>())
            if (row->indexOf(window->findChild<QWidget*>(QStringLiteral("BBNVIDEO"))) >= 0)
                row->insertWidget(0, b);
    }
}

} // namespace qv::reportwindow
