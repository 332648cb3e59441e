#pragma once
// The address of a person's record (member, visitor, employee): the postal
// code, street, district, city and state boxes, filled from the street
// directory by the postal code typed or by the postal-code picker.
#include "members/memberlookups.h"

class QComboBox;
class QLineEdit;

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
