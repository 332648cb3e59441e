#pragma once
// The workstation logging in, as far as the payment journal goes: the
// gateway's settling runs as the login runs it, over a stand-in frame.
#include "gateway/settlementbox.h"
#include "platform/ui/frameservices.h"
#include "support/fakeframe.h"

namespace qv::test {

inline void settleJournalAtLogin(db::Connection& c)
{
    FakeFrame frame(&c);
    ui::FrameServices::setCurrent(&frame);
    ui::LoginHooks hooks;
    gateway::installJournalSettling(hooks);
    hooks.paymentJournal(nullptr);
    ui::FrameServices::setCurrent(nullptr);
}

} // namespace qv::test
