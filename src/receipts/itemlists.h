#pragma once
#include "core/money.h"
#include "platform/db/connection.h"
#include "platform/db/rows.h"
#include "platform/db/schema.h"

#include <QDate>
#include <QList>
#include <climits>
#include <memory>
#include <optional>

namespace qv::receipts {

// The receipt prints at most this many other items.
constexpr int kOtherItemsPrinted = 21;

// A typed discount applied to a value: the new value, or none when refused (an
// amount not below the value, a percentage above 100, a negative number).
std::optional<Money> CALCULA_DESCONTO(Money value, double discount, bool percent);
// A locker month's discount or surcharge on what it costs so far: the new
// value and the amount taken off or added.
struct Applied {
    Money value;
    Money amount;
};
std::optional<Applied> CALCULA_DESCONTO_Armario(Money value, double discount, bool percent);
Applied CALCULA_Acrescimo_Armario(Money value, double surcharge, bool percent);

// The locker months still open for payment from the start of the rent: every
// month up to today's, then 24 more (24 from the start when it lies ahead).
// Each as year and month.
QList<QPair<int, int>> lockerMonths(const QDate& start, const QDate& today);

// A row of a scratch list: an other item or a locker month. The key is the
// item's code, or the month as MMYYYY.
struct ScratchRow {
    QString key;
    QString status;
    QString codigo, descricao;
    QString mes, ano;
    Money valor;
    double desconto = 0, acrescimo = 0;
    Money valorPago, valorDesconto, valorAcrescimo;
    int parcMeses = 0;
    bool marked() const { return status == QLatin1String("X"); }
};

struct ScratchTotals {
    int count = 0;
    Money sum;
};

// The other items or the locker months of the receipt in progress, kept in
// a scratch table of the desk's connection. Each change runs in its own
// transaction and throws db::DbError (nothing kept) when a write fails or
// touches no row. The rows as last written are kept here as well, so that
// a fresh session of the connection gets the table again as it was.
class ScratchList {
public:
    enum class Kind { OtherItems, Lockers };
    ScratchList(db::Connection& c, Kind kind);
    ~ScratchList();
    ScratchList(const ScratchList&) = delete;
    ScratchList& operator=(const ScratchList&) = delete;
    static QString tableOf(Kind kind);
    // The layout of the desk's scratch table of that kind.
    static db::TableDef definition(Kind kind);
    const QString& table() const { return table_; }

    // The desk's table made, empty (an earlier one dropped), and kept in
    // the connection's session with its rows until drop(). Throws db::DbError.
    void create();
    // The table dropped; a failure is logged, the table goes with its session anyway.
    void drop();

    // ZERA_CARREGA_TEMPOUTROS: every row of Outros, none marked.
    void loadOtherItems();
    // ZERA_CARREGA_TEMPARMARIO: the locker's unpaid months at its rent; an
    // unknown locker gives an empty list.
    void loadLockerMonths(const QString& armario, const QString& matricula, const QDate& today, Money rent);

    QList<ScratchRow> rows() const;
    // rows() as a statement to run with others (db::execTogether), then read.
    db::Query rowsQuery() const;
    QList<ScratchRow> readRows(db::Query& q) const;
    // A row marked or unmarked (its discount and surcharge gone); none when
    // it would be one marked row more than maxMarked (then nothing changed).
    std::optional<ScratchTotals> toggle(const QString& key, int maxMarked = INT_MAX);
    // A discount typed on a row: an other item's on its price, a locker
    // month's on what it costs so far. Refused: the row back to its price.
    ScratchTotals discount(const QString& key, double typed, bool percent, bool* refused);
    // A locker month's surcharge on what it costs so far.
    ScratchTotals surcharge(const QString& key, double typed, bool percent);
    // Atualiza_Valores: unmarked rows back to their price; the marked ones
    // counted and summed.
    ScratchTotals totals();
    // The marked other items the member already received on that day:
    // unmarked, and returned as they were.
    QList<ScratchRow> unmarkReceivedOn(const QString& matricula, const QDate& day);
    // Nothing marked, nothing discounted.
    void unmarkAll();
    // Emptied for the next receipt; nothing is run when the list is known
    // to be empty: nothing loaded since it was last emptied for good.
    void clear();

private:
    QString where() const;
    db::Params keyParams(const QString& key) const;
    ScratchRow row(const QString& key) const;
    void update(const QString& set, const QString& key, const db::Params& params = {});
    // Unmarked rows back to their price; the rows as they stand then, and their totals.
    ScratchTotals recompute(QList<ScratchRow>& now);
    ScratchTotals totalsOf(const QList<ScratchRow>& rows) const;
    QString resetColumns() const;
    void empty();
    // The rows as a fresh session's table is filled with them.
    QList<db::Values> valuesOf(const QList<ScratchRow>& rows) const;

    db::Connection& c_;
    Kind kind_;
    QString table_;
    // The rows as the last change committed left them.
    QList<ScratchRow> written_;
    // Rows may be there that written_ does not know: an emptying inside a
    // transaction may still be undone.
    bool unsure_ = true;
    std::unique_ptr<db::KeptInSession> kept_;
};

} // namespace qv::receipts
