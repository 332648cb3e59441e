#include "core/globals.h"
#include "core/messages.h"
#include "core/paths.h"
#include "frame/mainwindow.h"
#include "frame/menus.h"
#include "platform/db/posting.h"
#include "platform/db/rows.h"
#include "platform/ui/functionwindows.h"
#include "support/dbfixture.h"
#include "support/functionwindows.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>

// Its own namespace: the folder's test files are compiled together.
namespace otherdesks_dbtest {

using namespace qv;
using namespace qv::frame;
using qv::test::messages;

namespace {

// The windows of one desk, on the test's connection; a second desk is a
// second connection to the same database.
class OtherDesks : public qv::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().USUARIO_ATUAL = "99";
        globals().NUMERO_PDR = 1;
        messages().clear();
        main_ = std::make_unique<TFRMSAPRINCIPAL>();
        main_->show();
        ASSERT_TRUE(main_->FormShow(&db()));
    }
    void TearDown() override
    {
        main_.reset();
        qv::test::settle();
        DbTest::TearDown();
    }
    // What a statement left in the middle of its rows would hide.
    void expectNoReadLeftOpen(const char* after) { EXPECT_EQ(db::openReads(db()), QStringList()) << after; }

    GlobalsOverride globals_;
    std::unique_ptr<TFRMSAPRINCIPAL> main_;
};

void receiptOf(db::Connection& c, const QString& number, const QString& name, double value)
{
    const db::PostingResult r = db::post(c, [&](db::Posting& p) {
        p.insert(QStringLiteral("ALUNOS"), { { QStringLiteral("MATRICULA"), number }, { QStringLiteral("NOME"), name } });
        p.insert(QStringLiteral("Formarecebe"),
            { { QStringLiteral("MATRICULA"), number }, { QStringLiteral("VALOR_RPS"), value },
                { QStringLiteral("DATA_RPS"), QDate(2025, 5, 5) }, { QStringLiteral("OPERACAO"), QStringLiteral("MENSAL") } });
        return true;
    });
    ASSERT_EQ(r, db::PostingResult::Committed);
}

} // namespace

// A desk whose windows have been reading keeps no old view of the database:
// the settings another desk saves and the receipt it posts are what this
// desk's next click and next window see, and this desk can still post.
TEST_F(OtherDesks, WhatAnotherDeskCommitsIsSeenByThisDesksNextWindow)
{
    receiptOf(db(), QStringLiteral("0000000001"), QStringLiteral("ANA"), 60);
    db().exec(QStringLiteral("UPDATE Sacvar SET CNPJCPF = ''"));
    db().exec(QStringLiteral("UPDATE Sacvar2 SET INSC_MUNICIPAL = '12345678', TIPO_TRIBUTACAO = '01', REGIME_TRIBUTACAO = '00', "
                             "OPCAO_SIMPLES = '1', INCENTIVO_CULTURAL = '0', CODIGO_FEDERAL = '0601', CODIGO_MUNICIPAL = '6050', "
                             "ALIQUOTA = '500', CIDADE = 'SANTOS', ESTADO = 'SP'"));
    auto openRps = [&]() -> QWidget* {
        main_->openEntry(QStringLiteral("MNRPS"));
        QWidget* w = main_->openWindow(QStringLiteral("TFRMRPS"));
        if (!w)
            return nullptr;
        w->findChild<QLineEdit*>(QStringLiteral("EDTDATAINICIAL"))->setText(QStringLiteral("01/05/2025"));
        w->findChild<QLineEdit*>(QStringLiteral("EDTDATAFINAL"))->setText(QStringLiteral("31/05/2025"));
        qv::test::click(*w, "BBNOK");
        return w;
    };
    auto listed = [](QWidget* w) { return w->findChild<QTableView*>(QStringLiteral("DBGALUNOS"))->model()->rowCount(); };

    QPointer<QWidget> w = openRps();
    ASSERT_TRUE(w);
    EXPECT_EQ(listed(w), 1);
    qv::test::click(*w, "BBNTXT");
    ASSERT_EQ(messages().texts(), QStringList { QStringLiteral("Dado INCORRETO !") });
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("CNPJCPF"));
    expectNoReadLeftOpen("the refusal");

    // The other desk saves the academy's CNPJ and posts a receipt.
    {
        auto other = openConnection();
        ASSERT_EQ(db::post(*other,
                      [](db::Posting& p) {
                          p.update(QStringLiteral("Sacvar"),
                              { { QStringLiteral("CNPJCPF"), QStringLiteral("12.345.678/0001-95") } }, QStringLiteral("1 = 1"));
                          return true;
                      }),
            db::PostingResult::Committed);
        receiptOf(*other, QStringLiteral("0000000002"), QStringLiteral("BRUNO"), 40);
    }

    messages().clear();
    qv::test::click(*w, "BBNTXT");
    EXPECT_EQ(messages().texts(), QStringList());
    EXPECT_TRUE(QFile::exists(saPath(QStringLiteral("RPS.TXT"))));
    w->close();
    qv::test::settle();
    ASSERT_FALSE(w);
    w = openRps();
    ASSERT_TRUE(w);
    EXPECT_EQ(listed(w), 2);
    expectNoReadLeftOpen("the listing");

    // And this desk's own posting still goes through.
    EXPECT_EQ(db::post(db(),
                  [](db::Posting& p) {
                      p.update(QStringLiteral("Sacvar"), { { QStringLiteral("CNPJCPF"), QStringLiteral("12.345.678/0001-96") } },
                          QStringLiteral("1 = 1"));
                      return true;
                  }),
        db::PostingResult::Committed);
}

// No function window leaves a statement open on the desk's connection, as it
// opens or once it is closed: such a statement would keep the desk's view of
// the database as it was, blind to every other desk.
TEST_F(OtherDesks, NoWindowLeavesAReadOpenOnTheDesksConnection)
{
    if (engine() != db::Engine::SQLite)
        GTEST_SKIP() << "a PostgreSQL statement reads the database as it is when it runs";
    qv::test::AnswerEverything answers; // whatever the windows ask or tell at opening is let by
    qv::test::LoggedErrors logged; // windows whose side databases are not there
    int opened = 0;
    for (const MenuEntry* e : qv::test::registeredWindowEntries()) {
        const QString windowClass = QString::fromLatin1(e->window);
        if (qv::test::touchesTheDatabaseFile(windowClass))
            continue;
        ui::WindowContext context { *main_, db() };
        QPointer<QWidget> w;
        try {
            w = (*ui::FunctionWindows::global().find(windowClass))(context);
        } catch (const std::exception&) {
            continue; // a window that cannot open reads nothing
        }
        if (!w)
            continue;
        ++opened;
        w->show();
        qv::test::settle();
        EXPECT_EQ(db::openReads(db()), QStringList()) << windowClass.toStdString() << " open";
        delete w.data();
        qv::test::settle();
        EXPECT_EQ(db::openReads(db()), QStringList()) << windowClass.toStdString() << " closed";
    }
    EXPECT_GT(opened, 100);
}

} // namespace otherdesks_dbtest
