/*
 * Divides an amount among means of payment and refuses what does not fit. A split begins with
 * start; open or tick then selects one means, and a confirming method checks the typed text and
 * allocates the part. Checks return an Outcome that is empty on success and otherwise holds the
 * message and the field concerned. PaymentSplit keeps the sums, SupplySplit adds the received
 * amount with cheque and card details, and WithdrawalSplit caps each means at what is held of it.
 */
#include "cashregister/paymentsplit.h"

#include "core/cardmask.h"
#include "core/messages.h"
#include "core/numbers.h"

namespace qv::cashregister {

// Refuses with nullopt an empty text, a lone comma, one over kAmountChars, one that does not parse
// and a negative amount. Zero is accepted. Digits beyond Money's precision are rounded, a tie
// going to the even neighbour.
std::optional<Money> typedAmount(const QString& text)
{
    const QString t = text.trimmed();
    // A longer text is refused rather than cut: no typed digit is dropped unseen.
    if (t.isEmpty() || t == QLatin1String(",") || t.size() > kAmountChars)
        return std::nullopt;
    const std::optional<Decimal> d = parseTypedAmount(t);
    if (!d || d->mantissa < 0)
        return std::nullopt;
    return Money::fromDecimalChecked(*d, Rounding::HalfEven);
}

// Proposes the number for the next cheque: "123" gives "124". Leading zeros are not kept, so
// "000123" also gives "124". Text that is no number, or a result longer than kChequeNumberChars,
// gives an empty string.
QString nextChequeNumber(const QString& number)
{
    bool isNumber = false;
    const qulonglong n = number.trimmed().toULongLong(&isNumber);
    const QString following = QString::number(n + 1);
    return isNumber && following.size() <= kChequeNumberChars ? following : QString();
}

// ---------------------------------------------------------------- the allocation

void PaymentSplit::start(const Money& total)
{
    // From here on allocated_ plus remaining_ equals total_; the methods below keep this by moving
    // the same amount from one to the other.
    total_ = total;
    allocated_ = Money();
    remaining_ = total;
    parts_ = {};
    ticked_ = {};
    open_.reset();
    cheques_.clear();
}

Outcome PaymentSplit::refusal(const QString& detail, Field field, bool reset) const
{
    Refusal r;
    r.text = MENSAGENS(12);
    r.detail = detail;
    r.field = field;
    r.resetToRemaining = reset;
    return r;
}

Outcome PaymentSplit::open(Means m)
{
    // Also refuses at once when the total is zero, since nothing is then left to allocate.
    if (allocated_ == total_)
        return refusal(texts_.nothingLeft);
    // The remaining amount is proposed; nothing is allocated until confirmed.
    ticked_[index(m)] = true;
    // A means confirmed earlier must be unticked before it is opened again: this clears its part
    // without returning it to remaining_.
    parts_[index(m)] = Money();
    open_ = m;
    if (m == Means::Cheque)
        cheques_.clear();
    return std::nullopt;
}

// Checks an amount without allocating it. Unlike confirmedPart it refuses an empty text, has its
// own messages for too large a part and does not ask beyondMeans.
std::optional<Money> PaymentSplit::typedPart(const QString& text, Outcome& refused) const
{
    const std::optional<Money> part = typedAmount(text);
    if (!part) {
        refused = refusal(texts_.badValue);
        return std::nullopt;
    }
    if (*part > remaining_) {
        refused = refusal(texts_.tooMuchTyped[index(open_.value_or(Means::Cash))], Field::Value, true);
        return std::nullopt;
    }
    return part;
}

// An empty text counts as zero here. The part must fit what remains and then the limit of its
// means: with 80,00 remaining, 100,00 is refused before beyondMeans is asked. The reason is left
// in refused.
std::optional<Money> PaymentSplit::confirmedPart(const QString& text, Outcome& refused) const
{
    const std::optional<Money> part = typedAmount(text.isEmpty() ? QStringLiteral("0") : text);
    if (!part) {
        refused = refusal(texts_.badValue);
        return std::nullopt;
    }
    const Means m = open_.value_or(Means::Cash);
    if (*part > remaining_) {
        refused = refusal(texts_.tooMuch[index(m)], Field::Value, true);
        return std::nullopt;
    }
    // Assigns and tests in one step: the refusal is kept for the caller, and an empty one lets the
    // part through.
    if ((refused = beyondMeans(m, *part)))
        return std::nullopt;
    return part;
}

// Needs an open means. The part replaces what the means had and closes it even if money remains,
// so the rest must go to another means.
void PaymentSplit::allocate(const Money& part)
{
    parts_[index(*open_)] = Money();
    allocateShare(part);
    open_.reset();
}

// Adds to the open means and leaves it open until the total is reached. For a total of 100,00, a
// cheque of 60,00 leaves 40,00 and the means open; a second of 40,00 closes it.
void PaymentSplit::allocateShare(const Money& share)
{
    parts_[index(*open_)] += share;
    remaining_ -= share;
    allocated_ += share;
    if (allocated_ == total_)
        open_.reset();
}

// Takes an amount out of the split without crediting it to any means, so parts_ then adds up to
// less than allocated_. giveBackApart must return the same amount.
void PaymentSplit::allocateApart(const Money& part)
{
    remaining_ -= part;
    allocated_ += part;
}

void PaymentSplit::giveBackApart(const Money& part)
{
    remaining_ += part;
    allocated_ -= part;
}

Outcome PaymentSplit::confirm(const QString& text)
{
    if (!open_)
        return refusal(texts_.badValue);
    Outcome refused;
    const std::optional<Money> part = confirmedPart(text, refused);
    if (!part)
        return refused;
    allocate(*part);
    return std::nullopt;
}

void PaymentSplit::untick(Means m)
{
    const int i = index(m);
    if (open_ == m)
        open_.reset();
    // Only a ticked means gives its part back. One that is open but not confirmed has a part of
    // zero, while listed cheques return their whole sum.
    if (ticked_[i]) {
        remaining_ += parts_[i];
        allocated_ -= parts_[i];
    }
    parts_[i] = Money();
    ticked_[i] = false;
    if (m == Means::Cheque)
        cheques_.clear();
}

// Checks field by field and reports the first that fails; mark is appended to the name of a field
// that is missing or unreadable. A due date equal to cashDay passes.
Outcome PaymentSplit::checkCheque(const QString& dueText, const QString& bank, const QString& agency, const QString& number,
    const QDate& cashDay, const QString& mark, QDate& due) const
{
    const std::optional<QDate> d = SupplySplit::dueDate(dueText);
    if (!d)
        return refusal(QStringLiteral("Data de Vencimento") + mark, Field::DueDate);
    if (*d < cashDay)
        return refusal(QStringLiteral("Data de Vencimento inferior a Data do Caixa"), Field::DueDate);
    // Written before the bank fields are checked, so the caller may get the date together with a
    // refusal.
    due = *d;
    if (bank.trimmed().isEmpty())
        return refusal(QStringLiteral("Banco") + mark, Field::Bank);
    if (agency.trimmed().isEmpty())
        return refusal(QStringLiteral("Agência") + mark, Field::Agency);
    if (number.trimmed().isEmpty())
        return refusal(QStringLiteral("Nº do Cheque") + mark, Field::ChequeNumber);
    return std::nullopt;
}

Outcome PaymentSplit::listCheque(const ListedCheque& c, bool zeroListed)
{
    // Also refuses another cheque once the total is reached, because allocateShare has then closed
    // the means.
    if (open_ != Means::Cheque)
        return refusal(texts_.badValue);
    if (c.value > remaining_)
        return refusal(texts_.tooMuch[index(Means::Cheque)], Field::Value, true);
    if (c.value.isZero() && !zeroListed)
        return refusal(QStringLiteral("Valor Cheque NÃO pode ser Zero!"), Field::Value, true);
    if (cheques_.size() == kMaxCheques) {
        // One cheque too many drops the whole list and returns its sum to the remaining amount,
        // not just the new cheque.
        untick(Means::Cheque);
        return refusal(QStringLiteral("Número MÁXIMO de 30 Cheques!"));
    }
    cheques_.append(c);
    allocateShare(c.value);
    return std::nullopt;
}

// Lists a cheque straight from its typed fields. The value is only parsed here; listCheque
// compares it with the remaining amount. Bank, agency and number are cut to 3, 5 and 10
// characters.
Outcome PaymentSplit::confirmTypedCheque(const TypedCheque& c, const QDate& cashDay)
{
    QDate due;
    if (Outcome refused = checkCheque(c.dueDate, c.bank, c.agency, c.number, cashDay, QStringLiteral("!"), due))
        return refused;
    const std::optional<Money> value = typedAmount(c.value.isEmpty() ? QStringLiteral("0") : c.value);
    if (!value)
        return refusal(texts_.badValue);
    return listCheque({ due, c.bank.left(3), c.agency.left(5), c.number.left(10), *value });
}

Outcome PaymentSplit::pendingDescription(const QString& text)
{
    if (!text.trimmed().isEmpty())
        return std::nullopt;
    Refusal r;
    r.text = MENSAGENS(12);
    r.detail = QStringLiteral("Descrição");
    r.field = Field::Description;
    return r;
}

Outcome PaymentSplit::confirmPendingPart(const QString& description, const QString& value, QString& kept)
{
    // Refuses unless the pending means is the open one, since allocate writes to whichever means
    // is open.
    if (open_ != Means::Pending)
        return refusal(texts_.badValue);
    if (Outcome refused = pendingDescription(description)) {
        refused->keep = true;
        return refused;
    }
    // Set before the amount is checked, so the description reaches the caller even if the value is
    // refused.
    kept = description.left(30);
    Outcome refused;
    const std::optional<Money> part = confirmedPart(value, refused);
    if (!part)
        return refused;
    allocate(*part);
    return std::nullopt;
}

Outcome PaymentSplit::beyondMeans(Means m, const Money& part) const
{
    // With no limit set any part passes; a part equal to the limit passes too.
    if (m == Means::Pending && pendingLimit_ && part > *pendingLimit_)
        return refusal(QStringLiteral("Valor Pendência maior que o Limite!"), Field::Value, true);
    return std::nullopt;
}

// ---------------------------------------------------------------- supply

SupplySplit::SupplySplit()
    : SupplySplit({ QStringLiteral("Não há mais valor a Receber"),
                      { QStringLiteral("Valor Dinheiro maior que a Receber"), QStringLiteral("Valor Cheque maior que a Receber"),
                          QStringLiteral("Valor Cartão maior que a Receber") },
                      { QStringLiteral("Valor Dinheiro maior que a Receber"), QStringLiteral("Valor Cheque maior que a Receber"),
                          QStringLiteral("Valor Cartão maior que a Receber") },
                      QStringLiteral("Valor") },
        QStringLiteral("Valor SUPRIMENTO menor que a Receber"))
{
}

SupplySplit::SupplySplit(SplitTexts texts, QString shortReceived)
    : PaymentSplit(std::move(texts))
    , shortReceived_(std::move(shortReceived))
{
}

Outcome SupplySplit::receivedBelowTotal(const Money&)
{
    return refusal(shortReceived_, Field::Received);
}

void SupplySplit::start(const Money& total, const QDate& cashDay, int instalments)
{
    PaymentSplit::start(total);
    cashDay_ = cashDay;
    chequeDue_ = QDate();
    // The received amount defaults to the exact total until takeReceived accepts another.
    received_ = total;
    receivedTaken_ = false;
    cheque_ = {};
    cardCode_.clear();
    cardNumber_.clear();
    instalments_ = instalments;
}

Outcome SupplySplit::takeReceived(const QString& text)
{
    const std::optional<Money> amount = typedAmount(text);
    if (!amount)
        return refusal(texts().badValue, Field::Received);
    if (total() > *amount) {
        // An empty Outcome from receivedBelowTotal lets the lower amount through; a refusal leaves
        // received_ as it was.
        if (Outcome refused = receivedBelowTotal(*amount))
            return refused;
    }
    received_ = *amount;
    return std::nullopt;
}

Outcome SupplySplit::tick(Means m, const QString& receivedText)
{
    // The means are allocated only against a received amount that covers the total.
    if (!receivedTaken_) {
        // Set before the check, so a refused first attempt counts as taken. Later ticks compare
        // the typed amount with the total, unreadable or empty text counting as zero, and do not
        // store it.
        receivedTaken_ = true;
        if (Outcome refused = takeReceived(receivedText))
            return refused;
    } else if (typedAmount(receivedText.isEmpty() ? QStringLiteral("0") : receivedText).value_or(Money()) < total()) {
        return refusal(shortReceived_, Field::Received);
    }
    if (Outcome refused = open(m))
        return refused;
    if (m == Means::Cheque)
        chequeDue_ = cashDay_;
    if (m == Means::Card)
        cardCode_.clear();
    return std::nullopt;
}

void SupplySplit::untick(Means m)
{
    receivedTaken_ = true;
    // Must be worked out before the base untick, which clears both the tick and the open means.
    // Cheque details are dropped only if the cheque had been confirmed.
    const bool confirmed = ticked(m) && openMeans() != m;
    PaymentSplit::untick(m);
    if (m == Means::Cheque && confirmed)
        cheque_ = {};
    if (m == Means::Card)
        cardCode_.clear();
}

void SupplySplit::abandon()
{
    PaymentSplit::abandon();
    received_ = Money();
}

// Needs a real calendar day in this format; the 31st of February gives nullopt.
std::optional<QDate> SupplySplit::dueDate(const QString& text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

// Accepts whole numbers from 1 to 24: "24" passes, while "0", "25" and text that is no number give
// nullopt.
std::optional<int> SupplySplit::instalmentCount(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 1 || n > 24)
        return std::nullopt;
    return n;
}

// The cheque is stored only after both fields and value have passed, with its date rewritten in
// the standard form, so a refusal keeps the earlier cheque_.
Outcome SupplySplit::confirmCheque(const Cheque& c)
{
    if (Outcome refused = checkCheque(c.dueDate, c.bank, c.agency, c.number, cashDay_, QString(), chequeDue_))
        return refused;
    Outcome refused;
    const std::optional<Money> part = confirmedPart(c.value, refused);
    if (!part)
        return refused;
    cheque_ = c;
    cheque_.dueDate = chequeDue_.toString(QStringLiteral("dd/MM/yyyy"));
    allocate(*part);
    return std::nullopt;
}

// Passes the value through confirmedPart, so the limits of the means apply too, before listCheque
// makes its own checks on count and zero.
Outcome SupplySplit::addListedCheque(const Cheque& c, const QDate& earliest, bool zeroListed)
{
    QDate due;
    if (Outcome refused = checkCheque(c.dueDate, c.bank, c.agency, c.number, earliest, QStringLiteral("!"), due))
        return refused;
    Outcome refused;
    const std::optional<Money> value = confirmedPart(c.value, refused);
    if (!value)
        return refused;
    return listCheque({ due, c.bank.left(3), c.agency.left(5), c.number.left(10), *value }, zeroListed);
}

Outcome SupplySplit::confirmCard(const Card& c)
{
    // Cleared first, so a refused card leaves no code from an earlier one.
    cardCode_.clear();
    if (c.number.trimmed().isEmpty())
        return refusal(QStringLiteral("Nº do Cartão"), Field::CardNumber);
    const std::optional<int> count = instalmentCount(c.instalments);
    if (!count) {
        Refusal r;
        r.text = MENSAGENS(62);
        r.field = Field::Instalments;
        bool number = false;
        c.instalments.trimmed().toInt(&number);
        r.keep = !number; // an empty count stays empty, a count out of range is cleared
        return r;
    }
    Outcome refused;
    const std::optional<Money> part = confirmedPart(c.value, refused);
    if (!part)
        return refused;
    cardCode_ = c.line.left(2);
    // Only the result of maskCardNumber is kept, not the number as typed.
    cardNumber_ = maskCardNumber(c.number);
    instalments_ = *count;
    allocate(*part);
    return std::nullopt;
}

// ---------------------------------------------------------------- withdrawal

WithdrawalSplit::WithdrawalSplit()
    : PaymentSplit({ QStringLiteral("Não há mais valor a Retirar!"),
        { QStringLiteral("Valor DINHEIRO maior que a Retirar!"), QStringLiteral("Valor CHEQUE maior que a Retirar!"),
            QStringLiteral("Valor CARTÃO maior que a Retirar!") },
        { QStringLiteral("Valor DINHEIRO maior que a Retirar!"), QStringLiteral("Cheque maior que a Retirar!"),
            QStringLiteral("Valor CARTÃO maior que a Retirar!") },
        QStringLiteral("Valor!") })
{
}

void WithdrawalSplit::start(const Money& total, const Money& cash, const Money& cheque, const Money& card)
{
    PaymentSplit::start(total);
    // The order must match index(Means): cash, cheque, card.
    held_ = { cash, cheque, card };
}

// Caps each means by what is held of it, whatever remains of the total. With 80,00 remaining and
// cheques of 50,00 held, a cheque part of 60,00 is refused.
Outcome WithdrawalSplit::beyondMeans(Means m, const Money& part) const
{
    if (part > held_[index(m)])
        return refusal(texts().tooMuch[index(m)], Field::Value, true);
    return std::nullopt;
}

} // namespace qv::cashregister
