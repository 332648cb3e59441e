#pragma once
#include "platform/ui/forward.h"

#include <QDialog>

namespace qv::frame {

// The version splash: a borderless white picture in the middle of the screen
// that closes itself on the first tick of its timer.
class TFRMVERSAO : public QDialog {
    Q_OBJECT
public:
    explicit TFRMVERSAO(int intervalMs = 4000, QWidget* parent = nullptr);
    QTimer* Timer1() const { return timer_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* image_;
    QTimer* timer_;
};

// The version picture, 414 x 210.
QPixmap versionPicture();

} // namespace qv::frame
