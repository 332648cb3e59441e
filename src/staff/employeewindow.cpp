/*
 * Runs the employee register: a grid of numbers and names, a form for the row the grid stands on,
 * and panels for search, photo, history and fixed hours. build() makes the controls, showEvent()
 * opens the tables, and setMode() and leaveMode() move between browsing, inserting, changing and
 * deleting. Confirma collects the boxes as texts, has them checked, turns them into a row and
 * saves it; leaving a mode reads the list again. Enter in a box runs through chain_ to that box's
 * check. MATRICULA_FUNCIONARIO() carries the number in work between these steps.
 */
#include "staff/employeewindow.h"

#include "core/dates.h"
#include "core/exceptionlog.h"
#include "core/globals.h"
#include "core/messages.h"
#include "core/money.h"
#include "core/routines.h"
#include "members/cardswindow.h"
#include "members/fingerprintenrol.h"
#include "members/photoarea.h"
#include "platform/progress/progress.h"
#include "platform/ui/entry.h"
#include "platform/ui/fieldchain.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"
#include "staff/employeequery.h"
#include "staff/employeesearch.h"
#include "staff/paywindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace qv::staff {
namespace {

const QString kBrowse = QStringLiteral("Funcionários");
const QString kTable = QStringLiteral("Funcionarios");

// The boxes in the order Enter goes through them, with their labels and masks.
struct Box {
    // Database column, and also the key under which boxes(), edit() and focusColumn() know the
    // box.
    const char* column;
    const char* label;
    // A masked box gets neither the length limit nor the upper-casing, since the mask governs its
    // typing.
    const char* mask; // an input mask; "" none
    int length;
};
// The order serves the layout as well as the Enter chain, so moving a line moves the box in both.
// ESTADO and ESCOLARIDADE become drop-downs, for which mask and length are not used.
const Box kBoxes[] = {
    { "MATRICULA", "Matrícula", "", 10 },
    { "NOME", "Nome", "", 35 },
    { "SEXO", "Sexo", "", 1 },
    { "CEP", "CEP", "99999-999;_", 9 },
    { "BAIRRO", "Bairro", "", 20 },
    { "CIDADE", "Cidade", "", 20 },
    { "ESTADO", "Estado", "", 2 },
    { "ENDERECO", "Endereço", "", 45 },
    { "DATA_NASCIMENTO", "Nascido", "99/99/9999;_", 10 },
    { "TELEFONE", "Telefone", "(999)9999-9999;_", 14 },
    { "TELEFONE_CELULAR", "Celular", "(999)99999-9999;_", 15 },
    { "RADIO", "Rádio", "", 20 },
    { "EMAIL", "E-mail", "", 40 },
    { "IDENTIDADE", "Identidade", "", 15 },
    { "CPF", "CPF", "", 14 },
    { "PIS", "PIS", "", 20 },
    { "CTPF", "CTPS", "", 10 },
    { "DATA_ADMISSAO", "Admissão", "99/99/9999;_", 10 },
    { "DATA_DEMISSAO", "Demissão", "99/99/9999;_", 10 },
    { "ESCOLARIDADE", "Escolaridade", "", 0 },
    { "CARGO", "Cargo", "", 15 },
    { "SALARIO", "Salário", "", 18 },
    { "MENSALIDADE", "Mensalidade", "", 18 },
    { "REPASSE", "Repasse", "", 18 },
    { "ACESSOLIBERADO", "Acesso Liberado", "99/9999;_", 7 },
};
// Same order as hourColumns(), since both are read with one index.
const char* const kDays[] = { "Domingo", "Segunda", "Terça", "Quarta", "Quinta", "Sexta", "Sábado" };
// Membership decides how a column is shown, which keys its box takes, what Enter checks and how
// the text is turned back into a number.
const QStringList kMoney { QStringLiteral("SALARIO"), QStringLiteral("MENSALIDADE"), QStringLiteral("REPASSE") };
const QStringList kDates { QStringLiteral("DATA_NASCIMENTO"), QStringLiteral("DATA_ADMISSAO"), QStringLiteral("DATA_DEMISSAO") };

QString moneyText(const QVariant& v)
{
    // NULL gives an empty box, which keeps it apart from a stored zero.
    return v.isNull() ? QString() : Money::fromVariant(v).format(QStringLiteral("#,##0.00"));
}

// A stored telephone's digits into its pattern.
QString phoneText(const QVariant& v)
{
    // The blanks that rowToWrite() adds behind the digits are cut; the box's input mask then lays
    // out the rest, "02122223333" as "(021)2222-3333".
    return v.toString().trimmed();
}

} // namespace

void TFRMREFUNCIONARIO::setFileChooser(std::function<QString(QWidget*)> chooser)
{
    members::PhotoArea::setFileChooser(std::move(chooser));
}

TFRMREFUNCIONARIO::TFRMREFUNCIONARIO(db::Connection& c, QWidget* parent)
    : QWidget(parent)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMREFUNCIONARIO"));
    setWindowTitle(kBrowse);
    build();
}

TFRMREFUNCIONARIO::~TFRMREFUNCIONARIO()
{
    // Both values are shared by the whole process, so they are reset here; otherwise an enrolment
    // mode or a number would outlive the window.
    globals().MODO_CAPTURA_DIGITAL = QStringLiteral("0");
    MATRICULA_FUNCIONARIO().clear();
}

// The order of the steps counts: the tools exist before modes_ takes them, the boxes before the
// named pointers are looked up, and everything the Enter chain refers to before chainFields().
void TFRMREFUNCIONARIO::build()
{
    auto* main = new QVBoxLayout(this);
    using T = Tool<TFRMREFUNCIONARIO>;
    using W = TFRMREFUNCIONARIO;
    // toolBar fills the member pointers named in the table, and the lines below already use them.
    main->addLayout(toolBar(this,
        {
            T { "SBPROCURA", "Procura de Alunos", QStyle::SP_FileDialogContentsView, &W::SBPROCURAClick, &W::SBPROCURA },
            T { "SBINCLUIR", "Incluir", QStyle::SP_FileIcon, &W::SBINCLUIRClick, &W::SBINCLUIR },
            T { "SBALTERAR", "Alterar", QStyle::SP_FileDialogDetailedView, &W::SBALTERARClick, &W::SBALTERAR },
            T { "SBEXCLUIR", "Excluir", QStyle::SP_TrashIcon, &W::SBEXCLUIRClick, &W::SBEXCLUIR },
            T { "SBCONSULTAR", "Consultar", QStyle::SP_FileDialogListView, &W::SBCONSULTARClick, &W::SBCONSULTAR },
            T { "SBCARTEIRA", "Carteira do funcionário", QStyle::SP_DriveCDIcon, &W::SBCARTEIRAClick, &W::SBCARTEIRA },
            T { "SBAJUDAFUNC", "Ajuda", QStyle::SP_DialogHelpButton, &W::SBAJUDAFUNCClick, &W::SBAJUDAFUNC },
            T { "SBSAIR", "Sair", QStyle::SP_DialogCloseButton, &W::closeWindow, &W::SBSAIR },
            T { "BBNCONFIRMA", "Confirma", QStyle::SP_DialogApplyButton, &W::BBNCONFIRMAClick, &W::BBNCONFIRMA },
            T { "BBNCANCELA", "Cancela", QStyle::SP_DialogCancelButton, &W::BBNCANCELAClick, &W::BBNCANCELA },
        },
        ToolCaption::FirstWord));
    // These tools are switched together: off while a mode runs, on again through ATIVA_BOTOES().
    modes_.setToolbar({ SBPROCURA, SBINCLUIR, SBALTERAR, SBEXCLUIR, SBCONSULTAR, SBCARTEIRA, SBSAIR, SBAJUDAFUNC });
    modes_.setActions({ BBNCONFIRMA, BBNCANCELA });
    modes_.setCaptions({ kBrowse, QStringLiteral("INCLUSÃO DE FUNCIONÁRIOS"), QStringLiteral("ALTERAÇÃO DE FUNCIONÁRIO"),
        QStringLiteral("EXCLUSÃO DE FUNCIONÁRIO") });

    // The search panel over the grid.
    searchPanel_ = new EmployeeSearchPanel(this, QStringLiteral("Retorna"));
    search_ = searchPanel_->edit();
    search_->installEventFilter(this);
    // Choosing a search mode goes back to the first row and puts the caret in the edit; with an
    // empty list there is no row to stand on.
    connect(searchPanel_, &EmployeeSearchPanel::chosen, this, [this] {
        if (rows_.isEmpty())
            return;
        setCurrentRow(0);
        search_->setFocus();
    });
    connect(searchPanel_, &EmployeeSearchPanel::returned, this, &TFRMREFUNCIONARIO::ATIVA_BOTOES);
    // textEdited comes from the user's typing alone, so clearing or filling the edit from code
    // starts no search.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString typed = text.trimmed();
        int found = -1;
        if (searchPanel_->numberMode()) {
            QString number = typed;
            // A short number is padded before the lookup, "45" to "0000000045"; one beginning with
            // 910 is looked up as typed. Empty typing stays empty and finds nothing.
            if (!typed.isEmpty() && typed.size() < 10 && !typed.startsWith(QLatin1String("910")))
                number = paddedNumber(typed);
            // searchEnter() looks up this shared number and not the text of the edit, so it is set
            // even when no row matches.
            MATRICULA_FUNCIONARIO() = number;
            found = rowOfNumber(rows_, number);
        } else {
            // The first name in name order that begins with the text.
            QString best;
            // rows_ is in number order, so the whole list is read to find the smallest name: "AN"
            // with ANTONIO before ANA stands on ANA.
            for (int i = 0; i < rows_.size(); ++i) {
                const QString name = rows_.at(i).value(QStringLiteral("NOME")).toString();
                if (name.startsWith(typed, Qt::CaseInsensitive) && (found < 0 || name < best)) {
                    found = i;
                    best = name;
                }
            }
            // Without a match the number is emptied, so that Enter reports that nothing was found
            // instead of taking the previous hit.
            MATRICULA_FUNCIONARIO() = found < 0 ? QString() : rows_.at(found).value(QStringLiteral("MATRICULA")).toString();
        }
        if (found >= 0)
            setCurrentRow(found);
    });
    main->addWidget(searchPanel_);

    auto* body = new QHBoxLayout;
    main->addLayout(body);
    grid_ = ui::readOnlyGrid(this, QStringLiteral("DBGFUNCIONARIO"),
        { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA") }, { QStringLiteral("Nome"), QStringLiteral("NOME") } },
        model_);
    grid_->setFixedWidth(300);
    // A double click on a row also ends a search: the panel goes and the toolbar comes back, with
    // the photo of the row now current.
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        searchPanel_->hide();
        ATIVA_BOTOES();
        MOSTRA_FOTO();
    });
    body->addWidget(grid_);

    auto* form = new QGridLayout;
    body->addLayout(form);
    int n = 0;
    for (const Box& b : kBoxes) {
        const QString column = QString::fromLatin1(b.column);
        QWidget* control = nullptr;
        if (column == QLatin1String("ESTADO")) {
            estado_ = new QComboBox(this);
            estado_->setObjectName(QStringLiteral("DBCBESTADO"));
            estado_->addItems(members::AddressBlock::states(members::AddressBlock::States::WithPB));
            ui::pickOnly(estado_);
            control = estado_;
        } else if (column == QLatin1String("ESCOLARIDADE")) {
            escolaridade_ = new QComboBox(this);
            escolaridade_->setObjectName(QStringLiteral("CBESCOLARIDADE"));
            escolaridade_->addItems(schoolingTexts());
            ui::pickOnly(escolaridade_);
            control = escolaridade_;
        } else {
            auto* e = new QLineEdit(this);
            e->setObjectName(QStringLiteral("DBEDT") + column);
            if (*b.mask)
                e->setInputMask(QString::fromLatin1(b.mask));
            else
                e->setMaxLength(b.length);
            // The upper-casing is left off for e-mail, which is lowered further down, and for
            // money and masked boxes.
            if (column != QLatin1String("EMAIL") && !kMoney.contains(column) && !*b.mask)
                ui::upperCaseAsTyped(e);
            // Line edits alone are listed here; the two drop-downs are therefore loaded, read and
            // focused by code of their own.
            bound_.append({ e, column });
            control = e;
        }
        // Key presses of the box reach eventFilter() this way, and from there chain_.
        control->installEventFilter(this);
        dataControls_ << control;
        auto* label = new QLabel(QString::fromUtf8(b.label), this);
        // Thirteen boxes to a block, each block taking a label and a control column: box 0 stands
        // at row 0, columns 0 and 1, and box 14 at row 1, columns 2 and 3.
        form->addWidget(label, n % 13, (n / 13) * 2);
        form->addWidget(control, n % 13, (n / 13) * 2 + 1);
        ++n;
    }
    // edit() finds the boxes through bound_, so these pointers can be set after the loop and not
    // before.
    const auto box = [this](const char* column) { return edit(QString::fromLatin1(column)); };
    DBEDTMATRICULA = box("MATRICULA");
    DBEDTNOME = box("NOME");
    DBEDTSEXO = box("SEXO");
    DBEDTCEP = box("CEP");
    DBEDTBAIRRO = box("BAIRRO");
    DBEDTCIDADE = box("CIDADE");
    DBEDTENDERECO = box("ENDERECO");
    DBEDTTELEFONE = box("TELEFONE");
    DBEDTTELEFONE_CELULAR = box("TELEFONE_CELULAR");
    DBEDTEMAIL = box("EMAIL");
    DBEDTCPF = box("CPF");
    DBEDTSALARIO = box("SALARIO");
    DBEDTMENSALIDADE = box("MENSALIDADE");
    DBEDTREPASSE = box("REPASSE");
    DBEDTACESSOLIBERADO = box("ACESSOLIBERADO");
    DBEDTMATRICULA->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), this));
    DBEDTSEXO->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[FMfm ]?")), this));
    DBEDTCPF->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), this));
    // E-mail addresses are kept in lower case.
    QLineEdit* email = DBEDTEMAIL;
    connect(email, &QLineEdit::textEdited, email, [email](const QString& t) {
        // The text is replaced when lowering changes it and not otherwise; setText moves the caret
        // to the end, so its place is kept and put back.
        if (t != t.toLower()) {
            const int at = email->cursorPosition();
            email->setText(t.toLower());
            email->setCursorPosition(at);
        }
    });

    // Pay type, the hours, outsourcing and history.
    auto* tipo = new QGroupBox(QStringLiteral("Tipo"), this);
    tipo->setObjectName(QStringLiteral("RGTIPO"));
    auto* tl = new QHBoxLayout(tipo);
    mensal_ = new QRadioButton(QStringLiteral("Mensal "), tipo);
    horista_ = new QRadioButton(QStringLiteral("Horista"), tipo);
    tl->addWidget(mensal_);
    tl->addWidget(horista_);
    connect(mensal_, &QRadioButton::toggled, this, &TFRMREFUNCIONARIO::tipoChanged);
    auto* horas = ui::glyphButton(this, QStringLiteral("BBNHORAS"), QStringLiteral("Horas Fixas"), QStyle::SP_BrowserReload);
    horas->setText(QStringLiteral("Horas Fixas"));
    horas->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(horas, &QToolButton::clicked, this, &TFRMREFUNCIONARIO::BBNHORASClick);
    BBNHORAS = horas;
    auto* terc = new QGroupBox(QStringLiteral("Tercerizado"), this);
    terc->setObjectName(QStringLiteral("GBTERCERIZADO"));
    auto* tcl = new QHBoxLayout(terc);
    tercerizado_ = new QCheckBox(QStringLiteral("Tercerizado"), terc);
    tercerizado_->setObjectName(QStringLiteral("CBTERCERIZADO"));
    tcl->addWidget(tercerizado_);
    auto* hist = ui::glyphButton(this, QStringLiteral("SBHISTORICO"), QStringLiteral("Histórico"), QStyle::SP_FileDialogInfoView);
    hist->setText(QStringLiteral("Histórico"));
    hist->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    SBHISTORICO = hist;
    // Enabling a group box enables what it holds. BBNHORAS stays out of this list because its
    // state also depends on the pay type.
    dataControls_ << tipo << terc;
    auto* extras = new QHBoxLayout;
    for (QWidget* w :
        { static_cast<QWidget*>(tipo), static_cast<QWidget*>(horas), static_cast<QWidget*>(terc), static_cast<QWidget*>(hist) })
        extras->addWidget(w);
    extras->addStretch();
    // Row 13 is the first one below the blocks of thirteen, and the line spans their four columns.
    form->addLayout(extras, 13, 0, 1, 4);

    // The photo and its buttons.
    members::PhotoSubject subject;
    subject.picture = QSize(65 * 2, 90 * 2);
    subject.buttonsInColumn = true;
    subject.stored = employeePhoto;
    subject.capture = members::employeeCapture;
    // Asked when the photo area needs a number; typedNumber() pads the box and yields nothing for
    // an empty or zero number.
    subject.number = [this] { return typedNumber(); };
    // Puts the enrolment into the shared globals: the capture mode, the code and the prefix of
    // this number. setMode() puts the capture mode back to "0", and leaveMode() empties the
    // prefix.
    subject.enrolling = [](const QString& number) {
        LoginGlobals& g = globals();
        g.MODO_CAPTURA_DIGITAL = QStringLiteral("1");
        g.CODIGO_DIGITAL = members::employeeFingerprintCode(number);
        PREFIXO_DIGITAL() = fingerprintPrefix(number);
    };
    subject.secondReaderMode = false;
    photoArea_ = new members::PhotoArea(db_, this, std::move(subject));
    // The record is the loaded row with the name as it stands in the box, so a name typed but not
    // yet saved is already used.
    photoArea_->setRecord([this] {
        EmployeeRow r = current_;
        r.insert(QStringLiteral("NOME"), DBEDTNOME->text());
        return r;
    });
    connect(photoArea_, &members::PhotoArea::clearRequested, this, &TFRMREFUNCIONARIO::PNLLIMPAClick);
    BBNFOTO = photoArea_->fotoButton();
    PNLLIMPA = photoArea_->limpaButton();
    BBNCAPTURADIGITAL = photoArea_->digitalButton();
    PNLCEP = ui::glyphButton(
        photoArea_, QStringLiteral("PNLCEP"), QStringLiteral("Pesquisa CEP"), QStyle::SP_FileDialogContentsView);
    PNLCEP->setText(QStringLiteral("CEP"));
    connect(PNLCEP, &QToolButton::clicked, this, &TFRMREFUNCIONARIO::PNLCEPClick);
    photoArea_->addButton(PNLCEP);
    body->addWidget(photoArea_);

    // The history memo, over the form while shown.
    historicoPanel_ = new QFrame(this);
    historicoPanel_->setObjectName(QStringLiteral("PNLHISTORICO"));
    historicoPanel_->setFrameShape(QFrame::Panel);
    auto* hl = new QVBoxLayout(historicoPanel_);
    historico_ = new QPlainTextEdit(historicoPanel_);
    historico_->setObjectName(QStringLiteral("DBMEMOHISTORICO"));
    historico_->setToolTip(QStringLiteral("Duplo Click para fechar"));
    historico_->installEventFilter(this);
    // In a QPlainTextEdit the viewport receives the mouse events, while the memo itself gets the
    // keys and the focus; the filter needs both.
    historico_->viewport()->installEventFilter(this);
    hl->addWidget(historico_);
    historicoPanel_->hide();
    connect(hist, &QToolButton::clicked, this, [this] {
        historicoPanel_->setVisible(!historicoPanel_->isVisible());
        if (historicoPanel_->isVisible()) {
            // The panel is in no layout, so it is placed beside the grid whenever it is shown, and
            // raised above the form.
            historicoPanel_->setGeometry(grid_->geometry().right() + 10, grid_->y(), 420, 200);
            historicoPanel_->raise();
            historico_->setFocus();
        }
    });

    // The fixed weekly hours.
    hoursPanel_ = new QFrame(this);
    hoursPanel_->setObjectName(QStringLiteral("PNLHORAS"));
    hoursPanel_->setFrameShape(QFrame::Panel);
    hoursPanel_->setAutoFillBackground(true);
    auto* hp = new QGridLayout(hoursPanel_);
    hp->addWidget(new QLabel(QStringLiteral("Total de horas diárias"), hoursPanel_), 0, 0, 1, 2);
    for (int i = 0; i < 7; ++i) {
        auto* e = new QLineEdit(hoursPanel_);
        e->setObjectName(QStringLiteral("EDT") + hourColumns().at(i));
        e->setMaxLength(5);
        // The validator limits the characters; whether the text is a time is decided by timeOf()
        // when Enter is pressed.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9:. ]*")), e));
        e->installEventFilter(this);
        hourBoxes_.append(e);
        hp->addWidget(new QLabel(QString::fromUtf8(kDays[i]), hoursPanel_), i + 1, 0);
        hp->addWidget(e, i + 1, 1);
    }
    auto* weeks = new QGroupBox(QStringLiteral("Multipicador Especial"), hoursPanel_);
    auto* wl = new QHBoxLayout(weeks);
    auto* semana = new QLineEdit(weeks);
    semana->setObjectName(QStringLiteral("DBEDTSEMANA"));
    semana->setMaxLength(1);
    semana->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]?")), semana));
    semana->installEventFilter(this);
    DBEDTSEMANA = semana;
    wl->addWidget(new QLabel(QStringLiteral("Nº de Semanas"), weeks));
    wl->addWidget(semana);
    hp->addWidget(weeks, 8, 0, 1, 2);
    auto* hoursBack = ui::glyphButton(hoursPanel_, QStringLiteral("BBNRETORNA"), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
    hoursBack->setText(QStringLiteral("Retorna"));
    hoursBack->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(hoursBack, &QToolButton::clicked, this, &TFRMREFUNCIONARIO::BBNRETORNAClick);
    hp->addWidget(hoursBack, 9, 0, 1, 2);
    BBNRETORNA = hoursBack;
    hoursPanel_->hide();

    // Connected once the form exists, since rowChanged() fills its boxes.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TFRMREFUNCIONARIO::rowChanged);
    // Needs the hour boxes, DBEDTSEMANA and the Confirma and Retorna buttons, so it stands after
    // all of them.
    chainFields();
    resize(1100, 520);
    setFieldsEnabled(false);
    // Sets the browsing state. opened_ is still false here, so the list is not read yet.
    leaveMode();
}

// A setting that cannot be read is logged and counts as off, and the caller's text keeps what it
// held. The text may be left out when the answer on or off is enough.
bool TFRMREFUNCIONARIO::settingOn(bool sacvar2, const char* column, QString* text)
{
    try {
        const settingsdata::Setting s = settingsdata::setting(db_,
            sacvar2 ? settingsdata::ParameterTable::Sacvar2 : settingsdata::ParameterTable::Sacvar, QString::fromLatin1(column));
        if (text)
            *text = s.text();
        return s.isOn();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return false;
    }
}

void TFRMREFUNCIONARIO::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window may be shown many times; after a successful opening the later ones do nothing more.
    if (opened_)
        return;
    if (!ABRE_TABELAS()) {
        MENSAGEM(kInfo, MENSAGENS(0));
        // The closing is put off, because the window is still in the middle of being shown.
        progress::later(this, [this] { closeWindow(); });
        return;
    }
    MOSTRA_FOTO();
}

bool TFRMREFUNCIONARIO::ABRE_TABELAS()
{
    if (opened_)
        return true;
    // Two steps: the tables are opened first, then the list is read, and a failure of either gives
    // false.
    if (!ui::openTables(db_,
            { { QStringLiteral("Rj"), QStringLiteral("CEP") }, { QStringLiteral("Funcionarios"), QStringLiteral("Funcionario") },
                { QStringLiteral("Sacvar"), QStringLiteral("Controle") },
                { QStringLiteral("Sacvar2"), QStringLiteral("Controle2") } })
        || !ui::openTables({ { QStringLiteral("Funcionario"), [this] { reload(); } } }))
        return false;
    // Set after both steps have succeeded, so a failed opening is tried again on the next call,
    // and leaveMode() does not read before this.
    opened_ = true;
    return true;
}

// Reads the list anew and stands on the row whose number is standOn. Without such a row it stands
// on the first, and an empty list empties the form.
void TFRMREFUNCIONARIO::reload(const QString& standOn)
{
    // A register of the academy's staff: a few hundred rows at most.
    db::Query q(db_, QStringLiteral("SELECT MATRICULA, NOME FROM Funcionarios ORDER BY MATRICULA"));
    q.exec();
    // rows_ and the grid's model keep the same index for the same employee. rows_ is emptied
    // first, so a row change sent while the model shrinks finds no number.
    rows_.clear();
    // removeRows keeps the column headings, which clear() on the model would drop as well.
    model_->removeRows(0, model_->rowCount());
    const QList<ui::GridColumn> columns { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA") },
        { QStringLiteral("Nome"), QStringLiteral("NOME") } };
    int at = 0;
    while (q.next()) {
        const EmployeeRow row { { QStringLiteral("MATRICULA"), q.text(QStringLiteral("MATRICULA")) },
            { QStringLiteral("NOME"), q.text(QStringLiteral("NOME")) } };
        // The size before the append is the index this row is about to get.
        if (row.value(QStringLiteral("MATRICULA")).toString() == standOn)
            at = int(rows_.size());
        rows_ << row;
        model_->appendRow(ui::gridRow(columns, [&row](const QString& c) { return row.value(c); }));
    }
    ui::fitColumns(grid_, columns);
    if (!rows_.isEmpty())
        setCurrentRow(at);
    else
        clearFields();
}

void TFRMREFUNCIONARIO::setCurrentRow(int row)
{
    // An index outside the list is ignored, so callers may ask for row 0 of an empty list.
    if (row < 0 || row >= rows_.size())
        return;
    grid_->setCurrentIndex(model_->index(row, 0));
    // Called outright because the grid sends no signal when the row is already the current one; on
    // a real move it simply runs again.
    rowChanged();
}

QString TFRMREFUNCIONARIO::currentNumber() const
{
    const int row = grid_->currentIndex().row();
    // The grid can briefly stand on a row that rows_ no longer has while the list is rebuilt; an
    // empty number then stands for no employee.
    return row < 0 || row >= rows_.size() ? QString() : rows_.at(row).value(QStringLiteral("MATRICULA")).toString();
}

void TFRMREFUNCIONARIO::rowChanged()
{
    // In an insert or a change the boxes hold unsaved typing, which loading a row would overwrite.
    if (mode() != Mode::Browse && mode() != Mode::Delete)
        return;
    try {
        // The list holds number and name alone, so the full row is read from the table when the
        // grid moves. If it is gone, the boxes keep their contents.
        const auto row = readEmployee(db_, currentNumber());
        if (row)
            loadFields(*row);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    // Off while a mode runs, so that the picture being edited is not replaced by the stored one.
    if (photoFollowsRow_)
        MOSTRA_FOTO();
}

QLabel* TFRMREFUNCIONARIO::photo() const
{
    return photoArea_->picture();
}

void TFRMREFUNCIONARIO::MOSTRA_FOTO()
{
    photoArea_->MOSTRA_FOTO(rows_.isEmpty() ? QString() : currentNumber());
}

// Fills the form from a row and keeps that row in current_, which the photo area and the CEP check
// use later. A column the row lacks gives a null value and so an empty box; clearFields() relies
// on that.
void TFRMREFUNCIONARIO::loadFields(const EmployeeRow& row)
{
    current_ = row;
    for (const auto& [e, column] : boxesByColumn()) {
        const QVariant v = row.value(column);
        QString text;
        // The column decides the form of the text: money with two decimals, dates through
        // formatDate, hours as the time part of a stored date-time ("08:30"), the week count
        // without decimals, and the rest as stored.
        if (kMoney.contains(column))
            text = moneyText(v);
        else if (kDates.contains(column))
            text = formatDate(db::dateFromDatabase(v));
        else if (hourColumns().contains(column))
            text = v.isNull() ? QString() : db::dateTimeFromDatabase(v).time().toString(QStringLiteral("hh:mm"));
        else if (column.startsWith(QLatin1String("TELEFONE")))
            text = phoneText(v);
        else if (column == QLatin1String("SEMANA"))
            text = v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 0);
        else
            text = v.toString();
        e->setText(text);
    }
    // An unknown state is not found (-1), which leaves the drop-down without a choice.
    estado_->setCurrentIndex(estado_->findText(row.value(QStringLiteral("ESTADO")).toString()));
    escolaridade_->setCurrentIndex(escolaridade_->findText(schoolingText(row.value(QStringLiteral("ESCOLARIDADE")).toString())));
    const QString tipo = row.value(QStringLiteral("TIPO")).toString();
    // Qt does not let the checked button of an exclusive pair be unchecked. The exclusion is
    // lifted for these two lines, so an employee whose TIPO is neither "M" nor "H" shows neither
    // button set.
    mensal_->setAutoExclusive(false);
    horista_->setAutoExclusive(false);
    mensal_->setChecked(tipo == QLatin1String("M"));
    horista_->setChecked(tipo == QLatin1String("H"));
    mensal_->setAutoExclusive(true);
    horista_->setAutoExclusive(true);
    tercerizado_->setChecked(row.value(QStringLiteral("TERCERIZADO")).toInt() != 0);
    historico_->setPlainText(row.value(QStringLiteral("HISTORICO")).toString());
}

void TFRMREFUNCIONARIO::clearFields()
{
    loadFields({});
}

void TFRMREFUNCIONARIO::setFieldsEnabled(bool on)
{
    // This includes the number box, so callers that want it locked disable it after this call.
    for (QWidget* w : dataControls_)
        w->setEnabled(on);
    on ? photoArea_->beginEdit() : photoArea_->endEdit();
    for (QToolButton* b : { PNLCEP, SBHISTORICO })
        b->setEnabled(on);
    // "Limpa" and "CEP" show blue while they can be used.
    for (QToolButton* b : { PNLLIMPA, PNLCEP })
        b->setStyleSheet(on ? QStringLiteral("color: blue") : QString());
}

void TFRMREFUNCIONARIO::ATIVA_BOTOES()
{
    modes_.setToolbarEnabled(true);
    // The picture follows the grid again, just as the toolbar returns.
    photoFollowsRow_ = true;
}

void TFRMREFUNCIONARIO::DESATIVA_BOTOES()
{
    modes_.setToolbarEnabled(false);
    photoFollowsRow_ = false;
}

// Switches tools, caption, grid and boxes to the mode. It leaves the contents of the boxes alone,
// so callers fill or clear them afterwards.
void TFRMREFUNCIONARIO::setMode(Mode mode)
{
    // The toolbar comes back with ATIVA_BOTOES, once the mode is left.
    modes_.setMode(mode);
    setWindowTitle(modes_.caption(mode));
    // Inside an MDI area the visible title belongs to the sub-window, so it is set there too.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->setWindowTitle(windowTitle());
    const bool editing = mode == Mode::Insert || mode == Mode::Edit;
    modes_.setActionsEnabled(modes_.active());
    // The grid is locked outside browsing, so the row cannot change under an insert, a change or a
    // deletion.
    grid_->setEnabled(mode == Mode::Browse);
    setFieldsEnabled(editing);
    if (mode != Mode::Browse)
        DESATIVA_BOTOES();
    // What a fingerprint capture left behind is dropped here, so that it does not pass from one
    // employee to the next.
    globals().MODO_CAPTURA_DIGITAL = QStringLiteral("0");
    globals().TEMPLATE_DIGITAL.clear();
}

// The common way out of a mode, after a save, a deletion or Cancela: closes the panels, returns to
// browsing and shows the list afresh.
void TFRMREFUNCIONARIO::leaveMode()
{
    searchPanel_->hide();
    hoursPanel_->hide();
    historicoPanel_->hide();
    BBNHORAS->setEnabled(false);
    // Must come before reload(): in an insert or a change rowChanged() loads nothing, and the form
    // would keep the old typing.
    setMode(Mode::Browse);
    DBEDTMATRICULA->setEnabled(false);
    PREFIXO_DIGITAL().clear();
    ATIVA_BOTOES();
    // build() also ends here, before the tables are open; reading waits until then.
    if (opened_) {
        try {
            // No number is passed, so the list comes back on its first row. A failed read is
            // logged and the window stays in browsing.
            reload();
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
    }
}

void TFRMREFUNCIONARIO::SBINCLUIRClick()
{
    MATRICULA_FUNCIONARIO().clear();
    // The mode goes first: it enables the boxes and stops row changes from loading an employee
    // into the form being cleared.
    setMode(Mode::Insert);
    clearFields();
    QLineEdit* number = DBEDTMATRICULA;
    number->clear();
    photoArea_->picture()->clear();
    photoArea_->picture()->hide();
    try {
        // When CODIGOSEQ is on, the number is given by the program and its box stays locked.
        generated_ = settingOn(false, "CODIGOSEQ");
        // Worked out even when the number is typed by hand, because boxEnter() offers it in place
        // of a number that is already taken.
        suggestion_ = nextEmployeeNumber(db_);
    } catch (const std::exception& e) {
        // A stored number that is not numeric: nothing can be typed until Cancela.
        exceptionlog::append(QString::fromUtf8(e.what()));
        MENSAGEM(kInfo, MENSAGENS(0), kTable);
        // Boxes and Confirma are closed while Cancela stays open, which leaves a way back to
        // browsing.
        setFieldsEnabled(false);
        BBNCONFIRMA->setEnabled(false);
        return;
    }
    // The starting values come after clearFields(), which would otherwise wipe them.
    estado_->setCurrentIndex(estado_->findText(QStringLiteral("RJ")));
    DBEDTCIDADE->setText(QStringLiteral("RIO DE JANEIRO"));
    // The mask turns "021" into the area code in brackets.
    DBEDTTELEFONE->setText(QStringLiteral("021"));
    DBEDTTELEFONE_CELULAR->setText(QStringLiteral("021"));
    for (QLineEdit* m : { DBEDTSALARIO, DBEDTMENSALIDADE, DBEDTREPASSE })
        m->setText(QStringLiteral("0,00"));
    mensal_->setChecked(true);
    escolaridade_->setCurrentIndex(0);
    BBNHORAS->setEnabled(false);
    if (generated_) {
        number->setText(suggestion_);
        number->setEnabled(false);
        MATRICULA_FUNCIONARIO() = suggestion_;
        focusColumn(QStringLiteral("NOME"));
    } else {
        number->setEnabled(true);
        number->setFocus();
    }
}

void TFRMREFUNCIONARIO::SBALTERARClick()
{
    if (rows_.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(10), kTable);
        return;
    }
    // Read again from the table, so the change starts from what is stored now and not from what
    // was shown before.
    const auto row = readEmployee(db_, currentNumber());
    // The employee is gone since the list was read; the window closes instead of working on an old
    // list.
    if (!row) {
        MENSAGEM(kInfo, MENSAGENS(0), kTable);
        closeWindow();
        return;
    }
    // Before loadFields(), so that a toggled pay type already finds the mode in which BBNHORAS may
    // be used.
    setMode(Mode::Edit);
    loadFields(*row);
    MATRICULA_FUNCIONARIO() = currentNumber();
    // setMode() has just enabled this box; the number is the key of the row to update and must not
    // change.
    DBEDTMATRICULA->setEnabled(false);
    // tipoChanged() does not run when loading leaves mensal_ as it was, so the button is set here
    // as well.
    BBNHORAS->setEnabled(horista_->isChecked());
    focusColumn(QStringLiteral("NOME"));
}

// Deletes nothing yet: it fixes the number and asks for Confirma, where the deletion takes place.
void TFRMREFUNCIONARIO::SBEXCLUIRClick()
{
    if (rows_.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(10), kTable);
        return;
    }
    MATRICULA_FUNCIONARIO() = currentNumber();
    setMode(Mode::Delete);
    // The focus rests on Cancela, so a stray key does not set off the deletion.
    BBNCANCELA->setFocus();
}

void TFRMREFUNCIONARIO::SBCONSULTARClick()
{
    setWindowTitle(QStringLiteral("CONSULTA DE FUNCIONÁRIO"));
    TFRMCONSULTAFUNCIONARIO query(db_, this);
    // Handed over before exec(), which returns when the dialog is closed.
    query.onReturn = [this] { setWindowTitle(kBrowse); };
    query.exec();
}

void TFRMREFUNCIONARIO::SBCARTEIRAClick()
{
    searchPanel_->hide();
    members::TFRMFUNCCARTEIRA cards(db_, this);
    cards.exec();
}

void TFRMREFUNCIONARIO::SBAJUDAFUNCClick()
{
    TFRMREAJUDAFUNC help(this);
    help.exec();
}

void TFRMREFUNCIONARIO::SBPROCURAClick()
{
    searchPanel_->show();
    DESATIVA_BOTOES();
    // DESATIVA_BOTOES() has just switched this off, but during a search the picture is to follow
    // the rows found, so it is set again after that call.
    photoFollowsRow_ = true;
    // Opens in name mode; the signal it sends puts the grid on the first row.
    searchPanel_->choose(false);
    search_->setFocus();
}

void TFRMREFUNCIONARIO::searchEnter()
{
    if (searchPanel_->refuseEmpty())
        return;
    // Uses the number the typing left behind, in both modes. When it is not in the list the panel
    // stays open for another try.
    const int found = rowOfNumber(rows_, MATRICULA_FUNCIONARIO());
    if (found < 0) {
        MENSAGEM(kInfo, MENSAGENS(15));
        return;
    }
    setCurrentRow(found);
    searchPanel_->found(MATRICULA_FUNCIONARIO(), rows_.at(found).value(QStringLiteral("NOME")).toString());
    MOSTRA_FOTO();
    ATIVA_BOTOES();
    searchPanel_->hide();
}

// Collects the form as plain texts by column, converting nothing; confirmChecks() and rowToWrite()
// work on this copy. The drop-downs and the pay type are added by hand, since they are not line
// edits.
QHash<QString, QString> TFRMREFUNCIONARIO::boxes() const
{
    QHash<QString, QString> b;
    for (const auto& [e, column] : boxesByColumn())
        b.insert(column, e->text());
    b.insert(QStringLiteral("ESTADO"), estado_->currentText());
    b.insert(QStringLiteral("ESCOLARIDADE"), escolaridade_->currentText());
    b.insert(QStringLiteral("TIPO"),
        mensal_->isChecked()        ? QStringLiteral("M")
            : horista_->isChecked() ? QStringLiteral("H")
                                    : QString());
    return b;
}

// Turns checked texts into typed column values. It refuses nothing itself, so confirmChecks() must
// have passed the texts before.
EmployeeRow TFRMREFUNCIONARIO::rowToWrite(const QHash<QString, QString>& b) const
{
    EmployeeRow row;
    const QStringList texts { QStringLiteral("NOME"), QStringLiteral("ENDERECO"), QStringLiteral("BAIRRO"),
        QStringLiteral("CIDADE"), QStringLiteral("ESTADO"), QStringLiteral("CEP"), QStringLiteral("SEXO"),
        QStringLiteral("RADIO"), QStringLiteral("EMAIL"), QStringLiteral("IDENTIDADE"), QStringLiteral("CPF"),
        QStringLiteral("PIS"), QStringLiteral("CTPF"), QStringLiteral("CARGO"), QStringLiteral("TIPO") };
    for (const QString& c : texts)
        row.insert(c, b.value(c).trimmed());
    // Replaces the value the loop has just written with its upper-case form, since the box accepts
    // "f" and "m" too.
    row.insert(QStringLiteral("SEXO"), b.value(QStringLiteral("SEXO")).trimmed().toUpper());
    row.insert(QStringLiteral("MATRICULA"), paddedNumber(b.value(QStringLiteral("MATRICULA"))));
    // The telephones keep their digits only, the area code first.
    row.insert(QStringLiteral("TELEFONE"), digitsOf(b.value(QStringLiteral("TELEFONE"))).leftJustified(11, u' '));
    row.insert(QStringLiteral("TELEFONE_CELULAR"), digitsOf(b.value(QStringLiteral("TELEFONE_CELULAR"))).leftJustified(12, u' '));
    // Written for a new employee only; a change leaves the column out, so its stored value stays.
    if (mode() == Mode::Insert)
        row.insert(QStringLiteral("TEL2"), QStringLiteral("021").leftJustified(11, u' '));
    for (const QString& c : kDates) {
        const QDate d = parseDate(b.value(c));
        // An empty date is written as a NULL that still carries the date type.
        row.insert(c, d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate)));
    }
    for (const QString& c : kMoney)
        row.insert(c, ui::numberOf(b.value(c)).value_or(0));
    for (const QString& c : hourColumns()) {
        const auto t = ui::timeOf(b.value(c));
        // A time is stored as a date-time on 30/12/1899, day zero of OLE dates: "08:30" becomes
        // 1899-12-30 08:30. Empty text, or text that is no time, becomes NULL; loadFields() reads
        // back the time part alone.
        row.insert(c,
            b.value(c).trimmed().isEmpty() || !t ? QVariant(QMetaType(QMetaType::QDateTime))
                                                 : QVariant(QDateTime(QDate(1899, 12, 30), *t)));
    }
    row.insert(QStringLiteral("SEMANA"), b.value(QStringLiteral("SEMANA")).trimmed().toDouble());
    row.insert(QStringLiteral("ESCOLARIDADE"), schoolingCode(b.value(QStringLiteral("ESCOLARIDADE"))));
    row.insert(QStringLiteral("TERCERIZADO"), tercerizado_->isChecked() ? 1 : 0);
    row.insert(QStringLiteral("HISTORICO"), historico_->toPlainText());
    // An empty mask still leaves its "/" in the text, so digits decide between NULL and the month
    // and year as typed.
    const QString access = b.value(QStringLiteral("ACESSOLIBERADO"));
    row.insert(QStringLiteral("ACESSOLIBERADO"),
        digitsOf(access).isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(access));
    // The photo area puts its fingerprint data on the row itself, so it receives the row when the
    // other columns are set.
    photoArea_->applyFingerprintTo(row);
    return row;
}

void TFRMREFUNCIONARIO::BBNCONFIRMAClick()
{
    // Lives until the method returns, so it covers the messages and the write as well.
    const ui::HeldKeys held(this);
    if (mode() == Mode::Browse)
        return;
    if (mode() == Mode::Delete) {
        // A stored employee is deleted whatever his fields hold.
        if (MENSAGEM(QStringLiteral("?"), MENSAGENS(90), QStringLiteral("Funcionário")) != IDYES) {
            // Any answer but yes gives up the deletion and goes back to browsing.
            leaveMode();
            return;
        }
        // Deletes the number fixed when the mode began; the grid has been locked since, so it is
        // still the employee shown.
        if (deleteEmployee(db_, MATRICULA_FUNCIONARIO()) == db::PostingResult::Failed) {
            closeWindow();
            return;
        }
        leaveMode();
        return;
    }
    QHash<QString, QString> b = boxes();
    // b may be rewritten by the checks. On a refusal nothing of that reaches the boxes, and the
    // user is put in the box named.
    if (const auto refusal = confirmChecks(b)) {
        MENSAGEM(kInfo, refusal->text, refusal->detail);
        if (refusal->column == QLatin1String("CEP"))
            DBEDTCEP->clear();
        focusColumn(refusal->column);
        return;
    }
    // The CPF in its format and the filled-in week count go back to the boxes, so that the form
    // shows what is saved.
    DBEDTCPF->setText(b.value(QStringLiteral("CPF")));
    DBEDTSEMANA->setText(b.value(QStringLiteral("SEMANA")));
    // Yes opens the hours and stops this save, and the user confirms again later. No goes on and
    // stores the hours as NULL. Opening the panel puts "00:00" in an empty Sunday, so the next
    // Confirma does not ask again unless that is cleared.
    if (asksForHours(b)
        && MENSAGEM(QStringLiteral("?"), QStringLiteral("Nenhuma hora selecionada. Deseja cadastrar agora?")) == IDYES) {
        BBNHORASClick();
        return;
    }
    hoursPanel_->hide();
    EmployeeSave save;
    save.insert = mode() == Mode::Insert;
    save.employee = rowToWrite(b);
    // No value means that the picture was not touched, and saveEmployee() then leaves the stored
    // one alone.
    save.photo = photoArea_->photoChange();
    switch (saveEmployee(db_, save)) {
    case db::PostingResult::Committed:
        leaveMode();
        setCurrentRow(0);
        return;
    // Comes from an insert whose number is already stored. The mode and the other boxes stay as
    // typed, and just the number changes; if no new one can be read, the old suggestion is shown
    // again.
    case db::PostingResult::Refused: {
        // Another desk took the number meanwhile: the next free one is offered.
        try {
            suggestion_ = nextEmployeeNumber(db_);
        } catch (const std::exception& e) {
            exceptionlog::append(QString::fromUtf8(e.what()));
        }
        QLineEdit* n = DBEDTMATRICULA;
        n->setText(suggestion_);
        MATRICULA_FUNCIONARIO() = suggestion_;
        // A generated number stands in a locked box, which cannot take the focus.
        if (!generated_)
            n->setFocus();
        return;
    }
    case db::PostingResult::Failed:
        // Without a working write the window closes instead of letting the user go on.
        closeWindow();
        return;
    }
}

void TFRMREFUNCIONARIO::BBNCANCELAClick()
{
    leaveMode();
    MOSTRA_FOTO();
}

std::optional<QString> TFRMREFUNCIONARIO::typedNumber()
{
    QLineEdit* e = DBEDTMATRICULA;
    const QString typed = e->text().trimmed();
    // toLongLong gives 0 for zeros as well as for text that is no number, such as "12 3", so one
    // test refuses both.
    if (typed.isEmpty() || typed.toLongLong() == 0) {
        MENSAGEM(kInfo, MENSAGENS(20));
        e->clear();
        return std::nullopt;
    }
    const QString padded = paddedNumber(typed);
    // Box and shared number get the same padded form, which the photo capture then works with.
    e->setText(padded);
    MATRICULA_FUNCIONARIO() = padded;
    return padded;
}

void TFRMREFUNCIONARIO::PNLLIMPAClick()
{
    // A picture can be removed in an insert or a change only, where the save carries the removal
    // out.
    if (mode() != Mode::Insert && mode() != Mode::Edit)
        return;
    photoArea_->removePhoto();
}

void TFRMREFUNCIONARIO::PNLCEPClick()
{
    // The callback takes the user to the district box after a choice, from where Enter goes on.
    address().pick(this, PNLCEP, QStringLiteral("3"), [this] { focusColumn(QStringLiteral("BAIRRO")); });
}

// Built from the live controls on each call, so the CEP button and Enter in the CEP box work on
// the same five fields.
members::AddressBlock TFRMREFUNCIONARIO::address()
{
    return members::AddressBlock(db_, { DBEDTCEP, DBEDTENDERECO, DBEDTBAIRRO, DBEDTCIDADE, estado_ });
}

void TFRMREFUNCIONARIO::tipoChanged()
{
    // The mode is tested too, because loading a row while browsing also toggles the button.
    BBNHORAS->setEnabled((mode() == Mode::Insert || mode() == Mode::Edit) && horista_->isChecked());
}

void TFRMREFUNCIONARIO::BBNHORASClick()
{
    hoursPanel_->setGeometry(grid_->geometry().right() + 10, grid_->y(), 260, 330);
    hoursPanel_->show();
    hoursPanel_->raise();
    // While the panel is open the register can be neither confirmed nor cancelled;
    // BBNRETORNAClick() gives the buttons back once the hours are accepted.
    for (QToolButton* b : { BBNHORAS, BBNCONFIRMA, BBNCANCELA })
        b->setEnabled(false);
    QLineEdit* sunday = hourBoxes_.first();
    // An empty Sunday starts at "00:00", ready to be typed over.
    if (sunday->text().trimmed().isEmpty())
        sunday->setText(QStringLiteral("00:00"));
    sunday->setFocus();
}

void TFRMREFUNCIONARIO::BBNRETORNAClick()
{
    bool anyHour = false;
    for (QLineEdit* e : std::as_const(hourBoxes_))
        anyHour = anyHour || !e->text().trimmed().isEmpty();
    // A week count without a single hour is refused and the panel stays open. "0" counts as a week
    // count, and "00:00" counts as an hour.
    if (!DBEDTSEMANA->text().trimmed().isEmpty() && !anyHour) {
        MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("incluir horas trabalhas!"));
        hourBoxes_.first()->setFocus();
        return;
    }
    hoursPanel_->hide();
    for (QToolButton* b : { BBNHORAS, BBNCONFIRMA, BBNCANCELA })
        b->setEnabled(true);
}

// Puts the focus in the control of a column, whichever kind it is. A name that no control has does
// nothing.
void TFRMREFUNCIONARIO::focusColumn(const QString& column)
{
    if (column == QLatin1String("ESTADO"))
        estado_->setFocus();
    else if (column == QLatin1String("ESCOLARIDADE"))
        escolaridade_->setFocus();
    else if (column == QLatin1String("TIPO"))
        mensal_->setFocus();
    else if (QLineEdit* e = edit(column)) {
        // These boxes sit in a panel that may be hidden, and a hidden box cannot show the caret.
        if (hourColumns().contains(column) || column == QLatin1String("SEMANA"))
            hoursPanel_->show();
        e->setFocus();
    }
}

// The one list of line edits that loading, collecting and searching share; a box missing here
// would be neither shown nor saved. Hour box i goes with entry i of hourColumns().
QList<TFRMREFUNCIONARIO::Bound> TFRMREFUNCIONARIO::boxesByColumn() const
{
    QList<Bound> all = bound_;
    for (int i = 0; i < int(hourBoxes_.size()); ++i)
        all.append({ hourBoxes_[i], hourColumns().at(i) });
    all.append({ DBEDTSEMANA, QStringLiteral("SEMANA") });
    return all;
}

QLineEdit* TFRMREFUNCIONARIO::edit(const QString& column) const
{
    for (const auto& [e, c] : boxesByColumn())
        if (c == column)
            return e;
    return nullptr;
}

// Runs a box's Enter by its column name, without a key event.
bool TFRMREFUNCIONARIO::fieldEnter(const QString& column)
{
    QWidget* field = column == QLatin1String("ESTADO") ? static_cast<QWidget*>(estado_)
        : column == QLatin1String("ESCOLARIDADE")      ? static_cast<QWidget*>(escolaridade_)
                                                       : edit(column);
    return chain_.enter(field);
}

void TFRMREFUNCIONARIO::chainFields()
{
    // The boxes in Enter order, each box's Enter going on to the next one.
    QList<QPair<QWidget*, QString>> order;
    for (const Box& b : kBoxes) {
        const QString column = QString::fromLatin1(b.column);
        order.append({ column == QLatin1String("ESTADO")  ? static_cast<QWidget*>(estado_)
                : column == QLatin1String("ESCOLARIDADE") ? static_cast<QWidget*>(escolaridade_)
                                                          : edit(column),
            column });
    }
    // No next box: the chain leaves the focus where the check has put it.
    const auto stay = [] { return static_cast<QWidget*>(nullptr); };
    // A box's own keys: money boxes take a money's keys, the time boxes take "." for ":".
    const auto keysOf = [](QWidget* field, bool money, bool time) {
        // Builds the key handler of one box. Keys for another control are declined, so the chain
        // can ask its other links.
        return [field, money, time](QObject* watched, QEvent* event) {
            using Key = ui::FieldChain::Key;
            if (watched != field)
                return Key::NotMine;
            // The cast holds because eventFilter() passes nothing but key presses to the chain.
            auto* key = static_cast<QKeyEvent*>(event);
            // Enter is let through this test, so that a money box can still be left; a key
            // moneyKey() reports true for goes no further.
            if (money && !ui::isEnter(*key))
                return ui::moneyKey(*static_cast<QLineEdit*>(field), *key) ? Key::Drop : Key::Pass;
            if (ui::isEnter(*key))
                return Key::Entered;
            // Typing "8.30" thus gives "8:30".
            if (time && key->text() == QLatin1String(".")) {
                static_cast<QLineEdit*>(field)->insert(QStringLiteral(":"));
                return Key::Drop;
            }
            return Key::Pass;
        };
    };
    chain_.setEnd(BBNCONFIRMA);
    for (int i = 0; i < int(order.size()); ++i) {
        // The names of a structured binding are copied into the lambdas by "field = field", as
        // capturing them directly is not allowed before C++20.
        const auto [field, column] = order[i];
        QWidget* next = i + 1 < int(order.size()) ? order[i + 1].first : nullptr;
        ui::FieldChain::Link link { field, [this, field = field, column = column] { return boxEnter(field, column); },
            [next] { return next; }, keysOf(field, kMoney.contains(column), false), {} };
        if (column == QLatin1String("CEP") || column == QLatin1String("ACESSOLIBERADO"))
            link.next = stay; // the check moves the focus itself
        // "(021)" fills positions 0 to 4, so position 5 is the first digit of the number itself.
        if (column.startsWith(QLatin1String("TELEFONE")))
            // Arriving by Enter, the caret stands after the area code.
            link.focus = [this, field = field] {
                focusColumn(chainColumn(field));
                static_cast<QLineEdit*>(field)->setCursorPosition(5);
            };
        else
            link.focus = [this, field = field] { focusColumn(chainColumn(field)); };
        chain_.add(std::move(link));
    }
    // An hour box may stay empty, but a text that is no time is cleared and keeps the user there.
    // The check moves the focus itself, which is why these links have no next box.
    for (int i = 0; i < int(hourBoxes_.size()); ++i) {
        QLineEdit* day = hourBoxes_[i];
        chain_.add({ day,
            [this, day, i] {
                const QString text = day->text().trimmed();
                if (!text.isEmpty() && !ui::timeOf(text)) {
                    MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Hora!"));
                    day->clear();
                    return false;
                }
                if (i + 1 < int(hourBoxes_.size())) {
                    QLineEdit* following = hourBoxes_[i + 1];
                    // The next empty day is preset to "00:00" as its turn comes, so going through
                    // the week with Enter leaves no gap.
                    if (following->text().trimmed().isEmpty())
                        following->setText(QStringLiteral("00:00"));
                    following->setFocus();
                } else {
                    // After Saturday Enter goes to Retorna and passes over the week count.
                    BBNRETORNA->setFocus();
                }
                return true;
            },
            stay, keysOf(day, false, true), {} });
    }
    chain_.add({ DBEDTSEMANA,
        [this] {
            // Left empty, the count becomes "0", the same value confirmChecks() fills in.
            if (DBEDTSEMANA->text().trimmed().isEmpty())
                DBEDTSEMANA->setText(QStringLiteral("0"));
            return true;
        },
        [this] { return static_cast<QWidget*>(BBNRETORNA); }, keysOf(DBEDTSEMANA, false, false), {} });
}

// The way back from a control to its column, the reverse of edit(), with the drop-downs included.
QString TFRMREFUNCIONARIO::chainColumn(QWidget* field) const
{
    if (field == estado_)
        return QStringLiteral("ESTADO");
    if (field == escolaridade_)
        return QStringLiteral("ESCOLARIDADE");
    for (const auto& [e, column] : boxesByColumn())
        if (e == field)
            return column;
    return QString();
}

// The check behind Enter in a form box: false keeps the user there, true lets the chain go on.
// Confirma repeats the important ones, since a box can also be left by mouse or Tab.
bool TFRMREFUNCIONARIO::boxEnter(QWidget* field, const QString& column)
{
    // Null for the two drop-downs, which is why refuse() tests it before clearing.
    auto* e = qobject_cast<QLineEdit*>(field);
    const QString text = e ? e->text().trimmed() : QString();
    const auto refuse = [&](const QString& detail, bool clear) {
        MENSAGEM(kInfo, MENSAGENS(12), detail);
        if (clear && e)
            e->clear();
        return false;
    };
    if (column == QLatin1String("MATRICULA")) {
        if (text.isEmpty() || text.toLongLong() == 0) {
            MENSAGEM(kInfo, MENSAGENS(20));
            e->clear();
            return false;
        }
        QString padded = paddedNumber(text);
        // Only a number typed by hand is checked; a generated one is not typed.
        QString seq;
        // The text of the setting is wanted here, not its on or off answer. If it cannot be read,
        // seq stays empty and the number is not looked up now; saveEmployee() looks again at the
        // insert.
        settingOn(false, "CODIGOSEQ", &seq);
        if (seq == QStringLiteral("Não") && employeeNumberTaken(db_, padded)) {
            MENSAGEM(kInfo, MENSAGENS(14));
            // The taken number gives way to the suggestion, and the user stays in the box to
            // accept or change it.
            e->setText(suggestion_);
            MATRICULA_FUNCIONARIO() = suggestion_;
            return false;
        }
        e->setText(padded);
        MATRICULA_FUNCIONARIO() = padded;
        return true;
    }
    if (column == QLatin1String("CEP")) {
        // With Street the focus is left as the check set it; with District it goes to the district
        // box here.
        switch (address().postalCodeEnter(current_.value(QStringLiteral("CEP")).toString())) {
        case members::AddressBlock::Entered::Refused:
            return false;
        case members::AddressBlock::Entered::Street:
            return true;
        case members::AddressBlock::Entered::District:
            focusColumn(QStringLiteral("BAIRRO"));
            return true;
        }
    }
    if (column == QLatin1String("CPF")) {
        // An empty CPF passes. A wrong one stays in the box to be corrected, and a right one is
        // put in its format.
        if (!digitsOf(text).isEmpty()) {
            if (!VALIDA_CPF(text))
                return refuse(QStringLiteral("CPF"), false);
            e->setText(FORMATA_CPF(text));
        }
        return true;
    }
    if (kMoney.contains(column))
        return ui::moneyEnter(*e,
            column == QLatin1String("SALARIO")           ? QStringLiteral("Salário!")
                : column == QLatin1String("MENSALIDADE") ? QStringLiteral("Mensalidade!")
                                                         : QStringLiteral("Repasse!"));
    if (column == QLatin1String("ACESSOLIBERADO")) {
        // "05/2025" is tried as 01/05/2025, so a month 13 is refused; an empty box passes.
        if (!digitsOf(text).isEmpty() && !parseDate(QStringLiteral("01/") + text).isValid())
            return refuse(QStringLiteral("Acesso Liberado - Mês/Ano !"), false);
        // The last box of the form, so Enter hands over to Confirma.
        BBNCONFIRMA->setFocus();
        return true;
    }
    // Enter passes over dates unchecked; confirmChecks() judges them at Confirma.
    if (kDates.contains(column))
        return true;
    static const QHash<QString, QString> required { { QStringLiteral("NOME"), QStringLiteral("Nome!") },
        { QStringLiteral("SEXO"), QStringLiteral("Sexo") }, { QStringLiteral("BAIRRO"), QStringLiteral("Bairro!") },
        { QStringLiteral("CIDADE"), QStringLiteral("Cidade!") }, { QStringLiteral("ENDERECO"), QStringLiteral("Endereço!") },
        { QStringLiteral("ESTADO"), QStringLiteral("Estado!") },
        { QStringLiteral("ESCOLARIDADE"), QStringLiteral("Escolaridade") } };
    // For a drop-down text is empty, so the value comes from its current choice.
    const QString value = field == estado_ ? estado_->currentText()
        : field == escolaridade_           ? escolaridade_->currentText()
                                           : text;
    if (required.contains(column) && value.isEmpty())
        return refuse(required.value(column), column != QLatin1String("CIDADE"));
    return true;
}

bool TFRMREFUNCIONARIO::eventFilter(QObject* watched, QEvent* event)
{
    // A double click closes the memo and goes on to the telephone. Returning true keeps the click
    // from marking a word in the memo.
    if (event->type() == QEvent::MouseButtonDblClick && (watched == historico_ || watched == historico_->viewport())) {
        historicoPanel_->hide();
        focusColumn(QStringLiteral("TELEFONE"));
        return true;
    }
    // The memo closes when the focus leaves it, but not when it moves to a part of the memo
    // itself. The event is passed on, so the memo still handles its loss of focus.
    if (event->type() == QEvent::FocusOut && watched == historico_ && !historico_->isAncestorOf(QApplication::focusWidget())) {
        historicoPanel_->hide();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == search_) {
        // Enter ends the search and is consumed; other keys reach the edit, whose textEdited then
        // looks for the row.
        if (ui::isEnter(*key)) {
            searchEnter();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    }
    // No value means that the control belongs to no link; false means that a link knows the key
    // but leaves it to the box, so both go on to the base class.
    if (const std::optional<bool> eaten = chain_.filter(watched, event))
        return *eaten || QWidget::eventFilter(watched, event);
    return QWidget::eventFilter(watched, event);
}

void TFRMREFUNCIONARIO::closeWindow()
{
    ui::closeWithHost(this);
}

// Registers the makers by name and creates no window yet; a maker builds its window on the
// connection of the context it is called with.
void registerWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMREFUNCIONARIO"), [](ui::WindowContext& c) { return new TFRMREFUNCIONARIO(c.db); });
    windows.add(QStringLiteral("TFRMREPAGFUNCIONARIO"), [](ui::WindowContext& c) { return new TFRMREPAGFUNCIONARIO(c.db); });
}

} // namespace qv::staff
