#pragma once
#include "cashregister/cashdesk.h"
#include "core/money.h"
#include "platform/db/connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The back office's search of a member's receipts of earlier cash days: the
// receipts listed, one chosen and what it holds per kind.

namespace qv::reversals {

// One receipt of the list: its number, day, operator and workstation, and
// the sum of its service-invoice values.
struct EarlierReceipt {
    int number = 0;
    QString matricula;
    QDate day;
    QString operador;
    Money total;
    int pdr = 0;
};

// FILTRA_RECEBIMENTOS: the member's receipts before the newest register's
// day, and of that day too once that register is closed; no shop sale nor
// debt settlement, only receipts with service-invoice values. Empty, after
// "Nenhum valor a ser ESTORNADO !" or "Recebido no caixa de hoje, estorno
// somente amanhã !", when there is nothing to reverse yet. Throws db::DbError.
QList<EarlierReceipt> FILTRA_RECEBIMENTOS(db::Connection& c, const QString& matricula, const cashregister::CashRow& newest);

} // namespace qv::reversals

#include "reversals/sameday.h"

namespace qv::reversals {

// The receipt chosen in the back office: the same-day reversal's values,
// and what the kind boxes start from.
struct EarlierDayReversal : SameDayReversal {
    Money VALOR_PLANO_INICIAL;
    bool planReceipt = false; // the receipt's last month row names a plan: "  Plano"
    // The kinds with an amount; the others are unticked and disabled.
    bool hasMatricula = false, hasMedica = false, hasFuncional = false, hasReavaliacao = false, hasNutricionista = false,
         hasMensalPlano = false, hasOutros = false, hasArmario = false;
};

// PROCURA_RECEBIMENTOS of the back office: the chosen receipt's number, day
// and operator (the operator becomes OPERADOR_ATUAL), its amounts read as on
// the same day, its gateway id and fee or plan from its first month row.
// False, after "Nenhum valor a ser ESTORNADO !" with "Resido diferença Plano
// X Mensalidade ", when nothing is left to reverse. Throws db::DbError.
bool PROCURA_RECEBIMENTOS(db::Connection& c, const EarlierReceipt& chosen, EarlierDayReversal& r);

} // namespace qv::reversals
