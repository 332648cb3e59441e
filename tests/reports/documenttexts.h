#pragma once
#include "platform/report/document.h"
#include "platform/report/render.h"

#include <QDir>
#include <QStringList>

namespace qv::test {

// The texts a report printed in the bands whose name begins with band
// ("detail", "groupFooter:DIA", "summary"), in the order laid out.
inline QStringList bandTexts(const report::Document& d, const QString& band)
{
    QStringList out;
    for (const report::Page& p : d.pages())
        for (const report::Item& i : p.items)
            if (i.kind == report::Item::Kind::Text && i.band.startsWith(band))
                out << i.text;
    return out;
}

// The texts printed in the bands whose name begins with band that do not fit
// their boxes at their font: each text as "text (width > box mm)".
inline QStringList cutTexts(const report::Document& d, const QStringList& texts, const QString& band = QStringLiteral("detail"))
{
    QStringList out;
    for (const report::Page& p : d.pages())
        for (const report::Item& i : p.items)
            if (i.kind == report::Item::Kind::Text && i.band.startsWith(band) && texts.contains(i.text)) {
                const double width = report::textWidth(i.text, *i.style);
                if (width > i.rect.width())
                    out << QStringLiteral("%1 (%2 > %3 mm)").arg(i.text).arg(width, 0, 'f', 1).arg(i.rect.width(), 0, 'f', 1);
            }
    return out;
}

// With QV_SCREENS set, the document is also written there as a PDF to look at.
inline void keepPdf(const report::Document& d, const QString& name)
{
    const QByteArray folder = qgetenv("QV_SCREENS");
    if (!folder.isEmpty())
        (void)report::writePdf(d, QDir(QString::fromLocal8Bit(folder)).filePath(name));
}

} // namespace qv::test
