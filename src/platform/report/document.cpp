/*
 * Holds a finished layout as pages of items placed in millimetres, and answers questions about it:
 * its paper, its texts, its items by name, and a plain listing. Pages are added one by one;
 * finish() comes after the last, because only then is the page count known to the texts that quote
 * it.
 */
#include "platform/report/document.h"

#include <QPageSize>

namespace qv::report {

QFont Style::font() const
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    // Same shapes on screen, paper and PDF, so that lines wrap where the layout measured them.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

Document::Document(const QString& title, const QSizeF& paperMm, QPageLayout::Orientation orientation)
    : title_(title)
    , paper_(paperMm)
    , orientation_(orientation)
{
}

QPageLayout Document::pageLayout() const
{
    // paper_ is the sheet as it lies, 297 by 210 for landscape A4. QPageSize wants it upright, 210
    // by 297, and the orientation turns it back.
    const QSizeF portrait = orientation_ == QPageLayout::Landscape ? paper_.transposed() : paper_;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), orientation_, QMarginsF());
}

void Document::addPage(Page&& page)
{
    pages_.push_back(std::move(page));
}

void Document::finish(int pageCount)
{
    for (Page& p : pages_)
        for (Item& item : p.items)
            if (item.pendingPageCount) {
                // The count replaces the lowest-numbered place marker: "1/%1" with 12 pages
                // becomes "1/12". Clearing the flag keeps a second finish() from touching the text
                // again.
                item.text = item.text.arg(pageCount);
                item.pendingPageCount = false;
            }
}

namespace {
const char* kindName(Item::Kind kind)
{
    switch (kind) {
    case Item::Kind::Text:
        return "text";
    case Item::Kind::Line:
        return "line";
    case Item::Kind::Rect:
        return "rect";
    case Item::Kind::Picture:
        return "picture";
    }
    return "?";
}

QString mm(double v)
{
    // QString::number ignores the locale, so a dump reads the same on every machine.
    return QString::number(v, 'f', 1);
}
} // namespace

// One line per item, such as: 1 chart text #TITLE (10.0,10.0 277.0x8.0) "Sales". Line breaks in
// the text are written as \n to keep it so.
QString Document::dumpItem(int page, const Item& item)
{
    QString line = QString::number(page) + u' ' + item.band + u' ' + QLatin1String(kindName(item.kind));
    if (!item.name.isEmpty())
        line += QStringLiteral(" #") + item.name;
    line += QStringLiteral(" (") + mm(item.rect.x()) + u',' + mm(item.rect.y()) + u' ' + mm(item.rect.width()) + u'x'
        + mm(item.rect.height()) + u')';
    if (item.kind == Item::Kind::Text)
        line += QStringLiteral(" \"") + QString(item.text).replace(u'\n', QStringLiteral("\\n")) + u'"';
    else if (item.kind == Item::Kind::Picture)
        line += QStringLiteral(" %1x%2px").arg(item.image.width()).arg(item.image.height());
    return line;
}

QString Document::dump() const
{
    QString out;
    for (const Page& p : pages_)
        for (const Item& item : p.items)
            out += dumpItem(p.number, item) + u'\n';
    return out;
}

// page counts from 0, unlike Page::number in the dump; a negative one takes all pages, one past
// the end gives an empty list.
QStringList Document::texts(int page) const
{
    QStringList out;
    for (int i = 0; i < pageCount(); ++i) {
        if (page >= 0 && i != page)
            continue;
        for (const Item& item : pages_[size_t(i)].items)
            if (item.kind == Item::Kind::Text)
                out << item.text;
    }
    return out;
}

// The pointers lead into this document's own pages and must not outlive it. Items sharing a name
// come in page order.
std::vector<const Item*> Document::find(const QString& name) const
{
    std::vector<const Item*> out;
    for (const Page& p : pages_)
        for (const Item& item : p.items)
            if (item.name == name)
                out.push_back(&item);
    return out;
}

} // namespace qv::report
