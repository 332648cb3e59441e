#include "platform/ui/registerwindow.h"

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
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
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

// "07" style: the value as text for the grid.
QString display(const QVariant& v, const QString& mask)
{
    if (v.isNull())
        return QString();
    if (!mask.isEmpty())
        return formatFloat(mask, Money::fromVariant(v).toDecimal());
    return v.toString();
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
        MENSAGEM(kInfo, MENSAGENS(0));
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void RegisterWindow::buildWindow()
{
    auto* main = new QVBoxLayout(this);
    auto* toolbar = new QFrame(this);
    toolbar->setObjectName(QStringLiteral("PNL") + config_.entity);
    auto* tl = new QHBoxLayout(toolbar);
    tl->setContentsMargins(2, 2, 2, 2);
    sbIncluir_ = makeButton(toolbar, QStringLiteral("SBINCLUIR"), QStringLiteral("Incluir"), QStyle::SP_FileDialogNewFolder);
    sbAlterar_ = makeButton(toolbar, QStringLiteral("SBALTERAR"), QStringLiteral("Alterar"), QStyle::SP_FileDialogDetailedView);
    sbExcluir_ = makeButton(toolbar, QStringLiteral("SBEXCLUIR"), QStringLiteral("Excluir"), QStyle::SP_TrashIcon);
    sbConsultar_ = makeButton(toolbar, QStringLiteral("SBCONSULTAR"), QStringLiteral("Consultar"), QStyle::SP_FileDialogContentsView);
    sbSair_ = makeButton(toolbar, QStringLiteral("SBSAIR"), QStringLiteral("Sair"), QStyle::SP_DialogCloseButton);
    for (QToolButton* b : {sbIncluir_, sbAlterar_, sbExcluir_, sbConsultar_, sbSair_})
        tl->addWidget(b);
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

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBG") + config_.entity);
    model_ = new QStandardItemModel(this);
    QStringList heads;
    for (const auto& c : config_.grid)
        heads << c.caption;
    model_->setHorizontalHeaderLabels(heads);
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->installEventFilter(this);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& i) {
        if (mode_ == Mode::Browse)
            loadFields(i.row());
    });
    main->addWidget(grid_, 1);

    auto* form = new QGridLayout;
    int r = 0;
    auto addLabel = [&](const QString& column, const QString& text) {
        auto* l = new QLabel(text, this);
        labels_.insert(upperKey(column), l);
        form->addWidget(l, r, 0);
    };
    addLabel(config_.codeColumn, config_.codeLabel);
    code_ = new QLineEdit(this);
    code_->setObjectName(QStringLiteral("DBEDTCODIGO"));
    code_->setMaxLength(config_.codeWidth);
    code_->installEventFilter(this);
    form->addWidget(code_, r++, 1);
    controls_.insert(upperKey(config_.codeColumn), code_);
    for (const RegisterField& f : config_.fields) {
        QWidget* control = nullptr;
        switch (f.kind) {
        case RegisterField::Kind::Check: {
            auto* c = new QCheckBox(f.label, this);
            control = c;
            form->addWidget(c, r++, 1);
            break;
        }
        case RegisterField::Kind::Choice: {
            auto* box = new QGroupBox(f.label, this);
            auto* bl = new QHBoxLayout(box);
            auto* group = new QButtonGroup(box);
            for (const QString& choice : f.choices) {
                auto* rb = new QRadioButton(choice.section(u'=', 0, 0), box);
                rb->setProperty("stored", choice.section(u'=', 1));
                group->addButton(rb);
                bl->addWidget(rb);
            }
            control = box;
            form->addWidget(box, r++, 1);
            break;
        }
        default: {
            addLabel(f.column, f.label);
            auto* e = new QLineEdit(this);
            if (f.maxLength > 0)
                e->setMaxLength(f.maxLength);
            if (f.kind == RegisterField::Kind::Time)
                e->setInputMask(QStringLiteral("99:99;_"));
            e->installEventFilter(this);
            if (f.kind == RegisterField::Kind::Text) {
                // Typed in upper case, as the register keeps it.
                connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
                    if (t != t.toUpper()) {
                        const int pos = e->cursorPosition();
                        e->setText(t.toUpper());
                        e->setCursorPosition(pos);
                    }
                });
            }
            control = e;
            form->addWidget(e, r++, 1);
            break;
        }
        }
        control->setObjectName(f.name);
        controls_.insert(upperKey(f.column), control);
    }
    main->addLayout(form);
}

bool RegisterWindow::ABRE_TABELAS()
{
    try {
        reload();
        return true;
    } catch (const db::DbError&) {
        MENSAGEM(kInfo, MENSAGENS(64), config_.title);
        return false;
    }
}

void RegisterWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (opened_ && grid_->isEnabled())
        grid_->setFocus();
}

void RegisterWindow::reload(const QString& standOnCode, bool last)
{
    db::Query q(db_, QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(config_.table, config_.codeColumn));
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
    grid_->setCurrentIndex(model_->index(row, 0));
    loadFields(row);
}

QVariant RegisterWindow::rowValue(const QString& column) const { return rowValue(currentRow(), column); }

QVariant RegisterWindow::rowValue(int row, const QString& column) const
{
    return row >= 0 && row < rows_.size() ? rows_[row].value(upperKey(column)) : QVariant();
}

QLineEdit* RegisterWindow::edit(const QString& column) const { return qobject_cast<QLineEdit*>(control(column)); }

QCheckBox* RegisterWindow::check(const QString& column) const { return qobject_cast<QCheckBox*>(control(column)); }

QWidget* RegisterWindow::control(const QString& column) const { return controls_.value(upperKey(column)); }

QLabel* RegisterWindow::label(const QString& column) const { return labels_.value(upperKey(column)); }

QAbstractButton* RegisterWindow::confirmButton() const { return confirma_; }

void RegisterWindow::setFieldVisible(const QString& column, bool visible)
{
    if (QWidget* c = control(column))
        c->setVisible(visible);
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
    return QString();
}

void RegisterWindow::setFieldText(const QString& column, const QString& text)
{
    if (QLineEdit* e = edit(column))
        e->setText(text);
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
        else if (c) {
            for (QRadioButton* rb : c->findChildren<QRadioButton*>()) {
                rb->setAutoExclusive(false);
                rb->setChecked(false);
                rb->setAutoExclusive(true);
            }
        }
    }
}

void RegisterWindow::loadFields(int row)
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
            for (QRadioButton* rb : c->findChildren<QRadioButton*>())
                rb->setChecked(rb->property("stored").toString() == v.toString());
            break;
        case RegisterField::Kind::Money:
            static_cast<QLineEdit*>(c)->setText(v.isNull() ? QString() : Money::fromVariant(v).format(QStringLiteral("#,##0.00")));
            break;
        case RegisterField::Kind::Decimal:
            static_cast<QLineEdit*>(c)->setText(v.isNull() ? QString() : formatFloat(QStringLiteral("##0.###"), v.toDouble()));
            break;
        case RegisterField::Kind::Time:
            static_cast<QLineEdit*>(c)->setText(db::dateTimeFromDatabase(v).time().toString(QStringLiteral("hh:mm")));
            break;
        default:
            static_cast<QLineEdit*>(c)->setText(v.toString());
            break;
        }
    }
}

bool RegisterWindow::DESATIVA_BOTOES()
{
    for (QToolButton* b : {sbIncluir_, sbAlterar_, sbExcluir_, sbConsultar_, sbSair_})
        b->setEnabled(false);
    return true;
}

bool RegisterWindow::ATIVA_BOTOES()
{
    for (QToolButton* b : {sbIncluir_, sbAlterar_, sbExcluir_, sbConsultar_, sbSair_})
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
}

void RegisterWindow::setMode(Mode mode, const QString& caption)
{
    mode_ = mode;
    setWindowTitle(caption);
    const bool active = mode != Mode::Browse;
    confirma_->setEnabled(active);
    cancela_->setEnabled(active);
    grid_->setEnabled(!active);
    if (active)
        DESATIVA_BOTOES();
    else
        ATIVA_BOTOES();
}

// ---------------------------------------------------------------- modes

void RegisterWindow::SBINCLUIRClick()
{
    pendingCode_.clear();
    clearFields();
    setMode(Mode::Insert, config_.captionInsert);
    setFieldsEnabled(false, false);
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
    code_->setEnabled(false);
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
    if (auto* q = qobject_cast<QueryWindow*>(query))
        q->onReturn = [this] { setWindowTitle(browseCaption_); };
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
    setMode(Mode::Browse, browseCaption_);
    loadFields(currentRow());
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

bool RegisterWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == grid_) {
        // The grid can neither add nor remove a row.
        return key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete;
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
        if (watched != control(f.column))
            continue;
        auto* e = qobject_cast<QLineEdit*>(watched);
        if (e && (f.kind == RegisterField::Kind::Money || f.kind == RegisterField::Kind::Decimal) && moneyKey(*e, *key))
            return true;
        if (e && f.kind == RegisterField::Kind::Number && !codeKeyAllowed(*key))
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
        MENSAGEM(kInfo, MENSAGENS(11));
        code_->clear();
        return false;
    }
    const QString code = completedCode(code_->text());
    code_->setText(code);
    const bool taken =
        db_.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :C").arg(config_.codeColumn, config_.table), {{QStringLiteral(":C"), code}})
            .isValid();
    if (taken) {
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

bool RegisterWindow::fieldEnter(int index)
{
    const RegisterField& f = config_.fields[index];
    auto* e = edit(f.column);
    bool ok = true;
    if (f.onEnter && e) {
        ok = f.onEnter(*this, *e);
    } else if (e && f.kind == RegisterField::Kind::Money) {
        ok = moneyEnter(*e, f.detail);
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

bool RegisterWindow::validateForConfirm()
{
    const QString code = mode_ == Mode::Insert ? code_->text().trimmed() : rowValue(config_.codeColumn).toString();
    bool allZeros = true;
    for (const QChar c : code)
        allZeros = allZeros && c == u'0';
    if (code.isEmpty() || (config_.digitsOnlyCode && allZeros)) {
        MENSAGEM(kInfo, MENSAGENS(11));
        code_->setEnabled(true);
        code_->setFocus();
        return false;
    }
    if (mode_ == Mode::Insert && pendingCode_.isEmpty()) {
        // A code typed but not yet looked up is looked up now.
        if (!codeEnter())
            return false;
    }
    for (const RegisterField& f : config_.fields) {
        if (f.kind != RegisterField::Kind::Text || !f.required)
            continue;
        QLineEdit* e = edit(f.column);
        if (e && e->isVisibleTo(this) && e->text().trimmed().isEmpty()) {
            MENSAGEM(kInfo, MENSAGENS(12), f.detail);
            e->setFocus();
            return false;
        }
    }
    return !config_.checks || config_.checks(*this);
}

void RegisterWindow::BBNCONFIRMAClick()
{
    if (mode_ == Mode::Browse || !validateForConfirm())
        return;
    const QString code = mode_ == Mode::Insert ? pendingCode_ : rowValue(config_.codeColumn).toString();
    const db::Params key{{QStringLiteral(":CODIGO"), code}};
    const QString where = config_.codeColumn + QStringLiteral(" = :CODIGO");
    try {
        db::Transaction tx(db_);
        if (mode_ == Mode::Delete) {
            db_.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(config_.table, where), key);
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
                    const QTime t = QTime::fromString(fieldText(f.column), QStringLiteral("hh:mm"));
                    v = t.isValid() ? QVariant(QDateTime(QDate(1899, 12, 30), t)) : QVariant();
                    break;
                }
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
                db::updateRows(db_, config_.table, values, where, key);
            }
        }
        tx.commit();
    } catch (const db::DbError&) {
        // Another station may have registered the same code in the meantime.
        if (mode_ == Mode::Insert
            && db_.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :CODIGO").arg(config_.codeColumn, config_.table), key)
                   .isValid()) {
            MENSAGEM(kInfo, MENSAGENS(13));
            pendingCode_.clear();
            setFieldsEnabled(false, false);
            code_->setEnabled(true);
            code_->clear();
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
    reload(done == Mode::Delete || config_.refreshAfterPost ? QString() : code, config_.refreshAfterPost);
    QCoreApplication::processEvents();
}

void RegisterWindow::failWrite()
{
    MENSAGEM(kInfo, MENSAGENS(65), config_.title);
    mode_ = Mode::Browse;
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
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
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGCONSULTA") + config_.entity);
    grid_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    model_ = new QStandardItemModel(this);
    QStringList heads;
    for (const auto& c : config_.grid)
        heads << c.caption;
    model_->setHorizontalHeaderLabels(heads);
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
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
        connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
            if (t != t.toUpper())
                e->setText(t.toUpper());
        });
    }
    main->addWidget(box);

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
        db::Query q(*own_, QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %1").arg(config_.rangeColumn, config_.nameColumn, config_.table));
        q.exec();
        rows_.clear();
        model_->removeRows(0, model_->rowCount());
        while (q.next()) {
            rows_.append({q.value(0).toString(), q.value(1).toString()});
            model_->appendRow({new QStandardItem(rows_.last().first), new QStandardItem(rows_.last().second)});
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
}

QString QueryWindow::complete(const QString& code) const
{
    return config_.completeCode ? config_.completeCode(code) : padLeft(code, config_.rangeWidth);
}

int QueryWindow::findCode(const QString& code) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].first == code)
            return i;
    return -1;
}

bool QueryWindow::lastBelowFirst(const QString& first, const QString& last) const
{
    switch (config_.order) {
    case QueryConfig::Order::Whole:
        return last.trimmed().toLongLong() < first.trimmed().toLongLong();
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
    first_->setText(rows_[row].first);
    firstName_->setText(rows_[row].second);
    first_->setEnabled(false);
    last_->setEnabled(true);
    last_->setFocus();
    return true;
}

bool QueryWindow::takeLast(int row)
{
    if (lastBelowFirst(first_->text(), rows_[row].first)) {
        MENSAGEM(kInfo, MENSAGENS(17));
        last_->clear();
        return false;
    }
    last_->setText(rows_[row].first);
    lastName_->setText(rows_[row].second);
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
        report::listingPage(r, first_->text(), last_->text());
        report::listingColumns(r, config_.printColumns ? config_.printColumns() : QList<report::Column>());
        if (config_.extendReport)
            config_.extendReport(r);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        db::Query q(*own_, config_.sql);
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
