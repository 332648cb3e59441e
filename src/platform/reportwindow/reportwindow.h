#pragma once
#include "platform/db/forward.h"
#include "platform/report/document.h"
#include "platform/report/labels.h"
#include "platform/report/report.h"
#include "platform/ui/forward.h"
#include "platform/ui/functionwindows.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

// The report-window kit: the buttons of a report window and the one run
// behind every VIDEO_IMPRESSORA. The period edits are in platform/ui
// (periodedits.h); the page header of a management listing is listingPage
// (listing.h).
//
//   buttons_ = reportwindow::reportButtons(this);                  // BBNVIDEO, BBNIMPRIME, BBNRETORNA
//   connect(buttons_.video, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA("V"); });
//   void Window::VIDEO_IMPRESSORA(const QString& kind) {
//       if (!period_->check()) return;
//       reportwindow::runReport(this, kind, {buttons_.runButtons(), "Mensalidade"}, [&] {
//           db::Query q = builder(db_, choices);             // throws db::DbError
//           report::Report r("Relatório de ..."); layout(r, period_->firstText(), period_->lastText());
//           return reportwindow::layoutRows(r, q);                 // none when the query has no row
//       });
//   }

namespace qv::reportwindow {

// "Vídeo", "Impressora" (or "Imprime") and "Sair" as glyph buttons.
struct ReportButtons {
    QToolButton* video = nullptr;
    QToolButton* print = nullptr;
    QToolButton* close = nullptr;
    QList<QWidget*> runButtons() const;
    // The three in a column, as they stand at a report window's right.
    QVBoxLayout* column() const;
    // The three in a row at the window's foot, to the right.
    QHBoxLayout* row() const;
    // Vídeo runs "V", the print button "I", the close button closes the window.
    void connectRun(QWidget* window, const std::function<void(const QString& kind)>& run) const;
};
ReportButtons reportButtons(
    QWidget* parent, const QString& printHint = QStringLiteral("Impressora"), const QString& closeHint = QStringLiteral("Sair"));

// What one run needs of its window.
struct RunSettings {
    // Off while the report is built and shown; on again afterwards.
    QList<QWidget*> buttons;
    // The detail of "Nenhum resultado encontrado !".
    QString emptyDetail;
};

// Cancelled: the user stopped the run in its progress box; what it had
// begun was unwound and nothing is shown.
enum class RunOutcome { Shown, Empty, Failed, Refused, Cancelled };

// Thrown by a builder that gives up before its report (a write it must make
// first failed and was rolled back): the run ends quietly with Refused, and
// the window tells the user and does what its failure asks.
struct RunRefused { };

// The document of a run; none when nothing was found. May throw db::DbError.
using DocumentBuilder = std::function<std::optional<report::Document>()>;

// Buttons off, hourglass, the builder under the progress box (titled as
// the window); no document: "Nenhum resultado encontrado !" with the
// detail; else kind "V" previews, any other letter prints. A wait for
// another desk's lock that reached its limit is told ("Gravando na tabela !"
// with the table; Failed); any other database error goes to the exception
// log and nothing is shown.
// Buttons back on afterwards, those still standing (the window may have been
// closed from outside while the preview was up). Failed also when the
// printing failed (the output told the user).
RunOutcome runReport(QWidget* window, const QString& kind, const RunSettings& settings, const DocumentBuilder& build);

// The run of runReport without its document, for work a window does before
// its report (counts kept in a scratch table): hourglass, the work under the
// progress box titled as the window, its endings told as runReport tells
// them. None when the work ended; else Cancelled, Refused or Failed.
std::optional<RunOutcome> runWork(QWidget* window, const std::function<void()>& work);

// The report laid out over the query's rows, streamed; none when the query
// gives no row, unless emptyReport (the Parts that print an empty listing).
std::optional<report::Document> layoutRows(const report::Report& report, db::Query& query, bool emptyReport = false);

// A modeless child of the main window, with a title and no close box of its own.
inline constexpr Qt::WindowFlags kChildFlags = Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// The factory of a window that reads its tables as it opens (ABRE_TABELAS,
// FormShow): none when it cannot, the window having told why.
template <class W, auto open = &W::ABRE_TABELAS> ui::WindowFactory opened()
{
    return [](ui::WindowContext& c) -> QWidget* {
        auto* w = new W(c.db);
        if (!(w->*open)()) {
            delete w;
            return nullptr;
        }
        return w;
    };
}

// The frame of a report window: its name and caption, its choices in a column
// at the left, for the window to fill, and the run buttons at the right, Vídeo
// running "V" and the print button "I".
struct ReportFrame {
    QVBoxLayout* choices;
    ReportButtons buttons;
    // The period under the choices: Enter on its final date goes to Vídeo, and
    // it starts at its defaults. Closes the column.
    void addPeriod(QWidget* window, ui::PeriodEdits*& period, const ui::PeriodRules& rules);
};
ReportFrame reportFrame(QWidget* window, const QString& name, const QString& caption, const QString& printHint,
    const std::function<void(const QString& kind)>& run);

// The indicator of the printer's label columns ("1 Coluna" or "2 Colunas"),
// at the left of the row of the window's BBNVIDEO.
void addLabelIndicators(QWidget* window, const report::LabelPrinter& printer);

} // namespace qv::reportwindow
