/*
 * Turns a string of digits into a barcode picture through the zint library, as a QImage or, built
 * on that, as PNG bytes. A text it cannot encode gives a null image, and from that an empty byte
 * array.
 */
#include "members/cardsbarcode.h"

#include <QBuffer>
#include <cstring>
#include <memory>
#include <zint.h>

namespace qv::members {

QImage interleaved2of5(const QString& digits)
{
    if (digits.isEmpty())
        return {};
    for (QChar ch : digits)
        if (ch < u'0' || ch > u'9')
            return {};
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        return {};
    symbol->symbology = BARCODE_C25INTER;
    symbol->show_hrt = 0;
    symbol->scale = 1; // two pixels a module
    symbol->height = 40;
    const QByteArray data = digits.toLatin1();
    if (ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()), 0)
        >= ZINT_ERROR)
        return {};
    const int w = symbol->bitmap_width;
    const int h = symbol->bitmap_height;
    QImage image(w, h, QImage::Format_RGB888);
    // Copied row by row because QImage pads its scan lines to four bytes while zint's rows are
    // packed: 101 pixels take 303 bytes there and 304 here.
    for (int y = 0; y < h; ++y)
        memcpy(image.scanLine(y), symbol->bitmap + size_t(y) * size_t(w) * 3, size_t(w) * 3);
    return image;
}

QByteArray interleaved2of5Png(const QString& digits)
{
    const QImage image = interleaved2of5(digits);
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace qv::members
