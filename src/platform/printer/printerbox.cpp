/*
 * Turns a text, a caption and an icon into a message request and hands it to presentMessage.
 */
#include "platform/printer/printerbox.h"

#include "core/messages.h"

namespace qv::printer {

void showPrinterBox(const QString& text, const QString& caption, BoxIcon icon)
{
    qv::MessageRequest request = qv::composeMessage(QStringLiteral("!"), text, QString());
    request.caption = caption;
    // BoxIcon::None has no case of its own and comes out as Information.
    request.icon = icon == BoxIcon::Warning ? qv::MessageIcon::Warning
        : icon == BoxIcon::Error            ? qv::MessageIcon::Error
                                            : qv::MessageIcon::Information;
    qv::presentMessage(request);
}

} // namespace qv::printer
