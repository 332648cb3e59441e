#pragma once
#include <utility>

namespace qv::ui {

// What a window does on its first show only (its defaults, its focus, its
// tables read), while a later show (restored, raised again) leaves the
// window as the person left it. The window's showEvent hands the work over
// after its base's: `firstShow_([this] { ... });`.
class FirstShow {
public:
    // Runs the work the first time only; true when it ran.
    template <class Work> bool operator()(Work&& work)
    {
        if (std::exchange(done_, true))
            return false;
        std::forward<Work>(work)();
        return true;
    }
    // The first show's work done by a direct call: no show runs it again.
    void take() { done_ = true; }
    bool done() const { return done_; }

private:
    bool done_ = false;
};

} // namespace qv::ui
