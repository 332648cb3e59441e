#pragma once
#include "platform/report/document.h"
#include "platform/report/report.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class QToolButton;
class QHBoxLayout;
class QVBoxLayout;
class QWidget;

namespace qv::db {
class Query;
}

// The report-window kit: the buttons of a report window and the one run
// behind every VIDEO_IMPRESSORA. The period edits are in platform/ui
// (periodedits.h); the page header of a management listing is listingPage
// (listing.h).
//
//   buttons_ = report::reportButtons(this);                  // BBNVIDEO, BBNIMPRIME, BBNRETORNA
//   connect(buttons_.video, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA("V"); });
//   void Window::VIDEO_IMPRESSORA(const QString& kind) {
//       if (!period_->check()) return;
//       report::runReport(this, kind, {buttons_.runButtons(), "Mensalidade"}, [&] {
//           db::Query q = builder(db_, choices);             // throws db::DbError
//           report::Report r("Relatório de ..."); layout(r, period_->firstText(), period_->lastText());
//           return report::layoutRows(r, q);                 // none when the query has no row
//       });
//   }

namespace qv::report {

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

enum class RunOutcome { Shown, Empty, Failed, Refused };

// Thrown by a builder that gives up before its report (a write it must make
// first failed and was rolled back): the run ends quietly with Refused, and
// the window tells the user and does what its failure asks.
struct RunRefused { };

// The document of a run; none when nothing was found. May throw db::DbError.
using DocumentBuilder = std::function<std::optional<Document>()>;

// Buttons off, hourglass, the builder; no document: "Nenhum resultado
// encontrado !" with the detail; else kind "V" previews, any other letter
// prints. A database error goes to the exception log and nothing is shown.
// Buttons back on afterwards, those still standing (the window may have been
// closed from outside while the preview was up). Failed also when the
// printing failed (the output told the user).
RunOutcome runReport(QWidget* window, const QString& kind, const RunSettings& settings, const DocumentBuilder& build);

// The report laid out over the query's rows, streamed; none when the query
// gives no row, unless emptyReport (the Parts that print an empty listing).
std::optional<Document> layoutRows(const Report& report, db::Query& query, bool emptyReport = false);

} // namespace qv::report
