#pragma once
#include "core/messages.h"

#include <QList>
#include <QQueue>
#include <functional>
#include <mutex>

namespace qv::test {

// Stands in for the message box in every test: records each message and
// answers questions from a planned list. A question nobody planned an answer
// for fails the test and is answered No, so no test ever waits on a box.
class ScriptedMessages final : public MessagePresenter {
public:
    int present(const MessageRequest& request) override;
    void beep() override
    {
        std::lock_guard lock(m_);
        ++beeps_;
    }
    // The beeps given since the last clear, with a box or without one.
    int beeps() const
    {
        std::lock_guard lock(m_);
        return beeps_;
    }

    void answer(int reply) // IDYES or IDNO
    {
        std::lock_guard lock(m_);
        answers_.enqueue(reply);
    }
    const QList<MessageRequest>& shown() const { return shown_; }
    QStringList texts() const;
    bool sawText(const QString& text) const { return texts().contains(text); }
    // Called for every message as it is shown (after it is recorded).
    void onPresent(std::function<void(const MessageRequest&)> callback) { onPresent_ = std::move(callback); }
    int count(const QString& text) const { return int(texts().count(text)); }
    void clear()
    {
        std::lock_guard lock(m_);
        shown_.clear();
        answers_.clear();
        onPresent_ = nullptr;
        beeps_ = 0;
    }

private:
    mutable std::recursive_mutex m_;
    QList<MessageRequest> shown_;
    QQueue<int> answers_;
    int beeps_ = 0;
    std::function<void(const MessageRequest&)> onPresent_;
};

// The presenter installed for every test.
ScriptedMessages& messages();

// Lets pending events run and closed windows be deleted, as the event loop
// would between two user actions.
void settle();

} // namespace qv::test
