#pragma once
#include "platform/db/connection.h"
#include "platform/ui/forward.h"
#include "staff/employeequeries.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

namespace qv::staff {

// "Consulta de Funcionários": the employees of a number range by job, or the
// birthdays of a day range of a month, previewed, printed or handed to the
// e-mail composer.
class TFRMCONSULTAFUNCIONARIO : public QDialog {
    Q_OBJECT
public:
    TFRMCONSULTAFUNCIONARIO(db::Connection& c, QWidget* parent = nullptr);

    // Reads the employees for the range; false (told) when it cannot.
    bool ABRE_TABELAS();
    void EDTCODIGOINICIALEnter();
    void EDTCODIGOFINALEnter();
    void gridDoubleClick(int row);
    bool dayEnter(bool first);
    // "V" previews, anything else prints; the e-mail list while BBNEMAIL runs.
    void VIDEO_IMPRESSORA(const QString& kind);
    void BBNEMAILClick();
    void BBNRETORNAClick();

    // The choices as the window holds them.
    EmployeeQuery choices() const;
    // Sets the register's caption back.
    std::function<void()> onReturn;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reset();
    int find(const QString& number) const;
    bool takeFirst(const QString& typed);
    bool takeLast(const QString& typed);

    db::Connection& db_;
    bool mailing_ = false;
    QList<QStringList> rows_; // number and name
    QTableView* grid_;
    QStandardItemModel* model_ = nullptr;
    QLineEdit* first_;
    QLineEdit* last_;
    QLabel* firstName_;
    QLabel* lastName_;
    QList<QRadioButton*> order_, situation_, sex_;
    QCheckBox* tercerizado_;
    QLineEdit* firstDay_;
    QLineEdit* lastDay_;
    QComboBox* month_;
    QCheckBox* telefone_;
    QToolButton* video_;
    QToolButton* print_;
    QToolButton* email_;
};

// "Ajuda - FUNCIONÁRIOS": two pages of what each field of the register holds.
class TFRMREAJUDAFUNC : public QDialog {
    Q_OBJECT
public:
    explicit TFRMREAJUDAFUNC(QWidget* parent = nullptr);
    void BBNPROXIMOClick();
    void BBNANTERIORClick();

private:
    QWidget* second_;
    QToolButton* next_;
    QToolButton* previous_;
};

} // namespace qv::staff
