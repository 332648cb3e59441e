/*
 * Checks what surrounds the program's start, and the fiscal panel, without a database. The first
 * tests stand alone: the splash's timer, the single-instance signal, Qt's Portuguese texts and the
 * make-up of the release notes. The fiscal tests share a fixture that swaps the process-wide
 * printer readings for recorders, drives the panel as a user would, and compares the recorded
 * calls and the messages told. The fixture must put the real readings back after each test.
 */
#include "core/globals.h"
#include "frame/fiscalpanel.h"
#include "frame/news.h"
#include "frame/singleinstance.h"
#include "frame/splash.h"
#include "shell/application.h"
#include "support/hang.h"
#include "support/messages.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

// Its own namespace: the folder's test files are compiled together.
namespace startup_test {

using namespace qv;
using namespace qv::frame;
using namespace qv::shell;
using qv::test::messages;

namespace {

TEST(Startup, SplashClosesItselfOnItsTimer)
{
    TFRMVERSAO splash(50);
    EXPECT_EQ(splash.Timer1()->interval(), 50);
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(splash.windowTitle().isEmpty());
    EXPECT_EQ(TFRMVERSAO().Timer1()->interval(), 4000);
    QElapsedTimer t;
    t.start();
    // Should the splash's own timer fail, this one rejects the dialog: exec() then returns
    // Rejected and the check fails instead of blocking the run.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &splash, &QDialog::reject); // never hang
    guard.start(qv::test::kHangMs);
    EXPECT_EQ(splash.exec(), QDialog::Accepted);
    // The bound is 10 ms under the interval, as Qt's coarse timers may fire slightly early.
    EXPECT_GE(t.elapsed(), 40);
}

TEST(Startup, SecondCopyBringsTheFirstForward)
{
    // The process number keeps test runs going on at the same time from finding each other's
    // copies.
    const QString key = QStringLiteral("quorvale-test-%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(key);
    ASSERT_FALSE(first.anotherIsRunning());
    int activations = 0;
    // Listening starts before the second copy exists, so its signal has a receiver.
    first.listen([&activations] { ++activations; });

    SingleInstance second(key);
    EXPECT_TRUE(second.anotherIsRunning());
    // Keeps handling events until the count reaches 1, since the signal may arrive only through
    // the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(activations, 1, qv::test::kHangMs);

    SingleInstance otherProgram(key + QStringLiteral("-outro"));
    EXPECT_FALSE(otherProgram.anotherIsRunning());
}

TEST(Startup, QtsOwnTextsAreInPortuguese)
{
    // Installed before the box and the menu are made, as they take their texts when created.
    ASSERT_TRUE(qv::shell::installPortugueseTranslations());
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text(), QStringLiteral("&Sim"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Cancelar"));
    QLineEdit edit;
    // Qt hands ownership of this menu to the caller.
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList actions;
    for (QAction* a : menu->actions())
        actions << a->text();
    EXPECT_TRUE(actions.contains(QStringLiteral("C&olar\tCtrl+V"))) << actions.join(u'|').toStdString();
}

TEST(Startup, ReleaseNotesNewestFirst)
{
    // Listed out of order; 0.10 is newer than 0.9.
    const QString notes = TFRMNOVIDADES::releaseNotes({
        { QStringLiteral("0.9.0"), QStringLiteral("2 de março de 2026."), { QStringLiteral("Caixa") } },
        { QStringLiteral("0.10.0"), QStringLiteral("10 de junho de 2026."),
            { QStringLiteral("Recibos"), QStringLiteral("Shop") } },
        { QStringLiteral("0.1.0"), QStringLiteral("5 de janeiro de 2026."), {} },
    });
    // Versions compare by number: as text, 0.9.0 would come before 0.10.0. Each block ends with an
    // empty line even when it has no items, so 0.1.0 closes with three newlines: the date's, the
    // blank line's and the block's.
    EXPECT_EQ(notes,
        QStringLiteral("Versão 0.10.0\n10 de junho de 2026.\n\n- Recibos\n- Shop\n\n"
                       "Versão 0.9.0\n2 de março de 2026.\n\n- Caixa\n\n"
                       "Versão 0.1.0\n5 de janeiro de 2026.\n\n\n"));

    // The program's own notes have the same make-up.
    const QStringList lines = TFRMNOVIDADES::releaseNotes().split(u'\n');
    // Stops here if there are fewer lines than the indexes below use.
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Versão ")));
    EXPECT_TRUE(lines[1].endsWith(u'.'));
    EXPECT_TRUE(lines[2].isEmpty());
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("- ")));
}

// Each recorder notes its call before it returns okay, so a test can make the printer fail and
// still see what was asked of it.
class Fiscal : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = fiscalReadings();
        fiscalReadings().leituraX = [this](int type) {
            calls << QStringLiteral("X%1").arg(type);
            return okay;
        };
        fiscalReadings().leituraMemoriaFiscal = [this](const QString& a, const QString& b, const QString& k, int type) {
            calls << QStringLiteral("MF %1 %2 %3 %4").arg(a, b, k).arg(type);
            return okay;
        };
        globals().CONTROLE_TIPO_IMPRESSORA = 1;
        // The panel's fields count as visible only while their window is shown.
        host.show();
        // The host owns the panel and deletes it with itself.
        panel = new FiscalPanel(&host);
    }
    // The recorders hold a pointer to this fixture, so they may not outlive it.
    void TearDown() override { fiscalReadings() = saved; }
    // Gives null for an unknown name, and the callers use the result unchecked: names must match
    // the panel's.
    QLineEdit* edit(const char* name) { return panel->memoryPanel()->findChild<QLineEdit*>(QString::fromLatin1(name)); }
    // Types key by key, unlike setText, so the field's filtering of characters takes part, and
    // Return ends the entry as at the keyboard.
    void enter(const char* name, const QString& text)
    {
        QLineEdit* e = edit(name);
        e->setFocus();
        e->clear();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }

    GlobalsOverride state;
    FiscalReadings saved;
    QWidget host;
    FiscalPanel* panel = nullptr;
    QStringList calls;
    bool okay = true;
};

TEST_F(Fiscal, ReadingsByNumberRefuseAWrongRange)
{
    panel->SBMemoriaFiscalClick();
    EXPECT_TRUE(panel->memoryPanel()->isVisible());
    EXPECT_FALSE(edit("MaskDataInicial")->isEnabled());
    enter("EDTNUMEROINICIAL", QStringLiteral("0"));
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Número inicial"));
    enter("EDTNUMEROINICIAL", QStringLiteral("1x5")); // letters are dropped
    EXPECT_EQ(edit("EDTNUMEROINICIAL")->text(), QStringLiteral("15"));
    // With 15 as the first number, 12 is refused and its field emptied; 20 is then taken.
    enter("EDTNUMEROFINAL", QStringLiteral("12"));
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Número inicial maior que Número final"));
    EXPECT_TRUE(edit("EDTNUMEROFINAL")->text().isEmpty());
    enter("EDTNUMEROFINAL", QStringLiteral("20"));
    panel->BBNCONFIRMAClick();
    // One call in the whole list shows that the refused entries never reached the printer. The R
    // marks a range of numbers; the date test expects D.
    EXPECT_EQ(calls, (QStringList { QStringLiteral("MF 15 20 R 1") }));
}

TEST_F(Fiscal, ReadingsByDateAndPrinterFailure)
{
    panel->SBMemoriaFiscalClick();
    auto radios = panel->memoryPanel()->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    // The second button switches to dates, which enables the date fields and disables the number
    // fields.
    radios[1]->click();
    EXPECT_TRUE(edit("MaskDataInicial")->isEnabled());
    EXPECT_FALSE(edit("EDTNUMEROINICIAL")->isEnabled());
    edit("MaskDataInicial")->setText(QStringLiteral("10/12/26"));
    edit("MaskDataFinal")->setText(QStringLiteral("01/12/26"));
    panel->BBNCONFIRMAClick();
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Data inicial maior que Final final"));
    EXPECT_TRUE(calls.isEmpty());
    edit("MaskDataFinal")->setText(QStringLiteral("11/12/26"));
    // From here the recorder reports failure: the reading is still asked for once, and the panel
    // must then tell of the printer.
    okay = false;
    panel->BBNCONFIRMAClick();
    EXPECT_EQ(calls, (QStringList { QStringLiteral("MF 10/12/26 11/12/26 D 1") }));
    EXPECT_EQ(messages().shown().last().text, QStringLiteral("Impressora com problema !"));
    panel->SBLEITURAXClick();
    EXPECT_EQ(calls.last(), QStringLiteral("X1"));
}

} // namespace

} // namespace startup_test
