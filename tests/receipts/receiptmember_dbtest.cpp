#include "platform/db/rows.h"
#include "platform/media/camera.h"
#include "receipts/receiptmember.h"
#include "receiptsfixture.h"
#include "support/dbfixture.h"

#include <QImage>
#include <QItemSelectionModel>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace receiptmember_dbtest {

namespace {

using ReceiptMembers = test::DbTest;
using test::ReceiptsWindow;

// The desk's member grid finds and lists names as the member window does:
// case and accents aside, ÁLVARO beside ALBERTO and not after ZÉLIA; members
// who left are not listed.
TEST_F(ReceiptMembers, NamesAreFoundAndListedAsTheMemberWindowListsThem)
{
    const struct {
        const char* matricula;
        const char* nome;
        bool left;
    } members[] = { { "0000000001", "ZÉLIA MOURA", false }, { "0000000002", "ÁLVARO NUNES", false },
        { "0000000003", "ALBERTO LIMA", false }, { "0000000004", "alvaro costa", false },
        { "0000000005", "ALVARO ANTUNES", true }, { "0000000006", "ÁLVARO NUNES", false } };
    for (const auto& m : members)
        db::insertRow(db(), QStringLiteral("AlunosAtivos"),
            { { QStringLiteral("MATRICULA"), QString::fromLatin1(m.matricula) },
                { QStringLiteral("NOME"), QString::fromUtf8(m.nome) },
                { QStringLiteral("SAIDA"), m.left ? QVariant(QDate(2024, 1, 10)) : QVariant() } });
    const auto numbers = [this](const QString& from) {
        QStringList out;
        for (const MemberRow& r : memberRowsFrom(db(), true, from, 10))
            out << r.matricula.right(1);
        return out.join(QString());
    };
    EXPECT_EQ(numbers(QString()), QStringLiteral("34261"));

    const struct {
        const char* typed;
        const char* first; // null: nobody
        const char* grid;
    } cases[] = { { "alv", "alvaro costa", "4261" }, { "ÁLVARO N", "ÁLVARO NUNES", "261" }, { "Z", "ZÉLIA MOURA", "1" },
        { "alvaro a", nullptr, "" }, { "x", nullptr, "" } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<QString> first = firstNameFrom(db(), QString::fromUtf8(c.typed));
        EXPECT_EQ(first.value_or(QString()), c.first ? QString::fromUtf8(c.first) : QString());
        if (first) {
            EXPECT_EQ(numbers(*first), QString::fromLatin1(c.grid));
        }
    }
}

// The grid follows each typed number: its rows, the row it stands on, and
// the photo of the member on that row, also when the grid keeps its number
// of rows and only the member on its first row changes.
TEST_F(ReceiptsWindow, TheMemberGridAndItsPhotoFollowTheTypedNumber)
{
    addMember(QStringLiteral("0000000201"), QStringLiteral("COM FOTO"));
    addMember(QStringLiteral("0000000202"), QStringLiteral("FOTO VAZIA"));
    for (int i = 300; i < 360; ++i)
        addMember(QStringLiteral("0000000%1").arg(i), QStringLiteral("SOCIO %1").arg(i));
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    insert(QStringLiteral("FotosAlunos"), { { "MATRICULA", "0000000201" }, { "FOTO1", media::encodeJpeg(red) } });
    insert(QStringLiteral("FotosAlunos"), { { "MATRICULA", "0000000202" }, { "FOTO1", QByteArray("") } });

    auto w = open();
    auto* grid = child<QTableView>(*w, QStringLiteral("DBGALUNOS"));
    auto* photo = child<QLabel>(*w, QStringLiteral("Image1"));
    auto* edit = child<QLineEdit>(*w, QStringLiteral("EDTMATRICULA"));
    enum Photo { Shown, Hidden, AsBefore }; // a member without a photo row leaves the last one
    const struct {
        const char* typed;
        int rows;
        const char* first;
        const char* last;
        Photo photo;
    } steps[] = { { "202", 50, "0000000202 FOTO VAZIA", "0000000348", Hidden },
        { "201", 50, "0000000201 COM FOTO", "0000000347", Shown }, { "202", 50, "0000000202 FOTO VAZIA", "0000000348", Hidden },
        { "350", 10, "0000000350 SOCIO 350", "0000000359", Hidden }, { "201", 50, "0000000201 COM FOTO", "0000000347", Shown },
        { "2", 50, "0000000123 MARIA DA SILVA", "0000000346", AsBefore }, { "99999", 0, "", "", AsBefore } };
    for (const auto& s : steps) {
        edit->setText(QString::fromLatin1(s.typed));
        const QAbstractItemModel* m = grid->model();
        ASSERT_EQ(m->rowCount(), s.rows) << s.typed;
        if (s.rows > 0) {
            EXPECT_EQ(m->index(0, 0).data().toString() + u' ' + m->index(0, 1).data().toString(), QString::fromLatin1(s.first));
            EXPECT_EQ(m->index(s.rows - 1, 0).data().toString(), QString::fromLatin1(s.last)) << s.typed;
            EXPECT_EQ(grid->currentIndex().row(), 0) << s.typed;
            EXPECT_EQ(grid->selectionModel()->selectedRows().size(), 1) << s.typed;
        }
        if (s.photo != AsBefore) {
            EXPECT_EQ(photo->isVisibleTo(w.get()), s.photo == Shown) << s.typed;
        }
        if (s.photo == Shown) {
            EXPECT_FALSE(photo->pixmap().isNull()) << s.typed;
            screenshot(*w, "38-member-grid.png");
        }
    }
}

// "Cancela" lists the grid again from its first member and shows that
// member's photo, read once.
TEST_F(ReceiptsWindow, CancelReadsTheFirstMembersPhotoOnce)
{
    if (engine() != db::Engine::SQLite)
        GTEST_SKIP() << "the statements run are traced on SQLite";
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    insert(QStringLiteral("FotosAlunos"), { { "MATRICULA", "0000000123" }, { "FOTO1", media::encodeJpeg(red) } });
    for (int i = 300; i < 360; ++i)
        addMember(QStringLiteral("0000000%1").arg(i), QStringLiteral("SOCIO %1").arg(i));
    auto w = open();
    test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    ASSERT_EQ(w->receipt().MATRICULA_ATUAL, QStringLiteral("0000000123"));
    auto* grid = child<QTableView>(*w, QStringLiteral("DBGALUNOS"));
    box(*w, "CBMENSAL")->setChecked(true);
    auto* photo = child<QLabel>(*w, QStringLiteral("Image1"));
    photo->clear();

    const QStringList ran = test::sqliteStatements(db(), [&] { QMetaObject::invokeMethod(w.get(), "BBNCANCELAClick"); });
    EXPECT_EQ(ran.filter(QStringLiteral("FotosAlunos")).size(), 1) << ran.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(grid->isVisibleTo(w.get()));
    EXPECT_EQ(grid->model()->rowCount(), 50);
    EXPECT_TRUE(photo->isVisibleTo(w.get()));
    EXPECT_FALSE(photo->pixmap().isNull());
    grid->scrollToBottom();
    screenshot(*grid, "38-grid-header.png");
}

// Each reset stands the list on its first member again, by number or by
// name, read afresh once (the window stays open all day); the scratch lists
// are emptied only when something was loaded into them since.
TEST_F(ReceiptsWindow, AResetShowsTheFirstMembersAgainAndEmptiesOnlyWhatWasFilled)
{
    for (int i = 300; i < 360; ++i)
        addMember(QStringLiteral("0000000%1").arg(i), QStringLiteral("SOCIO %1").arg(i));
    addMember(QStringLiteral("0000000400"), QStringLiteral("ANA ALVES"));
    insert(QStringLiteral("Outros"), { { "CODIGO", "001" }, { "DESCRICAO", "ITEM" }, { "VALOR", 10.0 }, { "Parc_Meses", 1 } });
    auto w = open();
    auto* grid = child<QTableView>(*w, QStringLiteral("DBGALUNOS"));
    test::StatementLog log(db());
    QStringList& ran = log.statements;
    const auto reset = [&] {
        ran.clear();
        QMetaObject::invokeMethod(w.get(), "BBNCANCELAClick");
    };
    const auto standsOnFirst = [&](const char* first, const char* last, const char* step) {
        EXPECT_TRUE(grid->isVisibleTo(w.get())) << step;
        const QAbstractItemModel* m = grid->model();
        ASSERT_EQ(m->rowCount(), 50) << step;
        EXPECT_EQ(m->index(0, 0).data().toString() + u' ' + m->index(0, 1).data().toString(), QString::fromLatin1(first)) << step;
        EXPECT_EQ(m->index(49, 0).data().toString(), QString::fromLatin1(last)) << step;
        EXPECT_EQ(grid->currentIndex().row(), 0) << step;
        EXPECT_EQ(ran.filter(QStringLiteral("FROM AlunosAtivos")).size(), 1) << step << ": " << ran.join(u'\n').toStdString();
    };

    test::type(*w, "EDTMATRICULA", QStringLiteral("350"));
    ASSERT_EQ(w->receipt().MATRICULA_ATUAL, QStringLiteral("0000000350"));
    reset();
    standsOnFirst("0000000123 MARIA DA SILVA", "0000000348", "after a member from the middle");
    EXPECT_TRUE(ran.filter(QStringLiteral("DELETE")).isEmpty()) << ran.join(u'\n').toStdString();
    EXPECT_TRUE(w->receipt().MATRICULA_ATUAL.isEmpty());

    // The other items loaded: their list is emptied at the next reset, the lockers' is not.
    test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
    box(*w, "CBOUTROS")->setChecked(true);
    ASSERT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TempOutrosReceb")).toInt(), 1);
    reset();
    standsOnFirst("0000000123 MARIA DA SILVA", "0000000348", "after the other items");
    EXPECT_EQ(ran.filter(QStringLiteral("DELETE")), QStringList { QStringLiteral("DELETE FROM TempOutrosReceb") });
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TempOutrosReceb")).toInt(), 0);
    reset();
    EXPECT_TRUE(ran.filter(QStringLiteral("DELETE")).isEmpty()) << ran.join(u'\n').toStdString();
    box(*w, "CBOUTROS")->setChecked(true);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TempOutrosReceb WHERE STATUS = 'X'")).toInt(), 0)
        << "loaded afresh";

    // By name: the names' first page, read once, after a name typed too.
    reset();
    QMetaObject::invokeMethod(w.get(), "PNLNOMEClick");
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("ANA ALVES"));
    child<QLineEdit>(*w, QStringLiteral("EDTMATRICULA"))->setText(QStringLiteral("SOCIO 33"));
    EXPECT_EQ(grid->model()->index(0, 1).data().toString(), QStringLiteral("SOCIO 330"));
    reset();
    standsOnFirst("0000000400 ANA ALVES", "0000000347", "by name");
    ran.clear();
    QMetaObject::invokeMethod(w.get(), "PNLMATRICULAClick");
    standsOnFirst("0000000123 MARIA DA SILVA", "0000000348", "by number again");
}

} // namespace

} // namespace receiptmember_dbtest

} // namespace qv::test
