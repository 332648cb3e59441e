/*
 * Gives the receipts tests a window on known data and short ways to drive it. SetUp logs in user
 * 99 at workstation 1, opens its register and inserts one member on a 95,00 fee. A test then
 * changes rows or settings through insert, addMember or set, and only afterwards calls open(),
 * which builds the window and runs its FormShow. The other helpers find widgets by object name and
 * click or type into them, so the window's own handlers do the work.
 */
#pragma once
// The receipts window on a fresh database: an open register on workstation 1
// (10/03/2020), a fee type, a plan, an activity and one member.
#include "cashregister/receiptnumbers.h"
#include "core/clock.h"
#include "core/globals.h"
#include "frame/mainwindow.h"
#include "members/alunoscopy.h"
#include "members/memberwindow.h"
#include "members/paidmonths.h"
#include "platform/db/rows.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "receiptnames.h"
#include "receipts/receiptswindow.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace qv::test {

using namespace qv::receipts;

using receiptdesk::reais;

class ReceiptsWindow : public qv::test::DbTest {
protected:
    void SetUp() override
    {
        // The base class goes first: the lines after it already use db().
        DbTest::SetUp();
        ui::installDeskKeys();
        LoginGlobals& g = globals();
        g.NUMERO_PDR = 1;
        g.FILIAL_ATUAL = QStringLiteral("01");
        g.USUARIO_ATUAL = QStringLiteral("99");
        cashregister::ensureSequencialTable(db(), 1);
        openRegister(db(), 1, QDate(2020, 3, 10));
        insert(QStringLiteral("Atividades"), { { "CODIGO", "01" }, { "DESCRICAO", "MUSCULACAO" }, { "VALOR", 80.0 } });
        insert(QStringLiteral("Mensalidades"),
            { { "CODIGO", "001" }, { "DESCRICAO", "MENSAL" }, { "NUMERO", 1 }, { "VALOR", 95.0 } });
        insert(QStringLiteral("Planos"),
            { { "CODIGO", "003" }, { "DESCRICAO", "TRIMESTRAL" }, { "MESES", 3 }, { "NUMERO", 1 }, { "VALOR", 150.0 } });
        insert(QStringLiteral("Convenio"), { { "CODIGO", "05" }, { "DESCRICAO", "EMPRESA" }, { "DESCONTO", 5.0 } });
        addMember(QStringLiteral("0000000123"), QStringLiteral("MARIA DA SILVA"));
    }

    // Static, with the connection and the number as arguments, so that a test can open the
    // register of a second workstation on its own connection.
    static void openRegister(db::Connection& c, int pdr, const QDate& day)
    {
        db::insertRow(c, QStringLiteral("Caixa"),
            { { QStringLiteral("PDR"), pdr }, { QStringLiteral("OPERADOR"), QStringLiteral("01") },
                { QStringLiteral("DATAABERTURA"), day }, { QStringLiteral("ATIVO"), 1 } });
    }

    void insert(const QString& table, const QList<QPair<const char*, QVariant>>& values)
    {
        db::Values v;
        for (const auto& [column, value] : values)
            v.append({ QString::fromLatin1(column), value });
        db::insertRow(db(), table, v);
    }

    // An active member with one activity on the monthly fee 001.
    void addMember(const QString& number, const QString& name, const QList<QPair<const char*, QVariant>>& more = {})
    {
        // The extra columns are appended to this list, not merged into it, so they are meant to be
        // ones absent here, such as SAIDA or PENDENCIA; a column named in both would be listed
        // twice.
        QList<QPair<const char*, QVariant>> row = { { "MATRICULA", number }, { "NOME", name }, { "MODALIDADE", "001" },
            { "PLANOS", "" }, { "CONVENIO", "99" }, { "DESCONTO", 0.0 }, { "DIA_VENCIMENTO", 10 },
            { "DATA_CADASTRADO", QDate(2019, 6, 1) }, { "DATA_NASCIMENTO", QDate(1990, 1, 1) } };
        row += more;
        insert(QStringLiteral("AlunosAtivos"), row);
        insert(QStringLiteral("AlunosAtividades"), { { "MATRICULA", number }, { "ATIVIDADE", "01" } });
    }

    // There is no WHERE, so every row of the table takes the value; a change to one member needs
    // its own UPDATE. The names are spliced into the statement and only the value is bound.
    void set(const char* table, const char* column, const QVariant& value)
    {
        db().exec(QStringLiteral("UPDATE %1 SET %2 = :V").arg(QString::fromLatin1(table), QString::fromLatin1(column)),
            { { QStringLiteral(":V"), value } });
    }

    std::unique_ptr<TFRMRECEBIMENTOS> open(db::Connection& c)
    {
        auto w = std::make_unique<TFRMRECEBIMENTOS>(c);
        // FormShow does the opening and can refuse. A test that wants the refusal has to build the
        // window itself, because this expectation would fail.
        EXPECT_TRUE(w->FormShow());
        w->show();
        return w;
    }
    std::unique_ptr<TFRMRECEBIMENTOS> open() { return open(db()); }

    template <typename T = QWidget> static T* child(QWidget& w, const QString& name)
    {
        auto* c = w.findChild<T*>(name);
        // EXPECT and not ASSERT, which Google Test allows only in functions returning void; after
        // the failure the null pointer is still returned.
        EXPECT_NE(c, nullptr) << name.toStdString();
        return c;
    }
    static QCheckBox* box(QWidget& w, const char* name) { return child<QCheckBox>(w, QString::fromLatin1(name)); }
    static QString editText(QWidget& w) { return child<QLineEdit>(w, QStringLiteral("EDTMATRICULA"))->text(); }

    // The cashier back in the search state with nothing on the receipt.
    static void expectCleared(TFRMRECEBIMENTOS& w)
    {
        EXPECT_TRUE(editText(w).isEmpty());
        EXPECT_TRUE(child(w, QStringLiteral("EDTMATRICULA"))->isEnabled());
        EXPECT_FALSE(child(w, QStringLiteral("GBOPCOES"))->isEnabled());
        EXPECT_FALSE(child(w, QStringLiteral("GBRECEBIMENTOS"))->isVisible());
        EXPECT_TRUE(w.receipt().MATRICULA_ATUAL.isEmpty());
        EXPECT_TRUE(w.receipt().VALOR_TOTAL_RECEBER.isZero());
    }

    // A click near the box's top left corner toggles it as the cashier would: a second call
    // unticks it, and a disabled box stays as it is, whereas setChecked would change it.
    static void tickMonth(QWidget& w, const char* name) { QTest::mouseClick(box(w, name), Qt::LeftButton, {}, QPoint(6, 6)); }
    static QPushButton* button(QWidget& w, const char* name) { return child<QPushButton>(w, QString::fromLatin1(name)); }
    static QString labelText(QWidget& w, const char* name) { return child<QLabel>(w, QString::fromLatin1(name))->text(); }

    // A number typed into a panel's edit key by key, then Enter.
    static void typeAmount(QWidget& w, const char* edit, const QString& text)
    {
        auto* e = child<QLineEdit>(w, QString::fromLatin1(edit));
        e->clear();
        QTest::keyClicks(e, text);
        QTest::keyClick(e, Qt::Key_Return);
    }

    // The member on the plan 003 (150,00) with one month ticked.
    std::unique_ptr<TFRMRECEBIMENTOS> planWithAMonth()
    {
        // The plan has to be on the member before the look-up, which leaves CBPLANO disabled for a
        // member without one. Nothing is confirmed here, so the caller can still adjust the
        // 150,00.
        db().exec(QStringLiteral("UPDATE AlunosAtivos SET PLANOS = '003'"));
        auto w = open();
        qv::test::type(*w, "EDTMATRICULA", QStringLiteral("123"));
        box(*w, "CBPLANO")->setChecked(true);
        tickMonth(*w, "CBABRATUA");
        return w;
    }

    // With QV_SCREENS set, the window as the cashier sees it, saved there.
    static void screenshot(QWidget& w, const char* name)
    {
        const QByteArray folder = qgetenv("QV_SCREENS");
        if (folder.isEmpty())
            return;
        qv::test::settle();
        w.grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QString::fromLatin1(name)));
    }

    // Built with the fixture, ahead of SetUp's writes to the globals, and destroyed after
    // TearDown.
    GlobalsOverride state_;
};

} // namespace qv::test
