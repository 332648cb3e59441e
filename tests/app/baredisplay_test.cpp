#include "program.h"

#include "cashregister/cashday.h"
#include "cashregister/receiptnumbers.h"
#include "core/globals.h"
#include "platform/db/connection.h"
#include "platform/db/rows.h"
#include "support/hang.h"

#include <QDate>
#include <QStandardPaths>

// Its own namespace: the folder's test files are compiled together.
namespace baredisplay_test {

using namespace qv;
using qv::test::Desk;

namespace {

// An X display of the test's own with no window manager on it, as a kiosk
// or a plain X session has, and the keys typed at it as a keyboard types
// them: through the X server, with its times.
class BareDisplay {
public:
    BareDisplay()
    {
        xvfb_ = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        xdotool_ = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (xvfb_.isEmpty() || xdotool_.isEmpty())
            return;
        // A display number of its own: one taken by another run makes its
        // server end at once.
        for (int n = 71; n <= 79 && name_.isEmpty(); ++n) {
            const QString display = QStringLiteral(":%1").arg(n);
            if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            server_.setProcessChannelMode(QProcess::MergedChannels);
            server_.start(xvfb_,
                { display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp") });
            if (!server_.waitForStarted(qv::test::kHangMs))
                continue;
            QElapsedTimer t;
            t.start();
            while (server_.state() == QProcess::Running && t.elapsed() < qv::test::kHangMs) {
                if (xdotool(display, { QStringLiteral("getdisplaygeometry") })) {
                    name_ = display;
                    break;
                }
                server_.waitForFinished(100);
            }
            if (name_.isEmpty() && server_.state() == QProcess::Running) {
                server_.kill();
                server_.waitForFinished(5000);
            }
        }
    }
    // A window manager on the display, as a desktop session has: whether
    // one runs and has taken the screen.
    bool withWindowManager()
    {
        const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (openbox.isEmpty() || name_.isEmpty())
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name_);
        manager_.setProcessEnvironment(env);
        manager_.setProcessChannelMode(QProcess::MergedChannels);
        manager_.start(openbox, {});
        if (!manager_.waitForStarted(qv::test::kHangMs))
            return false;
        QElapsedTimer t;
        t.start();
        // Its desktops are known once it manages the screen.
        while (manager_.state() == QProcess::Running && t.elapsed() < qv::test::kHangMs) {
            if (xdotool(name_, { QStringLiteral("get_num_desktops") }))
                return true;
            manager_.waitForFinished(100);
        }
        return false;
    }
    ~BareDisplay()
    {
        if (manager_.state() == QProcess::Running) {
            manager_.terminate();
            if (!manager_.waitForFinished(5000))
                manager_.kill();
            manager_.waitForFinished(5000);
        }
        if (server_.state() == QProcess::Running) {
            server_.terminate();
            if (!server_.waitForFinished(5000))
                server_.kill();
            server_.waitForFinished(5000);
        }
    }
    BareDisplay(const BareDisplay&) = delete;
    BareDisplay& operator=(const BareDisplay&) = delete;

    bool usable() const { return !name_.isEmpty(); }
    QString why() const
    {
        if (xvfb_.isEmpty() || xdotool_.isEmpty())
            return QStringLiteral("no Xvfb or no xdotool on this machine");
        return QStringLiteral("no free display among :71..:79");
    }
    const QString& name() const { return name_; }

    // The keys pressed one after the other, each held as a person holds it,
    // by their X names ("9", "Return", "Escape").
    bool type(const QStringList& keys) const
    {
        QStringList args;
        for (const QString& key : keys)
            args << QStringLiteral("keydown") << key << QStringLiteral("sleep") << QStringLiteral("0.04")
                 << QStringLiteral("keyup") << key << QStringLiteral("sleep") << QStringLiteral("0.06");
        return xdotool(name_, args);
    }
    // A person's pause between two keys.
    bool pause(double seconds) const { return xdotool(name_, { QStringLiteral("sleep"), QString::number(seconds) }); }

private:
    bool xdotool(const QString& display, const QStringList& args) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(xdotool_, args);
        return p.waitForFinished(qv::test::kHangMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    QString xvfb_;
    QString xdotool_;
    QString name_;
    QProcess server_;
    QProcess manager_;
};

// The receipts desk of workstation 1, its register open and one member on
// file, the program shown on a display of its own, without a window manager
// unless one is asked for.
class TypedAtTheDisplay : public qv::test::Program {
protected:
    void SetUp() override
    {
        if (!display.usable())
            GTEST_SKIP() << display.why().toStdString();
        Program::SetUp();
        QString error;
        auto db = frame::openMainDatabase(&error);
        ASSERT_TRUE(db) << error.toStdString();
        db->exec(QStringLiteral("INSERT INTO Operadores (CODIGO, NOME) VALUES ('01', 'ANA')"));
        GlobalsOverride scope;
        LoginGlobals& g = globals();
        g.NUMERO_PDR = 1;
        g.USUARIO_ATUAL = "99";
        g.FILIAL_ATUAL = db->scalar(QStringLiteral("SELECT FILIAL FROM Sacvar2")).toString();
        cashregister::ensureSequencialTable(*db, 1);
        ASSERT_EQ(cashregister::postOpening(*db, { QDate::currentDate(), QStringLiteral("01 - ANA"), Money() }),
            db::PostingResult::Committed);
        const auto insert = [&db](const QString& table, const QList<QPair<const char*, QVariant>>& values) {
            db::Values v;
            for (const auto& [column, value] : values)
                v.append({ QString::fromLatin1(column), value });
            db::insertRow(*db, table, v);
        };
        insert(QStringLiteral("Atividades"), { { "CODIGO", "01" }, { "DESCRICAO", "MUSCULACAO" }, { "VALOR", 80.0 } });
        insert(QStringLiteral("Mensalidades"),
            { { "CODIGO", "001" }, { "DESCRICAO", "MENSAL" }, { "NUMERO", 1 }, { "VALOR", 95.0 } });
        insert(QStringLiteral("AlunosAtivos"),
            { { "MATRICULA", "0000000123" }, { "NOME", "MARIA DA SILVA" }, { "MODALIDADE", "001" }, { "PLANOS", "" },
                { "CONVENIO", "99" }, { "DESCONTO", 0.0 }, { "DIA_VENCIMENTO", 10 }, { "DATA_CADASTRADO", QDate(2019, 6, 1) },
                { "DATA_NASCIMENTO", QDate(1990, 1, 1) } });
        insert(QStringLiteral("AlunosAtividades"), { { "MATRICULA", "0000000123" }, { "ATIVIDADE", "01" } });
    }

    // The desk started on the display and logged in, the main window in front.
    std::optional<Desk> loggedIn()
    {
        QProcess* p = launch(QStringLiteral("99\nQUORVA\n"),
            { { QStringLiteral("QUORVALE_TEST_CONSOLE"), QStringLiteral("1") },
                { QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb") }, { QStringLiteral("DISPLAY"), display.name() } });
        if (!p)
            return std::nullopt;
        Desk desk(*p);
        if (!desk.waitForLogin(QStringLiteral("99"), qv::test::kProgramStartMs)) {
            ADD_FAILURE() << "no login: " << desk.seen().join(u'\n').toStdString();
            return std::nullopt;
        }
        return desk;
    }

    // The desk started on the display, the receipts window open in front.
    std::optional<Desk> openReceipts()
    {
        std::optional<Desk> started = loggedIn();
        if (!started)
            return std::nullopt;
        Desk& desk = *started;
        desk.send(QStringLiteral("menu MNRECEBIMENTOS"));
        if (!desk.waitUntil(QStringLiteral("front"), QStringLiteral("TFRMRECEBIMENTOS"), qv::test::kHangMs)) {
            ADD_FAILURE() << "no receipts window: " << desk.seen().join(u'\n').toStdString();
            return std::nullopt;
        }
        return desk;
    }

    // Until the member is on the window: the number field shows who.
    static bool memberLoaded(Desk& desk)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < qv::test::kHangMs) {
            desk.send(QStringLiteral("text EDTMATRICULA"));
            if (desk.waitFor(QStringLiteral("text: "), qv::test::kHangMs) == QLatin1String("text: 0000000123 - MARIA DA SILVA"))
                return true;
            desk.waitFor(QStringLiteral("box: "), 200);
        }
        return false;
    }

    // Until a beep beyond the first `beeps` is heard (true) or the receipts
    // window is in front again (false); nothing when neither comes.
    static std::optional<bool> untilBeepOrWindow(Desk& desk, qsizetype beeps)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < qv::test::kHangMs) {
            desk.send(QStringLiteral("front"));
            const QString front = desk.waitFor(QStringLiteral("front: "), qv::test::kHangMs);
            if (desk.seen().count(QStringLiteral("beep")) > beeps)
                return true;
            if (front == QLatin1String("front: TFRMRECEBIMENTOS"))
                return false;
        }
        return std::nullopt;
    }

    static QStringList digits(const QString& number)
    {
        QStringList keys;
        for (const QChar c : number)
            keys << QString(c);
        return keys;
    }

    void enterAtABoxAfterAKeyItDroppedAnswersItOnce();
    void theFramesKeysRightAfterTheLogin();

    BareDisplay display;
};

const QString kWrongNumber = QStringLiteral("box: Matrícula INCORRETA !");

} // namespace

// Keys typed at the receipts desk through the X server, each held 40 ms: a
// number nobody has and Enter, told "Matrícula INCORRETA !". Esc at once, in
// the box's first moment, is dropped with a beep; Enter 0.9 s later answers
// the box, once: the search is not made again, and the member's number typed
// 1.6 s later and Enter load the member.
void TypedAtTheDisplay::enterAtABoxAfterAKeyItDroppedAnswersItOnce()
{
    std::optional<Desk> opened = openReceipts();
    ASSERT_TRUE(opened);
    Desk& desk = *opened;
    const auto log = [&desk] { return desk.seen().join(u'\n').toStdString(); };

    // The Esc typed once the box is told lands in its first moment unless
    // this side was slow to hear of it; answered then, the number is looked
    // up again and the Esc tried anew.
    int told = 0;
    bool dropped = false;
    for (int round = 0; round < 5 && !dropped; ++round) {
        ASSERT_TRUE(display.type(
            round == 0 ? digits(QStringLiteral("99999")) << QStringLiteral("Return") : QStringList { QStringLiteral("Return") }));
        ASSERT_FALSE(desk.waitFor(kWrongNumber, qv::test::kHangMs).isEmpty()) << log();
        ++told;
        const qsizetype beeps = desk.seen().count(QStringLiteral("beep"));
        ASSERT_TRUE(display.type({ QStringLiteral("Escape") }));
        const std::optional<bool> heard = untilBeepOrWindow(desk, beeps);
        ASSERT_TRUE(heard) << log();
        dropped = *heard;
    }
    ASSERT_TRUE(dropped) << log();
    // Enter a while later answers the box; pressed in a first moment that
    // came late (the box drawn late), it is dropped too, and pressed again.
    bool answered = false;
    for (int round = 0; round < 5 && !answered; ++round) {
        const qsizetype beeps = desk.seen().count(QStringLiteral("beep"));
        ASSERT_TRUE(display.pause(0.9));
        ASSERT_TRUE(display.type({ QStringLiteral("Return") }));
        const std::optional<bool> heard = untilBeepOrWindow(desk, beeps);
        ASSERT_TRUE(heard) << log();
        answered = !*heard;
    }
    ASSERT_TRUE(answered) << log();
    ASSERT_TRUE(display.pause(1.6));
    ASSERT_TRUE(display.type(digits(QStringLiteral("123")) << QStringLiteral("Return")));
    ASSERT_TRUE(memberLoaded(desk)) << log();
    EXPECT_EQ(
        std::count_if(desk.seen().cbegin(), desk.seen().cend(), [](const QString& l) { return l.startsWith(kWrongNumber); }),
        told)
        << log();
}

// Right after the login's last box has gone the frame has the keyboard:
// Alt and a menu's letter open that menu, Esc closes it again, and F5
// opens the receipts desk, each typed through the X server.
void TypedAtTheDisplay::theFramesKeysRightAfterTheLogin()
{
    std::optional<Desk> started = loggedIn();
    ASSERT_TRUE(started);
    Desk& desk = *started;
    const auto log = [&desk] { return desk.seen().join(u'\n').toStdString(); };
    ASSERT_TRUE(display.type({ QStringLiteral("alt+u") }));
    ASSERT_TRUE(desk.waitUntil(QStringLiteral("popup"), QStringLiteral("Utilitários"), qv::test::kHangMs)) << log();
    ASSERT_TRUE(display.type({ QStringLiteral("Escape"), QStringLiteral("Escape") }));
    ASSERT_TRUE(desk.waitUntil(QStringLiteral("popup"), QStringLiteral("none"), qv::test::kHangMs)) << log();
    ASSERT_TRUE(display.type({ QStringLiteral("F5") }));
    ASSERT_TRUE(desk.waitUntil(QStringLiteral("front"), QStringLiteral("TFRMRECEBIMENTOS"), qv::test::kHangMs)) << log();
}

TEST_F(TypedAtTheDisplay, WithoutAWindowManagerTheFramesKeysWorkRightAfterTheLogin)
{
    theFramesKeysRightAfterTheLogin();
}

TEST_F(TypedAtTheDisplay, WithAWindowManagerTheFramesKeysWorkRightAfterTheLogin)
{
    if (!display.withWindowManager())
        GTEST_SKIP() << "no window manager (openbox) on this machine";
    theFramesKeysRightAfterTheLogin();
}

TEST_F(TypedAtTheDisplay, WithoutAWindowManagerEnterAtABoxAfterAKeyItDroppedAnswersItOnce)
{
    enterAtABoxAfterAKeyItDroppedAnswersItOnce();
}

TEST_F(TypedAtTheDisplay, WithAWindowManagerEnterAtABoxAfterAKeyItDroppedAnswersItOnce)
{
    if (!display.withWindowManager())
        GTEST_SKIP() << "no window manager (openbox) on this machine";
    enterAtABoxAfterAKeyItDroppedAnswersItOnce();
}

} // namespace baredisplay_test
