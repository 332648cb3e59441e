/*
 * Support for tests that go through the program's windows: it picks the menu entries whose window
 * class is registered, tells which classes work on the database file, and swaps in a presenter
 * that answers and records messages until the scope ends.
 */
#include "support/functionwindows.h"

#include "frame/menus.h"
#include "platform/ui/functionwindows.h"

#include <QSet>
#include <QStringList>

namespace qv::test {
namespace {

class AnswerAll final : public MessagePresenter {
public:
    int present(const MessageRequest& r) override
    {
        texts << r.text;
        return r.isQuestion() ? IDNO : IDOK;
    }
    QStringList texts;
};

} // namespace

QList<const frame::MenuEntry*> registeredWindowEntries()
{
    QList<const frame::MenuEntry*> entries;
    QSet<QString> seen;
    for (const frame::MenuEntry& e : frame::menuEntries()) {
        const QString windowClass = QString::fromLatin1(e.window);
        if (windowClass.isEmpty() || seen.contains(windowClass) || !ui::FunctionWindows::global().find(windowClass))
            continue;
        seen.insert(windowClass);
        entries << &e;
    }
    return entries;
}

bool touchesTheDatabaseFile(const QString& windowClass)
{
    return windowClass == QLatin1String("TFRMBACKUP") || windowClass == QLatin1String("TFRMRESTAURACAODOBACKUP");
}

AnswerEverything::AnswerEverything()
{
    auto mine = std::make_unique<AnswerAll>();
    // Taken before the move gives the presenter away: texts_ points into that object and is valid
    // only while it stays alive.
    texts_ = &mine->texts;
    previous_ = installMessagePresenter(std::move(mine));
}

AnswerEverything::~AnswerEverything()
{
    installMessagePresenter(std::move(previous_));
}

const QStringList& AnswerEverything::texts() const
{
    return *texts_;
}

} // namespace qv::test
