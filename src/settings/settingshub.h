#pragma once
#include "platform/db/forward.h"
#include "platform/ui/forward.h"
#include "settingsdata/parameterrow.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace qv::settings {

class TFRMREPARAMETRIZACAODOSISTEMA;

// Makes the page a button of the settings window opens, owned by the window.
using HubPageFactory = std::function<QDialog*(TFRMREPARAMETRIZACAODOSISTEMA&)>;

// The pages that are built, by the object name of their button
// ("RGCONTROLE"). A page of another subsystem (the gateway's) adds itself
// here; a button without a page is not offered.
QHash<QString, HubPageFactory>& hubPages();

// Plugs the settings window into its menu entry and its pages into the window.
void registerWindows(ui::FunctionWindows& windows);

// "Configuração do Sistema": one button per settings page. It edits nothing
// itself: it holds the rows of Sacvar and Sacvar2 the pages work on, opens
// them for a page, shows the page modally and closes them again, so that
// every page starts from the rows as stored.
class TFRMREPARAMETRIZACAODOSISTEMA : public QWidget {
public:
    // main: the main window whose items the pages set after a save; null
    // when the window is tried on its own.
    TFRMREPARAMETRIZACAODOSISTEMA(db::Connection& db, ui::FrameServices* main, QWidget* parent = nullptr);
    ~TFRMREPARAMETRIZACAODOSISTEMA() override;

    db::Connection& db() const { return db_; }
    ui::FrameServices* mainWindow() const { return main_; }
    settingsdata::ParameterRow& TBLCONTROLE() { return controle_; }
    settingsdata::ParameterRow& TBLCONTROLE2() { return controle2_; }
    bool tablesOpen() const;

    // Opens what is not open yet, in order; false after telling which table failed.
    bool ABRE_TABELAS();
    // What a button does: opens the tables, shows its page modally, frees it
    // and closes the tables again.
    void openPage(const QString& button);
    // The page shown now, or null.
    QDialog* page() const { return page_; }
    void BBNSAIRClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void closeTables();

    db::Connection& db_;
    ui::FrameServices* main_;
    settingsdata::ParameterRow controle_;
    settingsdata::ParameterRow controle2_;
    bool filialOpen_ = false;
    bool grupoOpen_ = false;
    QPointer<QDialog> page_;
};

} // namespace qv::settings
