#pragma once
#include "followup/marketinglist.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"

#include <QWidget>

// The marketing lists' window: the selection printed as a list, on a sheet
// of address labels, or handed to the e-mail composer as the addresses of
// the people listed.
//
//   class TFRMREXYZ : public MarketingListWindow {
//       bool checkInputs() override { return period_->check(); }
//       MarketingRun marketingRun() override {
//           MarketingRun run;
//           run.query = [c = choice()](bool email) { return xyzQuery(c, email); };
//           run.list = [=] { return xyzLayout(...); };
//           run.labels = [this] { return addressLabels("Etiqueta de ...", espacoHeader(db_)); };
//           return run;
//       }
//   };

namespace qv::followup {

// Buttons off and the hourglass while the selection runs; then the list or
// the labels previewed ("V") or printed, or the addresses written to the
// hand-over file with the offer to send them. A database error goes to the
// exception log. The buttons come back on afterwards, those still standing.
reportwindow::RunOutcome runMarketingList(db::Connection& c, QWidget* owner, const MarketingRun& run, ListOutput output,
    const QString& kind, const QList<QWidget*>& buttons);

// ---------------------------------------------------------------- the window

// The labels box CBETIQUETA and the e-mail button BBNEMAIL, on a row of their own.
struct LabelsAndEmail {
    QCheckBox* labels;
    QPushButton* email;
};
LabelsAndEmail addLabelsAndEmail(QWidget* owner, QBoxLayout* into);
// The e-mail run: the button off and the tag on while run runs; both back
// afterwards, when the window still stands.
void runEmail(QWidget* window, QPushButton* button, bool& tag, const std::function<void()>& run);

// A marketing list's window: the window's own choices above the labels box
// CBETIQUETA and the e-mail button BBNEMAIL, the Vídeo / print / Sair buttons
// at the right. Modeless child of the main window; only reads.
class MarketingListWindow : public QWidget {
    Q_OBJECT
public:
    MarketingListWindow(db::Connection& c, const QString& name, const QString& caption,
        const QString& printHint = QStringLiteral("Imprime"), QWidget* parent = nullptr);

    // "V" previews, any other letter prints; in the e-mail run, the addresses.
    void VIDEO_IMPRESSORA(const QString& kind);
    // The e-mail run: a preview run that hands the addresses over.
    void BBNEMAILClick();
    bool emailTag() const { return emailTag_; }
    QCheckBox* labelsBox() const { return CBETIQUETA; }
    db::Connection& connection() const { return db_; }

protected:
    // Where the window's own choices go.
    QVBoxLayout* controls() const { return controls_; }
    // The group " Mês / Ano " into the row: EDTMES and EDTANO on the current
    // month, a month of 0 refused, a short year read as a date's, Enter on
    // the year going to Vídeo.
    ui::MonthYearEdits* addMonthYear(QBoxLayout* row, const QString& yearCaption = QStringLiteral("Ano"),
        const QString& title = QStringLiteral(" Mês / Ano "), const QString& emptyMonthDetail = QStringLiteral("Nº de Meses"));
    // The run's checks of what was typed; false when refused (told).
    virtual bool checkInputs() { return true; }
    virtual MarketingRun marketingRun() = 0;
    // After a run, while the window stands.
    virtual void afterRun() { }
    // The e-mail button unticks the labels box first (most lists do).
    bool emailUnticksLabels = true;

    db::Connection& db_;
    reportwindow::ReportButtons buttons_;
    QCheckBox* CBETIQUETA;
    QPushButton* BBNEMAIL;

private:
    QVBoxLayout* controls_;
    bool emailTag_ = false;
};

} // namespace qv::followup
