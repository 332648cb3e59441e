/*
 * These tests run the member and employee card windows against a test database and read back what
 * they print. Each one writes a card type into the settings, opens a window, types numbers into
 * its fields and clicks a button. It then looks at the captured report documents, the messages
 * shown and, for members, the NUMEROVIAS counts. Barcodes are checked by decoding the printed
 * picture with zbar, so a wrong bar pattern fails like a wrong number. The type is written before
 * the window is opened in each test.
 */
#include "core/clock.h"
#include "core/globals.h"
#include "memberfixture.h"
#include "members/cards.h"
#include "members/cardsbarcode.h"
#include "members/cardswindow.h"
#include "members/memberlistgrid.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "refusewrites.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>
#include <zbar.h>

// Its own namespace: the folder's test files are compiled together.
namespace cards_dbtest {

using namespace qv;
using namespace qv::members;
using namespace zbar;
using qv::test::messages;

namespace {

// What a barcode reader reads from the picture; empty when it reads nothing.
QString readBarcode(const QImage& picture)
{
    // A reader needs white around the bars.
    QImage image(picture.width() + 40, picture.height() + 40, QImage::Format_Grayscale8);
    // The canvas is 40 pixels larger each way and the picture goes in at 20, 20, which leaves a
    // white margin of 20 on every side.
    image.fill(255);
    {
        // The block ends the painter before the pixels are read below.
        QPainter p(&image);
        p.drawImage(20, 20, picture);
    }
    // QImage pads each scan line to a multiple of 4 bytes, while zbar expects rows with no gap
    // between them. A picture 201 pixels wide takes 204 bytes a row, so only the first 201 of each
    // are copied; passing bits() whole would skew the bars.
    QByteArray data;
    for (int y = 0; y < image.height(); ++y)
        data.append(reinterpret_cast<const char*>(image.constScanLine(y)), image.width());
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    // Every symbology is switched off first and only Interleaved 2 of 5 switched on again, so bars
    // of another kind count as unread instead of passing by luck.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_I25, ZBAR_CFG_ENABLE, 1);
    zbar_image_t* z = zbar_image_create();
    // Y800 is plain 8-bit grey, one byte a pixel, which matches Format_Grayscale8.
    zbar_image_set_format(z, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(z, unsigned(image.width()), unsigned(image.height()));
    // With no cleanup handler zbar neither copies nor frees the bytes: data keeps them and must
    // outlive z.
    zbar_image_set_data(z, data.constData(), unsigned(data.size()), nullptr);
    QString read;
    // The scan gives the number of symbols found, 0 for none and a negative number on error; in
    // both of those cases the text stays empty. The symbol's text belongs to the image, so it is
    // copied before the image is destroyed.
    if (zbar_scan_image(scanner, z) > 0)
        read = QString::fromLatin1(zbar_symbol_get_data(zbar_image_first_symbol(z)));
    zbar_image_destroy(z);
    zbar_image_scanner_destroy(scanner);
    return read;
}

// Encodes a small one-coloured picture in memory, to be stored as the bytes of a FOTO1 column.
QByteArray jpeg(QColor colour)
{
    QImage image(60, 80, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

TEST(CardBarcode, InterleavedTwoOfFiveReadsBackAsItsDigits)
{
    // Interleaved 2 of 5 codes digits in pairs, so each sample has an even length. The leading
    // zeros must come back too, and the six-digit sample shows that the length is not fixed at
    // ten.
    for (const char* digits : { "0000000123", "0123000456", "9876543210", "123456" }) {
        const QImage image = interleaved2of5(QString::fromLatin1(digits));
        ASSERT_FALSE(image.isNull()) << digits;
        EXPECT_EQ(readBarcode(image), QString::fromLatin1(digits));
    }
    // A client code that is not digits gives no barcode at all.
    for (const char* bad : { "", "12A4", " 123" })
        EXPECT_TRUE(interleaved2of5(QString::fromLatin1(bad)).isNull()) << bad;
}

// The text of the setting picks the layout: two landscape sizes share Landscape, 5.5 x 7.5 has a
// type of its own, and an empty setting gives the same key ring as "Chaveiro".
TEST(CardType, FromTheSetting)
{
    EXPECT_EQ(cardType(QStringLiteral("Paisagem 5.0 x 9.5")), CardType::Landscape);
    EXPECT_EQ(cardType(QStringLiteral("Paisagem 6 x 9")), CardType::Landscape);
    EXPECT_EQ(cardType(QStringLiteral("Paisagem 5.5 x 7.5")), CardType::Landscape55x75);
    EXPECT_EQ(cardType(QStringLiteral("Retrato")), CardType::Portrait);
    EXPECT_EQ(cardType(QStringLiteral("Chaveiro")), CardType::KeyRing);
    EXPECT_EQ(cardType(QString()), CardType::KeyRing);
}

// Fixture with six members who differ in what the cards depend on: a count that is NULL, zero or
// positive, and a photo that is stored, NULL or without any row. The expected numbers in the tests
// are worked from these rows, so a change here moves them.
class Cards : public MemberFixture {
protected:
    void SetUp() override
    {
        MemberFixture::SetUp();
        globals().USUARIO_ATUAL = QStringLiteral("99");
        // Every member has fee 001 and only BRUNO has plan 002 as well, which lets a test tell the
        // fee's description from the plan's.
        insert("Mensalidades", { { "CODIGO", "001" }, { "DESCRICAO", "MENSAL LIVRE" } });
        insert("Planos", { { "CODIGO", "002" }, { "DESCRICAO", "TRIMESTRAL" } });
        // Number, name, plan, client code, cards issued, photo.
        member("0000000101", "ANA", "", "0001000101", QVariant(), jpeg(Qt::red));
        member("0000000102", "BRUNO", "002", "0001000102", 2, jpeg(Qt::green));
        // An empty byte array is stored by member() as a NULL photo: the row exists but holds no
        // picture.
        member("0000000103", "CARLA", "", "0001000103", 0, QVariant(QByteArray()));
        member("0000000104", "DANIEL", "", "0001000104", 5, jpeg(Qt::blue));
        member("0000000105", "EVA", "", "0001000105", 1, jpeg(Qt::gray));
        member("0000000106", "FABIO", "", "0001000106", 0, {}, false); // no photo row
    }
    void TearDown() override
    {
        // The window was built on db(), so it goes before the base class takes the fixture down.
        window_.reset();
        MemberFixture::TearDown();
    }

    // Writes the same row into AlunosAtivos and ALUNOS. With photoRow false no FotosAlunos row is
    // made, which is a different case from a row whose photo is NULL: on portrait cards the second
    // still gets a card.
    void member(const char* number, const char* name, const char* plan, const char* client, const QVariant& issued,
        const QVariant& photo, bool photoRow = true)
    {
        const QList<QPair<const char*, QVariant>> row = { { "MATRICULA", number }, { "NOME", name }, { "PLANOS", plan },
            { "MODALIDADE", "001" }, { "MATRICULACLIENTE", client }, { "DIA_VENCIMENTO", 10 },
            { "DATA_CADASTRADO", QDate(2023, 5, 2) }, { "NUMEROVIAS", issued }, { "OBSERVACAO", "OBS DO ALUNO" } };
        insert("AlunosAtivos", row);
        insert("ALUNOS", row);
        if (photoRow)
            insert("FotosAlunos", { { "MATRICULA", number }, { "FOTO1", photo.toByteArray().isEmpty() ? QVariant() : photo } });
    }
    void setType(const char* type) { setting("Sacvar", "CARTEIRATIPO", type); }
    // Gives back the QVariant and not a number, so that a test can tell a NULL count from 0;
    // toInt() turns both into 0.
    QVariant issued(const char* number)
    {
        return db().scalar(QStringLiteral("SELECT NUMEROVIAS FROM AlunosAtivos WHERE MATRICULA = :M"), { { ":M", number } });
    }
    // Replaces the window of an earlier call, so a reference from before must not be used after
    // it. The new window is built before the old one is destroyed.
    CardSelectionWindow& open(bool employees = false)
    {
        if (employees)
            window_ = std::make_unique<TFRMFUNCCARTEIRA>(db());
        else
            window_ = std::make_unique<TFRMALUNOCARTEIRA>(db());
        window_->show();
        test::settle();
        return *window_;
    }
    void choose(CardSelectionWindow& w, const QStringList& numbers)
    {
        // The fields count from 1 and the list from 0: numbers[0] goes into EDTMATRICULA1. The
        // order matters, since a field is enabled only once the number before it is accepted.
        for (int i = 0; i < numbers.size(); ++i)
            test::type(w, QStringLiteral("EDTMATRICULA%1").arg(i + 1).toLatin1().constData(), numbers[i]);
    }
    // The member numbers on the cards, in the order in which the document gives them.
    QStringList printedNumbers(const report::Document& d)
    {
        QStringList out;
        for (const report::Item* i : d.find(QStringLiteral("QRDBTMATRICULA")))
            out << i->text;
        return out;
    }
    // Decodes each barcode picture of the document. One that can't be read adds an empty text, so
    // the list keeps its length and the comparison shows which card is wrong.
    QStringList barcodes(const report::Document& d)
    {
        QStringList out;
        for (const report::Item* i : d.find(QStringLiteral("QRBARCODE")))
            out << readBarcode(i->image);
        return out;
    }

    // Captures the print jobs in memory, which is where the tests find the documents and whether a
    // job was a preview.
    report::OutputOverride output_;
    std::unique_ptr<CardSelectionWindow> window_;
};

// Five members on portrait cards: the fifth is refused with the message, the
// other four print on one page, each counted once more and carrying its
// number in the barcode.
TEST_F(Cards, PortraitPrintsFourOfFiveAndCountsEachCardIssued)
{
    setType("Retrato");
    CardSelectionWindow& w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Carteira - Retrato"));
    choose(w, { "101", "102", "103", "104", "105" });
    // The field shows the ten-digit form of the 101 that was typed, and the label beside a number
    // shows the member's name.
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EDTMATRICULA1"))->text(), QStringLiteral("0000000101"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("LBLMATRICULA2"))->text(), QStringLiteral("BRUNO"));
    test::click(w, "BBNVIDEO");

    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Dado INCORRETO !"));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Se Matrícula 5 for preenchida será desprezada"));
    // The refusal of the fifth number does not stop the print: one click gives one message and one
    // job.
    ASSERT_EQ(output_->jobs.size(), 1u);
    EXPECT_TRUE(output_->jobs[0].previewed);
    const report::Document& d = output_->last();
    EXPECT_EQ(d.pageCount(), 1);
    EXPECT_EQ(printedNumbers(d), QStringList({ "0000000101", "0000000102", "0000000103", "0000000104" }));
    // CARTEIRACODIFICADA is not set here, so the bars hold the member number and not the client
    // code.
    EXPECT_EQ(barcodes(d), printedNumbers(d));
    // CARLA's photo is NULL: her card has none, the cards after her have theirs.
    EXPECT_EQ(d.find(QStringLiteral("QRIMAGEFOTO")).size(), 3u);
    EXPECT_EQ(issued("0000000101").toInt(), 1) << "an empty count becomes 1";
    // The preview counts as an issue: BRUNO goes from 2 to 3, CARLA from 0 to 1 and DANIEL from 5
    // to 6, while EVA keeps her 1.
    EXPECT_EQ(issued("0000000102").toInt(), 3);
    EXPECT_EQ(issued("0000000103").toInt(), 1);
    EXPECT_EQ(issued("0000000104").toInt(), 6);
    EXPECT_EQ(issued("0000000105").toInt(), 1) << "the fifth was left out";

    // The window is ready for the next cards; a print counts once more.
    EXPECT_TRUE(w.findChild<QLineEdit*>(QStringLiteral("EDTMATRICULA1"))->text().isEmpty());
    EXPECT_FALSE(w.findChild<QWidget*>(QStringLiteral("BBNVIDEO"))->isEnabled());
    // BRUNO alone is printed this time, without a preview, and goes from 3 to 4.
    choose(w, { "102" });
    test::click(w, "BBNIMPRIME");
    ASSERT_EQ(output_->jobs.size(), 2u);
    EXPECT_FALSE(output_->jobs[1].previewed);
    EXPECT_EQ(issued("0000000102").toInt(), 4);
}

TEST_F(Cards, CodedCardsCarryTheClientCodeAndFeeOrPlanDescription)
{
    setType("Paisagem 5.0 x 9.5");
    // With "Sim" the bars carry MATRICULACLIENTE, 0001000101 for ANA, while the printed number
    // stays 0000000101.
    setting("Sacvar2", "CARTEIRACODIFICADA", "Sim");
    CardSelectionWindow& w = open();
    choose(w, { "101", "102", "106" });
    w.findChild<QCheckBox*>(QStringLiteral("CBMODALIDADE"))->setChecked(true);
    test::click(w, "BBNVIDEO");
    const report::Document& d = output_->last();
    // FABIO has no photo row: no card, not counted.
    EXPECT_EQ(printedNumbers(d), QStringList({ "0000000101", "0000000102" }));
    EXPECT_EQ(barcodes(d), QStringList({ "0001000101", "0001000102" }));
    QStringList plans;
    for (const report::Item* i : d.find(QStringLiteral("QRDBTDESCRICAO")))
        plans << i->text;
    // ANA has no plan and shows the description of fee 001. BRUNO has the same fee, but his plan
    // 002 takes its place.
    EXPECT_EQ(plans, QStringList({ "MENSAL LIVRE", "TRIMESTRAL" }));
    EXPECT_EQ(issued("0000000106").toInt(), 0);
}

// The options of the window, each seen on the card.
TEST_F(Cards, OptionsShowOnTheCard)
{
    setType("Paisagem 5.5 x 7.5");
    // Each case names a checkbox and the one element it governs. CBLIMPAVENCIMENTO works the other
    // way round from the other two: ticking it removes the due date.
    const struct {
        const char* box;
        const char* element; // printed only with the box ticked (or only without)
        bool printedWhenTicked;
    } cases[] = { { "CBLIMPAVENCIMENTO", "QRDBTVENCIMENTO", false }, { "CBMODALIDADE", "QRDBTDESCRICAO", true },
        { "CBAtividadesQuadroRecebimento", "QRLBLRENOVACAO", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        for (bool ticked : { false, true }) {
            // A new window for each round, so no tick or number is left over from the round
            // before.
            CardSelectionWindow& w = open();
            choose(w, { "101" });
            w.findChild<QCheckBox*>(QString::fromLatin1(c.box))->setChecked(ticked);
            test::click(w, "BBNVIDEO");
            // One element is expected when the tick and printedWhenTicked agree. For
            // CBLIMPAVENCIMENTO, with false, that is 1 unticked and 0 ticked; for CBMODALIDADE,
            // with true, it is 0 and then 1.
            EXPECT_EQ(output_->last().find(QString::fromLatin1(c.element)).size(), ticked == c.printedWhenTicked ? 1u : 0u)
                << ticked;
        }
    }
}

TEST_F(Cards, ActivitiesLayoutShowsTheFirstTwoActivitiesAndClasses)
{
    setType("Retrato");
    // The renewal date below is counted from this fixed day: six months after 31/08/2024 there is
    // no 31st, so it ends on 28/02/2025, the last day of that month.
    const ClockOverride clock(QDate(2024, 8, 31));
    insert("Atividades", { { "CODIGO", "01" }, { "DESCRICAO", "MUSCULAÇÃO" } });
    insert("Atividades", { { "CODIGO", "02" }, { "DESCRICAO", "NATAÇÃO" } });
    insert("Atividades", { { "CODIGO", "03" }, { "DESCRICAO", "JUDÔ" } });
    // Three activities for a layout with two lines: 01 and 02 are printed, and 03 must not push
    // either of them out.
    for (const char* a : { "01", "02", "03" })
        insert("AlunosAtividades", { { "MATRICULA", "0000000101" }, { "ATIVIDADE", a } });
    // The hours are stored as a time on 30/12/1899, the zero date of OLE dates; only the time
    // reaches the card.
    insert("Turma",
        { { "CODIGO", "T1" }, { "HORA_INICIAL", QDateTime(QDate(1899, 12, 30), QTime(6, 0)) },
            { "HORA_FINAL", QDateTime(QDate(1899, 12, 30), QTime(7, 30)) }, { "SEG", true }, { "QUA", true } });
    insert("Turma",
        { { "CODIGO", "T2" }, { "HORA_INICIAL", QDateTime(QDate(1899, 12, 30), QTime(18, 0)) },
            { "HORA_FINAL", QDateTime(QDate(1899, 12, 30), QTime(19, 0)) }, { "SAB", true } });
    insert("Turma", { { "CODIGO", "T3" }, { "HORA_INICIAL", QDateTime(QDate(1899, 12, 30), QTime(20, 0)) } });
    // The class columns are read in order. T1 takes the first line, XX matches no Turma row and is
    // passed over, and T2 takes the second line, which leaves no line for T3.
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET TURMA_B = 'T1', TURMA_C = 'XX', TURMA_D = 'T2', TURMA_E = 'T3' "
                             "WHERE MATRICULA = '0000000101'"));
    CardSelectionWindow& w = open();
    choose(w, { "101" });
    w.findChild<QCheckBox*>(QStringLiteral("CBAtividadesQuadroRecebimento"))->setChecked(true);
    test::click(w, "BBNVIDEO");
    const report::Document& d = output_->last();
    // The text of the first element with that name, or "?" when there is none, so a missing
    // element fails the comparison instead of indexing an empty list.
    const auto text = [&d](const char* name) {
        const auto found = d.find(QString::fromLatin1(name));
        return found.empty() ? QStringLiteral("?") : found[0]->text;
    };
    EXPECT_EQ(text("QRLBLATIVIDADE1"), QStringLiteral("MUSCULAÇÃO"));
    EXPECT_EQ(text("QRLBLATIVIDADE2"), QStringLiteral("NATAÇÃO"));
    EXPECT_EQ(text("QRLBLTURMA1"), QStringLiteral("06:00 a 07:30  Seg  Qua"));
    EXPECT_EQ(text("QRLBLTURMA2"), QStringLiteral("18:00 a 19:00  Sab"));
    EXPECT_EQ(text("QRLBLRENOVACAO"), QStringLiteral("Próxima renovação: 28/02/2025"));
    // The activities option takes the barcode off the card altogether.
    EXPECT_TRUE(d.find(QStringLiteral("QRBARCODE")).empty()) << "the back holds the month boxes";
}

TEST_F(Cards, NumbersAreTypedPaddedAndLookedUp)
{
    setType("Retrato");
    CardSelectionWindow& w = open();
    auto* first = w.findChild<QLineEdit*>(QStringLiteral("EDTMATRICULA1"));
    // The x is dropped while typing, which leaves 99, a number no member has. The refusal empties
    // the field but leaves it enabled for another try.
    test::type(w, "EDTMATRICULA1", QStringLiteral("9x9"));
    EXPECT_EQ(messages().texts(), QStringList({ "Matrícula não Cadastrada" })) << "a letter is not taken: 99 is looked up";
    EXPECT_TRUE(first->text().isEmpty());
    EXPECT_TRUE(first->isEnabled());
    // An accepted number is padded to ten digits, its field is locked and the next one opens.
    test::type(w, "EDTMATRICULA1", QStringLiteral("103"));
    EXPECT_EQ(first->text(), QStringLiteral("0000000103"));
    EXPECT_FALSE(first->isEnabled());
    EXPECT_TRUE(w.findChild<QLineEdit*>(QStringLiteral("EDTMATRICULA2"))->isEnabled());
    // A double click takes the list's member into the next number.
    w.grid()->standOn(QStringLiteral("0000000105"));
    emit w.grid()->chosen(QStringLiteral("0000000105"));
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EDTMATRICULA2"))->text(), QStringLiteral("0000000105"));
    EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("LBLMATRICULA2"))->text(), QStringLiteral("EVA"));
}

TEST_F(Cards, KeyRingsOfTheWholeListAndTheirCount)
{
    setType("Chaveiro");
    // These two are in ALUNOS only. If the range were taken from there it would run from 100 to
    // 200 instead of from 101 to 106.
    insert("ALUNOS", { { "MATRICULA", "0000000200" }, { "NOME", "INATIVO" } }); // beyond the last active member
    insert("ALUNOS", { { "MATRICULA", "0000000100" }, { "NOME", "ANTES" } }); // before the first
    CardSelectionWindow& w = open();
    EXPECT_TRUE(w.findChild<QWidget*>(QStringLiteral("PNLCHAVEIRO"))->isVisible());
    EXPECT_FALSE(w.findChild<QWidget*>(QStringLiteral("GroupBox1"))->isVisible());
    // Leaving both ends empty asks for the whole list: the end fills itself with the last active
    // member, 0000000106.
    test::type(w, "EDTCODIGOINICIAL", QString());
    test::type(w, "EDTCODIGOFINAL", QString());
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EDTCODIGOFINAL"))->text(), QStringLiteral("0000000106"));
    test::click(w, "BBNVIDEO");
    const report::Document& d = output_->last();
    EXPECT_EQ(
        printedNumbers(d), QStringList({ "0000000101", "0000000102", "0000000103", "0000000104", "0000000105", "0000000106" }));
    // Without the coded setting a tag carries the member number, like the portrait card.
    EXPECT_EQ(barcodes(d), printedNumbers(d));
    // FABIO has no photo row, which would cost him a landscape card, yet his tag is printed and
    // his count goes from 0 to 1.
    EXPECT_EQ(issued("0000000106").toInt(), 1) << "a tag counts without a photo";
    EXPECT_EQ(issued("0000000105").toInt(), 2);

    // A range that ends before it starts.
    test::type(w, "EDTCODIGOINICIAL", QStringLiteral("104"));
    test::type(w, "EDTCODIGOFINAL", QStringLiteral("102"));
    EXPECT_TRUE(messages().sawText(QStringLiteral("Intervalo Inválido !")));
    EXPECT_TRUE(w.findChild<QLineEdit*>(QStringLiteral("EDTCODIGOFINAL"))->text().isEmpty());
}

TEST_F(Cards, AFailedCountIsToldAndTheCardsStillPrint)
{
    setType("Retrato");
    CardSelectionWindow& w = open();
    choose(w, { "101", "102" });
    schemaChanged();
    test::LoggedErrors logged;
    {
        // The refusal lives only as long as this block, just around the click that tries to raise
        // the counts.
        RefuseWrites refuse(db(), QStringLiteral("AlunosAtivos"), QStringLiteral("UPDATE"));
        test::click(w, "BBNVIDEO");
    }
    EXPECT_EQ(messages().texts(), QStringList({ "Gravando na tabela !" }));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Alunos"));
    EXPECT_EQ(printedNumbers(output_->last()).size(), 2);
    // ANA's count is still NULL and not 0, and BRUNO keeps his 2: the counts of one print are
    // raised together or not at all.
    EXPECT_TRUE(issued("0000000101").isNull());
    EXPECT_EQ(issued("0000000102").toInt(), 2) << "nobody half counted";
    // The failed update must not leave a transaction open, or later writes would join it.
    EXPECT_EQ(db().transactionDepth(), 0);
    // One line is logged for the whole print, though two members were to be counted.
    EXPECT_EQ(logged.lines().size(), 1);
}

TEST_F(Cards, CardObservationIsEditedAndPrinted)
{
    setType("Paisagem 5.0 x 9.5");
    CardSelectionWindow& w = open();
    test::click(w, "BBNOBSERVACAO");
    auto* memo = w.findChild<QPlainTextEdit*>(QStringLiteral("DBMOBSERVACAO"));
    ASSERT_TRUE(w.findChild<QWidget*>(QStringLiteral("PNLOBSERVACAO"))->isVisible());
    // While the observation is being edited the window can't be left by BBNRETORNA; saving turns
    // the button on again.
    EXPECT_FALSE(w.findChild<QWidget*>(QStringLiteral("BBNRETORNA"))->isEnabled());
    // The memo cuts the text at 120 characters even when it is set by code: of 130 only 120 stay.
    memo->setPlainText(QString(130, u'X'));
    EXPECT_EQ(memo->toPlainText().size(), 120);
    memo->setPlainText(QStringLiteral("Válida até dezembro"));
    test::click(w, "BBNGRAVA");
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT OBSERVACAOCARTEIRA FROM Sacvar")).toString(), QStringLiteral("Válida até dezembro"));
    EXPECT_TRUE(w.findChild<QWidget*>(QStringLiteral("BBNRETORNA"))->isEnabled());

    choose(w, { "101" });
    test::click(w, "BBNVIDEO");
    // The saved observation is read for the print by the same window, without opening it anew.
    EXPECT_EQ(output_->last().find(QStringLiteral("QRMOBSERVACAO"))[0]->text, QStringLiteral("Válida até dezembro"));
}

// Adds six employees to the members of Cards and uses the same helpers, with open(true) for the
// employee window.
class EmployeeCards : public Cards {
protected:
    void SetUp() override
    {
        Cards::SetUp();
        for (const char* n : { "0000000001", "0000000002", "0000000003", "0000000004", "0000000005", "0000000006" }) {
            // The first four digits are replaced to make the client code, 0000000002 becoming
            // 0777000002, so a barcode shows which of the two numbers it holds.
            insert("Funcionarios",
                { { "MATRICULA", n }, { "NOME", "FUNC" }, { "CARGO", "PROFESSOR" },
                    { "MATRICULACLIENTE", QString(n).replace(0, 4, QStringLiteral("0777")) } });
            // Employee 3 alone has no photo row.
            if (QLatin1String(n) != QLatin1String("0000000003"))
                insert("FotosFuncionarios", { { "MATRICULA", n }, { "FOTO1", jpeg(Qt::yellow) } });
        }
    }
};

TEST_F(EmployeeCards, PortraitTakesFourWithoutCountingAndSkipsAnEmployeeWithoutPhotoRow)
{
    setType("Retrato");
    CardSelectionWindow& w = open(true);
    EXPECT_EQ(w.objectName(), QStringLiteral("TFRMFUNCCARTEIRA"));
    choose(w, { "1", "2", "3", "4", "5" });
    // The list is switched off once all five fields are filled, though portrait will print at most
    // four.
    EXPECT_FALSE(w.grid()->isEnabled()) << "five chosen";
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Se Matrícula 5 for preechida será desprezada"));
    const report::Document& d = output_->last();
    QStringList cargos;
    for (const report::Item* i : d.find(QStringLiteral("QRDBTCARGO")))
        cargos << i->text;
    EXPECT_EQ(cargos.size(), 3) << "employee 3 has no photo row, the fifth was dropped";
    // Employee 5 is dropped by the layout and employee 3 for want of a photo row, so 1, 2 and 4
    // remain.
    EXPECT_EQ(barcodes(d), QStringList({ "0000000001", "0000000002", "0000000004" }));
    // The buttons stay on; the numbers are gone, so a print now has no card.
    EXPECT_TRUE(w.findChild<QWidget*>(QStringLiteral("BBNIMPRIME"))->isEnabled());
    // The second print does make a document, but one without a card on it.
    test::click(w, "BBNIMPRIME");
    EXPECT_TRUE(output_->last().find(QStringLiteral("QRDBTCARGO")).empty());
}

TEST_F(EmployeeCards, KeyRingRangeStaysForAnotherPrint)
{
    setType("Chaveiro");
    setting("Sacvar2", "CARTEIRACODIFICADA", "Sim");
    CardSelectionWindow& w = open(true);
    test::type(w, "EDTCODIGOINICIAL", QStringLiteral("2"));
    test::type(w, "EDTCODIGOFINAL", QStringLiteral("4"));
    test::click(w, "BBNVIDEO");
    // Employee 3 is here although he has no photo row: a key ring does not need one. The bars hold
    // the client codes because of the coded setting.
    EXPECT_EQ(barcodes(output_->last()), QStringList({ "0777000002", "0777000003", "0777000004" }));
    // Unlike the chosen numbers of the portrait cards, the range is kept after a print, so the
    // next click gives the same three tags.
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EDTCODIGOFINAL"))->text(), QStringLiteral("0000000004"));
    test::click(w, "BBNIMPRIME");
    EXPECT_EQ(output_->jobs.size(), 2u);
    EXPECT_EQ(barcodes(output_->last()).size(), 3);
}

} // namespace

} // namespace cards_dbtest
