/*
 * Settles the debts members have left open: it lists the debtors, lets the cashier pick one, asks
 * how the money is split between the means of payment and posts the settlement. A pick reaches
 * choose() from the search panel, a double click or a key typed on the grid, and the copy it keeps
 * in chosen_ is what BBNCONFIRMAClick() later charges. When receptionists identify themselves, the
 * search and the confirm button stay disabled until receptionistEnter() accepts a code. After a
 * committed posting the choice is dropped and the list read again, so the old amount is no longer
 * on offer.
 */
#include "receipts/pendingwindow.h"

#include "cashregister/cashdesk.h"
#include "cashregister/pendingreportwindow.h"
#include "cashregister/receiptnumbers.h"
#include "cashregister/settlementdialog.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "members/membersearchpanel.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "receipts/receiptmember.h"
#include "settingsdata/parameterrow.h"

#include <QAbstractTableModel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::receipts {
namespace {

// The model, the grid and each column fit build this list afresh, so all of them agree on order
// and masks. The second string of each column is the key cell() compares, so the two must change
// together.
QList<ui::GridColumn> gridColumns()
{
    ui::GridColumn debt(QStringLiteral("Pendência"), QStringLiteral("PENDENCIA"), QStringLiteral("#,##0.00"));
    debt.titleColor = Qt::red;
    return { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA"), QString(), Qt::AlignHCenter, 75 },
        { QStringLiteral("Nome"), QStringLiteral("NOME"), QString(), {}, 230 }, debt,
        { QStringLiteral("Data"), QStringLiteral("DATA_PENDENCIA"), QString(), Qt::AlignHCenter, 75 } };
}

// A debtor's cell as the grid shows it.
QVariant cell(const cashregister::Debtor& d, const QString& column)
{
    if (column == QLatin1String("MATRICULA"))
        return d.matricula;
    if (column == QLatin1String("NOME"))
        return d.nome;
    if (column == QLatin1String("PENDENCIA"))
        return d.pendencia.toVariant();
    // This line answers for every column not matched above, so a column added to gridColumns()
    // shows the debt's date until it gets a branch of its own.
    return d.data.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

// The debtors as read, with no item per cell: the list holds thousands.
class TFPMBAIXAPENDENCIA::Rows final : public QAbstractTableModel {
public:
    Rows(const QList<ui::GridColumn>& columns, QObject* parent)
        : QAbstractTableModel(parent)
        , columns_(columns)
    {
    }
    // The table is flat: a valid parent is a cell, and a cell has no children, hence the 0 here
    // and in columnCount().
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(debtors_.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(columns_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if ((role != Qt::DisplayRole && role != Qt::TextAlignmentRole) || !index.isValid() || index.row() >= debtors_.size())
            return {};
        const ui::GridColumn& c = columns_.at(index.column());
        // The value is fetched for both roles because the alignment, too, can depend on it.
        const QVariant v = cell(debtors_.at(index.row()), c.column);
        if (role == Qt::TextAlignmentRole)
            return int(c.alignmentOf(v) | Qt::AlignVCenter);
        return ui::shownValue(v, c.mask);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section >= 0 && section < columns_.size() ? QVariant(columns_.at(section).caption) : QVariant();
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const QList<cashregister::Debtor>& debtors() const { return debtors_; }
    void setDebtors(QList<cashregister::Debtor> debtors)
    {
        // A reset makes the grid forget its current row, so the caller has to set one again, as
        // reload() does.
        beginResetModel();
        debtors_ = std::move(debtors);
        endResetModel();
    }

private:
    QList<ui::GridColumn> columns_;
    QList<cashregister::Debtor> debtors_;
};

// The reference returned is to one function shared by the whole process: assigning to it replaces
// the dialog for the settlements that follow. The default blocks in exec() and drops its result,
// so the outcome has to be read from the split.
std::function<void(cashregister::SettlementSplit&, db::Connection&, QWidget*)>& TFPMBAIXAPENDENCIA::askSplit()
{
    static std::function<void(cashregister::SettlementSplit&, db::Connection&, QWidget*)> ask
        = [](cashregister::SettlementSplit& split, db::Connection& c, QWidget* owner) {
              cashregister::TFRMBAIXAPENDECIAVALOR dialog(split, c, owner);
              dialog.exec();
          };
    return ask;
}

TFPMBAIXAPENDENCIA::TFPMBAIXAPENDENCIA(ui::WindowContext& context)
    : cashregister::CashWindow(context, QStringLiteral("TFPMBAIXAPENDENCIA"), QStringLiteral("Baixa de Pendência"))
{
    auto* layout = new QVBoxLayout(this);
    QHBoxLayout* top = receptionist_.build(this, QStringLiteral("Label28"));
    layout->addLayout(top);

    auto* middle = new QHBoxLayout;
    group_ = new QGroupBox(QStringLiteral(" Aluno(a) "), this);
    group_->setObjectName(QStringLiteral("GBPESQUISA"));
    auto* search = new QVBoxLayout(group_);
    search_ = new members::MemberSearchPanel(db_, group_);
    search_->setTable(QStringLiteral("ALUNOS"));
    search_->setCondition(cashregister::debtorCondition());
    search_->setUnknownNumberRefusal(20, false);
    search_->edit()->setObjectName(QStringLiteral("EDTMATRICULA"));
    search_->hideReturn(); // the window's own Sair closes it
    search->addWidget(search_);
    rows_ = new Rows(gridColumns(), this);
    grid_ = ui::readOnlyGrid(group_, QStringLiteral("DBGALUNOS"), gridColumns(), rows_);
    grid_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    grid_->verticalHeader()->hide();
    grid_->installEventFilter(this);
    search->addWidget(grid_, 1);
    middle->addWidget(group_, 1);
    auto* photoBox = new QGroupBox(QStringLiteral("Foto"), this);
    auto* photoLayout = new QVBoxLayout(photoBox);
    photo_ = new QLabel(photoBox);
    photo_->setObjectName(QStringLiteral("Image1"));
    photo_->setFixedSize(110, 130);
    photo_->setScaledContents(true);
    photoLayout->addWidget(photo_);
    photoLayout->addStretch();
    middle->addWidget(photoBox);
    layout->addLayout(middle, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(printerIndicator());
    buttons->addStretch();
    confirm_ = addButton("BBNCONFIRMA", QStringLiteral("Confirma"));
    confirm_->setToolTip(QStringLiteral("Confirma"));
    QPushButton* leave = addButton("BBNSAIR", QStringLiteral("Sair"));
    leave->setToolTip(QStringLiteral("Sair"));
    buttons->addWidget(confirm_);
    buttons->addWidget(leave);
    layout->addLayout(buttons);
    resize(586, 362);

    connect(confirm_, &QPushButton::clicked, this, &TFPMBAIXAPENDENCIA::BBNCONFIRMAClick);
    connect(leave, &QPushButton::clicked, this, &QDialog::reject);
    connect(search_, &members::MemberSearchPanel::orderChanged, this, [this] { reload(); });
    connect(search_, &members::MemberSearchPanel::positioned, this, &TFPMBAIXAPENDENCIA::standOn);
    connect(search_, &members::MemberSearchPanel::selected, this, &TFPMBAIXAPENDENCIA::choose);
    connect(grid_, &QTableView::doubleClicked, this, [this] { choose(currentNumber()); });
    // The selection model belongs to the model the grid was built with. A later setModel() would
    // bring a new one and leave this connection on the old.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { MOSTRA_FOTO(); });

    // This comes last because FormShow() works on the widgets built above. A constructor has no
    // result to give, so a failed opening is told to the cashier and the window closes by
    // closeLater().
    if (!FormShow()) {
        MENSAGEM(kInfo, MENSAGENS(0));
        closeLater();
    }
}

// Opens the tables, then takes over the operator and sets up the search. It returns false at the
// first step if the tables do not open, with nothing else touched.
bool TFPMBAIXAPENDENCIA::FormShow()
{
    const int pdr = globals().NUMERO_PDR;
    if (!openTables({ { QStringLiteral("Sacvar"), QStringLiteral("Controle") },
            { QStringLiteral("Sacvar2"), QStringLiteral("Controle2") },
            { cashregister::sequencialTable(pdr), QStringLiteral("Sequencial%1").arg(pdr) },
            { QStringLiteral("Cartao"), QStringLiteral("Cartao") }, { QStringLiteral("Caixa"), QStringLiteral("Caixa") },
            { QStringLiteral("Formarecebe"), QStringLiteral("Formarecebe") },
            { QStringLiteral("Operadores"), QStringLiteral("Operadores") },
            { QStringLiteral("ALUNOS"), QStringLiteral("Alunos") },
            { QStringLiteral("LancamentoDiario"), QStringLiteral("LancamentoDiario") },
            { QStringLiteral("RecebimentoDiario"), QStringLiteral("RecebimentoDiario") },
            { QStringLiteral("BaixaPendencia"), QStringLiteral("BaixaPendencia") } }))
        return false;
    // The first two characters of the register's operator become the current operator. Without a
    // register row the operator known so far stays.
    if (const std::optional<cashregister::CashRow> reg = cashregister::currentRegister(db_, pdr))
        globals().OPERADOR_ATUAL = reg->operador.left(2);
    receptionist_.open(db_);
    enableSearch(!receptionist_.on);
    // With receptionists on, the search starts in number mode whatever the setting says;
    // PROCURAMATRICULANOME decides only when they are off.
    if (receptionist_.on) {
        setNumberMode(true);
        receptionist_.edit->setFocus();
    } else {
        setNumberMode(
            settingsdata::setting(db_, settingsdata::ParameterTable::Sacvar, QStringLiteral("PROCURAMATRICULANOME")).isOn());
    }
    return true;
}

void TFPMBAIXAPENDENCIA::setNumberMode(bool numberMode)
{
    search_->open(numberMode);
    // While a receptionist's code is still awaited the search is disabled, so the cursor belongs
    // in the code field.
    if (receptionist_.on && receptionist_.code.isEmpty())
        receptionist_.edit->setFocus();
}

void TFPMBAIXAPENDENCIA::enableSearch(bool on)
{
    group_->setEnabled(on);
    confirm_->setEnabled(on);
}

bool TFPMBAIXAPENDENCIA::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return cashregister::CashWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == receptionist_.edit)
        return receptionist_.key(*key, [this] { receptionistEnter(); });
    if (watched == grid_) {
        // Both keys are swallowed here and do nothing on the grid.
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Insert)
            return true;
        // A typed character picks the row the grid stands on instead of starting the view's own
        // keyboard search. Enter is left to the base class.
        if (ui::typesText(*key) && !ui::isEnter(*key)) {
            choose(currentNumber());
            return true;
        }
    }
    return cashregister::CashWindow::eventFilter(watched, event);
}

// A code that find() does not accept leaves the window locked. Once one is accepted the list is
// read and the cursor moves on to the search.
void TFPMBAIXAPENDENCIA::receptionistEnter()
{
    if (!receptionist_.find(db_))
        return;
    enableSearch(true);
    reload();
    search_->edit()->setFocus();
}

void TFPMBAIXAPENDENCIA::reload(const QString& at)
{
    QList<cashregister::Debtor> debtors;
    try {
        // If the read fails, the error is logged and the list stays empty, so the grid shows no
        // debts rather than amounts read earlier.
        debtors = cashregister::debtors(db_, !search_->numberMode());
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    rows_->setDebtors(std::move(debtors));
    ui::fitColumns(grid_, gridColumns());
    // The photo follows the row the list stands on.
    if (rows_->rowCount() > 0)
        grid_->setCurrentIndex(rows_->index(0, 0));
    if (!at.isEmpty())
        standOn(at);
}

// When the number is not in the list the current row stays where it was and nothing is reported. A
// caller that needs to know compares currentNumber() afterwards, as choose() does.
void TFPMBAIXAPENDENCIA::standOn(const QString& matricula)
{
    const QList<cashregister::Debtor>& debtors = rows_->debtors();
    for (int i = 0; i < debtors.size(); ++i) {
        if (debtors[i].matricula == matricula) {
            grid_->setCurrentIndex(rows_->index(i, 0));
            grid_->scrollTo(rows_->index(i, 0));
            return;
        }
    }
}

QString TFPMBAIXAPENDENCIA::currentNumber() const
{
    const int row = grid_->currentIndex().row();
    const QList<cashregister::Debtor>& debtors = rows_->debtors();
    // Without a current index the row is -1, and the answer is an empty number.
    return row >= 0 && row < debtors.size() ? debtors[row].matricula : QString();
}

void TFPMBAIXAPENDENCIA::choose(const QString& matricula)
{
    // The number and the debt are taken together from the list.
    standOn(matricula);
    const int row = grid_->currentIndex().row();
    // standOn() keeps the old row for a number that is not listed, and the comparison catches
    // that. The empty number needs its own test: on an empty list currentNumber() is empty as well
    // and the two would match.
    if (matricula.isEmpty() || currentNumber() != matricula) {
        MENSAGEM(kInfo, MENSAGENS(20));
        return;
    }
    // This is a copy, so reading the list again does not change the debt already chosen.
    chosen_ = rows_->debtors()[row];
    QLineEdit* edit = search_->edit();
    search_->show();
    edit->setEnabled(true);
    // With signals blocked, the text written here is not taken for a search typed by the cashier.
    // Number and name are shown together, as in "123 - MARIA", and anything beyond 60 characters
    // is cut from the display only.
    edit->blockSignals(true);
    edit->setMaxLength(60);
    edit->setText(chosen_->matricula + QStringLiteral(" - ") + chosen_->nome);
    edit->blockSignals(false);
    MOSTRA_FOTO();
}

void TFPMBAIXAPENDENCIA::clearChoice()
{
    chosen_.reset();
    search_->setNumberMode(search_->numberMode());
    search_->show();
    search_->edit()->setFocus();
}

// Shows the photo of the row the grid stands on. No current row or a failed read leaves the
// picture as it is, an empty photo hides the label, and bytes that are no readable image leave it
// visible but blank.
void TFPMBAIXAPENDENCIA::MOSTRA_FOTO()
{
    const QString number = currentNumber();
    if (number.isEmpty())
        return;
    std::optional<QByteArray> photo;
    try {
        photo = receipts::memberPhoto(db_, number);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return;
    }
    if (!photo)
        return; // without a photo row the picture stays
    photo_->setVisible(!photo->isEmpty());
    const QImage image = QImage::fromData(*photo);
    photo_->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void TFPMBAIXAPENDENCIA::BBNCONFIRMAClick()
{
    // This object lives to the end of the method, so it spans the split dialog and the posting as
    // well.
    const ui::HeldKeys held(this);
    if (receptionist_.on && !receptionist_.find(db_))
        return;
    // Only the member chosen, while the list still stands on that member.
    if (!chosen_ || chosen_->pendencia.isZero() || currentNumber() != chosen_->matricula) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Nenhum Aluno selecionado"));
        return;
    }
    if (!cashregister::receiptPrinterGoesOn(db_))
        return;
    // The button stays off while the dialog and the posting run, so a second click cannot start
    // another settlement. Each way out below turns it on again.
    confirm_->setEnabled(false);
    const std::optional<cashregister::CashRow> reg = cashregister::currentRegister(db_, globals().NUMERO_PDR);
    split_.start(chosen_->pendencia, reg ? reg->dataAbertura : QDate());
    askSplit()(split_, db_, this);
    // The dialog's result is not handed on, so a cancelled settlement shows only as a split that
    // is incomplete or zero. Nothing is posted then and the member has to be chosen anew.
    if (!split_.complete() || split_.total().isZero()) {
        clearChoice();
        confirm_->setEnabled(true);
        return;
    }
    const db::PostingResult result
        = cashregister::postSettlement(db_, { *chosen_, receptionist_.on, receptionist_.code, receptionist_.name }, split_);
    confirm_->setEnabled(true);
    // Any result but a commit closes the window instead of going back to the list.
    if (result != db::PostingResult::Committed) {
        closeLater();
        return;
    }
    clearChoice();
    reload();
}

void registerPendingDebtWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFPMBAIXAPENDENCIA"), [](ui::WindowContext& c) { return new TFPMBAIXAPENDENCIA(c); });
    windows.add(QStringLiteral("TFRMREPENDENCIARECEBIMENTOS"),
        [](ui::WindowContext& c) { return new cashregister::TFRMREPENDENCIARECEBIMENTOS(c); });
}

} // namespace qv::receipts
