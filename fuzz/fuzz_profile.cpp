// The settings file from arbitrary bytes: every read, Load into a calculator, the code page
// conversions, and one write, after which the written value reads back and a value of another
// section reads as before (the write kept the rest of the file).

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/calculator.h"
#include "settings/cp932.h"
#include "settings/profile_file.h"
#include "settings/settings.h"

namespace {

// A folder for the input file, on tmpfs where there is one (every write is flushed to disk),
// removed at exit.
class Folder {
 public:
  Folder() {
    for (const char* base : {"/dev/shm", "/tmp"}) {
      std::string pattern = std::string(base) + "/mirukaru-fuzz-XXXXXX";
      if (::mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
        return;
      }
    }
    std::abort();
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

void Require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "fuzz_profile: %s\n", what);
    std::abort();
  }
}

constexpr std::string_view kTypical =
    "[pos]\ntop=394\nleft=565\n\n[buckup]\nbool=1\nmain=14.2857142857143\nmemorys=-2.5\n"
    "ekisyou=0.333333333333333\nekisyou_buck=0.33333333333333\n\n"
    "[display]\nmemory=1\nplus=0\nminas=1\n";

void Exercise(const std::string& path, const std::string& bytes) {
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Require(fd >= 0, "cannot create the input file");
    Require(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
            "cannot write the input file");
    ::close(fd);
  }

  settings::ProfileFile file(path);
  for (const char* section : {"pos", "buckup", "display"}) {
    for (const char* key : {"top", "left", "bool", "main", "ekisyou", "minas"}) {
      const std::string text = file.ReadString(section, key, "");
      Require(text.size() <= 3 * 1023, "a value longer than 1023 code page 932 bytes");
      (void)file.ReadInteger(section, key, 0);
      (void)file.ReadBool(section, key, false);
    }
  }

  core::PlainDisplay display;
  core::Calculator calc(display);
  calc.Reset();
  settings::PlainPlace place;
  settings::Load(path, calc, place, 1280, 1024, [](const core::Exception&) {});

  // A printable ASCII value taken from the input's last bytes, written and read back.
  std::string value;
  for (size_t i = bytes.size() > 40 ? bytes.size() - 40 : 0; i < bytes.size(); ++i) {
    if (bytes[i] >= 0x20 && bytes[i] < 0x7F) value.push_back(bytes[i]);
  }
  const std::string otherBefore = file.ReadString("pos", "top", "<missing>");
  // Every file is written, a UTF-16 one in UTF-16.
  try {
    file.WriteString("buckup", "ekisyou", value);
  } catch (const core::Exception&) {
    Require(false, "a write to a writable file was refused");
  }
  Require(file.ReadString("buckup", "ekisyou", "<missing>") == value,
          "the written value does not read back");
  Require(file.ReadString("pos", "top", "<missing>") == otherBefore,
          "a write changed another section's value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const Folder folder;
  const std::string path = folder.Path() + "/mirukaru.ini";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Exercise(path, bytes);

  // The same bytes inside a file as the program writes it, at a place the first byte picks.
  const size_t at = size == 0 ? 0 : data[0] % (kTypical.size() + 1);
  Exercise(path, std::string(kTypical.substr(0, at)) + bytes + std::string(kTypical.substr(at)));

  (void)settings::Utf8ToCp932(settings::Cp932ToUtf8(bytes.substr(0, 4096)));
  return 0;
}
