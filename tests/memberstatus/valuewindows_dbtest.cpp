/*
 * Drives the member query windows by age, by value and by birthday through their own controls, and
 * checks what comes out: printed documents, messages, the hand-over file for e-mail addresses and
 * the rows left in the database. The fixture puts the same six members and one class in the
 * database before each test and holds the clock still, so the expected ages, groups and totals
 * follow from those rows. Caught documents pile up over a test, so the job count tells whether the
 * last click printed, and the band texts are read from the newest one.
 */
#include "memberstatus/birthdaywindow.h"
#include "memberstatus/valuewindows.h"

#include "core/clock.h"
#include "core/globals.h"
#include "memberstatus/windowtest.h"
#include "platform/db/rows.h"
#include "platform/report/output.h"
#include "reports/documenttexts.h"
#include "shell/mailing.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/stalls.h"
#include "support/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace valuewindows_dbtest {

using namespace memberstatus;

namespace {

// Members with messages, discounts, addresses, birthdays, parents and
// classes, on 15/01/2021 (not a leap year).
class ValueWindows : public DbTest {
protected:
    // The base SetUp comes first, since the rows go in through db(). On the fixed day ANA is 18,
    // BRUNO, ELIS and FABIO are 19, CARLA is 20 and DIEGO is 21; changing a date of birth here
    // moves people between the expected lists below.
    void SetUp() override
    {
        DbTest::SetUp();
        globals().NOME_ACADEMIA = QStringLiteral("ACADEMIA CORPO ATIVO");
        // TURMA_B names class 0000009, which has no row in Turma: the class listing relies on
        // that. BRUNO shares her address, which tells a list without duplicates from one that
        // keeps them.
        member("0000000001", "ANA",
            { { "MENSAGEM", "FELIZ ANO" }, { "DESCONTO", 10 }, { "EMAIL", "casa@x.com" }, { "RECEBER_EMAIL", "Sim" },
                { "DATA_NASCIMENTO", QDate(2003, 1, 15) }, { "TELEFONE", "2133334444" }, { "TURMA_A", "0000001" },
                { "TURMA_B", "0000009" } });
        // The message is an empty string here, while DIEGO, ELIS and FABIO are given no message at
        // all; the listing with blanks has to find both kinds.
        member("0000000002", "BRUNO",
            { { "MENSAGEM", "" }, { "DESCONTO", 10 }, { "EMAIL", "casa@x.com" }, { "RECEBER_EMAIL", "Sim" },
                { "DATA_NASCIMENTO", QDate(2002, 1, 15) } });
        member("0000000003", "CARLA",
            { { "MENSAGEM", "FELIZ ANO" }, { "SAIDA", QDate(2020, 5, 1) }, { "DATA_NASCIMENTO", QDate(2000, 2, 10) } });
        // Born on the same day and month as CARLA, so that one day group of February counts two
        // people.
        member("0000000004", "DIEGO", { { "DESCONTO", 5 }, { "DATA_NASCIMENTO", QDate(1999, 2, 10) } });
        // Both parents have their birthday on 15/03, so a single member yields two lines in the
        // listing of parents.
        member("0000000005", "ELIS",
            { { "DATA_NASCIMENTO", QDate(2001, 2, 20) }, { "PAI", "PAI DA ELIS" }, { "MAE", "MAE DA ELIS" },
                { "PAI_NASCIMENTO", QDate(1970, 3, 15) }, { "MAE_NASCIMENTO", QDate(1972, 3, 15) } });
        member("0000000006", "FABIO", { { "DATA_NASCIMENTO", QDate(2001, 2, 25) } });
        // The one registered class. Its three weekdays and two times are printed as "246 07:00 a
        // 08:00": SEG is 2, QUA is 4 and SEX is 6, and the date part of the times is not shown.
        db::insertRow(db(), QStringLiteral("Turma"),
            { { QStringLiteral("CODIGO"), QStringLiteral("0000001") }, { QStringLiteral("DESCRICAO"), QStringLiteral("NATACAO") },
                { QStringLiteral("SEG"), 1 }, { QStringLiteral("QUA"), 1 }, { QStringLiteral("SEX"), 1 },
                { QStringLiteral("HORA_INICIAL"), QDateTime(QDate(1899, 12, 30), QTime(7, 0)) },
                { QStringLiteral("HORA_FINAL"), QDateTime(QDate(1899, 12, 30), QTime(8, 0)) } });
    }
    void member(const char* n, const char* name, const QList<QPair<const char*, QVariant>>& more)
    {
        test::addMember(db(), n, name, more);
    }
    // Members of any situation unless a test asks otherwise, and a fixed order by number.
    static MemberQueryOptions opts(int situation = MemberQueryOptions::Todos)
    {
        MemberQueryOptions o;
        o.order = MemberQueryOptions::ByMatricula;
        o.situation = situation;
        return o;
    }
    const report::Document& last() { return output_->last(); }
    // The filled cells of the detail band. Empty texts are dropped, so a column without a value
    // leaves no gap in the exact lists the tests compare.
    QStringList detail()
    {
        QStringList d = test::bandTexts(last(), QStringLiteral("detail"));
        d.removeAll(QString());
        return d;
    }
    // The last message and its detail.
    QString told() const
    {
        // With no message shown there is no last one to take, so the answer is an empty string and
        // the expectation fails with a readable difference.
        if (messages().shown().isEmpty())
            return QString();
        const MessageRequest& m = messages().shown().last();
        return m.text + u'|' + m.detail;
    }
    // Opened without text translation, so the "\r\n" line ends are compared as written. A file
    // that cannot be opened reads as empty too; the test of an empty list therefore hands over a
    // filled one first.
    QString handedOver() const
    {
        QFile file(shell::handOverPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // Set while the fixture is built, before SetUp runs. Ages and the check of 29/02 depend on
    // this date.
    ClockOverride clock_ { QDateTime(QDate(2021, 1, 15), QTime(10, 0)) };
    report::OutputOverride output_;
};

TEST_F(ValueWindows, AgeWindowByKeyboardAndItsOwnScratchTable)
{
    TFRMCONSULTAPORIDADE w(db(), opts());
    ASSERT_TRUE(w.ABRE_TABELAS());
    // A second window at the same moment, on another desk, opens too.
    const std::unique_ptr<db::Connection> other = openConnection();
    TFRMCONSULTAPORIDADE second(*other, opts());
    EXPECT_TRUE(second.ABRE_TABELAS());

    test::activate(w);
    EXPECT_EQ(test::focused(), "EDTIDADEINICIAL");
    // Return on an empty limit fills in its default, 0 for the first age and 100 for the last, and
    // moves on.
    test::press(Qt::Key_Return);
    EXPECT_EQ(child<QLineEdit>(w, "EDTIDADEINICIAL")->text(), "0");
    EXPECT_EQ(test::focused(), "EDTIDADEFINAL");
    test::press(Qt::Key_Return);
    EXPECT_EQ(child<QLineEdit>(w, "EDTIDADEFINAL")->text(), "100");
    EXPECT_EQ(test::focused(), "BBNVIDEO");

    // At the button an empty limit is refused, not taken as 100: the default comes from leaving
    // the field with Return.
    child<QLineEdit>(w, "EDTIDADEFINAL")->clear();
    test::click(w, "BBNVIDEO");
    EXPECT_EQ(told(), "Dado INCORRETO !|Idade");
    EXPECT_TRUE(output_->jobs.empty());
    // The second character is the letter O, not a zero, so the text is no number.
    child<QLineEdit>(w, "EDTIDADEINICIAL")->setText("1O");
    child<QLineEdit>(w, "EDTIDADEFINAL")->setText("20");
    test::click(w, "BBNVIDEO");
    EXPECT_EQ(told(), "Dado INCORRETO !|Idade");

    // ANA turned 18 today; BRUNO turned 19 today and is left out.
    child<QLineEdit>(w, "EDTIDADEINICIAL")->clear();
    child<QLineEdit>(w, "EDTIDADEFINAL")->clear();
    test::type(w, "EDTIDADEINICIAL", "18");
    test::type(w, "EDTIDADEFINAL", "18");
    child<QCheckBox>(w, "CBTELEFONE")->setChecked(true);
    screenshot(w, "58-age.png");
    EXPECT_EQ(test::focused(), "BBNVIDEO");
    test::press(Qt::Key_Return);
    ASSERT_EQ(output_->jobs.size(), 1u) << told().toStdString();
    test::keepPdf(last(), "58-ages.pdf");
    EXPECT_TRUE(detail().contains("0000000001"));
    EXPECT_TRUE(detail().contains("2133334444")) << "Marketing shows the phones";
    EXPECT_FALSE(detail().contains("0000000002"));
    EXPECT_EQ(test::bandTexts(last(), "groupHeader"), QStringList { "18" });
    EXPECT_EQ(test::bandTexts(last(), "summary"), (QStringList { "Total Geral de Aluno(s) ", "1" }));
    // After printing, the window is emptied and the focus is back on the first field, ready for
    // another range.
    EXPECT_TRUE(child<QLineEdit>(w, "EDTIDADEINICIAL")->text().isEmpty());
    EXPECT_EQ(test::focused(), "EDTIDADEINICIAL");

    // The other desk's rows are its own.
    second.show();
    child<QLineEdit>(second, "EDTIDADEINICIAL")->setText("19");
    child<QLineEdit>(second, "EDTIDADEFINAL")->setText("19");
    test::click(second, "BBNVIDEO");
    ASSERT_EQ(output_->jobs.size(), 2u);
    EXPECT_TRUE(detail().contains("0000000002"));
    // The second window has just filled its table with the three members aged 19. Read through
    // db(), the table of the same name still holds ANA's single row, so each connection has its
    // own.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TempIdadeAlunos")).toInt(), 1);

    // The e-mail list of the range: the shared address once.
    child<QLineEdit>(w, "EDTIDADEINICIAL")->setText("18");
    child<QLineEdit>(w, "EDTIDADEFINAL")->setText("19");
    // Cleared so that texts() holds just the question of this click. The answer has to be queued
    // before the click, because the question comes up during it; IDNO still leaves the list in the
    // file.
    messages().clear();
    messages().answer(IDNO);
    test::click(w, "BBNEMAIL");
    EXPECT_EQ(messages().texts(), QStringList { "Deseja Enviar e-mail(s) ?" });
    EXPECT_EQ(handedOver(), "casa@x.com;\r\n");
    // Retorna drops the table.
    test::click(w, "BBNRETORNA");
    EXPECT_THROW(db().scalar(QStringLiteral("SELECT COUNT(*) FROM TempIdadeAlunos")), db::DbError);

    // A refill that fails is told and closes the window.
    test::LoggedErrors logged;
    // Dropped through the second window's own connection, which is the one its refill uses.
    db::dropScratchTable(*other, QStringLiteral("TempIdadeAlunos"));
    child<QLineEdit>(second, "EDTIDADEINICIAL")->setText("0");
    child<QLineEdit>(second, "EDTIDADEFINAL")->setText("100");
    test::click(second, "BBNVIDEO");
    EXPECT_EQ(told(), "Gravando na tabela !|TempIdadeAlunos");
    test::settle();
    EXPECT_FALSE(second.isVisible());
    EXPECT_EQ(output_->jobs.size(), 2u);
    EXPECT_EQ(logged.lines().size(), 1);
}

// The window's scratch table goes with a session the server ends (or the
// heartbeat's reconnection makes again): the next listing has it all the same.
TEST_F(ValueWindows, TheAgeListingOnASessionMadeAgainHasTheWindowsTable)
{
    TFRMCONSULTAPORIDADE w(db(), opts());
    ASSERT_TRUE(w.ABRE_TABELAS());
    test::activate(w);
    auto watching = openConnection(QStringLiteral("watching"));
    // The scratch table made by ABRE_TABELAS is lost with the session, so the listing below can
    // succeed only if the window makes the table again before filling it.
    ASSERT_TRUE(test::endSession(db(), *watching));
    messages().clear();
    test::type(w, "EDTIDADEINICIAL", "18");
    test::type(w, "EDTIDADEFINAL", "18");
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(output_->jobs.size(), 1u) << told().toStdString();
    EXPECT_TRUE(detail().contains("0000000001"));
}

TEST_F(ValueWindows, TextWindows)
{
    ValueQueryWindow message(db(), opts(MemberQueryOptions::Ativos), MemberValue::Message);
    test::activate(message);
    EXPECT_EQ(message.windowTitle(), "Consulta por Mensagem(ns)");
    EXPECT_EQ(test::focused(), "EDTMENSAGEM");
    // Typed in small letters; the page header below shows the text in capitals. The keys go to the
    // focused control, hence the check before them.
    test::keys("feliz ano");
    child<QCheckBox>(message, "CBBRANCO")->setChecked(true);
    screenshot(message, "58-message.png");
    test::click(message, "BBNVIDEO");
    ASSERT_EQ(output_->jobs.size(), 1u);
    EXPECT_TRUE(test::bandTexts(last(), "pageHeader").contains("Mensagem : FELIZ ANO"));
    // Keeps the member numbers and leaves out the other cells. They are sorted because the order
    // is not what is tested here.
    QStringList listed = detail().filter("00000000");
    listed.sort();
    EXPECT_EQ(listed, (QStringList { "0000000001", "0000000002", "0000000004", "0000000005", "0000000006" })) << "CARLA left";
    EXPECT_TRUE(child<QLineEdit>(message, "EDTMENSAGEM")->text().isEmpty());

    ValueQueryWindow notes(db(), opts(), MemberValue::Note);
    test::activate(notes);
    EXPECT_FALSE(child<QPushButton>(notes, "BBNEMAIL")->isVisible());
    // The tick turns the window to discounts: the e-mail button appears, the focus moves to the
    // discount field and the report gets another title.
    child<QCheckBox>(notes, "CBDESCONTO")->setChecked(true);
    EXPECT_TRUE(child<QPushButton>(notes, "BBNEMAIL")->isVisible());
    EXPECT_EQ(test::focused(), "EDTDESCONTO");
    test::keys("dez");
    test::click(notes, "BBNVIDEO");
    EXPECT_EQ(told(), "Dado INCORRETO !|Desconto(s)");
    child<QLineEdit>(notes, "EDTDESCONTO")->setText("10");
    screenshot(notes, "58-discount.png");
    test::click(notes, "BBNVIDEO");
    ASSERT_EQ(output_->jobs.size(), 2u);
    EXPECT_EQ(last().pages().front().items.front().text, "Consulta por Desconto(s)");
    // ANA and BRUNO both have 10 and share one group; DIEGO, with 5, is left out.
    EXPECT_EQ(test::bandTexts(last(), "groupHeader"), QStringList { "10" });
    EXPECT_TRUE(child<QLineEdit>(notes, "EDTDESCONTO")->text().isEmpty());

    // The plain list keeps a shared address twice.
    ValueQueryWindow email(db(), opts(), MemberValue::Email);
    test::activate(email);
    messages().clear();
    messages().answer(IDNO);
    test::click(email, "BBNEMAIL");
    EXPECT_EQ(handedOver(), "casa@x.com;\r\ncasa@x.com;\r\n");
    // Nobody found: the list is still handed over, empty.
    child<QLineEdit>(email, "EDTEMAIL")->setText("nobody@x.com");
    messages().answer(IDNO);
    test::click(email, "BBNEMAIL");
    EXPECT_EQ(handedOver(), "");
}

TEST_F(ValueWindows, BirthdayListsByDayAndRange)
{
    TFRMCONSULTAPORANIV w(db(), opts());
    ASSERT_TRUE(w.ABRE_TABELAS());
    test::activate(w);
    EXPECT_EQ(w.windowTitle(), "Consulta por Aniversariante(s)");
    EXPECT_EQ(test::focused(), "COBDIA");
    test::keys("5");
    EXPECT_EQ(child<QComboBox>(w, "COBDIA")->currentText(), "99") << "picked from the list only";
    test::press(Qt::Key_Return);
    EXPECT_EQ(test::focused(), "COBMES");
    child<QComboBox>(w, "COBMES")->setCurrentText("02");
    test::press(Qt::Key_Return);
    EXPECT_EQ(test::focused(), "BBNVIDEO");
    test::press(Qt::Key_Return);
    ASSERT_EQ(output_->jobs.size(), 1u);
    test::keepPdf(last(), "58-birthdays-by-day.pdf");
    EXPECT_TRUE(test::bandTexts(last(), "pageHeader").contains("Dia : Todos"));
    // The day 99 stands for all days of the month. February has CARLA and DIEGO on the 10th, ELIS
    // on the 20th and FABIO on the 25th, hence three groups with the footers 2, 1 and 1; the
    // filter drops the footers' labels.
    EXPECT_EQ(test::bandTexts(last(), "groupHeader"), (QStringList { "10", "20", "25" }));
    EXPECT_EQ(test::bandTexts(last(), "groupFooter").filter(QRegularExpression("^\\d+$")), (QStringList { "2", "1", "1" }));
    EXPECT_EQ(test::focused(), "COBDIA");

    // The range: one flat list.
    child<QCheckBox>(w, "CBLISTAGEM")->setChecked(true);
    EXPECT_EQ(test::focused(), "EDTINICIAL");
    test::enter("5");
    EXPECT_EQ(child<QLineEdit>(w, "EDTINICIAL")->text(), "05");
    EXPECT_EQ(test::focused(), "EDTFINAL");
    test::enter("31");
    EXPECT_EQ(test::focused(), "BBNVIDEO") << "31 is a day of January";
    // Each case fails a different check, and the focus goes to the field at fault. April has 30
    // days, so 31 fails as the last day. In 2021 February ends on the 28th, so 29 to 29 is refused
    // at the first day already. 20 to 10 are both real days, but in the wrong order.
    const struct {
        const char *month, *first, *last, *told, *focus;
    } refused[] = { { "04", "01", "31", "Dado INCORRETO !|Dia final", "EDTFINAL" },
        { "02", "29", "29", "Dado INCORRETO !|Dia inicial", "EDTINICIAL" },
        { "02", "20", "10", "Dado INCORRETO !|DIA final menor que DIA inicial", "EDTFINAL" } };
    for (const auto& r : refused) {
        child<QComboBox>(w, "COBMES")->setCurrentText(r.month);
        child<QLineEdit>(w, "EDTINICIAL")->setText(r.first);
        child<QLineEdit>(w, "EDTFINAL")->setText(r.last);
        test::click(w, "BBNVIDEO");
        EXPECT_EQ(told(), r.told);
        EXPECT_EQ(test::focused(), r.focus);
    }
    EXPECT_EQ(output_->jobs.size(), 1u);
    child<QLineEdit>(w, "EDTINICIAL")->setText("10");
    child<QLineEdit>(w, "EDTFINAL")->setText("20");
    child<QCheckBox>(w, "CBTELEFONE")->setChecked(true);
    screenshot(w, "58-birthdays.png");
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(output_->jobs.size(), 2u);
    EXPECT_TRUE(test::bandTexts(last(), "pageHeader").contains("Dia : 10 a 20"));
    EXPECT_TRUE(test::bandTexts(last(), "groupHeader").isEmpty());
    // Both ends count: the 10th brings CARLA and DIEGO, the 20th ELIS, while FABIO on the 25th is
    // out.
    EXPECT_EQ(detail().filter("000000"), (QStringList { "0000000003", "0000000004", "0000000005" }));
    EXPECT_TRUE(test::bandTexts(last(), "columnHeader").contains("Telefone"));
    EXPECT_FALSE(test::bandTexts(last(), "columnHeader").contains("Dia do Aniverário"));
    // Unticked, the range is forgotten.
    child<QCheckBox>(w, "CBLISTAGEM")->setChecked(false);
    EXPECT_TRUE(child<QLineEdit>(w, "EDTINICIAL")->text().isEmpty());
}

TEST_F(ValueWindows, BirthdaysOfParentsAndWithClasses)
{
    // Has a mother with a birthday but no father and no date of birth, so the listing of parents
    // must manage with one parent alone.
    db::insertRow(db(), QStringLiteral("ALUNOS"),
        { { QStringLiteral("MATRICULA"), QStringLiteral("0000000007") }, { QStringLiteral("NOME"), QStringLiteral("GIL") },
            { QStringLiteral("SEXO"), QStringLiteral("F") }, { QStringLiteral("MAE"), QStringLiteral("MAE DO GIL") },
            { QStringLiteral("MAE_NASCIMENTO"), QDate(1980, 3, 15) } });
    TFRMCONSULTAPORANIV w(db(), opts());
    test::activate(w);
    child<QComboBox>(w, "COBDIA")->setCurrentText("15");
    child<QComboBox>(w, "COBMES")->setCurrentText("03");
    // Ticked first, so that the next line can be seen to clear it as well as disable it.
    child<QCheckBox>(w, "CBIMPRIMECARTA")->setChecked(true);
    child<QCheckBox>(w, "CbFiliacao")->setChecked(true);
    EXPECT_FALSE(child<QCheckBox>(w, "CBIMPRIMECARTA")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(w, "CBIMPRIMECARTA")->isEnabled());
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(output_->jobs.size(), 1u);
    EXPECT_TRUE(test::bandTexts(last(), "columnHeader").contains("Filiação"));
    EXPECT_FALSE(test::bandTexts(last(), "columnHeader").contains("Matrícula "));
    // One line for each parent, not for each member: ELIS gives two and GIL one, and the footer
    // counts 3.
    EXPECT_EQ(detail(), (QStringList { "PAI DA ELIS", "MAE DA ELIS", "MAE DO GIL" }));
    EXPECT_TRUE(test::bandTexts(last(), "groupFooter").contains("3"));

    // Classes: the weekdays and times; a code not registered prints empty,
    // not the text of the member before.
    child<QCheckBox>(w, "CbFiliacao")->setChecked(false);
    child<QComboBox>(w, "COBDIA")->setCurrentText("15");
    child<QComboBox>(w, "COBMES")->setCurrentText("01");
    child<QCheckBox>(w, "CBTELEFONE")->setChecked(true);
    child<QCheckBox>(w, "CBTURMA")->setChecked(true);
    EXPECT_FALSE(child<QCheckBox>(w, "CBTELEFONE")->isChecked());
    EXPECT_FALSE(child<QCheckBox>(w, "CbFiliacao")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(w, "BBNEMAIL")->isEnabled());
    test::click(w, "BBNVIDEO");
    ASSERT_EQ(output_->jobs.size(), 2u);
    test::keepPdf(last(), "58-birthdays-classes.pdf");
    // ANA's second class is the unregistered one; it prints empty and detail() drops it. BRUNO has
    // no class, and nothing of ANA's may follow his name.
    EXPECT_EQ(detail(), (QStringList { "0000000001 ANA", "246 07:00 a 08:00", "0000000002 BRUNO" }));
    child<QCheckBox>(w, "CBTURMA")->setChecked(false);
    EXPECT_TRUE(child<QPushButton>(w, "BBNEMAIL")->isEnabled());
}

TEST_F(ValueWindows, LetterSavedThenPrintedOnePagePerPerson)
{
    TFRMCONSULTAPORANIV w(db(), opts());
    test::activate(w);
    child<QComboBox>(w, "COBMES")->setCurrentText("02");
    // "Retorna" keeps the letter as it was.
    test::onModal([&] { test::click(w, "BBNMUDACARTA"); },
        [&](QDialog& editor) {
            EXPECT_EQ(editor.windowTitle(), "ALTERA CARTA");
            child<QPlainTextEdit>(editor, "DBCONTRATO")->setPlainText("ESQUECIDA");
            test::click(editor, "BBNCANCELA");
        });
    EXPECT_NE(db().scalar(QStringLiteral("SELECT MEMOCARTA FROM Sacvar")).toString(), "ESQUECIDA");
    // Accents and a line break are there to show that the letter comes back from the database
    // unchanged.
    const QString text = QStringLiteral("Parabéns pelo seu dia!\nUm abraço de toda a equipe.");
    test::onModal([&] { test::click(w, "BBNMUDACARTA"); },
        [&](QDialog& editor) {
            child<QPlainTextEdit>(editor, "DBCONTRATO")->setPlainText(text);
            screenshot(editor, "58-letter-editor.png");
            test::click(editor, "BBNGRAVA");
            EXPECT_FALSE(editor.isVisible());
        });
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MEMOCARTA FROM Sacvar")).toString(), text);
    // A letter that cannot be written keeps the editor open.
    test::LoggedErrors logged;
    test::onModal([&] { test::click(w, "BBNMUDACARTA"); },
        [&](QDialog& editor) {
            // With the table renamed the save must fail. The name is put back before this function
            // ends, because the check after it and the printing need the table.
            db().exec(QStringLiteral("ALTER TABLE Sacvar RENAME TO SacvarLonge"));
            child<QPlainTextEdit>(editor, "DBCONTRATO")->setPlainText("PERDIDA");
            test::click(editor, "BBNGRAVA");
            EXPECT_EQ(told(), "Gravando na tabela !|Controle");
            EXPECT_TRUE(editor.isVisible());
            db().exec(QStringLiteral("ALTER TABLE SacvarLonge RENAME TO Sacvar"));
        });
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MEMOCARTA FROM Sacvar")).toString(), text);

    child<QCheckBox>(w, "CBIMPRIMECARTA")->setChecked(true);
    test::click(w, "BBNIMPRIME");
    ASSERT_EQ(output_->jobs.size(), 1u);
    EXPECT_FALSE(output_->jobs.back().previewed);
    test::keepPdf(last(), "58-letters.pdf");
    // The four members born in February, one page each. The whole letter, line break included, has
    // to be a single item of the page for the comparison below to find it.
    ASSERT_EQ(last().pages().size(), 4u);
    for (const report::Page& p : last().pages()) {
        QStringList texts;
        for (const report::Item& i : p.items)
            texts << i.text;
        EXPECT_TRUE(texts.contains(text)) << texts.join(u'|').toStdString();
        EXPECT_TRUE(texts.contains("ACADEMIA CORPO ATIVO"));
    }
}

} // namespace

} // namespace valuewindows_dbtest

} // namespace qv::test
