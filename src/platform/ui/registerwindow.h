#pragma once
#include "platform/db/connection.h"
#include "platform/db/rows.h"
#include "platform/report/listing.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QDialog>
#include <QWidget>
#include <optional>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStandardItemModel;
class QTableView;
class QToolButton;
class QVBoxLayout;

namespace qv::ui {

class QueryWindow;
class RegisterWindow;

// One field of a register: an edit (or check box, choice, code of another
// table, list) bound to a column.
struct RegisterField {
    enum class Kind {
        Text,    // upper-case text; required unless said otherwise
        Money,   // digits, one decimal comma ("." typed becomes ",")
        Number,  // whole number, digits only
        Decimal, // a number with decimals, typed like money
        Time,    // a time of day typed as hh:mm ("." typed becomes ":"); Enter on a bad one: "Intervalo Inválido !"
        Check,   // a check box (stored 1/0)
        Choice,  // radio buttons, each storing its own text; required: one must be chosen
        Lookup,  // the code of a row of another table, its name shown beside it, picked from a grid too
        List,    // a drop-down list the value is chosen from; nothing can be typed into it
    };
    QString column;
    QString name;    // object name of the control ("DBEDTNOME")
    QString label;   // its caption ("Nome do Operador")
    QString detail;  // the detail of its messages ("Nome")
    Kind kind = Kind::Text;
    int maxLength = 0;
    bool required = true;
    QStringList choices;      // Choice: "Crédito=C", "Débito=D"
    // Text and Number: the only characters that can be typed (besides
    // Backspace and Enter); empty: any for a text, digits and blank for a number.
    QString keys;
    // Money and Decimal: how a stored value is shown in the edit.
    QString mask;
    // Consecutive fields with the same box sit in one group box of that
    // object name and title ("GBSEMANA", "Dias da Semana").
    QString box;
    QString boxTitle;

    // Lookup: the table the code is a row of.
    struct Lookup {
        QString table;      // "Grupo"
        QString key;        // "GRUPO"
        QString name;       // "DESCRICAO"
        QString nameLabel;  // object name of the label with the row's name ("LBLDESCRICAOGRUPO")
        QString button;     // the button that shows the picking grid ("SBGRUPO")
        QString buttonHint; // "Grupo"
        QString grid;       // the picking grid ("DBGGRUPO"), a double click picks
        QStringList gridCaptions; // "Grupo", "Descrição"
        int width = 2;      // a shorter code typed gets zeros in front at Enter
        // The standard message shown when the current row names a code the
        // table does not have (-1: none).
        int missingMessage = 11;
    } lookup;

    // List: the items offered, the value an item stores, and the text shown
    // for a stored value (default: the item itself, the value itself).
    std::function<QStringList(RegisterWindow&)> items;
    std::function<QString(RegisterWindow&, const QString& item)> stored;
    std::function<QString(RegisterWindow&, const QVariant& value)> shown;

    // Enter on the field: false keeps the focus there (after telling the
    // user); the default checks a required text or a money text. A list
    // passes its line edit.
    std::function<bool(RegisterWindow&, QLineEdit&)> onEnter;
    // Where Enter goes next when it is not simply the next shown field.
    std::function<QString(RegisterWindow&)> next;

    static RegisterField make(Kind kind, const QString& column, const QString& name, const QString& label,
                              const QString& detail, int maxLength = 0, bool required = true)
    {
        RegisterField f;
        f.kind = kind;
        f.column = column;
        f.name = name;
        f.label = label;
        f.detail = detail;
        f.maxLength = maxLength;
        f.required = required;
        return f;
    }
};

// How a register differs from the pattern. Everything a register is: its
// table, its code, its fields, its texts, and the few rules of its own.
struct RegisterConfig {
    QString windowClass;   // "TFRMOPERADORES"
    QString entity;        // "OPERADORES": PNLOPERADORES, DBGOPERADORES
    QString table;         // "Operadores"
    QString title;         // "Operadores": caption in browse mode and the detail of messages
    QString captionInsert; // "INCLUSÃO DE OPERADOR"
    QString captionEdit;
    QString captionDelete;
    QString captionQuery;  // "CONSULTA DE OPERADORES"
    QString captionAfterConfirm; // empty: the title
    QString captionAfterCancel;  // empty: the title
    QString toolbar;             // object name of the toolbar; empty: "PNL" + entity
    QString helpButton = QStringLiteral("SBAJUDAATIV");
    bool hasHelp = true;

    // The code.
    QString codeColumn = QStringLiteral("CODIGO");
    QString codeLabel = QStringLiteral("Código");
    QString codeName = QStringLiteral("DBEDTCODIGO");
    int codeWidth = 2;
    bool digitsOnlyCode = true;   // otherwise any character, in upper case
    bool zeroCodeRefused = true;  // "00", "0000000000000" are no codes
    // Completes a typed code ("7" becomes "07"); default: zeros in front up to the width.
    std::function<QString(const QString&)> completeCode;
    // A key typed freely: entered with the other fields in one pass, neither
    // completed nor looked up at Enter, and changeable in an alteration;
    // Confirma refuses a code another row has ("Código já Cadastrado !").
    bool keyTypedFreely = false;
    // What an empty code is told with, at Enter and at Confirma.
    struct CodeMessage {
        int message = 11;
        QString detail;
    };
    CodeMessage emptyCodeOnEnter;
    CodeMessage emptyCodeOnConfirm;

    QList<RegisterField> fields;
    // Grid columns: caption, column, and a display mask for numbers ("hh:mm" for times).
    struct GridColumn {
        GridColumn(const QString& caption, const QString& column, const QString& mask = QString(),
                   Qt::Alignment align = Qt::AlignLeft)
            : caption(caption), column(column), mask(mask), align(align) {}
        QString caption;
        QString column;
        QString mask;
        Qt::Alignment align;
    };
    QList<GridColumn> grid;

    // A table that cannot be opened is told, then "Registro já alocado" follows
    // unless this is false; the window closes either way.
    bool allocatedAfterFailedOpening = true;
    bool hasBranch = true;        // FILIAL := FILIAL_ATUAL at every write
    bool refreshAfterPost = true; // reread and stand on the last row after a write
    bool firstRowAfterConfirm = false; // then stand on the first row
    bool firstRowAfterCancel = false;  // Cancela rereads the table and stands on its first row
    // The columns in the order Confirma checks the required fields, when it
    // is not the order of the fields.
    QStringList checkOrder;

    // The search box over the grid (Procura): a code mode and a name mode,
    // each locating the first row that begins with what is typed.
    struct Search {
        bool enabled = false;
        QString box;          // "GBCFORNECEDOR"
        QString edit;         // "EDTFORNECEDOR"
        QString returnButton; // "BBNCANCELAFORNECEDOR"
        QString hint;         // hint of SBPROCURA
        QString nameColumn;   // "FANTASIA"
        QString nameLabel;    // "Fantasia": the name panel and the detail of its message
        int codeWidth = 0;    // 0: the code's width
        int nameWidth = 20;
        bool emptyTableMessage = true; // "Tabela vazia !" instead of opening on an empty table
        bool startInNameMode = false;
        // Code mode takes digits only, name mode letters only; a typed code
        // is completed as the code edit completes it.
        bool filterKeys = false;
        // Enter keeps the box open, shows "code - name" in the edit, and
        // tells a text nothing begins with ("Dado INCORRETO !", first row).
        bool staysOpen = false;
    } search;

    // Hooks, all optional.
    std::function<void(RegisterWindow&)> onOpen;                       // layout by settings
    std::function<void(RegisterWindow&)> onActivate;                   // shown or made active again
    std::function<bool(RegisterWindow&)> canInsert;                    // false: refused (told)
    std::function<void(RegisterWindow&)> onNewRow;                     // defaults of a new row
    std::function<bool(RegisterWindow&)> canAlter;                     // false: refused (told)
    std::function<bool(RegisterWindow&)> canDelete;
    std::function<bool(RegisterWindow&)> checks;                       // Confirma checks after the required fields
    std::function<void(RegisterWindow&, db::Values&)> beforeWrite;     // further columns of the row
    std::function<QDialog*(RegisterWindow&)> queryWindow;              // Consultar
    std::function<QDialog*(RegisterWindow&)> helpWindow;               // Ajuda
};

// The register window: toolbar (Incluir, Alterar, Excluir, Consultar, Sair,
// Ajuda), Confirma and Cancela, a read-only grid in code order and the field
// edits, with the modes of the pattern told by the caption. Every control
// carries its object name. A write is one transaction; a failed one is rolled
// back, reported and closes the window.
class RegisterWindow : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Browse, Insert, Edit, Delete };

    RegisterWindow(db::Connection& db, RegisterConfig config, QWidget* parent = nullptr);

    const RegisterConfig& config() const { return config_; }
    db::Connection& db() { return db_; }
    Mode mode() const { return mode_; }

    // Opening: reads the table; false after telling the user (the window closes).
    bool ABRE_TABELAS();
    bool DESATIVA_BOTOES();
    bool ATIVA_BOTOES();
    // Closes the window once the event that asked for it is over.
    void closeWindow();

    void SBINCLUIRClick();
    void SBALTERARClick();
    void SBEXCLUIRClick();
    void SBCONSULTARClick();
    void SBSAIRClick();
    void SBAJUDAClick();
    void BBNCONFIRMAClick();
    void BBNCANCELAClick();
    // The search box.
    void SBPROCURAClick();
    void selectSearchMode(bool codeMode);
    bool searchCodeMode() const { return searchCodeMode_; }
    QLineEdit* searchEdit() const { return searchEdit_; }
    QWidget* searchBox() const { return searchBox_; }
    void searchReturn();

    // The grid's rows and the current one.
    int rowCount() const;
    int currentRow() const;
    void setCurrentRow(int row);
    // A column of the current row (browse) as read from the table.
    QVariant rowValue(const QString& column) const;
    QVariant rowValue(int row, const QString& column) const;

    // Field controls by column.
    QLineEdit* edit(const QString& column) const;
    QCheckBox* check(const QString& column) const;
    QComboBox* list(const QString& column) const;
    QWidget* control(const QString& column) const;
    QLabel* label(const QString& column) const;
    QLineEdit* codeEdit() const { return code_; }
    QTableView* grid() const { return grid_; }
    QAbstractButton* confirmButton() const;
    // Shows or hides a field with its label.
    void setFieldVisible(const QString& column, bool visible);
    // Hides a grid column by its column name.
    void setGridColumnVisible(const QString& column, bool visible);
    // The text typed or chosen in a field ("" for a check box).
    QString fieldText(const QString& column) const;
    void setFieldText(const QString& column, const QString& text);
    void focusField(const QString& column);
    void setBrowseCaption(const QString& caption) { browseCaption_ = caption; }
    QString browseCaption() const { return browseCaption_; }
    // The items of the list fields, read again.
    void reloadLists();
    // Shows the row of another table a lookup field's code names; false
    // (told with the field's message) when the table has no such row.
    bool showLookup(const QString& column, bool tell = true);
    // The picking grid of a lookup field, and picking its row.
    QTableView* lookupGrid(const QString& column) const;
    void pickLookup(const QString& column, int row);

    // The money-field rule shared by every register: digits, one comma, "."
    // typed as ","; Enter on "" or "," is refused with "Dado INCORRETO !".
    static bool moneyKey(QLineEdit& edit, QKeyEvent& key);
    static bool moneyEnter(QLineEdit& edit, const QString& detail);
    // A money or decimal text as a number ("R$ 1.234,50" included); none when it is not one.
    static std::optional<double> numberOf(const QString& text);
    // A typed time of day: "14:3" is 14:30, "9" is 09:00; none when it is no time.
    static std::optional<QTime> timeOf(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildWindow();
    void buildSearch(QVBoxLayout* main);
    QWidget* buildLookup(const RegisterField& f);
    void reload(const QString& standOnCode = QString(), bool last = false);
    void setOrder(const QString& column);
    bool locate(const QString& text, bool exact);
    void searchEnter();
    void searchTextChanged(const QString& text);
    bool searchKeyAllowed(const QKeyEvent& key) const;
    bool lookupEnter(const RegisterField& f, QLineEdit& e);
    void lookupExit(const RegisterField& f, QLineEdit& e);
    bool timeEnter(QLineEdit& e);
    bool fieldKeyAllowed(const RegisterField& f, QLineEdit& e, QKeyEvent& key);
    const RegisterField* field(const QString& column) const;
    bool checkRequired(const RegisterField& f);
    QString newCode() const;
    bool codeExists(const QString& code) const;
    void activate();
    void setMode(Mode mode, const QString& caption);
    void setFieldsEnabled(bool enabled, bool includingCode);
    void loadFields(int row, bool tell = false);
    void clearFields();
    bool codeEnter();
    bool fieldEnter(int index);
    void focusAfter(int index);
    bool validateForConfirm();
    QString completedCode(const QString& code) const;
    void failWrite();

    db::Connection& db_;
    RegisterConfig config_;
    Mode mode_ = Mode::Browse;
    QString browseCaption_;
    QString pendingCode_; // the code accepted for a new row
    QString order_;       // the column the grid is in order of
    bool opened_ = false;
    bool closing_ = false;
    bool searchCodeMode_ = true;
    QString searchCode_;  // the completed code of the search box

    QToolButton* sbIncluir_ = nullptr;
    QToolButton* sbAlterar_ = nullptr;
    QToolButton* sbExcluir_ = nullptr;
    QToolButton* sbConsultar_ = nullptr;
    QToolButton* sbSair_ = nullptr;
    QToolButton* sbAjuda_ = nullptr;
    QToolButton* sbProcura_ = nullptr;
    QWidget* searchBox_ = nullptr;
    QLineEdit* searchEdit_ = nullptr;
    QLabel* searchCodePanel_ = nullptr;
    QLabel* searchNamePanel_ = nullptr;
    QToolButton* confirma_ = nullptr;
    QToolButton* cancela_ = nullptr;
    QTableView* grid_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QLineEdit* code_ = nullptr;
    QHash<QString, QWidget*> controls_;
    QHash<QString, QLabel*> labels_;
    QHash<QString, QLabel*> lookupNames_;
    QHash<QString, QTableView*> lookupGrids_;
    QHash<QString, QToolButton*> lookupButtons_;
    QList<QHash<QString, QVariant>> rows_;
};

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
    enum class EmptyRange { Intervalo, CodigoNaoCadastrado, None } emptyRange = EmptyRange::Intervalo;
    bool ownHandlers = false;    // a table that cannot be opened leaves the window open
    struct GridColumn {
        QString caption;
        QString column;
        QString mask = {};       // numbers: "###,###,##0.00"
    };
    QList<GridColumn> grid;      // the code and the name, and further columns to show
    QString sql;                 // with :MINICIAL and :MFINAL
    QString reportTitle;         // "Consulta de Operadores"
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
    QList<QStringList> rows_; // code, name, further grid columns as shown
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

// A help window: a caption and fixed text, nothing else.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    HelpWindow(const QString& windowClass, const QString& caption, const QString& heading, const QStringList& lines,
               QWidget* parent = nullptr);
};

} // namespace qv::ui
