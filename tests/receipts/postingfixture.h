#pragma once
// The receipt desk without its window, posting on a fresh database; shared by
// the posting tests.
#include "receipts/receiptdeskseam.h"
#include "receiptsfixture.h"

#include "../cashregister/cashfixture.h"
#include "platform/db/transaction.h"
#include "platform/printer/textpageprinter.h"
#include "printing/naofiscal.h"
#include "receipts/posting.h"
#include "settingsdata/parameterrow.h"
#include "support/fakegateway.h"
#include "support/told.h"

#include <QRegularExpression>
#include <cmath>

namespace qv::test {

using namespace qv::receipts;

inline const QString kMember = QStringLiteral("0000000123");
inline const QDate kDay(2020, 3, 10);

// The receipt desk without its window, on a member with his row of all
// members, a card operator, a locker and the desk's scratch lists.
class ReceiptPostingTest : public qv::test::ReceiptsWindow {
protected:
    void SetUp() override
    {
        ReceiptsWindow::SetUp();
        globals().OPERADOR_ATUAL = "01";
        db::insertRow(db(), QStringLiteral("Operadores"),
            { { QStringLiteral("CODIGO"), QStringLiteral("01") }, { QStringLiteral("NOME"), QStringLiteral("ANA") } });
        insert(QStringLiteral("Cartao"),
            { { "CODIGO", "07" }, { "DESCRICAO", "VISA" }, { "DIAS_PRAZO", 30 }, { "TAXA_ADM", 2.5 },
                { "CREDITO_DEBITO", "C" } });
        db().exec(QStringLiteral("UPDATE AlunosAtivos SET ARMARIO = '007'"));
        members::copyToAlunos(db(), kMember);
        scratchTables(db());
        desk = newDesk(db());
    }

    static void scratchTables(db::Connection& c)
    {
        for (auto kind : { ScratchList::Kind::OtherItems, ScratchList::Kind::Lockers })
            db::createScratchTable(c, ScratchList::definition(kind));
    }

    struct Desk {
        settingsdata::ParameterRow sacvar, sacvar2;
        ReceiptDesk desk;
        explicit Desk(db::Connection& c)
            : sacvar(c, settingsdata::ParameterTable::Sacvar)
            , sacvar2(c, settingsdata::ParameterTable::Sacvar2)
            , desk(c, sacvar, sacvar2)
        {
            sacvar.open();
            sacvar2.open();
            desk.setBusinessDay(cashregister::currentRegister(c, globals().NUMERO_PDR)->dataAbertura);
            desk.setMember(*findDeskMember(c, kMember));
        }
    };
    static std::unique_ptr<Desk> newDesk(db::Connection& c) { return std::make_unique<Desk>(c); }
    ReceiptInProgress& r() { return ReceiptDeskSeam::receipt(desk->desk); }

    // An amount paid all in cash.
    void cash(Money total)
    {
        r().VALOR_TOTAL_RECEBER = r().VALOR_RECEBIDO = r().VALOR_DINHEIRO = total;
        r().meansTicked[std::size_t(Means::Cash)] = true;
    }
    db::PostingResult post(PlanChange change = PlanChange::None)
    {
        ReceiptPosting p(desk->desk);
        p.change = change;
        p.askTicket = askRescheduleTicket;
        return test::told(p.post());
    }

    QVariant value(const QString& sql) { return db().scalar(sql); }
    QVariant value(const QString& sql, const QVariant& t) { return db().scalar(sql, { { QStringLiteral(":T"), t } }); }
    Money money(const QString& sql) { return Money::fromVariant(db().scalar(sql)); }
    QStringList rows(const QString& sql) { return queryRows(db(), sql); }
    static QString cell(const QVariant& v) { return cellText(v); }
    // Every table a receipt writes.
    QStringList snapshot()
    {
        QStringList all;
        for (const char* t : { "Caixa", "Sequencial1", "LancamentoDiario", "Formarecebe", "RecebimentoDiario", "Matricula",
                 "Medica", "Nutricionista", "AgendadoMedica", "Trancamento", "HistoricoTrancamento", "OutrosReceb",
                 "RecebArmario", "Pendencia", "PLANOMENSALIDADE", "AlunosAtivos", "Alunos", "RECEBE", "RECEB", "RecebAtividade",
                 "RecorrenteDependentes", "CobrancaGalax" })
            all << rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(QString::fromLatin1(t)));
        return all;
    }

    struct Fault {
        const char* table;
        const char* event;
        const char* detail;
        const char* when = nullptr; // only the rows this condition on NEW picks out
    };
    // A fault at each step in turn: nothing kept, the step named, and what
    // the check says of the receipt in progress still true.
    void expectEachFaultKeepsNothing(const std::vector<Fault>& faults, PlanChange change, const std::function<void()>& check)
    {
        qv::test::LoggedErrors logged;
        DbTest::schemaChanged();
        const QString numberBefore = globals().NUMERO_CUPOM_ATUAL;
        for (const Fault& f : faults) {
            SCOPED_TRACE(QStringLiteral("%1 %2")
                             .arg(QString::fromLatin1(f.table), QString::fromLatin1(f.when ? f.when : ""))
                             .toStdString());
            const QStringList before = snapshot();
            messages().clear();
            messages().answer(IDYES); // a rescheduling ticket, when the receipt moves a booking
            db::PostingResult result;
            {
                RefusedWrites refused(
                    db(), QString::fromLatin1(f.table), QString::fromLatin1(f.event), QString::fromLatin1(f.when));
                result = post(change);
            }
            EXPECT_NE(result, db::PostingResult::Committed);
            EXPECT_EQ(db().transactionDepth(), 0);
            EXPECT_EQ(snapshot(), before);
            const QList<MessageRequest> shown = messages().shown();
            ASSERT_FALSE(shown.isEmpty());
            EXPECT_EQ(shown.last().text, QStringLiteral("Gravando na tabela !"));
            EXPECT_EQ(shown.last().detail, QString::fromLatin1(f.detail));
            EXPECT_EQ(globals().NUMERO_CUPOM_ATUAL, numberBefore);
            check();
        }
    }

    // An enrolment of 90,00 paid by recurring card in two instalments, booked
    // on that bill with that request.
    void payByRecurringCard(const QString& bill, const QByteArray& request)
    {
        ReceiptInProgress& x = r();
        x.VALOR_MATRICULA = x.VALOR_TOTAL_RECEBER = x.VALOR_RECEBIDO = x.VALOR_RECORRENTE = reais("90");
        x.ID_GALAX = bill;
        x.REQUISICAO_RECORRENTE = request;
        recurringCard(x, 2, "10/03/2020", "************1111", "Venda");
    }
    // The recurring card as its dialog hands it over: card 99, in instalments.
    static void recurringCard(ReceiptInProgress& x, int instalments, const char* due, const char* number, const char* kind)
    {
        x.CODIGO_CARTAO_RECORRENTE = QStringLiteral("99");
        x.PARCELAS_RECORRENTE = instalments;
        x.VENCIMENTO_CARTAO_RECORRENTE = QString::fromLatin1(due);
        x.NUMERO_CARTAO_RECORRENTE = QString::fromLatin1(number);
        x.TIPO_COBRANCA_RECORRENTE = QString::fromLatin1(kind);
        x.TIPO_PARCELAMENTO_RECORRENTE = QStringLiteral("Parcelada");
    }
    // The academy's account at the payment service, its id as the settings
    // hold it, and the service.
    net::FakeGateway& paymentAccount(const QString& id)
    {
        set("Sacvar2", "galaxId", id);
        set("Sacvar2", "galaxHash", QStringLiteral("hash"));
        return gateway();
    }
    // The payment service, accepting every recurring bill and its first charge
    // unless a test scripts otherwise.
    net::FakeGateway& gateway()
    {
        if (!gateway_) {
            gateway_ = std::make_unique<net::FakeGateway>();
            set("Sacvar2", "galaxUrl", gateway_->address());
            gateway_->setDefault(QStringLiteral("createPaymentBill"),
                net::FakeGateway::Reply::typed(QStringLiteral("True"), QStringLiteral("Contrato/Venda cadastrado com sucesso.")));
            gateway_->setDefault(QStringLiteral("getPaymentBillInfo"), billInfo("captured", "Capturada na Operadora"));
        }
        return *gateway_;
    }
    static net::FakeGateway::Reply billInfo(const char* status, const char* description, bool accepted = true)
    {
        return net::FakeGateway::Reply::json(
            QStringLiteral(R"({"type":%1,"paymentBill":{"transactions":[{"status":"%2","statusDescription":"%3"},)"
                           R"({"status":"captured","statusDescription":"Capturada na Operadora"}]}})")
                .arg(accepted ? QStringLiteral("true") : QStringLiteral("false"), QString::fromUtf8(status),
                    QString::fromUtf8(description))
                .toUtf8());
    }

    std::unique_ptr<net::FakeGateway> gateway_;
    std::unique_ptr<Desk> desk;
    ClockOverride clock_ { QDateTime(kDay, QTime(10, 0)) };
};

// The fee months of the member as the grid charges them.
inline void tickFee(ReceiptInProgress& r, int tab, int month, const char* value, double onTimePercent = 0)
{
    MonthCharge c;
    c.value = reais(value);
    c.base = c.value;
    if (onTimePercent > 0) {
        const Money list = c.value.percent(100 * 100 / (100 - onTimePercent), 4, Rounding::HalfEven);
        c.automatic = { onTimePercent, (list - c.value).toDouble(), 0, 0, 0 };
    }
    ASSERT_TRUE(r.tickFeeMonth(gridPosition(tab, month), c, monthPanelText(c.value)));
    r.VALOR_RECEBIDO = r.VALOR_DINHEIRO = r.VALOR_TOTAL_RECEBER;
    r.meansTicked[std::size_t(Means::Cash)] = true;
}

} // namespace qv::test
