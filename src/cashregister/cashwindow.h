#pragma once
#include "core/money.h"

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>

class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace qv::db {
class Connection;
}
namespace qv::shell {
class TFRMSAPRINCIPAL;
struct WindowContext;
}

namespace qv::cashregister {

// An amount as the cash windows show it.
inline QString amountText(const Money& m) { return m.format(QStringLiteral("#,###,##0.00")); }

// What the cash-day windows share: the main window and connection they work
// on, the tables they check when they open, their buttons, the "Impressora
// Local" indicator and their help.
class CashWindow : public QDialog {
    Q_OBJECT
protected:
    CashWindow(shell::WindowContext& context, const QString& windowClass, const QString& caption);

    // Each table with the detail its failure is told by; "Abertura de tabela !"
    // with the first that cannot be read, and false.
    bool openTables(const QList<QPair<QString, QString>>& tables);
    // The window closes itself once the running handler returns.
    void closeLater();
    QPushButton* addButton(const char* name, const QString& caption);
    // "Impressora Local": a flat indicator, shown when a receipt printer is named.
    QToolButton* printerIndicator();
    void showHelp(const QString& windowClass, const QString& caption, const QString& heading, const QStringList& lines);
    // An amount label of the window, by its object name.
    QLabel* amountLabel(QGridLayout* grid, int row, int column, const QString& caption, const QString& name);

    shell::TFRMSAPRINCIPAL& main_;
    db::Connection& db_;
};

} // namespace qv::cashregister
