/*
 * Makes the windows that choose what the member reports cover: two built on MemberRangeReport,
 * which holds a range of members and a period, and TFRMMIGRACAO, which picks two items from lists.
 * The base constructor builds the shared widgets, and a subclass then replaces the period's rules
 * and adds what it needs. The tables are read in a separate step that can fail, ABRE_TABELAS or
 * FormShow. A run button ends in VIDEO_IMPRESSORA, which checks the input, gathers it in a choice
 * struct and passes runReport a callback that makes the document.
 */
#include "reports/memberchangewindows.h"

#include "core/messages.h"
#include "members/memberlistgrid.h"
#include "members/memberpick.h"
#include "platform/ui/entry.h"
#include "platform/ui/functionwindows.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"
#include "reports/memberchanges.h"
#include "reports/reportwindowkit.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::reports {
namespace {

} // namespace

// ---------------------------------------------------------------- the range windows

MemberRangeReport::MemberRangeReport(db::Connection& c, const QString& name, const QString& caption, const QString& gridName,
    const QString& firstNameLabel, const QString& lastNameLabel, QWidget* parent)
    : QWidget(parent, reportwindow::kChildFlags)
    , db_(c)
{
    setObjectName(name);
    setWindowTitle(caption);
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* box = new QGroupBox(QStringLiteral(" Intervalo de Alunos "), this);
    auto* rangeGrid = new QGridLayout(box);
    buttons_ = reportwindow::reportButtons(this, QStringLiteral("Imprime"));
    // The buttons are passed in, so they must be made first. range_, grid_ and pick_ come from
    // members_, so none of them can be used before this line.
    members_ = new MemberRangeGrid(this, db_, box, rangeGrid, 220, gridName, QStringLiteral("Nome de Aluno"), buttons_);
    range_ = members_->range();
    grid_ = members_->grid();
    pick_ = members_->pick();
    range_->firstName->setObjectName(firstNameLabel);
    range_->lastName->setObjectName(lastNameLabel);
    top->addWidget(box, 1);
    auto* options = new QVBoxLayout;
    options_ = options;
    top->addLayout(options);
    main->addLayout(top);
    auto* middle = new QHBoxLayout;
    middle->addWidget(ui::periodGroup(this, period_, {}, QStringLiteral(" Período ")));
    middle->addStretch();
    main->addLayout(middle);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(grid_, 1);
    bottom->addLayout(buttons_.column());
    main->addLayout(bottom, 1);
    // Runs at a click, by when the subclass exists, so its own VIDEO_IMPRESSORA answers.
    buttons_.connectRun(this, [this](const QString& k) { VIDEO_IMPRESSORA(k); });
    period_->setDefaults();
    resize(600, 460);
}

MemberRangeReport::~MemberRangeReport() = default;

// False means the members' table failed to open, and the focus is then left alone.
// TFRMHISTORICOTRACAMENTO extends this step.
bool MemberRangeReport::ABRE_TABELAS()
{
    if (!ui::openTables({ { "Alunos", [this] { grid_->toFirst(); } } }))
        return false;
    range_->first->setFocus();
    return true;
}

void MemberRangeReport::reopenRange(bool clear)
{
    members_->reopen(clear);
}

void MemberRangeReport::keyPressEvent(QKeyEvent* event)
{
    // Escape is "Sair".
    if (event->key() == Qt::Key_Escape) {
        buttons_.close->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- changes

TFRMREMUDANCA::TFRMREMUDANCA(db::Connection& c, QWidget* parent)
    : MemberRangeReport(c, QStringLiteral("TFRMREMUDANCA"), QStringLiteral("Relatório de Mudança de Mensalidade / Plano"),
        QStringLiteral("DBGCONSULTAAALUNOS"), QStringLiteral("LBLDESCRICAOINICIAL"), QStringLiteral("LBLDESCRICAOFINAL"), parent)
{
    ui::PeriodRules rules;
    rules.orderText = QStringLiteral("Intervalo Inválido !");
    rules.orderDetail = QStringLiteral("Data final menor que Data inicial");
    rules.clearRefused = true;
    // The rules are the period's own: made again with these.
    delete period_;
    // The two line edits are found by object name and outlive the old PeriodEdits. What was set on
    // that object is gone with it, so next and the defaults must be set again.
    period_ = new ui::PeriodEdits(findChild<QLineEdit*>(QStringLiteral("EDTDATAINICIAL")),
        findChild<QLineEdit*>(QStringLiteral("EDTDATAFINAL")), rules, this);
    period_->next = [this] { return range_->first; };
    period_->setDefaults();
    // Both groups carry the same caption, but this one picks the grouping, by date or by member,
    // and the next one the order of the members.
    filtro_ = new ui::RadioGroup(this, QStringLiteral("RGFILTRO"), QStringLiteral(" Ordenado por "),
        { QStringLiteral("Data"), QStringLiteral("Matrícula") }, 0, 2);
    ordenado_ = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral(" Ordenado por "),
        { QStringLiteral("Matrícula"), QStringLiteral("Nome") }, 0, 2);
    options_->addWidget(filtro_);
    options_->addWidget(ordenado_);
}

void TFRMREMUDANCA::VIDEO_IMPRESSORA(const QString& kind)
{
    // fillEnds comes after the period's check and before the ends are read into c, which must see
    // what it leaves in the edits.
    if (!period_->check() || !pick_->fillEnds())
        return;
    // Filled by position, in the order of ChangeChoice: the last two are perMember and byName,
    // both bool, so swapping them would compile and print the wrong grouping.
    ChangeChoice c { period_->first(), period_->last(), range_->first->text(), range_->last->text(), filtro_->index() == 1,
        ordenado_->index() == 1 };
    const QPointer<TFRMREMUDANCA> self(this);
    reportwindow::runReport(this, kind, { buttons_.runButtons(), QStringLiteral("Mudança de Mensalidade / Plano") },
        [&] { return changesDocument(db_, c, period_->firstText(), period_->lastText()); });
    if (!self)
        return;
    reopenRange(false);
    period_->firstEdit()->setFocus();
}

// ---------------------------------------------------------------- locks

TFRMHISTORICOTRACAMENTO::TFRMHISTORICOTRACAMENTO(db::Connection& c, QWidget* parent)
    : MemberRangeReport(c, QStringLiteral("TFRMHISTORICOTRACAMENTO"), QStringLiteral("Histórico de Trancamento"),
        QStringLiteral("DBGALUNOS"), QStringLiteral("LBLNOME_INI"), QStringLiteral("LBLNOME_FINAL"), parent)
{
    // Set before ABRE_TABELAS moves the grid to the first row, so the list opens with just the
    // members that have a lock.
    grid_->list().setCondition(kLockedMembers);
    ui::PeriodRules rules;
    rules.firstDetail = QStringLiteral("Data inicial!");
    rules.lastDetail = QStringLiteral("Data final!");
    rules.orderDetail = QStringLiteral("Data final Menor que Data inicial!");
    rules.orderAtEnter = true;
    delete period_;
    period_ = new ui::PeriodEdits(findChild<QLineEdit*>(QStringLiteral("EDTDATAINICIAL")),
        findChild<QLineEdit*>(QStringLiteral("EDTDATAFINAL")), rules, this);
    period_->next = [this] { return buttons_.video; };
    period_->setDefaults();
}

bool TFRMHISTORICOTRACAMENTO::ABRE_TABELAS()
{
    if (!MemberRangeReport::ABRE_TABELAS())
        return false;
    // The setting is read as the window opens and kept in receptionists_, so a change made later
    // does not reach an open window. Without a value the opening counts as failed.
    const auto on = controlSetting(db_, "CONTROLEPORRECEPCIONISTA");
    if (!on)
        return false;
    receptionists_ = *on;
    return true;
}

// The button's letter is ignored and "V" is passed on, so this report is previewed whichever
// button runs it.
void TFRMHISTORICOTRACAMENTO::VIDEO_IMPRESSORA(const QString&)
{
    if (!period_->check() || !pick_->fillEnds())
        return;
    // Both ends must be members of the list, in order.
    for (QLineEdit* e : { range_->first, range_->last }) {
        // Stops at the first end that is unknown, so one message is shown. The edit is enabled
        // before it gets the focus, since Qt gives none to a disabled widget.
        if (!members_->nameOf(e->text())) {
            MENSAGEM(kInfo, MENSAGENS(15));
            e->clear();
            e->setEnabled(true);
            e->setFocus();
            return;
        }
    }
    // Compared as numbers, whereas the query compares text; with padded numbers of one length both
    // agree. The same member at both ends is allowed.
    if (range_->last->text().toLongLong() < range_->first->text().toLongLong()) {
        MENSAGEM(kInfo, MENSAGENS(17));
        range_->last->clear();
        range_->last->setEnabled(true);
        range_->last->setFocus();
        return;
    }
    LockChoice c { period_->first(), period_->last(), range_->first->text(), range_->last->text() };
    c.receptionists = receptionists_;
    const QPointer<TFRMHISTORICOTRACAMENTO> self(this);
    reportwindow::runReport(this, QStringLiteral("V"), { buttons_.runButtons(), QString() },
        [&] { return locksDocument(db_, c, period_->firstText(), period_->lastText()); });
    if (!self)
        return;
    // Every report starts a new range.
    reopenRange(true);
    range_->first->setFocus();
}

// ---------------------------------------------------------------- migration

TFRMMIGRACAO::TFRMMIGRACAO(db::Connection& c, QWidget* parent)
    : QWidget(parent, reportwindow::kChildFlags)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMMIGRACAO"));
    setWindowTitle(QStringLiteral("Migração Mensal / Plano / Mensal"));
    auto* main = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(QStringLiteral("Migração de "), this), 0, 0);
    from_ = new QComboBox(this);
    from_->setObjectName(QStringLiteral("CBDE"));
    lists->addWidget(from_, 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("para "), this), 1, 0);
    to_ = new QComboBox(this);
    to_->setObjectName(QStringLiteral("CBPARA"));
    lists->addWidget(to_, 1, 1);
    for (QComboBox* b : { from_, to_ }) {
        ui::pickOnly(b);
        b->setMinimumWidth(220);
    }
    left->addLayout(lists);
    ui::PeriodRules rules;
    rules.orderText = QStringLiteral("Intervalo Inválido !");
    rules.clearRefused = true;
    rules.orderAtEnter = true;
    auto* row = new QHBoxLayout;
    row->addWidget(ui::periodGroup(this, period_, rules, QStringLiteral(" Período ")));
    ordenado_ = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral("Ordenado por"),
        { QStringLiteral("Matrícula"), QStringLiteral("Nome") }, 0, 1);
    row->addWidget(ordenado_);
    left->addLayout(row);
    left->addStretch();
    main->addLayout(left, 1);
    buttons_ = reportwindow::reportButtons(this, QStringLiteral("Imprime"));
    main->addLayout(buttons_.column());
    period_->next = [this] { return buttons_.video; };
    buttons_.connectRun(this, [this](const QString& k) { VIDEO_IMPRESSORA(k); });
    period_->setDefaults();
}

bool TFRMMIGRACAO::FormShow()
{
    QString table;
    QStringList items;
    // The boxes are filled after both tables have been read, so a failure leaves them empty.
    // migrationItems names the table in hand before each query, which is how the catch can report
    // it.
    try {
        items = migrationItems(db_, &table);
    } catch (const db::DbError& e) {
        return ui::tableFailed(e, table);
    }
    // Both lists are the same and start on item 0, the fees' heading. addItems appends, so a
    // second call would double the items.
    for (QComboBox* b : { from_, to_ }) {
        b->addItems(items);
        b->setCurrentIndex(0);
    }
    return true;
}

void TFRMMIGRACAO::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!period_->check())
        return;
    // The texts go in untrimmed, because the query compares them whole with the stored
    // descriptions. The headings can be chosen too and are compared in the same way.
    const MigrationChoice c { period_->first(), period_->last(), from_->currentText(), to_->currentText(),
        ordenado_->index() == 1 };
    const QPointer<TFRMMIGRACAO> self(this);
    reportwindow::runReport(this, kind, { buttons_.runButtons(), QStringLiteral("Mensal / Plano / Mensal") },
        [&] { return migrationDocument(db_, c, period_->firstText(), period_->lastText()); });
    if (self)
        buttons_.video->setFocus();
}

// The names are the ones the constructors set as object names. TFRMMIGRACAO passes FormShow as its
// opening step; the others leave it to the default of opened.
void registerMemberChangeWindows(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMREMUDANCA"), reportwindow::opened<TFRMREMUDANCA>());
    windows.add(QStringLiteral("TFRMHISTORICOTRACAMENTO"), reportwindow::opened<TFRMHISTORICOTRACAMENTO>());
    windows.add(QStringLiteral("TFRMMIGRACAO"), reportwindow::opened<TFRMMIGRACAO, &TFRMMIGRACAO::FormShow>());
}

} // namespace qv::reports
