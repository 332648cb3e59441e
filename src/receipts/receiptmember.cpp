/*
 * Reads from the database what the receipts desk needs to know about a member, and writes one
 * thing back, his note. Its functions take the connection from the caller and keep nothing between
 * calls. The usual path starts with findDeskMember, which fills a DeskMember; his plan or fee code
 * then leads to a catalogue row through findPlan or findFee, and the notices, the debt text and
 * the activities list are built from that same struct. Lookups that may find nothing return an
 * empty optional, which keeps a missing row apart from a row with empty fields.
 */
#include "receipts/receiptmember.h"

#include "core/numbers.h"
#include "members/membersschema.h"
#include "platform/db/rows.h"
#include "platform/db/transaction.h"
#include "settingsdata/parameterrow.h"

namespace qv::receipts {
namespace {

// Shared by findDeskMember and holderDependants. The latter splits this text at each comma and
// space to prefix the names, so keep that separator and plain column names here. A column that
// readDeskMember reads must be in this list.
const QString kMemberColumns = QStringLiteral(
    "MATRICULA, NOME, PLANOS, MODALIDADE, CONVENIO, ARMARIO, BOLSISTA, PENDENCIA, MENSAGEM, DESCONTO, DATA_NASCIMENTO, "
    "DATA_CADASTRADO, DATA_MEDICA, DATA_FUNCIONAL, SAIDA, DIA_VENCIMENTO, TURMA_A, TURMA_B, TURMA_C, TURMA_D, TURMA_E, "
    "TURMA_F, LIBERADO_TRANCAMENTO, DATA_TRANCAMENTO");

// Both catalogue tables are read alike except for one column: MESES exists for plans, DESCONTO for
// fee types. The table and the where clause are pasted into the SQL, so they must stay constants
// of this code; the code searched for goes in as a bound value.
QList<CatalogueRow> catalogueRows(db::Connection& c, const QString& table, const QString& where, const QString& codigo)
{
    const bool plans = table == QLatin1String("Planos");
    db::Query q(c,
        QStringLiteral("SELECT CODIGO, DESCRICAO, VALOR, NUMERO, VALOR_PILATES%1 FROM %2%3 ORDER BY CODIGO")
            .arg(plans ? QStringLiteral(", MESES") : QStringLiteral(", DESCONTO"), table, where));
    // Without a where clause the statement has no :C placeholder to bind.
    if (!where.isEmpty())
        q.bind(QStringLiteral(":C"), codigo);
    q.exec();
    QList<CatalogueRow> rows;
    while (q.next()) {
        // The conditionals ask only for the column that was selected; the other field gets 0, so a
        // fee type has no months and a plan no discount.
        rows.append({ q.text(QStringLiteral("CODIGO")), q.text(QStringLiteral("DESCRICAO")), q.money(QStringLiteral("VALOR")),
            plans ? q.integer(QStringLiteral("MESES")) : 0, q.integer(QStringLiteral("NUMERO")),
            q.money(QStringLiteral("VALOR_PILATES")), plans ? 0.0 : q.value(QStringLiteral("DESCONTO")).toDouble() });
    }
    return rows;
}

std::optional<CatalogueRow> firstOf(const QList<CatalogueRow>& rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first();
}

// An evaluation due again some months after it was made; a member never
// evaluated counts from the zero date, as the original did.
bool expired(const QDate& made, int months, int tolerance, const QDate& businessDay)
{
    // With the zero date and a term of 12 months the due date is 30 December 1900, so a member
    // never evaluated counts as expired on any present business date.
    const QDate from = made.isValid() ? made : QDate(1899, 12, 30);
    const QDate due = from.addMonths(months);
    // Made on 10 January with a term of 6 months, it is due on 10 July; with a tolerance of 5 days
    // it is expired from 16 July on, not yet on the 15th. The first comparison matters only for a
    // negative tolerance, which would otherwise bring expiry before the due date.
    return businessDay > due && businessDay > due.addDays(tolerance);
}

} // namespace

// A class code made only of blanks counts as no class.
bool DeskMember::hasClass() const
{
    for (const QString& t : turmas)
        if (!t.trimmed().isEmpty())
            return true;
    return false;
}

namespace {

// Expects the query to stand on a row. Columns are read by name and not by position, so the plain
// query and the dependants' join can share it.
DeskMember readDeskMember(const db::Query& q)
{
    DeskMember m;
    m.matricula = q.text(QStringLiteral("MATRICULA"));
    m.nome = q.text(QStringLiteral("NOME"));
    m.planos = q.text(QStringLiteral("PLANOS"));
    m.modalidade = q.text(QStringLiteral("MODALIDADE"));
    m.convenio = q.text(QStringLiteral("CONVENIO"));
    // Locker, exit and lock flags follow whether the column is NULL, not what its text or date
    // says.
    m.hasArmario = !q.isNull(QStringLiteral("ARMARIO"));
    m.armario = q.text(QStringLiteral("ARMARIO"));
    m.bolsista = q.integer(QStringLiteral("BOLSISTA")) != 0;
    m.pendencia = q.money(QStringLiteral("PENDENCIA"));
    m.mensagem = q.text(QStringLiteral("MENSAGEM"));
    m.desconto = q.real(QStringLiteral("DESCONTO"));
    m.nascimento = q.date(QStringLiteral("DATA_NASCIMENTO"));
    m.cadastrado = q.date(QStringLiteral("DATA_CADASTRADO"));
    m.dataMedica = q.date(QStringLiteral("DATA_MEDICA"));
    m.dataFuncional = q.date(QStringLiteral("DATA_FUNCIONAL"));
    m.saida = !q.isNull(QStringLiteral("SAIDA"));
    m.diaVencimento = q.integer(QStringLiteral("DIA_VENCIMENTO"));
    m.liberadoTrancamento = q.date(QStringLiteral("LIBERADO_TRANCAMENTO"));
    m.trancado = !q.isNull(QStringLiteral("DATA_TRANCAMENTO"));
    // The order here fixes the index in turmas, TURMA_A at 0 to TURMA_F at 5; the loop bound, this
    // list and the array size must change together.
    const char* classes[] = { "TURMA_A", "TURMA_B", "TURMA_C", "TURMA_D", "TURMA_E", "TURMA_F" };
    for (int i = 0; i < 6; ++i)
        m.turmas[i] = q.text(QString::fromLatin1(classes[i]));
    return m;
}

} // namespace

// The exit date is filtered in the SQL, so saida is false in a member returned from here; only
// holderDependants can return one with it set.
std::optional<DeskMember> findDeskMember(db::Connection& c, const QString& matricula)
{
    db::Query q(c, QStringLiteral("SELECT %1 FROM AlunosAtivos WHERE MATRICULA = :M AND SAIDA IS NULL").arg(kMemberColumns));
    q.bind(QStringLiteral(":M"), matricula);
    if (!q.first())
        return std::nullopt;
    return readDeskMember(q);
}

QList<HolderDependant> holderDependants(db::Connection& c, const QString& holder)
{
    // One query for the list and each dependant's own row, in number order.
    QStringList columns;
    // AlunosDependentes has a MATRICULA too, so the bare name would be ambiguous in the join.
    for (const QString& col : kMemberColumns.split(QStringLiteral(", ")))
        columns << QStringLiteral("A.") + col.trimmed();
    // The left join keeps a dependant who has no AlunosAtivos row. His number therefore comes from
    // the link table under the name LINKED, as the member columns are all NULL for him.
    db::Query q(c,
        QStringLiteral("SELECT D.DEPENDENTE AS LINKED, %1 FROM AlunosDependentes D LEFT JOIN AlunosAtivos A ON "
                       "A.MATRICULA = D.DEPENDENTE WHERE D.MATRICULA = :M ORDER BY D.DEPENDENTE")
            .arg(columns.join(QStringLiteral(", "))));
    q.bind(QStringLiteral(":M"), holder);
    q.exec();
    QList<HolderDependant> out;
    while (q.next()) {
        HolderDependant d { q.text(QStringLiteral("LINKED")), std::nullopt };
        // The join matches on this column, so it is NULL exactly when no member row was found.
        if (!q.isNull(QStringLiteral("MATRICULA")))
            d.member = readDeskMember(q);
        out << d;
    }
    return out;
}

QList<MemberRow> memberRowsFrom(db::Connection& c, bool byName, const QString& key, int limit)
{
    const db::Dialect& d = c.dialect();
    // The same expression serves the comparison and the sort. If they differed, the rows from the
    // key on would not be the ones that follow it in the grid's order. By name, MATRICULA settles
    // the order of equal names.
    const QString column = byName ? d.codeOrder(members::kNameKeyColumn) : QStringLiteral("MATRICULA");
    const QString from = QStringLiteral(":K");
    // "ORDER BY MATRICULA, MATRICULA" would make SQLite sort the index's rows again.
    const QString order = byName ? column + QStringLiteral(", MATRICULA") : column;
    db::Query q(c,
        QStringLiteral("SELECT MATRICULA, NOME FROM AlunosAtivos WHERE SAIDA IS NULL AND %1 >= %2 ORDER BY %3")
                .arg(column, from, order)
            + d.limit(limit));
    // An empty key lists from the first row (a null text would bind NULL).
    q.bind(QStringLiteral(":K"), key.isEmpty() ? QStringLiteral("") : byName ? db::plainKey(key) : key);
    q.setStreaming(true).exec();
    QList<MemberRow> rows;
    rows.reserve(limit);
    // Read by position: 0 is MATRICULA and 1 is NOME, as in the SELECT above.
    while (q.next())
        rows.append({ q.value(0).toString(), q.value(1).toString() });
    return rows;
}

// Sorts by the same name expression and then MATRICULA, as memberRowsFrom does by name, so both
// agree on who comes first. The typed text goes through plainKey because it is compared with the
// key column and not with NOME.
std::optional<QString> firstNameFrom(db::Connection& c, const QString& typed)
{
    const db::Dialect& d = c.dialect();
    db::Query q(c,
        QStringLiteral("SELECT NOME FROM AlunosAtivos WHERE SAIDA IS NULL AND %1 ORDER BY %2, MATRICULA")
                .arg(d.keyBegins(members::kNameKeyColumn, QStringLiteral(":N")), d.codeOrder(members::kNameKeyColumn))
            + d.limit(1));
    q.bind(QStringLiteral(":N"), db::plainKey(typed));
    if (!q.first())
        return std::nullopt;
    return q.text(QStringLiteral("NOME"));
}

// With a plan whose NUMERO is 3, a member with three registered activities passes, and one with
// two or four does not. The early returns leave the caller's line untouched, so it must not be
// taken as read when the result is false.
bool VERIFICA_ATIVIDADES_CADASTRO(db::Connection& c, const QString& matricula, const QString& plano, const QString& mensalidade,
    std::optional<CatalogueRow>* line)
{
    db::Query q(c,
        QStringLiteral("SELECT A.ATIVIDADE, T.CODIGO FROM AlunosAtividades A LEFT JOIN Atividades T ON T.CODIGO = "
                       "A.ATIVIDADE WHERE A.MATRICULA = :M"));
    q.bind(QStringLiteral(":M"), matricula);
    q.exec();
    int count = 0;
    while (q.next()) {
        // The left join gives a NULL CODIGO for an activity that is no longer in Atividades; one
        // such activity fails the whole check.
        if (q.isNull(QStringLiteral("CODIGO")))
            return false;
        ++count;
    }
    // No activities fails even where the plan or fee type has a NUMERO of 0.
    if (count == 0)
        return false;
    // A plan takes precedence; the fee type is looked up only when the plan code is empty.
    const std::optional<CatalogueRow> row = plano.isEmpty() ? findFee(c, mensalidade) : findPlan(c, plano);
    // Handed over before the count is compared, so the caller gets the row on a mismatch too, or
    // an empty optional when the code is not registered.
    if (line)
        *line = row;
    return row && row->numero == count;
}

// A lock is in force while its history row has no LIBERADO. The selected column is the one
// matched, so it cannot be NULL, and a valid value means that a row exists; hasDependants and
// isDependant use the same test.
bool memberLocked(db::Connection& c, const QString& matricula)
{
    return c
        .scalar(
            QStringLiteral("SELECT MATRICULA FROM HISTORICOTRANCAMENTO WHERE (MATRICULA = :MMATRICULA) AND (LIBERADO IS NULL)"),
            { { QStringLiteral(":MMATRICULA"), matricula } })
        .isValid();
}

// Each notice depends on its own switch in the parameters. The medical one treats a missing date
// as long expired, while the functional evaluation splits into two cases that exclude each other,
// so at most two notices come out.
QList<QPair<QString, QString>> expiredEvaluations(
    const settingsdata::ParameterRow& sacvar, const DeskMember& m, const QDate& businessDay)
{
    QList<QPair<QString, QString>> notices;
    const int tolerance = sacvar.setting(QStringLiteral("TOLERANCIA_AVALIACAO")).integer();
    if (sacvar.isOn(QStringLiteral("C_MEDICA"))
        && expired(m.dataMedica, sacvar.setting(QStringLiteral("PRAZOAVALMED")).integer(), tolerance, businessDay))
        notices.append({ QStringLiteral("Avaliação Vencida !"), QStringLiteral("Médica") });
    // Never evaluated: this asks for a first evaluation, without any term or tolerance.
    if (sacvar.isOn(QStringLiteral("C_FUNCIONAL")) && !m.dataFuncional.isValid())
        notices.append({ QStringLiteral("Avaliação Vencida !"), QStringLiteral("Funcional") });
    // The valid date is required here, as expired would otherwise count from the zero date and add
    // a second functional notice.
    if (sacvar.isOn(QStringLiteral("C_FISICA")) && m.dataFuncional.isValid()
        && expired(m.dataFuncional, sacvar.setting(QStringLiteral("PRAZOAVALFUN")).integer(), tolerance, businessDay))
        notices.append({ QStringLiteral("Reavaliação Vencida !"), QStringLiteral("Funcional") });
    return notices;
}

// The amount comes from the member's own row, and only the description from Pendencia. The text is
// returned with or without such a row, so hasRow is what tells the cases apart.
QString pendingDebtDetail(db::Connection& c, const DeskMember& m, bool* hasRow)
{
    QString detail = QStringLiteral("Valor pendente ") + m.pendencia.format();
    db::Query q(
        c, QStringLiteral("SELECT DESCRICAO FROM Pendencia WHERE MATRICULA = :M ORDER BY ID DESC") + c.dialect().limit(1));
    q.bind(QStringLiteral(":M"), m.matricula);
    const bool found = q.first();
    if (found)
        detail += QStringLiteral("\r") + q.text(QStringLiteral("DESCRICAO"));
    if (hasRow)
        *hasRow = found;
    return detail;
}

// Searches the holder's side of the link table, MATRICULA; isDependant searches the other side,
// DEPENDENTE.
bool hasDependants(db::Connection& c, const QString& matricula)
{
    return c
        .scalar(QStringLiteral("SELECT MATRICULA FROM AlunosDependentes WHERE MATRICULA = :M"),
            { { QStringLiteral(":M"), matricula } })
        .isValid();
}

bool isDependant(db::Connection& c, const QString& matricula)
{
    return c
        .scalar(QStringLiteral("SELECT DEPENDENTE FROM AlunosDependentes WHERE DEPENDENTE = :M"),
            { { QStringLiteral(":M"), matricula } })
        .isValid();
}

int paidPlanMonths(db::Connection& c, const QString& matricula)
{
    return c
        .scalar(QStringLiteral("SELECT COUNT(*) FROM RECEB WHERE PLANO IS NOT NULL AND PLANO <> '' AND MATRICULA = :M"),
            { { QStringLiteral(":M"), matricula } })
        .toInt();
}

// Builds three sections, each under a heading set between blank lines. The headings appear even
// when a section has no entries.
QStringList ATIVIDADES(db::Connection& c, const DeskMember& m)
{
    const QString blank = QStringLiteral(" ");
    // The two numbers are the asterisks left and right of the title; they vary with the title's
    // length, so a changed title needs new ones.
    auto banner = [](int before, const char* title, int after) {
        return QStringLiteral(" ") + QString(before, QLatin1Char('*')) + QStringLiteral("  ") + QString::fromLatin1(title)
            + QStringLiteral("  ") + QString(after, QLatin1Char('*')) + QStringLiteral(" ");
    };
    QStringList lines;
    const bool plan = !m.planos.isEmpty();
    const std::optional<CatalogueRow> line = plan ? findPlan(c, m.planos) : findFee(c, m.modalidade);
    lines << blank << (plan ? banner(40, "P L A N O", 40) : banner(33, "M E N S A L I D A D E", 33)) << blank;
    if (line)
        lines << QStringLiteral(" ") + line->codigo + QStringLiteral(" - ") + line->descricao + QStringLiteral("   ")
                + line->valor.format();
    lines << blank << banner(35, "A T I V I D A D E S", 35) << blank;
    // The left join still lists an activity missing from Atividades, by its code.
    db::Query a(c,
        QStringLiteral("SELECT A.ATIVIDADE, T.DESCRICAO FROM AlunosAtividades A LEFT JOIN Atividades T ON T.CODIGO = "
                       "A.ATIVIDADE WHERE A.MATRICULA = :M ORDER BY A.ATIVIDADE"));
    a.bind(QStringLiteral(":M"), m.matricula);
    a.exec();
    while (a.next())
        lines << QStringLiteral(" ") + a.text(QStringLiteral("ATIVIDADE")) + QStringLiteral(" - ")
                + a.text(QStringLiteral("DESCRICAO"));
    lines << blank << banner(39, "T U R M A S", 38) << blank;
    // Unlike the activities, a class code without a Turma row adds no line.
    for (const QString& code : m.turmas) {
        if (code.isEmpty())
            continue;
        db::Query t(c, QStringLiteral("SELECT DESCRICAO, HORA_INICIAL, HORA_FINAL FROM Turma WHERE CODIGO = :C"));
        t.bind(QStringLiteral(":C"), code);
        if (t.first())
            lines << QStringLiteral(" ") + code + QStringLiteral(" - ") + t.text(QStringLiteral("DESCRICAO"))
                    + QStringLiteral("   ")
                    + t.dateTime(QStringLiteral("HORA_INICIAL")).time().toString(QStringLiteral("HH:mm:ss"))
                    + QStringLiteral(" às ")
                    + t.dateTime(QStringLiteral("HORA_FINAL")).time().toString(QStringLiteral("HH:mm:ss"));
    }
    return lines;
}

std::optional<QByteArray> memberPhoto(db::Connection& c, const QString& matricula)
{
    db::Query q(c, QStringLiteral("SELECT FOTO1 FROM FotosAlunos WHERE MATRICULA = :M"));
    q.bind(QStringLiteral(":M"), matricula);
    if (!q.first())
        return std::nullopt;
    return q.isNull(QStringLiteral("FOTO1")) ? QByteArray() : q.blob(QStringLiteral("FOTO1"));
}

QList<CatalogueRow> planRows(db::Connection& c)
{
    return catalogueRows(c, QStringLiteral("Planos"), QString(), QString());
}
QList<CatalogueRow> feeRows(db::Connection& c)
{
    return catalogueRows(c, QStringLiteral("Mensalidades"), QString(), QString());
}

std::optional<CatalogueRow> findPlan(db::Connection& c, const QString& codigo)
{
    // The clause starts with a space because it is pasted directly after the table name.
    return firstOf(catalogueRows(c, QStringLiteral("Planos"), QStringLiteral(" WHERE CODIGO = :C"), codigo));
}

std::optional<CatalogueRow> findFee(db::Connection& c, const QString& codigo)
{
    return firstOf(catalogueRows(c, QStringLiteral("Mensalidades"), QStringLiteral(" WHERE CODIGO = :C"), codigo));
}

std::optional<double> agreementPercent(db::Connection& c, const QString& codigo)
{
    db::Query q(c, QStringLiteral("SELECT DESCONTO FROM Convenio WHERE CODIGO = :C"));
    q.bind(QStringLiteral(":C"), codigo);
    if (!q.first())
        return std::nullopt;
    return q.real(QStringLiteral("DESCONTO"));
}

std::optional<double> feeTypeDiscount(db::Connection& c, const QString& codigo)
{
    db::Query q(c, QStringLiteral("SELECT DESCONTO FROM Mensalidades WHERE CODIGO = :C"));
    q.bind(QStringLiteral(":C"), codigo);
    if (!q.first())
        return std::nullopt;
    return q.real(QStringLiteral("DESCONTO"));
}

// The inner join drops activities that are not registered. SUM over no rows is NULL in SQL, not 0,
// so fromVariant receives a null value for a member without activities.
Money activitiesTotal(db::Connection& c, const QString& matricula)
{
    return Money::fromVariant(
        c.scalar(QStringLiteral("SELECT SUM(T.VALOR) FROM AlunosAtividades A JOIN Atividades T ON T.CODIGO = "
                                "A.ATIVIDADE WHERE A.MATRICULA = :M"),
            { { QStringLiteral(":M"), matricula } }));
}

QString saveMemberNote(db::Connection& c, const QString& matricula, const QString& note)
{
    // Declared outside the try so that the handler can still name the table being written when the
    // error came.
    QString table;
    try {
        db::Transaction tx(c);
        for (const char* name : { "AlunosAtivos", "Alunos" }) {
            table = QString::fromLatin1(name);
            // A member missing from either table counts as a failure, just as a database error
            // does. Returning here skips the commit, so a note already written to the first table
            // is not kept alone.
            if (db::updateRows(c, table, { { QStringLiteral("MENSAGEM"), note } }, QStringLiteral("MATRICULA = :M"),
                    { { QStringLiteral(":M"), matricula } })
                == 0)
                return table;
        }
        // Reached only after both updates changed a row; if the commit itself throws, the table
        // named is Alunos, the last one tried.
        tx.commit();
    } catch (const db::DbError&) {
        return table;
    }
    return QString();
}

std::optional<QString> receptionistName(db::Connection& c, const QString& codigo)
{
    db::Query q(c, QStringLiteral("SELECT NOME FROM Operadores WHERE CODIGO = :C"));
    q.bind(QStringLiteral(":C"), codigo);
    if (!q.first())
        return std::nullopt;
    return q.text(QStringLiteral("NOME"));
}

} // namespace qv::receipts
