#pragma once
#include "cashnames.h"
#include "cashregister/cashday.h"
#include "cashregister/receiptnumbers.h"
#include "core/clock.h"
#include "core/globals.h"
#include "platform/db/rows.h"
#include "platform/printer/fiscalprinter.h"
#include "platform/printer/virtualfiscalprinter.h"
#include "support/dbfixture.h"
#include "support/messages.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

namespace qv::test {

// A workstation's cash desk on a fresh database: workstation 1, user 99 of
// branch 01, two operators, no copies printed, the clock on a Friday.
class CashDayTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        LoginGlobals& g = globals();
        g.NUMERO_PDR = 1;
        g.USUARIO_ATUAL = "99";
        g.NOME_USUARIO_ATUAL = QStringLiteral("JOÃO");
        g.FILIAL_ATUAL = QStringLiteral("01");
        g.CONTROLE_TIPO_IMPRESSORA = 0;
        g.CONTROLE_NUMEROVIAS = 0;
        g.ENDERECO_PORTA_IMPRESSORA = QStringLiteral("0000");
        cashregister::ensureSequencialTable(db(), 1);
        for (const auto& [code, name] : { std::pair { "01", "ANA" }, std::pair { "02", "BETO" }, std::pair { "03", "CÉLIA" } })
            db::insertRow(db(), QStringLiteral("Operadores"),
                { { QStringLiteral("CODIGO"), QString::fromUtf8(code) }, { QStringLiteral("NOME"), QString::fromUtf8(name) } });
    }

    db::PostingResult open(const char* operatorText, const QDate& day, double balance = 0)
    {
        return cashregister::postOpening(db(), { day, QString::fromUtf8(operatorText), Money::fromDouble(balance) });
    }
    // Card 07: VISA, on credit, 2,5 % taken, paid in 30 days.
    void visaCard()
    {
        db::insertRow(db(), QStringLiteral("Cartao"),
            { { QStringLiteral("CODIGO"), QStringLiteral("07") }, { QStringLiteral("DESCRICAO"), QStringLiteral("VISA") },
                { QStringLiteral("DIAS_PRAZO"), 30 }, { QStringLiteral("TAXA_ADM"), 2.5 },
                { QStringLiteral("CREDITO_DEBITO"), QStringLiteral("C") } });
    }
    // A Caixa row as the postings of the day left it.
    void addRegister(int pdr, const QDate& day, const db::Values& values)
    {
        db::Values row { { QStringLiteral("PDR"), pdr }, { QStringLiteral("DATAABERTURA"), day }, { QStringLiteral("ATIVO"), 0 },
            { QStringLiteral("TERMINO"), 0 }, { QStringLiteral("OPERADOR"), QStringLiteral("01") } };
        for (const auto& v : values) {
            row.removeIf([&v](const auto& r) { return r.first == v.first; });
            row.append(v);
        }
        db::insertRow(db(), QStringLiteral("Caixa"), row);
    }
    // A posting the database refused at one write: it said so, named the
    // table, and the rows are as they were.
    void expectRefusedWrite(db::PostingResult result, const QStringList& rows, const QStringList& before, const char* detail)
    {
        EXPECT_NE(result, db::PostingResult::Committed);
        EXPECT_EQ(db().transactionDepth(), 0);
        EXPECT_EQ(rows, before);
        ASSERT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Gravando na tabela !"));
        EXPECT_EQ(messages().shown()[0].detail, QString::fromLatin1(detail));
    }
    QVariant value(const QString& sql) { return db().scalar(sql); }
    Money money(const QString& sql) { return Money::fromVariant(db().scalar(sql)); }

    // Every row of the cash tables (and of the others named), to tell that a
    // failed posting left them as they were.
    QStringList snapshot(const QStringList& more = {})
    {
        QStringList tables { QStringLiteral("Caixa"), QStringLiteral("CaixaControle"), QStringLiteral("LancamentoDiario"),
            QStringLiteral("Sangria"), QStringLiteral("Sequencial1"), QStringLiteral("Suprimento"), QStringLiteral("Formarecebe"),
            QStringLiteral("RecebimentoDiario"), QStringLiteral("CobrancaGalax") };
        return test::tableRows(db(), tables + more);
    }

    GlobalsOverride globals_;
    ClockOverride clock_ { QDateTime(QDate(2026, 12, 11), QTime(10, 0)) };
};

// Ana's till open since the Thursday with 100,00, card 07 on file, Ana at the desk.
class OpenDeskTest : public CashDayTest {
protected:
    void SetUp() override
    {
        CashDayTest::SetUp();
        visaCard();
        ASSERT_EQ(open("01 - ANA", cashdesk::kThursday, 100), db::PostingResult::Committed);
        globals().OPERADOR_ATUAL = "01";
    }
};

// While it lives the desk prints one copy of each document on a virtual
// fiscal printer keeping its journal in a folder of its own.
class FiscalDesk {
public:
    explicit FiscalDesk(LoginGlobals& g)
        : fiscal(new printer::VirtualFiscalPrinter(dir_.filePath(QStringLiteral("fiscal.txt"))))
        , installed_(std::unique_ptr<printer::FiscalPrinter>(fiscal))
    {
        g.CONTROLE_TIPO_IMPRESSORA = 1;
        g.CONTROLE_NUMEROVIAS = 1;
    }

private:
    QTemporaryDir dir_;

public:
    printer::VirtualFiscalPrinter* const fiscal;
    // Everything the printer has printed, to tell that a posting printed nothing.
    QByteArray journal() const
    {
        QFile file(fiscal->journalPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    printer::FiscalPrinterOverride installed_;
};

// The printer's coupons up to that number sold, so that it is the last one.
inline void sellCoupons(printer::VirtualFiscalPrinter& p, int coupons)
{
    for (int i = 0; i < coupons; ++i) {
        EXPECT_EQ(p.AbreCupom(QString()), 1);
        EXPECT_EQ(p.VendeItemDepartamento(QStringLiteral("9000000000006"), QStringLiteral("Mensalidade"), QStringLiteral("0500"),
                      QStringLiteral("000100000"), QStringLiteral("0001000"), QStringLiteral("0"), QStringLiteral("00000000"),
                      QStringLiteral("01"), QString()),
            1);
        EXPECT_EQ(p.IniciaFechamentoCupom(QStringLiteral("D"), QStringLiteral("%"), QStringLiteral("0000")), 1);
        EXPECT_EQ(p.EfetuaFormaPagamento(QStringLiteral("Dinheiro"), QStringLiteral("00000000010000")), 1);
        EXPECT_EQ(p.TerminaFechamentoCupom(QString()), 1);
    }
}

// While it lives the database refuses that kind of write to the table.
class RefusedWrites {
public:
    // The test says DbTest::schemaChanged() first.
    // Only the rows the condition (on NEW) picks out, when one is given.
    RefusedWrites(db::Connection& c, const QString& table, const QString& event, const QString& when = QString())
        : c_(c)
        , table_(table)
    {
        name_ = QStringLiteral("qv_refuse_%1_%2").arg(table, event).toLower();
        const QString only = when.isEmpty() ? QString() : QStringLiteral(" WHEN (%1)").arg(when);
        if (c.engine() == db::Engine::SQLite) {
            c.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3%4 BEGIN SELECT RAISE(ABORT, 'recusado'); END")
                       .arg(name_, event, table, only));
        } else {
            c.exec(QStringLiteral(
                "CREATE OR REPLACE FUNCTION qv_refuse() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'recusado'; END $$ "
                "LANGUAGE plpgsql"));
            c.exec(QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW%4 EXECUTE FUNCTION qv_refuse()")
                       .arg(name_, event, table, only));
        }
    }
    ~RefusedWrites()
    {
        c_.exec(c_.engine() == db::Engine::SQLite ? QStringLiteral("DROP TRIGGER %1").arg(name_)
                                                  : QStringLiteral("DROP TRIGGER %1 ON %2").arg(name_, table_));
    }
    RefusedWrites(const RefusedWrites&) = delete;
    RefusedWrites& operator=(const RefusedWrites&) = delete;

private:
    db::Connection& c_;
    QString table_, name_;
};

} // namespace qv::test

namespace qv::test::cashdesk {
using qv::test::messages;
using qv::test::RefusedWrites;
} // namespace qv::test::cashdesk
