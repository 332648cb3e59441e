#pragma once
#include <QString>

namespace qv::printer {

enum class BoxIcon { None, Information, Warning, Error };

// A message box with OK and a caption of its own (the printer layers'
// messages are not all captioned with the product name). It goes through the
// installed message presenter, so that tests script it like MENSAGEM.
void showPrinterBox(const QString& text, const QString& caption, BoxIcon icon);

} // namespace qv::printer
