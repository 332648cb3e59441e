/*
 * Runs the dialogs for choosing a plan, a fee type, a set of activities or a class. The plan and
 * fee dialogs share a base that builds the grid, sorts it and tracks the current row, while the
 * derived classes decide what a choice writes and whether cancelling is allowed. These two and the
 * activities dialog record their results in edit_, where the number of permitted activities set by
 * a plan or fee is later checked against the activities chosen. The class dialog passes the chosen
 * code to a writer callback instead.
 */
#include "members/pickers.h"

#include "core/messages.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::members {
namespace {

constexpr Qt::WindowFlags kPickerFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
const QColor kOrderColor = Qt::darkGreen; // the column the grid is ordered by
const QColor kOtherColor = QColor(0x00, 0x80, 0xFF); // azure
const QString kGridHint = QStringLiteral("Clique no Código ou na Descrição para mudar a ordem \n\rClique duplo para selecionar ");
const QString kPickedFeeMask = QStringLiteral("R$###,##0.00");

QLabel* valueLabel(QWidget* parent, const QString& name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumWidth(70);
    return l;
}

// The leading stretch pushes the buttons to the right; a button added to the returned row later
// lands at the far right.
QHBoxLayout* buttonRow(std::initializer_list<QToolButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QToolButton* b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace

// ---------------------------------------------------------------- plans and fee types

CataloguePicker::CataloguePicker(MemberEdit& edit, QList<PlanOrFee> items, bool inserting, QWidget* parent)
    : QDialog(parent, kPickerFlags)
    , edit_(edit)
    , items_(std::move(items))
    , inserting_(inserting)
{
}

// Must run after the derived constructor has set plan_, which decides the columns, their widths
// and the extra button. The grid is filled before the row signal is connected, and orderBy(0)
// comes after that, so that selecting the first row also fills the texts below the grid.
void CataloguePicker::build(const QString& gridName, const QString& codeCaption, bool showValue)
{
    auto* main = new QVBoxLayout(this);
    QList<ui::GridColumn> columns = { { QStringLiteral("Código"), QStringLiteral("CODIGO") },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") } };
    if (plan_)
        columns << ui::GridColumn(QStringLiteral("Meses"), QStringLiteral("MESES"));
    if (!plan_)
        columns << ui::GridColumn(QStringLiteral("Número"), QStringLiteral("NUMERO"));
    if (showValue)
        columns << ui::GridColumn(QStringLiteral("Valor"), QStringLiteral("VALOR"), QStringLiteral("#,##0.00"));
    if (plan_)
        columns << ui::GridColumn(QStringLiteral("Nº de Atividades"), QStringLiteral("NUMERO"));
    grid_ = ui::readOnlyGrid(this, gridName, columns, model_);
    grid_->setToolTip(kGridHint);
    // The description takes the room the other columns leave. Fee types use 355 + 80 + 80 = 515
    // pixels with the value column and 429 + 80 = 509 without it; plans use 240 + 80 + 80 + 120 =
    // 520 for their last four columns.
    grid_->setColumnWidth(1, plan_ ? 240 : (showValue ? 355 : 429));
    for (int i = 2; i < columns.size(); ++i)
        grid_->setColumnWidth(i, plan_ && i == columns.size() - 1 ? 120 : 80);
    main->addWidget(grid_, 1);

    auto* texts = new QHBoxLayout;
    code_ = valueLabel(this, QStringLiteral("DBTCODIGO"));
    numero_ = valueLabel(this, QStringLiteral("DBTNUMERO"));
    valor_ = valueLabel(this, QStringLiteral("DBText3"));
    texts->addWidget(new QLabel(codeCaption, this));
    texts->addWidget(code_);
    texts->addWidget(new QLabel(QStringLiteral("Atividades"), this));
    texts->addWidget(numero_);
    auto* valorCaption = new QLabel(QStringLiteral("Valor"), this);
    valorCaption->setObjectName(QStringLiteral("LBLVALOR"));
    texts->addWidget(valorCaption);
    texts->addWidget(valor_);
    valorCaption->setVisible(showValue);
    valor_->setVisible(showValue);
    texts->addStretch(1);
    main->addLayout(texts);

    auto* confirma
        = ui::glyphButton(this, QStringLiteral("BBNCONFIRMA"), QStringLiteral("Confirma"), QStyle::SP_DialogApplyButton);
    auto* cancela = ui::glyphButton(this, QStringLiteral("BBNCANCELA"), QStringLiteral("Cancela"), QStyle::SP_DialogCancelButton);
    connect(confirma, &QToolButton::clicked, this, &CataloguePicker::BBNCONFIRMAClick);
    connect(cancela, &QToolButton::clicked, this, &CataloguePicker::BBNCANCELAClick);
    connect(grid_, &QTableView::doubleClicked, this, &CataloguePicker::BBNCONFIRMAClick);
    // Only the code and description headers change the order; clicks on the others are ignored.
    connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section <= 1)
            orderBy(section);
    });
    auto* buttons = buttonRow({ confirma, cancela });
    if (plan_) {
        auto* none = ui::glyphButton(this, QStringLiteral("BBNSEMPLANO"), QStringLiteral("Sem Plano"), QStyle::SP_DialogNoButton);
        // The handler belongs to the derived class. The cast holds because plan_ is set to true by
        // the TFRMSPLANOS constructor and to false by the other one, and the click comes after
        // construction.
        connect(none, &QToolButton::clicked, this, [this] { static_cast<TFRMSPLANOS*>(this)->BBNSEMPLANOClick(); });
        buttons->addWidget(none);
    }
    main->addLayout(buttons);
    fill();
    // current() gives null while fill() empties the model, so the texts go blank until locate()
    // selects a row again.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        const PlanOrFee* p = current();
        code_->setText(p ? p->code : QString());
        numero_->setText(p ? QString::number(p->numero) : QString());
        valor_->setText(p ? p->valor.format(kPickedFeeMask) : QString());
    });
    orderBy(0);
    resize(grid_->horizontalHeader()->length() + grid_->verticalHeader()->sizeHint().width() + 40, 320);
}

// Sorts items_ itself and rebuilds the rows from it, so that grid row i always shows items_[i];
// current() and locate() depend on this. Pointers taken from current() before the call must not be
// used after it.
void CataloguePicker::fill()
{
    model_->removeRows(0, model_->rowCount());
    QList<PlanOrFee> sorted = items_;
    // Both keys compare as text, so code "10" comes before "9". The sort is stable: as the grid
    // starts in code order, entries with equal descriptions stay in code order when sorted by
    // description.
    std::stable_sort(sorted.begin(), sorted.end(),
        [this](const PlanOrFee& a, const PlanOrFee& b) { return byDescription_ ? a.descricao < b.descricao : a.code < b.code; });
    items_ = sorted;
    for (const PlanOrFee& p : items_) {
        QList<QStandardItem*> row;
        for (int i = 0; i < model_->columnCount(); ++i) {
            // Cells are chosen by the header's caption, so a caption changed in build() must be
            // changed here as well. The captions for the number of activities differ between plans
            // and fee types, and both end in the last branch.
            const QString head = model_->headerData(i, Qt::Horizontal).toString();
            QVariant v;
            if (head == u"Código")
                v = p.code;
            else if (head == u"Descrição")
                v = p.descricao;
            else if (head == u"Meses")
                v = p.meses;
            else if (head == u"Valor")
                v = p.valor.format(QStringLiteral("#,##0.00"));
            else
                v = p.numero;
            auto* item = new QStandardItem(v.toString());
            item->setTextAlignment(
                (head == u"Código" || head == u"Descrição" ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            row << item;
        }
        model_->appendRow(row);
    }
}

void CataloguePicker::orderBy(int column)
{
    // Taken before fill(), which removes the rows and with them the current one.
    const QString code = currentCode();
    byDescription_ = column == 1;
    fill();
    ui::setTitleColor(grid_, 0, byDescription_ ? kOtherColor : kOrderColor);
    ui::setTitleColor(grid_, 1, byDescription_ ? kOrderColor : kOtherColor);
    // The member's own choice again; without one the row stood on stays.
    const QString chosen = plan_ ? edit_.PLANO_ALUNO : edit_.MENSALIDADE_ALUNO;
    locate(chosen.isEmpty() ? code : chosen);
}

// Selects the row holding the code. A code not found leaves at on 0 and so selects the first row,
// which is how callers use an empty code to go back to the top. With duplicates the last match
// wins, and an empty list selects nothing.
void CataloguePicker::locate(const QString& code)
{
    int at = 0;
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i].code == code)
            at = i;
    if (!items_.isEmpty())
        grid_->setCurrentIndex(model_->index(at, 0));
}

// The row is -1 when nothing is selected, which gives null. The pointer leads into items_ and is
// good only until the next fill().
const PlanOrFee* CataloguePicker::current() const
{
    const int r = grid_->currentIndex().row();
    return r >= 0 && r < items_.size() ? &items_[r] : nullptr;
}

QString CataloguePicker::currentCode() const
{
    const PlanOrFee* p = current();
    return p ? p->code : QString();
}

// Without a current row the dialog stays open. choose() runs before accept(), so edit_ is up to
// date when the dialog finishes.
void CataloguePicker::BBNCONFIRMAClick()
{
    const PlanOrFee* p = current();
    if (!p)
        return;
    choose(*p);
    accept();
}

void CataloguePicker::BBNCANCELAClick()
{
    if (mayCancel())
        reject();
}

TFRMSPLANOS::TFRMSPLANOS(MemberEdit& edit, QList<PlanOrFee> plans, bool inserting, QWidget* parent)
    : CataloguePicker(edit, std::move(plans), inserting, parent)
{
    setObjectName(QStringLiteral("TFRMSPLANOS"));
    setWindowTitle(QStringLiteral("Selecionar Plano"));
    // Has to come before build(), which reads it.
    plan_ = true;
    build(QStringLiteral("DBGPLANOS"), QStringLiteral("Plano"), true);
}

// Keeps the first three characters of the code, so "0012" would be stored as "001". The fee type
// is cleared because a member has either a plan or a fee type, and the plan's number becomes the
// count that the activities dialog requires.
void TFRMSPLANOS::choose(const PlanOrFee& item)
{
    edit_.PLANO_ALUNO = item.code.left(3);
    edit_.MENSALIDADE_ALUNO.clear();
    edit_.ATIVIDADES_PERMITIDAS = item.numero;
}

// While a member is being inserted, cancelling is refused with a message; in an edit it is
// allowed.
bool TFRMSPLANOS::mayCancel()
{
    if (!inserting_)
        return true;
    MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Plano não selecionado"));
    return false;
}

// Ends with its own result code, so the caller can tell "no plan" from a confirmed or cancelled
// choice. Only the plan code is cleared; the fee type and the permitted number stay as they were.
void TFRMSPLANOS::BBNSEMPLANOClick()
{
    edit_.PLANO_ALUNO.clear();
    locate(QString());
    done(NoPlan);
}

TFRMSMODALIDADES::TFRMSMODALIDADES(MemberEdit& edit, QList<PlanOrFee> feeTypes, bool inserting, bool dynamic, QWidget* parent)
    : CataloguePicker(edit, std::move(feeTypes), inserting, parent)
{
    setObjectName(QStringLiteral("TFRMSMODALIDADES"));
    setWindowTitle(QStringLiteral("Selecionar Mensalidades"));
    plan_ = false;
    // The value column and its text are left out when dynamic is true.
    build(QStringLiteral("DBGMODALIDADE"), QStringLiteral("Mensalidade"), !dynamic);
}

// The mirror of choosing a plan: the fee type is set and the plan cleared.
void TFRMSMODALIDADES::choose(const PlanOrFee& item)
{
    edit_.MENSALIDADE_ALUNO = item.code.left(3);
    edit_.ATIVIDADES_PERMITIDAS = item.numero;
    edit_.PLANO_ALUNO.clear();
}

// Three cases: an insertion refuses to cancel, an edit that already has a fee type may cancel, and
// an edit without one goes back to the first row and asks for a choice. The test looks at the fee
// type in edit_, not at the highlighted row.
bool TFRMSMODALIDADES::mayCancel()
{
    if (inserting_) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Mensalidade não selecionada"));
        return false;
    }
    if (!edit_.MENSALIDADE_ALUNO.isEmpty())
        return true;
    locate(QString());
    MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Escolha uma Mensalidade"));
    return false;
}

// ---------------------------------------------------------------- activities

TFRMSATIVIDADES::TFRMSATIVIDADES(MemberEdit& edit, QList<Activity> registered, QStringList stored, int permitted, bool planShown,
    bool inserting, QWidget* parent)
    : QDialog(parent, kPickerFlags)
    , edit_(edit)
    , permitted_(permitted)
    , inserting_(inserting)
{
    setObjectName(QStringLiteral("TFRMSATIVIDADES"));
    setWindowTitle(QStringLiteral("Selecionar Atividades"));
    resize(560, 330);
    auto* main = new QVBoxLayout(this);
    auto* lists = new QGridLayout;
    opcao_ = new QListWidget(this);
    opcao_->setObjectName(QStringLiteral("LBOPCAO"));
    escolhido_ = new QListWidget(this);
    escolhido_->setObjectName(QStringLiteral("LBESCOLHIDO"));
    for (QListWidget* l : { opcao_, escolhido_ }) {
        // Sorted lists place new entries by themselves, so a row number does not stay valid after
        // an entry has been added.
        l->setSortingEnabled(true);
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    }
    auto* arrows = new QVBoxLayout;
    const struct {
        const char* name;
        const char* text;
        const char* hint;
        void (TFRMSATIVIDADES::*slot)();
    } buttons[] = { { "BTNUM", ">", "Escolhe 1 atividade", &TFRMSATIVIDADES::BTNUMClick },
        { "BTNTODOS", ">>", "Escolhe todas atividades", &TFRMSATIVIDADES::BTNTODOSClick },
        { "BTNVOLTAUM", "<", "Volta 1 atividade", &TFRMSATIVIDADES::BTNVOLTAUMClick },
        { "BTNVOLTATODOS", "<<", "Volta todas atividades", &TFRMSATIVIDADES::BTNVOLTATODOSClick } };
    arrows->addStretch(1);
    for (const auto& b : buttons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setText(QString::fromLatin1(b.text));
        button->setToolTip(QString::fromUtf8(b.hint));
        button->setMinimumWidth(40);
        connect(button, &QToolButton::clicked, this, b.slot);
        arrows->addWidget(button);
    }
    arrows->addStretch(1);
    lists->addWidget(new QLabel(QStringLiteral("Cadastradas"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Escolhidas"), this), 0, 2);
    lists->addWidget(opcao_, 1, 0);
    lists->addLayout(arrows, 1, 1);
    lists->addWidget(escolhido_, 1, 2);
    main->addLayout(lists, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Nº Permitido"), this));
    QLabel* allowed = valueLabel(this, planShown ? QStringLiteral("DBTPERMITIDO") : QStringLiteral("DBTPERMITIDO2"));
    allowed->setText(QString::number(permitted));
    bottom->addWidget(allowed);
    auto* confirma
        = ui::glyphButton(this, QStringLiteral("BBNCONFIRMA"), QStringLiteral("Confirma"), QStyle::SP_DialogApplyButton);
    auto* cancela = ui::glyphButton(this, QStringLiteral("BBNCANCELA"), QStringLiteral("Cancela"), QStyle::SP_DialogCancelButton);
    connect(confirma, &QToolButton::clicked, this, &TFRMSATIVIDADES::BBNCONFIRMAClick);
    connect(cancela, &QToolButton::clicked, this, &TFRMSATIVIDADES::BBNCANCELAClick);
    bottom->addLayout(buttonRow({ confirma, cancela }), 1);
    main->addLayout(bottom);
    connect(opcao_, &QListWidget::itemDoubleClicked, this, &TFRMSATIVIDADES::BTNUMClick);
    connect(escolhido_, &QListWidget::itemDoubleClicked, this, &TFRMSATIVIDADES::BTNVOLTAUMClick);

    // This visit's choice, else this edit's, else what the member has.
    QStringList chosen;
    // LBCONFIRMADO changes on confirming, not on arrow moves, so a dialog left by cancelling
    // reopens with the list as it was before. The stored list is copied there in the last case, so
    // that the next showing, which takes the first branch, finds it.
    if (edit_.ATIVIDADES_EXIBIDAS) {
        chosen = edit_.LBCONFIRMADO;
    } else if (edit_.ATIVIDADES_CONFIRMADAS) {
        chosen = edit_.LBAUX_CONFIRMADO;
    } else {
        chosen = stored;
        edit_.LBCONFIRMADO = stored;
    }
    escolhido_->addItems(chosen);
    opcao_->addItems(activityOptions(registered, chosen));
    // Set after the branches above, which test it; set earlier, it would send every opening down
    // the first one.
    edit_.ATIVIDADES_EXIBIDAS = true;
    edit_.ATIVIDADES_ESCOLHIDAS = escolhido_->count();
}

QStringList TFRMSATIVIDADES::entries(const QListWidget* list) const
{
    QStringList e;
    for (int i = 0; i < list->count(); ++i)
        e << list->item(i)->text();
    return e;
}

// row must exist, since the taken item is used without a test. takeItem() hands ownership to the
// caller, so the old item is deleted after its text has gone into a new one.
void TFRMSATIVIDADES::move(QListWidget* from, QListWidget* to, int row)
{
    QListWidgetItem* item = from->takeItem(row);
    to->addItem(item->text());
    delete item;
}

// Moves the focused entry if one more still fits: with 3 permitted and 2 chosen, 3 < 3 is false
// and it moves; with 3 chosen, 3 < 4 refuses. The limit is tested first, so the message comes even
// when nothing is selected.
void TFRMSATIVIDADES::BTNUMClick()
{
    QApplication::beep();
    if (permitted_ < escolhido_->count() + 1) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Nº Escolhidas maior do que Permitido"));
        return;
    }
    // Several rows can be selected, but only the focused one moves. It can also be focused without
    // being selected, and then nothing happens.
    QListWidgetItem* focused = opcao_->currentItem();
    if (!focused || !focused->isSelected())
        return;
    move(opcao_, escolhido_, opcao_->row(focused));
}

// All or nothing: with 5 permitted, 3 open and 3 chosen, 5 < 6 refuses and no entry moves.
void TFRMSATIVIDADES::BTNTODOSClick()
{
    QApplication::beep();
    if (permitted_ < opcao_->count() + escolhido_->count()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Nº Escolhidas maior do que Permitido"));
        return;
    }
    // Row 0 is taken each time, as the list shrinks with every move.
    while (opcao_->count() > 0)
        move(opcao_, escolhido_, 0);
}

// Needs no limit test, because giving an activity back only lowers the count.
void TFRMSATIVIDADES::BTNVOLTAUMClick()
{
    QApplication::beep();
    QListWidgetItem* focused = escolhido_->currentItem();
    if (!focused || !focused->isSelected())
        return;
    move(escolhido_, opcao_, escolhido_->row(focused));
}

void TFRMSATIVIDADES::BTNVOLTATODOSClick()
{
    QApplication::beep();
    while (escolhido_->count() > 0)
        move(escolhido_, opcao_, 0);
}

void TFRMSATIVIDADES::BBNCONFIRMAClick()
{
    edit_.ATIVIDADES_CONFIRMADAS = true;
    // The count must match exactly: with 3 permitted, 2 chosen keep the dialog open just as 4
    // would. This compares with the number in edit_, while the arrows and cancelling use
    // permitted_ from the constructor, so callers need to keep the two equal.
    if (escolhido_->count() != edit_.ATIVIDADES_PERMITIDAS) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Nº Escolhido não corresponde ao permitido"));
        return;
    }
    edit_.ATIVIDADES_ESCOLHIDAS = escolhido_->count();
    edit_.LBCONFIRMADO = entries(escolhido_);
    // Both lists get the same entries, because the constructor reads one or the other depending on
    // which flag is set.
    edit_.LBAUX_CONFIRMADO = edit_.LBCONFIRMADO;
    accept();
}

// Refused during an insertion. In an edit the list on screen must still hold the permitted number,
// even though its entries are not copied to edit_ here.
void TFRMSATIVIDADES::BBNCANCELAClick()
{
    if (inserting_) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Nº de Atividades"));
        return;
    }
    if (escolhido_->count() != permitted_) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Nº Escolhido não corresponde ao permitido"));
        return;
    }
    reject();
}

// ---------------------------------------------------------------- classes

TFRMPESQUISATURMAS::TFRMPESQUISATURMAS(QList<MemberRow> classes, Writer write, QWidget* parent)
    : QDialog(parent, kPickerFlags)
    , classes_(std::move(classes))
    , write_(std::move(write))
{
    setObjectName(QStringLiteral("TFRMPESQUISATURMAS"));
    setWindowTitle(QStringLiteral("Consulta por Turma"));
    resize(640, 300);
    auto* main = new QVBoxLayout(this);
    const QList<ui::GridColumn> columns = { { QStringLiteral("Código"), QStringLiteral("CODIGO"), QString(), {}, 70 },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), QString(), {}, 170 },
        { QStringLiteral("Máximo"), QStringLiteral("MAXIMO"), QString(), Qt::AlignRight, 75 },
        { QStringLiteral("Ativos"), QStringLiteral("ATIVOS"), QString(), Qt::AlignRight, 65 },
        { QStringLiteral("Hora Inicial"), QStringLiteral("HORA_INICIAL"), QStringLiteral("hh:mm"), {}, 95 },
        { QStringLiteral("Hora Final"), QStringLiteral("HORA_FINAL"), QStringLiteral("hh:mm"), {}, 90 } };
    grid_ = ui::readOnlyGrid(this, QStringLiteral("DBGTURMAS"), columns, model_);
    // Rows are added in the order of classes_, so the row of a double click is also the index
    // there. The column names double as the keys for reading each value.
    for (const MemberRow& c : classes_)
        model_->appendRow(ui::gridRow(columns, [&c](const QString& column) { return c.value(column); }));
    ui::fitColumns(grid_, columns);
    main->addWidget(grid_, 1);
    auto* back = ui::glyphButton(this, QStringLiteral("BBNRETORNA_TUR"), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
    connect(back, &QToolButton::clicked, this, &QDialog::reject);
    main->addLayout(buttonRow({ back }));
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { DBGTURMASDblClick(i.row()); });
    if (!classes_.isEmpty())
        grid_->setCurrentIndex(model_->index(0, 0));
}

// Offers the class only while it has room: 19 active of 20 passes, 20 of 20 is full. A maximum
// that does not convert to a number counts as 0, so such a class is full even with nobody in it.
void TFRMPESQUISATURMAS::DBGTURMASDblClick(int row)
{
    if (row < 0 || row >= classes_.size())
        return;
    const MemberRow& c = classes_[row];
    if (c.value(QStringLiteral("ATIVOS")).toInt() >= c.value(QStringLiteral("MAXIMO")).toInt()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Turma lotada"));
        return;
    }
    const QString code = c.value(QStringLiteral("CODIGO")).toString();
    // Any answer but yes leaves the window open for another choice.
    if (MENSAGEM(QStringLiteral("?"),
            QStringLiteral("Confirma Turma escolhida?\n\r\n\r") + code + u'-' + c.value(QStringLiteral("DESCRICAO")).toString())
        != IDYES)
        return;
    // A false result from the writer is reported as the maximum number of classes being reached;
    // the window closes in both cases.
    if (!write_(code))
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Nº Máximo de Turmas atingido"));
    accept();
}

} // namespace qv::members
