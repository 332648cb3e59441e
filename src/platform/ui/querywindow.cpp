/*
 * Lists a register in a grid, lets the user fix an initial and a final code, and runs a report, a
 * print run or an address list over that range. Rows come through readPage into the Rows model,
 * whole or page by page. The enabled state of the widgets is the state of the selection: takeFirst
 * locks the initial edit and opens the final one, takeLast locks the grid and enables the output
 * buttons, VIDEO_IMPRESSORA runs, and reset goes back to the start. ABRE_TABELAS has to succeed
 * before there are rows to choose from. Errors while reading the register are logged and then
 * treated as nothing found.
 */
#include "platform/ui/querywindow.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/db/keyset.h"
#include "platform/progress/progress.h"
#include "platform/report/output.h"
#include "platform/report/rows.h"
#include "platform/ui/entry.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/widgets.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace qv::ui {

// Removes only neighbouring repeats: A, A, B, A comes out as A, B, A, so the query's own order
// decides whether an address can appear twice. The comparison is made after trimming and is case
// sensitive.
QStringList orderedAddresses(db::Query& query, const QString& column)
{
    QStringList out;
    while (query.next()) {
        const QString address = query.text(column).trimmed();
        // Compared with the last one kept, so that an address is never lost
        // behind a row that was not kept.
        if (!address.isEmpty() && (out.isEmpty() || out.last() != address))
            out << address;
    }
    return out;
}

// Keeps repeated addresses, unlike orderedAddresses; only blank ones are dropped.
QStringList plainAddresses(db::Query& query, const QString& column)
{
    QStringList out;
    while (query.next()) {
        const QString address = query.text(column).trimmed();
        if (!address.isEmpty())
            out << address;
    }
    return out;
}

namespace {

// Rows a paged grid reads first: a few screens of it. Each later page is as
// large as what the grid holds, up to a third of what it may hold at once:
// a grid dragged to its end reads a large register in a score of
// statements, not in thousands.
constexpr int kGridPage = 60;

} // namespace

// The grid's rows, each the code, the name and the grid's other columns as
// read. A paged register is read a page more each time the grid is scrolled
// to its end; of its pages only those nearest the rows last shown are held,
// the others keep their first code and are read again from it when shown.
class QueryWindow::Rows final : public QAbstractTableModel {
public:
    // Up to count rows of the register in code order from a code (inclusive,
    // or after it); throws db::DbError.
    using Reader = std::function<QList<QVariantList>(const QString& code, int count, bool inclusive)>;

    Rows(const QList<GridColumn>& grid, QObject* parent)
        : QAbstractTableModel(parent)
    {
        // With no read columns yet, each position becomes -1 and the cells are blank, but the
        // headers already show. ABRE_TABELAS sets the real positions.
        setGrid(grid, {});
    }

    // The grid's columns and where each stands in a read row.
    void setGrid(const QList<GridColumn>& grid, const QStringList& read)
    {
        grid_ = grid;
        at_.clear();
        // Maps a grid column to its place in a read row: with CODIGO, NOME, CIDADE read, a grid of
        // CODIGO and CIDADE gives 0 and 2. No signal is sent here, so a change of columns has to
        // be followed by setRows, which resets the model.
        for (const GridColumn& c : grid_)
            at_ << int(read.indexOf(c.column, Qt::CaseInsensitive));
    }
    void setCaption(int section, const QString& caption)
    {
        if (section < 0 || section >= grid_.size())
            return;
        grid_[section].caption = caption;
        emit headerDataChanged(Qt::Horizontal, section, section);
    }
    // The rows read first; with a reader, more while the register may have
    // some, held at most `held` rows at a time.
    void setRows(QList<QVariantList> rows, Reader read, int held)
    {
        beginResetModel();
        pages_.clear();
        total_ = int(rows.size());
        // The braces are evaluated from left to right, so the size and both codes are taken before
        // the rows are moved away. An empty register gets no page at all, which rowAt and
        // canFetchMore allow for by testing total_.
        if (!rows.isEmpty())
            pages_.push_back(Page { 0, int(rows.size()), codeOf(rows.first()), codeOf(rows.last()), std::move(rows) });
        read_ = std::move(read);
        // Without a reader the rows given are the whole register and complete() is true at once.
        more_ = bool(read_);
        // At least 180 rows, so that the third of it used as upper bound in fetchMore never falls
        // below kGridPage, the lower bound.
        held_ = qMax(held, 3 * kGridPage);
        endResetModel();
    }
    bool complete() const { return !more_; }
    // May run a statement when the row's page has been let go, so walking a long paged grid with
    // this is costly.
    QString code(int row) const { return codeOf(rowAt(row)); }
    QString name(int row) const { return rowAt(row).value(1).toString(); }
    // Rows held in memory now.
    int heldRows() const
    {
        // Pages that were let go have no rows and add nothing, so this can be far below
        // rowCount().
        int n = 0;
        for (const Page& p : pages_)
            n += int(p.rows.size());
        return n;
    }

    // Counts the rows of released pages too; the view never notices that a page has gone.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : total_; }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(grid_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= total_ || index.column() >= grid_.size())
            return {};
        if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::TextAlignmentRole)
            return {};
        const GridColumn& c = grid_.at(index.column());
        // A column that was not read has position -1, for which value() gives an invalid variant
        // instead of failing.
        const QVariant v = rowAt(index.row()).value(at_.at(index.column()));
        if (role == Qt::TextAlignmentRole)
            return int(c.alignmentOf(v) | Qt::AlignVCenter);
        return shownValue(v, c.mask);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section >= 0 && section < grid_.size() ? QVariant(grid_.at(section).caption) : QVariant();
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // The test for rows also protects fetchMore, which continues from the last page and needs one
    // to exist.
    bool canFetchMore(const QModelIndex& parent) const override { return !parent.isValid() && more_ && total_ > 0; }
    void fetchMore(const QModelIndex& parent) override
    {
        if (!canFetchMore(parent))
            return;
        // Grows with the grid: with 3000 rows allowed, the reads are 60, 60, 120, 240, 480, 960
        // and from then on 1000 rows each.
        const int count = qBound(kGridPage, total_, held_ / 3);
        QList<QVariantList> next;
        try {
            // Not inclusive: the last code is already in the grid and would otherwise be shown
            // twice.
            next = read_(pages_.back().last, count, false);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
        // A page shorter than asked for is the end of the register. After a failed read the page
        // is empty and counts as short too, so the view does not keep asking.
        if (next.size() < count)
            more_ = false;
        if (next.isEmpty())
            return;
        const int n = int(next.size());
        // Qt wants the first and last new row, both inclusive: 60 rows added to 60 are 60 to 119.
        // The page and the new total have to be stored between this call and endInsertRows.
        beginInsertRows({}, total_, total_ + n - 1);
        pages_.push_back(Page { total_, n, codeOf(next.first()), codeOf(next.last()), std::move(next) });
        total_ += n;
        endInsertRows();
        // The user is at the end of the grid, so the pages near its beginning are the first to go.
        keepNear(pages_.size() - 1);
    }

private:
    // Pages follow each other without gaps, each starting where the one before ends. The start,
    // count and codes stay valid after the rows are let go, which is what makes it possible to
    // find the page and read it again.
    struct Page {
        int start = 0; // its first row in the grid
        int count = 0;
        QString first, last; // codes
        QList<QVariantList> rows; // empty while not held
    };

    // Relies on readColumns placing the code at position 0.
    static QString codeOf(const QVariantList& row) { return row.value(0).toString(); }

    // The row, its page read again from its first code when it was let go.
    const QVariantList& rowAt(int row) const
    {
        static const QVariantList none;
        if (row < 0 || row >= total_)
            return none;
        // Finds the first page that starts after the row and steps back one. With pages starting
        // at 0, 60 and 120, row 75 finds 120, steps back to 60 and is row 15 of that page. The
        // first page starts at 0, so there is a page to step back to.
        const auto it = std::upper_bound(pages_.begin(), pages_.end(), row, [](int r, const Page& p) { return r < p.start; });
        const size_t i = size_t(std::prev(it) - pages_.begin());
        Page& p = pages_[i];
        // Pages are never added empty, so no rows means let go. A register read whole has one page
        // that is never released, and so never needs the reader it does not have.
        if (p.rows.isEmpty()) {
            try {
                // Read inclusively, since first is the page's own first row. After a failure the
                // resize below fills the page with empty rows: they show blank, the index at the
                // end stays in range, and no new read is tried while the page is held.
                p.rows = read_(p.first, p.count, true);
            } catch (const db::DbError& e) {
                exceptionlog::append(e.message());
            }
            // Rows removed meanwhile by another desk show empty, those added are not shown.
            p.rows.resize(p.count);
            // Never releases page i itself, so the reference p and the row returned from it remain
            // valid. A later call may release that page, so callers copy what they need at once.
            keepNear(i);
        }
        return p.rows.at(row - p.start);
    }

    // Lets go of the pages farthest from page i while more rows are held than allowed.
    void keepNear(size_t i) const
    {
        // With 180 rows allowed and four pages of 60 held, the count is 240; seen from page 3,
        // page 0 is the farthest and goes, which leaves 180 and ends the loop.
        int held = heldRows();
        while (held > held_) {
            size_t farthest = i;
            for (size_t j = 0; j < pages_.size(); ++j) {
                const auto distance = [i](size_t k) { return k > i ? k - i : i - k; };
                if (!pages_[j].rows.isEmpty() && distance(j) > distance(farthest))
                    farthest = j;
            }
            // No other page holds rows. The page in use is kept even when it alone exceeds the
            // limit, and the loop would not end without this return.
            if (farthest == i)
                return;
            held -= int(pages_[farthest].rows.size());
            pages_[farthest].rows = QList<QVariantList>();
        }
    }

    QList<GridColumn> grid_;
    QList<int> at_;
    // Mutable because data() and code() are const but may have to read a page again or let others
    // go.
    mutable std::vector<Page> pages_;
    int total_ = 0;
    Reader read_;
    bool more_ = false;
    int held_ = 0;
};

QueryWindow::QueryWindow(db::Connection& mainConnection, QueryConfig config, QWidget* parent)
    : QDialog(parent)
    , config_(std::move(config))
    , db_(mainConnection)
{
    setObjectName(config_.windowClass);
    setWindowTitle(config_.caption);
    auto* main = new QVBoxLayout(this);
    // The config argument has been moved from, so everything from here on reads config_.
    model_ = new Rows(config_.grid, this);
    grid_ = readOnlyGrid(this, QStringLiteral("DBGCONSULTA") + config_.entity, config_.grid, model_);
    grid_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    // Lets eventFilter take the current row on Enter and swallow Insert and Delete.
    grid_->installEventFilter(this);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { gridDoubleClick(i.row()); });
    main->addWidget(grid_, 1);

    auto* box = new QGroupBox(config_.groupTitle, this);
    rangeBox_ = box;
    auto* g = new QGridLayout(box);
    first_ = new QLineEdit(box);
    first_->setObjectName(QStringLiteral("EDTCODIGOINICIAL"));
    last_ = new QLineEdit(box);
    last_->setObjectName(QStringLiteral("EDTCODIGOFINAL"));
    firstName_ = new QLabel(box);
    firstName_->setObjectName(QStringLiteral("LBLDESCRICAOINICIAL"));
    lastName_ = new QLabel(box);
    lastName_->setObjectName(QStringLiteral("LBLDESCRICAOFINAL"));
    g->addWidget(new QLabel(config_.firstLabel, box), 0, 0);
    g->addWidget(first_, 0, 1);
    g->addWidget(firstName_, 0, 2);
    g->addWidget(new QLabel(config_.lastLabel, box), 1, 0);
    g->addWidget(last_, 1, 1);
    g->addWidget(lastName_, 1, 2);
    for (QLineEdit* e : { first_, last_ }) {
        e->setMaxLength(config_.rangeWidth);
        e->installEventFilter(this);
        upperCaseAsTyped(e);
    }
    main->addWidget(box);

    // Only the presence of the callback counts here, and it creates the box. Its answer is asked
    // for in showEvent and decides whether the box is visible.
    if (config_.exitDates) {
        PeriodRules rules;
        rules.orderDetail = config_.exitOrderDetail;
        // Also sets exitDates_, which is passed by reference; elsewhere a null exitDates_ means a
        // window without exit dates.
        QGroupBox* dates = periodGroup(this, exitDates_, rules);
        exitBox_ = dates;
        main->addWidget(dates);
    }
    if (!config_.checks.isEmpty()) {
        auto* row = new QHBoxLayout;
        for (const QueryConfig::Check& c : config_.checks) {
            auto* check = new QCheckBox(c.caption, this);
            check->setObjectName(c.name);
            // Stored under the object name, the key that checked() looks up.
            checks_.insert(c.name, check);
            row->addWidget(check);
        }
        row->addStretch();
        main->addLayout(row);
    }

    if (!config_.options.isEmpty()) {
        auto* row = new QHBoxLayout;
        for (const QueryConfig::Option& o : config_.options) {
            auto* group = new QGroupBox(o.title, this);
            group->setObjectName(o.name);
            auto* gl = new QVBoxLayout(group);
            QList<QRadioButton*> items;
            for (const QString& item : o.items) {
                auto* rb = new QRadioButton(item, group);
                gl->addWidget(rb);
                items << rb;
            }
            // A default outside the list falls back to the first item: 5 in a group of three
            // checks item 0.
            if (!items.isEmpty())
                items.value(config_.defaultOption, items.first())->setChecked(true);
            options_.insert(o.name, items);
            row->addWidget(group);
        }
        main->addLayout(row);
    }

    auto* buttons = new QHBoxLayout;
    if (config_.emailList != QueryConfig::EmailList::None) {
        auto* email = new QPushButton(QStringLiteral("Gerar listagem (email) em formato DOC"), this);
        email->setObjectName(QStringLiteral("BBNEMAIL"));
        email->setToolTip(QStringLiteral("Clique para Gerar Listagem"));
        email->setFlat(true);
        email_ = email;
        buttons->addWidget(email);
        connect(email, &QPushButton::clicked, this, &QueryWindow::BBNEMAILClick);
    }
    auto* video = glyphButton(this, QStringLiteral("BBNVIDEO"), QStringLiteral("Vídeo"), QStyle::SP_FileDialogContentsView);
    auto* print = glyphButton(this, QStringLiteral("BBNIMPRIME"), QStringLiteral("Impressora"), QStyle::SP_DialogSaveButton);
    auto* back = glyphButton(this, QStringLiteral("BBNRETORNA"), QStringLiteral("Retorna"), QStyle::SP_DialogCloseButton);
    video_ = video;
    print_ = print;
    buttons->addStretch();
    buttons->addWidget(video);
    buttons->addWidget(print);
    buttons->addWidget(back);
    main->addLayout(buttons);
    connect(video, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("V")); });
    connect(print, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("I")); });
    connect(back, &QToolButton::clicked, this, &QueryWindow::BBNRETORNAClick);
    resize(520, 420);
    // With ownHandlers the register is opened here and a failure is only told, leaving the window
    // usable; showEvent then skips the opening. Other windows open it when first shown.
    if (config_.ownHandlers && !ABRE_TABELAS())
        MENSAGEM(kInfo, MENSAGENS(64), config_.detail);
}

QueryWindow::~QueryWindow()
{
    // Its grid may have held thousands of rows: they go with the window, and
    // the memory they and their reading took goes back to the system.
    grid_->setModel(nullptr);
    // The view has been detached above, so nothing reads the model any more. Deleting it here,
    // before the memory is given back, frees its rows in time; Qt removes it from the window's
    // children, so it is not deleted twice.
    delete model_;
    db::giveBackMemory(db_);
}

int QueryWindow::heldRows() const
{
    return model_->heldRows();
}

// The order is a contract: position 0 is read as the code and 1 as the name throughout this class.
// With CODIGO and NOME as range and name columns and a grid of codigo, NOME, CIDADE, the result is
// CODIGO, NOME, CIDADE, because the comparison ignores case.
QStringList QueryWindow::readColumns() const
{
    // The code and the name first, then what else the grid shows.
    QStringList columns { config_.rangeColumn, config_.nameColumn };
    for (const auto& c : config_.grid)
        if (!columns.contains(c.column, Qt::CaseInsensitive))
            columns << c.column;
    return columns;
}

QString QueryWindow::gridFrom() const
{
    // A grid source is a query of its own and is wrapped as a derived table with the alias G;
    // otherwise the table is read directly.
    return config_.gridSource.isEmpty() ? config_.table : u'(' + config_.gridSource + QStringLiteral(") G");
}

// Reads rows in order of rangeColumn, forward or backward from a code. An empty code sets no
// starting point: forward it begins at the first code, backward at the last. Database errors are
// left to the caller, since each one answers them differently.
QList<QVariantList> QueryWindow::readPage(const QString& code, int count, bool forward, bool inclusive) const
{
    const QStringList columns = readColumns();
    const db::KeysetPage page { columns.join(QStringLiteral(", ")), gridFrom(), config_.rangeColumn, QString() };
    // The :K marker is put in the statement only when there is a code, and the bind below follows
    // the same condition; the two have to change together.
    db::Query q(db_, page.sql(db_.dialect(), count, forward, code.isEmpty() ? QString() : QStringLiteral(":K"), inclusive));
    if (!code.isEmpty())
        q.bind(QStringLiteral(":K"), code);
    q.setStreaming(true).exec();
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row << q.value(i);
        rows << row;
    }
    return rows;
}

bool QueryWindow::ABRE_TABELAS()
{
    // Makes repeated calls harmless. switchRegister clears the flag to force a new reading.
    if (opened_)
        return true;
    try {
        model_->setGrid(config_.grid, readColumns());
        QList<QVariantList> rows = readPage(QString(), config_.paged ? kGridPage : 0);
        // A full first page of 60 may have more behind it, so a reader is handed over; 59 rows are
        // the whole register and need none.
        const bool more = config_.paged && rows.size() == kGridPage;
        Rows::Reader read;
        if (more)
            read = [this](const QString& code, int count, bool inclusive) { return readPage(code, count, true, inclusive); };
        model_->setRows(std::move(rows), std::move(read), config_.gridHeld);
        fitColumns(grid_, config_.grid);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return false;
    }
    // Set only after the rows are in the model, so a failed opening is tried again at the next
    // call.
    opened_ = true;
    return true;
}

void QueryWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!config_.ownHandlers && !opened_ && !ABRE_TABELAS()) {
        MENSAGEM(kInfo, MENSAGENS(64), config_.detail);
        // The window is still inside its show event, so the closing is handed to progress::later
        // instead of being done here.
        progress::later(this, [this] { close(); });
        return;
    }
    if (exitDates_) {
        // Set at each show and for a hidden box too, because VIDEO_IMPRESSORA checks the dates
        // whether they are visible or not.
        exitDates_->setDates(Clock::today(), Clock::today());
        const bool shown = config_.exitDates();
        exitBox_->setVisible(shown);
        exitDates_->next = [this] { return video_; };
    }
    // Has to come before the two lines that disable the buttons, since reset enables them unless
    // waitForRange is set.
    reset();
    // Nothing to list before a range has been chosen.
    video_->setEnabled(false);
    print_->setEnabled(false);
}

// Brings a typed code to the form in which codes are stored; the searches compare exactly and
// would miss a shorter one.
QString QueryWindow::complete(const QString& code) const
{
    return config_.completeCode ? config_.completeCode(code) : padLeft(code, config_.rangeWidth);
}

// Exact comparison over the rows of the grid, -1 when there is none. find() uses it only for
// registers that are not paged, where all rows are in memory.
int QueryWindow::findCode(const QString& code) const
{
    for (int i = 0; i < model_->rowCount(); ++i)
        if (model_->code(i) == code)
            return i;
    return -1;
}

// A register read whole is searched in the grid first and then through nameOf. A paged one uses
// nameOf when it is set and otherwise a read by key. A database error gives the same answer as a
// code that does not exist.
std::optional<QueryWindow::Code> QueryWindow::find(const QString& code) const
{
    if (!config_.paged) {
        if (const int row = findCode(code); row >= 0)
            return Code { model_->code(row), model_->name(row) };
    } else if (!config_.nameOf) {
        // By key in the register, not among the rows the grid has read.
        try {
            // The read returns the first row at or after the code, so it has to be compared:
            // asking for 0015 where it is missing brings 0016, which must not be accepted.
            const QList<QVariantList> rows = readPage(code, 1, true, true);
            if (!rows.isEmpty() && rows.first().value(0).toString() == code)
                return Code { code, rows.first().value(1).toString() };
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
        return std::nullopt;
    }
    if (const std::optional<QString> name = lookUp(code))
        return Code { code, *name };
    return std::nullopt;
}

std::optional<QueryWindow::Code> QueryWindow::firstCode() const
{
    if (model_->rowCount() == 0)
        return std::nullopt;
    return Code { model_->code(0), model_->name(0) };
}

std::optional<QueryWindow::Code> QueryWindow::lastCode() const
{
    const int rows = model_->rowCount();
    if (rows == 0)
        return std::nullopt;
    // Only when the register has been read to its end is the grid's last row the last code.
    // Otherwise one row is read backward from the end, without fetching the pages between.
    if (model_->complete())
        return Code { model_->code(rows - 1), model_->name(rows - 1) };
    try {
        const QList<QVariantList> last = readPage(QString(), 1, false);
        if (!last.isEmpty())
            return Code { last.first().value(0).toString(), last.first().value(1).toString() };
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    return std::nullopt;
}

// Gives -1 for a name that no group has, and 0 when the group exists but nothing in it is checked.
int QueryWindow::option(const QString& name) const
{
    const auto it = options_.constFind(name);
    if (it == options_.constEnd())
        return -1;
    for (int i = 0; i < it->size(); ++i)
        if (it->at(i)->isChecked())
            return i;
    return 0;
}

void QueryWindow::setOption(const QString& name, int item)
{
    const auto it = options_.constFind(name);
    if (it != options_.constEnd() && item >= 0 && item < it->size())
        it->at(item)->setChecked(true);
}

// Empty when there is no nameOf, when it finds nothing and when it fails; the callers treat all
// three as not found.
std::optional<QString> QueryWindow::lookUp(const QString& code) const
{
    if (!config_.nameOf)
        return std::nullopt;
    try {
        return config_.nameOf(db_, code);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return std::nullopt;
    }
}

// Without numericCodes any text passes. With it the text has to be a whole number that fits 64
// bits, so an empty text, 12A or a number of twenty digits is refused.
bool QueryWindow::isCode(const QString& code) const
{
    if (!config_.numericCodes)
        return true;
    bool number = false;
    code.trimmed().toLongLong(&number);
    return number;
}

// True only when the final code is strictly lower; equal codes are a valid range of one.
bool QueryWindow::lastBelowFirst(const QString& first, const QString& last) const
{
    switch (config_.order) {
    case QueryConfig::Order::Whole: {
        // Codes with letters in them have no number: they keep their text order.
        bool firstIsNumber = false;
        bool lastIsNumber = false;
        const qlonglong f = first.trimmed().toLongLong(&firstIsNumber);
        const qlonglong l = last.trimmed().toLongLong(&lastIsNumber);
        // 9 to 10 is in order as numbers, though as text 10 sorts before 9. When either code is
        // not a number, both are compared as text.
        return firstIsNumber && lastIsNumber ? l < f : last < first;
    }
    case QueryConfig::Order::Decimal:
        // A text that is not a number counts as 0 here.
        return last.trimmed().toDouble() < first.trimmed().toDouble();
    case QueryConfig::Order::Text:
        return last < first;
    }
    return false;
}

QString QueryWindow::firstName() const
{
    return firstName_->text();
}

bool QueryWindow::checked(const QString& name) const
{
    QAbstractButton* b = checks_.value(name);
    // An unknown name gives a null button and so counts as unchecked.
    return b && b->isChecked();
}

QDate QueryWindow::exitFrom() const
{
    // isHidden() tells whether the box itself was hidden; isVisible() would also be false while
    // the window is not on screen. Without exit dates in use the result is a null date.
    return exitBox_ && !exitBox_->isHidden() ? exitDates_->first() : QDate();
}

QDate QueryWindow::exitTo() const
{
    return exitBox_ && !exitBox_->isHidden() ? exitDates_->last() : QDate();
}

void QueryWindow::BBNEMAILClick()
{
    email_->setEnabled(false);
    // Sends the run below into its address list branch; cleared afterwards even when the run
    // stopped early, so that the next one prints again.
    emailTag_ = true;
    // The run may show other windows, during which this one can be destroyed; its members may be
    // touched afterwards only if it still exists.
    const QPointer<QueryWindow> self(this);
    VIDEO_IMPRESSORA(QStringLiteral("V"));
    if (!self)
        return;
    emailTag_ = false;
    email_->setEnabled(true);
}

QString QueryWindow::lastName() const
{
    return lastName_->text();
}

bool QueryWindow::takeFirst(int row)
{
    return takeFirst(model_->code(row), model_->name(row));
}

bool QueryWindow::takeFirst(const QString& code, const QString& name)
{
    first_->setText(code);
    firstName_->setText(name);
    // Disabling this edit is also what makes gridDoubleClick take the next row as the final code.
    first_->setEnabled(false);
    // Enabled before the focus is set, because a disabled widget does not accept it.
    last_->setEnabled(true);
    last_->setFocus();
    return true;
}

bool QueryWindow::takeLast(int row)
{
    return takeLast(model_->code(row), model_->name(row));
}

bool QueryWindow::takeLast(const QString& code, const QString& name)
{
    // On a refusal only the final edit is emptied; the initial code stays chosen and the user can
    // try again. The false result keeps callers from moving on to the exit dates.
    if (lastBelowFirst(first_->text(), code)) {
        MENSAGEM(kInfo, MENSAGENS(17));
        last_->clear();
        return false;
    }
    last_->setText(code);
    lastName_->setText(name);
    last_->setEnabled(false);
    // Both ends are now fixed, so no further row can be taken until reset opens the grid again.
    grid_->setEnabled(false);
    video_->setEnabled(true);
    print_->setEnabled(true);
    video_->setFocus();
    return true;
}

void QueryWindow::toExitDates()
{
    // Called after a successful takeLast, whose focus on the video button it overrides when the
    // dates are showing.
    if (exitBox_ && !exitBox_->isHidden())
        exitDates_->firstEdit()->setFocus();
}

void QueryWindow::EDTCODIGOINICIALEnter()
{
    const std::optional<Code> first = firstCode();
    // Without emptyTableMessage an empty grid does not end the entry: a typed code is still looked
    // up, and an empty edit just stays as it is.
    if (!first && config_.emptyTableMessage) {
        MENSAGEM(kInfo, MENSAGENS(10), config_.detail);
        return;
    }
    if (first_->text().trimmed().isEmpty()) {
        if (first)
            takeFirst(first->code, first->name);
        return;
    }
    const QString code = complete(first_->text().trimmed());
    // A text that cannot be a code is not searched for and gets the same message as a code that
    // was not found.
    if (const std::optional<Code> found = isCode(code) ? find(code) : std::nullopt) {
        takeFirst(found->code, found->name);
        return;
    }
    MENSAGEM(kInfo, MENSAGENS(config_.notFoundMessage));
    first_->clear();
}

void QueryWindow::EDTCODIGOFINALEnter()
{
    if (last_->text().trimmed().isEmpty()) {
        // Enter on an empty edit takes the last code of the register, even when the grid has not
        // been read that far.
        if (const std::optional<Code> last = lastCode())
            if (takeLast(last->code, last->name))
                toExitDates();
        return;
    }
    const QString code = complete(last_->text().trimmed());
    if (!isCode(code)) {
        MENSAGEM(kInfo, MENSAGENS(8));
        last_->clear();
        return;
    }
    // Tested before the search, so a code that is both too low and unknown is reported as out of
    // order, and no statement is run for it.
    if (lastBelowFirst(first_->text(), code)) {
        MENSAGEM(kInfo, MENSAGENS(17));
        last_->clear();
        return;
    }
    if (const std::optional<Code> found = find(code)) {
        if (takeLast(found->code, found->name))
            toExitDates();
        return;
    }
    MENSAGEM(kInfo, MENSAGENS(config_.notFoundMessage));
    last_->clear();
    last_->setFocus();
}

// Serves Enter in the grid as well as the double click.
void QueryWindow::gridDoubleClick(int row)
{
    QApplication::beep();
    if (model_->rowCount() == 0) {
        MENSAGEM(kInfo, MENSAGENS(10), config_.detail);
        return;
    }
    if (row < 0 || row >= model_->rowCount())
        return;
    // The initial edit stays enabled until its code is taken, so its state tells which end of the
    // range this row is for.
    if (first_->isEnabled())
        takeFirst(row);
    else
        takeLast(row);
}

void QueryWindow::VIDEO_IMPRESSORA(const QString& kind)
{
    if (first_->text().trimmed().isEmpty() || last_->text().trimmed().isEmpty()) {
        // Intervalo and CodigoNaoCadastrado stop the run when either end is blank. None goes on
        // with the blanks, and WholeTable fills them in further down.
        switch (config_.emptyRange) {
        case QueryConfig::EmptyRange::Intervalo:
            MENSAGEM(kInfo, MENSAGENS(17));
            return;
        case QueryConfig::EmptyRange::CodigoNaoCadastrado:
            MENSAGEM(kInfo, MENSAGENS(8));
            return;
        case QueryConfig::EmptyRange::None:
        case QueryConfig::EmptyRange::WholeTable:
            break;
        }
    }
    // The exit dates are checked even while hidden.
    if (exitDates_ && !exitDates_->check())
        return;
    // Comes after the date check, so refused dates leave the codes as typed. Typed codes are
    // completed but not looked up, and a blank end takes the register's first or last code.
    if (config_.emptyRange == QueryConfig::EmptyRange::WholeTable) {
        for (QLineEdit* e : { first_, last_ })
            if (!e->text().trimmed().isEmpty())
                e->setText(complete(e->text().trimmed()));
        if (first_->text().trimmed().isEmpty())
            if (const std::optional<Code> first = firstCode()) {
                first_->setText(first->code);
                firstName_->setText(first->name);
            }
        if (last_->text().trimmed().isEmpty())
            if (const std::optional<Code> last = lastCode()) {
                last_->setText(last->code);
                lastName_->setText(last->name);
            }
    }
    // Prevents a second run from being started while this one is working; reset sets the buttons
    // again.
    video_->setEnabled(false);
    print_->setEnabled(false);
    // Reports and callbacks below may outlive the window, so reset is called only if it still
    // exists. The inner block ends first, releasing the query, the report and the wait cursor
    // before that.
    const QPointer<QueryWindow> self(this);
    {
        std::unique_ptr<report::Report> r;
        // reportFor supplies a complete report; with printRun alone none is needed and r stays
        // null; otherwise the listing is put together from the configuration.
        if (config_.reportFor) {
            r = config_.reportFor(*this);
        } else if (!config_.printRun) {
            r = std::make_unique<report::Report>(config_.reportTitle.isEmpty() ? config_.caption : config_.reportTitle);
            if (!config_.pageTitle.isEmpty())
                r->heading(config_.pageTitle);
            if (config_.landscape)
                r->landscape();
            if (config_.rangeLine)
                report::listingPage(*r, first_->text(), last_->text());
            else
                report::listingPage(*r, QString());
            report::listingColumns(*r,
                config_.columnsFor         ? config_.columnsFor(*this)
                    : config_.printColumns ? config_.printColumns()
                                           : QList<report::Column>());
            if (config_.extendReport)
                config_.extendReport(*r);
        }
        WaitCursor wait;
        db::Query q = config_.queryFor ? config_.queryFor(*this).query(db_)
                                       : db::Query(db_, config_.sqlFor ? config_.sqlFor(*this) : config_.sql);
        // A query from queryFor gets no range here and has to arrive with its own values.
        if (!config_.queryFor)
            q.bind(QStringLiteral(":MINICIAL"), first_->text().left(config_.rangeWidth))
                .bind(QStringLiteral(":MFINAL"), last_->text().left(config_.rangeWidth));
        bool empty = false;
        // Tries for a first row, so that an empty range is told instead of printed. A query that
        // fails is logged and told in the same way.
        if (config_.emptyNotice) {
            try {
                q.setStreaming(true);
                empty = !q.first();
            } catch (const db::DbError& e) {
                exceptionlog::append(e.message());
                empty = true;
            }
        }
        if (empty) {
            // The wait cursor is released in each branch before anything that waits for the user.
            wait.release();
            MENSAGEM(kInfo, MENSAGENS(25));
        } else if (emailTag_) {
            QStringList addresses;
            try {
                q.exec();
                addresses = config_.emailList == QueryConfig::EmailList::Plain ? plainAddresses(q, config_.emailColumn)
                                                                               : orderedAddresses(q, config_.emailColumn);
            } catch (const db::DbError& e) {
                exceptionlog::append(e.message());
            }
            wait.release();
            // Only the Ordered list reports that there are no addresses; a Plain one is handed
            // over even when empty.
            if (addresses.isEmpty() && config_.emailList == QueryConfig::EmailList::Ordered)
                MENSAGEM(kInfo, MENSAGENS(25));
            else if (config_.handOver)
                config_.handOver(this, addresses);
        } else if (config_.printRun) {
            wait.release();
            // Takes over the output completely; no report has been built unless reportFor is set
            // as well, and it is not used here.
            config_.printRun(*this, q, kind);
        } else {
            wait.release();
            report::QueryRows rows(q);
            report::previewOrPrint(*r, rows, kind, this);
        }
    }
    if (self)
        reset();
}

// Returns to the first stage, with only the initial edit open. The exit dates are not touched, so
// they keep their values from one run to the next.
void QueryWindow::reset()
{
    first_->setEnabled(true);
    last_->setEnabled(false);
    first_->clear();
    last_->clear();
    firstName_->clear();
    lastName_->clear();
    grid_->setEnabled(true);
    // Where the range need not be chosen first, the buttons stay enabled and a blank range is
    // dealt with by emptyRange in VIDEO_IMPRESSORA.
    video_->setEnabled(!config_.waitForRange);
    print_->setEnabled(!config_.waitForRange);
    first_->setFocus();
    // Gives the grid a current row, without which Enter in it would take nothing.
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
}

void QueryWindow::BBNRETORNAClick()
{
    accept();
}

void QueryWindow::switchRegister(const QString& table, const QString& descriptionCaption, const QString& groupTitle)
{
    // Reaches the grid's statement only where gridSource is empty, as gridFrom prefers that.
    config_.table = table;
    if (config_.grid.size() > 1) {
        // Changed in the configuration too, because ABRE_TABELAS hands config_.grid to the model
        // again and would bring the old caption back.
        config_.grid[1].caption = descriptionCaption;
        model_->setCaption(1, descriptionCaption);
    }
    rangeBox_->setTitle(groupTitle);
    opened_ = false;
    if (!ABRE_TABELAS())
        MENSAGEM(kInfo, MENSAGENS(64), table);
    reset();
    // After reset, which may have enabled them, as in showEvent.
    video_->setEnabled(false);
    print_->setEnabled(false);
}

// QDialog brings accept, reject and closing together here, so onReturn runs on each of these ways
// out, before the dialog is hidden.
void QueryWindow::done(int result)
{
    // Esc or the window's close leave it as "Retorna" does.
    if (onReturn)
        onReturn();
    QDialog::done(result);
}

bool QueryWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Placed before the test for key presses, because entering an edit arrives as other kinds of
    // event.
    if (watched == first_ || watched == last_)
        selectOnEntry(*static_cast<QLineEdit*>(watched), *event);
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == grid_) {
        // Enter takes the row, as a double click does.
        if (isEnter(*key) && grid_->currentIndex().isValid()) {
            gridDoubleClick(grid_->currentIndex().row());
            return true;
        }
        // True swallows the key, so Insert and Delete do nothing in the grid; other keys, such as
        // the arrows, go on to the view.
        return key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete;
    }
    if (watched == first_ || watched == last_) {
        // Runs before the test for Enter, so with digitsOnly Enter works only because
        // codeKeyAllowed lets it pass.
        if (config_.digitsOnly && !codeKeyAllowed(*key))
            return true;
        if (isEnter(*key)) {
            if (watched == first_)
                EDTCODIGOINICIALEnter();
            else
                EDTCODIGOFINALEnter();
            // Enter ends here; passed on, it would reach the dialog, which answers it by pressing
            // a default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qv::ui
