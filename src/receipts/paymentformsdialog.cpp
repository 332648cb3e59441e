/*
 * Shows the payment of a receipt to the cashier and turns clicks and keys into calls on
 * PaymentForms, which holds the amounts and decides what is refused. The usual path is the amount
 * received, a ticked means, its panel, the confirmation and then the next free means. After a
 * change the amounts are read back from the split, so the labels follow it and not the typed text.
 * The recurring card leaves this path: it is booked in a dialog of its own, during which the means
 * are locked. Handling common to split dialogs is left to SplitDialog, to which the overrides pass
 * what they do not treat themselves.
 */
#include "receipts/paymentformsdialog.h"

#include "cashregister/cashwindow.h"
#include "core/dates.h"
#include "core/messages.h"
#include "platform/ui/entry.h"
#include "platform/ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace qv::receipts {
namespace {

using cashregister::amountText;

} // namespace

// The order matters beyond the layout: focusNextFree() walks the boxes in it.
const QList<TFRMFORMARECEBIMENTOS::MeansBox>& TFRMFORMARECEBIMENTOS::formBoxes()
{
    static const QList<MeansBox> boxes { { Means::Cash, "Dinheiro :", "CBDINHEIRO", "LBLDINHEIRO" },
        { Means::Cheque, "Cheque :", "CBCHEQUE", "LBLCHEQUE" }, { Means::Card, "Cartão Crédito :", "CBCARTAO_C", "LBLCARTAO_C" },
        { Means::DebitCard, "Cartão Débito :", "CBCARTAO_D", "LBLCARTAO_D" },
        { Means::Pending, "Pendência :", "CBPENDENCIA", "LBLPENDENCIA" } };
    return boxes;
}

namespace {

// Accepts one typed character that is a digit or is in the allowed set. With "/ " allowed, 7, the
// slash and the space pass and A does not; a key that yields no text fails.
bool keyIs(const QKeyEvent& key, const QString& allowed)
{
    const QString t = key.text();
    return t.size() == 1 && (t[0].isDigit() || allowed.contains(t[0]));
}

} // namespace

TFRMFORMARECEBIMENTOS::TFRMFORMARECEBIMENTOS(
    PaymentForms& split, const PaymentOffer& offer, bool includesDependants, QWidget* parent)
    : TFRMFORMARECEBIMENTOS(split, offer, { QStringLiteral("TFRMFORMARECEBIMENTOS"), QStringLiteral("Forma de Recebimentos") },
        includesDependants, parent)
{
}

// The form gives the window class and caption and says whether the recurring card's row is built.
// Without that row recurring_ and recurringAmount_ stay null, so code that uses them outside a
// recurring click tests them first.
TFRMFORMARECEBIMENTOS::TFRMFORMARECEBIMENTOS(
    PaymentForms& split, const PaymentOffer& offer, const Form& form, bool includesDependants, QWidget* parent)
    : SplitDialog(split, form.windowClass, form.caption, parent, formBoxes())
    , forms_(split)
    , recurringRequest_(offer.recurringRequest)
{
    changeGuard_ = QStringLiteral("Valor!");
    resize(487, 373);
    means_->setTitle(QStringLiteral(" Tipos de Recebimentos "));
    // The six means stay readable while a panel is open below them.
    means_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    chequeDetails_ = { QStringLiteral("Data de Vencimento!"), true, QStringLiteral("Agência!"), QStringLiteral("Nº do Cheque!") };
    addReceived(
        QStringLiteral("Valor Recebido "), QStringLiteral("Valor Troco"), "EDTVRECEBIDO", "PNLVRECEBIDO", 8, split.received());
    auto* dependants = new QLabel(QStringLiteral("TITULAR mais DEPENDENTES"), this);
    dependants->setObjectName(QStringLiteral("LBLDEPENDENTE"));
    dependants->setVisible(includesDependants);
    head_->addWidget(dependants, 0, 2);

    // The recurring card is booked in the payment gateway's own dialog.
    if (form.recurring) {
        recurring_ = new QCheckBox(QStringLiteral("Recorrente :"), means_);
        recurring_->setObjectName(QStringLiteral("CBCARTAO_R"));
        recurring_->setEnabled(offer.recurring);
        meansGrid_->addWidget(recurring_, 5, 0);
        meansGrid_->addWidget(new QLabel(QStringLiteral("R$"), means_), 5, 1);
        recurringAmount_ = amountLabel("LBLCARTAO_R");
        recurringAmount_->setEnabled(offer.recurring);
        meansGrid_->addWidget(recurringAmount_, 5, 2);
        // clicked comes from the user and not from setChecked(), so unchecking the box after a
        // refusal does not run recurringClicked() again.
        connect(recurring_, &QCheckBox::clicked, this, [this](bool on) { recurringClicked(on); });
    }

    addCashPanel();
    QGridLayout* cheque = addChequePanel(QStringLiteral("Valor do Cheque"));
    chequeCount_ = new QLabel(QStringLiteral("0"), this);
    chequeCount_->setObjectName(QStringLiteral("LBLNUMCHEQUE"));
    chequeCount_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cheque->addWidget(chequeCount_, 0, 2);
    cheque->addWidget(new QLabel(QStringLiteral("/ 30"), this), 0, 3);

    struct CardNames {
        Means means;
        const char *panel, *confirm, *cancel, *list, *number, *value, *instalments;
    };
    const CardNames cards[] = {
        { Means::Card, "PNLCARTAO_C", "BBNCONFIRMACARTAO_C", "BBNCANCELACARTAO_C", "CMBCARTAOCREDITO", "EDTNCARTAO_C",
            "EDTVCARTAO_C", "EDTNPARCELAS_C" },
        { Means::DebitCard, "PNLCARTAO_D", "BBNCONFIRMACARTAO_D", "BBNCANCELACARTAO_D", "CMBCARTAODEBITO", "EDTNCARTAO_D",
            "EDTVCARTAO_D", "EDTNPARCELAS_D" },
    };
    // Both card panels are built by the same steps; only the names, the lines offered and the
    // visibility of the instalments differ.
    for (const CardNames& n : cards) {
        QGridLayout* g = addPanel(n.means, n.panel, n.confirm, n.cancel);
        auto* list = new QComboBox(this);
        list->setObjectName(QString::fromLatin1(n.list));
        ui::pickOnly(list);
        list->installEventFilter(this);
        const QStringList& lines = n.means == Means::Card ? offer.creditLines : offer.debitLines;
        list->addItems(lines);
        g->addWidget(list, 0, 0, 1, 4);
        g->addWidget(new QLabel(QStringLiteral("Nº do Cartão"), this), 1, 0);
        QLineEdit* number = edit(this, n.number, 20);
        g->addWidget(number, 1, 1, 1, 3);
        g->addWidget(new QLabel(QStringLiteral("Valor do Cartão"), this), 2, 0);
        // valueEdit() gives the slot itself, so the new field is stored there for the code that
        // later looks it up by means.
        valueEdit(n.means) = moneyEdit(this, n.value, 8);
        g->addWidget(valueEdit(n.means), 2, 1);
        auto* caption = new QLabel(QStringLiteral("Nº Parcelas"), this);
        g->addWidget(caption, 2, 2);
        QLineEdit* count = edit(this, n.instalments, 2);
        g->addWidget(count, 2, 3);
        // A debit card is paid at once: its instalments stay 1, out of sight.
        caption->setVisible(n.means == Means::Card);
        // The hidden field is still read on confirmation, with the number showEvent() writes into
        // it.
        count->setVisible(n.means == Means::Card);
        (n.means == Means::Card ? credit_ : debit_) = list;
        (n.means == Means::Card ? creditNumber_ : debitNumber_) = number;
        (n.means == Means::Card ? creditInstalments_ : debitInstalments_) = count;
        // With no operator of this kind there is nothing to pick, so the means cannot be ticked.
        const bool any = !lines.isEmpty();
        box(n.means)->setEnabled(any);
        partLabel(n.means)->setEnabled(any);
        confirmOnAnyKey_ << findChild<QPushButton*>(QString::fromLatin1(n.confirm));
    }
    // The credit panel's Cancela gives a booked recurring part back as well.
    connect(findChild<QPushButton*>(QStringLiteral("BBNCANCELACARTAO_C")), &QPushButton::clicked, this, [this] {
        // setChecked() emits no clicked signal, so the part is given back by calling
        // recurringClicked() directly.
        if (recurring_ && recurring_->isChecked()) {
            recurring_->setChecked(false);
            recurringClicked(false);
        }
    });

    QGridLayout* pending = addPanel(Means::Pending, "PNLPENDENCIA", "BBNCONFIRMAPENDENCIA", "BBNCANCELAPENDENCIA");
    pending->addWidget(new QLabel(QStringLiteral("Descrição"), this), 0, 0);
    description_ = edit(this, "EDTPENDENCIA", 30);
    pending->addWidget(description_, 0, 1, 1, 3);
    pending->addWidget(new QLabel(QStringLiteral("Valor da Pendência"), this), 1, 0);
    valueEdit(Means::Pending) = moneyEdit(this, "EDTVPENDENCIA", 8);
    pending->addWidget(valueEdit(Means::Pending), 1, 1);
    box(Means::Pending)->setEnabled(offer.pending);
    partLabel(Means::Pending)->setEnabled(offer.pending);
    confirmOnAnyKey_ << findChild<QPushButton*>(QStringLiteral("BBNCONFIRMAPENDENCIA"));
    // The list holds the confirm buttons of the two cards and of the pending debt; eventFilter()
    // lets a typed character press them.
    for (QPushButton* b : confirmOnAnyKey_)
        b->installEventFilter(this);

    for (QLineEdit* e : { description_, creditNumber_, debitNumber_, creditInstalments_ })
        ui::upperCaseAsTyped(e);
}

void TFRMFORMARECEBIMENTOS::showEvent(QShowEvent* event)
{
    SplitDialog::showEvent(event);
    // A new split has 1 instalment for each card, so that is what the fields start with.
    creditInstalments_->setText(QString::number(forms_.instalments(Means::Card)));
    debitInstalments_->setText(QString::number(forms_.instalments(Means::DebitCard)));
    showAmounts();
    received_->setFocus();
    // The amount is selected so that the first key typed replaces it.
    received_->selectAll();
}

// Returning true swallows the key, false hands it to the widget. The lists and confirm buttons are
// settled here without the base filter; for the other fields only unwanted characters are stopped
// and the rest goes on to SplitDialog.
bool TFRMFORMARECEBIMENTOS::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return SplitDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == credit_ || watched == debit_) {
        if (ui::isEnter(*key)) {
            cardNumber(watched == credit_ ? Means::Card : Means::DebitCard)->setFocus();
            return true;
        }
        // Other keys stay with the list, so the arrows still change the operator.
        return false;
    }
    if (auto* button = qobject_cast<QPushButton*>(watched); button && confirmOnAnyKey_.contains(button)) {
        if (ui::typesText(*key) || ui::isEnter(*key)) {
            button->click();
            return true;
        }
        return false;
    }
    // Enter is left out of the character checks, as it has to reach the base filter whatever the
    // field allows.
    if (!ui::isEnter(*key) && ui::typesText(*key)) {
        if (watched == chequeNumber_ && !keyIs(*key, QString()))
            return true;
        // Card numbers take digits, slashes and spaces.
        if ((watched == creditNumber_ || watched == debitNumber_) && !keyIs(*key, QStringLiteral("/ ")))
            return true;
        if (watched == creditInstalments_ && !ui::codeKeyAllowed(*key))
            return true;
    }
    return SplitDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- amount received

void TFRMFORMARECEBIMENTOS::receivedEnter()
{
    if (forms_.accepted())
        return;
    // An Outcome holds a value only when something was refused, so the true branch is the failure
    // and the text stays open for correction.
    if (const Outcome refused = forms_.accept(received_->text())) {
        tell(refused);
        return;
    }
    receivedAccepted();
    box(Means::Cash)->setFocus();
}

// The amount accepted is fixed: shown over its field, which takes no more keys.
void TFRMFORMARECEBIMENTOS::receivedAccepted()
{
    received_->setReadOnly(true);
    showReceived(forms_.received(), forms_.change());
}

// ---------------------------------------------------------------- the means

void TFRMFORMARECEBIMENTOS::showAmounts()
{
    SplitDialog::showAmounts();
    // The row may not have been built for this form.
    if (recurringAmount_)
        recurringAmount_->setText(amountText(forms_.recurringPart()));
}

void TFRMFORMARECEBIMENTOS::recurringClicked(bool on)
{
    if (!on) {
        forms_.untickRecurring();
        showAmounts();
        return;
    }
    // Read before the tick, which may itself accept the amount; only then has the field to be
    // locked and the change shown.
    const bool wasAccepted = forms_.accepted();
    if (const Outcome refused = forms_.tickRecurring(received_->text())) {
        recurring_->setChecked(false);
        tell(refused);
        return;
    }
    if (!wasAccepted)
        receivedAccepted();
    // While the gateway's dialog is open no other means can be ticked and the payment cannot be
    // cancelled, so the remaining amount it is told stays true.
    means_->setEnabled(false);
    cancel_->setEnabled(false);
    // A copy, so the request kept from the offer stays as it was and each opening gets the amount
    // remaining at that moment.
    RecurringRequest request = recurringRequest_;
    request.remaining = forms_.remaining();
    const QPointer<TFRMFORMARECEBIMENTOS> alive(this);
    const std::optional<RecurringBooking> booking = recurringDialog()(request, this);
    // This window may have been destroyed while the other dialog ran; no member may be touched
    // then.
    if (!alive)
        return;
    means_->setEnabled(true);
    cancel_->setEnabled(true);
    // No booking means it was cancelled there. The means is closed and its box unchecked, but the
    // amount received stays accepted.
    if (!booking) {
        forms_.cancelRecurring();
        recurring_->setChecked(false);
        showAmounts();
        return;
    }
    forms_.bookRecurring(*booking);
    showAmounts();
    // When the recurring part covers the rest there is nothing more to choose, so the dialog
    // accepts by itself.
    if (forms_.complete())
        accept();
    else
        focusNextFree(recurring_);
}

void TFRMFORMARECEBIMENTOS::tickClicked(Means m, bool on)
{
    if (!on) {
        // Asked before untick(), which changes the answer. Booked means ticked with its panel no
        // longer open; only then are the fields emptied, while a panel given up halfway keeps what
        // was typed.
        const bool booked = forms_.ticked(m) && forms_.openMeans() != m;
        forms_.untick(m);
        if (booked && m == Means::Cheque) {
            clearCheque();
        } else if (booked && (m == Means::Card || m == Means::DebitCard)) {
            cardNumber(m)->clear();
        } else if (booked && m == Means::Pending) {
            description_->clear();
        }
        chequeCount_->setText(QString::number(forms_.cheques().size()));
        showAmounts();
        return;
    }
    const bool wasAccepted = forms_.accepted();
    if (const Outcome refused = forms_.tick(m, received_->text())) {
        // The click has already checked the box, so a refusal has to take the tick back.
        box(m)->setChecked(false);
        tell(refused);
        return;
    }
    if (!wasAccepted)
        receivedAccepted();
    openPanel(m);
    switch (m) {
    case Means::Cash:
        break;
    case Means::Cheque:
        // The first cheque is proposed for the cash day with its other fields empty; those after
        // it come from nextCheque().
        showCheque({ forms_.cashDay().toString(kDateFormat), QString(), QString(), QString(), QString() });
        due_->setFocus();
        break;
    case Means::Card:
    case Means::DebitCard:
        // From the list Enter leads to the card number, then the value, then the instalments for
        // credit or the confirm button for debit.
        cardList(m)->setFocus();
        break;
    case Means::Pending:
        description_->clear();
        description_->setFocus();
        break;
    }
}

void TFRMFORMARECEBIMENTOS::confirmClicked(Means m)
{
    // The base runs the confirmation through these calls. They read the fields when called, not
    // when set up here, so they get the text as it stands then.
    ListedMeans l;
    l.confirmCheque = [this](const cashregister::TypedCheque& c) { return forms_.confirmCheque(c); };
    l.confirmCard = [this](Means card) {
        return forms_.confirmCard(card,
            { cardList(card)->currentText(), cardNumber(card)->text(), valueEdit(card)->text(), instalments(card)->text() });
    };
    l.confirmPending
        = [this](const QString& description, const QString& value) { return forms_.confirmPending(description, value); };
    l.nextCheque = [this] { return forms_.nextCheque(); };
    const QPointer<TFRMFORMARECEBIMENTOS> alive(this);
    confirmListed(m, l);
    // The confirmation may close or destroy the window, hence the first two tests. The focus moves
    // on only when this means is booked and no panel is open; after a cheque that leaves something
    // to receive, the panel stays open and keeps the focus.
    if (alive && isVisible() && forms_.ticked(m) && !forms_.openMeans())
        focusNextFree(box(m));
}

// Once a means is booked the cashier goes on to the next one still free,
// never back onto the box just booked, where a stray Space gives it back.
void TFRMFORMARECEBIMENTOS::focusNextFree(QCheckBox* booked)
{
    QList<QCheckBox*> boxes;
    for (const MeansBox& b : formBoxes())
        boxes << box(b.means);
    if (recurring_)
        boxes << recurring_;
    const qsizetype from = boxes.indexOf(booked);
    // Goes once round the circle, starting after the booked box. With six boxes and the pending
    // debt at 4 booked, it tries 5, 0, 1, 2, 3 and last 4 itself. Disabled and checked boxes are
    // passed over.
    for (qsizetype i = 1; i <= boxes.size(); ++i) {
        QCheckBox* next = boxes[(from + i) % boxes.size()];
        if (next->isEnabled() && !next->isChecked()) {
            next->setFocus();
            return;
        }
    }
    // No box is left to tick, so the focus goes to a button that books nothing.
    cancel_->setFocus();
}

// ---------------------------------------------------------------- Enter

bool TFRMFORMARECEBIMENTOS::enterIn(QLineEdit* field)
{
    if (field == creditNumber_ || field == debitNumber_) {
        const Means m = field == creditNumber_ ? Means::Card : Means::DebitCard;
        required(field, QStringLiteral("Nº do Cartão!"), Field::CardNumber, valueEdit(m));
    } else if (field == valueEdit(Means::Card) || field == valueEdit(Means::DebitCard)) {
        // The focus moves on only when the value is accepted; otherwise it is not moved from here.
        // Debit goes straight to its confirm button, as its instalments are out of sight.
        if (ui::moneyEnter(*field, QStringLiteral("Valor!"))) {
            if (field == valueEdit(Means::Card))
                creditInstalments_->setFocus();
            else
                findChild<QPushButton*>(QStringLiteral("BBNCONFIRMACARTAO_D"))->setFocus();
        }
    } else if (field == creditInstalments_) {
        // Enter on a bad count leaves the text to be corrected, while confirming with one clears
        // the field. A good count goes on to book the credit part.
        if (!cashregister::SupplySplit::instalmentCount(field->text()))
            tell(PaymentForms::badInstalments(false));
        else
            enterValue(Means::Card);
    } else {
        return SplitDialog::enterIn(field);
    }
    return true;
}

QLineEdit* TFRMFORMARECEBIMENTOS::fieldOf(Field f)
{
    // Both cards have a number and an instalments field, so the open panel tells which one a
    // refusal means. confirmCard() names these fields only after checking that its card is the
    // open one.
    const Means open = forms_.openMeans().value_or(Means::Cash);
    switch (f) {
    case Field::CardNumber:
        return cardNumber(open);
    case Field::Instalments:
        return instalments(open);
    default:
        break;
    }
    return SplitDialog::fieldOf(f);
}

} // namespace qv::receipts
