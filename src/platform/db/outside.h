#pragma once

namespace qv::db {

// Called by every piece that acts outside the database (a printer, the
// payment service, a mail) before it acts: while a posting of this thread
// holds writes, they reach the server first and their answers are read, so
// that a write the server refuses stops the posting (HeldWriteFailed) before
// anything outside has acted on it. Outside a posting it does nothing.
void beforeActingOutside();

} // namespace qv::db
