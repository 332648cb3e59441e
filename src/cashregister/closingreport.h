#pragma once
#include "cashregister/cashdesk.h"
#include "platform/db/connection.h"
#include "platform/report/report.h"

#include <QDate>
#include <QHash>
#include <QStringList>
#include <optional>

// The itemised report of one operator's cash day: what the operator closing
// shows (real or simulated) and what the back office's itemised conference
// shows for any operator and day. The queries know no window.

namespace qv::cashregister {

enum class ItemisedQuery {
    Suprimento,
    Sangria,
    Matricula,
    Medica,
    Funcional,
    ReavaliacaoFuncional,
    Nutricionista,
    Mensal,
    Trancamento,
    Shop,
    OutrosReceb,
    BaixaPendencia,
    Armario,
    FormaRecebe, // cards per card operator
    SangriaFormaRecebe, // withdrawals per means
    FormaRecebeDinChe, // cash, cheque and pending debt
    Caixa, // the operator's totals per means
    Mudanca,
    Estorno,
    Mensalidade, // fees by fee type
    Plano, // plans by member
    FormaRecebeDescriminado, // payment forms by member
};

struct ItemisedSelection {
    QString operador;
    QDate day;
    // Agrupar_Plano: a plan's months folded into one "**" line per receipt.
    bool groupPlans = false;
    // Fees by fee type and plans by member in place of the fee list.
    bool feesAndPlansApart = false;
    bool changes = true;
    bool formsByMember = false;
    // Each fee line gets the means its receipt was paid by ("RECEBIDO_EM").
    bool receivedIn = false;
};

struct Statement {
    QString sql;
    db::Params params;
};

// The queries the selection runs, in the order they are built.
QList<ItemisedQuery> itemisedQueries(const ItemisedSelection& s);
// One query's statement for the selection.
Statement itemisedStatement(ItemisedQuery query, const ItemisedSelection& s);

// What the queries returned; one operator's day is small enough to hold.
class ItemisedData {
public:
    struct Rows {
        QStringList columns;
        QList<QVariantList> rows;
    };
    bool hasRows(ItemisedQuery q) const { return rows_.contains(q) && !rows_[q].rows.isEmpty(); }
    const Rows& rows(ItemisedQuery q) const;
    report::ListRows source(ItemisedQuery q) const;
    // Money of the first row whose column `key` is `value` (0 when none).
    Money moneyWhere(ItemisedQuery q, const QString& key, const QString& value, const QString& column) const;
    // Some query other than the cards returned rows.
    bool any() const;

private:
    friend ItemisedData RELATORIO_DESCRIMINADO(db::Connection& c, const ItemisedSelection& s);
    QHash<ItemisedQuery, Rows> rows_;
};

// Runs the selection's queries. Throws db::DbError.
ItemisedData RELATORIO_DESCRIMINADO(db::Connection& c, const ItemisedSelection& s);

// How the report is headed and what its payment-forms section closes with:
// the operator closing's report window or the back office's reprint.
struct ItemisedLayout {
    enum class Kind { TFRMIMPDESCRIMINDADO, TFRMREIMPDESCRIMINDADO };
    Kind kind = Kind::TFRMIMPDESCRIMINDADO;
    bool simulated = false;
    QString operatorText; // code " - " name
    QString dayText; // dd/mm/yyyy
    // Closing: the register row (opening balance, closing withdrawal,
    // drawer, amounts handed over).
    CashRow row;
    // The fee lines show their "Recebido em: " line.
    bool feeFormsLine = true;
};

// The report's sections, each from a new page, in one document.
report::Document itemisedDocument(const ItemisedData& data, const ItemisedSelection& s, const ItemisedLayout& how);

// The operator closing's report over the workstation's current register:
// previewed, from where it is printed or exported. Nothing without a register.
void showItemisedClosingReport(db::Connection& c, QWidget* owner, bool simulated);
// The selection and layout of that report. Throws db::DbError.
std::optional<std::pair<ItemisedSelection, ItemisedLayout>> closingReportFor(db::Connection& c, int pdr, bool simulated);
// The same over a given register row.
std::pair<ItemisedSelection, ItemisedLayout> closingReportFor(db::Connection& c, const CashRow& row, bool simulated);

} // namespace qv::cashregister
