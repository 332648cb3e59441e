/*
 * Shows one member's year: first a search with a list, then a header with last access and photo
 * and twelve coloured month panels. A choice in the search or list goes through selectMember,
 * which stores the number in the shared StatusValues; the reading methods take member and year
 * from there and keep the rows in member_, year_ and hasYear_. paintMonths turns those rows into
 * panels. Clicks on a panel arrive through eventFilter and lead to the payment-change window or
 * the monthTotals hook. The year must be set before a member is read, which BBNPESQUISAClick does.
 */
#include "memberstatus/statuswindow.h"

#include "memberstatus/defaulterwindows.h"
#include "memberstatus/querydispatcher.h"
#include "memberstatus/statuspanels.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "members/memberlistgrid.h"
#include "members/membersearchpanel.h"
#include "members/photocapture.h"
#include "members/photostore.h"
#include "platform/ui/helpwindow.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::memberstatus {
namespace {

const QString kMembers = QStringLiteral("ALUNOS");
// Windows opened through the registry are known here by class name. The strings must equal the
// names used at registration; otherwise isBuilt answers false and the window is not offered.
const QString kChangeWindow = QStringLiteral("TFRMTROCAFROMAGALAX");
const QString kHistoryWindow = QStringLiteral("TFRMHISTORICOGALAXPAY");
const QString kHelpWindow = QStringLiteral("TFRMAJUDAALUNOSONLINE");
// Calendar order matters: entry i stands for month i + 1. The text also forms the object names, so
// entry 0 gives LBLJAN and PNLJAN.
const char* const kMonths[12] = { "JAN", "FEV", "MAR", "ABR", "MAI", "JUN", "JUL", "AGO", "SET", "OUT", "NOV", "DEZ" };

const QString kGreen = QStringLiteral("#008000");
const QString kRed = QStringLiteral("#ff0000");
const QString kMaroon = QStringLiteral("#800000");
const QString kBlue = QStringLiteral("#0000ff");

// A window counts as built once a factory is registered under its class name; the lookup itself
// creates no window.
bool isBuilt(const QString& windowClass)
{
    return ui::FunctionWindows::global().find(windowClass) != nullptr;
}

// Setting a style sheet re-polishes the widget even when it is the same one;
// a member's year repaints a dozen panels mostly in the colours they had.
void setSheet(QWidget* w, const QString& sheet)
{
    if (w->styleSheet() != sheet)
        w->setStyleSheet(sheet);
}

void paintText(QLabel* label, const QString& text, const QString& colour)
{
    label->setText(text);
    setSheet(label, QStringLiteral("color: %1; font-weight: bold;").arg(colour));
}

// The month rule has already chosen caption and colour; here the colour becomes a style sheet.
// Text is white by default, and Overdue alone switches to black, which stays readable on yellow.
void paintPanel(QLabel* panel, const MonthPanel& p)
{
    QString background, font = QStringLiteral("white");
    switch (p.colour) {
    case MonthColour::Neutral:
        // palette(button) follows the desktop theme, so a Neutral month looks like an ordinary
        // surface and not like a fixed colour.
        background = QStringLiteral("palette(button)");
        break;
    case MonthColour::Paid:
        background = kGreen;
        break;
    case MonthColour::Overdue:
        background = QStringLiteral("#ffff00");
        font = QStringLiteral("black");
        break;
    case MonthColour::Unpaid:
        background = kRed;
        break;
    case MonthColour::Scholarship:
        background = kBlue;
        break;
    }
    panel->setText(p.caption);
    setSheet(panel,
        QStringLiteral("QLabel { background-color: %1; color: %2; border: 1px solid gray; font-weight: bold; }")
            .arg(background, font));
}

// The label belongs to its parent, which deletes it along with the window; the caller only has to
// place it in a layout and keep the pointer.
QLabel* headerPanel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setMinimumHeight(22);
    return l;
}

} // namespace

// One set of hooks serves all windows of the class and is created at the first call. The reference
// is writable: other modules assign their functions through it, and an empty function means the
// part is not offered.
TFRMALUNOSONLINE::Hooks& TFRMALUNOSONLINE::hooks()
{
    static Hooks h;
    return h;
}

// The context is kept as a copy, but db_ is a reference into it, so the connection must outlive
// the window.
TFRMALUNOSONLINE::TFRMALUNOSONLINE(ui::WindowContext& context, QWidget* parent)
    : QDialog(parent)
    , context_(context)
    , db_(context.db)
{
    setObjectName(QStringLiteral("TFRMALUNOSONLINE"));
    setWindowTitle(QStringLiteral("Situação do Aluno (ON LINE)"));
    buildWindow();
    // Done after buildWindow, so the free ALUNOONLINE cannot reach a window whose widgets do not
    // exist yet. A second window takes the entry over from the first.
    statusValues().FRMALUNOSONLINE = this;
}

TFRMALUNOSONLINE::~TFRMALUNOSONLINE()
{
    // A window opened later may hold the entry by now. Clearing it without the comparison would
    // cut that newer window off from the shared values.
    if (statusValues().FRMALUNOSONLINE == this)
        statusValues().FRMALUNOSONLINE = nullptr;
}

// Creates the widgets first and connects the signals last, because the connections need panel_,
// grid_, kind_ and buttons_ filled. Which parts are visible is not decided here but in
// showMemberState.
void TFRMALUNOSONLINE::buildWindow()
{
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(4, 4, 4, 4);

    search_ = new QGroupBox(QStringLiteral("Aluno(a) "), this);
    search_->setObjectName(QStringLiteral("GBPESQUISA"));
    auto* searchLayout = new QVBoxLayout(search_);
    panel_ = new members::MemberSearchPanel(db_, search_);
    panel_->setTable(kMembers);
    panel_->hideReturn();
    panel_->setUnknownNumberRefusal(20, true);
    panel_->edit()->setObjectName(QStringLiteral("EDTMATRICULA"));
    searchLayout->addWidget(panel_);
    grid_ = new members::MemberListGrid(db_, kMembers, QStringLiteral("Nome"), search_);
    grid_->setObjectName(QStringLiteral("DBGALUNOS"));
    grid_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    searchLayout->addWidget(grid_);
    main->addWidget(search_);

    header_ = new QWidget(this);
    auto* head = new QGridLayout(header_);
    head->setContentsMargins(0, 0, 0, 0);
    number_ = headerPanel(header_, "PNLMATRICULA_OK");
    name_ = headerPanel(header_, "PNLNOME_OK");
    dueDay_ = headerPanel(header_, "PNLDIA");
    status_ = headerPanel(header_, "PNLATIVO");
    locker_ = headerPanel(header_, "PNLARMARIO");
    planOrFee_ = headerPanel(header_, "PNLMENSALPLANO");
    lastAccess_ = new QLabel(header_);
    lastAccess_->setObjectName(QStringLiteral("LBLUTLMOACESSO"));
    accessStatus_ = new QLabel(QStringLiteral("Sem Acesso"), header_);
    accessStatus_->setObjectName(QStringLiteral("LBLSITUACAO"));
    head->addWidget(number_, 0, 0);
    head->addWidget(name_, 0, 1, 1, 3);
    head->addWidget(new QLabel(QStringLiteral("Vencimento"), header_), 1, 0);
    head->addWidget(dueDay_, 1, 1);
    head->addWidget(status_, 1, 2, 1, 2);
    head->addWidget(new QLabel(QStringLiteral("Armário"), header_), 2, 0);
    head->addWidget(locker_, 2, 1);
    head->addWidget(planOrFee_, 2, 2, 1, 2);
    auto* access = new QGroupBox(QStringLiteral("Último Acesso"), header_);
    access->setObjectName(QStringLiteral("PNLULTIMOACESSO"));
    auto* accessLayout = new QHBoxLayout(access);
    accessLayout->addWidget(lastAccess_);
    accessLayout->addWidget(accessStatus_, 1);
    head->addWidget(access, 3, 0, 1, 4);

    photoFrame_ = new QGroupBox(QStringLiteral("Foto"), this);
    photoFrame_->setObjectName(QStringLiteral("PNLFOTO"));
    auto* photoLayout = new QVBoxLayout(photoFrame_);
    photo_ = new QLabel(photoFrame_);
    photo_->setObjectName(QStringLiteral("Image1"));
    photo_->setFixedSize(96, 120);
    photo_->setAlignment(Qt::AlignCenter);
    photoLayout->addWidget(photo_);

    auto* top = new QHBoxLayout;
    top->addWidget(header_, 1);
    top->addWidget(photoFrame_);
    main->addLayout(top);

    months_ = new QWidget(this);
    months_->setObjectName(QStringLiteral("PNLMESES"));
    auto* monthGrid = new QGridLayout(months_);
    for (int i = 0; i < 12; ++i) {
        const QString abbr = QString::fromLatin1(kMonths[i]);
        auto* caption = new QLabel(abbr, months_);
        caption->setObjectName(QStringLiteral("LBL") + abbr);
        caption->setAlignment(Qt::AlignCenter);
        auto* panel = new QLabel(months_);
        panel->setObjectName(QStringLiteral("PNL") + abbr);
        panel->setToolTip(QStringLiteral("Clique duplo para Histórico de Aluno"));
        panel->setAlignment(Qt::AlignCenter);
        panel->setMinimumSize(96, 30);
        // A QLabel has no clicked signal, so the window watches the panel's mouse events itself in
        // eventFilter.
        panel->installEventFilter(this);
        paintPanel(panel, MonthPanel());
        // Appended in calendar order; eventFilter and paintMonths both rely on the list index
        // being the month less one.
        monthPanels_ << panel;
        // Two blocks of six months, each a caption row with a panel row under it. July (i = 6) has
        // its caption in row 2, column 0 and its panel in row 3; December (i = 11) is in column 5
        // of the same rows.
        const int row = (i / 6) * 2, column = i % 6;
        monthGrid->addWidget(caption, row, column);
        monthGrid->addWidget(panel, row + 1, column);
    }
    main->addWidget(months_);

    auto* bottom = new QHBoxLayout;
    yearBox_ = new QWidget(this);
    auto* yearLayout = new QHBoxLayout(yearBox_);
    yearLayout->setContentsMargins(0, 0, 0, 0);
    auto* down = ui::glyphButton(yearBox_, QStringLiteral("SBDIMINUIR"), QStringLiteral("Ano anterior"), QStyle::SP_ArrowLeft);
    year_label_ = headerPanel(yearBox_, "PNLANO");
    year_label_->setAlignment(Qt::AlignCenter);
    year_label_->setMinimumWidth(60);
    auto* up = ui::glyphButton(yearBox_, QStringLiteral("SBINCLUIR"), QStringLiteral("Próximo ano"), QStyle::SP_ArrowRight);
    yearLayout->addWidget(down);
    yearLayout->addWidget(year_label_);
    yearLayout->addWidget(up);
    buttons_.insert(QStringLiteral("SBDIMINUIR"), down);
    buttons_.insert(QStringLiteral("SBINCLUIR"), up);
    bottom->addWidget(yearBox_);
    kind_ = new ui::RadioGroup(
        this, QStringLiteral("RGTIPO"), QStringLiteral(" Tipo "), { QStringLiteral("Valor"), QStringLiteral("Data") }, 0, 2);
    bottom->addWidget(kind_);
    bottom->addStretch(1);
    main->addLayout(bottom);

    auto* actions = new QHBoxLayout;
    const struct {
        const char* name;
        const char* caption;
        QStyle::StandardPixmap glyph;
    } kButtons[] = { { "BBNPESQUISA", "Nova Pesquisa", QStyle::SP_FileDialogContentsView },
        { "BBNCONSULTA", "Relatório", QStyle::SP_FileDialogDetailedView },
        { "BBNRECORRENTE", "Histórico Recorrente", QStyle::SP_BrowserReload },
        { "BBNHISTORICO", "Histórico", QStyle::SP_FileDialogInfoView },
        { "BBNDEPENDENTES", "Titular / Dependentes", QStyle::SP_DirHomeIcon },
        { "BBNAJUDA", "Ajuda", QStyle::SP_DialogHelpButton }, { "BBNRETORNA", "Sair", QStyle::SP_DialogCloseButton } };
    // The buttons are found again by these names, here and in showMemberState. QHash::value gives
    // a null pointer for an unknown key, so a name changed in the table must be changed at each
    // lookup too.
    for (const auto& b : kButtons) {
        const QString caption = QString::fromUtf8(b.caption);
        QToolButton* button = ui::glyphButton(this, QString::fromLatin1(b.name), caption, b.glyph);
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        actions->addWidget(button);
        buttons_.insert(QString::fromLatin1(b.name), button);
    }
    main->addLayout(actions);

    // Database errors are caught inside the handlers, as Qt does not support exceptions that leave
    // a slot. The list then simply stays where it was and the error goes to the log.
    connect(panel_, &members::MemberSearchPanel::orderChanged, this, [this](members::MemberOrder order) {
        grid_->list().setOrder(order);
        try {
            grid_->toFirst();
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
    });
    connect(panel_, &members::MemberSearchPanel::positioned, this, [this](const QString& m) {
        try {
            grid_->standOn(m);
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
    });
    connect(panel_, &members::MemberSearchPanel::selected, this, [this](const QString& m) {
        // In number mode the edit is set to the number chosen; in name mode it keeps what was
        // typed.
        if (panel_->numberMode())
            panel_->edit()->setText(m);
        selectMember(m);
    });
    connect(grid_, &members::MemberListGrid::chosen, this, [this](const QString& m) {
        // A choice in the list fills the edit with what the search mode expects, the number or the
        // name of the current row.
        panel_->edit()->setText(panel_->numberMode() ? m : grid_->currentName());
        selectMember(m);
    });
    connect(up, &QToolButton::clicked, this, [this] { changeYear(1); });
    connect(down, &QToolButton::clicked, this, [this] { changeYear(-1); });
    // Value or date is only a way of showing the rows already held in member_ and year_, so the
    // months are repainted without reading the member again. Without a row for the year there is
    // nothing to repaint.
    connect(kind_, &ui::RadioGroup::chosen, this, [this] {
        if (hasYear_)
            paintMonths();
    });
    connect(buttons_.value(QStringLiteral("BBNPESQUISA")), &QToolButton::clicked, this, &TFRMALUNOSONLINE::BBNPESQUISAClick);
    connect(buttons_.value(QStringLiteral("BBNRETORNA")), &QToolButton::clicked, this, &QDialog::reject);
    connect(buttons_.value(QStringLiteral("BBNAJUDA")), &QToolButton::clicked, this, [this] { openByClass(kHelpWindow); });
    connect(
        buttons_.value(QStringLiteral("BBNRECORRENTE")), &QToolButton::clicked, this, [this] { openByClass(kHistoryWindow); });
    connect(buttons_.value(QStringLiteral("BBNHISTORICO")), &QToolButton::clicked, this, [this] {
        // Tested again at the click, because the button's enabled state dates from the last
        // showMemberState and the hook may have been replaced since.
        if (hooks().notes)
            hooks().notes(*this);
    });
    connect(buttons_.value(QStringLiteral("BBNDEPENDENTES")), &QToolButton::clicked, this, [this] {
        if (hooks().family)
            hooks().family(*this);
    });
    connect(buttons_.value(QStringLiteral("BBNCONSULTA")), &QToolButton::clicked, this, [this] {
        if (!hooks().report)
            return;
        // The report hook may run its own event loop, in which this window can be deleted. The
        // QPointer turns null in that case, and the handler must leave before it touches a member.
        const QPointer<TFRMALUNOSONLINE> self(this);
        hooks().report(*this);
        if (!self)
            return;
        // After the report the list goes back to the order of the current search mode and to its
        // first row, so that list and search panel agree again.
        grid_->list().setOrder(panel_->numberMode() ? members::MemberOrder::Number : members::MemberOrder::Name);
        try {
            grid_->toFirst();
        } catch (const db::DbError& e) {
            exceptionlog::append(e.message());
        }
        photoFrame_->hide();
        panel_->edit()->setFocus();
    });
}

// ---------------------------------------------------------------- opening

bool TFRMALUNOSONLINE::ABRE_TABELAS()
{
    return ui::openTables(db_,
        { { kMembers, QStringLiteral("Alunos") }, { QStringLiteral("Sacvar"), QStringLiteral("Controle") },
            { QStringLiteral("AlunosDependentes"), QStringLiteral("AlunosDependentes") } });
}

void TFRMALUNOSONLINE::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Nothing below runs unless openOnFirstShow returns true, so showing the window again does not
    // throw away the member on display.
    if (!ui::openOnFirstShow(
            this, opened_, [this] { return ABRE_TABELAS(); }, true))
        return;
    StatusValues& v = statusValues();
    // The shared values outlive the window, so a month left over from an earlier one would still
    // be there. Month and year are cleared together, since they name one payment.
    v.MES_GALAX.clear();
    v.ANO_GALAX.clear();
    bool byNumber = false;
    try {
        // If reading the setting fails, byNumber stays false and the search starts by name. If
        // only toFirst fails, the mode already read is kept and used below.
        byNumber
            = settingsdata::setting(db_, settingsdata::ParameterTable::Sacvar, QStringLiteral("PROCURAMATRICULANOME")).isOn();
        grid_->list().setOrder(byNumber ? members::MemberOrder::Number : members::MemberOrder::Name);
        grid_->toFirst();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    // Puts the window in its search state and sets the current year, which a later selectMember
    // needs.
    BBNPESQUISAClick();
    panel_->open(byNumber);
}

void TFRMALUNOSONLINE::closeEvent(QCloseEvent* event)
{
    // The main window re-enables the shortcut and restores the user.
    QDialog::closeEvent(event);
}

// ---------------------------------------------------------------- states

void TFRMALUNOSONLINE::showMemberState(bool member)
{
    // Switches between the two states of the window: the member's parts and the search are never
    // shown together. Hidden widgets keep their contents; they are refreshed by the next reading,
    // not here.
    for (QWidget* w : { header_, photoFrame_, months_, yearBox_, static_cast<QWidget*>(kind_) })
        w->setVisible(member);
    search_->setVisible(!member);
    buttons_.value(QStringLiteral("BBNPESQUISA"))->setEnabled(member);
    // Hooks and registered windows are looked up at each change of state, so one added while the
    // window is open counts from the next change on. The report works on the list and is therefore
    // offered in the search state only.
    buttons_.value(QStringLiteral("BBNRECORRENTE"))->setEnabled(member && isBuilt(kHistoryWindow));
    buttons_.value(QStringLiteral("BBNHISTORICO"))->setEnabled(member && bool(hooks().notes));
    buttons_.value(QStringLiteral("BBNDEPENDENTES"))->setEnabled(member && bool(hooks().family));
    buttons_.value(QStringLiteral("BBNCONSULTA"))->setEnabled(!member && bool(hooks().report));
    buttons_.value(QStringLiteral("BBNAJUDA"))->setEnabled(isBuilt(kHelpWindow));
}

void TFRMALUNOSONLINE::BBNPESQUISAClick()
{
    StatusValues& v = statusValues();
    // A new search goes back to the current year, whatever year was being looked at. The label is
    // set along with the shared value, because monthClicked takes its year from the label.
    v.ANO_SELECIONADO = QString::number(Clock::today().year());
    year_label_->setText(v.ANO_SELECIONADO);
    showMemberState(false);
    panel_->show();
    panel_->edit()->setEnabled(true);
    panel_->edit()->clear();
    panel_->edit()->setFocus();
}

void TFRMALUNOSONLINE::selectMember(const QString& matricula)
{
    // The number has to be stored before the two readings, as both take it from the shared values
    // and not from a parameter. The year is left as it is, so a caller decides it beforehand.
    StatusValues& v = statusValues();
    v.MATRICULA_SELECIONADA = matricula;
    ALUNOSUTIMOACESSO();
    ALUNOONLINE();
}

void TFRMALUNOSONLINE::changeYear(int by)
{
    // The year is kept as text and changed as a number: "2024" with -1 becomes "2023". Shared
    // value and label change together before the reading. A year without a row is accepted; its
    // months are shown blank and the arrows go on working.
    StatusValues& v = statusValues();
    v.ANO_SELECIONADO = QString::number(v.ANO_SELECIONADO.toInt() + by);
    year_label_->setText(v.ANO_SELECIONADO);
    ALUNOONLINE();
}

// ---------------------------------------------------------------- reading

void TFRMALUNOSONLINE::ALUNOSUTIMOACESSO()
{
    ui::WaitCursor hourglass;
    try {
        // Sorting by date and then time, both descending, puts the latest entry first, and the
        // dialect adds its own form of a one-row limit. Of two entries on the same day the later
        // hour wins.
        db::Query q(db_,
            QStringLiteral("SELECT DATA AS ULTIMO_ACESSO, STATUS FROM ACESSO WHERE MATRICULA = :JMATRICULA "
                           "ORDER BY DATA DESC, HORA DESC")
                + db_.dialect().limit(1));
        q.bind(QStringLiteral(":JMATRICULA"), statusValues().MATRICULA_SELECIONADA);
        // No access at all, or one without a status: the member has not come in.
        if (!q.first() || q.value(QStringLiteral("STATUS")).isNull()) {
            lastAccess_->clear();
            paintText(accessStatus_, QStringLiteral("Sem Acesso"), kRed);
            return;
        }
        lastAccess_->setText(
            db::dateFromDatabase(q.value(QStringLiteral("ULTIMO_ACESSO"))).toString(QStringLiteral("dd/MM/yyyy")));
        const QString s = q.text(QStringLiteral("STATUS"));
        // L and S have texts of their own; any other status that is not null falls to "Fora de
        // Hora".
        if (s == QLatin1String("L"))
            paintText(accessStatus_, QStringLiteral("Livre"), kGreen);
        else if (s == QLatin1String("S"))
            paintText(accessStatus_, QStringLiteral("Sob Consulta"), kRed);
        else
            paintText(accessStatus_, QStringLiteral("Fora de Hora"), kMaroon);
    } catch (const db::DbError& e) {
        // After an error the access labels may still show the member before; selectMember goes on
        // to ALUNOONLINE all the same.
        exceptionlog::append(e.message());
    }
}

// Reads everything for the shared member and year and fills the window from it. True means the
// year has a row and its months were painted. False covers both a year without a row, where the
// header is still filled, and a database error, which is logged.
bool TFRMALUNOSONLINE::ALUNOONLINE()
{
    StatusValues& v = statusValues();
    ui::WaitCursor hourglass;
    try {
        // Looked up before the months are painted, because paintMonths hands ID_GALAX to the
        // gateway check.
        if (const std::optional<GatewayCharge> charge = yearCharge(db_, v.MATRICULA_SELECIONADA, v.ANO_SELECIONADO)) {
            v.ID_GALAX = charge->IdGalax;
            v.receb = charge->receb;
        }
        // A member has either a plan, found in PLANOS through ALUNOS.PLANOS, or a fee, found in
        // MENSALIDADES through MODALIDADE. The union asks for both at once and the first row is
        // shown. No row means the code no longer leads to a description.
        db::Query plan(db_,
            QStringLiteral("SELECT B.DESCRICAO AS MENSALPLANO FROM ALUNOS A, PLANOS B "
                           "WHERE A.MATRICULA = :MMATRICULA AND A.PLANOS = B.CODIGO "
                           "UNION SELECT B.DESCRICAO AS MENSALPLANO FROM ALUNOS A, MENSALIDADES B "
                           "WHERE A.MATRICULA = :JMATRICULA AND A.MODALIDADE = B.CODIGO"));
        plan.bind(QStringLiteral(":MMATRICULA"), v.MATRICULA_SELECIONADA)
            .bind(QStringLiteral(":JMATRICULA"), v.MATRICULA_SELECIONADA);
        planOrFee_->setText(plan.first() ? plan.text(QStringLiteral("MENSALPLANO")) : QStringLiteral("Descrição excluída"));

        members::MemberList list(db_);
        list.setTable(kMembers);
        member_ = list.read(v.MATRICULA_SELECIONADA).value_or(members::MemberRow());
        const std::optional<members::YearRow> year
            = members::readYearRow(db_, v.MATRICULA_SELECIONADA, v.ANO_SELECIONADO.toInt());
        // hasYear_ decides whether clicks and the display kind have any effect, so it changes
        // together with year_. Without a row year_ is emptied and keeps nothing of the year
        // before.
        hasYear_ = year.has_value();
        year_ = year.value_or(members::YearRow());

        // The order of the tests is the order of precedence: having left beats being suspended,
        // and that beats a scholarship. A scholarship holder with a date in SAIDA is shown as
        // "Inativo", not "Bolsista".
        if (!member_.value(QStringLiteral("SAIDA")).isNull())
            paintText(status_, QStringLiteral("Inativo"), kRed);
        else if (!member_.value(QStringLiteral("DATA_TRANCAMENTO")).isNull())
            paintText(status_, QStringLiteral("Trancado"), kMaroon);
        else if (member_.value(QStringLiteral("BOLSISTA")).toInt() != 0)
            paintText(status_, QStringLiteral("Bolsista"), kBlue);
        else
            paintText(status_, QStringLiteral("Ativo"), kGreen);

        // Done before the year is checked, so a member without a row for it still gets his header
        // and the arrows to reach another year.
        showMemberState(true);
        v.NOME = member_.value(QStringLiteral("NOME")).toString();
        number_->setText(member_.value(QStringLiteral("MATRICULA")).toString());
        name_->setText(v.NOME);
        dueDay_->setText(QString::number(member_.value(QStringLiteral("DIA_VENCIMENTO")).toInt()));
        locker_->setText(member_.value(QStringLiteral("ARMARIO")).toString());
        // The photo is the member's even in a year he has no row for.
        if (!members::LoadJpgFromTable(photo_, members::memberPhoto(db_, v.MATRICULA_SELECIONADA)))
            photo_->clear();
        kind_->setEnabled(hasYear_);
        if (hasYear_) {
            paintMonths();
            return true;
        }
        // Empties panels_ too, or panels() would go on handing out the months of the year shown
        // before.
        panels_ = YearPanels();
        for (QLabel* panel : monthPanels_)
            paintPanel(panel, MonthPanel());
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    return false;
}

// Needs member_ and year_ as ALUNOONLINE left them, so it is called only while hasYear_ is true.
// It computes all twelve panels first and paints them afterwards.
void TFRMALUNOSONLINE::paintMonths()
{
    const StatusValues& v = statusValues();
    const QString ano = v.ANO_SELECIONADO;
    // Taken once, so the gateway checks of one painting are judged at the same moment even if the
    // clock moves on between them.
    const QDateTime now = Clock::now();
    // Index 1 of the radio group is "Data", index 0 "Valor". The lambda captures local variables
    // by reference, so SITUACAOONLINE must call it before returning and must not keep it.
    panels_ = SITUACAOONLINE(RuleMember::of(member_), year_, ano.toInt(), Clock::today(), kind_->index() == 1, [&](int month) {
        return Situacao_Mes_GalaxPay(db_, v.MATRICULA_SELECIONADA, ano, members::monthText(month), v.ID_GALAX, now);
    });
    for (int i = 0; i < 12; ++i)
        paintPanel(monthPanels_.at(i), panels_[i]);
}

// ---------------------------------------------------------------- months

void TFRMALUNOSONLINE::monthClicked(int month)
{
    StatusValues& v = statusValues();
    // The gateway functions take the month as two-digit text, the monthTotals hook as a number
    // from 1 to 12; both forms are needed below.
    const QString mm = members::monthText(month);
    const QString ano = year_label_->text();
    bool pending = false;
    // Cleared before the lookup, so a month without a charge, or a failed reading, does not leave
    // the id of another month for the windows that read it.
    v.ID_GALAX.clear();
    try {
        std::optional<GatewayCharge> charge;
        pending = GalaxPay(db_, v.MATRICULA_SELECIONADA, ano, mm, &charge);
        if (charge) {
            v.ID_GALAX = charge->IdGalax;
            v.receb = charge->receb;
        }
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return;
    }
    // Without the change window a gateway month is shown as any other.
    if (pending && isBuilt(kChangeWindow)) {
        // The question runs an event loop, and the window may be gone when it returns. Nothing of
        // this object is read until the pointer has been checked.
        const QPointer<TFRMALUNOSONLINE> self(this);
        const int answer = MENSAGEM(
            QStringLiteral("?"), QStringLiteral("Rider Urar"), QStringLiteral("Deseja Trocar forma de pagamento do Galax Pay ?"));
        if (!self)
            return;
        v.PIntResposta = answer;
        if (answer == IDYES) {
            // The change window takes its month and year from the shared values, so both must be
            // set before it opens. Any answer but yes falls through to the month totals.
            v.MES_GALAX = mm;
            v.ANO_GALAX = ano;
            ui::WaitCursor hourglass;
            openByClass(kChangeWindow);
            return;
        }
    }
    if (hooks().monthTotals)
        hooks().monthTotals(*this, month);
}

bool TFRMALUNOSONLINE::openByClass(const QString& windowClass)
{
    // No factory under the name means nothing is opened and false is returned. A dialog runs
    // modally, so the call comes back only after the user has closed it.
    const ui::WindowFactory* factory = ui::FunctionWindows::global().find(windowClass);
    if (!factory)
        return false;
    // The window belongs to this method and is deleted at the end. If it deleted itself while
    // running, the QPointer is null and the delete does nothing.
    const QPointer<QWidget> w = (*factory)(context_);
    if (auto* dialog = qobject_cast<QDialog*>(w.data()))
        dialog->exec();
    delete w.data();
    return true;
}

bool TFRMALUNOSONLINE::eventFilter(QObject* watched, QEvent* event)
{
    // For any object that is not a month panel the cast or the search fails and the index is -1,
    // so the event takes its normal way. Index 2 is month 3, March. While the year has no row,
    // clicks are passed on as well.
    const int at = monthPanels_.indexOf(qobject_cast<QLabel*>(watched));
    if (at >= 0 && hasYear_) {
        const int month = at + 1;
        // March opens on a double click; the others on a single one.
        if ((month == 3 && event->type() == QEvent::MouseButtonDblClick)
            || (month != 3 && event->type() == QEvent::MouseButtonRelease)) {
            // Returning true ends the event here. No member is read after monthClicked, in which
            // the window may have been deleted.
            monthClicked(month);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- registration

void registerWindows(ui::FunctionWindows& windows)
{
    // The factories create a window without a parent and the caller becomes its owner, as
    // openByClass shows. The status window is created from the context it is given, while the help
    // window needs nothing but its texts.
    windows.add(QStringLiteral("TFRMALUNOSONLINE"), [](ui::WindowContext& c) { return new TFRMALUNOSONLINE(c); });
    registerDefaulterWindows(windows);
    registerQueryWindows(windows);
    installStatusPanels();
    windows.add(kHelpWindow, [](ui::WindowContext&) {
        return new ui::HelpWindow(kHelpWindow, QStringLiteral("Ajuda - ON LINE"), QStringLiteral("Ajuda de Alunos (ON LINE)"),
            { QStringLiteral("Este formulário exibe ON-LINE Toda a situação do ALUNO em qualquer ano."),
                QStringLiteral("Matrícula  - Este botão determina pesquisa por MATRÍCULA do aluno."),
                QStringLiteral("Nome  - Este botão determina pesquisa por NOME do aluno."),
                QStringLiteral("Cinza  - Este botão determina quais meses não fazem parte da situação ON LINE."),
                QStringLiteral("Verde  - Este botão determina quais meses foram pagos ."),
                QStringLiteral("Vermelho  - Este botão determina quais meses não  foram pagos."),
                QStringLiteral("NP   Não pagou "), QStringLiteral("PG   Pagou "), QStringLiteral("XX   Não processado"),
                QStringLiteral("BO   Bolsista") });
    });
}

} // namespace qv::memberstatus
