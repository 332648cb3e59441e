#pragma once
#include "platform/db/builtquery.h"
#include "platform/report/listing.h"
#include "platform/report/rows.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

// What every marketing list shares: the columns, page headers and label
// sheet they print, and the run that reads the selection as a list, on a
// sheet of address labels, or as the addresses of the people listed. The
// window kit that runs it is in followup/marketinglistwindow.h.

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

} // namespace qv::followup
