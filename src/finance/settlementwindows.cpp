/*
 * Builds the windows that settle payables and receivables or cancel such settlements, and the
 * reminder of payables due. A shared base holds the grid, the labels and the modes Browse, Settle
 * and Cancel; the two derived windows add their inputs and run the postings. A toolbar button
 * enters a mode, Confirma calls confirmSettle or confirmCancel, and a finished or refused posting
 * leads back to Browse with the grid read again. The base constructor already loads the grid,
 * before the derived inputs exist, so reload and showEntry may touch only shared widgets.
 */
#include "finance/settlementwindows.h"

#include "cashregister/cashwindow.h"
#include "core/dates.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "finance/receivablesplitdialog.h"
#include "platform/db/connection.h"
#include "platform/progress/progress.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/pagedrows.h"
#include "platform/ui/widgets.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::finance {

namespace {

const QString kDayShown = QStringLiteral("dd/mm/yyyy");

QLineEdit* dateEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    // With this mask an untouched edit has the text "//", not an empty one, so a missing date is
    // caught by parsing it and not by isEmpty().
    e->setInputMask(QStringLiteral("99/99/9999;_"));
    return e;
}

QLineEdit* moneyEdit(QWidget* parent, const QString& name)
{
    QLineEdit* e = ui::rightAlignedEdit(parent, name);
    e->setMaxLength(cashregister::kAmountChars);
    return e;
}

// Enter on a date edit: the day rewritten, or refused with the detail.
bool dateEnter(QLineEdit* e, const QString& detail)
{
    // Also called by the receivable's confirmSettle, when the focus may be elsewhere; hence the
    // focus is put back on a refused date.
    const QDate d = parseDate(e->text());
    if (!d.isValid()) {
        MENSAGEM(kInfo, MENSAGENS(12), detail);
        e->setFocus();
        return false;
    }
    e->setText(formatDate(d));
    return true;
}

// A key on a date edit that is no digit, "/" or blank.
bool notADateKey(const QKeyEvent& key)
{
    // Keys that type no text are never reported. Of the others, "7" and "/" pass while "a" is
    // reported, as is a text of more than one character.
    const QString t = key.text();
    return ui::typesText(key) && !(t.size() == 1 && (t[0].isDigit() || t[0] == u'/' || t[0] == u' '));
}

// A date edit in the chain: Enter rewrites the day or refuses it with the detail.
ui::FieldChain::Link dateLink(QLineEdit* e, const QString& detail)
{
    // The lambdas hold the bare pointer, so the link must not be used once the edit is gone.
    return { e, [e, detail] { return dateEnter(e, detail); }, {}, ui::FieldChain::enterOr(e, notADateKey), {} };
}

// A money edit in the chain: "" or "," alone refused with the detail; the money keys.
ui::FieldChain::Link moneyLink(QLineEdit* e, const QString& detail)
{
    return { e, [e, detail] { return ui::moneyEnter(*e, detail); }, {},
        ui::FieldChain::enterOr(e, [e](QKeyEvent& key) { return ui::moneyKey(*e, key); }), {} };
}

QString moneyText(const QVariant& v)
{
    return Money::fromVariant(v).format(QStringLiteral("#,##0.00"));
}

} // namespace

// ---------------------------------------------------------------- shared

SettlementWindow::SettlementWindow(db::Connection& db, const EntrySide& side, Texts texts, QWidget* parent)
    : QWidget(parent)
    , db_(db)
    , side_(side)
    , texts_(std::move(texts))
{
    setObjectName(texts_.windowClass);
    setWindowFlags(Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(texts_.caption);
    auto* main = new QVBoxLayout(this);
    auto* toolbar = new QFrame(this);
    toolbar->setObjectName(QStringLiteral("PNLBOTOES"));
    auto* tl = new QHBoxLayout(toolbar);
    sbAlterar_ = ui::glyphButton(
        toolbar, QStringLiteral("SBALTERAR"), QStringLiteral("Baixa de Lançamentos"), QStyle::SP_DialogApplyButton);
    sbExcluir_ = ui::glyphButton(
        toolbar, QStringLiteral("SBEXCLUIR"), QStringLiteral("Cancela Baixa de Lançamentos"), QStyle::SP_TrashIcon);
    sbSair_ = ui::glyphButton(toolbar, QStringLiteral("SBSAIR"), QStringLiteral("Sair"), QStyle::SP_DialogCloseButton);
    for (QToolButton* b : { sbAlterar_, sbExcluir_, sbSair_ })
        tl->addWidget(b);
    // The stretch parts the toolbar: these three stay on the left, and Confirma and Cancela, added
    // further down, land on the right.
    tl->addStretch();
    main->addWidget(toolbar);
    connect(sbAlterar_, &QToolButton::clicked, this, &SettlementWindow::SBALTERARClick);
    connect(sbExcluir_, &QToolButton::clicked, this, &SettlementWindow::SBEXCLUIRClick);
    connect(sbSair_, &QToolButton::clicked, this, &QWidget::close);

    auto* shown = new QFormLayout;
    // Files each label under its object name. showEntry fetches it by the same name and uses the
    // pointer unchecked, so a name missing here would be a null pointer there.
    auto label = [&](const char* name, const QString& caption) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        labels_.insert(QString::fromLatin1(name), l);
        shown->addRow(caption, l);
    };
    label("LBLNUMERO", QStringLiteral("Nº do Lançamento "));
    // The name differs between the two windows, so showEntry uses texts_.dueLabel as its key too.
    // The temporary bytes live until the call returns, and label copies them.
    label(texts_.dueLabel.toLatin1().constData(), texts_.dueCaption);
    label("LBLPLANO", texts_.typeCaption);
    label("LBLHISTORICO", QStringLiteral("Histórico"));
    label("LBLVALOR", texts_.valueCaption);
    main->addLayout(shown);
    // Left empty here; the derived constructors add their rows to it, which puts them between the
    // labels and the grid.
    inputs_ = new QFormLayout;
    main->addLayout(inputs_);

    const QString day = QStringLiteral("dd/mm/yyyy");
    // Same columns in the same order as the list in reload, which builds the cells; change both
    // together or values land under the wrong heading.
    const QList<ui::GridColumn> columns { { QStringLiteral("Lanç."), QStringLiteral("LANCAMENTO") },
        { QStringLiteral(" Data"), QStringLiteral("DATA"), day }, { QStringLiteral("Histórico"), QStringLiteral("HISTORICO") },
        { QStringLiteral("Valor"), QStringLiteral("VALOR"), QStringLiteral("#,##0.00") },
        { texts_.paidCaption, side_.paidDate, day } };
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* pl = new QVBoxLayout(panel);
    pl->setContentsMargins(0, 0, 0, 0);
    grid_ = ui::readOnlyGrid(panel, texts_.grid, columns, model_);
    grid_->installEventFilter(this);
    pl->addWidget(grid_);
    main->addWidget(panel, 1);
    // What the hidden grid leaves in Baixa and Cancela stays below the fields.
    main->addStretch();
    // In Settle and Cancel the labels stay with the entry being worked on, whatever happens to the
    // current row. The callers that need them redrawn call showEntry themselves.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (mode_ == Mode::Browse)
            showEntry();
    });

    confirma_ = ui::glyphButton(toolbar, QStringLiteral("BBNCONFIRMA"), QStringLiteral("Confirma"), QStyle::SP_DialogApplyButton);
    cancela_ = ui::glyphButton(toolbar, QStringLiteral("BBNCANCELA"), QStringLiteral("Cancela"), QStyle::SP_DialogCancelButton);
    tl->addWidget(confirma_);
    tl->addWidget(cancela_);
    connect(confirma_, &QToolButton::clicked, this, &SettlementWindow::BBNCONFIRMAClick);
    connect(cancela_, &QToolButton::clicked, this, &SettlementWindow::BBNCANCELAClick);
    confirma_->setEnabled(false);
    cancela_->setEnabled(false);
    // The links before this end are added later, by the derived constructors.
    chain_.setEnd(confirma_);
    if (!reload()) {
        MENSAGEM(kInfo, MENSAGENS(64), side_.table);
        MENSAGEM(kInfo, MENSAGENS(0));
        closeWindow();
    }
}

void SettlementWindow::closeWindow()
{
    // The flag lets BBNCONFIRMAClick stop before it touches a window about to go. The close itself
    // is put off because this is also called from constructors, before the window is fully built.
    closing_ = true;
    progress::later(this, [this] { close(); });
}

bool SettlementWindow::reload()
{
    // Built on the first call and kept. The lambda copies the column list, since it is used long
    // after this function has returned.
    if (!pages_) {
        const QList<ui::GridColumn> columns { { QString(), QStringLiteral("LANCAMENTO") },
            { QString(), QStringLiteral("DATA"), kDayShown }, { QString(), QStringLiteral("HISTORICO") },
            { QString(), QStringLiteral("VALOR"), QStringLiteral("#,##0.00") }, { QString(), side_.paidDate, kDayShown } };
        pages_ = new ui::PagedRows(db_, grid_, model_, rows_, [columns](const QHash<QString, QVariant>& row) {
            // Row values are kept under upper-case column names; rowValue converts its argument
            // for the same reason.
            return ui::gridRow(columns, [&row](const QString& c) { return row.value(c.toUpper()); });
        });
        pages_->setSource(side_.table, QStringLiteral("ID"));
    }
    try {
        // An empty list, as on first opening, is read from its end; a filled one is read again.
        if (rows_.isEmpty())
            pages_->openAtEnd();
        else
            pages_->reload();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return false;
    }
    // Puts the cursor on the last row, so a caller that wants to stay on an entry has to find it
    // again afterwards.
    setCurrentRow(int(rows_.size()) - 1);
    // Called outright because no row change is signalled for an empty list, and the labels must be
    // blanked then.
    showEntry();
    return true;
}

void SettlementWindow::setCurrentRow(int row)
{
    // An empty list makes reload ask for row -1, which is ignored here.
    if (row >= 0 && row < rows_.size())
        grid_->setCurrentIndex(model_->index(row, 0));
}

QVariant SettlementWindow::rowValue(const QString& column) const
{
    const QModelIndex i = grid_->currentIndex();
    // Without a current row the last one stands in: with three rows that is row 2. An empty list
    // gives -1 and so an invalid QVariant.
    const int row = i.isValid() ? i.row() : int(rows_.size()) - 1;
    return row >= 0 && row < rows_.size() ? rows_[row].value(column.toUpper()) : QVariant();
}

QString SettlementWindow::typeText(const QString& tipo) const
{
    // The bare code when the type has left the chart.
    const QVariant d = db_.scalar(
        QStringLiteral("SELECT DESCRICAO FROM %1 WHERE TIPO = :T").arg(side_.chart), { { QStringLiteral(":T"), tipo } });
    // Type 12 with the description X is shown as "12 - X". The chart's name is put into the
    // statement by arg because a table name cannot be bound as a parameter.
    return d.isValid() ? tipo + QStringLiteral(" - ") + d.toString() : tipo;
}

void SettlementWindow::showEntry()
{
    // An empty list blanks every label and skips the query in typeText.
    const bool any = !rows_.isEmpty();
    labels_.value(QStringLiteral("LBLNUMERO"))->setText(any ? rowValue(QStringLiteral("LANCAMENTO")).toString() : QString());
    labels_.value(texts_.dueLabel)->setText(any ? formatDate(db::dateFromDatabase(rowValue(QStringLiteral("DATA")))) : QString());
    labels_.value(QStringLiteral("LBLPLANO"))->setText(any ? typeText(rowValue(QStringLiteral("TIPO")).toString()) : QString());
    labels_.value(QStringLiteral("LBLHISTORICO"))->setText(any ? rowValue(QStringLiteral("HISTORICO")).toString() : QString());
    labels_.value(QStringLiteral("LBLVALOR"))
        ->setText(
            any ? Money::fromVariant(rowValue(QStringLiteral("VALOR"))).format(QStringLiteral("R$###,###,##0.00")) : QString());
}

void SettlementWindow::setMode(Mode mode)
{
    mode_ = mode;
    const bool active = mode != Mode::Browse;
    confirma_->setEnabled(active);
    cancela_->setEnabled(active);
    for (QToolButton* b : { sbAlterar_, sbExcluir_, sbSair_ })
        b->setEnabled(!active);
    // Hides the whole panel around the grid, so the entry cannot be changed while it is being
    // settled or cancelled.
    grid_->parentWidget()->setVisible(!active);
    // Cancel shows the inputs but keeps them disabled: they display the payment to be undone.
    setInputsEnabled(mode == Mode::Settle);
    setWindowTitle(mode == Mode::Settle ? texts_.settleCaption : mode == Mode::Cancel ? texts_.cancelCaption : texts_.caption);
    // Comes after the panel is shown again, as a hidden grid cannot take the focus.
    if (!active)
        grid_->setFocus();
}

void SettlementWindow::SBALTERARClick()
{
    clearInputs();
    if (rows_.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(10), side_.table);
        return;
    }
    // The mode is set before the entry is tested: BBNCANCELAClick takes it back on a refusal, and
    // focusFirstInput needs the inputs enabled.
    setMode(Mode::Settle);
    showEntry();
    // As the entry stands now, not as the grid read it.
    if (entrySettled(db_, side_, rowValue(QStringLiteral("ID")))) {
        // Spares the user from typing in vain. It does not replace the test in standsAs, since
        // another desk can settle the entry while this one is typing.
        MENSAGEM(kInfo, MENSAGENS(26), QStringLiteral("Lançamento com Baixa Realizada"));
        BBNCANCELAClick();
        return;
    }
    focusFirstInput();
}

void SettlementWindow::SBEXCLUIRClick()
{
    clearInputs();
    if (rows_.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(10), side_.table);
        return;
    }
    setMode(Mode::Cancel);
    // The reverse of the test in SBALTERARClick: only a settled entry has something to cancel.
    if (!entrySettled(db_, side_, rowValue(QStringLiteral("ID")))) {
        MENSAGEM(kInfo, MENSAGENS(26), QStringLiteral("Lançamento sem Baixa Realizada"));
        BBNCANCELAClick();
        return;
    }
    showEntry();
    // Shows the payment from the row as the grid last read it.
    loadInputs();
    // There is nothing to type in a cancel, so the focus goes straight to the confirmation.
    confirma_->setFocus();
}

void SettlementWindow::BBNCONFIRMAClick()
{
    const ui::HeldKeys held(this);
    if (mode_ == Mode::Browse)
        return;
    // Confirming can open dialogs that run their own event loop, and the window may be deleted
    // meanwhile. The pointer is then null and no member may be touched any more.
    QPointer<SettlementWindow> self(this);
    const Confirmed done = mode_ == Mode::Settle ? confirmSettle() : confirmCancel();
    if (!self || closing_)
        return;
    switch (done) {
    // A field was refused: the mode and what was typed are kept for correction.
    case Confirmed::Stay:
        return;
    case Confirmed::Failed:
        // Only the field is reset, not the buttons and grid that setMode would restore, as the
        // window is about to close.
        mode_ = Mode::Browse;
        closeWindow();
        return;
    case Confirmed::Refused:
    case Confirmed::Done: {
        // Remembered before the reload, which moves the cursor to the last row. A refusal takes
        // the same path as a success, because the entry may have been changed by another desk and
        // the grid is out of date.
        const QVariant id = rowValue(QStringLiteral("ID"));
        BBNCANCELAClick();
        if (!reload()) {
            MENSAGEM(kInfo, MENSAGENS(64), side_.table);
            closeWindow();
            return;
        }
        // If the entry is not among the rows loaded, the cursor stays on the last row.
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_[i].value(QStringLiteral("ID")) == id)
                setCurrentRow(i);
        return;
    }
    }
}

SettlementWindow::Confirmed SettlementWindow::confirmed(db::PostingResult r)
{
    switch (r) {
    case db::PostingResult::Committed:
        return Confirmed::Done;
    case db::PostingResult::Refused:
        return Confirmed::Refused;
    case db::PostingResult::Failed:
        break;
    }
    // Whatever is neither committed nor refused counts as failed, and BBNCONFIRMAClick answers
    // that by closing the window.
    return Confirmed::Failed;
}

void SettlementWindow::BBNCANCELAClick()
{
    clearInputs();
    setMode(Mode::Browse);
    // The current row has not changed, so no signal redraws the labels.
    showEntry();
}

bool SettlementWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        if (watched == grid_) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Insert and Delete are swallowed on the grid; other keys go on to it as usual.
            return key == Qt::Key_Insert || key == Qt::Key_Delete;
        }
        // Only a true answer swallows the key. No answer and false both let it through to the
        // widget.
        if (chain_.filter(watched, event).value_or(false))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- payables

TFRMREBAIXACONTASAPAGAR::TFRMREBAIXACONTASAPAGAR(db::Connection& db, QWidget* parent)
    : SettlementWindow(db, payables(),
        { QStringLiteral("TFRMREBAIXACONTASAPAGAR"), QStringLiteral("Baixa de Lançamentos de Contas a Pagar"),
            QStringLiteral("BAIXA DE LANÇAMENTOS A PAGAR"), QStringLiteral("CANCELA BAIXA DE LANÇAMENTOS A PAGAR"),
            QStringLiteral("DBGrid1"), QStringLiteral("LBLDATAPAGAR"), QStringLiteral("Data a Pagar"),
            QStringLiteral("Plano de Contas a Pagar"), QStringLiteral("Valor a Pagar"), QStringLiteral("Pago") },
        parent)
{
    date_ = dateEdit(this, QStringLiteral("DBEDTDATA_PAGO"));
    account_ = new QComboBox(this);
    account_->setObjectName(QStringLiteral("DBCBCONTA"));
    // Editable only to show an account that has left the list; nothing is typed.
    account_->setEditable(true);
    account_->lineEdit()->setReadOnly(true);
    account_->setInsertPolicy(QComboBox::NoInsert);
    ui::pickOnly(account_);
    bank_ = new QLabel(this);
    bank_->setObjectName(QStringLiteral("LBLBANCO"));
    agency_ = new QLabel(this);
    agency_->setObjectName(QStringLiteral("LBLAGENCIA"));
    cheque_ = new QLineEdit(this);
    cheque_->setObjectName(QStringLiteral("DBEDTCHEQUE"));
    cheque_->setMaxLength(10);
    ui::upperCaseAsTyped(cheque_);
    value_ = moneyEdit(this, QStringLiteral("DBEDTVALOR_PAGO"));
    inputs_->addRow(QStringLiteral("Data de Pagamento"), date_);
    auto* accountRow = new QHBoxLayout;
    accountRow->addWidget(account_, 1);
    accountRow->addWidget(new QLabel(QStringLiteral("Banco"), this));
    accountRow->addWidget(bank_);
    accountRow->addWidget(new QLabel(QStringLiteral("Agencia"), this));
    accountRow->addWidget(agency_);
    inputs_->addRow(QStringLiteral("Nº da Conta Corrente"), accountRow);
    inputs_->addRow(QStringLiteral("Nº do Cheque"), cheque_);
    inputs_->addRow(QStringLiteral("Valor Pago"), value_);
    // The combo's line edit is a widget of its own and needs the filter besides the combo.
    for (QWidget* w : { static_cast<QWidget*>(date_), static_cast<QWidget*>(account_),
             static_cast<QWidget*>(account_->lineEdit()), static_cast<QWidget*>(cheque_), static_cast<QWidget*>(value_) })
        w->installEventFilter(this);
    // The order of the add calls is the order Enter follows: date, account, cheque, amount, then
    // Confirma.
    chain_.add(dateLink(date_, QStringLiteral("Data de Pagamento")));
    // The account's Enter puts the focus where the account leads.
    chain_.add(ui::FieldChain::handled(
        account_, [this] { accountChosen(true); }, [](QKeyEvent&) { return false; }));
    // Enter on an empty cheque number is refused. A payment without an account does not meet this
    // check on its way, because accountChosen sends the focus straight to the amount.
    chain_.add(cheque_, [this] {
        if (!cheque_->text().trimmed().isEmpty())
            return true;
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Nº do Cheque"));
        cheque_->clear();
        return false;
    });
    chain_.add(moneyLink(value_, QStringLiteral("Valor Pago!")));
    // The activated signal comes from the user's choice only, so the texts and indexes set by
    // clearInputs and loadInputs start no lookup.
    connect(account_, &QComboBox::activated, this, [this] { accountChosen(false); });
    // The accounts in the table's order; the empty line pays without one.
    account_->addItem(QString());
    // The window is of no use without its accounts, so a failed read closes it.
    if (!ui::openTables({ { QStringLiteral("Conta"),
                            [this] {
                                db::Query q(db_, QStringLiteral("SELECT CONTACORRENTE FROM Conta"));
                                q.exec();
                                while (q.next())
                                    account_->addItem(q.value(0).toString());
                            } } },
            true))
        closeWindow();
    clearInputs();
    // The base constructor starts in Browse without going through setMode, so the inputs have to
    // be disabled here.
    setInputsEnabled(false);
}

void TFRMREBAIXACONTASAPAGAR::clearInputs()
{
    date_->clear();
    // Index 0 is the empty line that the constructor adds ahead of the accounts.
    account_->setCurrentIndex(0);
    account_->setEditText(QString());
    cheque_->clear();
    value_->clear();
    bank_->clear();
    agency_->clear();
}

void TFRMREBAIXACONTASAPAGAR::setInputsEnabled(bool enabled)
{
    // The combo's line edit is not listed, since disabling a widget disables its children too.
    for (QWidget* w : { static_cast<QWidget*>(date_), static_cast<QWidget*>(account_), static_cast<QWidget*>(cheque_),
             static_cast<QWidget*>(value_) })
        w->setEnabled(enabled);
}

void TFRMREBAIXACONTASAPAGAR::loadInputs()
{
    date_->setText(formatDate(db::dateFromDatabase(rowValue(QStringLiteral("DATA_PAGO")))));
    // Set as text, not chosen by index, because the entry's account need not be in the list any
    // more.
    account_->setEditText(rowValue(QStringLiteral("NCONTA")).toString());
    cheque_->setText(rowValue(QStringLiteral("NCHEQUE")).toString());
    value_->setText(moneyText(rowValue(QStringLiteral("VALOR_PAGO"))));
    bank_->setText(rowValue(QStringLiteral("BANCO")).toString());
    agency_->setText(rowValue(QStringLiteral("AGENCIA")).toString());
}

void TFRMREBAIXACONTASAPAGAR::focusFirstInput()
{
    date_->setFocus();
}

void TFRMREBAIXACONTASAPAGAR::accountChosen(bool enter)
{
    const QString number = account_->currentText().trimmed();
    if (number.isEmpty()) {
        // Paid without an account.
        bank_->clear();
        agency_->clear();
        // A cheque number without an account would be refused by checkPayableSettlement.
        cheque_->clear();
        value_->setFocus();
        return;
    }
    const std::optional<Account> a = findAccount(db_, number);
    // Enter also asks for a current account; a choice from the list only has to exist in Conta.
    // The detail tells the two refusals apart.
    if (!a || (enter && !a->current)) {
        MENSAGEM(kInfo, MENSAGENS(12), a ? QStringLiteral("Conta não é C/C") : QStringLiteral("Nº de Conta"));
        // Back to the empty line, with the focus kept on the account for another choice.
        account_->setCurrentIndex(0);
        account_->setEditText(QString());
        account_->setFocus();
        return;
    }
    bank_->setText(a->bank);
    agency_->setText(a->agency);
    cheque_->setFocus();
}

PayableSettlement TFRMREBAIXACONTASAPAGAR::typed() const
{
    // Passed on as typed; trimming and parsing are left to the settlement functions. Four texts in
    // a row are matched by position alone, so a swap would still compile: date, account, cheque,
    // amount.
    return { rowValue(QStringLiteral("ID")), date_->text(), account_->currentText(), cheque_->text(), value_->text() };
}

SettlementWindow::Confirmed TFRMREBAIXACONTASAPAGAR::confirm(bool cancel)
{
    const PayableSettlement s = typed();
    // A cancel empties what the settlement wrote and needs none of it: an
    // account removed since must not keep the payment for ever.
    if (cancel)
        return confirmed(cancelPayable(db_, s.id));
    // Nothing has been written yet at this point, so a refusal can simply keep the user in the
    // fields.
    if (const std::optional<SettlementRefusal> r = checkPayableSettlement(db_, s)) {
        MENSAGEM(kInfo, MENSAGENS(12), r->detail);
        switch (r->field) {
        case SettlementRefusal::Field::Date:
            date_->setFocus();
            break;
        case SettlementRefusal::Field::Account:
            if (r->detail == QLatin1String("Nº de Conta")) {
                account_->setCurrentIndex(0);
                account_->setEditText(QString());
            }
            account_->setFocus();
            break;
        case SettlementRefusal::Field::Cheque:
            cheque_->setFocus();
            break;
        case SettlementRefusal::Field::Value:
            value_->setFocus();
            break;
        }
        return Confirmed::Stay;
    }
    // Only the edit is rewritten; s keeps the text as typed, and settlePayable parses it once
    // more.
    date_->setText(formatDate(parseDate(s.paidOn)));
    return confirmed(settlePayable(db_, s));
}

SettlementWindow::Confirmed TFRMREBAIXACONTASAPAGAR::confirmSettle()
{
    return confirm(false);
}

SettlementWindow::Confirmed TFRMREBAIXACONTASAPAGAR::confirmCancel()
{
    return confirm(true);
}

// ---------------------------------------------------------------- receivables

TFRMREBAIXACONTASARECEBER::TFRMREBAIXACONTASARECEBER(db::Connection& db, QWidget* parent)
    : SettlementWindow(db, receivables(),
        { QStringLiteral("TFRMREBAIXACONTASARECEBER"), QStringLiteral("Baixa de Lançamentos de Contas a Receber"),
            QStringLiteral("BAIXA DE LANÇAMENTOS A RECEBER"), QStringLiteral("CANCELA BAIXA DE LANÇAMENTOS A RECEBER"),
            QStringLiteral("DBGARECEBER"), QStringLiteral("LBLDATARECEBER"), QStringLiteral("Data a Receber"),
            QStringLiteral("Plano de Contas a Receber"), QStringLiteral("Valor a Receber"), QStringLiteral("Recebido") },
        parent)
{
    date_ = dateEdit(this, QStringLiteral("DBEDTDATA_RECEBIDO"));
    value_ = moneyEdit(this, QStringLiteral("DBEDTVALOR_RECEBIDO"));
    inputs_->addRow(QStringLiteral("Data de Recebimento"), date_);
    inputs_->addRow(QStringLiteral("Valor Receido"), value_);
    date_->installEventFilter(this);
    value_->installEventFilter(this);
    // Enter goes from the date to the amount and then to Confirma.
    chain_.add(dateLink(date_, QStringLiteral("Data de Recebimento")));
    chain_.add(moneyLink(value_, QStringLiteral("Valor Recebido")));
    setInputsEnabled(false);
}

void TFRMREBAIXACONTASARECEBER::clearInputs()
{
    date_->clear();
    value_->clear();
}

void TFRMREBAIXACONTASARECEBER::setInputsEnabled(bool enabled)
{
    date_->setEnabled(enabled);
    value_->setEnabled(enabled);
}

void TFRMREBAIXACONTASARECEBER::focusFirstInput()
{
    date_->setFocus();
}

SettlementWindow::Confirmed TFRMREBAIXACONTASARECEBER::confirmSettle()
{
    // The date and the amount are checked here because settleReceivable takes both as they come.
    if (!dateEnter(date_, QStringLiteral("Data de Recebimento")))
        return Confirmed::Stay;
    const std::optional<Money> amount = cashregister::typedAmount(value_->text());
    // An amount of zero would leave the entry reading as unsettled after the posting.
    if (!amount || *amount <= Money()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Valor Recebido"));
        value_->setFocus();
        return Confirmed::Stay;
    }
    ReceivableSplit split;
    // The dialog then works on this split, dividing the amount into cash and cheques, and the
    // result is read from it after exec returns.
    split.start(*amount);
    QPointer<SettlementWindow> self(this);
    // The dialog is a child of this window and goes with it. That is why the window is tested
    // before the dialog is deleted, and why both pointers are guarded.
    QPointer<TFRMVALORARECEBER> dialog = new TFRMVALORARECEBER(split, this);
    dialog->exec();
    if (!self)
        return Confirmed::Failed; // closed from outside meanwhile; nothing written
    delete dialog;
    // A split left unfinished writes nothing. Refused takes the window back to Browse, and the
    // typed date and amount are cleared.
    if (!split.complete())
        return Confirmed::Refused;
    // The amount posted is the split's own total rather than the text in the edit. Cash and
    // cheques are passed apart because each cheque gets a row of its own.
    ReceivableSettlement s { rowValue(QStringLiteral("ID")), parseDate(date_->text()), split.total(),
        split.part(cashregister::Means::Cash), split.cheques() };
    return confirmed(settleReceivable(db_, s));
}

SettlementWindow::Confirmed TFRMREBAIXACONTASARECEBER::confirmCancel()
{
    // Only the ID is needed; the posting reads the rest of the entry itself.
    return confirmed(cancelReceivable(db_, rowValue(QStringLiteral("ID"))));
}

// ---------------------------------------------------------------- reminder

TFRMREVISOR::TFRMREVISOR(db::Connection& db, QWidget* parent)
    : QWidget(parent)
    , db_(db)
{
    setObjectName(QStringLiteral("TFRMREVISOR"));
    setWindowFlags(Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(QStringLiteral("Revisor"));
    auto* main = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral(" Situação de Contas a Pagar "), this);
    auto* bl = new QVBoxLayout(box);
    bl->addWidget(new QLabel(QStringLiteral("Contas vencidas e à vencer nos próximos 10 dias"), box));
    // These columns must keep the order of the list in REVISORAPAGAR, which fills the cells.
    grid_ = ui::readOnlyGrid(box, QStringLiteral("DBGREVISOR"),
        { { QStringLiteral("Data"), QStringLiteral("DATA"), kDayShown },
            { QStringLiteral("Lançamento"), QStringLiteral("LANCAMENTO") },
            { QStringLiteral("Histórico"), QStringLiteral("HISTORICO") },
            { QStringLiteral("Valor"), QStringLiteral("VALOR"), QStringLiteral("#,##0.00") } },
        model_);
    bl->addWidget(grid_);
    main->addWidget(box, 1);
    auto* sair = ui::glyphButton(this, QStringLiteral("BBNSAIR"), QStringLiteral("Sair"), QStyle::SP_DialogCloseButton);
    auto* foot = new QHBoxLayout;
    foot->addStretch();
    foot->addWidget(sair);
    main->addLayout(foot);
    connect(sair, &QToolButton::clicked, this, &QWidget::close);
    // Loaded once, at construction; on a failure the close is deferred until after it.
    REVISORAPAGAR();
}

void TFRMREVISOR::REVISORAPAGAR()
{
    // Emptied first, so that a second call does not append the same entries again.
    model_->removeRows(0, model_->rowCount());
    ui::WaitCursor wait;
    const QList<ui::GridColumn> columns { { QString(), QStringLiteral("DATA"), kDayShown },
        { QString(), QStringLiteral("LANCAMENTO") }, { QString(), QStringLiteral("HISTORICO") },
        { QString(), QStringLiteral("VALOR"), QStringLiteral("#,##0.00") } };
    try {
        // No cash opening yet: nothing is due.
        const std::optional<QDate> limit = reminderLimit(db_);
        // The grid then stays empty and no message is shown.
        if (!limit)
            return;
        db::Query q(db_, reminderSql());
        // Bound as the first moment of the limit day: with DATA <= :JDATA an entry of that day at
        // 00:00 is listed, one with a later time of day is not.
        q.bind(QStringLiteral(":JDATA"), QDateTime(*limit, QTime(0, 0)));
        q.exec();
        while (q.next())
            model_->appendRow(ui::gridRow(columns, [&q](const QString& c) { return q.value(c); }));
        // Done after the rows are in, since the fit is to be made with the contents present.
        ui::fitColumns(grid_, columns);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        // The normal cursor has to be back before the message box waits for an answer.
        wait.release();
        MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("Caixa"));
        progress::later(this, [this] { close(); });
    }
}

void registerSettlementWindows(ui::FunctionWindows& windows)
{
    // The keys are the same texts that the windows set as their object names; change them
    // together.
    windows.add(
        QStringLiteral("TFRMREBAIXACONTASAPAGAR"), [](ui::WindowContext& c) { return new TFRMREBAIXACONTASAPAGAR(c.db); });
    windows.add(
        QStringLiteral("TFRMREBAIXACONTASARECEBER"), [](ui::WindowContext& c) { return new TFRMREBAIXACONTASARECEBER(c.db); });
    windows.add(QStringLiteral("TFRMREVISOR"), [](ui::WindowContext& c) { return new TFRMREVISOR(c.db); });
}

} // namespace qv::finance
