#pragma once
#include "platform/db/connection.h"
#include "platform/ui/forward.h"

#include <QDialog>
#include <memory>

namespace qv::reports {

// "Relatório Dinâmico": a statement typed (or begun from a table) and shown
// as a columnar report.
class TFRMRELATORIODINAMICO : public QDialog {
    Q_OBJECT
public:
    explicit TFRMRELATORIODINAMICO(db::Connection& c, QWidget* parent = nullptr);
    ~TFRMRELATORIODINAMICO() override;

    void BBNRELATORIOClick();
    // The columns of the table chosen in DBGTABELAS.
    void showColumns();
    // A double click on either grid: "select * from " and the chosen table.
    void gridDoubleClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString chosenTable() const;

    db::Connection& db_;
    std::unique_ptr<db::Connection> reading_;
    bool opened_ = false;
    QPlainTextEdit* memo_;
    QTableView* tables_;
    QStandardItemModel* tablesModel_ = nullptr;
    QTableView* columns_;
    QStandardItemModel* columnsModel_ = nullptr;
};

} // namespace qv::reports
