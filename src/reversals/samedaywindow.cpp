/*
 * Lets a receptionist find a member's receipt of the open cash day and reverse or re-issue it, and
 * holds the right, user-switch and printer steps as free functions that take the window as a
 * parameter. The window is in one of two states: searching() shows the member list, showFound()
 * the amounts of the receipt, and choose() picks between them. r_ holds the register's day and
 * operator from ABRE_TABELAS() and the receipt filled in by PROCURA_RECEBIMENTOS(). A confirmation
 * goes through printer and dependants, receptionist, right, posting and login user, in that order,
 * and a step that fails ends it. The window can go away while a step shows a message, so QPointers
 * are tested before its members are used again.
 */
#include "reversals/samedaywindow.h"

#include "platform/ui/messagebox.h"
#include "reversals/chargepickdialog.h"
#include "reversals/earlierdaywindow.h"
#include "reversals/reversalwidgets.h"
#include "reversals/samedayreissue.h"
#include "reversals/shopreversalwindow.h"

#include "cashregister/cashdesk.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "members/memberlistgrid.h"
#include "members/memberlookups.h"
#include "members/memberpick.h"
#include "members/membersearchpanel.h"
#include "platform/db/dberror.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/userstable.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::reversals {
namespace {

// The panels of the group "Recebimentos", in their order; the sixth names
// the months of a fee or of a plan.
const struct {
    // The index is the row in the grid, the place in values_ and the place in the array of
    // showFound(), so an order changed here must change there too. The captions hold accented
    // letters and are read as UTF-8.
    const char *name, *caption;
} kPanels[9] = { { "PNLVALMAT", "  Matrícula" }, { "PNLVALMED", "  Médica" }, { "PNLVALFUN", "  Funcional" },
    { "PNLVALFIS", "  Reavaliação" }, { "PNLVALNUT", "  Nutricionista" }, { "PNLVALMEN", "  Mensal" },
    { "PNLVALARM", "  Armário" }, { "PNLVALOUT", "  Outros" }, { "PNLVALTOTAL", "  Total" } };

QString panelText(const Money& m)
{
    return m.format(QStringLiteral("###,##0.00")) + QStringLiteral("  ");
}

} // namespace

// Reads M_ESTORNOS of the current user and, when it is a no, offers the user switch and reads it
// again. An empty result means the table did not open, which callers keep apart from a refusal. On
// a yes the users table is left open, and a switched user stays current until restoreLoginUser()
// or reversalFailed().
std::optional<bool> reversalAllowed(ui::FrameServices& main, QWidget*)
{
    LoginGlobals& g = globals();
    ui::UsersTable& users = main.TBLUSUARIOS();
    if (!users.isOpen() && !users.open()) {
        MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("Usuarios"));
        return std::nullopt;
    }
    users.locate(g.USUARIO_ATUAL);
    // The switch can change the row the table stands on, so the return reads the right afresh
    // instead of reusing this test. A table closed or without a row by then counts as a refusal.
    if (isNao(users.value(QStringLiteral("M_ESTORNOS"))))
        main.MUDA_USUARIO();
    return users.isOpen() && users.isPositioned() && isSim(users.value(QStringLiteral("M_ESTORNOS")));
}

// A table that does not open returns before the window is counted, so there is nothing to undo. An
// allowed reversal keeps the switched user, because the posting that follows signs its rows with
// the current one.
RightCheck checkReversalRight(ui::FrameServices& main, QWidget* parent)
{
    LoginGlobals& g = globals();
    const std::optional<bool> allowed = reversalAllowed(main, parent);
    if (!allowed)
        return RightCheck::TableFailed;
    ++g.JANELAS_ABERTAS;
    if (*allowed)
        return RightCheck::Allowed;
    // The user a switch left behind is restored, and the count stays.
    main.VOLTA_USUARIO();
    main.TBLUSUARIOS().close();
    MENSAGEM(kInfo, MENSAGENS(4));
    return RightCheck::Refused;
}

// The user switch and the messages may outlive the window, hence the test before close() and in
// the result. A refusal leaves the window open with its receipt, while a table failure closes it.
bool reversalRightGranted(ui::FrameServices& main, QWidget* window)
{
    const QPointer<QWidget> alive(window);
    const RightCheck right = checkReversalRight(main, window);
    if (alive && right == RightCheck::TableFailed)
        window->close();
    return alive && right == RightCheck::Allowed;
}

// Closing the window is left to the caller, as BBNCONFIRMAClick() does. The users table is closed
// here because an allowed right leaves it open.
void reversalFailed(ui::FrameServices& main)
{
    MENSAGEM(kInfo, MENSAGENS(65), QStringLiteral("Banco de Dados"));
    main.VOLTA_USUARIO();
    main.TBLUSUARIOS().close();
}

// The users table opened by the right step is closed on both paths. A login user who is not found
// in it leaves the status panel's text as it was and still counts as restored.
bool restoreLoginUser(ui::FrameServices& main)
{
    LoginGlobals& g = globals();
    const bool back = main.VOLTA_USUARIO();
    ui::UsersTable& users = main.TBLUSUARIOS();
    if (!back) {
        users.close();
        MENSAGEM(kInfo, MENSAGENS(0), QStringLiteral("Usuarios"));
        return false;
    }
    if (users.isOpen() && users.locate(g.USUARIO_ATUAL))
        main.setPanelText(0, QStringLiteral("Usuário: ") + users.name());
    users.close();
    return true;
}

// Builds the controls in their searching state, with the receipt's group hidden. The register is
// read later, by ABRE_TABELAS() on the first show, so r_ has no day or operator yet.
TFRMESTORNO::TFRMESTORNO(ui::WindowContext& context, QWidget* parent)
    : ReceiptReversalWindow(context, parent)
{
    setObjectName(QStringLiteral("TFRMESTORNO"));
    setWindowTitle(QStringLiteral("Reemissão / Estorno Recebimentos"));
    setFixedSize(438, 406);
    const ReversalSearch searchColumn = addReversalSearch(this, db_, receptionist_, QStringLiteral("LBLRECEPCIONISTA"));
    QVBoxLayout* main = searchColumn.main;
    search_ = searchColumn.group;
    panel_ = searchColumn.panel;
    // The member list and the receipt found take the same place, the photo beside them.
    auto* middle = new QHBoxLayout;
    grid_ = new members::MemberListGrid(db_, QStringLiteral("AlunosAtivos"), QStringLiteral("Nome"), this);
    grid_->setObjectName(QStringLiteral("DBGALUNOS"));
    middle->addWidget(grid_, 1);
    main->addLayout(middle, 1);
    members::followSearch(panel_, grid_, this, [this](const QString& m) { choose(m); });
    // Nothing is searched before a receptionist is accepted.
    receptionist_.lock({ search_, grid_ });
    connect(panel_, &members::MemberSearchPanel::positioned, this,
        [this](const QString& m) { members::showMemberPhoto(db_, photo_, m); });

    found_ = new QGroupBox(QStringLiteral("Recebimentos"), this);
    found_->setObjectName(QStringLiteral("GBRECEBIMENTOS"));
    auto* values = new QGridLayout(found_);
    for (int i = 0; i < 9; ++i) {
        auto* caption = new QLabel(QString::fromUtf8(kPanels[i].caption), found_);
        // Kept because showFound() changes this caption between "Mensal" and "Plano".
        if (i == 5)
            sixthCaption_ = caption;
        values_[i] = valuePanel(found_, QString::fromLatin1(kPanels[i].name));
        values_[i]->setMinimumWidth(120);
        values->addWidget(caption, i, 0);
        values->addWidget(values_[i], i, 1);
    }
    values_[8]->setStyleSheet(QStringLiteral("font-weight: bold;"));
    middle->addWidget(found_, 1);
    middle->addWidget(members::memberPhotoBox(this, { 65, 90 }, photo_), 0, Qt::AlignTop);
    found_->hide();

    buttons_ = addReversalButtons(this, main);
    QToolButton* ajuda = buttons_.ajuda;
    connect(buttons_.confirma, &QToolButton::clicked, this, &TFRMESTORNO::BBNCONFIRMAClick);
    connect(buttons_.cancela, &QToolButton::clicked, this, &TFRMESTORNO::BBNCANCELAClick);
    connect(ajuda, &QToolButton::clicked, this, &TFRMESTORNO::BBNAJUDAClick);
    connect(buttons_.reemissao, &QToolButton::clicked, this, &TFRMESTORNO::BBNREEMISSAOClick);
    connect(buttons_.retorna, &QToolButton::clicked, this, &QDialog::reject);
}

// The register comes first because its day and operator are what a receipt is looked up with. No
// open register is raised as a DbError, so it ends the opening like a table that cannot be read.
bool TFRMESTORNO::ABRE_TABELAS()
{
    LoginGlobals& g = globals();
    return ui::openTables({ { "Caixa",
                                [&] {
                                    const std::optional<cashregister::CashRow> reg
                                        = cashregister::currentRegister(db_, g.NUMERO_PDR);
                                    if (!reg)
                                        throw db::DbError(QStringLiteral("Caixa: nenhum caixa aberto"));
                                    // The day and operator are read from the register here and not
                                    // again for each receipt; BBNCANCELAClick() therefore carries
                                    // them over when it empties r_.
                                    r_.DATA_CAIXA = reg->dataAbertura;
                                    r_.OPERADOR_ATUAL = reg->operador;
                                    // The reversal is the register's operator's.
                                    g.OPERADOR_ATUAL = reg->operador;
                                } },
        { "AlunosAtivos", [&] { grid_->toFirst(); } } });
}

// The tables are opened once, on the first show; when that fails the search is not started.
void TFRMESTORNO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!ui::openOnFirstShow(this, opened_, [this] {
            if (ABRE_TABELAS())
                return true;
            MENSAGEM(kInfo, MENSAGENS(0));
            return false;
        }))
        return;
    startSearching();
    // No smaller than its controls once the search shows: its edit stays inside its box.
    setFixedSize(size().expandedTo(minimumSizeHint()));
}

// Key presses in the receptionist's edit go to the entry, which calls acceptReceptionist() when a
// code is to be looked up. Other events take the dialog's usual path.
bool TFRMESTORNO::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == receptionist_.edit && event->type() == QEvent::KeyPress)
        return receptionist_.key(*static_cast<QKeyEvent*>(event), [this] { acceptReceptionist(); });
    return QDialog::eventFilter(watched, event);
}

// The search edit's enabled state tells where the focus goes: showFound() disables it while a
// receipt is chosen, and searching() enables it again. The window is tested after the lookup,
// before its widgets are touched.
void acceptReversalReceptionist(
    QWidget* window, db::Connection& c, cashregister::ReceptionistEntry& receptionist, QWidget* searchEdit, QWidget* confirma)
{
    // An empty code is not looked up.
    if (receptionist.edit->text().trimmed().isEmpty())
        return;
    const QPointer<QWidget> alive(window);
    const bool found = receptionist.find(c);
    if (!alive || !found)
        return;
    (searchEdit->isEnabled() ? searchEdit : confirma)->setFocus();
}

void TFRMESTORNO::acceptReceptionist()
{
    acceptReversalReceptionist(this, db_, receptionist_, panel_->edit(), buttons_.confirma);
}

// The member is stored first because PROCURA_RECEBIMENTOS() takes its input from r_ and puts the
// receipt there. A database failure is told and then handled as no receipt, so the window goes
// back to the search.
bool TFRMESTORNO::choose(const QString& matricula)
{
    r_.MATRICULA_ESTORNO = matricula;
    bool found = false;
    const QPointer<TFRMESTORNO> alive(this);
    try {
        found = PROCURA_RECEBIMENTOS(db_, r_);
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("Formarecebe"));
    }
    if (!alive)
        return false;
    if (found)
        showFound();
    else
        searching();
    return found;
}

// Puts the window in its found state, the counterpart of searching(). The search edit is locked
// and Retorna disabled, so another member can be chosen only after the receipt is cancelled or
// dealt with.
void TFRMESTORNO::showFound()
{
    const Money shown[9] = { r_.VALOR_MATRICULA, r_.VALOR_MEDICA, r_.VALOR_FUNCIONAL, r_.VALOR_REAVALIACAO,
        r_.VALOR_NUTRICIONISTA, r_.monthsShown(), r_.VALOR_ARMARIO, r_.VALOR_OUTROS, r_.totalShown() };
    for (int i = 0; i < 9; ++i)
        values_[i]->setText(panelText(shown[i]));
    sixthCaption_->setText(r_.plan ? QStringLiteral("  Plano") : QStringLiteral("  Mensal"));
    grid_->hide();
    found_->show();
    panel_->show();
    // The name is for display alone: when it cannot be read the failure is logged and the edit
    // shows the code, the dash and nothing after it.
    QString name;
    try {
        if (const std::optional<members::MemberRow> row = grid_->list().read(r_.MATRICULA_ESTORNO))
            name = row->value(QStringLiteral("NOME")).toString();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    panel_->edit()->setText(r_.MATRICULA_ESTORNO + QStringLiteral(" - ") + name);
    panel_->edit()->setEnabled(false);
    buttons_.cancela->setEnabled(true);
    buttons_.confirma->setEnabled(true);
    // A fiscal printer re-issues nothing.
    buttons_.reemissao->setEnabled(globals().CONTROLE_TIPO_IMPRESSORA != 1);
    buttons_.retorna->setEnabled(false);
    buttons_.cancela->setFocus();
}

// Changes the controls but not r_; BBNCANCELAClick() empties r_ before it calls this. A list that
// cannot go to its first row is logged, and the search goes on.
void TFRMESTORNO::searching()
{
    found_->hide();
    grid_->show();
    buttons_.confirma->setEnabled(false);
    buttons_.cancela->setEnabled(false);
    buttons_.reemissao->setEnabled(false);
    buttons_.retorna->setEnabled(true);
    panel_->edit()->setEnabled(true);
    panel_->stayOpen();
    try {
        grid_->toFirst();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    // The search group may still be locked because no receptionist has been accepted, and then the
    // focus stays where it is.
    if (isVisible() && search_->isEnabled())
        panel_->edit()->setFocus();
}

// Also the way back after a reversal that was kept or refused, and for a receipt whose dependants
// are not handled here. The member's code is saved before r_ is replaced, so the photo shown stays
// that of the same member.
void TFRMESTORNO::BBNCANCELAClick()
{
    const QString matricula = r_.MATRICULA_ESTORNO;
    SameDayReversal fresh;
    fresh.DATA_CAIXA = r_.DATA_CAIXA;
    fresh.OPERADOR_ATUAL = r_.OPERADOR_ATUAL;
    r_ = fresh;
    searching();
    members::showMemberPhoto(db_, photo_, matricula);
}

void TFRMESTORNO::BBNAJUDAClick()
{
    showReversalHelp(this);
}

void TFRMESTORNO::BBNCONFIRMAClick()
{
    const ui::HeldKeys held(this);
    const QPointer<TFRMESTORNO> alive(this);
    // 1. and 2. The receipt printer and the dependants on the receipt.
    if (!printerAndDependants(nullptr))
        return;
    const Money total = r_.VALOR_TOTAL;
    r_.VALOR_TOTAL += dependants_.PCurTotalPlanos + dependants_.PCurTotalMensal;
    // Writes to r_, so it may be called only while the window is alive.
    const auto keep = [&] { r_.VALOR_TOTAL = total; };
    // 3. Who serves.
    const bool serving = served();
    if (!alive)
        return;
    if (!serving)
        return keep();
    // 4. The right, through another user when the current one lacks it.
    if (!reversalRightGranted(main_, this)) {
        if (alive)
            keep();
        return;
    }
    // 5. and 6. The reversal, then the user of the login again.
    const ReversalOutcome out = LIBERADO_ESTORNO();
    if (!alive)
        return;
    if (out.end == ReversalEnd::Failed) {
        reversalFailed(main_);
        close();
        return;
    }
    if (!restoreLoginUser(main_)) {
        close();
        return;
    }
    // Tested before the kind of end, since a reversal that was kept can also ask for the window to
    // close.
    if (out.closeWindow) {
        close();
        return;
    }
    // Kept, or reversed elsewhere meanwhile: back to the member search.
    if (out.kept() || out.end == ReversalEnd::Refused) {
        BBNCANCELAClick();
        return;
    }
    keep();
    // The wait for another desk given up: the receipt as it was, for Confirma.
    if (out.end == ReversalEnd::Stopped)
        buttons_.confirma->setFocus();
}

// The window is tested before cancel(), because the callback works on that window. A failure
// inside VERIFICA_DEPENDENTES() leaves handled false and so ends in cancel() too, after its
// message.
bool reversalPrinterAndDependants(QObject* window, db::Connection& c, const SameDayReversal& r, ReceiptDependants& d,
    QStringList* lines, const std::function<void()>& cancel)
{
    const QPointer<QObject> alive(window);
    const bool printerGoesOn = cashregister::receiptPrinterGoesOn(c, cashregister::PrinterQuestion::Reversals);
    if (!alive || !printerGoesOn)
        return false;
    bool handled = false;
    try {
        // Starts empty, so nothing of an earlier try on the same window stays in the amounts.
        d = ReceiptDependants();
        handled = VERIFICA_DEPENDENTES(c, r.key(), r.SEQUENCIAL_ESTORNADO, r.VALOR_MENSAL, d);
        if (handled && lines
            && settingsdata::setting(c, settingsdata::ParameterTable::Sacvar, QStringLiteral("IMPRIMEDEPENDENTE")).isOn())
            *lines = IMPRIMEDEPENDENTE(c, d);
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("Receb"));
    }
    if (!alive)
        return false;
    if (!handled)
        cancel();
    return handled;
}

// A null lines skips the dependants' printed lines; a confirmation passes null, a re-issue wants
// them.
bool TFRMESTORNO::printerAndDependants(QStringList* lines)
{
    return reversalPrinterAndDependants(this, db_, r_, dependants_, lines, [this] { BBNCANCELAClick(); });
}

// With receptionist control on, the code is looked up again at this moment, since it may have been
// changed after it was accepted. Otherwise the register's operator must have a name; a failed read
// is logged and told like an unknown operator.
bool TFRMESTORNO::served()
{
    if (receptionist_.on)
        return receptionist_.find(db_);
    try {
        if (cashregister::operatorName(db_, r_.OPERADOR_ATUAL))
            return true;
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    MENSAGEM(kInfo, MENSAGENS(8), QStringLiteral("Operador - Recepcionista"));
    return false;
}

// Works on a copy of r_, so the raised total needs no putting back and a later Confirma starts
// from the receipt's own amount. The right M_ESTORNOS is not asked for here.
void TFRMESTORNO::BBNREEMISSAOClick()
{
    const ui::HeldKeys held(this);
    const QPointer<TFRMESTORNO> alive(this);
    QStringList lines;
    if (!printerAndDependants(&lines))
        return;
    // The dependants' months join the re-issued total, not the one a reversal takes.
    SameDayReversal reissued = r_;
    reissued.VALOR_TOTAL += dependants_.PCurTotalPlanos + dependants_.PCurTotalMensal;
    const bool serving = served();
    if (!alive || !serving)
        return;
    SameDayReissue reissue(db_, reissued, dependants_, { receptionist_.on, receptionist_.code, receptionist_.name }, lines);
    // Called before run(), so a caller can still replace the printing functions of the re-issue.
    if (onReissue)
        onReissue(reissue);
    const ReissueOutcome end = reissue.run();
    db::tell(end.told);
    // After a complete printing the window stays with the receipt shown; the other two ends close
    // it, once their message has been told.
    if (alive && end.end != ReissueEnd::Printed)
        close();
}

// Expects the dependants' amounts already in VALOR_TOTAL, as BBNCONFIRMAClick() adds them. The
// result is held in a local and no member is read after tell(), so the caller can test whether the
// window is still there.
ReversalOutcome TFRMESTORNO::LIBERADO_ESTORNO()
{
    SameDayReversalPosting posting(db_, r_, dependants_, { receptionist_.on, receptionist_.code, receptionist_.name });
    // An unset printVoucher keeps the posting's own printing.
    if (printVoucher)
        posting.print = printVoucher;
    posting.gatewayTimeoutMs = gatewayTimeoutMs;
    const ReversalOutcome out = posting.LIBERADO_ESTORNO();
    db::tell(out.told);
    return out;
}

// Registers a factory, so a window is built when it is asked for. The charge picker and the other
// reversal windows are set up in the same call.
void registerWindows(ui::FunctionWindows& windows)
{
    installChargePicker();
    windows.add(QStringLiteral("TFRMESTORNO"), [](ui::WindowContext& c) { return new TFRMESTORNO(c); });
    registerEarlierDayWindow(windows);
    registerShopReversalWindows(windows);
}

} // namespace qv::reversals
