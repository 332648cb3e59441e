/*
 * Keeps one program-wide pointer to the current frame, not owned, null until set.
 */
#include "platform/ui/frameservices.h"

namespace qv::ui {

namespace {
FrameServices* currentFrame = nullptr;
}

FrameServices* FrameServices::current()
{
    return currentFrame;
}

void FrameServices::setCurrent(FrameServices* f)
{
    currentFrame = f;
}

} // namespace qv::ui
