#pragma once
#include "core/messages.h"

#include <QList>
#include <QString>
#include <memory>

namespace qv::ui {
struct MenuEntry;
}

namespace qv::frame {
using MenuEntry = ui::MenuEntry;
}

namespace qv::test {

// Every function window the registry builds, once each: the first menu entry
// or shortcut that opens it, in the order of the menu table.
QList<const frame::MenuEntry*> registeredWindowEntries();

// The backup and the restore copy or replace the database itself.
bool touchesTheDatabaseFile(const QString& windowClass);

// While it lives every message is answered at once, No to a question and OK
// to the rest: whatever a window asks or tells as it opens is let by.
class AnswerEverything {
public:
    AnswerEverything();
    ~AnswerEverything();
    AnswerEverything(const AnswerEverything&) = delete;
    AnswerEverything& operator=(const AnswerEverything&) = delete;
    // The texts shown meanwhile.
    const QStringList& texts() const;

private:
    std::unique_ptr<MessagePresenter> previous_;
    const QStringList* texts_ = nullptr;
};

} // namespace qv::test
