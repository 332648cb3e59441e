/*
 * Shows the cheque grids, lets their cells be edited, and runs the reports on cheques. ChequeModel
 * pages rows from the database and lays typed changes over them, held by cheque ID in accounts_ or
 * edits_ until a posting commits them. ChequeGridWindow decides when to write: leaving() when the
 * current row changes or the filter is applied again, writePending() on closing. Its two
 * subclasses supply those methods, the editable columns and the buttons. A change whose posting
 * fails stays held and goes on showing in the grid. Errors while reading the grids go to the
 * exception log.
 */
#include "finance/chequewindows.h"

#include "core/dates.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "members/membernumbers.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::finance {

namespace {

// The page size is also the test for more rows: a full page means there may be another. With 250
// cheques the pages are 100, 100 and 50, and the 50 ends the fetching; with 200 a third, empty
// page ends it.
constexpr int kPage = 100;
const QColor kEditableTitle { 0x00, 0x80, 0x00 };

QString shownDate(const QDate& d)
{
    return d.isValid() ? formatDate(d) : QString();
}

// The captions are UTF-8 bytes, which headerData decodes with fromUtf8; another decoding would
// spoil the accents.
const char* captionOf(ChequeModel::Column c)
{
    switch (c) {
    case ChequeModel::Matricula:
        return "Matrícula";
    case ChequeModel::NCheque:
        return "Nº Cheque";
    case ChequeModel::Movimento:
        return "Movimento";
    case ChequeModel::Vencimento:
        return "Vencimento";
    case ChequeModel::Valor:
        return "Valor";
    case ChequeModel::Baixa:
        return "Baixa";
    case ChequeModel::Conta:
        return "Conta Corrente";
    case ChequeModel::DataTroca:
        return "Data Troca";
    case ChequeModel::Obs:
        return "Observação";
    }
    return "";
}

// The editors of the grid's typed columns: the date through its mask, the
// observation at its width, the account picked from the accounts.
class ChequeDelegate : public QStyledItemDelegate {
public:
    ChequeDelegate(ChequeModel* model, QStringList accounts, QObject* parent)
        : QStyledItemDelegate(parent)
        , model_(model)
        , accounts_(std::move(accounts))
    {
    }
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        switch (model_->columnAt(index.column())) {
        case ChequeModel::Conta: {
            auto* list = new QComboBox(parent);
            // The blank entry lets an account be taken off. It is also what setEditorData falls
            // back on when the cheque's account is not in the list: findText gives -1 and qMax
            // turns it into 0.
            list->addItem(QString());
            list->addItems(accounts_);
            ui::pickOnly(list);
            return list;
        }
        case ChequeModel::DataTroca: {
            auto* e = new QLineEdit(parent);
            e->setInputMask(QStringLiteral("99/99/9999;_"));
            return e;
        }
        case ChequeModel::Obs: {
            auto* e = new QLineEdit(parent);
            // The same 20 characters as in setData, which cuts text that reaches the model by
            // another way; change both together.
            e->setMaxLength(20);
            return e;
        }
        default:
            return QStyledItemDelegate::createEditor(parent, option, index);
        }
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* list = qobject_cast<QComboBox*>(editor)) {
            list->setCurrentIndex(qMax(0, list->findText(index.data(Qt::EditRole).toString())));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* list = qobject_cast<QComboBox*>(editor)) {
            model->setData(index, list->currentText(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

private:
    // Not owned: the model belongs to the window, and is asked here which kind of column an index
    // stands for.
    ChequeModel* model_;
    QStringList accounts_;
};

// Lets a DbError through to the caller, which logs it and goes on with an empty list.
QStringList accountsOf(db::Connection& c)
{
    QStringList out;
    db::Query q(c, QStringLiteral("SELECT CONTACORRENTE FROM Conta ORDER BY CONTACORRENTE"));
    q.exec();
    while (q.next())
        out << q.text(QStringLiteral("CONTACORRENTE"));
    return out;
}

QWidget* labelled(QWidget* parent, const QString& caption, QWidget* w)
{
    auto* box = new QWidget(parent);
    auto* l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(new QLabel(caption, box));
    l->addWidget(w);
    return box;
}

} // namespace

// ---------------------------------------------------------------- the model

ChequeModel::ChequeModel(db::Connection& c, QList<Column> columns, QObject* parent)
    : QAbstractTableModel(parent)
    , db_(c)
    , columns_(std::move(columns))
{
}

void ChequeModel::setListing(const ChequeListing& listing)
{
    listing_ = listing;
    reload();
}

void ChequeModel::reload()
{
    QList<ChequeRow> rows;
    try {
        // The read comes before the reset, so the model is not left half reset while the database
        // is asked. On an error rows stays empty: the grid empties and more_ goes false. Held
        // changes are not touched; being keyed by ID, they show again if their cheque is in the
        // new listing.
        rows = chequePage(db_, listing_, nullptr, kPage);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    beginResetModel();
    rows_ = rows;
    more_ = rows.size() == kPage;
    endResetModel();
}

bool ChequeModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && more_;
}

void ChequeModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || rows_.isEmpty())
        return;
    QList<ChequeRow> next;
    try {
        // The pointer to the last row holds because rows_ grows only after the query. On an error
        // next stays empty, so more_ goes false and the view stops asking until the next reload.
        next = chequePage(db_, listing_, &rows_.last(), kPage);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    more_ = next.size() == kPage;
    if (next.isEmpty())
        return;
    // The last index is inclusive: 100 rows held and 50 read announce rows 100 to 149.
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + next.size()) - 1);
    rows_ += next;
    endInsertRows();
}

// Gives the row of a cheque, loading pages until it appears: one at row 180 is missed among the
// first 100 rows and found after one fetch. The result is -1 when the listing ends or a fetch adds
// nothing, as can happen if the cheque has left the listing meanwhile.
int ChequeModel::fetchUntil(qint64 id)
{
    for (;;) {
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_.at(i).id == id)
                return i;
        if (!more_)
            return -1;
        const qsizetype before = rows_.size();
        fetchMore({});
        if (rows_.size() == before)
            return -1;
    }
}

void ChequeModel::refresh(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    std::optional<ChequeRow> now;
    try {
        now = chequeRow(db_, rows_.at(row).id);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    // A failed read or a deleted cheque leaves the old row on screen.
    if (!now)
        return;
    // chequeRow gives a NULL key, and fetchMore starts from the last row's key, so a refreshed
    // last row without its old key would end the paging there. The row also keeps its place until
    // the next reload, even if its new date no longer fits the filter.
    now->orderKey = rows_.at(row).orderKey;
    rows_[row] = *now;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int ChequeModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int ChequeModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant ChequeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    const ChequeRow& r = rows_.at(index.row());
    const Column c = columns_.at(index.column());
    if (role == Qt::TextAlignmentRole)
        return int((c == Valor ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    // Held changes win over the stored row field by field: a cheque with a held value and no held
    // observation shows the new value beside r.obs. An ID without changes gives an empty edit.
    const ChequeEdit edit = edits_.value(r.id);
    switch (c) {
    case Matricula:
        return r.matricula;
    case NCheque:
        return r.ncheque;
    case Movimento:
        return shownDate(r.movimento);
    case Vencimento:
        return shownDate(r.vencimento);
    case Valor: {
        // Editing starts from toEditText, which setData reads back through Money::parse; the
        // formatted text is for display.
        const Money v = edit.valor.value_or(r.valor);
        return role == Qt::EditRole ? v.toEditText() : v.format();
    }
    case Baixa:
        return r.baixa;
    case Conta:
        return accounts_.value(r.id, r.conta);
    case DataTroca:
        return shownDate(edit.dataTroca.value_or(r.dataTroca));
    case Obs:
        return edit.obs.value_or(r.obs);
    }
    return {};
}

QVariant ChequeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
        return QString::fromUtf8(captionOf(columns_.at(section)));
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ChequeModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && editable_.contains(columns_.at(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

bool ChequeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= rows_.size())
        return false;
    const ChequeRow& r = rows_.at(index.row());
    const QString text = value.toString();
    switch (columns_.at(index.column())) {
    case Conta:
        // The comparison is with the account shown, a held one included, so a list opened and
        // closed without a new choice queues no write.
        if (text == accounts_.value(r.id, r.conta))
            return false;
        accounts_[r.id] = text;
        break;
    case Valor: {
        const std::optional<Money> v = Money::parse(text);
        // Returning false here leaves edits_ untouched, so the cell goes back to what it showed
        // before.
        if (!v) {
            MENSAGEM(kInfo, QStringLiteral("Dado INCORRETO !"), QStringLiteral("Valor"));
            return false;
        }
        // The subscript creates the edit on first use and keeps the fields already set, so a value
        // and an observation typed on one row go out in one UPDATE.
        edits_[r.id].valor = *v;
        break;
    }
    case DataTroca: {
        const QDate d = parseDate(text);
        // Only a valid date is taken, so a date can be changed here but not cleared.
        if (!d.isValid()) {
            MENSAGEM(kInfo, QStringLiteral("Dado INCORRETO !"), QStringLiteral("Data Troca"));
            return false;
        }
        edits_[r.id].dataTroca = d;
        break;
    }
    case Obs:
        edits_[r.id].obs = text.left(20);
        break;
    default:
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

// ---------------------------------------------------------------- the frame

ChequeGridWindow::ChequeGridWindow(db::Connection& c, const QString& name, const QString& caption,
    QList<ChequeModel::Column> columns, bool notReturnedOnly, const QString& dueColumn, bool byMember)
    : QWidget(nullptr, Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
    , dueColumn_(dueColumn)
    , notReturnedOnly_(notReturnedOnly)
    , byMember_(byMember)
{
    setObjectName(name);
    setWindowTitle(caption);
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    matricula_ = memberNumberEdit(this);
    top->addWidget(labelled(this, QStringLiteral("Procura Matrícula"), matricula_));
    top->addWidget(ui::periodGroup(this, period_, ui::PeriodRules::titledAndCleared()));
    filtro_ = new ui::RadioGroup(this, QStringLiteral("RGFILTRO"), QStringLiteral(" Filtro por "),
        { QStringLiteral("Data de Vencimento"), QStringLiteral("Data do Movimento") });
    top->addWidget(filtro_);
    main->addLayout(top);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGFORMARECEBE"));
    model_ = new ChequeModel(c, columns, this);
    grid_->setModel(model_);
    grid_->setTabKeyNavigation(false);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->installEventFilter(this);
    grid_->setMinimumSize(620, 260);
    main->addWidget(grid_);
    buttons_ = new QWidget(this);
    main->addWidget(buttons_);

    period_->setDefaults();
    // The button is looked up at the time of the call, since the subclasses fill buttons_ after
    // this constructor has run. The return window creates no BBNVIDEO, so BBNRETORNA is the answer
    // there.
    period_->next = [this]() -> QWidget* {
        applyFilter();
        auto* video = buttons_->findChild<QToolButton*>(QStringLiteral("BBNVIDEO"));
        return video ? video : buttons_->findChild<QToolButton*>(QStringLiteral("BBNRETORNA"));
    };
    connect(filtro_, &ui::RadioGroup::chosen, this, [this] { applyFilter(); });
    matricula_->installEventFilter(this);
    // This must come after setModel, which creates the selection model connected here. leaving()
    // is virtual, and by the time a row changes the subclass is complete.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex&, const QModelIndex& previous) {
            if (previous.isValid())
                leaving(previous.row());
        });
}

void ChequeGridWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first filter waits for the show, by which time the subclass constructor has set the
    // editable columns, the delegate and the buttons.
    firstShow_([this] {
        applyFilter();
        matricula_->setFocus();
    });
}

void ChequeGridWindow::closeEvent(QCloseEvent* event)
{
    // A value still in its cell's editor is part of what is written: the
    // close box and Sair take what the grid shows, as leaving the row does.
    for (QWidget* editor : grid_->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        QMetaObject::invokeMethod(grid_, "commitData", Q_ARG(QWidget*, editor));
    // This follows the commits, so that text just taken from an open editor is among the pending
    // changes. commitData is a protected slot of the view, hence the call by name above.
    writePending();
    QWidget::closeEvent(event);
}

void ChequeGridWindow::applyFilter()
{
    // Resetting the model drops the current index without a currentRowChanged signal, so the
    // changes of that row are written here before the listing is replaced.
    const QModelIndex current = grid_->currentIndex();
    if (current.isValid())
        leaving(current.row());
    const bool byDue = filtro_->index() == 0;
    ChequeListing l;
    l.dateColumn = byDue ? dueColumn_ : QStringLiteral("DATA_PAGTO");
    l.notReturnedOnly = notReturnedOnly_;
    l.byMember = byMember_;
    l.first = period_->first();
    l.last = period_->last();
    // An incomplete period leaves the grid with the listing it had.
    if (!l.first.isValid() || !l.last.isValid())
        return;
    model_->setListing(l);
    // Vencimento and Movimento take turns: filtering by one hides the other.
    grid_->setColumnHidden(model_->columnOf(ChequeModel::Vencimento), !byDue);
    grid_->setColumnHidden(model_->columnOf(ChequeModel::Movimento), byDue);
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, model_->columnOf(ChequeModel::Valor)));
}

void ChequeGridWindow::findMember()
{
    const QString number = members::padMemberNumber(matricula_->text().trimmed());
    std::optional<ChequeRow> found;
    try {
        // The search uses the grid's own listing, so the cheque found is one the grid can reach,
        // and fetchUntil then loads the pages up to it. A database error ends like an empty
        // search, with the same message.
        found = firstChequeOf(db_, model_->listing(), number);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    const int row = found ? model_->fetchUntil(found->id) : -1;
    matricula_->clear();
    if (row < 0) {
        // The window may be gone by the time the message returns, so self is tested before the
        // field is touched.
        const QPointer<ChequeGridWindow> self(this);
        MENSAGEM(kInfo, QStringLiteral("Nenhum resultado encontrado !"));
        if (self)
            matricula_->setFocus();
        return;
    }
    grid_->setFocus();
    grid_->setCurrentIndex(model_->index(row, model_->columnOf(ChequeModel::Valor)));
    grid_->scrollTo(grid_->currentIndex());
}

bool ChequeGridWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == matricula_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            findMember();
            return true;
        }
        // No row is added or deleted from the grid.
        if (watched == grid_ && (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the return window

TFRMDEVOLUCAODECHEQUES::TFRMDEVOLUCAODECHEQUES(db::Connection& c, QWidget* parent)
    : ChequeGridWindow(c, QStringLiteral("TFRMDEVOLUCAODECHEQUES"), QStringLiteral("Devolução de Cheques"),
        { ChequeModel::Matricula, ChequeModel::NCheque, ChequeModel::Movimento, ChequeModel::Vencimento, ChequeModel::Valor,
            ChequeModel::Baixa, ChequeModel::Conta },
        false, QStringLiteral("DATA_TROCA"), false)
{
    // The base is built without a parent. setParent with the parent alone would reset the window
    // flags, so the present ones are passed back in.
    setParent(parent, windowFlags());
    model_->setEditable({ ChequeModel::Conta });
    QStringList accounts;
    try {
        accounts = accountsOf(c);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    grid_->setItemDelegate(new ChequeDelegate(model_, accounts, grid_));
    // A double click marks; the account list opens from the keyboard.
    grid_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grid_->setToolTip(QStringLiteral("Clique duplo para Marcar ou Desmarcar Baixa"));
    // One colour for each of the seven columns given to the base constructor; a column added there
    // needs one here.
    QList<QColor> colors(7, ui::kGridTitleColor);
    ui::setTitleColors(grid_, colors);
    grid_->horizontalHeader()->setStretchLastSection(true);
    auto* foot = new QHBoxLayout(buttons_);
    foot->addStretch();
    QToolButton* close
        = ui::glyphButton(buttons_, QStringLiteral("BBNRETORNA"), QStringLiteral("Sair"), QStyle::SP_DialogCloseButton);
    foot->addWidget(close);
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    connect(grid_, &QTableView::doubleClicked, this, [this] { toggleMark(); });
}

void TFRMDEVOLUCAODECHEQUES::toggleMark()
{
    const ui::HeldKeys held(this);
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid())
        return;
    const qint64 id = model_->cheque(current.row()).id;
    std::optional<QString> account;
    // The account is taken out before the posting because toggleReturnMark settles it. Left in, it
    // would be written again on leaving the row: after a mark is cleared, the chosen account would
    // come back to a cheque whose account had just been emptied.
    if (model_->accounts().contains(id))
        account = model_->accounts().take(id);
    const QPointer<TFRMDEVOLUCAODECHEQUES> self(this);
    if (toggleReturnMark(db_, id, account) != db::PostingResult::Committed) {
        // Told, nothing kept: the grid stays where it was, the account chosen too.
        held.wentThrough(false);
        if (self && account)
            model_->accounts().insert(id, *account);
        return;
    }
    // Reads the row again because the new mark follows from the one stored in the database, which
    // may differ from the one the grid showed.
    model_->refresh(current.row());
}

void TFRMDEVOLUCAODECHEQUES::leaving(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    const qint64 id = model_->cheque(row).id;
    if (!model_->accounts().contains(id))
        return;
    const ui::HeldKeys held(this);
    // A failure keeps the account held, so the cell still shows it and a later leave or the
    // closing tries again. On success it is removed before the refresh, or data() would go on
    // showing it over the row just read.
    if (saveChequeAccount(db_, id, model_->accounts().value(id)) == db::PostingResult::Committed) {
        model_->accounts().remove(id);
        model_->refresh(row);
    }
}

void TFRMDEVOLUCAODECHEQUES::writePending()
{
    // A copy, because the loop removes entries from the model's own hash as it goes. Each account
    // is its own posting: with three held and the second failing, the first is saved and the other
    // two stay held.
    const QHash<qint64, QString> pending = model_->accounts();
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        // A failure is told by the posting; the rest would only be told again.
        if (saveChequeAccount(db_, it.key(), it.value()) != db::PostingResult::Committed)
            return;
        model_->accounts().remove(it.key());
    }
}

// ---------------------------------------------------------------- the observation window

TFRMCHEQUESOBS::TFRMCHEQUESOBS(db::Connection& c, QWidget* parent)
    : ChequeGridWindow(c, QStringLiteral("TFRMCHEQUESOBS"), QStringLiteral("Observação no Cheque / Factory"),
        { ChequeModel::Matricula, ChequeModel::NCheque, ChequeModel::Movimento, ChequeModel::Vencimento, ChequeModel::Valor,
            ChequeModel::DataTroca, ChequeModel::Obs },
        true, QStringLiteral("DATA_VENCIMENTO"), true)
{
    setParent(parent, windowFlags());
    model_->setEditable({ ChequeModel::Valor, ChequeModel::DataTroca, ChequeModel::Obs });
    grid_->setItemDelegate(new ChequeDelegate(model_, {}, grid_));
    grid_->setEditTriggers(
        QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked);
    grid_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    const QColor blue = ui::kGridTitleColor;
    // The colours follow the column order; the last three mark the columns passed to setEditable.
    ui::setTitleColors(grid_, { blue, blue, blue, blue, kEditableTitle, kEditableTitle, kEditableTitle });
    grid_->horizontalHeader()->setStretchLastSection(true);
    ordenado_ = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral(" Relatório - Ordenado por "),
        { QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Recebimento") });
    auto* foot = new QHBoxLayout(buttons_);
    foot->addWidget(ordenado_);
    foot->addStretch();
    run_ = reportwindow::reportButtons(buttons_);
    for (QToolButton* b : { run_.video, run_.print, run_.close })
        foot->addWidget(b);
    connect(run_.video, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("V")); });
    connect(run_.print, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("I")); });
    connect(run_.close, &QToolButton::clicked, this, [this] { saveAndClose(); });
}

void TFRMCHEQUESOBS::leaving(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    const qint64 id = model_->cheque(row).id;
    if (!model_->edits().contains(id))
        return;
    const ui::HeldKeys held(this);
    // Posts this one row. Edits of other rows, left from a write that failed, stay held for
    // writePending.
    if (saveChequeEdits(db_, { { id, model_->edits().value(id) } }) == db::PostingResult::Committed) {
        model_->edits().remove(id);
        model_->refresh(row);
    }
}

void TFRMCHEQUESOBS::saveAndClose()
{
    // The saving happens in closeEvent, which commits open editors and calls writePending, so the
    // button and the close box act alike.
    close();
}

void TFRMCHEQUESOBS::writePending()
{
    // The edits go out in one posting, unlike the accounts of the return window: if it fails, none
    // is cleared and they stay held together.
    if (!model_->edits().isEmpty() && saveChequeEdits(db_, model_->edits()) == db::PostingResult::Committed)
        model_->edits().clear();
}

void TFRMCHEQUESOBS::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!period_->check())
        return;
    // The choices are read once, before the run, so that the query, the title and the layout agree
    // on them.
    const bool byDue = filtro_->index() == 0;
    const int order = ordenado_->index();
    const QPointer<TFRMCHEQUESOBS> self(this);
    reportwindow::runReport(
        this, kind, { run_.runButtons(), QStringLiteral("Formarecebe") }, [&]() -> std::optional<report::Document> {
            db::Query q = RELATORIO_CHEQUES_OBS(db_, byDue, period_->first(), period_->last(), order);
            report::Report r(observedChequesTitle(byDue));
            TFRMREIMPCHEQUESOBS(r, byDue, period_->firstText(), period_->lastText());
            return reportwindow::layoutRows(r, q, true);
        });
    if (self)
        run_.close->setFocus();
}

// ---------------------------------------------------------------- the report window

TFRMRESUBCHEQUESDEVOLVIDOS::TFRMRESUBCHEQUESDEVOLVIDOS(db::Connection& c, QWidget* parent)
    : MemberPeriodReport(c, QStringLiteral("TFRMRESUBCHEQUESDEVOLVIDOS"), QStringLiteral("Relatório de Cheques Devolvidos"),
        { QStringLiteral("Data do Movimento"), QStringLiteral("Data de Vencimento") }, QStringLiteral(" Ordenado por "),
        { QStringLiteral("Matrícula"), QStringLiteral("Nome") }, parent)
{
}

std::optional<report::Document> TFRMRESUBCHEQUESDEVOLVIDOS::build(const QString& matricula)
{
    // Index 1 is the due date here, while in the grid windows it is index 0, because the two
    // captions stand in the opposite order. One byDue serves the query, the title and the layout,
    // which must agree on the grouping date. An empty matricula lists the cheques of all members.
    const bool byDue = filtro()->index() == 1;
    db::Query q
        = RELATORIO_CHEQUES_DEVOLVIDOS(db_, byDue, period()->first(), period()->last(), matricula, ordenado()->index() == 1);
    report::Report r(returnedChequesTitle(byDue));
    TFRMIMPCHEQUESDEVOLVIDOS(r, byDue, period()->firstText(), period()->lastText());
    return reportwindow::layoutRows(r, q, true);
}

void registerChequeWindows(ui::FunctionWindows& windows)
{
    // What is registered is a factory: the window is built when its lambda is called, on the
    // connection of the context it is given.
    windows.add(QStringLiteral("TFRMDEVOLUCAODECHEQUES"), [](ui::WindowContext& c) { return new TFRMDEVOLUCAODECHEQUES(c.db); });
    windows.add(QStringLiteral("TFRMCHEQUESOBS"), [](ui::WindowContext& c) { return new TFRMCHEQUESOBS(c.db); });
    windows.add(
        QStringLiteral("TFRMRESUBCHEQUESDEVOLVIDOS"), [](ui::WindowContext& c) { return new TFRMRESUBCHEQUESDEVOLVIDOS(c.db); });
}

} // namespace qv::finance
