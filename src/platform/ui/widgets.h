#pragma once

class QLineEdit;

namespace qv::ui {

// Letters become capitals as they are typed, as codes, names and passwords are kept.
void upperCaseAsTyped(QLineEdit* edit);

// The hourglass cursor for as long as the object lives, or until released.
class WaitCursor {
public:
    explicit WaitCursor(bool on = true);
    ~WaitCursor();
    void release();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool on_;
};

} // namespace qv::ui
