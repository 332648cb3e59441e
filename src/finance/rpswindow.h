/*
 * Declares a window that lists RPS rows in a table, together with the table model behind its grid.
 * The model owns the rows and also hands them out by reference, so code that changes them in place
 * has to tell the view itself. A free function registers the window with the program's function
 * windows.
 */
#pragma once
#include "finance/rps.h"
#include "platform/ui/forward.h"

#include <QAbstractTableModel>
#include <QWidget>

namespace qv::finance {

// The window's list of RPS; nothing of it outlives the window.
class RpsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Numbered by position from Data = 0 to Status = 7, so a column put in between shifts the ones
    // after it.
    enum Column { Data, Numero, Matricula, Nome, Cpf, Valor, Email, Status };
    using QAbstractTableModel::QAbstractTableModel;
    void setRows(QList<RpsRow> rows);
    // Gives the list itself, not a copy; a write through it emits no model signal.
    QList<RpsRow>& rows() { return rows_; }
    void refresh();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    QList<RpsRow> rows_;
};

// "Geração do Arquivo RPS em Lote".
class TFRMRPS : public QWidget {
    Q_OBJECT
public:
    TFRMRPS(db::Connection& c, QWidget* parent = nullptr);
    void BBNOKClick();
    void CBTODOSClick();
    // The double click on a row's status: marked or unmarked, then all renumbered.
    void toggleStatus(int row);
    void BBNTXTClick();
    RpsModel* model() const { return model_; }
    ui::PeriodEdits* period() const { return period_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    qint64 lastSent() const;
    void list(bool nfcOnly);
    void showTotals(const QString& count, const Money& total, const QString& totalMask);

    // Held by reference, so the connection must outlive the window.
    db::Connection& db_;
    QLineEdit* numero_;
    ui::PeriodEdits* period_ = nullptr;
    QToolButton* ok_;
    QCheckBox* todos_;
    QTableView* grid_;
    RpsModel* model_;
    QLabel* total_;
    QLabel* totalValue_;
    QToolButton* txt_;
    QLabel* arquivo_;
    QToolButton* sair_;
    QWidget* head_;
};

void registerRpsWindow(ui::FunctionWindows& windows);

} // namespace qv::finance
