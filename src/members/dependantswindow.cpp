/*
 * Runs the dialog in which a holder and his dependants are picked, leaving the rules and the
 * database writes to a DependantsEdit. A picked member arrives at GRAVADEPENDENTE(), which offers
 * him to edit_; showFamily() then redraws the label, the lower grid and the Confirma button from
 * it. Discounts typed in the grid and rows deleted there go the same way round, to edit_ first and
 * then through a redraw, so the grid only mirrors the family. edit_ does not exist until
 * showEvent() has called ABRE_TABELAS(), hence the null checks.
 */
#include "members/dependantswindow.h"

#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/numbers.h"
#include "members/memberlistgrid.h"
#include "members/memberpick.h"
#include "members/membersearchpanel.h"
#include "members/memberwindow.h"
#include "platform/progress/progress.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::members {
namespace {

// The order matters: the constructor stretches column 1, showFamily() locks columns 0 and 1, and
// the edit handlers and the title colour take column 2 for the discount.
const QList<ui::GridColumn>& dependantColumns()
{
    static const QList<ui::GridColumn> columns = {
        { QStringLiteral("Matricula"), QStringLiteral("DEPENDENTE"), QString(), Qt::AlignCenter, 90 },
        { QStringLiteral("Nome"), QStringLiteral("NOMEDEPENDENTE"), QString(), {}, 230 },
        { QStringLiteral("Desconto"), QStringLiteral("DESCONTO"), QStringLiteral("#,##0.00"), {}, 70 },
    };
    return columns;
}

// A discount as typed with the decimal comma; none when it is no number.
std::optional<double> typedDiscount(const QString& typed)
{
    const std::optional<Decimal> d = parseTypedAmount(typed);
    if (!d)
        return std::nullopt;
    return d->toDouble();
}

void tell(const DependantRefusal& r)
{
    MENSAGEM(kInfo, r.text, r.detail);
}

} // namespace

QString deskReceptionist()
{
    // allWidgets() lists hidden windows too and promises no order, so with several member windows
    // any of them may answer.
    for (QWidget* w : QApplication::allWidgets())
        if (auto* members = qobject_cast<TFRMALUNOS*>(w))
            return members->receptionistCode();
    return QString();
}

// CustomizeWindowHint with the title alone leaves the close button out of the title bar, so the
// window is left through reject(), to which Retorna is connected.
TFRMALUDEPEND::TFRMALUDEPEND(db::Connection& c, const QString& receptionist, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
    , receptionist_(receptionist)
{
    setObjectName(QStringLiteral("TFRMALUDEPEND"));
    setWindowTitle(QStringLiteral("Dependentes"));
    resize(450, 411);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);

    search_ = new MemberSearchPanel(db_, this);
    search_->setUnknownNumberRefusal(15, true);
    search_->hideReturn(); // Retorna below closes the window
    search_->edit()->setObjectName(QStringLiteral("EDTMATRICULA"));
    search_->edit()->setMinimumWidth(150);
    ui::upperCaseAsTyped(search_->edit());
    main->addWidget(search_);

    auto* top = new QHBoxLayout;
    grid_ = new MemberListGrid(db_, kActiveMembers, QStringLiteral("Nome"), this);
    grid_->setObjectName(QStringLiteral("DBGALUNOS"));
    top->addWidget(grid_, 1);
    top->addWidget(memberPhotoBox(this, QSize(100, 120), image_));
    main->addLayout(top, 3);

    auto* holderPanel = new QFrame(this);
    holderPanel->setObjectName(QStringLiteral("PNLTITULAR"));
    holderPanel->setFrameShape(QFrame::Panel);
    holderPanel->setFrameShadow(QFrame::Sunken);
    auto* holderRow = new QHBoxLayout(holderPanel);
    holderRow->setContentsMargins(6, 2, 6, 2);
    holderRow->addWidget(new QLabel(QStringLiteral("Titular :"), holderPanel));
    holder_ = new QLabel(holderPanel);
    holder_->setObjectName(QStringLiteral("LBLNOME"));
    holder_->setStyleSheet(QStringLiteral("color: #000080; font-weight: bold;"));
    holderRow->addWidget(holder_, 1);
    main->addWidget(holderPanel);

    dependants_ = ui::readOnlyGrid(this, QStringLiteral("DBGDEPENDENTES"), dependantColumns(), model_);
    // These triggers open the whole view to editing. showFamily() narrows that to the discount by
    // locking the other cells, and showEvent() withdraws it from a user without the right.
    dependants_->setEditTriggers(
        QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    dependants_->verticalHeader()->hide();
    dependants_->horizontalHeader()->setStretchLastSection(false);
    dependants_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Stays off until showFamily() finds a holder.
    dependants_->setEnabled(false);
    dependants_->installEventFilter(this);
    main->addWidget(dependants_, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    confirma_ = ui::glyphButton(this, QStringLiteral("BBNCONFIRMA"), QStringLiteral("Confirma"), QStyle::SP_DialogApplyButton);
    cancela_ = ui::glyphButton(this, QStringLiteral("BBNCANCELA"), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
    confirma_->setEnabled(false);
    buttons->addWidget(confirma_);
    buttons->addWidget(cancela_);
    main->addLayout(buttons);

    followSearch(search_, grid_, this, [this](const QString& m) { GRAVADEPENDENTE(m); });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { MOSTRA_FOTO(); });
    connect(model_, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        // itemChanged does not tell a typed value from one set by code, so filling_ is up while
        // showFamily() rebuilds the rows and keeps them from being taken for edits.
        if (!filling_ && item->column() == 2)
            discountEdited(item->row(), item->text());
    });
    connect(confirma_, &QToolButton::clicked, this, &TFRMALUDEPEND::BBNCONFIRMAClick);
    connect(cancela_, &QToolButton::clicked, this, &QDialog::reject);
}

TFRMALUDEPEND::~TFRMALUDEPEND() = default;

bool TFRMALUDEPEND::ABRE_TABELAS()
{
    return ui::openTables({ { QStringLiteral("AlunosDependentes"),
                              [this] {
                                  // Created here because the settings have to be read first;
                                  // showEvent() takes its presence as the sign that the window was
                                  // already opened.
                                  edit_ = std::make_unique<DependantsEdit>(db_, DependantSettings::read(db_, receptionist_));
                                  numberFirst_ = settingsdata::setting(
                                      db_, settingsdata::ParameterTable::Sacvar, QStringLiteral("PROCURAMATRICULANOME"))
                                                     .isOn();
                                  const QVariant right = db_.scalar(
                                      QStringLiteral("SELECT R_RECEBE_DESC_MENSALIDADE FROM Usuarios WHERE CODIGO = :C"),
                                      { { QStringLiteral(":C"), globals().USUARIO_ATUAL.str() } });
                                  // The right counts as granted unless the stored text reads as a
                                  // no.
                                  discountEditable_ = !isNao(right.toString());
                                  grid_->toFirst();
                              } } },
        true);
}

void TFRMALUDEPEND::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown; a later one must not throw away the family
    // being edited.
    if (edit_)
        return;
    if (!ABRE_TABELAS()) {
        // Put off until the event is over, since closing here would act on a dialog still being
        // shown.
        progress::later(this, [this] { reject(); });
        return;
    }
    // Without the right dependants can still be added and removed, with the discount choose()
    // gives them; only typing is off.
    if (!discountEditable_) {
        dependants_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        ui::setTitleColor(dependants_, 2, QColor(0, 128, 255));
    }
    search_->open(numberFirst_);
    MOSTRA_FOTO();
}

void TFRMALUDEPEND::MOSTRA_FOTO()
{
    const QString m = grid_->currentNumber();
    // With no current member the photo last shown stays.
    if (!m.isEmpty())
        showMemberPhoto(db_, image_, m);
}

void TFRMALUDEPEND::GRAVADEPENDENTE(const QString& matricula)
{
    search_->stayOpen();
    if (!edit_)
        return;
    MOSTRA_FOTO();
    std::optional<DependantRefusal> refused;
    // Noted beforehand, because choose() sets the holder and the answer would be different
    // afterwards.
    const bool choosingHolder = !edit_->hasHolder();
    try {
        refused = edit_->choose(matricula);
    } catch (const db::DbError& e) {
        // A failed read is turned into a refusal: the log keeps the database's own text and the
        // user gets a message as for any other refusal.
        exceptionlog::append(e.message());
        refused = DependantRefusal { MENSAGENS(64), QStringLiteral("AlunosDependentes") };
    }
    if (refused) {
        tell(*refused);
        return;
    }
    if (choosingHolder) {
        try {
            // With the holder taken, the list returns to its top for the dependants. A failure
            // here is only logged, because the choice already stands.
            grid_->toFirst();
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
    }
    showFamily();
}

// Rebuilds the display from edit_ as a whole, so that grid row n stays list entry n;
// discountEdited() and the Delete key pass grid rows to edit_ and rely on this.
void TFRMALUDEPEND::showFamily()
{
    holder_->setText(edit_->hasHolder() ? edit_->holder() + u' ' + edit_->holderName() : QString());
    dependants_->setEnabled(edit_->hasHolder());
    filling_ = true;
    model_->removeRows(0, model_->rowCount());
    for (const Dependant& d : edit_->dependants()) {
        QList<QStandardItem*> row = ui::gridRow(dependantColumns(), [&](const QString& column) -> QVariant {
            if (column == QLatin1String("DEPENDENTE"))
                return d.matricula;
            if (column == QLatin1String("NOMEDEPENDENTE"))
                return d.nome;
            return d.desconto;
        });
        row[0]->setEditable(false);
        row[1]->setEditable(false);
        model_->appendRow(row);
    }
    filling_ = false;
    // Stays on with an empty list when the holder had links: confirming then deletes them.
    confirma_->setEnabled(edit_->confirmable());
}

void TFRMALUDEPEND::discountEdited(int row, const QString& typed)
{
    const std::optional<double> value = typedDiscount(typed);
    // Two refusals meet here: text that is no number gets message 12 at once, while a number such
    // as -1 is refused by setDiscount().
    const std::optional<DependantRefusal> refused
        = value ? edit_->setDiscount(row, *value) : DependantRefusal { MENSAGENS(12), QStringLiteral("Desconto") };
    if (refused)
        tell(*refused);
    // The cell shows what the list keeps, as it is kept; a refused discount
    // is typed again in the same cell.
    const bool again = refused.has_value();
    // Put off because this runs inside the model's itemChanged signal, and showFamily() deletes
    // the very item that sent it.
    progress::later(this, [this, row, again] {
        showFamily();
        const QModelIndex cell = model_->index(row, 2);
        dependants_->setCurrentIndex(cell);
        dependants_->setFocus();
        // If the row has gone meanwhile, the index is invalid and no editor opens.
        if (again && cell.isValid())
            dependants_->edit(cell);
    });
}

void TFRMALUDEPEND::BBNCONFIRMAClick()
{
    const ui::HeldKeys held(this);
    // The button is off without a holder, but the method is public and can be called directly.
    if (!edit_ || !edit_->hasHolder())
        return;
    switch (edit_->confirm()) {
    case db::PostingResult::Committed:
        // confirm() has emptied edit_, so this clears the label and the grid and turns Confirma
        // off.
        showFamily();
        // Reopens in the mode the search is in now, which may no longer be numberFirst_.
        search_->open(search_->numberMode());
        MOSTRA_FOTO();
        break;
    // Nothing was written and edit_ is unchanged, so the grid still agrees with it and the user
    // can correct the discount.
    case db::PostingResult::Refused:
        break;
    case db::PostingResult::Failed:
        progress::later(this, [this] { reject(); });
        break;
    }
}

bool TFRMALUDEPEND::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the key before the grid, where AnyKeyPressed could make it the start of an
    // edit.
    if (watched == dependants_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Insert)
            return true;
        if (key->key() == Qt::Key_Delete) {
            const int row = dependants_->currentIndex().row();
            // The question comes after the other tests, so it is not asked without a selected row.
            // Ctrl+Delete removes nothing, and the return below keeps it from the grid as well.
            if (!(key->modifiers() & Qt::ControlModifier) && row >= 0 && edit_
                && MENSAGEM(QStringLiteral("?"), QString(), QStringLiteral("Deseja apagar DEPENDENTE?")) == IDYES) {
                edit_->remove(row);
                showFamily();
            }
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void registerDependantsWindow(ui::FunctionWindows& windows)
{
    // The receptionist is looked up each time the window is created, not once at registration.
    windows.add(
        QStringLiteral("TFRMALUDEPEND"), [](ui::WindowContext& c) { return new TFRMALUDEPEND(c.db, deskReceptionist()); });
}

} // namespace qv::members
