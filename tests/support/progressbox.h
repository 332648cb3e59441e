#pragma once
#include "platform/progress/progress.h"
#include "platform/ui/keyboard.h"
#include "support/widgets.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <functional>

namespace qv::test {

// The progress box as a person sees it at each step, shown at once: each
// step's "title | what | detail" is kept, and Cancela is pressed at the
// first step `press` picks (given the kept line). Back to the usual delay
// when it goes.
class ProgressBoxWatch {
public:
    explicit ProgressBoxWatch(std::function<bool(const QString& line)> pressAt = nullptr)
        : press(std::move(pressAt))
    {
        progress::setShowDelayMs(0);
        progress::setBoxWatcher([this](QDialog& box) {
            seen << box.windowTitle() + QStringLiteral(" | ") + box.findChild<QLabel*>(QStringLiteral("progressWhat"))->text()
                    + QStringLiteral(" | ") + box.findChild<QLabel*>(QStringLiteral("progressDetail"))->text();
            if (shot) {
                screenshot(box, shot); // with QV_SCREENS set, the box as first shown
                shot = nullptr;
            }
            auto* cancel = box.findChild<QPushButton*>(QStringLiteral("progressCancel"));
            if (press && press(seen.last()) && cancel->isEnabled())
                QTest::mouseClick(cancel, Qt::LeftButton);
        });
    }
    ~ProgressBoxWatch()
    {
        progress::setBoxWatcher(nullptr);
        progress::setShowDelayMs(1000);
    }
    ProgressBoxWatch(const ProgressBoxWatch&) = delete;
    ProgressBoxWatch& operator=(const ProgressBoxWatch&) = delete;

    std::function<bool(const QString& line)> press;
    QStringList seen;
    const char* shot = nullptr; // the file name of the box's screenshot
};

// Presses Cancela once the box could be read (its first moment over, and a
// little more), as a person who has read it; shown starts as it comes up.
inline std::function<bool(const QString&)> cancelOnceRead(QElapsedTimer& shown)
{
    return [&shown](const QString&) {
        if (!shown.isValid())
            shown.start();
        return shown.elapsed() > ui::boxFirstMomentMs + 100;
    };
}

} // namespace qv::test
