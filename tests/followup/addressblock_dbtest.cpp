// The postal code typed in the member, visitor and employee windows: one
// address block, one rule, one reaction to a directory that cannot be read.
#include "core/globals.h"
#include "followup/visitorwindow.h"
#include "frame/mainwindow.h"
#include "members/memberwindow.h"
#include "platform/db/rows.h"
#include "platform/ui/functionwindows.h"
#include "staff/employeewindow.h"
#include "support/dbfixture.h"
#include "support/messages.h"
#include "support/widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <iterator>
#include <tuple>

namespace qv {
// Its own namespace: the folder's test files are compiled together.
namespace addressblock_dbtest {
namespace {

// Opens any of the three windows on a record in edit or insert mode and keeps it in window_, so
// one test body can serve them all.
class AddressBlockTest : public test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        globals().FILIAL_ATUAL = QStringLiteral("01");
        globals().USUARIO_ATUAL = QStringLiteral("99");
        globals().NUMERO_PDR = 1;
        test::messages().clear();
        // The only street in the directory. Its code is stored as eight digits, while the test
        // types it with a hyphen.
        db::insertRow(db(), QStringLiteral("Rj"),
            { { "CEP_LOG", "20040002" }, { "NOME_LOG", "Avenida Presidente Vargas" }, { "TIPO_LOG", "AV" },
                { "BAIRRO", "Centro" }, { "CIDADE", "Rio de Janeiro" }, { "ESTADO", "RJ" } });
    }
    // The order matters: the context refers to the main window, and the open window was built from
    // the context or the database. Each goes before what it depends on, and the database goes
    // last.
    void TearDown() override
    {
        window_.reset();
        context_.reset();
        main_.reset();
        DbTest::TearDown();
    }

public:
    // Call it once per test, since a second call would replace the main window that the first
    // context still refers to. The check is an EXPECT because a fatal assertion cannot be used in
    // a function that returns a value.
    ui::WindowContext& context()
    {
        main_ = std::make_unique<frame::TFRMSAPRINCIPAL>();
        main_->show();
        EXPECT_TRUE(main_->FormShow(&db()));
        context_ = std::make_unique<ui::WindowContext>(ui::WindowContext { *main_, db() });
        return *context_;
    }
    // Each window open on a record being typed, its stored postal code empty.
    void openMember()
    {
        db::insertRow(db(), QStringLiteral("AlunosAtivos"),
            { { "MATRICULA", "0000000001" }, { "NOME", "ANA LIMA" }, { "CONVENIO", "99" }, { "DIA_VENCIMENTO", 10 } });
        db::insertRow(db(), QStringLiteral("ALUNOS"), { { "MATRICULA", "0000000001" }, { "NOME", "ANA LIMA" } });
        auto* w = new members::TFRMALUNOS(context());
        // Ownership is taken at once, so the window is freed even if the assertion below ends the
        // function early.
        window_.reset(w);
        w->show();
        test::settle();
        w->SBALTERARClick();
        ASSERT_EQ(w->windowTitle(), QStringLiteral("ALTERAÇÃO DE ALUNOS"));
    }
    void openVisitor()
    {
        auto* w = new followup::TFRMALUNOSVIS(context());
        window_.reset(w);
        test::activate(*w);
        test::click(*w, "SBINCLUIR");
        ASSERT_EQ(w->windowTitle(), QStringLiteral("INCLUSÃO DE VISITANTE"));
    }
    void openEmployee()
    {
        // This window needs only the database, so main_ and context_ stay empty and resetting them
        // in TearDown does nothing.
        auto* w = new staff::TFRMREFUNCIONARIO(db());
        window_.reset(w);
        test::activate(*w);
        test::click(*w, "SBINCLUIR");
        ASSERT_EQ(w->windowTitle(), QStringLiteral("INCLUSÃO DE FUNCIONÁRIOS"));
    }

protected:
    // Gives null for a name the window lacks, so the three windows must use the same names for the
    // boxes of the address block.
    QLineEdit* edit(const char* name) { return window_->findChild<QLineEdit*>(QString::fromLatin1(name)); }

    std::unique_ptr<frame::TFRMSAPRINCIPAL> main_;
    std::unique_ptr<ui::WindowContext> context_;
    std::unique_ptr<QWidget> window_;
};

struct Window {
    const char* name;
    void (AddressBlockTest::*open)();
    bool keepsCity; // the visitor's city stays when the directory lacks the code
};
// The member pointers are formed outside the class, which is why the open functions have to be
// public.
const Window kWindows[] = { { "TFRMALUNOS", &AddressBlockTest::openMember, false },
    { "TFRMALUNOSVIS", &AddressBlockTest::openVisitor, true }, { "TFRMREFUNCIONARIO", &AddressBlockTest::openEmployee, false } };

struct Case {
    const char* what;
    const char* typed;
    bool unreadable; // the street directory cannot be read
    const char* message; // "" none
    const char* focus;
    // Three states: nullptr means the box keeps the text typed before, "" means it was emptied,
    // and anything else is the new text.
    const char* street; // what the boxes hold afterwards; nullptr: what they held
    const char* district;
    const char* city;
};
// In the known case the directory's street comes back in capitals with ", " added, and the focus
// waits there. With an unknown code it goes to the district instead.
const Case kCases[] = {
    { "ShortCode", "2004", false, "Dado INCORRETO !", "DBEDTCEP", nullptr, nullptr, nullptr },
    { "CodeTheDirectoryLacks", "99999-999", false, "", "DBEDTBAIRRO", "", "", "" },
    { "KnownCode", "20040-002", false, "", "DBEDTENDERECO", "AVENIDA PRESIDENTE VARGAS, ", "CENTRO", "RIO DE JANEIRO" },
    { "DirectoryUnreadable", "20040-002", true, "Abertura de tabela !", "DBEDTCEP", nullptr, nullptr, nullptr },
};

// The two numbers are indexes into kWindows and kCases.
class PostalCode : public AddressBlockTest, public ::testing::WithParamInterface<std::tuple<int, int>> { };

TEST_P(PostalCode, FillsTheAddressAlikeInTheThreeWindows)
{
    const Window& w = kWindows[std::get<0>(GetParam())];
    const Case& c = kCases[std::get<1>(GetParam())];
    (this->*w.open)();
    // A fatal assertion inside the open function leaves only that function, so the test has to
    // stop here by itself.
    if (HasFatalFailure())
        return;
    edit("DBEDTENDERECO")->setText(QStringLiteral("RUA A, 1"));
    edit("DBEDTBAIRRO")->setText(QStringLiteral("LAPA"));
    edit("DBEDTCIDADE")->setText(QStringLiteral("NITERÓI"));
    if (c.unreadable) {
        // The table goes only after the window is open, so the failure comes from looking up the
        // code and not from opening.
        db().exec(QStringLiteral("DROP TABLE Rj"));
        schemaChanged();
    }
    test::messages().clear();
    // Messages are cleared and logging starts only now, so the counts below cover nothing but the
    // key press.
    test::LoggedErrors logged;
    QLineEdit* cep = edit("DBEDTCEP");
    cep->setText(QString::fromLatin1(c.typed));
    cep->setFocus();
    QTest::keyClick(cep, Qt::Key_Return);
    // The unreadable directory is told and logged once, and goes no further.
    EXPECT_EQ(logged.lines().size(), c.unreadable ? 1 : 0) << logged.lines().join(u'|').toStdString();
    EXPECT_EQ(test::messages().texts(), *c.message ? QStringList { QString::fromUtf8(c.message) } : QStringList());
    if (*c.message) {
        EXPECT_EQ(test::messages().shown().last().detail, QStringLiteral("CEP"));
    }
    EXPECT_EQ(test::focused(), QString::fromLatin1(c.focus));
    EXPECT_EQ(edit("DBEDTENDERECO")->text(), c.street ? QString::fromUtf8(c.street) : QStringLiteral("RUA A, 1"));
    EXPECT_EQ(edit("DBEDTBAIRRO")->text(), c.district ? QString::fromUtf8(c.district) : QStringLiteral("LAPA"));
    // The city stays when the case changes nothing, or when the visitor window meets an unknown
    // code. A known code replaces it there too, because its city is not empty.
    const bool cityKept = !c.city || (w.keepsCity && !*c.city);
    EXPECT_EQ(edit("DBEDTCIDADE")->text(), cityKept ? QStringLiteral("NITERÓI") : QString::fromUtf8(c.city));
    // The state is compared only when a street was found; the other cases say nothing about it.
    if (c.street && *c.street) {
        EXPECT_EQ(window_->findChild<QComboBox*>(QStringLiteral("DBCBESTADO"))->currentText(), QStringLiteral("RJ"));
    }
}

// Three windows by four cases give twelve tests, with names such as TFRMALUNOS_ShortCode. The
// ranges follow the table sizes, so a new row is run without a change here, but its name must be
// unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Windows, PostalCode,
    ::testing::Combine(::testing::Range(0, int(std::size(kWindows))), ::testing::Range(0, int(std::size(kCases)))),
    [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
        return std::string(kWindows[std::get<0>(info.param)].name) + "_" + kCases[std::get<1>(info.param)].what;
    });

} // namespace
} // namespace addressblock_dbtest
} // namespace qv
