/*
 * Builds the SQL for two member lists and folds one of them for printing. ALUNOS_AUSENTES selects
 * members by the date of their latest access, PRESENCA_ALUNOS gives one row per member and day of
 * a month. PresenceLines turns each run of such rows into a single line with 31 day cells. It
 * compares neighbouring rows only, so it depends on the ORDER BY that PRESENCA_ALUNOS writes.
 * Conditions and parameters are added side by side, and each marker in the text needs its
 * parameter.
 */
#include "followup/presence.h"

#include "core/routines.h"

namespace qv::followup {
namespace {

// Members who accept e-mail, for the e-mail runs.
void emailConditions(db::Conditions& where)
{
    where.add(QStringLiteral("A.EMAIL IS NOT NULL")).add(QStringLiteral("A.RECEBER_EMAIL = 'Sim'"));
}

// The month paid: a RECEB row of the member for it.
void paidMonth(db::Conditions& where, db::Params& params, const QString& month, const QString& year)
{
    where.add(
        QStringLiteral("EXISTS (SELECT 1 FROM RECEB C WHERE C.MATRICULA = A.MATRICULA AND C.MES = :JMES AND C.ANO = :JANO)"));
    // Month and year are bound as text, so callers pass them padded with zeros: March 2024 goes in
    // as 03 and 2024.
    params.append({ QStringLiteral(":JMES"), month });
    params.append({ QStringLiteral(":JANO"), year });
}

} // namespace

// ---------------------------------------------------------------- absent members

int daysAbsent(const QDate& latest, const QDate& today)
{
    return latest.isValid() ? int(latest.daysTo(today)) : 0;
}

// The inner SELECT works out each member's latest access as X.DATA so that the outer one can
// filter and sort on it. The limit is exclusive: with today 10 March and 3 days it is 8 March, so
// a latest access at any hour of 7 March is in and one on 8 March is not.
db::BuiltQuery ALUNOS_AUSENTES(const db::Dialect& d, const AbsentChoice& c)
{
    Q_UNUSED(d);
    db::BuiltQuery q;
    db::Conditions where;
    if (c.email)
        emailConditions(where);
    where.add(QStringLiteral("A.DATA_TRANCAMENTO IS NULL"))
        .add(QStringLiteral("A.BOLSISTA = 0"))
        .add(QStringLiteral("A.SAIDA IS NULL"));
    if (c.payersOnly)
        paidMonth(where, q.params, c.today.toString(QStringLiteral("MM")), c.today.toString(QStringLiteral("yyyy")));
    // Each member's latest access is one step down the (MATRICULA, DATA)
    // index, however many accesses the academy keeps; a member without any
    // has none and is left out by the day limit.
    q.sql = QStringLiteral(
                "SELECT X.* FROM (SELECT A.MATRICULA, A.NOME,"
                " (SELECT MAX(B.DATA) FROM ACESSO B WHERE B.MATRICULA = A.MATRICULA) AS DATA,"
                " A.TELEFONE, A.EMAIL, A.TELEFONECOM, A.TELEFONE_CELULAR, A.RADIO, A.ENDERECO, A.BAIRRO, A.ESTADO, A.CEP,"
                " A.OBSERVACAO FROM ALUNOSATIVOS A")
        + where.sql() + QStringLiteral(") X WHERE X.DATA < :MDIA");
    // Absent for N days: the latest access before the day after today - N.
    q.params.append({ QStringLiteral(":MDIA"), c.today.addDays(1 - c.days) });
    switch (c.order) {
    case AbsentOrder::Number:
        q.sql += QStringLiteral(" ORDER BY X.MATRICULA");
        break;
    case AbsentOrder::Name:
        q.sql += QStringLiteral(" ORDER BY X.NOME, X.MATRICULA");
        break;
    // Fewest days absent means the most recent access, so ascending days sort the date descending.
    case AbsentOrder::DaysAscending:
        q.sql += QStringLiteral(" ORDER BY X.DATA DESC, X.MATRICULA");
        break;
    case AbsentOrder::DaysDescending:
        q.sql += QStringLiteral(" ORDER BY X.DATA, X.MATRICULA");
        break;
    }
    return q;
}

// ---------------------------------------------------------------- presence

QString allCode(PresenceBy by)
{
    return by == PresenceBy::Activity ? QStringLiteral("99") : QStringLiteral("999");
}

db::BuiltQuery PRESENCA_ALUNOS(const db::Dialect& d, const PresenceChoice& c)
{
    static const QString member
        = QStringLiteral("A.MATRICULA, A.NOME, A.TELEFONE, A.EMAIL, A.ENDERECO, A.BAIRRO, A.ESTADO, A.CEP");
    db::BuiltQuery q;
    db::Conditions where;
    const bool detailed = c.by != PresenceBy::None;
    // A blank code means every one, as 99 or 999 does. presenceGridLayout() makes the same test
    // for its heading, so change both together.
    const bool all = c.code.trimmed().isEmpty() || c.code == allCode(c.by);
    QString from = QStringLiteral(" FROM ALUNOS A, ACESSO B");
    switch (c.by) {
    case PresenceBy::None:
        break;
    case PresenceBy::Activity:
        from += QStringLiteral(", ATIVIDADES D, ALUNOSATIVIDADES E");
        where.add(QStringLiteral("A.MATRICULA = E.MATRICULA"));
        where.add(all ? QStringLiteral("E.ATIVIDADE = D.CODIGO") : QStringLiteral("E.ATIVIDADE = :JTIPO AND D.CODIGO = :JTIPO1"));
        break;
    case PresenceBy::Fee:
        from += QStringLiteral(", MENSALIDADES D");
        // Fees of members without a plan: an empty code, not a NULL one.
        where.add(QStringLiteral("A.PLANOS = ''"));
        where.add(
            all ? QStringLiteral("A.MODALIDADE = D.CODIGO") : QStringLiteral("A.MODALIDADE = :JTIPO AND D.CODIGO = :JTIPO1"));
        break;
    case PresenceBy::Plan:
        from += QStringLiteral(", PLANOS D");
        where.add(all ? QStringLiteral("A.PLANOS = D.CODIGO") : QStringLiteral("A.PLANOS = :JTIPO AND D.CODIGO = :JTIPO1"));
        break;
    }
    // The markers :JTIPO and :JTIPO1 are in the text only when a single code is chosen, so only
    // then are they bound. Both carry the same code: one limits the member's side, the other the
    // code table D.
    if (detailed && !all) {
        q.params.append({ QStringLiteral(":JTIPO"), c.code });
        q.params.append({ QStringLiteral(":JTIPO1"), c.code });
    }
    if (c.email)
        emailConditions(where);
    where.add(QStringLiteral("A.BOLSISTA = :MBOLSISTA"))
        .add(QStringLiteral("A.SAIDA IS NULL"))
        .add(QStringLiteral("A.MATRICULA = B.MATRICULA"));
    q.params.append({ QStringLiteral(":MBOLSISTA"), c.scholarship ? 1 : 0 });
    // The month as a range of days, which the (MATRICULA, DATA) index serves.
    const QDate first(c.year, c.month, 1);
    where.add(d.dayRange(QStringLiteral("B.DATA"), QStringLiteral(":MINICIO"), QStringLiteral(":MFIM")));
    q.params.append({ QStringLiteral(":MINICIO"), first });
    q.params.append({ QStringLiteral(":MFIM"), first.addDays(DIAS_DO_MES(c.year, c.month)) });
    if (c.payersOnly)
        paidMonth(where, q.params, QStringLiteral("%1").arg(c.month, 2, 10, QChar(u'0')),
            QStringLiteral("%1").arg(c.year, 4, 10, QChar(u'0')));
    const QString codes = detailed ? QStringLiteral("D.CODIGO, D.DESCRICAO, ") : QString();
    // The day of a row: its date without a time of day.
    const QString day = d.dateOf(QStringLiteral("B.DATA"));
    // Grouping by the selected columns leaves one row for a member who came several times on a
    // day. Code and member sort before the day, which keeps a member's rows together for
    // PresenceLines; by name, MATRICULA after NOME keeps namesakes apart.
    q.sql = QStringLiteral("SELECT %1 AS DATA, %2%3").arg(day, codes, member) + from + where.sql()
        + QStringLiteral(" GROUP BY %1%2, %3").arg(codes, member, day)
        + QStringLiteral(" ORDER BY %1%2, %3")
              .arg(codes, c.byName ? QStringLiteral("A.NOME, A.MATRICULA") : QStringLiteral("A.MATRICULA"), day);
    return q;
}

QString PresenceLines::dayColumn(int day)
{
    return QStringLiteral("D%1").arg(day, 2, 10, QChar(u'0'));
}

// Keeps a reference to the source, which must outlive this object; no row is read before the first
// next().
PresenceLines::PresenceLines(report::RowSource& days, bool byCode)
    : days_(days)
    , byCode_(byCode)
{
}

// Reads on until the member or code changes. The row that shows the change already belongs to the
// next line and waits in ahead_ for the next call.
bool PresenceLines::next(report::Row& row)
{
    if (!started_) {
        started_ = true;
        haveAhead_ = days_.next(ahead_);
    }
    if (!haveAhead_)
        return false;
    const report::Row first = ahead_;
    if (!columns_) {
        QStringList names = first.columns();
        // The date goes into the day cells, so its own column is dropped; removeAll() is
        // case-sensitive, hence both spellings.
        names.removeAll(QStringLiteral("DATA"));
        names.removeAll(QStringLiteral("data"));
        for (int day = 1; day <= 31; ++day)
            names << dayColumn(day);
        columns_ = std::make_shared<const report::Row::Columns>(names);
    }
    const auto same = [this, &first](const report::Row& r) {
        return r.text(QStringLiteral("MATRICULA")) == first.text(QStringLiteral("MATRICULA"))
            && (!byCode_ || r.text(QStringLiteral("CODIGO")) == first.text(QStringLiteral("CODIGO")));
    };
    // Days without a row stay empty, and so do the last cells where the month is shorter than 31
    // days.
    QVector<QVariant> present(31, QString());
    while (haveAhead_ && same(ahead_)) {
        const QDate date = ahead_.date(QStringLiteral("DATA"));
        if (date.isValid())
            present[date.day() - 1] = QStringLiteral("P");
        haveAhead_ = days_.next(ahead_);
    }
    QVector<QVariant> values;
    for (const QString& name : columns_->names()) {
        // A day column is D with two digits: D07 gives 7 and so present[6]. Other names take the
        // value of the member's first row.
        if (name.size() == 3 && name.startsWith(u'D') && name.mid(1).toInt() > 0)
            values << present[name.mid(1).toInt() - 1];
        else
            values << first.value(name);
    }
    row = report::Row(columns_, values);
    return true;
}

} // namespace qv::followup
