#pragma once
#include "platform/db/forward.h"

#include <QString>

namespace qv::ui {

// A window's connection-local scratch table: made as the window opens,
// dropped as it closes (or goes).
class WindowScratchTable {
public:
    WindowScratchTable(db::Connection& c, const QString& name)
        : c_(c)
        , name_(name)
    {
    }
    ~WindowScratchTable() { drop(); }
    WindowScratchTable(const WindowScratchTable&) = delete;
    WindowScratchTable& operator=(const WindowScratchTable&) = delete;
    // False, told "Abertura de tabela !" with its name, when it cannot be made.
    bool create(const db::TableDef& table);
    void drop();

private:
    db::Connection& c_;
    QString name_;
    bool made_ = false;
};

} // namespace qv::ui
