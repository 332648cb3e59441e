#pragma once
// The checks of the member's second page that need neither the database nor
// a dialog: each gives the refusal to tell, or none. What they read from the
// settings or the tables comes through a callback, asked only when the check
// gets that far.
#include "core/money.h"
#include "members/memberpage.h"

#include <QString>
#include <array>
#include <functional>
#include <optional>

namespace qv::members {

// What a refusal tells (the message, usually "Dado INCORRETO !", and the
// detail) and where the user is sent: a field (emptied when clear says so),
// the classes panel (PNLTURMAS) or the picker button that runs. A refusal
// with no focus is only told, and Retorna goes on.
struct PageRefusal {
    QString message;
    QString detail;
    QString focus;
    bool clear = false;
    bool operator==(const PageRefusal&) const = default;
};

// The second page as Retorna reads it.
struct SecondPageEntries {
    QString cadastro, inclusao, saida, medica, funcional, nutri; // the date edits
    double discount = 0; // the discount as kept
    bool discountInPercent = false; // DESCONTOCADASTRO
    Money toReceive; // the plan's or the fee's amount
    QString email;
    bool emailRequired = false;
    // What the member edit chose, and what the member had when the change began.
    QString plan, previousPlan, fee, previousFee;
    bool changingMember = false; // the member window changes an existing member
    bool classesReminded = false; // the class reminder came since a picker or the classes button
    bool suspended = false; // DATA_TRANCAMENTO
    int activitiesChosen = 0, activitiesPermitted = 0;
    std::array<QString, 6> classes; // the class edits A to F, trimmed
};

// An empty date edit, with or without its mask.
bool blankDate(const QString& text);

// Retorna's checks, in the order it makes them.
// A changed plan or fee type of an existing member, when a class is mandatory:
// the classes panel opens, once.
std::optional<PageRefusal> checkClassReminder(const SecondPageEntries& page, const std::function<bool()>& classesMandatory);
// The locker as looked up (also on Enter and on leaving the edit).
std::optional<PageRefusal> checkLockerEntry(const LockerCheck& locker);
// The dates: each one filled in a year from 1900 on, the exit not before the registration.
std::optional<PageRefusal> checkPageDates(const SecondPageEntries& page);
// A filled exit date that passes its checks, and the inclusion date's before
// them, marks the classes for update, whatever refuses after it.
bool exitDateMarksClasses(const SecondPageEntries& page);
// The discount as typed on Enter and on leaving the box: a number, not below
// zero, under 100 when a percentage. Retorna asks only for a text that is no number.
std::optional<PageRefusal> checkDiscountEntry(const QString& typed, bool percent);
// The due day: 1 to 31 (also on Enter).
std::optional<PageRefusal> checkDueDay(const QString& typed);
// Neither a plan nor a fee type: the fee picker runs.
std::optional<PageRefusal> checkPlanOrFee(const SecondPageEntries& page);
// Fewer or more activities chosen than permitted: told, the activities picker
// runs, and Retorna goes on.
std::optional<PageRefusal> checkActivitiesCount(const SecondPageEntries& page);
// A mandatory class for a member not suspended: with no class registered it is
// only told; with none chosen the classes panel opens.
std::optional<PageRefusal> checkClassesChosen(
    const SecondPageEntries& page, const std::function<bool()>& classesMandatory, const std::function<bool()>& classesRegistered);
// The discount within the amount to receive (under 100 when a percentage), and
// the e-mail: given when required, well formed when given.
std::optional<PageRefusal> checkPageDiscountAndEmail(const SecondPageEntries& page);

} // namespace qv::members
