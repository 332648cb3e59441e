/*
 * Runs the form where an employee's month of worked hours and of credits and debits is entered,
 * saved or deleted, along with employee search, yearly holidays and the receipt dialog. The form
 * starts in browse mode; openMonth asks for month and year, and yearEnter fixes key_ and loads the
 * sheet. Enter then walks the boxes through chain_, adding lines to the grids days_ and lines_.
 * Those grids are the working copy: BBNCONFIRMAClick gathers them with sheet and writes them, then
 * browse clears everything. picked_ tells the entry methods which grid line to replace, -1 meaning
 * a new one.
 */
#include "staff/paywindow.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "core/routines.h"
#include "members/photocapture.h"
#include "members/photostore.h"
#include "platform/progress/progress.h"
#include "platform/ui/entry.h"
#include "platform/ui/fieldchain.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "settingsdata/holidays.h"
#include "settingsdata/parameterrow.h"
#include "staff/employees.h"
#include "staff/employeesearch.h"
#include "staff/payhours.h"
#include "staff/payreceiptwindow.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>
#include <optional>

namespace qv::staff {
namespace {

const QString kPayBrowse = QStringLiteral("Pagamento de Funcionários");
const QString kEmployeesTable = QStringLiteral("Funcionarios");
// The order counts here and in the list below: the build methods use one index for the name, the
// caption and the member pointer of each box.
const char* const kDayFields[] = { "EDTDIA", "EDTENTRADA", "EDTSAIDA" };
const char* const kLineFields[] = { "EDTDATA", "EDTDESCRICAO", "EDTCD", "EDTVALOR" };
constexpr int kValueLength = 13;

QList<ui::GridColumn> employeeColumns()
{
    return { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA") }, { QStringLiteral("Nome"), QStringLiteral("NOME") },
        { QStringLiteral("Cargo"), QStringLiteral("CARGO") },
        { QStringLiteral("Salário"), QStringLiteral("SALARIO"), QStringLiteral("#,##0.00"), {}, 90 } };
}

// Slots count from 0 but the box names count from 1, so slot 0 is "Edit1".
QString holidayBox(int slot)
{
    return QStringLiteral("Edit%1").arg(slot + 1);
}

void incorrect(const QString& detail)
{
    MENSAGEM(kInfo, MENSAGENS(12), detail);
}

QTableWidget* lineGrid(QWidget* parent, const QString& name, const QStringList& heads, const QList<int>& widths)
{
    auto* grid = new QTableWidget(0, int(heads.size()), parent);
    grid->setObjectName(name);
    grid->setHorizontalHeaderLabels(heads);
    for (int i = 0; i < widths.size(); ++i)
        grid->setColumnWidth(i, widths[i]);
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    return grid;
}

// A cell without an item becomes an empty string, so the list has one entry per column. Callers
// index into it without checking and depend on that.
QStringList lineOf(const QTableWidget* grid, int line)
{
    QStringList cells;
    for (int c = 0; c < grid->columnCount(); ++c)
        cells << (grid->item(line, c) ? grid->item(line, c)->text() : QString());
    return cells;
}

} // namespace

// Keeps a reference to the connection, which must outlive the form. The employee list is not
// loaded here but in the first showEvent.
TFRMREPAGFUNCIONARIO::TFRMREPAGFUNCIONARIO(db::Connection& c, QWidget* parent)
    : QWidget(parent)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMREPAGFUNCIONARIO"));
    build();
}

// Creates all widgets and ends in browse mode. The order matters at the end: chainFields needs the
// boxes, including those buildHolidays puts in holidays_, and browse touches the grid, the panels
// and the notebook, so it has to come last.
void TFRMREPAGFUNCIONARIO::build()
{
    auto* main = new QVBoxLayout(this);
    using T = Tool<TFRMREPAGFUNCIONARIO>;
    using W = TFRMREPAGFUNCIONARIO;
    main->addLayout(toolBar(this,
        {
            T { "SBPROCURA", "Procura Funcionário", QStyle::SP_FileDialogContentsView, &W::SBPROCURAClick, &W::SBPROCURA },
            T { "SBINCLUIR", "Atualização Pagamentos ", QStyle::SP_FileDialogDetailedView, &W::SBINCLUIRClick, &W::SBINCLUIR },
            T { "SBEXCLUIR", "Excluir Pagamento", QStyle::SP_TrashIcon, &W::SBEXCLUIRClick, &W::SBEXCLUIR },
            T { "SBRECIBO", "Recibo de Pagamento", QStyle::SP_FileDialogInfoView, &W::SBRECIBOClick, &W::SBRECIBO },
            T { "SBFERIADOS", "Feriados Anuais", QStyle::SP_FileDialogListView, &W::SBFERIADOSClick, &W::SBFERIADOS },
            T { "SBAJUDAFUNC", "Ajuda", QStyle::SP_DialogHelpButton, nullptr },
            T { "SBSAIR", "Sair", QStyle::SP_DialogCloseButton, &W::closeWindow, &W::SBSAIR },
            T { "BBNCONFIRMA", "Confirma", QStyle::SP_DialogApplyButton, &W::BBNCONFIRMAClick, &W::BBNCONFIRMA },
            T { "BBNCANCELA", "Cancela", QStyle::SP_DialogCancelButton, &W::BBNCANCELAClick, &W::BBNCANCELA },
        },
        ToolCaption::Whole));
    // These are the buttons that ATIVA_BOTOES and DESATIVA_BOTOES switch together. The help button
    // is not among them and is left alone by both.
    modes_.setToolbar({ SBPROCURA, SBINCLUIR, SBEXCLUIR, SBRECIBO, SBSAIR, SBFERIADOS });
    modes_.setActions({ BBNCONFIRMA, BBNCANCELA });
    // A month is updated whole: the update is the form's change mode.
    modes_.setCaptions({ kPayBrowse, QString(), QStringLiteral("ATUALIZAÇÃO DE PAGAMENTOS DE FUNCIONÁRIOS"),
        QStringLiteral("EXCLUSÃO DE PAGAMENTOS DE FUNCIONÁRIOS") });

    // The search panel over the employee list.
    searchPanel_ = new EmployeeSearchPanel(this, QStringLiteral("Cancela"));
    searchPanel_->restrictKeys();
    QLineEdit* search = searchPanel_->edit();
    search->installEventFilter(this);
    EDTMATRICULA = search;
    // reload sorts by name or by number according to the panel's mode, so the list is read again
    // before the first row is selected.
    connect(searchPanel_, &EmployeeSearchPanel::chosen, this, [this, search] {
        reload();
        setCurrentRow(0);
        search->setFocus();
    });
    connect(searchPanel_, &EmployeeSearchPanel::returned, this, &TFRMREPAGFUNCIONARIO::ATIVA_BOTOES);
    // Moves the grid while the user types. By number the whole number must match; by name the
    // first row whose name starts with the text wins, ignoring case. Blank text leaves the current
    // row as it is.
    connect(search, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString typed = text.trimmed();
        if (typed.isEmpty())
            return;
        const bool byNumber = searchPanel_->numberMode();
        QString number = typed;
        // Numbers in the table are compared whole, so a short one is padded first. One that starts
        // with 9, or already has ten characters, is compared as typed.
        if (byNumber && typed.size() < 10 && !typed.startsWith(u'9'))
            number = paddedNumber(typed);
        for (int i = 0; i < rows_.size(); ++i) {
            const QVariantHash& r = rows_.at(i);
            if (byNumber ? r.value(QStringLiteral("MATRICULA")).toString() == number
                         : r.value(QStringLiteral("NOME")).toString().startsWith(typed, Qt::CaseInsensitive)) {
                setCurrentRow(i);
                return;
            }
        }
        if (byNumber)
            MATRICULA_FUNCIONARIO() = number; // a number no one has: Enter refuses it
    });
    main->addWidget(searchPanel_);

    auto* body = new QHBoxLayout;
    main->addLayout(body, 1);
    auto* left = new QVBoxLayout;
    body->addLayout(left, 1);
    grid_ = ui::readOnlyGrid(this, QStringLiteral("DBGFUNCIONARIO"), employeeColumns(), model_);
    // A double click ends a search like Enter does, taking the row already current in the grid.
    connect(grid_, &QTableView::doubleClicked, this, [this] {
        searchPanel_->hide();
        ATIVA_BOTOES();
        MOSTRA_FOTO();
    });
    left->addWidget(grid_);

    // The month and the two pages.
    monthBox_ = new QFrame(this);
    auto* mb = new QHBoxLayout(monthBox_);
    mb->setContentsMargins(0, 0, 0, 0);
    // Each tuple carries the address of the member to fill, so one loop both creates the box and
    // stores it. The width follows the length: 2 characters give 40 pixels, 4 give 68.
    for (const auto& [box, name, caption, length] :
        { std::tuple { &EDTMES, "EDTMES", "Mês", 2 }, std::tuple { &EDTANO, "EDTANO", "Ano", 4 } }) {
        auto* e = new QLineEdit(monthBox_);
        e->setObjectName(QString::fromLatin1(name));
        e->setMaxLength(length);
        e->setFixedWidth(length * 14 + 12);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        e->installEventFilter(this);
        *box = e;
        mb->addWidget(new QLabel(QString::fromUtf8(caption), monthBox_));
        mb->addWidget(e);
    }
    mb->addStretch();
    // Only the upper limit can be checked while typing, because a 0 may be the start of "05".
    // monthEnter refuses a month that is still 0 on Enter.
    connect(EDTMES, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.toInt() > 12) {
            incorrect(QStringLiteral("Entre 1 a 12 meses"));
            EDTMES->clear();
        }
    });
    left->addWidget(monthBox_);
    notebook_ = new QTabWidget(this);
    notebook_->setObjectName(QStringLiteral("TNPAGFUNCIONARIO"));
    notebook_->addTab(buildHours(), QStringLiteral("Horista"));
    notebook_->addTab(buildCreditsDebits(), QStringLiteral("Créditos/Débitos"));
    // Qt sends this signal before the clicked page becomes current, so the handler defers its work
    // with later. A monthly employee is put back on the credits page; for an hourly one the focus
    // goes to the first box of the page then showing.
    connect(notebook_, &QTabWidget::tabBarClicked, this, [this](int index) {
        if (monthly()) {
            if (index == 0)
                incorrect(QStringLiteral("Funcionário Mensalista"));
            progress::later(this, [this] {
                notebook_->setCurrentIndex(1);
                EDTDATA->setFocus();
            });
            return;
        }
        progress::later(this, [this] { (notebook_->currentIndex() == 0 ? EDTDIA : EDTDATA)->setFocus(); });
    });
    left->addWidget(notebook_, 1);

    // The employee the month belongs to.
    auto* right = new QVBoxLayout;
    body->addLayout(right);
    for (const auto& [box, name, width] :
        { std::tuple { &DBEDTMATRICULA, "DBEDTMATRICULA", 110 }, std::tuple { &DBEDTNOME, "DBEDTNOME", 260 } }) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        ui::shownOnly(e);
        e->setFixedWidth(width);
        *box = e;
        right->addWidget(e);
    }
    // image_ and noPhoto_ take turns: MOSTRA_FOTO shows one and hides the other.
    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("Image1"));
    image_->setFixedSize(130, 180);
    image_->setFrameShape(QFrame::Box);
    noPhoto_ = new QLabel(QStringLiteral("Sem Foto"), this);
    noPhoto_->setObjectName(QStringLiteral("Image2"));
    noPhoto_->setFixedSize(130, 180);
    noPhoto_->setFrameShape(QFrame::Box);
    noPhoto_->setAlignment(Qt::AlignCenter);
    right->addWidget(image_);
    right->addWidget(noPhoto_);
    tipo_ = new QLabel(this);
    tipo_->setObjectName(QStringLiteral("LBLTIPO"));
    tipo_->setAlignment(Qt::AlignCenter);
    tipo_->setStyleSheet(QStringLiteral("font-weight: bold; color: navy"));
    right->addWidget(tipo_);
    right->addStretch();

    holidayPanel_ = buildHolidays();
    // Moving to another row refreshes number, name, type and photo by itself. The selection model
    // belongs to the grid's current model, so the connection has to follow readOnlyGrid.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { MOSTRA_FOTO(); });
    chainFields();
    resize(980, 560);
    browse();
}

// Builds the page of worked days: three entry boxes, the button for fixed hours, the day grid and
// the total. In the loop, index 0 is the day, with two digits; 1 and 2 are times of up to five
// characters.
QWidget* TFRMREPAGFUNCIONARIO::buildHours()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    auto* fields = new QHBoxLayout;
    const char* captions[] = { "Dia", "Entrada", "Saída" };
    for (int i = 0; i < 3; ++i) {
        auto* e = new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(kDayFields[i]));
        e->setMaxLength(i == 0 ? 2 : 5);
        e->setFixedWidth(60);
        // The times admit "." next to ":" because the key handler in chainFields turns a typed
        // point into a colon.
        e->setValidator(new QRegularExpressionValidator(
            QRegularExpression(i == 0 ? QStringLiteral("[0-9]*") : QStringLiteral("[0-9:.]*")), e));
        e->installEventFilter(this);
        *std::array { &EDTDIA, &EDTENTRADA, &EDTSAIDA }[i] = e;
        fields->addWidget(new QLabel(QString::fromUtf8(captions[i]), page));
        fields->addWidget(e);
    }
    auto* hours = ui::glyphButton(page, QStringLiteral("BBNHORAS"), QStringLiteral("Gera Horas Fixas"), QStyle::SP_BrowserReload);
    hours->setText(QStringLiteral("Gera Horas Fixas"));
    hours->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(hours, &QToolButton::clicked, this, &TFRMREPAGFUNCIONARIO::BBNHORASClick);
    BBNHORAS = hours;
    fields->addWidget(hours);
    fields->addStretch();
    l->addLayout(fields);
    days_ = lineGrid(page, QStringLiteral("SGDIA"),
        { QStringLiteral("Dia"), QStringLiteral("Entrada"), QStringLiteral("Saída"), QStringLiteral("Hora(s)") },
        { 50, 60, 60, 60 });
    // The form's eventFilter handles Delete, Insert and Enter for this grid.
    days_->installEventFilter(this);
    connect(days_, &QTableWidget::cellDoubleClicked, this, [this](int row) { pickDay(row); });
    auto* row = new QHBoxLayout;
    row->addWidget(days_);
    auto* totals = new QVBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("Total de Horas"), page));
    // More than a display: sheet takes the month's total from this label's text, so it must be
    // kept up to date whenever the day lines change.
    total_ = new QLabel(QStringLiteral("00:00"), page);
    total_->setObjectName(QStringLiteral("LBLTHORA"));
    total_->setStyleSheet(QStringLiteral("font-size: 16pt; font-weight: bold; color: navy"));
    totals->addWidget(total_);
    totals->addStretch();
    row->addLayout(totals);
    row->addStretch();
    l->addLayout(row);
    return page;
}

// Builds the page of credits and debits. Index 3 is the value and gets a right-aligned box; index
// 1 is the description and takes the spare width.
QWidget* TFRMREPAGFUNCIONARIO::buildCreditsDebits()
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    auto* fields = new QHBoxLayout;
    const char* captions[] = { "Data", "Descrição", "C/D", "Valor" };
    for (int i = 0; i < 4; ++i) {
        QLineEdit* e = i == 3 ? ui::rightAlignedEdit(page, QString::fromLatin1(kLineFields[i])) : new QLineEdit(page);
        e->setObjectName(QString::fromLatin1(kLineFields[i]));
        e->installEventFilter(this);
        *std::array { &EDTDATA, &EDTDESCRICAO, &EDTCD, &EDTVALOR }[i] = e;
        fields->addWidget(new QLabel(QString::fromUtf8(captions[i]), page));
        fields->addWidget(e, i == 1 ? 1 : 0);
    }
    QLineEdit* data = EDTDATA;
    // With a mask the text of an unfilled box still holds the slashes, so emptiness can't be
    // tested; dateEnter and enterCreditDebit check for a valid date instead.
    data->setInputMask(QStringLiteral("99/99/9999;_"));
    data->setFixedWidth(90);
    EDTDESCRICAO->setMaxLength(40);
    QLineEdit* type = EDTCD;
    type->setMaxLength(1);
    type->setFixedWidth(30);
    type->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[CDcd ]?")), type));
    ui::upperCaseAsTyped(type);
    QLineEdit* value = EDTVALOR;
    value->setFixedWidth(110);
    // The fourteenth character clears the whole box after the message, rather than being dropped
    // alone.
    connect(value, &QLineEdit::textEdited, this, [value](const QString& t) {
        if (t.size() > kValueLength) {
            incorrect(QStringLiteral("Valor"));
            value->clear();
        }
    });
    l->addLayout(fields);
    lines_ = lineGrid(page, QStringLiteral("SGCD"),
        { QStringLiteral("Data"), QStringLiteral("Descrição"), QStringLiteral("C/D"), QStringLiteral("Valor") },
        { 85, 260, 30, 90 });
    lines_->setToolTip(QStringLiteral("DELETE para excluir linha"));
    lines_->installEventFilter(this);
    connect(lines_, &QTableWidget::cellDoubleClicked, this, [this](int row) { pickCreditDebit(row); });
    l->addWidget(lines_);
    return page;
}

// Builds the hidden holiday panel, one box per slot in rows of seven. Slot 8, for example, lands
// in row 1, column 1. The boxes go into holidays_ in slot order, which holidayEnter uses to find
// the next one.
QFrame* TFRMREPAGFUNCIONARIO::buildHolidays()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("PNLFERIADOS"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    auto* l = new QVBoxLayout(panel);
    auto* group = new QGroupBox(QStringLiteral(" Cadastro de Feriados Anuais "), panel);
    auto* g = new QGridLayout(group);
    for (int n = 0; n < settingsdata::kHolidaySlots; ++n) {
        auto* e = new QLineEdit(group);
        e->setObjectName(holidayBox(n));
        e->setMaxLength(settingsdata::kHolidayWidth);
        e->setFixedWidth(60);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/ ]*")), e));
        e->installEventFilter(this);
        holidays_.append(e);
        g->addWidget(e, n / 7, n % 7);
    }
    l->addWidget(group);
    auto* back = ui::glyphButton(panel, QStringLiteral("BBNFERIADOS"), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
    back->setText(QStringLiteral("Retorna"));
    back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // holidayEnter sends the focus here after the last slot, so the button accepts it by Tab and
    // by click.
    back->setFocusPolicy(Qt::StrongFocus);
    connect(back, &QToolButton::clicked, this, &TFRMREPAGFUNCIONARIO::BBNFERIADOSClick);
    BBNFERIADOS = back;
    l->addWidget(back, 0, Qt::AlignRight);
    panel->hide();
    return panel;
}

// Loads the data on the first show; once opened_ is set, later shows do nothing more. If a table
// can't be opened, closing is deferred with later so that the show event ends before the window
// goes.
void TFRMREPAGFUNCIONARIO::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (opened_)
        return;
    if (!ABRE_TABELAS()) {
        MENSAGEM(kInfo, MENSAGENS(0));
        progress::later(this, [this] { closeWindow(); });
        return;
    }
    const QStringList holidays = settingsdata::holidaysOf(storedHolidays_);
    // value() gives an empty string past the end of the list, so a stored list shorter than the
    // slots leaves the remaining boxes blank.
    for (int n = 0; n < settingsdata::kHolidaySlots; ++n)
        holidays_[n]->setText(holidays.value(n));
    MOSTRA_FOTO();
}

// Reads the employees and the stored holidays once. opened_ is set only after both succeed, so a
// failed opening is tried again on the next call.
bool TFRMREPAGFUNCIONARIO::ABRE_TABELAS()
{
    if (opened_)
        return true;
    if (!ui::openTables({ { kEmployeesTable, [this] { reload(); } },
            { QStringLiteral("Controle"), [this] {
                 storedHolidays_
                     = settingsdata::setting(db_, settingsdata::ParameterTable::Sacvar, QStringLiteral("FERIADOS")).text();
             } } }))
        return false;
    opened_ = true;
    return true;
}

void TFRMREPAGFUNCIONARIO::reload()
{
    // The academy's staff: a few hundred rows at most.
    const bool byName = searchPanel_->isVisible() && !searchPanel_->numberMode();
    db::Query q(db_,
        QStringLiteral("SELECT MATRICULA, NOME, CARGO, SALARIO FROM Funcionarios ORDER BY ")
            + (byName ? db_.dialect().nameOrder(QStringLiteral("NOME")) + QStringLiteral(", MATRICULA")
                      : QStringLiteral("MATRICULA")));
    q.exec();
    // Taken before rows_ is cleared, since currentNumber looks the number up there. The loop then
    // finds the same employee in the new order, and row 0 is used if he is no longer listed.
    const QString standOn = currentNumber();
    // Cleared ahead of the model: emptying the model can change the current row and call
    // MOSTRA_FOTO, and currentNumber then finds no entry and returns an empty number instead of an
    // old one.
    rows_.clear();
    model_->removeRows(0, model_->rowCount());
    const QList<ui::GridColumn> columns = employeeColumns();
    int at = 0;
    while (q.next()) {
        QVariantHash row;
        for (const QString& c : { QStringLiteral("MATRICULA"), QStringLiteral("NOME"), QStringLiteral("CARGO") })
            row.insert(c, q.text(c));
        row.insert(QStringLiteral("SALARIO"), q.value(QStringLiteral("SALARIO")));
        if (row.value(QStringLiteral("MATRICULA")).toString() == standOn)
            at = int(rows_.size());
        rows_ << row;
        model_->appendRow(ui::gridRow(columns, [&row](const QString& c) { return row.value(c); }));
    }
    ui::fitColumns(grid_, columns);
    setCurrentRow(at);
}

// Selects a row and copies its number to MATRICULA_FUNCIONARIO, which searchEnter reads in number
// mode. A row outside the list changes neither, so an empty list is no special case.
void TFRMREPAGFUNCIONARIO::setCurrentRow(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    grid_->setCurrentIndex(model_->index(row, 0));
    MATRICULA_FUNCIONARIO() = currentNumber();
}

QString TFRMREPAGFUNCIONARIO::currentNumber() const
{
    const int row = grid_->currentIndex().row();
    return row < 0 || row >= rows_.size() ? QString() : rows_.at(row).value(QStringLiteral("MATRICULA")).toString();
}

// Reads the full row from the table each time, because rows_ holds just number, name, job and
// salary, without the type or the fixed hours. An empty hash means no such employee or a failed
// read, which is logged.
QVariantHash TFRMREPAGFUNCIONARIO::employee() const
{
    try {
        if (const auto row = readEmployee(db_, currentNumber()))
            return *row;
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    return {};
}

// Shows the current employee on the right side. It also sets the type label that monthly reads, so
// it has to run before a decision that depends on the type. A type other than "M" is shown as
// hourly, and without an employee the label is empty.
void TFRMREPAGFUNCIONARIO::MOSTRA_FOTO()
{
    const QVariantHash row = employee();
    DBEDTMATRICULA->setText(row.value(QStringLiteral("MATRICULA")).toString());
    DBEDTNOME->setText(row.value(QStringLiteral("NOME")).toString());
    tipo_->setText(row.isEmpty()                                                 ? QString()
            : row.value(QStringLiteral("TIPO")).toString() == QLatin1String("M") ? QStringLiteral("MENSAL")
                                                                                 : QStringLiteral("HORISTA"));
    QByteArray stored;
    try {
        if (!row.isEmpty())
            stored = employeePhoto(db_, currentNumber());
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    const bool shown = !stored.isEmpty() && members::LoadJpgFromTable(image_, stored);
    image_->setVisible(shown);
    noPhoto_->setVisible(!shown);
}

// Answers from the label set by MOSTRA_FOTO, with no table access. An empty label counts as not
// monthly.
bool TFRMREPAGFUNCIONARIO::monthly() const
{
    return tipo_->text() == QLatin1String("MENSAL");
}

void TFRMREPAGFUNCIONARIO::ATIVA_BOTOES()
{
    modes_.setToolbarEnabled(true);
}

void TFRMREPAGFUNCIONARIO::DESATIVA_BOTOES()
{
    modes_.setToolbarEnabled(false);
}

void TFRMREPAGFUNCIONARIO::ZERA_HORAS_CD()
{
    days_->setRowCount(0);
    lines_->setRowCount(0);
}

// Adds up column 3, the hours of each line. Call it after a day line is added, replaced or
// removed, because the label is what gets saved.
void TFRMREPAGFUNCIONARIO::TOTAL_HORAS()
{
    QStringList hours;
    for (int i = 0; i < days_->rowCount(); ++i)
        hours << lineOf(days_, i).at(3);
    total_->setText(totalHours(hours));
}

// Translates the general form modes into the three used here; Insert and Edit both count as
// Update.
TFRMREPAGFUNCIONARIO::Mode TFRMREPAGFUNCIONARIO::mode() const
{
    switch (modes_.mode()) {
    case ui::FormModes::Mode::Browse:
        break;
    case ui::FormModes::Mode::Insert:
    case ui::FormModes::Mode::Edit:
        return Mode::Update;
    case ui::FormModes::Mode::Delete:
        return Mode::Delete;
    }
    return Mode::Browse;
}

// Enters the mode first, since showCaption takes the title from modes_.
void TFRMREPAGFUNCIONARIO::setMode(Mode mode)
{
    modes_.enter(mode == Mode::Update ? ui::FormModes::Mode::Edit
            : mode == Mode::Delete    ? ui::FormModes::Mode::Delete
                                      : ui::FormModes::Mode::Browse);
    showCaption();
}

// Inside an MDI area the title bar belongs to the surrounding subwindow, so the caption is set
// there as well.
void TFRMREPAGFUNCIONARIO::showCaption()
{
    setWindowTitle(modes_.caption(modes_.mode()));
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->setWindowTitle(windowTitle());
}

// Returns the form to its resting state and drops whatever was on the sheet. Month and year are
// enabled again because yearEnter locks them, and picked_ is reset so that a later entry can't
// replace a line of the next sheet.
void TFRMREPAGFUNCIONARIO::browse()
{
    ZERA_HORAS_CD();
    total_->setText(QStringLiteral("00:00"));
    modes_.setActionsEnabled(false);
    searchPanel_->hide();
    monthBox_->hide();
    notebook_->hide();
    for (QLineEdit* e : { EDTMES, EDTANO })
        e->setEnabled(true);
    grid_->show();
    picked_ = -1;
    setMode(Mode::Browse);
    MOSTRA_FOTO();
}

void TFRMREPAGFUNCIONARIO::SBINCLUIRClick()
{
    openMonth(true);
}

void TFRMREPAGFUNCIONARIO::SBEXCLUIRClick()
{
    openMonth(false);
}

// Starts an update or a deletion for the current employee. Both ask for month and year first,
// proposing those of the pay day. The notebook stays disabled until yearEnter has loaded the
// month, and for a deletion it isn't shown at all.
void TFRMREPAGFUNCIONARIO::openMonth(bool update)
{
    if (rows_.isEmpty()) {
        MENSAGEM(kInfo, MENSAGENS(10), kEmployeesTable);
        return;
    }
    grid_->hide();
    searchPanel_->hide();
    monthBox_->show();
    notebook_->setVisible(update);
    notebook_->setEnabled(false);
    const QDate today = payDay(db_);
    EDTMES->setText(today.toString(QStringLiteral("MM")));
    EDTANO->setText(today.toString(QStringLiteral("yyyy")));
    setMode(update ? Mode::Update : Mode::Delete);
    // Confirma waits for the month.
    BBNCONFIRMA->setEnabled(false);
    EDTMES->setFocus();
}

// Acts as if Enter were pressed in the box with this object name.
bool TFRMREPAGFUNCIONARIO::enter(const QString& field)
{
    return chain_.enter(findChild<QLineEdit*>(field));
}

// Sets, box by box, the check that runs on Enter and the widget that follows. A check returns
// false to keep the user where he is. Day, entry and exit form a loop, so days can be typed one
// after another; the value box closes a credit or debit line.
void TFRMREPAGFUNCIONARIO::chainFields()
{
    const auto to = [](QWidget* next) { return [next] { return next; }; };
    // Where the check puts the focus itself.
    const auto stay = [] { return static_cast<QWidget*>(nullptr); };
    // The value takes a money's keys; the time boxes take "." for ":".
    const auto keysOf = [this](QLineEdit* e) {
        // Extra key handling for a box. The pointer e picks the rule: the value box leaves its
        // keys to moneyKey, while a time box replaces a typed point with a colon and drops the
        // original key.
        return ui::FieldChain::enterThen(e, [this, e](QKeyEvent& key) {
            using Key = ui::FieldChain::Key;
            if (e == EDTVALOR)
                return ui::moneyKey(*e, key) ? Key::Drop : Key::Pass;
            if (key.text() == QLatin1String(".")) {
                e->insert(QStringLiteral(":"));
                return Key::Drop;
            }
            return Key::Pass;
        });
    };
    chain_.setEnd(BBNCONFIRMA);
    chain_.add(
        EDTMATRICULA,
        [this] {
            searchEnter();
            return true;
        },
        stay);
    chain_.add(
        EDTMES, [this] { return monthEnter(); }, to(EDTANO));
    // The next box is worked out when Enter is pressed, not when the chain is built, as it depends
    // on the mode and on the employee. Deletion has no further box, a monthly employee goes to the
    // credit date and an hourly one to the day.
    chain_.add(
        EDTANO, [this] { return yearEnter(); },
        [this]() -> QWidget* {
            if (mode() == Mode::Delete)
                return nullptr;
            return monthly() ? EDTDATA : EDTDIA;
        });
    chain_.add(
        EDTDIA, [this] { return dayEnter(); }, to(EDTENTRADA));
    chain_.add({ EDTENTRADA, [this] { return entryEnter(); }, to(EDTSAIDA), keysOf(EDTENTRADA), {} });
    chain_.add({ EDTSAIDA, [this] { return exitEnter(); }, to(EDTDIA), keysOf(EDTSAIDA), {} });
    chain_.add(
        EDTDATA, [this] { return dateEnter(); }, to(EDTDESCRICAO));
    chain_.add(EDTDESCRICAO, {}, to(EDTCD));
    // refuse returns false, so it can stand as the second half of the test.
    chain_.add(
        EDTCD, [this] { return !EDTCD->text().isEmpty() || refuse(QStringLiteral("Valor"), EDTCD); }, to(EDTVALOR));
    chain_.add({ EDTVALOR, [this] { return enterCreditDebit(); }, stay, keysOf(EDTVALOR), {} });
    for (int n = 0; n < int(holidays_.size()); ++n)
        chain_.add(
            holidays_[n], [this, n] { return holidayEnter(n); }, stay);
}

// Tells the user, empties the box and puts the focus back. It returns false so that a check can
// end with "return refuse(...)".
bool TFRMREPAGFUNCIONARIO::refuse(const QString& detail, QLineEdit* box)
{
    incorrect(detail);
    box->clear();
    box->setFocus();
    return false;
}

// Accepts the month once it has two characters and isn't 0. Values above 12 were already cleared
// while typing.
bool TFRMREPAGFUNCIONARIO::monthEnter()
{
    if (EDTMES->text().isEmpty()) {
        incorrect(QStringLiteral("Mês"));
        return false;
    }
    EDTMES->setText(ui::padLeft(EDTMES->text(), 2));
    if (EDTMES->text().toInt() == 0)
        return refuse(QStringLiteral("Entre 1 a 12 meses"), EDTMES);
    return true;
}

// Opens the month. It locks month and year, empties the boxes and both grids, fixes key_ and loads
// the saved lines. The clearing must precede loadMonth, which appends, and MOSTRA_FOTO must
// precede the calls to monthly, which reads its label.
bool TFRMREPAGFUNCIONARIO::yearEnter()
{
    QLineEdit* e = EDTANO;
    if (e->text().isEmpty())
        return refuse(QStringLiteral("Ano"), e);
    BBNCONFIRMA->setEnabled(true);
    e->setText(ui::padLeft(e->text(), 4));
    EDTMES->setEnabled(false);
    e->setEnabled(false);
    picked_ = -1;
    notebook_->setEnabled(true);
    for (QLineEdit* f : { EDTDIA, EDTENTRADA, EDTSAIDA, EDTDATA, EDTDESCRICAO, EDTCD, EDTVALOR })
        f->clear();
    ZERA_HORAS_CD();
    total_->setText(QStringLiteral("00:00"));
    MOSTRA_FOTO();
    // From here on, checks, saving and deleting use key_ and not the boxes. Year and month are
    // copied after padding, and both boxes are locked, so the key and what the user sees stay
    // equal.
    key_ = { currentNumber(), e->text(), EDTMES->text() };
    loadMonth();
    // Fixed hours can be generated only on an empty day grid and only for an employee who isn't
    // monthly.
    BBNHORAS->setEnabled(days_->rowCount() == 0 && !monthly());
    if (mode() == Mode::Delete) {
        notebook_->setEnabled(false);
        return true;
    }
    notebook_->setCurrentIndex(monthly() ? 1 : 0);
    return true;
}

// Lets the calendar decide whether the day exists in the month of key_. Day 29 passes for February
// 2024, for example, but is refused for February 2023.
bool TFRMREPAGFUNCIONARIO::dayEnter()
{
    EDTDIA->setText(ui::padLeft(EDTDIA->text(), 2));
    if (!QDate(key_.ano.toInt(), key_.mes.toInt(), EDTDIA->text().toInt()).isValid())
        return refuse(QStringLiteral("Dia"), EDTDIA);
    return true;
}

// Rewrites the typed time in the standard form, so the box shows the same text that the day line
// will hold.
bool TFRMREPAGFUNCIONARIO::entryEnter()
{
    const std::optional<QTime> t = typedTime(EDTENTRADA->text());
    if (!t)
        return refuse(QStringLiteral("Hora"), EDTENTRADA);
    EDTENTRADA->setText(timeText(*t));
    return true;
}

// Completes a day line. Day and entry time are checked again because the user can reach this box
// with the mouse, past their own checks. The hours come from dayHours, and a pair of times it
// gives no result for is refused as a wrong exit time.
bool TFRMREPAGFUNCIONARIO::exitEnter()
{
    QLineEdit* e = EDTSAIDA;
    const std::optional<QTime> exit = typedTime(e->text());
    if (!exit)
        return refuse(QStringLiteral("Hora"), e);
    QLineEdit* dayBox = EDTDIA;
    // A day that is no day of the month would only fail later.
    if (!QDate(key_.ano.toInt(), key_.mes.toInt(), dayBox->text().toInt()).isValid())
        return refuse(QStringLiteral("Dia"), dayBox);
    const std::optional<QTime> entry = typedTime(EDTENTRADA->text());
    if (!entry)
        return false;
    const std::optional<QString> hours = dayHours(*entry, *exit);
    if (!hours)
        return refuse(QStringLiteral("Hora Saída"), e);
    e->setText(timeText(*exit));
    const QStringList cells { ui::padLeft(dayBox->text(), 2), timeText(*entry), timeText(*exit), *hours };
    // A line chosen with pickDay is replaced in place, otherwise a new one is added at the end.
    // The upper bound guards against a position that the grid no longer has.
    if (picked_ >= 0 && picked_ < days_->rowCount())
        setLine(days_, picked_, cells);
    else
        setLine(days_, -1, cells);
    picked_ = -1;
    TOTAL_HORAS();
    for (QLineEdit* f : { EDTDIA, EDTENTRADA, EDTSAIDA })
        f->clear();
    updateFixedHoursButton();
    return true;
}

// Writes the parsed date back in the standard form before the focus moves to the description.
bool TFRMREPAGFUNCIONARIO::dateEnter()
{
    const QDate d = parseDate(EDTDATA->text());
    if (!d.isValid())
        return refuse(QStringLiteral("Data"), EDTDATA);
    EDTDATA->setText(formatDate(d));
    return true;
}

// Turns the four boxes into a line of the credit and debit grid. It is called on Enter in the
// value box and by BBNCONFIRMAClick for a line still pending, so it returns false whenever nothing
// was added. A wrong date keeps its text, unlike a wrong value, which is cleared.
bool TFRMREPAGFUNCIONARIO::enterCreditDebit()
{
    QLineEdit* value = EDTVALOR;
    const std::optional<Money> amount = creditDebitValue(value->text());
    if (!amount) {
        incorrect(QStringLiteral("Valor não pode ZERO (0)"));
        value->clear();
        value->setFocus();
        return false;
    }
    // A line without a real date would make the whole month fail to save.
    QLineEdit* date = EDTDATA;
    const QDate d = parseDate(date->text());
    if (!d.isValid()) {
        incorrect(QStringLiteral("Data"));
        date->setFocus();
        return false;
    }
    const QStringList cells { formatDate(d), EDTDESCRICAO->text(), EDTCD->text(), valueText(*amount) };
    setLine(lines_, picked_ >= 0 && picked_ < lines_->rowCount() ? picked_ : -1, cells);
    picked_ = -1;
    for (QLineEdit* f : { EDTDATA, EDTDESCRICAO, EDTCD, EDTVALOR })
        f->clear();
    date->setFocus();
    return true;
}

// Writes cells into a grid line, or into a new last line when line is negative. Every cell gets a
// new item, which the table owns; it deletes the item that was there before.
void TFRMREPAGFUNCIONARIO::setLine(QTableWidget* grid, int line, const QStringList& cells)
{
    if (line < 0) {
        line = grid->rowCount();
        grid->insertRow(line);
    }
    for (int c = 0; c < cells.size(); ++c) {
        auto* item = new QTableWidgetItem(cells[c]);
        // Cells are centred by default. In the credit and debit grid the value is aligned right
        // and, just below, the description left.
        item->setTextAlignment((grid == lines_ && c == 3 ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter);
        if (grid == lines_ && c == 1)
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        grid->setItem(line, c, item);
    }
}

// Generated lines are appended, so the button is offered only while no day line exists; a second
// run would repeat the days.
void TFRMREPAGFUNCIONARIO::updateFixedHoursButton()
{
    BBNHORAS->setEnabled(days_->rowCount() == 0);
}

// Appends the saved lines to the grids, which the caller must have emptied. The total shown is the
// one read with the month, not a sum made by TOTAL_HORAS. A failed read is reported and leaves the
// grids as they were.
void TFRMREPAGFUNCIONARIO::loadMonth()
{
    PayMonth month;
    try {
        month = readPayMonth(db_, key_);
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("PagFuncionario"));
        return;
    }
    for (const DayLine& d : month.days)
        setLine(days_, -1, { d.dia, d.entrada, d.saida, d.horas });
    for (const CreditDebitLine& l : month.lines)
        setLine(lines_, -1, { l.data, l.descricao, l.tipo, l.valor });
    total_->setText(month.total);
}

// Reverses loadMonth: it gathers both grids and the total label into a PayMonth. Cells are taken
// by position, so the column order here must match the one used in loadMonth, exitEnter and
// enterCreditDebit.
PayMonth TFRMREPAGFUNCIONARIO::sheet() const
{
    PayMonth month;
    for (int i = 0; i < days_->rowCount(); ++i) {
        const QStringList c = lineOf(days_, i);
        month.days << DayLine { c[0], c[1], c[2], c[3] };
    }
    for (int i = 0; i < lines_->rowCount(); ++i) {
        const QStringList c = lineOf(lines_, i);
        month.lines << CreditDebitLine { c[0], c[1], c[2], c[3] };
    }
    month.total = total_->text();
    return month;
}

// Copies a line back to the boxes for correction. The line stays in the grid, and picked_ makes
// exitEnter replace it. The hours column is not copied, because exitEnter works it out again from
// the two times.
void TFRMREPAGFUNCIONARIO::pickDay(int line)
{
    if (line < 0 || line >= days_->rowCount())
        return;
    const QStringList c = lineOf(days_, line);
    for (int i = 0; i < 3; ++i)
        std::array { EDTDIA, EDTENTRADA, EDTSAIDA }[i]->setText(c[i]);
    picked_ = line;
    updateFixedHoursButton();
    EDTDIA->setFocus();
}

// Works like pickDay for a credit or debit, except that all four columns go back to the boxes.
// enterCreditDebit then replaces the line.
void TFRMREPAGFUNCIONARIO::pickCreditDebit(int line)
{
    if (line < 0 || line >= lines_->rowCount())
        return;
    const QStringList c = lineOf(lines_, line);
    for (int i = 0; i < 4; ++i)
        std::array { EDTDATA, EDTDESCRICAO, EDTCD, EDTVALOR }[i]->setText(c[i]);
    picked_ = line;
    EDTDATA->setFocus();
}

// Asks first, then removes the line. The position in picked_ is dropped because the lines below
// move up by one, and the total is worked out again from what is left.
void TFRMREPAGFUNCIONARIO::deleteDay(int line)
{
    if (line < 0 || line >= days_->rowCount())
        return;
    if (MENSAGEM(QStringLiteral("?"), QStringLiteral("Deseja apagar este dia ?")) != IDYES)
        return;
    days_->removeRow(line);
    picked_ = -1;
    TOTAL_HORAS();
}

// Needs no new total, as the hours come from the day grid alone.
void TFRMREPAGFUNCIONARIO::deleteCreditDebit(int line)
{
    if (line < 0 || line >= lines_->rowCount())
        return;
    lines_->removeRow(line);
    picked_ = -1;
}

// Fills the empty day grid from the employee's weekly fixed hours. It reads one column per
// weekday, stops with a message if none holds a time, and leaves fixedHourLines to spread the week
// over the month in key_.
void TFRMREPAGFUNCIONARIO::BBNHORASClick()
{
    const QVariantHash row = employee();
    WeekSchedule week;
    bool any = false;
    for (int d = 0; d < 7; ++d) {
        // A weekday without a stored time gives an invalid value and keeps its slot in week unset.
        const QDateTime t = db::dateTimeFromDatabase(row.value(hourColumns().at(d)));
        if (t.isValid()) {
            week[d] = t.time();
            any = true;
        }
    }
    if (!any) {
        incorrect(QStringLiteral("Nenhum dia marcado com HORAS FIXAS"));
        return;
    }
    // The question is asked only when the parameter row holds holidays. With none stored, or if
    // the read fails, fixedHourLines gets false.
    bool leaveOut = false;
    try {
        if (!settingsdata::setting(db_, settingsdata::ParameterTable::Sacvar, QStringLiteral("FERIADOS")).text().isEmpty())
            leaveOut = MENSAGEM(QStringLiteral("?"), QStringLiteral("Deseja calcular feriados ?")) == IDYES;
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    BBNHORAS->setEnabled(false);
    QStringList holidays;
    // The days come from the panel's boxes, in slot order, while the stored text served just to
    // decide on the question.
    for (int n = 0; n < settingsdata::kHolidaySlots; ++n)
        holidays << holidays_[n]->text();
    // Generated lines carry hours but no entry or exit time, so those two cells stay blank.
    for (const FixedLine& l : fixedHourLines(key_.ano.toInt(), key_.mes.toInt(), week, holidays, leaveOut))
        setLine(days_, -1, { l.day, QString(), QString(), l.hours });
    TOTAL_HORAS();
    EDTDIA->setFocus();
}

// Writes or deletes the month in key_. The sheet is gathered after the pending credit or debit has
// been added, so a value typed without Enter is saved too. Any result other than Committed closes
// the form; success returns it to browse mode.
void TFRMREPAGFUNCIONARIO::BBNCONFIRMAClick()
{
    const ui::HeldKeys held(this);
    if (!EDTVALOR->text().isEmpty() && !enterCreditDebit())
        return; // the pending line was refused and told; nothing is lost
    const db::PostingResult r = mode() == Mode::Delete ? deletePayMonth(db_, key_) : savePayMonth(db_, key_, sheet());
    if (r != db::PostingResult::Committed) {
        fail();
        return;
    }
    browse();
}

// Edits live only in the grids until Confirma, so going back to browse is enough to discard them.
void TFRMREPAGFUNCIONARIO::BBNCANCELAClick()
{
    browse();
}

void TFRMREPAGFUNCIONARIO::fail()
{
    closeWindow();
}

// Opens the search and disables the toolbar until the search ends by Enter, double click or the
// panel's own return. The panel is shown first because reload checks its visibility when it picks
// the sort order.
void TFRMREPAGFUNCIONARIO::SBPROCURAClick()
{
    searchPanel_->show();
    DESATIVA_BOTOES();
    searchPanel_->choose(false);
}

// Ends the search on Enter. In number mode it looks for MATRICULA_FUNCIONARIO, which holds either
// the current row's number or the unmatched one just typed; in name mode it takes the current row.
// When nothing is found the panel stays open for another try.
void TFRMREPAGFUNCIONARIO::searchEnter()
{
    if (searchPanel_->refuseEmpty())
        return;
    const QString number = searchPanel_->numberMode() ? MATRICULA_FUNCIONARIO() : currentNumber();
    const int found = rowOfNumber(rows_, number);
    if (found < 0) {
        MENSAGEM(kInfo, MENSAGENS(15));
        return;
    }
    setCurrentRow(found);
    searchPanel_->found(number, rows_.at(found).value(QStringLiteral("NOME")).toString());
    MOSTRA_FOTO();
    ATIVA_BOTOES();
    searchPanel_->hide();
}

void TFRMREPAGFUNCIONARIO::SBFERIADOSClick()
{
    // Lays the panel over the top of the grid, at most 200 pixels high. A grid 450 high has its
    // lower edge raised by 250; one 150 high is covered whole.
    holidayPanel_->setGeometry(grid_->geometry().adjusted(0, 0, 0, -qMax(0, grid_->height() - 200)));
    holidayPanel_->show();
    holidayPanel_->raise();
    DESATIVA_BOTOES();
    holidays_[0]->setFocus();
}

// Checks one holiday and moves to the next slot, or to the return button after the last. The text
// must be day/month and exist in the current year, so "29/02" passes only in a leap year. It is
// rewritten with two digits each: "1/5" becomes "01/05".
bool TFRMREPAGFUNCIONARIO::holidayEnter(int slot)
{
    QLineEdit* e = holidays_[slot];
    static const QRegularExpression dayMonth(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})\\s*$"));
    const QRegularExpressionMatch m = dayMonth.match(e->text());
    const QDate d = m.hasMatch() ? QDate(Clock::today().year(), m.captured(2).toInt(), m.captured(1).toInt()) : QDate();
    if (!d.isValid()) {
        incorrect(QStringLiteral("Data"));
        e->clear();
        e->setFocus();
        return false;
    }
    e->setText(d.toString(QStringLiteral("dd/MM")));
    if (slot + 1 < settingsdata::kHolidaySlots)
        holidays_[slot + 1]->setFocus();
    else
        BBNFERIADOS->setFocus();
    return true;
}

// Stores all slots together as one parameter and closes the panel. storedHolidays_ changes only
// after post has succeeded, so it keeps matching the table. On a database error the toolbar also
// stays disabled, since the panel is still in use.
void TFRMREPAGFUNCIONARIO::BBNFERIADOSClick()
{
    QStringList holidays;
    for (int n = 0; n < settingsdata::kHolidaySlots; ++n)
        holidays << holidays_[n]->text();
    try {
        settingsdata::ParameterRow row(db_, settingsdata::ParameterTable::Sacvar);
        row.open();
        row.setValue(QStringLiteral("FERIADOS"), settingsdata::feriadosOf(holidays));
        row.post();
        storedHolidays_ = settingsdata::feriadosOf(holidays);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return; // the panel stays open
    }
    holidayPanel_->hide();
    ATIVA_BOTOES();
}

// Opens the receipt as a modal dialog. It lives on the stack and is gone before this method
// returns, so the callback can't outlast the form it captures.
void TFRMREPAGFUNCIONARIO::SBRECIBOClick()
{
    setWindowTitle(QStringLiteral("Recibo de Pagamento"));
    TFRMRECIBOFUNCIONARIO receipt(db_, this);
    receipt.onReturn = [this] { receiptReturned(); };
    receipt.exec();
}

void TFRMREPAGFUNCIONARIO::receiptReturned()
{
    showCaption();
}

// Sees key presses of the widgets that installed the form as filter. The two grids are handled
// here: Delete removes the current line, Enter goes to the first box of the page, and Insert is
// swallowed. Keys from the boxes go to chain_.
bool TFRMREPAGFUNCIONARIO::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == days_ || watched == lines_) {
        auto* grid = static_cast<QTableWidget*>(watched);
        // Remembered to recognise a Delete that took the last day line. In that one case the fixed
        // hours button keeps its state; after other keys in the day grid it is set again from the
        // line count.
        const int before = grid->rowCount();
        bool taken = true;
        if (key->key() == Qt::Key_Delete) {
            if (grid == days_)
                deleteDay(grid->currentRow());
            else
                deleteCreditDebit(grid->currentRow());
        } else if (ui::isEnter(*key)) {
            (grid == days_ ? EDTDIA : EDTDATA)->setFocus();
        } else {
            taken = key->key() == Qt::Key_Insert;
        }
        if (grid == days_ && !(key->key() == Qt::Key_Delete && before > 0 && days_->rowCount() == 0))
            updateFixedHoursButton();
        return taken || QWidget::eventFilter(watched, event);
    }
    // An empty result means the chain had no say, and the event gets the default handling. With a
    // result, true consumes the key and false passes it on.
    if (const std::optional<bool> eaten = chain_.filter(watched, event))
        return *eaten || QWidget::eventFilter(watched, event);
    return QWidget::eventFilter(watched, event);
}

void TFRMREPAGFUNCIONARIO::closeWindow()
{
    ui::closeWithHost(this);
}

} // namespace qv::staff
