/*
 * Keeps what a shop sale's payment needs beyond the parts held by PaymentSplit: the amount handed
 * over, the card's details and the text of the pending debt. start resets it all for a new total;
 * the take and confirm calls check typed text and store it only when it passes. An empty Outcome
 * means accepted, a filled one says why not and at which field.
 */
#include "shop/shoppayment.h"

#include "core/messages.h"

namespace qv::shop {

ShopPayment::ShopPayment()
    : PaymentSplit({ QStringLiteral("Não há mais valor a Receber!"),
        { QStringLiteral("Valor Dinheiro maior que a Receber!"), QStringLiteral("Valor Cheque maior que a Receber!"),
            QStringLiteral("Valor Cartão maior que a Receber!"), QString(),
            QStringLiteral("Valor Pendência maior que a Receber!") },
        { QStringLiteral("Valor Dinheiro maior que a Receber!"), QStringLiteral("Valor Cheque maior que a Receber!"),
            QStringLiteral("Valor Cartão maior que a Receber"), QString(),
            QStringLiteral("Valor Pendência maior que a Receber!") },
        QStringLiteral("Valor!") })
{
}

void ShopPayment::start(const Money& total, const QDate& cashDay, const Money& pendingLimit)
{
    PaymentSplit::start(total);
    cashDay_ = cashDay;
    setPendingLimit(pendingLimit);
    // The amount handed over begins equal to the total, so the change is zero until takeReceived
    // stores another.
    received_ = total;
    receivedTaken_ = false;
    cardCode_.clear();
    cardNumber_.clear();
    instalments_ = 1;
    description_.clear();
}

Outcome ShopPayment::takeReceived(const QString& text)
{
    const std::optional<Money> amount = cashregister::typedAmount(text);
    if (!amount)
        return refusal(QStringLiteral("Valor!"), Field::Received);
    // An equal amount passes. For a total of 50.00, 49.99 is refused, while 60.00 is stored and
    // gives a change of 10.00.
    if (total() > *amount)
        return refusal(QStringLiteral("Valor SHOP menor que a Receber!"), Field::Received);
    received_ = *amount;
    receivedTaken_ = true;
    return std::nullopt;
}

// Changes nothing, unlike takeReceived. Empty or unreadable text counts as zero, so it warns
// whenever the total is above zero.
Outcome ShopPayment::receivedWarning(const QString& text) const
{
    const Money amount = cashregister::typedAmount(text.isEmpty() ? QStringLiteral("0") : text).value_or(Money());
    if (amount < total()) {
        Outcome r = refusal(QStringLiteral("Valor SHOP menor que a Receber!"), Field::Received);
        r->keep = true;
        return r;
    }
    return std::nullopt;
}

void ShopPayment::untick(Means m)
{
    PaymentSplit::untick(m);
    if (m == Means::Card) {
        cardCode_.clear();
        cardNumber_.clear();
    }
    if (m == Means::Pending)
        description_.clear();
}

void ShopPayment::abandon()
{
    PaymentSplit::abandon();
    received_ = Money();
}

Outcome ShopPayment::confirmCard(const CardEntry& c)
{
    // Cleared before the checks, so a refused confirmation leaves no operator code behind. The
    // number and the instalments are replaced only once every check has passed.
    cardCode_.clear();
    if (openMeans() != Means::Card)
        return refusal(texts().badValue);
    if (c.number.trimmed().isEmpty())
        return refusal(QStringLiteral("Nº do Cartão!"), Field::CardNumber);
    const std::optional<int> count = cashregister::SupplySplit::instalmentCount(c.instalments);
    if (!count) {
        Refusal r;
        r.text = MENSAGENS(62);
        r.field = Field::Instalments;
        r.keep = c.instalments.trimmed().isEmpty();
        return r;
    }
    Outcome refused;
    // Gives either the amount or, through refused, the reason there is none.
    const std::optional<Money> part = confirmedPart(c.value, refused);
    if (!part)
        return refused;
    // Without an operator the posting would have no term, fee or kind to write.
    if (c.line.left(2).trimmed().isEmpty())
        return refusal(QStringLiteral("Cartão"), Field::Value);
    // For a line such as "07 - VISA - Crédito" this keeps "07", the key the posting looks the
    // operator up by.
    cardCode_ = c.line.left(2);
    cardNumber_ = c.number;
    instalments_ = *count;
    allocate(*part);
    return std::nullopt;
}

} // namespace qv::shop
