#pragma once
#include "classes/lockers.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"

#include <QDialog>

namespace qv::report {
struct LabelPrinter;
}

namespace qv::classes {

// "Armários On Line": one panel per locker, coloured by its rent.
class TFRMARMARIO : public QDialog {
    Q_OBJECT
public:
    TFRMARMARIO(db::Connection& main, QWidget* parent = nullptr);
    // The board filled once; false after telling the user (the window closes).
    bool ABRE_TABELAS();
    void BBNCONSULTAClick();
    QLabel* panel(int n) const { return panels_.value(n - 1); }

private:
    db::Connection& main_;
    QList<QLabel*> panels_;
};

// "Relatório de  Alunos por Armário": the list, the labels or the e-mail list.
class TFRMRELATORIOALUNOSARMARIO : public QDialog {
    Q_OBJECT
public:
    TFRMRELATORIOALUNOSARMARIO(db::Connection& main, QWidget* parent = nullptr);
    void VIDEO_IMPRESSORA(const QString& kind, bool emailMode = false);
    void BBNEMAILClick();

private:
    // On a label printer of the text kind: the labels as text, one across.
    void printTextLabels(LockerOrder order, const report::LabelPrinter& printer);

    db::Connection& main_;
    ui::RadioGroup* order_ = nullptr;
    QCheckBox* labels_ = nullptr;
    QToolButton* email_ = nullptr;
    reportwindow::ReportButtons buttons_;
};

// "Movimento do Dia": a workstation's ledger of a day, or its coupons by means of payment.
class TFRMMOVIMENTODODIA : public QDialog {
    Q_OBJECT
public:
    TFRMMOVIMENTODODIA(db::Connection& main, QWidget* parent = nullptr);
    bool ABRE_TABELAS();
    // Enter or leaving the date, or another workstation: checked, then the ledger.
    bool changed();
    void CBDESCRIMINADOClick();
    QString openingDate() const { return opening_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fill(QStandardItemModel* model, db::Query& q, bool itemised);

    db::Connection& main_;
    QString opening_; // PStrDataAbertura
    QString applied_; // the date the ledger was last asked for
    bool earlierAllowed_ = true;
    QLineEdit* date_ = nullptr;
    QComboBox* pdr_ = nullptr;
    QCheckBox* itemised_ = nullptr;
    QTableView* ledger_ = nullptr;
    QTableView* itemisedGrid_ = nullptr;
    QStandardItemModel* ledgerModel_ = nullptr;
    QStandardItemModel* itemisedModel_ = nullptr;
};

} // namespace qv::classes
