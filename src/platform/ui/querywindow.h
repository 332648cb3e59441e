#pragma once
#include "platform/db/connection.h"
#include "platform/report/listing.h"
#include "platform/ui/widgets.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStandardItemModel;
class QTableView;

namespace qv::ui {

class QueryWindow;

// The query window of a register: a range of codes, previewed or printed as
// an A4 listing.
struct QueryConfig {
    QString windowClass;  // "TFRMCONSULTAOPERADORES"
    QString caption;      // "Consulta de Operadores"
    QString entity;       // "OPERADORES": DBGCONSULTAOPERADORES
    QString table;        // "Operadores"
    QString detail;       // detail of its messages ("Operadores")
    QString groupTitle;   // " Intervalo de Operadores "
    QString rangeColumn = QStringLiteral("CODIGO");
    QString nameColumn = QStringLiteral("NOME");
    int rangeWidth = 2;   // width of the range edits and of the range texts
    std::function<QString(const QString&)> completeCode; // default: zeros in front up to the width
    bool digitsOnly = true;      // the key filter
    bool emptyTableMessage = true;
    enum class Order { Whole, Decimal, Text } order = Order::Whole;
    // What an empty range edit means at Vídeo or Impressora; WholeTable: the
    // first or the last row of the table.
    enum class EmptyRange { Intervalo, CodigoNaoCadastrado, None, WholeTable } emptyRange = EmptyRange::Intervalo;
    QString rangeCaption = QStringLiteral("Código"); // "Código Inicial ", "Código Final "
    bool ownHandlers = false;    // a table that cannot be opened leaves the window open
    using GridColumn = ui::GridColumn;
    QList<GridColumn> grid;      // the code and the name, and further columns to show
    QString sql;                 // with :MINICIAL and :MFINAL
    QString reportTitle;         // "Consulta de Operadores"; empty: the caption
    bool landscape = false;      // the listing on A4 landscape
    bool rangeLine = true;       // the page header shows the range
    std::function<QList<report::Column>()> printColumns;
    // A listing that needs more than columns (groups) builds its report here.
    std::function<void(report::Report&)> extendReport;
    QString browseCaption;       // the register's caption after "Retorna"

    // Choices of the listing (radio groups, the first item chosen when the
    // window opens); the SQL and the columns may depend on them.
    struct Option {
        QString name;            // object name of the radio group
        QString title;           // " Ordenado por "
        QStringList items;       // "Código", "Descrição"
    };
    QList<Option> options;
    int defaultOption = 0;       // the item chosen in each option when the window opens
    std::function<QString(const QueryWindow&)> sqlFor;                    // instead of sql
    std::function<QList<report::Column>(const QueryWindow&)> columnsFor; // instead of printColumns
};

class QueryWindow : public QDialog {
    Q_OBJECT
public:
    QueryWindow(db::Connection& mainConnection, QueryConfig config, QWidget* parent = nullptr);
    ~QueryWindow() override;

    bool ABRE_TABELAS();
    void EDTCODIGOINICIALEnter();
    void EDTCODIGOFINALEnter();
    void gridDoubleClick(int row);
    // "V" previews, anything else prints.
    void VIDEO_IMPRESSORA(const QString& kind);
    void BBNRETORNAClick();

    const QueryConfig& config() const { return config_; }
    QLineEdit* firstEdit() const { return first_; }
    QLineEdit* lastEdit() const { return last_; }
    // The item chosen in an option's radio group (0 for the first); -1 for no such option.
    int option(const QString& name) const;
    void setOption(const QString& name, int item);
    QString firstName() const;
    QString lastName() const;
    // What the register window's caption becomes when the query window closes.
    std::function<void()> onReturn;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void reset();
    bool takeFirst(int row);
    bool takeLast(int row);
    int findCode(const QString& code) const;
    bool lastBelowFirst(const QString& first, const QString& last) const;
    QString complete(const QString& code) const;

    QueryConfig config_;
    std::unique_ptr<db::Connection> own_;
    bool opened_ = false;
    QList<QStringList> rows_; // code and name
    QTableView* grid_;
    QStandardItemModel* model_;
    QLineEdit* first_;
    QLineEdit* last_;
    QLabel* firstName_;
    QLabel* lastName_;
    QAbstractButton* video_;
    QAbstractButton* print_;
    QHash<QString, QList<QRadioButton*>> options_;
};

} // namespace qv::ui
