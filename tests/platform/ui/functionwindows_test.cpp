#include "platform/ui/functionwindows.h"

#include <gtest/gtest.h>
#include <stdexcept>

// Its own namespace: the folder's test files are compiled together.
namespace functionwindows_test {

namespace {

using qv::ui::FunctionWindows;
using qv::ui::MenuEntry;
using qv::ui::RightDef;

MenuEntry entry(int place, const char* item)
{
    return { place, MenuEntry::Bar::Principal, "Cadastro|X", item, "", "", MenuEntry::Mode::Child, true, "", 0, "", "" };
}

RightDef right(int place, const char* column)
{
    return { place, column, "", "Principal", "Cadastro", "", "", "", 1, true, 0 };
}

QStringList items(const FunctionWindows& w)
{
    QStringList out;
    for (const MenuEntry& e : w.entries())
        out << QString::fromLatin1(e.item);
    return out;
}

QStringList columns(const FunctionWindows& w)
{
    QStringList out;
    for (const RightDef& r : w.rights())
        out << QString::fromLatin1(r.column) + u'@' + QString::number(r.place);
    return out;
}

// Declarations come from many registrations in any order; what the frame
// reads is in the order of their places.
TEST(FunctionWindowsDeclarations, EntriesAndRightsStandInTheOrderOfTheirPlaces)
{
    FunctionWindows w;
    w.declareEntries({ entry(30, "C"), entry(10, "A") });
    w.declareEntries({ entry(20, "B"), entry(40, "D") });
    EXPECT_EQ(items(w), (QStringList { "A", "B", "C", "D" }));
    w.declareRights({ right(20, "R2") });
    w.declareRights({ right(30, "R3"), right(10, "R1") });
    EXPECT_EQ(columns(w), (QStringList { "R1@10", "R2@20", "R3@30" }));
}

// A registration run again leaves one declaration of each, at its place now.
TEST(FunctionWindowsDeclarations, DeclaredAgainReplaces)
{
    FunctionWindows w;
    w.declareEntries({ entry(10, "A"), entry(20, "B") });
    w.declareEntries({ entry(10, "A"), entry(20, "B") });
    EXPECT_EQ(items(w), (QStringList { "A", "B" }));
    w.declareEntries({ entry(30, "A") });
    EXPECT_EQ(items(w), (QStringList { "B", "A" }));
    w.declareRights({ right(10, "R1"), right(20, "R2") });
    w.declareRights({ right(5, "R2") });
    EXPECT_EQ(columns(w), (QStringList { "R2@5", "R1@10" }));
}

// Two declarations at one place would leave the order to chance.
TEST(FunctionWindowsDeclarations, TwoAtOnePlaceAreRefused)
{
    FunctionWindows w;
    w.declareEntries({ entry(10, "A") });
    EXPECT_THROW(w.declareEntries({ entry(10, "B") }), std::logic_error);
    EXPECT_EQ(items(w), (QStringList { "A" }));
    w.declareRights({ right(10, "R1") });
    EXPECT_THROW(w.declareRights({ right(10, "R2") }), std::logic_error);
    EXPECT_EQ(columns(w), (QStringList { "R1@10" }));
}

} // namespace

} // namespace functionwindows_test
