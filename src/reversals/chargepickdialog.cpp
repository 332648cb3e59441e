/*
 * Lets a person say which transaction belongs to a charge that could not be identified, and
 * records who authorised the choice. The picker installed with the gateway opens a modal dialog
 * over the candidates and returns its answer when the dialog closes. Confirming first needs a
 * selected row, then a user holding the required right, found by reversalRightHolder, which may
 * switch users for a moment.
 */
#include "reversals/chargepickdialog.h"

#include "core/globals.h"
#include "core/messages.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/userstable.h"
#include "reversals/reversalwidgets.h"
#include "reversals/samedaywindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qv::reversals {

ChargePickDialog::ChargePickDialog(
    const gateway::PickRequest& request, std::function<std::optional<QString>()> right, QWidget* parent)
    : QDialog(parent)
    , request_(request)
    , right_(std::move(right))
{
    setObjectName(QStringLiteral("TFRMTRANSACAOGALAX"));
    setWindowTitle(QStringLiteral("Rider Urar"));
    setModal(true);
    auto* main = new QVBoxLayout(this);
    auto* what = new QLabel(QStringLiteral("Fatura %1: transação da parcela de %2 (%3) não identificada.")
                                .arg(request.billId, request.row.capture.toString(QStringLiteral("dd/MM/yyyy")),
                                    request.row.value.rounded(2).format(QStringLiteral("###,##0.00"))),
        this);
    what->setObjectName(QStringLiteral("LBLFATURA"));
    main->addWidget(what);
    if (!request.earlier.isEmpty()) {
        auto* earlier = new QLabel(request.earlier.join(u'\n'), this);
        earlier->setObjectName(QStringLiteral("LBLANTERIOR"));
        main->addWidget(earlier);
    }
    grid_ = readOnlyGrid(this, QStringLiteral("DBGTRANSACOES"),
        { QStringLiteral("Transação"), QStringLiteral("Parcela"), QStringLiteral("Vencimento"), QStringLiteral("Valor"),
            QStringLiteral("Situação") });
    grid_->setRowCount(int(request.candidates.size()));
    // The grid row is also the index into the candidates, and BBNCONFIRMAClick relies on that.
    // Sorting or filtering the rows would pick the wrong transaction.
    for (int i = 0; i < request.candidates.size(); ++i) {
        const gateway::Candidate& c = request.candidates[i];
        grid_->setItem(i, 0, cell(c.transaction));
        grid_->setItem(i, 1, cell(QString::number(c.instalment), true));
        grid_->setItem(i, 2, cell(c.payday.toString(QStringLiteral("dd/MM/yyyy"))));
        // A candidate may come without a value; its cell then stays blank instead of showing zero.
        grid_->setItem(i, 3, cell(c.value ? c.value->format(QStringLiteral("###,##0.00")) : QString(), true));
        grid_->setItem(i, 4, cell(c.status));
    }
    grid_->horizontalHeader()->setStretchLastSection(true);
    main->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* confirma = new QPushButton(QStringLiteral("Confirma"), this);
    confirma->setObjectName(QStringLiteral("BBNCONFIRMA"));
    // Push buttons in a QDialog are auto-default unless told otherwise and would take Enter
    // themselves. Here Enter is left to keyPressEvent.
    confirma->setAutoDefault(false);
    auto* cancela = new QPushButton(QStringLiteral("Cancela"), this);
    cancela->setObjectName(QStringLiteral("BBNCANCELA"));
    cancela->setAutoDefault(false);
    buttons->addWidget(confirma);
    buttons->addWidget(cancela);
    main->addLayout(buttons);
    connect(confirma, &QPushButton::clicked, this, &ChargePickDialog::BBNCONFIRMAClick);
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 300);
    // Nothing chosen for the person: the first arrow key reaches the first row.
    grid_->setCurrentCell(-1, -1);
    grid_->clearSelection();
    grid_->setFocus();
}

// Enter confirms from the grid as the button does. Other keys go on to QDialog, which keeps Escape
// as cancel.
void ChargePickDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        BBNCONFIRMAClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ChargePickDialog::BBNCONFIRMAClick()
{
    // With no row selected it beeps and stays open, before anyone is asked to authorise.
    const QList<QTableWidgetItem*> chosen = grid_->selectedItems();
    if (chosen.isEmpty()) {
        qv::beep();
        return;
    }
    const int row = chosen.first()->row();
    // A missing function counts as no right. Without a holder the dialog stays open with its
    // selection, so the person can try again or cancel.
    const std::optional<QString> who = right_ ? right_() : std::nullopt;
    if (!who)
        return;
    pick_ = gateway::Pick { request_.candidates[row].transaction, *who };
    accept();
}

// Returns the name of the user who holds the right: the current one if he has it, otherwise the
// one who signs in through the switch. Empty when the users table cannot be opened or neither
// holds it.
std::optional<QString> reversalRightHolder(ui::FrameServices& main, const QString& right)
{
    const LoginGlobals& g = globals();
    ui::UsersTable& users = main.TBLUSUARIOS();
    // Locates the user afresh at each call. As g is a reference, the second call sees whoever is
    // current after the switch.
    const auto holds = [&] {
        users.locate(g.USUARIO_ATUAL);
        return users.isOpen() && users.isPositioned() && isSim(users.value(right));
    };
    if (!users.isOpen() && !users.open()) {
        MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("Usuarios"));
        return std::nullopt;
    }
    if (holds())
        return g.USUARIO_ATUAL.str();
    // Another user authorises through the switch; the desk's user comes back.
    // The return closes a window of the frame's count: none was opened here.
    main.MUDA_USUARIO();
    // The name must be taken before VOLTA_USUARIO, which makes the desk's user current again.
    const std::optional<QString> who = holds() ? std::optional<QString>(g.USUARIO_ATUAL.str()) : std::nullopt;
    ++globals().JANELAS_ABERTAS;
    main.VOLTA_USUARIO();
    if (!who)
        MENSAGEM(kInfo, MENSAGENS(4));
    return who;
}

void installChargePicker()
{
    gateway::setChargePicker([](const gateway::PickRequest& request) {
        // No desk to ask (a process with no frame): nothing is picked for it.
        ui::FrameServices* main = ui::FrameServices::current();
        if (!main)
            return gateway::PickAnswer {};
        ChargePickDialog dialog(
            request,
            [main, right = request.right.isEmpty() ? QStringLiteral("M_ESTORNOS") : request.right] {
                return reversalRightHolder(*main, right);
            },
            QApplication::activeWindow());
        dialog.exec();
        // The first value says a person was asked, which sets a cancelled dialog, true with no
        // pick, apart from the answer given when there is no frame. The result of exec is not
        // needed, since pick_ is filled just before accept.
        return gateway::PickAnswer { true, dialog.pick() };
    });
}

} // namespace qv::reversals
