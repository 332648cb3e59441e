/*
 * Builds the five member query windows and registers them by name. Each window function fills a
 * ui::QueryConfig from a preset for member numbers or register codes, sets its own fields and
 * hands it to a ui::QueryWindow. The config carries callbacks that turn the window's current
 * range, dates and boxes into a query and a report layout. The options are copied into them at
 * creation, so later choices in the dispatcher do not reach a window already open.
 */
#include "memberstatus/memberquerywindows.h"

#include "memberstatus/activityqueries.h"
#include "memberstatus/memberqueries.h"
#include "platform/db/connection.h"
#include "platform/ui/querywindow.h"

#include "cashregister/cashdesk.h"
#include "core/exceptionlog.h"

#include "platform/ui/functionwindows.h"
#include "shell/composer.h"
#include <QCheckBox>
#include <QEvent>
#include <QLineEdit>

namespace qv::memberstatus {

namespace {

std::function<bool()> whileInactive(const MemberQueryOptions& options)
{
    // The situation is read once and kept by value, so the returned callback does not depend on
    // the options object living on.
    const bool inactive = options.situation == MemberQueryOptions::Inativos;
    return [inactive] { return inactive; };
}

// A range of member numbers, picked from the members.
void memberRange(ui::QueryConfig& q)
{
    // These are defaults: a caller must apply them before setting its own values, as
    // TFRMCONSULTAPORALUNOS does with the group title.
    q.table = QStringLiteral("Alunos");
    q.detail = QStringLiteral("Alunos");
    q.groupTitle = QStringLiteral(" Intervalo de Matrícula ");
    q.rangeColumn = QStringLiteral("MATRICULA");
    q.firstLabel = QStringLiteral("Matrícula Inicial ");
    q.lastLabel = QStringLiteral("Matrícula Final ");
    q.rangeWidth = 10;
    q.emptyTableMessage = false;
    q.notFoundMessage = 15;
    q.grid = { { QStringLiteral("Matrícula"), QStringLiteral("MATRICULA") },
        { QStringLiteral("Nome de Aluno"), QStringLiteral("NOME") } };
}

// A range of codes of a small register with a description.
void codeRange(ui::QueryConfig& q)
{
    q.nameColumn = QStringLiteral("DESCRICAO");
    q.rangeWidth = 2;
    q.digitsOnly = false;
    // A code that is no number is not registered.
    q.numericCodes = true;
    q.emptyTableMessage = false;
    // TFRMCONSULTAPORPLANOS renames the second entry of this grid by index, so the description
    // must stay in second place.
    q.grid = { { QStringLiteral("Código"), QStringLiteral("CODIGO") },
        { QStringLiteral("Descrição"), QStringLiteral("DESCRICAO") } };
}

// A control enabled exactly while the range's first edit is.
class RangeFollower : public QObject {
public:
    // The first edit becomes the parent, so the filter is deleted with it and the creator need not
    // keep the pointer. Only changes are followed: the two controls must start in the same state.
    RangeFollower(QWidget* first, QWidget* follower)
        : QObject(first)
        , follower_(follower)
    {
        first->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // EnabledChange arrives after the state has changed, so isEnabled already gives the new
        // value. The cast holds because the filter is installed on a QWidget. Returning false
        // below lets the edit handle the event as usual.
        if (event->type() == QEvent::EnabledChange)
            follower_->setEnabled(static_cast<QWidget*>(watched)->isEnabled());
        return false;
    }

private:
    QWidget* follower_;
};

// The exit dates of "Inativo(s)" and the ordered e-mail list.
void exitsAndMail(ui::QueryConfig& q, db::Connection& c, const MemberQueryOptions& options)
{
    q.exitDates = whileInactive(options);
    q.emailList = ui::QueryConfig::EmailList::Ordered;
    // The connection is captured by reference and used when the addresses are handed over, so it
    // must outlive the window.
    q.handOver = [&c](QWidget* owner, const QStringList& addresses) { shell::offerMailing(c, addresses, owner); };
}

// A query of the members of a range of codes of a small register, with the
// exit dates of "Inativo(s)" and the e-mail list.
struct CodeQuery {
    // Filled by position, so the order of these names matters. codeQuery reads the caption and the
    // group title as UTF-8, since they can hold accented letters, and the other names as Latin-1,
    // which suits plain ASCII.
    const char *windowClass, *caption, *entity, *table, *detail, *groupTitle;
};
ui::QueryConfig codeQuery(db::Connection& c, const MemberQueryOptions& options, const CodeQuery& names)
{
    ui::QueryConfig q;
    q.windowClass = QString::fromLatin1(names.windowClass);
    q.caption = QString::fromUtf8(names.caption);
    q.entity = QString::fromLatin1(names.entity);
    q.table = QString::fromLatin1(names.table);
    q.detail = QString::fromLatin1(names.detail);
    q.groupTitle = QString::fromUtf8(names.groupTitle);
    codeRange(q);
    exitsAndMail(q, c, options);
    return q;
}

// The members of the range listed by query and printed by layout, with the
// phones when the box CBTELEFONE is ticked.
using RangeQuery = db::BuiltQuery (*)(
    const db::Dialect&, const MemberQueryOptions&, const QString&, const QString&, bool, const QDate&, const QDate&);
using RangeLayout = std::unique_ptr<report::Report> (*)(const QString&, const QString&, bool);
void listedWithPhones(ui::QueryConfig& q, db::Connection& c, const MemberQueryOptions& options, const QString& phoneCaption,
    RangeQuery query, RangeLayout layout)
{
    q.checks = { { QStringLiteral("CBTELEFONE"), phoneCaption } };
    // Default arguments do not work through a function pointer, so both exit dates are passed
    // explicitly. The range, e-mail flag and dates are read from the window at each call, while
    // options and dialect are copies taken now.
    q.queryFor = [options, query, dialect = c.dialect()](const ui::QueryWindow& w) {
        return query(dialect, options, w.firstEdit()->text(), w.lastEdit()->text(), w.emailTag(), w.exitFrom(), w.exitTo());
    };
    q.reportFor = [layout](const ui::QueryWindow& w) {
        return layout(w.firstEdit()->text(), w.lastEdit()->text(), w.checked(QStringLiteral("CBTELEFONE")));
    };
}

} // namespace

ui::QueryWindow* TFRMCONSULTAPORCONVENIO(db::Connection& c, const MemberQueryOptions& options, QWidget* parent)
{
    ui::QueryConfig q = codeQuery(c, options,
        { "TFRMCONSULTAPORCONVENIO", "Consulta de Convênio ", "CONVENIO", "Convenio", "Convenios", " Intervalo de Convênio " });
    listedWithPhones(q, c, options, QStringLiteral("Telefone"), &CONSULTA_CONV, &TFRMIMPPORCONV);
    return new ui::QueryWindow(c, std::move(q), parent);
}

ui::QueryWindow* TFRMCONSULTAPORTITULAR(db::Connection& c, const MemberQueryOptions& options, QWidget* parent)
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMCONSULTAPORTITULAR");
    q.caption = QStringLiteral("Consulta de Titular / Dependente(s)");
    q.entity = QStringLiteral("ALUNOS");
    memberRange(q);
    // The grid holds the holders (the members the list can show), a page at a
    // time; any member number may bound the range. A page reads only its own
    // holders' rows: SQLite walks the holders' numbers in order through IN,
    // where PostgreSQL's planner would walk the whole member index instead,
    // and goes from the distinct numbers of the holders.
    q.gridSource = c.engine() == db::Engine::SQLite
        ? QStringLiteral("SELECT A.MATRICULA, A.NOME FROM ALUNOS A"
                         " WHERE A.MATRICULA IN (SELECT B.MATRICULA FROM AlunosDependentes B)")
        : QStringLiteral("SELECT A.MATRICULA, A.NOME FROM (SELECT DISTINCT MATRICULA FROM AlunosDependentes) B"
                         " JOIN ALUNOS A ON A.MATRICULA = B.MATRICULA");
    q.paged = true;
    // The name is looked up in ALUNOS and not in the grid's source, so a number that belongs to no
    // holder still has a name and can bound the range.
    q.nameOf = [](db::Connection& own, const QString& code) -> std::optional<QString> {
        db::Query n(own, QStringLiteral("SELECT NOME FROM ALUNOS WHERE MATRICULA = :MATRICULA"));
        n.bind(QStringLiteral(":MATRICULA"), code);
        if (!n.first())
            return std::nullopt;
        return n.text(QStringLiteral("NOME"));
    };
    q.exitDates = whileInactive(options);
    q.queryFor = [options, dialect = c.dialect()](const ui::QueryWindow& w) {
        return holderQuery(dialect, options, w.firstEdit()->text(), w.lastEdit()->text(), w.exitFrom(), w.exitTo());
    };
    q.reportFor = [](const ui::QueryWindow& w) { return TFRMCONSULTAPORDEPENDENTE(w.firstEdit()->text(), w.lastEdit()->text()); };
    return new ui::QueryWindow(c, std::move(q), parent);
}

ui::QueryWindow* TFRMCONSULTAPORATIVIDADES(db::Connection& c, const MemberQueryOptions& options, QWidget* parent)
{
    ui::QueryConfig q = codeQuery(c, options,
        { "TFRMCONSULTAPORATIVIDADES", "Consulta de Atividades por Alunos", "ATIVIDADES", "Atividades", "Atividades",
            " Intervalo de Atividades " });
    q.exitOrderDetail = QStringLiteral("Data final Menor que Data inicial");
    // Only the caption of the box differs here: its name is still CBTELEFONE, and its state
    // reaches TFRMIMPPORATIV as the last argument.
    listedWithPhones(q, c, options, QStringLiteral("Marketing"), &activityQuery, &TFRMIMPPORATIV);
    return new ui::QueryWindow(c, std::move(q), parent);
}

namespace {

// Parallel to the lists array in memberList and matched by name to q.checks in
// TFRMCONSULTAPORALUNOS. A new box must be added in all three places and to the loop's bound of 4.
const char* const kMemberBoxes[] = { "CBBOLSISTAS", "CBTRANCADOS", "CBREPASSES", "CBGYMPASS" };

// The ticked box's list, in the order the boxes are tested.
MemberList memberList(const ui::QueryWindow& w)
{
    const MemberList lists[] = { MemberList::Bolsistas, MemberList::Trancados, MemberList::Repasses, MemberList::Gympass };
    for (int i = 0; i < 4; ++i)
        if (w.checked(QString::fromLatin1(kMemberBoxes[i])))
            return lists[i];
    return MemberList::Atividades;
}

} // namespace

ui::QueryWindow* TFRMCONSULTAPORALUNOS(db::Connection& c, const MemberQueryOptions& options, QWidget* parent)
{
    ui::QueryConfig q;
    q.windowClass = QStringLiteral("TFRMCONSULTAPORALUNOS");
    q.caption = QStringLiteral("Consulta de Alunos por Atividades / Bolsistas / Trancado / Repasse / Gympass");
    q.entity = QStringLiteral("AALUNOS");
    memberRange(q);
    q.paged = true;
    q.groupTitle = QStringLiteral(" Intervalo de Alunos ");
    q.waitForRange = true;
    exitsAndMail(q, c, options);
    q.exitOrderDetail = QStringLiteral("Data final Menor que Data inicial");
    q.checks = { { QStringLiteral("CBBOLSISTAS"), QStringLiteral("Bolsistas") },
        { QStringLiteral("CBTRANCADOS"), QStringLiteral("Trancados") },
        { QStringLiteral("CBREPASSES"), QStringLiteral("Repasses") },
        { QStringLiteral("CBGYMPASS"), QStringLiteral("Gympass") } };
    // memberList is evaluated anew for the query and for the layout, so each follows the box
    // ticked at that moment.
    q.queryFor = [options, dialect = c.dialect()](const ui::QueryWindow& w) {
        return memberDataQuery(
            dialect, options, memberList(w), w.firstEdit()->text(), w.lastEdit()->text(), w.emailTag(), w.exitFrom(), w.exitTo());
    };
    q.reportFor
        = [](const ui::QueryWindow& w) { return memberDataLayout(memberList(w), w.firstEdit()->text(), w.lastEdit()->text()); };
    // The boxes are found by name among the window's children, so they can be connected only after
    // the window is built from the config.
    auto* w = new ui::QueryWindow(c, std::move(q), parent);
    // The four boxes exclude each other; none ticked lists the activities.
    QList<QCheckBox*> boxes;
    for (const char* name : kMemberBoxes)
        boxes << w->findChild<QCheckBox*>(QString::fromLatin1(name));
    for (QCheckBox* box : boxes)
        QObject::connect(box, &QCheckBox::toggled, w, [box, boxes](bool on) {
            // Unticking ends here, which stops the chain: with Bolsistas ticked, ticking Gympass
            // unticks Bolsistas, whose own handler returns at once and leaves Gympass alone. It
            // also lets the user untick the last box.
            if (!on)
                return;
            for (QCheckBox* other : boxes)
                if (other != box)
                    other->setChecked(false);
        });
    return w;
}

ui::QueryWindow* TFRMCONSULTAPORPLANOS(db::Connection& c, const MemberQueryOptions& dispatcher, QWidget* parent)
{
    // "Inativo(s)" always asks for the exit dates.
    MemberQueryOptions options = dispatcher;
    // Inactive members force registered to 0 both in the local copy, which the callbacks capture,
    // and in the shared options, where the value stays after this window is gone.
    if (options.situation == MemberQueryOptions::Inativos)
        memberQueryOptions().registered = options.registered = 0;
    bool receptionist = false;
    // A database error here does not keep the window from opening: it is logged and receptionist
    // stays false, so the box reads "Por Usuário".
    try {
        receptionist = cashregister::perReceptionist(c);
    } catch (const db::DbError& e) {
        exceptionlog::append(e.message());
    }
    ui::QueryConfig q = codeQuery(c, options,
        { "TFRMCONSULTAPORPLANOS", "Consulta de Mensalidades/Planos por Alunos", "APLANOS", "Mensalidades", "Mensalidades",
            "Intervalo de Mensalidades" });
    // These replace values set by the codeRange preset, so they must follow the codeQuery call.
    q.rangeWidth = 3;
    q.digitsOnly = true;
    q.grid[1].caption = QStringLiteral("Mensalidade");
    // Replaces the whileInactive callback set through codeQuery: the dates are asked whenever
    // registered is 0, which holds for inactive members by the step above and for others when the
    // dispatcher chose "Sim".
    const bool dates = options.registered == 0;
    q.exitDates = [dates] { return dates; };
    q.exitOrderDetail = QStringLiteral("Data final Menor que Data inicial");
    q.emptyNotice = true;
    q.checks = { { QStringLiteral("CBPLANOS"), QStringLiteral("Planos") },
        { QStringLiteral("CBUSUARIO"), receptionist ? QStringLiteral("Por Recepcionista") : QStringLiteral("Por Usuário") } };
    // Gathers the window's state into a PlanChoice at each call, so the query and the layout read
    // the range, boxes and dates in the same way.
    const auto choice = [receptionist](const ui::QueryWindow& w) {
        PlanChoice p;
        p.plans = w.checked(QStringLiteral("CBPLANOS"));
        p.first = w.firstEdit()->text();
        p.last = w.lastEdit()->text();
        p.byPerson = w.checked(QStringLiteral("CBUSUARIO"));
        p.receptionist = receptionist;
        p.from = w.exitFrom();
        p.to = w.exitTo();
        return p;
    };
    q.queryFor = [options, choice, dialect = c.dialect()](const ui::QueryWindow& w) {
        return newMembersListing(options) ? CONSULTA_NOVOS(dialect, options, choice(w), w.emailTag())
                                          : planQuery(dialect, options, choice(w), w.emailTag());
    };
    // Unlike the other layouts this one takes the connection, held by reference, so the connection
    // must live as long as the window.
    q.reportFor = [&c, options, choice](const ui::QueryWindow& w) { return TFRMIMPPORPLAN(c, options, choice(w)); };
    auto* w = new ui::QueryWindow(c, std::move(q), parent);
    auto* plans = w->findChild<QCheckBox*>(QStringLiteral("CBPLANOS"));
    // Swaps the register the range is picked from. The same tick reaches the queries as
    // PlanChoice::plans, so the codes picked and the query built from them stay in step.
    QObject::connect(plans, &QCheckBox::toggled, w, [w](bool on) {
        if (on)
            w->switchRegister(QStringLiteral("Planos"), QStringLiteral("Plano"), QStringLiteral("Intervalo de Planos"));
        else
            w->switchRegister(
                QStringLiteral("Mensalidades"), QStringLiteral("Mensalidade"), QStringLiteral("Intervalo de Mensalidades"));
    });
    // The register can change only until a first code is taken.
    auto* follow = new RangeFollower(w->firstEdit(), plans);
    Q_UNUSED(follow);
    return w;
}

void registerMemberQueryWindows(ui::FunctionWindows& windows)
{
    // The shared options are read inside the callback, when the window is opened and not at
    // registration, so it starts from the dispatcher's latest choice.
    windows.add(QStringLiteral("TFRMCONSULTAPORPLANOS"),
        [](ui::WindowContext& c) { return TFRMCONSULTAPORPLANOS(c.db, memberQueryOptions()); });
    windows.add(QStringLiteral("TFRMCONSULTAPORATIVIDADES"),
        [](ui::WindowContext& c) { return TFRMCONSULTAPORATIVIDADES(c.db, memberQueryOptions()); });
    windows.add(QStringLiteral("TFRMCONSULTAPORALUNOS"),
        [](ui::WindowContext& c) { return TFRMCONSULTAPORALUNOS(c.db, memberQueryOptions()); });
    windows.add(QStringLiteral("TFRMCONSULTAPORCONVENIO"),
        [](ui::WindowContext& c) { return TFRMCONSULTAPORCONVENIO(c.db, memberQueryOptions()); });
    windows.add(QStringLiteral("TFRMCONSULTAPORTITULAR"),
        [](ui::WindowContext& c) { return TFRMCONSULTAPORTITULAR(c.db, memberQueryOptions()); });
}

} // namespace qv::memberstatus
