/*
 * Shows one member's recurring bills at the gateway, the chosen bill's transactions and the
 * gateway operations still open in the journal, and lets the desk cancel a bill or integrate it
 * into the receipts. open() checks the tables, builds the window, settles the journal and loads
 * the bills, and hands out a window only if all of that succeeds. Loading fills bills_ and then
 * chooses the last bill, which sets chosen_ and transactions_; both actions work from these three,
 * and a committed action loads everything again.
 */
#include "gateway/billhistorywindow.h"

#include "cashregister/cashdesk.h"
#include "cashregister/cashwindow.h"
#include "cashregister/receiptnumbers.h"
#include "core/globals.h"
#include "core/messages.h"
#include "gateway/billhistory.h"
#include "gateway/billintegration.h"
#include "gateway/journalsettling.h"
#include "memberstatus/statusvalues.h"
#include "platform/db/dberror.h"
#include "platform/net/paymentjournal.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "settingsdata/gatewayaccount.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::gateway {
namespace {

// Each pair is a heading and the field that fill() reads from a gp::Row, so the second text has to
// match the field name in the service's answer exactly. The list is static because callers get a
// reference to it.
const QList<ui::GridColumn>& billColumns()
{
    static const QList<ui::GridColumn> columns { { QStringLiteral("Id Galax Pay"), QStringLiteral("internalId") },
        { QStringLiteral("integrationId"), QStringLiteral("integrationId") },
        { QStringLiteral("Data "), QStringLiteral("dateFirst") },
        { QStringLiteral("Situação"), QStringLiteral("statusDescription") },
        { QStringLiteral("Cobrança"), QStringLiteral("periodicity") }, { QStringLiteral("Parcelas"), QStringLiteral("quantity") },
        { QStringLiteral("Valor"), QStringLiteral("value") }, { QStringLiteral("Bandeira"), QStringLiteral("brand") },
        { QStringLiteral("Número do cartão"), QStringLiteral("cardTruncate") } };
    return columns;
}

const QList<ui::GridColumn>& transactionColumns()
{
    static const QList<ui::GridColumn> columns { { QStringLiteral("Id Galax Pay"), QStringLiteral("internalId") },
        { QStringLiteral("Data do Pagto"), QStringLiteral("payday") },
        { QStringLiteral("Parcela"), QStringLiteral("installmentNumber") },
        { QStringLiteral("Última atualização"), QStringLiteral("lastUpdateDate") },
        { QStringLiteral("Situação"), QStringLiteral("statusDescription") } };
    return columns;
}

// Unlike the two lists above, the second texts are not service fields: they are the keys of the
// hash built in settleJournal(). A key missing there leaves its cell empty.
const QList<ui::GridColumn>& pendingColumns()
{
    static const QList<ui::GridColumn> columns { { QStringLiteral("Fatura"), QStringLiteral("bill") },
        { QStringLiteral("Operação"), QStringLiteral("operation") }, { QStringLiteral("Situação"), QStringLiteral("state") },
        { QStringLiteral("Data"), QStringLiteral("updated") }, { QStringLiteral("Valor"), QStringLiteral("value") },
        { QStringLiteral("Estação"), QStringLiteral("workstation") } };
    return columns;
}

// The default branch words whatever is not listed as a transaction cancel, so another known
// operation that can stay open in the journal needs a case of its own.
QString operationText(const gp::JournalEntry& e)
{
    // Not known to this desk: shown as the journal holds it.
    if (!e.known)
        return e.operationText;
    switch (e.operation) {
    case gp::Operation::createPaymentBill:
        return QStringLiteral("Fatura");
    case gp::Operation::cancelPaymentBill:
        return QStringLiteral("Cancelamento da fatura");
    case gp::Operation::chargeBackTransaction:
        return QStringLiteral("Estorno da transação ") + e.transaction;
    default:
        return QStringLiteral("Cancelamento da transação ") + e.transaction;
    }
}

// Accepted reads differently by kind of entry: for a bill, the receipt is still to be made here;
// for a take-back, the receipt is still to be reversed.
QString stateOf(const gp::JournalEntry& e)
{
    switch (e.state) {
    case gp::JournalState::Accepted:
        return e.isBill() ? QStringLiteral("Aceita, sem recebimento") : QStringLiteral("Feito, sem o estorno do recebimento");
    case gp::JournalState::CancelPending:
        return QStringLiteral("A cancelar");
    default:
        return QStringLiteral("Sem resposta do GalaxPay");
    }
}

// Replaces the whole content. Model rows keep the order of the list given, which lets a grid row
// number serve as an index into bills_.
void fill(QStandardItemModel* model, const QList<ui::GridColumn>& columns, const QList<gp::Row>& rows)
{
    model->removeRows(0, model->rowCount());
    for (const gp::Row& r : rows)
        model->appendRow(ui::gridRow(columns, [&r](const QString& column) { return QVariant(r[column]); }));
}

} // namespace

// Returns null when a table, the journal or the gateway fails; a window already built is then
// destroyed by the unique_ptr. On success ownership passes out through release().
TFRMHISTORICOGALAXPAY* TFRMHISTORICOGALAXPAY::open(db::Connection& c, QWidget* parent)
{
    LoginGlobals& g = globals();
    const QList<QPair<QString, QString>> tables { { QStringLiteral("Atividades"), QStringLiteral("Atividades") },
        { QStringLiteral("Mensalidades"), QStringLiteral("Mensalidades") },
        { QStringLiteral("RecebAtividade"), QStringLiteral("RecebAtividade") },
        { QStringLiteral("RECEB"), QStringLiteral("Receb") },
        { QStringLiteral("RecebimentoDiario"), QStringLiteral("RecebimentoDiario") },
        { QStringLiteral("LancamentoDiario"), QStringLiteral("LancamentoDiario") },
        { QStringLiteral("Formarecebe"), QStringLiteral("Formarecebe") },
        { cashregister::sequencialTable(g.NUMERO_PDR), QStringLiteral("Sequencial%1").arg(g.NUMERO_PDR) },
        { QStringLiteral("Cartao"), QStringLiteral("Cartao") }, { QStringLiteral("Sacvar"), QStringLiteral("Controle") },
        { QStringLiteral("Sacvar2"), QStringLiteral("Controle2") }, { QStringLiteral("Caixa"), QStringLiteral("Caixa") } };
    std::unique_ptr<TFRMHISTORICOGALAXPAY> w;
    // The second step runs only when the whole list opened, so a failure there leaves both the
    // window unbuilt and OPERADOR_ATUAL untouched.
    if (!ui::openTables(c, tables, true)
        || !ui::openTables({ { QStringLiteral("Controle2"),
                               [&] {
                                   // With no register found, the operator already in the globals
                                   // stays.
                                   if (const std::optional<cashregister::CashRow> last = cashregister::newestRegister(c))
                                       g.OPERADOR_ATUAL = last->operador;
                                   // The constructor reads the gateway account from the database,
                                   // so it belongs inside this step too.
                                   w.reset(new TFRMHISTORICOGALAXPAY(c, parent));
                               } } },
            true))
        return nullptr;
    // The journal is settled before the bills are fetched, so the list already reflects what
    // settling changed at the service. If settling fails, the service is not asked for the bills.
    return w->settleJournal() && w->Historico_GalaxPay() ? w.release() : nullptr;
}

// Builds the widgets only; no call goes to the gateway from here. The member is the one selected
// at this moment, and matricula_ then serves the journal, the bill list, the cancel and the
// integration alike.
TFRMHISTORICOGALAXPAY::TFRMHISTORICOGALAXPAY(db::Connection& c, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , db_(c)
    , client_(settingsdata::gatewayAccount(c))
    , matricula_(memberstatus::statusValues().MATRICULA_SELECIONADA)
{
    setObjectName(QStringLiteral("TFRMHISTORICOGALAXPAY"));
    setWindowTitle(QStringLiteral("Histórico Recorrente"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Contas de pagamento"), this));
    billsGrid_ = ui::readOnlyGrid(this, QStringLiteral("DBGHistorico"), billColumns(), billsModel_);
    billsGrid_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    layout->addWidget(billsGrid_);
    // A double click, not the highlighted row, moves chosen_, and chosen_ is the bill that both
    // buttons act on.
    connect(billsGrid_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { chooseBill(i.row()); });

    layout->addWidget(new QLabel(QStringLiteral("Transações"), this));
    transactionsGrid_ = ui::readOnlyGrid(this, QStringLiteral("DBGTrans"), transactionColumns(), transactionsModel_);
    layout->addWidget(transactionsGrid_);

    pending_ = new QWidget(this);
    auto* pending = new QVBoxLayout(pending_);
    pending->setContentsMargins(0, 0, 0, 0);
    pending->addWidget(new QLabel(QStringLiteral("Operações no GalaxPay sem conclusão"), pending_));
    pendingGrid_ = ui::readOnlyGrid(pending_, QStringLiteral("DBGPENDENTES"), pendingColumns(), pendingModel_);
    pending->addWidget(pendingGrid_);
    // Stays hidden until settleJournal() finds operations still open.
    pending_->hide();
    layout->addWidget(pending_);

    auto* foot = new QHBoxLayout;
    foot->addWidget(new QLabel(QStringLiteral("Integridade Keldra"), this));
    integrated_ = ui::glyphButton(this, QStringLiteral("SBINTGRIDADE_OK"), QString(), QStyle::SP_DialogApplyButton);
    notIntegrated_ = ui::glyphButton(this, QStringLiteral("SBINTGRIDADE_NOT_OK"), QString(), QStyle::SP_DialogCancelButton);
    for (QToolButton* b : { integrated_, notIntegrated_ }) {
        b->setAutoRaise(true);
        // Marks only: Tab passes them by.
        b->setFocusPolicy(Qt::NoFocus);
        b->hide();
        foot->addWidget(b);
    }
    competence_ = new QGroupBox(QStringLiteral(" Competência "), this);
    competence_->setObjectName(QStringLiteral("GBCOMPETENCIA"));
    auto* grid = new QHBoxLayout(competence_);
    grid->addWidget(new QLabel(QStringLiteral("Mês / Ano"), competence_));
    monthYear_ = new QLineEdit(competence_);
    monthYear_->setObjectName(QStringLiteral("EDTMESANO"));
    // Two required digits and four optional ones, with "_" as the blank. text() leaves the blanks
    // out, so an untouched field reads "/", which competence() turns down.
    monthYear_->setInputMask(QStringLiteral("99/0000;_"));
    ui::showChars(monthYear_, 7);
    // Enter is caught in eventFilter() and checks the month instead of reaching the dialog.
    monthYear_->installEventFilter(this);
    grid->addWidget(monthYear_);
    auto* cancelBill = ui::glyphButton(competence_, QStringLiteral("BBNCANCELAPGTO"),
        QStringLiteral("Cancelar Contas de Pagemento no GalaxPay "), QStyle::SP_TrashIcon);
    grid->addWidget(cancelBill);
    connect(cancelBill, &QToolButton::clicked, this, [this] { BBNCANCELAPGTOClick(); });
    auto* integrate = ui::glyphButton(competence_, QStringLiteral("BBNINTEGRACAO"),
        QStringLiteral("Integrar Contas de Pagemento do GalaxPay com a Keldra"), QStyle::SP_ArrowDown);
    grid->addWidget(integrate);
    connect(integrate, &QToolButton::clicked, this, [this] { BBNINTEGRACAOClick(); });
    competence_->hide();
    foot->addStretch();
    auto* back = new QPushButton(QStringLiteral("Retorna"), this);
    back->setObjectName(QStringLiteral("BBNRETORNA"));
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in a grid could
    // then press Retorna and close the window.
    back->setAutoDefault(false);
    foot->addWidget(back);
    connect(back, &QPushButton::clicked, this, [this] { reject(); });
    // The competence on a row of its own: beside the rest it ran off a desk's screen.
    layout->addWidget(competence_, 0, Qt::AlignLeft);
    layout->addLayout(foot);
    resize(760, 480);
}

// Tries to finish the member's open gateway operations, then lists those that remain. False means
// the journal could not be used: the failure has been told and the dialog closed, so the caller
// must stop.
bool TFRMHISTORICOGALAXPAY::settleJournal()
{
    QList<gp::JournalEntry> open;
    try {
        gp::Journal journal(db_);
        // As briefly as at a login: rows a silent service leaves open stay listed below.
        gp::settle(db_, client_, gp::settleableHere(journal.openOfMember(matricula_)), kLoginSettleMs);
        // Read again, because settling may have closed some of the entries read the first time.
        open = journal.openOfMember(matricula_);
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("GalaxPayDiario"));
        QDialog::reject();
        return false;
    }
    pendingModel_->removeRows(0, pendingModel_->rowCount());
    for (const gp::JournalEntry& e : open) {
        const QHash<QString, QVariant> values { { QStringLiteral("bill"), e.billId },
            { QStringLiteral("operation"), operationText(e) }, { QStringLiteral("state"), stateOf(e) },
            { QStringLiteral("updated"), e.updated.toString(QStringLiteral("dd/MM/yyyy hh:mm")) },
            { QStringLiteral("value"), e.value.format(QStringLiteral("#,##0.00")) },
            { QStringLiteral("workstation"), QString::number(e.workstation) } };
        pendingModel_->appendRow(ui::gridRow(pendingColumns(), [&](const QString& column) { return values.value(column); }));
    }
    ui::fitColumns(pendingGrid_, pendingColumns());
    pending_->setVisible(!open.isEmpty());
    return true;
}

// True means the connection failed, the user has been told and the dialog is closed; the caller
// has to return at once. A refusal by the service is not a loss: it gives false, and the caller
// checks accepted() for itself.
bool TFRMHISTORICOGALAXPAY::lost(const gp::Outcome& o)
{
    if (!o.transportFailed())
        return false;
    gp::tell(o);
    // The qualified call bypasses this class's reject(), so the status window is not refreshed on
    // this way out.
    QDialog::reject();
    return true;
}

// Loads the bills and chooses the last one. It is also run after a committed cancel or
// integration, so the earlier choice is not kept. False means the connection was lost and the
// dialog is closed.
bool TFRMHISTORICOGALAXPAY::Historico_GalaxPay()
{
    // Declared outside the block so that the wait cursor is gone before lost() shows its message.
    gp::Outcome o;
    {
        ui::WaitCursor hourglass;
        o = billsOf(client_, matricula_);
    }
    if (lost(o))
        return false;
    // A refused list shows its one row, without a bill.
    bills_ = o.accepted() ? o.answer.rows(QStringLiteral("paymentBills")) : QList<gp::Row> { gp::Row() };
    fill(billsModel_, billColumns(), bills_);
    ui::fitColumns(billsGrid_, billColumns());
    // An accepted but empty list gives -1, and no row is highlighted; a refused one gives 0, the
    // blank row.
    const int last = int(bills_.size()) - 1;
    if (last >= 0)
        billsGrid_->setCurrentIndex(billsModel_->index(last, 0));
    billsGrid_->setFocus();
    if (!chooseBill(last))
        return false;
    // The date comes year first: "2024-03-15" gives "03" from position 5 and "2024" from the left,
    // hence "03/2024". Without a bill only "/" is set, and the field stays blank.
    const QString first = last >= 0 ? bills_[last][QStringLiteral("dateFirst")] : QString();
    monthYear_->setText(first.mid(5, 2) + u'/' + first.left(4));
    return true;
}

// Makes a row of bills_ the current bill: fetches its transactions, looks for its receipts and
// sets the marks to match. False means the connection was lost and the dialog is closed.
bool TFRMHISTORICOGALAXPAY::chooseBill(int row)
{
    chosen_ = row;
    // A row outside bills_, such as the -1 of an empty list, gives an empty id, and the lookups
    // below go on with it.
    const QString id = row >= 0 && row < bills_.size() ? bills_[row][QStringLiteral("integrationId")].trimmed() : QString();
    bool here = false;
    {
        ui::WaitCursor hourglass;
        const gp::Outcome o = gp::billInfo(client_, id);
        if (lost(o))
            return false;
        // A refusal empties the list, so the transactions of the bill chosen before never stand
        // under this one.
        transactions_ = o.accepted() ? o.answer.rows(QStringLiteral("paymentBill.transactions")) : QList<gp::Row>();
        fill(transactionsModel_, transactionColumns(), transactions_);
        ui::fitColumns(transactionsGrid_, transactionColumns());
        try {
            here = billIntegrated(db_, id);
        } catch (const db::DbError& e) {
            ui::tableFailed(e, QStringLiteral("Formarecebe"));
        }
    }
    integrated_->setVisible(here);
    notIntegrated_->setVisible(!here);
    // The cancel and integrate buttons both sit in this box, so neither is offered for a bill that
    // already has payment rows here.
    competence_->setVisible(!here);
    if (!here)
        monthYear_->setFocus();
    return true;
}

bool TFRMHISTORICOGALAXPAY::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == monthYear_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (ui::isEnter(*key)) {
            competenceEnter();
            // Consumes the key; passed on, Enter would go to the dialog's default-button handling.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Speaks up only for a month that does not parse, such as "13/2024"; a valid one changes nothing
// and stays in the field for the integrate button.
void TFRMHISTORICOGALAXPAY::competenceEnter()
{
    if (competence(monthYear_->text()))
        return;
    MENSAGEM(kInfo, QStringLiteral("Dado INCORRETO !"), QStringLiteral("Competência Inválida"));
    monthYear_->clear();
    monthYear_->setFocus();
}

// Cancels the chosen bill after a confirmation. cancelBill() tells the user how it ended, so this
// method only decides whether the window closes, reloads or stays as it is.
void TFRMHISTORICOGALAXPAY::BBNCANCELAPGTOClick()
{
    const ui::HeldKeys held(this);
    // The message box runs its own event loop, during which the window can be deleted. No member
    // may be touched after such a call until alive has been tested, which is why the test is
    // repeated below.
    const QPointer<TFRMHISTORICOGALAXPAY> alive(this);
    if (MENSAGEM(QStringLiteral("?"), QStringLiteral("Rider Urar"), QStringLiteral("Realmente deseja Cancelar?")) != IDYES
        || !alive)
        return;
    const QString id = chosen_ >= 0 && chosen_ < bills_.size() ? bills_[chosen_][QStringLiteral("integrationId")] : QString();
    ChargeTakeBackNotice notice;
    db::PostingResult result;
    {
        ui::WaitCursor hourglass;
        result = cancelBill(db_, client_, id, notice, matricula_);
    }
    if (!alive)
        return;
    // The loss has already been told through the notice; what remains is to close.
    if (notice.connectionLost) {
        QDialog::reject();
        return;
    }
    // After any other result the lists stay as they were, with the same bill chosen.
    if (result == db::PostingResult::Committed)
        Historico_GalaxPay();
}

// Takes the chosen bill into the receipts under the typed month, after a confirmation.
void TFRMHISTORICOGALAXPAY::BBNINTEGRACAOClick()
{
    const ui::HeldKeys held(this);
    const QPointer<TFRMHISTORICOGALAXPAY> alive(this);
    if (MENSAGEM(QStringLiteral("?"), QStringLiteral("Rider Urar"), QStringLiteral("Realmente deseja Integrar?")) != IDYES
        || !alive)
        return;
    // Checked again here because the button can be clicked without Enter ever being pressed in the
    // field.
    const std::optional<QDate> month = competence(monthYear_->text());
    if (!month) {
        MENSAGEM(kInfo, QStringLiteral("Dado INCORRETO !"), QStringLiteral("Competência Inválida!!!"));
        if (!alive)
            return;
        monthYear_->clear();
        monthYear_->setFocus();
        return;
    }
    // chooseBill() sets chosen_ and transactions_ together, so the bill and the transactions
    // handed over belong to each other.
    const gp::Row bill = chosen_ >= 0 && chosen_ < bills_.size() ? bills_[chosen_] : gp::Row();
    db::PostingResult result;
    {
        ui::WaitCursor hourglass;
        result = integrateBill(db_, matricula_, { bill, transactions_ }, *month);
    }
    if (!alive)
        return;
    // Three ways on: a commit reloads the lists, a failure closes the window, and any other result
    // keeps it open with the cursor in the month for another try.
    if (result == db::PostingResult::Committed)
        Historico_GalaxPay();
    else if (result == db::PostingResult::Failed)
        QDialog::reject();
    else
        monthYear_->setFocus();
}

void TFRMHISTORICOGALAXPAY::reject()
{
    // Esc and the close box leave as Retorna does: the status window shows
    // what a cancellation or integration changed.
    QDialog::reject();
    // Failure paths inside the window call QDialog::reject() directly and so skip this refresh.
    memberstatus::ALUNOONLINE();
}

// Makes the window available under its class name. The factory passes on the null that open()
// returns on failure, so whoever calls it must expect no window.
void registerHistoryWindow(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMHISTORICOGALAXPAY"),
        [](ui::WindowContext& c) -> QWidget* { return TFRMHISTORICOGALAXPAY::open(c.db); });
}

} // namespace qv::gateway
