/*
 * Logs a personal trainer's workouts and builds his month report. PersonalDesk::choose reads the
 * trainer and fills the shared PersonalState, so it runs first: log then checks the paid-up month
 * against the business month and posts a ControlePersonal row, while prepareReport works out the
 * month of the fee line. CONSULTAPERSONAL fetches the month's rows and TFRMIMPCONTROLEPERSONAL
 * lays them out from the same state. Months are compared as "yyyyMM" text.
 */
#include "classes/personal.h"
#include "classes/utf8.h"

#include "core/clock.h"
#include "core/dates.h"
#include "core/globals.h"
#include "core/messages.h"
#include "platform/report/listing.h"
#include "shell/stafflist.h"

namespace qv::classes {
namespace {

const QString kPersonalTitle = QStringLiteral("Professor Personal");
const QString kMoney = QStringLiteral("R$ ###,###,###,##0.00");

// Takes the number back out of a "number - name" item, whose first ten characters are read as the
// number.
QString itemNumber(const QString& item)
{
    return item.left(10).trimmed();
}

} // namespace

// One instance for the whole program, made at the first call; callers get a reference, so a change
// made by one window is seen by the next.
PersonalState& personalState()
{
    static PersonalState state;
    return state;
}

QStringList personalTrainerItems(db::Connection& c)
{
    QStringList items;
    for (const shell::StaffMember& m : shell::personalTrainers(c))
        items << m.code + s(" - ") + m.name;
    return items;
}

std::optional<PersonalTrainer> readPersonalTrainer(db::Connection& c, const QString& number)
{
    db::Query q(c, s("SELECT MATRICULA, NOME, ACESSOLIBERADO, MENSALIDADE, REPASSE FROM Funcionarios WHERE MATRICULA = :M"));
    q.bind(s(":M"), number);
    if (!q.first())
        return std::nullopt;
    // Trimmed so that a field of blanks counts as empty, which choose takes as an inactive
    // trainer.
    return PersonalTrainer { q.text(s("MATRICULA")), q.text(s("NOME")), q.text(s("ACESSOLIBERADO")).trimmed(),
        q.money(s("MENSALIDADE")), q.money(s("REPASSE")) };
}

QString competence(const QDate& day)
{
    return day.toString(s("yyyyMM"));
}

// A first day is put before the month so that the date parser does the checking: "03/2024" gives
// "202403", "13/2024" gives an empty string.
QString competenceOf(const QString& monthYear)
{
    const QDate first = QDate::fromString(s("01/") + monthYear.trimmed(), s("dd/MM/yyyy"));
    return first.isValid() ? competence(first) : QString();
}

QString feeMonth(const QString& reported, const QString& paidUp)
{
    // Both "yyyymm": text order is month order.
    if (reported < paidUp)
        return QString();
    const QString month = reported == paidUp ? paidUp : reported;
    QDate first = QDate::fromString(month + s("01"), s("yyyyMMdd"));
    if (!first.isValid())
        return QString();
    // Adding the month to a real date carries the year: paid up and reported both "202412" give
    // "01/2025".
    if (reported == paidUp)
        first = first.addMonths(1);
    return first.toString(s("MM/yyyy"));
}

std::optional<PersonalTrainer> PersonalDesk::choose(const QString& item)
{
    PersonalState& st = personalState();
    st.COMPETENCIA_ATUAL = competence(cashDate_);
    // Written before the trainer is checked, so a refusal still changes the month and the number,
    // while trainerItem, paidUp and fee keep their earlier values.
    st.PROFESSOR_ATUAL = item.left(10);
    const std::optional<PersonalTrainer> t = readPersonalTrainer(c_, itemNumber(item));
    if (!t || t->ACESSOLIBERADO.isEmpty()) {
        MENSAGEM(kInfo, kPersonalTitle, s("Inativo !"));
        return std::nullopt;
    }
    st.trainerItem = item;
    st.paidUp = competenceOf(t->ACESSOLIBERADO);
    st.fee = t->MENSALIDADE;
    return t;
}

Workout PersonalDesk::log(const QString& item, const QString& matricula, const QString& memberName, const QString& receptionist)
{
    const std::optional<PersonalTrainer> t = choose(item);
    if (!t)
        return Workout::Refused;
    PersonalState& st = personalState();
    st.COMPETENCIA_LIBERADA = st.paidUp;
    // A paid-up month that does not read pays for no month.
    if (st.paidUp.isEmpty() || st.paidUp < st.COMPETENCIA_ATUAL) {
        // With business month "202403", a trainer paid up to "202402" stops here; "202403" or
        // later goes on.
        MENSAGEM(kInfo, kPersonalTitle, s("Regularize a sua situação !"));
        return Workout::Refused;
    }
    // mid(13) skips the ten-character number and the " - ", leaving the name. The question comes
    // before the write, so a refusal leaves no row.
    if (MENSAGEM(s("?"), kPersonalTitle + s(" - ") + item.mid(13), s("Aluno(a) - ") + memberName) != IDYES)
        return Workout::Declined;
    // The day is the business day but the time is the clock's. REPASSE is copied into the row, so
    // a later change of the trainer's rate leaves logged workouts as they were.
    db::Values row { { s("Funcionario"), t->number }, { s("Aluno"), matricula }, { s("Data"), cashDate_ },
        { s("Hora"), timeOfDay(Clock::now().time()) }, { s("Valor"), t->REPASSE.toVariant() },
        { s("Usuario"), globals().USUARIO_ATUAL.str() } };
    if (perReceptionist_)
        row.append({ s("Recepcionista"), receptionist });
    const db::PostingResult r = db::post(c_, [&](db::Posting& p) {
        p.insert(s("ControlePersonal"), row);
        return true;
    });
    return r == db::PostingResult::Committed ? Workout::Logged : Workout::Failed;
}

bool PersonalDesk::prepareReport(const QString& item)
{
    if (!choose(item))
        return false;
    PersonalState& st = personalState();
    // The field now holds "MM/yyyy" for display, no longer a month to compare; paidUp keeps the
    // comparable one.
    st.COMPETENCIA_LIBERADA = feeMonth(st.COMPETENCIA_ATUAL, st.paidUp);
    return true;
}

db::Query CONSULTAPERSONAL(db::Connection& c, const QString& trainer, const QDate& first)
{
    // The join leaves out workouts whose member is not in ALUNOS. For March the bounds are 1 March
    // and 1 April.
    db::Query q(c,
        s("SELECT A.*, B.NOME FROM ControlePersonal A, ALUNOS B WHERE (A.Funcionario = :JMATRICULA) AND "
          "(A.Aluno = B.MATRICULA) AND %1 ORDER BY A.Data, A.ID")
            .arg(c.dialect().dayRange(s("A.Data"), s(":JDATA_INICIAL"), s(":JDATA_FINAL"))));
    q.bind(s(":JMATRICULA"), trainer);
    q.bind(s(":JDATA_INICIAL"), first).bind(s(":JDATA_FINAL"), first.addMonths(1));
    q.setStreaming(true);
    q.exec();
    return q;
}

std::unique_ptr<report::Report> TFRMIMPCONTROLEPERSONAL(const PersonalState& state, bool perReceptionist, const QString& month)
{
    auto r = std::make_unique<report::Report>(s("Relatório Controle Personal"));
    r->margins(10);
    report::Band& head = report::listingPage(*r, s("Competência : ") + month);
    head.label(0, 19, r->width() - 62, 5, s("Professor   : ") + state.trainerItem);
    report::Column user { perReceptionist ? s("Operador") : s("Usuário"), perReceptionist ? s("RECEPCIONISTA") : s("USUARIO"),
        20 };
    report::Column value { s("Valor Repasse"), s("VALOR"), 35, Qt::AlignRight, s("#,##0.00") };
    value.total = true;
    report::Column day { s("Data"), s("DATA"), 25, Qt::AlignLeft };
    day.date = true;
    const QList<report::Column> columns { { s("Matrícula"), s("ALUNO"), 25 }, { s("Nome"), s("NOME"), 75 }, value, day, user };
    report::listingColumns(*r, columns);
    // Summed by the report over its rows, so a preview printed again counts once.
    r->total(s("LCurTotalRepasse"), [](const report::Row& row) { return row.value(s("VALOR")); });

    report::Band& sum = r->summary(20);
    report::listingTotals(sum, s("Total"), columns, kMoney, s("#######0"));
    // Index 2 is the value column in the list above; a column put before it means changing this
    // number, or the amounts leave their column.
    const double valueLeft = report::listingColumnLeft(columns, 2);
    const bool due = !state.COMPETENCIA_LIBERADA.isEmpty();
    const Money fee = state.fee;
    sum.label(0, 8, 85, 5, due ? s("Mensalidade  ") + state.COMPETENCIA_LIBERADA : s("Mensalidade Recebida")).bold();
    sum.label(valueLeft, 8, 35, 5, fee.format(kMoney)).right().bold().visible(due);
    sum.label(0, 13, 85, 5, s("Total")).bold();
    // Worked out from the report's own sum, with due and fee captured by value because the
    // function has returned by then. A fee of 150.00 and workouts of 80.00 show 230.00 when the
    // fee is due, 80.00 when it is paid.
    sum.expr(valueLeft, 13, 35, 5,
           [due, fee](const report::Context& c) {
               const Money repasse = Money::fromDecimal(c.sum(s("LCurTotalRepasse"), report::Scope::Report));
               return (due ? fee + repasse : repasse).format(kMoney);
           })
        .right()
        .bold();
    return r;
}

} // namespace qv::classes
