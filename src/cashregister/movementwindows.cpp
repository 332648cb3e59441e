/*
 * Records cash put into the register (supply) or taken out of it (withdrawal), through one shared
 * dialog flow. Each window's constructor makes its own description field, hands it to build() and
 * then calls FormShow(), which opens the tables and fills in operator and day. Enter walks the
 * fields through chain_, and each accepted field unlocks the next. Confirming repeats the checks,
 * then calls splitValue() and post() in that order. The split, and for a supply the total, stay in
 * the window as members between those two calls.
 */
#include "cashregister/movementwindows.h"

#include "cashregister/cashdesk.h"
#include "cashregister/receiptnumbers.h"
#include "cashregister/splitdialogs.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::cashregister {

// ---------------------------------------------------------------- shared

CashMovementWindow::CashMovementWindow(
    ui::WindowContext& context, const QString& windowClass, const QString& caption, const QString& group)
    : CashWindow(context, windowClass, caption)
    , group_(group)
{
}

// Must run before FormShow(), which fills the value, operator and day widgets made here. The
// description field arrives already built by the derived window and is only moved into the group
// box.
void CashMovementWindow::build(QWidget* description)
{
    description_ = description;
    auto* layout = new QVBoxLayout(this);
    QHBoxLayout* top = receptionist_.build(this);
    layout->addLayout(top);

    auto* box = new QGroupBox(group_, this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(QStringLiteral("Valor"), box), 0, 0);
    value_ = new QLineEdit(box);
    value_->setObjectName(QStringLiteral("EDTVALOR"));
    value_->setMaxLength(8);
    value_->setAlignment(Qt::AlignRight);
    // Key presses in the value reach eventFilter() and from there chain_; without the filter,
    // Enter and the money keys would bypass the chain.
    value_->installEventFilter(this);
    grid->addWidget(value_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Descrição"), box), 1, 0);
    description_->setParent(box);
    grid->addWidget(description_, 1, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Operador"), box), 2, 0);
    operator_ = new QLabel(box);
    operator_->setObjectName(QStringLiteral("LBLOPERADOR"));
    grid->addWidget(operator_, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Data"), box), 2, 2);
    day_ = new QLabel(box);
    day_->setObjectName(QStringLiteral("LBLDATA"));
    grid->addWidget(day_, 2, 3);
    layout->addWidget(box);

    auto* buttons = new QHBoxLayout;
    const ActionButtons actions = addActionButtons(buttons);
    confirm_ = actions.confirm;
    leave_ = actions.leave;
    help_ = actions.help;
    layout->addLayout(buttons);
    connect(confirm_, &QPushButton::clicked, this, &CashMovementWindow::BBNCONFIRMAClick);
    connect(leave_, &QPushButton::clicked, this, &QDialog::reject);
    // Comes after the buttons, because the chain ends on confirm_ and that pointer must already be
    // set.
    chainFields();
    resize(420, 200);
}

// Enter leads from receptionist to value to description to the confirm button. The receptionist
// link handles its own focus in receptionistEnter(), while the other two report through their
// result whether the field was accepted.
void CashMovementWindow::chainFields()
{
    using Chain = ui::FieldChain;
    chain_.setEnd(confirm_);
    chain_.add(Chain::handled(
        receptionist_.edit, [this] { receptionistEnter(); }, [](QKeyEvent& key) { return !ui::codeKeyAllowed(key); }));
    // Enables the description before reporting success, since a disabled widget cannot take the
    // focus. On a refusal checkedValue() has already told the user and put the focus back, so only
    // false is returned.
    const auto valueTaken = [this] {
        const std::optional<Money> value = checkedValue();
        if (value) {
            description_->setEnabled(true);
            value_->setText(value->format(QStringLiteral("###,###,##0.00")));
        }
        return value.has_value();
    };
    chain_.add(
        { value_, valueTaken, {}, Chain::enterOr(value_, [this](QKeyEvent& key) { return ui::moneyKey(*value_, key); }), {} });
    // The withdrawal's list: Enter on its edit is Enter on the list.
    chain_.add(
        { description_, [this] { return described(); }, {}, Chain::enterOr(description_, [](QKeyEvent&) { return false; }), {} });
}

// Returns false when the tables do not open, and the constructors then close the window.
// Everything after openTables() reads the database, so it must stay behind that check.
bool CashMovementWindow::FormShow(const QList<QPair<QString, QString>>& tables)
{
    const int pdr = globals().NUMERO_PDR;
    // The number table belongs to this workstation: with NUMERO_PDR 3 its label is "Sequencial3".
    // It goes ahead of the tables the derived window asks for.
    QList<QPair<QString, QString>> all { { cashregister::sequencialTable(pdr), QStringLiteral("Sequencial%1").arg(pdr) } };
    all += tables;
    if (!openTables(all))
        return false;
    // The register's operator stamps the rows.
    if (const std::optional<CashRow> reg = currentRegister(db_, pdr)) {
        // Only the two leading characters of the register's operator are kept as the code. With no
        // current register the global keeps its earlier operator and the day label stays blank.
        globals().OPERADOR_ATUAL = reg->operador.left(2);
        day_->setText(reg->dataAbertura.toString(QStringLiteral("dd/MM/yyyy")));
    }
    const QString op = globals().OPERADOR_ATUAL.str();
    // A code without a name still shows, as the code followed by " - ". This label's text is also
    // what post() receives as the operator.
    operator_->setText(op + QStringLiteral(" - ") + operatorName(db_, op).value_or(QString()));
    receptionist_.open(db_);
    // With receptionist entry on, the value stays locked until receptionistEnter() finds the code.
    // The description waits for an accepted value, or for that same receptionist.
    value_->setEnabled(!receptionist_.on);
    description_->setEnabled(false);
    if (receptionist_.on)
        receptionist_.edit->setFocus();
    else
        value_->setFocus();
    return true;
}

bool CashMovementWindow::eventFilter(QObject* watched, QEvent* event)
{
    // An empty answer from the chain counts as not handled, so the key goes on to the base class.
    // True ends the event here and the field never sees the key.
    if (event->type() == QEvent::KeyPress && chain_.filter(watched, event).value_or(false))
        return true;
    return CashWindow::eventFilter(watched, event);
}

// An unknown receptionist leaves the later fields as they were. A found one unlocks value and
// description together, though the focus goes to the value first.
void CashMovementWindow::receptionistEnter()
{
    if (!receptionist_.find(db_))
        return;
    value_->setEnabled(true);
    description_->setEnabled(true);
    value_->setFocus();
}

// Unreadable text and zero are refused alike, with the derived window's zeroValue() as the detail.
// Both Enter and the confirm button come here, so typedAmount() must also read text that
// valueTaken has already rewritten in the grouped format.
std::optional<Money> CashMovementWindow::checkedValue()
{
    const std::optional<Money> value = typedAmount(value_->text());
    if (!value || value->isZero()) {
        MENSAGEM(kInfo, MENSAGENS(12), zeroValue());
        value_->clear();
        value_->setFocus();
        return std::nullopt;
    }
    return value;
}

// Any character at all counts as a description, because nothing is trimmed before the test.
bool CashMovementWindow::described()
{
    if (!description().isEmpty())
        return true;
    MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Descrição"));
    clearDescription();
    description_->setFocus();
    return false;
}

// Makes the window ready for another movement, after a posting as well as after a cancelled split.
// The receptionist is left in place.
void CashMovementWindow::ready()
{
    value_->clear();
    clearDescription();
    value_->setFocus();
}

// Repeats the checks made on Enter, since a click can arrive without Enter having been pressed in
// the fields. Nothing is posted until receptionist, printer, value, description and split have all
// passed, in that order.
void CashMovementWindow::BBNCONFIRMAClick()
{
    const ui::HeldKeys held(this);
    if (receptionist_.on && !receptionist_.find(db_))
        return;
    if (!receiptPrinterGoesOn(db_))
        return;
    const std::optional<Money> value = checkedValue();
    if (!value)
        return;
    if (!described())
        return;
    // The split may run a modal dialog with its own event loop, so the buttons are off to keep a
    // second confirm or a leave from starting meanwhile. They come back before the result is
    // examined, so a cancelled split leaves the window usable.
    for (QPushButton* b : { confirm_, leave_, help_ })
        b->setEnabled(false);
    const bool split = splitValue(*value);
    for (QPushButton* b : { confirm_, leave_, help_ })
        b->setEnabled(true);
    // A cancelled split posts nothing and empties the fields; the movement has to be typed again.
    if (!split) {
        ready();
        return;
    }
    // Off again for the posting itself, so that one movement cannot be confirmed twice.
    confirm_->setEnabled(false);
    const db::PostingResult result
        = post({ description(), receptionist_.on, receptionist_.code, receptionist_.name, operator_->text() });
    confirm_->setEnabled(true);
    // Any result other than Committed closes the window rather than offering the same movement
    // again.
    if (result != db::PostingResult::Committed) {
        closeLater();
        return;
    }
    ready();
}

// ---------------------------------------------------------------- supply

std::function<void(SupplySplit&, db::Connection&, QWidget*)>& TFRMSUPRIMENTODECAIXA::askSplit()
{
    // A single function object is shared by all supply windows and returned by reference, so
    // assigning to it replaces the dialog for every later call.
    static std::function<void(SupplySplit&, db::Connection&, QWidget*)> ask
        = [](SupplySplit& split, db::Connection& c, QWidget* owner) {
              // The result of exec() is not used: the dialog works on the split it is given, and
              // splitValue() asks that split whether it is complete.
              TFRMVALORSUPRIMENTO dialog(split, c, owner);
              dialog.exec();
          };
    return ask;
}

// The text field is made before build(), which places it and links it into the Enter chain.
// FormShow() comes last because it needs the finished widgets.
TFRMSUPRIMENTODECAIXA::TFRMSUPRIMENTODECAIXA(ui::WindowContext& context)
    : CashMovementWindow(
        context, QStringLiteral("TFRMSUPRIMENTODECAIXA"), QStringLiteral("Suprimento de Caixa"), QStringLiteral(" Suprimento "))
{
    text_ = new QLineEdit(this);
    text_->setObjectName(QStringLiteral("EDTDESCRICAO"));
    text_->setMaxLength(30);
    ui::upperCaseAsTyped(text_);
    text_->installEventFilter(this);
    build(text_);
    connect(help_, &QPushButton::clicked, this, [this] {
        showHelp(QStringLiteral("TFRMAJUDASUPRIMENTO"), QStringLiteral("Ajuda - SUPRIMENTO DE CAIXA"),
            QStringLiteral("Ajuda de Suprimento de Caixa"),
            { QStringLiteral("Neste formulário é feito o SUPRIMENTO (ENTRADA) DE CAIXA em valor."),
                QStringLiteral("Valor - Determina  o valor do SUPRIMENTO DE CAIXA."), QStringLiteral("Ex.: 50,00, 100,00"),
                QStringLiteral("Descrição - Determina a descrição  para o valor do SUPRIMENTO DE CAIXA."),
                QStringLiteral("Ex.: TROCO XEROX, AULA EXTRA"),
                QStringLiteral("Sempre emitindo um cupom relacionando todos os ítens descritos. ") });
    });
    if (!FormShow({ { QStringLiteral("Cartao"), QStringLiteral("Cartao") },
            { QStringLiteral("Operadores"), QStringLiteral("Operadores") },
            { QStringLiteral("Suprimento"), QStringLiteral("Suprimento") }, { QStringLiteral("Caixa"), QStringLiteral("Caixa") },
            { QStringLiteral("Formarecebe"), QStringLiteral("Formarecebe") },
            { QStringLiteral("Sacvar"), QStringLiteral("Controle") }, { QStringLiteral("Sacvar2"), QStringLiteral("Controle2") },
            { QStringLiteral("LancamentoDiario"), QStringLiteral("LancamentoDiario") },
            { QStringLiteral("RecebimentoDiario"), QStringLiteral("RecebimentoDiario") } }))
        closeLater();
}

QString TFRMSUPRIMENTODECAIXA::description() const
{
    return text_->text();
}
void TFRMSUPRIMENTODECAIXA::clearDescription()
{
    text_->clear();
}

// Returns true without asking when the whole amount goes in undivided. Both the setting and the
// printer type are read anew on each confirm, so splitUsed_ always belongs to the current
// movement.
bool TFRMSUPRIMENTODECAIXA::splitValue(const Money& value)
{
    // CashMovement carries no amount, so the total is kept here for post().
    total_ = value;
    // Cheques and cards only on a receipt printer, and only when the academy takes them.
    splitUsed_ = settingsdata::setting(db_, settingsdata::ParameterTable::Sacvar2, QStringLiteral("SUPRIMENTO_CH_CARTAO")).isOn()
        && globals().CONTROLE_TIPO_IMPRESSORA == 0;
    if (!splitUsed_)
        return true;
    // Without a current register the split starts with an invalid date.
    const std::optional<CashRow> reg = currentRegister(db_, globals().NUMERO_PDR);
    split_.start(value, reg ? reg->dataAbertura : QDate(), 1);
    askSplit()(split_, db_, this);
    return split_.complete();
}

// A null split tells postSupply() that the amount is undivided. Passing split_ regardless could
// hand over the contents of an earlier supply.
db::PostingResult TFRMSUPRIMENTODECAIXA::post(const CashMovement& movement)
{
    return postSupply(db_, movement, total_, splitUsed_ ? &split_ : nullptr);
}

// ---------------------------------------------------------------- withdrawal

std::function<void(WithdrawalSplit&, QWidget*)>& TFRMSANGRIADECAIXA::askSplit()
{
    // Shared and replaceable like the supply's, but the withdrawal dialog needs no database
    // connection.
    static std::function<void(WithdrawalSplit&, QWidget*)> ask = [](WithdrawalSplit& split, QWidget* owner) {
        TFRMVALORSANGRIA dialog(split, owner);
        dialog.exec();
    };
    return ask;
}

TFRMSANGRIADECAIXA::TFRMSANGRIADECAIXA(ui::WindowContext& context)
    : CashMovementWindow(
        context, QStringLiteral("TFRMSANGRIADECAIXA"), QStringLiteral("Sangria de Caixa"), QStringLiteral(" Sangria "))
{
    list_ = new QComboBox(this);
    list_->setObjectName(QStringLiteral("CBDESCRICAO"));
    list_->setEditable(true);
    // Typed descriptions are used for the movement but not added to the list.
    list_->setInsertPolicy(QComboBox::NoInsert);
    list_->addItem(QStringLiteral("ESCRITÓRIO"));
    // Adding the first item to an empty combo box selects it. Index -1 undoes that, so a
    // description must be chosen or typed.
    list_->setCurrentIndex(-1);
    list_->lineEdit()->setMaxLength(30);
    ui::upperCaseAsTyped(list_->lineEdit());
    // Both the list and its inner edit are watched, so a key press is seen whichever of the two
    // receives it.
    list_->installEventFilter(this);
    list_->lineEdit()->installEventFilter(this);
    build(list_);
    connect(help_, &QPushButton::clicked, this, [this] {
        showHelp(QStringLiteral("TFRMAJUDASANGRIA"), QStringLiteral("Ajuda - SANGRIA DE CAIXA"),
            QStringLiteral("Ajuda de Sangria de Caixa"),
            { QStringLiteral("Neste formulário é feito o SANGRIA (RETIRADA) DE CAIXA em valor."),
                QStringLiteral("Valor - Determina  o valor do SANGRIA DE CAIXA."), QStringLiteral("Ex.: 50,00, 100,00"),
                QStringLiteral("Descrição - Determina a descrição  para o valor do SANGRIA DE CAIXA."),
                QStringLiteral("Ex.: XEROX, COMPRA DE MATERIAL"),
                QStringLiteral("Sempre emitindo um cupom relacionando todos os ítens descritos. ") });
    });
    if (!FormShow({ { QStringLiteral("Operadores"), QStringLiteral("Operadores") },
            { QStringLiteral("Sangria"), QStringLiteral("Sangria") }, { QStringLiteral("Caixa"), QStringLiteral("Caixa") },
            { QStringLiteral("Sacvar"), QStringLiteral("Controle") }, { QStringLiteral("Sacvar2"), QStringLiteral("Controle2") },
            { QStringLiteral("Formarecebe"), QStringLiteral("Formarecebe") },
            { QStringLiteral("LancamentoDiario"), QStringLiteral("LancamentoDiario") },
            { QStringLiteral("RecebimentoDiario"), QStringLiteral("RecebimentoDiario") } }))
        closeLater();
}

QString TFRMSANGRIADECAIXA::description() const
{
    return list_->currentText();
}
void TFRMSANGRIADECAIXA::clearDescription()
{
    // Both calls are needed: typed text may stand in the edit while the index is already -1, and
    // setting -1 again would leave it there.
    list_->setCurrentIndex(-1);
    list_->clearEditText();
}

// The split is started with the register's cash, cheque and card figures beside the amount. Unlike
// a supply, a withdrawal asks for its split every time.
bool TFRMSANGRIADECAIXA::splitValue(const Money& value)
{
    // Without a current register a default CashRow supplies the three figures.
    const CashRow reg = currentRegister(db_, globals().NUMERO_PDR).value_or(CashRow());
    split_.start(value, reg.dinheiro, reg.cheque, reg.cartao);
    askSplit()(split_, this);
    if (split_.complete())
        return true;
    // A new value must be typed before the description again.
    list_->setEnabled(false);
    // The caller then runs ready(), which empties both fields and returns to the value; valueTaken
    // enables the list again once a new value is accepted.
    return false;
}

// No separate total is needed, because split_ was started with the amount in splitValue().
db::PostingResult TFRMSANGRIADECAIXA::post(const CashMovement& movement)
{
    return postWithdrawal(db_, movement, split_);
}

} // namespace qv::cashregister
