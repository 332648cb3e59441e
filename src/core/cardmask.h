#pragma once
#include <QString>

namespace qv {

// A card number as it may be kept, shown, printed or logged: every digit but
// the last four becomes '*' ("4111111111111111" gives "************1111");
// blanks and separators stay where they were typed. A text with fewer than 12
// digits cannot be a card number (an authorisation code, a cheque number, the
// last four digits alone) and is kept as typed. Masking twice changes nothing.
QString maskCardNumber(const QString& typed);

} // namespace qv
