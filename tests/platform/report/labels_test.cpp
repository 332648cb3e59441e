/*
 * Checks the printing of labels along two routes. Text labels go to a printer port that the
 * fixture points at a file in a temporary directory, so that the bytes sent can be read back and
 * compared; sheet labels are laid out as a Document and checked by the position of their texts.
 * The printer settings are shared global state, which the fixture saves before a test and puts
 * back afterwards. A table test between the two routes covers how a printer's name is turned into
 * its settings.
 */
#include "core/globals.h"
#include "platform/printer/printfast.h"
#include "platform/report/labels.h"
#include "platform/report/render.h"
#include "support/messages.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace labels_test {

namespace {

using namespace qv::report;

const QStringList kColumns = { QStringLiteral("MATRICULA"), QStringLiteral("NOME"), QStringLiteral("ENDERECO"),
    QStringLiteral("BAIRRO"), QStringLiteral("ESTADO"), QStringLiteral("CEP") };

// The values must stay in the order of kColumns. The number is padded with zeros to ten digits, so
// 1 gives "0000000001", and a row without a name of its own becomes "PESSOA 1", the text the sheet
// tests search for.
QVariantList person(int n, const QString& name = QString(), const QString& district = QStringLiteral("CENTRO"))
{
    return { QStringLiteral("%1").arg(n, 10, 10, QChar(u'0')), name.isEmpty() ? QStringLiteral("PESSOA %1").arg(n) : name,
        QStringLiteral("RUA DAS FLORES, 10"), district, QStringLiteral("RJ"), QStringLiteral("20040-002") };
}

ListRows people(int count)
{
    QList<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows << person(i);
    return ListRows(kColumns, rows);
}

class TextLabels : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Copied before the port settings below are changed, because TearDown writes the whole
        // copy back.
        saved = qv::globals();
        qv::globals().PORTA_IMPRESSORA = dir.filePath(QStringLiteral("lpt.out"));
        qv::globals().ENDERECO_PORTA_IMPRESSORA = QStringLiteral("0000");
        qv::test::messages().clear();
    }
    void TearDown() override { qv::globals() = saved; }
    // Reads the file again at each call. A file that cannot be opened gives an empty array, the
    // same as an empty file, so a test that needs to know whether anything was created must ask
    // QFile::exists.
    QByteArray output() const
    {
        QFile f(dir.filePath(QStringLiteral("lpt.out")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    qv::LoginGlobals saved;
    qv::printer::TPrintFast pf;
};

TEST_F(TextLabels, VisitorLabelsOnTheNinePinPrinterByteForByte)
{
    // A district of exactly 15 still leaves blanks before the state; one of
    // 17 is cut; accents go from name, address and district only.
    ListRows rows(kColumns,
        { { QStringLiteral("0000000001"), QStringLiteral("JOSÉ AÇÃO"), QStringLiteral("AV. SÃO JOÃO"),
              QStringLiteral("JARDIM BOTÂNICO"), QStringLiteral("SP"), QStringLiteral("01000-000") },
            { QStringLiteral("0000000002"), QStringLiteral("ANA"), QString(), QStringLiteral("RECREIO DOS BAND"),
                QStringLiteral("RJ"), QStringLiteral("22790-000") } });
    // In the second row the address is empty but still takes its line, and the 16 characters of
    // "RECREIO DOS BAND" lose the final D. Nine blanks after the 15 that are kept put the state at
    // position 24.
    const LabelPrinter lp = mostrar_impressora(QStringLiteral("Epson 9 pinos"));
    ASSERT_TRUE(lp.textPrinter());
    ASSERT_TRUE(Etiquetas_1colunas(pf, lp, true, rows, [](const Row& r) { return PrintEtiq(r, 0, false); }));
    const QByteArray golden = "\r\n\r\n\r\n\r\n"
                              "\r\n"
                              "JOSE ACAO\r\n"
                              "AV. SAO JOAO\r\n"
                              "JARDIM BOTANICO         SP\r\n"
                              "01000-000\r\n"
                              "\r\n"
                              "\r\n"
                              "ANA\r\n"
                              "\r\n"
                              "RECREIO DOS BAN         RJ\r\n"
                              "22790-000\r\n"
                              "\r\n";
    EXPECT_EQ(output(), golden);
    // Four leading lines once, then two labels of six lines each: 4 + 2 x 6 = 16.
    EXPECT_EQ(output().count("\r\n"), 16);
}

TEST_F(TextLabels, MemberNumberAtSixteenPastTheIndentAndStateAtTwentyFour)
{
    ListRows rows = people(1);
    const LabelPrinter lp = mostrar_impressora(QStringLiteral("Rima"));
    // The indent of 3 moves the whole line: the state goes to 3 + 24 = 27 and the member number to
    // 3 + 16 = 19, both counted from 0.
    ASSERT_TRUE(Etiquetas_1colunas(pf, lp, true, rows, [](const Row& r) { return PrintEtiq(r, 3, true); }));
    // Splitting at the line feed leaves the carriage return on each piece, hence the "\r" in the
    // expected texts. Pieces 0 to 3 are the leading lines, so 7 and 8 are the fourth and fifth
    // lines of the label.
    const QList<QByteArray> lines = output().split('\n');
    ASSERT_GE(lines.size(), 10);
    EXPECT_EQ(lines[7], "   CENTRO                  RJ\r");
    EXPECT_EQ(lines[8], "   20040-002       0000000001\r");
}

TEST_F(TextLabels, CondensedFormFeedAndTheReadyTest)
{
    // The hub's own block of one line over a sheet printer: condensed on, no
    // leading lines, the form feed, condensed off.
    const LabelPrinter lp = hubLabelPrinter(QStringLiteral("Deskjet 500"));
    ListRows three(QStringList { QStringLiteral("X") }, { { 1 }, { 2 }, { 3 } });
    // The block ignores its row and returns six lines whatever the row holds, so the three rows
    // serve only to set how many labels come out.
    const auto block = [](const Row&) {
        return TextLabel { TextLine {}, TextLine { { 0, QStringLiteral("ACADEMIA") } }, TextLine {}, TextLine {}, TextLine {},
            TextLine {} };
    };
    ASSERT_TRUE(Etiquetas_1colunas(pf, lp, lp.textPrinter(), three, block));
    const QByteArray out = output();
    EXPECT_TRUE(out.startsWith("\x1b(s16.67H\r\nACADEMIA\r\n"));
    // Three labels of six lines and no leading lines: 3 x 6 = 18.
    EXPECT_EQ(out.count("\r\n"), 18);
    EXPECT_TRUE(out.endsWith("\r\n\x0c\x1b(s10H"));

    // USBX with an address other than "0000": not ready, nothing written.
    QFile::remove(dir.filePath(QStringLiteral("lpt.out")));
    qv::globals().ENDERECO_PORTA_IMPRESSORA = QStringLiteral("0378");
    // The port no longer names the file here. Both changes last only until TearDown restores the
    // saved settings.
    qv::globals().PORTA_IMPRESSORA = QStringLiteral("USBX");
    ListRows one = people(1);
    EXPECT_FALSE(Etiquetas_1colunas(pf, lp, true, one, block));
    EXPECT_TRUE(qv::test::messages().sawText(QStringLiteral("A impressora não esta pronta !")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("lpt.out"))));
}

TEST(LabelPrinterFamily, WindowsAndHubReadTheSettingEachByTheirTable)
{
    struct Case {
        const char* setting;
        int window;
        int hub;
    };
    // The expected numbers are written per table because the same name can differ: "Epson Stylus
    // C2" is 1 for the window and 2 for the hub, while "Deskjet 600" is 2 for both.
    for (const Case& c : { Case { "Epson Stylus C2", 1, 2 }, Case { "Bematech", 0, 1 }, Case { "40 Colunas", 0, 1 },
             Case { "Deskjet 600", 2, 2 }, Case { "epson 9 pinos", 0, 0 }, Case { "", 0, 0 } }) {
        // The cases share the two checks below, so a failure message needs the setting's name to
        // tell which one broke.
        SCOPED_TRACE(c.setting);
        EXPECT_EQ(mostrar_impressora(QString::fromUtf8(c.setting)).MIMPRESSORA, c.window);
        EXPECT_EQ(hubLabelPrinter(QString::fromUtf8(c.setting)).MIMPRESSORA, c.hub);
    }
    EXPECT_TRUE(mostrar_impressora(QStringLiteral("Rima")).oneColumn);
    EXPECT_FALSE(mostrar_impressora(QStringLiteral("Padrão IBM")).oneColumn);
    // The same name sets a different flag on each side: oneColumn from the window's table,
    // GBooCompactada from the hub's.
    EXPECT_TRUE(hubLabelPrinter(QStringLiteral("Rima")).GBooCompactada);
    EXPECT_FALSE(mostrar_impressora(QStringLiteral("Rima")).GBooCompactada);
}

// A setting that labelHeaderHeight cannot turn into a height counts as 0 here, so the sheet is
// still laid out.
Document sheetOf(int count, const QVariant& espaco, bool withNumber)
{
    Report r(QStringLiteral("Etiqueta por Visitante"));
    standardLabel(labelSheet(r, labelHeaderHeight(espaco).value_or(0)), withNumber);
    ListRows rows = people(count);
    return r.layout(rows);
}

// Returns the first item whose whole text matches. The -1 for a missing text lies far from the
// expected positions, so the comparison fails instead of passing by chance.
double topOf(const Document& d, int page, const QString& text)
{
    for (const Item& i : d.page(page).items)
        if (i.text == text)
            return i.rect.top();
    return -1;
}

double leftOf(const Document& d, int page, const QString& text)
{
    for (const Item& i : d.page(page).items)
        if (i.text == text)
            return i.rect.left();
    return -1;
}

TEST(LabelSheet, TwentyLabelsAPageDownTheLeftColumnFirst)
{
    const Document d = sheetOf(25, QVariant(), false);
    // With QV_SCREENS naming a directory, the sheet is also written there as a PDF to look at. The
    // result is ignored, so a failed write does not fail the test.
    if (const QByteArray shots = qgetenv("QV_SCREENS"); !shots.isEmpty())
        (void)writePdf(d, QString::fromLocal8Bit(shots) + QStringLiteral("/labelsheet.pdf"));
    ASSERT_EQ(d.pageCount(), 2);
    // Each label has five texts without the number: name, address, district, state and postal
    // code. The 25 labels split into 20 and 5.
    EXPECT_EQ(d.page(0).items.size(), 20u * 5);
    EXPECT_EQ(d.page(1).items.size(), 5u * 5);
    EXPECT_NEAR(topOf(d, 0, QStringLiteral("PESSOA 1")), 12.7 + 2.0, 0.01);
    EXPECT_NEAR(leftOf(d, 0, QStringLiteral("PESSOA 1")), 5.08 + 14.2, 0.01);
    // The step from one label to the next in a column is 25.1, which puts the second name at 12.7
    // + 25.1 + 2.0 = 39.8.
    EXPECT_NEAR(topOf(d, 0, QStringLiteral("PESSOA 2")), 12.7 + 25.1 + 2.0, 0.01);
    EXPECT_NEAR(leftOf(d, 0, QStringLiteral("PESSOA 10")), 5.08 + 14.2, 0.01);
    // The 11th at the top of the right column.
    EXPECT_NEAR(topOf(d, 0, QStringLiteral("PESSOA 11")), 12.7 + 2.0, 0.01);
    EXPECT_GT(leftOf(d, 0, QStringLiteral("PESSOA 11")), 5.08 + 97.0 + 5.0 + 14.0);
    EXPECT_NEAR(topOf(d, 1, QStringLiteral("PESSOA 21")), 12.7 + 2.0, 0.01);
    EXPECT_FALSE(d.texts().contains(QStringLiteral("0000000001")));
}

TEST(LabelSheet, HeaderHeightFromTheSettingAndTheNumberWhenAsked)
{
    const Document d = sheetOf(2, 30, true);
    // The setting 30 gives a header of 30 x 0.33 = 9.9, which pushes the first name down from 14.7
    // to 24.6.
    EXPECT_NEAR(topOf(d, 0, QStringLiteral("PESSOA 1")), 12.7 + 9.9 + 2.0, 0.01);
    EXPECT_TRUE(d.texts().contains(QStringLiteral("0000000002")));
    EXPECT_EQ(labelHeaderHeight(QString()), 0.0);
    // "3.5" gives no value at all, unlike the double 12.0, which is accepted and gives 12 x 0.33 =
    // 3.96.
    EXPECT_EQ(labelHeaderHeight(QStringLiteral("3.5")), std::nullopt);
    EXPECT_EQ(labelHeaderHeight(12.0), 12 * 0.33);

    // No rows still make one page, with nothing printed on it.
    const Document empty = sheetOf(0, 0, false);
    EXPECT_EQ(empty.pageCount(), 1);
    EXPECT_TRUE(empty.texts().isEmpty());
}

} // namespace

} // namespace labels_test
