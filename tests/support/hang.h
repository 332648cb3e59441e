#pragma once
// How long a test waits for a state it needs (a box on the screen, a step
// reached, a line in the box) before it takes the program for hung, and the
// limit it gives a wait whose other ending it proves (Cancela, a lock let
// go): far beyond what the busiest machine takes, so that only a hang
// reaches it. How fast a thing happens is the benchmark's to say, not a test's.

namespace qv::test {

inline constexpr int kHangMs = 30'000;

} // namespace qv::test
