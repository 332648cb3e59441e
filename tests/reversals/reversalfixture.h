#pragma once
// A member's receipt of the open cash day, for the reversal and re-issue tests.
#include "../cashregister/cashfixture.h"
#include "earlierfixture.h"
#include "members/alunoscopy.h"
#include "members/paidmonths.h"
#include "platform/printer/fiscalprinter.h"
#include "platform/printer/virtualfiscalprinter.h"
#include "reversals/samedayposting.h"
#include "support/fakegateway.h"
#include "support/hang.h"
#include "support/paymentservice.h"
#include "support/printers.h"
#include "support/told.h"

#include <QTemporaryDir>

namespace qv::test {

using namespace qv::reversals;

inline const QDate kReversalDay(2026, 12, 11);
inline const QString kReversalMember = QStringLiteral("0000000001");
inline constexpr int kReversalReceipt = 7;

// Operator 01's register open on 11/12/2026 with what the day took so far,
// and a member's receipt 7 of that day: an enrolment of 80,00, a functional
// evaluation of 60,00 and his December of 100,00, paid 150,00 in cash and
// 90,00 left pending.
class SameDayReceiptTest : public CashDayTest {
protected:
    void SetUp() override
    {
        CashDayTest::SetUp();
        ASSERT_EQ(open("01 - ANA", kReversalDay), db::PostingResult::Committed);
        db().exec(
            QStringLiteral("UPDATE Caixa SET MATRICULA = 500, MEDICA = 500, FUNCIONAL = 500, REAVALIACAOFUNCIONAL = 500, "
                           "NUTRICIONISTA = 500, MENSAL = 500, PLANO = 500, OUTROS = 500, ARMARIO = 500, ESTORNO = 10, "
                           "DINHEIRO = 500, DINHEIRO_OP = 400, CHEQUE = 500, CHEQUE_OP = 400, CARTAO = 500, CARTAO_OP = 400, "
                           "Recorrente = 500, Recorrente_OP = 400, PENDENCIA = 500, PENDENCIA_OP = 400"));
        add("Mensalidades", { { "CODIGO", "001" }, { "DESCRICAO", "MENSAL" }, { "VALOR", 100.0 } });
        add("AlunosAtivos",
            { { "MATRICULA", kReversalMember }, { "NOME", "JOSÉ" }, { "MODALIDADE", "001" }, { "PLANOS", "" },
                { "PENDENCIA", 300.0 }, { "DIA_VENCIMENTO", 10 }, { "DATA_FUNCIONAL", kReversalDay } });
        members::copyToAlunos(db(), kReversalMember);
        receipt();
    }
    void receipt()
    {
        add("Matricula",
            { { "MATRICULA", kReversalMember }, { "DATA_PAGTO", kReversalDay }, { "OPERADOR", "01" }, { "VALOR_MATRICULA", 80.0 },
                { "NumeroSequencial", kReversalReceipt } });
        add("Funcional",
            { { "MATRICULA", kReversalMember }, { "DATA_PAGTO", kReversalDay }, { "OPERADOR", "01" }, { "VALOR_FUNCIONAL", 60.0 },
                { "NumeroSequencial", kReversalReceipt } });
        add("AgendadoFuncional",
            { { "MATRICULA", kReversalMember }, { "DATA", kReversalDay.addDays(2) }, { "HORA", "10:00" },
                { "NumeroSequencial", kReversalReceipt } });
        month(kReversalMember, 12, 100);
        payment("D", 150);
        payment("P", 90);
        add("Pendencia",
            { { "MATRICULA", kReversalMember }, { "DATA", kReversalDay }, { "OPERADOR", "01" }, { "VALOR", 90.0 },
                { "NumeroSequencial", kReversalReceipt } });
    }
    QStringList rows(const QString& sql) { return queryRows(db(), sql); }
    // No reversal kept and no call to the service written down yet, and the
    // day's receipt back if a reversal took it.
    void noReversalYet()
    {
        db().exec(QStringLiteral("DELETE FROM Estorno"));
        db().exec(QStringLiteral("DELETE FROM LancamentoDiario WHERE OPERACAO LIKE 'ESTORNO%'"));
        db().exec(QStringLiteral("DELETE FROM GalaxPayDiario"));
        if (count("Matricula") == 0)
            receipt();
    }
    // No card row nor its record, and no month but the day's receipt's:
    // a bill's rows are written anew.
    void noCardRows()
    {
        db().exec(QStringLiteral("DELETE FROM CobrancaGalax"));
        db().exec(QStringLiteral("DELETE FROM Formarecebe"));
        for (const char* table : { "RECEB", "RecebAtividade" })
            db().exec(
                QStringLiteral("DELETE FROM %1 WHERE NumeroSequencial <> %2").arg(QLatin1String(table)).arg(kReversalReceipt));
    }

    void add(const char* table, const QList<QPair<const char*, QVariant>>& values)
    {
        db::Values v;
        for (const auto& [column, value] : values)
            v.append({ QString::fromLatin1(column), value });
        db::insertRow(db(), QString::fromLatin1(table), v);
    }
    // A bill's row is charged for the month of its instalment, counted from
    // the receipt's (a row naming none: the receipt's), unless told another.
    void payment(const char* kind, double value, const QVariant& idGalax = QVariant(), const char* operacao = "RECEBIMENTOS",
        const QVariant& parcela = QVariant(), const QDate& capture = QDate())
    {
        const bool card = QLatin1String(kind) == QLatin1String("A");
        const QDate charged = capture.isValid() ? capture : kReversalDay.addMonths(qMax(parcela.toInt(), 1) - 1);
        add("Formarecebe",
            { { "MATRICULA", kReversalMember }, { "DATA_PAGTO", kReversalDay }, { "OPERADOR", "01" }, { "OPERACAO", operacao },
                { "TIPO_RECEBIMENTO", kind }, { "VALOR", value }, { "VALOR_CARTAO", card ? QVariant(value) : QVariant() },
                { "NumeroSequencial", kReversalReceipt }, { "IdGalax", idGalax }, { "NumParcelasGalax", parcela },
                { "DataCapturaGalax", idGalax.isNull() ? QVariant() : QVariant(charged) } });
    }
    // A month paid on the receipt: its RECEBE month, RECEB and activity rows.
    void month(const QString& member, int m, double value)
    {
        members::ensureYearRow(db(), member, 2026, QStringLiteral("01"));
        members::writeMonth(db(), member, 2026, m,
            { QStringLiteral("11/12/2026"), Money::fromDouble(value), kReversalReceipt, QStringLiteral("01"),
                QStringLiteral("01"), QStringLiteral("99") });
        add("RECEB",
            { { "MATRICULA", member }, { "ANO", "2026" }, { "MES", members::monthText(m) }, { "DATA", kReversalDay },
                { "VALOR", value }, { "VALOR_CADASTRO", value }, { "DESCONTO", 0.0 }, { "ACRESCIMO", 0.0 }, { "OPERADOR", "01" },
                { "NumeroSequencial", kReversalReceipt }, { "MODALIDADE", "001" }, { "DESCRICAO", "MENSAL" } });
        add("RecebAtividade",
            { { "MATRICULA", member }, { "ANO", "2026" }, { "MES", members::monthText(m) }, { "DATA", kReversalDay },
                { "VALOR", value }, { "OPERADOR", "01" }, { "NumeroSequencial", kReversalReceipt } });
    }

    // The window's search of the member's receipt and its dependants.
    static void search(db::Connection& c, SameDayReversal& r, ReceiptDependants& d)
    {
        r = SameDayReversal();
        r.MATRICULA_ESTORNO = kReversalMember;
        r.DATA_CAIXA = kReversalDay;
        r.OPERADOR_ATUAL = QStringLiteral("01");
        EXPECT_TRUE(PROCURA_RECEBIMENTOS(c, r));
        EXPECT_TRUE(VERIFICA_DEPENDENTES(c, r.key(), r.SEQUENCIAL_ESTORNADO, r.VALOR_MENSAL, d));
        r.VALOR_TOTAL += d.PCurTotalMensal + d.PCurTotalPlanos;
    }
    // The reversal of what the search found; the voucher goes to print.
    static ReversalOutcome confirm(db::Connection& c, SameDayReversal& r, const ReceiptDependants& d, const ReversalDesk& desk,
        const std::function<bool(const printing::FeeReceipt&)>& print, int gatewayTimeoutMs = test::kHangMs)
    {
        SameDayReversalPosting posting(c, r, d, desk);
        posting.print = print;
        posting.gatewayTimeoutMs = gatewayTimeoutMs;
        return test::told(posting.LIBERADO_ESTORNO());
    }
    ReversalOutcome reverse(ReversalDesk desk = {})
    {
        search(db(), r, d);
        messages().clear();
        return confirm(
            db(), r, d, desk,
            [this](const printing::FeeReceipt& v) {
                printed << v;
                return printerWorks;
            },
            gatewayTimeoutMs);
    }

    Money caixa(const char* column) { return money(QStringLiteral("SELECT %1 FROM Caixa").arg(QLatin1String(column))); }
    int count(const char* table) { return value(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(); }
    QStringList everything() { return snapshot(reversalTables()); }

    // The gateway's stand-in, named in the academy's settings.
    net::FakeGateway& fakeGateway() { return fakeGatewayIn(db(), fake_); }
    // The receipt paid by the gateway's recurring card under bill
    // 1202612111000, in its instalments 1 and 2 (December and January),
    // with a dependant charged with it; the service, unless another stands
    // in, tells of the bill's two transactions 11 and 12.
    void gatewayReceipt()
    {
        db().exec(QStringLiteral("DELETE FROM Formarecebe"));
        db().exec(QStringLiteral("DELETE FROM RecorrenteDependentes"));
        for (int instalment : { 1, 2 })
            payment("A", 120, QStringLiteral("1202612111000"), "RECEBIMENTOS", instalment);
        fakeGateway().setDefault(QStringLiteral("getPaymentBillInfo"),
            billInfo({ { QStringLiteral("11"), 1, QStringLiteral("captured"), kReversalDay, QStringLiteral("120.00") },
                { QStringLiteral("12"), 2, QStringLiteral("notSend"), kReversalDay.addMonths(1), QStringLiteral("120.00") } }));
        add("RecorrenteDependentes", { { "IdGalax", "1202612111000" }, { "MATRICULA", "0000000002" } });
        add("RecorrenteDependentes", { { "IdGalax", "1202600000000" }, { "MATRICULA", "0000000003" } });
    }
    // A fiscal printer whose last coupon is the receipt's number.
    printer::VirtualFiscalPrinter& fiscalPrinter(int coupons)
    {
        fiscal_.reset();
        auto* p = new printer::VirtualFiscalPrinter(fiscalDir_.filePath(QStringLiteral("fiscal%1.txt").arg(++printers_)));
        fiscal_ = std::make_unique<printer::FiscalPrinterOverride>(std::unique_ptr<printer::FiscalPrinter>(p));
        sellCoupons(*p, coupons);
        globals().CONTROLE_TIPO_IMPRESSORA = 1;
        return *p;
    }

    SameDayReversal r;
    ReceiptDependants d;
    std::unique_ptr<net::FakeGateway> fake_;
    QTemporaryDir fiscalDir_;
    std::unique_ptr<printer::FiscalPrinterOverride> fiscal_;
    int printers_ = 0;
    QList<printing::FeeReceipt> printed;
    bool printerWorks = true;
    int gatewayTimeoutMs = test::kHangMs; // each call's limit, one only a hang reaches; 0: the client's own
};

} // namespace qv::test
