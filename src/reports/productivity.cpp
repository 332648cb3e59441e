/*
 * Builds the SQL and the printed pages of two families of staff reports: receipts with their
 * commissions, and registrations, imports and locks. A choice goes to a query builder, which
 * returns the SQL with its bound values; the query runs on the connection and its rows are laid
 * out by a report made separately. SQL and layout meet through column names such as CODIGO and
 * FUNCIONARIO, so an alias changed in one has to change in the other. Two fixed tables hold what
 * differs between the kinds of receipt and between the record variants.
 */
#include "reports/productivity.h"

#include "platform/report/listing.h"
#include "platform/report/report.h"
#include "platform/reportwindow/reportwindow.h"

namespace qv::reports {
namespace {

// Shared by the commission of a detail row and the sums below it, so both print alike.
const QString kProductivityMoneyMask = QStringLiteral("R$ ###,###,###,##0.00");

// The table both query builders join as B. Either one has to offer CODIGO and NOME, which the
// queries select for the group header.
QString staffTable(bool receptionists)
{
    return receptionists ? QStringLiteral("OPERADORES") : QStringLiteral("USUARIOS");
}

// The two characters of a chosen staff text; none for every one.
std::optional<QString> staffCode(const QString& staff)
{
    if (staff == kAllStaff)
        return std::nullopt;
    return staff.left(2);
}

// "Funcionário:" with the code and the name, the header of a person's group.
report::Group& staffGroup(report::Report& r)
{
    // Groups on the code, not the name, so two people with the same name stay apart. The queries
    // sort by CODIGO first to keep a person's rows together.
    report::Group& g = r.group(QStringLiteral("CODIGO"));
    report::Band& h = g.header(7);
    h.label(0, 1, 26, 5, QStringLiteral("Funcionário:")).bold();
    h.field(26, 1, 8, 5, QStringLiteral("CODIGO")).bold();
    h.field(36, 1, 100, 5, QStringLiteral("FUNCIONARIO")).bold();
    return g;
}

// A totals line: the label, the count of its scope and, when given, the sum of a total.
void totalsLine(report::Band& band, const QString& label, double width, const QString& sum = QString())
{
    // The sum sits in the last 45 units of the width, the same place as the commission column of
    // the receipt rows. The record reports pass no sum and print the count alone.
    band.line(0, 0.3, width, 0.3);
    band.label(0, 1, 80, 5, label).bold();
    band.count(80, 1, 20, 5).mask(report::kCountMask).right().bold();
    if (!sum.isEmpty())
        band.sum(width - 45, 1, 45, 5, sum).mask(kProductivityMoneyMask).right().bold();
}

} // namespace

// A choice names its kinds by their position here, and the window creates its check boxes by
// walking this same list, so a new or moved entry shifts both together. Each suffix has to be
// unique, because it becomes part of the parameter names in one combined statement.
const QList<ReceiptKind>& receiptKinds()
{
    // Monthly fees and plans share the RECEB table, and these two conditions tell them apart. Plan
    // and plan renewal use the same condition and differ in the commission column: with both
    // chosen, a plan receipt is listed twice, once with each commission.
    static const QString member = QStringLiteral("NULLIF(C.MODALIDADE, '') IS NOT NULL");
    // An empty code is no code: a plan row with an empty fee would be a fee too.
    static const QString plan = QStringLiteral("NULLIF(C.PLANO, '') IS NOT NULL");
    static const QList<ReceiptKind> kinds = {
        { "CBMATRICULA", "Matrícula", "MATRICULA", "DATA_PAGTO", "COMISSAO_MATRICULA", false, {}, "MATRICULA" },
        { "CBMEDICA", "Avaliação Médica", "MEDICA", "DATA_PAGTO", "COMISSAO_MEDICA", false, {}, "MEDICA" },
        { "CBFUNCIONAL", "Avaliação Funcional", "FUNCIONAL", "DATA_PAGTO", "COMISSAO_FUNCIONAL", false, {}, "FUNCIONAL" },
        { "CBREAVALIACAO", "Reavaliação Funcional", "REAVALIACAOFUNCIONAL", "DATA_PAGTO", "COMISSAO_REAVALIACAO", false, {},
            "REAVALIACAOFUNCIONAL" },
        { "CBNUTRICIONAL", "Avaliação Nutricional", "NUTRICIONISTA", "DATA_PAGTO", "COMISSAO_NUTRICIONAL", false, {},
            "NUTRICIONISTA" },
        { "CBMENSALIDADE", "Mensalidade", "RECEB", "DATA", "COMISSAO_MENSAL_PLANO", false, member, "MENSAL" },
        { "CBPLANO", "Plano", "RECEB", "DATA", "COMISSAO_MENSAL_PLANO", true, plan, "PLANO" },
        { "CBRENOVACAOPLANO", "Renovação de Plano", "RECEB", "DATA", "COMISSAO_RENOVACAO_PLANO", true, plan, "RENOVACAO_PLANO" },
        { "CBARMARIO", "Armário", "RECEBARMARIO", "DATA", "COMISSAO_ARMARIO", true, {}, "ARAMRIO" },
        { "CBOUTROSRECEB", "Outros Recebimentos", "OUTROSRECEB", "DATA", "COMISSAO_OUTROS_RECEB", true, {}, "OUTROS_RECEB" },
        { "CBSHOP", "Shop", "VENDAS", "DATA_VENDA", "COMISSAO_SHOP", true, {}, "SHOP" },
    };
    return kinds;
}

// Writes one SELECT per chosen kind and joins them with UNION ALL, so equal rows from different
// kinds all stay. At least one kind is needed, as an empty list would leave nothing between the
// parentheses; the window refuses that case before it gets here. Each entry of c.kinds must be a
// valid index into receiptKinds() and appear once, since a repeat would bind the same parameter
// names again.
BuiltQuery RELATORIO_PRODUTIVIDADE(const ReceiptProductivityChoice& c, const db::Dialect& d)
{
    BuiltQuery q;
    const QString codeColumn = c.receptionists ? QStringLiteral("RECEPCIONISTA") : QStringLiteral("USUARIO");
    // Whose code earns the credit: with receptionists and byRegistrar both set this is
    // A.RECEPCIONISTA, from the member row; with neither it is C.USUARIO, from the receipt row.
    const QString owner = (c.byRegistrar ? QStringLiteral("A.") : QStringLiteral("C.")) + codeColumn;
    const auto code = staffCode(c.staff);
    QStringList selects;
    for (int i : c.kinds) {
        const ReceiptKind& k = receiptKinds().at(i);
        // Every branch has its own parameters, for example :MINICIAL_SHOP and :MFINAL_SHOP,
        // although the dates bound to them are the same.
        const QString from = QStringLiteral(":MINICIAL_") + k.suffix;
        const QString to = QStringLiteral(":MFINAL_") + k.suffix;
        // The branches have to select the same columns in the same order for the union, so each
        // kind's own date and commission columns are renamed to DATA and VALOR_COMISSAO. DISTINCT
        // compares the whole selected row, NUMEROSEQUENCIAL included.
        QString s = QStringLiteral(
            "SELECT %1A.MATRICULA, A.NOME, B.CODIGO, B.NOME AS FUNCIONARIO, C.%2 AS DATA, C.%3 AS VALOR_COMISSAO,"
            " C.NUMEROSEQUENCIAL FROM ALUNOS A, %4 B, %5 C WHERE (C.MATRICULA = A.MATRICULA) AND ")
                        .arg(k.distinct ? QStringLiteral("DISTINCT ") : QString(), k.dateColumn, k.commission,
                            staffTable(c.receptionists), k.table);
        if (!k.condition.isEmpty())
            s += u'(' + k.condition + QStringLiteral(") AND ");
        // The join to B is an inner one: a receipt whose staff code is not in the chosen staff
        // table drops out of the report.
        s += u'(' + d.dayRange(QStringLiteral("C.") + k.dateColumn, from, to) + QStringLiteral(") AND ") + owner
            + QStringLiteral(" = B.CODIGO");
        q.params.append({ from, c.first });
        // The upper bound is the day after the last one: for 1 to 31 March, 1 April is bound.
        q.params.append({ to, c.last.addDays(1) });
        // Condition and parameter are added together, so the SQL never names a :MFUNC_ that has no
        // value.
        if (code) {
            s += QStringLiteral(" AND ") + owner + QStringLiteral(" = :MFUNC_") + k.suffix;
            q.params.append({ QStringLiteral(":MFUNC_") + k.suffix, *code });
        }
        selects << s;
    }
    // Ordered by the union's output columns, which both engines name alike
    // only from outside it.
    const QString orders[]
        = { QStringLiteral(" ORDER BY CODIGO, DATA, NUMEROSEQUENCIAL"), QStringLiteral(" ORDER BY CODIGO, MATRICULA, DATA"),
              QStringLiteral(" ORDER BY CODIGO, %1, DATA").arg(d.nameOrder(QStringLiteral("NOME"))) };
    // The three orders all begin with CODIGO, which the person's group depends on. The index is
    // clamped: -1 sorts like 0, and 5 like 2.
    q.sql = QStringLiteral("SELECT * FROM (") + selects.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") U")
        + orders[qBound(0, c.order, 2)];
    return q;
}

// Draws columns by the names that RELATORIO_PRODUTIVIDADE gives them and reads no data itself.
std::unique_ptr<report::Report> receiptProductivityLayout(const QString& firstText, const QString& lastText)
{
    auto r = std::make_unique<report::Report>(QStringLiteral("Relatório de Produtividade de Recebimento"));
    report::listingPage(*r, firstText, lastText);
    const double w = r->width();
    // Names the column that the person's footer and the final summary both add up.
    r->total(QStringLiteral("VALOR_COMISSAO"));
    report::Band& heads = r->columnHeader(12);
    heads.label(0, 1, 24, 5, QStringLiteral("Data")).bold();
    heads.label(0, 6, 24, 5, QStringLiteral("Pagamento")).bold();
    heads.label(28, 6, 120, 5, QStringLiteral("Matricula             Nome")).bold();
    heads.label(w - 45, 6, 45, 5, QStringLiteral("Comissão")).right().bold();
    heads.line(0, 11.5, w, 11.5);
    report::Group& g = staffGroup(*r);
    report::Band& detail = r->detail(5);
    detail.field(0, 0, 24, 5, QStringLiteral("DATA")).date();
    detail.field(28, 0, 26, 5, QStringLiteral("MATRICULA"));
    detail.field(56, 0, 90, 5, QStringLiteral("NOME"));
    detail.field(w - 45, 0, 45, 5, QStringLiteral("VALOR_COMISSAO")).mask(kProductivityMoneyMask).right();
    totalsLine(g.footer(7), QStringLiteral("Total de Alunos por Funcionário:"), w, QStringLiteral("VALOR_COMISSAO"));
    totalsLine(r->summary(8), QStringLiteral("Total do Período :"), w, QStringLiteral("VALOR_COMISSAO"));
    return r;
}

// The rows are read through the layout while the query object is still in scope. No value comes
// back when there are no rows, and a database error passes on to the caller.
std::optional<report::Document> receiptProductivityDocument(
    db::Connection& c, const ReceiptProductivityChoice& choice, const QString& firstText, const QString& lastText)
{
    db::Query q = RELATORIO_PRODUTIVIDADE(choice, c.dialect()).query(c);
    const auto layout = receiptProductivityLayout(firstText, lastText);
    return reportwindow::layoutRows(*layout, q);
}

// ---------------------------------------------------------------- records

namespace {

// What sets one record variant apart, as pieces of SQL plus its texts. The pieces rely on fixed
// aliases: A for the person, B for the staff table and C for the lock history.
struct RecordVariantDef {
    QString select; // the columns after SELECT
    QString source; // A, and C for the locks
    QString period; // the column the period bounds
    QString users, receptionists; // the staff column
    QString condition; // users' extra condition; receptionists' below
    QString receptionistCondition;
    QString groupColumn; // the day column of the inner group
    QString title;
    QString failure;
};

// Looks the variant up by its enum value, so the rows of defs must stay in the order of
// RecordVariant; a value inserted in the enum needs its row at the same place. The two import
// variants share the date of inclusion but credit different staff: one the registering columns,
// the other the _IMPORTA columns.
const RecordVariantDef& variantDef(RecordVariant v)
{
    static const QString people = QStringLiteral("A.MATRICULA, A.NOME, %1 AS DATA, B.CODIGO, B.NOME AS FUNCIONARIO");
    static const QString locks
        = QStringLiteral("A.MATRICULA, A.NOME, C.TRANCAMENTO, C.LIBERADO, B.CODIGO, B.NOME AS FUNCIONARIO");
    static const QString staffDetail = QStringLiteral("Usuários/Operadores");
    static const QString importDetail = QStringLiteral("Importação de Visitantes");
    static const QString members = QStringLiteral("Relatório de Produtividade - Cadastro de Alunos");
    static const RecordVariantDef defs[] = {
        { people.arg(QStringLiteral("A.DATA_CADASTRADO")), QStringLiteral("VISITANTES A"), QStringLiteral("A.DATA_CADASTRADO"),
            QStringLiteral("A.USUARIO"), QStringLiteral("A.RECEPCIONISTA"), {}, {}, QStringLiteral("DATA"),
            QStringLiteral("Relatório de Produtividade - Cadastro de Visitantes"), staffDetail },
        { people.arg(QStringLiteral("A.DATA_CADASTRADO")), QStringLiteral("ALUNOS A"), QStringLiteral("A.DATA_CADASTRADO"),
            QStringLiteral("A.USUARIO"), QStringLiteral("A.RECEPCIONISTA"), QStringLiteral("%1 = %2"), QStringLiteral("%1 = %2"),
            QStringLiteral("DATA"), members, staffDetail },
        { people.arg(QStringLiteral("A.DATA_CADASTRADO")), QStringLiteral("ALUNOS A"), QStringLiteral("A.DATA_CADASTRADO"),
            QStringLiteral("A.USUARIO"), QStringLiteral("A.RECEPCIONISTA"), QStringLiteral("%1 <> %2"),
            QStringLiteral("%1 <> %2"), QStringLiteral("DATA"), members, staffDetail },
        { people.arg(QStringLiteral("A.DATA_INCLUSAO")), QStringLiteral("ALUNOS A"), QStringLiteral("A.DATA_INCLUSAO"),
            QStringLiteral("A.USUARIO"), QStringLiteral("A.RECEPCIONISTA"), QStringLiteral("A.USUARIO_IMPORTA <> ''"),
            QStringLiteral("A.RECEPCIONISTA_IMPORTA <> ''"), QStringLiteral("DATA"),
            QStringLiteral("Relatório de Produtividade - Importação de Visitantes"), importDetail },
        { people.arg(QStringLiteral("A.DATA_INCLUSAO")), QStringLiteral("ALUNOS A"), QStringLiteral("A.DATA_INCLUSAO"),
            QStringLiteral("A.USUARIO_IMPORTA"), QStringLiteral("A.RECEPCIONISTA_IMPORTA"), {}, {}, QStringLiteral("DATA"),
            QStringLiteral("Relatório de Produtividade - Importação de Visitantes - Cadastro"), importDetail },
        { locks, QStringLiteral("ALUNOS A"), QStringLiteral("C.TRANCAMENTO"), QStringLiteral("C.USUARIO_TRANCADO"),
            QStringLiteral("C.RECEPCIONISTA_TRANCADO"), {}, {}, QStringLiteral("TRANCAMENTO"),
            QStringLiteral("Relatório de Produtividade - Trancamento"), staffDetail },
        { locks, QStringLiteral("ALUNOS A"), QStringLiteral("C.LIBERADO"), QStringLiteral("C.USUARIO_LIBERADO"),
            QStringLiteral("C.RECEPCIONISTA_LIBERADO"), {}, {}, QStringLiteral("LIBERADO"),
            QStringLiteral("Relatório de Produtividade - Destrancamento"), staffDetail },
    };
    return defs[int(v)];
}

// Locks and unlocks read a second table, with one row per lock, so a member locked twice in the
// period appears twice.
bool isLock(RecordVariant v)
{
    return v == RecordVariant::Locks || v == RecordVariant::Unlocks;
}

} // namespace

// Puts the variant's pieces together as one SELECT whose conditions are gathered first and
// appended at the end. The period column serves twice, as the filter and as the sort by day.
BuiltQuery recordProductivityQuery(const RecordChoice& c, const db::Dialect& d)
{
    const RecordVariantDef& v = variantDef(c.variant);
    const QString staffColumn = c.receptionists ? v.receptionists : v.users;
    BuiltQuery q;
    q.sql = QStringLiteral("SELECT %1 FROM %2, %3 B").arg(v.select, v.source, staffTable(c.receptionists));
    db::Conditions where;
    if (isLock(c.variant)) {
        // Has to be added before the conditions are appended, because it extends the FROM list
        // that C's columns come from.
        q.sql += QStringLiteral(", HistoricoTrancamento C");
        where.add(QStringLiteral("C.MATRICULA = A.MATRICULA"));
    }
    where.add(d.dayRange(v.period, QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL")));
    // An extra condition containing %1 is a template for the two dates: %1 becomes the day of
    // inclusion and %2 the day of registration. Equal days make a new member, different days a
    // returning one. Other conditions go in unchanged, and an empty one adds nothing.
    const QString extra = c.receptionists ? v.receptionistCondition : v.condition;
    if (extra.contains(QLatin1String("%1")))
        // New or returning: the two days compared, not their times.
        where.add(extra.arg(d.dateOf(QStringLiteral("A.DATA_INCLUSAO")), d.dateOf(QStringLiteral("A.DATA_CADASTRADO"))));
    else if (!extra.isEmpty())
        where.add(extra);
    where.add(staffColumn + QStringLiteral(" = B.CODIGO"));
    q.params = { { QStringLiteral(":MINICIAL"), c.first }, { QStringLiteral(":MFINAL"), c.last.addDays(1) } };
    if (const auto code = staffCode(c.staff)) {
        where.add(staffColumn + QStringLiteral(" = :MFUNC"));
        q.params.append({ QStringLiteral(":MFUNC"), *code });
    }
    // One group per person and, inside it, per day.
    q.sql += where.sql() + QStringLiteral(" ORDER BY B.CODIGO, %1, A.MATRICULA").arg(d.dateOf(v.period));
    return q;
}

QString recordTitle(RecordVariant v)
{
    return variantDef(v).title;
}
QString recordFailureDetail(RecordVariant v)
{
    return variantDef(v).failure;
}

// Nests a group per day inside the group per person, matching the sort of recordProductivityQuery.
// The date stands in the day's header, so the detail rows leave that column blank.
std::unique_ptr<report::Report> recordLayout(RecordVariant v, const QString& firstText, const QString& lastText)
{
    auto r = std::make_unique<report::Report>(recordTitle(v));
    report::listingPage(*r, firstText, lastText);
    const double w = r->width();
    report::Band& heads = r->columnHeader(12);
    heads.label(0, 1, 24, 5, QStringLiteral("Data")).bold();
    heads.label(0, 6, 24, 5, QStringLiteral("Inclusão")).bold();
    heads.label(28, 6, 120, 5, QStringLiteral("Matricula             Nome")).bold();
    heads.line(0, 11.5, w, 11.5);
    report::Group& person = staffGroup(*r);
    // Copied into the lambda below, because the layout is used after this function has returned.
    // The inner group's key is the ISO text of this column, such as 2024-03-05.
    const QString day = variantDef(v).groupColumn;
    report::Group& date
        = r->group(QStringLiteral("DIA"), [day](const report::Row& row) { return row.date(day).toString(Qt::ISODate); });
    date.header(6).field(0, 0.5, 24, 5, day).date().bold();
    report::Band& detail = r->detail(5);
    detail.field(28, 0, 26, 5, QStringLiteral("MATRICULA"));
    detail.field(56, 0, 120, 5, QStringLiteral("NOME"));
    // The same line closes all three levels: the day, the person and the whole period.
    totalsLine(date.footer(7), QStringLiteral("Total de Alunos por Data:"), w);
    totalsLine(person.footer(7), QStringLiteral("Total de Alunos por Funcionário:"), w);
    totalsLine(r->summary(8), QStringLiteral("Total do Período :"), w);
    return r;
}

report::Document recordDocument(db::Connection& c, const RecordChoice& choice, const QString& firstText, const QString& lastText)
{
    db::Query q = recordProductivityQuery(choice, c.dialect()).query(c);
    const auto layout = recordLayout(choice.variant, firstText, lastText);
    // The third argument asks for a document even without rows, and the result is dereferenced on
    // that ground.
    return *reportwindow::layoutRows(*layout, q, true);
}

} // namespace qv::reports
