#pragma once
#include "platform/net/galaxpay.h"
#include "receipts/recurringcard.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace qv::gateway {

// A box to show: its text and detail.
struct Told {
    QString text;
    QString detail;
    bool operator==(const Told&) const = default;
};

// The recurring card of a receipt, without its dialog: the member made a
// customer of the payment service, the operator and brand chosen, the kind of
// charge, and the card data checked into the createPaymentBill body that the
// receipt's posting sends. Nothing here charges the card.
class RecurringCharge {
public:
    RecurringCharge(const receipts::RecurringRequest& request, net::galaxpay::Account account);

    const receipts::RecurringRequest& request() const { return request_; }

    // What a customer call came to.
    enum class Step {
        Answered, // the situation says what the service answered
        Told, // the member's data is incomplete: told, nothing sent
        Lost, // transport failure: told, the dialog closes
    };
    // The member looked up at the service (opening), created (Incluir) or updated (Alterar).
    Step lookUp();
    Step create();
    Step update();
    bool registered() const { return registered_; }
    // The situation shown, green when good.
    QString situation() const { return situation_; }
    bool situationGood() const { return situationGood_; }

    // The operators and each one's brands. Refused or lost: told, and the dialog is left.
    enum class Lists { Loaded, Refused, Lost };
    Lists loadOperators();
    Lists chooseOperator(int index);
    void chooseBrand(int index);
    QStringList operatorNames() const;
    QStringList brandNames() const;
    QString operatorName() const { return operator_; }
    QString brandName() const { return brand_; }
    QString maxInstalments() const { return max_; }

    // A monthly fee or a plan is charged: a contract may be chosen.
    bool contractOffered() const { return request_.fee || request_.plan; }
    // What choosing a kind of charge does to the entries.
    struct KindState {
        bool instalmentsEnabled = true;
        bool confirmEnabled = true;
        bool indeterminateEnabled = false;
        std::optional<QString> instalments; // rewritten
        std::optional<Told> told;
    };
    KindState kindChosen(const QString& kind) const;

    // The amount typed ("1.234,56"): none when above what is still to receive (told).
    std::optional<Money> amount(const QString& typed, std::optional<Told>& told) const;
    // The instalments typed, checked: none when taken.
    std::optional<Told> instalmentsRefusal(const QString& typed) const;

    // Everything the dialog holds at Confirma.
    struct Entry {
        QString kind; // "Contrato" or "Venda"
        bool indeterminate = false;
        QString amount, instalments, firstCharge;
        QString number, holder, month, year, cvv;
    };
    // The entry refused at Confirma: which one, and whether it is cleared.
    enum class Field { FirstCharge, Instalments, Number, Holder, Cvv, Amount };
    struct Refused {
        Told told;
        Field field;
        bool clear = true;
    };
    // Confirma: the booking, or the first refusal in the order of the checks.
    std::variant<receipts::RecurringBooking, Refused> confirm(const Entry& e) const;

private:
    Step customerCall(net::galaxpay::Operation op);
    std::optional<Told> memberRefusal();
    Lists loadBrands();

    receipts::RecurringRequest request_;
    net::galaxpay::Client client_;
    bool registered_ = false;
    QString situation_;
    bool situationGood_ = false;
    struct Choice {
        QString name, displayName, max;
    };
    QList<Choice> operators_, brands_;
    QString operator_, brand_, max_;
    // The member as the customer calls send him.
    QString cpf_, name_, email_, mobile_;
};

// "12/03/2024" as a date; none when it is no date.
std::optional<QDate> typedDate(const QString& text);

} // namespace qv::gateway
