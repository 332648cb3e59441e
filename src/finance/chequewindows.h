#pragma once
#include "finance/cheques.h"
#include "finance/memberreportwindow.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/firstshow.h"
#include "platform/ui/forward.h"

#include <QAbstractTableModel>
#include <QTableView>
#include <QWidget>

namespace qv::finance {

// The cheques of a listing, fetched a page at a time as the grid scrolls.
// What the user changes in a cell stays pending here until it is written.
class ChequeModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Matricula, NCheque, Movimento, Vencimento, Valor, Baixa, Conta, DataTroca, Obs };
    ChequeModel(db::Connection& c, QList<Column> columns, QObject* parent = nullptr);

    void setListing(const ChequeListing& listing);
    const ChequeListing& listing() const { return listing_; }
    // The listing read again from its first row.
    void reload();
    // Pages fetched until the cheque is in; its row, or -1.
    int fetchUntil(qint64 id);
    // The row as it stands in the database now.
    void refresh(int row);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    int columnOf(Column c) const { return int(columns_.indexOf(c)); }
    Column columnAt(int section) const { return columns_.at(section); }
    const ChequeRow& cheque(int row) const { return rows_.at(row); }
    // Columns the user may type into.
    void setEditable(QList<Column> editable) { editable_ = std::move(editable); }

    // Edits of the value, the date and the observation not yet written.
    QHash<qint64, ChequeEdit>& edits() { return edits_; }
    // Accounts chosen and not yet written.
    QHash<qint64, QString>& accounts() { return accounts_; }

private:
    db::Connection& db_;
    QList<Column> columns_;
    QList<Column> editable_;
    ChequeListing listing_;
    QList<ChequeRow> rows_;
    bool more_ = false;
    QHash<qint64, ChequeEdit> edits_;
    QHash<qint64, QString> accounts_;
};

// The cheque windows' shared frame: the member search, the period, the
// filter, the grid and the Sair button.
class ChequeGridWindow : public QWidget {
    Q_OBJECT
public:
    QTableView* grid() const { return grid_; }
    ChequeModel* model() const { return model_; }
    ui::PeriodEdits* period() const { return period_; }
    ui::RadioGroup* filtro() const { return filtro_; }
    QLineEdit* matricula() const { return matricula_; }
    // Enter in the member search.
    void findMember();
    // The period and filter as they stand, listed again.
    void applyFilter();

protected:
    ChequeGridWindow(db::Connection& c, const QString& name, const QString& caption, QList<ChequeModel::Column> columns,
        bool notReturnedOnly, const QString& dueColumn, bool byMember);
    // The grid's current row is about to change: what was typed on it is written.
    virtual void leaving(int row) = 0;
    // The window closes: everything still pending is written, as when its row is left.
    virtual void writePending() = 0;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    db::Connection& db_;
    QLineEdit* matricula_;
    ui::PeriodEdits* period_ = nullptr;
    ui::RadioGroup* filtro_;
    QTableView* grid_;
    ChequeModel* model_;
    QWidget* buttons_;
    QString dueColumn_;

private:
    bool notReturnedOnly_;
    bool byMember_;
    ui::FirstShow firstShow_;
};

// Marking cheques returned by the bank, with the account they are booked to.
class TFRMDEVOLUCAODECHEQUES : public ChequeGridWindow {
    Q_OBJECT
public:
    TFRMDEVOLUCAODECHEQUES(db::Connection& c, QWidget* parent = nullptr);
    // The double click on the current row.
    void toggleMark();

protected:
    void leaving(int row) override;
    void writePending() override;
};

// Value, exchange date and observation of the cheques not returned, typed
// into the grid; Sair writes what is pending and closes.
class TFRMCHEQUESOBS : public ChequeGridWindow {
    Q_OBJECT
public:
    TFRMCHEQUESOBS(db::Connection& c, QWidget* parent = nullptr);
    void VIDEO_IMPRESSORA(const QString& kind);
    // Sair: everything pending in one posting, then the window closes.
    void saveAndClose();
    ui::RadioGroup* ordenado() const { return ordenado_; }

protected:
    void leaving(int row) override;
    void writePending() override;

private:
    ui::RadioGroup* ordenado_;
    reportwindow::ReportButtons run_;
};

// The report of the returned cheques.
class TFRMRESUBCHEQUESDEVOLVIDOS : public MemberPeriodReport {
    Q_OBJECT
public:
    TFRMRESUBCHEQUESDEVOLVIDOS(db::Connection& c, QWidget* parent = nullptr);

protected:
    std::optional<report::Document> build(const QString& matricula) override;
};

void registerChequeWindows(ui::FunctionWindows& windows);

} // namespace qv::finance
