/*
 * Drives the member window against a test database, from the photo, fingerprint and visitor import
 * buttons to the rows they leave behind. SetUp stores one member with a photo and a template, two
 * visitors and two users; open then shows the window standing on that member. The tests click
 * controls by object name and read the outcome back with SQL. Camera, fingerprint reader and file
 * chooser are replaced through hooks that outlive a window, so TearDown clears them. An answer to
 * a question must be queued before the click or key that asks it.
 */
#include "fakereaders.h"
#include "memberfixture.h"
#include "members/memberlistgrid.h"
#include "members/membersearchpanel.h"
#include "members/memberwindow.h"
#include "members/photoarea.h"
#include "members/visitorpanel.h"
#include "platform/db/rows.h"
#include "platform/media/accesscontrol.h"
#include "platform/media/camera.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace photowindow_dbtest {

using namespace qv;
using namespace qv::members;
using qv::test::messages;

namespace {

// The SQL texts below repeat this number literally, so a change here has to be made there too.
const QString kMember = QStringLiteral("0000000012");

// Pictures are told apart by size, which JPEG keeps exactly while it may alter the pixels. Each
// source therefore has its own: 200 by 100 for the stored photo, 800 by 600 for the file, 120 by
// 160 for the visitor.
QByteArray jpegOf(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(180, 90, 20));
    return media::encodeJpeg(image);
}

// The member window's photo, fingerprint and visitor import, on a member
// with a photo and a stored template.
class PhotoWindow : public MemberWindowFixture {
protected:
    void SetUp() override
    {
        MemberWindowFixture::SetUp();
        LoginGlobals& g = globals();
        g.USUARIO_ATUAL = QStringLiteral("01");
        g.NOME_USUARIO_ATUAL = QStringLiteral("USUARIO 01");
        g.NUMERO_PDR = 1;
        g.FILIAL_ATUAL = QStringLiteral("01");
        insert("Atividades", { { "CODIGO", "01" }, { "DESCRICAO", "MUSCULAÇÃO" }, { "VALOR", 80 } });
        insert("Mensalidades", { { "CODIGO", "001" }, { "DESCRICAO", "MENSAL" }, { "VALOR", 95.5 }, { "NUMERO", 0 } });
        // DIGITAL starts as VELHA, the value that must survive when the user declines a new
        // fingerprint.
        insert("AlunosAtivos",
            { { "MATRICULA", kMember }, { "NOME", "ANA SOUZA" }, { "SEXO", "F" }, { "CONVENIO", "99" }, { "DIA_VENCIMENTO", 10 },
                { "ESTADO", "RJ" }, { "CIDADE", "RIO DE JANEIRO" }, { "CEP", "20040-002" }, { "ENDERECO", "RUA A, 10" },
                { "BAIRRO", "CENTRO" }, { "MODALIDADE", "001" }, { "DATA_NASCIMENTO", QDate(1990, 3, 4) },
                { "DIGITAL", "VELHA" } });
        insert("ALUNOS", { { "MATRICULA", kMember }, { "NOME", "ANA SOUZA" } });
        insert("FotosAlunos", { { "MATRICULA", kMember }, { "FILIAL", "01" }, { "FOTO1", jpegOf(200, 100) } });
        // CARLA has full data, a picture and USUARIO 03, which is followed into the new member's
        // row. BETO has only a name and a photo row without a picture; his import is the one
        // cancelled.
        insert("Visitantes",
            { { "MATRICULA", "0000000501" }, { "NOME", "CARLA DIAS" }, { "SEXO", "F" }, { "ESTADO", "SP" },
                { "CIDADE", "SAO PAULO" }, { "CEP", "01001-000" }, { "TELEFONE", "011987654321" },
                { "DATA_NASCIMENTO", QDate(1985, 5, 6) }, { "USUARIO", "03" } });
        insert("FotosVisitantes", { { "MATRICULA", "0000000501" }, { "FILIAL", "01" }, { "FOTO", jpegOf(120, 160) } });
        insert("Visitantes", { { "MATRICULA", "0000000502" }, { "NOME", "BETO ALVES" } });
        insert("FotosVisitantes", { { "MATRICULA", "0000000502" }, { "FILIAL", "01" } });
        // Both users may delete members, but only 01 may clear photos, so a different outcome
        // between them comes from the photo right alone.
        for (const auto& [code, limpa] : { std::pair { "01", "Sim" }, std::pair { "02", "Não" } })
            insert("Usuarios",
                { { "CODIGO", code }, { "NOME", QStringLiteral("USUARIO %1").arg(code) }, { "SENHA", "123" },
                    { "C_EXCLUI_ALUNOS", "Sim" }, { "C_ALUNOSLIMPAFOTO", QString::fromUtf8(limpa) } });
        setting("Sacvar", "PROCURAMATRICULANOME", "Não");
        // The process id keeps two test runs going at the same time from sharing a server name.
        media::setAccessControlServer(QStringLiteral("qv-photowindow-%1").arg(QCoreApplication::applicationPid()));
        messages().clear();
    }
    // The windows go first, the member window before the main one, while the hooks they may use
    // are still set. The hooks must then be cleared: some hold references to a test's local
    // variables, which are gone once it ends.
    void TearDown() override
    {
        window_.reset();
        main_.reset();
        media::setCameraFactory({});
        media::setIndexReaderFactory({});
        media::setAccessControlServer(QString());
        MemberPhotoArea::setFileChooser({});
        MemberWindowFixture::TearDown();
    }
    // The reference points at what window_ holds, so it must not be used once window_ is reset or
    // replaced. A test that opens the window again takes a new one.
    TFRMALUNOS& open()
    {
        EXPECT_TRUE(showMain());
        showMemberWindow(QSize(640, 520)).standOn(kMember);
        return *window_;
    }
    QLabel* picture() { return window_->findChild<QLabel*>(QStringLiteral("Image1")); }
    QLineEdit* edit(const char* name) { return window_->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // Asks the database and not the window, so only what was really saved counts.
    QVariant stored(const char* sql) { return db().scalar(QString::fromLatin1(sql)); }
    // Writes a picture only when QV_SCREENS names a folder; the name capture gives 23-capture.png
    // there.
    void screen(QWidget& w, const char* name)
    {
        if (const QByteArray folder = qgetenv("QV_SCREENS"); !folder.isEmpty())
            w.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/23-%1.png").arg(QLatin1String(name)));
    }
};

// The stored photo shows while browsing; in a change a file that is not a
// JPEG is refused and keeps the photo; a JPEG is stored re-encoded at its size.
TEST_F(PhotoWindow, APhotoFileIsStoredAsJpeg)
{
    TFRMALUNOS& w = open();
    EXPECT_TRUE(picture()->isVisible());
    EXPECT_FALSE(picture()->pixmap().isNull());
    // The photo button is off while browsing and can be used only after SBALTERARClick starts a
    // change.
    EXPECT_FALSE(w.findChild<QToolButton*>(QStringLiteral("BBNFOTO"))->isEnabled());
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("foto.jpg"));
    const QString jpeg = dir.filePath(QStringLiteral("boa.jpg"));
    {
        // The inner block destroys both files at its end, which flushes and closes them before the
        // window reads them. The text carries a .jpg name, so the refusal must come from the
        // contents.
        QFile f(text);
        f.open(QIODevice::WriteOnly);
        f.write("not a picture");
        QFile g(jpeg);
        g.open(QIODevice::WriteOnly);
        g.write(jpegOf(800, 600));
    }
    QString chosen = text;
    // The chooser holds chosen by reference: assigning the variable later changes what the next
    // click picks.
    MemberPhotoArea::setFileChooser([&chosen](QWidget*) { return chosen; });
    w.SBALTERARClick();
    test::click(w, "BBNFOTO");
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown().first().text, QStringLiteral("Dado INCORRETO !"));
    EXPECT_EQ(messages().shown().first().detail, QStringLiteral("Nome"));
    chosen = jpeg;
    test::click(w, "BBNFOTO");
    test::click(w, "BBNCONFIRMA");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Alunos"));
    // The photo stored at the start was 200 by 100, so 800 by 600 shows that the file replaced it
    // and was not scaled.
    EXPECT_EQ(media::decodeJpeg(stored("SELECT FOTO1 FROM FotosAlunos WHERE MATRICULA = '0000000012'").toByteArray()).size(),
        QSize(800, 600));
}

// With the camera the number is padded first; the frame taken reaches the
// member's photo when he is saved, and no scratch file is left.
TEST_F(PhotoWindow, TheCameraTakesThePhotoOfTheMemberBeingEdited)
{
    // With this setting the photo button opens the camera window instead of asking for a file.
    setting("Sacvar", "CAPTURA_WEB", "Sim");
    // Only borrowed: the factory hands the source over to its caller, so the pointer is usable
    // just while the capture window keeps it.
    media::StillFrameSource* camera = nullptr;
    media::setCameraFactory([&camera]() -> std::unique_ptr<media::FrameSource> {
        auto c = std::make_unique<media::StillFrameSource>();
        camera = c.get();
        return c;
    });
    TFRMALUNOS& w = open();
    w.SBALTERARClick();
    // Zero is no valid number. The click gives the message and empties the field, and no capture
    // window opens, or the click would not return here.
    edit("DBEDTMATRICULA")->setText(QStringLiteral("0"));
    test::click(w, "BBNFOTO");
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Matrícula INCORRETA !") });
    EXPECT_EQ(edit("DBEDTMATRICULA")->text(), QString());
    edit("DBEDTMATRICULA")->setText(QStringLiteral("12"));
    // The capture window is modal, so the click on BBNFOTO doesn't return until it closes. Its
    // steps are queued beforehand and run inside that window's event loop; the last one, Confirma,
    // closes it and lets the test go on.
    QTimer::singleShot(0, [&] {
        QWidget* capture = QApplication::activeModalWidget();
        ASSERT_NE(capture, nullptr);
        EXPECT_EQ(capture->objectName(), QStringLiteral("TFRMCAPTURA"));
        QImage frame(640, 480, QImage::Format_RGB32);
        frame.fill(QColor(40, 160, 90));
        // Confirma in the capture window is off until a frame has arrived, so the frame is pushed
        // and the events are processed before the click.
        camera->push(frame);
        test::settle();
        screen(*capture, "capture");
        test::click(*capture, "BBNCONFIRMA");
    });
    test::click(w, "BBNFOTO");
    EXPECT_EQ(edit("DBEDTMATRICULA")->text(), kMember);
    EXPECT_FALSE(QFile::exists(QDir(saDir()).filePath(kMember + QStringLiteral(".jpg"))));
    test::click(w, "BBNCONFIRMA");
    EXPECT_EQ(media::decodeJpeg(stored("SELECT FOTO1 FROM FotosAlunos WHERE MATRICULA = '0000000012'").toByteArray()).size(),
        QSize(640, 480));
}

// Limpa in a change takes the photo's own right besides the deletion right;
// without it the photo stays.
TEST_F(PhotoWindow, ClearingThePhotoTakesItsRight)
{
    // The refused user comes first because the second round removes the photo that both rounds
    // start from.
    const struct {
        const char* user;
        bool cleared;
    } cases[] = { { "02", false }, { "01", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        globals().USUARIO_ATUAL = QString::fromLatin1(c.user);
        TFRMALUNOS& w = open();
        // The count of open windows is set to a known 1 and must be 1 again after the click, with
        // the users table closed: asking for the right has to undo what it opens, whether it is
        // granted or refused.
        globals().JANELAS_ABERTAS = 1;
        messages().clear();
        w.SBALTERARClick();
        test::click(w, "PNLLIMPA");
        EXPECT_EQ(messages().texts().contains(QStringLiteral("Usuário sem acesso !")), !c.cleared);
        EXPECT_EQ(picture()->isVisible(), !c.cleared);
        EXPECT_FALSE(main_->TBLUSUARIOS().isOpen());
        EXPECT_EQ(globals().JANELAS_ABERTAS, 1);
        // The change is saved in both rounds. Clearing leaves the photo row in place with FOTO1
        // set to NULL, hence a count of 1 for user 01 and 0 for user 02.
        test::click(w, "BBNCONFIRMA");
        EXPECT_EQ(stored("SELECT COUNT(*) FROM FotosAlunos WHERE FOTO1 IS NULL").toInt(), c.cleared ? 1 : 0);
    }
}

// A template already enrolled asks before it is replaced: No keeps the
// stored one through the save, Yes stores the new one. Without the reader
// setting the button stays off.
TEST_F(PhotoWindow, AnEnrolledFingerIsReplacedOnlyWhenTheUserSaysSo)
{
    TFRMALUNOS& w = open();
    w.SBALTERARClick();
    EXPECT_FALSE(w.findChild<QToolButton*>(QStringLiteral("BBNCAPTURADIGITAL"))->isEnabled());
    // The change is left before the reader is set up. The window isn't reopened, so the next
    // SBALTERARClick must pick up the new settings.
    w.BBNCANCELAClick();
    setting("Sacvar2", "LEITOR_BIOMETRICO", "Sim");
    setting("Sacvar2", "Tipo_Leitor", "1");
    media::setIndexReaderFactory([] { return std::make_unique<FakeIndexReader>(ReaderPlan {}); });
    // No comes first: it leaves VELHA in place, so the Yes round also meets an enrolled template
    // and is asked the same question.
    for (const auto& [answer, kept] : { std::pair { IDNO, "VELHA" }, std::pair { IDYES, "NOVA" } }) {
        SCOPED_TRACE(kept);
        messages().clear();
        messages().answer(answer);
        w.SBALTERARClick();
        test::click(w, "BBNCAPTURADIGITAL");
        EXPECT_TRUE(messages().texts().contains(QStringLiteral("Digital já capturada. Deseja atualizar esta digital?")));
        // The save goes through in both rounds, so VELHA after No is a value kept through a save
        // and not a change thrown away.
        test::click(w, "BBNCONFIRMA");
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Alunos"));
        EXPECT_EQ(
            stored("SELECT DIGITAL FROM AlunosAtivos WHERE MATRICULA = '0000000012'").toString(), QString::fromLatin1(kept));
    }
}

// A visitor chosen in the import panel becomes a new member with his data
// and photo; once the member is saved the visitor is gone.
TEST_F(PhotoWindow, TheFirstMemberOfANewAcademyCanBeAnImportedVisitor)
{
    // Emptied before the window opens, so there is no member to stand on. The import must still
    // start an inclusion and carry the visitor's name over; nothing is saved here.
    db().exec(QStringLiteral("DELETE FROM AlunosAtivos"));
    TFRMALUNOS& w = open();
    test::click(w, "SBIMPORTACAO_VISITANTE");
    VisitorImportPanel* panel = w.importPanel();
    ASSERT_TRUE(panel->isVisible());
    QTest::keyClicks(panel->search()->edit(), QStringLiteral("CAR"));
    messages().answer(IDYES);
    QTest::keyClick(panel->search()->edit(), Qt::Key_Return);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("INCLUSÃO DE ALUNOS"));
    EXPECT_EQ(edit("DBEDTNOME")->text(), QStringLiteral("CARLA DIAS"));
}

TEST_F(PhotoWindow, AnImportedVisitorBecomesAMember)
{
    // The test types no number: with this setting the new member is saved as 0000000013, the next
    // after 0000000012.
    setting("Sacvar", "CODIGOSEQ", "Sim");
    TFRMALUNOS& w = open();
    test::click(w, "SBIMPORTACAO_VISITANTE");
    VisitorImportPanel* panel = w.importPanel();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_FALSE(w.findChild<QToolButton*>(QStringLiteral("SBINCLUIR"))->isEnabled());
    QTest::keyClicks(panel->search()->edit(), QStringLiteral("CAR"));
    // Typing CAR already moves the grid to CARLA DIAS; Return then asks about the visitor it
    // stands on.
    EXPECT_EQ(panel->grid()->currentNumber(), QStringLiteral("0000000501"));
    EXPECT_FALSE(panel->picture()->pixmap().isNull());
    screen(w, "import-panel");
    messages().answer(IDYES);
    QTest::keyClick(panel->search()->edit(), Qt::Key_Return);
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Visitante : CARLA DIAS\n\rDeseja fazer importação?") });
    EXPECT_EQ(w.windowTitle(), QStringLiteral("INCLUSÃO DE ALUNOS"));
    EXPECT_EQ(edit("DBEDTNOME")->text(), QStringLiteral("CARLA DIAS"));
    // The visitor's TELEFONE lands in the mobile field, regrouped as 3, 5 and 4 digits:
    // 011987654321 becomes (011)98765-4321.
    EXPECT_EQ(edit("DBEDTCELULAR")->text(), QStringLiteral("(011)98765-4321"));
    EXPECT_EQ(edit("DBEDTDATA_NASCIMENTO")->text(), QStringLiteral("06/05/1985"));
    EXPECT_FALSE(picture()->pixmap().isNull());
    screen(w, "memberwindow-imported");
    // Cleared so that the empty list expected after Confirma speaks for the save alone.
    messages().clear();
    // The visitor's row has no address or district, so they are typed in. The plan and the visit
    // to the second page are set directly on the edit state instead of through that page.
    edit("DBEDTENDERECO")->setText(QStringLiteral("RUA B, 20"));
    edit("DBEDTBAIRRO")->setText(QStringLiteral("SE"));
    w.memberEdit().MENSALIDADE_ALUNO = QStringLiteral("001");
    w.memberEdit().secondPageVisited = true;
    test::click(w, "BBNCONFIRMA");
    EXPECT_EQ(messages().texts(), QStringList());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Alunos"));
    // The user who registered the visitor, 03, is kept here, not the one logged in, 01.
    EXPECT_EQ(stored("SELECT USUARIO_IMPORTA FROM AlunosAtivos WHERE NOME = 'CARLA DIAS'").toString(), QStringLiteral("03"));
    // Of two visitors one is left, and his photo row with him: the save removed only the imported
    // one, from both tables.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM Visitantes").toInt(), 1);
    EXPECT_EQ(stored("SELECT COUNT(*) FROM FotosVisitantes").toInt(), 1);
    EXPECT_EQ(media::decodeJpeg(stored("SELECT FOTO1 FROM FotosAlunos WHERE MATRICULA = '0000000013'").toByteArray()).size(),
        QSize(120, 160));

    // Cancelling an import keeps the visitor.
    test::click(w, "SBIMPORTACAO_VISITANTE");
    messages().answer(IDYES);
    QTest::keyClicks(panel->search()->edit(), QStringLiteral("BETO"));
    QTest::keyClick(panel->search()->edit(), Qt::Key_Return);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("INCLUSÃO DE ALUNOS"));
    test::click(w, "BBNCANCELA");
    // BETO is still there although the import was answered with Yes: a visitor is removed when the
    // new member is saved, not when the import starts.
    EXPECT_EQ(stored("SELECT COUNT(*) FROM Visitantes").toInt(), 1);
}

} // namespace

} // namespace photowindow_dbtest
