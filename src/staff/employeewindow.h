#pragma once
#include "members/addressblock.h"
#include "platform/db/connection.h"
#include "staff/employees.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QStandardItemModel;
class QTableView;
class QToolButton;

namespace qv::shell {
class FunctionWindows;
}

namespace qv::staff {

class EmployeeSearchPanel;

// "Funcionários": the employee register. Browse, insert, change and delete
// told by the caption; the photo, the fingerprint, the postal code, the
// history and the fixed weekly hours of an hourly employee are written with
// him by Confirma, in one transaction.
class TFRMREFUNCIONARIO : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Browse, Insert, Edit, Delete };
    explicit TFRMREFUNCIONARIO(db::Connection& c, QWidget* parent = nullptr);
    ~TFRMREFUNCIONARIO() override;

    // Reads the employees; false (told) when a table cannot be opened.
    bool ABRE_TABELAS();
    void ATIVA_BOTOES();
    void DESATIVA_BOTOES();
    void MOSTRA_FOTO();

    void SBINCLUIRClick();
    void SBALTERARClick();
    void SBEXCLUIRClick();
    void SBCONSULTARClick();
    void SBCARTEIRAClick();
    void SBAJUDAFUNCClick();
    void SBPROCURAClick();
    void BBNCONFIRMAClick();
    void BBNCANCELAClick();
    void BBNFOTOClick();
    void CARREGA_FOTO();
    void PNLLIMPAClick();
    void BBNCAPTURADIGITALClick();
    void PNLCEPClick();
    void BBNHORASClick();
    void BBNRETORNAClick(); // the hours panel
    // Enter on a box (by column); false keeps the focus there.
    bool fieldEnter(const QString& column);
    void searchEnter();

    Mode mode() const { return mode_; }
    int rowCount() const { return int(rows_.size()); }
    void setCurrentRow(int row);
    QString currentNumber() const;
    QLineEdit* edit(const QString& column) const { return edits_.value(column); }
    QLabel* photo() const { return image_; }

    // Tests answer the file dialog of "Foto".
    static void setFileChooser(std::function<QString(QWidget*)> chooser);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    members::AddressBlock address();
    void build();
    void reload(const QString& standOn = QString());
    void rowChanged();
    void loadFields(const EmployeeRow& row);
    void clearFields();
    void setFieldsEnabled(bool on);
    void setMode(Mode mode);
    void leaveMode();
    QHash<QString, QString> boxes() const;
    EmployeeRow rowToWrite(const QHash<QString, QString>& boxes) const;
    std::optional<QString> typedNumber();
    void focusColumn(const QString& column);
    void tipoChanged();
    void closeWindow();
    bool settingOn(bool sacvar2, const char* column, QString* text = nullptr);

    db::Connection& db_;
    Mode mode_ = Mode::Browse;
    bool opened_ = false;
    bool photoFollowsRow_ = true;
    QString suggestion_;                  // the next free number, for a typed one taken
    bool generated_ = false;              // CODIGOSEQ 'Sim'
    QList<EmployeeRow> rows_;             // number and name, in number order
    EmployeeRow current_;                 // the employee being changed
    std::optional<QByteArray> photo_;     // a new picture (empty: cleared)
    QVariantHash fingerprint_;            // what the enrolment control wrote

    QHash<QString, QLineEdit*> edits_;
    QHash<QString, QToolButton*> buttons_;
    QComboBox* estado_;
    QComboBox* escolaridade_;
    QRadioButton* mensal_;
    QRadioButton* horista_;
    QCheckBox* tercerizado_;
    QPlainTextEdit* historico_;
    QFrame* historicoPanel_;
    QFrame* hoursPanel_;
    EmployeeSearchPanel* searchPanel_;
    QLineEdit* search_;
    QLabel* image_;
    QTableView* grid_;
    QStandardItemModel* model_ = nullptr;
    QList<QWidget*> dataControls_;
};

// Plugs the employee register and the pay window into their menu entries.
void registerWindows(shell::FunctionWindows& windows);

} // namespace qv::staff
