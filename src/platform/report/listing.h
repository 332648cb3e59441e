#pragma once
#include "platform/report/report.h"

#include <QList>

// The print layout that every query window shares: an A4 listing with the
// title, the academy, the range or criterion, the date and time of printing,
// the column heads, one line per row and the page number.

namespace qv::report {

// Counts as the listings print them; the short one where a list stays small.
inline const QString kCountMask = QStringLiteral("######0");
inline const QString kShortCountMask = QStringLiteral("###0");
// A cell left empty whatever the row.
inline TextFn blank()
{
    return [](const Context&) { return QString(); };
}

// One column of a listing: its caption over its field.
struct Column {
    QString caption;
    QString field;
    double width = 30; // millimetres
    Qt::Alignment align = Qt::AlignLeft;
    QString mask = {}; // numbers: "#,##0.00"
    bool date = false; // dd/mm/yyyy
    TextFn text = {}; // a computed text in place of the field ("Op/Us", a looked-up name)
    bool total = false; // summed on the totals lines (listingTotals)
    QString over = {}; // a heading on a line above the caption ("Telefone" over "Celular")
    bool italic = false; // the detail field in italics
};

// The page header of a listing: the title centred (QRLBLTITULO), the
// academy's name under it (QRLBLACADEMIA), the range first (QRLBLINICIAL)
// "à" last (QRLBLFINAL), "Data :" and "Hora :" of the printing at the right;
// and the page footer "Página: n". Returns the page header, for what a
// listing adds to it. A criteria text (the choices a management report was
// run with: "Ordenado por Nome", "Sexo: Feminino") goes on a line of its own
// under the range (QRLBLCRITERIO); none when empty.
Band& listingPage(Report& report, const QString& first, const QString& last, const QString& criteria = QString());
// The same with one criterion text (QRLBLCRITERIO) in place of the range.
Band& listingPage(Report& report, const QString& criterion);

// Column heads over the detail fields, laid from the left margin 2 mm apart,
// with a rule under the heads; returns the detail band. A column left out of
// the list leaves no gap. Headings over captions take a line of their own.
Band& listingColumns(Report& report, const QList<Column>& columns);
// Where listingColumns puts a column's left edge, for totals under it.
double listingColumnLeft(const QList<Column>& columns, int index);

// A totals line of a management listing (a group footer, the summary): a
// rule, the label, the number of lines of its scope and the sums of the
// columns marked total, each under its column. The count stands after the
// label, or at the right of the column countColumn when one is given (a
// listing whose first money column comes early).
void listingTotals(Band& band, const QString& label, const QList<Column>& columns,
    const QString& sumMask = QStringLiteral("R$ ###,###,##0.00"), const QString& countMask = QStringLiteral("######0"),
    int countColumn = -1);

// Columns of money ("#,##0.00", to the right), of money summed on the totals
// lines, and of days.
Column moneyColumn(const QString& caption, const QString& field, double width);
Column totalColumn(const QString& caption, const QString& field, double width);
Column dayColumn(const QString& caption, const QString& field, double width, Qt::Alignment align = Qt::AlignLeft);

// "Op/Us": the receptionist's and the user's two-character codes of the row side by side.
Column opUsColumn(double width = 14);

} // namespace qv::report
