/*
 * Makes and tunes the small widgets the windows share: edits, buttons with glyphs, read-only grids
 * and the wait cursor. A grid gets two headers of its own, one that colours its titles and keeps
 * them whole and one that remembers its measured size, before it gets its model. Once it has rows,
 * fitColumns() measures the columns, estimating first when the list is long, and sets the least
 * width of the grid. Icons come from one cache tied to the application's style, which warmUp()
 * fills ahead of use.
 */
#include "platform/ui/widgets.h"

#include "platform/ui/entry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHash>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyleOptionFrame>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace qv::ui {

void upperCaseAsTyped(QLineEdit* e)
{
    // textEdited comes only from the user's own edits, so the setText() below does not call this
    // again. That call moves the cursor to the end, which would spoil typing in the middle of a
    // word, hence the position put back.
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        if (t != t.toUpper()) {
            const int pos = e->cursorPosition();
            e->setText(t.toUpper());
            e->setCursorPosition(pos);
        }
    });
}

namespace {

// Returning true swallows a key before the list sees it. Keys that insert, delete or type text
// stop here, and the others go on to the list.
class PickOnlyFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto& key = *static_cast<QKeyEvent*>(event);
        // Tested before the swallowing line, so that Enter reaches the list whatever typesText()
        // says of it.
        if (isEnter(key))
            return false;
        return key.key() == Qt::Key_Insert || key.key() == Qt::Key_Delete || key.key() == Qt::Key_Backspace || typesText(key);
    }
};

} // namespace

void pickOnly(QComboBox* list)
{
    // The list is the filter's parent, so the filter lives exactly as long as it is needed.
    list->installEventFilter(new PickOnlyFilter(list));
}

void shownOnly(QLineEdit* edit)
{
    edit->setReadOnly(true);
    // Read-only alone would still let Tab and the mouse stop on the edit.
    edit->setFocusPolicy(Qt::NoFocus);
}

namespace {
const char* const kClosedByItsWindow = "qvClosedByItsWindow";
}

void closeWithHost(QWidget* window)
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget())) {
        // Set before close(), because the close event is handled inside that call and its handlers
        // may ask closedByItsWindow(). If the subwindow refuses to close, the invalid QVariant
        // removes the property, so that a later close by other means is not taken for this one.
        sub->setProperty(kClosedByItsWindow, true);
        if (!sub->close())
            sub->setProperty(kClosedByItsWindow, QVariant());
    }
    window->close();
}

bool closedByItsWindow(const QWidget* subWindow)
{
    return subWindow->property(kClosedByItsWindow).toBool();
}

// Searches the children at every depth by text or tooltip. The answer is null both when no button
// matches and when two or more do, as the choice would then be a guess.
QAbstractButton* exitButton(QWidget* window)
{
    QAbstractButton* found = nullptr;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (b->text() != QLatin1String("Sair") && b->toolTip() != QLatin1String("Sair"))
            continue;
        if (found)
            return nullptr;
        found = b;
    }
    return found;
}

QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // In a dialog a push button is auto-default from the start, and Enter pressed in a field could
    // then click it.
    b->setAutoDefault(false);
    return b;
}

namespace {

// A flat button looks raised when the mouse is over it, and the style's own
// focus frame looks much the same: the focus gets a plain frame of its own.
class GlyphButton final : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QToolButton::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter p(this);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        // A pen 2 wide reaches 1 to each side of its line, so the rectangle is drawn 1 inside the
        // edge and the frame is not cut off.
        p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

} // namespace

// Looks up the standard icon once for each style and glyph. The cache is static without a lock and
// serves the GUI thread.
QIcon glyph(QStyle::StandardPixmap glyph)
{
    static QPointer<QStyle> style;
    static QHash<int, QIcon> icons;
    static bool kept = false;
    // The clean-up is registered once for an application. It resets this flag as well, so that
    // another application object in the same process registers it again.
    if (!kept) {
        // Its pictures go with the application, not after it.
        qAddPostRoutine([] {
            icons.clear();
            style = nullptr;
            kept = false;
        });
        kept = true;
    }
    // The QPointer becomes null when its style is deleted, so a new style is noticed even if it is
    // created at the old one's address.
    if (style != QApplication::style()) {
        style = QApplication::style();
        icons.clear();
    }
    auto it = icons.constFind(glyph);
    if (it == icons.constEnd())
        it = icons.insert(glyph, style->standardIcon(glyph));
    return *it;
}

// Pays the first-use cost of icons and fonts in advance, so that the first windows do not. It
// needs the application object, whose style and font it reads.
void warmUp()
{
    // The glyphs most windows' buttons show ("Sair", "Gravar", "Cancelar", "Ajuda", ...).
    static constexpr QStyle::StandardPixmap kCommon[]
        = { QStyle::SP_DialogCloseButton, QStyle::SP_FileDialogContentsView, QStyle::SP_FileDialogDetailedView,
              QStyle::SP_DialogApplyButton, QStyle::SP_ArrowBack, QStyle::SP_DialogSaveButton, QStyle::SP_DialogCancelButton,
              QStyle::SP_DialogHelpButton, QStyle::SP_TrashIcon, QStyle::SP_FileDialogListView, QStyle::SP_FileDialogInfoView };
    const int size = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    for (const QStyle::StandardPixmap sp : kCommon) {
        const QIcon icon = glyph(sp);
        // Asked for only to have the picture rendered now; the returned pixmap is dropped. The
        // disabled look is a picture of its own and is asked for separately.
        icon.pixmap(size);
        icon.pixmap(size, QIcon::Disabled);
    }
    // The font's engines and the glyphs of the letters the windows write, plain and bold.
    static const QString kLetters = QStringLiteral(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
                                                   "abcdefghijklmnopqrstuvwxyz{|}~ªº°ÀÁÂÃÇÉÊÍÓÔÕÚÜàáâãçéêíóôõúü");
    QImage page(16, 16, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&page);
    QFont font = QApplication::font();
    for (const bool bold : { false, true }) {
        font.setBold(bold);
        painter.setFont(font);
        painter.drawText(QPointF(0, 12), kLetters);
    }
}

QToolButton* glyphButton(QWidget* parent, const QString& name, const QString& hint, QStyle::StandardPixmap glyph)
{
    auto* b = new GlyphButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setText(hint);
    // A window with a style of its own (a style sheet) has its glyphs from it.
    b->setIcon(parent->style() == QApplication::style() ? ui::glyph(glyph) : parent->style()->standardIcon(glyph));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    return b;
}

// The first rule that fits wins: the column's own alignment, then the mask, then the type of the
// value. An integer with no mask goes right, a time under "hh:mm" goes to the centre, and a text
// with no mask goes left.
Qt::Alignment GridColumn::alignmentOf(const QVariant& value) const
{
    if (align)
        return align;
    // Comes before the test for any mask, which would send times to the right.
    if (mask.startsWith(QLatin1String("hh")))
        return Qt::AlignHCenter;
    if (!mask.isEmpty())
        return Qt::AlignRight;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Double:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

namespace {

// Row numbers measured once for each number of rows: Qt forgets the header's
// size when the grid is shown again, and measuring every row's label again
// was most of showing a grid again.
class RowHeader : public QHeaderView {
public:
    explicit RowHeader(QWidget* parent)
        : QHeaderView(Qt::Vertical, parent)
    {
    }

    QSize sizeHint() const override
    {
        // An invalid size means "measure again"; a changed number of rows has the same effect
        // without any signal.
        if (!measured_.isValid() || measuredRows_ != count()) {
            measured_ = QHeaderView::sizeHint();
            measuredRows_ = count();
        }
        return measured_;
    }

    void setModel(QAbstractItemModel* model) override
    {
        // Setting the same model again keeps the measured size and the connections.
        if (model == this->model())
            return;
        // Drops only the connections made here, one by one, as the base class has its own to the
        // same model.
        for (const QMetaObject::Connection& c : std::exchange(watched_, {}))
            disconnect(c);
        forget();
        QHeaderView::setModel(model);
        if (!model)
            return;
        // Labels can change, or a reset can bring as many rows as before, without count() showing
        // it, so both signals discard the size.
        watched_ = { connect(model, &QAbstractItemModel::headerDataChanged, this, &RowHeader::forget),
            connect(model, &QAbstractItemModel::modelReset, this, &RowHeader::forget) };
    }

protected:
    bool event(QEvent* e) override
    {
        // Another font or style changes the width of the labels while the number of rows stays the
        // same.
        if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange)
            forget();
        return QHeaderView::event(e);
    }

private:
    void forget() { measured_ = QSize(); }

    mutable QSize measured_;
    mutable int measuredRows_ = -1;
    QList<QMetaObject::Connection> watched_;
};

// Each title in its column's colour.
class TitleHeader : public QHeaderView {
    static constexpr int kTitlePadding = 4;

public:
    TitleHeader(const QList<GridColumn>& columns, QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
    {
        for (const GridColumn& c : columns)
            colors_ << c.titleColor;
        boldFont();
        keepTitlesWhole();
    }
    TitleHeader(const QList<QColor>& colors, QWidget* parent)
        : QHeaderView(Qt::Horizontal, parent)
        , colors_(colors)
    {
        boldFont();
        keepTitlesWhole();
    }
    void boldFont()
    {
        QFont bold = font();
        bold.setBold(true);
        setFont(bold);
    }

    // A section without a colour in the list is ignored; the list does not grow.
    void setColor(int section, const QColor& color)
    {
        if (section >= 0 && section < colors_.size())
            colors_[section] = color;
        viewport()->update();
    }

    // The width in which the title of the section shows whole.
    int titleWidth(int section) const
    {
        if (!model())
            return 0;
        const QString title = model()->headerData(section, orientation()).toString();
        // Rounded up, with padding on both sides and 1 more for the line at the right edge: a text
        // 40.2 wide gives 41 + 8 + 1 = 50.
        return int(std::ceil(QFontMetricsF(font()).horizontalAdvance(title))) + 2 * kTitlePadding + 1;
    }

protected:
    // A column is never narrower than its title, whatever width it is given.
    void keepTitlesWhole()
    {
        // Resizing here emits the signal again, but then the size equals the title's width and the
        // handler stops: for a title needing 50, a drag to 30 becomes 50, and 50 < 50 is false.
        // Size 0 is left alone because hiding a section reports it, and a stretched section takes
        // its width from the view.
        connect(this, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
            const int whole = titleWidth(section);
            if (size > 0 && size < whole && !isSectionHidden(section) && sectionResizeMode(section) != QHeaderView::Stretch)
                resizeSection(section, whole);
        });
    }
    QSize sectionSizeFromContents(int section) const override
    {
        QSize size = QHeaderView::sectionSizeFromContents(section);
        // Makes fitting a column to its contents count the title with the padding used in
        // paintSection().
        size.setWidth(qMax(size.width(), titleWidth(section)));
        return size;
    }

    // Paints the whole section without calling the base class, so no sort arrow or pressed look
    // appears. A section beyond the colour list gets kGridTitleColor.
    void paintSection(QPainter* painter, const QRect& rect, int section) const override
    {
        if (!rect.isValid())
            return;
        painter->save();
        painter->fillRect(rect, colors_.value(section, kGridTitleColor));
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->setPen(Qt::white);
        painter->drawText(rect.adjusted(kTitlePadding, 0, -kTitlePadding, 0), Qt::AlignLeft | Qt::AlignVCenter,
            model()->headerData(section, orientation()).toString());
        painter->restore();
    }

private:
    QList<QColor> colors_;
};

} // namespace

void setTitleColors(QTableView* grid, const QList<QColor>& colors)
{
    // The view deletes the header it replaces, so widths, resize modes and connections made on the
    // old one are lost; call this before setting them. Only clickability is carried over, as a
    // newly made QHeaderView is not clickable.
    auto* header = new TitleHeader(colors, grid);
    header->setSectionsClickable(grid->horizontalHeader()->sectionsClickable());
    grid->setHorizontalHeader(header);
}

void setTitleColor(QTableView* grid, int section, const QColor& color)
{
    // TitleHeader has no Q_OBJECT, so qobject_cast could not tell it apart. A grid with another
    // kind of header is left as it is.
    if (auto* header = dynamic_cast<TitleHeader*>(grid->horizontalHeader()))
        header->setColor(section, color);
}

QTableView* readOnlyGrid(QWidget* parent, const QString& name, const QList<GridColumn>& columns, QStandardItemModel*& model)
{
    // The model belongs to the parent, not to the grid; the caller's pointer is only for filling
    // it.
    model = new QStandardItemModel(parent);
    QStringList heads;
    for (const GridColumn& c : columns)
        heads << c.caption;
    model->setHorizontalHeaderLabels(heads);
    // The cast selects the overload below; without it this function would call itself without end.
    return readOnlyGrid(parent, name, columns, static_cast<QAbstractItemModel*>(model));
}

QTableView* readOnlyGrid(QWidget* parent, const QString& name, const QList<GridColumn>& columns, QAbstractItemModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setHorizontalHeader(new TitleHeader(columns, grid));
    auto* rows = new RowHeader(grid);
    // These settings are read from the view's own header while it still exists, since a bare
    // QHeaderView starts without them.
    rows->setSectionsClickable(grid->verticalHeader()->sectionsClickable());
    rows->setHighlightSections(grid->verticalHeader()->highlightSections());
    grid->setVerticalHeader(rows);
    // Follows the headers, so that both receive the model, and precedes the column widths, which
    // need the columns to exist.
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab goes on to the next control instead of to the next cell.
    grid->setTabKeyNavigation(false);
    // Row height follows the font: a font 16 high gives rows of 22.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].width > 0)
            grid->setColumnWidth(i, columns[i].width);
    return grid;
}

// The items have no owner until the caller puts them in a model, so the list must not be dropped.
QList<QStandardItem*> gridRow(const QList<GridColumn>& columns, const std::function<QVariant(const QString& column)>& value)
{
    QList<QStandardItem*> items;
    for (const GridColumn& c : columns) {
        const QVariant v = value(c.column);
        auto* item = new QStandardItem(shownValue(v, c.mask));
        // Aligned by the value as read, not by the shown text, so that a number stays on the
        // right.
        item->setTextAlignment(c.alignmentOf(v) | Qt::AlignVCenter);
        items << item;
    }
    return items;
}

namespace {

// Up to this many rows a column is measured as the view measures it, over every row.
constexpr int kMeasuredRows = 64;

// The width a column's texts take, as QTableView::sizeHintForColumn gives it,
// over the rows whose texts look widest: their characters' widths summed
// pick the few laid out. A hidden view lays out every row of a long list,
// each text shaped, most of a long list's first opening.
int contentWidth(QTableView* grid, int column)
{
    QAbstractItemModel* model = grid->model();
    const QModelIndex root = grid->rootIndex();
    const int rows = model->rowCount(root);
    constexpr int kWidest = 8;
    const QFontMetricsF metrics(grid->font());
    QHash<char16_t, qreal> advances;
    std::vector<std::pair<qreal, int>> widest; // the estimate and the row, the narrowest first
    for (int row = 0; row < rows; ++row) {
        if (grid->isRowHidden(row))
            continue;
        const QString text = model->index(row, column, root).data(Qt::DisplayRole).toString();
        qreal w = 0;
        for (const QChar ch : text) {
            // Each character is measured once for the column. The sum ignores kerning and shaping,
            // so it only ranks the rows; the final width comes from the delegate.
            auto it = advances.find(ch.unicode());
            if (it == advances.end())
                it = advances.insert(ch.unicode(), metrics.horizontalAdvance(ch));
            w += *it;
        }
        // With the list full, a text no wider than its narrowest entry cannot belong among the
        // widest.
        if (int(widest.size()) == kWidest && w <= widest.front().first)
            continue;
        // Keeps the estimates in ascending order, so that the front is always the one to drop:
        // with 10, 20, 30, 40, 50, 60, 70 and 80 kept, 45 goes in after 40 and 10 falls out.
        widest.insert(std::upper_bound(widest.begin(), widest.end(), std::pair(w, -1),
                          [](const auto& a, const auto& b) { return a.first < b.first; }),
            { w, row });
        if (int(widest.size()) > kWidest)
            widest.erase(widest.begin());
    }
    // The option the view gives its delegate (QTableView::initViewItemOption).
    QStyleOptionViewItem option;
    option.initFrom(grid);
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_HasFocus);
    if (!grid->hasFocus())
        option.state &= ~QStyle::State_Active;
    option.font = grid->font();
    const int icon = grid->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, grid);
    option.decorationSize = grid->iconSize().isValid() ? grid->iconSize() : QSize(icon, icon);
    option.decorationPosition = QStyleOptionViewItem::Left;
    option.decorationAlignment = Qt::AlignCenter;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    // initFrom() put the grid's own rectangle here, which says nothing about a cell.
    option.rect = QRect();
    option.textElideMode = grid->textElideMode();
    option.showDecorationSelected = true;
    if (grid->wordWrap())
        option.features = QStyleOptionViewItem::WrapText;
    option.locale = grid->locale();
    option.locale.setNumberOptions(QLocale::OmitGroupSeparator);
    option.widget = grid;
    int hint = 0;
    for (const auto& [estimate, row] : widest) {
        const QModelIndex index = model->index(row, column, root);
        // The widest estimate need not be the widest once laid out, so every row kept is asked and
        // the largest answer counts.
        hint = std::max(hint, grid->itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    // The extra pixel is for the grid line.
    return grid->showGrid() ? hint + 1 : hint;
}

void fitColumn(QTableView* grid, int column)
{
    // At 64 rows the view measures them all; from 65 on the estimate picks the rows.
    if (grid->model()->rowCount(grid->rootIndex()) <= kMeasuredRows) {
        grid->resizeColumnToContents(column);
        return;
    }
    QHeaderView* header = grid->horizontalHeader();
    // The header's hint joins in because contentWidth() looks at cells only, while
    // resizeColumnToContents() counts the title too.
    header->resizeSection(column, std::max(contentWidth(grid, column), header->sectionSizeHint(column)));
}

} // namespace

void fitColumns(QTableView* grid, const QList<GridColumn>& columns)
{
    QHeaderView* header = grid->horizontalHeader();
    // Otherwise the last column would stretch as well as the one chosen below.
    header->setStretchLastSection(false);
    // The room the columns leave goes to the last column of texts, never to an amount.
    int stretch = -1;
    for (int i = 0; i < columns.size(); ++i) {
        // The first row speaks for its column. With no rows the alignment is invalid and every
        // column counts as text, so the last visible one stretches.
        const QVariant align = grid->model()->index(0, i).data(Qt::TextAlignmentRole);
        const bool text = !align.isValid() || !(Qt::Alignment(align.toInt()) & (Qt::AlignRight | Qt::AlignHCenter));
        // Later matches replace earlier ones: with a code on the right, a name on the left and an
        // amount on the right, column 1 is chosen.
        if (text && !grid->isColumnHidden(i))
            stretch = i;
    }
    // The grid is as wide as its columns, so that the window shows them whole.
    int width = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    if (!grid->verticalHeader()->isHidden())
        width += grid->verticalHeader()->sizeHint().width();
    for (int i = 0; i < columns.size(); ++i) {
        // A column left stretched by an earlier call would not keep the width it is given here.
        header->setSectionResizeMode(i, QHeaderView::Interactive);
        fitColumn(grid, i);
        // The configured width is a minimum; longer contents keep the wider column.
        if (grid->columnWidth(i) < columns[i].width)
            grid->setColumnWidth(i, columns[i].width);
        if (!grid->isColumnHidden(i))
            width += grid->columnWidth(i);
    }
    // Comes after the sum, which must hold the content's width and not whatever room the view has
    // at the moment.
    if (stretch >= 0)
        header->setSectionResizeMode(stretch, QHeaderView::Stretch);
    grid->setMinimumWidth(width);
}

// The new widgets are children of the parent, so the returned pointers do not own them.
RangeEdits rangeEdits(QWidget* parent, QGridLayout* layout, const RangeEditNames& names)
{
    RangeEdits e { new QLineEdit(parent), new QLineEdit(parent), new QLabel(parent), new QLabel(parent) };
    e.from->setObjectName(names.from);
    e.to->setObjectName(names.to);
    e.fromText->setObjectName(names.fromText);
    e.toText->setObjectName(names.toText);
    // With captions above, the captions take rows 0 and 2 and the edits rows 1 and 3, from column
    // 0. Otherwise caption, edit and text share a row, in columns 0, 1 and 2, with the two ends in
    // rows 0 and 1.
    const int step = names.captionsAbove ? 2 : 1;
    const int column = names.captionsAbove ? 0 : 1;
    const int shift = names.captionsAbove ? 1 : 0;
    const std::pair<const QString&, std::pair<QLineEdit*, QLabel*>> rows[]
        = { { names.fromCaption, { e.from, e.fromText } }, { names.toCaption, { e.to, e.toText } } };
    for (int i = 0; i < 2; ++i) {
        const int row = i * step;
        layout->addWidget(new QLabel(rows[i].first, parent), row, 0);
        layout->addWidget(rows[i].second.first, row + shift, column);
        layout->addWidget(rows[i].second.second, row + shift, column + 1);
    }
    return e;
}

QLineEdit* rightAlignedEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

void showChars(QLineEdit* edit, int chars)
{
    // The text's width, the edit's own margins, then the style's frame around them.
    const QFontMetrics metrics = edit->fontMetrics();
    const QMargins margins = edit->textMargins();
    // One character more than asked leaves some room: for 6 characters with digits 8 wide and no
    // margins, 7 * 8 + 4 = 60 before the frame.
    const int inner = metrics.horizontalAdvance(QString(chars + 1, u'0')) + margins.left() + margins.right() + 4;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QSize size = edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, metrics.height()), edit);
    // Only a minimum, so a layout may still widen the edit.
    edit->setMinimumWidth(size.width());
}

WaitCursor::WaitCursor(bool on)
    : on_(on)
{
    // Override cursors form a stack, so each one set needs exactly one restore.
    if (on_)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    release();
}

void WaitCursor::release()
{
    if (on_)
        QApplication::restoreOverrideCursor();
    // Keeps the destructor, after an early release(), from restoring a second time and removing a
    // cursor that someone else set.
    on_ = false;
}

} // namespace qv::ui
