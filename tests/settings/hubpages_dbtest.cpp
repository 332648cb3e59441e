// The printing, shop, access, logo, reader, RPS, marketing and commission pages.
#include "pagefixture.h"

#include "core/clock.h"
#include "frame/mainwindow.h"
#include "platform/printer/printfast.h"
#include "platform/printer/textpageprinter.h"
#include "printing/naofiscal.h"
#include "settings/printersetup.h"
#include "support/smalldisk.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace hubpages_dbtest {

using namespace qv;
using namespace qv::settings;
using namespace qv::settingsdata;
using qv::test::messages;

namespace {

class HubPages : public test::SettingsTest {
protected:
    QString configTxt() const { return QDir(saDir()).filePath(QStringLiteral("config.txt")); }
    // A missing file and an empty one both give an empty array, so tests that care about absence
    // ask QFile::exists instead.
    QByteArray fileBytes(const QString& path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// ---------------------------------------------------------------- printing

TEST_F(HubPages, ThePrinterChosenIsWrittenToConfigTxtAndSemImpressoraRemovesIt)
{
    run("RGIMPRESSAO", [](SettingsPage& p) {
        EXPECT_EQ(p.text(QStringLiteral("CbImpressora")), QStringLiteral("Sem Impressora"));
        p.setText(QStringLiteral("CbImpressora"), QStringLiteral("Epson 9 pinos"));
        pick(p, "DBCPORTARECIBO", QStringLiteral("LPT1"));
        pick(p, "DBCBNUMEROVIAS", QStringLiteral("02"));
        // The address box is emptied on purpose: the confirm fills it in as 0000, which is then
        // expected in the file, in the globals and in the Sacvar2 row.
        typeOver(p, "DBEDTENDERECOPORTA", QString());
        test::click(p, "BBNCONFIRMA");
        EXPECT_FALSE(p.isVisible());
    });
    // The line reads printer*port|copies/address and ends in CR LF. The copies keep their two
    // digits here, while the global and the Sacvar row hold the number 2.
    EXPECT_EQ(fileBytes(configTxt()), QByteArray("Epson 9 pinos*LPT1|02/0000\r\n"));
    EXPECT_EQ(globals().NOME_IMPRESSORA, QStringLiteral("Epson 9 pinos"));
    EXPECT_EQ(globals().PORTA_IMPRESSORA, QStringLiteral("LPT1"));
    EXPECT_EQ(globals().CONTROLE_NUMEROVIAS, 2);
    EXPECT_EQ(globals().ENDERECO_PORTA_IMPRESSORA, QStringLiteral("0000"));
    EXPECT_EQ(stored(S2, "ENDERECO_PORTA").text(), QStringLiteral("0000"));
    EXPECT_EQ(stored(S, "NUMEROVIAS").integer(), 2);

    // The next opening shows this workstation's file, whatever the shared row says.
    openConnection()->exec(QStringLiteral("UPDATE Sacvar SET NUMEROVIAS = 5"));
    run("RGIMPRESSAO", [](SettingsPage& p) {
        EXPECT_EQ(p.text(QStringLiteral("CbImpressora")), QStringLiteral("Epson 9 pinos"));
        EXPECT_EQ(p.text(QStringLiteral("DBCBNUMEROVIAS")), QStringLiteral("02"));
        p.setText(QStringLiteral("CbImpressora"), QStringLiteral("Sem Impressora"));
        test::click(p, "BBNCONFIRMA");
    });
    // Choosing no printer deletes the file and empties the printer name, but the port global keeps
    // its LPT1. Code that asks whether there is a printer can't go by the port.
    EXPECT_FALSE(QFile::exists(configTxt()));
    EXPECT_TRUE(globals().NOME_IMPRESSORA.isEmpty());
    EXPECT_EQ(globals().PORTA_IMPRESSORA, QStringLiteral("LPT1")) << "kept";
    EXPECT_TRUE(messages().shown().isEmpty());
}

// config.txt on a drive with no room left: told in the drive's own words
// and the file, the page stays open with nothing saved, the printer before
// still named in the file and in the globals.
TEST_F(HubPages, APrinterThatCannotBeWrittenIsToldAndThePageStays)
{
    // The file starts with a valid line for another printer, so a failed write that truncated or
    // half replaced it would show in the byte comparison at the end.
    const test::FullFolder full(QStringLiteral("config.txt"), "Deskjet 600*LPT2|01/0378\r\n");
    if (!full.ready())
        GTEST_SKIP() << "the full drive is not tried: " << full.why().toStdString();
    // Declared after the full folder, so it is destroyed first and the folder still exists for as
    // long as anything points at it.
    const test::SaPointedAt pointed(full.path());
    const QString file = full.file();
    // Set by hand to agree with the file. The last check can then tell a global left alone from
    // one already changed to the Epson before the write failed.
    globals().NOME_IMPRESSORA = QStringLiteral("Deskjet 600");
    run("RGIMPRESSAO", [&](SettingsPage& p) {
        EXPECT_EQ(p.text(QStringLiteral("CbImpressora")), QStringLiteral("Deskjet 600"));
        p.setText(QStringLiteral("CbImpressora"), QStringLiteral("Epson 9 pinos"));
        messages().clear();
        test::click(p, "BBNCONFIRMA");
        // A failed ASSERT leaves just this lambda, so the checks after run() are still made.
        ASSERT_EQ(messages().texts(), QStringList { QStringLiteral("Unidade de Gravação cheia !!!") });
        EXPECT_EQ(lastDetail(), file);
        EXPECT_TRUE(p.isVisible()) << "closed as after a save";
    });
    EXPECT_EQ(fileBytes(file), QByteArray("Deskjet 600*LPT2|01/0378\r\n"));
    EXPECT_EQ(globals().NOME_IMPRESSORA, QStringLiteral("Deskjet 600"));
}

TEST_F(HubPages, TheTaxOnFeesNeedsARateAndEmptyDefaultsAreFilledIn)
{
    run("RGIMPRESSAO", [this](SettingsPage& p) {
        // Charging the tax with a rate of 0 is what gets refused. The 00 hours and the empty
        // spacing are no errors: they are replaced by defaults once the page can be saved.
        pick(p, "DBCBICMS_MENSALIDADE", QStringLiteral("Sim"));
        typeOver(p, "DBEDTVALOR_ICMS", QStringLiteral("0"));
        typeOver(p, "DBEDTCOMUNICADO_HORAS", QStringLiteral("00"));
        typeOver(p, "DBEDTESPACO", QString());
        test::click(p, "BBNCONFIRMA");
        EXPECT_EQ(lastText(), QStringLiteral("Dado INCORRETO !"));
        EXPECT_EQ(lastDetail(), QStringLiteral("Valor não pode ser (0)zero"));
        EXPECT_TRUE(p.isVisible());
        EXPECT_FALSE(QFile::exists(configTxt())) << "nothing done yet";
        typeOver(p, "DBEDTVALOR_ICMS", QStringLiteral("5"));
        test::click(p, "BBNCONFIRMA");
        EXPECT_FALSE(p.isVisible());
    });
    // The rate typed into DBEDTVALOR_ICMS lands in the column VALOR_ISS. Of the two defaults, 00
    // hours becomes 24 and an empty spacing becomes 3, and the hours also reach the globals.
    EXPECT_EQ(stored(S, "VALOR_ISS").integer(), 5);
    EXPECT_EQ(stored(S2, "COMUNICADO_HORAS").integer(), 24);
    EXPECT_EQ(stored(S, "ESPACO").integer(), 3);
    EXPECT_EQ(globals().CONTROLE2_COMUNICADO_HORAS, 24);
}

TEST_F(HubPages, TheLetterTemplateIsStoredWithThePageAndItsTestPrintShowsTheSamples)
{
    // The clock is held still because the samples for #DATA# and #HORA# are taken from it: 3 March
    // 2021, 14:05:09 must give 03/03/2021 and 14:05:09.
    ClockOverride clock(QDateTime(QDate(2021, 3, 3), QTime(14, 5, 9)));
    run("RGIMPRESSAO", [](SettingsPage& p) {
        test::click(p, "SBAPRESENTACAO");
        auto* memo = p.findChild<QPlainTextEdit*>(QStringLiteral("MEMOAPRESENTA"));
        ASSERT_TRUE(memo->isVisible());
        memo->setPlainText(QStringLiteral("Prezado #NOME_ALUNO#\n#DATA# e #DATA#"));
        // This button closes the template panel and leaves the page open. The page's own confirm
        // follows, and the row is checked after both.
        test::click(p, "BbnConfirma1");
        EXPECT_FALSE(memo->isVisible());
        test::click(p, "BBNCONFIRMA");
    });
    // The memo separates lines with a bare LF, but the column holds CR LF, so the text must be
    // converted on its way to the row.
    EXPECT_EQ(stored(S, "C_MEMOAPRESENTA").text(), QStringLiteral("Prezado #NOME_ALUNO#\r\n#DATA# e #DATA#"));

    // Only the first of two tokens in a line is replaced.
    EXPECT_EQ(sampleLetter({ QStringLiteral("Prezado #NOME_ALUNO#"), QStringLiteral("#DATA# e #DATA# #HORA#") }),
        (QStringList {
            QStringLiteral("Prezado XXXXXXXXXX NOME DO ALUNO XXXXXXXXX "), QStringLiteral("03/03/2021 e #DATA# 14:05:09") }));
}

// The test print goes to the printer the login set up: the port printer
// (here a file) or the system printer for "USBX".
TEST_F(HubPages, TheTestPrintReachesTheReceiptPrinter)
{
    QTemporaryDir dir;
    // Declared after the directory, so the printers it owns are destroyed before the directory
    // that holds their output is removed.
    QObject owner;
    printer::TPrintFast* port = printing::createPrintFast1(&owner);
    printer::TextPagePrinter* page = printing::createVDOPrinter1(&owner);
    page->OutputFileName = dir.filePath(QStringLiteral("ticket.pdf"));
    globals().NOME_IMPRESSORA = QStringLiteral("Epson 9 pinos");
    globals().ENDERECO_PORTA_IMPRESSORA = QStringLiteral("0000");
    openConnection()->exec(QStringLiteral("UPDATE Sacvar SET C_MEMOAPRESENTA = 'Olá #NOME_ALUNO#'"));
    for (const char* portName : { "LPT1", "USBX" }) {
        SCOPED_TRACE(portName);
        globals().PORTA_IMPRESSORA = QString::fromLatin1(portName);
        port->PrinterPort = dir.filePath(QStringLiteral("lpt1.out"));
        // The answer is given before the page runs, because the question comes up during the click
        // on the test button, when the test has no chance to reply.
        messages().answer(IDYES);
        run("RGIMPRESSAO", [](SettingsPage& p) {
            test::click(p, "SBAPRESENTACAO");
            test::click(p, "BBNTESTE");
            EXPECT_EQ(p.findChild<QPlainTextEdit*>(QStringLiteral("MEMOAPRESENTA"))->toPlainText(),
                QStringLiteral("Olá XXXXXXXXXX NOME DO ALUNO XXXXXXXXX "));
            // After a test print the memo holds the sample text, so its confirm button is
            // disabled. Otherwise the sample name could be stored in place of the #NOME_ALUNO#
            // token.
            EXPECT_FALSE(p.findChild<QToolButton*>(QStringLiteral("BbnConfirma1"))->isEnabled());
        });
        EXPECT_EQ(lastText(), QStringLiteral("Deseja imprimir teste?"));
        // Each round looks where its port should print: LPT1 in the port printer's file, USBX in
        // the page printer's lines. Both expect "Ola" for the template's "Olá", so the accent is
        // dropped on either way.
        if (QLatin1String(portName) == QLatin1String("LPT1"))
            EXPECT_TRUE(fileBytes(port->PrinterPort).contains("Ola XXXXXXXXXX NOME DO ALUNO"));
        else
            EXPECT_TRUE(page->documentLines().join(u'\n').contains(QStringLiteral("Ola XXXXXXXXXX NOME DO ALUNO")));
    }
    // The template itself is untouched.
    EXPECT_EQ(stored(S, "C_MEMOAPRESENTA").text(), QStringLiteral("Olá #NOME_ALUNO#"));
}

// ---------------------------------------------------------------- shop

TEST_F(HubPages, ShopGroupsFillOneSetAndEmptyTheOther)
{
    auto c = openConnection();
    // Five groups are one more than the four slots of a set, which lets the last double click meet
    // a full set.
    for (const char* g : { "01", "02", "03", "04", "05" })
        c->exec(QStringLiteral("INSERT INTO Grupo (GRUPO, DESCRICAO) VALUES ('%1', 'G%1')").arg(QString::fromLatin1(g)));
    c->exec(QStringLiteral("UPDATE Sacvar SET FILTROLOCAL1 = '04', FILTRO1 = '', FILTRO2 = ''"));

    auto doubleClick = [](SettingsPage& p, int row) {
        // The view's signal is emitted directly, so the test needs no mouse position and no
        // visible row.
        auto* grid = p.findChild<QTableView*>(QStringLiteral("DBGGRUPO"));
        emit grid->doubleClicked(grid->model()->index(row, 0));
    };
    run("RGSHOP", [&](SettingsPage& p) {
        // Only "Local" slots filled: that set is shown.
        EXPECT_EQ(p.text(QStringLiteral("RGTIPO")), QStringLiteral("Local"));
        EXPECT_TRUE(p.box(QStringLiteral("GBLOCAL"))->isVisible());
        p.setText(QStringLiteral("RGTIPO"), QStringLiteral("Rede"));
        EXPECT_FALSE(p.box(QStringLiteral("GBLOCAL"))->isVisible());
        // Rows 0 to 2 hold groups 01 to 03 and go to the first free slots in turn, so FILTRO3 gets
        // 03. The 04 that was in the first Local slot must be gone by then.
        doubleClick(p, 0);
        doubleClick(p, 1);
        doubleClick(p, 2);
        EXPECT_EQ(p.text(QStringLiteral("DBEDTFILTRO3")), QStringLiteral("03"));
        EXPECT_TRUE(p.text(QStringLiteral("DBEDTLOCAL1")).isEmpty());
        doubleClick(p, 3);
        doubleClick(p, 4); // all four full: nothing changes
        EXPECT_EQ(p.text(QStringLiteral("DBEDTFILTRO4")), QStringLiteral("04"));
        // A letter typed into a slot empties it.
        QTest::keyClick(p.edit(QStringLiteral("DBEDTFILTRO2")), Qt::Key_A);
        EXPECT_TRUE(p.text(QStringLiteral("DBEDTFILTRO2")).isEmpty());
        test::click(p, "BBNCONFIRMA");
    });
    EXPECT_EQ(stored(S, "FILTRO1").text(), QStringLiteral("01"));
    // Emptying a slot leaves a gap: FILTRO2 is stored empty and 04 stays in FILTRO4 instead of
    // moving up.
    EXPECT_TRUE(stored(S, "FILTRO2").text().isEmpty());
    EXPECT_EQ(stored(S, "FILTRO4").text(), QStringLiteral("04"));
    EXPECT_TRUE(stored(S, "FILTROLOCAL1").text().isEmpty());
    // Now just the Rede columns hold groups, so the page opens on that set, the reverse of the
    // first opening.
    run("RGSHOP", [](SettingsPage& p) { EXPECT_EQ(p.text(QStringLiteral("RGTIPO")), QStringLiteral("Rede")); });
}

// ---------------------------------------------------------------- logos

QByteArray jpeg(QColor colour)
{
    // The picture is encoded in memory, so the test needs no image file of its own and can compare
    // the stored column with these very bytes.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

TEST_F(HubPages, ALogoIsStoredAsItIsChosenAndLimpaStoresNone)
{
    QTemporaryDir dir;
    const QString logo = dir.filePath(QStringLiteral("logo.jpg"));
    const QString notJpeg = dir.filePath(QStringLiteral("nota.jpg"));
    const QByteArray bytes = jpeg(Qt::red);
    QFile f(logo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QFile n(notJpeg);
    ASSERT_TRUE(n.open(QIODevice::WriteOnly));
    // The name ends in .jpg but the content is plain text, so a check of the extension alone would
    // let it through.
    n.write("texto");
    n.close();
    QString chosen;
    const PictureChooser before = pictureChooser();
    // The chooser is shared by the whole program and this one refers to a local, so the earlier
    // one is put back below. Changing chosen between clicks changes the answer, and an empty path
    // stands for a cancelled dialog.
    pictureChooser() = [&chosen](QWidget*, const QString&, const QString&) { return chosen; };

    run("RGLOGOS", [&](SettingsPage& p) {
        chosen.clear(); // the dialog cancelled
        test::click(p, "BBNLOGOTIPO");
        chosen = logo;
        test::click(p, "BBNLOGOTIPO");
        test::click(p, "BBNPAISAGEM");
        EXPECT_FALSE(p.findChild<QLabel*>(QStringLiteral("Image1"))->pixmap().isNull());
        test::click(p, "BBNRETORNA");
    });
    // A logo goes to its row at the moment it is chosen, so leaving by Retorna does not undo it,
    // unlike the edits on other pages.
    EXPECT_EQ(stored(S, "LOGOACADEMIA1").value().toByteArray(), bytes) << "kept after Retorna";
    EXPECT_TRUE(stored(S, "LOGORETRATO1").isNull());

    run("RGLOGOS", [&](SettingsPage& p) {
        chosen = notJpeg;
        test::click(p, "BBNLOGOTIPO");
        EXPECT_EQ(lastText(), QStringLiteral("Dado INCORRETO !"));
        test::click(p, "PNLLIMPAPAISAGEM");
        test::click(p, "PNLLIMPARETARTO"); // already empty: nothing told
        test::click(p, "BBNCONFIRMA");
    });
    pictureChooser() = before;
    // One message in the whole test: the cancelled dialog, the good logos and both clearings must
    // tell nothing.
    EXPECT_EQ(messages().count(QStringLiteral("Dado INCORRETO !")), 1);
    EXPECT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(stored(S, "LOGOACADEMIA1").value().toByteArray(), bytes) << "a file that is no JPEG stores nothing";
    EXPECT_TRUE(stored(S, "LOGOPAISAGEM1").isNull());
}

// ---------------------------------------------------------------- reader

TEST_F(HubPages, ReaderSettingsFollowOneAnother)
{
    // The first four fields are what is picked on the page, the last two what the row must hold
    // after the confirm.
    struct Case {
        const char* reader;
        const char* type;
        const char* together;
        const char* separate;
        const char* storedTogether;
        const char* storedSeparate;
    };
    // With a reader of type 1, "Separados" keeps its own choice as long as the two are used
    // together: Sim and Não are stored as they are. With "Digital + Matrícula" at Não it is stored
    // as Não, even when Sim was picked.
    const Case cases[] = {
        { "Sim", "2", "Sim", "Não", "Sim", "Sim" }, // type 2: "Separados" follows "Digital + Matrícula"
        { "Sim", "2", "Não", "Sim", "Não", "Não" }, { "Sim", "1", "Sim", "Não", "Sim", "Não" },
        { "Sim", "1", "Não", "Sim", "Não", "Não" }, { "Não", "1", "Sim", "Sim", "Não", "Não" }, // no reader: both off
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reader) + c.type + c.together + c.separate);
        run("RBLEITOR", [&](SettingsPage& p) {
            pick(p, "DBCBLEITORBIOMENTRICO", QString::fromUtf8(c.reader));
            pick(p, "DBCBTIPOLEITOR", QString::fromUtf8(c.type));
            pick(p, "DBCBMATDIGITAL", QString::fromUtf8(c.together));
            pick(p, "DBCBSEPRADOS", QString::fromUtf8(c.separate));
            test::click(p, "BBNCONFIRMA");
        });
        EXPECT_EQ(stored(S2, "MATRICULADIGITAL").text(), QString::fromUtf8(c.storedTogether));
        EXPECT_EQ(stored(S2, "Tec12ouBiometria").text(), QString::fromUtf8(c.storedSeparate));
    }
}

TEST_F(HubPages, OnlyTheMasterUserSwitchesTheReaderAndLeavingTheTypeSetsSeparados)
{
    globals().USUARIO_ATUAL = "05";
    // A branch other than the stored 01, so the last check can see that the page replaced it.
    globals().FILIAL_ATUAL = QStringLiteral("09");
    run("RBLEITOR", [](SettingsPage& p) {
        EXPECT_FALSE(p.control(QStringLiteral("DBCBLEITORBIOMENTRICO"))->isEnabled());
        // The reader switch is disabled for this user, so the focus has to start on the next
        // control.
        EXPECT_EQ(focused(p), QStringLiteral("DBCBMATDIGITAL"));
        EXPECT_FALSE(p.control(QStringLiteral("DBCBSEPRADOS"))->isEnabled()) << "\"Digital + Matrícula\" starts Não";
        pick(p, "DBCBMATDIGITAL", QStringLiteral("Sim"));
        enter(p, "DBCBMATDIGITAL");
        EXPECT_EQ(focused(p), QStringLiteral("DBCBSEPRADOS"));
        pick(p, "DBCBTIPOLEITOR", QStringLiteral("2"));
        // Type 2 makes "Separados" follow "Digital + Matrícula", which is at Sim by now. The box
        // must therefore show Sim and be locked as soon as the type is left, before any confirm.
        leave(p, "DBCBTIPOLEITOR");
        EXPECT_EQ(p.text(QStringLiteral("DBCBSEPRADOS")), QStringLiteral("Sim"));
        EXPECT_FALSE(p.control(QStringLiteral("DBCBSEPRADOS"))->isEnabled());
        test::click(p, "BBNCONFIRMA");
    });
    EXPECT_EQ(globals().FILIAL_ATUAL, QStringLiteral("01")) << "the branch of the row";
}

// ---------------------------------------------------------------- RPS

TEST_F(HubPages, RpsListsShowAndStoreTheirCodes)
{
    // Two codes that are in the lists, one NULL and one code, 99, that is not. The last two fall
    // back to an entry of their list, 0 and 01.
    openConnection()->exec(QStringLiteral("UPDATE Sacvar2 SET REGIME_TRIBUTACAO = '06', INCENTIVO_CULTURAL = '1', "
                                          "OPCAO_SIMPLES = NULL, TIPO_TRIBUTACAO = '99'"));
    run("RBRPS", [](SettingsPage& p) {
        EXPECT_EQ(p.text(QStringLiteral("CBREGIME_TRIBUTACAO")), QStringLiteral("06 - Empresa Júnior"));
        EXPECT_EQ(p.text(QStringLiteral("CBINCENTIVO_CULTURAL")), QStringLiteral("1 - Sim"));
        EXPECT_EQ(p.text(QStringLiteral("CBOPCAO_SIMPLES")), QStringLiteral("0 - Não-Optante pelo Simples Nacional"));
        EXPECT_EQ(p.text(QStringLiteral("CBTIPO_TRIBUTACAO")), QStringLiteral("01 - Tributação no Município"));
        typeOver(p, "DBEDTCIDADE", QStringLiteral("campinas sp"));
        test::click(p, "BBNCONFIRMA");
    });
    EXPECT_EQ(stored(S2, "REGIME_TRIBUTACAO").text(), QStringLiteral("06"));
    EXPECT_EQ(stored(S2, "INCENTIVO_CULTURAL").text(), QStringLiteral("1"));
    // The confirm stores the code of the entry shown, so opening and confirming the page is enough
    // to turn the NULL into 0 and the unknown 99 into 01.
    EXPECT_EQ(stored(S2, "OPCAO_SIMPLES").text(), QStringLiteral("0"));
    EXPECT_EQ(stored(S2, "TIPO_TRIBUTACAO").text(), QStringLiteral("01"));
    EXPECT_EQ(stored(S2, "CIDADE").text(), QStringLiteral("CAMPINAS SP"));
}

// ---------------------------------------------------------------- marketing

TEST_F(HubPages, MarketingTextsAreStoredAndEachOpenPanelGetsAPicture)
{
    QStringList asked;
    const PictureChooser before = pictureChooser();
    pictureChooser() = [&asked](QWidget*, const QString&, const QString&) {
        asked << QStringLiteral("x");
        // The path is numbered after the call is noted, so the first picture asked for is
        // Foto1.jpg and the second Foto2.jpg.
        return QStringLiteral("/fotos/Foto%1.jpg").arg(asked.size());
    };
    run("RBOSTREVANE", [](SettingsPage& p) {
        test::click(p, "SBNOVO");
        auto* memo = p.findChild<QPlainTextEdit*>(QStringLiteral("DBMEMOHISTORICONOVO"));
        ASSERT_TRUE(memo->isVisible());
        memo->setPlainText(QStringLiteral("Bem-vindo!\nAté logo"));
        test::click(p, "BBNNOVO");
        EXPECT_FALSE(memo->isVisible());
        test::click(p, "SBANIVERSARIANTE");
        test::click(p, "SBINADIMPLENTES");
        // The panel for new students was closed by its own confirm, which leaves the birthday and
        // the overdue panels open. One click asks for a picture for each of them, in that order,
        // hence two calls.
        test::click(p, "BBNCORPOEMAILINADIMPLENTES");
        typeOver(p, "DBEDTMARKETING_NOVO", QStringLiteral("ola"));
        test::click(p, "BBNCONFIRMA");
    });
    pictureChooser() = before;
    EXPECT_EQ(asked.size(), 2);
    EXPECT_EQ(stored(S2, "TEXTO_NOVO").text(), QStringLiteral("Bem-vindo!\r\nAté logo"));
    EXPECT_EQ(stored(S2, "ASSUNTO_NOVO").text(), QStringLiteral("OLA"));
    // The column holds the path as text. No such file exists here, so the page must not need to
    // read the picture.
    EXPECT_EQ(stored(S2, "ICORPO_MARKETING_ANIVERSARUANETE").text(), QStringLiteral("/fotos/Foto1.jpg"));
    EXPECT_EQ(stored(S2, "ICORPO_MARKETING_INADIMPLENTES").text(), QStringLiteral("/fotos/Foto2.jpg"));
}

// ---------------------------------------------------------------- commissions

TEST_F(HubPages, CommissionsShowTheirUnitAndAnEmptyBoxStoresZero)
{
    // Both start with a value other than zero, so the zeros at the end can come from nothing but
    // the emptied boxes.
    openConnection()->exec(QStringLiteral("UPDATE Sacvar2 SET COMISSAO_SHOP = 7, COMISSAO_PLANO = 3"));
    run("RBCOMISSOES", [](SettingsPage& p) {
        auto* unit = p.findChild<QLabel*>(QStringLiteral("LBLUNIDADE"));
        auto* note = p.findChild<QLabel*>(QStringLiteral("LBLNOTAMES"));
        EXPECT_EQ(unit->text(), QStringLiteral("R$"));
        EXPECT_TRUE(note->isVisible());
        pick(p, "DBCBCOMISSAO_PERC_VALOR", QStringLiteral("Sim"));
        EXPECT_EQ(unit->text(), QStringLiteral("(%)"));
        EXPECT_FALSE(note->isVisible());
        typeOver(p, "DBEDTCOMISSAO_SHOP", QString());
        // Enter fills the empty box with 0 at once and moves on to the confirm button. The plan's
        // box below is left empty, so there the zero has to come from the confirm itself.
        enter(p, "DBEDTCOMISSAO_SHOP");
        EXPECT_EQ(p.text(QStringLiteral("DBEDTCOMISSAO_SHOP")), QStringLiteral("0"));
        EXPECT_EQ(focused(p), QStringLiteral("BBNCONFIRMA"));
        typeOver(p, "DBEDTCOMISSAO_PLANO", QString()); // left empty without Enter
        typeOver(p, "DBEDTCOMISSAO_MENSAL", QStringLiteral("2,5"));
        test::click(p, "BBNCONFIRMA");
    });
    for (const char* column : { "COMISSAO_SHOP", "COMISSAO_PLANO" }) {
        // A zero has to be a real value in the row, so NULL is ruled out apart from the number.
        EXPECT_FALSE(stored(S2, column).isNull()) << column;
        EXPECT_EQ(stored(S2, column).number(), 0.0) << column;
    }
    // The rate is typed with a decimal comma and must arrive as 2.5, neither cut to 2 nor read as
    // 25.
    EXPECT_DOUBLE_EQ(stored(S2, "COMISSAO_MENSAL").number(), 2.5);
    EXPECT_EQ(stored(S2, "COMISSAO_PERC_VALOR").text(), QStringLiteral("Sim"));
}

TEST_F(HubPages, RetornaLeavesEveryPageUnchanged)
{
    const std::pair<const char*, const char*> edits[] = {
        { "RGIMPRESSAO", "DBEDTCOMPLEMENTO2" },
        { "RBRPS", "DBEDTCIDADE" },
        { "RBOSTREVANE", "DBEDTMARKETING_MEDICA" },
        { "RBCOMISSOES", "DBEDTCOMISSAO_MATRICULA" },
        { "RGACESSO", "DBEDTGERAL" },
    };
    for (const auto& [button, edit] : edits) {
        SCOPED_TRACE(edit);
        // A structured binding can't be captured by name in C++17, so its value is copied into a
        // capture of its own.
        run(button, [edit = edit](SettingsPage& p) {
            typeOver(p, edit, QStringLiteral("9"));
            test::click(p, "BBNRETORNA");
        });
        // The page is opened a second time, since the typed 9 could survive in data kept between
        // openings as well as in the row.
        run(button, [edit = edit](SettingsPage& p) { EXPECT_NE(p.text(QString::fromLatin1(edit)), QStringLiteral("9")); });
    }
    // The printing page was among those left by Retorna, so it must not have written the printer
    // file either.
    EXPECT_FALSE(QFile::exists(configTxt()));
}

} // namespace

} // namespace hubpages_dbtest
