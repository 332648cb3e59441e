/*
 * Closes an operator's turn at a workstation: it shows the turn's amounts, asks how much cash is
 * handed over, posts the closing and gives the desk to the next user. The window's constructor
 * builds the widgets and runs FormShow, which opens the tables and fills the labels through
 * refresh. Confirming reads the register row again, gets a HandOver from the modal dialog through
 * askHandOver and passes it to postOperatorClosing. Only a committed posting sets closed_, which
 * refresh and done then read. Window and dialog share the operatorClosingConfirmed flag. Pending
 * activity updates block the closing and bring up a panel over the window.
 */
#include "cashregister/operatorclosingwindow.h"

#include "cashregister/paymentsplit.h"
#include "cashregister/receiptnumbers.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/ui/entry.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/widgets.h"
#include "printing/cashdocuments.h"
#include "settingsdata/parameterrow.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::cashregister {
namespace {

const QString kUpdatesQuestion
    = QStringLiteral("Atualize todos os alunos pendentes\r\nreferente a mudança de atividade.\r\nDeseja imprimir agora?");

// The turn's amounts in the order the window shows them.
struct Shown {
    const char* caption;
    // Passed to amountLabel and also used as the key in amounts_, so it must be unique across both
    // tables and the labels the constructor adds by hand.
    const char* name;
    // Pointer to the CashRow member, so refresh can fill a label with row.*value without a branch
    // for each amount.
    Money CashRow::*value;
};
// The position in the table sets the grid cell: entry i goes to row 1 + i / 2, left or right by i
// % 2. Inserting an entry moves all that follow, including the reversal and the totals.
const Shown kTurn[] = {
    { "Saldo Inicial ", "SALDO_INICIAL", &CashRow::saldoInicial },
    { "Suprimento ", "SUPRIMENTO", &CashRow::suprimento },
    { "Sangria ", "SANGRIA", &CashRow::sangria },
    { "Matrícula ", "MATRICULA", &CashRow::matricula },
    { "Avaliação Médica ", "MEDICA", &CashRow::medica },
    { "Reavaliação Funcional", "REAVALIACAOFUNCIONAL", &CashRow::reavaliacao },
    { "Avaliação Funcional ", "FUNCIONAL", &CashRow::funcional },
    { "Avaliação Nutricional", "NUTRICIONISTA", &CashRow::nutricionista },
    { "Mensal ", "MENSAL", &CashRow::mensal },
    { "Plano ", "PLANO", &CashRow::plano },
    { "Shop ", "SHOP", &CashRow::shop },
    { "Outros Recebimentos", "OUTROS", &CashRow::outros },
    { "Baixa de Pendência", "BAIXA_PENDENCIA", &CashRow::baixaPendencia },
    { "Armário", "ARMARIO", &CashRow::armario },
    { "Sangria Fechamento", "SANGRIAFECHAMENTO", &CashRow::sangriaFechamento },
};
// Laid out three to a row; the total takes the cell after the last entry.
const Shown kShownMeans[] = {
    { "Dinheiro ", "DINHEIRO", &CashRow::dinheiro },
    { "Cheque ", "CHEQUE", &CashRow::cheque },
    { "Cartão ", "CARTAO", &CashRow::cartao },
    { "Pendência", "PENDENCIA", &CashRow::pendencia },
    { "Recorrente", "Recorrente", &CashRow::recorrente },
};

} // namespace

bool& operatorClosingConfirmed()
{
    // One flag for the whole process, handed out by reference. It outlives the window and the
    // dialog, so its last value stays after both are gone.
    static bool confirmed = false;
    return confirmed;
}

std::function<void(db::Connection&, QWidget*, bool)>& itemisedClosingReport()
{
    // Starts empty, and calling an empty std::function throws. Callers test it first or, like the
    // simulation button, are hidden while it is unset.
    static std::function<void(db::Connection&, QWidget*, bool)> report;
    return report;
}

// ---------------------------------------------------------------- hand-over dialog

TFRMVALOROPERADOR::TFRMVALOROPERADOR(const CashRow& row, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , row_(row)
{
    setObjectName(QStringLiteral("TFRMVALOROPERADOR"));
    setWindowTitle(QStringLiteral("Sangria de Fechamento de Operador"));
    // A negative cash amount leaves nothing to withdraw: -5,00 in the row gives 0,00 here, and
    // cashTyped then accepts only zero.
    available_ = row.dinheiro.isNegative() ? Money() : row.dinheiro;
    // The parts other than cash stay as set here; showRemaining later replaces only the cash.
    handOver_ = wholeHandOver(row, row.dinheiro);

    auto* grid = new QGridLayout(this);
    auto label = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    grid->addWidget(new QLabel(QStringLiteral("Dinheiro"), this), 0, 0);
    cashLabel_ = label("LBLDINHEIRO");
    grid->addWidget(cashLabel_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Gaveta "), this), 0, 2);
    drawerLabel_ = label("LBLGAVETA");
    grid->addWidget(drawerLabel_, 0, 3);

    auto* means = new QGroupBox(QStringLiteral("Retirar"), this);
    means->setObjectName(QStringLiteral("GBMODALIDADES"));
    auto* mg = new QGridLayout(means);
    cashBox_ = new QCheckBox(QStringLiteral("Dinheiro"), means);
    cashBox_->setObjectName(QStringLiteral("CBDINHEIRO"));
    mg->addWidget(cashBox_, 0, 0);
    amount_ = new QLineEdit(means);
    amount_->setObjectName(QStringLiteral("EDTVALOR"));
    amount_->setAlignment(Qt::AlignRight);
    // Lets eventFilter see each key before the line edit does.
    amount_->installEventFilter(this);
    mg->addWidget(amount_, 0, 1);
    // These leave the drawer whole; the boxes show what stays behind.
    const QList<std::pair<const char*, const char*>> whole { { "Cheque", "CBCHEQUE" }, { "Cartão", "CBCARTAO" },
        { "Recorrente", "CBRECORRENTE" }, { "Pendência", "CBPENDENCIA" } };
    int r = 1;
    for (const auto& [caption, name] : whole) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), means);
        box->setObjectName(QString::fromLatin1(name));
        // Ticked and disabled: the user sees these parts go but cannot hold them back.
        box->setChecked(true);
        box->setEnabled(false);
        mg->addWidget(box, r, 0);
        mg->addWidget(new QLabel(QStringLiteral("0,00"), means), r++, 1, Qt::AlignRight);
    }
    grid->addWidget(means, 1, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Valor Sangria"), this), 2, 0);
    totalLabel_ = label("LBLVALORSANGRIA");
    grid->addWidget(totalLabel_, 2, 1);
    confirm_ = new QPushButton(QStringLiteral("Confirma"), this);
    confirm_->setObjectName(QStringLiteral("BBNCONFIRMA"));
    // QDialog clicks an auto-default button on Enter; with this off on both buttons, Enter does
    // not confirm or cancel from another field.
    confirm_->setAutoDefault(false);
    auto* cancel = new QPushButton(QStringLiteral("Cancela"), this);
    cancel->setObjectName(QStringLiteral("BBNCANCELA"));
    cancel->setAutoDefault(false);
    grid->addWidget(confirm_, 3, 2);
    grid->addWidget(cancel, 3, 3);

    cashLabel_->setText(amountText(row.dinheiro));
    drawerLabel_->setText(amountText(row.dinheiro));
    // Starts without the cash, which counts only once showRemaining puts handOver_.total() here.
    // Cheques of 100,00 and cards of 50,00 first show 150,00.
    totalLabel_->setText(amountText(row.cheque + row.cartao + row.pendencia + row.recorrente));
    // Ticking proposes all the available cash, selected so that typing replaces it. Unticking
    // empties the field, which BBNCONFIRMAClick reads as zero.
    connect(cashBox_, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            amount_->setText(amountText(available_));
            amount_->setFocus();
            amount_->selectAll();
        } else {
            amount_->clear();
        }
    });
    // eventFilter limits typing; this catches longer text that reaches the field another way.
    // Thirteen characters pass, fourteen clear it. The clear() fires this handler once more, with
    // an empty text that passes.
    connect(amount_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.size() > 13) {
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Valor!"));
            amount_->clear();
        }
    });
    connect(confirm_, &QPushButton::clicked, this, &TFRMVALOROPERADOR::BBNCONFIRMAClick);
    connect(cancel, &QPushButton::clicked, this, [this] {
        // Cleared before reject() ends exec(), so the flag is already false when askHandOver
        // returns without a hand-over.
        operatorClosingConfirmed() = false;
        reject();
    });
}

void TFRMVALOROPERADOR::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Stays off until amountEnter has accepted an amount, so the cash must be settled with Enter
    // first.
    confirm_->setEnabled(false);
    // The box starts unticked, so the first show changes its state and runs the toggled handler,
    // which fills and focuses the amount.
    cashBox_->setChecked(true);
}

bool TFRMVALOROPERADOR::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != amount_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (ui::isEnter(*key)) {
        // Enter is consumed here even when the amount is refused, so it does not travel on to the
        // dialog.
        amountEnter();
        return true;
    }
    // Eight characters are typed at most.
    if (ui::typesText(*key) && !amount_->hasSelectedText() && amount_->text().size() >= 8)
        return true;
    // A true result makes Qt drop the key before the line edit handles it.
    return ui::moneyKey(*amount_, *key);
}

// Reads the field as an amount from zero to available_, or tells the user and returns nullopt. An
// unreadable amount empties the field; one that is too large is replaced by the maximum. With
// 200,00 available, typing 250,00 leaves 200,00 in the field, still to be confirmed.
std::optional<Money> TFRMVALOROPERADOR::cashTyped(bool emptyIsZero)
{
    const QString text = amount_->text().isEmpty() && emptyIsZero ? QStringLiteral("0") : amount_->text();
    std::optional<Money> cash = typedAmount(text);
    if (!cash || cash->isNegative()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Valor!"));
        amount_->clear();
        return std::nullopt;
    }
    if (*cash > available_) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Valor DINHEIRO maior que a Retirar!"));
        amount_->setText(amountText(available_));
        amount_->setFocus();
        return std::nullopt;
    }
    return cash;
}

// Enter settles the cash: once the amount is accepted, the box and the field are locked and the
// confirm button is enabled. From then on the amount cannot be edited, only confirmed or cancelled
// with the whole dialog.
void TFRMVALOROPERADOR::amountEnter()
{
    if (!ui::moneyEnter(*amount_, QStringLiteral("Valor!")))
        return;
    // An empty field is refused here, unlike in BBNCONFIRMAClick.
    const std::optional<Money> cash = cashTyped(false);
    if (!cash)
        return;
    showRemaining(*cash);
    // Unticking runs the toggled handler, which clears the "0,00" that showRemaining has just
    // written. The confirm button therefore finds an empty field and has to read it as zero.
    if (cash->isZero())
        cashBox_->setChecked(false);
    cashBox_->setEnabled(false);
    amount_->setEnabled(false);
    confirm_->setEnabled(true);
    confirm_->setFocus();
}

// Records the cash in handOver_ and shows what stays in the drawer. With 200,00 available and
// 150,00 handed over, both the cash and the drawer label show 50,00.
void TFRMVALOROPERADOR::showRemaining(const Money& cash)
{
    handOver_.cash = cash;
    totalLabel_->setText(amountText(handOver_.total()));
    amount_->setText(amountText(cash));
    cashLabel_->setText(amountText(available_ - cash));
    drawerLabel_->setText(amountText(available_ - cash));
}

// Reads the field once more and updates handOver_ before accept(), because askHandOver takes the
// result as soon as exec() returns.
void TFRMVALOROPERADOR::BBNCONFIRMAClick()
{
    const std::optional<Money> cash = cashTyped(true);
    if (!cash)
        return;
    showRemaining(*cash);
    confirm_->setEnabled(false);
    accept();
}

// ---------------------------------------------------------------- the window

std::function<std::optional<HandOver>(const CashRow&, QWidget*)>& TFRMSUBFECHAMENTODEOPERADOR::askHandOver()
{
    // The dialog lives only during this call, so the hand-over is copied out before it is
    // destroyed. Anything but acceptance gives nullopt. The static can be assigned another
    // function to answer without a dialog.
    static std::function<std::optional<HandOver>(const CashRow&, QWidget*)> ask = [](const CashRow& row, QWidget* owner) {
        TFRMVALOROPERADOR dialog(row, owner);
        return dialog.exec() == QDialog::Accepted ? std::optional<HandOver>(dialog.handOver()) : std::nullopt;
    };
    return ask;
}

TFRMSUBFECHAMENTODEOPERADOR::TFRMSUBFECHAMENTODEOPERADOR(ui::WindowContext& context)
    : CashWindow(context, QStringLiteral("TFRMSUBFECHAMENTODEOPERADOR"), QStringLiteral("Fechamento de Operador"))
{
    // Set here as well as in BBNCONFIRMAClick, so the flag is already true while the window is
    // only being looked at.
    operatorClosingConfirmed() = true;
    auto* layout = new QVBoxLayout(this);
    auto* turn = new QGroupBox(QStringLiteral(" Fechamento do Operador "), this);
    auto* tg = new QGridLayout(turn);
    tg->addWidget(new QLabel(QStringLiteral(" Abertura "), turn), 0, 0);
    auto* opening = new QLabel(turn);
    opening->setObjectName(QStringLiteral("DATAABERTURA"));
    tg->addWidget(opening, 0, 1);
    tg->addWidget(new QLabel(QStringLiteral("Operador "), turn), 0, 2);
    auto* op = new QLabel(turn);
    op->setObjectName(QStringLiteral("OPERADOR"));
    tg->addWidget(op, 0, 3);
    int i = 0;
    for (const Shown& s : kTurn) {
        amounts_.insert(QString::fromLatin1(s.name),
            amountLabel(tg, 1 + i / 2, (i % 2) * 2, QString::fromUtf8(s.caption), QString::fromLatin1(s.name)));
        ++i;
    }
    reversalCaption_ = new QLabel(QStringLiteral("Estorno"), turn);
    reversalCaption_->setObjectName(QStringLiteral("LBLESTORNO"));
    // The caption is left empty because reversalCaption_ goes into the same cell just below. As a
    // member of its own it can be hidden together with the amount.
    amounts_.insert(QStringLiteral("ESTORNO"), amountLabel(tg, 1 + i / 2, (i % 2) * 2, QString(), QStringLiteral("ESTORNO")));
    tg->addWidget(reversalCaption_, 1 + i / 2, (i % 2) * 2);
    ++i;
    // Fifteen turn amounts and the reversal make i 16, so the totals stand in row 10 and row 9
    // stays empty as a gap.
    const int last = 2 + i / 2;
    amounts_.insert(QStringLiteral("LBLSALDO"), amountLabel(tg, last, 0, QStringLiteral("Gaveta "), QStringLiteral("LBLSALDO")));
    amounts_.insert(QStringLiteral("LBLTOTALCAIXA"),
        amountLabel(tg, last, 2, QStringLiteral("Total Caixa"), QStringLiteral("LBLTOTALCAIXA")));
    layout->addWidget(turn);

    auto* means = new QGroupBox(QStringLiteral("Total por Modalidades "), this);
    auto* mg = new QGridLayout(means);
    i = 0;
    for (const Shown& s : kShownMeans) {
        amounts_.insert(QString::fromLatin1(s.name),
            amountLabel(mg, i / 3, (i % 3) * 2, QString::fromUtf8(s.caption), QString::fromLatin1(s.name)));
        ++i;
    }
    // After five means i is 5, which puts the total in row 1, third pair of columns.
    amounts_.insert(
        QStringLiteral("LBLSALDOF"), amountLabel(mg, i / 3, (i % 3) * 2, QStringLiteral("Total "), QStringLiteral("LBLSALDOF")));
    layout->addWidget(means);

    auto* buttons = new QHBoxLayout;
    simulate_ = new QToolButton(this);
    simulate_->setObjectName(QStringLiteral("BBSIMULADO"));
    simulate_->setText(QStringLiteral("Gerar Simulado"));
    simulate_->setToolTip(QStringLiteral("Click para Gerar Simulado"));
    simulate_->setAutoRaise(true);
    buttons->addWidget(simulate_);
    const ActionButtons actions = addActionButtons(buttons);
    confirm_ = actions.confirm;
    leave_ = actions.leave;
    help_ = actions.help;
    layout->addLayout(buttons);

    // The members whose activities must be updated, over the window.
    updatesPanel_ = new QFrame(this);
    updatesPanel_->setObjectName(QStringLiteral("PNLATUALIZAR"));
    updatesPanel_->setFrameShape(QFrame::Box);
    updatesPanel_->setAutoFillBackground(true);
    auto* ul = new QVBoxLayout(updatesPanel_);
    auto* title = new QLabel(QStringLiteral("ATUALIZAR ATIVIDADES DE ALUNOS"), updatesPanel_);
    title->setAlignment(Qt::AlignCenter);
    ul->addWidget(title);
    updatesGrid_ = new QTableWidget(0, 3, updatesPanel_);
    updatesGrid_->setObjectName(QStringLiteral("DBGRIDATUALIZAR"));
    updatesGrid_->setHorizontalHeaderLabels(
        { QStringLiteral("Matrícula"), QStringLiteral("Plano"), QStringLiteral("Mensalidade") });
    updatesGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    updatesGrid_->horizontalHeader()->setStretchLastSection(true);
    updatesGrid_->verticalHeader()->hide();
    ul->addWidget(updatesGrid_);
    auto* ub = new QHBoxLayout;
    QPushButton* print = addButton("BitBtn1", QStringLiteral("Imprime"));
    QPushButton* back = addButton("BitBtn2", QStringLiteral("Retorna"));
    ub->addStretch();
    ub->addWidget(print);
    ub->addWidget(back);
    // Joining the panel's layout makes the two buttons children of the panel, so they show and
    // hide with it.
    ul->addLayout(ub);
    updatesPanel_->hide();

    connect(confirm_, &QPushButton::clicked, this, &TFRMSUBFECHAMENTODEOPERADOR::BBNCONFIRMAClick);
    connect(leave_, &QPushButton::clicked, this, &QDialog::reject);
    connect(help_, &QPushButton::clicked, this, [this] {
        showHelp(QStringLiteral("TFRMAJUDAFECHAOPERADOR"), QStringLiteral("Ajuda de Fechamento de Operador"),
            QStringLiteral("Ajuda de Fechamento de Operador"),
            { QStringLiteral("Este  formulário mostra o faturamento do OPERADOR, detalhando o que foi  recebido"),
                QStringLiteral("em  SUPRIMENTO,  SANGRIA,  MATRÍCULA,  AVALIAÇÃO  MÉDICA,  AVALIAÇÃO"),
                QStringLiteral("FÍSICA, AVALIAÇÃO FUNCIONAL,  NUTRICIONISTA, MENSALIDADE, PLANO ou"), QStringLiteral("SHOP."),
                QStringLiteral("Neste módulo  é exibido quanto foi  recebido em DINHEIRO, CHEQUE ou CARTÃO. "),
                QStringLiteral("Emitindo um cupom de SANGRIA DE FECAHEMENTO DE OPERADOR"),
                QStringLiteral("que retira automaticamente os valores de cheque e cartão exibindo somente dinheiro"),
                QStringLiteral("Pode ser deixado um valor na GAVETA para o próximo operador ou outro dia."),
                QStringLiteral("Sempre é gerado um cupom relacionando todos os ítens descritos. ") });
    });
    // Prints without posting anything; the button is off while the report runs, so a second click
    // cannot start another.
    connect(simulate_, &QToolButton::clicked, this, [this] {
        simulate_->setEnabled(false);
        itemisedClosingReport()(db_, this, true);
        simulate_->setEnabled(true);
    });
    // The panel closes whether or not the list was printed. That does not release the closing:
    // BBNCONFIRMAClick looks for pending updates again.
    connect(print, &QPushButton::clicked, this, [this] {
        if (receiptPrinterGoesOn(db_))
            askToPrintUpdates();
        showUpdatesPanel(false);
    });
    connect(back, &QPushButton::clicked, this, [this] { showUpdatesPanel(false); });
    if (!FormShow())
        closeLater();
}

// Returns false only when the tables do not open; the constructor then asks for the window to be
// closed. A missing register row is no failure here, as refresh shows empty amounts for it.
bool TFRMSUBFECHAMENTODEOPERADOR::FormShow()
{
    const int pdr = globals().NUMERO_PDR;
    simulate_->setVisible(bool(itemisedClosingReport()));
    if (!openTables({ { cashregister::sequencialTable(pdr), QStringLiteral("Sequencial%1").arg(pdr) },
            { QStringLiteral("Caixa"), QStringLiteral("Caixa") }, { QStringLiteral("Operadores"), QStringLiteral("Operadores") },
            { QStringLiteral("Sacvar"), QStringLiteral("Controle") }, { QStringLiteral("Sacvar2"), QStringLiteral("Controle 2") },
            { QStringLiteral("Sangria"), QStringLiteral("Sangria") },
            { QStringLiteral("PlanoMensalidade"), QStringLiteral("PlanoMensalidade") },
            { QStringLiteral("LancamentoDiario"), QStringLiteral("LancamentoDiario") } }))
        return false;
    refresh();
    const QStringList updates = pendingActivityUpdates(db_);
    if (!updates.isEmpty()) {
        updatesGrid_->setRowCount(int(updates.size()));
        for (int r = 0; r < updates.size(); ++r) {
            // Fixed positions: ten characters for the member, two for the plan, two for the
            // monthly activity, with XX for none. "0000000123" followed by "05XX" fills the first
            // two cells and leaves the third empty.
            const QString& e = updates[r];
            updatesGrid_->setItem(r, 0, new QTableWidgetItem(e.left(10)));
            updatesGrid_->setItem(r, 1, new QTableWidgetItem(e.mid(10, 2) == QLatin1String("XX") ? QString() : e.mid(10, 2)));
            updatesGrid_->setItem(r, 2, new QTableWidgetItem(e.mid(12, 2) == QLatin1String("XX") ? QString() : e.mid(12, 2)));
        }
        showUpdatesPanel(true);
    }
    return true;
}

void TFRMSUBFECHAMENTODEOPERADOR::refresh()
{
    // Read again on each call, so after a posting the labels show the stored row and not the one
    // from before.
    row_ = currentRegister(db_, globals().NUMERO_PDR);
    const CashRow row = row_.value_or(CashRow());
    findChild<QLabel*>(QStringLiteral("DATAABERTURA"))->setText(row.dataAbertura.toString(QStringLiteral("dd/MM/yyyy")));
    findChild<QLabel*>(QStringLiteral("OPERADOR"))
        ->setText(row.operador + QStringLiteral(" - ") + operatorName(db_, row.operador).value_or(QString()).left(20));
    // The constructor must have inserted each name: QHash's operator[] adds a null pointer for an
    // unknown key, and setText on it would crash.
    for (const Shown& s : kTurn)
        amounts_[QString::fromLatin1(s.name)]->setText(amountText(row.*s.value));
    for (const Shown& s : kShownMeans)
        amounts_[QString::fromLatin1(s.name)]->setText(amountText(row.*s.value));
    amounts_[QStringLiteral("ESTORNO")]->setText(amountText(row.estorno));
    const Money balance = row.registerBalance();
    amounts_[QStringLiteral("LBLTOTALCAIXA")]->setText(amountText(balance - row.sangriaFechamento));
    amounts_[QStringLiteral("LBLSALDO")]->setText(amountText(row.drawer()));
    // Before the closing this total still includes what is handed over. With a balance of 500,00
    // and a closing withdrawal of 300,00 it shows 500,00 until closed_ is set, then 200,00 like
    // LBLTOTALCAIXA.
    amounts_[QStringLiteral("LBLSALDOF")]->setText(amountText(closed_ ? balance - row.sangriaFechamento : balance));
}

void TFRMSUBFECHAMENTODEOPERADOR::resizeEvent(QResizeEvent* event)
{
    CashWindow::resizeEvent(event);
    updatesPanel_->setGeometry(rect().adjusted(20, 20, -20, -20));
}

// Covers or uncovers the window. The buttons outside the panel are disabled while it is up, so the
// closing cannot be confirmed from behind it, and the reversal and the simulation button are
// hidden.
void TFRMSUBFECHAMENTODEOPERADOR::showUpdatesPanel(bool up)
{
    updatesPanel_->setGeometry(rect().adjusted(20, 20, -20, -20));
    updatesPanel_->setVisible(up);
    // Sibling widgets stack in order of creation unless raised; this keeps the panel on top.
    updatesPanel_->raise();
    for (QPushButton* b : { confirm_, leave_, help_ })
        b->setEnabled(!up);
    simulate_->setVisible(!up && itemisedClosingReport());
    reversalCaption_->setVisible(!up);
    amounts_[QStringLiteral("ESTORNO")]->setVisible(!up);
}

void TFRMSUBFECHAMENTODEOPERADOR::askToPrintUpdates()
{
    if (MENSAGEM(QStringLiteral("?"), kUpdatesQuestion) != IDYES)
        return;
    printing::ActivitiesUpdate list;
    // Queried at printing time, so the list may differ from the grid that FormShow filled.
    list.entries = pendingActivityUpdates(db_);
    list.printer = loginPrinter();
    IMPRIME_ATUALIZAR_ATIVIDADES(list);
}

// Runs the checks from cheapest to last: printer, pending updates, open windows, then the register
// row. Nothing is posted before all have passed and the hand-over is known; each early return
// leaves closed_ false.
void TFRMSUBFECHAMENTODEOPERADOR::BBNCONFIRMAClick()
{
    // Named so that it lives until the method returns; an unnamed temporary would end at once.
    const ui::HeldKeys held(this);
    LoginGlobals& g = globals();
    if (!receiptPrinterGoesOn(db_))
        return;
    // An operator is not closed while members wait for their activities.
    if (!pendingActivityUpdates(db_).isEmpty()) {
        askToPrintUpdates();
        return;
    }
    if (g.JANELAS_ABERTAS > 1) {
        MENSAGEM(kInfo, MENSAGENS(1));
        return;
    }
    operatorClosingConfirmed() = true;
    // The row shown may be out of date by now, so the hand-over is based on a fresh one. No row,
    // or one no longer active, ends the window.
    row_ = currentRegister(db_, g.NUMERO_PDR);
    if (!row_ || !row_->ativo) {
        MENSAGEM(kInfo, MENSAGENS(0), QStringLiteral("Caixa"));
        closeLater();
        return;
    }
    // Keeps a second confirmation from starting while the hand-over is asked and posted.
    for (QPushButton* b : { confirm_, leave_, help_ })
        b->setEnabled(false);
    const std::optional<HandOver> handOver = askHandOver()(*row_, this);
    repaint();
    // Cancelled: nothing has been posted, so the window returns to where it was.
    if (!handOver) {
        for (QPushButton* b : { confirm_, leave_, help_ })
            b->setEnabled(true);
        return;
    }
    // On a failed posting closed_ stays false, so done makes the menu item available again and
    // does not change the user.
    if (postOperatorClosing(db_, *handOver) != db::PostingResult::Committed) {
        closeLater();
        return;
    }
    // The report comes after the commit, so it is printed only for a closing that is stored. It
    // needs both the setting and an assigned report.
    if (settingsdata::setting(db_, settingsdata::ParameterTable::Sacvar, QStringLiteral("FECHAMENTO_DESC")).isOn()
        && itemisedClosingReport()) {
        ui::WaitCursor hourglass;
        itemisedClosingReport()(db_, this, false);
    }
    applyCashDeskMenus(main_, CashDeskState::OperatorClosed);
    // Only leaving is enabled again; the confirm button stays off, so the turn cannot be closed
    // twice from this window.
    leave_->setEnabled(true);
    // Must come before refresh, which chooses the means total by this flag.
    closed_ = true;
    refresh();
}

void TFRMSUBFECHAMENTODEOPERADOR::done(int result)
{
    // Left without closing: the menu item becomes available again so the operator can come back.
    if (!closed_)
        main_.setItemAvailable(QStringLiteral("MNSUBFECHAMENTODEOPERADOR"), true);
    CashWindow::done(result);
    // The next user logs in at the desk the operator left.
    if (closed_)
        main_.SBMUDAUSUARIOClick();
}

} // namespace qv::cashregister
