#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

namespace qv::members {

// The barcode of a card: Interleaved 2 of 5, black bars on white, two
// pixels a module, no text under it. A null image for a text that is not
// all digits (an empty client code): the card goes out without a barcode.
QImage interleaved2of5(const QString& digits);
// The same as PNG bytes, as a report picture takes them; empty for none.
QByteArray interleaved2of5Png(const QString& digits);

} // namespace qv::members
