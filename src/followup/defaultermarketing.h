#pragma once
#include "memberstatus/defaulterwindows.h"
#include "platform/ui/forward.h"

#include <memory>

namespace qv::report {
class Report;
}

// The defaulters of a month as a marketing list: by fee, plan or activity,
// one row per member grouped by due day, printed, on labels or as e-mail
// addresses. The run stamps the open periods with the month first, in the
// transaction that reads the list.

namespace qv::followup {

// The list of a choice (perMember): TFRMREMARKETINGIMPINADIMPLENTES by plan or
// fee, TFRMREMARKETINGIMPINADIMPLENTESATIVIDADES by activity; the residential
// telephone left out of the fee list when fees are dynamic.
std::unique_ptr<report::Report> defaulterMarketingLayout(const memberstatus::DefaulterChoice& choice, bool dynamicFees);

// The defaulter window with the labels box and the e-mail button.
class DefaulterMarketingWindow : public memberstatus::DefaulterWindow {
    Q_OBJECT
public:
    // The e-mail run: a preview run that hands the addresses over.
    void BBNEMAILClick();
    QCheckBox* labelsBox() const { return CBETIQUETA; }

protected:
    DefaulterMarketingWindow(db::Connection& c, bool activities, QWidget* parent);
    void run(const QString& kind, const memberstatus::DefaulterChoice& choice) override;

private:
    QCheckBox* CBETIQUETA;
    QPushButton* BBNEMAIL;
    bool emailTag_ = false;
};

// "Marketing - Inadimplentes por Mensalidade / Plano".
class TFRMREMARKETINGINADIMPLENTES : public DefaulterMarketingWindow {
    Q_OBJECT
public:
    explicit TFRMREMARKETINGINADIMPLENTES(db::Connection& c, QWidget* parent = nullptr);
};

// "Marketing - Inadimplentes por Atividade".
class TFRMREMARKETINGINADIMPLENTESATIVIDADES : public DefaulterMarketingWindow {
    Q_OBJECT
public:
    explicit TFRMREMARKETINGINADIMPLENTESATIVIDADES(db::Connection& c, QWidget* parent = nullptr);
};

void registerDefaulterMarketing(ui::FunctionWindows& windows);

} // namespace qv::followup
