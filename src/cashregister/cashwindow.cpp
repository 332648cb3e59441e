#include "cashregister/cashwindow.h"

#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/db/connection.h"
#include "platform/ui/helpwindow.h"
#include "shell/functionwindows.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace qv::cashregister {

CashWindow::CashWindow(shell::WindowContext& context, const QString& windowClass, const QString& caption)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), main_(context.main), db_(context.db)
{
    setObjectName(windowClass);
    setWindowTitle(caption);
}

bool CashWindow::openTables(const QList<QPair<QString, QString>>& tables)
{
    for (const auto& [table, detail] : tables) {
        try {
            db::Query q(db_, QStringLiteral("SELECT * FROM %1").arg(table) + db_.dialect().limit(1));
            q.exec();
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
            MENSAGEM(kInfo, MENSAGENS(64), detail);
            return false;
        }
    }
    return true;
}

void CashWindow::closeLater() { QTimer::singleShot(0, this, &QDialog::reject); }

QPushButton* CashWindow::addButton(const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

QToolButton* CashWindow::printerIndicator()
{
    auto* b = new QToolButton(this);
    b->setObjectName(QStringLiteral("SBIMPRESSORA"));
    b->setText(QStringLiteral("Impressora Local"));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setVisible(!globals().NOME_IMPRESSORA.isEmpty());
    return b;
}

void CashWindow::showHelp(const QString& windowClass, const QString& caption, const QString& heading, const QStringList& lines)
{
    ui::HelpWindow help(windowClass, caption, heading, lines, this);
    help.exec();
}

QLabel* CashWindow::amountLabel(QGridLayout* grid, int row, int column, const QString& caption, const QString& name)
{
    grid->addWidget(new QLabel(caption, this), row, column);
    auto* value = new QLabel(this);
    value->setObjectName(name);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setFrameShape(QFrame::Panel);
    value->setFrameShadow(QFrame::Sunken);
    value->setMinimumWidth(90);
    grid->addWidget(value, row, column + 1);
    return value;
}

} // namespace qv::cashregister
