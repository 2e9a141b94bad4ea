#pragma once

// The start trace: with MIRUKARU_TRACE_START=1 in the environment, each phase of the start
// prints on stderr when it ends, with the milliseconds since the program was loaded and those
// the phase took; otherwise nothing is printed and a mark costs one test of a flag.
//
//   mirukaru: start   12.4 ms  (+ 9.8 ms) toolkit
//
// Who calls it: app/main.cpp and the backends' application objects, at the end of each phase
// (toolkit, fonts, accessibility, settings, windows, first paint; on Windows the window paints
// its first frame as it is shown).

#include <string_view>

namespace platform {

// Marks the end of the phase `phase`.
void TraceStart(std::string_view phase);
// True when the trace is on.
bool StartTraced();

}  // namespace platform
