// The calculator window on the offscreen platform (the Qt backend): a digit key with its repaint of
// the display, for a short display text and a long one. The display label draws only the tail that
// fills it, so both should cost the same.

#include <benchmark/benchmark.h>

#include <QDir>
#include <string>

#include "forms/Unit1.h"
#include "platform/application.h"
#include "platform/qt/backend.h"
#include "platform/qt/convert.h"
#include "settings/settings.h"

namespace {

// The window reads and writes its settings; keep them out of the build tree.
settings::SettingsFile BenchSettings() {
  return settings::SettingsFile(QDir::temp().filePath("mirukaru-forms-bench.ini").toStdString());
}

void BM_DigitKeyAndDisplayRepaint(benchmark::State& state) {
  TForm1 form(platform::Application::Instance(), BenchSettings());
  form.Show();
  form.SetDisplayText(core::Text(std::string(static_cast<size_t>(state.range(0)), '9')));
  for (auto _ : state) {
    form.Label10Click(*form.Label20);
    form.Backend().repaint(platform::qt::ToQRect(form.ekisyou->Bounds()));
  }
  state.SetLabel(std::to_string(state.range(0)) + " characters before");
}
BENCHMARK(BM_DigitKeyAndDisplayRepaint)->Arg(1)->Arg(100000);

void BM_InvertKeyPair(benchmark::State& state) {
  TForm1 form(platform::Application::Instance(), BenchSettings());
  form.Show();
  for (auto _ : state) {
    form.InvertKey(*form.Label20);
    form.InvertKey(*form.Label20);
    form.Backend().repaint(platform::qt::ToQRect(form.Label20->Bounds()));
  }
}
BENCHMARK(BM_InvertKeyPair);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  platform::Application app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
