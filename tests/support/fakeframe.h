#pragma once
// A stand-in for the main window where a test needs only what the subsystems
// ask of the frame: it records the items, panels and entries asked for.
#include "core/globals.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/userstable.h"

#include <QHash>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace qv::test {

class FakeFrame : public ui::FrameServices {
public:
    explicit FakeFrame(db::Connection* db = nullptr, db::Connection* portal = nullptr)
        : db_(db)
        , portal_(portal)
        , users_([this] { return db_; })
    {
    }

    QWidget* frameWidget() override { return &window_; }
    db::Connection* ADOConnectionQuorvale() const override { return db_; }
    db::Connection* ADOConnectionMirrowick() const override { return portal_; }
    void releaseConnections() override { db_ = portal_ = nullptr; }
    QTimer* Timer1() const override { return nullptr; }

    ui::UsersTable& TBLUSUARIOS() override { return users_; }
    void MUDA_USUARIO() override { ++switches; }
    // As the frame's, the return closes one of the windows it counts.
    bool VOLTA_USUARIO() override
    {
        ++returns;
        --globals().JANELAS_ABERTAS;
        return true;
    }
    void SBMUDAUSUARIOClick() override { ++userChanges; }

    void openEntry(const QString& item) override
    {
        entries << item;
        if (onEntry)
            onEntry(item);
    }
    QWidget* openWindow(const QString& windowClass) const override { return windows.value(windowClass); }
    void bringToFront(QWidget* window) override { fronted << window; }
    void startCompanion(const QString& fileName) override { companions << fileName; }

    QAction* menuItem(const QString&) const override { return nullptr; }
    void setItemEnabled(const QString& name, bool enabled) override { this->enabled[name] = enabled; }
    bool isItemAvailable(const QString& name) const override { return available.value(name); }
    void setItemAvailable(const QString& name, bool offered) override { available[name] = offered; }
    void setProductivityCaption(bool perReceptionist) override { productivityPerReceptionist = perReceptionist; }

    QString panelText(int panel) const override { return panels.value(panel); }
    void setPanelText(int panel, const QString& text) override { panels[panel] = text; }

    // What was asked, for the test to read.
    QHash<QString, bool> enabled;
    QHash<QString, bool> available;
    QHash<int, QString> panels;
    QStringList entries;
    QStringList companions;
    QList<QWidget*> fronted;
    QHash<QString, QWidget*> windows; // the windows "open", by class
    std::function<void(const QString&)> onEntry;
    bool productivityPerReceptionist = false;
    int switches = 0;
    int returns = 0;
    int userChanges = 0;

private:
    db::Connection* db_;
    db::Connection* portal_;
    ui::UsersTable users_;
    QWidget window_;
};

} // namespace qv::test
