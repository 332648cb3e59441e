#pragma once
#include "core/messages.h"

#include <QList>
#include <QQueue>

namespace qv::test {

// Stands in for the message box in every test: records each message and
// answers questions from a planned list. A question nobody planned an answer
// for fails the test and is answered No, so no test ever waits on a box.
class ScriptedMessages final : public MessagePresenter {
public:
    int present(const MessageRequest& request) override;

    void answer(int reply) { answers_.enqueue(reply); } // IDYES or IDNO
    const QList<MessageRequest>& shown() const { return shown_; }
    QStringList texts() const;
    bool sawText(const QString& text) const { return texts().contains(text); }
    void clear()
    {
        shown_.clear();
        answers_.clear();
    }

private:
    QList<MessageRequest> shown_;
    QQueue<int> answers_;
};

// The presenter installed for every test.
ScriptedMessages& messages();

} // namespace qv::test
