#pragma once
// Receipts of earlier cash days, for the back office's reversal tests.
#include "../cashregister/cashfixture.h"
#include "core/dates.h"
#include "members/alunoscopy.h"
#include "members/paidmonths.h"
#include "reversals/earlierdaymodel.h"
#include "support/fakegateway.h"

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
    // A payment row; due on the receipt's day unless told.
    void payment(const char* kind, double value, const QDate& due = QDate(), const QVariant& idGalax = QVariant(),
        const QVariant& parcela = QVariant())
    {
        const bool card = QLatin1String(kind) == QLatin1String("A");
        add("Formarecebe",
            { { "MATRICULA", member_ }, { "DATA_PAGTO", QDateTime(day_, QTime(18, 30)) }, { "OPERADOR", "02" },
                { "OPERACAO", "RECEBIMENTOS" }, { "TIPO_RECEBIMENTO", kind }, { "VALOR", value },
                { "VALOR_CARTAO", card ? QVariant(value) : QVariant() }, { "VALOR_RPS", value },
                { "DATA_VENCIMENTO", due.isValid() ? due : day_ }, { "NumeroSequencial", number_ }, { "PDR", 1 },
                { "IdGalax", idGalax }, { "NumParcelasGalax", parcela } });
    }
    void enrolment(double value)
    {
        add("Matricula",
            { { "MATRICULA", member_ }, { "DATA_PAGTO", day_ }, { "OPERADOR", "02" }, { "VALOR_MATRICULA", value },
                { "NumeroSequencial", number_ } });
    }
    // Months of a plan (plan code given) or of the monthly fee, from January 2027.
    void months(int count, double value, const char* plan = "003", const QVariant& idGalax = QVariant())
    {
        for (int i = 0; i < count; ++i) {
            const int year = 2027 + i / 12, month = 1 + i % 12;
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
