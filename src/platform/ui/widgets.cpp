#include "platform/ui/widgets.h"

#include <QApplication>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace qv::ui {

void upperCaseAsTyped(QLineEdit* e)
{
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t != t.toUpper()) {
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        }
    });
}

QToolButton* glyphButton(QWidget* parent, const QString& name, const QString& hint, QStyle::StandardPixmap glyph)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setText(hint);
    b->setIcon(parent->style()->standardIcon(glyph));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    return b;
}

QTableView* readOnlyGrid(QWidget* parent, const QString& name, const QStringList& heads, QStandardItemModel*& model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    model = new QStandardItemModel(parent);
    model->setHorizontalHeaderLabels(heads);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    return grid;
}

WaitCursor::WaitCursor(bool on) : on_(on)
{
    if (on_)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() { release(); }

void WaitCursor::release()
{
    if (on_)
        QApplication::restoreOverrideCursor();
    on_ = false;
}

} // namespace qv::ui
