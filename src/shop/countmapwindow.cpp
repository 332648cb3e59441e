/*
 * Lets the user pick one product group, or all of them, and runs the stock count sheet for that
 * choice. The constructor only builds the widgets; FormShow then fills the group list, and the
 * opener registered at the end hands out a window only if that worked. A report button passes its
 * letter to VIDEO_IMPRESSORA, which gives the chosen code and its label text to countMapDocument.
 */
#include "shop/countmapwindow.h"

#include "core/messages.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/messagebox.h"
#include "shop/countmap.h"
#include "shop/grouppicker.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QToolButton>

namespace qv::shop {

TFRMRELISTAGEM::TFRMRELISTAGEM(db::Connection& c, QWidget* parent)
    : QWidget(parent, Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMRELISTAGEM"));
    setWindowTitle(QStringLiteral("Mapa Contagem de Estoque"));
    auto* main = new QHBoxLayout(this);
    auto* left = new QGridLayout;
    group_ = groupChoice(this, QStringLiteral("LBLGRUPO"));
    left->addWidget(new QLabel(QStringLiteral("Grupo"), this), 0, 0);
    left->addWidget(group_->edit(), 0, 1);
    left->addWidget(group_->label(), 0, 2);
    left->addWidget(group_->grid(), 1, 0, 1, 3);
    left->setColumnStretch(2, 1);
    main->addLayout(left, 1);
    buttons_ = reportwindow::reportButtons(this, QStringLiteral("Imprime"));
    main->addLayout(buttons_.column());
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
    resize(460, 300);
}

bool TFRMRELISTAGEM::FormShow()
{
    if (!ui::openTables({ { QStringLiteral("Grupo"), [this] { loadGroups(*group_, db_); } } }))
        return false;
    group_->grid()->setFocus();
    return true;
}

void TFRMRELISTAGEM::VIDEO_IMPRESSORA(const QString& kind)
{
    // Taken before the report runs, so the sheet is built from the choice as it stood at the
    // click. The lambda holds both by reference, so they are valid only during this call.
    const QString code = group_->code();
    const QString text = group_->description();
    // Turns null if the window is destroyed while the report runs; the focus line below would
    // otherwise touch a deleted member.
    const QPointer<TFRMRELISTAGEM> self(this);
    reportwindow::runReport(this, kind, { buttons_.runButtons(), QStringLiteral("Mapa Contagem de Estoque") },
        [&] { return countMapDocument(db_, code, text); });
    if (self)
        buttons_.video->setFocus();
}

void registerCountMapWindow(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMRELISTAGEM"), [](ui::WindowContext& c) -> QWidget* {
        auto* w = new TFRMRELISTAGEM(c.db);
        // The window has no parent yet, so a failed one must be deleted here or it would leak.
        if (!w->FormShow()) {
            delete w;
            return nullptr;
        }
        return w;
    });
}

} // namespace qv::shop
