#pragma once
#include "platform/db/connection.h"
#include "platform/db/rows.h"
#include "platform/report/listing.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QDialog>
#include <QWidget>
#include <optional>
#include <functional>

class QAbstractButton;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace qv::ui {

class RegisterWindow;

// One field of a register: an edit (or check box, or choice) bound to a column.
struct RegisterField {
    enum class Kind {
        Text,    // upper-case text; required unless said otherwise
        Money,   // digits, one decimal comma ("." typed becomes ",")
        Number,  // whole number, digits only
        Decimal, // a number with decimals, typed like money
        Time,    // hh:mm
        Check,   // a check box (stored 1/0)
        Choice,  // radio buttons, each storing its own text
    };
    QString column;
    QString name;    // object name of the control ("DBEDTNOME")
    QString label;   // its caption ("Nome do Operador")
    QString detail;  // the detail of its messages ("Nome")
    Kind kind = Kind::Text;
    int maxLength = 0;
    bool required = true;
    QStringList choices;      // Choice: "Crédito=C", "Débito=D"
    // Enter on the field: false keeps the focus there (after telling the
    // user); the default checks a required text or a money text.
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
    QString helpButton = QStringLiteral("SBAJUDAATIV");
    bool hasHelp = true;

    // The code.
    QString codeColumn = QStringLiteral("CODIGO");
    QString codeLabel = QStringLiteral("Código");
    int codeWidth = 2;
    bool digitsOnlyCode = true;
    // Completes a typed code ("7" becomes "07"); default: zeros in front up to the width.
    std::function<QString(const QString&)> completeCode;

    QList<RegisterField> fields;
    // Grid columns: caption, column, and a display mask for numbers.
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

    bool hasBranch = true;        // FILIAL := FILIAL_ATUAL at every write
    bool refreshAfterPost = true; // reread and stand on the last row after a write

    // Hooks, all optional.
    std::function<void(RegisterWindow&)> onOpen;                       // layout by settings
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

    void SBINCLUIRClick();
    void SBALTERARClick();
    void SBEXCLUIRClick();
    void SBCONSULTARClick();
    void SBSAIRClick();
    void SBAJUDAClick();
    void BBNCONFIRMAClick();
    void BBNCANCELAClick();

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
    QWidget* control(const QString& column) const;
    QLabel* label(const QString& column) const;
    QLineEdit* codeEdit() const { return code_; }
    QTableView* grid() const { return grid_; }
    QAbstractButton* confirmButton() const;
    // Shows or hides a field with its label.
    void setFieldVisible(const QString& column, bool visible);
    // Hides a grid column by its column name.
    void setGridColumnVisible(const QString& column, bool visible);
    // The text typed in a field ("" for a check box).
    QString fieldText(const QString& column) const;
    void setFieldText(const QString& column, const QString& text);
    void focusField(const QString& column);
    void setBrowseCaption(const QString& caption) { browseCaption_ = caption; }
    QString browseCaption() const { return browseCaption_; }

    // The money-field rule shared by every register: digits, one comma, "."
    // typed as ","; Enter on "" or "," is refused with "Dado INCORRETO !".
    static bool moneyKey(QLineEdit& edit, QKeyEvent& key);
    static bool moneyEnter(QLineEdit& edit, const QString& detail);
    // A money or decimal text as a number ("R$ 1.234,50" included); none when it is not one.
    static std::optional<double> numberOf(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildWindow();
    void reload(const QString& standOnCode = QString(), bool last = false);
    void setMode(Mode mode, const QString& caption);
    void setFieldsEnabled(bool enabled, bool includingCode);
    void loadFields(int row);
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
    bool opened_ = false;

    QToolButton* sbIncluir_ = nullptr;
    QToolButton* sbAlterar_ = nullptr;
    QToolButton* sbExcluir_ = nullptr;
    QToolButton* sbConsultar_ = nullptr;
    QToolButton* sbSair_ = nullptr;
    QToolButton* sbAjuda_ = nullptr;
    QToolButton* confirma_ = nullptr;
    QToolButton* cancela_ = nullptr;
    QTableView* grid_ = nullptr;
    QStandardItemModel* model_ = nullptr;
    QLineEdit* code_ = nullptr;
    QHash<QString, QWidget*> controls_;
    QHash<QString, QLabel*> labels_;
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
    };
    QList<GridColumn> grid;
    QString sql;                 // with :MINICIAL and :MFINAL
    QString reportTitle;         // "Consulta de Operadores"
    std::function<QList<report::Column>()> printColumns;
    // A listing that needs more than columns (groups) builds its report here.
    std::function<void(report::Report&)> extendReport;
    QString browseCaption;       // the register's caption after "Retorna"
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

    QLineEdit* firstEdit() const { return first_; }
    QLineEdit* lastEdit() const { return last_; }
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
    QList<QPair<QString, QString>> rows_; // code, name
    QTableView* grid_;
    QStandardItemModel* model_;
    QLineEdit* first_;
    QLineEdit* last_;
    QLabel* firstName_;
    QLabel* lastName_;
    QAbstractButton* video_;
    QAbstractButton* print_;
};

// A help window: a caption and fixed text, nothing else.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    HelpWindow(const QString& windowClass, const QString& caption, const QString& heading, const QStringList& lines,
               QWidget* parent = nullptr);
};

} // namespace qv::ui
