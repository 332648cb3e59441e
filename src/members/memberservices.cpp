/*
 * Carries a member's save, exit or suspension into the tables around the member row: class
 * counters, periods of stay, the day's activity receipts, family discounts, lockers, call lists
 * and histories. Functions that take a Connection write to it directly, while those that take a
 * Posting hand it their writes under a table name. No transaction is begun or committed here and
 * no error is caught, so all-or-nothing rests on the caller. INATIVA_ALUNO joins several of the
 * others into one exit, and its steps depend on their order.
 */
#include "members/memberservices.h"

#include "core/clock.h"
#include "core/globals.h"
#include "members/alunoscopy.h"
#include "members/memberemails.h"
#include "members/memberpage.h"
#include "members/membersschema.h"
#include "platform/db/rows.h"

#include <QSet>

namespace qv::members {
namespace {

// The name both e-mail steps are posted under, here and in HistoricoTrancamento.
const QString kEmailQueue = QStringLiteral("MarkintingOnLine");

// Adds by to the counter of each class named, skipping blank codes. A null counter counts as 0, so
// +1 makes it 1. When lowering, the extra condition leaves a counter of 0 or null as it is, so it
// cannot go negative. A code that matches no class changes nothing and raises no error.
void changeClasses(db::Connection& c, const ClassCodes& codes, int by)
{
    for (const QString& code : codes) {
        if (code.trimmed().isEmpty())
            continue;
        const QString floor = by < 0 ? QStringLiteral(" AND ATIVOS > 0") : QString();
        // Read and written within the save's transaction, one class at a time.
        c.exec(QStringLiteral("UPDATE Turma SET ATIVOS = COALESCE(ATIVOS, 0) + :N WHERE CODIGO = :C") + floor,
            { { QStringLiteral(":N"), by }, { QStringLiteral(":C"), code.trimmed() } });
    }
}

// 5 March 2024 gives "202403"; an invalid date gives an empty text.
QString yearMonthText(const QDate& d)
{
    return d.toString(QStringLiteral("yyyyMM"));
}

} // namespace

void SOMA_TURMA(db::Connection& c, const ClassCodes& codes)
{
    changeClasses(c, codes, 1);
}
void BAIXA_TURMA(db::Connection& c, const ClassCodes& codes)
{
    changeClasses(c, codes, -1);
}

// Keeps one EntradaSaida row per stay, found by the member number and by INICIAL equal to
// DATA_CADASTRADO. The two must therefore move together: on a return the new date is also put into
// the caller's member, and that row has to be written after this call for the next look-up to find
// the period.
void ControleEntradaSaida(
    db::Connection& c, MemberRow& member, const QDate& SAIDA_ANTERIOR, const QDate& cashDate, bool openMissing)
{
    const QString table = QStringLiteral("EntradaSaida");
    // Padded to ten digits for the rows written here: "123" becomes "0000000123".
    const QString matricula = member.value(QStringLiteral("MATRICULA")).toString().rightJustified(10, u'0');
    const QDate cadastrado = db::dateFromDatabase(member.value(QStringLiteral("DATA_CADASTRADO")));
    const QDate saida = db::dateFromDatabase(member.value(QStringLiteral("SAIDA")));
    const bool leaving = !isEmptyDate(saida);
    const QString bolsista = member.value(QStringLiteral("BOLSISTA")).toInt() != 0 ? QStringLiteral("S") : QStringLiteral("N");
    const QString filial = globals().FILIAL_ATUAL;

    db::Query q(c, QStringLiteral("SELECT ID, INICIAL FROM EntradaSaida WHERE MATRICULA = :MMATRICULA AND INICIAL = :MINICIAL"));
    q.bind(byNumber(matricula)).bind(QStringLiteral(":MINICIAL"), cadastrado);
    const auto opened = [&](const QDate& from) {
        db::insertRow(c, table,
            { { QStringLiteral("MATRICULA"), matricula }, { QStringLiteral("INICIAL"), from },
                { QStringLiteral("BOLSISTA"), bolsista }, { QStringLiteral("FILIAL"), filial },
                { QStringLiteral("ANOMESI"), yearMonthText(from) } });
    };
    // An update that touches no row is raised as an error, so the save stops rather than going on
    // with a period left unwritten.
    const auto edit = [&](qint64 id, const db::Values& values) {
        if (db::updateRows(c, table, values, QStringLiteral("ID = :ID"), { { QStringLiteral(":ID"), id } }) == 0)
            throw db::DbError(table + QStringLiteral(": nenhuma linha alterada"));
    };
    // Without a period row the work ends here, after opening one if openMissing asks for it;
    // DATA_CADASTRADO stays as it was.
    if (!q.first()) {
        if (openMissing)
            opened(cadastrado);
        return;
    }
    const qint64 id = q.value(QStringLiteral("ID")).toLongLong();
    if (leaving) {
        edit(id,
            { { QStringLiteral("BOLSISTA"), bolsista }, { QStringLiteral("FINAL"), saida },
                { QStringLiteral("ANOMESF"), yearMonthText(saida) }, { QStringLiteral("FILIAL"), filial } });
    } else if (!isEmptyDate(SAIDA_ANTERIOR) && SAIDA_ANTERIOR != saida) {
        // Back after an exit: a new period from the cash day.
        member.insert(QStringLiteral("DATA_CADASTRADO"), cashDate);
        // A stay begun on 10 May and resumed with cash day 3 June gets a second row with ANOMESI
        // ending in 06. Resumed on 10 May itself, the old row is reopened by clearing FINAL and
        // ANOMESF, because a second row would share its number and INICIAL and the look-up above
        // could not tell them apart.
        if (q.date(QStringLiteral("INICIAL")) != cashDate)
            opened(cashDate);
        else
            edit(id,
                { { QStringLiteral("FINAL"), QVariant() }, { QStringLiteral("ANOMESF"), QVariant() },
                    { QStringLiteral("BOLSISTA"), bolsista }, { QStringLiteral("MATRICULA"), matricula },
                    { QStringLiteral("INICIAL"), cashDate }, { QStringLiteral("ANOMESI"), yearMonthText(cashDate) },
                    { QStringLiteral("FILIAL"), filial } });
    } else {
        // Neither an exit nor a return: the period's dates stay untouched.
        edit(id, { { QStringLiteral("BOLSISTA"), bolsista }, { QStringLiteral("FILIAL"), filial } });
    }
}

// Rebuilds the member's receipt rows of one cash day from the activities he has now. The months
// already there are kept and crossed with the present activities: rows for months 03 and 04 and
// three activities give six new rows. AlunosAtividades is read as it stands, so new activities
// must be written before this call.
void ATUALIZA_ATIVIDADES_RECEBIMENTOS(db::Connection& c, const QString& matricula, const QDate& cashDate)
{
    // The operator is taken from the Caixa row with the highest ID; receipts of other operators on
    // that day are left alone.
    const QString operador
        = c.scalar(QStringLiteral("SELECT OPERADOR FROM Caixa ORDER BY ID DESC") + c.dialect().limit(1)).toString();
    const db::Params day = { { QStringLiteral(":MMATRICULA"), matricula }, { QStringLiteral(":MDATA"), cashDate },
        { QStringLiteral(":MOPERADOR"), operador } };
    const QString where = QStringLiteral("MATRICULA = :MMATRICULA AND DATA = :MDATA AND OPERADOR = :MOPERADOR");
    db::Query months(
        c, QStringLiteral("SELECT DISTINCT ANO, MES FROM RecebAtividade WHERE ") + where + QStringLiteral(" ORDER BY ANO, MES"));
    months.bind(day).exec();
    // Held in memory because the DELETE below removes the rows these months come from. With none
    // there is nothing to rebuild, and no receipt is created.
    QList<QPair<QString, QString>> remembered;
    while (months.next())
        remembered.append({ months.text(QStringLiteral("ANO")), months.text(QStringLiteral("MES")) });
    if (remembered.isEmpty())
        return;
    c.exec(QStringLiteral("DELETE FROM RecebAtividade WHERE ") + where, day);

    QList<QPair<QString, QVariant>> activities;
    // The LEFT JOIN keeps an activity that has no row in Atividades, so it still gets its receipt
    // rows. A member with no activities left ends with the old rows deleted and none put back.
    db::Query a(c,
        QStringLiteral("SELECT A.ATIVIDADE, T.VALOR FROM AlunosAtividades A "
                       "LEFT JOIN Atividades T ON T.CODIGO = A.ATIVIDADE "
                       "WHERE A.MATRICULA = :MMATRICULA ORDER BY A.ATIVIDADE"));
    a.bind(byNumber(matricula)).exec();
    while (a.next())
        activities.append({ a.text(QStringLiteral("ATIVIDADE")), a.money(QStringLiteral("VALOR")).toVariant() });
    const LoginGlobals& g = globals();
    for (const auto& [ano, mes] : remembered)
        for (const auto& [atividade, valor] : activities)
            db::insertRow(c, QStringLiteral("RecebAtividade"),
                { { QStringLiteral("MATRICULA"), matricula }, { QStringLiteral("DATA"), cashDate },
                    { QStringLiteral("OPERADOR"), operador }, { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() },
                    { QStringLiteral("ATIVIDADE"), atividade }, { QStringLiteral("MES"), mes }, { QStringLiteral("ANO"), ano },
                    { QStringLiteral("VALOR"), valor }, { QStringLiteral("FILIAL"), g.FILIAL_ATUAL } });
}

// Clears the family discount. A member who holds dependants loses it in both member tables and in
// all his family rows, and the search ends there. Otherwise, and only with asDependant, the member
// is looked up as a dependant and the holder's family rows are cleared.
void PROCURADEPENDENTES(db::Connection& c, const QString& matricula, bool asDependant)
{
    const QString zero = QStringLiteral("UPDATE AlunosDependentes SET DESCONTO = 0 WHERE MATRICULA = :MMATRICULA");
    if (c.scalar(QStringLiteral("SELECT MATRICULA FROM AlunosDependentes WHERE MATRICULA = :MMATRICULA") + c.dialect().limit(1),
             byNumber(matricula))
            .isValid()) {
        for (const char* table : { "AlunosAtivos", "ALUNOS" })
            c.exec(QStringLiteral("UPDATE %1 SET DESCONTO = 0 WHERE MATRICULA = :MMATRICULA").arg(QLatin1String(table)),
                byNumber(matricula));
        c.exec(zero, byNumber(matricula));
        return;
    }
    if (!asDependant)
        return;
    const QVariant holder = c.scalar(
        QStringLiteral("SELECT MATRICULA FROM AlunosDependentes WHERE DEPENDENTE = :MMATRICULA") + c.dialect().limit(1),
        byNumber(matricula));
    // Clears every row of that holder, the other dependants' included, but not the DESCONTO in
    // anyone's member row.
    if (holder.isValid())
        c.exec(zero, byNumber(holder.toString()));
}

// With rows 5-7, 5-9 and 2-5 (holder-dependant), member 5 changes only 5-7. Without the first two
// he holds nobody, the NOT EXISTS becomes true and 2-5 is changed. leaving writes 0 whatever
// desconto says.
void ATUALIZA_DEPENDETE(db::Posting& p, const QString& matricula, double desconto, bool leaving)
{
    // The first family row, as holder or else (he holds none) as dependant;
    // the table has no key, so "first" is the lowest partner number. One
    // write that needs no answer, held with the posting's others.
    p.write(QStringLiteral("AlunosDependetes"),
        QStringLiteral(
            "UPDATE AlunosDependentes SET DESCONTO = :D WHERE (MATRICULA = :MMATRICULA AND DEPENDENTE = "
            "(SELECT MIN(DEPENDENTE) FROM AlunosDependentes WHERE MATRICULA = :MMATRICULA)) OR (DEPENDENTE = "
            ":MMATRICULA AND MATRICULA = (SELECT MIN(MATRICULA) FROM AlunosDependentes WHERE DEPENDENTE = "
            ":MMATRICULA) AND NOT EXISTS (SELECT 1 FROM AlunosDependentes WHERE MATRICULA = :MMATRICULA AND DEPENDENTE = "
            "(SELECT MIN(DEPENDENTE) FROM AlunosDependentes WHERE MATRICULA = :MMATRICULA)))"),
        { { QStringLiteral(":MMATRICULA"), matricula }, { QStringLiteral(":D"), leaving ? 0.0 : desconto } });
}

void ZERA_TELEMARKETING(db::Posting& p, const QString& matricula)
{
    for (const char* list : { "TeleAusentes", "TeleNovos", "TeleRetornos" }) {
        const QString table = QString::fromLatin1(list);
        // One step per list, so each delete is posted under its own table. A member on none of the
        // lists is no error.
        p.step(table,
            [&] { p.db().exec(QStringLiteral("DELETE FROM %1 WHERE MATRICULA = :MMATRICULA").arg(table), byNumber(matricula)); });
    }
}

// Empties the number and keeps the locker's row. Of lockers 4 and 9 held by one member only 4 is
// released; with none, MIN gives null and no row matches.
void releaseLocker(db::Connection& c, const QString& matricula)
{
    c.exec(QStringLiteral(
               "UPDATE Armario SET MATRICULA = '' WHERE ID = (SELECT MIN(ID) FROM Armario WHERE MATRICULA = :MMATRICULA)"),
        byNumber(matricula));
}

// The settings for an exit that leaves the AlunosAtivos row in place: the copy goes to
// AlunosInativos, the locker and the call lists are cleared, and no e-mail is queued. Columns in
// notCopied are left out of the insert, so they take the table's defaults.
Inactivation Inactivation::batch(const QDate& SAIDA)
{
    Inactivation how;
    how.SAIDA = SAIDA;
    how.zeroEmptyDates = false;
    how.notCopied = { QStringLiteral("VALIDADE_BOLSA"), QStringLiteral("DATA_TRANCAMENTO"), QStringLiteral("REPASSE"),
        QStringLiteral("LIBERADO_TRANCAMENTO"), QStringLiteral("ARMARIO"), QStringLiteral("DIAS_TRANCAMENTO"),
        QStringLiteral("PRAZO_TRANCAMENTO"), QStringLiteral("DIAS_PRAZO_TRANCAMENTO"), QStringLiteral("RECEBER_EMAIL"),
        QStringLiteral("BLOQUEIA_ROLETA"), QStringLiteral("Posicao_Dedo"), QStringLiteral("Digital_Persona") };
    how.exitEmail = false;
    how.freeLocker = true;
    how.deleteActive = false;
    return how;
}

// Copies the active row to AlunosInativos, then undoes what hangs on it, and deletes it last. The
// portal and e-mail calls take CPF and EMAIL from the row read in the first step, so that step
// must stay first. The Turma counters are not touched here; lowering them is BAIXA_TURMA's work.
void INATIVA_ALUNO(db::Posting& p, const QString& matricula, PortalQueue& portal, const Inactivation& how)
{
    db::Connection& c = p.db();
    MemberRow active;
    p.step(QStringLiteral("AlunosInativos"), [&] {
        db::Query q(c, QStringLiteral("SELECT * FROM AlunosAtivos WHERE MATRICULA = :MMATRICULA"));
        q.bind(byNumber(matricula));
        if (!q.first())
            throw db::DbError(QStringLiteral("AlunosAtivos sem a matrícula ") + matricula);
        active = rowOf(q);
        const QSet<QString> classes(kClassColumns.begin(), kClassColumns.end());
        db::Values values;
        for (const db::Column& col : memberColumns()) {
            const QString name = col.name;
            // The row is looked up by upper-case names, while the schema has mixed-case ones such
            // as Posicao_Dedo.
            QVariant v = active.value(name.toUpper());
            // The identity value is left out so that AlunosInativos numbers its own row.
            if (col.type == db::ColumnType::Identity || how.notCopied.contains(name, Qt::CaseInsensitive))
                continue;
            // Stands before the date branch, which would otherwise copy the old SAIDA over the one
            // given.
            if (name == QLatin1String("SAIDA") && how.SAIDA.isValid()) {
                v = how.SAIDA;
            } else if (col.type == db::ColumnType::Date || col.type == db::ColumnType::DateTime) {
                const QDate d = db::dateFromDatabase(v);
                // An empty REPASSE becomes null in either setting. Other dates become null or,
                // with zeroEmptyDates, kZeroDate when nothing valid was read. Passing through
                // QDate also drops the time of a DateTime column.
                if (name == QLatin1String("REPASSE") || !how.zeroEmptyDates)
                    v = isEmptyDate(d) ? QVariant() : QVariant(d);
                else
                    v = d.isValid() ? d : kZeroDate;
            } else if (name == QLatin1String("DESCONTO") || name == QLatin1String("BOLSISTA")) {
                // The inactive copy starts without discount, BOLSISTA or classes, whatever the
                // active row held.
                v = 0;
            } else if (classes.contains(name)) {
                v = QString();
            }
            values.append({ name, v });
        }
        db::insertRow(c, QStringLiteral("AlunosInativos"), values);
    });
    portal.deleteMember(matricula, active.value(QStringLiteral("CPF")).toString());
    if (how.exitEmail)
        p.step(kEmailQueue, [&] {
            queueMemberEmail(c, MemberEmail::Evasao, active.value(QStringLiteral("EMAIL")).toString(),
                active.value(QStringLiteral("RECEBER_EMAIL")).toString());
        });
    if (how.freeLocker)
        p.step(QStringLiteral("Armario"), [&] { releaseLocker(c, matricula); });
    ZERA_TELEMARKETING(p, matricula);
    if (!how.deleteActive)
        return;
    p.step(QStringLiteral("AlunosAtivos"), [&] {
        // The row was read in the first step, so deleting none means it vanished meanwhile, and
        // the exit must not count as done.
        if (c.exec(QStringLiteral("DELETE FROM AlunosAtivos WHERE MATRICULA = :MMATRICULA"), byNumber(matricula)) == 0)
            throw db::DbError(QStringLiteral("AlunosAtivos: nenhuma linha excluída"));
    });
}

// Takes the name as an argument, so it does not need the member's row to exist any more. The date
// is the clock's today, not the cash day.
void Grava_Aluno_Excluido(db::Posting& p, const QString& matricula, const QString& nome, const QString& receptionist)
{
    const LoginGlobals& g = globals();
    p.insert(QStringLiteral("AlunosExcluidos"),
        { { QStringLiteral("Matricula"), matricula }, { QStringLiteral("Nome"), nome },
            { QStringLiteral("Data"), Clock::today() }, { QStringLiteral("Recepcionista"), receptionist },
            { QStringLiteral("Usuario"), g.USUARIO_ATUAL.str() }, { QStringLiteral("Filial"), g.FILIAL_ATUAL } });
}

// Compares the suspension's start with the one before the edit. A first start adds or reuses a
// row, a moved or cleared start changes the old row, and an equal start clears its release; with
// both empty nothing is written. A row is identified by member and start day, so each branch takes
// care not to leave two for one day.
void HistoricoTrancamento(
    db::Posting& p, const MemberRow& member, const SuspensionEdit& s, const QDate& cashDate, const QString& receptionist)
{
    const QString table = QStringLiteral("HistoricoTrancamento");
    db::Connection& c = p.db();
    const QString matricula = member.value(QStringLiteral("MATRICULA")).toString();
    const QString user = globals().USUARIO_ATUAL.str();
    const QDate& now = s.start;
    const QDate& old = s.TRANCAMENTO_ANTERIOR;
    // Gives an invalid value when the member has no row for that day, which the branches below
    // test.
    const auto rowOfDay = [&](const QDate& day) {
        return c.scalar(QStringLiteral("SELECT ID FROM HistoricoTrancamento WHERE MATRICULA = :MMATRICULA AND TRANCAMENTO = :D"),
            { { QStringLiteral(":MMATRICULA"), matricula }, { QStringLiteral(":D"), day } });
    };
    const auto update = [&](const QVariant& id, const db::Values& values) {
        p.update(table, values, QStringLiteral("ID = :ID"), { { QStringLiteral(":ID"), id } });
    };
    const db::Values suspension = { { QStringLiteral("TRANCAMENTO"), now },
        { QStringLiteral("PRAZO"), s.PRAZO.isValid() ? QVariant(s.PRAZO) : QVariant() },
        { QStringLiteral("DIAS"), s.DIAS_CREDITO }, { QStringLiteral("DIAS_PRAZO_TRANCAMENTO"), s.DIAS_PRAZO } };
    if (now.isValid() && !old.isValid()) {
        QVariant id;
        p.step(table, [&] { id = rowOfDay(now); });
        if (!id.isValid()) {
            p.insert(table,
                db::Values { { QStringLiteral("MATRICULA"), matricula } } + suspension
                    + db::Values { { QStringLiteral("USUARIO_TRANCADO"), user },
                        { QStringLiteral("RECEPCIONISTA_TRANCADO"), receptionist } });
        } else {
            // The day already has a row, from an earlier suspension begun on it: it is overwritten
            // and its LIBERADO cleared, so it counts as open again.
            update(id,
                suspension
                    + db::Values { { QStringLiteral("USUARIO_TRANCADO"), user },
                        { QStringLiteral("RECEPCIONISTA_TRANCADO"), receptionist }, { QStringLiteral("LIBERADO"), QVariant() } });
        }
    } else if (old.isValid() && now != old) {
        QVariant oldId;
        p.step(table, [&] {
            // Moving the start from 10 to 12 May first deletes a row already on the 12th, then the
            // row of the 10th is rewritten to the 12th. Without the delete two rows would share
            // that day.
            if (now.isValid())
                c.exec(QStringLiteral("DELETE FROM HistoricoTrancamento WHERE MATRICULA = :MMATRICULA AND TRANCAMENTO = :D"),
                    { { QStringLiteral(":MMATRICULA"), matricula }, { QStringLiteral(":D"), now } });
            oldId = rowOfDay(old);
        });
        // With no old row there is nothing to close, and the e-mail further down is skipped too.
        if (!oldId.isValid())
            return;
        // A release wins over the credit days. TRANCAMENTO_LIBERADO only decides the case; the
        // date stored is the cash day.
        const bool lifted = s.TRANCAMENTO_LIBERADO.isValid();
        if (lifted)
            update(oldId,
                { { QStringLiteral("LIBERADO"), cashDate }, { QStringLiteral("USUARIO_LIBERADO"), user },
                    { QStringLiteral("RECEPCIONISTA_LIBERADO"), receptionist } });
        else if (s.DIAS_CREDITO != 0)
            update(oldId, suspension);
        else
            p.step(table, [&] {
                // Neither released nor given credit days, so the suspension leaves no trace in the
                // history.
                c.exec(QStringLiteral("DELETE FROM HistoricoTrancamento WHERE ID = :ID"), { { QStringLiteral(":ID"), oldId } });
            });
        if (lifted)
            p.step(kEmailQueue, [&] {
                queueMemberEmail(c, MemberEmail::Destrancamento, member.value(QStringLiteral("EMAIL")).toString(),
                    member.value(QStringLiteral("RECEBER_EMAIL")).toString());
            });
    } else if (now.isValid() && now == old) {
        // Only an existing row is changed; none is inserted for an unchanged start day.
        QVariant id;
        p.step(table, [&] { id = rowOfDay(old); });
        if (id.isValid())
            update(id,
                { { QStringLiteral("LIBERADO"), QVariant() }, { QStringLiteral("USUARIO_LIBERADO"), user },
                    { QStringLiteral("RECEPCIONISTA_LIBERADO"), receptionist } });
    }
}

} // namespace qv::members
