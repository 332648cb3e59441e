#pragma once
#include <stdexcept>

namespace qv {

// A document that could not reach its printer (a port that cannot be opened,
// a write refused). A posting that prints inside its transaction ends on it
// as on a document not printed: rolled back, "Impressora com problema !".
class PrinterFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace qv
