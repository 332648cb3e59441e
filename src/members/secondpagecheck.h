#pragma once
// The checks of the member's second page on Retorna that need neither the
// database nor a dialog: each gives the refusal to tell, or none.
#include "core/money.h"

#include <QString>
#include <optional>

namespace qv::members {

// What a refusal tells ("Dado INCORRETO !" and the detail) and where the focus goes.
struct PageRefusal {
    QString message;
    QString detail;
    QString focus;
    bool operator==(const PageRefusal&) const = default;
};

// The second page's entries as typed.
struct SecondPageEntries {
    QString cadastro, inclusao, saida, medica, funcional, nutri; // the date edits
    double discount = 0; // the discount as kept
    bool discountInPercent = false; // DESCONTOCADASTRO
    Money toReceive; // the plan's or the fee's amount
    QString email;
    bool emailRequired = false;
};

// An empty date edit, with or without its mask.
bool blankDate(const QString& text);

// The dates: each one filled in a year from 1900 on, the exit not before the registration.
std::optional<PageRefusal> checkPageDates(const SecondPageEntries& page);
// The discount within the amount to receive (under 100 when a percentage), and
// the e-mail: given when required, well formed when given.
std::optional<PageRefusal> checkPageDiscountAndEmail(const SecondPageEntries& page);

} // namespace qv::members
