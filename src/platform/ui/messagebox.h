#pragma once
#include "core/messages.h"
#include "platform/db/connection.h"

#include <QMessageBox>
#include <functional>
#include <memory>

namespace qv::ui {

// The standard message box on screen: beep, caption "Quorvale", task-modal
// with no owner window; OK for information, Yes/No for a question.
class QtMessagePresenter final : public MessagePresenter {
public:
    int present(const MessageRequest& request) override;
    void beep() override;
};

// The box as it will be shown; built apart so that its make-up can be checked.
std::unique_ptr<QMessageBox> buildMessageBox(const MessageRequest& request);

// A table a window cannot read as it opens: logged, "Abertura de tabela !"
// with the table and, when asked, "Registro já alocado" after it. Always
// false, so that the opening returns it.
bool tableFailed(const db::DbError& e, const QString& table, bool recordTaken = false);
// A window's opening check of its tables (ABRE_TABELAS): each table, with
// the detail its failure is told with; the first that cannot be read is told
// as tableFailed tells it. False then.
bool openTables(db::Connection& c, const QList<QPair<QString, QString>>& tables, bool recordTaken = false);
// The same check where the window reads what it needs as it opens: each step
// in order, with the detail its failure is told with; the first that fails
// is told as tableFailed tells it. False then.
struct OpenStep {
    QString detail;
    std::function<void()> open;
    // The message its failure is told with (MENSAGENS); a table that cannot be opened by default.
    int message = 64;
};
bool openTables(const QList<OpenStep>& steps, bool recordTaken = false);
// The steps of the check of tables, for a window that has steps of its own
// around them: the first looks for all of them at once in the catalogue
// (db::tablesFound), so that no table is read; only when one is missing, or
// the look fails, is each read one row at most (db::probeTable) in turn, so
// that the first that cannot be read is the one told.
QList<OpenStep> tableChecks(db::Connection& c, const QList<QPair<QString, QString>>& tables);
// The first show of a window runs its check (open()); when it fails, with
// recordTaken "Registro já alocado" is told, and the window closes later (as
// it may still be showing) by close, or else by rejecting or closing it.
// True when the window goes on with this show.
bool openOnFirstShow(
    QWidget* window, bool& opened, const std::function<bool()>& open, bool recordTaken = false, std::function<void()> close = {});

} // namespace qv::ui
