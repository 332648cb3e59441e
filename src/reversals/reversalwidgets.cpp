/*
 * Builds the screen parts shared by the receipt reversal windows and starts their member search.
 * The free functions create widgets and hand back plain pointers; widgets given a parent are owned
 * by it through Qt. A derived window fills the protected members of ReceiptReversalWindow with
 * these parts first and calls startSearching afterwards, since that dereferences the panel without
 * a check.
 */
#include "reversals/reversalwidgets.h"

#include "cashregister/cashwindow.h"
#include "core/exceptionlog.h"
#include "members/membersearchpanel.h"
#include "platform/db/dberror.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/helpwindow.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>

namespace qv::reversals {

ReversalSearch addReversalSearch(
    QWidget* owner, db::Connection& c, cashregister::ReceptionistEntry& receptionist, const QString& receptionistCaption)
{
    ReversalSearch s;
    // Constructing the layout on owner installs it there, so owner must not have a layout yet. The
    // caller adds its further rows to s.main, below the search group.
    s.main = new QVBoxLayout(owner);
    s.main->setContentsMargins(6, 6, 6, 6);
    s.main->addLayout(receptionist.build(owner, receptionistCaption));
    s.group = new QGroupBox(QStringLiteral("Aluno(a)"), owner);
    s.group->setObjectName(QStringLiteral("GBPESQUISA"));
    s.groupLayout = new QVBoxLayout(s.group);
    s.groupLayout->setContentsMargins(4, 2, 4, 4);
    s.panel = new members::MemberSearchPanel(c, s.group);
    s.panel->setTable(QStringLiteral("AlunosAtivos"));
    s.panel->setUnknownNumberRefusal(20, true);
    s.panel->hideReturn();
    s.groupLayout->addWidget(s.panel);
    s.main->addWidget(s.group);
    return s;
}

ReversalButtons addReversalButtons(QWidget* owner, QBoxLayout* into)
{
    ReversalButtons b;
    b.confirma
        = ui::glyphButton(owner, QStringLiteral("BBNCONFIRMA"), QStringLiteral("Confirma Estorno"), QStyle::SP_DialogApplyButton);
    b.cancela = ui::glyphButton(owner, QStringLiteral("BBNCANCELA"), QStringLiteral("Cancela"), QStyle::SP_DialogCancelButton);
    b.reemissao
        = ui::glyphButton(owner, QStringLiteral("BBNREEMISSAO"), QStringLiteral("Reemissão"), QStyle::SP_FileDialogDetailedView);
    b.ajuda = ui::glyphButton(owner, QStringLiteral("BBNAJUDA"), QStringLiteral("Ajuda"), QStyle::SP_DialogHelpButton);
    b.retorna = ui::glyphButton(owner, QStringLiteral("BBNRETORNA"), QStringLiteral("Sair"), QStyle::SP_DialogCloseButton);
    auto* actions = new QHBoxLayout;
    auto* others = new QHBoxLayout;
    for (QToolButton* button : { b.confirma, b.cancela, b.reemissao, b.ajuda, b.retorna }) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The caption passed to glyphButton is read back from the tool tip, so the text beside the
        // icon and the tool tip stay the same.
        button->setText(button->toolTip());
        (button == b.ajuda || button == b.retorna ? others : actions)->addWidget(button);
    }
    // Put in at position 0 after the buttons were added, the stretch takes the free width on the
    // left and pushes Ajuda and Sair to the right edge.
    others->insertStretch(0);
    into->addLayout(actions);
    into->addLayout(others);
    return b;
}

QTableWidget* readOnlyGrid(QWidget* parent, const QString& name, const QStringList& captions)
{
    auto* grid = new QTableWidget(0, int(captions.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(captions);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    // The hidden vertical header still sets the row height, so this applies to rows added later.
    grid->verticalHeader()->setDefaultSectionSize(20);
    return grid;
}

QTableWidgetItem* cell(const QString& text, bool right)
{
    // The item has no owner until the caller places it in a table with setItem.
    auto* item = new QTableWidgetItem(text);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

bool swallowedGridKey(const QKeyEvent& k)
{
    // Only tells which keys are meant; the caller has to drop the event itself.
    return k.key() == Qt::Key_Insert || k.key() == Qt::Key_Delete;
}

QLabel* valuePanel(QWidget* parent, const QString& name)
{
    auto* panel = new QLabel(parent);
    panel->setObjectName(name);
    panel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    return panel;
}

void showReversalHelp(QWidget* parent)
{
    ui::HelpWindow help(QStringLiteral("TFRMAJUDAESTORNO"), QStringLiteral("Ajuda - Reemissão / Estorno"),
        QStringLiteral("Reemissão / Estorno"),
        { QStringLiteral("Matrícula: procura o aluno pelo número da matrícula."),
            QStringLiteral("Nome: procura o aluno pelo nome."),
            QStringLiteral("Obs.: A REEMISSÃO ou o ESTORNO devera ser realizado no mesmo dia "),
            QStringLiteral("em que foi feito o recebimento.") },
        parent);
    help.exec();
}

// CustomizeWindowHint with only the title hint leaves a title bar without a close button, so the
// window is left through its own buttons.
ReceiptReversalWindow::ReceiptReversalWindow(ui::WindowContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , main_(context.main)
    , db_(context.db)
{
}

void ReceiptReversalWindow::startSearching(const std::function<void()>& first)
{
    // Search by number is the fallback when the setting can't be read. A database error is logged
    // and the window still opens; if it came from the setting, the receptionist is not opened
    // either.
    bool byNumber = true;
    try {
        byNumber
            = settingsdata::setting(db_, settingsdata::ParameterTable::Sacvar, QStringLiteral("PROCURAMATRICULANOME")).isOn();
        receptionist_.open(db_);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    panel_->open(byNumber);
    if (first)
        first();
    searching();
    // Focus is set last, because opening the panel, first and searching may each move it.
    if (receptionist_.on)
        receptionist_.edit->setFocus();
}

} // namespace qv::reversals
