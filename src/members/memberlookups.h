#pragma once
#include "platform/db/connection.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantHash>
#include <optional>

namespace qv::members {

// The member tables a member window browses.
inline const QString kActiveMembers = QStringLiteral("AlunosAtivos");
inline const QString kInactiveMembers = QStringLiteral("AlunosInativos");

// How a member list is put in order: by number, or by name as a Brazilian
// reader expects it (accents and case aside), by CPF, or by a date of the
// member row, latest first; the number breaks ties.
enum class MemberOrder { Number, Name, Cpf, Date };

// One member row, every column by name.
using MemberRow = QVariantHash;

// Look-ups over a member table: by key or name prefix, a few rows at a time,
// never the whole table. Every call throws db::DbError.
class MemberList {
public:
    MemberList(db::Connection& c, QString table = kActiveMembers)
        : c_(c)
        , table_(std::move(table))
    {
    }

    const QString& table() const { return table_; }
    void setTable(const QString& table) { table_ = table; }
    // Only the rows that meet this SQL condition (a window's own list, such as the debtors).
    // The condition's columns are those of the list's table, as "a.COLUMN"
    // where a subquery needs them told apart; its parameters are bound with it.
    void setCondition(const QString& condition, const db::Params& params = {})
    {
        condition_ = condition;
        params_ = params;
    }
    // The date column of the Date order.
    void setDateColumn(const QString& column) { dateColumn_ = column; }
    MemberOrder order() const { return order_; }
    void setOrder(MemberOrder order) { order_ = order; }
    // The columns after and before read; every column when none are given.
    void setColumns(const QStringList& columns) { columns_ = columns; }
    const QStringList& columns() const { return columns_; }
    const QString& dateColumn() const { return dateColumn_; }

    std::optional<MemberRow> read(const QString& matricula) const;
    // The first member in the list's order.
    std::optional<QString> first() const;
    // The highest number of the list.
    std::optional<QString> last() const;
    // The member whose number is exactly the typed one, padded to 10.
    std::optional<QString> byNumber(const QString& typed) const;
    // The first member, in name order, whose name begins with the typed text,
    // case and accents aside.
    std::optional<QString> byNamePrefix(const QString& typed) const;
    // The first in number order whose CPF is the typed one (11 digits, or
    // already formatted), as stored "999.999.999-99".
    std::optional<QString> byCpf(const QString& typed) const;
    // Up to count members after (or before) the given one in the list's
    // order, nearest first; the grid fetches them as it scrolls.
    QList<MemberRow> after(const QString& matricula, int count, bool inclusive = false) const;
    QList<MemberRow> before(const QString& matricula, int count) const;
    bool isEmpty() const;

private:
    // The name as lists order it: the table's stored key, else made in SQL.
    QString nameKey(const QString& alias) const;
    QString orderKey(const QString& alias) const;
    // " AND (condition)" when the list has one.
    QString andCondition() const;
    QList<MemberRow> page(const QString& matricula, int count, bool forward, bool inclusive) const;

    db::Connection& c_;
    QString table_;
    QString condition_;
    db::Params params_;
    QString dateColumn_ = QStringLiteral("DATA_CADASTRADO");
    MemberOrder order_ = MemberOrder::Number;
    QStringList columns_;
};

MemberRow rowOf(const db::Query& q);

// The receptionist a typed code names ("7" is "07"): code and name.
struct Receptionist {
    QString code;
    QString name;
};
std::optional<Receptionist> findReceptionist(db::Connection& c, const QString& typed);

// The logged-in user's rights of those names (columns of Usuarios); empty
// texts when the user has no row. Throws db::DbError.
QHash<QString, QString> currentUserRights(db::Connection& c, const QStringList& rights);

// A number the operator typed for a new member is already some member's.
bool memberNumberTaken(db::Connection& c, const QString& matricula);

// The homonyms of a name being typed: the members whose name begins with it,
// or with its first word when it has more than one; every member for none.
QString homonymPattern(const QString& name);
QList<MemberRow> homonyms(db::Connection& c, const QString& name);

// An address of the street directory as the member, visitor and employee
// records keep it.
struct PostalAddress {
    QString cep; // 20040-002
    QString endereco; // street, cut to 43 and upper case, then ", "
    QString bairro; // 20 characters, upper case
    QString cidade;
    QString estado;
};
PostalAddress postalAddressOf(const MemberRow& directoryRow);
// The directory's row of a postal code of 8 digits; none when it has none.
std::optional<PostalAddress> findPostalCode(db::Connection& c, const QString& digits);
// The streets whose name holds the text anywhere, accents and case aside.
QList<MemberRow> findStreets(db::Connection& c, const QString& text);

// The class search box: classes whose code (or description) holds the text.
QList<MemberRow> findClasses(db::Connection& c, const QString& text, bool byDescription);

// "Plano : MUSCULAÇÃO  R$ 120,00" for a plan code, else the same for a fee
// type; "Plano : Excluído" when the code no longer exists; none when neither
// code is set.
std::optional<QString> planOrFeeLabel(db::Connection& c, const QString& plano, const QString& mensalidade);

// The agreement list: "code-description" per Convenio row; and the item a
// member's agreement shows (none when no row has it).
QStringList agreementItems(db::Connection& c);
std::optional<QString> agreementShown(const QStringList& items, const QString& convenio);

// The situation shown beside a member's photo as of the cash date.
enum class MemberSituation { Adimplente, Inadimplente, Gympass };
QString situationText(MemberSituation s);
MemberSituation memberSituation(db::Connection& c, const MemberRow& member, const QDate& cashDate);
// The paid-month steps of a member's situation on a day: the day's month or
// the next one paid; else the month before paid and the due day not passed.
bool monthsInOrder(db::Connection& c, const QString& matricula, int dueDay, const QDate& day);

} // namespace qv::members
