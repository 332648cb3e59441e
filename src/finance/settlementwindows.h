#pragma once
#include "finance/entries.h"
#include "finance/settlements.h"
#include "platform/ui/fieldchain.h"
#include "platform/ui/forward.h"

#include <QHash>
#include <QList>
#include <QVariant>
#include <QWidget>

namespace qv::finance {

// What the payable and receivable settlements share: the entries in a grid,
// the chosen one shown in labels, "Baixa" and "Cancela Baixa" with Confirma
// and Cancela, the caption telling the mode.
class SettlementWindow : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Browse, Settle, Cancel };
    struct Texts {
        QString windowClass; // "TFRMREBAIXACONTASAPAGAR"
        QString caption; // "Baixa de Lançamentos de Contas a Pagar"
        QString settleCaption; // "BAIXA DE LANÇAMENTOS A PAGAR"
        QString cancelCaption;
        QString grid; // "DBGrid1"
        QString dueLabel; // "LBLDATAPAGAR"
        QString dueCaption; // "Data a Pagar"
        QString typeCaption; // "Plano de Contas a Pagar"
        QString valueCaption; // "Valor a Pagar"
        QString paidCaption; // "Pago": the grid's column of the payment date
    };

    Mode mode() const { return mode_; }
    void SBALTERARClick();
    void SBEXCLUIRClick();
    void BBNCONFIRMAClick();
    void BBNCANCELAClick();
    QTableView* grid() const { return grid_; }
    int rowCount() const { return int(rows_.size()); }
    void setCurrentRow(int row);
    QVariant rowValue(const QString& column) const;

protected:
    SettlementWindow(db::Connection& db, const EntrySide& side, Texts texts, QWidget* parent);
    // The entries read again, standing on the last.
    bool reload();
    void closeWindow();
    bool eventFilter(QObject* watched, QEvent* event) override;

    // What the side adds: its edits, filled, enabled and focused by mode.
    virtual void clearInputs() = 0;
    virtual void setInputsEnabled(bool enabled) = 0;
    virtual void loadInputs() { }
    virtual void focusFirstInput() = 0;
    // Confirma in either mode: the checks (told, the mode stays) and the posting.
    enum class Confirmed { Stay, Done, Refused, Failed };
    virtual Confirmed confirmSettle() = 0;
    virtual Confirmed confirmCancel() = 0;
    // What a posting's outcome does to the window.
    static Confirmed confirmed(db::PostingResult r);

    db::Connection& db_;
    const EntrySide& side_;
    Texts texts_;
    QFormLayout* inputs_;
    // The side's edits by Enter, ending at Confirma.
    ui::FieldChain chain_ { *this };
    QToolButton* confirma_;
    QToolButton* cancela_;

private:
    void setMode(Mode mode);
    void showEntry();
    QString typeText(const QString& tipo) const;

    Mode mode_ = Mode::Browse;
    QToolButton* sbAlterar_;
    QToolButton* sbExcluir_;
    QToolButton* sbSair_;
    QTableView* grid_;
    QStandardItemModel* model_;
    QHash<QString, QLabel*> labels_;
    QList<QHash<QString, QVariant>> rows_;
    ui::PagedRows* pages_ = nullptr; // the entries read a page at a time
    bool closing_ = false;
};

// "Baixa de Lançamentos de Contas a Pagar".
class TFRMREBAIXACONTASAPAGAR : public SettlementWindow {
    Q_OBJECT
public:
    TFRMREBAIXACONTASAPAGAR(db::Connection& db, QWidget* parent = nullptr);

protected:
    void clearInputs() override;
    void setInputsEnabled(bool enabled) override;
    void loadInputs() override;
    void focusFirstInput() override;
    Confirmed confirmSettle() override;
    Confirmed confirmCancel() override;

private:
    // The account chosen: its bank and agency shown; Enter also tests that it is a current account.
    void accountChosen(bool enter);
    PayableSettlement typed() const;
    Confirmed confirm(bool cancel);

    QLineEdit* date_;
    QComboBox* account_;
    QLineEdit* cheque_;
    QLineEdit* value_;
    QLabel* bank_;
    QLabel* agency_;
};

// "Baixa de Lançamentos de Contas a Receber": the amount received is split
// in "Forma de Recebimentos".
class TFRMREBAIXACONTASARECEBER : public SettlementWindow {
    Q_OBJECT
public:
    TFRMREBAIXACONTASARECEBER(db::Connection& db, QWidget* parent = nullptr);

protected:
    void clearInputs() override;
    void setInputsEnabled(bool enabled) override;
    void focusFirstInput() override;
    Confirmed confirmSettle() override;
    Confirmed confirmCancel() override;

private:
    QLineEdit* date_;
    QLineEdit* value_;
};

// "Revisor": the unpaid payables due within ten days of the newest cash opening.
class TFRMREVISOR : public QWidget {
    Q_OBJECT
public:
    TFRMREVISOR(db::Connection& db, QWidget* parent = nullptr);
    QTableView* grid() const { return grid_; }
    void REVISORAPAGAR();

private:
    db::Connection& db_;
    QTableView* grid_;
    QStandardItemModel* model_;
};

void registerSettlementWindows(ui::FunctionWindows& windows);

} // namespace qv::finance
