#pragma once
#include "members/addressblock.h"
#include "platform/db/connection.h"
#include "platform/ui/fieldchain.h"
#include "platform/ui/formmodes.h"
#include "platform/ui/forward.h"
#include "staff/employees.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

namespace qv::members {
class PhotoArea;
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
    using Mode = ui::FormModes::Mode;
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
    void PNLLIMPAClick();
    void PNLCEPClick();
    void BBNHORASClick();
    void BBNRETORNAClick(); // the hours panel
    // Enter on a box (by column); false keeps the focus there.
    bool fieldEnter(const QString& column);
    void searchEnter();

    Mode mode() const { return modes_.mode(); }
    int rowCount() const { return int(rows_.size()); }
    void setCurrentRow(int row);
    QString currentNumber() const;
    // A box by its column.
    QLineEdit* edit(const QString& column) const;
    QLabel* photo() const;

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
    void chainFields();
    // Enter's check of a box; false keeps the focus there.
    bool boxEnter(QWidget* field, const QString& column);
    QString chainColumn(QWidget* field) const;
    struct Bound {
        QLineEdit* edit;
        QString column;
    };
    // Every box with its column: the form's, the hours' and the weeks'.
    QList<Bound> boxesByColumn() const;
    void tipoChanged();
    void closeWindow();
    bool settingOn(bool sacvar2, const char* column, QString* text = nullptr);

    db::Connection& db_;
    ui::FormModes modes_ { *this };
    ui::FieldChain chain_ { *this };
    bool opened_ = false;
    bool photoFollowsRow_ = true;
    QString suggestion_; // the next free number, for a typed one taken
    bool generated_ = false; // CODIGOSEQ 'Sim'
    QList<EmployeeRow> rows_; // number and name, in number order
    EmployeeRow current_; // the employee being changed

    // The controls, by their object names.
    QToolButton* SBPROCURA = nullptr;
    QToolButton* SBINCLUIR = nullptr;
    QToolButton* SBALTERAR = nullptr;
    QToolButton* SBEXCLUIR = nullptr;
    QToolButton* SBCONSULTAR = nullptr;
    QToolButton* SBCARTEIRA = nullptr;
    QToolButton* SBAJUDAFUNC = nullptr;
    QToolButton* SBSAIR = nullptr;
    QToolButton* BBNCONFIRMA = nullptr;
    QToolButton* BBNCANCELA = nullptr;
    QToolButton* BBNHORAS = nullptr;
    QToolButton* SBHISTORICO = nullptr;
    QToolButton* BBNFOTO = nullptr;
    QToolButton* PNLLIMPA = nullptr;
    QToolButton* BBNCAPTURADIGITAL = nullptr;
    QToolButton* PNLCEP = nullptr;
    QToolButton* BBNRETORNA = nullptr; // the hours panel's
    QLineEdit* DBEDTMATRICULA = nullptr;
    QLineEdit* DBEDTNOME = nullptr;
    QLineEdit* DBEDTSEXO = nullptr;
    QLineEdit* DBEDTCEP = nullptr;
    QLineEdit* DBEDTBAIRRO = nullptr;
    QLineEdit* DBEDTCIDADE = nullptr;
    QLineEdit* DBEDTENDERECO = nullptr;
    QLineEdit* DBEDTTELEFONE = nullptr;
    QLineEdit* DBEDTTELEFONE_CELULAR = nullptr;
    QLineEdit* DBEDTEMAIL = nullptr;
    QLineEdit* DBEDTCPF = nullptr;
    QLineEdit* DBEDTSALARIO = nullptr;
    QLineEdit* DBEDTMENSALIDADE = nullptr;
    QLineEdit* DBEDTREPASSE = nullptr;
    QLineEdit* DBEDTACESSOLIBERADO = nullptr;
    QLineEdit* DBEDTSEMANA = nullptr;
    QList<QLineEdit*> hourBoxes_; // Sunday to Saturday, as hourColumns()
    QList<Bound> bound_; // the form's boxes with their columns, in Enter order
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
    members::PhotoArea* photoArea_;
    QTableView* grid_;
    QStandardItemModel* model_ = nullptr;
    QList<QWidget*> dataControls_;
};

// Plugs the employee register and the pay window into their menu entries.
void registerWindows(ui::FunctionWindows& windows);

} // namespace qv::staff
