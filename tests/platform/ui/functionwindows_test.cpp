#include "platform/ui/functionwindows.h"

#include <QFile>
#include <QTemporaryDir>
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

// A folder's file: what it leaves out takes the usual value.
TEST(FunctionWindowsDeclarations, AFolderFileFillsWhatItLeavesOut)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("x.json")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"entries": [
        {"place": 20, "bar": "Atalho", "path": "Novidades", "item": "SB", "window": "W", "mode": "Modal", "counted": false,
         "flags": ["Hourglass", "NewEachTime"], "note": "for the reader"},
        {"place": 10, "bar": "Retaguarda", "path": "Financeiro|Devolução", "item": "MN", "right": "F_X", "title": "DEVOLUÇÃO"}],
      "rights": [{"place": 5, "column": "F_X", "caption": "Devolução", "menu": "Retaguarda", "page": "Financeiro",
         "guards": "menu Financeiro"}]})");
    f.close();
    FunctionWindows w;
    w.declareFrom(dir.path());
    ASSERT_EQ(items(w), (QStringList { "MN", "SB" }));
    const MenuEntry& mn = w.entries()[0];
    EXPECT_EQ(mn.bar, MenuEntry::Bar::Retaguarda);
    EXPECT_EQ(QString::fromUtf8(mn.path), QStringLiteral("Financeiro|Devolução"));
    EXPECT_EQ(QString::fromUtf8(mn.title), QStringLiteral("DEVOLUÇÃO"));
    EXPECT_EQ(mn.mode, MenuEntry::Mode::Child);
    EXPECT_TRUE(mn.counted);
    EXPECT_EQ(mn.flags, 0u);
    EXPECT_STREQ(mn.window, "");
    EXPECT_STREQ(mn.target, "");
    const MenuEntry& sb = w.entries()[1];
    EXPECT_EQ(sb.mode, MenuEntry::Mode::Modal);
    EXPECT_FALSE(sb.counted);
    EXPECT_EQ(sb.flags, unsigned(MenuEntry::Hourglass | MenuEntry::NewEachTime));
    ASSERT_EQ(w.rights().size(), 1);
    const RightDef& r = w.rights()[0];
    EXPECT_STREQ(r.subpage, "");
    EXPECT_EQ(r.grantedTo, 1u);
    EXPECT_TRUE(r.unicode);
    EXPECT_EQ(r.addedByUpgrade, 0);
}

// A mistake in a folder's file stops the start, naming the file, rather than
// leaving a menu entry or a right out.
TEST(FunctionWindowsDeclarations, AMistakeInAFolderFileIsRefused)
{
    const char* entry = R"({"place": 10, "bar": "Principal", "path": "Cadastro|X", "item": "A")";
    const QList<QByteArray> wrong {
        QByteArray("{\"entries\": [") + entry + ", \"colour\": \"red\"}]}", // a key it does not know
        QByteArray("{\"entries\": [") + entry + ", \"mode\": \"Window\"}]}", // a mode that is none
        QByteArray("{\"entries\": [") + entry + ", \"flags\": [\"Blinks\"]}]}", // a flag that is none
        QByteArray(R"({"entries": [{"place": 10, "bar": "Principal", "path": "Cadastro|X"}]})"), // no item
        QByteArray(R"({"entries": [{"place": "10", "bar": "Principal", "path": "Cadastro|X", "item": "A"}]})"),
        QByteArray(R"({"rights": [{"place": 5, "column": "F_X"}]})"), // a right without its texts
        QByteArray(R"({"menus": []})"),
        QByteArray(R"({"entries": [)"),
        // Values of the wrong kind, which would otherwise take the usual value.
        QByteArray("{\"entries\": [") + entry + ", \"counted\": \"false\"}]}",
        QByteArray("{\"entries\": [") + entry + ", \"flags\": \"Hourglass\"}]}",
        QByteArray("{\"entries\": [") + entry + ", \"mode\": 1}]}",
        QByteArray(R"({"rights": [{"place": 5, "column": "F_X", "caption": "X", "menu": "Retaguarda", "page": "P",
            "guards": "g", "grantedTo": "0"}]})"),
        QByteArray(R"({"rights": [{"place": 5, "column": "F_X", "caption": "X", "menu": "Retaguarda", "page": "P",
            "guards": "g", "unicode": "yes"}]})"),
        QByteArray(R"({"rights": [{"place": 5, "column": "F_X", "caption": "X", "menu": "Retaguarda", "page": "P",
            "guards": "g", "addedByUpgrade": 6.5}]})"),
        // One item or right declared twice in one file.
        QByteArray("{\"entries\": [") + entry + "}, {\"place\": 20, \"bar\": \"Principal\", \"path\": \"Y\", \"item\": \"A\"}]}",
        QByteArray(R"({"rights": [{"place": 5, "column": "F_X", "caption": "X", "menu": "Retaguarda", "page": "P", "guards": "g"},
            {"place": 6, "column": "F_X", "caption": "Y", "menu": "Retaguarda", "page": "P", "guards": "g"}]})"),
    };
    for (const QByteArray& text : wrong) {
        QTemporaryDir dir;
        QFile f(dir.filePath(QStringLiteral("x.json")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        FunctionWindows w;
        try {
            w.declareFrom(dir.path());
            ADD_FAILURE() << "taken: " << text.constData();
        } catch (const std::logic_error& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("x.json"))) << e.what();
        }
        EXPECT_TRUE(w.entries().isEmpty()) << text.constData();
    }
}

// Across the folders' files: an item or a right declared in two files, an
// entry guarded by a right no file declares, an entry opening a window no
// code registers, two entries at one place. Each stops the start naming the file.
TEST(FunctionWindowsDeclarations, WhatTheFilesDeclareTogetherIsChecked)
{
    const QByteArray first = R"({"entries": [{"place": 10, "bar": "Principal", "path": "Cadastro|X", "item": "A",
        "right": "F_X", "window": "TFRMX"}],
      "rights": [{"place": 5, "column": "F_X", "caption": "X", "menu": "Principal", "page": "Cadastro", "guards": "menu X"}]})";
    const struct {
        const char* what;
        QByteArray second; // y.json, read after x.json
        bool registered; // the window TFRMX has its factory
        const char* file; // the file named; null: taken
    } cases[] = {
        { "both sound", R"({"entries": [{"place": 20, "bar": "Principal", "path": "Cadastro|Y", "item": "B"}]})", true, nullptr },
        { "an item declared in two files",
            R"({"entries": [{"place": 20, "bar": "Principal", "path": "Cadastro|Y", "item": "A"}]})", true, "y.json" },
        { "a right declared in two files",
            R"({"rights": [{"place": 6, "column": "F_X", "caption": "Y", "menu": "Principal", "page": "Cadastro",
                "guards": "menu Y"}]})",
            true, "y.json" },
        { "a right no file declares",
            R"({"entries": [{"place": 20, "bar": "Principal", "path": "Cadastro|Y", "item": "B", "right": "F_Y"}]})", true,
            "y.json" },
        { "a window no code registers", R"({"entries": []})", false, "x.json" },
        { "two at one place in two files",
            R"({"entries": [{"place": 10, "bar": "Principal", "path": "Cadastro|Y", "item": "B"}]})", true, "y.json" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        for (const auto& [name, text] : { std::pair { "x.json", first }, std::pair { "y.json", c.second } }) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        FunctionWindows w;
        if (c.registered)
            w.add(QStringLiteral("TFRMX"), [](qv::ui::WindowContext&) { return nullptr; });
        try {
            w.declareFrom(dir.path());
            w.checkDeclarations();
            EXPECT_EQ(c.file, nullptr) << "taken";
        } catch (const std::logic_error& e) {
            ASSERT_NE(c.file, nullptr) << e.what();
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromLatin1(c.file))) << e.what();
        }
    }
}

} // namespace

} // namespace functionwindows_test
