#pragma once
#include "platform/db/builtquery.h"
#include "platform/db/connection.h"
#include "platform/report/listing.h"
#include "platform/ui/forward.h"
#include "platform/ui/widgets.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace qv::ui {

class PeriodEdits;
class QueryWindow;

// The query window of a register: a range of codes, previewed or printed as
// an A4 listing.
struct QueryConfig {
    QString windowClass; // "TFRMCONSULTAOPERADORES"
    QString caption; // "Consulta de Operadores"
    QString entity; // "OPERADORES": DBGCONSULTAOPERADORES
    QString table; // "Operadores"
    QString detail; // detail of its messages ("Operadores")
    QString groupTitle; // " Intervalo de Operadores "
    QString firstLabel = QStringLiteral("Código Inicial ");
    QString lastLabel = QStringLiteral("Código Final ");
    QString rangeColumn = QStringLiteral("CODIGO");
    QString nameColumn = QStringLiteral("NOME");
    int rangeWidth = 2; // width of the range edits and of the range texts
    std::function<QString(const QString&)> completeCode; // default: zeros in front up to the width
    bool digitsOnly = true; // the key filter
    bool emptyTableMessage = true;
    enum class Order { Whole, Decimal, Text } order = Order::Whole;
    // What an empty range edit means at Vídeo or Impressora; WholeTable: the
    // first or the last row of the table.
    enum class EmptyRange { Intervalo, CodigoNaoCadastrado, None, WholeTable } emptyRange = EmptyRange::Intervalo;
    bool ownHandlers = false; // a table that cannot be opened leaves the window open
    using GridColumn = ui::GridColumn;
    QList<GridColumn> grid; // the code and the name, and further columns to show
    QString sql; // with :MINICIAL and :MFINAL
    QString reportTitle; // "Consulta de Operadores"; empty: the caption
    QString pageTitle; // printed at the head of the pages; empty: the report's title
    bool landscape = false; // the listing on A4 landscape
    bool rangeLine = true; // the page header shows the range
    std::function<QList<report::Column>()> printColumns;
    // A listing that needs more than columns (groups) builds its report here.
    std::function<void(report::Report&)> extendReport;
    QString browseCaption; // the register's caption after "Retorna"

    // Choices of the listing (radio groups, the first item chosen when the
    // window opens); the SQL and the columns may depend on them.
    struct Option {
        QString name; // object name of the radio group
        QString title; // " Ordenado por "
        QStringList items; // "Código", "Descrição"
    };
    QList<Option> options;
    int defaultOption = 0; // the item chosen in each option when the window opens
    std::function<QString(const QueryWindow&)> sqlFor; // instead of sql
    std::function<QList<report::Column>(const QueryWindow&)> columnsFor; // instead of printColumns

    // The statement with all its values, instead of sql and the range's binds.
    std::function<db::BuiltQuery(const QueryWindow&)> queryFor;
    // The whole listing (groups, continuations), instead of the standard page and columns.
    std::function<std::unique_ptr<report::Report>(const QueryWindow&)> reportFor;
    // The exit dates of a list of inactive members (EDTDATAINICIAL,
    // EDTDATAFINAL, today by default), shown while this says so.
    std::function<bool()> exitDates;
    QString exitOrderDetail = QStringLiteral("Data final menor que Data inicial");
    // After a run the buttons wait for a new range instead of coming back on.
    bool waitForRange = false;
    // A listing without rows is told ("Nenhum resultado encontrado !") and not shown.
    bool emptyNotice = false;
    // Check boxes under the range ("CBTELEFONE" "Telefone").
    struct Check {
        QString name;
        QString caption;
    };
    QList<Check> checks;
    // The e-mail button BBNEMAIL: its run hands the listed addresses over
    // instead of a report, each once in the query's order, or every one.
    enum class EmailList { None, Ordered, Plain } emailList = EmailList::None;
    QString emailColumn = QStringLiteral("EMAIL");
    std::function<void(QWidget* owner, const QStringList& addresses)> handOver;
    // Codes are numbers: one that is none is not registered.
    bool numericCodes = false;
    // A register too large to read whole (the members): the grid reads it a
    // page at a time in code order, on the code's index, as it is scrolled;
    // a typed code, and the last code, are looked up by key. The code column
    // is unique. It holds at most gridHeld rows: pages far from those shown
    // are let go and read again by their first code when shown again.
    bool paged = false;
    int gridHeld = 15000;
    // A grid that holds only some of the codes that may bound the range: a
    // typed code that is not among them is looked up here (its name, or none
    // when it is not registered). A paged grid looks every typed code up
    // here, or in its own register when this is not given.
    std::function<std::optional<QString>(db::Connection&, const QString& code)> nameOf;
    int notFoundMessage = 8; // "Código não cadastrado !"; 15 "Matrícula não Cadastrada"
    // The register read into the grid: a table, or a statement giving the
    // code and name columns in their order.
    QString gridSource;
    // A run of its own over the open statement instead of the listing (labels).
    std::function<void(QueryWindow&, db::Query&, const QString& kind)> printRun;
};

// The addresses of an e-mail list read from the query: ordered (each once,
// equal addresses being neighbours in the query's order) or plain (every
// non-empty one, repeats included).
QStringList orderedAddresses(db::Query& query, const QString& column = QStringLiteral("EMAIL"));
QStringList plainAddresses(db::Query& query, const QString& column = QStringLiteral("EMAIL"));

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
    // Another register of codes in the grid (fees or plans), its description
    // column and the range's frame renamed; the range starts over.
    void switchRegister(const QString& table, const QString& descriptionCaption, const QString& groupTitle);

    const QueryConfig& config() const { return config_; }
    QLineEdit* firstEdit() const { return first_; }
    // Rows of the grid held in memory (a paged grid holds a window of them).
    int heldRows() const;
    QLineEdit* lastEdit() const { return last_; }
    // The item chosen in an option's radio group (0 for the first); -1 for no such option.
    int option(const QString& name) const;
    void setOption(const QString& name, int item);
    QString firstName() const;
    QString lastName() const;
    bool checked(const QString& name) const;
    // The exit dates, while they are shown; invalid otherwise.
    QDate exitFrom() const;
    QDate exitTo() const;
    // On while the e-mail button's run makes its list.
    bool emailTag() const { return emailTag_; }
    void BBNEMAILClick();
    // What the register window's caption becomes when the query window closes.
    std::function<void()> onReturn;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Rows;
    struct Code {
        QString code;
        QString name;
    };
    void reset();
    bool takeFirst(int row);
    bool takeLast(int row);
    int findCode(const QString& code) const;
    bool lastBelowFirst(const QString& first, const QString& last) const;
    bool isCode(const QString& code) const;
    std::optional<QString> lookUp(const QString& code) const;
    // A typed code and its name: in the grid's rows, else looked up by key.
    std::optional<Code> find(const QString& code) const;
    // The register's first and last codes; none when it is empty.
    std::optional<Code> firstCode() const;
    std::optional<Code> lastCode() const;
    bool takeFirst(const QString& code, const QString& name);
    bool takeLast(const QString& code, const QString& name);
    // Enter on the final number goes on to the exit dates while they are
    // shown; a double click on the list goes to Vídeo.
    void toExitDates();
    QString complete(const QString& code) const;
    // The columns the grid reads (the code and the name first) and where from.
    QStringList readColumns() const;
    QString gridFrom() const;
    // Up to count rows (all for 0) of the register in code order after the
    // code (from the first without one; inclusive: from the code itself), or
    // before it (from the last); throw db::DbError.
    QList<QVariantList> readPage(const QString& code, int count, bool forward = true, bool inclusive = false) const;

    QueryConfig config_;
    db::Connection& db_;
    bool opened_ = false;
    QTableView* grid_;
    Rows* model_;
    QLineEdit* first_;
    QLineEdit* last_;
    QLabel* firstName_;
    QLabel* lastName_;
    QAbstractButton* video_;
    QAbstractButton* print_;
    QHash<QString, QList<QRadioButton*>> options_;
    QHash<QString, QAbstractButton*> checks_;
    PeriodEdits* exitDates_ = nullptr;
    QWidget* exitBox_ = nullptr;
    QAbstractButton* email_ = nullptr;
    QGroupBox* rangeBox_ = nullptr;
    bool emailTag_ = false;
};

} // namespace qv::ui
