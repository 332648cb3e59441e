#pragma once
#include "platform/db/forward.h"
#include "platform/ui/fieldchain.h"
#include "platform/ui/forward.h"
#include "platform/ui/functionwindows.h"
#include "shop/stock.h"

#include <QDialog>

namespace qv::shop {

// The stock-count items as the last count says: with none open only the
// opening is offered; with one open the entry and the closing are. The login
// and the stock-count windows set them. Throws db::DbError.
void applyStockCountMenus(ui::FrameServices& main, db::Connection& c);

// The factory of a window that opens its tables in FormShow: none when it cannot.
template <class W> ui::WindowFactory openedWindow()
{
    return [](ui::WindowContext& c) -> QWidget* {
        auto* w = new W(c);
        if (!w->FormShow()) {
            delete w;
            return nullptr;
        }
        return w;
    };
}

// What the stock-count windows share: the main window and its connection,
// and the count items set as the last count says when they close.
class StockCountWindow : public QDialog {
    Q_OBJECT
protected:
    StockCountWindow(ui::WindowContext& context, const QString& windowClass, const QString& caption);
    void done(int result) override;
    // The keys of the window's fields go through its chain.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // "Dado INCORRETO !" (or the text given) and the field focused; false.
    bool refuse(const QString& detail, QWidget* focus, const QString& text = QString());

    ui::FrameServices& main_;
    db::Connection& db_;
    ui::FieldChain chain_ { *this };
};

// "Abertura de Balanço": a new count on a date, with its history.
class TFRMREABERTURABALANCO : public StockCountWindow {
    Q_OBJECT
public:
    explicit TFRMREABERTURABALANCO(ui::WindowContext& context);
    bool FormShow();
    void BBNCONFIRMAClick();

private:
    QLineEdit* date_;
    QLineEdit* historico_;
    QPushButton* confirm_;
    QPushButton* leave_;
};

// "Lançamento de Estoque": the counted quantity of each product on the
// count's date.
class TFRMRECONTAGEM : public StockCountWindow {
    Q_OBJECT
public:
    explicit TFRMRECONTAGEM(ui::WindowContext& context);
    bool FormShow();
    void EDTCODIGOEnter();
    void EDTQUANTIDADEEnter();

private:
    void showCounted(const QString& code);

    QDate day_;
    QLineEdit* code_;
    QLabel* description_;
    QLineEdit* quantity_;
    QTableWidget* grid_;
};

// "Gera Calculo Balanço / Fechamento Balanço": each counted product's book
// balance and difference, then the closing of the count.
class TFRMREGERACALCULO : public StockCountWindow {
    Q_OBJECT
public:
    explicit TFRMREGERACALCULO(ui::WindowContext& context);
    bool FormShow();
    void BBNCONFIRMAClick();
    void BBNFECHABALANCOClick();

private:
    void showRows();

    std::optional<StockCount> count_;
    QTableWidget* grid_;
    QPushButton* calculate_;
    QPushButton* close_;
    QPushButton* leave_;
};

// "Movimentação de Estoque": products in and out under one event, date and
// history: purchases from a supplier, other entries, exits, and products
// handed to an employee.
class TFRMREMOVESTOQUE : public StockCountWindow {
    Q_OBJECT
public:
    explicit TFRMREMOVESTOQUE(ui::WindowContext& context);
    bool FormShow();
    void eventChosen(int index);
    void EDTHISTORICOEnter();
    void EDTCODIGOEnter();
    void BBNCONFIRMAClick();
    void BBNNOVOEVENTOClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Event {
        QString codigo, descricao;
        bool credit = false;
    };
    void buildHeader(QBoxLayout* layout);
    void buildProducts(QBoxLayout* layout);
    void buildButtons(QBoxLayout* layout);
    void connectPickLists();
    void chainFields();
    void showSuppliers();
    void supplierPicked(int row);
    void showEmployees();
    void employeePicked(int row);
    void productPicked(int row);
    void showGroups();
    void groupChosen(const QString& group, const QString& caption);
    void loadProducts();
    void clearProduct();
    void lockHeader(bool locked);
    std::optional<Event> currentEvent() const;
    // Enter on the cost or the price: a figure other than zero, rewritten.
    bool figureEnter(QLineEdit* field, const QString& detail);

    QList<Event> events_;
    QString group_; // the group the products are restricted to; empty: all
    bool byName_ = false;
    QString supplierCode_;
    std::optional<double> productCost_;
    Money productPrice_;
    QComboBox* eventList_;
    QLabel* type_;
    QLineEdit* date_;
    QLineEdit* historico_;
    QLabel* supplierCaption_;
    QLineEdit* supplier_;
    QPushButton* supplierButton_;
    QTableWidget* suppliers_;
    QPushButton* employeeButton_;
    QTableWidget* employees_;
    QWidget* productBox_;
    QLineEdit* code_;
    QLabel* description_;
    QLabel* balance_;
    QLabel* lastCost_;
    QLabel* groupLabel_;
    QLineEdit* quantity_;
    QLineEdit* cost_;
    QLineEdit* price_;
    QTableWidget* products_;
    QPushButton* groupButton_;
    QPushButton* noFilter_;
    QTableWidget* groups_;
    QPushButton* newEvent_;
    QPushButton* confirm_;
    QPushButton* leave_;
};

void registerStockWindows(ui::FunctionWindows& windows);

} // namespace qv::shop
