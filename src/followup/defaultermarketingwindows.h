#pragma once
#include "followup/defaultermarketing.h"
#include "memberstatus/defaulterwindows.h"
#include "platform/ui/forward.h"

namespace qv::followup {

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
