/*
 * Fits SupplySplit to a receivable: its own refusal texts, no cash day, and cheques added one by
 * one to a list.
 */
#include "finance/receivablesplit.h"

namespace qv::finance {

using cashregister::Outcome;

ReceivableSplit::ReceivableSplit()
    : SupplySplit(
        { QStringLiteral("Não há mais valor a Receber!"),
            { QStringLiteral("Valor Dinheiro maior que a Receber!"), QStringLiteral("Valor Cheque maior que a Receber!") },
            { QStringLiteral("Valor Dinheiro maior que a Receber!"), QStringLiteral("Valor Cheque maior que a Receber!") },
            QStringLiteral("Valor!") },
        QStringLiteral("Valor Recebido menor que a Receber!"))
{
}

void ReceivableSplit::start(const Money& amount)
{
    // The null date stands for no cash day, as in addCheque below, so start needs only the amount.
    SupplySplit::start(amount, QDate(), 1);
}

Outcome ReceivableSplit::addCheque(const Cheque& c)
{
    // No cash day: a cheque may be due on any day.
    return addListedCheque(c, QDate(), true);
}

} // namespace qv::finance
