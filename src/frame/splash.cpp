/*
 * Shows a timed version picture and uses that time to run queued work. The first paint starts
 * workOn(), which runs one piece and schedules itself again, giving the event loop a turn in
 * between. Call whileShown() before that paint, since nothing later restarts the chain. Pieces
 * left when the timer closes the dialog stay queued for finishWork().
 */
#include "frame/splash.h"

#include "frame/testconsole.h"
#include "platform/progress/progress.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace qv::frame {

QPixmap versionPicture()
{
    QPixmap pm(414, 210);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0, 70, 140));
    QFont title(QStringLiteral("Sans Serif"), 36, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(0, 30, 414, 80), Qt::AlignCenter, QStringLiteral("Quorvale"));
    p.setFont(QFont(QStringLiteral("Sans Serif"), 11));
    p.setPen(Qt::darkGray);
    p.drawText(QRect(0, 110, 414, 30), Qt::AlignCenter, QStringLiteral("Gestão de Academias"));
    p.drawText(QRect(0, 150, 414, 30), Qt::AlignCenter, QStringLiteral("Versão ") + QCoreApplication::applicationVersion());
    return pm;
}

TFRMVERSAO::TFRMVERSAO(int intervalMs, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("TFRMVERSAO"));
    setWindowTitle(QString());
    setStyleSheet(QStringLiteral("background: white;"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("Image1"));
    image_->setAlignment(Qt::AlignCenter);
    image_->setPixmap(versionPicture());
    layout->addWidget(image_);
    setFixedSize(414, 210);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setSingleShot(true);
    // Its time to the millisecond: a coarse timer may end it early.
    timer_->setTimerType(Qt::PreciseTimer);
    timer_->setInterval(intervalMs);
    connect(timer_, &QTimer::timeout, this, &QDialog::accept);
}

void TFRMVERSAO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Centred on the whole screen: at 1920 x 1080 with origin 0,0 the corner lands at 959 - 206 =
    // 753 and 539 - 104 = 435.
    if (const QScreen* s = screen())
        move(s->geometry().center() - rect().center());
    // Started here and not in the constructor, so the interval counts from the showing.
    timer_->start();
}

void TFRMVERSAO::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // Later repaints must not start a second chain of work.
    if (painted_)
        return;
    painted_ = true;
    // Once this paint is on screen.
    progress::later(this, [this] {
        tellShown(objectName());
        workOn();
    });
}

void TFRMVERSAO::whileShown(QList<std::function<void()>> work)
{
    work_ = std::move(work);
}

void TFRMVERSAO::workOn()
{
    if (work_.isEmpty() || !isVisible())
        return;
    // Taken off the list before it runs, so a piece may itself call stopWork(): that clears only
    // the rest, and the next workOn() finds nothing to do.
    const std::function<void()> piece = work_.takeFirst();
    piece();
    progress::later(this, [this] { workOn(); });
}

void TFRMVERSAO::finishWork()
{
    // Runs the rest in order without yielding; after stopWork() the list is empty and this does
    // nothing.
    while (!work_.isEmpty())
        work_.takeFirst()();
}

void TFRMVERSAO::stopWork()
{
    work_.clear();
    // The dialog result is the same as when the timer ends it, so exec() does not tell the two
    // apart.
    accept();
}

} // namespace qv::frame
