/*
 * Holds the rules by which a debt settlement differs from a supply: its own messages, a received
 * amount below the debt, and cheques taken as a list. The changes are laid over SupplySplit, which
 * does the rest.
 */
#include "cashregister/settlementsplit.h"

namespace qv::cashregister {
namespace {

// The settlement's details end in "!", all but the cash-day one.
Outcome marked(Outcome refused)
{
    // "Valor" becomes "Valor!"; an empty detail or one already marked stays as it is.
    if (refused && !refused->detail.isEmpty() && !refused->detail.endsWith(u'!')
        && refused->detail != QLatin1String("Data de Vencimento inferior a Data do Caixa"))
        refused->detail += u'!';
    return refused;
}

} // namespace

SettlementSplit::SettlementSplit()
    : SupplySplit(
        { QStringLiteral("Não há mais valor a Receber!"),
            { QStringLiteral("Valor Dinheiro maior que a Receber!"), QStringLiteral("Valor Cheque maior que a Receber!"),
                QStringLiteral("Valor Cartão maior que a Receber!") },
            { QStringLiteral("Valor Dinheiro maior que a Receber!"), QStringLiteral("Valor Cheque maior que a Receber!"),
                QStringLiteral("Valor Cartão maior que a Receber") },
            QStringLiteral("Valor!") },
        QStringLiteral("Valor BAIXA menor que a Receber!"))
{
}

void SettlementSplit::start(const Money& owed, const QDate& cashDay)
{
    SupplySplit::start(owed, cashDay, 1);
    // Kept apart because the split's total may shrink to the received amount.
    owed_ = owed;
}

Outcome SettlementSplit::receivedBelowTotal(const Money& amount)
{
    // Nothing handed over settles nothing: a settlement of 0,00 is never written.
    if (amount.isZero())
        return refusal(texts().badValue, Field::Received);
    // With 100,00 owed and 60,00 received the split starts again on 60,00, while owed() still
    // gives 100,00. Returning nothing means accepted.
    PaymentSplit::start(amount);
    return std::nullopt;
}

Outcome SettlementSplit::addCheque(const Cheque& c)
{
    return addListedCheque(c, cashDay(), false);
}

Outcome SettlementSplit::confirmCard(const Card& card)
{
    return marked(SupplySplit::confirmCard(card));
}

} // namespace qv::cashregister
