// mirukaru-probe [--sep C] format | parse | keys KEY...
// Exit status 0 whatever the calculator's errors, 2 for a usage error.

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/probe.h"

namespace {

constexpr int kUsageError = 2;

int Usage(std::string_view problem) {
  std::cerr << "mirukaru-probe: " << problem << "\n"
            << "usage: mirukaru-probe [--sep C] format | parse | keys KEY...\n";
  return kUsageError;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  char separator = '.';
  std::vector<std::string_view> words;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--sep") {
      if (i + 1 >= argc) return Usage("--sep needs a character");
      const std::string_view value = argv[++i];
      if (value.size() != 1) return Usage("--sep takes one character");
      separator = value[0];
    } else if (arg.size() > 2 && arg.substr(0, 2) == "--") {
      return Usage("unknown option " + std::string(arg));
    } else {
      words.push_back(arg);
    }
  }
  if (words.empty()) return Usage("no mode given");
  const std::string_view mode = words[0];

  if (mode == "keys") {
    std::vector<probe::KeyAction> keys;
    for (size_t i = 1; i < words.size(); ++i) {
      std::optional<probe::KeyAction> key = probe::FindKey(words[i]);
      if (!key) return Usage("unknown key " + std::string(words[i]));
      keys.push_back(std::move(*key));
    }
    probe::Session session(separator);
    probe::RunKeys(session, keys, std::cout);
  } else if (mode == "format" || mode == "parse") {
    if (words.size() > 1) return Usage(std::string(mode) + " takes no arguments");
    if (mode == "parse") {
      probe::RunParse(std::cin, std::cout, separator);
    } else if (std::string problem; !probe::RunFormat(std::cin, std::cout, separator, problem)) {
      std::cout.flush();
      return Usage(problem);
    }
  } else {
    return Usage("unknown mode " + std::string(mode));
  }
  std::cout.flush();
  return 0;
}
