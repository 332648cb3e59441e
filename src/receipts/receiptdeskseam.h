#pragma once
#include "receipts/receiptdesk.h"

namespace qv::receipts {

// A receipt's state set directly, as the window's steps would leave it, so
// that a test or a measuring tool starts where what it checks begins. The
// program itself goes through the desk's operations and never includes it.
struct ReceiptDeskSeam {
    static ReceiptInProgress& receipt(ReceiptDesk& d) { return d.r; }
    // The holder served with his dependants, as the cashier's yes leaves it.
    static void withDependants(ReceiptDesk& d)
    {
        d.r.INCLUI_DEPENDENTES = true;
        d.PBOO_TITULAR = true;
    }
};

} // namespace qv::receipts
