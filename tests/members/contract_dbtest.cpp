/*
 * These tests print membership contracts for a range of members and edit the contract text kept in
 * Sacvar. The print tests go through the range window or lay the report out directly, then look at
 * the pages for names, photos and text. The editor test makes a save fail and then repeats it, to
 * show that the typed text survives.
 */
#include "core/globals.h"
#include "members/contract.h"
#include "members/contractwindow.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "refusewrites.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QBuffer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>

// Its own namespace: the folder's test files are compiled together.
namespace contract_dbtest {

using namespace qv;
using namespace qv::members;
using qv::test::messages;

namespace {

QByteArray jpeg()
{
    QImage image(60, 80, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

// Three members in a row, the middle one without a photo, so a picture carried over from the page
// before would show up on BRUNO's page.
class Contract : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO SÃO");
        member("0000000001", "ANA", true);
        member("0000000002", "BRUNO", false); // no photo row
        member("0000000003", "CARLA", true);
        // The line break in the text must reach the printed page and the editor unchanged.
        db().exec(QStringLiteral("UPDATE Sacvar SET CONTRATO = :T"), { { ":T", "CLÁUSULA 1\nCLÁUSULA 2" } });
    }
    void member(const char* number, const char* name, bool photo)
    {
        db::insertRow(db(), QStringLiteral("ALUNOS"),
            { { "MATRICULA", number }, { "NOME", name }, { "CIDADE", "RIO" }, { "ESTADO", "RJ" } });
        if (photo)
            db::insertRow(db(), QStringLiteral("FotosAlunos"), { { "MATRICULA", number }, { "FOTO1", jpeg() } });
    }
    // One entry for each printed name, so a member whose contract runs over several pages is there
    // several times.
    QStringList names(const report::Document& d)
    {
        QStringList out;
        for (const report::Item* i : d.find(QStringLiteral("QRDBTNOME")))
            out << i->text;
        return out;
    }

    report::OutputOverride output_;
};

// Every member of the range gets his page, with his own photo or none.
TEST_F(Contract, OnePagePerMemberWithOrWithoutPhoto)
{
    TFRMALUNOCONTRATO w(db());
    w.show();
    test::settle();
    // Empty ends stand for the whole list: the end fills in as 0000000003, the last member.
    test::type(w, "EDTCODIGOINICIAL", QString());
    test::type(w, "EDTCODIGOFINAL", QString());
    EXPECT_EQ(w.findChild<QLineEdit*>(QStringLiteral("EDTCODIGOFINAL"))->text(), QStringLiteral("0000000003"));
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(output_->jobs.size(), 1u);
    const report::Document& d = output_->last();
    ASSERT_EQ(d.pageCount(), 3);
    EXPECT_EQ(names(d), QStringList({ "ANA", "BRUNO", "CARLA" }));
    // Pages count from 0, so page 1 is BRUNO's and must have no photo. Each matching item adds
    // true, that is 1, to the count.
    for (int p = 0; p < 3; ++p) {
        int photos = 0;
        for (const report::Item& i : d.page(p).items)
            photos += i.name == u"QRImage1";
        EXPECT_EQ(photos, p == 1 ? 0 : 1) << "page " << p;
        EXPECT_TRUE(d.texts(p).contains(QStringLiteral("CLÁUSULA 1\nCLÁUSULA 2"))) << d.texts(p).join(u'/').toStdString();
        EXPECT_TRUE(d.texts(p).contains(QStringLiteral("ACADEMIA CORPO SÃO")));
    }
    // Ready for another range.
    EXPECT_TRUE(w.findChild<QLineEdit*>(QStringLiteral("EDTCODIGOINICIAL"))->text().isEmpty());
    // After a print the end stays closed until a new start is accepted.
    EXPECT_FALSE(w.findChild<QLineEdit*>(QStringLiteral("EDTCODIGOFINAL"))->isEnabled());
    EXPECT_FALSE(w.findChild<QWidget*>(QStringLiteral("BBNVIDEO"))->isEnabled());

    // A range that ends before it starts, and a number nobody has.
    test::type(w, "EDTCODIGOINICIAL", QStringLiteral("3"));
    // The start stays at 3. The end 2 lies before it and is refused, and 9 is then typed into the
    // same field and fails the lookup, which gives the two messages in this order.
    test::type(w, "EDTCODIGOFINAL", QStringLiteral("2"));
    test::type(w, "EDTCODIGOFINAL", QStringLiteral("9"));
    EXPECT_EQ(messages().texts(), QStringList({ "Intervalo Inválido !", "Matrícula não Cadastrada" }));
}

TEST_F(Contract, ALongTextGoesOnOverPagesOfTheSameMember)
{
    QStringList lines;
    // 120 lines are too many for one page, so each contract must go on to a second.
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("Cláusula %1 do contrato.").arg(i);
    // The rows object below reads from this query, which has to outlive it.
    auto members = contractMembers(db(), QStringLiteral("0000000002"), QStringLiteral("0000000003"));
    report::QueryRows rows(*members);
    const report::Document d = TFRMIMPCONTRATO(QStringLiteral("ACADEMIA"), lines.join(u'\n'))->layout(rows);
    // Two members with at least two pages each make four; the exact number is left open, as it
    // hangs on the layout.
    ASSERT_GE(d.pageCount(), 4);
    EXPECT_EQ(names(d).first(), QStringLiteral("BRUNO"));
    EXPECT_EQ(names(d).last(), QStringLiteral("CARLA"));
    // Both have the same text, so their names must be printed equally often, the continued pages
    // included.
    EXPECT_EQ(names(d).count(QStringLiteral("BRUNO")), names(d).count(QStringLiteral("CARLA")));
}

TEST_F(Contract, EditorSavesTheTextOrKeepsItAfterAFailure)
{
    TFRMMUDACONTRATO editor(db());
    editor.show();
    test::settle();
    EXPECT_EQ(editor.memo()->toPlainText(), QStringLiteral("CLÁUSULA 1\nCLÁUSULA 2"));
    editor.memo()->setPlainText(QStringLiteral("Novo contrato"));
    schemaChanged();
    test::LoggedErrors logged;
    {
        // The refusal ends with this block, so the same click after it can succeed.
        RefuseWrites refuse(db(), QStringLiteral("Sacvar"), QStringLiteral("UPDATE"));
        test::click(editor, "BBNGRAVA");
    }
    EXPECT_EQ(messages().texts(), QStringList({ "Gravando na tabela !" }));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Controle"));
    // A failed save leaves the editor open with the new text in it, and nothing has to be typed
    // again.
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.memo()->toPlainText(), QStringLiteral("Novo contrato"));
    // The second try writes the text and only then closes the window.
    test::click(editor, "BBNGRAVA");
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT CONTRATO FROM Sacvar")).toString(), QStringLiteral("Novo contrato"));
}

} // namespace

} // namespace contract_dbtest
