#include "platform/ui/registerwindow.h"
#include "platform/ui/widgets.h"

#include "core/globals.h"
#include "core/messages.h"
#include "core/money.h"
#include "core/numbers.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"
#include "platform/report/output.h"
#include "platform/report/rows.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QRadioButton>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::ui {
namespace {

const QString kInfo = QStringLiteral("!");

bool isEnter(const QKeyEvent& k) { return k.key() == Qt::Key_Return || k.key() == Qt::Key_Enter; }

// Backspace, Enter, space and digits: the key filter of every code edit.
bool codeKeyAllowed(const QKeyEvent& k)
{
    if (isEnter(k) || k.key() == Qt::Key_Backspace || k.key() == Qt::Key_Tab)
        return true;
    const QString t = k.text();
    return t.isEmpty() || t == QLatin1String(" ") || (t.size() == 1 && t[0].isDigit());
}

QToolButton* makeButton(QWidget* parent, const QString& name, const QString& hint, QStyle::StandardPixmap glyph)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setText(hint);
    b->setIcon(parent->style()->standardIcon(glyph));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    return b;
}

QString upperKey(const QString& column) { return column.toUpper(); }

QString padLeft(const QString& code, int width) { return code.rightJustified(width, u'0'); }

// The value as text for a grid: numbers through their mask, times as "hh:mm".
QString display(const QVariant& v, const QString& mask)
{
    if (v.isNull())
        return QString();
    if (mask.startsWith(QLatin1String("hh")))
        return db::dateTimeFromDatabase(v).time().toString(mask);
    if (!mask.isEmpty())
        return formatFloat(mask, Money::fromVariant(v).toDecimal());
    return v.toString();
}

// Checks the radio button that stores the value; none for a value no button stores.
void setChoice(QWidget* box, const QVariant& stored)
{
    // An exclusive group never lets its last button go.
    auto* group = box->findChild<QButtonGroup*>();
    if (group)
        group->setExclusive(false);
    for (QRadioButton* rb : box->findChildren<QRadioButton*>())
        rb->setChecked(!stored.isNull() && rb->property("stored").toString() == stored.toString());
    if (group)
        group->setExclusive(true);
}


// A grid that only shows rows: they are written through Confirma, with its
// checks, never from a cell.
QTableView* readOnlyGrid(QWidget* parent, const QString& name, const QStringList& heads, QStandardItemModel*& model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(name);
    model = new QStandardItemModel(parent);
    model->setHorizontalHeaderLabels(heads);
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    return grid;
}

} // namespace

// ======================================================================= register

RegisterWindow::RegisterWindow(db::Connection& db, RegisterConfig config, QWidget* parent)
    : QWidget(parent), db_(db), config_(std::move(config))
{
    setObjectName(config_.windowClass);
    // Closed only through "Sair": no system menu, no close button.
    setWindowFlags(Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    browseCaption_ = config_.title;
    order_ = config_.codeColumn;
    setWindowTitle(browseCaption_);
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

void RegisterWindow::closeWindow()
{
    closing_ = true;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void RegisterWindow::buildWindow()
{
    auto* main = new QVBoxLayout(this);
    auto* toolbar = new QFrame(this);
    toolbar->setObjectName(config_.toolbar.isEmpty() ? QStringLiteral("PNL") + config_.entity : config_.toolbar);
    auto* tl = new QHBoxLayout(toolbar);
    tl->setContentsMargins(2, 2, 2, 2);
    sbIncluir_ = makeButton(toolbar, QStringLiteral("SBINCLUIR"), QStringLiteral("Incluir"), QStyle::SP_FileDialogNewFolder);
    sbAlterar_ = makeButton(toolbar, QStringLiteral("SBALTERAR"), QStringLiteral("Alterar"), QStyle::SP_FileDialogDetailedView);
    sbExcluir_ = makeButton(toolbar, QStringLiteral("SBEXCLUIR"), QStringLiteral("Excluir"), QStyle::SP_TrashIcon);
    sbConsultar_ = makeButton(toolbar, QStringLiteral("SBCONSULTAR"), QStringLiteral("Consultar"), QStyle::SP_FileDialogContentsView);
    sbSair_ = makeButton(toolbar, QStringLiteral("SBSAIR"), QStringLiteral("Sair"), QStyle::SP_DialogCloseButton);
    for (QToolButton* b : {sbIncluir_, sbAlterar_, sbExcluir_, sbConsultar_, sbSair_})
        tl->addWidget(b);
    if (config_.search.enabled) {
        sbProcura_ = makeButton(toolbar, QStringLiteral("SBPROCURA"), config_.search.hint, QStyle::SP_FileDialogListView);
        tl->addWidget(sbProcura_);
        connect(sbProcura_, &QToolButton::clicked, this, &RegisterWindow::SBPROCURAClick);
    }
    if (config_.hasHelp) {
        sbAjuda_ = makeButton(toolbar, config_.helpButton, QStringLiteral("Ajuda"), QStyle::SP_DialogHelpButton);
        tl->addWidget(sbAjuda_);
        connect(sbAjuda_, &QToolButton::clicked, this, &RegisterWindow::SBAJUDAClick);
    }
    tl->addStretch();
    confirma_ = makeButton(toolbar, QStringLiteral("BBNCONFIRMA"), QStringLiteral("Confirma"), QStyle::SP_DialogApplyButton);
    cancela_ = makeButton(toolbar, QStringLiteral("BBNCANCELA"), QStringLiteral("Cancela"), QStyle::SP_DialogCancelButton);
    tl->addWidget(confirma_);
    tl->addWidget(cancela_);
    main->addWidget(toolbar);
    connect(sbIncluir_, &QToolButton::clicked, this, &RegisterWindow::SBINCLUIRClick);
    connect(sbAlterar_, &QToolButton::clicked, this, &RegisterWindow::SBALTERARClick);
    connect(sbExcluir_, &QToolButton::clicked, this, &RegisterWindow::SBEXCLUIRClick);
    connect(sbConsultar_, &QToolButton::clicked, this, &RegisterWindow::SBCONSULTARClick);
    connect(sbSair_, &QToolButton::clicked, this, &RegisterWindow::SBSAIRClick);
    connect(confirma_, &QToolButton::clicked, this, &RegisterWindow::BBNCONFIRMAClick);
    connect(cancela_, &QToolButton::clicked, this, &RegisterWindow::BBNCANCELAClick);

    if (config_.search.enabled)
        buildSearch(main);

    QStringList heads;
    for (const auto& c : config_.grid)
        heads << c.caption;
    grid_ = readOnlyGrid(this, QStringLiteral("DBG") + config_.entity, heads, model_);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->installEventFilter(this);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        if (mode_ == Mode::Browse)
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
    controls_.insert(upperKey(config_.codeColumn), code_);

    QGroupBox* box = nullptr;
    QGridLayout* boxLayout = nullptr;
    int boxColumn = 0;
    for (const RegisterField& f : config_.fields) {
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
        QWidget* control = nullptr;
        switch (f.kind) {
        case RegisterField::Kind::Check: {
            auto* c = new QCheckBox(f.label, this);
            control = c;
            into->addWidget(c, row, into == form ? 1 : col);
            col += 1;
            break;
        }
        case RegisterField::Kind::Choice: {
            auto* choice = new QGroupBox(f.label, this);
            auto* bl = new QHBoxLayout(choice);
            auto* group = new QButtonGroup(choice);
            for (const QString& item : f.choices) {
                auto* rb = new QRadioButton(item.section(u'=', 0, 0), choice);
                rb->setProperty("stored", item.section(u'=', 1));
                group->addButton(rb);
                bl->addWidget(rb);
            }
            control = choice;
            into->addWidget(choice, row, into == form ? 1 : col);
            col += 1;
            break;
        }
        case RegisterField::Kind::List: {
            addLabel(into, row, col, f.column, f.label);
            auto* c = new QComboBox(this);
            // Editable only so that a stored value outside the list can be shown.
            c->setEditable(true);
            c->lineEdit()->setReadOnly(true);
            c->setInsertPolicy(QComboBox::NoInsert);
            c->installEventFilter(this);
            c->lineEdit()->installEventFilter(this);
            control = c;
            into->addWidget(c, row, col + 1);
            col += 2;
            break;
        }
        case RegisterField::Kind::Lookup: {
            addLabel(into, row, col, f.column, f.label);
            control = buildLookup(f);
            into->addWidget(control->parentWidget(), row, col + 1);
            if (QTableView* picker = lookupGrids_.value(upperKey(f.column)))
                form->addWidget(picker, r++, 1);
            col += 2;
            break;
        }
        default: {
            addLabel(into, row, col, f.column, f.label);
            auto* e = new QLineEdit(this);
            if (f.maxLength > 0)
                e->setMaxLength(f.maxLength);
            else if (f.kind == RegisterField::Kind::Time)
                e->setMaxLength(5);
            e->installEventFilter(this);
            // Typed in upper case, as the register keeps it.
            if (f.kind == RegisterField::Kind::Text)
                upperCaseAsTyped(e);
            control = e;
            into->addWidget(e, row, col + 1);
            col += 2;
            break;
        }
        }
        if (into != form)
            boxColumn = col;
        control->setObjectName(f.name);
        controls_.insert(upperKey(f.column), control);
    }
    main->addLayout(form);
}

QWidget* RegisterWindow::buildLookup(const RegisterField& f)
{
    const QString key = upperKey(f.column);
    auto* holder = new QWidget(this);
    auto* hl = new QHBoxLayout(holder);
    hl->setContentsMargins(0, 0, 0, 0);
    auto* e = new QLineEdit(holder);
    e->setMaxLength(f.lookup.width);
    e->installEventFilter(this);
    hl->addWidget(e);
    auto* name = new QLabel(holder);
    name->setObjectName(f.lookup.nameLabel);
    hl->addWidget(name, 1);
    lookupNames_.insert(key, name);
    if (!f.lookup.button.isEmpty()) {
        auto* button = makeButton(holder, f.lookup.button, f.lookup.buttonHint, QStyle::SP_ArrowDown);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        hl->addWidget(button);
        lookupButtons_.insert(key, button);
        auto* picker = new QTableView(this);
        picker->setObjectName(f.lookup.grid);
        picker->setToolTip(QStringLiteral("Clique duplo para selecionar"));
        picker->setModel(new QStandardItemModel(picker));
        picker->setEditTriggers(QAbstractItemView::NoEditTriggers);
        picker->setSelectionBehavior(QAbstractItemView::SelectRows);
        picker->installEventFilter(this);
        picker->hide();
        lookupGrids_.insert(key, picker);
        const QString column = f.column;
        connect(picker, &QTableView::doubleClicked, this, [this, column](const QModelIndex& i) { pickLookup(column, i.row()); });
        connect(button, &QToolButton::clicked, this, [this, f, picker] {
            auto* model = static_cast<QStandardItemModel*>(picker->model());
            model->clear();
            model->setHorizontalHeaderLabels(f.lookup.gridCaptions);
            db::Query q(db_, QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(f.lookup.key, f.lookup.name, f.lookup.table));
            q.exec();
            while (q.next())
                model->appendRow({new QStandardItem(q.value(0).toString()), new QStandardItem(q.value(1).toString())});
            picker->show();
            picker->setFocus();
        });
    }
    return e;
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
    auto* back = makeButton(box, s.returnButton, QStringLiteral("Retorna"), QStyle::SP_DialogCloseButton);
    bl->addWidget(back);
    connect(back, &QToolButton::clicked, this, &RegisterWindow::searchReturn);
    connect(searchEdit_, &QLineEdit::textEdited, this, &RegisterWindow::searchTextChanged);
    box->hide();
    searchBox_ = box;
    main->addWidget(box);
}

bool RegisterWindow::ABRE_TABELAS()
{
    try {
        reloadLists();
        reload();
        return true;
    } catch (const db::DbError&) {
        MENSAGEM(kInfo, MENSAGENS(64), config_.title);
        return false;
    }
}

void RegisterWindow::reloadLists()
{
    for (const RegisterField& f : config_.fields) {
        if (f.kind != RegisterField::Kind::List || !f.items)
            continue;
        QComboBox* c = list(f.column);
        const QString text = c->currentText();
        c->clear();
        c->addItems(f.items(*this));
        c->setEditText(text);
    }
}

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

void RegisterWindow::reload(const QString& standOnCode, bool last)
{
    QString order = order_;
    if (order_.compare(config_.codeColumn, Qt::CaseInsensitive) != 0)
        order += QStringLiteral(", ") + config_.codeColumn;
    db::Query q(db_, QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(config_.table, order));
    q.exec();
    rows_.clear();
    while (q.next()) {
        QHash<QString, QVariant> row;
        const QSqlRecord rec = q.sqlQuery().record();
        for (int i = 0; i < rec.count(); ++i)
            row.insert(rec.fieldName(i).toUpper(), rec.value(i));
        rows_.append(row);
    }
    const int previous = currentRow();
    model_->removeRows(0, model_->rowCount());
    for (const auto& row : rows_) {
        QList<QStandardItem*> items;
        for (const auto& c : config_.grid) {
            auto* item = new QStandardItem(display(row.value(upperKey(c.column)), c.mask));
            item->setTextAlignment(c.align | Qt::AlignVCenter);
            items << item;
        }
        model_->appendRow(items);
    }
    int stand = qMin(qMax(previous, 0), int(rows_.size()) - 1);
    if (last)
        stand = int(rows_.size()) - 1;
    if (!standOnCode.isEmpty()) {
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_[i].value(upperKey(config_.codeColumn)).toString() == standOnCode)
                stand = i;
    }
    setCurrentRow(stand);
}

void RegisterWindow::setOrder(const QString& column)
{
    if (order_.compare(column, Qt::CaseInsensitive) == 0)
        return;
    order_ = column;
    reload();
}

int RegisterWindow::rowCount() const { return int(rows_.size()); }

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
    const bool moves = !grid_->currentIndex().isValid() || grid_->currentIndex().row() != row;
    grid_->setCurrentIndex(model_->index(row, 0));
    // A move in browse mode has shown the row already.
    if (!moves || mode_ != Mode::Browse)
        loadFields(row);
}

QVariant RegisterWindow::rowValue(const QString& column) const { return rowValue(currentRow(), column); }

QVariant RegisterWindow::rowValue(int row, const QString& column) const
{
    return row >= 0 && row < rows_.size() ? rows_[row].value(upperKey(column)) : QVariant();
}

QLineEdit* RegisterWindow::edit(const QString& column) const { return qobject_cast<QLineEdit*>(control(column)); }

QCheckBox* RegisterWindow::check(const QString& column) const { return qobject_cast<QCheckBox*>(control(column)); }

QComboBox* RegisterWindow::list(const QString& column) const { return qobject_cast<QComboBox*>(control(column)); }

QWidget* RegisterWindow::control(const QString& column) const { return controls_.value(upperKey(column)); }

QLabel* RegisterWindow::label(const QString& column) const { return labels_.value(upperKey(column)); }

QAbstractButton* RegisterWindow::confirmButton() const { return confirma_; }

QTableView* RegisterWindow::lookupGrid(const QString& column) const { return lookupGrids_.value(upperKey(column)); }

const RegisterField* RegisterWindow::field(const QString& column) const
{
    for (const RegisterField& f : config_.fields)
        if (f.column.compare(column, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

void RegisterWindow::setFieldVisible(const QString& column, bool visible)
{
    if (QWidget* c = control(column)) {
        const RegisterField* f = field(column);
        (f && f->kind == RegisterField::Kind::Lookup ? c->parentWidget() : c)->setVisible(visible);
    }
    if (QLabel* l = label(column))
        l->setVisible(visible);
}

void RegisterWindow::setGridColumnVisible(const QString& column, bool visible)
{
    for (int i = 0; i < config_.grid.size(); ++i)
        if (config_.grid[i].column.compare(column, Qt::CaseInsensitive) == 0)
            grid_->setColumnHidden(i, !visible);
}

QString RegisterWindow::fieldText(const QString& column) const
{
    if (QLineEdit* e = edit(column))
        return e->text();
    if (QComboBox* c = list(column))
        return c->currentText();
    return QString();
}

void RegisterWindow::setFieldText(const QString& column, const QString& text)
{
    if (QLineEdit* e = edit(column))
        e->setText(text);
    else if (QComboBox* c = list(column))
        c->setEditText(text);
}

void RegisterWindow::focusField(const QString& column)
{
    if (QWidget* c = control(column))
        c->setFocus();
}

void RegisterWindow::clearFields()
{
    code_->clear();
    for (const RegisterField& f : config_.fields) {
        QWidget* c = control(f.column);
        if (auto* e = qobject_cast<QLineEdit*>(c))
            e->clear();
        else if (auto* cb = qobject_cast<QCheckBox*>(c))
            cb->setChecked(false);
        else if (auto* combo = qobject_cast<QComboBox*>(c))
            combo->setEditText(QString());
        else if (c)
            setChoice(c, QVariant());
        if (QLabel* name = lookupNames_.value(upperKey(f.column)))
            name->clear();
    }
}

void RegisterWindow::loadFields(int row, bool tell)
{
    if (row < 0 || row >= rows_.size()) {
        clearFields();
        return;
    }
    const auto& r = rows_[row];
    code_->setText(r.value(upperKey(config_.codeColumn)).toString());
    for (const RegisterField& f : config_.fields) {
        const QVariant v = r.value(upperKey(f.column));
        QWidget* c = control(f.column);
        switch (f.kind) {
        case RegisterField::Kind::Check:
            static_cast<QCheckBox*>(c)->setChecked(v.toInt() == 1 || v.toBool());
            break;
        case RegisterField::Kind::Choice:
            setChoice(c, v);
            break;
        case RegisterField::Kind::Money:
            static_cast<QLineEdit*>(c)->setText(
                v.isNull() ? QString() : Money::fromVariant(v).format(f.mask.isEmpty() ? QStringLiteral("#,##0.00") : f.mask));
            break;
        case RegisterField::Kind::Decimal:
            static_cast<QLineEdit*>(c)->setText(
                v.isNull() ? QString() : formatFloat(f.mask.isEmpty() ? QStringLiteral("##0.###") : f.mask, v.toDouble()));
            break;
        case RegisterField::Kind::Time:
            static_cast<QLineEdit*>(c)->setText(db::dateTimeFromDatabase(v).time().toString(QStringLiteral("hh:mm")));
            break;
        case RegisterField::Kind::List:
            static_cast<QComboBox*>(c)->setEditText(f.shown ? f.shown(*this, v) : v.toString());
            break;
        case RegisterField::Kind::Lookup:
            static_cast<QLineEdit*>(c)->setText(v.toString().trimmed());
            showLookup(f.column, tell);
            break;
        default:
            static_cast<QLineEdit*>(c)->setText(v.toString());
            break;
        }
    }
}

bool RegisterWindow::showLookup(const QString& column, bool tell)
{
    const RegisterField* f = field(column);
    QLineEdit* e = edit(column);
    QLabel* name = lookupNames_.value(upperKey(column));
    if (!f || !e || !name)
        return false;
    const QVariant found = db_.scalar(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :K").arg(f->lookup.name, f->lookup.table, f->lookup.key),
        {{QStringLiteral(":K"), e->text()}});
    if (found.isValid()) {
        name->setText(found.toString());
        return true;
    }
    name->clear();
    e->clear();
    if (tell && f->lookup.missingMessage >= 0) {
        MENSAGEM(kInfo, MENSAGENS(f->lookup.missingMessage));
        if (e->isEnabled())
            e->setFocus();
    }
    return false;
}

void RegisterWindow::pickLookup(const QString& column, int row)
{
    QTableView* picker = lookupGrid(column);
    QLineEdit* e = edit(column);
    if (!picker || !e || row < 0 || row >= picker->model()->rowCount())
        return;
    e->setText(picker->model()->index(row, 0).data().toString());
    lookupNames_.value(upperKey(column))->setText(picker->model()->index(row, 1).data().toString());
    picker->hide();
    for (int i = 0; i < config_.fields.size(); ++i)
        if (config_.fields[i].column.compare(column, Qt::CaseInsensitive) == 0)
            focusAfter(i);
}

bool RegisterWindow::DESATIVA_BOTOES()
{
    for (QToolButton* b : {sbIncluir_, sbAlterar_, sbExcluir_, sbConsultar_, sbSair_, sbProcura_})
        if (b)
            b->setEnabled(false);
    return true;
}

bool RegisterWindow::ATIVA_BOTOES()
{
    for (QToolButton* b : {sbIncluir_, sbAlterar_, sbExcluir_, sbConsultar_, sbSair_, sbProcura_})
        if (b)
            b->setEnabled(true);
    return true;
}

void RegisterWindow::setFieldsEnabled(bool enabled, bool includingCode)
{
    if (includingCode)
        code_->setEnabled(enabled);
    for (const RegisterField& f : config_.fields)
        if (QWidget* c = control(f.column))
            c->setEnabled(enabled);
    for (QToolButton* b : std::as_const(lookupButtons_))
        b->setEnabled(enabled);
    if (!enabled)
        for (QTableView* picker : std::as_const(lookupGrids_))
            picker->hide();
}

void RegisterWindow::setMode(Mode mode, const QString& caption)
{
    mode_ = mode;
    setWindowTitle(caption);
    const bool active = mode != Mode::Browse;
    confirma_->setEnabled(active);
    cancela_->setEnabled(active);
    grid_->setEnabled(!active);
    if (active) {
        DESATIVA_BOTOES();
        if (searchBox_)
            searchBox_->hide();
    } else {
        ATIVA_BOTOES();
    }
}

// ---------------------------------------------------------------- modes

void RegisterWindow::SBINCLUIRClick()
{
    if (config_.canInsert && !config_.canInsert(*this))
        return;
    setOrder(config_.codeColumn);
    pendingCode_.clear();
    clearFields();
    setMode(Mode::Insert, config_.captionInsert);
    // A key typed freely is entered with the other fields in one pass.
    setFieldsEnabled(config_.keyTypedFreely, false);
    code_->setEnabled(true);
    if (config_.onNewRow)
        config_.onNewRow(*this);
    code_->setFocus();
}

void RegisterWindow::SBALTERARClick()
{
    if (rows_.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(10), config_.title);
        return;
    }
    if (config_.canAlter && !config_.canAlter(*this))
        return;
    const QString code = rowValue(config_.codeColumn).toString();
    setMode(Mode::Edit, config_.captionEdit);
    setFieldsEnabled(true, false);
    code_->setEnabled(config_.keyTypedFreely);
    // The row may have gone since the grid was read.
    const bool stillThere =
        db_.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :C").arg(config_.codeColumn, config_.table), {{QStringLiteral(":C"), code}})
            .isValid();
    if (!stillThere) {
        MENSAGEM(kInfo, MENSAGENS(0), config_.title);
        BBNCANCELAClick();
        return;
    }
    for (const RegisterField& f : config_.fields) {
        QWidget* c = control(f.column);
        if (c && c->isVisibleTo(this)) {
            c->setFocus();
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
    cancela_->setFocus();
}

void RegisterWindow::SBCONSULTARClick()
{
    setWindowTitle(config_.captionQuery);
    if (!config_.queryWindow)
        return;
    QDialog* query = config_.queryWindow(*this);
    if (auto* q = qobject_cast<QueryWindow*>(query)) {
        const QString back = q->config().browseCaption.isEmpty() ? browseCaption_ : q->config().browseCaption;
        q->onReturn = [this, back] { setWindowTitle(back); };
    }
    query->exec();
    delete query;
}

void RegisterWindow::SBSAIRClick() { close(); }

void RegisterWindow::SBAJUDAClick()
{
    if (!config_.helpWindow)
        return;
    QDialog* help = config_.helpWindow(*this);
    help->exec();
    delete help;
}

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
    DESATIVA_BOTOES();
    searchBox_->show();
    selectSearchMode(!config_.search.startInNameMode);
}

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
    const int codeWidth = config_.search.codeWidth > 0 ? config_.search.codeWidth : config_.codeWidth;
    searchEdit_->setMaxLength(codeMode ? codeWidth : config_.search.nameWidth);
    searchEdit_->setEnabled(true);
    searchEdit_->clear();
    setOrder(codeMode ? config_.codeColumn : config_.search.nameColumn);
    setCurrentRow(0);
    searchEdit_->setFocus();
}

bool RegisterWindow::locate(const QString& text, bool exact)
{
    const QString column = upperKey(searchCodeMode_ ? config_.codeColumn : config_.search.nameColumn);
    for (int i = 0; i < rows_.size(); ++i) {
        const QString value = rows_[i].value(column).toString();
        if (exact ? value.compare(text, Qt::CaseInsensitive) == 0 : value.startsWith(text, Qt::CaseInsensitive)) {
            setCurrentRow(i);
            return true;
        }
    }
    return false;
}

void RegisterWindow::searchTextChanged(const QString& text)
{
    if (text.isEmpty())
        return;
    if (searchCodeMode_ && config_.search.filterKeys) {
        searchCode_ = completedCode(text);
        locate(searchCode_, true);
        return;
    }
    locate(text, false);
}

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
        const bool found = searchCodeMode_ ? locate(searchCode_.isEmpty() ? completedCode(text) : searchCode_, true) : locate(text, false);
        if (!found) {
            MENSAGEM(kInfo, MENSAGENS(12));
            searchEdit_->clear();
            setCurrentRow(0);
            return;
        }
        searchEdit_->setText(rowValue(config_.codeColumn).toString() + QStringLiteral(" - ")
                             + rowValue(config_.search.nameColumn).toString());
        ATIVA_BOTOES();
        return;
    }
    locate(text, searchCodeMode_);
    ATIVA_BOTOES();
    searchBox_->hide();
}

void RegisterWindow::searchReturn()
{
    ATIVA_BOTOES();
    searchBox_->hide();
    searchEdit_->clear();
}

bool RegisterWindow::searchKeyAllowed(const QKeyEvent& key) const
{
    if (!config_.search.filterKeys || isEnter(key) || key.key() == Qt::Key_Backspace || key.text().isEmpty())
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

bool RegisterWindow::moneyKey(QLineEdit& edit, QKeyEvent& key)
{
    const QString t = key.text();
    if (isEnter(key) || key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Tab || t.isEmpty())
        return false;
    if (t == QLatin1String(".") || t == QLatin1String(",")) {
        if (!edit.text().contains(u','))
            edit.insert(QStringLiteral(","));
        return true; // "." is typed as ","; a second comma is ignored
    }
    return !(t.size() == 1 && t[0].isDigit());
}

bool RegisterWindow::moneyEnter(QLineEdit& edit, const QString& detail)
{
    if (edit.text().isEmpty() || edit.text() == QLatin1String(",")) {
        MENSAGEM(kInfo, MENSAGENS(12), detail);
        edit.clear();
        return false;
    }
    return true;
}

std::optional<double> RegisterWindow::numberOf(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    return parseNumber(t);
}

std::optional<QTime> RegisterWindow::timeOf(const QString& text)
{
    QString t = text.trimmed();
    t.replace(u'.', u':');
    if (t.isEmpty())
        return std::nullopt;
    QString hours = t;
    QString minutes = QStringLiteral("00");
    const int colon = t.indexOf(u':');
    if (colon >= 0) {
        hours = t.left(colon);
        minutes = t.mid(colon + 1);
        // One minute digit stands for tens: 14:3 is 14:30.
        if (minutes.size() < 2)
            minutes += u'0';
    }
    bool hoursOk = false;
    bool minutesOk = false;
    const int h = hours.toInt(&hoursOk);
    const int m = minutes.toInt(&minutesOk);
    if (!hoursOk || !minutesOk || hours.size() > 2 || minutes.size() > 2 || hours.contains(u'+') || hours.contains(u'-')
        || minutes.contains(u'+') || minutes.contains(u'-'))
        return std::nullopt;
    const QTime time(h, m);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

bool RegisterWindow::fieldKeyAllowed(const RegisterField& f, QLineEdit& e, QKeyEvent& key)
{
    const QString t = key.text();
    if (isEnter(key) || key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Tab || t.isEmpty())
        return true;
    switch (f.kind) {
    case RegisterField::Kind::Money:
    case RegisterField::Kind::Decimal:
        return !moneyKey(e, key);
    case RegisterField::Kind::Time:
        if (t == QLatin1String(".")) {
            e.insert(QStringLiteral(":"));
            return false;
        }
        return t.size() == 1 && (t[0].isDigit() || t[0] == u':');
    case RegisterField::Kind::Number:
    case RegisterField::Kind::Lookup:
        if (f.keys.isEmpty())
            return codeKeyAllowed(key);
        break;
    default:
        if (f.keys.isEmpty())
            return true;
        break;
    }
    return t.size() == 1 && f.keys.contains(t[0]);
}

bool RegisterWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && searchBox_) {
        if (watched == searchCodePanel_ || watched == searchNamePanel_) {
            selectSearchMode(watched == searchCodePanel_);
            return true;
        }
    }
    if (event->type() == QEvent::FocusOut) {
        // Leaving a lookup field with a code looks it up as it stands.
        auto* fe = static_cast<QFocusEvent*>(event);
        if (mode_ != Mode::Browse && fe->reason() != Qt::ActiveWindowFocusReason && fe->reason() != Qt::PopupFocusReason)
            for (const RegisterField& f : config_.fields)
                if (f.kind == RegisterField::Kind::Lookup && watched == control(f.column))
                    lookupExit(f, *static_cast<QLineEdit*>(watched));
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool insertOrDelete = key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete;
    if (watched == grid_) {
        // The grid can neither add nor remove a row.
        return insertOrDelete;
    }
    for (QTableView* picker : std::as_const(lookupGrids_))
        if (watched == picker)
            return insertOrDelete;
    if (searchEdit_ && watched == searchEdit_) {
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
    for (int i = 0; i < config_.fields.size(); ++i) {
        const RegisterField& f = config_.fields[i];
        QWidget* c = control(f.column);
        if (f.kind == RegisterField::Kind::List) {
            auto* combo = static_cast<QComboBox*>(c);
            if (watched != combo && watched != combo->lineEdit())
                continue;
            // Chosen from the list only: nothing is typed, nothing removed.
            if (isEnter(*key)) {
                fieldEnter(i);
                return true;
            }
            return insertOrDelete || !key->text().isEmpty();
        }
        if (watched != c)
            continue;
        auto* e = qobject_cast<QLineEdit*>(watched);
        if (e && !fieldKeyAllowed(f, *e, *key))
            return true;
        if (isEnter(*key)) {
            fieldEnter(i);
            return true;
        }
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

QString RegisterWindow::completedCode(const QString& code) const
{
    const QString c = code.trimmed();
    return config_.completeCode ? config_.completeCode(c) : padLeft(c, config_.codeWidth);
}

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
    pendingCode_ = code;
    code_->setEnabled(false);
    setFieldsEnabled(true, false);
    focusAfter(-1);
    return true;
}

bool RegisterWindow::codeExists(const QString& code) const
{
    return db_.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :C").arg(config_.codeColumn, config_.table),
                      {{QStringLiteral(":C"), code}})
        .isValid();
}

bool RegisterWindow::timeEnter(QLineEdit& e)
{
    if (e.text().trimmed().isEmpty())
        return true;
    const std::optional<QTime> t = timeOf(e.text());
    if (!t) {
        MENSAGEM(kInfo, MENSAGENS(17));
        e.clear();
        e.setFocus();
        return false;
    }
    e.setText(t->toString(QStringLiteral("hh:mm")));
    return true;
}

bool RegisterWindow::lookupEnter(const RegisterField& f, QLineEdit& e)
{
    if (e.text().trimmed().isEmpty())
        return false;
    e.setText(padLeft(e.text().trimmed(), f.lookup.width));
    if (!showLookup(f.column, false)) {
        MENSAGEM(kInfo, MENSAGENS(11));
        e.setFocus();
        return false;
    }
    return true;
}

void RegisterWindow::lookupExit(const RegisterField& f, QLineEdit& e)
{
    if (e.text().trimmed().isEmpty() || !e.isEnabled())
        return;
    if (!showLookup(f.column, false))
        MENSAGEM(kInfo, MENSAGENS(11));
}

bool RegisterWindow::fieldEnter(int index)
{
    const RegisterField& f = config_.fields[index];
    QWidget* c = control(f.column);
    QLineEdit* e = qobject_cast<QLineEdit*>(c);
    if (auto* combo = qobject_cast<QComboBox*>(c))
        e = combo->lineEdit();
    bool ok = true;
    if (f.onEnter && e) {
        ok = f.onEnter(*this, *e);
    } else if (e && f.kind == RegisterField::Kind::Money) {
        ok = moneyEnter(*e, f.detail);
    } else if (e && f.kind == RegisterField::Kind::Time) {
        ok = timeEnter(*e);
    } else if (e && f.kind == RegisterField::Kind::Lookup) {
        ok = lookupEnter(f, *e);
    } else if (e && f.required && e->text().trimmed().isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(12), f.detail);
        e->clear();
        ok = false;
    }
    if (!ok)
        return false;
    if (f.next) {
        const QString next = f.next(*this);
        if (next == QLatin1String("BBNCONFIRMA"))
            confirma_->setFocus();
        else
            focusField(next);
        return true;
    }
    focusAfter(index);
    return true;
}

void RegisterWindow::focusAfter(int index)
{
    for (int i = index + 1; i < config_.fields.size(); ++i) {
        QWidget* c = control(config_.fields[i].column);
        if (c && c->isVisibleTo(this) && c->isEnabled()) {
            c->setFocus();
            return;
        }
    }
    confirma_->setFocus();
}

// ---------------------------------------------------------------- Confirma

QString RegisterWindow::newCode() const
{
    if (config_.keyTypedFreely && mode_ != Mode::Delete)
        return code_->text().trimmed();
    return mode_ == Mode::Insert ? pendingCode_ : rowValue(config_.codeColumn).toString();
}

bool RegisterWindow::checkRequired(const RegisterField& f)
{
    QWidget* c = control(f.column);
    if (!f.required || !c || !c->isVisibleTo(this))
        return true;
    switch (f.kind) {
    case RegisterField::Kind::Text:
    case RegisterField::Kind::Lookup:
    case RegisterField::Kind::List:
        if (fieldText(f.column).trimmed().isEmpty()) {
            MENSAGEM(kInfo, MENSAGENS(12), f.detail);
            setFieldText(f.column, QString());
            c->setFocus();
            return false;
        }
        return true;
    case RegisterField::Kind::Choice: {
        const QList<QRadioButton*> buttons = c->findChildren<QRadioButton*>();
        for (QRadioButton* rb : buttons)
            if (rb->isChecked())
                return true;
        MENSAGEM(kInfo, MENSAGENS(12), f.detail);
        if (!buttons.isEmpty())
            buttons.first()->setFocus();
        return false;
    }
    default:
        return true;
    }
}

bool RegisterWindow::validateForConfirm()
{
    const bool typed = mode_ == Mode::Insert || (config_.keyTypedFreely && mode_ == Mode::Edit);
    const QString code = typed ? code_->text().trimmed() : rowValue(config_.codeColumn).toString();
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
    if (mode_ == Mode::Insert && !config_.keyTypedFreely && pendingCode_.isEmpty()) {
        // A code typed but not yet looked up is looked up now.
        if (!codeEnter())
            return false;
    }
    if (config_.keyTypedFreely && typed) {
        // A key typed freely may be one another row has: refused, as a looked-up code is.
        const bool changed = mode_ == Mode::Insert || code != rowValue(config_.codeColumn).toString();
        if (changed && codeExists(code)) {
            MENSAGEM(kInfo, MENSAGENS(13));
            code_->setFocus();
            return false;
        }
    }
    if (config_.checkOrder.isEmpty()) {
        for (const RegisterField& f : config_.fields)
            if (!checkRequired(f))
                return false;
    } else {
        for (const QString& column : config_.checkOrder)
            if (const RegisterField* f = field(column); f && !checkRequired(*f))
                return false;
    }
    return !config_.checks || config_.checks(*this);
}

void RegisterWindow::BBNCONFIRMAClick()
{
    if (mode_ == Mode::Browse || !validateForConfirm())
        return;
    const QString oldCode = rowValue(config_.codeColumn).toString();
    const QString code = newCode();
    const db::Params key{{QStringLiteral(":CODIGO"), mode_ == Mode::Insert ? code : oldCode}};
    const QString where = config_.codeColumn + QStringLiteral(" = :CODIGO");
    try {
        db::Transaction tx(db_);
        int touched = 1;
        if (mode_ == Mode::Delete) {
            touched = db_.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(config_.table, where), key);
        } else {
            db::Values values;
            for (const RegisterField& f : config_.fields) {
                QWidget* c = control(f.column);
                QVariant v;
                switch (f.kind) {
                case RegisterField::Kind::Check:
                    v = static_cast<QCheckBox*>(c)->isChecked() ? 1 : 0;
                    break;
                case RegisterField::Kind::Choice:
                    for (QRadioButton* rb : c->findChildren<QRadioButton*>())
                        if (rb->isChecked())
                            v = rb->property("stored");
                    break;
                case RegisterField::Kind::Money:
                    v = Money::fromDouble(numberOf(fieldText(f.column)).value_or(0)).toVariant();
                    break;
                case RegisterField::Kind::Decimal:
                    v = numberOf(fieldText(f.column)).value_or(0);
                    break;
                case RegisterField::Kind::Number:
                    v = fieldText(f.column).trimmed().isEmpty() ? QVariant() : QVariant(fieldText(f.column).trimmed().toInt());
                    break;
                case RegisterField::Kind::Time: {
                    const std::optional<QTime> t = timeOf(fieldText(f.column));
                    v = t ? QVariant(QDateTime(QDate(1899, 12, 30), *t)) : QVariant();
                    break;
                }
                case RegisterField::Kind::List:
                    v = f.stored ? f.stored(*this, fieldText(f.column)) : fieldText(f.column);
                    break;
                case RegisterField::Kind::Lookup:
                    v = fieldText(f.column).trimmed();
                    break;
                case RegisterField::Kind::Text:
                    v = fieldText(f.column).toUpper();
                    break;
                }
                values.append({f.column, v});
            }
            if (config_.hasBranch)
                values.append({QStringLiteral("FILIAL"), globals().FILIAL_ATUAL});
            if (config_.beforeWrite)
                config_.beforeWrite(*this, values);
            if (mode_ == Mode::Insert) {
                values.prepend({config_.codeColumn, code});
                db::insertRow(db_, config_.table, values);
            } else {
                if (config_.keyTypedFreely)
                    values.prepend({config_.codeColumn, code});
                touched = db::updateRows(db_, config_.table, values, where, key);
            }
        }
        if (touched == 0) {
            // Another station deleted the row meanwhile: nothing was written.
            tx.rollback();
            failWrite();
            return;
        }
        tx.commit();
    } catch (const db::DbError&) {
        // Another station may have registered the same code in the meantime.
        const bool newKey = mode_ == Mode::Insert || (mode_ == Mode::Edit && code != oldCode);
        if (newKey && codeExists(code)) {
            MENSAGEM(kInfo, MENSAGENS(13));
            if (!config_.keyTypedFreely) {
                pendingCode_.clear();
                setFieldsEnabled(false, false);
                code_->setEnabled(true);
                code_->clear();
            }
            code_->setFocus();
            return;
        }
        failWrite();
        return;
    }
    const Mode done = mode_;
    pendingCode_.clear();
    setFieldsEnabled(false, true);
    setMode(Mode::Browse, config_.captionAfterConfirm.isEmpty() ? browseCaption_ : config_.captionAfterConfirm);
    order_ = config_.codeColumn;
    reload(done == Mode::Delete || config_.refreshAfterPost ? QString() : code, config_.refreshAfterPost);
    if (config_.firstRowAfterConfirm)
        setCurrentRow(0);
    QCoreApplication::processEvents();
}

void RegisterWindow::failWrite()
{
    MENSAGEM(kInfo, MENSAGENS(65), config_.title);
    mode_ = Mode::Browse;
    closeWindow();
}

// ======================================================================= query

QueryWindow::QueryWindow(db::Connection& mainConnection, QueryConfig config, QWidget* parent)
    : QDialog(parent), config_(std::move(config))
{
    setObjectName(config_.windowClass);
    setWindowTitle(config_.caption);
    try {
        // Its own connection: the listing shows what is committed when it runs.
        own_ = db::Connection::open(mainConnection.dataLink(), QStringLiteral("consulta"));
    } catch (const db::DbError&) {
    }
    auto* main = new QVBoxLayout(this);
    QStringList heads;
    for (const auto& c : config_.grid)
        heads << c.caption;
    grid_ = readOnlyGrid(this, QStringLiteral("DBGCONSULTA") + config_.entity, heads, model_);
    grid_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    grid_->installEventFilter(this);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { gridDoubleClick(i.row()); });
    main->addWidget(grid_, 1);

    auto* box = new QGroupBox(config_.groupTitle, this);
    auto* g = new QGridLayout(box);
    first_ = new QLineEdit(box);
    first_->setObjectName(QStringLiteral("EDTCODIGOINICIAL"));
    last_ = new QLineEdit(box);
    last_->setObjectName(QStringLiteral("EDTCODIGOFINAL"));
    firstName_ = new QLabel(box);
    firstName_->setObjectName(QStringLiteral("LBLDESCRICAOINICIAL"));
    lastName_ = new QLabel(box);
    lastName_->setObjectName(QStringLiteral("LBLDESCRICAOFINAL"));
    g->addWidget(new QLabel(QStringLiteral("Código Inicial "), box), 0, 0);
    g->addWidget(first_, 0, 1);
    g->addWidget(firstName_, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Código Final "), box), 1, 0);
    g->addWidget(last_, 1, 1);
    g->addWidget(lastName_, 1, 2);
    for (QLineEdit* e : {first_, last_}) {
        e->setMaxLength(config_.rangeWidth);
        e->installEventFilter(this);
        upperCaseAsTyped(e);
    }
    main->addWidget(box);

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
            if (!items.isEmpty())
                items.first()->setChecked(true);
            options_.insert(o.name, items);
            row->addWidget(group);
        }
        main->addLayout(row);
    }

    auto* buttons = new QHBoxLayout;
    auto* video = makeButton(this, QStringLiteral("BBNVIDEO"), QStringLiteral("Vídeo"), QStyle::SP_FileDialogContentsView);
    auto* print = makeButton(this, QStringLiteral("BBNIMPRIME"), QStringLiteral("Impressora"), QStyle::SP_DialogSaveButton);
    auto* back = makeButton(this, QStringLiteral("BBNRETORNA"), QStringLiteral("Retorna"), QStyle::SP_DialogCloseButton);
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
    if (config_.ownHandlers && !ABRE_TABELAS())
        MENSAGEM(kInfo, MENSAGENS(64), config_.detail);
}

QueryWindow::~QueryWindow() = default;

bool QueryWindow::ABRE_TABELAS()
{
    if (opened_)
        return true;
    if (!own_)
        return false;
    try {
        // The code and the name first, then what else the grid shows.
        QStringList columns{config_.rangeColumn, config_.nameColumn};
        QList<QString> masks{QString(), QString()};
        for (const auto& c : config_.grid) {
            if (c.column.compare(config_.rangeColumn, Qt::CaseInsensitive) == 0
                || c.column.compare(config_.nameColumn, Qt::CaseInsensitive) == 0)
                continue;
            columns << c.column;
            masks << c.mask;
        }
        db::Query q(*own_, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(columns.join(QStringLiteral(", ")), config_.table, config_.rangeColumn));
        q.exec();
        rows_.clear();
        model_->removeRows(0, model_->rowCount());
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < columns.size(); ++i)
                row << display(q.value(i), masks[i]);
            rows_.append(row);
            QList<QStandardItem*> items;
            for (const auto& c : config_.grid) {
                const int at = int(columns.indexOf(c.column));
                items << new QStandardItem(at >= 0 ? row[at] : QString());
            }
            model_->appendRow(items);
        }
    } catch (const db::DbError&) {
        return false;
    }
    opened_ = true;
    return true;
}

void QueryWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!config_.ownHandlers && !opened_ && !ABRE_TABELAS()) {
        MENSAGEM(kInfo, MENSAGENS(64), config_.detail);
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    reset();
    // Nothing to list before a range has been chosen.
    video_->setEnabled(false);
    print_->setEnabled(false);
}

QString QueryWindow::complete(const QString& code) const
{
    return config_.completeCode ? config_.completeCode(code) : padLeft(code, config_.rangeWidth);
}

int QueryWindow::findCode(const QString& code) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i][0] == code)
            return i;
    return -1;
}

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

bool QueryWindow::lastBelowFirst(const QString& first, const QString& last) const
{
    switch (config_.order) {
    case QueryConfig::Order::Whole: {
        // Codes with letters in them have no number: they keep their text order.
        bool firstIsNumber = false;
        bool lastIsNumber = false;
        const qlonglong f = first.trimmed().toLongLong(&firstIsNumber);
        const qlonglong l = last.trimmed().toLongLong(&lastIsNumber);
        return firstIsNumber && lastIsNumber ? l < f : last < first;
    }
    case QueryConfig::Order::Decimal:
        return last.trimmed().toDouble() < first.trimmed().toDouble();
    case QueryConfig::Order::Text:
        return last < first;
    }
    return false;
}

QString QueryWindow::firstName() const { return firstName_->text(); }

QString QueryWindow::lastName() const { return lastName_->text(); }

bool QueryWindow::takeFirst(int row)
{
    first_->setText(rows_[row][0]);
    firstName_->setText(rows_[row][1]);
    first_->setEnabled(false);
    last_->setEnabled(true);
    last_->setFocus();
    return true;
}

bool QueryWindow::takeLast(int row)
{
    if (lastBelowFirst(first_->text(), rows_[row][0])) {
        MENSAGEM(kInfo, MENSAGENS(17));
        last_->clear();
        return false;
    }
    last_->setText(rows_[row][0]);
    lastName_->setText(rows_[row][1]);
    last_->setEnabled(false);
    grid_->setEnabled(false);
    video_->setEnabled(true);
    print_->setEnabled(true);
    video_->setFocus();
    return true;
}

void QueryWindow::EDTCODIGOINICIALEnter()
{
    if (rows_.isEmpty() && config_.emptyTableMessage) {
        MENSAGEM(kInfo, MENSAGENS(10), config_.detail);
        return;
    }
    if (first_->text().trimmed().isEmpty()) {
        if (!rows_.isEmpty())
            takeFirst(0);
        return;
    }
    const int row = findCode(complete(first_->text().trimmed()));
    if (row < 0) {
        MENSAGEM(kInfo, MENSAGENS(8));
        first_->clear();
        return;
    }
    takeFirst(row);
}

void QueryWindow::EDTCODIGOFINALEnter()
{
    if (last_->text().trimmed().isEmpty()) {
        if (!rows_.isEmpty())
            takeLast(int(rows_.size()) - 1);
        return;
    }
    const QString code = complete(last_->text().trimmed());
    if (lastBelowFirst(first_->text(), code)) {
        MENSAGEM(kInfo, MENSAGENS(17));
        last_->clear();
        return;
    }
    const int row = findCode(code);
    if (row < 0) {
        MENSAGEM(kInfo, MENSAGENS(8));
        last_->clear();
        last_->setFocus();
        return;
    }
    takeLast(row);
}

void QueryWindow::gridDoubleClick(int row)
{
    QApplication::beep();
    if (rows_.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(10), config_.detail);
        return;
    }
    if (row < 0 || row >= rows_.size())
        return;
    if (first_->isEnabled())
        takeFirst(row);
    else
        takeLast(row);
}

void QueryWindow::VIDEO_IMPRESSORA(const QString& kind)
{
    if (first_->text().trimmed().isEmpty() || last_->text().trimmed().isEmpty()) {
        switch (config_.emptyRange) {
        case QueryConfig::EmptyRange::Intervalo:
            MENSAGEM(kInfo, MENSAGENS(17));
            return;
        case QueryConfig::EmptyRange::CodigoNaoCadastrado:
            MENSAGEM(kInfo, MENSAGENS(8));
            return;
        case QueryConfig::EmptyRange::None:
            break;
        }
    }
    video_->setEnabled(false);
    print_->setEnabled(false);
    if (own_) {
        report::Report r(config_.reportTitle);
        if (config_.rangeLine)
            report::listingPage(r, first_->text(), last_->text());
        else
            report::listingPage(r, QString());
        report::listingColumns(r, config_.columnsFor ? config_.columnsFor(*this)
                                  : config_.printColumns ? config_.printColumns()
                                                         : QList<report::Column>());
        if (config_.extendReport)
            config_.extendReport(r);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        db::Query q(*own_, config_.sqlFor ? config_.sqlFor(*this) : config_.sql);
        q.bind(QStringLiteral(":MINICIAL"), first_->text().left(config_.rangeWidth))
            .bind(QStringLiteral(":MFINAL"), last_->text().left(config_.rangeWidth));
        QApplication::restoreOverrideCursor();
        report::QueryRows rows(q);
        report::previewOrPrint(r, rows, kind, this);
    }
    reset();
}

void QueryWindow::reset()
{
    first_->setEnabled(true);
    last_->setEnabled(false);
    first_->clear();
    last_->clear();
    firstName_->clear();
    lastName_->clear();
    grid_->setEnabled(true);
    video_->setEnabled(true);
    print_->setEnabled(true);
    first_->setFocus();
    if (model_->rowCount() > 0)
        grid_->setCurrentIndex(model_->index(0, 0));
}

void QueryWindow::BBNRETORNAClick()
{
    if (onReturn)
        onReturn();
    accept();
}

bool QueryWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == grid_)
        return key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete;
    if (watched == first_ || watched == last_) {
        if (config_.digitsOnly && !codeKeyAllowed(*key))
            return true;
        if (isEnter(*key)) {
            if (watched == first_)
                EDTCODIGOINICIALEnter();
            else
                EDTCODIGOFINALEnter();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ======================================================================= help

HelpWindow::HelpWindow(const QString& windowClass, const QString& caption, const QString& heading, const QStringList& lines,
                       QWidget* parent)
    : QDialog(parent)
{
    setObjectName(windowClass);
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* head = new QLabel(heading, this);
    QFont f = head->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    head->setFont(f);
    layout->addWidget(head);
    for (const QString& l : lines)
        layout->addWidget(new QLabel(l, this));
    layout->addStretch();
}

} // namespace qv::ui
