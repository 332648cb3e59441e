#pragma once
#include "platform/db/forward.h"

#include <QString>
#include <memory>

namespace qv::ui {

// A window's connection-local scratch table: made as the window opens,
// dropped as it closes (or goes), and made again, empty, on every fresh
// session of the connection meanwhile: each run fills it anew.
class WindowScratchTable {
public:
    WindowScratchTable(db::Connection& c, const QString& name)
        : c_(c)
        , name_(name)
    {
    }
    ~WindowScratchTable();
    WindowScratchTable(const WindowScratchTable&) = delete;
    WindowScratchTable& operator=(const WindowScratchTable&) = delete;
    // False, told "Abertura de tabela !" with its name, when it cannot be made.
    bool create(const db::TableDef& table);
    void drop();

private:
    db::Connection& c_;
    QString name_;
    bool made_ = false;
    std::unique_ptr<db::KeptInSession> kept_;
};

} // namespace qv::ui
