#pragma once
#include "platform/db/builtquery.h"
#include "platform/db/dialect.h"
#include "platform/db/forward.h"
#include "platform/report/report.h"

#include <QDate>
#include <QList>
#include <QString>
#include <memory>

// Members chosen for mailing labels by one criterion and the hub's filters,
// and the sheets they print on.
namespace qv::followup {

// The filters the label windows read from the hub while they print.
struct LabelFilters {
    int filtro = 0;
    int ordenado = 1; // 0 "Matrícula", 1 "Nome"
    int situacao = 2; // 0 active, 1 inactive, 2 all
    int sexo = 2; // 0 "M", 1 "F", 2 "T"
    QString sexLetter() const { return sexo == 0 ? QStringLiteral("M") : sexo == 1 ? QStringLiteral("F") : QStringLiteral("T"); }
};

enum class MemberLabelKind { Numbers, FeeOrPlan, DueDay, Publicity, Birthday, Observation, Activity, PostalCode };

struct MemberLabelChoice {
    MemberLabelKind kind = MemberLabelKind::Numbers;
    LabelFilters filters;
    // The number or code range; the activity code (first, "99" every one in
    // the birthday window); the publicity or observation text (first, blank
    // for all).
    QString first, last;
    bool plans = false; // the code range is of plans, else of monthly fees
    QDate exitFrom, exitTo; // inactive members of the windows with dates, both ends included
    int day = 99; // the due day or the birthday; 99 every day
    int month = 1;
    bool parents = false; // the birthdays of father and mother instead
    QString picks; // the postal-code picks' scratch table
};

// Whether the window of the criterion asks for exit dates.
bool hasExitDates(MemberLabelKind kind);
// The member labels' statement with its values.
db::BuiltQuery memberLabelQuery(const db::Dialect& d, const MemberLabelChoice& c);

// ---------------------------------------------------------------- the sheets

// The left indent of the criterion's labels on the text printer.
int textIndent(MemberLabelKind kind);
// The label of the member-number sheet: the number at the top left and the
// name after it when asked for, the city and "CEP:".
void memberNumberLabel(report::Band& label, bool withNumber);
// The criterion's sheet (TFRMIMPETIQPORALUN, TFRMIMPETIQPORPLAN,
// TFRMIMPETIQPORDIA, TFRMIMPETIQPORPUBLICIDADE, TFRMIMPETIQPORCEP, ...): the
// member-number label for numbers, the standard label for the others.
std::unique_ptr<report::Report> memberLabelSheet(MemberLabelKind kind, bool withNumber, double headerMm);

// The two defaulter label sheets kept with the fee and plan sheet: the
// standard label without the number, over the defaulter reports' rows.
enum class DefaulterLabels { ByActivity, ByFeeOrPlan };
std::unique_ptr<report::Report> TFRMIMPETIQPORPLAN(DefaulterLabels which, double headerMm);

// ---------------------------------------------------------------- postal codes

// How the street table is searched: by postal code (the eight digits as
// stored), by district or by street (part of it, case aside).
enum class StreetSearch { PostalCode, District, Street };
// The streets found; an empty text gives the first rows of the table.
db::BuiltQuery streetQuery(const db::Dialect& d, StreetSearch by, const QString& text);
// How many streets the chooser shows at most.
constexpr int kStreetRows = 500;

struct Street {
    QString tipo, nome, cep, bairro; // TIPO_LOG, NOME_LOG, CEP_LOG (eight digits), BAIRRO
};
// "99999-999" of a stored code of eight digits.
QString memberPostalCode(const QString& cepLog);

// The postal codes picked for one label window, in a table of its
// connection's own: another desk's window never sees or drops it. A fresh
// session of the connection gets the table again with the picks made.
class PostalCodePicks {
public:
    explicit PostalCodePicks(db::Connection& c);
    ~PostalCodePicks();
    PostalCodePicks(const PostalCodePicks&) = delete;
    PostalCodePicks& operator=(const PostalCodePicks&) = delete;

    // False (logged) when the table could not be made.
    bool ready() const { return ready_; }
    const QString& table() const { return table_; }
    // One row per pick, the same street as often as picked. Throws db::DbError.
    void add(const Street& street);
    // The picks in their order: ID, TIPO_LOG, NOME_LOG, CEP_LOG, BAIRRO_1.
    QList<QList<QVariant>> rows();
    void remove(qlonglong id);
    void clear();

private:
    // The table made with the picks made so far.
    void make(db::Connection& c) const;

    db::Connection& c_;
    QString table_;
    bool ready_ = false;
    QList<QList<QVariant>> picked_; // as rows() gives them
    qlonglong lastId_ = 0;
    std::unique_ptr<db::KeptInSession> kept_;
};

} // namespace qv::followup
