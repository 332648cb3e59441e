/*
 * Drives the program's main frame, TFRMSAPRINCIPAL, on a test database: menus, access rights,
 * child and modal windows, closing the program, and the heartbeat that notices a lost server. The
 * fixture puts small sample windows in the global FunctionWindows registry, logs a user in through
 * globals() and then builds and opens the frame. Tests open entries by name and read the globals,
 * the recorded messages and the frame's own state. The registry, the program folder and the login
 * runner are shared beyond one test, so whatever is replaced has to be put back. Tests that need a
 * failing server run on PostgreSQL alone.
 */
#include "core/clock.h"
#include "core/globals.h"
#include "core/paths.h"
#include "frame/login.h"
#include "frame/mainwindow.h"
#include "frame/menus.h"
#include "frame/startup.h"
#include "pgproxy.h"
#include "platform/db/posting.h"
#include "platform/db/rows.h"
#include "platform/db/timelimits.h"
#include "platform/db/transaction.h"
#include "platform/progress/progress.h"
#include "platform/ui/functionwindows.h"
#include "shell/application.h"
#include "support/dbfixture.h"
#include "support/hang.h"
#include "support/messages.h"
#include "support/progressbox.h"
#include "support/stalls.h"
#include "support/widgets.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <thread>

// Its own namespace: the folder's test files are compiled together.
namespace mainwindow_dbtest {

using namespace qv;
using namespace qv::frame;
using namespace qv::shell;
using qv::test::messages;

namespace {

// A function window of the kind every subsystem will plug in; its button
// fails the way an unhandled error does.
class SampleWindow : public QWidget {
public:
    explicit SampleWindow(QWidget* parent = nullptr)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("SampleWindow"));
        auto* b = new QPushButton(QStringLiteral("falha"), this);
        b->setObjectName(QStringLiteral("BBNFALHA"));
        // The exception leaves a slot, which Qt does not catch itself; the error test counts on
        // the application turning it into a log line while the window stays open. The button is
        // also the window's one control that takes the focus, which the Tab and shortcut tests
        // use.
        connect(b, &QPushButton::clicked, this, [] { throw std::runtime_error("Erro de conversão: '  /  /    '"); });
    }
};

// A modal window that closes itself as soon as it is shown, noting the order.
class SelfClosingDialog : public QDialog {
public:
    SelfClosingDialog(QStringList* log, const QString& name)
        : log_(log)
        , name_(name)
    {
    }
    int exec() override
    {
        // Written before the base exec runs: "operador:1" means the frame had already counted this
        // window as open when it was run, and the 1 of the window after it that the former had
        // been counted out.
        log_->append(name_ + QStringLiteral(":") + QString::number(globals().JANELAS_ABERTAS));
        // A zero timer fires once the loop inside QDialog::exec turns, so accept ends that loop;
        // called directly here it would come before there was one.
        QTimer::singleShot(0, this, &QDialog::accept);
        return QDialog::exec();
    }

private:
    // Not owned: it points to the fixture's modalLog_, which is still there when TearDown drops
    // the frame.
    QStringList* log_;
    QString name_;
};

// Gives each test a shown frame with the master user logged in. The overridden globals are built
// before SetUp and go after TearDown, so the frame lives wholly within them.
class Shell : public qv::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        programDir_ = std::make_unique<QTemporaryDir>();
        // An empty temporary folder plays the program's own: no companion program is found there,
        // and the error test can check that no log appears in it.
        setProgramFolder(programDir_->path());
        auto& w = ui::FunctionWindows::global();
        // Registered before the frame is built, because entries are enabled by whether their
        // window is there. The agenda tests add one more window and build a new frame for it.
        w.add(QStringLiteral("TFRMATIVIDADES"), [](ui::WindowContext&) { return new SampleWindow; });
        w.add(QStringLiteral("TFRMMODALIDADES"), [](ui::WindowContext&) { return new SampleWindow; });
        w.add(QStringLiteral("TFRMREVISOR"), [](ui::WindowContext&) { return new SampleWindow; });
        w.add(QStringLiteral("TFRMSUBFECHAMENTODEOPERADOR"),
            [this](ui::WindowContext&) { return new SelfClosingDialog(&modalLog_, QStringLiteral("operador")); });
        w.add(QStringLiteral("TFRMFECHAMENTODECAIXA"),
            [this](ui::WindowContext&) { return new SelfClosingDialog(&modalLog_, QStringLiteral("caixa")); });
        // The cash desk's receipts stand for an entry whose window is not there.
        if (const ui::WindowFactory* receipts = w.find(QStringLiteral("TFRMRECEBIMENTOS"))) {
            // Copied, not kept as a pointer: the pointer leads into the registry and the next line
            // removes the entry.
            receipts_ = *receipts;
            w.remove(QStringLiteral("TFRMRECEBIMENTOS"));
        }
        login(QStringLiteral("99"), QStringLiteral("MASTER"));
        main_ = std::make_unique<TFRMSAPRINCIPAL>();
        main_->show();
        ASSERT_TRUE(main_->FormShow(&db()));
    }
    void TearDown() override
    {
        // The frame goes first, while the sample windows, the program folder and the connection it
        // uses are still in place.
        main_.reset();
        for (const char* c :
            { "TFRMATIVIDADES", "TFRMMODALIDADES", "TFRMREVISOR", "TFRMSUBFECHAMENTODEOPERADOR", "TFRMFECHAMENTODECAIXA" })
            ui::FunctionWindows::global().remove(QString::fromLatin1(c));
        if (receipts_)
            ui::FunctionWindows::global().add(QStringLiteral("TFRMRECEBIMENTOS"), receipts_);
        setProgramFolder(QString());
        DbTest::TearDown();
    }

    // What a successful login leaves behind.
    void login(const QString& code, const QString& name)
    {
        // Just the globals are set, with no look at Usuarios. That lets a test log in a code
        // without a row, such as 42, and see the refusal at the entry.
        LoginGlobals& g = globals();
        g.USUARIO_ATUAL = code;
        g.NOME_USUARIO_ATUAL = name;
        g.USUARIO_ANTERIOR = code;
        g.NOME_USUARIO_ANTERIOR = name;
    }
    void addUser(const QString& code, const QString& name, const QString& password, const QVariant& atividades)
    {
        // The right is a QVariant so that a NULL can be stored as well as a text; C_ATIVIDADE is
        // what the MnAtividades entry checks.
        db::insertRow(db(), QStringLiteral("Usuarios"),
            { { QStringLiteral("CODIGO"), code }, { QStringLiteral("NOME"), name }, { QStringLiteral("SENHA"), password },
                { QStringLiteral("TIPO_USUARIO"), QStringLiteral("RECEPCIONISTA") },
                { QStringLiteral("C_ATIVIDADE"), atividades } });
    }
    // Types into the switch dialog once it is up: each pair is a code or a password.
    void typeIntoSwitchDialog(const QStringList& codes, const QStringList& passwords)
    {
        // Queued and not run at once: openEntry blocks in the modal dialog, whose event loop then
        // fires this timer. Call it before openEntry. The lists are captured by value, since the
        // function has returned by then.
        QTimer::singleShot(0, [codes, passwords] {
            auto* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto* code = dialog->findChild<QLineEdit*>(QStringLiteral("EDTCODIGOUSUARIO"));
            auto* password = dialog->findChild<QLineEdit*>(QStringLiteral("EDTSENHA"));
            for (const QString& c : codes) {
                if (!dialog->isVisible())
                    return;
                QTest::keyClicks(code, c);
                QTest::keyClick(code, Qt::Key_Return);
            }
            for (const QString& p : passwords) {
                // A Return may close the dialog, as the third wrong password does; nothing more is
                // then typed.
                if (!dialog->isVisible())
                    return;
                QTest::keyClicks(password, p);
                QTest::keyClick(password, Qt::Key_Return);
            }
        });
    }

    QAction* item(const char* name) { return main_->menuItem(QString::fromLatin1(name)); }
    int childWindows() { return int(main_->frame()->subWindowList().size()); }

    GlobalsOverride globals_;
    std::unique_ptr<QTemporaryDir> programDir_;
    std::unique_ptr<TFRMSAPRINCIPAL> main_;
    QStringList modalLog_;
    ui::WindowFactory receipts_;
};

TEST_F(Shell, FrameStartsOnTheFrontDeskMenu)
{
    EXPECT_EQ(main_->windowTitle(), QStringLiteral("Sistema Administrativo"));
    EXPECT_FALSE(main_->inBackOffice());
    EXPECT_TRUE(main_->Timer1()->isActive());
    EXPECT_FALSE(main_->panelText(3).isEmpty()); // the date, written by the first tick
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$")).match(main_->panelText(4)).hasMatch());
    // Entries whose windows exist are enabled; the others wait for theirs.
    EXPECT_TRUE(item("MnAtividades")->isEnabled());
    // SetUp took this window out of the registry, so the menu entry and the shortcut button for it
    // are both off.
    EXPECT_FALSE(item("MNRECEBIMENTOS")->isEnabled());
    EXPECT_FALSE(main_->button(QStringLiteral("SBRECEBIMENTO"))->isEnabled());
    EXPECT_TRUE(main_->button(QStringLiteral("SBNOVIDADES"))->isEnabled());
    // TFRMREVISOR is registered, so it is not a missing window that turns this button off: it is
    // on in the back office, as the menu-swap test shows.
    EXPECT_FALSE(main_->button(QStringLiteral("SBREVISOR"))->isEnabled());
    EXPECT_FALSE(main_->button(QStringLiteral("SBGALAXPAY"))->isEnabled()); // no gateway account
    EXPECT_FALSE(main_->button(QStringLiteral("SBFRQUENCIATURMAS"))->isVisible());
    EXPECT_TRUE(item("MnAvaliaoFeita")->isVisible());
    EXPECT_TRUE(item("MnRetaguardaP")->isVisible()); // MOSTRA_RETAGUARDA "Sim" in a new database
}

TEST_F(Shell, DoneEvaluationsOpenOnlyWithTheEvaluationIntegration)
{
    auto& windows = ui::FunctionWindows::global();
    const QString name = QStringLiteral("TFRMREAVALIACAOFEITA");
    // Empty when no such window was registered. The test uses EXPECT throughout, which does not
    // return, so the factory is put back at the end even after a failed check.
    std::optional<ui::WindowFactory> real;
    if (const ui::WindowFactory* f = windows.find(name))
        real = *f;
    windows.add(name, [](ui::WindowContext&) { return new SampleWindow; });
    globals().CONTROLE_INTEGRACAO_AVALIACAO = QStringLiteral("Não");
    main_->openEntry(QStringLiteral("MnAvaliaoFeita"));
    EXPECT_EQ(messages().shown().back().text, QStringLiteral("Quorvale não está integrado com Brastavel !"));
    EXPECT_EQ(childWindows(), 0);
    globals().CONTROLE_INTEGRACAO_AVALIACAO = QStringLiteral("Sim");
    main_->openEntry(QStringLiteral("MnAvaliaoFeita"));
    EXPECT_EQ(childWindows(), 1);
    windows.remove(name);
    if (real)
        windows.add(name, *real);
}

TEST_F(Shell, MenusSwapAndTheBackOfficeKeepsItsWindows)
{
    main_->openEntry(QStringLiteral("MnAtividades")); // opened at the front desk
    main_->RetaguardaClick();
    EXPECT_TRUE(main_->inBackOffice());
    EXPECT_EQ(main_->windowTitle(), QStringLiteral("Sistema Administrativo - Retaguarda"));
    EXPECT_TRUE(main_->button(QStringLiteral("SBREVISOR"))->isEnabled());

    main_->openEntry(QStringLiteral("MNMODALIDADES")); // opened in the back office
    // Refused because MNMODALIDADES was opened in the back office; the front-desk window opened
    // before it does not count. Once the former is closed the same call goes through.
    main_->RetornaaomeupricipalClick();
    EXPECT_TRUE(main_->inBackOffice());
    EXPECT_TRUE(messages().sawText(MENSAGENS(3)));

    main_->openWindow(QStringLiteral("TFRMMODALIDADES"))->close();
    qv::test::settle();
    main_->RetornaaomeupricipalClick();
    EXPECT_FALSE(main_->inBackOffice());
    EXPECT_EQ(main_->windowTitle(), QStringLiteral("Sistema Administrativo"));
    EXPECT_FALSE(main_->button(QStringLiteral("SBREVISOR"))->isEnabled());
    EXPECT_EQ(childWindows(), 1); // the front-desk window stayed
}

TEST_F(Shell, WindowContractCountsTicksAndReverses)
{
    QAction* a = item("MnAtividades");
    main_->openEntry(QStringLiteral("MnAtividades"));
    QWidget* w = main_->openWindow(QStringLiteral("TFRMATIVIDADES"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(globals().JANELAS_ABERTAS, 1);
    // While its window is open the entry is off and ticked; openEntry called directly still
    // answers, by showing the window again, so the widget stays the same and the number of
    // children stays at 1.
    EXPECT_FALSE(a->isEnabled());
    EXPECT_TRUE(a->isChecked());
    EXPECT_EQ(childWindows(), 1);

    main_->openEntry(QStringLiteral("MnAtividades")); // shown again, not created twice
    EXPECT_EQ(main_->openWindow(QStringLiteral("TFRMATIVIDADES")), w);
    EXPECT_EQ(childWindows(), 1);

    w->close();
    qv::test::settle();
    EXPECT_EQ(globals().JANELAS_ABERTAS, 0);
    EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(a->isChecked());
    EXPECT_EQ(main_->openWindow(QStringLiteral("TFRMATIVIDADES")), nullptr);
    EXPECT_EQ(main_->panelText(0), QStringLiteral("Usuário: MASTER"));
    EXPECT_TRUE(messages().shown().isEmpty());
}

// Every child window opens centred in the frame.
TEST_F(Shell, ChildWindowsOpenCentredInTheFrame)
{
    // Large enough to leave room round both windows, which the two ASSERT_LT check: a window that
    // filled the area would be centred by its size and prove nothing.
    main_->resize(1024, 768);
    qv::test::settle();
    // One window of a size of its own, one left to its contents.
    ui::FunctionWindows::global().add(QStringLiteral("TFRMATIVIDADES"), [](ui::WindowContext&) {
        auto* w = new SampleWindow;
        w->resize(420, 260);
        return w;
    });
    for (const char* entry : { "MnAtividades", "MNMODALIDADES" }) {
        SCOPED_TRACE(entry);
        main_->openEntry(QString::fromLatin1(entry));
        qv::test::settle();
        QMdiSubWindow* sub = main_->frame()->activeSubWindow();
        ASSERT_NE(sub, nullptr);
        const QRect area = main_->frame()->viewport()->rect();
        ASSERT_LT(sub->width(), area.width());
        ASSERT_LT(sub->height(), area.height());
        // One pixel of tolerance, as QRect::center rounds down. In an area 1001 wide the centre is
        // 500; a window 420 wide placed at 290 ends at 709, and its centre is 499.
        EXPECT_LE(qAbs(sub->geometry().center().x() - area.center().x()), 1);
        EXPECT_LE(qAbs(sub->geometry().center().y() - area.center().y()), 1);
    }
    qv::test::screenshot(*main_, "129-janela-centrada.png");
}

// The frame's bars are reached by the mouse and by the menus' keys, never by
// Tab: with a window open Tab goes round its controls, also from a focus lost.
TEST_F(Shell, TheFramesBarsAreInNoWindowsTabOrder)
{
    // The fiscal printer's bar shown too.
    main_->findChild<QWidget*>(QStringLiteral("PNLFISCAL"))->show();
    QStringList stops;
    // TabFocus is one bit, present in StrongFocus too, hence the mask. Widgets inside the MDI area
    // are left out, since Tab has to reach those. Names are collected, not a number, so a failure
    // tells which widget stops Tab.
    for (QWidget* w : main_->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !main_->frame()->isAncestorOf(w))
            stops << QStringLiteral("%1 %2").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName());
    EXPECT_EQ(stops, QStringList());

    main_->openEntry(QStringLiteral("MnAtividades"));
    QMdiSubWindow* sub = main_->frame()->activeSubWindow();
    ASSERT_NE(sub, nullptr);
    // Key presses and focus need an active window; without it focusWidget may be null and the
    // ASSERT in the loop would end the test.
    qv::test::activate(*main_);
    for (const bool lost : { false, true }) {
        SCOPED_TRACE(lost ? "from a focus lost" : "from the window's button");
        if (lost) {
            if (QWidget* f = QApplication::focusWidget())
                f->clearFocus();
            QTest::keyClick(main_.get(), Qt::Key_Tab);
        } else {
            sub->widget()->findChild<QPushButton*>(QStringLiteral("BBNFALHA"))->setFocus();
        }
        // The sample window has a single button, so five presses go round it more than once, and a
        // way out to the frame's bars would show.
        for (int i = 0; i < 5; ++i) {
            ASSERT_NE(QApplication::focusWidget(), nullptr);
            EXPECT_TRUE(sub->isAncestorOf(QApplication::focusWidget()))
                << QApplication::focusWidget()->metaObject()->className() << " "
                << QApplication::focusWidget()->objectName().toStdString();
            qv::test::press(Qt::Key_Tab);
        }
    }
}

TEST_F(Shell, AWindowThatCannotReadItsTablesLeavesItsEntryAsItWas)
{
    // Replaces the factory SetUp registered. The return type has to be spelled out: a lambda that
    // just throws would be deduced as void.
    ui::FunctionWindows::global().add(QStringLiteral("TFRMMODALIDADES"),
        [](ui::WindowContext&) -> QWidget* { throw db::DbError(QStringLiteral("database disk image is malformed")); });
    qv::test::LoggedErrors logged;
    main_->openEntry(QStringLiteral("MNMODALIDADES"));
    EXPECT_EQ(logged.lines(), QStringList { QStringLiteral("database disk image is malformed") });
    EXPECT_EQ(globals().JANELAS_ABERTAS, 0);
    EXPECT_TRUE(item("MNMODALIDADES")->isEnabled());
    EXPECT_FALSE(item("MNMODALIDADES")->isChecked());
    EXPECT_EQ(childWindows(), 0);
}

TEST_F(Shell, ModalWindowsAndPostLoginActions)
{
    // The news window: modal and counted; gone again when its run ends.
    QTimer::singleShot(0, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            d->accept();
    });
    main_->openEntry(QStringLiteral("SBNOVIDADES"));
    EXPECT_EQ(globals().JANELAS_ABERTAS, 0);
    EXPECT_TRUE(main_->button(QStringLiteral("SBNOVIDADES"))->isEnabled());

    // Action 1 runs the "operador" window and then the "caixa" one, action 2 the "caixa" one
    // alone. The value goes back to 0, so the action is not run a second time.
    globals().ACAO_POS_ACESSO = 1;
    runPostLoginAction(*main_);
    EXPECT_EQ(modalLog_, (QStringList { QStringLiteral("operador:1"), QStringLiteral("caixa:1") }));
    EXPECT_EQ(globals().JANELAS_ABERTAS, 0);
    EXPECT_EQ(globals().ACAO_POS_ACESSO, 0);

    modalLog_.clear();
    globals().ACAO_POS_ACESSO = 2;
    runPostLoginAction(*main_);
    EXPECT_EQ(modalLog_, (QStringList { QStringLiteral("caixa:1") }));
}

// Every function of the shortcut bar, the hidden button's too, has a key of
// its own, shown in the button's hint. The key does what a click does, from
// inside a window as well: the same window, the same right checked, nothing
// while the button is off.
TEST_F(Shell, EveryShortcutButtonOpensByItsKey)
{
    // Each window of the bar stands in as a window that notes its class.
    QStringList opened;
    auto& windows = ui::FunctionWindows::global();
    // nullopt records that no window was registered under the class, so the restoring step removes
    // the sample and adds nothing.
    QHash<QString, std::optional<ui::WindowFactory>> before;
    struct Restore {
        QHash<QString, std::optional<ui::WindowFactory>>& before;
        // Done in a destructor because an ASSERT leaves the test early. The factories refer to the
        // local opened list, so none of them may stay in the registry after the test.
        ~Restore()
        {
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                ui::FunctionWindows::global().remove(it.key());
                if (it.value())
                    ui::FunctionWindows::global().add(it.key(), *it.value());
            }
            TFRMSAPRINCIPAL::setLoginRunner(runLoginDialog);
        }
    } restore { before };
    QHash<QString, QString> windowOf; // button, the class its click opens
    for (const MenuEntry& e : menuEntries()) {
        if (e.bar != MenuEntry::Bar::Atalho || e.mode == MenuEntry::Mode::Special)
            continue;
        // For an alias the window is that of its target, so the button is expected to open the
        // target's class.
        const MenuEntry& opens = e.mode == MenuEntry::Mode::Alias ? *findMenuEntry(QString::fromLatin1(e.target)) : e;
        const QString windowClass = QString::fromLatin1(opens.window);
        windowOf.insert(QString::fromLatin1(e.item), windowClass);
        if (const ui::WindowFactory* f = windows.find(windowClass))
            before.insert(windowClass, *f);
        else
            before.insert(windowClass, std::nullopt);
        if (opens.mode == MenuEntry::Mode::Modal)
            windows.add(windowClass, [&opened, windowClass](ui::WindowContext&) -> QWidget* {
                opened << windowClass;
                auto* d = new QDialog;
                // It closes itself, since the key press that opens a modal window does not return
                // before the window is gone.
                QTimer::singleShot(0, d, &QDialog::accept);
                return d;
            });
        else
            windows.add(windowClass, [&opened, windowClass](ui::WindowContext&) -> QWidget* {
                opened << windowClass;
                return new SampleWindow;
            });
    }
    windowOf.insert(QStringLiteral("SBMUDAUSUARIO"), QStringLiteral("TPDLGACESSO"));
    // SBMUDAUSUARIO opens the login dialog through a runner and not through the registry, so the
    // runner is replaced by one that notes the class the map expects.
    TFRMSAPRINCIPAL::setLoginRunner([&opened](TFRMSAPRINCIPAL&) { opened << QStringLiteral("TPDLGACESSO"); });
    // A frame that finds them all, the payment service set up.
    db().exec(QStringLiteral("UPDATE Sacvar2 SET galaxId = '5'"));
    // The old frame is dropped before the new one is built. The new one decides what to enable
    // with the full set of windows and the galaxId from the line above, without which SBGALAXPAY
    // stays off.
    main_.reset();
    main_ = std::make_unique<TFRMSAPRINCIPAL>();
    main_->show();
    ASSERT_TRUE(main_->FormShow(&db()));
    globals().CONTROLE2_INTEGRACAO_EXERCICIO = QStringLiteral("Sim");
    qv::test::activate(*main_);

    QSet<QString> keys;
    for (auto it = windowOf.cbegin(); it != windowOf.cend(); ++it) {
        const QString& name = it.key();
        SCOPED_TRACE(name.toStdString());
        const QKeySequence key = shortcutKey(name);
        ASSERT_EQ(key.count(), 1);
        EXPECT_FALSE(keys.contains(key.toString())) << "a key of two buttons";
        keys.insert(key.toString());
        QToolButton* b = main_->button(name);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->toolTip().endsWith(QStringLiteral(" (%1)").arg(key.toString()))) << b->toolTip().toStdString();
        // The reviser's button is off at the front desk: its key does nothing there.
        opened.clear();
        if (name == QLatin1String("SBREVISOR")) {
            // First pressed at the front desk, where it must open nothing; then the frame goes to
            // the back office, so the common steps below find the button on.
            QTest::keyClick(main_.get(), key[0].key(), key[0].keyboardModifiers());
            qv::test::settle();
            EXPECT_EQ(opened, QStringList());
            main_->RetaguardaClick();
        }
        // The key pressed where the receptionist works: in a window of the frame.
        main_->openEntry(QStringLiteral("MnAtividades"));
        QWidget* at = main_->openWindow(QStringLiteral("TFRMATIVIDADES"));
        ASSERT_NE(at, nullptr);
        qv::test::activate(*main_);
        // The focus lies on a child window's button, so the key has to reach the frame's shortcut
        // from inside the MDI area.
        at->findChild<QPushButton*>(QStringLiteral("BBNFALHA"))->setFocus();
        // Cleared after the host window is open, so that what is noted from here on comes from the
        // key.
        opened.clear();
        messages().clear();
        qv::test::press(key[0].key(), key[0].keyboardModifiers());
        qv::test::settle();
        EXPECT_EQ(opened, QStringList { it.value() });
        EXPECT_EQ(messages().texts(), QStringList());
        main_->frame()->closeAllSubWindows();
        qv::test::settle();
        ASSERT_EQ(childWindows(), 0);
        // Left by the window it opened, the button and its key work again.
        main_->setItemEnabled(name, true);
        // Back to the front desk for the buttons that follow. This works because the windows were
        // closed above; one opened in the back office would block it.
        if (name == QLatin1String("SBREVISOR"))
            main_->RetornaaomeupricipalClick();
    }
    // Pins the number of shortcut buttons: adding or removing one means changing this figure.
    EXPECT_EQ(keys.size(), 17);

    // A user the right refuses is refused by the key as by the click.
    addUser(QStringLiteral("05"), QStringLiteral("BETO"), QStringLiteral("SENHA1"), QStringLiteral("Sim"));
    // An empty right refuses with a message and offers no switch dialog, so the key press below
    // does not block.
    db().exec(QStringLiteral("UPDATE Usuarios SET F_RECONTASAPAGAR = '' WHERE CODIGO = '05'"));
    login(QStringLiteral("05"), QStringLiteral("BETO"));
    main_->RetaguardaClick();
    opened.clear();
    messages().clear();
    const QKeySequence reviser = shortcutKey(QStringLiteral("SBREVISOR"));
    qv::test::activate(*main_);
    QTest::keyClick(main_.get(), reviser[0].key(), reviser[0].keyboardModifiers());
    qv::test::settle();
    EXPECT_EQ(opened, QStringList());
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Usuário sem acesso !"));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("REVISOR - CONTAS A PAGAR"));
}

TEST_F(Shell, ExitTellsThenAsks)
{
    // With this window open the first Sair shows MENSAGENS(1) alone. The later clicks end with the
    // question MENSAGENS(2): IDNO leaves the frame up with exitState at 1, IDYES closes it
    // although the window is still open.
    main_->openEntry(QStringLiteral("MnAtividades"));
    main_->Sair1Click();
    EXPECT_EQ(messages().texts(), (QStringList { MENSAGENS(1) }));
    EXPECT_TRUE(main_->isVisible());

    messages().answer(IDNO);
    main_->Sair1Click();
    EXPECT_EQ(messages().shown().last().text, MENSAGENS(2));
    EXPECT_TRUE(main_->isVisible());
    EXPECT_EQ(main_->exitState(), 1);

    messages().answer(IDYES);
    main_->Sair1Click();
    EXPECT_FALSE(main_->isVisible());
}

// Alt+F4 or the title bar's button: the questions of Sair, and No keeps
// the program and its open windows.
TEST_F(Shell, ClosingTheMainWindowAsksWhatSairAsks)
{
    // The ending is kept outside the frame: it is cleared here so that the 0 checked below can
    // come from this close alone, and again at the end for the tests that follow.
    forgetProgramEnding();
    main_->openEntry(QStringLiteral("MnAtividades"));
    EXPECT_FALSE(main_->close());
    EXPECT_EQ(messages().texts(), (QStringList { MENSAGENS(1) }));
    EXPECT_TRUE(main_->isVisible());

    messages().answer(IDNO);
    EXPECT_FALSE(main_->close());
    EXPECT_EQ(messages().shown().last().text, MENSAGENS(2));
    EXPECT_TRUE(main_->isVisible());
    EXPECT_EQ(globals().JANELAS_ABERTAS, 1);

    messages().answer(IDYES);
    EXPECT_TRUE(main_->close());
    EXPECT_FALSE(main_->isVisible());
    EXPECT_EQ(programEnding(), std::optional<int>(0));
    forgetProgramEnding();
}

TEST_F(Shell, ExitWithNothingOpenClosesAtOnce)
{
    main_->Sair1Click();
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_FALSE(main_->isVisible());
}

TEST_F(Shell, RefusedUserIsOfferedTheSwitchAndGetsHisNameBack)
{
    addUser(QStringLiteral("05"), QStringLiteral("JOANA"), QStringLiteral("SENHA5"), QStringLiteral("Não"));
    login(QStringLiteral("05"), QStringLiteral("JOANA"));
    // The right is exactly "Não", which offers the switch dialog. User 99 then opens the window in
    // place of 05 and stays current until it closes.
    typeIntoSwitchDialog({ QStringLiteral("99") }, { QStringLiteral("QUORVA") });
    main_->openEntry(QStringLiteral("MnAtividades"));
    QWidget* w = main_->openWindow(QStringLiteral("TFRMATIVIDADES"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(globals().USUARIO_ATUAL.str(), QStringLiteral("99"));
    EXPECT_EQ(main_->panelText(0), QStringLiteral("Usuário: MASTER"));

    w->close();
    qv::test::settle();
    EXPECT_EQ(globals().USUARIO_ATUAL.str(), QStringLiteral("05"));
    EXPECT_EQ(globals().NOME_USUARIO_ATUAL, QStringLiteral("JOANA"));
    EXPECT_EQ(main_->panelText(0), QStringLiteral("Usuário: JOANA"));
    EXPECT_EQ(globals().JANELAS_ABERTAS, 0);
}

TEST_F(Shell, ThirdWrongPasswordEndsTheSwitch)
{
    addUser(QStringLiteral("05"), QStringLiteral("JOANA"), QStringLiteral("SENHA5"), QStringLiteral("Não"));
    login(QStringLiteral("05"), QStringLiteral("JOANA"));
    typeIntoSwitchDialog(
        { QStringLiteral("99") }, { QStringLiteral("AAAAAA"), QStringLiteral("BBBBBB"), QStringLiteral("CCCCCC") });
    main_->openEntry(QStringLiteral("MnAtividades"));
    EXPECT_EQ(main_->openWindow(QStringLiteral("TFRMATIVIDADES")), nullptr);
    EXPECT_EQ(messages().count(MENSAGENS(9)), 3); // the third one also closes the dialog
    EXPECT_EQ(messages().shown().last().text, MENSAGENS(4));
    EXPECT_EQ(messages().shown().last().detail, QStringLiteral("Atividades"));
    EXPECT_EQ(globals().USUARIO_ATUAL.str(), QStringLiteral("05"));
    EXPECT_EQ(globals().JANELAS_ABERTAS, 0);
    EXPECT_TRUE(item("MnAtividades")->isEnabled());
}

TEST_F(Shell, RightsOtherThanSimOrNaoRefuseWithoutTheSwitch)
{
    struct Case {
        QVariant value;
        const char* code;
    };
    // The right is compared exactly: lower case, NULL and an empty text all refuse, and none
    // offers the switch as "Não" does. Each case gets a user code of its own because the rows stay
    // in Usuarios from one pass to the next.
    const Case cases[] = { { QStringLiteral("sim"), "06" }, { QVariant(), "07" }, { QStringLiteral(""), "08" } };
    for (const Case& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        addUser(code, QStringLiteral("X") + code, QStringLiteral("SENHA1"), c.value);
        login(code, QStringLiteral("X") + code);
        messages().clear();
        main_->openEntry(QStringLiteral("MnAtividades"));
        EXPECT_EQ(main_->openWindow(QStringLiteral("TFRMATIVIDADES")), nullptr) << c.code;
        ASSERT_EQ(messages().shown().size(), 1) << c.code; // no switch dialog
        EXPECT_EQ(messages().shown()[0].text, QStringLiteral("Usuário sem acesso !"));
        EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Atividades"));
    }
}

TEST_F(Shell, UnregisteredUserIsRefused)
{
    login(QStringLiteral("42"), QStringLiteral("APAGADO"));
    main_->openEntry(QStringLiteral("MnAtividades"));
    EXPECT_EQ(main_->openWindow(QStringLiteral("TFRMATIVIDADES")), nullptr);
    EXPECT_EQ(messages().texts(), (QStringList { MENSAGENS(4) }));
}

TEST_F(Shell, EvaluationAgendasAreGuardedByTheAgendaRight)
{
    ui::FunctionWindows::global().add(QStringLiteral("TFRMAGENDAMEDICA"),
        [this](ui::WindowContext&) { return new SelfClosingDialog(&modalLog_, QStringLiteral("medica")); });
    main_.reset();
    main_ = std::make_unique<TFRMSAPRINCIPAL>();
    ASSERT_TRUE(main_->FormShow(&db()));

    db::insertRow(db(), QStringLiteral("Usuarios"),
        { { QStringLiteral("CODIGO"), QStringLiteral("05") }, { QStringLiteral("NOME"), QStringLiteral("JOANA") },
            { QStringLiteral("E_REAVALIACAO"), QVariant() } });
    login(QStringLiteral("05"), QStringLiteral("JOANA"));
    // Emitted by hand, as no mouse opens the submenu. A check made here would add a second message
    // to the one expected below.
    emit main_->submenu(QStringLiteral("MNREAGENDA"))->aboutToShow(); // opening the submenu checks nothing
    main_->openEntry(QStringLiteral("MNSUMEDICA"));
    EXPECT_TRUE(modalLog_.isEmpty());
    ASSERT_EQ(messages().shown().size(), 1); // told once, by the entry
    EXPECT_EQ(messages().shown()[0].text, MENSAGENS(4));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("AGENDA DE AVALIAÇÕES"));

    login(QStringLiteral("99"), QStringLiteral("MASTER"));
    main_->openEntry(QStringLiteral("MNSUMEDICA"));
    EXPECT_EQ(modalLog_, (QStringList { QStringLiteral("medica:1") }));
    EXPECT_TRUE(main_->menuItem(QStringLiteral("MNREAGENDA"))->isEnabled());
    ui::FunctionWindows::global().remove(QStringLiteral("TFRMAGENDAMEDICA"));
}

TEST_F(Shell, EvaluationAgendaSwitchesTheUserOnlyAroundItsOwnWindow)
{
    QStringList underUser;
    ui::FunctionWindows::global().add(QStringLiteral("TFRMREAGENDA"), [&underUser](ui::WindowContext&) {
        auto* d = new QDialog;
        // Read inside the dialog's own loop, while the window is open: the user seen here is the
        // one the authorisation put in.
        QTimer::singleShot(0, d, [d, &underUser] {
            underUser << globals().USUARIO_ATUAL.str();
            d->accept();
        });
        return d;
    });
    main_.reset();
    main_ = std::make_unique<TFRMSAPRINCIPAL>();
    ASSERT_TRUE(main_->FormShow(&db()));
    db::insertRow(db(), QStringLiteral("Usuarios"),
        { { QStringLiteral("CODIGO"), QStringLiteral("05") }, { QStringLiteral("NOME"), QStringLiteral("JOANA") },
            { QStringLiteral("SENHA"), QStringLiteral("SENHA5") }, { QStringLiteral("E_REAVALIACAO"), QStringLiteral("Não") } });
    login(QStringLiteral("05"), QStringLiteral("JOANA"));

    // Whoever asks for an authorisation gets the master's.
    int asked = 0;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&asked] {
        QWidget* d = QApplication::activeModalWidget();
        // The timer keeps firing while other modal windows are up, the function's own among them;
        // by the object name it types into the authorisation dialog alone.
        if (!d || d->objectName() != QLatin1String("TPDLGACESSOLOCAL") || !d->isVisible())
            return;
        ++asked;
        qv::test::type(*d, "EDTCODIGOUSUARIO", QStringLiteral("99"));
        qv::test::type(*d, "EDTSENHA", QStringLiteral("QUORVA"));
    });
    answer.start(5);

    emit main_->submenu(QStringLiteral("MNREAGENDA"))->aboutToShow();
    qv::test::settle();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(globals().USUARIO_ATUAL.str(), QStringLiteral("05"));
    EXPECT_TRUE(messages().shown().isEmpty());

    main_->openEntry(QStringLiteral("MNSUBFUNCIONAL"));
    EXPECT_EQ(asked, 1);
    // 05 asks, 99 authorises: the window ran under 99 and afterwards the globals hold 05 again.
    // Opening the submenu earlier had asked for nothing.
    EXPECT_EQ(underUser, QStringList { QStringLiteral("99") });
    EXPECT_EQ(globals().USUARIO_ATUAL.str(), QStringLiteral("05"));
    EXPECT_EQ(globals().NOME_USUARIO_ATUAL, QStringLiteral("JOANA"));
    EXPECT_EQ(main_->panelText(0), QStringLiteral("Usuário: JOANA"));
    EXPECT_EQ(globals().JANELAS_ABERTAS, 0);
    ui::FunctionWindows::global().remove(QStringLiteral("TFRMREAGENDA"));
}

TEST_F(Shell, ParameterCopies)
{
    db::updateRows(db(), QStringLiteral("Sacvar"),
        { { QStringLiteral("ACADEMIA"), QStringLiteral("ACADEMIA DE GINÁSTICA E MUSCULAÇÃO DO BAIRRO ALTO") },
            { QStringLiteral("MOSTRA_RETAGUARDA"), QStringLiteral("Não") } },
        QString());
    db().exec(QStringLiteral("UPDATE Sacvar2 SET galaxId = 'conta-1', AgendamentoAulaPortal = 'Sim'"));
    ASSERT_TRUE(main_->ABRE_CONTROLE());
    // The name is cut to 35 characters. The text up to MUSCULAÇÃO has 34, so the space after it is
    // the last one kept.
    EXPECT_EQ(globals().NOME_ACADEMIA.str(), QStringLiteral("ACADEMIA DE GINÁSTICA E MUSCULAÇÃO "));
    EXPECT_EQ(globals().NOME_ACADEMIA.str().size(), 35);
    EXPECT_FALSE(item("MnRetaguardaP")->isVisible());
    EXPECT_EQ(globals().CONTROLE2_AGENDAMENTOAULAPORTAL, QStringLiteral("Sim"));

    db().exec(QStringLiteral("DROP TABLE Sacvar"));
    schemaChanged();
    qv::test::LoggedErrors logged;
    // The reading fails now. It returns false with the cause logged, CONTROLE_ABERTO goes to false
    // and the name copied before is replaced by a single space, so the old name does not pass for
    // a current one.
    EXPECT_FALSE(main_->ABRE_CONTROLE());
    EXPECT_FALSE(globals().CONTROLE_ABERTO);
    ASSERT_EQ(logged.lines().size(), 1) << "the cause is logged";
    EXPECT_TRUE(logged.lines()[0].contains(QStringLiteral("Sacvar"), Qt::CaseInsensitive)) << logged.lines()[0].toStdString();
    EXPECT_EQ(globals().NOME_ACADEMIA.str(), QStringLiteral(" "));
}

TEST_F(Shell, MissingCompanionProgramIsReported)
{
    main_->openEntry(QStringLiteral("Pellucor1"));
    ASSERT_EQ(messages().shown().size(), 1);
    EXPECT_EQ(messages().shown()[0].text, MENSAGENS(57));
    EXPECT_EQ(messages().shown()[0].detail, QStringLiteral("Programa inexistente !!!"));
    // Set to "Sim" first, so that the "Não" found afterwards can come from opening the entry.
    globals().CONTROLE2_MARKETING_AUTOMATICO = QStringLiteral("Sim");
    main_->openEntry(QStringLiteral("MnMarketing"));
    EXPECT_EQ(globals().CONTROLE2_MARKETING_AUTOMATICO, QStringLiteral("Não"));
}

TEST_F(Shell, ErrorInAnEventHandlerIsLoggedAndTheProgramGoesOn)
{
    qv::test::LoggedErrors seen;
    ClockOverride clock(QDateTime(QDate(2026, 12, 12), QTime(9, 5, 7)));
    main_->openEntry(QStringLiteral("MnAtividades"));
    auto* b = main_->openWindow(QStringLiteral("TFRMATIVIDADES"))->findChild<QPushButton*>(QStringLiteral("BBNFALHA"));
    QTest::mouseClick(b, Qt::LeftButton);
    // A second error must be appended to the first, not replace it, and the window must still take
    // clicks after the first one.
    QTest::mouseClick(b, Qt::LeftButton);

    // In the SA folder: the program's own folder is not writable once installed.
    EXPECT_EQ(QFileInfo(exceptionlog::path()).absolutePath(), QFileInfo(saDir()).absoluteFilePath());
    EXPECT_FALSE(QFile::exists(QDir(programDir_->path()).filePath(QFileInfo(exceptionlog::path()).fileName())));
    QFile log(exceptionlog::path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromLocal8Bit(log.readAll());
    // The whole file is compared, in the local 8-bit encoding and with CR LF line ends, so it may
    // hold nothing from before the two clicks.
    EXPECT_EQ(text,
        QStringLiteral("12/12/2026 09:05:07:Erro de conversão: '  /  /    '\r\n"
                       "12/12/2026 09:05:07:Erro de conversão: '  /  /    '\r\n"));
    EXPECT_EQ(seen.lines().size(), 2);
    EXPECT_TRUE(messages().shown().isEmpty());
    EXPECT_NE(main_->openWindow(QStringLiteral("TFRMATIVIDADES")), nullptr); // still open and usable
}

TEST_F(Shell, HeartbeatReconnectsWhenTheServerComesBack)
{
    if (engine() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "needs a server that can go away";
    main_->openEntry(QStringLiteral("MnAtividades"));
    ASSERT_EQ(childWindows(), 1);

    // The server stops taking connections and drops ours.
    auto admin = qv::test::postgresAdmin();
    const QString name = link().database;
    // Asked on the connection that is about to be cut, since the function answers for its own
    // session.
    const int pid = db().scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    // This stops new sessions but does not end those that stand, so the running one is terminated
    // as well. The admin connection is a separate one and goes on working.
    admin->exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(name));
    admin->exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));

    qv::test::LoggedErrors logged;
    int failures = 0;
    messages().onPresent([&](const MessageRequest& r) {
        // Traced: the probe fails and is told; the OK leads to a try that fails and is told; so
        // again; at the third message the database is opened and the next try connects. That makes
        // three messages and three log lines, one for the probe and two for the tries.
        if (r.text == MENSAGENS(6) && ++failures == 3) // back after the user's third OK
            admin->exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(name));
    });
    main_->Timer1Timer();
    // The windows it closed go once the event loop runs: the reconnection's box held them.
    qv::test::settle();

    EXPECT_EQ(failures, 3);
    EXPECT_EQ(messages().shown()[0].detail, TFRMSAPRINCIPAL::databaseHint());
    EXPECT_EQ(childWindows(), 0);
    EXPECT_EQ(globals().JANELAS_ABERTAS, 0);
    EXPECT_TRUE(main_->Timer1()->isActive());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Usuarios")).toInt(), 1);
    // Repeated in case fewer than three messages came, so that the database takes connections
    // again before the fixture is taken down.
    admin->exec(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(name));
    // The failed probe and each failed attempt, with the server's own words.
    ASSERT_EQ(logged.lines().size(), 3);
    for (const QString& line : logged.lines().mid(1)) {
        EXPECT_TRUE(line.contains(link().describe())) << line.toStdString();
        EXPECT_TRUE(line.contains(QStringLiteral("not currently accepting connections"))) << line.toStdString();
    }
}

TEST_F(Shell, HeartbeatGivesUpOnAServerThatStopsAnswering)
{
    if (engine() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "needs a server that can stop answering";
    qv::tools::PgProxy proxy(link());
    auto desk = db::Connection::open(proxy.link(), QStringLiteral("desk"));
    // The frame is handed a second connection that runs through the proxy, so the path can be cut
    // without touching the fixture's own.
    ASSERT_TRUE(main_->FormShow(desk.get()));
    main_->openEntry(QStringLiteral("MnAtividades"));
    ASSERT_EQ(childWindows(), 1);

    // The proxy holds back the traffic, and the desk gets neither an answer nor an error; a time
    // limit alone can end the wait.
    proxy.setForwarding(false);
    // Without a deadline the tick would wait for the server for ever: the
    // server comes back only when a hang is all that is left, so that the
    // test ends even then.
    std::atomic<bool> ticked { false }, cameBack { false };
    // Shares ticked and cameBack with the test's thread, hence the atomics. It captures locals by
    // reference and must be joined before an ASSERT can leave the test: destroying a joinable
    // std::thread ends the process.
    std::thread comesBack([&] {
        QDeadlineTimer hang(qv::test::kHangMs);
        while (!ticked && !hang.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        cameBack = true;
        proxy.setForwarding(true);
    });
    qv::test::LoggedErrors logged;
    bool told = false, toldWhileGone = false;
    messages().onPresent([&](const MessageRequest& r) {
        if (r.text == MENSAGENS(6) && !told) {
            told = true;
            // False if the thread had already given the path back, which would mean the tick sat
            // out the hang limit before telling.
            toldWhileGone = !cameBack;
            proxy.setForwarding(true); // the reconnection then succeeds
        }
    });
    main_->Timer1Timer();
    ticked = true;
    comesBack.join();

    ASSERT_TRUE(told) << "the tick told nothing";
    EXPECT_TRUE(toldWhileGone) << "the tick waited for the server instead of telling";
    EXPECT_EQ(messages().count(MENSAGENS(6)), 1);
    EXPECT_EQ(messages().shown()[0].detail, TFRMSAPRINCIPAL::databaseHint());
    EXPECT_EQ(childWindows(), 0);
    EXPECT_TRUE(main_->Timer1()->isActive()) << "reconnected";
    ASSERT_EQ(logged.lines().size(), 1);
    EXPECT_TRUE(logged.lines()[0].contains(proxy.link().describe())) << logged.lines()[0].toStdString();
    EXPECT_TRUE(desk->ping(qv::test::kHangMs));
    // Puts the frame back on the fixture's connection: desk and proxy are locals and go before the
    // frame does.
    ASSERT_TRUE(main_->FormShow(&db()));
}

// The path to the server passes nothing, and goes on passing nothing after
// the person's OK: the reconnection waits in a box, whose Cancela gives that
// try up and tells again; at the next try's box the path is back and the
// desk is connected.
TEST_F(Shell, TheHeartbeatsReconnectionWaitsInABoxThatCancelaStops)
{
    if (engine() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "needs a server that can stop answering";
    qv::tools::PgProxy proxy(link());
    auto desk = db::Connection::open(proxy.link(), QStringLiteral("desk"));
    ASSERT_TRUE(main_->FormShow(desk.get()));
    proxy.setForwarding(false);
    qv::test::LoggedErrors logged;
    // Past the hang limit the path is back: a desk that waited for it without a box fails, not hangs.
    qv::test::Unstick unstick([&] { proxy.setForwarding(true); });
    int boxes = 0;
    qv::test::ProgressBoxWatch box([&](const QString& line) {
        if (!line.startsWith(QStringLiteral("Conectando ao banco de dados")))
            return false;
        // Traced: the probe fails and is told, the first box returns true and is cancelled, which
        // is told again; at the second box the path opens and false lets the try go on until it
        // connects. Hence two boxes and two messages.
        if (boxes == 0) {
            ++boxes;
            return true;
        }
        if (boxes == 1) {
            ++boxes;
            proxy.setForwarding(true);
        }
        return false;
    });
    box.shot = "reconnect-box.png";
    main_->Timer1Timer();
    EXPECT_FALSE(unstick.done()) << "the reconnection waited for the path without a box";
    EXPECT_EQ(boxes, 2);
    EXPECT_EQ(messages().count(MENSAGENS(6)), 2) << "the try Cancela gave up is told";
    EXPECT_TRUE(main_->Timer1()->isActive()) << "reconnected";
    EXPECT_EQ(desk->scalar(QStringLiteral("SELECT COUNT(*) FROM Usuarios")).toInt(), 1);
    ASSERT_TRUE(main_->FormShow(&db()));
}

TEST_F(Shell, AWindowWaitingInABoxStillStandsWhenTheBoxReturnsAfterAnOutage)
{
    if (engine() != db::Engine::PostgreSQL)
        GTEST_SKIP() << "needs a server that can stop answering";
    qv::tools::PgProxy proxy(link());
    auto desk = db::Connection::open(proxy.link(), QStringLiteral("desk"));
    ASSERT_TRUE(main_->FormShow(desk.get()));
    main_->openEntry(QStringLiteral("MnAtividades"));
    // A QPointer turns null when the window is deleted, so the checks below can ask after it
    // without touching freed memory.
    QPointer<QWidget> window = main_->openWindow(QStringLiteral("TFRMATIVIDADES"));
    ASSERT_TRUE(window);
    qv::test::LoggedErrors logged;
    messages().onPresent([&](const MessageRequest& r) {
        if (r.text == MENSAGENS(6))
            proxy.setForwarding(true); // back before the user's OK
    });

    // A handler of the window waits in a box (a nested event loop, as the
    // real box runs) while the server is gone and the heartbeat ticks.
    bool stood = false;
    QEventLoop mainLoop;
    QTimer::singleShot(0, window, [&] {
        QEventLoop box;
        // Fires inside the box's loop, so the tick runs with the window's handler still on the
        // stack; deleting the window then would pull it away from under that handler.
        QTimer::singleShot(0, &box, [&] {
            proxy.setForwarding(false);
            main_->Timer1Timer();
            QTimer::singleShot(100, &box, &QEventLoop::quit); // the box stays up a while after the tick
        });
        box.exec();
        stood = window && window->isVisible();
        mainLoop.quit();
    });
    mainLoop.exec();

    EXPECT_TRUE(stood) << "the window went while its handler waited";
    EXPECT_EQ(messages().count(MENSAGENS(6)), 1);
    // Once the stack has unwound the heartbeat closes it.
    main_->Timer1Timer();
    // Pending deletions are carried out by an event loop; none runs at this point, so they are
    // sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(childWindows(), 0);
    EXPECT_FALSE(window);
    ASSERT_TRUE(main_->FormShow(&db()));
}

// A long run (a report, a label sheet) reads on the main connection while its
// box lets the windows repaint: the heartbeat leaves that connection alone
// until the run has ended.
TEST_F(Shell, TheHeartbeatLeavesALongRunsStreamingReadAlone)
{
    ASSERT_TRUE(main_->FormShow(&db()));
    main_->openEntry(QStringLiteral("MnAtividades"));
    ASSERT_EQ(childWindows(), 1);
    test::StatementLog log(db());

    db::Query q(
        db(), QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 5000) SELECT I FROM N"));
    // Streaming fetches rows as they are read, so the statement stays open on the connection
    // between two rows; a probe sent there at row 100 would get in its way.
    q.setStreaming(true).exec();
    int read = 0;
    {
        // The run lasts as long as this block; its end is what lets the heartbeat probe again.
        progress::Run run(QStringLiteral("Relatório"), QStringLiteral("linhas"));
        while (q.next()) {
            if (++read == 100)
                main_->Timer1Timer();
            run.step(read);
        }
    }
    EXPECT_EQ(read, 5000) << "the read went on to its last row";
    EXPECT_TRUE(log.naming(QStringLiteral("Eventos")).isEmpty());
    EXPECT_EQ(childWindows(), 1);

    // Once the run has ended the heartbeat probes again.
    main_->Timer1Timer();
    // Shows that a tick does name Eventos when it probes; without it, the empty log above would
    // prove little.
    EXPECT_EQ(log.naming(QStringLiteral("Eventos")).size(), 1);
}

// The window manager's close of the main window, sent while a statement
// breathes and while a posting waits for another desk's lock: refused at
// once with a beep and the box's word, the work running to its end on its
// connection; nothing is asked afterwards, and a close sent then ends the
// program.
TEST_F(Shell, TheWindowManagersCloseDuringTheWorkIsRefusedWithAWord)
{
    forgetProgramEnding();
    // Goes to the native window and not through main_->close(), so it arrives the way a close from
    // the title bar does.
    const auto closeAsked = [this] { test::closeAsTheWindowManager(main_->windowHandle()); };
    const auto told = [](QDialog& box) {
        auto* word = box.findChild<QLabel*>(QStringLiteral("progressRefused"));
        return word && word->isVisible() && word->text() == progress::closeRefusedText();
    };
    // Refused, standing after the work with nothing asked; a close now ends it.
    const auto refusedThenEnded = [this, closeAsked] {
        // Two rounds, so that something queued during the work, and what it queues in turn, has
        // had its chance to ask or to close.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        EXPECT_TRUE(main_->isVisible()) << "the close refused during the work was asked again after it";
        EXPECT_EQ(programEnding(), std::nullopt);
        EXPECT_TRUE(test::messages().shown().isEmpty());
        EXPECT_EQ(test::messages().beeps(), 1);
        closeAsked();
        return QTest::qWaitFor(
            [this] { return !main_->isVisible() && programEnding() == std::optional<int>(0); }, qv::test::kHangMs);
    };
    {
        SCOPED_TRACE("a statement that breathes");
        bool asked = false, closedInside = false, said = false;
        test::messages().clear();
        test::ProgressBoxWatch box;
        progress::setBoxWatcher([&](QDialog& shown) {
            if (!asked) {
                asked = true;
                closeAsked();
            }
            said = said || told(shown);
            closedInside = closedInside || !main_->isVisible();
        });
        QVariant counted;
        const bool whole = progress::run(QStringLiteral("Processos por Período"), QString(), [&] {
            progress::Part part(QStringLiteral("Contando"), QString());
            part.stepBeforeLongWork(0);
            // Two ways to keep the engine busy with the same result: SQLite counts a recursion of
            // two million rows, the other engine sleeps a second and returns the number. A
            // statement cut short would not give 2000000.
            counted = db().scalar(engine() == db::Engine::SQLite
                    ? QStringLiteral("WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 2000000) "
                                     "SELECT COUNT(*) FROM r")
                    : QStringLiteral("SELECT 2000000 FROM (SELECT pg_sleep(1)) AS s"));
        });
        EXPECT_TRUE(whole);
        EXPECT_EQ(counted.toLongLong(), 2000000) << "the statement was cut short";
        ASSERT_TRUE(asked) << "the statement showed no box";
        EXPECT_FALSE(closedInside) << "the program closed under the statement";
        EXPECT_TRUE(said) << "the box did not say why the close was refused";
        EXPECT_TRUE(refusedThenEnded());
    }
    forgetProgramEnding();
    // The first half ended with the frame closed, so the second needs a new one, and the ending
    // has to be forgotten before.
    main_ = std::make_unique<TFRMSAPRINCIPAL>();
    main_->show();
    ASSERT_TRUE(main_->FormShow(&db()));
    {
        SCOPED_TRACE("a posting waiting for another desk's lock");
        db::setTimeLimits(db(), { 60000, 30000 });
        std::unique_ptr<db::Connection> other = openConnection(QStringLiteral("deskB"));
        std::optional<db::Transaction> holding;
        // A table lock lasts until its transaction ends, so the transaction is opened first. The
        // optional lets the watcher end it from inside with reset.
        holding.emplace(*other, QStringLiteral("Grupo"));
        db::lockTable(*other, QStringLiteral("Grupo"));
        QElapsedTimer sinceBox;
        bool closedInside = false, said = false;
        test::messages().clear();
        test::ProgressBoxWatch box;
        progress::setBoxWatcher([&](QDialog& shown) {
            // An unstarted timer marks the first call: the close is asked then. The lock is let go
            // on a later call, once the refusal has been seen, so the close surely falls while the
            // posting waits.
            if (!sinceBox.isValid()) {
                sinceBox.start();
                closeAsked();
            } else if (holding && said) {
                holding.reset(); // the other desk lets go
            }
            said = said || told(shown);
            closedInside = closedInside || !main_->isVisible();
        });
        const db::PostingResult posted = db::post(db(), QStringLiteral("Grupo"), [](db::Posting& p) {
            p.insert(QStringLiteral("Grupo"),
                { { QStringLiteral("GRUPO"), QStringLiteral("7") }, { QStringLiteral("DESCRICAO"), QStringLiteral("ESPERA") } });
            return true;
        });
        EXPECT_EQ(posted, db::PostingResult::Committed);
        EXPECT_TRUE(sinceBox.isValid()) << "the posting showed no box while it waited";
        EXPECT_FALSE(closedInside) << "the program closed under the posting";
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Grupo WHERE GRUPO = '7'")).toInt(), 1);
        EXPECT_TRUE(said) << "the box did not say why the close was refused";
        EXPECT_TRUE(refusedThenEnded());
        // The limits were changed on the fixture's connection, so the defaults are put back before
        // the block ends.
        db::setTimeLimits(db(), db::defaultTimeLimits());
    }
    forgetProgramEnding();
}

} // namespace

} // namespace mainwindow_dbtest
