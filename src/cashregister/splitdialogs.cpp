/*
 * Builds and drives the dialogs that split an amount among means of payment. A click on a means'
 * box reaches tickClicked, which asks the split and opens that means' panel; Enter on its value or
 * Confirma leads to confirmClicked, which hands the typed text to the split. A refusal goes back
 * to its field through tell, while an accepted part goes through confirmed, which accepts the
 * dialog once the split is complete. The amounts live in the split and the labels are refilled
 * from it. Subclasses must make their fields before the first key, which builds the chain.
 */
#include "cashregister/splitdialogs.h"

#include "cashregister/cardschedule.h"
#include "cashregister/cashwindow.h"
#include "core/dates.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/db/connection.h"
#include "platform/ui/entry.h"
#include "platform/ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::cashregister {
namespace {

// The keys a money edit takes: money keys only, and no more than its width typed.
class MoneyKeys : public QObject {
public:
    // The edit is the filter's parent, so the filter is deleted together with it.
    MoneyKeys(QLineEdit* edit, int chars)
        : QObject(edit)
        , chars_(chars)
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (!ui::typesText(*key))
            return false;
        // Selected text does not count, since the next key replaces it. With a width of 8, a full
        // field with 3 characters selected keeps 5 and goes on to the money-key test; with nothing
        // selected the key is swallowed.
        const qsizetype kept = edit->text().size() - edit->selectedText().size();
        return kept >= chars_ || ui::moneyKey(*edit, *key);
    }

private:
    int chars_;
};

} // namespace

QLineEdit* moneyEdit(QWidget* parent, const char* name, int chars, std::function<QString()> guardDetail)
{
    // Only what is typed is held to `chars`: an amount the dialog writes
    // there in the money mask ("12.345,67") must not lose its last digits.
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setAlignment(Qt::AlignRight);
    e->installEventFilter(new MoneyKeys(e, chars));
    ui::showChars(e, kAmountChars);
    // textChanged also fires for pasted text and for setText, which the key filter does not see.
    // Clearing the field fires it once more, with an empty text that passes the test.
    QObject::connect(e, &QLineEdit::textChanged, e, [e, guardDetail = std::move(guardDetail)](const QString& text) {
        if (text.size() > kAmountChars) {
            MENSAGEM(kInfo, MENSAGENS(12), guardDetail());
            e->clear();
        }
    });
    return e;
}

// ---------------------------------------------------------------- shared

const QList<SplitDialog::MeansBox>& SplitDialog::cashBoxes()
{
    static const QList<MeansBox> boxes { { Means::Cash, "Dinheiro", "CBDINHEIRO", "LBLDINHEIRO" },
        { Means::Cheque, "Cheque", "CBCHEQUE", "LBLCHEQUE" }, { Means::Card, "Cartão", "CBCARTAO", "LBLCARTAO" } };
    return boxes;
}

// Builds what the dialogs share and leaves the panels to the subclass. The labels and boxes are
// stored by the number of their means, so later code reaches them without knowing the row. A means
// missing from the list gets no label, which showAmounts allows for.
SplitDialog::SplitDialog(
    PaymentSplit& split, const QString& windowClass, const QString& caption, QWidget* parent, const QList<MeansBox>& boxes)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , split_(split)
{
    setObjectName(windowClass);
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    head_ = new QGridLayout;
    layout->addLayout(head_);
    totalLabel_ = amountLabel("LBLTOTAL");
    totalLabel_->setText(amountText(split.total()));
    head_->addWidget(totalLabel_, 0, 1);

    means_ = new QGroupBox(this);
    means_->setObjectName(QStringLiteral("GBTIPOS"));
    meansGrid_ = new QGridLayout(means_);
    for (int row = 0; row < boxes.size(); ++row) {
        const MeansBox& n = boxes[row];
        const Means m = n.means;
        auto* b = new QCheckBox(QString::fromUtf8(n.caption), means_);
        b->setObjectName(QString::fromLatin1(n.box));
        meansGrid_->addWidget(b, row, 0);
        meansGrid_->addWidget(new QLabel(QStringLiteral("R$"), means_), row, 1);
        labels_[int(m)] = amountLabel(n.label);
        meansGrid_->addWidget(labels_[int(m)], row, 2);
        boxes_[int(m)] = b;
        // clicked comes from the user only; setChecked in code does not raise it. The dialog can
        // therefore take a tick back after a refusal without entering tickClicked again.
        connect(b, &QCheckBox::clicked, this, [this, m](bool on) { tickClicked(m, on); });
    }
    layout->addWidget(means_);

    panelArea_ = new QWidget(this);
    panelGrid_ = new QGridLayout(panelArea_);
    panelGrid_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panelArea_);

    auto* foot = new QHBoxLayout;
    foot->addWidget(new QLabel(QStringLiteral("Saldo Recebidos "), this));
    balanceLabel_ = amountLabel("LBLSALDO");
    foot->addWidget(balanceLabel_);
    foot->addStretch();
    cancel_ = new QPushButton(QStringLiteral("Cancela"), this);
    cancel_->setObjectName(QStringLiteral("BBNCANCELA"));
    // As an auto-default button it could be pressed by an Enter meant for a field.
    cancel_->setAutoDefault(false);
    foot->addWidget(cancel_);
    layout->addLayout(foot);
    // The split is abandoned before the dialog closes, so the caller does not find half an
    // allocation in it.
    connect(cancel_, &QPushButton::clicked, this, [this] {
        split_.abandon();
        reject();
    });
}

// The edit and its sunken panel share one grid cell, and one of them is visible at a time. The
// panel starts hidden and takes the edit's place in showReceived, after which the amount can no
// longer be typed over.
void SplitDialog::addReceived(const QString& receivedCaption, const QString& changeCaption, const char* name, const char* panel,
    int chars, const Money& received)
{
    head_->addWidget(new QLabel(QStringLiteral("Valor a Receber "), this), 0, 0);
    head_->addWidget(new QLabel(receivedCaption, this), 1, 0);
    received_ = moneyEdit(this, name, chars);
    head_->addWidget(received_, 1, 1);
    receivedPanel_ = amountLabel(panel);
    receivedPanel_->hide();
    head_->addWidget(receivedPanel_, 1, 1);
    head_->addWidget(new QLabel(changeCaption, this), 2, 0);
    changeLabel_ = amountLabel("LBLTROCO");
    head_->addWidget(changeLabel_, 2, 1);
    received_->setText(amountText(received));
    changeLabel_->setText(amountText(Money()));
}

// The label copies the edit's text after it was rewritten in the money mask, so both show the same
// amount. The edit is hidden but keeps its text, which tickClicked still passes to the split.
void SplitDialog::showReceived(const Money& received, const Money& change)
{
    means_->setEnabled(true);
    received_->setText(amountText(received));
    receivedPanel_->setText(received_->text());
    received_->hide();
    receivedPanel_->show();
    changeLabel_->setText(amountText(change));
    showAmounts();
}

void SplitDialog::addCashPanel()
{
    QGridLayout* cash = addPanel(Means::Cash, "PNLDINHEIRO", "BBNCONFIRMADINHEIRO", "BBNCANCELADINHEIRO");
    cash->addWidget(new QLabel(QStringLiteral("Valor em Dinheiro"), this), 0, 0);
    valueEdit(Means::Cash) = moneyEdit(this, "EDTVDINHEIRO", 8);
    cash->addWidget(valueEdit(Means::Cash), 0, 1);
}

QGridLayout* SplitDialog::addChequePanel(const QString& valueCaption)
{
    QGridLayout* cheque = addPanel(Means::Cheque, "PNLCHEQUE", "BBNCONFIRMACHEQUE", "BBNCANCELACHEQUE");
    cheque->addWidget(new QLabel(QStringLiteral("Vencimento"), this), 0, 0);
    due_ = edit(this, "EDTVENCIMENTO", 10);
    // With a mask an empty field still reads as "//", so an emptiness test would let it pass; the
    // date is judged by SupplySplit::dueDate instead.
    due_->setInputMask(QStringLiteral("99/99/0000;_"));
    cheque->addWidget(due_, 0, 1);
    cheque->addWidget(new QLabel(QStringLiteral("Banco"), this), 1, 0);
    bank_ = edit(this, "EDTBANCO", 3);
    cheque->addWidget(bank_, 1, 1);
    cheque->addWidget(new QLabel(QStringLiteral("Agência"), this), 1, 2);
    agency_ = edit(this, "EDTAGENCIA", 5);
    cheque->addWidget(agency_, 1, 3);
    cheque->addWidget(new QLabel(QStringLiteral("Nº do Cheque"), this), 2, 0);
    chequeNumber_ = edit(this, "EDTNCHEQUE", 10);
    cheque->addWidget(chequeNumber_, 2, 1);
    cheque->addWidget(new QLabel(valueCaption, this), 2, 2);
    valueEdit(Means::Cheque) = moneyEdit(this, "EDTVCHEQUE", 8);
    cheque->addWidget(valueEdit(Means::Cheque), 2, 3);
    for (QLineEdit* e : { bank_, agency_, chequeNumber_ })
        ui::upperCaseAsTyped(e);
    return cheque;
}

// The value is not cleared here: openPanel writes the remaining amount into it each time the panel
// opens.
void SplitDialog::clearCheque()
{
    for (QLineEdit* e : { due_, bank_, agency_, chequeNumber_ })
        e->clear();
}

void SplitDialog::showCheque(const TypedCheque& c)
{
    due_->setText(c.dueDate);
    bank_->setText(c.bank);
    agency_->setText(c.agency);
    chequeNumber_->setText(c.number);
    valueEdit(Means::Cheque)->setText(amountText(split_.remaining()));
    chequeCount_->setText(QString::number(split_.cheques().size()));
}

// Confirms a part in the dialogs whose rules come in through ListedMeans. The cheque leaves by its
// own path, because its panel may have to stay open for another cheque; the other means share the
// ending below, where the value is rewritten as the split holds it and the panel closes.
void SplitDialog::confirmListed(Means m, const ListedMeans& l)
{
    Outcome refused;
    switch (m) {
    case Means::Cash:
        refused = split_.confirm(valueEdit(m)->text());
        break;
    case Means::Cheque:
        listedChequeConfirmed(
            l.confirmCheque({ due_->text(), bank_->text(), agency_->text(), chequeNumber_->text(), valueEdit(m)->text() }), l);
        return;
    case Means::Card:
    case Means::DebitCard:
        refused = l.confirmCard(m);
        break;
    case Means::Pending:
        refused = l.confirmPending(description_->text(), valueEdit(m)->text());
        break;
    }
    if (refused) {
        tell(refused);
        return;
    }
    valueEdit(m)->setText(amountText(split_.part(m)));
    confirmed(m);
}

// Shows what became of a listed cheque. After an ordinary refusal the panel stays open for a
// correction. After an accepted cheque the split decides: once its open means is no longer the
// cheque the panel closes, otherwise the next cheque is prepared.
void SplitDialog::listedChequeConfirmed(const Outcome& refused, const ListedMeans& l)
{
    if (refused) {
        tell(refused);
        // A cheque past the last one the list takes cancelled the whole cheque part.
        if (!split_.ticked(Means::Cheque)) {
            closePanel(Means::Cheque);
            box(Means::Cheque)->setChecked(false);
            chequeCount_->setText(QStringLiteral("0"));
        }
        return;
    }
    chequeCount_->setText(QString::number(split_.cheques().size()));
    if (split_.openMeans() != Means::Cheque) {
        confirmed(Means::Cheque);
        return;
    }
    showAmounts();
    // When the caller can supply the next cheque it is filled in whole and only the value is
    // selected for change. Without that the date is kept, the other details are cleared and the
    // remaining amount is proposed.
    if (l.nextCheque) {
        showCheque(l.nextCheque());
        valueEdit(Means::Cheque)->setFocus();
        valueEdit(Means::Cheque)->selectAll();
        return;
    }
    for (QLineEdit* e : { bank_, agency_, chequeNumber_ })
        e->clear();
    valueEdit(Means::Cheque)->setText(amountText(split_.remaining()));
    due_->setFocus();
}

bool SplitDialog::filled(QLineEdit* field, const QString& detail, Field kind)
{
    // Spaces alone count as empty.
    if (!field->text().trimmed().isEmpty())
        return true;
    tell(Refusal { MENSAGENS(12), detail, kind });
    return false;
}

void SplitDialog::required(QLineEdit* field, const QString& detail, Field kind, QWidget* next)
{
    if (filled(field, detail, kind))
        next->setFocus();
}

// The part labels are read from the split, not from the edits, so a value typed but not confirmed
// does not show. The balance is the sum allocated so far, not what is left.
void SplitDialog::showAmounts()
{
    for (Means m : kAllMeans)
        if (partLabel(m))
            partLabel(m)->setText(amountText(split_.part(m)));
    balanceLabel_->setText(amountText(split_.allocated()));
}

QLabel* SplitDialog::amountLabel(const char* name)
{
    auto* l = new QLabel(QStringLiteral("0,00"), this);
    l->setObjectName(QString::fromLatin1(name));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(90);
    return l;
}

QLineEdit* SplitDialog::edit(QWidget* parent, const char* name, int chars)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(chars);
    // Without this the field's Enter would not reach the chain.
    e->installEventFilter(this);
    // A date, a cheque number or an amount shows whole, whatever the panel leaves it.
    ui::showChars(e, qMin(chars, kAmountChars));
    return e;
}

QLineEdit* SplitDialog::moneyEdit(QWidget* parent, const char* name, int chars)
{
    // The detail is fetched when the message is shown, not when the edit is made, so it is enough
    // for a subclass to set changeGuard_ at some time before that.
    QLineEdit* e = cashregister::moneyEdit(parent, name, chars, [this] { return changeGuard_; });
    // Installed after the money-key filter and therefore run before it: Qt asks the filter added
    // last first. Enter is thus handled by the dialog before the width test sees it.
    e->installEventFilter(this);
    return e;
}

// The panels lie in the same grid cell, which is why openPanel and closePanel show and hide them
// instead of moving anything. The buttons sit in row 10 so that the caller can use the rows above.
QGridLayout* SplitDialog::addPanel(Means m, const char* panel, const char* confirm, const char* cancel)
{
    auto* p = new QFrame(panelArea_);
    p->setObjectName(QString::fromLatin1(panel));
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Raised);
    p->hide();
    auto* grid = new QGridLayout(p);
    auto* ok = new QPushButton(QStringLiteral("Confirma"), p);
    ok->setObjectName(QString::fromLatin1(confirm));
    ok->setAutoDefault(false);
    auto* no = new QPushButton(QStringLiteral("Cancela"), p);
    no->setObjectName(QString::fromLatin1(cancel));
    no->setAutoDefault(false);
    grid->addWidget(ok, 10, 2);
    grid->addWidget(no, 10, 3);
    panelGrid_->addWidget(p, 0, 0);
    panels_[int(m)] = p;
    connect(ok, &QPushButton::clicked, this, [this, m] { confirmClicked(m); });
    // Unticking in the split comes first, since closePanel refills the labels from it. The box is
    // then unchecked in code, which does not raise clicked.
    connect(no, &QPushButton::clicked, this, [this, m] {
        split_.untick(m);
        closePanel(m);
        box(m)->setChecked(false);
        box(m)->setFocus();
    });
    return grid;
}

bool SplitDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A double click on the received amount does what Enter does there.
    if (watched == received_ && event->type() == QEvent::MouseButtonDblClick) {
        receivedEnter();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // Enter on an edit goes through enterIn, which a dialog may take first.
    if (auto* field = qobject_cast<QLineEdit*>(watched); field && ui::isEnter(*static_cast<QKeyEvent*>(event)))
        return enterIn(field);
    // An empty answer means that the chain does not deal with this widget or key, and the base
    // filter decides.
    return chain().filter(watched, event).value_or(false) || QDialog::eventFilter(watched, event);
}

// One chain serves the different dialogs: each block below is added only when its fields exist. A
// link holds the field, the check made when it is left, the field that follows and, where needed,
// a filter on its keys. The order of the calls is the order in which Enter walks.
ui::FieldChain& SplitDialog::chain()
{
    // Made on the first key, once the dialog has made all its fields.
    if (chained_)
        return chain_;
    chained_ = true;
    using Chain = ui::FieldChain;
    if (received_)
        chain_.add(Chain::handled(received_, [this] { receivedEnter(); }));
    // Blocks a key that types text other than one digit, "/" or a space; keys that type nothing,
    // such as the arrows, pass.
    if (due_) {
        // A due date takes digits, "/" and spaces.
        const auto notADateKey = [](QKeyEvent& key) {
            const QString t = key.text();
            return ui::typesText(key)
                && !(t.size() == 1 && (t[0].isDigit() || t == QLatin1String("/") || t == QLatin1String(" ")));
        };
        // A readable date is written back in the dialog's date format and lets Enter go on to the
        // bank; an unreadable one is told and holds the focus. keepDueDate decides whether the
        // wrong text stays for correction.
        const auto dueTaken = [this] {
            const std::optional<QDate> d = SupplySplit::dueDate(due_->text());
            if (d)
                due_->setText(d->toString(kDateFormat));
            else
                tell(Refusal { MENSAGENS(12), chequeDetails_.dueDate, Field::DueDate, false, chequeDetails_.keepDueDate });
            return d.has_value();
        };
        chain_.add({ due_, dueTaken, [this] { return bank_; }, Chain::enterOr(due_, notADateKey), {} });
        chain_.add(
            bank_, [this] { return filled(bank_, QStringLiteral("Banco!"), Field::Bank); }, [this] { return agency_; });
        chain_.add(
            agency_, [this] { return filled(agency_, chequeDetails_.agency, Field::Agency); }, [this] { return chequeNumber_; });
        chain_.add(
            chequeNumber_, [this] { return filled(chequeNumber_, chequeDetails_.number, Field::ChequeNumber); },
            [this] { return valueEdit(Means::Cheque); });
    }
    // tell does nothing when there is no refusal, so it can be called before the result is looked
    // at.
    if (description_) {
        const auto described = [this] {
            const Outcome refused = PaymentSplit::pendingDescription(description_->text());
            tell(refused);
            return !refused;
        };
        chain_.add(description_, described, [this] { return valueEdit(Means::Pending); });
    }
    if (cards_) {
        // Any typed key on the operator list goes on to the number.
        const auto listKeys = [this, enter = cardDetails_.enterOnList](QObject* watched, QEvent* event) {
            if (watched != cards_)
                return Chain::Key::NotMine;
            if (event->type() != QEvent::KeyPress)
                return Chain::Key::Pass;
            auto& key = *static_cast<QKeyEvent*>(event);
            if (ui::typesText(key) || (enter && ui::isEnter(key)))
                return Chain::Key::Entered;
            // Delete and Insert are dropped on the list; what is left, such as the arrows, goes to
            // the list itself so that an operator can be chosen.
            return key.key() == Qt::Key_Delete || key.key() == Qt::Key_Insert ? Chain::Key::Drop : Chain::Key::Pass;
        };
        chain_.add({ cards_, {}, [this] { return cardNumber_; }, listKeys, {} });
        chain_.add(
            cardNumber_, [this] { return filled(cardNumber_, cardDetails_.number, Field::CardNumber); },
            [this] { return valueEdit(Means::Card); });
        chain_.add(
            valueEdit(Means::Card), [this] { return cardDetails_.valueTaken(*valueEdit(Means::Card)); },
            [this] { return instalments_; });
        // Enter on the instalments ends the whole card panel: the count is checked first, then
        // enterValue checks the amount and confirms the part.
        const auto instalmentsEnter = [this] {
            if (const Outcome refused = cardDetails_.badInstalments(*instalments_))
                tell(refused);
            else
                enterValue(Means::Card);
        };
        chain_.add(Chain::handled(
            instalments_, instalmentsEnter, [](QKeyEvent& key) { return ui::typesText(key) && !ui::codeKeyAllowed(key); }));
    }
    // Enter on a means' part ends its panel: the part checked and confirmed.
    for (Means m : kAllMeans)
        if (QLineEdit* value = values_[int(m)])
            chain_.add(Chain::handled(value, [this, m] { enterValue(m); }));
    return chain_;
}

// Returns false when the field is no link of the chain, so the key filter leaves that Enter
// unhandled.
bool SplitDialog::enterIn(QLineEdit* field)
{
    const int link = chain().indexOf(field);
    if (link >= 0)
        chain_.enter(link);
    return link >= 0;
}

// The typed amount is checked and rewritten in the money mask before confirmClicked, which reads
// the same edit again. A refusal stops here, with the panel still open.
void SplitDialog::enterValue(Means m)
{
    Outcome refused;
    const std::optional<Money> part = split_.typedPart(valueEdit(m)->text(), refused);
    if (!part) {
        tell(refused);
        return;
    }
    valueEdit(m)->setText(amountText(*part));
    confirmClicked(m);
}

QLineEdit* SplitDialog::fieldOf(Field f)
{
    switch (f) {
    case Field::Received:
        return received_;
    case Field::DueDate:
        return due_;
    case Field::Bank:
        return bank_;
    case Field::Agency:
        return agency_;
    case Field::ChequeNumber:
        return chequeNumber_;
    case Field::Description:
        return description_;
    case Field::CardNumber:
        return cardNumber_;
    case Field::Instalments:
        return instalments_;
    default:
        break;
    }
    // A refused value belongs to the means whose panel is open. With no panel open there is no
    // field to return to, and tell then shows the message alone.
    if (f == Field::Value && split_.openMeans())
        return values_[int(*split_.openMeans())];
    return nullptr;
}

// Shows a refusal and puts the user back in the field it concerns; an accepted outcome passes
// through without effect. The field is reset to the remaining amount, left as typed or cleared,
// tested in that order.
void SplitDialog::tell(const Outcome& refused)
{
    if (!refused)
        return;
    MENSAGEM(kInfo, refused->text, refused->detail);
    QLineEdit* field = fieldOf(refused->field);
    if (!field)
        return;
    if (refused->resetToRemaining)
        field->setText(amountText(split_.remaining()));
    else if (!refused->keep)
        field->clear();
    field->setFocus();
}

// The boxes and the dialog's own Cancela are disabled while a panel is open, so one means is
// worked on at a time. The proposed value is what is still unallocated: with 100,00 in total and
// 60,00 in cash, the next panel opens with 40,00.
void SplitDialog::openPanel(Means m)
{
    means_->setEnabled(false);
    cancel_->setEnabled(false);
    panels_[int(m)]->show();
    valueEdit(m)->setText(amountText(split_.remaining()));
    valueEdit(m)->setFocus();
}

void SplitDialog::closePanel(Means m)
{
    panels_[int(m)]->hide();
    means_->setEnabled(true);
    cancel_->setEnabled(true);
    showAmounts();
}

// The panel closes in either case. While something is left to allocate the dialog stays open for
// the next means.
void SplitDialog::confirmed(Means m)
{
    closePanel(m);
    if (split_.complete())
        accept();
}

// ---------------------------------------------------------------- supply

TFRMVALORSUPRIMENTO::TFRMVALORSUPRIMENTO(SupplySplit& split, db::Connection& c, QWidget* parent)
    : TFRMVALORSUPRIMENTO(split, c,
        { QStringLiteral("TFRMVALORSUPRIMENTO"), QStringLiteral("Suprimento"), "EDTVSUPRIMENTO", "PNLVSUPRIMENTO", 10 }, parent)
{
}

// Shared by the supply and the settlement, which pass their own names, captions and width of the
// received edit in form. The cash, cheque and card fields must all be made here, because the chain
// takes in only the fields it finds at the first key.
TFRMVALORSUPRIMENTO::TFRMVALORSUPRIMENTO(SupplySplit& split, db::Connection& c, const Form& form, QWidget* parent)
    : SplitDialog(split, form.windowClass, form.caption, parent)
    , supply_(split)
    , db_(c)
{
    changeGuard_ = QStringLiteral("Valor");
    chequeDetails_ = { QStringLiteral("Data de Vencimento"), false, QStringLiteral("Agência"), QStringLiteral("Nº do Cheque") };
    addReceived(QStringLiteral("Valor a Recebido"), QStringLiteral("Valor a Troco "), form.received, form.receivedPanel,
        form.receivedChars, split.received());
    addCashPanel();
    addChequePanel(QStringLiteral("Valor em Cheque"));

    QGridLayout* card = addPanel(Means::Card, "PNLCARTAO", "BBNCONFIRMACARTAO", "BBNCANCELACARTAO");
    cards_ = new QComboBox(this);
    cards_->setObjectName(QStringLiteral("CMBCARTAO"));
    cards_->installEventFilter(this);
    card->addWidget(cards_, 0, 0, 1, 4);
    card->addWidget(new QLabel(QStringLiteral("Nº do Cartão"), this), 1, 0);
    cardNumber_ = edit(this, "EDTNCARTAO", 20);
    card->addWidget(cardNumber_, 1, 1, 1, 3);
    card->addWidget(new QLabel(QStringLiteral("Valor em Cartão"), this), 2, 0);
    valueEdit(Means::Card) = moneyEdit(this, "EDTVCARTAO", 8);
    card->addWidget(valueEdit(Means::Card), 2, 1);
    card->addWidget(new QLabel(QStringLiteral("Parcelas"), this), 2, 2);
    instalments_ = edit(this, "EDTNPARCELAS", 2);
    card->addWidget(instalments_, 2, 3);
    ui::upperCaseAsTyped(cardNumber_);
    // Details the chain uses on the card panel. The value check only asks that the text reads as
    // an amount; whether it fits the split is decided on confirming.
    cardDetails_ = { QStringLiteral("Nº do Cartão"), false,
        [this](QLineEdit& value) {
            if (typedAmount(value.text()))
                return true;
            tell(Refusal { MENSAGENS(12), QStringLiteral("Valor"), Field::Value });
            return false;
        },
        [](QLineEdit& instalments) -> Outcome {
            bool number = false;
            const int n = instalments.text().trimmed().toInt(&number);
            // A count is written with two digits before it is checked, so "3" becomes "03".
            if (number)
                instalments.setText(QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')));
            if (SupplySplit::instalmentCount(instalments.text()))
                return std::nullopt;
            // The last flag keeps the typed text unless it is a zero: "abc" or a count out of
            // range stays to be corrected, while "0" is cleared.
            return Refusal { MENSAGENS(62), QString(), Field::Instalments, false, !number || n != 0 };
        } };
}

// Fills the dialog each time it is shown, starting from an emptied operator list so that a second
// showing does not double the entries. The focus ends on the received amount, selected so that
// typing replaces it.
void TFRMVALORSUPRIMENTO::showEvent(QShowEvent* event)
{
    SplitDialog::showEvent(event);
    instalments_->setText(QString::number(supply_.instalments()));
    cards_->clear();
    try {
        for (const CardOperator& op : cardOperators(db_)) {
            if (op.codigo != QLatin1String(kRecurringCard))
                cards_->addItem(cardLine(op));
        }
    } catch (const db::DbError& e) {
        // A failed read is logged and not shown: the list stays empty, the card box is disabled
        // below, and cash and cheques can still be used.
        exceptionlog::append(e.message());
    }
    // Without an operator to offer, the card cannot be ticked.
    const bool anyCard = cards_->count() > 0;
    box(Means::Card)->setEnabled(anyCard);
    partLabel(Means::Card)->setEnabled(anyCard);
    if (anyCard)
        cards_->setCurrentIndex(0);
    showAmounts();
    received_->setFocus();
    received_->selectAll();
}

void TFRMVALORSUPRIMENTO::receivedEnter()
{
    if (const Outcome refused = supply_.takeReceived(received_->text())) {
        tell(refused);
        return;
    }
    // Reached only with an accepted amount; from here the received field is a label and the means
    // can be ticked.
    receivedTaken();
    box(Means::Cash)->setFocus();
}

void TFRMVALORSUPRIMENTO::receivedTaken()
{
    showReceived(supply_.received(), supply_.change());
}

void TFRMVALORSUPRIMENTO::tickClicked(Means m, bool on)
{
    if (!on) {
        // Asked before the untick, which may change the open means. A cheque that is not the open
        // means was already confirmed, and its details are cleared so that a new tick starts
        // empty.
        const bool confirmedCheque = m == Means::Cheque && supply_.openMeans() != Means::Cheque;
        supply_.untick(m);
        if (confirmedCheque)
            clearCheque();
        showAmounts();
        return;
    }
    // Ticking a box may itself take the received amount, when Enter was not pressed there. The
    // earlier state tells whether the display must still be switched over after the tick.
    const bool wasTaken = supply_.receivedTaken();
    const Outcome refused = supply_.tick(m, received_->text());
    if (refused) {
        // The click has already checked the box on screen, so a refusal has to take the check
        // back.
        box(m)->setChecked(false);
        tell(refused);
        return;
    }
    if (!wasTaken)
        receivedTaken();
    openPanel(m);
    if (m == Means::Cheque) {
        // The cash day is proposed as the due date.
        due_->setText(supply_.cashDay().toString(kDateFormat));
        due_->setFocus();
    } else if (m == Means::Card) {
        cards_->setFocus();
    }
}

SupplySplit::Cheque TFRMVALORSUPRIMENTO::typedCheque()
{
    return { due_->text(), bank_->text(), agency_->text(), chequeNumber_->text(), valueEdit(Means::Cheque)->text() };
}

// Each means hands its own fields to the split, which either refuses and leaves the panel open or
// holds the part. What the split holds is then written back, so the edits show the accepted amount
// and due date.
void TFRMVALORSUPRIMENTO::confirmClicked(Means m)
{
    Outcome refused;
    switch (m) {
    case Means::Cash:
        refused = supply_.confirmCash(valueEdit(m)->text());
        break;
    case Means::Cheque:
        refused = supply_.confirmCheque(typedCheque());
        break;
    case Means::Card:
        refused = supply_.confirmCard({ cards_->currentText(), cardNumber_->text(), valueEdit(m)->text(), instalments_->text() });
        break;
    case Means::DebitCard:
    case Means::Pending:
        return; // not offered by the supply
    }
    if (refused) {
        tell(refused);
        return;
    }
    if (m == Means::Cheque)
        due_->setText(supply_.chequeDue().toString(kDateFormat));
    valueEdit(m)->setText(amountText(supply_.part(m)));
    confirmed(m);
}

// ---------------------------------------------------------------- withdrawal

TFRMVALORSANGRIA::TFRMVALORSANGRIA(WithdrawalSplit& split, QWidget* parent)
    : SplitDialog(split, QStringLiteral("TFRMVALORSANGRIA"), QStringLiteral("Sangria"), parent)
    , withdrawal_(split)
{
    changeGuard_ = QStringLiteral("Valor!");
    // Item 0 is the head grid, the first thing the base constructor put into the layout; a change
    // of that order would break this cast.
    auto* head = static_cast<QGridLayout*>(static_cast<QVBoxLayout*>(layout())->itemAt(0)->layout());
    head->addWidget(new QLabel(QStringLiteral("Valor Sangria"), this), 0, 0);
    const char* captions[] = { "Valor em Dinheiro", "Valor em Cheque", "Valor em Cartão" };
    // The three arrays are read by the number of the means, so their entries must keep the order
    // cash, cheque, card.
    const char* panels[][3] = { { "PNLDINHEIRO", "BBNCONFIRMADINHEIRO", "BBNCANCELADINHEIRO" },
        { "PNLCHEQUE", "BBNCONFIRMACHEQUE", "BBNCANCELACHEQUE" }, { "PNLCARTAO", "BBNCONFIRMACARTAO", "BBNCANCELACARTAO" } };
    const char* edits[] = { "EDTVDINHEIRO", "EDTVCHEQUE", "EDTVCARTAO" };
    for (Means m : kMeans) {
        QGridLayout* g = addPanel(m, panels[int(m)][0], panels[int(m)][1], panels[int(m)][2]);
        g->addWidget(new QLabel(QString::fromUtf8(captions[int(m)]), this), 0, 0);
        valueEdit(m) = moneyEdit(this, edits[int(m)], 8);
        g->addWidget(valueEdit(m), 0, 1);
    }
    // By now the object is of this class, so the version below runs and the labels show what can
    // be withdrawn.
    showAmounts();
    box(Means::Cash)->setFocus();
}

void TFRMVALORSANGRIA::tickClicked(Means m, bool on)
{
    if (!on) {
        withdrawal_.untick(m);
        showAmounts();
        return;
    }
    if (const Outcome refused = withdrawal_.tick(m)) {
        box(m)->setChecked(false);
        tell(refused);
        return;
    }
    openPanel(m);
}

void TFRMVALORSANGRIA::confirmClicked(Means m)
{
    // The split is given only the amount and applies it to the means it holds open, so tick must
    // have been accepted before.
    if (const Outcome refused = withdrawal_.confirm(valueEdit(m)->text())) {
        tell(refused);
        return;
    }
    valueEdit(m)->setText(amountText(withdrawal_.part(m)));
    confirmed(m);
}

// Replaces the base version: the labels show what is still available in each means, not what was
// allocated, and the balance shows the sum of that.
void TFRMVALORSANGRIA::showAmounts()
{
    for (Means m : kMeans)
        partLabel(m)->setText(amountText(withdrawal_.available(m)));
    balanceLabel_->setText(amountText(withdrawal_.availableTotal()));
}

} // namespace qv::cashregister
