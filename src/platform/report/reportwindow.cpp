/*
 * Carries a report run from the button click to its outcome. The buttons pass a kind letter to the
 * window's run function, which is expected to call runReport with a builder; the builder can use
 * layoutRows to turn a query into a document. runReport then previews or prints that document and
 * gives the buttons back on each return path.
 */
#include "platform/report/reportwindow.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/db/connection.h"
#include "platform/report/output.h"
#include "platform/ui/widgets.h"

#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace qv::report {

QList<QWidget*> ReportButtons::runButtons() const
{
    // Close is left out, so a run given this list does not switch it off.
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
    // The window is the connection's context, so the connection ends with it. The lambda holds its
    // own copy of run, which may outlive the caller's.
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

RunOutcome runReport(QWidget* window, const QString& kind, const RunSettings& settings, const DocumentBuilder& build)
{
    // QPointer turns null when its widget is destroyed, which lets buttonsBack skip buttons that
    // went away during the run.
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
    QPointer<QWidget> owner(window);
    std::optional<Document> document;
    {
        // The inner scope ends the wait cursor before a message or the preview appears.
        ui::WaitCursor wait;
        try {
            document = build();
        } catch (const RunRefused&) {
            wait.release();
            buttonsBack();
            return RunOutcome::Refused;
        } catch (const db::DbError& e) {
            wait.release();
            exceptionlog::append(e.message());
            buttonsBack();
            return RunOutcome::Failed;
        }
    }
    if (!document) {
        MENSAGEM(kInfo, MENSAGENS(25), settings.emptyDetail);
        buttonsBack();
        return RunOutcome::Empty;
    }
    const bool printed = previewOrPrint(*document, kind, owner.data());
    buttonsBack();
    return printed ? RunOutcome::Shown : RunOutcome::Failed;
}

std::optional<Document> layoutRows(const Report& report, db::Query& query, bool emptyReport)
{
    query.setStreaming(true);
    // The first row is fetched before the layout starts, so an empty query ends here without a
    // document unless emptyReport asks for one.
    const bool any = query.first();
    if (!any && !emptyReport)
        return std::nullopt;
    QueryRows rows(query);
    return report.layout(rows);
}

} // namespace qv::report
