#include "core/clock.h"
#include "frame/login.h"
#include "frame/mainwindow.h"
#include "memberfixture.h"
#include "members/inactivation.h"
#include "members/inactivationwindows.h"
#include "members/memberwindow.h"
#include "members/portal.h"
#include "platform/db/rows.h"
#include "platform/ui/functionwindows.h"
#include "refusewrites.h"
#include "support/dbfixture.h"
#include "support/hang.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

// Its own namespace: the folder's test files are compiled together.
namespace inactivation_dbtest {

using namespace qv;
using namespace qv::members;
using qv::test::messages;

namespace {

const QDate kD(2024, 5, 10);

// Every table the pass may touch.
const char* const kTables[] = { "AlunosAtivos", "AlunosInativos", "ALUNOS", "MarkintingOnLine", "EntradaSaida", "Armario",
    "RECEBE", "Turma", "AlunosDependentes", "TeleAusentes", "TeleNovos", "TeleRetornos" };

QString number(int n)
{
    return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
}

class ExitPassing : public MemberWindowFixture {
protected:
    // Months rule of two months, class places at five days late, on 10/05/2024:
    //   1 ANA    unpaid since 2023, holder of a family, class T1, locker 007 -> out
    //   2 BRUNO  May paid                                                   -> kept
    //   3 CARLA  unpaid, class T1                                           -> out
    //   4 DIEGO  April paid, due day 5, class T2                           -> loses T2
    //   5 EVA    unpaid                                                     -> out
    void SetUp() override
    {
        MemberWindowFixture::SetUp();
        logInAtBranch();
        seed();
        setting("Sacvar", "SAIDAALUNO", 2);
        setting("Sacvar", "INATIVA_POR_DIA", 0);
        setting("Sacvar", "SAIDAALUNODIAS", 5);
        setting("Sacvar2", "MARKETING_EVASAO", "Sim");
    }

    void seed()
    {
        insert("Caixa", { { "OPERADOR", "05" }, { "DATAABERTURA", kD }, { "ATIVO", 0 } });
        insert("Turma", { { "CODIGO", "T1" }, { "DESCRICAO", "MANHÃ" }, { "MAXIMO", 10 }, { "ATIVOS", 3 } });
        insert("Turma", { { "CODIGO", "T2" }, { "DESCRICAO", "NOITE" }, { "MAXIMO", 10 }, { "ATIVOS", 0 } });
        insert("Armario", { { "ARMARIO", "007" }, { "MATRICULA", number(1) }, { "DATA", QDate(2023, 1, 15) } });
        const struct {
            int n;
            const char* nome;
            const char* turma;
            const char* cpf;
        } members[] = { { 1, "ANA SOUZA", "T1", "529.982.247-25" }, { 2, "BRUNO LIMA", "", "" }, { 3, "CARLA DIAS", "T1", "" },
            { 4, "DIEGO ALVES", "T2", "" }, { 5, "EVA MOURA", "", "" } };
        for (const auto& m : members) {
            const QList<QPair<const char*, QVariant>> row = { { "MATRICULA", number(m.n) }, { "NOME", m.nome },
                { "DATA_CADASTRADO", QDate(2023, 1, 15) }, { "DIA_VENCIMENTO", 5 }, { "TURMA_A", m.turma }, { "DESCONTO", 10 },
                { "BOLSISTA", 0 }, { "Gympass", 0 }, { "CPF", m.cpf }, { "EMAIL", "a@exemplo.com.br" },
                { "RECEBER_EMAIL", "Sim" }, { "DATA_NASCIMENTO", QDate(1990, 3, 4) } };
            insert("AlunosAtivos", row);
            insert("ALUNOS", row);
            insert("EntradaSaida", { { "MATRICULA", number(m.n) }, { "INICIAL", QDate(2023, 1, 15) }, { "BOLSISTA", "N" } });
        }
        paid(2, 5);
        paid(4, 4);
        insert("AlunosDependentes", { { "MATRICULA", number(1) }, { "DEPENDENTE", number(20) }, { "DESCONTO", 10 } });
        for (const char* list : { "TeleAusentes", "TeleNovos", "TeleRetornos" })
            insert(list, { { "MATRICULA", number(1) } });
    }
    // The members as they were before any pass.
    void reseed()
    {
        for (const char* table : kTables)
            db().exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
        db().exec(QStringLiteral("DELETE FROM Caixa"));
        db().exec(QStringLiteral("DELETE FROM RECEB"));
        seed();
    }

    void paid(int member, int month)
    {
        insert("RECEB",
            { { "MATRICULA", number(member) }, { "MES", QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0')) },
                { "ANO", "2024" }, { "VALOR", 90 } });
    }
    QString value(const char* table, const char* column, int member)
    {
        const QVariant v = scalar(QStringLiteral("SELECT %1 FROM %2 WHERE MATRICULA = '%3'")
                                      .arg(QLatin1String(column), QLatin1String(table), number(member)));
        return v.toString();
    }
    QString date(const char* table, const char* column, int member)
    {
        return db::dateFromDatabase(scalar(QStringLiteral("SELECT %1 FROM %2 WHERE MATRICULA = '%3'")
                                               .arg(QLatin1String(column), QLatin1String(table), number(member))))
            .toString(QStringLiteral("dd/MM/yyyy"));
    }
    QStringList numbers(const char* table, const QString& where = QStringLiteral("1 = 1"))
    {
        db::Query q(
            db(), QStringLiteral("SELECT MATRICULA FROM %1 WHERE %2 ORDER BY MATRICULA").arg(QLatin1String(table), where));
        q.exec();
        QStringList out;
        while (q.next())
            out << QString::number(q.text(QStringLiteral("MATRICULA")).toInt());
        return out;
    }

    QStringList snapshot() { return rowsOf(kTables); }

    ExitPass pass(ExitPass::Scope scope, db::Connection* portal = nullptr)
    {
        ExitPass p;
        p.scope = scope;
        p.D = kD;
        p.rules = ExitRules::read(db());
        p.portal = portal;
        return p;
    }
};

const struct {
    const char* name;
    ExitPass::Scope scope;
} kScopes[] = { { "one transaction", ExitPass::Scope::WholePass }, { "one per member", ExitPass::Scope::PerMember } };

} // namespace

// Both passes leave the same members: the defaulters moved out with every
// trace, the late member without his class, everyone with the year row.
TEST_F(ExitPassing, MovesTheDefaultersOut)
{
    test::SideDatabase portal(engine(), saDir(), QStringLiteral("Mirrowick"), portalSchema());
    globals().CONTROLE2_AGENDAMENTOAULAPORTAL = QStringLiteral("Sim");
    for (const auto& s : kScopes) {
        SCOPED_TRACE(s.name);
        portal.db().exec(QStringLiteral("DELETE FROM alunos"));
        portal.db().exec(QStringLiteral("INSERT INTO alunos (CPF, cliente, Matricula) VALUES ('52998224725', 7, :M)"),
            { { ":M", number(1) } });
        const ExitReport r = runExitPass(db(), pass(s.scope, &portal.db()));
        EXPECT_FALSE(r.failed);
        EXPECT_EQ(r.examined, 5);
        EXPECT_EQ(r.inactivated, 3);
        EXPECT_EQ(r.lostClasses, 1);
        EXPECT_TRUE(messages().shown().isEmpty());

        EXPECT_EQ(numbers("AlunosAtivos"), QStringList({ "2", "4" }));
        EXPECT_EQ(numbers("AlunosInativos", QStringLiteral("SAIDA IS NOT NULL")), QStringList({ "1", "3", "5" }));
        EXPECT_EQ(numbers("ALUNOS", QStringLiteral("SAIDA IS NOT NULL")), QStringList({ "1", "3", "5" }));
        EXPECT_EQ(numbers("RECEBE", QStringLiteral("ANO = '2024'")), QStringList({ "1", "2", "3", "4", "5" }));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM MarkintingOnLine")).toInt(), 3);
        for (const char* table : { "AlunosInativos", "ALUNOS" }) {
            EXPECT_EQ(date(table, "SAIDA", 1), QStringLiteral("10/05/2024")) << table;
            EXPECT_EQ(value(table, "TURMA_A", 1), QString()) << table;
            EXPECT_EQ(value(table, "DESCONTO", 1).toDouble(), 0) << table;
        }
        EXPECT_EQ(date("AlunosInativos", "DATA_NASCIMENTO", 1), QStringLiteral("04/03/1990"));
        EXPECT_EQ(date("EntradaSaida", "FINAL", 1), QStringLiteral("10/05/2024"));
        EXPECT_EQ(value("EntradaSaida", "ANOMESF", 1), QStringLiteral("202405"));
        EXPECT_EQ(date("EntradaSaida", "FINAL", 2), QString());
        // Each leaver takes his place in T1 once; T2 had no count to lower.
        EXPECT_EQ(ativos("T1"), 1);
        EXPECT_EQ(ativos("T2"), 0);
        for (const char* table : { "AlunosAtivos", "ALUNOS" })
            EXPECT_EQ(value(table, "TURMA_A", 4), QString()) << table;
        EXPECT_EQ(date("ALUNOS", "SAIDA", 4), QString());
        EXPECT_EQ(scalar(QStringLiteral("SELECT MATRICULA FROM Armario")).toString(), QString());
        EXPECT_EQ(scalar(QStringLiteral("SELECT DESCONTO FROM AlunosDependentes")).toDouble(), 0);
        for (const char* list : { "TeleAusentes", "TeleNovos", "TeleRetornos" })
            EXPECT_EQ(numbers(list), QStringList()) << list;
        EXPECT_EQ(portal.db().scalar(QStringLiteral("SELECT COUNT(*) FROM alunos")).toInt(), 0);

        // A second pass the same day finds nobody more to move.
        const ExitReport again = runExitPass(db(), pass(s.scope));
        EXPECT_EQ(again.inactivated, 0);
        EXPECT_EQ(again.lostClasses, 1); // DIEGO is still late; he has no class to lose
        EXPECT_EQ(ativos("T2"), 0);

        reseed();
    }
}

// The third member's copy is refused: one transaction per member keeps the
// two before him and tells the failure; one transaction over the pass keeps
// nothing, the portal included.
TEST_F(ExitPassing, AFailedMemberKeepsThoseBeforeHim)
{
    test::SideDatabase portal(engine(), saDir(), QStringLiteral("Mirrowick"), portalSchema());
    globals().CONTROLE2_AGENDAMENTOAULAPORTAL = QStringLiteral("Sim");
    portal.db().exec(
        QStringLiteral("INSERT INTO alunos (CPF, cliente, Matricula) VALUES ('52998224725', 7, :M)"), { { ":M", number(1) } });
    const QStringList before = snapshot();
    for (const auto& s : kScopes) {
        SCOPED_TRACE(s.name);
        messages().clear();
        test::LoggedErrors logged;
        ExitReport r;
        {
            RefuseWrites refused(db(), QStringLiteral("AlunosInativos"), QStringLiteral("INSERT"),
                QStringLiteral("NEW.MATRICULA = '%1'").arg(number(3)));
            r = runExitPass(db(), pass(s.scope, &portal.db()));
        }
        test::DbTest::schemaChanged();
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Gravando na tabela !") });
        EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("AlunosInativos"));
        const int portalRows = portal.db().scalar(QStringLiteral("SELECT COUNT(*) FROM alunos")).toInt();
        if (s.scope == ExitPass::Scope::WholePass) {
            EXPECT_EQ(snapshot(), before);
            EXPECT_EQ(portalRows, 1);
            continue;
        }
        EXPECT_EQ(r.examined, 2);
        EXPECT_EQ(numbers("AlunosInativos"), QStringList({ "1" }));
        EXPECT_EQ(numbers("AlunosAtivos"), QStringList({ "2", "3", "4", "5" }));
        EXPECT_EQ(numbers("RECEBE"), QStringList({ "1", "2" }));
        EXPECT_EQ(date("EntradaSaida", "FINAL", 3), QString());
        EXPECT_EQ(date("ALUNOS", "SAIDA", 3), QString());
        EXPECT_EQ(ativos("T1"), 2); // ANA's place only
        EXPECT_EQ(portalRows, 0);
    }
}

// A fault at each write of the pass leaves the database as it was, with
// the table named.
TEST_F(ExitPassing, AFaultAtEachWriteKeepsNothing)
{
    const struct {
        const char* table;
        const char* write;
        const char* detail;
        const char* when; // the member refused; "" the first write of all
    } faults[] = {
        { "AlunosDependentes", "UPDATE", "AlunosDependentes", "" },
        { "EntradaSaida", "UPDATE", "EntradaSaida", "" },
        { "Turma", "UPDATE", "Turma", "" },
        { "ALUNOS", "UPDATE", "Alunos", "NEW.MATRICULA = '0000000003'" }, // no family to zero first
        { "AlunosAtivos", "UPDATE", "Alunos", "NEW.MATRICULA = '0000000004'" }, // DIEGO's classes emptied
        { "MarkintingOnLine", "INSERT", "MarkintingOnLine", "" },
        { "AlunosInativos", "INSERT", "AlunosInativos", "" },
        { "Armario", "UPDATE", "Armario", "" },
        { "TeleAusentes", "DELETE", "TeleAusentes", "" },
        { "TeleNovos", "DELETE", "TeleNovos", "" },
        { "TeleRetornos", "DELETE", "TeleRetornos", "" },
        { "RECEBE", "INSERT", "Recebe", "" },
        { "AlunosAtivos", "DELETE", "AlunosAtivos", "" },
    };
    const QStringList before = snapshot();
    for (const auto& f : faults) {
        SCOPED_TRACE(f.table);
        messages().clear();
        test::LoggedErrors logged;
        ExitReport r;
        {
            RefuseWrites refused(db(), QString::fromLatin1(f.table), QString::fromLatin1(f.write), QString::fromLatin1(f.when));
            r = runExitPass(db(), pass(ExitPass::Scope::WholePass));
        }
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(messages().shown().size(), 1);
        EXPECT_EQ(messages().shown().value(0).detail, QString::fromLatin1(f.detail));
        EXPECT_EQ(snapshot(), before);
    }
    test::DbTest::schemaChanged();
}

// Stopped between members, the pass keeps what it did.
TEST_F(ExitPassing, StopsBetweenMembers)
{
    ExitPass p = pass(ExitPass::Scope::PerMember);
    p.progress = [](int done) { return done < 2; };
    const ExitReport r = runExitPass(db(), p);
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.examined, 2);
    EXPECT_EQ(numbers("AlunosInativos"), QStringList({ "1" }));
    EXPECT_EQ(numbers("RECEBE"), QStringList({ "1", "2" }));
    EXPECT_EQ(numbers("AlunosAtivos"), QStringList({ "2", "3", "4", "5" }));
}

// Partner-network members by their last access; a setting with decimals
// counts its whole months.
TEST_F(ExitPassing, PartnerNetworkMembersByTheirAccesses)
{
    setting("Sacvar2", "Inativa_Gympass", 1.5);
    db().exec(QStringLiteral("UPDATE AlunosAtivos SET Gympass = 1"));
    insert("Acesso", { { "MATRICULA", number(1) }, { "DATA", QDate(2024, 4, 10) } });
    insert("Acesso", { { "MATRICULA", number(2) }, { "DATA", QDate(2024, 4, 9) } });
    insert("Acesso", { { "MATRICULA", number(3) }, { "DATA", QDate(2024, 5, 2) } });
    ExitPass p = pass(ExitPass::Scope::WholePass);
    EXPECT_EQ(p.rules.Inativa_Gympass, 1);
    const ExitReport r = runExitPass(db(), p);
    EXPECT_FALSE(r.failed);
    // BRUNO paid May, yet has not come in; DIEGO and EVA never came. No fee
    // rule applies to any of them: DIEGO keeps T2 until he leaves.
    EXPECT_EQ(numbers("AlunosAtivos"), QStringList({ "1", "3" }));
    EXPECT_EQ(r.lostClasses, 0);
    EXPECT_EQ(ativos("T1"), 3);
    EXPECT_EQ(date("AlunosInativos", "SAIDA", 2), QStringLiteral("10/05/2024"));
    // Their families are left as they are: only the months rule looks at them.
    EXPECT_EQ(scalar(QStringLiteral("SELECT DESCONTO FROM AlunosDependentes")).toDouble(), 10);
}

// ---------------------------------------------------------------- windows

namespace {

class ExitPassWindows : public ExitPassing {
protected:
    void TearDown() override
    {
        ui::FunctionWindows::global().remove(QStringLiteral("TFRMSAIDAALUNOS"));
        frame::loginServices().inactivation = nullptr;
        window_.reset();
        main_.reset();
        ExitPassing::TearDown();
    }
    frame::TFRMSAPRINCIPAL& openMain()
    {
        EXPECT_TRUE(showMain());
        return *main_;
    }
    // With QV_SCREENS set, the window as the desk sees it, saved there.
    static void screenshot(QWidget& w, const char* name)
    {
        const QByteArray folder = qgetenv("QV_SCREENS");
        if (!folder.isEmpty())
            w.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
    }
    template <typename W> static W* openDialog()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<W*>(w); d && d->isVisible())
                return d;
        return nullptr;
    }
    static QToolButton* button(QWidget& w, const char* name) { return w.findChild<QToolButton*>(QString::fromLatin1(name)); }
};

} // namespace

// The login's monthly run starts by itself a second after the window shows,
// runs once and closes.
TEST_F(ExitPassWindows, TheLoginRunStartsByItselfOnce)
{
    openMain();
    installExitPass(frame::loginServices());
    {
        TFRMINATIVACAOALUNOSAUTOMATICAMENTE w(db(), nullptr);
        w.show();
        test::settle();
        EXPECT_EQ(w.findChild<QTextEdit*>(QStringLiteral("MemoMensagem"))->toPlainText(),
            QStringLiteral("O Aluno que estiver inadimplente no período de 2 mês(es) será inativado ou ficando 5 "
                           "dia(s) perderá a vaga na turma inscrita."));
        EXPECT_EQ(w.findChild<QProgressBar*>(QStringLiteral("PBSAIDA"))->maximum(), 5);
        screenshot(w, "22-inativacaoautomatica.png");
        EXPECT_FALSE(w.hasRun());
        w.close(); // closed before its second: nothing runs
        test::letTimersOf(1000);
        EXPECT_FALSE(w.hasRun());
    }
    EXPECT_EQ(numbers("AlunosInativos"), QStringList());

    QElapsedTimer clock;
    clock.start();
    frame::loginServices().inactivation(main_.get());
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(numbers("AlunosAtivos"), QStringList({ "2", "4" }));
    EXPECT_EQ(openDialog<TFRMINATIVACAOALUNOSAUTOMATICAMENTE>(), nullptr);

    // A finished window does not start again.
    TFRMINATIVACAOALUNOSAUTOMATICAMENTE w(db(), nullptr);
    w.show();
    EXPECT_TRUE(QTest::qWaitFor([&w] { return !w.isVisible(); }, test::kHangMs));
    ASSERT_TRUE(w.hasRun());
    insert("AlunosAtivos", { { "MATRICULA", number(6) }, { "DATA_CADASTRADO", QDate(2023, 1, 15) } });
    w.show();
    w.BBNCONFIRMAClick();
    test::letTimersOf(1000);
    EXPECT_EQ(numbers("AlunosAtivos"), QStringList({ "2", "4", "6" }));
}

// The member window's button: an empty table is told; otherwise the pass
// runs on Confirma, and Retornar stops it between two members.
TEST_F(ExitPassWindows, TheMemberWindowsPassStopsBetweenMembers)
{
    registerExitPassWindows(ui::FunctionWindows::global());
    db().exec(QStringLiteral("DELETE FROM AlunosAtivos"));
    weightsAndMonthlyFee();
    openMain();
    showMemberWindow();
    QToolButton* open = button(*window_, "SBSAIDADEALUNOS");
    ASSERT_TRUE(open->isEnabled());
    open->click();
    EXPECT_EQ(messages().texts(), QStringList { QStringLiteral("Tabela vazia !") });
    EXPECT_EQ(messages().shown().value(0).detail, QStringLiteral("Alunos"));

    reseed();
    bool seen = false;
    QTimer::singleShot(0, window_.get(), [&] {
        TFRMSAIDAALUNOS* w = openDialog<TFRMSAIDAALUNOS>();
        ASSERT_NE(w, nullptr);
        seen = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Inativar Alunos "));
        screenshot(*w, "22-saidaalunos.png");
        auto* bar = w->findChild<QProgressBar*>(QStringLiteral("PBSAIDA"));
        QObject::connect(bar, &QProgressBar::valueChanged, w, [w](int done) {
            if (done == 2)
                QTimer::singleShot(0, w, [w] { button(*w, "BBNCANCELA")->click(); });
        });
        button(*w, "BBNCONFIRMA")->click();
    });
    open->click();
    ASSERT_TRUE(seen);
    EXPECT_EQ(openDialog<TFRMSAIDAALUNOS>(), nullptr);
    EXPECT_EQ(numbers("AlunosInativos"), QStringList({ "1" }));
    EXPECT_EQ(numbers("AlunosAtivos"), QStringList({ "2", "3", "4", "5" }));
    // The member window reads its list again.
    EXPECT_EQ(window_->current().value(QStringLiteral("MATRICULA")).toString(), number(2));
}

// With no register yet the day of the rules is today: members up to date
// stay, whatever the days rule.
TEST_F(ExitPassWindows, NoRegisterMeansToday)
{
    db().exec(QStringLiteral("DELETE FROM Caixa"));
    setting("Sacvar", "INATIVA_POR_DIA", 10);
    ClockOverride today(QDate(2024, 5, 14));
    TFRMSAIDAALUNOS w(db(), nullptr);
    w.show();
    test::settle();
    EXPECT_EQ(w.referenceDay(), QDate(2024, 5, 14));
    button(w, "BBNCONFIRMA")->click();
    EXPECT_TRUE(w.hasRun());
    EXPECT_FALSE(w.isVisible());
    // ANA, CARLA and EVA owe April; DIEGO is 9 days late of 10.
    EXPECT_EQ(numbers("AlunosAtivos"), QStringList({ "2", "4" }));
    EXPECT_EQ(date("AlunosInativos", "SAIDA", 1), QStringLiteral("14/05/2024"));
}

} // namespace inactivation_dbtest
