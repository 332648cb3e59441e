/*
 * Runs a table maintenance window described by a RegisterConfig: a toolbar, a grid of rows, a code
 * edit and a chain of fields. Rows are read into rows_, and the current grid row feeds the fields
 * while the mode is Browse. Incluir, Alterar and Excluir leave Browse and lock the grid; Confirma
 * validates and writes in a transaction or through the config's own hook, and Cancela puts the
 * stored row back. pendingCode_ carries an accepted new code from its check to the write, and
 * order_ decides how rows are sorted when there is no rowKey. Every statement built here on the
 * register's table adds the config's scope through where() and scoped(), which must be used
 * together.
 */
#include "platform/ui/registerwindow.h"

#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"
#include "platform/progress/progress.h"
#include "platform/ui/entry.h"
#include "platform/ui/fieldcontrols.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/pagedrows.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qv::ui {
namespace {

// Row values and labels_ are looked up under upper-case names, so a config may spell a column in
// any case. A lookup that bypasses this would find nothing for a column written in lower case.
QString upperKey(const QString& column)
{
    return column.toUpper();
}

} // namespace

// The widgets must exist before ABRE_TABELAS, because reading the rows fills the grid and the
// fields. opened_ is set only when that succeeds, and onOpen runs last, with the rows loaded and
// the fields locked. On failure the window closes itself, and neither onOpen nor onActivate is
// called.
RegisterWindow::RegisterWindow(db::Connection& db, RegisterConfig config, QWidget* parent)
    : QWidget(parent)
    , db_(db)
    , config_(std::move(config))
{
    setObjectName(config_.windowClass);
    // Closed only through "Sair": no system menu, no close button.
    setWindowFlags(Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // The title, not the caption, is what the window returns to after Confirma, Cancela or a
    // query, unless the config or the query window names another text. A separate caption
    // therefore shows only until the first such change.
    browseCaption_ = config_.title;
    order_ = config_.codeColumn;
    setWindowTitle(config_.caption.isEmpty() ? config_.title : config_.caption);
    buildWindow();
    if (ABRE_TABELAS()) {
        opened_ = true;
        confirma_->setEnabled(false);
        cancela_->setEnabled(false);
        setFieldsEnabled(false, true);
        if (config_.onOpen)
            config_.onOpen(*this);
    } else {
        if (config_.allocatedAfterFailedOpening)
            MENSAGEM(kInfo, MENSAGENS(0));
        closeWindow();
    }
}

RegisterWindow::~RegisterWindow() = default;

void RegisterWindow::closeWindow()
{
    // Set at once, although close() itself runs later: until then activate() must not call
    // onActivate on a window that is going away. The constructor also comes through here, while
    // its caller has no window yet.
    closing_ = true;
    progress::later(this, [this] { close(); });
}

// Builds the widgets from top to bottom and then hands them to modes_ and chain_. The grid has to
// exist before its selection model is connected, and Confirma before chainFields makes it the end
// of the chain.
void RegisterWindow::buildWindow()
{
    auto* main = new QVBoxLayout(this);
    auto* toolbar = new QFrame(this);
    toolbar->setObjectName(config_.toolbar.isEmpty() ? QStringLiteral("PNL") + config_.entity : config_.toolbar);
    auto* tl = new QHBoxLayout(toolbar);
    tl->setContentsMargins(2, 2, 2, 2);
    sbIncluir_ = glyphButton(toolbar, QStringLiteral("SBINCLUIR"), QStringLiteral("Incluir"), QStyle::SP_FileDialogNewFolder);
    sbAlterar_ = glyphButton(toolbar, QStringLiteral("SBALTERAR"), QStringLiteral("Alterar"), QStyle::SP_FileDialogDetailedView);
    sbExcluir_ = glyphButton(toolbar, QStringLiteral("SBEXCLUIR"), QStringLiteral("Excluir"), QStyle::SP_TrashIcon);
    sbConsultar_
        = glyphButton(toolbar, QStringLiteral("SBCONSULTAR"), QStringLiteral("Consultar"), QStyle::SP_FileDialogContentsView);
    sbSair_ = glyphButton(toolbar, QStringLiteral("SBSAIR"), QStringLiteral("Sair"), QStyle::SP_DialogCloseButton);
    for (QToolButton* b : { sbIncluir_, sbAlterar_, sbExcluir_, sbConsultar_, sbSair_ })
        tl->addWidget(b);
    sbConsultar_->setVisible(config_.hasQuery);
    if (config_.search.enabled) {
        sbProcura_ = glyphButton(toolbar, QStringLiteral("SBPROCURA"), config_.search.hint, QStyle::SP_FileDialogListView);
        tl->addWidget(sbProcura_);
        connect(sbProcura_, &QToolButton::clicked, this, &RegisterWindow::SBPROCURAClick);
    }
    if (config_.hasHelp) {
        sbAjuda_ = glyphButton(toolbar, config_.helpButton, QStringLiteral("Ajuda"), QStyle::SP_DialogHelpButton);
        tl->addWidget(sbAjuda_);
        connect(sbAjuda_, &QToolButton::clicked, this, &RegisterWindow::SBAJUDAClick);
    }
    tl->addStretch();
    main->addWidget(toolbar);
    connect(sbIncluir_, &QToolButton::clicked, this, &RegisterWindow::SBINCLUIRClick);
    connect(sbAlterar_, &QToolButton::clicked, this, &RegisterWindow::SBALTERARClick);
    connect(sbExcluir_, &QToolButton::clicked, this, &RegisterWindow::SBEXCLUIRClick);
    connect(sbConsultar_, &QToolButton::clicked, this, &RegisterWindow::SBCONSULTARClick);
    connect(sbSair_, &QToolButton::clicked, this, &RegisterWindow::SBSAIRClick);

    if (config_.search.enabled)
        buildSearch(main);

    grid_ = readOnlyGrid(this, QStringLiteral("DBG") + config_.entity, config_.grid, model_);
    // Some rows in sight even while a picking grid or the search box takes room.
    grid_->setMinimumHeight(grid_->horizontalHeader()->sizeHint().height() + 5 * grid_->verticalHeader()->defaultSectionSize());
    grid_->installEventFilter(this);
    // Paging needs a rowKey to read by. It is ruled out with a search box because locate() looks
    // for its match in rows_, which under paging holds only a stretch of the table.
    if (config_.paged && !config_.rowKey.isEmpty() && !config_.search.enabled) {
        pages_ = new PagedRows(db_, grid_, model_, rows_, [this](const QHash<QString, QVariant>& row) {
            return gridRow(config_.grid, [&row](const QString& column) { return row.value(upperKey(column)); });
        });
    }
    // Outside Browse the fields hold what the user is typing, so a change of grid row must not
    // load over it. With no valid index the row is -1, and loadFields clears the fields.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        if (modes_.mode() == Mode::Browse)
            loadFields(i.row(), true);
    });
    main->addWidget(grid_, 1);

    auto* form = new QGridLayout;
    int r = 0;
    auto addLabel = [&](QGridLayout* layout, int row, int col, const QString& column, const QString& text) {
        auto* l = new QLabel(text, this);
        labels_.insert(upperKey(column), l);
        layout->addWidget(l, row, col);
    };
    addLabel(form, r, 0, config_.codeColumn, config_.codeLabel);
    code_ = new QLineEdit(this);
    code_->setObjectName(config_.codeName);
    code_->setMaxLength(config_.codeWidth);
    code_->installEventFilter(this);
    if (!config_.digitsOnlyCode)
        upperCaseAsTyped(code_);
    form->addWidget(code_, r++, 1);

    QGroupBox* box = nullptr;
    QGridLayout* boxLayout = nullptr;
    int boxColumn = 0;
    // Counts form rows in r and box columns in boxColumn. After the code on row 0, a plain field
    // takes row 1; two labelled neighbours that name the same box share row 2, the first in box
    // columns 0 and 1, the second in 2 and 3; the next plain field takes row 3. A plain field also
    // ends the box, so a later field naming that box again gets a new one.
    for (const RegisterField& f : std::as_const(config_.fields)) {
        // Where this field goes: the form, or the group box it shares with its neighbours.
        QGridLayout* into = form;
        int row = r;
        int col = 0;
        if (!f.box.isEmpty()) {
            if (!box || box->objectName() != f.box) {
                box = new QGroupBox(f.boxTitle, this);
                box->setObjectName(f.box);
                boxLayout = new QGridLayout(box);
                boxColumn = 0;
                form->addWidget(box, r++, 0, 1, 2);
            }
            into = boxLayout;
            row = 0;
            col = boxColumn;
        } else {
            box = nullptr;
            ++r;
        }
        std::unique_ptr<FieldControl> field = makeFieldControl(*this, f);
        if (field->labelled()) {
            addLabel(into, row, col, f.column, f.label);
            into->addWidget(field->placed(), row, col + 1);
            col += 2;
        } else {
            // Without a label a control on the form still goes in column 1, in line with the other
            // controls; inside a box it takes just the next free column.
            into->addWidget(field->placed(), row, into == form ? 1 : col);
            col += 1;
        }
        if (into != form)
            boxColumn = col;
        fields_.push_back(std::move(field));
    }
    main->addLayout(form);

    // Made last, so that Tab goes from the last field to Confirma and Cancela.
    confirma_ = glyphButton(toolbar, QStringLiteral("BBNCONFIRMA"), QStringLiteral("Confirma"), QStyle::SP_DialogApplyButton);
    cancela_ = glyphButton(toolbar, QStringLiteral("BBNCANCELA"), QStringLiteral("Cancela"), QStyle::SP_DialogCancelButton);
    tl->addWidget(confirma_);
    tl->addWidget(cancela_);
    connect(confirma_, &QToolButton::clicked, this, &RegisterWindow::BBNCONFIRMAClick);
    connect(cancela_, &QToolButton::clicked, this, &RegisterWindow::BBNCANCELAClick);
    modes_.setToolbar({ sbIncluir_, sbAlterar_, sbExcluir_, sbConsultar_, sbSair_, sbProcura_ });
    modes_.setActions({ confirma_, cancela_ });
    chainFields();
}

// Links are added in the order of fields_, so a field's index there is also its index in chain_;
// fieldEnter and focusAfter depend on that. The lambdas keep plain pointers to controls that
// fields_ owns, so no control may be removed from fields_ while the chain is in use.
void RegisterWindow::chainFields()
{
    chain_.setEnd(confirma_);
    for (const auto& owned : fields_) {
        FieldControl* f = owned.get();
        modes_.addField([f](bool enabled) { f->setEnabled(enabled); });
        FieldChain::Link link;
        link.field = f->control();
        link.onEnter = [f] { return f->enter(); };
        // The hook names a column, or BBNCONFIRMA to go straight to the Confirma button. It is
        // asked each time the link is followed, so the answer may depend on what has been typed. A
        // column the window doesn't have gives a null widget.
        if (f->field().next)
            link.next = [this, f]() -> QWidget* {
                const QString next = f->field().next(*this);
                return next == QLatin1String("BBNCONFIRMA") ? confirma_ : control(next);
            };
        link.keys = [f](QObject* watched, QEvent* event) { return f->handle(watched, event); };
        link.focus = [f] { f->focus(); };
        chain_.add(std::move(link));
    }
}

void RegisterWindow::buildSearch(QVBoxLayout* main)
{
    const RegisterConfig::Search& s = config_.search;
    auto* box = new QFrame(this);
    box->setObjectName(s.box);
    box->setFrameShape(QFrame::StyledPanel);
    auto* bl = new QHBoxLayout(box);
    auto panel = [&](const QString& name, const QString& text) {
        auto* p = new QLabel(text, box);
        p->setObjectName(name);
        p->setAutoFillBackground(true);
        p->setAlignment(Qt::AlignCenter);
        p->setMinimumWidth(70);
        // A mode is chosen by the keyboard too: Tab to its panel, Enter or Space.
        p->setFocusPolicy(Qt::StrongFocus);
        p->setLineWidth(2);
        p->installEventFilter(this);
        bl->addWidget(p);
        return p;
    };
    searchCodePanel_ = panel(QStringLiteral("PNLCODIGO"), config_.codeLabel);
    searchNamePanel_ = panel(QStringLiteral("PNLDESCRICAO"), s.nameLabel);
    searchEdit_ = new QLineEdit(box);
    searchEdit_->setObjectName(s.edit);
    searchEdit_->installEventFilter(this);
    upperCaseAsTyped(searchEdit_);
    bl->addWidget(searchEdit_, 1);
    auto* back = glyphButton(box, s.returnButton, QStringLiteral("Retorna"), QStyle::SP_DialogCloseButton);
    bl->addWidget(back);
    connect(back, &QToolButton::clicked, this, &RegisterWindow::searchReturn);
    // textEdited comes only from the user's typing. The clear() and setText() calls made here on
    // the search edit therefore start no search of their own.
    connect(searchEdit_, &QLineEdit::textEdited, this, &RegisterWindow::searchTextChanged);
    box->hide();
    searchBox_ = box;
    main->addWidget(box);
}

// The lists are refreshed before the rows are read, because reload ends by loading a row into the
// same field controls.
bool RegisterWindow::ABRE_TABELAS()
{
    return ui::openTables({ { config_.title, [this] {
                                 reloadLists();
                                 reload();
                             } } });
}

void RegisterWindow::reloadLists()
{
    for (const auto& f : fields_)
        f->refresh();
}

// onActivate is reached from here and from changeEvent, so it can run many times in the life of a
// window and must bear being repeated.
void RegisterWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (opened_ && grid_->isEnabled())
        grid_->setFocus();
    activate();
}

void RegisterWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible())
        activate();
}

void RegisterWindow::activate()
{
    if (opened_ && !closing_ && config_.onActivate)
        config_.onActivate(*this);
}

// Reads the rows again, whole or by pages, and then picks the row to stand on. A row whose code
// equals standOnCode comes first, then the last row if last is set, then the position held before.
// Errors of the database pass to the caller, so a caller that must survive them has to catch
// DbError.
void RegisterWindow::reload(const QString& standOnCode, bool last)
{
    // A rowKey overrides order_ altogether. Otherwise the code breaks ties: with order_ NOME and
    // code column CODIGO the rows come by NOME, CODIGO, which is also the order in which locate()
    // picks the first matching name.
    QString order = order_;
    if (!config_.rowKey.isEmpty())
        order = config_.rowKey;
    else if (order_.compare(config_.codeColumn, Qt::CaseInsensitive) != 0)
        order += QStringLiteral(", ") + config_.codeColumn;
    // Taken before the model is emptied, since the grid loses its current index together with its
    // rows.
    const int previous = currentRow();
    if (pages_) {
        // The pager wants the bare condition, so the leading " WHERE " is cut off. Without a scope
        // where() is empty, and so is the result.
        const QString scope = where().mid(QStringLiteral(" WHERE ").size());
        pages_->setSource(config_.table, config_.rowKey, scope, scoped());
        pages_->reload();
        // A row to stand on past the stretch held (one just added): the last page.
        const auto held = [this](const QString& code) {
            return std::any_of(rows_.cbegin(), rows_.cend(),
                [&](const auto& row) { return row.value(upperKey(config_.codeColumn)).toString() == code; });
        };
        if (!pages_->atEnd() && (last || (!standOnCode.isEmpty() && !held(standOnCode))))
            pages_->openAtEnd();
    } else {
        db::Query q(db_, QStringLiteral("SELECT * FROM %1%2 ORDER BY %3").arg(config_.table, where(), order));
        q.bind(scoped());
        q.exec();
        rows_.clear();
        while (q.next())
            rows_.append(q.row());
        model_->removeRows(0, model_->rowCount());
        for (const auto& row : rows_)
            model_->appendRow(gridRow(config_.grid, [&row](const QString& column) { return row.value(upperKey(column)); }));
    }
    fitColumns(grid_, config_.grid);
    // Keeps the position within the rows now held. If row 4 of five was current and the last row
    // is gone, min(4, 3) gives 3. With no rows min(0, -1) gives -1, which makes setCurrentRow
    // clear the fields.
    int stand = qMin(qMax(previous, 0), int(rows_.size()) - 1);
    if (last)
        stand = int(rows_.size()) - 1;
    if (!standOnCode.isEmpty()) {
        // The loop doesn't stop at the first match, so among rows with the same code the last one
        // is taken.
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_[i].value(upperKey(config_.codeColumn)).toString() == standOnCode)
                stand = i;
    }
    setCurrentRow(stand);
}

// Asking for the order already in force costs no read. With a rowKey a change still rereads the
// rows, though reload sorts them by that key.
void RegisterWindow::setOrder(const QString& column)
{
    if (order_.compare(column, Qt::CaseInsensitive) == 0)
        return;
    order_ = column;
    reload();
}

int RegisterWindow::rowCount() const
{
    return int(rows_.size());
}

// With rows present but no current index the first row counts as current, so rowValue and the
// toolbar actions have a row to work on. Only an empty list gives -1.
int RegisterWindow::currentRow() const
{
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() ? i.row() : (rows_.isEmpty() ? -1 : 0);
}

void RegisterWindow::setCurrentRow(int row)
{
    if (row < 0 || row >= rows_.size()) {
        clearFields();
        return;
    }
    // Decided before setCurrentIndex, which would make the comparison useless. Standing again on
    // the same row sends no currentRowChanged, so the fields have to be loaded here in that case.
    const bool moves = !grid_->currentIndex().isValid() || grid_->currentIndex().row() != row;
    grid_->setCurrentIndex(model_->index(row, 0));
    // A move in browse mode has shown the row already.
    if (!moves || modes_.mode() != Mode::Browse)
        loadFields(row);
}

QVariant RegisterWindow::rowValue(const QString& column) const
{
    return rowValue(currentRow(), column);
}

// A row out of range or an unknown column gives an invalid QVariant, whose toString() is empty.
// Callers that compare codes therefore need no check for an empty list.
QVariant RegisterWindow::rowValue(int row, const QString& column) const
{
    return row >= 0 && row < rows_.size() ? rows_[row].value(upperKey(column)) : QVariant();
}

QLineEdit* RegisterWindow::edit(const QString& column) const
{
    return qobject_cast<QLineEdit*>(control(column));
}

QCheckBox* RegisterWindow::check(const QString& column) const
{
    return qobject_cast<QCheckBox*>(control(column));
}

QComboBox* RegisterWindow::list(const QString& column) const
{
    return qobject_cast<QComboBox*>(control(column));
}

// The code edit is not one of fields_, so its column is tested first. Any other column without a
// field gives null, and edit(), check() and list() also give null when the control is of another
// kind.
QWidget* RegisterWindow::control(const QString& column) const
{
    if (column.compare(config_.codeColumn, Qt::CaseInsensitive) == 0)
        return code_;
    const FieldControl* f = fieldControl(column);
    return f ? f->control() : nullptr;
}

QLabel* RegisterWindow::label(const QString& column) const
{
    return labels_.value(upperKey(column));
}

QAbstractButton* RegisterWindow::confirmButton() const
{
    return confirma_;
}

int RegisterWindow::fieldIndex(const QString& column) const
{
    for (int i = 0; i < int(fields_.size()); ++i)
        if (fields_[i]->field().column.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

FieldControl* RegisterWindow::fieldControl(const QString& column) const
{
    const int i = fieldIndex(column);
    return i >= 0 ? fields_[i].get() : nullptr;
}

LookupControl* RegisterWindow::lookup(const QString& column) const
{
    return dynamic_cast<LookupControl*>(fieldControl(column));
}

QTableView* RegisterWindow::lookupGrid(const QString& column) const
{
    const LookupControl* l = lookup(column);
    return l ? l->picker() : nullptr;
}

// Hiding a field also skips its onConfirm check and keeps Alterar from putting the first focus on
// it. Its column is still written by BBNCONFIRMAClick, and its keepable() is still asked.
void RegisterWindow::setFieldVisible(const QString& column, bool visible)
{
    if (const FieldControl* f = fieldControl(column))
        f->placed()->setVisible(visible);
    else if (QWidget* c = control(column))
        c->setVisible(visible);
    if (QLabel* l = label(column))
        l->setVisible(visible);
}

void RegisterWindow::setGridColumnVisible(const QString& column, bool visible)
{
    for (int i = 0; i < config_.grid.size(); ++i)
        if (config_.grid[i].column.compare(column, Qt::CaseInsensitive) == 0)
            grid_->setColumnHidden(i, !visible);
    fitColumns(grid_, config_.grid);
}

// The width is stored in config_.grid and not just set on the grid, because reload fits the
// columns from there again and would otherwise undo it.
void RegisterWindow::setGridColumnWidth(const QString& column, int width)
{
    for (auto& c : config_.grid)
        if (c.column.compare(column, Qt::CaseInsensitive) == 0)
            c.width = width;
    fitColumns(grid_, config_.grid);
}

// fieldControl knows nothing of the code column, hence the second step through control(). An
// unknown column gives an empty text, the same as an empty field.
QString RegisterWindow::fieldText(const QString& column) const
{
    if (const FieldControl* f = fieldControl(column))
        return f->text();
    QWidget* c = control(column);
    return c == code_ ? code_->text() : QString();
}

void RegisterWindow::setFieldText(const QString& column, const QString& text)
{
    if (FieldControl* f = fieldControl(column))
        f->setText(text);
    else if (control(column) == code_)
        code_->setText(text);
}

void RegisterWindow::focusField(const QString& column)
{
    if (FieldControl* f = fieldControl(column))
        f->focus();
    else if (QWidget* c = control(column))
        c->setFocus();
}

// Returns false in every case, so a check can tell, refocus and refuse in one return statement.
bool RegisterWindow::refuseField(const QString& column, const QString& detail, bool empty)
{
    MENSAGEM(kInfo, MENSAGENS(12), detail);
    if (empty)
        setFieldText(column, QString());
    focusField(column);
    return false;
}

void RegisterWindow::clearFields()
{
    code_->clear();
    for (const auto& f : fields_)
        f->clear();
}

void RegisterWindow::loadFields(int row, bool tell)
{
    if (row < 0 || row >= rows_.size()) {
        clearFields();
        return;
    }
    const auto& r = rows_[row];
    code_->setText(r.value(upperKey(config_.codeColumn)).toString());
    for (const auto& f : fields_)
        f->load(r.value(upperKey(f->field().column)), tell);
}

bool RegisterWindow::showLookup(const QString& column, bool tell)
{
    LookupControl* l = lookup(column);
    return l && l->show(tell);
}

// A choice made in a list counts as Enter on that field, with the same checks and move of focus.
// In Browse it is ignored, as nothing is being entered.
void RegisterWindow::pickListed(const QString& column)
{
    const int index = fieldIndex(column);
    if (modes_.mode() != Mode::Browse && index >= 0)
        fieldEnter(index);
}

// The focus goes on only if the control accepts the row; otherwise it stays where it is.
void RegisterWindow::pickLookup(const QString& column, int row)
{
    LookupControl* l = lookup(column);
    if (l && l->pick(row))
        focusAfter(fieldIndex(column));
}

bool RegisterWindow::DESATIVA_BOTOES()
{
    modes_.setToolbarEnabled(false);
    return true;
}

bool RegisterWindow::ATIVA_BOTOES()
{
    modes_.setToolbarEnabled(true);
    return true;
}

// With includingCode false the code edit keeps its present state. Callers use that to unlock the
// fields while the code stays locked, or the reverse.
void RegisterWindow::setFieldsEnabled(bool enabled, bool includingCode)
{
    if (includingCode)
        code_->setEnabled(enabled);
    modes_.setFieldsEnabled(enabled);
}

void RegisterWindow::setMode(Mode mode, const QString& caption)
{
    modes_.enter(mode, caption);
    const bool active = modes_.active();
    // The grid is locked during an action because Confirma takes the key of the row to change or
    // delete from the current grid row. gridEnabledOnDelete lifts the lock for Delete alone.
    grid_->setEnabled(!active || (mode == Mode::Delete && config_.gridEnabledOnDelete));
    if (active) {
        if (searchBox_)
            searchBox_->hide();
    } else {
        // Back to the rows: the arrows choose one, Tab goes on to the toolbar.
        grid_->setFocus();
    }
}

// ---------------------------------------------------------------- modes

void RegisterWindow::SBINCLUIRClick()
{
    if (config_.canInsert && !config_.canInsert(*this))
        return;
    // This comes before clearFields and the change of mode: after a search by name it rereads the
    // rows, and reload loads a row into the fields, which must then be emptied for the new entry.
    setOrder(config_.codeColumn);
    pendingCode_.clear();
    clearFields();
    setMode(Mode::Insert, config_.captionInsert);
    if (config_.assignCode) {
        // The window gives the code: the fields are typed at once.
        pendingCode_ = config_.assignCode(*this);
        code_->setText(pendingCode_);
        code_->setEnabled(false);
        setFieldsEnabled(true, false);
        if (config_.onNewRow)
            config_.onNewRow(*this);
        focusAfter(-1);
        return;
    }
    // A key typed freely is entered with the other fields in one pass.
    setFieldsEnabled(config_.keyTypedFreely, false);
    code_->setEnabled(true);
    if (config_.onNewRow)
        config_.onNewRow(*this);
    code_->setFocus();
}

// Enters Edit first and then asks the database whether the row is still there, so that the way
// back for a missing row is simply Cancela. The key is read before the mode changes. canAlter can
// refuse while the window is still in Browse.
void RegisterWindow::SBALTERARClick()
{
    if (rows_.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(10), config_.title);
        return;
    }
    if (config_.canAlter && !config_.canAlter(*this))
        return;
    const QString key = config_.rowKey.isEmpty() ? config_.codeColumn : config_.rowKey;
    const QVariant code = rowValue(key);
    setMode(Mode::Edit, config_.captionEdit);
    setFieldsEnabled(true, false);
    code_->setEnabled(config_.keyTypedFreely);
    // The row may have gone since the grid was read.
    const bool stillThere
        = db_.scalar(QStringLiteral("SELECT %1 FROM %2%3").arg(key, config_.table, where(key + QStringLiteral(" = :C"))),
                 scoped({ { QStringLiteral(":C"), code } }))
              .isValid();
    if (!stillThere) {
        MENSAGEM(kInfo, MENSAGENS(0), config_.title);
        BBNCANCELAClick();
        return;
    }
    for (const auto& f : fields_) {
        // isVisibleTo looks at the field's own hiding within this window, so it works even if the
        // window itself is not on screen.
        if (f->control()->isVisibleTo(this)) {
            f->focus();
            break;
        }
    }
}

void RegisterWindow::SBEXCLUIRClick()
{
    if (rows_.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(10), config_.title);
        return;
    }
    if (config_.canDelete && !config_.canDelete(*this))
        return;
    setMode(Mode::Delete, config_.captionDelete);
    setFieldsEnabled(false, true);
    // The focus starts on Cancela, so that deleting takes a deliberate step to Confirma.
    cancela_->setFocus();
}

// The config's factory must return a dialog, never null, and hands it over: it is deleted here
// after exec(), so it must not delete itself on closing. A QueryWindow may name another caption to
// go back to, which both onReturn and the last step use.
void RegisterWindow::SBCONSULTARClick()
{
    setWindowTitle(config_.captionQuery);
    QString back = browseCaption_;
    if (config_.queryWindow) {
        QDialog* query = config_.queryWindow(*this);
        if (auto* q = qobject_cast<QueryWindow*>(query)) {
            if (!q->config().browseCaption.isEmpty())
                back = q->config().browseCaption;
            q->onReturn = [this, back] { setWindowTitle(back); };
        }
        query->exec();
        delete query;
    }
    // Left by Esc or closed, the query window leaves no caption of its own behind.
    if (windowTitle() == config_.captionQuery)
        setWindowTitle(back);
}

void RegisterWindow::SBSAIRClick()
{
    close();
}

void RegisterWindow::SBAJUDAClick()
{
    if (!config_.helpWindow)
        return;
    QDialog* help = config_.helpWindow(*this);
    help->exec();
    delete help;
}

// Leaves the action and overwrites what was typed with the row held in rows_. The mode must be
// Browse before any reload, or the change of grid row would be ignored by the handler that fills
// the fields.
void RegisterWindow::BBNCANCELAClick()
{
    pendingCode_.clear();
    setFieldsEnabled(false, true);
    setMode(Mode::Browse, config_.captionAfterCancel.isEmpty() ? browseCaption_ : config_.captionAfterCancel);
    if (config_.firstRowAfterCancel) {
        // Read again: the grid shows what other stations wrote meanwhile.
        order_ = config_.codeColumn;
        reload();
        setCurrentRow(0);
        return;
    }
    // The rows may still be sorted by name after a search. They are put back in code order,
    // standing on the same code, since its row number changes with the order.
    if (order_.compare(config_.codeColumn, Qt::CaseInsensitive) != 0) {
        const QString code = rowValue(config_.codeColumn).toString();
        order_ = config_.codeColumn;
        reload(code);
    }
    loadFields(currentRow(), true);
}

// ---------------------------------------------------------------- search box

void RegisterWindow::SBPROCURAClick()
{
    if (!searchBox_)
        return;
    if (config_.search.emptyTableMessage && rows_.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(10), config_.title);
        return;
    }
    // The toolbar stays locked while a search is under way; searchEnter and searchReturn unlock it
    // again.
    DESATIVA_BOTOES();
    searchBox_->show();
    selectSearchMode(!config_.search.startInNameMode);
}

// Starts the search afresh in the chosen mode: the selected panel turns green and the other red,
// the text is emptied and the rows are sorted by the column searched. setCurrentRow(0) is needed
// after setOrder because reload tries to keep the former position.
void RegisterWindow::selectSearchMode(bool codeMode)
{
    searchCodeMode_ = codeMode;
    searchCode_.clear();
    auto paint = [](QLabel* panel, bool selected) {
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, selected ? QColor(Qt::green) : QColor(Qt::red));
        panel->setPalette(p);
    };
    paint(searchCodePanel_, codeMode);
    paint(searchNamePanel_, !codeMode);
    // A search width of 0 or less falls back on the register's own: with search.codeWidth 0 and
    // codeWidth 6, six characters can be typed.
    const int codeWidth = config_.search.codeWidth > 0 ? config_.search.codeWidth : config_.codeWidth;
    searchEdit_->setMaxLength(codeMode ? codeWidth : config_.search.nameWidth);
    searchEdit_->setEnabled(true);
    searchEdit_->clear();
    setOrder(codeMode ? config_.codeColumn : config_.search.nameColumn);
    setCurrentRow(0);
    searchEdit_->setFocus();
}

// Moves to the first matching row, or returns false and leaves the current row alone. In code mode
// exact decides: 12 finds 120 when it is false, but only 12 when it is true. In name mode exact is
// not used; the database picks one code, which is then looked up in rows_, so a row added since
// the last read is not found.
bool RegisterWindow::locate(const QString& text, bool exact)
{
    const QString code = upperKey(config_.codeColumn);
    int found = -1;
    if (searchCodeMode_) {
        for (int i = 0; i < rows_.size() && found < 0; ++i) {
            const QString value = rows_[i].value(code).toString();
            if (exact ? value.compare(text, Qt::CaseInsensitive) == 0 : value.startsWith(text, Qt::CaseInsensitive))
                found = i;
        }
    } else {
        // Names as the database compares them, case and accents aside, in the grid's order.
        const QString& name = config_.search.nameColumn;
        db::Query q(db_,
            QStringLiteral("SELECT %1 FROM %2%3 ORDER BY %4, %1")
                    .arg(config_.codeColumn, config_.table, where(db_.dialect().nameMatches(name, QStringLiteral(":N"))), name)
                + db_.dialect().limit(1));
        q.bind(scoped({ { QStringLiteral(":N"), db::namePattern(text) } }));
        if (q.first()) {
            const QString match = q.value(0).toString();
            for (int i = 0; i < rows_.size() && found < 0; ++i)
                if (rows_[i].value(code).toString() == match)
                    found = i;
        }
    }
    if (found < 0)
        return false;
    setCurrentRow(found);
    return true;
}

void RegisterWindow::searchTextChanged(const QString& text)
{
    if (text.isEmpty())
        return;
    // With filterKeys each key typed completes the text to a whole code, and only an equal code
    // moves the row. The completed code is kept in searchCode_ so that searchEnter can look for
    // the same one; the result of locate is not needed here.
    if (searchCodeMode_ && config_.search.filterKeys) {
        searchCode_ = completedCode(text);
        locate(searchCode_, true);
        return;
    }
    locate(text, false);
}

// Ends a search in one of two ways. With staysOpen the box remains and shows the code and name
// found, while a miss empties the edit, returns to the first row and keeps the toolbar locked for
// another try. Otherwise the box closes, found or not.
void RegisterWindow::searchEnter()
{
    const QString text = searchEdit_->text();
    if (text.isEmpty()) {
        if (searchCodeMode_)
            MENSAGEM(kInfo, MENSAGENS(11));
        else
            MENSAGEM(kInfo, MENSAGENS(12), config_.search.nameLabel);
        return;
    }
    if (config_.search.staysOpen) {
        const bool found
            = searchCodeMode_ ? locate(searchCode_.isEmpty() ? completedCode(text) : searchCode_, true) : locate(text, false);
        if (!found) {
            MENSAGEM(kInfo, MENSAGENS(12));
            searchEdit_->clear();
            setCurrentRow(0);
            return;
        }
        searchEdit_->setText(
            rowValue(config_.codeColumn).toString() + QStringLiteral(" - ") + rowValue(config_.search.nameColumn).toString());
        ATIVA_BOTOES();
        return;
    }
    // In code mode the text is compared as typed, without completion. If it matches nothing, the
    // row already reached while typing stays current.
    locate(text, searchCodeMode_);
    ATIVA_BOTOES();
    searchBox_->hide();
}

void RegisterWindow::searchReturn()
{
    ATIVA_BOTOES();
    searchBox_->hide();
    searchEdit_->clear();
    grid_->setFocus();
}

// Keys that type no text pass, so moving and editing keys keep working. With filterKeys on, a
// space passes in both modes; otherwise code mode takes digits only and name mode takes letters
// only, so 7 is refused in a name and A in a code.
bool RegisterWindow::searchKeyAllowed(const QKeyEvent& key) const
{
    if (!config_.search.filterKeys || !typesText(key))
        return true;
    const QString t = key.text();
    if (t.size() != 1)
        return false;
    const QChar c = t[0];
    if (c == u' ')
        return true;
    if (searchCodeMode_)
        return c.isDigit();
    static const QString accented = QStringLiteral("ÀÁÂÃÇÉÊÍÓÔÕÚÛÜàáâãçéêíóôõúûü");
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || accented.contains(c);
}

// ---------------------------------------------------------------- keys

std::optional<double> RegisterWindow::numberOf(const QString& text)
{
    return ui::numberOf(text);
}

std::optional<QTime> RegisterWindow::timeOf(const QString& text)
{
    return ui::timeOf(text);
}

// Returning true eats an event. The search panels, grid, search edit and code edit are dealt with
// first, and the rest goes to the field chain. For the two edits refused keys are dropped before
// Enter is looked at.
bool RegisterWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (searchBox_ && (watched == searchCodePanel_ || watched == searchNamePanel_)) {
        auto* panel = static_cast<QLabel*>(watched);
        const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        if (event->type() == QEvent::MouseButtonPress || (key && (isEnter(*key) || key->key() == Qt::Key_Space))) {
            selectSearchMode(panel == searchCodePanel_);
            return true;
        }
        // The panel with the focus is framed.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)
            panel->setFrameStyle(event->type() == QEvent::FocusIn ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
        return QWidget::eventFilter(watched, event);
    }
    // This runs for every event of the two edits and eats none, so the key handling below still
    // sees them.
    if (watched == code_ || (searchEdit_ && watched == searchEdit_))
        selectOnEntry(*static_cast<QLineEdit*>(watched), *event);
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == grid_) {
            // The grid can neither add nor remove a row.
            return key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete;
        }
        if (searchEdit_ && watched == searchEdit_) {
            if (key->key() == Qt::Key_Escape) {
                searchReturn();
                return true;
            }
            if (!searchKeyAllowed(*key))
                return true;
            if (isEnter(*key)) {
                searchEnter();
                return true;
            }
            return false;
        }
        if (watched == code_) {
            if (config_.digitsOnlyCode && !codeKeyAllowed(*key))
                return true;
            if (isEnter(*key)) {
                codeEnter();
                return true;
            }
            return false;
        }
    }
    // An empty optional means the chain has no say in the event. One that holds false means the
    // chain has seen it but lets it through, so the value must be tested too and not just its
    // presence.
    if (const std::optional<bool> eaten = chain_.filter(watched, event))
        return *eaten || QWidget::eventFilter(watched, event);
    return QWidget::eventFilter(watched, event);
}

// Gives the form in which a code is stored and compared. The config's own rule replaces the
// padding to codeWidth, but gets the text already trimmed.
QString RegisterWindow::completedCode(const QString& code) const
{
    const QString c = code.trimmed();
    return config_.completeCode ? config_.completeCode(c) : padLeft(c, config_.codeWidth);
}

// Returns true when the code is accepted, which validateForConfirm relies on as well as the Enter
// key. A freely typed key is only checked for being empty here; its duplicates are found at
// Confirma.
bool RegisterWindow::codeEnter()
{
    if (code_->text().trimmed().isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(config_.emptyCodeOnEnter.message), config_.emptyCodeOnEnter.detail);
        code_->clear();
        return false;
    }
    if (config_.keyTypedFreely) {
        focusAfter(-1);
        return true;
    }
    const QString code = completedCode(code_->text());
    code_->setText(code);
    if (codeExists(code)) {
        MENSAGEM(kInfo, MENSAGENS(13));
        code_->clear();
        code_->setFocus();
        return false;
    }
    // Set only after the code is known to be free. The edit is locked along with it, so the code
    // on screen and the one to be written can't drift apart.
    pendingCode_ = code;
    code_->setEnabled(false);
    setFieldsEnabled(true, false);
    focusAfter(-1);
    return true;
}

// Joins the condition with one test per scope entry. For the condition A = :C and a single scope
// column F it gives " WHERE A = :C AND F = :SCOPE0". With neither it is empty, so it can be
// appended to any SELECT. The leading " WHERE " is seven characters long, which the callers that
// cut it off count on.
QString RegisterWindow::where(const QString& condition) const
{
    QStringList parts;
    if (!condition.isEmpty())
        parts << condition;
    for (int i = 0; i < config_.scope.size(); ++i)
        parts << QStringLiteral("%1 = :SCOPE%2").arg(config_.scope[i].first).arg(i);
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

// Must number the values exactly as where() numbers its placeholders. They go after the caller's
// own parameters, just as the scope follows the condition in the text.
db::Params RegisterWindow::scoped(db::Params params) const
{
    for (int i = 0; i < config_.scope.size(); ++i)
        params.append({ QStringLiteral(":SCOPE%1").arg(i), config_.scope[i].second });
    return params;
}

bool RegisterWindow::codeExists(const QString& code) const
{
    // The hook replaces the query entirely, so it has to consider the scope itself. The cast is
    // there because the hook takes a window it may change, while this method is const.
    if (config_.codeTaken)
        return config_.codeTaken(const_cast<RegisterWindow&>(*this), code);
    return db_
        .scalar(QStringLiteral("SELECT %1 FROM %2%3")
                    .arg(config_.codeColumn, config_.table, where(config_.codeColumn + QStringLiteral(" = :C"))),
            scoped({ { QStringLiteral(":C"), code } }))
        .isValid();
}

bool RegisterWindow::fieldEnter(int index)
{
    return chain_.enter(index);
}

void RegisterWindow::focusAfter(int index)
{
    chain_.focusAfter(index);
}

// ---------------------------------------------------------------- Confirma

QString RegisterWindow::newCode() const
{
    // For Insert without a freely typed key the code comes from pendingCode_, not from the edit,
    // so validateForConfirm must have run first. Edit and Delete otherwise take the code of the
    // current row.
    if (config_.keyTypedFreely && modes_.mode() != Mode::Delete)
        return code_->text().trimmed();
    return modes_.mode() == Mode::Insert ? pendingCode_ : rowValue(config_.codeColumn).toString();
}

// Checks in a fixed order and stops at the first refusal: the code, then duplicates, then each
// field, then the register's own checks, and last whether each field's text can be kept. It can
// change the window, since a code still pending is accepted here through codeEnter.
bool RegisterWindow::validateForConfirm()
{
    const bool typed = modes_.mode() == Mode::Insert || (config_.keyTypedFreely && modes_.mode() == Mode::Edit);
    const QString code = typed ? code_->text().trimmed() : rowValue(config_.codeColumn).toString();
    // Starts as true, so it also holds for an empty code; that is why the message is chosen by
    // emptiness first. With zeroCodeRefused 000 is refused and 010 passes.
    bool allZeros = true;
    for (const QChar c : code)
        allZeros = allZeros && c == u'0';
    if (code.isEmpty() || (config_.zeroCodeRefused && allZeros)) {
        if (code.isEmpty())
            MENSAGEM(kInfo, MENSAGENS(config_.emptyCodeOnConfirm.message), config_.emptyCodeOnConfirm.detail);
        else
            MENSAGEM(kInfo, MENSAGENS(11));
        code_->setEnabled(true);
        code_->setFocus();
        return false;
    }
    if (modes_.mode() == Mode::Insert && !config_.keyTypedFreely && pendingCode_.isEmpty()) {
        // A code typed but not yet looked up is looked up now.
        if (!codeEnter())
            return false;
    }
    // In Edit an unchanged code is not looked up, because codeExists would find the very row being
    // edited and refuse every change that keeps its key.
    if (config_.keyTypedFreely && typed) {
        // A key typed freely may be one another row has: refused, as a looked-up code is.
        const bool changed = modes_.mode() == Mode::Insert || code != rowValue(config_.codeColumn).toString();
        if (changed && codeExists(code)) {
            MENSAGEM(kInfo, MENSAGENS(13));
            code_->setFocus();
            return false;
        }
    }
    const auto confirmed = [this](FieldControl& f) {
        if (!f.confirmable())
            return false;
        const RegisterField& field = f.field();
        // A hidden field is not asked through onConfirm, as the user could not correct it.
        // confirmable() above is asked either way.
        return !field.onConfirm || !f.control()->isVisibleTo(this) || field.onConfirm(*this);
    };
    // A checkOrder both orders and limits these checks: a field it leaves out is not asked here at
    // all, and a name without a field is skipped. A new field in such a register has to be added
    // to the list to be checked.
    if (config_.checkOrder.isEmpty()) {
        for (const auto& f : fields_)
            if (!confirmed(*f))
                return false;
    } else {
        for (const QString& column : config_.checkOrder)
            if (FieldControl* f = fieldControl(column); f && !confirmed(*f))
                return false;
    }
    if (config_.checks && !config_.checks(*this))
        return false;
    // After the register's own checks, which may tell such a text apart.
    for (const auto& f : fields_)
        if (!f->keepable())
            return false;
    return true;
}

void RegisterWindow::BBNCONFIRMAClick()
{
    const ui::HeldKeys held(this);
    // In Browse there is nothing to confirm, which also makes a click harmless between a failed
    // write and the delayed close.
    if (modes_.mode() == Mode::Browse || !validateForConfirm())
        return;
    if (config_.write) {
        writeThroughConfig();
        return;
    }
    // The old code finds the row and the new one is stored. When a freely typed key is changed
    // from 10 to 20, the condition uses 10 and the values carry 20. Both are read before the mode
    // and the rows change.
    const QString oldCode = rowValue(config_.codeColumn).toString();
    const QString code = newCode();
    const db::Params key = scoped({ { QStringLiteral(":CODIGO"), modes_.mode() == Mode::Insert ? code : oldCode } });
    const QString rowWhere = where(config_.codeColumn + QStringLiteral(" = :CODIGO")).mid(7); // without " WHERE "
    try {
        db::Transaction tx(db_);
        // Starts at 1 because an insert doesn't set it; only a delete or an update can find that
        // its row is gone.
        int touched = 1;
        if (modes_.mode() == Mode::Delete) {
            touched = db_.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(config_.table, rowWhere), key);
        } else {
            db::Values values;
            for (const auto& f : fields_)
                values.append({ f->field().column, f->stored() });
            if (config_.hasBranch)
                values.append({ QStringLiteral("FILIAL"), globals().FILIAL_ATUAL });
            // The hook sees the field values and the branch, but the code and the scope columns
            // are added after it has run.
            if (config_.beforeWrite)
                config_.beforeWrite(*this, values);
            if (modes_.mode() == Mode::Insert) {
                values.prepend({ config_.codeColumn, code });
                // The scope columns are stored with the new row, or where() would leave it out of
                // the next read. An update doesn't need them, as its condition already requires
                // them.
                values.append(config_.scope);
                db::insertRow(db_, config_.table, values);
            } else {
                if (config_.keyTypedFreely)
                    values.prepend({ config_.codeColumn, code });
                touched = db::updateRows(db_, config_.table, values, rowWhere, key);
            }
        }
        if (touched == 0) {
            // Another station deleted the row meanwhile: nothing was written.
            tx.rollback();
            failWrite();
            return;
        }
        tx.commit();
    } catch (const db::DbError& e) {
        // Another station may have registered the same code in the meantime;
        // on a lost connection that cannot be asked, and the write has failed.
        const bool newKey = modes_.mode() == Mode::Insert || (modes_.mode() == Mode::Edit && code != oldCode);
        bool taken = false;
        // The transaction object is already destroyed at this point, as it lived inside the try
        // block, so this question is not part of it. If the question fails as well, taken stays
        // false and the first error is logged.
        if (newKey)
            try {
                taken = codeExists(code);
            } catch (const db::DbError&) {
            }
        if (taken) {
            MENSAGEM(kInfo, MENSAGENS(13));
            // The mode stays Insert and the texts of the other fields are kept. Emptying
            // pendingCode_ makes the next code go through codeEnter again, which unlocks the
            // fields once it is accepted.
            if (!config_.keyTypedFreely) {
                pendingCode_.clear();
                setFieldsEnabled(false, false);
                code_->setEnabled(true);
                code_->clear();
            }
            code_->setFocus();
            return;
        }
        exceptionlog::append(e.message());
        failWrite();
        return;
    }
    afterWrite(code);
}

// Here the config's hook does all the writing, with no transaction opened by this class. Refused
// returns to browsing with fresh rows, and an error of that last reread is only logged. Failed
// closes the window.
void RegisterWindow::writeThroughConfig()
{
    switch (config_.write(*this)) {
    case RegisterConfig::Written::Yes:
        afterWrite(pendingCode_);
        return;
    case RegisterConfig::Written::Refused:
        // Told already; the grid shows the rows as they stand now.
        BBNCANCELAClick();
        try {
            reload();
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
        return;
    case RegisterConfig::Written::Failed:
        modes_.setMode(Mode::Browse);
        closeWindow();
        return;
    }
}

void RegisterWindow::afterWrite(const QString& code)
{
    // Read before setMode, which puts Browse in its place; the choice of row below still needs to
    // know whether this was a delete.
    const Mode done = modes_.mode();
    pendingCode_.clear();
    setFieldsEnabled(false, true);
    setMode(Mode::Browse, config_.captionAfterConfirm.isEmpty() ? browseCaption_ : config_.captionAfterConfirm);
    order_ = config_.codeColumn;
    try {
        // After a delete no code is passed, since its row is gone, and reload stays near the
        // former position. refreshAfterPost passes none either and goes to the last row.
        reload(done == Mode::Delete || config_.refreshAfterPost ? QString() : code, config_.refreshAfterPost);
    } catch (const db::DbError& e) {
        // The write stands; the list cannot be read back.
        ui::tableFailed(e, config_.title);
        closeWindow();
        return;
    }
    if (config_.firstRowAfterConfirm)
        setCurrentRow(0);
    QCoreApplication::processEvents();
}

void RegisterWindow::failWrite()
{
    MENSAGEM(kInfo, MENSAGENS(65), config_.title);
    // Sets the mode directly, without setMode's work on the caption, grid and focus, as the window
    // is about to close. Being in Browse makes any further Confirma do nothing until then.
    modes_.setMode(Mode::Browse);
    closeWindow();
}

// registerConfig is called once now for the class name and again for each window opened, so every
// window has its own config. A queryWindow already set in that config is replaced by the one made
// here.
void addRegisterWindow(FunctionWindows& windows, RegisterConfig (*registerConfig)(), QueryConfig (*queryConfig)())
{
    windows.add(registerConfig().windowClass, [registerConfig, queryConfig](WindowContext& c) {
        RegisterConfig config = registerConfig();
        // The connection and the frame widget are taken out as pointers because the query lambda
        // runs long after this call, when the context c may be gone. Both must outlive the window.
        db::Connection* db = &c.db;
        QWidget* owner = c.main.frameWidget();
        config.queryWindow = [db, queryConfig, owner](RegisterWindow&) { return new QueryWindow(*db, queryConfig(), owner); };
        return new RegisterWindow(c.db, config);
    });
}

} // namespace qv::ui
