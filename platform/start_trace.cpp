// The start trace's clock and its lines on stderr (see start_trace.h).

#include "platform/start_trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

struct Trace {
  // Read while the program is loaded, before main: the zero of every time printed.
  Clock::time_point loaded = Clock::now();
  // Marks come from the font thread too.
  std::mutex lock;
  Clock::time_point last = loaded;
  bool on = [] {
    const char* value = std::getenv("MIRUKARU_TRACE_START");
    return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
  }();
};

Trace& TheTrace() {
  static Trace trace;
  return trace;
}

// Made at load time, so that the clock starts then and not at the first mark.
[[maybe_unused]] const Trace& loadedTrace = TheTrace();

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

}  // namespace

bool StartTraced() { return TheTrace().on; }

void TraceStart(std::string_view phase) {
  Trace& trace = TheTrace();
  if (!trace.on) return;
  const std::lock_guard<std::mutex> hold(trace.lock);
  const Clock::time_point now = Clock::now();
  std::fprintf(stderr, "mirukaru: start %7.1f ms  (+%6.1f ms) %.*s\n",
               Milliseconds(now - trace.loaded), Milliseconds(now - trace.last),
               static_cast<int>(phase.size()), phase.data());
  std::fflush(stderr);
  trace.last = now;
}

}  // namespace platform
