/*
 * Asks for a period, a class and a sort order and runs the booking report with them. The
 * constructor fills the fields and ties the run buttons to VIDEO_IMPRESSORA, which checks the
 * period, reads the choices and hands runReport a function that makes the query and its layout.
 */
#include "classes/bookingsreportwindow.h"
#include "classes/utf8.h"

#include "platform/ui/periodedits.h"
#include "platform/ui/radiogroup.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace qv::classes {

TFRMRELATORIOFREQUENCIAAULASCOLETIVAS::TFRMRELATORIOFREQUENCIAAULASCOLETIVAS(db::Connection& classes,
    const QList<CollectiveClass>& classList, const QDate& cashDate, bool perReceptionist, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , classes_(classes)
    , perReceptionist_(perReceptionist)
{
    setObjectName(s("TFRMRELATORIOFREQUENCIAAULASCOLETIVAS"));
    setWindowTitle(s("Relatório de Agenda de Aula Coletiva"));
    auto* main = new QVBoxLayout(this);
    ui::PeriodRules rules = ui::PeriodRules::titledAndCleared();
    main->addWidget(ui::periodGroup(this, period_, rules));
    // Both ends start on the cash date, so an untouched period covers that one day.
    period_->setDates(cashDate, cashDate);

    classBox_ = new QComboBox(this);
    classBox_->setObjectName(s("CBAULAS"));
    classBox_->addItem(s("99 - TODAS"));
    for (const CollectiveClass& c : classList)
        classBox_->addItem(classEntry(c, false));
    // "99 - TODAS" is the first entry: every class unless one is chosen.
    classBox_->setCurrentIndex(classList.isEmpty() ? -1 : 0);
    main->addWidget(classBox_);
    order_ = new ui::RadioGroup(this, s("RGORDENADO"), s(" Ordenado por "), { s("Matrícula"), s("Nome") });
    main->addWidget(order_);

    buttons_ = reportwindow::reportButtons(this, s("Impressora"), s("Retorna"));
    main->addLayout(buttons_.row());
    buttons_.connectRun(this, [this](const QString& kind) { VIDEO_IMPRESSORA(kind); });
    period_->next = [this]() -> QWidget* { return buttons_.video; };
}

// The class code is the first two characters of the entry: "05 - JUMP" gives "05", and "99 -
// TODAS" gives "99", for which the query leaves out its class condition.
void TFRMRELATORIOFREQUENCIAAULASCOLETIVAS::VIDEO_IMPRESSORA(const QString& kind)
{
    if (!period_->check())
        return;
    // No class chosen (none registered) lists nothing: no class has an empty code.
    const QString code = classBox_->currentIndex() < 0 ? QString() : classBox_->currentText().left(2);
    // Index 1 is "Nome", the second caption given to the radio group; changing their order there
    // changes the sort here.
    const bool byName = order_->index() == 1;
    // The function holds code and byName by reference, so it is valid only until this method
    // returns.
    reportwindow::runReport(this, kind, { buttons_.runButtons(), s("FrequenciaAula") }, [&]() -> std::optional<report::Document> {
        db::Query QRYFREQUENCIA = CONSULTAFREQUENCIA(classes_, code, period_->first(), period_->last(), byName);
        const auto layout = TFRMIMPFREQUENCIAAULAS(perReceptionist_, period_->firstText(), period_->lastText());
        return reportwindow::layoutRows(*layout, QRYFREQUENCIA, true);
    });
}

} // namespace qv::classes
