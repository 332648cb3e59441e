/*
 * Counts bookings per class and member over a period and lays the counts out for printing.
 * CONSULTAFREQUENCIA returns rows sorted by start time and class; TFRMIMPFREQUENCIAAULAS builds
 * the layout, which groups them by class code, and has attendanceLines fill in the member columns.
 * Query and layout meet through column names such as CODIGO_AULA and Frequencia, so a renamed
 * column must change on both sides.
 */
#include "classes/bookingsreport.h"
#include "classes/utf8.h"

#include "core/globals.h"
#include "platform/report/listing.h"

namespace qv::classes {

// A member's line is split by who made the booking: three bookings in class 05 by one user give
// one row with 3, but two by one user and one by another give rows of 2 and 1. Bookings whose
// class is not in AulasColetivas drop out through the join.
db::Query CONSULTAFREQUENCIA(
    db::Connection& classes, const QString& classCode, const QDate& first, const QDate& last, bool byName)
{
    const bool oneClass = classCode != QLatin1String("99");
    // Grouped as the layout reads them: start time, class, then number or name first.
    const QString groups = byName
        ? s("B.HORA_INICIAL, A.CODIGO_AULA, A.DESCRICAO_AULA, A.ALUNO, A.MATRICULA, A.FUNCIONARIO, A.USUARIO, A.RECEPCIONISTA")
        : s("B.HORA_INICIAL, A.CODIGO_AULA, A.DESCRICAO_AULA, A.MATRICULA, A.ALUNO, A.FUNCIONARIO, A.USUARIO, A.RECEPCIONISTA");
    QString sql = s("SELECT B.HORA_INICIAL, A.CODIGO_AULA, A.DESCRICAO_AULA, A.MATRICULA, A.ALUNO, A.FUNCIONARIO, A.USUARIO, "
                    "A.RECEPCIONISTA, COUNT(A.MATRICULA) AS Frequencia FROM FrequenciaAula A, AulasColetivas B WHERE ");
    if (oneClass)
        sql += s("(A.CODIGO_AULA = :JAULA) AND ");
    sql += s("(A.DATA >= :JDATA_INICIAL) AND (A.DATA <= :JDATA_FINAL) AND (A.Cliente = :JCLIENTE) "
             "AND (A.CODIGO_AULA = B.CODIGO) AND (B.Cliente = A.Cliente) GROUP BY ")
        + groups + s(" ORDER BY ") + groups;
    db::Query q(classes, sql);
    // The statement has :JAULA only when oneClass added it, so the bind follows the same test.
    if (oneClass)
        q.bind(s(":JAULA"), classCode);
    q.bind(s(":JDATA_INICIAL"), first).bind(s(":JDATA_FINAL"), last).bind(s(":JCLIENTE"), double(globals().NUMERO_CLIENTE));
    q.setStreaming(true);
    q.exec();
    return q;
}

void attendanceLines(report::Report& r, report::Group& group, report::Band& head, bool perReceptionist, const QString& totalLabel)
{
    const QString userCaption = perReceptionist ? s("Operador") : s("Usuário");
    const QString userField = perReceptionist ? s("RECEPCIONISTA") : s("USUARIO");
    head.label(0, 9, 25, 5, s("Matrícula")).bold();
    head.label(27, 9, 90, 5, s("Nome")).bold();
    head.label(120, 9, 25, 5, userCaption).bold();
    head.label(150, 9, 30, 5, s("Frequência")).bold().right();
    head.line(0, 15, r.width(), 15);
    // Each field repeats the left edge and width of its caption above, so a column has to be moved
    // in both places.
    report::Band& detail = r.detail(5);
    detail.field(0, 0, 25, 5, s("MATRICULA"));
    detail.field(27, 0, 90, 5, s("ALUNO"));
    detail.field(120, 0, 25, 5, userField);
    detail.field(150, 0, 30, 5, s("Frequencia")).right();
    report::Band& foot = group.footer(8);
    foot.line(0, 1, r.width(), 1);
    foot.label(0, 2, 80, 5, totalLabel).bold();
    foot.count(80, 2, 20, 5).mask(s("######0")).bold();
}

std::unique_ptr<report::Report> TFRMIMPFREQUENCIAAULAS(bool perReceptionist, const QString& first, const QString& last)
{
    auto r = std::make_unique<report::Report>(s("Relatório Frequência de Aula(s) Coletiva(s)"));
    r->heading(s("Relatório de Agenda de Aula(s) Coletiva(s)"));
    r->margins(10);
    report::listingPage(*r, first, last);
    report::Group& g = r->group(s("CODIGO_AULA"));
    // 16 high to hold the class line at 1, the captions attendanceLines puts at 9 and its rule at
    // 15.
    report::Band& head = g.header(16);
    head.label(0, 1, 12, 5, s("Aula")).bold();
    head.field(12, 1, 80, 5, s("DESCRICAO_AULA"));
    head.label(95, 1, 12, 5, s("Prof.")).bold();
    head.field(107, 1, 60, 5, s("FUNCIONARIO"));
    head.field(170, 1, 20, 5, s("HORA_INICIAL")).time(s("hh:mm"));
    attendanceLines(*r, g, head, perReceptionist, s("Total de Aluno(s) por Aula Coletiva: "));
    return r;
}

} // namespace qv::classes
