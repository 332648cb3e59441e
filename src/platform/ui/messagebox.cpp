/*
 * Puts the program's messages on screen as Qt boxes and guards the opening of windows whose tables
 * cannot be read. A request passes through buildMessageBox to present, which turns the button
 * pressed into the answer code. For tables, tableChecks makes a list of steps, openTables runs
 * them in order, and the first database error is logged, told and returned as false.
 * openOnFirstShow runs such a check once per window and puts off the closing when it fails.
 */
#include "platform/ui/messagebox.h"

#include "core/exceptionlog.h"
#include "platform/progress/progress.h"

#include <QApplication>
#include <QDialog>
#include <optional>

namespace qv::ui {

std::unique_ptr<QMessageBox> buildMessageBox(const MessageRequest& r)
{
    auto box = std::make_unique<QMessageBox>();
    box->setWindowTitle(r.caption);
    box->setText(r.boxText);
    box->setWindowModality(Qt::ApplicationModal);
    if (r.icon == MessageIcon::Warning)
        box->setIcon(QMessageBox::Warning);
    else if (r.icon == MessageIcon::Error)
        box->setIcon(QMessageBox::Critical);
    if (r.isQuestion()) {
        if (r.icon == MessageIcon::ByKind)
            box->setIcon(QMessageBox::Question);
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Enter on a question as it comes up answers Yes.
        box->setDefaultButton(QMessageBox::Yes);
    } else {
        if (r.icon == MessageIcon::ByKind || r.icon == MessageIcon::Information)
            box->setIcon(QMessageBox::Information);
        box->setStandardButtons(QMessageBox::Ok);
    }
    return box;
}

void QtMessagePresenter::beep()
{
    QApplication::beep();
}

int QtMessagePresenter::present(const MessageRequest& r)
{
    QApplication::beep();
    auto box = buildMessageBox(r);
    const int answer = box->exec();
    if (!r.isQuestion())
        return IDOK;
    // Whatever ends a question other than its Yes button counts as No.
    return answer == QMessageBox::Yes ? IDYES : IDNO;
}

namespace {

bool stepFailed(const db::DbError& e, int message, const QString& detail, bool recordTaken)
{
    // Logged before the boxes, which wait for the user: the database's own text is on record
    // whatever happens while they are up.
    exceptionlog::append(e.message());
    MENSAGEM(kInfo, MENSAGENS(message), detail);
    if (recordTaken)
        MENSAGEM(kInfo, MENSAGENS(0));
    return false;
}

} // namespace

bool tableFailed(const db::DbError& e, const QString& table, bool recordTaken)
{
    return stepFailed(e, 64, table, recordTaken);
}

QList<OpenStep> tableChecks(db::Connection& c, const QList<QPair<QString, QString>>& tables)
{
    QStringList names;
    for (const auto& t : tables)
        names << t.first;
    // Looked for once, by the first step; unset until then.
    auto allFound = std::make_shared<std::optional<bool>>();
    QList<OpenStep> steps;
    // Every step holds the same allFound, which lives as long as the last step does. The
    // connection is held by reference, so it must outlive the steps.
    for (const auto& [table, detail] : tables)
        steps.append({ detail, [&c, table = table, names, allFound] {
                          if (!allFound->has_value()) {
                              try {
                                  *allFound = db::tablesFound(c, names);
                              } catch (const db::DbError&) {
                                  // Each table read in turn tells, and logs, what failed.
                                  *allFound = false;
                              }
                          }
                          // The first star reaches the optional, the second its value, set by now.
                          // With three tables all found, the first step asks the catalogue and the
                          // other two do nothing.
                          if (!**allFound)
                              db::probeTable(c, table);
                      } });
    return steps;
}

bool openTables(db::Connection& c, const QList<QPair<QString, QString>>& tables, bool recordTaken)
{
    return openTables(tableChecks(c, tables), recordTaken);
}

bool openTables(const QList<OpenStep>& steps, bool recordTaken)
{
    for (const OpenStep& s : steps) {
        try {
            s.open();
        } catch (const db::DbError& e) {
            return stepFailed(e, s.message, s.detail, recordTaken);
        }
    }
    return true;
}

bool openOnFirstShow(
    QWidget* window, bool& opened, const std::function<bool()>& open, bool recordTaken, std::function<void()> close)
{
    if (opened)
        return false;
    // Set before open() runs, so that a show arriving while its messages are up does not start the
    // check again. A failed check is not repeated either.
    opened = true;
    if (!open()) {
        if (recordTaken)
            MENSAGEM(kInfo, MENSAGENS(0));
        if (close)
            progress::later(window, std::move(close));
        else if (auto* dialog = qobject_cast<QDialog*>(window))
            progress::later(dialog, [w = dialog] { w->reject(); });
        else
            progress::later(window, [w = window] { w->close(); });
        return false;
    }
    return true;
}

} // namespace qv::ui
