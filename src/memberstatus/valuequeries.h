#pragma once
#include "memberstatus/memberqueries.h"
#include "platform/db/schema.h"

#include <QDate>
#include <QStringList>
#include <optional>
#include <variant>

// The member queries by one value of the record (the receipt message, the
// note or the discount, the e-mail address) and by age. No widget: the
// windows build their runs from these.

namespace qv::memberstatus {

enum class MemberValue { Message, Note, Discount, Email };

// A criterion refused: "Dado INCORRETO !" with this detail.
struct BadCriterion {
    QString detail;
};

// CONSULTA_MENSAGEM, CONSULTA_OBS (note or discount) and CONSULTA_EMAIL: the
// members whose value is the criterion (empty: every member with one), the
// blank values too when withBlank says so; each condition in brackets. A
// discount that is no number is refused ("Desconto(s)").
std::variant<db::BuiltQuery, BadCriterion> valueQuery(
    MemberValue value, const MemberQueryOptions& options, const QString& criterion, bool withBlank, bool emailList = false);
// The page title of the listing of that value ("Consulta por Mensagem(ns)"...).
QString valueTitle(MemberValue value);
// TFRMIMPPORMENSAGEM, TFRMIMPPOROBS (note or discount) or TFRMIMPPOREMAIL.
std::unique_ptr<report::Report> valueLayout(MemberValue value, const QString& criterion);

// ---- by age

struct AgeRange {
    int first = 0, last = 0;
    bool contains(int age) const { return age >= first && age <= last; }
};
// The typed ages: "Idade" when one is empty or no whole number, "Idade
// Inicial maior que Final" when they are out of order.
std::variant<AgeRange, BadCriterion> ageRange(const QString& first, const QString& last);
// CONSULTA_IDADE: the members (the range is applied in the program).
db::BuiltQuery ageQuery(const MemberQueryOptions& options, bool emailList);
// The listing's rows, kept per connection: a window of another desk, or
// opened in the same second, has its own.
db::TableDef ageScratchTable();
// The scratch table emptied and refilled with the members of the range,
// their age on the clock's day, in one transaction. Throws db::DbError.
void refillAges(db::Connection& c, const MemberQueryOptions& options, const AgeRange& range);
// The e-mail list of the members in the range, each address once: an
// address is compared with the last one listed.
QStringList ageAddresses(db::Connection& c, const MemberQueryOptions& options, const AgeRange& range);
// TFRMIMPPORIDADE over the scratch table, grouped by age.
db::BuiltQuery ageListing(const MemberQueryOptions& options);
std::unique_ptr<report::Report> ageLayout(const AgeRange& range, bool marketing);

// ---- birthdays

struct BirthdayChoice {
    QString day = QStringLiteral("99"); // COBDIA; "99": every day of the month
    QString month = QStringLiteral("01"); // COBMES
    bool listing = false; // CBLISTAGEM: the days from firstDay to lastDay
    QString firstDay, lastDay;
    bool parents = false; // CbFiliacao: the fathers' and mothers' birthdays
};
// The day range of "Listagem" checked against the chosen month of that
// year, each day written back as two digits: "Dia inicial", "Dia final" or
// "DIA final menor que DIA inicial" when refused.
std::optional<BadCriterion> checkBirthdayRange(BirthdayChoice& b, int year);
// CONSULTA_ANIV: members, or their fathers and mothers (UNION ALL, the
// filters on the member), born in the month on the chosen days, by day.
db::BuiltQuery birthdayQuery(const db::Dialect& d, const MemberQueryOptions& options, const BirthdayChoice& b, bool emailList);
// MOSTRA_TURMA: the class's weekdays as digits (Sunday 1 ... Saturday 7),
// then its times, "246 07:00 a 08:00"; empty for a code not registered.
QString classDays(db::Connection& c, const QString& code);
// TFRMIMPPORANIV: grouped by day with a count per day, or one flat list for
// "Listagem"; the phones on request; the parents under "Filiação" without
// member numbers. With classes (the days and times of each of the member's
// six classes, read from c as it is made) it is laid landscape.
std::unique_ptr<report::Report> birthdayLayout(const BirthdayChoice& b, bool phone);
std::unique_ptr<report::Report> birthdayClassesLayout(db::Connection& c, const BirthdayChoice& b);
// TFRMIMPPORANIVCARTA: a page per row, the letter text under the person.
std::unique_ptr<report::Report> birthdayLetter();

} // namespace qv::memberstatus
