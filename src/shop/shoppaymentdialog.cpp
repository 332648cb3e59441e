/*
 * Runs the payment dialog of a shop sale. shopOffer first reads which card lines and whether a
 * pending debt can be offered; the constructor builds one panel per means and switches off what is
 * not on offer. Ticks and confirmations go to the ShopPayment, which decides, and the widgets then
 * follow its answer. The split belongs to the caller, must already be started and must outlive the
 * dialog, which holds it by reference.
 */
#include "shop/shoppaymentdialog.h"

#include "cashregister/cardschedule.h"
#include "cashregister/cashwindow.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/db/connection.h"
#include "platform/ui/entry.h"
#include "platform/ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv::shop {
namespace {

using cashregister::amountText;

} // namespace

ShopOffer shopOffer(db::Connection& c, bool memberLinked)
{
    ShopOffer offer;
    for (const cashregister::CardOperator& op : cashregister::cardOperators(c))
        if (op.codigo != QLatin1String(cashregister::kRecurringCard))
            offer.cardLines << cashregister::cardLine(op);
    // Both conditions must hold: any value of the right other than "Sim", or a sale with no member
    // tied to it, leaves the pending debt off.
    const QVariant right = c.scalar(QStringLiteral("SELECT C_PENDENCIA_BAIXA FROM Usuarios WHERE CODIGO = :U"),
        { { QStringLiteral(":U"), globals().USUARIO_ATUAL.str() } });
    offer.pending = memberLinked && right.toString() == QLatin1String("Sim");
    return offer;
}

// Built once, on the first call, and returned by reference, so it is still there for the base
// class, which receives it before this object's own members are set.
const QList<TFRMVALORSHOP::MeansBox>& TFRMVALORSHOP::shopBoxes()
{
    static const QList<MeansBox> boxes { { Means::Cash, "Dinheiro :", "CBDINHEIRO", "LBLDINHEIRO" },
        { Means::Cheque, "Cheque :", "CBCHEQUE", "LBLCHEQUE" }, { Means::Card, "Cartão :", "CBCARTAO", "LBLCARTAO" },
        { Means::Pending, "Pendência :", "CBPENDENCIA", "LBLPENDENCIA" } };
    return boxes;
}

TFRMVALORSHOP::TFRMVALORSHOP(ShopPayment& split, const ShopOffer& offer, QWidget* parent)
    : SplitDialog(split, QStringLiteral("TFRMVALORSHOP"), QStringLiteral("Shop"), parent, shopBoxes())
    , pay_(split)
{
    changeGuard_ = QStringLiteral("Valor!");
    means_->setTitle(QStringLiteral(" Tipos de Recebimentos "));
    chequeDetails_ = { QStringLiteral("Data de Vencimento!"), true, QStringLiteral("Agência!"), QStringLiteral("Nº do Cheque!") };
    // split.received() equals the total after ShopPayment::start, so the dialog proposes the exact
    // amount, with no change due.
    addReceived(
        QStringLiteral("Valor a Recebido "), QStringLiteral("Valor a Troco"), "EDTVSHOP", "PNLVSHOP", 8, split.received());

    addCashPanel();
    QGridLayout* cheque = addChequePanel(QStringLiteral("Valor R$"));
    cheque->addWidget(new QLabel(QStringLiteral("Total Cheques"), this), 0, 2);
    chequeCount_ = new QLabel(QStringLiteral("0"), this);
    chequeCount_->setObjectName(QStringLiteral("LBLTOTALCHEQUES"));
    cheque->addWidget(chequeCount_, 0, 3);

    QGridLayout* card = addPanel(Means::Card, "PNLCARTAO", "BBNCONFIRMACARTAO", "BBNCANCELACARTAO");
    card->addWidget(new QLabel(QStringLiteral("Cartão"), this), 0, 0);
    cards_ = new QComboBox(this);
    cards_->setObjectName(QStringLiteral("CMBCARTAO"));
    ui::pickOnly(cards_);
    cards_->installEventFilter(this);
    cards_->addItems(offer.cardLines);
    card->addWidget(cards_, 0, 1, 1, 3);
    card->addWidget(new QLabel(QStringLiteral("Nº Cartão"), this), 1, 0);
    cardNumber_ = edit(this, "EDTNCARTAO", 20);
    card->addWidget(cardNumber_, 1, 1, 1, 3);
    card->addWidget(new QLabel(QStringLiteral("Valor R$"), this), 2, 0);
    valueEdit(Means::Card) = moneyEdit(this, "EDTVCARTAO", 8);
    card->addWidget(valueEdit(Means::Card), 2, 1);
    card->addWidget(new QLabel(QStringLiteral("Nº Parcelas"), this), 2, 2);
    instalments_ = edit(this, "EDTNPARCELAS", 2);
    card->addWidget(instalments_, 2, 3);
    // With no operator to pick, confirmCard would refuse every card part, so the box and its label
    // are switched off from the start.
    const bool anyCard = !offer.cardLines.isEmpty();
    box(Means::Card)->setEnabled(anyCard);
    partLabel(Means::Card)->setEnabled(anyCard);
    // The instalments check uses the same instalmentCount as ShopPayment::confirmCard, so a count
    // accepted in the field is not refused later for its number. Keep the two on the same rule.
    cardDetails_ = { QStringLiteral("Nº do Cartão!"), true,
        [](QLineEdit& value) { return ui::moneyEnter(value, QStringLiteral("Valor")); },
        [](QLineEdit& instalments) -> Outcome {
            if (cashregister::SupplySplit::instalmentCount(instalments.text()))
                return std::nullopt;
            return Refusal { MENSAGENS(62), QString(), Field::Instalments, false, instalments.text().trimmed().isEmpty() };
        } };

    QGridLayout* pending = addPanel(Means::Pending, "PNLPENDENCIA", "BBNCONFIRMAPENDENCIA", "BBNCANCELAPENDENCIA");
    pending->addWidget(new QLabel(QStringLiteral("Descrição"), this), 0, 0);
    description_ = edit(this, "EDTPENDENCIA", 30);
    pending->addWidget(description_, 0, 1, 1, 3);
    pending->addWidget(new QLabel(QStringLiteral("Valor R$"), this), 1, 0);
    valueEdit(Means::Pending) = moneyEdit(this, "EDTVPENDENCIA", 8);
    pending->addWidget(valueEdit(Means::Pending), 1, 1);
    box(Means::Pending)->setEnabled(offer.pending);
    partLabel(Means::Pending)->setEnabled(offer.pending);

    for (QLineEdit* e : { description_, cardNumber_ })
        ui::upperCaseAsTyped(e);
    resize(430, 340);
}

void TFRMVALORSHOP::showEvent(QShowEvent* event)
{
    SplitDialog::showEvent(event);
    // Taken from the split at each showing: 1 after a fresh start, or the count of the last card
    // part confirmed.
    instalments_->setText(QString::number(pay_.instalments()));
    showAmounts();
    received_->setFocus();
    // With the text selected, the first digit typed replaces the proposed amount.
    received_->selectAll();
}

// A refused amount leaves the field open to be corrected; an accepted one locks it and moves on to
// the cash box.
void TFRMVALORSHOP::receivedEnter()
{
    if (const Outcome refused = pay_.takeReceived(received_->text())) {
        tell(refused);
        return;
    }
    receivedTaken();
    box(Means::Cash)->setFocus();
}

void TFRMVALORSHOP::receivedTaken()
{
    // The read-only state is also a signal: tickClicked looks at it to choose between the stored
    // amount and the text still being typed.
    received_->setReadOnly(true);
    showReceived(pay_.received(), pay_.change());
}

// Unticking takes the part back from the split and clears the fields that belonged to it. Ticking
// settles the amount handed over first, then asks the split to open the means, and shows the panel
// only if the split agreed.
void TFRMVALORSHOP::tickClicked(Means m, bool on)
{
    if (!on) {
        // Must be read before untick, which changes what the split answers. It is true when the
        // means is ticked but its panel is not the open one.
        const bool booked = pay_.ticked(m) && pay_.openMeans() != m;
        pay_.untick(m);
        if (booked && m == Means::Cheque)
            clearCheque();
        else if (booked && m == Means::Card)
            cardNumber_->clear();
        else if (booked && m == Means::Pending)
            description_->clear();
        // Read again after untick, so the count shows what the split still holds.
        chequeCount_->setText(QString::number(pay_.CHEQUES_SHOP().size()));
        showAmounts();
        return;
    }
    // The first tick takes the amount handed over; every tick warns while it
    // stays below the total, and goes on all the same.
    if (!pay_.receivedTaken() && !pay_.takeReceived(received_->text()))
        receivedTaken();
    if (const Outcome warning = pay_.receivedWarning(received_->isReadOnly() ? pay_.received().toEditText() : received_->text()))
        MENSAGEM(kInfo, warning->text, warning->detail);
    // The click has already checked the box, so a refusal has to uncheck it to match the split
    // again.
    if (const Outcome refused = pay_.tick(m)) {
        box(m)->setChecked(false);
        tell(refused);
        return;
    }
    openPanel(m);
    switch (m) {
    case Means::Cheque:
        // A new cheque panel proposes the cash day as due date and counts from zero.
        due_->setText(pay_.cashDay().toString(kDateFormat));
        chequeCount_->setText(QStringLiteral("0"));
        due_->setFocus();
        break;
    case Means::Card:
        cards_->setFocus();
        break;
    case Means::Pending:
        description_->clear();
        description_->setFocus();
        break;
    default:
        break;
    }
}

void TFRMVALORSHOP::confirmClicked(Means m)
{
    // The three functions only gather what is typed and pass it to the split; confirmListed gets
    // them together with the means whose button was clicked.
    ListedMeans l;
    l.confirmCheque = [this](const cashregister::TypedCheque& c) { return pay_.confirmCheque(c); };
    l.confirmCard = [this](Means card) {
        // The order follows CardEntry: operator line, number, value, instalments. All four are
        // strings, so a swap would still compile.
        return pay_.confirmCard({ cards_->currentText(), cardNumber_->text(), valueEdit(card)->text(), instalments_->text() });
    };
    l.confirmPending
        = [this](const QString& description, const QString& value) { return pay_.confirmPending(description, value); };
    // The next cheque keeps the due date typed.
    confirmListed(m, l);
}

} // namespace qv::shop
