#pragma once
#include "platform/db/forward.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <QList>
#include <QVariant>

namespace qv::classes {

class TimetableDelegate;

// One evaluator timetable (AgendaFuncional, AgendaMedica, AgendaNutricionista):
// an hour per row and the evaluator on duty each weekday. The edits stay in
// the window and are written together at "Sair", so that no other desk waits
// on them meanwhile; only the rows changed here are written, each only while
// it still holds what this window read.
class TimetableWindow : public QDialog {
    Q_OBJECT
public:
    struct Setup {
        QString windowClass;
        QString table;
        QString caption;
        // Stays open, without rows, when its table cannot be read.
        bool staysWithoutTable = false;
    };
    TimetableWindow(db::Connection& main, const Setup& setup, QWidget* parent = nullptr);
    ~TimetableWindow() override;

    // Reads the rows; false when the window is to close (told).
    bool ABRE_TABELAS();
    // Writes the rows changed here in one transaction and closes, even when
    // that failed or another desk had changed one of them meanwhile (told,
    // nothing written).
    void BBNRETORNAClick();
    QTableWidget* grid() const { return grid_; }

    static Setup functional();
    static Setup medical();
    static Setup nutritional();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addRow(int at);
    void writeChanges();

    db::Connection& main_;
    Setup setup_;
    bool loaded_ = false;
    // The rows as read, NULLs kept; each grid row read carries its index here.
    QList<QVariantList> read_;
    QTableWidget* grid_ = nullptr;
    TimetableDelegate* delegate_ = nullptr;
};

} // namespace qv::classes
