/*
 * Holds the data work behind the pages of a member edit: reading plans, fee types, activities,
 * lockers and classes, and checking what was typed or chosen. Activities travel as "code -
 * description" texts: activityEntry builds them, activityCode takes the code back, and the option
 * list and the sum match on that code alone. The checks return a result for the caller to show and
 * write nothing to the database. MemberEdit carries the state between the pages, and finish resets
 * part of it.
 */
#include "members/memberpage.h"

#include <algorithm>

namespace qv::members {

// The plan and fee codes, with their previous values, and the two activity lists keep their
// contents; only the flags, counts, dynamic value and class arrays go back to their starting
// state.
void MemberEdit::finish()
{
    ATIVIDADES_EXIBIDAS = false;
    ATIVIDADES_CONFIRMADAS = false;
    ATUALIZA_TURMAS = false;
    VALOR_DINAMICO = Money();
    ATIVIDADES_ESCOLHIDAS = 0;
    ATIVIDADES_PERMITIDAS = 0;
    TURMAS_ANTERIORES = {};
    TURMAS_ESCOLHIDAS = {};
    secondPageVisited = false;
}

// ---------------------------------------------------------------- catalogue

namespace {

// Both tables fill the same struct, but MESES is selected only for plans and DESCONTO only for fee
// types. The field of the other kind keeps its default 0, so a new column must be added to the
// matching query and branch together.
QList<PlanOrFee> catalogue(db::Connection& c, bool plan)
{
    db::Query q(c,
        plan ? QStringLiteral("SELECT CODIGO, DESCRICAO, NUMERO, MESES, VALOR FROM Planos ORDER BY CODIGO")
             : QStringLiteral("SELECT CODIGO, DESCRICAO, NUMERO, VALOR, DESCONTO FROM Mensalidades ORDER BY CODIGO"));
    q.exec();
    QList<PlanOrFee> items;
    while (q.next()) {
        PlanOrFee p;
        p.code = q.text(QStringLiteral("CODIGO"));
        p.descricao = q.text(QStringLiteral("DESCRICAO"));
        p.numero = q.integer(QStringLiteral("NUMERO"));
        p.valor = q.money(QStringLiteral("VALOR"));
        if (plan)
            p.meses = q.integer(QStringLiteral("MESES"));
        else
            p.desconto = q.real(QStringLiteral("DESCONTO"));
        items << p;
    }
    return items;
}

} // namespace

QList<PlanOrFee> plans(db::Connection& c)
{
    return catalogue(c, true);
}
QList<PlanOrFee> feeTypes(db::Connection& c)
{
    return catalogue(c, false);
}

// The comparison is exact, so case, spaces and leading zeros count: "1" does not find "01". An
// empty code gives none unless an item has an empty code.
std::optional<PlanOrFee> findCode(const QList<PlanOrFee>& items, const QString& code)
{
    for (const PlanOrFee& p : items)
        if (p.code == code)
            return p;
    return std::nullopt;
}

QList<Activity> registeredActivities(db::Connection& c)
{
    db::Query q(c, QStringLiteral("SELECT CODIGO, DESCRICAO, VALOR FROM Atividades ORDER BY CODIGO"));
    q.exec();
    QList<Activity> all;
    while (q.next())
        all << Activity { q.text(QStringLiteral("CODIGO")), q.text(QStringLiteral("DESCRICAO")),
            q.money(QStringLiteral("VALOR")) };
    return all;
}

QString activityEntry(const QString& code, const QString& descricao)
{
    return code + QStringLiteral(" - ") + descricao;
}

// Works for codes of one or two characters. In "7 - YOGA" the dash is the third character, so the
// code is "7"; in "01 - YOGA" the third is a space, so it is "01". A change to the separator in
// activityEntry must be matched here.
QString activityCode(const QString& entry)
{
    return entry.mid(2, 1) == u"-" ? entry.left(1) : entry.left(2);
}

// The list must already be sorted, since upper_bound searches by halves. An equal entry goes after
// those present; duplicates are not removed.
void addSorted(QStringList& list, const QString& entry)
{
    list.insert(std::upper_bound(list.begin(), list.end(), entry) - list.begin(), entry);
}

namespace {

// The pointer leads into the caller's list and holds only while that list lives unchanged; null
// when the code is not there.
const Activity* activityOf(const QList<Activity>& registered, const QString& code)
{
    for (const Activity& a : registered)
        if (a.code == code)
            return &a;
    return nullptr;
}

} // namespace

QStringList storedActivities(db::Connection& c, const QString& matricula, const QList<Activity>& registered)
{
    db::Query q(c, QStringLiteral("SELECT ATIVIDADE FROM AlunosAtividades WHERE MATRICULA = :M"));
    q.bind(QStringLiteral(":M"), matricula);
    q.exec();
    QStringList entries;
    while (q.next()) {
        const QString code = q.text(QStringLiteral("ATIVIDADE"));
        // The code is kept even when its activity is gone, so the entry can still be read back by
        // activityCode.
        const Activity* a = activityOf(registered, code);
        addSorted(entries, activityEntry(code, a ? a->descricao : QStringLiteral("Excluída")));
    }
    return entries;
}

QStringList activityOptions(const QList<Activity>& registered, const QStringList& chosen)
{
    // Compared by code and not by whole entry, so a chosen activity stays out of the options even
    // if its description has changed since.
    QStringList taken;
    for (const QString& e : chosen)
        taken << activityCode(e);
    QStringList options;
    for (const Activity& a : registered)
        if (!taken.contains(a.code))
            options << activityEntry(a.code, a.descricao);
    // Sorted as whole texts, the same order addSorted keeps, so entries can move between the two
    // lists.
    std::sort(options.begin(), options.end());
    return options;
}

Money activitiesSum(const QList<Activity>& registered, const QStringList& entries)
{
    Money sum;
    // An entry present twice is added twice.
    for (const QString& e : entries)
        if (const Activity* a = activityOf(registered, activityCode(e)))
            sum += a->valor;
    return sum;
}

// ---------------------------------------------------------------- locker

LockerCheck checkLocker(db::Connection& c, const QString& typed, const QString& matricula)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return { LockerState::None, QString() };
    bool number = false;
    const int n = text.toInt(&number);
    // toInt needs the whole text to be a number, so "12a" is refused along with 0 and 601.
    if (!number || n < 1 || n > 600)
        return { LockerState::Nonexistent, QString() };
    // The table is searched by the three-digit form: "7" looks for "007".
    const QString locker = QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
    db::Query q(c, QStringLiteral("SELECT MATRICULA FROM Armario WHERE ARMARIO = :A"));
    q.bind(QStringLiteral(":A"), locker);
    q.exec();
    // A locker may have several rows, so a blank holder or the member's own row does not end the
    // search; a later row may name somebody else. No row at all also means free.
    while (q.next()) {
        const QString holder = q.text(QStringLiteral("MATRICULA")).trimmed();
        if (!holder.isEmpty() && holder != matricula)
            return { LockerState::Occupied, locker };
    }
    return { LockerState::Free, locker };
}

// ---------------------------------------------------------------- classes

std::optional<ClassRow> findClass(db::Connection& c, const QString& code)
{
    db::Query q(c, QStringLiteral("SELECT CODIGO, DESCRICAO, MAXIMO, ATIVOS FROM Turma WHERE CODIGO = :C"));
    q.bind(QStringLiteral(":C"), code);
    if (!q.first())
        return std::nullopt;
    return ClassRow { q.text(QStringLiteral("CODIGO")), q.text(QStringLiteral("DESCRICAO")), q.integer(QStringLiteral("MAXIMO")),
        q.integer(QStringLiteral("ATIVOS")) };
}

bool hasClasses(db::Connection& c)
{
    return c.scalar(QStringLiteral("SELECT CODIGO FROM Turma") + c.dialect().limit(1)).isValid();
}

// Two passes: each filled slot is first looked up and checked for room, and only when all pass are
// repeats sought. An unknown class in F is therefore reported before the same class in A and B.
// Look-ups go through find, so the caller decides where the rows come from.
ClassesCheck checkChosenClasses(const std::array<QString, 6>& chosen, const std::array<QString, 6>& previous,
    const std::function<std::optional<ClassRow>(const QString&)>& find)
{
    for (int i = 0; i < 6; ++i) {
        if (chosen[i].isEmpty())
            continue;
        const std::optional<ClassRow> row = find(chosen[i]);
        if (!row)
            return { i, QStringLiteral("Turma ") + QChar(u'A' + i) };
        // A slot whose code is unchanged passes even when the class is full. With maximo 20 and
        // ativos 20, a newly chosen class stops here.
        if (chosen[i] != previous[i] && row->full())
            return { i, QStringLiteral("Turma Completa") };
    }
    // The earlier slot of the pair is reported: the same class in A and C gives index 0. Empty
    // slots never count as repeats.
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j)
            if (!chosen[i].isEmpty() && chosen[i] == chosen[j])
                return { i, QStringLiteral("Turma já escolhida") };
    return {};
}

// ---------------------------------------------------------------- fields

std::optional<QString> dueDayText(const QString& typed)
{
    // "5" becomes "05". The month is not considered, so 31 is accepted.
    bool number = false;
    const int day = typed.trimmed().toInt(&number);
    if (!number || day < 1 || day > 31)
        return std::nullopt;
    return QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'));
}

QDate reevaluationDate(const QDate& funcional, int months)
{
    // From 31 January, one month later is the last day of February. An invalid date stays invalid.
    return funcional.addMonths(months);
}

} // namespace qv::members
