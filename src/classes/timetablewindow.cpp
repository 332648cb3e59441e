/*
 * Shows a weekly timetable, one row per hour and one column per weekday from Monday to Saturday,
 * and saves what changed when the user leaves. ABRE_TABELAS fills the grid, keeps the cells as
 * read in read_ and tags each grid row with its index there. Editing, inserting and deleting touch
 * the grid alone. BBNRETORNAClick then commits the open cell editor and calls writeChanges, which
 * compares the grid with read_ and posts the differences together. A Setup picks which of three
 * tables is edited.
 */
#include "classes/timetablewindow.h"
#include "classes/utf8.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/db/posting.h"
#include "platform/db/rows.h"
#include "platform/ui/entry.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/widgets.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::classes {
namespace {

// The position in this array is also the grid column and the index in a row's cells, so kTitles,
// the reads and the writes all depend on its order.
const char* const kColumns[] = { "HORA", "AVALIADOR_SEGUNDA", "AVALIADOR_TERCA", "AVALIADOR_QUARTA", "AVALIADOR_QUINTA",
    "AVALIADOR_SEXTA", "AVALIADOR_SABADO" };
const char* const kTitles[] = { "Hora", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado" };
// The last index, not the count: loops run from 0 up to and including 6.
constexpr int kLastColumn = 6;

// The hour as the calendars read it: "hh:mm" when it is a time, else as typed.
QString storedHour(const QString& typed)
{
    // Zero-padding matters because rows are sorted by HORA. Text that is no time is cut to five
    // characters: "manhã cedo" becomes "manhã".
    const std::optional<QTime> t = ui::timeOf(typed);
    return t ? t->toString(s("hh:mm")) : typed.left(5);
}

// Where a grid row came from: its index among the rows read.
constexpr int kReadRow = Qt::UserRole + 1;

// The rows read alike in every cell share one key.
QString cellsKey(const QVariantList& cells)
{
    QStringList parts;
    // The "=" keeps NULL apart from an empty text: NULL gives "", an empty text gives "=". The
    // separator keeps neighbouring cells from running together, so "a","b" and "ab","" get
    // different keys.
    for (const QVariant& v : cells)
        parts << (v.isNull() ? QString() : s("=") + v.toString());
    return parts.join(QChar(0x1f));
}

// The rows that still hold the cells read (a NULL read is NULL still).
QString holding(const QVariantList& cells, db::Params& params)
{
    QStringList terms;
    for (int c = 0; c <= kLastColumn; ++c) {
        // In SQL a comparison with NULL is never true, so a NULL cell needs IS NULL and gets no
        // parameter. The others are numbered by column, :was0 to :was6.
        if (cells.at(c).isNull()) {
            terms << s(kColumns[c]) + s(" IS NULL");
        } else {
            terms << s("%1 = :was%2").arg(s(kColumns[c])).arg(c);
            params.append({ s(":was%1").arg(c), cells.at(c) });
        }
    }
    return terms.join(s(" AND "));
}

// Passes on the values as read, so a NULL is written back as NULL and not as the empty text the
// grid shows for it.
db::Values rowValues(const QVariantList& cells)
{
    db::Values values;
    for (int c = 0; c <= kLastColumn; ++c)
        values.append({ s(kColumns[c]), cells.at(c) });
    return values;
}

} // namespace

// Cell editors cut to their column and turn a typed "." into ":".
class TimetableDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* e = new QLineEdit(parent);
        e->setMaxLength(index.column() == 0 ? 5 : 10);
        // textEdited fires for typing and not for setText, so the replacement does not call
        // itself. setText moves the cursor to the end, hence the saved position: "08.3" becomes
        // "08:3" with the cursor where it was.
        QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& text) {
            if (text.contains(u'.')) {
                const int at = e->cursorPosition();
                e->setText(QString(text).replace(u'.', u':'));
                e->setCursorPosition(at);
            }
        });
        // Remembered for flush. The QPointer turns null by itself when the view destroys the
        // editor.
        editor_ = e;
        return e;
    }
    // The cell still in edit goes with the others.
    void flush()
    {
        // commitData makes the view copy the editor's text into the cell. With no editor alive
        // there is nothing to commit.
        if (editor_)
            emit const_cast<TimetableDelegate*>(this)->commitData(editor_);
    }

private:
    mutable QPointer<QLineEdit> editor_;
};

// The one setup with staysWithoutTable: ABRE_TABELAS returns true even if the table cannot be
// read. loaded_ then stays false, and leaving writes nothing.
TimetableWindow::Setup TimetableWindow::functional()
{
    return { s("TFRMREAGENDA"), s("AgendaFuncional"), s("Agenda de Avaliação Funcional"), true };
}
TimetableWindow::Setup TimetableWindow::medical()
{
    return { s("TFRMAGENDAMEDICA"), s("AgendaMedica"), s("Agenda de Avaliação Médica"), false };
}
TimetableWindow::Setup TimetableWindow::nutritional()
{
    return { s("TFRMAGENDANUTRI"), s("AgendaNutricionista"), s("Agenda de Avaliação Nutricional"), false };
}

TimetableWindow::TimetableWindow(db::Connection& main, const Setup& setup, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , main_(main)
    , setup_(setup)
{
    setObjectName(setup.windowClass);
    setWindowTitle(setup.caption);
    auto* layout = new QVBoxLayout(this);
    grid_ = new QTableWidget(0, 7, this);
    grid_->setObjectName(s("DBGAGENDA"));
    QStringList titles;
    for (const char* t : kTitles)
        titles << s(t);
    grid_->setHorizontalHeaderLabels(titles);
    grid_->horizontalHeader()->setStyleSheet(
        s("QHeaderView::section { background-color: %1; color: white; font-weight: bold; }").arg(ui::kGridTitleColor.name()));
    for (int c = 1; c <= kLastColumn; ++c)
        grid_->setColumnWidth(c, c == kLastColumn ? 79 : 80);
    delegate_ = new TimetableDelegate(grid_);
    grid_->setItemDelegate(delegate_);
    grid_->setEditTriggers(
        QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The filter sees a key before the table does, so Enter, Delete and Insert act on rows instead
    // of starting an edit.
    grid_->installEventFilter(this);
    layout->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* leave = ui::glyphButton(this, s("BBNRETORNA"), s("Sair"), QStyle::SP_DialogCloseButton);
    buttons->addWidget(leave);
    layout->addLayout(buttons);
    connect(leave, &QToolButton::clicked, this, &TimetableWindow::BBNRETORNAClick);
    resize(620, 380);
}

TimetableWindow::~TimetableWindow() = default;

bool TimetableWindow::ABRE_TABELAS()
{
    try {
        // A table name cannot be a bound parameter, so it is put into the text; it comes from the
        // Setup.
        db::Query q(main_,
            s("SELECT %1 FROM %2 ORDER BY HORA")
                .arg(s("HORA, AVALIADOR_SEGUNDA, AVALIADOR_TERCA, AVALIADOR_QUARTA, AVALIADOR_QUINTA, AVALIADOR_SEXTA, "
                       "AVALIADOR_SABADO"),
                    setup_.table));
        q.exec();
        while (q.next()) {
            const int row = grid_->rowCount();
            grid_->insertRow(row);
            QVariantList cells;
            for (int c = 0; c <= kLastColumn; ++c) {
                auto* item = new QTableWidgetItem(q.text(s(kColumns[c])));
                if (c > 0)
                    item->setTextAlignment(Qt::AlignCenter);
                else
                    item->setData(kReadRow, int(read_.size()));
                // The tag set on column 0 is the index this row gets in read_ when its cells are
                // appended below. It travels with the item, so it still fits after rows above are
                // inserted or removed.
                grid_->setItem(row, c, item);
                cells << q.value(s(kColumns[c]));
            }
            read_ << cells;
        }
    } catch (const db::DbError& e) {
        // Rows read before the error are dropped, so that part of a table is never taken for the
        // whole.
        exceptionlog::append(e.message());
        grid_->setRowCount(0);
        read_.clear();
        MENSAGEM(kInfo, MENSAGENS(64), setup_.table);
        MENSAGEM(kInfo, MENSAGENS(0));
        return setup_.staysWithoutTable;
    }
    // Set only after a complete read; BBNRETORNAClick writes nothing without it.
    loaded_ = true;
    grid_->setFocus();
    if (grid_->rowCount() > 0)
        grid_->setCurrentCell(0, 0);
    return true;
}

void TimetableWindow::addRow(int at)
{
    // The new items carry no kReadRow tag, and that is how writeChanges knows the row was added
    // here.
    grid_->insertRow(at);
    for (int c = 0; c <= kLastColumn; ++c) {
        auto* item = new QTableWidgetItem;
        if (c > 0)
            item->setTextAlignment(Qt::AlignCenter);
        grid_->setItem(at, c, item);
    }
}

bool TimetableWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != grid_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Has to stand before the plain Delete test, which ignores modifiers and would remove the row.
    // Ctrl+Delete is swallowed without effect.
    if (key->key() == Qt::Key_Delete && key->modifiers().testFlag(Qt::ControlModifier))
        return true;
    const int row = grid_->currentRow();
    if (ui::isEnter(*key)) {
        // Enter goes one cell to the right, and from the last column to the hour of the next row,
        // adding a row at the end. In an empty grid the current row is -1, so row 0 is added and
        // selected.
        if (grid_->currentColumn() == kLastColumn || row < 0) {
            if (row + 1 >= grid_->rowCount())
                addRow(grid_->rowCount());
            grid_->setCurrentCell(row + 1, 0);
        } else {
            grid_->setCurrentCell(row, grid_->currentColumn() + 1);
        }
        return true;
    }
    if (key->key() == Qt::Key_Delete) {
        // Leaves read_ alone: writeChanges finds the row missing from the grid and deletes it from
        // the table.
        if (row >= 0)
            grid_->removeRow(row);
        return true;
    }
    if (key->key() == Qt::Key_Insert) {
        // The new row goes above the current one, or to the top when no row is current.
        const int at = qMax(row, 0);
        addRow(at);
        grid_->setCurrentCell(at, 0);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TimetableWindow::BBNRETORNAClick()
{
    // Comes first, or text still in an open editor would be missing from the comparison.
    delegate_->flush();
    if (loaded_)
        writeChanges();
    accept();
}

void TimetableWindow::writeChanges()
{
    const ui::HeldKeys held(this);
    // Groups the rows that were read with identical cells. A difference between count and the size
    // of now means that rows were deleted or blanked.
    struct Alike {
        QVariantList read;
        int count = 0; // rows read with these cells
        QList<db::Values> now; // what became of them; rows deleted or blanked here are not in it
        bool edited = false;
    };
    // In one order on every desk, so that two desks saving at once meet
    // their rows in the same order.
    QMap<QString, Alike> alike;
    for (const QVariantList& cells : read_) {
        Alike& a = alike[cellsKey(cells)];
        a.read = cells;
        ++a.count;
    }
    QList<db::Values> added;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        const QTableWidgetItem* first = grid_->item(r, 0);
        const QVariant from = first ? first->data(kReadRow) : QVariant();
        const QVariantList* read = from.isValid() ? &read_.at(from.toInt()) : nullptr;
        db::Values values;
        // An added row counts as edited from the start, which also keeps the test below from
        // reaching through a null read.
        bool blank = true, edited = !read;
        for (int c = 0; c <= kLastColumn; ++c) {
            const QTableWidgetItem* item = grid_->item(r, c);
            const QString text = item ? item->text() : QString();
            blank = blank && text.trimmed().isEmpty();
            // A NULL reads as empty text, so an untouched NULL cell is no edit. The hour is
            // compared as shown, before storedHour: an old "8:30" is not rewritten just for its
            // format.
            edited = edited || text != read->at(c).toString();
            values.append({ s(kColumns[c]), c == 0 ? storedHour(text) : text });
        }
        // Rows left wholly blank here were never posted.
        if (!read) {
            if (!blank)
                added << values;
            continue;
        }
        Alike& a = alike[cellsKey(*read)];
        a.edited = a.edited || edited;
        // An untouched row keeps its values as read, an edited one takes the grid's texts, and one
        // blanked out is left out of now and so gets deleted.
        if (!edited)
            a.now << rowValues(*read);
        else if (!blank)
            a.now << values;
    }
    const QString table = setup_.table;
    db::post(main_, [&](db::Posting& p) {
        for (const Alike& a : alike) {
            // Nothing edited and none missing: the group needs no write.
            if (!a.edited && a.now.size() == a.count)
                continue;
            // Each row is written only while it holds what was read: a row
            // another desk changed or deleted meanwhile is not overwritten.
            db::Params params;
            const QString where = holding(a.read, params);
            int touched = 0;
            // One row that is still one row can be updated in place. No match means that another
            // desk got there first, and the refusal gives up the whole posting, not just this row.
            if (a.count == 1 && a.now.size() == 1) {
                p.step(table, [&] { touched = db::updateRows(p.db(), table, a.now.first(), where, params); });
                if (touched != 1)
                    return p.refuse(MENSAGENS(65), table);
                continue;
            }
            // Rows alike in every cell cannot be told apart: as many as were
            // read go, and what became of them comes back.
            p.step(table, [&] { touched = p.db().exec(s("DELETE FROM %1 WHERE %2").arg(table, where), params); });
            if (touched != a.count)
                return p.refuse(MENSAGENS(65), table);
            for (const db::Values& values : a.now)
                p.insert(table, values);
        }
        // Added rows have nothing to be compared with, so they are inserted without a check once
        // the changes have gone through.
        for (const db::Values& values : added)
            p.insert(table, values);
        return true;
    });
}

} // namespace qv::classes
