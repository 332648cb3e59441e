/*
 * Builds the queries and page layouts of two evaluation reports. The booked one joins a booking
 * table with members and evaluators in one database and groups the rows by day. The done one reads
 * the evaluation program's database, groups by evaluator and then by day, and fetches each
 * member's name from the main database while the rows are laid out. Each ORDER BY follows the
 * groups of its layout, so that the rows of one group arrive together; change them as a pair.
 */
#include "reports/evaluations.h"

#include "members/membernumbers.h"
#include "platform/report/listing.h"
#include "platform/report/report.h"
#include "platform/reportwindow/reportwindow.h"

namespace qv::reports {
namespace {

QString s(const char* text)
{
    // The captions hold accented letters written as UTF-8; read as Latin-1, each of them would
    // become two characters.
    return QString::fromUtf8(text);
}

struct KindDef {
    const char* table;
    const char* title;
};

const KindDef& kindDef(EvaluationKind kind)
{
    // The enum's value is the index, so the entries must stay in EvaluationKind's order. A value
    // out of range is clamped: 5 gives the third entry and -1 the first.
    static const KindDef defs[] = {
        { "AgendadoMedica", "Relatório de Avaliação Médica Agendada" },
        { "AgendadoFuncional", "Relatório de Avaliação Funcional Agendada" },
        { "AgendadoNutricionista", "Relatório de Avaliação Nutricional Agendada" },
    };
    return defs[qBound(0, int(kind), 2)];
}

// A rule, the label and the number of rows of the band's scope.
void evaluationCountLine(report::Band& band, const QString& label, double width)
{
    band.line(0, 0.3, width, 0.3);
    band.label(0, 1, 60, 5, label).bold();
    band.count(60, 1, 20, 5).mask(QStringLiteral("######0")).right().bold();
}

// A group per day of a date column.
report::Group& dayGroup(report::Report& r, const QString& column)
{
    // The key is the date alone, so bookings at 08:00 and 14:30 of one day fall into one group.
    report::Group& g = r.group(column, [column](const report::Row& row) { return row.date(column).toString(Qt::ISODate); });
    g.header(6).field(0, 0.5, 24, 5, column).date().bold();
    return g;
}

} // namespace

// ---------------------------------------------------------------- booked

BuiltQuery RELATORIO_AGENDADO(EvaluationKind kind, const QDate& first, const QDate& last, const db::Dialect& d)
{
    // A table name cannot be a bound parameter, so it is put into the text; it comes from the
    // fixed list in kindDef(), not from input.
    BuiltQuery q;
    // Each column once: the booking's own, the member's name and the evaluator's.
    q.sql = QStringLiteral("SELECT A.MATRICULA, A.DATA, A.HORA, A.AVALIADOR, A.OPERADOR, A.USUARIO, A.RECEPCIONISTA, "
                           "B.NOME, C.NOME AS PROFESSOR FROM %1 A, ALUNOS B, FUNCIONARIOS C")
                .arg(QString::fromLatin1(kindDef(kind).table));
    // The tables are listed with commas, so the two equalities are the whole join. Without one of
    // them, each booking would be paired with every row of that table.
    db::Conditions where;
    where.add(d.dayRange(QStringLiteral("A.DATA"), QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL")));
    where.add(QStringLiteral("A.AVALIADOR = C.MATRICULA"));
    where.add(QStringLiteral("A.MATRICULA = B.MATRICULA"));
    q.sql += where.sql() + QStringLiteral(" ORDER BY A.DATA, A.HORA");
    // The end is bound as the day after the last one, so that hours within the last day are
    // covered: a period of 1 to 31 March binds 1 March and 1 April.
    q.params = { { QStringLiteral(":MINICIAL"), first }, { QStringLiteral(":MFINAL"), last.addDays(1) } };
    return q;
}

QString bookedTitle(EvaluationKind kind)
{
    return s(kindDef(kind).title);
}

std::unique_ptr<report::Report> bookedLayout(EvaluationKind kind, const QString& firstText, const QString& lastText)
{
    auto r = std::make_unique<report::Report>(bookedTitle(kind));
    r->portrait();
    report::listingPage(*r, firstText, lastText);
    const double w = r->width();
    report::Band& heads = r->columnHeader(8);
    heads.label(0, 1, 28, 5, s("Data Avaliação")).bold();
    heads.label(30, 1, 12, 5, s("Hora")).bold();
    heads.label(44, 1, 90, 5, s("Matricula             Nome")).bold();
    heads.label(130, 1, 40, 5, s("Avaliador")).bold();
    heads.label(w - 14, 1, 14, 5, s("Op/Us")).bold();
    heads.line(0, 7.5, w, 7.5);
    report::Group& day = dayGroup(*r, QStringLiteral("DATA"));
    report::Band& detail = r->detail(5);
    detail.field(30, 0, 12, 5, QStringLiteral("HORA"));
    detail.field(44, 0, 24, 5, QStringLiteral("MATRICULA"));
    detail.field(70, 0, 58, 5, QStringLiteral("NOME"));
    // The width takes what the page leaves: from 130 it ends at w - 16, two units before the last
    // column at w - 14. The field name is the alias the query gives the evaluator's name.
    detail.field(130, 0, w - 146, 5, QStringLiteral("PROFESSOR"));
    detail.expr(w - 14, 0, 14, 5, report::opUsColumn().text);
    evaluationCountLine(day.footer(7), s("Total da Data :"), w);
    evaluationCountLine(r->summary(8), s("Total do Período :"), w);
    return r;
}

report::Document bookedDocument(db::Connection& c, EvaluationKind kind, const QDate& first, const QDate& last,
    const QString& firstText, const QString& lastText)
{
    db::Query q = RELATORIO_AGENDADO(kind, first, last, c.dialect()).query(c);
    const auto layout = bookedLayout(kind, firstText, lastText);
    // The third argument asks for a document even without rows, which is why the result can be
    // dereferenced unchecked. A call without it could return none.
    return *reportwindow::layoutRows(*layout, q, true);
}

// ---------------------------------------------------------------- done

QStringList evaluatorItems(db::Connection& evaluations)
{
    db::Query q(evaluations, QStringLiteral("SELECT CODIGO, NOME FROM USUARIOS ORDER BY CODIGO"));
    q.exec();
    // The entry for everyone stands first, so index 0 of the list means no filter on the
    // evaluator.
    QStringList items { kAllEvaluators };
    while (q.next())
        items << q.value(0).toString() + QStringLiteral(" - ") + q.value(1).toString();
    return items;
}

BuiltQuery RELATORIO_AVALIACAO(const QDate& first, const QDate& last, const QString& evaluator, const db::Dialect& d)
{
    BuiltQuery q;
    q.sql = QStringLiteral("SELECT A.MATRICULA, A.DATAEXAME, A.USUARIO, C.NOME FROM AVALIACAO A, USUARIOS C");
    db::Conditions where;
    where.add(d.dayRange(QStringLiteral("A.DATAEXAME"), QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL")));
    where.add(QStringLiteral("A.USUARIO = C.CODIGO"));
    q.params = { { QStringLiteral(":MINICIAL"), first }, { QStringLiteral(":MFINAL"), last.addDays(1) } };
    if (evaluator != kAllEvaluators) {
        where.add(QStringLiteral("A.USUARIO = :MAVAL"));
        // Relies on the form evaluatorItems() gives an item, with the code in front: "07 - NOME"
        // binds "07". A change to that form must be made here too.
        q.params.append({ QStringLiteral(":MAVAL"), evaluator.left(2) });
    }
    q.sql += where.sql() + QStringLiteral(" ORDER BY A.USUARIO, A.DATAEXAME, A.MATRICULA");
    return q;
}

std::optional<QString> EvaluatedMemberNames::storedNumber(const QString& number)
{
    const QString t = number.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Compares with '0' to '9' because QChar::isDigit() would also accept the digits of other
    // scripts.
    for (const QChar ch : t)
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
    qsizetype zeros = 0;
    // Stops before the last character, so "000" becomes "0" and not an empty text.
    while (zeros < t.size() - 1 && t.at(zeros) == u'0')
        ++zeros;
    const QString digits = t.mid(zeros);
    // Measured after the leading zeros are gone: "000000004567" has twelve characters but counts
    // as four and is accepted.
    if (digits.size() > members::kMemberNumberWidth)
        return std::nullopt;
    return members::padMemberNumber(digits);
}

// Answers from known_ where it can and queries the main database otherwise. The key is the stored
// form, so "123" and "0123" share one look-up. A number without a member is remembered as
// "Excluido" too, so it is not queried again.
QString EvaluatedMemberNames::nameOf(const QString& number)
{
    static const QString gone = QStringLiteral("Excluido");
    const auto stored = storedNumber(number);
    if (!stored)
        return gone;
    if (const auto it = known_.constFind(*stored); it != known_.constEnd())
        return *it;
    QVariant name;
    try {
        name = c_.scalar(QStringLiteral("SELECT NOME FROM ALUNOS WHERE MATRICULA = :MATRICULA"),
            { { QStringLiteral(":MATRICULA"), *stored } });
    } catch (const db::DbError&) {
        // Both databases throw the same error type; this flag lets the caller tell whose error it
        // caught. It is never set back, and the failed number is not remembered.
        failed_ = true;
        throw;
    }
    const QString text = name.isValid() ? name.toString() : gone;
    known_.insert(*stored, text);
    return text;
}

std::unique_ptr<report::Report> doneLayout(EvaluatedMemberNames& names, const QString& firstText, const QString& lastText)
{
    auto r = std::make_unique<report::Report>(s("Avaliações Feitas"));
    r->portrait();
    report::listingPage(*r, firstText, lastText);
    const double w = r->width();
    report::Band& heads = r->columnHeader(8);
    heads.label(0, 1, 26, 5, s("Avaliação")).bold();
    heads.label(28, 1, 24, 5, s("Data")).bold();
    heads.label(54, 1, 14, 5, s("Hora")).bold();
    heads.label(70, 1, 100, 5, s("Matricula             Nome")).bold();
    heads.line(0, 7.5, w, 7.5);
    report::Group& evaluator = r->group(QStringLiteral("USUARIO"));
    report::Band& who = evaluator.header(7);
    who.field(0, 1, 10, 5, QStringLiteral("USUARIO")).bold();
    who.field(12, 1, 80, 5, QStringLiteral("NOME")).bold();
    // The key holds the evaluator as well as the date. If evaluator 01 ends on the same day
    // evaluator 02 begins with, the date alone would not change between them; "01|" and "02|" in
    // front make the day start again with its own header and count.
    report::Group& day = r->group(QStringLiteral("DATAEXAME"), [](const report::Row& row) {
        return row.text(QStringLiteral("USUARIO")) + u'|' + row.date(QStringLiteral("DATAEXAME")).toString(Qt::ISODate);
    });
    day.header(6).field(28, 0.5, 24, 5, QStringLiteral("DATAEXAME")).date().bold();
    report::Band& detail = r->detail(5);
    detail.field(70, 0, 26, 5, QStringLiteral("MATRICULA"));
    // The look-up runs while rows are laid out, so a database error can come out of layoutRows().
    // The lambda keeps a reference, so names must outlive the layout.
    detail.expr(
        98, 0, w - 98, 5, [&names](const report::Context& x) { return names.nameOf(x.text(QStringLiteral("MATRICULA"))); });
    evaluationCountLine(day.footer(7), s("Total de Alunos :"), w);
    evaluationCountLine(evaluator.footer(7), s("Total Geral de Alunos :"), w);
    evaluationCountLine(r->summary(8), s("Total do Período :"), w);
    return r;
}

std::optional<report::Document> doneDocument(
    db::Query& done, EvaluatedMemberNames& names, const QString& firstText, const QString& lastText)
{
    const auto layout = doneLayout(names, firstText, lastText);
    return reportwindow::layoutRows(*layout, done);
}

} // namespace qv::reports
