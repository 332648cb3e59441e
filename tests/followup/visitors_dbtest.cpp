// The visitor register: numbering, the record's checks, the save and delete
// of visitor and photo together, the turnstile release and the query.
#include "core/clock.h"
#include "core/globals.h"
#include "followup/visitors.h"
#include "followup/visitorwindow.h"
#include "frame/mainwindow.h"
#include "members/memberlistgrid.h"
#include "members/memberlookups.h"
#include "members/membersearchpanel.h"
#include "members/refusewrites.h"
#include "platform/db/rows.h"
#include "platform/media/accesscontrol.h"
#include "platform/report/output.h"
#include "platform/report/render.h"
#include "platform/ui/querywindow.h"
#include "settingsdata/parameterrow.h"
#include "support/dbfixture.h"
#include "support/hang.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QBuffer>
#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocalServer>
#include <QLocalSocket>
#include <QToolButton>

namespace qv {
// Its own namespace: the folder's test files are compiled together.
namespace visitors_dbtest {
namespace {

using followup::VisitorSave;
using members::MemberRow;

// Base for the tests below. It fixes the branch, the user, the workstation and the clock, so that
// tests can compare stored rows with exact values such as user 07 or 20 May 2024.
class VisitorTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().FILIAL_ATUAL = QStringLiteral("01");
        globals().USUARIO_ATUAL = "07";
        globals().NUMERO_PDR = 1;
        // Cleared last, so a test that compares the whole message list sees only what its own
        // steps caused.
        test::messages().clear();
    }
    // Inserts the rows directly instead of going through saveVisitor, so a test can choose the
    // number and can also build a visitor that has no photo row.
    void visitor(const QString& number, const QString& name, const QString& cpf = QString(), bool photoRow = true)
    {
        db::insertRow(db(), followup::kVisitantes,
            { { "MATRICULA", number }, { "NOME", name }, { "SEXO", "F" }, { "CPF", cpf }, { "TELEFONE", "021987654321" } });
        if (photoRow)
            db::insertRow(db(), followup::kFotosVisitantes, { { "MATRICULA", number }, { "FILIAL", "01" } });
    }
    // Encodes an 8 by 8 picture in memory, so the photo column gets real JPEG bytes without a file
    // on disk.
    static QByteArray jpeg()
    {
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPG");
        return bytes;
    }
    // The number passed in is only what a desk was shown; the save may return another. It goes
    // into matricula and not into the record, so a test that runs checkVisitor first must add
    // MATRICULA to the record itself, or the check reports a missing number.
    static VisitorSave newVisitor(const QString& number, const QString& name)
    {
        VisitorSave s;
        s.inserting = true;
        s.matricula = number;
        s.record = { { "NOME", name }, { "SEXO", "M" }, { "ESTADO", "RJ" }, { "CIDADE", "RIO DE JANEIRO" }, { "FILHOS", "Não" } };
        return s;
    }
    // Both arguments are pasted into the SQL text, so where must be a complete condition. The
    // default holds for each row and so counts the whole table.
    int count(const QString& table, const QString& where = QStringLiteral("1 = 1"))
    {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where)).toInt();
    }
    // Stored for workstation 1, the one SetUp puts in NUMERO_PDR. TERMINO 1 marks a closed
    // register, 0 one that is still open.
    void cashRow(const QDate& opened, bool closed)
    {
        db::insertRow(db(), QStringLiteral("Caixa"),
            { { "DATAABERTURA", opened }, { "TERMINO", closed ? 1 : 0 }, { "PDR", 1 }, { "ATIVO", 1 } });
    }

    // Fixture members are constructed before SetUp runs and destroyed after TearDown, so this
    // override is already in place when the globals are changed.
    GlobalsOverride state_;
    // This date is "today" for all the tests here: the cash rows, the release log and the
    // registration date are measured against it.
    ClockOverride clock_ { QDateTime(QDate(2024, 5, 20), QTime(9, 30)) };
};

TEST_F(VisitorTest, NumbersFollowTheHighestVisitorAndTwoDesksGetTwoNumbers)
{
    // With no visitor stored, numbering starts at 1, written as ten digits with leading zeros.
    EXPECT_EQ(followup::nextVisitorNumber(db()), QStringLiteral("0000000001"));
    // Field width 10 and base 10 with zero fill turn 7 into 0000000007. At equal width the order
    // of the texts is the order of the numbers, so 10 also ranks above 9.
    for (int i = 1; i <= 10; ++i)
        visitor(QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0')), QStringLiteral("VISITANTE %1").arg(i));
    // Members count apart.
    db::insertRow(db(), QStringLiteral("ALUNOS"), { { "MATRICULA", "0000000500" }, { "NOME", "SÓCIO" } });
    // The result is 11, one above the highest visitor, and not 501: the member numbered 500 has no
    // influence.
    EXPECT_EQ(followup::nextVisitorNumber(db()), QStringLiteral("0000000011"));

    // Both desks are shown 11; the second to save takes 12.
    std::unique_ptr<db::Connection> other = openConnection();
    // Read through the second connection before either desk saves, so both saves below start from
    // the same number.
    const QString shown = followup::nextVisitorNumber(*other);
    EXPECT_EQ(followup::saveVisitor(db(), newVisitor(shown, QStringLiteral("ANA"))), QStringLiteral("0000000011"));
    // The same 11 is handed in, but the return value says 12. A caller must go on with the
    // returned number, not with the one it displayed.
    EXPECT_EQ(followup::saveVisitor(*other, newVisitor(shown, QStringLiteral("BIA"))), QStringLiteral("0000000012"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NOME FROM Visitantes WHERE MATRICULA = '0000000012'")).toString(),
        QStringLiteral("BIA"));
    // Neither save carried a picture, yet each visitor has a photo row: an insert creates the
    // pair.
    EXPECT_EQ(count(followup::kFotosVisitantes, QStringLiteral("MATRICULA IN ('0000000011', '0000000012')")), 2);
    // Taking the next number happens silently; the second desk gets no message about it.
    EXPECT_TRUE(test::messages().shown().isEmpty());
}

TEST_F(VisitorTest, ConfirmChecksInTheirOrder)
{
    const MemberRow minimal { { "MATRICULA", "0000000001" }, { "NOME", "ANA" }, { "SEXO", "F" } };
    // Starts from the three basic columns and adds what the mandatory mode asks for. Each
    // mandatory case then spoils a single column, so the expected detail can only come from that
    // one.
    MemberRow full = minimal;
    for (const auto& [c, v] : std::initializer_list<std::pair<const char*, QVariant>> { { "ENDERECO", "RUA A, 1" },
             { "BAIRRO", "CENTRO" }, { "CIDADE", "RIO" }, { "ESTADO", "RJ" }, { "DATA_NASCIMENTO", QDate(1990, 1, 2) },
             { "FILHOS", "Não" }, { "CASADO", "Não" }, { "PERTO_ACADEMIA", "Sim" }, { "CEP", "20040-002" } })
        full.insert(QString::fromLatin1(c), v);
    // One row per call of checkVisitor. For a rejected record, message is the message number and
    // detail the field it must name.
    struct Case {
        const char* what;
        MemberRow record;
        bool mandatory;
        int message; // -1: accepted
        const char* detail;
    };
    // Takes the record by value, so the change lands in a copy and minimal and full stay as they
    // are for the next case.
    auto with = [](MemberRow r, const char* column, const QVariant& v) {
        r.insert(QString::fromLatin1(column), v);
        return r;
    };
    // A name of one blank counts as missing, and a CPF mask without digits counts as no CPF.
    // 11144477736 fails on its last digit: the weighted sum of the first ten digits is 204, 204
    // mod 11 is 6, and 11 - 6 gives 5, not 6. A missing birth date and one in 1899 are told apart
    // by the " !" in the detail.
    const Case cases[] = {
        { "number, name and sex suffice", minimal, false, -1, "" },
        { "no number", with(minimal, "MATRICULA", ""), false, 20, "" },
        { "no name", with(minimal, "NOME", " "), false, 12, "Nome" },
        { "no sex", with(minimal, "SEXO", ""), false, 12, "Sexo" },
        { "invalid CPF", with(minimal, "CPF", "11144477736"), false, 12, "CPF" },
        { "empty CPF mask", with(minimal, "CPF", "   .   .   -  "), false, -1, "" },
        { "mandatory and complete", full, true, -1, "" },
        { "mandatory without address", with(full, "ENDERECO", ""), true, 12, "Endereço" },
        { "mandatory without birth date", with(full, "DATA_NASCIMENTO", QVariant()), true, 12, "Data de Nascimento !" },
        { "mandatory born 1899", with(full, "DATA_NASCIMENTO", QDate(1899, 12, 30)), true, 12, "Data de Nascimento" },
        { "mandatory postal code with a blank", with(full, "CEP", "20040-00 "), true, 12, "CEP" },
        { "mandatory without children answer", with(full, "FILHOS", ""), true, 12, "Filhos" },
        { "not mandatory, nothing else asked", with(minimal, "DATA_NASCIMENTO", QVariant()), false, -1, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The check may rewrite the record, as the CPF test after the loop shows, and the cases
        // are const, so it works on a copy.
        MemberRow r = c.record;
        const auto fault = followup::checkVisitor(r, c.mandatory);
        if (c.message < 0) {
            EXPECT_FALSE(fault.has_value());
            // An accepted record has no fault to look into, so the comparisons below are skipped.
            continue;
        }
        // ASSERT and not EXPECT: the next lines dereference the optional, which must not be done
        // when it is empty.
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->message, c.message);
        EXPECT_EQ(fault->detail, QString::fromUtf8(c.detail));
    }
    // The check also normalises: the eleven bare digits come back in the same record with dots and
    // hyphen.
    MemberRow cpf = with(minimal, "CPF", "11144477735");
    EXPECT_FALSE(followup::checkVisitor(cpf, false));
    EXPECT_EQ(cpf.value("CPF").toString(), QStringLiteral("111.444.777-35"));
}

TEST_F(VisitorTest, CpfIsStoredFormattedAndFoundTypedAsElevenDigits)
{
    VisitorSave s = newVisitor(QStringLiteral("0000000001"), QStringLiteral("ANA"));
    // checkVisitor reads the number from the record, and newVisitor leaves it out.
    s.record.insert("MATRICULA", s.matricula);
    s.record.insert("CPF", "11144477735");
    // Must come before the save, because it is the check that puts the punctuation into s.record,
    // and the stored text is expected to have it.
    ASSERT_FALSE(followup::checkVisitor(s.record, false));
    ASSERT_TRUE(followup::saveVisitor(db(), s));
    // A second visitor without a CPF, so that selecting the right one takes more than there being
    // a single row.
    visitor(QStringLiteral("0000000002"), QStringLiteral("BIA"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT CPF FROM Visitantes WHERE MATRICULA = '0000000001'")).toString(),
        QStringLiteral("111.444.777-35"));

    members::MemberSearchPanel panel(db());
    panel.setTable(followup::kVisitantes);
    panel.addCpfMode();
    QStringList selected;
    // Collects each number the panel reports. The comparison with a list of one therefore also
    // fails if the panel signals twice.
    QObject::connect(&panel, &members::MemberSearchPanel::selected, [&](const QString& m) { selected << m; });
    panel.open(false);
    panel.setCpfMode();
    // Typed without punctuation while the column holds 111.444.777-35, so the two forms have to be
    // brought together for the search to hit.
    test::type(panel, "EDTPROCURA", QStringLiteral("11144477735"));
    EXPECT_EQ(selected, QStringList { QStringLiteral("0000000001") });
    // A CPF nobody has: told, the edit emptied, the panel stays.
    panel.open(false);
    panel.setCpfMode();
    // The check digits are right: sums of 295 and 347 give 2 and 5. The refusal is thus about a
    // CPF not on file, not a malformed one.
    test::type(panel, "EDTPROCURA", QStringLiteral("52998224725"));
    EXPECT_EQ(test::messages().texts(), QStringList { QStringLiteral("Dado INCORRETO !") });
    EXPECT_EQ(test::messages().shown().last().detail, QStringLiteral("CPF não Cadastrado!!!"));
    EXPECT_TRUE(panel.edit()->text().isEmpty());
    EXPECT_TRUE(panel.isVisible());
}

// The save struct leaves inserting at its default here, which makes it a change of the existing
// visitor and not a new registration.
TEST_F(VisitorTest, ChangeWritesThePhotoRowAVisitorWithoutOneLacked)
{
    visitor(QStringLiteral("0000000003"), QStringLiteral("ANA"), QString(), false);
    VisitorSave s;
    s.matricula = QStringLiteral("0000000003");
    s.record = { { "NOME", "ANA MARIA" }, { "SEXO", "F" } };
    s.photo = jpeg();
    ASSERT_TRUE(followup::saveVisitor(db(), s));
    // The visitor had no photo row at all, so a plain update of that table would have touched
    // nothing; the count of 1 shows the row was created.
    EXPECT_EQ(count(followup::kFotosVisitantes, QStringLiteral("MATRICULA = '0000000003' AND FOTO IS NOT NULL")), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT NOME FROM Visitantes WHERE MATRICULA = '0000000003'")).toString(),
        QStringLiteral("ANA MARIA"));
    // Limpa removes the picture but keeps the row; the follow-up columns stay untouched.
    db().exec(QStringLiteral("UPDATE Visitantes SET STATUS = 'Deixei recado'"));
    s.photo = QByteArray();
    ASSERT_TRUE(followup::saveVisitor(db(), s));
    EXPECT_EQ(count(followup::kFotosVisitantes, QStringLiteral("MATRICULA = '0000000003' AND FOTO IS NULL")), 1);
    // STATUS is not among the columns of s.record and must survive the save. No condition is
    // needed, as the table holds one visitor.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT STATUS FROM Visitantes")).toString(), QStringLiteral("Deixei recado"));
}

TEST_F(VisitorTest, DeleteTakesVisitorAndPhotoTogetherOrNeither)
{
    visitor(QStringLiteral("0000000001"), QStringLiteral("ANA"));
    visitor(QStringLiteral("0000000002"), QStringLiteral("BIA"));
    const QStringList tables { followup::kVisitantes, followup::kFotosVisitantes };
    // A full picture of both tables, so a partial delete shows up whichever table it hit.
    const QStringList before = test::tableRows(db(), tables);
    test::LoggedErrors logged;
    // Refusing each table in turn covers both halves: whichever delete runs second fails after the
    // first has gone through, and that first one must then be undone.
    for (const char* table : { "Visitantes", "FotosVisitantes" }) {
        SCOPED_TRACE(table);
        {
            // Lives in its own block, so the refusal ends before the tables are compared and
            // before the delete that must succeed further down.
            RefuseWrites refuse(db(), QString::fromLatin1(table), QStringLiteral("DELETE"));
            EXPECT_FALSE(followup::deleteVisitor(db(), QStringLiteral("0000000001")));
        }
        schemaChanged();
        EXPECT_EQ(test::tableRows(db(), tables), before);
        EXPECT_EQ(test::messages().texts(), QStringList { QStringLiteral("Gravando na tabela !") });
        // The detail names the table that refused, which tells the user which of the two writes
        // failed.
        EXPECT_EQ(test::messages().shown().last().detail, QString::fromLatin1(table));
        test::messages().clear();
    }
    EXPECT_TRUE(followup::deleteVisitor(db(), QStringLiteral("0000000001")));
    EXPECT_EQ(count(followup::kVisitantes), 1);
    // BIA's rows must still be there: one visitor and one photo row remain out of two each.
    EXPECT_EQ(count(followup::kFotosVisitantes), 1);
    EXPECT_EQ(count(followup::kFotosVisitantes, QStringLiteral("MATRICULA = '0000000001'")), 0);
}

TEST_F(VisitorTest, AFailedSaveKeepsNeitherRow)
{
    const QStringList tables { followup::kVisitantes, followup::kFotosVisitantes };
    const QStringList before = test::tableRows(db(), tables);
    test::LoggedErrors logged;
    struct Step {
        const char* table;
        const char* text;
    };
    // The two failures read differently: a refused photo row is a write error, while a refused
    // visitor row is told as a number already registered.
    for (const Step& step :
        { Step { "FotosVisitantes", "Gravando na tabela !" }, Step { "Visitantes", "Código já Cadastrado !" } }) {
        SCOPED_TRACE(step.table);
        {
            RefuseWrites refuse(db(), QString::fromLatin1(step.table), QStringLiteral("INSERT"));
            VisitorSave s = newVisitor(QStringLiteral("0000000001"), QStringLiteral("ANA"));
            s.photo = jpeg();
            EXPECT_FALSE(followup::saveVisitor(db(), s));
        }
        schemaChanged();
        // In the turn where only the photo insert is refused, this proves that the visitor row
        // does not stay behind alone.
        EXPECT_EQ(test::tableRows(db(), tables), before);
        EXPECT_EQ(test::messages().texts(), QStringList { QString::fromUtf8(step.text) });
        EXPECT_EQ(test::messages().shown().last().detail, QString::fromLatin1(step.table));
        test::messages().clear();
    }
}

TEST_F(VisitorTest, ReleaseNeedsTodaysOpenRegisterAndLogsTheVisitor)
{
    visitor(QStringLiteral("0000000004"), QStringLiteral("CARLA"));
    // No register ever opened, or the newest one closed.
    EXPECT_FALSE(followup::releaseCash(db()).open);
    cashRow(QDate(2024, 5, 20), true);
    // A register exists for today but is closed, and this must count the same as having none open.
    followup::ReleaseCash cash = followup::releaseCash(db());
    EXPECT_EQ(followup::releaseVisitor(db(), cash, QStringLiteral("0000000004"), QStringLiteral("CARLA")),
        followup::ReleaseResult::NotOpen);
    EXPECT_EQ(test::messages().texts(), QStringList { QStringLiteral("Por favor abrir o CAIXA !") });
    test::messages().clear();
    // Opened yesterday and not closed.
    cashRow(QDate(2024, 5, 19), false);
    // ReleaseCash is a snapshot, so it is read again after each new cash row. The open row of the
    // 19th is picked here although a closed one of the 20th exists.
    cash = followup::releaseCash(db());
    EXPECT_EQ(followup::releaseVisitor(db(), cash, QStringLiteral("0000000004"), QStringLiteral("CARLA")),
        followup::ReleaseResult::EarlierDay);
    EXPECT_EQ(test::messages().texts(), QStringList { QStringLiteral("Por favor fechar o CAIXA do dia anterior!") });
    // Neither of the two refused releases may leave a line in the access log.
    EXPECT_EQ(count(followup::kAcessoVisitantes), 0);
    test::messages().clear();

    // Opened today: logged with nobody listening, and heard by a listener.
    cashRow(QDate(2024, 5, 20), false);
    cash = followup::releaseCash(db());
    // The process id keeps test runs that go on at the same time from meeting on one local server
    // name.
    const QString name = QStringLiteral("qv-visitors-%1").arg(QCoreApplication::applicationPid());
    media::setAccessControlServer(name);
    // The server is not listening yet. The release still succeeds and is logged, so an unreachable
    // turnstile program does not hold it up.
    EXPECT_EQ(followup::releaseVisitor(db(), cash, QStringLiteral("0000000004"), QStringLiteral("CARLA")),
        followup::ReleaseResult::Released);
    QLocalServer server;
    ASSERT_TRUE(server.listen(name));
    EXPECT_EQ(followup::releaseVisitor(db(), cash, QStringLiteral("0000000004"), QStringLiteral("CARLA")),
        followup::ReleaseResult::Released);
    ASSERT_TRUE(server.waitForNewConnection(qv::test::kHangMs));
    QLocalSocket* program = server.nextPendingConnection();
    // The data may have arrived together with the connection. Waiting for more would then run to
    // the time limit, so it waits only when nothing is there yet.
    if (program->bytesAvailable() == 0)
        program->waitForReadyRead(qv::test::kHangMs);
    EXPECT_EQ(program->readAll(), QByteArray("1\n"));
    media::setAccessControlServer(QString());

    EXPECT_TRUE(test::messages().shown().isEmpty());
    db::Query q(db(), QStringLiteral("SELECT DATA, MATRICULA, NOME, USUARIO, FILIAL, OBS FROM AcessoVisitantes"));
    q.exec();
    // Without this count an empty result would skip the loop and pass unchecked. Two rows are due:
    // one from the release without a listener, one from the release with it.
    int rows = 0;
    while (q.next()) {
        ++rows;
        EXPECT_EQ(q.date("DATA"), QDate(2024, 5, 20));
        EXPECT_EQ(q.text("MATRICULA"), QStringLiteral("0000000004"));
        EXPECT_EQ(q.text("NOME"), QStringLiteral("CARLA"));
        EXPECT_EQ(q.text("USUARIO"), QStringLiteral("07"));
        EXPECT_EQ(q.text("FILIAL"), QStringLiteral("01"));
        EXPECT_EQ(q.text("OBS"), QString());
    }
    EXPECT_EQ(rows, 2);

    // A refused log row keeps nothing and is told.
    test::LoggedErrors logged;
    {
        RefuseWrites refuse(db(), followup::kAcessoVisitantes, QStringLiteral("INSERT"));
        EXPECT_EQ(followup::releaseVisitor(db(), cash, QStringLiteral("0000000004"), QStringLiteral("CARLA")),
            followup::ReleaseResult::Failed);
    }
    schemaChanged();
    // Still the two rows from before, so the refused release added none.
    EXPECT_EQ(count(followup::kAcessoVisitantes), 2);
    EXPECT_EQ(test::messages().shown().last().detail, followup::kAcessoVisitantes);
}

class VisitorQueryTest : public VisitorTest {
protected:
    // Drives the query window as a user would and returns the document it produced. A null bound
    // leaves its edit untouched, which differs from typing something into it.
    report::Document listing(const QString& first, const QString& last, int order = 1)
    {
        // Has to exist before the window prints, since the finished job is read back from it.
        report::OutputOverride out;
        ui::QueryWindow q(db(), followup::visitorQueryConfig());
        test::activate(q);
        EXPECT_EQ(q.option(QStringLiteral("RGORDENADO")), 1); // "Nome" unless told
        q.setOption(QStringLiteral("RGORDENADO"), order);
        if (!first.isNull())
            test::type(q, "EDTCODIGOINICIAL", first);
        if (!last.isNull())
            test::type(q, "EDTCODIGOFINAL", last);
        q.VIDEO_IMPRESSORA(QStringLiteral("V"));
        EXPECT_EQ(out->jobs.size(), 1u);
        // With no job there is no last one to fetch; the empty document lets the test go on after
        // the failed expectation above.
        return out->jobs.empty() ? report::Document() : out->last();
    }
    // Position in the document's list of texts, used to compare the order of lines and to find the
    // value that follows a label. It is -1 when the text is missing.
    static int indexOf(const report::Document& d, const QString& text) { return int(d.texts().indexOf(text)); }
};

TEST_F(VisitorQueryTest, EmptyBoundsListEveryVisitorAndATypedNumberIsPadded)
{
    // The three rows tell the orders apart: by number they would be BRUNO, ZÉLIA, ALICE, as
    // inserted ZÉLIA, BRUNO, ALICE, and by name ALICE, BRUNO, ZÉLIA.
    visitor(QStringLiteral("0000000015"), QStringLiteral("ZÉLIA"), QStringLiteral("111.444.777-35"));
    visitor(QStringLiteral("0000000003"), QStringLiteral("BRUNO"));
    visitor(QStringLiteral("0000000020"), QStringLiteral("ALICE"));
    const report::Document all = listing(QString(), QString());
    EXPECT_TRUE(all.texts().contains(QStringLiteral("Consulta de Visitantes")));
    const int total = indexOf(all, QStringLiteral("Total de Visitantes :"));
    ASSERT_GE(total, 0);
    // The figure is the text right after its label, hence the position plus one.
    EXPECT_EQ(all.texts().value(total + 1), QStringLiteral("3"));
    // By name: ALICE, BRUNO, ZÉLIA.
    EXPECT_LT(indexOf(all, QStringLiteral("ALICE")), indexOf(all, QStringLiteral("BRUNO")));
    EXPECT_LT(indexOf(all, QStringLiteral("BRUNO")), indexOf(all, QStringLiteral("ZÉLIA")));
    EXPECT_TRUE(all.texts().contains(QStringLiteral("021987654321")));

    // "15" is typed in both bounds and has to become 0000000015 to match the stored number,
    // leaving a range of exactly one visitor.
    const report::Document one = listing(QStringLiteral("15"), QStringLiteral("15"), 0);
    EXPECT_TRUE(one.texts().contains(QStringLiteral("0000000015")));
    EXPECT_FALSE(one.texts().contains(QStringLiteral("BRUNO")));
    EXPECT_EQ(one.texts().value(indexOf(one, QStringLiteral("Total de Visitantes :")) + 1), QStringLiteral("1"));
    // Writes a PDF for looking at only when the environment variable names a folder. The result is
    // ignored, so the test does not depend on it.
    if (const QByteArray folder = qgetenv("QV_SCREENS"); !folder.isEmpty())
        (void)report::writePdf(all, QString::fromLocal8Bit(folder) + QStringLiteral("/visitors-query.pdf"));
}

TEST_F(VisitorQueryTest, AnEmptyTablePrintsAZeroTotal)
{
    const report::Document none = listing(QString(), QString());
    EXPECT_EQ(none.texts().value(indexOf(none, QStringLiteral("Total de Visitantes :")) + 1), QStringLiteral("0"));
}

} // namespace
} // namespace visitors_dbtest
} // namespace qv

namespace qv {
namespace visitors_dbtest {
namespace {

// Adds the real main window and the visitor window on top of the database fixture. button, text
// and screenshot use window_, so open must have been called first.
class VisitorWindowTest : public VisitorTest {
protected:
    // Builds main window, context and visitor window in the order in which each needs the one
    // before. It replaces main_ first, so a test that opens a second time must reset window_
    // beforehand.
    followup::TFRMALUNOSVIS& open()
    {
        main_ = std::make_unique<frame::TFRMSAPRINCIPAL>();
        main_->show();
        EXPECT_TRUE(main_->FormShow(&db()));
        context_ = std::make_unique<ui::WindowContext>(ui::WindowContext { *main_, db() });
        window_ = std::make_unique<followup::TFRMALUNOSVIS>(*context_);
        test::activate(*window_);
        return *window_;
    }
    QToolButton* button(const char* name) { return window_->findChild<QToolButton*>(QString::fromLatin1(name)); }
    QString text(const char* name) { return window_->findChild<QLineEdit*>(QString::fromLatin1(name))->text(); }
    void screenshot(const char* name)
    {
        if (const QByteArray folder = qgetenv("QV_SCREENS"); !folder.isEmpty()) {
            // Lets the window settle first, so the picture shows its final state.
            test::settle();
            window_->grab().save(QString::fromLocal8Bit(folder) + u'/' + QString::fromLatin1(name));
        }
    }
    // Takes the objects down in the reverse order of open, and before the base fixture, whose
    // database connection they were given.
    void TearDown() override
    {
        window_.reset();
        context_.reset();
        main_.reset();
        VisitorTest::TearDown();
    }

    std::unique_ptr<frame::TFRMSAPRINCIPAL> main_;
    std::unique_ptr<ui::WindowContext> context_;
    std::unique_ptr<followup::TFRMALUNOSVIS> window_;
};

TEST_F(VisitorWindowTest, AReceptionistRegistersAVisitorByKeyboardWithTheStreetOfHisPostalCode)
{
    // Set before open, because the settings are read while the window opens.
    db().exec(QStringLiteral("UPDATE Sacvar2 SET CONTROLEPORRECEPCIONISTA = 'Sim'"));
    db::insertRow(db(), QStringLiteral("Operadores"), { { "CODIGO", "07" }, { "NOME", "RITA" } });
    // The street lookup uses a table named after the state. The postal code is stored there as
    // eight bare digits, while the visitor row gets it with a hyphen.
    db::insertRow(db(), QStringLiteral("RJ"),
        { { "CEP_LOG", "20040002" }, { "NOME_LOG", "Rua da Assembleia" }, { "TIPO_LOG", "RUA" }, { "BAIRRO", "Centro" },
            { "CIDADE", "Rio de Janeiro" }, { "ESTADO", "RJ" } });
    // With 10 already taken, the new visitor must be offered 11.
    visitor(QStringLiteral("0000000010"), QStringLiteral("BRUNO"));
    open();
    // Only Sair until a receptionist is known.
    EXPECT_FALSE(button("SBINCLUIR")->isEnabled());
    EXPECT_TRUE(button("SBSAIR")->isEnabled());
    EXPECT_EQ(test::focused(), QStringLiteral("EDTRECEPCIONISTA"));
    // The single digit is padded to the two-digit operator code 07 inserted above.
    test::enter(QStringLiteral("7"));
    EXPECT_EQ(text("EDTRECEPCIONISTA"), QStringLiteral("07"));
    // The keys that follow go to whatever has the focus, so the test stops here if that is the
    // wrong control.
    ASSERT_EQ(test::focused(), QStringLiteral("SBINCLUIR"));
    test::press(Qt::Key_Return);
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("INCLUSÃO DE VISITANTE"));
    EXPECT_EQ(text("DBEDTMATRICULA"), QStringLiteral("0000000011"));
    EXPECT_EQ(test::focused(), QStringLiteral("DBEDTNOME"));
    test::enter(QStringLiteral("ana souza"));
    test::enter(QStringLiteral("f"));
    EXPECT_EQ(test::focused(), QStringLiteral("DBEDTCEP"));
    test::enter(QStringLiteral("20040002"));
    EXPECT_EQ(test::focused(), QStringLiteral("DBEDTENDERECO"));
    // The street is put in upper case and ends with a comma and a blank, so typing 100 straight
    // away gives RUA DA ASSEMBLEIA, 100.
    EXPECT_EQ(text("DBEDTENDERECO"), QStringLiteral("RUA DA ASSEMBLEIA, "));
    EXPECT_EQ(text("DBEDTBAIRRO"), QStringLiteral("CENTRO"));
    test::keys(QStringLiteral("100"));
    // The mobile's area code is there: the number is typed on after it.
    test::press(Qt::Key_Return);
    ASSERT_EQ(test::focused(), QStringLiteral("DBEDTTELEFONE"));
    auto* phone = window_->findChild<QLineEdit*>(QStringLiteral("DBEDTTELEFONE"));
    EXPECT_EQ(phone->text(), QStringLiteral("021"));
    EXPECT_EQ(phone->cursorPosition(), 3);
    // A selected area code would be replaced by the first key. Unselected, with the cursor at 3,
    // 021 and 987654321 join to 021987654321.
    EXPECT_FALSE(phone->hasSelectedText());
    test::keys(QStringLiteral("987654321"));
    screenshot("visitor-insert.png");
    test::tabTo("BBNCONFIRMA");
    test::press(Qt::Key_Return);
    EXPECT_TRUE(test::messages().shown().isEmpty()) << test::messages().texts().join(u'|').toStdString();
    // The title changes back from the insert caption, which shows that the window has left insert
    // mode.
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Visitantes"));
    db::Query q(db(), QStringLiteral("SELECT * FROM Visitantes WHERE MATRICULA = '0000000011'"));
    ASSERT_TRUE(q.first());
    EXPECT_EQ(q.text("NOME"), QStringLiteral("ANA SOUZA"));
    EXPECT_EQ(q.text("SEXO"), QStringLiteral("F"));
    EXPECT_EQ(q.text("CEP"), QStringLiteral("20040-002"));
    EXPECT_EQ(q.text("ENDERECO"), QStringLiteral("RUA DA ASSEMBLEIA, 100"));
    EXPECT_EQ(q.text("TELEFONE"), QStringLiteral("021987654321"));
    EXPECT_EQ(q.text("BAIRRO"), QStringLiteral("CENTRO"));
    EXPECT_EQ(q.text("CIDADE"), QStringLiteral("RIO DE JANEIRO"));
    EXPECT_EQ(q.text("ESTADO"), QStringLiteral("RJ"));
    // From here on mostly values nobody typed into the form: the receptionist comes from the code
    // entered at the start, the user from the globals, the date from the fixed clock. The birth
    // date was left out and is stored as NULL.
    EXPECT_EQ(q.text("RECEPCIONISTA"), QStringLiteral("07"));
    EXPECT_EQ(q.text("USUARIO"), QStringLiteral("07"));
    EXPECT_EQ(q.text("RECEBER_EMAIL"), QStringLiteral("Sim"));
    EXPECT_EQ(q.text("FILHOS"), QStringLiteral("Não"));
    EXPECT_EQ(q.date("DATA_CADASTRADO"), QDate(2024, 5, 20));
    EXPECT_TRUE(q.isNull("DATA_NASCIMENTO"));
    EXPECT_EQ(count(followup::kFotosVisitantes, QStringLiteral("MATRICULA = '0000000011'")), 1);
    screenshot("visitor-browse.png");
}

TEST_F(VisitorWindowTest, OnlyTheMainWorkstationReleasesAndTheLabelsWaitForTheirWindow)
{
    globals().NUMERO_PDR = 2;
    open();
    EXPECT_FALSE(button("SBCATRACA")->isVisible());
    EXPECT_TRUE(button("SBINCLUIR")->isEnabled());
    // Compared with the registry of windows instead of a fixed value, so the test holds whether or
    // not the label window is registered.
    EXPECT_EQ(button("SBETIQUETA")->isEnabled(),
        ui::FunctionWindows::global().find(QStringLiteral("TFRMETIQUETAPORVISITANTE")) != nullptr);
    // The window goes before open replaces the main window it was built on. Reopening is needed
    // because the new workstation number is looked at by a newly opened window.
    window_.reset();
    globals().NUMERO_PDR = 1;
    open();
    EXPECT_TRUE(button("SBCATRACA")->isVisible());
}

// Opening reads the visitors, the settings, the cash and the receptionist's
// settings in that order: the first that cannot be read is told with its
// table, logged, and the opening stops there.
TEST_F(VisitorWindowTest, AnOpeningThatCannotReadATableTellsWhichAndStops)
{
    // Opened once with all tables in place, so the failures below come from calling ABRE_TABELAS
    // again and not from building the window.
    open();
    const struct {
        const char* table;
        QString text, detail;
    } cases[] = {
        { "Visitantes", MENSAGENS(64), followup::kVisitantes },
        { "Sacvar", MENSAGENS(64), settingsdata::screenName(settingsdata::ParameterTable::Sacvar) },
        { "Caixa", MENSAGENS(57), QStringLiteral("Caixa") },
        { "Sacvar2", MENSAGENS(64), settingsdata::screenName(settingsdata::ParameterTable::Sacvar2) },
    };
    for (const auto& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        test::messages().clear();
        // Created anew in each turn, so the count of one line covers this table's failure alone.
        test::LoggedErrors logged;
        // Renaming makes the table unreadable but keeps its rows: Caixa becomes CaixaLonge and is
        // back two statements later.
        db().exec(QStringLiteral("ALTER TABLE %1 RENAME TO %1Longe").arg(table));
        EXPECT_FALSE(window_->ABRE_TABELAS()) << c.table;
        // Renamed back before the results are compared, so the next turn misses only its own table
        // and the last opening finds all four.
        db().exec(QStringLiteral("ALTER TABLE %1Longe RENAME TO %1").arg(table));
        // A list of exactly one message: the failure is told once and no later step adds another.
        EXPECT_EQ(test::messages().texts(), QStringList { c.text }) << c.table;
        EXPECT_EQ(test::messages().shown().value(0).detail, c.detail) << c.table;
        EXPECT_EQ(logged.lines().size(), 1) << c.table;
    }
    test::messages().clear();
    // With the tables back, the same window opens without a message, so the failed attempts have
    // left nothing that blocks it.
    EXPECT_TRUE(window_->ABRE_TABELAS());
    EXPECT_EQ(test::messages().texts(), QStringList());
}

} // namespace
} // namespace visitors_dbtest
} // namespace qv
