#pragma once
#include "classes/attendancesheets.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"

#include <QDialog>

namespace qv::classes {

// "Presença de Alunos": blank sheets by class, activity, fee or plan.
class TFRMPRESENCA : public QDialog {
    Q_OBJECT
public:
    explicit TFRMPRESENCA(db::Connection& main, QWidget* parent = nullptr);
    // False after telling the user (the window closes).
    bool ABRE_TABELAS();
    void VIDEO_IMPRESSORA(const QString& kind);
    void RGTIPOClick(int kind);
    // A grid row chosen: its code and description.
    void choose(const QString& code, const QString& description);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    db::Connection& main_;
    ui::RadioGroup* kind_ = nullptr;
    ui::RadioGroup* order_ = nullptr;
    QTableView* grids_[3] = {};
    QStandardItemModel* models_[3] = {};
    QLineEdit* code_ = nullptr;
    QLabel* kindLabel_ = nullptr;
    QLabel* description_ = nullptr;
    QLineEdit* turma_ = nullptr;
    QCheckBox* partOfCode_ = nullptr;
    QCheckBox* allClasses_ = nullptr;
    reportwindow::ReportButtons buttons_;
};

// "Presença de Alunos" of a teacher's classes, or their e-mail list.
class TFRMPRESENCATURMA : public QDialog {
    Q_OBJECT
public:
    explicit TFRMPRESENCATURMA(db::Connection& main, QWidget* parent = nullptr);
    bool ABRE_TABELAS();
    // kind "V", "I", or "E" for the e-mail list.
    void VIDEO_IMPRESSORA(const QString& kind);
    void BBNEMAILClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The hour edit reformatted; false after telling and clearing it.
    bool checkHour(QLineEdit* edit, bool final);

    db::Connection& main_;
    QComboBox* teacher_ = nullptr;
    QLineEdit* first_ = nullptr;
    QLineEdit* last_ = nullptr;
    QCheckBox* days_[7] = {};
    ui::RadioGroup* order_ = nullptr;
    QCheckBox* phone_ = nullptr;
    QCheckBox* age_ = nullptr;
    QToolButton* email_ = nullptr;
    reportwindow::ReportButtons buttons_;
};

} // namespace qv::classes
