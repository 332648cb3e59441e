#pragma once
#include "platform/ui/forward.h"

#include <QDialog>
#include <QList>
#include <functional>

namespace qv::frame {

// The version splash: a borderless white picture in the middle of the screen
// that closes itself on the first tick of its timer.
class TFRMVERSAO : public QDialog {
    Q_OBJECT
public:
    explicit TFRMVERSAO(int intervalMs = 4000, QWidget* parent = nullptr);
    QTimer* Timer1() const { return timer_; }

    // Work that shows nothing, done while the splash shows: once it is on
    // screen, one piece at a time, so that it still paints and closes on
    // time between them. finishWork() does, after exec(), what is left.
    void whileShown(QList<std::function<void()>> work);
    void finishWork();
    // The start cannot go on: what is left of the work is dropped and the
    // splash closes.
    void stopWork();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void workOn();

    QLabel* image_;
    QTimer* timer_;
    bool painted_ = false;
    QList<std::function<void()>> work_;
};

// The version picture, 414 x 210.
QPixmap versionPicture();

} // namespace qv::frame
