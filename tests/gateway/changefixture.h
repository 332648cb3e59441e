#pragma once
#include "../cashregister/cashfixture.h"

#include "gateway/paymentchange.h"
#include "members/paidmonths.h"
#include "receipts/paymentforms.h"
#include "support/fakegateway.h"
#include "support/paymentservice.h"
#include "support/told.h"

namespace qv::test {

using namespace qv::gateway;

inline const QString kPayer = QStringLiteral("0000000123");
inline const QString kBill = QStringLiteral("1202403040900");
inline constexpr int kOldNumber = 50;

// A member's three months of a gateway charge (March to May 2024, receipt 50
// of workstation 2), his card rows of the charge unsettled, and this
// workstation's register opened by operator 01 on Monday 04/03/2024 with the
// month counted as recurring money; the gateway's stand-in named in the
// settings.
class PaymentChangeTest : public CashDayTest {
protected:
    void SetUp() override
    {
        CashDayTest::SetUp();
        LoginGlobals& g = globals();
        g.OPERADOR_ATUAL = "01";
        g.NUMERO_CUPOM_ATUAL = QStringLiteral("000007");
        db().exec(QStringLiteral("UPDATE Sacvar SET RECEBIMENTO_DINHEIRO = 'Não'"));
        db().exec(
            QStringLiteral("UPDATE Sacvar2 SET galaxUrl = :U, galaxId = '5', galaxHash = 'h', CONTROLEPORRECEPCIONISTA = 'Não', "
                           "LIMITE_PENDENCIA = 50"),
            { { QStringLiteral(":U"), fake_.address() } });
        db().exec(QStringLiteral("DELETE FROM Cartao WHERE CODIGO <> '99'"));
        for (const auto& [code, name, kind] : { std::tuple { "07", "VISA", "C" }, std::tuple { "08", "ELO", "D" } })
            db::insertRow(db(), QStringLiteral("Cartao"),
                { { QStringLiteral("CODIGO"), QString::fromLatin1(code) },
                    { QStringLiteral("DESCRICAO"), QString::fromLatin1(name) },
                    { QStringLiteral("CREDITO_DEBITO"), QString::fromLatin1(kind) }, { QStringLiteral("DIAS_PRAZO"), 30 },
                    { QStringLiteral("TAXA_ADM"), 2.0 } });
        addRegister(1, kDay,
            { { QStringLiteral("ATIVO"), 1 }, { QStringLiteral("Recorrente"), 89.9 },
                { QStringLiteral("Recorrente_OP"), 89.9 } });
        for (const char* table : { "ALUNOS", "AlunosAtivos" })
            for (const QString& m : { kPayer, QStringLiteral("0000000999") })
                db::insertRow(db(), QString::fromLatin1(table),
                    { { QStringLiteral("MATRICULA"), m }, { QStringLiteral("NOME"), QStringLiteral("JOSÉ") },
                        { QStringLiteral("PENDENCIA"), 0.0 } });
        for (int m = 3; m <= 5; ++m)
            month(m, 2024);
        // Another member's year row last stamped by the same desk with the same number.
        db::insertRow(db(), QStringLiteral("RECEBE"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("0000000999") }, { QStringLiteral("ANO"), QStringLiteral("2024") },
                { QStringLiteral("PDR"), 2 }, { QStringLiteral("MAR"), QStringLiteral("01/03/2024") },
                { QStringLiteral("MAR_NumeroSequencial"), kOldNumber } });
        fake_.setDefault(QStringLiteral("getTransactionsByPaymentBill"), transactions("captured"));
        fake_.setDefault(QStringLiteral("getPaymentBillInfo"), test::billInfo(billTransactions()));
    }

    // The charge at the service: its month m of 2024 the instalment m - 2,
    // transaction 700 + m - 2, charged on the 4th at the month's value; and
    // transaction 799 of instalment 1 too, due a year later: never March's.
    static QList<PaymentService::Transaction> billTransactions()
    {
        QList<PaymentService::Transaction> out;
        for (int m = 3; m <= 12; ++m)
            out << PaymentService::Transaction { QString::number(700 + m - 2), m - 2, QStringLiteral("captured"),
                QDate(2024, m, 4), QStringLiteral("89.90") };
        out << PaymentService::Transaction { QStringLiteral("799"), 1, QStringLiteral("captured"), QDate(2025, 3, 4),
            QStringLiteral("89.90") };
        return out;
    }

    // The charge's card rows hold that value and the service keeps its own.
    void chargedAt(const char* rowValue, const char* serviceValue)
    {
        db().exec(QStringLiteral("UPDATE Formarecebe SET VALOR_CARTAO = %1").arg(QLatin1String(rowValue)));
        QList<PaymentService::Transaction> atService = billTransactions();
        for (PaymentService::Transaction& t : atService)
            t.value = QString::fromLatin1(serviceValue);
        fake_.setDefault(QStringLiteral("getPaymentBillInfo"), test::billInfo(atService));
    }

    // The bill's transactions as getTransactionsByPaymentBill lists them,
    // April's first, March's in that status, then the older one of
    // instalment 1 and the rest.
    static net::FakeGateway::Reply transactions(const char* statusOfMarch)
    {
        QStringList rows { QStringLiteral(R"({"installmentNumber":"2","status":"captured","internalId":"702"})"),
            QStringLiteral(R"({"installmentNumber":"1","status":"%1","internalId":"701"})")
                .arg(QString::fromLatin1(statusOfMarch)),
            QStringLiteral(R"({"installmentNumber":"1","status":"captured","internalId":"799"})") };
        for (int m = 5; m <= 12; ++m)
            rows << QStringLiteral(R"({"installmentNumber":"%1","status":"captured","internalId":"%2"})")
                        .arg(m - 2)
                        .arg(700 + m - 2);
        return net::FakeGateway::Reply::json(
            (QStringLiteral(R"({"type":"True","transactions":[)") + rows.join(u',') + QStringLiteral("]}")).toUtf8());
    }

    // The month of the charge: its receipt rows, its year row cells and its card row.
    void month(int mm, int yyyy, const QString& member = kPayer, int instalment = 0)
    {
        const QDate capture(yyyy, mm, 4);
        receiptMonth(mm, yyyy, member, kOldNumber);
        const QVariant row = db::insertRow(db(), QStringLiteral("Formarecebe"),
            { { QStringLiteral("MATRICULA"), member }, { QStringLiteral("IdGalax"), kBill },
                { QStringLiteral("NumParcelasGalax"), instalment ? instalment : mm - 2 }, { QStringLiteral("BaixaCartao"), 0 },
                { QStringLiteral("DataCapturaGalax"), capture }, { QStringLiteral("VALOR"), 88.1 },
                { QStringLiteral("VALOR_CARTAO"), 89.909 }, { QStringLiteral("CARTAO"), QStringLiteral("99") },
                { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("A") },
                { QStringLiteral("OPERACAO"), QStringLiteral("MENSAL") }, { QStringLiteral("OPERADOR"), QStringLiteral("01") },
                { QStringLiteral("PDR"), 2 }, { QStringLiteral("NumeroSequencial"), kOldNumber },
                { QStringLiteral("DATA_PAGTO"), kDay } },
            QStringLiteral("ID"));
        // What the synchronisation's answer said of it: the month's own transaction.
        const int numbered = instalment ? instalment : mm - 2;
        if (member == kPayer)
            db::insertRow(db(), QStringLiteral("CobrancaGalax"),
                { { QStringLiteral("IdFormarecebe"), row }, { QStringLiteral("IdGalax"), kBill },
                    { QStringLiteral("ParcelaGalax"), numbered }, { QStringLiteral("ValorGalax"), 89.9 },
                    { QStringLiteral("Transacao"), QString::number(700 + numbered) },
                    { QStringLiteral("NumeroSequencial"), 0 } });
    }

    // A member's month of the charge under that receipt of workstation 2: its
    // receipt rows and year row cells, no card row (a dependant's).
    void receiptMonth(int mm, int yyyy, const QString& member, int number)
    {
        const QString mes = members::monthText(mm), ano = members::yearText(yyyy);
        db::insertRow(db(), QStringLiteral("RECEB"),
            { { QStringLiteral("MATRICULA"), member }, { QStringLiteral("MES"), mes }, { QStringLiteral("ANO"), ano },
                { QStringLiteral("VALOR"), 89.9 }, { QStringLiteral("PDR"), 2 }, { QStringLiteral("NumeroSequencial"), number },
                { QStringLiteral("IdGalax"), kBill }, { QStringLiteral("OPERADOR"), QStringLiteral("02") },
                { QStringLiteral("DATA"), kDay } });
        db::insertRow(db(), QStringLiteral("RecebAtividade"),
            { { QStringLiteral("MATRICULA"), member }, { QStringLiteral("MES"), mes }, { QStringLiteral("ANO"), ano },
                { QStringLiteral("ATIVIDADE"), QStringLiteral("01") }, { QStringLiteral("PDR"), 2 },
                { QStringLiteral("NumeroSequencial"), number }, { QStringLiteral("IdGalax"), kBill } });
        members::ensureYearRow(db(), member, yyyy, QStringLiteral("01"));
        members::writeMonth(db(), member, yyyy, mm,
            { kDay.toString(QStringLiteral("dd/MM/yyyy")), Money::fromCents(8990), number, QStringLiteral("02"),
                QStringLiteral("02"), QStringLiteral("99") });
    }

    std::optional<gateway::GatewayMonth> found(int mm = 3, int yyyy = 2024)
    {
        return gateway::TBLFORMARECEBESEEK(db(), kPayer, 2, kOldNumber, kBill, mm, yyyy);
    }
    // A split of the month's value, amount received as typed.
    void start(const Money& total, const char* received = nullptr)
    {
        split_.start(total, kDay, Money::fromReais(50));
        received_ = received ? QString::fromLatin1(received) : total.toEditText();
    }
    void tick(cashregister::Means m) { ASSERT_EQ(split_.tick(m, received_), std::nullopt); }
    void cash(const char* value)
    {
        tick(cashregister::Means::Cash);
        ASSERT_EQ(split_.confirm(QString::fromLatin1(value)), std::nullopt);
    }
    db::PostingResult change(db::Connection* on = nullptr, int mm = 3)
    {
        gateway::PaymentChange ch;
        ch.month = *found(mm);
        ch.memberName = QStringLiteral("JOSÉ");
        ch.gatewayTimeoutMs = gatewayTimeoutMs_;
        ch.print = [this](const printing::PaymentExchange& e) {
            printed_ << e;
            return printerWorks_;
        };
        return test::told(gateway::ConfirmaTroca(on ? *on : db(), ch, split_));
    }
    QStringList rows(const QString& sql) { return queryRows(db(), sql); }
    QStringList everything()
    {
        return snapshot({ QStringLiteral("RECEB"), QStringLiteral("RecebAtividade"), QStringLiteral("RECEBE"),
            QStringLiteral("Pendencia"), QStringLiteral("ALUNOS"), QStringLiteral("AlunosAtivos") });
    }

    static inline const QDate kDay { 2024, 3, 4 };
    net::FakeGateway fake_;
    receipts::PaymentForms split_;
    QString received_;
    QList<printing::PaymentExchange> printed_;
    bool printerWorks_ = true;
    int gatewayTimeoutMs_ = 0; // 0: each operation's own
};

} // namespace qv::test
