#pragma once
// Two desks that have each read what they will write and wait on the
// cashier's question: neither is answered before both have asked.
#include "core/messages.h"
#include "support/messages.h"
#include "support/twodesks.h"

#include <functional>
#include <memory>

namespace qv::test {

// twoDesks, each desk meeting the other when it is asked `question` (its
// checks done by then); both questions are answered Yes. The meeting runs
// before the scripted box takes the question, so that neither desk holds
// the box while it waits.
inline void twoDesksAsked(
    const db::DataLink& link, const QString& question, const std::function<void(int desk, db::Connection& c)>& desk)
{
    struct MeetingBox final : MessagePresenter {
        static std::function<void()>& meet()
        {
            thread_local std::function<void()> f;
            return f;
        }
        int present(const MessageRequest& r) override
        {
            if (r.text == question && meet())
                meet()();
            return scripted->present(r);
        }
        QString question;
        std::unique_ptr<MessagePresenter> scripted;
    };
    auto box = std::make_unique<MeetingBox>();
    MeetingBox* meeting = box.get();
    meeting->question = question;
    meeting->scripted = installMessagePresenter(std::move(box));
    messages().answer(IDYES);
    messages().answer(IDYES);
    twoDesks(link, [&](int n, db::Connection& c, const std::function<void()>& meet) {
        MeetingBox::meet() = meet;
        desk(n, c);
        MeetingBox::meet() = nullptr;
    });
    installMessagePresenter(std::move(meeting->scripted));
}

} // namespace qv::test
