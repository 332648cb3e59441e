/*
 * Runs the employee query window and a two-page help dialog. The window loads the employees into a
 * grid and a parallel list, takes a number range one end at a time, and gathers the options into
 * an EmployeeQuery. VIDEO_IMPRESSORA is the common exit for preview, printing and the address
 * list: it picks the birthday or the employee query, runs it and then resets the range. Which
 * range field is enabled is the state that tells whether the first or the last number is awaited,
 * so the enabling and disabling in reset, takeFirst and takeLast must stay consistent.
 */
#include "staff/employeequery.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/report/output.h"
#include "platform/report/rows.h"
#include "platform/ui/entry.h"
#include "platform/ui/helpwindow.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/widgets.h"
#include "shell/composer.h"
#include "staff/employees.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStackedLayout>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::staff {
namespace {

// Appends the buttons in the order of the items, and choices() reads them back by position, so
// reordering the items changes what a choice means. The buttons list must be empty on entry and
// chosen must be a valid index into it. Each group has its own box as parent, which keeps its
// radio buttons exclusive among themselves and independent of the other groups.
QGroupBox* radioGroup(
    QWidget* parent, const char* name, const char* title, const QStringList& items, int chosen, QList<QRadioButton*>& buttons)
{
    auto* box = new QGroupBox(QString::fromUtf8(title), parent);
    box->setObjectName(QString::fromLatin1(name));
    auto* l = new QVBoxLayout(box);
    for (const QString& item : items) {
        auto* b = new QRadioButton(item, box);
        buttons << b;
        l->addWidget(b);
    }
    buttons.at(chosen)->setChecked(true);
    return box;
}

} // namespace

TFRMCONSULTAFUNCIONARIO::TFRMCONSULTAFUNCIONARIO(db::Connection& c, QWidget* parent)
    : QDialog(parent)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMCONSULTAFUNCIONARIO"));
    setWindowTitle(QStringLiteral("Consulta de Funcionários"));
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    main->addLayout(left);

    auto* range = new QGroupBox(QStringLiteral(" Intervalo de Funcionários "), this);
    auto* rl = new QGridLayout(range);
    const ui::RangeEdits edits = ui::rangeEdits(range, rl,
        { QStringLiteral("EDTCODIGOINICIAL"), QStringLiteral("EDTCODIGOFINAL"), QStringLiteral("LBLDESCRICAOINICIAL"),
            QStringLiteral("LBLDESCRICAOFINAL"), QStringLiteral("Inicial"), QStringLiteral("Final"), false });
    first_ = edits.from;
    last_ = edits.to;
    firstName_ = edits.fromText;
    lastName_ = edits.toText;
    // Both ends of the range take at most ten digits or spaces. The event filter gives Enter its
    // own meaning in these fields, so a field without it would never reach takeFirst or takeLast.
    for (QLineEdit* e : { first_, last_ }) {
        e->setMaxLength(10);
        e->setFixedWidth(100);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), e));
        e->installEventFilter(this);
    }
    rl->setColumnStretch(2, 1);
    left->addWidget(range);

    grid_ = ui::readOnlyGrid(this, QStringLiteral("DBGCONSULTAFUNCIONARIO"),
        { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA") },
            { QStringLiteral("Nome de Funcionário"), QStringLiteral("NOME") } },
        model_);
    grid_->setToolTip(QStringLiteral("Duplo Click para fechar"));
    connect(grid_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) { gridDoubleClick(i.row()); });
    left->addWidget(grid_);

    auto* options = new QHBoxLayout;
    // The start choices are order by name (index 1) and everyone for situation and sex (index 2).
    options->addWidget(
        radioGroup(this, "RGORDENADO", " Ordenado por ", { QStringLiteral("Matrícula"), QStringLiteral("Nome") }, 1, order_));
    options->addWidget(radioGroup(this, "RGSITUACAO", " Situação ",
        { QStringLiteral("Ativo(s)"), QStringLiteral("Inativo(s)"), QStringLiteral("Todos") }, 2, situation_));
    options->addWidget(radioGroup(
        this, "RGSEXO", " Sexo ", { QStringLiteral("Masculino"), QStringLiteral("Feminino"), QStringLiteral("Todos") }, 2, sex_));
    left->addLayout(options);
    tercerizado_ = new QCheckBox(QStringLiteral("Tercerizados"), this);
    tercerizado_->setObjectName(QStringLiteral("CBTERCERIZADO"));
    left->addWidget(tercerizado_);

    auto* birthdays = new QGroupBox(QStringLiteral(" Aniversariante(s) "), this);
    auto* bl = new QHBoxLayout(birthdays);
    firstDay_ = new QLineEdit(birthdays);
    firstDay_->setObjectName(QStringLiteral("EDTINICIAL"));
    lastDay_ = new QLineEdit(birthdays);
    lastDay_->setObjectName(QStringLiteral("EDTFINAL"));
    firstDay_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]*")), firstDay_));
    lastDay_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 /]*")), lastDay_));
    for (QLineEdit* e : { firstDay_, lastDay_ }) {
        e->setMaxLength(2);
        e->setFixedWidth(36);
        e->installEventFilter(this);
    }
    month_ = new QComboBox(birthdays);
    month_->setObjectName(QStringLiteral("COBMES"));
    // Item 0 is month 01 and item 11 is month 12, hence the + 1 wherever the current index is
    // read.
    for (int m = 1; m <= 12; ++m)
        month_->addItem(QString::number(m).rightJustified(2, u'0'));
    telefone_ = new QCheckBox(QStringLiteral("Telefone"), birthdays);
    telefone_->setObjectName(QStringLiteral("CBTELEFONE"));
    bl->addWidget(new QLabel(QStringLiteral("Dia inicial"), birthdays));
    bl->addWidget(firstDay_);
    bl->addWidget(new QLabel(QStringLiteral("Dia Final"), birthdays));
    bl->addWidget(lastDay_);
    bl->addWidget(new QLabel(QStringLiteral("Mês"), birthdays));
    bl->addWidget(month_);
    bl->addWidget(telefone_);
    bl->addStretch();
    left->addWidget(birthdays);

    auto* buttons = new QVBoxLayout;
    main->addLayout(buttons);
    video_ = ui::glyphButton(this, QStringLiteral("BBNVIDEO"), QStringLiteral("Vídeo"), QStyle::SP_DesktopIcon);
    print_ = ui::glyphButton(this, QStringLiteral("BBNIMPRIME"), QStringLiteral("Impressora"), QStyle::SP_FileDialogDetailedView);
    email_ = ui::glyphButton(this, QStringLiteral("BBNEMAIL"), QStringLiteral("Clique para Gerar Listagem"), QStyle::SP_FileIcon);
    auto* back = ui::glyphButton(this, QStringLiteral("BBNRETORNA"), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
    video_->setText(QStringLiteral("Vídeo"));
    print_->setText(QStringLiteral("Impressora"));
    email_->setText(QStringLiteral("Gerar listagem (email) em formato DOC"));
    back->setText(QStringLiteral("Retorna"));
    for (QToolButton* b : { video_, print_, email_, back }) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    connect(video_, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("V")); });
    connect(print_, &QToolButton::clicked, this, [this] { VIDEO_IMPRESSORA(QStringLiteral("I")); });
    connect(email_, &QToolButton::clicked, this, &TFRMCONSULTAFUNCIONARIO::BBNEMAILClick);
    connect(back, &QToolButton::clicked, this, &TFRMCONSULTAFUNCIONARIO::BBNRETORNAClick);
    resize(720, 520);
    // A failed load is reported but the window still opens. reset() comes after the load because
    // it selects the first row of the grid, and it also sets the starting state of the range
    // fields.
    if (!ABRE_TABELAS())
        MENSAGEM(kInfo, MENSAGENS(64), QStringLiteral("Funcionarios"));
    reset();
}

// Fills rows_ and the grid model side by side, so that a grid row number is also an index into
// rows_; gridDoubleClick depends on that. The order by MATRICULA matters too, because a blank
// range end stands for the first or last entry of rows_. A database error is logged and turned
// into false rather than passed on.
bool TFRMCONSULTAFUNCIONARIO::ABRE_TABELAS()
{
    try {
        db::Query q(db_, QStringLiteral("SELECT MATRICULA, NOME FROM Funcionarios ORDER BY MATRICULA"));
        q.exec();
        // The old rows are dropped only after the query has run, so a statement that fails to
        // execute leaves the previous list in place.
        rows_.clear();
        model_->removeRows(0, model_->rowCount());
        const QList<ui::GridColumn> columns { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA") },
            { QStringLiteral("Nome de Funcionário"), QStringLiteral("NOME") } };
        while (q.next()) {
            const QStringList row { q.text(QStringLiteral("MATRICULA")), q.text(QStringLiteral("NOME")) };
            rows_ << row;
            // The lambda is asked for a value by field name: NOME gives the second entry of the
            // row, any other name the number.
            model_->appendRow(
                ui::gridRow(columns, [&row](const QString& c) { return c == QLatin1String("NOME") ? row.at(1) : row.at(0); }));
        }
        ui::fitColumns(grid_, columns);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
        return false;
    }
    return true;
}

// Returns to the state where the first number is awaited: first_ open, last_ closed, the grid and
// the output buttons usable. The options and the birthday days are left as they are, so after a
// birthday list the next output is a birthday list again until a day is cleared.
void TFRMCONSULTAFUNCIONARIO::reset()
{
    first_->setEnabled(true);
    first_->clear();
    last_->clear();
    last_->setEnabled(false);
    firstName_->clear();
    lastName_->clear();
    grid_->setEnabled(true);
    video_->setEnabled(true);
    print_->setEnabled(true);
    if (!rows_.isEmpty())
        grid_->setCurrentIndex(model_->index(0, 0));
    // first_ was enabled above; a disabled field could not take the focus.
    first_->setFocus();
}

// Compares the text exactly, so the caller has to pass the number as it is stored; typed text goes
// through paddedNumber first. Returns -1 when no row matches.
int TFRMCONSULTAFUNCIONARIO::find(const QString& number) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_.at(i).at(0) == number)
            return i;
    return -1;
}

// Blank text means the lowest number, row 0, and with no employees loaded it gives -1 and the same
// message as an unknown number. On success the first field is closed and the last one opened,
// which moves the window on to the second step. On failure the state stays unchanged apart from
// the cleared field.
bool TFRMCONSULTAFUNCIONARIO::takeFirst(const QString& typed)
{
    const int row = typed.trimmed().isEmpty() ? (rows_.isEmpty() ? -1 : 0) : find(paddedNumber(typed));
    if (row < 0) {
        MENSAGEM(kInfo, MENSAGENS(15));
        first_->clear();
        return false;
    }
    first_->setText(rows_.at(row).at(0));
    firstName_->setText(rows_.at(row).at(1));
    first_->setEnabled(false);
    last_->setEnabled(true);
    last_->setFocus();
    return true;
}

// Blank text means the highest number; with no rows, size - 1 is already -1 and leads to the
// message for an unknown number. On success both range fields are closed and the focus goes to the
// preview button.
bool TFRMCONSULTAFUNCIONARIO::takeLast(const QString& typed)
{
    const int row = typed.trimmed().isEmpty() ? int(rows_.size()) - 1 : find(paddedNumber(typed));
    // The ends are compared as numbers, and before the check for an unknown number: with
    // 0000000005 as the first, typing 3 gives message 17 whether or not employee 3 exists. Equal
    // ends are accepted and select one employee.
    if (!typed.trimmed().isEmpty() && paddedNumber(typed).toLongLong() < first_->text().toLongLong()) {
        MENSAGEM(kInfo, MENSAGENS(17));
        last_->clear();
        return false;
    }
    if (row < 0) {
        MENSAGEM(kInfo, MENSAGENS(15));
        last_->clear();
        return false;
    }
    last_->setText(rows_.at(row).at(0));
    lastName_->setText(rows_.at(row).at(1));
    last_->setEnabled(false);
    // With the range complete a double click has nothing left to fill; reset() opens the grid
    // again.
    grid_->setEnabled(false);
    video_->setEnabled(true);
    print_->setEnabled(true);
    video_->setFocus();
    return true;
}

void TFRMCONSULTAFUNCIONARIO::EDTCODIGOINICIALEnter()
{
    takeFirst(first_->text());
}
void TFRMCONSULTAFUNCIONARIO::EDTCODIGOFINALEnter()
{
    takeLast(last_->text());
}

void TFRMCONSULTAFUNCIONARIO::gridDoubleClick(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    QApplication::beep();
    // An enabled first_ means the range has not been started, so the row becomes its start;
    // otherwise it becomes its end. The number takes the same path as a typed one, including the
    // check against the first number.
    if (first_->isEnabled())
        takeFirst(rows_.at(row).at(0));
    else
        takeLast(rows_.at(row).at(0));
}

// Checks the day against the chosen month and rewrites it with two digits, so 5 becomes 05, then
// moves the focus on. The order of the two days is not checked here but in VIDEO_IMPRESSORA, where
// both are known.
bool TFRMCONSULTAFUNCIONARIO::dayEnter(bool first)
{
    QLineEdit* e = first ? firstDay_ : lastDay_;
    const auto day = birthdayBound(e->text(), month_->currentIndex() + 1);
    if (!day) {
        MENSAGEM(kInfo, MENSAGENS(12), first ? QStringLiteral("Dia inicial!") : QStringLiteral("Dia final!"));
        e->setFocus();
        return false;
    }
    e->setText(QString::number(day->day()).rightJustified(2, u'0'));
    if (first)
        lastDay_->setFocus();
    else
        video_->setFocus();
    return true;
}

EmployeeQuery TFRMCONSULTAFUNCIONARIO::choices() const
{
    EmployeeQuery q;
    // A blank end falls back to the first or last loaded number, so an untouched range covers the
    // whole list. With no rows loaded the ends are empty strings.
    q.first = first_->text().trimmed().isEmpty() ? (rows_.isEmpty() ? QString() : rows_.first().at(0)) : first_->text();
    q.last = last_->text().trimmed().isEmpty() ? (rows_.isEmpty() ? QString() : rows_.last().at(0)) : last_->text();
    q.byNumber = order_.at(0)->isChecked();
    q.situation = situation_.at(0)->isChecked() ? EmployeeQuery::Situation::Active
        : situation_.at(1)->isChecked()         ? EmployeeQuery::Situation::Inactive
                                                : EmployeeQuery::Situation::All;
    q.sex = sex_.at(0)->isChecked() ? u'M' : sex_.at(1)->isChecked() ? u'F' : u'T';
    q.outsourced = tercerizado_->isChecked();
    q.month = month_->currentIndex() + 1;
    // A blank day converts to 0, which does no harm because the employee list reads neither day.
    q.firstDay = firstDay_->text().trimmed().toInt();
    q.lastDay = lastDay_->text().trimmed().toInt();
    q.telephone = telefone_->isChecked();
    return q;
}

// Filling both days selects the birthday list; with one or none filled the employee list is
// produced and the day is ignored. The days are checked before anything is disabled, so an early
// return leaves the buttons usable.
void TFRMCONSULTAFUNCIONARIO::VIDEO_IMPRESSORA(const QString& kind)
{
    const bool birthdays = !firstDay_->text().trimmed().isEmpty() && !lastDay_->text().trimmed().isEmpty();
    if (birthdays) {
        const int month = month_->currentIndex() + 1;
        const auto from = birthdayBound(firstDay_->text(), month);
        if (!from) {
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Dia inicial"));
            firstDay_->setFocus();
            return;
        }
        const auto to = birthdayBound(lastDay_->text(), month);
        if (!to) {
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("Dia final!"));
            lastDay_->setFocus();
            return;
        }
        // Both dates lie in the same month of the same year, so this compares the days: 20 to 05
        // is refused, 05 to 05 is allowed.
        if (*to < *from) {
            MENSAGEM(kInfo, MENSAGENS(12), QStringLiteral("DIA final Menor que DIA inicial!"));
            lastDay_->setFocus();
            return;
        }
    }
    video_->setEnabled(false);
    print_->setEnabled(false);
    // The choices are copied before the query runs, and reset() at the end clears the range fields
    // they came from.
    const EmployeeQuery q = choices();
    try {
        ui::WaitCursor wait;
        db::Query rows = birthdays ? birthdayQuery(db_, q) : employeeListQuery(db_, q);
        if (mailing_) {
            rows.exec();
            bool any = false;
            const QStringList addresses = mailingAddresses(rows, &any);
            // The wait cursor is released before a message or another window opens, so that the
            // user does not answer it under a busy pointer.
            wait.release();
            if (!any)
                MENSAGEM(kInfo, MENSAGENS(25));
            else
                shell::offerMailing(db_, addresses, this);
        } else {
            report::Report r(birthdays ? QStringLiteral("Consulta de Aniversariante(s) - Funcionário(s)")
                    : q.outsourced     ? QStringLiteral("Consulta de Funcionários Tercerizados")
                                       : QStringLiteral("Consulta de Funcionários"));
            if (birthdays)
                birthdayLayout(r, q);
            else
                employeeListLayout(r, q);
            report::QueryRows source(rows);
            wait.release();
            report::previewOrPrint(r, source, kind, this);
        }
    } catch (const db::DbError& e) {
        ui::tableFailed(e, QStringLiteral("Funcionarios"));
    }
    // Reached after success and after a database error alike, and it enables the two output
    // buttons again.
    reset();
}

// Reuses the checks and the query choice of VIDEO_IMPRESSORA, with mailing_ switching its result
// from a report to the address list. The flag must be cleared afterwards, or the next preview
// would collect addresses instead. The "V" has no effect here, since the mailing branch does not
// read it.
void TFRMCONSULTAFUNCIONARIO::BBNEMAILClick()
{
    email_->setEnabled(false);
    mailing_ = true;
    VIDEO_IMPRESSORA(QStringLiteral("V"));
    mailing_ = false;
    email_->setEnabled(true);
}

void TFRMCONSULTAFUNCIONARIO::BBNRETORNAClick()
{
    // The callback is optional and runs while the window is still open, before accept() closes it.
    if (onReturn)
        onReturn();
    accept();
}

bool TFRMCONSULTAFUNCIONARIO::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested first because the cast to QKeyEvent is valid only for key events.
    if (event->type() == QEvent::KeyPress && ui::isEnter(*static_cast<QKeyEvent*>(event))) {
        if (watched == first_)
            EDTCODIGOINICIALEnter();
        else if (watched == last_)
            EDTCODIGOFINALEnter();
        else if (watched == firstDay_ || watched == lastDay_)
            dayEnter(watched == firstDay_);
        else
            return QDialog::eventFilter(watched, event);
        // Enter is consumed here; passed on, it could also press a default button of the dialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- help

TFRMREAJUDAFUNC::TFRMREAJUDAFUNC(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TFRMREAJUDAFUNC"));
    setWindowTitle(QStringLiteral("Ajuda - FUNCIONÁRIOS"));
    auto* main = new QVBoxLayout(this);
    auto* pages = new QStackedLayout;
    main->addLayout(pages);
    const auto page = [this](const char* heading, const QStringList& lines) {
        auto* p = new ui::HelpWindow(QString(), QString(), QString::fromUtf8(heading), lines, this);
        // Makes the help page a plain child widget, so that it can sit in the stacked layout
        // instead of being a window of its own.
        p->setWindowFlags(Qt::Widget);
        return p;
    };
    pages->addWidget(page("Ajuda de Funcionários",
        { QStringLiteral("Matrícula : número do funcionário. Ex.: 0000000001, 0000000002"),
            QStringLiteral("Nome : nome completo do funcionário"), QStringLiteral("Endereço : rua e número"),
            QStringLiteral("Bairro : bairro do endereço"), QStringLiteral("Cidade : cidade do endereço"),
            QStringLiteral("Estado : sigla do estado"), QStringLiteral("CEP : código postal do endereço"),
            QStringLiteral("Nascido : data de nascimento") }));
    second_ = page("Ajuda Funcionários (continuação)",
        { QStringLiteral("CPF : número do CPF"), QStringLiteral("Telefone : telefone com DDD"),
            QStringLiteral("PIS : número do PIS"), QStringLiteral("CTPF : número da carteira de trabalho"),
            QStringLiteral("Admissão : data de admissão"), QStringLiteral("Demissão : data de demissão"),
            QStringLiteral("Escolaridade : grau de instrução"), QStringLiteral("Cargo : função exercida"),
            QStringLiteral("Salário : salário mensal ou valor da hora") });
    pages->addWidget(second_);
    auto* buttons = new QHBoxLayout;
    previous_ = ui::glyphButton(this, QStringLiteral("BBNANTERIOR"), QStringLiteral("Anterior"), QStyle::SP_ArrowBack);
    next_ = ui::glyphButton(this, QStringLiteral("BBNPROXIMO"), QStringLiteral("Próximo"), QStyle::SP_ArrowForward);
    previous_->setText(QStringLiteral("Anterior"));
    next_->setText(QStringLiteral("Próximo"));
    for (QToolButton* b : { previous_, next_ }) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    main->addLayout(buttons);
    // The stack opens on its first page, so there is nothing to go back to yet.
    previous_->hide();
    connect(next_, &QToolButton::clicked, this, &TFRMREAJUDAFUNC::BBNPROXIMOClick);
    connect(previous_, &QToolButton::clicked, this, &TFRMREAJUDAFUNC::BBNANTERIORClick);
}

void TFRMREAJUDAFUNC::BBNPROXIMOClick()
{
    // Finds the stack as the first item of the main layout, and BBNANTERIORClick does the same.
    // The cast is unchecked, so anything added to that layout ahead of the pages would break both
    // buttons.
    static_cast<QStackedLayout*>(layout()->itemAt(0)->layout())->setCurrentWidget(second_);
    next_->hide();
    previous_->show();
}

void TFRMREAJUDAFUNC::BBNANTERIORClick()
{
    // Index 0 is the page the constructor added first. The buttons swap visibility so that only
    // the direction with a page left is offered.
    static_cast<QStackedLayout*>(layout()->itemAt(0)->layout())->setCurrentIndex(0);
    previous_->hide();
    next_->show();
}

} // namespace qv::staff
