/*
 * A dialog that takes one member, lists that member's earlier receipts, opens one of them and then
 * reverses it or prints it again. Control runs from the member search through FILTRA_RECEBIMENTOS
 * and chooseReceipt to the receipt's rows, and from there to Confirma, Reemissão or Cancela. The
 * widgets hold no state of their own that counts: clicks go into model_, and refresh() paints
 * model_ back. The tables must have been opened at the first show, because later steps dereference
 * newest_. Calls that may put up a message box are followed by a check that the window still
 * exists.
 */
#include "reversals/earlierdaywindow.h"

#include "platform/ui/messagebox.h"
#include "reversals/samedayreissue.h"
#include "reversals/samedaywindow.h"

#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "members/memberlistgrid.h"
#include "members/memberlookups.h"
#include "members/memberpick.h"
#include "members/membersearchpanel.h"
#include "platform/db/dberror.h"
#include "platform/ui/entry.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "settingsdata/parameterrow.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::reversals {
namespace {

// Indexed by ReceiptKind: entry i names the tick box, value panel and caption of the kind whose
// state the model keeps at ticked[i], enabled[i] and panels[i]. Reordering these entries without
// the enum would make a tick reverse another kind than the one its caption shows.
const struct {
    const char *box, *panel, *caption;
} kRows[kReceiptKinds] = { { "CBXMATRICULA", "PNLVALMAT", "  Matrícula" }, { "CBXMEDICA", "PNLVALMED", "  Avaliação Médica" },
    { "CBXFUNCIONAL", "PNLVALFUN", "  Avaliação Funcional" },
    { "CBXREAVALIACAOFUNCIONAL", "PNLVALFIS", "  Reavaliação Funcional" },
    { "CBXNUTRICIONAL", "PNLVALNUT", "  Avaliação Nutricional" }, { "CBXMENSALPLANO", "PNLVALMEN", "  Mensal" },
    { "CBXOUTROSRECEBIMENTOS", "PNLVALOUT", "  Outros Recebimentos" }, { "CBXARMARIO", "PNLVALARM", "  Armário" } };

// The member list's columns, read a page at a time.
const QStringList kMemberColumns = { QStringLiteral("MATRICULA"), QStringLiteral("NOME"), QStringLiteral("DIA_VENCIMENTO"),
    QStringLiteral("OBSERVACAO"), QStringLiteral("DESCONTO"), QStringLiteral("MODALIDADE"), QStringLiteral("PLANOS"),
    QStringLiteral("DATA_MEDICA"), QStringLiteral("DATA_FUNCIONAL"), QStringLiteral("MENSAGEM"),
    QStringLiteral("DATA_TRANCAMENTO"), QStringLiteral("PRAZO_TRANCAMENTO"), QStringLiteral("LIBERADO_TRANCAMENTO"),
    QStringLiteral("DIAS_TRANCAMENTO"), QStringLiteral("PENDENCIA"), QStringLiteral("SAIDA"), QStringLiteral("DATA_PENDENCIA") };

} // namespace

// Builds and wires the widgets; the member list and the register are first read in ABRE_TABELAS,
// when the window is shown.
TFRMREESTORNO::TFRMREESTORNO(ui::WindowContext& context, QWidget* parent)
    : ReceiptReversalWindow(context, parent)
    , model_(context.db)
{
    setObjectName(QStringLiteral("TFRMREESTORNO"));
    setWindowTitle(QStringLiteral("Reemissão / Estorno Recebimentos Anteriores"));
    setFixedSize(470, 440);
    const ReversalSearch searchColumn = addReversalSearch(this, db_, receptionist_, QStringLiteral("Label28"));
    QVBoxLayout* main = searchColumn.main;
    search_ = searchColumn.group;
    panel_ = searchColumn.panel;
    QVBoxLayout* searchLayout = searchColumn.groupLayout;
    inactive_ = new QCheckBox(QStringLiteral("Inativos"), search_);
    inactive_->setObjectName(QStringLiteral("CBXINATIVOS"));
    searchLayout->addWidget(inactive_);
    connect(inactive_, &QCheckBox::clicked, this, &TFRMREESTORNO::CBXINATIVOSClick);
    main->addWidget(search_);

    // The member list, the receipt list, the receipt found and the plan's
    // months take one place, one at a time; the photo beside them.
    auto* middle = new QHBoxLayout;
    place_ = new QStackedWidget(this);
    grid_ = new members::MemberListGrid(db_, QStringLiteral("AlunosAtivos"), QStringLiteral("Nome"), place_);
    grid_->setObjectName(QStringLiteral("DBGALUNOS"));
    grid_->list().setColumns(kMemberColumns);
    place_->addWidget(grid_);
    receiptGrid_ = readOnlyGrid(place_, QStringLiteral("DBESTORNOS"),
        { QStringLiteral("Data Pagto"), QStringLiteral("N° Sequencial"), QStringLiteral("Valor Total"), QStringLiteral("PDR") });
    for (const auto& [column, width] : { std::pair { 0, 90 }, { 1, 95 }, { 2, 95 }, { 3, 45 } })
        receiptGrid_->setColumnWidth(column, width);
    receiptGrid_->installEventFilter(this);
    connect(receiptGrid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { chooseReceipt(row); });
    place_->addWidget(receiptGrid_);

    found_ = new QGroupBox(QStringLiteral(" Recebimentos "), place_);
    found_->setObjectName(QStringLiteral("GBRECEBIMENTOS"));
    auto* rows = new QGridLayout(found_);
    rows->setVerticalSpacing(2);
    for (int i = 0; i < kReceiptKinds; ++i) {
        auto* caption = new QLabel(QString::fromUtf8(kRows[i].caption), found_);
        // The caption of this row is kept because chooseReceipt rewrites it for each receipt, as
        // plan or monthly fee.
        if (i == int(ReceiptKind::MensalPlano)) {
            sixthCaption_ = caption;
            caption->setObjectName(QStringLiteral("Panel24"));
        }
        panels_[i] = valuePanel(found_, QString::fromLatin1(kRows[i].panel));
        boxes_[i] = new QCheckBox(found_);
        boxes_[i]->setObjectName(QString::fromLatin1(kRows[i].box));
        const auto kind = ReceiptKind(i);
        // QCheckBox emits clicked for the user's click and not for setChecked, so refresh()
        // writing the model's ticks into the boxes does not come back here as a choice.
        connect(boxes_[i], &QCheckBox::clicked, this, [this, kind](bool on) { model_.click(kind, on); });
        rows->addWidget(caption, i, 0);
        rows->addWidget(new QLabel(QStringLiteral("R$"), found_), i, 1);
        rows->addWidget(panels_[i], i, 2);
        rows->addWidget(boxes_[i], i, 3);
    }
    rows->addWidget(new QLabel(QStringLiteral("Total"), found_), kReceiptKinds, 0, Qt::AlignRight);
    rows->addWidget(new QLabel(QStringLiteral("R$"), found_), kReceiptKinds, 1);
    // The total shares the panels_ array with the kinds, in the slot kTotalPanel, so refresh()
    // fills it in the same loop from the model's panels.
    panels_[kTotalPanel] = valuePanel(found_, QStringLiteral("PNLVALTOTAL"));
    panels_[kTotalPanel]->setStyleSheet(QStringLiteral("font-weight: bold;"));
    rows->addWidget(panels_[kTotalPanel], kReceiptKinds, 2);
    plans_ = new QToolButton(found_);
    plans_->setObjectName(QStringLiteral("BTNPLANOS"));
    plans_->setText(QStringLiteral("Estorno dos meses do Plano"));
    rows->addWidget(plans_, kReceiptKinds + 1, 0, 1, 4, Qt::AlignLeft);
    rows->setColumnStretch(2, 1);
    rows->setRowStretch(kReceiptKinds + 2, 1);
    // The model decides whether the months can be shown; when it answers false the window closes
    // instead of staying on the receipt.
    connect(plans_, &QToolButton::clicked, this, [this] {
        model_.silentFill = false;
        if (!model_.BTNPLANOSClick()) {
            close();
            return;
        }
        showPlanPanel();
    });
    place_->addWidget(found_);

    plan_ = new QGroupBox(QStringLiteral(" Plano "), place_);
    plan_->setObjectName(QStringLiteral("GBPLANO"));
    auto* planLayout = new QGridLayout(plan_);
    months_ = readOnlyGrid(plan_, QStringLiteral("DBGDPLANO"),
        { QStringLiteral("Estorno"), QStringLiteral("Mês"), QStringLiteral("Ano"), QStringLiteral("Valor"),
            QStringLiteral("Parcela") });
    months_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    months_->installEventFilter(this);
    // The row number is the index into the model's months, since refresh() lays them out in that
    // order. Focus then goes to the difference, so that leaving that field checks it again with
    // the new selection of months.
    connect(months_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        model_.toggle(row);
        difference_->setFocus();
    });
    planLayout->addWidget(months_, 0, 0, 1, 3);
    planLayout->addWidget(new QLabel(QStringLiteral("Observação : Mês selecionado com 'X' será estornado"), plan_), 1, 0, 1, 3);
    planLayout->addWidget(new QLabel(QStringLiteral("Total Plano:"), plan_), 2, 0);
    planTotal_ = new QLabel(QStringLiteral("R$ 0,00"), plan_);
    planTotal_->setObjectName(QStringLiteral("LBLVALORPLANO"));
    planLayout->addWidget(planTotal_, 2, 1);
    planLayout->addWidget(new QLabel(QStringLiteral("Dif. Plano x Mensalidade:"), plan_), 3, 0);
    difference_ = new QLineEdit(plan_);
    difference_->setObjectName(QStringLiteral("EDTVALOR"));
    difference_->setMaxLength(8);
    difference_->installEventFilter(this);
    connect(difference_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (text.size() > 13) {
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Valor"));
            difference_->clear();
        }
    });
    planLayout->addWidget(difference_, 3, 1);
    planReturn_ = new QToolButton(plan_);
    planReturn_->setObjectName(QStringLiteral("BBRETORNA"));
    planReturn_->setText(QStringLiteral("Retorna"));
    planLayout->addWidget(planReturn_, 3, 2);
    // Undoes showPlanPanel: the receptionist's labels come back, the model leaves the choice of
    // months, and refresh() then shows the resulting values and allows Confirma again.
    connect(planReturn_, &QToolButton::clicked, this, [this] {
        if (receptionist_.on) {
            receptionist_.caption->show();
            receptionist_.nameLabel->show();
        }
        model_.BBRETORNAClick();
        place_->setCurrentWidget(found_);
        refresh();
    });
    place_->addWidget(plan_);

    middle->addWidget(place_, 1);
    middle->addWidget(members::memberPhotoBox(this, { 65, 90 }, photo_), 0, Qt::AlignTop);
    main->addLayout(middle, 1);

    members::followSearch(panel_, grid_, this, [this](const QString& m) { FILTRA_RECEBIMENTOS(m); });
    receptionist_.lock({ search_, grid_ });
    connect(panel_, &members::MemberSearchPanel::positioned, this,
        [this](const QString& m) { members::showMemberPhoto(db_, photo_, m); });

    buttons_ = addReversalButtons(this, main);
    connect(buttons_.cancela, &QToolButton::clicked, this, &TFRMREESTORNO::BBNCANCELAClick);
    connect(buttons_.confirma, &QToolButton::clicked, this, &TFRMREESTORNO::BBNCONFIRMAClick);
    connect(buttons_.ajuda, &QToolButton::clicked, this, [this] { showReversalHelp(this); });
    connect(buttons_.reemissao, &QToolButton::clicked, this, &TFRMREESTORNO::BBNREEMISSAOClick);
    connect(buttons_.retorna, &QToolButton::clicked, this, &QDialog::reject);

    // Set last, when the boxes, panels, months and buttons that refresh() writes to all exist.
    model_.changed = [this] { refresh(); };
}

// Reads the first members and the newest register. It must have succeeded before a member is
// searched: FILTRA_RECEBIMENTOS and chooseReceipt use newest_ without testing it.
bool TFRMREESTORNO::ABRE_TABELAS()
{
    LoginGlobals& g = globals();
    return ui::openTables(
        { { "AlunosAtivos", [&] { grid_->toFirst(); } }, { "Caixa", [&] {
                                                              newest_ = cashregister::newestRegister(db_);
                                                              // Having no register is raised as a DbError, so it
                                                              // takes the same way out as a table that cannot be
                                                              // read.
                                                              if (!newest_)
                                                                  throw db::DbError(QStringLiteral("Caixa: nenhum caixa aberto"));
                                                              // Until a receipt is chosen, the back office is the newest
                                                              // register's operator.
                                                              g.OPERADOR_ATUAL = newest_->operador;
                                                              model_.INICIALIZAR(newest_->dataAbertura);
                                                          } } });
}

// Qt sends a show event each time the dialog is shown, so opened_ goes along to keep the opening
// to the first one. When that yields false, the search is not started.
void TFRMREESTORNO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!ui::openOnFirstShow(this, opened_, [this] { return ABRE_TABELAS(); }))
        return;
    startSearching([this] { model_.tickAll(); });
}

// Sees keys before the watched widget does; returning true keeps the key from it. The
// receptionist's field and the difference have handlers of their own and return at once, so the
// grid rules below never apply to them.
bool TFRMREESTORNO::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto& key = *static_cast<QKeyEvent*>(event);
        if (watched == receptionist_.edit)
            return receptionist_.key(key, [this] { acceptReceptionist(); });
        if (watched == difference_)
            return differenceKey(key);
        // Tested before Enter, so a key that swallowedGridKey takes never chooses a receipt. Enter
        // on the months grid has no meaning here and falls through to the default handling.
        if ((watched == receiptGrid_ || watched == months_) && swallowedGridKey(key))
            return true;
        if (watched == receiptGrid_ && ui::isEnter(key)) {
            chooseReceipt(receiptGrid_->currentRow());
            return true;
        }
    }
    // Leaving the difference checks it; a message box taking the focus does not.
    if (watched == difference_ && event->type() == QEvent::FocusOut && plan_->isVisible()) {
        // The text is checked while the plan's months are on screen. A refused value is cleared
        // and focus returns to the field; the event itself still goes on, so the line edit
        // finishes its own focus handling.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
            && !model_.setDifference(difference_->text())) {
            difference_->clear();
            difference_->setFocus();
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Returns true when the key is used up and false when the line edit should handle it. Keys without
// printable text, such as the arrows or Backspace, pass through, and so do digits. With "12" in
// the field a point gives "12,", a second point or comma is dropped, and letters and signs are
// swallowed.
bool TFRMREESTORNO::differenceKey(QKeyEvent& key)
{
    if (ui::isEnter(key)) {
        // The text is rewritten before the focus moves, because moving it sends the FocusOut on
        // which eventFilter reads this same text. If setDifference then refuses it, the focus
        // comes back here.
        difference_->setText(differenceEntered(difference_->text()));
        planReturn_->setFocus();
        return true;
    }
    const QString typed = key.text();
    if (typed.isEmpty() || !typed[0].isPrint())
        return false;
    const QChar c = typed[0];
    if (c.isDigit())
        return false;
    if (c == u',' || c == u'.') {
        // One decimal comma; a point is one.
        if (!difference_->text().contains(u','))
            difference_->insert(QStringLiteral(","));
        return true;
    }
    return true;
}

void TFRMREESTORNO::acceptReceptionist()
{
    acceptReversalReceptionist(this, db_, receptionist_, panel_->edit(), buttons_.confirma);
}

// The model, the search panel and the grid must all name the same table, otherwise a member could
// be searched in one list and read from the other. If the list cannot be read, the window closes.
void TFRMREESTORNO::CBXINATIVOSClick()
{
    const QString table = inactive_->isChecked() ? QStringLiteral("AlunosInativos") : QStringLiteral("AlunosAtivos");
    model_.memberList = table;
    panel_->setTable(table);
    grid_->list().setTable(table);
    try {
        grid_->toFirst();
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("AlunosAtivos"));
        close();
        return;
    }
    panel_->edit()->setFocus();
}

// Fills the receipt list for one member and shows it in place of the member list. Returns true
// when there is something to choose from; otherwise the window is back at the search with the
// model initialised again.
bool TFRMREESTORNO::FILTRA_RECEBIMENTOS(const QString& matricula)
{
    const QPointer<TFRMREESTORNO> alive(this);
    inactive_->setEnabled(false);
    model_.r.MATRICULA_ESTORNO = matricula;
    // Emptied before the read, so that a failed read ends in the same branch as a member without
    // receipts and no receipt of the previous member stays behind.
    receipts_.clear();
    try {
        // A register opened or closed since the window opened counts.
        if (const std::optional<cashregister::CashRow> reg = cashregister::newestRegister(db_))
            newest_ = reg;
        // Qualified because the member function of the same name would hide the free one. If no
        // register was found just now, newest_ still holds the one read earlier.
        receipts_ = reversals::FILTRA_RECEBIMENTOS(db_, matricula, *newest_);
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("Formarecebe"));
    }
    if (!alive)
        return false;
    if (receipts_.isEmpty()) {
        // The model is initialised before searching(), which ends by painting it. The photo comes
        // last because searching() moves the member list back to its first row.
        model_.INICIALIZAR(newest_->dataAbertura);
        searching();
        members::showMemberPhoto(db_, photo_, matricula);
        return false;
    }
    QString name;
    // The name is for display, so a failed read is logged and the receipts are still listed; for
    // member 123 the field then reads "123 - ".
    try {
        if (const std::optional<members::MemberRow> row = grid_->list().read(matricula))
            name = row->value(QStringLiteral("NOME")).toString();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    panel_->show();
    panel_->edit()->setText(matricula + QStringLiteral(" - ") + name);
    // Rows are added in the order of receipts_, because chooseReceipt uses the grid row as the
    // index into it. Sorting the grid alone would open the wrong receipt.
    receiptGrid_->setRowCount(0);
    for (const EarlierReceipt& e : receipts_) {
        const int row = receiptGrid_->rowCount();
        receiptGrid_->insertRow(row);
        receiptGrid_->setItem(row, 0, cell(e.day.toString(QStringLiteral("dd/MM/yyyy"))));
        receiptGrid_->setItem(row, 1, cell(QString::number(e.number), true));
        receiptGrid_->setItem(row, 2, cell(e.total.format(QStringLiteral("###,##0.00")), true));
        receiptGrid_->setItem(row, 3, cell(QString::number(e.pdr), true));
    }
    place_->setCurrentWidget(receiptGrid_);
    // Keeps another member from being searched while the receipts are listed; searching() enables
    // the group again.
    search_->setEnabled(false);
    // The latest receipt first at hand.
    receiptGrid_->setCurrentCell(int(receipts_.size()) - 1, 0);
    receiptGrid_->setFocus();
    return true;
}

// Loads one listed receipt into the model and shows its kinds. A grid without a current row gives
// -1, which is refused here. A database error and a receipt the model does not find both lead back
// to the search.
bool TFRMREESTORNO::chooseReceipt(int row)
{
    if (row < 0 || row >= receipts_.size())
        return false;
    const QPointer<TFRMREESTORNO> alive(this);
    bool found = false;
    try {
        found = model_.choose(receipts_[row]);
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("Receb"));
    }
    if (!alive)
        return false;
    if (!found) {
        const QString matricula = receipts_[row].matricula;
        model_.INICIALIZAR(newest_->dataAbertura);
        searching();
        members::showMemberPhoto(db_, photo_, matricula);
        return false;
    }
    // Must be set before the refresh() below, which leaves Confirma, Cancela and Reemissão
    // disabled while it is false.
    chosen_ = true;
    sixthCaption_->setText(model_.r.planReceipt ? QStringLiteral("  Plano") : QStringLiteral("  Mensal"));
    model_.reissueAllowed = true;
    place_->setCurrentWidget(found_);
    // With a receipt open, Retorna is off and the search text is locked; searching() turns both on
    // again, which Cancela reaches.
    buttons_.retorna->setEnabled(false);
    panel_->edit()->setEnabled(false);
    refresh();
    buttons_.cancela->setFocus();
    return true;
}

// Needs the model's planPanel to be on already, as refresh() switches from the months back to the
// receipt when it is off. The receptionist's labels hidden here are shown again by the Retorna
// button of the plan.
void TFRMREESTORNO::showPlanPanel()
{
    if (receptionist_.on) {
        receptionist_.caption->hide();
        receptionist_.nameLabel->hide();
    }
    place_->setCurrentWidget(plan_);
    difference_->clear();
    refresh();
    difference_->setFocus();
}

// Copies the model into the widgets and never the other way, so it can be called after any change.
// Code that alters the model without going through model_.changed has to call it itself.
void TFRMREESTORNO::refresh()
{
    const EarlierDayModel& m = model_;
    for (int i = 0; i < kReceiptKinds; ++i) {
        // Keeps setChecked from sending signals while the model's own state is being painted.
        const QSignalBlocker quiet(boxes_[i]);
        boxes_[i]->setChecked(m.ticked[i]);
        boxes_[i]->setEnabled(m.enabled[i]);
    }
    for (int i = 0; i <= kTotalPanel; ++i)
        panels_[i]->setText(m.panels[i]);
    plans_->setVisible(m.plansButton);
    planTotal_->setText(m.planTotal);
    // The instalment only for a gateway receipt; the columns share the width.
    months_->setColumnHidden(4, !m.gatewayMonths());
    // With the instalment the widths add up to 70 + 49 + 65 + 90 + 50 = 324, without it to 90 + 70
    // + 70 + 90 = 320, so the grid fills about the same space. The shorter list leaves out the
    // hidden fifth column.
    const QList<int> widths = m.gatewayMonths() ? QList<int> { 70, 49, 65, 90, 50 } : QList<int> { 90, 70, 70, 90 };
    for (int i = 0; i < widths.size(); ++i)
        months_->setColumnWidth(i, widths[i]);
    // Rows are reused when the count stays the same; setItem deletes the item it replaces, so
    // repainting does not pile up cells.
    months_->setRowCount(int(m.months.size()));
    for (int i = 0; i < m.months.size(); ++i) {
        const PlanMonth& pm = m.months[i];
        months_->setItem(i, 0, cell(pm.STATUS));
        months_->setItem(i, 1, cell(pm.MES));
        months_->setItem(i, 2, cell(pm.ANO));
        months_->setItem(i, 3, cell(pm.VALOR.format(QStringLiteral("###,##0.00")), true));
        months_->setItem(i, 4, cell(QString::number(pm.PARCELA), true));
    }
    if (!m.planPanel && place_->currentWidget() == plan_)
        place_->setCurrentWidget(found_);
    // No reversal while the plan's months are being chosen: the total holds no plan share then.
    buttons_.confirma->setEnabled(chosen_ && !m.planPanel);
    // Cancela stays available while the months are being chosen, unlike Confirma and Reemissão.
    buttons_.cancela->setEnabled(chosen_);
    // A fiscal printer re-issues nothing of an earlier day.
    buttons_.reemissao->setEnabled(chosen_ && m.reissueAllowed && !m.planPanel && globals().CONTROLE_TIPO_IMPRESSORA != 1);
}

// Puts the window back at the member search. It does not reset the model, so each caller runs
// model_.INICIALIZAR first; otherwise the closing refresh() would paint the old receipt's values.
void TFRMREESTORNO::searching()
{
    chosen_ = false;
    inactive_->setEnabled(true);
    // Where receptionists are in use, the search stays locked until a code has been entered.
    search_->setEnabled(!receptionist_.on || !receptionist_.code.isEmpty());
    place_->setCurrentWidget(grid_);
    buttons_.retorna->setEnabled(true);
    panel_->edit()->setEnabled(true);
    panel_->edit()->clear();
    panel_->stayOpen();
    plans_->hide();
    // A failed read is logged here and does not close the window, so the rest of the reset still
    // takes place.
    try {
        grid_->toFirst();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    refresh();
    if (isVisible() && search_->isEnabled())
        panel_->edit()->setFocus();
}

// Drops the receipt and returns to the search. It also ends a printed reissue and a kept reversal.
void TFRMREESTORNO::BBNCANCELAClick()
{
    // Copied before the model is initialised, so the photo does not depend on what INICIALIZAR
    // leaves in r.
    const QString matricula = model_.r.MATRICULA_ESTORNO;
    model_.INICIALIZAR(newest_ ? newest_->dataAbertura : QDate());
    searching();
    model_.tickAll();
    members::showMemberPhoto(db_, photo_, matricula);
}

// Prints the chosen receipt again without posting a reversal. After a successful print the window
// returns to the search; with any other end it closes.
void TFRMREESTORNO::BBNREEMISSAOClick()
{
    const ui::HeldKeys held(this);
    if (!(model_.r.VALOR_TOTAL > Money())) {
        MENSAGEM(kInfo, MENSAGENS(32));
        return;
    }
    const QPointer<TFRMREESTORNO> alive(this);
    QStringList lines;
    if (!printerAndDependants(&lines))
        return;
    // The receptionist typed is looked up again; without receptionists "RE" serves.
    if (receptionist_.on) {
        const bool found = receptionist_.find(db_);
        if (!alive || !found)
            return;
    }
    ReversalDesk desk { receptionist_.on, receptionist_.code, receptionist_.name, true };
    // Works on a copy: with 100.00 for the holder and 50.00 for the dependants the reissue gets
    // 150.00, while the model's total stays at 100.00. There is therefore nothing to restore on an
    // early return, unlike in Confirma.
    SameDayReversal reissued = model_.r;
    reissued.VALOR_TOTAL += model_.dependants.PCurTotalPlanos + model_.dependants.PCurTotalMensal;
    SameDayReissue reissue(db_, reissued, model_.dependants, desk, lines);
    // Gives the caller's hook access to the reissue before it runs.
    if (onReissue)
        onReissue(reissue);
    const ReissueOutcome end = reissue.run();
    db::tell(end.told);
    if (!alive)
        return;
    if (end.end == ReissueEnd::Printed)
        BBNCANCELAClick();
    else
        close();
}

// The preparation shared by reissue and reversal. Both callers stop at once when it returns false,
// and add the totals in model_.dependants only after it has returned true. Confirma passes a null
// lines because it does not use them.
bool TFRMREESTORNO::printerAndDependants(QStringList* lines)
{
    return reversalPrinterAndDependants(this, db_, model_.r, model_.dependants, lines, [this] { BBNCANCELAClick(); });
}

// Runs the reversal from the checks to the posting. From step 5 on, VALOR_TOTAL also holds the
// dependants' share, so every exit that leaves the receipt open must put the old total back; a
// second Confirma would otherwise add the share twice.
void TFRMREESTORNO::BBNCONFIRMAClick()
{
    const ui::HeldKeys held(this);
    EarlierDayReversal& r = model_.r;
    const QPointer<TFRMREESTORNO> alive(this);
    // 1. Something to reverse.
    r.VALOR_TOTAL = r.VALOR_TOTAL.rounded(2);
    // Compared after rounding to cents, so a remainder such as 0.004 counts as nothing to reverse.
    if (!(r.VALOR_TOTAL > Money())) {
        MENSAGEM(kInfo, MENSAGENS(32));
        return;
    }
    // 2. to 4. The printer, then the dependants on the receipt.
    if (!printerAndDependants(nullptr))
        return;
    // 5. The dependants' months are reversed with the holder's; a confirmation
    // that ends early leaves the total as it was.
    const Money total = r.VALOR_TOTAL;
    // The posting expects this sum. With 100.00 and 50.00 of dependants it is 150.00; if that
    // stayed after a refusal, the next attempt would start from 150.00 and reach 200.00.
    r.VALOR_TOTAL += model_.dependants.PCurTotalPlanos + model_.dependants.PCurTotalMensal;
    // Captures the window's members and the local total by reference, so it may be called only
    // while the window still exists.
    const auto keep = [&] {
        r.VALOR_TOTAL = total;
        model_.tickAll();
    };
    // 6. The receptionist typed again.
    if (receptionist_.on) {
        const bool found = receptionist_.find(db_);
        if (!alive)
            return;
        if (!found) {
            // The total alone is restored; tickAll is not run, so the ticks stay as the user set
            // them.
            r.VALOR_TOTAL = total;
            return;
        }
    }
    // 7. The right, through another user when the current one lacks it.
    if (!reversalRightGranted(main_, this)) {
        if (alive)
            keep();
        return;
    }
    // 8. The question, the reversal, then the user of the login again.
    ReversalOutcome out { ReversalEnd::Refused, false };
    // Until the posting runs, out stands at Refused without a request to close, so a "No" passes
    // the tests below as neither kept nor failed.
    const bool yes
        = MENSAGEM(QStringLiteral("?"), QStringLiteral("Deseja realmente estornar o recebimento deste Aluno ? ")) == IDYES;
    if (!alive)
        return;
    // Cleared so that a debt from an earlier attempt is not announced again.
    pendenciaAluno_ = Money();
    if (yes) {
        out = LIBERADO_ESTORNO();
        if (!alive)
            return;
        // Leaves before the login user is restored below; this end is handed to reversalFailed and
        // the window closes.
        if (out.end == ReversalEnd::Failed) {
            reversalFailed(main_);
            close();
            return;
        }
        if (out.kept() && pendenciaAluno_ > Money())
            MENSAGEM(kInfo, QStringLiteral("Foi gerada uma pendência no valor"),
                pendenciaAluno_.format(QStringLiteral("R$ ###,###,##0.00")));
    }
    // restoreLoginUser stands first in the condition, so it runs after a "No" as well as after a
    // posting. A refusal can ask for the window to close, but a reversal that was kept goes on to
    // the search even if closeWindow is set.
    if (!restoreLoginUser(main_) || (out.closeWindow && !out.kept())) {
        close();
        return;
    }
    // 9. A reversal kept, or a "No", goes back to the member search; a refusal stays on the receipt.
    if (!yes || out.kept()) {
        BBNCANCELAClick();
        return;
    }
    // The wait for another desk given up: the receipt and what was chosen of
    // it as they were, for Confirma.
    if (out.end == ReversalEnd::Stopped) {
        // Restores the total without keep(), whose tickAll would touch the choice that has to
        // survive for the next try.
        r.VALOR_TOTAL = total;
        buttons_.confirma->setFocus();
        return;
    }
    // Reached by the remaining refusals: the receipt stays open with its old total, and tickAll is
    // run on the model.
    keep();
}

// Each attempt gets a posting object of its own, so nothing carries over from a refused one. The
// outcome's message is shown here, and the caller decides what happens to the window.
ReversalOutcome TFRMREESTORNO::LIBERADO_ESTORNO()
{
    EarlierDayReversalPosting posting(db_, model_, { receptionist_.on, receptionist_.code, receptionist_.name, true });
    // When no replacement is set, the posting keeps the print function it was constructed with.
    if (printVoucher)
        posting.print = printVoucher;
    posting.gatewayTimeoutMs = gatewayTimeoutMs;
    const ReversalOutcome out = posting.LIBERADO_ESTORNO();
    db::tell(out.told);
    // Copied into the window because the posting, which owns the amount, ends with this method;
    // Confirma reads it afterwards.
    pendenciaAluno_ = posting.LCur_PendenciaAluno();
    return out;
}

// Makes the window available under its class name; an instance is built when the registered
// function is called, with that caller's context.
void registerEarlierDayWindow(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMREESTORNO"), [](ui::WindowContext& c) { return new TFRMREESTORNO(c); });
}

} // namespace qv::reversals
