/*
 * Tests the monthly RPS run from database to text file: receipts are gathered into one row per
 * member, numbered after a given last number, and written out as fixed-width records. The fixture
 * fills a small database that each test reads afresh; the tests then check the row functions, the
 * record layout, the helper functions and finally the window driven by keys and mouse. Order
 * matters throughout: rows are numbered after they are marked, because a marked row gives up its
 * number and the later ones move down. The window tests share the RPS.TXT path, so they delete it
 * before checking whether a click wrote it.
 */
#include "finance/rps.h"
#include "finance/rpswindow.h"

#include "core/paths.h"
#include "financefixture.h"
#include "support/otheracademy.h"
#include "support/widgets.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace rps_dbtest {
namespace {

using finance::RpsRow;

// Seeds four members, called A to D here after numbers 1 to 4, with receipts in May 2025 and the
// settings the writer needs. The amounts sit on the edges of the selection, so changing one shifts
// the expected counts, totals and numbers in the tests below.
class RpsTest : public FinanceTest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the inserts below go through db().
        FinanceTest::SetUp();
        // A is the one member with the NFC flag and both a CPF and an e-mail. D has both too but
        // no flag, which shows that the flag decides whether they reach the row.
        member("0000000001", "ANA", "529.982.247-25", "ana@exemplo.com", true);
        member("0000000002", "BRUNO", "", "", false);
        member("0000000003", "CARLA", "", "", true);
        member("0000000004", "DAVI", "111.444.777-35", "davi@exemplo.com", false);
        // Two receipts of one member on one day add up to a single row: 60 + 40 = 100.
        receipt("0000000001", 60, QDate(2025, 5, 5));
        receipt("0000000001", 40, QDate(2025, 5, 5));
        receipt("0000000002", 25.5, QDate(2025, 5, 6));
        // C totals exactly 1.00 and is left out, while D with 1.01 is kept: the amount has to be
        // above 1.00.
        receipt("0000000003", 1, QDate(2025, 5, 7));
        receipt("0000000004", 1.01, QDate(2025, 5, 7));
        // Left out by its OPERACAO, although date and amount would qualify. If it counted, B would
        // show 525.50 instead of 25.50.
        receipt("0000000002", 500, QDate(2025, 5, 8), "BAIXA PENDENC");
        setting("Sacvar", "CNPJCPF", "12.345.678/0001-95");
        // The first pass inserts the Sacvar2 row and the later ones update it, so all columns end
        // up in one row. The blanks around the description are there to be trimmed by the writer.
        for (const auto& [column, value] : { std::pair { "INSC_MUNICIPAL", "1.234.567-8" }, std::pair { "TIPO_TRIBUTACAO", "01" },
                 std::pair { "CIDADE", "SÃO PAULO" }, std::pair { "ESTADO", "SP" }, std::pair { "REGIME_TRIBUTACAO", "00" },
                 std::pair { "OPCAO_SIMPLES", "1" }, std::pair { "INCENTIVO_CULTURAL", "0" },
                 std::pair { "CODIGO_FEDERAL", "0601" }, std::pair { "CODIGO_MUNICIPAL", "6050" },
                 std::pair { "ALIQUOTA", "500" }, std::pair { "DESCRICAO", "  Serviços de academia  " } })
            setting("Sacvar2", column, value);
    }
    void member(const char* number, const char* name, const char* cpf, const char* email, bool nfc)
    {
        db::insertRow(db(), QStringLiteral("ALUNOS"),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(number) }, { QStringLiteral("NOME"), QString::fromLatin1(name) },
                { QStringLiteral("CPF"), QString::fromLatin1(cpf) }, { QStringLiteral("EMAIL"), QString::fromLatin1(email) },
                { QStringLiteral("NFC"), nfc } });
    }
    void receipt(const char* number, double value, const QDate& day, const char* operacao = "MENSAL")
    {
        db::insertRow(db(), QStringLiteral("Formarecebe"),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(number) }, { QStringLiteral("VALOR_RPS"), value },
                { QStringLiteral("DATA_RPS"), day }, { QStringLiteral("OPERACAO"), QString::fromLatin1(operacao) } });
    }
    // Inserts a row when the table is empty, otherwise updates. The UPDATE has no WHERE, so it
    // changes the column in all rows of the table; WriterCases uses that on ALUNOS. Table and
    // column names are put into the SQL text because they cannot be bound as parameters, so pass
    // plain identifiers; the value is bound.
    void setting(const char* table, const char* column, const QString& value)
    {
        const QString t = QString::fromLatin1(table);
        if (count(t) == 0)
            db().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (:V)").arg(t, QString::fromLatin1(column)),
                { { QStringLiteral(":V"), value } });
        else
            db().exec(
                QStringLiteral("UPDATE %1 SET %2 = :V").arg(t, QString::fromLatin1(column)), { { QStringLiteral(":V"), value } });
    }
    // Queries the database again on each call, so a changed setting or member shows up in the next
    // result. Numbers start at 151, one after the 150 passed in.
    QList<RpsRow> may()
    {
        QList<RpsRow> rows = finance::rpsCandidates(db(), QDate(2025, 5, 1), QDate(2025, 5, 31));
        finance::numberRps(rows, 150);
        return rows;
    }
    static QStringList records(const QByteArray& file)
    {
        // Latin-1 gives one character per byte, so string positions equal byte positions in the
        // record. The accented letters used here have the same codes in Windows-1252.
        QStringList out = QString::fromLatin1(file).split(QStringLiteral("\r\n"));
        EXPECT_TRUE(out.last().isEmpty()); // the last record ends with CR LF too
        out.removeLast();
        return out;
    }
};

TEST_F(RpsTest, TheMonthsRowsAndTheirNumbers)
{
    QList<RpsRow> rows = may();
    // Four members have receipts in May, but C does not pass the amount limit, which leaves A, B
    // and D at indexes 0, 1 and 2.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(0).matricula, QStringLiteral("0000000001"));
    EXPECT_EQ(rows.at(0).number, 151);
    EXPECT_EQ(rows.at(0).valor, Money::fromReais(100));
    EXPECT_EQ(rows.at(0).cpf, QStringLiteral("52998224725"));
    EXPECT_EQ(rows.at(0).email, QStringLiteral("ana@exemplo.com"));
    EXPECT_EQ(rows.at(1).matricula, QStringLiteral("0000000002"));
    EXPECT_EQ(rows.at(1).number, 152);
    EXPECT_EQ(rows.at(2).matricula, QStringLiteral("0000000004"));
    EXPECT_EQ(rows.at(2).number, 153);
    // Without the electronic invoice: no CPF, no e-mail.
    EXPECT_EQ(rows.at(2).cpf, QStringLiteral("00000000000"));
    EXPECT_TRUE(rows.at(2).email.isEmpty());
    // Marking alone changes no number; numberRps has to run again. B then gets 0, D moves from 153
    // to 152, and the count and total leave B out: 100.00 + 1.01 = 101.01.
    rows[1].marked = true;
    const auto [count, total] = finance::numberRps(rows, 150);
    EXPECT_EQ(rows.at(2).number, 152);
    EXPECT_EQ(rows.at(1).number, 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(total, Money::fromCents(10101));
    EXPECT_FALSE(finance::rpsSequenceGap(rows, 150));
    rows[2].number = 160;
    // The result is the number that was expected, not the one found: after 151 and the skipped B
    // comes 152, but D holds 160.
    EXPECT_EQ(finance::rpsSequenceGap(rows, 150), 152);
    // The first row of nothing does not hide the others.
    db().exec(QStringLiteral(
                  "INSERT INTO Formarecebe (MATRICULA, VALOR_RPS, DATA_RPS, OPERACAO) VALUES ('0000000003', 0, :D, 'MENSAL')"),
        { { QStringLiteral(":D"), QDate(2025, 4, 30) } });
    // The period starts a day earlier to take in the new receipt of 0. C now has 0 + 1 = 1.00,
    // still not above the limit, so the three rows stay.
    EXPECT_EQ(finance::rpsCandidates(db(), QDate(2025, 4, 30), QDate(2025, 5, 31)).size(), 3);
}

TEST_F(RpsTest, TheFileOfAAndD)
{
    QList<RpsRow> rows = may();
    // With B marked, the file should hold a header, the details of A and D, and a trailer: four
    // records.
    rows[1].marked = true;
    finance::numberRps(rows, 150);
    const finance::RpsSettings s = finance::readRpsSettings(db());
    ASSERT_TRUE(finance::rpsSettingRefusal(s).isEmpty()) << finance::rpsSettingRefusal(s).toStdString();
    const QByteArray file = finance::rpsFile(s, QDate(2025, 5, 1), QDate(2025, 5, 31), rows);
    const QStringList r = records(file);
    ASSERT_EQ(r.size(), 4);
    // The CNPJ and the municipal registration appear as bare digits, the latter filled with zeros
    // to 15 places, followed by the first and last day of the period.
    EXPECT_EQ(r.at(0),
        QStringLiteral("10003212345678000195000000012345678"
                       "20250501"
                       "20250531"));
    EXPECT_EQ(r.at(0).size(), 51);
    const QString description = QStringLiteral("Servi\u00e7os de academia");
    for (int i : { 1, 2 }) {
        // The description is the last field and is not padded, so a detail's length varies with
        // it: 954 + 20 = 974 here.
        EXPECT_EQ(r.at(i).size(), 954 + description.size());
        EXPECT_TRUE(r.at(i).endsWith(description));
    }
    const QString a = r.at(1), d = r.at(2);
    // Fields by position (1-based in the layout).
    const auto at = [](const QString& rec, int pos, int width) { return rec.mid(pos - 1, width); };
    EXPECT_EQ(at(a, 1, 8), QStringLiteral("20") + u'0' + QString(5, u' '));
    EXPECT_EQ(at(a, 9, 15), QStringLiteral("000000000000151"));
    EXPECT_EQ(at(a, 24, 8), QStringLiteral("20250505"));
    EXPECT_EQ(at(a, 32, 2), QStringLiteral("11"));
    // Eleven CPF digits right-aligned in a field of 14, filled with zeros on the left.
    EXPECT_EQ(at(a, 34, 14), QStringLiteral("00052998224725"));
    EXPECT_EQ(at(a, 534, 80).trimmed(), QStringLiteral("ana@exemplo.com"));
    EXPECT_EQ(at(a, 614, 2), QStringLiteral("01"));
    EXPECT_EQ(at(a, 616, 50).trimmed(), QStringLiteral("S\u00c3O PAULO"));
    // Four settings side by side: ESTADO "SP", REGIME_TRIBUTACAO "00", OPCAO_SIMPLES "1" and
    // INCENTIVO_CULTURAL "0".
    EXPECT_EQ(at(a, 666, 6), QStringLiteral("SP0010"));
    EXPECT_EQ(at(a, 672, 4), QStringLiteral("0601"));
    EXPECT_EQ(at(a, 676, 20), QStringLiteral("00000000000000006050"));
    EXPECT_EQ(at(a, 696, 5), QStringLiteral("00500"));
    // Amounts are written in cents without a separator: 100.00 becomes 10000.
    EXPECT_EQ(at(a, 701, 15), QStringLiteral("000000000010000"));
    // The tax on the row, also in cents: ALIQUOTA "500" stands for 5.00 %, and 5 % of 100.00 is
    // 5.00.
    EXPECT_EQ(at(a, 851, 15), QStringLiteral("000000000000500"));
    EXPECT_EQ(at(a, 866, 9), QStringLiteral("020250505"));
    EXPECT_EQ(at(d, 9, 15), QStringLiteral("000000000000152"));
    // D has no CPF in its row, so the digit before the field is 3 where A has 1, and the 14 places
    // are zeros.
    EXPECT_EQ(at(d, 33, 15), QStringLiteral("3") + QString(14, u'0'));
    EXPECT_EQ(at(d, 534, 80), QString(80, u' '));
    EXPECT_EQ(at(d, 701, 15), QStringLiteral("000000000000101"));
    // The trailer carries the number of details, not of records, and their sum in cents: 10000 +
    // 101 = 10101.
    EXPECT_EQ(r.at(3), QStringLiteral("90") + QStringLiteral("00000002") + QStringLiteral("000000000010101") + QString(45, u'0'));
    // Windows-1252 on disk: one byte a letter.
    EXPECT_TRUE(file.contains("S\xc3O PAULO"));
    // Written, and written again in place.
    const QString path = saPath(QStringLiteral("RPS.TXT"));
    // The second call writes a single byte over the longer first file. Reading back exactly "x"
    // proves that nothing of the old content remains behind it.
    const files::Written written = finance::GERA_TXT(file);
    ASSERT_TRUE(written);
    ASSERT_EQ(QFileInfo(written.file).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
    ASSERT_TRUE(finance::GERA_TXT(QByteArray("x")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("x"));
}

TEST_F(RpsTest, WriterCases)
{
    RpsRow row;
    row.data = QDate(2025, 5, 6);
    row.number = 7;
    row.valor = Money::fromCents(2550);
    finance::RpsSettings s = finance::readRpsSettings(db());
    const QString detail = records(finance::rpsFile(s, QDate(2025, 5, 1), QDate(2025, 5, 31), { row })).at(1);
    // Half a cent rounds up: 5 % of 25.50 is 1.275, written as 128. Index 850 is position 851 of
    // the layout.
    EXPECT_EQ(detail.mid(850, 15), QStringLiteral("000000000000128"));
    struct Cpf {
        const char* typed;
        std::optional<QString> digits;
    };
    // Valid numbers come back as bare digits, with or without punctuation. The others fail on a
    // wrong check digit, on one digit repeated (which would pass the check digits), on 10, 0 or 12
    // digits, and on a letter.
    for (const Cpf& c :
        { Cpf { "529.982.247-25", QStringLiteral("52998224725") }, Cpf { "52998224725", QStringLiteral("52998224725") },
            Cpf { "529.982.247-24", std::nullopt }, Cpf { "111.111.111-11", std::nullopt }, Cpf { "5299822472", std::nullopt },
            Cpf { "", std::nullopt }, Cpf { "529982247250", std::nullopt }, Cpf { "5299822472A", std::nullopt } })
        EXPECT_EQ(finance::TESTACPF(QString::fromLatin1(c.typed)), c.digits) << c.typed;
    // Pads on the right by default and on the left with 'E'. Text longer than the width comes back
    // whole, so a caller that needs a fixed width has to check the length first.
    EXPECT_EQ(finance::ALinhaTexto(QStringLiteral("ab"), 4), QStringLiteral("ab  "));
    EXPECT_EQ(finance::ALinhaTexto(QStringLiteral("ab"), 4, u'E'), QStringLiteral("  ab"));
    EXPECT_EQ(finance::ALinhaTexto(QStringLiteral("abcde"), 4), QStringLiteral("abcde"));
    // E-mails beginning with "@" or without one are left out.
    setting("ALUNOS", "EMAIL", "@exemplo.com");
    // Row 0 is A, whose NFC flag is set, so the empty e-mail comes from the address itself and not
    // from the flag.
    EXPECT_TRUE(may().at(0).email.isEmpty());
    setting("ALUNOS", "EMAIL", "semarroba");
    EXPECT_TRUE(may().at(0).email.isEmpty());
    // A setting that cannot stand in its field is named before anything is written.
    for (const auto& [column, value] : { std::pair { "OPCAO_SIMPLES", "" }, std::pair { "ALIQUOTA", "5,00" },
             std::pair { "CODIGO_FEDERAL", "12345" }, std::pair { "TIPO_TRIBUTACAO", "AB" } }) {
        // Each pass spoils one field of a good copy, so the refusal can name no other column. The
        // cases are an empty value, a comma, five digits for a field of four, and letters in a
        // numeric field.
        finance::RpsSettings bad = s;
        if (QLatin1String(column) == QLatin1String("OPCAO_SIMPLES"))
            bad.OPCAO_SIMPLES = QString::fromLatin1(value);
        else if (QLatin1String(column) == QLatin1String("ALIQUOTA"))
            bad.ALIQUOTA = QString::fromLatin1(value);
        else if (QLatin1String(column) == QLatin1String("CODIGO_FEDERAL"))
            bad.CODIGO_FEDERAL = QString::fromLatin1(value);
        else
            bad.TIPO_TRIBUTACAO = QString::fromLatin1(value);
        EXPECT_EQ(finance::rpsSettingRefusal(bad), QString::fromLatin1(column));
    }
}

TEST_F(RpsTest, TheWindowByKeyboard)
{
    finance::TFRMRPS w(db());
    activate(w);
    ASSERT_EQ(focused(), QStringLiteral("EDTNUMERORPS"));
    // Selects what the field holds, so that the typed number replaces it instead of being added to
    // it.
    w.findChild<QLineEdit*>(QStringLiteral("EDTNUMERORPS"))->selectAll();
    keys(QStringLiteral("150"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("EDTDATAINICIAL"));
    keys(QStringLiteral("01052025"));
    press(Qt::Key_Return);
    keys(QStringLiteral("31052025"));
    press(Qt::Key_Return);
    ASSERT_EQ(focused(), QStringLiteral("BBNOK"));
    press(Qt::Key_Return);
    ASSERT_EQ(w.model()->rowCount(), 3);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("LBLTOTALRPS"))->text(), QStringLiteral("3"));
    // 100.00 + 25.50 + 1.01 = 126.51.
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("LBLTOTALVALORRPS"))->text(), QStringLiteral("R$ 126,51"));
    // B marked: D is renumbered.
    w.toggleStatus(1);
    EXPECT_EQ(w.model()->rows().at(2).number, 152);
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("LBLTOTALRPS"))->text(), QStringLiteral("00002"));
    // A number typed out of sequence: no file.
    QFile::remove(saPath(QStringLiteral("RPS.TXT")));
    w.model()->setData(w.model()->index(2, finance::RpsModel::Numero), QStringLiteral("160"), Qt::EditRole);
    click(w, "BBNTXT");
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Nº RPS fora de sequência !!!") });
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Por favor verifque Nº RPS 152"));
    EXPECT_FALSE(QFile::exists(saPath(QStringLiteral("RPS.TXT"))));
    // Puts the sequence right again, so that the next refusal can come from the setting alone.
    w.model()->setData(w.model()->index(2, finance::RpsModel::Numero), QStringLiteral("152"), Qt::EditRole);
    // An empty option: refused by name, no file.
    messages().clear();
    // Changed after the window was built and the rows were loaded: the refusal shows that the
    // settings are read later than that.
    setting("Sacvar2", "OPCAO_SIMPLES", "");
    click(w, "BBNTXT");
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Dado INCORRETO !") });
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("OPCAO_SIMPLES"));
    EXPECT_FALSE(QFile::exists(saPath(QStringLiteral("RPS.TXT"))));
    setting("Sacvar2", "OPCAO_SIMPLES", "1");
    // RPS.TXT a link to another academy's database: refused with the
    // database's word, nothing of it replaced, no success told.
    {
        test::OtherAcademy b;
        ASSERT_TRUE(b.ok());
        // Taken before the link is made, to compare the other database byte for byte after the
        // refused write.
        const QList<QByteArray> before = b.snapshot();
        ASSERT_FALSE(test::OtherAcademy::spell(
            { b.files().first(), test::OtherAcademy::Spelling::SymbolicLink }, saPath(QStringLiteral("RPS.TXT")))
                         .isEmpty());
        messages().clear();
        click(w, "BBNTXT");
        EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Arquivo em uso pelo Banco de Dados !") });
        EXPECT_EQ(b.snapshot(), before);
        EXPECT_FALSE(w.findChild<QLabel*>(QStringLiteral("LBLARQUIVO"))->text().startsWith(QStringLiteral("Arquivo gerado")));
        EXPECT_TRUE(b.stillWorks());
        // Removes the link, not the database it points to. Left in place, it would make the next
        // click fail as well.
        QFile::remove(saPath(QStringLiteral("RPS.TXT")));
    }
    messages().clear();
    click(w, "BBNTXT");
    EXPECT_TRUE(messages().shown().isEmpty());
    ASSERT_TRUE(QFile::exists(saPath(QStringLiteral("RPS.TXT"))));
    EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("LBLARQUIVO"))
                    ->text()
                    .startsWith(QStringLiteral("Arquivo gerado com sucesso !!!   ")));
    screenshot(w, "91-rps.png");
    QFile f(saPath(QStringLiteral("RPS.TXT")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(records(f.readAll()).size(), 4);
}

// Only digits, the blank, Backspace and Enter reach the grid; a row is
// marked only by the double click on its status, which numbers the rows again.
TEST_F(RpsTest, TheGridTakesDigitsAndTheMarkOnlyByDoubleClick)
{
    finance::TFRMRPS w(db());
    activate(w);
    type(w, "EDTNUMERORPS", QStringLiteral("150"));
    w.period()->setDates(QDate(2025, 5, 1), QDate(2025, 5, 31));
    click(w, "BBNOK");
    ASSERT_EQ(w.model()->rowCount(), 3);
    auto* grid = w.findChild<QTableView*>(QStringLiteral("DBGALUNOS"));
    // The grid as one string: each row's number, with an X after it when marked. One comparison
    // thus covers numbers and marks of all rows.
    const auto state = [&] {
        QStringList out;
        for (const RpsRow& r : w.model()->rows())
            out << QString::number(r.number) + (r.marked ? QStringLiteral("X") : QString());
        return out.join(u' ');
    };
    ASSERT_EQ(state(), QStringLiteral("151 152 153"));
    for (int column : { int(finance::RpsModel::Numero), int(finance::RpsModel::Status) })
        for (const char* key : { "X", "x", "A" }) {
            SCOPED_TRACE(std::to_string(column) + key);
            grid->setFocus();
            grid->setCurrentIndex(w.model()->index(1, column));
            keys(QString::fromLatin1(key));
            // Enter would commit whatever an editor had taken, so a letter that slipped through
            // would show in the state.
            press(Qt::Key_Return);
            settle();
            EXPECT_EQ(state(), QStringLiteral("151 152 153"));
        }
    // Digits do reach the number.
    grid->setFocus();
    grid->setCurrentIndex(w.model()->index(2, finance::RpsModel::Numero));
    for (const char* digit : { "1", "6", "0" }) // each to the control that has the focus by then
        keys(QString::fromLatin1(digit));
    press(Qt::Key_Return);
    settle();
    // A number typed by hand stays as typed, and the other rows are not renumbered.
    EXPECT_EQ(state(), QStringLiteral("151 152 160"));

    const QModelIndex status = w.model()->index(1, finance::RpsModel::Status);
    // The cell has to be in view, or its rectangle would lie outside the viewport and the clicks
    // would miss it.
    grid->scrollTo(status);
    const QPoint at = grid->visualRect(status).center();
    // An item view accepts a double click on the cell it last saw pressed, so a single click goes
    // first. Both are sent to the viewport, where the view takes its mouse events.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
    settle();
    // Click and double click together toggle the mark once. The renumbering also overwrites the
    // 160 typed above, so D is back at 152.
    EXPECT_EQ(state(), QStringLiteral("151 0X 152"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("LBLTOTALRPS"))->text(), QStringLiteral("00002"));
    screenshot(w, "129-rps.png");
    QFile::remove(saPath(QStringLiteral("RPS.TXT")));
    click(w, "BBNTXT");
    // No message appears because the renumbering closed the gap that 160 had left.
    EXPECT_TRUE(messages().shown().isEmpty()) << messages().texts().join(u'/').toStdString();
    QFile f(saPath(QStringLiteral("RPS.TXT")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList file = records(f.readAll());
    ASSERT_EQ(file.size(), 4);
    EXPECT_TRUE(file.at(1).startsWith(QStringLiteral("20")));
    EXPECT_TRUE(file.at(2).startsWith(QStringLiteral("20")));
    // Record type "90" followed by the count of two details, without the marked row.
    EXPECT_EQ(file.at(3).mid(0, 10), QStringLiteral("9000000002"));
}

} // namespace
} // namespace rps_dbtest
} // namespace qv::test
