#pragma once

namespace qv::shell {

class TFRMSAPRINCIPAL;

// What the first login asked for: 1 operator closing then cash closing, 2 cash
// closing only. Consumed once per run.
void runPostLoginAction(TFRMSAPRINCIPAL& main);

} // namespace qv::shell
