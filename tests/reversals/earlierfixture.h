#pragma once
// Receipts of earlier cash days, for the back office's reversal tests.
#include "../cashregister/cashfixture.h"
#include "core/dates.h"
#include "members/alunoscopy.h"
#include "members/paidmonths.h"
#include "reversals/earlierdaymodel.h"
#include "support/fakegateway.h"
#include "support/paymentservice.h"

#include <memory>
#include <optional>

namespace qv::test {

inline const QDate kBackOfficeDay(2026, 12, 11); // the newest register's day
inline const QDate kEarlierDay = kBackOfficeDay.addDays(-2); // the receipt's
inline const QString kEarlierMember = QStringLiteral("0000000001");
inline constexpr int kEarlierReceipt = 4;

// The gateway's stand-in, started once and named in the academy's settings.
inline net::FakeGateway& fakeGatewayIn(db::Connection& c, std::unique_ptr<net::FakeGateway>& fake)
{
    if (!fake) {
        fake = std::make_unique<net::FakeGateway>();
        const QString set = QStringLiteral("galaxUrl = '%1', galaxId = '123', galaxHash = 'segredo'").arg(fake->address());
        if (c.exec(QStringLiteral("UPDATE Sacvar2 SET ") + set) == 0) {
            c.exec(QStringLiteral("INSERT INTO Sacvar2 (galaxUrl) VALUES ('')"));
            c.exec(QStringLiteral("UPDATE Sacvar2 SET ") + set);
        }
    }
    return *fake;
}

// Writes the rows of one receipt of operator 02 on kEarlierDay, or on the day given.
class EarlierReceiptRows {
public:
    explicit EarlierReceiptRows(
        db::Connection& c, QString member = kEarlierMember, int number = kEarlierReceipt, QDate day = kEarlierDay)
        : c_(c)
        , member_(std::move(member))
        , number_(number)
        , day_(day)
    {
    }
    void add(const char* table, const QList<QPair<const char*, QVariant>>& values)
    {
        db::Values v;
        for (const auto& [column, value] : values)
            v.append({ QString::fromLatin1(column), value });
        db::insertRow(c_, QString::fromLatin1(table), v);
    }
    void member(const char* name, const char* table = "AlunosAtivos", double pendencia = 0)
    {
        add(table,
            { { "MATRICULA", member_ }, { "NOME", name }, { "MODALIDADE", "001" }, { "PLANOS", "" }, { "PENDENCIA", pendencia },
                { "DATA_FUNCIONAL", day_ } });
        if (QLatin1String(table) == QLatin1String("AlunosAtivos"))
            members::copyToAlunos(c_, member_);
    }
    // A payment row; due on the receipt's day unless told. A bill's row is
    // charged for the month of its instalment, counted from the receipt's
    // (a row naming none: the receipt's), unless told another.
    void payment(const char* kind, double value, const QDate& due = QDate(), const QVariant& idGalax = QVariant(),
        const QVariant& parcela = QVariant(), const QDate& capture = QDate())
    {
        const bool card = QLatin1String(kind) == QLatin1String("A");
        const QDate charged = capture.isValid() ? capture : day_.addMonths(qMax(parcela.toInt(), 1) - 1);
        add("Formarecebe",
            { { "MATRICULA", member_ }, { "DATA_PAGTO", QDateTime(day_, QTime(18, 30)) }, { "OPERADOR", "02" },
                { "OPERACAO", "RECEBIMENTOS" }, { "TIPO_RECEBIMENTO", kind }, { "VALOR", value },
                { "VALOR_CARTAO", card ? QVariant(value) : QVariant() }, { "VALOR_RPS", value },
                { "DATA_VENCIMENTO", due.isValid() ? due : day_ }, { "NumeroSequencial", number_ }, { "PDR", 1 },
                { "IdGalax", idGalax }, { "NumParcelasGalax", parcela },
                { "DataCapturaGalax", idGalax.isNull() ? QVariant() : QVariant(charged) } });
    }
    void enrolment(double value)
    {
        add("Matricula",
            { { "MATRICULA", member_ }, { "DATA_PAGTO", day_ }, { "OPERADOR", "02" }, { "VALOR_MATRICULA", value },
                { "NumeroSequencial", number_ } });
    }
    // Months of a plan (plan code given) or of the monthly fee, from January 2027 unless told.
    void months(int count, double value, const char* plan = "003", const QVariant& idGalax = QVariant(),
        const QDate& first = QDate(2027, 1, 1))
    {
        for (int i = 0; i < count; ++i) {
            const QDate at = first.addMonths(i);
            const int year = at.year(), month = at.month();
            members::ensureYearRow(c_, member_, year, QStringLiteral("01"));
            members::writeMonth(c_, member_, year, month,
                { formatDate(day_), Money::fromDouble(value), number_, QStringLiteral("02"), QStringLiteral("02"),
                    QStringLiteral("99") });
            add("RECEB",
                { { "MATRICULA", member_ }, { "ANO", QString::number(year) }, { "MES", members::monthText(month) },
                    { "DATA", day_ }, { "VALOR", value }, { "VALOR_CADASTRO", value }, { "DESCONTO", 0.0 }, { "ACRESCIMO", 0.0 },
                    { "OPERADOR", "02" }, { "NumeroSequencial", number_ },
                    { "PLANO", plan ? QVariant(QString::fromLatin1(plan)) : QVariant() },
                    { "MODALIDADE", plan ? QVariant() : QVariant(QStringLiteral("001")) },
                    { "DESCRICAO", plan ? "ANUAL" : "MENSAL" }, { "IdGalax", idGalax } });
            add("RecebAtividade",
                { { "MATRICULA", member_ }, { "ANO", QString::number(year) }, { "MES", members::monthText(month) },
                    { "DATA", day_ }, { "VALOR", value }, { "OPERADOR", "02" }, { "NumeroSequencial", number_ } });
        }
    }

private:
    db::Connection& c_;
    QString member_;
    int number_;
    QDate day_;
};

// Every table a reversal writes.
// A member's bill of 24 monthly transactions at the service, the 24th of
// this December: how his card rows name their instalments, and what the
// reversal of December's receipt, then of November's, gives back.
enum class Naming {
    OneToN, // as the desk and the service's months write them
    AllOne, // every row naming the first
    OwnNone, // the reversed receipts' rows naming none
};
struct OwnMonthCase {
    const char* what;
    Naming naming;
    bool twoOfItsMonth; // the service holds another transaction paid days before December's row, at its value
    QStringList givenBack; // by the first reversal, then by the second; none: refused
};
inline const OwnMonthCase kOwnMonthCases[] = {
    { "rows numbered 1 to 24", Naming::OneToN, false, { QStringLiteral("124"), QStringLiteral("123") } },
    { "every row naming instalment 1", Naming::AllOne, false, { QStringLiteral("124"), QStringLiteral("123") } },
    { "its rows naming none", Naming::OwnNone, false, { QStringLiteral("124"), QStringLiteral("123") } },
    { "two transactions of its month", Naming::AllOne, true, {} },
};
// The case's bill: 24 monthly transactions from `first`, and another paid
// at its value three days before the last when the case says so.
inline PaymentService::Bill ownMonthBill(const OwnMonthCase& c, const QString& id, const QDate& first, const QString& value)
{
    PaymentService::Bill b = PaymentService::Bill::monthly(id, first, 24, value);
    if (c.twoOfItsMonth)
        b.transactions << PaymentService::Transaction { QStringLiteral("199"), 25, QStringLiteral("captured"),
            first.addMonths(23).addDays(-3), value };
    return b;
}
// The instalment the row of the k-th month names (23 and 24: the reversed receipts').
inline QVariant namedInstalment(Naming n, int k)
{
    if (n == Naming::OwnNone && k >= 23)
        return QVariant();
    return QVariant(n == Naming::OneToN ? k : 1);
}

inline QStringList reversalTables()
{
    return { QStringLiteral("Matricula"), QStringLiteral("Funcional"), QStringLiteral("AgendadoFuncional"),
        QStringLiteral("RECEBE"), QStringLiteral("RECEB"), QStringLiteral("RecebAtividade"), QStringLiteral("Pendencia"),
        QStringLiteral("AlunosAtivos"), QStringLiteral("Alunos"), QStringLiteral("Estorno"), QStringLiteral("Trancamento"),
        QStringLiteral("HistoricoTrancamento"), QStringLiteral("OutrosReceb"), QStringLiteral("RecebArmario"),
        QStringLiteral("RecorrenteDependentes") };
}

// Workstation 2's register of kBackOfficeDay is the newest, still open; the
// back office's model and a receipt's rows over the test database.
class EarlierDayDeskTest : public CashDayTest {
protected:
    void SetUp() override
    {
        CashDayTest::SetUp();
        addRegister(2, kBackOfficeDay, { { QStringLiteral("ATIVO"), 1 }, { QStringLiteral("OPERADOR"), QStringLiteral("03") } });
        rows_.emplace(db());
        model_.emplace(db());
    }
    EarlierReceiptRows& rows() { return *rows_; }
    reversals::EarlierDayModel& model() { return *model_; }

    std::optional<EarlierReceiptRows> rows_;
    std::optional<reversals::EarlierDayModel> model_;
};

} // namespace qv::test
