#pragma once
#include "core/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <array>
#include <optional>

// The split of an amount into cash, cheque and card that a cash-desk posting
// asks for before it writes: which means are ticked, the part confirmed for
// each, what is left to allocate. The dialogs drive these classes and show
// their state; the postings read the result. No widget and no table here.

namespace qv::cashregister {

// An amount as every money field of the desk reads what was typed: the comma
// the decimal separator, full stops as parseTypedAmount tells ("1.234,56",
// "1.234", "12.5"), to 1/10000 (halves to even). None for an empty text, ","
// alone, more than 13 characters or a text that is not one amount.
std::optional<Money> typedAmount(const QString& text);
// A money field refuses a text longer than this.
inline constexpr int kAmountChars = 13;

// Card is the cash windows' card and the receipts' credit card; the debit card
// and the pending debt are the receipts' own.
enum class Means { Cash, Cheque, Card, DebitCard, Pending };
inline constexpr int kMeansCount = 5;
inline constexpr std::array<Means, kMeansCount> kAllMeans { Means::Cash, Means::Cheque, Means::Card, Means::DebitCard,
    Means::Pending };
// The three means of the cash windows.
inline constexpr std::array<Means, 3> kMeans { Means::Cash, Means::Cheque, Means::Card };

// The entry a refusal sends the user back to.
enum class Field { Received, Value, DueDate, Bank, Agency, ChequeNumber, CardNumber, Instalments, Description };

// An entry refused: the message, the field to fix and what becomes of it.
struct Refusal {
    QString text; // "Dado INCORRETO !" unless said otherwise
    QString detail; // may be empty
    Field field = Field::Value;
    bool resetToRemaining = false; // the value field shows the remaining amount again; else the field is cleared
    bool keep = false; // the field keeps what was typed
    bool operator==(const Refusal&) const = default;
};
using Outcome = std::optional<Refusal>; // none: taken

// The words each split answers with.
struct SplitTexts {
    QString nothingLeft; // a tick when all is allocated
    std::array<QString, kMeansCount> tooMuch; // a confirmed part above what it may be
    std::array<QString, kMeansCount> tooMuchTyped; // Enter in a value field, above the remaining amount
    QString badValue; // an empty or unreadable value
};

// A cheque of a list of cheques (the cheque part of a split in several cheques).
struct ListedCheque {
    QDate dueDate;
    QString bank, agency, number;
    Money value;
    bool operator==(const ListedCheque&) const = default;
};
inline constexpr int kMaxCheques = 30;
// A cheque number holds at most this many characters.
inline constexpr int kChequeNumberChars = 10;
// The number proposed for the cheque after this one: this number plus one,
// written plainly ("000123" gives "124"); none when it is no whole number or
// the next one would not fit.
QString nextChequeNumber(const QString& number);
// A cheque of a list as its panel has it typed.
struct TypedCheque {
    QString dueDate; // dd/mm/yyyy
    QString bank, agency, number;
    QString value;
    bool operator==(const TypedCheque&) const = default;
};

// The allocation every split shares. One means is open at a time (its panel
// on the dialog): opening proposes the remaining amount, confirming allocates
// the part, the panel's cancel drops it; unticking a confirmed means gives its
// part back. The cheque part may instead be a list of cheques, each allocated
// as it is stored while the cheque means stays open; the panel's cancel then
// gives every listed cheque back.
class PaymentSplit {
public:
    explicit PaymentSplit(SplitTexts texts)
        : texts_(std::move(texts))
    {
    }
    virtual ~PaymentSplit() = default;

    // A new split of that total: nothing ticked, nothing allocated.
    void start(const Money& total);

    Money total() const { return total_; }
    Money allocated() const { return allocated_; }
    Money remaining() const { return remaining_; }
    Money part(Means m) const { return parts_[index(m)]; }
    bool ticked(Means m) const { return ticked_[index(m)]; }
    std::optional<Means> openMeans() const { return open_; }
    // The posting goes on only when the whole total was allocated.
    bool complete() const { return allocated_ == total_; }

    // Ticking a means opens it.
    Outcome open(Means m);
    // Enter in the open means' value field: the typed part against the
    // remaining amount. The part, when it may be confirmed.
    std::optional<Money> typedPart(const QString& text, Outcome& refusal) const;
    // Confirming the open means' part (an empty field is 0).
    Outcome confirm(const QString& text);
    // Unticking gives the means' part back (an open means holds none, or its listed cheques).
    void untick(Means m);
    const QList<ListedCheque>& cheques() const { return cheques_; }
    // The dialog's own cancel: the split stays incomplete.
    virtual void abandon() { allocated_ = Money(); }
    // Enter in a pending debt's description: it must be filled.
    static Outcome pendingDescription(const QString& text);

protected:
    static int index(Means m) { return int(m); }
    // Above what the means may take; the remaining amount is checked before.
    // A pending debt may not pass the limit set.
    virtual Outcome beyondMeans(Means m, const Money& part) const;
    void setPendingLimit(const Money& limit) { pendingLimit_ = limit; }
    Outcome refusal(const QString& detail, Field field = Field::Value, bool reset = false) const;
    // The part read from a confirm button: an empty field is 0.
    std::optional<Money> confirmedPart(const QString& text, Outcome& refused) const;
    // Allocates the open means' part and closes it.
    void allocate(const Money& part);
    // The due date as typed (dd/mm/yyyy, not before the cash day), bank, agency
    // and number of a cheque; each detail ends with `mark`.
    Outcome checkCheque(const QString& dueText, const QString& bank, const QString& agency, const QString& number,
        const QDate& cashDay, const QString& mark, QDate& due) const;
    // Stores a cheque of the open cheque means and allocates it; the means stays
    // open until the total is reached. A cheque past the 30th gives every listed
    // one back and unticks the cheque means. A cheque of 0 is refused unless
    // the split lists it (it then allocates nothing).
    Outcome listCheque(const ListedCheque& cheque, bool zeroListed = false);
    // A typed cheque checked against the cash day and listed.
    Outcome confirmTypedCheque(const TypedCheque& cheque, const QDate& cashDay);
    // The open pending debt's part with its description (kept to 30
    // characters), which must be filled.
    Outcome confirmPendingPart(const QString& description, const QString& value, QString& kept);
    // Adds one more share to the open means' part (a list of cheques); the
    // means closes once the whole total is allocated.
    void allocateShare(const Money& share);
    // A part booked by a means this split does not list (the receipts'
    // recurring card), and given back again.
    void allocateApart(const Money& part);
    void giveBackApart(const Money& part);
    const SplitTexts& texts() const { return texts_; }

private:
    SplitTexts texts_;
    Money total_, allocated_, remaining_;
    std::array<Money, kMeansCount> parts_ {};
    std::array<bool, kMeansCount> ticked_ {};
    std::optional<Means> open_;
    QList<ListedCheque> cheques_;
    std::optional<Money> pendingLimit_;
};

// The supply's split: a received amount first (the change shown when more is
// handed over), one cheque with its bank details, a card part in instalments.
class SupplySplit : public PaymentSplit {
public:
    SupplySplit();

    // The total to allocate and the cash day, which the cheque may not be due before.
    void start(const Money& total, const QDate& cashDay, int instalments = 1);

    Money received() const { return received_; }
    Money change() const { return received_ - total(); }
    bool receivedTaken() const { return receivedTaken_; }
    // Enter (or a double click) in the received amount.
    Outcome takeReceived(const QString& text);
    // A tick, with the received amount as it stands; the first one takes the amount first.
    Outcome tick(Means m, const QString& receivedText);
    void untick(Means m);
    void abandon() override;

    struct Cheque {
        QString dueDate; // as typed, dd/mm/yyyy
        QString bank, agency, number;
        QString value;
    };
    struct Card {
        QString line; // the operator's line in the list; its first two characters are the code
        QString number;
        QString value;
        QString instalments;
    };
    Outcome confirmCash(const QString& value) { return confirm(value); }
    Outcome confirmCheque(const Cheque& cheque);
    Outcome confirmCard(const Card& card);
    // The instalment count typed: 1 to 24.
    static std::optional<int> instalmentCount(const QString& text);
    // Enter in the due-date field: the date read, none when it is no date.
    static std::optional<QDate> dueDate(const QString& text);

    // What the posting writes besides the parts.
    QDate cashDay() const { return cashDay_; }
    QDate chequeDue() const { return chequeDue_; }
    const Cheque& cheque() const { return cheque_; }
    QString cardCode() const { return cardCode_; }
    QString cardNumber() const { return cardNumber_; }
    int instalments() const { return instalments_; }

protected:
    // A split of other words; `shortReceived` answers a received amount below the total.
    SupplySplit(SplitTexts texts, QString shortReceived);
    // A received amount below the total: refused here; a split may take less instead.
    virtual Outcome receivedBelowTotal(const Money& amount);
    // One more cheque of a list: checked (not due before `earliest` when it is
    // a date), its part confirmed, then listed.
    Outcome addListedCheque(const Cheque& cheque, const QDate& earliest, bool zeroListed);

private:
    QString shortReceived_;
    QDate cashDay_, chequeDue_;
    Money received_;
    bool receivedTaken_ = false;
    Cheque cheque_;
    QString cardCode_, cardNumber_;
    int instalments_ = 1;
};

// The withdrawal's split: each means gives at most what the register holds of it.
class WithdrawalSplit : public PaymentSplit {
public:
    WithdrawalSplit();
    // The total to take out of a register holding these amounts per means.
    void start(const Money& total, const Money& cash, const Money& cheque, const Money& card);
    // What the register still holds of the means, less the part allocated.
    Money available(Means m) const { return held_[index(m)] - part(m); }
    Money availableTotal() const { return available(Means::Cash) + available(Means::Cheque) + available(Means::Card); }
    Outcome tick(Means m) { return open(m); }

protected:
    Outcome beyondMeans(Means m, const Money& part) const override;

private:
    std::array<Money, 3> held_ {};
};

} // namespace qv::cashregister
