#include "platform/ui/helpwindow.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

namespace qv::ui {

HelpWindow::HelpWindow(
    const QString& windowClass, const QString& caption, const QString& heading, const QStringList& lines, QWidget* parent)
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
    // Each line whole in the window, with room for the last letter's edge;
    // one too long for the screen goes on in a second line.
    qreal widest = QFontMetricsF(f).horizontalAdvance(heading);
    for (const QString& l : lines) {
        auto* line = new QLabel(l, this);
        line->setWordWrap(true);
        layout->addWidget(line);
        widest = qMax(widest, QFontMetricsF(line->font()).horizontalAdvance(l));
    }
    layout->addStretch();
    const QMargins m = layout->contentsMargins();
    const int screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry().width() : 1024;
    setMinimumWidth(qMin(int(std::ceil(widest)) + 4 + m.left() + m.right(), screen * 9 / 10));
    resize(minimumWidth(), layout->totalHeightForWidth(minimumWidth()));
}

} // namespace qv::ui
