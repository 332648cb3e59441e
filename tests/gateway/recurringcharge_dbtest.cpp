/*
 * Exercises RecurringCharge against a test database holding one member and a fake payment gateway
 * that records what it is asked. The fixture builds the receipt's request and the gateway account,
 * and registered() brings a charge to the point where lookUp() has answered and loadOperators()
 * has filled the operators and brands. From there confirm() turns the typed Entry into either a
 * RecurringBooking, which carries the bill's JSON ready to send, or a Refused with the message for
 * the user. The tests compare these results with the requests recorded by the fake and with the
 * messages shown.
 */
#include "gateway/recurringcharge.h"

#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "support/dbfixture.h"
#include "support/fakegateway.h"
#include "support/messages.h"

#include <QJsonArray>
#include <QJsonDocument>

// Its own namespace: the folder's test files are compiled together.
namespace recurringcharge_dbtest {

using namespace qv;
using namespace qv::gateway;
using qv::test::messages;
using Reply = net::FakeGateway::Reply;

namespace {

// The parsed result is dereferenced unchecked, so the text must be a valid amount in the Brazilian
// form, such as "1234,56".
Money reais(const char* text)
{
    return *Money::parse(QString::fromLatin1(text));
}

// The register's opening day, and the earliest first charge the checks accept. entry() types this
// same day as "05/03/2024", so an untouched entry passes the date check.
const QDate kOpening(2024, 3, 5);

// The fixture. GoogleTest builds a new one for each test, so replies and recorded requests do not
// carry over, but they do add up within a test that makes several charges.
class Recurring : public qv::test::DbTest {
protected:
    void SetUp() override
    {
        // The base class comes first, because addMember() below already writes through db().
        DbTest::SetUp();
        globals().NUMERO_PDR = 1;
        addMember(QStringLiteral("maria@example.com"));
        // The blank after "cielo " is deliberate input: the name goes back to the service as it
        // came when the brands are asked for, but stands trimmed in the bill. The first operator
        // is the one in force after loading.
        fake_.setDefault(QStringLiteral("getOperatorList"),
            Reply::json(R"({"type":true,"operators":[{"name":"cielo ","displayName":"Cielo"},)"
                        R"({"name":"rede","displayName":"Rede"}]})"));
        // "12 " is text with a trailing blank and must still count as the number 12. The two
        // brands differ in their maximum, 12 and 6, so that a test can tell which brand's limit
        // was applied.
        fake_.setDefault(QStringLiteral("getCardBrandsByOperator"),
            Reply::json(R"({"type":true,"brands":[{"name":"visa","displayName":"Visa","maxNumberOfInstallments":"12 "},)"
                        R"({"name":"master","displayName":"Master","maxNumberOfInstallments":"6"}]})"));
    }

    void addMember(const QString& email)
    {
        // The table is emptied first, so there is exactly one member however often this is called.
        // A test that has spoiled a column calls it again to get the whole row back.
        db().exec(QStringLiteral("DELETE FROM AlunosAtivos"));
        db::insertRow(db(), QStringLiteral("AlunosAtivos"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("0000000123") },
                { QStringLiteral("NOME"), QStringLiteral("MARIA DA SILVA") },
                { QStringLiteral("CPF"), QStringLiteral("123.456.789-09") }, { QStringLiteral("EMAIL"), email },
                { QStringLiteral("TELEFONE_CELULAR"), QStringLiteral("021987654321") } });
    }

    // The receipt as the payment-forms dialog hands it over.
    receipts::RecurringRequest request(bool fee, bool plan, int planMonths, int ticked, const char* remaining = "1000")
    {
        receipts::RecurringRequest r;
        r.db = &db();
        r.matricula = QStringLiteral("0000000123");
        r.remaining = reais(remaining);
        r.opening = kOpening;
        r.fee = fee;
        r.plan = plan;
        r.planMonths = planMonths;
        r.monthsTicked = ticked;
        return r;
    }
    // The id carries blanks on both sides, as a stored setting may. The expected bill has "4321",
    // so trimming is part of what is tested.
    net::galaxpay::Account account() const { return { fake_.address(), QStringLiteral(" 4321 "), QStringLiteral("hash") }; }

    // A charge whose member is a customer, with the lists loaded.
    RecurringCharge registered(const receipts::RecurringRequest& r)
    {
        RecurringCharge c(r, account());
        EXPECT_EQ(c.lookUp(), RecurringCharge::Step::Answered);
        EXPECT_EQ(c.loadOperators(), RecurringCharge::Lists::Loaded);
        return c;
    }

    // An entry that confirm() accepts as far as card, holder, code and date go; a test then spoils
    // the field it is about. The card number has blanks around it, which must be gone from both
    // the bill and the masked number.
    static RecurringCharge::Entry entry(const char* kind, const char* amount, const char* instalments)
    {
        RecurringCharge::Entry e;
        e.kind = QString::fromLatin1(kind);
        e.amount = QString::fromLatin1(amount);
        e.instalments = QString::fromLatin1(instalments);
        e.firstCharge = QStringLiteral("05/03/2024");
        e.number = QStringLiteral(" 4111111111111111 ");
        e.holder = QStringLiteral("MARIA D SILVA");
        e.month = QStringLiteral("07");
        e.year = QStringLiteral("2027");
        e.cvv = QStringLiteral("123");
        return e;
    }
    // Returns a reference into the variant, so a caller that passes a temporary must copy the
    // booking within the same statement, as the tests do.
    static const receipts::RecurringBooking& booked(const std::variant<receipts::RecurringBooking, RecurringCharge::Refused>& v)
    {
        // On a refusal the test is marked failed but runs on with this empty booking, which must
        // be static to outlive the call.
        static const receipts::RecurringBooking none;
        // The refusal's text is read only when the expectation fails, and then the variant does
        // hold a Refused, so the get does not throw.
        EXPECT_TRUE(std::holds_alternative<receipts::RecurringBooking>(v))
            << std::get<RecurringCharge::Refused>(v).told.detail.toStdString();
        return std::holds_alternative<receipts::RecurringBooking>(v) ? std::get<receipts::RecurringBooking>(v) : none;
    }
    // The message of a refusal, or nullopt when the entry was booked.
    static std::optional<Told> refusal(const std::variant<receipts::RecurringBooking, RecurringCharge::Refused>& v)
    {
        if (auto* r = std::get_if<RecurringCharge::Refused>(&v))
            return r->told;
        return std::nullopt;
    }

    net::FakeGateway fake_;
};

TEST_F(Recurring, AKnownCustomerSeesTheListsAndAPlanSoldInThreeInstalmentsMakesTheSaleBill)
{
    // The bill's id is made from the current time, so the clock has to stand still for the id to
    // be predictable.
    const ClockOverride clock(QDateTime(kOpening, QTime(14, 7, 9)));
    RecurringCharge c = registered(request(false, true, 12, 12, "300"));
    EXPECT_TRUE(c.situationGood());
    EXPECT_EQ(c.situation(), QStringLiteral("Aluno já cadastrado"));
    EXPECT_EQ(c.operatorNames(), QStringList({ QStringLiteral("Cielo"), QStringLiteral("Rede") }));
    EXPECT_EQ(c.brandNames(), QStringList({ QStringLiteral("Visa"), QStringLiteral("Master") }));
    // The name is kept exactly as the service gave it, blank included, while the list above shows
    // the display names.
    EXPECT_EQ(c.operatorName(), QStringLiteral("cielo "));
    // The customer is looked up with his data, then the operators and the first one's brands.
    ASSERT_EQ(fake_.operations(),
        QStringList(
            { QStringLiteral("getCustomerInfo"), QStringLiteral("getOperatorList"), QStringLiteral("getCardBrandsByOperator") }));
    const QJsonObject info = fake_.requests()[0].json()[QStringLiteral("Request")].toObject();
    EXPECT_EQ(info[QStringLiteral("customerIntegrationId")].toString(), QStringLiteral("0000000123"));
    EXPECT_EQ(info[QStringLiteral("email")].toString(), QStringLiteral("maria@example.com"));
    EXPECT_EQ(fake_.requests()[2].json()[QStringLiteral("Request")].toObject()[QStringLiteral("operatorName")].toString(),
        QStringLiteral("cielo "));

    // The entry names no operator or brand, so the bill takes the first of each list: cielo and
    // visa.
    const receipts::RecurringBooking b = booked(c.confirm(entry("Venda", "300,00", "3")));
    // The booking keeps the whole amount, 300, while the bill below carries one instalment's
    // share: 300 / 3 = 100,00.
    EXPECT_EQ(b.value, reais("300"));
    EXPECT_EQ(b.instalments, 3);
    // After the leading 1 come the date 20240305 and the time 140709 of the clock set above.
    EXPECT_EQ(b.billId, QStringLiteral("120240305140709"));
    EXPECT_EQ(b.kind, QStringLiteral("Venda"));
    EXPECT_EQ(b.instalmentKind, QStringLiteral("Parcelada"));
    // Sixteen digits become twelve asterisks and the last four. The full number stays in the
    // request alone, because the service needs it there.
    EXPECT_EQ(b.cardNumber, QStringLiteral("************1111"));
    EXPECT_EQ(b.firstCharge, kOpening);
    // Written in the order the service reads it, the value with the decimal comma whatever the locale.
    EXPECT_EQ(b.request,
        QByteArray(R"({"Auth":{"galaxId":"4321","galaxHash":"hash"},"Request":{"integrationId":"120240305140709",)"
                   R"("customerIntegrationId":"0000000123","typeBill":"sale","payday":"2024-03-05","value":"100,00",)"
                   R"("numberOfInstallments":"3","paymentType":"newCard","operator":"cielo",)"
                   R"("Card":{"number":"4111111111111111","holder":"MARIA D SILVA","expiryMonth":"07",)"
                   R"("expiryYear":"2027","cvv":"123","brand":"visa"}}})"));
    // Preparing the bill sends nothing.
    EXPECT_EQ(fake_.requests().size(), 3);
}

TEST_F(Recurring, TheKindOfChargeDecidesTheCountOfTheBill)
{
    struct Case {
        bool fee, plan, indeterminate;
        const char* kind;
        const char* instalments;
        const char* count; // "key=value"
        const char* instalmentKind;
        const char* value;
    };
    // A contract counts its charges in "quantity", a sale in "numberOfInstallments". The value
    // sent is the share of one charge: 89,90 / 3 = 29,966..., sent as 29,97, and 89,90 / 2 =
    // 44,95. Without an end there is nothing to divide by, so the full 89,90 is sent each time.
    const Case cases[] = {
        { true, false, true, "Contrato", "1", "quantity=indeterminated", "Indeterminada", "89,90" },
        { true, false, false, "Contrato", "1", "quantity=1", "Parcelada", "89,90" },
        { false, true, false, "Contrato", "3", "quantity=3", "Parcelada", "29,97" },
        { false, false, false, "Venda", "2", "numberOfInstallments=2", "Parcelada", "44,95" },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.kind) + " " + k.count);
        fake_.clearRequests();
        // The plan gets three months because its case asks for three instalments, and more than
        // the plan's months would be refused. A fee has exactly one month ticked, since a contract
        // over several is refused.
        RecurringCharge c = registered(request(k.fee, k.plan, k.plan ? 3 : 0, k.fee || k.plan ? 1 : 0));
        RecurringCharge::Entry e = entry(k.kind, "89,90", k.instalments);
        e.indeterminate = k.indeterminate;
        const receipts::RecurringBooking b = booked(c.confirm(e));
        EXPECT_EQ(b.instalmentKind, QString::fromLatin1(k.instalmentKind));
        const QJsonObject r = QJsonDocument::fromJson(b.request).object()[QStringLiteral("Request")].toObject();
        // Splits "quantity=3" into the key to look up and the text expected there. A count under
        // the wrong key reads as an empty string and fails.
        const QStringList count = QString::fromLatin1(k.count).split(u'=');
        EXPECT_EQ(r[count[0]].toString(), count[1]);
        EXPECT_EQ(r[QStringLiteral("value")].toString(), QString::fromLatin1(k.value));
        const bool contract = QLatin1String(k.kind) == QLatin1String("Contrato");
        EXPECT_EQ(r[QStringLiteral("typeBill")].toString(), contract ? QStringLiteral("contract") : QStringLiteral("sale"));
        // A contract recurs and has to say how often; a sale must not have the key at all.
        EXPECT_EQ(r.contains(QStringLiteral("periodicity")), contract);
    }
}

TEST_F(Recurring, MissingMemberDataIsToldInOrderAndNothingIsSent)
{
    const struct {
        const char* column;
        const char* detail;
    } cases[] = { { "CPF", "CPF" }, { "NOME", "Nome" }, { "EMAIL", "E-mail" }, { "TELEFONE_CELULAR", "Celular" } };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.column);
        // Restores the column the round before set to NULL, so that one field is missing at a time
        // and the message can be pinned to it.
        addMember(QStringLiteral("maria@example.com"));
        db().exec(QStringLiteral("UPDATE AlunosAtivos SET %1 = NULL").arg(QString::fromLatin1(k.column)));
        messages().clear();
        RecurringCharge c(request(true, false, 0, 1), account());
        EXPECT_EQ(c.lookUp(), RecurringCharge::Step::Told);
        // Must stop the round if no message came, since the next lines index the first one. It
        // stands before create(), which is expected to refuse too.
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Dado INCORRETO !"));
        EXPECT_EQ(messages().shown()[0].detail, QString::fromLatin1(k.detail));
        EXPECT_EQ(c.situation(), QStringLiteral("Aluno não cadastrado"));
        EXPECT_FALSE(c.situationGood());
        EXPECT_FALSE(c.registered());
        // Incluir cannot make him a customer either.
        EXPECT_EQ(c.create(), RecurringCharge::Step::Told);
    }
    // The fake is shared by the four rounds, so this covers each lookUp() and create() above:
    // incomplete data is stopped before the service is asked.
    EXPECT_TRUE(fake_.requests().isEmpty());
}

TEST_F(Recurring, UnknownCustomerIsCreatedAndRefusalsStayInTheSituation)
{
    fake_.reply(
        QStringLiteral("getCustomerInfo"), Reply::typed(QStringLiteral("False"), QStringLiteral("Cliente não encontrado")));
    // The service may send its verdict as text, here " True " with blanks, where the default lists
    // use a JSON true. Both have to count as success.
    fake_.reply(QStringLiteral("createCustomer"), Reply::typed(QStringLiteral(" True "), QStringLiteral("Cliente cadastrado")));
    fake_.reply(QStringLiteral("updateCustomer"), Reply::typed(QStringLiteral("False"), QStringLiteral("CPF inválido")));
    RecurringCharge c(request(true, false, 0, 1), account());
    EXPECT_EQ(c.lookUp(), RecurringCharge::Step::Answered);
    EXPECT_FALSE(c.registered());
    EXPECT_EQ(c.situation(), QStringLiteral("Cliente não encontrado"));
    EXPECT_EQ(c.create(), RecurringCharge::Step::Answered);
    EXPECT_TRUE(c.registered());
    EXPECT_TRUE(c.situationGood());
    EXPECT_EQ(c.situation(), QStringLiteral("Cliente cadastrado"));
    // Request 0 was the lookup and request 1 is the creation, as no lists were loaded here. The
    // member number travels as "integrationId" when creating, but as "customerIntegrationId" when
    // looking up.
    EXPECT_EQ(fake_.requests()[1].json()[QStringLiteral("Request")].toObject()[QStringLiteral("integrationId")].toString(),
        QStringLiteral("0000000123"));
    EXPECT_EQ(c.update(), RecurringCharge::Step::Answered);
    // A refused update also withdraws the registered state that create() had just set.
    EXPECT_FALSE(c.registered());
    EXPECT_FALSE(c.situationGood());
    EXPECT_EQ(c.situation(), QStringLiteral("CPF inválido"));
    // A refusal by the service is still an answer: it shows as the situation, without a message
    // box. Only missing data or a lost connection is told that way.
    EXPECT_TRUE(messages().shown().isEmpty());
}

TEST_F(Recurring, RefusedListsAndALostConnectionAreTold)
{
    fake_.reply(QStringLiteral("getOperatorList"), Reply::typed(QStringLiteral("False"), QStringLiteral("Sem operadoras")));
    RecurringCharge c(request(true, false, 0, 1), account());
    ASSERT_EQ(c.lookUp(), RecurringCharge::Step::Answered);
    // Unlike a refusal about the customer, a refused list has no place in the situation, so it is
    // told in a message with the service's own text.
    EXPECT_EQ(c.loadOperators(), RecurringCharge::Lists::Refused);
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Rider Urar"));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Sem operadoras"));

    messages().clear();
    // Set after the first charge has made its lookup, so that the broken connection meets the
    // second one.
    fake_.reply(QStringLiteral("getCustomerInfo"), Reply::brokenOff());
    // Has to exist before the failing call so that it catches the line logged there; the last
    // check wants exactly one.
    test::LoggedErrors log;
    RecurringCharge lost(request(true, false, 0, 1), account());
    EXPECT_EQ(lost.lookUp(), RecurringCharge::Step::Lost);
    // With no answer the situation stays at not registered, so a lost connection cannot be taken
    // for a known customer.
    EXPECT_EQ(lost.situation(), QStringLiteral("Aluno não cadastrado"));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Falha na Conexão!"));
    EXPECT_EQ(log.lines().size(), 1);
}

TEST_F(Recurring, KindRulesOfAMonthlyFeeAndAPlan)
{
    // kindChosen() works from the receipt's request alone, so these charges need neither lookUp()
    // nor the lists.
    RecurringCharge threeMonths(request(true, false, 0, 3), account());
    // One contract charges a fee month by month, so with three months ticked the choice is
    // refused: the count falls back to 1 and both confirming and the instalments are closed.
    const RecurringCharge::KindState s = threeMonths.kindChosen(QStringLiteral("Contrato"));
    ASSERT_TRUE(s.told.has_value());
    EXPECT_EQ(s.told->detail, QStringLiteral("Mais de um Mês selecionado!"));
    EXPECT_EQ(s.instalments, QStringLiteral("1"));
    EXPECT_FALSE(s.confirmEnabled);
    EXPECT_FALSE(s.instalmentsEnabled);

    const RecurringCharge::KindState one
        = RecurringCharge(request(true, false, 0, 1), account()).kindChosen(QStringLiteral("Contrato"));
    EXPECT_FALSE(one.told.has_value());
    // Only a fee may run without an end; the plan below has its twelve months and offers them as
    // the instalments.
    EXPECT_TRUE(one.indeterminateEnabled);
    EXPECT_TRUE(one.confirmEnabled);

    const RecurringCharge::KindState plan
        = RecurringCharge(request(false, true, 12, 12), account()).kindChosen(QStringLiteral("Contrato"));
    EXPECT_EQ(plan.instalments, QStringLiteral("12"));
    EXPECT_FALSE(plan.indeterminateEnabled);

    // Asked of the same charge that refused the contract, which shows that the refusal does not
    // stick: changing the kind to a sale opens the instalments and the confirmation again.
    const RecurringCharge::KindState sale = threeMonths.kindChosen(QStringLiteral("Venda"));
    EXPECT_TRUE(sale.instalmentsEnabled);
    EXPECT_TRUE(sale.confirmEnabled);
    EXPECT_FALSE(sale.indeterminateEnabled);
    EXPECT_FALSE(sale.told.has_value());
}

TEST_F(Recurring, AmountInstalmentsAndDateChecks)
{
    RecurringCharge c = registered(request(false, true, 24, 24, "1000"));
    std::optional<Told> told;
    // Two ceilings are needed: 1.234,56 fits within 2000 but not within 1000, so the same text
    // shows both the parsing and the limit.
    const RecurringCharge wide = registered(request(false, true, 24, 24, "2000"));
    EXPECT_EQ(wide.amount(QStringLiteral("1.234,56"), told), reais("1234,56"));
    EXPECT_EQ(c.amount(QStringLiteral("1.234,56"), told), std::nullopt);
    ASSERT_TRUE(told.has_value());
    EXPECT_EQ(told->detail, QStringLiteral("Valor Cartão maior que a Receber!"));
    EXPECT_EQ(c.amount(QString(), told), Money()); // empty counts as 0
    // The keypad's full stop is the decimal comma unless it groups thousands.
    EXPECT_EQ(c.amount(QStringLiteral("12.5"), told), reais("12,50"));
    // Three digits after the full stop make it a thousands separator, so this is 1234 and needs
    // the wider ceiling, whereas "12.5" above is 12,50.
    EXPECT_EQ(wide.amount(QStringLiteral("1.234"), told), reais("1234"));
    for (const char* bad : { "1.23.4", "-5", "abc" }) {
        // Emptied so that the check below proves this very call filled it, and not an earlier
        // refusal.
        told.reset();
        EXPECT_EQ(c.amount(QString::fromLatin1(bad), told), std::nullopt) << bad;
        ASSERT_TRUE(told.has_value()) << bad;
        EXPECT_EQ(told->detail, QStringLiteral("Valor!")) << bad;
    }

    // The brand's maximum (12 for the first brand) with a plan of 24 months.
    EXPECT_EQ(c.instalmentsRefusal(QStringLiteral("12")), std::nullopt);
    // 13 is within the plan's 24 months but above the 12 of the first brand, so the brand's limit
    // is the one told.
    EXPECT_EQ(c.instalmentsRefusal(QStringLiteral("13")),
        Told({ QStringLiteral("Rider Urar"), QStringLiteral("Nº de Parcelas INCORRETA (entre 1 a 12 )!") }));
    // An unusable count is refused before the brand matters, and the range named is then the
    // plan's, 1 to 24. Here the sentence is the message's text and the detail is empty, the
    // reverse of the brand's refusal.
    for (const char* bad : { "", "0", " " })
        EXPECT_EQ(c.instalmentsRefusal(QString::fromLatin1(bad)),
            Told({ QStringLiteral("Nº de Parcelas INCORRETA (entre 1 a 24)!"), QString() }))
            << bad;
    // The index counts from 0 in the order the service listed the brands, so 1 is "master" with
    // its maximum of 6.
    c.chooseBrand(1);
    EXPECT_EQ(c.brandName(), QStringLiteral("master"));
    EXPECT_EQ(c.instalmentsRefusal(QStringLiteral("7"))->detail, QStringLiteral("Nº de Parcelas INCORRETA (entre 1 a 6 )!"));
    // More instalments than the plan's months.
    RecurringCharge three = registered(request(false, true, 3, 3));
    EXPECT_EQ(three.instalmentsRefusal(QStringLiteral("4"))->detail,
        QStringLiteral("Nº de Parcelas maior que Nº de meses selecionados"));

    // The first charge may not come before the register's opening day.
    RecurringCharge::Entry e = entry("Venda", "100", "1");
    e.firstCharge = QStringLiteral("04/03/2024");
    EXPECT_EQ(refusal(c.confirm(e))->detail, QStringLiteral("Data Menor que Data Atual"));
    // A day that does not exist is told as a wrong date, not as one that is too early.
    e.firstCharge = QStringLiteral("31/02/2024");
    EXPECT_EQ(refusal(c.confirm(e))->detail, QStringLiteral("Data Inicial"));
    e.firstCharge = QStringLiteral("05/03/2024");
    EXPECT_EQ(booked(c.confirm(e)).firstCharge, kOpening);

    // Confirma checks in order: the card, its holder, its code, then the amount.
    const struct {
        void (*spoil)(RecurringCharge::Entry&);
        const char* detail;
    } order[] = {
        { [](RecurringCharge::Entry& x) { x.number.clear(), x.holder.clear(); }, "Nº do Cartão!" },
        { [](RecurringCharge::Entry& x) { x.holder = QStringLiteral(" "), x.cvv.clear(); }, "Nome!" },
        { [](RecurringCharge::Entry& x) { x.cvv.clear(), x.amount = QStringLiteral("5000"); }, "CVV!" },
        { [](RecurringCharge::Entry& x) { x.amount = QStringLiteral("1.000,01"); }, "Valor Cartão maior que a Receber!" },
    };
    for (const auto& k : order) {
        // A fresh valid entry for each row, so nothing spoiled before leaks into the next.
        RecurringCharge::Entry x = entry("Venda", "100", "1");
        k.spoil(x);
        // The texts are read as UTF-8 because of the "º"; Latin-1 would turn it into two
        // characters.
        EXPECT_EQ(refusal(c.confirm(x))->detail, QString::fromUtf8(k.detail));
    }
}

} // namespace

} // namespace recurringcharge_dbtest
