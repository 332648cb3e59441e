/*
 * Turns the defaulter filter window into a marketing one, whose result can be a printed list,
 * address labels or e-mail. The run method wraps the filter's choice in three callbacks, for the
 * query, the list layout and the labels, and hands them to runMarketingList with the output
 * wanted. The two concrete windows differ in the activities flag, their name and their title.
 */
#include "followup/defaultermarketingwindows.h"

#include "followup/marketinglistwindow.h"
#include "platform/ui/functionwindows.h"
#include "settingsdata/parameterrow.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::followup {

using memberstatus::DefaulterChoice;
using memberstatus::DefaulterKind;

DefaulterMarketingWindow::DefaulterMarketingWindow(db::Connection& c, bool activities, QWidget* parent)
    : DefaulterWindow(c, activities, parent, false)
{
    dayOrderDetail_ = QStringLiteral("Dia final menor que inicial");
    const LabelsAndEmail foot = addLabelsAndEmail(this, left_);
    CBETIQUETA = foot.labels;
    BBNEMAIL = foot.email;
    connect(BBNEMAIL, &QPushButton::clicked, this, &DefaulterMarketingWindow::BBNEMAILClick);
}

// The e-mail run goes through the ordinary output path: runEmail gets emailTag_ and a callback
// that starts it, and run then looks at the tag to choose the output.
void DefaulterMarketingWindow::BBNEMAILClick()
{
    // The labels box stays as it is: the e-mail run takes who takes e-mail whatever it says.
    runEmail(this, BBNEMAIL, emailTag_, [this] { VIDEO_IMPRESSORA(QStringLiteral("V")); });
}

void DefaulterMarketingWindow::run(const QString& kind, const DefaulterChoice& chosen)
{
    DefaulterChoice choice = chosen;
    choice.perMember = true;
    const bool activities = choice.kind == DefaulterKind::Activity;
    MarketingRun list;
    // The callbacks capture the choice by value, so they do not depend on this method's locals. A
    // captured copy is const inside the lambda, hence the second copy before emailOnly is set.
    list.query = [this, choice](bool email) {
        DefaulterChoice c = choice;
        c.emailOnly = email;
        return memberstatus::defaulterQuery(db_, c);
    };
    // The setting is read when the layout is asked for, not when the window opens, so a change
    // made meanwhile takes effect.
    list.list = [this, choice] {
        const bool dynamic
            = settingsdata::setting(db_, settingsdata::ParameterTable::Sacvar, QStringLiteral("MODALIDADE_DINAMICA")).isOn();
        return defaulterMarketingLayout(choice, dynamic);
    };
    list.labels = [this, activities] {
        return addressLabels(activities ? QStringLiteral("Etiqueta de Inadimplentes por Atividade")
                                        : QStringLiteral("Etiqueta de Inadimplentes por Mensal / Plano"),
            espacoHeader(db_));
    };
    // The e-mail tag is tested first and so wins over a ticked labels box.
    const ListOutput output = emailTag_ ? ListOutput::Email : CBETIQUETA->isChecked() ? ListOutput::Labels : ListOutput::List;
    runMarketingList(db_, this, list, output, kind, buttons_.runButtons());
}

TFRMREMARKETINGINADIMPLENTES::TFRMREMARKETINGINADIMPLENTES(db::Connection& c, QWidget* parent)
    : DefaulterMarketingWindow(c, false, parent)
{
    setObjectName(QStringLiteral("TFRMREMARKETINGINADIMPLENTES"));
    setWindowTitle(QStringLiteral("Marketing - Inadimplentes por Mensalidade / Plano"));
}

TFRMREMARKETINGINADIMPLENTESATIVIDADES::TFRMREMARKETINGINADIMPLENTESATIVIDADES(db::Connection& c, QWidget* parent)
    : DefaulterMarketingWindow(c, true, parent)
{
    setObjectName(QStringLiteral("TFRMREMARKETINGINADIMPLENTESATIVIDADES"));
    setWindowTitle(QStringLiteral("Marketing - Inadimplentes por Atividade"));
}

// The registered keys repeat the object names set in the constructors; keep each pair equal when
// renaming.
void registerDefaulterMarketing(ui::FunctionWindows& windows)
{
    windows.add(QStringLiteral("TFRMREMARKETINGINADIMPLENTES"),
        [](ui::WindowContext& c) { return new TFRMREMARKETINGINADIMPLENTES(c.db); });
    windows.add(QStringLiteral("TFRMREMARKETINGINADIMPLENTESATIVIDADES"),
        [](ui::WindowContext& c) { return new TFRMREMARKETINGINADIMPLENTESATIVIDADES(c.db); });
}

} // namespace qv::followup
