/*
 * Prepares a recurring card charge step by step and keeps the choices made between the steps.
 * Customer calls read the member from the database, check him and record the service's answer as
 * the situation to show. Loading the operators chooses the first one, which loads its brands and
 * chooses the first of those. confirm() then joins the chosen operator, brand and instalment limit
 * with the typed entries, so the lists have to be loaded before it. It sends nothing itself: it
 * returns either a booking with the request body inside or the first refusal.
 */
#include "gateway/recurringcharge.h"

#include "cashregister/paymentsplit.h"
#include "core/cardmask.h"
#include "core/clock.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/db/connection.h"

namespace qv::gateway {
namespace {

namespace gp = net::galaxpay;
using gp::Operation;

const QString kIncorrect = QStringLiteral("Dado INCORRETO !");

Told incorrect(const QString& detail)
{
    return { kIncorrect, detail };
}

} // namespace

// The calendar is checked too: "31/02/2024" gives none.
std::optional<QDate> typedDate(const QString& text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        return std::nullopt;
    return d;
}

RecurringCharge::RecurringCharge(const receipts::RecurringRequest& request, gp::Account account)
    : request_(request)
    , client_(std::move(account))
{
}

// ---------------------------------------------------------------- the customer

std::optional<Told> RecurringCharge::memberRefusal()
{
    // Read again for each customer call, so data corrected in the meantime is used. request_.db is
    // dereferenced unchecked and must be set.
    db::Query q(*request_.db, QStringLiteral("SELECT NOME, CPF, EMAIL, TELEFONE_CELULAR FROM AlunosAtivos WHERE MATRICULA = :M"));
    q.bind(QStringLiteral(":M"), request_.matricula);
    const bool found = q.first();
    cpf_ = found ? q.text(QStringLiteral("CPF")) : QString();
    name_ = found ? q.text(QStringLiteral("NOME")) : QString();
    email_ = found ? q.text(QStringLiteral("EMAIL")) : QString();
    mobile_ = found ? q.text(QStringLiteral("TELEFONE_CELULAR")) : QString();
    // Only the first blank field is told. A member not found has all four empty and is therefore
    // reported as lacking the CPF.
    const std::pair<const QString&, const char*> checks[]
        = { { cpf_, "CPF" }, { name_, "Nome" }, { email_, "E-mail" }, { mobile_, "Celular" } };
    for (const auto& [value, detail] : checks)
        if (value.trimmed().isEmpty())
            return incorrect(QString::fromUtf8(detail));
    return std::nullopt;
}

RecurringCharge::Step RecurringCharge::customerCall(Operation op)
{
    if (std::optional<Told> missing = memberRefusal()) {
        MENSAGEM(kInfo, missing->text, missing->detail);
        // Only a lookup rewrites the situation here; a create or update stopped by missing data
        // leaves the earlier one standing.
        if (op == Operation::getCustomerInfo) {
            registered_ = false;
            situation_ = QStringLiteral("Aluno não cadastrado");
            situationGood_ = false;
        }
        return Step::Told;
    }
    const gp::Outcome o = client_.call(op, gp::customerRequest(op, request_.matricula, cpf_, name_, email_, mobile_));
    // Without an answer the member counts as not registered, even if an earlier call had found
    // him.
    if (o.transportFailed()) {
        registered_ = false;
        situation_ = QStringLiteral("Aluno não cadastrado");
        situationGood_ = false;
        gp::tell(o);
        return Step::Lost;
    }
    // A refusal by the service is still an answer: its message becomes the situation and the step
    // is Answered, so the dialog stays open.
    situationGood_ = o.accepted();
    if (op == Operation::getCustomerInfo)
        situation_ = o.accepted() ? QStringLiteral("Aluno já cadastrado") : o.answer[QStringLiteral("message")];
    else
        situation_ = o.answer[QStringLiteral("message")];
    registered_ = o.accepted();
    return Step::Answered;
}

RecurringCharge::Step RecurringCharge::lookUp()
{
    return customerCall(Operation::getCustomerInfo);
}
RecurringCharge::Step RecurringCharge::create()
{
    return customerCall(Operation::createCustomer);
}
RecurringCharge::Step RecurringCharge::update()
{
    return customerCall(Operation::updateCustomer);
}

// ---------------------------------------------------------------- operators and brands

RecurringCharge::Lists RecurringCharge::loadOperators()
{
    operators_.clear();
    operator_.clear();
    const gp::Outcome o = client_.call(Operation::getOperatorList);
    if (!o.accepted()) {
        gp::tell(o);
        return o.transportFailed() ? Lists::Lost : Lists::Refused;
    }
    // name is what later requests send, displayName what the list shows; max stays empty because
    // only brands have one.
    for (const gp::Row& row : o.answer.rows(QStringLiteral("operators")))
        operators_ << Choice { row[QStringLiteral("name")], row[QStringLiteral("displayName")], QString() };
    // The result is that of the brand call, so a failure there also fails the loading of the
    // operators. With an empty list nothing is chosen and the result is Loaded.
    return chooseOperator(0);
}

RecurringCharge::Lists RecurringCharge::chooseOperator(int index)
{
    // An index outside the list, such as the -1 of an empty box, changes nothing and is no
    // failure.
    if (index < 0 || index >= operators_.size())
        return Lists::Loaded;
    operator_ = operators_[index].name;
    return loadBrands();
}

RecurringCharge::Lists RecurringCharge::loadBrands()
{
    // Cleared before the call, so a failed one cannot leave the previous operator's brand and
    // limit beside the new operator.
    brands_.clear();
    brand_.clear();
    max_.clear();
    const gp::Outcome o
        = client_.call(Operation::getCardBrandsByOperator, gp::Fields().add(QStringLiteral("operatorName"), operator_));
    if (!o.accepted()) {
        gp::tell(o);
        return o.transportFailed() ? Lists::Lost : Lists::Refused;
    }
    for (const gp::Row& row : o.answer.rows(QStringLiteral("brands")))
        brands_ << Choice { row[QStringLiteral("name")], row[QStringLiteral("displayName")],
            row[QStringLiteral("maxNumberOfInstallments")] };
    // With no brands returned this does nothing, and brand and limit stay empty.
    chooseBrand(0);
    return Lists::Loaded;
}

void RecurringCharge::chooseBrand(int index)
{
    if (index < 0 || index >= brands_.size())
        return;
    brand_ = brands_[index].name;
    // Kept as the service's text; instalmentsRefusal() turns it into a number.
    max_ = brands_[index].max;
}

// Same order as operators_, so a position in this list is the index chooseOperator() expects.
QStringList RecurringCharge::operatorNames() const
{
    QStringList names;
    for (const Choice& c : operators_)
        names << c.displayName;
    return names;
}

// Positions match the index of chooseBrand().
QStringList RecurringCharge::brandNames() const
{
    QStringList names;
    for (const Choice& c : brands_)
        names << c.displayName;
    return names;
}

// ---------------------------------------------------------------- the entries

RecurringCharge::KindState RecurringCharge::kindChosen(const QString& kind) const
{
    // The defaults serve every kind but a contract: instalments and Confirma enabled, nothing
    // rewritten.
    KindState s;
    if (kind != QLatin1String("Contrato"))
        return s;
    // A contract without a monthly fee is a plan's: its length is proposed, 12 months giving "12",
    // and can still be edited.
    if (!request_.fee) {
        s.instalments = QString::number(request_.planMonths);
        return s;
    }
    // A monthly fee runs month by month: one instalment.
    s.instalmentsEnabled = false;
    // With none or one month ticked the charge may run indeterminately, and the instalments text
    // is left as it was. With two or more, Confirma is disabled and the reason told.
    if (request_.monthsTicked < 2) {
        s.indeterminateEnabled = true;
        return s;
    }
    s.told = incorrect(QStringLiteral("Mais de um Mês selecionado!"));
    s.confirmEnabled = false;
    s.instalments = QStringLiteral("1");
    return s;
}

// Each empty return sets told first, and confirm() dereferences it on that promise. An empty entry
// counts as zero, which is accepted here.
std::optional<Money> RecurringCharge::amount(const QString& typed, std::optional<Told>& told) const
{
    QString t = typed.trimmed();
    if (t.isEmpty())
        t = QStringLiteral("0");
    // Read as every money field is: the keypad's full stop in "12.5" is the
    // decimal comma, not a thousands point.
    const std::optional<Money> value = cashregister::typedAmount(t);
    if (!value) {
        told = incorrect(QStringLiteral("Valor!"));
        return std::nullopt;
    }
    // The limit itself is allowed: with 80,00 to receive, 80,00 passes and 80,01 is refused.
    if (*value > request_.remaining) {
        told = incorrect(QStringLiteral("Valor Cartão maior que a Receber!"));
        return std::nullopt;
    }
    return value->rounded(4);
}

// Two upper limits apply one after the other, the months first and then the brand's maximum. For a
// plan of 6 months, 7 is refused by the first even if the brand allows 12.
std::optional<Told> RecurringCharge::instalmentsRefusal(const QString& typed) const
{
    bool isNumber = false;
    const int n = typed.trimmed().toInt(&isNumber);
    if (!isNumber || n < 1)
        return Told { MENSAGENS(62), QString() };
    // What the months are compared with: the plan's, else the months ticked;
    // a receipt of no month at all has nothing to compare with.
    const int months = request_.plan ? request_.planMonths : request_.monthsTicked;
    if (months > 0 && n > months)
        return incorrect(QStringLiteral("Nº de Parcelas maior que Nº de meses selecionados"));
    // A maximum that is missing or not a number sets no limit. With "12", an entry of 13 is
    // refused.
    bool hasMax = false;
    const int max = max_.trimmed().toInt(&hasMax);
    if (hasMax && n > max)
        return Told { QStringLiteral("Rider Urar"),
            QStringLiteral("Nº de Parcelas INCORRETA (entre 1 a ") + max_.trimmed() + QStringLiteral(" )!") };
    return std::nullopt;
}

// The checks run in a fixed order and stop at the first failure, so Field names the one entry to
// return to. The amount comes last.
std::variant<receipts::RecurringBooking, RecurringCharge::Refused> RecurringCharge::confirm(const Entry& e) const
{
    const std::optional<QDate> first = typedDate(e.firstCharge);
    if (!first)
        return Refused { incorrect(QStringLiteral("Data Inicial")), Field::FirstCharge };
    // Compared with the receipt's opening date, not the machine's clock; the opening day itself is
    // accepted.
    if (*first < request_.opening)
        return Refused { incorrect(QStringLiteral("Data Menor que Data Atual")), Field::FirstCharge };
    if (std::optional<Told> bad = instalmentsRefusal(e.instalments))
        return Refused { *bad, Field::Instalments };
    if (e.number.trimmed().isEmpty())
        return Refused { incorrect(QStringLiteral("Nº do Cartão!")), Field::Number };
    if (e.holder.trimmed().isEmpty())
        return Refused { incorrect(QStringLiteral("Nome!")), Field::Holder };
    if (e.cvv.trimmed().isEmpty())
        return Refused { incorrect(QStringLiteral("CVV!")), Field::Cvv };
    std::optional<Told> told;
    const std::optional<Money> value = amount(e.amount, told);
    // The false keeps the refused amount in its entry, whereas the other refusals ask for theirs
    // to be cleared.
    if (!value)
        return Refused { *told, Field::Amount, false };

    // instalmentsRefusal() has already proved this a number of at least 1, so the division further
    // down cannot be by zero. The service is sent the value of one instalment: 300,00 in 3 goes as
    // 100 each, while b.value keeps the whole 300,00.
    const int n = e.instalments.trimmed().toInt();
    const bool contract = e.kind == QLatin1String("Contrato");
    receipts::RecurringBooking b;
    b.value = *value;
    b.firstCharge = *first;
    b.instalments = n;
    // The booking's own field holds the masked number, cut to 20 characters; the full number and
    // the CVV go only into the request body.
    b.cardNumber = maskCardNumber(e.number.trimmed()).left(20);
    // Built from workstation, opening date and the present time. The booking and the request's
    // integrationId must carry the same value, which ties the receipt to the charge.
    b.billId = gp::billId(globals().NUMERO_PDR, request_.opening, Clock::now().time());
    b.kind = contract ? QStringLiteral("Contrato") : QStringLiteral("Venda");
    // The indeterminate mark counts only for a contract; a sale with it set is still Parcelada.
    b.instalmentKind = contract && e.indeterminate ? QStringLiteral("Indeterminada") : QStringLiteral("Parcelada");

    gp::Fields r;
    r.add(QStringLiteral("integrationId"), b.billId.trimmed())
        .add(QStringLiteral("customerIntegrationId"), request_.matricula.trimmed());
    if (contract)
        r.add(QStringLiteral("typeBill"), QStringLiteral("contract"))
            .add(QStringLiteral("periodicity"), QStringLiteral("monthly"));
    else
        r.add(QStringLiteral("typeBill"), QStringLiteral("sale"));
    r.add(QStringLiteral("payday"), gp::serviceDate(*first));
    // The Brazilian desks send the value with the decimal comma, whatever the machine's locale.
    r.add(QStringLiteral("value"), value->dividedBy(n, 4).format(QStringLiteral("0.00")));
    // A sale gives its count as numberOfInstallments, a contract as quantity. The order of the
    // cases matters: a monthly fee marked indeterminate must be caught before the fee case, which
    // would send "1". A plan sends the count typed.
    if (!contract)
        r.add(QStringLiteral("numberOfInstallments"), e.instalments.trimmed());
    else if (e.indeterminate)
        r.add(QStringLiteral("quantity"), QStringLiteral("indeterminated"));
    else if (request_.fee)
        r.add(QStringLiteral("quantity"), QStringLiteral("1"));
    else
        r.add(QStringLiteral("quantity"), e.instalments.trimmed());
    r.add(QStringLiteral("paymentType"), QStringLiteral("newCard")).add(QStringLiteral("operator"), operator_.trimmed());
    // The card's data forms an object of its own, nested in the request under Card.
    gp::Fields card;
    card.add(QStringLiteral("number"), e.number.trimmed())
        .add(QStringLiteral("holder"), e.holder.trimmed())
        .add(QStringLiteral("expiryMonth"), e.month)
        .add(QStringLiteral("expiryYear"), e.year)
        .add(QStringLiteral("cvv"), e.cvv.trimmed())
        .add(QStringLiteral("brand"), brand_.trimmed());
    r.add(QStringLiteral("Card"), card);
    b.request = gp::body(client_.account(), r).toJson();
    return b;
}

} // namespace qv::gateway
