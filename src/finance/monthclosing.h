#pragma once
// The month closing: the month's figures folded from its payment forms, the
// month's row of SaldoMes, the order in which months are closed, and the
// one-page report of the figures.
#include "core/money.h"
#include "platform/db/connection.h"
#include "platform/db/posting.h"
#include "platform/db/schema.h"
#include "platform/report/report.h"

#include <QString>
#include <optional>

namespace qv::finance {

// The cheques not returned and the card credits due in each month that is
// over, kept for the closings of the months before it; dropped by the row
// hook on Formarecebe for the month of any payment form written.
inline const QString kDueMonthsTable = QStringLiteral("VencimentoMes");

// One month's figures, as its SaldoMes row keeps them.
struct MonthFigures {
    Money SALDO_ANT, SALDO, DINHEIRO, CHEQUE, CARTAO, PENDENCIA;
    bool FECHAMENTO = false;
    Money MATRICULA, MEDICA, FUNCIONAL, REAVALIACAO, NUTRICIONAL, MENSAL, PLANO, TRANCAMENTO, SHOP, ARMARIO, OUTROSRECEBIMENTOS,
        RECEBIMENTOS, BAIXAPENDENCIA, SUPRIMENTO, SANGRIA, APAGAR, ARECEBER;
    int TOTALMENSAL = 0, TOTALPLANO = 0, TOTALNOVOS = 0, TOTALRETORNO = 0, TOTALTRACANMENTO = 0, TOTALEVASAO = 0;
    Money DinheiroR, ChequeR, CartaoR, Investimento;

    int payers() const { return TOTALMENSAL + TOTALPLANO; }
    // The thirteen receipt items together.
    Money receipts() const;
};

// "YYYYMM" of a month, and of the month before.
QString monthKey(int year, int month);
QString previousMonthKey(int year, int month);

// The month's figures from its payment forms (those due from its first day
// on), its counts, the previous month's cash and the members' debts. Each
// lock and each payer counts once per receipt. What falls due in each month
// that is over is kept (VencimentoMes) the first time a closing needs it;
// otherwise it reads only.
MonthFigures RELATORIO_MENSAL(db::Connection& c, int year, int month);

// Whether the month may be reported now: months go in order from the first
// row. `typedMonth` is the month as typed, before padding. Empty when it
// may; else the message.
QString monthSequenceRefusal(db::Connection& c, const QString& typedMonth, int year, int month);
bool saldoMesEmpty(db::Connection& c);

// The stored figures of a month; none when it has no row.
std::optional<MonthFigures> storedMonth(db::Connection& c, const QString& anomes);

// The first closing's opening row: the month before, closed, with the typed cash.
db::PostingResult writeOpeningRow(db::Connection& c, const QString& anomes, const Money& balance);
// The computed month into its row, its cash carried on from the month
// before. A row another desk has closed meanwhile is left as it is and its
// stored figures come back in `figures`, closed.
db::PostingResult writeMonthRow(db::Connection& c, const QString& anomes, MonthFigures& figures);
// "Yes" to the closing question: the row closed when it still holds the
// figures printed; refused ("Registro já alocado") when it was computed
// again meanwhile, or is gone.
db::PostingResult closeMonthRow(db::Connection& c, const QString& anomes, const MonthFigures& printed);

// The kept months' table and its hook.
void registerMonthClosing(db::SchemaRegistry& registry);

// "Relatório de Fechamento Mensal": one page of four blocks. Block 1's
// four assets are rounded to cents in `figures`, as the total adds them.
void TFRMREIMPFECHAMENTOMES(report::Report& r, MonthFigures& figures, const QString& mes, const QString& ano);

} // namespace qv::finance
