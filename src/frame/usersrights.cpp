/*
 * Edits the rights of the users in Usuarios, with a "Sim"/"Não" box per right, on pages that
 * follow the two menus of the program. buildWindow matches the rights of shell::rights() with
 * kPages, after which pages_ and boxes_ refer to each other by index. ABRE_TABELAS reads the users
 * into rows_, loadRow puts the selected one into the boxes, and BBNCONFIRMAClick writes the boxes
 * back in a transaction and then updates rows_. DESABILITA switches between browsing and editing;
 * while editing, the user list is hidden so that the row stays put. choose and showPage decide
 * which page is open.
 */
#include "frame/usersrights.h"

#include "core/globals.h"
#include "core/messages.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"
#include "platform/progress/progress.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "shell/application.h"
#include "shell/usuarios.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace qv::frame {
namespace {

const QString kUsersTable = QStringLiteral("Usuarios");
// These two texts are at once the entries of the boxes and the values stored in the right columns,
// so changing one would leave stored values without a matching entry.
const QString kSim = QStringLiteral("Sim");
const QString kNao = QStringLiteral("Não");

// The pages of the two menus, in the order of the choices.
struct PageDef {
    // Object name of the page's frame. It begins with three letters that buildPage cuts off to
    // name the page's "Retorna" button.
    const char* panel;
    // Object name of the choice, and also the key by which choose() finds the page.
    const char* radio;
    const char* caption;
    // Menu, page and subpage together must equal those of a right for the right to land on this
    // page. The page alone would not do, as "Cadastro" and "Utilitários" occur in both menus.
    const char* menu;
    const char* page;
    // Not empty marks a report page, whose choice is placed in the list below "Relatórios".
    const char* subpage;
};

// pages_ is filled in this order and buildWindow reads both lists with the same index, so an entry
// must not be skipped when filling. The order is also that of the choices on screen.
const PageDef kPages[] = {
    { "PNLCADASTROPRINC", "RBCADASTROPRINC", "Cadastro", "Principal", "Cadastro", "" },
    { "PNLMOVIMENTACAO", "RBMOVIMENTACAO", "Movimentação", "Principal", "Movimentação", "" },
    { "PNLUTILITARIO_P", "RBUTILITARIO_P", "Utilitários", "Principal", "Utilitários", "" },
    { "PNLCADASTRORETA", "RBCADASTRORETA", "Cadastro", "Retaguarda", "Cadastro", "" },
    { "PNLFINANCEIRO", "RBFINANCEIRO", "Financeiro", "Retaguarda", "Financeiro", "" },
    { "PNLUTILITARIO_R", "RBUTILITARIO_R", "Utilitários", "Retaguarda", "Utilitários", "" },
    { "PNLGERENCIAL", "RBGERENCIAL", "Gerenciais", "Retaguarda", "Relatórios", "Gerenciais" },
    { "PNLADMINISTRATIVO", "RBADMINISTRATIVO", "Administrativos", "Retaguarda", "Relatórios", "Administrativos" },
    { "PNLGRAFICOS", "RBGRAFICOS", "Gráficos", "Retaguarda", "Gráficos", "" },
    { "PNLESTABELECE", "RBESTABELECE", "Estabelecimento", "Retaguarda", "Estabelecimento", "" },
    { "PNLSHOP", "RBSHOP", "Controle de Estoque", "Retaguarda", "Controle de Estoque", "" },
    { "PNLMARKETING", "RBMARKETING", "Marketing", "Retaguarda", "Marketing", "" },
};

// Where Enter goes instead of the next right of the page. With a setting, the
// jump is taken only when the setting is "Sim"; otherwise Enter goes to "Retorna".
struct EnterJump {
    const char* from;
    const char* to;
    // True makes the jump depend on the setting INTEGRACAO_AVALIACAO, which ABRE_TABELAS reads.
    bool needsAvaliacao;
};

// A target must be a right that has a box on some page, since enterFrom gives the focus to
// whatever box() returns for it.
const EnterJump kEnterJumps[] = {
    { "C_BOLSISTA", "C_REPASSE", false },
    { "C_VISITANTE", "C_REPASSE", false },
    { "E_REPAGFUNCIONARIO", "E_REAVALIACAO", true },
};

// The names the boxes have always had where they do not follow the rule.
const std::pair<const char*, const char*> kBoxNames[] = {
    { "U_BACKUP", "DBCBACKUP" },
    { "M_ESTORNOS", "DBCESTORNOS" },
};

// This box alone has no double click.
const char* const kNoDoubleClick = "F_RECONTASAPAGAR";

// Qt reports the main key as Key_Return and the one on the number pad as Key_Enter.
bool isEnter(const QKeyEvent& k)
{
    return k.key() == Qt::Key_Return || k.key() == Qt::Key_Enter;
}

// Ignores case, so a column matches however it is written. The first text is read as UTF-8, which
// the accented page names need.
bool same(const char* a, const QString& b)
{
    return b.compare(QString::fromUtf8(a), Qt::CaseInsensitive) == 0;
}

// A "Sim"/"Não" list whose double click flips the value. A single click opens
// the list only once it is clear that no second click follows, so that the
// list does not swallow the double click.
class RightBox : public QComboBox {
public:
    // An empty function turns the special mouse handling off, and the box then behaves like an
    // ordinary combo box.
    RightBox(QWidget* parent, std::function<void()> onDoubleClick)
        : QComboBox(parent)
        , onDoubleClick_(std::move(onDoubleClick))
    {
        addItems({ kSim, kNao });
        popupTimer_.setSingleShot(true);
        QObject::connect(&popupTimer_, &QTimer::timeout, this, [this] { showPopup(); });
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (onDoubleClick_ && e->button() == Qt::LeftButton) {
            // The press is not passed on to QComboBox, which would open the list at once. If the
            // interval runs out without a second click, the timer opens it; a second click within
            // it arrives as mouseDoubleClickEvent instead.
            popupTimer_.start(QApplication::doubleClickInterval());
            e->accept();
            return;
        }
        QComboBox::mousePressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (onDoubleClick_ && e->button() == Qt::LeftButton) {
            // Without stopping the timer, the list would still open after the value had been
            // flipped.
            popupTimer_.stop();
            onDoubleClick_();
            e->accept();
            return;
        }
        QComboBox::mouseDoubleClickEvent(e);
    }

private:
    std::function<void()> onDoubleClick_;
    // As a member the timer ends with the box, so it cannot open the list of a box that has been
    // destroyed.
    QTimer popupTimer_;
};

QRadioButton* radio(QWidget* parent, const QString& name, const QString& caption)
{
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(name);
    return r;
}

// The editor's buttons carry their text beside the glyph and take the focus by Tab.
QToolButton* glyphButton(QWidget* parent, const QString& name, const QString& hint, QStyle::StandardPixmap glyph)
{
    // The qualification is needed: without it the name would mean this function, and it would call
    // itself without end.
    QToolButton* b = ui::glyphButton(parent, name, hint, glyph);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::StrongFocus);
    return b;
}

// Qt ignores setChecked(false) on the checked button of an exclusive group. Exclusivity is lifted
// for the moment of the change, which makes a state with no choice possible.
void uncheck(QRadioButton* r)
{
    r->setAutoExclusive(false);
    r->setChecked(false);
    r->setAutoExclusive(true);
}

} // namespace

// Builds the object name from the column without its one-letter prefix: C_BOLSISTA becomes
// DBCBBOLSISTA. The exceptions in kBoxNames go first, so U_BACKUP gives DBCBACKUP instead of
// DBCBBACKUP.
QString rightBoxName(const RightDef& right)
{
    const QString column = QString::fromLatin1(right.column);
    for (const auto& [c, name] : kBoxNames)
        if (same(c, column))
            return QString::fromLatin1(name);
    auto shortName = [](const QString& c) {
        const QString upper = c.toUpper();
        // A prefix is one character and an underscore with something after it; other columns keep
        // their full name.
        return upper.size() > 2 && upper[1] == u'_' ? upper.mid(2) : upper;
    };
    const QString mine = shortName(column);
    // An earlier right with the same short form keeps it.
    for (const RightDef& r : shell::rights()) {
        // The search ends at the right itself, so only earlier ones can claim the short form. With
        // X_ABC before Y_ABC, the first is DBCBABC and the second DBCBY_ABC. The order of
        // shell::rights() thus takes part in the names.
        if (&r == &right || same(r.column, column))
            break;
        if (shortName(QString::fromLatin1(r.column)) == mine)
            return QStringLiteral("DBCB") + column.toUpper();
    }
    return QStringLiteral("DBCB") + mine;
}

// The window flags leave a title bar without a close button, which goes with reject() and
// closeEvent() refusing to close the window during normal use.
TFRMREPARAMETRIZACAODOUSUARIO::TFRMREPARAMETRIZACAODOUSUARIO(db::Connection& db, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(db)
{
    setObjectName(QStringLiteral("TFRMREPARAMETRIZACAODOUSUARIO"));
    setWindowTitle(QStringLiteral("Nível de Acesso do Usuário"));
    buildWindow();
    if (!ABRE_TABELAS()) {
        MENSAGEM(kInfo, MENSAGENS(0));
        // The closing is put off because the dialog has not been shown while its constructor runs;
        // done() at this point would come before the caller opens it.
        progress::later(this, [this] { closeWindow(); });
        return;
    }
    // The window starts in browsing: boxes and Confirma off, user list visible.
    DESABILITA(false);
}

// ---------------------------------------------------------------- building

void TFRMREPARAMETRIZACAODOUSUARIO::buildWindow()
{
    // Order matters below: the pages come first, then the rights are assigned to them, and then
    // the widgets are built, because buildPage needs the finished list of boxes of its page.
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    main->addLayout(top);

    auto* userBox = new QGroupBox(QStringLiteral(" Usuário "), this);
    auto* ul = new QGridLayout(userBox);
    grid_ = new QTableView(userBox);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    model_ = new QStandardItemModel(0, 2, this);
    grid_->setModel(model_);
    grid_->horizontalHeader()->hide();
    grid_->verticalHeader()->hide();
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->verticalHeader()->setDefaultSectionSize(20);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setFocusPolicy(Qt::ClickFocus); // not a tab stop
    grid_->installEventFilter(this);
    // Connected after setModel, which gives the view a new selection model; an earlier connection
    // would hang on the old one.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        [this](const QModelIndex& i) { loadRow(i.row()); });
    code_ = new QLabel(userBox);
    code_->setObjectName(QStringLiteral("DBTCODIGO"));
    name_ = new QLabel(userBox);
    name_->setObjectName(QStringLiteral("DBTUSUARIO"));
    alterar_
        = glyphButton(userBox, QStringLiteral("SBALTERAR"), QStringLiteral("Alterar usuário"), QStyle::SP_FileDialogDetailedView);
    connect(alterar_, &QToolButton::clicked, this, &TFRMREPARAMETRIZACAODOUSUARIO::SBALTERARClick);
    ul->addWidget(grid_, 0, 0, 1, 3);
    ul->addWidget(code_, 1, 0);
    ul->addWidget(name_, 1, 1);
    ul->addWidget(alterar_, 1, 2);
    top->addWidget(userBox, 1);

    auto* choices = new QVBoxLayout;
    top->addLayout(choices);
    auto* menuBox = new QGroupBox(QStringLiteral(" Menu "), this);
    auto* ml = new QHBoxLayout(menuBox);
    principal_ = radio(menuBox, QStringLiteral("RBPRINCIPAL"), QStringLiteral("Principal"));
    retaguarda_ = radio(menuBox, QStringLiteral("RadioButton7"), QStringLiteral("Retaguarda"));
    principal_->setChecked(true);
    ml->addWidget(principal_);
    ml->addWidget(retaguarda_);
    choices->addWidget(menuBox);
    // clicked comes from the user and not from setChecked, so choose() can check buttons without
    // being called again by them.
    connect(principal_, &QRadioButton::clicked, this, [this] { choose(QStringLiteral("RBPRINCIPAL")); });
    connect(retaguarda_, &QRadioButton::clicked, this, [this] { choose(QStringLiteral("RadioButton7")); });

    menuPrincipal_ = new QGroupBox(QStringLiteral(" Menu Principal "), this);
    menuPrincipal_->setObjectName(QStringLiteral("GBMENU_PRINCIPAL"));
    auto* pl = new QVBoxLayout(menuPrincipal_);
    menuRetaguarda_ = new QGroupBox(QStringLiteral(" Menu Retaguarda "), this);
    menuRetaguarda_->setObjectName(QStringLiteral("GBRETAGUARDA"));
    auto* rl = new QGridLayout(menuRetaguarda_);
    // Radio buttons exclude each other among children of one parent. This widget of their own lets
    // a report choice be checked while "Relatórios" stays checked beside the other back office
    // choices.
    subChoices_ = new QWidget(menuRetaguarda_);
    auto* sl = new QVBoxLayout(subChoices_);
    sl->setContentsMargins(16, 0, 0, 0);
    choices->addWidget(menuPrincipal_);
    choices->addWidget(menuRetaguarda_);
    choices->addStretch();

    panel2_ = new QFrame(this);
    panel2_->setObjectName(QStringLiteral("Panel2"));
    panel1_ = new QFrame(this);
    panel1_->setObjectName(QStringLiteral("Panel1"));
    for (QFrame* p : { panel2_, panel1_ }) {
        p->setFrameShape(QFrame::StyledPanel);
        // buildPage adds the page frames through container->layout(), so both panels need their
        // layout before the pages are built.
        new QVBoxLayout(p);
        main->addWidget(p, 1);
    }

    // The pages and their choices.
    int backRow = 0;
    for (const PageDef& d : kPages) {
        Page p;
        p.panel = QString::fromLatin1(d.panel);
        p.radio = QString::fromLatin1(d.radio);
        p.front = same(d.menu, QStringLiteral("Principal"));
        p.report = *d.subpage != 0;
        pages_.append(p);
    }
    for (const RightDef& r : shell::rights()) {
        Box b;
        b.right = &r;
        // Finds the page whose menu, page and subpage all equal those of the right. The index is
        // the same in kPages and pages_.
        for (int i = 0; i < pages_.size(); ++i) {
            const PageDef& d = kPages[i];
            if (same(d.menu, QString::fromUtf8(r.menu)) && same(d.page, QString::fromUtf8(r.page))
                && same(d.subpage, QString::fromUtf8(r.subpage)))
                b.page = i;
        }
        // Such a right gets no entry in boxes_, so BBNCONFIRMAClick does not write it either and
        // its stored value stays as it is.
        if (b.page < 0)
            continue; // a right of no page of the menus cannot be shown
        // The size before the append is the index the box is about to get, so these two lines must
        // keep their order.
        pages_[b.page].boxes.append(int(boxes_.size()));
        boxes_.append(b);
    }
    for (int i = 0; i < pages_.size(); ++i) {
        Page& p = pages_[i];
        const PageDef& d = kPages[i];
        // The parent decides which choices exclude each other: the front-desk ones, the back
        // office ones and the reports form three groups.
        QWidget* choiceParent = p.front ? static_cast<QWidget*>(menuPrincipal_) : p.report ? subChoices_ : menuRetaguarda_;
        p.button = radio(choiceParent, p.radio, QString::fromUtf8(d.caption));
        // The lambda keeps its own copy of the name, as the reference p ends with this pass of the
        // loop.
        const QString name = p.radio;
        connect(p.button, &QRadioButton::clicked, this, [this, name] { choose(name); });
        if (p.front) {
            pl->addWidget(p.button);
        } else if (p.report) {
            sl->addWidget(p.button);
        } else {
            // Rows are counted as they are used: Cadastro 0, Financeiro 1, Utilitários 2, then
            // Relatórios 3 and its list of reports 4, so that Gráficos follows in row 5. Report
            // pages take no row here.
            rl->addWidget(p.button, backRow++, 0);
            if (same(d.page, QStringLiteral("Utilitários"))) {
                // The reports come after the back office's utilities.
                relatorio_ = radio(menuRetaguarda_, QStringLiteral("RBRELATORIO"), QStringLiteral("Relatórios"));
                connect(relatorio_, &QRadioButton::clicked, this, [this] { choose(QStringLiteral("RBRELATORIO")); });
                rl->addWidget(relatorio_, backRow++, 0);
                rl->addWidget(subChoices_, backRow++, 0);
            }
        }
        p.frame = buildPage(p, p.front ? panel2_ : panel1_);
    }

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    confirma_ = glyphButton(this, QStringLiteral("BBNCONFIRMA"), QStringLiteral("Confirma"), QStyle::SP_DialogApplyButton);
    sair_ = glyphButton(this, QStringLiteral("BBNSAIR"), QStringLiteral("Sair"), QStyle::SP_DialogCloseButton);
    connect(confirma_, &QToolButton::clicked, this, &TFRMREPARAMETRIZACAODOUSUARIO::BBNCONFIRMAClick);
    connect(sair_, &QToolButton::clicked, this, &TFRMREPARAMETRIZACAODOUSUARIO::BBNSAIRClick);
    bottom->addWidget(confirma_);
    bottom->addWidget(sair_);
    main->addLayout(bottom);

    // At start: the front-desk choices, none chosen, no page open.
    menuRetaguarda_->hide();
    subChoices_->hide();
    panel1_->hide();
    panel2_->hide();
}

// Builds the frame of a page with its sections, boxes and "Retorna" button, and records each combo
// in boxes_ and boxIndex_. The frame is returned hidden; showPage opens it.
QFrame* TFRMREPARAMETRIZACAODOUSUARIO::buildPage(Page& page, QWidget* container)
{
    auto* frame = new QFrame(container);
    frame->setObjectName(page.panel);
    container->layout()->addWidget(frame);
    auto* layout = new QVBoxLayout(frame);
    auto* sections = new QGridLayout;
    layout->addLayout(sections);

    // One section per group box of the page, in the order of its rights;
    // rights outside a group share an unframed section.
    QStringList groups;
    // Groups are listed in the order of their first right, and a group whose rights are not
    // adjacent still gets a single section.
    for (int index : page.boxes) {
        const QString group = QString::fromUtf8(boxes_[index].right->group);
        if (!groups.contains(group))
            groups << group;
    }
    for (int s = 0; s < groups.size(); ++s) {
        QWidget* section = groups[s].isEmpty() ? new QWidget(frame) : new QGroupBox(groups[s], frame);
        auto* g = new QGridLayout(section);
        QList<int> mine;
        for (int index : page.boxes)
            if (QString::fromUtf8(boxes_[index].right->group) == groups[s])
                mine << index;
        // More than eight rights are split into two columns, and the division rounds up so that
        // the first is the longer. Nine rights give (9 + 2 - 1) / 2 = 5 rows, that is five and
        // four; eight stay in one column.
        const int columns = mine.size() > 8 ? 2 : 1;
        const int perColumn = (int(mine.size()) + columns - 1) / columns;
        for (int k = 0; k < mine.size(); ++k) {
            const int index = mine[k];
            Box& b = boxes_[index];
            const bool toggles = !same(kNoDoubleClick, QString::fromLatin1(b.right->column));
            // The index is captured rather than the reference b, which does not outlive this pass
            // of the loop; toggle looks the box up again when it is called.
            auto* combo = new RightBox(section, toggles ? std::function<void()>([this, index] { toggle(index); }) : nullptr);
            combo->setObjectName(rightBoxName(*b.right));
            combo->installEventFilter(this);
            b.combo = combo;
            // eventFilter uses this map to get from the combo that received a key to its right and
            // page.
            boxIndex_.insert(combo, index);
            auto* label = new QLabel(QString::fromUtf8(b.right->caption), section);
            label->setBuddy(combo);
            // Label and box share a row and take two grid columns per column of rights. With five
            // rows, k = 6 lands in row 1, the label in column 2 and the box in column 3.
            g->addWidget(label, k % perColumn, 2 * (k / perColumn));
            g->addWidget(combo, k % perColumn, 2 * (k / perColumn) + 1);
        }
        // Sections are placed two to a row: the fourth one, s = 3, goes to row 1, column 1.
        sections->addWidget(section, s / 2, s % 2);
    }

    auto* foot = new QHBoxLayout;
    foot->addStretch();
    // The name takes over the panel's without its first three letters: PNLSHOP gives
    // BBNRETORNASHOP.
    page.back
        = glyphButton(frame, QStringLiteral("BBNRETORNA") + page.panel.mid(3), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
    connect(page.back, &QToolButton::clicked, this, &TFRMREPARAMETRIZACAODOUSUARIO::returnFromPage);
    foot->addWidget(page.back);
    layout->addStretch();
    layout->addLayout(foot);
    frame->hide();
    return frame;
}

void TFRMREPARAMETRIZACAODOUSUARIO::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    firstShow_([this] {
        // Its working size; the layout keeps every page readable.
        resize(505, 430);
    });
}

// ---------------------------------------------------------------- tables

bool TFRMREPARAMETRIZACAODOUSUARIO::ABRE_TABELAS()
{
    // Reads the users and the setting for the Enter jump. The result tells the callers whether to
    // go on; the constructor closes the window on false.
    return ui::openTables({ { kUsersTable, [this] { reload(); } },
        { QStringLiteral("Controle"), [this] {
             integracaoAvaliacao_ = db_.scalar(QStringLiteral("SELECT INTEGRACAO_AVALIACAO FROM Sacvar")).toString();
         } } });
}

// Reads the list again and stays on the same user, found by code because the row number may have
// changed. If the user is gone the first row is taken, and -1 stands for an empty list.
void TFRMREPARAMETRIZACAODOUSUARIO::reload()
{
    const QString previous = selectedCode();
    // All columns are read because the rights are columns of the user's row, and loadRow looks
    // them up by name.
    db::Query q(db_, QStringLiteral("SELECT * FROM Usuarios ORDER BY CODIGO"));
    q.exec();
    QList<QHash<QString, QVariant>> rows;
    while (q.next())
        rows.append(q.row());
    // The new rows take over only after the reading is complete, so an exception on the way leaves
    // the list and the grid as they were. They are in place before the grid changes, because its
    // row signals lead to loadRow, which reads rows_.
    rows_ = rows;
    model_->removeRows(0, model_->rowCount());
    int stand = rows_.isEmpty() ? -1 : 0;
    for (int i = 0; i < rows_.size(); ++i) {
        const QString code = rows_[i].value(QStringLiteral("CODIGO")).toString();
        model_->appendRow({ new QStandardItem(code), new QStandardItem(rows_[i].value(QStringLiteral("NOME")).toString()) });
        if (code == previous)
            stand = i;
    }
    setCurrentRow(stand);
}

// Returns -1 when no row is selected or the grid's row has no counterpart in rows_; callers test
// for it before indexing.
int TFRMREPARAMETRIZACAODOUSUARIO::currentRow() const
{
    const QModelIndex i = grid_->currentIndex();
    return i.isValid() && i.row() < rows_.size() ? i.row() : -1;
}

void TFRMREPARAMETRIZACAODOUSUARIO::setCurrentRow(int row)
{
    if (row >= 0 && row < rows_.size())
        grid_->setCurrentIndex(model_->index(row, 0));
    // Called directly as well, because the grid sends no signal when the row is already current,
    // and none sets the boxes for row -1.
    loadRow(row);
}

// Empty when no row is selected; SBALTERARClick treats that like a user who is no longer there.
QString TFRMREPARAMETRIZACAODOUSUARIO::selectedCode() const
{
    const int row = currentRow();
    return row < 0 ? QString() : rows_[row].value(QStringLiteral("CODIGO")).toString();
}

// Fills labels and boxes from rows_ without reading the database. A row outside the list empties
// them.
void TFRMREPARAMETRIZACAODOUSUARIO::loadRow(int row)
{
    const bool valid = row >= 0 && row < rows_.size();
    code_->setText(valid ? rows_[row].value(QStringLiteral("CODIGO")).toString() : QString());
    name_->setText(valid ? rows_[row].value(QStringLiteral("NOME")).toString() : QString());
    for (const Box& b : boxes_) {
        // A value other than "Sim" or "Não" shows an empty box.
        const QString value = valid ? rows_[row].value(QString::fromLatin1(b.right->column).toUpper()).toString() : QString();
        b.combo->setCurrentIndex(b.combo->findText(value));
    }
}

// Returns null for a column that is unknown or belongs to a right without a page.
QComboBox* TFRMREPARAMETRIZACAODOUSUARIO::box(const QString& column) const
{
    for (const Box& b : boxes_)
        if (same(b.right->column, column))
            return b.combo;
    return nullptr;
}

// ---------------------------------------------------------------- states

void TFRMREPARAMETRIZACAODOUSUARIO::DESABILITA(bool flag)
{
    // Contrary to what the name suggests, true enables the boxes and starts editing, and false
    // goes back to browsing.
    for (const Box& b : boxes_)
        b.combo->setEnabled(flag);
    confirma_->setEnabled(flag);
    // With the list hidden no other user can be picked while editing; a change of row would have
    // loadRow overwrite the boxes.
    grid_->setVisible(!flag);
    editing_ = flag;
}

void TFRMREPARAMETRIZACAODOUSUARIO::SBALTERARClick()
{
    // Only the master may edit the master's row. The refusal comes before DESABILITA, so the
    // window simply stays in browsing.
    const QString code = selectedCode();
    if (globals().USUARIO_ATUAL != QString::fromLatin1(shell::MASTER_USER) && code == QString::fromLatin1(shell::MASTER_USER)) {
        MENSAGEM(kInfo, MENSAGENS(26), QStringLiteral("MESTRE"));
        return;
    }
    QApplication::beep();
    DESABILITA(true);
    bool there = false;
    try {
        // The row is looked up again because rows_ may be out of date. A database error leaves
        // there at false and takes the same way as a deleted user.
        there = !code.isEmpty()
            && db_.scalar(QStringLiteral("SELECT CODIGO FROM Usuarios WHERE CODIGO = :C"), { { QStringLiteral(":C"), code } })
                   .isValid();
    } catch (const db::DbError&) {
    }
    if (!there) {
        // The user has gone since the list was read: read it again and stay browsing.
        QApplication::beep();
        if (!ABRE_TABELAS())
            MENSAGEM(kInfo, MENSAGENS(0), kUsersTable);
        DESABILITA(false);
        return;
    }
    confirma_->setEnabled(true);
    // With "Sair" off and Esc refused as well, an edit is brought to its end by Confirma, which
    // turns the button on again.
    sair_->setEnabled(false);
}

void TFRMREPARAMETRIZACAODOUSUARIO::BBNCONFIRMAClick()
{
    QApplication::beep();
    const int row = currentRow();
    db::Values values;
    // Takes every box, changed or not, including those on pages that were not opened.
    for (const Box& b : boxes_)
        values.append({ QString::fromLatin1(b.right->column), b.combo->currentText() });
    try {
        // Exactly one row must be updated: 0 means the user has been deleted. The throw leaves the
        // block before the commit, and a missing row is thus handled like a failed update. With
        // row at -1 no update is tried.
        db::Transaction tx(db_);
        // A user deleted meanwhile must not look as if his rights were stored.
        if (row < 0
            || db::updateRows(db_, QStringLiteral("Usuarios"), values, QStringLiteral("CODIGO = :CODIGO"),
                   { { QStringLiteral(":CODIGO"), selectedCode() } })
                != 1)
            throw db::DbError(QStringLiteral("Usuarios: user not found"));
        tx.commit();
    } catch (const db::DbError&) {
        MENSAGEM(kInfo, MENSAGENS(65), kUsersTable);
        // After a failure the window closes instead of staying in editing, so "Sair" need not be
        // enabled again on this path.
        DESABILITA(false);
        closeWindow();
        return;
    }
    // Brings the copy in memory up to what was committed; otherwise selecting another user and
    // coming back would show the old rights. row cannot be -1 here, since that case has thrown
    // above.
    for (const auto& [column, value] : values)
        rows_[row].insert(column.toUpper(), value);
    DESABILITA(false);
    sair_->setEnabled(true);
}

void TFRMREPARAMETRIZACAODOUSUARIO::BBNSAIRClick()
{
    closeWindow();
}

void TFRMREPARAMETRIZACAODOUSUARIO::closeWindow()
{
    // Set before done(), because reject and closeEvent let the closing through only with this
    // flag. It is not reset, so the closing cannot be refused halfway.
    closing_ = true;
    done(QDialog::Rejected);
}

void TFRMREPARAMETRIZACAODOUSUARIO::reject()
{
    // Esc does not close it: "Sair" does.
    if (closing_)
        QDialog::reject();
}

// Requests from the window system, such as Alt+F4, come in here and are dropped unless closeWindow
// has been called.
void TFRMREPARAMETRIZACAODOUSUARIO::closeEvent(QCloseEvent* event)
{
    if (!closing_) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// ---------------------------------------------------------------- pages

void TFRMREPARAMETRIZACAODOUSUARIO::showPage(int page)
{
    // -1 means no page: every frame and both panels are hidden. Otherwise one frame is visible,
    // and its panel with it, since a visible frame in a hidden panel would not appear.
    shown_ = page;
    for (int i = 0; i < pages_.size(); ++i)
        pages_[i].frame->setVisible(i == page);
    // The test for page >= 0 has to come first, as -1 must not be used as an index.
    panel2_->setVisible(page >= 0 && pages_[page].front);
    panel1_->setVisible(page >= 0 && !pages_[page].front);
}

QFrame* TFRMREPARAMETRIZACAODOUSUARIO::shownPage() const
{
    return shown_ >= 0 ? pages_[shown_].frame : nullptr;
}

// The page is named by its panel, such as "PNLSHOP"; an unknown name gives null.
QAbstractButton* TFRMREPARAMETRIZACAODOUSUARIO::returnButton(const QString& page) const
{
    for (const Page& p : pages_)
        if (p.panel == page)
            return p.back;
    return nullptr;
}

void TFRMREPARAMETRIZACAODOUSUARIO::setSubChoicesShown(bool shown)
{
    subChoices_->setVisible(shown);
    // Hiding the list also clears the choice in it, so that it reopens with none checked and no
    // choice claims a page that is not open.
    if (!shown)
        for (const Page& p : pages_)
            if (p.report)
                uncheck(p.button);
}

// Takes every choice by its object name and brings buttons, menus and pages in step.
// "RadioButton7" shows the back office menu, closes the report list and then calls itself with
// "RBCADASTRORETA", which opens that menu's first page. An unknown name changes nothing.
void TFRMREPARAMETRIZACAODOUSUARIO::choose(const QString& name)
{
    if (name == QLatin1String("RBPRINCIPAL") || name == QLatin1String("RadioButton7")) {
        const bool front = name == QLatin1String("RBPRINCIPAL");
        (front ? principal_ : retaguarda_)->setChecked(true);
        menuPrincipal_->setVisible(front);
        menuRetaguarda_->setVisible(!front);
        setSubChoicesShown(false);
        uncheck(relatorio_);
        choose(front ? QStringLiteral("RBCADASTROPRINC") : QStringLiteral("RBCADASTRORETA"));
        return;
    }
    if (name == QLatin1String("RBRELATORIO")) {
        relatorio_->setChecked(true);
        setSubChoicesShown(true);
        // "Relatórios" has no page of its own. A page of another choice is closed, while a report
        // page that is already open stays.
        if (shown_ >= 0 && !pages_[shown_].report)
            showPage(-1);
        return;
    }
    for (int i = 0; i < pages_.size(); ++i) {
        const Page& p = pages_[i];
        if (p.radio != name)
            continue;
        p.button->setChecked(true);
        // Another back office choice closes the report list. A report choice must leave it open,
        // since its own button is in that list.
        if (!p.front && !p.report) {
            setSubChoicesShown(false);
            uncheck(relatorio_);
        }
        showPage(i);
        return;
    }
}

void TFRMREPARAMETRIZACAODOUSUARIO::returnFromPage()
{
    if (shown_ < 0)
        return;
    // Done while shown_ still names the page, as showPage(-1) resets it. On a report page
    // "Relatórios" stays checked and its list stays open.
    uncheck(pages_[shown_].button);
    showPage(-1);
}

// ---------------------------------------------------------------- boxes

void TFRMREPARAMETRIZACAODOUSUARIO::toggle(int index)
{
    // Needs no test for editing: outside it the boxes are disabled, and Qt delivers no mouse
    // clicks to a disabled widget.
    QApplication::beep();
    QComboBox* combo = boxes_[index].combo;
    // "Sim" becomes "Não"; everything else, an empty box included, becomes "Sim".
    combo->setCurrentIndex(combo->findText(combo->currentText() == kSim ? kNao : kSim));
}

// Moves the focus on after Enter. The jumps are looked up first: C_BOLSISTA leads to C_REPASSE,
// and E_REPAGFUNCIONARIO leads to E_REAVALIACAO if the setting is "Sim" and to "Retorna" if it is
// not.
void TFRMREPARAMETRIZACAODOUSUARIO::enterFrom(int index)
{
    const Box& from = boxes_[index];
    const Page& page = pages_[from.page];
    const QString column = QString::fromLatin1(from.right->column);
    for (const EnterJump& j : kEnterJumps) {
        if (!same(j.from, column))
            continue;
        if (j.needsAvaliacao && !isSim(integracaoAvaliacao_))
            page.back->setFocus();
        else
            box(QString::fromLatin1(j.to))->setFocus();
        return;
    }
    // Without a jump the next right of the page follows, in the order of page.boxes. From the last
    // one, say position 4 of five, 4 + 1 is no longer below 5 and the focus goes to "Retorna".
    const int at = int(page.boxes.indexOf(index));
    if (at + 1 < page.boxes.size())
        boxes_[page.boxes[at + 1]].combo->setFocus();
    else
        page.back->setFocus();
}

bool TFRMREPARAMETRIZACAODOUSUARIO::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool insertOrDelete = key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete;
    // The list loses just Insert and Delete; arrows and the other keys still work in it.
    if (watched == grid_)
        return insertOrDelete;
    const auto it = boxIndex_.constFind(watched);
    if (it == boxIndex_.constEnd())
        return QDialog::eventFilter(watched, event);
    if (isEnter(*key)) {
        // Enter is swallowed once the focus has moved; passed on, it would reach the dialog's own
        // handling of the key.
        enterFrom(it.value());
        return true;
    }
    // A value is chosen from the list, by the arrow keys or by double click.
    if (insertOrDelete)
        return true;
    // Typed characters are swallowed because a combo box would select by first letter, "S" giving
    // "Sim". Keys without printable text, such as arrows and Tab, go on to the box.
    return !key->text().isEmpty() && key->text().at(0).isPrint();
}

} // namespace qv::frame
