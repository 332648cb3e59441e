/*
 * Builds and runs lookups on members and the tables around them: the member list, operators and
 * rights, homonyms, postal codes, classes, labels and payment standing. MemberList turns its
 * table, order, condition and columns into SQL; methods such as first, byNumber and byNamePrefix
 * find a member number, and page reads the rows before or after one. Rows come back as MemberRow,
 * a map by upper-case column name, which helpers such as memberSituation and postalAddressOf read
 * without needing the query.
 */
#include "members/memberlookups.h"

#include "core/clock.h"
#include "core/globals.h"
#include "core/money.h"
#include "core/routines.h"
#include "members/alunoscopy.h"
#include "members/membernumbers.h"
#include "members/paidmonths.h"
#include "platform/db/dialect.h"
#include "platform/db/keyset.h"
#include "platform/db/schema.h"

#include <QSqlField>

namespace qv::members {

namespace {

// The column names of a query's rows, as MemberRow keys them.
QStringList rowKeys(const db::Query& q)
{
    // The names are upper-cased so that a lookup such as value("NOME") works whatever case the
    // engine reports them in.
    const QSqlRecord& r = q.record();
    QStringList keys;
    keys.reserve(r.count());
    for (int i = 0; i < r.count(); ++i)
        keys << r.fieldName(i).toUpper();
    return keys;
}

// keys must be in the column order of q, since values are matched to them by position.
MemberRow rowOf(const db::Query& q, const QStringList& keys)
{
    MemberRow row;
    row.reserve(keys.size());
    for (int i = 0; i < keys.size(); ++i)
        row.insert(keys.at(i), q.value(i));
    return row;
}

QList<MemberRow> allRows(db::Query& q)
{
    q.setStreaming(true).exec();
    // The names are taken after exec, when the result's record is known, and once for the whole
    // result instead of again for each row.
    const QStringList keys = rowKeys(q);
    QList<MemberRow> rows;
    while (q.next())
        rows << rowOf(q, keys);
    return rows;
}

} // namespace

MemberRow rowOf(const db::Query& q)
{
    return rowOf(q, rowKeys(q));
}

// ---------------------------------------------------------------- the list

QString MemberList::nameKey(const QString& alias) const
{
    // A table with a stored plain form of the name is sorted by that column; otherwise the dialect
    // computes a key from NOME. The alias is passed with its dot, as in "a.", or empty.
    const QString stored = db::plainKeyColumn(table_, QStringLiteral("NOME"));
    return stored.isEmpty() ? c_.dialect().nameKey(alias + QStringLiteral("NOME")) : c_.dialect().codeOrder(alias + stored);
}

QString MemberList::orderKey(const QString& alias) const
{
    switch (order_) {
    // The number needs no key in front of it. The date runs latest first, so first() and page()
    // write its terms themselves.
    case MemberOrder::Number:
    case MemberOrder::Date:
        return QString();
    case MemberOrder::Cpf:
        // A null CPF would make the comparisons in page() unknown and drop the member from the
        // pages. As '' these members sort together, ordered by number.
        return QStringLiteral("COALESCE(%1CPF, '')").arg(alias);
    case MemberOrder::Name:
        break;
    }
    return nameKey(alias);
}

QString MemberList::andCondition() const
{
    // The brackets keep an OR inside the condition from escaping the AND. The text starts with
    // AND, so callers need a term before it, if only 1 = 1.
    return condition_.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(condition_);
}

std::optional<MemberRow> MemberList::read(const QString& matricula) const
{
    // Looks in the whole table with all its columns: neither condition_ nor columns_ applies here.
    db::Query q(c_, QStringLiteral("SELECT * FROM %1 WHERE MATRICULA = :M").arg(table_));
    q.bind(QStringLiteral(":M"), matricula);
    if (!q.first())
        return std::nullopt;
    return rowOf(q);
}

std::optional<QString> MemberList::first() const
{
    QString key = orderKey(QStringLiteral("a."));
    if (order_ == MemberOrder::Date)
        key = QStringLiteral("a.%1 DESC").arg(dateColumn_);
    // The key brings its own comma, so the number order leaves just a.MATRICULA. The number also
    // settles ties, which makes the first member definite.
    db::Query q(c_,
        QStringLiteral("SELECT a.MATRICULA FROM %1 a WHERE 1 = 1%3 ORDER BY %2a.MATRICULA")
                .arg(table_, key.isEmpty() ? QString() : key + QStringLiteral(", "), andCondition())
            + c_.dialect().limit(1));
    q.bind(params_);
    if (!q.first())
        return std::nullopt;
    return q.text(QStringLiteral("MATRICULA"));
}

std::optional<QString> MemberList::last() const
{
    const QVariant v = c_.scalar(QStringLiteral("SELECT MAX(MATRICULA) FROM %1 WHERE 1 = 1%2").arg(table_, andCondition()));
    // MAX over no rows gives null, which is how an empty list shows here.
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return v.toString();
}

bool MemberList::isEmpty() const
{
    return !first();
}

std::optional<QString> MemberList::byNumber(const QString& typed) const
{
    if (!isMemberNumberValid(typed.trimmed()))
        return std::nullopt;
    db::Query q(c_, QStringLiteral("SELECT a.MATRICULA FROM %1 a WHERE a.MATRICULA = :M%2").arg(table_, andCondition()));
    q.bind(params_);
    // The typed number is padded before it is compared, since MATRICULA is matched as a whole. A
    // member outside the condition is not found even if the number exists.
    q.bind(QStringLiteral(":M"), padMemberNumber(typed.trimmed()));
    if (!q.first())
        return std::nullopt;
    return q.text(QStringLiteral("MATRICULA"));
}

std::optional<QString> MemberList::byNamePrefix(const QString& typed) const
{
    const db::Dialect& d = c_.dialect();
    const QString stored = db::plainKeyColumn(table_, QStringLiteral("NOME"));
    // Both sides of the comparison must have the same form: a stored key is compared with plainKey
    // of the typed text, NOME with the text as typed. The bind below follows the same choice.
    const QString begins = stored.isEmpty() ? d.nameBegins(QStringLiteral("NOME"), QStringLiteral(":N"))
                                            : d.keyBegins(stored, QStringLiteral(":N"));
    db::Query q(c_,
        QStringLiteral("SELECT a.MATRICULA FROM %1 a WHERE %2%4 ORDER BY %3, a.MATRICULA")
                .arg(table_, begins, nameKey(QString()), andCondition())
            + d.limit(1));
    q.bind(params_);
    q.bind(QStringLiteral(":N"), stored.isEmpty() ? typed : db::plainKey(typed));
    if (!q.first())
        return std::nullopt;
    return q.text(QStringLiteral("MATRICULA"));
}

std::optional<QString> MemberList::byCpf(const QString& typed) const
{
    db::Query q(c_,
        QStringLiteral("SELECT a.MATRICULA FROM %1 a WHERE a.CPF = :C%2 ORDER BY a.MATRICULA").arg(table_, andCondition())
            + c_.dialect().limit(1));
    q.bind(params_);
    // The typed text goes through FORMATA_CPF before the comparison. When several members share a
    // CPF, the lowest number is returned.
    q.bind(QStringLiteral(":C"), FORMATA_CPF(typed.trimmed()));
    if (!q.first())
        return std::nullopt;
    return q.text(QStringLiteral("MATRICULA"));
}

// Reads up to count rows next to a member, nearest first, by comparing with his own sort key
// instead of counting an offset. The number is the last part of the key in each order, so equal
// names or dates are neither skipped nor repeated between pages.
QList<MemberRow> MemberList::page(const QString& matricula, int count, bool forward, bool inclusive) const
{
    QStringList columns;
    for (const QString& c : columns_)
        columns << QStringLiteral("a.") + c;
    const QString selected = columns.isEmpty() ? QStringLiteral("a.*") : columns.join(QStringLiteral(", "));
    if (order_ == MemberOrder::Number) {
        db::Query q(c_,
            db::KeysetPage { selected, table_ + QStringLiteral(" a"), QStringLiteral("a.MATRICULA"), condition_ }.sql(
                c_.dialect(), count, forward, QStringLiteral(":M"), inclusive));
        q.bind(params_);
        q.bind(QStringLiteral(":M"), matricula);
        return allRows(q);
    }
    const QString cmp = forward ? QStringLiteral(">") : QStringLiteral("<");
    const QString dir = forward ? QString() : QStringLiteral(" DESC");
    // Equality is added to the number alone: the member himself ties on the first key, so this is
    // the comparison that lets him in or keeps him out.
    const QString numberCmp = cmp + (inclusive ? QStringLiteral("=") : QString());
    QString where;
    QString order;
    if (order_ == MemberOrder::Date) {
        // Keyset over (date, number), the date latest first.
        const QString own = QStringLiteral("(SELECT b.%1 FROM %2 b WHERE b.MATRICULA = :M)").arg(dateColumn_, table_);
        // Forward means older dates. After member 00010 of 5 March come the higher numbers of 5
        // March, then 4 March from its lowest number; backward turns both directions round.
        const QString dateCmp = forward ? QStringLiteral("<") : QStringLiteral(">");
        where = QStringLiteral("(a.%1 %2 %3 OR (a.%1 = %3 AND a.MATRICULA %4 :M))").arg(dateColumn_, dateCmp, own, numberCmp);
        order = QStringLiteral("a.%1%2, a.MATRICULA%3").arg(dateColumn_, forward ? QStringLiteral(" DESC") : QString(), dir);
    } else {
        // Keyset over (name key, number), the member's own key read in place;
        // written so that both engines walk the index from it.
        const QString key = orderKey(QStringLiteral("a."));
        // The condition is not applied to this inner read, so a member outside it still marks a
        // place in the list. A number not in the table gives null, and the page is empty.
        const QString own
            = QStringLiteral("(SELECT %1 FROM %2 b WHERE b.MATRICULA = :M)").arg(orderKey(QStringLiteral("b.")), table_);
        where = QStringLiteral("%1 %2= %3 AND (%1 %2 %3 OR a.MATRICULA %4 :M)").arg(key, cmp, own, numberCmp);
        // Going forward from ANA 00010, the test above admits ANA 00012 and BIA 00003 and refuses
        // ANA 00007. Both terms must run in the same direction as the comparison, or the limit
        // would cut off the nearest rows.
        order = QStringLiteral("%1%2, a.MATRICULA%2").arg(key, dir);
    }
    db::Query q(c_,
        QStringLiteral("SELECT %1 FROM %2 a WHERE %3%5 ORDER BY %4").arg(selected, table_, where, order, andCondition())
            + c_.dialect().limit(count));
    q.bind(params_);
    q.bind(QStringLiteral(":M"), matricula);
    return allRows(q);
}

QList<MemberRow> MemberList::after(const QString& matricula, int count, bool inclusive) const
{
    return page(matricula, count, true, inclusive);
}

// The member himself is left out, and the nearest row comes first: a caller showing these rows in
// list order has to reverse them.
QList<MemberRow> MemberList::before(const QString& matricula, int count) const
{
    return page(matricula, count, false, false);
}

// ---------------------------------------------------------------- cash desk

std::optional<Receptionist> findReceptionist(db::Connection& c, const QString& typed)
{
    const QString t = typed.trimmed();
    bool ok = false;
    const int n = t.toInt(&ok);
    // Empty text, letters and negative numbers end here without a query.
    if (!ok || n < 0)
        return std::nullopt;
    // Codes have at least two digits: "7" and "007" both look for "07", while "123" stays "123".
    const QString code = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    db::Query q(c, QStringLiteral("SELECT CODIGO, NOME FROM Operadores WHERE CODIGO = :C"));
    q.bind(QStringLiteral(":C"), code);
    if (!q.first())
        return std::nullopt;
    return Receptionist { q.text(QStringLiteral("CODIGO")), q.text(QStringLiteral("NOME")) };
}

QHash<QString, QString> currentUserRights(db::Connection& c, const QStringList& rights)
{
    // Each right starts out empty, so a user who is not found still gets an entry for every right
    // asked for.
    QHash<QString, QString> out;
    for (const QString& r : rights)
        out.insert(r, QString());
    // Column names cannot be bound and are joined in as they stand, so each right must be a column
    // of Usuarios.
    db::Query q(c, QStringLiteral("SELECT %1 FROM Usuarios WHERE CODIGO = :C").arg(rights.join(QStringLiteral(", "))));
    q.bind(QStringLiteral(":C"), globals().USUARIO_ATUAL.str());
    if (q.first())
        for (const QString& r : rights)
            out.insert(r, q.text(r));
    return out;
}

bool memberNumberTaken(db::Connection& c, const QString& matricula)
{
    // The number is compared as given, without padding, so it must already have the stored form.
    db::Query q(c, QStringLiteral("SELECT MATRICULA FROM ALUNOS WHERE (MATRICULA = :MMATRICULA)"));
    q.bind(QStringLiteral(":MMATRICULA"), matricula);
    return q.first();
}

// ---------------------------------------------------------------- homonyms

QString homonymPattern(const QString& name)
{
    const qsizetype blank = name.indexOf(u' ');
    // The blank stays with the first name: "ANA PAULA" gives "ANA ", a beginning that "ANALICE"
    // does not share. A name of one word is used whole.
    return db::namePattern(blank < 0 ? name : name.left(blank + 1));
}

QList<MemberRow> homonyms(db::Connection& c, const QString& name)
{
    const db::Dialect& d = c.dialect();
    // An empty name leaves out the WHERE and lists all members. The bind below is skipped with it,
    // since its placeholder is then not in the text. The closing blank separates the clause from
    // ORDER BY.
    const QString where = name.isEmpty()
        ? QString()
        : QStringLiteral("WHERE ") + d.nameMatches(QStringLiteral("NOME"), QStringLiteral(":MNOME")) + u' ';
    db::Query q(c,
        QStringLiteral("SELECT MATRICULA, NOME, DATA_CADASTRADO FROM ALUNOS %1ORDER BY %2, MATRICULA")
            .arg(where, d.nameOrder(QStringLiteral("NOME"))));
    if (!name.isEmpty())
        q.bind(QStringLiteral(":MNOME"), homonymPattern(name));
    return allRows(q);
}

// ---------------------------------------------------------------- postal codes

PostalAddress postalAddressOf(const MemberRow& row)
{
    auto text = [&row](const char* column) { return row.value(QString::fromLatin1(column)).toString(); };
    const QString cep = text("CEP_LOG").trimmed();
    PostalAddress a;
    // "20040020" becomes "20040-020".
    a.cep = cep.left(5) + u'-' + cep.mid(5);
    // The street is cut to 43 characters before the comma and blank are added, so these two are
    // not lost to the cut; they are there even when the street is empty.
    a.endereco = text("NOME_LOG").left(43).trimmed().toUpper() + QStringLiteral(", ");
    a.bairro = text("BAIRRO").left(20).toUpper();
    a.cidade = text("CIDADE").left(20).toUpper();
    a.estado = text("ESTADO");
    return a;
}

std::optional<PostalAddress> findPostalCode(db::Connection& c, const QString& digits)
{
    db::Query q(c, QStringLiteral("SELECT * FROM Rj WHERE CEP_LOG = :CEP"));
    // CEP_LOG is compared without a hyphen, which postalAddressOf adds on the way out: the code is
    // passed as "20040020".
    q.bind(QStringLiteral(":CEP"), digits);
    if (!q.first())
        return std::nullopt;
    return postalAddressOf(rowOf(q));
}

QList<MemberRow> findStreets(db::Connection& c, const QString& text)
{
    const db::Dialect& d = c.dialect();
    // CEP_LOG as the second sort key keeps streets of the same name in a fixed order.
    db::Query q(c,
        QStringLiteral("SELECT * FROM Rj WHERE %1 ORDER BY %2, CEP_LOG")
            .arg(d.nameMatches(QStringLiteral("NOME_LOG"), QStringLiteral(":RUA")), d.nameOrder(QStringLiteral("NOME_LOG"))));
    q.bind(QStringLiteral(":RUA"), db::namePattern(text, true));
    return allRows(q);
}

// ---------------------------------------------------------------- classes

QList<MemberRow> findClasses(db::Connection& c, const QString& text, bool byDescription)
{
    // One of two fixed column names goes into the SQL; the chosen column both filters and sorts.
    const QString column = byDescription ? QStringLiteral("DESCRICAO") : QStringLiteral("CODIGO");
    db::Query q(c,
        QStringLiteral("SELECT CODIGO, DESCRICAO, MAXIMO, ATIVOS, HORA_INICIAL, HORA_FINAL FROM Turma "
                       "WHERE %1 ORDER BY %2")
            .arg(c.dialect().nameMatches(column, QStringLiteral(":MCODIGO")), column));
    q.bind(QStringLiteral(":MCODIGO"), db::namePattern(text, true));
    return allRows(q);
}

// ---------------------------------------------------------------- labels

std::optional<QString> planOrFeeLabel(db::Connection& c, const QString& plano, const QString& mensalidade)
{
    // The plan wins when both codes are given. With neither there is no label, whereas a code
    // missing from its table still gives one, such as "Plano : Excluído".
    const bool plan = !plano.isEmpty();
    if (!plan && mensalidade.isEmpty())
        return std::nullopt;
    const QString caption = plan ? QStringLiteral("Plano : ") : QStringLiteral("Mensalidade : ");
    db::Query q(c,
        QStringLiteral("SELECT DESCRICAO, VALOR FROM %1 WHERE CODIGO = :C")
            .arg(plan ? QStringLiteral("Planos") : QStringLiteral("Mensalidades")));
    q.bind(QStringLiteral(":C"), plan ? plano : mensalidade);
    if (!q.first())
        return caption + QStringLiteral("Excluído");
    return caption + q.text(QStringLiteral("DESCRICAO")) + QStringLiteral("  ") + q.money(QStringLiteral("VALOR")).format();
}

QStringList agreementItems(db::Connection& c)
{
    db::Query q(c, QStringLiteral("SELECT CODIGO, DESCRICAO FROM Convenio ORDER BY CODIGO"));
    q.exec();
    QStringList items;
    // agreementShown takes the code back from before the first hyphen, so a code must not contain
    // one.
    while (q.next())
        items << q.text(QStringLiteral("CODIGO")) + u'-' + q.text(QStringLiteral("DESCRICAO"));
    return items;
}

std::optional<QString> agreementShown(const QStringList& items, const QString& convenio)
{
    // 99 is answered with a fixed text before the list is searched, so it needs no entry there.
    if (convenio == QLatin1String("99"))
        return QStringLiteral("99-SEM CONVÊNIO");
    for (const QString& item : items)
        if (item.section(u'-', 0, 0) == convenio)
            return item;
    return std::nullopt;
}

// ---------------------------------------------------------------- situation

QString situationText(MemberSituation s)
{
    switch (s) {
    case MemberSituation::Gympass:
        return QStringLiteral("Gympass");
    case MemberSituation::Inadimplente:
        return QStringLiteral("Inadimplente");
    case MemberSituation::Adimplente:
        break;
    }
    return QStringLiteral("Adimplente");
}

// Decides in order of precedence: Gympass first, then the exemptions, and the payments last, so
// exempt members cost no query. The row needs the columns named here; a missing GYMPASS or
// BOLSISTA reads as 0.
MemberSituation memberSituation(db::Connection& c, const MemberRow& m, const QDate& cashDate)
{
    if (m.value(QStringLiteral("GYMPASS")).toInt() != 0)
        return MemberSituation::Gympass;
    const QDate repasse = db::dateFromDatabase(m.value(QStringLiteral("REPASSE")));
    // A scholarship, a suspension date or a REPASSE on or after the cash day settles it without
    // looking at payments. REPASSE equal to cashDate still counts.
    if (m.value(QStringLiteral("BOLSISTA")).toInt() != 0
        || !isEmptyDate(db::dateFromDatabase(m.value(QStringLiteral("DATA_TRANCAMENTO"))))
        || (!isEmptyDate(repasse) && repasse >= cashDate))
        return MemberSituation::Adimplente;
    return monthsInOrder(
               c, m.value(QStringLiteral("MATRICULA")).toString(), m.value(QStringLiteral("DIA_VENCIMENTO")).toInt(), cashDate)
        ? MemberSituation::Adimplente
        : MemberSituation::Inadimplente;
}

bool monthsInOrder(db::Connection& c, const QString& matricula, int dueDay, const QDate& day)
{
    // Months are stepped from the first day, and the year goes along: from December the next month
    // is January of the following year.
    const QDate month(day.year(), day.month(), 1);
    auto paid = [&](const QDate& d) { return monthPaid(c, matricula, d.month(), d.year()); };
    if (paid(month) || paid(month.addMonths(1)))
        return true;
    if (!paid(month.addMonths(-1)))
        return false;
    // Only last month is paid, so the due day decides: with due day 10 the member is in order on
    // the 10th and no longer on the 11th. A due day of 0 is never in order here.
    return dueDay >= day.day();
}

} // namespace qv::members
