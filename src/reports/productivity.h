#pragma once
#include "platform/report/document.h"
#include "reports/builtquery.h"

#include <QDate>
#include <QList>
#include <memory>
#include <optional>

namespace qv::report {
class Report;
}

// What each member of staff did in a period: the receipts credited to them
// with their commissions, and the registrations, imports and locks they made.

namespace qv::reports {

// ---- receipts and their commissions

// One kind of receipt: its check box, caption, table (alias C), date and
// commission columns, whether identical rows list once, its extra condition
// and the suffix of its parameters.
struct ReceiptKind {
    QString box;
    QString caption;
    QString table;
    QString dateColumn;
    QString commission;
    bool distinct;
    QString condition;
    QString suffix;
};
// The eleven, in the order the report takes them.
const QList<ReceiptKind>& receiptKinds();

struct ReceiptProductivityChoice {
    QDate first, last;
    QList<int> kinds; // indexes into receiptKinds()
    bool receptionists = false; // CONTROLEPORRECEPCIONISTA "Sim"
    bool byRegistrar = false; // VINCULA_COMISSAO_CACADASTRO "Sim": the member row's code counts
    QString staff; // "TODOS", or a text whose first two characters are the code
    int order = 0; // RGORDENADO: Recebimento, Matrícula, Nome
};
inline const QString kAllStaff = QStringLiteral("TODOS");
BuiltQuery RELATORIO_PRODUTIVIDADE(const ReceiptProductivityChoice& c, const db::Dialect& d);
// TFRMIMPPRODUTIVIDADE_USU_RECEP.
std::unique_ptr<report::Report> receiptProductivityLayout(const QString& firstText, const QString& lastText);
// None without rows. Throws db::DbError.
std::optional<report::Document> receiptProductivityDocument(
    db::Connection& c, const ReceiptProductivityChoice& choice, const QString& firstText, const QString& lastText);

// ---- registrations, imports and locks

enum class RecordVariant { Visitors, NewMembers, ReturningMembers, Imported, ImportRegistered, Locks, Unlocks };

struct RecordChoice {
    QDate first, last;
    RecordVariant variant = RecordVariant::Visitors;
    bool receptionists = false;
    QString staff = kAllStaff;
};
// The report query of a variant (RELATORIO_CADASTRO, RELATORIO_IMPORTACAO,
// RELATORIO_TRANCDESC): per staff code, then per day, then member.
BuiltQuery recordProductivityQuery(const RecordChoice& c, const db::Dialect& d);
// The printed title, and the detail of "Gravando na tabela !" when the query fails.
QString recordTitle(RecordVariant v);
QString recordFailureDetail(RecordVariant v);
// TFRMREIMPPRODUTIVIDADECADASTRO, TFRMREIMPPRODUTIVIDADEIMPORTACAO, TFRMREIMPPRODTRACDESC.
std::unique_ptr<report::Report> recordLayout(RecordVariant v, const QString& firstText, const QString& lastText);
// Printed also when empty. Throws db::DbError.
report::Document recordDocument(db::Connection& c, const RecordChoice& choice, const QString& firstText, const QString& lastText);

} // namespace qv::reports
