/*
 * Lists shop sales in a grid and lets the operator reverse or re-issue one of them, either from
 * the open cash day or, in back office mode, from earlier days. On first show the register is
 * read, and its operator, day and closed flag decide which sales are listed and how they are
 * posted. Grid row n always shows sales_[n], so a row index stands for a sale until the list is
 * read again. A double click or Enter records that index in chosen_ and enables the action
 * buttons, whose handlers build a ShopSaleReversal for it. The handlers run questions and messages
 * that the window may not outlive, so they test a guarded pointer before touching members again.
 */
#include "reversals/shopreversalwindow.h"

#include "cashregister/cashdesk.h"
#include "cashregister/receiptnumbers.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/db/dberror.h"
#include "platform/ui/entry.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/userstable.h"
#include "reversals/samedaywindow.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::reversals {

ShopReversalWindow::ShopReversalWindow(
    ui::WindowContext& context, ShopSaleReversal::Desk where, const QString& windowClass, QWidget* parent)
    : CashWindow(context, windowClass, QStringLiteral("Reemissão / Estorno Shop"))
    , where_(where)
{
    // The one-argument setParent would clear the window flags and embed the dialog in its parent
    // as a child widget.
    if (parent)
        setParent(parent, windowFlags());
    setFixedSize(438, backOffice() ? 391 : 388);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);
    main->addLayout(receptionist_.build(this, QStringLiteral("LBLRECEPCIONISTA")));
    QStringList columns { QStringLiteral("N° Sequencial"), QStringLiteral("Valor Total") };
    // The back office tells the workstations and days of equal numbers apart.
    if (backOffice())
        columns << QStringLiteral("PDR") << QStringLiteral("Data");
    grid_ = readOnlyGrid(this, QStringLiteral("DBSHOP"), columns);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->installEventFilter(this);
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { DBSHOPDblClick(); });
    // Scrolled, or moved by keys, to the last row read: the next page.
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value == grid_->verticalScrollBar()->maximum())
            fetchMoreSales();
    });
    connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row >= 0 && row == grid_->rowCount() - 1)
            fetchMoreSales();
    });
    main->addWidget(grid_, 1);
    receptionist_.lock({ grid_ });

    auto* printer = new QHBoxLayout;
    printer->addWidget(printerIndicator());
    printer->addStretch();
    main->addLayout(printer);
    buttons_ = addReversalButtons(this, main);
    buttons_.ajuda->hide();
    connect(buttons_.confirma, &QToolButton::clicked, this, &ShopReversalWindow::BBNCONFIRMAClick);
    connect(buttons_.cancela, &QToolButton::clicked, this, &ShopReversalWindow::BBNCANCELAClick);
    connect(buttons_.reemissao, &QToolButton::clicked, this, &ShopReversalWindow::BBNREEMISSAOClick);
    connect(buttons_.retorna, &QToolButton::clicked, this, &QDialog::reject);
    // Starts with nothing chosen, so confirm, cancel and re-issue stay disabled until a row is
    // picked.
    chosen(false);
}

TFRMESTORNOSHOP::TFRMESTORNOSHOP(ui::WindowContext& context, QWidget* parent)
    : ShopReversalWindow(context, ShopSaleReversal::Desk::SameDay, QStringLiteral("TFRMESTORNOSHOP"), parent)
{
}

TFRMREESTORNOSHOP::TFRMREESTORNOSHOP(ui::WindowContext& context, QWidget* parent)
    : ShopReversalWindow(context, ShopSaleReversal::Desk::BackOffice, QStringLiteral("TFRMREESTORNOSHOP"), parent)
{
}

// Reads the latest register before opening the remaining tables. A failed read is logged and
// leaves reg empty, so it ends in the same message and refusal as having no register at all.
bool ShopReversalWindow::ABRE_TABELAS()
{
    LoginGlobals& g = globals();
    if (!openTables({ { cashregister::sequencialTable(g.NUMERO_PDR), QStringLiteral("Sequencial%1").arg(g.NUMERO_PDR) } }))
        return false;
    std::optional<cashregister::CashRow> reg;
    try {
        reg = cashregister::currentRegister(db_, g.NUMERO_PDR);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    if (!reg) {
        MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("Caixa"));
        return false;
    }
    // The reversal is the operator's of this workstation's latest register.
    g.OPERADOR_ATUAL = reg->operador;
    // The list and the later posting both work from these copies, so a sale is reversed under the
    // same operator and day it was listed for.
    operador_ = reg->operador;
    registerDay_ = reg->dataAbertura;
    registerClosed_ = reg->termino;
    return openTables({ { QStringLiteral("Sacvar"), QStringLiteral("Controle") },
        { QStringLiteral("Operadores"), QStringLiteral("Operadores") }, { QStringLiteral("Estorno"), QStringLiteral("Estorno") },
        { QStringLiteral("Sacvar2"), QStringLiteral("Controle2") }, { QStringLiteral("Produtos"), QStringLiteral("Produtos") },
        { QStringLiteral("LancamentoDiario"), QStringLiteral("LancamentoDiario") } });
}

void ShopReversalWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // VENDAS_SHOP depends on the operator and day that ABRE_TABELAS stores, so a false result here
    // leaves the grid unfilled.
    if (!ui::openOnFirstShow(this, opened_, [this] { return ABRE_TABELAS(); }))
        return;
    try {
        receptionist_.open(db_);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    VENDAS_SHOP();
    // Comes after VENDAS_SHOP, which may itself give the focus to the grid.
    if (receptionist_.on)
        receptionist_.edit->setFocus();
}

void ShopReversalWindow::VENDAS_SHOP()
{
    sales_.clear();
    // Set before reading, so that the desk's list, which has no pages, and a failed read both keep
    // fetchMoreSales from querying.
    allRead_ = true;
    try {
        // The back office's list spans every earlier day: its first page now,
        // the others as the grid reaches its last row.
        if (backOffice()) {
            ShopSalesPage page = earlierShopSalesPage(db_, registerDay_, registerClosed_, std::nullopt);
            sales_ = std::move(page.sales);
            allRead_ = page.atEnd;
        } else {
            sales_ = sameDayShopSales(db_, registerDay_, operador_);
        }
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        sales_.clear();
    }
    // No page is fetched while the grid is rebuilt.
    fetching_ = true;
    grid_->setRowCount(0);
    showSales(0);
    fetching_ = false;
    // Done only after fetching_ is released: if the first page holds a single sale, row 0 is also
    // the last row, and selecting it must be able to fetch the next page. An empty list gets -1,
    // no current cell.
    grid_->setCurrentCell(sales_.isEmpty() ? -1 : 0, 0);
    chosen(false);
    if (grid_->isEnabled())
        grid_->setFocus();
}

// Writes the rows from this index on and leaves the earlier ones as they are. With 40 sales shown
// and 25 appended, the grid grows to 65 rows and only rows 40 to 64 are filled.
void ShopReversalWindow::showSales(int from)
{
    grid_->setRowCount(int(sales_.size()));
    for (int row = from; row < sales_.size(); ++row) {
        const ListedShopSale& s = sales_[row];
        QStringList cells { QString::number(s.key.number), cashregister::amountText(s.total) };
        if (backOffice())
            cells << QString::number(s.key.pdr) << s.key.day.toString(QStringLiteral("dd/MM/yyyy"));
        for (int col = 0; col < cells.size(); ++col)
            grid_->setItem(row, col, cell(cells[col], col == 1 || col == 2));
    }
}

// Appends the next page and returns whether it brought any rows. fetching_ blocks re-entry,
// because growing the grid can move the scroll bar and call this again through its signal.
bool ShopReversalWindow::fetchMoreSales()
{
    if (allRead_ || fetching_ || sales_.isEmpty())
        return false;
    fetching_ = true;
    bool added = false;
    try {
        // The number alone is enough to continue from, although it can recur on other days or
        // workstations, because a page never ends in the middle of a number's sales.
        ShopSalesPage page = earlierShopSalesPage(db_, registerDay_, registerClosed_, sales_.last().key.number);
        // An empty page also counts as the end, otherwise each return to the last row would repeat
        // the query.
        allRead_ = page.atEnd || page.sales.isEmpty();
        const int from = int(sales_.size());
        sales_ += page.sales;
        added = !page.sales.isEmpty();
        if (added)
            showSales(from);
    } catch (const db::DbError& e) {
        // When the query itself fails, allRead_ stays false, so reaching the last row again
        // retries it.
        exceptionlog::append(e.message());
    }
    fetching_ = false;
    return added;
}

// Switching off also forgets the row, while switching on expects the caller to have set chosen_
// beforehand.
void ShopReversalWindow::chosen(bool on)
{
    if (!on)
        chosen_ = -1;
    buttons_.confirma->setEnabled(on);
    buttons_.cancela->setEnabled(on);
    buttons_.reemissao->setEnabled(on);
}

// Returns true only when a row was really chosen, which the Enter key handling uses to decide
// where the focus goes. An empty list or no current row (-1) gives the message and leaves any
// earlier choice alone.
bool ShopReversalWindow::DBSHOPDblClick()
{
    const int row = grid_->currentRow();
    if (sales_.isEmpty() || row < 0 || row >= sales_.size()) {
        MENSAGEM(kInfo, QStringLiteral("Nenhum valor a ser ESTORNADO !"));
        return false;
    }
    chosen_ = row;
    chosen(true);
    return true;
}

void ShopReversalWindow::BBNCANCELAClick()
{
    grid_->setCurrentCell(sales_.isEmpty() ? -1 : 0, 0);
    chosen(false);
    grid_->setFocus();
}

bool ShopReversalWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto& key = *static_cast<QKeyEvent*>(event);
        if (watched == receptionist_.edit)
            return receptionist_.key(key, [this] { acceptReceptionist(); });
        if (watched == grid_) {
            // The grid never inserts or deletes; Enter chooses like a double click.
            if (swallowedGridKey(key))
                return true;
            if (ui::isEnter(key)) {
                if (DBSHOPDblClick())
                    buttons_.confirma->setFocus();
                // Enter is consumed even when nothing could be chosen, so neither the grid nor the
                // dialog acts on it as well.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ShopReversalWindow::acceptReceptionist()
{
    const QPointer<ShopReversalWindow> alive(this);
    const bool found = receptionist_.enter(db_, false);
    if (alive && found)
        grid_->setFocus();
}

// Passes at once when no receptionist is in use. A database error is reported through tableFailed,
// whose result becomes the answer.
bool ShopReversalWindow::receptionistCheck()
{
    if (!receptionist_.on)
        return true;
    try {
        return receptionist_.find(db_);
    } catch (const db::DbError& e) {
        return ui::tableFailed(e, QStringLiteral("Operadores"));
    }
}

// The row must be a valid index into sales_. The default printing of ShopSaleReversal stays in
// place unless the window was given a printVoucher.
ShopSaleReversal ShopReversalWindow::posting(int row)
{
    ShopSaleReversal r(db_, where_, sales_[row].key, operador_, registerDay_,
        { receptionist_.on, receptionist_.code, receptionist_.name, backOffice() });
    if (printVoucher)
        r.print = printVoucher;
    return r;
}

void ShopReversalWindow::BBNCONFIRMAClick()
{
    const ui::HeldKeys held(this);
    if (chosen_ < 0)
        return;
    const QPointer<ShopReversalWindow> alive(this);
    const auto printerGoesOn = [&] { return cashregister::receiptPrinterGoesOn(db_, cashregister::PrinterQuestion::Reversals); };
    // The desk asks who serves first, the back office the printer first.
    bool ok = backOffice() ? printerGoesOn() && alive && receptionistCheck() : receptionistCheck() && alive && printerGoesOn();
    if (!alive || !ok)
        return;
    if (!receptionistCheck() || !alive)
        return;
    grid_->setEnabled(true);
    // Asked after the other questions, so that giving up on those leaves no user to restore. Once
    // granted, both the failed and the normal path below give the login's user back if the window
    // still exists.
    if (!reversalRightGranted(main_, this))
        return;
    ShopSaleReversal r = posting(chosen_);
    const ReversalOutcome out = r.reverse();
    // The outcome is a local, so its messages can be shown before checking that the window is
    // still there.
    db::tell(out.told);
    if (!alive)
        return;
    if (out.end == ReversalEnd::Failed) {
        main_.VOLTA_USUARIO();
        main_.TBLUSUARIOS().close();
        closeLater();
        return;
    }
    if (!restoreLoginUser(main_)) {
        closeLater();
        return;
    }
    // Rereads the list after any end but Failed, since a reversed sale no longer belongs in it.
    // This also clears chosen_, whose index might now point at another sale.
    VENDAS_SHOP();
}

void ShopReversalWindow::BBNREEMISSAOClick()
{
    const ui::HeldKeys held(this);
    if (chosen_ < 0)
        return;
    const QPointer<ShopReversalWindow> alive(this);
    const bool goesOn = cashregister::receiptPrinterGoesOn(db_, cashregister::PrinterQuestion::Reversals);
    if (!alive || !goesOn || !receptionistCheck() || !alive)
        return;
    // The row is saved first because chosen(false) resets chosen_ to -1. The buttons stay disabled
    // during the posting and its messages, so a second click cannot start another re-issue.
    const int row = chosen_;
    chosen(false);
    ShopSaleReversal r = posting(row);
    const ReversalOutcome out = r.reissue();
    db::tell(out.told);
    if (!alive)
        return;
    if (out.end == ReversalEnd::Failed) {
        closeLater();
        return;
    }
    // The index still fits: the list is not reread here, and pages fetched meanwhile only append
    // to it.
    chosen_ = row;
    chosen(true);
    grid_->setFocus();
}

// A window whose tables never opened skips the restore. A failed restore is only reported, and the
// dialog closes regardless.
void ShopReversalWindow::done(int result)
{
    // The back office gives the login's user back when it closes.
    if (backOffice() && opened_ && !main_.VOLTA_USUARIO())
        MENSAGEM(kInfo, MENSAGENS(0), QStringLiteral("Usuarios"));
    main_.TBLUSUARIOS().close();
    QDialog::done(result);
}

// Each name matches the window class its constructor passes on. The windows are created without a
// parent, so whoever calls the factory has to take care of their lifetime.
void registerShopReversalWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMESTORNOSHOP"), [](ui::WindowContext& c) { return new TFRMESTORNOSHOP(c); });
    windows.add(QStringLiteral("TFRMREESTORNOSHOP"), [](ui::WindowContext& c) { return new TFRMREESTORNOSHOP(c); });
}

} // namespace qv::reversals
