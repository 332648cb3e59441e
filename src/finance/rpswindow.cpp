/*
 * Lists a period's receipts, lets the user number or mark them, and writes RPS.TXT. RpsModel holds
 * the rows that the grid, the totals and the file share. Confirma runs list, which locks the last
 * number and the period, queries, numbers and fills the model; Todas runs it again with another
 * marking. A double click on the status flips a mark and renumbers, while a number typed into the
 * grid changes only its own row, so the sequence is checked again before the file is made.
 */
#include "finance/rpswindow.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "core/paths.h"
#include "finance/memberreportwindow.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/widgets.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::finance {

// ---------------------------------------------------------------- the list

void RpsModel::setRows(QList<RpsRow> rows)
{
    // The swap has to stand between the two reset calls for the views to follow. A reset also
    // drops the grid's current cell, which list sets again.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

void RpsModel::refresh()
{
    // Needed after rows were changed in place through rows(), which tells the views nothing. An
    // empty list has no valid corner indexes to report.
    if (!rows_.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int RpsModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows; the same goes for columns.
    return parent.isValid() ? 0 : int(rows_.size());
}
int RpsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 8;
}

QVariant RpsModel::data(const QModelIndex& index, int role) const
{
    // Editing gets the same value as display, so the editor opens with the number shown, or blank
    // for 0.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const RpsRow& r = rows_.at(index.row());
    switch (Column(index.column())) {
    case Data:
        return formatDate(r.data);
    case Numero:
        return r.number ? QVariant(r.number) : QVariant(QString());
    case Matricula:
        return r.matricula;
    case Nome:
        return r.nome;
    case Cpf:
        return r.cpf;
    case Valor:
        return r.valor.format();
    case Email:
        return r.email;
    case Status:
        return r.marked ? QStringLiteral("X") : QString();
    }
    return {};
}

QVariant RpsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The captions stand in the order of the Column values used in data, and their number must
    // match columnCount and the bound below.
    static const char* captions[] = { "Data", "Nº RPS", "Matricula", "Nome", "CPF", "Valor", "E-mail", "Status" };
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 8)
        return QString::fromUtf8(captions[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags RpsModel::flags(const QModelIndex& index) const
{
    // The mark changes only by the double click, which numbers the rows again.
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.column() == Numero)
        f |= Qt::ItemIsEditable;
    return f;
}

bool RpsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() != Numero)
        return false;
    // Digits only; a blank number is none.
    const QString text = value.toString().trimmed();
    bool ok = text.isEmpty();
    // toLongLong accepts a sign, so "+5" would parse as 5; the pattern below is what turns it
    // away. Blank text skips the parsing and stores 0.
    const qint64 number = ok ? 0 : text.toLongLong(&ok);
    if (!ok || number < 0 || !QRegularExpression(QStringLiteral("^[0-9]*$")).match(text).hasMatch())
        return false;
    // Only this row changes: the others are not renumbered and the totals stay as they were.
    rows_[index.row()].number = number;
    emit dataChanged(index, index);
    return true;
}

namespace {

// Only digits and the blank reach a number typed into the grid.
class RpsNumberDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // A nonzero number is a 64-bit value, for which Qt's default editor is a line edit, so the
        // cast also holds there. The validator belongs to the editor and goes with it.
        if (auto* line = qobject_cast<QLineEdit*>(editor)) {
            line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), line));
            // 15 is the width of the number field in the detail record.
            line->setMaxLength(15);
        }
        return editor;
    }
};

} // namespace

// ---------------------------------------------------------------- the window

TFRMRPS::TFRMRPS(db::Connection& c, QWidget* parent)
    : QWidget(parent, Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMRPS"));
    setWindowTitle(QStringLiteral("Geração do Arquivo RPS em Lote"));
    auto* main = new QVBoxLayout(this);
    // Holds the last number and the period together, so that list can lock both with one call.
    head_ = new QWidget(this);
    auto* top = new QHBoxLayout(head_);
    top->setContentsMargins(0, 0, 0, 0);
    auto* last = new QGroupBox(QStringLiteral(" Último Nº RPS transmitido"), head_);
    auto* lastLayout = new QVBoxLayout(last);
    lastLayout->addWidget(new QLabel(QStringLiteral("Nº do RPS"), last));
    numero_ = new QLineEdit(last);
    numero_->setObjectName(QStringLiteral("EDTNUMERORPS"));
    numero_->setMaxLength(10);
    numero_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), numero_));
    lastLayout->addWidget(numero_);
    top->addWidget(last);
    ui::PeriodRules rules = ui::PeriodRules::titledAndCleared();
    rules.orderDetail = QStringLiteral("Data Inicial maior que Data Final");
    rules.clearRefused = false;
    top->addWidget(ui::periodGroup(head_, period_, rules));
    main->addWidget(head_);
    auto* actions = new QHBoxLayout;
    ok_ = ui::glyphButton(this, QStringLiteral("BBNOK"), QStringLiteral("Confirma"), QStyle::SP_DialogApplyButton);
    todos_ = new QCheckBox(QStringLiteral("Todas"), this);
    todos_->setObjectName(QStringLiteral("CBTODOS"));
    // Todas, the grid and the file button stay off until list has run; the last two also need at
    // least one row.
    todos_->setEnabled(false);
    actions->addWidget(ok_);
    actions->addWidget(todos_);
    actions->addStretch();
    main->addLayout(actions);
    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("DBGALUNOS"));
    model_ = new RpsModel(this);
    grid_->setModel(model_);
    grid_->setEnabled(false);
    grid_->setTabKeyNavigation(false);
    // A double click starts no editing, which leaves it free for the status mark; typing or the
    // edit key opens the number.
    grid_->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setMinimumSize(700, 220);
    // The view does not take ownership of a delegate, so the grid is also given as its parent.
    grid_->setItemDelegate(new RpsNumberDelegate(grid_));
    grid_->installEventFilter(this);
    main->addWidget(grid_);
    auto* note = new QLabel(QStringLiteral("Status - Marcar quando Nota Eletrônica já foi enviada."), this);
    note->setStyleSheet(QStringLiteral("color: red;"));
    main->addWidget(note);
    auto* foot = new QHBoxLayout;
    auto* totals = new QGroupBox(QStringLiteral(" Total de RPS Gerados "), this);
    auto* totalsLayout = new QHBoxLayout(totals);
    total_ = new QLabel(QStringLiteral("0"), totals);
    total_->setObjectName(QStringLiteral("LBLTOTALRPS"));
    totalValue_ = new QLabel(QStringLiteral("R$ 0,00"), totals);
    totalValue_->setObjectName(QStringLiteral("LBLTOTALVALORRPS"));
    totalsLayout->addWidget(total_);
    totalsLayout->addWidget(totalValue_);
    foot->addWidget(totals);
    arquivo_ = new QLabel(this);
    arquivo_->setObjectName(QStringLiteral("LBLARQUIVO"));
    arquivo_->hide();
    foot->addWidget(arquivo_, 1);
    txt_ = ui::glyphButton(this, QStringLiteral("BBNTXT"), QStringLiteral("Gera RPS.TXT"), QStyle::SP_DialogSaveButton);
    txt_->setEnabled(false);
    sair_ = ui::glyphButton(this, QStringLiteral("BBNSAIR"), QStringLiteral("Sair"), QStyle::SP_DialogCloseButton);
    foot->addWidget(txt_);
    foot->addWidget(sair_);
    main->addLayout(foot);

    period_->setDates(Clock::today().addDays(-1), Clock::today());
    // Tells the period edits which control follows them.
    period_->next = [this]() -> QWidget* { return ok_; };
    numero_->setText(QStringLiteral("0"));
    numero_->installEventFilter(this);
    connect(ok_, &QToolButton::clicked, this, &TFRMRPS::BBNOKClick);
    // clicked, unlike toggled, fires only for the user's own click, so setting the box from code
    // would not start a query.
    connect(todos_, &QCheckBox::clicked, this, &TFRMRPS::CBTODOSClick);
    connect(txt_, &QToolButton::clicked, this, &TFRMRPS::BBNTXTClick);
    connect(sair_, &QToolButton::clicked, this, &QWidget::close);
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && i.column() == RpsModel::Status)
            toggleStatus(i.row());
    });
    numero_->setFocus();
}

// Returning true swallows the key. Enter in the last number fills a blank with 0 and moves on to
// the first date; in the grid, keys that would type something other than a digit or a blank are
// stopped before an editor opens.
bool TFRMRPS::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == numero_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            if (numero_->text().trimmed().isEmpty())
                numero_->setText(QStringLiteral("0"));
            period_->firstEdit()->setFocus();
            return true;
        }
        if (watched == grid_) {
            if (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete)
                return true;
            // Digits and the blank, besides Backspace and Enter, are all the grid takes.
            const QString t = key->text();
            if (ui::typesText(*key) && !(t.size() == 1 && (t[0].isDigit() || t[0] == u' ')))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

qint64 TFRMRPS::lastSent() const
{
    // A blank text does not parse and yields 0, so numbering then starts at 1.
    return numero_->text().trimmed().toLongLong();
}

// The callers format the count and choose the mask themselves: 12 rows show as 12 after list and
// as 00012 after a mark is flipped.
void TFRMRPS::showTotals(const QString& count, const Money& total, const QString& totalMask)
{
    total_->setText(count);
    totalValue_->setText(total.format(totalMask));
}

void TFRMRPS::list(bool nfcOnly)
{
    if (numero_->text().trimmed().isEmpty())
        numero_->setText(QStringLiteral("0"));
    if (!period_->check())
        return;
    // Stays locked from here on, because BBNTXTClick reads the period and the last number again
    // and they must still be those of the rows listed.
    head_->setEnabled(false);
    QList<RpsRow> rows;
    {
        ui::WaitCursor wait;
        try {
            rows = rpsCandidates(db_, period_->first(), period_->last());
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
            // Gives the normal cursor back before the message waits for the user.
            wait.release();
            // The window may be gone by the time the message returns; the pointer is then null and
            // close is skipped.
            const QPointer<TFRMRPS> self(this);
            MENSAGEM(kInfo, QStringLiteral("Erro ao abrir !"), QStringLiteral("Query RPS"));
            if (self)
                close();
            return;
        }
    }
    // "Todas" ticked: only the members who receive the electronic invoice.
    for (RpsRow& r : rows)
        r.marked = nfcOnly && !r.nfc;
    // Numbered after the marks are set, since a marked row gets 0 and uses up no number. The model
    // receives finished rows, replacing any numbers typed and marks flipped before.
    const auto [count, total] = numberRps(rows, lastSent());
    model_->setRows(rows);
    showTotals(QString::number(count), total, QStringLiteral("R$ ###,###,###,##0.00"));
    ok_->setEnabled(false);
    todos_->setEnabled(true);
    grid_->setEnabled(!rows.isEmpty());
    txt_->setEnabled(!rows.isEmpty());
    if (!rows.isEmpty()) {
        grid_->setCurrentIndex(model_->index(0, 0));
        txt_->setFocus();
    }
}

void TFRMRPS::BBNOKClick()
{
    list(false);
}

void TFRMRPS::CBTODOSClick()
{
    // The rows are queried anew on each click: ticked, members without nfc come up marked;
    // unticked, no row is.
    list(todos_->isChecked());
}

void TFRMRPS::toggleStatus(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    model_->rows()[row].marked = !model_->rows()[row].marked;
    // Renumbers the whole list, so numbers typed by hand are lost. After 100, marking the first of
    // three rows changes 101, 102, 103 into 0, 101, 102.
    const auto [count, total] = numberRps(model_->rows(), lastSent());
    model_->refresh();
    showTotals(QStringLiteral("%1").arg(count, 5, 10, QLatin1Char('0')), total, QStringLiteral("R$ ###,###,##0.00"));
    grid_->setCurrentIndex(model_->index(row, RpsModel::Status));
}

void TFRMRPS::BBNTXTClick()
{
    const QPointer<TFRMRPS> self(this);
    // Catches numbers typed out of order and names the one that was expected. It comes first
    // because it needs neither the database nor the disk.
    if (const auto expected = rpsSequenceGap(model_->rows(), lastSent())) {
        MENSAGEM(kInfo, QStringLiteral("Nº RPS fora de sequência !!!"),
            QStringLiteral("Por favor verifque Nº RPS ") + QString::number(*expected));
        return;
    }
    RpsSettings settings;
    try {
        settings = readRpsSettings(db_);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        MENSAGEM(kInfo, QStringLiteral("Abertura de tabela !"), QStringLiteral("Controle2"));
        return;
    }
    // Every setting checked before the file is touched, so that an old file stays whole.
    const QString bad = rpsSettingRefusal(settings);
    if (!bad.isEmpty()) {
        MENSAGEM(kInfo, QStringLiteral("Dado INCORRETO !"), bad);
        return;
    }
    const files::Written written = GERA_TXT(rpsFile(settings, period_->first(), period_->last(), model_->rows()));
    // This refusal has its own message in tellRefusal; the other failures share the one below.
    // After either, the grid and the button stay on for another try.
    if (written.refusal == files::Refusal::Database) {
        files::tellRefusal(written);
        return;
    }
    if (!written) {
        MENSAGEM(kInfo, QStringLiteral("Gravando na tabela !"), QStringLiteral("RPS.TXT"));
        return;
    }
    const QString path = saPath(QStringLiteral("RPS.TXT"));
    // Checked before the first widget is touched, in case the window went away meanwhile.
    if (!self)
        return;
    arquivo_->setText(QStringLiteral("Arquivo gerado com sucesso !!!   ") + path);
    arquivo_->show();
    // Keeps the same list from being written twice in a row. A click on Todas lists again and
    // turns both back on when there are rows.
    grid_->setEnabled(false);
    txt_->setEnabled(false);
    sair_->setFocus();
}

void registerRpsWindow(ui::FunctionWindows& windows)
{
    // The window is made without a parent, on the connection of the context it is opened from.
    windows.add(QStringLiteral("TFRMRPS"), [](ui::WindowContext& c) { return new TFRMRPS(c.db); });
}

} // namespace qv::finance
