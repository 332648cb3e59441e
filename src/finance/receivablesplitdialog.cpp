/*
 * Drives the settlement of a receivable through one ReceivableSplit, which holds all amounts and
 * cheques while the dialog passes typed text in and shows what comes back. The amount handed over
 * is taken first, by Enter or by the first tick; a tick opens the panel of that means, and
 * confirming stores its value. An Outcome that tests true is a refusal: it is told and the handler
 * stops there.
 */
#include "finance/receivablesplitdialog.h"

#include "cashregister/cashwindow.h"
#include "core/clock.h"
#include "core/dates.h"
#include "core/messages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace qv::finance {

using cashregister::Means;
using cashregister::Outcome;

// The base and receivable_ refer to the same split; the second reference keeps the derived type,
// which addCheque needs. The split must outlive the dialog.
TFRMVALORARECEBER::TFRMVALORARECEBER(ReceivableSplit& split, QWidget* parent)
    : SplitDialog(split, QStringLiteral("TFRMVALORARECEBER"), QStringLiteral("Forma de Recebimentos"), parent,
        { { Means::Cash, "Dinheiro :", "CBDINHEIRO", "LBLDINHEIRO" }, { Means::Cheque, "Cheque :", "CBCHEQUE", "LBLCHEQUE" } })
    , receivable_(split)
{
    changeGuard_ = QStringLiteral("Valor!");
    chequeDetails_
        = { QStringLiteral("Data de Vencimento!"), false, QStringLiteral("Agência!"), QStringLiteral("Nº do Cheque!") };
    means_->setTitle(QStringLiteral(" Tipos de Recebimentos "));
    addReceived(QStringLiteral("Valor a Recebido "), QStringLiteral("Valor a Troco"), "EDTVRECEBIDO", "PNLVRECEBIDO", 8,
        split.received());
    addCashPanel();
    QGridLayout* cheque = addChequePanel(QStringLiteral("Valor R$"));
    cheque->addWidget(new QLabel(QStringLiteral("Total Cheques"), this), 0, 2);
    chequeCount_ = new QLabel(QStringLiteral("0"), this);
    chequeCount_->setObjectName(QStringLiteral("LBLNUMCHEQUE"));
    cheque->addWidget(chequeCount_, 0, 3);
}

void TFRMVALORARECEBER::showEvent(QShowEvent* event)
{
    SplitDialog::showEvent(event);
    showAmounts();
    received_->setFocus();
    received_->selectAll();
}

QString TFRMVALORARECEBER::receivedText() const
{
    // An empty amount counts as none handed over.
    return received_->text().trimmed().isEmpty() ? QStringLiteral("0") : received_->text();
}

void TFRMVALORARECEBER::receivedEnter()
{
    if (const Outcome refused = receivable_.takeReceived(receivedText())) {
        tell(refused);
        return;
    }
    showReceived(receivable_.received(), receivable_.change());
    box(Means::Cash)->setFocus();
}

void TFRMVALORARECEBER::tickClicked(Means m, bool on)
{
    if (!on) {
        // Read before untick, so that it tells whether the cheque panel was open at the moment of
        // the click.
        const bool listed = m == Means::Cheque && receivable_.openMeans() != Means::Cheque;
        receivable_.untick(m);
        if (listed)
            clearCheque();
        showAmounts();
        return;
    }
    // tick is also given the amount handed over, so the earlier state is kept to know whether that
    // amount was taken just now and has to be shown.
    const bool wasTaken = receivable_.receivedTaken();
    if (const Outcome refused = receivable_.tick(m, receivedText())) {
        // The click has already ticked the box, so a refusal must take the tick back.
        box(m)->setChecked(false);
        tell(refused);
        return;
    }
    if (!wasTaken)
        showReceived(receivable_.received(), receivable_.change());
    openPanel(m);
    if (m == Means::Cheque) {
        clearCheque();
        due_->setText(Clock::today().toString(kDateFormat));
        showAmounts();
        due_->setFocus();
    }
}

void TFRMVALORARECEBER::confirmClicked(Means m)
{
    if (m == Means::Cash) {
        if (const Outcome refused = receivable_.confirmCash(valueEdit(m)->text())) {
            tell(refused);
            return;
        }
        // Shows the amount as the split stored it, not as it was typed.
        valueEdit(m)->setText(cashregister::amountText(receivable_.part(m)));
        confirmed(m);
        return;
    }
    if (m != Means::Cheque)
        return;
    const Outcome refused
        = receivable_.addCheque({ due_->text(), bank_->text(), agency_->text(), chequeNumber_->text(), valueEdit(m)->text() });
    if (refused) {
        tell(refused);
        // The 31st cheque dropped the whole list.
        if (!receivable_.ticked(Means::Cheque)) {
            clearCheque();
            closePanel(m);
            box(m)->setChecked(false);
        }
        return;
    }
    // Cheques keep coming until the split is covered; only then is the means confirmed.
    if (receivable_.complete()) {
        confirmed(m);
        return;
    }
    // The next cheque proposed: a month on, the next number, what is left.
    const cashregister::ListedCheque& last = receivable_.cheques().last();
    // The step is 30 days, not a calendar month: after 10 January comes 9 February. Bank and
    // agency keep what was typed.
    due_->setText(last.dueDate.addDays(30).toString(kDateFormat));
    chequeNumber_->setText(cashregister::nextChequeNumber(last.number));
    valueEdit(m)->setText(cashregister::amountText(receivable_.remaining()));
    showAmounts();
    due_->setFocus();
}

void TFRMVALORARECEBER::showAmounts()
{
    SplitDialog::showAmounts();
    // The count is the length of the list, so a cheque of 0 is counted too.
    chequeCount_->setText(QString::number(receivable_.cheques().size()));
}

} // namespace qv::finance
