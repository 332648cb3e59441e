#pragma once
#include "platform/db/builtquery.h"
#include "platform/report/listing.h"
#include "platform/report/rows.h"
#include "platform/reportwindow/reportwindow.h"
#include "platform/ui/forward.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

// The run that every marketing list shares: the selection printed as a list,
// on a sheet of address labels, or handed to the e-mail composer as the
// addresses of the people listed.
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

// ---------------------------------------------------------------- telephones

enum class Phone { Landline, Mobile };

// A stored telephone as the lists show it: "(021)2222-3333", "(021)99999-3333".
QString phoneText(const QString& stored, Phone kind);
// A listing column showing a telephone of the row so; "Telefone" over the caption unless told.
report::Column phoneColumn(
    const QString& caption, const QString& field, Phone kind, double width, const QString& over = QStringLiteral("Telefone"));

// The member's columns of the marketing lists that print a size smaller
// (report font 8 points): "Matrícula ", "Nome do Aluno", the three
// telephones, "Radio" and "E-mail", wide enough for a whole name of 35
// characters and an e-mail address.
QList<report::Column> contactColumns(double nameWidth, double radioWidth, double emailWidth);

// ---------------------------------------------------------------- page headers

// A list's page header (report::listingPage) with its period on one line:
// prefix, the first date, "a", the last date (QRLBLINICIAL, QRLBLFINAL).
report::Band& periodListingPage(report::Report& r, const QString& prefix, const QString& firstText, const QString& lastText);
// The same with the month and year examined: "Mês :" QRLBLMES "Ano :" QRLBLANO.
report::Band& monthYearListingPage(report::Report& r, const QString& monthText, const QString& yearText);

// ---------------------------------------------------------------- labels

// The two-column sheet of address labels (name, address, district, state,
// postal code) with a blank band of headerMm at the top of every page.
std::unique_ptr<report::Report> addressLabels(const QString& title, double headerMm);
// The band's height from the setting ESPACO. A setting that is not a whole
// number stops the run (reportwindow::RunRefused) after the exception log has it.
double espacoHeader(db::Connection& c);

// ---------------------------------------------------------------- the run

enum class ListOutput { List, Labels, Email };

struct MarketingRun {
    // The selection; with email, limited to the people who take e-mail.
    std::function<db::BuiltQuery(bool email)> query;
    // One row per line, label and address: the query's own rows unless this
    // folds several into one.
    std::function<std::unique_ptr<report::RowSource>(db::Query&)> rows;
    std::function<std::unique_ptr<report::Report>()> list;
    std::function<std::unique_ptr<report::Report>()> labels;
    // An empty selection is told ("Nenhum resultado encontrado !") instead of
    // printed as an empty list; an empty e-mail run is always told.
    bool emptyNotice = false;
    QString emptyDetail;
    QString emailColumn = QStringLiteral("EMAIL");
};

// The non-empty addresses of the rows, each once per row, in order; none when
// there is no row at all.
std::optional<QStringList> listAddresses(report::RowSource& rows, const QString& column = QStringLiteral("EMAIL"));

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
