#pragma once
#include <QDialog>

class QTableWidget;

namespace qv::db {
class Connection;
}

namespace qv::classes {

class TimetableDelegate;

// One evaluator timetable (AgendaFuncional, AgendaMedica, AgendaNutricionista):
// an hour per row and the evaluator on duty each weekday. The edits stay in
// the window and are written together at "Sair", so that no other desk waits
// on them meanwhile.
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
    // Writes the rows in one transaction and closes, even when that failed (told).
    void BBNRETORNAClick();
    QTableWidget* grid() const { return grid_; }

    static Setup functional();
    static Setup medical();
    static Setup nutritional();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addRow(int at);

    db::Connection& main_;
    Setup setup_;
    bool loaded_ = false;
    QTableWidget* grid_ = nullptr;
    TimetableDelegate* delegate_ = nullptr;
};

} // namespace qv::classes
