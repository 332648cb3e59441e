/*
 * Drives the two fingerprint dialogs, the index loading and the template text conversion against
 * fake readers in place of a device. The fixture hands the fakes over through the factories of the
 * media layer, so a dialog gets its reader the way it would in use. For the index reader a test
 * fills in a plan of error codes first and opens the dialog after. Results are read from three
 * places: the globals the opener shares with the dialog, the row written, and the recorded
 * messages.
 */
#include "core/globals.h"
#include "fakereaders.h"
#include "members/fingerprintenroldialog.h"
#include "platform/db/rows.h"
#include "support/dbfixture.h"
#include "support/messages.h"

#include <QGroupBox>
#include <QLabel>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace fingerprint_dbtest {

using namespace qv;
using namespace qv::members;
using qv::test::messages;

namespace {

class Fingerprints : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().TITULO_APLICACAO = QStringLiteral("QUORVALE");
        // The plan is copied into the fake when the factory is called, so a test must set plan_
        // before its dialog asks for a reader; a later change does not reach a reader already
        // made.
        media::setIndexReaderFactory([this]() -> std::unique_ptr<media::IndexReader> {
            auto r = std::make_unique<FakeIndexReader>(plan_);
            reader_ = r.get();
            return r;
        });
        messages().clear();
    }
    void TearDown() override
    {
        // The factories are set outside the fixture and hold references to it or to a test's
        // locals, so both are emptied here before those are gone.
        media::setIndexReaderFactory({});
        media::setEnrollmentReaderFactory({});
        DbTest::TearDown();
    }
    // A null digital stands for a person with no template yet.
    void person(const char* table, const char* number, const QVariant& digital)
    {
        db::insertRow(db(), QString::fromLatin1(table),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(number) }, { QStringLiteral("NOME"), QStringLiteral("ANA") },
                { QStringLiteral("DIGITAL"), digital } });
    }
    // Text and detail are joined by a slash, so "Falha na porta!" with detail "ao Abrir" reads
    // "Falha na porta!/ao Abrir"; a message without detail is its text alone.
    QStringList shown()
    {
        QStringList out;
        for (const MessageRequest& m : messages().shown())
            out << (m.detail.isEmpty() ? m.text : m.text + u'/' + m.detail);
        return out;
    }

    ReaderPlan plan_;
    // Borrowed: the unique_ptr given to the caller owns the reader, so this is valid no longer
    // than that owner keeps it.
    FakeIndexReader* reader_ = nullptr;
};

// Every stored template goes into the index: a member's under his number,
// an employee's under "91" and seven characters of his.
TEST_F(Fingerprints, TheIndexHoldsEveryStoredTemplate)
{
    person("AlunosAtivos", "0000000123", QStringLiteral("T-ALUNO"));
    // No template, so number 124 must be missing from the index below.
    person("AlunosAtivos", "0000000124", QVariant());
    person("Funcionarios", "0000000012", QStringLiteral("T-FUNC"));
    // "12" is filled with zeros to seven characters, 0000012, and "91" goes in front. Keys of the
    // index are integers, so the member's 0000000123 becomes 123.
    EXPECT_EQ(employeeFingerprintCode(QStringLiteral("12")), QStringLiteral("910000012"));
    FakeIndexReader reader({});
    loadFingerprintIndex(db(), reader);
    EXPECT_EQ(
        reader.index, (QMap<qint64, QString> { { 123, QStringLiteral("T-ALUNO") }, { 910000012, QStringLiteral("T-FUNC") } }));
}

// One capture per opening: what the opener is left in TEMPLATE_DIGITAL and
// what is told, also when the title lacks the maker's name.
TEST_F(Fingerprints, TheCaptureLeavesTheTemplateOnlyWhenItMayBeStored)
{
    // Plans list their codes in the order status, open, capture, close, remove, add: { 0, 0, 0, 0,
    // 9 } lets everything pass until the old template is removed. In the column left, "ANTES"
    // means the global was not touched, "" that it was emptied, and "NOVA" that the capture was
    // handed over.
    const struct {
        const char* what;
        ReaderPlan plan;
        bool stored; // the member already has a template
        int answer; // to the update question
        const char* left;
        QStringList told;
    } cases[] = {
        { "new finger", {}, false, 0, "NOVA", { "Capturada com sucesso!/Digital" } },
        { "update refused", {}, true, IDNO, "", { "Digital já capturada. Deseja atualizar esta digital?" } },
        { "update", {}, true, IDYES, "NOVA",
            { "Digital já capturada. Deseja atualizar esta digital?", "Capturada com sucesso!/Digital" } },
        { "update fails", { 0, 0, 0, 0, 9 }, true, IDYES, "",
            { "Digital já capturada. Deseja atualizar esta digital?", "Digital não pode ser Atualizada!" } },
        { "port fails opening", { 0, 3 }, false, 0, "ANTES", { "Falha na porta!/ao Abrir" } },
        { "capture fails", { 0, 0, 4 }, false, 0, "", { "Falha na Captura!/Digital" } },
        { "port fails closing", { 0, 0, 0, 5 }, false, 0, "ANTES", { "Falha na porta!/ao Fechar" } },
        { "index refuses", { 0, 0, 0, 0, 0, 6 }, false, 0, "", { "Falha na Captura!/Digital" } },
        { "driver not found", { 7 }, false, 0, "NOVA",
            { "Falha procurando drive leitor biométrico!", "Capturada com sucesso!/Digital" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case enters the same number, so the row of the case before has to go first.
        db().exec(QStringLiteral("DELETE FROM AlunosAtivos"));
        person("AlunosAtivos", "0000000012", c.stored ? QVariant(QStringLiteral("VELHA")) : QVariant());
        plan_ = c.plan;
        messages().clear();
        // Zero means that no question is expected, so no answer is queued.
        if (c.answer)
            messages().answer(c.answer);
        globals().CODIGO_DIGITAL = QStringLiteral("0000000012");
        // A marker, to tell a global left alone from one that was emptied.
        globals().TEMPLATE_DIGITAL = QStringLiteral("ANTES");
        TFRMCAPTURABIOMETRIA dialog(db(), QStringLiteral("0000000012"), QStringLiteral("ANA"));
        // This must hold for the driver case too: status 7 is told, yet the dialog opens and
        // captures. Having no reader at all is what makes it return false.
        ASSERT_TRUE(dialog.FormCreate());
        dialog.AtivaLeitor();
        EXPECT_EQ(globals().TEMPLATE_DIGITAL, QString::fromLatin1(c.left));
        EXPECT_EQ(shown(), c.told);
    }
}

// The dialog tells who is enrolled; with no reader it says so and does not open.
TEST_F(Fingerprints, TheDialogNamesThePersonAndSaysWhenThereIsNoReader)
{
    for (const auto& [code, title] : { std::pair { "0000000123", " Aluno " }, std::pair { "910000012", " Funcionário " } }) {
        globals().CODIGO_DIGITAL = QString::fromLatin1(code);
        TFRMCAPTURABIOMETRIA dialog(db(), QString::fromLatin1(code), QStringLiteral("ANA MARIA DE SOUZA SANTOS"));
        EXPECT_EQ(dialog.findChild<QGroupBox*>(QStringLiteral("GBTITULO"))->title(), QString::fromUtf8(title));
        // The name is cut to its first 20 characters.
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("LBLNOME"))->text(), QStringLiteral("ANA MARIA DE SOUZA S"));
        if (const QByteArray folder = qgetenv("QV_SCREENS");
            !folder.isEmpty() && QString::fromLatin1(code).startsWith(QStringLiteral("91"))) {
            dialog.show();
            dialog.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/23-biometria.png"));
        }
    }
    // With an empty factory there is no reader to be had.
    media::setIndexReaderFactory({});
    TFRMCAPTURABIOMETRIA dialog(db(), QStringLiteral("0000000123"), QStringLiteral("ANA"));
    EXPECT_FALSE(dialog.FormCreate());
    // The list holds one message, so the two dialogs built above told nothing.
    EXPECT_EQ(shown(), QStringList { QStringLiteral("Falha procurando drive leitor biométrico!") });
}

// ---------------------------------------------------------------- second reader kind

TEST(FingerprintText, TheTemplateTextIsTheBufferOfBytesPlus48)
{
    // There and back for the ten fingers; positions outside 1 to 10 give mask 0, and a mask that
    // belongs to no finger gives position 0.
    for (int p = 1; p <= 10; ++p)
        EXPECT_EQ(fingerPosition(fingerMask(p)), p);
    EXPECT_EQ(fingerMask(3), 128);
    EXPECT_EQ(fingerMask(0), 0);
    EXPECT_EQ(fingerMask(11), 0);
    EXPECT_EQ(fingerPosition(3), 0);

    const QString empty = personaTemplateText({}).value();
    EXPECT_EQ(empty, QString(kPersonaTemplateSize, u'0'));
    // The length is passed because the data starts with a zero byte. 0, 1 and 255 become 48, 49
    // and 303, that is "0", "1" and a character beyond one byte, so the text cannot be kept in
    // 8-bit characters.
    const QString text = personaTemplateText(QByteArray("\x00\x01\xFF", 3)).value();
    EXPECT_EQ(text.size(), kPersonaTemplateSize);
    EXPECT_EQ(text.left(3), QStringLiteral("01") + QChar(303));
    // A short template after a long one: nothing of the long one is left.
    personaTemplateText(QByteArray(2000, '\xFF'));
    // Byte 5 gives "5" in front, and the rest must be the zero filling again.
    EXPECT_EQ(personaTemplateText(QByteArray(1, '\x05')).value().mid(1), QString(kPersonaTemplateSize - 1, u'0'));
    // A template of exactly the full size fits; one byte more yields no value.
    EXPECT_TRUE(personaTemplateText(QByteArray(kPersonaTemplateSize, '\x01')));
    EXPECT_FALSE(personaTemplateText(QByteArray(kPersonaTemplateSize + 1, '\x01')));
}

// The control shows the finger the row holds; an enrolled finger writes its
// position and its template text, a removed one empties both; a template
// that does not fit, or a reader that fails, changes nothing and is told.
TEST_F(Fingerprints, TheEnrolmentControlWritesTheRow)
{
    QVariantHash row { { QStringLiteral("Posicao_Dedo"), 3 }, { QStringLiteral("Digital_Persona"), QStringLiteral("ANTIGA") } };
    // Both functions work on the local row by reference, so it must outlive the dialogs, and the
    // test sees at once what they write.
    const FingerprintRow access { [&row](const QString& c) { return row.value(c); },
        [&row](const QString& c, const QVariant& v) { row.insert(c, v); } };
    QByteArray serialised("\x10\x20\x30", 3);
    // The bytes are read when a reader is made, so emptying serialised later on affects the
    // readers made from then on.
    media::setEnrollmentReaderFactory([&serialised] { return std::make_unique<FakeEnrollmentReader>(serialised); });
    TFRMCAPTURAPERSONA dialog(access);
    dialog.show();
    test::settle();
    EXPECT_EQ(dialog.EnrolledFingersMask(), 128);
    EXPECT_TRUE(dialog.findChild<QToolButton*>(QStringLiteral("DEDO3"))->isChecked());
    if (const QByteArray folder = qgetenv("QV_SCREENS"); !folder.isEmpty())
        dialog.grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/23-persona.png"));

    // Finger 4 is not enrolled yet, so the click asks the reader for a template.
    dialog.fingerClicked(4);
    EXPECT_EQ(row.value(QStringLiteral("Posicao_Dedo")).toInt(), 4);
    // 16, 32 and 48 plus 48 are 64, 80 and 96, the characters "@", "P" and "`"; the "0" after them
    // is filling.
    EXPECT_EQ(row.value(QStringLiteral("Digital_Persona")).toString().left(4), QStringLiteral("@P`0"));
    EXPECT_EQ(row.value(QStringLiteral("Digital_Persona")).toString().size(), kPersonaTemplateSize);
    // 256 alone, not 128 + 256 = 384: the row has room for one finger, and the new one replaces
    // finger 3.
    EXPECT_EQ(dialog.EnrolledFingersMask(), 256);

    // The handler is called directly with a template one byte too long for another finger; finger
    // 4 must stay in the row.
    dialog.DPFPEnrollmentControl1Enroll(512, QByteArray(kPersonaTemplateSize + 1, '\x01'));
    EXPECT_EQ(row.value(QStringLiteral("Posicao_Dedo")).toInt(), 4);
    EXPECT_EQ(shown(), QStringList { QStringLiteral("Falha na Captura!/Digital") });

    // The finger is enrolled now, so the same click removes it.
    dialog.fingerClicked(4);
    EXPECT_EQ(row.value(QStringLiteral("Posicao_Dedo")).toInt(), 0);
    EXPECT_EQ(row.value(QStringLiteral("Digital_Persona")).toString(), QString());
    EXPECT_EQ(dialog.EnrolledFingersMask(), 0);

    messages().clear();
    // An empty template makes the fake throw ReaderError; the dialog has to catch it and show its
    // text.
    serialised.clear();
    TFRMCAPTURAPERSONA failing(access);
    failing.FormShow();
    failing.fingerClicked(1);
    EXPECT_EQ(shown(), QStringList { QStringLiteral("Leitor desconectado") });
    // Still 0 from the removal above, so the failed enrolment of finger 1 wrote no position.
    EXPECT_EQ(row.value(QStringLiteral("Posicao_Dedo")).toInt(), 0);

    messages().clear();
    media::setEnrollmentReaderFactory({});
    TFRMCAPTURAPERSONA none(access);
    none.FormShow();
    EXPECT_EQ(shown(), QStringList { QStringLiteral("Falha procurando drive leitor biométrico!") });
    // Without a reader the window still exists, but its finger button cannot be pressed.
    EXPECT_FALSE(none.findChild<QToolButton*>(QStringLiteral("DEDO1"))->isEnabled());
}

} // namespace

} // namespace fingerprint_dbtest
