#pragma once
#include "core/money.h"
#include "platform/db/connection.h"
#include "platform/report/document.h"
#include "staff/payhours.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace qv::staff {

// A saved hours row of the month as the receipt reads it.
struct ReceiptHours {
    QString dia, entrada, saida, horas, total; // times "hh:mm", the total H:MM
    Money salario;
};

struct ReceiptLine {
    QDate data;
    QString descricao, tipo;
    Money valor;
};

// One employee's paid month: what the receipt prints and what it pays.
struct EmployeePay {
    QString matricula, nome, cargo, tipo;
    double semana = 0;
    WeekSchedule week;
    QString ano, mes;
    // The month's rows in day order; an hourly employee's only where the day
    // has hours (marker rows left out).
    QList<ReceiptHours> hours;
    QList<ReceiptLine> lines;
    Money credits, debits;

    bool hourly() const { return tipo == QLatin1String("H"); }
    // The salary or hourly rate copied when the month was saved.
    Money rate() const { return hours.isEmpty() ? Money() : hours.first().salario; }
    // The weekly schedule times the weeks, for an hourly employee paid by week.
    HoursMinutes weeklyHours() const { return weeksHours(weekHours(week), semana); }
};

// The receipt of one employee's month; none when the month has no hours row
// to pay ("Falta finalizar pagamento do Funcionário"). Reads committed rows
// through the connection given. Throws db::DbError.
std::optional<EmployeePay> readEmployeePay(db::Connection& c, const QString& matricula, const QString& ano, const QString& mes);
// Every employee with a row in the month, by number, each with his month.
QList<EmployeePay> readMonthPay(db::Connection& c, const QString& ano, const QString& mes);

// What the month pays before credits and debits. The single receipt pays the
// weekly hours without rounding in between; the list of all employees rounds
// each part to four decimals, as it always has.
Money hoursPayOf(const EmployeePay& e, bool forList);
Money netPayOf(const EmployeePay& e, bool forList);

// The layouts of TFRMREIMPRECIBOFUNCIONARIO.
// The receipt: head, hours sheet or weekly hours, credits and debits, pay
// summary (QuickRep3, QuickRep1 or QuickRep5, QuickRep2, QuickRep4 in
// QRCompositeReport1).
report::Document receiptDocument(const EmployeePay& e);
// The net pay of every employee of the month, with the total (QuickRep6).
report::Document payListDocument(const QList<EmployeePay>& month, const QString& ano, const QString& mes);

// "05 / Março / 2024".
QString longDate(const QDate& date);

} // namespace qv::staff
