/*
 * Builds the program's tables of menu entries and rights, from lists given in code and from JSON
 * files, and checks that they fit together. For each file a reader turns the JSON objects into
 * declarations, names already read from a file are refused, and the rest go into lists kept sorted
 * by place. The declarations hold bare character pointers, and the texts read from files live in a
 * store that belongs to the same object. The cross-check comes last, after the files are read and
 * the window factories added, because it looks up both. Mistakes are thrown as std::logic_error.
 */
#include "platform/ui/functionwindows.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLatin1String>
#include <algorithm>
#include <optional>
#include <stdexcept>

namespace qv::ui {
namespace {

// Puts each declaration at its place, in place of one with the same name.
template <typename T, typename Name> void declare(QList<T>& list, const QList<T>& declared, Name name, const char* what)
{
    for (const T& d : declared) {
        // The old declaration goes before the search, so one declared again at its own place does
        // not clash with itself.
        list.removeIf([&](const T& x) { return QLatin1String(name(x)) == QLatin1String(name(d)); });
        // The binary search relies on the list being sorted by place, which inserting here
        // preserves. With places 10, 20 and 40, a new 30 lands before 40, while a new 20 under
        // another name finds the existing 20 and is refused.
        const auto at = std::lower_bound(list.begin(), list.end(), d.place, [](const T& x, int p) { return x.place < p; });
        if (at != list.end() && at->place == d.place)
            throw std::logic_error(std::string(what) + " " + name(d) + " declared at the place of " + name(*at));
        list.insert(at, d);
    }
}

// Reads one functions.json: an object of "entries" and "rights", each a list
// of objects whose keys are the fields' names; a field left out takes the
// value most declarations have. Anything else is a mistake, refused at once.
class DeclarationReader {
public:
    // The text store is held by reference and has to outlive the reader; the file name is kept for
    // the refusals.
    DeclarationReader(const QString& file, std::deque<QByteArray>& texts)
        : file_(file)
        , texts_(texts)
    {
    }

    QList<MenuEntry> entries(const QJsonArray& list)
    {
        QList<MenuEntry> out;
        for (const QJsonValue& v : list) {
            // The helpers below read their keys from o_, so it is set before any of them runs. A
            // list element that is not an object becomes an empty one and is refused for lacking
            // its place.
            o_ = v.toObject();
            check({ "place", "bar", "path", "item", "right", "window", "mode", "counted", "title", "flags", "alsoDisables",
                "target", "note" });
            MenuEntry e {};
            e.place = number("place");
            // The index found is cast to the enum, so these names must stay in the enum's order:
            // "Retaguarda" is index 1, Bar::Retaguarda. The empty default matches no name, which
            // makes the key required.
            e.bar = Bar(pick("bar", { "Principal", "Retaguarda", "Atalho" }, ""));
            e.path = text("path", true);
            e.item = text("item", true);
            e.right = text("right");
            e.window = text("window");
            e.mode = MenuEntry::Mode(pick("mode", { "Child", "Modal", "Submenu", "Alias", "Special" }, "Child"));
            e.counted = boolean("counted", true);
            e.title = text("title");
            e.flags = flags();
            e.alsoDisables = text("alsoDisables");
            e.target = text("target");
            out << e;
        }
        return out;
    }

    QList<RightDef> rights(const QJsonArray& list)
    {
        QList<RightDef> out;
        for (const QJsonValue& v : list) {
            o_ = v.toObject();
            check({ "place", "column", "caption", "menu", "page", "subpage", "group", "guards", "grantedTo", "unicode",
                "addedByUpgrade" });
            RightDef r {};
            r.place = number("place");
            r.column = text("column", true);
            r.caption = text("caption", true);
            r.menu = text("menu", true);
            r.page = text("page", true);
            r.subpage = text("subpage");
            r.group = text("group");
            r.guards = text("guards", true);
            // A bit mask of user types: 5 would be 1 + 4, administrator and receptionist. Left
            // out, it grants the right to administrators only.
            r.grantedTo = unsigned(number("grantedTo", 1));
            r.unicode = boolean("unicode", true);
            r.addedByUpgrade = number("addedByUpgrade", 0);
            out << r;
        }
        return out;
    }

    // Puts the file's name before the reason. It does not return, so the callers carry on below it
    // as if the value were good.
    [[noreturn]] void refuse(const QString& why) const
    {
        throw std::logic_error(QStringLiteral("%1: %2").arg(file_, why).toStdString());
    }

private:
    using Bar = MenuEntry::Bar;

    void check(std::initializer_list<const char*> known) const
    {
        // Catches a misspelt optional key, which would otherwise quietly take its default.
        for (const QString& key : o_.keys())
            if (std::none_of(known.begin(), known.end(), [&](const char* k) { return key == QLatin1String(k); }))
                refuse(QStringLiteral("unknown field %1").arg(key));
    }

    // A whole number not below 0; a key left out takes otherwise, unless it has none.
    int number(const char* key, std::optional<int> otherwise = std::nullopt) const
    {
        const QJsonValue v = o_.value(QLatin1String(key));
        if (v.isUndefined() && otherwise)
            return *otherwise;
        // toInt() gives 0 for a number that is not whole or does not fit an int, so 2.5 is
        // compared with 0 and refused; -3 passes that test and fails the last one.
        if (!v.isDouble() || v.toDouble() != double(v.toInt()) || v.toInt() < 0)
            refuse(QStringLiteral("%1 is not a whole number").arg(QLatin1String(key)));
        return v.toInt();
    }

    bool boolean(const char* key, bool otherwise) const
    {
        const QJsonValue v = o_.value(QLatin1String(key));
        if (v.isUndefined())
            return otherwise;
        if (!v.isBool())
            refuse(QStringLiteral("%1 is not true or false").arg(QLatin1String(key)));
        return v.toBool();
    }

    // The declaration's own copy, kept as long as the declarations are.
    const char* text(const char* key, bool required = false)
    {
        const QJsonValue v = o_.value(QLatin1String(key));
        if ((required && !v.isString()) || !(v.isString() || v.isUndefined()))
            refuse(QStringLiteral("%1 is not a text").arg(QLatin1String(key)));
        // A deque does not move its elements when one is added at the end, so pointers handed out
        // earlier stay valid; a vector could break them. A key left out gives "", not null, which
        // later tests for an empty name rely on.
        texts_.push_back(v.toString().toUtf8());
        return texts_.back().constData();
    }

    int pick(const char* key, std::initializer_list<const char*> names, const char* otherwise) const
    {
        const QJsonValue v = o_.value(QLatin1String(key));
        if (!v.isUndefined() && !v.isString())
            refuse(QStringLiteral("%1 is not a text").arg(QLatin1String(key)));
        // The default goes through the same search as a given name, so it must be one of the names
        // unless the key is required.
        const QString name = v.toString(QLatin1String(otherwise));
        const auto at = std::find_if(names.begin(), names.end(), [&](const char* n) { return name == QLatin1String(n); });
        if (at == names.end())
            refuse(QStringLiteral("%1 \"%2\" is none of its kinds").arg(QLatin1String(key), name));
        return int(at - names.begin());
    }

    unsigned flags() const
    {
        static const QHash<QString, MenuEntry::Flag> byName { { QStringLiteral("KeepEnabled"), MenuEntry::KeepEnabled },
            { QStringLiteral("NewEachTime"), MenuEntry::NewEachTime }, { QStringLiteral("Hourglass"), MenuEntry::Hourglass },
            { QStringLiteral("StopsTimer"), MenuEntry::StopsTimer },
            { QStringLiteral("NeedsAvaliacao"), MenuEntry::NeedsAvaliacao },
            { QStringLiteral("NeedsExercicio"), MenuEntry::NeedsExercicio },
            { QStringLiteral("NeedsPortal"), MenuEntry::NeedsPortal }, { QStringLiteral("Invisible"), MenuEntry::Invisible },
            { QStringLiteral("BackOfficeOnly"), MenuEntry::BackOfficeOnly },
            { QStringLiteral("ItemByWindow"), MenuEntry::ItemByWindow } };
        const QJsonValue v = o_.value(QLatin1String("flags"));
        if (!v.isUndefined() && !v.isArray())
            refuse(QStringLiteral("flags is not a list"));
        unsigned out = 0;
        for (const QJsonValue& f : v.toArray()) {
            const auto it = byName.constFind(f.toString());
            if (it == byName.constEnd())
                refuse(QStringLiteral("no flag %1").arg(f.toString()));
            // ["KeepEnabled", "Hourglass"] gives 1 | 4 = 5; a flag listed twice changes nothing.
            out |= it.value();
        }
        return out;
    }

    QString file_;
    std::deque<QByteArray>& texts_;
    QJsonObject o_;
};

} // namespace

FunctionWindows& FunctionWindows::global()
{
    // Built at the first call, so code running during static initialisation can already register
    // with it.
    static FunctionWindows windows;
    return windows;
}

void FunctionWindows::declareEntries(const QList<MenuEntry>& entries)
{
    // Only the pointers are copied into the list, so the texts behind them must live as long as it
    // does, as string literals do.
    declare(
        entries_, entries, [](const MenuEntry& e) { return e.item; }, "menu entry");
}

void FunctionWindows::declareRights(const QList<RightDef>& rights)
{
    declare(
        rights_, rights, [](const RightDef& r) { return r.column; }, "right");
}

void FunctionWindows::declareFrom(const QString& folder)
{
    const QDir dir(folder);
    // Read in name order, so a clash between two files is reported against the same one at each
    // start.
    for (const QString& name : dir.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        // Made before the file is opened, so that a failure to open can already be refused by
        // name.
        DeclarationReader reader(f.fileName(), texts_);
        if (!f.open(QIODevice::ReadOnly))
            reader.refuse(QStringLiteral("cannot be read"));
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
        if (!doc.isObject())
            reader.refuse(error.errorString());
        for (const QString& key : doc.object().keys())
            if (key != QLatin1String("entries") && key != QLatin1String("rights"))
                reader.refuse(QStringLiteral("unknown list %1").arg(key));
        const QList<MenuEntry> entries = reader.entries(doc.object().value(QLatin1String("entries")).toArray());
        const QList<RightDef> rights = reader.rights(doc.object().value(QLatin1String("rights")).toArray());
        // A second declaration of a name would silently replace the first.
        const auto once = [&](QHash<QString, QString>& seen, const QString& what, const char* name) {
            const QString key = QString::fromUtf8(name);
            if (const auto it = seen.constFind(key); it != seen.constEnd())
                reader.refuse(QStringLiteral("%1 %2 is declared again (also in %3)").arg(what, key, it.value()));
            // These maps outlast the call, so reading the same folder a second time is refused at
            // its first repeated name. Declarations made directly in code are not recorded here,
            // and a file may replace them.
            seen.insert(key, f.fileName());
        };
        for (const MenuEntry& e : entries)
            once(entryFiles_, QStringLiteral("menu entry"), e.item);
        for (const RightDef& r : rights)
            once(rightFiles_, QStringLiteral("right"), r.column);
        // A clash of places is thrown without the file's name, so it is caught and thrown again
        // with it. What was declared before the clash stays in the lists.
        try {
            declareEntries(entries);
            declareRights(rights);
        } catch (const std::logic_error& e) {
            reader.refuse(QString::fromUtf8(e.what()));
        }
    }
}

void FunctionWindows::checkDeclarations() const
{
    // An entry declared in code has no file on record and is reported as "a registration".
    const auto fileOf
        = [this](const MenuEntry& e) { return entryFiles_.value(QString::fromUtf8(e.item), QStringLiteral("a registration")); };
    for (const MenuEntry& e : entries_) {
        const QString right = QString::fromUtf8(e.right);
        // An empty right means the entry is unguarded and skips the search. The first entry that
        // fails ends the check.
        if (!right.isEmpty() && std::none_of(rights_.cbegin(), rights_.cend(), [&](const RightDef& r) {
                return right == QString::fromUtf8(r.column);
            }))
            throw std::logic_error(QStringLiteral("%1: menu entry %2 is guarded by right %3, which no file declares")
                                       .arg(fileOf(e), QString::fromUtf8(e.item), right)
                                       .toStdString());
        const QString window = QString::fromUtf8(e.window);
        if (!window.isEmpty() && !factories_.contains(window))
            throw std::logic_error(QStringLiteral("%1: menu entry %2 opens window %3, which no code registers")
                                       .arg(fileOf(e), QString::fromUtf8(e.item), window)
                                       .toStdString());
    }
}

} // namespace qv::ui
