/*
 * Lays reports out straight from a database query through QueryRows, once with a query that is
 * only bound and once with one already standing on its first row. The fixture fills a group table
 * and a product table; apart from code, name, group and price the products share their values, so
 * the expected texts can be written out in full. Results are checked on the Document itself, and
 * nothing is previewed or printed.
 */
#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/report/report.h"
#include "productlisting.h"
#include "support/dbfixture.h"

#include <QBuffer>
#include <QImage>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace queryrows_dbtest {

namespace {

using namespace qv::report;
using ::testing::ElementsAre;

class QueryRowsTest : public qv::test::DbTest {
protected:
    qv::GlobalsOverride globals;

    void SetUp() override
    {
        DbTest::SetUp();
        // Only the name of the binary column type differs between the engines, so the same tables
        // serve SQLite and PostgreSQL.
        const QString blob = engine() == qv::db::Engine::SQLite ? "BLOB" : "BYTEA";
        db().exec("CREATE TABLE RPTGRUPO (GRUPO VARCHAR(2), DESCRICAO VARCHAR(30))");
        db().exec("CREATE TABLE RPTPRODUTOS (CODIGO VARCHAR(13), DESCRICAO VARCHAR(30), GRUPO VARCHAR(2), "
                  "ULTIMO_CUSTO DOUBLE PRECISION, PRECO_VENDA NUMERIC(19,4), SALDO DOUBLE PRECISION, CADASTRO DATE, FOTO "
            + blob + ")");
        for (const auto& [group, name] : { std::pair { "01", "BEBIDAS" }, std::pair { "02", "ROUPAS" } })
            db().exec("INSERT INTO RPTGRUPO (GRUPO, DESCRICAO) VALUES (:G, :D)", { { "G", group }, { "D", name } });
        // Inserted out of order: the listing's order is the query's.
        const struct {
            // Codes are text of a fixed thirteen digits, so comparing them as text orders them as
            // numbers. 0000000000009 lies above the ranges the tests ask for and must not show up.
            const char* code;
            const char* name;
            const char* group;
            qv::Money price;
        } products[] = {
            { "0000000000003", "SUNGA", "02", qv::Money::fromCents(123450) },
            { "0000000000001", "AGUA", "01", qv::Money::fromCents(250) },
            { "0000000000004", "TOUCA", "02", qv::Money::fromCents(1990) },
            { "0000000000002", "ISOTONICO", "01", qv::Money::fromCents(600) },
            { "0000000000009", "FORA DA FAIXA", "01", qv::Money::fromCents(100) },
        };
        for (const auto& p : products)
            db().exec("INSERT INTO RPTPRODUTOS (CODIGO, DESCRICAO, GRUPO, ULTIMO_CUSTO, PRECO_VENDA, SALDO, CADASTRO, FOTO) "
                      "VALUES (:C, :D, :G, 1.5, :P, 4, :DT, :F)",
                { { "C", p.code }, { "D", p.name }, { "G", p.group }, { "P", p.price }, { "DT", QVariant(QDate(2024, 1, 31)) },
                    { "F", QVariant(QByteArray()) } });
    }
};

TEST_F(QueryRowsTest, GroupedListingOverAStreamedQuery)
{
    qv::globals().NOME_ACADEMIA = "ACADEMIA";
    // The listing looks its columns up by name, and DESCRICAO is already the product's, so the
    // group's description is renamed GRUPODESCRICAO. Sorting by group first keeps a group's rows
    // together under one header and one total.
    qv::db::Query query(db(),
        "SELECT A.CODIGO, A.DESCRICAO, A.ULTIMO_CUSTO, A.PRECO_VENDA, A.SALDO, B.GRUPO, "
        "B.DESCRICAO AS GRUPODESCRICAO "
        "FROM RPTPRODUTOS A, RPTGRUPO B "
        "WHERE (A.CODIGO >= :MINICIAL) AND (A.CODIGO <= :MFINAL) AND A.GRUPO = B.GRUPO "
        "ORDER BY B.GRUPO, A.CODIGO");
    query.bind("MINICIAL", "0000000000001").bind("MFINAL", "0000000000004");
    // Neither setStreaming nor exec is called on the query here, unlike in the next test; once
    // QueryRows has it, it must be forward-only, which suits a layout that reads the rows once, in
    // order.
    QueryRows rows(query);
    EXPECT_TRUE(query.sqlQuery().isForwardOnly());

    const Document doc = qv::test::productListing("0000000000001", "0000000000004")->layout(rows);
    ASSERT_EQ(doc.pageCount(), 1);
    QStringList detail;
    // With the page header, column header and page footer left out, what remains is the group
    // headers, the detail rows and the group totals, in the order they were laid out.
    for (const Item& item : doc.page(0).items)
        if (item.band != "pageHeader" && item.band != "columnHeader" && item.band != "pageFooter")
            detail << item.text;
    EXPECT_EQ(detail,
        (QStringList { "Grupo : 01 BEBIDAS", "0000000000001", "AGUA", "1,50", "2,50", "4", "0000000000002", "ISOTONICO", "1,50",
            "6,00", "4", "Total de Produtos : ", "2", "Grupo : 02 ROUPAS", "0000000000003", "SUNGA", "1,50", "1.234,50", "4",
            "0000000000004", "TOUCA", "1,50", "19,90", "4", "Total de Produtos : ", "2" }));
}

TEST_F(QueryRowsTest, QueryOpenedByTheWindowIsReadFromWhereItStands)
{
    QImage red(40, 60, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "JPG"));
    // Only the first product gets a photo; the second keeps the empty blob it was inserted with.
    db().exec("UPDATE RPTPRODUTOS SET FOTO = :F WHERE CODIGO = '0000000000001'", { { "F", QVariant(jpeg) } });

    qv::db::Query query(db(), "SELECT CODIGO, CADASTRO, FOTO FROM RPTPRODUTOS WHERE CODIGO <= :MFINAL ORDER BY CODIGO");
    query.bind("MFINAL", "0000000000002").setStreaming(true).exec();
    // This step has already taken the first row, so the layout must begin with the current one;
    // moving on first would lose product 0000000000001.
    ASSERT_TRUE(query.next()); // the window checks that there is something to print

    Report r("x");
    Band& d = r.detail(30);
    // The column is CODIGO: field names are matched without regard to case.
    d.field(0, 0, 40, 5, "codigo");
    d.field(50, 0, 40, 5, "CADASTRO").date();
    d.picture(100, 0, 20, 30, "FOTO").name("foto");
    QueryRows rows(query);
    const Document doc = r.layout(rows);
    EXPECT_EQ(doc.texts(), (QStringList { "0000000000001", "31/01/2024", "0000000000002", "31/01/2024" }));
    ASSERT_EQ(doc.find("foto").size(), 1u) << "an empty blob is left out";
    EXPECT_EQ(doc.find("foto")[0]->image.size(), QSize(40, 60));
}

} // namespace

} // namespace queryrows_dbtest
