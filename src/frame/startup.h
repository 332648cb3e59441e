#pragma once

namespace qv::frame {

class TFRMSAPRINCIPAL;

// What the first login asked for: 1 operator closing then cash closing, 2 cash
// closing only. Consumed once per run.
void runPostLoginAction(TFRMSAPRINCIPAL& main);

// The start-up login and the closing windows it asks for. The login runs even
// when the frame could not start, so that it tells why the program ends;
// programEnding() then says whether the message loop follows.
void runStartupLogin(TFRMSAPRINCIPAL& main);

} // namespace qv::frame
