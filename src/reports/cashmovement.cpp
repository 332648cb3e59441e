/*
 * Turns a choice of movement kind, period, member range, sex and order into one SQL query, and
 * describes the printed listing for its rows. movementDocument() joins the two halves: it runs the
 * query from movementQuery() and feeds the rows to the layout that movementLayout() builds for the
 * same kind. The numeric value of the kind indexes the names in kinds(), the builders in
 * movementQuery() and the layouts in layoutOf(), so these tables must stay in the same order. The
 * halves meet only through column names: a field used by a layout has to be selected by the
 * builder of that kind. Sort orders begin with the workstation and then follow the nesting of the
 * groups.
 */
#include "reports/cashmovement.h"

#include "platform/report/listing.h"
#include "platform/report/report.h"
#include "platform/reportwindow/reportwindow.h"

#include <array>

namespace qv::reports {

namespace {

const QString kCashMoneyMask = QStringLiteral("R$ #,##0.00");

// Built on the first call and then shared. The two dynamic activity entries must stay last,
// because kindCount() hides them by shortening the count. They carry the same third string as
// "Mensalidade", so that string cannot serve as a unique key.
const std::array<MovementKindInfo, 16>& kinds()
{
    static const std::array<MovementKindInfo, 16> k { {
        { QStringLiteral("Suprimento de Caixa"), QStringLiteral("Suprimento de Caixa"),
            QStringLiteral("TFRMREIMPMOVIMENTACAODECAIXA") },
        { QStringLiteral("Sangria de Caixa"), QStringLiteral("Sangria de Caixa"), QStringLiteral("TFRMREIMPSANGRIADECAIXA") },
        { QStringLiteral("Matrícula"), QStringLiteral("Matrícula"), QStringLiteral("TFRMREIMPMOVMATRICULA") },
        { QStringLiteral("Avaliação Médica"), QStringLiteral("Avaliação Médica"), QStringLiteral("TFRMREIMPMOVMEDICA") },
        { QStringLiteral("Avaliação Funcional"), QStringLiteral("Avaliação Funcional"), QStringLiteral("TFRMREIMPMOVFUNCIONAL") },
        { QStringLiteral("Reavaliação Funcional"), QStringLiteral("Reavaliação Funcional"),
            QStringLiteral("TFRMREIMPMOVFISICA") },
        { QStringLiteral("Avaliação Nutricional"), QStringLiteral("Avaliação Nutricional"),
            QStringLiteral("TFRMREIMPMOVNUTRICIONISTA") },
        { QStringLiteral("Mensalidade"), QStringLiteral("Mensalidade"), QStringLiteral("TFRMREIMPMOVMENSALIDADE") },
        { QStringLiteral("Planos"), QStringLiteral("Plano"), QStringLiteral("TFRMREIMPMOVPLANO") },
        { QStringLiteral("Estorno"), QStringLiteral("Estorno"), QStringLiteral("TFRMREIMPMOVESTORNO") },
        { QStringLiteral("Trancamento"), QStringLiteral("Trancamento"), QStringLiteral("TFRMREIMPMOVTRANCAMENTO") },
        { QStringLiteral("Outros Recebimentos"), QStringLiteral("Outros Recebimentos"),
            QStringLiteral("TFRMREIMPMOVOUTROSRECEBIMENTOS") },
        { QStringLiteral("Baixa de Pendência"), QStringLiteral("Baixa Pendência"), QStringLiteral("TFRMREIMPBAIXAPENDENCIA") },
        { QStringLiteral("Armário"), QStringLiteral("Armário"), QStringLiteral("TFRMREIMPMOVARMARIO") },
        { QStringLiteral("Atividades Dinamicas"), QStringLiteral("Atividades Dinamicas"),
            QStringLiteral("TFRMREIMPMOVMENSALIDADE") },
        { QStringLiteral("Atividades Dinamicas Detalhada"), QStringLiteral("Atividades Dinamicas Detalhada"),
            QStringLiteral("TFRMREIMPMOVMENSALIDADE") },
    } };
    return k;
}

// ---------------------------------------------------------------- queries

db::Params periodParams(const MovementChoice& c, const QString& suffix = QString())
{
    // The final day is taken whole: the bound is the day after it.
    return { { QStringLiteral(":MINICIAL") + suffix, c.first }, { QStringLiteral(":MFINAL") + suffix, c.last.addDays(1) } };
}

// Reads one table without joining the members, which is why the column names are unqualified and
// the member range, sex and order of the choice play no part. The extra text is pasted straight
// after the date condition, so it has to start with " AND " or be empty.
BuiltQuery cashKind(const MovementChoice& c, const db::Dialect& d, const QString& table, const QString& dateColumn,
    const QString& extra = QString())
{
    BuiltQuery q;
    q.sql = QStringLiteral("SELECT * FROM %1 WHERE %2%3 ORDER BY PDR,%4,OPERADOR")
                .arg(table, d.dayRange(dateColumn, QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL")), extra,
                    d.dateOf(dateColumn));
    // A choice of 1 to 31 March binds :MINICIAL to 1 March and :MFINAL to 1 April.
    q.params = periodParams(c);
    return q;
}

// A member kind: the movement table M joined with the member A. The orders
// are those of "Matrícula", "Nome" and "Recebimento"; %D stands for the day,
// %N for the member's name as lists order names.
struct MemberKind {
    QString columns;
    QString table;
    QString dateColumn; // of M
    QString extra; // more conditions, " AND ..."
    // Empty for kinds that list rows as stored; memberKind() then writes no GROUP BY.
    QString groupBy; // the listed columns of a summed kind
    // Indexed by the numeric value of MovementOrder, so the three entries must follow that enum.
    std::array<QString, 3> orders;
};

// Assembles the statement strictly in clause order: joins and conditions, the optional sex
// condition, GROUP BY, then ORDER BY. The inner join leaves out movements whose number has no row
// in ALUNOS. Both ends of the member range are included.
BuiltQuery memberKind(const MovementChoice& c, const db::Dialect& d, const MemberKind& k)
{
    const QString date = QStringLiteral("M.") + k.dateColumn;
    // The four texts go in through a single arg() call, which fills the markers in one pass; a
    // percent sign inside a substituted text is therefore not taken for another marker.
    QString sql = QStringLiteral("SELECT %1 FROM %2 M JOIN ALUNOS A ON A.MATRICULA = M.MATRICULA WHERE %3"
                                 " AND M.MATRICULA >= :MATINICIAL AND M.MATRICULA <= :MATFINAL%4")
                      .arg(k.columns, k.table, d.dayRange(date, QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL")), k.extra);
    BuiltQuery q;
    q.params = periodParams(c);
    q.params << db::Param(QStringLiteral(":MATINICIAL"), c.firstNumber) << db::Param(QStringLiteral(":MATFINAL"), c.lastNumber);
    // 'T' lists members whatever their sex. Other values add the condition and its parameter
    // together, since a placeholder and its binding have to come in pairs. This must happen before
    // GROUP BY is appended, as it is still part of the WHERE clause.
    if (c.sex != u'T') {
        sql += QStringLiteral(" AND A.SEXO = :MSEXO");
        q.params << db::Param(QStringLiteral(":MSEXO"), QString(c.sex));
    }
    if (!k.groupBy.isEmpty())
        sql += QStringLiteral(" GROUP BY ") + k.groupBy;
    // The index is not checked here, so the order must be one of the three enum values.
    QString order = k.orders[size_t(c.order)];
    // %D and %N are not numbered markers, so earlier arg() calls leave them alone and they can be
    // filled here, where the dialect and the date column are both known.
    order.replace(QStringLiteral("%D"), d.dateOf(date)).replace(QStringLiteral("%N"), d.nameOrder(QStringLiteral("A.NOME")));
    q.sql = sql + QStringLiteral(" ORDER BY ") + order;
    return q;
}

// The orders inside a workstation (and an item): by member, by name, by receipt.
std::array<QString, 3> dayOrders(const QString& item = QString())
{
    // With the item PLANO the order by name becomes "M.PDR,M.PLANO,M.DESCRICAO,%D,%N"; without an
    // item it is "M.PDR,%D,%N". The item stands before the day because the layout nests its groups
    // that way.
    const QString prefix = QStringLiteral("M.PDR,") + (item.isEmpty() ? QString() : QStringLiteral("M.%1,M.DESCRICAO,").arg(item))
        + QStringLiteral("%D,");
    return { prefix + QStringLiteral("A.MATRICULA"), prefix + QStringLiteral("%N"),
        prefix + QStringLiteral("M.NumeroSequencial") };
}

// Enrolment and the evaluations: the stored value is what was received; TOTAL
// is the value before the discount.
BuiltQuery paidItem(const MovementChoice& c, const db::Dialect& d, const QString& table, const QString& value,
    const QString& itemDate = QString())
{
    MemberKind k;
    // The value column is used twice, once as stored and once inside TOTAL. A received value of 80
    // with a discount of 20 gives a TOTAL of 100, and a null discount counts as 0. Without
    // COALESCE a null discount would make TOTAL null too. The item date, when given, is only an
    // additional selected column; the period is tested on DATA_PAGTO.
    k.columns = QStringLiteral("M.MATRICULA, M.DATA_PAGTO, %1M.%2, M.OPERADOR, M.USUARIO, A.NOME, M.RECEPCIONISTA, M.PDR,"
                               " M.DESCONTO, M.NumeroSequencial, M.%2 + COALESCE(M.DESCONTO, 0) AS TOTAL")
                    .arg(itemDate.isEmpty() ? QString() : QStringLiteral("M.%1, ").arg(itemDate), value);
    k.table = table;
    k.dateColumn = QStringLiteral("DATA_PAGTO");
    k.orders = dayOrders();
    return memberKind(c, d, k);
}

// The orders of the kinds listed by day and member, with months.
std::array<QString, 3> byDayOrders()
{
    // There is no item between workstation and day here, unlike dayOrders() with an item. The
    // third order ranks by receipt number within the day and needs no month or year.
    return { QStringLiteral("M.PDR,%D,M.MATRICULA,M.MES,M.ANO"), QStringLiteral("M.PDR,%D,%N,M.MES,M.ANO"),
        QStringLiteral("M.PDR,%D,M.NumeroSequencial") };
}

BuiltQuery activities(const MovementChoice& c, const db::Dialect& d, bool detailed)
{
    MemberKind k;
    k.columns = QStringLiteral("A.MATRICULA, A.NOME, M.VALOR, M.MES, M.ANO, M.DATA, M.OPERADOR, M.USUARIO, M.DESCRICAO,"
                               " M.NumeroSequencial, M.PDR, M.RECEPCIONISTA");
    // The detailed kind reads the same rows as the plain one and only adds the amounts behind
    // VALOR, so both listings cover the same movements for the same choice.
    if (detailed)
        k.columns += QStringLiteral(", M.VALOR_ATIVIDADE, M.DESCONTO, M.ACRESCIMO");
    k.table = QStringLiteral("RECEBATIVIDADE");
    k.dateColumn = QStringLiteral("DATA");
    k.orders = byDayOrders();
    return memberKind(c, d, k);
}

} // namespace

const MovementKindInfo& kindInfo(MovementKind kind)
{
    // at() throws std::out_of_range for a value beyond the table. The reference points into a
    // static table and stays valid after the call.
    return kinds().at(size_t(kind));
}

int kindCount(bool dynamicActivities)
{
    // Without dynamic activities the last two of the 16 kinds drop out, leaving the indexes 0 to
    // 13.
    return dynamicActivities ? 16 : 14;
}

bool isCashKind(MovementKind kind)
{
    // These are the two kinds built by cashKind(), for which the member range, sex and order have
    // no effect.
    return kind == MovementKind::Suprimento || kind == MovementKind::Sangria;
}

BuiltQuery RELATORIO_SUPRIMENTODECAIXA(const MovementChoice& c, const db::Dialect& d)
{
    return cashKind(c, d, QStringLiteral("SUPRIMENTO"), QStringLiteral("DATASUPRIMENTO"));
}

QString deskWithdrawals()
{
    // COALESCE keeps withdrawals that have no description: NULL NOT IN (...) is neither true nor
    // false in SQL, so such rows would otherwise vanish. The leading AND lets the text be appended
    // to an existing condition.
    return QStringLiteral(" AND COALESCE(DESCRICAO, '') NOT IN ('FECHAMENTO DE OPERADOR', 'ESCRITÓRIO')");
}

BuiltQuery RELATORIO_SANGRIADECAIXA(const MovementChoice& c, const db::Dialect& d)
{
    return cashKind(c, d, QStringLiteral("SANGRIA"), QStringLiteral("DATASANGRIA"), deskWithdrawals());
}

BuiltQuery RELATORIO_MATRICULA(const MovementChoice& c, const db::Dialect& d)
{
    return paidItem(c, d, QStringLiteral("MATRICULA"), QStringLiteral("VALOR_MATRICULA"));
}

BuiltQuery RELATORIO_MEDICA(const MovementChoice& c, const db::Dialect& d)
{
    // The period follows the payment date; DATA_MEDICA is selected alongside it but is not a
    // column of the layout.
    return paidItem(c, d, QStringLiteral("MEDICA"), QStringLiteral("VALOR_MEDICA"), QStringLiteral("DATA_MEDICA"));
}

BuiltQuery RELATORIO_FUNCIONAL(const MovementChoice& c, const db::Dialect& d)
{
    return paidItem(c, d, QStringLiteral("FUNCIONAL"), QStringLiteral("VALOR_FUNCIONAL"), QStringLiteral("DATA_FUNCIONAL"));
}

BuiltQuery RELATORIO_REAVALIACAO(const MovementChoice& c, const db::Dialect& d)
{
    return paidItem(
        c, d, QStringLiteral("ReavaliacaoFuncional"), QStringLiteral("VALOR_REAVALIACAO"), QStringLiteral("DATA_REAVALIACAO"));
}

BuiltQuery RELATORIO_NUTRICIONISTA(const MovementChoice& c, const db::Dialect& d)
{
    return paidItem(c, d, QStringLiteral("NUTRICIONISTA"), QStringLiteral("VALOR_NUTRICIONISTA"));
}

BuiltQuery RELATORIO_MENSALIDADE(const MovementChoice& c, const db::Dialect& d)
{
    MemberKind k;
    k.columns = QStringLiteral("A.MATRICULA, A.DIA_VENCIMENTO, A.NOME, M.MES, M.ANO, M.VALOR, M.DATA, M.OPERADOR, M.USUARIO,"
                               " M.MODALIDADE, M.DESCRICAO, M.NumeroSequencial, M.PDR, M.RECEPCIONISTA, M.DESCONTO,"
                               " M.ACRESCIMO, M.VALOR_CADASTRO");
    k.table = QStringLiteral("RECEB");
    k.dateColumn = QStringLiteral("DATA");
    // RECEB holds both monthly fees and plans. NULLIF turns an empty PLANO into null, so rows with
    // a null plan and rows with an empty one both count as fees. RELATORIO_PLANO applies the same
    // test to MODALIDADE.
    k.extra = QStringLiteral(" AND NULLIF(M.PLANO, '') IS NULL");
    // Written out instead of using dayOrders() because months are listed singly here: year and
    // month close the first two orders, so 12/2024 comes before 1/2025 for the same member and
    // day.
    k.orders = { QStringLiteral("M.PDR,M.MODALIDADE,M.DESCRICAO,%D,A.MATRICULA,M.ANO,M.MES"),
        QStringLiteral("M.PDR,M.MODALIDADE,M.DESCRICAO,%D,%N,M.ANO,M.MES"),
        QStringLiteral("M.PDR,M.MODALIDADE,M.DESCRICAO,%D,M.NumeroSequencial") };
    return memberKind(c, d, k);
}

BuiltQuery RELATORIO_PLANO(const MovementChoice& c, const db::Dialect& d)
{
    // A plan paid for several months in one receipt is one line.
    MemberKind k;
    // Three rows of 100 on the same receipt come out as one line of 300. MES and ANO are left out
    // on purpose of the sum: selecting them would mean grouping by them, which would split the
    // receipt into months again.
    k.columns = QStringLiteral("A.MATRICULA, A.DIA_VENCIMENTO, A.NOME, SUM(M.VALOR) AS VALOR, M.DATA, M.OPERADOR, M.USUARIO,"
                               " M.PDR, M.PLANO, M.DESCRICAO, M.NumeroSequencial, M.RECEPCIONISTA,"
                               " SUM(M.DESCONTO) AS DESCONTO, SUM(M.ACRESCIMO) AS ACRESCIMO,"
                               " SUM(M.VALOR_CADASTRO) AS VALOR_CADASTRO");
    k.table = QStringLiteral("RECEB");
    k.dateColumn = QStringLiteral("DATA");
    k.extra = QStringLiteral(" AND NULLIF(M.MODALIDADE, '') IS NULL");
    // Repeats the selected columns that are not summed, and must grow along with them. The receipt
    // number keeps separate payments apart even when the member, plan and day are equal.
    k.groupBy = QStringLiteral("A.MATRICULA, A.DIA_VENCIMENTO, A.NOME, M.DATA, M.OPERADOR, M.USUARIO, M.PDR, M.PLANO,"
                               " M.DESCRICAO, M.NumeroSequencial, M.RECEPCIONISTA");
    k.orders = dayOrders(QStringLiteral("PLANO"));
    return memberKind(c, d, k);
}

BuiltQuery RELATORIO_ESTORNO(const MovementChoice& c, const db::Dialect& d)
{
    // Reversals of the member range, and those of shop sales without a member
    // whatever the range. The member's name is looked up beside each row.
    const QString select
        = QStringLiteral("SELECT COALESCE(E.MATRICULA, '') AS MATRICULA, E.DATA, %1 AS DIA, E.VALOR, E.OPERADOR, E.USUARIO,"
                         " E.NumeroSequencial, E.PDR, E.RECEPCIONISTA, A.MATRICULA AS ALUNO, A.NOME"
                         " FROM ESTORNO E LEFT JOIN ALUNOS A ON A.MATRICULA = E.MATRICULA WHERE ")
              .arg(d.dateOf(QStringLiteral("E.DATA")));
    BuiltQuery q;
    // The sort names output columns because it applies to the whole UNION; that is why the day is
    // selected under the alias DIA. A row that satisfies both halves, possible when the range
    // starts at an empty number, is listed once. Orders other than Recebimento sort by member
    // number. The sex of the choice is not applied.
    q.sql = select + d.dayRange(QStringLiteral("E.DATA"), QStringLiteral(":MINICIAL"), QStringLiteral(":MFINAL"))
        + QStringLiteral(" AND E.MATRICULA >= :MATINICIAL AND E.MATRICULA <= :MATFINAL UNION ") + select
        + d.dayRange(QStringLiteral("E.DATA"), QStringLiteral(":MINICIAL1"), QStringLiteral(":MFINAL1"))
        + QStringLiteral(" AND COALESCE(E.MATRICULA, '') = ''")
        + (c.order == MovementOrder::Recebimento ? QStringLiteral(" ORDER BY PDR,DIA,NumeroSequencial")
                                                 : QStringLiteral(" ORDER BY PDR,DIA,MATRICULA"));
    // The second half has its own period placeholders with the suffix 1, bound to the same two
    // dates. The member range occurs only in the first half and is bound once.
    q.params = periodParams(c) + periodParams(c, QStringLiteral("1"));
    q.params << db::Param(QStringLiteral(":MATINICIAL"), c.firstNumber) << db::Param(QStringLiteral(":MATFINAL"), c.lastNumber);
    return q;
}

BuiltQuery RELATORIO_TRANCAMENTO(const MovementChoice& c, const db::Dialect& d)
{
    MemberKind k;
    k.columns = QStringLiteral("M.MATRICULA, M.DATA_PAGTO, M.VALOR_TRANCAMENTO, M.OPERADOR, M.USUARIO, A.NOME,"
                               " M.NumeroSequencial, M.PDR, M.RECEPCIONISTA");
    k.table = QStringLiteral("TRANCAMENTO");
    k.dateColumn = QStringLiteral("DATA_PAGTO");
    k.orders = dayOrders();
    return memberKind(c, d, k);
}

BuiltQuery RELATORIO_OUTROS_RECEBIMENTOS(const MovementChoice& c, const db::Dialect& d)
{
    MemberKind k;
    k.columns = QStringLiteral("A.MATRICULA, A.NOME, SUM(M.VALOR) AS VALOR, SUM(M.DESCONTO) AS DESCONTO,"
                               " SUM(M.VALOR_PAGO) AS VALOR_PAGO, M.OPERADOR, M.USUARIO, M.OUTRO, M.DESCRICAO, M.DATA,"
                               " M.NumeroSequencial, M.PDR, M.RECEPCIONISTA");
    k.table = QStringLiteral("OUTROSRECEB");
    k.dateColumn = QStringLiteral("DATA");
    // The amounts are grouping columns as well as sums, so only rows equal in all listed columns
    // are merged. Two lines of 10 on one receipt become a line of 20, while lines of 10 and 15
    // stay apart.
    k.groupBy = QStringLiteral("A.MATRICULA, A.NOME, M.VALOR, M.DESCONTO, M.VALOR_PAGO, M.OPERADOR, M.USUARIO, M.OUTRO,"
                               " M.DESCRICAO, M.DATA, M.NumeroSequencial, M.PDR, M.RECEPCIONISTA");
    k.orders = dayOrders(QStringLiteral("OUTRO"));
    return memberKind(c, d, k);
}

BuiltQuery RELATORIO_BAIXA_PENDENCIA(const MovementChoice& c, const db::Dialect& d)
{
    MemberKind k;
    k.columns = QStringLiteral("A.MATRICULA, A.NOME, M.OPERADOR, M.VALOR, M.USUARIO, M.DATA, M.NumeroSequencial, M.PDR,"
                               " M.RECEPCIONISTA");
    k.table = QStringLiteral("BAIXAPENDENCIA");
    k.dateColumn = QStringLiteral("DATA");
    k.orders = dayOrders();
    return memberKind(c, d, k);
}

BuiltQuery RELATORIO_ARMARIO(const MovementChoice& c, const db::Dialect& d)
{
    MemberKind k;
    k.columns = QStringLiteral("M.MATRICULA, A.NOME, M.VALOR_PAGO, M.MES, M.ANO, M.OPERADOR, M.USUARIO, M.DATA, M.VALOR,"
                               " M.DESCONTO, M.ACRESCIMO, M.NumeroSequencial, M.PDR, M.RECEPCIONISTA, M.ARMARIO");
    k.table = QStringLiteral("RECEBARMARIO");
    k.dateColumn = QStringLiteral("DATA");
    // Lockers are paid by the month, so the orders with month and year are used.
    k.orders = byDayOrders();
    return memberKind(c, d, k);
}

BuiltQuery RELATORIO_MENSALIDADE_PLANO_ATIVIDADE(const MovementChoice& c, const db::Dialect& d)
{
    return activities(c, d, false);
}

BuiltQuery RELATORIO_ATIVIDADE_DINAMICA_DETALHADA(const MovementChoice& c, const db::Dialect& d)
{
    return activities(c, d, true);
}

BuiltQuery movementQuery(const MovementChoice& c, const db::Dialect& d)
{
    using Builder = BuiltQuery (*)(const MovementChoice&, const db::Dialect&);
    // The array size is fixed at 16, and a shorter list would still compile, leaving null pointers
    // at the end. A new kind therefore needs its entry here as well as in kinds(), layoutOf() and
    // kindCount().
    static const std::array<Builder, 16> builders { RELATORIO_SUPRIMENTODECAIXA, RELATORIO_SANGRIADECAIXA, RELATORIO_MATRICULA,
        RELATORIO_MEDICA, RELATORIO_FUNCIONAL, RELATORIO_REAVALIACAO, RELATORIO_NUTRICIONISTA, RELATORIO_MENSALIDADE,
        RELATORIO_PLANO, RELATORIO_ESTORNO, RELATORIO_TRANCAMENTO, RELATORIO_OUTROS_RECEBIMENTOS, RELATORIO_BAIXA_PENDENCIA,
        RELATORIO_ARMARIO, RELATORIO_MENSALIDADE_PLANO_ATIVIDADE, RELATORIO_ATIVIDADE_DINAMICA_DETALHADA };
    return builders.at(size_t(c.kind))(c, d);
}

// ---------------------------------------------------------------- layouts

namespace {

// Selects the treatment a column gets in columnOf(). NoSequence keeps the heading and width of the
// sequence column but prints nothing under it.
enum class Cell { Text, Money, Sequence, NoSequence, OpUs, ReversalName };

struct MovementColumn {
    const char* caption;
    const char* field;
    double width;
    Cell cell = Cell::Text;
};

// An item group between the workstation and the day (fee, plan, other item).
struct ItemGroup {
    const char* caption = nullptr; // none: no such group
    // Query column with the code of the item; together with DESCRICAO it forms the key of the
    // group.
    const char* code = nullptr;
    const char* footer = nullptr;
};

// The layouts fill this by position, so the order of the fields matters. A new field is best added
// at the end with a default, as pageFooter is; inserting one earlier shifts the values of the
// existing lists.
struct CashMovementLayout {
    const char* title;
    bool landscape;
    // Query column that the day group is keyed on and that its header prints.
    const char* dateColumn;
    ItemGroup item;
    bool memberGroup; // the dynamic activities: a group per member inside the day
    std::vector<MovementColumn> columns;
    QString dayFooter;
    QString pdrFooter;
    QString summary;
    bool pageFooter = true;
};

const MovementColumn kSeq { "Sequêncial", "NumeroSequencial", 20, Cell::Sequence };
const MovementColumn kNoSeq { "Sequêncial", "NumeroSequencial", 20, Cell::NoSequence };
// The field name is empty because columnOf() replaces this column as a whole and keeps only its
// width.
const MovementColumn kOpUs { "Op/Us", "", 14, Cell::OpUs };
const MovementColumn kMember { "Matrícula", "MATRICULA", 22 };
// Wide enough for a name of 35 characters.
const MovementColumn kName { "Nome do Aluno", "NOME", 70 };

std::vector<MovementColumn> paidItemColumns(const char* value)
{
    // TOTAL is the amount before the discount as computed by paidItem(), and the value argument
    // names the stored amount received. For 80 received after a discount of 20 the line shows 100,
    // 20 and 80.
    return { kSeq, kMember, kName, { "Valor", "TOTAL", 28, Cell::Money }, { "Desconto", "DESCONTO", 28, Cell::Money },
        { "Valor Recebido", value, 30, Cell::Money }, kOpUs };
}

CashMovementLayout paidItemLayout(const char* title, const char* value, const char* what)
{
    const QString w = QString::fromUtf8(what);
    // The same wording goes into all three totals: "Avaliação Médica" gives "Total de Avaliação
    // Médica por Data : " for the day, and likewise for the workstation and the whole report.
    return { title, true, "DATA_PAGTO", {}, false, paidItemColumns(value), QStringLiteral("Total de %1 por Data : ").arg(w),
        QStringLiteral("Total de %1 por PDR : ").arg(w), QStringLiteral("Total Geral de %1 : ").arg(w) };
}

const CashMovementLayout& layoutOf(MovementKind kind)
{
    // The lambda runs once, on the first call. Nothing but the position of each push_back ties a
    // layout to its kind, so the calls must not be reordered.
    static const std::vector<CashMovementLayout> layouts = [] {
        std::vector<CashMovementLayout> l;
        const std::vector<MovementColumn> cash { kSeq, { "Descrição", "DESCRICAO", 80 }, { "Valor", "VALOR", 30, Cell::Money },
            kOpUs };
        l.push_back({ "Relatório de Suprimento de Caixa", false, "DATASUPRIMENTO", {}, false, cash,
            "Total de Suprimento(s) por Data : ", "Total de Suprimento(s) por PDR: ", "Total Geral de Suprimentos : " });
        l.push_back({ "Relatório de Sangria de Caixa", false, "DATASANGRIA", {}, false, cash,
            "Total de Sangria(s) por Data : ", "Total de Sangria(s) por PDR : ", "Total Geral de Sangrias : " });
        CashMovementLayout matricula = paidItemLayout("Relatório de Matrícula", "VALOR_MATRICULA", "Matrícula(s)");
        // Replaces the "Total Geral de Matrícula(s) : " that paidItemLayout() has just composed.
        matricula.summary = QStringLiteral("Total Geral de Matrículas : ");
        l.push_back(matricula);
        l.push_back(paidItemLayout("Relatório de Avaliação Médica", "VALOR_MEDICA", "Avaliação Médica"));
        l.push_back(paidItemLayout("Relatório de Avaliação Funcional", "VALOR_FUNCIONAL", "Avaliação Funcional"));
        l.push_back(paidItemLayout("Relatório de Reavaliação Funcional", "VALOR_REAVALIACAO", "Ravaliação Funcional"));
        l.push_back(paidItemLayout("Relatório de Avaliação Nutricional", "VALOR_NUTRICIONISTA", "Avaliação Nutricional"));
        const MovementColumn valor { "Valor", "VALOR_CADASTRO", 24, Cell::Money };
        const MovementColumn acrescimo { "Acrescimo", "ACRESCIMO", 24, Cell::Money };
        const MovementColumn desconto { "Desconto", "DESCONTO", 24, Cell::Money };
        // In the fee, plan and detailed activity listings VALOR is the amount received, whereas
        // other layouts print VALOR under the plain heading "Valor".
        const MovementColumn recebido { "Valor Recebido", "VALOR", 30, Cell::Money };
        const MovementColumn venc { "Venc.", "DIA_VENCIMENTO", 10 };
        const MovementColumn mes { "Mês", "MES", 9 };
        const MovementColumn ano { "Ano", "ANO", 10 };
        l.push_back({ "Relatório de Mensalidade", true, "DATA", { "Mensalidade", "MODALIDADE", "Total de Mensalidade : " }, false,
            { kSeq, kMember, kName, venc, mes, ano, valor, acrescimo, desconto, recebido, kOpUs },
            "Total de Mensalidade(s) por Data : ", "Total de Mensalidade(s) por PDR : ", "Total Geral de Mensalidades : " });
        // Month and year are absent because RELATORIO_PLANO adds the months of a receipt together
        // and does not select them.
        l.push_back({ "Relatório de Planos", true, "DATA", { "Plano", "PLANO", "Total de Plano : " }, false,
            { kSeq, kMember, kName, venc, valor, acrescimo, desconto, recebido, kOpUs },
            "Total de Plano(s) por Data : ", "Total de Plano(s) por PDR : ", "Total Geral de Planos : " });
        l.push_back({ "Relatório de Estorno", false, "DATA", {}, false,
            { kNoSeq, kMember, { "Nome do Aluno", "NOME", 80, Cell::ReversalName }, { "Valor", "VALOR", 28, Cell::Money },
                kOpUs },
            "Total de Estorno(s) por Data : ", "Total de Estorno(s) por PDR: ", "Total Geral de Estornos : " });
        l.push_back({ "Relatório de Trancamento", false, "DATA_PAGTO", {}, false,
            { kNoSeq, kMember, kName, { "Valor", "VALOR_TRANCAMENTO", 28, Cell::Money }, kOpUs },
            "Total de Trancamento(s) por Data : ", "Total de Trancamento(s) por PDR: ", "Total Geral de Trancamentos : " });
        l.push_back({ "Relatório de Outros Recebimentos", true, "DATA", { "Outro ", "OUTRO", "Total de Outro :" }, false,
            { kSeq, kMember, kName, { "Valor", "VALOR", 28, Cell::Money }, { "Desconto", "DESCONTO", 28, Cell::Money },
                { "Valor Recebido", "VALOR_PAGO", 30, Cell::Money }, kOpUs },
            "Total de Outro(s) por Data : ", "Total de Outro(s) por PDR : ", "Total Geral de Outros : " });
        l.push_back({ "Relatório de Baixa de Pendência", false, "DATA", {}, false,
            { kSeq, kMember, kName, { "Valor", "VALOR", 28, Cell::Money }, kOpUs }, "Total de Baixa de Pendência por Data : ",
            "Total de Baixa de Pendência por PDR : ", "Total Geral de Baixa de Pendência : " });
        // Four columns are 2 narrower than their shared counterparts to make room for the locker.
        // The widths add up to 255; with the shared columns they would reach 263, against 257 for
        // the fee listing.
        l.push_back({ "Relatório de Armário", true, "DATA", {}, false,
            { kSeq, kMember, kName, { "Armário", "ARMARIO", 16 }, mes, ano, { "Valor", "VALOR", 24, Cell::Money },
                { "Acrescimo", "ACRESCIMO", 22, Cell::Money }, { "Desconto", "DESCONTO", 22, Cell::Money },
                { "Valor Recebido", "VALOR_PAGO", 28, Cell::Money }, { "Op/Us", "", 12, Cell::OpUs } },
            "Total de Mensalidade(s) por Data : ", "Total de Mensalidade(s) por PDR : ", "Total Geral de Mensalidades : " });
        // No member columns here: number and name are printed once in the header of the member
        // group instead of on each line.
        CashMovementLayout dynamic { "Relatório de Atividades Dinamicas", false, "DATA", {}, true,
            { kSeq, { "Atividade", "DESCRICAO", 50 }, mes, ano, { "Valor", "VALOR", 28, Cell::Money }, kOpUs },
            "Total de Atividade(s) por Data : ", "Total de Atividade(s) por PDR : ", "Total Geral de Atividades : " };
        dynamic.pageFooter = false;
        l.push_back(dynamic);
        // "Valor" is VALOR_ATIVIDADE and "Valor Recebido" is VALOR, so the builder has to be the
        // detailed one; the plain one does not select the first.
        l.push_back({ "Relatório de Atividades Dinamicas Detalhada", true, "DATA", {}, true,
            { kSeq, { "Atividade", "DESCRICAO", 50 }, mes, ano, { "Valor", "VALOR_ATIVIDADE", 24, Cell::Money }, acrescimo,
                desconto, recebido, kOpUs },
            "Total de Atividade(s) por Data : ", "Total de Atividade(s) por PDR : ", "Total Geral de Atividades : " });
        return l;
    }();
    return layouts.at(size_t(kind));
}

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// The name a reversal line shows: a shop sale has no member; a member may
// have been deleted since.
QString reversalName(const report::Context& c)
{
    // The missing number has to be tested first. A shop sale also finds no row in ALUNOS, so with
    // the tests swapped it would be shown as a deleted member.
    if (c.text(QStringLiteral("MATRICULA")).trimmed().isEmpty())
        return QStringLiteral("SHOP SEM VÍNCULO COM ALUNO");
    if (c.value(QStringLiteral("ALUNO")).isNull())
        return QStringLiteral("MATRÍCULA EXCLUÍDA");
    return c.text(QStringLiteral("NOME"));
}

report::Column columnOf(const MovementColumn& m)
{
    report::Column c { text(m.caption), text(m.field), m.width };
    switch (m.cell) {
    case Cell::Money:
        c.align = Qt::AlignRight;
        c.mask = kCashMoneyMask;
        // Marks the column for totalling; the same column list is later handed to listingTotals()
        // for the footers and the summary.
        c.total = true;
        break;
    case Cell::Sequence:
        c.mask = QStringLiteral("000000");
        break;
    case Cell::NoSequence:
        c.text = [](const report::Context&) { return QString(); };
        break;
    case Cell::OpUs:
        // Overwrites the whole column, including the caption and field set above, so changes to
        // those in kOpUs have no effect on the page.
        c = report::opUsColumn(m.width);
        break;
    case Cell::ReversalName:
        c.text = reversalName;
        break;
    case Cell::Text:
        break;
    }
    return c;
}

} // namespace

// Builds the page description only and touches no database. The callbacks given to the report
// capture their strings by value, because they run after this function has returned.
std::unique_ptr<report::Report> movementLayout(MovementKind kind, const QString& firstText, const QString& lastText)
{
    const CashMovementLayout& m = layoutOf(kind);
    auto r = std::make_unique<report::Report>(text(m.title));
    if (m.landscape)
        r->landscape();
    report::listingPage(*r, firstText, lastText);
    // The condition is false on each page, which suppresses the page footer for the plain dynamic
    // activities listing.
    if (!m.pageFooter)
        r->pageFooter(6).printIf([](const report::Context&) { return false; });

    // One list serves the headings and the totals, which keeps each total under its own column.
    QList<report::Column> columns;
    for (const MovementColumn& c : m.columns)
        columns << columnOf(c);
    report::listingColumns(*r, columns);
    // Read after the orientation has been chosen, so that the rule below the headings spans the
    // page actually used.
    const double w = r->width();
    r->columnHeader(7).line(0, 0.3, w, 0.3);

    const QString date = text(m.dateColumn);
    // Groups are added from the outermost inwards: workstation, item, day, member. The reference
    // is used again for the footer after the other groups have been added, so it has to stay valid
    // across those group() calls.
    report::Group& pdr = r->group(QStringLiteral("PDR"));
    pdr.header(7).label(0, 1, 12, 5, QStringLiteral("PDR")).bold();
    pdr.header(7).field(12, 1, 20, 5, QStringLiteral("PDR")).bold();
    if (m.item.caption) {
        const QString code = text(m.item.code);
        // The separator keeps different pairs distinct: code "1" with description "23" and code
        // "12" with "3" would both read "123" without it.
        report::Group& item = r->group(QStringLiteral("ITEM"),
            [code](const report::Row& row) { return row.text(code) + u'\x1f' + row.text(QStringLiteral("DESCRICAO")); });
        item.header(6).label(4, 0.5, 24, 5, text(m.item.caption)).bold();
        item.header(6).field(28, 0.5, 12, 5, code).bold();
        item.header(6).field(40, 0.5, 80, 5, QStringLiteral("DESCRICAO")).bold();
        report::listingTotals(item.footer(7), text(m.item.footer), columns);
    }
    // The key is the date alone, so movements at 09:00 and 17:00 on the same day fall into one
    // group even if the column carries a time.
    report::Group& day
        = r->group(QStringLiteral("DIA"), [date](const report::Row& row) { return row.date(date).toString(Qt::ISODate); });
    day.header(6).label(8, 0.5, 12, 5, QStringLiteral("Data")).bold();
    day.header(6).field(20, 0.5, 25, 5, date).date().bold();
    if (m.memberGroup) {
        report::Group& member
            = r->group(QStringLiteral("NOME"), [](const report::Row& row) { return row.text(QStringLiteral("NOME")); });
        member.header(6).field(12, 0.5, 24, 5, QStringLiteral("MATRICULA"));
        member.header(6).field(36, 0.5, 90, 5, QStringLiteral("NOME"));
    }
    // Day, workstation and report totals are printed for all kinds, the item total only where
    // there is an item group. The member group has a header but no total.
    report::listingTotals(day.footer(7), m.dayFooter, columns);
    report::listingTotals(pdr.footer(8), m.pdrFooter, columns);
    report::listingTotals(r->summary(8), m.summary, columns);
    return r;
}

std::optional<report::Document> movementDocument(
    db::Connection& c, const MovementChoice& choice, const QString& firstText, const QString& lastText)
{
    // The dialect comes from the connection that runs the query, so the date expressions in the
    // SQL suit that database.
    db::Query q = movementQuery(choice, c.dialect()).query(c);
    // The layout is destroyed when this function returns, so the resulting document cannot depend
    // on it afterwards. The two texts go to the page as given; they are not derived from the dates
    // in the choice.
    const auto layout = movementLayout(choice.kind, firstText, lastText);
    return reportwindow::layoutRows(*layout, q);
}

} // namespace qv::reports
