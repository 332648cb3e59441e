/*
 * Lets the user pick a month, a code, a class and payment days, and runs the payers report for
 * them. PayersWindow holds the shared entry and checks, while the two derived windows fill the
 * code list from payersList. A run goes from VIDEO_IMPRESSORA through the month and day checks to
 * choice, which turns the widgets into a PayersChoice for payersDocument. The payment day lives
 * either in day_, where "99" means any day, or in the two period edits, so switching the mode has
 * to keep both in step.
 */
#include "reports/payerswindows.h"

#include "core/clock.h"
#include "core/exceptionlog.h"
#include "core/messages.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/codechoice.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"

#include <QCheckBox>
#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::reports {
namespace {

// The values are the positions of the captions given to RGPAGAMENTO in the constructor, so both
// lists have to change together.
enum PaymentMode { Parcial, Todos, Periodo };

QList<ui::GridColumn> listColumns()
{
    return { { QStringLiteral("Código"), QStringLiteral("CODIGO") },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), QString(), {}, 220 } };
}

QLineEdit* dayEdit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaxLength(2);
    e->setMaximumWidth(36);
    return e;
}

} // namespace

PayersWindow::PayersWindow(
    db::Connection& c, const QString& name, const QString& caption, const ui::CodeChoiceConfig& list, QWidget* parent)
    : QWidget(parent, reportwindow::kChildFlags)
    , db_(c)
    , list_(new ui::CodeChoice(this, list))
{
    setObjectName(name);
    setWindowTitle(caption);
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* own = new QHBoxLayout;
    own_ = own;
    left->addLayout(own);
    auto* choiceRow = new QHBoxLayout;
    choiceRow->addWidget(list_->edit());
    choiceRow->addWidget(list_->label(), 1);
    left->addLayout(choiceRow);
    left->addWidget(list_->grid(), 1);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Turma"), this));
    turma_ = new QLineEdit(this);
    turma_->setObjectName(QStringLiteral("EDTTURMA"));
    turma_->setMaxLength(7);
    turma_->setMaximumWidth(70);
    ui::upperCaseAsTyped(turma_);
    row->addWidget(turma_);
    auto* monthBox = new QGroupBox(QStringLiteral(" Mês / Ano  "), this);
    auto* monthRow = new QHBoxLayout(monthBox);
    month_ = ui::monthEdit(monthBox);
    year_ = ui::yearEdit(monthBox);
    monthRow->addWidget(month_);
    monthRow->addWidget(year_);
    monthYear_ = new ui::MonthYearEdits(month_, year_, QStringLiteral("Nº de Meses"), this);
    row->addWidget(monthBox);
    ordenado_ = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral(" Ordenado por "),
        { QStringLiteral("Matrícula"), QStringLiteral("Nome") }, 0, 2);
    row->addWidget(ordenado_);
    auto* checks = new QVBoxLayout;
    grade_ = new QCheckBox(QStringLiteral("Grade"), this);
    grade_->setObjectName(QStringLiteral("CBGRADE"));
    competencia_ = new QCheckBox(QStringLiteral("Por Competência"), this);
    competencia_->setObjectName(QStringLiteral("CBCOMPETENCIA"));
    competencia_->setChecked(true);
    checks->addWidget(grade_);
    checks->addWidget(competencia_);
    row->addLayout(checks);
    left->addLayout(row);

    auto* dayRow = new QHBoxLayout;
    pagamento_ = new ui::RadioGroup(this, QStringLiteral("RGPAGAMENTO"), QStringLiteral(" Dia de Pagamento "),
        { QStringLiteral("Parcial"), QStringLiteral("Todos"), QStringLiteral("Período") }, 1, 3);
    dayRow->addWidget(pagamento_);
    QStringList numbers;
    for (int d = 1; d <= 31; ++d)
        numbers << QString::number(d);
    days_ = new ui::RadioGroup(this, QStringLiteral("RGDIAPAGAMENTO"), QStringLiteral(" Dia de Pagamento "), numbers, 0, 4);
    days_->hide();
    dayRow->addWidget(days_);
    retorna_ = ui::glyphButton(this, QStringLiteral("BBTRETORNA"), QStringLiteral("Retorna"), QStyle::SP_ArrowBack);
    retorna_->hide();
    dayRow->addWidget(retorna_);
    first_ = dayEdit(this, "EDTINICIAL");
    between_ = new QLabel(QStringLiteral("a"), this);
    last_ = dayEdit(this, "EDTFINAL");
    for (QWidget* w : { static_cast<QWidget*>(first_), static_cast<QWidget*>(between_), static_cast<QWidget*>(last_) }) {
        w->hide();
        dayRow->addWidget(w);
    }
    dayRow->addStretch();
    left->addLayout(dayRow);
    main->addLayout(left, 1);
    buttons_ = reportwindow::reportButtons(this);
    main->addLayout(buttons_.column());

    for (QLineEdit* e : { first_, last_ }) {
        e->installEventFilter(this);
        // Typing 3 and then 5 makes 35, which is refused at once and emptied. Clearing sends
        // textChanged again with empty text, which the first test stops. Text that is no number
        // reads as 0 and passes here; dayOfMonth refuses it later.
        connect(e, &QLineEdit::textChanged, this, [this, e](const QString& text) {
            if (!text.isEmpty() && text.toInt() > 31)
                refuse(e, QStringLiteral("Entre 1 a 31"), true);
        });
    }
    turma_->installEventFilter(this);
    monthYear_->next = [this] { return buttons_.video; };
    connect(pagamento_, &ui::RadioGroup::chosen, this, [this] { RGPAGAMENTOClick(); });
    connect(days_, &ui::RadioGroup::chosen, this,
        [this](int index) { day_ = QStringLiteral("%1").arg(index + 1, 2, 10, QLatin1Char('0')); });
    connect(retorna_, &QToolButton::clicked, this, &PayersWindow::BBTRETORNAClick);
    // Grid and competência are tied both ways, so the grid does not stay ticked alone: a click on
    // it ticks competência, and unticking competência unticks it. setChecked does not send
    // clicked, so the two handlers do not set each other off.
    connect(grade_, &QCheckBox::clicked, this, [this] { competencia_->setChecked(true); });
    connect(competencia_, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            grade_->setChecked(false);
    });
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
    monthYear_->setDefaults();
    resize(640, 460);
}

void PayersWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (pagamento_->index() == Todos)
        day_ = QStringLiteral("99");
}

// Returns false so that a check can end with its result. The focus is set after the message so
// that it ends on the edit to correct.
bool PayersWindow::refuse(QLineEdit* edit, const QString& detail, bool clear)
{
    MENSAGEM(kInfo, MENSAGENS(12), detail);
    if (clear)
        edit->clear();
    edit->setFocus();
    return false;
}

// Leaving the period empties both edits, so old days do not come back with it. Choosing the period
// leaves day_ as it was, since choice does not read it while the edits show.
void PayersWindow::RGPAGAMENTOClick()
{
    switch (pagamento_->index()) {
    case Parcial:
        pagamento_->hide();
        days_->show();
        retorna_->show();
        for (QLineEdit* e : { first_, last_ }) {
            e->clear();
            e->hide();
        }
        between_->hide();
        // Starts on today's day: on the 14th the position is 13 and day_ becomes "14". Setting
        // day_ here as well means it does not depend on setIndex raising chosen.
        days_->setIndex(Clock::today().day() - 1);
        day_ = QStringLiteral("%1").arg(days_->index() + 1, 2, 10, QLatin1Char('0'));
        break;
    case Todos:
        day_ = QStringLiteral("99");
        for (QLineEdit* e : { first_, last_ }) {
            e->clear();
            e->hide();
        }
        between_->hide();
        break;
    default:
        for (QWidget* w : { static_cast<QWidget*>(first_), static_cast<QWidget*>(between_), static_cast<QWidget*>(last_) })
            w->show();
        first_->setFocus();
        break;
    }
    for (QWidget* b : buttons_.runButtons())
        b->setEnabled(true);
}

void PayersWindow::BBTRETORNAClick()
{
    days_->hide();
    retorna_->hide();
    pagamento_->show();
    // day_ keeps the day picked. Without the blocker, a chosen signal from setIndex would run
    // RGPAGAMENTOClick, which hides this group again and puts today in place of that day.
    const QSignalBlocker quiet(pagamento_);
    pagamento_->setIndex(Parcial);
    for (QWidget* b : buttons_.runButtons())
        b->setEnabled(true);
}

// QDate judges the day against the month and year now in the edits: 31 is refused for April, and
// 29 for February 2023 but not for 2024. Blank text reads as 0, which is no day.
bool PayersWindow::dayOfMonth(const QLineEdit* edit) const
{
    return QDate(year_->text().toInt(), month_->text().toInt(), edit->text().toInt()).isValid();
}

// A good first day moves on to the last; a good last day is compared with the first and moves on
// to the video button. A blank first day reads as 0 and passes that comparison, and checkDays
// catches it at the run.
bool PayersWindow::dayEnter(QLineEdit* edit)
{
    if (edit->text().trimmed().isEmpty())
        return refuse(edit, QStringLiteral("Dia"), true);
    if (!dayOfMonth(edit))
        return refuse(edit, edit == first_ ? QStringLiteral("Dia inicial") : QStringLiteral("Dia Final"), false);
    if (edit == first_) {
        last_->setFocus();
        return true;
    }
    if (last_->text().toInt() < first_->text().toInt())
        return refuse(first_, QStringLiteral("Dia final menor que inicial"), false);
    buttons_.video->setFocus();
    return true;
}

// Checks the period again at the run, since a button can be pressed without going through
// dayEnter. Blanks are tested first, as they would read as 0 in the comparison. Equal days pass:
// 10 to 10 is one day.
bool PayersWindow::checkDays()
{
    // Must stay the same test as in choice, or days could reach the query unchecked.
    if (pagamento_->index() != Periodo || !first_->isVisible())
        return true;
    if (first_->text().trimmed().isEmpty() || last_->text().trimmed().isEmpty())
        return refuse(first_, QStringLiteral("Dia inicial ou final"), false);
    if (last_->text().toInt() < first_->text().toInt())
        return refuse(first_, QStringLiteral("Dia final maior que inicial"), false);
    if (!dayOfMonth(first_))
        return refuse(first_, QStringLiteral("Dia inicial"), false);
    if (!dayOfMonth(last_))
        return refuse(last_, QStringLiteral("Dia final"), false);
    return true;
}

// Leaves kind at Activities and members at All; TFRMRESUBMODALIDADES sets both. With everything
// chosen in the list, code and description stay empty, which payersQuery takes as no filter.
PayersChoice PayersWindow::choice() const
{
    PayersChoice c;
    c.month = monthYear_->month();
    c.year = monthYear_->year();
    if (!list_->all()) {
        c.code = list_->code();
        c.description = list_->description();
    }
    c.turma = turma_->text().trimmed();
    // A shown period wins over day_, which may still hold an earlier day. Otherwise "14" becomes a
    // first day of 14 with no last day, a single day, and "99" leaves both at 0, any day.
    if (pagamento_->index() == Periodo && first_->isVisible()) {
        c.firstDay = first_->text().toInt();
        c.lastDay = last_->text().toInt();
    } else if (day_ != QLatin1String("99")) {
        c.firstDay = day_.toInt();
    }
    c.byName = ordenado_->index() == 1;
    c.competencia = competencia_->isChecked();
    c.grid = grade_->isChecked();
    return c;
}

void PayersWindow::VIDEO_IMPRESSORA(const QString& kind)
{
    // A month of "0", "00" or none is no month.
    if (!monthYear_->check() || !checkDays())
        return;
    // Read once, so the text for an empty result and the document come from the same choice. The
    // lambda holds it by reference and so has to run before this function returns.
    const PayersChoice c = choice();
    // Guards against the window being destroyed while the report runs; buttons_ is touched
    // afterwards only if it still lives.
    const QPointer<PayersWindow> self(this);
    reportwindow::runReport(this, kind, { buttons_.runButtons(), payersEmptyDetail(c) }, [&] { return payersDocument(db_, c); });
    if (self)
        buttons_.video->setFocus();
}

bool PayersWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only the two day edits reach the casts below. Returning true keeps a key that codeEditKey
    // has dealt with from reaching the edit.
    if ((watched == first_ || watched == last_) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (ui::codeEditKey(*key, [&] { dayEnter(static_cast<QLineEdit*>(watched)); }))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- activities

TFRMRESUBATIVIDADES::TFRMRESUBATIVIDADES(db::Connection& c, QWidget* parent)
    : PayersWindow(c, QStringLiteral("TFRMRESUBATIVIDADES"), QStringLiteral("Relatório de Total por Atividade"),
        ui::CodeChoiceConfig { QStringLiteral("DBGATIVIDADES"), QStringLiteral("EDTATIVIDADE"), QStringLiteral("LBLDESCRICAO"),
            QStringLiteral("99"), QStringLiteral(" ( 99 ) = Todas"), listColumns() },
        parent)
{
}

// The list comes from the receipts, not from a register of activities: an activity nobody has paid
// for is not offered.
bool TFRMRESUBATIVIDADES::ABRE_TABELAS()
{
    return ui::openTables({ { QStringLiteral("Atividades"),
                              [this] {
                                  db::Query q = payersList(PayersKind::Activities).query(db_);
                                  list_->fill(q);
                              } } },
        true);
}

// ---------------------------------------------------------------- fees and plans

TFRMRESUBMODALIDADES::TFRMRESUBMODALIDADES(db::Connection& c, QWidget* parent)
    : PayersWindow(c, QStringLiteral("TFRMRESUBMODALIDADES"), QStringLiteral("Relatório de Total por Mensalidade/Plano"),
        ui::CodeChoiceConfig { QStringLiteral("DBGATIVIDADES"), QStringLiteral("EDTMODALIDADE"), QStringLiteral("LBLDESCRICAO"),
            QStringLiteral("999"), QStringLiteral(" ( 999 ) = Todas"), listColumns() },
        parent)
{
    planos_ = new QCheckBox(QStringLiteral("Plano"), this);
    planos_->setObjectName(QStringLiteral("CBPLANOS"));
    label1_ = new QLabel(QStringLiteral("Mensalidade"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    // choice reads these captions by position, 0 for Novos and 1 for Retornos, so their order is
    // fixed by it.
    tipoAlunos_ = new ui::RadioGroup(this, QStringLiteral("RGTIPOALUNOS"), QStringLiteral(" Alunos"),
        { QStringLiteral("Novos"), QStringLiteral("Retornos"), QStringLiteral("Todos") }, 2, 3);
    ownRow()->addWidget(planos_);
    ownRow()->addWidget(label1_);
    ownRow()->addWidget(tipoAlunos_);
    findChild<QToolButton*>(QStringLiteral("BBNIMPRIME"))->setToolTip(QStringLiteral("Imprime"));
    connect(planos_, &QCheckBox::clicked, this, &TFRMRESUBMODALIDADES::CBPLANOSClick);
}

bool TFRMRESUBMODALIDADES::ABRE_TABELAS()
{
    // Fees and plans are both read from RECEB: the list shown at the opening
    // is the check that the table can be read.
    return ui::openTables({ { QStringLiteral("Mensalidades"), [this] { fill(); } } }, true);
}

// A DbError goes up to the caller: showList catches it, while ABRE_TABELAS leaves it to
// openTables.
void TFRMRESUBMODALIDADES::fill()
{
    db::Query q = payersList(planos_->isChecked() ? PayersKind::Plans : PayersKind::Fees).query(db_);
    list_->fill(q);
}

// Runs from a click, and an exception must not leave a Qt slot, so a failed read goes to the log
// and the window stays open.
void TFRMRESUBMODALIDADES::showList()
{
    try {
        fill();
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
}

void TFRMRESUBMODALIDADES::CBPLANOSClick()
{
    const bool plans = planos_->isChecked();
    label1_->setText(plans ? QStringLiteral("Plano") : QStringLiteral("Mensalidade"));
    // The choice is reset before the other list is read: a fee's code means nothing among the
    // plans and would be looked up in A.PLANO.
    list_->reset(plans ? QStringLiteral("Todos") : QStringLiteral("Todas"));
    list_->setDescriptionTitle(plans ? QStringLiteral("Plano") : QStringLiteral("Mensalidade"));
    showList();
}

PayersChoice TFRMRESUBMODALIDADES::choice() const
{
    PayersChoice c = PayersWindow::choice();
    c.kind = planos_->isChecked() ? PayersKind::Plans : PayersKind::Fees;
    const int t = tipoAlunos_->index();
    c.members = t == 0 ? NewOrReturning::New : t == 1 ? NewOrReturning::Returning : NewOrReturning::All;
    return c;
}

void registerPayersWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMRESUBATIVIDADES"), reportwindow::opened<TFRMRESUBATIVIDADES>());
    windows.add(QStringLiteral("TFRMRESUBMODALIDADES"), reportwindow::opened<TFRMRESUBMODALIDADES>());
}

} // namespace qv::reports
