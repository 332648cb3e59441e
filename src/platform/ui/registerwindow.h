#pragma once
// The register pattern: a register is one RegisterConfig, shown by the
// register window with its query and help windows as companions; what each
// kind of field does is in fieldcontrols.h.
#include "platform/db/connection.h"
#include "platform/ui/fieldchain.h"
#include "platform/ui/formmodes.h"
#include "platform/ui/forward.h"
#include "platform/ui/helpwindow.h"
#include "platform/ui/querywindow.h"
#include "platform/ui/registerconfig.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

namespace qv::ui {

class FieldControl;
class LookupControl;
class PagedRows;

// The register window: toolbar (Incluir, Alterar, Excluir, Consultar, Sair,
// Ajuda), Confirma and Cancela, a read-only grid in code order and the field
// edits, with the modes of the pattern told by the caption. Every control
// carries its object name. A write is one transaction; a failed one is rolled
// back, reported and closes the window.
class RegisterWindow : public QWidget {
    Q_OBJECT
public:
    using Mode = FormModes::Mode;

    RegisterWindow(db::Connection& db, RegisterConfig config, QWidget* parent = nullptr);
    ~RegisterWindow() override;

    const RegisterConfig& config() const { return config_; }
    db::Connection& db() { return db_; }
    Mode mode() const { return modes_.mode(); }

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
    // The least width of a grid column, in pixels (it still widens to what it shows).
    void setGridColumnWidth(const QString& column, int width);
    // The text typed or chosen in a field ("" for a check box).
    QString fieldText(const QString& column) const;
    void setFieldText(const QString& column, const QString& text);
    void focusField(const QString& column);
    // Tells that a field's value is wrong (with the detail), empties it when
    // asked and stands on it; false, for a check to return.
    bool refuseField(const QString& column, const QString& detail, bool empty = false);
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
    // An item picked from a list whose pick is Enter.
    void pickListed(const QString& column);

    // What the fields read from a typed text, for the registers' own checks (see entry.h).
    static std::optional<double> numberOf(const QString& text);
    static std::optional<QTime> timeOf(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildWindow();
    void buildSearch(QVBoxLayout* main);
    void reload(const QString& standOnCode = QString(), bool last = false);
    void setOrder(const QString& column);
    bool locate(const QString& text, bool exact);
    void searchEnter();
    void searchTextChanged(const QString& text);
    bool searchKeyAllowed(const QKeyEvent& key) const;
    FieldControl* fieldControl(const QString& column) const;
    LookupControl* lookup(const QString& column) const;
    int fieldIndex(const QString& column) const;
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
    void chainFields();
    bool validateForConfirm();
    QString completedCode(const QString& code) const;
    // " WHERE condition AND <scope>" (no WHERE when both are empty), and the
    // parameters with the scope's values added.
    QString where(const QString& condition = QString()) const;
    db::Params scoped(db::Params params = {}) const;
    void failWrite();
    void writeThroughConfig();
    void afterWrite(const QString& code);

    db::Connection& db_;
    RegisterConfig config_;
    FormModes modes_ { *this };
    FieldChain chain_ { *this };
    QString browseCaption_;
    QString pendingCode_; // the code accepted for a new row
    QString order_; // the column the grid is in order of
    bool opened_ = false;
    bool closing_ = false;
    bool searchCodeMode_ = true;
    QString searchCode_; // the completed code of the search box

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
    // The fields in the register's order, each as its kind shows it.
    std::vector<std::unique_ptr<FieldControl>> fields_;
    QHash<QString, QLabel*> labels_;
    QList<QHash<QString, QVariant>> rows_;
    PagedRows* pages_ = nullptr; // the rows read a page at a time
};

class FunctionWindows;
// Plugs a register, with its query window behind Consultar, into its menu entry.
void addRegisterWindow(FunctionWindows& windows, RegisterConfig (*registerConfig)(), QueryConfig (*queryConfig)());

} // namespace qv::ui
