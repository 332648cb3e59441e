#include "support/messages.h"
#include "support/hang.h"
#include "support/widgets.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace qv::test {

int ScriptedMessages::present(const MessageRequest& request)
{
    std::lock_guard lock(m_);
    shown_.append(request);
    if (onPresent_)
        onPresent_(request);
    if (!request.isQuestion())
        return IDOK;
    if (answers_.isEmpty()) {
        ADD_FAILURE() << "unplanned question: " << request.boxText.toStdString();
        return IDNO;
    }
    return answers_.dequeue();
}

void settle()
{
    // Keys typed ahead reach their windows first, as they would have been typed by now.
    (void)QTest::qWaitFor([] { return typedAheadArrived(); }, kHangMs);
    // A closing window may post further deletions (its frame), so run a few rounds.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QStringList ScriptedMessages::texts() const
{
    std::lock_guard lock(m_);
    QStringList t;
    for (const MessageRequest& r : shown_)
        t << r.text;
    return t;
}

} // namespace qv::test
