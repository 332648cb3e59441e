/*
 * Keeps one family in memory while it is edited and writes it back in a single transaction.
 * choose() takes a holder first and dependants after him, load() fills the list from the links
 * stored for that holder, and setDiscount() and remove() change the list alone. confirm() then
 * replaces the stored links and discounts with the list. holder_ steers the whole: while it is
 * empty choose() looks for a holder, and a committed confirm() or a clear() empties it again. The
 * free functions ask the tables whether a member already belongs to a family.
 */
#include "members/dependants.h"

#include "core/globals.h"
#include "core/messages.h"
#include "core/money.h"
#include "members/alunoscopy.h"
#include "members/memberservices.h"
#include "settingsdata/parameterrow.h"

namespace qv::members {
namespace {

const QString kLinks = QStringLiteral("AlunosDependentes");

QString text(const MemberRow& m, const char* column)
{
    return m.value(QString::fromLatin1(column)).toString();
}

DependantRefusal standard(int n, const QString& detail = QString())
{
    return { MENSAGENS(n), detail };
}

} // namespace

DependantSettings DependantSettings::read(db::Connection& c, const QString& receptionist)
{
    using settingsdata::ParameterTable;
    DependantSettings s;
    s.percentage = settingsdata::setting(c, ParameterTable::Sacvar, QStringLiteral("DESCONTOACRESCIMO")).isOn();
    s.defaultDiscount = settingsdata::setting(c, ParameterTable::Sacvar2, QStringLiteral("Desconto_Dependente")).number();
    s.byReceptionist = settingsdata::setting(c, ParameterTable::Sacvar2, QStringLiteral("CONTROLEPORRECEPCIONISTA")).isOn();
    s.receptionist = receptionist;
    return s;
}

std::optional<QString> holderOf(db::Connection& c, const QString& matricula)
{
    // MIN over no rows still gives one row, holding null, so isNull() tells a member without a
    // holder. Several links for the same dependant yield the smallest MATRICULA.
    const QVariant h = c.scalar(QStringLiteral("SELECT MIN(MATRICULA) FROM AlunosDependentes WHERE DEPENDENTE = :M"),
        byNumber(matricula, QStringLiteral(":M")));
    if (h.isNull())
        return std::nullopt;
    return h.toString();
}

bool isHolder(db::Connection& c, const QString& matricula)
{
    // Links to dependants who are no longer active count too, so this can be true while load()
    // lists nobody.
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM AlunosDependentes WHERE MATRICULA = :M"),
                byNumber(matricula, QStringLiteral(":M")))
               .toInt()
        > 0;
}

int planMonths(db::Connection& c, const QString& plano)
{
    return c.scalar(QStringLiteral("SELECT MESES FROM Planos WHERE CODIGO = :P"), { { QStringLiteral(":P"), plano } }).toInt();
}

std::optional<DependantRefusal> DependantsEdit::choose(const QString& matricula)
{
    // An empty number skips the query and ends in the same refusal as a number not found.
    const std::optional<MemberRow> found = matricula.isEmpty() ? std::nullopt : MemberList(c_).read(matricula);
    if (!found)
        return standard(20);
    const MemberRow& m = *found;
    // The same checks for holder and dependant, whichever way he was found.
    if (!isEmptyDate(db::dateFromDatabase(m.value(QStringLiteral("SAIDA")))))
        return standard(42);
    if (!isEmptyDate(db::dateFromDatabase(m.value(QStringLiteral("DATA_TRANCAMENTO")))))
        return standard(41);
    // A null BOLSISTA reads as 0 and passes; every other number refuses the member.
    if (m.value(QStringLiteral("BOLSISTA")).toInt() != 0)
        return standard(33);
    if (hasHolder())
        return chooseDependant(m);
    // Somebody's dependant cannot be a holder, and chooseDependant() refuses holders, which keeps
    // families one level deep.
    if (const auto holder = holderOf(c_, matricula))
        return DependantRefusal { QStringLiteral("Aluno já é Dependente !"), QStringLiteral("Matrícula do Titular ") + *holder };
    // holder_ has to be set before load(), which binds it in its query.
    holder_ = matricula;
    holderName_ = text(m, "NOME");
    holderPlan_ = text(m, "PLANOS").trimmed();
    load();
    return std::nullopt;
}

std::optional<DependantRefusal> DependantsEdit::chooseDependant(const MemberRow& m)
{
    const QString matricula = text(m, "MATRICULA");
    // A new holder has no links yet, so isHolder() would miss him and the comparison with holder_
    // is needed. A dependant taken off the list is still refused here until confirm() has deleted
    // his stored link.
    if (matricula == holder_ || isHolder(c_, matricula) || holderOf(c_, matricula))
        return DependantRefusal { QStringLiteral("Aluno já é Titular ou Dependente!"), {} };
    // Covers those chosen since load(), whose links are not in the table yet.
    for (const Dependant& d : dependants_)
        if (d.matricula == matricula)
            return DependantRefusal { QStringLiteral("Matrícula já escolhida!"), {} };
    // Months are compared only when both have a plan.
    const QString plan = text(m, "PLANOS").trimmed();
    if (!plan.isEmpty() && !holderPlan_.isEmpty() && planMonths(c_, plan) != planMonths(c_, holderPlan_))
        return DependantRefusal { QStringLiteral("Aluno não faz o PLANO com mesmo número de meses do TITULAR !"), {} };
    const double own = m.value(QStringLiteral("DESCONTO")).toDouble();
    // A discount of 0 or null counts as none: with a default of 10, a member at 5 is listed with 5
    // and one at 0 with 10.
    dependants_.append({ matricula, text(m, "NOME"), own != 0 ? own : settings_.defaultDiscount });
    return std::nullopt;
}

void DependantsEdit::load()
{
    // Dependants no longer active are not listed; Confirma drops their links.
    db::Query q(c_,
        QStringLiteral("SELECT D.DEPENDENTE, A.NOME, A.DESCONTO FROM AlunosDependentes D "
                       "JOIN AlunosAtivos A ON A.MATRICULA = D.DEPENDENTE "
                       "WHERE D.MATRICULA = :M ORDER BY D.DEPENDENTE"));
    q.bind(byNumber(holder_, QStringLiteral(":M"))).exec();
    dependants_.clear();
    while (q.next())
        dependants_.append(
            { q.text(QStringLiteral("DEPENDENTE")), q.text(QStringLiteral("NOME")), q.real(QStringLiteral("DESCONTO")) });
    // Asked of the table, not of the list: when all the dependants have left, the list is empty
    // but confirmable() must still let confirm() drop their links.
    hadLinks_ = isHolder(c_, holder_);
}

void DependantsEdit::remove(int row)
{
    // A row out of range, such as -1 for no selection, is ignored.
    if (row >= 0 && row < dependants_.size())
        dependants_.removeAt(row);
}

std::optional<DependantRefusal> DependantsEdit::checkDiscount(double desconto) const
{
    // With percentages 99.99 passes and 100 is refused; amounts have no upper limit.
    if (desconto < 0 || (settings_.percentage && desconto >= 100))
        return standard(12, QStringLiteral("Entre 0 a 99,99%"));
    return std::nullopt;
}

std::optional<DependantRefusal> DependantsEdit::setDiscount(int row, double desconto)
{
    // The value is checked before the row, so a bad discount is refused even when the row no
    // longer exists.
    if (auto refused = checkDiscount(desconto))
        return refused;
    if (row >= 0 && row < dependants_.size())
        dependants_[row].desconto = desconto;
    return std::nullopt;
}

db::PostingResult DependantsEdit::confirm()
{
    const LoginGlobals& g = globals();
    const db::PostingResult result = db::post(c_, [&](db::Posting& p) {
        // The whole list is checked before the first write, because discounts set by load() or
        // chooseDependant() have not passed through setDiscount().
        for (const Dependant& d : dependants_)
            if (auto refused = checkDiscount(d.desconto))
                return p.refuse(refused->text, refused->detail);
        // The old links go, and with them the discounts of the dependants
        // still active; the shared copy in ALUNOS keeps its value.
        p.step(QStringLiteral("Alunos"), [&] {
            // Must run before the DELETE below, since the subquery finds the dependants through
            // the old links. Those still listed get their discount back in the loop.
            c_.exec(QStringLiteral("UPDATE AlunosAtivos SET DESCONTO = 0 WHERE MATRICULA IN "
                                   "(SELECT DEPENDENTE FROM AlunosDependentes WHERE MATRICULA = :M)"),
                byNumber(holder_, QStringLiteral(":M")));
        });
        p.step(kLinks, [&] {
            c_.exec(
                QStringLiteral("DELETE FROM AlunosDependentes WHERE MATRICULA = :M"), byNumber(holder_, QStringLiteral(":M")));
        });
        for (const Dependant& d : dependants_) {
            // The members' tables get the discount after its passage through Money; the link row
            // below takes d.desconto unchanged.
            const double desconto = Money::fromDouble(d.desconto).toDouble();
            p.step(QStringLiteral("Alunos"), [&] {
                // A dependant who left since he was listed keeps his link only.
                if (c_.scalar(QStringLiteral("SELECT COUNT(*) FROM AlunosAtivos WHERE MATRICULA = :M"),
                          byNumber(d.matricula, QStringLiteral(":M")))
                        .toInt()
                    == 0)
                    return;
                const db::Params values = { { QStringLiteral(":M"), d.matricula }, { QStringLiteral(":D"), desconto } };
                c_.exec(QStringLiteral("UPDATE ALUNOS SET DESCONTO = :D WHERE MATRICULA = :M"), values);
                // He was counted as active just above, so no row changed is an error here and not
                // a dependant who left.
                if (c_.exec(QStringLiteral("UPDATE AlunosAtivos SET DESCONTO = :D WHERE MATRICULA = :M"), values) == 0)
                    throw db::DbError(QStringLiteral("AlunosAtivos: nenhuma linha alterada"));
            });
            db::Values link = { { QStringLiteral("MATRICULA"), holder_ }, { QStringLiteral("DEPENDENTE"), d.matricula },
                { QStringLiteral("DESCONTO"), d.desconto }, { QStringLiteral("USUARIO"), g.USUARIO_ATUAL.str() },
                { QStringLiteral("FILIAL"), g.FILIAL_ATUAL } };
            if (settings_.byReceptionist)
                link.append({ QStringLiteral("RECEPCIONISTA"), settings_.receptionist });
            p.insert(kLinks, link);
        }
        return true;
    });
    // After a refusal or a failure the holder and the list stay as edited.
    if (result == db::PostingResult::Committed)
        clear();
    return result;
}

// The settings are kept, so the same object serves the next family.
void DependantsEdit::clear()
{
    holder_.clear();
    holderName_.clear();
    holderPlan_.clear();
    hadLinks_ = false;
    dependants_.clear();
}

} // namespace qv::members
