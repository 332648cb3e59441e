/*
 * Runs the visitor register: a form of boxes above a list of visitors, with a toolbar and a search
 * panel laid over the form. Browsing, the current row of the grid fills the boxes; the toolbar
 * switches modes_ to insert, edit or delete, setEditing locks the grid, and Confirma or Cancela
 * leads back through backToBrowse. bound_ pairs each box with its column and serves clearing,
 * showing and reading alike. A photo chosen meanwhile waits in photo_ and reaches the table with
 * Confirma. The tables are opened on the first show, and a table that cannot be opened or written
 * closes the window.
 */
#include "followup/visitorwindow.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/routines.h"
#include "members/memberlistgrid.h"
#include "members/membernumbers.h"
#include "members/membersearchpanel.h"
#include "members/photocapture.h"
#include "members/photostore.h"
#include "platform/files/filedialogs.h"
#include "platform/progress/progress.h"
#include "platform/ui/entry.h"
#include "platform/ui/helpwindow.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/querywindow.h"
#include "platform/ui/widgets.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace qv::followup {
namespace {

const QString kIdle = QStringLiteral("Visitantes");
const QString kLabels = QStringLiteral("TFRMETIQUETAPORVISITANTE");
const QString kEmptyDate = QStringLiteral("  /  /    ");

const QStringList kYesNo = { QStringLiteral("Sim"), QStringLiteral("Não") };

// Returned by reference, so that setFileChooser can put another function in its place. The static
// is shared by all windows of the class. An empty path counts as cancelled.
std::function<QString(QWidget*)>& fileChooser()
{
    static std::function<QString(QWidget*)> chooser = [](QWidget* parent) {
        return files::openFileName(parent, QString(), QString(),
            QStringLiteral("All (*.jpg *.jpeg);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg)"));
    };
    return chooser;
}

// Any other kind of widget, or none, reads as empty, which the required fields treat as not filled
// in.
QString textOf(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    return QString();
}

// Tells whether a window class has a factory in the global registry; the label button is enabled
// by it.
bool isBuilt(const QString& windowClass)
{
    return ui::FunctionWindows::global().find(windowClass) != nullptr;
}

} // namespace

// Replaces the chooser for every window of this class, those already open included. It must be
// callable, as BBNFOTOClick calls it without a test.
void TFRMALUNOSVIS::setFileChooser(std::function<QString(QWidget*)> chooser)
{
    fileChooser() = std::move(chooser);
}

// Builds the widgets and leaves the opening of the tables to the first showEvent, which can still
// close the window when one of them fails.
TFRMALUNOSVIS::TFRMALUNOSVIS(ui::WindowContext& context, QWidget* parent)
    : QWidget(parent)
    , context_(context)
    , db_(context.db)
    , controle_(db_, settingsdata::ParameterTable::Sacvar)
{
    setObjectName(QStringLiteral("TFRMALUNOSVIS"));
    setWindowTitle(kIdle);
    buildWindow();
}

TFRMALUNOSVIS::~TFRMALUNOSVIS() = default;

// Buttons stand on the bar in the order of these calls. The layout of toolbar_ must exist before
// the first one.
QToolButton* TFRMALUNOSVIS::toolButton(
    const QString& name, const QString& hint, QStyle::StandardPixmap glyph, void (TFRMALUNOSVIS::*click)())
{
    QToolButton* b = ui::glyphButton(toolbar_, name, hint, glyph);
    toolbar_->layout()->addWidget(b);
    connect(b, &QToolButton::clicked, this, click);
    return b;
}

// The entry in bound_ is what ties the box to its column: a box made without it would be neither
// filled, cleared, locked nor saved. The event filter sends its keys to the field chain.
QLineEdit* TFRMALUNOSVIS::addEdit(const QString& name, const QString& column, int maxLength)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    e->installEventFilter(this);
    bound_.append({ e, column });
    return e;
}

// The items must hold the texts as stored in the table, since showVisitor finds the choice by its
// text and leaves the box unset when there is no match.
QComboBox* TFRMALUNOSVIS::addChoice(const QString& name, const QString& column, const QStringList& items)
{
    auto* c = new QComboBox(this);
    c->setObjectName(name);
    c->addItems(items);
    ui::pickOnly(c);
    c->installEventFilter(this);
    bound_.append({ c, column });
    return c;
}

// The order of building matters: the toolbar before its buttons, the boxes before they are laid
// out, and grid, search panel and buttons before chainFields and setEditing, which use them. The
// search panel is made after the form and the grid and so lies above them.
void TFRMALUNOSVIS::buildWindow()
{
    resize(640, 460);
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(2, 2, 2, 2);
    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("PNLVISITANTES"));
    auto* bar = new QHBoxLayout(toolbar_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(1);
    SBPROCURA = toolButton(QStringLiteral("SBPROCURA"), QStringLiteral("Procura de Visitante"), QStyle::SP_FileDialogContentsView,
        &TFRMALUNOSVIS::SBPROCURAClick);
    SBINCLUIR
        = toolButton(QStringLiteral("SBINCLUIR"), QStringLiteral("Incluir"), QStyle::SP_FileIcon, &TFRMALUNOSVIS::SBINCLUIRClick);
    SBALTERAR = toolButton(QStringLiteral("SBALTERAR"), QStringLiteral("Alterar"), QStyle::SP_FileDialogDetailedView,
        &TFRMALUNOSVIS::SBALTERARClick);
    SBEXCLUIR = toolButton(
        QStringLiteral("SBEXCLUIR"), QStringLiteral("Excluir"), QStyle::SP_TrashIcon, &TFRMALUNOSVIS::SBEXCLUIRClick);
    SBCONSULTAR = toolButton(QStringLiteral("SBCONSULTAR"), QStringLiteral("Consultar"), QStyle::SP_FileDialogInfoView,
        &TFRMALUNOSVIS::SBCONSULTARClick);
    SBETIQUETA = toolButton(
        QStringLiteral("SBETIQUETA"), QStringLiteral("Etiquetas"), QStyle::SP_FileLinkIcon, &TFRMALUNOSVIS::SBETIQUETAClick);
    SBCATRACA = toolButton(
        QStringLiteral("SBCATRACA"), QStringLiteral("Libera Catraca "), QStyle::SP_MediaPlay, &TFRMALUNOSVIS::SBCATRACAClick);
    // Stays hidden until ABRE_TABELAS has looked at NUMERO_PDR.
    SBCATRACA->hide();
    SBAJUDAATIV = toolButton(
        QStringLiteral("SBAJUDAATIV"), QStringLiteral("Ajuda"), QStyle::SP_DialogHelpButton, &TFRMALUNOSVIS::SBAJUDAATIVClick);
    SBSAIR
        = toolButton(QStringLiteral("SBSAIR"), QStringLiteral("Sair"), QStyle::SP_DialogCloseButton, &TFRMALUNOSVIS::closeWindow);
    modes_.setToolbar({ SBPROCURA, SBINCLUIR, SBALTERAR, SBEXCLUIR, SBCONSULTAR, SBETIQUETA, SBCATRACA, SBAJUDAATIV, SBSAIR });
    // One caption for each mode: browse, insert, edit, delete.
    modes_.setCaptions({ kIdle, QStringLiteral("INCLUSÃO DE VISITANTE"), QStringLiteral("ALTERAÇÃO DE VISITANTE"),
        QStringLiteral("EXCLUSÃO DE VISITANTE") });
    bar->addSpacing(12);
    bar->addLayout(receptionist_.build(this, QStringLiteral("LBLRECEPCIONISTA")), 1);
    main->addWidget(toolbar_);

    // Made in the order Enter walks them.
    DBEDTMATRICULA = addEdit(QStringLiteral("DBEDTMATRICULA"), QStringLiteral("MATRICULA"), 10);
    DBEDTCADASTRO = addEdit(QStringLiteral("DBEDTCADASTRO"), QStringLiteral("DATA_CADASTRADO"), 10);
    DBEDTNOME = addEdit(QStringLiteral("DBEDTNOME"), QStringLiteral("NOME"), 35);
    DBEDTSEXO = addEdit(QStringLiteral("DBEDTSEXO"), QStringLiteral("SEXO"), 1);
    DBEDTCEP = addEdit(QStringLiteral("DBEDTCEP"), QStringLiteral("CEP"), 9);
    DBEDTBAIRRO = addEdit(QStringLiteral("DBEDTBAIRRO"), QStringLiteral("BAIRRO"), 20);
    DBEDTCIDADE = addEdit(QStringLiteral("DBEDTCIDADE"), QStringLiteral("CIDADE"), 20);
    DBCBESTADO = addChoice(QStringLiteral("DBCBESTADO"), QStringLiteral("ESTADO"),
        members::AddressBlock::states(members::AddressBlock::States::WithoutPB));
    DBEDTENDERECO = addEdit(QStringLiteral("DBEDTENDERECO"), QStringLiteral("ENDERECO"), 45);
    DBEDTTELEFONE = addEdit(QStringLiteral("DBEDTTELEFONE"), QStringLiteral("TELEFONE"), 14);
    DBEDTDATA_NASCIMENTO = addEdit(QStringLiteral("DBEDTDATA_NASCIMENTO"), QStringLiteral("DATA_NASCIMENTO"), 10);
    DBEDTPUBLICIDADE = addEdit(QStringLiteral("DBEDTPUBLICIDADE"), QStringLiteral("PUBLICIDADE"), 14);
    DBCBFILHOS = addChoice(QStringLiteral("DBCBFILHOS"), QStringLiteral("FILHOS"), kYesNo);
    DBCBCADASO = addChoice(QStringLiteral("DBCBCADASO"), QStringLiteral("CASADO"), kYesNo);
    DBCBPERTO_ACADEMIA = addChoice(QStringLiteral("DBCBPERTO_ACADEMIA"), QStringLiteral("PERTO_ACADEMIA"), kYesNo);
    DBEDTEMAIL = addEdit(QStringLiteral("DBEDTEMAIL"), QStringLiteral("EMAIL"), 60);
    DBCBRECEBE_EMAIL = addChoice(QStringLiteral("DBCBRECEBE_EMAIL"), QStringLiteral("RECEBER_EMAIL"), kYesNo);
    DBEDTAREA = addEdit(QStringLiteral("DBEDTAREA"), QStringLiteral("AREA"), 40);
    DBEDTIDENTIDADE = addEdit(QStringLiteral("DBEDTIDENTIDADE"), QStringLiteral("IDENTIDADE"), 15);
    DBEDTCPF = addEdit(QStringLiteral("DBEDTCPF"), QStringLiteral("CPF"), 14);
    // The e-mail box is left out on purpose of this list: record() turns its text to lower case.
    for (QLineEdit* upper :
        { DBEDTNOME, DBEDTSEXO, DBEDTENDERECO, DBEDTBAIRRO, DBEDTCIDADE, DBEDTPUBLICIDADE, DBEDTAREA, DBEDTIDENTIDADE })
        ui::upperCaseAsTyped(upper);
    // The mask supplies the hyphen, so an empty box reads "-" and not an empty string; record()
    // allows for that.
    DBEDTCEP->setInputMask(QStringLiteral("00000-999;_"));

    auto* form = new QGridLayout;
    form->setSpacing(2);
    // Each form row takes two grid rows, the caption above its field: put(3, 1, ...) sets the
    // caption in grid row 6 and the field in row 7. The span widens the field alone.
    auto put = [&](int r, int c, const QString& caption, QWidget* field, int span = 1) {
        form->addWidget(new QLabel(caption, this), r * 2, c);
        form->addWidget(field, r * 2 + 1, c, 1, span);
    };
    put(0, 0, QStringLiteral("Matrícula"), DBEDTMATRICULA);
    put(0, 1, QStringLiteral("Nome"), DBEDTNOME, 3);
    put(0, 4, QStringLiteral("Sexo (M/F)"), DBEDTSEXO);
    // Hands over pointers to the five address boxes, which must therefore exist by now.
    members::AddressBlock::lay(form, addressBoxes(), 1);
    put(2, 4, QStringLiteral("Celular"), DBEDTTELEFONE);
    put(3, 0, QStringLiteral("Nascido "), DBEDTDATA_NASCIMENTO);
    put(3, 1, QStringLiteral("Publicidade"), DBEDTPUBLICIDADE);
    put(3, 2, QStringLiteral("Filhos"), DBCBFILHOS);
    put(3, 3, QStringLiteral("Casado(a)"), DBCBCADASO);
    put(3, 4, QStringLiteral("Mora ou Trabalha próximo"), DBCBPERTO_ACADEMIA);
    put(4, 0, QStringLiteral("E-mail"), DBEDTEMAIL, 3);
    put(4, 3, QStringLiteral("Receber E-mail ?"), DBCBRECEBE_EMAIL);
    put(4, 4, QStringLiteral("Cadastrado"), DBEDTCADASTRO);
    put(5, 0, QStringLiteral("Área de Interesse"), DBEDTAREA, 2);
    put(5, 2, QStringLiteral("Identidade"), DBEDTIDENTIDADE);
    put(5, 3, QStringLiteral("CPF"), DBEDTCPF);

    auto* photoBox = new QVBoxLayout;
    photoBox->addWidget(new QLabel(QStringLiteral("Foto"), this));
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("Image1"));
    picture_->setFixedSize(110, 130);
    picture_->setFrameShape(QFrame::Box);
    photoBox->addWidget(picture_);
    foto_ = ui::glyphButton(this, QStringLiteral("BBNFOTO"), QStringLiteral("Importa Foto"), QStyle::SP_DialogOpenButton);
    foto_->setText(QStringLiteral("Foto"));
    limpa_ = ui::glyphButton(this, QStringLiteral("PNLLIMPA"), QStringLiteral("Limpa"), QStyle::SP_DialogResetButton);
    limpa_->setText(QStringLiteral("Limpa"));
    cep_ = ui::glyphButton(this, QStringLiteral("PNLCEP"), QStringLiteral("Pesquisa CEP"), QStyle::SP_FileDialogContentsView);
    cep_->setText(QStringLiteral("CEP"));
    auto* photoButtons = new QHBoxLayout;
    photoButtons->addWidget(foto_);
    photoButtons->addWidget(limpa_);
    photoBox->addLayout(photoButtons);
    photoBox->addStretch(1);

    auto* middle = new QHBoxLayout;
    middle->addLayout(form, 1);
    middle->addLayout(photoBox);
    main->addLayout(middle);

    auto* actions = new QHBoxLayout;
    confirma_ = ui::glyphButton(this, QStringLiteral("BBNCONFIRMA"), QStringLiteral("Confirma"), QStyle::SP_DialogApplyButton);
    cancela_ = ui::glyphButton(this, QStringLiteral("BBNCANCELA"), QStringLiteral("Cancela"), QStyle::SP_DialogCancelButton);
    actions->addStretch(1);
    for (QToolButton* b : { cep_, confirma_, cancela_ })
        actions->addWidget(b);
    main->addLayout(actions);

    grid_ = new members::MemberListGrid(db_, kVisitantes, QStringLiteral("Nome"), this);
    grid_->setObjectName(QStringLiteral("DBGALUNOSVIS"));
    grid_->list().setColumns({ QStringLiteral("MATRICULA"), QStringLiteral("NOME"), QStringLiteral("CPF") });
    main->addWidget(grid_, 1);

    // The search lies over the form while it is open.
    search_ = new members::MemberSearchPanel(db_, this);
    // The member search is turned on the visitors' table, so the numbers it reports are visitor
    // numbers.
    search_->setTable(kVisitantes);
    search_->addCpfMode();
    search_->edit()->setObjectName(QStringLiteral("EDTMATRICULA"));
    // The button is used without a test for null, so the panel must have a tool button named
    // BBNRETORNA.
    search_->findChild<QToolButton*>(QStringLiteral("BBNRETORNA"))->setObjectName(QStringLiteral("BBNCANCELAP"));
    search_->move(10, 48);

    connect(confirma_, &QToolButton::clicked, this, &TFRMALUNOSVIS::BBNCONFIRMAClick);
    connect(cancela_, &QToolButton::clicked, this, &TFRMALUNOSVIS::BBNCANCELAClick);
    connect(foto_, &QToolButton::clicked, this, &TFRMALUNOSVIS::BBNFOTOClick);
    connect(limpa_, &QToolButton::clicked, this, &TFRMALUNOSVIS::PNLLIMPAClick);
    connect(cep_, &QToolButton::clicked, this, &TFRMALUNOSVIS::PNLCEPClick);
    connect(search_, &members::MemberSearchPanel::orderChanged, this, [this](members::MemberOrder order) {
        // The number is read before the order changes, because the list may stand elsewhere
        // afterwards; standOn then goes back to the same visitor.
        const QString at = currentNumber();
        grid_->list().setOrder(order);
        if (!at.isEmpty())
            standOn(at);
    });
    // Positioning moves the list and leaves the search open; selecting or returning ends it and
    // brings the toolbar back.
    connect(search_, &members::MemberSearchPanel::positioned, this, &TFRMALUNOSVIS::standOn);
    connect(search_, &members::MemberSearchPanel::selected, this, [this](const QString& m) {
        standOn(m);
        VISITANTE_ATUAL = m;
        ATIVA_BOTOES();
    });
    connect(search_, &members::MemberSearchPanel::returned, this, &TFRMALUNOSVIS::ATIVA_BOTOES);
    connect(grid_, &members::MemberListGrid::chosen, this, [this](const QString& m) {
        // A choice in the grid is ignored while a record is being worked on. Otherwise it ends an
        // open search just as a selection in the panel does.
        if (modes_.active())
            return;
        search_->hide();
        VISITANTE_ATUAL = m;
        ATIVA_BOTOES();
    });
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        // Without this test a move of the current row during an insertion or a change would
        // overwrite what the user has typed.
        if (!modes_.active())
            showVisitor(grid_->currentNumber());
    });
    chainFields();
    // Starts with the boxes locked and the search hidden. The toolbar is not touched by this call;
    // ABRE_TABELAS settles it.
    setEditing(false, false);
}

// A window can be shown several times, and opened_ keeps the tables from being opened again. It is
// set before ABRE_TABELAS, so a show event arriving during the opening does nothing more.
void TFRMALUNOSVIS::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (opened_)
        return;
    opened_ = true;
    // The closing is put off, because the window is still inside its own show event here.
    if (!ABRE_TABELAS())
        progress::later(this, [this] { closeWindow(); });
}

// Opens the tables in two groups and decides how the toolbar starts. False means that a group
// failed, and showEvent then closes the window.
bool TFRMALUNOSVIS::ABRE_TABELAS()
{
    // While this is off, showVisitor skips the photo. Moving to the first row below therefore does
    // not load a picture; MOSTRA_FOTO does so once the first group is open.
    toolbarActive_ = false;
    SBCATRACA->setVisible(globals().NUMERO_PDR == 1);
    if (!ui::openTables({ { kVisitantes, [this] { grid_->toFirst(); } },
            { settingsdata::screenName(settingsdata::ParameterTable::Sacvar), [this] { controle_.open(); } },
            { QStringLiteral("Caixa"), [this] { cash_ = releaseCash(db_); }, 57 } }))
        return false;
    confirma_->setEnabled(false);
    cancela_->setEnabled(false);
    toolbarActive_ = true;
    MOSTRA_FOTO();
    if (!ui::openTables({ { settingsdata::screenName(settingsdata::ParameterTable::Sacvar2), [this] {
                               receptionist_.lock({});
                               receptionist_.open(db_);
                           } } }))
        return false;
    // Under receptionist control the toolbar stays off until eventFilter has found the
    // receptionist entered. Sair is enabled after DESATIVA_BOTOES, so that the user can still
    // leave.
    if (receptionist_.on) {
        DESATIVA_BOTOES();
        SBSAIR->setEnabled(true);
        receptionist_.edit->setFocus();
    } else {
        ATIVA_BOTOES();
    }
    return true;
}

// Failures, the exit button and the delayed call from showEvent can all end up here; closing_ lets
// the first one through and ignores the rest.
void TFRMALUNOSVIS::closeWindow()
{
    if (closing_)
        return;
    closing_ = true;
    ui::closeWithHost(this);
}

void TFRMALUNOSVIS::closeEvent(QCloseEvent* event)
{
    // Set here too, for a window closed by other means than closeWindow, so that a delayed
    // closeWindow finds nothing left to do.
    closing_ = true;
    controle_.close();
    QWidget::closeEvent(event);
}

// ---------------------------------------------------------------- buttons

void TFRMALUNOSVIS::ATIVA_BOTOES()
{
    // The whole toolbar is enabled first and the label button then corrected; in the reverse order
    // it would come on without a window behind it.
    modes_.setToolbarEnabled(true);
    SBETIQUETA->setEnabled(isBuilt(kLabels));
    toolbarActive_ = true;
    MOSTRA_FOTO();
}

// Clearing the flag also stops showVisitor from loading photos, for instance while the user moves
// through the list with the search open. ATIVA_BOTOES loads the photo of the row finally reached.
void TFRMALUNOSVIS::DESATIVA_BOTOES()
{
    modes_.setToolbarEnabled(false);
    toolbarActive_ = false;
}

QString TFRMALUNOSVIS::currentNumber() const
{
    return grid_->currentNumber();
}

// A failed move is logged and not told. The boxes are filled from the row the grid really stands
// on, which need not be the one asked for.
void TFRMALUNOSVIS::standOn(const QString& matricula)
{
    try {
        grid_->standOn(matricula);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    showVisitor(grid_->currentNumber());
}

void TFRMALUNOSVIS::clearFields()
{
    for (const auto& [w, column] : std::as_const(bound_)) {
        // A choice is set to no item, so that it reads as empty and the required checks refuse it
        // until something is picked.
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->clear();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setCurrentIndex(-1);
    }
}

// Clears the boxes first and then reads the row afresh from the table, so an empty number, a
// missing row or a failed read leaves them blank. VISITANTE_ATUAL takes the number in each of
// these cases.
void TFRMALUNOSVIS::showVisitor(const QString& matricula)
{
    clearFields();
    storedCep_.clear();
    if (!matricula.isEmpty()) {
        try {
            const std::optional<members::MemberRow> row = members::MemberList(db_, kVisitantes).read(matricula);
            if (row) {
                for (const auto& [w, column] : std::as_const(bound_)) {
                    const QVariant v = row->value(column);
                    if (auto* c = qobject_cast<QComboBox*>(w)) {
                        // A stored text that is not among the items gives index -1, and the choice
                        // stays unset.
                        c->setCurrentIndex(c->findText(v.toString()));
                    } else if (column == u"DATA_CADASTRADO" || column == u"DATA_NASCIMENTO") {
                        const QDate d = db::dateFromDatabase(v);
                        // The cast holds because bound_ is filled by addEdit and addChoice alone,
                        // and the choices were dealt with above. The date format must stay the one
                        // record() reads back.
                        static_cast<QLineEdit*>(w)->setText(d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString());
                    } else {
                        static_cast<QLineEdit*>(w)->setText(v.toString());
                    }
                }
                // Kept aside because the box may change during editing; postalCodeEnter passes the
                // stored code to the lookup.
                storedCep_ = row->value(QStringLiteral("CEP")).toString();
            }
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
    }
    VISITANTE_ATUAL = matricula;
    if (toolbarActive_)
        MOSTRA_FOTO();
}

void TFRMALUNOSVIS::MOSTRA_FOTO()
{
    // A visitor being inserted has no stored photo yet, so the pending one is drawn, or an empty
    // picture when there is none. The grid still stands on another visitor at this point.
    if (modes_.mode() == Mode::Insert) {
        members::LoadJpgFromTable(picture_, photo_.value_or(QByteArray()));
        return;
    }
    try {
        const bool shown = members::LoadJpgFromTable(picture_, members::visitorPhoto(db_, currentNumber()));
        // The label is hidden for a visitor without a picture and shown again for the next one who
        // has one.
        picture_->setVisible(shown);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        members::LoadJpgFromTable(picture_, QByteArray());
    }
}

// Turning editing on switches the toolbar off, but turning it off does not bring the toolbar back:
// the caller does that with ATIVA_BOTOES. The grid is locked meanwhile, so that the current row
// stays the one being worked on.
void TFRMALUNOSVIS::setEditing(bool on, bool registrationDate)
{
    for (QWidget* w : { static_cast<QWidget*>(foto_), static_cast<QWidget*>(limpa_), static_cast<QWidget*>(cep_),
             static_cast<QWidget*>(confirma_), static_cast<QWidget*>(cancela_) })
        w->setEnabled(on);
    // The number box stays locked in every mode. The registration date opens for an insertion
    // alone, as saveVisitor does not write it on a change.
    for (const auto& [w, column] : std::as_const(bound_))
        w->setEnabled(on && w != DBEDTMATRICULA && (w != DBEDTCADASTRO || registrationDate));
    grid_->setEnabled(!on);
    search_->hide();
    if (on)
        DESATIVA_BOTOES();
}

void TFRMALUNOSVIS::SBINCLUIRClick()
{
    // The list goes back to number order before the new number is read. Both happen before the
    // mode changes, so a failure closes the window with no insertion begun.
    grid_->list().setOrder(members::MemberOrder::Number);
    QString number;
    try {
        number = nextVisitorNumber(db_);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        MENSAGEM(kInfo, MENSAGENS(0), kVisitantes);
        closeWindow();
        return;
    }
    // The mode is set before the boxes are cleared and filled, so that a row change in the grid
    // cannot put an existing visitor into them.
    modes_.setMode(Mode::Insert);
    photo_.reset();
    clearFields();
    storedCep_.clear();
    setEditing(true, true);
    modes_.enter(Mode::Insert);
    // This number is provisional. It is shown now and tested again in saveVisitor, which may hand
    // out another.
    VISITANTE_ATUAL = number;
    DBEDTMATRICULA->setText(number);
    // Starting values for a new visitor, set after clearFields, which would wipe them. The user
    // can change them all.
    for (QComboBox* c : { DBCBFILHOS, DBCBCADASO, DBCBPERTO_ACADEMIA })
        c->setCurrentText(QStringLiteral("Não"));
    DBCBRECEBE_EMAIL->setCurrentText(QStringLiteral("Sim"));
    DBCBESTADO->setCurrentText(QStringLiteral("RJ"));
    DBEDTCIDADE->setText(QStringLiteral("RIO DE JANEIRO"));
    DBEDTCADASTRO->setText(Clock::today().toString(QStringLiteral("dd/MM/yyyy")));
    // The area code alone; Enter on the address puts the caret right behind it.
    DBEDTTELEFONE->setText(QStringLiteral("021"));
    picture_->hide();
    focusField(DBEDTNOME);
}

void TFRMALUNOSVIS::SBALTERARClick()
{
    if (currentNumber().isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(10), kVisitantes);
        return;
    }
    modes_.setMode(Mode::Edit);
    // Without a pending photo saveVisitor leaves the stored one alone, so a picture left over from
    // earlier work must not stay here.
    photo_.reset();
    setEditing(true, false);
    modes_.enter(Mode::Edit);
    focusField(DBEDTENDERECO);
}

void TFRMALUNOSVIS::SBEXCLUIRClick()
{
    if (currentNumber().isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(10), kVisitantes);
        return;
    }
    modes_.setMode(Mode::Delete);
    // Used for its locks: it disables the grid and the toolbar and enables Confirma and Cancela.
    // The loops below then lock the boxes and side buttons it opened, leaving those two.
    setEditing(true, false);
    for (const auto& [w, column] : std::as_const(bound_))
        w->setEnabled(false);
    for (QWidget* w : { static_cast<QWidget*>(foto_), static_cast<QWidget*>(limpa_), static_cast<QWidget*>(cep_) })
        w->setEnabled(false);
    modes_.enter(Mode::Delete);
    // The focus goes to Cancela, so that deleting takes a deliberate move to Confirma.
    cancela_->setFocus();
}

// Collects the boxes under their column names, locked ones included, so the number and the
// registration date are there in every mode. Apart from the CEP the text is trimmed or read as a
// date.
members::MemberRow TFRMALUNOSVIS::record() const
{
    members::MemberRow r;
    for (const auto& [w, column] : bound_) {
        const QString text = textOf(w);
        if (column == u"DATA_CADASTRADO" || column == u"DATA_NASCIMENTO") {
            const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
            // A date that does not parse, such as 31/02/1990 or a half-typed one, goes in as null.
            // checkVisitor then sees it as missing when the birth date is mandatory.
            r.insert(column, d.isValid() ? QVariant(d) : QVariant());
        } else if (column == u"EMAIL") {
            r.insert(column, text.trimmed().toLower());
        } else if (column == u"CEP") {
            // A lone hyphen is the empty mask and no code.
            r.insert(column, text == QLatin1String("-") ? QString() : text);
        } else {
            r.insert(column, text.trimmed());
        }
    }
    return r;
}

// Returns false in every case, so that a check can end in "return refuse(...)" or "... ||
// refuse(...)". The focus is set after the message has been shown.
bool TFRMALUNOSVIS::refuse(const QString& detail, QWidget* field, bool clear)
{
    MENSAGEM(kInfo, MENSAGENS(12), detail);
    if (auto* e = qobject_cast<QLineEdit*>(field); e && clear)
        e->clear();
    focusField(field);
    return false;
}

// Checks the receptionist, then either deletes or validates and saves. A refused record stays on
// the screen for correction, whereas a failed posting closes the window, the failure having been
// told already.
void TFRMALUNOSVIS::BBNCONFIRMAClick()
{
    const ui::HeldKeys held(this);
    if (receptionist_.on && !receptionist_.find(db_))
        return;
    if (modes_.mode() == Mode::Delete) {
        // A copy is handed over, as VISITANTE_ATUAL changes whenever another visitor is shown.
        const QString number = VISITANTE_ATUAL;
        const bool ok = deleteVisitor(db_, number);
        if (!ok) {
            closeWindow();
            return;
        }
        backToBrowse();
        return;
    }
    members::MemberRow r = record();
    // A setting that cannot be read counts as off: the basic checks still run, those on address
    // and birth date do not.
    bool mandatory = false;
    try {
        mandatory = controle_.isOn(QStringLiteral("CAMPOS_OBRIGATORIOS"));
    } catch (const std::exception&) {
    }
    // checkVisitor works on r itself, so the record saved below carries the formatted CPF.
    if (const std::optional<VisitorFault> fault = checkVisitor(r, mandatory)) {
        MENSAGEM(kInfo, MENSAGENS(fault->message), fault->detail);
        // The fault names the box by its object name; focusField puts up with a name that is not
        // found.
        QWidget* field = findChild<QWidget*>(fault->field);
        // A refused CEP is emptied, so that the user starts again on a fresh mask.
        if (field == DBEDTCEP)
            DBEDTCEP->clear();
        focusField(field);
        return;
    }
    DBEDTCPF->setText(r.value(QStringLiteral("CPF")).toString());
    VisitorSave save;
    save.inserting = modes_.mode() == Mode::Insert;
    save.matricula = r.value(QStringLiteral("MATRICULA")).toString();
    save.record = r;
    save.photo = photo_;
    // Without receptionist control the code is empty, and saveVisitor then leaves the column out.
    save.receptionist = receptionist_.on ? receptionist_.code : QString();
    const std::optional<QString> saved = saveVisitor(db_, save);
    if (!saved) {
        closeWindow();
        return;
    }
    backToBrowse();
}

// The common way out of insert, edit and delete. The mode goes back first, so that row changes
// fill the boxes again, and the toolbar comes last.
void TFRMALUNOSVIS::backToBrowse()
{
    modes_.setMode(Mode::Browse);
    photo_.reset();
    setEditing(false, false);
    try {
        grid_->toFirst();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    // Needed besides toFirst: when the grid already stood on the first row no row change is
    // signalled, and the boxes would keep the text typed before.
    showVisitor(grid_->currentNumber());
    ATIVA_BOTOES();
    setWindowTitle(modes_.caption(Mode::Browse));
}

void TFRMALUNOSVIS::BBNCANCELAClick()
{
    // Nothing has been written up to Confirma, so cancelling means dropping the pending photo and
    // showing the stored row again.
    backToBrowse();
}

// ---------------------------------------------------------------- search, query, labels, release

void TFRMALUNOSVIS::SBPROCURAClick()
{
    search_->open(controle_.isOn(QStringLiteral("PROCURAMATRICULANOME")), currentNumber());
    search_->move(10, 48);
    // The toolbar stays off while the panel is open. It returns through the panel's selected and
    // returned signals or through a choice in the grid.
    DESATIVA_BOTOES();
}

// The query window is built here from its configuration, other classes come from the registry. A
// class without a factory leaves w null, which the cast and the delete both accept, so nothing
// opens and the title goes back to normal.
void TFRMALUNOSVIS::openModal(const QString& windowClass, const QString& caption)
{
    search_->hide();
    setWindowTitle(caption);
    QWidget* w = nullptr;
    if (windowClass == u"TFRMCONSULTAVISITANTES") {
        auto* q = new ui::QueryWindow(db_, visitorQueryConfig(), this);
        q->onReturn = [this] { setWindowTitle(kIdle); };
        w = q;
    } else if (const ui::WindowFactory* factory = ui::FunctionWindows::global().find(windowClass)) {
        w = (*factory)(context_);
    }
    if (auto* dialog = qobject_cast<QDialog*>(w))
        dialog->exec();
    // exec() has ended by now, so the window can go; being deleted here, it does not pile up as a
    // child of this one.
    delete w;
    setWindowTitle(kIdle);
}

void TFRMALUNOSVIS::SBCONSULTARClick()
{
    openModal(QStringLiteral("TFRMCONSULTAVISITANTES"), QStringLiteral("CONSULTA DE VISITANTES"));
}

void TFRMALUNOSVIS::SBETIQUETAClick()
{
    openModal(kLabels, QStringLiteral("ETIQUETAS POR VISITANTES"));
}

void TFRMALUNOSVIS::SBCATRACAClick()
{
    const ui::HeldKeys held(this);
    // Hiding the button is not relied upon alone: the same condition is tested again before a
    // release.
    if (globals().NUMERO_PDR != 1)
        return;
    const QString number = currentNumber();
    // A closed register or one from an earlier day is told by releaseVisitor and leaves this
    // window open; a failed posting closes it.
    if (releaseVisitor(db_, cash_, number, grid_->currentName()) == ReleaseResult::Failed)
        closeWindow();
}

void TFRMALUNOSVIS::SBAJUDAATIVClick()
{
    ui::HelpWindow help(QStringLiteral("TFRMAJUDAVISITANTES"), QStringLiteral("Ajuda - Visitantes"),
        QStringLiteral("Ajuda de Visitantes"),
        { QStringLiteral("Neste formulário são cadastrados os VISITANTES da academia:"),
            QStringLiteral("Matrícula  - Número do VISITANTE, dado pelo sistema.   Ex.: 0000000012"),
            QStringLiteral("Nome, Sexo  - Nome completo e sexo (M ou F).   Ex.: ANA PAULA SOUZA   F"),
            QStringLiteral("CEP  - Ao teclar Enter o endereço é preenchido pela tabela de CEP.   Ex.: 20040-002"),
            QStringLiteral("Celular  - DDD e número do celular.   Ex.: (021)99876-5432"),
            QStringLiteral("Nascido  - Data de nascimento (opcional).   Ex.: 10/05/1990"),
            QStringLiteral("Publicidade  - Como conheceu a academia.   Ex.: PANFLETO"),
            QStringLiteral("Filhos, Casado(a), Mora ou Trabalha próximo  - Sim ou Não."),
            QStringLiteral("E-mail, Receber E-mail ?  - Endereço e se aceita receber e-mails."),
            QStringLiteral("Área de Interesse  - Atividade procurada.   Ex.: MUSCULAÇÃO"),
            QStringLiteral("Identidade, CPF  - Documentos do VISITANTE.   Ex.: 111.444.777-35"),
            QStringLiteral("Libera Catraca  - Libera a entrada do VISITANTE (somente no micro principal).") },
        this);
    help.exec();
}

// ---------------------------------------------------------------- photo and postal code

void TFRMALUNOSVIS::BBNFOTOClick()
{
    // With CAPTURA_WEB on the photo comes from the capture window, otherwise from a JPEG file.
    // Both ways end in photo_, and the table is not written before Confirma.
    if (controle_.isOn(QStringLiteral("CAPTURA_WEB"))) {
        QLineEdit* number = DBEDTMATRICULA;
        // The capture is set up for a visitor number, so the number has to be valid and padded
        // before the window opens.
        if (!members::isMemberNumberValid(number->text().trimmed())) {
            MENSAGEM(kInfo, MENSAGENS(20));
            number->clear();
            return;
        }
        VISITANTE_ATUAL = members::padMemberNumber(number->text().trimmed());
        number->setText(VISITANTE_ATUAL);
        members::PhotoCaptureWindow capture(members::visitorCapture(VISITANTE_ATUAL, picture_,
                                                [this](const QByteArray& jpeg) {
                                                    photo_ = jpeg;
                                                    return true;
                                                }),
            this);
        capture.exec();
        return;
    }
    const QString path = fileChooser()(this);
    if (path.isEmpty())
        return;
    // Filled in by photoFromFile when it returns no picture, to tell the user the reason.
    files::Written refused;
    const std::optional<QByteArray> jpeg = members::photoFromFile(path, &refused);
    if (!jpeg) {
        files::tellRefusal(refused, MENSAGENS(12));
        return;
    }
    photo_ = *jpeg;
    picture_->setVisible(members::LoadJpgFromTable(picture_, *jpeg));
}

void TFRMALUNOSVIS::PNLLIMPAClick()
{
    picture_->hide();
    // An empty array and not reset(): the empty array makes saveVisitor remove the stored photo,
    // while no value at all would keep it.
    photo_ = QByteArray();
}

void TFRMALUNOSVIS::PNLCEPClick()
{
    address().pick(this, cep_, QStringLiteral("2"));
}

members::AddressBlock::Boxes TFRMALUNOSVIS::addressBoxes() const
{
    // The order is that of the members of Boxes: postal code, address, district, city, state. All
    // but the last are edit boxes of the same type, so the compiler would not notice two of them
    // exchanged.
    return { DBEDTCEP, DBEDTENDERECO, DBEDTBAIRRO, DBEDTCIDADE, DBCBESTADO };
}

members::AddressBlock TFRMALUNOSVIS::address()
{
    // A code the directory lacks leaves the visitor's city as typed.
    return members::AddressBlock(db_, addressBoxes(), true);
}

void TFRMALUNOSVIS::postalCodeEnter()
{
    // Moves the focus for the District outcome alone. The chain names no next field after the CEP,
    // so for other outcomes this window adds no move of its own.
    if (address().postalCodeEnter(storedCep_) == members::AddressBlock::Entered::District)
        focusField(DBEDTBAIRRO);
}

// ---------------------------------------------------------------- keys

void TFRMALUNOSVIS::focusField(QWidget* w)
{
    if (!w)
        return;
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
}

// True swallows the key, false lets the box handle it. Keys that type nothing, such as arrows,
// pass through in the edit boxes, except Backspace in the CPF.
bool TFRMALUNOSVIS::fieldKey(QWidget* field, QKeyEvent& key)
{
    if (qobject_cast<QComboBox*>(field)) {
        // The choice comes from the list; Insert and Delete do nothing.
        return ui::typesText(key) || key.key() == Qt::Key_Insert || key.key() == Qt::Key_Delete;
    }
    auto* edit = static_cast<QLineEdit*>(field);
    // Backspace empties the whole CPF instead of taking one character off the formatted text.
    if (edit == DBEDTCPF && key.key() == Qt::Key_Backspace) {
        edit->clear();
        return true;
    }
    // The mask is put on with the first character typed, so a birth date never entered stays truly
    // empty. The caret goes to the start, and the character falls into the first place of the day.
    if (edit == DBEDTDATA_NASCIMENTO && ui::typesText(key) && edit->inputMask().isEmpty()) {
        edit->setInputMask(QStringLiteral("00/00/0000;_"));
        edit->setCursorPosition(0);
    }
    if (!ui::typesText(key))
        return false;
    const QString t = key.text();
    // A 9 in the allowed set stands for any digit from 0 to 9, other characters for themselves:
    // "9/ " takes digits, the slash and the space, "FMfm" takes no digit. The test on 128 keeps
    // out digits of other scripts.
    auto only = [&t](const QString& allowed) {
        for (QChar c : t)
            if (!allowed.contains(c) && !(allowed.contains(u'9') && c.isDigit() && c.unicode() < 128))
                return false;
        return true;
    };
    if (edit == DBEDTSEXO)
        return !only(QStringLiteral("FMfm"));
    if (edit == DBEDTMATRICULA)
        return !only(QStringLiteral("9"));
    if (edit == DBEDTCADASTRO || edit == DBEDTDATA_NASCIMENTO)
        return !only(QStringLiteral("9/ "));
    // The hyphen is not accepted here because the mask already supplies it.
    if (edit == DBEDTCEP)
        return !only(QStringLiteral("9 "));
    if (edit == DBEDTCPF)
        return !only(QStringLiteral("9.-"));
    return false;
}

// Sets what Enter does in each box: a check that returns false keeps the user there, and a
// function that names the next field. A null next field means that the focus has already been
// placed.
void TFRMALUNOSVIS::chainFields()
{
    const auto to = [](QWidget* next) { return [next] { return next; }; };
    // A field that may not be left empty, refused with its detail (and emptied).
    const auto required = [this](QWidget* field, const char* detail, bool clear = false) {
        // The text is tested first, so refuse, with its message and focus change, runs for an
        // empty field alone.
        return [this, field, detail, clear] {
            return !textOf(field).trimmed().isEmpty() || refuse(QString::fromUtf8(detail), field, clear);
        };
    };
    const auto link = [this](QWidget* field, std::function<bool()> onEnter, std::function<QWidget*()> next) {
        ui::FieldChain::Link l { field, std::move(onEnter), std::move(next), {}, [this, field] { focusField(field); } };
        // Enter belongs to the chain; the other keys of the field go through fieldKey.
        l.keys = ui::FieldChain::enterOr(field, [this, field](QKeyEvent& key) { return fieldKey(field, key); });
        chain_.add(std::move(l));
    };
    chain_.setEnd(confirma_);
    link(
        DBEDTMATRICULA,
        [this] {
            if (members::isMemberNumberValid(DBEDTMATRICULA->text().trimmed()))
                return true;
            MENSAGEM(kInfo, MENSAGENS(20));
            DBEDTMATRICULA->clear();
            return false;
        },
        to(DBEDTNOME));
    link(
        DBEDTCADASTRO,
        [this] {
            // The registration date may not be left empty: an empty text does not parse and is
            // refused like a wrong one.
            const QDate d = QDate::fromString(DBEDTCADASTRO->text().trimmed(), QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid())
                return refuse(QStringLiteral("Data"), DBEDTCADASTRO);
            DBEDTCADASTRO->setText(d.toString(QStringLiteral("dd/MM/yyyy")));
            return true;
        },
        to(DBEDTNOME));
    link(DBEDTNOME, required(DBEDTNOME, "Nome", true), to(DBEDTSEXO));
    link(DBEDTSEXO, required(DBEDTSEXO, "Sexo"), to(DBEDTCEP));
    // The lookup puts the focus where the address goes on.
    link(
        DBEDTCEP,
        [this] {
            postalCodeEnter();
            return true;
        },
        [] { return static_cast<QWidget*>(nullptr); });
    link(DBEDTBAIRRO, required(DBEDTBAIRRO, "Bairro", true), to(DBEDTCIDADE));
    link(DBEDTCIDADE, required(DBEDTCIDADE, "Cidade"), to(DBCBESTADO));
    link(DBCBESTADO, required(DBCBESTADO, "Estado"), to(DBEDTENDERECO));
    link(DBEDTENDERECO, required(DBEDTENDERECO, "Endereço", true), [this]() -> QWidget* {
        // The caret after the area code ("021"), nothing selected: the number is typed on after it.
        focusField(DBEDTTELEFONE);
        // With "021" the caret goes to position 3, behind the code; with an empty box the smaller
        // value puts it at 0.
        DBEDTTELEFONE->setCursorPosition(qMin(3, int(DBEDTTELEFONE->text().size())));
        return nullptr;
    });
    link(DBEDTTELEFONE, {}, to(DBEDTDATA_NASCIMENTO));
    link(
        DBEDTDATA_NASCIMENTO,
        [this] {
            QLineEdit* e = DBEDTDATA_NASCIMENTO;
            const QString text = e->text().trimmed();
            // An empty date can read in three ways: no text, the mask with spaces, or its two
            // slashes alone. The mask is taken off again, so that the box becomes empty and the
            // next character typed can set it anew.
            if (text.isEmpty() || e->text() == kEmptyDate || text == QLatin1String("//")) {
                e->setInputMask(QString());
                e->clear();
            }
            return true;
        },
        to(DBEDTPUBLICIDADE));
    link(DBEDTPUBLICIDADE, {}, to(DBCBFILHOS));
    link(DBCBFILHOS, required(DBCBFILHOS, "Filhos"), to(DBCBCADASO));
    link(DBCBCADASO, required(DBCBCADASO, "Casado(a)"), to(DBCBPERTO_ACADEMIA));
    link(DBCBPERTO_ACADEMIA, required(DBCBPERTO_ACADEMIA, "Mora ou Trabalha próximo"), to(DBEDTEMAIL));
    link(DBEDTEMAIL, {}, to(DBCBRECEBE_EMAIL));
    link(DBCBRECEBE_EMAIL, {}, to(DBEDTAREA));
    link(DBEDTAREA, {}, to(DBEDTIDENTIDADE));
    link(
        DBEDTIDENTIDADE,
        [this] {
            // An empty identity passes, and spaces at the ends are ignored. "12 345" is refused
            // and the box emptied.
            return !DBEDTIDENTIDADE->text().trimmed().contains(u' ')
                || refuse(QStringLiteral("Identidade"), DBEDTIDENTIDADE, true);
        },
        to(DBEDTCPF));
    link(
        DBEDTCPF,
        [this] {
            const QString text = DBEDTCPF->text().trimmed();
            // The same rule as in checkVisitor, applied on leaving the field: an empty CPF passes,
            // a wrong one holds the user here, a valid one is shown formatted.
            if (!LIMPA_CPF(text).trimmed().isEmpty()) {
                if (!VALIDA_CPF(text))
                    return refuse(QStringLiteral("CPF"), DBEDTCPF);
                DBEDTCPF->setText(FORMATA_CPF(text));
            }
            return true;
        },
        to(confirma_));
}

// The receptionist box comes first, as it is not part of the field chain. When the chain returns
// no value the event goes on to the handling below.
bool TFRMALUNOSVIS::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == receptionist_.edit)
            return receptionist_.key(*key, [this] {
                // An unknown receptionist leaves the toolbar as it is. A known one opens it, with
                // the focus on Incluir.
                if (receptionist_.find(db_)) {
                    ATIVA_BOTOES();
                    SBINCLUIR->setFocus();
                }
            });
        if (const std::optional<bool> eaten = chain_.filter(watched, event))
            return *eaten;
    }
    if (event->type() == QEvent::MouseButtonDblClick && watched == DBCBRECEBE_EMAIL) {
        QApplication::beep();
        auto* c = static_cast<QComboBox*>(watched);
        // Switches between the two answers. An unset choice becomes "Sim", as anything other than
        // "Sim" does.
        c->setCurrentText(c->currentText() == u"Sim" ? QStringLiteral("Não") : QStringLiteral("Sim"));
        return true;
    }
    if (auto* e = qobject_cast<QLineEdit*>(watched))
        ui::selectOnEntry(*e, *event);
    return QWidget::eventFilter(watched, event);
}

void registerVisitorWindows(ui::FunctionWindows& windows)
{
    // The factory makes the window without a parent, so its caller has to give it a place and see
    // to its end.
    windows.add(QStringLiteral("TFRMALUNOSVIS"), [](ui::WindowContext& c) { return new TFRMALUNOSVIS(c); });
}

} // namespace qv::followup
