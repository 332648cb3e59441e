/*
 * Fits the generic register window to the table Usuarios by adding a type box and three password
 * boxes that the pattern does not have. config() gives the base class its texts and the callbacks
 * through which passwordChecks and writeExtra take part in a confirmation. In an insertion,
 * enabling the name opens the type and the new password with it; an alteration asks for the
 * current password first and then writes a new one. The click handlers run the base handler and
 * then bring the extra boxes in line with mode(), so they depend on what mode the base leaves
 * behind.
 */
#include "frame/usersregister.h"
#include "platform/ui/entry.h"
#include "platform/ui/widgets.h"

#include "core/globals.h"
#include "core/messages.h"
#include "shell/usuarios.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

namespace qv::frame {
namespace {

// The detail of every table message; the caption is "Usuários".
const QString kTable = QStringLiteral("Usuarios");
const QString kCaption = QStringLiteral("Usuários");
const QString kMaster = QStringLiteral("MESTRE");
const QString kPassword = QStringLiteral("Senha");
const QString kMismatch = QStringLiteral("Senha não confere");
// Both the longest text a password box takes and the shortest passwordChecks accepts, so a new
// password has exactly six characters.
constexpr int kPasswordLength = 6;
// The third wrong current password makes it 4.
constexpr int kClosingAttempt = 4;

// The callbacks receive the base type. The cast holds because config() is private and is passed on
// by this class's constructor alone, so the window behind the reference is of this class.
TFRMRECADASTRODEUSUARIOS& users(ui::RegisterWindow& w)
{
    return static_cast<TFRMRECADASTRODEUSUARIOS&>(w);
}

// Builds the three password boxes alike. The length limit here is one half of the rule for six
// characters; passwordChecks holds the other half.
QLineEdit* passwordEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(kPasswordLength);
    e->setEchoMode(QLineEdit::Password);
    // Typed in upper case, as passwords are stored and compared.
    ui::upperCaseAsTyped(e);
    return e;
}

QLabel* labelFor(QWidget* parent, const QString& name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

// The master user's row and one's own row are never deleted, and only the
// master starts a password change of the master's row.
bool refuseMaster()
{
    MENSAGEM(kInfo, MENSAGENS(26), kMaster);
    return false;
}

} // namespace

// Tests the bit of the user type against the mask of each right. With a type bit of 2, a right
// granted to 6 gives 6 & 2 = 2 and so "Sim", while one granted to 4 gives 0 and so "Não". A type
// without a bit matches no mask.
db::Values initialRights(const QString& type)
{
    const unsigned bit = shell::userTypeFromText(type);
    db::Values values;
    for (const RightDef& r : shell::rights())
        values.append({ QString::fromLatin1(r.column), (r.grantedTo & bit) ? QStringLiteral("Sim") : QStringLiteral("Não") });
    return values;
}

// Static because its result is an argument of the base constructor, when this object does not
// exist yet. For the same reason the callbacks take the window as a parameter instead of capturing
// it.
ui::RegisterConfig TFRMRECADASTRODEUSUARIOS::config()
{
    ui::RegisterConfig c;
    c.windowClass = QStringLiteral("TFRMRECADASTRODEUSUARIOS");
    c.entity = QStringLiteral("CADASTROUSUARIOS");
    c.toolbar = QStringLiteral("PNMODALIDADES");
    c.table = QStringLiteral("Usuarios");
    c.title = kTable;
    c.captionInsert = QStringLiteral("INCLUSÃO DE USUÁRIO");
    c.captionEdit = QStringLiteral("ALTERAÇÃO DE USUÁRIO");
    c.captionDelete = QStringLiteral("EXCLUSÃO DE USUÁRIO");
    c.captionQuery = QStringLiteral("CONSULTA DE USUÁRIOS");
    c.captionAfterConfirm = kCaption;
    c.hasBranch = false; // a user gets no branch here
    ui::RegisterField name = ui::RegisterField::make(ui::RegisterField::Kind::Text, QStringLiteral("NOME"),
        QStringLiteral("DBEDTNOME"), QStringLiteral("Nome"), QStringLiteral("Nome"), 20);
    // The next stop after the name is the type box, which is not a field of the pattern.
    name.onEnter = [](ui::RegisterWindow& w, QLineEdit& e) {
        // A name of blanks counts as empty, and the box is cleared so that the blanks do not stay
        // in front of the next try.
        if (e.text().trimmed().isEmpty()) {
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Nome"));
            e.clear();
        } else {
            users(w).DBCBTIPO_USUARIO->setFocus();
        }
        return false; // the focus has been placed here
    };
    c.fields = { name };
    c.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO"), QString(), Qt::AlignCenter },
        { QStringLiteral("Nome"), QStringLiteral("NOME") }, { QStringLiteral("Tipo "), QStringLiteral("TIPO_USUARIO") } };
    // Index 0 is "RECEPCIONISTA". A new row thus starts with a valid type and does not inherit the
    // type of the row that was selected before.
    c.onNewRow = [](ui::RegisterWindow& w) { users(w).DBCBTIPO_USUARIO->setCurrentIndex(0); };
    // The master's row is closed to everybody but the master; other rows may be altered by any
    // user who gets here, since the current password is asked for afterwards.
    c.canAlter = [](ui::RegisterWindow& w) {
        if (globals().USUARIO_ATUAL != QString::fromLatin1(shell::MASTER_USER)
            && w.rowValue(QStringLiteral("CODIGO")).toString() == QString::fromLatin1(shell::MASTER_USER))
            return refuseMaster();
        return true;
    };
    // Unlike canAlter, this refuses the master's row to the master as well, and it also refuses
    // the row of the user who is logged in.
    c.canDelete = [](ui::RegisterWindow& w) {
        const QString code = w.codeEdit()->text();
        if (code == QString::fromLatin1(shell::MASTER_USER) || code == globals().USUARIO_ATUAL.str())
            return refuseMaster();
        return true;
    };
    c.checks = [](ui::RegisterWindow& w) { return users(w).passwordChecks(); };
    // writeExtra takes the new password as it stands in the box, so it relies on passwordChecks
    // having accepted the entry.
    c.beforeWrite = [](ui::RegisterWindow& w, db::Values& values) { users(w).writeExtra(values); };
    c.queryWindow = [](ui::RegisterWindow& w) { return new ui::QueryWindow(w.db(), queryConfig(), &w); };
    c.helpWindow = [](ui::RegisterWindow& w) {
        return new ui::HelpWindow(QStringLiteral("TFRMREAJUDACADASTROUSU"), QStringLiteral("Ajuda - USUÁRIOS"),
            QStringLiteral("Ajuda de Usuários"),
            { QStringLiteral("Neste formulário são cadastrados todos os  USUÁRIOS de sua  academia:"), QString(),
                QStringLiteral("Código - Determina um código para cada USUÁRIO"), QStringLiteral("        Ex.: 1 . . . 98"),
                QStringLiteral("Nome - Determina um nome para cada USUÁRIO"), QStringLiteral("        Ex.: JOSÉ, MARIA, ANA"),
                QStringLiteral("Tipo  - Nível de Acesso"), QStringLiteral("        Ex.: Recepcionista, Gerente, Administrador"),
                QStringLiteral("Senha ATUAL - Determina a senha (codificada) ATUAL a ser alterada para cada USUÁRIO "),
                QStringLiteral("        Ex.: ######"),
                QStringLiteral("Senha NOVA - Determina uma senha (codificada) para cada USUÁRIO "),
                QStringLiteral("        Ex.: ######"),
                QStringLiteral("Redigite Senha - Determina a confirmação da senha (codificada) digitada anteriormente "),
                QStringLiteral("        Ex.: ######") },
            &w);
    };
    return c;
}

// Describes the window that lists users by a range of codes, both on screen and in print.
ui::QueryConfig TFRMRECADASTRODEUSUARIOS::queryConfig()
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMRECONSULTAUSUARIOS");
    q.caption = QStringLiteral("Consulta de Usuários");
    q.entity = QStringLiteral("USUARIOS");
    q.table = QStringLiteral("Usuarios");
    q.detail = kTable;
    // However the query window is left, the register is "Cadastro de Usuários" again.
    q.browseCaption = QStringLiteral("Cadastro de Usuários");
    q.groupTitle = QStringLiteral(" Intervalo de Usuários ");
    q.emptyTableMessage = false;
    q.emptyRange = ui::QueryConfig::EmptyRange::None; // an empty range lists nobody
    q.ownHandlers = true; // a table it cannot read leaves the window open
    q.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO") }, { QStringLiteral("Nome"), QStringLiteral("NOME") } };
    // Both limits belong to the range, so the same code in both lists that one user. TIPO_USUARIO
    // is not a grid column but has to be selected, because printColumns prints it.
    q.sql = QStringLiteral("SELECT CODIGO, NOME, TIPO_USUARIO FROM USUARIOS "
                           "WHERE (CODIGO >= :MINICIAL) AND (CODIGO <= :MFINAL) ORDER BY CODIGO");
    q.reportTitle = QStringLiteral("Consulta de Usuários");
    q.printColumns = [] {
        return QList<report::Column> { { QStringLiteral("Código"), QStringLiteral("CODIGO"), 20 },
            { QStringLiteral("Nome do Usuário"), QStringLiteral("NOME"), 70 },
            { QStringLiteral("Nível de Acesso"), QStringLiteral("TIPO_USUARIO"), 50 } };
    };
    q.browseCaption = QStringLiteral("Cadastro de Usuários");
    return q;
}

// The base constructor has to come first: the name box, the layout, the grid and the three buttons
// looked up below are its work.
TFRMRECADASTRODEUSUARIOS::TFRMRECADASTRODEUSUARIOS(db::Connection& db, QWidget* parent)
    : ui::RegisterWindow(db, config(), parent)
{
    setBrowseCaption(kCaption);
    setWindowTitle(kCaption);
    name_ = edit(QStringLiteral("NOME"));

    DBCBTIPO_USUARIO = new QComboBox(this);
    DBCBTIPO_USUARIO->setObjectName(QStringLiteral("DBCBTIPO_USUARIO"));
    DBCBTIPO_USUARIO->addItems({ QStringLiteral("RECEPCIONISTA"), QStringLiteral("GERENTE"), QStringLiteral("ADMINISTRADOR") });
    EDTSENHAATUAL = passwordEdit(this, QStringLiteral("EDTSENHAATUAL"));
    EDTSENHANOVA = passwordEdit(this, QStringLiteral("EDTSENHANOVA"));
    EDTSENHANOVARE = passwordEdit(this, QStringLiteral("EDTSENHANOVARE"));
    LBLSENHAATUAL = labelFor(this, QStringLiteral("LBLSENHAATUAL"), QStringLiteral("Digite senha ATUAL"));
    LBLSENHANOVA = labelFor(this, QStringLiteral("LBLSENHANOVA"), QStringLiteral("Digite senha NOVA"));
    LBLSENHANOVARE = labelFor(this, QStringLiteral("LBLSENHANOVARE"), QStringLiteral("Redigite senha "));
    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Tipo"), this), 0, 0);
    form->addWidget(DBCBTIPO_USUARIO, 0, 1);
    form->addWidget(LBLSENHAATUAL, 1, 0);
    form->addWidget(EDTSENHAATUAL, 1, 1);
    form->addWidget(LBLSENHANOVA, 2, 0);
    form->addWidget(EDTSENHANOVA, 2, 1);
    form->addWidget(LBLSENHANOVARE, 3, 0);
    form->addWidget(EDTSENHANOVARE, 3, 1);
    form->setColumnStretch(2, 1);
    // The extra rows go below what the base window has laid out, which presupposes a box layout as
    // its outermost one.
    if (auto* main = qobject_cast<QBoxLayout*>(layout()))
        main->addLayout(form);
    // The casts give the list one element type, which the loop needs. The name box is not in this
    // list, so the branch for it in eventFilter depends on the base class filtering its own field
    // boxes through this window.
    for (QWidget* w : { static_cast<QWidget*>(DBCBTIPO_USUARIO), static_cast<QWidget*>(EDTSENHAATUAL),
             static_cast<QWidget*>(EDTSENHANOVA), static_cast<QWidget*>(EDTSENHANOVARE) }) {
        w->installEventFilter(this);
        w->setEnabled(false);
    }
    // While browsing no password line is visible; SBALTERARClick, the password check and an
    // insertion bring them up.
    setCurrentPasswordShown(false);
    setNewPasswordShown(false);

    // The pattern's own handlers of these buttons make way for this window's.
    const auto rewire = [this](const char* name, void (TFRMRECADASTRODEUSUARIOS::*handler)()) {
        // The buttons are found by object name, so these names must match the ones the base class
        // gives them.
        auto* b = findChild<QToolButton*>(QString::fromLatin1(name));
        // Drops the connections from this button to this window. The handlers below call the base
        // handler themselves, so a connection left in place would run it twice for one click.
        b->disconnect(this);
        connect(b, &QToolButton::clicked, this, handler);
    };
    rewire("SBALTERAR", &TFRMRECADASTRODEUSUARIOS::SBALTERARClick);
    rewire("BBNCONFIRMA", &TFRMRECADASTRODEUSUARIOS::BBNCONFIRMAClick);
    rewire("BBNCANCELA", &TFRMRECADASTRODEUSUARIOS::BBNCANCELAClick);

    // The box follows the selected row while browsing only; during an entry it holds the user's
    // choice, which a change of row must not overwrite. The connection hangs on the present
    // selection model, and giving the grid another model would replace that.
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (mode() == Mode::Browse)
            showType();
    });
    // The row that is current already sent its signal before the connection existed, so its type
    // is shown by hand.
    showType();
}

// findText gives -1 for a text that is not in the list, and index -1 leaves the box empty. A
// missing row or an unlisted type therefore shows as blank, and passwordChecks then refuses with
// "Tipo". Upper and lower case must match.
void TFRMRECADASTRODEUSUARIOS::showType()
{
    DBCBTIPO_USUARIO->setCurrentIndex(DBCBTIPO_USUARIO->findText(rowValue(QStringLiteral("TIPO_USUARIO")).toString()));
}

// Changes visibility alone; whether the boxes accept input is set separately by SBALTERARClick,
// eventFilter and endMode.
void TFRMRECADASTRODEUSUARIOS::setNewPasswordShown(bool shown)
{
    for (QWidget* w : { static_cast<QWidget*>(EDTSENHANOVA), static_cast<QWidget*>(EDTSENHANOVARE),
             static_cast<QWidget*>(LBLSENHANOVA), static_cast<QWidget*>(LBLSENHANOVARE) })
        w->setVisible(shown);
}

void TFRMRECADASTRODEUSUARIOS::setCurrentPasswordShown(bool shown)
{
    EDTSENHAATUAL->setVisible(shown);
    LBLSENHAATUAL->setVisible(shown);
}

// ---------------------------------------------------------------- password change

void TFRMRECADASTRODEUSUARIOS::SBALTERARClick()
{
    // The count starts again with each alteration, since endMode does not reset it.
    MTENTATIVA_SENHA = 1;
    // The base handler decides whether the row may be altered, and mode() tells the outcome. Until
    // it is Edit nothing of the password entry may be opened.
    RegisterWindow::SBALTERARClick();
    if (mode() != Mode::Edit)
        return; // refused, or the row has gone
    // Only the password changes: the name and the type stay as they are.
    name_->setEnabled(false);
    DBCBTIPO_USUARIO->setEnabled(false);
    // Confirma stays off until EDTSENHAATUALKeyPress has matched the current password; this is
    // what ties the new password to knowing the old one.
    confirmButton()->setEnabled(false);
    // The new password boxes are enabled already but stay hidden until the current password is
    // right, so that step merely has to show them.
    for (QLineEdit* e : { EDTSENHANOVA, EDTSENHANOVARE }) {
        e->setEnabled(true);
        e->clear();
    }
    EDTSENHAATUAL->clear();
    EDTSENHAATUAL->setEnabled(true);
    setCurrentPasswordShown(true);
    EDTSENHAATUAL->setFocus();
}

// Runs on Enter in the current password box. The count starts at 1 and goes to 2, 3 and 4 with
// three wrong entries; the test at the end sees the 4 within the same key press and leaves the
// window at once, without a fourth try.
void TFRMRECADASTRODEUSUARIOS::EDTSENHAATUALKeyPress()
{
    if (MTENTATIVA_SENHA < kClosingAttempt) {
        // The password as it stands now, not as the grid read it.
        const QString stored = db().scalar(QStringLiteral("SELECT SENHA FROM Usuarios WHERE CODIGO = :C"),
                                       { { QStringLiteral(":C"), rowValue(QStringLiteral("CODIGO")).toString() } })
                                   .toString();
        if (EDTSENHAATUAL->text() != stored) {
            ++MTENTATIVA_SENHA;
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Senha Atual do Usuário não Cadastrada"));
            EDTSENHAATUAL->clear();
            EDTSENHAATUAL->setFocus();
        } else {
            confirmButton()->setEnabled(true);
            // Hiding the box that has the focus makes Qt pass the focus on to another widget, so
            // EDTSENHANOVA receives it last, after it has become visible.
            setCurrentPasswordShown(false);
            setNewPasswordShown(true);
            EDTSENHANOVA->setFocus();
        }
    }
    if (MTENTATIVA_SENHA >= kClosingAttempt)
        SBSAIRClick(); // nothing of the change is written
}

// Checks for an empty box and leaves the length to passwordChecks: "ABC" gets on to the repetition
// here and is refused at Confirma.
void TFRMRECADASTRODEUSUARIOS::EDTSENHANOVAKeyPress()
{
    if (EDTSENHANOVA->text().isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(12), kPassword);
        EDTSENHANOVA->clear();
        return;
    }
    EDTSENHANOVARE->setFocus();
}

void TFRMRECADASTRODEUSUARIOS::EDTSENHANOVAREKeyPress()
{
    if (EDTSENHANOVARE->text().isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(12), kPassword);
        EDTSENHANOVARE->clear();
        return;
    }
    // On a difference both boxes are emptied, because hidden characters do not show which of the
    // two was mistyped.
    if (EDTSENHANOVARE->text() != EDTSENHANOVA->text()) {
        MENSAGEM(kInfo, MENSAGENS(12), kMismatch);
        EDTSENHANOVA->clear();
        EDTSENHANOVARE->clear();
        EDTSENHANOVA->setFocus();
        return;
    }
    // Two equal entries of three characters also get this far. Moving the focus to Confirma
    // accepts nothing; passwordChecks still decides.
    confirmButton()->setFocus();
}

// ---------------------------------------------------------------- Confirma, Cancela

bool TFRMRECADASTRODEUSUARIOS::passwordChecks()
{
    // The type is tested in every mode, before the return for modes without a password.
    if (DBCBTIPO_USUARIO->currentText().isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Tipo"));
        DBCBTIPO_USUARIO->setFocus();
        return false;
    }
    if (mode() != Mode::Insert && mode() != Mode::Edit)
        return true;
    QString refusal;
    // The length goes before the comparison, so "ABC123" against "ABC12" is reported as "Senha"
    // and not as a mismatch. Both boxes are measured because Confirma can be clicked without Enter
    // having been pressed in either.
    if (EDTSENHANOVA->text().size() < kPasswordLength || EDTSENHANOVARE->text().size() < kPasswordLength)
        refusal = kPassword;
    else if (EDTSENHANOVA->text() != EDTSENHANOVARE->text())
        refusal = kMismatch;
    if (refusal.isEmpty())
        return true;
    MENSAGEM(kInfo, MENSAGENS(12), refusal);
    EDTSENHANOVA->clear();
    EDTSENHANOVARE->clear();
    EDTSENHANOVA->setFocus();
    return false;
}

// Completes the values collected by the pattern. Both modes write SENHA; an insertion adds the
// type and the starting rights.
void TFRMRECADASTRODEUSUARIOS::writeExtra(db::Values& values)
{
    if (mode() == Mode::Insert) {
        values.append({ QStringLiteral("TIPO_USUARIO"), DBCBTIPO_USUARIO->currentText() });
        // The rights are derived from the type on insertion only. Doing it in an alteration too
        // would put back whatever the rights editor has changed since.
        values.append(initialRights(DBCBTIPO_USUARIO->currentText()));
    } else {
        // An alteration writes the password and nothing else.
        values.removeIf([](const auto& v) { return v.first == QLatin1String("NOME"); });
    }
    values.append({ QStringLiteral("SENHA"), EDTSENHANOVA->text() });
}

// The base handler has to run before endMode, since passwordChecks and writeExtra read the boxes
// that endMode empties. If the mode is not Browse afterwards, the entry is still open and the
// boxes keep their state.
void TFRMRECADASTRODEUSUARIOS::BBNCONFIRMAClick()
{
    RegisterWindow::BBNCONFIRMAClick();
    if (mode() == Mode::Browse)
        endMode();
}

// A cancellation closes the extra boxes without looking at the mode.
void TFRMRECADASTRODEUSUARIOS::BBNCANCELAClick()
{
    RegisterWindow::BBNCANCELAClick();
    endMode();
}

// Returns the extra controls to their browsing state. The type box is filled from the selected row
// again, which discards a type chosen in an entry that was given up.
void TFRMRECADASTRODEUSUARIOS::endMode()
{
    for (QLineEdit* e : { EDTSENHAATUAL, EDTSENHANOVA, EDTSENHANOVARE }) {
        e->clear();
        e->setEnabled(false);
    }
    DBCBTIPO_USUARIO->setEnabled(false);
    setCurrentPasswordShown(false);
    setNewPasswordShown(false);
    showType();
    setWindowTitle(kCaption);
}

// ---------------------------------------------------------------- keys

bool TFRMRECADASTRODEUSUARIOS::eventFilter(QObject* watched, QEvent* event)
{
    // A free code opens the name, and with it the type and the new password.
    if (watched == name_ && event->type() == QEvent::EnabledChange && mode() == Mode::Insert) {
        // The three boxes follow the name box in both directions: if it is disabled again during
        // the insertion, they are too. They are then still visible, and endMode hides them.
        const bool on = name_->isEnabled();
        for (QWidget* w : { static_cast<QWidget*>(DBCBTIPO_USUARIO), static_cast<QWidget*>(EDTSENHANOVA),
                 static_cast<QWidget*>(EDTSENHANOVARE) })
            w->setEnabled(on);
        if (on)
            setNewPasswordShown(true);
        // The event is only observed here; the name box must still receive it to redraw itself.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return RegisterWindow::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == DBCBTIPO_USUARIO) {
        // The type changes only through the list and the arrow keys.
        if (ui::isEnter(*key)) {
            // After an insertion's type comes the new password. In other modes Enter is swallowed
            // without moving the focus.
            if (mode() == Mode::Insert)
                EDTSENHANOVA->setFocus();
            return true;
        }
        if (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete)
            return true;
        // A combo box would jump to the entry beginning with a typed letter, "G" selecting
        // "GERENTE". Printable characters are therefore swallowed, while arrows and Tab carry no
        // printable text and pass through.
        return !key->text().isEmpty() && key->text().at(0).isPrint();
    }
    // Each password box swallows Enter after its own handler, so the key does not also reach the
    // pattern's handling of Enter.
    if (ui::isEnter(*key)) {
        if (watched == EDTSENHAATUAL) {
            EDTSENHAATUALKeyPress();
            return true;
        }
        if (watched == EDTSENHANOVA) {
            EDTSENHANOVAKeyPress();
            return true;
        }
        if (watched == EDTSENHANOVARE) {
            EDTSENHANOVAREKeyPress();
            return true;
        }
    }
    return RegisterWindow::eventFilter(watched, event);
}

} // namespace qv::frame
