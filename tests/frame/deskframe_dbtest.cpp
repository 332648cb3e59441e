// The desk as a receptionist meets it: every function window whole inside
// the frame at the screen sizes of the desks.
#include "cashregister/receiptnumbers.h"
#include "core/globals.h"
#include "frame/mainwindow.h"
#include "frame/menus.h"
#include "memberstatus/statusvalues.h"
#include "platform/db/rows.h"
#include "platform/ui/functionwindows.h"
#include "support/dbfixture.h"
#include "support/fakegateway.h"
#include "support/functionwindows.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTimer>
#include <functional>

// Its own namespace: the folder's test files are compiled together.
namespace deskframe_dbtest {

using namespace qv;
using namespace qv::frame;

namespace {

// A click on the close box in the title bar of a child window, the mouse
// first over it as the frame wants.
void clickCloseBox(QMdiSubWindow* sub)
{
    QStyleOptionTitleBar opt;
    opt.initFrom(sub);
    opt.text = sub->windowTitle();
    opt.icon = sub->windowIcon();
    opt.titleBarFlags = sub->windowFlags();
    opt.titleBarState = sub->windowState();
    opt.subControls = QStyle::SC_All;
    const int border = 4; // the frame's title bar inside its border
    opt.rect = QRect(border, border, sub->width() - 2 * border, sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &opt, sub));
    const QRect box = sub->style()->subControlRect(QStyle::CC_TitleBar, &opt, QStyle::SC_TitleBarCloseButton, sub);
    ASSERT_TRUE(box.isValid());
    // A move onto the box from elsewhere: a pointer already there tells the frame nothing.
    QTest::mouseMove(sub, box.center() + QPoint(-box.width(), sub->height() / 2));
    QTest::mouseMove(sub, box.center());
    QTest::mouseClick(sub, Qt::LeftButton, {}, box.center());
}

// "x,y wxh"
QString placeOf(const QRect& g)
{
    return QStringLiteral("%1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

// The modal dialog open() shows, looked at once it waits for the user and
// then closed: whole on the screen the frame fills, nothing in it cut.
// False when no dialog showed.
bool lookAtModal(const std::function<void()>& open, const QString& windowClass, QStringList& faults)
{
    const QRect screen = QApplication::primaryScreen()->geometry();
    return qv::test::whenAModalWaits(open, [&](QDialog& d) {
        qv::test::settle();
        const QRect g = d.frameGeometry();
        if (!screen.contains(g))
            faults
                << QStringLiteral("dialog %1 outside the screen %2x%3").arg(placeOf(g)).arg(screen.width()).arg(screen.height());
        faults << qv::test::whatIsCut(d);
        qv::test::screenshot(d, (windowClass + QStringLiteral("-%1.png").arg(screen.width())).toLatin1().constData());
    });
}

class DeskFrame : public qv::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        LoginGlobals& g = globals();
        g.USUARIO_ATUAL = "99";
        g.USUARIO_ANTERIOR = "99";
        g.NUMERO_PDR = 1;
        g.CONTROLE_INTEGRACAO_AVALIACAO = QStringLiteral("Sim");
        g.CONTROLE2_INTEGRACAO_EXERCICIO = QStringLiteral("Sim");
        g.CONTROLE2_AGENDAMENTOAULAPORTAL = QStringLiteral("Sim");
        // A desk at work: its register open, a catalogue and a member.
        cashregister::ensureSequencialTable(db(), 1);
        const QList<QPair<QString, db::Values>> rows = {
            { QStringLiteral("Operadores"),
                { { QStringLiteral("CODIGO"), QStringLiteral("01") }, { QStringLiteral("NOME"), QStringLiteral("ANA") } } },
            { QStringLiteral("Caixa"),
                { { QStringLiteral("PDR"), 1 }, { QStringLiteral("OPERADOR"), QStringLiteral("01") },
                    { QStringLiteral("DATAABERTURA"), QDate::currentDate() }, { QStringLiteral("ATIVO"), 1 },
                    { QStringLiteral("TERMINO"), 0 } } },
            { QStringLiteral("Atividades"),
                { { QStringLiteral("CODIGO"), QStringLiteral("01") },
                    { QStringLiteral("DESCRICAO"), QStringLiteral("MUSCULACAO") }, { QStringLiteral("VALOR"), 80.0 } } },
            { QStringLiteral("Mensalidades"),
                { { QStringLiteral("CODIGO"), QStringLiteral("001") }, { QStringLiteral("DESCRICAO"), QStringLiteral("MENSAL") },
                    { QStringLiteral("NUMERO"), 1 }, { QStringLiteral("VALOR"), 95.0 } } },
            { QStringLiteral("Planos"),
                { { QStringLiteral("CODIGO"), QStringLiteral("003") },
                    { QStringLiteral("DESCRICAO"), QStringLiteral("TRIMESTRAL") }, { QStringLiteral("MESES"), 3 },
                    { QStringLiteral("NUMERO"), 1 }, { QStringLiteral("VALOR"), 150.0 } } },
            { QStringLiteral("AlunosAtivos"),
                { { QStringLiteral("MATRICULA"), QStringLiteral("0000000123") },
                    { QStringLiteral("NOME"), QStringLiteral("MARIA DA SILVA") },
                    { QStringLiteral("MODALIDADE"), QStringLiteral("001") }, { QStringLiteral("CONVENIO"), QStringLiteral("99") },
                    { QStringLiteral("DIA_VENCIMENTO"), 10 }, { QStringLiteral("DATA_CADASTRADO"), QDate(2019, 6, 1) } } },
            { QStringLiteral("AlunosAtividades"),
                { { QStringLiteral("MATRICULA"), QStringLiteral("0000000123") },
                    { QStringLiteral("ATIVIDADE"), QStringLiteral("01") } } },
        };
        for (const auto& [table, values] : rows)
            db::insertRow(db(), table, values);
        // The member pays by a recurring card: his September charge on
        // receipt 50 of this desk.
        db::insertRow(db(), QStringLiteral("Formarecebe"),
            { { QStringLiteral("MATRICULA"), QStringLiteral("0000000123") }, { QStringLiteral("PDR"), 1 },
                { QStringLiteral("NumeroSequencial"), 50 }, { QStringLiteral("IdGalax"), QStringLiteral("1202009231000") },
                { QStringLiteral("NumParcelasGalax"), 1 }, { QStringLiteral("BaixaCartao"), 0 },
                { QStringLiteral("DataCapturaGalax"), QDate(2020, 9, 23) }, { QStringLiteral("VALOR_CARTAO"), 99.99 },
                { QStringLiteral("OPERACAO"), QStringLiteral("MENSAL") }, { QStringLiteral("OPERADOR"), QStringLiteral("01") },
                { QStringLiteral("DATA_PAGTO"), QDate(2020, 9, 23) } });
        db().exec(QStringLiteral("UPDATE Sacvar2 SET galaxUrl = :U, galaxId = '5', galaxHash = 'h'"),
            { { QStringLiteral(":U"), gateway_.address() } });
        // His bills at the gateway: that one, and a later one not yet taken in.
        QByteArray bills;
        for (const char* id : { "1202009231000", "1202010231000" })
            bills += (bills.isEmpty() ? "" : ",")
                + QStringLiteral(R"({"internalId":"9%1","integrationId":"%1","dateFirst":"2020-09-23 10:00:00",)"
                                 R"("statusDescription":"Ativa","periodicity":"Mensal","quantity":"12","value":"99.99",)"
                                 R"("brand":"visa","cardTruncate":"4111********1111"})")
                      .arg(QString::fromLatin1(id))
                      .toUtf8();
        gateway_.setDefault(QStringLiteral("getPaymentBillsByCustomer"),
            net::FakeGateway::Reply::json(R"({"type":"True","paymentBills":[)" + bills + "]}"));
        gateway_.setDefault(QStringLiteral("getPaymentBillInfo"),
            net::FakeGateway::Reply::json(R"({"type":"True","paymentBill":{"transactions":[{"internalId":"701",)"
                                          R"("payday":"2020-09-23","installmentNumber":"1",)"
                                          R"("lastUpdateDate":"2020-09-23","statusDescription":"Paga"}]}})"));
        main_ = std::make_unique<TFRMSAPRINCIPAL>();
        main_->show();
        ASSERT_TRUE(main_->FormShow(&db()));
    }
    void TearDown() override
    {
        main_.reset();
        qv::test::settle();
        memberstatus::statusValues() = {};
        DbTest::TearDown();
    }

    // The member status window showing that member, his September charge chosen.
    static void memberShown()
    {
        memberstatus::StatusValues& shown = memberstatus::statusValues();
        shown.MATRICULA_SELECIONADA = QStringLiteral("0000000123");
        shown.ID_GALAX = QStringLiteral("1202009231000");
        shown.MES_GALAX = QStringLiteral("09");
        shown.ANO_GALAX = QStringLiteral("2020");
        shown.receb = { QStringLiteral("0000000123"), 1, 50 };
    }

    GlobalsOverride globals_;
    net::FakeGateway gateway_;
    std::unique_ptr<TFRMSAPRINCIPAL> main_;
};

} // namespace

// Opened from its menu entry, every function window lies whole inside the
// frame at the sizes of the desks' screens: centred, or maximised when it is
// larger than the frame, with every control inside its parent and every
// button's caption whole.
TEST_F(DeskFrame, EveryFunctionWindowOpensWholeInTheFrame)
{
    // The frame fills the screen, on which the dialogs centre themselves.
    const QSize screen = QApplication::primaryScreen()->size();
    ASSERT_TRUE(screen == QSize(1024, 768) || screen == QSize(1280, 1024))
        << "QT_QPA_PLATFORM=offscreen:configfile=tests/frame/deskscreen1024.json (or 1280)";
    qv::test::AnswerEverything answers;
    qv::test::LoggedErrors logged; // windows whose side databases are not there
    const QList<const MenuEntry*> entries = qv::test::registeredWindowEntries();
    {
        main_->showMaximized();
        qv::test::settle();
        const QRect area = main_->frame()->viewport()->rect();
        int looked = 0;
        for (const MenuEntry* e : entries) {
            const QString windowClass = QString::fromLatin1(e->window);
            const std::string trace = windowClass.toStdString() + " at " + std::to_string(screen.width());
            SCOPED_TRACE(trace);
            QStringList faults;
            if (e->mode == MenuEntry::Mode::Modal) {
                if (lookAtModal([&] { main_->openEntry(QString::fromLatin1(e->item)); }, windowClass, faults))
                    ++looked;
            } else {
                main_->openEntry(QString::fromLatin1(e->item));
                qv::test::settle();
                QPointer<QWidget> w = main_->openWindow(windowClass);
                if (!w)
                    continue; // it could not open here (a side database it has not)
                ++looked;
                auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
                if (!sub) {
                    faults << QStringLiteral("not a child window of the frame");
                } else {
                    const QRect g = sub->geometry();
                    if (!area.contains(g))
                        faults
                            << QStringLiteral("%1 outside the frame %2x%3").arg(placeOf(g)).arg(area.width()).arg(area.height());
                    else if (!sub->isMaximized()
                        && (qAbs(g.center().x() - area.center().x()) > 1 || qAbs(g.center().y() - area.center().y()) > 1))
                        faults << QStringLiteral("%1 not centred").arg(placeOf(g));
                    // One frame for all: no minimise or maximise button, no toolkit icon.
                    if (sub->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
                        faults << QStringLiteral("minimise and maximise buttons");
                    if ((sub->windowFlags() & Qt::WindowSystemMenuHint) && sub->windowIcon().isNull())
                        faults << QStringLiteral("the toolkit's icon");
                }
                faults << qv::test::whatIsCut(*w);
                qv::test::screenshot(
                    *main_, (windowClass + QStringLiteral("-%1.png").arg(screen.width())).toLatin1().constData());
                if (sub)
                    sub->close();
                qv::test::settle();
                delete w.data();
                qv::test::settle();
            }
            EXPECT_EQ(faults, QStringList());
        }
        EXPECT_GT(looked, 100);
    }
    // The dialogs the function windows open by their class: the member
    // status window's bill history, the member register's cards and
    // contract, the member queries' own windows...
    QSet<QString> byMenu;
    for (const MenuEntry* e : entries)
        byMenu.insert(QString::fromLatin1(e->window));
    memberShown();
    QStringList notOpened;
    for (const QString& windowClass : ui::FunctionWindows::global().classes()) {
        if (byMenu.contains(windowClass))
            continue;
        SCOPED_TRACE(windowClass.toStdString() + " at " + std::to_string(screen.width()));
        QStringList faults;
        QPointer<QWidget> w;
        const bool seen = lookAtModal(
            [&] {
                ui::WindowContext context { *main_, db() };
                w = (*ui::FunctionWindows::global().find(windowClass))(context);
                if (auto* d = qobject_cast<QDialog*>(w.data()))
                    d->exec();
            },
            windowClass, faults);
        delete w.data();
        qv::test::settle();
        if (!seen)
            notOpened << windowClass;
        EXPECT_EQ(faults, QStringList());
    }
    EXPECT_EQ(notOpened, QStringList());
}

// Both bars walked by keyboard: Alt alone and F10 put the focus on the bar,
// Alt and a title's letter opens its menu, and in every menu each title and
// item has a letter of its own that reaches it.
TEST_F(DeskFrame, EveryMenuIsReachedByItsOwnLetter)
{
    qv::test::activate(*main_);
    auto keyTarget = [this]() -> QWidget* {
        QWidget* f = QApplication::focusWidget();
        return f ? f : main_.get();
    };
    auto letterOf = [](const QAction* a) {
        const QKeySequence k = QKeySequence::mnemonic(a->text());
        return k.isEmpty() ? QChar() : QChar(k[0].key());
    };
    // Every title and item of the menu, submenus opened by their letter and left by Esc.
    std::function<void(QMenu*, const QString&)> walk = [&](QMenu* menu, const QString& where) {
        QSet<QChar> letters;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QString path = where + QStringLiteral(" > ") + a->text();
            const QChar letter = letterOf(a);
            EXPECT_FALSE(letter.isNull()) << path.toStdString();
            EXPECT_FALSE(letters.contains(letter)) << path.toStdString();
            letters.insert(letter);
            if (!a->menu() || letter.isNull() || !a->isEnabled())
                continue;
            QTest::keyClick(menu, char(letter.toLower().toLatin1()));
            ASSERT_EQ(QApplication::activePopupWidget(), a->menu()) << path.toStdString();
            walk(a->menu(), path);
            QTest::keyClick(a->menu(), Qt::Key_Escape);
            ASSERT_EQ(QApplication::activePopupWidget(), menu) << path.toStdString();
        }
    };
    for (const char* name : { "MNPRINCIPAL", "MNRETAGUARDA" }) {
        SCOPED_TRACE(name);
        if (QLatin1String(name) == QLatin1String("MNRETAGUARDA"))
            main_->RetaguardaClick();
        auto* bar = main_->findChild<QMenuBar*>(QString::fromLatin1(name));
        ASSERT_TRUE(bar->isVisible());
        QList<QAction*> titles;
        for (QAction* a : bar->actions())
            if (a->isVisible())
                titles << a;

        for (const Qt::Key key : { Qt::Key_Alt, Qt::Key_F10 }) {
            QWidget* before = keyTarget();
            QTest::keyPress(before, key, key == Qt::Key_Alt ? Qt::AltModifier : Qt::NoModifier);
            QTest::keyRelease(keyTarget(), key);
            EXPECT_TRUE(bar->hasFocus()) << (key == Qt::Key_Alt ? "Alt" : "F10");
            EXPECT_EQ(bar->activeAction(), titles.first());
            QTest::keyClick(bar, Qt::Key_Escape);
            EXPECT_FALSE(bar->hasFocus());
        }

        QSet<QChar> letters;
        for (QAction* title : titles) {
            const QChar letter = letterOf(title);
            EXPECT_FALSE(letter.isNull()) << title->text().toStdString();
            EXPECT_FALSE(letters.contains(letter)) << title->text().toStdString();
            letters.insert(letter);
            if (!title->menu() || letter.isNull())
                continue;
            QTest::keyClick(keyTarget(), char(letter.toLower().toLatin1()), Qt::AltModifier);
            ASSERT_EQ(QApplication::activePopupWidget(), title->menu()) << title->text().toStdString();
            walk(title->menu(), title->text());
            QTest::keyClick(title->menu(), Qt::Key_Escape);
            QTest::keyClick(keyTarget(), Qt::Key_Escape);
            ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
        }
    }

    // And a window is opened from the keys alone: Alt+P back to the front
    // desk, Alt+C and A for the member register.
    QTest::keyClick(keyTarget(), 'p', Qt::AltModifier);
    ASSERT_FALSE(main_->inBackOffice());
    QTest::keyClick(keyTarget(), 'c', Qt::AltModifier);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QTest::keyClick(QApplication::activePopupWidget(), 'a');
    qv::test::settle();
    EXPECT_NE(main_->openWindow(QStringLiteral("TFRMALUNOS")), nullptr);
}

// The close box and Ctrl+F4 close a window exactly when its Sair would: in
// the middle of a change, Sair off, the window stays with what was typed;
// the change ended, they close it. Ctrl+F4 is the frame's own key, not the
// system menu's, which a platform may give another key (X11 gives Ctrl+W).
TEST_F(DeskFrame, TheCloseBoxAndCtrlF4CloseAWindowOnlyWhenItsSairWould)
{
    main_->showMaximized();
    qv::test::activate(*main_);
    const struct {
        const char* entry;
        const char* window;
        std::function<void(QWidget&)> begin; // a change under way
        const char* title; // what the window shows meanwhile
    } cases[] = {
        { "MNALUNOS", "TFRMALUNOS", [](QWidget& w) { qv::test::click(w, "SBINCLUIR"); }, "INCLUSÃO DE ALUNOS" },
        { "MNRECEBIMENTOS", "TFRMRECEBIMENTOS", [](QWidget& w) { qv::test::type(w, "EDTMATRICULA", QStringLiteral("123")); },
            nullptr },
        { "MNVisitante", "TFRMALUNOSVIS", [](QWidget& w) { qv::test::click(w, "SBINCLUIR"); }, "INCLUSÃO DE VISITANTE" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        main_->openEntry(QString::fromLatin1(c.entry));
        qv::test::settle();
        QPointer<QWidget> w = main_->openWindow(QString::fromLatin1(c.window));
        ASSERT_TRUE(w);
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        ASSERT_NE(sub, nullptr);
        // As on X11: the system menu's Close without Ctrl+F4.
        if (QMenu* system = sub->systemMenu())
            for (QAction* a : system->actions()) {
                QList<QKeySequence> keys = a->shortcuts();
                keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_F4));
                a->setShortcuts(keys);
            }
        auto ctrlF4 = [&] {
            sub->widget()->activateWindow();
            QWidget* target = QApplication::focusWidget() && sub->isAncestorOf(QApplication::focusWidget())
                ? QApplication::focusWidget()
                : w.data();
            QTest::keyClick(target, Qt::Key_F4, Qt::ControlModifier);
            qv::test::settle();
        };
        const bool closeBox = sub->windowFlags() & Qt::WindowCloseButtonHint;
        c.begin(*w);
        qv::test::settle();
        const QString during = w->windowTitle();
        if (c.title) {
            ASSERT_EQ(during, QString::fromUtf8(c.title));
        }
        auto* cancel = w->findChild<QAbstractButton*>(QStringLiteral("BBNCANCELA"));
        ASSERT_TRUE(cancel && cancel->isEnabled()) << "no change under way";
        if (closeBox) {
            clickCloseBox(sub);
            qv::test::settle();
            ASSERT_TRUE(w) << "the close box closed a window in the middle of a change";
            EXPECT_TRUE(cancel->isEnabled());
        }
        ctrlF4();
        ASSERT_TRUE(w) << "Ctrl+F4 closed a window in the middle of a change";
        EXPECT_TRUE(cancel->isEnabled());
        EXPECT_EQ(w->windowTitle(), during);

        cancel->click();
        qv::test::settle();
        ctrlF4();
        EXPECT_FALSE(w) << "Ctrl+F4 left the window open with nothing under way";
        delete w.data();
        qv::test::settle();
        if (closeBox) {
            main_->openEntry(QString::fromLatin1(c.entry));
            qv::test::settle();
            w = main_->openWindow(QString::fromLatin1(c.window));
            ASSERT_TRUE(w);
            clickCloseBox(qobject_cast<QMdiSubWindow*>(w->parentWidget()));
            qv::test::settle();
            EXPECT_FALSE(w) << "the close box left the window open with nothing under way";
            delete w.data();
            qv::test::settle();
        }
    }
}

// A help window tells of the fields its window shows, each line whole on the
// desk's screen: the activities' value only while activities carry a price.
TEST_F(DeskFrame, HelpTellsOnlyOfTheFieldsItsWindowShows)
{
    main_->showMaximized();
    for (const bool dynamic : { true, false }) {
        SCOPED_TRACE(dynamic ? "dynamic fees" : "fixed fees");
        globals().CONTROLE_MODALIDADE_DINAMICA = dynamic ? QStringLiteral("Sim") : QStringLiteral("Não");
        main_->openEntry(QStringLiteral("MnAtividades"));
        QPointer<QWidget> w = main_->openWindow(QStringLiteral("TFRMATIVIDADES"));
        ASSERT_TRUE(w);
        const bool valueShown = w->findChild<QWidget*>(QStringLiteral("DBEDTVALOR"))->isVisibleTo(w);
        EXPECT_EQ(valueShown, dynamic);
        qv::test::onModal([&] { qv::test::click(*w, "SBAJUDAATIV"); },
            [&](QDialog& help) {
                qv::test::settle();
                QStringList told;
                for (const QLabel* l : help.findChildren<QLabel*>())
                    told << l->text().section(u' ', 0, 0);
                EXPECT_EQ(told.contains(QStringLiteral("Valor")), valueShown) << told.join(u'|').toStdString();
                EXPECT_EQ(qv::test::whatIsCut(help), QStringList());
                EXPECT_TRUE(main_->frameGeometry().contains(help.frameGeometry()));
                qv::test::screenshot(help, dynamic ? "ajuda-atividades-dinamica.png" : "ajuda-atividades.png");
            });
        delete w.data();
        qv::test::settle();
    }
}

} // namespace deskframe_dbtest
