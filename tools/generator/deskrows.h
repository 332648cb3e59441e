#pragma once
#include "people.h"

#include "platform/db/connection.h"

#include <QDate>
#include <QMap>
#include <vector>

namespace qv::tools {

// Rows gathered into inserts of this many: a server takes far fewer round trips.
constexpr int kRowsPerInsert = 100;

// The branch, the user who writes every row, and the academy's bank account.
inline const QString kFilial = QStringLiteral("01");
inline const QString kUser = QStringLiteral("99");
inline const QString kAccount = QStringLiteral("12345-6");

// Texts written here in UTF-8; months and days in two digits.
inline QString utf8(const char* s)
{
    return QString::fromUtf8(s);
}
inline QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// One member in ten pays by recurring card: every receipt of his but a last
// one left owing is charged to it, under the gateway's bill id of the member.
inline bool paysByRecurringCard(const QString& matricula)
{
    return matricula.endsWith(u'5');
}
inline QString billIdOf(const QString& matricula)
{
    return u'G' + matricula;
}

// One member as the desk's other subsystems see him.
struct Trainee {
    QString matricula, nome;
    int firstDay = 0, lastDay = 0; // day indexes he trains, both included
    QString turma; // his class group, or empty
    qint8 dueDay = 10;
};

struct DeskSpan {
    QDate first; // day index 0
    QDate end; // the last business day: today's rows
    QDateTime now; // on its day, the accesses come before it
    int workstations = 3;
    double scale = 1; // the day's sales, visitors, calls and bills against an academy of 7,000 active members
};

// The rows the desk writes beside the receipts, for a generated academy:
// turnstile accesses (the day's too), class-group and collective-class
// attendance, products with their sales and purchases, visitors with their
// accesses, follow-up calls, payables and receivables. Rows written per table.
QMap<QString, qint64> writeDeskRows(
    db::Connection& c, const std::vector<Trainee>& trainees, const DeskSpan& span, People& people);

} // namespace qv::tools
