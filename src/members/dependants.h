#pragma once
#include "members/memberlookups.h"
#include "platform/db/posting.h"

#include <QList>
#include <QString>
#include <optional>

namespace qv::members {

// One dependant as the window lists him before Confirma.
struct Dependant {
    QString matricula;
    QString nome;
    double desconto = 0;
};

// A member refused as holder or dependant: the message and its detail.
struct DependantRefusal {
    QString text;
    QString detail;
};

// What the dependants window takes from the settings and the member window.
struct DependantSettings {
    bool percentage = false; // Sacvar.DESCONTOACRESCIMO: discounts are percentages below 100
    double defaultDiscount = 0; // Sacvar2.Desconto_Dependente
    bool byReceptionist = false; // Sacvar2.CONTROLEPORRECEPCIONISTA
    QString receptionist; // the member window's receptionist
    static DependantSettings read(db::Connection& c, const QString& receptionist);
};

// The family being edited: the holder, then the dependants chosen for him.
// Confirma rewrites the holder's links and his dependants' discounts as a
// whole. Every call that reads throws db::DbError.
class DependantsEdit {
public:
    DependantsEdit(db::Connection& c, DependantSettings settings)
        : c_(c)
        , settings_(std::move(settings))
    {
    }

    // A member the list stands on is chosen: the holder while none is, a
    // dependant afterwards. The refusal, or none when taken. A member not
    // found (empty matricula) is refused too.
    std::optional<DependantRefusal> choose(const QString& matricula);

    bool hasHolder() const { return !holder_.isEmpty(); }
    const QString& holder() const { return holder_; }
    const QString& holderName() const { return holderName_; }
    const QList<Dependant>& dependants() const { return dependants_; }
    // Confirma has something to write: a holder who had links, or a list.
    bool confirmable() const { return hasHolder() && (hadLinks_ || !dependants_.isEmpty()); }

    void remove(int row);
    // A discount typed in the list; refused (message 12) when out of range.
    std::optional<DependantRefusal> setDiscount(int row, double desconto);

    // The holder's links rewritten from the list in one transaction, then
    // back to no holder. A refused discount writes nothing.
    db::PostingResult confirm();
    // Back to no holder, nothing written.
    void clear();

private:
    std::optional<DependantRefusal> checkDiscount(double desconto) const;
    std::optional<DependantRefusal> chooseDependant(const MemberRow& m);
    void load();

    db::Connection& c_;
    DependantSettings settings_;
    QString holder_, holderName_, holderPlan_;
    bool hadLinks_ = false;
    QList<Dependant> dependants_;
};

// The member's holder when he is somebody's dependant.
std::optional<QString> holderOf(db::Connection& c, const QString& matricula);
// The member holds a family.
bool isHolder(db::Connection& c, const QString& matricula);
// The months of a plan; 0 for a code not registered.
int planMonths(db::Connection& c, const QString& plano);

} // namespace qv::members
