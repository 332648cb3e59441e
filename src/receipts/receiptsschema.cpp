/*
 * Declares the receipt tables column by column and registers them, with their indexes, in the
 * schema registry. registerSchema is the entry point: it turns column lists into table definitions
 * through db::tableFromSpecs, sends the tables read by cash day through byDay for their day and
 * operator index, and chains further indexes onto the result. The evaluation tables get their list
 * from one function, the booking tables share one list in a loop. Indexes name their columns as
 * plain strings, so a column renamed in a list has to be renamed in its indexes too.
 */
#include "receipts/receiptsschema.h"

namespace qv::receipts {
namespace {

using db::ColumnSpec;

// The amounts take three columns, VALOR, DESCONTO and VALOR_PAGO, so the price before the discount
// can still be read beside what was paid. DATA, OPERADOR, MATRICULA, OUTRO and DESCRICAO are named
// again by the indexes in registerSchema and must keep their spelling in both places.
const ColumnSpec kOutrosReceb[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "DATA", "datetime", nullptr },
    { "OUTRO", "nvarchar(3)", nullptr },
    { "VALOR", "money", nullptr },
    { "DESCONTO", "money", nullptr },
    { "VALOR_PAGO", "money", nullptr },
    { "OPERADOR", "nvarchar(2)", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "PDR", "smallint", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "NumeroSequencial", "int", nullptr },
    { "RECEPCIONISTA", "nvarchar(2)", nullptr },
    { "DESCRICAO", "nvarchar(35)", nullptr },
    { "COMISSAO_OUTROS_RECEB", "money", nullptr },
    { "DataVencimento", "datetime", nullptr },
};

// DATA_PAGTO, DATA_VENCIMENTO and DATA_TROCA are three separate dates, and each leads at least one
// index in registerSchema, so a query gains from an index only when it filters on the date it
// means. BAIXACHEQUE is a single character, compared with 'X' by the filtered index, while
// BaixaCartao is a bit.
const ColumnSpec kFormarecebe[] = {
    { "ID", "identity", nullptr },
    { "NumeroSequencial", "int", nullptr },
    { "DATA_PAGTO", "datetime", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "TIPO_RECEBIMENTO", "nvarchar(1)", nullptr },
    { "OPERADOR", "nvarchar(2)", nullptr },
    { "NCHEQUE", "nvarchar(20)", nullptr },
    { "HORA", "nvarchar(10)", nullptr },
    { "DATA_VENCIMENTO", "datetime", nullptr },
    { "OPERACAO", "nvarchar(13)", nullptr },
    { "AGENCIA", "nvarchar(5)", nullptr },
    { "BANCO", "nvarchar(3)", nullptr },
    { "VALOR", "money", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "CARTAO", "nvarchar(2)", nullptr },
    { "OBS", "nvarchar(20)", nullptr },
    { "DATA_TROCA", "datetime", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "PDR", "smallint", nullptr },
    { "VALOR_CARTAO", "money", nullptr },
    { "TAXA_ADM", "float", nullptr },
    { "BAIXACHEQUE", "nvarchar(1)", nullptr },
    { "LANCAMENTO", "nvarchar(5)", nullptr },
    { "CONTA_CORRENTE", "nvarchar(15)", nullptr },
    { "DATA_RPS", "datetime", nullptr },
    { "VALOR_RPS", "money", nullptr },
    { "RECEPCIONISTA", "nvarchar(2)", nullptr },
    { "IdGalax", "varchar(20)", nullptr },
    { "NumParcelasGalax", "int", nullptr },
    { "BaixaCartao", "bit", nullptr },
    { "DataCapturaGalax", "datetime", nullptr },
    { "TransacaoGalax", "varchar(13)", nullptr },
    { "Total_Parc", "int", nullptr },
    { "PgtoGalax", "bit", nullptr },
};

// There is no identity column here, so a row has no number of its own to be addressed by. ANO and
// MES are text, and text compares character by character: '10' comes before '9' but after '09'.
// Whoever writes or reads a month has to keep to one form, or the index on ANO and MES gives a
// wrong order.
const ColumnSpec kRecebAtividade[] = {
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "DATA", "datetime", nullptr },
    { "OPERADOR", "nvarchar(2)", nullptr },
    { "ANO", "nvarchar(4)", nullptr },
    { "MES", "nvarchar(2)", nullptr },
    { "ATIVIDADE", "nvarchar(2)", nullptr },
    { "VALOR", "money", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "TURMA_A", "nvarchar(7)", nullptr },
    { "TURMA_B", "nvarchar(7)", nullptr },
    { "TURMA_C", "nvarchar(7)", nullptr },
    { "TURMA_D", "nvarchar(7)", nullptr },
    { "TURMA_E", "nvarchar(7)", nullptr },
    { "TURMA_F", "nvarchar(7)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "PDR", "smallint", nullptr },
    { "VALOR_ATIVIDADE", "money", nullptr },
    { "NumeroSequencial", "int", nullptr },
    { "DESCRICAO", "nvarchar(20)", nullptr },
    { "RECEPCIONISTA", "nvarchar(2)", nullptr },
    { "DESCONTO", "money", nullptr },
    { "ACRESCIMO", "money", nullptr },
    { "IdGalax", "varchar(20)", nullptr },
};

// The rows of the items a receipt sells, one per item; the cash reports read
// them by operator and cash day.
const ColumnSpec kMatricula[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "DATA_PAGTO", "datetime", nullptr },
    { "VALOR_MATRICULA", "money", nullptr },
    { "OPERADOR", "nvarchar(2)", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "DESCONTO", "float", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "PDR", "smallint", nullptr },
    { "NumeroSequencial", "int", nullptr },
    { "RECEPCIONISTA", "nvarchar(2)", nullptr },
    { "COMISSAO_MATRICULA", "money", nullptr },
};

// Medical and functional evaluations and re-evaluations share their layout.
QList<ColumnSpec> evaluation(const char* date, const char* value, const char* valueType, const char* commission)
{
    // The four parameters are the columns whose names or types differ between the tables; the
    // others are fixed. For Medica, date is DATA_MEDICA, value is VALOR_MEDICA with type float,
    // and commission is COMISSAO_MEDICA. The specs are built from the bare pointers, so pass
    // string literals as registerSchema does: a pointer into a temporary would not outlive the
    // call.
    return { { "ID", "identity", nullptr }, { "MATRICULA", "nvarchar(10)", nullptr }, { "DATA_PAGTO", "datetime", nullptr },
        { "HORA", "datetime", nullptr }, { date, "datetime", nullptr }, { value, valueType, nullptr },
        { "DESCONTO", "float", nullptr }, { "USUARIO", "nvarchar(2)", nullptr }, { "OPERADOR", "nvarchar(2)", nullptr },
        { "OBS", "nvarchar(30)", nullptr }, { "FUNCIONARIO", "nvarchar(10)", nullptr }, { "FILIAL", "nvarchar(2)", nullptr },
        { "PDR", "smallint", nullptr }, { "NumeroSequencial", "int", nullptr }, { "RECEPCIONISTA", "nvarchar(2)", nullptr },
        { commission, "money", nullptr } };
}

// Kept apart from evaluation() because the layout differs: there is no HORA, OBS or FUNCIONARIO,
// and DATA_NUTRI stands after PDR. The commission column is COMISSAO_NUTRICIONAL, although the
// value column ends in NUTRICIONISTA.
const ColumnSpec kNutricionista[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "DATA_PAGTO", "datetime", nullptr },
    { "VALOR_NUTRICIONISTA", "money", nullptr },
    { "OPERADOR", "nvarchar(2)", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "DESCONTO", "float", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "PDR", "smallint", nullptr },
    { "DATA_NUTRI", "datetime", nullptr },
    { "NumeroSequencial", "int", nullptr },
    { "RECEPCIONISTA", "nvarchar(2)", nullptr },
    { "COMISSAO_NUTRICIONAL", "money", nullptr },
};

// No discount and no commission column here, unlike the other single items. NumeroSequencial ties
// the row to its receipt and has an index of its own in registerSchema.
const ColumnSpec kTrancamento[] = {
    { "ID", "identity", nullptr },
    { "NumeroSequencial", "int", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "DATA_PAGTO", "datetime", nullptr },
    { "VALOR_TRANCAMENTO", "money", nullptr },
    { "OPERADOR", "nvarchar(2)", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "PDR", "smallint", nullptr },
    { "RECEPCIONISTA", "nvarchar(2)", nullptr },
};

// A row stands for one locker in one month, given by ARMARIO, ANO and MES, again without an
// identity column. The receipt number is spelled NUMEROSEQUENCIAL in capitals here and
// NumeroSequencial in the other lists, which matters to code that compares column names by case.
const ColumnSpec kRecebArmario[] = {
    { "ARMARIO", "nvarchar(6)", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "MES", "nvarchar(2)", nullptr },
    { "ANO", "nvarchar(4)", nullptr },
    { "VALOR", "money", nullptr },
    { "DESCONTO", "money", nullptr },
    { "ACRESCIMO", "money", nullptr },
    { "VALOR_PAGO", "money", nullptr },
    { "DATA", "datetime", nullptr },
    { "NUMEROSEQUENCIAL", "int", nullptr },
    { "OPERADOR", "nvarchar(2)", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "PDR", "smallint", nullptr },
    { "RECEPCIONISTA", "nvarchar(2)", nullptr },
    { "COMISSAO_ARMARIO", "money", nullptr },
};

// VALOR is the only amount. DATA is present, yet registerSchema does not send this table through
// byDay: its one index goes by member.
const ColumnSpec kPendencia[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "DATA", "datetime", nullptr },
    { "OPERADOR", "nvarchar(2)", nullptr },
    { "VALOR", "money", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "FILIAL", "nvarchar(2)", nullptr },
    { "PDR", "smallint", nullptr },
    { "NumeroSequencial", "int", nullptr },
    { "RECEPCIONISTA", "nvarchar(2)", nullptr },
    { "DESCRICAO", "nvarchar(30)", nullptr },
};

// ---- evaluation bookings and locker rent

// One booked evaluation; the functional evaluation and the re-evaluation
// share one table.
const ColumnSpec kAgendado[] = {
    { "ID", "identity", nullptr },
    { "MATRICULA", "nvarchar(10)", nullptr },
    { "DATA", "datetime", nullptr },
    { "HORA", "nvarchar(5)", nullptr },
    { "AVALIADOR", "nvarchar(10)", nullptr },
    { "OPERADOR", "nvarchar(2)", nullptr },
    { "USUARIO", "nvarchar(2)", nullptr },
    { "VALOR", "money", nullptr },
    { "RECEPCIONISTA", "nvarchar(2)", nullptr },
    { "NumeroSequencial", "int", nullptr },
};

// Registers the booking tables. They share kAgendado, so a column added there appears in all
// three, and they get no operator index because byDay is not applied to them.
void registerItemTables(db::SchemaRegistry& registry)
{
    // The names are plain Latin-1 literals and serve twice, as the table name and inside the index
    // names. A further booking table with the same layout needs just another entry in this list.
    for (const char* t : { "AgendadoMedica", "AgendadoFuncional", "AgendadoNutricionista" }) {
        const QString name = QString::fromLatin1(t);
        // For AgendadoMedica this yields IX_AgendadoMedica_MATRICULA on MATRICULA and DATA, and
        // IX_AgendadoMedica_DATA on DATA. The second is needed because an index led by MATRICULA
        // does not help a search by date alone.
        registry.add(
            db::tableFromSpecs(name, kAgendado)
                .index(QStringLiteral("IX_%1_MATRICULA").arg(name), { QStringLiteral("MATRICULA"), QStringLiteral("DATA") })
                .index(QStringLiteral("IX_%1_DATA").arg(name), { QStringLiteral("DATA") }));
    }
}

// The cash reports look the rows up by cash day and operator.
db::TableDef byDay(db::TableDef table, const char* day)
{
    // The index name is made of the table name in capitals and the day column: Formarecebe with
    // DATA_PAGTO gives IX_FORMARECEBE_DATA_PAGTO, which stays distinct from the
    // IX_FORMARECEBE_DATA added by hand in registerSchema. The table must have both the day column
    // and OPERADOR. It is taken by value and returned, so further index calls can be chained onto
    // the result.
    const QString column = QString::fromLatin1(day);
    return table.index(QStringLiteral("IX_%1_%2").arg(table.name().toUpper(), column), { column, QStringLiteral("OPERADOR") });
}

} // namespace

// Each table is built completely, columns first and then indexes, before it is handed to the
// registry. The calls do not depend on one another, but index names have to stay distinct, also
// from those byDay generates.
void registerSchema(db::SchemaRegistry& registry)
{
    // The desk asks whether an item was already received today.
    registry.add(byDay(db::tableFromSpecs(QStringLiteral("OutrosReceb"), kOutrosReceb), "DATA")
                     .index(QStringLiteral("IX_OutrosReceb_MATRICULA"),
                         { QStringLiteral("MATRICULA"), QStringLiteral("DATA"), QStringLiteral("OUTRO") })
                     // The other receipts' report lists the items received from this alone.
                     .index(QStringLiteral("IX_OutrosReceb_OUTRO"), { QStringLiteral("OUTRO"), QStringLiteral("DESCRICAO") }));
    // The closings read a day's payment forms of a workstation, and one receipt's forms per line.
    registry.add(
        byDay(db::tableFromSpecs(QStringLiteral("Formarecebe"), kFormarecebe), "DATA_PAGTO")
            .index(QStringLiteral("IX_FORMARECEBE_DATA"), { QStringLiteral("DATA_PAGTO"), QStringLiteral("PDR") })
            .index(QStringLiteral("IX_FORMARECEBE_LANCAMENTO"), { QStringLiteral("LANCAMENTO"), QStringLiteral("OPERACAO") })
            // A member's receipts of earlier days, listed by the back office's reversal.
            .index(QStringLiteral("IX_FORMARECEBE_MATRICULA"), { QStringLiteral("MATRICULA"), QStringLiteral("DATA_PAGTO") })
            // The back office's cheque, card and month listings go by these dates and accounts.
            .index(QStringLiteral("IX_FORMARECEBE_VENCIMENTO"), { QStringLiteral("DATA_VENCIMENTO") })
            // The month closing folds a month's rows and sums each kind due
            // after it from these alone, never from the table's rows.
            .index(QStringLiteral("IX_FORMARECEBE_VENCIMENTO_FORMA"),
                { QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("OPERACAO"),
                    QStringLiteral("BAIXACHEQUE"), QStringLiteral("BaixaCartao"), QStringLiteral("NumeroSequencial"),
                    QStringLiteral("VALOR") })
            .index(QStringLiteral("IX_FORMARECEBE_FORMA_VENCIMENTO"),
                { QStringLiteral("TIPO_RECEBIMENTO"), QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("BAIXACHEQUE"),
                    QStringLiteral("OPERACAO"), QStringLiteral("VALOR") })
            .index(QStringLiteral("IX_FORMARECEBE_TROCA"), { QStringLiteral("DATA_TROCA") })
            .index(QStringLiteral("IX_FORMARECEBE_CONTA"), { QStringLiteral("CONTA_CORRENTE") })
            // An account's returned cheques, apart: with statistics the
            // planner took the account index above for every row.
            .index(db::IndexDef { QStringLiteral("IX_FORMARECEBE_DEVOLVIDOS"),
                { QStringLiteral("CONTA_CORRENTE"), QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("VALOR") }, false, nullptr,
                QStringLiteral("BAIXACHEQUE = 'X'") })
            // An account's balance sums every card credit before a day: read from the index alone.
            .index(QStringLiteral("IX_FORMARECEBE_CARTAO"),
                { QStringLiteral("CARTAO"), QStringLiteral("DATA_VENCIMENTO"), QStringLiteral("VALOR") }));
    // The processes report counts a month's enrolments and their members from this alone.
    registry.add(byDay(db::tableFromSpecs(QStringLiteral("Matricula"), kMatricula), "DATA_PAGTO")
                     .index(QStringLiteral("IX_MATRICULA_PAGTO_MATRICULA"),
                         { QStringLiteral("DATA_PAGTO"), QStringLiteral("MATRICULA") }));
    // VALOR_MEDICA is float whereas the other two evaluations store money, which is the reason
    // evaluation() takes the value's type as a parameter. Float amounts can carry binary rounding,
    // so sums over this column may need rounding to cents.
    registry.add(
        byDay(db::tableFromSpecs(QStringLiteral("Medica"), evaluation("DATA_MEDICA", "VALOR_MEDICA", "float", "COMISSAO_MEDICA")),
            "DATA_PAGTO"));
    // The evaluation has two dates, DATA_FUNCIONAL and DATA_PAGTO. The index takes the payment
    // date, since the cash reports go by the day the money came in.
    registry.add(byDay(db::tableFromSpecs(QStringLiteral("Funcional"),
                           evaluation("DATA_FUNCIONAL", "VALOR_FUNCIONAL", "money", "COMISSAO_FUNCIONAL")),
        "DATA_PAGTO"));
    // Same layout as Funcional under its own column names, so a query written for one table cannot
    // be pointed at the other by changing the table name alone.
    registry.add(byDay(db::tableFromSpecs(QStringLiteral("ReavaliacaoFuncional"),
                           evaluation("DATA_REAVALIACAO", "VALOR_REAVALIACAO", "money", "COMISSAO_REAVALIACAO")),
        "DATA_PAGTO"));
    // DATA_PAGTO is indexed here as well, not DATA_NUTRI.
    registry.add(byDay(db::tableFromSpecs(QStringLiteral("Nutricionista"), kNutricionista), "DATA_PAGTO"));
    // The month closing finds a receipt's lock by its number.
    registry.add(byDay(db::tableFromSpecs(QStringLiteral("Trancamento"), kTrancamento), "DATA_PAGTO")
                     .index(QStringLiteral("IX_TRANCAMENTO_NUMEROSEQUENCIAL"), { QStringLiteral("NumeroSequencial") }));
    // The member index runs from MATRICULA through ARMARIO to ANO and MES, so it serves a search
    // for a member, for one of his lockers, and for one month of that locker, but not a search by
    // locker alone.
    registry.add(
        byDay(db::tableFromSpecs(QStringLiteral("RecebArmario"), kRecebArmario), "DATA")
            .index(QStringLiteral("IX_RecebArmario_MATRICULA"),
                { QStringLiteral("MATRICULA"), QStringLiteral("ARMARIO"), QStringLiteral("ANO"), QStringLiteral("MES") }));
    // The payers' reports list the activities ever paid.
    registry.add(
        byDay(db::tableFromSpecs(QStringLiteral("RecebAtividade"), kRecebAtividade), "DATA")
            .index(QStringLiteral("IX_RecebAtividade_ATIVIDADE"), { QStringLiteral("ATIVIDADE"), QStringLiteral("DESCRICAO") })
            // The management reports read the months of one year.
            .index(QStringLiteral("IX_RecebAtividade_ANO"), { QStringLiteral("ANO"), QStringLiteral("MES") }));
    // Left out of byDay on purpose of its use: rows are found through the member, by MATRICULA.
    registry.add(db::tableFromSpecs(QStringLiteral("Pendencia"), kPendencia)
                     .index(QStringLiteral("IX_PENDENCIA_MATRICULA"), { QStringLiteral("MATRICULA") }));
    // The booking tables come last, and nothing above refers to them.
    registerItemTables(registry);
}

} // namespace qv::receipts
