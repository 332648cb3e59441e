/*
 * Exercises the period and month/year edits through a real Qt window: keystrokes go to the focused
 * edit, and Enter judges the text and moves on or refuses it. Dates set from code skip the
 * keyboard, so check() has to judge them again before a run. Each test fixes the clock before the
 * edits take their defaults, and reads refusals back from the shared message recorder, where
 * several refusals pile up unless cleared.
 */
#include "platform/ui/periodedits.h"

#include "core/clock.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace periodedits_test {

using namespace qv;
using qv::test::messages;

namespace {

// A report window's period: the two date edits and a button after them.
struct PeriodWindow {
    // The constructor itself calls setDefaults(), so a ClockOverride has to exist before a
    // PeriodWindow is built.
    explicit PeriodWindow(ui::PeriodRules rules = {})
    {
        auto* box = new QVBoxLayout(&window);
        first = ui::periodEdit(&window, QStringLiteral("EDTDATAINICIAL"), rules.unit);
        last = ui::periodEdit(&window, QStringLiteral("EDTDATAFINAL"), rules.unit);
        video = new QPushButton(QStringLiteral("Vídeo"), &window);
        video->setObjectName(QStringLiteral("BBNVIDEO"));
        // The casts give the braced list one common type, without which the loop does not compile.
        for (QWidget* w : { static_cast<QWidget*>(first), static_cast<QWidget*>(last), static_cast<QWidget*>(video) })
            box->addWidget(w);
        period = new ui::PeriodEdits(first, last, rules, &window);
        // The lambda keeps this, so a PeriodWindow must stay where it was built and not be copied
        // or moved.
        period->next = [this] { return video; };
        period->setDefaults();
    }
    // Needs an active window: the keys go to whatever has the focus. Selecting the text first
    // makes the typing replace the default date.
    void typeInto(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        test::keys(text);
        test::press(Qt::Key_Return);
    }
    QWidget window;
    QLineEdit* first;
    QLineEdit* last;
    QPushButton* video;
    ui::PeriodEdits* period;
};

TEST(PeriodEdits, StartOnTheFirstOfTheMonthAndToday)
{
    ClockOverride clock(QDate(2024, 3, 15));
    PeriodWindow w;
    EXPECT_EQ(w.first->text(), "01/03/2024");
    EXPECT_EQ(w.last->text(), "15/03/2024");
    EXPECT_EQ(w.period->first(), QDate(2024, 3, 1));
    EXPECT_EQ(w.period->last(), QDate(2024, 3, 15));
}

TEST(PeriodEdits, EnterTakesAGoodDateAndRefusesABadOne)
{
    ClockOverride clock(QDate(2024, 3, 15));
    PeriodWindow w;
    test::activate(w.window);
    w.typeInto(w.first, QStringLiteral("31022024"));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, "Dado INCORRETO !");
    EXPECT_EQ(messages().shown()[0].detail, "Data inicial");
    EXPECT_EQ(test::focused(), "EDTDATAINICIAL");

    messages().clear();
    w.typeInto(w.first, QStringLiteral("0a2/0x3/2024")); // letters are not taken
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_EQ(w.first->text(), "02/03/2024");
    EXPECT_EQ(test::focused(), "EDTDATAFINAL");
    w.typeInto(w.last, QStringLiteral("10032024"));
    EXPECT_EQ(test::focused(), "BBNVIDEO");
}

TEST(PeriodEdits, ARunRefusesAnEndBeforeTheStart)
{
    ClockOverride clock(QDate(2024, 3, 15));
    PeriodWindow w;
    test::activate(w.window);
    // The day number alone would mislead here: 28 is above 10, yet 20240228 comes before 20240310.
    w.period->setDates(QDate(2024, 3, 10), QDate(2024, 2, 28));
    EXPECT_FALSE(w.period->check());
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, "Dado INCORRETO !");
    EXPECT_EQ(messages().shown()[0].detail, "Data final Menor que Data inicial");
    EXPECT_EQ(test::focused(), "EDTDATAFINAL");

    // The same day at both ends is a period.
    messages().clear();
    w.period->setDates(QDate(2024, 3, 10), QDate(2024, 3, 10));
    EXPECT_TRUE(w.period->check());
    EXPECT_TRUE(messages().shown().isEmpty());

    // Across a year: compared as yyyymmdd, not as the typed dd/mm/yyyy.
    w.period->setDates(QDate(2023, 12, 31), QDate(2024, 1, 1));
    EXPECT_TRUE(w.period->check());
    // setText() raises no Enter, so it is check() that finds that February 2024 has no 30th.
    w.last->setText(QStringLiteral("30/02/2024"));
    EXPECT_FALSE(w.period->check());
    EXPECT_EQ(messages().shown().back().detail, "Data final");
}

TEST(PeriodEdits, MonthsWithTheWindowsOwnMessage)
{
    ClockOverride clock(QDate(2024, 3, 15));
    ui::PeriodRules rules;
    rules.unit = ui::PeriodUnit::Month;
    rules.firstDetail = QStringLiteral("Inicial");
    rules.lastDetail = QStringLiteral("Final");
    rules.orderText = QStringLiteral("Intervalo Inválido !");
    rules.orderDetail = QStringLiteral("Final menor que Inicial");
    rules.clearRefused = true;
    PeriodWindow w(rules);
    test::activate(w.window);
    EXPECT_EQ(w.first->text(), "03/2024");
    w.typeInto(w.first, QStringLiteral("022024"));
    EXPECT_EQ(w.period->first(), QDate(2024, 2, 1));
    w.last->setText(QStringLiteral("02/2024"));
    EXPECT_TRUE(w.period->check());
    // A final month stands for its last day: 02/2024 gives the 29th, as 2024 is a leap year.
    EXPECT_EQ(w.period->last(), QDate(2024, 2, 29));

    w.last->setText(QStringLiteral("01/2024"));
    EXPECT_FALSE(w.period->check());
    EXPECT_EQ(messages().shown().back().text, "Intervalo Inválido !");
    EXPECT_EQ(messages().shown().back().detail, "Final menor que Inicial");
    // clearRefused empties the edit; the slash of its input mask is what text() still returns.
    EXPECT_EQ(w.last->text(), "/");

    w.typeInto(w.first, QStringLiteral("132024"));
    EXPECT_EQ(messages().shown().back().detail, "Inicial");
    EXPECT_EQ(w.first->text(), "/");
}

TEST(MonthYearEdits, MonthOfOneToTwelveAndPaddedYear)
{
    ClockOverride clock(QDate(2024, 3, 15));
    QWidget window;
    auto* box = new QVBoxLayout(&window);
    QLineEdit* month = ui::monthEdit(&window);
    QLineEdit* year = ui::yearEdit(&window);
    auto* video = new QPushButton(&window);
    video->setObjectName(QStringLiteral("BBNVIDEO"));
    box->addWidget(month);
    box->addWidget(year);
    box->addWidget(video);
    ui::MonthYearEdits edits(month, year);
    edits.next = [video] { return video; };
    edits.setDefaults();
    EXPECT_EQ(month->text(), "03");
    EXPECT_EQ(year->text(), "2024");
    test::activate(window);

    month->setFocus();
    month->clear();
    // The x is dropped and 13 is over 12, so the edit is refused and emptied as it is typed,
    // before Enter.
    test::keys(QStringLiteral("1x3"));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].detail, "Entre 1 a 12 meses");
    EXPECT_EQ(month->text(), "");

    // Enter on the emptied month is refused and the focus stays, which is why the 7 typed next
    // lands in the month.
    test::press(Qt::Key_Return);
    EXPECT_EQ(messages().shown().back().detail, "Mês");
    test::keys(QStringLiteral("7"));
    test::press(Qt::Key_Return);
    EXPECT_EQ(month->text(), "07");
    EXPECT_EQ(test::focused(), "EDTANO");
    year->clear();
    test::keys(QStringLiteral("24"));
    test::press(Qt::Key_Return);
    // The year is padded with zeros to four digits, with no century added: 24 becomes 0024, not
    // 2024.
    EXPECT_EQ(year->text(), "0024");
    EXPECT_EQ(test::focused(), "BBNVIDEO");
    EXPECT_EQ(edits.month(), 7);

    // Zero lies below the range of 1 to 12, and setText() leaves it to check() to say so.
    month->setText(QStringLiteral("0"));
    EXPECT_FALSE(edits.check());
    EXPECT_EQ(messages().shown().back().detail, "Mês");
}

} // namespace

} // namespace periodedits_test
