#pragma once
#include "platform/db/posting.h"

#include <QString>
#include <QVariant>

namespace qv::finance {

// A row of a back-office table keyed by ID and numbered by LANCAMENTO
// (deposits, transfers), written in one posting: a new row gets its number
// from the allocator inside the transaction; a changed one must still be
// there. Failures name `detail` ("Deposito", "TransCC").
struct NumberedRow {
    QString table; // "Deposito"
    QString detail; // the name the messages give it
    QVariant id; // none for a new row
    QString number; // given to a new row by the save
};
db::PostingResult saveNumberedRow(db::Connection& c, NumberedRow& row, const db::Values& values);
db::PostingResult deleteNumberedRow(db::Connection& c, const NumberedRow& row);

} // namespace qv::finance
