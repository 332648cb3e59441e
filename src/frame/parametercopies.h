#pragma once
#include "platform/db/connection.h"

namespace qv::frame {

// What loading the parameter copies decided for the main window.
struct ParameterCopies {
    bool ok = false; // Sacvar could be read
    bool showBackOfficeItem = false; // MOSTRA_RETAGUARDA is "Sim"
    bool gatewayEnabled = false; // Sacvar2.galaxId is filled
};

// Copies the single settings of Sacvar and Sacvar2 into the login state.
ParameterCopies loadParameterCopies(db::Connection& c);

} // namespace qv::frame
