#include "platform/ui/functionwindows.h"

#include <QLatin1String>
#include <algorithm>
#include <stdexcept>

namespace qv::ui {
namespace {

// Puts each declaration at its place, in place of one with the same name.
template <typename T, typename Name> void declare(QList<T>& list, std::initializer_list<T> declared, Name name, const char* what)
{
    for (const T& d : declared) {
        list.removeIf([&](const T& x) { return QLatin1String(name(x)) == QLatin1String(name(d)); });
        const auto at = std::lower_bound(list.begin(), list.end(), d.place, [](const T& x, int p) { return x.place < p; });
        if (at != list.end() && at->place == d.place)
            throw std::logic_error(std::string(what) + " " + name(d) + " declared at the place of " + name(*at));
        list.insert(at, d);
    }
}

} // namespace

FunctionWindows& FunctionWindows::global()
{
    static FunctionWindows windows;
    return windows;
}

void FunctionWindows::declareEntries(std::initializer_list<MenuEntry> entries)
{
    declare(
        entries_, entries, [](const MenuEntry& e) { return e.item; }, "menu entry");
}

void FunctionWindows::declareRights(std::initializer_list<RightDef> rights)
{
    declare(
        rights_, rights, [](const RightDef& r) { return r.column; }, "right");
}

} // namespace qv::ui
