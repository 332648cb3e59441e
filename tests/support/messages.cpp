#include "support/messages.h"

#include <gtest/gtest.h>

namespace qv::test {

int ScriptedMessages::present(const MessageRequest& request)
{
    shown_.append(request);
    if (!request.isQuestion())
        return IDOK;
    if (answers_.isEmpty()) {
        ADD_FAILURE() << "unplanned question: " << request.boxText.toStdString();
        return IDNO;
    }
    return answers_.dequeue();
}

QStringList ScriptedMessages::texts() const
{
    QStringList t;
    for (const MessageRequest& r : shown_)
        t << r.text;
    return t;
}

} // namespace qv::test
