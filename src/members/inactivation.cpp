/*
 * Works out which active members must leave or lose their class places on a reference day, and
 * writes the result. The settings become ExitRules, a member's row becomes ExitFacts, and
 * decideExit turns the two into an ExitDecision without touching the database itself. runExitPass
 * reads the members page by page, lets plan decide for each one and lets apply carry the decision
 * out inside a posting. What the portal must be told gathers in a PortalQueue, which is flushed
 * only after the commit, so a rolled-back change is not announced.
 */
#include "members/inactivation.h"

#include "core/globals.h"
#include "core/messages.h"
#include "members/alunoscopy.h"
#include "members/memberemails.h"
#include "members/memberpage.h"
#include "members/memberservices.h"
#include "members/paidmonths.h"
#include "members/portal.h"
#include "platform/db/posting.h"
#include "platform/db/rows.h"
#include "settingsdata/parameterrow.h"

#include <algorithm>
#include <cmath>

namespace qv::members {

using settingsdata::ParameterTable;

ExitRules ExitRules::read(db::Connection& c)
{
    const auto number
        = [&](ParameterTable t, const char* column) { return settingsdata::setting(c, t, QString::fromLatin1(column)).number(); };
    ExitRules r;
    r.INATIVA_POR_DIA = int(number(ParameterTable::Sacvar, "INATIVA_POR_DIA"));
    r.SAIDAALUNO = int(number(ParameterTable::Sacvar, "SAIDAALUNO"));
    r.SAIDAALUNODIAS = int(number(ParameterTable::Sacvar, "SAIDAALUNODIAS"));
    r.PRAZO_ALUNO_BOLSISTA = int(number(ParameterTable::Sacvar2, "PRAZO_ALUNO_BOLSISTA"));
    r.PRAZO_ALUNO_TRANCADO = int(number(ParameterTable::Sacvar2, "PRAZO_ALUNO_TRANCADO"));
    // A float column: 1.5 months is taken as 1.
    r.Inativa_Gympass = int(std::trunc(number(ParameterTable::Sacvar2, "Inativa_Gympass")));
    return r;
}

QString ExitRules::text() const
{
    QString t = QStringLiteral("O Aluno que estiver inadimplente no período de ");
    t += INATIVA_POR_DIA != 0 ? QString::number(INATIVA_POR_DIA) + QStringLiteral(" dia(s) será inativado")
                              : QString::number(SAIDAALUNO) + QStringLiteral(" mês(es) será inativado");
    // When the two day limits are equal, the inactivation sentence already covers that day, so the
    // clause about the class place is left out. With 30 and 30 only the inactivation is told; with
    // 30 and 10 both are.
    const bool sameDays = INATIVA_POR_DIA == SAIDAALUNODIAS && INATIVA_POR_DIA > 0;
    if (!sameDays && SAIDAALUNODIAS > 0)
        t += QStringLiteral(" ou ficando ") + QString::number(SAIDAALUNODIAS) + QStringLiteral(" dia(s) ")
            + QStringLiteral("perderá a vaga na turma inscrita");
    return t + u'.';
}

YearMonth YearMonth::minus(int months) const
{
    // Months are counted from zero so that the division crosses years. January 2024 minus 1 gives
    // 2024 * 12 + 0 - 1 = 24287, which is year 2023 and remainder 11, so December 2023.
    const int index = year * 12 + (month - 1) - months;
    return { index / 12, index % 12 + 1 };
}

// The month before is held against the due day too, so a due day of 31 counts as 28 throughout
// March: on 31 March the member is 3 days late, on 10 March the result is -18.
int daysLate(int dueDay, const QDate& D)
{
    int due = std::max(dueDay, 1);
    for (const int month : { D.month(), YearMonth::of(D).minus(1).month }) {
        if (month == 2)
            due = std::min(due, 28);
        else if (month == 4 || month == 6 || month == 9 || month == 11)
            due = std::min(due, 30);
    }
    // This last limit matters only for a due day above 31 when the month and the one before both
    // have 31 days, as in January and August; elsewhere the loop has already gone lower.
    return D.day() - std::min(due, D.daysInMonth());
}

ExitFacts ExitFacts::of(const MemberRow& row)
{
    const auto date = [&](const char* column) { return db::dateFromDatabase(row.value(QString::fromLatin1(column))); };
    ExitFacts f;
    f.BOLSISTA = row.value(QStringLiteral("BOLSISTA")).toInt() != 0;
    f.VALIDADE_BOLSA = date("VALIDADE_BOLSA");
    f.DATA_TRANCAMENTO = date("DATA_TRANCAMENTO");
    f.PRAZO_TRANCAMENTO = date("PRAZO_TRANCAMENTO");
    f.REPASSE = date("REPASSE");
    f.SAIDA = date("SAIDA");
    f.DATA_CADASTRADO = date("DATA_CADASTRADO");
    f.Gympass = row.value(QStringLiteral("GYMPASS")).toInt() != 0;
    f.DIA_VENCIMENTO = row.value(QStringLiteral("DIA_VENCIMENTO")).toInt();
    return f;
}

// The tests run from the strongest to the weakest and the first that applies ends the matter: the
// partner network rule, the exemptions, the current month paid, then either the months rule or the
// days rule. The callbacks are asked only when a rule needs them, so cameIn is not called for
// members outside the partner network.
ExitDecision decideExit(const ExitRules& r, const ExitFacts& m, const QDate& D, const std::function<bool(const YearMonth&)>& paid,
    const std::function<bool(const QDate&)>& cameIn)
{
    ExitDecision out;
    // A scholarship protects without end when the limit is 0 or its end date is empty. With a
    // limit of 2 and an end date of 10 January it still protects on 10 March and stops on 11
    // March.
    const bool scholarship = m.BOLSISTA
        && !(r.PRAZO_ALUNO_BOLSISTA > 0 && !isEmptyDate(m.VALIDADE_BOLSA)
            && D > m.VALIDADE_BOLSA.addMonths(r.PRAZO_ALUNO_BOLSISTA));
    // Unlike the empty scholarship date, an empty suspension term does not leave the protection
    // open: the months are then added to kZeroDate.
    const QDate term = isEmptyDate(m.PRAZO_TRANCAMENTO) ? kZeroDate : m.PRAZO_TRANCAMENTO;
    const bool suspended
        = !isEmptyDate(m.DATA_TRANCAMENTO) && !(r.PRAZO_ALUNO_TRANCADO > 0 && D > term.addMonths(r.PRAZO_ALUNO_TRANCADO));

    // With the setting on, access alone decides for these members, and scholarship, suspension and
    // payments are not looked at. With a setting of 2 on 15 May, one access on or after 15 March
    // keeps the member. With the setting at 0 they fall through to the exemptions below and are
    // left alone.
    if (r.Inativa_Gympass > 0 && m.Gympass) {
        if (!cameIn(D.addMonths(-r.Inativa_Gympass)))
            out.chain = ExitChain::Inactivate;
        return out;
    }
    if (scholarship || suspended || m.Gympass || !isEmptyDate(m.SAIDA))
        return out;
    const YearMonth C = YearMonth::of(D);
    // A paid current month settles it, even when earlier months are unpaid.
    if (paid(C))
        return out;
    const int late = daysLate(m.DIA_VENCIMENTO, D);

    // The months rule applies only while the days limit is 0. REPASSE and DATA_CADASTRADO weigh in
    // this branch alone.
    if (r.INATIVA_POR_DIA == 0 && r.SAIDAALUNO > 0) {
        // Without a registration date the key is 0, which no month falls below, so the whole
        // look-back counts.
        const int registered = isEmptyDate(m.DATA_CADASTRADO) ? 0 : YearMonth::of(m.DATA_CADASTRADO).key();
        // Each month of the look-back must be unpaid and must come after the month of
        // registration. With SAIDAALUNO 2 and D in May 2024, April and March are tested; for March
        // the month before is 202402, so a member registered in February can leave, while one
        // registered in March breaks out at k = 2.
        for (int k = 1; k <= r.SAIDAALUNO; ++k) {
            const YearMonth W = C.minus(k);
            if (paid(W) || W.minus(1).key() < registered)
                break;
            if (k < r.SAIDAALUNO)
                continue;
            // Up to and including the REPASSE date the member is not inactivated, but the break
            // still leads to the class place test below.
            if (!isEmptyDate(m.REPASSE) && D <= m.REPASSE)
                break;
            // Inactivated: his classes go with him, once.
            out.chain = ExitChain::DefaultInactivate;
            return out;
        }
        // Reached when the member stays: the class places then depend only on the days late in the
        // current month.
        out.loseClasses = r.SAIDAALUNODIAS > 0 && late >= r.SAIDAALUNODIAS;
        return out;
    }

    // With the month before unpaid as well, the debt is older than this month's due day, so the
    // limits are not compared with late: being above 0 is enough. When INATIVA_POR_DIA and
    // SAIDAALUNO are both 0 this branch can cost the class places but cannot inactivate.
    if (!paid(C.minus(1))) {
        out.loseClasses = r.SAIDAALUNODIAS > 0;
        if (r.INATIVA_POR_DIA > 0)
            out.chain = ExitChain::Inactivate;
    } else {
        out.loseClasses = r.SAIDAALUNODIAS > 0 && late >= r.SAIDAALUNODIAS;
        // Only the current month is owed here, so the days count from its due day: due on the 10th
        // with a limit of 15, the member leaves from the 25th on.
        if (r.INATIVA_POR_DIA > 0 && late >= r.INATIVA_POR_DIA)
            out.chain = ExitChain::Inactivate;
    }
    return out;
}

namespace {

// These columns feed ExitFacts::of and the class codes in apply, so a new fact needs its column
// here as well.
const QString kFacts
    = QStringLiteral("MATRICULA, BOLSISTA, VALIDADE_BOLSA, DATA_TRANCAMENTO, PRAZO_TRANCAMENTO, REPASSE, Gympass, SAIDA, "
                     "DIA_VENCIMENTO, DATA_CADASTRADO, TURMA_A, TURMA_B, TURMA_C, TURMA_D, TURMA_E, TURMA_F");
constexpr int kPageSize = 200;

// A few active members and, read once for all of them, their paid months
// of the look-back and whether they have the year row.
struct Page {
    QList<MemberRow> rows;
    QSet<QString> paid; // number + yyyymm
    QSet<QString> yearRows; // numbers
};

// Each page starts after the last number of the one before instead of at a row offset. The pass
// deletes rows from AlunosAtivos as it goes, and an offset would then skip members.
Page readPage(db::Connection& c, const QString& after, const YearMonth& oldest, int year)
{
    Page page;
    db::Query q(c,
        QStringLiteral("SELECT ") + kFacts + QStringLiteral(" FROM AlunosAtivos WHERE MATRICULA > :MAFTER ORDER BY MATRICULA")
            + c.dialect().limit(kPageSize));
    q.bind(QStringLiteral(":MAFTER"), after).exec();
    while (q.next())
        page.rows.append(rowOf(q));
    // Must come before the range below, because first() and last() need a list that is not empty.
    if (page.rows.isEmpty())
        return page;
    const db::Params range = { { QStringLiteral(":MLO"), page.rows.first().value(QStringLiteral("MATRICULA")) },
        { QStringLiteral(":MHI"), page.rows.last().value(QStringLiteral("MATRICULA")) } };
    const QString inRange = QStringLiteral(" WHERE MATRICULA >= :MLO AND MATRICULA <= :MHI");
    // The filter is by year only, so months older than the look-back may be read too; they do no
    // harm, since decideExit does not ask for them.
    db::Query r(c, QStringLiteral("SELECT MATRICULA, MES, ANO FROM RECEB") + inRange + QStringLiteral(" AND ANO >= :MANO"));
    r.bind(range).bind(QStringLiteral(":MANO"), yearText(oldest.year)).exec();
    // The key is the number followed by year and month, 123 in March 2024 giving 123202403. plan
    // builds the same text from YearMonth::key(), and the two must stay alike or paid months would
    // look unpaid.
    while (r.next())
        page.paid.insert(r.text(QStringLiteral("MATRICULA"))
            + QString::number(r.text(QStringLiteral("ANO")).toInt() * 100 + r.text(QStringLiteral("MES")).toInt()));
    db::Query y(c, QStringLiteral("SELECT MATRICULA FROM RECEBE") + inRange + QStringLiteral(" AND ANO = :MANO"));
    y.bind(range).bind(QStringLiteral(":MANO"), yearText(year)).exec();
    while (y.next())
        page.yearRows.insert(y.text(QStringLiteral("MATRICULA")));
    return page;
}

// What the pass does to one member.
struct MemberWork {
    QString matricula;
    MemberRow row;
    ExitDecision decision;
    bool yearRow = false; // the RECEBE row of D's year is missing
    bool any() const { return yearRow || decision.loseClasses || decision.chain != ExitChain::None; }
};

// Only reads. Payments come from the sets of the page, which must be the one that holds this row;
// access is queried per member, as only the partner network rule asks for it.
MemberWork plan(db::Connection& c, const ExitPass& pass, const MemberRow& row, const Page& page)
{
    MemberWork w;
    w.matricula = row.value(QStringLiteral("MATRICULA")).toString();
    w.row = row;
    w.yearRow = !page.yearRows.contains(w.matricula);
    const auto paid = [&](const YearMonth& m) { return page.paid.contains(w.matricula + QString::number(m.key())); };
    const auto cameIn = [&](const QDate& since) {
        // One row is enough to prove an access, hence the limit; an invalid value means that none
        // was found.
        return c
            .scalar(QStringLiteral("SELECT MATRICULA FROM ACESSO WHERE MATRICULA = :JMATRICULA AND DATA >= :JDATA")
                    + c.dialect().limit(1),
                { { QStringLiteral(":JMATRICULA"), w.matricula }, { QStringLiteral(":JDATA"), since } })
            .isValid();
    };
    w.decision = decideExit(pass.rules, ExitFacts::of(row), pass.D, paid, cameIn);
    return w;
}

// The member's ALUNOS row loses his classes and, when he leaves, his
// discount; his exit date is D and the farewell e-mail is queued.
void ATUALIZA_ALUNO(db::Posting& p, const QString& matricula, bool PBooInativa, const QDate& D)
{
    db::Connection& c = p.db();
    bool found = false;
    QString email, receber;
    p.step(QStringLiteral("Alunos"), [&] {
        db::Query q(c, QStringLiteral("SELECT EMAIL, RECEBER_EMAIL FROM ALUNOS WHERE MATRICULA = :MMATRICULA"));
        q.bind(byNumber(matricula));
        // A member without an ALUNOS row is passed over quietly: nothing is updated and no e-mail
        // follows. The address is read here because the later step uses it.
        if (!q.first())
            return;
        found = true;
        email = q.text(QStringLiteral("EMAIL"));
        receber = q.text(QStringLiteral("RECEBER_EMAIL"));
        db::Values values;
        for (const QString& column : kClassColumns)
            values.append({ column, QString() });
        if (PBooInativa)
            values += db::Values { { QStringLiteral("DESCONTO"), 0 }, { QStringLiteral("SAIDA"), D } };
        // The row was found just above, so an update that changes nothing is an error and must
        // fail the posting.
        if (db::updateRows(c, QStringLiteral("ALUNOS"), values, QStringLiteral("MATRICULA = :MMATRICULA"), byNumber(matricula))
            == 0)
            throw db::DbError(QStringLiteral("ALUNOS: nenhuma linha alterada"));
    });
    if (found && PBooInativa)
        p.step(QStringLiteral("MarkintingOnLine"), [&] { queueMemberEmail(c, MemberEmail::Evasao, email, receber); });
}

// The member leaves: under the months rule his dependants lose the family
// discount first; the days rule and the partner network skip that step.
void SITUACAO_SAIDA_INADIMPLENCIA(
    db::Posting& p, const ExitPass& pass, const MemberWork& w, const ClassCodes& codes, PortalQueue& portal)
{
    db::Connection& c = p.db();
    if (w.decision.chain == ExitChain::DefaultInactivate)
        p.step(QStringLiteral("AlunosDependentes"), [&] { PROCURADEPENDENTES(c, w.matricula, false); });
    // The exit date goes into a copy because w is const and ALUNOS gets its date only further
    // down, in ATUALIZA_ALUNO.
    MemberRow exiting = w.row;
    exiting.insert(QStringLiteral("SAIDA"), pass.D);
    p.step(QStringLiteral("EntradaSaida"), [&] { ControleEntradaSaida(c, exiting, QDate(), pass.D, false); });
    p.step(QStringLiteral("Turma"), [&] { BAIXA_TURMA(c, codes); });
    ATUALIZA_ALUNO(p, w.matricula, true, pass.D);
    INATIVA_ALUNO(p, w.matricula, portal, Inactivation::batch(pass.D));
}

// The order matters: the class columns are emptied in the AlunosAtivos row while it still exists,
// and that row is deleted last. Either write throws when it touches no row.
void apply(db::Posting& p, const ExitPass& pass, const MemberWork& w, PortalQueue& portal)
{
    db::Connection& c = p.db();
    ClassCodes codes;
    for (int i = 0; i < 6; ++i)
        codes[i] = w.row.value(kClassColumns[i]).toString();
    if (w.decision.loseClasses) {
        p.step(QStringLiteral("Turma"), [&] { BAIXA_TURMA(c, codes); });
        // Both outcomes can meet in one pass, as when the month before is unpaid and both day
        // limits are set. Emptying the codes keeps the exit below from giving up the same places
        // twice.
        codes = {};
        p.step(QStringLiteral("Alunos"), [&] {
            db::Values empty;
            for (const QString& column : kClassColumns)
                empty.append({ column, QString() });
            if (db::updateRows(c, kActiveMembers, empty, QStringLiteral("MATRICULA = :MMATRICULA"), byNumber(w.matricula)) == 0)
                throw db::DbError(QStringLiteral("AlunosAtivos: nenhuma linha alterada"));
        });
        // With false only the classes go: discount and exit date stay as they are and no farewell
        // is sent.
        ATUALIZA_ALUNO(p, w.matricula, false, pass.D);
    }
    const bool leaving = w.decision.chain != ExitChain::None;
    if (leaving)
        SITUACAO_SAIDA_INADIMPLENCIA(p, pass, w, codes, portal);
    // Does not depend on the decision: a member who keeps everything still gets the missing row of
    // the year.
    if (w.yearRow)
        p.step(QStringLiteral("Recebe"), [&] { ensureYearRow(c, w.matricula, pass.D.year(), globals().FILIAL_ATUAL); });
    if (leaving)
        p.step(kActiveMembers, [&] {
            if (c.exec(QStringLiteral("DELETE FROM AlunosAtivos WHERE MATRICULA = :MMATRICULA"), byNumber(w.matricula)) == 0)
                throw db::DbError(QStringLiteral("AlunosAtivos: nenhuma linha excluída"));
        });
}

} // namespace

int activeMembers(db::Connection& c)
{
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM AlunosAtivos")).toInt();
}

ExitReport runExitPass(db::Connection& c, const ExitPass& pass)
{
    ExitReport report;
    // At least one month back, because the days rule asks for the month before even when
    // SAIDAALUNO is 0. In January this reaches December, so the payments of the previous year are
    // read as well.
    const YearMonth oldest = YearMonth::of(pass.D).minus(std::max(pass.rules.SAIDAALUNO, 1));
    // A member who loses the classes and leaves in the same pass adds to both counts.
    const auto count = [&](const MemberWork& w) {
        report.inactivated += w.decision.chain != ExitChain::None;
        report.lostClasses += w.decision.loseClasses;
    };
    // Calls each for every active member until it says stop; false when it did.
    const auto walk = [&](const std::function<bool(const MemberWork&)>& each) {
        QString after = QLatin1String(""); // not NULL: every number is after it
        for (;;) {
            const Page page = readPage(c, after, oldest, pass.D.year());
            if (page.rows.isEmpty())
                return true;
            for (const MemberRow& row : page.rows) {
                // A requested stop is not a failure, so walk returns true and only the stopped
                // flag tells of it.
                if (pass.progress && !pass.progress(report.examined)) {
                    report.stopped = true;
                    return true;
                }
                if (!each(plan(c, pass, row, page)))
                    return false;
                ++report.examined;
            }
            after = page.rows.last().value(QStringLiteral("MATRICULA")).toString();
        }
    };

    if (pass.scope == ExitPass::Scope::WholePass) {
        // One queue serves the whole pass and waits for the single commit.
        PortalQueue portal;
        const db::PostingResult r = db::post(c, [&](db::Posting& p) {
            return walk([&](const MemberWork& w) {
                if (w.any())
                    apply(p, pass, w, portal);
                count(w);
                return true;
            });
        });
        if (r != db::PostingResult::Committed) {
            report.failed = true;
            // The rollback undid every member, so these counts return to 0; examined still tells
            // how far the pass came.
            report.inactivated = report.lostClasses = 0;
            return report;
        }
        portal.flush(pass.portal);
        return report;
    }

    try {
        walk([&](const MemberWork& w) {
            // No transaction is opened for a member with nothing to write, who still counts as
            // examined.
            if (!w.any())
                return true;
            PortalQueue portal;
            if (db::post(c,
                    [&](db::Posting& p) {
                        apply(p, pass, w, portal);
                        return true;
                    })
                != db::PostingResult::Committed) {
                // The first failed member ends the pass; returning false makes walk stop without
                // counting that member.
                report.failed = true;
                return false;
            }
            portal.flush(pass.portal);
            // Counted only once committed, so the report matches what the database holds.
            count(w);
            return true;
        });
    } catch (const db::DbError& e) {
        // A read between two members: those before it stay committed.
        db::writeFailed(e, QStringLiteral("Banco de Dados"));
        report.failed = true;
    }
    return report;
}

} // namespace qv::members
