/*
 * Builds the SQL that picks members for mailing labels, lays out the label sheets, and keeps the
 * postal codes a user has picked. memberLabelQuery writes the tables and conditions of one
 * criterion, then lets addFilters and orderBy add what the criteria share; birthdays go through
 * birthdayPart, which adds the filters itself. For postal codes the query joins a scratch table
 * named in the choice, the kind PostalCodePicks makes and fills, so that table has to exist when
 * the statement runs. PostalCodePicks also holds the picks in memory, in step with the table, so
 * that a new session can be given them again.
 */
#include "followup/memberlabels.h"

#include "core/exceptionlog.h"
#include "platform/db/connection.h"
#include "platform/db/rows.h"
#include "platform/db/schema.h"
#include "platform/db/transaction.h"
#include "platform/report/labels.h"

namespace qv::followup {
namespace {

// The argument is the table alias with its dot: "B." gives B.MATRICULA, B.NOME and so on. CIDADE
// is not among these columns.
const QString kLabelColumns = QStringLiteral("%1MATRICULA, %1NOME, %1ENDERECO, %1BAIRRO, %1ESTADO, %1CEP");

// The sex and situation conditions of the hub, on the member table's alias;
// the parameters' names end with the suffix of their part of a UNION.
void addFilters(const db::Dialect& d, const MemberLabelChoice& c, const QString& alias, db::Conditions& where, db::Params& params,
    const QString& suffix = QString())
{
    // The value 2 means both sexes and adds no condition; 0 binds "M" and 1 binds "F".
    if (c.filters.sexo != 2) {
        where.add(QStringLiteral("%1SEXO = :MSEXO%2").arg(alias, suffix));
        params.append({ QStringLiteral(":MSEXO") + suffix, c.filters.sexLetter() });
    }
    // A member without an exit date is active. A situation of 2 matches neither branch and leaves
    // active and inactive members in.
    if (c.filters.situacao == 0) {
        where.add(alias + QStringLiteral("SAIDA IS NULL"));
    } else if (c.filters.situacao == 1) {
        // Windows that ask for no exit dates cannot limit the period, so for them any exit date
        // makes a member inactive.
        if (hasExitDates(c.kind)) {
            where.add(d.dayRange(alias + QStringLiteral("SAIDA"), QStringLiteral(":MDATA_INICIAL") + suffix,
                QStringLiteral(":MDATA_FINAL") + suffix));
            params.append({ QStringLiteral(":MDATA_INICIAL") + suffix, c.exitFrom });
            // The bound sent is the day after exitTo, 1 April for 31 March. As exitTo itself
            // belongs to the period, this has to stay in step with the range dayRange writes.
            params.append({ QStringLiteral(":MDATA_FINAL") + suffix, c.exitTo.addDays(1) });
        } else {
            where.add(alias + QStringLiteral("SAIDA IS NOT NULL"));
        }
    }
}

// The number breaks ties of names, so that a run prints the same twice.
QString orderBy(const db::Dialect& d, const MemberLabelChoice& c, const QString& alias)
{
    return c.filters.ordenado == 0
        ? QStringLiteral(" ORDER BY %1MATRICULA").arg(alias)
        : QStringLiteral(" ORDER BY %1, %2MATRICULA").arg(d.nameOrder(alias + QStringLiteral("NOME")), alias);
}

// One part of the birthday labels: the member's, the father's or the mother's.
QString birthdayPart(const db::Dialect& d, const MemberLabelChoice& c, const QString& name, const QString& born,
    const QString& suffix, db::Params& params)
{
    // The code "99" stands for every activity. The two extra tables are then left out, so members
    // without an activity are found as well.
    const bool activity = c.first != u"99";
    QString sql = QStringLiteral("SELECT A.MATRICULA, %1 AS NOME, A.ENDERECO, A.BAIRRO, A.ESTADO, A.CEP FROM ALUNOS A").arg(name);
    if (activity)
        sql += QStringLiteral(", ATIVIDADES B, AlunosAtividades C");
    // Each parameter name carries the suffix, since both halves of the parents' UNION sit in one
    // statement: the father's month is :MPANIV_MES, the mother's :MPANIV_MES_MAE, each with its
    // own value.
    db::Conditions where;
    where.add(QStringLiteral("%1 = :MPANIV_MES%2").arg(d.datePart(db::DatePart::Month, born), suffix));
    params.append({ QStringLiteral(":MPANIV_MES") + suffix, c.month });
    // Day 99 asks for the whole month, so only the month condition remains.
    if (c.day != 99) {
        where.add(QStringLiteral("%1 = :MPANV_DIA%2").arg(d.datePart(db::DatePart::Day, born), suffix));
        params.append({ QStringLiteral(":MPANV_DIA") + suffix, c.day });
    }
    if (activity) {
        where.add(QStringLiteral("A.MATRICULA = C.MATRICULA"));
        where.add(QStringLiteral("B.CODIGO = :MINICIAL%1").arg(suffix));
        where.add(QStringLiteral("B.CODIGO = C.ATIVIDADE"));
        params.append({ QStringLiteral(":MINICIAL") + suffix, c.first });
    }
    // The filters test the member's own sex and exit date, also when the name and birthday are
    // those of a parent.
    addFilters(d, c, QStringLiteral("A."), where, params, suffix);
    return sql + where.sql();
}

} // namespace

bool hasExitDates(MemberLabelKind kind)
{
    return kind == MemberLabelKind::Numbers || kind == MemberLabelKind::FeeOrPlan || kind == MemberLabelKind::Activity
        || kind == MemberLabelKind::PostalCode;
}

db::BuiltQuery memberLabelQuery(const db::Dialect& d, const MemberLabelChoice& c)
{
    db::BuiltQuery q;
    db::Conditions where;
    // This alias marks the member table for addFilters and orderBy below. A case that gives the A
    // to a code table has to change it to "B.", or the filters would look for SEXO and SAIDA in
    // the wrong table.
    QString alias = QStringLiteral("A.");
    switch (c.kind) {
    case MemberLabelKind::Numbers:
        // The whole row is selected because the sheet for this criterion prints CIDADE, which
        // kLabelColumns does not carry.
        q.sql = QStringLiteral("SELECT A.* FROM ALUNOS A");
        where.add(QStringLiteral("A.MATRICULA >= :MINICIAL")).add(QStringLiteral("A.MATRICULA <= :MFINAL"));
        q.params = { { QStringLiteral(":MINICIAL"), c.first }, { QStringLiteral(":MFINAL"), c.last } };
        break;
    case MemberLabelKind::FeeOrPlan:
        alias = QStringLiteral("B.");
        q.sql = QStringLiteral("SELECT A.CODIGO, A.DESCRICAO, %1, B.SAIDA FROM %2 A, ALUNOS B")
                    .arg(kLabelColumns.arg(alias), c.plans ? QStringLiteral("PLANOS") : QStringLiteral("MENSALIDADES"));
        where.add(QStringLiteral("A.CODIGO >= :MINICIAL"))
            .add(QStringLiteral("A.CODIGO <= :MFINAL"))
            .add(c.plans ? QStringLiteral("A.CODIGO = B.PLANOS") : QStringLiteral("A.CODIGO = B.MODALIDADE"));
        q.params = { { QStringLiteral(":MINICIAL"), c.first }, { QStringLiteral(":MFINAL"), c.last } };
        break;
    case MemberLabelKind::DueDay:
        q.sql = QStringLiteral("SELECT %1 FROM ALUNOS A").arg(kLabelColumns.arg(alias));
        // Day 99 adds no condition, and so no parameter either; the two are always added together.
        if (c.day != 99) {
            where.add(QStringLiteral("A.DIA_VENCIMENTO = :MINICIAL"));
            q.params = { { QStringLiteral(":MINICIAL"), c.day } };
        }
        break;
    case MemberLabelKind::Publicity:
    case MemberLabelKind::Observation:
        q.sql = QStringLiteral("SELECT %1 FROM ALUNOS A").arg(kLabelColumns.arg(alias));
        // A blank text selects members whatever their publicity or observation. Otherwise the text
        // has to match the whole column and is bound as typed, untrimmed.
        if (!c.first.trimmed().isEmpty()) {
            where.add(c.kind == MemberLabelKind::Publicity ? QStringLiteral("A.PUBLICIDADE = :MINICIAL")
                                                           : QStringLiteral("A.OBSERVACAO = :MINICIAL"));
            q.params = { { QStringLiteral(":MINICIAL"), c.first } };
        }
        break;
    case MemberLabelKind::Activity:
        alias = QStringLiteral("B.");
        q.sql
            = QStringLiteral("SELECT %1, B.SAIDA FROM ATIVIDADES A, ALUNOS B, AlunosAtividades C").arg(kLabelColumns.arg(alias));
        where.add(QStringLiteral("A.CODIGO = :MINICIAL"))
            .add(QStringLiteral("A.CODIGO = C.ATIVIDADE"))
            .add(QStringLiteral("B.MATRICULA = C.MATRICULA"));
        q.params = { { QStringLiteral(":MINICIAL"), c.first } };
        break;
    case MemberLabelKind::PostalCode:
        // One label per member however often the code was picked.
        q.sql = QStringLiteral(
            "SELECT DISTINCT A.MATRICULA, A.NOME, A.ENDERECO, A.CIDADE, A.CEP, A.BAIRRO, A.ESTADO FROM ALUNOS A, %1 C")
                    .arg(c.picks);
        where.add(QStringLiteral("A.CEP = C.CEP_LOG"));
        break;
    case MemberLabelKind::Birthday:
        if (!c.parents) {
            q.sql = birthdayPart(d, c, QStringLiteral("A.NOME"), QStringLiteral("A.DATA_NASCIMENTO"), QString(), q.params);
            q.sql += orderBy(d, c, QStringLiteral("A."));
        } else {
            // The UNION keeps one label of equal rows; it is ordered from outside, on the output's names.
            q.sql = QStringLiteral("SELECT * FROM (")
                + birthdayPart(d, c, QStringLiteral("A.PAI"), QStringLiteral("A.PAI_NASCIMENTO"), QString(), q.params)
                + QStringLiteral(" UNION ")
                + birthdayPart(
                    d, c, QStringLiteral("A.MAE"), QStringLiteral("A.MAE_NASCIMENTO"), QStringLiteral("_MAE"), q.params)
                + QStringLiteral(") U") + orderBy(d, c, QString());
        }
        // Birthdays leave here because birthdayPart has already written the filters and orderBy
        // the order; going on would append both a second time.
        return q;
    }
    addFilters(d, c, alias, where, q.params);
    q.sql += where.sql();
    // DISTINCT orders only by what it selects: the key of the name is taken from outside.
    if (c.kind == MemberLabelKind::PostalCode)
        q.sql = QStringLiteral("SELECT * FROM (") + q.sql + QStringLiteral(") U") + orderBy(d, c, QString());
    else
        q.sql += orderBy(d, c, alias);
    return q;
}

// ---------------------------------------------------------------- the sheets

int textIndent(MemberLabelKind kind)
{
    // Criteria not named here, a newly added one included, get the indent of 3.
    switch (kind) {
    case MemberLabelKind::Numbers:
    case MemberLabelKind::FeeOrPlan:
    case MemberLabelKind::PostalCode:
        return 0;
    default:
        return 3;
    }
}

void memberNumberLabel(report::Band& label, bool withNumber)
{
    // The number is right-aligned to end at 30.4, which is why its width is written as a
    // difference. With it the name starts at 55.2, without it at 25.1.
    if (withNumber)
        label.field(13.6, 2.3, 30.4 - 13.6, 4, QStringLiteral("MATRICULA")).right();
    label.field(withNumber ? 55.2 : 25.1, 2.3, 70, 4, QStringLiteral("NOME"));
    label.field(14.2, 6.3, 80, 4, QStringLiteral("ENDERECO"));
    label.field(14.2, 10.9, 35, 4, QStringLiteral("BAIRRO"));
    label.field(50.3, 10.9, 10, 4, QStringLiteral("ESTADO"));
    label.field(14.2, 15.9, 28, 4, QStringLiteral("CIDADE"));
    label.label(42.7, 15.5, 8, 4, QStringLiteral("CEP:")).size(9);
    label.field(50.3, 15.9, 25, 4, QStringLiteral("CEP"));
}

std::unique_ptr<report::Report> memberLabelSheet(MemberLabelKind kind, bool withNumber, double headerMm)
{
    // The titles follow the order of MemberLabelKind, whose value is the index: Birthday is 4,
    // "Etiqueta por Aniversariante". A new kind needs its title at the same position, or the index
    // runs past the array.
    static const char* const titles[]
        = { "Etiqueta por Aluno", "Etiqueta por Mensal/Plano", "Etiqueta por Dia de Vencimento", "Etiqueta por Publicidade",
              "Etiqueta por Aniversariante", "Etiqueta por Observação", "Etiqueta por Atividade", "Etiqueta por CEP" };
    auto r = std::make_unique<report::Report>(QString::fromUtf8(titles[int(kind)]));
    report::Band& label = report::labelSheet(*r, headerMm);
    if (kind == MemberLabelKind::Numbers)
        memberNumberLabel(label, withNumber);
    else
        report::standardLabel(label, withNumber);
    return r;
}

std::unique_ptr<report::Report> TFRMIMPETIQPORPLAN(DefaulterLabels which, double headerMm)
{
    auto r = std::make_unique<report::Report>(which == DefaulterLabels::ByActivity
            ? QStringLiteral("Etiqueta Inadimplentes por Atividade")
            : QStringLiteral("Etiqueta de Inadimplentes por Mensal/Plano"));
    report::standardLabel(report::labelSheet(*r, headerMm), false);
    return r;
}

// ---------------------------------------------------------------- postal codes

db::BuiltQuery streetQuery(const db::Dialect& d, StreetSearch by, const QString& text)
{
    db::BuiltQuery q;
    q.sql = QStringLiteral("SELECT TIPO_LOG, NOME_LOG, CEP_LOG, BAIRRO FROM Rj");
    // Only a truly empty text lists the start of the table; a single blank already counts as a
    // search.
    if (text.isEmpty()) {
        q.sql += QStringLiteral(" ORDER BY CEP_LOG") + d.limit(kStreetRows);
        return q;
    }
    switch (by) {
    case StreetSearch::PostalCode:
        // The stored code has no dash: one typed with it finds nothing.
        q.sql += QStringLiteral(" WHERE CEP_LOG = :MCEP ORDER BY CEP_LOG, BAIRRO, NOME_LOG");
        q.params = { { QStringLiteral(":MCEP"), text } };
        break;
    case StreetSearch::District:
        q.sql += QStringLiteral(" WHERE %1 ORDER BY BAIRRO, NOME_LOG, CEP_LOG")
                     .arg(d.likeCi(QStringLiteral("BAIRRO"), QStringLiteral(":MCEP")));
        // The text may stand anywhere in the district: "centro" is bound as "%centro%".
        q.params = { { QStringLiteral(":MCEP"), u'%' + text + u'%' } };
        break;
    case StreetSearch::Street:
        q.sql += QStringLiteral(" WHERE %1 ORDER BY NOME_LOG, BAIRRO, CEP_LOG")
                     .arg(d.likeCi(QStringLiteral("NOME_LOG"), QStringLiteral(":MCEP")));
        q.params = { { QStringLiteral(":MCEP"), u'%' + text + u'%' } };
        break;
    }
    // The limit goes on last, after each search's ORDER BY, so the rows kept are the first
    // kStreetRows in that order.
    q.sql += d.limit(kStreetRows);
    return q;
}

QString memberPostalCode(const QString& cepLog)
{
    // For example, "20040002" becomes "20040-002". The length is not checked: "2004" gives
    // "2004-", and digits after the eighth are dropped.
    return cepLog.left(5) + u'-' + cepLog.mid(5, 3);
}

PostalCodePicks::PostalCodePicks(db::Connection& c)
    : c_(c)
{
    // Several label windows of one connection each keep their own.
    static int made = 0;
    table_ = QStringLiteral("TEMPCEP_%1").arg(++made);
    try {
        make(c_);
        // The callback holds this object's address, one reason why the class must not be copied.
        // ready_ is set only after both steps, so a failure in either leaves it false.
        kept_ = std::make_unique<db::KeptInSession>(c_, [this](db::Connection& again) { make(again); });
        ready_ = true;
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
}

void PostalCodePicks::make(db::Connection& c) const
{
    // The picks are numbered here, so that a table made again numbers them as before.
    db::createScratchTable(c, table_,
        QStringLiteral("(ID INTEGER PRIMARY KEY, NOME_LOG varchar(255), BAIRRO_1 varchar(255), TIPO_LOG varchar(255), "
                       "CEP_LOG varchar(255))"));
    // On first construction picked_ is empty and the table starts without rows. Later calls write
    // the picks back with their old IDs, so an ID already given out by rows() still fits remove().
    QList<db::Values> rows;
    for (const QList<QVariant>& r : picked_)
        rows << db::Values { { QStringLiteral("ID"), r.at(0) }, { QStringLiteral("TIPO_LOG"), r.at(1) },
            { QStringLiteral("NOME_LOG"), r.at(2) }, { QStringLiteral("CEP_LOG"), r.at(3) },
            { QStringLiteral("BAIRRO_1"), r.at(4) } };
    db::insertRows(c, table_, rows);
}

PostalCodePicks::~PostalCodePicks()
{
    // The registration ends first, so that a new session cannot call make() on an object being
    // destroyed.
    kept_.reset();
    if (!ready_)
        return;
    // An exception must not leave a destructor, so a failed drop is only logged.
    try {
        c_.exec(c_.dialect().dropScratch(table_));
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
}

void PostalCodePicks::add(const Street& street)
{
    // IDs are not given twice: remove() and clear() leave lastId_ as it is, so after picks 1 to 3
    // and the removal of 3 the next one is 4.
    const qlonglong id = lastId_ + 1;
    // The code is kept in its dashed form because memberLabelQuery compares it for equality with
    // the member's CEP. The order of the values is the one make() reads by position.
    const QList<QVariant> row { id, street.tipo, street.nome, memberPostalCode(street.cep), street.bairro };
    db::Transaction t(c_);
    const int n = c_.exec(
        QStringLiteral("INSERT INTO %1 (ID, CEP_LOG, NOME_LOG, TIPO_LOG, BAIRRO_1) VALUES (:ID, :CEP, :NOME, :TIPO, :BAIRRO)")
            .arg(table_),
        { { QStringLiteral(":ID"), id }, { QStringLiteral(":CEP"), row.at(3) }, { QStringLiteral(":NOME"), row.at(2) },
            { QStringLiteral(":TIPO"), row.at(1) }, { QStringLiteral(":BAIRRO"), row.at(4) } });
    if (n != 1)
        throw db::DbError(QStringLiteral("TempCEP: no row written"));
    t.commit();
    // The memory copy changes only after the commit. If anything above throws, lastId_ and picked_
    // still describe the table as it was.
    lastId_ = id;
    picked_ << row;
}

QList<QList<QVariant>> PostalCodePicks::rows()
{
    QList<QList<QVariant>> out;
    db::Query q(c_, QStringLiteral("SELECT ID, TIPO_LOG, NOME_LOG, CEP_LOG, BAIRRO_1 FROM %1 ORDER BY ID").arg(table_));
    q.exec();
    while (q.next())
        out.append({ q.value(0), q.value(1), q.value(2), q.value(3), q.value(4) });
    return out;
}

void PostalCodePicks::remove(qlonglong id)
{
    // The table comes first: if the delete throws, picked_ keeps the row too. An unknown ID
    // changes neither.
    c_.exec(QStringLiteral("DELETE FROM %1 WHERE ID = :ID").arg(table_), { { QStringLiteral(":ID"), id } });
    picked_.removeIf([id](const QList<QVariant>& r) { return r.at(0).toLongLong() == id; });
}

void PostalCodePicks::clear()
{
    // The rows go but the table stays, so picking can go on at once.
    c_.exec(QStringLiteral("DELETE FROM ") + table_);
    picked_.clear();
}

} // namespace qv::followup
