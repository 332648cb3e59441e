/*
 * Adapts the supply dialog to a debt settlement: the card operators stand in a grid, and cheques
 * are confirmed one by one into a list. The base constructor builds the panels, and this one finds
 * them by object name and adds to them. Showing the dialog fills the grid after the base has
 * filled its own list. confirmClicked sends card and cheque to the SettlementSplit and leaves the
 * other means to the base.
 */
#include "cashregister/settlementdialog.h"

#include "cashregister/cardschedule.h"
#include "cashregister/cashwindow.h"
#include "core/messages.h"
#include "platform/progress/progress.h"
#include "platform/ui/entry.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

namespace qv::cashregister {
namespace {

const QList<ui::GridColumn> kCardColumns { { QStringLiteral("Cartão"), QStringLiteral("DESCRICAO") } };

} // namespace

TFRMBAIXAPENDECIAVALOR::TFRMBAIXAPENDECIAVALOR(SettlementSplit& split, db::Connection& c, QWidget* parent)
    : TFRMVALORSUPRIMENTO(split, c,
        { QStringLiteral("TFRMBAIXAPENDECIAVALOR"), QStringLiteral("Valor Baixa Pendência"), "EDTVBAIXA", "PNLVBAIXA", 8 },
        parent)
    , settlement_(split)
{
    changeGuard_ = QStringLiteral("Valor!");
    // The operators in a grid in place of the list.
    auto* card = static_cast<QGridLayout*>(findChild<QFrame*>(QStringLiteral("PNLCARTAO"))->layout());
    // Hidden, not deleted: the base still fills this list and reads its count each time the dialog
    // is shown.
    cards_->hide();
    cardGrid_ = ui::readOnlyGrid(this, QStringLiteral("DBGCARTAO"), kCardColumns, cardRows_);
    // Room for the header and a few operators: a layout short of height
    // would squash the grid to its title row.
    cardGrid_->setFixedHeight(96);
    // Lets eventFilter below see the grid's keys before the grid does.
    cardGrid_->installEventFilter(this);
    card->addWidget(cardGrid_, 0, 0, 1, 4);

    auto* cheque = static_cast<QGridLayout*>(findChild<QFrame*>(QStringLiteral("PNLCHEQUE"))->layout());
    cheque->addWidget(new QLabel(QStringLiteral("Total Cheques"), this), 0, 2);
    chequeCount_ = new QLabel(QStringLiteral("0"), this);
    chequeCount_->setObjectName(QStringLiteral("LBLNUMCHEQUE"));
    cheque->addWidget(chequeCount_, 0, 3);
    setFixedSize(485, 320);
}

// The base decides on the card box from its own list, which leaves the recurring card out. The
// grid takes every operator, so the box is decided again here: with the recurring card as the sole
// operator the base disables it and this enables it.
void TFRMBAIXAPENDECIAVALOR::showEvent(QShowEvent* event)
{
    TFRMVALORSUPRIMENTO::showEvent(event);
    cardRows_->removeRows(0, cardRows_->rowCount());
    if (!ui::openTables({ { QStringLiteral("Cartao"), [this] {
                               for (const CardOperator& op : cardOperators(db_)) {
                                   QList<QStandardItem*> row
                                       = ui::gridRow(kCardColumns, [&op](const QString&) { return op.descricao; });
                                   // The code travels unseen with the row; confirmClicked reads it
                                   // back from column 0 to name the operator.
                                   row.first()->setData(op.codigo, Qt::UserRole);
                                   cardRows_->appendRow(row);
                               }
                           } } })) {
        // The show event is still running here, so the reject is put off until later.
        progress::later(this, [this] { reject(); });
        return;
    }
    const bool anyCard = cardRows_->rowCount() > 0;
    box(Means::Card)->setEnabled(anyCard);
    partLabel(Means::Card)->setEnabled(anyCard);
    if (anyCard)
        cardGrid_->setCurrentIndex(cardRows_->index(0, 0));
}

bool TFRMBAIXAPENDECIAVALOR::eventFilter(QObject* watched, QEvent* event)
{
    // Delete and Insert are swallowed. A typed key moves the focus to the card number and is
    // itself used up, so it does not appear there. Enter and the remaining keys go on to the grid.
    if (watched == cardGrid_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Insert)
            return true;
        if (ui::typesText(*key) && !ui::isEnter(*key)) {
            cardNumber_->setFocus();
            return true;
        }
        return false;
    }
    return TFRMVALORSUPRIMENTO::eventFilter(watched, event);
}

void TFRMBAIXAPENDECIAVALOR::confirmClicked(Means m)
{
    if (m == Means::Card) {
        // With no current row the index is invalid and the code comes out empty; the split is left
        // to judge it.
        const QString code = cardGrid_->currentIndex().siblingAtColumn(0).data(Qt::UserRole).toString();
        if (const Outcome refused
            = settlement_.confirmCard({ code, cardNumber_->text(), valueEdit(m)->text(), instalments_->text() })) {
            tell(refused);
            return;
        }
        valueEdit(m)->setText(amountText(settlement_.part(m)));
        confirmed(m);
        return;
    }
    if (m != Means::Cheque) {
        TFRMVALORSUPRIMENTO::confirmClicked(m);
        return;
    }
    // One cheque at a time: an accepted cheque closes the panel only when it completes the split.
    // With 100,00 to settle, a cheque of 60,00 leaves the panel open with 40,00 proposed for the
    // next.
    const Outcome refused = settlement_.addCheque(typedCheque());
    if (refused) {
        tell(refused);
        // A cheque past the last one allowed cancelled the whole cheque part.
        if (!settlement_.ticked(Means::Cheque)) {
            clearCheque();
            closePanel(m);
            box(m)->setChecked(false);
        }
        return;
    }
    if (settlement_.complete()) {
        confirmed(m);
        return;
    }
    // The panel stays open for the next cheque, due on the same date.
    for (QLineEdit* e : { bank_, agency_, chequeNumber_ })
        e->clear();
    valueEdit(m)->setText(amountText(settlement_.remaining()));
    showAmounts();
    due_->setFocus();
}

void TFRMBAIXAPENDECIAVALOR::showAmounts()
{
    SplitDialog::showAmounts();
    chequeCount_->setText(QString::number(settlement_.cheques().size()));
    // The total is written again because taking a received amount below the debt lowers it.
    totalLabel_->setText(amountText(settlement_.total()));
}

} // namespace qv::cashregister
