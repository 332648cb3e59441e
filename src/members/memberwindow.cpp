/*
 * Runs the member window: browsing, inserting, changing and deleting members, and looking through
 * the inactive ones. The grid pages through list_, and row_ holds the whole member it stands on;
 * showRow draws row_ into the controls, and record() lays what was typed back over a copy of it.
 * Starting an insert, a change or a deletion first stores the earlier values, then sets the
 * buttons and enters a mode of modes_. Confirma packs record(), memberEdit_, suspension_ and those
 * earlier values into a MemberSave for confirmSave. Saving, cancelling and leaving the inactive
 * list meet in returnToIdle, which restores browsing. Enter walks the fields through chain_,
 * filled by chainFields.
 */
#include "members/memberwindow.h"

#include "members/cardswindow.h"
#include "members/classsearchbox.h"
#include "members/dependantswindow.h"
#include "members/reactivationwindow.h"

#include "cashregister/cashdesk.h"
#include "cashregister/operatorclosingwindow.h"
#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/routines.h"
#include "members/alunoscopy.h"
#include "members/membernumbers.h"
#include "members/membersave.h"
#include "members/membersearchpanel.h"
#include "members/photoarea.h"
#include "members/secondpage.h"
#include "members/suspensiongroup.h"
#include "members/visitorimport.h"
#include "members/visitorpanel.h"
#include "platform/ui/entry.h"
#include "platform/ui/frameservices.h"
#include "platform/ui/helpwindow.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/userstable.h"
#include "platform/ui/widgets.h"
#include "shell/accesslocal.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::members {
namespace {

// The first four captions also go to modes_ as the texts of its modes. The query and inactive
// captions belong to no mode, so they are set on the window directly, and returnToIdle puts the
// browsing caption back.
const QString kIdle = QStringLiteral("Alunos");
const QString kInsert = QStringLiteral("INCLUSÃO DE ALUNOS");
const QString kEdit = QStringLiteral("ALTERAÇÃO DE ALUNOS");
const QString kDelete = QStringLiteral("EXCLUSÃO DE ALUNOS");
const QString kQuery = QStringLiteral("CONSULTA DE ALUNOS");
const QString kInactive = QStringLiteral("ALUNOS INATIVOS");
const QString kReceipts = QStringLiteral("TFRMRECEBIMENTOS");
// How many rows the grid asks for at a time: standOn wants 20 before the member and 40 from him
// on, fetchMore 40 beyond the edge that was reached.
constexpr int kPage = 40;
// One of the blank forms dateEnter takes for an empty date. An edit that has its date mask but no
// digits gives "//" as its text, because Qt leaves the blanks out.
const QString kEmptyDate = QStringLiteral("  /  /    ");

// The panel itself counts as inside, which isAncestorOf alone would not say. A null widget, as
// when the focus came from nowhere, is outside.
bool isInside(const QWidget* w, const QWidget* panel)
{
    return w && (w == panel || panel->isAncestorOf(w));
}

// An empty date becomes a blank text and not a zero date; 15 March 2024 becomes "15/03/2024".
// record() and dateEnter parse this same format, so the three have to change together.
QString dateText(const QVariant& v)
{
    const QDate d = db::dateFromDatabase(v);
    return isEmptyDate(d) ? QString() : d.toString(QStringLiteral("dd/MM/yyyy"));
}

// A window can be opened from here once its class name is registered in FunctionWindows.
// ATIVA_BOTOES asks this to decide which toolbar buttons that name a window are enabled.
bool isBuilt(const QString& windowClass)
{
    return ui::FunctionWindows::global().find(windowClass) != nullptr;
}

} // namespace

// A tool has either a click handler or the class name of a window, and the other is null: the
// handler runs as a method of this window, the name goes to openFromToolbar. The order counts,
// because buildToolbar gives a button its place and its member pointer by index. A window name
// must match the registered one letter for letter, or the button stays disabled.
const TFRMALUNOS::Tool TFRMALUNOS::kTools[] = {
    { &TFRMALUNOS::SBINCLUIR, "SBINCLUIR", "Incluir", QStyle::SP_FileIcon, nullptr, &TFRMALUNOS::SBINCLUIRClick },
    { &TFRMALUNOS::SBALTERAR, "SBALTERAR", "Alterar", QStyle::SP_FileDialogDetailedView, nullptr, &TFRMALUNOS::SBALTERARClick },
    { &TFRMALUNOS::SBEXCLUIR, "SBEXCLUIR", "Excluir", QStyle::SP_TrashIcon, nullptr, &TFRMALUNOS::SBEXCLUIRClick },
    { &TFRMALUNOS::SBCONSULTAR, "SBCONSULTAR", "Consultar", QStyle::SP_FileDialogInfoView, "TFRMCONSULTAALUNOS", nullptr },
    { &TFRMALUNOS::SBPROCURA, "SBPROCURA", "Procura de Alunos", QStyle::SP_FileDialogContentsView, nullptr,
        &TFRMALUNOS::SBPROCURAClick },
    { &TFRMALUNOS::SBRECEBIMENTO, "SBRECEBIMENTO", "Recebimentos", QStyle::SP_DialogApplyButton, nullptr,
        &TFRMALUNOS::SBRECEBIMENTOClick },
    { &TFRMALUNOS::SBDEPENDENTE, "SBDEPENDENTE", "Dependentes", QStyle::SP_DirHomeIcon, "TFRMALUDEPEND", nullptr },
    { &TFRMALUNOS::SBCARTEIRA, "SBCARTEIRA", "Carteira do Aluno", QStyle::SP_DriveFDIcon, "TFRMALUNOCARTEIRA", nullptr },
    { &TFRMALUNOS::SBCONTRATO, "SBCONTRATO", "Contrato", QStyle::SP_FileDialogListView, "TFRMALUNOCONTRATO", nullptr },
    { &TFRMALUNOS::SBETIQUETA, "SBETIQUETA", "Etiquetas", QStyle::SP_FileLinkIcon, "TFRMALUNOETIQUETAS", nullptr },
    { &TFRMALUNOS::SBLIBERA, "SBLIBERA", "Ativar alunos", QStyle::SP_DialogYesButton, "TFRMALUNOLIBERA", nullptr },
    { &TFRMALUNOS::SBSAIDADEALUNOS, "SBSAIDADEALUNOS", "Inativar alunos", QStyle::SP_DialogNoButton, "TFRMSAIDAALUNOS", nullptr },
    { &TFRMALUNOS::SBCONSULTAALUNOINATIVO, "SBCONSULTAALUNOINATIVO", "Consulta de Aluno Inativo", QStyle::SP_DirClosedIcon,
        nullptr, &TFRMALUNOS::SBCONSULTAALUNOINATIVOClick },
    { &TFRMALUNOS::SBPRESENCA, "SBPRESENCA", "Presença de Alunos", QStyle::SP_DialogOkButton, "TFRMPRESENCA", nullptr },
    { &TFRMALUNOS::SBPRESENCATURMA, "SBPRESENCATURMA", "Presença de Alunos por Turma", QStyle::SP_DirOpenIcon,
        "TFRMPRESENCATURMA", nullptr },
    { &TFRMALUNOS::SBTURMAS, "SBTURMAS", "Pesquisa de Turmas", QStyle::SP_FileDialogStart, nullptr, &TFRMALUNOS::classSearch },
    { &TFRMALUNOS::SBIMPORTACAO_VISITANTE, "SBIMPORTACAO_VISITANTE", "Importação de Visitantes", QStyle::SP_ArrowDown, nullptr,
        &TFRMALUNOS::SBIMPORTACAO_VISITANTEClick },
    { &TFRMALUNOS::SBAJUDAALUNOS, "SBAJUDAALUNOS", "Ajuda", QStyle::SP_DialogHelpButton, "TFRMAJUDAALUNOS", nullptr },
    { &TFRMALUNOS::SBSAIR, "SBSAIR", "Sair", QStyle::SP_DialogCloseButton, nullptr, &TFRMALUNOS::closeWindow },
};

// The data edits of the first page, in the order they are made. The
// telephones show the area code in parentheses and a hyphen before the last
// four digits; the row keeps the digits.
const TFRMALUNOS::Field TFRMALUNOS::kFields[] = {
    { &TFRMALUNOS::DBEDTMATRICULA, "DBEDTMATRICULA", "MATRICULA", 10, "0123456789", false, "" },
    { &TFRMALUNOS::DBEDTNOME, "DBEDTNOME", "NOME", 35, "", false, "" },
    { &TFRMALUNOS::DBEDTSEXO, "DBEDTSEXO", "SEXO", 1, "MFmf ", false, "" },
    { &TFRMALUNOS::DBEDTCEP, "DBEDTCEP", "CEP", 9, "0123456789 -", false, "" },
    { &TFRMALUNOS::DBEDTENDERECO, "DBEDTENDERECO", "ENDERECO", 45, "", false, "" },
    { &TFRMALUNOS::DBEDTBAIRRO, "DBEDTBAIRRO", "BAIRRO", 20, "", false, "" },
    { &TFRMALUNOS::DBEDTCIDADE, "DBEDTCIDADE", "CIDADE", 20, "", false, "" },
    { &TFRMALUNOS::DBEDTDATA_NASCIMENTO, "DBEDTDATA_NASCIMENTO", "DATA_NASCIMENTO", 10, "0123456789 ", true, "" },
    { &TFRMALUNOS::DBEDTIDENTIDADE, "DBEDTIDENTIDADE", "IDENTIDADE", 15, "", false, "" },
    { &TFRMALUNOS::DBEDTCPF, "DBEDTCPF", "CPF", 15, "0123456789.-", false, "" },
    { &TFRMALUNOS::DBEDTTELEFONE, "DBEDTTELEFONE", "TELEFONE", 14, "0123456789", false, "(999)9999-9999;_" },
    { &TFRMALUNOS::DBEDTCELULAR, "DBEDTCELULAR", "TELEFONE_CELULAR", 14, "0123456789", false, "(999)99999-9999;_" },
    { &TFRMALUNOS::DBEDTRADIO, "DBEDTRADIO", "RADIO", 20, "0123456789 *", false, "" },
    { &TFRMALUNOS::DBEDTRESPONSAVEL, "DBEDTRESPONSAVEL", "RESPONSAVEL", 20, "", false, "" },
    { &TFRMALUNOS::DBEVALIDADE, "DBEVALIDADE", "VALIDADE_BOLSA", 10, "0123456789", true, "" },
    // The parents' panel.
    { &TFRMALUNOS::DBEDTPAI, "DBEDTPAI", "PAI", 30, "", false, "" },
    { &TFRMALUNOS::DBEDTPAI_NASCIMENTO, "DBEDTPAI_NASCIMENTO", "PAI_NASCIMENTO", 10, "0123456789", true, "" },
    { &TFRMALUNOS::DBEDTPAI_EMAIL, "DBEDTPAI_EMAIL", "PAI_EMAIL", 40, "", false, "" },
    { &TFRMALUNOS::DBEDTMAE, "DBEDTMAE", "MAE", 30, "", false, "" },
    { &TFRMALUNOS::DBEDTMAE_NASCIMENTO, "DBEDTMAE_NASCIMENTO", "MAE_NASCIMENTO", 10, "0123456789", true, "" },
    { &TFRMALUNOS::DBEDTMAE_EMAIL, "DBEDTMAE_EMAIL", "MAE_EMAIL", 40, "", false, "" },
};

// Builds the controls without reading the database; the tables are opened by ABRE_TABELAS when the
// window is first shown. buildWindow has to come before the calls on modes_ and proximo_, and
// before chainFields, which stores pointers to the controls it creates.
TFRMALUNOS::TFRMALUNOS(ui::WindowContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
    , db_(context.db)
    , controle_(db_, settingsdata::ParameterTable::Sacvar)
    , controle2_(db_, settingsdata::ParameterTable::Sacvar2)
    , list_(db_)
{
    setObjectName(QStringLiteral("TFRMALUNOS"));
    setWindowTitle(kIdle);
    // Its close box closes it as Sair does.
    setWindowFlags(Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The grid shows number and name; the member it stands on is read whole.
    list_.setColumns({ QStringLiteral("MATRICULA"), QStringLiteral("NOME") });
    modes_.setCaptions({ kIdle, kInsert, kEdit, kDelete });
    buildWindow();
    modes_.setActionsEnabled(false);
    proximo_->setEnabled(false);
    chainFields();
}

TFRMALUNOS::~TFRMALUNOS()
{
    // The application outlives the window: a focus change while its
    // controls go must not reach a window that is no longer whole.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
}

void TFRMALUNOS::buildToolbar()
{
    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("PNLALUNOS"));
    auto* bar = new QGridLayout(toolbar_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(1);
    QList<ui::BoundTool> bound;
    // The click handlers refer to entries of kTools, which is static and so outlives them. They
    // look up t.button when clicked, because the members it points to are filled in the loop
    // below, after the handlers are made.
    for (const Tool& t : kTools)
        bound.append({ t.name, t.hint, t.glyph, [this, &t] {
                          if (t.click)
                              (this->*t.click)();
                          else
                              openFromToolbar(this->*t.button, QString::fromLatin1(t.window));
                      } });
    QList<QWidget*> tools;
    for (QToolButton* b : ui::toolButtons(toolbar_, bound, ui::ToolCaption::TwoLines)) {
        // Two rows, so that the window keeps the width of the desk's screens.
        const int n = int(tools.size());
        // Ten tools to a row: index 3 goes to row 0, column 3, and index 12 to row 1, column 2.
        bar->addWidget(b, n / 10, n % 10);
        this->*kTools[n].button = b;
        tools.append(b);
    }
    modes_.setToolbar(tools);
    LBLRECEPCIONISTA = new QLabel(QStringLiteral("Recepcionista"), toolbar_);
    LBLRECEPCIONISTA->setObjectName(QStringLiteral("LBLRECEPCIONISTA"));
    recepcionista_ = new QLineEdit(toolbar_);
    recepcionista_->setObjectName(QStringLiteral("EDTRECEPCIONISTA"));
    recepcionista_->setMaxLength(2);
    recepcionista_->setFixedWidth(32);
    recepcionista_->installEventFilter(this);
    recepcionistaNome_ = new QLabel(toolbar_);
    recepcionistaNome_->setObjectName(QStringLiteral("LBLNOMERECEPCIONISTA"));
    auto* rec = new QHBoxLayout;
    rec->addWidget(LBLRECEPCIONISTA);
    rec->addWidget(recepcionista_);
    rec->addWidget(recepcionistaNome_);
    rec->addStretch(1);
    // The nineteen tools end at row 1, column 8, so the receptionist's box starts at column 9. One
    // more tool in kTools would land on this cell, and the box would have to move.
    bar->addLayout(rec, 1, 9, 1, 3);
}

void TFRMALUNOS::buildWindow()
{
    resize(607, 446);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    main->setSpacing(2);
    buildToolbar();
    main->addWidget(toolbar_);

    // The edits are made before anything is laid out, because the form, the address block, the
    // photo area and the parents' panel below use the pointers stored here. Being added to modes_,
    // they follow setFieldsEnabled; the event filter brings their keys to chain_.
    for (const Field& f : kFields) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(f.name));
        e->setMaxLength(f.maxLength);
        e->installEventFilter(this);
        this->*f.edit = e;
        modes_.addField(e);
    }
    for (QLineEdit* upper : { DBEDTNOME, DBEDTENDERECO, DBEDTBAIRRO, DBEDTCIDADE, DBEDTRESPONSAVEL, DBEDTSEXO })
        ui::upperCaseAsTyped(upper);
    estado_ = new QComboBox(this);
    estado_->setObjectName(QStringLiteral("DBCBESTADO"));
    estado_->addItems(AddressBlock::states(AddressBlock::States::WithoutPB));
    convenio_ = new QComboBox(this);
    convenio_->setObjectName(QStringLiteral("DBCBCONVENIO"));
    bolsista_ = new QCheckBox(QStringLiteral("Bolsista"), this);
    bolsista_->setObjectName(QStringLiteral("DBCBBOLSISTA"));
    for (QWidget* w : { static_cast<QWidget*>(estado_), static_cast<QWidget*>(convenio_), static_cast<QWidget*>(bolsista_) }) {
        w->installEventFilter(this);
        modes_.addField(w);
    }

    auto* form = new QGridLayout;
    form->setSpacing(2);
    auto put = [&](int r, int c, const QString& caption, QWidget* w, int span = 1) {
        auto* l = new QLabel(caption, this);
        form->addWidget(l, r * 2, c);
        form->addWidget(w, r * 2 + 1, c, 1, span);
    };
    put(0, 0, QStringLiteral("Matrícula"), DBEDTMATRICULA);
    put(0, 1, QStringLiteral("Nome"), DBEDTNOME, 3);
    put(0, 4, QStringLiteral("Sexo"), DBEDTSEXO);
    AddressBlock::lay(form, addressBoxes(), 1);
    put(2, 4, QStringLiteral("Nascimento"), DBEDTDATA_NASCIMENTO);
    put(3, 0, QStringLiteral("Identidade"), DBEDTIDENTIDADE);
    put(3, 1, QStringLiteral("CPF"), DBEDTCPF);
    put(3, 2, QStringLiteral("Telefone"), DBEDTTELEFONE);
    put(3, 3, QStringLiteral("Celular"), DBEDTCELULAR);
    put(3, 4, QStringLiteral("Rádio"), DBEDTRADIO);
    put(4, 0, QStringLiteral("Responsável"), DBEDTRESPONSAVEL, 2);
    Label15 = new QLabel(QStringLiteral("Convênio"), this);
    Label15->setObjectName(QStringLiteral("Label15"));
    Label15->installEventFilter(this);
    form->addWidget(Label15, 8, 2);
    form->addWidget(convenio_, 9, 2, 1, 2);
    auto* bolsa = new QHBoxLayout;
    bolsa->addWidget(bolsista_);
    bolsa->addWidget(DBEVALIDADE);
    form->addLayout(bolsa, 9, 4);
    // The cash date is handed over as a call and not as a value, since it is read in ABRE_TABELAS,
    // after this group has been built. The second call is the way on to the next page.
    suspensionGroup_ = new SuspensionGroup(
        db_, row_, suspension_, [this] { return PDatDataCaixa; }, [this] { proximo_->setFocus(); }, this);
    form->addWidget(suspensionGroup_, 10, 0, 1, 5);

    auto* middle = new QHBoxLayout;
    middle->addLayout(form, 1);
    auto* side = new QVBoxLayout;
    photoArea_ = new PhotoArea(db_, this);
    photoArea_->setNumberEdit(DBEDTMATRICULA);
    // The photo area gets the record through a call, so that it sees the fields as they stand when
    // it asks and not the row as it was last read.
    photoArea_->setRecord([this] { return record(); });
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("LBLSTATUS"));
    status_->setAlignment(Qt::AlignCenter);
    status_->hide();
    side->addWidget(photoArea_);
    side->addWidget(status_);
    side->addStretch(1);
    middle->addLayout(side);
    main->addLayout(middle);

    auto* actions = new QHBoxLayout;
    planLabel_ = new QLabel(this);
    planLabel_->setObjectName(QStringLiteral("LBLMENSALPLANO"));
    confirma_ = ui::glyphButton(this, QStringLiteral("BBNCONFIRMA"), QStringLiteral("Confirma"), QStyle::SP_DialogApplyButton);
    cancela_ = ui::glyphButton(this, QStringLiteral("BBNCANCELA"), QStringLiteral("Cancela"), QStyle::SP_DialogCancelButton);
    proximo_ = ui::glyphButton(this, QStringLiteral("BBNPROXIMO"), QStringLiteral("Próximo"), QStyle::SP_ArrowForward);
    cep_ = ui::glyphButton(this, QStringLiteral("PNLCEP"), QStringLiteral("CEP"), QStyle::SP_FileDialogContentsView);
    cep_->setText(QStringLiteral("CEP"));
    cep_->setEnabled(false);
    historicoButton_
        = ui::glyphButton(this, QStringLiteral("SBHISTORICO"), QStringLiteral("Histórico"), QStyle::SP_FileDialogDetailedView);
    historicoButton_->setText(QStringLiteral("Histórico"));
    historicoButton_->setEnabled(false);
    // Confirma and Cancela are switched together through modes_. Próximo is not among them, so the
    // places that start or end an edit set it themselves; a deletion leaves it disabled.
    modes_.setActions({ confirma_, cancela_ });
    modes_.addField(cep_);
    modes_.addField(historicoButton_);
    filiacaoButton_ = ui::glyphButton(this, QStringLiteral("SBFILIACAO"), QStringLiteral("Filiação"), QStyle::SP_DirHomeIcon);
    filiacaoButton_->setText(QStringLiteral("Filiação"));
    for (QToolButton* b : { historicoButton_, filiacaoButton_ })
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    actions->addWidget(planLabel_, 1);
    for (QToolButton* b : { historicoButton_, filiacaoButton_, confirma_, cancela_, proximo_, cep_ })
        actions->addWidget(b);
    main->addLayout(actions);

    // Both panels lie over the form while shown.
    historyPanel_ = new QFrame(this);
    historyPanel_->setObjectName(QStringLiteral("PNLHISTORICO"));
    static_cast<QFrame*>(historyPanel_)->setFrameShape(QFrame::Box);
    historyPanel_->setAutoFillBackground(true);
    auto* history = new QVBoxLayout(historyPanel_);
    history->addWidget(new QLabel(QStringLiteral("Histórico"), historyPanel_));
    historico_ = new QPlainTextEdit(historyPanel_);
    historico_->setObjectName(QStringLiteral("DBMEMOHISTORICO"));
    historico_->setToolTip(QStringLiteral("Duplo Click para fechar"));
    // A double click on a text edit reaches its viewport and not the edit itself, so the filter
    // has to sit there for eventFilter to see it.
    historico_->viewport()->installEventFilter(this);
    history->addWidget(historico_);
    historyPanel_->setGeometry(0, 192, 600, 170);
    historyPanel_->hide();

    parentsPanel_ = new QFrame(this);
    parentsPanel_->setObjectName(QStringLiteral("PNLFILIACAO"));
    static_cast<QFrame*>(parentsPanel_)->setFrameShape(QFrame::Box);
    parentsPanel_->setAutoFillBackground(true);
    auto* parents = new QGridLayout(parentsPanel_);
    const struct {
        const char* caption;
        QLineEdit* edit;
        int row, column, span;
    } parentFields[] = { { "Pai", DBEDTPAI, 0, 0, 2 }, { "Nascimento", DBEDTPAI_NASCIMENTO, 0, 2, 1 },
        { "E-mail", DBEDTPAI_EMAIL, 0, 3, 2 }, { "Mãe", DBEDTMAE, 2, 0, 2 }, { "Nascimento", DBEDTMAE_NASCIMENTO, 2, 2, 1 },
        { "E-mail", DBEDTMAE_EMAIL, 2, 3, 2 } };
    // The six edits already exist from the kFields loop. Moved into the panel, they are shown and
    // hidden with it, and isInside counts them as part of it when the focus moves.
    for (const auto& f : parentFields) {
        QLineEdit* e = f.edit;
        e->setParent(parentsPanel_);
        parents->addWidget(new QLabel(QString::fromUtf8(f.caption), parentsPanel_), f.row, f.column);
        parents->addWidget(e, f.row + 1, f.column, 1, f.span);
    }
    parentsPanel_->setGeometry(10, 192, 585, 110);
    parentsPanel_->hide();

    const QList<ui::GridColumn> gridColumns
        = { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA") }, { QStringLiteral("Nome"), QStringLiteral("NOME") } };
    grid_ = ui::readOnlyGrid(this, QStringLiteral("DBGALUNOS"), gridColumns, model_);
    grid_->setFixedHeight(99);
    grid_->installEventFilter(this);
    main->addWidget(grid_);

    homonymGrid_ = ui::readOnlyGrid(this, QStringLiteral("DBGHOMONIMOS"),
        { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA") }, { QStringLiteral("Nome"), QStringLiteral("NOME") },
            { QStringLiteral("Cadastro"), QStringLiteral("DATA_CADASTRADO") } },
        homonymModel_);
    // This grid is in no layout: showHomonymList gives it the place of the member list each time
    // it is shown.
    homonymGrid_->hide();

    search_ = new MemberSearchPanel(db_, this);
    search_->setGeometry(10, 42, 560, 40);
    importPanel_ = new VisitorImportPanel(db_, this);
    importPanel_->setGeometry(10, 42, 585, 300);

    connect(confirma_, &QToolButton::clicked, this, &TFRMALUNOS::BBNCONFIRMAClick);
    connect(cancela_, &QToolButton::clicked, this, &TFRMALUNOS::BBNCANCELAClick);
    connect(cep_, &QToolButton::clicked, this, &TFRMALUNOS::PNLCEPClick);
    connect(historicoButton_, &QToolButton::clicked, this, &TFRMALUNOS::SBHISTORICOClick);
    connect(filiacaoButton_, &QToolButton::clicked, this, &TFRMALUNOS::SBFILIACAOClick);
    connect(qApp, &QApplication::focusChanged, this, &TFRMALUNOS::panelFocusChanged);
    // The clicked signal comes from the user alone. With toggled, the setChecked in showRow would
    // run this as well and act on the validity while a member is merely being drawn.
    connect(bolsista_, &QCheckBox::clicked, this, [this] {
        // A click acts as Enter, in a change only.
        if (modes_.mode() == Mode::Edit)
            scholarshipChosen(true);
    });
    connect(proximo_, &QToolButton::clicked, this, &TFRMALUNOS::BBNPROXIMOClick);
    connect(importPanel_, &VisitorImportPanel::confirmed, this, &TFRMALUNOS::confirmImport);
    connect(importPanel_, &VisitorImportPanel::cancelled, this, &TFRMALUNOS::ATIVA_BOTOES);
    connect(photoArea_, &PhotoArea::clearRequested, this, &TFRMALUNOS::PNLLIMPAClick);
    // Filling the grid moves its current row too. While loadingGrid_ is set those moves are
    // ignored; otherwise members would be read that nobody chose, and standOn calls rowChanged
    // itself once the grid is complete.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        if (!loadingGrid_)
            rowChanged();
    });
    // Reaching either end of the bar fetches the next page on that side. Reloading the rows moves
    // the bar as well, hence the same guard as for the row, without which one fetch could start
    // another.
    connect(grid_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (loadingGrid_)
            return;
        if (v == grid_->verticalScrollBar()->maximum())
            fetchMore(true);
        else if (v == 0)
            fetchMore(false);
    });
    // The neighbours of a member differ between number order and name order, so the rows are read
    // again around the same member.
    connect(search_, &MemberSearchPanel::orderChanged, this, [this](MemberOrder order) {
        list_.setOrder(order);
        if (!row_.isEmpty())
            standOn(row_.value(QStringLiteral("MATRICULA")).toString());
    });
    connect(search_, &MemberSearchPanel::positioned, this, [this](const QString& m) {
        standOn(m);
        MATRICULA_ALUNO = m;
    });
    // A member chosen ends the search and gives the toolbar back. Not so among the inactive
    // members: ATIVA_BOTOES would clear CONSULTA_INATIVOS while list_ still reads the inactive
    // table. That state is left through returnToIdle, which resets both.
    connect(search_, &MemberSearchPanel::selected, this, [this](const QString& m) {
        standOn(m);
        MATRICULA_ALUNO = m;
        if (!CONSULTA_INATIVOS)
            ATIVA_BOTOES();
    });
    connect(search_, &MemberSearchPanel::returned, this, [this] {
        if (!CONSULTA_INATIVOS)
            ATIVA_BOTOES();
    });
    // A double click in the grid chooses the member it stands on, but it means something only
    // while the search panel is open.
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        if (!search_->isVisible())
            return;
        search_->hide();
        if (!CONSULTA_INATIVOS)
            ATIVA_BOTOES();
    });
    // The activated signal comes when the user picks an entry, not when showAgreement sets one, so
    // the pick acts as Enter in the field and drawing a member does not.
    connect(convenio_, &QComboBox::activated, this, [this] { chain_.enter(convenio_); });
}

// ---------------------------------------------------------------- opening

void TFRMALUNOS::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ui::openOnFirstShow(
        this, opened_,
        [this] {
            memberEdit_.VALOR_DINAMICO = Money();
            return ABRE_TABELAS();
        },
        false, [this] { closeWindow(); });
}

// Returns false when a table cannot be opened, or when there is no activity or no fee to give a
// member. The tables are opened first; the second pass loads what the window keeps from them.
bool TFRMALUNOS::ABRE_TABELAS()
{
    const auto s = [](const char* t) { return QString::fromLatin1(t); };
    if (!ui::openTables(db_,
            { { s("Caixa"), s("CAIXA") }, { s("MatriculaSequencial"), s("MatriculaSequencial") },
                { s("Convenio"), s("Convenio") }, { s("Usuarios"), s("Usuarios") }, { s("AlunosAtivos"), s("AlunosAtivos") },
                { s("Mensalidades"), s("Mensalidades") }, { s("Atividades"), s("Atividades") }, { s("Planos"), s("Planos") },
                { s("Sacvar"), s("Controle") }, { s("Sacvar2"), s("Controle2") },
                { s("PlanoMensalidade"), s("PlanoMensalidade") }, { s("Turma"), s("Turma") },
                { s("Operadores"), s("Operadores") }, { s("AlunosInativos"), s("AlunosInativos") },
                { s("AlunosExcluidos"), s("AlunosExcluidos") } }))
        return false;
    // Members are written with an activity and a fee to choose from.
    bool catalogues = false;
    // The order matters. The settings come first, because the list's order is read from them. The
    // cash date and the agreements come before AlunosAtivos, because standing on the first member
    // leads through rowChanged to showAgreement and showSituation, which use them.
    if (!ui::openTables({
            { s("Controle"), [this] { controle_.open(); } },
            { s("Controle2"), [this] { controle2_.open(); } },
            { s("CAIXA"), [this] { PDatDataCaixa = cashregister::memberCashDate(db_); } },
            { s("Convenio"),
                [this] {
                    agreements_ = agreementItems(db_);
                    convenio_->clear();
                    convenio_->addItems(agreements_);
                } },
            { s("AlunosAtivos"),
                [this] {
                    list_.setOrder(
                        controle_.isOn(QStringLiteral("PROCURAMATRICULANOME")) ? MemberOrder::Number : MemberOrder::Name);
                    if (const auto first = list_.first())
                        standOn(*first);
                } },
            { s("Atividades"),
                [this, &catalogues] {
                    // One row is enough in each of the two tables, so a single code is asked of
                    // each. If either is empty the window says so and does not open.
                    catalogues = db_.scalar(QStringLiteral("SELECT CODIGO FROM Atividades") + db_.dialect().limit(1)).isValid()
                        && db_.scalar(QStringLiteral("SELECT CODIGO FROM Mensalidades") + db_.dialect().limit(1)).isValid();
                } },
        }))
        return false;
    if (!catalogues) {
        MENSAGEM(kInfo, MENSAGENS(24));
        return false;
    }
    SBCARTEIRA->setToolTip(QStringLiteral("Carteira - ") + controle_.text(QStringLiteral("CARTEIRATIPO")));
    status_->setVisible(controle2_.isOn(QStringLiteral("STATUS_CADASTRO")));
    receptionistControl_ = controle2_.isOn(QStringLiteral("CONTROLEPORRECEPCIONISTA"));
    setFieldsEnabled(false);
    ATIVA_BOTOES();
    showAgreement();
    if (!receptionistControl_) {
        recepcionista_->hide();
        LBLRECEPCIONISTA->hide();
    } else {
        // This has to follow ATIVA_BOTOES above, which turns the tools on. They come back when
        // EDTRECEPCIONISTAKeyPress finds the code typed and calls ATIVA_BOTOES again.
        DESATIVA_BOTOES();
        SBPROCURA->setEnabled(false);
        // Until a receptionist is known the window can only be left.
        SBSAIR->setEnabled(true);
        recepcionista_->setFocus();
    }
    return true;
}

void TFRMALUNOS::closeWindow()
{
    // A second request to close, made while the first is under way, does nothing. The flag also
    // tells openFromToolbar and panelFocusChanged to leave the controls alone.
    if (closing_)
        return;
    closing_ = true;
    ui::closeWithHost(this);
}

void TFRMALUNOS::closeEvent(QCloseEvent* event)
{
    // Set here too, for a close that does not come through closeWindow. The two settings tables
    // opened by ABRE_TABELAS are closed with the window.
    closing_ = true;
    controle_.close();
    controle2_.close();
    event->accept();
}

// ---------------------------------------------------------------- buttons

void TFRMALUNOS::ATIVA_BOTOES()
{
    // Everything is turned on first and then narrowed: tools that name a window need it
    // registered, and the receipts button has its own conditions. The other way round, the first
    // call would undo the rest.
    modes_.setToolbarEnabled(true);
    for (const Tool& t : kTools)
        if (t.window)
            (this->*t.button)->setEnabled(isBuilt(QString::fromLatin1(t.window)));
    refreshReceiptsButton();
    FOTO_AUTOMATICA = true;
    // Only the flag is reset here, not the table list_ reads. Coming from the inactive members,
    // returnToIdle has to be the way, as it switches the table back before it calls this.
    CONSULTA_INATIVOS = false;
    // The full height of the list while browsing; a change or a deletion lowers it to 80.
    grid_->setFixedHeight(99);
    showSituation();
}

void TFRMALUNOS::DESATIVA_BOTOES()
{
    if (!CONSULTA_INATIVOS) {
        modes_.setToolbarEnabled(false);
        return;
    }
    // The search stays as it is while the inactive members are looked through.
    for (const Tool& t : kTools)
        if (this->*t.button != SBPROCURA)
            (this->*t.button)->setEnabled(false);
}

// The button needs four things at once: an open register, no edit waiting for Confirma, a
// registered receipts window and no confirmed operator closing. A database error counts as a
// closed register. Since confirma_ is asked, returnToIdle disables the actions before the buttons
// are refreshed; otherwise receipts would stay off after a save.
void TFRMALUNOS::refreshReceiptsButton()
{
    QToolButton* b = SBRECEBIMENTO;
    bool open = false;
    {
        ui::WaitCursor hourglass;
        try {
            open = cashregister::registerOpen(db_, globals().NUMERO_PDR);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
    }
    b->setEnabled(open && !confirma_->isEnabled() && isBuilt(kReceipts) && !cashregister::operatorClosingConfirmed());
}

// Returns false for a class that is not registered. The factory's window belongs to this method:
// exec holds until the dialog is closed, and then the window is deleted. A widget that is not a
// QDialog is not run.
bool TFRMALUNOS::openModal(const QString& windowClass)
{
    const ui::WindowFactory* factory = ui::FunctionWindows::global().find(windowClass);
    if (!factory)
        return false;
    QWidget* w = (*factory)(context_);
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->exec();
    delete w;
    return true;
}

void TFRMALUNOS::openFromToolbar(QToolButton* button, const QString& window)
{
    if (button == SBCONSULTAR)
        setWindowTitle(kQuery);
    // The cash desk may have moved on meanwhile (another window closed
    // the operator): these windows open with the receipts button as it is now.
    if (button == SBCONSULTAR || button == SBETIQUETA || button == SBCARTEIRA || button == SBLIBERA)
        refreshReceiptsButton();
    search_->hide();
    // While the dialog runs, events go on and this window itself may be closed or destroyed. The
    // guarded pointer turns null in that case, and nothing of the window is touched afterwards.
    const QPointer<TFRMALUNOS> self(this);
    openModal(window);
    if (!self || closing_)
        return;
    // The exit pass may have moved members out of the list.
    if (button == SBSAIDADEALUNOS)
        returnToIdle(row_.value(QStringLiteral("MATRICULA")).toString());
}

void TFRMALUNOS::EDTRECEPCIONISTAKeyPress()
{
    // The earlier receptionist is forgotten before the look-up, so a code that is not found leaves
    // nobody in charge. A database error ends as a code not found: the message, an empty box and
    // the focus back in it.
    RECEPCIONISTA_CODIGO.clear();
    RECEPCIONISTA_NOME.clear();
    recepcionistaNome_->clear();
    std::optional<Receptionist> r;
    try {
        r = findReceptionist(db_, recepcionista_->text());
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    if (!r) {
        MENSAGEM(kInfo, MENSAGENS(8), QStringLiteral("Operador - Recepcionista"));
        recepcionista_->clear();
        recepcionista_->setFocus();
        return;
    }
    RECEPCIONISTA_CODIGO = r->code;
    RECEPCIONISTA_NOME = r->name;
    recepcionista_->setText(r->code);
    recepcionistaNome_->setText(r->name);
    // Lifts the lock ABRE_TABELAS put on the toolbar for want of a receptionist.
    ATIVA_BOTOES();
    SBINCLUIR->setFocus();
}

// ---------------------------------------------------------------- the list

void TFRMALUNOS::standOn(const QString& matricula)
{
    try {
        // Held until the rows and the current index are in place, and released in the error path
        // as well: left set, it would make the window ignore later moves in the grid.
        loadingGrid_ = true;
        QList<MemberRow> rows = list_.before(matricula, kPage / 2);
        // The rows before the member come nearest first, so they are turned round to stand in list
        // order above him.
        std::reverse(rows.begin(), rows.end());
        // The index the member should get: with 20 rows before him he is row 20, because the rows
        // after are asked for with himself as the first. With 3 before him he is row 3.
        const int at = int(rows.size());
        rows += list_.after(matricula, kPage, true);
        gridRows_ = rows;
        reloadGrid();
        // The member may no longer be in the table, and then another row stands at that index or
        // none does. The grid goes to the top of what was read instead.
        const bool found = at < gridRows_.size() && gridRows_.at(at).value(QStringLiteral("MATRICULA")).toString() == matricula;
        grid_->setCurrentIndex(model_->index(found ? at : 0, 0));
        grid_->scrollTo(grid_->currentIndex(), QAbstractItemView::PositionAtCenter);
        loadingGrid_ = false;
    } catch (const db::DbError& e) {
        loadingGrid_ = false;
        ui::tableFailed(e, list_.table());
        return;
    }
    // The guard swallowed the grid's own signal, so the member now current is read and drawn by
    // this call.
    rowChanged();
}

// Rebuilds the model from gridRows_ row for row. rowChanged and fetchMore rely on a grid row
// having the same index in both, so the two may not be sorted or filtered apart.
void TFRMALUNOS::reloadGrid()
{
    model_->removeRows(0, model_->rowCount());
    const QList<ui::GridColumn> columns
        = { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA") }, { QStringLiteral("Nome"), QStringLiteral("NOME") } };
    for (const MemberRow& r : gridRows_)
        model_->appendRow(ui::gridRow(columns, [&r](const QString& c) { return r.value(c); }));
    grid_->horizontalHeader()->setStretchLastSection(true);
}

void TFRMALUNOS::fetchMore(bool forward)
{
    if (gridRows_.isEmpty())
        return;
    // The page is asked for from the outermost row loaded, without that row itself, so no member
    // appears twice where the pages meet.
    const QString edge = (forward ? gridRows_.last() : gridRows_.first()).value(QStringLiteral("MATRICULA")).toString();
    const QString current = row_.value(QStringLiteral("MATRICULA")).toString();
    try {
        QList<MemberRow> more = forward ? list_.after(edge, kPage) : list_.before(edge, kPage);
        if (more.isEmpty())
            return;
        if (forward) {
            gridRows_ += more;
        } else {
            std::reverse(more.begin(), more.end());
            gridRows_ = more + gridRows_;
        }
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return;
    }
    loadingGrid_ = true;
    reloadGrid();
    // Rows put in front move the current member down: after a full page of 40, row 5 is row 45. He
    // is found again by number, and since row_ is still his, nothing is read again.
    for (int i = 0; i < gridRows_.size(); ++i)
        if (gridRows_.at(i).value(QStringLiteral("MATRICULA")).toString() == current)
            grid_->setCurrentIndex(model_->index(i, 0));
    loadingGrid_ = false;
}

void TFRMALUNOS::rowChanged()
{
    const int r = grid_->currentIndex().row();
    // An empty list, or a current index that is gone while the rows are replaced, leaves an empty
    // row_. The button handlers test for that before they start on a member.
    if (r < 0 || r >= gridRows_.size()) {
        row_.clear();
        showRow(row_);
        return;
    }
    try {
        // The grid carries number and name, so the whole row is read here from the table list_
        // stands on. A member removed since the page was read gives an empty row, not an error.
        row_ = list_.read(gridRows_.at(r).value(QStringLiteral("MATRICULA")).toString()).value_or(MemberRow());
        takeOpenSuspension(db_, row_);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        row_.clear();
    }
    showRow(row_);
    // The fee shown is the one of the member being edited: none while browsing.
    planLabel_->clear();
    showAgreement();
    // Off during an insert, a change or a deletion, so that the photo being edited is not replaced
    // by the stored one.
    if (FOTO_AUTOMATICA) {
        photoArea_->MOSTRA_FOTO(row_.value(QStringLiteral("MATRICULA")).toString());
        showSituation();
    }
}

// Draws what the controls hold of a row. The agreement is not included: it needs the list of
// agreements, and callers draw it through showAgreement.
void TFRMALUNOS::showRow(const MemberRow& row)
{
    for (const Field& f : kFields) {
        QLineEdit* e = this->*f.edit;
        const QVariant v = row.value(QString::fromLatin1(f.column));
        // The mask has to be in place before the text. Under the telephone's mask the stored
        // digits 02122223333 show as (021)2222-3333. Dates get an empty mask, so that one not
        // given is blank and shows no slashes; fieldKey adds the date mask when typing begins.
        e->setInputMask(QString::fromLatin1(f.mask));
        e->setText(f.date ? dateText(v) : v.toString());
    }
    estado_->setCurrentText(row.value(QStringLiteral("ESTADO")).toString());
    bolsista_->setChecked(row.value(QStringLiteral("BOLSISTA")).toInt() != 0);
    historico_->setPlainText(row.value(QStringLiteral("HISTORICO")).toString());
    suspensionGroup_->showRow();
}

MemberRow TFRMALUNOS::record() const
{
    // Starts from row_, so columns without a control here, such as the joining date or the due
    // day, pass through unchanged. A value set in row_ for a column that has a control is
    // overwritten below by what the control shows.
    MemberRow r = row_;
    for (const Field& f : kFields) {
        const QString column = QString::fromLatin1(f.column);
        const QString text = (this->*f.edit)->text();
        if (f.date) {
            // A date that is incomplete or does not exist, such as 31/02/2024, becomes null.
            const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
            r.insert(column, d.isValid() ? QVariant(d) : QVariant());
        } else if (*f.mask) {
            // The way back from the mask: (021)2222-3333 is stored as 02122223333.
            r.insert(column, QString(text).remove(u'(').remove(u')').remove(u'-'));
        } else {
            r.insert(column, text);
        }
    }
    r.insert(QStringLiteral("ESTADO"), estado_->currentText());
    // The box shows code and name joined by a hyphen, and the row keeps the code: "99-SEM
    // CONVÊNIO" gives "99".
    r.insert(QStringLiteral("CONVENIO"), convenio_->currentText().section(u'-', 0, 0));
    r.insert(QStringLiteral("BOLSISTA"), bolsista_->isChecked() ? 1 : 0);
    // An empty memo leaves a history that was never written as it was.
    const QString history = historico_->toPlainText();
    if (!history.isEmpty() || !r.value(QStringLiteral("HISTORICO")).isNull())
        r.insert(QStringLiteral("HISTORICO"), history);
    suspensionGroup_->writeInto(r);
    return r;
}

void TFRMALUNOS::showAgreement()
{
    // When agreementShown has nothing for the member's code, the box stays as it was. A text that
    // is not among the entries is added first, because setCurrentText on a box that cannot be
    // typed in ignores a text it does not hold.
    if (const auto shown = agreementShown(agreements_, row_.value(QStringLiteral("CONVENIO")).toString())) {
        if (convenio_->findText(*shown) < 0)
            convenio_->addItem(*shown);
        convenio_->setCurrentText(*shown);
    }
}

void TFRMALUNOS::showSituation()
{
    // The label also counts as not visible while the whole window is off the screen, as during
    // opening, so the setting is asked before giving up.
    if (!status_->isVisible() && !controle2_.isOn(QStringLiteral("STATUS_CADASTRO")))
        return;
    if (row_.isEmpty()) {
        status_->clear();
        return;
    }
    try {
        const MemberSituation s = memberSituation(db_, row_, PDatDataCaixa);
        status_->setText(situationText(s));
        const QString colour = s == MemberSituation::Gympass ? QStringLiteral("#800000")
            : s == MemberSituation::Adimplente               ? QStringLiteral("#008000")
                                                             : QStringLiteral("#ff0000");
        status_->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(colour));
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
}

void TFRMALUNOS::Mostra_Plano_Mensalidade()
{
    try {
        // The plan and the fee come from memberEdit_ and not from row_, so the label follows a
        // choice made on the second page before it is saved. If nothing is found, the label is
        // blank.
        planLabel_->setText(planOrFeeLabel(db_, memberEdit_.PLANO_ALUNO, memberEdit_.MENSALIDADE_ALUNO).value_or(QString()));
    } catch (const db::DbError& e) {
        planLabel_->clear();
        exceptionlog::append(e.message());
    }
}

void TFRMALUNOS::BBNPROXIMOClick()
{
    // Activities picked but not confirmed on an earlier visit are dropped, so the page starts its
    // list afresh; confirmed ones stay.
    if (!memberEdit_.ATIVIDADES_CONFIRMADAS)
        memberEdit_.LBCONFIRMADO.clear();
    memberEdit_.ATIVIDADES_EXIBIDAS = false;
    // The page is made on the first visit and used again on later ones. BBNCONFIRMAClick discards
    // it when a save ends at rest, and the next visit then builds a new one.
    if (!secondPage_)
        secondPage_ = new TFRMALUNOSPROXIMO(db_, row_, memberEdit_, this);
    memberEdit_.secondPageVisited = true;
    secondPage_->prepare(windowTitle(), CONSULTA_INATIVOS);
    const int outcome = secondPage_->exec();
    // A checked page leads to Confirma, a page that was only read to Cancela. Any other outcome
    // leaves the focus where it is.
    if (outcome == TFRMALUNOSPROXIMO::Checked) {
        Mostra_Plano_Mensalidade();
        confirma_->setFocus();
    } else if (outcome == TFRMALUNOSPROXIMO::ReadOnly) {
        cancela_->setFocus();
    }
}

// ---------------------------------------------------------------- modes

// The caption tells the mode; the photo no longer follows the row.
void TFRMALUNOS::enterMode(Mode mode)
{
    modes_.enter(mode);
    FOTO_AUTOMATICA = false;
}

void TFRMALUNOS::setCaption(const QString& caption)
{
    // For the inactive members, who are looked through without a mode of modes_. The photo stops
    // following the rows until a search, or the return to browsing, turns that on again.
    setWindowTitle(caption);
    FOTO_AUTOMATICA = false;
}

void TFRMALUNOS::setFieldsEnabled(bool enabled)
{
    modes_.setFieldsEnabled(enabled);
    cep_->setStyleSheet(enabled ? QStringLiteral("background-color: orange;") : QString());
    historico_->setReadOnly(!enabled);
    // The opposite of the fields: while a member is being typed the grid is off, since moving to
    // another row would replace row_ under the edit.
    grid_->setEnabled(!enabled);
    suspensionGroup_->setEditing(enabled);
    // Must come last. The scholarship box and its validity are fields of modes_ too, and the first
    // call has just enabled them whatever the user's right.
    applyScholarshipRight(enabled);
}

// The scholarship box and its validity follow the user's right; the
// validity is typed only for a scholarship holder.
void TFRMALUNOS::applyScholarshipRight(bool editing)
{
    // The right is read again whenever editing starts, and it stays denied if it cannot be read.
    bool allowed = false;
    if (editing) {
        try {
            allowed = !isNao(currentUserRights(db_, { QStringLiteral("C_BOLSISTA") }).value(QStringLiteral("C_BOLSISTA")));
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
    }
    bolsista_->setEnabled(allowed);
    DBEVALIDADE->setEnabled(allowed);
}

void TFRMALUNOS::scholarshipChosen(bool moveFocus)
{
    QLineEdit* validity = DBEVALIDADE;
    if (bolsista_->isChecked()) {
        validity->setEnabled(true);
        if (moveFocus)
            validity->setFocus();
        return;
    }
    // The mask goes before the text; cleared under its mask, the edit would still hold the two
    // slashes. Both are removed so that record() finds no date for a member without a scholarship.
    validity->setInputMask(QString());
    validity->clear();
    validity->setEnabled(false);
    // The focus moves when the box is clicked. Coming from Enter or from the focus leaving the
    // box, the caller passes false, because the next field is already decided there.
    if (moveFocus && convenio_->isEnabled())
        convenio_->setFocus();
}

// ---------------------------------------------------------------- panels

void TFRMALUNOS::SBHISTORICOClick()
{
    togglePanel(historyPanel_, historico_);
}

void TFRMALUNOS::SBFILIACAOClick()
{
    togglePanel(parentsPanel_, DBEDTPAI);
}

void TFRMALUNOS::togglePanel(QWidget* panel, QWidget* first)
{
    if (panel->isVisible()) {
        panel->hide();
        return;
    }
    panel->show();
    panel->raise();
    // While browsing, the fields of the parents' panel are disabled. The panel still opens for
    // reading, but the focus stays where it was.
    if (first->isEnabled())
        first->setFocus();
}

void TFRMALUNOS::hidePanels()
{
    historyPanel_->hide();
    parentsPanel_->hide();
}

// A panel hides when the focus leaves it for another control of this window
// (a message box meanwhile does not count); the parents' panel hands the
// focus to the identity.
void TFRMALUNOS::panelFocusChanged(QWidget* old, QWidget* now)
{
    if (!now || now->window() != window() || closing_)
        return;
    // Both ends of the move are tested: going from one field of the panel to another keeps it
    // open, and so does a focus that was outside it all along, as when the panel opened without
    // taking it.
    if (historyPanel_->isVisible() && isInside(old, historyPanel_) && !isInside(now, historyPanel_))
        historyPanel_->hide();
    if (parentsPanel_->isVisible() && isInside(old, parentsPanel_) && !isInside(now, parentsPanel_))
        leaveParents();
}

void TFRMALUNOS::leaveParents()
{
    // Hidden before the focus moves, so that panelFocusChanged, which the move sets off, finds no
    // open panel to leave a second time.
    parentsPanel_->hide();
    if (DBEDTIDENTIDADE->isEnabled())
        DBEDTIDENTIDADE->setFocus();
}

// Esc leaves a panel shown over the fields as leaving its fields does.
void TFRMALUNOS::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (parentsPanel_->isVisible()) {
            leaveParents();
            return;
        }
        if (historyPanel_->isVisible()) {
            historyPanel_->hide();
            if (DBEDTIDENTIDADE->isEnabled())
                DBEDTIDENTIDADE->setFocus();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// Starts a new member. State and city are taken over from the member shown, and the next number is
// read before the window changes mode: if that fails, a message is given and browsing goes on. A
// visitor chosen in confirmImport waits in visitor_ and is laid over the defaults at the end.
void TFRMALUNOS::SBINCLUIRClick()
{
    list_.setOrder(MemberOrder::Number);
    const QString estado = row_.value(QStringLiteral("ESTADO")).toString();
    const QString cidade = row_.value(QStringLiteral("CIDADE")).toString();
    memberEdit_ = MemberEdit();
    MATRICULA_ALUNO.clear();
    QString proposed;
    try {
        proposed = proposedMemberNumber(db_);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        MENSAGEM(kInfo, MENSAGENS(0), QStringLiteral("Alunos"));
        return;
    }
    const bool automatic = controle_.isOn(QStringLiteral("CODIGOSEQ"));
    // With automatic numbers the proposal is put in the edit and locked, so nothing needs
    // remembering. Otherwise it is kept for numberEntered, which offers it when the number typed
    // is already taken.
    pSTR_UTLIMAMATRICULA = automatic ? QString() : proposed;
    SAIDA_ANTERIOR = QDate();
    ARMARIO_ANTERIOR.clear();
    BOLSISTA_ANTERIOR = false;
    suspension_ = SuspensionEdit();
    modes_.setActionsEnabled(true);
    proximo_->setEnabled(true);
    setFieldsEnabled(true);
    DESATIVA_BOTOES();
    enterMode(Mode::Insert);

    row_.clear();
    showRow(row_);
    // From here on defaults go to two places. A column without a control on this page is set in
    // row_, from where record() copies it. State, city and telephones are set in their controls,
    // because record() reads those and would overwrite the row's value.
    row_.insert(QStringLiteral("BOLSISTA"), 0);
    estado_->setCurrentText(estado);
    DBEDTCIDADE->setText(cidade);
    DBEDTTELEFONE->setText(QStringLiteral("021"));
    DBEDTCELULAR->setText(QStringLiteral("021"));
    const int fixedDay = controle_.setting(QStringLiteral("VENCIMENTOFIXO")).integer();
    // A fixed due day of 10 gives every new member day 10. With a setting of 0 the due day is the
    // day of the month today, so one registered on the 17th is due on the 17th.
    row_.insert(QStringLiteral("DIA_VENCIMENTO"), fixedDay >= 1 ? fixedDay : Clock::today().day());
    row_.insert(QStringLiteral("TELEFONECOM"), QStringLiteral("021        "));
    row_.insert(QStringLiteral("BLOQUEIA_ROLETA"), 0);
    row_.insert(QStringLiteral("DATA_CADASTRADO"), PDatDataCaixa);
    row_.insert(QStringLiteral("DATA_INCLUSAO"), PDatDataCaixa);
    row_.insert(QStringLiteral("NFC"), 0);
    row_.insert(QStringLiteral("DESCONTO"), 0);
    // Either the receptionist or the user is recorded as the one who registered the member,
    // depending on the setting read in ABRE_TABELAS.
    if (receptionistControl_)
        row_.insert(QStringLiteral("RECEPCIONISTA"), recepcionista_->text());
    else
        row_.insert(QStringLiteral("USUARIO"), globals().USUARIO_ATUAL.str());
    row_.insert(QStringLiteral("CONVENIO"), QStringLiteral("99"));
    showAgreement();
    showHomonymList();
    photoArea_->beginEdit();
    photoArea_->takePhoto(visitor_ ? visitor_->photo : QByteArray());
    // After the defaults, so that the visitor's own city or telephone replaces them.
    if (visitor_)
        fillFromVisitor();
    refreshReceiptsButton();
    QLineEdit* number = DBEDTMATRICULA;
    if (automatic) {
        number->setText(proposed);
        number->setEnabled(false);
        focusField(DBEDTNOME);
    } else {
        focusField(DBEDTMATRICULA);
    }
}

// Starts a change of the member shown. He is read again first, so the edit begins from the row as
// it is in the database now and not as it was when the grid reached it.
void TFRMALUNOS::SBALTERARClick()
{
    if (row_.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(10), QStringLiteral("Alunos"));
        return;
    }
    standOn(row_.value(QStringLiteral("MATRICULA")).toString());
    grid_->setFixedHeight(80);
    refreshReceiptsButton();
    modes_.setActionsEnabled(true);
    proximo_->setEnabled(true);
    setFieldsEnabled(true);
    // The number identifies the member in the save, so it is locked after the general enabling,
    // and MATRICULA_ALUNO keeps it for BBNCONFIRMAClick.
    DBEDTMATRICULA->setEnabled(false);
    MATRICULA_ALUNO = row_.value(QStringLiteral("MATRICULA")).toString();
    rememberPrevious();
    MemberEdit& e = memberEdit_;
    e.PLANO_ALUNO.clear();
    e.MENSALIDADE_ALUNO.clear();
    e.PLANO_ANTERIOR.clear();
    e.MENSALIDADE_ANTERIOR.clear();
    // The classes he had are kept beside the new ones, so that the save can tell which he left and
    // which he joined.
    for (int i = 0; i < 6; ++i)
        e.TURMAS_ANTERIORES[i] = row_.value(kClassColumns[i]).toString();
    e.LBAUX_CONFIRMADO.clear();
    try {
        const QString plano = row_.value(QStringLiteral("PLANOS")).toString();
        const QString fee = row_.value(QStringLiteral("MODALIDADE")).toString();
        auto exists = [this](const char* table, const QString& code) {
            db::Query q(db_, QStringLiteral("SELECT CODIGO FROM %1 WHERE (CODIGO = :C)").arg(QLatin1String(table)));
            q.bind(QStringLiteral(":C"), code);
            return q.first();
        };
        // A plan goes before a fee, and a code counts only if its catalogue still has it. With
        // plan 003 deleted and fee 012 present, the edit starts with fee 012 and no plan; with
        // neither present, both stay empty and have to be chosen again.
        if (!plano.isEmpty() && exists("Planos", plano))
            e.PLANO_ALUNO = e.PLANO_ANTERIOR = plano;
        else if (exists("Mensalidades", fee))
            e.MENSALIDADE_ALUNO = e.MENSALIDADE_ANTERIOR = fee;
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    DESATIVA_BOTOES();
    Mostra_Plano_Mensalidade();
    enterMode(Mode::Edit);
    photoArea_->beginEdit();
    showAgreement();
    focusField(DBEDTENDERECO);
}

// Three answers: null when the users table cannot be opened, which has been told; otherwise
// whether deletion is allowed. A user without the right gets the access dialog, where another may
// identify himself. Afterwards the table is left open on whoever was found, so the callers can
// read more of his rights, and they must close it.
std::optional<bool> TFRMALUNOS::deletionAllowed(QString* authorisedBy)
{
    LoginGlobals& g = globals();
    ui::FrameServices& main = context_.main;
    ui::UsersTable& users = main.TBLUSUARIOS();
    if (!users.isOpen() && !users.open()) {
        MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("Usuarios"));
        return std::nullopt;
    }
    users.locate(g.USUARIO_ATUAL);
    if (isNao(users.value(QStringLiteral("C_EXCLUI_ALUNOS")))) {
        g.USUARIO_ANTERIOR = g.USUARIO_ATUAL.str();
        {
            shell::TPDLGACESSOLOCAL dialog(
                users, [&main](const QString& t) { main.setPanelText(0, t); }, this);
            dialog.exec();
        }
        // Filled only when somebody else gave the right: with user 01 at the desk and 02 in the
        // dialog it becomes 02. A caller that does not need the name passes null.
        if (authorisedBy && users.isPositioned() && users.code() != g.USUARIO_ANTERIOR.str())
            *authorisedBy = users.code();
        // The dialog was for this one permission, so the user at the desk becomes the current one
        // again, while the table still stands on the other.
        g.USUARIO_ATUAL = g.USUARIO_ANTERIOR.str();
    }
    return users.isPositioned() && isSim(users.value(QStringLiteral("C_EXCLUI_ALUNOS")));
}

// Only prepares the deletion: the member is shown with his fields closed, and nothing is removed
// until Confirma runs the save. The message about a missing right and the one about an empty list
// both leave the window browsing.
void TFRMALUNOS::SBEXCLUIRClick()
{
    if (!row_.isEmpty())
        standOn(row_.value(QStringLiteral("MATRICULA")).toString());
    grid_->setFixedHeight(80);
    deletionAuthorisedBy_.clear();
    LoginGlobals& g = globals();
    ui::FrameServices& main = context_.main;
    ui::UsersTable& users = main.TBLUSUARIOS();
    const std::optional<bool> authorised = deletionAllowed(&deletionAuthorisedBy_);
    if (!authorised)
        return;
    const bool allowed = *authorised;
    if (!allowed) {
        deletionAuthorisedBy_.clear();
        MENSAGEM(kInfo, MENSAGENS(4));
    } else {
        if (!row_.isEmpty()) {
            refreshReceiptsButton();
            modes_.setActionsEnabled(true);
            setFieldsEnabled(false);
            // setFieldsEnabled(false) has just turned the grid on, as it does for browsing. Here
            // the row has to stay, so it is turned off again, and the two lines cannot change
            // places.
            grid_->setEnabled(false);
            memberEdit_.PLANO_ANTERIOR = row_.value(QStringLiteral("PLANOS")).toString();
            memberEdit_.MENSALIDADE_ANTERIOR = row_.value(QStringLiteral("MODALIDADE")).toString();
            MATRICULA_ALUNO = row_.value(QStringLiteral("MATRICULA")).toString();
            rememberPrevious();
            for (int i = 0; i < 6; ++i)
                memberEdit_.TURMAS_ANTERIORES[i] = row_.value(kClassColumns[i]).toString();
            DESATIVA_BOTOES();
            enterMode(Mode::Delete);
            Mostra_Plano_Mensalidade();
            // The focus starts on Cancela, so removing the member takes a move to Confirma.
            cancela_->setFocus();
        } else {
            MENSAGEM(kInfo, MENSAGENS(10), QStringLiteral("Alunos"));
        }
        showAgreement();
        ++g.JANELAS_ABERTAS;
        if (!main.VOLTA_USUARIO())
            MENSAGEM(kInfo, MENSAGENS(0), QStringLiteral("Usuarios"));
        main.setPanelText(0, QStringLiteral("Usuário: ") + users.name());
    }
    // Closes the table deletionAllowed left open, whether or not the right was given.
    users.close();
}

void TFRMALUNOS::PNLLIMPAClick()
{
    // Outside a change the photo is removed without asking for a right, as in an insert, where it
    // belongs to a member not saved yet.
    if (modes_.mode() != Mode::Edit) {
        photoArea_->removePhoto();
        return;
    }
    // Clearing a member's photo takes the deletion right and the photo's own.
    LoginGlobals& g = globals();
    ui::FrameServices& main = context_.main;
    ui::UsersTable& users = main.TBLUSUARIOS();
    const std::optional<bool> authorised = deletionAllowed(nullptr);
    if (!authorised)
        return;
    // The second right is read from the user the table stands on after deletionAllowed. If
    // somebody else identified himself in the dialog, he must hold both rights.
    const bool allowed = *authorised && isSim(users.value(QStringLiteral("C_ALUNOSLIMPAFOTO")));
    if (allowed) {
        photoArea_->removePhoto();
        g.USUARIO_ANTERIOR = g.USUARIO_ATUAL.str();
        g.NOME_USUARIO_ANTERIOR = g.NOME_USUARIO_ATUAL;
    } else {
        MENSAGEM(kInfo, MENSAGENS(4));
    }
    ++g.JANELAS_ABERTAS;
    if (!main.VOLTA_USUARIO())
        MENSAGEM(kInfo, MENSAGENS(0), QStringLiteral("Usuarios"));
    if (allowed)
        main.setPanelText(0, QStringLiteral("Usuário: ") + users.name());
    users.close();
}

void TFRMALUNOS::classSearch()
{
    try {
        SBTURMASClick(db_, this);
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("Turma"));
    }
}

void TFRMALUNOS::SBIMPORTACAO_VISITANTEClick()
{
    // A visitor left from an earlier import must not fill the next insert.
    visitor_.reset();
    search_->hide();
    if (!importPanel_->open(controle_.isOn(QStringLiteral("PROCURAMATRICULANOME"))))
        return;
    // The toolbar stays off while the import panel is open; its confirmed and cancelled signals
    // lead on from here.
    DESATIVA_BOTOES();
}

// A new academy imports its first member from a visitor too: an empty member
// list does not stop the import.
void TFRMALUNOS::confirmImport(const QString& visitor)
{
    std::optional<ImportedVisitor> imported;
    try {
        imported = importVisitor(db_, visitor);
    } catch (const db::DbError& e) {
        ui::tableFailed(e, kVisitors);
    }
    // A visitor not found, a failed read and a refused question end the same way: an empty panel
    // and the toolbar back.
    if (!imported || MENSAGEM(QStringLiteral("?"), importQuestion(imported->name)) != IDYES) {
        importPanel_->clear();
        ATIVA_BOTOES();
        return;
    }
    // Stored before the insert starts, because SBINCLUIRClick takes the photo and the fields from
    // visitor_.
    visitor_ = std::move(imported);
    SBINCLUIRClick();
}

void TFRMALUNOS::fillFromVisitor()
{
    const MemberRow& v = visitor_->member;
    for (const Field& f : kFields) {
        const QString column = QString::fromLatin1(f.column);
        // A column the visitor's row does not carry keeps the default the insert gave it.
        if (v.contains(column))
            (this->*f.edit)->setText(f.date ? dateText(v.value(column)) : v.value(column).toString());
    }
    estado_->setCurrentText(v.value(QStringLiteral("ESTADO")).toString());
    // These three have no control on this page, so they go into row_, from where record() takes
    // them along.
    for (const char* column : { "EMAIL", "PUBLICIDADE", "RECEBER_EMAIL" })
        row_.insert(QString::fromLatin1(column), v.value(QString::fromLatin1(column)));
}

void TFRMALUNOS::SBPROCURAClick()
{
    // The panel searches the table the list reads now, active or inactive.
    search_->setTable(list_.table());
    DESATIVA_BOTOES();
    // During a search the photo and the situation follow the row again, also among the inactive
    // members, where setCaption had stopped them.
    FOTO_AUTOMATICA = true;
    search_->open(controle_.isOn(QStringLiteral("PROCURAMATRICULANOME")), row_.value(QStringLiteral("MATRICULA")).toString());
}

void TFRMALUNOS::SBCONSULTAALUNOINATIVOClick()
{
    // Set before DESATIVA_BOTOES, which decides by it whether the search button stays usable.
    CONSULTA_INATIVOS = true;
    list_.setTable(kInactiveMembers);
    row_.clear();
    // The active members are taken off the grid before the first inactive one is read, so an empty
    // table or a failed read does not leave one of them on show as inactive.
    gridRows_.clear();
    reloadGrid();
    try {
        if (const auto first = list_.first())
            standOn(*first);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    DESATIVA_BOTOES();
    setCaption(kInactive);
    // Cancela is enabled without Confirma: nothing here can be saved, and Cancela is the way back
    // to the active members.
    cancela_->setEnabled(true);
    proximo_->setEnabled(true);
    // The history of an inactive member is read, not written.
    historicoButton_->setEnabled(true);
    historico_->setReadOnly(true);
}

void TFRMALUNOS::BBNCANCELAClick()
{
    bolsista_->setChecked(BOLSISTA_ANTERIOR);
    // The number of an inactive member means nothing in the active list, so coming from there the
    // window goes to the first active member. Otherwise it stays on the one shown, whose row is
    // read again and so loses what was typed.
    returnToIdle(CONSULTA_INATIVOS ? QString() : row_.value(QStringLiteral("MATRICULA")).toString());
}

// Ends whatever was going on and stands on the given member. The table is switched back before
// anything is read, and ATIVA_BOTOES comes last, because it looks at confirma_ for the receipts
// button and at row_ for the situation.
void TFRMALUNOS::returnToIdle(const QString& at)
{
    search_->hide();
    modes_.setActionsEnabled(false);
    proximo_->setEnabled(false);
    setFieldsEnabled(false);
    memberEdit_.finish();
    const bool inactive = CONSULTA_INATIVOS;
    if (inactive) {
        CONSULTA_INATIVOS = false;
        list_.setTable(kActiveMembers);
    }
    modes_.setMode(Mode::Browse);
    setWindowTitle(modes_.caption(Mode::Browse));
    hideHomonyms();
    hidePanels();
    deletionAuthorisedBy_.clear();
    photoArea_->endEdit();
    visitor_.reset();
    importPanel_->clear();
    try {
        // The member is looked for first: deleted, or moved to the inactive ones, he is no longer
        // there, and the first of the list takes his place. An empty number asks for the first at
        // once. With no members at all, the grid and the fields are cleared.
        const auto stand = at.isEmpty() || !list_.read(at) ? list_.first() : std::optional<QString>(at);
        if (stand)
            standOn(*stand);
        else {
            row_.clear();
            gridRows_.clear();
            reloadGrid();
            showRow(row_);
        }
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    ATIVA_BOTOES();
}

// ---------------------------------------------------------------- saving

void TFRMALUNOS::rememberPrevious()
{
    // What the member was before the edit, taken from the row just read. The exit date and the
    // locker go along in the MemberSave; the scholarship is what Cancela puts back in the box.
    SAIDA_ANTERIOR = db::dateFromDatabase(row_.value(QStringLiteral("SAIDA")));
    ARMARIO_ANTERIOR = row_.value(QStringLiteral("ARMARIO")).toString();
    BOLSISTA_ANTERIOR = row_.value(QStringLiteral("BOLSISTA")).toInt() != 0;
    // A suspended member keeps his suspension unless it is edited.
    suspension_ = SuspensionEdit();
    const QDate repasse = db::dateFromDatabase(row_.value(QStringLiteral("REPASSE")));
    suspension_.REPASSE_ANTERIOR = isEmptyDate(repasse) ? QDate() : repasse;
    const QDate start = db::dateFromDatabase(row_.value(QStringLiteral("DATA_TRANCAMENTO")));
    // Start and previous start begin equal and part only when the date is edited. The kept period
    // and its days are read for a suspended member alone; an empty date in the row becomes a null
    // one, which the save step tests with isValid.
    if (!isEmptyDate(start)) {
        suspension_.start = suspension_.TRANCAMENTO_ANTERIOR = start;
        const QDate kept = db::dateFromDatabase(row_.value(QStringLiteral("PRAZO_TRANCAMENTO")));
        suspension_.PRAZO = isEmptyDate(kept) ? QDate() : kept;
        suspension_.DIAS_PRAZO = row_.value(QStringLiteral("DIAS_PRAZO_TRANCAMENTO")).toInt();
    }
}

void TFRMALUNOS::BBNCONFIRMAClick()
{
    // What is typed while it saves waits for the window back at rest.
    const ui::HeldKeys held(this);
    const Mode mode = modes_.mode();
    MemberSave s;
    // Any mode other than insert and change maps to a deletion here, browsing included. The test
    // of modes_.active() just below returns before this value is used for anything.
    s.mode = mode == Mode::Insert ? SaveMode::Insert : mode == Mode::Edit ? SaveMode::Change : SaveMode::Delete;
    if (!modes_.active())
        return;
    // A start date the start rule has not kept is put to it now; refused,
    // nothing is saved of it.
    if (s.mode != SaveMode::Delete && suspensionGroup_->startUnkept()
        && suspensionGroup_->DBEDTDATA_TRANCAMENTOExit() != SuspensionStart::Started)
        return;
    // Gathered after the start rule has run, since the suspension's fields are part of the record.
    s.member = record();
    s.edit = memberEdit_;
    // A new member has the number typed in the edit; in a change or a deletion it is the one
    // remembered when the edit began.
    s.MATRICULA_ALUNO = s.mode == SaveMode::Insert ? s.member.value(QStringLiteral("MATRICULA")).toString() : MATRICULA_ALUNO;
    s.cpfText = DBEDTCPF->text();
    s.receptionistTyped = recepcionista_->text();
    s.SAIDA_ANTERIOR = SAIDA_ANTERIOR;
    s.ARMARIO_ANTERIOR = ARMARIO_ANTERIOR;
    // The term typed after the start still counts.
    suspension_.start = db::dateFromDatabase(s.member.value(QStringLiteral("DATA_TRANCAMENTO")));
    if (suspension_.PRAZO.isValid())
        suspension_.DIAS_PRAZO = s.member.value(QStringLiteral("DIAS_PRAZO_TRANCAMENTO")).toInt();
    s.suspension = suspension_;
    s.cashDate = PDatDataCaixa;
    photoArea_->applyTo(s);
    if (visitor_ && s.mode == SaveMode::Insert) {
        s.VISITANTE_IMPORTADO = visitor_->matricula;
        s.USUARIO_VISITANTE = visitor_->USUARIO_VISITANTE;
        s.RECEPCIONISTA_VISITANTE = visitor_->RECEPCIONISTA_VISITANTE;
    }
    try {
        // The cash day may have changed since the window opened, so it is read again. If that
        // fails, the date from the opening, set just above, is used.
        s.cashDate = cashregister::memberCashDate(db_);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    const SaveResult r = confirmSave(db_, s, context_.main.ADOConnectionMirrowick());
    // Saved and Declined are the two outcomes after which the window is back at rest, so the held
    // keys are told apart by them.
    held.wentThrough(r.outcome == SaveOutcome::Saved || r.outcome == SaveOutcome::Declined);
    if (r.receptionist) {
        RECEPCIONISTA_CODIGO = r.receptionist->code;
        RECEPCIONISTA_NOME = r.receptionist->name;
        recepcionistaNome_->setText(r.receptionist->name);
    }
    switch (r.outcome) {
    case SaveOutcome::Saved:
    case SaveOutcome::Declined:
        if (secondPage_) {
            // The page belongs to the edit that has just ended. It is released once control is
            // back in the event loop, and the null pointer makes the next visit build another.
            secondPage_->deleteLater();
            secondPage_ = nullptr;
        }
        // A member deleted leaves the window on another; one kept stays shown.
        returnToIdle(r.outcome == SaveOutcome::Saved && s.mode == SaveMode::Delete
                ? QString()
                : (r.matricula.isEmpty() ? MATRICULA_ALUNO : r.matricula));
        break;
    case SaveOutcome::Refused:
        if (r.focus == QLatin1String("EDTRECEPCIONISTA"))
            recepcionista_->clear();
        // The save names the control by its object name, so the names given in kFields and
        // buildWindow are part of the agreement with it and cannot be changed on one side.
        focusField(findChild<QWidget*>(r.focus));
        if (r.openSecondPage)
            BBNPROXIMOClick();
        break;
    case SaveOutcome::Activities:
        // With the confirmation withdrawn, BBNPROXIMOClick empties the confirmed list and the
        // activities are chosen again on the second page.
        memberEdit_.ATIVIDADES_CONFIRMADAS = false;
        BBNPROXIMOClick();
        break;
    case SaveOutcome::Failed:
        // Told, nothing kept: the member stays as typed, for Confirma again.
        confirma_->setFocus();
        break;
    }
}

// ---------------------------------------------------------------- receipts

void TFRMALUNOS::SBRECEBIMENTOClick()
{
    QToolButton* b = SBRECEBIMENTO;
    bool open = false;
    try {
        // Asked again at the click, since the register may have been closed after the button was
        // last refreshed.
        open = cashregister::registerOpen(db_, globals().NUMERO_PDR);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    if (!open || !isBuilt(kReceipts)) {
        b->setEnabled(false);
        return;
    }
    // A closing confirmed meanwhile turns the button off; this hand-over still goes on.
    b->setEnabled(!cashregister::operatorClosingConfirmed());
    QString number = row_.value(QStringLiteral("MATRICULA")).toString();
    // The receipts window gets the number without its leading zeros: 0000000124 goes over as 124.
    while (number.startsWith(u'0'))
        number.remove(0, 1);
    ui::FrameServices& main = context_.main;
    QWidget* receipts = main.openWindow(kReceipts);
    // If the receipts window is not open yet, it is opened through its menu entry and then asked
    // for again. It may still not be there, and then nothing is handed over.
    const bool created = !receipts;
    if (created) {
        main.openEntry(QStringLiteral("MNRECEBIMENTOS"));
        receipts = main.openWindow(kReceipts);
        if (!receipts)
            return;
    } else {
        main.bringToFront(receipts);
    }
    // The receipts window starts afresh on the member, with the receptionist
    // typed here when it has just been opened.
    try {
        auto* desk = dynamic_cast<ui::MemberDesk*>(receipts);
        // A window that cannot take a member is reported through the same catch as a failing
        // hand-over, so both end in the log and the same message.
        if (!desk)
            throw std::runtime_error("TFRMRECEBIMENTOS");
        std::optional<QString> receptionist;
        if (created && receptionistControl_)
            receptionist = recepcionista_->text();
        desk->takeMember(number, receptionist);
    } catch (const std::exception& e) {
        exceptionlog::append(QString::fromUtf8(e.what()));
        MENSAGEM(kInfo, MENSAGENS(15));
    }
}

// ---------------------------------------------------------------- postal code

void TFRMALUNOS::PNLCEPClick()
{
    address().pick(this, cep_, QStringLiteral("1"));
}

AddressBlock::Boxes TFRMALUNOS::addressBoxes() const
{
    // These pointers exist from the kFields loop on, so this may not be called earlier in
    // buildWindow. An AddressBlock is made from them for each use and keeps no state between uses.
    return { DBEDTCEP, DBEDTENDERECO, DBEDTBAIRRO, DBEDTCIDADE, estado_ };
}

AddressBlock TFRMALUNOS::address()
{
    return AddressBlock(db_, addressBoxes());
}

void TFRMALUNOS::postalCodeEnter()
{
    // The look-up gets the stored code beside the one typed. When it ends at the district, the
    // address is completed by hand from there.
    if (address().postalCodeEnter(row_.value(QStringLiteral("CEP")).toString()) == AddressBlock::Entered::District)
        focusField(DBEDTBAIRRO);
}

// ---------------------------------------------------------------- homonyms

void TFRMALUNOS::showHomonyms()
{
    // People with the same name matter when a member is being created. A failed look-up shows an
    // empty list and does not hold up the entry.
    if (modes_.mode() != Mode::Insert)
        return;
    QList<MemberRow> rows;
    {
        ui::WaitCursor hourglass;
        try {
            rows = homonyms(db_, DBEDTNOME->text());
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
    }
    homonymModel_->removeRows(0, homonymModel_->rowCount());
    const QList<ui::GridColumn> columns = { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA") },
        { QStringLiteral("Nome"), QStringLiteral("NOME") }, { QStringLiteral("Cadastro"), QStringLiteral("DATA_CADASTRADO") } };
    for (const MemberRow& r : rows)
        homonymModel_->appendRow(ui::gridRow(columns, [&r](const QString& c) {
            return c == QLatin1String("DATA_CADASTRADO") ? QVariant(dateText(r.value(c))) : r.value(c);
        }));
    showHomonymList();
}

// In the place of the member list, which an insert does not use: over no
// field that is being typed in.
void TFRMALUNOS::showHomonymList()
{
    // The geometry is taken at the moment of showing, as the member list changes its height and
    // moves with the window.
    homonymGrid_->setGeometry(grid_->geometry());
    homonymGrid_->show();
    homonymGrid_->raise();
}

void TFRMALUNOS::hideHomonyms()
{
    homonymGrid_->hide();
    homonymModel_->removeRows(0, homonymModel_->rowCount());
}

// ---------------------------------------------------------------- field entry

void TFRMALUNOS::focusField(QWidget* field)
{
    chain_.focus(field);
}

// Decides a key before the edit sees it: true swallows it, false lets it through. Keys that type
// nothing, such as the arrows, pass; a typed character has to be among the field's keys, unless
// the field lists none.
bool TFRMALUNOS::fieldKey(const Field& field, QKeyEvent& key)
{
    QLineEdit* edit = this->*field.edit;
    // Backspace empties the whole CPF, which is held formatted with dots and a hyphen, so that it
    // is typed again from the start.
    if (edit == DBEDTCPF && key.key() == Qt::Key_Backspace) {
        edit->clear();
        return true;
    }
    if (!ui::typesText(key))
        return false;
    // The mask comes with the first key typed, so an untouched date stays blank. From then on
    // 15032024 reads 15/03/2024, which is why the date fields need no slash among their keys.
    if (field.date && edit->inputMask().isEmpty() && edit->text().isEmpty()) {
        edit->setInputMask(QStringLiteral("00/00/0000;_"));
        edit->setCursorPosition(0);
    }
    const QString keys = QString::fromLatin1(field.keys);
    if (keys.isEmpty())
        return false;
    for (const QChar c : key.text())
        if (!keys.contains(c))
            return true;
    return false;
}

// An empty date is accepted, and its mask is taken off so that no slashes stay behind. A date that
// does not exist, such as 31/02/2024, gives the message and returns false, which keeps the focus
// in the field.
bool TFRMALUNOS::dateEnter(QLineEdit* edit)
{
    const QString text = edit->text();
    if (text.trimmed().isEmpty() || text == kEmptyDate || text == QLatin1String("//")) {
        edit->setInputMask(QString());
        edit->clear();
        return true;
    }
    if (!QDate::fromString(text, QStringLiteral("dd/MM/yyyy")).isValid()) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Data"));
        return false;
    }
    return true;
}

bool TFRMALUNOS::numberEntered()
{
    QLineEdit* number = DBEDTMATRICULA;
    const QString typed = number->text().trimmed();
    if (!isMemberNumberValid(typed)) {
        MENSAGEM(kInfo, MENSAGENS(20));
        number->clear();
        number->setFocus();
        return false;
    }
    QString matricula = padMemberNumber(typed);
    bool taken = false;
    try {
        taken = memberNumberTaken(db_, matricula);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    // A number already in use is replaced by the proposal from SBINCLUIRClick, and the focus stays
    // so that it can be accepted or changed. row_ takes whichever number is now shown.
    number->setText(taken ? pSTR_UTLIMAMATRICULA : matricula);
    row_.insert(QStringLiteral("MATRICULA"), number->text());
    if (taken) {
        MENSAGEM(kInfo, MENSAGENS(14));
        number->setFocus();
        return false;
    }
    return true;
}

QWidget* TFRMALUNOS::nextPage() const
{
    // Null when Próximo cannot be used, so that Enter does not lead to a disabled button.
    return proximo_->isEnabled() && proximo_->isVisible() ? proximo_ : nullptr;
}

QWidget* TFRMALUNOS::afterScholarship() const
{
    if (QWidget* suspension = suspensionGroup_->firstTyped())
        return suspension;
    return nextPage();
}

// Gives each field what Enter does in it: a check that may refuse and keep the focus, then a
// function that names the next field. The next field is worked out at the time of Enter, since it
// can depend on what is enabled then. A field added to the form takes part in the chain only if it
// is added here.
void TFRMALUNOS::chainFields()
{
    const auto to = [](QWidget* next) { return [next] { return next; }; };
    // A field that may not be left empty: the message, and the focus stays.
    const auto required = [](QLineEdit* field, const char* detail, bool clear) {
        return [field, detail, clear] {
            if (!field->text().trimmed().isEmpty())
                return true;
            MENSAGEM(kInfo, MENSAGENS(12), QString::fromUtf8(detail));
            if (clear)
                field->clear();
            return false;
        };
    };
    const auto date = [this](QLineEdit* field) { return [this, field] { return dateEnter(field); }; };
    // A data edit takes its own keys; Enter enters it.
    const auto editKeys = [this](const Field& f) {
        return ui::FieldChain::enterOr(this->*f.edit, [this, &f](QKeyEvent& key) { return fieldKey(f, key); });
    };
    // A choice is made from its list: Insert and Delete do nothing.
    const auto choiceKeys = [](QComboBox* box) {
        return ui::FieldChain::enterOr(
            box, [](QKeyEvent& key) { return key.key() == Qt::Key_Delete || key.key() == Qt::Key_Insert; });
    };
    const auto add = [&](QWidget* field, std::function<bool()> onEnter, std::function<QWidget*()> next) {
        ui::FieldChain::Link link { field, std::move(onEnter), std::move(next), {}, {} };
        // The key rule keeps a reference to the table entry, which is static and so lasts as long
        // as the chain. A field missing from kFields gets no such rule.
        for (const Field& f : kFields)
            if (this->*f.edit == field)
                link.keys = editKeys(f);
        if (auto* box = qobject_cast<QComboBox*>(field))
            link.keys = choiceKeys(box);
        // The telephones are entered after the area code.
        if (field == DBEDTTELEFONE || field == DBEDTCELULAR)
            link.focus = [field] {
                field->setFocus();
                // In (021)2222-3333 position 5 is the first digit after the closing parenthesis.
                static_cast<QLineEdit*>(field)->setCursorPosition(5);
            };
        chain_.add(std::move(link));
    };
    chain_.setEnd(confirma_);
    add(
        DBEDTMATRICULA, [this] { return numberEntered(); }, to(DBEDTNOME));
    add(
        DBEDTNOME,
        [this, nameGiven = required(DBEDTNOME, "Nome", true)] {
            if (!nameGiven())
                return false;
            // Looked up once the name is known to be given; the list stays until the postal code
            // is entered.
            showHomonyms();
            return true;
        },
        to(DBEDTSEXO));
    add(DBEDTSEXO, required(DBEDTSEXO, "Sexo", false), to(DBEDTCEP));
    // The look-up puts the focus where the address goes on.
    add(
        DBEDTCEP,
        [this] {
            hideHomonyms();
            postalCodeEnter();
            return true;
        },
        to(nullptr));
    // When the look-up does not fill the address, entry runs from the district through city and
    // state and comes back here, then goes on to the birth date.
    add(DBEDTENDERECO, required(DBEDTENDERECO, "Endereço", true), to(DBEDTDATA_NASCIMENTO));
    add(DBEDTBAIRRO, required(DBEDTBAIRRO, "Bairro", true), to(DBEDTCIDADE));
    add(DBEDTCIDADE, required(DBEDTCIDADE, "Cidade", false), to(estado_));
    add(
        estado_,
        [this] {
            if (!estado_->currentText().isEmpty())
                return true;
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Estado"));
            return false;
        },
        to(DBEDTENDERECO));
    add(DBEDTDATA_NASCIMENTO, date(DBEDTDATA_NASCIMENTO), to(DBEDTIDENTIDADE));
    add(
        DBEDTIDENTIDADE,
        [this] {
            const QString text = DBEDTIDENTIDADE->text();
            // A text with a space in it is refused and cleared, "12 345" for instance. Passed are
            // an empty field and the blank shape of an identity, nine spaces, a hyphen and two
            // spaces.
            if (text == QLatin1String("         -  ") || !text.contains(u' '))
                return true;
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Identidade"));
            DBEDTIDENTIDADE->clear();
            return false;
        },
        to(DBEDTCPF));
    add(
        DBEDTCPF,
        [this] {
            const QString text = DBEDTCPF->text();
            // The CPF may be left out. One that fails the check stays as typed, to be corrected;
            // one that passes is put into its formatted form.
            if (text.isEmpty())
                return true;
            if (!VALIDA_CPF(text)) {
                MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("CPF"));
                return false;
            }
            DBEDTCPF->setText(FORMATA_CPF(text));
            return true;
        },
        to(DBEDTTELEFONE));
    add(DBEDTTELEFONE, {}, to(DBEDTCELULAR));
    add(DBEDTCELULAR, {}, to(DBEDTRADIO));
    add(DBEDTRADIO, {}, to(DBEDTRESPONSAVEL));
    add(DBEDTRESPONSAVEL, {}, to(convenio_));
    // The agreement chosen; the validity of a scholarship next, where the user may give one.
    add(
        convenio_,
        [this] {
            if (convenio_->currentText().isEmpty()) {
                MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Convênio"));
                return false;
            }
            row_.insert(QStringLiteral("CONVENIO"), convenio_->currentText().section(u'-', 0, 0));
            // applyScholarshipRight enables the box for users with the right, so its state stands
            // for that right here and in the choice of the next field below.
            if (bolsista_->isEnabled())
                DBEVALIDADE->setEnabled(true);
            return true;
        },
        [this] { return bolsista_->isEnabled() ? DBEVALIDADE : afterScholarship(); });
    add(
        bolsista_,
        [this] {
            scholarshipChosen(false);
            return true;
        },
        [this] { return bolsista_->isChecked() ? DBEVALIDADE : afterScholarship(); });
    add(DBEVALIDADE, date(DBEVALIDADE), [this] { return afterScholarship(); });
    add(DBEDTPAI, {}, to(DBEDTPAI_NASCIMENTO));
    add(DBEDTPAI_NASCIMENTO, date(DBEDTPAI_NASCIMENTO), to(DBEDTPAI_EMAIL));
    add(DBEDTPAI_EMAIL, {}, to(DBEDTMAE));
    add(DBEDTMAE, {}, to(DBEDTMAE_NASCIMENTO));
    add(DBEDTMAE_NASCIMENTO, date(DBEDTMAE_NASCIMENTO), to(DBEDTMAE_EMAIL));
    add(DBEDTMAE_EMAIL, {}, [this]() -> QWidget* {
        // This already moves the focus to the identity, so the chain is given no next field of its
        // own.
        leaveParents();
        return nullptr;
    });
}

bool TFRMALUNOS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == recepcionista_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The receptionist's box is no member field and is not in the chain, so its keys are
        // handled here.
        return ui::codeEditKey(*key, [&] { EDTRECEPCIONISTAKeyPress(); });
    }
    if (watched == historico_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The hint on the memo promises this. Among the inactive members the fields are closed, so
        // the focus goes to Cancela instead of the identity.
        historyPanel_->hide();
        if (CONSULTA_INATIVOS)
            cancela_->setFocus();
        else
            focusField(DBEDTIDENTIDADE);
        return true;
    }
    // The validity is brought in line with the box when the focus leaves it, however it was
    // changed. The event then goes on its normal way.
    if (watched == bolsista_ && event->type() == QEvent::FocusOut && bolsista_->isEnabled())
        scholarshipChosen(false);
    if (watched == Label15 && event->type() == QEvent::MouseButtonRelease) {
        BBNCANCELAClick();
        return true;
    }
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Insert)
            return true;
    }
    // The special cases above come first. An empty answer means the chain has no say in this key,
    // and it goes on to the control.
    if (event->type() == QEvent::KeyPress)
        if (const std::optional<bool> eaten = chain_.filter(watched, event))
            return *eaten;
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && chain_.indexOf(edit) >= 0)
        ui::selectOnEntry(*edit, *event);
    return QWidget::eventFilter(watched, event);
}

// Opened from SBAJUDAALUNOS through its registered name; openModal deletes the window when it is
// closed.
QWidget* TFRMAJUDAALUNOS()
{
    return new ui::HelpWindow(QStringLiteral("TFRMAJUDAALUNOS"), QStringLiteral("Ajuda - ALUNOS"),
        QStringLiteral("Ajuda de Alunos"),
        { QStringLiteral("Neste formulário são cadastrados todos os  ALUNOS de sua  academia:"),
            QStringLiteral("Matrícula  - Número do ALUNO, dado pelo sistema ou digitado.   Ex.: 0000000124"),
            QStringLiteral("Nome, Sexo  - Nome completo e sexo (M ou F) do ALUNO.   Ex.: CARLOS MENDES   M"),
            QStringLiteral("CEP, Endereço, Bairro, Cidade, Estado  - Onde mora o ALUNO; o CEP preenche o resto.   "
                           "Ex.: 20040-002"),
            QStringLiteral("Nascimento, Identidade, CPF  - Documentos do ALUNO.   Ex.: 04/03/1990   529.982.247-25"),
            QStringLiteral("Telefone, Celular, Rádio  - Como falar com o ALUNO.   Ex.: (021)2222-3333"),
            QStringLiteral("Responsável  - Quem responde pelo ALUNO menor de idade.   Ex.: MARIA MENDES"),
            QStringLiteral("Convênio  - Convênio que dá desconto ao ALUNO.   Ex.: 99-SEM CONVÊNIO"),
            QStringLiteral("Bolsista, Validade  - ALUNO que não paga, e até quando.   Ex.: 31/12/2026"),
            QStringLiteral("Trancamento, Prazo, Repasse  - Matrícula trancada e seus prazos.   Ex.: 15/03/2024   30 dias"),
            QStringLiteral("Histórico  - Anotações sobre o ALUNO.   Ex.: Lesão no joelho direito"),
            QStringLiteral("Filiação  - Pai e mãe, com nascimento e e-mail.   Ex.: JOSÉ MENDES   10/05/1960"),
            QStringLiteral("Próximo  - Segunda página: plano ou mensalidade, atividades e turmas.   Ex.: MENSAL"),
            QStringLiteral("Foto, Digital  - Foto e impressão digital do ALUNO para a catraca.") });
}

// Joins the save to the screen. The save asks its questions through the function passed in, where
// a Yes in the message box is true and any other answer false. What it has to tell comes back in
// the result and is shown after it has returned.
SaveResult confirmSave(db::Connection& c, const MemberSave& save, db::Connection* portal)
{
    const SaveResult r = BBNCONFIRMAClick(
        c, save, portal, [](const SaveQuestion& q) { return MENSAGEM(QStringLiteral("?"), q.text, q.detail) == IDYES; });
    db::tell(r.told);
    return r;
}

// Has to run before the member window is opened: ATIVA_BOTOES asks the registry which windows
// exist and disables the tools whose window is not there. The names must be those used in kTools.
void registerWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMALUNOS"), [](ui::WindowContext& c) { return new TFRMALUNOS(c); });
    windows.add(QStringLiteral("TFRMAJUDAALUNOS"), [](ui::WindowContext&) { return TFRMAJUDAALUNOS(); });
    registerCardWindows(windows);
    registerDependantsWindow(windows);
    registerReactivationWindow(windows);
}

} // namespace qv::members
