/*
 * Builds the pieces the marketing lists share, from columns and page headers to the sheet of
 * address labels, and reads a selection down to its e-mail addresses. The column builders return
 * plain values for a layout to take in, while the page header functions add to a report the caller
 * owns and return its band for further additions. Only espacoHeader touches the database, and it
 * ends the run by exception when its setting cannot be used.
 */
#include "followup/marketinglist.h"

#include "core/editmask.h"
#include "core/exceptionlog.h"
#include "platform/report/labels.h"
#include "platform/report/render.h"
#include "platform/reportwindow/reportwindow.h"
#include "settingsdata/parameterrow.h"

namespace qv::followup {

// ---------------------------------------------------------------- telephones

QString phoneText(const QString& stored, Phone kind)
{
    // The masks differ in the places before the hyphen: five digits for a mobile, four for a
    // landline.
    return editMaskText(
        stored, kind == Phone::Mobile ? QStringLiteral("!\\(999\\)99999-9999;0;_") : QStringLiteral("!\\(999\\)9999-9999;0;_"));
}

report::Column phoneColumn(const QString& caption, const QString& field, Phone kind, double width, const QString& over)
{
    report::Column c { caption, field, width };
    // The field name and kind are captured by value because the column keeps this function after
    // the call has returned.
    c.text = [field, kind](const report::Context& x) { return phoneText(x.text(field), kind); };
    c.over = over;
    return c;
}

QList<report::Column> contactColumns(double nameWidth, double radioWidth, double emailWidth)
{
    return { { QStringLiteral("Matrícula "), QStringLiteral("MATRICULA"), 20 },
        { QStringLiteral("Nome do Aluno"), QStringLiteral("NOME"), nameWidth },
        phoneColumn(QStringLiteral("Residencial"), QStringLiteral("TELEFONE"), Phone::Landline, 24),
        phoneColumn(QStringLiteral("Comercial"), QStringLiteral("TELEFONECOM"), Phone::Landline, 24),
        phoneColumn(QStringLiteral("Celular"), QStringLiteral("TELEFONE_CELULAR"), Phone::Mobile, 26),
        { QStringLiteral("Radio"), QStringLiteral("RADIO"), radioWidth },
        { QStringLiteral("E-mail"), QStringLiteral("EMAIL"), emailWidth } };
}

// ---------------------------------------------------------------- page headers

report::Band& periodListingPage(report::Report& r, const QString& prefix, const QString& firstText, const QString& lastText)
{
    report::Band& head = report::listingPage(r, prefix);
    // The dates start 2 past the measured prefix, so a longer prefix pushes them right: one 18
    // wide gives x = 20, with the first date at 20, the "a" at 40 and the last date at 45.
    const double x = report::textWidth(prefix, r.defaultStyle()) + 2;
    head.label(x, 14, 22, 5, firstText).name(QStringLiteral("QRLBLINICIAL"));
    head.label(x + 20, 14, 5, 5, QStringLiteral("a")).center();
    head.label(x + 25, 14, 22, 5, lastText).name(QStringLiteral("QRLBLFINAL"));
    return head;
}

report::Band& monthYearListingPage(report::Report& r, const QString& monthText, const QString& yearText)
{
    report::Band& head = report::listingPage(r, QStringLiteral("Mês :"));
    head.label(12, 14, 10, 5, monthText).name(QStringLiteral("QRLBLMES"));
    head.label(26, 14, 12, 5, QStringLiteral("Ano :"));
    head.label(38, 14, 14, 5, yearText).name(QStringLiteral("QRLBLANO"));
    return head;
}

// ---------------------------------------------------------------- labels

std::unique_ptr<report::Report> addressLabels(const QString& title, double headerMm)
{
    auto r = std::make_unique<report::Report>(title);
    report::standardLabel(report::labelSheet(*r, headerMm), false);
    return r;
}

double espacoHeader(db::Connection& c)
{
    const QVariant espaco = settingsdata::setting(c, settingsdata::ParameterTable::Sacvar, QStringLiteral("ESPACO")).value();
    const std::optional<double> mm = report::labelHeaderHeight(espaco);
    if (!mm) {
        // The log entry has to come before the throw, since RunRefused is thrown with no detail of
        // the bad value.
        exceptionlog::append(QStringLiteral("ESPACO não é um número inteiro: %1").arg(espaco.toString()));
        throw reportwindow::RunRefused {};
    }
    return *mm;
}

// ---------------------------------------------------------------- the run

std::optional<QStringList> listAddresses(report::RowSource& rows, const QString& column)
{
    QStringList addresses;
    // Tells an empty selection from one without addresses: three rows with blank e-mails give an
    // empty list, no rows give none.
    bool any = false;
    report::Row row;
    while (rows.next(row)) {
        any = true;
        // Trimmed first, so an address of spaces counts as empty; repeated addresses are kept.
        const QString address = row.text(column).trimmed();
        if (!address.isEmpty())
            addresses << address;
    }
    if (!any)
        return std::nullopt;
    return addresses;
}

} // namespace qv::followup
