#pragma once

// The overlays of the status window: the month totals with the receipt
// detail, the notes and the holder/dependants panels, and its status list.

namespace qv::memberstatus {

// Plugs them into the status window's hooks.
void installStatusPanels();

} // namespace qv::memberstatus
