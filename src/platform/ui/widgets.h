#pragma once
#include "platform/ui/forward.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QStyle>
#include <QVariant>
#include <functional>

class QAbstractItemModel;

namespace qv::ui {

// Letters become capitals as they are typed, as codes, names and passwords are kept.
void upperCaseAsTyped(QLineEdit* edit);

// An edit that only shows its value: nothing is typed in it and Tab passes it by.
void shownOnly(QLineEdit* edit);

// A list whose value can only be picked: typed characters (Enter aside),
// Insert and Delete are swallowed.
void pickOnly(QComboBox* list);

// A flat button with its glyph over its hint, named as the windows name it.
QToolButton* glyphButton(QWidget* parent, const QString& name, const QString& hint, QStyle::StandardPixmap glyph);
// A glyph of the application's style, its pictures read once in the process
// (the style reads them afresh, at every size it has, each time it is asked).
QIcon glyph(QStyle::StandardPixmap glyph);
// Reads ahead, while the splash shows, what every window's first opening would
// otherwise read in the person's time: the glyphs of the windows' buttons and
// the faces and letters of the application's font. Nothing a desk shows.
void warmUp();
// Closes a window and the sub-window of the main frame that holds it, if any.
void closeWithHost(QWidget* window);
// True while a sub-window of the main frame is being closed by its window
// itself (closeWithHost), not by the user's close box or keys.
bool closedByItsWindow(const QWidget* subWindow);
// The window's own "Sair": the one button captioned or hinted so; null when
// it has none or more than one.
QAbstractButton* exitButton(QWidget* window);
// A named push button that Enter in the window does not press by itself.
QPushButton* pushButton(QWidget* parent, const char* name, const QString& caption);

// The program's grid titles: white bold text on this blue.
inline const QColor kGridTitleColor { 0x00, 0x00, 0x80 };

// A column of a read-only grid: its caption over a column of the rows.
struct GridColumn {
    GridColumn(
        const QString& caption, const QString& column, const QString& mask = QString(), Qt::Alignment align = {}, int width = 0)
        : caption(caption)
        , column(column)
        , mask(mask)
        , align(align)
        , width(width)
    {
    }
    QString caption;
    QString column;
    QString mask; // numbers through their mask ("#,##0.00"), times through "hh:mm"
    Qt::Alignment align; // none: numbers to the right, times centred, texts to the left
    int width; // pixels at least; the column widens to what it shows
    QColor titleColor = kGridTitleColor; // the title cell; the data cells keep the grid's colour

    Qt::Alignment alignmentOf(const QVariant& value) const;
};

// A grid that only shows rows: they are written through Confirma, with its
// checks, never from a cell. The model is the grid's, headed by the columns'
// captions. Tab leaves the grid; the arrows move inside it.
QTableView* readOnlyGrid(QWidget* parent, const QString& name, const QList<GridColumn>& columns, QStandardItemModel*& model);
// The same grid over a model of the caller's, which gives the column titles.
QTableView* readOnlyGrid(QWidget* parent, const QString& name, const QList<GridColumn>& columns, QAbstractItemModel* model);
// The title of one column of such a grid in another colour (the column a
// grid is ordered by).
void setTitleColor(QTableView* grid, int section, const QColor& color);
// The titles of a grid over a model of its own, each in its colour.
void setTitleColors(QTableView* grid, const QList<QColor>& colors);
// One row of such a grid: each column's value as it is shown and aligned.
QList<QStandardItem*> gridRow(const QList<GridColumn>& columns, const std::function<QVariant(const QString& column)>& value);
// Columns as wide as what they show, and never narrower than their width.
void fitColumns(QTableView* grid, const QList<GridColumn>& columns);

// A single-line edit whose text stands against its right edge, as values are shown.
QLineEdit* rightAlignedEdit(QWidget* parent, const QString& name);
// An edit never narrower than it takes to show that many digits whole.
void showChars(QLineEdit* edit, int chars);

// The hourglass cursor for as long as the object lives, or until released.
class WaitCursor {
public:
    explicit WaitCursor(bool on = true);
    ~WaitCursor();
    void release();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool on_;
};

} // namespace qv::ui
