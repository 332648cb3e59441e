/*
 * Keeps the rules for paying one receipt by several means and works out which means the payment
 * dialog may offer. start() opens the split, accept() fixes the amount handed over, tick() opens
 * one means, and a confirm method checks and books its part; handOver() then copies the result for
 * the posting. The recurring card stands outside the five means: it has its own open flag and
 * booking, and its part is allocated and given back apart. paymentOffer() is separate from the
 * split and reads operators, user right and settings.
 */
#include "receipts/paymentforms.h"

#include "core/cardmask.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/db/connection.h"
#include "receipts/receiptinprogress.h"
#include "settingsdata/parameterrow.h"

namespace qv::receipts {

PaymentForms::PaymentForms()
    : PaymentSplit({ QStringLiteral("Valor!"),
        { QStringLiteral("Valor Dinheiro maior que a Receber!"), QStringLiteral("Valor Cheque maior que a Receber!"),
            QStringLiteral("Valor Cartão maior que a Receber!"), QStringLiteral("Valor Cartão maior que a Receber!"),
            QStringLiteral("Valor Pendênciaa maior que a Receber!") },
        { QStringLiteral("Valor Dinheiro maior que a Receber!"), QStringLiteral("Valor Cheque maior que a Receber!"),
            QStringLiteral("Valor Cartão maior que a Receber!"), QStringLiteral("Valor Cartão maior que a Receber!"),
            QStringLiteral("Valor Pendência maior que a Receber!") },
        QStringLiteral("Valor!") })
{
}

void PaymentForms::start(const Money& total, const QDate& cashDay, const Money& pendingLimit)
{
    PaymentSplit::start(total);
    cashDay_ = cashDay;
    setPendingLimit(pendingLimit);
    // The total stands in until an amount is accepted, so change() is 0 at first.
    received_ = total;
    accepted_ = false;
    cards_ = {};
    description_.clear();
    recurring_.reset();
    recurringOpen_ = false;
}

// Once an amount is accepted a later call succeeds without reading the text, so every tick can
// call this first. With a total of 80.00, 79.99 is refused, 80.00 gives no change and 100.00 gives
// a change of 20.00.
Outcome PaymentForms::accept(const QString& receivedText)
{
    if (accepted_)
        return std::nullopt;
    const std::optional<Money> amount = cashregister::typedAmount(receivedText);
    if (!amount)
        return refusal(QStringLiteral("Valor"), Field::Received);
    if (total() > *amount)
        return refusal(QStringLiteral("Valor Recebido menor que a Receber!"), Field::Received);
    received_ = *amount;
    accepted_ = true;
    return std::nullopt;
}

Outcome PaymentForms::tick(Means m, const QString& receivedText)
{
    // An empty field is read as 0 here, which is too little.
    if (Outcome refused = accept(receivedText.isEmpty() ? QStringLiteral("0") : receivedText))
        return refused;
    // A refusal here leaves the amount received accepted.
    if (Outcome refused = open(m))
        return refused;
    // What an earlier tick of this card left is dropped, so its instalments are 1 again and its
    // code is empty.
    cards_[index(m)] = {};
    if (m == Means::Pending)
        description_.clear();
    return std::nullopt;
}

void PaymentForms::untick(Means m)
{
    PaymentSplit::untick(m);
    // Without this handOver() would still write the code and number of a card that has no part.
    cards_[index(m)] = {};
    if (m == Means::Pending)
        description_.clear();
}

void PaymentForms::abandon()
{
    PaymentSplit::abandon();
    received_ = Money();
    recurring_.reset();
    recurringOpen_ = false;
}

Outcome PaymentForms::tickRecurring(const QString& receivedText)
{
    if (Outcome refused = accept(receivedText.isEmpty() ? QStringLiteral("0") : receivedText))
        return refused;
    // Checked before the earlier booking is given back: with nothing left to receive the tick is
    // refused and that booking stays.
    if (complete())
        return refusal(texts().nothingLeft);
    untickRecurring();
    // Nothing is allocated yet; bookRecurring() does that with what the gateway's dialog returns.
    recurringOpen_ = true;
    return std::nullopt;
}

void PaymentForms::bookRecurring(const RecurringBooking& booking)
{
    // An earlier booking is given back first, so its part counts as remaining again and is not
    // allocated twice.
    untickRecurring();
    // Never more than is still to receive.
    RecurringBooking b = booking;
    if (b.value > remaining())
        b.value = remaining();
    // With 60.00 remaining, a booking of 100.00 allocates 60.00. The reduced value is also the one
    // stored, so untickRecurring() gives back exactly what was taken.
    allocateApart(b.value);
    recurring_ = b;
}

void PaymentForms::untickRecurring()
{
    recurringOpen_ = false;
    // The value is needed here, so the booking is reset only afterwards.
    if (recurring_)
        giveBackApart(recurring_->value);
    recurring_.reset();
}

Outcome PaymentForms::confirmCheque(const ChequeEntry& c)
{
    return confirmTypedCheque(c, cashDay_);
}

// The first cheque gets only its value proposed. Later ones follow the last stored: due 5 March,
// the next is proposed for 4 April, as 30 days are added and not a month.
PaymentForms::ChequeEntry PaymentForms::nextCheque() const
{
    ChequeEntry next;
    next.value = remaining().toEditText();
    if (cheques().isEmpty())
        return next;
    const ListedCheque& last = cheques().last();
    next.dueDate = last.dueDate.addDays(30).toString(kDateFormat);
    next.bank = last.bank;
    next.agency = last.agency;
    next.number = cashregister::nextChequeNumber(last.number);
    return next;
}

Refusal PaymentForms::badInstalments(bool clear)
{
    Refusal r;
    r.text = MENSAGENS(62);
    r.field = Field::Instalments;
    r.keep = !clear;
    return r;
}

// Nothing is allocated or stored until the open means, instalments, card number and value have
// passed, in that order; the first refusal is the one returned.
Outcome PaymentForms::confirmCard(Means m, const CardEntry& c)
{
    if (openMeans() != m)
        return refusal(texts().badValue);
    const std::optional<int> count = cashregister::SupplySplit::instalmentCount(c.instalments);
    if (!count)
        return badInstalments(true);
    if (c.number.trimmed().isEmpty())
        return refusal(QStringLiteral("Nº do Cartão!"), Field::CardNumber);
    Outcome refused;
    const std::optional<Money> part = confirmedPart(c.value, refused);
    if (!part)
        return refused;
    allocate(*part);
    // Only the masked number is kept. The code is cut from the line, which relies on cardLines()
    // putting a two-character code first.
    cards_[index(m)] = { c.line.left(2), maskCardNumber(c.number), *count };
    return std::nullopt;
}

Outcome PaymentForms::confirmPending(const QString& description, const QString& value)
{
    return confirmPendingPart(description, value, description_);
}

void PaymentForms::handOver(ReceiptInProgress& r) const
{
    r.VALOR_RECEBIDO = received_;
    r.SALDO_RECEBIDOS = allocated();
    r.SALDO_A_RECEBER = remaining();
    r.VALOR_DINHEIRO = part(Means::Cash);
    r.VALOR_CHEQUE = part(Means::Cheque);
    r.VALOR_CARTAO_CREDITO = part(Means::Card);
    r.VALOR_CARTAO_DEBITO = part(Means::DebitCard);
    r.VALOR_PENDENCIA = part(Means::Pending);
    // Only a booked recurring part carries a bill for the posting to create.
    const RecurringBooking none;
    const RecurringBooking& rec = recurring_ ? *recurring_ : none;
    r.VALOR_RECORRENTE = rec.value;
    r.ID_GALAX = rec.billId;
    r.REQUISICAO_RECORRENTE = rec.request;
    r.NUMERO_CARTAO_RECORRENTE = rec.cardNumber;
    r.TIPO_COBRANCA_RECORRENTE = rec.kind;
    r.TIPO_PARCELAMENTO_RECORRENTE = rec.instalmentKind;
    // Without a booking the instalments are 1 and the card code and due date are empty, whatever
    // an empty RecurringBooking holds.
    r.PARCELAS_RECORRENTE = recurring_ ? rec.instalments : 1;
    r.CODIGO_CARTAO_RECORRENTE = recurring_ ? QString::fromLatin1(cashregister::kRecurringCard) : QString();
    r.VENCIMENTO_CARTAO_RECORRENTE = recurring_ ? rec.firstCharge.toString(kDateFormat) : QString();
    // Emptied first because the copy fills only as many places as there are cheques. It checks no
    // bounds, so the array must have room for the whole list.
    r.CHEQUES = {};
    std::copy(cheques().begin(), cheques().end(), r.CHEQUES.begin());
    r.QUANTIDADE_CHEQUES = int(cheques().size());
    r.VALOR_ULTIMO_CHEQUE = cheques().isEmpty() ? Money() : cheques().last().value;
    r.VENCIMENTO_CHEQUE = cheques().isEmpty() ? QString() : cheques().last().dueDate.toString(kDateFormat);
    const QString day = cashDay_.toString(kDateFormat);
    r.CODIGO_CARTAO_CREDITO = cardCode(Means::Card);
    r.PARCELAS_CARTAO_CREDITO = instalments(Means::Card);
    // A ticked card falls due on the cash day; an unticked one has an empty date.
    r.VENCIMENTO_CARTAO_CREDITO = ticked(Means::Card) ? day : QString();
    r.creditCardNumber = cardNumber(Means::Card);
    r.CODIGO_CARTAO_DEBITO = cardCode(Means::DebitCard);
    r.PARCELAS_CARTAO_DEBITO = instalments(Means::DebitCard);
    r.VENCIMENTO_CARTAO_DEBITO = ticked(Means::DebitCard) ? day : QString();
    r.debitCardNumber = cardNumber(Means::DebitCard);
    r.DESCRICAO_PENDENCIA = description_;
    for (Means m : cashregister::kAllMeans)
        r.meansTicked[index(m)] = ticked(m);
}

// ---------------------------------------------------------------- what is offered

QStringList cardLines(const QList<cashregister::CardOperator>& operators, const QString& kind)
{
    QStringList lines;
    for (const cashregister::CardOperator& op : operators) {
        // The recurring charge has its own tick box, so its operator is left out of both card
        // lists.
        if (op.creditoDebito == kind && op.codigo != QLatin1String(cashregister::kRecurringCard))
            lines << op.codigo + QStringLiteral(" - ") + op.descricao;
    }
    return lines;
}

bool pendingOffered(const QString& right, int printerType)
{
    return isNao(right) || printerType == 0;
}

namespace {
// Built on first use, so a dialog can be installed at any point of the start-up. Until then it is
// empty and no recurring card is offered.
RecurringDialog& installedRecurringDialog()
{
    static RecurringDialog dialog;
    return dialog;
}
} // namespace

void setRecurringDialog(RecurringDialog dialog)
{
    installedRecurringDialog() = std::move(dialog);
}
const RecurringDialog& recurringDialog()
{
    return installedRecurringDialog();
}

PaymentOffer paymentOffer(db::Connection& c, const settingsdata::ParameterRow& sacvar2)
{
    PaymentOffer offer;
    const QList<cashregister::CardOperator> operators = cashregister::cardOperators(c);
    offer.creditLines = cardLines(operators, QStringLiteral("C"));
    offer.debitLines = cardLines(operators, QStringLiteral("D"));
    db::Query right(c, QStringLiteral("SELECT C_PENDENCIA_BAIXA FROM Usuarios WHERE CODIGO = :U"));
    right.bind(QStringLiteral(":U"), globals().USUARIO_ATUAL.str());
    // A user without a row counts as having an empty right.
    offer.pending = pendingOffered(right.first() ? right.value(0).toString() : QString(), globals().CONTROLE_TIPO_IMPRESSORA);
    offer.pendingLimit = sacvar2.setting(QStringLiteral("LIMITE_PENDENCIA")).money();
    offer.recurring = recurringDialog() && !sacvar2.setting(QStringLiteral("galaxId")).text().trimmed().isEmpty();
    // Only the address is kept, so the connection must outlive the offer and the requests copied
    // from it.
    offer.recurringRequest.db = &c;
    return offer;
}

} // namespace qv::receipts
