#pragma once
#include "platform/db/connection.h"
#include "platform/ui/fieldchain.h"
#include "platform/ui/formmodes.h"
#include "platform/ui/forward.h"
#include "staff/paymonth.h"

#include <QHash>
#include <QList>
#include <QVariantHash>
#include <QWidget>

namespace qv::staff {

class EmployeeSearchPanel;

// "Pagamento de Funcionários": one employee's pay month. Update mode keeps
// the hours of an hourly employee and the credits and debits of any employee
// and writes the month whole with Confirma; delete mode removes it. The
// holiday list and the pay receipt are reached from the top bar.
class TFRMREPAGFUNCIONARIO : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Browse, Update, Delete };
    explicit TFRMREPAGFUNCIONARIO(db::Connection& c, QWidget* parent = nullptr);

    bool ABRE_TABELAS();
    void ATIVA_BOTOES();
    void DESATIVA_BOTOES();
    void MOSTRA_FOTO();
    void TOTAL_HORAS();
    void ZERA_HORAS_CD();

    void SBPROCURAClick();
    void SBINCLUIRClick();
    void SBEXCLUIRClick();
    void SBRECIBOClick();
    void SBFERIADOSClick();
    void BBNFERIADOSClick();
    void BBNCONFIRMAClick();
    void BBNCANCELAClick();
    void BBNHORASClick();
    // Enter on a field, by object name; false keeps the focus there.
    bool enter(const QString& field);
    void searchEnter();
    // A double-click on a data line of a grid (0-based) picks it for change.
    void pickDay(int line);
    void pickCreditDebit(int line);
    void deleteDay(int line);
    void deleteCreditDebit(int line);

    Mode mode() const;
    void setCurrentRow(int row);
    QString currentNumber() const;
    // The lines of the two grids as they stand.
    PayMonth sheet() const;

    // Answers the receipt window's "Retorna" (the caption comes back).
    void receiptReturned();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build();
    QWidget* buildHours();
    QWidget* buildCreditsDebits();
    QFrame* buildHolidays();
    void reload();
    void setMode(Mode mode);
    void showCaption();
    void chainFields();
    // Enter's checks, field by field; a refusal tells the detail and empties the box.
    bool refuse(const QString& detail, QLineEdit* box);
    bool monthEnter();
    bool yearEnter();
    bool dayEnter();
    bool entryEnter();
    bool exitEnter();
    bool dateEnter();
    void openMonth(bool update);
    void browse();
    bool monthly() const;
    void loadMonth();
    bool enterCreditDebit();
    void setLine(QTableWidget* grid, int line, const QStringList& cells);
    void updateFixedHoursButton();
    bool holidayEnter(int slot);
    QVariantHash employee() const;
    void closeWindow();
    void fail(); // a failed write closes the window

    db::Connection& db_;
    bool opened_ = false;
    int picked_ = -1; // the grid line picked for change
    PayMonthKey key_; // the month open
    QList<QVariantHash> rows_; // every employee, in number order (by name after a name search)
    QString storedHolidays_; // Sacvar.FERIADOS as read when the window was shown

    ui::FormModes modes_ { *this };
    ui::FieldChain chain_ { *this };
    // The controls, by their object names.
    QToolButton* SBPROCURA = nullptr;
    QToolButton* SBINCLUIR = nullptr;
    QToolButton* SBEXCLUIR = nullptr;
    QToolButton* SBRECIBO = nullptr;
    QToolButton* SBFERIADOS = nullptr;
    QToolButton* SBSAIR = nullptr;
    QToolButton* BBNCONFIRMA = nullptr;
    QToolButton* BBNCANCELA = nullptr;
    QToolButton* BBNHORAS = nullptr;
    QToolButton* BBNFERIADOS = nullptr;
    QLineEdit* EDTMATRICULA = nullptr; // the search panel's
    QLineEdit* EDTMES = nullptr;
    QLineEdit* EDTANO = nullptr;
    QLineEdit* EDTDIA = nullptr;
    QLineEdit* EDTENTRADA = nullptr;
    QLineEdit* EDTSAIDA = nullptr;
    QLineEdit* EDTDATA = nullptr;
    QLineEdit* EDTDESCRICAO = nullptr;
    QLineEdit* EDTCD = nullptr;
    QLineEdit* EDTVALOR = nullptr;
    QLineEdit* DBEDTMATRICULA = nullptr;
    QLineEdit* DBEDTNOME = nullptr;
    QList<QLineEdit*> holidays_; // Edit1, Edit2, ...
    QStandardItemModel* model_ = nullptr;
    QTableView* grid_;
    QTableWidget* days_;
    QTableWidget* lines_;
    QTabWidget* notebook_;
    QLabel* total_;
    QLabel* tipo_;
    QLabel* image_;
    QLabel* noPhoto_;
    QFrame* monthBox_;
    EmployeeSearchPanel* searchPanel_;
    QFrame* holidayPanel_;
};

} // namespace qv::staff
