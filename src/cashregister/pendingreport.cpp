/*
 * Supplies the query and the page layout for a listing of members whose debt is above zero. The
 * two halves meet only through column names: the layout's fields ask for MATRICULA, PENDENCIA and
 * the others exactly as the query selects them, so a column renamed in one must be renamed in the
 * other. Filtering and sorting happen in the SQL alone; the layout takes no filter.
 */
#include "cashregister/pendingreport.h"

#include "platform/report/listing.h"

namespace qv::cashregister {
namespace {

const QColor kRule(0x00, 0x00, 0x80);
const QString kAmountMask = QStringLiteral("R$###,###,##0.00");

} // namespace

// With debt rows 12 and 15 on the member's debt date, MAX picks 15 and that row gives the
// description. With no such row the subquery yields NULL, and the left join keeps the member with
// those columns empty.
QString pendingReportSql(const db::Dialect& d, const PendingFilter& f)
{
    // A member is listed once even when several debt rows share the debt's
    // date, and also when none does.
    QString sql
        = QStringLiteral("SELECT A.MATRICULA, A.NOME, A.PENDENCIA, A.DATA_PENDENCIA, B.DESCRICAO, B.RECEPCIONISTA, B.USUARIO "
                         "FROM ALUNOS A LEFT JOIN PENDENCIA B ON B.ID = "
                         "(SELECT MAX(C.ID) FROM PENDENCIA C WHERE C.MATRICULA = A.MATRICULA AND C.DATA = A.DATA_PENDENCIA) "
                         "WHERE (%1)")
              .arg(d.rare(QStringLiteral("A.PENDENCIA > 0")));
    // Sex All adds no condition, so a member whose SEXO is NULL shows up only there.
    if (f.sex == PendingFilter::Sex::Male)
        sql += QStringLiteral(" AND (A.SEXO = 'M')");
    else if (f.sex == PendingFilter::Sex::Female)
        sql += QStringLiteral(" AND (A.SEXO = 'F')");
    if (f.status == PendingFilter::Status::Active)
        sql += QStringLiteral(" AND (A.SAIDA IS NULL)");
    else if (f.status == PendingFilter::Status::Inactive)
        sql += QStringLiteral(" AND (A.SAIDA IS NOT NULL)");
    sql += f.byName ? QStringLiteral(" ORDER BY A.NOME, A.MATRICULA") : QStringLiteral(" ORDER BY A.MATRICULA");
    return sql;
}

std::unique_ptr<report::Report> TFRMREIMPPENDENCIARECEBIMENTOS()
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Relatório de Pendência de Recebimentos"));
    r->landscape().margins(10);
    report::listingPage(*r, QString());
    report::Band& detail = report::listingColumns(*r,
        { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA"), 22, Qt::AlignLeft },
            { QStringLiteral("Nome"), QStringLiteral("NOME"), 80, Qt::AlignLeft },
            { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO"), 70, Qt::AlignLeft },
            { QStringLiteral("Valor"), QStringLiteral("PENDENCIA"), 35, Qt::AlignRight, kAmountMask },
            { QStringLiteral("Data"), QStringLiteral("DATA_PENDENCIA"), 25, Qt::AlignHCenter, {}, true } });
    // Receptionist and user side by side under one head.
    const double x = 22 + 80 + 70 + 35 + 25 + 4 * 2 + 2;
    report::Band& heads = r->columnHeader(7);
    // x comes to 242: the five column widths, four gaps of 2 between them and one more before this
    // pair.
    heads.label(x, 1, 20, 5, QStringLiteral("Op./Us.")).bold();
    heads.line(0, 0.2, r->width(), 0.2).pen(0.2, kRule);
    detail.field(x, 0, 8, 5, QStringLiteral("RECEPCIONISTA"));
    detail.field(x + 9, 0, 8, 5, QStringLiteral("USUARIO"));

    report::Band& summary = r->summary(8);
    summary.line(0, 0.5, r->width(), 0.5).pen(0.2, kRule);
    summary.label(0, 2, 45, 5, QStringLiteral("Total de Pendência : ")).bold();
    summary.count(45, 2, 20, 5).mask(QStringLiteral("######0")).bold();
    // Starts at 178, past three columns and three gaps, which puts the total under the Valor
    // column.
    summary.sum(22 + 80 + 70 + 3 * 2, 2, 35, 5, QStringLiteral("PENDENCIA"))
        .mask(QStringLiteral("R$ ###,###,##0.00"))
        .right()
        .bold();
    return r;
}

} // namespace qv::cashregister
