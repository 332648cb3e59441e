/*
 * Lets the user gather inactive members in a second grid and bring them all back at once. The
 * first show opens the tables and creates the Reactivation object, whose presence then serves as
 * the sign that the window is ready. A member chosen through the search panel or list arrives in
 * collect, is read again from the database, added to the Reactivation and shown in the lower grid.
 * Confirma posts the whole batch and closes the window. Photos follow the current row and the
 * member last chosen.
 */
#include "members/reactivationwindow.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "members/dependantswindow.h"
#include "members/memberlistgrid.h"
#include "members/memberpick.h"
#include "members/membersearchpanel.h"
#include "platform/progress/progress.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::members {
namespace {

const QList<ui::GridColumn>& collectedColumns()
{
    // The field names are matched in showCollected, where any name other than MATRICULA, NOME and
    // REPASSE shows the return date. A new column therefore needs its own case there.
    static const QList<ui::GridColumn> columns = {
        { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA"), QString(), Qt::AlignCenter, 90 },
        { QStringLiteral("Nome"), QStringLiteral("NOME"), QString(), {}, 220 },
        { QStringLiteral("Cadastro"), QStringLiteral("DATA_CADASTRADO"), QString(), Qt::AlignCenter, 80 },
        { QStringLiteral("Fim de Repasse"), QStringLiteral("REPASSE"), QString(), Qt::AlignCenter, 110 },
    };
    return columns;
}

} // namespace

TFRMALUNOLIBERA::TFRMALUNOLIBERA(db::Connection& c, db::Connection* portal, const QString& receptionist, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
    , portal_(portal)
    , receptionist_(receptionist)
{
    setObjectName(QStringLiteral("TFRMALUNOLIBERA"));
    setWindowTitle(QStringLiteral("Ativar alunos"));
    resize(640, 520);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(6, 6, 6, 6);

    main->addWidget(new QLabel(QStringLiteral("Alunos inativos"), this));
    auto* top = new QHBoxLayout;
    grid_ = new MemberListGrid(db_, kInactiveMembers, QStringLiteral("Nome"), this);
    grid_->setObjectName(QStringLiteral("DBGALUNOS"));
    grid_->addDateColumn(QStringLiteral("Saída"), QStringLiteral("SAIDA"));
    grid_->addDateColumn(QStringLiteral("Fim de Repasse"), QStringLiteral("REPASSE"));
    top->addWidget(grid_, 1);
    top->addWidget(memberPhotoBox(this, QSize(110, 130), image_));
    main->addLayout(top, 3);

    main->addWidget(new QLabel(QStringLiteral("Alunos escolhidos a serem ativados"), this));
    collected_ = ui::readOnlyGrid(this, QStringLiteral("DBLIBERA"), collectedColumns(), model_);
    collected_->verticalHeader()->hide();
    collected_->horizontalHeader()->setStretchLastSection(false);
    // Section 1 is Nome, by its position in collectedColumns(). It takes the spare width, which is
    // why stretching of the last section is switched off.
    collected_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    main->addWidget(collected_, 2);

    auto* bottom = new QHBoxLayout;
    auto* group = new QGroupBox(QStringLiteral(" Aluno "), this);
    auto* groupLayout = new QHBoxLayout(group);
    groupLayout->setContentsMargins(4, 2, 4, 2);
    search_ = new MemberSearchPanel(db_, group);
    search_->setTable(kInactiveMembers);
    search_->setUnknownNumberRefusal(12, true);
    search_->hideReturn(); // Retorna below closes the window
    search_->edit()->setObjectName(QStringLiteral("EDTMATRICULA"));
    ui::upperCaseAsTyped(search_->edit());
    groupLayout->addWidget(search_);
    bottom->addWidget(group, 1);
    confirma_ = ui::glyphButton(this, QStringLiteral("BBNCONFIRMA"), QStringLiteral("Confirma"), QStyle::SP_DialogApplyButton);
    cancela_ = ui::glyphButton(this, QStringLiteral("BBNCANCELA"), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
    // Stays disabled until showCollected has put a member in the lower grid, so the button cannot
    // confirm an empty batch.
    confirma_->setEnabled(false);
    bottom->addWidget(confirma_);
    bottom->addWidget(cancela_);
    main->addLayout(bottom);

    followSearch(search_, grid_, this, [this](const QString& m) { collect(m); });
    // Connected to the selection model the grid has now; giving the grid another model later would
    // replace that object and lose the connection.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { MOSTRA_FOTO(); });
    connect(confirma_, &QToolButton::clicked, this, &TFRMALUNOLIBERA::BBNCONFIRMAClick);
    connect(cancela_, &QToolButton::clicked, this, &QDialog::reject);
}

TFRMALUNOLIBERA::~TFRMALUNOLIBERA() = default;

bool TFRMALUNOLIBERA::ABRE_TABELAS()
{
    return ui::openTables({ { kInactiveMembers,
                              [this] {
                                  // The settings are read once, here. The cash date, and with it
                                  // the return day and due day, stay fixed for as long as the
                                  // window lives, even past midnight.
                                  reactivation_
                                      = std::make_unique<Reactivation>(db_, ReactivationSettings::read(db_, receptionist_));
                                  // Must be read before showEvent passes numberFirst_ to the
                                  // search panel.
                                  numberFirst_ = settingsdata::setting(
                                      db_, settingsdata::ParameterTable::Sacvar, QStringLiteral("PROCURAMATRICULANOME"))
                                                     .isOn();
                                  grid_->toFirst();
                              } } },
        true);
}

void TFRMALUNOLIBERA::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A show event also comes when a hidden window is shown again. Stopping here keeps the members
    // already collected, which a second ABRE_TABELAS would discard with the old Reactivation.
    if (reactivation_)
        return;
    if (!ABRE_TABELAS()) {
        // Closing is put off through progress::later because the window is still in the middle of
        // its show event.
        progress::later(this, [this] { reject(); });
        return;
    }
    search_->open(numberFirst_);
    MOSTRA_FOTO();
}

void TFRMALUNOLIBERA::MOSTRA_FOTO()
{
    const QString m = grid_->currentNumber();
    // With no current member, as in an empty list, the picture is left as it was.
    if (!m.isEmpty())
        showMemberPhoto(db_, image_, m);
}

void TFRMALUNOLIBERA::collect(const QString& matricula)
{
    // Comes before the early returns, so the panel is told to stay open for the next member
    // whatever becomes of this one.
    search_->stayOpen();
    if (!reactivation_)
        return;
    if (matricula.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Nenhum alunos não ativo"));
        return;
    }
    std::optional<MemberRow> row;
    try {
        // A failed read and a member who is not in the list both leave row empty and end in the
        // same message; the failure is logged as well.
        row = MemberList(db_, kInactiveMembers).read(matricula);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    if (!row) {
        MENSAGEM(kInfo, MENSAGENS(64), kInactiveMembers);
        return;
    }
    // Shown before the duplicate test, so a member who was already collected still gets his photo
    // displayed.
    showMemberPhoto(db_, image_, matricula);
    if (!reactivation_->collect(*row)) {
        MENSAGEM(kInfo, MENSAGENS(14));
        return;
    }
    showCollected();
}

void TFRMALUNOLIBERA::showCollected()
{
    // The grid is rebuilt from collected() after each addition, in the order the members were
    // chosen. The posting itself works through them by number.
    model_->removeRows(0, model_->rowCount());
    for (const Returning& r : reactivation_->collected())
        model_->appendRow(ui::gridRow(collectedColumns(), [&](const QString& column) -> QVariant {
            if (column == QLatin1String("MATRICULA"))
                return r.matricula;
            if (column == QLatin1String("NOME"))
                return r.nome;
            // A null date gives an empty cell; 5 March 2024 appears as 05/03/2024.
            const QDate d = column == QLatin1String("REPASSE") ? r.REPASSE : r.DATA_CADASTRADO;
            return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        }));
    // Reached after a successful collect, so there is at least one member to confirm.
    confirma_->setEnabled(true);
}

void TFRMALUNOLIBERA::BBNCONFIRMAClick()
{
    // A named local, so it lasts until the method returns and covers the whole posting.
    const ui::HeldKeys held(this);
    // The result is not looked at, since the window closes either way. After a failure the
    // collected members go with the window and have to be chosen again.
    if (reactivation_)
        reactivation_->confirm(portal_);
    // Done or not, the window closes; a failure was told and changed nothing.
    progress::later(this, [this] { accept(); });
}

void registerReactivationWindow(ui::FunctionWindows& windows)
{
    // The lambda runs when a window is asked for, not at registration, so the portal connection
    // and the desk's receptionist are those of that moment.
    windows.add(QStringLiteral("TFRMALUNOLIBERA"),
        [](ui::WindowContext& c) { return new TFRMALUNOLIBERA(c.db, c.main.ADOConnectionMirrowick(), deskReceptionist()); });
}

} // namespace qv::members
