/*
 * Tests the itemised report of an operator's day, from the query rows up to the text laid out on
 * its pages. SetUp seeds one day of movement; RELATORIO_DESCRIMINADO reads it for a selection, and
 * itemisedDocument turns the result into a document that the tests search by caption. The closing
 * report takes its selection and layout from the register row, while the conference report is
 * given both by the test. The tests share the same seeded figures, so changing one amount in SetUp
 * moves totals expected in several of them. Rows that must stay out carry 999, which makes a leak
 * plain in a total.
 */
#include "cashfixture.h"

#include "cashregister/closingreport.h"
#include "platform/report/output.h"
#include "platform/report/render.h"

#include <QDir>

// Its own namespace: the folder's test files are compiled together.
namespace closingreport_dbtest {

using namespace qv;
using namespace qv::cashregister;
using Q = ItemisedQuery;

namespace {

// The day of the register and of the movement that counts. The expected texts spell it out as
// 11/12/2026.
const QDate kDay(2026, 12, 11);

// One operator's day with a bit of everything, and a second operator's
// movement that must stay out of the first one's report.
class ItemisedReport : public qv::test::CashDayTest {
protected:
    void SetUp() override
    {
        // The base class has to go first, as the rows below need its database.
        CashDayTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO SÃO");
        for (const auto& [number, name] : { std::pair { "0000000001", "ANA SOUZA" }, std::pair { "0000000002", "BRUNO LIMA" },
                 std::pair { "0000000003", "CARLA DIAS" } })
            add("ALUNOS", { { "MATRICULA", number }, { "NOME", name }, { "DIA_VENCIMENTO", 10 } });
        // Only VISA is used by a payment below. ELO DÉBITO is there to show that a card without
        // movement is not listed.
        add("Cartao", { { "CODIGO", "01" }, { "DESCRICAO", "VISA" }, { "CREDITO_DEBITO", "C" } });
        add("Cartao", { { "CODIGO", "02" }, { "DESCRICAO", "ELO DÉBITO" }, { "CREDITO_DEBITO", "D" } });
        add("Mensalidades", { { "CODIGO", "001" }, { "DESCRICAO", "MUSCULAÇÃO" } });
        add("Planos", { { "CODIGO", "002" }, { "DESCRICAO", "TRIMESTRAL" } });
        add("Produtos", { { "CODIGO", "7890000000017" }, { "DESCRICAO", "ÁGUA MINERAL" } });
        add("Outros", { { "CODIGO", "001" }, { "DESCRICAO", "TOALHA" } });
        // The opening balance of 10 enters the closing report's total of forms. The amounts ending
        // in _OP matter even at 0: with all four of them NULL the section of forms is left out.
        addRegister(1, kDay,
            { { QStringLiteral("ATIVO"), 1 }, { QStringLiteral("SALDO_INICIAL"), 10.0 }, { QStringLiteral("DINHEIRO_OP"), 10.0 },
                { QStringLiteral("CHEQUE_OP"), 0.0 }, { QStringLiteral("CARTAO_OP"), 0.0 },
                { QStringLiteral("PENDENCIA_OP"), 0.0 }, { QStringLiteral("SANGRIAFECHAMENTO"), 0.0 },
                { QStringLiteral("SALDO_FINAL"), 0.0 } });

        add("Suprimento",
            { { "NumeroSequencial", 1 }, { "DATASUPRIMENTO", kDay }, { "VALOR", 20.0 }, { "DESCRICAO", "TROCO" },
                { "OPERADOR", "01" }, { "USUARIO", "99" } });
        add("Sangria",
            { { "NumeroSequencial", 2 }, { "DATASANGRIA", kDay }, { "VALOR", 5.0 }, { "DESCRICAO", "LANCHE" },
                { "OPERADOR", "01" }, { "USUARIO", "99" } });
        // The means of payment of withdrawal 2, with the same number and the same 5 in cash. It
        // lowers the day's cash from 50 to 45.
        form(2, "", "D", 5, "SANGRIA");
        // An office withdrawal of 7 on card 01, with no row in Sangria. It must lower the card
        // total without counting as a card receipt.
        form(3, "", "A", 7, "ESCRITÓRIO", "01");
        // Shares number 10 with the fees below. Its discount of 2,50 is the first figure printed
        // beside the section's total.
        add("Matricula",
            { { "NumeroSequencial", 10 }, { "MATRICULA", "0000000001" }, { "DATA_PAGTO", kDay }, { "VALOR_MATRICULA", 30.0 },
                { "DESCONTO", 2.5 }, { "OPERADOR", "01" }, { "USUARIO", "99" } });
        // Receipt 10: two fee months, paid in cash and by credit card.
        for (const char* month : { "01", "02" })
            add("RECEB",
                { { "NumeroSequencial", 10 }, { "MATRICULA", "0000000001" }, { "MES", month }, { "ANO", "2027" },
                    { "DATA", kDay }, { "VALOR", 100.0 }, { "DESCONTO", 0.0 }, { "ACRESCIMO", 0.0 }, { "MODALIDADE", "001" },
                    { "OPERADOR", "01" }, { "USUARIO", "99" } });
        // 49,50 here and 0,50 two rows down make 50 in cash. Two rows of one kind on one receipt
        // show that the amounts are added up and that the form is named only once.
        form(10, "0000000001", "D", 49.5);
        form(10, "0000000001", "A", 100, "MATRICULA", "01", 100);
        form(10, "0000000001", "D", 0.5); // a second cash row of the same receipt
        // Receipt 11: a quarter of a plan, by cheque and pending debt.
        for (const char* month : { "01", "02", "03" })
            add("RECEB",
                { { "NumeroSequencial", 11 }, { "MATRICULA", "0000000002" }, { "MES", month }, { "ANO", "2027" },
                    { "DATA", kDay }, { "VALOR", 80.0 }, { "DESCONTO", 0.0 }, { "ACRESCIMO", 0.0 }, { "PLANO", "002" },
                    { "OPERADOR", "01" }, { "USUARIO", "99" } });
        // 200 by cheque and 40 pending cover the three plan months of 80, 240 in all.
        form(11, "0000000002", "C", 200);
        form(11, "0000000002", "P", 40);
        // 3 x 2,50 less 0,50 is the total of 7 that the shop query must work out. The sale has no
        // member.
        add("Vendas",
            { { "NUMEROSEQUENCIAL", 12 }, { "ITEM", 1 }, { "PRODUTO", "7890000000017" }, { "DATA_VENDA", kDay },
                { "QUANTIDADE", 3.0 }, { "VALOR_UNITARIO", 2.5 }, { "DESCONTO", 0.5 }, { "OPERADOR", "01" },
                { "USUARIO", "99" } });
        add("OutrosReceb",
            { { "NumeroSequencial", 13 }, { "MATRICULA", "0000000003" }, { "DATA", kDay }, { "OUTRO", "001" }, { "VALOR", 15.0 },
                { "VALOR_PAGO", 15.0 }, { "DESCONTO", 0.0 }, { "OPERADOR", "01" }, { "USUARIO", "99" } });
        // Takes back all 15 of receipt 13. With the 7 of the next reversal the section's total is
        // 22.
        add("Estorno",
            { { "NumeroSequencial", 14 }, { "MATRICULA", "0000000003" }, { "DATA", kDay }, { "VALOR", 15.0 }, { "USUARIO", "99" },
                { "SequencialEstornado", 13 }, { "OPERADOR", "01" } });
        // Reverses shop sale 12, which has no member, so the query must keep the row although
        // there is no name to find for it.
        add("Estorno",
            { { "NumeroSequencial", 15 }, { "MATRICULA", "" }, { "DATA", kDay }, { "VALOR", 7.0 }, { "USUARIO", "99" },
                { "SequencialEstornado", 12 }, { "OPERADOR", "01" } });
        // The row names no operator, only user 55. It therefore shows whichever operator the
        // report is for.
        add("Mudanca",
            { { "MATRICULA", "0000000002" }, { "DATA", kDay }, { "MODALIDADE_ANT", "MUSCULAÇÃO" }, { "VALOR_ANT", 100.0 },
                { "MODALIDADE_ATU", "TRIMESTRAL" }, { "VALOR_ATU", 240.0 }, { "USUARIO", "55" } });

        // Another operator's day and the same operator's day before.
        add("Matricula",
            { { "NumeroSequencial", 20 }, { "MATRICULA", "0000000002" }, { "DATA_PAGTO", kDay }, { "VALOR_MATRICULA", 999.0 },
                { "DESCONTO", 0.0 }, { "OPERADOR", "02" }, { "USUARIO", "99" } });
        add("Suprimento",
            { { "NumeroSequencial", 21 }, { "DATASUPRIMENTO", kDay.addDays(-1) }, { "VALOR", 999.0 }, { "DESCRICAO", "ONTEM" },
                { "OPERADOR", "01" }, { "USUARIO", "99" } });
        // The operator is the last parameter, so the defaults before it have to be written out to
        // reach it.
        form(22, "0000000003", "D", 999, "MENSAL", "", 0, "02");
    }

    // Inserts one row from plain literals. QVariant turns a const char* into a QString read as
    // UTF-8, and the names are converted the same way, so accented text arrives whole.
    void add(const char* table, std::initializer_list<std::pair<const char*, QVariant>> values)
    {
        db::Values row;
        for (const auto& [column, value] : values)
            row.append({ QString::fromUtf8(column), value });
        db::insertRow(db(), QString::fromUtf8(table), row);
    }
    // Adds one means of payment to a receipt, on kDay and by user 99. Without further arguments it
    // is a MENSAL payment of operator 01 with no card; a card payment also gives the card's code
    // and, where needed, its own amount.
    void form(int number, const char* member, const char* kind, double value, const char* operation = "MENSAL",
        const char* card = "", double cardValue = 0, const char* op = "01")
    {
        db::insertRow(db(), QStringLiteral("Formarecebe"),
            { { QStringLiteral("NumeroSequencial"), number }, { QStringLiteral("DATA_PAGTO"), kDay },
                { QStringLiteral("MATRICULA"), QString::fromUtf8(member) },
                { QStringLiteral("TIPO_RECEBIMENTO"), QString::fromUtf8(kind) },
                { QStringLiteral("OPERADOR"), QString::fromUtf8(op) }, { QStringLiteral("USUARIO"), QStringLiteral("99") },
                { QStringLiteral("VALOR"), value }, { QStringLiteral("CARTAO"), QString::fromUtf8(card) },
                { QStringLiteral("VALOR_CARTAO"), cardValue }, { QStringLiteral("OPERACAO"), QString::fromUtf8(operation) } });
    }
    void setting(const QString& column, const QString& value)
    {
        // Updates first and inserts only when no row was touched, so it works whether or not
        // Sacvar2 already has a row. A column name can't be bound as a parameter, so it is put
        // into the text of the statement, while the value is bound.
        if (db().exec(QStringLiteral("UPDATE Sacvar2 SET %1 = :V").arg(column), { { QStringLiteral(":V"), value } }) == 0)
            db().exec(QStringLiteral("INSERT INTO Sacvar2 (%1) VALUES (:V)").arg(column), { { QStringLiteral(":V"), value } });
    }

    // Operator 01 on kDay with the other choices left at their defaults; tests change single flags
    // on the copy they get.
    ItemisedSelection selection() const
    {
        ItemisedSelection s;
        s.operador = QStringLiteral("01");
        s.day = kDay;
        return s;
    }
    // Builds the report the way a closing does: closingReportFor gives the selection and the
    // layout for register 1. The database is read anew on each call, so a test may change rows or
    // settings between two calls.
    report::Document closing(bool simulated = true)
    {
        auto what = closingReportFor(db(), 1, simulated);
        EXPECT_TRUE(what.has_value());
        return itemisedDocument(RELATORIO_DESCRIMINADO(db(), what->first), what->first, what->second);
    }
    // Builds the conference report, where the caller decides the selection and the header texts
    // are given here instead of being taken from a register.
    report::Document conference(const ItemisedSelection& s)
    {
        ItemisedLayout how;
        how.kind = ItemisedLayout::Kind::TFRMREIMPDESCRIMINDADO;
        how.operatorText = QStringLiteral("01 - ANA");
        how.dayText = QStringLiteral("11/12/2026");
        return itemisedDocument(RELATORIO_DESCRIMINADO(db(), s), s, how);
    }
    // The text laid out `offset` items after the nth (-1: last) caption, on any page.
    static QString after(const report::Document& d, const QString& caption, int nth = 0, int offset = 1)
    {
        const QStringList t = d.texts();
        // Positions of the texts equal to the caption as a whole; "Total" does not match "Total de
        // Cartões".
        QList<qsizetype> at;
        for (qsizetype i = 0; i < t.size(); ++i)
            if (t[i] == caption)
                at << i;
        // A negative nth counts from the end: with three matches, -1 gives index 2.
        const qsizetype k = nth < 0 ? at.size() + nth : nth;
        // A caption not found, or one with too little text after it, yields a marker naming it.
        // The comparison then fails with a readable message instead of reading past the list.
        if (k < 0 || k >= at.size() || at[k] + offset >= t.size())
            return QStringLiteral("<no %1>").arg(caption);
        return t[at[k] + offset];
    }
};

// One column of a query's rows as text, found by name. An unknown column gives index -1, for which
// value() returns an empty variant, so the result holds one empty string per row and the
// comparison fails cleanly. A NULL also comes out empty.
QStringList column(const ItemisedData& data, Q q, const QString& name)
{
    const auto& r = data.rows(q);
    QStringList out;
    const qsizetype i = r.columns.indexOf(name);
    for (const QVariantList& row : r.rows)
        out << row.value(i).toString();
    return out;
}

TEST_F(ItemisedReport, QueriesKeepToTheOperatorAndDay)
{
    const ItemisedData data = RELATORIO_DESCRIMINADO(db(), selection());
    EXPECT_EQ(column(data, Q::Suprimento, QStringLiteral("DESCRICAO")), QStringList { QStringLiteral("TROCO") });
    EXPECT_EQ(column(data, Q::Matricula, QStringLiteral("NOME")), QStringList { QStringLiteral("ANA SOUZA") });
    // Two fee months of receipt 10 and three plan months of receipt 11, not folded by default.
    EXPECT_EQ(column(data, Q::Mensal, QStringLiteral("MES")).size(), 5);
    EXPECT_EQ(column(data, Q::Shop, QStringLiteral("DESCRICAO")), QStringList { QStringLiteral("ÁGUA MINERAL") });
    EXPECT_EQ(Money::fromVariant(data.rows(Q::Shop).rows[0][data.rows(Q::Shop).columns.indexOf(QStringLiteral("TOTAL"))]),
        Money::fromDouble(7));
    // Cards less the office withdrawal's card row; the withdrawals by means.
    EXPECT_EQ(column(data, Q::FormaRecebe, QStringLiteral("DESCRICAO")), QStringList { QStringLiteral("VISA") });
    // A is the 7 on the office's card and D the 5 in cash, kept apart from the receipts.
    EXPECT_EQ(column(data, Q::SangriaFormaRecebe, QStringLiteral("TIPO_RECEBIMENTO")),
        (QStringList { QStringLiteral("A"), QStringLiteral("D") }));
    EXPECT_EQ(column(data, Q::FormaRecebeDinChe, QStringLiteral("TIPO_RECEBIMENTO")),
        (QStringList { QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("P") }));
    // 49,50 + 0,50. The withdrawal of 5 is not yet taken off here; it has its own query.
    EXPECT_EQ(
        data.moneyWhere(Q::FormaRecebeDinChe, QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("D"), QStringLiteral("VALOR")),
        Money::fromDouble(50));
    // The shop reversal has no member and still shows.
    EXPECT_EQ(column(data, Q::Estorno, QStringLiteral("NOME_ALUNO")), (QStringList { QStringLiteral("CARLA DIAS"), QString() }));
    // Changes of the day are everybody's.
    EXPECT_EQ(column(data, Q::Mudanca, QStringLiteral("USUARIO")), QStringList { QStringLiteral("55") });
    EXPECT_TRUE(data.any());

    // Operator 03 has no movement. The changes have to be turned off as well, because they belong
    // to no operator and would alone make any() true.
    ItemisedSelection other = selection();
    other.operador = QStringLiteral("03");
    other.changes = false;
    EXPECT_FALSE(RELATORIO_DESCRIMINADO(db(), other).any());
}

TEST_F(ItemisedReport, PlanMonthsFoldIntoOneLinePerReceipt)
{
    ItemisedSelection s = selection();
    // Folds the months of a plan into one line for the receipt.
    s.groupPlans = true;
    const ItemisedData data = RELATORIO_DESCRIMINADO(db(), s);
    // The two fee months keep their own lines, while the three plan months become one, with ** in
    // place of a month.
    EXPECT_EQ(column(data, Q::Mensal, QStringLiteral("MES")),
        (QStringList { QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("**") }));
    EXPECT_EQ(column(data, Q::Mensal, QStringLiteral("NUMEROSEQUENCIAL")),
        (QStringList { QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("11") }));
    // Row 2 is the folded plan line, and its value is the sum 3 x 80 = 240.
    EXPECT_EQ(Money::fromVariant(data.rows(Q::Mensal).rows[2][data.rows(Q::Mensal).columns.indexOf(QStringLiteral("VALOR"))]),
        Money::fromDouble(240));
}

TEST_F(ItemisedReport, ClosingReportShowsEverySectionAndTheDrawer)
{
    // Has to be set before the document is built, or the "Recebido em" lines checked below may be
    // missing.
    setting(QStringLiteral("Tipo_Recebimento"), QStringLiteral("Sim"));
    const report::Document d = closing(true);
    // The PDF is written only when QV_SCREENS names a folder, and only on SQLite, so a run on
    // another engine does not write the same file. Its result is ignored: the picture is an extra
    // and not part of the test.
    if (const QString folder = qEnvironmentVariable("QV_SCREENS"); !folder.isEmpty() && engine() == db::Engine::SQLite)
        (void)report::writePdf(d, QDir(folder).filePath(QStringLiteral("29-fechamento-descriminado.pdf")));
    const QStringList t = d.texts();
    EXPECT_EQ(d.title(), QStringLiteral("Relatório de Fechamento"));
    EXPECT_TRUE(t.contains(QStringLiteral("Relatório Fechamento de Operador(SIMULADO)")));
    for (const char* section : { "Suprimento :", "Sangria :", "Matrícula :", "Mensal/Plano :", "Shop :", "Outros Recebimentos :",
             "Forma de Recebimentos :", "Estorno :", "Mudança de Plano / Mensalidade:" })
        EXPECT_TRUE(t.contains(QString::fromUtf8(section))) << section;
    // SetUp adds no rows for these sections, and a section without rows must not leave an empty
    // heading.
    for (const char* absent : { "Avaliação Médica :", "Trancamento :", "Armário :", "Baixa de Pendência :" })
        EXPECT_FALSE(t.contains(QString::fromUtf8(absent))) << absent;
    // Only the first section carries the operator line.
    EXPECT_EQ(t.count(QStringLiteral("Operador :")), 1);
    EXPECT_EQ(after(d, QStringLiteral("Operador :")), QStringLiteral("01 - ANA"));
    EXPECT_TRUE(t.contains(QStringLiteral("Caixa do Dia : 11/12/2026")));
    // Each section from a new page, the pages numbered on.
    EXPECT_EQ(t.count(QStringLiteral("Página: %1").arg(d.pageCount())), 1);
    EXPECT_EQ(after(d, QStringLiteral("Total de Suprimento :")), QStringLiteral("R$ 20,00"));
    // The text right after the caption is the sum of the discounts, 2,50, and not the 30 of the
    // enrolment itself.
    EXPECT_EQ(after(d, QStringLiteral("Total de Matrícula :")), QStringLiteral("R$ 2,50"));
    // Receipt 10 was paid in cash and by card 01, whose CREDITO_DEBITO is C, hence "Cartão de
    // Crédito". The two cash rows give the word only once.
    EXPECT_TRUE(t.contains(QStringLiteral("Recebido em: Dinheiro,Cartão de Crédito"))) << t.join(u'|').toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Recebido em: Cheque,Pendência")));
    // Cards 100 less 7 taken; cash 50 less 5; cheque 200; pending 40; opening 10.
    EXPECT_EQ(after(d, QStringLiteral("Total Cartões Recebidos")), QStringLiteral("R$ 100,00"));
    // The card line before this one shows the full 100 received; this one has the office's 7 taken
    // off.
    EXPECT_EQ(after(d, QStringLiteral("Total de Cartões")), QStringLiteral("R$ 93,00"));
    EXPECT_EQ(after(d, QStringLiteral("Total de Dinheiro")), QStringLiteral("R$ 45,00"));
    // Cards 93 + cash 45 + cheque 200 + pending 40 + opening balance 10 = 388.
    EXPECT_EQ(after(d, QStringLiteral("Total de Forma de Recebimentos + Saldo Inicial :")), QStringLiteral("R$ 388,00"));
    EXPECT_EQ(after(d, QStringLiteral("Saldo Inicial")), QStringLiteral("R$ 10,00"));
    // "Total" alone can stand in more than one place, so the last one is asked for.
    EXPECT_EQ(after(d, QStringLiteral("Total"), -1), QStringLiteral("R$ 10,00"));
    // 15 for receipt 13 and 7 for shop sale 12.
    EXPECT_EQ(after(d, QStringLiteral("Total de Estorno")), QStringLiteral("R$ 22,00"));
}

// Runs the report with the setting on and then off; the line with the forms of payment must come
// and go with it.
TEST_F(ItemisedReport, FeeFormsLineFollowsTheSetting)
{
    for (const char* value : { "Sim", "Não" }) {
        setting(QStringLiteral("Tipo_Recebimento"), QString::fromUtf8(value));
        // Built again for each value, since a document already laid out would not follow the
        // changed setting.
        const QStringList t = closing().texts();
        EXPECT_EQ(t.contains(QStringLiteral("Recebido em: Dinheiro,Cartão de Crédito")),
            QString::fromUtf8(value) == QStringLiteral("Sim"))
            << value;
    }
}

TEST_F(ItemisedReport, NoMovementLeavesOnlyTheFormsAndTheChanges)
{
    // Moves the register to operator 03, who has no receipts. The closing takes its operator from
    // the register row, so the sections of movement drop out; the forms stay because of the _OP
    // amounts, and the changes because they are everybody's.
    db().exec(QStringLiteral("UPDATE Caixa SET OPERADOR = '03'"));
    const QStringList t = closing().texts();
    EXPECT_TRUE(t.contains(QStringLiteral("Forma de Recebimentos :")));
    EXPECT_TRUE(t.contains(QStringLiteral("Mudança de Plano / Mensalidade:")));
    EXPECT_FALSE(t.contains(QStringLiteral("Suprimento :")));
    EXPECT_FALSE(t.contains(QStringLiteral("Estorno :")));
    // Without an amount handed over of 0 or more the forms are left out too.
    db().exec(QStringLiteral("UPDATE Caixa SET DINHEIRO_OP = NULL, CHEQUE_OP = NULL, CARTAO_OP = NULL, PENDENCIA_OP = NULL"));
    // The second call reads the register again. NULL does not count as 0 here, so with all four
    // amounts NULL the section goes.
    EXPECT_FALSE(closing().texts().contains(QStringLiteral("Forma de Recebimentos :")));
}

TEST_F(ItemisedReport, ConferenceListsFeesByTypePlansByMemberAndFormsByMember)
{
    ItemisedSelection s = selection();
    // Splits the joint "Mensal/Plano" section into one for fees and one for plans, each with its
    // own total.
    s.feesAndPlansApart = true;
    s.formsByMember = true;
    // Turned off so that the section of changes, which would show for any operator, must be
    // missing below.
    s.changes = false;
    const report::Document d = conference(s);
    if (const QString folder = qEnvironmentVariable("QV_SCREENS"); !folder.isEmpty() && engine() == db::Engine::SQLite)
        (void)report::writePdf(d, QDir(folder).filePath(QStringLiteral("29-conferencia-descriminada-completa.pdf")));
    const QStringList t = d.texts();
    EXPECT_EQ(d.title(), QStringLiteral("Relatório Descriminado"));
    EXPECT_TRUE(t.contains(QStringLiteral("Relatório de Fechamento de Operador Descriminado")));
    EXPECT_FALSE(t.contains(QStringLiteral("Mensal/Plano :")));
    EXPECT_FALSE(t.contains(QStringLiteral("Mudança de Plano / Mensalidade:")));
    // Two fee months under fee type 001; one plan line of three months.
    EXPECT_EQ(after(d, QStringLiteral("Total de Mensalidade :")), QStringLiteral("2"));
    EXPECT_EQ(after(d, QStringLiteral("Total de Plano :")), QStringLiteral("1"));
    // The second text after the member's name is the number of months the plan line covers.
    EXPECT_EQ(after(d, QStringLiteral("BRUNO LIMA"), 0, 2), QStringLiteral("3"));
    // 50 in cash (in two rows) and 100 by VISA: the member's total 150.
    EXPECT_EQ(after(d, QStringLiteral("DINHEIRO")), QStringLiteral("R$ 50,00"));
    // The 100 on receipt 10 only; the office's 7 on the same card has no member and is not mixed
    // in.
    EXPECT_EQ(after(d, QStringLiteral("VISA")), QStringLiteral("R$ 100,00"));
    // The amount stands two texts after the caption, so the offset is 2. It adds up the member's
    // 50 in cash and 100 by card.
    EXPECT_EQ(after(d, QStringLiteral("Total de Recebimento :"), 0, 2), QStringLiteral("R$ 150,00"));
    // Cash 50 less 5, cheque 200, pending 40, cards 100 less 7; no opening balance.
    EXPECT_EQ(after(d, QStringLiteral("Total de Forma de Recebimentos :")), QStringLiteral("R$ 378,00"));
}

} // namespace

} // namespace closingreport_dbtest
