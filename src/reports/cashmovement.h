#pragma once
#include "platform/db/connection.h"
#include "platform/report/document.h"
#include "reports/builtquery.h"

#include <QDate>
#include <QString>
#include <memory>
#include <optional>

namespace qv::report {
class Report;
}

// "Movimentação de Caixa": one kind of cash-desk movement of every
// workstation over a period, grouped by workstation and day. No widgets here:
// the queries of each kind and the layouts of their print windows.

namespace qv::reports {

// The kinds in the order of RGFILTRO; the last two only with dynamic activities.
enum class MovementKind {
    Suprimento,
    Sangria,
    Matricula,
    Medica,
    Funcional,
    Reavaliacao,
    Nutricionista,
    Mensalidade,
    Plano,
    Estorno,
    Trancamento,
    OutrosRecebimentos,
    BaixaPendencia,
    Armario,
    AtividadesDinamicas,
    AtividadesDinamicasDetalhada,
};

struct MovementKindInfo {
    QString caption; // the item of RGFILTRO
    QString emptyDetail; // the detail of "Nenhum resultado encontrado !"
    QString printWindow; // the print window holding its layout
};
const MovementKindInfo& kindInfo(MovementKind kind);
// 14 kinds, 16 with dynamic activities.
int kindCount(bool dynamicActivities);
// Supplies and withdrawals: no member range, no sex, a fixed order.
bool isCashKind(MovementKind kind);

enum class MovementOrder { Matricula, Nome, Recebimento };

struct MovementChoice {
    MovementKind kind = MovementKind::Suprimento;
    QDate first, last; // the days, both included
    QString firstNumber, lastNumber; // ten-digit member numbers, compared as texts
    MovementOrder order = MovementOrder::Matricula;
    QChar sex = u'T'; // 'M', 'F', or 'T' for all
};

BuiltQuery RELATORIO_SUPRIMENTODECAIXA(const MovementChoice& c, const db::Dialect& d);
BuiltQuery RELATORIO_SANGRIADECAIXA(const MovementChoice& c, const db::Dialect& d);
// The condition (" AND ...") on SANGRIA that keeps the cash desk's own
// withdrawals: neither the operator closing's nor those to the office; one
// without a description is one of them.
QString deskWithdrawals();
BuiltQuery RELATORIO_MATRICULA(const MovementChoice& c, const db::Dialect& d);
BuiltQuery RELATORIO_MEDICA(const MovementChoice& c, const db::Dialect& d);
BuiltQuery RELATORIO_FUNCIONAL(const MovementChoice& c, const db::Dialect& d);
BuiltQuery RELATORIO_REAVALIACAO(const MovementChoice& c, const db::Dialect& d);
BuiltQuery RELATORIO_NUTRICIONISTA(const MovementChoice& c, const db::Dialect& d);
BuiltQuery RELATORIO_MENSALIDADE(const MovementChoice& c, const db::Dialect& d);
BuiltQuery RELATORIO_PLANO(const MovementChoice& c, const db::Dialect& d);
BuiltQuery RELATORIO_ESTORNO(const MovementChoice& c, const db::Dialect& d);
BuiltQuery RELATORIO_TRANCAMENTO(const MovementChoice& c, const db::Dialect& d);
BuiltQuery RELATORIO_OUTROS_RECEBIMENTOS(const MovementChoice& c, const db::Dialect& d);
BuiltQuery RELATORIO_BAIXA_PENDENCIA(const MovementChoice& c, const db::Dialect& d);
BuiltQuery RELATORIO_ARMARIO(const MovementChoice& c, const db::Dialect& d);
BuiltQuery RELATORIO_MENSALIDADE_PLANO_ATIVIDADE(const MovementChoice& c, const db::Dialect& d);
BuiltQuery RELATORIO_ATIVIDADE_DINAMICA_DETALHADA(const MovementChoice& c, const db::Dialect& d);
// The builder of the choice's kind.
BuiltQuery movementQuery(const MovementChoice& c, const db::Dialect& d);

// The layout of a kind (its print window's), the period printed as typed.
std::unique_ptr<report::Report> movementLayout(MovementKind kind, const QString& firstText, const QString& lastText);
// The kind's report over its rows; none when nothing was found. Throws db::DbError.
std::optional<report::Document> movementDocument(
    db::Connection& c, const MovementChoice& choice, const QString& firstText, const QString& lastText);

} // namespace qv::reports
