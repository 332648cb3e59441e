#include "platform/ui/helpwindow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace qv::ui {

HelpWindow::HelpWindow(const QString& windowClass, const QString& caption, const QString& heading, const QStringList& lines,
                       QWidget* parent)
    : QDialog(parent)
{
    setObjectName(windowClass);
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* head = new QLabel(heading, this);
    QFont f = head->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    head->setFont(f);
    layout->addWidget(head);
    for (const QString& l : lines)
        layout->addWidget(new QLabel(l, this));
    layout->addStretch();
}

} // namespace qv::ui
