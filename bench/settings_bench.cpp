// Load and Save of the settings file: a typical file, and Load of large files (10 and 100 MB,
// the calculator's sections at the very end, so every read walks the whole file) to show that
// Load grows linearly with the file.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "core/calculator.h"
#include "settings/settings.h"

namespace {

// A temporary folder for the benchmark files, removed at exit.
class Folder {
 public:
  Folder() {
    std::string pattern =
        std::filesystem::temp_directory_path().string() + "/mirukaru-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~Folder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

Folder& BenchFolder() {
  static Folder folder;
  return folder;
}

constexpr char kTypical[] =
    "[pos]\ntop=394\nleft=565\n\n"
    "[buckup]\nbool=1\nmain=14.2857142857143\nmemorys=-2.5\nekisyou=0.333333333333333\n"
    "ekisyou_buck=0.33333333333333\n\n"
    "[display]\nmemory=1\nplus=0\nminas=0\n";

// A file of about `megabytes` MB: other programs' sections first (ASCII and code page 932
// text), the calculator's own at the end.
const std::string& LargeFile(int megabytes) {
  static std::map<int, std::string> made;
  auto found = made.find(megabytes);
  if (found != made.end()) return found->second;
  const std::string path = BenchFolder().File("large" + std::to_string(megabytes) + ".ini");
  std::ofstream out(path, std::ios::binary);
  const size_t target = static_cast<size_t>(megabytes) << 20;
  std::string block;
  for (int section = 0; block.size() < (1u << 20); ++section) {
    block += "[other" + std::to_string(section) + "]\n";
    for (int key = 0; key < 20; ++key) {
      block += "key" + std::to_string(key) + "=value of another program \x83\x7e\x83\x8b " +
               std::to_string(section * key) + "\n";
    }
    block += "\n";
  }
  for (size_t written = 0; written < target; written += block.size()) out << block;
  out << kTypical;
  return made.emplace(megabytes, path).first->second;
}

void RunLoad(benchmark::State& state, const std::string& path) {
  core::PlainDisplay display;
  core::Calculator calc(display);
  settings::PlainPlace place(394, 565, true);
  size_t failures = 0;
  for (auto _ : state) {
    calc.Reset();
    settings::Load(path, calc, place, 1280, 1024, [&](const core::Exception&) { ++failures; });
    benchmark::DoNotOptimize(calc.Regs().MainValue);
  }
  if (failures != 0) state.SkipWithError("the file did not load cleanly");
}

void BM_LoadTypical(benchmark::State& state) {
  const std::string path = BenchFolder().File("typical.ini");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << kTypical;
  RunLoad(state, path);
}
BENCHMARK(BM_LoadTypical)->Unit(benchmark::kMicrosecond);

// Every Save writes ten values into one temporary file, flushed to disk and renamed over.
void BM_SaveTypical(benchmark::State& state) {
  const std::string path = BenchFolder().File("typical-save.ini");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << kTypical;
  core::PlainDisplay display;
  core::Calculator calc(display);
  calc.Regs().MainValue = 14.2857142857143;
  display.SetDisplayText("0.333333333333333");
  settings::PlainPlace place(394, 565, true);
  for (auto _ : state) settings::Save(path, calc, place);
}
BENCHMARK(BM_SaveTypical)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadLarge(benchmark::State& state) {
  const std::string& path = LargeFile(static_cast<int>(state.range(0)));
  RunLoad(state, path);
  const auto bytes = static_cast<int64_t>(std::filesystem::file_size(path));
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["file_MB"] = static_cast<double>(bytes) / (1 << 20);
}
BENCHMARK(BM_LoadLarge)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
