/*
 * Checks the release of logged calls one month at a time: a list's log rows of that month are
 * deleted, while a visitor keeps the row and has the call fields emptied. `releaseCalls` takes a
 * number of months back for each list, with zero leaving the list alone, and handles the lists in
 * order, so a failure or a Cancela keeps what was released before it. The last two tests open the
 * release and delays dialogs from the main window and work them mostly by keyboard.
 */
#include "../cashregister/cashfixture.h"
#include "followup/release.h"
#include "followup/releasedialog.h"
#include "frame/mainwindow.h"
#include "platform/db/timelimits.h"
#include "platform/db/transaction.h"
#include "support/progressbox.h"
#include "support/widgets.h"
#include "telefixture.h"

#include <QDialog>
#include <QLineEdit>
#include <optional>

namespace qv::test {
// Its own namespace: the folder's test files are compiled together.
namespace release_dbtest {

namespace {

// The helpers reduce tables and messages to short lists of text, so a test can state what remains
// after a release in one comparison.
class Release : public TeleTest {
protected:
    void SetUp() override
    {
        TeleTest::SetUp();
        // The four dates are the edges around February 2024: the days just before and after it,
        // and its first and last day. A release of February must take the middle two and leave the
        // outer two.
        for (const char* t : { "TeleAusentes", "TeleEvasao", "TeleNovos", "TeleRetornos", "TeleInadimplentes" })
            for (const QDate& d : { QDate(2024, 1, 31), QDate(2024, 2, 1), QDate(2024, 2, 29), QDate(2024, 3, 1) })
                logRow(t, QStringLiteral("0000000001"), kContactMade, d);
        // One visitor was called in February and one in January, so one of them must be untouched
        // by a release of February.
        visitor("0000000901", QDate(2024, 2, 10));
        visitor("0000000902", QDate(2024, 1, 10));
    }
    void visitor(const QString& number, const QDate& called)
    {
        // Fields that a release empties and fields that it keeps are both filled in, so that the
        // difference can be seen afterwards.
        insert("Visitantes",
            { { QStringLiteral("MATRICULA"), number }, { QStringLiteral("DATA_TELE"), called },
                { QStringLiteral("STATUS"), kContactMade }, { QStringLiteral("MOTIVO"), QStringLiteral("CARO") },
                { QStringLiteral("FALTOU_ATIVIDADE"), QStringLiteral("NATAÇÃO") },
                { QStringLiteral("SUGESTOES"), QStringLiteral("X") },
                { QStringLiteral("STATUS1"), QStringLiteral("Deixei recado") },
                { QStringLiteral("USUARIO_TELE"), QStringLiteral("03") },
                { QStringLiteral("RECEPCIONISTA_TELE"), QStringLiteral("04") } });
    }
    QStringList days(const char* table)
    {
        QStringList out;
        // The table name is put into the text because SQL cannot bind it as a parameter; the names
        // come from the tests themselves.
        db::Query q(db(), QStringLiteral("SELECT Data FROM %1 ORDER BY Data").arg(QString::fromLatin1(table)));
        q.exec();
        while (q.next())
            out << q.date(QStringLiteral("Data")).toString(QStringLiteral("dd/MM"));
        return out;
    }
    QStringList details() const
    {
        QStringList out;
        for (const auto& m : messages().shown())
            out << m.text + u' ' + m.detail;
        return out;
    }
};

TEST_F(Release, TheMonthNMonthsBackDayClamped)
{
    const struct {
        QDate today;
        int months;
        QDate month;
    } cases[] = {
        { QDate(2024, 3, 15), 1, QDate(2024, 2, 15) },
        { QDate(2024, 3, 31), 1, QDate(2024, 2, 29) },
        { QDate(2024, 5, 10), 2, QDate(2024, 3, 10) },
        { QDate(2024, 1, 31), 13, QDate(2022, 12, 31) },
    };
    // A day the target month lacks becomes its last day: 31 March less one month is 29 February
    // 2024. Thirteen months back from 31 January 2024 crosses two year ends and gives 31 December
    // 2022.
    for (const auto& c : cases)
        EXPECT_EQ(releasedMonth(c.today, c.months), c.month) << c.today.toString().toStdString();
    // Blanks around a number are dropped, and empty or blank text counts as 0, which means no
    // release. The order of the six values is kept.
    EXPECT_EQ(releaseMonths({ QStringLiteral("1 "), QString(), QStringLiteral(" 2"), QStringLiteral(" "), QStringLiteral("0"),
                  QStringLiteral("12") }),
        QList<int>({ 1, 0, 2, 0, 0, 12 }));
}

TEST_F(Release, EachListReleasesItsMonthOnItsOwn)
{
    ClockOverride day(QDate(2024, 3, 31));
    // The second and fifth places are the dropouts and the visitors. From 31 March one month back
    // is February, so this also covers the shortened month.
    ASSERT_TRUE(releaseCalls(db(), { 0, 1, 0, 0, 1, 0 }));
    // The first and last day of February are both gone, and the neighbouring days remain.
    EXPECT_EQ(days("TeleEvasao"), QStringList({ QStringLiteral("31/01"), QStringLiteral("01/03") }));
    EXPECT_EQ(days("TeleAusentes").size(), 4);
    EXPECT_EQ(details(),
        QStringList({ QStringLiteral("Fim de Processo ! Evasão de Alunos Liberados referente -> 02/2024"),
            QStringLiteral("Fim de Processo ! Visitantes Liberados referente -> 02/2024") }));
    // The visitor called in February is a candidate again; who called and the history stay.
    EXPECT_EQ(test::tableRows(db(), { QStringLiteral("Visitantes") }).filter(QStringLiteral("0000000901")).size(), 1);
    {
        // The block ends this query before the next release writes to the database.
        db::Query q(db(), QStringLiteral("SELECT * FROM Visitantes WHERE MATRICULA = '0000000901'"));
        ASSERT_TRUE(q.first());
        for (const char* emptied : { "DATA_TELE", "STATUS", "MOTIVO", "FALTOU_ATIVIDADE", "SUGESTOES" })
            EXPECT_TRUE(q.isNull(QString::fromLatin1(emptied))) << emptied;
        EXPECT_EQ(q.text(QStringLiteral("STATUS1")), QStringLiteral("Deixei recado"));
        EXPECT_EQ(q.text(QStringLiteral("USUARIO_TELE")), QStringLiteral("03"));
        EXPECT_EQ(q.text(QStringLiteral("RECEPCIONISTA_TELE")), QStringLiteral("04"));
    }
    // The visitor called in January keeps the status, so the month limits the visitors' release as
    // well.
    EXPECT_EQ(value(QStringLiteral("SELECT STATUS FROM Visitantes WHERE MATRICULA = '0000000902'")).toString(), kContactMade);

    messages().clear();
    // This second override takes over from the one above, and C++ destroys the two in reverse
    // order at the end of the test.
    ClockOverride may(QDate(2024, 5, 10));
    ASSERT_TRUE(releaseCalls(db(), { 2, 0, 0, 0, 0, 0 }));
    // Two months back from 10 May is March, so only 01/03 goes. The absent members' message writes
    // the month with a hyphen, the other two with a slash.
    EXPECT_EQ(details(), QStringList({ QStringLiteral("Fim de Processo ! Alunos Ausentes Liberados referente -> 03-2024") }));
    EXPECT_EQ(days("TeleAusentes"), QStringList({ QStringLiteral("31/01"), QStringLiteral("01/02"), QStringLiteral("29/02") }));

    messages().clear();
    // Zeros throughout still count as success, but nothing is said.
    ASSERT_TRUE(releaseCalls(db(), { 0, 0, 0, 0, 0, 0 }));
    EXPECT_TRUE(messages().shown().isEmpty());
}

// A row of a list held by another desk: the wait shows its box naming the
// list's table within about a second, and its Cancela keeps nothing of that
// list, told as a write that did not happen; the lists before it stay released.
TEST_F(Release, AWaitForAnotherDeskShowsTheBoxAndCancelaKeepsNothing)
{
    ClockOverride day(QDate(2024, 3, 15));
    // The second limit is 30 seconds, the figure the box is expected to show. It leaves ample time
    // for the box to appear before the wait runs out.
    db::setTimeLimits(db(), { 60000, 30000 });
    std::unique_ptr<db::Connection> other = openConnection(QStringLiteral("deskB"));
    // The transaction is declared after its connection, so it is also destroyed first if the test
    // stops early.
    std::optional<db::Transaction> holding;
    holding.emplace(*other, QStringLiteral("TeleEvasao"));
    // The update changes no value but still takes the lock that the release then has to wait for.
    other->exec(QStringLiteral("UPDATE TeleEvasao SET STATUS = STATUS"));
    const QStringList evasion = days("TeleEvasao");
    // SQLite's desk B holds the whole file: the wait comes at the first list.
    const bool sqlite = engine() == db::Engine::SQLite;
    const QString waitedFor = sqlite ? QStringLiteral("TeleAusentes") : QStringLiteral("TeleEvasao");
    {
        // Returning true presses Cancela the first time the box is seen, so the test does not sit
        // through the whole wait.
        qv::test::ProgressBoxWatch box([&](const QString&) { return true; });
        progress::setShowDelayMs(1000); // as at a desk
        // Two lists are asked for, so that there is one before the blocked list whose fate can be
        // checked.
        EXPECT_FALSE(releaseCalls(db(), { 1, 1, 0, 0, 0, 0 }));
        ASSERT_FALSE(box.seen.isEmpty()) << "no box while the release waited for another desk";
        EXPECT_TRUE(box.seen.first().contains(QStringLiteral("Aguardando a tabela ") + waitedFor))
            << box.seen.first().toStdString();
        // Up while the wait went on, not at its limit: "1 de 30 s" or so.
        const QString waited = box.seen.first().section(QStringLiteral(" | "), 2);
        EXPECT_TRUE(waited.endsWith(QStringLiteral(" de 30 s")) && waited.section(u' ', 0, 0).toInt() < 30)
            << waited.toStdString();
    }
    // The other desk lets go and the normal limits return before the tables are read again.
    holding.reset();
    db::setTimeLimits(db(), db::defaultTimeLimits());
    EXPECT_EQ(days("TeleEvasao"), evasion);
    // On SQLite the first list was already the one waiting, so its four rows remain. On the other
    // engines it was finished, and two of its rows are gone.
    EXPECT_EQ(days("TeleAusentes").size(), sqlite ? 4 : 2) << "a list before it stays released";
    EXPECT_EQ(messages().texts().last(), MENSAGENS(65));
    EXPECT_EQ(messages().shown().last().detail, waitedFor);
}

TEST_F(Release, AFailureStopsTheRunWithTheListsBeforeItReleased)
{
    ClockOverride day(QDate(2024, 3, 15));
    test::LoggedErrors logged;
    test::DbTest::schemaChanged();
    // The lists after the failing one are copied as they stand, so the test can show that the run
    // stopped and did not skip ahead.
    const QStringList untouched = test::tableRows(
        db(), { QStringLiteral("TeleRetornos"), QStringLiteral("Visitantes"), QStringLiteral("TeleInadimplentes") });
    {
        // Deletes on TeleNovos, the third list, are refused while this block lasts.
        test::RefusedWrites refused(db(), QStringLiteral("TeleNovos"), QStringLiteral("DELETE"));
        EXPECT_FALSE(releaseCalls(db(), { 1, 1, 1, 1, 1, 1 }));
    }
    EXPECT_EQ(days("TeleAusentes").size(), 2);
    EXPECT_EQ(days("TeleEvasao").size(), 2);
    EXPECT_EQ(days("TeleNovos").size(), 4);
    EXPECT_EQ(test::tableRows(
                  db(), { QStringLiteral("TeleRetornos"), QStringLiteral("Visitantes"), QStringLiteral("TeleInadimplentes") }),
        untouched);
    // Two lists report success and the third reports the table it could not write, which makes
    // three messages.
    ASSERT_EQ(messages().shown().size(), 3);
    EXPECT_EQ(details().last(), QStringLiteral("Gravando na tabela ! TeleNovos"));
}

TEST_F(Release, TheDialogByKeyboard)
{
    ClockOverride day(QDate(2024, 3, 15));
    globals().USUARIO_ATUAL = "99";
    frame::TFRMSAPRINCIPAL main;
    main.show();
    ASSERT_TRUE(main.FormShow(&db()));
    // The first function opens the dialog and the second works it while it is open, so the checks
    // inside run before openEntry returns.
    test::onModal([&] { main.openEntry(QStringLiteral("MNGESTORPROCESSOS")); },
        [&](QDialog& d) {
            ASSERT_EQ(d.objectName(), QStringLiteral("TFRMREGESTORPROCESSOS"));
            test::activate(d);
            EXPECT_EQ(test::focused(), QStringLiteral("EDTAUSENTES"));
            // Entering no text moves on and leaves the "0" in the field, as checked further down.
            test::enter(QString());
            // A blank after the digit is dropped.
            test::press(Qt::Key_End);
            // The Backspace removes the "0" already in the field; without it the typed digit would
            // be added to it.
            test::press(Qt::Key_Backspace);
            test::keys(QStringLiteral("1 "));
            // The field still holds the blank at this point. It is dropped when the text is turned
            // into a number.
            EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("EDTEVASAO"))->text(), QStringLiteral("1 "));
            test::press(Qt::Key_Return);
            // Four more presses pass the remaining lists and arrive at the confirm button.
            for (int i = 0; i < 4; ++i)
                test::press(Qt::Key_Return);
            EXPECT_EQ(test::focused(), QStringLiteral("BBNCONFIRMA"));
            EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("EDTAUSENTES"))->text(), QStringLiteral("0"));
            test::screenshot(d, "release-dialog.png");
            test::press(Qt::Key_Return);
            // One message is enough to show that the five fields left at "0" released nothing.
            EXPECT_EQ(
                details(), QStringList({ QStringLiteral("Fim de Processo ! Evasão de Alunos Liberados referente -> 02/2024") }));
            EXPECT_TRUE(d.isVisible());
        });
    EXPECT_EQ(days("TeleEvasao").size(), 2);
}

TEST_F(Release, TheDelaysDialogStoresTheRowEmptiedEditsAsNull)
{
    globals().USUARIO_ATUAL = "99";
    frame::TFRMSAPRINCIPAL main;
    main.show();
    ASSERT_TRUE(main.FormShow(&db()));
    // The whole table is read, not just its first row, so a save that added a second row would
    // show as twelve values. NULL is written as "-" to tell it from 0.
    auto delays = [&] {
        QStringList out;
        db::Query q(db(), QStringLiteral("SELECT * FROM ProdutividadeRec"));
        q.exec();
        while (q.next())
            for (const char* c : { "Ausentes", "Evasao", "Novos", "Retornos", "Visitantes", "Inadimplentes" })
                out << (q.isNull(QString::fromLatin1(c)) ? QStringLiteral("-") : q.text(QString::fromLatin1(c)));
        return out.join(u' ');
    };
    EXPECT_EQ(delays(), QStringLiteral("0 0 0 0 0 0"));
    test::onModal([&] { main.openEntry(QStringLiteral("MNCONFIGPRODUTIVIDADE")); },
        [&](QDialog& d) {
            test::activate(d);
            EXPECT_EQ(d.findChild<QLineEdit*>(QStringLiteral("DBEDTAUSENTES"))->text(), QStringLiteral("0"));
            // The field's single "0" is removed before typing, and Enter then moves to the next
            // field.
            auto retype = [](const QString& text) {
                test::press(Qt::Key_End);
                test::press(Qt::Key_Backspace);
                test::enter(text);
            };
            retype(QStringLiteral("5"));
            // An emptied field is stored as NULL, not as 0, and a blank after a digit is dropped
            // here too.
            retype(QString());
            retype(QStringLiteral("1 "));
            for (int i = 0; i < 3; ++i)
                test::press(Qt::Key_Return);
            EXPECT_EQ(test::focused(), QStringLiteral("BBNCONFIRMA"));
            test::press(Qt::Key_Return);
            EXPECT_EQ(delays(), QStringLiteral("5 - 1 0 0 0"));
            // Still ready for another change.
            d.findChild<QLineEdit*>(QStringLiteral("DBEDTINADIMPLENTES"))->setText(QStringLiteral("3"));
            // Saving a second time in the same dialog changes the one field and keeps the values
            // stored before.
            test::click(d, "BBNCONFIRMA");
            EXPECT_EQ(delays(), QStringLiteral("5 - 1 0 0 3"));
            // The 9 is typed but the dialog is left without confirming, so the row must still hold
            // 5 at the end.
            d.findChild<QLineEdit*>(QStringLiteral("DBEDTAUSENTES"))->setText(QStringLiteral("9"));
            test::screenshot(d, "delays-dialog.png");
            test::click(d, "BBNSAIR");
        });
    EXPECT_EQ(delays(), QStringLiteral("5 - 1 0 0 3"));
    EXPECT_TRUE(messages().shown().isEmpty());
}

} // namespace

} // namespace release_dbtest

} // namespace qv::test
