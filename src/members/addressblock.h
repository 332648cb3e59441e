#pragma once
// The address of a person's record (member, visitor, employee): the postal
// code, street, district, city and state boxes, filled from the street
// directory by the postal code typed or by the postal-code picker.
#include "members/memberlookups.h"
#include "platform/ui/forward.h"

#include <functional>

namespace qv::members {

class AddressBlock {
public:
    struct Boxes {
        QLineEdit* cep = nullptr;
        QLineEdit* endereco = nullptr;
        QLineEdit* bairro = nullptr;
        QLineEdit* cidade = nullptr;
        QComboBox* estado = nullptr;
    };
    // keepsCity: a code the directory lacks leaves the city as typed (the visitor record).
    AddressBlock(db::Connection& c, Boxes boxes, bool keepsCity = false);

    // The states a state box offers: the employee's list has PB, the
    // member's and the visitor's have always gone without it.
    enum class States { WithoutPB, WithPB };
    static QStringList states(States list);

    // Lays the boxes with their captions over them: CEP, Endereço and Estado
    // on the form's row `row` (a row is a caption line and a field line),
    // Bairro and Cidade on the next.
    static void lay(QGridLayout* form, const Boxes& boxes, int row);

    // Opens the postal-code picker modally from the window's CEP panel, off
    // while it is open; origin tells the picker which window it writes to.
    // A chosen address is written, then `written` runs.
    void pick(QWidget* window, QWidget* panel, const QString& origin, const std::function<void()>& written = {}) const;

    // Writes an address of the directory and stands on the street with the
    // caret at its end, for the house number.
    void write(const PostalAddress& a) const;

    enum class Entered {
        Refused, // told; the focus stays on the postal code
        District, // the focus goes to the district
        Street, // the address was written and the focus stands on the street
    };
    // Enter in the postal code of a record whose stored code is storedCep.
    Entered postalCodeEnter(const QString& storedCep) const;

private:
    db::Connection& db_;
    Boxes boxes_;
    bool keepsCity_;
};

} // namespace qv::members
