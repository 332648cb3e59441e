#include "platform/printer/printerbox.h"

#include "core/messages.h"

#include <cstdio>

namespace qv::printer {

void showPrinterBox(const QString& text, const QString& caption, BoxIcon)
{
    qv::MessageRequest request = qv::composeMessage(QStringLiteral("!"), text, QString());
    request.caption = caption;
    // Borrow the installed presenter: take it out and put it straight back,
    // so that it stays installed while its box is open.
    std::unique_ptr<qv::MessagePresenter> installed = qv::installMessagePresenter(nullptr);
    qv::MessagePresenter* presenter = installed.get();
    qv::installMessagePresenter(std::move(installed));
    if (presenter)
        presenter->present(request);
    else
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
}

} // namespace qv::printer
