/*
 * Prepares the data and the steps that the shop's tests share, on top of a cash register fixture
 * passed as Base. SetUp adds the products, the card and the member, then opens the register. After
 * that a test builds a sale with sale(), splits its payment with payCash() or by hand, and hands
 * both to post(), which collects the receipts in printed. The checks then read the tables through
 * stock(), value() or shopSnapshot().
 */
#pragma once
// A cash desk with an open register, products, a card operator and a member,
// for the shop's tests.
#include "../cashregister/windowfixture.h"

#include "settingsdata/parameterrow.h"
#include "shop/shopposting.h"
#include "shop/shopsale.h"
#include "support/told.h"

namespace qv::test {

inline const QDate kFriday(2024, 3, 1);
inline const QString kMember = QStringLiteral("0000000015");

inline Money reais(double value)
{
    return Money::fromDouble(value);
}

// Base is a template parameter so that the same helpers serve tests with and without windows.
// Names from a dependent base are not found unqualified, hence the using lines and the Base::
// prefixes.
template <class Base> class ShopFixture : public Base {
protected:
    using Base::db;
    using Base::open;
    using Base::snapshot;
    using Base::value;
    void SetUp() override
    {
        Base::SetUp();
        addProduct("0000000000123", "CAMISETA", "01", 10, 10.0);
        addProduct("0000000000124", "GARRAFA", "02", 5, 20.0);
        Base::visaCard();
        // The member stands in both tables with no debt, because a pending sale updates PENDENCIA
        // in each.
        for (const QString& table : { QStringLiteral("AlunosAtivos"), QStringLiteral("Alunos") })
            db::insertRow(db(), table,
                { { QStringLiteral("MATRICULA"), kMember }, { QStringLiteral("NOME"), QStringLiteral("MARIA JOSÉ") },
                    { QStringLiteral("PENDENCIA"), 0.0 } });
        setSetting(settingsdata::ParameterTable::Sacvar2, "LIMITE_PENDENCIA", 1000.0);
        // ASSERT_EQ leaves SetUp on failure, so the operator is set only once the register is
        // open.
        ASSERT_EQ(open("01 - ANA", kFriday, 0), db::PostingResult::Committed);
        globals().OPERADOR_ATUAL = "01";
    }
    void addProduct(const char* code, const char* name, const char* group, double saldo, double price)
    {
        db::insertRow(db(), QStringLiteral("Produtos"),
            { { QStringLiteral("CODIGO"), QString::fromLatin1(code) }, { QStringLiteral("DESCRICAO"), QString::fromUtf8(name) },
                { QStringLiteral("GRUPO"), QString::fromLatin1(group) }, { QStringLiteral("SALDO"), saldo },
                { QStringLiteral("VENDAS"), 0.0 }, { QStringLiteral("PRECO_VENDA"), price } });
    }
    void setSetting(settingsdata::ParameterTable t, const char* column, const QVariant& value)
    {
        // Table and column names cannot be bound as parameters, so only the value is. Without a
        // WHERE the update reaches every row of the table.
        db().exec(QStringLiteral("UPDATE %1 SET %2 = :V").arg(settingsdata::tableName(t), QString::fromLatin1(column)),
            { { QStringLiteral(":V"), value } });
    }
    // The code may be short, as 123 becomes 0000000000123, but the product must exist, since the
    // result is dereferenced unchecked.
    shop::Product product(const char* code) { return *shop::findProduct(db(), shop::productCode(QString::fromLatin1(code)), {}); }
    // A sale of these lines (code, quantity).
    shop::ShopSale sale(const QList<QPair<const char*, int>>& lines)
    {
        shop::ShopSale s;
        s.clear();
        // Lines go in without quantityRefusal, so a test that sells more than the 10 or 5 in stock
        // must raise SALDO itself.
        for (const auto& [code, quantity] : lines)
            s.addLine(product(code), quantity);
        return s;
    }
    // The split of that sale paid all in cash.
    static void payCash(shop::ShopPayment& pay, const Money& total)
    {
        // The order matters: the amount received comes first, then the means is ticked, then its
        // part is confirmed. One part equal to the total completes the split.
        pay.start(total, kFriday, reais(1000));
        EXPECT_EQ(pay.takeReceived(total.toEditText()), std::nullopt);
        EXPECT_EQ(pay.tick(shop::Means::Cash), std::nullopt);
        EXPECT_EQ(pay.confirm(total.toEditText()), std::nullopt);
        EXPECT_TRUE(pay.complete());
    }
    db::PostingResult post(const shop::ShopSale& s, const shop::ShopPayment& pay, bool printOk = true)
    {
        shop::SalePosting posting(db(), s, pay);
        posting.print = [this, printOk](const printing::ShopSale& r) {
            printed.append(r);
            return printOk;
        };
        const db::PostingResult result = test::told(posting.post());
        // The receipt is printed only after the commit, so a refused posting leaves printed as it
        // was.
        if (result == db::PostingResult::Committed)
            test::told(posting.printAfterCommit());
        return result;
    }
    double stock(const char* code, const char* column = "SALDO")
    {
        // The code goes into the SQL as given, so it needs all 13 digits here.
        return value(QStringLiteral("SELECT %1 FROM Produtos WHERE CODIGO = '%2'")
                         .arg(QString::fromLatin1(column), QString::fromLatin1(code)))
            .toDouble();
    }
    QStringList shopSnapshot()
    {
        return snapshot({ QStringLiteral("Produtos"), QStringLiteral("Vendas"), QStringLiteral("Pendencia"),
            QStringLiteral("AlunosAtivos"), QStringLiteral("Alunos") });
    }

    // Grows with each printed receipt of a test; clear it before checking one posting alone.
    QList<printing::ShopSale> printed;
};

using ShopTest = ShopFixture<CashDayTest>;
using ShopWindowTest = ShopFixture<CashWindowTest>;

} // namespace qv::test

// The names every test file of the shop works with; a file says
// `using namespace qv::test::shopdesk;` inside its own namespace.
namespace qv::shop {
}
namespace qv::test::shopdesk {
using namespace qv;
using namespace qv::shop;
using qv::test::kFriday;
using qv::test::kMember;
using qv::test::messages;
using qv::test::reais;
using qv::test::RefusedWrites;
} // namespace qv::test::shopdesk
