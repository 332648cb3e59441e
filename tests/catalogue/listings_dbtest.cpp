/*
 * Tests that run catalogue registers and query windows against a test database and compare the
 * listings they produce with known rows. Tables of cases pair a window with the row to insert and
 * the texts expected in its report. The first test goes through the register: Consultar opens a
 * modal query window, which lists, returns and leaves the register with a given caption. The
 * second builds the query window directly and narrows its range to a single code. In both,
 * report::OutputOverride collects the jobs, and the assertions read the finished documents from
 * it.
 */
#include "registerfixture.h"

#include "platform/report/output.h"

#include <QApplication>
#include <QTableView>
#include <QTimer>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace listings_dbtest {

namespace {

// Every register opens on its table, and its query window lists a range of it.
class Listings : public RegisterTest { };

// Walks one register at a time through opening, Consultar, a preview of the full range and
// "Retorna". The rows stay in the database from one case to the next, while the windows are made
// anew.
TEST_F(Listings, EachRegisterListsItsRows)
{
    struct Case {
        ui::RegisterConfig (*window)();
        ui::QueryConfig (*query)();
        const char* row; // the row the listing shows
        QStringList printed; // besides the row's texts
        const char* browseCaption; // the register's caption after the query's "Retorna"
    };
    // The expected texts are the formatted values, not the stored ones: 1200 must come out as
    // 1.200,00, 35.5 as 35,50 and a discount of 10 as 10,000. The cards case inserts an account
    // and no card, so RECORRENTE with its 30 and 0,00 has to be there without this test adding it.
    const Case cases[] = {
        { catalogue::plansRegister, catalogue::plansQuery,
            "INSERT INTO Planos (CODIGO, DESCRICAO, MESES, NUMERO, VALOR) VALUES ('003', 'ANUAL', 12, 2, 1200)",
            { "Consulta de Planos", "Plano", "Nº de Meses", "ANUAL", "12", "1.200,00" }, "Planos" },
        { catalogue::accountsRegister, catalogue::accountsQuery,
            "INSERT INTO Conta (CONTACORRENTE, NUMEROBANCO, NOMEBANCO, AGENCIA) VALUES ('123456789012345', '341', 'ITAU', "
            "'0650')",
            { "Consulta de Conta Corrente", "Agência", "123456789012345", "ITAU", "0650" }, "Conta Corrente" },
        { catalogue::eventsRegister, catalogue::eventsQuery,
            "INSERT INTO Eventos (CODIGO, DESCRICAO, TIPO) VALUES ('02', 'DEVOLUCAO', 'C')",
            { "Consulta de Eventos", "Tipo (Crédito/Débito)", "DEVOLUCAO", "C" }, "Eventos" },
        { catalogue::groupsRegister, catalogue::groupsQuery, "INSERT INTO Grupo (GRUPO, DESCRICAO) VALUES ('04', 'BOTIQUE')",
            { "Consulta de Grupos", "Descrição", "04", "BOTIQUE" }, "Grupos" },
        { catalogue::cardsRegister, catalogue::cardsQuery, "INSERT INTO Conta (CONTACORRENTE, NOMEBANCO) VALUES ('1', 'ITAU')",
            { "Consulta de Cartões", "Taxa Adm. %", "RECORRENTE", "30", "0,00" }, "Cartão" },
        { catalogue::suppliersRegister, catalogue::suppliersQuery,
            "INSERT INTO Fornecedor (CODIGO, FANTASIA, RAZAO, ENDERECO, TELEFONE, CONTATO) "
            "VALUES ('0007', 'DINOSAN', 'DINOSAN LTDA', 'RUA A, 1', '2122223333', 'ANA')",
            { "Consulta de Fornecedores", "Endereço", "DINOSAN", "ANA", "2122223333", "RUA A, 1" }, "Fornecedor" },
        { catalogue::agreementsRegister, catalogue::agreementsQuery,
            "INSERT INTO Convenio (CODIGO, DESCRICAO, DESCONTO) VALUES ('05', 'CEDAE', 10)",
            { "Consulta de Convênio", "Desconto (%)", "CEDAE", "10,000" }, "CONVENIO" },
        { catalogue::otherItemsRegister, catalogue::otherItemsQuery,
            "INSERT INTO Outros (CODIGO, DESCRICAO, VALOR, Parc_Meses) VALUES ('012', 'ARMARIO', 35.5, 1)",
            { "Consulta de Outros Recebimentos", "Valor", "ARMARIO", "35,50" }, "Outros Recebimentos" },
    };
    report::OutputOverride output;
    globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CENTRAL");
    for (const Case& c : cases) {
        db().exec(QString::fromUtf8(c.row));
        // Cleared before the window opens, so that the emptiness check below covers this
        // register's opening alone.
        messages().clear();
        ui::RegisterConfig config = c.window();
        const auto query = c.query;
        // The query function is captured by value, because the callback is stored in the config
        // and runs later, from inside the click on Consultar. The register is passed as the query
        // window's parent.
        config.queryWindow = [this, query](ui::RegisterWindow& w) { return new ui::QueryWindow(db(), query(), &w); };
        auto w = open(config);
        EXPECT_TRUE(messages().shown().isEmpty()) << c.printed.first().toStdString();
        EXPECT_GT(w->rowCount(), 0);
        EXPECT_NE(w->findChild<QTableView*>(QStringLiteral("DBG") + w->config().entity), nullptr);

        // Consultar: the whole table, previewed, then "Retorna".
        QStringList texts;
        // The click on SBCONSULTAR does not return while the modal window is up, so the steps
        // inside that window are queued first and run from its event loop. Capturing locals by
        // reference works because they outlive that click. A failed ASSERT in here leaves only the
        // lambda, not the test.
        QTimer::singleShot(0, [&] {
            auto* q = qobject_cast<ui::QueryWindow*>(QApplication::activeModalWidget());
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(w->windowTitle(), config.captionQuery);
            // An empty first code stands for the first row and an empty last code for the last
            // row, so the range becomes the whole table whatever rows it started with.
            type(*q, "EDTCODIGOINICIAL", QString());
            type(*q, "EDTCODIGOFINAL", QString());
            q->VIDEO_IMPRESSORA(QStringLiteral("V"));
            // The texts are copied out for the checks after the click. With no job there is no
            // last document to read, and the empty list then makes those checks fail.
            if (!output->jobs.empty())
                texts = output->last().texts();
            click(*q, "BBNRETORNA");
        });
        click(*w, "SBCONSULTAR");
        // QStringList::contains compares whole entries, so an expected text must be a complete
        // printed item; "ITAU" inside a longer item would not count.
        for (const QString& text : c.printed)
            EXPECT_TRUE(texts.contains(text)) << c.printed.first().toStdString() << ": " << text.toStdString();
        EXPECT_TRUE(texts.contains(QStringLiteral("ACADEMIA CENTRAL")));
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(c.browseCaption));
    }
    // The jobs pile up over the loop, one per case. A case that printed nothing would have read
    // the previous case's document above, and this count exposes it.
    EXPECT_EQ(output->jobs.size(), std::size(cases));
}

// Gives the same code as both ends of the range, so the header must show that code twice, with "à"
// between as an item of its own.
TEST_F(Listings, EveryListingIsTitledAndShowsItsRange)
{
    struct Case {
        ui::QueryConfig (*query)();
        const char* row; // besides the rows the database starts with
        const char* code;
        const char* title;
    };
    const Case cases[] = {
        { catalogue::operatorsQuery, "INSERT INTO Operadores (CODIGO, NOME) VALUES ('01', 'ANA')", "01",
            "Consulta de Operadores" },
        { catalogue::activitiesQuery, "INSERT INTO Atividades (CODIGO, DESCRICAO, VALOR) VALUES ('02', 'NATACAO', 0)", "02",
            "Consulta de Atividades" },
        { catalogue::feeTypesQuery, "INSERT INTO Mensalidades (CODIGO, DESCRICAO, NUMERO, VALOR) VALUES ('003', 'MENSAL', 1, 80)",
            "003", "Consulta de Mensalidades" },
        { catalogue::plansQuery,
            "INSERT INTO Planos (CODIGO, DESCRICAO, MESES, NUMERO, VALOR) VALUES ('004', 'ANUAL', 12, 2, 1200)", "004",
            "Consulta de Planos" },
        { catalogue::accountsQuery, "INSERT INTO Conta (CONTACORRENTE, NOMEBANCO) VALUES ('123456789012345', 'ITAU')",
            "123456789012345", "Consulta de Conta Corrente" },
        { catalogue::productsQuery,
            "INSERT INTO Produtos (CODIGO, DESCRICAO, GRUPO, PRECO_VENDA) VALUES ('7891234567890', 'AGUA', '06', 3.5)",
            "7891234567890", "Consulta de Produtos" },
        { catalogue::eventsQuery, "INSERT INTO Eventos (CODIGO, DESCRICAO, TIPO) VALUES ('07', 'DEVOLUCAO', 'C')", "07",
            "Consulta de Eventos" },
        { catalogue::groupsQuery, "INSERT INTO Grupo (GRUPO, DESCRICAO) VALUES ('06', 'BEBIDAS')", "06", "Consulta de Grupos" },
        { catalogue::cardsQuery, "INSERT INTO Cartao (CODIGO, DESCRICAO, DIAS_PRAZO, TAXA_ADM) VALUES ('08', 'VISA', 30, 2)",
            "08", "Consulta de Cartões" },
        { catalogue::suppliersQuery, "INSERT INTO Fornecedor (CODIGO, FANTASIA) VALUES ('0009', 'DINOSAN')", "0009",
            "Consulta de Fornecedores" },
        { catalogue::classesQuery, "INSERT INTO Turma (CODIGO, DESCRICAO, MAXIMO) VALUES ('T10', 'HIDRO', 10)", "T10",
            "Consulta de Turmas" },
        { catalogue::agreementsQuery, "INSERT INTO Convenio (CODIGO, DESCRICAO, DESCONTO) VALUES ('11', 'CEDAE', 10)", "11",
            "Consulta de Convênio" },
        { catalogue::otherItemsQuery,
            "INSERT INTO Outros (CODIGO, DESCRICAO, VALOR, Parc_Meses) VALUES ('012', 'ARMARIO', 35.5, 1)", "012",
            "Consulta de Outros Recebimentos" },
    };
    report::OutputOverride output;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        db().exec(QString::fromUtf8(c.row));
        // Built without a register behind it and shown modelessly, so no timer is needed to reach
        // its edits.
        ui::QueryWindow q(db(), c.query());
        q.show();
        // The first code goes in before the last, since the last edit stays disabled until the
        // first is filled.
        type(q, "EDTCODIGOINICIAL", QString::fromLatin1(c.code));
        type(q, "EDTCODIGOFINAL", QString::fromLatin1(c.code));
        q.VIDEO_IMPRESSORA(QStringLiteral("V"));
        ASSERT_FALSE(output->jobs.empty());
        const report::Document& doc = output->last();
        // The title names the PDF and heads every page; the range line follows it.
        EXPECT_EQ(doc.title(), QString::fromUtf8(c.title));
        // Reads the first item of that name. A missing item gives an empty string, which lets the
        // same comparison cover a header without a range line.
        const auto text = [&doc](const char* name) {
            const auto items = doc.find(QString::fromLatin1(name));
            return items.empty() ? QString() : items.front()->text;
        };
        EXPECT_EQ(text("QRLBLTITULO"), QString::fromUtf8(c.title));
        // The classes listing's header has no range line.
        const bool ranged = c.query != catalogue::classesQuery;
        EXPECT_EQ(text("QRLBLINICIAL"), ranged ? QString::fromLatin1(c.code) : QString());
        EXPECT_EQ(text("QRLBLFINAL"), ranged ? QString::fromLatin1(c.code) : QString());
        EXPECT_EQ(doc.texts().contains(QStringLiteral("à")), ranged);
        // Emptied so that the check for a job in the next pass cannot be met by this one. It comes
        // last because doc refers to the document held by output.
        output->jobs.clear();
    }
}

} // namespace

} // namespace listings_dbtest

} // namespace qv::test
