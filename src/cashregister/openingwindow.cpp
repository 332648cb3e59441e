/*
 * Opens the cash register for an operator on a given day. The constructor builds the form and
 * FormCreate() fills it with the proposed date, the operators and the opening balance; when the
 * window is shown, FormShow() asks the printer for its date. The confirm button depends on an
 * operator being selected. Confirming checks the printer's reduction, the date, the receipt
 * printer and the operator before posting, and only a committed posting reaches afterCommit(),
 * which updates the main window and closes this one.
 */
#include "cashregister/openingwindow.h"

#include "cashregister/cashday.h"
#include "cashregister/receiptnumbers.h"
#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/ui/entry.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/widgets.h"
#include "printing/defineimpressora.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace qv::cashregister {
namespace {

// The printer's six-character ddmmyy as a date.
QDate printerDate(const QString& ddmmyy)
{
    // Qt reads a two-digit year as 19yy, hence the added century: "150324" parses as 15/03/1924
    // and becomes 15/03/2024. Blank text gives an invalid date, which addYears() leaves invalid.
    return QDate::fromString(ddmmyy.trimmed(), QStringLiteral("ddMMyy")).addYears(100);
}

} // namespace

TFRMSUBABERTURADEOPERADOR::TFRMSUBABERTURADEOPERADOR(ui::WindowContext& context)
    : CashWindow(context, QStringLiteral("TFRMSUBABERTURADEOPERADOR"), QStringLiteral("Abertura de Operador"))
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Operador"), this), 0, 0);
    operators_ = new QComboBox(this);
    operators_->setObjectName(QStringLiteral("CBOPERADORES"));
    operators_->installEventFilter(this);
    grid->addWidget(operators_, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Data"), this), 1, 0);
    date_ = new QLineEdit(this);
    date_->setObjectName(QStringLiteral("EDTDATAABERTURA"));
    // A 0 in the mask permits a digit without requiring it, so an incomplete date can stay in the
    // field. Enter and confirm therefore both parse the text themselves.
    date_->setInputMask(QStringLiteral("00/00/0000;_"));
    date_->installEventFilter(this);
    grid->addWidget(date_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Saldo Inicial"), this), 1, 2);
    balanceLabel_ = new QLabel(this);
    balanceLabel_->setObjectName(QStringLiteral("LBLSALDO_INICIAL"));
    balanceLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(balanceLabel_, 1, 3);
    confirm_ = addButton("BBNCONFIRMA", QStringLiteral("Confirma"));
    confirm_->setEnabled(false);
    QPushButton* leave = addButton("BBNCANCELA", QStringLiteral("Sair"));
    QPushButton* help = addButton("BBNAJUDA", QStringLiteral("Ajuda"));
    grid->addWidget(printerIndicator(), 2, 0);
    grid->addWidget(confirm_, 2, 1);
    grid->addWidget(leave, 2, 2);
    grid->addWidget(help, 2, 3);
    connect(confirm_, &QPushButton::clicked, this, &TFRMSUBABERTURADEOPERADOR::BBNCONFIRMAClick);
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] {
        showHelp(QStringLiteral("TFRMAJUDAABERTURACAIXA"), QStringLiteral("Ajuda - Abertura de Caixa"),
            QStringLiteral("Ajuda de Abertura de Caixa"),
            { QStringLiteral("Este formulário determina o OPERADOR responsável pelo CAIXA."),
                QStringLiteral("Operador  - Determina um código para o operador "),
                QStringLiteral("Data  - Determina a data da ABERTURA DO CAIXA"),
                QStringLiteral("Sempre emitindo um cupom relacionando todos os ítens descritos. ") });
    });
    // activated comes only from the user's own choice and moves the focus to the confirm button.
    // currentIndexChanged, connected below, also fires when code sets the index, and only switches
    // the button.
    connect(operators_, qOverload<int>(&QComboBox::activated), this, &TFRMSUBABERTURADEOPERADOR::chooseOperator);
    // An operator shown in the list is chosen, however he came there (the
    // arrows, the wheel, the open list): Confirma follows the list.
    connect(operators_, &QComboBox::currentIndexChanged, this,
        [this](int at) { confirm_->setEnabled(at >= 0 && !operators_->currentText().isEmpty()); });
    // Both fields' Enter puts the focus where it leads.
    ui::FieldChain::Link operators = ui::FieldChain::handled(operators_, [this] { chooseOperator(); });
    // Replaces the link's key handling: Enter still runs chooseOperator(), and other keys are
    // judged by operatorKey().
    operators.keys = ui::FieldChain::enterThen(operators_, [this](QKeyEvent& key) { return operatorKey(key); });
    chain_.add(std::move(operators));
    chain_.add(ui::FieldChain::handled(
        date_, [this] { EDTDATAABERTURAKeyPress(); },
        [](QKeyEvent& key) {
            // True refuses the key: a digit, "/" or a space goes through, a letter does not. Keys
            // that type nothing are left to the field.
            const QString t = key.text();
            return ui::typesText(key) && !(t.size() == 1 && (t[0].isDigit() || t[0] == u'/' || t[0] == u' '));
        }));
    resize(311, 198);
    if (!FormCreate())
        closeLater();
}

// Returns false when the tables do not open, and the constructor then closes the window.
bool TFRMSUBABERTURADEOPERADOR::FormCreate()
{
    const int pdr = globals().NUMERO_PDR;
    if (!openTables({ { cashregister::sequencialTable(pdr), QStringLiteral("Sequencial%1").arg(pdr) },
            { QStringLiteral("Caixa"), QStringLiteral("Caixa") },
            { QStringLiteral("CaixaControle"), QStringLiteral("CaixaControle") },
            { QStringLiteral("Operadores"), QStringLiteral("Operadores") },
            { QStringLiteral("Sacvar"), QStringLiteral("Controle") },
            { QStringLiteral("LancamentoDiario"), QStringLiteral("LancamentoDiario") } }))
        return false;
    const OpeningProposal proposal = proposeOpening(db_, pdr, Clock::today());
    date_->setText(proposal.date.toString(kDateFormat));
    // A locked date cannot be corrected by the user; refuseDate in BBNCONFIRMAClick() relies on
    // this enabled state to choose where the focus goes.
    date_->setEnabled(!proposal.dateLocked);
    db::Query q(db_, QStringLiteral("SELECT CODIGO, NOME FROM Operadores ORDER BY CODIGO"));
    q.exec();
    // The code must come first and be two characters wide, because confirming takes it back with
    // left(2): "07 - ANA" gives "07".
    while (q.next())
        operators_->addItem(q.text(QStringLiteral("CODIGO")) + QStringLiteral(" - ") + q.text(QStringLiteral("NOME")));
    // Filling the empty list selected its first operator and so enabled the confirm button. Going
    // back to -1 clears the choice, and the signal disables the button again.
    operators_->setCurrentIndex(-1);
    // This amount is what gets posted; the label only displays it.
    balance_ = proposal.balance;
    balanceLabel_->setText(amountText(balance_));
    return true;
}

void TFRMSUBABERTURADEOPERADOR::showEvent(QShowEvent* event)
{
    CashWindow::showEvent(event);
    // A widget can receive several show events, and repeating FormShow() would query the printer
    // again and move the focus, so the call goes through firstShow_.
    firstShow_([this] { FormShow(); });
}

void TFRMSUBABERTURADEOPERADOR::FormShow()
{
    const LoginGlobals& g = globals();
    QString day(6, u' '), time(6, u' ');
    // If the printer does not answer, both fields are locked. With no operator selectable the
    // confirm button stays disabled, so nothing can be opened.
    if (!DATA_HORA_IMPRESSORA(day, time, g.CONTROLE_TIPO_IMPRESSORA)) {
        operators_->setEnabled(false);
        date_->setEnabled(false);
        return;
    }
    // The fiscal printer's date is the cash day.
    if (g.CONTROLE_TIPO_IMPRESSORA != 0) {
        // Overrides the date proposed by FormCreate() and locks it. With printer type 0 the
        // proposal stands.
        date_->setText(printerDate(day).toString(kDateFormat));
        date_->setEnabled(false);
    }
    operators_->setFocus();
}

bool TFRMSUBABERTURADEOPERADOR::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && chain_.filter(watched, event).value_or(false))
        return true;
    return CashWindow::eventFilter(watched, event);
}

// The list is chosen with the mouse or the arrows; Enter confirms the choice.
ui::FieldChain::Key TFRMSUBABERTURADEOPERADOR::operatorKey(const QKeyEvent& key)
{
    using Key = ui::FieldChain::Key;
    // Drop keeps a key from the list, Pass lets the list have it.
    const auto drop = [](bool dropped) { return dropped ? Key::Drop : Key::Pass; };
    // The arrows move within the closed list and leave the focus there: the
    // list would take them as Enter and send the focus on to Confirma.
    if ((key.modifiers() & Qt::AltModifier) || operators_->view()->isVisible())
        return drop(ui::typesText(key));
    // Targets are clamped to the list. With three operators last is 2: Down from -1 gives 0, Down
    // from 2 stays at 2, and Up from -1 gives 0.
    const int last = operators_->count() - 1;
    const int at = operators_->currentIndex();
    int to = at;
    switch (key.key()) {
    case Qt::Key_Up:
        to = qMax(0, at - 1);
        break;
    case Qt::Key_Down:
        to = qMin(last, at + 1);
        break;
    case Qt::Key_PageUp:
    case Qt::Key_Home:
        to = 0;
        break;
    case Qt::Key_PageDown:
    case Qt::Key_End:
        to = last;
        break;
    default:
        return drop(ui::typesText(key));
    }
    // Setting the index from code emits currentIndexChanged but not activated, so the confirm
    // button is updated while the focus stays on the list.
    operators_->setCurrentIndex(to);
    return Key::Drop;
}

// Reached by Enter and by a choice in the list. With nothing selected it does nothing and the
// focus stays.
void TFRMSUBABERTURADEOPERADOR::chooseOperator()
{
    if (operators_->currentText().isEmpty())
        return;
    confirm_->setEnabled(true);
    confirm_->setFocus();
}

// Enter in the date: an invalid one is reported, cleared and asked for again.
void TFRMSUBABERTURADEOPERADOR::EDTDATAABERTURAKeyPress()
{
    const QDate day = QDate::fromString(date_->text(), kDateFormat);
    if (!day.isValid()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Data de Abertura"));
        date_->clear();
        date_->setFocus();
        return;
    }
    date_->setText(day.toString(kDateFormat));
    // The confirm button is disabled without an operator and could not take the focus, so the list
    // gets it in that case.
    if (operators_->currentIndex() >= 0)
        confirm_->setFocus();
    else
        operators_->setFocus();
}

// Printer type 0 is not asked for a reduction. For other types a failed query stops the opening,
// just as a blocking reduction does.
bool TFRMSUBABERTURADEOPERADOR::reductionAllowsOpening()
{
    const LoginGlobals& g = globals();
    if (g.CONTROLE_TIPO_IMPRESSORA == 0)
        return true;
    QString day(6, u' '), time(6, u' ');
    if (!DATA_HORA_REDUCAO(day, time, g.CONTROLE_TIPO_IMPRESSORA)) {
        QApplication::beep();
        MENSAGEM(kInfo, QStringLiteral("Impressora com problema !"));
        return false;
    }
    const QDate reduction = printerDate(day);
    // The decision needs both the workstation's current register and the date of the last
    // reduction read from the printer.
    if (!reductionBlocksOpening(currentRegister(db_, g.NUMERO_PDR), reduction))
        return true;
    QApplication::beep();
    MessageRequest warning = composeMessage(kInfo,
        QStringLiteral("Redução Z já realizada no data ") + reduction.toString(kDateFormat)
            + QStringLiteral("!!!\n\rPor favor fechar Operador e o Caixa !!!"),
        QString());
    // The message is composed by hand so that its icon can be changed from the information one
    // before it is shown.
    warning.icon = MessageIcon::Warning;
    presentMessage(warning);
    return false;
}

// The checks run in a fixed order and each one returns on refusal, so postOpening() is reached
// only when all have passed.
void TFRMSUBABERTURADEOPERADOR::BBNCONFIRMAClick()
{
    const ui::HeldKeys held(this);
    const LoginGlobals& g = globals();
    if (!reductionAllowsOpening())
        return;
    const QDate day = QDate::fromString(date_->text(), kDateFormat);
    // An editable date is cleared for retyping. A locked one is kept, and the focus goes to the
    // operators instead, since a disabled field cannot take it.
    auto refuseDate = [this](const QString& detail) {
        MENSAGEM(kInfo, MENSAGENS(12), detail);
        if (date_->isEnabled()) {
            date_->clear();
            date_->setFocus();
        } else {
            operators_->setFocus();
        }
    };
    if (!day.isValid()) {
        refuseDate(QStringLiteral("Data de Abertura"));
        return;
    }
    date_->setText(day.toString(kDateFormat));
    // dateRefusal() returns the detail text of the refusal; an empty result means the date is
    // accepted.
    if (const std::optional<QString> refusal = dateRefusal(db_, g.NUMERO_PDR, day)) {
        refuseDate(*refusal);
        return;
    }
    if (!receiptPrinterGoesOn(db_))
        return;
    const QString code = operators_->currentText().left(2);
    std::optional<QString> refusal;
    {
        // The inner block ends the wait cursor before any refusal message opens.
        ui::WaitCursor hourglass;
        refusal = operatorRefusal(db_, g.NUMERO_PDR, day, code);
    }
    if (refusal) {
        MENSAGEM(kInfo, MENSAGENS(12), *refusal);
        // A refused operator is deselected, so another must be chosen before confirming again; the
        // date is kept.
        operators_->setCurrentIndex(-1);
        confirm_->setEnabled(false);
        return;
    }
    // Posts the balance proposed when the window was created. Any result other than Committed
    // closes the window without touching the menus.
    if (postOpening(db_, { day, operators_->currentText(), balance_ }) != db::PostingResult::Committed) {
        closeLater();
        return;
    }
    QApplication::beep();
    MENSAGEM(kInfo, QStringLiteral("Caixa Aberto / Operador Aberto !"));
    afterCommit(code);
}

// Runs only after a committed posting, so the main window shows the operator and the open state
// once they are really stored.
void TFRMSUBABERTURADEOPERADOR::afterCommit(const QString& code)
{
    LoginGlobals& g = globals();
    showOperator(main_, db_, code);
    applyCashDeskMenus(main_, CashDeskState::OperatorOpen);
    // The two automatic starts belong to workstation 1 alone.
    if (g.NUMERO_PDR == 1) {
        // Each only where this installation has it.
        if (isSim(g.CONTROLE2_GALAXINTAUTO))
            main_.openEntry(QStringLiteral("SBGALAXPAY"));
        if (isSim(g.CONTROLE2_MARKETING_AUTOMATICO)) {
            // Set to "Não" before starting, so a later opening in the same session does not start
            // the companion again.
            g.CONTROLE2_MARKETING_AUTOMATICO = QStringLiteral("Não");
            main_.startCompanion(QStringLiteral("OstrevaneEX.exe"));
        }
    }
    // Comes last: it ends the dialog as accepted once the main window is up to date.
    accept();
}

} // namespace qv::cashregister
