/*
 * Collects the choices for a cash movement listing and runs it as a preview or a print. The
 * constructor builds the controls and wires their signals; the first show opens the tables, adds
 * the dynamic kinds when the setting is on and applies the defaults. Each change of kind passes
 * through RGFILTROClick, which sets what can be edited, and a run goes from VIDEO_IMPRESSORA
 * through the checks to choice() and movementDocument. The radio index of a kind is its
 * MovementKind value, so items and enum must keep the same order.
 */
#include "reports/cashmovementwindow.h"

#include "core/exceptionlog.h"
#include "core/messages.h"
#include "members/memberlistgrid.h"
#include "members/memberpick.h"
#include "platform/ui/entry.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"
#include "platform/ui/widgets.h"
#include "settingsdata/parameterrow.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::reports {

namespace {

// Item i is the caption of MovementKind(i), which lets kind() cast the index straight back; a
// count of 14 ends at Armario, value 13.
QStringList kindCaptions(int count)
{
    QStringList items;
    for (int i = 0; i < count; ++i)
        items << kindInfo(MovementKind(i)).caption;
    return items;
}

const QStringList kOrders { QStringLiteral("Matrícula"), QStringLiteral("Nome"), QStringLiteral("Recebimento") };
// "Recebimento" is item 1 here but item 2 in kOrders, so an index means nothing without its list.
const QStringList kReversalOrders { QStringLiteral("Matrícula"), QStringLiteral("Recebimento") };

} // namespace

TFRMREMOVIMENTACAO::TFRMREMOVIMENTACAO(db::Connection& c, QWidget* parent)
    : QWidget(parent, Qt::Widget | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , db_(c)
{
    setObjectName(QStringLiteral("TFRMREMOVIMENTACAO"));
    setWindowTitle(QStringLiteral("Movimentação de Caixa"));

    auto* main = new QHBoxLayout(this);
    // Starts with the fixed kinds only, because the setting for the dynamic ones is not read until
    // openTables.
    filtro_
        = new ui::RadioGroup(this, QStringLiteral("RGFILTRO"), QStringLiteral(" Movimentação  "), kindCaptions(kindCount(false)));
    main->addWidget(filtro_);

    auto* right = new QVBoxLayout;
    auto* top = new QHBoxLayout;
    QGroupBox* periodBox = ui::periodGroup(this, period_, {}, QStringLiteral(" Período  "));
    top->addWidget(periodBox);
    ordenado_ = new ui::RadioGroup(this, QStringLiteral("RGORDENADO"), QStringLiteral(" Ordenado por  "), kOrders);
    top->addWidget(ordenado_);
    sexo_ = new ui::RadioGroup(this, QStringLiteral("RGSEXO"), QStringLiteral(" Sexo "),
        { QStringLiteral("Masculino"), QStringLiteral("Feminino"), QStringLiteral("Todos") }, 2);
    top->addWidget(sexo_);
    right->addLayout(top);

    auto* rangeGrid = new QGridLayout;
    range_ = std::make_unique<members::MemberRangeFields>(members::addMemberRange(this, rangeGrid, 260, this));
    for (QLineEdit* e : { range_->first, range_->last })
        ui::upperCaseAsTyped(e);
    rangeGrid->setColumnStretch(2, 1);
    right->addLayout(rangeGrid);

    auto* bottom = new QHBoxLayout;
    grid_ = new members::MemberListGrid(db_, QStringLiteral("ALUNOS"), QStringLiteral("Nome"), this);
    grid_->setObjectName(QStringLiteral("DBGCONSULTAAALUNOS"));
    grid_->setToolTip(QStringLiteral("Clique duplo para selecionar"));
    connect(grid_, &members::MemberListGrid::chosen, this, [this] { DBGCONSULTAAALUNOSDblClick(); });
    bottom->addWidget(grid_, 1);
    buttons_ = reportwindow::reportButtons(this);
    bottom->addLayout(buttons_.column());
    right->addLayout(bottom, 1);
    main->addLayout(right, 1);

    // Takes the range fields, the grid and the run buttons, so it must be built after all of them.
    pick_ = std::make_unique<members::MemberRangePick>(
        db_, *range_, grid_, [this](const QString& m) { return nameOf(m); }, buttons_.video, buttons_.print);
    // From the final date to the first member number, when the kind takes one.
    period_->next = [this]() -> QWidget* { return range_->first->isEnabled() ? range_->first : nullptr; };

    connect(filtro_, &ui::RadioGroup::chosen, this, [this] { RGFILTROClick(); });
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
}

// Defined here because destroying the unique_ptr members needs their complete types, which this
// source includes.
TFRMREMOVIMENTACAO::~TFRMREMOVIMENTACAO() = default;

// On failure it returns before the kinds are extended. The dynamic kinds are appended as items 14
// and 15, right after the fixed ones; a second successful call would append them again, which the
// opened_ check in showEvent prevents.
bool TFRMREMOVIMENTACAO::openTables()
{
    bool dynamic = false;
    if (!ui::openTables({
            { "Alunos", [this] { grid_->toFirst(); } },
            { "Controle",
                [this, &dynamic] {
                    dynamic
                        = settingsdata::setting(db_, settingsdata::ParameterTable::Sacvar, QStringLiteral("MODALIDADE_DINAMICA"))
                              .isOn();
                } },
        }))
        return false;
    if (dynamic)
        for (int i = kindCount(false); i < kindCount(true); ++i)
            filtro_->addItem(kindInfo(MovementKind(i)).caption);
    return true;
}

void TFRMREMOVIMENTACAO::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (opened_)
        return;
    // Set before the tables are opened, so that neither a failed opening nor another show event
    // during it starts the work again.
    opened_ = true;
    if (!openTables())
        return;
    period_->setDefaults();
    filtro_->setIndex(0);
    // Called directly, so the controls match kind 0 whether or not setIndex reports a choice.
    RGFILTROClick();
    period_->firstEdit()->setFocus();
}

// With nothing selected the index is negative, and qMax turns it into Suprimento.
MovementKind TFRMREMOVIMENTACAO::kind() const
{
    return MovementKind(qMax(0, filtro_->index()));
}

// Supplies and withdrawals turn off order, range, grid and sex; Estorno turns off only the sex;
// the other kinds leave everything on. The order list is replaced on each call, even when the kind
// stays the same.
void TFRMREMOVIMENTACAO::RGFILTROClick()
{
    const MovementKind k = kind();
    ordenado_->setItems(k == MovementKind::Estorno ? kReversalOrders : kOrders, 0);
    const bool members = !isCashKind(k);
    for (QWidget* w : { static_cast<QWidget*>(ordenado_), static_cast<QWidget*>(range_->first),
             static_cast<QWidget*>(range_->last), static_cast<QWidget*>(grid_) })
        w->setEnabled(members);
    // Reversals carry no sex and some have no member at all.
    sexo_->setEnabled(members && k != MovementKind::Estorno);
}

// An unknown number gives nullopt, which differs from a member found with an empty name.
std::optional<QString> TFRMREMOVIMENTACAO::nameOf(const QString& matricula)
{
    const auto row = grid_->list().read(matricula);
    if (!row)
        return std::nullopt;
    return row->value(QStringLiteral("NOME")).toString();
}

void TFRMREMOVIMENTACAO::EDTCODIGOINICIALEnter()
{
    pick_->firstEnter();
}

void TFRMREMOVIMENTACAO::EDTCODIGOFINALEnter()
{
    pick_->lastEnter();
}

void TFRMREMOVIMENTACAO::DBGCONSULTAAALUNOSDblClick()
{
    QApplication::beep();
    const QString number = grid_->currentNumber();
    if (!number.isEmpty())
        pick_->pick(number, grid_->currentName());
}

// Cash kinds skip fillEnds, so their range fields stay as they are; for the others a false from it
// stops the run.
bool TFRMREMOVIMENTACAO::fillRange()
{
    return isCashKind(kind()) || pick_->fillEnds();
}

MovementChoice TFRMREMOVIMENTACAO::choice() const
{
    MovementChoice c;
    c.kind = kind();
    c.first = period_->first();
    c.last = period_->last();
    c.firstNumber = range_->first->text();
    c.lastNumber = range_->last->text();
    // The order is matched by its caption because the lists differ: index 1 is Nome in kOrders but
    // Recebimento for reversals.
    const QString order = ordenado_->text();
    c.order = order == QLatin1String("Nome")    ? MovementOrder::Nome
        : order == QLatin1String("Recebimento") ? MovementOrder::Recebimento
                                                : MovementOrder::Matricula;
    const int sex = sexo_->index();
    // Estorno forces 'T' because its disabled sex group still holds the earlier selection.
    c.sex = (c.kind == MovementKind::Estorno || sex == 2) ? u'T' : sex == 0 ? u'M' : u'F';
    return c;
}

void TFRMREMOVIMENTACAO::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!period_->check() || !fillRange())
        return;
    // Taken only after fillRange, which may have written the range ends that choice() reads. The
    // copy keeps the run's choices fixed even if the controls change meanwhile.
    const MovementChoice c = choice();
    // The window may be destroyed while the report runs; the pointer is then null and no member
    // may be touched.
    const QPointer<TFRMREMOVIMENTACAO> self(this);
    reportwindow::runReport(this, kind, { buttons_.runButtons(), kindInfo(c.kind).emptyDetail },
        [&] { return movementDocument(db_, c, period_->firstText(), period_->lastText()); });
    if (!self)
        return;
    // All four are enabled first, then RGFILTROClick turns off again what the kind does not take.
    for (QWidget* w : { static_cast<QWidget*>(range_->first), static_cast<QWidget*>(range_->last), static_cast<QWidget*>(grid_),
             static_cast<QWidget*>(ordenado_) })
        w->setEnabled(true);
    RGFILTROClick();
}

bool TFRMREMOVIMENTACAO::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == range_->first || watched == range_->last) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // The action depends on which end received the key; a key that codeEditKey handles goes no
        // further.
        if (ui::codeEditKey(*key, [&] { watched == range_->first ? EDTCODIGOINICIALEnter() : EDTCODIGOFINALEnter(); }))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace qv::reports
