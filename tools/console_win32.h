#pragma once

// The probe's console on Windows, called once at the start of tools/main.cpp. Windows hands a
// program its arguments in the system's code page and turns "\n" written to a text-mode stream
// into CR LF (and reads CR LF and Ctrl-Z on input): the probe's contract is UTF-8 and LF on
// every platform, so it takes its arguments from the wide command line and reads and writes
// bytes.

#include <string>
#include <vector>

namespace probe {

// The command line's arguments as UTF-8, argv[0] included.
std::vector<std::string> Utf8Arguments();

// Standard input, output and error as byte streams.
void UseBinaryStandardStreams();

}  // namespace probe
